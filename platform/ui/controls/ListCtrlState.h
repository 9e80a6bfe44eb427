// The list control's state and the operations its window procedure and its label
// editor share. Private to platform/ui.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {

struct ListColumn {
    CString text;
    int width = 0;
    int fmt = LVCFMT_LEFT;
    int image = -1;
};

struct ListRow {
    std::vector<CString> texts;  // by column
    int image = -1;
    UINT state = 0;
    LPARAM param = 0;
    int indent = 0;
};

struct ListViewState : ControlState {
    std::vector<ListColumn> columns;
    std::vector<ListRow> rows;
    HWND header = nullptr;
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};  // LVSIL_NORMAL, SMALL, STATE
    DWORD exStyle = 0;
    COLORREF bkColor = 0;
    COLORREF textColor = 0;
    COLORREF textBkColor = 0;
    int top = 0;       // first row shown
    int xScroll = 0;   // pixels
    int mark = -1;     // selection mark: the anchor of Shift selections
    int wheel = 0;     // wheel delta not yet turned into rows
    bool pressed = false;   // a left press began here: its release sends NM_CLICK
    bool rpressed = false;
    int layoutDepth = 0;
    mutable int textHeight = 0;  // of the font; 0 until measured
    int rowImageHeight = 0;      // of the last small image list set
    HWND edit = nullptr;  // the label editor
    int editRow = -1;
    bool editEnding = false;
};

// Opens the label editor on a row after LVN_BEGINLABELEDIT allowed it; null when
// refused or out of range.
HWND BeginListLabelEdit(HWND list, int row);
// The label editor's row rectangle: the label part of the row.
bool ListLabelRect(HWND list, int row, RECT* out);
// Ends the label edit: commits the editor's text unless cancel (LVN_ENDLABELEDIT
// decides), then destroys the editor.
void EndListLabelEdit(HWND list, bool cancel);
// The header's height for a header window.
int HeaderHeightFor(HWND header);

}  // namespace dyvex::ui
