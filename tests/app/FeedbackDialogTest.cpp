// The feedback form driven offscreen against real mail servers on loopback: an empty
// comment is refused, a send arrives with the placeholder sender, and a silent server
// leaves the form open with its text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/LoopbackPeer.h"
#include "app/ui/DlgFeedback.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

// Types the texts, presses Send and waits (bounded) for the dialog to end or for the
// expected number of message boxes; then closes what is still open.
std::function<int(dyvex::DialogRequest&)> TypeAndSend(ScriptedResponder& responder, const wchar_t* comments,
                                                      size_t boxes, CString* left = nullptr)
{
    // The step runs later, inside DoModal, and keeps a reference to the responder and the bare
    // pointers, so all of these must outlive the dialog. The tests declare them before the dialog
    // for that.
    return [&responder, comments, boxes, left](dyvex::DialogRequest& request) {
        CWnd* dialog = CWnd::FromHandle(request.hwnd);
        dialog->SetDlgItemText(IDC_EDIT_NAME, L"Ann");
        dialog->SetDlgItemText(IDC_FEEDBACK_TEXT, comments);
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // At most 1000 rounds of 10 ms, so about 10 seconds plus the time spent pumping. It ends
        // early when the form is gone or the expected boxes have been asked. Without the pumping
        // the form's own messages would not be handled while this waits.
        for (int i = 0; i < 1000 && IsWindow(request.hwnd) && responder.asked.size() < boxes; ++i) {
            UiTestHarness::Get().Pump();
            usleep(10000);
        }
        // The loop can stop as soon as a box is counted, so one more round lets the form finish
        // what follows the box before its text is read.
        UiTestHarness::Get().Pump();
        // If the form has already ended, the caller's string stays as it was.
        if (left && IsWindow(request.hwnd))
            dialog->GetDlgItemText(IDC_FEEDBACK_TEXT, *left);
        // Closes a form that is still open. When Send has already ended it, that earlier result
        // stands, which is why the successful send still yields IDOK.
        return IDCANCEL;
    };
}

class FeedbackDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/dyvex-feedback-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // The settings belong to the dialog class and not to one dialog, so they are kept here and
        // put back in TearDown; otherwise one test's port would leak into the next.
        saved = CDlgFeedback::GetSettings();
    }
    void TearDown() override
    {
        CDlgFeedback::SetSettings(saved);
        std::filesystem::remove_all(dir);
    }
    void Use(int port, DWORD timeout = 5000)
    {
        // Starts from the default settings and changes only server, port and timeout, so the
        // sender and receiver stay the defaults that the send test looks for.
        TFeedbackSettings settings;
        settings.server = L"127.0.0.1";
        settings.port = port;
        settings.timeoutMs = timeout;
        CDlgFeedback::SetSettings(settings);
    }
    std::filesystem::path dir;
    TFeedbackSettings saved;
};

} // namespace

TEST_F(FeedbackDialogTest, AnEmptyCommentIsRefused)
{
    ScriptedResponder responder;
    responder.Answer(IDOK);
    responder.OnNextDialog(TypeAndSend(responder, L"", 1));
    CDlgFeedback dialog;
    // IDCANCEL comes from the step's own closing answer, so it shows that the refusal left the
    // form open.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Please input your comments"));
}

TEST_F(FeedbackDialogTest, ASendArrivesFromThePlaceholderSender)
{
    apptest::LoopbackPeer server(apptest::kSmtpServerScript, {"accept", (dir / "mail.txt").string()});
    ASSERT_GT(server.Port(), 0);
    Use(server.Port());
    ScriptedResponder responder;
    responder.Answer(IDOK);
    responder.OnNextDialog(TypeAndSend(responder, L"Works well", 1));
    CDlgFeedback dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(responder.asked.size(), 1u);
    // Find gives the position of the match, so 0 means the box text starts with these words.
    EXPECT_EQ(responder.asked[0].text.Find(L"Thank you for taking the time"), 0);
    // Stopped before the file is read, so the peer is no longer writing to it.
    server.Stop();
    std::ifstream in(dir / "mail.txt", std::ios::binary);
    std::stringstream mail;
    mail << in.rdbuf();
    EXPECT_EQ(mail.str().find("FROM feedback@ostrel.example\nTO support@ostrel.example\n"), 0u) << mail.str();
    EXPECT_NE(mail.str().find("Subject: Customer Feedback\r\n"), std::string::npos);
    // The empty line ends the mail headers, so this checks the start of the body: the name typed
    // by the step, directly followed by the comment block.
    EXPECT_NE(mail.str().find("\r\n\r\nAnnFeedback:\r\nWorks well\r\n"), std::string::npos);
}

TEST_F(FeedbackDialogTest, ASilentServerLeavesTheFormOpenWithItsText)
{
    apptest::LoopbackPeer server(apptest::kSilentServerScript, {});
    ASSERT_GT(server.Port(), 0);
    // 300 ms is far below the step's wait of about 10 seconds, so the failure box appears while
    // the step is still looking for it.
    Use(server.Port(), 300);
    ScriptedResponder responder;
    responder.Answer(IDOK);
    CString left;
    responder.OnNextDialog(TypeAndSend(responder, L"Keep me", 1, &left));
    CDlgFeedback dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text.Find(L"Cannot send you feedback"), 0);
    EXPECT_EQ(left, CString(L"Keep me"));
}

TEST_F(FeedbackDialogTest, ARefusedConnectionSaysSoAtOnceAndKeepsTheText)
{
    const int port = apptest::RefusingPort();
    ASSERT_GT(port, 0);
    // A long timeout: a refusal must not wait for it.
    Use(port, 60000);
    ScriptedResponder responder;
    responder.Answer(IDOK);
    CString left;
    responder.OnNextDialog(TypeAndSend(responder, L"Still here", 1, &left));
    CDlgFeedback dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // The 60 second timeout is about six times the step's wait. If the refusal waited for it, no
    // box would have been counted by then and this would fail.
    ASSERT_EQ(responder.asked.size(), 1u) << "the user is told, within the bounded wait";
    EXPECT_EQ(responder.asked[0].text.Find(L"Cannot send you feedback"), 0);
    EXPECT_EQ(left, CString(L"Still here"));
}
