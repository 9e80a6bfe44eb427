// The two-way compare pane's context menus, offscreen on real compare documents: the
// menu is opened by WM_CONTEXTMENU on a pane, a responder reads its entries (texts,
// greyed, checked) and picks one, and the test reads the documents and files back.
// Also the pane's commands that no menu of the frame had before: line-compare picks,
// clipboard compares, modified-line jumps, the containing folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compare/ui/CompareLinesPick.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "settings/FileHelpers.h"
#include "settings/ui/ClipboardHelpers.h"
#include "tests/compare/ui/DiffFrameTestSupport.h"

namespace {

// The resources object below and both fixtures take this same id, so it is kept in one constant.
constexpr UINT IDR_VIEWMENU_MAIN = 7331;

const dyvex::test::TestMainResources kResources(IDR_VIEWMENU_MAIN, L"View Menu Test");

using namespace dyvex::test;

// A copy of one entry, taken while the menu is being answered, so that a test can check it
// afterwards.
struct TMenuEntry {
    UINT id = 0;
    CString text;
    bool enabled = false;
    bool checked = false;
    bool popup = false;
};

// Reads the next popup menu (with its submenus, flattened) and answers with a command.
class MenuReader : public dyvex::IModalResponder {
public:
    MenuReader() : m_scope(*this) {}
    // Each popup replaces the entries but adds to shown: after two popups the entries are those of
    // the second and shown is 2.
    int OnPopupMenu(const dyvex::PopupMenuRequest& request) override
    {
        ++shown;
        entries.clear();
        Read(request.menu);
        // A pick of 0 means no choice, so a reader whose pick was not set reads the menu and
        // dismisses it.
        return pick ? static_cast<int>(pick) : kMenuDismissed;
    }
    // The pointer goes into entries and is good only until the next popup refills them. It is null
    // for an id the menu does not have, which is why tests in doubt assert it before use.
    const TMenuEntry* Find(UINT id) const
    {
        for (const TMenuEntry& e : entries)
            if (e.id == id && !e.popup)
                return &e;
        return nullptr;
    }
    // Entries with id 0, such as separators, and those that only open a submenu are left out, so a
    // test can compare the commands alone, in menu order.
    std::vector<UINT> Ids() const
    {
        std::vector<UINT> ids;
        for (const TMenuEntry& e : entries)
            if (!e.popup && e.id != 0)
                ids.push_back(e.id);
        return ids;
    }
    UINT pick = 0;
    int shown = 0;
    std::vector<TMenuEntry> entries;

private:
    // Goes depth first: the entries of a submenu come directly after the entry that opens it, and
    // tests that compare the whole id list rely on that order.
    void Read(HMENU menu)
    {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            const UINT pos = static_cast<UINT>(i);
            TMenuEntry e;
            wchar_t text[160] = {};
            // The size passed includes the terminating zero, so a longer text would be cut at 159
            // characters.
            GetMenuStringW(menu, pos, text, 160, MF_BYPOSITION);
            e.text = text;
            const UINT state = GetMenuState(menu, pos, MF_BYPOSITION);
            // Enabled means no more than not greyed: an entry carrying MF_DISABLED without
            // MF_GRAYED would be read as enabled.
            e.enabled = (state & MF_GRAYED) == 0;
            e.checked = (state & MF_CHECKED) != 0;
            HMENU sub = GetSubMenu(menu, i);
            e.popup = sub != nullptr;
            // An entry with a submenu has no command id of its own; 0 is stored so that no lookup
            // by command can hit it.
            e.id = e.popup ? 0 : GetMenuItemID(menu, i);
            entries.push_back(e);
            if (sub)
                Read(sub);
        }
    }
    // Declared last on purpose of order: members are built in declaration order and destroyed in
    // reverse, so pick, shown and entries exist for as long as the scope holds this reader.
    dyvex::ScopedResponder m_scope;
};

class CodeMergeViewMenuTest : public DiffFrameFixture {
protected:
    CodeMergeViewMenuTest() : DiffFrameFixture(IDR_VIEWMENU_MAIN, L"CodeMergeViewMenuTest") {}

    // Opens the context menu of a side's view at a client point (the middle of the
    // text when none is given), answers it with pick and runs what it posted.
    void OpenMenu(int side, MenuReader& reader, bool margin = false)
    {
        CCodeMergeView* view = View(side);
        CRect client;
        view->GetClientRect(&client);
        const int marginWidth = view->GetMarginWidth();
        // Half of the width is used as an offset below; with at least 3 that offset is 1 or more,
        // so the point falls inside the margin and not on its edge.
        ASSERT_GT(marginWidth, 2);
        CPoint at(client.CenterPoint());
        if (margin)
            at.x = view->IsMarginLeft() ? client.left + marginWidth / 2 : client.right - marginWidth / 2;
        // WM_CONTEXTMENU carries screen coordinates, while the point so far is relative to the
        // view.
        view->ClientToScreen(&at);
        // The message is sent, so the menu has been opened and answered when this returns. The
        // picked command is only posted by then and runs in the Pump that follows.
        view->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(view->m_hWnd), MAKELPARAM(at.x, at.y));
        ui().Pump();
        // The count is not reset between menus, so a reader serves one call of OpenMenu; tests
        // that open several menus make a new reader for each. A failure here leaves this helper
        // only, and the test itself goes on.
        ASSERT_EQ(reader.shown, 1);
    }
    std::string RightText() { return TextOf(doc->GetRightBuffer()); }
    std::string LeftText() { return TextOf(doc->GetLeftBuffer()); }
};

TEST_F(CodeMergeViewMenuTest, TheTextMenuNamesTheOtherSideAndCopiesTheCaretBlock)
{
    Open(kLeft, kRight);
    // The first block covers two rows: "beta one" against "beta two", then "gamma", which the
    // right side lacks. Both go over when the block is copied.
    const int row = BlockRow(0, 0);
    PutCaret(0, row);
    MenuReader menu;
    menu.pick = ID_COMPARE_COPY_BLOCK_TO_OTHER;
    OpenMenu(0, menu);
    // The list is complete and in order, submenus included, so an entry added to the menu, removed
    // or moved must be changed here too.
    const std::vector<UINT> expectedIds = {
        ID_COMPARE_COPY_BLOCK_TO_OTHER,   ID_COMPARE_COPY_LINES_TO_OTHER,
        ID_COMPARE_COPY_SECTION_TO_OTHER, ID_COMPARE_COPY_ALL_SAME_CHANGES,
        ID_COMPARE_IGNORE_ALL_SAME_CHANGES, ID_COMPARE_ALIGN_LINE,
        ID_COMPARE_ALIGN_TO_SAME_NAME,    ID_GO_NEXT_DIFF,
        ID_GO_AUTO_NEXT_AFTER_COPY,       ID_EDIT_CUT,
        ID_EDIT_COPY,                     ID_EDIT_PASTE,
        ID_EDIT_DELETE_LINE,              ID_EDIT_SELECT_LINE,
        ID_EDIT_SELECT_DIFF_BLOCK,        ID_EDIT_SELECT_SECTION,
        ID_COMPARE_SECTION_WITH,          ID_COMPARE_SECTION_WITH_CLIPBOARD,
        ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD, ID_COMPARE_LINES_SELECT_LEFT,
        ID_COMPARE_LINES_CANCEL,          ID_COMPARE_OPEN_CONTAINING_FOLDER,
    };
    EXPECT_EQ(menu.Ids(), expectedIds);
    // A selection of the entries with their exact texts; the part after a tab is the shortcut.
    // With no text selected and no line pick started, the clipboard entry for selected text and
    // the cancel entry must be grey.
    const struct {
        UINT id;
        const wchar_t* text;
        bool enabled;
    } expected[] = {
        {ID_COMPARE_COPY_BLOCK_TO_OTHER, L"Copy Block to Right", true},
        {ID_COMPARE_COPY_LINES_TO_OTHER, L"Copy Line to Right\tCtrl+Shift+R", true},
        // A text compare has no sections.
        {ID_COMPARE_COPY_SECTION_TO_OTHER, L"Copy Section to Right", false},
        {ID_COMPARE_COPY_ALL_SAME_CHANGES, L"Copy All Same Changes to Right", true},
        {ID_COMPARE_IGNORE_ALL_SAME_CHANGES, L"Ignore All Same Changes", true},
        {ID_COMPARE_ALIGN_LINE, L"Align Line to...", true},
        {ID_EDIT_SELECT_LINE, L"Line", true},
        {ID_EDIT_SELECT_DIFF_BLOCK, L"Diff Block", true},
        {ID_EDIT_SELECT_SECTION, L"Section", false},
        {ID_COMPARE_SECTION_WITH_CLIPBOARD, L"Section with Clipboard", false},
        {ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD, L"Selected Text with Clipboard", false},
        {ID_COMPARE_LINES_SELECT_LEFT, L"Select as Left Start to Compare Lines", true},
        {ID_COMPARE_LINES_CANCEL, L"Cancel to Compare Lines", false},
        {ID_COMPARE_OPEN_CONTAINING_FOLDER, L"Open Containing Folder...", true},
    };
    for (const auto& e : expected) {
        // Asserted before use, so an absent entry ends the test with its id instead of a null
        // access.
        const TMenuEntry* entry = menu.Find(e.id);
        ASSERT_NE(entry, nullptr) << e.id;
        EXPECT_EQ(entry->text, CString(e.text)) << e.id;
        EXPECT_EQ(entry->enabled, e.enabled) << dyvex::WideToUtf8(e.text);
    }
    EXPECT_EQ(frame->GetActiveView(), leftView) << "the menu's view takes the commands";
    // The pick ran on the caret's block alone: "beta one" and "gamma" arrived, while "epsilon"
    // from the later block is still there.
    EXPECT_EQ(RightText(), "alpha\nbeta one\ngamma\ndelta\nepsilon\nzeta") << "the caret's block went right";
}

TEST_F(CodeMergeViewMenuTest, TheRightViewsMenuCopiesLeftAndCountsTheSelectedLines)
{
    Open(kLeft, kRight);
    PutCaret(1, 0);
    // Rows 0 to 2 selected, whole lines: they touch the first block.
    rightView->CBaseMergeView::SetSelection(CPoint(0, 0), CPoint(0, 3), true);
    // The copy-lines entry goes by the selection and the copy-block entry by the caret, so in this
    // one menu the first is enabled and the second grey.
    MenuReader menu;
    menu.pick = ID_COMPARE_COPY_LINES_TO_OTHER;
    OpenMenu(1, menu);
    ASSERT_NE(menu.Find(ID_COMPARE_COPY_LINES_TO_OTHER), nullptr);
    // The text changes to the plural because several lines are selected; with just a caret it
    // reads "Copy Line".
    EXPECT_EQ(menu.Find(ID_COMPARE_COPY_LINES_TO_OTHER)->text, CString(L"Copy Lines to Left\tCtrl+Shift+L"));
    EXPECT_TRUE(menu.Find(ID_COMPARE_COPY_LINES_TO_OTHER)->enabled);
    EXPECT_EQ(menu.Find(ID_COMPARE_COPY_BLOCK_TO_OTHER)->text, CString(L"Copy Block to Left"));
    EXPECT_TRUE(menu.Find(ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD)->enabled) << "there is a selection";
    EXPECT_FALSE(menu.Find(ID_COMPARE_COPY_BLOCK_TO_OTHER)->enabled) << "the caret row 0 is the same on both sides";
    // Row 2 has "gamma" on the left and a gap on the right. Copying the gap takes the line away,
    // while "epsilon" on row 4 lies outside the selection and is not brought over.
    EXPECT_EQ(LeftText(), "alpha\nbeta two\ndelta\nzeta") << "the selected rows went left, the later block stayed";
}

TEST_F(CodeMergeViewMenuTest, OnAnIdenticalRowTheCopiesAreGreyed)
{
    Open(kLeft, kRight);
    PutCaret(0, 0);
    // No pick is set, so the menu is read and dismissed and the text stays as it was for the
    // second half.
    MenuReader menu;
    OpenMenu(0, menu);
    for (UINT id : {ID_COMPARE_COPY_BLOCK_TO_OTHER, ID_COMPARE_COPY_LINES_TO_OTHER, ID_COMPARE_COPY_ALL_SAME_CHANGES,
                    ID_COMPARE_IGNORE_ALL_SAME_CHANGES, ID_EDIT_SELECT_DIFF_BLOCK})
        EXPECT_FALSE(menu.Find(id)->enabled) << id;
    EXPECT_TRUE(menu.Find(ID_EDIT_SELECT_LINE)->enabled);
    // Not editable: no copy anywhere.
    frame->SendMessage(WM_COMMAND, ID_EDIT_EDITABLE);
    ASSERT_FALSE(frame->CanEdit());
    // The caret goes to the block whose copy entry was enabled in the first test, so that only the
    // lost editability can grey it here.
    PutCaret(0, BlockRow(0, 0));
    // The first reader is still in scope. The newer one has to get this menu, otherwise its count
    // stays 0 and OpenMenu reports it.
    MenuReader again;
    OpenMenu(0, again);
    EXPECT_FALSE(again.Find(ID_COMPARE_COPY_BLOCK_TO_OTHER)->enabled);
    EXPECT_TRUE(again.Find(ID_COMPARE_IGNORE_ALL_SAME_CHANGES)->enabled) << "ignoring edits nothing";
}

TEST_F(CodeMergeViewMenuTest, TheMarginMenuShowsTheViewTogglesWithTheirChecks)
{
    Open(kLeft, kRight);
    // Known starting values for the checks below: the copy button shown, and 1 for going on to the
    // next block after a copy.
    settings.AllowShowCpyBtnInMidWin = 1;
    settings.GeneralAutoGotoFlag = 1;
    PutCaret(0, BlockRow(0, 0));
    // Both rounds pick the same toggle, so the setting goes 1, 0, 1. The entries are read before
    // the pick takes effect, so the left round sees it checked and the right round sees it
    // unchecked.
    for (int side : {0, 1}) {
        MenuReader menu;
        menu.pick = ID_VIEW_SHOW_COPY_BUTTON;
        OpenMenu(side, menu, true);
        const std::vector<UINT> expectedIds = {ID_COMPARE_COPY_LINES_TO_OTHER, ID_GO_NEXT_DIFF,
                                               ID_EDIT_DELETE_LINE,            ID_GO_AUTO_NEXT_AFTER_COPY,
                                               ID_VIEW_SHOW_MARGIN,            ID_VIEW_SHOW_LINE_NUMBERS,
                                               ID_VIEW_SHOW_COPY_BUTTON};
        EXPECT_EQ(menu.Ids(), expectedIds) << "side " << side;
        EXPECT_EQ(menu.Find(ID_COMPARE_COPY_LINES_TO_OTHER)->text,
                  CString(side == 0 ? L"Copy Line to Right\tCtrl+Shift+R" : L"Copy Line to Left\tCtrl+Shift+L"));
        EXPECT_EQ(menu.Find(ID_VIEW_SHOW_COPY_BUTTON)->checked, side == 0) << "the first pick turned it off";
        EXPECT_TRUE(menu.Find(ID_GO_AUTO_NEXT_AFTER_COPY)->checked);
        // Compared with the view's own option instead of a fixed value, so the check holds for
        // either default.
        EXPECT_EQ(menu.Find(ID_VIEW_SHOW_LINE_NUMBERS)->checked, View(side)->Options().lineNumbers != 0);
    }
    EXPECT_EQ(settings.AllowShowCpyBtnInMidWin, 1) << "picked twice: back on";
}

TEST_F(CodeMergeViewMenuTest, AutoGoOptionsToggleAgainstEachOther)
{
    Open(kLeft, kRight);
    PutCaret(0, 0);
    // The flag is 0 for neither, 1 for next and 2 for previous. A command switches its own value
    // off and replaces the other one: from 2, the next command gives 1 and the previous command
    // gives 0.
    const struct {
        int before;
        UINT command;
        int after;
    } cases[] = {
        {0, ID_GO_AUTO_NEXT_AFTER_COPY, 1},     {1, ID_GO_AUTO_NEXT_AFTER_COPY, 0},
        {2, ID_GO_AUTO_NEXT_AFTER_COPY, 1},     {0, ID_GO_AUTO_PREVIOUS_AFTER_COPY, 2},
        {2, ID_GO_AUTO_PREVIOUS_AFTER_COPY, 0}, {1, ID_GO_AUTO_PREVIOUS_AFTER_COPY, 2},
    };
    for (const auto& c : cases) {
        settings.GeneralAutoGotoFlag = c.before;
        // Each command owns one value, 1 or 2, and is checked exactly when the flag holds it. This
        // has to be asked before Run, which changes the flag.
        EXPECT_EQ(Update(c.command).checked, (c.command == ID_GO_AUTO_NEXT_AFTER_COPY ? 1 : 2) == c.before ? 1 : 0);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(settings.GeneralAutoGotoFlag, c.after) << c.before << " " << c.command;
    }
}

TEST_F(CodeMergeViewMenuTest, IgnoreAllSameChangesWorksOnTheMenusViewsCaret)
{
    // The same change (one -> two) in two blocks; the left caret stays on an equal row.
    Open("a\none\nb\nc\none\nd\n", "a\ntwo\nb\nc\ntwo\nd\n");
    // The second block, so that the command must also reach back to the first one.
    const int second = BlockRow(0, 1);
    CPoint origin(0, 0);
    leftView->CBaseMergeView::SetCursorPos(origin, true);
    CPoint at(0, second);
    rightView->CBaseMergeView::SetCursorPos(at, true);
    // The right view is made active with its caret on a block while the left caret is on an equal
    // row. A command that went by the left caret would find no block there.
    frame->SetActiveView(rightView, FALSE);
    MenuReader menu;
    menu.pick = ID_COMPARE_IGNORE_ALL_SAME_CHANGES;
    OpenMenu(1, menu);
    // Without a block at the caret used, the user would have been told so; an empty list of
    // questions shows that the right view's caret counted.
    EXPECT_TRUE(answers.asked.empty()) << "no complaint about a missing block";
    // Row 1 is the first block, where the caret was not: it is ignored as well because its change,
    // one to two, is the same.
    EXPECT_FALSE(rightView->IsUnignoredDiffLine(1));
    EXPECT_FALSE(rightView->IsUnignoredDiffLine(second));
}

TEST_F(CodeMergeViewMenuTest, SectionEntriesCopySelectAndCompareTheCaretsSection)
{
    Open(kLeftCode, kRightCode, true);
    // The section entries depend on a code-oriented compare, so without one the checks below would
    // say nothing about them.
    ASSERT_TRUE(doc->IsCodeOriented());
    PutCaret(0, 2); // inside a(), which differs
    {
        // The reader lives only in this block, so it is gone before the commands below run.
        MenuReader menu;
        menu.pick = ID_EDIT_SELECT_SECTION;
        OpenMenu(0, menu);
        EXPECT_TRUE(menu.Find(ID_COMPARE_COPY_SECTION_TO_OTHER)->enabled);
        EXPECT_TRUE(menu.Find(ID_EDIT_SELECT_SECTION)->enabled);
        EXPECT_TRUE(menu.Find(ID_COMPARE_SECTION_WITH_CLIPBOARD)->enabled);
    }
    CPoint start, end;
    leftView->GetSelection(start, end);
    CString selected;
    // Reads back what the picked Select Section command marked; the checks below look for both the
    // heading and the body of a().
    leftView->GetTextRange(start, end, selected);
    EXPECT_NE(selected.Find(L"int a(void)"), -1);
    EXPECT_NE(selected.Find(L"return 1;"), -1);
    EXPECT_EQ(selected.Find(L"int b(void)"), -1) << "only the section";

    // Against the clipboard: the section's file is named after it and holds its text.
    ASSERT_NE(SetClipboardText(L"int a(void)\n{\n    return 7;\n}\n"), 0);
    // Set anew so that the section compared does not depend on where the selection left the caret.
    PutCaret(0, 2);
    ASSERT_TRUE(Run(ID_COMPARE_SECTION_WITH_CLIPBOARD));
    // Side 0 is the section's because the caret is in the left view; the clipboard text takes the
    // other side. With a selection on the right the two are swapped, as a later test shows.
    const CString sectionFile = frame->GetLastPartialPath(0);
    const CString clipboardFile = frame->GetLastPartialPath(1);
    // A find result of 0 means the file name begins with the section's name; what follows it is
    // left open.
    EXPECT_EQ(GetFileNameFromPath(sectionFile).Find(L"a"), 0) << dyvex::WideToUtf8(sectionFile.StdString());
    // Utf16 puts two bytes in front that stand only at the start of a file. They are cut off here,
    // since the text is looked for further inside.
    EXPECT_NE(ReadBytes(sectionFile).find(Utf16("return 1;").substr(2)), std::string::npos);
    EXPECT_NE(ReadBytes(clipboardFile).find(Utf16("return 7;").substr(2)), std::string::npos);

    // And copied: a() on the right becomes the left one, b() and c() stay.
    PutCaret(0, 2);
    ASSERT_TRUE(Run(ID_COMPARE_COPY_SECTION_TO_OTHER));
    EXPECT_NE(RightText().find("return 1;"), std::string::npos);
    // "return 30;" belongs to the right side's own text, so finding it shows that the copy stopped
    // at the section.
    EXPECT_NE(RightText().find("return 30;"), std::string::npos);
}

TEST_F(CodeMergeViewMenuTest, SelectedTextGoesAgainstTheClipboardOnItsOwnSide)
{
    Open(kLeft, kRight);
    ASSERT_NE(SetClipboardText(L"clip text"), 0);
    PutCaret(1, 1);
    rightView->CBaseMergeView::SetSelection(CPoint(5, 1), CPoint(0, 0), true); // backwards
    ASSERT_TRUE(Run(ID_COMPARE_SELECTED_TEXT_WITH_CLIPBOARD));
    // The selection is in the right view, so its file is side 1 and the clipboard's is side 0.
    const CString selection = frame->GetLastPartialPath(1);
    // The expected name contains the name of this test, so renaming the test means changing the
    // string too.
    EXPECT_EQ(GetFileNameFromPath(selection).Find(L"Text_in_SelectedTextGoesAgainstTheClipboardOnItsOwnSide_r"), 0)
        << dyvex::WideToUtf8(selection.StdString());
    // Dragged backwards, the selection still gives its text in reading order: all of row 0, the
    // line break, and the first five characters of row 1, blank included.
    EXPECT_EQ(ReadBytes(selection), Utf16("alpha\nbeta "));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16("clip text"));
}

// The keys the copy-line entries name copy the caret's line either way, from either view.
TEST_F(CodeMergeViewMenuTest, CtrlShiftRAndLCopyTheCaretsLineEitherWay)
{
    Open(kLeft, kRight);
    const int row = BlockRow(0, 0); // "beta one" against "beta two"
    // The caret and the focus are on the right for both keys, so the direction of the copy comes
    // from the key and not from the active view.
    PutCaret(1, row);
    rightView->SetFocus();
    ui().Pump();
    ui().Key('R', dyvex::test::kCtrl | dyvex::test::kShift);
    ui().Pump();
    // One row is copied, not the block: "gamma" on the next row of the same block has not come
    // over.
    EXPECT_EQ(RightText(), "alpha\nbeta one\ndelta\nepsilon\nzeta") << "the left line of the row went right";
    EXPECT_EQ(LeftText(), "alpha\nbeta one\ngamma\ndelta\nzeta");
    // With the "beta" row now equal, the first block has shrunk to the "gamma" row, so the block
    // has to be looked up again.
    const int inserted = BlockRow(0, 0); // now "gamma", on the left only
    PutCaret(1, inserted);
    rightView->SetFocus();
    ui().Pump();
    ui().Key('L', dyvex::test::kCtrl | dyvex::test::kShift);
    ui().Pump();
    EXPECT_EQ(LeftText(), "alpha\nbeta one\ndelta\nzeta") << "the right view's gap row went left: gamma is gone";
}

TEST(CompareLinesPickTest, PicksFillTheRangesInTheOrderTheStateAllows)
{
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> picks; // side, line
        // One hexadecimal digit for each value that is set, from the top: left start, left end,
        // right start, right end. So 0x1011 has all but the left end.
        unsigned state;
        // Lines count from 0, and -1 stands for a value not picked yet.
        int leftStart, leftEnd, rightStart, rightEnd;
    } cases[] = {
        {"left start", {{0, 4}}, 0x1000, 4, -1, -1, -1},
        {"two picks on one side: the left range", {{1, 4}, {1, 9}}, 0x1100, 4, 9, -1, -1},
        {"then the right start from either side", {{0, 1}, {0, 2}, {0, 7}}, 0x1110, 1, 2, 7, -1},
        {"starts first, then ends", {{0, 1}, {1, 5}, {1, 6}}, 0x1011, 1, -1, 5, 6},
        {"left end after the right start", {{0, 1}, {1, 5}, {0, 3}}, 0x1110, 1, 3, 5, -1},
        {"all four", {{0, 1}, {1, 5}, {1, 6}, {0, 2}}, 0x1111, 1, 2, 5, 6},
    };
    for (const auto& c : cases) {
        TCompareLinesPick pick;
        for (const auto& [side, line] : c.picks)
            EXPECT_TRUE(pick.Pick(side, line)) << c.name;
        EXPECT_EQ(pick.state, c.state) << c.name;
        EXPECT_EQ(pick.leftStart, c.leftStart) << c.name;
        EXPECT_EQ(pick.leftEnd, c.leftEnd) << c.name;
        EXPECT_EQ(pick.rightStart, c.rightStart) << c.name;
        EXPECT_EQ(pick.rightEnd, c.rightEnd) << c.name;
    }
}

TEST(CompareLinesPickTest, AWaitingStateTakesOnlyTheSideItWaitsFor)
{
    TCompareLinesPick pick;
    pick.Pick(0, 1), pick.Pick(1, 5), pick.Pick(1, 6); // waits for the left end
    // The left range was begun on side 0, so its end can come only from there; side 1 already has
    // both of its lines.
    EXPECT_FALSE(pick.CanPick(1));
    EXPECT_FALSE(pick.Pick(1, 8));
    // A refused pick changes nothing, so the user can still go on with the side that is awaited.
    EXPECT_EQ(pick.state, 0x1011u);
    // For the side that cannot pick, the text falls back to that of a first pick; the side that is
    // awaited gets the text of the value still open.
    EXPECT_EQ(pick.PickText(1), CString(L"Select as Left Start to Compare Lines"));
    EXPECT_EQ(pick.PickText(0), CString(L"Select as Left End to Compare Lines"));
    // Shown lines count from 1: the start 1 reads as 2 with nothing after the comma for the open
    // end, and 5 to 6 reads as 6,7.
    EXPECT_EQ(pick.CancelText(), CString(L"Cancel to Compare Lines [Lft(2,)<->Rht(6,7)]"));

    TCompareLinesPick other;
    other.Pick(1, 0), other.Pick(1, 2), other.Pick(0, 3); // waits for the right end, on the left
    EXPECT_FALSE(other.CanPick(1));
    EXPECT_TRUE(other.CanPick(0));
    EXPECT_EQ(other.CancelText(), CString(L"Cancel to Compare Lines [Rht(1,3)<->Lft(4,)]"));
    EXPECT_EQ(TCompareLinesPick().CancelText(), CString(L"Cancel to Compare Lines"));
    EXPECT_FALSE(TCompareLinesPick().Pick(0, -1)) << "a row without a line";
}

TEST_F(CodeMergeViewMenuTest, FourPicksFromTheMenusCompareTheTwoRanges)
{
    Open(kLeft, kRight);
    // Every pick goes through the same command; only the entry's text tells which of the four
    // values it will set.
    auto pickAt = [&](int side, int row, const wchar_t* expectedText) {
        PutCaret(side, row);
        MenuReader menu;
        menu.pick = ID_COMPARE_LINES_SELECT_LEFT;
        OpenMenu(side, menu);
        EXPECT_EQ(menu.Find(ID_COMPARE_LINES_SELECT_LEFT)->text, CString(expectedText));
        EXPECT_TRUE(menu.Find(ID_COMPARE_LINES_SELECT_LEFT)->enabled);
    };
    pickAt(0, 0, L"Select as Left Start to Compare Lines");
    pickAt(1, 3, L"Select as Right Start to Compare Lines");
    pickAt(1, 4, L"Select as Right End to Compare Lines");
    EXPECT_EQ(frame->GetCompareLinesPick().state, 0x1011u);
    {
        PutCaret(1, 1);
        MenuReader menu;
        OpenMenu(1, menu);
        EXPECT_FALSE(menu.Find(ID_COMPARE_LINES_SELECT_LEFT)->enabled) << "only the left end is missing";
        EXPECT_EQ(menu.Find(ID_COMPARE_LINES_CANCEL)->text, CString(L"Cancel to Compare Lines [Lft(1,)<->Rht(3,4)]"));
        EXPECT_TRUE(menu.Find(ID_COMPARE_LINES_CANCEL)->enabled);
    }
    // Three picks must not start a compare; the paths are still empty until the fourth.
    EXPECT_TRUE(frame->GetLastPartialPath(0).IsEmpty());
    pickAt(0, 1, L"Select as Left End to Compare Lines");
    // The fourth pick runs the compare and clears the state at once, so the next pick is a left
    // start again.
    EXPECT_EQ(frame->GetCompareLinesPick().state, 0u) << "compared and started over";
    // Picked lines are joined with CR LF and get none after the last, unlike the selected text in
    // the test above, which keeps a plain line feed.
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16("alpha\r\nbeta one"));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16("delta\r\nepsilon"));

    // Cancel drops a started pick.
    PutCaret(0, 2);
    ASSERT_TRUE(Run(ID_COMPARE_LINES_SELECT_LEFT));
    EXPECT_EQ(frame->GetCompareLinesPick().state, 0x1000u);
    ASSERT_TRUE(Run(ID_COMPARE_LINES_CANCEL));
    EXPECT_EQ(frame->GetCompareLinesPick().state, 0u);
}

TEST_F(CodeMergeViewMenuTest, ModifiedLineJumpsSkipTheRunTheCaretStandsIn)
{
    Open("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\n", "l0\nl1\nl2\nl3\nl4\nl5\nl6\nend\n");
    CCodeTextBuffer* buffer = doc->GetLeftBuffer();
    // Runs of changed lines: 1-2 and 5.
    for (int line : {1, 2, 5}) {
        // Typing a character is what marks the line as changed; the compare with the other side
        // plays no part in it.
        PutCaret(0, line);
        leftView->SendMessage(WM_CHAR, 'x', 0);
        ui().Pump();
    }
    // Makes sure that the runs are as planned, changed on 1 and unchanged on 3, before the jumps
    // are judged by them.
    ASSERT_TRUE(buffer->GetTextLineFlags(1) & kLineChanged);
    ASSERT_FALSE(buffer->GetTextLineFlags(3) & kLineChanged);
    // A jump leaves the run under the caret and goes to the nearest line of the next run: from 1
    // forward it skips 2 and gives 5, from 5 back it gives 2, the last line of the run above. With
    // no further run the answer is -1.
    const struct {
        int caret;
        bool next;
        int expected;
    } cases[] = {
        {0, true, 1}, {1, true, 5}, {2, true, 5}, {3, true, 5}, {5, true, -1},
        {7, false, 5}, {5, false, 2}, {4, false, 2}, {2, false, -1}, {1, false, -1},
    };
    for (const auto& c : cases) {
        CPoint caret(0, c.caret);
        leftView->CBaseMergeView::SetCursorPos(caret, true);
        EXPECT_EQ(leftView->FindModifiedLine(c.next), c.expected) << c.caret << (c.next ? " next" : " previous");
    }
    // The same search through the commands, which move the caret: from 3 forward to 5, then back
    // to 2.
    PutCaret(0, 3);
    ASSERT_TRUE(Run(ID_GO_NEXT_MODIFIED));
    EXPECT_EQ(leftView->GetCursorPos().y, 5);
    ASSERT_TRUE(Run(ID_GO_PREVIOUS_MODIFIED));
    EXPECT_EQ(leftView->GetCursorPos().y, 2);
    EXPECT_TRUE(Update(ID_GO_NEXT_MODIFIED).enabled) << "the buffer is modified";
}

TEST_F(CodeMergeViewMenuTest, OpenContainingFolderHandsTheFolderOverAsOneArgument)
{
    // A folder name that a shell would split or run: it must arrive whole.
    const std::string name = "odd dir;$(touch pwned)";
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp ? tmp : "/tmp") + "/" + name;
    ::mkdir(folder.c_str(), 0700);
    // The folder that receives a replacement for xdg-open; the program has to find it there
    // through its search path, ahead of a real one.
    const char* bin = std::getenv("DYVEX_TEST_BIN");
    ASSERT_NE(bin, nullptr);
    const std::string record = std::string(tmp ? tmp : "/tmp") + "/opened-by-view.txt";
    ::unlink(record.c_str());
    {
        std::ofstream script(std::string(bin) + "/xdg-open");
        // The script writes the number of its arguments and then the first one, each on its own
        // line, so a name split at the blank would show as a count other than 1.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record << "'\n";
    }
    ::chmod((std::string(bin) + "/xdg-open").c_str(), 0755);
    const std::string left = folder + "/left.txt";
    {
        std::ofstream out(left);
        out << "a\nb\n";
    }
    const CString right = WriteTestFile("OpenContainingFolder_r.txt", "a\nc\n");
    // An ASSERT inside a helper returns from the helper only; this wrapper ends the test as well,
    // before frame is used.
    ASSERT_NO_FATAL_FAILURE(NewTab());
    ASSERT_TRUE(frame->OpenFiles(CString(dyvex::Utf8ToWide(left).c_str()), right, FALSE, FALSE));
    TakeTab();
    ASSERT_TRUE(leftView->OpenContainingFolder());
    std::string seen;
    // The opener runs as a process of its own, so the record is polled, up to 400 times with 10 ms
    // between. The search from position 2 skips the line break after the count and waits for the
    // one that ends the folder, so a half-written record is not taken.
    for (int i = 0; i < 400 && seen.find('\n', 2) == std::string::npos; ++i) {
        ui().Pump();
        seen = ReadBytes(CString(dyvex::Utf8ToWide(record).c_str()));
        if (seen.find('\n', 2) == std::string::npos)
            ::usleep(10000);
    }
    EXPECT_EQ(seen, "1\n" + folder + "\n");
    // Had a shell run the name, touch would have left its file in the temporary folder or in the
    // current one; both must be without it.
    EXPECT_NE(access((folder + "/../pwned").c_str(), F_OK), 0);
    EXPECT_NE(access("pwned", F_OK), 0);
    ::unlink((std::string(bin) + "/xdg-open").c_str());
}

TEST_F(CodeMergeViewMenuTest, AFocusedViewIsTheFramesActiveView)
{
    Open(kLeft, kRight);
    // Cleared first, so that the active view found below can only come from the focus and not from
    // opening the files.
    frame->SetActiveView(nullptr, FALSE);
    rightView->SetFocus();
    ui().Pump();
    EXPECT_EQ(frame->GetActiveView(), rightView);
    leftView->SetFocus();
    ui().Pump();
    EXPECT_EQ(frame->GetActiveView(), leftView);
}

} // namespace

namespace {

using namespace dyvex::test;

class EmptyCompareTest : public DiffFrameFixture {
protected:
    EmptyCompareTest() : DiffFrameFixture(IDR_VIEWMENU_MAIN, L"EmptyCompareTest") {}
};

// A compare opened without files is two empty sides the user can type into.
TEST_F(EmptyCompareTest, TypingIntoAnEmptyCompareWritesIntoThatSide)
{
    ASSERT_NO_FATAL_FAILURE(NewTab());
    // Open is not used here, so the document is taken from the frame by hand.
    doc = frame->GetMergeDoc();
    ASSERT_NE(doc, nullptr);
    // The keyboard goes to the left side of a new compare at once.
    const HWND focus = ::GetFocus();
    // Not an assertion that ends the test, so focus may still be null afterwards; hence the check
    // before the message is sent.
    EXPECT_EQ(focus, frame->GetLeftView()->m_hWnd);
    if (focus)
        ::SendMessageW(focus, WM_CHAR, 'a', 0);
    ui().Pump();
    EXPECT_EQ(TextOf(doc->GetLeftBuffer()), "a");
    // Takes the "a" away again, since the loop below expects the left side to hold exactly the
    // word it types.
    frame->GetLeftView()->SendMessage(WM_KEYDOWN, VK_BACK, 0);
    ui().Pump();
    for (int side : {0, 1}) {
        CCodeMergeView* view = side ? frame->GetRightView() : frame->GetLeftView();
        ASSERT_NE(view, nullptr);
        view->SetFocus();
        ui().Pump();
        for (wchar_t c : std::wstring(side ? L"right" : L"left"))
            view->SendMessage(WM_CHAR, c, 0);
        ui().Pump();
        ASSERT_NE(view->GetBuffer(), nullptr) << side;
        // Each side is read from its own view's buffer, so text that landed in the other side
        // would fail here.
        EXPECT_EQ(TextOf(view->GetBuffer()), side ? "right" : "left") << side;
    }
}

} // namespace
