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

// The keys a compare tab starts from; FileCompareKeys appends its own to the copy returned here,
// so a change reaches the tabs that build on this list. With FVIRTKEY the key field holds a
// virtual key code, and the code of a letter key is its capital: 'C' is 0x43, whereas 'c' would be
// 0x63, the 3 of the number pad. The letters must therefore stay in upper case, and Caps Lock
// makes no difference to them.
std::vector<ACCEL> CompareTabKeys()
{
    // The modifiers are part of the match: the entry for Ctrl+C does not answer to Ctrl+Shift+C,
    // which is how FileCompareKeys can add Ctrl+Shift combinations without disturbing these.
    // ID_FILE_SAVE has a key here but no entry in kFileCompareMenu, which offers the saves by side
    // instead, so removing the Ctrl+S row would leave that tab's menu without a way to send this
    // command.
    return {
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},     {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},     {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},     {FVIRTKEY | FALT, VK_UP, ID_GO_PREVIOUS_DIFF},
        {FVIRTKEY | FALT, VK_DOWN, ID_GO_NEXT_DIFF},
    };
}

// Unlike the File, Edit and View builders this one takes no entries from the caller, so a tab that
// needs a help entry of its own has to add it outside this function, or the entry shows in each
// menu that uses it. The item is built anew on each call and returned by value; no two menus share
// one.
dyvex::MenuTemplateItem CompareTabHelpMenu()
{
    // The names are qualified here and in the builders below because the using declarations for
    // them stand further down, inside the unnamed namespace. The ampersand marks the letter that
    // picks the entry from the keyboard, here H on the menu bar and A inside the popup.
    return dyvex::MenuPopup(L"&Help", {
                                          dyvex::MenuCommand(L"Local Help", ID_HELP_LOCAL),
                                          dyvex::MenuCommand(L"&About Dyvex...", ID_APP_ABOUT),
                                      });
}

// Wraps a tab's own entries between the fixed head and the fixed tail of the File menu. The
// separators around them are added here, so own should neither begin nor end with one, and an
// empty own would leave two separators next to each other. kFileCompareMenu passes four entries,
// which gives 3 + 4 + 3 = 10 items.
dyvex::MenuTemplateItem CompareTabFileMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    // These come first in the menu whatever the tab passes in. The separator at the end belongs to
    // the head: it divides the commands that open something from the tab's own ones.
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"&Start", ID_FILE_START),
        dyvex::MenuCommand(L"Open File Comparison View", ID_FILE_OPEN_FILE_COMPARE),
        dyvex::MenuSeparator(),
    };
    // The move iterators take the entries over, submenus included, instead of copying whole trees
    // of texts. That is allowed because own is a by-value parameter; its elements are left in an
    // unspecified state and must not be read after this line.
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    // Has to follow the insert above: each of these appends at the end, so their order in the code
    // is the order in the menu.
    items.push_back(dyvex::MenuSeparator());
    // Kept apart from the exit below by its command: this one is for the active tab, the next for
    // the application, and both stand last so that a tab's own entries cannot push them into the
    // middle.
    items.push_back(dyvex::MenuCommand(L"Close Active Tab", ID_FILE_CLOSE_ACTIVE_TAB));
    items.push_back(dyvex::MenuCommand(L"E&xit", ID_APP_EXIT));
    return dyvex::MenuPopup(L"&File", std::move(items));
}

// Puts the clipboard and undo commands ahead of the tab's own entries. No separator is added
// between the two groups, in contrast to the File menu, so the first entry in own joins the fixed
// group unless own starts with a separator. kFileCompareMenu makes use of this: its Delete comes
// right under Redo and its first separator follows after that. Its 11 entries make a menu of 16.
dyvex::MenuTemplateItem CompareTabEditMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    // The part of a text after the tab character is only shown, at the right of the entry; the key
    // itself works through CompareTabKeys. The two lists have to be changed together, or the menu
    // names a key that does something else. Select All is not among these five although its Ctrl+A
    // is a shared key, so a tab that wants it in the menu passes it in own, as kFileCompareMenu
    // does.
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"Copy\tCtrl+C", ID_EDIT_COPY),   dyvex::MenuCommand(L"Cut\tCtrl+X", ID_EDIT_CUT),
        dyvex::MenuCommand(L"Paste\tCtrl+V", ID_EDIT_PASTE), dyvex::MenuCommand(L"&Undo\tCtrl+Z", ID_EDIT_UNDO),
        dyvex::MenuCommand(L"&Redo\tCtrl+Y", ID_EDIT_REDO),
    };
    // Same hand-over as in the File menu: own is used up here. Nothing is appended after it, so
    // the tab's last entry is also the last one of the menu.
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    return dyvex::MenuPopup(L"&Edit", std::move(items));
}

// The display switches come first and the tab's own follow directly, again without a separator.
// kFileCompareMenu adds two, word wrap and the copy button, for a menu of eight entries.
dyvex::MenuTemplateItem CompareTabViewMenu(std::vector<dyvex::MenuTemplateItem> own)
{
    // None of these carries a key text, since neither CompareTabKeys nor FileCompareKeys binds one
    // of their commands. Show Margin and Show Line Numbers turn up again in kFileViewMarginPopup
    // under the same ids, so one command serves both places and a new id here would part them.
    std::vector<dyvex::MenuTemplateItem> items = {
        dyvex::MenuCommand(L"Switch Layout", ID_VIEW_SWITCH_LAYOUT),
        dyvex::MenuCommand(L"Show White Space", ID_VIEW_SHOW_WHITE_SPACE),
        dyvex::MenuCommand(L"Overview Bar", ID_VIEW_OVERVIEW_BAR),
        dyvex::MenuCommand(L"Show Line Numbers", ID_VIEW_SHOW_LINE_NUMBERS),
        dyvex::MenuCommand(L"Show Margin", ID_VIEW_SHOW_MARGIN),
        dyvex::MenuCommand(L"Show Syntax Highlighting", ID_VIEW_SHOW_SYNTAX),
    };
    items.insert(items.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    // Moving items hands the finished list to the popup without copying it; items is not used
    // again.
    return dyvex::MenuPopup(L"&View", std::move(items));
}

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

// The menu bar of the two-way tab, in the order of the popups listed. The builders supply File,
// Edit, View and Help around the tab's own popups, and the nine titles use the letters F, E, V, S,
// G, M, C, T and H, so a further popup needs a letter outside these to stay reachable by Alt. An
// id may stand in several places: ID_GO_NEXT_DIFF is in the Go menu, in both context menus and on
// Alt+Down, and all of them send the one command. The context menus below wrap their entries in a
// single outer popup, because a context menu is shown from a popup and not from a menu bar.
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

// The prompts the status bar shows while a command's menu item is highlighted, and
// after the line break the tooltip of its toolbar button.
const dyvex::StringTableRegistration kCompareCommandPrompts{
    {ID_FILE_SAVE_LEFT, L"Saves the left file\nSave Left File"},
    {ID_FILE_SAVE_RIGHT, L"Saves the right file\nSave Right File"},
    {ID_FILE_SAVE_BOTH, L"Saves the left and the right file\nSave Both Files"},
    {ID_FILE_SAVE_LEFT_AS, L"Saves the left file under a new name\nSave Left File As"},
    {ID_FILE_SAVE_RIGHT_AS, L"Saves the right file under a new name\nSave Right File As"},
    {ID_FILE_SAVE_BOTH_AS, L"Saves the left and the right file under new names\nSave Both Files As"},
    {ID_FILE_SAMPLE, L"Compares the two sample files in this tab\nSample"},
    {ID_EDIT_COPY, L"Copies the selection to the clipboard\nCopy"},
    {ID_EDIT_CUT, L"Cuts the selection to the clipboard\nCut"},
    {ID_EDIT_PASTE, L"Inserts the clipboard's text\nPaste"},
    {ID_EDIT_UNDO, L"Undoes the last change\nUndo"},
    {ID_EDIT_REDO, L"Redoes the change undone last\nRedo"},
    {ID_EDIT_DELETE, L"Deletes the selection or the character after the caret\nDelete"},
    {ID_EDIT_DELETE_LINE, L"Deletes the caret's line\nDelete Line"},
    {ID_EDIT_EDITABLE, L"Allows or forbids editing the two files\nEditable"},
    {ID_EDIT_SWAP, L"Exchanges the left and the right side\nSwap"},
    {ID_REFRESH, L"Reloads the left and the right file and compares them again\nRefresh"},
    {ID_EDIT_FIND, L"Finds a text\nFind"},
    {ID_EDIT_REPLACE, L"Replaces a text with another\nReplace"},
    {ID_EDIT_SELECT_LINE, L"Selects the caret's line\nSelect Line"},
    {ID_EDIT_SELECT_DIFF_BLOCK, L"Selects the difference block at the caret\nSelect Diff Block"},
    {ID_EDIT_SELECT_SECTION, L"Selects the section at the caret\nSelect Section"},
    {ID_EDIT_SELECT_ALL, L"Selects the whole file\nSelect All"},
    {ID_VIEW_SWITCH_LAYOUT, L"Shows the two files side by side or one above the other\nSwitch Layout"},
    {ID_VIEW_SHOW_WHITE_SPACE, L"Shows or hides spaces, tabs and line ends\nShow White Space"},
    {ID_VIEW_OVERVIEW_BAR, L"Shows or hides the overview bar\nOverview Bar"},
    {ID_VIEW_SHOW_LINE_NUMBERS, L"Shows or hides the line numbers\nShow Line Numbers"},
    {ID_VIEW_SHOW_MARGIN, L"Shows or hides the margin\nShow Margin"},
    {ID_VIEW_SHOW_SYNTAX, L"Colours the text by its syntax, or not\nShow Syntax Highlighting"},
    {ID_VIEW_SHOW_COPY_BUTTON, L"Shows or hides the copy button in the margin\nShow CopyTo Button"},
    {ID_VIEW_WORD_WRAP, L"Wraps long lines at the views' width, or not\nWord Wrap"},
    {ID_COMPARE_WHOLE_FILE_ORIGINALLY, L"Compares the two files line by line from top to bottom\nCompare Whole File"},
    {ID_COMPARE_ORDER_LEFT, L"Pairs the sections by name, in the order of the left file\nLeft Order"},
    {ID_COMPARE_ORDER_RIGHT, L"Pairs the sections by name, in the order of the right file\nRight Order"},
    {ID_COMPARE_ORDER_ALPHABETIC, L"Pairs the sections by name, in alphabetic order\nAlphabetic Order"},
    {ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS,
     L"Pairs functions of one name whose parameter lists differ\nAllow Different Parameter Lists"},
    {ID_COMPARE_ALLOW_DIFFERENT_PARENT,
     L"Pairs sections of one name whose parents differ\nAllow Different Parent"},
    {ID_COMPARE_WORD_BY_WORD, L"Shows the changes inside a line word by word\nCompare Word by Word"},
    {ID_COMPARE_CHAR_BY_CHAR, L"Shows the changes inside a line character by character\nCompare Character by Character"},
    {ID_COMPARE_SHOW_ALL_SECTIONS, L"Shows every section\nShow All Sections"},
    {ID_COMPARE_SHOW_DIFF_SECTIONS, L"Shows only the sections that differ\nShow Diff Sections"},
    {ID_COMPARE_SHOW_SAME_SECTIONS, L"Shows only the sections that are the same\nShow Same Sections"},
    {ID_COMPARE_SHOW_ISOLATED_ALL, L"Shows only the sections found on one side\nShow All Isolated Sections"},
    {ID_COMPARE_SHOW_ISOLATED_LEFT, L"Shows only the sections found on the left side\nShow Left Isolated Sections"},
    {ID_COMPARE_SHOW_ISOLATED_RIGHT, L"Shows only the sections found on the right side\nShow Right Isolated Sections"},
    {ID_COMPARE_SHOW_DIFF_NO_ISOLATED,
     L"Shows the sections that differ, without those found on one side\nShow Diff Sections, no Isolated"},
    {ID_COMPARE_IGNORE_OPTIONS, L"Chooses the differences the compare ignores\nIgnore"},
    {ID_GO_LINE, L"Goes to a line\nGo to Line"},
    {ID_GO_SECTION, L"Goes to a section\nGo to Section"},
    {ID_GO_PREVIOUS_DIFF, L"Goes to the previous difference block\nPrevious Diff Block"},
    {ID_GO_NEXT_DIFF, L"Goes to the next difference block\nNext Diff Block"},
    {ID_GO_NEXT_DIFF_FILE, L"Opens the next pair of files that differ in the folder compare\nNext Diff File"},
    {ID_GO_NEXT_MODIFIED, L"Goes to the next block of edited lines\nNext Modified Block"},
    {ID_GO_PREVIOUS_MODIFIED, L"Goes to the previous block of edited lines\nPrevious Modified Block"},
    {ID_GO_AUTO_NEXT_AFTER_COPY, L"Goes on to the next block after a block was copied\nAuto Go to Next"},
    {ID_GO_AUTO_PREVIOUS_AFTER_COPY, L"Goes back to the previous block after a block was copied\nAuto Go to Previous"},
    {ID_GO_CURSOR_POSITION, L"Scrolls the caret into view\nCursor Position"},
    {ID_GO_PAIRED_BRACKET, L"Goes to the bracket paired with the one at the caret\nPaired Bracket"},
    {ID_COMPARE_COPY_TO_LEFT, L"Copies the current block to the left side\nCopy to Left"},
    {ID_COMPARE_COPY_TO_RIGHT, L"Copies the current block to the right side\nCopy to Right"},
    {ID_MERGE_RUN_AUTO_MERGE, L"Copies the blocks one after another\nRun Auto-Merge"},
    {ID_MERGE_DIFFMARK_BLOCK, L"Marks the block at the caret\nNew Block Diffmark"},
    {ID_MERGE_DIFFMARK_SECTION, L"Marks the section at the caret\nNew Section Diffmark"},
    {ID_MERGE_REMOVE_ALL_DIFFMARKS, L"Removes every diffmark\nRemove All Diffmarks"},
    {ID_MERGE_COPY_DIFFMARKS_RIGHT, L"Copies every marked block and section to the right side\nCopy Diffmarks to Right"},
    {ID_MERGE_COPY_DIFFMARKS_LEFT, L"Copies every marked block and section to the left side\nCopy Diffmarks to Left"},
    {ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS,
     L"Copies every difference except the marked ones to the right side\nCopy All to Right except Diffmarks"},
    {ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS,
     L"Copies every difference except the marked ones to the left side\nCopy All to Left except Diffmarks"},
    {ID_COMPARE_ALIGN_LINE, L"Aligns the caret's line with a line of the other side\nAlign Line"},
    {ID_COMPARE_ALIGN_TO_SAME_NAME, L"Aligns the caret's section with the section of its name\nAlign to SameName Section"},
    {ID_COMPARE_LINES, L"Compares chosen lines of the two sides\nCompare Lines"},
    {ID_COMPARE_SECTIONS, L"Compares chosen sections of the two sides\nCompare Sections"},
    {ID_COMPARE_SECTION_WITH, L"Compares the caret's section with another section\nCompare Section with"},
    {ID_COMPARE_SECTION_WITH_CLIPBOARD, L"Compares the caret's section with the clipboard's text\nSection with Clipboard"},
    {ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD,
     L"Compares the selected text with the clipboard's text\nSelected Text with Clipboard"},
    {ID_COMPARE_CONTAINING_FOLDER, L"Compares the folders that hold the two files\nContaining Folder"},
    {ID_COMPARE_COPY_BLOCK_TO_OTHER, L"Copies the block at the caret to the other side\nCopy Block to Other Side"},
    {ID_COMPARE_COPY_LINES_TO_OTHER, L"Copies the selected lines to the other side\nCopy Lines to Other Side"},
    {ID_COMPARE_COPY_SECTION_TO_OTHER, L"Copies the section at the caret to the other side\nCopy Section to Other Side"},
    {ID_COMPARE_COPY_ALL_SAME_CHANGES,
     L"Copies every change made the same way as this one to the other side\nCopy All Same Changes"},
    {ID_COMPARE_IGNORE_ALL_SAME_CHANGES, L"Ignores every change made the same way as this one\nIgnore All Same Changes"},
    {ID_COMPARE_LINES_SELECT_LEFT, L"Takes the caret's line as the first line of a line compare\nSelect Lines to Compare"},
    {ID_COMPARE_LINES_CANCEL, L"Cancels the line compare being chosen\nCancel Compare Lines"},
    {ID_COMPARE_OPEN_CONTAINING_FOLDER, L"Opens the folder that holds this file\nOpen Containing Folder"},
    // The overview bar's own menu.
    {ID_OVERVIEW_SECOND, L"Gives every row of the files the same room on the overview bar\nLinear Model"},
    {ID_OVERVIEW_THIRD, L"Gives the rows in view a pixel each, the others what room is left\nPiecewise Linear Model"},
    {ID_OVERVIEW_FIRST, L"Gives the rows in view a pixel each, the others less the further away they are\nLog Model"},
    {ID_OVERVIEW_OPTION_FIRST, L"Puts the overview bar at the left of the views\nDock to Left"},
    {ID_OVERVIEW_OPTION_FIRST + 1, L"Puts the overview bar at the right of the views\nDock to Right"},
    {ID_OVERVIEW_OPTION_FIRST + 2, L"Puts the overview bar in place of the views' left scroll bar\nAs Left Scrollbar"},
    {ID_OVERVIEW_OPTION_FIRST + 3, L"Puts the overview bar in place of the views' right scroll bar\nAs Right Scrollbar"},
    {ID_OVERVIEW_OPTION_LAST, L"Hides the overview bar\nHide"},
};

// The keys of the two-way tab beside those it shares with the merge tab.
std::vector<ACCEL> FileCompareKeys()
{
    // Works on its own copy of the shared list, so what is appended here does not reach another
    // tab that calls CompareTabKeys.
    std::vector<ACCEL> keys = CompareTabKeys();
    // Seven entries join the nine shared ones, 16 in all, and no combination occurs twice; a
    // repeated one would leave one of its two commands without its key. F2 and F9 need FVIRTKEY
    // even without a modifier: VK_F2 is 0x71, which read as a character is a typed q. The two
    // Ctrl+Shift entries use ids of the view class and not the Merge menu's
    // ID_COMPARE_COPY_TO_RIGHT and ID_COMPARE_COPY_TO_LEFT. Del is not bound, so these keys do not
    // take it from the focused window, although the Edit menu shows it beside Delete.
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

// Registered under the same id as kFileCompareMenu, so menu and keys go by the one IDR_FILECOMPARE
// and a change of id has to be made in both. The list is computed once, when this object is
// initialized, from functions that build their vectors from constants; it therefore does not
// depend on the registrations above having been set up first.
const dyvex::AcceleratorRegistration kFileCompareKeys(IDR_FILECOMPARE, FileCompareKeys());

} // namespace

// Keeps the registrations above in the program: the registration of the compare
// windows calls it.
void LinkCompareWindowResources() {}
