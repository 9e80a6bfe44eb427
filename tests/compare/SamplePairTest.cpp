// The sample pair shipped with the program, compared in every mode: the layout must
// keep every text line of both files on exactly one screen line, both sides the same
// number of rows, and the blocks inside the rows.
#include "compare/CompareDocTestSupport.h"

#include <functional>

namespace {

class SamplePairTest : public CompareDocTest,
                       public ::testing::WithParamInterface<TCompareMode> {
protected:
    // Opens the sample pair in the mode of the test.
    void OpenSample()
    {
        const TCompareMode mode = GetParam();
        doc.SetCompareMode(mode);
        const bool code = mode != COMPARE_MODE_WHOLE_FILE_TEXT;
        ASSERT_TRUE(doc.OpenDocs(SourceDataPath("data/sample/file1.c"), SourceDataPath("data/sample/file2.c"),
                                 code ? cpp : nullptr, true));
        ASSERT_EQ(doc.GetCompareMode(), mode);
    }
};

TEST_P(SamplePairTest, EveryLineStandsOnOneRow)
{
    OpenSample();
    const CCodeTextBuffer* sides[2] = {doc.GetLeftBuffer(), doc.GetRightBuffer()};
    const int rows = sides[0]->GetScreenLineCount();
    EXPECT_EQ(sides[1]->GetScreenLineCount(), rows);
    EXPECT_EQ(doc.GetRootPair()->GetLastRow(true) + 1, rows);
    for (const CCodeTextBuffer* side : sides) {
        std::vector<int> seen(static_cast<size_t>(side->GetTextLineCount()), 0);
        for (int row = 0; row < rows; ++row) {
            const int line = side->ScreenLineToTextLine(row);
            if (line >= 0)
                ++seen[static_cast<size_t>(line)];
        }
        for (size_t line = 0; line < seen.size(); ++line)
            EXPECT_EQ(seen[line], 1) << "line " << line;
    }
    ASSERT_TRUE(doc.HasDiffPairs());
    EXPECT_GT(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], 0);
    for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
        for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k) {
            int first = 0, last = 0;
            ASSERT_TRUE(doc.GetBlockRowRange(p, k, first, last));
            EXPECT_GE(first, 0);
            EXPECT_LT(last, rows);
        }
    }
    // Walking every block forward visits them in row order and ends.
    int previous = -1, steps = 0;
    for (; steps < 1000; ++steps) {
        const int before = left.caret.y;
        doc.GoToNextDiff();
        if (left.caret.y == before)
            break;
        EXPECT_GT(left.caret.y, previous);
        previous = left.caret.y;
    }
    // Each block once; a caret that starts inside the first block goes on past it.
    int p = -1, k = -1;
    const bool startsInBlock = doc.FindBlockAtRow(0, p, k);
    EXPECT_EQ(steps, doc.CountChanges(true) - (startsInBlock ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(AllModes, SamplePairTest,
                         ::testing::ValuesIn(kEveryCompareMode));

} // namespace

namespace {

TEST_P(SamplePairTest, CopyingEverythingMakesTheSidesEqualInOneUndoStep)
{
    const TCompareMode mode = GetParam();
    OpenSample();
    const std::vector<std::string> rightBefore = TextLines(*doc.GetRightBuffer());
    const std::string rowsBefore = Rows();
    const int undoBefore = doc.GetRightBuffer()->GetUndoCount();
    doc.CopyAllExceptDiffmarks(true, false, false);
    if (mode == COMPARE_MODE_WHOLE_FILE_TEXT || mode == COMPARE_MODE_WHOLE_FILE_CODE) {
        EXPECT_EQ(TextLines(*doc.GetRightBuffer()), TextLines(*doc.GetLeftBuffer()));
    }
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    EXPECT_EQ(doc.GetRightBuffer()->GetUndoCount() - undoBefore, 1);
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    // In file order the undo gives back the text exactly. With sections of the right side
    // shown out of their file order, the buffer puts lines it brings back by screen row.
    if (mode == COMPARE_MODE_WHOLE_FILE_TEXT || mode == COMPARE_MODE_WHOLE_FILE_CODE ||
        mode == COMPARE_MODE_SAME_NAME_RIGHT) {
        EXPECT_EQ(TextLines(*doc.GetRightBuffer()), rightBefore);
    }
    if (mode == COMPARE_MODE_WHOLE_FILE_TEXT || mode == COMPARE_MODE_WHOLE_FILE_CODE) {
        EXPECT_EQ(Rows(), rowsBefore) << "the rows come back with the text";
    }
    EXPECT_EQ(doc.GetRightBuffer()->GetTextLineCount(), static_cast<int>(rightBefore.size()));
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
}

} // namespace

namespace {

TEST_P(SamplePairTest, CopyingTheWholeTreeEnds)
{
    const TCompareMode mode = GetParam();
    OpenSample();
    doc.CopyPair(false, doc.GetRootPair(), true, false);
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    if (mode == COMPARE_MODE_WHOLE_FILE_TEXT || mode == COMPARE_MODE_WHOLE_FILE_CODE) {
        EXPECT_EQ(TextLines(*doc.GetLeftBuffer()), TextLines(*doc.GetRightBuffer()));
    }
}

} // namespace

namespace {

// A table declared after a structure, "} items[] = {": the file compared with itself
// gives each of its lines one row, in order, and the function after the table stays a
// section of its own.
TEST_F(CompareDocTest, ATableAfterAStructGivesEveryLineOneRow)
{
    const std::vector<std::string> lines = {
        "int before;",
        "",
        "struct item {",
        "    const char *name;",
        "    int flag;",
        "} items[] = {",
        "    {\"a\", 1},",
        "    {\"b\", 2},",
        "    {NULL, 0}",
        "};",
        "",
        "int after(void) {",
        "    return 0;",
        "}",
    };
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
    ASSERT_TRUE(Open(lines, lines, cpp));
    const CCodeTextBuffer* side = doc.GetLeftBuffer();
    ASSERT_EQ(side->GetScreenLineCount(), 14);
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(side->ScreenLineToTextLine(row), row) << "row " << row;
    EXPECT_FALSE(doc.HasDiffPairs());
    // The sections follow one another without sharing a row, and "after" is one of them.
    bool found = false;
    int previousLast = -1;
    const CObjectPair* root = doc.GetRootPair();
    ASSERT_NE(root, nullptr);
    for (const CObjectPair* child : root->GetShownChildPairs()) {
        EXPECT_GT(child->GetFirstRow(true), previousLast);
        previousLast = child->GetLastRow(true);
        const CCodeObject* object = child->GetObject(0);
        if (object && object->GetName().Find(L"after") == 0) {
            found = true;
            EXPECT_EQ(child->GetLastRow(true), 13);
        }
    }
    EXPECT_TRUE(found) << "the function after the table is no section";
}

} // namespace

namespace {

// The overview bar's marks stand on the rows of their changes, also for a change inside
// a section that starts below the first row.
TEST_F(CompareDocTest, ChangeMarksStandOnTheRowsOfTheirChanges)
{
    const std::vector<std::string> left = {"int a;", "", "int f(int x) {", "    return x;", "}"};
    const std::vector<std::string> right = {"int a;", "", "int f(int x) {", "    return x + 1;", "}"};
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
    ASSERT_TRUE(Open(left, right, cpp));
    ASSERT_EQ(doc.CountChanges(false), 1);
    TOverviewMark mark;
    ASSERT_TRUE(doc.GetChangeMark(0, mark));
    EXPECT_EQ(mark.firstRow, 3);
    EXPECT_EQ(mark.lastRow, 3);
}

} // namespace

namespace {

// Each edit, undone, gives back the blocks of the first compare and the count in the
// status bar: the blank row between two changes that the compare keeps inside one block
// stays inside it when the rows are built again.
TEST_P(SamplePairTest, UndoingAnEditGivesBackTheFirstBlocks)
{
    OpenSample();
    const std::string blocks = BlockRows(doc);
    const int total = frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS];
    ASSERT_GT(total, 0);
    std::vector<std::pair<int, int>> ranges;
    for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
        for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k) {
            int first = 0, last = 0;
            ASSERT_TRUE(doc.GetBlockRowRange(p, k, first, last));
            ranges.emplace_back(first, last);
        }
    }
    // The side that has a text line on the row, the left first.
    auto sideWithLine = [&](int row) -> CCodeTextBuffer* {
        CCodeTextBuffer* side = doc.GetLeftBuffer();
        return side->ScreenLineToTextLine(row) >= 0 ? side : doc.GetRightBuffer();
    };
    auto typeAt = [&](int row) {
        CCodeTextBuffer* side = sideWithLine(row);
        CPoint end;
        side->BeginUndoGroup(1, false);
        EXPECT_TRUE(side->InsertText(CPoint(0, side->ScreenLineToTextLine(row)), L"x", end, TAddUndo::Yes,
                                     TEditFlag::Edit, TUpdateViews::Yes));
        side->FlushUndoGroup();
        return side;
    };
    auto copyBlockAt = [&](bool toRight, int row) {
        (toRight ? left : right).caret = CPoint(0, row);
        frame.active = toRight ? &left : &right;
        EXPECT_EQ(doc.CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1), 1);
        frame.active = &left;
        return toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
    };
    struct Edit {
        std::string name;
        std::function<CCodeTextBuffer*()> apply; // the edited side
    };
    std::vector<Edit> edits = {
        {"copy all to the right", [&] { doc.CopyAllExceptDiffmarks(true, false, false); return doc.GetRightBuffer(); }},
        {"copy all to the left", [&] { doc.CopyAllExceptDiffmarks(false, false, false); return doc.GetLeftBuffer(); }},
        {"type on the first row", [&] { return typeAt(0); }},
    };
    for (const auto& [first, last] : ranges) {
        const std::string at = std::to_string(first) + "-" + std::to_string(last);
        edits.push_back({"copy block " + at + " to the right", [&, first] { return copyBlockAt(true, first); }});
        edits.push_back({"copy block " + at + " to the left", [&, first] { return copyBlockAt(false, first); }});
        edits.push_back({"type into block " + at, [&, last] { return typeAt(last); }});
    }
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        CCodeTextBuffer* side = edit.apply();
        CPoint at;
        ASSERT_TRUE(side->Undo(at));
        EXPECT_EQ(BlockRows(doc), blocks);
        EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], total);
        if (BlockRows(doc) != blocks)
            return; // the later edits would start from other blocks
    }
}

} // namespace

namespace {

// The rows of two layouts where they first part, a few on each side, or "" when they
// are the same: a whole file of rows in a failure says less than the rows that moved.
std::string FirstRowsApart(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    if (at == expected.size() && at == actual.size())
        return "";
    std::string text = "rows part at " + std::to_string(at) + "\nexpected:\n";
    for (size_t k = at; k < std::min(expected.size(), at + 4); ++k)
        text += "  " + expected[k] + "\n";
    text += "actual:\n";
    for (size_t k = at; k < std::min(actual.size(), at + 4); ++k)
        text += "  " + actual[k] + "\n";
    return text;
}

// Copying one block to either side and undoing it gives back the rows of the first
// compare, row for row: the undo puts the lines back on the rows they came from, not
// on rows the compare of the edited stretch alone would give them.
TEST_P(SamplePairTest, UndoingABlockCopyGivesBackTheFirstRows)
{
    OpenSample();
    const std::vector<std::string> rows = ScreenRows(doc);
    std::vector<int> firstRows;
    for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
        for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k) {
            int first = 0, last = 0;
            ASSERT_TRUE(doc.GetBlockRowRange(p, k, first, last));
            firstRows.push_back(first);
        }
    }
    ASSERT_FALSE(firstRows.empty());
    for (const bool toRight : {false, true}) {
        for (const int first : firstRows) {
            SCOPED_TRACE(std::string(toRight ? "to the right" : "to the left") + ", block at row " +
                         std::to_string(first));
            (toRight ? left : right).caret = CPoint(0, first);
            frame.active = toRight ? &left : &right;
            ASSERT_EQ(doc.CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1), 1);
            frame.active = &left;
            CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
            const std::vector<std::string> copied = ScreenRows(doc);
            CPoint at;
            ASSERT_TRUE(target->Undo(at));
            EXPECT_EQ(FirstRowsApart(rows, ScreenRows(doc)), "");
            // Redo gives the rows of the copy again, and a second undo those of before.
            ASSERT_TRUE(target->Redo(at));
            EXPECT_EQ(FirstRowsApart(copied, ScreenRows(doc)), "") << "after the redo";
            ASSERT_TRUE(target->Undo(at));
            const std::string apart = FirstRowsApart(rows, ScreenRows(doc));
            EXPECT_EQ(apart, "") << "after a redo and an undo";
            if (!apart.empty())
                OpenSample();
        }
    }
}

} // namespace

namespace {

// The inserted parse_count of file2.c lies in three pairs: its comment, the function
// and the blank line with the "/*" that opens the next comment. Each is a block of its
// own: "Total diff blocks" is the sum of the pairs' blocks, and a click copies the block
// at the caret.
TEST_F(CompareDocTest, TheSamplesInsertedFunctionIsThreeBlocksOfItsPairs)
{
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
    ASSERT_TRUE(doc.OpenDocs(SourceDataPath("data/sample/file1.c"), SourceDataPath("data/sample/file2.c"), cpp, true));
    ASSERT_EQ(BlockRows(doc).substr(0, 30), "34-34 57-59 60-72 73-74 106-10");
    const int total = frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS];
    int perPair = 0;
    for (int p = 0; p < doc.GetDiffPairCount(); ++p)
        perPair += doc.GetDiffPair(p)->GetBlockCount();
    EXPECT_EQ(total, perPair);

    // Three Copy to Right clicks in a row, each going on to the next block: the compare
    // stays code-oriented, in its mode, and counts three blocks fewer.
    left.caret = CPoint(0, 34);
    for (int click = 0; click < 3; ++click) {
        SCOPED_TRACE(click);
        EXPECT_EQ(doc.CopyToOtherSide(true, COPY_RANGE_CARET_BLOCK, -1), 1);
        EXPECT_TRUE(doc.IsCodeOriented());
        EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_CODE);
    }
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], total - 3);
}

} // namespace
