// Dialog templates as data: what a dialog resource says (styles, position and size in
// dialog units, caption, font, the controls). Templates are C++ tables registered per
// module (Resources.h, DialogRegistration); platform/ui creates the windows from them
// and converts dialog units with the dialog font's metrics.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex {

// The window classes templates name.
namespace DialogClass {
inline constexpr LPCWSTR kButton = L"Button";
inline constexpr LPCWSTR kEdit = L"Edit";
inline constexpr LPCWSTR kStatic = L"Static";
inline constexpr LPCWSTR kComboBox = L"ComboBox";
inline constexpr LPCWSTR kComboBoxEx = L"ComboBoxEx32";
inline constexpr LPCWSTR kListBox = L"ListBox";
inline constexpr LPCWSTR kScrollBar = L"ScrollBar";
inline constexpr LPCWSTR kTreeView = L"SysTreeView32";
inline constexpr LPCWSTR kListView = L"SysListView32";
inline constexpr LPCWSTR kTrackBar = L"msctls_trackbar32";
inline constexpr LPCWSTR kProgress = L"msctls_progress32";
inline constexpr LPCWSTR kUpDown = L"msctls_updown32";
inline constexpr LPCWSTR kTabControl = L"SysTabControl32";
inline constexpr LPCWSTR kLink = L"SysLink";
inline constexpr LPCWSTR kMfcButton = L"MfcButton";
inline constexpr LPCWSTR kMfcLink = L"MfcLink";
inline constexpr LPCWSTR kMfcColorButton = L"MfcColorButton";
inline constexpr LPCWSTR kMfcFontComboBox = L"MfcFontComboBox";
inline constexpr LPCWSTR kMfcEditBrowse = L"MfcEditBrowse";
inline constexpr LPCWSTR kMfcShellTree = L"MfcShellTree";
inline constexpr LPCWSTR kMfcShellList = L"MfcShellList";
} // namespace DialogClass

struct DialogItem {
    CString className;
    int id = -1;             // -1 for a control nothing refers to
    CString text;
    DWORD style = 0;         // WS_CHILD | WS_VISIBLE are the control's to add, as written
    DWORD exStyle = 0;
    int x = 0;               // position and size in dialog units
    int y = 0;
    int cx = 0;
    int cy = 0;
    std::vector<CString> initialItems; // entries of a combo box or list box
    UINT imageId = 0;        // the icon or bitmap a picture control or button shows
};

// An item as the resource sources write it: class, id, text, style and place in dialog units.
inline DialogItem MakeDialogItem(LPCWSTR className, int id, LPCWSTR text, DWORD style, int x, int y, int cx,
                                 int cy)
{
    DialogItem item;
    item.className = className;
    item.id = id;
    item.text = text;
    item.style = style;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    return item;
}

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;               // in dialog units
    int y = 0;
    int cx = 0;
    int cy = 0;
    CString caption;
    CString fontName;        // "MS Shell Dlg" maps to the system UI font
    WORD fontSize = 0;       // points
    std::vector<DialogItem> items;

    // The first item with the id, or null.
    const DialogItem* FindItem(int id) const
    {
        for (const DialogItem& item : items)
            if (item.id == id)
                return &item;
        return nullptr;
    }
};

} // namespace dyvex
