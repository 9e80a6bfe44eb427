/*
 * Adds scrolling, batched moves, redraw suppression, mouse tracking and window properties on top
 * of the window records. Scrolling shifts pixels in the window's surface and then invalidates the
 * strip left behind. Batches and properties live in process-wide maps, each under its own lock,
 * while mouse tracking is kept per thread and driven by a timer on a hidden window. A batch must
 * go through begin, defer and end in that order, and each defer call must use the handle the
 * previous one returned.
 */
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/shell/WindowDirectory.h"

#include <QPainter>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/CharClass.h"
#include "platform/base/WinError.h"
#include "platform/base/Time.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace {

using dyvex::ui::Record;
using dyvex::ui::WindowRecord;

// A RECT's right and bottom lie just outside it, so the size is a plain difference: {10, 10, 30,
// 20} becomes a 20 by 10 rectangle at (10, 10).
QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// ---- redraw suppression ---------------------------------------------------------

HWND t_locked = nullptr;

// Does nothing for an unknown handle or a window without a widget.
void AllowUpdates(HWND hwnd, bool allow)
{
    WindowRecord* r = Record(hwnd);
    if (r && r->widget)
        r->widget->setUpdatesEnabled(allow);
}

// ---- deferred moves ------------------------------------------------------------

struct DeferredMove {
    HWND hwnd;
    HWND after;
    int x, y, cx, cy;
    UINT flags;
};
// Guards the batch map and the counter. It is not held while moves are applied.
std::mutex g_deferLock;
// Allocated once and never destroyed, so it stays usable while the process is shutting down.
auto& g_batches = *new std::map<std::uintptr_t, std::vector<DeferredMove>>;
// Starts above zero because the number itself is the batch handle and a null handle means failure.
std::uintptr_t g_nextBatch = 0xD000;

// ---- properties ----------------------------------------------------------------

struct PropKey {
    HWND hwnd;
    std::wstring name; // upper-cased; "#n" for an atom
    // Orders by window first, then by name, so one window's properties are neighbours in the map.
    bool operator<(const PropKey& o) const
    {
        return hwnd != o.hwnd ? hwnd < o.hwnd : name < o.name;
    }
};
std::mutex g_propLock;
auto& g_props = *new std::map<PropKey, HANDLE>;

// Builds the lookup key. The atom 5 becomes "#5", the same key as the string "#5", and "Name" and
// "NAME" both become "NAME".
std::wstring PropName(LPCWSTR s)
{
    // This test must come first: an atom is a small number in a pointer's clothing and must not be
    // read as a string.
    if (IS_INTRESOURCE(s))
        return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(s));
    CString upper(s);
    upper.MakeUpper();
    return std::wstring(upper.GetString());
}

// ---- mouse tracking -----------------------------------------------------------

constexpr int kHoverBox = 4;
constexpr UINT_PTR kPollTimer = 1;
// Also the shortest interval SetTimer accepts; a smaller value would be raised to it.
constexpr UINT kPollMs = 10;

// One window's outstanding requests. An entry stays in the map while leave or hover is still
// wanted.
struct Tracking {
    bool leave = false;
    bool hover = false;
    DWORD hoverTime = 400;
    // Where the pointer began its present rest, in screen coordinates. It is reset together with
    // since, the tick count of that moment.
    POINT anchor{0, 0};
    ULONGLONG since = 0;
};
// Created by the thread's first TrackMouseEvent call; null until then, which Poll checks.
thread_local std::map<HWND, Tracking>* t_tracking = nullptr;
thread_local HWND t_pollWindow = nullptr;

// GetKeyState returns a SHORT whose top bit means "down", so a pressed key reads as negative.
UINT MouseKeyFlags()
{
    UINT flags = 0;
    if (GetKeyState(VK_LBUTTON) < 0)
        flags |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0)
        flags |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0)
        flags |= MK_MBUTTON;
    if (GetKeyState(VK_SHIFT) < 0)
        flags |= MK_SHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        flags |= MK_CONTROL;
    return flags;
}

// Asks for the very window under the pointer: a pointer over a child counts as outside its parent.
bool OverWindow(HWND hwnd, POINT screen)
{
    HWND under = WindowFromPoint(screen);
    if (under == hwnd)
        return true;
    // With the capture, the pointer belongs to the capturing window wherever it is.
    return GetCapture() == hwnd;
}

// Runs at each timer tick and settles the thread's requests: a leave or hover that has come due is
// posted, and requests that are finished or whose window is gone are dropped.
void Poll()
{
    if (!t_tracking)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    ULONGLONG now = GetTickCount64();
    // The step is made in the body because erase already returns the next entry; advancing as well
    // would skip one.
    for (auto it = t_tracking->begin(); it != t_tracking->end();) {
        HWND hwnd = it->first;
        Tracking& t = it->second;
        if (!IsWindow(hwnd)) {
            it = t_tracking->erase(it);
            continue;
        }
        if (!OverWindow(hwnd, cursor)) {
            if (t.leave)
                PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
            // Leaving ends a pending hover too, as the entry holds both requests.
            it = t_tracking->erase(it);
            continue;
        }
        if (t.hover) {
            // Half the box is 2 pixels. With the anchor at x = 100, positions 98 to 102 count as
            // resting, while 103 moves the anchor there and starts the time again.
            if (std::abs(cursor.x - t.anchor.x) > kHoverBox / 2 || std::abs(cursor.y - t.anchor.y) > kHoverBox / 2) {
                t.anchor = cursor;
                t.since = now;
            } else if (now - t.since >= t.hoverTime) {
                POINT client = cursor;
                ScreenToClient(hwnd, &client);
                PostMessageW(hwnd, WM_MOUSEHOVER, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
                // A hover request is used up by its one message; the entry survives only if a
                // leave is still wanted.
                t.hover = false;
            }
        }
        if (!t.hover && !t.leave)
            it = t_tracking->erase(it);
        else
            ++it;
    }
    // Stops the ticking when nothing is tracked. TrackMouseEvent starts the timer again with its
    // next request.
    if (t_tracking->empty() && t_pollWindow)
        KillTimer(t_pollWindow, kPollTimer);
}

LRESULT CALLBACK PollProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kPollTimer) {
        Poll();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Returns the thread's hidden timer window, making it on first use or again if it was destroyed.
// It is never shown; it exists to receive WM_TIMER on this thread.
HWND PollWindow()
{
    if (t_pollWindow && IsWindow(t_pollWindow))
        return t_pollWindow;
    // The class is registered once for the process, as a second registration would fail, while the
    // window is made per thread. A function-local static is initialised once even when several
    // threads arrive together.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PollProc;
        wc.lpszClassName = L"DyvexMouseTracker";
        RegisterClassW(&wc);
        return true;
    }();
    (void)registered;
    t_pollWindow = CreateWindowExW(0, L"DyvexMouseTracker", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return t_pollWindow;
}

} // namespace

// ---- scrolling --------------------------------------------------------------------

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, void* hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
    WindowRecord* r = Record(hWnd);
    // An update region is refused rather than ignored, so a caller cannot go on to use a region
    // that was never filled.
    if (!r || hrgnUpdate) {
        SetLastError(r ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return ERROR_REGION;
    }
    CSize client = dyvex::ui::ClientSize(*r);
    QRect area(0, 0, client.cx, client.cy);
    // Both rectangles are cut to the client area, so the copy below never reads or draws outside
    // the surface.
    QRect scroll = prcScroll ? ToQRect(*prcScroll) & area : area;
    QRect clip = prcClip ? ToQRect(*prcClip) & area : area;
    QRegion uncovered;
    // With no surface or no distance nothing is uncovered, and the result is NULLREGION.
    if (!r->surface.isNull() && (dx != 0 || dy != 0)) {
        QRect moved = scroll.translated(dx, dy) & clip;
        // Source and destination usually overlap, so the pixels are copied out before they are
        // drawn back into the same image.
        QImage copy = r->surface.copy(scroll);
        QPainter p(&r->surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(moved);
        p.drawImage(scroll.topLeft() + QPoint(dx, dy), copy);
        p.end();
        // In a 100 by 100 client area scrolled by dy = -10, the moved part covers rows 0 to 89,
        // which leaves rows 90 to 99 uncovered.
        uncovered = QRegion(scroll & clip) - QRegion(moved);
        // The part still waiting for a paint moves with the pixels.
        QRegion pending = r->update & QRegion(scroll);
        // Without this, an area invalidated before the scroll would be repainted at its old place,
        // and the stale pixels now moved elsewhere would stay.
        r->update = (r->update - pending) | (pending.translated(dx, dy) & clip);
    }
    if (flags & SW_SCROLLCHILDREN) {
        // Works on a copy of the list, because SetWindowPos sends WM_MOVE and a handler may add or
        // remove children.
        for (HWND child : std::vector<HWND>(r->children)) {
            RECT cr;
            GetWindowRect(child, &cr);
            POINT tl{cr.left, cr.top};
            ScreenToClient(hWnd, &tl);
            SetWindowPos(child, nullptr, tl.x + dx, tl.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    QRect box = uncovered.boundingRect();
    if (prcUpdate)
        *prcUpdate = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    if ((flags & SW_INVALIDATE) && !uncovered.isEmpty()) {
        // The pieces are invalidated one by one. A diagonal scroll uncovers an L shape, and its
        // bounding box would repaint the pixels that were just moved.
        for (const QRect& part : uncovered) {
            RECT rc{part.left(), part.top(), part.left() + part.width(), part.top() + part.height()};
            InvalidateRect(hWnd, &rc, (flags & SW_ERASE) ? TRUE : FALSE);
        }
    }
    if (r->widget)
        r->widget->update();
    if (uncovered.isEmpty())
        return NULLREGION;
    return uncovered.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
    // Without a rectangle the children move too; the uncovered part is invalidated.
    UINT flags = SW_INVALIDATE | SW_ERASE | (lpRect ? 0 : SW_SCROLLCHILDREN);
    // Any region kind counts as success, including NULLREGION when nothing was uncovered.
    return ScrollWindowEx(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr, flags) != ERROR_REGION;
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, void* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, prgnUpdate, lpRectUpdate, flags);
}

// ---- redraw ------------------------------------------------------------------------

void CWnd::SetRedraw(BOOL bRedraw)
{
    // This is a switch, not a count: one TRUE undoes any number of earlier FALSE calls.
    AllowUpdates(m_hWnd, bRedraw != FALSE);
}

BOOL LockWindowUpdate(HWND hWndLock)
{
    if (hWndLock == nullptr) {
        if (t_locked)
            AllowUpdates(t_locked, true);
        t_locked = nullptr;
        return TRUE;
    }
    // A second lock by the same window succeeds but does not nest, so one unlock releases it.
    // Another window is refused until then.
    if (t_locked && t_locked != hWndLock)
        return FALSE;
    if (!Record(hWndLock))
        return FALSE;
    t_locked = hWndLock;
    AllowUpdates(hWndLock, false);
    return TRUE;
}

BOOL CWnd::LockWindowUpdate()
{
    return ::LockWindowUpdate(m_hWnd);
}

void CWnd::UnlockWindowUpdate()
{
    // Leaves a lock held by a different window in place.
    if (t_locked == m_hWnd)
        ::LockWindowUpdate(nullptr);
}

// ---- deferred moves ---------------------------------------------------------------

HDWP BeginDeferWindowPos(int nNumWindows)
{
    if (nNumWindows < 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_deferLock);
    auto key = g_nextBatch++;
    // The count is only a hint for the reservation, capped at 256; a batch may grow past it.
    g_batches[key].reserve(static_cast<size_t>(std::min(nNumWindows, 256)));
    return reinterpret_cast<HDWP>(key);
}

HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags)
{
    std::lock_guard<std::mutex> lock(g_deferLock);
    auto it = g_batches.find(reinterpret_cast<std::uintptr_t>(hWinPosInfo));
    if (it == g_batches.end())
        return nullptr;
    if (!IsWindow(hWnd)) {
        // One bad window discards the moves already gathered. The old handle is then unknown, so
        // further calls with it fail as well.
        g_batches.erase(it);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    it->second.push_back(DeferredMove{hWnd, hWndInsertAfter, x, y, cx, cy, uFlags});
    return hWinPosInfo;
}

BOOL EndDeferWindowPos(HDWP hWinPosInfo)
{
    std::vector<DeferredMove> moves;
    {
        std::lock_guard<std::mutex> lock(g_deferLock);
        auto it = g_batches.find(reinterpret_cast<std::uintptr_t>(hWinPosInfo));
        if (it == g_batches.end())
            return FALSE;
        // The moves are taken out under the lock and applied without it. SetWindowPos sends
        // messages, and a handler that starts its own batch would otherwise wait for a lock its
        // own thread holds.
        moves = std::move(it->second);
        g_batches.erase(it);
    }
    BOOL ok = TRUE;
    for (const DeferredMove& m : moves) {
        // A window destroyed since it was deferred makes the result FALSE, but the remaining moves
        // are still applied.
        if (!SetWindowPos(m.hwnd, m.after, m.x, m.y, m.cx, m.cy, m.flags))
            ok = FALSE;
    }
    return ok;
}

// ---- tracking -------------------------------------------------------------------

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack)
{
    if (!lpEventTrack || lpEventTrack->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!t_tracking)
        t_tracking = new std::map<HWND, Tracking>;
    HWND hwnd = lpEventTrack->hwndTrack;
    // Reports one entry of this thread, the first in map order, by overwriting the caller's
    // structure. With nothing tracked, the window is null and the flags are 0.
    if (lpEventTrack->dwFlags & TME_QUERY) {
        TRACKMOUSEEVENT out{sizeof(TRACKMOUSEEVENT), 0, nullptr, 0};
        for (auto& [w, t] : *t_tracking) {
            if (t.leave || t.hover) {
                out.hwndTrack = w;
                out.dwFlags = (t.leave ? TME_LEAVE : 0) | (t.hover ? TME_HOVER : 0);
                out.dwHoverTime = t.hoverTime;
                break;
            }
        }
        *lpEventTrack = out;
        return TRUE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Cancels just the kinds named beside TME_CANCEL: with TME_HOVER, a pending leave stays. If
    // the map becomes empty, the next Poll stops the timer.
    if (lpEventTrack->dwFlags & TME_CANCEL) {
        auto it = t_tracking->find(hwnd);
        if (it != t_tracking->end()) {
            if (lpEventTrack->dwFlags & TME_LEAVE)
                it->second.leave = false;
            if (lpEventTrack->dwFlags & TME_HOVER)
                it->second.hover = false;
            if (!it->second.leave && !it->second.hover)
                t_tracking->erase(it);
        }
        return TRUE;
    }
    POINT cursor;
    GetCursorPos(&cursor);
    if (!OverWindow(hwnd, cursor)) {
        // Already outside: the leave comes at once.
        if (lpEventTrack->dwFlags & TME_LEAVE)
            PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    // A new request is merged into an existing entry, so asking for hover keeps a leave asked for
    // earlier. Asking for hover again restarts its rest time.
    Tracking& t = (*t_tracking)[hwnd];
    if (lpEventTrack->dwFlags & TME_LEAVE)
        t.leave = true;
    if (lpEventTrack->dwFlags & TME_HOVER) {
        t.hover = true;
        t.hoverTime = lpEventTrack->dwHoverTime == HOVER_DEFAULT ? 400 : lpEventTrack->dwHoverTime;
        t.anchor = cursor;
        t.since = GetTickCount64();
    }
    // The timer id is fixed, so a repeated call restarts the one timer instead of adding another.
    if (HWND poll = PollWindow())
        SetTimer(poll, kPollTimer, kPollMs, nullptr);
    return TRUE;
}

// ---- properties --------------------------------------------------------------------

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData)
{
    if (!IsWindow(hWnd) || !lpString) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(g_propLock);
        // Handles are never reused: forget the properties of windows that are gone.
        if (g_props.size() > 64) {
            // The sweep waits until there are more than 64 entries, so ordinary calls don't pay
            // for it. IsWindow may take the window table's lock while g_propLock is held, so code
            // holding the table lock must not call into the properties.
            for (auto it = g_props.begin(); it != g_props.end();)
                it = IsWindow(it->first.hwnd) ? std::next(it) : g_props.erase(it);
        }
        g_props[PropKey{hWnd, PropName(lpString)}] = hData;
    }
    // A top-level window with a property is seen by the user's other processes.
    dyvex::ui::NotePropertySet(hWnd);
    return TRUE;
}

// Null means either that the property is absent or that null was stored; the two cannot be told
// apart here.
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString)
{
    if (dyvex::ui::IsRemoteWindow(hWnd))
        return dyvex::ui::RemoteGetProp(hWnd, lpString);
    if (!IsWindow(hWnd) || !lpString)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_propLock);
    auto it = g_props.find(PropKey{hWnd, PropName(lpString)});
    return it == g_props.end() ? nullptr : it->second;
}

// Works without asking whether the window still exists. The stored handle is given back to the
// caller and is not closed.
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString)
{
    if (!lpString)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_propLock);
    auto it = g_props.find(PropKey{hWnd, PropName(lpString)});
    if (it == g_props.end())
        return nullptr;
    HANDLE h = it->second;
    g_props.erase(it);
    return h;
}
