/*
 * Two classes work together here: the combo box hands its drop-down list to m_list, and m_list
 * shows a tip over entries wider than their row. The handover happens in OnCtlColor, and
 * PreSubclassWindow then creates the tip window. Mouse moves choose the entry, put its text in
 * m_toolInfo and activate the tip; a repeating timer takes it down once the cursor is gone. When
 * the box is destroyed it detaches m_list first. The remaining handlers deal with the text field
 * and depend on m_dropOnEmpty.
 */
#include "controls/AutoFilterComboBox.h"

#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/gdi/DC.h"

// ---- CToolTipListBox --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CToolTipListBox, CListBox)

BEGIN_MESSAGE_MAP(CToolTipListBox, CListBox)
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolTipListBox::CToolTipListBox() = default;

CToolTipListBox::~CToolTipListBox()
{
    // A hidden tip goes with the list that owns it; a shown one is taken down here.
    if (m_tip != nullptr && ::IsWindow(m_tip) && ::IsWindowVisible(m_tip))
        ::DestroyWindow(m_tip);
}

void CToolTipListBox::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    CreateTip();
}

// The tip is a tracking tool: it appears where and when OnMouseMove says, not by the control's own
// hover timing. m_toolInfo stays a member because the later messages identify the tool by the
// window handle and id stored in it.
void CToolTipListBox::CreateTip()
{
    m_tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    if (m_tip == nullptr)
        return;
    m_toolInfo = {};
    m_toolInfo.cbSize = sizeof(m_toolInfo);
    // TTF_TRACK leaves showing to TTM_TRACKACTIVATE, and TTF_TRANSPARENT passes mouse messages
    // through the tip to the list below it.
    m_toolInfo.uFlags = TTF_TRACK | TTF_TRANSPARENT;
    m_toolInfo.hwnd = m_hWnd;
    m_toolInfo.lpszText = const_cast<LPWSTR>(L"");
    ::SendMessageW(m_tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
    ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, 0x7FFF);
    ::SendMessageW(m_tip, TTM_SETTIPBKCOLOR, GetSysColor(COLOR_HIGHLIGHT), 0);
    ::SendMessageW(m_tip, TTM_SETTIPTEXTCOLOR, GetSysColor(COLOR_HIGHLIGHTTEXT), 0);
    RECT margins{0, -1, 0, -1};
    ::SendMessageW(m_tip, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margins));
    ::SendMessageW(m_tip, WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    if (CWnd* tip = CWnd::FromHandle(m_tip))
        tip->ModifyStyle(WS_BORDER, 0);
}

// m_tipActive records the last request, whether or not a tip window exists.
void CToolTipListBox::ActivateTip(bool active)
{
    m_tipActive = active;
    if (m_tip != nullptr)
        ::SendMessageW(m_tip, TTM_TRACKACTIVATE, active ? TRUE : FALSE, reinterpret_cast<LPARAM>(&m_toolInfo));
}

void CToolTipListBox::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    bool shown = false;
    if (client.PtInRect(point)) {
        // The low word of the answer is the nearest entry and the high word is nonzero when the
        // point lies outside the list. The comparison with GetCount also rejects the index
        // returned for an empty list.
        const auto hit = static_cast<DWORD>(SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y)));
        const int index = LOWORD(hit);
        if (HIWORD(hit) == 0 && index < GetCount()) {
            GetText(index, m_tipText);
            CRect item;
            SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
            ClientToScreen(&item);
            // The text is measured in the list's own font, since a fresh device context starts
            // with the system font and would give another width.
            CClientDC dc(this);
            auto font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
            CFont* old = dc.SelectObject(CFont::FromHandle(font ? font : dyvex::GetDefaultGuiFont()));
            const CSize extent = dc.GetTextExtent(m_tipText);
            dc.SelectObject(old);
            // The tip shows once the text exceeds the row width less 3 pixels: in a row 100 wide,
            // a text of 97 gets none and one of 98 does.
            if (item.Width() - 3 < extent.cx && m_tip != nullptr) {
                // The tool points into m_tipText's buffer, so that string has to be a member that
                // outlives this call.
                m_toolInfo.lpszText = const_cast<LPWSTR>(m_tipText.GetString());
                ::SendMessageW(m_tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&m_toolInfo));
                ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(item.left, item.top));
                ActivateTip(true);
                // No mouse move arrives once the cursor has left the list, so the timer has to
                // notice it. Setting it again under the same id restarts it instead of adding a
                // second one.
                SetTimer(kHideTimer, kHideTimerMs);
                shown = true;
            }
        }
    }
    if (!shown)
        ActivateTip(false);
    Default();
}

void CToolTipListBox::OnTimer(UINT_PTR nIDEvent)
{
    // Timers with another id are passed on, as the list box may run its own.
    if (nIDEvent != kHideTimer) {
        Default();
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // The style test covers a list that was closed while the cursor still rests on the place where
    // it was.
    if (!client.PtInRect(cursor) || (GetStyle() & WS_VISIBLE) == 0) {
        KillTimer(kHideTimer);
        ActivateTip(false);
    }
}

void CToolTipListBox::OnDestroy()
{
    KillTimer(kHideTimer);
    Default();
}

// ---- CAutoFilterComboBox ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CAutoFilterComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CAutoFilterComboBox, CComboBox)
ON_CONTROL_REFLECT(CBN_EDITUPDATE, &CAutoFilterComboBox::OnEditUpdate)
ON_CONTROL_REFLECT(CBN_DROPDOWN, &CAutoFilterComboBox::OnDropDown)
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoFilterComboBox::CAutoFilterComboBox() = default;

CAutoFilterComboBox::CAutoFilterComboBox(bool dropOnEmpty, bool tooltipList)
    : m_dropOnEmpty(dropOnEmpty), m_tooltipList(tooltipList)
{
}

int CAutoFilterComboBox::AddUniqueString(const CString& text, BOOL caseSensitive)
{
    const int count = GetCount();
    if (count > 0) {
        CString entry;
        for (int i = 0; i < count; ++i) {
            GetLBText(i, entry);
            const bool equal = text.IsEmpty()
                                   ? entry.IsEmpty()
                                   : (caseSensitive ? entry == text : entry.CompareNoCase(text) == 0);
            if (equal)
                return 0;
        }
    }
    AddString(text);
    return 1;
}

void CAutoFilterComboBox::OnEditUpdate()
{
    if (!m_dropOnEmpty)
        return;
    if (GetWindowTextLength() == 0) {
        ShowDropDown(TRUE);
        SetWindowText(L"");
    } else {
        Invalidate();
    }
}

BOOL CAutoFilterComboBox::PreTranslateMessage(MSG* pMsg)
{
    // GetEditSel packs the start of the selection in the low word and its end in the high word:
    // five characters fully selected give 0 and 5. The message is changed in place, before the
    // base class and the edit see it.
    if (m_dropOnEmpty && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_BACK) {
        const DWORD sel = GetEditSel();
        if (LOWORD(sel) == 0 && static_cast<int>(HIWORD(sel)) == GetWindowTextLength())
            pMsg->wParam = VK_DELETE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}

void CAutoFilterComboBox::OnDropDown() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

HBRUSH CAutoFilterComboBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
    // The system creates the list itself, and its window first becomes known here. The null test
    // lets the takeover happen once; a second SubclassWindow on an attached object would break it.
    if (nCtlColor == CTLCOLOR_LISTBOX && m_tooltipList && m_list.m_hWnd == nullptr && pWnd != nullptr)
        m_list.SubclassWindow(pWnd->m_hWnd);
    return brush;
}

void CAutoFilterComboBox::OnDestroy()
{
    // The list gets its own window procedure back while its window still exists, before the box is
    // torn down.
    if (m_list.m_hWnd != nullptr)
        m_list.UnsubclassWindow();
    Default();
}
