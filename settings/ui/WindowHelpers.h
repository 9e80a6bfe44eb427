// Window questions the views and dialogs share.
#pragma once

class CWnd;

// Whether the window is the one with the keyboard focus; false for a missing window.
bool HasFocus(const CWnd* window);
