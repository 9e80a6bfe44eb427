// Message boxes go to the responders before any real box; metrics and colours are live.
#include <gtest/gtest.h>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;

namespace {

// Queues answers on a scripted responder, raises message boxes through AfxMessageBox and
// MessageBoxW, and compares what comes back with what was queued and recorded. One test raises its
// box on a second thread; another reads system metrics and colours and checks them against exact
// values or plain bounds.
TEST(MessageBoxTest, TheResponderAnswersBeforeARealBoxIsShown)
{
    UiTestHarness::Get();
    ExpectNoModal outer;
    ScriptedResponder responder;
    responder.Answer(IDNO);
    // Answers are handed out in the order queued: IDNO to the first box, IDRETRY to the second.
    responder.Answer(IDRETRY);
    EXPECT_EQ(AfxMessageBox(L"Save changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Disk full", L"Copy", MB_RETRYCANCEL), IDRETRY);
    // Fatal on a wrong count, because the lines below index both entries.
    ASSERT_EQ(responder.asked.size(), 2u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Save changes?"));
    EXPECT_EQ(responder.asked[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(responder.asked[1].caption, CString(L"Copy"));
}

TEST(MessageBoxTest, ABoxFromAWorkerIsAnsweredOnTheUiThreadWhileItWaits)
{
    UiTestHarness::Get();
    ScriptedResponder responder;
    responder.Answer(IDOK);
    struct Args {
        // Starts at 0, which is no button's ID, so IDOK can only come from the worker's store.
        int answer;
    } args{0};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            static_cast<Args*>(p)->answer = AfxMessageBox(L"from a worker", MB_OKCANCEL);
            return 0;
        },
        &args, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(args.answer, IDOK);
}

TEST(MessageBoxTest, MetricsAndColoursComeFromTheRunningStyle)
{
    UiTestHarness::Get();
    // Fusion's standard palette.
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(48, 140, 198));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 0);
    EXPECT_GE(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_NE(dyvex::GetDefaultGuiFont(), nullptr);
}

}  // namespace
