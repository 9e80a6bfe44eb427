/*
 * Builds a dialog window from a template and runs it modally or modelessly. Both ways meet in
 * CreateFromTemplate, which measures the dialog font, sizes and places the window, makes the
 * controls and sends WM_INITDIALOG. DoModal then offers the dialog to the responders and runs a
 * nested loop only if they decline, while Create leaves the window to the caller's loop. EndDialog
 * only records the result and stops the loop, and DoModal destroys the window afterwards. Handlers
 * run at many of these steps and may end or destroy the dialog, so m_ended and IsWindow are tested
 * again after them.
 */
#include "platform/ui/dialogs/Dialog.h"

#include <QWidget>

#include "platform/base/Resources.h"
#include "platform/base/Responder.h"
#include "platform/ui/core/MessageLoop.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CRect DialogUnitsToPixels(int x, int y, int cx, int cy, CSize base)
{
    // MulDiv rounds to nearest, and the width is converted apart from the position, so equal
    // template widths give equal pixel widths. With base.cx 6, x 7 and cx 7, left is 11 (10.5
    // rounded) and right is 11 + 11 = 22; MapDialogRect, which converts the edge 14 itself, gives
    // 21.
    const int left = MulDiv(x, base.cx, 4);
    const int top = MulDiv(y, base.cy, 8);
    return CRect(left, top, left + MulDiv(cx, base.cx, 4), top + MulDiv(cy, base.cy, 8));
}

namespace {

// What the frames this layer draws round a window of these styles add to its client
// size (a caption's frame is the window manager's). Scroll bars are not counted: they
// take their room from the client area, as they do from a template's.
CSize FrameSize(DWORD style, DWORD exStyle)
{
    dyvex::ui::WindowRecord probe;
    probe.style = style;
    probe.exStyle = exStyle;
    probe.ownScrollBars = true;
    const dyvex::ui::Insets in = dyvex::ui::NonClientInsets(probe);
    return CSize(in.left + in.right, in.top + in.bottom);
}

// The string has 52 letters, so extent.cx / 26 is twice the average width, and adding 1 before
// halving rounds that average up. An extent of 338 gives 13, then 14 / 2 = 7. The lower bound of 1
// keeps a failed measurement from shrinking every control to nothing.
CSize MeasureBaseUnits(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{0, 0};
    GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The old font goes back first, so the caller's font is in no device context when it is
    // deleted later.
    SelectObject(dc, old);
    DeleteDC(dc);
    return CSize(std::max<LONG>(1, (extent.cx / 26 + 1) / 2), std::max<LONG>(1, tm.tmHeight));
}

// The caller owns the returned font and must delete it. A negative lfHeight asks for character
// height rather than cell height, counted at 96 dots per inch: 8 points give 8 × 96 / 72 = 10.67,
// so -11. A size of zero or less counts as 8.
HFONT CreateDialogFont(const dyvex::DialogTemplate& t)
{
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(t.fontSize > 0 ? t.fontSize : 8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    const CString face = t.fontName.IsEmpty() ? CString(L"MS Shell Dlg") : t.fontName;
    // Copying at most LF_FACESIZE - 1 characters leaves the last zero of lf in place, so a long
    // face name is cut but still terminated.
    wcsncpy(lf.lfFaceName, face.GetString(), LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
}

}  // namespace

HFONT dyvex::ui::CreateTemplateFont(const dyvex::DialogTemplate& t)
{
    return CreateDialogFont(t);
}

CSize dyvex::ui::MeasureTemplateBaseUnits(HFONT font)
{
    return MeasureBaseUnits(font);
}

bool dyvex::ui::CreateTemplateItems(HWND self, const dyvex::DialogTemplate& t, HFONT font, CSize baseUnits)
{
    int defId = 0;
    for (const dyvex::DialogItem& item : t.items) {
        const CRect rc = DialogUnitsToPixels(item.x, item.y, item.cx, item.cy, baseUnits);
        HWND hwnd = CreateWindowExW(item.exStyle, item.className, item.text, item.style | WS_CHILD | WS_VISIBLE,
                                    rc.left, rc.top, rc.Width(), rc.Height(), self,
                                    reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
        // Creating a control can run handlers that destroy the dialog. The rest of the items would
        // then have no parent, so the caller is told to stop.
        if (!IsWindow(self))
            return false;
        // A control that cannot be made is skipped, and the dialog opens without it.
        if (hwnd == nullptr)
            continue;
        ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (const CString& entry : item.initialItems) {
            const bool list = item.className == dyvex::DialogClass::kListBox;
            ::SendMessageW(hwnd, list ? LB_ADDSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.GetString()));
        }
        // The first default push button wins. defId 0 means none was found yet, so a button whose
        // id is 0 cannot become the default here.
        if (item.className == dyvex::DialogClass::kButton && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && defId == 0)
            defId = item.id;
    }
    // Sent after the loop because the handler looks the button up by id to give it the default
    // frame, so it must exist by then.
    if (defId != 0)
        ::SendMessageW(self, DM_SETDEFID, static_cast<WPARAM>(defId), 0);
    return true;
}

// cx and cy are dialog units, as in a resource; CreateFromTemplate turns them into pixels.
dyvex::DialogTemplate dyvex::ui::ModalDialogTemplate(LPCWSTR caption, int cx, int cy)
{
    dyvex::DialogTemplate t;
    t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    return t;
}

const dyvex::DialogTemplate* dyvex::ui::FindTemplateFor(const dyvex::DialogTemplate* own, LPCTSTR name)
{
    if (own != nullptr)
        return own;
    if (name == nullptr)
        return nullptr;
    return dyvex::FindDialogResource(AfxGetResourceHandle(), name);
}

CDialog::CDialog() = default;

// The numeric id travels as a fake string pointer, so both kinds of name share one lookup path.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEW(nIDTemplate)), m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate)
{
    m_nIDHelp = nIDTemplate;
}

// Only the pointer is kept, so a real string must stay valid until the dialog has been created.
CDialog::CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd)
{
    if (IS_INTRESOURCE(lpszTemplateName))
        m_nIDTemplate = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(lpszTemplateName));
}

// The window goes before the font, since its controls still use the font. By now the derived part
// of the object is gone, so virtual calls made during the destruction no longer reach a derived
// class's overrides.
CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
    if (m_font)
        DeleteObject(m_font);
}

// The template is copied, so the caller's may go away. From then on it takes precedence over any
// resource name in FindTemplate.
void CDialog::SetTemplate(const dyvex::DialogTemplate& dialogTemplate)
{
    m_ownTemplate = dialogTemplate;
    m_hasOwnTemplate = true;
}

const dyvex::DialogTemplate* CDialog::FindTemplate() const
{
    return dyvex::ui::FindTemplateFor(m_hasOwnTemplate ? &m_ownTemplate : nullptr, m_lpszTemplateName);
}

// Shared by DoModal and CreateIndirect. It returns FALSE also when a handler destroyed the window
// along the way, so TRUE means that the window still exists.
BOOL CDialog::CreateFromTemplate(const dyvex::DialogTemplate& t, HWND hWndParent)
{
    if (m_hWnd != nullptr)
        return FALSE;
    // The same object can be run again after its window is gone; the font of the earlier run is
    // released here.
    if (m_font)
        DeleteObject(m_font);
    m_font = CreateDialogFont(t);
    m_baseUnits = MeasureBaseUnits(m_font);

    const bool control = (t.style & DS_CONTROL) != 0;
    // The window is made hidden whatever the template says, so the user does not see controls
    // being added and filled. The callers show it afterwards.
    DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
    if (control)
        style = (style & ~static_cast<DWORD>(WS_POPUP)) | WS_CHILD;
    else
        style &= ~static_cast<DWORD>(WS_CHILD);
    // The position also counts in dialog units. For a DS_CONTROL template it stays relative to the
    // parent and is used as it is.
    const CRect client = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy, m_baseUnits);
    // The template gives the client area: the window is that plus its frame.
    const CSize frame = FrameSize(style, t.exStyle);
    const CSize size(client.Width() + frame.cx, client.Height() + frame.cy);
    CPoint origin = client.TopLeft();
    if (!control) {
        // Centred on the owner (or the screen) unless the template places it.
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        HWND owner = hWndParent ? dyvex::ui::Record(hWndParent) ? GetAncestorTopLevel(hWndParent) : nullptr : nullptr;
        if (owner)
            ::GetWindowRect(owner, &area);
        if ((t.style & DS_CENTER) || (t.x == 0 && t.y == 0) || owner == nullptr) {
            // Centred on whole window sizes, frame included: a 400 wide dialog on a screen 1920
            // wide starts at (1920 - 400) / 2 = 760.
            origin.x = area.left + (area.right - area.left - size.cx) / 2;
            origin.y = area.top + (area.bottom - area.top - size.cy) / 2;
        } else {
            // A position given by the template is relative to the owner's client area, so it is
            // moved to screen coordinates.
            POINT o{0, 0};
            ::ClientToScreen(owner, &o);
            origin.Offset(o.x, o.y);
        }
    }
    if (!CreateEx(t.exStyle, dyvex::ui::kDialogClass, t.caption, style, origin.x, origin.y, size.cx, size.cy,
                  hWndParent, nullptr))
        return FALSE;
    // Kept apart because m_hWnd may change once handlers destroy the window, while the IsWindow
    // tests below need the original handle.
    const HWND self = m_hWnd;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

    if (!dyvex::ui::CreateTemplateItems(self, t, m_font, m_baseUnits))
        return FALSE;

    HWND first = ::GetNextDlgTabItem(self, nullptr, FALSE);
    // A zero result from OnInitDialog means that it set the focus itself, so the focus is left
    // alone.
    if (SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) && IsWindow(self)) {
        // Focus to the first tab stop, if OnInitDialog placed it nowhere in the dialog.
        HWND focus = ::GetFocus();
        if (focus == nullptr || (focus != self && !::IsChild(self, focus)))
            dyvex::ui::GotoDlgControl(first ? first : self);
    }
    return IsWindow(self) ? TRUE : FALSE;
}

// The order matters: create, disable the owner, show, get an answer, enable the owner, destroy,
// then restore the focus.
INT_PTR CDialog::DoModal()
{
    const dyvex::DialogTemplate* t = FindTemplate();
    if (t == nullptr)
        return -1;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND owner = parent && parent->m_hWnd ? GetAncestorTopLevel(parent->m_hWnd) : nullptr;
    // Remembered so that an owner which was already disabled, for example by an outer modal
    // dialog, is not enabled too early at the end.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    // Set before creation, because OnInitDialog may already call EndDialog, and resetting m_ended
    // later would lose that.
    m_modal = true;
    m_ended = false;
    m_nModalResult = -1;
    HWND focusBefore = ::GetFocus();
    if (!CreateFromTemplate(*t, owner)) {
        m_modal = false;
        if (m_hWnd)
            DestroyWindow();
        return -1;
    }
    if (disableOwner)
        ::EnableWindow(owner, FALSE);
    // A dialog ended in OnInitDialog is never shown and goes straight to the cleanup with its
    // result.
    if (!m_ended)
        ShowWindow(SW_SHOW);

    dyvex::ui::ModalLoop loop;
    if (!m_ended) {
        dyvex::DialogRequest request;
        request.dialog = this;
        request.hwnd = m_hWnd;
        request.templateId = m_nIDTemplate;
        request.caption = t->caption;
        const int answer = dyvex::AskRespondersDialog(request);
        if (answer != dyvex::IModalResponder::kNotHandled) {
            // The answer is the button pressed, unless the responder ended the dialog.
            if (!m_ended && m_hWnd)
                SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(answer), BN_CLICKED),
                            reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, answer)));
            // The pressed button may leave the dialog open, for instance when OnOK fails its
            // check. No loop runs in this branch, so the dialog is ended as cancelled.
            if (!m_ended)
                EndDialog(IDCANCEL);
        } else {
            m_modalLoop = &loop;
            if (dyvex::ui::WindowRecord* r = dyvex::ui::Record(m_hWnd); r && r->widget)
                r->widget->setWindowModality(Qt::ApplicationModal);
            // A loop that stops without EndDialog counts as Cancel, not as the -1 of a failed
            // creation.
            if (!loop.Run() && !m_ended)
                m_nModalResult = IDCANCEL;
            // The loop is a local of this call, so the pointer must not outlive it.
            m_modalLoop = nullptr;
        }
    }
    // The owner comes back before the dialog goes, so it can take the focus.
    if (disableOwner && IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    // Read before DestroyWindow, whose handlers could still call EndDialog and change the member.
    const int result = m_nModalResult;
    if (m_hWnd)
        DestroyWindow();
    m_modal = false;
    if (focusBefore && IsWindow(focusBefore) && ::GetFocus() == nullptr)
        ::SetFocus(focusBefore);
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_lpszTemplateName = MAKEINTRESOURCEW(nIDTemplate);
    return Create(m_lpszTemplateName, pParentWnd);
}

BOOL CDialog::Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd)
{
    m_lpszTemplateName = lpszTemplateName;
    const dyvex::DialogTemplate* t = FindTemplate();
    if (t == nullptr)
        return FALSE;
    return CreateIndirect(*t, pParentWnd);
}

// A null pParentWnd keeps the parent given to the constructor, and the main window is the last
// resort. Unlike in DoModal the parent is not raised to its top-level window, since a DS_CONTROL
// dialog must sit inside the very window it was given.
BOOL CDialog::CreateIndirect(const dyvex::DialogTemplate& dialogTemplate, CWnd* pParentWnd)
{
    m_modal = false;
    m_ended = false;
    if (pParentWnd)
        m_pParentWnd = pParentWnd;
    CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND hParent = parent ? parent->m_hWnd : nullptr;
    if (!CreateFromTemplate(dialogTemplate, hParent))
        return FALSE;
    if (dialogTemplate.style & WS_VISIBLE)
        ShowWindow(SW_SHOW);
    return TRUE;
}

// With a loop running, this stops it and DoModal does the rest. In a modal dialog before its loop,
// only the flags are set, and DoModal tests them. A modeless window is hidden but not destroyed,
// so its owner must still do that.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    m_ended = true;
    if (m_modalLoop) {
        m_modalLoop->End();
        return;
    }
    if (!m_modal && m_hWnd)
        ShowWindow(SW_HIDE);
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed check leaves the dialog open, so the user can correct the value.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// The whole reply is returned, not just the id: for button 1 it is 0x534B0001, with DC_HASDEFID in
// the high word. Take LOWORD to get the id.
DWORD CDialog::GetDefID() const
{
    return static_cast<DWORD>(SendMessage(DM_GETDEFID));
}

void CDialog::SetDefID(UINT nID)
{
    SendMessage(DM_SETDEFID, nID);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl)
        dyvex::ui::GotoDlgControl(pWndCtrl->m_hWnd);
}

// With lParam 0, wParam is the direction (0 forward, 1 back), counted from the control that has
// the focus.
void CDialog::NextDlgCtrl() const
{
    SendMessage(WM_NEXTDLGCTL, 0, 0);
}

void CDialog::PrevDlgCtrl() const
{
    SendMessage(WM_NEXTDLGCTL, 1, 0);
}

// Before the dialog is created the base units are 4 and 8, so the rectangle comes back unchanged.
void CDialog::MapDialogRect(LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    // Each edge on its own, so adjacent rectangles stay adjacent.
    lpRect->left = MulDiv(lpRect->left, m_baseUnits.cx, 4);
    lpRect->right = MulDiv(lpRect->right, m_baseUnits.cx, 4);
    lpRect->top = MulDiv(lpRect->top, m_baseUnits.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, m_baseUnits.cy, 8);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return IsDialogMessageW(m_hWnd, pMsg);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // OK and Cancel without their buttons (Return, Escape, the close box) are the
    // dialog's own commands, not menu commands that an update pass could disable.
    if (lParam == 0 && (id == IDOK || id == IDCANCEL)) {
        // A message-map handler for the id comes first and replaces the virtual OnOK or OnCancel;
        // without one, the code below calls them.
        if (OnCmdMsg(id, CN_COMMAND, nullptr, nullptr))
            return TRUE;
    } else if (CWnd::OnCommand(wParam, lParam)) {
        return TRUE;
    }
    // Other notifications from a control are not presses: an edit whose id happens to be IDOK must
    // not close the dialog when its text changes.
    if (code != BN_CLICKED && lParam != 0)
        return FALSE;
    if (id == IDOK) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Goes directly to the virtual function, and its result decides in CreateFromTemplate who sets
    // the focus.
    if (message == WM_INITDIALOG)
        return OnInitDialog();
    return CWnd::WindowProc(message, wParam, lParam);
}

void CDialog::PostNcDestroy()
{
    CWnd::PostNcDestroy();
}
