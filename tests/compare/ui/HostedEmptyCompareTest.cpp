// The program's main frame offscreen: File > Open File Comparison View opens an empty
// compare whose left side takes the keyboard at once, so typing writes into it.
#include <gtest/gtest.h>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "platform/base/CodePage.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "tests/compare/ui/HostedProgram.h"

using dyvex::test::UiTestHarness;

namespace {

using HostedEmptyCompareTest = HostedProgramTest;

TEST_F(HostedEmptyCompareTest, TheKeyboardGoesToTheLeftSideOfANewEmptyCompare)
{
    for (int round = 0; round < 2; ++round) {
        Main()->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE);
        ui().Pump();
        auto* frame = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(::GetFocus(), frame->GetLeftView()->m_hWnd) << "round " << round;
        EXPECT_EQ(frame->GetActiveView(), frame->GetLeftView());
        if (HWND focus = ::GetFocus())
            ::SendMessageW(focus, WM_CHAR, 'q', 0);
        ui().Pump();
        const CBaseTextBuffer* left = frame->GetMergeDoc()->GetLeftBuffer();
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->GetTextLineCount() > 0 ? CString(left->GetLineText(0)) : CString(), CString(L"q"))
            << "round " << round;
    }
}

} // namespace
