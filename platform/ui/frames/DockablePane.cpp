/*
 * Docks panes along the four edges of an MDI frame, floats them in small windows, or hides them
 * behind side-bar buttons. Flags in each pane record its state; the pane's methods change them,
 * move the pane between the manager's windows and then ask for Relayout. That leads to the frame's
 * RecalcLayout, where LayoutDockSites cuts strips off the client area and the layout client gets
 * what is left. Clicks on sites and side bars return to the same pane methods. The manager and its
 * windows hold borrowed pane pointers, which RemovePane takes out.
 */
#include "platform/ui/frames/DockablePane.h"

#include <algorithm>
#include <array>

#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CDockablePane, CWnd)

AFX_DOCK_TYPE CDockingManager::s_dockMode = DT_STANDARD;

namespace {

constexpr int kCaptionHeight = 20;
constexpr int kTabHeight = 22;
constexpr int kButtonSize = 16;

// A push pin: standing (the pane is docked) or lying on its side (the pane slides
// out and hides again).
void DrawPin(CDC& dc, const CRect& box, COLORREF colour, bool lying)
{
    const CPoint c = box.CenterPoint();
    if (!lying) {
        // In a 16 pixel box at 0 the centre is 8: the head covers x 6 to 10 and y 3 to 8, the
        // plate is row 9 and the needle rows 10 to 12. The second line beside the right side makes
        // that side two pixels thick.
        const CRect head(c.x - 2, box.top + 3, c.x + 3, c.y + 1);
        dc.FillSolidRect(head.left, head.top, 1, head.Height(), colour);
        dc.FillSolidRect(head.right - 1, head.top, 1, head.Height(), colour);
        dc.FillSolidRect(head.left, head.top, head.Width(), 1, colour);
        dc.FillSolidRect(head.right - 2, head.top, 1, head.Height(), colour);
        dc.FillSolidRect(c.x - 4, c.y + 1, 9, 1, colour);
        dc.FillSolidRect(c.x, c.y + 2, 1, box.bottom - 3 - (c.y + 2), colour);
    } else {
        // The same figure on its side: in that box the head covers x 7 to 12 and y 6 to 10, the
        // plate is column 7 and the needle runs from x 3 to 6.
        const CRect head(c.x - 1, c.y - 2, box.right - 3, c.y + 3);
        dc.FillSolidRect(head.left, head.top, head.Width(), 1, colour);
        dc.FillSolidRect(head.left, head.bottom - 1, head.Width(), 1, colour);
        dc.FillSolidRect(head.right - 1, head.top, 1, head.Height(), colour);
        dc.FillSolidRect(head.left, head.top + head.Height() - 2, head.Width(), 1, colour);
        dc.FillSolidRect(c.x - 1, c.y - 4, 1, 9, colour);
        dc.FillSolidRect(box.left + 3, c.y, c.x - 1 - (box.left + 3), 1, colour);
    }
}

constexpr int kHideBarThickness = 22;
constexpr int kSizerThickness = 4;
constexpr int kIconSize = 16;

// The edges in the order of the manager's tables, and the order they are laid out in:
// top and bottom span the frame, the sides fill between them.
constexpr std::array<DWORD, 4> kEdges = {CBRS_ALIGN_LEFT, CBRS_ALIGN_TOP, CBRS_ALIGN_RIGHT, CBRS_ALIGN_BOTTOM};
constexpr std::array<size_t, 4> kLayoutOrder = {1, 3, 0, 2};

// The first match in the order of kEdges wins, so 0xA000 (top and bottom) gives 1 for top, and
// CBRS_ALIGN_ANY gives 0 for left. A value without an edge bit also gives 0. The mask drops the
// 0x10000 overlay flag, so callers may pass it along.
size_t EdgeIndex(DWORD alignment)
{
    alignment &= CBRS_ALIGN_ANY;
    for (size_t i = 0; i < kEdges.size(); ++i)
        if (alignment & kEdges[i])
            return i;
    return 0;
}

bool IsHorizontalEdge(DWORD alignment)
{
    return (alignment & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

// Cuts a strip of the thickness off rc at the edge; the strip is returned.
CRect CutEdge(CRect& rc, DWORD edge, int thickness)
{
    // Both rectangles stay well formed. With rc from 0 to 100 and a thickness of 22, a left cut
    // returns 0 to 22 and leaves 22 to 100. When rc is only 10 wide, the strip takes all of it and
    // rc ends up empty instead of inverted.
    CRect strip = rc;
    switch (edge) {
    case CBRS_ALIGN_LEFT:
        strip.right = std::min(rc.right, rc.left + thickness);
        rc.left = strip.right;
        break;
    case CBRS_ALIGN_RIGHT:
        strip.left = std::max(rc.left, rc.right - thickness);
        rc.right = strip.left;
        break;
    case CBRS_ALIGN_TOP:
        strip.bottom = std::min(rc.bottom, rc.top + thickness);
        rc.top = strip.bottom;
        break;
    default:
        strip.top = std::max(rc.top, rc.bottom - thickness);
        rc.bottom = strip.top;
        break;
    }
    return strip;
}

CString TitleOf(CWnd* wnd)
{
    CString title;
    wnd->GetWindowText(title);
    return title;
}

void DrawLabel(CDC& dc, const CString& text, CRect rc, COLORREF colour)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    rc.DeflateRect(4, 0);
    // DT_NOPREFIX draws an ampersand in a title as itself, and a title too long for its place ends
    // in an ellipsis.
    dc.DrawText(text, &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// A pane's small icon (when it has one) at the left of a tab or side-bar button, then
// its title.
void DrawIconAndLabel(CDC& dc, CDockablePane* pane, CRect rc, COLORREF colour)
{
    if (HICON icon = pane->GetIcon(FALSE)) {
        const int size = std::min(kIconSize, rc.Height() - 2);
        // A tab too narrow for the icon shows the title alone. In a tab 22 high the icon is 16
        // pixels, so it needs a width above 20; the label area then starts 19 pixels in, and
        // DrawLabel adds its own margin of 4.
        if (size > 0 && rc.Width() > size + 4) {
            DrawIconEx(dc.m_hDC, rc.left + 3, rc.top + (rc.Height() - size) / 2, icon, size, size, 0, nullptr,
                       DI_NORMAL);
            rc.left += size + 3;
        }
    }
    DrawLabel(dc, TitleOf(pane), rc, colour);
}

// The length a side-bar button needs for the icon and the whole title as
// DrawIconAndLabel places them: the icon 3 pixels in, the title 4 pixels after it and
// 4 before the end; never less than the usual 100 pixels.
int SideBarButtonLength(CWnd* bar, CDockablePane* pane)
{
    CClientDC dc(bar);
    dc.SelectStockObject(DEFAULT_GUI_FONT);
    const int text = dc.GetTextExtent(TitleOf(pane)).cx;
    const int icon = pane->GetIcon(FALSE) ? kIconSize + 3 : 0;
    // A title of 120 pixels with an icon gives 4 + 19 + 120 + 4 + 2 = 149; one of 50 would give 79
    // and is raised to 100. The last 2 pixels are slack, so the title is not cut short with an
    // ellipsis.
    return std::max(100, 4 + icon + text + 4 + 2);
}

}  // namespace

namespace dyvex::ui {

// A window the docking manager makes along an edge for some of its panes; it tells the
// manager and deletes itself once its window is gone.
class EdgeWnd : public CWnd {
public:
    EdgeWnd(CDockingManager* manager, DWORD edge) : m_manager(manager), m_edge(edge) {}
    // Borrowed pointers in the order of the tabs or buttons.
    std::vector<CDockablePane*> panes;

protected:
    void PostNcDestroy() override
    {
        // The manager's slot has to be cleared before the delete, or SiteFor and AutoHideBarFor
        // would go on returning a dead window.
        m_manager->Forget(this);
        delete this;
    }

    CDockingManager* m_manager;
    DWORD m_edge;
};

// The window along an edge that holds the panes docked there: a caption for the pane
// shown, and tabs when more than one is shown. As an overlay it holds the slid-out pane
// of an auto-hide bar.
class DockSite : public EdgeWnd {
public:
    DockSite(CDockingManager* manager, DWORD edge, bool overlay) : EdgeWnd(manager, edge), m_overlay(overlay) {}

    // May name a pane that is hidden at the moment; ShownActive corrects it before use.
    CDockablePane* active = nullptr;
    // Whether the focus has been inside the overlay since the pane slid out. ShowPane resets it,
    // so a pane slid out without the focus is not put back at the next idle pass.
    bool hadFocus = false;

    DWORD Edge() const { return m_edge; }
    bool IsOverlay() const { return m_overlay; }

    // An overlay goes by m_bSlidOut because auto-hidden panes keep m_bShown set even while they
    // are in; m_bShown would keep the overlay open.
    std::vector<CDockablePane*> ShownPanes() const
    {
        std::vector<CDockablePane*> shown;
        for (CDockablePane* p : panes)
            if (m_overlay ? p->m_bSlidOut : p->m_bShown)
                shown.push_back(p);
        return shown;
    }
    CDockablePane* ShownActive()
    {
        std::vector<CDockablePane*> shown = ShownPanes();
        if (shown.empty())
            return nullptr;
        // When the active pane was hidden or has left, the first shown one takes over and is
        // remembered, so layout, painting and clicks agree on the same pane.
        if (std::find(shown.begin(), shown.end(), active) == shown.end())
            active = shown.front();
        return active;
    }
    // Across the edge: the active pane's docked size.
    int Thickness()
    {
        // A result of 0, with no pane shown, is what makes LayoutDockSites hide the whole site.
        CDockablePane* pane = ShownActive();
        if (pane == nullptr)
            return 0;
        return IsHorizontalEdge(m_edge) ? pane->m_sizeDock.cy : pane->m_sizeDock.cx;
    }
    // The strip along the inner edge that resizes the site.
    CRect SizerRect() const
    {
        // The strip lies on the side that faces the middle of the frame: a left site is resized at
        // its right side, a bottom site at its top. InnerRect leaves out the same 4 pixels.
        CRect rc;
        GetClientRect(&rc);
        CRect strip = rc;
        switch (m_edge) {
        case CBRS_ALIGN_LEFT: strip.left = rc.right - kSizerThickness; break;
        case CBRS_ALIGN_RIGHT: strip.right = rc.left + kSizerThickness; break;
        case CBRS_ALIGN_TOP: strip.top = rc.bottom - kSizerThickness; break;
        default: strip.bottom = rc.top + kSizerThickness; break;
        }
        return strip;
    }
    CRect InnerRect() const
    {
        CRect rc;
        GetClientRect(&rc);
        switch (m_edge) {
        case CBRS_ALIGN_LEFT: rc.right -= kSizerThickness; break;
        case CBRS_ALIGN_RIGHT: rc.left += kSizerThickness; break;
        case CBRS_ALIGN_TOP: rc.bottom -= kSizerThickness; break;
        default: rc.top += kSizerThickness; break;
        }
        // A site thinner than the sizer would give an inverted rectangle; it becomes an empty one
        // instead.
        if (rc.right < rc.left)
            rc.right = rc.left;
        if (rc.bottom < rc.top)
            rc.bottom = rc.top;
        return rc;
    }
    CRect CaptionRect() const
    {
        CRect rc = InnerRect();
        rc.bottom = std::min(rc.bottom, rc.top + kCaptionHeight);
        return rc;
    }
    CRect CloseButtonRect() const
    {
        CRect cap = CaptionRect();
        // In a caption from 0 to 200 the close button spans x 182 to 198, and the pin, moved 18 to
        // the left, 164 to 180.
        return CRect(cap.right - kButtonSize - 2, cap.top + 2, cap.right - 2, cap.top + 2 + kButtonSize);
    }
    CRect PinButtonRect() const
    {
        CRect close = CloseButtonRect();
        close.OffsetRect(-kButtonSize - 2, 0);
        return close;
    }
    std::vector<CRect> TabRects()
    {
        std::vector<CRect> rects;
        std::vector<CDockablePane*> shown = ShownPanes();
        // A single pane needs no tabs, and callers take the empty result as no tab row.
        if (shown.size() < 2)
            return rects;
        const CRect rc = InnerRect();
        // Tabs share the width but stay at 120 or less: 300 pixels give 120 each for two panes and
        // 75 each for four. The lower bound of 1 keeps a width when the site is very narrow.
        // Rectangle i belongs to pane i of ShownPanes, and callers pair them by that index.
        const int width = std::max<int>(1, std::min<int>(120, rc.Width() / static_cast<int>(shown.size())));
        for (size_t i = 0; i < shown.size(); ++i) {
            const int left = rc.left + static_cast<int>(i) * width;
            rects.emplace_back(left, rc.bottom - kTabHeight, left + width, rc.bottom);
        }
        return rects;
    }
    CRect ContentRect()
    {
        // An inner height of 200 leaves rows 20 to 178 when there are tabs and 20 to 200 without.
        // The clamps keep top and bottom in order when the site is lower than its caption and
        // tabs.
        CRect rc = InnerRect();
        rc.top = std::min(rc.bottom, rc.top + kCaptionHeight);
        if (ShownPanes().size() > 1)
            rc.bottom = std::max(rc.top, rc.bottom - kTabHeight);
        return rc;
    }

    // Brings the pane windows in line with the flags: the active shown pane fills the content area
    // and the others are hidden. With no active pane they are all hidden, which is why the manager
    // calls it for hidden sites too.
    void LayoutPanes()
    {
        CDockablePane* shownActive = ShownActive();
        const CRect content = ContentRect();
        for (CDockablePane* p : panes) {
            if (!::IsWindow(p->m_hWnd))
                continue;
            if (p == shownActive) {
                p->MoveWindow(&content, TRUE);
                // The pane's own style bit is tested because IsWindowVisible is also false while
                // the parent is hidden. SW_SHOWNA leaves the focus where it is.
                if (!(p->GetStyle() & WS_VISIBLE))
                    p->ShowWindow(SW_SHOWNA);
            } else if (p->GetStyle() & WS_VISIBLE) {
                p->ShowWindow(SW_HIDE);
            }
        }
        Invalidate();
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // Everything but the pane itself is drawn in the current look.
        CMFCVisualManager* look = CMFCVisualManager::GetInstance();
        look->OnFillBarBackground(&dc, this, rc);
        CDockablePane* pane = ShownActive();
        if (pane == nullptr)
            return;
        const HWND focus = ::GetFocus();
        // The focus usually sits in the pane or one of its children, so descendants of the site
        // count as well.
        const bool focused = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
        const CRect cap = CaptionRect();
        look->OnFillPaneCaption(&dc, cap, focused);
        const COLORREF text = look->GetCaptionTextColor(focused);
        CRect label = cap;
        label.right = PinButtonRect().left;
        DrawLabel(dc, TitleOf(pane), label, text);
        // The pin (auto-hide) and the close button.
        CRect close = CloseButtonRect();
        CPen pen(PS_SOLID, 1, text);
        CPen* old = dc.SelectObject(&pen);
        DrawPin(dc, PinButtonRect(), text, m_overlay);
        // LineTo leaves out its end point, so the second stroke starts and ends one pixel further
        // left. In a 16 pixel button both strokes then cover columns 4 to 11.
        dc.MoveTo(close.left + 4, close.top + 4);
        dc.LineTo(close.right - 4, close.bottom - 4);
        dc.MoveTo(close.right - 5, close.top + 4);
        dc.LineTo(close.left + 3, close.bottom - 4);
        // The pen must be out of the device context before it is destroyed at the end of the
        // function.
        dc.SelectObject(old);
        std::vector<CRect> tabs = TabRects();
        std::vector<CDockablePane*> shown = ShownPanes();
        if (!tabs.empty()) {
            const CRect inner = InnerRect();
            look->OnEraseTabsArea(&dc, CRect(inner.left, tabs.front().top, inner.right, inner.bottom));
        }
        for (size_t i = 0; i < tabs.size(); ++i) {
            const bool isActive = shown[i] == pane;
            look->OnFillTab(&dc, tabs[i], isActive);
            DrawIconAndLabel(dc, shown[i], tabs[i], look->GetTabTextColor(isActive));
        }
    }

    // The order of the tests matters: the buttons lie inside the caption, so the caption is tried
    // last and only takes the focus. A button whose style bit is missing does nothing of its own,
    // and the click falls through to the caption.
    void OnLButtonDown(UINT, CPoint pt)
    {
        CDockablePane* pane = ShownActive();
        if (pane == nullptr)
            return;
        if (SizerRect().PtInRect(pt) && (pane->m_dwControlBarStyle & AFX_CBRS_RESIZE)) {
            m_sizing = true;
            // The start is kept in screen coordinates, as OnLButtonUp converts its point too, so
            // the distance does not depend on where the site lies.
            m_sizeStart = pt;
            ClientToScreen(&m_sizeStart);
            m_thicknessStart = Thickness();
            SetCapture();
            return;
        }
        if (CloseButtonRect().PtInRect(pt) && (pane->m_dwControlBarStyle & AFX_CBRS_CLOSE)) {
            pane->ShowPane(FALSE, FALSE, FALSE);
            return;
        }
        if (PinButtonRect().PtInRect(pt) && (pane->m_dwControlBarStyle & AFX_CBRS_AUTOHIDE)) {
            // In an overlay the pin docks the pane again; in a dock site it sends the pane to the
            // side bar of its present edge.
            pane->SetAutoHideMode(m_overlay ? FALSE : TRUE, pane->GetCurrentAlignment());
            return;
        }
        std::vector<CRect> tabs = TabRects();
        std::vector<CDockablePane*> shown = ShownPanes();
        for (size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i].PtInRect(pt)) {
                // The choice has to be stored before LayoutPanes, which shows the active pane; the
                // focus follows once that pane is visible.
                active = shown[i];
                LayoutPanes();
                active->SetFocus();
                return;
            }
        }
        if (CaptionRect().PtInRect(pt))
            pane->SetFocus();
    }

    void OnLButtonDblClk(UINT, CPoint pt)
    {
        // A double click on the caption floats the pane.
        CDockablePane* pane = ShownActive();
        if (pane == nullptr || m_overlay || !CaptionRect().PtInRect(pt) || !(pane->m_dwControlBarStyle & AFX_CBRS_FLOAT))
            return;
        CRect rc;
        pane->GetWindowRect(&rc);
        // A pane that has floated before returns to its last place; otherwise it floats where it
        // stands now.
        pane->FloatPane(pane->m_rectFloat.IsRectEmpty() ? rc : pane->m_rectFloat);
    }

    void OnLButtonUp(UINT, CPoint pt)
    {
        if (!m_sizing)
            return;
        // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
        // back to this window, and OnCaptureChanged should find no drag to cancel.
        m_sizing = false;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        // The new thickness goes to every pane of the site, across its edge.
        ClientToScreen(&pt);
        const CSize d = pt - m_sizeStart;
        // Dragging towards the middle of the frame makes the site thicker. A right site 200 wide
        // dragged 30 to the left has d.cx = -30 and becomes 200 + 30 = 230.
        int thickness = m_thicknessStart;
        switch (m_edge) {
        case CBRS_ALIGN_LEFT: thickness += d.cx; break;
        case CBRS_ALIGN_RIGHT: thickness -= d.cx; break;
        case CBRS_ALIGN_TOP: thickness += d.cy; break;
        default: thickness -= d.cy; break;
        }
        // At least 24 pixels remain, the caption plus the sizer. A thickness of 0 would hide the
        // site and leave nothing to drag back.
        thickness = std::max(thickness, kCaptionHeight + kSizerThickness);
        for (CDockablePane* p : panes) {
            if (IsHorizontalEdge(m_edge))
                p->m_sizeDock.cy = thickness;
            else
                p->m_sizeDock.cx = thickness;
        }
        m_manager->Relayout();
    }

    void OnCaptureChanged(CWnd* pWnd)
    {
        // Losing the capture to another window ends the drag without a change, since the thickness
        // is only applied on button up.
        if (m_sizing && (pWnd == nullptr || pWnd->m_hWnd != m_hWnd))
            m_sizing = false;
    }

    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        if (pWnd == this && nHitTest == HTCLIENT && (m_sizing || SizerRect().PtInRect(pt))) {
            ::SetCursor(LoadCursorW(nullptr, IsHorizontalEdge(m_edge) ? IDC_SIZENS : IDC_SIZEWE));
            return TRUE;
        }
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    }

    LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        // A slid-out pane goes back once the focus has been in it and left.
        if (!m_overlay || !IsWindowVisible())
            return 0;
        const HWND focus = ::GetFocus();
        const bool inside = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
        if (inside) {
            hadFocus = true;
        } else if (hadFocus) {
            hadFocus = false;
            // With no pane slid out the overlay's thickness is 0, and the layout below hides it.
            // m_bShown is left alone, so the side-bar buttons remain.
            for (CDockablePane* p : panes)
                p->m_bSlidOut = false;
            m_manager->Relayout();
        }
        return 0;
    }

private:
    bool m_overlay;
    bool m_sizing = false;
    CPoint m_sizeStart{0, 0};
    int m_thicknessStart = 0;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DockSite, EdgeWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &DockSite::OnIdleUpdate)
END_MESSAGE_MAP()

// The strip along an edge with a button for each auto-hidden pane.
class AutoHideBar : public EdgeWnd {
public:
    AutoHideBar(CDockingManager* manager, DWORD edge) : EdgeWnd(manager, edge) {}

    // Worked out afresh on each paint and click, with rectangle i for panes[i]. On a left or right
    // bar the first button runs from 2 to 102 and the next from 104 to 204.
    std::vector<CRect> ButtonRects() const
    {
        std::vector<CRect> rects;
        CRect rc;
        GetClientRect(&rc);
        int pos = 2;
        for (size_t i = 0; i < panes.size(); ++i) {
            // Along the top or bottom a button is as long as its title; the side bars
            // of the left and right edges keep the usual length.
            int length = 100;
            if (IsHorizontalEdge(m_edge)) {
                // The cast is needed because measuring the title opens a device context on a
                // non-const window.
                length = SideBarButtonLength(const_cast<AutoHideBar*>(this), panes[i]);
                rects.emplace_back(rc.left + pos, rc.top + 1, rc.left + pos + length, rc.bottom - 1);
            } else {
                rects.emplace_back(rc.left + 1, rc.top + pos, rc.right - 1, rc.top + pos + length);
            }
            pos += length + 2;
        }
        return rects;
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        // The side bar is a strip of tabs, one per hidden pane, in the current look.
        CMFCVisualManager* look = CMFCVisualManager::GetInstance();
        look->OnEraseTabsArea(&dc, rc);
        std::vector<CRect> rects = ButtonRects();
        for (size_t i = 0; i < rects.size(); ++i) {
            const bool slidOut = panes[i]->m_bSlidOut;
            look->OnFillTab(&dc, rects[i], slidOut);
            DrawIconAndLabel(dc, panes[i], rects[i], look->GetTabTextColor(slidOut));
        }
    }
    void OnLButtonDown(UINT, CPoint pt)
    {
        std::vector<CRect> rects = ButtonRects();
        for (size_t i = 0; i < rects.size(); ++i) {
            if (rects[i].PtInRect(pt)) {
                CDockablePane* pane = panes[i];
                // A click toggles the pane, and the focus is moved only when it slides out. The
                // flag is read for both arguments before ShowPane changes it.
                pane->ShowPane(!pane->m_bSlidOut, FALSE, !pane->m_bSlidOut);
                return;
            }
        }
    }

private:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(AutoHideBar, EdgeWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// The small top-level frame of a floating pane, owned by the main frame. Commands go to
// the main frame's route; closing it closes the pane.
class PaneFloatFrame : public CFrameWnd {
public:
    explicit PaneFloatFrame(CDockablePane* pane) : m_pane(pane) {}

    // The owner is asked first, so a command it handles never reaches the float frame's own route.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        CWnd* owner = GetOwner();
        if (owner && owner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    // Closing only hides: the float frame and the pane both live on, and ShowPane can bring them
    // back in the same place.
    void OnClose() { m_pane->ShowPane(FALSE, FALSE, FALSE); }
    void OnSize(UINT nType, int cx, int cy)
    {
        CWnd::OnSize(nType, cx, cy);
        // WM_SIZE can arrive while the float frame is still being created, when the pane is a
        // child of another window and must not be resized.
        if (::IsWindow(m_pane->m_hWnd) && ::GetParent(m_pane->m_hWnd) == m_hWnd) {
            CRect rc;
            GetClientRect(&rc);
            m_pane->MoveWindow(&rc);
        }
    }

protected:
    // The pane is sized in OnSize, so the frame's own layout gets no client to place.
    CWnd* GetLayoutClient() override { return nullptr; }

private:
    CDockablePane* m_pane;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaneFloatFrame, CFrameWnd)
    ON_WM_CLOSE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

}  // namespace dyvex::ui

using dyvex::ui::AutoHideBar;
using dyvex::ui::DockSite;
using dyvex::ui::PaneFloatFrame;

// ---- CDockablePane -----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDockablePane, CWnd)
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CDockablePane::CDockablePane() = default;

CDockablePane::~CDockablePane()
{
    // Destroying the window leads to PostNcDestroy, which takes the pane out of the manager's
    // lists before the object is gone.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CDockablePane::Create(LPCTSTR lpszCaption, CWnd* pParentWnd, const RECT& rect, BOOL, UINT nID, DWORD dwStyle,
                           DWORD dwTabbedStyle, DWORD dwControlBarStyle, CCreateContext* pContext)
{
    auto* frame = dynamic_cast<CMDIFrameWndEx*>(pParentWnd);
    // A pane is created once, and only with a CMDIFrameWndEx that already has a window, since that
    // frame's manager looks after it.
    if (m_hWnd || frame == nullptr || !::IsWindow(frame->m_hWnd))
        return FALSE;
    m_pDockFrame = frame;
    m_dwAlignment = (dwStyle & CBRS_ALIGN_ANY) ? (dwStyle & CBRS_ALIGN_ANY) : CBRS_ALIGN_LEFT;
    // One edge: the first the style names.
    m_dwAlignment = kEdges[EdgeIndex(m_dwAlignment)];
    m_dwTabbedStyle = dwTabbedStyle;
    m_dwControlBarStyle = dwControlBarStyle;
    const CRect rc(rect);
    // Both measures are kept, because the edge decides which one counts: the width on the left and
    // right, the height at the top and bottom.
    m_sizeDock = CSize(std::max(0, rc.Width()), std::max(0, rc.Height()));
    m_bShown = (dwStyle & WS_VISIBLE) != 0;
    // The window style keeps the window bits only; the bar bits are the pane's.
    const DWORD windowStyle = (dwStyle & 0xFFFF0000u & ~static_cast<DWORD>(WS_VISIBLE)) | WS_CHILD;
    if (!CreateEx(0, nullptr, lpszCaption, windowStyle, CRect(0, 0, rc.Width(), rc.Height()), pParentWnd, nID,
                  pContext))
        return FALSE;
    // Only lists the pane. Its window is a hidden child of the frame until DockPane moves it into
    // a site; m_bShown remembers whether it is wanted on screen.
    frame->GetDockingManager()->AddPane(this);
    return TRUE;
}

LRESULT CDockablePane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
    // Whatever a derived pane does with WM_SIZE, its layout follows.
    if (message == WM_SIZE && m_hWnd)
        AdjustLayout();
    return result;
}

void CDockablePane::PostNcDestroy()
{
    if (m_pDockFrame && m_pDockFrame->m_hWnd)
        m_pDockFrame->GetDockingManager()->RemovePane(this);
    CWnd::PostNcDestroy();
}

// What showing means depends on the state: an auto-hidden pane slides in or out, a floating one
// shows or hides its float frame, and a docked one changes its flag and leaves the rest to the
// layout.
void CDockablePane::ShowPane(BOOL bShow, BOOL, BOOL bActivate)
{
    if (m_hWnd == nullptr || m_pDockFrame == nullptr)
        return;
    CDockingManager* manager = m_pDockFrame->GetDockingManager();
    if (m_bAutoHide) {
        // Auto-hidden panes keep their button; showing slides them out.
        m_bShown = true;
        m_bSlidOut = bShow != FALSE;
        // Adding 0x10000 asks for the edge's overlay. Making the pane active there puts it in
        // front if another one is slid out at the same edge.
        if (DockSite* overlay = manager->SiteFor(m_dwAlignment | 0x10000, true)) {
            overlay->active = this;
            overlay->hadFocus = false;
        }
        manager->Relayout();
    } else if (m_bFloating) {
        m_bShown = bShow != FALSE;
        if (CWnd* top = GetParent())
            top->ShowWindow(bShow ? (bActivate ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
        if (bShow && !(GetStyle() & WS_VISIBLE))
            ShowWindow(SW_SHOWNA);
    } else {
        m_bShown = bShow != FALSE;
        // A pane never placed before gets its site now, even when it is being hidden. DockPane may
        // choose another edge and store it, which is why m_dwAlignment is read again afterwards.
        if (!m_bDocked)
            manager->DockPane(this, m_dwAlignment);
        if (bShow) {
            if (DockSite* site = manager->SiteFor(m_dwAlignment, false))
                site->active = this;
        }
        manager->Relayout();
    }
    // The focus comes last, once the layout or the float frame has made the pane visible.
    if (bShow && bActivate)
        SetFocus();
}

// Answers whether the pane is open, not whether it can be seen: a pane behind another tab, or an
// auto-hidden one that is in, still counts as visible.
BOOL CDockablePane::IsVisible() const
{
    if (m_hWnd == nullptr || !m_bShown)
        return FALSE;
    return TRUE;
}

CDockablePane* CDockablePane::SetAutoHideMode(BOOL bMode, DWORD dwAlignment, CDockablePane*, BOOL)
{
    if (m_hWnd == nullptr || m_pDockFrame == nullptr)
        return nullptr;
    CDockingManager* manager = m_pDockFrame->GetDockingManager();
    if (dwAlignment & CBRS_ALIGN_ANY)
        m_dwAlignment = kEdges[EdgeIndex(dwAlignment)];
    if ((bMode != FALSE) == m_bAutoHide) {
        manager->Relayout();
        return this;
    }
    // Takes the pane out of every list, including the manager's own, so both branches below have
    // to add it again.
    manager->RemovePane(this);
    m_bFloating = false;
    m_bSlidOut = false;
    if (bMode) {
        m_bAutoHide = true;
        m_bShown = true;
        DockSite* overlay = manager->SiteFor(m_dwAlignment | 0x10000, true);
        AutoHideBar* bar = manager->AutoHideBarFor(m_dwAlignment, true);
        if (overlay == nullptr || bar == nullptr)
            return nullptr;
        // The pane goes into two lists: the overlay's, which shows it when it slides out, and the
        // side bar's, which gives it a button. As m_bSlidOut is false, the layout shows the button
        // only.
        SetParent(overlay);
        overlay->panes.push_back(this);
        bar->panes.push_back(this);
        manager->AddPane(this);
        m_bDocked = true;
    } else {
        m_bAutoHide = false;
        m_bShown = true;
        manager->AddPane(this);
        manager->DockPane(this, m_dwAlignment);
    }
    manager->Relayout();
    return this;
}

BOOL CDockablePane::FloatPane(const CRect& rectFloat, int, bool bShow)
{
    // A pane that already floats is left where it is and FALSE is returned.
    if (m_hWnd == nullptr || m_pDockFrame == nullptr || m_bFloating)
        return FALSE;
    CDockingManager* manager = m_pDockFrame->GetDockingManager();
    manager->RemovePane(this);
    m_bAutoHide = false;
    m_bSlidOut = false;
    m_rectFloat = rectFloat;
    // Without a usable rectangle the docked size is placed at (100, 100): a pane of 200 by 300
    // gets 100, 100, 300, 400.
    if (m_rectFloat.IsRectEmpty())
        m_rectFloat = CRect(CPoint(100, 100), m_sizeDock);
    auto* floatFrame = new PaneFloatFrame(this);
    CString title;
    GetWindowText(title);
    if (!floatFrame->CreateEx(WS_EX_TOOLWINDOW, nullptr, title, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU,
                              m_rectFloat, m_pDockFrame, 0)) {
        // RemovePane has already emptied the lists, so the pane must be placed again. It comes
        // back docked, even if it was auto-hidden before.
        manager->AddPane(this);
        manager->DockPane(this, m_dwAlignment);
        return FALSE;
    }
    m_bFloating = true;
    // The flag stands for having been placed somewhere, not for sitting in a dock site;
    // auto-hidden panes carry it too.
    m_bDocked = true;
    SetParent(floatFrame);
    manager->AddPane(this);
    // The pane was not yet a child when the float frame got its first size, so it is fitted to the
    // client area once by hand; later sizes go through OnSize.
    CRect rc;
    floatFrame->GetClientRect(&rc);
    MoveWindow(&rc);
    ShowWindow(SW_SHOWNA);
    m_bShown = bShow;
    if (bShow)
        floatFrame->ShowWindow(SW_SHOWNA);
    manager->Relayout();
    return TRUE;
}

BOOL CDockablePane::DockToFrameWindow(DWORD dwAlignment)
{
    if (m_hWnd == nullptr || m_pDockFrame == nullptr)
        return FALSE;
    CDockingManager* manager = m_pDockFrame->GetDockingManager();
    // SetAutoHideMode does the docking here, as the pane must also leave its side bar and overlay.
    if (m_bAutoHide)
        return SetAutoHideMode(FALSE, dwAlignment) != nullptr;
    CWnd* oldFloat = m_bFloating ? GetParent() : nullptr;
    if (oldFloat) {
        CRect rc;
        // Remembers the floating place, so the next double click on the caption floats the pane
        // there.
        oldFloat->GetWindowRect(&rc);
        m_rectFloat = rc;
    }
    manager->RemovePane(this);
    m_bFloating = false;
    if (dwAlignment & CBRS_ALIGN_ANY)
        m_dwAlignment = kEdges[EdgeIndex(dwAlignment)];
    manager->AddPane(this);
    const BOOL docked = manager->DockPane(this, m_dwAlignment);
    // The float frame may go only after DockPane has given the pane a new parent; a window
    // destroys its children with it.
    if (oldFloat)
        oldFloat->DestroyWindow();
    manager->Relayout();
    return docked;
}

void CDockablePane::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    (bBigIcon ? m_hIconBig : m_hIconSmall) = hIcon;
    // The small icon shows on the pane's tab and side-bar button.
    if (m_pDockFrame && ::IsWindow(m_pDockFrame->m_hWnd) && ::IsWindow(m_hWnd))
        m_pDockFrame->GetDockingManager()->Relayout();
}

void CDockablePane::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // The caption shows which pane has the focus.
    if (CWnd* parent = GetParent())
        parent->Invalidate(FALSE);
}

// ---- CDockingManager ---------------------------------------------------------------------

CDockingManager::CDockingManager(CMDIFrameWndEx* pFrame)
    : m_pFrame(pFrame), m_sites(8, nullptr), m_hideBars(4, nullptr)
{
}

// Each DestroyWindow runs PostNcDestroy, which calls Forget on this manager and sets the slot
// being visited to null. The vectors keep their size, so the loops stay valid.
CDockingManager::~CDockingManager()
{
    // Windows that outlive the manager must not call back into it.
    for (DockSite*& site : m_sites)
        if (site && ::IsWindow(site->m_hWnd))
            site->DestroyWindow();
    for (AutoHideBar*& bar : m_hideBars)
        if (bar && ::IsWindow(bar->m_hWnd))
            bar->DestroyWindow();
}

void CDockingManager::Forget(CWnd* pWnd)
{
    for (DockSite*& site : m_sites)
        if (site == pWnd)
            site = nullptr;
    for (AutoHideBar*& bar : m_hideBars)
        if (bar == pWnd)
            bar = nullptr;
}

// Adding a pane twice changes nothing, so the callers need not know whether it is listed.
void CDockingManager::AddPane(CDockablePane* pPane)
{
    if (std::find(m_panes.begin(), m_panes.end(), pPane) == m_panes.end())
        m_panes.push_back(pPane);
}

CDockablePane* CDockingManager::FindPaneByID(UINT nID) const
{
    for (CDockablePane* p : m_panes)
        if (::IsWindow(p->m_hWnd) && static_cast<UINT>(p->GetDlgCtrlID()) == nID)
            return p;
    return nullptr;
}

DockSite* CDockingManager::SiteFor(DWORD dwAlignment, bool create)
{
    // Bit 16 asks for the edge's overlay instead of its dock site.
    const bool overlay = (dwAlignment & 0x10000) != 0;
    // Slots 0 to 3 hold the dock sites and 4 to 7 the overlays, both in the order of kEdges. The
    // right edge with 0x10000 gives 2 + 4 = 6.
    const size_t index = EdgeIndex(dwAlignment) + (overlay ? 4 : 0);
    DockSite*& site = m_sites[index];
    if (site == nullptr && create && m_pFrame && ::IsWindow(m_pFrame->m_hWnd)) {
        auto* made = new DockSite(this, kEdges[EdgeIndex(dwAlignment)], overlay);
        // The class needs CS_DBLCLKS, or the double click that floats a pane would never arrive.
        // The window starts hidden and without size; LayoutDockSites places it.
        if (!made->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW)), L"",
                            WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), m_pFrame, 0)) {
            delete made;
            return nullptr;
        }
        site = made;
    }
    return site;
}

AutoHideBar* CDockingManager::AutoHideBarFor(DWORD dwAlignment, bool create)
{
    AutoHideBar*& bar = m_hideBars[EdgeIndex(dwAlignment)];
    if (bar == nullptr && create && m_pFrame && ::IsWindow(m_pFrame->m_hWnd)) {
        auto* made = new AutoHideBar(this, kEdges[EdgeIndex(dwAlignment)]);
        if (!made->CreateEx(0, nullptr, L"", WS_CHILD, CRect(0, 0, 0, 0), m_pFrame, 0)) {
            delete made;
            return nullptr;
        }
        bar = made;
    }
    return bar;
}

BOOL CDockingManager::DockPane(CDockablePane* pPane, DWORD dwAlignment)
{
    if (pPane == nullptr || !::IsWindow(pPane->m_hWnd))
        return FALSE;
    DWORD edge = kEdges[EdgeIndex(dwAlignment)];
    // An edge the frame does not take falls back to the first one it takes.
    if (m_dwDockAlignment != 0 && !(m_dwDockAlignment & edge))
        edge = kEdges[EdgeIndex(m_dwDockAlignment)];
    DockSite* site = SiteFor(edge, true);
    if (site == nullptr)
        return FALSE;
    // A pane already in this site keeps its tab position; a new one is added behind the others.
    if (std::find(site->panes.begin(), site->panes.end(), pPane) == site->panes.end()) {
        // A pane moving between edges leaves its old site.
        for (DockSite* other : m_sites)
            if (other && other != site)
                other->panes.erase(std::remove(other->panes.begin(), other->panes.end(), pPane), other->panes.end());
        site->panes.push_back(pPane);
    }
    pPane->m_dwAlignment = edge;
    pPane->m_bDocked = true;
    pPane->m_bAutoHide = false;
    pPane->m_bFloating = false;
    AddPane(pPane);
    if (::GetParent(pPane->m_hWnd) != site->m_hWnd)
        pPane->SetParent(site);
    // The first pane of a site becomes active, and later ones join as tabs without coming to the
    // front.
    if (site->active == nullptr)
        site->active = pPane;
    Relayout();
    return TRUE;
}

// Only pointers are removed. The pane's window, its parent and its flags stay as they are, so a
// caller that moves the pane sets those itself.
void CDockingManager::RemovePane(CDockablePane* pPane)
{
    for (DockSite* site : m_sites) {
        if (site == nullptr)
            continue;
        site->panes.erase(std::remove(site->panes.begin(), site->panes.end(), pPane), site->panes.end());
        if (site->active == pPane)
            site->active = nullptr;
    }
    for (AutoHideBar* bar : m_hideBars)
        if (bar)
            bar->panes.erase(std::remove(bar->panes.begin(), bar->panes.end(), pPane), bar->panes.end());
    m_panes.erase(std::remove(m_panes.begin(), m_panes.end(), pPane), m_panes.end());
}

void CDockingManager::Relayout()
{
    if (m_pFrame && ::IsWindow(m_pFrame->m_hWnd))
        m_pFrame->RecalcLayout();
}

// On entry rc is the free client area, on return what remains for the layout client. From 800 by
// 600, a top side bar takes rows 0 to 22 and a left site 200 wide takes the rest of its height,
// leaving x 200 to 800 and y 22 to 600.
void CDockingManager::LayoutDockSites(CRect& rc)
{
    // Auto-hide bars lie outermost, then the docked sites; the overlays cover the rest.
    for (size_t i : kLayoutOrder) {
        AutoHideBar* bar = m_hideBars[i];
        if (bar == nullptr || !::IsWindow(bar->m_hWnd))
            continue;
        // A bar without buttons is hidden and takes no space, but its window is kept for the next
        // auto-hidden pane.
        if (bar->panes.empty()) {
            bar->ShowWindow(SW_HIDE);
            continue;
        }
        const CRect strip = CutEdge(rc, kEdges[i], kHideBarThickness);
        bar->MoveWindow(&strip);
        bar->ShowWindow(SW_SHOWNA);
        bar->Invalidate();
    }
    for (size_t i : kLayoutOrder) {
        DockSite* site = m_sites[i];
        if (site == nullptr || !::IsWindow(site->m_hWnd))
            continue;
        const int thickness = site->Thickness();
        if (thickness <= 0) {
            site->ShowWindow(SW_HIDE);
            // The hidden site is laid out as well, so its panes' own visible bits are cleared
            // along with it.
            site->LayoutPanes();
            continue;
        }
        const CRect strip = CutEdge(rc, kEdges[i], thickness);
        site->MoveWindow(&strip);
        site->ShowWindow(SW_SHOWNA);
        site->LayoutPanes();
    }
    for (size_t i : kLayoutOrder) {
        DockSite* overlay = m_sites[i + 4];
        if (overlay == nullptr || !::IsWindow(overlay->m_hWnd))
            continue;
        const int thickness = overlay->Thickness();
        if (thickness <= 0) {
            overlay->ShowWindow(SW_HIDE);
            overlay->LayoutPanes();
            continue;
        }
        // The cut is made on a copy, so a slid-out pane covers the client instead of shrinking it;
        // wndTop lifts it above the neighbouring windows.
        CRect rest = rc;
        const CRect strip = CutEdge(rest, kEdges[i], thickness);
        overlay->SetWindowPos(&CWnd::wndTop, strip.left, strip.top, strip.Width(), strip.Height(), SWP_SHOWWINDOW);
        overlay->LayoutPanes();
    }
}

void CDockingManager::OnIdle() {}

// ---- The frame's docking members -------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMDIFrameWndEx, CMDIFrameWnd)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CMDIFrameWndEx::~CMDIFrameWndEx() = default;

// Made on first use and owned by the frame. RecalcLayout tests the member directly, so a frame
// without panes never makes one.
CDockingManager* CMDIFrameWndEx::GetDockingManager()
{
    if (!m_pDockManager)
        m_pDockManager = std::make_unique<CDockingManager>(this);
    return m_pDockManager.get();
}

BOOL CMDIFrameWndEx::EnableDocking(DWORD dwDockStyle)
{
    GetDockingManager()->EnableDocking(dwDockStyle);
    return TRUE;
}

BOOL CMDIFrameWndEx::EnableAutoHidePanes(DWORD dwDockStyle)
{
    GetDockingManager()->EnableAutoHide(dwDockStyle);
    return TRUE;
}

void CMDIFrameWndEx::DockPane(CDockablePane* pBar, UINT, LPCRECT)
{
    if (pBar)
        GetDockingManager()->DockPane(pBar, pBar->GetCurrentAlignment());
}

void CMDIFrameWndEx::RecalcLayout(BOOL bNotify)
{
    // The base lays out first and knows nothing of the dock sites; the client is then moved again
    // into what they leave. Comparing the rectangles in client coordinates spares a second move
    // when nothing changed.
    CMDIFrameWnd::RecalcLayout(bNotify);
    if (!::IsWindow(m_hWnd) || !m_pDockManager)
        return;
    CRect rc = GetClientAreaRect();
    m_pDockManager->LayoutDockSites(rc);
    if (CWnd* client = GetLayoutClient()) {
        CRect current;
        client->GetWindowRect(&current);
        ScreenToClient(&current);
        if (current != rc)
            client->MoveWindow(&rc);
    }
}

BOOL CMDIFrameWndEx::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    if (!CMDIFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext))
        return FALSE;
    // The saved layout comes back once the frame made its bars and panes.
    if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
        app->LoadState(this);
    RecalcLayout();
    return TRUE;
}

void CMDIFrameWndEx::OnClose()
{
    if (IsMainFrame()) {
        // The state is saved before the base handles the close, while the panes and their windows
        // still exist.
        if (auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp()))
            app->SaveState(this);
    }
    CMDIFrameWnd::OnClose();
}

void CMDIFrameWndEx::OnDestroy()
{
    // Floating panes live in windows of their own: they go with the frame.
    if (m_pDockManager) {
        // Works on a copy, because destroying a pane may have RemovePane change the manager's list
        // during the loop.
        std::vector<CDockablePane*> panes = m_pDockManager->GetPanes();
        for (CDockablePane* pane : panes) {
            if (pane->IsFloating() && ::IsWindow(pane->m_hWnd)) {
                // The float frame has to be fetched before the pane's window is gone, as GetParent
                // would find nothing afterwards.
                CWnd* top = pane->GetParent();
                pane->DestroyWindow();
                if (top && ::IsWindow(top->m_hWnd))
                    top->DestroyWindow();
            }
        }
    }
    CMDIFrameWnd::OnDestroy();
}
