// The list and header controls driven by clicks, drags and keys and through their
// messages: geometry and hit tests, selection notifications and their order, label
// editing, header tracking and clicks passed through the list, row height and scroll.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/ui/controls/Edit.h"
#include "platform/ui/controls/HeaderCtrl.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Drives list and header controls with simulated clicks, drags and keys, or by direct calls, and
// checks their state, their pixels and the notifications their parent receives. The parent window
// copies WM_NOTIFY messages into Notice records and returns answers the test has set, which is how
// refusals are tried out. A header's notifications pass through the list before they reach that
// parent. Most list tests share a fixture with five rows and three columns and clear the records
// before the step they examine. Others build their own windows for cell editing, custom draw,
// context menus or a header alone.
struct Notice {
    UINT code = 0;
    HWND from = nullptr;
    int item = -1;
    int subItem = -1;
    UINT newState = 0;
    UINT oldState = 0;
    bool nullText = false;
    CString text;
};

// A parent that keeps the WM_NOTIFY codes it receives, with answers set by the test.
class ListParent : public CWnd {
public:
    std::vector<Notice> notices;
    LRESULT refuseBeginTrack = 0;
    LRESULT refuseBeginEdit = 0;
    LRESULT acceptEndEdit = TRUE;
    LRESULT answerDividerDblClick = 0;

    // Searches from the newest record back. With no match it returns an empty Notice whose code is
    // 0, so comparing the code shows whether the notification came at all.
    Notice Last(UINT code) const
    {
        for (auto it = notices.rbegin(); it != notices.rend(); ++it)
            if (it->code == code)
                return *it;
        return Notice{};
    }
    // Leaves out custom draw and focus notifications, which painting and focus changes add, so
    // that tests can compare exact sequences. The sender separates the list's codes from its
    // header's.
    std::vector<UINT> Codes(HWND from) const
    {
        std::vector<UINT> out;
        for (const Notice& n : notices)
            if (n.from == from && n.code != NM_CUSTOMDRAW && n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS)
                out.push_back(n.code);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_NOTIFY)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        Notice n;
        n.code = hdr->code;
        n.from = hdr->hwndFrom;
        switch (hdr->code) {
        case LVN_ITEMCHANGED:
        case LVN_ITEMCHANGING:
        // These three codes share one structure; for a column click the column is in iSubItem.
        case LVN_COLUMNCLICK: {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            n.newState = nm->uNewState;
            n.oldState = nm->uOldState;
            break;
        }
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK: {
            auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            break;
        }
        case LVN_BEGINLABELEDITW:
        case LVN_ENDLABELEDITW: {
            auto* nm = reinterpret_cast<NMLVDISPINFOW*>(lParam);
            n.item = nm->item.iItem;
            // A null text means the edit was cancelled, which is different from an empty label.
            // The text is copied because the record outlives the call.
            n.nullText = nm->item.pszText == nullptr;
            if (nm->item.pszText)
                n.text = nm->item.pszText;
            break;
        }
        default:
            // Header codes are negative numbers held as unsigned, so HDN_TRACKW is the low end of
            // this range and HDN_ITEMCHANGINGW the high end. Codes handled by no branch keep item
            // at -1.
            if (hdr->code >= HDN_TRACKW && hdr->code <= HDN_ITEMCHANGINGW) {
                auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
                n.item = nm->iItem;
            }
            break;
        }
        // Recorded before the answer is chosen, so a refused notification still shows up in the
        // list.
        notices.push_back(n);
        switch (hdr->code) {
        // A nonzero answer refuses the drag or the label edit at its start, but at the end of a
        // label edit it accepts the new text.
        case HDN_BEGINTRACKW: return refuseBeginTrack;
        case HDN_DIVIDERDBLCLICKW: return answerDividerDblClick;
        case LVN_BEGINLABELEDITW: return refuseBeginEdit;
        case LVN_ENDLABELEDITW: return acceptEndEdit;
        // Other notifications take the normal route, which also hands them back to the control
        // that sent them. CellEditList relies on this for its double clicks.
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
    }
};

// A list that sees the header's notifications in its OnNotify before its parent.
class SpyList : public CListCtrl {
public:
    std::vector<UINT> seen;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // Noted before the base class runs, which may pass the notification on to the parent.
        seen.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CListCtrl::OnNotify(wParam, lParam, pResult);
    }
};

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 30, 30, 500, 400, nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 410, 310), &parent,
                                1131));
        // The widths 100, 60 and 80 put the column edges at 100, 160 and 240, the numbers the
        // geometry tests use.
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
        list.InsertColumn(1, L"Size", LVCFMT_RIGHT, 60);
        list.InsertColumn(2, L"Time", LVCFMT_LEFT, 80);
        for (int i = 0; i < 5; ++i) {
            CString name;
            name.Format(L"row%d", i);
            list.InsertItem(i, name);
            list.SetItemText(i, 1, L"12");
            list.SetItemText(i, 2, L"noon");
            // Each row's data is 100 plus its starting index, so a row can still be recognised
            // after sorting.
            list.SetItemData(i, static_cast<DWORD_PTR>(100 + i));
        }
        h->Pump();
        // Building the list causes notifications too; they are dropped so that tests see only
        // their own.
        parent.notices.clear();
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        h->Pump();
    }
    // Uses the label rectangle, because the bounds of sub-item 0 are the whole row. Their centre
    // would be x 120, which is in the second column.
    CPoint CellCenter(int row, int sub)
    {
        CRect rc;
        EXPECT_TRUE(list.GetSubItemRect(row, sub, LVIR_LABEL, rc));
        return rc.CenterPoint();
    }
    // Keeps the order of arrival, which the selection tests depend on.
    std::vector<Notice> Changes() const
    {
        std::vector<Notice> out;
        for (const Notice& n : parent.notices)
            if (n.code == LVN_ITEMCHANGED)
                out.push_back(n);
        return out;
    }
    UiTestHarness* h = nullptr;
    ListParent parent;
    SpyList list;
    ExpectNoModal noModal;
};

TEST_F(ListCtrlTest, SubItemRectanglesAndHitTests)
{
    CRect row1;
    ASSERT_TRUE(list.GetItemRect(1, &row1, LVIR_BOUNDS));
    const int top = row1.top;
    const int bottom = row1.bottom;
    struct RectCase {
        int sub;
        int area;
        CRect expected;
    };
    const RectCase rects[] = {
        {0, LVIR_BOUNDS, CRect(0, top, 240, bottom)},  // sub-item 0: the whole row
        {0, LVIR_LABEL, CRect(0, top, 100, bottom)},
        {1, LVIR_BOUNDS, CRect(100, top, 160, bottom)},
        {1, LVIR_LABEL, CRect(100, top, 160, bottom)},
        {2, LVIR_BOUNDS, CRect(160, top, 240, bottom)},
    };
    for (const RectCase& c : rects) {
        CRect rc;
        ASSERT_TRUE(list.GetSubItemRect(1, c.sub, c.area, rc)) << c.sub;
        EXPECT_EQ(rc, c.expected) << "sub " << c.sub << " area " << c.area;
    }
    CRect rc;
    // Row 9 of five rows and sub-item 3 of three columns do not exist, so both calls must fail.
    EXPECT_FALSE(list.GetSubItemRect(9, 0, LVIR_BOUNDS, rc));
    EXPECT_FALSE(list.GetSubItemRect(1, 3, LVIR_BOUNDS, rc));

    struct HitCase {
        CPoint pt;
        int item;
        int sub;
    };
    // The hits below show that a cell owns its left edge but not its right: x 99 is still column
    // 0, while 100 is column 1.
    const int mid = (top + bottom) / 2;
    const HitCase hits[] = {
        {CPoint(5, mid), 1, 0},
        {CPoint(99, mid), 1, 0},
        {CPoint(100, mid), 1, 1},
        {CPoint(239, mid), 1, 2},
        {CPoint(240, mid), -1, -1},  // right of the last column
        {CPoint(50, 5), -1, -1},     // on the header
        {CPoint(50, bottom + 4 * row1.Height()), -1, -1},  // below the last row
    };
    for (const HitCase& c : hits) {
        LVHITTESTINFO info{};
        info.pt = c.pt;
        EXPECT_EQ(list.SubItemHitTest(&info), c.item) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(info.iItem, c.item);
        EXPECT_EQ(info.iSubItem, c.sub) << c.pt.x << "," << c.pt.y;
        // The flags must agree with the returned index: the on-item bits are set exactly when a
        // row was hit.
        EXPECT_EQ((info.flags & LVHT_ONITEM) != 0, c.item >= 0);
    }
}

TEST_F(ListCtrlTest, ClickingAnotherRowTellsTheOldRowFirst)
{
    // Selects row 1 first so that the second click has an old row to clear; that first click's
    // notices are then dropped.
    h->Click(list.m_hWnd, CellCenter(1, 0));
    parent.notices.clear();
    h->Click(list.m_hWnd, CellCenter(3, 2));
    const std::vector<Notice> changes = Changes();
    // One notice for each row affected. Row 3 gets selection and focus together in a single
    // change.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].item, 1);
    EXPECT_EQ(changes[0].oldState & LVIS_SELECTED, UINT(LVIS_SELECTED));
    EXPECT_EQ(changes[0].newState & LVIS_SELECTED, 0u);
    EXPECT_EQ(changes[1].item, 3);
    EXPECT_EQ(changes[1].newState, UINT(LVIS_SELECTED | LVIS_FOCUSED));
    // NM_CLICK comes with the release, with the cell that was hit.
    ASSERT_EQ(parent.Codes(list.m_hWnd).back(), NM_CLICK);
    EXPECT_EQ(parent.Last(NM_CLICK).item, 3);
    EXPECT_EQ(parent.Last(NM_CLICK).subItem, 2);

    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
}

TEST_F(ListCtrlTest, SelectionIterationAndVetoedChange)
{
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    std::vector<int> selected;
    // GetNextSelectedItem returns the row at pos and moves pos on; it becomes null after the last
    // selected row.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos != nullptr;)
        selected.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 4}));
    // Ctrl+click on a selected row takes it out.
    h->Click(list.m_hWnd, CellCenter(2, 1), MK_LBUTTON, kCtrl);
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // Shift+click selects from the mark.
    h->Click(list.m_hWnd, CellCenter(4, 0), MK_LBUTTON, kShift);
    // The Ctrl+click left the mark on row 2, so the range is rows 2 to 4. Row 0 was selected
    // before and is dropped, which leaves three.
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED), 0u);
    // A click on empty space clears the selection.
    h->Click(list.m_hWnd, CPoint(300, 250));
    EXPECT_EQ(list.GetSelectedCount(), 0u);
}

TEST_F(ListCtrlTest, ArrowKeysMoveTheSelection)
{
    h->Click(list.m_hWnd, CellCenter(0, 0));
    parent.notices.clear();
    h->Key(Qt::Key_Down);
    h->Key(Qt::Key_Down);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    const std::vector<Notice> changes = Changes();
    // Each key press gives two notices, the row left and then the row entered: 0 and 1 for the
    // first, 1 and 2 for the second.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].item, 0);
    EXPECT_EQ(changes[1].item, 1);
    EXPECT_EQ(changes[2].item, 1);
    EXPECT_EQ(changes[3].item, 2);
    h->Key(Qt::Key_End);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 4);
}

TEST_F(ListCtrlTest, LabelEditRefusedCancelledAndAccepted)
{
    parent.refuseBeginEdit = TRUE;
    // A refused edit creates no edit control and sends no end notification, so the begin code is
    // the only one recorded.
    EXPECT_EQ(list.EditLabel(1), nullptr);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    EXPECT_EQ(parent.Codes(list.m_hWnd), std::vector<UINT>{LVN_BEGINLABELEDITW});

    // Esc: the end notification carries no text and the label stays.
    parent.refuseBeginEdit = FALSE;
    parent.notices.clear();
    CEdit* edit = list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(list.GetEditControl(), edit);
    h->Type(L"X");
    h->Key(Qt::Key_Escape);
    // Last returns code 0 when nothing matches, so this line proves that the end notification was
    // sent at all.
    EXPECT_EQ(parent.Last(LVN_ENDLABELEDITW).code, LVN_ENDLABELEDITW);
    EXPECT_TRUE(parent.Last(LVN_ENDLABELEDITW).nullText);
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"row1"));
    EXPECT_EQ(list.GetEditControl(), nullptr);

    // Enter with the parent refusing: the text is offered, not kept.
    parent.acceptEndEdit = FALSE;
    edit = list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"renamed");
    h->Key(Qt::Key_Return);
    EXPECT_EQ(parent.Last(LVN_ENDLABELEDITW).text, CString(L"renamed"));
    // The parent saw the new text but answered FALSE, so the label is unchanged.
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"row1"));

    // Accepted: kept. Losing the focus ends the edit the same way.
    parent.acceptEndEdit = TRUE;
    edit = list.EditLabel(1);
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText(L"renamed");
    // Moving the focus to the parent ends the edit without any key press.
    parent.SetFocus();
    h->Pump();
    EXPECT_EQ(list.GetItemText(1, 0), CString(L"renamed"));
    EXPECT_EQ(list.GetEditControl(), nullptr);
}

// What an owner does to edit any cell in place: the double-clicked cell's rectangle
// from the hit test, an edit over it, and the text written back.
class CellEditList : public CListCtrl {
public:
    CEdit editor;
    // Row and column of the cell being edited; a column of -1 means no edit is open.
    int row = -1;
    int column = -1;
    // Writes the editor's text into its cell and destroys the editor. Resetting column makes a
    // second call do nothing, so it can be called without checking first whether an edit is open.
    void Commit()
    {
        if (row < 0 || column < 0 || editor.m_hWnd == nullptr)
            return;
        CString text;
        editor.GetWindowText(text);
        SetItemText(row, column, text);
        editor.DestroyWindow();
        column = -1;
    }

protected:
    // Receives the list's own notifications after the parent has passed them back. A double click
    // on a cell opens the editor there; anything else goes to the base class.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (message == WM_NOTIFY && hdr->code == NM_DBLCLK) {
            auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
            // An edit still open on another cell is stored first, because row, column and the
            // editor object are about to be reused.
            Commit();
            LVHITTESTINFO info{};
            info.pt = nm->ptAction;
            // A double click outside the cells opens no editor. Commit has already run, so column
            // remains -1 if an edit was open before.
            if (SubItemHitTest(&info) < 0 || info.iSubItem < 0)
                return FALSE;
            row = info.iItem;
            column = info.iSubItem;
            CRect rc;
            GetSubItemRect(row, column, LVIR_BOUNDS, rc);
            // The bounds of sub-item 0 span the whole row, so the right edge is pulled back to the
            // width of the first column.
            if (column == 0)
                rc.right = rc.left + GetColumnWidth(0);
            editor.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, this, 1111);
            editor.SetWindowText(GetItemText(row, column));
            editor.SetFocus();
            // Selecting all the text lets the first typed character replace the old value.
            editor.SetSel(0, -1);
            *pResult = TRUE;
            return TRUE;
        }
        return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
    }
};

TEST_F(ListCtrlTest, ReportListWithSubItemEditing)
{
    CellEditList cells;
    ASSERT_TRUE(cells.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 320, 410, 390), &parent, 77));
    cells.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    cells.InsertColumn(0, L"Key", LVCFMT_LEFT, 80);
    cells.InsertColumn(1, L"Value", LVCFMT_LEFT, 120);
    cells.InsertItem(0, L"alpha");
    cells.SetItemText(0, 1, L"one");
    h->Pump();

    CRect cell;
    ASSERT_TRUE(cells.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
    h->DoubleClick(cells.m_hWnd, cell.CenterPoint());
    ASSERT_NE(cells.editor.m_hWnd, nullptr);
    EXPECT_EQ(cells.column, 1);
    CRect editRect;
    cells.editor.GetWindowRect(&editRect);
    // The editor's rectangle comes in screen coordinates and must be converted before it can be
    // compared with a cell of the list.
    cells.ScreenToClient(&editRect);
    EXPECT_EQ(editRect, cell);
    // The old value is fully selected, so typing replaces "one" instead of adding to it.
    h->Type(L"uno");
    cells.Commit();
    EXPECT_EQ(cells.GetItemText(0, 1), CString(L"uno"));
    EXPECT_EQ(cells.GetItemText(0, 0), CString(L"alpha"));

    // Sub-item 0: the cell, not the whole row the rectangle call gives.
    ASSERT_TRUE(cells.GetSubItemRect(0, 0, LVIR_BOUNDS, cell));
    // The row is 200 wide, so its centre, x 100, would fall in the second column, which starts at
    // 80. Ten pixels from the left edge stays in the first.
    h->DoubleClick(cells.m_hWnd, CPoint(cell.left + 10, cell.CenterPoint().y));
    ASSERT_NE(cells.editor.m_hWnd, nullptr);
    EXPECT_EQ(cells.column, 0);
    cells.editor.GetWindowRect(&editRect);
    EXPECT_EQ(editRect.Width(), 80);
    cells.editor.SetWindowText(L"beta");
    cells.Commit();
    EXPECT_EQ(cells.GetItemText(0, 0), CString(L"beta"));
    cells.DestroyWindow();
}

TEST_F(ListCtrlTest, HeaderTrackingCanBeRefusedAndReachesTheListFirst)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect first;
    header->GetItemRect(0, &first);
    // Drags start on the divider at the first heading's right edge, at half the header's height.
    const int y = first.CenterPoint().y;

    parent.refuseBeginTrack = TRUE;
    h->Drag(header->m_hWnd, CPoint(first.right, y), CPoint(first.right + 40, y));
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    // The refusal stops everything after it: no tracking, end or change notification follows, and
    // the width stays the same.
    EXPECT_EQ(parent.Codes(header->m_hWnd), std::vector<UINT>{HDN_BEGINTRACKW});
    ASSERT_FALSE(list.seen.empty());
    // The list's record is not cleared after setup, so being at the front means that no header
    // notification reached it earlier.
    EXPECT_EQ(list.seen.front(), HDN_BEGINTRACKW);

    parent.refuseBeginTrack = FALSE;
    parent.notices.clear();
    h->Drag(header->m_hWnd, CPoint(first.right, y), CPoint(first.right + 40, y));
    EXPECT_EQ(list.GetColumnWidth(0), 140);
    const std::vector<UINT> codes = parent.Codes(header->m_hWnd);
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), HDN_BEGINTRACKW);
    // The end of tracking is only required to be present, and the item change must come last; what
    // else arrives between is left open.
    EXPECT_NE(std::find(codes.begin(), codes.end(), HDN_ENDTRACKW), codes.end());
    EXPECT_EQ(codes.back(), HDN_ITEMCHANGEDW);
    // The cells follow the column.
    CRect rc;
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, rc);
    // The second column starts where the first now ends, at 100 + 40.
    EXPECT_EQ(rc.left, 140);
}

TEST_F(ListCtrlTest, HeadingClickBecomesColumnClickAndDividerDoubleClickFits)
{
    CHeaderCtrl* header = list.GetHeaderCtrl();
    CRect second;
    header->GetItemRect(1, &second);
    h->Click(header->m_hWnd, second.CenterPoint());
    std::vector<Notice> clicks;
    for (const Notice& n : parent.notices)
        if (n.code == LVN_COLUMNCLICK)
            clicks.push_back(n);
    ASSERT_EQ(clicks.size(), 1u);
    // The list turns the header's click into a column click of its own: the sender is the list,
    // and the column number is in subItem.
    EXPECT_EQ(clicks[0].from, list.m_hWnd);
    EXPECT_EQ(clicks[0].subItem, 1);
    // The header's own notification still reaches the parent as well, and a plain click produces
    // no tracking codes.
    EXPECT_EQ(parent.Codes(header->m_hWnd), std::vector<UINT>{HDN_ITEMCLICKW});

    // A divider double click fits the column to its widest text; a nonzero answer
    // keeps the width.
    list.SetItemText(2, 2, L"a much longer text than the column");
    // With this answer the double click below must leave the width at 80 although the text is much
    // longer.
    parent.answerDividerDblClick = TRUE;
    CRect third;
    header->GetItemRect(2, &third);
    h->DoubleClick(header->m_hWnd, CPoint(third.right, third.CenterPoint().y));
    EXPECT_EQ(list.GetColumnWidth(2), 80);
    parent.answerDividerDblClick = FALSE;
    h->DoubleClick(header->m_hWnd, CPoint(third.right, third.CenterPoint().y));
    EXPECT_GT(list.GetColumnWidth(2), 150);
}

TEST_F(ListCtrlTest, RowHeightFollowsTheSmallImageList)
{
    CRect plain;
    list.GetItemRect(0, &plain, LVIR_BOUNDS);
    ASSERT_GT(plain.Height(), 0);
    CImageList tall;
    // The image is one pixel wide and nine pixels taller than a row, so it can only affect the
    // height.
    ASSERT_TRUE(tall.Create(1, plain.Height() + 9, ILC_COLOR32, 0, 1));
    list.SetImageList(&tall, LVSIL_SMALL);
    CRect row0, row1;
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    list.GetItemRect(1, &row1, LVIR_BOUNDS);
    EXPECT_EQ(row0.Height(), plain.Height() + 9);
    // Rows stay adjacent at the new height, with no gap or overlap.
    EXPECT_EQ(row1.top, row0.bottom);
    // Putting the previous (no) list back keeps the height: how a program sets its
    // rows' height with a temporary one-pixel-wide list.
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &tall);
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    EXPECT_EQ(row0.Height(), plain.Height() + 9);
    CRect label;
    list.GetItemRect(0, &label, LVIR_LABEL);
    EXPECT_EQ(label.left, 0);  // no room kept for an image
    // A small image keeps the font's height.
    CImageList small;
    ASSERT_TRUE(small.Create(1, 2, ILC_COLOR32, 0, 1));
    list.SetImageList(&small, LVSIL_SMALL);
    list.GetItemRect(0, &row0, LVIR_BOUNDS);
    // A 2-pixel image is lower than the text, so the row returns to the height it had with no
    // images.
    EXPECT_EQ(row0.Height(), plain.Height());
    // The list is a fixture member and outlives the local image lists, so it must let go of them
    // before they are destroyed.
    list.SetImageList(nullptr, LVSIL_SMALL);
}

TEST_F(ListCtrlTest, VerticalScrollingMovesByRows)
{
    // Sixty rows are far more than the control can show, so there is room to scroll by lines and
    // pages.
    for (int i = 5; i < 60; ++i)
        list.InsertItem(i, L"more");
    h->Pump();
    CRect before;
    list.GetItemRect(10, &before, LVIR_BOUNDS);
    list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(list.GetTopIndex(), 1);
    CRect after;
    list.GetItemRect(10, &after, LVIR_BOUNDS);
    // Scrolling down by one line moves every row up by exactly one row height.
    EXPECT_EQ(before.top - after.top, before.Height());
    list.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    // The top row was 1, and a page adds the number of fully visible rows.
    EXPECT_EQ(list.GetTopIndex(), 1 + list.GetCountPerPage());
    list.EnsureVisible(59, FALSE);
    // The list scrolls just far enough for row 59 to become the last full row in view.
    EXPECT_EQ(list.GetTopIndex() + list.GetCountPerPage() - 1, 59);
    list.SendMessage(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(list.GetTopIndex(), 0);
    // Scroll takes pixels and moves whole rows.
    list.Scroll(CSize(0, before.Height() * 3));
    EXPECT_EQ(list.GetTopIndex(), 3);
}

TEST_F(ListCtrlTest, ScrolledPixelsMatchAFullRepaint)
{
    for (int i = 5; i < 60; ++i) {
        CString text;
        text.Format(L"entry %d", i * 37);
        list.InsertItem(i, text);
        list.SetItemText(i, 2, text);
    }
    // One selected row makes sure that its highlight is compared too, not just plain text.
    list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
    h->Pump();
    struct Step {
        UINT code;
        int rows;  // LVM_SCROLL rows when code is 0
    };
    const Step steps[] = {{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {0, 3}, {SB_LINEUP, 0}, {0, -2}, {SB_PAGEDOWN, 0}};
    CRect row;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    for (const Step& step : steps) {
        if (step.code != 0)
            list.SendMessage(WM_VSCROLL, step.code);
        else
            list.Scroll(CSize(0, step.rows * row.Height()));
        h->Pump();
        // The first picture is what the scroll left on screen. Invalidating then forces the whole
        // control to be drawn again, and a second picture that differs means the scroll left stale
        // or misplaced pixels.
        const Pixels scrolled = h->Grab(list.m_hWnd);
        list.Invalidate();
        h->Pump();
        const Pixels full = h->Grab(list.m_hWnd);
        EXPECT_TRUE(scrolled.data == full.data) << "after scrolling to row " << list.GetTopIndex();
    }
}

TEST_F(ListCtrlTest, DestroyingTheListDeletesItsRowsWithNotifications)
{
    list.DestroyWindow();
    std::vector<int> deleted;
    // The records are read after the list is gone, which works because they belong to the parent.
    // This code has no item number in its record, so only the count is checked.
    for (const Notice& n : parent.notices)
        if (n.code == LVN_DELETEITEM)
            deleted.push_back(n.item);
    EXPECT_EQ(deleted.size(), 5u);
    EXPECT_EQ(parent.Last(LVN_DELETEALLITEMS).code, LVN_DELETEALLITEMS);
}

TEST_F(ListCtrlTest, SortFindAndDelete)
{
    // The callback receives the rows' item data, not their indexes. Subtracting a from b sorts
    // downwards, so the data runs 104, 103, 102, 101, 100 and row4 comes first.
    list.SortItems([](LPARAM a, LPARAM b, LPARAM) -> int { return static_cast<int>(b - a); }, 0);
    EXPECT_EQ(list.GetItemText(0, 0), CString(L"row4"));
    EXPECT_EQ(list.GetItemData(4), DWORD_PTR(100));
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = 102;
    EXPECT_EQ(list.FindItem(&find), 2);
    find.flags = LVFI_STRING;
    // The search ignores case, and row1, with data 101, is now at index 3.
    find.psz = L"ROW1";
    EXPECT_EQ(list.FindItem(&find), 3);
    // The search begins after the given index, so starting at 3 looks only at row 4 and fails.
    EXPECT_EQ(list.FindItem(&find, 3), -1);
    find.flags = LVFI_STRING | LVFI_WRAP;
    // Wrapping continues from the top and comes round to the starting row itself.
    EXPECT_EQ(list.FindItem(&find, 3), 3);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 4);
    // Four rows are left with indexes 0 to 3, so 4 is already out of range.
    EXPECT_FALSE(list.DeleteItem(4));
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, RightClickThenContextMenuUnlessAnswered)
{
    int menus = 0;
    // Counts context menu requests and then lets the base class record notifications as usual.
    struct MenuParent : ListParent {
        int* count = nullptr;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_CONTEXTMENU)
                ++*count;
            return ListParent::WindowProc(message, wParam, lParam);
        }
    };
    MenuParent p;
    p.count = &menus;
    ASSERT_TRUE(p.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CListCtrl l;
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &p, 5));
    l.InsertColumn(0, L"A", LVCFMT_LEFT, 100);
    l.InsertItem(0, L"x");
    h->Pump();
    CRect rc;
    l.GetItemRect(0, &rc, LVIR_LABEL);
    h->Click(l.m_hWnd, rc.CenterPoint(), MK_RBUTTON);
    // The right button selects the row under it before the click is reported.
    EXPECT_EQ(l.GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED));
    EXPECT_EQ(p.Codes(l.m_hWnd).back(), NM_RCLICK);
    // The parent leaves NM_RCLICK unanswered, so exactly one context menu request follows.
    EXPECT_EQ(menus, 1);
    p.DestroyWindow();
}

// A parent that colours through custom draw and keeps the stages it was asked.
class DrawParent : public CWnd {
public:
    struct Stage {
        DWORD stage;
        int row;
        int sub;
        UINT state;
    };
    std::vector<Stage> stages;

protected:
    // Records every custom draw stage before answering it. The answers decide which stages come
    // next, so the records show whether the list follows them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
            auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
            const int row = static_cast<int>(cd->nmcd.dwItemSpec);
            stages.push_back({cd->nmcd.dwDrawStage, row, cd->iSubItem, cd->nmcd.uItemState});
            switch (cd->nmcd.dwDrawStage) {
            case CDDS_PREPAINT:
                // Asks for a call per row and one more after the whole control has been painted.
                return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
            case CDDS_ITEMPREPAINT:
                // Only row 1 asks for a call per cell and one after the row; the other rows get
                // one background colour for all their cells.
                if (row == 1)
                    return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
                cd->clrTextBk = RGB(0, 255, 0);
                return CDRF_DODEFAULT;
            case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
                // Only the third cell is given a colour, so the cells beside it show whether the
                // colour spreads.
                if (cd->iSubItem == 2)
                    cd->clrTextBk = RGB(255, 0, 0);
                return CDRF_DODEFAULT;
            default:
                return CDRF_DODEFAULT;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(ListCtrlTest, CustomDrawPerItemAndPerCell)
{
    DrawParent p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CListCtrl l;
    ASSERT_TRUE(l.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(0, 0, 300, 200), &p, 5));
    for (int c = 0; c < 3; ++c)
        l.InsertColumn(c, L"c", LVCFMT_LEFT, 60);
    for (int i = 0; i < 3; ++i)
        l.InsertItem(i, L"");
    // Row 2 is selected for the state check, while the pixels are read from rows 0 and 1, where no
    // highlight can hide the colours.
    l.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    h->Pump();
    p.stages.clear();
    l.Invalidate();
    h->Pump();
    const Pixels px = h->Grab(l.m_hWnd);

    std::vector<DWORD> row1;
    for (const auto& st : p.stages)
        if (st.row == 1 && (st.stage & CDDS_ITEM))
            row1.push_back(st.stage | (st.stage & CDDS_SUBITEM ? static_cast<DWORD>(st.sub) << 24 : 0));
    const DWORD sub = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    EXPECT_EQ(row1, (std::vector<DWORD>{CDDS_ITEMPREPAINT, sub, sub | (1u << 24), sub | (2u << 24),
                                        CDDS_ITEMPOSTPAINT}));
    ASSERT_FALSE(p.stages.empty());
    EXPECT_EQ(p.stages.front().stage, DWORD(CDDS_PREPAINT));
    EXPECT_EQ(p.stages.back().stage, DWORD(CDDS_POSTPAINT));
    for (const auto& st : p.stages) {
        if (st.stage == CDDS_ITEMPREPAINT) {
            EXPECT_EQ((st.state & CDIS_SELECTED) != 0, st.row == 2) << st.row;
        }
    }

    // Reads a pixel three from the right edge of a cell. Column 0 is first cut down to its own
    // width, because its bounds are the whole row.
    auto at = [&](int row, int column) {
        CRect rc;
        l.GetSubItemRect(row, column, LVIR_BOUNDS, rc);
        if (column == 0)
            rc.right = rc.left + l.GetColumnWidth(0);
        return px.At(rc.right - 3, rc.CenterPoint().y);
    };
    EXPECT_EQ(at(0, 1), RGB(0, 255, 0));  // the item's colour on every cell
    EXPECT_EQ(at(1, 2), RGB(255, 0, 0));  // one cell's own colour
    // The red cell next to it has not spread: this cell keeps the plain window colour.
    EXPECT_EQ(at(1, 1), GetSysColor(COLOR_WINDOW));
    p.DestroyWindow();
}

TEST(HeaderCtrlTest, LayoutHitTestOrderAndRefusedChange)
{
    UiTestHarness& h = UiTestHarness::Get();
    struct Refuser : CWnd {
        bool refuse = false;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // A nonzero answer to HDN_ITEMCHANGINGW refuses the change before it is applied.
            if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == HDN_ITEMCHANGINGW)
                return refuse ? TRUE : FALSE;
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    CMFCHeaderCtrl header;
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(0, 0, 300, 20), &parent, 1));
    for (int i = 0; i < 3; ++i) {
        HDITEM item{};
        item.mask = HDI_WIDTH | HDI_TEXT;
        item.cxy = 50;
        item.pszText = const_cast<LPWSTR>(L"col");
        EXPECT_EQ(header.InsertItem(i, &item), i);
    }
    h.Pump();

    RECT area{0, 0, 300, 200};
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    ASSERT_TRUE(header.Layout(&layout));
    EXPECT_GT(pos.cy, 0);
    // Layout puts the header's own place in pos and moves the top of area down by the header's
    // height, leaving the rest for the content.
    EXPECT_EQ(area.top, pos.cy);
    EXPECT_EQ(pos.cx, 300);

    struct HitCase {
        int x;
        int item;
        UINT flags;
    };
    // Three headings of 50 pixels end at 150. Points 50 and 53 both belong to the divider of item
    // 0, the heading on its left, and 200 is past them all.
    const HitCase hits[] = {
        {25, 0, HHT_ONHEADER}, {50, 0, HHT_ONDIVIDER}, {53, 0, HHT_ONDIVIDER},
        {75, 1, HHT_ONHEADER}, {200, -1, HHT_NOWHERE},
    };
    for (const HitCase& c : hits) {
        HDHITTESTINFO info{};
        info.pt = CPoint(c.x, 5);
        EXPECT_EQ(header.HitTest(&info), c.item) << c.x;
        EXPECT_EQ(info.flags, c.flags) << c.x;
    }

    // The array gives the item shown at each position, so item 2 moves to x 0 and item 0 follows
    // at 50.
    int order[3] = {2, 0, 1};
    ASSERT_TRUE(header.SetOrderArray(3, order));
    CRect rc;
    header.GetItemRect(2, &rc);
    EXPECT_EQ(rc.left, 0);
    header.GetItemRect(0, &rc);
    EXPECT_EQ(rc.left, 50);
    // Item 0 appears twice and item 2 is missing, so the array is refused and the earlier order
    // stays.
    int bad[3] = {0, 0, 1};
    EXPECT_FALSE(header.SetOrderArray(3, bad));
    int back[3] = {};
    ASSERT_TRUE(header.GetOrderArray(back, 3));
    EXPECT_EQ(back[0], 2);

    parent.refuse = true;
    HDITEM item{};
    item.mask = HDI_WIDTH;
    item.cxy = 90;
    EXPECT_FALSE(header.SetItem(1, &item));
    // Cleared first, so that the 50 read back must come from the header and not from the refused
    // 90.
    item.cxy = 0;
    header.GetItem(1, &item);
    EXPECT_EQ(item.cxy, 50);

    // Sort marks: one column, or several with multiple sort.
    header.SetSortColumn(1, FALSE);
    // The state is -1 for descending, 1 for ascending and 0 for no mark.
    EXPECT_EQ(header.GetColumnState(1), -1);
    // The last argument asks to add a mark, but without multiple sort the new one replaces the
    // mark on column 1.
    header.SetSortColumn(2, TRUE, TRUE);
    EXPECT_EQ(header.GetColumnState(1), 0);
    header.EnableMultipleSort();
    header.SetSortColumn(1, TRUE, TRUE);
    EXPECT_EQ(header.GetColumnState(1), 1);
    // With multiple sort on, marking column 1 leaves the mark on column 2 in place.
    EXPECT_EQ(header.GetColumnState(2), 1);
    parent.DestroyWindow();
    h.Pump();
}

TEST(ListCtrlTemplateTest, ListMadeByClassNameTakesTheFrameworkClass)
{
    UiTestHarness& h = UiTestHarness::Get();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // Created by class name alone, as a dialog template would do it, so no framework object is
    // attached yet. For a child window the menu parameter carries the control ID, here 1131.
    HWND hwnd = CreateWindowExW(0, L"SysListView32", nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 300, 200,
                                parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(1131)), nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    CMFCListCtrl list;
    // Finds the child by its ID and attaches the existing window to the C++ object.
    ASSERT_TRUE(list.SubclassDlgItem(1131, &parent));
    EXPECT_NE(list.GetHeaderCtrl().m_hWnd, nullptr);
    // The base class returns a pointer and the derived class a reference; both must lead to the
    // same header object.
    EXPECT_EQ(static_cast<CListCtrl&>(list).GetHeaderCtrl(), &list.GetHeaderCtrl());
    list.InsertColumn(0, L"A", LVCFMT_LEFT, 40);
    // The column was added through the list, so a count of 1 shows that this header is the one the
    // list uses.
    EXPECT_EQ(list.GetHeaderCtrl().GetItemCount(), 1);
    parent.DestroyWindow();
    h.Pump();
}

}  // namespace
}  // namespace dyvex::test
