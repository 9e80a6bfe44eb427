// The framework list: heading clicks sort through OnCompareItems with the header's
// marks, cell colours come from the OnGetCell… virtuals (read back as pixels), and a
// list that answers header notifications itself keeps them from its parent.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Background of odd rows, with kPlain for even ones. The pixel checks compare for equality, so the
// two colours must differ.
constexpr COLORREF kBand = RGB(227, 241, 253);
constexpr COLORREF kPlain = RGB(255, 255, 255);

class BandedList : public CMFCListCtrl {
public:
    // Counts calls to the override, so a test can tell that a heading click sorted through it.
    int compares = 0;

protected:
    // a and b are the values given to SetItemData. For 30 and 10 the result is 20, so 10 sorts
    // first. The difference is cut down to an int, which holds for small data like this. The
    // descending turn is made by the caller, not here.
    int OnCompareItems(LPARAM a, LPARAM b, int iColumn) override
    {
        ++compares;
        // Column 1 sorts by the data; others keep the order.
        return iColumn == 1 ? static_cast<int>(a - b) : 0;
    }
    COLORREF OnGetCellBkColor(int nRow, int) override { return (nRow % 2) ? kBand : kPlain; }
    COLORREF OnGetCellTextColor(int, int nColumn) override { return nColumn == 2 ? RGB(200, 0, 0) : RGB(0, 0, 0); }
    // The first column keeps its width: its divider can be neither dragged nor
    // double-clicked.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        // The cast comes before the code is known. Only hdr, which starts every notification, may
        // be read until the code proves to be a header one, so the code test must stand before
        // iItem.
        auto* nm = reinterpret_cast<NMHEADERW*>(lParam);
        if ((nm->hdr.code == HDN_BEGINTRACKW || nm->hdr.code == HDN_DIVIDERDBLCLICKW) && nm->iItem == 0) {
            *pResult = TRUE;
            // Ends the handling here, so the notification goes neither to the base class nor on to
            // the parent.
            return TRUE;
        }
        return CMFCListCtrl::OnNotify(wParam, lParam, pResult);
    }
};

class ParentWnd : public CWnd {
public:
    std::vector<UINT> headerCodes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const UINT code = reinterpret_cast<NMHDR*>(lParam)->code;
            // Header codes are negative numbers held in a UINT, so the range runs upwards from
            // HDN_TRACKW (-328) to HDN_ITEMCHANGINGW (-320). HDN_BEGINTRACKW (-326) lies inside
            // it.
            if (code >= HDN_TRACKW && code <= HDN_ITEMCHANGINGW)
                headerCodes.push_back(code);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class MFCListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 20, 20, 420, 300, nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 280), &parent, 1262));
        list.InsertColumn(0, L"", LVCFMT_LEFT, 30);
        list.InsertColumn(1, L"No", LVCFMT_LEFT, 60);
        list.InsertColumn(2, L"Name", LVCFMT_LEFT, 200);
        // Neither ascending nor descending, so each sort has to move rows to pass.
        const int data[] = {30, 10, 20};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, L"");
            CString no;
            no.Format(L"%d", data[i]);
            list.SetItemText(i, 1, no);
            list.SetItemText(i, 2, L"name");
            // The same number as the text in column 1: the compare sees only the item data, while
            // Column() reads the text.
            list.SetItemData(i, static_cast<DWORD_PTR>(data[i]));
        }
        h->Pump();
    }
    void TearDown() override
    {
        // The list is a child window and goes with its parent.
        parent.DestroyWindow();
        h->Pump();
    }
    std::vector<CString> Column(int sub)
    {
        std::vector<CString> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, sub));
        return out;
    }
    UiTestHarness* h = nullptr;
    ParentWnd parent;
    BandedList list;
};

TEST_F(MFCListCtrlTest, HeadingClicksSortAndMarkTheHeader)
{
    CMFCHeaderCtrl& header = list.GetHeaderCtrl();
    ASSERT_NE(header.m_hWnd, nullptr);
    CRect heading;
    header.GetItemRect(1, &heading);
    h->Click(header.m_hWnd, heading.CenterPoint());
    EXPECT_EQ(Column(1), (std::vector<CString>{L"10", L"20", L"30"}));
    // The column state is 1 for ascending, -1 for descending and 0 for no mark.
    EXPECT_EQ(header.GetColumnState(1), 1);
    EXPECT_GT(list.compares, 0);
    h->Click(header.m_hWnd, heading.CenterPoint());
    EXPECT_EQ(Column(1), (std::vector<CString>{L"30", L"20", L"10"}));
    EXPECT_EQ(header.GetColumnState(1), -1);
    // Another column takes the mark; its order compares equal, so rows stay.
    header.GetItemRect(2, &heading);
    h->Click(header.m_hWnd, heading.CenterPoint());
    EXPECT_EQ(header.GetColumnState(1), 0);
    EXPECT_EQ(header.GetColumnState(2), 1);
    // Every compare for column 2 gives 0, so this holds only if the sort leaves equal rows in
    // their descending order from the click before.
    EXPECT_EQ(Column(1), (std::vector<CString>{L"30", L"20", L"10"}));
}

TEST_F(MFCListCtrlTest, CellColoursComeFromTheVirtuals)
{
    const Pixels px = h->Grab(list.m_hWnd);
    CRect row0, row1;
    list.GetSubItemRect(0, 2, LVIR_BOUNDS, row0);
    list.GetSubItemRect(1, 2, LVIR_BOUNDS, row1);
    // Three pixels in from the right edge of a 200 wide column, well clear of the short
    // left-aligned text, so only background is read.
    EXPECT_EQ(px.At(row0.right - 3, row0.CenterPoint().y), kPlain);
    EXPECT_EQ(px.At(row1.right - 3, row1.CenterPoint().y), kBand);
    CRect cell1;
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, cell1);
    EXPECT_EQ(px.At(cell1.right - 3, cell1.CenterPoint().y), kBand);
    // Some pixel of the red column's text is red-ish, none of column 1's is.
    bool red = false;
    // The text starts at the left of column 2. The band has red 227 but green 241 and fails the
    // green limit. A half blend with the text colour has green of about 120, so a pixel must be
    // mostly text to count.
    for (int x = row1.left; x < row1.left + 40; ++x)
        for (int y = row1.top; y < row1.bottom; ++y) {
            const COLORREF c = px.At(x, y);
            red = red || (GetRValue(c) > 150 && GetGValue(c) < 120);
        }
    EXPECT_TRUE(red);
}

TEST_F(MFCListCtrlTest, SortedColumnMarkedOnlyWhenAsked)
{
    // The plain class, so no override decides the cell colour.
    CMFCListCtrl plain;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &parent, 9));
    plain.InsertColumn(0, L"A", LVCFMT_LEFT, 100);
    plain.InsertItem(0, L"");
    // Sorting comes first, to show that a sort alone leaves the column in the window colour.
    plain.Sort(0);
    h->Pump();
    CRect cell;
    plain.GetSubItemRect(0, 0, LVIR_LABEL, cell);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(h->Grab(plain.m_hWnd).At(cell.right - 3, cell.CenterPoint().y), window);
    plain.EnableMarkSortedColumn();
    h->Pump();
    EXPECT_NE(h->Grab(plain.m_hWnd).At(cell.right - 3, cell.CenterPoint().y), window);
    // A local object on the fixture's parent, so its window is destroyed before the object goes
    // out of scope.
    plain.DestroyWindow();
}

TEST_F(MFCListCtrlTest, TheListAnswersHeaderNotificationsBeforeItsParent)
{
    CMFCHeaderCtrl& header = list.GetHeaderCtrl();
    CRect first, second;
    header.GetItemRect(0, &first);
    header.GetItemRect(1, &second);
    const int y = first.CenterPoint().y;
    // The first column's divider: refused by the list, unseen by the parent.
    h->Drag(header.m_hWnd, CPoint(first.right - 2, y), CPoint(first.right + 30, y));
    h->DoubleClick(header.m_hWnd, CPoint(first.right - 2, y));
    // The drag ran 32 pixels to the right, so the inserted width of 30 shows that it had no
    // effect.
    EXPECT_EQ(list.GetColumnWidth(0), 30);
    EXPECT_TRUE(parent.headerCodes.empty());
    // The second column's divider works and reaches the parent.
    h->Drag(header.m_hWnd, CPoint(second.right, y), CPoint(second.right + 20, y));
    // 60 as inserted plus the 20 dragged.
    EXPECT_EQ(list.GetColumnWidth(1), 80);
    ASSERT_FALSE(parent.headerCodes.empty());
    EXPECT_EQ(parent.headerCodes.front(), HDN_BEGINTRACKW);
}

}  // namespace
}  // namespace dyvex::test
