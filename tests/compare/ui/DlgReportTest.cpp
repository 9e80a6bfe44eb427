// The report dialog over a real compare tab: the format radios enabling the colour box,
// refused context-row counts writing and storing nothing, Export writing each format
// and layout where the save dialog says, Browse writing fresh private files, and Email
// handing the whole attachment path to a fake mail module.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <functional>
#include <sstream>

#include "compare/ui/CompareWindows.h"
#include "compare/ui/DlgReport.h"
#include "platform/base/Module.h"
#include "platform/net/Mail.h"
#include "settings/FileHelpers.h"
#include "tests/compare/ui/CompareTabFixture.h"

using compare_tab_test::CompareTabTest;

namespace {

// Dialogs are handed to the queued functions; save dialogs answer with a path.
class ReportResponder : public dyvex::IModalResponder {
public:
    ReportResponder() : m_scope(*this) {}
    // Each dialog takes the next function in the order queued. With none left the test fails, and
    // IDCANCEL closes the dialog instead of leaving its modal loop waiting for input.
    int OnDialog(dyvex::DialogRequest& request) override
    {
        if (dialogs.empty()) {
            ADD_FAILURE() << "an unexpected dialog";
            return IDCANCEL;
        }
        // The function is moved out and removed before the call, so a dialog opened while it runs
        // gets the next entry and not the same one again.
        auto fn = std::move(dialogs.front());
        dialogs.pop_front();
        return fn(request);
    }
    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        // Copied before the answer is filled in, so the record shows what the dialog asked for. An
        // empty savePath then plays the user who cancels.
        fileDialogs.push_back(request);
        if (savePath.IsEmpty())
            return IDCANCEL;
        request.paths = {savePath};
        return IDOK;
    }
    std::deque<std::function<int(dyvex::DialogRequest&)>> dialogs;
    std::vector<dyvex::FileDialogRequest> fileDialogs;
    CString savePath;

private:
    // Declared last, so it is built after the queues and the path and destroyed before them: the
    // responder is handed over only while those members exist.
    dyvex::ScopedResponder m_scope;
};

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Cuts each wide character to one char, which is right for ASCII paths only. The test with the
// non-ASCII name therefore compares the path's text and does not look at attachmentExisted.
std::string Native(const CString& path) { return std::string(path.GetString(), path.GetString() + path.GetLength()); }

// The file as text: UTF-16LE after its byte-order mark, else UTF-8 taken byte by byte
// (the markers looked for are ASCII).
std::string ReadReport(const CString& path)
{
    // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
    // so a search for a marker fails in the test instead of here.
    std::ifstream in(Native(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
        return bytes;
    std::string text;
    // Starts behind the two mark bytes and takes pairs, low byte first: 3C 00 gives '<', while 2D
    // 4E has a high byte and gives '?'. The bound i + 1 leaves out an odd last byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
}

bool Exists(const CString& path)
{
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0;
}

// What the fake mail module was handed.
struct MailSeen {
    // Except for answer, which a test sets to choose the fake's return value, these fields are
    // written by the fake.
    int calls = 0;
    std::wstring path, fileName, subject;
    ULONG flags = 0;
    ULONG position = 0;
    ULONG answer = SUCCESS_SUCCESS;
    bool attachmentExisted = false;
};
// Global because the mail function is a plain function pointer and has no argument through which a
// test could pass its own record.
MailSeen g_mail;

ULONG WINAPI FakeSendMailW(LHANDLE, ULONG_PTR, lpMapiMessageW message, FLAGS flags, ULONG)
{
    ++g_mail.calls;
    g_mail.flags = flags;
    // The strings are copied because they belong to the caller. Anything but exactly one
    // attachment leaves the path empty, which the tests then notice. Whether the file exists is
    // asked during the call, the moment at which a mail program would need it.
    if (message && message->nFileCount == 1 && message->lpFiles) {
        g_mail.path = message->lpFiles[0].lpszPathName ? message->lpFiles[0].lpszPathName : L"";
        g_mail.fileName = message->lpFiles[0].lpszFileName ? message->lpFiles[0].lpszFileName : L"";
        g_mail.position = message->lpFiles[0].nPosition;
        g_mail.attachmentExisted = Exists(CString(g_mail.path.c_str()));
    }
    g_mail.subject = message && message->lpszSubject ? message->lpszSubject : L"";
    return g_mail.answer;
}

// The fake stands in for the mail module while it lives; the real one (or none) after.
class FakeMailModule {
public:
    FakeMailModule()
    {
        // Clears the whole record, answer included, so a test has to choose its answer after
        // constructing this object. The function is registered under the name by which it is
        // looked up in the module.
        g_mail = MailSeen();
        dyvex::RegisterBuiltinModule(L"MAPI32.DLL", {{"MAPISendMailW", reinterpret_cast<FARPROC>(&FakeSendMailW)}});
    }
    ~FakeMailModule() { dyvex::RefreshMailModule(); }
};

class DlgReportTest : public CompareTabTest {
protected:
    void SetUp() override
    {
        CompareTabTest::SetUp();
        // The files differ in their second line, and the right one has a fourth line more, so each
        // report has a changed and an added line to show.
        Open("alpha\nbeta one\ngamma\n", "alpha\nbeta two\ngamma\ndelta\n");
    }
    // Runs the dialog with fn driving it; returns what DoModal returned.
    INT_PTR Run(CFileReportDlg& dlg, std::function<int(HWND)> fn)
    {
        // fn is copied into the queue, so it stays valid until the dialog opens. It goes to the
        // back: a function left over from before would be given this dialog instead.
        answers.dialogs.push_back([fn](dyvex::DialogRequest& r) { return fn(r.hwnd); });
        return dlg.DoModal();
    }
    ReportResponder answers;
};

// The queue being empty at the end proves that the dialog really opened and took its function; the
// caption tells which dialog it was.
TEST_F(DlgReportTest, TheTabsReportCommandOpensTheDialog)
{
    CString caption;
    answers.dialogs.push_back([&caption](dyvex::DialogRequest& r) {
        caption = r.caption;
        return IDCANCEL;
    });
    // Through the main window's routing, as the menu sends it.
    main->SendMessage(WM_COMMAND, ID_FILE_REPORT_UNIFIED_DIFF);
    ui().Pump();
    EXPECT_EQ(caption, CString(L"Report File Comparison Results"));
    EXPECT_TRUE(answers.dialogs.empty());
}

TEST_F(DlgReportTest, TheMainWindowsHookOpensTheTabsDialogAndTheTabSaysWhetherItDiffers)
{
    CString caption;
    answers.dialogs.push_back([&caption](dyvex::DialogRequest& r) {
        caption = r.caption;
        return IDCANCEL;
    });
    RunFileReportDialog(frame, main);
    ui().Pump();
    EXPECT_EQ(caption, CString(L"Report File Comparison Results"));
    // The empty queue also guards the call with a null tab below, since any dialog opened there
    // would be reported as unexpected.
    EXPECT_TRUE(answers.dialogs.empty());
    // Another kind of tab (or none) opens nothing.
    RunFileReportDialog(nullptr, main);

    CVxMDIChildWndEx* child = frame;
    EXPECT_TRUE(child->HasDiffPairs());
    // Identical files, opened without the question they would raise.
    settings.promptIdenticalFile = 0;
    Open("same\ntext\n", "same\ntext\n");
    // Read again after Open, so that the question goes to the tab holding the identical files.
    child = frame;
    EXPECT_FALSE(child->HasDiffPairs());
}

TEST_F(DlgReportTest, TheColourBoxIsForHtmlOnly)
{
    // Format 0 is HTML. The settings are filled in before the dialog is built, so it starts with
    // HTML and a ticked, enabled colour box.
    settings.ReportFileFormat = 0;
    settings.ReportUseColor = 1;
    CFileReportDlg dlg(frame);
    Run(dlg, [](HWND h) {
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, CFileReportDlg::kUseColour)));
        EXPECT_EQ(IsDlgButtonChecked(h, CFileReportDlg::kHtml), static_cast<UINT>(BST_CHECKED));
        Press(h, CFileReportDlg::kText);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, CFileReportDlg::kUseColour)));
        EXPECT_EQ(IsDlgButtonChecked(h, CFileReportDlg::kText), static_cast<UINT>(BST_CHECKED));
        // The box keeps its tick while disabled.
        EXPECT_EQ(IsDlgButtonChecked(h, CFileReportDlg::kUseColour), static_cast<UINT>(BST_CHECKED));
        Press(h, CFileReportDlg::kHtml);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, CFileReportDlg::kUseColour)));
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.m_nFormat, 0);
    EXPECT_EQ(dlg.m_bUseColour, 1);
}

TEST_F(DlgReportTest, ContextRowsOutOfRangeWriteAndStoreNothing)
{
    // The stored values differ from what the dialog is given below, a cleared box and 17 or -1
    // rows, so storing either of them would show.
    settings.ReportFuncList = 1;
    settings.GeneralAmountSameLines = 8;
    for (const wchar_t* rows : {L"17", L"-1"}) {
        SCOPED_TRACE(CString(rows).GetString());
        messages.asked.clear();
        // A real file with known contents is offered as the save path. If Export went ahead, the
        // save dialog would be answered and "keep" would be overwritten.
        answers.savePath = CString(WriteTestFile("unused_report.txt", "keep"));
        int previews = 0;
        g_mail = MailSeen();
        FakeMailModule mail;
        CFileReportDlg again(frame);
        // The comma expression counts the call and then reports the preview as opened, so no
        // viewer message gets mixed up with that of the range check.
        again.m_openPreview = [&](const CString&) { return ++previews, true; };
        Run(again, [rows](HWND h) {
            SetDlgItemTextW(h, CFileReportDlg::kContextRows, rows);
            CheckDlgButton(h, CFileReportDlg::kListFunctions, BST_UNCHECKED);
            // Browse, Email and Export each have to refuse the number by themselves. The preview,
            // mail and file dialog counts below tell which one did not.
            Press(h, CFileReportDlg::kBrowse);
            Press(h, CFileReportDlg::kEmail);
            Press(h, IDOK);
            EXPECT_TRUE(IsWindow(h)) << "Export stays open";
            return IDCANCEL;
        });
        EXPECT_EQ(previews, 0);
        EXPECT_EQ(g_mail.calls, 0);
        EXPECT_TRUE(answers.fileDialogs.empty());
        EXPECT_EQ(ReadReport(answers.savePath), "keep");
        EXPECT_EQ(settings.GeneralAmountSameLines, 8);
        EXPECT_EQ(settings.ReportFuncList, 1) << "the other choices are not stored either";
        EXPECT_FALSE(messages.asked.empty()) << "the range check tells the user";
    }
}

TEST_F(DlgReportTest, ExportWritesEachFormatAndLayoutWhereTheUserSays)
{
    // Format 0 is HTML and 1 text; layout 0 is side by side and 1 combined. present is a marker of
    // the chosen pair, absent one that belongs to another format or layout, so a report of the
    // wrong kind fails on at least one of them.
    struct Case {
        int format, layout;
        const char* filter;
        const char* present;
        const char* absent;
    } cases[] = {
        {0, 0, "HTML files(*.html)|*.html|All files(*.*)|*.*||", "id=\"cv1\"", " <-> +++ "},
        {0, 1, "HTML files(*.html)|*.html|All files(*.*)|*.*||", "<html>", "id=\"cv1\""},
        {1, 0, "Text files(*.txt)|*.txt|All files(*.*)|*.*||", " <-> +++ ", "<html>"},
        {1, 1, "Text files(*.txt)|*.txt|All files(*.*)|*.*||", "@@ -", "<html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " layout " << c.layout);
        answers.fileDialogs.clear();
        // The target already exists with other contents, so the test can tell replacing from
        // appending.
        answers.savePath = CString(WriteTestFile("exported_" + std::to_string(c.format) + std::to_string(c.layout) +
                                                     (c.format == 0 ? ".html" : ".txt"),
                                                 "old contents"));
        // Starts each case from the opposite choice: for format 0 the setting is 1. The radios
        // must therefore take effect, and the new choice must be stored, for the checks at the end
        // to hold.
        settings.ReportFileFormat = 1 - c.format;
        settings.ReportLayoutType = 1 - c.layout;
        CFileReportDlg dlg(frame);
        const INT_PTR result = Run(dlg, [&c](HWND h) {
            Press(h, c.format == 0 ? CFileReportDlg::kHtml : CFileReportDlg::kText);
            Press(h, c.layout == 0 ? CFileReportDlg::kSideBySide : CFileReportDlg::kCombined);
            SetDlgItemTextW(h, CFileReportDlg::kContextRows, L"3");
            // A successful export closes the dialog with OK at this point, and the IDCANCEL
            // returned next no longer counts. If the export fails the dialog is still open,
            // IDCANCEL ends it, and the result check reports the last message shown.
            Press(h, IDOK);
            return IDCANCEL;
        });
        // A successful export ends the dialog with OK.
        EXPECT_EQ(result, IDOK) << (messages.asked.empty() ? CString(L"-") : messages.asked.back()).GetString();
        // Fatal, because the next line takes the first element and an empty vector has none.
        ASSERT_EQ(answers.fileDialogs.size(), 1u);
        const dyvex::FileDialogRequest& asked = answers.fileDialogs.front();
        EXPECT_FALSE(asked.open);
        EXPECT_EQ(asked.fileName, CString(L"dvxp_report"));
        EXPECT_EQ(asked.filter, CString(c.filter));
        EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);
        const std::string text = ReadReport(answers.savePath);
        EXPECT_NE(text.find(c.present), std::string::npos) << text;
        EXPECT_EQ(text.find(c.absent), std::string::npos) << text;
        EXPECT_EQ(text.find("old contents"), std::string::npos) << "a new file, not appended";
        // The choices are stored only by an export that went through, together with the 3 context
        // rows typed above.
        EXPECT_EQ(settings.ReportFileFormat != 0, c.format == 1);
        EXPECT_EQ(settings.ReportLayoutType != 0, c.layout == 1);
        EXPECT_EQ(settings.GeneralAmountSameLines, 3);
    }
}

TEST_F(DlgReportTest, BrowseWritesAFreshPrivateFileEachTime)
{
    std::vector<CString> previews;
    CFileReportDlg dlg(frame);
    // Replaces the viewer, so the test collects the paths and starts no other program. The list is
    // declared before the dialog because this function refers to it.
    dlg.m_openPreview = [&](const CString& path) {
        previews.push_back(path);
        return true;
    };
    Run(dlg, [](HWND h) {
        Press(h, CFileReportDlg::kText);
        Press(h, CFileReportDlg::kBrowse);
        Press(h, CFileReportDlg::kBrowse);
        EXPECT_TRUE(IsWindow(h)) << "Browse leaves the dialog open";
        return IDCANCEL;
    });
    // Fatal, since both elements are indexed next. Two different names mean that the second click
    // did not write over a report a viewer may still be showing.
    ASSERT_EQ(previews.size(), 2u);
    EXPECT_NE(previews[0], previews[1]);
    // Both go when the program ends.
    const CStringArray& temporary = GetTempFileList();
    for (const CString& path : previews) {
        bool listed = false;
        for (INT_PTR i = 0; i < temporary.GetSize(); ++i)
            listed = listed || temporary[i] == path;
        EXPECT_TRUE(listed) << Native(path);
    }
    for (const CString& path : previews) {
        SCOPED_TRACE(Native(path));
        EXPECT_NE(path.Find(L"dvxp_report"), -1);
        EXPECT_TRUE(path.Right(4) == L".txt");
        struct stat st;
        ASSERT_EQ(::stat(Native(path).c_str(), &st), 0);
        // 0077 covers the group's and the others' permission bits: mode 0600 leaves 0, while 0644
        // would leave 044.
        EXPECT_EQ(st.st_mode & 0077, 0u) << "no one else may read or replace it";
        // The folder is checked too, because on POSIX systems write access to a folder is enough
        // to replace a file in it, whatever the file's own mode.
        const CString folder = path.Left(path.ReverseFind(L'/'));
        ASSERT_EQ(::stat(Native(folder).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0077, 0u);
        // The marker belongs to the combined text layout. Only the format is pressed in this test,
        // so the layout is the one the settings start with.
        EXPECT_NE(ReadReport(path).find("@@ -"), std::string::npos);
    }
}

// A preview that no viewer could open says so, once a click, and the dialog stays
// open for an export; one that opened says nothing.
TEST_F(DlgReportTest, BrowseSaysWhenNoViewerOpensTheReport)
{
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a viewer opens it" : "no viewer");
        messages.asked.clear();
        CFileReportDlg dlg(frame);
        // The return value stands for whether a viewer opened the file, and it is all that differs
        // between the two rounds.
        dlg.m_openPreview = [&](const CString&) { return opens; };
        Run(dlg, [](HWND h) {
            Press(h, CFileReportDlg::kBrowse);
            EXPECT_TRUE(IsWindow(h));
            return IDCANCEL;
        });
        if (opens) {
            EXPECT_TRUE(messages.asked.empty());
        } else {
            ASSERT_EQ(messages.asked.size(), 1u);
            EXPECT_EQ(messages.asked[0],
                      CString(L"Cannot open the report in a viewer.\nplease directly export the report file."));
        }
    }
}

TEST_F(DlgReportTest, EmailHandsTheWholePathToTheMailModule)
{
    // Closing the mail window and a failed logon stay silent like a success. A missing attachment
    // has its own text, and the general failure points the user to exporting the file instead.
    struct Case {
        ULONG answer;
        const wchar_t* message; // null: none
    } cases[] = {
        {SUCCESS_SUCCESS, nullptr},
        {MAPI_USER_ABORT, nullptr},
        {MAPI_E_LOGON_FAILURE, nullptr},
        {MAPI_E_ATTACHMENT_NOT_FOUND, L"Cannot find the attached file"},
        {MAPI_E_FAILURE,
         L"Cannot send email in this way.\nplease directly export the report file and then send email."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        FakeMailModule mail;
        // Must follow the construction of the fake, which resets the record and with it the answer
        // to success.
        g_mail.answer = c.answer;
        messages.asked.clear();
        CFileReportDlg dlg(frame);
        Run(dlg, [](HWND h) {
            Press(h, CFileReportDlg::kEmail);
            EXPECT_TRUE(IsWindow(h));
            return IDCANCEL;
        });
        // Fatal, since the fields below mean something only after exactly one call.
        ASSERT_EQ(g_mail.calls, 1);
        EXPECT_TRUE(g_mail.attachmentExisted);
        // The whole path is passed as the display name too, not just its last part.
        EXPECT_EQ(g_mail.fileName, g_mail.path);
        EXPECT_EQ(g_mail.subject, L"code review");
        EXPECT_EQ(g_mail.flags, static_cast<ULONG>(MAPI_LOGON_UI | MAPI_DIALOG));
        // In MAPI a position of -1, all bits set in the unsigned field, means that the attachment
        // has no place of its own within the message text.
        EXPECT_EQ(g_mail.position, static_cast<ULONG>(-1));
        EXPECT_NE(g_mail.path.find(L"dvxp_report"), std::wstring::npos);
        if (c.message) {
            ASSERT_EQ(messages.asked.size(), 1u);
            EXPECT_EQ(messages.asked[0], CString(c.message));
        } else {
            EXPECT_TRUE(messages.asked.empty());
        }
    }

    // A path no narrow code page holds reaches the module character for character.
    FakeMailModule mail;
    const CString path = WriteTestFile("Prüfbericht 報告 Ωmega.html", "<html></html>");
    // Called directly, without the dialog, because a report's file name is made by the program and
    // would not bring in such characters.
    EXPECT_EQ(SendMailWithAttachment(frame->m_hWnd, path, L"code review"), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(g_mail.path, std::wstring(path.GetString()));

    // Without a mail module, or without a window, nothing is sent.
    EXPECT_EQ(SendMailWithAttachment(nullptr, path, L"code review"), static_cast<ULONG>(MAPI_E_FAILURE));
    // An empty path is refused even with a window and a working module, so the module is never
    // called without an attachment.
    EXPECT_EQ(SendMailWithAttachment(frame->m_hWnd, L"", L"code review"), static_cast<ULONG>(MAPI_E_FAILURE));
    dyvex::UnregisterBuiltinModule(L"MAPI32.DLL");
    EXPECT_EQ(SendMailWithAttachment(frame->m_hWnd, path, L"code review"), static_cast<ULONG>(MAPI_E_FAILURE));
    // The fake built for this part started the count at zero, so the one call is the successful
    // one with the non-ASCII path. None of the three refusals reached the module.
    EXPECT_EQ(g_mail.calls, 1);
}

} // namespace
