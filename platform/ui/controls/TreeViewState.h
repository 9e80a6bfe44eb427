// What the tree control's procedure and its painting share. Private to platform/ui.
#pragma once

#include "platform/ui/controls/TreeModel.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/ControlHost.h"

namespace dyvex::ui::tree {

struct TreeViewState : ControlState {
    TreeModel model;
    Node* caret = nullptr;
    Node* dropHilite = nullptr;
    // The first row shown; null for the first row of the tree.
    Node* top = nullptr;
    int xPos = 0;  // horizontal scroll, pixels
    int explicitItemHeight = -1;
    int indent = 19;
    HIMAGELIST images = nullptr;
    HIMAGELIST stateImages = nullptr;
    COLORREF bk = CLR_INVALID;
    COLORREF text = CLR_INVALID;
    COLORREF line = CLR_INVALID;
    HFONT font = nullptr;
    int fontHeight = -1;  // tmHeight of the font; -1 until measured
    int charWidth = 7;
    bool focused = false;
    bool leftPressed = false;
    bool rightPressed = false;
    int wheel = 0;
    // Content width for the horizontal bar; recomputed when stale.
    int contentWidth = 0;
    bool widthStale = true;
    // After an item change the bars wait for a message the tree posts itself (or for
    // the next message that is not an item change), so that filling a tree redoes them
    // once; the posted message comes before the paint, so a paint handler reading the
    // bars first sees them up to date.
    bool scrollStale = false;
    // The tip that shows a label cut off at the edge, and the item it shows.
    HWND tip = nullptr;
    Node* tipItem = nullptr;
    // The item whose tip a click or key put away: it stays hidden until the pointer
    // leaves that item. Only compared, never followed.
    Node* tipDismissed = nullptr;
    // The scroll values last given to the bars, to skip repeats.
    int lastVMax = -2, lastVPage = -1, lastVPos = -1;
    int lastHMax = -2, lastHPage = -1, lastHPos = -1;
};

TreeViewState* StateOf(HWND hwnd);
void MarkScrollStale(HWND hwnd, TreeViewState& s);

// Metrics and layout (TreeViewPaint.cpp).
int ItemHeight(HWND hwnd, TreeViewState& s);
void MeasureFont(HWND hwnd, TreeViewState& s);
HFONT TreeFont(const TreeViewState& s);
int RootColumns(DWORD style);
int ImageWidth(const TreeViewState& s);
// The left edge of the item's button column end (where its icon or label starts).
int ItemLeft(DWORD style, const TreeViewState& s, const Node* n);
int LabelLeft(DWORD style, const TreeViewState& s, const Node* n);
// Measured with hdc when given (the tree's font selected), else with a DC of its own.
int TextWidth(HWND hwnd, TreeViewState& s, Node* n, HDC hdc = nullptr);
CString DisplayText(HWND hwnd, Node* n);
// Full rows that fit in the client area (at least 1).
int PageRows(HWND hwnd, TreeViewState& s);
// Paints into given (the whole client area, for a caller that buffers the painting),
// or, when null, the update region through BeginPaint.
void Paint(HWND hwnd, TreeViewState& s, HDC given);

// Scrolling (TreeView.cpp).
size_t TopRow(HWND hwnd, TreeViewState& s);
void UpdateScrollBars(HWND hwnd, TreeViewState& s, bool horizontalToo);

}  // namespace dyvex::ui::tree
