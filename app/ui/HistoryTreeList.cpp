#include "app/ui/HistoryTreeList.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "app/StartPageModel.h"
#include "platform/base/Messages.h"
#include "settings/AppSettings.h"

IMPLEMENT_DYNAMIC(CHistoryTreeList, CTreeCtrl)

BEGIN_MESSAGE_MAP(CHistoryTreeList, CTreeCtrl)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_NOTIFY_EX_RANGE(TTN_GETDISPINFOW, 1, 0x7FFFFFFF, &CHistoryTreeList::OnNeedToolTipText)
END_MESSAGE_MAP()

CHistoryTreeList::CHistoryTreeList() = default;
CHistoryTreeList::~CHistoryTreeList() = default;

void CHistoryTreeList::PreSubclassWindow()
{
    CTreeCtrl::PreSubclassWindow();
    // The tree's own tip shows only cut-off labels; this one shows the paths.
    ModifyStyle(0, TVS_NOTOOLTIPS);
    m_ToolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX);
    m_ToolTip.Activate(TRUE);
}

HTREEITEM CHistoryTreeList::NodeAt(CPoint point) const
{
    UINT flags = 0;
    HTREEITEM node = HitTest(point, &flags);
    return node && (flags & TVHT_ONITEM) ? node : nullptr;
}

CString CHistoryTreeList::ToolTipText(HTREEITEM node) const
{
    if (node == nullptr)
        return CString();
    auto* item = reinterpret_cast<const THistoryItem*>(GetItemData(node));
    return item ? dyvex::start::CutHistoryToolTip(dyvex::start::BuildHistoryToolTip(*item)) : CString();
}

void CHistoryTreeList::FollowPointer(CPoint point)
{
    HTREEITEM node = NodeAt(point);
    if (node != m_ToolNode) {
        // One tool at a time, named by its node, so that moving to another node asks
        // the tip for a new text.
        if (m_ToolNode)
            m_ToolTip.DelTool(this, m_ToolId);
        m_ToolNode = node;
        if (node) {
            m_ToolId = m_ToolId % 0x7FFFFFFE + 1;
            CRect rect;
            GetItemRect(node, &rect, TRUE);
            m_ToolTip.AddTool(this, LPSTR_TEXTCALLBACK, &rect, m_ToolId);
        }
    } else if (node) {
        // The tree may have scrolled under the pointer.
        CRect rect;
        GetItemRect(node, &rect, TRUE);
        m_ToolTip.SetToolRect(this, m_ToolId, &rect);
    }
}

void CHistoryTreeList::OnMouseMove(UINT, CPoint point)
{
    if (m_ToolTip.GetSafeHwnd()) {
        FollowPointer(point);
        RelayToTip(WM_MOUSEMOVE, point);
    }
    Default();
}

void CHistoryTreeList::RelayToTip(UINT message, CPoint point)
{
    if (!m_ToolTip.GetSafeHwnd())
        return;
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(point.x, point.y);
    m_ToolTip.RelayEvent(&msg);
}

void CHistoryTreeList::OnLButtonDown(UINT, CPoint point)
{
    // A press takes the tip away: what the click opens is not to lie under it.
    RelayToTip(WM_LBUTTONDOWN, point);
    Default();
}

void CHistoryTreeList::OnRButtonDown(UINT, CPoint point)
{
    RelayToTip(WM_RBUTTONDOWN, point);
    Default();
}

BOOL CHistoryTreeList::OnNeedToolTipText(UINT id, NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    if ((info->uFlags & TTF_IDISHWND) || id != m_ToolId)
        return FALSE; // the tree as a whole, or a tool gone meanwhile
    const CString text = ToolTipText(m_ToolNode);
    const int length = std::min(text.GetLength(), static_cast<int>(std::size(info->szText)) - 1);
    wmemcpy(info->szText, text.GetString(), static_cast<size_t>(length));
    info->szText[length] = L'\0';
    info->lpszText = info->szText;
    return TRUE;
}
