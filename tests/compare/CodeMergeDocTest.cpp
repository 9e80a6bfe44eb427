// The two-way compare document driven without windows: opening and loading, the
// compare modes, the layout into the screen lines of both sides, the section filter,
// navigation between blocks, saving and closing.
#include "compare/CompareDocTestSupport.h"
#include "compare/CompareSettings.h"
#include "compare/FileReport.h"
#include "compare/FileReportDocumentSource.h"
#include "parse/CodeDomain.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"

#include <fstream>
#include <iterator>

namespace {

// Opens pairs of small files in a compare document whose frame and views are fakes, then checks
// the outcome as text. Rows read as a mark and both sides' lines: "=" equal, "*" changed, "<" left
// only, ">" right only. Open writes the files, loads them and lays them out, so modes and layout
// switches have to be set before it; the tests then act on the document and read back its buffers,
// the views' carets, the frame's records and the prompts asked. Two tests run a second document
// without screen lines against the fixture's own as the reference. Settings and the log path are
// set globally, so the tests that change them put them back.
const std::vector<std::string> kLeftText = {"alpha", "beta", "gamma", "delta", "epsilon"};
// Against the left text this gives one changed line (beta, BETA) and one line found on the right
// only (zeta).
const std::vector<std::string> kRightText = {"alpha", "BETA", "gamma", "delta", "zeta", "epsilon"};

TEST_F(CompareDocTest, TextCompareLaysBothSidesOutRowByRow)
{
    ASSERT_TRUE(Open(kLeftText, kRightText));
    EXPECT_FALSE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_TEXT);
    EXPECT_EQ(Rows(), "= alpha | alpha\n"
                      "* beta | BETA\n"
                      "= gamma | gamma\n"
                      "= delta | delta\n"
                      "> - | zeta\n"
                      "= epsilon | epsilon\n");
    // The left file has five lines and the right six, yet both sides must have six screen lines:
    // the left gets a blank one opposite zeta, which keeps the rows level.
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    // Each block is written as first row and last row, both counted from 0 and inclusive: BETA is
    // row 1, zeta row 4.
    EXPECT_EQ(BlockRows(doc), "1-1 4-4");
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], 2);
    EXPECT_EQ(left.buffer, doc.GetLeftBuffer());
    EXPECT_EQ(right.buffer, doc.GetRightBuffer());
    EXPECT_EQ(left.activations, 1);
    EXPECT_EQ(frame.marks.size(), 2u);
    EXPECT_EQ(Utf8(doc.GetLineEndText()), "UNIX<->UNIX");
    EXPECT_TRUE(doc.LeftExists());
    EXPECT_FALSE(doc.GetLeftTimeText().IsEmpty());
}

// The rows of a document laid out without screen lines, as ScreenRows gives those of
// one laid out into them: each row's line found through the row's kept owner.
std::vector<std::string> LaidOutRows(const CCodeMergeDoc& compared)
{
    std::vector<std::string> rows;
    // Null means that the document was laid out into screen lines, and the result is then an empty
    // list.
    const CLaidOutRows* laidOut = compared.GetLaidOutRows();
    if (!laidOut)
        return rows;
    // The index is the side number that RowToLine takes: 0 for left, 1 for right.
    const CCodeTextBuffer* sides[2] = {compared.GetLeftBuffer(), compared.GetRightBuffer()};
    for (int row = 0; row < laidOut->GetRowCount(); ++row) {
        CObjectPair* owner = laidOut->GetOwner(row);
        std::string text[2];
        for (int side = 0; side < 2; ++side) {
            // A negative line means that this side has nothing in the row. A row without an owner
            // is treated the same way on both sides.
            const int line = owner ? owner->RowToLine(side, row) : -1;
            text[side] = line < 0 ? "-" : Utf8(CString(sides[side]->GetLineText(line)));
        }
        const int kind = owner ? owner->GetRowKind(0, row) : 0;
        // The one-sided kind does not say which side has the line, so the placeholder decides: for
        // zeta the left text is "-", which gives ">". A test line that is itself a single "-"
        // would be misread here.
        const char* mark = kind == DIFF_EQUAL_NORMALISED ? "~"
                           : kind == DIFF_ONE_SIDE       ? (text[0] == "-" ? ">" : "<")
                           : kind == DIFF_CHANGED        ? "*"
                                                         : "=";
        rows.push_back(std::string(mark) + " " + text[0] + " | " + text[1]);
    }
    return rows;
}

// The unattended run's report of a document, written beside its left file.
std::string UnifiedDiffOf(CCodeMergeDoc& compared)
{
    // Two documents on the same left file write to the same path, the second over the first, so
    // the text is read back and returned before the next call.
    const CString path = compared.GetLeftFileName() + L".diff";
    CDocumentReportSource source(compared);
    EXPECT_TRUE(WriteUnifiedDiffFile(&source, path));
    // Binary mode keeps the line ends as written, so they take part in the comparison of two
    // reports.
    std::ifstream in(Utf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document that no window shows keeps its rows' owners without screen lines: the
// same rows, blocks and unified diff as a document laid out into screen lines.
TEST_F(CompareDocTest, ALayoutWithoutScreenLinesKeepsTheRowsAndTheReport)
{
    const std::vector<std::string> functions = {"int f()", "{", "    return 1;", "}", "", "int g()", "{", "}"};
    const struct {
        const char* name;
        std::vector<std::string> left, right;
        // Chooses both the language record and the file extension, so one table covers plain text
        // and code sections.
        bool code;
    } cases[] = {
        {"text", kLeftText, kRightText, false},
        {"identical", kLeftText, kLeftText, false},
        {"left empty", {""}, kRightText, false},
        {"all lines changed", {"a", "b", "c"}, {"x", "y"}, false},
        {"functions", functions, {"int f()", "{", "    return 2;", "}", "", "int h()", "{", "}"}, true},
        {"function added before", functions, {"int e()", "{", "}", "", "int f()", "{", "    return 1;", "}", "",
                                               "int g()", "{", "}"}, true},
        {"functions identical", functions, functions, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TLanguageRecord* language = c.code ? cpp : nullptr;
        // Open leaves the paths of the two files in leftPath and rightPath, from which the second
        // document is opened below.
        ASSERT_TRUE(Open(c.left, c.right, language, c.code ? ".cpp" : ".c"));
        CFakeFrame runsFrame;
        CCodeMergeDoc runs;
        runs.SetFrame(&runsFrame);
        // Has to come before OpenDocs, since opening already does the layout.
        runs.SetLayoutWithoutScreenLines(true);
        ASSERT_TRUE(runs.OpenDocs(leftPath, rightPath, language, true));
        ASSERT_NE(runs.GetLaidOutRows(), nullptr);
        EXPECT_EQ(doc.GetLaidOutRows(), nullptr);
        // With no screen lines in either buffer, the row count can only come from the laid-out
        // rows; it must equal the screen line count of the reference document.
        EXPECT_EQ(runs.GetLeftBuffer()->GetScreenLineCount(), 0);
        EXPECT_EQ(runs.GetRightBuffer()->GetScreenLineCount(), 0);
        EXPECT_EQ(runs.GetLaidOutRows()->GetRowCount(), doc.GetLeftBuffer()->GetScreenLineCount());
        EXPECT_EQ(JoinLines(LaidOutRows(runs)), Rows());
        EXPECT_EQ(BlockRows(runs), BlockRows(doc));
        EXPECT_EQ(runs.GetDiffPairCount(), doc.GetDiffPairCount());
        EXPECT_EQ(runs.GetDiffBlockCount(), doc.GetDiffBlockCount());
        // Kept as a string because the next call writes its report to the same file.
        const std::string report = UnifiedDiffOf(runs);
        EXPECT_EQ(report, UnifiedDiffOf(doc));
        // Both sides of the check are booleans: a report without a hunk header is expected exactly
        // when the two texts are the same. This keeps two equally empty reports from passing for
        // files that differ.
        EXPECT_EQ(report.find("@@") == std::string::npos, c.left == c.right) << report;
        runs.SetFrame(nullptr);
    }
}

// Rows that do not follow the last laid-out one give the buffers their screen lines, so
// that the document goes on as one laid out into them would, row for row.
TEST_F(CompareDocTest, RowsOutOfLayoutOrderTurnIntoScreenLines)
{
    // The texts give six rows. A positive delta puts that many rows in at firstRow and a negative
    // one takes them out, so the cases end with 8, 7, 5 and 4 rows.
    const struct {
        const char* name;
        int firstRow, delta;
    } cases[] = {
        {"rows put in at the top", 0, 2},
        {"rows put in between", 3, 1},
        {"a row taken out", 1, -1},
        {"rows taken out at the end", 4, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(kLeftText, kRightText));
        CFakeFrame runsFrame;
        CCodeMergeDoc runs;
        runs.SetFrame(&runsFrame);
        runs.SetLayoutWithoutScreenLines(true);
        ASSERT_TRUE(runs.OpenDocs(leftPath, rightPath, nullptr, true));
        ASSERT_NE(runs.GetLaidOutRows(), nullptr);
        // Fetched before the relayout, because afterwards GetLaidOutRows returns null and the
        // owner could not be looked up this way.
        CObjectPair* owner = runs.GetLaidOutRows()->GetOwner(0);
        runs.Relayout(c.firstRow, c.delta, owner, false);
        // The same change is made to the reference document, with the owner taken from its own
        // rows, since each document has its own tree of pairs.
        doc.Relayout(c.firstRow, c.delta, doc.GetLeftBuffer()->GetScreenLineInfo(0).m_pOwner, false);
        // Null shows that the document has gone over to screen lines, so from here on its rows are
        // read with ScreenRows instead of LaidOutRows.
        EXPECT_EQ(runs.GetLaidOutRows(), nullptr);
        EXPECT_EQ(JoinLines(ScreenRows(runs)), Rows());
        for (const CCodeMergeDoc* compared : {&runs, &doc})
            EXPECT_EQ(compared->GetLeftBuffer()->GetScreenLineCount(), 6 + c.delta);
        EXPECT_EQ(runs.GetRightBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
        // In this text compare the owner of row 0 owns the other rows too, so it must turn up in
        // each row after the change, including those put in.
        for (int row = 0; row < runs.GetLeftBuffer()->GetScreenLineCount(); ++row)
            EXPECT_EQ(runs.GetLeftBuffer()->GetScreenLineInfo(row).m_pOwner, owner) << "row " << row;
        runs.SetFrame(nullptr);
    }
}

TEST_F(CompareDocTest, IdenticalFilesHaveNoBlocks)
{
    ASSERT_TRUE(Open(kLeftText, kLeftText));
    EXPECT_FALSE(doc.HasDiffPairs());
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], 0);
    // Starting at 0 makes the -1 checks below prove that a failed search writes both indexes.
    int p = 0, k = 0;
    EXPECT_FALSE(doc.FindBlockAtRow(2, p, k));
    EXPECT_EQ(p, -1);
    EXPECT_EQ(k, -1);
}

TEST_F(CompareDocTest, UnreadableLeftAnsweredYesComparesAnEmptyLeftSide)
{
    // Prompts are answered by their exact text, so a changed wording would fall back to the
    // default answer.
    answers.answers["Cannot read the left file, do you want to continue?"] = IDYES;
    // A suffix on the path of a file just written gives a name in the same folder at which no file
    // was created.
    const CString missing = WriteTestFile("unused.txt", "") + L".missing";
    rightPath = WriteTestFile("right_only.txt", Text({"one", "two"}));
    ASSERT_TRUE(doc.OpenDocs(missing, rightPath, nullptr, true));
    EXPECT_EQ(Rows(), "> - | one\n> - | two\n");
    EXPECT_FALSE(doc.LeftExists());
}

TEST_F(CompareDocTest, LoadFailuresLeaveTheDocumentEmpty)
{
    struct Case {
        const char* name;
        // Despite its name, leftEmpty makes the files of both sides empty, as the choice of paths
        // below shows.
        bool leftReadable, rightReadable, leftEmpty;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"left unreadable, answered No", false, true, false, {"Cannot read the left file, do you want to continue?"}},
        {"right unreadable, answered No", true, false, false, {"Cannot read the right file, do you want to continue?"}},
        {"both empty", true, true, true, {"Cannot load empty file!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answers.asked.clear();
        // A new document for each case, so that nothing loaded by an earlier one can hide a side
        // left filled.
        CCodeMergeDoc fresh;
        const CString good = WriteTestFile("good.txt", c.leftEmpty ? "" : "text\n");
        const CString empty = WriteTestFile("empty.txt", "");
        const CString missing = good + L".missing";
        const CString l = c.leftReadable ? (c.leftEmpty ? empty : good) : missing;
        const CString r = c.rightReadable ? (c.leftEmpty ? empty : good) : missing;
        EXPECT_FALSE(fresh.OpenDocs(l, r, nullptr, true));
        EXPECT_EQ(answers.asked, c.asked);
        EXPECT_EQ(fresh.GetRootPair(), nullptr);
        // In the second case the left file is readable and only the right one fails, yet the left
        // buffer must be empty too: a failed open leaves no half-loaded document.
        EXPECT_EQ(fresh.GetLeftBuffer()->GetTextLineCount(), 0);
        EXPECT_EQ(fresh.GetRightBuffer()->GetTextLineCount(), 0);
    }
}

TEST_F(CompareDocTest, CompareModeFollowsTheLanguageAndTheSwitch)
{
    const std::vector<std::string> code = {"int f()", "{", "    return 1;", "}"};
    ASSERT_TRUE(Open(code, code, cpp));
    EXPECT_TRUE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_CODE);
    EXPECT_NE(doc.GetLeftBuffer()->GetRootObject(), nullptr);
    EXPECT_NE(doc.GetRightBuffer()->GetRootObject(), nullptr);

    // The same-name mode is set just before going over to text, to show that the document
    // remembers it: it reports the whole-file text mode meanwhile and takes the same-name mode up
    // again on the way back.
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_RIGHT);
    // SetCodeOriented only states the wish; SwitchCodeOriented carries it out and may undo it.
    doc.SetCodeOriented(false);
    ASSERT_TRUE(doc.SwitchCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_TEXT);
    EXPECT_FALSE(doc.IsCodeOriented());

    doc.SetCodeOriented(true);
    // Going back to code needs a language for both files, which the fake frame supplies here.
    frame.commonType = cpp;
    ASSERT_TRUE(doc.SwitchCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_SAME_NAME_RIGHT);
    EXPECT_TRUE(doc.IsCodeOriented());

    // Without a common language the files open text-oriented again.
    doc.SetCodeOriented(false);
    ASSERT_TRUE(doc.SwitchCodeOriented());
    doc.SetLanguageRecord(nullptr);
    frame.commonType = nullptr;
    doc.SetCodeOriented(true);
    // The switch itself succeeds, but without a language the wish for code orientation is dropped,
    // so the document ends up in text mode.
    ASSERT_TRUE(doc.SwitchCodeOriented());
    EXPECT_FALSE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_TEXT);
}

TEST_F(CompareDocTest, SwitchingModesAsksBeforeUnsavedEditsAreLost)
{
    ASSERT_TRUE(Open(kLeftText, kRightText));
    CPoint end;
    // Makes the first line "new alpha", an edit that exists in the buffer and not in the file. The
    // two checks of that line below show whether the file was read again.
    ASSERT_TRUE(doc.GetLeftBuffer()->InsertText(CPoint(0, 0), L"new ", end, TAddUndo::Yes, TEditFlag::Edit,
                                                TUpdateViews::Yes));
    ASSERT_TRUE(doc.GetLeftBuffer()->IsModified());
    doc.SetCodeOriented(true);
    frame.commonType = cpp;
    // The default answer refuses, and the refusal also takes back the orientation asked for. That
    // is why SetCodeOriented has to be called again before the second attempt.
    EXPECT_FALSE(doc.SwitchCodeOriented());
    EXPECT_EQ(answers.asked.back(), "Warning: Left unsaved content will be lost.\nDo you want to continue?");
    EXPECT_FALSE(doc.IsCodeOriented());
    doc.SetCodeOriented(true);
    EXPECT_EQ(Utf8(CString(doc.GetLeftBuffer()->GetLineText(0))), "new alpha");

    // The text of the last prompt serves as the key, so the same question is answered with Yes
    // this time.
    answers.answers[answers.asked.back()] = IDYES;
    EXPECT_TRUE(doc.SwitchCodeOriented());
    // The files were loaded again, which drops the inserted text.
    EXPECT_EQ(Utf8(CString(doc.GetLeftBuffer()->GetLineText(0))), "alpha");
}

// Two functions in swapped order: the whole-file compare keeps file order, the
// same-name compare pairs them by name in the order the mode asks.
const std::vector<std::string> kLeftCode = {"int One()", "{", "    return 1;", "}", "", "int Two()", "{",
                                            "    return 2;", "}"};
// One also differs in its body, 1 against 11, so a pair found by name shows up with one changed
// row, while the pair of Two stays equal.
const std::vector<std::string> kRightCode = {"int Two()", "{", "    return 2;", "}", "", "int One()", "{",
                                             "    return 11;", "}"};

TEST_F(CompareDocTest, EachCompareModeLaysTheSectionsOut)
{
    struct Case {
        TCompareMode mode;
        const char* rows;
    };
    // Left order and alphabetical order give the same rows here, because One comes before Two in
    // both; right order puts Two first.
    const Case cases[] = {
        // File order: One pairs up, Two stands on each side alone.
        {COMPARE_MODE_WHOLE_FILE_CODE, "> - | int Two()\n"
                                       "> - | {\n"
                                       "> - |     return 2;\n"
                                       "> - | }\n"
                                       "> - | \n"
                                       "= int One() | int One()\n"
                                       "= { | {\n"
                                       "*     return 1; |     return 11;\n"
                                       "= } | }\n"
                                       "<  | -\n"
                                       "< int Two() | -\n"
                                       "< { | -\n"
                                       "<     return 2; | -\n"
                                       "< } | -\n"},
        // By name, in left order (the blank line before a function is its header).
        {COMPARE_MODE_SAME_NAME_LEFT, "> - | \n"
                                      "= int One() | int One()\n"
                                      "= { | {\n"
                                      "*     return 1; |     return 11;\n"
                                      "= } | }\n"
                                      "<  | -\n"
                                      "= int Two() | int Two()\n"
                                      "= { | {\n"
                                      "=     return 2; |     return 2;\n"
                                      "= } | }\n"},
        {COMPARE_MODE_SAME_NAME_RIGHT, "<  | -\n"
                                       "= int Two() | int Two()\n"
                                       "= { | {\n"
                                       "=     return 2; |     return 2;\n"
                                       "= } | }\n"
                                       "> - | \n"
                                       "= int One() | int One()\n"
                                       "= { | {\n"
                                       "*     return 1; |     return 11;\n"
                                       "= } | }\n"},
        {COMPARE_MODE_SAME_NAME_ALPHA, "> - | \n"
                                       "= int One() | int One()\n"
                                       "= { | {\n"
                                       "*     return 1; |     return 11;\n"
                                       "= } | }\n"
                                       "<  | -\n"
                                       "= int Two() | int Two()\n"
                                       "= { | {\n"
                                       "=     return 2; |     return 2;\n"
                                       "= } | }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Set before Open because the layout depends on it; the check after opening shows that
        // loading code files does not replace the mode.
        doc.SetCompareMode(c.mode);
        ASSERT_TRUE(Open(kLeftCode, kRightCode, cpp));
        EXPECT_EQ(doc.GetCompareMode(), c.mode);
        EXPECT_EQ(Rows(), c.rows);
    }
}

} // namespace

namespace {

// Three changed lines far apart: blocks at rows 1, 4 and 7.
const std::vector<std::string> kNavLeft = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
const std::vector<std::string> kNavRight = {"a", "B", "c", "d", "E", "f", "g", "H", "i"};

TEST_F(CompareDocTest, FindBlockAtRowGivesTheBlockOrTheNextOne)
{
    ASSERT_TRUE(Open(kNavLeft, kNavRight));
    ASSERT_EQ(BlockRows(doc), "1-1 4-4 7-7");
    struct Case {
        int row;
        bool inside;
        int block; // the flat block index, -1 for none
    };
    // Row 2 lies between the blocks at rows 1 and 4, so the answer is false with the index of the
    // next block, 1. Row 8 lies below the last block and gives none.
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {2, false, 1}, {4, true, 1}, {7, true, 2}, {8, false, -1}};
    // Blocks are addressed by pair and by block within the pair. Adding the block counts of the
    // earlier pairs gives one running number: with two blocks in pair 0, block 1 of pair 1 would
    // be 2 + 1 = 3. A negative pair means none.
    auto flat = [&](int p, int k) {
        if (p < 0)
            return -1;
        int index = 0;
        for (int i = 0; i < p; ++i)
            index += doc.GetDiffPair(i)->GetBlockCount();
        return index + k;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        int p = 0, k = 0;
        EXPECT_EQ(doc.FindBlockAtRow(c.row, p, k), c.inside);
        EXPECT_EQ(flat(p, k), c.block);
    }
    // Below the last block there is a previous block and no next one.
    EXPECT_TRUE(doc.HasPreviousBlockAtRow(8));
    // Row 0 is the mirror case: it lies above the first block, so only a next one exists.
    EXPECT_FALSE(doc.HasNextBlockAtRow(8));
    EXPECT_FALSE(doc.HasPreviousBlockAtRow(0));
    EXPECT_TRUE(doc.HasNextBlockAtRow(0));
}

TEST_F(CompareDocTest, NextAndPreviousDiffWalkTheBlocks)
{
    ASSERT_TRUE(Open(kNavLeft, kNavRight));
    std::vector<int> visited;
    // Four steps for three blocks: the last finds no further block and must leave the caret at row
    // 7.
    for (int i = 0; i < 4; ++i) {
        doc.GoToNextDiff();
        visited.push_back(left.caret.y);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 4, 7, 7}));
    visited.clear();
    // Starts from row 7, where the walk forward ended, so the steps reach rows 4 and 1; the third
    // finds nothing, leaves the caret alone and prompts.
    for (int i = 0; i < 3; ++i) {
        doc.GoToPrevDiff();
        visited.push_back(left.caret.y);
    }
    EXPECT_EQ(visited, (std::vector<int>{4, 1, 1}));
    EXPECT_EQ(answers.asked.back(), "No privous diff block");

    // From below every block, Previous starts at the last one.
    left.caret = CPoint(0, 8);
    doc.GoToPrevDiff();
    EXPECT_EQ(left.caret.y, 7);
}

TEST_F(CompareDocTest, NavigationSkipsResolvedBlocks)
{
    ASSERT_TRUE(Open(kNavLeft, kNavRight));
    // Resolves the middle block. Both directions must then pass over row 4: from row 2 down to 7,
    // and from 7 up to 1.
    doc.IgnoreRow(4);
    left.caret = CPoint(0, 2);
    doc.GoToNextDiff();
    EXPECT_EQ(left.caret.y, 7);
    doc.GoToPrevDiff();
    EXPECT_EQ(left.caret.y, 1);
}

TEST_F(CompareDocTest, EmptyListOfPairsPromptsAtOnce)
{
    // The same text on both sides leaves no pairs at all, so the first step in either direction is
    // already past the end.
    ASSERT_TRUE(Open(kNavLeft, kNavLeft));
    doc.GoToPrevDiff();
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"No privous diff block"}));
    doc.GoToNextDiff(); // the end of blocks: nothing to open, no prompt by default
    EXPECT_EQ(answers.asked.size(), 1u);
    // With several compares at hand, the same step past the end makes the document ask the frame
    // to close it.
    frame.severalCompares = true;
    doc.GoToNextDiff();
    EXPECT_EQ(frame.closeRequests, 1);
}

TEST_F(CompareDocTest, CurrentBlockIsRepairedAndFollowsRemovals)
{
    ASSERT_TRUE(Open(kNavLeft, kNavRight));
    // Pair 0 holds all three blocks, so index 2 is the last one, at row 7.
    doc.SetCurrentBlock(0, 2, false, false);
    int p = 0, k = 0;
    EXPECT_TRUE(doc.FindBlockAtRow(7, p, k));
    doc.GetCurrentBlock(p, k);
    EXPECT_EQ(k, doc.GetDiffPair(0)->GetBlockCount() - 1);
    // Removing the current pair clears the current block.
    doc.SetCurrentBlock(0, 0, false, false);
    // The range reaches far beyond these nine lines, so the only pair goes. Its block indexes then
    // name nothing: the row range lookup fails, and comparing a row with that block gives 2.
    EXPECT_EQ(doc.RemoveDiffPairsInRangeCount(0, 100), 0);
    EXPECT_FALSE(doc.HasCurrentBlock());
    EXPECT_FALSE(doc.GetBlockRowRange(0, 0, p, k));
    EXPECT_EQ(doc.CompareRowToBlockAt(1, 0, 0), 2);
}

// One section for each class the filter knows: One is equal, Two differs, Three is on the left
// only and Four on the right only.
const std::vector<std::string> kFilterLeft = {"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;",
                                              "}", "int Three()", "{", "    return 3;", "}"};
const std::vector<std::string> kFilterRight = {"int One()", "{", "    return 1;", "}", "int Two()", "{",
                                               "    return 22;", "}", "int Four()", "{", "    return 4;", "}"};

TEST_F(CompareDocTest, SectionFilterLaysOutAgainWithoutComparing)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open(kFilterLeft, kFilterRight, cpp));
    // Kept to compare with the root after each Rescan: the same pointer shows that the tree was
    // not built anew.
    const CObjectPair* root = doc.GetRootPair();
    ASSERT_TRUE(doc.HasCompareTree());
    struct Case {
        TSectionFilter filter;
        std::vector<std::string> firstLines; // the left (else right) line of each pair's first row
    };
    // The plain difference filter also lets one-sided sections through; the last case is the one
    // that leaves them out.
    const Case cases[] = {
        {SECTION_FILTER_ALL, {"int One()", "int Two()", "int Three()", "int Four()"}},
        {SECTION_FILTER_DIFF, {"int Two()", "int Three()", "int Four()"}},
        {SECTION_FILTER_SAME, {"int One()"}},
        {SECTION_FILTER_ISOLATED, {"int Three()", "int Four()"}},
        {SECTION_FILTER_LEFT_ISOLATED, {"int Three()"}},
        {SECTION_FILTER_RIGHT_ISOLATED, {"int Four()"}},
        {SECTION_FILTER_DIFF_NO_ISOLATED, {"int Two()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.filter));
        // Setting the filter is followed by Rescan, which does the new layout.
        doc.SetSectionFilter(c.filter);
        doc.Rescan();
        EXPECT_EQ(doc.GetRootPair(), root); // the same tree, laid out again
        std::vector<std::string> firsts;
        // Passing true makes the count and the index follow the filter; the tree stays the same,
        // yet the list differs from case to case.
        for (int i = 0; i < root->GetChildCount(true); ++i) {
            const CObjectPair* pair = root->GetChildPair(i, true);
            const int row = pair->GetFirstRow(true);
            // Negative when the left side has nothing in this row, as for Four; the line is then
            // taken from the right buffer at the same row.
            const int line = doc.GetLeftBuffer()->ScreenLineToTextLine(row);
            firsts.push_back(line >= 0 ? Utf8(CString(doc.GetLeftBuffer()->GetLineText(line)))
                                       : Utf8(CString(doc.GetRightBuffer()->GetLineText(
                                             doc.GetRightBuffer()->ScreenLineToTextLine(row)))));
        }
        EXPECT_EQ(firsts, c.firstLines);
    }
}

TEST_F(CompareDocTest, ClosingSavesWhatTheUserTickedAndStopsOnAFailedSave)
{
    struct Case {
        const char* name;
        bool dialogOk, tickLeft, tickRight, saveSucceeds;
        BOOL result;
        // One entry for each save the frame was asked for, in order; true stands for the left
        // side.
        std::vector<bool> saved;
    };
    // In the last case both sides are ticked, but the list holds only the left: after a failed
    // save the right one is not tried, and the document must not close.
    const Case cases[] = {
        {"left ticked only", true, true, false, true, TRUE, {true}},
        {"dialog cancelled", false, true, true, true, FALSE, {}},
        {"save fails", true, true, true, false, FALSE, {true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(kNavLeft, kNavRight));
        CPoint end;
        // Both sides are edited, so which of them gets saved depends on the ticks alone.
        ASSERT_TRUE(doc.GetLeftBuffer()->InsertText(CPoint(0, 0), L"x", end, TAddUndo::Yes, TEditFlag::Edit,
                                                    TUpdateViews::Yes));
        ASSERT_TRUE(doc.GetRightBuffer()->InsertText(CPoint(0, 0), L"y", end, TAddUndo::Yes, TEditFlag::Edit,
                                                     TUpdateViews::Yes));
        frame.saved.clear();
        frame.saveDialogOk = c.dialogOk;
        frame.tickLeft = c.tickLeft;
        frame.tickRight = c.tickRight;
        frame.saveSucceeds = c.saveSucceeds;
        EXPECT_EQ(doc.SaveModified(), c.result);
        EXPECT_EQ(frame.saved, c.saved);
    }
}

TEST_F(CompareDocTest, SaveSideWritesTheBufferAndKeepsItsLineEnds)
{
    // CR LF between the lines and no line end after the last one: saving must keep both traits.
    const std::string crlf = "one\r\ntwo\r\nthree";
    leftPath = WriteTestFile("save_left.txt", crlf);
    rightPath = WriteTestFile("save_right.txt", "one\r\nTWO\r\nthree");
    ASSERT_TRUE(doc.OpenDocs(leftPath, rightPath, nullptr, true));
    CPoint end;
    ASSERT_TRUE(doc.GetLeftBuffer()->InsertText(CPoint(3, 0), L"!", end, TAddUndo::Yes, TEditFlag::Edit,
                                                TUpdateViews::Yes));
    ASSERT_TRUE(doc.SaveSide(true, leftPath));
    // Opened in binary mode, since text mode could turn CR LF into a single newline and hide a
    // wrong line end.
    FILE* f = std::fopen(Utf8(leftPath).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char bytes[64] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    EXPECT_EQ(std::string(bytes, n), "one!\r\ntwo\r\nthree");
    EXPECT_FALSE(doc.GetLeftBuffer()->IsModified());
    EXPECT_FALSE(doc.SaveSide(true, L""));
}

TEST_F(CompareDocTest, SwapExchangesTheSidesAndRenamesDiffmarks)
{
    ASSERT_TRUE(Open({"a", "b"}, {"a", "b", "c"}));
    right.caret = left.caret = CPoint(0, 2);
    const int number = doc.AddBlockDiffmark();
    ASSERT_GE(number, 0);
    EXPECT_EQ(Utf8(doc.FindDiffmark(number)->name), "2a3");
    const CString leftName = doc.GetLeftFileName();
    doc.SwapSides();
    EXPECT_EQ(doc.GetRightFileName(), leftName);
    EXPECT_EQ(Rows(), "= a | a\n= b | b\n< c | -\n");
    // The number still finds the diffmark after the swap, so callers can hold on to it while the
    // name changes.
    EXPECT_EQ(Utf8(doc.FindDiffmark(number)->name), "3d2");
    EXPECT_NE(doc.FindDiffmark(number)->flags & DIFFMARK_RENAMED, 0u);
    // The side numbers follow the new places: the buffer now on the left reports 0, while the view
    // that used to be on the left reports 1.
    EXPECT_EQ(doc.GetLeftBuffer()->GetSideIndex(), 0);
    EXPECT_EQ(left.GetSide(), 1);
}

} // namespace

namespace {

TEST_F(CompareDocTest, AnUnattendedRunLogsTheQuestionsAndOpensNothing)
{
    // Written only to get a path and deleted at once, so whatever the file holds later comes from
    // this run.
    const CString log = WriteTestFile("unified_log.txt", "");
    ::remove(Utf8(log).c_str());
    dyvex::SetUnifiedDiffLog(log);
    rightPath = WriteTestFile("right.txt", "one");
    const bool opened = doc.OpenDocs(rightPath + L".missing", rightPath, nullptr, true);
    // Switched off before the first check, so that a failing one cannot leave later tests logging
    // instead of prompting.
    dyvex::SetUnifiedDiffLog(CString());
    // With nobody to ask, the question about the unreadable file counts as refused.
    EXPECT_FALSE(opened);
    EXPECT_TRUE(answers.asked.empty()); // nobody was asked
    FILE* f = std::fopen(Utf8(log).c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes(4096, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    // UTF-16LE: the text's letters with a zero byte after each.
    const std::string wanted = "Cannot read the left file";
    std::string wide;
    for (char ch : wanted) {
        wide += ch;
        wide += '\0';
    }
    EXPECT_NE(bytes.find(wide), std::string::npos);
}

// Answers every prompt with OK and its check box ticked.
class CTickingResponder : public dyvex::IModalResponder {
public:
    // The scope member binds this object as the responder from its construction on.
    CTickingResponder() : m_scope(*this) {}
    int OnPrompt(PromptRequest& request) override
    {
        request.dontAskAgain = TRUE;
        return IDOK;
    }

private:
    // Lives as long as the object, so the block around it in the test limits which prompts it
    // answers.
    dyvex::ScopedResponder m_scope;
};

TEST_F(CompareDocTest, DontPromptSwitchesTheReminderOff)
{
    CAppSettings settings(nullptr);
    // The document reads the settings through this pointer, so it is set to null again before the
    // local object goes out of scope.
    SetAppSettings(&settings);
    settings.PromptNoUpNextDiffBlock = 1;
    ASSERT_TRUE(Open({"a", "b"}, {"a", "B"}));
    // Row 1 is the only block, so the next step finds no further one and brings up the reminder.
    left.caret = CPoint(0, 1);
    {
        CTickingResponder ticking;
        doc.GoToNextDiff(); // past the last block: the reminder, answered "Don't prompt"
    }
    // The ticked box must reach the settings: the value set to 1 above is now 0.
    EXPECT_EQ(settings.PromptNoUpNextDiffBlock, 0);
    SetAppSettings(nullptr);
}

TEST_F(CompareDocTest, ShowingASectionGoesToTheFirstRowOfItsBody)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"int One()", "{", "    return 1;", "}"}, {"int One()", "{", "    return 2;", "}"}, cpp));
    // The object comes from the right buffer, and ShowObject is not told the side; the document
    // has to find it out.
    const CCodeObject* section = doc.GetRightBuffer()->GetRootObject()->GetChildren().front();
    doc.ShowObject(section, 0);
    // Found on the right side, shown in the right view.
    EXPECT_EQ(right.lastGoTo, dynamic_cast<const CCodeDomain*>(section)->GetHeaderLineCount());
    EXPECT_EQ(left.lastGoTo, -1);
}

} // namespace

namespace {

TEST_F(CompareDocTest, TheIgnoreOptionsComeFromTheSettings)
{
    // The middle line differs in letter case alone, so the ignore option decides whether it counts
    // as a change.
    ASSERT_TRUE(Open({"int x;", "Same Words", "end"}, {"int x;", "same words", "end"}, cpp));
    EXPECT_EQ(ScreenRows(doc)[1], "* Same Words | same words");
    CAppSettings settings(nullptr);
    SetAppSettings(&settings);
    settings.GIO = IGNORE_CASE;
    // The files are opened again because the new option takes effect on a fresh compare, not on
    // the rows already laid out.
    ASSERT_TRUE(Open({"int x;", "Same Words", "end"}, {"int x;", "same words", "end"}, cpp));
    EXPECT_EQ(ScreenRows(doc)[1], "= Same Words | same words");
    EXPECT_FALSE(doc.HasDiffPairs());
    SetAppSettings(nullptr);
    // The options the settings gave stay in force until read again: back to the defaults.
    SharedCompareOptions() = TCompareOptions();
}

} // namespace
