/*
 * Carries input in both directions between the Qt widget inside a control and the control's window
 * procedure, and registers the built-in window classes. An event filter on the widget takes mouse
 * and key events and passes them to the host's translation; when the control's procedure wants the
 * widget's own behaviour, the forwarding functions build a Qt event and send it back. A per-thread
 * flag raised during that second trip makes the filter let the event through, which is what keeps
 * the two directions from looping. The remaining helpers convert strings, positions and key codes,
 * apply fonts, find a control's group and notify parents.
 */
#include "platform/ui/qt/ControlHost.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <mutex>

#include "platform/base/DialogResource.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/HostWidget.h"

namespace dyvex::ui {

namespace {

// Per thread, and read by the event filter: false means an event came from Qt and must become a
// message, true means it was built here and belongs to the widget.
thread_local bool t_forwarding = false;

// Restores the previous value instead of clearing the flag, so when one forwarded event causes
// another, the end of the inner one does not turn filtering back on while the outer is still being
// delivered. The destructor also covers the early returns in ForwardKey.
struct ForwardScope {
    bool saved;
    ForwardScope() : saved(t_forwarding) { t_forwarding = true; }
    ~ForwardScope() { t_forwarding = saved; }
};

// Input Qt gives a control's widget goes to the host's translation instead.
class InputRouter : public QObject {
public:
    // The host is held as a plain pointer, so the filtered widget must not outlive it.
    // AttachControlWidget makes the widget a child of the host, which gives that order.
    InputRouter(HostWidget* host, QObject* parent) : QObject(parent), m_host(host) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (t_forwarding)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A host that has no window record gets no translation, but the event is still
            // swallowed below, so the widget never acts on input that no window procedure has
            // seen.
            if (m_host && m_host->record())
                m_host->translateInput(e);
            return true;
        // An accepted ShortcutOverride tells Qt that the key is wanted here, so it arrives as an
        // ordinary KeyPress and is translated instead of firing a Qt shortcut. Accepting
        // ContextMenu keeps Qt from offering it to the parent widgets.
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            e->accept();
            return true;
        default:
            return false;
        }
    }

private:
    HostWidget* m_host;
};

// The high bit of GetKeyState means the key is down; the low bit is only the toggle state, hence
// the mask.
Qt::KeyboardModifiers HeldModifiers()
{
    Qt::KeyboardModifiers m;
    if (GetKeyState(VK_SHIFT) & 0x8000)
        m |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) & 0x8000)
        m |= Qt::ControlModifier;
    if (GetKeyState(VK_MENU) & 0x8000)
        m |= Qt::AltModifier;
    return m;
}

// Letters and digits have consecutive codes in both sets, so an offset is enough: 'C' is 'A' + 2
// and gives Key_A + 2, which is Key_C. The result 0 means no equivalent, and ForwardKey then sends
// nothing.
int QtKeyFromVk(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + static_cast<int>(vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + static_cast<int>(vk - '0');
    switch (vk) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_BACK: return Qt::Key_Backspace;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_RETURN: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_ESCAPE: return Qt::Key_Escape;
    default: return 0;
    }
}

}  // namespace

// The length is passed explicitly, so a null character inside the string does not cut it short.
QString ToQt(const CString& s)
{
    return QString::fromWCharArray(s.GetString(), s.GetLength());
}

QString ToQt(LPCWSTR s)
{
    return s ? QString::fromWCharArray(s) : QString();
}

CString FromQt(const QString& s)
{
    return CString(s.toStdWString().c_str());
}

// A surrogate pair counts as one character. With the units a, high, low, b, position 3 gives 2
// characters; position 2, inside the pair, also gives 2 because the pair is counted whole.
// Positions outside the string are clamped to its ends.
int CharsFromUtf16(const QString& s, int utf16Pos)
{
    utf16Pos = std::clamp(utf16Pos, 0, static_cast<int>(s.size()));
    int chars = 0;
    for (int i = 0; i < utf16Pos; ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        ++chars;
    }
    return chars;
}

// The reverse walk: for the same four units, 2 characters give position 3. A count past the end
// stops at the string's size, and a negative one gives 0.
int Utf16FromChars(const QString& s, int chars)
{
    int i = 0;
    for (int n = 0; n < chars && i < s.size(); ++n) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
    }
    return i;
}

void RouteInput(WindowRecord& r, QWidget* part)
{
    part->setFocusPolicy(Qt::NoFocus);
    part->setAcceptDrops(false);
    // The filter is a child of the part it watches, so Qt deletes it along with the part.
    part->installEventFilter(new InputRouter(r.widget, part));
}

void AttachControlWidget(WindowRecord& r, QWidget* w, bool takesInput)
{
    w->setParent(r.widget);
    w->setFocusPolicy(Qt::NoFocus);
    // Controls take no drops of their own: dropped files go on to the window that
    // accepts them (shell/DragDrop.cpp), and an edit's text stays as it was.
    w->setAcceptDrops(false);
    if (takesInput)
        RouteInput(r, w);
    else
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    w->setEnabled(!(r.style & WS_DISABLED));
    r.control = w;
    ApplyFont(r, w);
    LayoutWidget(r);
    // Needed even for a widget that was visible before, since setParent hides it.
    w->show();
}

bool IsForwardingInput()
{
    return t_forwarding;
}

// The wheel is not in this list, so a control has to deal with WM_MOUSEWHEEL separately.
bool IsMouseMessage(UINT message)
{
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return true;
    default:
        return false;
    }
}

void ForwardMouse(WindowRecord& r, QWidget* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (target == nullptr)
        return;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    default: break;
    }
    // The buttons still held come from wParam, separately from the one that changed. For
    // WM_LBUTTONUP, MK_LBUTTON is already gone, which matches Qt's rule that a release event's
    // buttons exclude the released one.
    Qt::MouseButtons buttons;
    if (wParam & MK_LBUTTON)
        buttons |= Qt::LeftButton;
    if (wParam & MK_RBUTTON)
        buttons |= Qt::RightButton;
    if (wParam & MK_MBUTTON)
        buttons |= Qt::MiddleButton;
    Qt::KeyboardModifiers mods;
    if (wParam & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (wParam & MK_CONTROL)
        mods |= Qt::ControlModifier;
    // Client coordinates of the control; the widget fills the client area, a part of
    // it (a viewport) is offset within it.
    QPoint local(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // mapFrom requires r.control to be an ancestor of target, so a part passed here must lie
    // inside the control's widget.
    if (r.control && target != r.control)
        local = target->mapFrom(r.control, local);
    // The screen position is computed from the original client coordinates, not from the mapped
    // local ones. Both macros keep the sign, so a captured drag left of or above the control stays
    // negative.
    POINT global{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(r.hwnd, &global);
    QMouseEvent e(type, QPointF(local), QPointF(global.x, global.y), button, buttons, mods);
    ForwardScope scope;
    QApplication::sendEvent(target, &e);
}

void ForwardKey(QWidget* target, UINT message, WPARAM wParam)
{
    if (target == nullptr)
        return;
    ForwardScope scope;
    if (message == WM_CHAR) {
        const char32_t c = static_cast<char32_t>(wParam);
        // Control characters are dropped because their keys already acted on WM_KEYDOWN: Backspace
        // arrives there as VK_BACK and again here as 8, and forwarding both would handle it twice.
        if (c < 0x20 || c == 0x7F)
            return;
        // Key 0 and no modifiers, because the character already reflects Shift; the widget sees
        // only text to insert.
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(&c, 1));
        QApplication::sendEvent(target, &e);
        return;
    }
    const int key = QtKeyFromVk(static_cast<UINT>(wParam));
    if (key == 0)
        return;
    // The text is left empty so that a letter's key-down inserts nothing; its WM_CHAR does that.
    // Modifiers are sent so that key combinations such as Ctrl+C or Shift+Left still work.
    QKeyEvent e(message == WM_KEYUP ? QEvent::KeyRelease : QEvent::KeyPress, key, HeldModifiers(), QString());
    QApplication::sendEvent(target, &e);
}

void ApplyFont(WindowRecord& r, QWidget* w)
{
    HFONT font = r.font ? r.font : GetDefaultGuiFont();
    // A handle that has no record, or is not a font, leaves the widget's current font in place.
    if (GdiObjectRecord* g = GdiRecord(font); g && g->kind == GdiKind::Font)
        w->setFont(g->font);
}

// For siblings A, B, C, D with WS_GROUP on A and C, asking for B gives A and B, and asking for D
// gives C and D. The result is empty for an unknown or top-level window. It is a copy, so it stays
// valid if the parent's child list changes while a caller walks it.
std::vector<HWND> GroupMembers(HWND hwnd)
{
    std::vector<HWND> group;
    WindowRecord* r = Record(hwnd);
    WindowRecord* p = r && r->IsChild() ? Record(r->parent) : nullptr;
    if (p == nullptr)
        return group;
    const std::vector<HWND>& siblings = p->children;
    auto it = std::find(siblings.begin(), siblings.end(), hwnd);
    if (it == siblings.end())
        return group;
    auto start = it;
    // Without any WS_GROUP at or before hwnd, the walk ends at the first sibling, which then
    // starts the group.
    while (start != siblings.begin()) {
        WindowRecord* s = Record(*start);
        if (s && (s->style & WS_GROUP))
            break;
        --start;
    }
    for (auto i = start; i != siblings.end(); ++i) {
        WindowRecord* s = Record(*i);
        // The start is exempt, as its own WS_GROUP would otherwise end the group at once.
        if (i != start && s && (s->style & WS_GROUP))
            break;
        group.push_back(*i);
    }
    return group;
}

// The id goes in the low word and the code in the high word: id 1000 with code 5 gives 5 * 65536 +
// 1000 = 328680. The send is synchronous, so the parent's handler has run, and may have destroyed
// the control, by the time this returns.
void NotifyParent(HWND hwnd, UINT code)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr || !r->IsChild() || r->parent == nullptr)
        return;
    SendMessageW(r->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r->id), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(hwnd));
}

void EnsureControlClasses()
{
    static std::once_flag once;
    // Later calls do nothing, and a thread that calls during the first registration waits for it
    // to finish.
    std::call_once(once, [] {
        struct Entry {
            LPCWSTR name;
            WNDPROC proc;
            UINT style;
            int background;  // COLOR_ index + 1, 0 for none
        };
        const Entry entries[] = {
            {dyvex::DialogClass::kButton, &ButtonProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kStatic, &StaticProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kEdit, &EditProc, CS_DBLCLKS, COLOR_WINDOW + 1},
            {dyvex::DialogClass::kListBox, &ListBoxProc, CS_DBLCLKS, COLOR_WINDOW + 1},
            {dyvex::DialogClass::kComboBox, &ComboBoxProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kTrackBar, &TrackBarProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kProgress, &ProgressProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kScrollBar, &ScrollBarProc, 0, COLOR_BTNFACE + 1},
            // The feature-pack controls of templates are the plain controls until their
            // classes take them over (DDX_Control, SubclassDlgItem).
            {dyvex::DialogClass::kMfcButton, &ButtonProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kMfcLink, &ButtonProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kMfcColorButton, &ButtonProc, 0, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kMfcEditBrowse, &EditProc, CS_DBLCLKS, COLOR_WINDOW + 1},
            {dyvex::DialogClass::kMfcFontComboBox, &ComboBoxProc, 0, COLOR_BTNFACE + 1},
            {kDialogClass, &DialogProc, 0, COLOR_BTNFACE + 1},
            {L"tooltips_class32", &ToolTipProc, CS_SAVEBITS, COLOR_INFOBK + 1},
            {dyvex::DialogClass::kTreeView, &TreeViewProc, CS_DBLCLKS, COLOR_WINDOW + 1},
            // The list, header and tab controls.
            {dyvex::DialogClass::kListView, &ListViewProc, CS_DBLCLKS, COLOR_WINDOW + 1},
            {kHeaderClass, &HeaderProc, CS_DBLCLKS, COLOR_BTNFACE + 1},
            {dyvex::DialogClass::kTabControl, &TabControlProc, 0, COLOR_BTNFACE + 1},
        };
        for (const Entry& e : entries) {
            WNDCLASSW wc{};
            wc.style = e.style;
            wc.lpfnWndProc = e.proc;
            wc.hCursor = LoadCursorW(nullptr, e.proc == &EditProc ? IDC_IBEAM : IDC_ARROW);
            // The brush is a small number in place of a real handle. The added 1 keeps colour
            // index 0 distinct from no brush; BrushFillColor subtracts it again.
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(e.background));
            wc.lpszClassName = e.name;
            RegisterClassW(&wc);
        }
    });
}

// The slider's Sub actions lower its value, which is towards the top, so they map to the UP codes.
// The fallback is -1 because 0 is itself a valid code, SB_LINEUP.
int ScrollCodeForAction(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    default: return -1;
    }
}

}  // namespace dyvex::ui
