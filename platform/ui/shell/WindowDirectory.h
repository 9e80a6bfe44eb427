// The window directory: the user's other processes see our published windows, and we
// see theirs.
//
// A top-level window that is given a property (SetProp) is published: from then on
// this process serves a local socket, $XDG_RUNTIME_DIR/dyvex/wnd-<pid>.sock, through
// which the user's other processes of this program list it and talk to it. There the
// window is a remote HWND, listed after the local windows by
// GetWindow(GetDesktopWindow(), GW_CHILD) / GW_HWNDNEXT and by EnumWindows.
//
// A remote HWND accepts IsWindow, GetProp, IsWindowVisible, IsIconic, ShowWindow,
// SetForegroundWindow (the owner raises and activates its window itself),
// GetWindowThreadProcessId (the other process's id) and SendMessage(WM_COPYDATA).
// Nothing else crosses: PostMessage fails and any other message sent returns 0.
//
// WM_COPYDATA: the sender blocks until the receiver answers, at most 30 s, and gets 0
// (ERROR_TIMEOUT) when it does not. The receiver gets a copy of the data in its own
// memory, delivered to the window on its thread as a send from another thread: the
// answer leaves when the handler calls ReplyMessage or returns. wParam, the sender's
// window, arrives as a remote HWND (or null). A block bigger than
// kMaxRemoteCopyData is refused at once (ERROR_INVALID_PARAMETER), before anything is
// sent. The socket and its folder are the user's own and each end checks that the
// other runs as the same user; what the data means is for the receiver to check.
#pragma once

#include "platform/base/LocalChannel.h"
#include "platform/base/WinTypes.h"

typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// Top-level windows, local ones first, until the callback returns FALSE.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam);
// A minimised top-level window.
BOOL IsIconic(HWND hWnd);
// Raises and activates the window's top-level window.
BOOL SetForegroundWindow(HWND hWnd);

namespace dyvex::ui {

// The largest WM_COPYDATA block that crosses to another process.
constexpr std::size_t kRemoteRequestHeader = 29;
constexpr std::size_t kMaxRemoteCopyData = kLocalChannelMaxPayload - kRemoteRequestHeader;

bool IsRemoteWindow(HWND hWnd);
// The time a WM_COPYDATA send to another process waits for its answer (30 s).
void SetRemoteSendTimeout(DWORD milliseconds);
// Serves this process's published windows (done by the first SetProp on a top-level
// window); true when the socket is served.
bool PublishWindows();

// Hooks of the window functions for remote handles (core/Wnd.cpp, core/WindowExtras.cpp).
BOOL RemoteIsWindow(HWND hWnd);
BOOL RemoteIsWindowVisible(HWND hWnd);
BOOL RemoteShowWindow(HWND hWnd, int nCmdShow);
HANDLE RemoteGetProp(HWND hWnd, LPCWSTR name);
LRESULT RemoteSendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
DWORD RemoteProcessId(HWND hWnd);
// Lists the other processes' published windows again; the first of them, or null.
HWND RefreshRemoteWindows();
// The first remote window of the last listing (null when none), and the one after h.
HWND FirstRemoteWindow();
HWND NextRemoteWindow(HWND hWnd);
// A property was set on a window: a top-level window becomes published.
void NotePropertySet(HWND hWnd);

} // namespace dyvex::ui
