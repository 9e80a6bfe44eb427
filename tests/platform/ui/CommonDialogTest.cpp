// The file, folder, colour and font dialogs are answered through the responders: the
// request carries what the caller set up, the answer comes back through the Windows-side
// members and buffers.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/com/CoApi.h"
#include "platform/ui/dialogs/ColorDialog.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/FolderPicker.h"
#include "platform/ui/dialogs/FontDialog.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex;
using namespace dyvex::test;

namespace {

// Answers each common dialog with a function of the test's, keeping the requests.
class CommonResponder : public IModalResponder {
public:
    CommonResponder() : m_scope(*this) {}
    // Left empty, each of these functions means the dialog is cancelled.
    std::function<int(FileDialogRequest&)> file;
    std::function<int(FolderPickerRequest&)> folder;
    std::function<int(ColorDialogRequest&)> color;
    std::function<int(FontDialogRequest&)> font;
    std::vector<FileDialogRequest> files;
    std::vector<FolderPickerRequest> folders;
    std::vector<CString> boxes;
    int boxAnswer = IDYES;

    int OnFileDialog(FileDialogRequest& r) override
    {
        // Copied before the function writes its answer, so the kept request shows what the caller
        // offered.
        files.push_back(r);
        return file ? file(r) : IDCANCEL;
    }
    int OnFolderPicker(FolderPickerRequest& r) override
    {
        folders.push_back(r);
        return folder ? folder(r) : IDCANCEL;
    }
    int OnColorDialog(ColorDialogRequest& r) override { return color ? color(r) : IDCANCEL; }
    int OnFontDialog(FontDialogRequest& r) override { return font ? font(r) : IDCANCEL; }
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        boxes.push_back(text);
        return boxAnswer;
    }

private:
    // Declared last, so it is built after the functions and lists and destroyed before them. No
    // request can then reach a responder whose members are already gone.
    ScopedResponder m_scope;
};

TEST(CommonDialogTest, TheFileDialogOffersItsSetupAndReturnsEverySelectedFileInOrder)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    responder.file = [](FileDialogRequest& r) {
        r.paths = {CString(L"/data/a.txt"), CString(L"/data/b.log"), CString(L"/data/c")};
        r.filterIndex = 2;
        return IDOK;
    };
    CFileDialog dialog(TRUE, nullptr, L"/data/start.txt",
                       OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_DONTADDTORECENT,
                       L"Text (*.txt)|*.txt;*.log|All (*.*)|*.*||");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(responder.files.size(), 1u);
    const FileDialogRequest& asked = responder.files[0];
    EXPECT_TRUE(asked.open);
    EXPECT_TRUE(asked.multiSelect);
    EXPECT_EQ(asked.filter, CString(L"Text (*.txt)|*.txt;*.log|All (*.*)|*.*||"));
    EXPECT_EQ(asked.initialFolder, CString(L"/data"));
    EXPECT_EQ(asked.fileName, CString(L"start.txt"));
    // The mask is the sum of the four flags passed above: 0x200 for multiple selection, 0x1000 for
    // existing files, 0x80000 for the Explorer style and 0x2000000 for not adding to recent files.
    // Masking allows the dialog to set further flags of its own.
    EXPECT_EQ(asked.flags & 0x2081200u, 0x2081200u);

    std::vector<CString> got;
    // GetNextPathName moves pos on and sets it to null after the last path, which ends the loop.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        got.push_back(dialog.GetNextPathName(pos));
    EXPECT_EQ(got, (std::vector<CString>{L"/data/a.txt", L"/data/b.log", L"/data/c"}));
    // With several files selected, the single-file getters describe the first one.
    EXPECT_EQ(dialog.GetPathName(), CString(L"/data/a.txt"));
    EXPECT_EQ(dialog.GetFileName(), CString(L"a.txt"));
    EXPECT_EQ(dialog.GetFileExt(), CString(L"txt"));
    EXPECT_EQ(dialog.GetFileTitle(), CString(L"a"));
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    // The buffer: the folder, then each name, NUL-ended, then a final NUL.
    const wchar_t* p = dialog.m_ofn.lpstrFile;
    EXPECT_STREQ(p, L"/data");
    // Each step skips one string and its NUL. The last step lands on the extra NUL that closes the
    // list.
    p += wcslen(p) + 1;
    EXPECT_STREQ(p, L"a.txt");
    p += wcslen(p) + 1;
    EXPECT_STREQ(p, L"b.log");
    p += wcslen(p) + 1;
    EXPECT_STREQ(p, L"c");
    p += wcslen(p) + 1;
    EXPECT_EQ(*p, L'\0');
}

TEST(CommonDialogTest, ACancelledFileDialogLeavesNoPaths)
{
    UiTestHarness::Get();
    CommonResponder responder; // cancels
    CFileDialog dialog(TRUE);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // A null position means there is nothing to walk, so a loop like the one in the test above
    // would not run.
    EXPECT_EQ(dialog.GetStartPosition(), nullptr);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    // Zero tells a plain cancel apart from a dialog that failed.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The default extension may come bare, with a dot or as a wildcard, and is added only when the
// answered name has none. "*.*" names no extension, so nothing is added. "report.html" keeps its
// own, and the dot in the folder "/r.d" does not count as one.
TEST(CommonDialogTest, DefaultExtensionsInEveryFormTheCallersGive)
{
    struct Case {
        const wchar_t* defExt;
        const wchar_t* answered;
        const wchar_t* expected;
    } cases[] = {
        {L"htm", L"/r/report", L"/r/report.htm"},
        {L"*.htm", L"/r/report", L"/r/report.htm"},
        {L".bmp", L"/r/pic", L"/r/pic.bmp"},
        {L"*.*", L"/r/merged", L"/r/merged"},
        {L"htm", L"/r/report.html", L"/r/report.html"},
        {L"htm", L"/r.d/report", L"/r.d/report.htm"},
    };
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    for (const Case& c : cases) {
        // Set anew each round because it captures c by reference, and c lasts for one round only.
        responder.file = [&](FileDialogRequest& r) {
            r.paths = {CString(c.answered)};
            return IDOK;
        };
        CFileDialog dialog(FALSE, c.defExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           L"HTML files(*.html)|*.html|All files(*.*)|*.*||");
        ASSERT_EQ(dialog.DoModal(), IDOK) << WideToUtf8(c.defExt);
        EXPECT_EQ(dialog.GetPathName(), CString(c.expected)) << WideToUtf8(c.defExt);
        EXPECT_FALSE(responder.files.back().open);
    }
}

TEST(CommonDialogTest, SavingOverAnExistingFileAsksFirst)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CString path = GetPrivateTempFolder() + L"/exists.txt";
    // O_EXCL makes the setup fail if the file is already there, so the test knows it made the file
    // itself.
    int fd = open(WideToUtf8(path.GetString()).c_str(), O_CREAT | O_WRONLY | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    CommonResponder responder;
    responder.file = [&](FileDialogRequest& r) {
        r.paths = {path};
        return IDOK;
    };
    responder.boxAnswer = IDNO;
    CFileDialog refused(FALSE, L"txt", nullptr, OFN_OVERWRITEPROMPT);
    // The file dialog itself was answered with OK; the No to the replace question turns the result
    // into a cancel.
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    ASSERT_EQ(responder.boxes.size(), 1u);
    // The question names the file without its folder.
    EXPECT_EQ(responder.boxes[0], CString(L"exists.txt already exists.\nDo you want to replace it?"));

    responder.boxAnswer = IDYES;
    CFileDialog accepted(FALSE, L"txt", nullptr, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(accepted.GetPathName(), path);

    CFileDialog unasked(FALSE, L"txt", nullptr, 0);
    EXPECT_EQ(unasked.DoModal(), IDOK);
    // Still two boxes, one each from the refused and the accepted dialog: without
    // OFN_OVERWRITEPROMPT the third did not ask.
    EXPECT_EQ(responder.boxes.size(), 2u);
}

TEST(CommonDialogTest, GetOpenFileNameFillsTheCallersBufferOrReportsItTooSmall)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    responder.file = [](FileDialogRequest& r) {
        r.paths = {CString(L"/home/u/docs/notes.txt")};
        return IDOK;
    };
    // The buffer works both ways: on entry it holds the starting name, and on return the chosen
    // path.
    wchar_t file[MAX_PATH] = L"/home/u/docs/old.txt";
    wchar_t title[MAX_PATH] = L"";
    // Pairs of label and pattern, each ended by a NUL. The literal's own terminator after the last
    // \0 gives the double NUL that ends the list.
    const wchar_t filter[] = L"Text\0*.txt\0All\0*.*\0";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
    ofn.Flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_STREQ(file, L"/home/u/docs/notes.txt");
    EXPECT_STREQ(title, L"notes.txt");
    // "/home/u/docs/" is 13 characters long, so the name starts at index 13. "notes." adds 6, so
    // the extension starts at 19.
    EXPECT_EQ(ofn.nFileOffset, 13);
    EXPECT_EQ(ofn.nFileExtension, 19);
    EXPECT_EQ(responder.files[0].filter, CString(L"Text|*.txt|All|*.*||"));
    EXPECT_EQ(responder.files[0].fileName, CString(L"old.txt"));

    // The path needs 22 characters and a NUL, so 8 cannot hold it. The call must return FALSE and
    // leave the reason in CommDlgExtendedError.
    wchar_t small[8] = L"";
    ofn.lpstrFile = small;
    ofn.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

TEST(CommonDialogTest, TheFolderPickerReturnsAPathRecord)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    responder.folder = [](FolderPickerRequest& r) {
        // The trailing slash checks that the path comes back without it.
        r.folder = L"/srv/projects/";
        return IDOK;
    };
    wchar_t display[MAX_PATH] = L"";
    BROWSEINFOW bi{};
    bi.lpszTitle = L"Pick a Directory";
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.pszDisplayName = display;
    // The usual callback: choose the start folder once the picker is up.
    bi.lParam = reinterpret_cast<LPARAM>(L"/srv/start");
    // It captures nothing, which lets it convert to the plain function pointer that lpfn needs.
    // The data argument is bi.lParam, and TRUE marks it as a path string and not an item list.
    bi.lpfn = [](HWND hwnd, UINT msg, LPARAM, LPARAM data) -> int {
        if (msg == BFFM_INITIALIZED)
            SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
    ASSERT_NE(pidl, nullptr);
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
    EXPECT_STREQ(path, L"/srv/projects");
    EXPECT_STREQ(display, L"projects");
    // The caller owns the returned item list and has to free it.
    CoTaskMemFree(pidl);
    ASSERT_EQ(responder.folders.size(), 1u);
    EXPECT_EQ(responder.folders[0].title, CString(L"Pick a Directory"));
    // The callback's choice is already in the request when the responder sees it, so the selection
    // was made before the dialog was answered.
    EXPECT_EQ(responder.folders[0].initialFolder, CString(L"/srv/start"));
    EXPECT_EQ(responder.folders[0].flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS));

    CShellManager shell;
    // A marker value: a successful call must overwrite it, and a cancelled one must leave it as it
    // is.
    CString chosen = L"unchanged";
    EXPECT_TRUE(shell.BrowseForFolder(chosen, nullptr, L"/srv/x", L"Pick a Directory"));
    EXPECT_EQ(chosen, CString(L"/srv/projects"));
    EXPECT_EQ(responder.folders[1].initialFolder, CString(L"/srv/x"));
    responder.folder = nullptr;
    chosen = L"unchanged";
    EXPECT_FALSE(shell.BrowseForFolder(chosen));
    EXPECT_EQ(chosen, CString(L"unchanged"));
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
}

TEST(CommonDialogTest, TheColourDialogTakesAndGivesTheColourAndTheCustomColours)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    COLORREF offered = 0;
    responder.color = [&](ColorDialogRequest& r) {
        // Saved before the answer replaces it, so the test can check the colour the dialog started
        // with.
        offered = r.color;
        r.color = RGB(10, 20, 30);
        if (r.customColors)
            r.customColors[3] = RGB(1, 2, 3);
        return IDOK;
    };
    CMFCColorDialog dialog(RGB(200, 100, 50));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(offered, RGB(200, 100, 50));
    EXPECT_EQ(dialog.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(dialog.m_cc.rgbResult, RGB(10, 20, 30));
    // The custom colours are shared through CColorDialog's static array, so a change made in one
    // dialog is still there after it closes.
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[3], RGB(1, 2, 3));

    responder.color = nullptr;
    CColorDialog cancelled(RGB(5, 5, 5));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // After a cancel the colour is still the one passed to the constructor.
    EXPECT_EQ(cancelled.GetColor(), RGB(5, 5, 5));
}

TEST(CommonDialogTest, TheFontDialogTakesAndGivesALogFont)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    CommonResponder responder;
    FontDialogRequest offered;
    responder.font = [&](FontDialogRequest& r) {
        offered = r;
        r.faceName = L"Courier New";
        r.height = -16;
        r.weight = FW_BOLD;
        r.italic = true;
        r.color = RGB(0, 0, 255);
        return IDOK;
    };
    LOGFONTW initial{};
    // A negative height gives the character height in pixels, without the internal leading.
    initial.lfHeight = -13;
    initial.lfWeight = FW_NORMAL;
    wcscpy(initial.lfFaceName, L"Tahoma");
    CFontDialog dialog(&initial);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(offered.faceName, CString(L"Tahoma"));
    EXPECT_EQ(offered.height, -13);
    LOGFONTW chosen{};
    // Zeroed first, so the values checked below must come from GetCurrentFont.
    dialog.GetCurrentFont(&chosen);
    EXPECT_STREQ(chosen.lfFaceName, L"Courier New");
    EXPECT_EQ(chosen.lfHeight, -16);
    EXPECT_TRUE(dialog.IsBold());
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_EQ(dialog.GetSize(), 120); // 16 px at 96 an inch: 12 points
    EXPECT_EQ(dialog.GetColor(), RGB(0, 0, 255));
}

TEST(CommonDialogTest, TheStrictResponderKeepsAndCancelsEachCommonDialog)
{
    UiTestHarness::Get();
    // No CommonResponder here: the strict responder answers by itself, cancelling each dialog and
    // noting it in the order asked.
    StrictResponder strict;
    CFileDialog file(TRUE);
    EXPECT_EQ(file.DoModal(), IDCANCEL);
    CColorDialog color;
    EXPECT_EQ(color.DoModal(), IDCANCEL);
    CFontDialog font;
    EXPECT_EQ(font.DoModal(), IDCANCEL);
    CShellManager shell;
    CString folder;
    EXPECT_FALSE(shell.BrowseForFolder(folder, nullptr, nullptr, L"Pick"));
    auto requests = strict.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].caption, CString(L"(file dialog)"));
    EXPECT_EQ(requests[1].caption, CString(L"(colour dialog)"));
    EXPECT_EQ(requests[2].caption, CString(L"(font dialog)"));
    EXPECT_EQ(requests[3].caption, CString(L"(folder picker)"));
    // The folder picker's title is kept as the request's text, since the caption holds the fixed
    // label for the kind of dialog.
    EXPECT_EQ(requests[3].text, CString(L"Pick"));
}

} // namespace
