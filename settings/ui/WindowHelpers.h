// Window questions the views and dialogs share.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CWnd;
class CFrameWnd;
class CListCtrl;
struct CRuntimeClass;

// Whether the window is the one with the keyboard focus; false for a missing window.
bool HasFocus(const CWnd* window);

// The child frame of the main MDI frame that is of the class: the active child when it
// is of the class (pbActive then says 1), else the top-most one in the MDI z-order.
// With pList, every child frame of the class is listed top-most first. Null when the
// main window is not an MDI frame, the class is missing or no frame is of it.
CFrameWnd* FindFrameOfClass(const CRuntimeClass* pClass, BOOL* pbActive = nullptr,
                            std::vector<CFrameWnd*>* pList = nullptr);

// Makes the rows of a report list the given height in pixels (a small icon's height when
// negative): the list takes its row height from its small image list, so a one-pixel-wide
// list of that height is installed and the previous one put back at once.
void SetListCtrlRowHeight(CListCtrl* pList, int nHeight);
