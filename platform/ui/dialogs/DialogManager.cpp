/*
 * Gives dialogs their keyboard handling, default button and access to controls by id.
 * IsDialogMessageW takes key messages before they are dispatched, asks the target control through
 * WM_GETDLGCODE which keys it wants, and turns the others into focus moves, clicks or WM_COMMAND.
 * DialogProc is the window procedure behind this; it keeps the default button's id in a
 * DialogState attached to the window record. The CWnd members at the end mostly forward to the
 * global functions with m_hWnd.
 */
#include "platform/ui/dialogs/DialogManager.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/base/CharClass.h"

#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"

namespace dyvex::ui {

namespace {

// Made at WM_NCCREATE and owned by the window record. The initial IDOK lets Return act as OK in a
// dialog that never named a default button.
struct DialogState : ControlState {
    int defId = IDOK;
    bool defSet = false;
};

// Looks at the control's own styles only; a hidden or disabled parent does not count.
bool Navigable(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    return r && (r->style & WS_VISIBLE) && !(r->style & WS_DISABLED);
}

// With a message the control can answer for that very key; with null it describes itself in
// general.
UINT DlgCode(HWND hwnd, MSG* msg)
{
    return static_cast<UINT>(SendMessageW(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsAutoRadio(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    // The button type is a number, not a set of flags: BS_AUTORADIOBUTTON is 9 and shares a bit
    // with BS_DEFPUSHBUTTON, which is 1. The masked value must therefore be compared as a whole.
    return r && r->wndClass && r->wndClass->proc == &ButtonProc && (r->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

// The id is stored even when no control has it; Return then sends the command without a button.
// The dialog-code tests keep check boxes and other controls from being restyled as push buttons.
void SetDefaultButton(HWND hDlg, int newId)
{
    DialogState* s = StateOf<DialogState>(hDlg);
    if (s == nullptr)
        return;
    const int oldId = s->defId;
    s->defId = newId;
    s->defSet = true;
    // The default frame moves from the old push button to the new one.
    if (HWND old = GetDlgItem(hDlg, oldId); old && oldId != newId && (DlgCode(old, nullptr) & DLGC_DEFPUSHBUTTON))
        SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (HWND now = GetDlgItem(hDlg, newId); now && (DlgCode(now, nullptr) & DLGC_UNDEFPUSHBUTTON))
        SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace

// Returns the first mnemonic in upper case, or 0. In "Save && E&xit" the pair is skipped and the
// result is X. An ampersand at the very end has no letter after it and is ignored.
wchar_t MnemonicOf(const CString& text)
{
    const int n = text.GetLength();
    for (int i = 0; i + 1 < n; ++i) {
        if (text[i] != L'&')
            continue;
        if (text[i + 1] != L'&')
            return CharClass::ToUpper(text[i + 1]);
        ++i;  // "&&" is a literal ampersand
    }
    return 0;
}

// Climbs from a nested window, such as the edit inside a combo box, to the control that the dialog
// itself holds, because tab order and groups are lists of direct children. Null when hwnd is hDlg
// itself or lies outside it.
HWND DirectChildOf(HWND hDlg, HWND hwnd)
{
    while (hwnd != nullptr) {
        HWND parent = GetParent(hwnd);
        if (parent == hDlg)
            return hwnd;
        WindowRecord* r = Record(hwnd);
        // A window that is not a child ends the climb, so it does not carry on into another
        // top-level window.
        if (r == nullptr || !r->IsChild())
            return nullptr;
        hwnd = parent;
    }
    return nullptr;
}

void GotoDlgControl(HWND hCtl)
{
    if (hCtl == nullptr)
        return;
    SetFocus(hCtl);
    // Asked again, because the control may have passed the focus on to a window inside it.
    // Whichever has it now gets its text selected, if it supports that, so typing replaces the old
    // value.
    HWND focus = GetFocus();
    if (focus && (DlgCode(focus, nullptr) & DLGC_HASSETSEL))
        SendMessageW(focus, EM_SETSEL, 0, -1);
}

// Accepts blanks around the number and after the sign, so " - 12 " gives -12, while "", "12a" and
// "1 2" fail. *value is written only on success.
bool ParseDialogInt(const CString& text, bool isSigned, long long* value)
{
    const wchar_t* p = text.GetString();
    while (*p == L' ' || *p == L'\t')
        ++p;
    bool negative = false;
    if (*p == L'-' || *p == L'+') {
        negative = *p == L'-';
        ++p;
        while (*p == L' ' || *p == L'\t')
            ++p;
    }
    if (*p < L'0' || *p > L'9')
        return false;
    unsigned long long v = 0;
    // The negative limit is one larger, so -2147483648 is accepted and 2147483648 is not. Unsigned
    // numbers go up to 4294967295.
    const unsigned long long limit = isSigned ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + static_cast<unsigned>(*p - L'0');
        // Tested after every digit, so v stays far below the 64-bit range however long the text
        // is.
        if (v > limit)
            return false;
        ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    if (*p != 0)
        return false;
    // An unsigned number may carry a minus sign only if it is zero: "-0" passes and "-5" fails.
    if (negative && !isSigned && v != 0)
        return false;
    *value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        // Made with the window's first messages, so the default id can be set and read as soon as
        // controls exist. StateOf is still tested for null elsewhere.
        r->controlState = std::make_unique<DialogState>();
        return TRUE;
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // Closing is the same as pressing Cancel, and the window is not destroyed here. Without a
        // Cancel button lParam is 0, which CDialog::OnCommand treats as the dialog's own command.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case DM_GETDEFID: {
        DialogState* s = StateOf<DialogState>(hwnd);
        if (s == nullptr)
            return 0;
        // The id shares the result with DC_HASDEFID, so only its low 16 bits are returned.
        return MAKELRESULT(static_cast<WORD>(s->defId), DC_HASDEFID);
    }
    case DM_SETDEFID:
        SetDefaultButton(hwnd, static_cast<int>(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero low word of lParam means that wParam is the control's handle; otherwise wParam
        // gives the direction, nonzero for back.
        if (LOWORD(lParam))
            target = reinterpret_cast<HWND>(wParam);
        else
            target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        GotoDlgControl(target);
        return 0;
    }
    case WM_SETFOCUS:
        // The dialog hands the focus on to its first tab stop. Without one the target is null and
        // the dialog keeps the focus.
        GotoDlgControl(GetNextDlgTabItem(hwnd, nullptr, FALSE));
        return 0;
    case WM_ERASEBKGND: {
        // The dialog's own colour request chooses its background; hollow leaves it.
        const ControlColours colours = AskControlColours(hwnd, WM_CTLCOLORDLG, reinterpret_cast<HDC>(wParam));
        // The colour request runs the program's handlers, which may destroy the window, so the
        // record is fetched again before it is used.
        if ((r = Record(hwnd)) == nullptr || colours.hollow)
            return 1;
        // While painting, only the region being painted is filled; at other times the whole client
        // area is.
        if (const QRegion area = r->inPaint ? r->paintRegion : ClientRegion(*r); !area.isEmpty())
            FillImageWithBrush(EnsureSurface(*r), area, colours.brush);
        return 1;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

using namespace dyvex::ui;

// Child order is tab order, and only direct children are considered. A null hCtl, or one outside
// the dialog, gives the first tab stop, or the last when going back.
HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    WindowRecord* d = Record(hDlg);
    if (d == nullptr)
        return nullptr;
    std::vector<HWND> stops;
    for (HWND c : d->children) {
        WindowRecord* r = Record(c);
        if (r && (r->style & WS_TABSTOP) && Navigable(c))
            stops.push_back(c);
    }
    if (stops.empty())
        return nullptr;
    HWND from = DirectChildOf(hDlg, hCtl);
    const std::vector<HWND>& all = d->children;
    auto pos = from ? std::find(all.begin(), all.end(), from) : all.end();
    if (pos == all.end())
        return bPrevious ? stops.back() : stops.front();
    // Walk the children from the current one, wrapping round, to the next tab stop.
    const int n = static_cast<int>(all.size());
    const int at = static_cast<int>(pos - all.begin());
    for (int k = 1; k <= n; ++k) {
        // Adding n × 2 keeps the left operand positive, since % would keep a minus sign: with 5
        // children, at 1 and k 3, going back gives (1 - 3 + 10) % 5 = 3. k runs up to n, so a lone
        // tab stop finds itself again.
        const int i = bPrevious ? (at - k + n * 2) % n : (at + k) % n;
        HWND c = all[static_cast<size_t>(i)];
        WindowRecord* r = Record(c);
        if (r && (r->style & WS_TABSTOP) && Navigable(c))
            return c;
    }
    return from;
}

// Moves within the group that GroupMembers returns and wraps round at its ends. Tab stops play no
// part here, only whether a member is visible and enabled. When no other member qualifies, the
// starting control comes back.
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    HWND from = DirectChildOf(hDlg, hCtl);
    if (from == nullptr)
        return nullptr;
    std::vector<HWND> group = GroupMembers(from);
    auto pos = std::find(group.begin(), group.end(), from);
    if (pos == group.end())
        return from;
    const int n = static_cast<int>(group.size());
    const int at = static_cast<int>(pos - group.begin());
    for (int k = 1; k <= n; ++k) {
        const int i = bPrevious ? (at - k + n * 2) % n : (at + k) % n;
        if (Navigable(group[static_cast<size_t>(i)]))
            return group[static_cast<size_t>(i)];
    }
    return from;
}

namespace {

// Whether a control shows ch as its mnemonic; statics without SS_NOPREFIX only.
bool HasMnemonic(HWND hwnd, wchar_t ch)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr || r->wndClass == nullptr)
        return false;
    if (r->wndClass->proc == &StaticProc && (r->style & SS_NOPREFIX))
        return false;
    // Only statics and buttons draw a mnemonic; an ampersand in an edit's text is just text.
    if (r->wndClass->proc != &StaticProc && r->wndClass->proc != &ButtonProc)
        return false;
    return MnemonicOf(r->text) == ch;
}

// The mnemonic ch typed in a dialog: the first control after the focus (wrapping round)
// that shows it. A button is focused and clicked; a label or group box hands the focus
// to the next tab stop after it. When
// several buttons share the mnemonic the focus moves between them and nothing is
// clicked. False when no control shows it.
bool RunMnemonic(HWND hDlg, HWND focus, wchar_t ch)
{
    WindowRecord* d = Record(hDlg);
    if (d == nullptr || ch == 0)
        return false;
    // A copy, because the messages sent below run handlers that may add or remove children.
    const std::vector<HWND> all = d->children;
    const int n = static_cast<int>(all.size());
    const HWND from = DirectChildOf(hDlg, focus);
    auto pos = std::find(all.begin(), all.end(), from);
    // With -1 the walk starts at index 0, so a focus outside the controls searches from the
    // beginning.
    const int at = pos == all.end() ? -1 : static_cast<int>(pos - all.begin());
    std::vector<HWND> matches;
    for (int k = 1; k <= n; ++k) {
        HWND c = all[static_cast<size_t>(((at + k) % n + n) % n)];
        // Matches are gathered in order of distance after the focus, with the focused control
        // last. That is why pressing a shared mnemonic repeatedly moves from one button to the
        // next.
        if (Navigable(c) && HasMnemonic(c, ch))
            matches.push_back(c);
    }
    if (matches.empty())
        return false;
    HWND hit = matches.front();
    const UINT code = DlgCode(hit, nullptr);
    if (code & DLGC_STATIC) {
        // A label: the control it names is the next tab stop after it.
        if (HWND next = GetNextDlgTabItem(hDlg, hit, FALSE); next && next != hit)
            GotoDlgControl(next);
        // The key counts as handled even when no tab stop could take the focus.
        return true;
    }
    const int buttons = static_cast<int>(std::count_if(matches.begin(), matches.end(), [](HWND c) {
        return (DlgCode(c, nullptr) & DLGC_BUTTON) != 0;
    }));
    if (buttons > 1) {
        GotoDlgControl(hit);
        return true;
    }
    // The focus moves first, so the control being left can react to losing it before the click
    // runs its command.
    GotoDlgControl(hit);
    SendMessageW(hit, BM_CLICK, 0, 0);
    return true;
}

}  // namespace

// TRUE means the message is used up and must not be dispatched; FALSE leaves it to the caller.
// Messages for windows outside hDlg, and all but three key messages, are refused at once.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (lpMsg == nullptr || !IsWindow(hDlg))
        return FALSE;
    if (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))
        return FALSE;
    const UINT message = lpMsg->message;
    if (message != WM_KEYDOWN && message != WM_CHAR && message != WM_SYSCHAR)
        return FALSE;
    HWND focus = lpMsg->hwnd;
    const UINT code = DlgCode(focus, lpMsg);
    const UINT key = static_cast<UINT>(lpMsg->wParam);
    // Alt+mnemonic anywhere; the bare letter only where the focus takes no characters.
    if (message == WM_SYSCHAR)
        return RunMnemonic(hDlg, focus, CharClass::ToUpper(static_cast<wchar_t>(key))) ? TRUE : FALSE;
    // Codes up to 32 are control characters and the space, which cannot be mnemonics.
    if (message == WM_CHAR && key > 32 && !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
        RunMnemonic(hDlg, focus, CharClass::ToUpper(static_cast<wchar_t>(key))))
        return TRUE;
    if (message == WM_CHAR) {
        // The characters of the keys the dialog takes go nowhere.
        if (key == 9)
            return (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) ? FALSE : TRUE;
        if (key == 13 || key == 27)
            return (code & DLGC_WANTALLKEYS) ? FALSE : TRUE;
        return FALSE;
    }
    // A control that wants all keys gets even Escape and Return, so the dialog cannot be closed
    // from the keyboard while it has the focus.
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (key) {
    case VK_TAB: {
        // Ctrl+Tab is left to others, such as a tabbed parent.
        if ((code & DLGC_WANTTAB) || ctrl)
            return FALSE;
        const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        GotoDlgControl(GetNextDlgTabItem(hDlg, focus, back ? TRUE : FALSE));
        return TRUE;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return FALSE;
        HWND next = GetNextDlgGroupItem(hDlg, focus, (key == VK_LEFT || key == VK_UP) ? TRUE : FALSE);
        // Nothing else in the group can take the focus, yet the key is still used up.
        if (next == nullptr || next == DirectChildOf(hDlg, focus))
            return TRUE;
        GotoDlgControl(next);
        // An automatic radio button is also clicked, so the selection follows the arrow keys;
        // other controls only get the focus.
        if (IsAutoRadio(next))
            SendMessageW(next, BM_CLICK, 0, 0);
        return TRUE;
    }
    case VK_RETURN: {
        // A focused push button is pressed itself, whichever button is the default.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            if (IsWindowEnabled(focus))
                SendMessageW(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        const LRESULT def = SendMessageW(hDlg, DM_GETDEFID, 0, 0);
        // A window whose procedure does not answer DM_GETDEFID falls back to IDOK.
        const int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND button = GetDlgItem(hDlg, id);
        // A disabled default button swallows the key, so Return cannot run a command that the
        // dialog has switched off.
        if (button && !IsWindowEnabled(button))
            return TRUE;
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE: {
        // Works like Return, but always for IDCANCEL. Without such a button the command is still
        // sent, with lParam 0.
        HWND button = GetDlgItem(hDlg, IDCANCEL);
        if (button && !IsWindowEnabled(button))
            return TRUE;
        SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// A missing control gives 0, which cannot be told from a real answer of 0.
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr) {
        // The buffer becomes an empty string when the control is missing, so the caller never
        // reads old contents.
        if (lpString && cchMax > 0)
            *lpString = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

// Zero is both a valid number and the failure result; only lpTranslated tells them apart. A signed
// value comes back in unsigned form, -5 as 4294967291, and the caller casts it.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned)
{
    if (lpTranslated)
        *lpTranslated = FALSE;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr)
        return 0;
    CString text;
    CWnd::FromHandle(item)->GetWindowText(text);
    long long v = 0;
    if (!ParseDialogInt(text, bSigned != FALSE, &v))
        return 0;
    if (lpTranslated)
        *lpTranslated = TRUE;
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned)
{
    // Room enough for the longest text, "-2147483648", which takes 11 characters and the
    // terminator.
    wchar_t buf[16];
    if (bSigned)
        swprintf(buf, 16, L"%d", static_cast<int>(uValue));
    else
        swprintf(buf, 16, L"%u", uValue);
    return SetDlgItemTextW(hDlg, nIDDlgItem, buf);
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (item == nullptr)
        return FALSE;
    SendMessageW(item, BM_SETCHECK, uCheck, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND hDlg, int nIDButton)
{
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

// Each id in the range is set or cleared, and gaps are skipped. If nIDCheckButton lies outside the
// range, every button found is cleared.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (HWND item = GetDlgItem(hDlg, id))
            SendMessageW(item, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// ---- The dialog-item members of CWnd ---------------------------------------------------------

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextW(m_hWnd, nID, lpszString); }

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    // Emptied first, so a missing control leaves an empty string rather than the old text.
    rString.Empty();
    HWND item = ::GetDlgItem(m_hWnd, nID);
    if (item == nullptr)
        return 0;
    FromHandle(item)->GetWindowText(rString);
    return rString.GetLength();
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}

// Returns the first checked id in the range; 0 means none is checked.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id) {
        if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED)
            return id;
    }
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
}

// A null pWndCtl asks for the first tab stop, or for the last one when bPrevious is set.
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : nullptr, bPrevious));
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    // Called after Attach, so an override already finds m_hWnd set and can send messages to the
    // control.
    PreSubclassWindow();
    return TRUE;
}

// FALSE when there is no parent or no control with that id, and then nothing is attached.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND item = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    return Detach();
}

// An empty hook for derived classes to set up a control that they have just been attached to.
void CWnd::PreSubclassWindow() {}
