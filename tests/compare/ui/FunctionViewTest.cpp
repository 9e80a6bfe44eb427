// The program's main frame with its real function view and a code compare tab
// offscreen: the pane lists the tab's sections side by side and lets go of a closed tab;
// filters and sorting; Copy to Left and Copy to Right copy the way their names say
// whichever tree is active, checked on the document's text; a deleted section's text
// goes once and a second delete removes nothing; a double-click shows the section; Copy
// Header; and the Go to Section dialog's look-up with and without an expression.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/3WayMergeDoc.h"
#include "compare/CodeMergeDoc.h"
#include "compare/SectionNameText.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareWindows.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DlgGoToSection.h"
#include "compare/ui/FunctionView.h"
#include "parse/CodeDomain.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/HostedProgram.h"

using dyvex::test::UiTestHarness;

namespace {

// gtest prints and compares narrow strings here, so wide texts are turned into UTF-8 before they
// meet the literals in the expectations.
std::string Utf8(const CString& text) { return dyvex::WideToUtf8(text.StdString()); }

// Row texts are compared in the form SectionNameText gives them, not as the tree stores them, so
// the expected strings must be written in that form.
std::string Name(const CString& text) { return SectionNameText(text); }

// Three functions on each side: one the same, one changed, one on each side only.
const char* const kLeft = "int same()\n{\n    return 1;\n}\n"
                          "int changed()\n{\n    return 2;\n}\n"
                          "int leftOnly()\n{\n    return 3;\n}\n";
const char* const kRight = "int same()\n{\n    return 1;\n}\n"
                           "int changed()\n{\n    return 20;\n}\n"
                           "int rightOnly()\n{\n    return 4;\n}\n";

// Drives the pane as a user would: OpenTab loads a pair of files as C++, Select makes one tree
// active with one row, Command sends a request to the pane, and the results are read back with
// LeftRows, RightRows and Text. Each helper that triggers work pumps the message loop before it
// returns, so a test can check straight afterwards.
class FunctionViewTest : public FunctionPaneProgramTest {
protected:
    void SetUp() override
    {
        // ASSERT_TRUE leaves only SetUp itself, and ASSERT_NO_FATAL_FAILURE does the same when the
        // base set-up fails, so the settings below are touched only once the program is up.
        ASSERT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt")));
        ASSERT_NO_FATAL_FAILURE(FunctionPaneProgramTest::SetUp());
        if (CAppSettings* s = GetAppSettings()) {
            s->GFVFM = 1;
            // The layout test counts on starting from 0: its first toggle must give 1 and its
            // second 0 again.
            s->GeneralFuncViewLayoutMode = 0;
            s->GeneralDclkFvNameGotoDiff = 1;
        }
    }
    CFunctionView* Pane() const { return FunctionPane(); }

    CString Write(const std::string& name, const char* text)
    {
        CString path = dyvex::GetPrivateTempFolder() + CString(name.c_str());
        // The stream is a temporary that dies at the end of the statement, so the file is flushed
        // and closed before its path is handed out. Binary mode keeps each \n as one byte, and a
        // second call with the same name overwrites the first file.
        std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
        return path;
    }
    // A new compare tab comparing the two texts as C++ with sections paired by name.
    CDiffFrame* OpenTab(const char* left = kLeft, const char* right = kRight, const std::string& tag = "",
                        TCompareMode mode = COMPARE_MODE_SAME_NAME_LEFT)
    {
        // File names are built from the running test's name and the tag, so a test that opens
        // several tabs keeps their files apart with different tags. Tag "0" in a test called X
        // gives X0_l.cpp and X0_r.cpp.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const CString l = Write(test + tag + "_l.cpp", left);
        const CString r = Write(test + tag + "_r.cpp", right);
        // The pair is opened as a plain text compare first and then loaded again below with the
        // C++ file type. A null result means the tab did not open or is not the active one, so
        // callers assert on it before using the frame.
        if (!Main()->OpenTwoWayCompare(l, r, kCompareTextFiles, nullptr, FALSE, 0, 0))
            return nullptr;
        ui().Pump();
        auto* frame = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
        if (!frame)
            return nullptr;
        CCodeMergeDoc* doc = frame->GetMergeDoc();
        // The mode is set before OpenDocs, so the load that finds the sections already runs under
        // it.
        doc->SetCompareMode(mode);
        // An ASSERT cannot stand here because it returns without a value and this function returns
        // a pointer. A failed load therefore marks the test as failed, but the frame is still
        // returned.
        EXPECT_TRUE(doc->OpenDocs(l, r, m_lookup.FindFileType(LANG_CPP), true));
        ui().Pump();
        return frame;
    }
    // The rows of a tree, pre-order, indented two blanks per level.
    static std::string Rows(CTreeCtrl* tree)
    {
        std::string out;
        // An explicit stack takes the place of recursion; each entry carries its depth for the
        // indent. An empty tree has no root item, so the result is the empty string.
        std::vector<std::pair<HTREEITEM, int>> stack;
        for (HTREEITEM r = tree->GetRootItem(); r; r = tree->GetNextSiblingItem(r))
            stack.push_back({r, 0});
        // The last entry is popped first, so the roots are reversed to bring the first one out
        // first.
        std::reverse(stack.begin(), stack.end());
        while (!stack.empty()) {
            auto [item, depth] = stack.back();
            stack.pop_back();
            out += std::string(2 * depth, ' ') + Name(tree->GetItemText(item)) + "\n";
            std::vector<std::pair<HTREEITEM, int>> children;
            for (HTREEITEM c = tree->GetChildItem(item); c; c = tree->GetNextSiblingItem(c))
                children.push_back({c, depth + 1});
            // Children go on in reverse for the same reason, and on top of the remaining siblings,
            // so a row's whole subtree is written before the next row. A class with one member
            // gives "class Shape\n  area()\n".
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
        return out;
    }
    std::string LeftRows() const { return Rows(Pane()->GetLeftTree()); }
    std::string RightRows() const { return Rows(Pane()->GetRightTree()); }
    // The row whose text begins with the name, in the tree of the side.
    HTREEITEM Row(bool left, const std::string& name) const
    {
        CMultiTreeEx* tree = left ? Pane()->GetLeftTree() : Pane()->GetRightTree();
        // Only top-level rows are searched, and the first match wins. rfind with position 0 tests
        // the beginning alone, so "same" finds "same( )" but "Only" does not find "leftOnly( )".
        for (HTREEITEM r = tree->GetRootItem(); r; r = tree->GetNextSiblingItem(r))
            if (Name(tree->GetItemText(r)).rfind(name, 0) == 0)
                return r;
        return nullptr;
    }
    // Makes the side's tree the active one with just that row selected.
    void Select(bool left, const std::string& name)
    {
        CMultiTreeEx* tree = left ? Pane()->GetLeftTree() : Pane()->GetRightTree();
        CMultiTreeEx* other = left ? Pane()->GetRightTree() : Pane()->GetLeftTree();
        // The other tree is deactivated and cleared first. Requests work on the active tree and
        // its selection, so a row left selected opposite could change what a command does.
        other->Deactivate(FALSE);
        other->SelectAll(FALSE);
        tree->Activate(FALSE);
        tree->SelectAll(FALSE);
        HTREEITEM row = Row(left, name);
        // A failed ASSERT leaves only this helper, not the test that called it: the test goes on
        // with the trees cleared and this side active.
        ASSERT_NE(row, nullptr) << name;
        tree->SelectItem(row);
        // The selected bit is set explicitly besides moving the current item, because these trees
        // can hold several selected rows and the tests read the selection from that bit.
        tree->SetItemState(row, TVIS_SELECTED, TVIS_SELECTED);
        ui().Pump();
    }
    void Command(UINT id)
    {
        // The command goes to the pane directly, not through the main frame, and the pump lets
        // messages posted by its handler run before the test looks at the result.
        Pane()->SendMessage(WM_COMMAND, id, 0);
        ui().Pump();
    }
    static std::string Text(CCodeTextBuffer* buffer)
    {
        std::string out;
        // Every line gets a single \n, the last one too, so the result need not equal the file
        // byte for byte. Compare it with another result of this function, or check a beginning or
        // a part of it.
        for (int line = 0; line < buffer->GetTextLineCount(); ++line)
            out += Utf8(CString(buffer->GetLineText(line))) + "\n";
        return out;
    }

    // Answers each message box with OK and keeps its text, so an unexpected box cannot block a
    // test and an expected one can be checked. As a member of the fixture it is in place before
    // SetUp and stays until after TearDown.
    struct NoQuestions : dyvex::IModalResponder {
        NoQuestions() : scope(*this) {}
        int OnMessageBox(const CString& text, const CString&, UINT) override
        {
            asked.push_back(Utf8(text));
            return IDOK;
        }
        std::vector<std::string> asked;
        // Declared after asked, so it is built later and destroyed earlier: the list exists for as
        // long as this scope does.
        dyvex::ScopedResponder scope;
    } m_questions;
    CFakeLanguageLookup m_lookup;
};

TEST_F(FunctionViewTest, ThePaneListsTheSectionsOfTheActiveTabAndLetsGoOfAClosedOne)
{
    // A text compare stays open, so closing the code compare does not end the program.
    ASSERT_TRUE(Main()->OpenTwoWayCompare(Write("keep_l.txt", "a\n"), Write("keep_r.txt", "b\n"), kCompareTextFiles,
                                          nullptr, FALSE, 0, 0));
    ui().Pump();
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Pane()->GetMergeDoc(), frame->GetMergeDoc());
    // An underscore is the placeholder for a section the side does not have. Row three pairs
    // leftOnly with a placeholder and row four does the reverse, so both trees have four rows and
    // matching rows stand side by side.
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\nleftOnly( )\n_\n");
    EXPECT_EQ(RightRows(), "same( )\nchanged( )\n_\nrightOnly( )\n");

    frame->SendMessage(WM_CLOSE);
    ui().Pump();
    // The tab still open is a text compare, which gives the pane no document, so nothing of the
    // closed one may remain: neither its document, its list nor its rows.
    EXPECT_EQ(Pane()->GetMergeDoc(), nullptr);
    EXPECT_EQ(Pane()->GetLeftList(), nullptr);
    EXPECT_EQ(LeftRows(), "");
    EXPECT_EQ(RightRows(), "");
}

TEST_F(FunctionViewTest, ThePaneFollowsTheActiveTab)
{
    ASSERT_TRUE(Main()->OpenTwoWayCompare(Write("text_l.txt", "a\n"), Write("text_r.txt", "b\n"), kCompareTextFiles,
                                          nullptr, FALSE, 0, 0));
    ui().Pump();
    // The frame is remembered while it is active, since OpenTab makes the new tab the active one.
    CMDIChildWnd* text = Main()->MDIGetActive();
    CDiffFrame* code = OpenTab();
    ASSERT_NE(code, nullptr);
    // Without rows here, the check for an empty tree after the switch would prove nothing.
    ASSERT_NE(LeftRows(), "");
    Main()->MDIActivate(text);
    ui().Pump();
    EXPECT_EQ(LeftRows(), "");
    EXPECT_EQ(Pane()->GetMergeDoc(), nullptr);
    Main()->MDIActivate(code);
    ui().Pump();
    EXPECT_EQ(Pane()->GetMergeDoc(), code->GetMergeDoc());
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\nleftOnly( )\n_\n");
}

TEST_F(FunctionViewTest, SwappingTheSidesSwapsTheTrees)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    // The swap is a request to the compare frame, not to the pane, so this also checks that the
    // pane hears of a change made elsewhere.
    frame->SendMessage(WM_COMMAND, ID_EDIT_SWAP, 0);
    ui().Pump();
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\n_\nrightOnly( )\n");
    EXPECT_EQ(RightRows(), "same( )\nchanged( )\nleftOnly( )\n_\n");
    // The requests still reach the right sections: Copy to Right now copies the former
    // right side's text over the former left side's.
    Select(true, "changed");
    Command(ID_FUNCTION_COPY_TO_RIGHT);
    // After the swap the left buffer holds the text with "return 20;" and the right one the text
    // with "return 2;". Only a copy in the right direction brings "return 20;" into the right
    // buffer, and "return 2;" does not contain it.
    EXPECT_NE(Text(frame->GetMergeDoc()->GetRightBuffer()).find("return 20;"), std::string::npos);
}

TEST_F(FunctionViewTest, ASectionTypedIntoOneSideGetsARowAndAPlaceholderOpposite)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeTextBuffer* buffer = frame->GetMergeDoc()->GetRightBuffer();
    const int last = buffer->GetTextLineCount() - 1;
    CPoint end;
    // The insert is wrapped in an undo group that FlushUndoGroup closes; the rows are read only
    // after that and a pump.
    buffer->BeginUndoGroup(1, false);
    // The text goes in at the end of the last line and begins with its own line break, so the new
    // function starts on a fresh line whether or not that last line is empty.
    ASSERT_TRUE(buffer->InsertText(CPoint(buffer->GetLineLength(last), last), L"\nint fresh()\n{\n    return 5;\n}",
                                   end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    buffer->FlushUndoGroup();
    ui().Pump();
    const std::string right = RightRows();
    const std::string left = LeftRows();
    EXPECT_NE(right.find("fresh( )"), std::string::npos) << right;
    // Row for row: as many rows on each side.
    EXPECT_EQ(std::count(left.begin(), left.end(), '\n'), std::count(right.begin(), right.end(), '\n')) << left;
}

TEST_F(FunctionViewTest, ATextCompareLeavesThePaneEmpty)
{
    // The contents are the same C++ functions as elsewhere, but the files are named .txt and are
    // not loaded again with the C++ type, so the pane has no sections to list.
    const CString l = Write("text_l.txt", kLeft);
    const CString r = Write("text_r.txt", kRight);
    ASSERT_TRUE(Main()->OpenTwoWayCompare(l, r, kCompareTextFiles, nullptr, FALSE, 0, 0));
    ui().Pump();
    EXPECT_EQ(LeftRows(), "");
    EXPECT_EQ(Pane()->GetLeftList(), nullptr);
}

TEST_F(FunctionViewTest, FiltersShowTheirRowsAndTheButtonTheirImage)
{
    ASSERT_NE(OpenTab(), nullptr);
    struct Case {
        UINT command;
        const char* left;
        const char* right;
        // What GetFilterButtonCommand should report afterwards. It equals the command except for
        // the filter that leaves out isolated rows, which shares the image of
        // ID_FUNCTION_LIST_DIFFERENT.
        UINT image;
    } cases[] = {
        {ID_FUNCTION_LIST_ISOLATED, "leftOnly( )\n_\n", "_\nrightOnly( )\n", ID_FUNCTION_LIST_ISOLATED},
        {ID_FUNCTION_LIST_SAME, "same( )\n", "same( )\n", ID_FUNCTION_LIST_SAME},
        {ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED, "changed( )\n", "changed( )\n", ID_FUNCTION_LIST_DIFFERENT},
        {ID_FUNCTION_LIST_ALL, "same( )\nchanged( )\nleftOnly( )\n_\n", "same( )\nchanged( )\n_\nrightOnly( )\n",
         ID_FUNCTION_LIST_ALL},
    };
    // The filters run one after another on the same pane, so each has to replace the one before
    // rather than narrow it further. The last case must bring back all four rows.
    for (const Case& c : cases) {
        Command(c.command);
        EXPECT_EQ(LeftRows(), c.left) << c.command;
        EXPECT_EQ(RightRows(), c.right) << c.command;
        EXPECT_EQ(Pane()->GetFilterButtonCommand(), c.image) << c.command;
    }
}

TEST_F(FunctionViewTest, SortingFollowsTheActiveSideAndOffRestoresTheOrder)
{
    ASSERT_NE(OpenTab(), nullptr);
    // Sorting takes its names from the active side, so the left tree is made active first.
    Select(true, "same");
    Command(ID_FUNCTION_SORT_ALPHABETIC);
    // A placeholder sorts by its counterpart's name: rightOnly's row comes before same.
    EXPECT_EQ(LeftRows(), "changed( )\nleftOnly( )\n_\nsame( )\n");
    EXPECT_EQ(RightRows(), "changed( )\n_\nrightOnly( )\nsame( )\n");
    Select(true, "same");
    // The same command again turns sorting off. The rows return to the order of the text, not to a
    // reversed alphabet.
    Command(ID_FUNCTION_SORT_ALPHABETIC);
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\nleftOnly( )\n_\n");
}

TEST_F(FunctionViewTest, CopyToLeftAndRightCopyTheWayTheirNamesSayWhicheverTreeIsActive)
{
    const std::string same = "int same()\n{\n    return 1;\n}\n";
    struct Case {
        UINT command;
        bool leftTreeActive;
        // Only the side that is written to has an expected text; the other field stays empty and
        // is not compared, because that side must equal its own text from before the command.
        std::string left, right;
    } cases[] = {
        {ID_FUNCTION_COPY_TO_LEFT, true, same + "int changed()\n{\n    return 20;\n}\n", ""},
        {ID_FUNCTION_COPY_TO_LEFT, false, same + "int changed()\n{\n    return 20;\n}\n", ""},
        {ID_FUNCTION_COPY_TO_RIGHT, true, "", same + "int changed()\n{\n    return 2;\n}\n"},
        {ID_FUNCTION_COPY_TO_RIGHT, false, "", same + "int changed()\n{\n    return 2;\n}\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a new tab with its own files, tagged 0 to 3, so a copy made in one case
        // cannot satisfy the next.
        CDiffFrame* frame = OpenTab(kLeft, kRight, std::to_string(n++));
        ASSERT_NE(frame, nullptr);
        CCodeMergeDoc* doc = frame->GetMergeDoc();
        const std::string leftBefore = Text(doc->GetLeftBuffer());
        const std::string rightBefore = Text(doc->GetRightBuffer());
        Select(c.leftTreeActive, "changed");
        Command(c.command);
        const std::string left = Text(doc->GetLeftBuffer());
        const std::string right = Text(doc->GetRightBuffer());
        if (c.command == ID_FUNCTION_COPY_TO_LEFT) {
            // Only the beginning is compared, up to the end of changed: "return 2;" has become
            // "return 20;" while same before it is untouched.
            EXPECT_EQ(left.substr(0, c.left.size()), c.left) << "left tree " << c.leftTreeActive;
            EXPECT_EQ(right, rightBefore);
        } else {
            EXPECT_EQ(right.substr(0, c.right.size()), c.right) << "left tree " << c.leftTreeActive;
            EXPECT_EQ(left, leftBefore);
        }
    }
}

TEST_F(FunctionViewTest, DeleteRemovesASectionsTextOnceAndASecondDeleteRemovesNothing)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    const std::string right = Text(doc->GetRightBuffer());
    Select(true, "changed");
    Command(ID_FUNCTION_DELETE);
    const std::string once = Text(doc->GetLeftBuffer());
    EXPECT_EQ(once.find("return 2;"), std::string::npos);
    // The neighbours on both sides of the deleted function must survive, which catches a range
    // that reaches too far up or down.
    EXPECT_NE(once.find("return 3;"), std::string::npos);
    EXPECT_NE(once.find("return 1;"), std::string::npos);
    EXPECT_EQ(Text(doc->GetRightBuffer()), right);

    // The section's left side is now empty: deleting it again changes nothing.
    if (Row(true, "changed"))
        Select(true, "changed");
    // If the row is no longer listed, nothing is selected anew and the command runs with whatever
    // selection the trees have. The texts must stay as they are in either case.
    Command(ID_FUNCTION_DELETE);
    EXPECT_EQ(Text(doc->GetLeftBuffer()), once);
    EXPECT_EQ(Text(doc->GetRightBuffer()), right);
}

TEST_F(FunctionViewTest, DeletingAOneSidedSectionRemovesItsRowsFromBothTrees)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    Select(true, "leftOnly");
    Command(ID_FUNCTION_DELETE);
    EXPECT_EQ(Text(frame->GetMergeDoc()->GetLeftBuffer()).find("leftOnly"), std::string::npos);
    EXPECT_EQ(LeftRows().find("leftOnly"), std::string::npos);
    // With its only text gone the pair itself disappears, so the right tree loses the placeholder
    // that stood opposite leftOnly: four rows become three on each side.
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\n_\n");
    EXPECT_EQ(RightRows(), "same( )\nchanged( )\nrightOnly( )\n");
}

TEST_F(FunctionViewTest, ADoubleClickShowsTheSectionAndMakesItsFirstDifferenceCurrent)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    // The current block is cleared first, so an index of 0 or more further down can only come from
    // the activation.
    doc->SetCurrentBlock(-1, -1, false, true);
    Select(false, "rightOnly");
    // An lParam of 0 puts the click at client point (0, 0). The message sent to the pane next asks
    // for the activation directly, with the row that Select has picked.
    Pane()->GetRightTree()->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    Pane()->SendMessage(WM_ENTITY_ACTIVATE, 0, 0);
    ui().Pump();
    int pairIndex = -1, blockIndex = -1;
    doc->GetCurrentBlock(pairIndex, blockIndex);
    ASSERT_GE(pairIndex, 0);
    CObjectPair* pair = doc->GetDiffPair(pairIndex);
    ASSERT_NE(pair, nullptr);
    // Of the four functions only rightOnly has an object on the right and none on the left, so
    // these two checks identify the pair without its name.
    ASSERT_NE(GetPairSideObject(pair, false), nullptr);
    EXPECT_EQ(GetPairSideObject(pair, true), nullptr);

    // An identical section is shown without a current block.
    doc->SetCurrentBlock(-1, -1, false, true);
    Select(true, "same");
    Pane()->SendMessage(WM_ENTITY_ACTIVATE, 0, 0);
    ui().Pump();
    doc->GetCurrentBlock(pairIndex, blockIndex);
    EXPECT_EQ(pairIndex, -1);
    // same is the first function of the file, so showing it puts the caret on row 0.
    EXPECT_EQ(frame->GetLeftView()->GetCursorPos().y, 0);
}

TEST_F(FunctionViewTest, TheCaretInTheRightViewSelectsItsSectionInTheRightTree)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    frame->SetActiveView(frame->GetRightView());
    // The screen row of right line 9, inside rightOnly.
    int row = -1;
    // Screen rows and text lines differ wherever the compare inserts rows to keep the sides level,
    // so the row is searched for and not assumed to be 9.
    for (int r = 0; r < doc->GetRightBuffer()->GetScreenLineCount(); ++r)
        if (doc->GetRightBuffer()->ScreenLineToTextLine(r) == 9)
            row = r;
    ASSERT_GE(row, 0);
    // The message carries a screen row, not a text line, and goes to the frame with the right view
    // active, which decides the tree that gets the selection.
    frame->SendMessage(WM_VIEW_CURSOR_LINE, static_cast<WPARAM>(row), 0);
    ui().Pump();
    CMultiTreeEx* right = Pane()->GetRightTree();
    ASSERT_NE(right->GetFirstSelectedItem(), nullptr);
    EXPECT_EQ(Name(right->GetItemText(right->GetFirstSelectedItem())), "rightOnly( )");
    EXPECT_EQ(Pane()->GetLeftTree()->GetFirstSelectedItem(), nullptr);
}

TEST_F(FunctionViewTest, CopyHeaderPutsTheSelectedSectionsAndAClassWithBraces)
{
    ASSERT_NE(OpenTab(), nullptr);
    // Two leaf sections: their headers, one per line.
    CMultiTreeEx* left = Pane()->GetLeftTree();
    Select(true, "same");
    // The second row is added through its state bit, because another call of Select would clear
    // the first one.
    left->SetItemState(Row(true, "changed"), TVIS_SELECTED, TVIS_SELECTED);
    EXPECT_EQ(Name(Pane()->BuildHeaderText(left)), "same( ) \r\nchanged( )");

    // A class with members: its header, then the braces.
    auto* l = new CEntityList;
    auto* r = new CEntityList;
    auto* shape = new CEntityItem(L"class Shape");
    auto* other = new CEntityItem(L"class Shape");
    shape->AddChild(new CEntityItem(L"area()"));
    other->AddChild(new CEntityItem(L"area()"));
    // The two items are linked as counterparts before the lists reach the pane, so they share one
    // row instead of each facing a placeholder.
    shape->PairWith(other);
    shape->kind = other->kind = 0;
    l->AddRoot(shape);
    r->AddRoot(other);
    // The lists made here replace those of the open tab, and the test does not delete them or
    // their items afterwards. RefreshTrees is needed before the rows show the new lists.
    Pane()->SetEntityLists(l, r);
    Pane()->RefreshTrees();
    ASSERT_EQ(LeftRows(), "class Shape\n  area()\n");
    Select(true, "class Shape");
    // The braces follow the class header on lines of their own, and the member area() is not
    // written between them.
    EXPECT_EQ(Utf8(Pane()->BuildHeaderText(left)), "class Shape\r\n{\r\n}");
}

TEST_F(FunctionViewTest, TheContextMenuOffersTheCopyOfTheActiveTreesDirection)
{
    ASSERT_NE(OpenTab(), nullptr);
    Select(true, "changed");
    // Only the first entry is checked: with the left tree active it copies to the right, with the
    // right tree active to the left.
    EXPECT_EQ(Pane()->BuildContextMenuItems().front().first, static_cast<UINT>(ID_FUNCTION_COPY_TO_RIGHT));
    Select(false, "changed");
    EXPECT_EQ(Pane()->BuildContextMenuItems().front().first, static_cast<UINT>(ID_FUNCTION_COPY_TO_LEFT));
}

TEST_F(FunctionViewTest, FindingAPatternSelectsTheSectionInTheTreeThatHasIt)
{
    ASSERT_NE(OpenTab(), nullptr);
    Select(true, "same");
    // The pattern may match inside a name. Of all the rows only rightOnly contains "ght", so the
    // search has to leave the active left tree and select in the right one.
    ASSERT_TRUE(Pane()->FindByPattern(L"ght"));
    CMultiTreeEx* right = Pane()->GetRightTree();
    const HTREEITEM selected = right->GetFirstSelectedItem();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(Name(right->GetItemText(selected)), "rightOnly( )");
    EXPECT_FALSE(Pane()->FindByPattern(L"nowhere"));
}

TEST_F(FunctionViewTest, ADiffmarkIsSetOnASectionOnce)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    Select(true, "changed");
    Command(ID_MERGE_DIFFMARK);
    EXPECT_EQ(frame->GetMergeDoc()->GetDiffmarkMap().size(), 1u);
    // Asking again neither adds a second mark nor removes the first: the map still has one entry.
    Command(ID_MERGE_DIFFMARK);
    EXPECT_EQ(frame->GetMergeDoc()->GetDiffmarkMap().size(), 1u);
}

TEST_F(FunctionViewTest, AlignToThenAPickInTheOtherTreeAlignsTheTwoSections)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    // Gives the first screen row that shows the text line, or -1 when no row does.
    auto rowOfLine = [](CCodeTextBuffer* buffer, int line) {
        for (int r = 0; r < buffer->GetScreenLineCount(); ++r)
            if (buffer->ScreenLineToTextLine(r) == line)
                return r;
        return -1;
    };
    // leftOnly starts on left line 8, rightOnly on right line 8: two rows apart.
    ASSERT_NE(rowOfLine(doc->GetLeftBuffer(), 8), rowOfLine(doc->GetRightBuffer(), 8));
    Select(true, "leftOnly");
    // This only starts the alignment: the left section is chosen and the pane waits, with
    // IsAligning true, for a pick in the other tree.
    Command(ID_FUNCTION_ALIGN_TO);
    ASSERT_TRUE(Pane()->IsAligning());
    // The pick in the right tree keeps the left tree's selection.
    CMultiTreeEx* right = Pane()->GetRightTree();
    // Select cannot be used for this pick, as it would clear the left selection and leave the
    // alignment with one section instead of two.
    Pane()->GetLeftTree()->Deactivate(FALSE);
    right->Activate(FALSE);
    right->SelectItem(Row(false, "rightOnly"));
    Pane()->GetRightTreeView()->SetFocus();
    ASSERT_NE(Pane()->GetLeftTree()->GetSingleSelectedItem(), nullptr);
    // The pane reads the pick from the trees' selection, which is already in place, so the
    // position in lParam does not matter to the test.
    Pane()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ui().Pump();
    EXPECT_FALSE(Pane()->IsAligning());
    EXPECT_TRUE(m_questions.asked.empty());
    EXPECT_EQ(rowOfLine(doc->GetLeftBuffer(), 8), rowOfLine(doc->GetRightBuffer(), 8));
}

TEST_F(FunctionViewTest, AnAlignPickWithoutASectionOnEachSideSaysSoAndEnds)
{
    ASSERT_NE(OpenTab(), nullptr);
    Select(true, "leftOnly");
    Command(ID_FUNCTION_ALIGN_TO);
    // Focus stays in the left tree and nothing is selected on the right, so the click completes no
    // pair. The pane reports this once and leaves the aligning state instead of waiting for
    // another pick.
    Pane()->GetLeftTreeView()->SetFocus();
    Pane()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ui().Pump();
    EXPECT_FALSE(Pane()->IsAligning());
    ASSERT_EQ(m_questions.asked.size(), 1u);
    EXPECT_EQ(m_questions.asked[0], "Should select two items from different side to do alignment.");
}

TEST_F(FunctionViewTest, TheLayoutTogglesAndSwappedSidesKeepTheLeftTreeOnTheLeft)
{
    ASSERT_NE(OpenTab(), nullptr);
    auto leftX = [](CWnd* view) {
        CRect rect;
        view->GetWindowRect(&rect);
        return rect.left;
    };
    auto topY = [](CWnd* view) {
        CRect rect;
        view->GetWindowRect(&rect);
        return rect.top;
    };
    // Starting from mode 0, the first toggle stacks the trees with the left one on top; the second
    // puts them side by side again.
    Command(ID_FUNCTION_HORIZONTAL_LAYOUT);
    EXPECT_EQ(GetAppSettings()->GeneralFuncViewLayoutMode, 1);
    EXPECT_LT(topY(Pane()->GetLeftTreeView()), topY(Pane()->GetRightTreeView()));
    Command(ID_FUNCTION_HORIZONTAL_LAYOUT);
    EXPECT_EQ(GetAppSettings()->GeneralFuncViewLayoutMode, 0);
    EXPECT_LT(leftX(Pane()->GetLeftTreeView()), leftX(Pane()->GetRightTreeView()));
    CMultiTreeExView* before = Pane()->GetLeftTreeView();
    Pane()->SwapSides();
    ui().Pump();
    // After the swap the left tree is the other window, and the check below makes sure that this
    // window has also moved to the left.
    EXPECT_NE(Pane()->GetLeftTreeView(), before);
    EXPECT_LT(leftX(Pane()->GetLeftTreeView()), leftX(Pane()->GetRightTreeView()));
}

TEST(FindBoxKeys, DeleteAndBackspaceEditTheTextAroundTheCaret)
{
    struct Case {
        const wchar_t* text;
        // Equal values mean a plain caret, different ones a selection. On "abc" with the caret at
        // 1, Delete gives "ac" and Backspace "bc" with the caret at 0. At the end or the start
        // there is nothing to remove. A selection from 1 to 3 in "abcd" leaves "ad" for both keys.
        int start, end;
        bool del;
        const wchar_t* after;
        int caret;
    } cases[] = {
        {L"abc", 1, 1, true, L"ac", 1},  {L"abc", 1, 1, false, L"bc", 0}, {L"abc", 3, 3, true, L"abc", 3},
        {L"abc", 0, 0, false, L"abc", 0}, {L"abcd", 1, 3, true, L"ad", 1}, {L"abcd", 1, 3, false, L"ad", 1},
    };
    for (const Case& c : cases) {
        CString text(c.text);
        // The start is copied because the call writes the new caret position back into it, and the
        // case is const.
        int start = c.start;
        EditFindBoxText(text, start, c.end, c.del);
        EXPECT_EQ(text, CString(c.after)) << Utf8(CString(c.text)) << c.start << c.del;
        EXPECT_EQ(start, c.caret);
    }
}

// ---- Go to Section -------------------------------------------------------------------

// Runs the dialog modally: the body sees it open, then it is cancelled unless the body
// ended it.
int RunDialog(CGoToSymbolDlg& dlg, const std::function<void(HWND)>& body)
{
    dyvex::test::ScriptedResponder responder;
    // The callback is registered before DoModal, which does not return until the dialog ends, so
    // the body runs inside that call with the window already open.
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        body(request.hwnd);
        // The window is gone if the body ended the dialog itself; otherwise cancelling here keeps
        // DoModal from waiting for ever.
        return IsWindow(request.hwnd) ? IDCANCEL : IDOK;
    });
    return static_cast<int>(dlg.DoModal());
}

TEST_F(FunctionViewTest, GoToSectionLooksUpTypedNamesWithAndWithoutAnExpressionOnBothSides)
{
    CDiffFrame* frame = OpenTab("int alphaA()\n{\n}\nint betaB()\n{\n}\n", "int gammaA()\n{\n}\nint onlyRight()\n{\n}\n");
    ASSERT_NE(frame, nullptr);
    CObjectPair* root = frame->GetMergeDoc()->GetRootPair();
    struct Case {
        int side;
        bool regex;
        const wchar_t* typed;
        // The position in the chosen side's list, sorted by name: alphaA 0 and betaB 1 on the
        // left, gammaA 0 and onlyRight 1 on the right. "A$" as an expression finds the names
        // ending in A; as plain text no name begins with it.
        int index;  // -1: not found
        int sideAfter;
    } cases[] = {
        // A name's beginning, on either side.
        {0, false, L"beta", 1, 0},
        {1, false, L"only", 1, 1},
        // Anchored at the end: found by the expression on the chosen side, whichever it is.
        {0, true, L"A$", 0, 0},
        {1, true, L"A$", 0, 1},
        {0, false, L"A$", -1, 0},
        {1, false, L"A$", -1, 1},
    };
    for (const Case& c : cases) {
        // The setting is written before the dialog is built, because the dialog takes its m_bRegex
        // from it.
        GetAppSettings()->UseRegEx = c.regex ? 1 : 0;
        CGoToSymbolDlg dlg(root, c.side, CGoToSymbolDlg::kModeGoTo, nullptr, frame);
        RunDialog(dlg, [&](HWND) {
            EXPECT_EQ(dlg.m_bRegex, c.regex);
            EXPECT_EQ(dlg.FindTypedSection(c.typed), c.index) << Utf8(CString(c.typed)) << " side " << c.side;
            EXPECT_EQ(dlg.m_nSide, c.sideAfter);
        });
    }
    GetAppSettings()->UseRegEx = 0;
}

TEST_F(FunctionViewTest, GoToSectionFindsAnExactNameOnTheOtherSideAndEndsWithIt)
{
    CDiffFrame* frame = OpenTab("int alpha()\n{\n}\n", "int alpha()\n{\n}\nint zeta()\n{\n}\n");
    ASSERT_NE(frame, nullptr);
    CGoToSymbolDlg dlg(frame->GetMergeDoc()->GetRootPair(), 0, CGoToSymbolDlg::kModeGoTo, nullptr, frame);
    const TCodeObjectNameMap& right = dlg.GetMap(false);
    ASSERT_EQ(right.size(), 2u);
    // The map is ordered by name, so alpha comes first and zeta is the second entry.
    CCodeObject* zeta = std::next(right.begin())->second;
    const CString name = dynamic_cast<CCodeDomain*>(zeta)->GetDisplayName(false);
    const int result = RunDialog(dlg, [&](HWND h) {
        // The list selection is cleared so that only the typed text can decide. The dialog starts
        // on side 0, where there is no zeta, and must end on side 1.
        dlg.GetList()->SetCurSel(-1);
        dlg.GetList()->SetWindowText(name);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(static_cast<CCodeObject*>(dlg.m_pChosen), zeta);
    EXPECT_EQ(dlg.m_nSide, 1);
}

TEST_F(FunctionViewTest, GoToSectionRefusesAnUnknownNameInItsStatusLineAndStaysOpen)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CGoToSymbolDlg dlg(frame->GetMergeDoc()->GetRootPair(), 0, CGoToSymbolDlg::kModeCompare, nullptr, frame);
    RunDialog(dlg, [&](HWND h) {
        CString title, button;
        dlg.GetWindowText(title);
        dlg.GetDlgItemText(IDOK, button);
        EXPECT_EQ(title, CString(L"Compare Section with..."));
        EXPECT_EQ(button, CString(L"Compare"));
        // Typed over the preselected item, the text is what is looked up.
        ASSERT_EQ(dlg.GetList()->GetCurSel(), 0);
        dlg.GetList()->SetWindowText(L"nowhere");
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindow(h));
        CString status;
        dlg.GetDlgItemText(CGoToSymbolDlg::kStatusLine, status);
        // Only the beginning of the status text is compared, so more may follow the sentence.
        EXPECT_EQ(Utf8(status).rfind("Don't find the input section name.", 0), 0u);
    });
    EXPECT_EQ(dlg.m_pChosen, nullptr);
}

TEST_F(FunctionViewTest, GoSectionOpensTheDialogAndShowsThePickedSection)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    GetAppSettings()->GeneralIsAutoGoAfterSelectedSymbol = 0;
    dyvex::test::ScriptedResponder responder;
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        // Left side, sorted by name: changed, leftOnly, same.
        HWND list = GetDlgItem(request.hwnd, CGoToSymbolDlg::kSectionList);
        // CB_SETCURSEL sends no selection-change notice to the dialog, so the jump comes from the
        // OK click that follows.
        SendMessageW(list, CB_SETCURSEL, 1, 0);
        SendMessageW(request.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return IsWindow(request.hwnd) ? IDCANCEL : IDOK;
    });
    // The focused view decides which side's sections the dialog lists; with the right view
    // focused, index 1 would be another section.
    frame->GetLeftView()->SetFocus();
    frame->SendMessage(WM_COMMAND, ID_GO_SECTION, 0);
    ui().Pump();
    // leftOnly starts on line 8 of the left file.
    const int row = frame->GetLeftView()->GetCursorPos().y;
    EXPECT_EQ(doc->GetLeftBuffer()->ScreenLineToTextLine(row), 8);
}

TEST_F(FunctionViewTest, GoToSectionShowsTheChosenSectionInTheView)
{
    CDiffFrame* frame = OpenTab();
    ASSERT_NE(frame, nullptr);
    CCodeMergeDoc* doc = frame->GetMergeDoc();
    // This dialog is never shown; it only supplies the map of right-hand sections, from which the
    // object is picked.
    CGoToSymbolDlg dlg(doc->GetRootPair(), 1, CGoToSymbolDlg::kModeGoTo, nullptr, frame);
    const TCodeObjectNameMap& right = dlg.GetMap(false);
    CCodeObject* rightOnly = nullptr;
    for (const auto& [name, object] : right)
        if (Name(name).rfind("rightOnly", 0) == 0)
            rightOnly = object;
    ASSERT_NE(rightOnly, nullptr);
    // The section travels as a pointer in wParam and its side in lParam, 1 for the right, so the
    // frame's handler is tested without the dialog.
    frame->SendMessage(kMsgShowSection, reinterpret_cast<WPARAM>(rightOnly), 1);
    ui().Pump();
    // rightOnly's section starts on line 8 of the right file.
    const int row = frame->GetRightView()->GetCursorPos().y;
    EXPECT_EQ(doc->GetRightBuffer()->ScreenLineToTextLine(row), 8);
}

// A merge of C++ files: the pane lists Their against Mine while the merge tab is active,
// follows another tab and comes back, shows an activated section, and leaves the other
// requests without effect.
TEST_F(FunctionViewTest, TheMergeTabListsItsSectionsAndShowsAnActivatedOne)
{
    const char* base = "int same()\n{\n    return 1;\n}\nint changed()\n{\n    return 2;\n}\n";
    // Their side changes "return 2;" to "return 3;", while Mine keeps the base's changed and adds
    // a function of its own. So each side has exactly one difference from the base.
    const char* their = "int same()\n{\n    return 1;\n}\nint changed()\n{\n    return 3;\n}\n";
    const char* mine = "int same()\n{\n    return 1;\n}\nint changed()\n{\n    return 2;\n}\n"
                       "int added()\n{\n    return 4;\n}\n";
    ASSERT_TRUE(Main()->OpenThreeWayMerge(Write("merge_their.cpp", their), Write("merge_base.cpp", base),
                                          Write("merge_mine.cpp", mine), nullptr, FALSE));
    ui().Pump();
    auto* merge = dynamic_cast<C3WaysFrame*>(Main()->MDIGetActive());
    ASSERT_NE(merge, nullptr);
    C3WayMergeDoc* doc = merge->GetMergeDoc();
    // As in OpenTab, the files are loaded a second time with the C++ type; the document's own
    // paths are used, with 0 for Their, 1 for the base and 2 for Mine.
    ASSERT_TRUE(doc->OpenDocs(doc->GetPath(0), doc->GetPath(1), doc->GetPath(2), m_lookup.FindFileType(LANG_CPP),
                              true));
    ui().Pump();
    ASSERT_TRUE(doc->IsCodeOriented());
    EXPECT_EQ(Pane()->GetMergeDoc(), doc);
    // The base is not listed: a section that only Mine has faces a placeholder in Their tree.
    EXPECT_EQ(LeftRows(), "same( )\nchanged( )\n_\n");
    EXPECT_EQ(RightRows(), "same( )\nchanged( )\nadded( )\n");

    // Another tab takes the pane; coming back brings the merge's sections back.
    CDiffFrame* other = OpenTab();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Pane()->GetMergeDoc(), other->GetMergeDoc());
    Main()->MDIActivate(merge);
    ui().Pump();
    EXPECT_EQ(Pane()->GetMergeDoc(), doc);
    EXPECT_EQ(RightRows(), "same( )\nchanged( )\nadded( )\n");

    // Activating a differing section makes its first block current.
    merge->SetActiveView(merge->GetView(3), FALSE);
    doc->SetCurrentBlock(-1, -1, false, true);
    Select(false, "added");
    Pane()->SendMessage(WM_ENTITY_ACTIVATE, 0, 0);
    ui().Pump();
    int pairIndex = -1, blockIndex = -1;
    doc->GetCurrentBlock(pairIndex, blockIndex);
    ASSERT_GE(pairIndex, 0);
    EXPECT_EQ(doc->GetDiffPair(pairIndex)->GetObject(2)->GetDisplayName(false), CString(L"added"));
    // The pane keeps the keyboard; the caret panes follow the jump all the same.
    EXPECT_EQ(Main()->GetStatusValue(STATUS_PANE_SCREEN_LINE), merge->GetView(3)->GetCursorPos().y + 1);
    EXPECT_GT(merge->GetView(3)->GetCursorPos().y, 0);

    // The requests a merge does not take change nothing.
    const std::string mineBefore = Text(doc->GetSideBuffer(2));
    const std::string theirBefore = Text(doc->GetSideBuffer(0));
    // changed differs between Their and Mine, so a copy or delete that did run would show in one
    // of the two texts.
    Select(true, "changed");
    for (UINT id : {ID_FUNCTION_COPY_TO_RIGHT, ID_FUNCTION_COPY_TO_LEFT, ID_FUNCTION_DELETE})
        Command(id);
    EXPECT_EQ(Text(doc->GetSideBuffer(2)), mineBefore);
    EXPECT_EQ(Text(doc->GetSideBuffer(0)), theirBefore);
    EXPECT_TRUE(m_questions.asked.empty());

    // Closing the merge lets go of the pane.
    merge->SendMessage(WM_CLOSE);
    ui().Pump();
    // The check is not for null, because the compare tab opened above is still there and may take
    // over the pane.
    EXPECT_NE(Pane()->GetMergeDoc(), static_cast<CBaseMergeDoc*>(doc));
}

} // namespace
