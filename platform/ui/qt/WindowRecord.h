// The record behind an HWND, and the window table. Private to platform/ui.
#pragma once

#include <QImage>
#include <QRegion>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/ui/core/WindowDefs.h"

class CWnd;
class QScrollBar;
class QWidget;

namespace dyvex::ui {

class HostWidget;

struct WindowClass {
    std::wstring name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    HICON icon = nullptr;
};

struct TimerState {
    UINT interval = 0;
    ULONGLONG due = 0;
    bool pending = false;  // a WM_TIMER is queued and not yet dispatched
    TIMERPROC proc = nullptr;
};

struct ScrollState {
    SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
    bool everSet = false;
    bool disableNoScroll = false;
    bool tracking = false;
    bool disabled = false;
    QScrollBar* bar = nullptr;
};

// What a control keeps besides the record (its items, check state, Qt widget…).
struct ControlState {
    virtual ~ControlState() = default;
};

struct WindowRecord {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    const WindowClass* wndClass = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    HWND parent = nullptr;  // the parent of a child window
    HWND owner = nullptr;   // the owner of a top-level window
    std::vector<HWND> children;  // z-order: the first is the top (GW_CHILD)
    CWnd* wnd = nullptr;
    bool wndOwned = false;  // a plain CWnd made for a window created without one
    CString text;
    HostWidget* widget = nullptr;
    // Children: relative to the parent's client area; top-level windows: the screen.
    CRect rect;
    // The client area's pixels. Made on the first drawing into the window (EnsureSurface)
    // and dropped while the window is hidden, so windows that never show anything of their
    // own (hidden tooltips, frames wholly covered by their children) keep none.
    QImage surface;
    QRegion update;
    QRegion paintRegion;  // what BeginPaint handed out, until EndPaint
    bool eraseNeeded = false;
    bool inPaint = false;
    HICON icons[2] = {nullptr, nullptr};  // WM_SETICON: ICON_SMALL, ICON_BIG
    unsigned beginPaints = 0;  // BeginPaint calls, to tell whether WM_PAINT validated
    std::map<UINT_PTR, TimerState> timers;
    ScrollState scroll[2];
    int wheelRemainder = 0;
    int hwheelRemainder = 0;
    bool destroying = false;
    bool createDone = false;
    LONG_PTR userData = 0;
    HFONT font = nullptr;
    HCURSOR cursor = nullptr;
    // Controls: the Qt widget filling the client area (painted over the surface), and
    // the control's own state.
    QWidget* control = nullptr;
    std::unique_ptr<ControlState> controlState;
    // The Qt widget draws its own scroll bars: WS_HSCROLL/WS_VSCROLL take no room here.
    bool ownScrollBars = false;
    // Clicks pass through to the parent (HTTRANSPARENT: plain statics, group boxes).
    bool mouseTransparent = false;
    // The window paints no background of its own: what lies under it (its parent and
    // the siblings stacked below it) shows through everywhere it draws nothing. A group
    // box draws only its frame and caption, so the controls inside it stay visible.
    bool seeThrough = false;
    // A control whose background is its parent's pixels (a hollow colour answer): the
    // parent paints under it, where it skips its other children.
    bool showsParent = false;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsTopLevel() const { return !IsChild() || parent == nullptr; }
};

// The table. Look-ups from other threads only check that the window exists and read
// its thread; everything else is done on the window's own thread.
std::mutex& TableLock();
WindowRecord* FindRecordLocked(HWND hWnd);
// On the calling thread: null for an unknown or destroyed window.
WindowRecord* Record(HWND hWnd);
std::vector<HWND> TopLevelWindows();

// The non-client insets: border, client edge, visible scroll bars.
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Insets NonClientInsets(const WindowRecord& r);
// WS_BORDER drawn by us as a one-pixel frame line: on a child window, and on a popup
// that the window manager shows without decorations (no full caption). A window with
// a caption gets its frame from the window manager.
bool HasThinFrame(const WindowRecord& r);
// The width of the sizing frame we draw round a popup with WS_THICKFRAME and no
// caption (the window manager shows it without decorations), 0 for any other window.
// The user resizes the window by dragging it.
int SizingFrameWidth(const WindowRecord& r);
CSize ClientSize(const WindowRecord& r);
CPoint ClientOriginOnScreen(const WindowRecord& r);
void LayoutWidget(WindowRecord& r);
QRegion ClientRegion(const WindowRecord& r);
// Makes r's surface at its client size if it has none yet (white, as a window is before
// it paints); returns it.
QImage& EnsureSurface(WindowRecord& r);
// The part of r's client area its visible children hide: a paint leaves it alone, as a
// parent that clips its children does. See-through children and controls that show
// their parent's pixels hide nothing.
QRegion AreaUnderChildren(const WindowRecord& r);
// Makes r's window see-through (WindowRecord::seeThrough) for the toolkit too.
void SetSeeThrough(WindowRecord& r);
bool ScrollBarVisible(const WindowRecord& r, int bar);
int ScrollMaxPos(const SCROLLINFO& si);
void SyncScrollBarWidget(WindowRecord& r, int bar);

// Creation, with the CWnd that receives the messages (null for a plain window).
HWND CreateWindowImpl(CWnd* pWnd, CREATESTRUCT& cs);
// Frees the records of destroyed windows once no handler runs on this thread.
void FreeGraveyard();
// A Qt scroll bar for a window bar or a scroll-bar control (no thumb while disabled).
QScrollBar* NewScrollBar(bool vertical, QWidget* parent = nullptr);
// The Qt scroll bar of a window bar: its actions become WM_HSCROLL/WM_VSCROLL.
void ConnectScrollBar(HWND hwnd, int bar, QScrollBar* scrollBar);

// Dispatch helpers.
LRESULT CallWindow(WindowRecord* record, UINT message, WPARAM wParam, LPARAM lParam);
// Input: pre-translated, then dispatched.
void DeliverInput(MSG& msg);
void NoteInputActivity();

// Painting: runs WM_PAINT for a window with a pending update region (visible only).
bool PaintNow(WindowRecord& r);
void SchedulePaint(WindowRecord& r);
// Paints every window of the thread that waits for it, parents first. Returns how
// many were painted.
int PaintAllPending();
void FillWithClassBrush(WindowRecord& r, const QRegion& region, HDC hdc);
// The DC that draws into a window's surface (gdi/): clipped to clip when given.
HDC CreateSurfaceDC(WindowRecord& r, const QRegion* clip);
void ReleaseSurfaceDC(HDC hdc);
// The colour of a brush or a system-colour brush ((HBRUSH)(COLOR_x + 1)).
bool BrushFillColor(HBRUSH brush, COLORREF* color);
// Fills part of an image with a brush, patterns aligned to the image origin.
void FillImageWithBrush(QImage& image, const QRegion& region, HBRUSH brush);
// Input pre-translation: the application's, or the walk up the window tree.
BOOL PreTranslateInput(MSG* msg);

// Caret drawing on top of a surface copy.
void DrawCaretOver(const WindowRecord& r, QImage& image);
void CaretWindowDestroyed(HWND hWnd);

// Timers and the tick clock.
int FireDueTimers();
void ScheduleTimerCheck();
void OnTimerDispatched(WindowRecord& r, UINT_PTR id);

// Cursors.
void ApplyCursor(WindowRecord& r, HCURSOR cursor);

// The built-in control classes (Button, Edit, Static, ComboBox, ListBox, ScrollBar,
// msctls_trackbar32, msctls_progress32, the dialog class): registered once, before the
// first window is created.
void EnsureControlClasses();

}  // namespace dyvex::ui
