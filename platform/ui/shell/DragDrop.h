// Files dropped from the desktop: DragAcceptFiles and WM_DROPFILES.
//
// A window that accepts files has WS_EX_ACCEPTFILES. Files dropped on a window are
// posted as WM_DROPFILES (wParam the HDROP, lParam 0) to the nearest window, the one
// under the pointer or one of its parents, that accepts them, with the drop point in
// that window's client coordinates. The handler reads the block with DragQueryFileW
// and DragQueryPoint (platform/base/com/DataObject.h) and frees it with DragFinish.
// Only local files are offered; a drop of other data (text, remote URLs) is refused.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/com/DataObject.h"

// UI thread.
void DragAcceptFiles(HWND hWnd, BOOL fAccept);
