/*
 * Draws a menu as a row of titles and opens the matching submenu when one is clicked. Relayout
 * turns the menu in m_hMenu into one rectangle for each item, in menu order; painting, hit testing
 * and the bar's width work from those rectangles, so they must be measured again when the menu
 * changes. A click goes through HitTest to OpenItem, which marks the title open, runs the popup
 * and clears the mark. The bar registers with its parent frame on creation and reports to it on
 * destruction.
 */
#include "platform/ui/frames/MFCMenuBar.h"

#include "platform/base/Menu.h"
#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CMFCMenuBar, CControlBar)

BEGIN_MESSAGE_MAP(CMFCMenuBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr int kItemPadding = 8;

CString ItemText(HMENU menu, int index)
{
    CString text;
    // The first call, without a buffer, only asks for the length; the second needs one more place
    // for the terminating zero.
    int length = GetMenuStringW(menu, static_cast<UINT>(index), nullptr, 0, MF_BYPOSITION);
    if (length <= 0)
        return text;
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    GetMenuStringW(menu, static_cast<UINT>(index), buffer.data(), length + 1, MF_BYPOSITION);
    buffer.resize(static_cast<std::size_t>(length));
    return CString(buffer.c_str());
}
}  // namespace

CMFCMenuBar::CMFCMenuBar()
{
    m_dwStyle = CBRS_TOP;
}

BOOL CMFCMenuBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    if (!m_dwStyle)
        m_dwStyle = CBRS_TOP;
    DWORD wndStyle = (dwStyle & (WS_VISIBLE)) | WS_CHILD;
    if (!CreateEx(0, nullptr, L"", wndStyle, CRect(0, 0, 0, ItemHeight()), pParentWnd, nID))
        return FALSE;
    // One menu bar per frame: the frame's own gives way to one the program makes.
    if (auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd))
        frame->SetMenuBar(this);
    return TRUE;
}

void CMFCMenuBar::OnDestroy()
{
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->OnMenuBarDestroyed(this);
    CControlBar::OnDestroy();
}

HMENU CMFCMenuBar::GetDefaultMenu() const
{
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->GetDefaultMenu() : m_hMenu;
}

int CMFCMenuBar::ItemHeight() const
{
    CClientDC dc(const_cast<CMFCMenuBar*>(this));
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    CSize size = dc.GetTextExtent(CString(L"Ag"));
    dc.SelectObject(old);
    return size.cy + 6;
}

void CMFCMenuBar::SetMenu(HMENU hMenu)
{
    m_hMenu = hMenu;
    Relayout();
    Invalidate();
}

void CMFCMenuBar::Relayout()
{
    m_items.clear();
    if (!IsMenu(m_hMenu) || !::IsWindow(m_hWnd))
        return;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    const int height = ItemHeight();
    int x = 0;
    for (int i = 0; i < GetMenuItemCount(m_hMenu); ++i) {
        CString text = ItemText(m_hMenu, i);
        // The ampersand marks the access key and is not drawn as a character, so it must not add
        // to the width.
        text.Remove(L'&');
        // Text 30 pixels wide makes an item of 46, with 8 on either side, and the next item starts
        // at 46.
        int width = dc.GetTextExtent(text).cx + 2 * kItemPadding;
        m_items.emplace_back(x, 0, x + width, height);
        x += width;
    }
    dc.SelectObject(old);
}

int CMFCMenuBar::GetCount() const
{
    return static_cast<int>(m_items.size());
}

BOOL CMFCMenuBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (nIndex < 0 || nIndex >= GetCount() || lpRect == nullptr)
        return FALSE;
    *lpRect = m_items[static_cast<std::size_t>(nIndex)];
    return TRUE;
}

int CMFCMenuBar::HitTest(CPoint point) const
{
    // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to the
    // next item alone. Empty space gives -1, which OpenItem ignores.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

CSize CMFCMenuBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    // Sharing a row, the bar takes the width of its items.
    int width = 0;
    // A last item ending at 200 gives a width of 208; a stretched or empty bar reports 0.
    if (!bStretch && !m_items.empty())
        width = m_items.back().right + kItemPadding;
    return CSize(width, ItemHeight());
}

void CMFCMenuBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    // The top-level items open popups; their commands are updated when a popup opens.
    if (static_cast<int>(m_items.size()) != (IsMenu(m_hMenu) ? GetMenuItemCount(m_hMenu) : 0)) {
        // Reached when the number of menu items no longer matches the number of rectangles, as
        // after items were added or removed.
        Relayout();
        Invalidate();
    }
}

void CMFCMenuBar::OpenItem(int nIndex)
{
    if (!IsMenu(m_hMenu) || nIndex < 0 || nIndex >= GetMenuItemCount(m_hMenu))
        return;
    CFrameWnd* frame = GetParentFrame();
    if (frame == nullptr)
        return;
    HMENU sub = GetSubMenu(m_hMenu, nIndex);
    if (sub == nullptr) {
        // A title without a submenu is a command of its own. GetMenuItemID gives 0 for a separator
        // and -1 for an item that opens a submenu, and neither is sent.
        UINT id = GetMenuItemID(m_hMenu, nIndex);
        if (id != 0 && id != static_cast<UINT>(-1))
            frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return;
    }
    CRect rc = m_items[static_cast<std::size_t>(nIndex)];
    ClientToScreen(&rc);
    // The title stays highlighted while its menu is open, so the user sees which menu
    // this is.
    m_nOpenItem = nIndex;
    Invalidate(FALSE);
    // Paints the highlight at once instead of leaving it to a later WM_PAINT, so it is there
    // before the popup runs.
    UpdateWindow();
    // As every popup: the frame may change or refuse it first.
    CMFCPopupMenu popup;
    popup.RunFrameMenu(sub, rc.left, rc.bottom, frame);
    // The window may have gone while the popup was open; then there is nothing left to redraw.
    if (!::IsWindow(m_hWnd))
        return;
    m_nOpenItem = -1;
    Invalidate(FALSE);
}

void CMFCMenuBar::OnLButtonDown(UINT, CPoint point)
{
    OpenItem(HitTest(point));
}

void CMFCMenuBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    CMFCVisualManager::GetInstance()->OnFillBarBackground(&dc, this, rc);
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(CMFCVisualManager::GetInstance()->GetBarTextColor());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        CRect item = m_items[i];
        if (static_cast<int>(i) == m_nOpenItem)
            CMFCVisualManager::GetInstance()->OnDrawButton(&dc, item, false, true);
        // The text keeps its ampersand here, as DrawText turns it into the underline of the access
        // key.
        CString text = ItemText(m_hMenu, static_cast<int>(i));
        dc.DrawText(text, &item, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    dc.SelectObject(old);
}
