// Window calls beside the core: scrolling a window's pixels (ScrollWindow(Ex)), batched
// moves (BeginDeferWindowPos…EndDeferWindowPos), redraw suppression (WM_SETREDRAW
// through CWnd::SetRedraw, LockWindowUpdate), hover and leave tracking (TrackMouseEvent)
// and window properties (SetProp/GetProp/RemoveProp).
//
// ScrollWindowEx moves the pixels of the scroll rectangle (the client area by default)
// within the clip, moves the window's pending update region with them, and invalidates
// what was uncovered (SW_INVALIDATE, SW_ERASE); SW_SCROLLCHILDREN (and ScrollWindow
// without a rectangle) moves the children too. Suppressed redraw keeps painting into the
// window's surface but shows nothing until it is allowed again. TrackMouseEvent posts
// WM_MOUSELEAVE once the pointer is over another window or none, and WM_MOUSEHOVER
// (client coordinates, MK_ flags) once it has rested within a 4 × 4 pixel box
// for the hover time (HOVER_DEFAULT: 400 ms); each is sent once per
// call. Property names compare without case; an atom (MAKEINTATOM) is its number.
#pragma once

#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/GdiObjects.h" // the region kinds ScrollWindowEx returns

#define SW_SCROLLCHILDREN 0x0001
#define SW_INVALIDATE 0x0002
#define SW_ERASE 0x0004
#define SW_SMOOTHSCROLL 0x0010


DYVEX_DECLARE_HANDLE(HDWP);

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect);
// prgnUpdate is not supported (must be null); lpRectUpdate gets the uncovered box.
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, void* hrgnUpdate,
                   LPRECT prcUpdate, UINT flags);

HDWP BeginDeferWindowPos(int nNumWindows);
// The same handle, or null (the batch is then dropped) for a window that does not exist.
HDWP DeferWindowPos(HDWP hWinPosInfo, HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
// Applies the moves in the order they were deferred.
BOOL EndDeferWindowPos(HDWP hWinPosInfo);

// One window at a time; null unlocks.
BOOL LockWindowUpdate(HWND hWndLock);

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack);
#define _TrackMouseEvent TrackMouseEvent

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData);
HANDLE GetPropW(HWND hWnd, LPCWSTR lpString);
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString);
#define SetProp SetPropW
#define GetProp GetPropW
#define RemoveProp RemovePropW
