// Trackbars (QSlider, which handles the mouse and keys given to it) and progress bars
// (QProgressBar, painting only). The trackbar's position is ours: each move Qt makes is
// taken as the new position and reported to the parent as WM_HSCROLL/WM_VSCROLL with
// the TB_ codes, TB_ENDTRACK closing each action.
#include <QProgressBar>
#include <QSlider>

#include <algorithm>

#include "platform/ui/controls/ProgressCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlColours.h"
#include "platform/ui/qt/ControlHost.h"

// Runs two controls on the same plan: a window procedure keeps the numbers in a state struct,
// changes them on messages and copies them to a Qt widget with SyncSlider or SyncBar. WM_NCCREATE
// makes the state and WM_CREATE the widget. The progress bar's data flows only that way. The
// trackbar also listens to its slider: ConnectSlider stores the user's moves and tells the parent,
// and the closing TB_ENDTRACK comes from the slider's release after a drag, or from EndAction on
// button or key up after a line or page step.
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace dyvex::ui {

namespace {

struct TrackBarState : ControlState {
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 0;  // page 0: a fifth of the range
    int ticFreq = 1;
    // Set from the first thumb move until the slider is released. Meanwhile SyncSlider leaves the
    // thumb where the mouse holds it.
    bool dragging = false;
    bool actionPending = false;  // a line or page action waits for its TB_ENDTRACK
    // Above zero while SyncSlider drives the widget, so that the action handler takes nothing
    // raised then for a user's move. A counter, unlike a flag, survives nested calls.
    int syncing = 0;
    QSlider* slider = nullptr;
};

TrackBarState* TrackState(HWND hwnd)
{
    return StateOf<TrackBarState>(hwnd);
}

// Worked out on each call, so the automatic size follows the range: 0 to 100 gives 20, and 0 to 3
// gives 3 / 5 = 0, raised to 1 so that a page step still moves.
int PageSize(const TrackBarState& s)
{
    return s.page > 0 ? s.page : std::max(1, (s.max - s.min) / 5);
}

void SyncSlider(TrackBarState& s)
{
    if (s.slider == nullptr)
        return;
    ++s.syncing;
    // The range must go before the value, which Qt limits to the current range: a position of 150
    // set while the widget still had 0 to 100 would end up at 100.
    s.slider->setRange(s.min, s.max);
    s.slider->setSingleStep(s.line);
    s.slider->setPageStep(PageSize(s));
    s.slider->setTickInterval(std::max(1, s.ticFreq));
    if (!s.dragging)
        s.slider->setValue(s.pos);
    --s.syncing;
}

// wParam holds only the low 16 bits of the position, while TBM_GETPOS returns it in full. lParam
// is the trackbar's window, which lets a parent tell several of them apart.
void NotifyScroll(HWND hwnd, UINT code, int pos)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr || r->parent == nullptr)
        return;
    const UINT message = (r->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(r->parent, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

// The handlers capture the window handle and look the state up each time, since a parent may
// destroy the trackbar during a notification and a kept state pointer would then dangle.
void ConnectSlider(HWND hwnd, QSlider* slider)
{
    QObject::connect(slider, &QAbstractSlider::actionTriggered, slider, [hwnd, slider](int action) {
        TrackBarState* s = TrackState(hwnd);
        if (s == nullptr || s->syncing)
            return;
        // Qt has moved the slider position already; the value follows.
        s->pos = std::clamp(slider->sliderPosition(), s->min, s->max);
        UINT code = TB_ENDTRACK;
        switch (action) {
        case QAbstractSlider::SliderMove:
            // A drag does not set actionPending, because the release handler below sends the
            // closing TB_ENDTRACK for it.
            s->dragging = true;
            NotifyScroll(hwnd, TB_THUMBTRACK, s->pos);
            return;
        case QAbstractSlider::SliderSingleStepAdd: code = TB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = TB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = TB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = TB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = TB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = TB_BOTTOM; break;
        default: return;
        }
        // Set before notifying, as the state may no longer exist when NotifyScroll returns.
        s->actionPending = true;
        NotifyScroll(hwnd, code, 0);
    });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, slider, [hwnd, slider] {
        TrackBarState* s = TrackState(hwnd);
        if (s == nullptr || !s->dragging)
            return;
        // Cleared before the parent is told, so a TBM_SETPOS sent in answer to TB_THUMBPOSITION
        // moves the thumb at once, for example to snap it to a step.
        s->dragging = false;
        s->pos = std::clamp(slider->sliderPosition(), s->min, s->max);
        const int pos = s->pos;
        NotifyScroll(hwnd, TB_THUMBPOSITION, pos);
        NotifyScroll(hwnd, TB_ENDTRACK, 0);
    });
}

// The flag makes this harmless to call on each button or key release: a held arrow key sends many
// line codes but one TB_ENDTRACK, and a release with nothing pending sends none.
void EndAction(HWND hwnd)
{
    TrackBarState* s = TrackState(hwnd);
    if (s == nullptr || !s->actionPending)
        return;
    s->actionPending = false;
    NotifyScroll(hwnd, TB_ENDTRACK, 0);
}

}  // namespace

LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<TrackBarState>();
        return TRUE;
    }
    auto* s = dynamic_cast<TrackBarState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        s->slider = new QSlider((r->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        // The order of the tests decides when styles are combined: TBS_NOTICKS wins over TBS_BOTH,
        // and that over TBS_TOP. TBS_TOP has the same value as TBS_LEFT, so on a vertical trackbar
        // it means the left side.
        if (r->style & TBS_NOTICKS)
            s->slider->setTickPosition(QSlider::NoTicks);
        else if (r->style & TBS_BOTH)
            s->slider->setTickPosition(QSlider::TicksBothSides);
        else if (r->style & TBS_TOP)
            s->slider->setTickPosition((r->style & TBS_VERT) ? QSlider::TicksLeft : QSlider::TicksAbove);
        else
            s->slider->setTickPosition((r->style & TBS_VERT) ? QSlider::TicksRight : QSlider::TicksBelow);
        // A vertical trackbar has its minimum at the top.
        s->slider->setInvertedAppearance((r->style & TBS_VERT) != 0);
        // Qt's own upward steps raise the value; with the minimum at the top they have to lower
        // it, or the thumb would run against the wheel.
        s->slider->setInvertedControls((r->style & TBS_VERT) != 0);
        AttachControlWidget(*r, s->slider, true);
        ConnectSlider(hwnd, s->slider);
        SyncSlider(*s);
        return 0;
    }
    case WM_ENABLE:
        s->slider->setEnabled(wParam != 0);
        return 0;
    case WM_PAINT: {
        // A trackbar asks for its background as a static does, so it lies on the
        // colour its dialog gives the labels beside it.
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        const ControlColours colours = AskControlColours(hwnd, WM_CTLCOLORSTATIC, hdc);
        // Asking for the colours can run the parent's code, so the record is fetched again and may
        // be gone. EndPaint is called either way to match BeginPaint.
        if ((r = Record(hwnd)) != nullptr)
            FillControlBackground(*r, colours);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as done, since WM_PAINT fills it.
        return 1;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move the focus between its controls.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        // Moving the focus runs other handlers that may destroy this window, so both pointers are
        // fetched again before use.
        if ((r = Record(hwnd)) == nullptr || (s = TrackState(hwnd)) == nullptr)
            return 0;
        // Capture brings the moves and the button release here even when the pointer has left the
        // trackbar.
        SetCapture(hwnd);
        ForwardMouse(*r, s->slider, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        ForwardMouse(*r, s->slider, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        ForwardMouse(*r, s->slider, message, wParam, lParam);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        // Comes after forwarding, so the slider has already handled the release. It closes a click
        // that made a page step; after a plain drag it finds nothing pending.
        EndAction(hwnd);
        return 0;
    case WM_KEYDOWN: {
        // Keys move towards the maximum with Right, Down and Page Down, as trackbars do.
        int next = s->pos;
        UINT code = 0;
        switch (wParam) {
        case VK_LEFT: case VK_UP: next -= s->line; code = TB_LINEUP; break;
        case VK_RIGHT: case VK_DOWN: next += s->line; code = TB_LINEDOWN; break;
        case VK_PRIOR: next -= PageSize(*s); code = TB_PAGEUP; break;
        case VK_NEXT: next += PageSize(*s); code = TB_PAGEDOWN; break;
        case VK_HOME: next = s->min; code = TB_TOP; break;
        case VK_END: next = s->max; code = TB_BOTTOM; break;
        default: return 0;
        }
        // At the end of the range the position stays, but the parent is still notified: Right at
        // 100 of 0 to 100 gives 101, limited back to 100, and sends TB_LINEDOWN.
        s->pos = std::clamp(next, s->min, s->max);
        SyncSlider(*s);
        s->actionPending = true;
        NotifyScroll(hwnd, code, 0);
        return 0;
    }
    case WM_KEYUP:
        EndAction(hwnd);
        return 0;
    case TBM_GETPOS:
        return s->pos;
    case TBM_SETPOS:
        s->pos = std::clamp(static_cast<int>(lParam), s->min, s->max);
        SyncSlider(*s);
        return 0;
    case TBM_SETRANGE:
        // The two ends are signed 16-bit halves, so 0x0064FFF6 means -10 to 100. Ranges beyond
        // that need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
        s->min = static_cast<short>(LOWORD(lParam));
        s->max = static_cast<short>(HIWORD(lParam));
        // std::clamp needs a lower bound that is not above the upper one; with a reversed range
        // the position goes to the minimum.
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        SyncSlider(*s);
        return 0;
    case TBM_SETRANGEMIN:
        s->min = static_cast<int>(lParam);
        s->pos = std::max(s->pos, s->min);
        SyncSlider(*s);
        return 0;
    case TBM_SETRANGEMAX:
        s->max = static_cast<int>(lParam);
        s->pos = std::min(s->pos, s->max);
        SyncSlider(*s);
        return 0;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETTICFREQ:
        s->ticFreq = static_cast<int>(wParam);
        SyncSlider(*s);
        return 0;
    case TBM_SETPAGESIZE: {
        // The answer is the size in effect, not the stored one: a new trackbar returns 20. Setting
        // 0 goes back to a fifth of the range.
        const int old = PageSize(*s);
        s->page = static_cast<int>(lParam);
        SyncSlider(*s);
        return old;
    }
    case TBM_GETPAGESIZE:
        return PageSize(*s);
    case TBM_SETLINESIZE: {
        const int old = s->line;
        // At least 1, so that an arrow key cannot become a step of nothing.
        s->line = std::max(1, static_cast<int>(lParam));
        SyncSlider(*s);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case TBM_CLEARTICS:
    case TBM_SETTIC:
        return TRUE;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// ---- Progress bars ------------------------------------------------------------------------

namespace {

struct ProgressState : ControlState {
    int min = 0, max = 100, pos = 0, step = 10;
    QProgressBar* bar = nullptr;
};

// Limits what is drawn, not the stored position. With pos 80 and a new range of 0 to 50 the bar
// shows 50 while PBM_GETPOS still returns 80, and a wider range later brings 80 back. A reversed
// range is drawn as one that is empty at the minimum.
void SyncBar(ProgressState& s)
{
    if (s.bar == nullptr)
        return;
    s.bar->setRange(s.min, std::max(s.min, s.max));
    s.bar->setValue(std::clamp(s.pos, s.min, std::max(s.min, s.max)));
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<ProgressState>();
        r->mouseTransparent = false;
        return TRUE;
    }
    auto* s = dynamic_cast<ProgressState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        s->bar = new QProgressBar;
        // Qt would otherwise write the percentage on the bar.
        s->bar->setTextVisible(false);
        s->bar->setOrientation((r->style & PBS_VERTICAL) ? Qt::Vertical : Qt::Horizontal);
        AttachControlWidget(*r, s->bar, false);
        SyncBar(*s);
        return 0;
    case PBM_SETRANGE: {
        const LRESULT old = MAKELRESULT(static_cast<WORD>(s->min), static_cast<WORD>(s->max));
        // Unlike the trackbar's range these halves are unsigned, 0 to 65535; negative or larger
        // ends need PBM_SETRANGE32.
        s->min = LOWORD(lParam);
        s->max = HIWORD(lParam);
        SyncBar(*s);
        return old;
    }
    case PBM_SETRANGE32: {
        const LRESULT old = MAKELRESULT(static_cast<WORD>(s->min), static_cast<WORD>(s->max));
        s->min = static_cast<int>(wParam);
        s->max = static_cast<int>(lParam);
        SyncBar(*s);
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) {
            auto* range = reinterpret_cast<int*>(lParam);
            range[0] = s->min;
            range[1] = s->max;
        }
        // wParam chooses the end that is returned, nonzero for the minimum; the pointer in lParam
        // is optional and receives both.
        return wParam ? s->min : s->max;
    case PBM_SETPOS: {
        const int old = s->pos;
        s->pos = std::clamp(static_cast<int>(wParam), s->min, std::max(s->min, s->max));
        SyncBar(*s);
        return old;
    }
    case PBM_DELTAPOS: {
        const int old = s->pos;
        // The change may be negative. It stops at the ends of the range, where PBM_STEPIT wraps
        // round.
        s->pos = std::clamp(s->pos + static_cast<int>(wParam), s->min, std::max(s->min, s->max));
        SyncBar(*s);
        return old;
    }
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        const int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        const int old = s->pos;
        // With 0 to 100 and a step of 10, position 95 becomes 105 and wraps to 5, while 90 stops
        // at exactly 100 and wraps on the next step. A step of -10 takes 5 to -5 and then to 95.
        s->pos += s->step;
        if (s->pos > s->max)
            s->pos = s->min + (s->pos - s->max);
        if (s->pos < s->min)
            s->pos = s->max - (s->min - s->pos);
        // One wrap may not be enough for a step longer than the range: 250 from 0 wraps to 150 and
        // is cut to 100.
        s->pos = std::clamp(s->pos, s->min, std::max(s->min, s->max));
        SyncBar(*s);
        return old;
    }
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kTrackBar, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kProgress, nullptr, dwStyle, rect, pParentWnd, nID);
}
