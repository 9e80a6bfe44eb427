/*
 * Turns the Qt events that reach a window's widget into Windows messages and paints the window's
 * surface with its frame around it. Mouse and wheel input goes to the capture window or else the
 * one under the pointer, keys to the focus window, and each message is offered to
 * PreTranslateInput before it is dispatched. The handlers first note buttons, keys and pointer
 * position in per-thread state, which GetKeyState and GetCursorPos read back. Message handlers may
 * destroy the window they run in, so records are looked up again by handle, and m_record is tested
 * again, after messages are sent. Scroll bars report to their window in the same way, as
 * WM_HSCROLL or WM_VSCROLL, and leave the position to it.
 */
#include "platform/ui/qt/HostWidget.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <tuple>

#include "platform/base/UiHooks.h"
#include "platform/ui/core/UiClock.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/DropTarget.h"
#include "platform/ui/x11/Xcb.h"

namespace dyvex::ui {

namespace {

// Indexed by virtual-key code and kept per thread: a thread sees only the keys that were noted on
// it.
thread_local bool t_keyDown[256] = {};
// The last pointer position noted, in screen coordinates. DeliverInput and keyInput stamp it into
// msg.pt, so it has to be set before a message is delivered.
thread_local QPoint t_cursorPos(0, 0);
// Whether t_cursorPos came from an input event; before the first one the pointer is
// asked of the window system.
thread_local bool t_cursorSeen = false;

// A COLORREF holds red in its lowest byte, while a QRgb holds blue there, so the channels are
// taken out one by one; passing the number straight to QColor would swap red and blue.
QColor Sys(int index)
{
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Codes from 256 up are dropped, which keeps the write inside the table.
void SetKey(UINT vk, bool down)
{
    if (vk < 256)
        t_keyDown[vk] = down;
}

// Writes both states, down and up, from Qt's mask on each call, so a modifier released while
// another program had the keyboard is corrected by the next event.
void NoteModifiers(Qt::KeyboardModifiers mods)
{
    SetKey(VK_SHIFT, mods & Qt::ShiftModifier);
    SetKey(VK_CONTROL, mods & Qt::ControlModifier);
    SetKey(VK_MENU, mods & Qt::AltModifier);
}

void NoteButtons(Qt::MouseButtons buttons)
{
    SetKey(VK_LBUTTON, buttons & Qt::LeftButton);
    SetKey(VK_RBUTTON, buttons & Qt::RightButton);
    SetKey(VK_MBUTTON, buttons & Qt::MiddleButton);
}

// Packs the state into the wParam of a mouse message: the left button with Ctrl gives 0x0001 |
// 0x0008 = 0x0009. There is no MK_ flag for Alt; a handler learns of it through GetKeyState.
UINT MkFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT mk = 0;
    if (buttons & Qt::LeftButton)
        mk |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        mk |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        mk |= MK_MBUTTON;
    if (buttons & Qt::BackButton)
        mk |= MK_XBUTTON1;
    if (buttons & Qt::ForwardButton)
        mk |= MK_XBUTTON2;
    if (mods & Qt::ShiftModifier)
        mk |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        mk |= MK_CONTROL;
    return mk;
}

// Whether input may go to a window: one disabled ancestor is enough to refuse it. The walk goes up
// only through child windows, so the state of a popup's parent does not count. A null handle gives
// false.
bool EnabledChain(HWND hwnd)
{
    for (WindowRecord* r = Record(hwnd); r != nullptr; r = r->IsChild() ? Record(r->parent) : nullptr) {
        if (r->style & WS_DISABLED)
            return false;
    }
    return hwnd != nullptr;
}

// OEM keys by the character of the unshifted key on a US keyboard; shifted digits by
// their digit, so Shift+1 is VK '1' as on Windows.
UINT VkFromCharacter(int key)
{
    switch (key) {
    case ';': case ':': return VK_OEM_1;
    case '=': case '+': return VK_OEM_PLUS;
    case ',': case '<': return VK_OEM_COMMA;
    case '-': case '_': return VK_OEM_MINUS;
    case '.': case '>': return VK_OEM_PERIOD;
    case '/': case '?': return VK_OEM_2;
    case '`': case '~': return VK_OEM_3;
    case '[': case '{': return VK_OEM_4;
    case '\\': case '|': return VK_OEM_5;
    case ']': case '}': return VK_OEM_6;
    case '\'': case '"': return VK_OEM_7;
    case '!': return '1';
    case '@': return '2';
    case '#': return '3';
    case '$': return '4';
    case '%': return '5';
    case '^': return '6';
    case '&': return '7';
    case '*': return '8';
    case '(': return '9';
    case ')': return '0';
    default: return 0;
    }
}

}  // namespace

// Returns 0 for a key without a virtual-key code. The flag behind extended is written on every
// path, so the pointer must not be null; keyInput turns it into bit 24 of lParam.
UINT VkFromQtKey(int key, Qt::KeyboardModifiers mods, bool* extended)
{
    *extended = false;
    const bool keypad = (mods & Qt::KeypadModifier) != 0;
    // The keypad has to be tested first, because Qt uses the same key codes for both sets of
    // digits: Key_5 gives VK_NUMPAD5 (0x65) with KeypadModifier and '5' (0x35) without. Keypad
    // keys not listed here fall through to the general cases.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
        case Qt::Key_Slash: *extended = true; return VK_DIVIDE;
        case Qt::Key_Enter: *extended = true; return VK_RETURN;
        default: break;
        }
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Left: *extended = true; return VK_LEFT;
    case Qt::Key_Right: *extended = true; return VK_RIGHT;
    case Qt::Key_Up: *extended = true; return VK_UP;
    case Qt::Key_Down: *extended = true; return VK_DOWN;
    case Qt::Key_Home: *extended = true; return VK_HOME;
    case Qt::Key_End: *extended = true; return VK_END;
    case Qt::Key_PageUp: *extended = true; return VK_PRIOR;
    case Qt::Key_PageDown: *extended = true; return VK_NEXT;
    case Qt::Key_Insert: *extended = true; return VK_INSERT;
    case Qt::Key_Delete: *extended = true; return VK_DELETE;
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. Windows has one Tab key, and the
    // handler asks for the state of Shift.
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: return VK_RETURN;
    case Qt::Key_Enter: *extended = true; return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_AltGr: *extended = true; return VK_MENU;
    case Qt::Key_Meta: case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Super_R: return VK_RWIN;
    case Qt::Key_Menu: *extended = true; return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: *extended = true; return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: *extended = true; return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Help: return VK_HELP;
    default: break;
    }
    // Qt's codes for printable ASCII keys are the characters themselves, while its special keys
    // start at 0x01000000, so only characters get this far.
    if (key < 0x80)
        return VkFromCharacter(key);
    return 0;
}

// Goes down one level per round. Both the point and the rectangles are in screen coordinates, so
// nothing is converted on the way. Hidden, disabled and mouse-transparent children are passed over
// together with all they contain, and the point then belongs to a later sibling or the parent.
// Null means the top-level window is itself hidden or does not contain the point.
HWND ChildMostAt(HWND topLevel, QPoint global)
{
    WindowRecord* r = Record(topLevel);
    if (r == nullptr || !(r->style & WS_VISIBLE))
        return nullptr;
    RECT wr;
    GetWindowRect(topLevel, &wr);
    POINT pt{global.x(), global.y()};
    if (!PtInRect(&wr, pt))
        return nullptr;
    for (;;) {
        HWND next = nullptr;
        for (HWND child : r->children) {
            WindowRecord* c = Record(child);
            if (c == nullptr || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED) || c->mouseTransparent)
                continue;
            RECT cr;
            GetWindowRect(child, &cr);
            // The first hit wins, so the order of the children list decides between overlapping
            // siblings. PtInRect leaves out the right and bottom edges: a child from 10 to 20
            // covers 10 to 19, and a neighbour starting at 20 does not compete for the same pixel.
            if (PtInRect(&cr, pt)) {
                next = child;
                break;
            }
        }
        if (next == nullptr)
            return r->hwnd;
        r = Record(next);
    }
}

// Only records the state; no message is sent. Marking the cursor as seen stops GetCursorPos from
// asking the window system.
void NotePointer(QPoint globalPos, Qt::MouseButtons buttons)
{
    t_cursorPos = globalPos;
    t_cursorSeen = true;
    NoteButtons(buttons);
}

void NoteMouseButtons(Qt::MouseButtons buttons)
{
    NoteButtons(buttons);
}

void NoteKey(UINT vk, bool down)
{
    SetKey(vk, down);
}

// Callers fill in the target, message and parameters and must have noted the pointer position
// before. A message that PreTranslateInput takes is not dispatched. The target may be gone when
// this returns.
void DeliverInput(MSG& msg)
{
    NoteInputActivity();
    msg.time = static_cast<DWORD>(TickNow());
    msg.pt = POINT{t_cursorPos.x(), t_cursorPos.y()};
    if (!PreTranslateInput(&msg))
        DispatchMessageW(&msg);
}

// ---- Scroll bars drawn in the non-client area ------------------------------------------

namespace {

// A disabled bar shows no thumb: there is nothing to scroll, so no position to show.
class ThumblessWhenDisabledBar : public QScrollBar {
public:
    ThumblessWhenDisabledBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (isEnabled()) {
            QScrollBar::paintEvent(e);
            return;
        }
        QPainter p(this);
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        opt.subControls &= ~QStyle::SC_ScrollBarSlider;
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    }
};

// Sends the SB_ENDSCROLL that closes a click on an arrow or the trough. When a thumb drag ends,
// tracking is still set at this point, because a filter runs before the bar handles the release;
// the sliderReleased handler in ConnectScrollBar then sends the message, so it is not sent twice.
class ScrollReleaseFilter : public QObject {
public:
    ScrollReleaseFilter(HWND hwnd, int bar, QObject* parent) : QObject(parent), m_hwnd(hwnd), m_bar(bar) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonRelease) {
            WindowRecord* r = Record(m_hwnd);
            if (r && !r->scroll[m_bar].tracking)
                SendMessageW(m_hwnd, m_bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        }
        // The bar must still see the release, or it would stay pressed.
        return false;
    }

private:
    HWND m_hwnd;
    int m_bar;
};

}  // namespace

QScrollBar* NewScrollBar(bool vertical, QWidget* parent)
{
    return new ThumblessWhenDisabledBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
}

// The filter is a child of the bar and the connections have the bar as their context, so all of
// them end with it. The lambdas hold the window's handle, not its record, because the record can
// go while the bar still exists.
void ConnectScrollBar(HWND hwnd, int bar, QScrollBar* sb)
{
    const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    sb->installEventFilter(new ScrollReleaseFilter(hwnd, bar, sb));
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [hwnd, bar, sb, message](int action) {
        WindowRecord* r = Record(hwnd);
        if (r == nullptr)
            return;
        ScrollState& s = r->scroll[bar];
        if (action == QAbstractSlider::SliderMove) {
            s.tracking = true;
            s.info.nTrackPos = sb->sliderPosition();
            // The message has only 16 bits for the position: 70000 arrives as 70000 - 65536 =
            // 4464. The full value stays in info.nTrackPos. The reference s must not be used after
            // the send, since the handler may destroy the window.
            SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(s.info.nTrackPos)), 0);
            return;
        }
        const int code = ScrollCodeForAction(action);
        // The bar never moves by itself: the window decides through SetScrollPos.
        sb->setSliderPosition(s.info.nPos);
        // Sent after the slider was put back, so that a position the handler sets is not
        // overwritten. A negative code means the action has no scroll code.
        if (code >= 0)
            SendMessageW(hwnd, message, MAKEWPARAM(code, 0), 0);
    });
    // Ends a thumb drag: first the final position, then SB_ENDSCROLL. The position is copied
    // beforehand and the record fetched again afterwards, as either handler may destroy the
    // window. Tracking stays set during both messages.
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [hwnd, bar, message] {
        WindowRecord* r = Record(hwnd);
        if (r == nullptr || !r->scroll[bar].tracking)
            return;
        const int pos = r->scroll[bar].info.nTrackPos;
        SendMessageW(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
        SendMessageW(hwnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        if ((r = Record(hwnd)) == nullptr)
            return;
        r->scroll[bar].tracking = false;
        SyncScrollBarWidget(*r, bar);  // back to the position the window set
    });
}

// ---- The widget -------------------------------------------------------------------------

HostWidget::HostWidget(WindowRecord* record, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_record(record)
{
    // Qt's focus is not used for these widgets; keyInput picks its target through GetFocus.
    setFocusPolicy(Qt::NoFocus);
    // These two attributes stop Qt from clearing the widget before a paint, so paintEvent has to
    // cover every pixel itself. SetSeeThrough takes them back for windows whose client area is
    // left undrawn.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt reports moves only while a button is held, and windows would get no
    // WM_MOUSEMOVE or WM_SETCURSOR from a pointer that merely passes over.
    setMouseTracking(true);
    if (record && (record->exStyle & WS_EX_ACCEPTFILES))
        setAcceptDrops(true);
}

void SetSeeThrough(WindowRecord& r)
{
    r.seeThrough = true;
    if (r.widget == nullptr)
        return;
    r.widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    r.widget->setAttribute(Qt::WA_NoSystemBackground, false);
    r.widget->setAutoFillBackground(false);
    r.widget->update();
}

// Clears the record's pointer back to this widget, so it does not dangle. After detachRecord there
// is no record left to touch.
HostWidget::~HostWidget()
{
    if (m_record)
        m_record->widget = nullptr;
}

void HostWidget::paintEvent(QPaintEvent*)
{
    if (m_record == nullptr)
        return;
    // Runs the window's WM_PAINT handler, which draws into the surface, so it has to come before
    // the surface is copied to the screen below.
    if (!m_record->update.isEmpty())
        PaintNow(*m_record);
    // The handler may have destroyed the window, and detachRecord then cleared m_record.
    if (m_record == nullptr)
        return;
    WindowRecord& r = *m_record;
    QPainter p(this);
    const Insets in = NonClientInsets(r);
    const CSize client = ClientSize(r);
    const QRect all(0, 0, width(), height());
    const QRect clientRect(in.left, in.top, client.cx, client.cy);
    if (all != clientRect) {
        // Only the ring around the client area is filled; the client rectangle is cut out, so it
        // is not painted twice.
        QRegion nc = QRegion(all) - QRegion(clientRect);
        for (const QRect& part : nc)
            p.fillRect(part, Sys(COLOR_BTNFACE));
        int edge = 0;
        if (const int frame = SizingFrameWidth(r); frame > 0) {
            // A raised frame, its outer two lines lit from the top left.
            const QRect o = all;
            const QRect i = o.adjusted(1, 1, -1, -1);
            for (const auto& [box, lit, shaded] : {std::tuple{o, COLOR_3DLIGHT, COLOR_3DDKSHADOW},
                                                   std::tuple{i, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW}}) {
                p.setPen(Sys(lit));
                p.drawLine(box.topLeft(), box.topRight());
                p.drawLine(box.topLeft(), box.bottomLeft());
                p.setPen(Sys(shaded));
                p.drawLine(box.bottomLeft(), box.bottomRight());
                p.drawLine(box.topRight(), box.bottomRight());
            }
            edge = frame;
        }
        if (r.exStyle & WS_EX_CLIENTEDGE) {
            // QRect::right() and bottom() are the last column and row themselves.
            const QRect o = all.adjusted(edge, edge, -edge, -edge);
            p.setPen(Sys(COLOR_BTNSHADOW));
            p.drawLine(o.topLeft(), o.topRight());
            p.drawLine(o.topLeft(), o.bottomLeft());
            p.setPen(Sys(COLOR_BTNHIGHLIGHT));
            p.drawLine(o.bottomLeft(), o.bottomRight());
            p.drawLine(o.topRight(), o.bottomRight());
            const QRect i = o.adjusted(1, 1, -1, -1);
            p.setPen(Sys(COLOR_3DDKSHADOW));
            p.drawLine(i.topLeft(), i.topRight());
            p.drawLine(i.topLeft(), i.bottomLeft());
            p.setPen(Sys(COLOR_3DLIGHT));
            p.drawLine(i.bottomLeft(), i.bottomRight());
            p.drawLine(i.topRight(), i.bottomRight());
            edge += 2;
        }
        if (HasThinFrame(r)) {
            p.setPen(Sys(COLOR_WINDOWFRAME));
            // The extra 1 is there because drawRect with a one-pixel pen draws its right and
            // bottom lines one pixel beyond the rectangle. In a widget 100 wide with edge 6, the
            // rectangle spans 6 to 92 and its right line falls on 93, directly inside the client
            // edge at 94 and 95.
            p.drawRect(all.adjusted(edge, edge, -1 - edge, -1 - edge));
        }
    }
    if (r.seeThrough)
        return;
    if (r.surface.isNull()) {
        // Nothing drawn yet, or all of it hidden under the children.
        p.fillRect(clientRect, Qt::white);
        return;
    }
    // The caret goes onto a copy, so it never becomes part of the stored pixels and can vanish at
    // the next paint without the window redrawing. QImage shares its data until one side is
    // written to, so without a caret the copy costs little.
    QImage shown = r.surface;
    DrawCaretOver(r, shown);
    p.drawImage(in.left, in.top, shown, 0, 0, client.cx, client.cy);
}

bool HostWidget::event(QEvent* e)
{
    if (m_record == nullptr)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // While IsForwardingInput holds, input arriving here is swallowed without a message.
        // translateInput makes no such test, so input handed over directly still gets through.
        if (IsForwardingInput())
            return true;
        break;
    default:
        break;
    }
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        mouseInput(e);
        return true;
    case QEvent::Wheel:
        wheelInput(e);
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        keyInput(e);
        return true;
    // Accepting this makes Qt deliver the key as an ordinary KeyPress rather than trigger a
    // shortcut of its own, so the key reaches keyInput and PreTranslateInput.
    case QEvent::ShortcutOverride:
        e->accept();
        return true;
    case QEvent::ContextMenu:
        // Context menus come from WM_RBUTTONUP's default handling.
        e->accept();
        return true;
    case QEvent::Close:
        if (m_record)
            SendMessageW(m_record->hwnd, WM_CLOSE, 0, 0);
        // Ignoring the event keeps Qt from closing the widget: whether the window goes is up to
        // its WM_CLOSE handler.
        e->ignore();
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return HandleDropEvent(m_record, e);
    case QEvent::Resize:
    case QEvent::Move:
        // Carries a move or resize made from outside, by the window manager for instance, into the
        // record. The comparison ends the loop: SetWindowPos can raise the same Qt events again,
        // and once record and geometry agree nothing more happens.
        if (m_record->IsTopLevel() && !m_record->IsChild() && isWindow()) {
            const QRect g = geometry();
            const CRect& rc = m_record->rect;
            if (g.x() != rc.left || g.y() != rc.top || g.width() != rc.Width() || g.height() != rc.Height())
                SetWindowPos(m_record->hwnd, nullptr, g.x(), g.y(), g.width(), g.height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

// Anything that is not a wheel or key event is treated as a mouse event and cast to QMouseEvent,
// so callers must pass only these three sorts.
void HostWidget::translateInput(QEvent* e)
{
    if (m_record == nullptr)
        return;
    switch (e->type()) {
    case QEvent::Wheel:
        wheelInput(e);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        keyInput(e);
        break;
    default:
        mouseInput(e);
        break;
    }
}

// Has two states. With m_sizingEdges set a drag is running, and every mouse event belongs to it
// until the left button is released. Otherwise the pointer is tested against the frame, which sets
// the cursor and, on a left press, starts a drag. mouseInput sends no message for an event taken
// here.
bool HostWidget::sizingInput(QMouseEvent* me)
{
    const int frame = m_record ? SizingFrameWidth(*m_record) : 0;
    // A window that holds the capture comes before the frame, unless a drag is already running.
    if (frame <= 0 || (m_sizingEdges == 0 && GetCapture() != nullptr)) {
        m_sizingEdges = 0;
        return false;
    }
    const HWND hwnd = m_record->hwnd;
    const QPoint global = me->globalPosition().toPoint();
    if (m_sizingEdges != 0) {
        if (me->type() == QEvent::MouseMove) {
            MINMAXINFO limits{};
            limits.ptMinTrackSize = POINT{2 * frame, 2 * frame};
            limits.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
            // The window may raise or lower the limits set above. The minimum is then held at
            // twice the frame, so that the two opposite sides of the frame do not overlap.
            SendMessageW(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            const int minWidth = std::max(static_cast<int>(limits.ptMinTrackSize.x), 2 * frame);
            const int minHeight = std::max(static_cast<int>(limits.ptMinTrackSize.y), 2 * frame);
            // Measured from the press and applied to the rectangle of that moment, not to the last
            // one, so clamped steps do not add up to a drift. For a window from 100 to 300 with a
            // minimum width of 50, dragging the left edge 180 to the right gives min(280, 250) =
            // 250, and the right edge stays at 300.
            const QPoint moved = global - m_sizingFrom;
            CRect rc = m_sizingStart;
            // The dragged edges follow the pointer; the others stay where they were.
            if (m_sizingEdges & 1)
                rc.left = std::min(static_cast<int>(rc.left) + moved.x(), static_cast<int>(rc.right) - minWidth);
            if (m_sizingEdges & 4)
                rc.right = std::max(static_cast<int>(rc.right) + moved.x(), static_cast<int>(rc.left) + minWidth);
            if (m_sizingEdges & 2)
                rc.top = std::min(static_cast<int>(rc.top) + moved.y(), static_cast<int>(rc.bottom) - minHeight);
            if (m_sizingEdges & 8)
                rc.bottom = std::max(static_cast<int>(rc.bottom) + moved.y(), static_cast<int>(rc.top) + minHeight);
            SetWindowPos(hwnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        } else if (me->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            m_sizingEdges = 0;
        }
        return true;
    }
    const QPoint local = me->position().toPoint();
    if (!rect().contains(local))
        return false;
    // Two bits are set in a corner. With a width of 100 and a frame of 4, x from 0 to 3 is the
    // left edge and 96 to 99 the right.
    int edges = 0;
    if (local.x() < frame)
        edges |= 1;
    if (local.y() < frame)
        edges |= 2;
    if (local.x() >= width() - frame)
        edges |= 4;
    if (local.y() >= height() - frame)
        edges |= 8;
    if (edges == 0)
        return false;
    // 5 masks the left and right bits, 10 the top and bottom bits. Top left (3) and bottom right
    // (12) share the falling arrow; top right (6) and bottom left (9) take the rising one.
    const bool diagonal = (edges & 5) && (edges & 10);
    const bool falling = edges == (1 | 2) || edges == (4 | 8);
    ::SetCursor(LoadCursorW(nullptr, diagonal ? (falling ? IDC_SIZENWSE : IDC_SIZENESW)
                                              : (edges & 5) ? IDC_SIZEWE : IDC_SIZENS));
    if (me->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        m_sizingEdges = edges;
        m_sizingFrom = global;
        m_sizingStart = m_record->rect;
    }
    return true;
}

void HostWidget::mouseInput(QEvent* e)
{
    auto* me = static_cast<QMouseEvent*>(e);
    if (sizingInput(me))
        return;
    const QPoint global = me->globalPosition().toPoint();
    // Noted before a target is looked for, so GetCursorPos and GetKeyState are right even when the
    // event ends up with no window.
    t_cursorPos = global;
    t_cursorSeen = true;
    NoteButtons(me->buttons());
    NoteModifiers(me->modifiers());
    HWND target = GetCapture();
    const bool captured = target != nullptr;
    if (!captured) {
        // A press or double click over no known window goes to this widget's window; a move or
        // release there is dropped. With capture the search is skipped, and so is the test for
        // disabled windows below.
        target = WindowFromPoint(POINT{global.x(), global.y()});
        if (target == nullptr && e->type() != QEvent::MouseMove && e->type() != QEvent::MouseButtonRelease)
            target = m_record->hwnd;
    }
    if (target == nullptr || (!captured && !EnabledChain(target)))
        return;
    WindowRecord* tr = Record(target);
    if (tr == nullptr)
        return;
    POINT client{global.x(), global.y()};
    ScreenToClient(target, &client);
    const UINT mk = MkFlags(me->buttons(), me->modifiers());
    MSG msg{};
    msg.hwnd = target;
    msg.wParam = mk;
    // With capture the pointer may be left of or above the client area. Each coordinate is cut to
    // 16 bits, so -5 travels as 0xFFFB and the handler has to read it as a signed value.
    msg.lParam = MAKELPARAM(client.x, client.y);

    if (e->type() == QEvent::MouseMove) {
        if (!captured)
            SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        msg.message = WM_MOUSEMOVE;
        DeliverInput(msg);
        return;
    }
    UINT down = 0, up = 0, dbl = 0;
    switch (me->button()) {
    case Qt::LeftButton: down = WM_LBUTTONDOWN; up = WM_LBUTTONUP; dbl = WM_LBUTTONDBLCLK; break;
    case Qt::RightButton: down = WM_RBUTTONDOWN; up = WM_RBUTTONUP; dbl = WM_RBUTTONDBLCLK; break;
    case Qt::MiddleButton: down = WM_MBUTTONDOWN; up = WM_MBUTTONUP; dbl = WM_MBUTTONDBLCLK; break;
    default: return;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        msg.message = up;
        DeliverInput(msg);
        return;
    }
    // A class without CS_DBLCLKS gets the second click as another button-down, so no press is lost
    // in fast clicking.
    const bool wantsDbl = tr->wndClass && (tr->wndClass->style & CS_DBLCLKS);
    msg.message = (e->type() == QEvent::MouseButtonDblClick && wantsDbl) ? dbl : down;
    // Without capture the window is first asked about activation, then told to set the cursor, and
    // only then gets the press. Either message may destroy the target, hence the IsWindow tests.
    // The two EAT answers drop the press, but WM_SETCURSOR has been sent by then.
    if (!captured) {
        HWND top = GetAncestorTopLevel(target);
        LRESULT ma = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, down));
        if (!IsWindow(target))
            return;
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, down));
        if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT || !IsWindow(target))
            return;
    }
    DeliverInput(msg);
}

void HostWidget::wheelInput(QEvent* e)
{
    auto* we = static_cast<QWheelEvent*>(e);
    const QPoint global = we->globalPosition().toPoint();
    t_cursorPos = global;
    t_cursorSeen = true;
    NoteModifiers(we->modifiers());
    // The wheel follows the capture or the pointer, not the keyboard focus; with neither, it goes
    // to this widget's window.
    HWND target = GetCapture();
    if (target == nullptr)
        target = WindowFromPoint(POINT{global.x(), global.y()});
    if (target == nullptr)
        target = m_record->hwnd;
    if (!EnabledChain(target))
        return;
    const UINT mk = MkFlags(we->buttons(), we->modifiers());
    const QPoint delta = we->angleDelta();
    for (int axis = 0; axis < 2; ++axis) {
        const int d = axis == 0 ? delta.y() : delta.x();
        if (d == 0)
            continue;
        // Fetched for each axis, because the handler of the vertical message may have destroyed
        // the window before the horizontal one is sent.
        WindowRecord* r = Record(target);
        if (r == nullptr)
            return;
        int& rest = axis == 0 ? r->wheelRemainder : r->hwheelRemainder;
        // The remainder lives in the target's record, so windows do not mix their turns. Two
        // events of 50 go as follows: 50 sends 40 and keeps 10, then 60 sends 40 and keeps 20.
        // Division rounds towards zero, so -50 likewise sends -40 and keeps -10.
        rest += d;
        // Steps of 40 (a third of a notch); what is left waits for the next turn.
        const int steps = rest / 40 * 40;
        rest -= steps;
        if (steps == 0)
            continue;
        MSG msg{};
        msg.hwnd = target;
        msg.message = axis == 0 ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
        // The sign of the horizontal axis is turned round, because WM_MOUSEHWHEEL counts movement
        // to the right as positive and Qt counts it as negative. The amount travels as a signed
        // 16-bit value: -40 is 0xFFD8.
        msg.wParam = MAKEWPARAM(mk, static_cast<WORD>(static_cast<short>(axis == 0 ? steps : -steps)));
        // Wheel messages carry screen coordinates, unlike the client coordinates of the other
        // mouse messages.
        msg.lParam = MAKELPARAM(global.x(), global.y());
        DeliverInput(msg);
    }
}

void HostWidget::keyInput(QEvent* e)
{
    auto* ke = static_cast<QKeyEvent*>(e);
    const bool press = e->type() == QEvent::KeyPress;
    const Qt::KeyboardModifiers mods = ke->modifiers();
    NoteModifiers(mods);
    bool extended = false;
    const UINT vk = VkFromQtKey(ke->key(), mods, &extended);
    const QString text = ke->text();
    // A key without a code still goes on if it produced text, so that its characters are
    // delivered; its key message then has wParam 0.
    if (vk == 0 && text.isEmpty())
        return;
    HWND target = GetFocus();
    if (target == nullptr)
        target = GetAncestorTopLevel(m_record->hwnd);
    if (!EnabledChain(target))
        return;
    const bool alt = (mods & Qt::AltModifier) != 0;
    // Alt combinations, Alt itself and F10 go out as WM_SYSKEY messages, as on Windows.
    const bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    // Has to be read before SetKey overwrites the entry, since bit 30 below tells the handler
    // whether the key was already down.
    const bool wasDown = vk < 256 && t_keyDown[vk];
    SetKey(vk, press);
    const unsigned scan = static_cast<unsigned>(ke->nativeScanCode()) & 0xFF;
    // Bits 0 to 15 hold the repeat count, 16 to 23 the scan code, 24 the extended flag, 29 Alt, 30
    // the previous state and 31 the release. Releasing an extended key with scan code 0x4D and no
    // Alt gives 0xC14D0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(scan) << 16);
    if (extended)
        lp |= LPARAM(1) << 24;
    if (alt)
        lp |= LPARAM(1) << 29;
    if (!press)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    else if (ke->isAutoRepeat() || wasDown)
        lp |= LPARAM(1) << 30;
    lp &= 0xFFFFFFFF;

    MSG msg{};
    msg.hwnd = target;
    msg.message = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = vk;
    msg.lParam = lp;
    NoteInputActivity();
    msg.time = static_cast<DWORD>(TickNow());
    msg.pt = POINT{t_cursorPos.x(), t_cursorPos.y()};
    // The steps of DeliverInput are repeated here because the result matters: when
    // PreTranslateInput takes the key, as for an accelerator, no character messages may follow.
    if (PreTranslateInput(&msg) || !IsWindow(target))
        return;
    DispatchMessageW(&msg);
    if (!press)
        return;

    // Characters come from Qt's text, which already reflects the keyboard layout. There is one
    // entry per code point: U+1F600 makes a single message with 0x1F600, not two surrogates.
    std::vector<UINT> chars;
    for (char32_t c : text.toUcs4())
        chars.push_back(static_cast<UINT>(c));
    // Control characters for keys that Qt gave no text for. Ctrl with a letter counts from 1, so
    // Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (chars.empty()) {
        const bool ctrl = (mods & Qt::ControlModifier) != 0;
        if (vk == VK_RETURN)
            chars.push_back(13);
        else if (vk == VK_TAB)
            chars.push_back(9);
        else if (vk == VK_BACK)
            chars.push_back(8);
        else if (vk == VK_ESCAPE)
            chars.push_back(27);
        else if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
            chars.push_back(vk - 'A' + 1);
    }
    for (UINT c : chars) {
        // Windows sends no WM_CHAR for Delete, but Qt may give it the text 0x7F; an edit control
        // would otherwise insert a stray character.
        if (c == 0x7F && vk == VK_DELETE)
            continue;
        // Tested for each character, since the key message or the character before it may have
        // destroyed the target.
        if (!IsWindow(target))
            return;
        // Copying the key message gives the character the same lParam, time and position.
        MSG cm = msg;
        cm.message = alt ? WM_SYSCHAR : WM_CHAR;
        cm.wParam = c;
        if (!PreTranslateInput(&cm))
            DispatchMessageW(&cm);
    }
}

}  // namespace dyvex::ui

// Only the high bit carries an answer: a key that is down gives -32768, one that is up gives 0.
// Codes outside the table count as up.
SHORT GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey >= 256)
        return 0;
    const int vk = nVirtKey;
    bool down = dyvex::ui::t_keyDown[vk];
    // VkFromQtKey knows only the general Shift, Ctrl and Alt codes, so the left and right variants
    // both answer with the general key's state.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        down = dyvex::ui::t_keyDown[VK_SHIFT];
    else if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        down = dyvex::ui::t_keyDown[VK_CONTROL];
    else if (vk == VK_LMENU || vk == VK_RMENU)
        down = dyvex::ui::t_keyDown[VK_MENU];
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// Answers from the same table, so it knows a key only as of the last event noted on this thread
// and does not ask the keyboard.
SHORT GetAsyncKeyState(int vKey)
{
    return GetKeyState(vKey);
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr)
        return FALSE;
    // A program that asks before any mouse event reached it (a popup opened from the
    // command line) gets where the pointer really is, not the screen's corner.
    if (!dyvex::ui::t_cursorSeen) {
        // Finding the position here does not set t_cursorSeen, so each call asks again until an
        // event arrives. If the window system gives no answer, the stored position is returned,
        // still with TRUE.
        QPoint where;
        if (dyvex::ui::x11::PointerPosition(&where)) {
            lpPoint->x = where.x();
            lpPoint->y = where.y();
            return TRUE;
        }
    }
    lpPoint->x = dyvex::ui::t_cursorPos.x();
    lpPoint->y = dyvex::ui::t_cursorPos.y();
    return TRUE;
}
