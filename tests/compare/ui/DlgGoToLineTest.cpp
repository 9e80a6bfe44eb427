// The Go To Line dialog run modally and driven through messages: the range shown for
// each side, refused numbers kept in the open dialog with a status line that clears
// itself, and the number and side read back after Go.
#include <gtest/gtest.h>

#include "compare/ui/DlgGoToLine.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

CString ItemText(HWND dialog, int id)
{
    wchar_t text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

void Press(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

class GoToLineDlgTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestHarness::Get(); }
    ScriptedResponder responder;
};

TEST_F(GoToLineDlgTest, RefusesNumbersOutsideTheChosenSide)
{
    // Left has 10 lines, right 4; the caret is on line 3 of the right side.
    CGoToLineDlg dlg(7, 10, 3, 4, 1, nullptr);
    responder.OnNextDialog([](dyvex::DialogRequest& request) {
        HWND h = request.hwnd;
        EXPECT_EQ(ItemText(h, CGoToLineDlg::kLineEdit), CString(L"3"));
        EXPECT_EQ(ItemText(h, CGoToLineDlg::kRangeLabel), CString(L"Input Line Number ( 1 - 4 )"));
        EXPECT_EQ(IsDlgButtonChecked(h, CGoToLineDlg::kRightRadio), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(h, CGoToLineDlg::kLeftRadio), static_cast<UINT>(BST_UNCHECKED));

        struct Case {
            const wchar_t* typed;
            bool refused;
        };
        // On the right side, with 4 lines.
        for (const Case c : {Case{L"0", true}, Case{L"5", true}, Case{L"-1", true}}) {
            SCOPED_TRACE(c.typed);
            SetDlgItemTextW(h, CGoToLineDlg::kLineEdit, c.typed);
            Press(h, IDOK);
            EXPECT_TRUE(IsWindow(h));
            EXPECT_EQ(ItemText(h, CGoToLineDlg::kStatusLine), CString(L"The input number is illegal. Please check it."));
        }
        // The status line clears itself two seconds later.
        UiTestHarness::Get().AdvanceClock(CGoToLineDlg::kStatusMs);
        UiTestHarness::Get().Pump();
        EXPECT_EQ(ItemText(h, CGoToLineDlg::kStatusLine), CString(L""));

        // Switching to the left keeps the typed number and shows the left range.
        SetDlgItemTextW(h, CGoToLineDlg::kLineEdit, L"9");
        Press(h, CGoToLineDlg::kLeftRadio);
        EXPECT_EQ(ItemText(h, CGoToLineDlg::kLineEdit), CString(L"9"));
        EXPECT_EQ(ItemText(h, CGoToLineDlg::kRangeLabel), CString(L"Input Line Number ( 1 - 10 )"));
        EXPECT_EQ(IsDlgButtonChecked(h, CGoToLineDlg::kLeftRadio), static_cast<UINT>(BST_CHECKED));
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nNumber, 9);
    EXPECT_EQ(dlg.m_nSide, 0);
}

TEST_F(GoToLineDlgTest, AcceptsTheBoundsOfEachSide)
{
    struct Case {
        int side;
        const wchar_t* typed;
        int number;
    };
    for (const Case c : {Case{0, L"1", 1}, Case{0, L"10", 10}, Case{1, L"4", 4}}) {
        SCOPED_TRACE(c.typed);
        CGoToLineDlg dlg(2, 10, 2, 4, c.side, nullptr);
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            SetDlgItemTextW(request.hwnd, CGoToLineDlg::kLineEdit, c.typed);
            return IDOK;
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nNumber, c.number);
        EXPECT_EQ(dlg.m_nSide, c.side);
    }
}

TEST_F(GoToLineDlgTest, TextThatIsNoNumberIsRefusedByTheDataExchange)
{
    CGoToLineDlg dlg(2, 10, 2, 4, 0, nullptr);
    responder.Answer(IDOK);  // the data exchange's own message
    responder.OnNextDialog([this](dyvex::DialogRequest& request) {
        SetDlgItemTextW(request.hwnd, CGoToLineDlg::kLineEdit, L"x1");
        Press(request.hwnd, IDOK);
        EXPECT_TRUE(IsWindow(request.hwnd));
        EXPECT_EQ(responder.asked.size(), 1u);
        SetDlgItemTextW(request.hwnd, CGoToLineDlg::kLineEdit, L"6");
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nNumber, 6);
}

TEST_F(GoToLineDlgTest, EscapeLeavesWithCancel)
{
    CGoToLineDlg dlg(2, 10, 2, 4, 0, nullptr);
    responder.AnswerDialog(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
