// Dialogs 432 (capture), 433 (editor), 434 (tool strip) and 1071 (property strip).
// Positions are dialog units. The tool buttons carry a short caption for their picture.
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "res/Resource.h"
#include "snapshot/SnapshotStrips.h"

namespace {

using dyvex::DialogClass::kButton;
using dyvex::DialogClass::kComboBox;
using dyvex::DialogClass::kEdit;
using dyvex::DialogClass::kMfcButton;
using dyvex::DialogClass::kMfcColorButton;
using dyvex::DialogClass::kMfcFontComboBox;
using dyvex::DialogClass::kTrackBar;

dyvex::DialogItem Item(LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text, style, x, y, cx, cy);
}

// Supplies the style, size and font that the four templates start from. Dialog units scale with
// the font, so changing the face or size here resizes all of them.
dyvex::DialogTemplate Popup(int cx, int cy)
{
    dyvex::DialogTemplate t;
    // Without WS_VISIBLE, a modeless dialog made from this stays hidden until it is shown
    // explicitly.
    t.style = WS_POPUP | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    return t;
}

dyvex::DialogTemplate CaptureTemplate()
{
    dyvex::DialogTemplate t = Popup(120, 56);
    // The assignment replaces the whole style, so DS_SETFONT has to be repeated or the template's
    // font would not apply.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.caption = L"Snapshot Window / Area";
    t.items = {
        Item(kMfcButton, IDC_SNAPSHOT_WINDOW, L"Window", BS_PUSHBUTTON | WS_TABSTOP, 8, 6, 48, 28),
        Item(kMfcButton, IDC_SNAPSHOT_AREA, L"Area", BS_PUSHBUTTON | WS_TABSTOP, 64, 6, 48, 28),
        Item(kButton, IDC_DONT_PROMPT, L"Don't prompt again.", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 40, 104, 10),
    };
    return t;
}

dyvex::DialogTemplate EditorTemplate()
{
    dyvex::DialogTemplate t = Popup(200, 120);
    // WS_BORDER gives the 1-pixel frame that the rectangle passed to SetBitmap includes. The 200 x
    // 120 size is only provisional, as the editor is later laid over the capture.
    t.style = WS_POPUP | WS_BORDER | DS_SETFONT;
    return t;
}

dyvex::DialogTemplate ToolsTemplate()
{
    dyvex::DialogTemplate t = Popup(324, 21);
    // BS_PUSHLIKE keeps a checked button looking pressed. Auto check boxes do not clear one
    // another, so the style alone does not limit the strip to one active tool.
    const DWORD check = BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP;
    int x = 0;
    for (const dyvex::snapshot::ToolButton& b : dyvex::snapshot::kToolButtons) {
        t.items.push_back(Item(kButton, b.id, b.face, check, x, 0, 24, 21));
        // Buttons are 24 units wide with a 1-unit gap. Ten of them take x = 0 to 225 and end at
        // 249, just before Save at the fixed 250; an eleventh would cover Save.
        x += 25;
    }
    t.items.push_back(Item(kButton, IDC_SNAP_SAVE, L"Save", BS_PUSHBUTTON | WS_TABSTOP, 250, 0, 24, 21));
    t.items.push_back(Item(kButton, IDC_SNAP_CANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 275, 0, 24, 21));
    t.items.push_back(Item(kButton, IDC_SNAP_OK, L"OK", BS_PUSHBUTTON | WS_TABSTOP, 299, 0, 24, 21));
    return t;
}

dyvex::DialogTemplate PropertiesTemplate()
{
    dyvex::DialogTemplate t = Popup(419, 21);
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Each control starts 2 units after the previous one ends, e.g. 2 + 90 + 2 = 94 for the size
    // list, so widening one means shifting all those to its right. A combo box's height includes
    // its dropped list, hence 120 or 80 in a 21-unit strip. Only the font list is sorted.
    t.items = {
        Item(kMfcFontComboBox, IDC_SNAP_FACE, L"", list | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT, 2, 3, 90,
             120),
        Item(kComboBox, IDC_SNAP_SIZE, L"", list | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 94, 3, 30, 120),
        Item(kMfcColorButton, IDC_SNAP_TEXT_COLOUR, L"Text Color", WS_TABSTOP, 126, 3, 34, 14),
        Item(kButton, IDC_SNAP_OUTLINE, L"Line", BS_AUTOCHECKBOX | WS_TABSTOP, 162, 5, 28, 10),
        Item(kComboBox, IDC_SNAP_WIDTH, L"", list | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 192, 3, 40, 80),
        Item(kMfcColorButton, IDC_SNAP_LINE_COLOUR, L"Line Color", WS_TABSTOP, 234, 3, 34, 14),
        Item(kButton, IDC_SNAP_FILL, L"Fill", BS_AUTOCHECKBOX | WS_TABSTOP, 270, 5, 26, 10),
        Item(kMfcColorButton, IDC_SNAP_FILL_COLOUR, L"Fill Color", WS_TABSTOP, 298, 3, 34, 14),
        Item(kEdit, IDC_SNAP_OPACITY_TEXT, L"", ES_CENTER | ES_READONLY | WS_BORDER, 334, 4, 18, 12),
        Item(kTrackBar, IDC_SNAP_OPACITY, L"", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 354, 3, 62, 15),
    };
    return t;
}

// These constructors run during static initialisation and build the templates then, so
// kToolButtons must already be initialised when ToolsTemplate reads it.
const dyvex::DialogRegistration kCaptureDialog(IDD_SNAPSHOT, CaptureTemplate());
const dyvex::DialogRegistration kEditorDialog(IDD_SNAPSHOT_EDITOR, EditorTemplate());
const dyvex::DialogRegistration kToolsDialog(IDD_SNAPSHOT_TOOLS, ToolsTemplate());
const dyvex::DialogRegistration kPropertiesDialog(IDD_SNAPSHOT_PROPERTIES, PropertiesTemplate());

} // namespace

namespace dyvex::snapshot {
// Referenced by the editor so that the linker keeps this file's registrations.
void EnsureSnapshotResources() {}
} // namespace dyvex::snapshot
