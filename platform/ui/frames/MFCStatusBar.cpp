/*
 * Keeps a list of panes and draws them as one row. SetIndicators builds the list, after which
 * panes are addressed by index, and setters given an index out of range do nothing. Pane positions
 * are not stored: GetItemRect works them out from the pane widths and the client width whenever
 * painting or a caller asks. On idle OnUpdateCmdUI passes each command pane to its handler through
 * PaneCmdUI, which writes the answer back as pane style and text. Setters repaint by invalidating
 * the whole bar, and the window's own text is mapped to the first pane.
 */
#include "platform/ui/frames/MFCStatusBar.h"

#include <algorithm>

#include "platform/base/CmdUI.h"
#include "platform/base/CommandIds.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CMFCStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CMFCStatusBar)

BEGIN_MESSAGE_MAP(CMFCStatusBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// The gap follows each pane and the padding applies to both sides of its text, so a pane of width
// 40 takes 52 pixels plus a gap of 2.
constexpr int kPaneGap = 2;
constexpr int kPanePadding = 6;

// The key whose toggle state a standard indicator pane shows; 0 for other panes.
int IndicatorKey(UINT id)
{
    switch (id) {
    case ID_INDICATOR_CAPS:
        return VK_CAPITAL;
    case ID_INDICATOR_NUM:
        return VK_NUMLOCK;
    case ID_INDICATOR_SCRL:
        return VK_SCROLL;
    default:
        return 0;
    }
}

// Writes the state an update handler gives into a pane.
class PaneCmdUI : public CCmdUI {
public:
    // The index written to is m_nIndex, which OnUpdateCmdUI must set before each update.
    explicit PaneCmdUI(CMFCStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        // Just the one flag changes, so borders and stretching survive. SetPaneStyle ignores an
        // equal style, which keeps repeated idle passes from repainting the bar.
        UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex), bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
        CCmdUI::Enable(bOn);
    }
    void SetCheck(int nCheck) override
    {
        // A checked pane is drawn raised instead of sunken.
        UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex), nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
        CCmdUI::SetCheck(nCheck);
    }
    void SetText(LPCTSTR lpszText) override
    {
        m_bar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
        CCmdUI::SetText(lpszText);
    }

private:
    CMFCStatusBar* m_bar;
};

// A key indicator no handler spoke for: its text only while the key is toggled on.
void UpdateKeyIndicator(CCmdUI& state)
{
    // The low bit of GetKeyState is the toggle state; the high bit, whether the key is held down,
    // is ignored. Panes with no indicator key are left as they are.
    if (const int key = IndicatorKey(state.m_nID))
        state.Enable((GetKeyState(key) & 1) != 0);
}
}  // namespace

CMFCStatusBar::CMFCStatusBar()
{
    m_dwStyle = CBRS_BOTTOM;
}

BOOL CMFCStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CMFCStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID)
{
    // The bar remembers just the alignment and border bits, while the window is created with the
    // full style. A style that names no side falls back to the bottom.
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_BOTTOM;
    return CreateBarWindow(pParentWnd, dwStyle, nID);
}

// Measures with the font OnPaint draws with, so that a pane fits its text. The old font is
// selected back before the DC is released.
int CMFCStatusBar::TextWidth(const CString& text) const
{
    CClientDC dc(const_cast<CMFCStatusBar*>(this));
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

// The old panes are dropped first. If an id has no string the call returns FALSE and the panes
// built before that id remain; a null array gives an empty bar and TRUE.
BOOL CMFCStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_panes.clear();
    for (int i = 0; i < nIDCount && lpIDArray; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR) {
            // Its width stays 0, since GetItemRect gives a stretching pane its share of the free
            // room instead.
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
        } else {
            // The id's string gives the pane its width (and its first text).
            CString text;
            if (!text.LoadString(pane.id))
                return FALSE;
            pane.text = text;
            pane.width = TextWidth(text);
        }
        m_panes.push_back(pane);
    }
    // Unlike a pane's own string, a missing idle message is no failure: the pane just starts
    // empty.
    if (!m_panes.empty() && m_panes.front().id == ID_SEPARATOR) {
        CString ready;
        if (ready.LoadString(AFX_IDS_IDLEMESSAGE))
            m_panes.front().text = ready;
    }
    Invalidate();
    return TRUE;
}

// Returns the first match, so of several separator panes only the leftmost can be found this way.
int CMFCStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CMFCStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].id : 0;
}

// The width is that of the text area, without padding, and a negative one becomes 0. The pane's
// text is kept.
void CMFCStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = std::max(0, cxWidth);
    Invalidate();
}

// With an index out of range the three outputs keep whatever the caller had in them.
void CMFCStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

// The 0 for a bad index equals SBPS_NORMAL, so it does not tell a missing pane from a plain one.
UINT CMFCStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<std::size_t>(nIndex)].style : 0;
}

void CMFCStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<std::size_t>(nIndex)].style == nStyle)
        return;
    m_panes[static_cast<std::size_t>(nIndex)].style = nStyle;
    Invalidate();
}

void CMFCStatusBar::SetPaneWidth(int nIndex, int cx)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_panes[static_cast<std::size_t>(nIndex)].width = std::max(0, cx);
    Invalidate();
}

// Null counts as empty text. An unchanged text returns TRUE without repainting, and with bUpdate
// FALSE the new text is stored but shows at the next paint.
BOOL CMFCStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    CString text = lpszNewText ? lpszNewText : L"";
    Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    if (pane.text == text)
        return TRUE;
    pane.text = text;
    if (bUpdate)
        Invalidate();
    return TRUE;
}

CString CMFCStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    const Pane& pane = m_panes[static_cast<std::size_t>(nIndex)];
    // A disabled pane shows nothing.
    return (pane.style & SBPS_DISABLED) ? CString() : pane.text;
}

// The first loop adds up the fixed room, the second walks to the pane. In a client 400 wide, a
// stretching pane followed by widths 40 and 30 has 52 + 42 + 3 * 2 = 100 fixed, so the panes span
// 0-300, 302-354 and 356-398, with a last gap of 2.
void CMFCStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = CRect(0, 0, 0, 0);
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    CRect client;
    GetClientRect(&client);
    int fixed = 0;
    int stretchCount = 0;
    for (const Pane& pane : m_panes) {
        if (pane.style & SBPS_STRETCH)
            ++stretchCount;
        else
            fixed += pane.width + 2 * kPanePadding;
        fixed += kPaneGap;
    }
    // Several stretching panes share the room equally, rounded down. When the fixed panes need
    // more than the client width the share is 0 and the later panes run past the right edge.
    const int stretch = stretchCount ? std::max(0, client.Width() - fixed) / stretchCount : 0;
    int x = client.left;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        int width = (pane.style & SBPS_STRETCH) ? stretch : pane.width + 2 * kPanePadding;
        if (i == nIndex) {
            *lpRect = CRect(x, client.top + 2, x + width, client.bottom);
            return;
        }
        x += width + kPaneGap;
    }
}

bool CMFCStatusBar::IsPaneBlank(int nIndex) const
{
    // A pane drawn with a border holds its place even when empty; spaces show nothing.
    CString text = GetPaneText(nIndex);
    // GetPaneText gives an empty string for a disabled pane, so a borderless indicator whose key
    // is off counts as blank.
    if (!(GetPaneStyle(nIndex) & SBPS_NOBORDERS) || !text.Trim().IsEmpty())
        return false;
    CRect pane;
    GetItemRect(nIndex, &pane);
    // A control shown over the pane (a progress bar) fills it.
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        if (!child->IsWindowVisible())
            continue;
        CRect rect, common;
        child->GetWindowRect(&rect);
        // The child's rectangle arrives in screen coordinates and must be converted before it can
        // meet the pane's client rectangle.
        ScreenToClient(&rect);
        if (common.IntersectRect(&rect, &pane))
            return false;
    }
    return true;
}

void CMFCStatusBar::GetPaneTextRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    CRect rect;
    GetItemRect(nIndex, &rect);
    if (nIndex >= 0 && nIndex < GetCount() && (m_panes[static_cast<std::size_t>(nIndex)].style & SBPS_STRETCH)) {
        // Stops at the first pane that shows something. If a stretching pane spans 0-300 and a
        // blank one 302-354 follows, the text may run to 354, or 348 after padding.
        for (int next = nIndex + 1; next < GetCount() && IsPaneBlank(next); ++next) {
            CRect blank;
            GetItemRect(next, &blank);
            rect.right = blank.right;
        }
    }
    rect.DeflateRect(kPanePadding, 0);
    *lpRect = rect;
}

CSize CMFCStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    CClientDC dc(this);
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    // The sample text has both a tall letter and a descender; a text height of 16 gives a bar of
    // 24. The width returned is 0, so this sets the height alone.
    int height = dc.GetTextExtent(CString(L"Ag")).cy + 8;
    dc.SelectObject(old);
    return CSize(0, height);
}

void CMFCStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    PaneCmdUI state(this);
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // One state object serves all panes, so id and index are set anew each time. Separators are
    // skipped because their text comes from messages, not from a command handler.
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = m_panes[static_cast<std::size_t>(i)].id;
        if (id == ID_SEPARATOR)
            continue;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_pOther = this;
        // A pane is never disabled for want of a handler: its text stays.
        if (!state.DoUpdate(pTarget, FALSE))
            UpdateKeyIndicator(state);
    }
}

LRESULT CMFCStatusBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar's text is its first pane's: the frame's messages and "Ready".
    if (message == WM_SETTEXT) {
        if (!m_panes.empty())
            SetPaneText(0, reinterpret_cast<LPCTSTR>(lParam));
        return TRUE;
    }
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        // Reads the stored text directly, so a disabled first pane still reports its text here.
        CString text = m_panes.empty() ? CString() : m_panes.front().text;
        if (message == WM_GETTEXTLENGTH)
            return text.GetLength();
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        int capacity = static_cast<int>(wParam);
        if (buffer == nullptr || capacity <= 0)
            return 0;
        // Room is kept for the terminating null, which the result does not count: with a capacity
        // of 5, "Ready" is cut to "Read" and 4 is returned.
        int n = std::min(capacity - 1, text.GetLength());
        std::copy(text.GetString(), text.GetString() + n, buffer);
        buffer[n] = 0;
        return n;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}

void CMFCStatusBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    // A new width moves the panes after a stretching one, so the whole bar is redrawn.
    Invalidate();
}

void CMFCStatusBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMFCVisualManager::GetInstance()->OnFillStatusBarBackground(&dc, this, client);
    CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(CMFCVisualManager::GetInstance()->GetBarTextColor());
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        if (!(pane.style & SBPS_NOBORDERS)) {
            // Swapping the light and dark edge colours makes the pane look raised or sunken.
            if (pane.style & SBPS_POPOUT)
                dc.Draw3dRect(&rect, GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
            else
                dc.Draw3dRect(&rect, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        }
        CRect text;
        // Text that runs over blank panes survives their own turn in this loop: they have no
        // border, draw only empty text or spaces, and the background mode is transparent.
        GetPaneTextRect(i, &text);
        dc.DrawText(GetPaneText(i), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(old);
}
