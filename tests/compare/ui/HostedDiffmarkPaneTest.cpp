// The program's main frame with its real diffmark pane and compare tabs offscreen: the
// pane follows the active tab and lets go of a closed one, lists a tab's diffmarks once
// one is set, and its jump moves the tab's view to the block; Go To Line moves the caret
// of the chosen side.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DiffmarkView.h"
#include "compare/ui/DlgGoToLine.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/compare/ui/HostedProgram.h"
#include "res/Resource.h"
#include "settings/FileHelpers.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

// Rows: same, changed, same, changed, same, same, changed.
const char* const kLeft = "one\ntwo\nthree\nfour\nfive\nsix\nseven\n";
const char* const kRight = "one\nTWO\nthree\nFOUR\nfive\nsix\nSEVEN\n";

class HostedDiffmarkPaneTest : public RunningProgramTest {
protected:
    void SetUp() override
    {
        CMainFrame::SetDiffmarkPaneFactory([]() -> CDockablePane* { return new CDiffmarkView; });
        ASSERT_TRUE(StartProgram(RegisterCompareWindows));
        ASSERT_NE(Pane(), nullptr);
    }
    void TearDown() override
    {
        RunningProgramTest::TearDown();
        CMainFrame::SetDiffmarkPaneFactory(nullptr);
    }
    CDiffmarkView* Pane() const { return dynamic_cast<CDiffmarkView*>(Main()->GetDiffmarkView()); }

    CString Write(const std::string& name, const char* text)
    {
        CString path = dyvex::GetPrivateTempFolder() + CString(name.c_str());
        std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
        return path;
    }
    // A new compare tab on two files, left active.
    CDiffFrame* OpenTab(const std::string& tag)
    {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const CString left = Write(test + tag + "_l.txt", kLeft);
        const CString right = Write(test + tag + "_r.txt", kRight);
        if (!Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0))
            return nullptr;
        ui().Pump();
        return dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    }
    // Sets a block diffmark on the block at the row of the tab's left view.
    static int MarkBlockAt(CDiffFrame* frame, int row)
    {
        CPoint caret(0, row);
        frame->GetLeftView()->SetCursorPos(caret);
        frame->GetLeftView()->SetFocus();
        ui().Pump();
        const int number = frame->GetMergeDoc()->AddBlockDiffmark();
        frame->RefreshDiffmarkPane();
        ui().Pump();
        return number;
    }
    int Rows() const { return Pane()->GetList().GetItemCount(); }

    // Any question asked is a fault here; answering it keeps the run from waiting.
    struct NoQuestions : dyvex::IModalResponder {
        NoQuestions() : scope(*this) {}
        int OnMessageBox(const CString& text, const CString&, UINT) override
        {
            ADD_FAILURE() << "asked: " << text.GetString();
            return IDNO;
        }
        dyvex::ScopedResponder scope;
    } m_noQuestions;
};

TEST_F(HostedDiffmarkPaneTest, ThePaneFollowsTheActiveTabAndLetsGoOfAClosedOne)
{
    CDiffFrame* first = OpenTab("a");
    ASSERT_NE(first, nullptr);
    ASSERT_GE(MarkBlockAt(first, 1), 0);
    ASSERT_GE(MarkBlockAt(first, 3), 0);
    EXPECT_EQ(Pane()->GetMergeDoc(), first->GetMergeDoc());
    EXPECT_EQ(Rows(), 2);

    CDiffFrame* second = OpenTab("b");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_GE(MarkBlockAt(second, 6), 0);
    EXPECT_EQ(Pane()->GetMergeDoc(), second->GetMergeDoc());
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Pane()->GetList().GetItemText(0, CDiffmarkListCtrl::ColumnNo), CString(L"1"));

    Main()->MDIActivate(first);
    ui().Pump();
    EXPECT_EQ(Pane()->GetMergeDoc(), first->GetMergeDoc());
    EXPECT_EQ(Rows(), 2);

    Main()->MDIActivate(second);
    ui().Pump();
    EXPECT_EQ(Pane()->GetMergeDoc(), second->GetMergeDoc());
    EXPECT_EQ(Rows(), 1);

    // Closing the shown tab leaves the pane on no freed document: empty, or the tab that
    // became active.
    CCodeMergeDoc* gone = second->GetMergeDoc();
    second->SendMessage(WM_CLOSE);
    ui().Pump();
    EXPECT_NE(Pane()->GetMergeDoc(), static_cast<CBaseMergeDoc*>(gone));
    if (Pane()->GetMergeDoc())
        EXPECT_EQ(Rows(), 2);
    else
        EXPECT_EQ(Rows(), 0);
}

TEST_F(HostedDiffmarkPaneTest, AJumpFromThePaneMovesTheViewToTheBlock)
{
    CDiffFrame* frame = OpenTab("a");
    ASSERT_NE(frame, nullptr);
    ASSERT_GE(MarkBlockAt(frame, 3), 0);
    ASSERT_GE(MarkBlockAt(frame, 6), 0);
    ASSERT_EQ(Rows(), 2);
    CPoint top(0, 0);
    frame->GetLeftView()->SetCursorPos(top);
    frame->GetLeftView()->SetFocus();
    ui().Pump();

    // Row 1 of the pane is the block on row 6, row 0 the one on row 3.
    for (const auto& [row, line] : {std::pair{1, 6}, std::pair{0, 3}}) {
        SCOPED_TRACE(row);
        Pane()->SendMessage(WM_GOTO_DIFFMARK, static_cast<WPARAM>(row), 1);
        ui().Pump();
        EXPECT_EQ(frame->GetLeftView()->GetCursorPos().y, line);
    }
    // A row past the list moves nothing.
    Pane()->SendMessage(WM_GOTO_DIFFMARK, 7, 1);
    ui().Pump();
    EXPECT_EQ(frame->GetLeftView()->GetCursorPos().y, 3);
}

TEST_F(HostedDiffmarkPaneTest, GoToLineMovesTheCaretOfTheChosenSide)
{
    CDiffFrame* frame = OpenTab("a");
    ASSERT_NE(frame, nullptr);
    CPoint caret(0, 1);
    frame->GetRightView()->SetCursorPos(caret);
    frame->GetRightView()->SetFocus();
    ui().Pump();

    ScriptedResponder responder;
    // The dialog starts on the focused right side at its caret line; the user picks
    // line 5 of the left side.
    responder.OnNextDialog([](dyvex::DialogRequest& request) {
        HWND h = request.hwnd;
        wchar_t text[32] = {};
        GetDlgItemTextW(h, CGoToLineDlg::kLineEdit, text, 32);
        EXPECT_EQ(CString(text), CString(L"2"));
        EXPECT_EQ(IsDlgButtonChecked(h, CGoToLineDlg::kRightRadio), static_cast<UINT>(BST_CHECKED));
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(CGoToLineDlg::kLeftRadio, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(h, CGoToLineDlg::kLeftRadio)));
        SetDlgItemTextW(h, CGoToLineDlg::kLineEdit, L"5");
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(h, IDOK)));
        return IDOK;
    });
    frame->SendMessage(WM_COMMAND, ID_GO_LINE, 0);
    ui().Pump();
    EXPECT_EQ(frame->GetLeftView()->GetCaretLineNumber(false), 5);
    EXPECT_EQ(frame->GetLeftView()->GetCursorPos().y, 4);

    // Cancelled, nothing moves.
    responder.OnNextDialog([](dyvex::DialogRequest&) { return IDCANCEL; });
    frame->SendMessage(WM_COMMAND, ID_GO_LINE, 0);
    ui().Pump();
    EXPECT_EQ(frame->GetLeftView()->GetCursorPos().y, 4);
}

} // namespace

TEST_F(HostedDiffmarkPaneTest, SwapRenamesThePaneRowsForTheNewSidesOnce)
{
    CDiffFrame* frame = OpenTab("a");
    ASSERT_NE(frame, nullptr);
    const int number = MarkBlockAt(frame, 1);
    ASSERT_GE(number, 0);
    ASSERT_EQ(Rows(), 1);
    const CString before = Pane()->GetList().GetItemText(0, CDiffmarkListCtrl::ColumnName);
    Pane()->GetList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);

    frame->SendMessage(WM_COMMAND, ID_EDIT_SWAP, 0);
    ui().Pump();
    ASSERT_EQ(Rows(), 1);
    const CString after = Pane()->GetList().GetItemText(0, CDiffmarkListCtrl::ColumnName);
    // The row reads as the document now names the diffmark, renamed once (not twice
    // back to the old name), and stays selected.
    EXPECT_EQ(after, CDiffmarkView::SwapBlockName(before));
    const TDiffmark* mark = frame->GetMergeDoc()->FindDiffmark(number);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(after, mark->name);
    EXPECT_EQ(Pane()->GetList().GetSelectedCount(), 1u);

    frame->SendMessage(WM_COMMAND, ID_EDIT_SWAP, 0);
    ui().Pump();
    EXPECT_EQ(Pane()->GetList().GetItemText(0, CDiffmarkListCtrl::ColumnName), before);
}
