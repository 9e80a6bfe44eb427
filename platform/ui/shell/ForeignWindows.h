// Other programs' windows: picking one under the pointer, its rectangle and title,
// and a highlight drawn over it.
//
// Under X11 WindowFromPoint answers, for a point where the topmost window belongs to
// another program, with a foreign HWND: a handle made from the X window's id (the
// client window the desktop manages, or the top-level window itself when nothing
// manages it). The same X window always gives the same handle, and a foreign handle
// is never a record of ours: IsWindow, IsWindowVisible, GetWindowRect (the frame the
// desktop draws around it included), GetWindowTextW and GetWindowTextLengthW ask the
// X server, CWnd::FromHandle gives a plain CWnd for it, and the calls that change a
// window do nothing to it.
//
// Drawing on it: GetWindowDC gives a DC over a transparent canvas the size of the
// window rectangle. At ReleaseDC what was drawn shows on the screen in an overlay of
// ours over the window: an override-redirect window shaped to the drawn pixels
// (the X shape extension, so no compositor is needed) that never takes input (its
// input shape is empty). Later drawing adds to it; InvalidateRect or RedrawWindow on
// the foreign window removes it, as the window's own repaint would wipe the drawing,
// and puts back the screen's pixels it covered: the program repaints only later, and
// a capture taken at once must not keep the highlight.
//
// Elsewhere (Wayland, offscreen, no shape extension) none of this is available:
// WindowFromPoint finds only this program's windows.
#pragma once

#include "platform/base/WinTypes.h"

class CWnd;

namespace dyvex::ui {

// True when other programs' windows can be picked and highlighted.
bool ForeignWindowsAvailable();
// A handle of the foreign kind (whether or not its window still exists).
bool IsForeignWindow(HWND hWnd);

// Hooks of the window functions (core/Wnd.cpp, gdi/DC.cpp).
//
// The foreign window whose top-level window is topmost at pt (screen coordinates),
// skipping our overlays. Null when the window there is one of ours, when there is
// none, or when foreign windows are unavailable: then our own windows decide.
HWND ForeignWindowFromPoint(POINT pt);
BOOL ForeignIsWindow(HWND hWnd);
BOOL ForeignIsWindowVisible(HWND hWnd);
BOOL ForeignGetWindowRect(HWND hWnd, LPRECT lpRect);
// The title (_NET_WM_NAME, else WM_NAME); as GetWindowTextW: at most nMaxCount - 1
// characters and a terminator, the count copied returned.
int ForeignGetWindowText(HWND hWnd, LPWSTR lpString, int nMaxCount);
int ForeignGetWindowTextLength(HWND hWnd);
// The plain CWnd standing for a foreign window (kept, like the desktop's).
CWnd* ForeignWnd(HWND hWnd);
// Removes the highlight drawn over the window, if any.
void RemoveForeignHighlight(HWND hWnd);
// True while an overlay of ours shows over the window (for tests and the pick).
bool ForeignHighlightShown(HWND hWnd);
// The X id of the overlay shown over the window, 0 when none (for tests).
unsigned long ForeignOverlayId(HWND hWnd);

// The capture of a window that hides itself (a pick starts so): the window system
// stops sending us the pointer once our window under it is gone, so while hWnd keeps
// the capture with its top-level window hidden, the pointer is followed (X11): its
// moves and button releases, and Escape, reach hWnd (keys: the focus window) as if
// the capture held. Where the pointer is over one of our windows Qt's own input
// serves, except while the press that hid the window is held: Qt keeps that press's
// moves and release for the hidden window, so they are followed there too; a release
// Qt never saw (let go over another program, even after the capture ended) is handed
// to Qt, which would otherwise miss the next press on that window. Escape is followed
// where the server's focus gives the keys to no window of ours. Called by SetCapture;
// ends with the capture (or with that press).
void FollowCapture(HWND hWnd);

} // namespace dyvex::ui
