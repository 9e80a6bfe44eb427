// Constants and structures of the window functions that only the user-interface layer
// and window code use (show commands, window relations, positioning flags, window
// longs, cursors, the paint structure). Windows values throughout.
#pragma once

#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/base/VirtualKeys.h"
#include "platform/base/WinTypes.h"

// ShowWindow
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
// The same number as SW_SHOWNORMAL, so a switch cannot have a case for both.
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
// Makes a hidden window visible but, unlike SW_RESTORE and SW_SHOWNORMAL, ShowWindow does not take
// it out of the minimised state.
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// GetWindow
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
// Gives the first child, from which GW_HWNDNEXT steps through the siblings from the topmost down.
#define GW_CHILD 5

// SetWindowPos
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Makes SetWindowPos lay the window out again even when its rectangle stays the same, which is
// needed after a border or scroll bar style bit was changed.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// This is the null handle, so a null insert-after argument means "to the top" unless SWP_NOZORDER
// is given.
#define HWND_TOP (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))

// Get/SetWindowLongPtr
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_ID (-12)
// The GWL_ and GWLP_ spellings share one index, so either may be passed to the same function.
#define GWL_ID (-12)
#define GWLP_USERDATA (-21)
#define GWL_USERDATA (-21)
#define GWLP_HWNDPARENT (-8)

// CreateWindow's "use the default" position and size.
#define CW_USEDEFAULT (static_cast<int>(0x80000000))

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
// Looked at by RedrawWindow only when RDW_INVALIDATE is absent.
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
// Takes precedence over RDW_ALLCHILDREN when both are given.
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// EnableScrollBar
#define ESB_ENABLE_BOTH 0x0000
// CWnd::EnableScrollBar disables a bar for exactly this value; other arrow flags enable it.
#define ESB_DISABLE_BOTH 0x0003

// Standard cursors (LoadCursor with a null instance).
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_UPARROW MAKEINTRESOURCEW(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEW(32642)
#define IDC_SIZENESW MAKEINTRESOURCEW(32643)
#define IDC_SIZEWE MAKEINTRESOURCEW(32644)
#define IDC_SIZENS MAKEINTRESOURCEW(32645)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEW(32650)
#define IDC_HELP MAKEINTRESOURCEW(32651)

typedef int* LPINT;

// The wide functions under their plain names (members of CWnd included, as the names
// are replaced wherever they appear).
#define SendMessage SendMessageW
// Being macros, these also rename member functions: CWnd::PostMessage is compiled as
// CWnd::PostMessageW, so code that declares or calls such a member must see the same definitions.
#define PostMessage PostMessageW
#define DefWindowProc DefWindowProcW
#define DispatchMessage DispatchMessageW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
#define LoadCursor LoadCursorW

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// When a timer has such a callback, DispatchMessageW calls it in place of sending WM_TIMER to the
// window.
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// RegisterClassW keeps the style, procedure, icon, cursor, background and name. The extra byte
// counts, the instance and the menu name are not stored, and GetClassInfoW gives them back as
// zero.
typedef struct tagWNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
} WNDCLASSW, *LPWNDCLASSW;
typedef WNDCLASSW WNDCLASS;
