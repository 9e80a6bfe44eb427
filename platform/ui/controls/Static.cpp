// The Static class: text (aligned, wrapped or not), rectangles, frames and etched lines,
// owner-drawn statics. SS_NOTIFY makes it clickable (STN_CLICKED); otherwise clicks
// pass to the window below, as a transparent hit test does.
#include <QLabel>

#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlHost.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

namespace dyvex::ui {

namespace {

struct StaticState : ControlState {
    QLabel* label = nullptr;
};

UINT Kind(const WindowRecord& r)
{
    return r.style & SS_TYPEMASK;
}

bool IsTextKind(UINT kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

// "&x" shows x (the mnemonic), "&&" shows "&".
QString ShownText(const WindowRecord& r)
{
    const QString text = ToQt(r.text);
    if (r.style & SS_NOPREFIX)
        return text;
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&' && i + 1 < text.size())
            ++i;
        else if (text.at(i) == u'&')
            continue;
        shown += text.at(i);
    }
    return shown;
}

void SyncLabel(WindowRecord& r)
{
    auto* s = dynamic_cast<StaticState*>(r.controlState.get());
    if (s == nullptr || s->label == nullptr)
        return;
    const UINT kind = Kind(r);
    Qt::Alignment align = Qt::AlignTop;
    align |= kind == SS_CENTER ? Qt::AlignHCenter : kind == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    if (r.style & SS_CENTERIMAGE)
        align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    s->label->setAlignment(align);
    s->label->setWordWrap(kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT);
    s->label->setText(ShownText(r));
}

void PaintStatic(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (r == nullptr) {
        EndPaint(hwnd, &ps);
        return;
    }
    CDC* dc = CDC::FromHandle(hdc);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    switch (Kind(*r)) {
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
        r->mouseTransparent = !(r->style & SS_NOTIFY);
        return TRUE;
    }
    auto* s = dynamic_cast<StaticState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (IsTextKind(Kind(*r))) {
            s->label = new QLabel;
            s->label->setTextFormat(Qt::PlainText);
            AttachControlWidget(*r, s->label, false);
            SyncLabel(*r);
        }
        return 0;
    case WM_SETTEXT: {
        LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        if ((r = Record(hwnd)) != nullptr)
            SyncLabel(*r);
        return res;
    }
    case WM_SETFONT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        if ((r = Record(hwnd)) != nullptr && r->control)
            ApplyFont(*r, r->control);
        return 0;
    case WM_ENABLE:
        if (r->control)
            r->control->setEnabled(wParam != 0);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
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
