// The find and replace dialog over a fake compare frame holding two real editable
// views: Find Next over the sides with the search options, Replace, Replace All and
// the selection scope with undo, the two modes' controls, the options and histories it
// stores, the keys, auto close, the opacity, and the frame being told of its end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/base/Messages.h"
#include "platform/base/Responder.h"
#include "platform/base/Styles.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "text/ui/DlgFindText.h"
#include "text/ui/VxEditView.h"
#include "EditTestBuffer.h"
#include "ViewTestSupport.h"

using namespace dyvex::test;

// Readable failures: the text, not the object's bytes.
static void PrintTo(const CString& s, std::ostream* os)
{
    // Characters from 128 up print as '?', because the cast to char would turn them into unrelated
    // bytes.
    for (int i = 0; i < s.GetLength(); ++i)
        *os << static_cast<char>(s[i] < 128 ? s[i] : '?');
}

namespace {

// UndoAll of the replace tests sends this to a view as WM_COMMAND, once for each undo step.
enum : UINT { kUndoCommand = 57643 };
// Key codes of the harness's key injection (the toolkit's numbers).
enum : int { kKeyEscape = 0x01000000, kKeyReturn = 0x01000004, kKeyF3 = 0x01000032 };

// Answers the dialog from plain fields, so a test can change the active view or the kind of frame
// while the dialog is open. The window, views and dialog it points to belong to others.
class FakeFrame : public IFindTextFrame {
public:
    CWnd* GetFrameWnd() override { return window; }
    bool IsTwoWayFrame() override { return twoWay; }
    // Gives no view for a side outside 0 and 1, and none at all once twoWay is off, even though
    // the views still exist.
    CVxEditView* GetCompareView(int side) override { return twoWay && (side == 0 || side == 1) ? views[side] : nullptr; }
    // An active of -1 stands for a frame without an active view; the compare views remain
    // available then.
    CVxEditView* GetActiveEditView() override { return active < 0 ? nullptr : views[active]; }
    // Where the caret stood each time the frame heard of a match.
    void OnTextFound(CVxEditView* view) override { found.emplace_back(view, view->GetCursorPos()); }
    // Clearing the pointer keeps TearDown from destroying a dialog that is already gone. The
    // comparison leaves the pointer alone when the notice comes from another dialog, but the
    // counter counts that notice too.
    void OnFindDialogDestroyed(CDlgFindText* d) override
    {
        ++destroyedNotices;
        if (d == dialog)
            dialog = nullptr;
    }

    CWnd* window = nullptr;
    CVxEditView* views[2] = {nullptr, nullptr};
    bool twoWay = true;
    int active = 0;
    CDlgFindText* dialog = nullptr;
    int destroyedNotices = 0;
    std::vector<std::pair<CVxEditView*, CPoint>> found;
};

// The opacity hook is a plain function pointer without a context argument, so what it records has
// to be global. Nothing resets these between tests; a test that counts calls sets the counter to 0
// itself.
BYTE g_lastAlpha = 0;
int g_alphaCalls = 0;
// Reports success without making any window translucent, so the tests can check the alpha value
// asked for.
BOOL RecordAlpha(HWND, COLORREF, BYTE alpha, DWORD)
{
    g_lastAlpha = alpha;
    ++g_alphaCalls;
    return TRUE;
}

// Joins the text lines with "|", the form the expected texts use: lines "z", "b z" and "z" give
// "z|b z|z". Gap rows do not show up here.
CString Text(const CBaseTextBuffer& b)
{
    CString out;
    for (int i = 0; i < b.GetTextLineCount(); ++i) {
        if (i)
            out += L"|";
        out += CString(b.GetLineText(i), b.GetLineLength(i));
    }
    return out;
}

// A test loads one or both views, opens the dialog, works its controls by messages and injected
// input, then reads selections, texts and message boxes. The fixture is built anew for each test,
// so settings changed in one test do not reach the next. They do carry over between the cases of a
// table inside one test.
class FindDialogTest : public ::testing::Test {
protected:
    // The settings and the opacity hook have to be in place before a dialog opens, since opening
    // reads the stored options and sets the opacity.
    void SetUp() override
    {
        SetAppSettings(&settings);
        dyvex::SetLayeredWindowAttributesProc(&RecordAlpha);
        ASSERT_TRUE(frameWnd.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, CRect(40, 30, 840, 630), nullptr,
                                      0));
        // The two views share the 800 pixel wide frame, the left one from 0 to 400 and the right
        // one from 400 to 800.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(views[i].CreateEx(0, nullptr, i ? L"right" : L"left", WS_CHILD | WS_VISIBLE,
                                          CRect(i * 400, 0, i * 400 + 400, 300), &frameWnd, 100 + i));
            frame.views[i] = &views[i];
        }
        frame.window = &frameWnd;
        ui->Pump();
    }
    // Undoes SetUp from the inside out: the dialog goes while its frame still exists, the views
    // let go of their buffers before their windows end, and the frame window goes last. The global
    // hook and settings pointer are then put back, because the settings object dies with the
    // fixture.
    void TearDown() override
    {
        if (frame.dialog)
            frame.dialog->DestroyWindow();
        ui->Pump();
        // Both views are detached, though many tests load only the left one.
        for (CVxEditView& v : views) {
            v.DetachBuffer();
            if (v.m_hWnd)
                v.DestroyWindow();
        }
        frameWnd.DestroyWindow();
        ui->Pump();
        dyvex::SetLayeredWindowAttributesProc(&::SetLayeredWindowAttributes);
        SetAppSettings(nullptr);
    }

    // Can be called again for a side, even while the dialog is open. The view is off the buffer
    // while Fill replaces its lines and rows, and attaches afresh to the result.
    void Load(int side, const std::vector<const wchar_t*>& lines)
    {
        CEditTestBuffer& b = side ? right : left;
        views[side].DetachBuffer();
        b.Fill(lines);
        // The last buffer filled installs itself; the rows of both map one to one.
        SetPairRowMapper(&rows);
        views[side].AttachBuffer(&b);
    }
    void Caret(int side, CPoint p) { views[side].MoveCursorTo(p, true, true, false, false); }
    // The caret ends at `to`, so the selection looks like one dragged from `from` to `to`, and a
    // later search starts from there.
    void Select(int side, CPoint from, CPoint to)
    {
        views[side].SetAnchor(from);
        views[side].SetSelection(from, to);
        views[side].SetCursorPos(to);
    }

    // The tests never delete the dialog. They end it with DestroyWindow and a pump, after which
    // frame.dialog is null and the returned reference must not be used.
    CDlgFindText& Open(bool singleView = false)
    {
        frame.dialog = new CDlgFindText(&frame, singleView);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns one.
        EXPECT_TRUE(frame.dialog->CreateOnFrame());
        frame.dialog->ShowWindow(SW_SHOW);
        ui->Pump();
        return *frame.dialog;
    }
    HWND D() const { return frame.dialog->m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(D(), id); }
    // The focus is the find box or its edit.
    bool FindBoxHasFocus() const
    {
        // The edit of a combo box is a child window of its own, so the focus usually lies one
        // level below the box.
        HWND focus = ::GetFocus();
        return focus && (focus == Item(IDC_FIND_WHAT) || ::GetParent(focus) == Item(IDC_FIND_WHAT));
    }
    bool Visible(int id) const { return ::IsWindowVisible(Item(id)) != FALSE; }
    CString ItemText(int id) const
    {
        CString s;
        frame.dialog->GetDlgItemText(id, s);
        return s;
    }
    // BM_SETCHECK changes the mark without a click notification, so the dialog learns of the
    // change only when it next reads its controls.
    void SetCheck(int id, bool on) { ::SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
    bool Checked(int id) const { return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Clears the other buttons from Current to Right and checks one. It needs the four ids to be
    // consecutive, and like SetCheck it sends the dialog no click.
    void Radio(int id) { CheckRadioButton(D(), IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_RIGHT, id); }
    void FindWhat(const wchar_t* text) { ::SetWindowTextW(Item(IDC_FIND_WHAT), text); }
    void ReplaceWith(const wchar_t* text) { ::SetWindowTextW(Item(IDC_REPLACE_WITH), text); }
    void Press(int id) { ui->Click(Item(id), {4, 4}); }
    // Asks the tab control where the tab is and clicks its middle, so the change of mode comes
    // from the tab control, as for a user, and not from SetMode.
    void ClickTab(int index)
    {
        RECT rc{};
        ::SendMessageW(Item(IDC_FIND_TAB), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
        ui->Click(Item(IDC_FIND_TAB), {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
    }
    // Returns the texts told since the last call and empties the list. A step that needs them more
    // than once has to keep the result, since a second call finds nothing.
    std::vector<CString> Messages()
    {
        std::vector<CString> out;
        for (const auto& r : responder.Requests())
            out.push_back(r.text);
        responder.Clear();
        return out;
    }
    // Gives the selection as "side:x,y-x,y" with x the column and y the row, the same form as the
    // steps of FindCase. "1:2,0-5,0" is columns 2 to 5 of the first row on the right.
    CString Selected(int side)
    {
        CPoint s, e;
        views[side].GetSelection(s, e);
        CString text;
        text.Format(L"%d:%d,%d-%d,%d", side, s.x, s.y, e.x, e.y);
        return text;
    }

    dyvex::StrictResponder responder;
    UiTestHarness* ui = &UiTestHarness::Get();
    CAppSettings settings{nullptr};
    // The buffers and the row mapper are declared before the views, so they are destroyed after
    // them and no view outlives its buffer.
    CEditTestBuffer left;
    CEditTestBuffer right;
    IdentityRows rows;
    CWnd frameWnd;
    CVxEditView views[2];
    FakeFrame frame;
};

// ---- Find Next --------------------------------------------------------------------------

enum : int { kCase = 1, kWord = 2, kUp = 4, kRegex = 8, kNoWrap = 16 };

// The active view and the chosen side are independent, so a case can search the left side while
// the right view is active. The steps run in one dialog, each going on from the caret the step
// before left.
struct FindCase {
    const char* name;
    std::vector<const wchar_t*> left;
    std::vector<const wchar_t*> right;
    int active;    // the frame's active view
    int radio;     // the side's radio button
    int options;
    CPoint caret;  // in both views
    const wchar_t* pattern;
    // One entry a Find Next: "side:x,y-x,y" of the selection, or "" for not found.
    std::vector<const wchar_t*> steps;
};

TEST_F(FindDialogTest, FindNextTable)
{
    // Short names for the radio buttons keep the table rows readable.
    const int cur = IDC_FIND_SIDE_CURRENT, lft = IDC_FIND_SIDE_LEFT, both = IDC_FIND_SIDE_BOTH,
              rgt = IDC_FIND_SIDE_RIGHT;
    // In "foobar foo_ foo" the whole word search passes columns 0 and 7, because 'b' and '_' count
    // as word characters, and stops at 12. The boundary expression starts behind the first "cat"
    // at column 1, passes the one inside "concat" and finds column 11. A text found only on the
    // right is reported missing once after its last hit, and the next press begins again at its
    // first.
    const FindCase cases[] = {
        {"current is the active view, wrapping round", {L"foo"}, {L"a foo", L"foo"}, 1, cur, 0, {0, 0}, L"foo",
         {L"1:2,0-5,0", L"1:0,1-3,1", L"1:2,0-5,0"}},
        {"without wrap the last hit ends the search", {L""}, {L"foo x", L"foo"}, 1, cur, kNoWrap, {0, 0}, L"foo",
         {L"1:0,0-3,0", L"1:0,1-3,1", L""}},
        {"left searches the left view whichever is active", {L"x foo"}, {L"foo"}, 1, lft, 0, {0, 0}, L"foo",
         {L"0:2,0-5,0"}},
        {"right searches the right view", {L"foo"}, {L"xx foo"}, 0, rgt, 0, {0, 0}, L"foo", {L"1:3,0-6,0"}},
        {"both: a text only on the right stays on the right", {L"bar"}, {L"x foo", L"foo"}, 0, both, 0, {0, 0},
         L"foo", {L"1:2,0-5,0", L"1:0,1-3,1", L"", L"1:2,0-5,0"}},
        {"both: left, then right, then left again", {L"foo"}, {L"foo"}, 0, both, 0, {0, 0}, L"foo",
         {L"0:0,0-3,0", L"1:0,0-3,0", L"0:0,0-3,0"}},
        {"search up goes backwards past each match", {L"foo a foo", L"foo"}, {L""}, 0, cur, kUp, {3, 1}, L"foo",
         {L"0:0,1-3,1", L"0:6,0-9,0", L"0:0,0-3,0", L"0:0,1-3,1"}},
        {"search up without wrap stops at the top", {L"foo x"}, {L""}, 0, cur, kUp | kNoWrap, {5, 0}, L"foo",
         {L"0:0,0-3,0", L""}},
        {"whole word skips a longer word", {L"foobar foo_ foo"}, {L""}, 0, cur, kWord, {0, 0}, L"foo",
         {L"0:12,0-15,0"}},
        {"match case", {L"FOO foo"}, {L""}, 0, cur, kCase, {0, 0}, L"foo", {L"0:4,0-7,0"}},
        {"without match case upper case matches", {L"FOO foo"}, {L""}, 0, cur, 0, {0, 0}, L"foo",
         {L"0:0,0-3,0"}},
        {"regular expression with its match length", {L"ab12 cd345"}, {L""}, 0, cur, kRegex, {0, 0}, L"[0-9]+",
         {L"0:2,0-4,0", L"0:7,0-10,0"}},
        {"an expression is plain text without the option", {L"ab12 [0-9]+"}, {L""}, 0, cur, 0, {0, 0}, L"[0-9]+",
         {L"0:5,0-11,0"}},
        {"a word boundary expression", {L"cat concat cat"}, {L""}, 0, cur, kRegex | kNoWrap, {1, 0}, L"\\bcat",
         {L"0:11,0-14,0", L""}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are loaded in each case, an empty side included, so no text of the case
        // before can be found.
        Load(0, c.left);
        Load(1, c.right);
        Caret(0, c.caret);
        Caret(1, c.caret);
        frame.active = c.active;
        CDlgFindText& dlg = Open();
        // With auto close on, the first match would hide the dialog and the next step would have
        // no button to press. The options are all set here because the settings still hold those
        // of the case before.
        SetCheck(IDC_FIND_AUTO_CLOSE, false);
        SetCheck(IDC_FIND_MATCH_CASE, c.options & kCase);
        SetCheck(IDC_FIND_WHOLE_WORD, c.options & kWord);
        SetCheck(IDC_FIND_SEARCH_UP, c.options & kUp);
        SetCheck(IDC_FIND_REGEX, c.options & kRegex);
        // Wrapping is the one option the table names by its absence, so a case with options 0
        // wraps round.
        SetCheck(IDC_FIND_WRAP, !(c.options & kNoWrap));
        Radio(c.radio);
        FindWhat(c.pattern);
        int step = 0;
        for (const wchar_t* expected : c.steps) {
            SCOPED_TRACE(step++);
            Press(IDC_FIND_ALL);
            const std::vector<CString> messages = Messages();
            // An empty step expects exactly one message box and does not look at the selection.
            // The message has no space before the opening quote, and the comparison is exact.
            if (*expected == 0) {
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0], CString(L"Cannot find string\"") + c.pattern + L"\"");
                continue;
            }
            EXPECT_TRUE(messages.empty());
            // The first character is the side as a digit, so L'1' becomes 1. Only that view is
            // compared; the other may still show a selection from an earlier step.
            const int side = expected[0] - L'0';
            EXPECT_EQ(Selected(side), CString(expected));
        }
        EXPECT_TRUE(dlg.IsWindowVisible()) << "auto close is off";
        // The next case opens a dialog of its own, so this one has to be gone and the frame told
        // of it first.
        dlg.DestroyWindow();
        ui->Pump();
        EXPECT_EQ(frame.dialog, nullptr);
    }
}

// An empty text is not a failed search: there is no "Cannot find" message, no selection, no edit
// and no history entry, whichever button of either mode is pressed.
TEST_F(FindDialogTest, AnEmptyFindTextDoesNothingAndSaysNothing)
{
    Load(0, {L"foo"});
    CDlgFindText& dlg = Open();
    FindWhat(L"");
    EXPECT_FALSE(dlg.FindNext());
    Press(IDC_FIND_ALL);
    dlg.SetMode(CDlgFindText::kModeReplace);
    Press(IDC_REPLACE_BUTTON);
    // In Replace mode this id is the Replace All button, and IDC_FIND_NEXT_BUTTON is the one that
    // finds.
    Press(IDC_FIND_ALL);
    Press(IDC_FIND_NEXT_BUTTON);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(views[0].HasSelection());
    EXPECT_EQ(Text(left), CString(L"foo"));
    EXPECT_EQ(settings.m_FindHistory.GetSize(), 0);
}

TEST_F(FindDialogTest, SidesOtherThanCurrentNeedATwoWayFrame)
{
    frame.twoWay = false;
    Load(0, {L"foo"});
    CDlgFindText& dlg = Open();
    FindWhat(L"foo");
    // Without a compare view for the chosen side, FindNext returns false in silence, unlike a
    // search that ran and found nothing.
    Radio(IDC_FIND_SIDE_RIGHT);
    EXPECT_FALSE(dlg.FindNext());
    EXPECT_TRUE(Messages().empty());
    Radio(IDC_FIND_SIDE_CURRENT);
    EXPECT_TRUE(dlg.FindNext());
    // The dialog asks the frame for its active view at each search, so this takes effect without
    // opening it again.
    frame.active = -1;
    EXPECT_FALSE(dlg.FindNext()) << "no active view";
}

// ---- Keys, auto close, histories ------------------------------------------------------

TEST_F(FindDialogTest, F3AndReturnFindAndAutoCloseHidesTheDialog)
{
    // The three matches lie at columns 0, 4 and 8, one for F3, one for Return and one for the
    // search that closes the dialog.
    Load(0, {L"foo foo foo"});
    CDlgFindText& dlg = Open();
    SetCheck(IDC_FIND_AUTO_CLOSE, false);
    // Typed text goes to the window with the focus, so the lines below depend on the find box
    // having it from the start.
    ASSERT_TRUE(FindBoxHasFocus());
    ui->Type(L"foo");
    ui->Key(kKeyF3);
    EXPECT_EQ(Selected(0), CString(L"0:0,0-3,0"));
    ui->Key(kKeyReturn, 0, L"\r");
    EXPECT_EQ(Selected(0), CString(L"0:4,0-7,0")) << "Return presses Find Next, the default button";
    EXPECT_TRUE(dlg.IsWindowVisible());

    SetCheck(IDC_FIND_AUTO_CLOSE, true);
    ui->Key(kKeyF3);
    EXPECT_EQ(Selected(0), CString(L"0:8,0-11,0"));
    EXPECT_FALSE(dlg.IsWindowVisible()) << "auto close ends the dialog";
    EXPECT_TRUE(::IsWindow(D())) << "without destroying it";
    EXPECT_EQ(settings.GeneralFindAutoClose, 1);

    // A failed search does not close it.
    dlg.ShowWindow(SW_SHOW);
    // Wrapping off, so the failed search is over after one pass and tells exactly one message.
    SetCheck(IDC_FIND_WRAP, false);
    FindWhat(L"absent");
    Press(IDC_FIND_ALL);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(dlg.IsWindowVisible());
}

// Auto close hands the keyboard back to the view that shows the match, so that typing
// goes on where the text was found, whichever side the search ran in.
TEST_F(FindDialogTest, AutoCloseGivesTheFocusToTheViewOfTheMatch)
{
    // `focused` is the index of the view that must have the keyboard after the match, which need
    // not be the active one.
    const struct {
        const char* name;
        int radio;
        int active;
        int focused;
    } cases[] = {
        {"current side, the left view", IDC_FIND_SIDE_CURRENT, 0, 0},
        {"current side, the right view", IDC_FIND_SIDE_CURRENT, 1, 1},
        {"the right side from the left view", IDC_FIND_SIDE_RIGHT, 0, 1},
        {"both sides, found on the right only", IDC_FIND_SIDE_BOTH, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(0, {L"nothing here"});
        Load(1, {L"a match here"});
        // For the right side case the left view now has a match as well, so ending on the right
        // shows that the chosen side counted and not the first match to be had.
        if (c.active == 0)
            Load(0, {L"a match here too"});
        // Takes the left match away again, so that a search of both sides can only end on the
        // right.
        if (c.radio == IDC_FIND_SIDE_BOTH)
            Load(0, {L"nothing here"});
        frame.active = c.active;
        CDlgFindText& dlg = Open();
        SetCheck(IDC_FIND_AUTO_CLOSE, true);
        Radio(c.radio);
        FindWhat(L"match");
        Press(IDC_FIND_ALL);
        ASSERT_FALSE(dlg.IsWindowVisible());
        EXPECT_EQ(::GetFocus(), views[c.focused].m_hWnd);
        dlg.DestroyWindow();
        ui->Pump();
    }
}

TEST_F(FindDialogTest, TheBoxesShowTheHistoriesAndSearchesPromoteTheText)
{
    // Add appends and index 0 is the most recent entry, so "beta" is the text the box opens with.
    settings.m_FindHistory.Add(L"beta");
    settings.m_FindHistory.Add(L"alpha");
    Load(0, {L"alpha beta gamma"});
    CDlgFindText& dlg = Open();
    CComboBox* findBox = static_cast<CComboBox*>(CWnd::FromHandle(Item(IDC_FIND_WHAT)));
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"beta")) << "the most recent entry";
    EXPECT_EQ(::SendMessageW(Item(IDC_FIND_WHAT), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageW(Item(IDC_REPLACE_WITH), CB_GETCOUNT, 0, 0), 1) << "one empty entry";

    // A new text goes to the front, which makes the history gamma, beta, alpha. The combo box list
    // is filled again from it while the edit keeps its text.
    FindWhat(L"gamma");
    EXPECT_TRUE(dlg.FindNext());
    ASSERT_EQ(settings.m_FindHistory.GetSize(), 3);
    EXPECT_EQ(settings.m_FindHistory[0], CString(L"gamma"));
    EXPECT_EQ(::SendMessageW(Item(IDC_FIND_WHAT), CB_GETCOUNT, 0, 0), 3) << "refilled";
    CString first;
    findBox->GetLBText(0, first);
    EXPECT_EQ(first, CString(L"gamma"));
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"gamma"));

    dlg.SetFindText(L"alpha");
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"alpha"));
    Caret(0, {0, 0});
    EXPECT_TRUE(dlg.FindNext());
    EXPECT_EQ(settings.m_FindHistory[0], CString(L"alpha"));
    EXPECT_EQ(settings.m_FindHistory.GetSize(), 3) << "moved to the front, not added again";

    dlg.SetMode(CDlgFindText::kModeReplace);
    ReplaceWith(L"ALPHA");
    // Replace acts on a selected match, so "alpha" is selected beforehand and the first press
    // already replaces it.
    Select(0, {0, 0}, {5, 0});
    Press(IDC_REPLACE_BUTTON);
    ASSERT_EQ(settings.m_ReplaceHistory.GetSize(), 1);
    EXPECT_EQ(settings.m_ReplaceHistory[0], CString(L"ALPHA"));
    // The count stays at 1 because the real entry takes the place of the empty one the list began
    // with.
    EXPECT_EQ(::SendMessageW(Item(IDC_REPLACE_WITH), CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(ItemText(IDC_REPLACE_WITH), CString(L"ALPHA"));
}

// ---- Modes ------------------------------------------------------------------------------

struct ModeView {
    std::vector<int> shown;
    std::vector<int> hidden;
    // Captions are compared with their "&" marks, which the control's text includes.
    std::vector<std::pair<int, const wchar_t*>> texts;
    const wchar_t* title;
    // The button that Return presses in this mode.
    int defaultButton;
};

TEST_F(FindDialogTest, TheModesShowRelabelAndMoveTheDefaultButton)
{
    // The ids do not follow the captions. IDC_FIND_ALL reads "Find Next" in this mode and "Replace
    // All" in the other, while IDC_FIND_NEXT_BUTTON is shown only in Replace mode.
    const ModeView find{{IDC_FIND_SEARCH_UP, IDC_FIND_WRAP, IDC_FIND_AUTO_CLOSE, IDC_FIND_REGEX, IDC_FIND_SIDE_CURRENT,
                         IDC_FIND_SIDE_LEFT, IDC_FIND_SIDE_BOTH, IDC_FIND_SIDE_RIGHT, IDC_FIND_ALL, IDC_FIND_WHAT,
                         IDC_TRANSPARENCY},
                        {IDC_FIND_NEXT_BUTTON, IDC_REPLACE_BUTTON, IDC_REPLACE_WITH, IDC_REPLACE_WITH_LABEL},
                        {{IDC_FIND_ALL, L"Find Next"},
                         {IDC_FIND_SIDE_GROUP, L"Side"},
                         {IDC_FIND_SIDE_CURRENT, L"Current"},
                         {IDC_FIND_SIDE_LEFT, L"Left"},
                         {IDC_FIND_WHAT_LABEL, L"Fi&nd what:"}},
                        L"Find",
                        IDC_FIND_ALL};
    // Two of the side buttons serve again here: Current becomes "Whole File" and Left becomes
    // "Selection". Both and Right have no meaning for a replacement and are hidden.
    const ModeView replace{{IDC_FIND_NEXT_BUTTON, IDC_REPLACE_BUTTON, IDC_REPLACE_WITH, IDC_REPLACE_WITH_LABEL,
                            IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_LEFT, IDC_FIND_WHOLE_WORD, IDC_FIND_MATCH_CASE},
                           {IDC_FIND_SEARCH_UP, IDC_FIND_WRAP, IDC_FIND_AUTO_CLOSE, IDC_FIND_REGEX, IDC_FIND_SIDE_BOTH,
                            IDC_FIND_SIDE_RIGHT},
                           {{IDC_FIND_ALL, L"Replace All"},
                            {IDC_REPLACE_BUTTON, L"Replace"},
                            {IDC_FIND_NEXT_BUTTON, L"&Find Next"},
                            {IDC_FIND_SIDE_GROUP, L"Replace In"},
                            {IDC_FIND_SIDE_CURRENT, L"Whole File"},
                            {IDC_FIND_SIDE_LEFT, L"Selection"},
                            {IDC_REPLACE_WITH_LABEL, L"Re&place with:"}},
                           L"Replace",
                           IDC_REPLACE_BUTTON};
    auto expect = [&](const ModeView& m, int tab) {
        for (int id : m.shown)
            EXPECT_TRUE(Visible(id)) << id;
        for (int id : m.hidden)
            EXPECT_FALSE(Visible(id)) << id;
        for (const auto& [id, text] : m.texts)
            EXPECT_EQ(ItemText(id), CString(text)) << id;
        CString title;
        frame.dialog->GetWindowText(title);
        EXPECT_EQ(title, CString(m.title));
        // GetDefID puts a flag in the high word beside the id, so only the low word is compared.
        EXPECT_EQ(LOWORD(frame.dialog->GetDefID()), m.defaultButton);
        EXPECT_EQ(::SendMessageW(Item(IDC_FIND_TAB), TCM_GETCURSEL, 0, 0), tab);
        EXPECT_TRUE(FindBoxHasFocus()) << "the find box takes the focus";
    };
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    EXPECT_EQ(dlg.GetMode(), CDlgFindText::kModeFind);
    {
        SCOPED_TRACE("opened");
        expect(find, 0);
    }
    // The mode is changed by the tabs first and by SetMode afterwards; both ways must leave the
    // same controls, title, default button, focus and selected tab.
    ClickTab(1);
    EXPECT_EQ(dlg.GetMode(), CDlgFindText::kModeReplace);
    {
        SCOPED_TRACE("replace tab");
        expect(replace, 1);
    }
    ClickTab(0);
    {
        SCOPED_TRACE("find tab again");
        expect(find, 0);
    }
    dlg.SetMode(CDlgFindText::kModeReplace);
    {
        SCOPED_TRACE("SetMode");
        expect(replace, 1);
    }
}

TEST_F(FindDialogTest, SideAndScopeAreKeptSeparately)
{
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    // The stored side counts the buttons from 0: Current 0, Left 1, Both 2, Right 3. Switching the
    // mode stores the checked button under the mode being left and checks the one stored for the
    // mode being entered.
    Radio(IDC_FIND_SIDE_RIGHT);
    dlg.SetMode(CDlgFindText::kModeReplace);
    EXPECT_EQ(settings.GeneralFindSide, 3u);
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_CURRENT)) << "the scope starts at Whole File";
    // The same button that meant the left side now means Selection, so it is stored as scope 1 and
    // the side must stay 3.
    Radio(IDC_FIND_SIDE_LEFT);
    dlg.SetMode(CDlgFindText::kModeFind);
    EXPECT_EQ(settings.GeneralReplaceScope, 1u);
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_RIGHT));
    EXPECT_FALSE(Checked(IDC_FIND_SIDE_LEFT));
    dlg.SetMode(CDlgFindText::kModeReplace);
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_LEFT)) << "Selection again";
    EXPECT_FALSE(Checked(IDC_FIND_SIDE_RIGHT));
}

TEST_F(FindDialogTest, TheThreeWayDialogNeverOffersLeftRightOrBoth)
{
    // A side of Right can be stored from a two-way frame. The dialog for a single view cannot show
    // it and falls back to Current.
    settings.GeneralFindSide = 3;
    frame.twoWay = false;
    Load(0, {L"x"});
    CDlgFindText& dlg = Open(true);
    for (int id : {IDC_FIND_SIDE_LEFT, IDC_FIND_SIDE_BOTH, IDC_FIND_SIDE_RIGHT})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_CURRENT));
    EXPECT_EQ(ItemText(IDC_FIND_SIDE_CURRENT), CString(L"Current"));
    // Left is shown even in this dialog, because in Replace mode it stands for the selection scope
    // and not for a side. Going back to Find mode must hide it again.
    dlg.SetMode(CDlgFindText::kModeReplace);
    EXPECT_TRUE(Visible(IDC_FIND_SIDE_LEFT)) << "Selection";
    EXPECT_FALSE(Visible(IDC_FIND_SIDE_BOTH));
    dlg.SetMode(CDlgFindText::kModeFind);
    EXPECT_FALSE(Visible(IDC_FIND_SIDE_LEFT));
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_CURRENT));
}

// ---- Options ----------------------------------------------------------------------------

TEST_F(FindDialogTest, OptionsAreShownAndWrittenBackOnCancel)
{
    // Case on, wrapping off and the side Both are stored before the dialog opens, and the marks
    // below must show them.
    settings.GeneralFindCase = 1;
    settings.GeneralFindWrapSearch = 0;
    settings.GeneralFindSide = 2;
    Load(0, {L"x"});
    Open();
    EXPECT_TRUE(Checked(IDC_FIND_MATCH_CASE));
    EXPECT_FALSE(Checked(IDC_FIND_WRAP));
    EXPECT_TRUE(Checked(IDC_FIND_AUTO_CLOSE)) << "the default";
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_BOTH));

    // Match case, wrapping, auto close and the side are each turned away from the value just
    // shown, so one that is not written back fails below.
    SetCheck(IDC_FIND_MATCH_CASE, false);
    SetCheck(IDC_FIND_WHOLE_WORD, true);
    SetCheck(IDC_FIND_SEARCH_UP, true);
    SetCheck(IDC_FIND_WRAP, true);
    SetCheck(IDC_FIND_AUTO_CLOSE, false);
    SetCheck(IDC_FIND_REGEX, true);
    Radio(IDC_FIND_SIDE_LEFT);
    ui->Key(kKeyEscape, 0, L"\x1b");
    EXPECT_FALSE(frame.dialog->IsWindowVisible()) << "Cancel hides the dialog";
    ASSERT_NE(frame.dialog, nullptr) << "and keeps it";
    EXPECT_EQ(settings.GeneralFindCase, 0);
    EXPECT_EQ(settings.GeneralFindWholeWord, 1);
    EXPECT_EQ(settings.GeneralFindSearchUp, 1);
    EXPECT_EQ(settings.GeneralFindWrapSearch, 1);
    EXPECT_EQ(settings.GeneralFindAutoClose, 0);
    EXPECT_EQ(settings.UseRegEx, 1);
    EXPECT_EQ(settings.GeneralFindSide, 1u);

    // Closing the window destroys the dialog; a new one opens with the stored values.
    frame.dialog->SendMessage(WM_CLOSE);
    // The notice to the frame is checked only after the pending messages have run.
    ui->Pump();
    EXPECT_EQ(frame.dialog, nullptr);
    EXPECT_EQ(frame.destroyedNotices, 1);
    Open();
    EXPECT_TRUE(Checked(IDC_FIND_WHOLE_WORD));
    EXPECT_TRUE(Checked(IDC_FIND_REGEX));
    EXPECT_FALSE(Checked(IDC_FIND_AUTO_CLOSE));
    EXPECT_TRUE(Checked(IDC_FIND_SIDE_LEFT));
}

// ---- Opacity and placement -------------------------------------------------------------

TEST_F(FindDialogTest, TheOpacityStartsAtTwentyAndFollowsTheTrackBarForTheRun)
{
    // The opacity is static and outlives a dialog, so a value left by an earlier test is dropped
    // first. After 0 the dialog opens at 20, the lower end of the track bar.
    CDlgFindText::SetOpacityPercent(0);
    g_alphaCalls = 0;
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    EXPECT_EQ(::SendMessageW(Item(IDC_TRANSPARENCY), TBM_GETPOS, 0, 0), 20);
    EXPECT_EQ(::SendMessageW(Item(IDC_TRANSPARENCY), TBM_GETRANGEMIN, 0, 0), 20);
    EXPECT_EQ(::SendMessageW(Item(IDC_TRANSPARENCY), TBM_GETRANGEMAX, 0, 0), 100);
    EXPECT_EQ(g_alphaCalls, 1);
    // The alpha is the percentage of 255 rounded down: 20 gives 51, 60 gives 153, and 90 gives 229
    // from 229.5.
    EXPECT_EQ(g_lastAlpha, 51) << "opened at 20 per cent, never invisible";
    EXPECT_TRUE(dlg.GetExStyle() & WS_EX_LAYERED);

    ::SendMessageW(Item(IDC_TRANSPARENCY), TBM_SETPOS, TRUE, 60);
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a drag would
    // cause is sent by hand.
    dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 60), reinterpret_cast<LPARAM>(Item(IDC_TRANSPARENCY)));
    EXPECT_EQ(CDlgFindText::GetOpacityPercent(), 60);
    EXPECT_EQ(g_lastAlpha, 153);
    ::SendMessageW(Item(IDC_TRANSPARENCY), TBM_SETPOS, TRUE, 90);
    dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 90), reinterpret_cast<LPARAM>(Item(IDC_TRANSPARENCY)));
    EXPECT_EQ(g_lastAlpha, 229);
    // The end of a drag carries the position 0, which must not be taken for an opacity: the value
    // stays 90.
    dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(Item(IDC_TRANSPARENCY)));
    EXPECT_EQ(CDlgFindText::GetOpacityPercent(), 90);
    EXPECT_EQ(settings.GetOptionText(OPTION_UINT, 70), CString(L"0")) << "nothing of it is an option";

    dlg.DestroyWindow();
    ui->Pump();
    Open();
    EXPECT_EQ(::SendMessageW(Item(IDC_TRANSPARENCY), TBM_GETPOS, 0, 0), 90) << "kept for the run";
    EXPECT_EQ(g_lastAlpha, 229);
}

TEST_F(FindDialogTest, TheDialogSitsCentredHalfItsHeightBelowTheFrameTop)
{
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    CRect frameRect, own;
    frameWnd.GetWindowRect(&frameRect);
    dlg.GetWindowRect(&own);
    // The frame is 800 wide and starts at 40, so a dialog 400 wide would begin at 40 + (800 - 400)
    // / 2 = 240.
    EXPECT_EQ(own.left, frameRect.left + (frameRect.Width() - own.Width()) / 2);
    EXPECT_EQ(own.top, frameRect.top + own.Height() / 2);
    EXPECT_EQ(dlg.GetParent(), &frameWnd);
}

// ---- Replace ----------------------------------------------------------------------------

class ReplaceTest : public FindDialogTest {
protected:
    // The mode has to be set before the scope, because entering Replace mode checks the stored
    // scope button and would undo a choice made earlier.
    CDlgFindText& OpenReplace(const wchar_t* find, const wchar_t* replace, int scopeId)
    {
        CDlgFindText& dlg = Open();
        dlg.SetMode(CDlgFindText::kModeReplace);
        FindWhat(find);
        ReplaceWith(replace);
        Radio(scopeId);
        return dlg;
    }
    // Sends the undo command to the view once for each group, so `groups` is the number of undo
    // steps and not of characters or lines.
    void UndoAll(int side, int groups)
    {
        for (int i = 0; i < groups; ++i)
            views[side].SendMessage(WM_COMMAND, kUndoCommand, 0);
    }
};

// `from` and `to` matter only when `selection` is set. `count` is both the number told in the
// message and the number of undo steps.
struct ReplaceAllCase {
    const char* name;
    std::vector<const wchar_t*> lines;
    const wchar_t* find;
    const wchar_t* replace;
    bool selection;
    CPoint from, to;
    int matchCase;
    const wchar_t* after;
    int count;
};

TEST_F(ReplaceTest, ReplaceAllTable)
{
    // The search goes on behind each inserted text, so "a" with "aa" ends after 5. The block end
    // moves with the edits: deleting "ab" from a block of columns 0 to 4 moves it to 2 and then to
    // 0, so the third "ab" stays. In the case of several lines, the end moves from column 3 to 5
    // after the first "yyy" of its line, which keeps the next "x" inside.
    const ReplaceAllCase cases[] = {
        {"a with aa ends and counts each", {L"a b a", L"aaa"}, L"a", L"aa", false, {}, {}, 0, L"aa b aa|aaaaaa", 5},
        {"case off takes every case", {L"Ab aB ab"}, L"ab", L"x", false, {}, {}, 0, L"x x x", 3},
        {"case on only the same case", {L"Ab aB ab"}, L"ab", L"x", false, {}, {}, 1, L"Ab aB x", 1},
        {"from the top whatever the caret", {L"q q", L"q"}, L"q", L"r", false, {}, {}, 0, L"r r|r", 3},
        {"within the selection only", {L"x x", L"x x x", L"x"}, L"x", L"yyy", true, {2, 0}, {3, 1}, 0,
         L"x yyy|yyy yyy x|x", 3},
        {"a shrinking replacement keeps the block end", {L"ababab"}, L"ab", L"", true, {0, 0}, {4, 0}, 0, L"ab",
         2},
        {"a selection in the middle of a line", {L"aa aa aa aa"}, L"aa", L"b", true, {3, 0}, {8, 0}, 0,
         L"aa b b aa", 2},
    };
    for (const ReplaceAllCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(0, c.lines);
        const CString before = Text(left);
        // With the undo list empty at the start, CanUndo() being false after c.count undo commands
        // shows that exactly so many steps were recorded.
        left.ClearUndo();
        frame.active = 0;
        // The caret stands behind the first column, so a Replace All that began at the caret would
        // miss a match at the very start.
        Caret(0, {1, 0});
        if (c.selection)
            Select(0, c.from, c.to);
        CDlgFindText& dlg = OpenReplace(c.find, c.replace, c.selection ? IDC_FIND_SIDE_LEFT : IDC_FIND_SIDE_CURRENT);
        SetCheck(IDC_FIND_MATCH_CASE, c.matchCase);
        Press(IDC_FIND_ALL);
        EXPECT_EQ(Text(left), CString(c.after));
        const std::vector<CString> messages = Messages();
        ASSERT_EQ(messages.size(), 1u);
        CString expected;
        expected.Format(L"Replaced \"%s\" with \"%s\", Count %d", c.find, c.replace, c.count);
        EXPECT_EQ(messages[0], expected);
        // The text must be back as loaded after one undo for each replacement counted.
        UndoAll(0, c.count);
        EXPECT_EQ(Text(left), before) << "each replacement is one undo step";
        EXPECT_FALSE(left.CanUndo());
        dlg.DestroyWindow();
        ui->Pump();
    }
}

TEST_F(ReplaceTest, ReplaceAllTellsTheCountWithAnInformationIcon)
{
    Load(0, {L"a"});
    OpenReplace(L"a", L"b", IDC_FIND_SIDE_CURRENT);
    Press(IDC_FIND_ALL);
    // The requests are read directly, because Messages() keeps only their texts and drops the
    // icon.
    const auto requests = responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(ReplaceTest, FindNextThenReplaceWalksTheMatches)
{
    // Find Next passes the first "one" without replacing it. It is still there at the end, where a
    // search that wrapped round would find it.
    Load(0, {L"one two one", L"one"});
    Caret(0, {0, 0});
    CDlgFindText& dlg = OpenReplace(L"one", L"1", IDC_FIND_SIDE_CURRENT);
    (void)dlg;
    Press(IDC_FIND_NEXT_BUTTON);
    EXPECT_EQ(Selected(0), CString(L"0:0,0-3,0"));
    Press(IDC_FIND_NEXT_BUTTON);
    EXPECT_EQ(Selected(0), CString(L"0:8,0-11,0")) << "Find Next moves on";
    // Replaces the selected match and at once selects the next, so a further press or Return goes
    // on with the walk.
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Text(left), CString(L"one two 1|one"));
    EXPECT_EQ(Selected(0), CString(L"0:0,1-3,1")) << "the next match is selected";
    ui->Key(kKeyReturn, 0, L"\r");
    EXPECT_EQ(Text(left), CString(L"one two 1|1")) << "Return presses Replace";
    EXPECT_TRUE(Messages().empty());
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Messages(), std::vector<CString>{L"Cannot find string\"one\""}) << "no wrap round to the first";
    EXPECT_EQ(Text(left), CString(L"one two 1|1"));
    UndoAll(0, 2);
    EXPECT_EQ(Text(left), CString(L"one two one|one"));
}

// The Replace tab's buttons tell the frame where the caret went, as Find Next of the
// Find tab does, so that its caret panes follow: a match, the caret behind the last
// replacement when no match follows, and the end of a Replace All.
TEST_F(ReplaceTest, EveryButtonOfTheReplaceTabTellsTheFrameWhereTheCaretWent)
{
    using Seen = std::vector<std::pair<CVxEditView*, CPoint>>;
    CVxEditView* view = &views[0];
    // The matches end at column 3 of row 0, column 7 of row 2 and column 3 of row 3, and the frame
    // must hear those caret places as the walk reaches them.
    Load(0, {L"one", L"x", L"two one", L"one"});
    Caret(0, {0, 0});
    OpenReplace(L"one", L"1", IDC_FIND_SIDE_CURRENT);
    Press(IDC_FIND_NEXT_BUTTON);
    EXPECT_EQ(frame.found, (Seen{{view, CPoint(3, 0)}})) << "Find Next";
    frame.found.clear();
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(frame.found, (Seen{{view, CPoint(7, 2)}})) << "Replace: the next match";
    frame.found.clear();
    // Replaces the matches of rows 2 and 3. After the second no match follows, so the last report
    // is the caret behind the new "1", at column 1 of row 3.
    Press(IDC_REPLACE_BUTTON);
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Text(left), CString(L"1|x|two 1|1"));
    ASSERT_FALSE(frame.found.empty());
    EXPECT_EQ(frame.found.back(), (std::pair{view, CPoint(1, 3)})) << "behind the last replacement";

    Load(0, {L"a", L"b a", L"a"});
    Caret(0, {0, 0});
    // Cleared after the caret was placed, so that only reports made by Replace All are looked at.
    frame.found.clear();
    FindWhat(L"a");
    ReplaceWith(L"z");
    Press(IDC_FIND_ALL);
    EXPECT_EQ(Text(left), CString(L"z|b z|z"));
    ASSERT_FALSE(frame.found.empty()) << "Replace All";
    EXPECT_EQ(frame.found.back().first, view);
    // Compared with the view's own caret and the last row only, which leaves the column open.
    EXPECT_EQ(frame.found.back().second, view->GetCursorPos());
    EXPECT_EQ(view->GetCursorPos().y, 2);
}

TEST_F(ReplaceTest, ReplaceInASelectionStaysInsideIt)
{
    Load(0, {L"ab ab", L"ab ab"});
    // The block runs from column 3 of the first line to column 2 of the second and so holds one
    // match in each. The last "ab" lies behind it.
    Select(0, {3, 0}, {2, 1});
    OpenReplace(L"ab", L"xyz", IDC_FIND_SIDE_LEFT);
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Text(left), CString(L"ab xyz|ab ab"));
    // The selection now shows the next match and no longer the block, so the dialog has to
    // remember the block between presses. Its end moves with the second replacement from column 2
    // to 3, and the "ab" at column 4 stays outside.
    EXPECT_EQ(Selected(0), CString(L"0:0,1-2,1"));
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Text(left), CString(L"ab xyz|xyz ab"));
    EXPECT_FALSE(views[0].HasSelection()) << "no match left in the block";
    EXPECT_EQ(Text(left), CString(L"ab xyz|xyz ab")) << "the match after the block stays";
    Press(IDC_REPLACE_BUTTON);
    EXPECT_EQ(Messages(),
              std::vector<CString>{L"Don't have any selection, please select text or search in whole file."})
        << "the walk is over with its block";
    EXPECT_EQ(Text(left), CString(L"ab xyz|xyz ab"));
}

// Each button of the Replace mode checks for the selection itself, so pressing them in turn gives
// one message each. The chosen scope is stored even though nothing was replaced.
TEST_F(ReplaceTest, TheSelectionScopeWithoutASelectionSaysSoAndReplacesNothing)
{
    Load(0, {L"a a"});
    Caret(0, {0, 0});
    OpenReplace(L"a", L"b", IDC_FIND_SIDE_LEFT);
    const CString selectionMessage = L"Don't have any selection, please select text or search in whole file.";
    for (int id : {IDC_REPLACE_BUTTON, IDC_FIND_ALL, IDC_FIND_NEXT_BUTTON}) {
        Press(id);
        EXPECT_EQ(Messages(), std::vector<CString>{selectionMessage}) << id;
    }
    EXPECT_EQ(Text(left), CString(L"a a"));
    EXPECT_FALSE(left.CanUndo());
    EXPECT_EQ(settings.GeneralReplaceScope, 1u);
}

TEST_F(ReplaceTest, RefusedReplacementsAreNotCountedAndTheWalkEnds)
{
    Load(0, {L"a a a"});
    // Set after Load, since only the edit methods look at it. Replace All has to stop when its
    // edit is refused; if it tried the same match again it would never end.
    left.refuseEdits = true;
    OpenReplace(L"a", L"", IDC_FIND_SIDE_CURRENT);
    Press(IDC_FIND_ALL);
    EXPECT_TRUE(Messages().empty()) << "nothing replaced, nothing told";
    EXPECT_EQ(Text(left), CString(L"a a a"));
}

TEST_F(ReplaceTest, ReplaceGoesToTheActiveViewOrTheLeftOne)
{
    Load(0, {L"left"});
    Load(1, {L"right"});
    // The left view is loaded too and holds no "r", so the changed text on the right shows that
    // the active view was used.
    frame.active = 1;
    OpenReplace(L"r", L"R", IDC_FIND_SIDE_CURRENT);
    Press(IDC_FIND_ALL);
    EXPECT_EQ(Text(right), CString(L"Right"));
    // With no active view the replacement falls back to the left one, in the same open dialog.
    frame.active = -1;
    FindWhat(L"l");
    ReplaceWith(L"L");
    Press(IDC_FIND_ALL);
    EXPECT_EQ(Text(left), CString(L"Left"));
    EXPECT_EQ(Messages().size(), 2u);
}

} // namespace

namespace {

TEST_F(FindDialogTest, TheDialogAndItsLabelsAskForTheHighlightColour)
{
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    struct Case {
        UINT message;
        HWND control;
        bool ours;
    };
    // The edit has to come last, because its brush is compared with the one the dialog and the
    // label gave.
    const Case cases[] = {
        {WM_CTLCOLORDLG, D(), true},
        {WM_CTLCOLORSTATIC, Item(IDC_FIND_WHAT_LABEL), true},
        {WM_CTLCOLOREDIT, Item(IDC_FIND_WHAT), false},
    };
    HBRUSH first = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A colour no handler would choose, so that a background left alone can be told from one
        // that was set.
        CDC::FromHandle(dc)->SetBkColor(RGB(1, 2, 3));
        const auto brush = reinterpret_cast<HBRUSH>(
            dlg.SendMessage(c.message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.control)));
        const COLORREF bk = CDC::FromHandle(dc)->GetBkColor();
        if (c.ours) {
            EXPECT_NE(brush, nullptr);
            EXPECT_EQ(bk, ::GetSysColor(COLOR_BTNHIGHLIGHT));
            if (first) {
                EXPECT_EQ(brush, first) << "one brush for both";
            }
            first = brush;
        } else {
            EXPECT_NE(brush, first);
            EXPECT_EQ(bk, RGB(1, 2, 3)) << "an edit keeps its own colours";
        }
    }
    DeleteDC(dc);
}

} // namespace

namespace {

// ---- The frames' commands ---------------------------------------------------------------

TEST_F(FindDialogTest, TheFrameCommandsOpenOneDialogAndTakeTheTextForFind)
{
    Load(0, {L"alpha beta", L"beta"});
    // Column 7 lies inside "beta", which runs from 6 to 10.
    Caret(0, {7, 0});
    // The function returns the dialog and the caller keeps it. Passed in again later, the same
    // dialog is shown once more and no second one is made.
    frame.dialog = CDlgFindText::OpenForFrame(&frame, frame.dialog, false, CDlgFindText::kModeFind);
    ASSERT_NE(frame.dialog, nullptr);
    CDlgFindText* first = frame.dialog;
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetMode(), CDlgFindText::kModeFind);
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"beta")) << "the word at the caret";

    // Cancel hides it; Replace shows the same dialog in Replace mode.
    first->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(first->IsWindowVisible());
    Caret(0, {5, 0});
    frame.dialog = CDlgFindText::OpenForFrame(&frame, frame.dialog, false, CDlgFindText::kModeReplace);
    EXPECT_EQ(frame.dialog, first);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(first->GetMode(), CDlgFindText::kModeReplace);
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"beta")) << "no word at a blank: the text stays";

    // Find Next takes a selection within a line, and searches.
    first->SetMode(CDlgFindText::kModeFind);
    // "al" occurs only where it is selected, so the search succeeds by wrapping round to it.
    Select(0, {0, 0}, {2, 0});
    EXPECT_TRUE(CDlgFindText::FindNextForFrame(&frame, frame.dialog, false));
    EXPECT_EQ(frame.dialog, first);
    EXPECT_EQ(ItemText(IDC_FIND_WHAT), CString(L"al"));
    // The caret is behind the last "beta", so the next match is the one in the first line, at
    // columns 6 to 10.
    Select(0, {0, 1}, {4, 1});
    EXPECT_TRUE(CDlgFindText::FindNextForFrame(&frame, frame.dialog, false));
    EXPECT_EQ(Selected(0), CString(L"0:6,0-10,0")) << "\"beta\" again, wrapping round";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FindDialogTest, FindNextWithoutADialogOpensItFirst)
{
    Load(0, {L"one two two"});
    Caret(0, {5, 0});
    ASSERT_EQ(frame.dialog, nullptr);
    // Auto close would hide the dialog after the match, and the check that it is visible would
    // fail.
    settings.GeneralFindAutoClose = 0;
    // The dialog pointer is passed by reference and filled in by the call. The caret in the first
    // "two" supplies the text, and the search finds the second at columns 8 to 11.
    EXPECT_TRUE(CDlgFindText::FindNextForFrame(&frame, frame.dialog, false));
    ASSERT_NE(frame.dialog, nullptr);
    EXPECT_TRUE(frame.dialog->IsWindowVisible());
    EXPECT_EQ(Selected(0), CString(L"0:8,0-11,0")) << "from the caret, after the word it took";
}

} // namespace

namespace {

TEST_F(FindDialogTest, ABadExpressionIsToldAndNothingIsFound)
{
    Load(0, {L"a(b"});
    CDlgFindText& dlg = Open();
    SetCheck(IDC_FIND_REGEX, true);
    FindWhat(L"a(");
    EXPECT_FALSE(dlg.FindNext());
    const std::vector<CString> messages = Messages();
    // Two messages come from one search, the complaint about the expression first and the usual
    // not found message last.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), CString(L"Illegal regular expression: a("));
    EXPECT_EQ(messages.back(), CString(L"Cannot find string\"a(\""));
    EXPECT_FALSE(views[0].HasSelection());

    // The same text without the option is plain text, and the Replace mode never uses
    // the option.
    SetCheck(IDC_FIND_REGEX, false);
    EXPECT_TRUE(dlg.FindNext());
    // The option stays checked while its box is hidden in Replace mode. The text "a(" is still
    // replaced literally, which turns "a(b" into "xb".
    SetCheck(IDC_FIND_REGEX, true);
    dlg.SetMode(CDlgFindText::kModeReplace);
    FindWhat(L"a(");
    ReplaceWith(L"x");
    Press(IDC_FIND_ALL);
    EXPECT_EQ(Text(left), CString(L"xb"));
}

} // namespace
namespace {

// The template is laid out by hand: in both modes no two shown controls overlap, each
// lies inside the dialog, and each radio button and the track bar inside its group box.
TEST_F(FindDialogTest, TheShownControlsDoNotOverlapInEitherMode)
{
    Load(0, {L"x"});
    CDlgFindText& dlg = Open();
    // The rectangles are in the dialog's client coordinates, so they can be compared with the
    // client area and with each other.
    auto rectOf = [&](HWND c) {
        CRect rc;
        ::GetWindowRect(c, &rc);
        dlg.ScreenToClient(&rc);
        return rc;
    };
    for (int mode : {CDlgFindText::kModeFind, CDlgFindText::kModeReplace}) {
        SCOPED_TRACE(mode);
        dlg.SetMode(mode);
        CRect client;
        dlg.GetClientRect(&client);
        std::vector<std::pair<int, CRect>> shown;
        // The ids come from the template itself, so a control added there is checked without a
        // change here. Controls hidden in the current mode are passed over.
        for (const dyvex::DialogItem& item : dyvex::FindTextDialogTemplate().items) {
            HWND c = Item(item.id);
            ASSERT_NE(c, nullptr) << item.id;
            if (!::IsWindowVisible(c))
                continue;
            const CRect rc = rectOf(c);
            CRect inside;
            // The intersection equals the rectangle only if the whole control lies inside.
            // IntersectRect fails when the two share no area.
            EXPECT_TRUE(inside.IntersectRect(&rc, &client) && inside == rc) << item.id;
            // The tab control and the group boxes have other controls lying inside them, so they
            // are left out of the comparison in pairs but must still fit in the dialog.
            const bool container = item.id == IDC_FIND_TAB || (item.style & BS_TYPEMASK) == BS_GROUPBOX;
            if (!container)
                shown.emplace_back(item.id, rc);
        }
        // Takes each pair once. Controls that only touch at an edge pass, because their
        // intersection is empty.
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(&shown[a].second, &shown[b].second))
                    << shown[a].first << " and " << shown[b].first;
            }
        const CRect side = rectOf(Item(IDC_FIND_SIDE_GROUP));
        // All four buttons are checked in both modes, including those the Replace mode hides.
        for (int id : {IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_LEFT, IDC_FIND_SIDE_BOTH, IDC_FIND_SIDE_RIGHT}) {
            CRect rc = rectOf(Item(id)), inside;
            EXPECT_TRUE(inside.IntersectRect(&rc, &side) && inside == rc) << id;
        }
        const CRect transparent = rectOf(Item(IDC_FIND_TRANSPARENT_GROUP));
        CRect bar = rectOf(Item(IDC_TRANSPARENCY)), inside;
        EXPECT_TRUE(inside.IntersectRect(&bar, &transparent) && inside == bar);
    }
}

} // namespace
