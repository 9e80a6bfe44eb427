// The main frame's resources: its menu, accelerators, toolbars, the tab menu and the
// strings they name.
#include "app/ui/MainFrame.h"

#include <iterator>

#include "platform/base/Accel.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "res/Resource.h"

// Registers the main frame's strings, menus, accelerators and toolbars under their resource ids,
// so they can be found by id as if loaded from a resource script. The work is done by constant
// objects whose constructors run during static initialisation; the main menu's constructor
// arguments call the two builder functions at that time. Command ids tie the tables together: one
// id can name a menu item, a toolbar button and its prompt. Nothing refers to the constants by
// name, so a linker taking this code from a static library could drop them all; the call to the
// empty function at the end prevents that.
std::vector<dyvex::MenuTemplateItem> MainMenuNewTabItems(std::vector<dyvex::MenuTemplateItem> then)
{
    // These four always come first, in this order, and an empty argument yields just them. The
    // File menu passes ten more entries, four of them separators, and so ends up with fourteen.
    // The list adds no separator after itself, so a caller that wants a dividing line must begin
    // its own entries with one, as the File menu does. Start and Folder already take the mnemonics
    // S and F; a caller's entries should use other letters.
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"&Start", ID_FILE_START),
        dyvex::MenuCommand(L"Open &Folder Comparison View", ID_FILE_OPEN_FOLDER_COMPARE),
        dyvex::MenuCommand(L"Open File Comparison View", ID_FILE_OPEN_FILE_COMPARE),
        dyvex::MenuCommand(L"New 3-ways Merge", ID_FILE_NEW_THREEWAY_MERGE),
    };
    // The parameter was taken by value, so moving out of its elements empties only this function's
    // own copy and never a vector the caller still holds. Moving spares a second copy of the texts
    // and of any nested popup. The order of the entries is kept, and an empty vector inserts
    // nothing.
    items.insert(items.end(), std::make_move_iterator(then.begin()), std::make_move_iterator(then.end()));
    return items;
}

// Defined outside the unnamed namespace and so visible to other source files, unlike the tables
// below. Each call builds a new popup and returns it by value, so a menu that takes one can change
// it without touching another menu's. Both commands also stand on the standard toolbar under the
// same ids, so one handler serves the menu item and the button.
dyvex::MenuTemplateItem MainMenuToolsPopup()
{
    return dyvex::MenuPopup(L"&Tools", {
                                           dyvex::MenuCommand(L"Options...", ID_TOOLS_OPTIONS),
                                           dyvex::MenuCommand(L"Snapshot...", ID_TOOLS_SNAPSHOT),
                                       });
}

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

// Texts for commands follow the MFC layout: the part before the line break is the status bar
// prompt, the part after it the tooltip. ID_FILE_START thus gives the prompt "Opens the start
// page" and the tip "Start". The IDR_ entries for the views are document template strings instead,
// with fields split by line breaks: in "\nStart\nStart" the window title is empty and the document
// name and the new-file name are both "Start". A line break added or lost there shifts every later
// field.
const dyvex::StringTableRegistration kMainFrameStrings{
    {IDR_MAINFRAME, L"Dyvex"},
    {AFX_IDS_APP_TITLE, L"Dyvex"},
    {IDP_OLE_INIT_FAILED, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {IDS_STANDARD_TOOLBAR, L"Standard"},
    {IDS_FILE_COMPARE_TOOLBAR, L"File Compare"},
    {IDS_THREEWAY_TOOLBAR, L"3-ways Compare"},
    {IDS_FOLDER_COMPARE_TOOLBAR, L"Folder Compare"},
    {IDS_TOOLBAR_CUSTOMIZE, L"Customize..."},
    {IDS_WINDOWS_MANAGER, L"&Windows..."},
    {IDS_FUNCTION_VIEW, L"Function View"},
    {AFX_IDS_IDLEMESSAGE, L"Ready"},
    {ID_INDICATOR_PROGRESS, L" "},
    {ID_INDICATOR_TEXT, L"Encoding"},
    {ID_INDICATOR_FOURTH_TEXT, L"Line Ending"},
    {ID_INDICATOR_VALUE, L"Total diff blocks"},
    {ID_INDICATOR_FIRST_TEXT, L"Scr"},
    {ID_INDICATOR_SECOND_TEXT, L"Org"},
    {ID_INDICATOR_THIRD_TEXT, L"Ch"},
    {ID_INDICATOR_CAPS, L"CAP"},
    {IDR_STARTVIEW, L"\nStart\nStart"},
    {IDR_FOLDERCOMPARE, L"\nFolder Compare View\nFolder Compare View"},
    {IDR_FILECOMPARE, L"\nFile Compare View\nFile Compare View\n"},
    {ID_TAB_MOVE_TO_NEXT_GROUP, L"Moves the current view to the next tab group"},
    {ID_TAB_MOVE_TO_PREVIOUS_GROUP, L"Moves the current view to the previous tab group"},
    {ID_FILE_START, L"Opens the start page\nStart"},
    {ID_FILE_OPEN_FOLDER_COMPARE, L"Opens an empty folder comparison\nFolder Comparison"},
    {ID_FILE_OPEN_FILE_COMPARE, L"Opens an empty file comparison\nFile Comparison"},
    {ID_FILE_NEW_THREEWAY_MERGE, L"Opens an empty three-way merge\n3-ways Merge"},
    {ID_TOOLS_OPTIONS, L"Changes the options\nOptions"},
    {ID_TOOLS_SNAPSHOT, L"Captures a window or an area of the screen\nSnapshot"},
    {ID_APP_ABOUT, L"Shows the program's version\nAbout"},
    // The prompts of the other menu items, shown while an item is highlighted.
    {ID_FILE_CLOSE_ACTIVE_TAB, L"Closes the active tab\nClose Active Tab"},
    {ID_FILE_REPORT_UNIFIED_DIFF, L"Writes a report of the active file compare\nReport Unified Diff"},
    {ID_FILE_UNIFIED_DIFF_ALL_TABS, L"Writes one unified diff of every file compare tab\nUnified Diff for All File Tabs"},
    {ID_FILE_UNIFIED_DIFF_FOLDER, L"Writes the unified diff of the files that differ in the folder compare\nGenerate Unified Diff"},
    {ID_APP_EXIT, L"Quits the program\nExit"},
    {ID_VIEW_TOOLBAR_STANDARD, L"Shows or hides the Standard toolbar\nStandard Toolbar"},
    {ID_VIEW_TOOLBAR_COMPARE, L"Shows or hides the Compare toolbar\nCompare Toolbar"},
    {ID_VIEW_TOOLBAR_FOLDER_COMPARE, L"Shows or hides the Folder Compare toolbar\nFolder Compare Toolbar"},
    {ID_VIEW_FUNCTION_VIEW, L"Shows or hides the function view\nFunction View"},
    {ID_VIEW_DIFFMARK_VIEW, L"Shows or hides the diffmark view\nDiffmark View"},
    {ID_VIEW_APPLOOK_WIN_2000, L"Draws the windows in the classic look\nClassic"},
    {ID_VIEW_APPLOOK_OFF_XP, L"Draws the windows in the flat look\nFlat"},
    {ID_VIEW_APPLOOK_WIN_XP, L"Draws the windows in the system's theme\nSystem Theme"},
    {ID_VIEW_APPLOOK_OFF_2003, L"Draws the windows in the gradient look\nGradient"},
    {ID_VIEW_APPLOOK_VS_2005, L"Draws the windows in the studio look\nStudio"},
    {ID_VIEW_APPLOOK_BLUE, L"Draws the windows in the blue ribbon look\nBlue Style"},
    {ID_VIEW_APPLOOK_BLACK, L"Draws the windows in the black ribbon look\nBlack Style"},
    {ID_VIEW_APPLOOK_SILVER, L"Draws the windows in the silver ribbon look\nSilver Style"},
    {ID_VIEW_APPLOOK_AQUA, L"Draws the windows in the aqua ribbon look\nAqua Style"},
    {ID_HELP_LOCAL, L"Opens the help that came with the program\nLocal Help"},
    {ID_HELP, L"Opens the help on the web\nOnline Help"},
    {ID_HELP_COMMAND_LINE, L"Shows the options of the command line\nCommand Line"},
    {ID_HELP_CHECK_UPDATES, L"Looks for a newer version of the program\nCheck for Updates"},
    {ID_HELP_RELEASE_NOTES, L"Shows what changed in each version\nRelease Notes"},
    {ID_HELP_FEEDBACK, L"Sends a note to the program's makers\nFeedback"},
    // The File Compare toolbar.
    {ID_FILE_SAVE_LEFT, L"Saves the left file\nSave Left File"},
    {ID_FILE_SAVE_RIGHT, L"Saves the right file\nSave Right File"},
    {ID_GO_PREVIOUS_DIFF, L"Goes to the previous difference block\nPrevious Diff Block"},
    {ID_GO_NEXT_DIFF, L"Goes to the next difference block\nNext Diff Block"},
    {ID_COMPARE_COPY_TO_LEFT, L"Copies the current block to the left side\nCopy to Left"},
    {ID_COMPARE_COPY_TO_RIGHT, L"Copies the current block to the right side\nCopy to Right"},
    {ID_COMPARE_SELECT_MODE, L"Select Compare Mode\nSelect Compare Mode"},
    // The 3-ways Compare toolbar.
    {ID_GO_NEXT_CONFLICT, L"Go to Next Conflicted Block\nNext Conflicted Block"},
    {ID_GO_PREVIOUS_CONFLICT, L"Go to Previous Conflicted Block\nPrevious Conflicted Block"},
    {ID_MERGE_BLOCK_FROM_THEIR, L"Use block change from \"their\"\nUse Block from Their"},
    {ID_MERGE_BLOCK_FROM_MINE, L"Use block change from \"mine\"\nUse Block from Mine"},
    {ID_COMPARE_SELECT_MODE_THREEWAY, L"Select Compare Mode\nSelect Compare Mode"},
    // The Folder Compare toolbar.
    {ID_REFRESH, L"Reloads the left and the right file and compares them again\nRefresh"},
    {ID_VIEW_EXPAND_ALL, L"Expand all folders\nExpand All"},
    {ID_VIEW_COLLAPSE_ALL, L"Collapse all folders\nCollapse All"},
    {ID_FILTER_MENU_BUTTON, L"Choose a file/folder filter\nFilter"},
    {ID_COMPARE_FILTER_BOX, L"The file/folder filter in use\nFilter"},
};

// An ampersand marks the mnemonic, which should be unique within its popup: Studio uses T because
// System Theme has S, and Black Style uses L because Blue Style has B. Text after a tab is only a
// label: the F1 beside Online Help does nothing by itself, and the key works through the
// accelerator table below, so change both together. The shared id IDR_MAINFRAME is no clash, since
// strings, menus, accelerators and toolbars are registered as separate kinds.
const dyvex::MenuRegistration kMainMenu(
    IDR_MAINFRAME,
    {
        MenuPopup(L"&File", MainMenuNewTabItems({
                                MenuSeparator(),
                                MenuCommand(L"Close Active Tab", ID_FILE_CLOSE_ACTIVE_TAB),
                                MenuSeparator(),
                                MenuCommand(L"Sample", ID_FILE_SAMPLE),
                                MenuSeparator(),
                                MenuCommand(L"&Report Unified Diff for This Tab", ID_FILE_REPORT_UNIFIED_DIFF),
                                MenuCommand(L"Generate Unified Diff for All File Tabs", ID_FILE_UNIFIED_DIFF_ALL_TABS),
                                MenuCommand(L"Generate Unified Diff", ID_FILE_UNIFIED_DIFF_FOLDER),
                                MenuSeparator(),
                                MenuCommand(L"E&xit", ID_APP_EXIT),
                            })),
        MenuPopup(L"&View",
                  {
                      MenuPopup(L"Toolbars",
                                {
                                    MenuCommand(L"Standard", ID_VIEW_TOOLBAR_STANDARD),
                                    MenuCommand(L"Compare", ID_VIEW_TOOLBAR_COMPARE),
                                    MenuCommand(L"Folder Compare", ID_VIEW_TOOLBAR_FOLDER_COMPARE),
                                }),
                      MenuCommand(L"Function View", ID_VIEW_FUNCTION_VIEW),
                      MenuCommand(L"Diffmark View", ID_VIEW_DIFFMARK_VIEW),
                      MenuSeparator(),
                      MenuPopup(L"&Application Look",
                                {
                                    MenuCommand(L"&Classic", ID_VIEW_APPLOOK_WIN_2000),
                                    MenuCommand(L"&Flat", ID_VIEW_APPLOOK_OFF_XP),
                                    MenuCommand(L"&System Theme", ID_VIEW_APPLOOK_WIN_XP),
                                    MenuCommand(L"&Gradient", ID_VIEW_APPLOOK_OFF_2003),
                                    MenuCommand(L"S&tudio", ID_VIEW_APPLOOK_VS_2005),
                                    MenuPopup(L"&Ribbon",
                                              {
                                                  MenuCommand(L"&Blue Style", ID_VIEW_APPLOOK_BLUE),
                                                  MenuCommand(L"B&lack Style", ID_VIEW_APPLOOK_BLACK),
                                                  MenuCommand(L"&Silver Style", ID_VIEW_APPLOOK_SILVER),
                                                  MenuCommand(L"&Aqua Style", ID_VIEW_APPLOOK_AQUA),
                                              }),
                                }),
                  }),
        MainMenuToolsPopup(),
        MenuPopup(L"&Help",
                  {
                      MenuCommand(L"Local Help", ID_HELP_LOCAL),
                      MenuCommand(L"Online &Help\tF1", ID_HELP),
                      MenuCommand(L"Command Line", ID_HELP_COMMAND_LINE),
                      MenuSeparator(),
                      MenuCommand(L"Check for Updates", ID_HELP_CHECK_UPDATES),
                      MenuCommand(L"Release Notes", ID_HELP_RELEASE_NOTES),
                      MenuCommand(L"Feedback...", ID_HELP_FEEDBACK),
                      MenuSeparator(),
                      MenuCommand(L"&About Dyvex...", ID_APP_ABOUT),
                  }),
    });

// The items sit one level down, inside a single popup at position 0, because a shortcut menu is
// shown from a popup and not from a menu bar; the label "Tab" is then not displayed. Keep that
// nesting when adding items. Close sends ID_FILE_CLOSE here, while the File menu's Close Active
// Tab has an id of its own, so a change to the handling of one does not by itself reach the other.
const dyvex::MenuRegistration kTabMenu(IDR_MDI_TAB_MENU,
                                        {
                                            MenuPopup(L"Tab",
                                                      {
                                                          MenuCommand(L"Save Modified Files", ID_FILE_SAVE_BOTH),
                                                          MenuCommand(L"Close", ID_FILE_CLOSE),
                                                          MenuCommand(L"Close All But This", ID_TAB_CLOSE_ALL_BUT_THIS),
                                                          MenuCommand(L"Compare Containing Folder",
                                                                      ID_COMPARE_CONTAINING_FOLDER),
                                                          MenuSeparator(),
                                                          MenuCommand(L"New &Horizontal Tab Group",
                                                                      ID_TAB_NEW_HORIZONTAL_GROUP),
                                                          MenuCommand(L"New &Vertical Tab Group",
                                                                      ID_TAB_NEW_VERTICAL_GROUP),
                                                      }),
                                        });

// With FVIRTKEY the key is a virtual-key code, not a character. The code of a letter key equals
// its capital, so 'O' must stay upper case: a small 'o' is 0x6F, the divide key of the number pad.
// Modifiers have to match exactly, so the F1 entry, which has none, does not fire for Ctrl+F1.
const dyvex::AcceleratorRegistration kMainAccelerators(IDR_MAINFRAME,
                                                        {
                                                            {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
                                                            {FVIRTKEY, VK_F1, ID_HELP},
                                                        });

// The ids are listed in button order: nine entries, of which seven are commands and two are
// separators. The first four repeat the order of the shared new-tab menu items, so a new kind of
// tab belongs in both places. Each command here has a prompt and a tip in the string table; a
// button added without one would have no text to show.
const dyvex::ToolbarRegistration kStandardToolbar(
    IDR_MAINFRAME, dyvex::ToolbarResource{16, 15,
                                          {ID_FILE_START, ID_FILE_OPEN_FOLDER_COMPARE, ID_FILE_OPEN_FILE_COMPARE,
                                           ID_FILE_NEW_THREEWAY_MERGE, ID_SEPARATOR, ID_TOOLS_OPTIONS,
                                           ID_TOOLS_SNAPSHOT, ID_SEPARATOR, ID_APP_ABOUT}});
// Ten entries make seven commands in four groups: save, move between differences, copy, and
// compare mode. Within a pair, left stands before right and previous before next.
const dyvex::ToolbarRegistration kFileCompareToolbar(
    IDR_FILE_COMPARE_TOOLBAR,
    dyvex::ToolbarResource{16, 15,
                           {ID_FILE_SAVE_LEFT, ID_FILE_SAVE_RIGHT, ID_SEPARATOR, ID_GO_PREVIOUS_DIFF, ID_GO_NEXT_DIFF,
                            ID_SEPARATOR, ID_COMPARE_COPY_TO_LEFT, ID_COMPARE_COPY_TO_RIGHT, ID_SEPARATOR,
                            ID_COMPARE_SELECT_MODE}});
// Compare mode has its own id here, apart from the file compare toolbar's, although both carry the
// same text. The two controls can therefore be handled and updated separately; merging the ids
// would tie them together.
const dyvex::ToolbarRegistration kThreeWayToolbar(
    IDR_THREEWAY_TOOLBAR,
    dyvex::ToolbarResource{16, 15,
                           {ID_GO_PREVIOUS_CONFLICT, ID_GO_NEXT_CONFLICT, ID_SEPARATOR, ID_MERGE_BLOCK_FROM_THEIR,
                            ID_MERGE_BLOCK_FROM_MINE, ID_SEPARATOR, ID_COMPARE_SELECT_MODE_THREEWAY}});
// The last two entries both show the tip "Filter"; only their prompts tell them apart, one for
// choosing a filter and one for the filter in use.
const dyvex::ToolbarRegistration kFolderCompareToolbar(
    IDR_FOLDER_COMPARE_TOOLBAR,
    dyvex::ToolbarResource{16, 15,
                           {ID_REFRESH, ID_VIEW_EXPAND_ALL, ID_VIEW_COLLAPSE_ALL, ID_SEPARATOR, ID_FILTER_MENU_BUTTON,
                            ID_COMPARE_FILTER_BOX}});
// Images only, for commands that stand on no toolbar.
const dyvex::ToolbarRegistration kImageToolbar(IDR_TOOLBAR_IMAGES,
                                                dyvex::ToolbarResource{16, 15, {ID_FILE_SAMPLE, ID_HELP_FEEDBACK}});

} // namespace

// Keeps this file's registrations in the program: the main frame calls it.
void LinkMainFrameResources() {}
