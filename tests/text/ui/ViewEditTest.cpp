// The editable view over a buffer with real edit operations: typing and its undo
// groups, Enter with indentation, Delete and Backspace around gap rows, Tab and
// Shift+Tab, Cut, Paste, Replace, refused edits and views that may not edit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Messages.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/ui/ClipboardHelpers.h"
#include "text/ui/VxEditView.h"
#include "EditTestBuffer.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

namespace {

// Drives a real edit view window over an in-memory buffer and compares the buffer's rows, the
// caret and the undo state after each step. Commands and single characters are sent straight to
// the view and have run when the call returns, while input made through the harness needs a pump
// before the checks. In the expected rows `|` separates rows and `~` is a gap row, which is a null
// line in the input. Points are column first, then row. The table covers single edits, and the
// separate tests cover undo grouping, the clipboard and refusals.
enum : UINT { kDelete = 32793, kBackspace = 32794, kTab = 32796, kUntab = 32797, kCut = 57635, kPaste = 57637,
              kUndo = 57643, kRedo = 57644 };

// Differs from the plain edit view only in its answer to IsEditable, so the same fixture can show
// what that answer alone blocks.
class ReadOnlyEditView : public CVxEditView {
public:
    bool IsEditable() override { return false; }
};

template <class View>
class EditFixtureOf : public ::testing::Test {
protected:
    // The view lets go of the buffer before its window is destroyed, and the last pump handles
    // what the destruction has left in the queue. The window check covers a test that failed
    // before creating one.
    void TearDown() override
    {
        view.DetachBuffer();
        if (view.m_hWnd)
            view.DestroyWindow();
        ui->Pump();
    }
    // Returns nothing because ASSERT_TRUE needs a void function. A failed creation leaves only
    // this helper, so the calling test goes on.
    void Open(std::initializer_list<const wchar_t*> lines)
    {
        buffer.Fill(lines);
        if (!view.m_hWnd) {
            ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
        }
        view.AttachBuffer(&buffer);
        view.SetFocus();
        ui->Pump();
    }
    void Caret(CPoint p) { view.MoveCursorTo(p, true, true, false, false); }
    // The points may come in either order. The caret ends at the second one, so a selection from
    // column 3 to column 1 has its caret at column 1.
    void Select(CPoint from, CPoint to)
    {
        view.SetAnchor(from);
        view.SetSelection(from, to);
        view.SetCursorPos(to);
    }
    void Command(UINT id) { view.SendMessage(WM_COMMAND, id, 0); }
    void Char(wchar_t ch) { view.SendMessage(WM_CHAR, ch, 1); }
    void Chars(const wchar_t* text)
    {
        for (; *text; ++text)
            Char(*text);
    }
    std::wstring Rows() const { return std::wstring(buffer.Rows().GetString()); }

    UiTestHarness* ui = &UiTestHarness::Get();
    CEditTestBuffer buffer;
    // Declared after the buffer, so it is destroyed before the buffer it points to.
    View view;
};

using EditFixture = EditFixtureOf<CVxEditView>;
using ReadOnlyFixture = EditFixtureOf<ReadOnlyEditView>;

struct EditCase {
    const char* name;
    std::vector<const wchar_t*> lines;
    CPoint from, to; // the selection (caret at to)
    std::vector<UINT> commands; // command ids; smaller values are typed characters (13 is Enter)
    const wchar_t* rows;
    CPoint caret;
};

} // namespace

TEST_F(EditFixture, CommandTable)
{
    // Worked numbers for the less obvious rows: Enter at column 6 of "    abcd" leaves "    ab"
    // and starts the next row with the same four spaces, so the caret lands at column 4. Tab over
    // (1,1) to (0,4) indents rows 1 to 3, since the selection takes no character of row 4. Untab
    // without a selection goes back to the previous multiple of four: from column 7 it removes
    // three characters, from column 8 a full four. Over lines it removes at most one level, so
    // eight spaces become four and two spaces vanish.
    const EditCase cases[] = {
        {"enter splits and indents like the line", {L"x", L"    abcd"}, {6, 1}, {6, 1}, {13}, L"x|    ab|    cd", {4, 2}},
        {"enter on the first line adds no indentation", {L"  ab"}, {3, 0}, {3, 0}, {13}, L"  a|b", {0, 1}},
        {"enter on a gap row indents like the text above", {L"x", L"  a", nullptr}, {0, 2}, {0, 2}, {13},
         L"x|  a||  ", {2, 3}},
        {"enter replaces the selection", {L"abcdef"}, {1, 0}, {3, 0}, {13}, L"a|def", {0, 1}},
        {"typing replaces the selection", {L"abcdef"}, {3, 0}, {1, 0}, {L'X'}, L"aXdef", {2, 0}},
        {"delete joins across gap rows", {L"ab", nullptr, nullptr, L"cd"}, {2, 0}, {2, 0}, {kDelete}, L"abcd", {2, 0}},
        {"delete at the end of the last text line", {L"ab", L"cd"}, {2, 1}, {2, 1}, {kDelete}, L"ab|cd", {2, 1}},
        {"delete on a gap row", {L"ab", nullptr, L"cd"}, {0, 1}, {0, 1}, {kDelete}, L"ab|~|cd", {0, 1}},
        {"delete a character", {L"abc"}, {1, 0}, {1, 0}, {kDelete}, L"ac", {1, 0}},
        {"delete the selection", {L"abc", L"def"}, {1, 0}, {2, 1}, {kDelete}, L"af", {1, 0}},
        {"backspace at the very start", {L"ab"}, {0, 0}, {0, 0}, {kBackspace}, L"ab", {0, 0}},
        {"backspace a character", {L"ab"}, {1, 0}, {1, 0}, {kBackspace}, L"b", {0, 0}},
        {"backspace joins lines", {L"ab", L"cd"}, {0, 1}, {0, 1}, {kBackspace}, L"abcd", {2, 0}},
        {"backspace on a gap row", {L"ab", nullptr}, {0, 1}, {0, 1}, {kBackspace}, L"ab|~", {0, 1}},
        {"backspace after a gap row takes the row", {L"ab", nullptr, L"cd"}, {0, 2}, {0, 2}, {kBackspace},
         L"ab|cd", {0, 1}},
        {"tab at the caret", {L"ab"}, {1, 0}, {1, 0}, {kTab}, L"a\tb", {2, 0}},
        {"tab over lines, not the line the selection ends at", {L"l1", L"l2x", L"l3", L"l4", L"l5"}, {1, 1}, {0, 4},
         {kTab}, L"l1|\tl2x|\tl3|\tl4|l5", {1, 4}},
        {"untab over lines", {L"  a", L"\tb", L"        c", L"d"}, {0, 0}, {1, 3}, {kUntab}, L"a|b|    c|d", {0, 3}},
        {"untab at column 7 goes to the tab stop", {L"abcdefg"}, {7, 0}, {7, 0}, {kUntab}, L"abcd", {4, 0}},
        {"untab at column 8 takes four characters", {L"abcdefgh"}, {8, 0}, {8, 0}, {kUntab}, L"abcd", {4, 0}},
        {"untab at column 0", {L"abc"}, {0, 0}, {0, 0}, {kUntab}, L"abc", {0, 0}},
        {"untab after a tab", {L"\tx"}, {1, 0}, {1, 0}, {kUntab}, L"x", {0, 0}},
    };
    for (const EditCase& c : cases) {
        buffer.Fill(c.lines);
        buffer.SetLineEndStyle(kLineEndUnix);
        // Open takes an initializer list and cannot be given the case's vector, so its window
        // creation is repeated here. Only the first case creates the window and the later ones
        // reuse it.
        if (!view.m_hWnd) {
            ASSERT_TRUE(view.CreateEx(0, nullptr, L"v", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
        }
        view.AttachBuffer(&buffer);
        const std::wstring before = Rows();
        Select(c.from, c.to);
        for (UINT id : c.commands) {
            // The command ids in the table are all above 32000, while Enter (13) and 'X' (88) are
            // far below, so one number list can hold both kinds.
            if (id >= 32000)
                Command(id);
            else
                Char(static_cast<wchar_t>(id));
        }
        EXPECT_EQ(Rows(), std::wstring(c.rows)) << c.name;
        EXPECT_EQ(view.GetCursorPos(), c.caret) << c.name;
        // Every command undoes back to the start (an Enter with indentation takes two).
        // Gap rows come back only with the compare buffer's row records.
        while (buffer.CanUndo())
            Command(kUndo);
        // Cases that start with a gap row still run the undo loop, but their rows are not compared
        // afterwards.
        if (before.find(L'~') == std::wstring::npos) {
            EXPECT_EQ(Rows(), before) << c.name << " after undo";
        }
    }
}

TEST_F(EditFixture, TypingJoinsWordsAndASpaceStartsAGroup)
{
    Open({L""});
    // Makes two undo groups, "abc" and " de": the space belongs to the group it opens, so the
    // first undo leaves "abc" without a trailing blank.
    Chars(L"abc de");
    EXPECT_EQ(Rows(), std::wstring(L"abc de"));
    EXPECT_EQ(view.GetCursorPos(), CPoint(6, 0));
    Command(kUndo);
    EXPECT_EQ(Rows(), std::wstring(L"abc"));
    Command(kUndo);
    EXPECT_EQ(Rows(), std::wstring(L""));
    EXPECT_FALSE(buffer.CanUndo());
    // Two redos bring back both groups. The caret must end up behind the text as well, or the "xy"
    // typed next would not land at the end.
    Command(kRedo);
    Command(kRedo);
    EXPECT_EQ(Rows(), std::wstring(L"abc de"));
    // Typing through the keyboard goes the same way.
    ui->Type(L"xy");
    ui->Pump();
    EXPECT_EQ(Rows(), std::wstring(L"abc dexy"));
}

TEST_F(EditFixture, UndoRestoresATypedPastedAndReplacedSequence)
{
    Open({L"one", L"two"});
    buffer.SetLineEndStyle(kLineEndDos);
    const std::wstring original = Rows();
    Caret(CPoint(3, 0));
    Chars(L" more");
    // The text mixes both line ends on purpose of the check: each must split a row. Pasted at the
    // end of row 0, it gives "one morep1", "p2" and "q", with the caret after "q" at column 1 of
    // row 2, and "two" moves from row 1 to row 3.
    ASSERT_EQ(SetClipboardText(L"p1\r\np2\nq"), 1);
    Command(kPaste);
    EXPECT_EQ(Rows(), std::wstring(L"one morep1|p2|q|two"));
    EXPECT_EQ(view.GetCursorPos(), CPoint(1, 2));
    view.SelectFoundText(CPoint(0, 3), 3, false);
    ASSERT_TRUE(view.ReplaceSelection(L"2"));
    EXPECT_EQ(Rows(), std::wstring(L"one morep1|p2|q|2"));
    EXPECT_EQ(view.GetCursorPos(), CPoint(1, 3));
    EXPECT_FALSE(view.HasSelection());
    // Deleting "two" and inserting "2" must form one undo step, as a single undo brings back
    // "two".
    Command(kUndo);
    EXPECT_EQ(Rows(), std::wstring(L"one morep1|p2|q|two"));
    Command(kUndo);
    EXPECT_EQ(Rows(), std::wstring(L"one more|two"));
    // The rows are compared only after both commands, so the typed " more" may take up one or two
    // undo groups.
    Command(kUndo);
    Command(kUndo);
    EXPECT_EQ(Rows(), original);
    EXPECT_FALSE(buffer.CanUndo());
}

TEST_F(EditFixture, CutTakesTheSelectionOrTheWholeLine)
{
    Open({L"first", L"second", L"third"});
    // The style shows up in the clipboard: a line cut as a whole carries its line end, here
    // "second\n".
    buffer.SetLineEndStyle(kLineEndUnix);
    Select(CPoint(1, 0), CPoint(3, 0));
    Command(kCut);
    CString clip;
    ASSERT_EQ(GetClipboardText(clip), 1);
    EXPECT_EQ(std::wstring(clip.GetString()), std::wstring(L"ir"));
    EXPECT_EQ(Rows(), std::wstring(L"fst|second|third"));
    // Without a selection Cut takes the whole row wherever the caret stands in it. The caret then
    // goes to column 0 of the row that moved up.
    Caret(CPoint(2, 1));
    Command(kCut);
    ASSERT_EQ(GetClipboardText(clip), 1);
    EXPECT_EQ(std::wstring(clip.GetString()), std::wstring(L"second\n"));
    EXPECT_EQ(Rows(), std::wstring(L"fst|third"));
    EXPECT_EQ(view.GetCursorPos(), CPoint(0, 1));
    // Shift+Delete is Cut as well.
    Select(CPoint(0, 1), CPoint(2, 1));
    ui->Key(kKeyDelete, kShift);
    ui->Pump();
    EXPECT_EQ(Rows(), std::wstring(L"fst|ird"));
}

TEST_F(EditFixture, CutOnAGapRowKeepsTheClipboard)
{
    Open({L"a", nullptr});
    // Known text goes in first, so a Cut that emptied or overwrote the clipboard would be noticed.
    ASSERT_EQ(SetClipboardText(L"keep"), 1);
    Caret(CPoint(0, 1));
    Command(kCut);
    CString clip;
    ASSERT_EQ(GetClipboardText(clip), 1);
    EXPECT_EQ(std::wstring(clip.GetString()), std::wstring(L"keep"));
    EXPECT_FALSE(buffer.CanUndo());
}

TEST_F(EditFixture, UntabThatChangesNothingLeavesNoUndoStep)
{
    Open({L"a", L"b", L"c"});
    // All three rows are in the selection and none has leading blanks, so the command runs over
    // them without an edit. An undo group opened for it must not remain as an empty step.
    Select(CPoint(0, 0), CPoint(1, 2));
    Command(kUntab);
    EXPECT_EQ(Rows(), std::wstring(L"a|b|c"));
    EXPECT_FALSE(buffer.CanUndo());
}

TEST_F(EditFixture, ARefusedEditChangesNothingAndLeavesNoUndoStep)
{
    Open({L"abc"});
    buffer.refuseEdits = true;
    // At column 1 of "abc" each of these commands would change the text if it were allowed: Delete
    // would take "b" and Backspace "a". Unchanged rows therefore show the refusal and not a lack
    // of work.
    Caret(CPoint(1, 0));
    Chars(L"x");
    Char(L'\r');
    Command(kDelete);
    Command(kBackspace);
    Command(kTab);
    EXPECT_EQ(Rows(), std::wstring(L"abc"));
    EXPECT_FALSE(buffer.CanUndo());
    // Replacing a selection whose deletion is refused inserts nothing.
    view.SelectFoundText(CPoint(0, 0), 2, false);
    EXPECT_FALSE(view.ReplaceSelection(L"zz"));
    EXPECT_EQ(Rows(), std::wstring(L"abc"));
    EXPECT_FALSE(view.ReplaceSelection(L"zz")) << "no selection left";
}

TEST_F(ReadOnlyFixture, AViewThatMayNotEditStillUndoesItsBuffer)
{
    Open({L"abc"});
    CPoint end;
    // The edit goes directly into the buffer, since the view would not make it. The group is
    // opened before the insert and flushed after it, which leaves one finished step for the view's
    // Undo.
    buffer.BeginUndoGroup(kUndoTyping, false);
    buffer.InsertText(CPoint(3, 0), L"d", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
    buffer.FlushUndoGroup();
    Caret(CPoint(1, 0));
    Chars(L"x");
    Command(kDelete);
    Command(kCut);
    EXPECT_EQ(Rows(), std::wstring(L"abcd"));
    Command(kUndo);
    EXPECT_EQ(Rows(), std::wstring(L"abc"));
    EXPECT_FALSE(buffer.CanUndo());
}
