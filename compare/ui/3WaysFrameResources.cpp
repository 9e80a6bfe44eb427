// The menu and the keys of a merge tab. While the tab is active its menu stands in for
// the main window's, so it carries the main window's own entries as well.
#include "app/ui/VxCodeApp.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CompareWindows.h"
#include "platform/base/Accel.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "res/Resource.h"

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

// This menu, the context menu below it and the key table are namespace-scope constants, so their
// constructors register them during static initialization and no function here has to be called
// for that. The text after \t in an entry is only shown to the user; the key itself works through
// an accelerator, so a changed shortcut has to be changed in both places.
const dyvex::MenuRegistration kThreeWayMenu(
    IDR_THREEWAYMERGE,
    {
        CompareTabFileMenu({
            MenuCommand(L"Save Merged File...\tCtrl+S", ID_FILE_SAVE),
            MenuCommand(L"Save Merged File as...", ID_FILE_SAVE_AS),
        }),
        CompareTabEditMenu({
            MenuCommand(L"Delete\tDel", ID_EDIT_DELETE),
            MenuSeparator(),
            MenuCommand(L"Refresh", ID_REFRESH),
            MenuSeparator(),
            MenuCommand(L"Find\tCtrl+F", ID_EDIT_FIND),
            MenuCommand(L"Replace\tCtrl+H", ID_EDIT_REPLACE),
            MenuCommand(L"Find Next\tF3", ID_EDIT_FIND_NEXT),
            MenuSeparator(),
            MenuCommand(L"Select All\tCtrl+A", ID_EDIT_SELECT_ALL),
        }),
        CompareTabViewMenu(),
        MenuPopup(L"&Merge",
                  {
                      MenuCommand(L"Use Lines from Their", ID_MERGE_LINES_FROM_THEIR),
                      MenuCommand(L"Use Lines from Mine", ID_MERGE_LINES_FROM_MINE),
                      MenuSeparator(),
                      MenuCommand(L"Use Block from Their", ID_MERGE_BLOCK_FROM_THEIR),
                      MenuCommand(L"Use Block from Mine", ID_MERGE_BLOCK_FROM_MINE),
                      MenuCommand(L"Use Block from Their then Mine", ID_MERGE_BLOCK_THEIR_THEN_MINE),
                      MenuCommand(L"Use Block from Mine then Their", ID_MERGE_BLOCK_MINE_THEN_THEIR),
                  }),
        MenuPopup(L"&Go",
                  {
                      MenuCommand(L"Previous Conflicted Block\tAlt+PgUp", ID_GO_PREVIOUS_CONFLICT),
                      MenuCommand(L"Next Conflicted Block\tAlt+PgDn", ID_GO_NEXT_CONFLICT),
                      MenuSeparator(),
                      MenuCommand(L"Previous Diff Block\tAlt+Up", ID_GO_PREVIOUS_DIFF),
                      MenuCommand(L"Next Diff Block\tAlt+Down", ID_GO_NEXT_DIFF),
                      MenuSeparator(),
                      MenuCommand(L"Cursor Position", ID_GO_CURSOR_POSITION),
                      MenuCommand(L"Paired Bracket", ID_GO_PAIRED_BRACKET),
                  }),
        CompareTabHelpMenu(),
    });

// The merge panes' context menu.
const dyvex::MenuRegistration kThreeWayPopup(
    IDR_THREEWAY_MERGE_POPUP,
    {
        MenuPopup(L"3way merge view Popup Menu",
                  {
                      MenuCommand(L"Use line change from \"their\"", ID_MERGE_LINES_FROM_THEIR),
                      MenuCommand(L"Use line change from \"mine\"", ID_MERGE_LINES_FROM_MINE),
                      MenuCommand(L"Use block change from \"their\"", ID_MERGE_BLOCK_FROM_THEIR),
                      MenuCommand(L"Use block change from \"mine\"", ID_MERGE_BLOCK_FROM_MINE),
                      MenuCommand(L"Use block change from \"their\" then \"mine\"", ID_MERGE_BLOCK_THEIR_THEN_MINE),
                      MenuCommand(L"Use block change from \"mine\" then \"their\"", ID_MERGE_BLOCK_MINE_THEN_THEIR),
                  }),
    });

// Starts from the keys shared by the compare tabs and appends those for conflicts and searching.
std::vector<ACCEL> ThreeWayKeys()
{
    // A vector of its own, so the entries appended below stay out of the other tabs' keys.
    std::vector<ACCEL> keys = CompareTabKeys();
    // FVIRTKEY makes the second value a virtual-key code; VK_PRIOR is Page Up, as the menu label
    // says.
    keys.push_back({FVIRTKEY | FALT, VK_PRIOR, ID_GO_PREVIOUS_CONFLICT});
    keys.push_back({FVIRTKEY | FALT, VK_NEXT, ID_GO_NEXT_CONFLICT});
    // Letters must be upper case here: 'F' is 0x46, the code of the F key, while 'f' is 0x66,
    // which is numpad 6.
    keys.push_back({FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND});
    keys.push_back({FVIRTKEY | FCONTROL, 'H', ID_EDIT_REPLACE});
    // With no modifier flag the entry matches plain F3 only, not Shift+F3 or Ctrl+F3.
    keys.push_back({FVIRTKEY, VK_F3, ID_EDIT_FIND_NEXT});
    return keys;
}

// Runs ThreeWayKeys, and through it CompareTabKeys, during static initialization, when globals of
// other source files may not be constructed yet. The id is the menu's too; menus and accelerators
// are separate resource types, so they don't clash.
const dyvex::AcceleratorRegistration kThreeWayKeys(IDR_THREEWAYMERGE, ThreeWayKeys());

} // namespace

// Registers the classes only; the menus and keys above register themselves.
void RegisterThreeWayWindows()
{
    // The kind is the one C3WaysFrame::GetChildKind returns, so the two must stay the same.
    // RUNTIME_CLASS lets MFC create the objects by class, which needs the DECLARE_DYNCREATE in the
    // document and frame classes.
    RegisterChildWindowClasses(kChildThreeWayMerge, RUNTIME_CLASS(C3WayMergeDocument), RUNTIME_CLASS(C3WaysFrame),
                               RUNTIME_CLASS(C3WayMergeView));
}
