// The small dialogs driven offscreen: what each shows for its inputs, what each button
// answers, and the check boxes that write their option at once whatever button follows.
#include <gtest/gtest.h>

#include <functional>

#include "app/ui/SmallDialogs.h"
#include "app/ui/StartupServices.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "text/TextBufferServices.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

// Reads the text of one control straight from the dialog, so a test compares what the user would
// see and not a member that may not have been transferred yet.
CString Text(HWND dialog, int id)
{
    CString text;
    CWnd::FromHandle(dialog)->GetDlgItemText(id, text);
    return text;
}

// The control is dereferenced unchecked, so the id must exist in the dialog under test. The
// comparison turns the BOOL into a real bool, which the tests compare with other bools.
bool Enabled(HWND dialog, int id)
{
    return ::IsWindowEnabled(CWnd::FromHandle(dialog)->GetDlgItem(id)->m_hWnd) != FALSE;
}

// Only BST_CHECKED counts as ticked; an indeterminate box would read as unticked.
bool Checked(HWND dialog, int id)
{
    return CWnd::FromHandle(dialog)->IsDlgButtonChecked(id) == BST_CHECKED;
}

// Clicks a check box as the user does: its state flips, then the dialog hears of it.
void ClickBox(HWND dialog, int id)
{
    // Setting the state by code notifies nobody, so the WM_COMMAND is sent by hand. The state has
    // to change first, because a handler that reads the box must find the new value. SendMessage
    // returns after the handler has run, so its effects can be checked on the next line.
    CWnd* wnd = CWnd::FromHandle(dialog);
    wnd->CheckDlgButton(id, Checked(dialog, id) ? BST_UNCHECKED : BST_CHECKED);
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(wnd->GetDlgItem(id)->m_hWnd));
}

// Unlike ClickBox it changes no state. The handler has finished on return, so a button that ends
// the dialog has already set the result before the responder's callback returns its own answer.
void PressButton(HWND dialog, int id)
{
    CWnd* wnd = CWnd::FromHandle(dialog);
    wnd->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(wnd->GetDlgItem(id)->m_hWnd));
}

// Gives each test fresh settings and publishes them through the global pointer the dialogs use.
// TearDown clears that pointer while the object still exists, since the members are destroyed only
// afterwards. m_paths is declared before m_settings because the settings keep being built on it
// and must be destroyed first.
class SmallDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        m_settings = std::make_unique<CAppSettings>(&m_paths);
        SetAppSettings(m_settings.get());
    }
    void TearDown() override { SetAppSettings(nullptr); }
    CAppSettings& Settings() { return *m_settings; }
    CAppPaths m_paths;
    std::unique_ptr<CAppSettings> m_settings;
};

} // namespace

TEST_F(SmallDialogsTest, SaveFileShowsWhatIsModified)
{
    // The message names just the modified sides, and the last flag changes only the title: FALSE,
    // TRUE, false gives "modified right file" under "Save file on close".
    struct Case {
        BOOL left, right;
        bool next;
        const wchar_t* title;
        const wchar_t* message;
    } cases[] = {
        {TRUE, TRUE, false, L"Save file on close", L"Do you want to save modified left and right files?"},
        {FALSE, TRUE, false, L"Save file on close", L"Do you want to save modified right file?"},
        {TRUE, FALSE, true, L"Save file before going to next", L"Do you want to save modified left file?"},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        // The callback must be registered before DoModal, which does not return until the dialog
        // has ended. It runs inside that call, so capturing the loop's case by reference is sound.
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            HWND h = request.hwnd;
            CString title;
            request.dialog->GetWindowText(title);
            EXPECT_EQ(title, CString(c.title));
            EXPECT_EQ(Text(h, IDC_SAVE_MESSAGE), CString(c.message));
            // An unmodified side is both disabled and unticked, so the user cannot ask to save it.
            // A modified side starts ticked.
            EXPECT_EQ(Enabled(h, IDC_SAVE_LEFT), c.left != FALSE);
            EXPECT_EQ(Enabled(h, IDC_SAVE_RIGHT), c.right != FALSE);
            EXPECT_EQ(Checked(h, IDC_SAVE_LEFT), c.left != FALSE);
            EXPECT_EQ(Checked(h, IDC_SAVE_RIGHT), c.right != FALSE);
            return IDOK;
        });
        CSaveFileDlg dialog(c.left, c.right, c.next);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // OK with untouched boxes hands back the flags given to the constructor.
        EXPECT_EQ(dialog.m_SaveLeft, c.left);
        EXPECT_EQ(dialog.m_SaveRight, c.right);
    }
}

TEST_F(SmallDialogsTest, SaveFileAnswersForEachButton)
{
    // Each row acts on a dialog opened with both sides modified. In the NO row the callback
    // returns IDCANCEL, yet IDOK is expected: the button has already ended the dialog, and its
    // result stands.
    struct Case {
        std::function<int(HWND)> act;
        INT_PTR result;
        BOOL saveLeft, saveRight;
    } cases[] = {
        // OK takes the boxes as they are, one unticked by the user.
        {[](HWND h) { ClickBox(h, IDC_SAVE_RIGHT); return IDOK; }, IDOK, TRUE, FALSE},
        // NO saves nothing, yet ends with IDOK.
        {[](HWND h) { PressButton(h, IDC_SAVE_NO); return IDCANCEL; }, IDOK, FALSE, FALSE},
        // Escape: IDCANCEL and the answers as they were before the run.
        {[](HWND h) { ClickBox(h, IDC_SAVE_LEFT); return IDCANCEL; }, IDCANCEL, TRUE, TRUE},
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        responder.OnNextDialog([&](dyvex::DialogRequest& request) { return c.act(request.hwnd); });
        CSaveFileDlg dialog(TRUE, TRUE, false);
        const INT_PTR result = dialog.DoModal();
        EXPECT_EQ(result, c.result);
        if (result == IDOK) {
            EXPECT_EQ(dialog.m_SaveLeft, c.saveLeft);
            EXPECT_EQ(dialog.m_SaveRight, c.saveRight);
        }
    }
    // What the compare frames call.
    ScriptedResponder responder;
    responder.AnswerDialog(IDCANCEL);
    bool left = true, right = true;
    // Cancelling must be distinguishable from saving nothing: NO ends the dialog with IDOK and
    // both flags cleared, while a cancelled dialog makes this helper return false.
    EXPECT_FALSE(AskWhichSidesToSave(nullptr, true, false, false, left, right));
}

TEST_F(SmallDialogsTest, TheDontPromptBoxWritesItsOptionAtOnceEvenBeforeNo)
{
    // Pointers to members let one loop body check both options. With next false the box writes
    // SaveDlgDontPrompt, with next true it writes SDPIG, and the other one must stay at 0.
    struct Case {
        bool next;
        int CAppSettings::*option;
        int CAppSettings::*other;
    } cases[] = {
        {false, &CAppSettings::SaveDlgDontPrompt, &CAppSettings::SDPIG},
        {true, &CAppSettings::SDPIG, &CAppSettings::SaveDlgDontPrompt},
    };
    for (const Case& c : cases) {
        // The settings object lives through both passes, so both options are reset. Otherwise the
        // 1 written to SaveDlgDontPrompt in the first pass would fail the check of the other
        // option in the second.
        Settings().SaveDlgDontPrompt = 0;
        Settings().SDPIG = 0;
        ScriptedResponder responder;
        // Starts as false and is set inside the callback, so the check after DoModal also fails if
        // the dialog never appeared.
        bool shownUnticked = false;
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            shownUnticked = !Checked(request.hwnd, IDC_DONT_PROMPT);
            ClickBox(request.hwnd, IDC_DONT_PROMPT);
            EXPECT_EQ(Settings().*c.option, 1); // before any button
            PressButton(request.hwnd, IDC_SAVE_NO);
            return IDCANCEL;
        });
        CSaveFileDlg dialog(FALSE, TRUE, c.next);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(shownUnticked);
        EXPECT_EQ(Settings().*c.option, 1);
        EXPECT_EQ(Settings().*c.other, 0);
        EXPECT_FALSE(dialog.m_SaveRight); // nothing saved this time
    }
}

TEST_F(SmallDialogsTest, LineEndWarningShowsTheChoiceAndReturnsTheNewOneOnlyOnYes)
{
    // The choice is an index into the combo box. Opening with 1 and selecting 2 gives 2 after
    // IDOK, while opening with 1, selecting 0 and answering IDCANCEL still gives 1.
    struct Case {
        int choice;
        int select; // -1: leave the selection
        int answer;
        int expected;
    } cases[] = {
        {1, -1, IDOK, 1},
        {1, 2, IDOK, 2},
        {1, 0, IDCANCEL, 1}, // "No" leaves the choice as it was
    };
    for (const Case& c : cases) {
        ScriptedResponder responder;
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            HWND h = request.hwnd;
            // The whole sentence is compared, so the line number 12 given to the constructor must
            // have been put into it.
            EXPECT_EQ(Text(h, IDC_CRLF_QUESTION),
                      CString(L"The line endings such as line 12 in the loading file are not consistent. Do you want "
                              L"to nomalize them?"));
            EXPECT_EQ(Text(h, IDC_CRLF_FILE_NAME), CString(L"/src/a.c"));
            auto* combo = static_cast<CComboBox*>(request.dialog->GetDlgItem(IDC_CRLF_LINE_ENDING));
            EXPECT_EQ(combo->GetCount(), 3);
            EXPECT_EQ(combo->GetCurSel(), c.choice);
            CString entry;
            // Index 1 is the LF entry, and its text begins with a space. Reordering the entries
            // would change what a stored choice means.
            combo->GetLBText(c.choice, entry);
            EXPECT_EQ(entry, CString(L" UNIX(LF)"));
            if (c.select >= 0)
                combo->SetCurSel(c.select);
            return c.answer;
        });
        CDlgCRLFWarning dialog(L"/src/a.c", 12, c.choice);
        EXPECT_EQ(dialog.DoModal(), c.answer);
        EXPECT_EQ(dialog.GetChoice(), c.expected);
    }
}

TEST_F(SmallDialogsTest, UntickingAlwaysShowSwitchesTheWarningOffEvenWithNo)
{
    Settings().GeneralIsShowCRLFWarning = 1;
    // Cleared first, so the 1 found at the end can only come from the click on the box.
    Settings().OptionsChanged = 0;
    ScriptedResponder responder;
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        EXPECT_TRUE(Checked(request.hwnd, IDC_CRLF_ALWAYS_SHOW));
        ClickBox(request.hwnd, IDC_CRLF_ALWAYS_SHOW);
        // The answer is the refusing one on purpose: the option must already be written by the
        // click and not wait for OK.
        return IDCANCEL;
    });
    CDlgCRLFWarning dialog(L"/src/a.c", 3, 0);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(Settings().GeneralIsShowCRLFWarning, 0);
    EXPECT_EQ(Settings().OptionsChanged, 1);
}

TEST_F(SmallDialogsTest, HelpFileNamesTheFolderAndLinksTheDownload)
{
    ScriptedResponder responder;
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        const CString text = Text(request.hwnd, IDC_HELP_FILE_TEXT);
        // Find returns the position of the match, so 0 means the text starts with this sentence,
        // and -1 in the later checks means it is absent.
        EXPECT_EQ(text.Find(L"The help file isn't included in the installer of DVXP."), 0);
        EXPECT_NE(text.Find(L"put it into the installed folder of DVXP, \"/opt/dyvex\"."), -1);
        // The cast relies on the responder being called for the CDlgHelpFile run below, the only
        // dialog this test opens.
        auto* dialog = static_cast<CDlgHelpFile*>(request.dialog);
        EXPECT_EQ(dialog->m_DownloadLink.GetURL(), CDlgHelpFile::DownloadAddress());
        EXPECT_EQ(CDlgHelpFile::DownloadAddress().Find(L"https://"), 0);
        EXPECT_NE(CDlgHelpFile::DownloadAddress().Find(L"/help/dvxp.chm"), -1);
        return IDOK;
    });
    CDlgHelpFile dialog;
    // Set before DoModal, because the folder is already part of the text when the callback reads
    // it.
    dialog.m_Folder = L"/opt/dyvex";
    EXPECT_EQ(dialog.DoModal(), IDOK);
}

TEST_F(SmallDialogsTest, TheLoadersQuestionIsTheLineEndDialog)
{
    // Takes the fixture's settings out of use, as this test installs its own set through the
    // startup services.
    SetAppSettings(nullptr);
    CAppPaths paths;
    CAppSettings settings(&paths);
    TStartupServices services;
    InstallStartupServices(paths, settings, services);
    ILineEndWarning* warning = GetLineEndWarning();
    ASSERT_NE(warning, nullptr);
    // The callback's answer becomes a result code: selecting 2 with IDOK returns 1 and chooses 2,
    // while the same selection with IDCANCEL returns 2 and chooses 1, the style passed in.
    struct Case {
        int select;
        int answer;
        int result;
        TLineEndStyle chosen;
    } cases[] = {{2, IDOK, 1, 2}, {2, IDCANCEL, 2, 1}};
    for (const Case& c : cases) {
        ScriptedResponder responder;
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            EXPECT_EQ(request.templateId, static_cast<UINT>(IDD_CRLF_WARNING));
            static_cast<CComboBox*>(request.dialog->GetDlgItem(IDC_CRLF_LINE_ENDING))->SetCurSel(c.select);
            return c.answer;
        });
        // -1 is none of the expected styles, so the check below proves that the call wrote the
        // value, even after a refusal.
        TLineEndStyle chosen = -1;
        EXPECT_EQ(warning->AskToNormalize(L"/src/b.c", 7, 1, chosen), c.result);
        EXPECT_EQ(chosen, c.chosen);
    }
    // Undone while paths, settings and services still exist, since they are locals that end with
    // this test.
    RemoveStartupServices(services);
}
