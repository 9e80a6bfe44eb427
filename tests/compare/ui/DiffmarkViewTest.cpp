// The diffmark pane over a real two-way document: its rows following the document,
// deletion of the selected rows, the jump sent on to the compare frame, the names after
// a side swap, and the messages of the list's right click and double click.
#include <gtest/gtest.h>

#include "compare/CompareDocTestSupport.h"
#include "compare/ui/DiffmarkView.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// Docks a diffmark pane in a real main frame and runs it against the compare document of the base
// fixture, with a hidden child window taking the jumps meant for the compare frame. Each test
// fills the list from a document or row by row, drives the pane by commands or direct calls, then
// checks the list text, the document's diffmarks, the recorded jumps or the questions asked. Tests
// that change the diffmarks through the document call FillRows or UpdateRows before they read the
// list again.
const UINT IDR_DIFFMARK_MAIN = 29001;
const dyvex::MenuRegistration kMainMenu(IDR_DIFFMARK_MAIN, {dyvex::MenuPopup(L"&File", {})});

class MarkMain : public CMDIFrameWndEx {
public:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        // The base goes first because docking and the pane need the frame's window. Returning -1
        // fails the window's creation, so the LoadFrame assertion in SetUp stops the test.
        if (CMDIFrameWndEx::OnCreate(lpcs) == -1)
            return -1;
        // The frame has to accept docking before DockPane can place the pane on one of its sides.
        EnableDocking(CBRS_ALIGN_ANY);
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_BOTTOM | CBRS_FLOAT_MULTI;
        if (!pane.Create(L"Diffmark View", this, CRect(0, 0, 400, 200), TRUE, 33067, style))
            return -1;
        pane.EnableDocking(CBRS_ALIGN_ANY);
        DockPane(&pane);
        return 0;
    }
    CDiffmarkView pane;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MarkMain, CMDIFrameWndEx)
    ON_WM_CREATE()
END_MESSAGE_MAP()

// Stands in for the compare frame: keeps each jump it is asked for.
class GoToSink : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GOTO_DIFFMARK) {
            // Kept as (wParam, lParam) in order of arrival, so a jump to diffmark 2 reads (2, 1).
            jumps.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<int, int>> jumps;
};

class DiffmarkViewTest : public CompareDocTest {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        // Created with new and not deleted here, since a frame object deletes itself when its
        // window is destroyed; nothing may use it after TearDown's DestroyWindow.
        main = new MarkMain;
        ASSERT_TRUE(main->LoadFrame(IDR_DIFFMARK_MAIN));
        app.m_pMainWnd = main;
        main->MoveWindow(0, 0, 800, 600);
        main->ShowWindow(SW_SHOW);
        // The sink is a child of the frame, so it can only be created once LoadFrame has made the
        // parent window. It stays hidden because WS_VISIBLE is not set.
        ASSERT_TRUE(sink.CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), main, 29002));
        pane().SetGoToTarget(&sink);
        ui().Pump();
    }
    void TearDown() override
    {
        // The sink object belongs to the fixture, so its window goes before the parent that would
        // otherwise take it down.
        sink.DestroyWindow();
        main->DestroyWindow();
        app.m_pMainWnd = nullptr;
        // Messages still queued by the closing windows are handled here and don't reach the next
        // test.
        ui().Pump();
    }
    static UiTestHarness& ui() { return UiTestHarness::Get(); }
    CDiffmarkView& pane() { return main->pane; }
    CDiffmarkListCtrl& list() { return main->pane.GetList(); }

    // Five lines with differences on rows 1, 3 and 5, each marked as a block.
    void OpenThreeMarks()
    {
        ASSERT_TRUE(Open({"a", "b", "c", "d", "e", "f", "g"}, {"a", "B", "c", "D", "e", "F", "g"}));
        // Rows count from 0 and names from 1: the caret on row 1 marks the block named 2c2. The
        // three blocks get the numbers 0, 1 and 2 in this order.
        for (int row : {1, 3, 5}) {
            left.caret = CPoint(0, row);
            ASSERT_GE(doc.AddBlockDiffmark(), 0);
        }
        pane().SetMergeDoc(&doc);
        pane().FillRows(&doc);
    }
    // Joins the first four columns of each row, leaving out the Note column, so one comparison
    // covers content and order.
    std::string Rows()
    {
        std::string text;
        for (int i = 0; i < list().GetItemCount(); ++i) {
            text += Utf8(list().GetItemText(i, 0)) + "|" + Utf8(list().GetItemText(i, 1)) + "|" +
                    Utf8(list().GetItemText(i, 2)) + "|" + Utf8(list().GetItemText(i, 3)) + ";";
        }
        return text;
    }
    void Select(std::initializer_list<int> rows)
    {
        // Old selections are cleared first, so exactly the given rows end up selected, and an
        // empty list selects nothing.
        for (int i = 0; i < list().GetItemCount(); ++i)
            list().SetItemState(i, 0, LVIS_SELECTED);
        for (int row : rows)
            list().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }

    CWinApp app{L"DiffmarkViewTest"};
    MarkMain* main = nullptr;
    GoToSink sink;
};

TEST_F(DiffmarkViewTest, FillListsEveryDiffmarkInNumberOrder)
{
    OpenThreeMarks();
    EXPECT_EQ(Rows(), "1|1|2c2|BLOCK;1|2|4c4|BLOCK;1|3|6c6|BLOCK;");
    // Item data keeps the number counted from 0, while the No. column shows it plus one: the row
    // showing 3 holds 2.
    EXPECT_EQ(list().GetItemData(2), 2u);
    struct Column {
        int index;
        const char* title;
    };
    for (const Column c : {Column{1, "No."}, Column{2, "Name"}, Column{3, "Type"}, Column{4, "Note"}}) {
        LVCOLUMN column{};
        wchar_t title[32] = {};
        column.mask = LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = 32;
        ASSERT_TRUE(list().GetColumn(c.index, &column));
        EXPECT_STREQ(Utf8(title).c_str(), c.title);
    }
    // Filling again, or from a document without diffmarks, starts over.
    pane().FillRows(&doc);
    EXPECT_EQ(list().GetItemCount(), 3);
    doc.RemoveAllDiffmarks();
    pane().FillRows(&doc);
    EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(DiffmarkViewTest, DeleteRemovesExactlyTheSelectedRowsAndDiffmarks)
{
    OpenThreeMarks();
    Select({0, 2});
    // Answering No must leave both the list and the document's map untouched.
    answers.answers["Delete selected diffmarks?"] = IDNO;
    pane().SendMessage(WM_COMMAND, ID_DELETE_DIFFMARK);
    EXPECT_EQ(list().GetItemCount(), 3);
    EXPECT_EQ(doc.GetDiffmarkMap().size(), 3u);

    answers.answers["Delete selected diffmarks?"] = IDYES;
    pane().SendMessage(WM_COMMAND, ID_DELETE_DIFFMARK);
    // The surviving diffmark keeps its number 1, shown as 2, though its row is now the first.
    EXPECT_EQ(Rows(), "1|2|4c4|BLOCK;");
    ASSERT_EQ(doc.GetDiffmarkMap().size(), 1u);
    EXPECT_NE(doc.FindDiffmark(1), nullptr);

    Select({});
    pane().SendMessage(WM_COMMAND, ID_DELETE_DIFFMARK);
    EXPECT_EQ(answers.asked.back(), "Please select one or more diffmark rows, and then delete again");
    EXPECT_EQ(list().GetItemCount(), 1);
}

TEST_F(DiffmarkViewTest, GoToSendsTheDiffmarkNumberToTheFrame)
{
    OpenThreeMarks();
    // After the first row is gone, row 1 holds diffmark 2.
    pane().DeleteRowById(0);
    Select({1});
    pane().SendMessage(WM_COMMAND, ID_GOTO_DIFFMARK);
    ASSERT_EQ(sink.jumps.size(), 1u);
    // Row 1 sends 2, not 1: the jump carries the diffmark number, which differs from the row index
    // once a row has been deleted.
    EXPECT_EQ(sink.jumps[0], std::make_pair(2, 1));

    // A double click posts the jump; it arrives once the click is handled.
    pane().OnListDoubleClick(0);
    EXPECT_EQ(sink.jumps.size(), 1u);
    ui().Pump();
    ASSERT_EQ(sink.jumps.size(), 2u);
    EXPECT_EQ(sink.jumps[1], std::make_pair(1, 1));

    // A row that is gone by the time the message arrives jumps nowhere.
    pane().SendMessage(WM_GOTO_DIFFMARK, 7, 1);
    EXPECT_EQ(sink.jumps.size(), 2u);
}

TEST_F(DiffmarkViewTest, UpdateDropsRemovedDiffmarksAndTakesNewNames)
{
    OpenThreeMarks();
    doc.RemoveDiffmark(1);
    TDiffmark* last = doc.FindDiffmark(2);
    ASSERT_NE(last, nullptr);
    last->name = L"7c7";
    // The flag marks the new name for UpdateRows, which clears it on the document's own diffmark
    // once the row shows 7c7.
    last->flags |= DIFFMARK_RENAMED;
    pane().UpdateRows(&doc);
    EXPECT_EQ(Rows(), "1|1|2c2|BLOCK;1|3|7c7|BLOCK;");
    EXPECT_EQ(last->flags & DIFFMARK_RENAMED, 0u);
    // A null document leaves the rows as they are, unlike a document without diffmarks, which
    // empties the list.
    pane().UpdateRows(nullptr);
    EXPECT_EQ(list().GetItemCount(), 2);
    doc.RemoveAllDiffmarks();
    pane().UpdateRows(&doc);
    EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(DiffmarkViewTest, SwappedNamesExchangeSidesAndSwapBackWhole)
{
    struct Case {
        const wchar_t* name;
        bool block;
        const char* swapped;
    };
    // In block names the line ranges trade places around the letter, and a and d replace each
    // other: 7a8,9 becomes 8,9d7, while c stays. A name without a letter is unchanged. In the
    // other names each [Left] and [Right] is exchanged, but [Left&Right] stays.
    const Case cases[] = {
        {L"2,3c4,5", true, "4,5c2,3"},
        {L"7a8,9", true, "8,9d7"},
        {L"10,12d9", true, "9a10,12"},
        {L"12", true, "12"},
        {L"f() [Left]", false, "f() [Right]"},
        {L"g [Left] h [Right]", false, "g [Right] h [Left]"},
        {L"k [Left&Right]", false, "k [Left&Right]"},
    };
    ASSERT_TRUE(Open({"a"}, {"b"}));
    int number = 0;
    for (const Case& c : cases)
        ASSERT_TRUE(pane().AddRow({true, number++, c.name, c.block, L""}));
    pane().SwapSides();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(Utf8(list().GetItemText(i, 2)), cases[i].swapped) << i;
    // A second swap has to give back every original name, so no case may lose text on the way.
    pane().SwapSides();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(list().GetItemText(i, 2), CString(cases[i].name)) << i;
}

TEST_F(DiffmarkViewTest, RightClickAndDoubleClickMessages)
{
    const std::string twoWayOnly = "Diffmark feature is only for 2-way file comparison.";
    const std::string hint =
        "Do you want to new a diffmark? Please go to a diff block and then hit F9 by default or menu \"Merge > "
        "Diffmark...\".";
    // No document has been set on the pane yet, which gives the two-way message instead of the
    // hint.
    pane().ShowListMenu(CPoint(10, 10));
    EXPECT_EQ(answers.asked.back(), twoWayOnly);
    const size_t before = answers.asked.size();
    pane().OnListDoubleClick(-1);  // no document: nothing
    EXPECT_EQ(answers.asked.size(), before);

    ASSERT_TRUE(Open({"a", "b"}, {"a", "c"}));
    pane().SetMergeDoc(&doc);
    pane().FillRows(&doc);
    pane().ShowListMenu(CPoint(10, 10));
    EXPECT_EQ(answers.asked.back(), hint);
    pane().OnListDoubleClick(-1);
    EXPECT_EQ(answers.asked.back(), hint);

    left.caret = CPoint(0, 1);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    pane().FillRows(&doc);
    // With a row present but none selected, the right click asks for a selection instead of giving
    // the hint.
    Select({});
    pane().ShowListMenu(CPoint(10, 10));
    EXPECT_EQ(answers.asked.back(), "Please select one or more diffmark rows and then right click again.");
}

TEST_F(DiffmarkViewTest, HeaderClickKeepsTheOrderAndOldRowsAreGrey)
{
    OpenThreeMarks();
    // The false in the first field makes this the grey row, added at index 3 below the three from
    // the document.
    pane().AddRow({false, 9, L"1a1", true, L""});
    const std::string rows = Rows();
    // The names 2c2, 4c4, 6c6, 1a1 are in neither rising nor falling order, so a sort in either
    // direction would change Rows().
    list().Sort(2, FALSE);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(list().OnGetCellBkColor(0, 2), RGB(255, 255, 255));
    EXPECT_EQ(list().OnGetCellBkColor(3, 2), RGB(192, 192, 192));
}

}  // namespace
