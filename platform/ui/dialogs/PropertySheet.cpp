/*
 * Shows a set of dialog pages in one modal sheet, reached through tabs or a navigation list.
 * DoModal builds a template holding just the buttons; OnInitDialog then calls Layout, which makes
 * the navigation control and fixes the page rectangle, and ShowPage, which creates a page's window
 * on its first visit. Clicks, keys, tab notifications and SetActivePage on an open sheet lead to
 * ShowPage, where the old page may refuse to be left and the new one to be shown. The sheet and
 * its pages point at each other without ownership, so each destructor clears the other's link.
 */
#include "platform/ui/dialogs/PropertySheet.h"

#include <algorithm>

#include "platform/base/CommandIds.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/core/WindowDefs.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CDialog)
IMPLEMENT_DYNAMIC(CMFCPropertyPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CMFCPropertySheet, CPropertySheet)

namespace {

constexpr UINT kTabControlId = 0x3020;
constexpr UINT kNavListId = 0x3022;

bool IsKeyMessage(const MSG* msg)
{
    return msg->message == WM_KEYDOWN || msg->message == WM_CHAR;
}

// The message goes along in lParam, so a control can answer for this very key and not just in
// general.
UINT DialogCode(HWND hwnd, MSG* msg)
{
    return static_cast<UINT>(::SendMessageW(hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
}

bool CanTakeFocus(HWND hwnd)
{
    return ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd);
}

bool IsTabStop(HWND hwnd)
{
    return (static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE)) & WS_TABSTOP) != 0 && CanTakeFocus(hwnd);
}

// WM_GETFONT answers null for a window that was never given a font; the default GUI font then
// stands in, so callers can select the result without a check.
HFONT WindowFont(HWND hwnd)
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font ? font : dyvex::GetDefaultGuiFont();
}

}  // namespace

namespace dyvex::ui {

// The navigation list of the list look: one row per page (its icon and caption), the
// shown page highlighted. A click or an arrow key asks the sheet to show another page.
class SheetNavList : public CWnd {
public:
    explicit SheetNavList(CPropertySheet* sheet) : m_sheet(sheet) {}

    // The taller of icon and text plus 8 pixels of air: 16-pixel icons with 13-pixel text give
    // rows of 24. Paint and HitTest both use this value, so a click lands on the row that was
    // drawn there.
    int RowHeight() const
    {
        int cy = 0;
        if (CImageList* icons = Icons()) {
            int cx = 0;
            icons->GetIconSize(&cx, &cy);
        }
        CClientDC dc(const_cast<SheetNavList*>(this));
        CFont* old = dc.SelectObject(CFont::FromHandle(WindowFont(m_sheet->m_hWnd)));
        const int text = dc.GetTextExtent(CString(L"Ag")).cy;
        dc.SelectObject(old);
        return std::max(cy, text) + 8;
    }

    // The page index of a row at a client point, or -1.
    int HitTest(CPoint pt) const
    {
        CRect rc;
        GetClientRect(&rc);
        if (!rc.PtInRect(pt))
            return -1;
        // With rows of 24 pixels, y = 50 gives row 2; the space below the last page's row gives
        // -1.
        const int row = pt.y / std::max(1, RowHeight());
        return row < m_sheet->GetPageCount() ? row : -1;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area itself, so erasing first would only add flicker.
            return 1;
        case WM_GETDLGCODE:
            // Without this the dialog's key handling would take the arrow keys for moving between
            // controls, and WM_KEYDOWN below would not see them.
            return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN: {
            const int row = HitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            // A page that refuses to be left put the focus on its bad value: keep it there.
            if (row >= 0 && m_sheet->SetActivePage(row))
                SetFocus();
            else if (row < 0)
                SetFocus();
            return 0;
        }
        case WM_KEYDOWN: {
            const int count = m_sheet->GetPageCount();
            int target = m_sheet->GetActiveIndex();
            switch (wParam) {
            case VK_UP:
            case VK_LEFT:
                --target;
                break;
            case VK_DOWN:
            case VK_RIGHT:
                ++target;
                break;
            case VK_HOME:
                target = 0;
                break;
            case VK_END:
                target = count - 1;
                break;
            default:
                return CWnd::WindowProc(message, wParam, lParam);
            }
            // The ends do not wrap: Up on the first page gives -1 and Down on the last gives
            // count, and both are ignored. SetFocus comes after the change because ShowPage may
            // have moved the focus into the new page, and further arrow keys must still reach this
            // list.
            if (target >= 0 && target < count && m_sheet->SetActivePage(target))
                SetFocus();
            return 0;
        }
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    // Null when none was given or the caller's list has gone.
    CImageList* Icons() const
    {
        return m_sheet->m_hNavIcons ? CImageList::FromHandle(m_sheet->m_hNavIcons) : nullptr;
    }

    void Paint()
    {
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, GetSysColor(COLOR_WINDOW));
        CFont* old = dc.SelectObject(CFont::FromHandle(WindowFont(m_sheet->m_hWnd)));
        dc.SetBkMode(TRANSPARENT);
        const int rowHeight = RowHeight();
        int iconCx = 0;
        int iconCy = 0;
        CImageList* icons = Icons();
        if (icons)
            icons->GetIconSize(&iconCx, &iconCy);
        for (int i = 0; i < m_sheet->GetPageCount(); ++i) {
            CRect row(client.left, i * rowHeight, client.right, (i + 1) * rowHeight);
            const bool shown = i == m_sheet->GetActiveIndex();
            if (shown)
                dc.FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
            dc.SetTextColor(GetSysColor(shown ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            int x = row.left + 4;
            // Icons go with pages by index, so a list with fewer images than pages leaves the
            // later rows with text only, starting at the left edge.
            if (icons && i < icons->GetImageCount()) {
                icons->Draw(&dc, i, CPoint(x, row.top + (rowHeight - iconCy) / 2), ILD_TRANSPARENT);
                x += iconCx + 4;
            }
            CRect text(x, row.top, row.right - 2, row.bottom);
            dc.DrawText(m_sheet->GetPage(i)->GetPageCaption(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            if (shown && ::GetFocus() == m_hWnd)
                dc.DrawFocusRect(&row);
        }
        // The old font goes back before dc is destroyed, as a device context should not end with a
        // borrowed font still selected.
        dc.SelectObject(old);
    }

    // Not owned. The sheet holds this list in m_pNav, and pages, active index and icons are read
    // from the sheet each time, so the list has no copy that could go stale.
    CPropertySheet* m_sheet;
};

}  // namespace dyvex::ui

// ---- CPropertyPage ---------------------------------------------------------------------

CPropertyPage::CPropertyPage()
{
    m_psp.dwSize = sizeof(m_psp);
}

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate)
{
    m_psp.dwSize = sizeof(m_psp);
    LoadCaption(nIDCaption);
}

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CDialog(lpszTemplateName)
{
    m_psp.dwSize = sizeof(m_psp);
    LoadCaption(nIDCaption);
}

// A page may be destroyed before its sheet, so it takes itself out of the sheet's list and keeps
// nPages and m_nActive in step. With page 3 active, removing page 1 makes the active index 2;
// removing page 3 itself makes it -1, meaning that no page is shown.
CPropertyPage::~CPropertyPage()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_pSheet) {
        auto& pages = m_pSheet->m_pages;
        const int index = m_pSheet->GetPageIndex(this);
        if (index >= 0) {
            pages.erase(pages.begin() + index);
            m_pSheet->m_psh.nPages = static_cast<UINT>(pages.size());
            if (m_pSheet->m_nActive == index)
                m_pSheet->m_nActive = -1;
            else if (m_pSheet->m_nActive > index)
                --m_pSheet->m_nActive;
        }
    }
}

// An id of 0 or a string that fails to load leaves PSP_USETITLE clear, and GetPageCaption then
// falls back to the template's caption.
void CPropertyPage::LoadCaption(UINT nIDCaption)
{
    if (nIDCaption == 0)
        return;
    CString caption;
    if (caption.LoadString(nIDCaption)) {
        m_strCaption = caption;
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

// The page keeps its own copy because the sheet needs the template through PageTemplate, both to
// measure the page before any window exists and to create it as a child.
void CPropertyPage::SetTemplate(const dyvex::DialogTemplate& dialogTemplate)
{
    m_pageTemplate = dialogTemplate;
    m_hasPageTemplate = true;
    CDialog::SetTemplate(dialogTemplate);
}

// A template set in code wins over a named resource. The result is null when there is neither, and
// callers must check: such a page is skipped in measuring and cannot be shown.
const dyvex::DialogTemplate* CPropertyPage::PageTemplate() const
{
    if (m_hasPageTemplate)
        return &m_pageTemplate;
    if (m_lpszTemplateName == nullptr)
        return nullptr;
    return dyvex::FindDialogResource(AfxGetResourceHandle(), m_lpszTemplateName);
}

// The title comes from the first source that applies: pszTitle, then m_strCaption (both only with
// PSP_USETITLE), then the template's caption, then an empty string.
CString CPropertyPage::GetPageCaption() const
{
    if (m_psp.dwFlags & PSP_USETITLE) {
        if (m_psp.pszTitle)
            return CString(m_psp.pszTitle);
        return m_strCaption;
    }
    const dyvex::DialogTemplate* t = PageTemplate();
    return t ? t->caption : CString();
}

BOOL CPropertyPage::OnSetActive()
{
    // OnInitDialog filled the controls when the page was made; later visits show the
    // members again, as another page may have changed what they hold.
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Moves the controls' values into the members. A FALSE from failed validation keeps ShowPage from
// leaving the page and ApplyPages from applying anything.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

// Empty because ending the dialog is the sheet's work. ApplyPages calls this for Apply as well as
// OK, so an override may run several times while the sheet stays open.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::PreTranslateMessage(MSG* pMsg)
{
    // Inside a sheet the keys are the sheet's: Return and Escape mean its OK and
    // Cancel, never the page's own OnOK/OnCancel.
    if (m_pSheet && m_pSheet->m_hWnd && ::GetParent(m_hWnd) == m_pSheet->m_hWnd)
        return FALSE;
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- CPropertySheet --------------------------------------------------------------------

CPropertySheet::CPropertySheet()
{
    CommonConstruct(nullptr, 0);
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
{
    CommonConstruct(pParentWnd, iSelectPage);
    if (pszCaption)
        m_strCaption = pszCaption;
}

// The pages are not deleted, as the sheet does not own them. Their back pointers are cleared so
// that a page destroyed later does not reach into a sheet that has gone.
CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        DestroyWindow();
    for (CPropertyPage* page : m_pages)
        if (page->m_pSheet == this)
            page->m_pSheet = nullptr;
}

void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage)
{
    m_pParentWnd = pParentWnd;
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_DEFAULT;
    m_psh.nStartPage = iSelectPage;
}

void CPropertySheet::SetTitle(LPCTSTR lpszText)
{
    m_strCaption = lpszText ? lpszText : L"";
    if (m_hWnd)
        SetWindowText(m_strCaption);
}

// Null and a page already in the list are ignored, since an index must stand for one page. On an
// open sheet the tab control needs a new item, while the navigation list reads the pages as it
// paints and only has to be redrawn.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage == nullptr || std::find(m_pages.begin(), m_pages.end(), pPage) != m_pages.end())
        return;
    pPage->m_pSheet = this;
    m_pages.push_back(pPage);
    m_psh.nPages = static_cast<UINT>(m_pages.size());
    if (m_hWnd && m_pTab) {
        auto* tab = static_cast<CTabCtrl*>(m_pTab.get());
        tab->InsertItem(GetPageCount() - 1, pPage->GetPageCaption());
    }
    if (m_hWnd && m_pNav)
        m_pNav->Invalidate();
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    if (nPage < 0 || nPage >= GetPageCount())
        return nullptr;
    return m_pages[static_cast<size_t>(nPage)];
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    auto it = std::find(m_pages.begin(), m_pages.end(), pPage);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(GetActiveIndex());
}

// Before the window exists, after it has gone, or while no page is shown, the start page stands
// in. WM_DESTROY stores the last active page there, so the answer still holds after DoModal
// returns.
int CPropertySheet::GetActiveIndex() const
{
    if (m_hWnd == nullptr || m_nActive < 0)
        return static_cast<int>(m_psh.nStartPage);
    return m_nActive;
}

CWnd* CPropertySheet::GetNavigationWnd() const
{
    return m_pNav.get();
}

CWnd* CPropertySheet::GetTabControl() const
{
    return m_pTab.get();
}

// Without a window this only records the page to start with, and no page is asked. With a window
// ShowPage decides, and either page can refuse.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    if (m_hWnd == nullptr) {
        if (nPage < 0 || nPage >= GetPageCount())
            return FALSE;
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return ShowPage(nPage);
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage)
{
    // A page that is not in this sheet gives index -1, which the other overload turns into FALSE.
    return SetActivePage(GetPageIndex(pPage));
}

// Holds only the four buttons; their positions are left at zero because Layout places them. Sizes
// are in dialog units, and Layout's 50 by 14 button size matches the one given here.
dyvex::DialogTemplate CPropertySheet::BuildSheetTemplate() const
{
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.cx = 100;  // Layout sizes the sheet for its largest page
    t.cy = 50;
    t.caption = m_strCaption;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    auto button = [](int id, LPCWSTR text, DWORD style) {
        dyvex::DialogItem item;
        item.className = dyvex::DialogClass::kButton;
        item.id = id;
        item.text = text;
        item.style = style | WS_TABSTOP;
        item.cx = 50;
        item.cy = 14;
        return item;
    };
    t.items.push_back(button(IDOK, L"OK", BS_DEFPUSHBUTTON | WS_GROUP));
    t.items.push_back(button(IDCANCEL, L"Cancel", BS_PUSHBUTTON));
    // Apply starts disabled, as nothing has been changed yet.
    t.items.push_back(button(ID_APPLY_NOW, L"&Apply", BS_PUSHBUTTON | WS_DISABLED));
    t.items.push_back(button(IDHELP, L"Help", BS_PUSHBUTTON));
    return t;
}

// Width and height are taken separately, so pages of 300 x 100 and 200 x 180 pixels give 300 x
// 180. Each page is measured with its own template's font, because dialog units scale with the
// font.
CSize CPropertySheet::LargestPageSize() const
{
    CSize size(0, 0);
    for (CPropertyPage* page : m_pages) {
        const dyvex::DialogTemplate* t = page->PageTemplate();
        if (t == nullptr)
            continue;
        HFONT font = dyvex::ui::CreateTemplateFont(*t);
        const CSize base = dyvex::ui::MeasureTemplateBaseUnits(font);
        DeleteObject(font);
        const CRect rc = DialogUnitsToPixels(0, 0, t->cx, t->cy, base);
        size.cx = std::max<LONG>(size.cx, rc.Width());
        size.cy = std::max<LONG>(size.cy, rc.Height());
    }
    return size;
}

// The sheet object can be run again: state and controls of the last run are dropped, and the
// template is built anew to pick up the current caption. A sheet that is already open gives -1.
INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd)
        return -1;
    m_nActive = -1;
    m_pNav.reset();
    m_pTab.reset();
    SetTemplate(BuildSheetTemplate());
    return CDialog::DoModal();
}

// Works from the top left outwards: navigation and page area, then the button row below, then the
// sheet's own size. It needs the sheet's window, for the font and for MapDialogRect, and must run
// before the first ShowPage, which relies on m_rcPage and the navigation control.
void CPropertySheet::Layout()
{
    CRect margin(0, 0, 7, 7);
    MapDialogRect(&margin);
    CRect buttonSize(0, 0, 50, 14);
    MapDialogRect(&buttonSize);
    CRect gap(0, 0, 4, 4);
    MapDialogRect(&gap);
    const int mx = margin.right;
    const int my = margin.bottom;
    CSize page = LargestPageSize();
    // At least one pixel each way, so a sheet whose pages have no templates still gets a page
    // rectangle that is not empty.
    page.cx = std::max<LONG>(page.cx, 1);
    page.cy = std::max<LONG>(page.cy, 1);
    const int header = std::max(0, m_nHeaderHeight);

    CRect content;
    if (m_bListLook) {
        // The list runs down the left side beside header and page. With margins of 10, a list
        // width of 100, a header of 30 and a page of 300 x 200, the list is (10, 10, 110, 240),
        // the header (120, 10, 420, 40) and the page (120, 40, 420, 240).
        const CRect nav(mx, my, mx + std::max(0, m_nNavWidth), my + header + page.cy);
        m_rcHeader = CRect(nav.right + mx, my, nav.right + mx + page.cx, my + header);
        m_rcPage = CRect(m_rcHeader.left, m_rcHeader.bottom, m_rcHeader.right, m_rcHeader.bottom + page.cy);
        m_pNav = std::make_unique<dyvex::ui::SheetNavList>(this);
        m_pNav->CreateEx(WS_EX_CLIENTEDGE, nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, nav, this, kNavListId);
        content = CRect(mx, my, m_rcPage.right, nav.bottom);
    } else {
        auto tab = std::make_unique<CTabCtrl>();
        CRect frame(mx, my + header, mx + page.cx, my + header + page.cy);
        tab->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, frame, this, kTabControlId);
        tab->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(WindowFont(m_hWnd)), FALSE);
        for (int i = 0; i < GetPageCount(); ++i)
            tab->InsertItem(i, GetPage(i)->GetPageCaption());
        // The tab control is grown round the page, then put back at the margin.
        CRect outer(0, 0, page.cx, page.cy);
        // AdjustRect with TRUE turns the page's area into the window around it. If it gives (-4,
        // -24, 304, 204) for a 300 x 200 page with margins of 10 and no header, the shift is (14,
        // 34): the control lands at (10, 10) and the page at (14, 34).
        tab->AdjustRect(TRUE, &outer);
        const CPoint shift(mx - outer.left, my + header - outer.top);
        outer.OffsetRect(shift);
        tab->MoveWindow(&outer);
        m_rcPage = CRect(CPoint(shift.x, shift.y), page);
        m_rcHeader = CRect(mx, my, outer.right, my + header);
        content = CRect(mx, my, outer.right, outer.bottom);
        m_pTab = std::move(tab);
    }

    std::vector<HWND> buttons;
    ::ShowWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), (m_psh.dwFlags & PSH_NOAPPLYNOW) ? SW_HIDE : SW_SHOW);
    ::ShowWindow(::GetDlgItem(m_hWnd, IDHELP), (m_psh.dwFlags & PSH_HASHELP) ? SW_SHOW : SW_HIDE);
    // Show or hide is settled before this, so only buttons in use are collected and a hidden Apply
    // or Help leaves no hole in the row.
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP}) {
        HWND b = ::GetDlgItem(m_hWnd, id);
        // The style bit: the sheet itself is not shown yet.
        if (b && (static_cast<DWORD>(::GetWindowLongPtrW(b, GWL_STYLE)) & WS_VISIBLE))
            buttons.push_back(b);
    }
    const int bw = buttonSize.Width();
    const int bh = buttonSize.Height();
    const int count = static_cast<int>(buttons.size());
    // Three buttons of 75 with gaps of 6 need 237 pixels. In a client width of 430 with margins of
    // 10 the row starts at 430 - 10 - 237 = 183, flush with the right margin. When the buttons
    // need more room than the pages, they set the width.
    const int rowWidth = count * bw + std::max(0, count - 1) * gap.right;
    const int clientWidth = std::max<int>(content.right + mx, rowWidth + 2 * mx);
    const int rowTop = content.bottom + my;
    int x = clientWidth - mx - rowWidth;
    for (HWND b : buttons) {
        ::MoveWindow(b, x, rowTop, bw, bh, TRUE);
        x += bw + gap.right;
    }
    const int clientHeight = rowTop + bh + my;

    // Centred where the template's size had put it.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND owner = ::GetWindow(m_hWnd, GW_OWNER))
        ::GetWindowRect(owner, &area);
    // Centred on the owner, or on the screen when there is none: an owner from 100 to 900 and a
    // width of 430 give left = 100 + (800 - 430) / 2 = 285.
    const int left = area.left + (area.right - area.left - clientWidth) / 2;
    const int top = area.top + (area.bottom - area.top - clientHeight) / 2;
    SetWindowPos(nullptr, left, top, clientWidth, clientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CPropertySheet::OnInitDialog()
{
    CDialog::OnInitDialog();
    Layout();
    // A start page outside the list, such as 7 with three pages, becomes page 0. Page 0 is also
    // tried when the wanted page has no template or refuses to be shown.
    int start = static_cast<int>(m_psh.nStartPage);
    if (start < 0 || start >= GetPageCount())
        start = 0;
    if (!ShowPage(start) && start != 0)
        ShowPage(0);
    return TRUE;
}

// Called by ShowPage on the first visit, so a page never visited has no window. On success the
// window sits at m_rcPage but is still hidden, as WS_VISIBLE is removed; ShowPage reveals it once
// OnSetActive agrees.
bool CPropertySheet::CreatePageWindow(CPropertyPage* page)
{
    const dyvex::DialogTemplate* source = page->PageTemplate();
    if (source == nullptr)
        return false;
    dyvex::DialogTemplate t = *source;
    // A page is a child of the sheet, whatever its template says about frames.
    t.style &= ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                                   WS_DISABLED);
    t.style |= WS_CHILD | DS_CONTROL;
    t.x = 0;
    t.y = 0;
    // Set before the window is made: OnInitDialog fills the controls, and the first OnSetActive
    // must know that it need not do so again.
    page->m_bFirstSetActive = true;
    if (!page->CreateIndirect(t, this) || page->m_hWnd == nullptr)
        return false;
    page->SetWindowPos(nullptr, m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// The order matters: the old page agrees to be left, the new one is created if needed, and only
// after its OnSetActive agrees are the windows swapped. A refusal at any step returns FALSE with
// the old page still visible and m_nActive naming it. Asking for the page already shown returns
// TRUE without calling either page.
BOOL CPropertySheet::ShowPage(int nPage)
{
    CPropertyPage* page = GetPage(nPage);
    if (page == nullptr)
        return FALSE;
    CPropertyPage* old = m_nActive >= 0 ? GetPage(m_nActive) : nullptr;
    if (old == page && page->m_hWnd)
        return TRUE;
    if (old && old->m_hWnd && !old->OnKillActive())
        return FALSE;
    // Page code runs during creation and could close the sheet, so the handle is kept aside to
    // test whether the window still exists.
    const HWND self = m_hWnd;
    if (page->m_hWnd == nullptr && !CreatePageWindow(page))
        return FALSE;
    if (!IsWindow(self))
        return FALSE;
    const int previous = m_nActive;
    // Set before the call so that an OnSetActive override asking for the active page gets the new
    // one; a refusal puts the old index back and activates the old page again.
    m_nActive = nPage;
    if (!page->OnSetActive()) {
        m_nActive = previous;
        if (old && old->m_hWnd)
            old->OnSetActive();
        return FALSE;
    }
    if (old && old->m_hWnd && old != page)
        old->ShowWindow(SW_HIDE);
    page->ShowWindow(SW_SHOW);
    // The focus goes with the page unless it is on the sheet's own controls.
    HWND focus = ::GetFocus();
    if (focus == nullptr || (old && old->m_hWnd && (focus == old->m_hWnd || ::IsChild(old->m_hWnd, focus)))) {
        // The page's first tab stop gets the focus, or the page window itself when it has none.
        HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE);
        dyvex::ui::GotoDlgControl(first ? first : page->m_hWnd);
    }
    if (m_pTab)
        static_cast<CTabCtrl*>(m_pTab.get())->SetCurSel(nPage);
    if (m_pNav)
        m_pNav->Invalidate();
    // The header is painted for the active page, so it has to be redrawn when that page changes.
    if (!m_rcHeader.IsRectEmpty())
        InvalidateRect(&m_rcHeader);
    return TRUE;
}

// Only the active page is checked here, because the others passed OnKillActive when ShowPage left
// them. If it refuses, no page's OnOK runs.
bool CPropertySheet::ApplyPages()
{
    CPropertyPage* active = GetActivePage();
    if (active && active->m_hWnd && !active->OnKillActive())
        return false;
    // Pages in the order added; a page never shown has nothing to give.
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages)
        if (page->m_hWnd)
            page->OnOK();
    return true;
}

void CPropertySheet::OnOK()
{
    const HWND self = m_hWnd;
    // Invalid input keeps the sheet open, and the handle test covers a page that closed it during
    // OnOK.
    if (!ApplyPages() || !IsWindow(self))
        return;
    EndDialog(IDOK);
}

void CPropertySheet::OnCancel()
{
    const HWND self = m_hWnd;
    const std::vector<CPropertyPage*> pages = m_pages;
    for (CPropertyPage* page : pages)
        if (page->m_hWnd)
            page->OnCancel();
    if (IsWindow(self))
        EndDialog(IDCANCEL);
}

// Handlers in message maps come before the built-in action, for a button click (lParam holds the
// button) as well as for a command without a control (lParam 0). If none takes it, the four button
// ids are acted on here. Other ids, and button notifications other than BN_CLICKED, return FALSE.
BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const bool ours = id == IDOK || id == IDCANCEL || id == ID_APPLY_NOW || id == IDHELP;
    if (!ours || lParam != 0) {
        if (CWnd::OnCommand(wParam, lParam))
            return TRUE;
    } else if (OnCmdMsg(id, CN_COMMAND, nullptr, nullptr)) {
        // Return, Escape and the close box reach a handler of the sheet's map first,
        // without the update pass a menu command gets.
        return TRUE;
    }
    if (!ours || (lParam != 0 && code != BN_CLICKED))
        return FALSE;
    switch (id) {
    case IDOK:
        OnOK();
        break;
    case IDCANCEL:
        OnCancel();
        break;
    case ID_APPLY_NOW:
        ApplyPages();
        break;
    case IDHELP:
        // Help is passed on to the page as an ID_HELP command, so each page can answer for itself.
        if (CPropertyPage* page = GetActivePage(); page && page->m_hWnd)
            page->SendMessage(WM_COMMAND, ID_HELP, 0);
        break;
    default:
        break;
    }
    return TRUE;
}

HWND CPropertySheet::NextTabStop(HWND from, bool back) const
{
    // The sheet's own stops with the shown page's stops where the page sits: the
    // navigation (list or tabs) first, then the page, then the buttons.
    std::vector<HWND> stops;
    CPropertyPage* active = GetActivePage();
    HWND pageWnd = active ? active->m_hWnd : nullptr;
    HWND navWnd = m_pNav ? m_pNav->m_hWnd : (m_pTab ? m_pTab->m_hWnd : nullptr);
    if (navWnd && IsTabStop(navWnd))
        stops.push_back(navWnd);
    if (pageWnd)
        for (HWND c = ::GetWindow(pageWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            if (IsTabStop(c))
                stops.push_back(c);
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        // Page windows are left out because the shown page's controls are already in the list, and
        // the navigation control because it was added first.
        if (c == navWnd || GetPageIndex(dynamic_cast<CPropertyPage*>(CWnd::FromHandlePermanent(c))) >= 0)
            continue;
        if (IsTabStop(c))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    auto at = stops.end();
    // Climbs from the focused window to the sheet until a stop is found, so focus in an inner part
    // of a control counts as being on that control. If nothing matches, the first or last stop is
    // taken.
    for (HWND w = from; w && w != m_hWnd && at == stops.end(); w = ::GetParent(w))
        at = std::find(stops.begin(), stops.end(), w);
    if (at == stops.end())
        return back ? stops.back() : stops.front();
    const size_t n = stops.size();
    const size_t i = static_cast<size_t>(at - stops.begin());
    // Wraps both ways: with five stops, back from 0 gives (0 + 5 - 1) % 5 = 4, and forward from 4
    // gives 0. Adding n first keeps the unsigned index from going below zero.
    return stops[back ? (i + n - 1) % n : (i + 1) % n];
}

// Sorts keys between sheet and page. Tab is handled here so that one cycle spans both windows,
// unless the focused control wants Tab itself or Ctrl is down. Arrows and Return on a push button
// inside the page go to the page's dialog handling, and what remains goes to the sheet's, so
// Return in a page's edit box can mean the sheet's OK.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (!IsKeyMessage(pMsg) || m_hWnd == nullptr)
        return FALSE;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return FALSE;
    const UINT code = DialogCode(pMsg->hwnd, pMsg);
    const UINT key = static_cast<UINT>(pMsg->wParam);
    if (pMsg->message == WM_KEYDOWN && key == VK_TAB && !(code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) &&
        !(GetKeyState(VK_CONTROL) & 0x8000)) {
        const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (HWND next = NextTabStop(pMsg->hwnd, back))
            dyvex::ui::GotoDlgControl(next);
        return TRUE;
    }
    CPropertyPage* active = GetActivePage();
    HWND pageWnd = active ? active->m_hWnd : nullptr;
    if (pageWnd && pMsg->message == WM_KEYDOWN && ::IsChild(pageWnd, pMsg->hwnd)) {
        const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
        const bool pushButton = key == VK_RETURN && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
        // Groups and a focused push button belong to the page; OK and Cancel to the sheet.
        if (arrow || pushButton)
            return IsDialogMessageW(pageWnd, pMsg);
    }
    return IsDialogMessageW(m_hWnd, pMsg);
}

// Draws nothing by default; WM_PAINT calls it for the header area, and a derived sheet overrides
// it.
void CPropertySheet::PaintPageHeader(CDC*, int, CRect) {}

LRESULT CPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        // With a header height of 0 the rectangle is empty and painting stays with the base class.
        // Otherwise CPaintDC validates the update region, so the message is finished here.
        if (!m_rcHeader.IsRectEmpty() && m_nActive >= 0) {
            CPaintDC dc(this);
            PaintPageHeader(&dc, m_nActive, m_rcHeader);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
        // The notification comes after the tab control has moved its selection, so GetCurSel is
        // the page being asked for and a refusal has to move the selection back. m_hWnd is tested
        // because a page handler may have closed the sheet meanwhile.
        if (m_pTab && nm && nm->hwndFrom == m_pTab->m_hWnd && nm->code == TCN_SELCHANGE) {
            auto* tab = static_cast<CTabCtrl*>(m_pTab.get());
            // A page that refuses to be left keeps its tab.
            if (!ShowPage(tab->GetCurSel()) && m_hWnd)
                tab->SetCurSel(m_nActive);
            return 0;
        }
        break;
    }
    case WM_DESTROY:
        // Kept for GetActiveIndex after the sheet has gone (and for the next run).
        if (m_nActive >= 0)
            m_psh.nStartPage = static_cast<UINT>(m_nActive);
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CMFCPropertySheet -----------------------------------------------------------------

void CMFCPropertySheet::SetLook(PropSheetLook look, int nNavControlWidth)
{
    m_look = look;
    m_bListLook = look != PropSheetLook_Tabs;
    m_nNavWidth = nNavControlWidth;
}

void CMFCPropertySheet::EnablePageHeader(int nHeaderHeight)
{
    // A negative height counts as 0, which leaves the header rectangle empty and unpainted.
    m_nHeaderHeight = std::max(0, nHeaderHeight);
}

// Here m_icons owns the loaded list and m_hNavIcons only refers to it; the overload taking a
// handle borrows the caller's list instead.
BOOL CMFCPropertySheet::SetIconsList(UINT uiImageListResID, int cx, COLORREF clrTransparent)
{
    m_icons.DeleteImageList();
    if (!m_icons.Create(uiImageListResID, cx, 0, clrTransparent))
        return FALSE;
    m_hNavIcons = m_icons.GetSafeHandle();
    return TRUE;
}

void CMFCPropertySheet::SetIconsList(HIMAGELIST hIcons)
{
    m_hNavIcons = hIcons;
}

void CMFCPropertySheet::OnDrawPageHeader(CDC*, int, CRect) {}

// Forwards the sheet's paint hook to OnDrawPageHeader, the function a derived sheet overrides to
// draw its header.
void CMFCPropertySheet::PaintPageHeader(CDC* pDC, int nPage, CRect rectHeader)
{
    OnDrawPageHeader(pDC, nPage, rectHeader);
}
