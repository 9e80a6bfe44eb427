/*
 * Adds heading-click sorting and per-cell colours and fonts to a report list. A click reaches
 * OnColumnClick, which picks the direction and calls Sort; that marks the header and then has the
 * list compare rows through CompareProc and the virtual OnCompareItems. Painting goes through
 * OnCustomDraw, which asks the OnGetCell virtuals for each cell. The subclassed header holds the
 * sort marks, while the list keeps the latest column and direction for itself.
 */
#include "platform/ui/controls/MFCListCtrl.h"

#include "platform/ui/gdi/DC.h"

IMPLEMENT_DYNAMIC(CMFCListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CMFCListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, &CMFCListCtrl::OnColumnClick)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CMFCListCtrl::OnCustomDraw)
END_MESSAGE_MAP()

namespace {

// What one SortItems call compares with.
struct SortContext {
    // OnCompareItems is called on this list, so a derived class's order applies.
    CMFCListCtrl* list;
    int column;
    bool ascending;
};

}  // namespace

CMFCListCtrl::~CMFCListCtrl()
{
    // The header window lives as long as the list window.
    if (m_wndHeader.m_hWnd != nullptr)
        m_wndHeader.UnsubclassWindow();
}

// Called from both PreSubclassWindow and OnCreate, because the header may not exist yet at the
// first call. Once attached, further calls do nothing.
void CMFCListCtrl::AttachHeader()
{
    if (m_wndHeader.m_hWnd != nullptr)
        return;
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (header != nullptr)
        m_wndHeader.SubclassWindow(header);
}

void CMFCListCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    AttachHeader();
}

int CMFCListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    AttachHeader();
    return 0;
}

int CALLBACK CMFCListCtrl::CompareProc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* context = reinterpret_cast<const SortContext*>(lParamSort);
    const int order = context->list->OnCompareItems(lParam1, lParam2, context->column);
    // Reversing only flips the sign, so rows that compare equal stay equal both ways.
    return context->ascending ? order : -order;
}

// Being virtual, this also lets a derived class take over heading clicks. bAdd affects only the
// header marks; the comparison is given iColumn alone.
void CMFCListCtrl::Sort(int iColumn, BOOL bAscending, BOOL bAdd)
{
    SetSortColumn(iColumn, bAscending, bAdd);
    // The context can live on the stack because SortItems finishes before it returns.
    SortContext context{this, iColumn, bAscending != FALSE};
    SortItems(&CMFCListCtrl::CompareProc, reinterpret_cast<DWORD_PTR>(&context));
}

// Sets the marks and the remembered column without moving any rows.
void CMFCListCtrl::SetSortColumn(int iColumn, BOOL bAscending, BOOL bAdd)
{
    m_iSortedColumn = iColumn;
    m_bAscending = bAscending;
    m_wndHeader.SetSortColumn(iColumn, bAscending, bAdd);
}

void CMFCListCtrl::RemoveSortColumn(int iColumn)
{
    m_wndHeader.RemoveSortColumn(iColumn);
    // When the current column goes, the header says which one counts now. The rows keep their
    // order.
    if (iColumn == m_iSortedColumn)
        m_iSortedColumn = m_wndHeader.GetSortColumn();
}

void CMFCListCtrl::EnableMultipleSort(BOOL bEnable)
{
    m_wndHeader.EnableMultipleSort(bEnable);
}

BOOL CMFCListCtrl::IsMultipleSort() const
{
    return m_wndHeader.IsMultipleSort();
}

void CMFCListCtrl::EnableMarkSortedColumn(BOOL bMark, BOOL bRedraw)
{
    m_bMarkSortedColumn = bMark;
    if (bRedraw && m_hWnd != nullptr)
        Invalidate();
}

int CMFCListCtrl::OnCompareItems(LPARAM, LPARAM, int)
{
    return 0;
}

COLORREF CMFCListCtrl::OnGetCellTextColor(int, int)
{
    return GetTextColor();
}

COLORREF CMFCListCtrl::OnGetCellBkColor(int, int)
{
    return GetTextBkColor();
}

HFONT CMFCListCtrl::OnGetCellFont(int, int, DWORD)
{
    return nullptr;
}

void CMFCListCtrl::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    const int column = nm->iSubItem;
    // A column sorted ascending turns descending; any other click sorts ascending.
    const BOOL ascending = m_wndHeader.GetColumnState(column) <= 0;
    const BOOL add = GetKeyState(VK_SHIFT) < 0 && IsMultipleSort();
    Sort(column, ascending, add);
    *pResult = 0;
}

// Per-cell drawing must be asked for in steps: the list stage requests item notices, the item
// stage requests subitem notices, and only then do cells arrive with a row and column.
void CMFCListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYSUBITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        const int row = static_cast<int>(cd->nmcd.dwItemSpec);
        const int column = cd->iSubItem;
        cd->clrTextBk = OnGetCellBkColor(row, column);
        cd->clrText = OnGetCellTextColor(row, column);
        // A cell given its own background by an override keeps it; only the list's plain
        // background is darkened.
        if (m_bMarkSortedColumn && column == m_iSortedColumn && cd->clrTextBk == GetTextBkColor()) {
            // White, 255 per channel, becomes 229 in whole numbers.
            const COLORREF bk = cd->clrTextBk;
            // A tenth darker.
            cd->clrTextBk = RGB(GetRValue(bk) * 9 / 10, GetGValue(bk) * 9 / 10, GetBValue(bk) * 9 / 10);
        }
        *pResult = CDRF_DODEFAULT;
        // The font is not deleted here, so an override keeps ownership and must keep it alive
        // while the list paints.
        if (HFONT font = OnGetCellFont(row, column, static_cast<DWORD>(cd->nmcd.lItemlParam))) {
            // The list puts its own font back after the cell.
            ::SelectObject(cd->nmcd.hdc, font);
            *pResult = CDRF_NEWFONT;
        }
        return;
    }
    default:
        *pResult = CDRF_DODEFAULT;
        return;
    }
}
