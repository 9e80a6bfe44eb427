// The ScrollBar class over QScrollBar. As with window scroll bars, the bar never moves
// by itself: Qt's actions are undone and reported to the parent (lParam the bar), which
// moves it through SetScrollPos/SetScrollInfo with SB_CTL.
#include <QScrollBar>

#include <algorithm>

#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/qt/ControlHost.h"

// Keeps the scroll data of a bar in a ScrollBarState and lets a QScrollBar draw it and take the
// mouse. WM_NCCREATE makes the state and WM_CREATE the widget; from then on the SBM_ setters go
// through SetInfo, which stores the limited values and has Sync copy them to Qt. In the other
// direction, mouse messages are forwarded to the widget, whose signals reach the handlers made by
// Connect and leave as scroll messages to the parent through Notify. The parent's answer comes
// back as an SBM_ message, often while Notify is still running.
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace dyvex::ui {

namespace {

struct ScrollBarState : ControlState {
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    bool tracking = false;
    int syncing = 0;
    QScrollBar* bar = nullptr;
};

ScrollBarState* State(HWND hwnd)
{
    return StateOf<ScrollBarState>(hwnd);
}

// During a drag the value is left alone, so a parent that sets the position on each SB_THUMBTRACK
// does not pull the thumb from under the mouse. The range goes first because Qt limits a value to
// the range it has at that moment.
void Sync(ScrollBarState& s)
{
    if (s.bar == nullptr)
        return;
    ++s.syncing;
    s.bar->setRange(s.info.nMin, ScrollMaxPos(s.info));
    s.bar->setPageStep(std::max(1, static_cast<int>(s.info.nPage)));
    if (!s.tracking)
        s.bar->setValue(s.info.nPos);
    --s.syncing;
}

// Only the low 16 bits of the position fit in wParam: 70000 arrives as 4464. A parent with a
// larger range reads nTrackPos through SBM_GETSCROLLINFO instead, which is full width.
void Notify(HWND hwnd, UINT code, int pos)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr || r->parent == nullptr)
        return;
    const UINT message = (r->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageW(r->parent, message, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(hwnd));
}

void Connect(HWND hwnd, QScrollBar* sb)
{
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [hwnd, sb](int action) {
        ScrollBarState* s = State(hwnd);
        if (s == nullptr || s->syncing)
            return;
        if (action == QAbstractSlider::SliderMove) {
            s->tracking = true;
            s->info.nTrackPos = sb->sliderPosition();
            Notify(hwnd, SB_THUMBTRACK, s->info.nTrackPos);
            return;
        }
        const int code = ScrollCodeForAction(action);
        // Qt has moved the slider position but not yet the value when this signal arrives, so
        // putting the position back here cancels the step. The counter keeps an action raised by
        // that call from being handled as the user's.
        ++s->syncing;
        sb->setSliderPosition(s->info.nPos);
        --s->syncing;
        if (code >= 0)
            Notify(hwnd, static_cast<UINT>(code), 0);
    });
    QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [hwnd] {
        ScrollBarState* s = State(hwnd);
        if (s == nullptr || !s->tracking)
            return;
        const int pos = s->info.nTrackPos;
        Notify(hwnd, SB_THUMBPOSITION, pos);
        Notify(hwnd, SB_ENDSCROLL, 0);
        // The parent may have destroyed the window in either notification, so the state is looked
        // up again. Tracking ends only now, so nTrackPos stays readable in both messages, and Sync
        // then puts the thumb where the parent left nPos.
        if ((s = State(hwnd)) == nullptr)
            return;
        s->tracking = false;
        Sync(*s);
    });
}

// Range, page and position are taken in this order because each is limited by the one before. With
// a range of 0 to 100 a page of 500 becomes 101, and a maximum below the minimum is raised to it.
// The final clamp also runs without SIF_POS, since a new range or page can leave the old position
// outside.
int SetInfo(ScrollBarState& s, const SCROLLINFO& in)
{
    SCROLLINFO& si = s.info;
    if (in.fMask & SIF_RANGE) {
        si.nMin = in.nMin;
        si.nMax = std::max(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE)
        si.nPage = std::min(in.nPage, static_cast<UINT>(si.nMax - si.nMin + 1));
    if (in.fMask & SIF_POS)
        si.nPos = in.nPos;
    si.nPos = std::clamp(si.nPos, si.nMin, ScrollMaxPos(si));
    Sync(s);
    return si.nPos;
}

}  // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return 0;
    if (message == WM_NCCREATE) {
        r->controlState = std::make_unique<ScrollBarState>();
        return TRUE;
    }
    ScrollBarState* s = dynamic_cast<ScrollBarState*>(r->controlState.get());
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        s->bar = NewScrollBar((r->style & SBS_VERT) != 0);
        AttachControlWidget(*r, s->bar, true);
        Connect(hwnd, s->bar);
        Sync(*s);
        return 0;
    case WM_ENABLE:
        s->bar->setEnabled(wParam != 0);
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        ForwardMouse(*r, s->bar, message, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        ForwardMouse(*r, s->bar, message, wParam, lParam);
        return 0;
    case WM_LBUTTONUP: {
        // Read before forwarding, because the release handler clears the flag and sends
        // SB_ENDSCROLL itself; asking afterwards would send it twice for a drag.
        const bool wasTracking = s->tracking;
        ForwardMouse(*r, s->bar, message, wParam, lParam);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (!wasTracking)
            Notify(hwnd, SB_ENDSCROLL, 0);
        return 0;
    }
    case SBM_SETSCROLLINFO:
        return lParam ? SetInfo(*s, *reinterpret_cast<const SCROLLINFO*>(lParam)) : 0;
    case SBM_GETSCROLLINFO: {
        auto* out = reinterpret_cast<SCROLLINFO*>(lParam);
        if (out == nullptr)
            return FALSE;
        const UINT mask = out->fMask;
        if (mask & SIF_RANGE) {
            out->nMin = s->info.nMin;
            out->nMax = s->info.nMax;
        }
        if (mask & SIF_PAGE)
            out->nPage = s->info.nPage;
        if (mask & SIF_POS)
            out->nPos = s->info.nPos;
        if (mask & SIF_TRACKPOS)
            out->nTrackPos = s->tracking ? s->info.nTrackPos : s->info.nPos;
        return TRUE;
    }
    case SBM_SETPOS: {
        const int old = s->info.nPos;
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetInfo(*s, si);
        return old;
    }
    case SBM_GETPOS:
        return s->info.nPos;
    case SBM_SETRANGE: {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(*s, si);
        return s->info.nPos;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s->info.nMin;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s->info.nMax;
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace dyvex::ui

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create(dyvex::DialogClass::kScrollBar, nullptr, dwStyle, rect, pParentWnd, nID);
}
