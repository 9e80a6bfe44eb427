// The Button class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons. The state is ours; a Qt button only paints it.
#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QKeySequence>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>

#include "platform/ui/controls/Button.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/IconRecords.h"

// Window messages enter at ButtonProc, which changes the ButtonState held in the window record;
// Sync then copies that state to the Qt widget, and nothing is read back from the widget. A click
// by mouse, by space bar or by BM_CLICK ends in Clicked, which settles the check state before the
// parent gets BN_CLICKED. WM_NCCREATE must come first, since it makes the state, and WM_CREATE
// then picks the widget from the style. Sent messages and notifications can run code that destroys
// the button, so helpers take the HWND and look the record up again afterwards.
IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace dyvex::ui {

namespace {

// Lives in the window record from WM_NCCREATE on. At most one of button and group is set, and an
// owner-drawn button has neither, so code that touches a widget tests the pointer first.
struct ButtonState : ControlState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focus = false;
    // True from the mouse press until the release or the loss of capture, even while the pointer
    // is outside and pushed is false.
    bool tracking = false;
    // Set only by a space key pressed in this button, so a key-up whose key-down went to another
    // window makes no click.
    bool spaceDown = false;
    QAbstractButton* button = nullptr;
    QGroupBox* group = nullptr;
    // BM_SETIMAGE: the handles given, by image type (IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR).
    HANDLE images[3] = {nullptr, nullptr, nullptr};
};

// A group box as dialogs expect it: an etched frame broken by its caption, nothing
// filled, so the page under it and the controls placed inside it show through. (The
// toolkit's own group box tints its inside in some styles.)
class FrameOnlyGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        QString shown = title();
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        const int textHeight = fm.height();
        // The frame's top edge runs through the middle of the caption: with a font height of 14 it
        // lies at y = 7. Without a caption it lies at 0.
        const int top = shown.isEmpty() ? 0 : textHeight / 2;
        // Two pixels are kept free at the right and bottom so that the second pass, shifted by
        // one, still falls inside the widget.
        const QRect frame = rect().adjusted(0, top, -2, -2);
        const int gapLeft = frame.left() + 6;
        // The gap leaves two pixels on each side of the caption. With the frame at x = 0 and a
        // caption 40 wide, the gap runs from 6 to 50 and the text from 8 to 48.
        const int gapRight = shown.isEmpty() ? gapLeft : gapLeft + fm.horizontalAdvance(shown) + 4;
        const QColor shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
        const QColor light = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        // The dark frame is drawn first and the light one a pixel down and right of it, which
        // gives the etched look.
        for (int pass = 0; pass < 2; ++pass) {
            const QRect f = frame.translated(pass, pass);
            p.setPen(pass == 0 ? shadow : light);
            p.drawLine(f.left(), f.top(), std::min(gapLeft, f.right()), f.top());
            if (gapRight < f.right())
                p.drawLine(gapRight, f.top(), f.right(), f.top());
            p.drawLine(f.left(), f.top(), f.left(), f.bottom());
            p.drawLine(f.right(), f.top(), f.right(), f.bottom());
            p.drawLine(f.left(), f.bottom(), f.right(), f.bottom());
        }
        if (!shown.isEmpty())
            style()->drawItemText(&p, QRect(gapLeft + 2, 0, width() - gapLeft - 2, textHeight),
                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                                  QPalette::WindowText);
    }
};

// The picture a Qt button shows for BM_SETIMAGE: the icon, else the bitmap.
void SyncImage(ButtonState& s)
{
    if (s.button == nullptr)
        return;
    QImage image;
    if (s.images[IMAGE_ICON])
        image = IconImage(static_cast<HICON>(s.images[IMAGE_ICON]));
    if (image.isNull() && s.images[IMAGE_BITMAP]) {
        // The record's kind is tested before its image is used, as the caller may have given a
        // handle to some other GDI object.
        if (GdiObjectRecord* g = GdiRecord(s.images[IMAGE_BITMAP]); g && g->kind == GdiKind::Bitmap)
            image = g->image;
    }
    // With no usable picture an empty icon is set, which removes the one shown before. A cursor
    // handle is kept for BM_GETIMAGE but never shown.
    s.button->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    if (!image.isNull())
        s.button->setIconSize(image.size());
}

UINT Kind(const WindowRecord& r)
{
    // The types are numbers within the mask, not separate bits, so the result must be compared
    // with ==. Flags such as BS_PUSHLIKE and BS_NOTIFY lie outside the mask and are tested on the
    // style itself.
    return r.style & BS_TYPEMASK;
}

bool IsCheckKind(UINT kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

bool IsRadioKind(UINT kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// A group box title for Qt: the mnemonic marks dropped ("&&" stays a literal ampersand),
// since Qt would otherwise take Alt+letter as its own shortcut before the dialog sees it.
QString GroupTitle(const CString& text)
{
    const QString t = ToQt(text);
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        // "&Save && Exit" becomes "Save && Exit": the single mark goes and the pair is kept whole,
        // since the painter still reads it as one ampersand. A lone mark at the very end is
        // dropped too.
        if (t.at(i) != u'&') {
            out += t.at(i);
        } else if (i + 1 < t.size() && t.at(i + 1) == u'&') {
            out += QStringLiteral("&&");
            ++i;
        }
    }
    return out;
}

// Call this after a change to the check state, the pushed state or the style. It does nothing to a
// group box, and an owner-drawn button is only invalidated, so its next WM_PAINT asks the parent
// to draw the new state.
void Sync(WindowRecord& r)
{
    auto* s = dynamic_cast<ButtonState*>(r.controlState.get());
    if (s == nullptr)
        return;
    if (s->button) {
        s->button->setDown(s->pushed);
        if (auto* box = qobject_cast<QCheckBox*>(s->button))
            box->setCheckState(s->check == BST_INDETERMINATE ? Qt::PartiallyChecked
                               : s->check == BST_CHECKED   ? Qt::Checked
                                                           : Qt::Unchecked);
        else if (s->button->isCheckable())
            s->button->setChecked(s->check == BST_CHECKED);
        if (auto* push = qobject_cast<QPushButton*>(s->button))
            push->setDefault(Kind(r) == BS_DEFPUSHBUTTON);
        s->button->update();
    }
    if (Kind(r) == BS_OWNERDRAW)
        InvalidateRect(r.hwnd, nullptr, FALSE);
}

void SetCheck(HWND hwnd, UINT check)
{
    WindowRecord* r = Record(hwnd);
    auto* s = StateOf<ButtonState>(hwnd);
    if (r == nullptr || s == nullptr)
        return;
    const UINT kind = Kind(*r);
    // Plain push buttons, group boxes and owner-drawn buttons have no check state to set, unless
    // BS_PUSHLIKE is given.
    if (!IsCheckKind(kind) && !IsRadioKind(kind) && !(r->style & BS_PUSHLIKE))
        return;
    // A two-state button has no third state, so BST_INDETERMINATE is stored as BST_CHECKED and
    // BM_GETCHECK reports it that way.
    if (check == BST_INDETERMINATE && kind != BS_3STATE && kind != BS_AUTO3STATE)
        check = BST_CHECKED;
    s->check = check;
    Sync(*r);
}

// What a click does before the parent hears of it.
void Clicked(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    auto* s = StateOf<ButtonState>(hwnd);
    if (r == nullptr || s == nullptr)
        return;
    switch (Kind(*r)) {
    case BS_AUTOCHECKBOX:
        SetCheck(hwnd, s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    case BS_AUTO3STATE:
        // The cycle is unchecked, checked, indeterminate, then unchecked again.
        SetCheck(hwnd, s->check == BST_UNCHECKED ? BST_CHECKED
                       : s->check == BST_CHECKED ? BST_INDETERMINATE
                                                 : BST_UNCHECKED);
        break;
    case BS_AUTORADIOBUTTON:
        // The other auto radio buttons of the group go off.
        for (HWND other : GroupMembers(hwnd)) {
            if (other == hwnd)
                continue;
            WindowRecord* o = Record(other);
            // The group may hold other controls, so only windows run by this procedure and of the
            // auto radio type are cleared. The change goes out as BM_SETCHECK, which a subclass of
            // the other button can see.
            if (o && o->wndClass && o->wndClass->proc == &ButtonProc && Kind(*o) == BS_AUTORADIOBUTTON)
                SendMessageW(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SetCheck(hwnd, BST_CHECKED);
        break;
    default:
        break;
    }
    // This comes last because the parent may read the new check state or destroy the button in its
    // handler. Types that are not automatic arrive here with their check state unchanged, and the
    // parent sets it.
    NotifyParent(hwnd, BN_CLICKED);
}

void SetPushed(HWND hwnd, bool pushed)
{
    WindowRecord* r = Record(hwnd);
    auto* s = StateOf<ButtonState>(hwnd);
    // Leaving when nothing changes keeps repeated mouse moves and key repeats from repainting the
    // button.
    if (r == nullptr || s == nullptr || s->pushed == pushed)
        return;
    s->pushed = pushed;
    Sync(*r);
}

// Relies on ButtonProc having found the state before WM_CREATE, as it uses the pointer without a
// test. BS_PUSHLIKE is looked at before the check and radio types, so a push-like check box
// becomes a checkable QPushButton.
void CreateWidget(WindowRecord& r)
{
    auto* s = dynamic_cast<ButtonState*>(r.controlState.get());
    const UINT kind = Kind(r);
    const QString text = ToQt(r.text);
    if (kind == BS_OWNERDRAW)
        return;
    if (kind == BS_GROUPBOX) {
        s->group = new FrameOnlyGroupBox(GroupTitle(r.text));
        r.mouseTransparent = true;
        SetSeeThrough(r);
        AttachControlWidget(r, s->group, false);
        return;
    }
    if (r.style & BS_PUSHLIKE) {
        auto* b = new QPushButton(text);
        b->setCheckable(true);
        s->button = b;
    } else if (IsCheckKind(kind)) {
        auto* b = new QCheckBox(text);
        b->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        s->button = b;
    } else if (IsRadioKind(kind)) {
        auto* b = new QRadioButton(text);
        // Qt would otherwise clear the sibling radio buttons itself and refuse to uncheck the one
        // that is on. Groups are handled in Clicked, and BM_SETCHECK must be able to turn any
        // button off.
        b->setAutoExclusive(false);
        s->button = b;
    } else {
        s->button = new QPushButton(text);
    }
    s->button->setAutoRepeat(false);
    // Mnemonics are the dialog's (IsDialogMessage); Qt's own shortcut for "&x" would
    // take the key first.
    s->button->setShortcut(QKeySequence());
    AttachControlWidget(r, s->button, false);
    // Brings the new widget into line with the state and style, including the default look of
    // BS_DEFPUSHBUTTON.
    Sync(r);
}

void SetText(WindowRecord& r)
{
    auto* s = dynamic_cast<ButtonState*>(r.controlState.get());
    if (s == nullptr)
        return;
    if (s->button) {
        s->button->setText(ToQt(r.text));
        // Qt derives a shortcut from the mnemonic each time the text is set, so it has to be
        // cleared after setText, not before.
        s->button->setShortcut(QKeySequence());
    }
    if (s->group)
        s->group->setTitle(GroupTitle(r.text));
    if (Kind(r) == BS_OWNERDRAW)
        InvalidateRect(r.hwnd, nullptr, FALSE);
}

void PaintOwnerDrawn(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    auto* s = StateOf<ButtonState>(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (r && s && r->parent) {
        // The colour request comes first: its brush is the background the owner draws on.
        const ControlColours colours = AskControlColours(hwnd, WM_CTLCOLORBTN, hdc);
        // The colour request ran the parent's code, which may have destroyed this button, so both
        // pointers are fetched again. EndPaint must still match the BeginPaint above on this way
        // out.
        if ((r = Record(hwnd)) == nullptr || (s = StateOf<ButtonState>(hwnd)) == nullptr) {
            EndPaint(hwnd, &ps);
            return;
        }
        FillControlBackground(*r, colours);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = r->id;
        dis.itemAction = ODA_DRAWENTIRE;
        // The owner learns the state only from these bits: a button that is pressed and has the
        // focus gives ODS_SELECTED | ODS_FOCUS.
        dis.itemState = (s->pushed ? ODS_SELECTED : 0) | (s->focus ? ODS_FOCUS : 0) |
                        ((r->style & WS_DISABLED) ? ODS_DISABLED : 0) | (s->check == BST_CHECKED ? ODS_CHECKED : 0);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        GetClientRect(hwnd, &dis.rcItem);
        SendMessageW(r->parent, WM_DRAWITEM, r->id, reinterpret_cast<LPARAM>(&dis));
    }
    EndPaint(hwnd, &ps);
}

// A Qt-painted button: the colour request, then the background under the widget. Check
// boxes, radio buttons and group boxes take the brush and text colour; push buttons
// ask too but keep their own look.
void PaintWithColours(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    if (r == nullptr) {
        EndPaint(hwnd, &ps);
        return;
    }
    const UINT kind = Kind(*r);
    // A push-like check box or radio button counts as a push button here, so it sends
    // WM_CTLCOLORBTN and the colours returned are not applied.
    const bool push = (r->style & BS_PUSHLIKE) || !(IsCheckKind(kind) || IsRadioKind(kind) || kind == BS_GROUPBOX);
    const ControlColours colours = AskControlColours(hwnd, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC, hdc);
    if (!push && (r = Record(hwnd)) != nullptr) {
        if (!r->seeThrough)
            FillControlBackground(*r, colours);
        ApplyColoursToWidget(r->control, colours, false);
    }
    EndPaint(hwnd, &ps);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    auto* s = dynamic_cast<ButtonState*>(r->controlState.get());
    if (message == WM_NCCREATE) {
        // Messages that arrive before this one find no state and go to DefWindowProcW.
        r->controlState = std::make_unique<ButtonState>();
        return TRUE;
    }
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const UINT kind = Kind(*r);
    switch (message) {
    case WM_CREATE:
        CreateWidget(*r);
        return 0;
    case WM_SETTEXT: {
        // The default handling runs first because SetText takes the new text from the window
        // record.
        LRESULT res = DefWindowProcW(hwnd, message, wParam, lParam);
        if ((r = Record(hwnd)) != nullptr)
            SetText(*r);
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
        if (kind == BS_OWNERDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        if (kind == BS_GROUPBOX)
            return DLGC_STATIC;
        if (IsRadioKind(kind))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheckKind(kind))
            return DLGC_BUTTON;
        return DLGC_BUTTON | (kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_GETCHECK:
        return s->check;
    case BM_SETCHECK:
        SetCheck(hwnd, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        // The check value and the two flags share one number: a checked button with the focus
        // gives BST_CHECKED | BST_FOCUS, which is 1 | 8 = 9.
        return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focus ? BST_FOCUS : 0);
    case BM_SETSTATE:
        SetPushed(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // Only the low 16 bits, the button's own styles, are replaced; WS_ styles in the upper
        // half stay. The widget made at WM_CREATE is kept, and Sync updates its default look.
        r->style = (r->style & ~static_cast<DWORD>(0xFFFF)) | LOWORD(wParam);
        Sync(*r);
        return 0;
    case BM_SETIMAGE: {
        // The previous handle of that type comes back; the caller keeps ownership.
        if (wParam > IMAGE_CURSOR)
            return 0;
        HANDLE old = s->images[wParam];
        s->images[wParam] = reinterpret_cast<HANDLE>(lParam);
        SyncImage(*s);
        if (kind == BS_OWNERDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
        return wParam <= IMAGE_CURSOR ? reinterpret_cast<LRESULT>(s->images[wParam]) : 0;
    case BM_CLICK:
        // As a click by the mouse, which a subclass may watch.
        if (kind == BS_GROUPBOX || (r->style & WS_DISABLED))
            return 0;
        // The press sets the focus and the pushed state, and the release then finds both tracking
        // and pushed set, so Clicked runs just as for a real click.
        SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind == BS_GROUPBOX)
            return 0;
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Moving the focus sends messages to other windows, whose handlers may have destroyed this
        // button.
        if ((s = StateOf<ButtonState>(hwnd)) == nullptr)
            return 0;
        SetCapture(hwnd);
        s->tracking = true;
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Dragging out of the button lifts it and dragging back presses it again, while
            // tracking stays on.
            SetPushed(hwnd, PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!s->tracking)
            return 0;
        // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds no
        // press to cancel.
        s->tracking = false;
        // Saved before SetPushed clears it. A release outside the button finds it false, and no
        // click is made.
        const bool wasPushed = s->pushed;
        SetPushed(hwnd, false);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // Clicked runs last, since the parent's handler may destroy the button and s must not be
        // used after it.
        if (wasPushed)
            Clicked(hwnd);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in the middle of a press: the press ends without a
        // click.
        if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->tracking = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX) {
            s->spaceDown = true;
            SetPushed(hwnd, true);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s->spaceDown) {
            s->spaceDown = false;
            SetPushed(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        s->focus = true;
        // The focus notifications go only to parents that asked with BS_NOTIFY; BN_CLICKED does
        // not depend on it.
        if (r->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_SETFOCUS);
        if (kind == BS_OWNERDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        s->spaceDown = false;
        // Losing the focus cancels a press made with the space bar. A mouse press is left alone,
        // as it ends with the release or the loss of capture.
        if (s->pushed && !s->tracking)
            SetPushed(hwnd, false);
        if (r->style & BS_NOTIFY)
            NotifyParent(hwnd, BN_KILLFOCUS);
        if (kind == BS_OWNERDRAW)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        if (kind == BS_OWNERDRAW) {
            PaintOwnerDrawn(hwnd);
            return 0;
        }
        PaintWithColours(hwnd);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

// ---- CButton ------------------------------------------------------------------------------

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kButton, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

// Returning TRUE tells the caller that the reflected message was handled here; other messages take
// the base class's path.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        if (pResult)
            *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

// Without an override, an owner-drawn button shows just the background that PaintOwnerDrawn filled
// in.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}
