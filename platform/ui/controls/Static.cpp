// The Static class: text (aligned, wrapped or not), rectangles, frames and etched lines,
// owner-drawn statics. SS_NOTIFY makes it clickable (STN_CLICKED); otherwise clicks
// pass to the window below, as a transparent hit test does.
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"

// Draws static controls and answers their messages, working from the WindowRecord looked up for
// the handle. StaticProc sets the control state up in WM_NCCREATE, and until then messages fall
// through to DefWindowProcW. WM_PAINT runs PaintStatic, which picks text, a shape or owner drawing
// from the style. Owner drawing goes to the parent as WM_DRAWITEM; once reflected, it reaches
// CStatic::OnChildNotify, which calls DrawItem.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace dyvex::ui {

namespace {

// Holds no data; its presence in the record tells StaticProc that WM_NCCREATE has run for this
// window.
struct StaticState : ControlState {};

UINT Kind(const WindowRecord& r)
{
    // The static types are numbers, not flags (SS_CENTER is 1, SS_RIGHT is 2, SS_ICON is 3), so
    // they must be masked out and compared for equality; testing single bits would take an icon
    // for centred text.
    return r.style & SS_TYPEMASK;
}

bool IsTextKind(UINT kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

// The DrawText format of a text static: "&x" marks a mnemonic unless SS_NOPREFIX.
UINT TextFormat(const WindowRecord& r)
{
    const UINT kind = Kind(r);
    UINT fmt = DT_EXPANDTABS;
    if (kind == SS_CENTER)
        fmt |= DT_CENTER;
    else if (kind == SS_RIGHT)
        fmt |= DT_RIGHT;
    // DT_VCENTER works only together with DT_SINGLELINE, so SS_CENTERIMAGE turns wrapping off as
    // well. SS_RIGHT with SS_CENTERIMAGE, for example, gives DT_EXPANDTABS, DT_RIGHT,
    // DT_SINGLELINE and DT_VCENTER.
    if (kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP || (r.style & SS_CENTERIMAGE))
        fmt |= DT_SINGLELINE;
    else
        fmt |= DT_WORDBREAK;
    if (r.style & SS_CENTERIMAGE)
        fmt |= DT_VCENTER;
    if (r.style & SS_NOPREFIX)
        fmt |= DT_NOPREFIX;
    // The ellipsis styles share a two-bit field, and SS_WORDELLIPSIS has both bits set, so the
    // masked value is compared as a whole.
    switch (r.style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: fmt |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: fmt |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: fmt |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    return fmt;
}

void PaintText(HWND hwnd, WindowRecord& r, HDC hdc, const RECT& rc)
{
    // Before anything is drawn the parent chooses the colours (reflected first).
    const ControlColours colours = AskControlColours(hwnd, WM_CTLCOLORSTATIC, hdc);
    // The colour question runs the parent's handlers, which may destroy this window. The record is
    // looked up again because r would then refer to a freed one.
    if ((Record(hwnd)) == nullptr)
        return;
    FillControlBackground(r, colours);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ oldFont = SelectObject(hdc, r.font ? r.font : GetDefaultGuiFont());
    dc->SetTextColor(colours.text);
    dc->SetBkColor(colours.back);
    dc->SetBkMode(colours.backMode);
    RECT box = rc;
    dc->DrawText(r.text, &box, TextFormat(r));
    // Puts the previous font back so that the control's font is not left selected in a DC that is
    // about to be released; GDI does not allow a selected font to be deleted.
    SelectObject(hdc, oldFont);
}

void PaintStatic(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    // EndPaint must match BeginPaint even when there is nothing to draw, so the early exits here
    // and after the text branch both call it.
    if (r == nullptr) {
        EndPaint(hwnd, &ps);
        return;
    }
    CDC* dc = CDC::FromHandle(hdc);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (IsTextKind(Kind(*r))) {
        PaintText(hwnd, *r, hdc, rc);
        EndPaint(hwnd, &ps);
        return;
    }
    switch (Kind(*r)) {
    // The shapes take system colours rather than literal black, grey and white, so they follow the
    // colour scheme.
    case SS_BLACKRECT: dc->FillSolidRect(&rc, GetSysColor(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: dc->FillSolidRect(&rc, GetSysColor(COLOR_BTNSHADOW)); break;
    case SS_WHITERECT: dc->FillSolidRect(&rc, GetSysColor(COLOR_WINDOW)); break;
    case SS_BLACKFRAME:
        dc->FillSolidRect(&rc, face);
        dc->Draw3dRect(&rc, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        break;
    case SS_GRAYFRAME:
        dc->FillSolidRect(&rc, face);
        dc->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        break;
    case SS_WHITEFRAME:
        dc->FillSolidRect(&rc, face);
        dc->Draw3dRect(&rc, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
        break;
    case SS_ETCHEDHORZ:
        dc->FillSolidRect(&rc, face);
        // Two one-pixel lines, shadow at rc.top and highlight just below it, look like a groove.
        // The rest of the rectangle keeps the face colour filled in before them.
        dc->FillSolidRect(rc.left, rc.top, rc.right - rc.left, 1, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(rc.left, rc.top + 1, rc.right - rc.left, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    case SS_ETCHEDVERT:
        dc->FillSolidRect(&rc, face);
        dc->FillSolidRect(rc.left, rc.top, 1, rc.bottom - rc.top, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(rc.left + 1, rc.top, 1, rc.bottom - rc.top, GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    case SS_ETCHEDFRAME:
        dc->FillSolidRect(&rc, face);
        dc->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        break;
    case SS_OWNERDRAW:
        // No background is filled for this type, and WM_ERASEBKGND does not erase either, so
        // whoever handles WM_DRAWITEM has to cover all of rcItem. The structure lives on the stack
        // and is valid only during the SendMessageW call.
        if (r->parent) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_STATIC;
            dis.CtlID = r->id;
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState = (r->style & WS_DISABLED) ? ODS_DISABLED : 0;
            dis.hwndItem = hwnd;
            dis.hDC = hdc;
            dis.rcItem = rc;
            SendMessageW(r->parent, WM_DRAWITEM, r->id, reinterpret_cast<LPARAM>(&dis));
        }
        break;
    default:
        dc->FillSolidRect(&rc, face);
        break;
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<StaticState>();
        // Decided once, from the style at creation. The click cases below test SS_NOTIFY again at
        // the time of the click.
        r->mouseTransparent = !(r->style & SS_NOTIFY);
        return TRUE;
    }
    auto* s = dynamic_cast<StaticState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_SETTEXT: {
        // The default handling runs first so that the text is stored before the repaint is
        // requested; its result is what the caller gets.
        LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return res;
    }
    case WM_SETFONT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        // The low word of lParam is the caller's redraw flag; with 0 the new font shows at the
        // next repaint.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        // The notification goes out on the press, without waiting for the button to be released.
        if (r->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (r->style & SS_NOTIFY)
            NotifyParent(hwnd, STN_DBLCLK);
        return 0;
    case WM_PAINT:
        PaintStatic(hwnd);
        return 0;
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased. Painting fills the client area itself, and
        // erasing first would only add flicker.
        return 1;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kStatic, lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // TRUE reports the message as handled, whether or not a subclass overrides DrawItem; the base
    // version draws nothing. pResult may be null when the caller does not want the result.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
