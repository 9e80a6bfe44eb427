// Dialog 1008, "Find", and the strings of the find and replace dialog. Positions are
// dialog units. Template order is the stacking order, the first on top: the tab control
// comes last so that the other controls lie over it. The radio group's order gives the
// side values 0 Current, 1 Left, 2 Both, 3 Right. The side buttons are wide enough for
// the replace mode's names of the first two, "Whole File" and "Selection".
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "res/Resource.h"
#include "text/ui/DlgFindText.h"

namespace {

using dyvex::DialogClass::kButton;
using dyvex::DialogClass::kComboBox;
using dyvex::DialogClass::kStatic;
using dyvex::DialogClass::kTabControl;
using dyvex::DialogClass::kTrackBar;

dyvex::DialogItem Item(LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text, style, x, y, cx, cy);
}

dyvex::DialogTemplate MakeTemplate()
{
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    const DWORD combo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.x = 0;
    t.y = 0;
    t.cx = 282;
    t.cy = 160;
    t.caption = L"Find";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        Item(kStatic, IDC_FIND_WHAT_LABEL, L"Fi&nd what:", SS_LEFT, 12, 26, 52, 8),
        Item(kComboBox, IDC_FIND_WHAT, L"", combo, 66, 24, 140, 80),
        Item(kStatic, IDC_REPLACE_WITH_LABEL, L"Re&place with:", SS_LEFT, 12, 44, 52, 8),
        Item(kComboBox, IDC_REPLACE_WITH, L"", combo, 66, 42, 140, 80),
        Item(kButton, IDC_FIND_WHOLE_WORD, L"Match &whole word only", check, 12, 62, 140, 10),
        Item(kButton, IDC_FIND_MATCH_CASE, L"Match &case", check, 12, 74, 140, 10),
        Item(kButton, IDC_FIND_SEARCH_UP, L"Search &up", check, 12, 86, 140, 10),
        Item(kButton, IDC_FIND_WRAP, L"Wra&p search", check, 12, 98, 140, 10),
        Item(kButton, IDC_FIND_AUTO_CLOSE, L"&Auto close after clicking \"Find Next\"", check, 12, 110, 140, 10),
        Item(kButton, IDC_FIND_REGEX, L"Use regular expression", check, 12, 122, 140, 10),
        Item(kButton, IDC_FIND_SIDE_GROUP, L"Side", BS_GROUPBOX, 156, 78, 60, 62),
        Item(kButton, IDC_FIND_SIDE_CURRENT, L"Curr&ent", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 160, 90, 54, 10),
        Item(kButton, IDC_FIND_SIDE_LEFT, L"&Left", BS_AUTORADIOBUTTON, 160, 102, 54, 10),
        Item(kButton, IDC_FIND_SIDE_BOTH, L"&Both", BS_AUTORADIOBUTTON, 160, 114, 54, 10),
        Item(kButton, IDC_FIND_SIDE_RIGHT, L"&Right", BS_AUTORADIOBUTTON, 160, 126, 54, 10),
        Item(kButton, IDC_FIND_TRANSPARENT_GROUP, L"Transparent", BS_GROUPBOX | WS_GROUP, 220, 78, 52, 36),
        Item(kTrackBar, IDC_TRANSPARENCY, L"", TBS_HORZ | TBS_NOTICKS | WS_TABSTOP, 224, 92, 44, 14),
        Item(kButton, IDC_FIND_ALL, L"&Find All", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 214, 23, 58, 14),
        Item(kButton, IDC_REPLACE_BUTTON, L"&Find Next", BS_DEFPUSHBUTTON | WS_TABSTOP, 214, 41, 58, 14),
        Item(kButton, IDC_FIND_NEXT_BUTTON, L"&Find Next", BS_PUSHBUTTON | WS_TABSTOP, 214, 59, 58, 14),
        Item(kTabControl, IDC_FIND_TAB, L"", WS_TABSTOP | WS_GROUP, 4, 4, 274, 152),
    };
    return t;
}

const dyvex::DialogRegistration kFindTextDialog(IDD_FIND_TEXT, dyvex::FindTextDialogTemplate());

const dyvex::StringTableRegistration kFindTextStrings{
    {IDS_CANNOT_FIND_STRING, L"Cannot find string\"%s\""},
};

} // namespace

namespace dyvex {
const DialogTemplate& FindTextDialogTemplate()
{
    static const DialogTemplate t = MakeTemplate();
    return t;
}
} // namespace dyvex
