// The menu and the keys of a file-compare tab. While the tab is active its menu stands
// in for the main window's, so it carries the main window's own entries as well.
#include "compare/ui/CompareWindows.h"

#include <iterator>

#include "compare/ui/CodeMergeView.h"
#include "platform/base/Accel.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "res/Resource.h"

std::vector<ACCEL> CompareTabKeys()
{
    return {
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},     {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},     {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},     {FVIRTKEY | FALT, VK_UP, ID_GO_PREVIOUS_DIFF},
        {FVIRTKEY | FALT, VK_DOWN, ID_GO_NEXT_DIFF},
    };
}

dyvex::MenuTemplateItem CompareTabHelpMenu()
{
    return dyvex::MenuPopup(L"&Help", {
                                          dyvex::MenuCommand(L"Local Help", ID_HELP_LOCAL),
                                          dyvex::MenuCommand(L"&About Dyvex...", ID_APP_ABOUT),
                                      });
}

dyvex::MenuTemplateItem CompareTabFileMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"&Start", ID_FILE_START),
        dyvex::MenuCommand(L"Open File Comparison View", ID_FILE_OPEN_FILE_COMPARE),
        dyvex::MenuSeparator(),
    };
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    items.push_back(dyvex::MenuSeparator());
    items.push_back(dyvex::MenuCommand(L"Close Active Tab", ID_FILE_CLOSE_ACTIVE_TAB));
    items.push_back(dyvex::MenuCommand(L"E&xit", ID_APP_EXIT));
    return dyvex::MenuPopup(L"&File", std::move(items));
}

dyvex::MenuTemplateItem CompareTabEditMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"Copy\tCtrl+C", ID_EDIT_COPY),   dyvex::MenuCommand(L"Cut\tCtrl+X", ID_EDIT_CUT),
        dyvex::MenuCommand(L"Paste\tCtrl+V", ID_EDIT_PASTE), dyvex::MenuCommand(L"&Undo\tCtrl+Z", ID_EDIT_UNDO),
        dyvex::MenuCommand(L"&Redo\tCtrl+Y", ID_EDIT_REDO),
    };
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return dyvex::MenuPopup(L"&Edit", std::move(items));
}

dyvex::MenuTemplateItem CompareTabViewMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"Switch Layout", ID_VIEW_SWITCH_LAYOUT),
        dyvex::MenuCommand(L"Show White Space", ID_VIEW_SHOW_WHITE_SPACE),
        dyvex::MenuCommand(L"Overview Bar", ID_VIEW_OVERVIEW_BAR),
        dyvex::MenuCommand(L"Show Line Numbers", ID_VIEW_SHOW_LINE_NUMBERS),
        dyvex::MenuCommand(L"Show Margin", ID_VIEW_SHOW_MARGIN),
        dyvex::MenuCommand(L"Show Syntax Highlighting", ID_VIEW_SHOW_SYNTAX),
    };
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return dyvex::MenuPopup(L"&View", std::move(items));
}

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

const dyvex::MenuRegistration kFileCompareMenu(
    IDR_FILECOMPARE,
    {
        CompareTabFileMenu({
                      MenuPopup(L"Save File...",
                                {
                                    MenuCommand(L"Save Left File", ID_FILE_SAVE_LEFT),
                                    MenuCommand(L"Save Right File", ID_FILE_SAVE_RIGHT),
                                    MenuCommand(L"Save Both File", ID_FILE_SAVE_BOTH),
                                }),
                      MenuPopup(L"Save File As...",
                                {
                                    MenuCommand(L"Save Left File As ...", ID_FILE_SAVE_LEFT_AS),
                                    MenuCommand(L"Save Right File As ...", ID_FILE_SAVE_RIGHT_AS),
                                    MenuCommand(L"Save Both File As ...", ID_FILE_SAVE_BOTH_AS),
                                }),
                      MenuCommand(L"Sample", ID_FILE_SAMPLE),
                      MenuCommand(L"&Report Unified Diff for This Tab", ID_FILE_REPORT_UNIFIED_DIFF),
        }),
        CompareTabEditMenu({
                      MenuCommand(L"Delete\tDel", ID_EDIT_DELETE),
                      MenuSeparator(),
                      MenuCommand(L"Editable\tF2", ID_EDIT_EDITABLE),
                      MenuCommand(L"Swap", ID_EDIT_SWAP),
                      MenuCommand(L"Refresh", ID_REFRESH),
                      MenuSeparator(),
                      MenuCommand(L"Find\tCtrl+F", ID_EDIT_FIND),
                      MenuCommand(L"Replace\tCtrl+H", ID_EDIT_REPLACE),
                      MenuSeparator(),
                      MenuPopup(L"Select...",
                                {
                                    MenuCommand(L"Line", ID_EDIT_SELECT_LINE),
                                    MenuCommand(L"Diff Block", ID_EDIT_SELECT_DIFF_BLOCK),
                                    MenuCommand(L"Whole Section", ID_EDIT_SELECT_SECTION),
                                }),
                      MenuCommand(L"Select &All\tCtrl+A", ID_EDIT_SELECT_ALL),
                  }),
        CompareTabViewMenu({
            MenuCommand(L"Word Wrap", ID_VIEW_WORD_WRAP),
            MenuCommand(L"Show CopyTo Button in Margin", ID_VIEW_SHOW_COPY_BUTTON),
        }),
        MenuPopup(L"&Smart",
                  {
                      MenuCommand(L"Compare Whole File Originally", ID_COMPARE_WHOLE_FILE_ORIGINALLY),
                      MenuPopup(L"Compare SameName Functions By...",
                                {
                                    MenuCommand(L"Left Order", ID_COMPARE_ORDER_LEFT),
                                    MenuCommand(L"Right Order", ID_COMPARE_ORDER_RIGHT),
                                    MenuCommand(L"Alphabetic Order ", ID_COMPARE_ORDER_ALPHABETIC),
                                    MenuSeparator(),
                                    MenuCommand(L"Allow Different Parameter Lists",
                                                ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS),
                                    MenuCommand(L"Allow Different Parent like Class", ID_COMPARE_ALLOW_DIFFERENT_PARENT),
                                }),
                      MenuSeparator(),
                      MenuCommand(L"Compare Word by Word", ID_COMPARE_WORD_BY_WORD),
                      MenuCommand(L"Compare Character by Character", ID_COMPARE_CHAR_BY_CHAR),
                      MenuSeparator(),
                      MenuCommand(L"Show All Sections", ID_COMPARE_SHOW_ALL_SECTIONS),
                      MenuCommand(L"Show Diff Sections", ID_COMPARE_SHOW_DIFF_SECTIONS),
                      MenuCommand(L"Show Same Sections", ID_COMPARE_SHOW_SAME_SECTIONS),
                      MenuPopup(L"Show Isolated Sections",
                                {
                                    MenuCommand(L"Show All Isolated Sections", ID_COMPARE_SHOW_ISOLATED_ALL),
                                    MenuCommand(L"Show Left Isolated Sections", ID_COMPARE_SHOW_ISOLATED_LEFT),
                                    MenuCommand(L"Show Right Isolated Sections", ID_COMPARE_SHOW_ISOLATED_RIGHT),
                                }),
                      MenuCommand(L"Show Diff Sections, no Isolated", ID_COMPARE_SHOW_DIFF_NO_ISOLATED),
                      MenuSeparator(),
                      MenuCommand(L"Ignore...", ID_COMPARE_IGNORE_OPTIONS),
                  }),
        MenuPopup(L"&Go",
                  {
                      MenuCommand(L"Line...\tCtrl+G", ID_GO_LINE),
                      MenuCommand(L"Section...", ID_GO_SECTION),
                      MenuSeparator(),
                      MenuCommand(L"Previous Diff Block\tAlt+Up", ID_GO_PREVIOUS_DIFF),
                      MenuCommand(L"Next Diff Block\tAlt+Down", ID_GO_NEXT_DIFF),
                      // ---- Merging and navigation ----
                      MenuCommand(L"Next Diff File", ID_GO_NEXT_DIFF_FILE),
                      MenuSeparator(),
                      MenuCommand(L"Next Modified Block", ID_GO_NEXT_MODIFIED),
                      MenuCommand(L"Previous Modified Block", ID_GO_PREVIOUS_MODIFIED),
                      MenuCommand(L"Auto Go to Next after CopyTo Block", ID_GO_AUTO_NEXT_AFTER_COPY),
                      MenuCommand(L"Auto Go to Previous after CopyTo Block", ID_GO_AUTO_PREVIOUS_AFTER_COPY),
                      MenuSeparator(),
                      MenuCommand(L"Cursor Position", ID_GO_CURSOR_POSITION),
                      MenuCommand(L"Paired Bracket", ID_GO_PAIRED_BRACKET),
                  }),
        // ---- Merging and partial compares ----
        MenuPopup(L"&Merge",
                  {
                      MenuCommand(L"Copy to Left", ID_COMPARE_COPY_TO_LEFT),
                      MenuCommand(L"Copy to Right", ID_COMPARE_COPY_TO_RIGHT),
                      MenuSeparator(),
                      MenuCommand(L"Run Auto-Merge...", ID_MERGE_RUN_AUTO_MERGE),
                      MenuSeparator(),
                      MenuPopup(L"Diffmark...",
                                {
                                    MenuCommand(L"Diffmark Block", ID_MERGE_DIFFMARK_BLOCK),
                                    MenuCommand(L"Diffmark Section", ID_MERGE_DIFFMARK_SECTION),
                                    MenuCommand(L"Remove All Diffmarks", ID_MERGE_REMOVE_ALL_DIFFMARKS),
                                }),
                      MenuSeparator(),
                      MenuCommand(L"Copy All Diffmarks to Right", ID_MERGE_COPY_DIFFMARKS_RIGHT),
                      MenuCommand(L"Copy All Diffmarks to Left", ID_MERGE_COPY_DIFFMARKS_LEFT),
                      MenuCommand(L"Copy All to Right except Diffmarks", ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS),
                      MenuCommand(L"Copy All to Left except Diffmarks", ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS),
                      MenuSeparator(),
                      MenuCommand(L"Align Line to...", ID_COMPARE_ALIGN_LINE),
                      MenuCommand(L"Align to SameName Section", ID_COMPARE_ALIGN_TO_SAME_NAME),
                  }),
        MenuPopup(L"&Compare",
                  {
                      MenuCommand(L"Lines...", ID_COMPARE_LINES),
                      MenuCommand(L"Sections...", ID_COMPARE_SECTIONS),
                      MenuCommand(L"Section with...", ID_COMPARE_SECTION_WITH),
                      MenuCommand(L"Section with Clipboard", ID_COMPARE_SECTION_WITH_CLIPBOARD),
                      MenuCommand(L"Selected Text with Clipboard", ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD),
                      MenuSeparator(),
                      MenuCommand(L"Containing Folder", ID_COMPARE_CONTAINING_FOLDER),
                  }),
        MenuPopup(L"&Tools",
                  {
                      MenuCommand(L"Options...", ID_TOOLS_OPTIONS),
                      MenuCommand(L"Snapshot...", ID_TOOLS_SNAPSHOT),
                  }),
        CompareTabHelpMenu(),
    });

// The context menu of a compare pane's text. The copy entries get texts naming the
// other side before the menu shows.
const dyvex::MenuRegistration kFileViewPopup(
    IDR_FILE_VIEW_POPUP,
    {
        MenuPopup(L"File View Popup Menu",
                  {
                      MenuCommand(L"Copy Block to Other Side", ID_COMPARE_COPY_BLOCK_TO_OTHER),
                      MenuCommand(L"Copy Line(s) to Other Side", ID_COMPARE_COPY_LINES_TO_OTHER),
                      MenuCommand(L"Copy Section to Other Side", ID_COMPARE_COPY_SECTION_TO_OTHER),
                      MenuCommand(L"Copy All Same Changes to Other Side", ID_COMPARE_COPY_ALL_SAME_CHANGES),
                      MenuCommand(L"Ignore All Same Changes", ID_COMPARE_IGNORE_ALL_SAME_CHANGES),
                      MenuSeparator(),
                      MenuCommand(L"Align Line to...", ID_COMPARE_ALIGN_LINE),
                      MenuCommand(L"Align to SameName Section", ID_COMPARE_ALIGN_TO_SAME_NAME),
                      MenuSeparator(),
                      MenuCommand(L"Go to Next Diff Block", ID_GO_NEXT_DIFF),
                      MenuCommand(L"Auto Go to Next after CopyTo Block", ID_GO_AUTO_NEXT_AFTER_COPY),
                      MenuSeparator(),
                      MenuPopup(L"Edit",
                                {
                                    MenuCommand(L"Cut", ID_EDIT_CUT),
                                    MenuCommand(L"Copy", ID_EDIT_COPY),
                                    MenuCommand(L"Paste", ID_EDIT_PASTE),
                                    MenuCommand(L"Delete Line", ID_EDIT_DELETE_LINE),
                                }),
                      MenuPopup(L"Select",
                                {
                                    MenuCommand(L"Line", ID_EDIT_SELECT_LINE),
                                    MenuCommand(L"Diff Block", ID_EDIT_SELECT_DIFF_BLOCK),
                                    MenuCommand(L"Section", ID_EDIT_SELECT_SECTION),
                                }),
                      MenuPopup(L"Compare",
                                {
                                    MenuCommand(L"Section with...", ID_COMPARE_SECTION_WITH),
                                    MenuCommand(L"Section with Clipboard", ID_COMPARE_SECTION_WITH_CLIPBOARD),
                                    MenuCommand(L"Selected Text with Clipboard",
                                                ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD),
                                }),
                      MenuSeparator(),
                      MenuCommand(L"Select as Left Start to Compare Lines", ID_COMPARE_LINES_SELECT_LEFT),
                      MenuCommand(L"Cancel to Compare Lines", ID_COMPARE_LINES_CANCEL),
                      MenuSeparator(),
                      MenuCommand(L"Open Containing Folder...", ID_COMPARE_OPEN_CONTAINING_FOLDER),
                  }),
    });

// The context menu of a compare pane's margin.
const dyvex::MenuRegistration kFileViewMarginPopup(
    IDR_FILE_VIEW_MARGIN_POPUP,
    {
        MenuPopup(L"File View Margin Popup Menu",
                  {
                      MenuCommand(L"Copy Line(s) to Other Side", ID_COMPARE_COPY_LINES_TO_OTHER),
                      MenuCommand(L"Go to Next Diff Block", ID_GO_NEXT_DIFF),
                      MenuCommand(L"Delete Line", ID_EDIT_DELETE_LINE),
                      MenuCommand(L"Auto Go to Next after CopyTo Block", ID_GO_AUTO_NEXT_AFTER_COPY),
                      MenuSeparator(),
                      MenuCommand(L"Show Margin", ID_VIEW_SHOW_MARGIN),
                      MenuCommand(L"Show Line Numbers", ID_VIEW_SHOW_LINE_NUMBERS),
                      MenuCommand(L"Show CopyTo Button in Margin", ID_VIEW_SHOW_COPY_BUTTON),
                  }),
    });

// The keys of the two-way tab beside those it shares with the merge tab.
std::vector<ACCEL> FileCompareKeys()
{
    std::vector<ACCEL> keys = CompareTabKeys();
    keys.insert(keys.end(), {
                                {FVIRTKEY, VK_F2, ID_EDIT_EDITABLE},
                                {FVIRTKEY | FCONTROL, 'F', ID_EDIT_FIND},
                                {FVIRTKEY | FCONTROL, 'H', ID_EDIT_REPLACE},
                                {FVIRTKEY | FCONTROL, 'G', ID_GO_LINE},
                                {FVIRTKEY, VK_F9, ID_MERGE_DIFFMARK_BLOCK},
                                {FVIRTKEY | FCONTROL | FSHIFT, 'R', CCodeMergeView::kIdCopyLinesToRightKey},
                                {FVIRTKEY | FCONTROL | FSHIFT, 'L', CCodeMergeView::kIdCopyLinesToLeftKey},
                            });
    return keys;
}

const dyvex::AcceleratorRegistration kFileCompareKeys(IDR_FILECOMPARE, FileCompareKeys());

} // namespace

// Keeps the registrations above in the program: the registration of the compare
// windows calls it.
void LinkCompareWindowResources() {}
