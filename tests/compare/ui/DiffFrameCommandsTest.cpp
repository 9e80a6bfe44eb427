// The two-way compare tab's commands in the program's real main frame offscreen: each
// command is sent to the frame as WM_COMMAND and its menu state read back through the
// update handlers, on a real compare of two files; the questions and file dialogs are
// answered by a script. Also the rules behind Save As, the word-compare toggles and
// the global undo, as tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CmdUI.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "tests/compare/ui/HostedProgram.h"
#include "text/ui/DlgFindText.h"

using dyvex::test::UiTestHarness;

namespace {

// ---- The rules, as tables -------------------------------------------------------------

TEST(DiffFrameCommandRules, SaveAsOffersTheExtensionOfTheFileName)
{
    // The text after the last dot is offered, so archive.tar.gz gives gz. A name without a dot is
    // offered whole, Makefile as Makefile, and just the empty name falls back to the stored
    // extension, here java.
    struct Case {
        const wchar_t* name;
        const wchar_t* stored;
        const wchar_t* offered;
    } cases[] = {
        {L"main.cpp", L"txt", L"cpp"},
        {L"archive.tar.gz", L"txt", L"gz"},
        {L"Makefile", L"txt", L"Makefile"},
        {L"", L"java", L"java"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveAsExtension(c.name, c.stored), CString(c.offered)) << c.name;
}

TEST(DiffFrameCommandRules, OnlyARealExtensionOfTheChosenFileIsKept)
{
    // A dot in a folder name must not count: /work/v1.2/Makefile has its last dot in v1.2 and
    // yields an empty string. Unlike the offered extension above, a name without a dot gives
    // nothing here rather than itself.
    struct Case {
        const wchar_t* path;
        const wchar_t* kept;
    } cases[] = {
        {L"/work/x.java", L"java"},
        {L"/work/v1.2/Makefile", L""},
        {L"/work/v1.2/notes", L""},
        {L"/dir.d/a.txt", L"txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenExtension(c.path), CString(c.kept)) << c.path;
}

TEST(DiffFrameCommandRules, TheWordCompareTogglesGoAgainstTheMiddleValue)
{
    // The word command goes to 100 from 62 and from 0, and back to 62 from 100. The character
    // command mirrors it towards 0. The middle value 62 is therefore the state in which neither
    // mode is on.
    struct Case {
        int coef;
        bool wordByWord;
        int next;
    } cases[] = {
        {62, true, 100}, {100, true, 62}, {0, true, 100}, {62, false, 0}, {0, false, 62}, {100, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggledWordCoef(c.coef, c.wordByWord), c.next) << c.coef << " " << c.wordByWord;
}

TEST(DiffFrameCommandRules, GlobalUndoTakesTheLatestGroupAndRedoTheOldest)
{
    // The two numbers are the order of the next group on the left and on the right, with 0 for a
    // side that has none. Undo picks the larger number. Redo picks the smaller one that is not 0,
    // so 0 and 4 give side 1. The result -1 means there is nothing to take, which undo also
    // answers for a tie such as 4 and 4.
    struct Case {
        int left, right;
        bool redo;
        int side;
    } cases[] = {
        {5, 3, false, 0}, {3, 5, false, 1}, {4, 4, false, -1}, {0, 2, false, 1}, {0, 0, false, -1},
        {3, 5, true, 0},  {5, 3, true, 1},  {0, 4, true, 1},   {4, 0, true, 0},  {0, 0, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GlobalUndoSide(c.left, c.right, c.redo), c.side) << c.left << " " << c.right << " " << c.redo;
}

// ---- The frame in the program ---------------------------------------------------------

// Answers message boxes from a queue (keeping every text asked), file dialogs and other
// dialogs through queued handlers. Anything not queued fails the test.
class Script : public dyvex::IModalResponder {
public:
    Script() : m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        // The text is kept before the queue is looked at, so a question without a queued answer
        // shows up in asked as well as in the failure.
        asked.push_back(text);
        if (answers.empty()) {
            ADD_FAILURE() << "asked: " << text.GetString();
            // The failure is already recorded. A definite refusal lets the program's call return,
            // so the test runs on to its end instead of waiting for an answer.
            return IDNO;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Prompts have no queue. A test that runs into one fails, and the prompt is cancelled.
    int OnPrompt(PromptRequest& request) override
    {
        ADD_FAILURE() << "prompted: " << request.message.GetString();
        return IDCANCEL;
    }
    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        if (files.empty()) {
            ADD_FAILURE() << "file dialog: " << request.fileName.GetString();
            return IDCANCEL;
        }
        // The handler leaves the queue before it runs. If it leads to another dialog, that one
        // finds the next handler at the front and not this one again.
        auto fn = std::move(files.front());
        files.pop_front();
        return fn(request);
    }
    int OnDialog(dyvex::DialogRequest& request) override
    {
        if (dialogs.empty()) {
            ADD_FAILURE() << "dialog: " << request.caption.GetString();
            return IDCANCEL;
        }
        // The same order as for file dialogs: taken out first, run second. When one action opens
        // two dialogs in turn, they are answered in the order the test queued them.
        auto fn = std::move(dialogs.front());
        dialogs.pop_front();
        return fn(request);
    }
    std::deque<int> answers;
    std::deque<std::function<int(dyvex::FileDialogRequest&)>> files;
    std::deque<std::function<int(dyvex::DialogRequest&)>> dialogs;
    // Grows over the whole test, since nothing here empties it. A test that checks the size after
    // a second round of questions has to clear it in between.
    std::vector<CString> asked;

private:
    // Declared last, so it is built after the queues and destroyed before them. The responder it
    // was given therefore has its queues for the whole life of the scope.
    dyvex::ScopedResponder m_scope;
};

// The two default texts differ in the second line only, which gives a compare with one changed row
// and the same row numbers on both sides.
const char* const kLeft = "alpha\nbeta one\ngamma\n";
const char* const kRight = "alpha\nbeta two\ngamma\n";

// Binary mode keeps CR LF apart from LF, which the tests on line ends depend on. A file that
// cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A std::wstring compares by content with a wide literal in EXPECT_EQ, where two plain wide
// pointers would be compared by address.
std::wstring W(const CString& s) { return std::wstring(s.GetString()); }

// What the update handler of one command left behind: whether the command can be chosen, and its
// check value, 0 for no tick and 1 for a tick.
struct TState {
    bool enabled;
    int check;
};

class DiffFrameCommandsTest : public HostedProgramTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns here, before the options are touched.
        ASSERT_NO_FATAL_FAILURE(HostedProgramTest::SetUp());
        // The options these tests change start at their defaults, whatever a run before
        // left in the options file.
        CAppSettings& o = Options();
        // With global undo on, undo and redo follow the order of the edits across both sides and
        // not the focused view. The test that wants undo per view switches it off itself.
        o.GlobalUndo = 1;
        o.GeneralIsEditable = 1;
        // 62 is the middle value of the word-compare toggles, so neither the word nor the
        // character command starts ticked.
        o.GeneralMinWordCoef = 62;
        // Differs from the .txt of the default files on purpose: a Save As that offers txt shows
        // that the file's own extension goes before this stored one.
        o.AutoSavedFileExt = L"cpp";
        o.ViewAllowDiffName = 2;
        // ARMOF at 1 reloads files changed outside without asking, and ARROF is set when the user
        // ticks the box of the close question. With detectFileRemoved at 0 a removed file is noted
        // but not reported.
        o.ARMOF = o.ARROF = o.detectFileRemoved = 0;
        o.GeneralTypeWhenCompare = 0;
    }
    void TearDown() override
    {
        // Nothing is left to ask about when the tabs go.
        for (CDiffFrame* f : {frame})
            if (f && ::IsWindow(f->m_hWnd) && f->GetMergeDoc()) {
                // A modified side would bring up the save dialog while the tab closes, and the
                // script, with nothing queued, would fail the test. This reaches the tab in frame
                // only, so tests with several tabs clear the flags of the others themselves.
                f->GetMergeDoc()->GetLeftBuffer()->SetModified(false);
                f->GetMergeDoc()->GetRightBuffer()->SetModified(false);
            }
        // Runs after the flags are cleared. The script is a member of the fixture, so it still
        // answers while the base class takes the program down.
        HostedProgramTest::TearDown();
    }
    // A reference to the program's live settings: a value written here is what the next command
    // reads, and a value changed by a command can be read back at once.
    CAppSettings& Options() const { return *GetAppSettings(); }

    CString Write(const std::string& name, const char* text)
    {
        // The test's name is part of the file name, so files of different tests never meet in the
        // shared folder. In a test called Foo the first left file becomes Foo_1l.txt.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CString path = dyvex::GetPrivateTempFolder() + CString((test + "_" + name).c_str());
        // The temporary stream is closed at the end of this statement, so the file is complete on
        // disk before its path is returned. Binary mode writes the line ends exactly as given.
        std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
        return path;
    }
    // A path in the private folder where no file is yet.
    static CString Fresh(const char* name) { return dyvex::GetPrivateTempFolder() + CString(name); }
    // Points frame, doc and both paths at the new tab. A test that still needs the tab opened
    // before must keep its own pointer to it, because these members are overwritten.
    void Open(const char* left = kLeft, const char* right = kRight, const char* suffix = ".txt")
    {
        // Each tab its own files: the same pair again would bring the open tab forward.
        const std::string tag = std::to_string(++m_opened);
        leftPath = Write(tag + "l" + suffix, left);
        rightPath = Write(tag + "r" + suffix, right);
        ASSERT_TRUE(Main()->OpenTwoWayCompare(leftPath, rightPath, kCompareTextFiles, nullptr, FALSE, 0, 0));
        // The queue is drained before the active tab is asked for, so that work posted while
        // opening is done.
        ui().Pump();
        // The cast gives null when the active tab is some other kind of frame, and the check below
        // then stops at the cause instead of at a later use.
        frame = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        doc = frame->GetMergeDoc();
    }
    void Command(UINT id)
    {
        // SendMessage returns after the handler has run, including the dialogs it opens. Answers
        // must therefore be queued before the call, and handlers may refer to locals of the test.
        // Pump then delivers what the handler only posted.
        frame->SendMessage(WM_COMMAND, id, 0);
        ui().Pump();
    }
    TState State(UINT id)
    {
        dyvex::RecordingCmdUI cmdUI;
        cmdUI.m_nID = id;
        // TRUE asks, as in MFC, that a command without a handler be disabled. A command nobody
        // handles therefore reads as not enabled instead of keeping a default.
        cmdUI.DoUpdate(frame, TRUE);
        return {cmdUI.m_bEnabled != FALSE, cmdUI.m_nCheck};
    }
    // Asks the frame anew on each call, so after a swap side 0 is the view that now stands on the
    // left. Keep the returned pointer to follow one view through a swap.
    CCodeMergeView* View(int side) const { return side == 0 ? frame->GetLeftView() : frame->GetRightView(); }
    // The struct is defined further down, next to its test. Naming it with the struct keyword here
    // declares it in the enclosing namespace, so the later definition is the same type.
    void ExpectNoChangeBarAfterUndo(const struct TUndoneEdit& c);
    // The side's view with the keyboard and its caret at a point.
    CCodeMergeView* FocusCaret(int side, CPoint at)
    {
        CCodeMergeView* view = View(side);
        // The focus comes first, because the commands that depend on a side look at the focused
        // view. In the point, x is the column and y the row of the view.
        view->SetFocus();
        view->CBaseMergeView::SetCursorPos(at, true);
        ui().Pump();
        return view;
    }
    // Types text at the start of a row of one side, the view focused.
    void TypeAt(int side, int row, const wchar_t* text)
    {
        CCodeMergeView* view = View(side);
        view->SetFocus();
        CPoint at(0, row);
        // The row is a row of the view, while Line counts lines of the buffer. The two agree as
        // long as no one-sided row stands above. The caret is at column 0, so typing X on alpha
        // gives Xalpha.
        view->CBaseMergeView::SetCursorPos(at, true);
        ui().Pump();
        // Goes through the keyboard and not through the buffer, so a locked view refuses the text
        // just as it would for a user.
        ui().Type(text);
        ui().Pump();
    }
    // Reads the document's buffer and not the view, by the line number of the text. After a swap,
    // side 0 means the new left buffer.
    CString Line(int side, int line) const
    {
        CCodeTextBuffer* buffer = side == 0 ? doc->GetLeftBuffer() : doc->GetRightBuffer();
        return CString(buffer->GetLineText(line));
    }
    CString BoxText(bool left)
    {
        CString text;
        frame->GetPathBox(left).GetWindowText(text);
        return text;
    }
    // The focus in a path box's edit field.
    HWND FocusPathEdit(bool left)
    {
        // The box is a combo box, and the edit field that takes the typing is its first child
        // window. The focus has to go to that child, since the editing commands act on the field.
        HWND edit = ::GetWindow(frame->GetPathBox(left).m_hWnd, GW_CHILD);
        ::SetFocus(edit);
        ui().Pump();
        return edit;
    }

    // Lives from before SetUp until after TearDown, so questions during start and shutdown of the
    // program meet it too.
    Script script;
    // The tab opened last. A test that closes this tab sets it to null or to another living tab,
    // because TearDown reads its window handle.
    CDiffFrame* frame = nullptr;
    CCodeMergeDoc* doc = nullptr;
    CString leftPath, rightPath;
    // Counts the calls of Open within one test. It is raised before use, so the files of the first
    // tab carry a 1.
    int m_opened = 0;
};

TEST_F(DiffFrameCommandsTest, TheMenuStatesFollowTheDocumentAndTheFocus)
{
    Open();
    struct Case {
        const char* what;
        UINT id;
        bool enabled;
        int check;
    };
    // Enabled and ticked are independent: a command that does not apply to a text compare can be
    // greyed and still show its tick, as two of these rows do.
    const Case fresh[] = {
        {"nothing to save", ID_FILE_SAVE_BOTH, false, 0},
        {"nothing to save", ID_FILE_SAVE_LEFT, false, 0},
        {"save as is always there", ID_FILE_SAVE_LEFT_AS, true, 0},
        {"save both as with a document", ID_FILE_SAVE_BOTH_AS, true, 0},
        {"nothing to undo", ID_EDIT_UNDO, false, 0},
        {"editable by default", ID_EDIT_EDITABLE, true, 1},
        {"white space hidden", ID_VIEW_SHOW_WHITE_SPACE, true, 0},
        {"a text compare is a whole-file compare", ID_COMPARE_WHOLE_FILE_ORIGINALLY, true, 1},
        {"no same-name modes for text", ID_COMPARE_ORDER_LEFT, false, 0},
        {"no same-name modes for text", ID_COMPARE_ALLOW_DIFFERENT_PARENT, false, 1},
        {"no section filters for text", ID_COMPARE_SHOW_ALL_SECTIONS, false, 1},
        {"no section filters for text", ID_COMPARE_SHOW_DIFF_NO_ISOLATED, false, 0},
        {"word compare at the middle value", ID_COMPARE_WORD_BY_WORD, true, 0},
        {"word compare at the middle value", ID_COMPARE_CHAR_BY_CHAR, true, 0},
    };
    for (const Case& c : fresh) {
        const TState s = State(c.id);
        EXPECT_EQ(s.enabled, c.enabled) << c.what << " " << c.id;
        EXPECT_EQ(s.check, c.check) << c.what << " " << c.id;
    }

    // One character on the left is enough to tell the sides apart: left and both can be saved,
    // right cannot.
    TypeAt(0, 0, L"X");
    const Case edited[] = {
        {"the left side changed", ID_FILE_SAVE_LEFT, true, 0},
        {"the right side did not", ID_FILE_SAVE_RIGHT, false, 0},
        {"either side changed", ID_FILE_SAVE_BOTH, true, 0},
        {"Ctrl+S in the left view", ID_FILE_SAVE, true, 0},
        {"an edit to undo", ID_EDIT_UNDO, true, 0},
        {"nothing to redo", ID_EDIT_REDO, false, 0},
    };
    // Only the enabled state is compared in this table. The check column is filled to complete the
    // struct.
    for (const Case& c : edited)
        EXPECT_EQ(State(c.id).enabled, c.enabled) << c.what;
    // The plain save command follows the focus. The left side is still modified here, yet with the
    // unchanged right view focused there is nothing for it to save.
    View(1)->SetFocus();
    ui().Pump();
    EXPECT_FALSE(State(ID_FILE_SAVE).enabled) << "Ctrl+S in the unchanged right view";
    FocusPathEdit(true);
    EXPECT_FALSE(State(ID_FILE_SAVE).enabled) << "Ctrl+S outside the views";
}

TEST_F(DiffFrameCommandsTest, CtrlSSavesTheSideOfTheFocusedViewOnly)
{
    Open();
    TypeAt(0, 0, L"L");
    TypeAt(1, 0, L"R");
    // Both sides have unsaved edits at this point, so it is the focus alone that decides what gets
    // written. In a path box it belongs to neither side.
    FocusPathEdit(false);
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(leftPath), kLeft) << "the focus outside the views saves nothing";
    EXPECT_EQ(ReadBytes(rightPath), kRight);

    View(1)->SetFocus();
    ui().Pump();
    Command(ID_FILE_SAVE);
    EXPECT_EQ(ReadBytes(rightPath), "Ralpha\nbeta two\ngamma\n");
    EXPECT_EQ(ReadBytes(leftPath), kLeft);
    // The left edit must still count as unsaved after the right side was written. A save that
    // cleared both flags would lose it silently on close.
    EXPECT_TRUE(doc->GetLeftBuffer()->IsModified());
    EXPECT_FALSE(doc->GetRightBuffer()->IsModified());
}

TEST_F(DiffFrameCommandsTest, SaveAsWritesTheChosenFileAndRemembersItsExtension)
{
    // CR LF files, so that a save which turned the line ends into LF would show in the bytes.
    Open("one\r\ntwo\r\n", "one\r\nTWO\r\n");
    const CString makefile = Fresh("Makefile");
    // The file exists with known content before the last part of the test, so a cancelled dialog
    // that wrote anyway would change the x.
    std::ofstream(dyvex::PathToNative(makefile), std::ios::binary) << "x";
    TypeAt(0, 0, L"A");
    const CString chosen = Fresh("saved.java");
    // The checks run inside Command, while the dialog is being asked. Captures by reference are
    // fine, because the handler is used up before the locals go.
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        EXPECT_FALSE(request.open);
        EXPECT_EQ(W(request.initialFolder + L"/" + request.fileName), W(leftPath)) << "the whole left path";
        EXPECT_EQ(W(request.defaultExt), L"txt");
        EXPECT_EQ(W(request.filter), L"(*.txt)|*.txt|All Files (*.*) | *.*||");
        // The answer is a full path with an extension of its own. From saved.java the extension
        // java is remembered, although txt was offered.
        request.paths = {chosen};
        return IDOK;
    });
    Command(ID_FILE_SAVE_LEFT_AS);
    EXPECT_EQ(ReadBytes(chosen), "Aone\r\ntwo\r\n") << "the line ends as read";
    EXPECT_EQ(ReadBytes(leftPath), "one\r\ntwo\r\n") << "the old file is left alone";
    // After Save As the tab belongs to the new file: the document's name and the path box both
    // move to it.
    EXPECT_EQ(W(doc->GetLeftFileName()), W(chosen));
    EXPECT_EQ(W(BoxText(true)), W(chosen));
    EXPECT_EQ(W(Options().AutoSavedFileExt), L"java");

    // Save Both As: the right dialog starts with the right file's name alone, so that
    // it stays in the folder just chosen; a right Save As keeps the stored extension.
    const CString leftAgain = Fresh("both_l.cc");
    // Two handlers for one command: the left dialog comes first and takes the first, the right one
    // takes the second. The extensions .cc and .h differ so that it shows which of them is
    // remembered.
    const CString rightAgain = Fresh("both_r.h");
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        // The left file is now saved.java, so java is offered. The right file still has its first
        // name and offers txt, although the stored extension is another.
        EXPECT_EQ(W(request.defaultExt), L"java");
        request.paths = {leftAgain};
        return IDOK;
    });
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        EXPECT_EQ(W(request.fileName), W(rightPath.Mid(rightPath.ReverseFind(L'/') + 1)));
        EXPECT_TRUE(request.initialFolder.IsEmpty()) << "no folder of its own";
        EXPECT_EQ(W(request.defaultExt), L"txt");
        request.paths = {rightAgain};
        return IDOK;
    });
    Command(ID_FILE_SAVE_BOTH_AS);
    EXPECT_EQ(W(doc->GetLeftFileName()), W(leftAgain));
    EXPECT_EQ(W(doc->GetRightFileName()), W(rightAgain));
    EXPECT_EQ(ReadBytes(rightAgain), "one\r\nTWO\r\n");
    // cc comes from the left file. The right dialog came later and chose .h, and that did not
    // replace it.
    EXPECT_EQ(W(Options().AutoSavedFileExt), L"cc");

    // A cancelled dialog writes nothing; the offered extension of a Makefile is its name.
    doc->SetSideFileName(true, makefile);
    // A name without a dot is offered whole, which also puts it into the filter as *.Makefile.
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        EXPECT_EQ(W(request.defaultExt), L"Makefile");
        EXPECT_EQ(W(request.filter), L"(*.Makefile)|*.Makefile|All Files (*.*) | *.*||");
        return IDCANCEL;
    });
    Command(ID_FILE_SAVE_LEFT_AS);
    EXPECT_EQ(ReadBytes(makefile), "x");
    EXPECT_TRUE(script.files.empty());
}

TEST_F(DiffFrameCommandsTest, GlobalUndoAndRedoFollowTheOrderOfTheEditsAcrossBothSides)
{
    Open();
    // Three edits in a known order, left, right, left. The two on the left are in different rows,
    // so each of them can be seen in its own column of the table below.
    TypeAt(0, 0, L"1");
    TypeAt(1, 0, L"2");
    TypeAt(0, 2, L"3");
    // The right view has the focus; undo still takes the latest edit, on the left.
    View(1)->SetFocus();
    ui().Pump();
    // The texts expected after each command. Undo takes away 3, then 2, then 1, crossing from left
    // to right and back. Redo returns 1, 2 and 3 in the order they were typed.
    struct Step {
        UINT command;
        const wchar_t* left0;
        const wchar_t* right0;
        const wchar_t* left2;
    } steps[] = {
        {ID_EDIT_UNDO, L"1alpha", L"2alpha", L"gamma"},  {ID_EDIT_UNDO, L"1alpha", L"alpha", L"gamma"},
        {ID_EDIT_UNDO, L"alpha", L"alpha", L"gamma"},    {ID_EDIT_REDO, L"1alpha", L"alpha", L"gamma"},
        {ID_EDIT_REDO, L"1alpha", L"2alpha", L"gamma"},  {ID_EDIT_REDO, L"1alpha", L"2alpha", L"3gamma"},
    };
    int n = 0;
    for (const Step& s : steps) {
        // The steps build on each other: each starts from the state the one before left, and the
        // step number in the message tells where the chain broke.
        Command(s.command);
        EXPECT_EQ(W(Line(0, 0)), s.left0) << "step " << n;
        EXPECT_EQ(W(Line(1, 0)), s.right0) << "step " << n;
        EXPECT_EQ(W(Line(0, 2)), s.left2) << "step " << n;
        ++n;
    }

    // Without global undo the focused view undoes its own edits.
    Options().GlobalUndo = 0;
    // All three edits are back, and the latest one is the 3 on the left. With the right view
    // focused and global undo off, the 2 must go and the 3 must stay.
    View(1)->SetFocus();
    ui().Pump();
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(Line(1, 0), CString(L"alpha"));
    EXPECT_EQ(Line(0, 2), CString(L"3gamma"));
}

TEST_F(DiffFrameCommandsTest, EditingCommandsWorkInAFocusedPathBox)
{
    Open();
    HWND edit = FocusPathEdit(true);
    const CString path = BoxText(true);
    const int length = path.GetLength();
    // The selection is given as EM_SETSEL takes it: equal numbers place the caret, and 0 with -1
    // selects everything.
    struct Case {
        const char* what;
        int selStart, selEnd;
        UINT command;
        CString expected;
    } cases[] = {
        {"backspace at the start does nothing", 0, 0, ID_EDIT_DELETE_BACK, path},
        {"backspace deletes the character before the caret", length, length, ID_EDIT_DELETE_BACK,
         path.Left(length - 1)},
        {"delete removes the character after the caret", 0, 0, ID_EDIT_DELETE, path.Mid(1)},
        {"delete of a selection removes it", 0, 2, ID_EDIT_DELETE, path.Mid(2)},
        {"backspace with everything selected empties the box", 0, -1, ID_EDIT_DELETE_BACK, CString()},
    };
    for (const Case& c : cases) {
        // Each case starts from the full path again, because the one before may have shortened the
        // text.
        frame->GetPathBox(true).SetWindowText(path);
        ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
        Command(c.command);
        EXPECT_EQ(BoxText(true), c.expected) << c.what;
    }
    // None of it reached the compare views.
    EXPECT_FALSE(doc->GetLeftBuffer()->IsModified());
    // The same commands also edit the compare views. Unmodified buffers show that the focused
    // field got them and that they were not carried out twice.
    EXPECT_FALSE(doc->GetRightBuffer()->IsModified());
    EXPECT_EQ(Line(0, 0), CString(L"alpha"));

    // Cut and paste go to the box as well.
    frame->GetPathBox(true).SetWindowText(L"abc");
    ::SendMessageW(edit, EM_SETSEL, 0, 1);
    // Cuts the selected a out of abc, which leaves bc and puts a on the clipboard. With the caret
    // then at 2, behind the c, the paste gives bca.
    Command(ID_EDIT_CUT);
    EXPECT_EQ(BoxText(true), CString(L"bc"));
    ::SendMessageW(edit, EM_SETSEL, 2, 2);
    Command(ID_EDIT_PASTE);
    EXPECT_EQ(BoxText(true), CString(L"bca"));
    EXPECT_FALSE(doc->GetLeftBuffer()->IsModified());
}

TEST_F(DiffFrameCommandsTest, EditableLocksTheViewsAndIsKeptInTheOptions)
{
    Open();
    Command(ID_EDIT_EDITABLE);
    EXPECT_EQ(State(ID_EDIT_EDITABLE).check, 0);
    // The command changes the stored option along with the views, so both the tick and the option
    // are checked in each direction.
    EXPECT_EQ(Options().GeneralIsEditable, 0);
    TypeAt(0, 0, L"X");
    EXPECT_EQ(Line(0, 0), CString(L"alpha")) << "a locked view takes no typing";
    Command(ID_EDIT_EDITABLE);
    EXPECT_EQ(State(ID_EDIT_EDITABLE).check, 1);
    EXPECT_EQ(Options().GeneralIsEditable, 1);
    TypeAt(0, 0, L"X");
    EXPECT_EQ(Line(0, 0), CString(L"Xalpha"));
}

TEST_F(DiffFrameCommandsTest, SwapExchangesTheSidesAndTheirViews)
{
    Open();
    // Kept to prove that the swap moves the view objects themselves to the other side and does not
    // just load the other text into them.
    CCodeMergeView* oldLeft = View(0);
    TypeAt(0, 0, L"L");
    Command(ID_EDIT_SWAP);
    EXPECT_EQ(doc->GetLeftFileName(), rightPath);
    EXPECT_EQ(doc->GetRightFileName(), leftPath);
    EXPECT_EQ(BoxText(true), rightPath);
    EXPECT_EQ(BoxText(false), leftPath);
    EXPECT_EQ(Line(0, 1), CString(L"beta two"));
    EXPECT_EQ(Line(1, 0), CString(L"Lalpha")) << "the unsaved edit moves with its side";
    EXPECT_EQ(View(1), oldLeft);
    // View and buffer must change sides together. A view still showing its old buffer would put
    // the typed text into the wrong file.
    EXPECT_EQ(View(0)->GetBuffer(), doc->GetLeftBuffer());
    EXPECT_EQ(View(0)->GetSide(), 0);
    EXPECT_EQ(View(1)->GetSide(), 1);
    CRect left, right;
    // The side numbers alone could be right with the windows unmoved, so the places on the screen
    // are compared as well.
    View(0)->GetWindowRect(&left);
    View(1)->GetWindowRect(&right);
    EXPECT_LT(left.left, right.left) << "the new left view stands on the left";
    // Saving the left side now writes the file that came from the right.
    Command(ID_FILE_SAVE_RIGHT);
    // The right side now carries the edited text under the name leftPath, so saving it writes that
    // file.
    EXPECT_EQ(ReadBytes(leftPath), "Lalpha\nbeta one\ngamma\n");
    // A second swap has to restore the first state, down to the same view object on the left.
    Command(ID_EDIT_SWAP);
    EXPECT_EQ(doc->GetLeftFileName(), leftPath);
    EXPECT_EQ(View(0), oldLeft);
}

TEST_F(DiffFrameCommandsTest, RefreshAsksBeforeItDropsUnsavedEditsOfATextCompare)
{
    Open();
    TypeAt(1, 1, L"Z");
    // The edit is on the right only, and the warning names that side alone.
    script.answers = {IDNO};
    Command(ID_REFRESH);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(W(script.asked[0]), W(L"Warning: Right unsaved content will be lost.\nDo you want to continue?"));
    EXPECT_EQ(Line(1, 1), CString(L"Zbeta two")) << "refused, the edit stays";

    std::ofstream(dyvex::PathToNative(rightPath), std::ios::binary) << "alpha\nbeta three\ngamma\n";
    script.answers = {IDYES};
    Command(ID_REFRESH);
    EXPECT_EQ(Line(1, 1), CString(L"beta three")) << "the file as it is now";
    EXPECT_FALSE(doc->GetRightBuffer()->IsModified());
}

TEST_F(DiffFrameCommandsTest, RefreshOfTypedInSidesReadsThemFromTemporaryFiles)
{
    // Both sides hold text that no file has: typed in, the names gone.
    Open();
    TypeAt(0, 0, L"typed left");
    TypeAt(1, 0, L"typed right");
    // The name is cleared in the document and in the path box, so that neither can lead the
    // refresh back to the files on disk.
    for (bool left : {true, false}) {
        doc->SetSideFileName(left, L"");
        frame->GetPathBox(left).SetWindowText(L"");
    }
    // Taken before the refresh: reopening from temporary files must leave the list of used paths
    // at this count.
    const INT_PTR history = Options().m_HistoryList.GetCount();
    script.answers = {IDYES};
    Command(ID_REFRESH);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(W(script.asked[0]),
              W(L"Warning: the both file names are unknown, two temp files will be created.\nDo you want to "
                      L"continue?"));
    const CString left = doc->GetLeftFileName(), right = doc->GetRightFileName();
    EXPECT_NE(left.Find(L"file0"), -1) << left.GetString();
    EXPECT_NE(right.Find(L"file1"), -1) << right.GetString();
    // The text typed at column 0 stands in front of the old alpha. Finding it again after the
    // refresh shows that the temporary file was written from the buffer.
    EXPECT_EQ(W(Line(0, 0)), L"typed leftalpha");
    EXPECT_EQ(W(Line(1, 0)), L"typed rightalpha");
    EXPECT_FALSE(doc->GetLeftBuffer()->IsModified());
    EXPECT_EQ(Options().m_HistoryList.GetCount(), history) << "temporary files stay out of the history";
}

TEST_F(DiffFrameCommandsTest, EnterInAPathBoxOpensItsFile)
{
    Open();
    const CString other = Write("other.txt", "alpha\nbeta one\ngamma\nmore\n");
    frame->GetPathBox(false).SetWindowText(other);
    FocusPathEdit(false);
    // The key is sent to the frame itself. Which box is meant comes from the focus, set just
    // before to the edit field on the right.
    frame->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    ui().Pump();
    EXPECT_EQ(doc->GetRightFileName(), other);
    EXPECT_EQ(Line(1, 3), CString(L"more"));
}

TEST_F(DiffFrameCommandsTest, TheBrowseButtonsFillTheBoxesAndReopen)
{
    Open();
    const CString a = Write("a.txt", "a\n");
    const CString b = Write("b.txt", "b\n");
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        EXPECT_TRUE(request.open);
        EXPECT_TRUE(request.multiSelect);
        EXPECT_EQ(W(request.initialFolder + L"/" + request.fileName), W(leftPath));
        // Two files chosen from the left button fill both sides, the first on the left and the
        // second on the right.
        request.paths = {a, b};
        return IDOK;
    });
    Command(kIdLeftBrowser);
    EXPECT_EQ(W(doc->GetLeftFileName()), W(a));
    EXPECT_EQ(W(doc->GetRightFileName()), W(b));

    // The right box lists a path once, whatever the browser picks.
    const int listed = frame->GetPathBox(false).GetCount();
    // The same path is chosen twice. The first time may add one entry to the list, the second time
    // none, hence the limit of one more than before.
    for (int i = 0; i < 2; ++i) {
        script.files.push_back([&](dyvex::FileDialogRequest& request) {
            request.paths = {rightPath};
            return IDOK;
        });
        Command(kIdRightBrowser);
    }
    EXPECT_EQ(doc->GetRightFileName(), rightPath);
    EXPECT_LE(frame->GetPathBox(false).GetCount(), listed + 1);
}

TEST_F(DiffFrameCommandsTest, TheWordCompareCommandsToggleAndTick)
{
    Open();
    // The chain below is 62 to 100 by word, 100 straight to 0 by character, and 0 back to 62 by
    // character again. Since one number holds both modes, turning one on turns the other off.
    Options().GeneralMinWordCoef = 62;
    Command(ID_COMPARE_WORD_BY_WORD);
    EXPECT_EQ(Options().GeneralMinWordCoef, 100u);
    EXPECT_EQ(State(ID_COMPARE_WORD_BY_WORD).check, 1);
    Command(ID_COMPARE_CHAR_BY_CHAR);
    EXPECT_EQ(Options().GeneralMinWordCoef, 0u);
    EXPECT_EQ(State(ID_COMPARE_WORD_BY_WORD).check, 0);
    EXPECT_EQ(State(ID_COMPARE_CHAR_BY_CHAR).check, 1);
    Command(ID_COMPARE_CHAR_BY_CHAR);
    EXPECT_EQ(Options().GeneralMinWordCoef, 62u);
}

TEST_F(DiffFrameCommandsTest, WhiteSpaceIsShownInBothViewsAtOnce)
{
    Open();
    // Sent once to the frame, with the result read from both views: the setting is not one of the
    // focused view alone.
    Command(ID_VIEW_SHOW_WHITE_SPACE);
    EXPECT_TRUE(View(0)->GetShowWhiteSpace());
    EXPECT_TRUE(View(1)->GetShowWhiteSpace());
    EXPECT_EQ(State(ID_VIEW_SHOW_WHITE_SPACE).check, 1);
    Command(ID_VIEW_SHOW_WHITE_SPACE);
    EXPECT_FALSE(View(0)->GetShowWhiteSpace());
    EXPECT_FALSE(View(1)->GetShowWhiteSpace());
}

TEST_F(DiffFrameCommandsTest, TheSmartModesOfACodeCompare)
{
    // Gives the language record that a code compare needs. It is a local of the test, so it is
    // gone by the time TearDown runs.
    std::optional<CFakeLanguageLookup> lookup(std::in_place);
    ASSERT_TRUE(lookup->Load(SourceDataPath("data/language/setting.txt")));
    const TLanguageRecord* cpp = lookup->FindFileType(LANG_CPP);
    ASSERT_NE(cpp, nullptr);
    // The same two functions in opposite order: g is equal on both sides and f differs in its
    // return value. That gives the section filters and the same-name modes something to work on.
    Open("int f()\n{\n    return 1;\n}\nint g()\n{\n    return 2;\n}\n",
         "int g()\n{\n    return 2;\n}\nint f()\n{\n    return 3;\n}\n", ".c");
    // Opens the same files again in the same tab, now with the language record, which makes a code
    // compare of the text compare.
    ASSERT_TRUE(doc->OpenDocs(leftPath, rightPath, cpp, true));
    ui().Pump();
    ASSERT_TRUE(doc->IsCodeOriented());
    EXPECT_TRUE(State(ID_COMPARE_SHOW_DIFF_SECTIONS).enabled);
    EXPECT_EQ(State(ID_COMPARE_SHOW_ALL_SECTIONS).check, 1);

    // Naming the current filter changes nothing, not even the undo history.
    TypeAt(0, 2, L"x");
    // The undo history serves as the sign here: if the command rebuilt the compare although the
    // filter was already set, the history would be gone.
    ASSERT_TRUE(doc->GetLeftBuffer()->CanUndo());
    Command(ID_COMPARE_SHOW_ALL_SECTIONS);
    EXPECT_TRUE(doc->GetLeftBuffer()->CanUndo());
    // Takes the typed x back, so that the real filter changes below start from the text as it was
    // read.
    Command(ID_EDIT_UNDO);

    Command(ID_COMPARE_SHOW_DIFF_SECTIONS);
    EXPECT_EQ(doc->GetSectionFilter(), SECTION_FILTER_DIFF);
    EXPECT_EQ(State(ID_COMPARE_SHOW_DIFF_SECTIONS).check, 1);
    EXPECT_EQ(State(ID_COMPARE_SHOW_ALL_SECTIONS).check, 0);
    EXPECT_FALSE(State(ID_EDIT_EDITABLE).enabled) << "a filtered layout is not edited";
    EXPECT_FALSE(frame->CanEdit());
    Command(ID_COMPARE_SHOW_DIFF_NO_ISOLATED);
    EXPECT_EQ(doc->GetSectionFilter(), SECTION_FILTER_DIFF_NO_ISOLATED);
    Command(ID_COMPARE_SHOW_ALL_SECTIONS);
    // The lock comes from the filter and not from the editable option: with all sections shown
    // again, editing is possible without another command.
    EXPECT_TRUE(frame->CanEdit());

    Command(ID_COMPARE_ORDER_LEFT);
    EXPECT_EQ(doc->GetCompareMode(), COMPARE_MODE_SAME_NAME_LEFT);
    EXPECT_EQ(State(ID_COMPARE_ORDER_LEFT).check, 1);
    EXPECT_EQ(State(ID_COMPARE_WHOLE_FILE_ORIGINALLY).check, 0);
    EXPECT_FALSE(State(ID_EDIT_EDITABLE).enabled);
    Command(ID_COMPARE_ORDER_ALPHABETIC);
    EXPECT_EQ(doc->GetCompareMode(), COMPARE_MODE_SAME_NAME_ALPHA);
    // Leaves the same-name modes and returns to the whole-file compare. It is still a code
    // compare, hence the mode for code and not the one for text.
    Command(ID_COMPARE_ORDER_MODE);
    EXPECT_EQ(doc->GetCompareMode(), COMPARE_MODE_WHOLE_FILE_CODE);

    // The name-matching bits flip in the option.
    const DWORD before = Options().ViewAllowDiffName;
    // The command flips the bit with value 4 and leaves the others alone. With the 2 from SetUp
    // the option goes to 6 and the tick appears, and the second command brings back 2.
    Command(ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS);
    EXPECT_EQ(Options().ViewAllowDiffName, before ^ 4u);
    EXPECT_EQ(State(ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS).check, (before & 4u) ? 0 : 1);
    Command(ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS);
    EXPECT_EQ(Options().ViewAllowDiffName, before);
    // Closed here and not in TearDown, so that the document ends while the language lookup is
    // still alive. No edit is left, so the close asks nothing.
    frame->SendMessage(WM_CLOSE);
    ui().Pump();
    // The frame went with its window, and TearDown must not read it any more.
    frame = nullptr;
}

TEST_F(DiffFrameCommandsTest, FindAndReplaceOpenOneWindowWithTheSelectedText)
{
    Open();
    CCodeMergeView* view = View(1);
    view->SetFocus();
    // Columns 0 to 4 of the second line, which is the word beta in beta two. The find window has
    // to take it over as its text.
    view->CVxTextView::SetSelection(CPoint(0, 1), CPoint(4, 1), false);
    ui().Pump();
    Command(ID_EDIT_FIND);
    CDlgFindText* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->GetMode(), CDlgFindText::kModeFind);
    CString text;
    dialog->GetDlgItemText(IDC_FIND_WHAT, text);
    EXPECT_EQ(text, CString(L"beta"));
    // Sent while the find window is open: the same window changes its mode, and no second one
    // appears.
    Command(ID_EDIT_REPLACE);
    EXPECT_EQ(frame->GetFindDialog(), dialog) << "one window per tab";
    EXPECT_EQ(dialog->GetMode(), CDlgFindText::kModeReplace);
}

TEST_F(DiffFrameCommandsTest, SampleOpensThePairBesideTheProgramInThisTab)
{
    Open();
    const CString folder = CAppPaths::WithTrailingSeparator(GetAppPaths()->GetExeFolder());
    const CString first = folder + L"sample/file1.c", second = folder + L"sample/file2.c";
    // The test has two ways through, depending on whether both sample files lie beside the
    // program. Without them just the message and the unchanged tab are checked.
    if (GetPathType(first) != 2 || GetPathType(second) != 2) {
        // A build without the data beside the program: the missing file is named.
        script.answers = {IDOK};
        Command(ID_FILE_SAMPLE);
        ASSERT_EQ(script.asked.size(), 1u);
        // Only the start of the message is compared, because the name of the file follows it and
        // depends on where the program stands.
        EXPECT_EQ(script.asked[0].Find(L"Cannot open sample file "), 0) << script.asked[0].GetString();
        EXPECT_EQ(W(doc->GetLeftFileName()), W(leftPath));
        return;
    }
    // Unsaved edits are asked about first; No keeps the compare as it is.
    TypeAt(0, 0, L"X");
    script.answers = {IDNO};
    // The refusal has to leave everything as it was: the file names as well as the typed X.
    Command(ID_FILE_SAMPLE);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(W(doc->GetLeftFileName()), W(leftPath));
    EXPECT_EQ(W(Line(0, 0)), L"Xalpha");

    // With the flag cleared there is nothing to ask about. The queue of answers is empty, so a
    // question would fail the test.
    doc->GetLeftBuffer()->SetModified(false);
    Command(ID_FILE_SAMPLE);
    EXPECT_EQ(Main()->MDIGetActive(), frame) << "the same tab";
    EXPECT_EQ(W(doc->GetLeftFileName()), W(first));
    EXPECT_EQ(W(doc->GetRightFileName()), W(second));
}

// ---- Files changed outside while open ----------------------------------------------------

enum TChange { kModifyRight, kModifyBoth, kReplaceRight, kRemoveRight };

// Changes the right file (or both) on disk with a time that differs from the one read.
void ChangeOnDisk(TChange change, const CString& left, const CString& right)
{
    // Five seconds ahead, so that the time differs from the one read at opening even when the test
    // is quick and the file system keeps coarse times.
    const auto later = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5);
    const std::string rightFile = dyvex::PathToNative(right);
    switch (change) {
    case kModifyBoth:
        std::ofstream(dyvex::PathToNative(left), std::ios::binary) << "alpha\nbeta left outside\ngamma\n";
        // Comes after the temporary stream has closed the file. Set any earlier, the time would be
        // overwritten by the write itself.
        std::filesystem::last_write_time(dyvex::PathToNative(left), later);
        [[fallthrough]];
    case kModifyRight:
        // Also reached from the case above, so that a change of both files gives the right one
        // this same text.
        std::ofstream(rightFile, std::ios::binary) << "alpha\nbeta outside\ngamma\n";
        std::filesystem::last_write_time(rightFile, later);
        break;
    case kReplaceRight: {
        // A new file put in its place, as editors that save through a rename do.
        const std::string other = rightFile + ".new";
        std::ofstream(other, std::ios::binary) << "alpha\nbeta outside\ngamma\n";
        std::filesystem::last_write_time(other, later);
        // The rename puts another file under the old name, where the other changes rewrite the
        // same one. The check for changes has to notice both.
        std::filesystem::rename(other, rightFile);
        break;
    }
    case kRemoveRight: std::filesystem::remove(rightFile); break;
    }
}

// Answers the next prompt with a "don't ask again" box, checking its caption and text.
void ExpectPrompt(Script& script, const wchar_t* caption, const wchar_t* text, int answer, bool tick)
{
    // Captures by value, because the handler runs long after this function has returned. The
    // caption and the text are kept as pointers, so they must outlive the call, as string literals
    // do.
    script.dialogs.push_back([=](dyvex::DialogRequest& request) {
        wchar_t title[64] = {};
        ::GetWindowTextW(request.hwnd, title, 64);
        EXPECT_EQ(std::wstring(title), caption);
        wchar_t shown[256] = {};
        ::GetDlgItemTextW(request.hwnd, 1000, shown, 256);
        EXPECT_EQ(std::wstring(shown), text);
        if (tick)
            ::CheckDlgButton(request.hwnd, IDC_DONT_PROMPT, BST_CHECKED);
        return answer;
    });
}

TEST_F(DiffFrameCommandsTest, FilesModifiedOutsideAreReloadedOnlyWhenTheUserAgrees)
{
    // A case can ask in two stages: first whether to reload, then, if the changed side has unsaved
    // edits, whether to drop them. Auto-reload skips the first stage but not the second.
    struct Case {
        const char* what;
        TChange change;
        bool unsavedRightEdit;
        bool autoReload;
        const wchar_t* prompt;     // null: none expected
        int promptAnswer;
        bool tick;
        std::vector<int> boxAnswers; // the unsaved-edits warning
        const wchar_t* rightLine1; // afterwards
        int autoReloadAfter;
    } cases[] = {
        {"modified, reloaded", kModifyRight, false, false,
         L"The right file has been modified outside of dyvex. Do you want to reload it?", IDOK, false, {},
         L"beta outside", 0},
        {"modified, kept", kModifyRight, false, false,
         L"The right file has been modified outside of dyvex. Do you want to reload it?", IDCANCEL, false, {},
         L"beta two", 0},
        {"both modified, reloaded and never asked again", kModifyBoth, false, false,
         L"The left and right file have been modified outside of dyvex. Do you want to reload them?", IDOK, true, {},
         L"beta outside", 1},
        {"replaced by another file", kReplaceRight, false, false,
         L"The right file has been modified outside of dyvex. Do you want to reload it?", IDOK, false, {},
         L"beta outside", 0},
        {"modified with unsaved edits, the edits kept", kModifyRight, true, false,
         L"The right file has been modified outside of dyvex. Do you want to reload it?", IDOK, false, {IDNO},
         L"Ebeta two", 0},
        {"modified with unsaved edits, dropped when the user says so", kModifyRight, true, false,
         L"The right file has been modified outside of dyvex. Do you want to reload it?", IDOK, false, {IDYES},
         L"beta outside", 0},
        {"auto-reload asks nothing", kModifyRight, false, true, nullptr, 0, false, {}, L"beta outside", 1},
        {"auto-reload still asks before dropping edits", kModifyRight, true, true, nullptr, 0, false, {IDNO},
         L"Ebeta two", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tab with new files for each case, so a file time or a text from the case before
        // plays no part.
        Open();
        // Set each time, because a ticked box in an earlier case leaves the option at 1.
        Options().ARMOF = c.autoReload ? 1 : 0;
        if (c.unsavedRightEdit)
            TypeAt(1, 1, L"E");
        ChangeOnDisk(c.change, leftPath, rightPath);
        if (c.prompt)
            ExpectPrompt(script, L"Reload", c.prompt, c.promptAnswer, c.tick);
        // Replaces the whole queue, so nothing from an earlier case can answer here.
        script.answers.assign(c.boxAnswers.begin(), c.boxAnswers.end());
        frame->SendMessage(kMsgCheckFilesChanged);
        ui().Pump();
        // Empty queues prove that each expected question was really asked. The script itself
        // catches the opposite, a question that was not expected.
        EXPECT_TRUE(script.dialogs.empty());
        EXPECT_TRUE(script.answers.empty());
        EXPECT_EQ(W(Line(1, 1)), c.rightLine1);
        EXPECT_EQ(Options().ARMOF, c.autoReloadAfter);
        // Told once: the next check finds nothing new.
        frame->SendMessage(kMsgCheckFilesChanged);
        // Nothing is queued for this second check, so a repeated question fails the test. That
        // holds for the cases where the user refused the reload too.
        ui().Pump();
        // The texts of this case go, so that asked does not carry them into the next.
        script.asked.clear();
        // The tab stays; the next case opens its own.
        doc->GetLeftBuffer()->SetModified(false);
        // Clears the tab now, since the next call of Open replaces doc and TearDown sees the last
        // tab only.
        doc->GetRightBuffer()->SetModified(false);
    }
}

TEST_F(DiffFrameCommandsTest, GettingTheFocusBackChecksTheFiles)
{
    Open();
    ChangeOnDisk(kModifyRight, leftPath, rightPath);
    ExpectPrompt(script, L"Reload", L"The right file has been modified outside of dyvex. Do you want to reload it?",
                 IDOK, false);
    // Stands for the user coming back from another program. The frame has to start the same check
    // that the other tests start by its own message.
    frame->SendMessage(WM_SETFOCUS);
    ui().Pump();
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_EQ(W(Line(1, 1)), L"beta outside");
}

TEST_F(DiffFrameCommandsTest, AFileRemovedOutsideIsNotReportedUnlessAskedFor)
{
    Open();
    // The edit gives the right side something to save once its file is gone.
    TypeAt(1, 0, L"R");
    ChangeOnDisk(kRemoveRight, leftPath, rightPath);
    frame->SendMessage(kMsgCheckFilesChanged);
    ui().Pump();
    // The option is at 0 from SetUp, so the removal is only noted in the frame. The note matters
    // later, when the side is saved.
    EXPECT_TRUE(frame->IsMissingFileFlagSet());
    EXPECT_TRUE(script.asked.empty());
    // Saving that side asks first; No writes nothing and keeps the edit.
    script.answers = {IDNO};
    Command(ID_FILE_SAVE_RIGHT);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(W(script.asked[0]), L"The right file is no longer available, do you still want to save?");
    // The refused save must not bring the file back, and the edit has to stay unsaved.
    EXPECT_FALSE(std::filesystem::exists(dyvex::PathToNative(rightPath)));
    EXPECT_TRUE(doc->GetRightBuffer()->IsModified());
    script.answers = {IDYES};
    // With Yes the file is created again from the buffer, the edit included.
    Command(ID_FILE_SAVE_RIGHT);
    EXPECT_EQ(ReadBytes(rightPath), "Ralpha\nbeta two\ngamma\n");
}

TEST_F(DiffFrameCommandsTest, AFileRemovedOutsideClosesTheTabOrIsSavedElsewhere)
{
    Options().detectFileRemoved = 1;
    // Kept open: the removed side is offered a Save As.
    Open();
    ChangeOnDisk(kRemoveRight, leftPath, rightPath);
    ExpectPrompt(script, L"Close", L"The right file has been removed outside of dyvex. Do you want to close it?",
                 IDCANCEL, false);
    const CString elsewhere = Fresh("kept_r.txt");
    // Cancelling the close question keeps the tab, and the program then offers a Save As for the
    // side that lost its file. Both handlers are used up by the one check.
    script.files.push_back([&](dyvex::FileDialogRequest& request) {
        EXPECT_FALSE(request.open);
        request.paths = {elsewhere};
        return IDOK;
    });
    frame->SendMessage(kMsgCheckFilesChanged);
    ui().Pump();
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_TRUE(script.files.empty());
    EXPECT_EQ(ReadBytes(elsewhere), kRight);
    EXPECT_FALSE(frame->IsMissingFileFlagSet()) << "both files exist again";
    // The next Open replaces frame, so this first tab is checked as the active one while it is
    // still at hand.
    CDiffFrame* kept = frame;
    EXPECT_EQ(Main()->MDIGetActive(), kept);

    // Closed, but unsaved edits are asked about first: Cancel keeps the tab.
    Open();
    TypeAt(0, 0, L"L");
    ChangeOnDisk(kRemoveRight, leftPath, rightPath);
    ExpectPrompt(script, L"Close", L"The right file has been removed outside of dyvex. Do you want to close it?",
                 IDOK, false);
    CString saveCaption;
    // Queued behind the close question, because agreeing to close leads to the save dialog, which
    // asks about the left edit. Cancel there has to stop the closing as well.
    script.dialogs.push_back([&saveCaption](dyvex::DialogRequest& request) {
        wchar_t title[64] = {};
        ::GetWindowTextW(request.hwnd, title, 64);
        saveCaption = title;
        return IDCANCEL;
    });
    frame->SendMessage(kMsgCheckFilesChanged);
    ui().Pump();
    EXPECT_TRUE(script.dialogs.empty());
    EXPECT_TRUE(script.asked.empty());
    EXPECT_EQ(saveCaption, CString(L"Save file on close"));
    ASSERT_TRUE(::IsWindow(frame->m_hWnd));
    EXPECT_EQ(W(Line(0, 0)), L"Lalpha");

    // Without edits, and with the box ticked, the tab closes and later ones close unasked.
    doc->GetLeftBuffer()->SetModified(false);
    // The flag of the tab before was cleared just above, because doc and frame now change to the
    // new tab and nothing would clear it later.
    Open();
    ChangeOnDisk(kRemoveRight, leftPath, rightPath);
    ExpectPrompt(script, L"Close", L"The right file has been removed outside of dyvex. Do you want to close it?",
                 IDOK, true);
    // The handle is kept because the frame object goes with the window. IsWindow can be asked with
    // a handle that is no longer valid.
    const HWND closing = frame->m_hWnd;
    frame->SendMessage(kMsgCheckFilesChanged);
    ui().Pump();
    EXPECT_FALSE(::IsWindow(closing));
    EXPECT_EQ(Options().ARROF, 1);
    frame = nullptr;
}

TEST_F(DiffFrameCommandsTest, ClosingWithEditsAsksWhichSidesToSaveInTheSaveDialog)
{
    // The save dialog starts with both sides ticked. IDOK writes the ticked sides, IDC_SAVE_NO
    // writes none, and both close the tab. Cancel writes nothing and leaves it open.
    struct Case {
        const char* name;
        bool untickLeft;
        int answer;
        bool leftSaved, rightSaved, closed;
    } cases[] = {
        {"both ticked", false, IDOK, true, true, true},
        {"the left one unticked", true, IDOK, false, true, true},
        {"no saving", false, IDC_SAVE_NO, false, false, true},
        {"cancelled", false, IDCANCEL, false, false, false},
    };
    // A tab that stays: the program goes on while the asked tabs close.
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        TypeAt(0, 0, L"L");
        TypeAt(1, 0, L"R");
        CString caption, message;
        script.dialogs.push_back([&](dyvex::DialogRequest& request) {
            // One array serves for the caption and then for the message. The caption has been
            // copied into its CString before the second text overwrites it.
            wchar_t text[128] = {};
            ::GetWindowTextW(request.hwnd, text, 128);
            caption = text;
            ::GetDlgItemTextW(request.hwnd, IDC_SAVE_MESSAGE, text, 128);
            message = text;
            if (c.untickLeft)
                ::CheckDlgButton(request.hwnd, IDC_SAVE_LEFT, BST_UNCHECKED);
            return c.answer;
        });
        // Taken before the close, since afterwards the frame may no longer exist to give its
        // handle.
        const HWND tab = frame->m_hWnd;
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
        EXPECT_TRUE(script.dialogs.empty());
        EXPECT_TRUE(script.asked.empty());
        EXPECT_EQ(caption, CString(L"Save file on close"));
        EXPECT_EQ(message, CString(L"Do you want to save modified left and right files?"));
        // The bytes on disk are compared in full, so an unticked side must still hold its old text
        // and a ticked one the typed letter in front.
        EXPECT_EQ(ReadBytes(leftPath), c.leftSaved ? std::string("Lalpha\nbeta one\ngamma\n") : std::string(kLeft));
        EXPECT_EQ(ReadBytes(rightPath), c.rightSaved ? std::string("Ralpha\nbeta two\ngamma\n") : std::string(kRight));
        EXPECT_EQ(!::IsWindow(tab), c.closed);
        // Only the cancelled case comes in here. Its flags are cleared, so that the second close
        // goes through without a dialog.
        if (::IsWindow(tab)) {
            doc->GetLeftBuffer()->SetModified(false);
            doc->GetRightBuffer()->SetModified(false);
            frame->SendMessage(WM_CLOSE);
            ui().Pump();
        }
        frame = nullptr;
    }
}

TEST_F(DiffFrameCommandsTest, TheTitleMarksAModifiedSide)
{
    Open();
    // Sent by hand, because the title is brought up to date in the idle update and the test does
    // not wait for one. The same is done again after the edit.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    const CString before = frame->GetDocumentName(nullptr);
    EXPECT_EQ(before.Find(L"*"), -1) << before.GetString();
    TypeAt(0, 0, L"X");
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    const CString after = frame->GetDocumentName(nullptr);
    EXPECT_NE(after.Find(L"*"), -1) << after.GetString();
}

TEST_F(DiffFrameCommandsTest, TheTabsKeysReachItsCommands)
{
    Open();
    View(0)->SetFocus();
    ui().Pump();
    constexpr int kKeyF2 = 0x01000031;
    // Pressed as a key and not sent as a command, so the tab's key table is tested along with the
    // handler. The focus has to be in the tab for that.
    ui().Key(kKeyF2);
    EXPECT_EQ(State(ID_EDIT_EDITABLE).check, 0) << "F2 locks editing";
    ui().Key(kKeyF2);
    EXPECT_EQ(State(ID_EDIT_EDITABLE).check, 1);

    ui().Key('F', dyvex::test::kCtrl);
    ASSERT_NE(frame->GetFindDialog(), nullptr) << "Ctrl+F opens the find window";
    EXPECT_EQ(frame->GetFindDialog()->GetMode(), CDlgFindText::kModeFind);
    // The find window is open now. The focus goes back to the view, so that Ctrl+H is pressed in
    // the tab and not in that window.
    View(0)->SetFocus();
    ui().Pump();
    ui().Key('H', dyvex::test::kCtrl);
    EXPECT_EQ(frame->GetFindDialog()->GetMode(), CDlgFindText::kModeReplace);

    View(0)->SetFocus();
    ui().Pump();
    bool asked = false;
    script.dialogs.push_back([&](dyvex::DialogRequest&) {
        // Just notes that a dialog came. Cancel closes it without moving the caret.
        asked = true;
        return IDCANCEL;
    });
    ui().Key('G', dyvex::test::kCtrl);
    EXPECT_TRUE(asked) << "Ctrl+G opens Go To Line";
}

// The editing keys typed in the find window's field are the field's: Ctrl+Z, Ctrl+A,
// Ctrl+X and Ctrl+V there undo, select, cut and paste in the field, not in the file
// being searched, whose edit stays and whose selection does not move.
TEST_F(DiffFrameCommandsTest, EditingKeysInTheFindWindowStayInItsField)
{
    Open();
    // An edit in the file that a misdirected Ctrl+Z would take back. Without it, undo in the wrong
    // place would leave no trace.
    TypeAt(0, 0, L"1");
    ASSERT_EQ(Line(0, 0), CString(L"1alpha"));
    ui().Key('F', dyvex::test::kCtrl);
    CDlgFindText* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    // The search box is a combo box as well, so the keys and the selection messages concern its
    // child edit field.
    HWND box = ::GetDlgItem(dialog->m_hWnd, IDC_FIND_WHAT);
    HWND edit = ::GetWindow(box, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    ::SetFocus(edit);
    ui().Pump();
    ::SetWindowTextW(box, L"");
    ui().Type(L"xyz");
    auto fieldText = [&] {
        CString text;
        dialog->GetDlgItemText(IDC_FIND_WHAT, text);
        return text;
    };
    // Gives the selection as text, such as 0-3 for all of xyz, so that one comparison covers both
    // ends and a failure shows them.
    auto fieldSelection = [&] {
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return std::to_string(start) + "-" + std::to_string(end);
    };
    ASSERT_EQ(W(fieldText()), L"xyz");
    CPoint viewStart, viewEnd;
    // Remembered before Ctrl+A, to show afterwards that the selection in the file did not move.
    View(0)->GetSelection(viewStart, viewEnd);

    ui().Key('A', dyvex::test::kCtrl);
    EXPECT_EQ(fieldSelection(), "0-3") << "Ctrl+A selects the field's text";
    CPoint start, end;
    View(0)->GetSelection(start, end);
    EXPECT_TRUE(start == viewStart && end == viewEnd) << "and not the file's";

    ui().Key('X', dyvex::test::kCtrl);
    EXPECT_EQ(W(fieldText()), L"") << "Ctrl+X cuts from the field";
    ui().Key('V', dyvex::test::kCtrl);
    // The field is empty after the cut. The first paste gives xyz, and the second adds it again
    // behind the caret.
    ui().Key('V', dyvex::test::kCtrl);
    EXPECT_EQ(W(fieldText()), L"xyzxyz") << "Ctrl+V pastes into the field";

    ui().Key('Z', dyvex::test::kCtrl);
    ui().Key('Y', dyvex::test::kCtrl);
    // Only the file is checked after these two keys. What the field makes of them is left open.
    EXPECT_EQ(Line(0, 0), CString(L"1alpha")) << "Ctrl+Z and Ctrl+Y leave the file's edit alone";
    EXPECT_TRUE(doc->GetLeftBuffer()->IsModified());
    EXPECT_FALSE(doc->GetRightBuffer()->IsModified());
}

TEST_F(DiffFrameCommandsTest, TheFindWindowShowsOnlyWithItsTab)
{
    Open();
    CDiffFrame* first = frame;
    Command(ID_EDIT_FIND);
    CDlgFindText* dialog = first->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsWindowVisible());
    // Opening a second tab makes the first inactive. The find window belongs to the first and has
    // to hide, but not to close: the same pointer is used again below.
    Open();
    ASSERT_NE(frame, first);
    EXPECT_FALSE(dialog->IsWindowVisible()) << "hidden while another tab is active";
    Main()->MDIActivate(first);
    ui().Pump();
    EXPECT_TRUE(dialog->IsWindowVisible()) << "back with its tab";
}

TEST_F(DiffFrameCommandsTest, TheEndOfTheBlocksClosesATabOnlyWhenOthersRemain)
{
    Open();
    CDiffFrame* only = frame;
    // The first tab is alone at this moment, and the same message that closes a tab further down
    // must leave it open.
    only->SendMessage(kMsgCloseAtEndOfBlocks);
    ui().Pump();
    EXPECT_TRUE(::IsWindow(only->m_hWnd)) << "the last compare stays";
    Open();
    const HWND second = frame->m_hWnd;
    frame->SendMessage(kMsgCloseAtEndOfBlocks);
    ui().Pump();
    EXPECT_FALSE(::IsWindow(second));
    EXPECT_TRUE(::IsWindow(only->m_hWnd));
    // The second frame is gone with its window, so frame goes back to the tab that is still there
    // for TearDown.
    frame = only;
}

TEST_F(DiffFrameCommandsTest, RefreshKeepsTheCaretOfTheActiveView)
{
    Open("a\nb\nc\nd\ne\n", "a\nb\nC\nd\ne\n");
    // Column 1 of row 3, behind the d and below the changed row. A refresh that sent the caret to
    // the start or to the first difference would be noticed.
    FocusCaret(1, CPoint(1, 3));
    // Nothing was edited, so the refresh reads the files again without a question.
    Command(ID_REFRESH);
    EXPECT_EQ(View(1)->GetCursorPos(), CPoint(1, 3));
    EXPECT_EQ(View(0)->GetCursorPos().y, 3) << "the other view follows";
    EXPECT_EQ(frame->GetActiveView(), View(1));
}

TEST_F(DiffFrameCommandsTest, SelectCompareModeNeedsItsToolbarBox)
{
    Open();
    script.answers = {IDOK};
    // Sent while the focus is not in the toolbar's box. The command then has no choice to read,
    // shows a message and leaves the compare as it is.
    Command(ID_COMPARE_SELECT_MODE);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(W(script.asked[0]), L"Show \"Set Active Configuration\" dialog....");
    EXPECT_FALSE(doc->IsCodeOriented());
}

TEST_F(DiffFrameCommandsTest, TheToolbarModeBoxSwitchesAndFollowsTheTab)
{
    std::optional<CFakeLanguageLookup> lookup(std::in_place);
    ASSERT_TRUE(lookup->Load(SourceDataPath("data/language/setting.txt")));
    const TLanguageRecord* cpp = lookup->FindFileType(LANG_CPP);
    Open("int f()\n{\n    return 1;\n}\n", "int f()\n{\n    return 2;\n}\n", ".c");
    ASSERT_TRUE(doc->OpenDocs(leftPath, rightPath, cpp, true));
    ui().Pump();
    // The toolbar can hold several buttons for one command. The loop below walks them and stops at
    // the first that is a combo box.
    CObList buttons;
    CMFCToolBar::GetCommandButtons(ID_COMPARE_SELECT_MODE, buttons);
    CMFCToolBarComboBoxButton* box = nullptr;
    for (POSITION pos = buttons.GetHeadPosition(); pos && !box;)
        box = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(pos));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetComboBox(), nullptr);
    // The box takes the tab's mode in the idle update. Item 1 stands for the code compare and item
    // 0 for the text compare.
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(box->GetCurSel(), 1) << "the box shows the tab's code compare";

    // The box needs the focus before the command is sent. The test above sends the same command
    // without it and gets just a message.
    box->GetComboBox()->SetFocus();
    ui().Pump();
    // FALSE keeps the box from sending its command on its own, so the switch happens once, by the
    // next statement.
    box->SelectItem(0, FALSE);
    Command(ID_COMPARE_SELECT_MODE);
    EXPECT_FALSE(doc->IsCodeOriented());
    EXPECT_TRUE(script.asked.empty());

    // An edit is asked about before the files are read again; No keeps it all.
    ASSERT_TRUE(doc->OpenDocs(leftPath, rightPath, cpp, true));
    ui().Pump();
    TypeAt(0, 0, L"X");
    box->GetComboBox()->SetFocus();
    ui().Pump();
    box->SelectItem(0, FALSE);
    // No has to keep three things: the typed X, the code compare and, after the next update, the
    // item shown in the box.
    script.answers = {IDNO};
    Command(ID_COMPARE_SELECT_MODE);
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_NE(script.asked[0].Find(L"unsaved content will be lost"), -1) << script.asked[0].GetString();
    EXPECT_EQ(W(Line(0, 0)), L"Xint f()");
    EXPECT_TRUE(doc->IsCodeOriented());
    // The focus leaves the box before the update. Item 0 was chosen and refused, so the box has to
    // return to 1.
    View(0)->SetFocus();
    ui().Pump();
    frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(box->GetCurSel(), 1) << "back to the tab's mode";
}

TEST_F(DiffFrameCommandsTest, ThePathBoxOfTheFocusedSideIsHighlighted)
{
    Open();
    // Right, left and right again, so that for both boxes the highlight is seen to go on as well
    // as off.
    struct Case {
        int side;
        bool left, right;
    } cases[] = {{1, false, true}, {0, true, false}, {1, false, true}};
    for (const Case& c : cases) {
        View(c.side)->SetFocus();
        ui().Pump();
        frame->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        EXPECT_EQ(frame->GetPathBox(true).GetBrowseControl()->GetHighlight() != FALSE, c.left) << c.side;
        EXPECT_EQ(frame->GetPathBox(false).GetBrowseControl()->GetHighlight() != FALSE, c.right) << c.side;
    }
}

TEST_F(DiffFrameCommandsTest, DiffLinesAreTheChangedAndOneSidedRows)
{
    // Lined up, the texts make five rows: same, old beside new, gone with nothing beside it, same,
    // and added with nothing on the left. Rows 1, 2 and 4 are differences.
    Open("same\nold\ngone\nsame\n", "same\nnew\nsame\nadded\n");
    // The numbers -1 and 1000 lie outside the five rows. They have to give false and not read past
    // the end.
    struct Case {
        int line;
        bool diff;
    } cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {1000, false}};
    // Rows: same, changed, left only, same, right only.
    for (const Case& c : cases)
        EXPECT_EQ(frame->IsDiffLine(c.line), c.diff) << c.line;
}

TEST_F(DiffFrameCommandsTest, TheStatusBarShowsTheActiveTabsCount)
{
    // Two separate changed lines with an equal one between them, against one changed line in the
    // default texts of the second tab.
    Open("a\nb\nc\nd\ne\n", "a\nB\nc\nD\ne\n");
    CDiffFrame* two = frame;
    const int twoBlocks = two->GetMergeDoc()->GetDiffBlockCount();
    Open();
    const int oneBlock = doc->GetDiffBlockCount();
    // With equal counts the checks below would pass even if the status bar never changed.
    ASSERT_NE(twoBlocks, oneBlock);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TOTAL_DIFF), oneBlock);
    Main()->MDIActivate(two);
    ui().Pump();
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TOTAL_DIFF), twoBlocks) << "the count of the tab shown";
    Main()->MDIActivate(frame);
    ui().Pump();
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TOTAL_DIFF), oneBlock);
}

// A wrapped view has nothing to scroll sideways: its bar stays, disabled (range 0, page
// 0, position 0), and unwrapped it scrolls the wide line again.
TEST_F(DiffFrameCommandsTest, WordWrapLeavesTheHorizontalBarDisabledAndGivesItBack)
{
    // 400 characters, meant to be wider than a pane, so that the unwrapped view has something to
    // scroll.
    const std::string wide(400, 'w');
    const std::string left = "alpha\n" + wide + " one\ngamma\n", right = "alpha\n" + wide + " two\ngamma\n";
    Open(left.c_str(), right.c_str());
    const bool wrapAtOpen = doc->GetWordWrap();
    // The wrap state at opening may be either. Toggling to the opposite and back covers both
    // states whatever it was and leaves the setting as found.
    for (bool wrap : {!wrapAtOpen, wrapAtOpen}) {
        Command(ID_VIEW_WORD_WRAP);
        ASSERT_EQ(doc->GetWordWrap(), wrap);
        for (int side : {0, 1}) {
            CCodeMergeView* view = View(side);
            SCROLLINFO si{};
            si.cbSize = sizeof(si);
            view->GetScrollInfo(SB_HORZ, &si, SIF_RANGE | SIF_PAGE | SIF_POS);
            if (wrap) {
                EXPECT_EQ(si.nMax, 0) << side;
                EXPECT_EQ(si.nPage, 0u) << side;
                EXPECT_EQ(si.nPos, 0) << side;
            } else {
                // nMax is the last position and counts too, so the range holds nMax + 1 positions.
                // The bar can scroll only if that is more than one page.
                EXPECT_GT(si.nMax + 1, static_cast<int>(si.nPage)) << side << ": the wide line scrolls again";
            }
        }
    }
}

// One edit of the saved text and its undo, on the second line of the left side.
struct TUndoneEdit {
    const char* what;
    // 0 means that no command is sent and the typed character below is used instead.
    UINT command; // or a typed character
    wchar_t typed;
};

void DiffFrameCommandsTest::ExpectNoChangeBarAfterUndo(const TUndoneEdit& c)
{
    Open();
    // The caret goes to the start of beta one, the line that differs, so the undo is tried on a
    // row that is already marked as a difference.
    CCodeMergeView* view = FocusCaret(0, CPoint(0, 1));
    if (c.command == ID_EDIT_CUT)
        view->CVxTextView::SetSelection(CPoint(0, 1), CPoint(0, 2), false);
    ui().Pump();
    if (c.command)
        Command(c.command);
    else
        view->SendMessage(WM_CHAR, c.typed, 0);
    ui().Pump();
    CCodeTextBuffer* buffer = doc->GetLeftBuffer();
    // Without a real edit the undo would have nothing to do, and the checks after it would pass
    // for no reason.
    ASSERT_TRUE(buffer->IsModified()) << c.what;
    Command(ID_EDIT_UNDO);
    std::string text;
    for (int line = 0; line < buffer->GetTextLineCount(); ++line)
        text += dyvex::WideToUtf8(CString(buffer->GetLineText(line)).StdString()) + "\n";
    // Compares just the length of the saved text, 21 characters. The loop ends each line with a
    // line feed, so an empty last line in the buffer would add one more.
    EXPECT_EQ(text.substr(0, std::strlen(kLeft)), std::string(kLeft)) << c.what;
    // The flags are looked at twice, in the buffer by text line and in the view by row, since the
    // bar is drawn for rows and these can outnumber the lines.
    for (int line = 0; line < buffer->GetTextLineCount(); ++line)
        EXPECT_EQ(buffer->GetTextLineFlags(line) & (kLineChanged | kLineChangedSaved), 0u)
            << c.what << ", line " << line;
    for (int row = 0; row < view->GetLineCount(); ++row)
        EXPECT_EQ(view->GetLineFlags(row, 0) & (kLineChanged | kLineChangedSaved), 0u)
            << c.what << ", row " << row;
    // Each case in a tab of its own; what is left unsaved asks nothing at the end.
    buffer->SetModified(false);
    // Leaves both sides unmodified, since the next case opens another tab and TearDown sees only
    // the last one.
    doc->GetRightBuffer()->SetModified(false);
}

TEST_F(DiffFrameCommandsTest, AnEditUndoneBackToTheSavedTextLeavesNoChangeBar)
{
    // A character changes one line, while Enter splits it in two. Undo then has to join the lines
    // again and clear the flags of both.
    const TUndoneEdit cases[] = {
        {"typed character", 0, L'x'},
        {"new line", 0, L'\r'},
    };
    for (const TUndoneEdit& c : cases)
        ExpectNoChangeBarAfterUndo(c);
}

TEST_F(DiffFrameCommandsTest, FindNextWithTheWindowKeptOpenMovesTheCaretPanes)
{
    // At 0 the find window stays open after a match, which is the situation this test is about.
    Options().GeneralFindAutoClose = 0;
    Open("alpha\nbeta one\ngamma\n  target here\n", "alpha\nbeta two\ngamma\n  target here\n");
    CCodeMergeView* view = FocusCaret(0, CPoint(0, 0));
    Command(ID_EDIT_FIND);
    CDlgFindText* dialog = frame->GetFindDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->SetDlgItemText(IDC_FIND_WHAT, L"target");
    // IDOK is the find window's default button, so this is one search step from the caret at the
    // start of the file.
    dialog->SendMessage(WM_COMMAND, IDOK, 0);
    ui().Pump();
    ASSERT_EQ(frame->GetFindDialog(), dialog) << "kept open";
    ASSERT_EQ(view->GetCursorPos(), CPoint(8, 3)) << "the caret ends the match";
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), 4);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_TEXT_LINE), 4);
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_COLUMN), 9);
}

} // namespace
