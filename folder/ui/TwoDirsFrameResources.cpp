// The menu and the trees' context menu of a folder-compare tab; their keys are the
// program's shortcuts. While the tab is active its menu stands in for the main window's,
// so it carries the main window's own entries as well.
#include "folder/ui/TwoDirsFrame.h"

#include "app/ui/MainFrame.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "res/Resource.h"

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

// Builds two menus as namespace-scope constants, each tied to its resource id while static objects
// are initialized, so no call in this file sets them up. MainMenuNewTabItems and
// MainMenuToolsPopup run during that phase too, so they must not rely on namespace-scope objects
// of other source files, whose construction order is not fixed. An entry holds only a label and a
// command id: Delete carries ID_EDIT_DELETE in both menus, so one handler and one update handler
// can serve both. The part of a label after the tab character is display text; changing "Ctrl+L"
// there does not move the shortcut itself.
const dyvex::MenuRegistration kFolderCompareMenu(
    IDR_FOLDERCOMPARE,
    {
        MenuPopup(L"&File", MainMenuNewTabItems({
                                MenuSeparator(),
                                MenuCommand(L"Generate Unified Diff", ID_FILE_UNIFIED_DIFF_FOLDER),
                                MenuSeparator(),
                                MenuCommand(L"Close Active Tab", ID_FILE_CLOSE_ACTIVE_TAB),
                                MenuCommand(L"E&xit", ID_APP_EXIT),
                            })),
        MenuPopup(L"&Edit",
                  {
                      MenuCommand(L"Cut\tCtrl+X", ID_EDIT_CUT),
                      MenuCommand(L"Copy\tCtrl+C", ID_EDIT_COPY),
                      MenuCommand(L"Paste\tCtrl+V", ID_EDIT_PASTE),
                      MenuCommand(L"Delete\tDel", ID_EDIT_DELETE),
                      MenuSeparator(),
                      MenuCommand(L"Swap", ID_EDIT_SWAP),
                  }),
        MenuPopup(L"&Compare",
                  {
                      MenuCommand(L"Refresh All\tF5", ID_REFRESH),
                      MenuCommand(L"Refresh Selected", ID_COMPARE_REFRESH_SELECTED),
                      MenuSeparator(),
                      MenuCommand(L"Enable recursive compare while loading", ID_COMPARE_ENABLE_RECURSIVE),
                      MenuCommand(L"Stop recursive compare\tPause", ID_COMPARE_STOP_RECURSIVE),
                      MenuSeparator(),
                      MenuCommand(L"Only Show Diff", ID_COMPARE_ONLY_SHOW_DIFF),
                      MenuCommand(L"Diff includes left isolated", ID_COMPARE_DIFF_LEFT_ISOLATED),
                      MenuCommand(L"Diff includes right isolated", ID_COMPARE_DIFF_RIGHT_ISOLATED),
                      MenuSeparator(),
                      MenuCommand(L"Enable text compare for Folder Compare", ID_COMPARE_TEXT_IN_FOLDER),
                      MenuCommand(L"Ignore...", ID_COMPARE_IGNORE_OPTIONS),
                      MenuCommand(L"Enable File/Folder Filter", ID_COMPARE_ENABLE_FILTER),
                      MenuSeparator(),
                      MenuCommand(L"Open in File View\tF12", ID_COMPARE_OPEN_SELECTED),
                      MenuCommand(L"Compare with ...\tF4", ID_COMPARE_WITH),
                      MenuSeparator(),
                      MenuCommand(L"Copy to Left\tCtrl+L", ID_COMPARE_COPY_TO_LEFT),
                      MenuCommand(L"Copy to Right\tCtrl+R", ID_COMPARE_COPY_TO_RIGHT),
                  }),
        MenuPopup(L"&View",
                  {
                      MenuCommand(L"Expand All", ID_VIEW_EXPAND_ALL),
                      MenuCommand(L"Collapse All", ID_VIEW_COLLAPSE_ALL),
                      MenuCommand(L"Sort by Diff Status", ID_VIEW_SORT_BY_STATUS),
                      MenuSeparator(),
                      MenuPopup(L"Toolbars",
                                {
                                    MenuCommand(L"Standard", ID_VIEW_TOOLBAR_STANDARD),
                                    MenuCommand(L"Folder Compare", ID_VIEW_TOOLBAR_FOLDER_COMPARE),
                                }),
                  }),
        MainMenuToolsPopup(),
        MenuPopup(L"&Help",
                  {
                      MenuCommand(L"Local Help", ID_HELP_LOCAL),
                      MenuCommand(L"&About Dyvex...", ID_APP_ABOUT),
                  }),
    });

// The trees' context menu: what can be done with the rows under the pointer.
const dyvex::MenuRegistration kFolderViewPopup(
    IDR_FOLDER_VIEW_POPUP,
    {
        MenuPopup(L"Folder Compare",
                  {
                      MenuCommand(L"Open in File View\tF12", ID_COMPARE_OPEN_SELECTED),
                      MenuCommand(L"Compare with...\tF4", ID_COMPARE_WITH),
                      MenuSeparator(),
                      MenuCommand(L"Copy to Left\tCtrl+L", ID_COMPARE_COPY_TO_LEFT),
                      MenuCommand(L"Copy to Right\tCtrl+R", ID_COMPARE_COPY_TO_RIGHT),
                      MenuSeparator(),
                      MenuCommand(L"Cut\tCtrl+X", ID_EDIT_CUT),
                      MenuCommand(L"Copy\tCtrl+C", ID_EDIT_COPY),
                      MenuCommand(L"Paste\tCtrl+V", ID_EDIT_PASTE),
                      MenuCommand(L"Paste Into", ID_EDIT_PASTE_INTO),
                      MenuCommand(L"Delete\tDel", ID_EDIT_DELETE),
                      MenuSeparator(),
                      MenuCommand(L"Refresh Selected", ID_COMPARE_REFRESH_SELECTED),
                      MenuCommand(L"Open Containing Folder...", ID_COMPARE_OPEN_CONTAINING_FOLDER_ITEM),
                  }),
    });

} // namespace

// The body is empty because the call itself is the point. Both menu constants sit in an unnamed
// namespace, so no other source file can name them, and this function is the one symbol here that
// outside code can refer to. When the object file comes from a static library, a linker takes it
// in only to resolve such a reference; without one the constants would not be in the program,
// their constructors would not run and neither menu would be registered. Keep it defined in this
// same source file, outside the unnamed namespace. Calling it more than once does no harm, and the
// call does not determine when the menus are constructed.
void LinkFolderWindowResources() {}
