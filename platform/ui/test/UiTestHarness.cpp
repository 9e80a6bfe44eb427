/*
 * Drives the UI layer from tests, with Qt events built by hand and a clock that AdvanceClock
 * moves. Most input methods send an event straight to the widget of a window and then call Pump,
 * which works off messages, timers, painting and idle steps until nothing is left or a limit is
 * reached. m_now is the time that the UI layer sees. Get builds the harness on first use and with
 * it the QApplication, so it must come before other widget work. The responders near the end
 * answer modal requests, so that a test does not wait for a user.
 */
#include "platform/ui/test/UiTestHarness.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/ui/core/MessageLoop.h"
#include "platform/ui/core/UiClock.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::test {

namespace {

Qt::KeyboardModifiers QtMods(UINT mods)
{
    Qt::KeyboardModifiers m;
    if (mods & kShift)
        m |= Qt::ShiftModifier;
    if (mods & kCtrl)
        m |= Qt::ControlModifier;
    if (mods & kAlt)
        m |= Qt::AltModifier;
    if (mods & kKeypad)
        m |= Qt::KeypadModifier;
    return m;
}

// Takes one button, not a mask; anything other than right or middle counts as left.
Qt::MouseButton QtButton(UINT button)
{
    switch (button) {
    case MK_RBUTTON: return Qt::RightButton;
    case MK_MBUTTON: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}

Qt::MouseButtons QtButtons(UINT buttons)
{
    Qt::MouseButtons b;
    if (buttons & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (buttons & MK_RBUTTON)
        b |= Qt::RightButton;
    if (buttons & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

// pt is in client coordinates, but the widget includes the frame, so the insets are added: client
// (10, 10) with insets of 3 left and 20 top is (13, 30) in the widget. A failed ASSERT leaves this
// function only, and the calling method still goes on to Pump.
void SendMouse(HWND hwnd, QEvent::Type type, POINT pt, Qt::MouseButton button, Qt::MouseButtons buttons,
               UINT mods)
{
    ui::WindowRecord* r = ui::Record(hwnd);
    ASSERT_NE(r, nullptr) << "input to a window that does not exist";
    ASSERT_NE(r->widget, nullptr);
    const ui::Insets in = ui::NonClientInsets(*r);
    POINT global = pt;
    ClientToScreen(hwnd, &global);
    QMouseEvent e(type, QPointF(pt.x + in.left, pt.y + in.top), QPointF(global.x, global.y), button, buttons,
                  QtMods(mods));
    QApplication::sendEvent(r->widget, &e);
}

// Without a focus window the keys go to the first visible top-level window. Null means there is
// neither, and the key methods then fail the test.
QWidget* KeyTarget()
{
    HWND focus = GetFocus();
    if (ui::WindowRecord* r = ui::Record(focus); r && r->widget)
        return r->widget;
    for (HWND top : ui::TopLevelWindows()) {
        if (IsWindowVisible(top))
            return ui::Record(top)->widget;
    }
    return nullptr;
}

// Copies the part that both the image and the asked size cover. Lines are read as QRgb, so the
// image must have 32 bits per pixel.
Pixels ToPixels(const QImage& image, int width, int height)
{
    Pixels p;
    p.width = std::min(width, image.width());
    p.height = std::min(height, image.height());
    p.data.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < p.width; ++x)
            p.data[static_cast<size_t>(y) * p.width + x] = RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
    return p;
}

}  // namespace

UiTestHarness& UiTestHarness::Get()
{
    // Never deleted, so no destructor runs at exit while Qt or the UI layer may still refer to it.
    static UiTestHarness* harness = new UiTestHarness;
    return *harness;
}

UiTestHarness::UiTestHarness()
{
    // Qt reads these variables when the application object is made, so they are set first. A
    // platform that is already chosen is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // With scaling off, one Qt unit is one pixel, so pixel comparisons do not depend on the
    // screen.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // QApplication keeps references to argc and argv for its whole life, so they must not be
    // locals that end with the constructor.
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance() == nullptr)
        new QApplication(argc, argv);
    // A fixed style, palette and font keep the desktop's settings out of the pixels that tests
    // compare.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Set before InitializeUi, so that any time read from there on comes from m_now.
    ui::SetTickSourceForUi([this] { return m_now.load(); });
    ui::InitializeUi();
}

// Repeats while a round did some work, because a handler may post more. Idle steps run only in a
// round without work and at most 64 times per call, since an idle handler may ask for another step
// for ever; the 1000 rounds stop a window that keeps repainting itself.
void UiTestHarness::Pump()
{
    int idleSteps = 0;
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Qt does not deliver every deleteLater request from processEvents outside a running event
        // loop, so these are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int work = ui::DrainQueue();
        work += ui::FireDueTimers();
        work += ui::PaintAllPending();
        if (work != 0)
            continue;
        if (ui::IsIdleWanted() && idleSteps < 64) {
            ++idleSteps;
            ui::RunIdleStep();
            continue;
        }
        break;
    }
    ui::FreeGraveyard();
}

// Stops at each timer on the way, so that its handler sees the time it was due. From 1000 with a
// timer every 100 ms, a step of 250 pumps at 1100 and 1200 and ends at 1250. The first Pump lets
// work already queued run at the old time.
void UiTestHarness::AdvanceClock(ULONGLONG ms)
{
    const ULONGLONG target = m_now + ms;
    Pump();
    for (;;) {
        ULONGLONG due = 0;
        if (!ui::NextTimerDue(&due) || due > target)
            break;
        // A timer that is already overdue must not turn the clock back.
        if (due > m_now)
            m_now = due;
        Pump();
    }
    m_now = target;
    Pump();
}

void UiTestHarness::MouseDown(HWND hwnd, POINT pt, UINT button, UINT mods)
{
    // In Qt a press counts its own button among those held, and a release no longer does; MouseUp
    // therefore passes none.
    SendMouse(hwnd, QEvent::MouseButtonPress, pt, QtButton(button), QtButtons(button), mods);
    Pump();
}

void UiTestHarness::MouseUp(HWND hwnd, POINT pt, UINT button, UINT mods)
{
    SendMouse(hwnd, QEvent::MouseButtonRelease, pt, QtButton(button), Qt::NoButton, mods);
    Pump();
}

void UiTestHarness::MouseMove(HWND hwnd, POINT pt, UINT buttons, UINT mods)
{
    // A move is not caused by a button, so the first value is none and the held buttons go in the
    // second.
    SendMouse(hwnd, QEvent::MouseMove, pt, Qt::NoButton, QtButtons(buttons), mods);
    Pump();
}

void UiTestHarness::Click(HWND hwnd, POINT pt, UINT button, UINT mods)
{
    MouseDown(hwnd, pt, button, mods);
    MouseUp(hwnd, pt, button, mods);
}

// Qt sends press, release, double-click, release: the double-click event takes the place of the
// second press.
void UiTestHarness::DoubleClick(HWND hwnd, POINT pt, UINT button, UINT mods)
{
    Click(hwnd, pt, button, mods);
    SendMouse(hwnd, QEvent::MouseButtonDblClick, pt, QtButton(button), QtButtons(button), mods);
    Pump();
    MouseUp(hwnd, pt, button, mods);
}

void UiTestHarness::Drag(HWND hwnd, POINT from, POINT to, UINT button, UINT mods, int steps)
{
    MouseDown(hwnd, from, button, mods);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the target. From (0, 0)
        // to (10, 20) in 4 steps the points are (2, 5), (5, 10), (7, 15) and (10, 20). With 0
        // steps there is no move, only a press at one end and a release at the other.
        POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        MouseMove(hwnd, p, button, mods);
    }
    MouseUp(hwnd, to, button, mods);
}

// angleDelta is in Qt's eighths of a degree, so one notch of a common wheel is 120, positive when
// turned away from the user.
void UiTestHarness::Wheel(HWND hwnd, POINT pt, int angleDelta, UINT mods)
{
    ui::WindowRecord* r = ui::Record(hwnd);
    ASSERT_NE(r, nullptr);
    const ui::Insets in = ui::NonClientInsets(*r);
    POINT global = pt;
    ClientToScreen(hwnd, &global);
    QWheelEvent e(QPointF(pt.x + in.left, pt.y + in.top), QPointF(global.x, global.y), QPoint(),
                  QPoint(0, angleDelta), Qt::NoButton, QtMods(mods), Qt::NoScrollPhase, false);
    QApplication::sendEvent(r->widget, &e);
    Pump();
}

// False when nothing under the point takes drops, or when the enter or the drop is refused. It
// does not pump, so work that the drop queues waits for the next call that does.
bool UiTestHarness::DropUrls(HWND hwnd, POINT pt, const std::vector<CString>& urls)
{
    ui::WindowRecord* r = ui::Record(hwnd);
    if (r == nullptr || r->widget == nullptr)
        return false;
    const ui::Insets in = ui::NonClientInsets(*r);
    QWidget* w = r->widget;
    QPoint pos(pt.x + in.left, pt.y + in.top);
    // The deepest widget under the pointer (a control's Qt widget), then the first that
    // takes drops from there up, as the window system finds it.
    if (QWidget* c = w->childAt(pos)) {
        pos = c->mapFrom(w, pos);
        w = c;
    }
    // pos is mapped at each step so that it stays the same point on the screen. The climb ends at
    // the window, whether or not that takes drops.
    while (w && !w->acceptDrops() && !w->isWindow()) {
        pos = w->mapToParent(pos);
        w = w->parentWidget();
    }
    if (w == nullptr || !w->acceptDrops())
        return false;
    QMimeData data;
    QList<QUrl> list;
    for (const CString& u : urls)
        list.append(QUrl(QString::fromWCharArray(u.GetString(), u.GetLength())));
    data.setUrls(list);
    // File managers offer the names as text too.
    QStringList names;
    for (const QUrl& u : list)
        names.append(u.isLocalFile() ? u.toLocalFile() : u.toString());
    data.setText(names.join(QLatin1Char('\n')));
    // The enter event lets the target look at the data and refuse; a refused drag gets no drop.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

void UiTestHarness::KeyDown(int qtKey, UINT mods, const wchar_t* text, bool autoRepeat)
{
    QWidget* target = KeyTarget();
    ASSERT_NE(target, nullptr) << "no window to type into";
    QString t = text ? QString::fromWCharArray(text) : QString();
    QKeyEvent e(QEvent::KeyPress, qtKey, QtMods(mods), t, autoRepeat);
    QApplication::sendEvent(target, &e);
    Pump();
}

// The target is looked up again, because the key press may have moved the focus or closed the
// window. If it closed the last visible one, this fails the test.
void UiTestHarness::KeyUp(int qtKey, UINT mods)
{
    QWidget* target = KeyTarget();
    ASSERT_NE(target, nullptr) << "no window to type into";
    QKeyEvent e(QEvent::KeyRelease, qtKey, QtMods(mods));
    QApplication::sendEvent(target, &e);
    Pump();
}

void UiTestHarness::Key(int qtKey, UINT mods, const wchar_t* text)
{
    KeyDown(qtKey, mods, text);
    KeyUp(qtKey, mods);
}

// Sends a press and a release per character. Both b and B use Key_A + 1, and B adds Shift; a line
// feed is sent as Return with a carriage return as its text. Null or empty text does nothing.
void UiTestHarness::Type(const wchar_t* text)
{
    for (const wchar_t* p = text; p && *p; ++p) {
        const wchar_t c = *p;
        wchar_t one[2] = {c, 0};
        // For ASCII digits and punctuation the Qt key code equals the character code. Shift is not
        // added for a character such as an exclamation mark.
        int key = c;
        UINT mods = 0;
        if (c >= L'a' && c <= L'z') {
            key = Qt::Key_A + (c - L'a');
        } else if (c >= L'A' && c <= L'Z') {
            key = Qt::Key_A + (c - L'A');
            mods = kShift;
        } else if (c == L'\r' || c == L'\n') {
            key = Qt::Key_Return;
            one[0] = L'\r';
        } else if (c == L'\t') {
            key = Qt::Key_Tab;
        } else if (c >= 0x80) {
            // Beyond ASCII no key is named, so the text alone carries the character.
            key = Qt::Key_unknown;
        }
        KeyDown(key, mods, one);
        KeyUp(key, mods);
    }
}

// The client area of this one window with the caret drawn in. It pumps first, so pending painting
// is included; a window that does not exist gives empty pixels.
Pixels UiTestHarness::Grab(HWND hwnd)
{
    Pump();
    ui::WindowRecord* r = ui::Record(hwnd);
    if (r == nullptr)
        return {};
    QImage shown = ui::EnsureSurface(*r);
    ui::DrawCaretOver(*r, shown);
    CSize client = ui::ClientSize(*r);
    return ToPixels(shown, client.cx, client.cy);
}

// Lets Qt render the whole widget, so child widgets and the frame are in the picture, unlike in
// Grab and Surface. The conversion gives ToPixels the 32-bit lines it needs.
Pixels UiTestHarness::Composite(HWND hwnd)
{
    Pump();
    ui::WindowRecord* r = ui::Record(hwnd);
    if (r == nullptr || r->widget == nullptr)
        return {};
    const QImage shown = r->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return ToPixels(shown, shown.width(), shown.height());
}

bool UiTestHarness::SavePng(const Pixels& pixels, const char* path)
{
    QImage image(pixels.width, pixels.height, QImage::Format_RGB32);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const COLORREF c = pixels.At(x, y);
            image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return image.save(QString::fromUtf8(path), "PNG");
}

// Like Grab but without the caret, so its blinking cannot change a comparison.
Pixels UiTestHarness::Surface(HWND hwnd)
{
    Pump();
    ui::WindowRecord* r = ui::Record(hwnd);
    if (r == nullptr)
        return {};
    CSize client = ui::ClientSize(*r);
    return ToPixels(ui::EnsureSurface(*r), client.cx, client.cy);
}

bool UiTestHarness::TakeQuit(int* exitCode)
{
    return ui::TakeQuitOutsideLoop(exitCode);
}

ScriptedResponder::ScriptedResponder() : m_scope(*this) {}

// Answers are used in the order they were queued. With none left the test is marked as failed but
// runs on, and the cancel answer lets the code that asked return.
int ScriptedResponder::Next()
{
    if (m_answers.empty()) {
        ADD_FAILURE() << "a modal request with no answer queued";
        return IDCANCEL;
    }
    int id = m_answers.front();
    m_answers.erase(m_answers.begin());
    return id;
}

int ScriptedResponder::OnMessageBox(const CString& text, const CString& caption, UINT type)
{
    // Recorded before the answer is taken, so a request that has no answer queued can still be
    // checked.
    asked.push_back({text, caption, type});
    return Next();
}

int ScriptedResponder::OnPrompt(PromptRequest& request)
{
    asked.push_back({request.message, request.caption, request.type});
    return Next();
}

int ScriptedResponder::OnDialog(DialogRequest& request)
{
    dialogsAsked.push_back(request.caption);
    if (m_dialogs.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << WideToUtf8(std::wstring(request.caption.GetString()));
        return IDCANCEL;
    }
    // Taken off the queue before it runs, so a dialog opened from inside it gets the next entry
    // and not the same one.
    auto fn = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return fn(request);
}

ExpectNoModal::ExpectNoModal() : m_scope(*this) {}

int ExpectNoModal::OnDialog(DialogRequest& request)
{
    ADD_FAILURE() << "unexpected dialog: " << WideToUtf8(std::wstring(request.caption.GetString()));
    return IDCANCEL;
}

int ExpectNoModal::OnFileDialog(FileDialogRequest& request)
{
    ADD_FAILURE() << "unexpected file dialog: " << WideToUtf8(std::wstring(request.title.GetString()));
    return IDCANCEL;
}

int ExpectNoModal::OnFolderPicker(FolderPickerRequest& request)
{
    ADD_FAILURE() << "unexpected folder picker: " << WideToUtf8(std::wstring(request.title.GetString()));
    return IDCANCEL;
}

int ExpectNoModal::OnColorDialog(ColorDialogRequest&)
{
    ADD_FAILURE() << "unexpected colour dialog";
    return IDCANCEL;
}

int ExpectNoModal::OnFontDialog(FontDialogRequest&)
{
    ADD_FAILURE() << "unexpected font dialog";
    return IDCANCEL;
}

int ExpectNoModal::OnMessageBox(const CString& text, const CString& caption, UINT type)
{
    ADD_FAILURE() << "unexpected message box: " << WideToUtf8(std::wstring(caption.GetString())) << ": "
                  << WideToUtf8(std::wstring(text.GetString()));
    // Depends on the type because a box may have no Cancel button, and its caller might not expect
    // IDCANCEL.
    return DefaultMessageBoxAnswer(type);
}

int ExpectNoModal::OnPrompt(PromptRequest& request)
{
    ADD_FAILURE() << "unexpected prompt: " << WideToUtf8(std::wstring(request.message.GetString()));
    return IDCANCEL;
}

}  // namespace dyvex::test

// Follows path through the menu that open shows, calls after for each item reached and returns how
// many were reached. A path of two items whose second is missing returns 1.
int dyvex::test::UiTestHarness::PointAtMenuItems(const std::function<void()>& open, const std::vector<CString>& path,
                                                const std::function<void()>& after)
{
    int reached = 0;
    // open normally blocks in the menu's own event loop, so the walk is queued first and runs
    // inside that loop. If open returns at once, the Pump below runs it while the captured locals
    // still exist.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (const CString& text : path) {
            if (menu == nullptr)
                break;
            const QString wanted = QString::fromWCharArray(text.GetString(), text.GetLength());
            QAction* item = nullptr;
            // Compares the text before the tab, so a shortcut shown after it does not matter. If
            // several items have the same text, the last one is used.
            for (QAction* action : menu->actions())
                if (action->text().section(QLatin1Char('\t'), 0, 0) == wanted)
                    item = action;
            if (item == nullptr)
                break;
            // The pointer moves over the item, enabled or not.
            const QPoint local = menu->actionGeometry(item).center();
            QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(menu->mapToGlobal(local)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(menu, &move);
            QApplication::processEvents();
            ++reached;
            if (after)
                after();
            if (item->menu()) {
                // The submenu is opened directly, without waiting for the hover delay, and the
                // next part of the path is looked up in it.
                item->menu()->popup(menu->mapToGlobal(menu->actionGeometry(item).topRight()));
                QApplication::processEvents();
                menu = item->menu();
            }
        }
        // Whatever was found, no menu stays open for the test to hang on.
        while (QWidget* still = QApplication::activePopupWidget())
            still->close();
    });
    open();
    Pump();
    return reached;
}

// fontconfig keeps caches it never frees; they are not ours to report.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
