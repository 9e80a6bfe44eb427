#include "platform/ui/frames/MFCToolBar.h"

#include "platform/base/CmdUI.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

IMPLEMENT_DYNAMIC(CMFCToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CMFCToolBar)

const UINT AFX_WM_RESETTOOLBAR = RegisterWindowMessageW(L"AFX_WM_RESETTOOLBAR");

BEGIN_MESSAGE_MAP(CMFCToolBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {
constexpr int kSeparatorWidth = 8;

class ButtonCmdUI : public CCmdUI {
public:
    explicit ButtonCmdUI(CMFCToolBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        m_bar->SetButtonStyle(static_cast<int>(m_nIndex), bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
        CCmdUI::Enable(bOn);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        m_bar->SetButtonStyle(static_cast<int>(m_nIndex), nCheck ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
        CCmdUI::SetCheck(nCheck);
    }
    void SetText(LPCTSTR) override {}

private:
    CMFCToolBar* m_bar;
};
}  // namespace

CMFCToolBar::CMFCToolBar()
{
    m_dwStyle = CBRS_TOP;
}

BOOL CMFCToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    return Create(pParentWnd, dwStyle, nID);
}

BOOL CMFCToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_TOP;
    m_pOwnerFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (!CControlBar::CreateEx(0, nullptr, L"", WS_CHILD | (dwStyle & WS_VISIBLE), CRect(0, 0, 0, 0), pParentWnd,
                               nID))
        return FALSE;
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    return TRUE;
}

BOOL CMFCToolBar::LoadToolBar(UINT nIDResource)
{
    const dyvex::ToolbarResource* resource =
        dyvex::FindToolbarResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    if (resource == nullptr)
        return FALSE;
    m_sizeButton = CSize(resource->buttonWidth + 7, resource->buttonHeight + 7);
    if (!SetButtons(resource->items.data(), static_cast<int>(resource->items.size())))
        return FALSE;
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(AFX_WM_RESETTOOLBAR, nIDResource, 0);
    return TRUE;
}

BOOL CMFCToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    m_buttons.clear();
    for (int i = 0; i < nIDCount && lpIDArray; ++i) {
        Button button;
        button.id = lpIDArray[i];
        button.style = button.id == ID_SEPARATOR ? TBBS_SEPARATOR : TBBS_BUTTON;
        m_buttons.push_back(button);
    }
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    Invalidate();
    return TRUE;
}

UINT CMFCToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].id : 0;
}

int CMFCToolBar::CommandToIndex(UINT nIDFind) const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == nIDFind && nIDFind != ID_SEPARATOR)
            return static_cast<int>(i);
    return -1;
}

void CMFCToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = CRect(0, 0, 0, 0);
    int x = 2;
    for (int i = 0; i < GetCount(); ++i) {
        const bool separator = m_buttons[static_cast<std::size_t>(i)].style & TBBS_SEPARATOR;
        int width = separator ? kSeparatorWidth : m_sizeButton.cx;
        if (i == nIndex) {
            *lpRect = CRect(x, 2, x + width, 2 + m_sizeButton.cy);
            return;
        }
        x += width;
    }
}

UINT CMFCToolBar::GetButtonStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<std::size_t>(nIndex)].style : 0;
}

void CMFCToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount() || m_buttons[static_cast<std::size_t>(nIndex)].style == nStyle)
        return;
    m_buttons[static_cast<std::size_t>(nIndex)].style = nStyle;
    Invalidate();
}

CString CMFCToolBar::GetButtonTooltip(int nIndex) const
{
    CString text;
    if (!text.LoadString(GetItemID(nIndex)))
        return CString();
    int nl = text.Find(L'\n');
    return nl < 0 ? CString() : text.Mid(nl + 1);
}

int CMFCToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        if (rect.PtInRect(point))
            return i;
    }
    return -1;
}

CSize CMFCToolBar::CalcFixedLayout(BOOL, BOOL)
{
    return CSize(0, m_sizeButton.cy + 4);
}

void CMFCToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    ButtonCmdUI state(this);
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        const Button& button = m_buttons[static_cast<std::size_t>(i)];
        if (button.style & TBBS_SEPARATOR)
            continue;
        state.m_nID = button.id;
        state.m_nIndex = static_cast<UINT>(i);
        state.DoUpdate(m_bRouteViaFrame ? static_cast<CCmdTarget*>(pTarget) : this, bDisableIfNoHndler);
    }
}

void CMFCToolBar::OnLButtonDown(UINT, CPoint point)
{
    int index = HitTest(point);
    if (index < 0)
        return;
    const Button& button = m_buttons[static_cast<std::size_t>(index)];
    if (button.style & (TBBS_SEPARATOR | TBBS_DISABLED))
        return;
    // As a menu command: the receiver's update pass is asked again before it runs.
    CWnd* target = m_bRouteViaFrame ? static_cast<CWnd*>(GetDockingFrame()) : this;
    if (target)
        target->SendMessage(WM_COMMAND, MAKEWPARAM(button.id, 0), 0);
}

void CMFCToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        const Button& button = m_buttons[static_cast<std::size_t>(i)];
        if (button.style & TBBS_SEPARATOR) {
            int x = rect.CenterPoint().x;
            dc.FillSolidRect(x, rect.top + 2, 1, rect.Height() - 4, GetSysColor(COLOR_3DSHADOW));
            continue;
        }
        if (button.style & TBBS_CHECKED)
            dc.Draw3dRect(&rect, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
        CRect face = rect;
        face.DeflateRect(4, 4);
        dc.FillSolidRect(&face, GetSysColor((button.style & TBBS_DISABLED) ? COLOR_3DSHADOW : COLOR_BTNTEXT));
    }
}
