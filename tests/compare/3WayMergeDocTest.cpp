// The three-way merge document driven headless: three small files merged, the merged
// text and the conflicts written out; conflicts resolved by each command and undone in
// one step; the messages of a bad load, a selection over two blocks and the end of the
// conflicts; the close prompt and the saved bytes (encoding, line ends, final line
// end); and random clean merges against git's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "diff/LineEdits.h"
#include "CompareDocTestSupport.h"
#include "ReportTestSupport.h"
#include "compare/3WayMergeDoc.h"
#include "diff/SharedCompareOptions.h"
#include "platform/base/Thread.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/IgnoreFlags.h"
#include "text/TextBufferServices.h"

namespace {

// The merged buffer's text as it would be saved with LF line ends.
std::string MergedText(const C3WayMergeDoc& doc)
{
    const C3WayTextBuffer* merged = doc.GetMergedBuffer();
    std::string text;
    for (int line = 0; line < merged->GetTextLineCount(); ++line) {
        if (line > 0)
            text += "\n";
        text += Utf8(CString(merged->GetLineText(line), merged->GetLineLength(line)));
    }
    return text;
}

// A case's name as a test name: letters and digits, the rest underscores.
std::string CaseName(const char* text)
{
    std::string name = text;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

class ThreeWayMergeDocTest : public ::testing::Test {
protected:
    ThreeWayMergeDocTest()
    {
        doc.SetFrame(&frame);
        doc.SetViews(&views[0], &views[1], &views[2], &views[3]);
        frame.active = &views[3];
    }

    bool Open(const std::string& their, const std::string& base, const std::string& mine)
    {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& ch : name)
            if (ch == '/')
                ch = '_';
        paths[0] = WriteTestFile(name + "_their", their);
        paths[1] = WriteTestFile(name + "_base", base);
        paths[2] = WriteTestFile(name + "_mine", mine);
        return doc.OpenDocs(paths[0], paths[1], paths[2], nullptr, true);
    }

    // The first row of the first conflict block; -1 when there is none.
    int FirstConflictRow()
    {
        for (int p = 0; p < doc.GetDiffPairCount(); ++p)
            for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k)
                if (doc.IsConflictBlock(p, k)) {
                    int first = 0, last = 0;
                    doc.GetBlockRowRange(p, k, first, last);
                    return first;
                }
        return -1;
    }

    // A merge git made without conflicts: the document finds none either and saves the
    // same bytes, its rows aligned.
    void ExpectMergedAsGit(const std::string& folder, const std::string& theirFile, const std::string& baseFile,
                           const std::string& mineFile, const std::string& gitOutput)
    {
        ASSERT_TRUE(doc.OpenDocs(WidePath(theirFile), WidePath(baseFile), WidePath(mineFile), nullptr, true));
        EXPECT_EQ(doc.CountConflictBlocks(), 0);
        const std::string ours = folder + "/ours";
        ASSERT_TRUE(doc.SaveMerged(WidePath(ours)));
        EXPECT_EQ(ReadBytes(ours), ReadBytes(gitOutput));
        ExpectRowsAligned();
    }
    // The three versions written as folder/their, base and mine, and git's merge of them
    // as folder/git_merged; the number of conflicts git found, -1 when it did not run.
    int WriteAndMergeWithGit(const std::string& folder, const std::string& their, const std::string& base,
                             const std::string& mine)
    {
        if (!WriteBytes(folder + "/their", their) || !WriteBytes(folder + "/base", base) ||
            !WriteBytes(folder + "/mine", mine))
            return -1;
        return RunProgram({"git", "merge-file", "-p", folder + "/mine", folder + "/base", folder + "/their"}, "",
                          folder + "/git_merged");
    }
    void ExpectRowsAligned()
    {
        const int rows = doc.GetSideBuffer(0)->GetScreenLineCount();
        for (int side = 1; side < 4; ++side)
            EXPECT_EQ(doc.GetSideBuffer(side)->GetScreenLineCount(), rows) << "side " << side;
    }

    // Every text line of the four panes belongs to a three-way pair and stands on a row
    // that leads back to it: the panes find the row of a line through its owner.
    void ExpectLinesFindTheirRows()
    {
        for (int side = 0; side < 4; ++side) {
            const C3WayTextBuffer* buffer = doc.GetSideBuffer(side);
            for (int line = 0; line < buffer->GetTextLineCount(); ++line) {
                SCOPED_TRACE("side " + std::to_string(side) + ", line " + std::to_string(line));
                ASSERT_NE(dynamic_cast<C3WayObjectPair*>(buffer->GetLineOwner(line)), nullptr);
                const int row = buffer->TextLineToScreenLine(line);
                ASSERT_GE(row, 0);
                EXPECT_EQ(buffer->ScreenLineToTextLine(row), line);
            }
        }
    }

    dyvex::StrictResponder strict;
    CAnswerResponder answers;
    CFakeFrame frame;
    CFakeMergeView views[4] = {CFakeMergeView(0), CFakeMergeView(1), CFakeMergeView(2), CFakeMergeView(3)};
    C3WayMergeDoc doc;
    CString paths[3];
};

struct TMergeCase {
    const char* name;
    const char* their;
    const char* base;
    const char* mine;
    const char* merged; // open conflicts leave their rows out
    int conflicts;
};

const TMergeCase kMergeCases[] = {
    {"identical", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nc\n", 0},
    {"their alone changed", "a\nB\nc\n", "a\nb\nc\n", "a\nb\nc\n", "a\nB\nc\n", 0},
    {"mine alone changed", "a\nb\nc\n", "a\nb\nc\n", "a\nb\nC\n", "a\nb\nC\n", 0},
    {"each changed other lines", "A\nb\nc\nd\ne\n", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n", "A\nb\nc\nd\nE\n", 0},
    {"both made the same change", "a\nX\nc\n", "a\nb\nc\n", "a\nX\nc\n", "a\nX\nc\n", 0},
    {"both changed one line differently", "a\nX\nc\n", "a\nb\nc\n", "a\nY\nc\n", "a\nc\n", 1},
    {"their deleted what mine edited", "a\nc\n", "a\nb\nc\n", "a\nB\nc\n", "a\nc\n", 1},
    {"their inserted, mine deleted elsewhere", "a\nnew\nb\nc\nd\n", "a\nb\nc\nd\n", "a\nb\nc\n", "a\nnew\nb\nc\n", 0},
    {"first line by their, last by mine", "A\nb\nc\nd\n", "a\nb\nc\nd\n", "a\nb\nc\nD\n", "A\nb\nc\nD\n", 0},
    {"all empty", "", "", "", "", 0},
    {"mine filled an empty base", "", "", "x\ny\n", "x\ny\n", 0},
    {"mine filled a blank base", "\n", "\n", "x\ny\n", "x\ny\n", 0},
    {"their emptied the file", "", "a\nb\n", "a\nb\n", "", 0},
    {"no final line end", "a\nB", "a\nb", "a\nb", "a\nB", 0},
    {"their added the final line end", "a\nb\n", "a\nb", "a\nb", "a\nb\n", 0},
};

class ThreeWayMergeCases : public ThreeWayMergeDocTest, public ::testing::WithParamInterface<TMergeCase> {};

} // namespace

TEST_P(ThreeWayMergeCases, MergedTextAndConflicts)
{
    const TMergeCase& c = GetParam();
    ASSERT_TRUE(Open(c.their, c.base, c.mine));
    EXPECT_EQ(MergedText(doc), c.merged);
    EXPECT_EQ(doc.CountConflictBlocks(), c.conflicts);
    ExpectRowsAligned();
    EXPECT_FALSE(doc.GetMergedBuffer()->IsModified());
    // Views show the buffers once there is a row to show.
    const bool rows = doc.GetMergedBuffer()->GetScreenLineCount() > 0;
    for (const CFakeMergeView& view : views)
        EXPECT_EQ(view.buffer != nullptr, rows);
}

INSTANTIATE_TEST_SUITE_P(Table, ThreeWayMergeCases, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<TMergeCase>& info) { return CaseName(info.param.name); });

namespace {

struct TResolveCase {
    int kind;
    const char* merged;
    // The conflict: their and mine against the base, and the merged text it leaves.
    const char* their = "a\nX\nd\n";
    const char* mine = "a\nY\nd\n";
    const char* open = "a\nd\n";
};

class ThreeWayResolve : public ThreeWayMergeDocTest, public ::testing::WithParamInterface<TResolveCase> {};

} // namespace

// One conflict resolved by each command: the merged text, no conflict left, the saved
// file, one undo giving the conflict back and a redo taking it again.
TEST_P(ThreeWayResolve, EachCommandResolvesAndUndoesInOneStep)
{
    const TResolveCase& c = GetParam();
    ASSERT_TRUE(Open(c.their, "a\nb\nd\n", c.mine));
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    ASSERT_EQ(MergedText(doc), c.open);
    const int row = FirstConflictRow();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, c.kind));
    EXPECT_EQ(MergedText(doc), c.merged);
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
    EXPECT_TRUE(doc.GetMergedBuffer()->IsModified());

    const std::string target = NarrowPath(doc.GetMergeTarget());
    EXPECT_EQ(target, NarrowPath(paths[2]));
    ASSERT_TRUE(doc.SaveMerged(doc.GetMergeTarget()));
    EXPECT_EQ(ReadBytes(target), c.merged);
    EXPECT_TRUE(doc.WasMergedSaved());

    CPoint point;
    ASSERT_TRUE(doc.GetMergedBuffer()->Undo(point));
    EXPECT_EQ(MergedText(doc), c.open);
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
    ExpectRowsAligned();
    EXPECT_FALSE(doc.GetMergedBuffer()->CanUndo());

    // Redone, the command's text and its decision come back together.
    ASSERT_TRUE(doc.GetMergedBuffer()->Redo(point));
    EXPECT_EQ(MergedText(doc), c.merged);
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
}

INSTANTIATE_TEST_SUITE_P(Commands, ThreeWayResolve,
                         ::testing::Values(TResolveCase{MERGE_LINES_FROM_THEIR, "a\nX\nd\n"},
                                           TResolveCase{MERGE_LINES_FROM_MINE, "a\nY\nd\n"},
                                           TResolveCase{MERGE_BLOCK_FROM_THEIR, "a\nX\nd\n"},
                                           TResolveCase{MERGE_BLOCK_FROM_MINE, "a\nY\nd\n"},
                                           TResolveCase{MERGE_BLOCK_THEIR_THEN_MINE, "a\nX\nY\nd\n"},
                                           TResolveCase{MERGE_BLOCK_MINE_THEN_THEIR, "a\nY\nX\nd\n"}));

// Their deleted the line mine edited.
INSTANTIATE_TEST_SUITE_P(DeleteAgainstEdit, ThreeWayResolve,
                         ::testing::Values(TResolveCase{MERGE_LINES_FROM_THEIR, "a\nd\n", "a\nd\n", "a\nB\nd\n"},
                                           TResolveCase{MERGE_LINES_FROM_MINE, "a\nB\nd\n", "a\nd\n", "a\nB\nd\n"},
                                           TResolveCase{MERGE_BLOCK_THEIR_THEN_MINE, "a\nB\nd\n", "a\nd\n",
                                                        "a\nB\nd\n"},
                                           TResolveCase{MERGE_BLOCK_MINE_THEN_THEIR, "a\nB\nd\n", "a\nd\n",
                                                        "a\nB\nd\n"}));

TEST_F(ThreeWayMergeDocTest, UnknownCommandAndRowsOutsideBlocksChangeNothing)
{
    ASSERT_TRUE(Open("a\nX\nd\n", "a\nb\nd\n", "a\nY\nd\n"));
    const int row = FirstConflictRow();
    EXPECT_FALSE(doc.ApplyMergeCommand(row, row, 6));
    EXPECT_FALSE(doc.ApplyMergeCommand(0, 0, MERGE_LINES_FROM_MINE));
    EXPECT_EQ(MergedText(doc), "a\nd\n");
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(ThreeWayMergeDocTest, ASelectionOverTwoBlocksIsRefused)
{
    ASSERT_TRUE(Open("a\nX\nc\nd\ne\nV\ng\n", "a\nb\nc\nd\ne\nf\ng\n", "a\nY\nc\nd\ne\nW\ng\n"));
    ASSERT_EQ(doc.CountConflictBlocks(), 2);
    int first = 0, last = 0, second = 0;
    ASSERT_TRUE(doc.GetBlockRowRange(0, 0, first, last));
    ASSERT_TRUE(doc.GetDiffPair(0)->GetBlockCount() > 1 || doc.GetDiffPairCount() > 1);
    int p = 1, k = 0;
    if (doc.GetDiffPair(0)->GetBlockCount() > 1) {
        p = 0;
        k = 1;
    }
    ASSERT_TRUE(doc.GetBlockRowRange(p, k, second, last));
    EXPECT_FALSE(doc.ApplyMergeCommand(first, second, MERGE_LINES_FROM_THEIR));
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Please select lines in the same block."}));
    EXPECT_EQ(MergedText(doc), "a\nc\nd\ne\ng\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 2);
}

// A merge of thousands of rows with its conflict near the end: the rows there are taken
// from both sides, given back by an undo and taken again by a redo, and every pane still
// shows its lines on their rows.
TEST_F(ThreeWayMergeDocTest, ALongMergeResolvedNearItsEnd)
{
    std::vector<std::string> base, their, mine;
    for (int k = 0; k < 6000; ++k)
        base.push_back("line " + std::to_string(k));
    their = mine = base;
    their[5990] = "their 5990";
    their.erase(their.begin() + 3);
    mine[5990] = "mine 5990";
    mine.insert(mine.begin() + 10, "mine 10");
    auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    };
    // The first line where the merged text leaves the expected lines, -1 when none.
    auto firstDifference = [&](const std::vector<std::string>& lines) {
        const std::string text = MergedText(doc), expected = joined(lines);
        const auto at = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
        return at.first == text.end() && at.second == expected.end()
                   ? -1
                   : static_cast<int>(std::count(text.begin(), at.first, '\n'));
    };
    ASSERT_TRUE(Open(joined(their), joined(base), joined(mine)));
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    std::vector<std::string> open = base;
    open.erase(open.begin() + 5990);
    open.insert(open.begin() + 10, "mine 10");
    open.erase(open.begin() + 3);
    EXPECT_EQ(firstDifference(open), -1);

    const int row = FirstConflictRow();
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_BLOCK_THEIR_THEN_MINE));
    std::vector<std::string> both = open;
    both.insert(both.begin() + 5990, {"their 5990", "mine 5990"});
    EXPECT_EQ(firstDifference(both), -1);
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
    ExpectLinesFindTheirRows();

    CPoint point;
    ASSERT_TRUE(doc.GetMergedBuffer()->Undo(point));
    EXPECT_EQ(firstDifference(open), -1);
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
    ExpectRowsAligned();
    ASSERT_TRUE(doc.GetMergedBuffer()->Redo(point));
    EXPECT_EQ(firstDifference(both), -1);
    ExpectRowsAligned();
    ExpectLinesFindTheirRows();
}

// Mine deleted the lines their changed: taking mine's change inserts nothing and only
// decides the rows.
TEST_F(ThreeWayMergeDocTest, TakingADeletionDecidesTheRows)
{
    ASSERT_TRUE(Open("a\nX\nd\n", "a\nb\nd\n", "a\nd\n"));
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    const int row = FirstConflictRow();
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_BLOCK_FROM_MINE));
    EXPECT_EQ(MergedText(doc), "a\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
}

// Resolved from their, then the same block from mine: mine's lines replace their's.
TEST_F(ThreeWayMergeDocTest, AResolvedBlockCanBeTakenFromTheOtherSide)
{
    ASSERT_TRUE(Open("a\nX1\nX2\nd\n", "a\nb\nd\n", "a\nY\nd\n"));
    const int row = FirstConflictRow();
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_BLOCK_FROM_THEIR));
    EXPECT_EQ(MergedText(doc), "a\nX1\nX2\nd\n");
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_BLOCK_FROM_MINE));
    EXPECT_EQ(MergedText(doc), "a\nY\nd\n");
    ExpectRowsAligned();
}

TEST_F(ThreeWayMergeDocTest, ConflictNavigation)
{
    ASSERT_TRUE(Open("a\nX\nc\nd\ne\nf\ng\nH\ni\n", "a\nb\nc\nd\ne\nf\ng\nh\ni\n", "a\nY\nc\nd\nE\nf\ng\nh\ni\n"));
    // One conflict (row of b), mine alone changed e, their alone changed h.
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    const int conflictRow = FirstConflictRow();
    views[3].caret = CPoint(0, 0);
    EXPECT_TRUE(doc.HasNextConflict());
    doc.GoToNextConflict();
    int p = -1, k = -1;
    doc.GetCurrentBlock(p, k);
    ASSERT_GE(p, 0);
    int first = 0, last = 0;
    doc.GetBlockRowRange(p, k, first, last);
    EXPECT_EQ(first, conflictRow);
    EXPECT_TRUE(answers.asked.empty());

    // From the conflict on there is none further: the reminder, nothing moves.
    views[3].caret = CPoint(0, conflictRow);
    EXPECT_FALSE(doc.HasNextConflict());
    doc.GoToNextConflict();
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"No next conflict block"}));

    // Below every block, the previous conflict is found scanning back.
    views[3].caret = CPoint(0, doc.GetMergedBuffer()->GetScreenLineCount() - 1);
    EXPECT_TRUE(doc.HasPrevConflict());
    EXPECT_FALSE(doc.HasNextConflict());
    answers.asked.clear();
    doc.GoToPrevConflict();
    doc.GetCurrentBlock(p, k);
    doc.GetBlockRowRange(p, k, first, last);
    EXPECT_EQ(first, conflictRow);

    // Resolved, it no longer counts.
    ASSERT_TRUE(doc.ApplyMergeCommand(conflictRow, conflictRow, MERGE_LINES_FROM_MINE));
    views[3].caret = CPoint(0, 0);
    EXPECT_FALSE(doc.HasNextConflict());
    doc.GoToNextConflict();
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"No next conflict block"}));
}

TEST_F(ThreeWayMergeDocTest, DiffNavigationVisitsEveryBlock)
{
    ASSERT_TRUE(Open("a\nX\nc\nd\ne\nf\ng\nH\ni\n", "a\nb\nc\nd\ne\nf\ng\nh\ni\n", "a\nY\nc\nd\nE\nf\ng\nh\ni\n"));
    std::vector<int> firsts;
    views[3].caret = CPoint(0, 0);
    for (int step = 0; step < 5; ++step) {
        doc.GoToNextDiff();
        int p = -1, k = -1, first = 0, last = 0;
        doc.GetCurrentBlock(p, k);
        if (!doc.GetBlockRowRange(p, k, first, last))
            break;
        if (!firsts.empty() && firsts.back() == first)
            break;
        firsts.push_back(first);
    }
    EXPECT_EQ(firsts.size(), 3u);
    EXPECT_TRUE(std::is_sorted(firsts.begin(), firsts.end()));
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"No next diff block"}));
}

TEST_F(ThreeWayMergeDocTest, IdenticalFilesHaveNothingToVisit)
{
    ASSERT_TRUE(Open("a\nb\n", "a\nb\n", "a\nb\n"));
    EXPECT_EQ(doc.GetDiffPairCount(), 0);
    doc.GoToNextConflict();
    doc.GoToNextDiff();
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"No next conflict block", "No next diff block"}));
}

TEST_F(ThreeWayMergeDocTest, AnEmptyPathStopsTheLoad)
{
    const char* const names[3] = {"their", "base", "local"};
    for (int empty = 0; empty < 3; ++empty) {
        SCOPED_TRACE(names[empty]);
        CString files[3];
        for (int side = 0; side < 3; ++side)
            files[side] = side == empty ? CString(L"") : WriteTestFile(std::string("empty_path_") + names[side], "a\n");
        answers.asked.clear();
        EXPECT_FALSE(doc.OpenDocs(files[0], files[1], files[2], nullptr, true));
        EXPECT_EQ(answers.asked, (std::vector<std::string>{std::string("Cannot read the ") + names[empty] +
                                                           " file, please input the correct path."}));
        EXPECT_EQ(doc.GetRootPair(), nullptr);
        for (const CFakeMergeView& view : views)
            EXPECT_EQ(view.buffer, nullptr);
    }
}

// Their and base unreadable, the user going on both times: the merge opens on Mine
// alone, in Mine's format.
TEST_F(ThreeWayMergeDocTest, OnlyMineReadStillOpens)
{
    const CString missing = WidePath(TestTempDir() + "/no_such_folder/input");
    const CString mine = WriteTestFile("only_mine", "a\r\nb\r\n");
    answers.defaultAnswer = IDYES;
    ASSERT_TRUE(doc.OpenDocs(missing, missing, mine, nullptr, true));
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Cannot read the their file, do you want to continue?",
                                                       "Cannot read the base file, do you want to continue?"}));
    const std::string output = TestTempDir() + "/only_mine_output";
    ASSERT_TRUE(doc.SaveMerged(WidePath(output)));
    EXPECT_EQ(ReadBytes(output), "a\r\nb\r\n");
}

// An unreadable Mine, the user going on: the merge opens with an empty Mine, never with
// what the loader left half read.
TEST_F(ThreeWayMergeDocTest, AnUnreadableSideGoesOnEmptyWhenConfirmed)
{
    const CString their = WriteTestFile("unreadable_their", "a\nb\n");
    const CString base = WriteTestFile("unreadable_base", "a\nb\n");
    const CString missing = CString(dyvex::Utf8ToWide(TestTempDir() + "/no_such_folder/mine").c_str());
    answers.answers["Cannot read the local file, do you want to continue?"] = IDYES;
    ASSERT_TRUE(doc.OpenDocs(their, base, missing, nullptr, true));
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Cannot read the local file, do you want to continue?"}));
    // Mine reads as an empty file: against an unchanged their it empties the merge.
    EXPECT_EQ(doc.GetSideBuffer(SIDE_MINE)->GetTextLineCount(), 0);
    EXPECT_EQ(MergedText(doc), "");
    ExpectRowsAligned();

    // Refused, nothing is compared.
    answers.asked.clear();
    answers.answers.clear();
    EXPECT_FALSE(doc.OpenDocs(their, base, missing, nullptr, true));
    EXPECT_EQ(doc.GetRootPair(), nullptr);
}

TEST_F(ThreeWayMergeDocTest, ClosePromptNamesTheTargetAndAFailedSaveKeepsTheWindow)
{
    ASSERT_TRUE(Open("a\nX\nd\n", "a\nb\nd\n", "a\nY\nd\n"));
    // Unmodified: closes without a word.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(answers.asked.empty());

    ASSERT_TRUE(doc.ApplyMergeCommand(FirstConflictRow(), FirstConflictRow(), MERGE_LINES_FROM_THEIR));
    const std::string question =
        "Do you want to save the merged result to the following file?\n" + NarrowPath(paths[2]);
    answers.answers[question] = IDCANCEL;
    EXPECT_FALSE(doc.SaveModified());
    answers.answers[question] = IDNO;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(ReadBytes(NarrowPath(paths[2])), "a\nY\nd\n");

    // The merge's own output path wins over Mine's; a save that fails keeps the window.
    doc.GetPath(SIDE_MERGED) = WidePath(TestTempDir() + "/no_such_folder/merged");
    answers.defaultAnswer = IDYES;
    answers.asked.clear();
    EXPECT_FALSE(doc.SaveModified());
    ASSERT_FALSE(answers.asked.empty());
    EXPECT_EQ(answers.asked.front(),
              "Do you want to save the merged result to the following file?\n" + TestTempDir() +
                  "/no_such_folder/merged");
    EXPECT_TRUE(doc.GetMergedBuffer()->IsModified());

    const std::string output = TestTempDir() + "/ClosePrompt_merged_output";
    doc.GetPath(SIDE_MERGED) = WidePath(output);
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(ReadBytes(output), "a\nX\nd\n");
    EXPECT_EQ(ReadBytes(NarrowPath(paths[2])), "a\nY\nd\n");
    EXPECT_FALSE(doc.GetMergedBuffer()->IsModified());
}

// Saving while conflicts are open would leave both sides' lines of them out of the file:
// the user is asked first, and only Yes writes it. Without open conflicts nothing asks.
TEST_F(ThreeWayMergeDocTest, SavingWithOpenConflictsAsksAndNoWritesNothing)
{
    ASSERT_TRUE(Open("a\nX\nd\ne\nf\nP\nh\n", "a\nb\nd\ne\nf\ng\nh\n", "a\nY\nd\ne\nf\nQ\nh\n"));
    ASSERT_EQ(doc.CountConflictBlocks(), 2);
    const std::string output = TestTempDir() + "/OpenConflicts_merged";
    std::remove(output.c_str());
    const std::string question = "The merged result still has 2 unresolved conflict(s). Their lines are left out "
                                 "of the saved file.\nSave it anyway?";
    answers.answers[question] = IDNO;
    EXPECT_FALSE(doc.SaveMerged(WidePath(output)));
    EXPECT_EQ(answers.asked, std::vector<std::string>{question});
    EXPECT_FALSE(std::filesystem::exists(output)) << "No writes nothing";
    EXPECT_FALSE(doc.WasMergedSaved());

    // Closing with Yes to the close prompt and No here keeps the window and its edits.
    ASSERT_TRUE(doc.ApplyMergeCommand(FirstConflictRow(), FirstConflictRow(), MERGE_LINES_FROM_THEIR));
    answers.asked.clear();
    answers.answers.clear();
    answers.answers["The merged result still has 1 unresolved conflict(s). Their lines are left out of the saved "
                    "file.\nSave it anyway?"] = IDNO;
    answers.defaultAnswer = IDYES;
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_TRUE(doc.GetMergedBuffer()->IsModified());

    // Yes writes the merged text as it stands, the open conflict's rows left out.
    answers.answers.clear();
    EXPECT_TRUE(doc.SaveMerged(WidePath(output)));
    EXPECT_EQ(ReadBytes(output), "a\nX\nd\ne\nf\nh\n");

    // Resolved: saved without a question.
    ASSERT_TRUE(doc.ApplyMergeCommand(FirstConflictRow(), FirstConflictRow(), MERGE_LINES_FROM_MINE));
    answers.asked.clear();
    answers.defaultAnswer = IDNO;
    EXPECT_TRUE(doc.SaveMerged(WidePath(output)));
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_EQ(ReadBytes(output), "a\nX\nd\ne\nf\nQ\nh\n");
}

// The merged file keeps what its sources were written in: CR LF, a byte-order mark, no
// final line end.
TEST_F(ThreeWayMergeDocTest, SavedBytesKeepTheSourcesFormat)
{
    struct TCase {
        const char* name;
        std::string their, base, mine, saved;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // Lines longer than the loader keeps in one piece (512 characters) come out whole.
    const std::string longLine(1300, 'x');
    std::string longEdited = longLine;
    longEdited[700] = 'Y';
    const TCase cases[] = {
        {"long line kept", "A\n" + longLine + "\nb\n", "a\n" + longLine + "\nb\n", "a\n" + longLine + "\nB\n",
         "A\n" + longLine + "\nB\n"},
        {"long line edited", "a\n" + longEdited + "\nb\n", "a\n" + longLine + "\nb\n", "a\n" + longLine + "\nB",
         "a\n" + longEdited + "\nB"},
        {"crlf", "a\r\nB\r\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
        {"bom", "a\nB\n", "a\nb\n", bom + "a\nb\n", bom + "a\nB\n"},
        {"no final line end", "a\r\nb\r\nC", "a\r\nb\r\nc", "A\r\nb\r\nc", "A\r\nb\r\nC"},
        {"utf-8 text", "a\nb\xC3\xA9\n", "a\nb\n", "a\nb\n", "a\nb\xC3\xA9\n"},
        // Files in the ANSI code page stay in it, their accented letters as they were.
        {"ansi text", "caf\xE9\nB\nc\n", "caf\xE9\nb\nc\n", "caf\xE9\nb\nC\xE8\n", "caf\xE9\nB\nC\xE8\n"},
        {"ansi mine, utf-8 their", "a\nb\xC3\xA9\nc\n", "a\nb\nc\n", "a\nb\nc\xE8\n", "a\nb\xC3\xA9\nc\xC3\xA8\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.their, c.base, c.mine));
        const std::string output = TestTempDir() + "/SavedBytes_output";
        ASSERT_TRUE(doc.SaveMerged(WidePath(output)));
        EXPECT_EQ(ReadBytes(output), c.saved);
    }
}

// A reopen of a modified merge asks first; Cancel keeps the merged edits.
TEST_F(ThreeWayMergeDocTest, SwitchingOrientationAsksBeforeDroppingMergedEdits)
{
    ASSERT_TRUE(Open("a\nX\nd\n", "a\nb\nd\n", "a\nY\nd\n"));
    ASSERT_TRUE(doc.ApplyMergeCommand(FirstConflictRow(), FirstConflictRow(), MERGE_LINES_FROM_THEIR));
    answers.defaultAnswer = IDCANCEL;
    EXPECT_FALSE(doc.SwitchCodeOriented());
    EXPECT_EQ(MergedText(doc), "a\nX\nd\n");
    answers.defaultAnswer = IDNO;
    EXPECT_TRUE(doc.SwitchCodeOriented());
    EXPECT_EQ(MergedText(doc), "a\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
}

// Typing into the merged pane keeps the four panes row for row and undoes in steps.
TEST_F(ThreeWayMergeDocTest, EditingTheMergedPaneKeepsRowsAligned)
{
    ASSERT_TRUE(Open("a\nX\nd\n", "a\nb\nd\n", "a\nY\nd\n"));
    C3WayTextBuffer* merged = doc.GetMergedBuffer();
    const int row = FirstConflictRow();
    CPoint end;
    merged->BeginUndoGroup(1, false);
    ASSERT_TRUE(merged->InsertText(CPoint(0, row), L"typed", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    merged->FlushUndoGroup();
    EXPECT_EQ(MergedText(doc), "a\ntyped\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
    CPoint point;
    ASSERT_TRUE(merged->Undo(point));
    EXPECT_EQ(MergedText(doc), "a\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
    ExpectRowsAligned();
}

namespace {

// Random edits of a base: each a run of replaced, inserted or deleted lines.
std::vector<std::string> EditLines(const std::vector<std::string>& base, std::mt19937& random, const char* tag,
                                   int& serial)
{
    std::vector<std::string> out;
    for (size_t at = 0; at < base.size();) {
        const unsigned roll = random() % 40;
        if (roll == 0) {
            at += 1 + random() % 3; // deleted
        } else if (roll == 1) {
            out.push_back(std::string(tag) + " inserted " + std::to_string(serial++));
        } else if (roll == 2) {
            out.push_back(std::string(tag) + " replaced " + std::to_string(serial++));
            ++at;
        } else {
            out.push_back(base[at++]);
        }
    }
    return out;
}

// The lines each ended with the line end, the last one too unless told otherwise.
std::string Joined(const std::vector<std::string>& lines, const std::string& lineEnd, bool finalLineEnd)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || finalLineEnd ? lineEnd : "");
    return text;
}

} // namespace

// Seeded random three versions: wherever git merges them without a conflict, the
// merged result the document saves is git's, byte for byte, whatever the line ends.
TEST_F(ThreeWayMergeDocTest, RandomCleanMergesAgreeWithGit)
{
    const std::string folder = MakeTestFolder("three_way_random");
    const std::string probeOutput = folder + "/probe";
    if (RunProgram({"git", "--version"}, "", probeOutput) != 0)
        GTEST_SKIP() << "git is not available";
    std::mt19937 random(18);
    int compared = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> base;
        const int lines = 10 + static_cast<int>(random() % 80);
        for (int k = 0; k < lines; ++k)
            base.push_back("line " + std::to_string(k));
        int serial = 0;
        // LF and CR LF files, with and without a final line end.
        const std::string lineEnd = round % 2 == 1 ? "\r\n" : "\n";
        const bool finalLineEnd = round % 3 != 2;
        const std::string their = Joined(EditLines(base, random, "their", serial), lineEnd, finalLineEnd);
        const std::string mine = Joined(EditLines(base, random, "mine", serial), lineEnd, finalLineEnd);
        const int conflicts = WriteAndMergeWithGit(folder, their, Joined(base, lineEnd, finalLineEnd), mine);
        ASSERT_GE(conflicts, 0);
        if (conflicts != 0)
            continue;
        ++compared;
        ASSERT_NO_FATAL_FAILURE(ExpectMergedAsGit(folder, folder + "/their", folder + "/base", folder + "/mine",
                                                  folder + "/git_merged"));
        ExpectLinesFindTheirRows();
    }
    EXPECT_GE(compared, rounds / 4);
}

// Code-oriented: both sides took braces out of the functions of a namespace, so the two
// compares cut its lines into sections otherwise than each other and give some of them
// to the section after it. Joined section by section, mine's functions h3 and h4 were
// merged twice, once kept beside the namespace and once inserted after it; the
// neighbouring sections are joined line by line, and the merge is git's.
TEST_F(ThreeWayMergeDocTest, CodeOrientedMergeOfSectionsCutDifferentlyHoldsEachLineOnce)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const std::string base = "int f0(int a)\n{\n    int v0 = 71;\n    int v1 = 57;\n    int v2 = 50;\n    return a;\n}\n"
                             "namespace {\nint h1(int a)\n{\n    int v0 = 10;\n    return a;\nint h2(int a)\n{\n"
                             "    int v0 = 18;\n    int v1 = 16;\n    int v2 = 16;\n    int v3 = 19;\n    int v4 = 97;\n}\n\n"
                             "int h3(int a)\n{\n    int v0 = 46;\n    return a;\n}\n\n"
                             "int h4(int a)\n{\n    int v0 = 4;\n    int v1 = 96;\n    int v2 = 52;\n}\n\n"
                             "} // namespace\n\n"
                             "int f5(int a)\n{\n    int v0 = 8;\n    int v1 = 44;\n    int v2 = 14;\n    int v3 = 1;\n"
                             "    return a;\n}\n\n";
    const std::string their = "}\nnamespace {\n    return a;\n    int t7 = 0;\n\nint h2(int a)\n    int v4 = 97;\n}\n"
                              "    int v2 = 52;\n    return a;\n\n} // namespace\n\n"
                              "int f5(int a)\n{\n    int v0 = 8;\n    int v1 = 44;\n    int v2 = 14;\n    int v3 = 1;\n"
                              "    return a;\n}\n\n";
    const std::string mine = "int f0(int a)\n{\n    int v0 = 71;\n    int v1 = 57;\n    int v2 = 50;\n    return a;\n}\n"
                             "namespace {\nint h1(int a)\n{\n    int v0 = 10;\n    return a;\n    int t7 = 0;\n\n"
                             "int h2(int a)\n{\n    int v0 = 18;\n    int v1 = 16;\n    int v2 = 16;\n    int v3 = 19;\n"
                             "    int v4 = 97;\n}\n\nint h3(int a)\n{\n    int v0 = 46;\n    return a;\n}\n\n"
                             "int h4(int a)\n{\n    int v0 = 4;\n    int v1 = 96;\n    int v2 = 52;\n    return a;\n\n"
                             "} // namespace\n\n";
    paths[0] = WriteTestFile("cut_their.cpp", their);
    paths[1] = WriteTestFile("cut_base.cpp", base);
    paths[2] = WriteTestFile("cut_mine.cpp", mine);
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
    ASSERT_TRUE(doc.IsCodeOriented());
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    EXPECT_EQ(MergedText(doc), "}\nnamespace {\n    return a;\n    int t7 = 0;\n\nint h2(int a)\n    int v4 = 97;\n}\n"
                               "    int v2 = 52;\n    return a;\n\n} // namespace\n\n");
    ExpectRowsAligned();
    ExpectLinesFindTheirRows();
}

// Both sides deleted the end of f1; mine inserted a function into f2 whose last lines
// have the texts of that end, and their changed f2's closing brace. Mine's compare paired
// the deleted end with the inserted function's, so the merge lost two of mine's lines:
// in both modes it now holds all of them, as git merges them.
TEST_F(ThreeWayMergeDocTest, ADeletionBothMadeTakesNoneOfTheLinesMineInserted)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const std::string base = "int f1(int a)\n{\n    int v0 = 5;\n    return a;\n}\n\n"
                             "int f2(int a)\n{\n    int v0 = 28;\n    return a;\n}\n";
    const std::string their = "int f1(int a)\n{\n    int v0 = 5;\n\n"
                              "int f2(int a)\n{\n    int v0 = 28;\n    return a;\n} // x132\n";
    const std::string mine = "int f1(int a)\n{\n    int v0 = 5;\n\nint f2(int a)\n{\n"
                             "int s131(int a)\n{\n    int v0 = 56;\n    return a;\n}\n\n"
                             "    int v0 = 28;\n    return a;\n}\n";
    const std::string merged = "int f1(int a)\n{\n    int v0 = 5;\n\nint f2(int a)\n{\n"
                               "int s131(int a)\n{\n    int v0 = 56;\n    return a;\n}\n\n"
                               "    int v0 = 28;\n    return a;\n} // x132\n";
    paths[0] = WriteTestFile("ends_their.cpp", their);
    paths[1] = WriteTestFile("ends_base.cpp", base);
    paths[2] = WriteTestFile("ends_mine.cpp", mine);
    for (const TLanguageRecord* language : {static_cast<const TLanguageRecord*>(nullptr), cpp}) {
        SCOPED_TRACE(language ? "code-oriented" : "text-oriented");
        ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], language, true));
        EXPECT_EQ(doc.IsCodeOriented(), language != nullptr);
        EXPECT_EQ(doc.CountConflictBlocks(), 0);
        EXPECT_EQ(MergedText(doc), merged);
        ExpectRowsAligned();
        ExpectLinesFindTheirRows();
    }
}

// Code-oriented merges whose two compares cut the sections differently, made small from
// real and random merges; each merges as git merges it, without a conflict:
// - their turned a declaration into a function with a comment above it, which their
//   compare paired with the function below it, so the lines between went to a section
//   of their own past the changed one; mine inserted a line among them (merged section by
//   section it stood above their comment);
// - their inserted a comment after the blank line below a declaration that mine changed,
//   and their compare took the base's blank line, the first line of the next section, as
//   deleted there (apart, the two sections met in a conflict);
// - both inserted the same lines into a function and after it, and their deleted the
//   function's head: their compare gave the function's end to the section after it, mine's
//   kept it in the function (apart they met in a conflict, or in a longer file the lines
//   came in twice);
// - both inserted the same function into f0 and mine took f0's head away, so mine's
//   compare gave the new function's last lines to the section beside it while their
//   compare kept them in f0's; of those lines only one tells where lines went (merged
//   apart, the three lines stood twice).
// The sections are joined line by line with their neighbours.
TEST_F(ThreeWayMergeDocTest, CodeOrientedMergeJoinsSectionsTheComparesCutDifferently)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const std::string last = "    bool IsLastLineWithoutEnd(int side, int line) const;\n";
    const std::string sides = "    // sides, with or without a line end on both.\n";
    const std::string context =
        "    bool IsContextRow(int row) const { return IsContextLines(TextLineOfRow(0, row), TextLineOfRow(1, row)); }\n";
    const std::string comment = "    // The text line of a side on a row, -1 for a gap or that empty last line.\n"
                                "    int TextLineOfRow(int side, int row) const { return RowLines(row).line[side]; }\n";
    const std::string added = "    // A row the unified diff writes as context: the same whole line of the file on both\n";
    const std::string drop = "    void DropClaimedLinesInTree(ILineSource* pSource, int firstLine, int lastLine);\n";
    const std::string word = "    int GetWordThreshold() const { return m_WordThreshold; }\n";
    const std::string pairing = "    // --- Pairing again around a manual alignment --------------------------------------\n";
    const std::string cutting = "    // --- Section pairing with block cutting -----------------------------------------\n";
    const std::string inserted = "{\n    int v3 = 11;\nint s413(int a)\n{\n    int v0 = 0;\n    int v1 = 26;\n"
                                 "    int v2 = 11;\n    int v3 = 11;\n}\n    return a;\n}\nnamespace {\n"
                                 "int f1(int a)\n{\n    int t415 = 0;\n    int v1 = 30;\n    return a;\n}\n";
    const std::string movedBase = "int f0(int a)\n{\n    int v0 = 54;\n    int v1 = 27;\n    int v2 = 76;\n"
                                  "    int v3 = 11;\n    return a;\n}\n\nint f1(int a)\n{\n    int v0 = 99;\n"
                                  "    int v1 = 54;\n    int v2 = 44;\n    return a;\n}\n\n";
    const std::string movedTheir = "int f0(int a)\n{\n    int v0 = 54;\n    int v1 = 27;\n    int v2 = 76;\n"
                                   "int s1354(int a)\n{\n    int v0 = 93;\n    int v1 = 74;\n    int v2 = 30;\n"
                                   "    int v3 = 53;\n    return a;\n}\n\n    int v3 = 11;\n    return a;\n}\n\n"
                                   "int f1(int a)\n{\n    int v0 = 99;\n    int v1 = 54;\n    int v2 = 44;\n"
                                   "    return a;\n}\n\n";
    const std::string movedMine = "    int v0 = 54;\n    int v1 = 27;\n    int v2 = 76;\nint s1354(int a)\n{\n"
                                  "    int v0 = 93;\n    int v1 = 74;\n    int v2 = 30;\n    int v3 = 53;\n"
                                  "    return a;\n}\n\n    int v3 = 11;\n    return a;\n}\n\nint f1(int a)\n{\n"
                                  "    int v0 = 99;\n    int v1 = 54;\n    int v2 = 44;\n    return a;\n}\n"
                                  "int s1355(int a)\n{\n    int v0 = 51;\n    int v1 = 69;\n    int v2 = 65;\n"
                                  "    int v3 = 17;\n    return a;\n}\n\n\n";
    struct TCase {
        const char* name;
        std::string their, base, mine, merged;
    };
    const TCase cases[] = {
        {"lines moved past a changed section", comment + last + sides, last + sides + context,
         last + added + sides + context, comment + last + added + sides},
        {"an insertion that can stand past the next section's first line", drop + "\n" + pairing + word,
         drop + "\n" + word, cutting + "\n" + word, cutting + "\n" + pairing + word},
        {"the same lines cut at other places", inserted, "int f0(int a)\n{\n}\nnamespace {\n}\n",
         "int f0(int a)\n" + inserted, inserted},
        // Their changes lie within mine's: the merge is mine.
        {"one telling line moved between sections", movedTheir, movedBase, movedMine, movedMine},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = CaseName(c.name);
        paths[0] = WriteTestFile(name + "_their.h", c.their);
        paths[1] = WriteTestFile(name + "_base.h", c.base);
        paths[2] = WriteTestFile(name + "_mine.h", c.mine);
        ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
        ASSERT_TRUE(doc.IsCodeOriented());
        EXPECT_EQ(doc.CountConflictBlocks(), 0);
        EXPECT_EQ(MergedText(doc), c.merged);
        ExpectRowsAligned();
        ExpectLinesFindTheirRows();
        // The joins are settled by trial runs whose line compares the kept pairs reuse: a
        // second run of the same files merges them alike.
        doc.Rescan();
        EXPECT_EQ(doc.CountConflictBlocks(), 0);
        EXPECT_EQ(MergedText(doc), c.merged);
        ExpectRowsAligned();
    }
}

namespace {

// Three versions of a file of small C functions, some inside a namespace: their and mine
// each made of random edits of the base (changed, inserted and deleted lines, whole
// functions inserted, long deletions across functions, lines edited in place), some of
// the edits made on both sides alike.
class CFunctionMerges {
public:
    explicit CFunctionMerges(unsigned seed) : m_Random(seed) {}

    struct TMerge {
        std::vector<std::string> their, base, mine;
    };

    TMerge Next()
    {
        TMerge merge;
        merge.base = Base();
        std::vector<TEdit> their, mine;
        for (const TEdit& edit : Edits(merge.base)) {
            const int roll = Below(3);
            if (roll != 1)
                their.push_back(edit);
            if (roll != 0)
                mine.push_back(edit);
        }
        merge.their = Apply(merge.base, their);
        merge.mine = Apply(merge.base, mine);
        return merge;
    }

private:
    using TEdit = TLineEdit;

    int Below(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }

    std::vector<std::string> Function(const std::string& name)
    {
        std::vector<std::string> lines{"int " + name + "(int a)", "{"};
        for (int k = 0, count = 1 + Below(6); k < count; ++k)
            lines.push_back("    int v" + std::to_string(k) + " = " + std::to_string(Below(100)) + ";");
        lines.insert(lines.end(), {"    return a;", "}", ""});
        return lines;
    }

    std::vector<std::string> Base()
    {
        std::vector<std::string> lines;
        const int functions = 2 + Below(6);
        const bool bNamespace = Below(5) < 2;
        for (int k = 0; k < functions; ++k) {
            if (bNamespace && k == 1)
                lines.push_back("namespace {");
            const bool bInside = bNamespace && k >= 1 && k < functions - 1;
            const std::vector<std::string> function = Function((bInside ? "h" : "f") + std::to_string(k));
            lines.insert(lines.end(), function.begin(), function.end());
            if (bNamespace && k == functions - 2)
                lines.insert(lines.end(), {"} // namespace", ""});
        }
        return lines;
    }

    std::vector<TEdit> Edits(const std::vector<std::string>& base)
    {
        std::vector<TEdit> edits;
        const int size = static_cast<int>(base.size());
        for (int at = Below(5); at < size;) {
            TEdit edit{at, 0, {}};
            const int roll = Below(10);
            const std::string serial = std::to_string(m_Serial++);
            if (roll < 3) {
                edit = {at, 1, {"    int t" + serial + " = 0;"}};
            } else if (roll < 5) {
                edit.deleted = 1 + Below(3);
            } else if (roll < 7) {
                edit.inserted = {"    int t" + serial + " = 0;"};
            } else if (roll < 8) {
                edit.inserted = Function("s" + serial);
            } else if (roll < 9) {
                edit.deleted = 5 + Below(8);
            } else {
                const std::string& line = base[static_cast<size_t>(at)];
                const size_t equals = line.find("= ");
                edit = {at, 1,
                        {equals == std::string::npos ? line + " // x" + serial
                                                     : line.substr(0, equals + 2) + "1" + line.substr(equals + 2)}};
            }
            edit.deleted = std::min(edit.deleted, size - at);
            edits.push_back(edit);
            at += edit.deleted + 2 + Below(11);
        }
        return edits;
    }

    static std::vector<std::string> Apply(const std::vector<std::string>& base, const std::vector<TEdit>& edits)
    {
        return ApplyLineEdits(base, edits);
    }

    std::mt19937 m_Random;
    int m_Serial = 0;
};

} // namespace

// Seeded random merges of small C functions, text-oriented and code-oriented: wherever git
// merges them without a conflict, the document saves git's bytes without a conflict,
// except in the rounds listed here, each for a reason that lies outside the combination
// of the two compares (below). A round that comes to agree with git must leave its list.
TEST_F(ThreeWayMergeDocTest, RandomFunctionMergesAgreeWithGit)
{
    const std::string folder = MakeTestFolder("three_way_functions");
    const std::string probeOutput = folder + "/probe";
    if (RunProgram({"git", "--version"}, "", probeOutput) != 0)
        GTEST_SKIP() << "git is not available";
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    // Rounds whose merges differ from git's, and why. The merge takes the two compares'
    // rows as they come, and where a compare pairs the lines otherwise than git's line
    // diff does, the merge is another one:
    // - text-oriented round 37: both sides changed the lines around a "}" that both
    //   turned into "int t190 = 0;", and the compares pair those lines otherwise than
    //   git's diff (with as many lines kept), so the two sides' changes meet on
    //   neighbouring base lines, which merge without a conflict: one line of the merged
    //   result is a "}" where git has "int t190 = 0;" (git's result holds it twice).
    const std::vector<int> kTextDiffers = {37};
    // - code-oriented: round 37 as above. The compares pair sections by their
    //   structure, and where an edit took a function's head or braces away, its lines go
    //   to the section beside it or the function is paired with another one; sections
    //   so cut are joined line by line, with a changed section beside them.
    const std::vector<int> kCodeDiffers = {37};
    const int rounds = 60;
    for (const bool bCode : {false, true}) {
        SCOPED_TRACE(bCode ? "code-oriented" : "text-oriented");
        CFunctionMerges maker(20261228);
        std::vector<int> differs;
        int compared = 0;
        for (int round = 0; round < rounds; ++round) {
            const CFunctionMerges::TMerge merge = maker.Next();
            const int conflicts = WriteAndMergeWithGit(folder, Joined(merge.their, "\n", true),
                                                       Joined(merge.base, "\n", true), Joined(merge.mine, "\n", true));
            ASSERT_GE(conflicts, 0);
            if (conflicts != 0)
                continue;
            ++compared;
            ASSERT_TRUE(doc.OpenDocs(WidePath(folder + "/their"), WidePath(folder + "/base"), WidePath(folder + "/mine"),
                                     bCode ? cpp : nullptr, true));
            ExpectRowsAligned();
            if (doc.CountConflictBlocks() != 0) {
                differs.push_back(round);
                continue;
            }
            const std::string ours = folder + "/ours";
            ASSERT_TRUE(doc.SaveMerged(WidePath(ours)));
            if (ReadBytes(ours) != ReadBytes(folder + "/git_merged"))
                differs.push_back(round);
        }
        EXPECT_EQ(differs, bCode ? kCodeDiffers : kTextDiffers);
        EXPECT_GE(compared, rounds / 2);
    }
}

// Code-oriented: the sections of the three files are paired through the base; a change
// in one function on each side merges, a conflict inside one function resolves.
TEST_F(ThreeWayMergeDocTest, CodeOrientedMergeOfFunctions)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const std::string base = "int f()\n{\n    return 1;\n}\n\nint g()\n{\n    return 2;\n}\n";
    const std::string their = "int f()\n{\n    return 10;\n}\n\nint g()\n{\n    return 2;\n}\n";
    const std::string mine = "int f()\n{\n    return 1;\n}\n\nint g()\n{\n    return 20;\n}\n";
    paths[0] = WriteTestFile("code_their.cpp", their);
    paths[1] = WriteTestFile("code_base.cpp", base);
    paths[2] = WriteTestFile("code_mine.cpp", mine);
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
    EXPECT_TRUE(doc.IsCodeOriented());
    EXPECT_EQ(MergedText(doc), "int f()\n{\n    return 10;\n}\n\nint g()\n{\n    return 20;\n}\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
    ExpectLinesFindTheirRows();

    const std::string mine2 = "int f()\n{\n    return 11;\n}\n\nint g()\n{\n    return 2;\n}\n";
    paths[2] = WriteTestFile("code_mine2.cpp", mine2);
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    const int row = FirstConflictRow();
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_BLOCK_FROM_MINE));
    EXPECT_EQ(MergedText(doc), mine2);
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
}

// The overview bar gets a mark per change span on open and follows a merge command.
TEST_F(ThreeWayMergeDocTest, OverviewBarFollowsTheMerge)
{
    ASSERT_TRUE(Open("a\nX\nc\nd\ne\n", "a\nb\nc\nd\ne\n", "a\nY\nc\nd\nE\n"));
    const int row = FirstConflictRow();
    // The open conflict, and the change mine alone made.
    ASSERT_EQ(frame.marks.size(), 2u);
    EXPECT_EQ(frame.marks[0], (TOverviewMark{row, row, 1, 1}));
    EXPECT_EQ(frame.marks[1].leftKind, 0);
    EXPECT_EQ(frame.marks[1].rightKind, 3);
    const int edits = frame.barEdits;
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_LINES_FROM_THEIR));
    EXPECT_GT(frame.barEdits, edits);
}

TEST_F(ThreeWayMergeDocTest, ANewDocumentIsTheMergeView)
{
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Utf8(doc.GetTitle()), "Merge View");
}


// The frame flips the code-oriented flag and the merge runs again: with the language
// the three paths share, and back to text.
TEST_F(ThreeWayMergeDocTest, SwitchingOrientationFindsTheCommonLanguage)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const std::string base = "int f()\n{\n    return 1;\n}\n";
    paths[0] = WriteTestFile("switch_their.cpp", "int f()\n{\n    return 2;\n}\n");
    paths[1] = WriteTestFile("switch_base.cpp", base);
    paths[2] = WriteTestFile("switch_mine.cpp", base);
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], nullptr, true));
    EXPECT_FALSE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_TEXT);

    frame.commonType = cpp;
    doc.SetCodeOriented(true);
    ASSERT_TRUE(doc.SwitchCodeOriented());
    EXPECT_TRUE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_CODE);
    EXPECT_NE(doc.GetSideBuffer(SIDE_BASE)->GetLanguageRecord(), nullptr);
    EXPECT_EQ(doc.GetLanguageRecord(), cpp);
    EXPECT_EQ(MergedText(doc), "int f()\n{\n    return 2;\n}\n");

    doc.SetCodeOriented(false);
    ASSERT_TRUE(doc.SwitchCodeOriented());
    EXPECT_FALSE(doc.IsCodeOriented());
    EXPECT_EQ(doc.GetCompareMode(), COMPARE_MODE_WHOLE_FILE_TEXT);
    EXPECT_EQ(doc.GetSideBuffer(SIDE_BASE)->GetLanguageRecord(), nullptr);
    EXPECT_EQ(MergedText(doc), "int f()\n{\n    return 2;\n}\n");
    EXPECT_TRUE(answers.asked.empty());
}

// A conflict of two rows taken line by line: the first row from their, the second from
// mine; the block stays a conflict until its last open row is decided.
TEST_F(ThreeWayMergeDocTest, AConflictResolvedLineByLine)
{
    ASSERT_TRUE(Open("a\nX1\nX2\nd\n", "a\nb\nc\nd\n", "a\nY1\nY2\nd\n"));
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    const int row = FirstConflictRow();
    ASSERT_EQ(doc.GetSideBuffer(SIDE_THEIR)->ScreenLineToTextLine(row + 1), 2);
    ASSERT_EQ(doc.GetSideBuffer(SIDE_MINE)->ScreenLineToTextLine(row + 1), 2);
    ASSERT_TRUE(doc.ApplyMergeCommand(row, row, MERGE_LINES_FROM_THEIR));
    EXPECT_EQ(MergedText(doc), "a\nX1\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
    ASSERT_TRUE(doc.ApplyMergeCommand(row + 1, row + 1, MERGE_LINES_FROM_MINE));
    EXPECT_EQ(MergedText(doc), "a\nX1\nY2\nd\n");
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    ExpectRowsAligned();
    // The caret ends at the end of the last row taken, in the merged view.
    EXPECT_EQ(views[3].caret, CPoint(2, row + 1));
    EXPECT_GT(views[3].focusCount, 0);
}

// The three files are read at once on workers; a question a loader asks (here the
// line-end one, asked as the program asks it) is answered on the calling thread, and
// the answer reaches the side that asked.
namespace {

class CAskingLineEndWarning : public ILineEndWarning {
public:
    int AskToNormalize(const CString& fileName, int, TLineEndStyle detected, TLineEndStyle& chosen) override
    {
        chosen = detected;
        const CString text = L"Make the line ends of " + fileName + L" alike?";
        if (dyvex::AppMessageBox(text, MB_YESNO) != IDYES)
            return 2;
        chosen = kLineEndUnix;
        return 1;
    }
};

class CThreadRecordingResponder : public dyvex::IModalResponder {
public:
    CThreadRecordingResponder() : m_scope(*this) {}
    int OnMessageBox(const CString& text, const CString&, UINT) override
    {
        asked.push_back(Utf8(text));
        threads.push_back(GetCurrentThreadId());
        return IDYES;
    }
    std::vector<std::string> asked;
    std::vector<DWORD> threads;

private:
    dyvex::ScopedResponder m_scope;
};

} // namespace

TEST_F(ThreeWayMergeDocTest, ALoadersQuestionIsAnsweredOnTheCallingThread)
{
    CAskingLineEndWarning warning;
    SetLineEndWarning(&warning);
    CThreadRecordingResponder responder;
    // Only base mixes its line ends.
    const bool opened = Open("a\r\nb\r\nc\r\n", "a\r\nb\nc\r\n", "a\r\nb\r\nC\r\n");
    SetLineEndWarning(nullptr);
    ASSERT_TRUE(opened);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_NE(responder.asked[0].find("_base"), std::string::npos) << responder.asked[0];
    EXPECT_EQ(responder.threads[0], GetCurrentThreadId());
    EXPECT_EQ(doc.GetSideBuffer(SIDE_BASE)->GetLineEndStyle(), kLineEndUnix) << "the answer reached the side";
    EXPECT_EQ(doc.GetSideBuffer(SIDE_THEIR)->GetLineEndStyle(), kLineEndDos);
    EXPECT_EQ(MergedText(doc), "a\nb\nC\n");
}

// The views belong to the calling thread: however the files are read, every word of a
// new text reaches them there.
namespace {

class CThreadRecordingView : public CFakeMergeView {
public:
    using CFakeMergeView::CFakeMergeView;
    void OnBufferChanged(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                         int line) override
    {
        threads.push_back(GetCurrentThreadId());
        CFakeMergeView::OnBufferChanged(source, context, flags, point, line);
    }
    std::vector<DWORD> threads;
};

} // namespace

TEST(ThreeWayMergeDocLoad, TheViewsHearOfTheLoadsOnTheCallingThreadOnly)
{
    dyvex::StrictResponder strict;
    CFakeFrame frame;
    CThreadRecordingView views[4] = {CThreadRecordingView(0), CThreadRecordingView(1), CThreadRecordingView(2),
                                     CThreadRecordingView(3)};
    C3WayMergeDoc doc;
    doc.SetFrame(&frame);
    doc.SetViews(&views[0], &views[1], &views[2], &views[3]);
    frame.active = &views[3];
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    const CString their = WriteTestFile("views_their", lines + "their\n");
    const CString base = WriteTestFile("views_base", lines);
    const CString mine = WriteTestFile("views_mine", "mine\n" + lines);
    ASSERT_TRUE(doc.OpenDocs(their, base, mine, nullptr, true));
    EXPECT_EQ(MergedText(doc), "mine\n" + lines + "their\n");
    for (const CThreadRecordingView& view : views) {
        EXPECT_FALSE(view.threads.empty());
        for (DWORD thread : view.threads)
            EXPECT_EQ(thread, GetCurrentThreadId());
    }
}

// The program's own sample pair as base and their, mine a copy of base with two comments
// of its own: a clean merge, which gives git's bytes.
TEST_F(ThreeWayMergeDocTest, TheSampleMergesAsGitDoes)
{
    const std::string folder = MakeTestFolder("three_way_sample");
    const std::string probeOutput = folder + "/probe";
    if (RunProgram({"git", "--version"}, "", probeOutput) != 0)
        GTEST_SKIP() << "git is not available";
    const std::string base = ReadBytes(Utf8(SourceDataPath("data/sample/file1.c")));
    const std::string their = ReadBytes(Utf8(SourceDataPath("data/sample/file2.c")));
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(their.empty());
    std::vector<std::string> lines;
    for (size_t at = 0; at < base.size();) {
        const size_t end = base.find('\n', at);
        lines.push_back(base.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        at = end == std::string::npos ? base.size() : end + 1;
    }
    ASSERT_GT(lines.size(), 45u);
    lines[4].insert(lines[4].size() - 1, " /* mine */");
    lines.insert(lines.begin() + 39, "// mine edit\n");
    std::string mine;
    for (const std::string& line : lines)
        mine += line;
    const std::string theirFile = folder + "/their.c", baseFile = folder + "/base.c", mineFile = folder + "/mine.c";
    ASSERT_TRUE(WriteBytes(theirFile, their));
    ASSERT_TRUE(WriteBytes(baseFile, base));
    ASSERT_TRUE(WriteBytes(mineFile, mine));
    const std::string gitOutput = folder + "/git_merged";
    ASSERT_EQ(RunProgram({"git", "merge-file", "-p", mineFile, baseFile, theirFile}, "", gitOutput), 0);
    ExpectMergedAsGit(folder, theirFile, baseFile, mineFile, gitOutput);
}

// Code-oriented clean merges written out: a function one side inserted before another
// comes in whole, its comment and the blank line before it too. The two source compares
// cut the text between the sections differently (mine's compare gives base's "\n/*" to
// no section of mine and the rest with the lines to g's), and those base lines must not
// count as deleted by mine, which still holds them.
struct TCodeMergeCase {
    const char* name;
    const char* their;
    const char* base;
    const char* mine;
    const char* merged;
};

const TCodeMergeCase kCodeMergeCases[] = {
    {"their inserted a commented function, mine edited another",
     "int f()\n{\n    return 1;\n}\n\n/*\n * h\n */\nint h()\n{\n    return 3;\n}\n\n/*\n * g\n */\nint g()\n{\n    return 2;\n}\n",
     "int f()\n{\n    return 1;\n}\n\n/*\n * g\n */\nint g()\n{\n    return 2;\n}\n",
     "int f()\n{\n    return 11;\n}\n\n/*\n * g\n */\nint g()\n{\n    return 2;\n}\n",
     "int f()\n{\n    return 11;\n}\n\n/*\n * h\n */\nint h()\n{\n    return 3;\n}\n\n/*\n * g\n */\nint g()\n{\n    return 2;\n}\n"},
    // Files made into one, cut down from a merge of this repository's sources: mine's
    // compare with the base came second and found the blocks between sections that
    // their's compare had given the base; with them among the base's keys, each unnamed
    // namespace of the base paired with the one before its own in mine, and their's
    // line added to the second file came in among the first file's lines.
    {"their added a line to the second of files made into one, mine changed the last file",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nint Outline();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 64;\n} // namespace\n",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nint Outline();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 64;\n} // namespace\n"},
    {"their added a line to the second of files made into one, mine an include in front",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nint Outline();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n",
     "#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n",
     "#include \"a0.h\"\n#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n",
     "#include \"a0.h\"\n#include \"a.h\"\nnamespace {\nconst int kSize = 32;\n} // namespace\n#include \"b.h\"\nint Fill();\nint Outline();\nnamespace {\nconst int kSize = 32;\n} // namespace\nnamespace {\nconst int kSize = 32;\n} // namespace\n"},
    // Both inserted the same function before the namespace's closing line: one compare
    // pairs that line with the base's, the other with the inserted blank and comment.
    // Both turned g's head into a statement: one compare inserts the new lines before
    // deleting g, the other deletes g first.
    {"both changed a function's head alike, mine edited another",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 3;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\nint g(int a)\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 3;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 30;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 30;\n}\n"},
    {"both changed a function's head alike, their edited another",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 30;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\nint g(int a)\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 3;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 3;\n}\n",
     "int f(int a)\n{\n    return 1;\n}\n\n    int s = 1;\n{\n    return 2;\n}\n\nint h(int a)\n{\n    return 30;\n}\n"},
    // Random merges of small functions made this: the two compares paired the sections
    // around the function both inserted in different ways. f1, which both compares pair
    // alike, stays apart from the sections beside it: joined with them line by line, the
    // text compare pairs their "int v3 = 57;" with the base's "}" and the two changes
    // meet in a conflict.
    {"both inserted a function that one compare joins to the section before it",
     "int f0(int a)\n{\n    int v0 = 82;\n    int v1 = 30;\n    int v2 = 96;\n    int v3 = 43;\n    return a;\n}\n\nint f1(int a)\n{\n    int v0 = 36;\n    int v1 = 23;\n    int v2 = 10;\n    int v3 = 57;\nint s809168(int a)\n{\n    int v0 = 49;\n    int v1 = 59;\n    int v2 = 14;\n    int v3 = 12;\n    int v4 = 84;\n    return a;\n}\n\n    return a;\n}\n\nint f2(int a)\n    int v0 = 70;\n    int v1 = 28;\n    return a;\n",
     "int f1(int a)\n{\n    int v0 = 36;\n    int v1 = 23;\n    int v2 = 10;\n}\nint f2(int a)\n{\n    int v0 = 70;\n    int v1 = 28;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    int v0 = 82;\n    int v1 = 30;\n    int v2 = 96;\n    int v3 = 43;\n    return a;\n}\n\nint f1(int a)\n{\n    int v2 = 10;\n    int v3 = 57;\nint s809168(int a)\n{\n    int v0 = 49;\n    int v1 = 59;\n    int v2 = 14;\n    int v3 = 12;\n    int v4 = 84;\n    return a;\n}\n\n    return a;\n}\n\nint f2(int a)\n    int v0 = 70;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    int v0 = 82;\n    int v1 = 30;\n    int v2 = 96;\n    int v3 = 43;\n    return a;\n}\n\nint f1(int a)\n{\n    int v2 = 10;\n    int v3 = 57;\nint s809168(int a)\n{\n    int v0 = 49;\n    int v1 = 59;\n    int v2 = 14;\n    int v3 = 12;\n    int v4 = 84;\n    return a;\n}\n\n    return a;\n}\n\nint f2(int a)\n    int v0 = 70;\n    return a;\n"},
    // Their took out the lines from f0's end to h1's head: their compare pairs f0 with
    // f0 and gives it h1's body, h2 and the namespace's end as inserted lines, and takes
    // the namespace as deleted. Apart, the namespace merged mine's lines into the lines
    // their deleted there: t1, which both inserted, stood twice, and t2 after h2.
    {"their took a namespace's head out and both inserted the same line in it",
     "int f0(int a)\n{\n    int v0 = 26;\n{\n    int v0 = 93;\n    return a;\n}\n\nint h2(int a)\n{\n    int t1 = 0;\n    int v0 = 71;\n    return a;\n}\n\n} // namespace\n\nint f3(int a)\n{\n    return a;\n}\n",
     "int f0(int a)\n{\n    int v0 = 26;\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    int v0 = 93;\n    return a;\n}\n\nint h2(int a)\n{\n    int v0 = 71;\n    return a;\n}\n\n} // namespace\n\nint f3(int a)\n{\n    return a;\n}\n",
     "int f0(int a)\n{\n    int v0 = 26;\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    int v0 = 93;\n    int t2 = 0;\n    return a;\n}\n\nint h2(int a)\n{\n    int t1 = 0;\n    int v0 = 71;\n    return a;\n}\n\n} // namespace\n\nint f3(int a)\n{\n    return a;\n}\n",
     "int f0(int a)\n{\n    int v0 = 26;\n{\n    int v0 = 93;\n    int t2 = 0;\n    return a;\n}\n\nint h2(int a)\n{\n    int t1 = 0;\n    int v0 = 71;\n    return a;\n}\n\n} // namespace\n\nint f3(int a)\n{\n    return a;\n}\n"},
    // Both took h4's body and the namespace's end out, mine f6's end too: mine's compare
    // deletes h5 with the namespace and gives mine's h5 to f6, whose section mine changed,
    // so their t246 stood among base lines mine deleted, in front of h5's head. f6 joins
    // the namespace's lines, and t246 stays in h5.
    {"both took a namespace's end out and mine a function's end",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\nint h3(int a)\n{\n    return a;\n}\n\nint h4(int a)\n}\n\nint h5(int a)\n{\n    int t246 = 0;\n    return a;\n}\n\nint f6(int a)\n{\n    int v0 = 93;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\nint h3(int a)\n{\n    return a;\n}\n\nint h4(int a)\n{\n    return a;\n}\n\nint h5(int a)\n{\n    return a;\n}\n\n} // namespace\n\nint f6(int a)\n{\n    int v0 = 93;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\nint h3(int a)\n{\n    return a;\n}\n\nint h4(int a)\n}\n\nint h5(int a)\n{\n    return a;\n}\n\nint f6(int a)\n{\n    int v0 = 93;\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\nint h3(int a)\n{\n    return a;\n}\n\nint h4(int a)\n}\n\nint h5(int a)\n{\n    int t246 = 0;\n    return a;\n}\n\nint f6(int a)\n{\n    int v0 = 93;\n\n"},
    // Mine took h2's head and f4's opening brace out: mine's compare cuts every section
    // from h2 on otherwise than their's, and each changed section beside the namespace's
    // group takes the next changed one along. Joined only one section deep, t188 and t189
    // stood twice and t191 before f4.
    {"mine took a function's head and another's brace out, both inserted the same lines",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\n    int t188 = 0;\nint h3(int a)\n{\n    return a;\n}\n    int t189 = 0;\n\n} // namespace\n\nint f4(int a)\n{\n    int v1 = 74;\n    int t191 = 0;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n\nint h2(int a)\n{\n    return a;\n}\n\nint h3(int a)\n{\n    return a;\n}\n\n} // namespace\n\nint f4(int a)\n{\n    int v1 = 74;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n    return a;\n}\n\n    int t188 = 0;\nint h3(int a)\n{\n    return a;\n}\n    int t189 = 0;\n\n} // namespace\n\nint f4(int a)\n    int t190 = 0;\n    int v1 = 74;\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\nnamespace {\nint h1(int a)\n{\n    return a;\n}\n    return a;\n}\n\n    int t188 = 0;\nint h3(int a)\n{\n    return a;\n}\n    int t189 = 0;\n\n} // namespace\n\nint f4(int a)\n    int t190 = 0;\n    int v1 = 74;\n    int t191 = 0;\n    return a;\n}\n\n"},
    // Both inserted s842 before f1's body, mine a line in that body too: each compare of
    // f1's section pairs s842's lines with f1's body as changed lines and gives the body
    // to the section after it as inserted lines, where the two copies need not stand at
    // one place. Merged section by section, f1's body stood twice; the sections that
    // traded lines are joined line by line.
    {"both inserted a function before another's body, mine changed that body",
     "namespace {\nint f1(int a)\nint s842(int a)\n{\n    int v0 = 3;\n    int v1 = 10;\n    int v2 = 10;\n    int v3 = 17;\n    int v4 = 98;\n    return a;\n}\n\n{\n    int v0 = 63;\n    int v3 = 27;\n    int v4 = 61;\n    return a;\n}\n\n",
     "namespace {\nint f1(int a)\n{\n    int v0 = 63;\n    int v3 = 27;\n    int v4 = 61;\n    return a;\n}\n\n",
     "namespace {\nint f1(int a)\nint s842(int a)\n{\n    int v0 = 3;\n    int v1 = 10;\n    int v2 = 10;\n    int v3 = 17;\n    int v4 = 98;\n    return a;\n}\n\n{\n    int v0 = 63;\n    int t843 = 0;\n    int v3 = 27;\n    int v4 = 61;\n    return a;\n}\n\n",
     "namespace {\nint f1(int a)\nint s842(int a)\n{\n    int v0 = 3;\n    int v1 = 10;\n    int v2 = 10;\n    int v3 = 17;\n    int v4 = 98;\n    return a;\n}\n\n{\n    int v0 = 63;\n    int t843 = 0;\n    int v3 = 27;\n    int v4 = 61;\n    return a;\n}\n\n"},
    // Mine inserted s1406 inside f1: mine's compare cuts f1's section into smaller ones,
    // their's keeps it whole. Paired section by section, their's lines of f1 had no
    // section and counted as deleted: a conflict here, and where mine changed nothing
    // there, f1's lines were lost.
    {"one compare cuts a section into smaller ones, the other keeps it whole",
     "int f0(int a)\n{\n    int t1405 = 0;\n    return a;\n}\n\n} // namespace\n\nnamespace {\nint f1(int a)\n{\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    return a;\n}\n\n} // namespace\n\nnamespace {\nint f1(int a)\n{\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    int t1405 = 0;\n    return a;\n}\n\n} // namespace\n\nnamespace {\nint f1(int a)\n{\nint s1406(int a)\n{\n    int v0 = 27;\n    int v1 = 95;\n    return a;\n}\n\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    int t1405 = 0;\n    return a;\n}\n\n} // namespace\n\nnamespace {\nint f1(int a)\n{\nint s1406(int a)\n{\n    int v0 = 27;\n    int v1 = 95;\n    return a;\n}\n\n    return a;\n}\n\n"},
    // Mine inserted s151 between f0's head and its body: mine's compare pairs f0 with
    // s151 and leaves f0's body as an inserted section, their's keeps f0 whole. Merged
    // section by section, t152, which both inserted in that body, was a conflict here
    // and stood twice with more functions around; the changed section and the inserted
    // one beside it join line by line.
    {"mine inserted a function between another's head and body, both inserted the same line",
     "int f0(int a)\n{\n    int v1 = 10;\n    int t152 = 0;\n    int v4 = 47;\n    int v5 = 33;\n    return a;\n}\n\nint f1(int a)\n{\n    return a;\n}\n\nint f2(int a)\n{\n    return a;\n}\n\nint f3(int a)\n{\n    return a;\n}\n\n",
     "int f0(int a)\n{\n    int v1 = 10;\n    int v4 = 47;\n    int v5 = 33;\n    return a;\n}\n\nint f1(int a)\n{\n    return a;\n}\n\nint f2(int a)\n{\n    return a;\n}\n\nint f3(int a)\n{\n    return a;\n}\n\n",
     "int f0(int a)\nint s151(int a)\n{\n    int v0 = 5;\n    int v1 = 44;\n    int v2 = 82;\n    int v3 = 19;\n    int v4 = 92;\n    return a;\n}\n\n{\n    int v1 = 10;\n    int t152 = 0;\n    int v4 = 47;\n    int v5 = 33;\n    return a;\n}\n\nint f1(int a)\n{\n    int t153 = 0;\n    return a;\n}\n\nint f2(int a)\n{\n}\n\nint f3(int a)\n{\n    return a;\n}\n\n",
     "int f0(int a)\nint s151(int a)\n{\n    int v0 = 5;\n    int v1 = 44;\n    int v2 = 82;\n    int v3 = 19;\n    int v4 = 92;\n    return a;\n}\n\n{\n    int v1 = 10;\n    int t152 = 0;\n    int v4 = 47;\n    int v5 = 33;\n    return a;\n}\n\nint f1(int a)\n{\n    int t153 = 0;\n    return a;\n}\n\nint f2(int a)\n{\n}\n\nint f3(int a)\n{\n    return a;\n}\n\n"},
    // Member declarations of a class, cut down from a merge of this repository's history:
    // mine's compare pairs the base's lines with mine's first three lines only and takes
    // the rest of mine's lines as inserted sections, so their two lines inserted
    // before m_bLineEndsDiffer went in above mine's new declarations. The changed section
    // and the inserted ones after it join line by line.
    {"mine made a declaration inline in a class, their inserted a member further on",
     "    // nextStartRow is the first row of the hunk that follows, when one does.\n    void FlushUnifiedHunk(CTextFile& file, int nextStartRow = -1);\n    // Evens out the context lines before and after a hunk's changes, reaching no row\n    // outside lowestRow..highestRow.\n    void BalanceUnifiedContext(THunkRange& range, int lowestRow, int highestRow) const;\n    // The text lines that hold the file's text: all but the empty line the buffer keeps\n    THunkRange m_pendingHunk;\n    // The last row of the last unified hunk written, -1 before the first.\n    int m_flushedEndRow = -1;\n    // The two files end their lines differently (CR LF against LF, say).\n    bool m_bLineEndsDiffer = false;\n",
     "    // The text lines that hold the file's text: all but the empty line the buffer keeps\n    THunkRange m_pendingHunk;\n    // The two files end their lines differently (CR LF against LF, say).\n    bool m_bLineEndsDiffer = false;\n",
     "    // The text lines that hold the file's text: all but the empty line the buffer keeps\n    // after a final line end. Counted once, when the report is made: the report reads\n    // the buffers and never changes them.\n    int TextLineCountOfFile(int side) const { return m_textLineCountOfFile[side]; }\n    int CountTextLinesOfFile(int side) const;\n    bool IsContextRow(int row) const { return IsContextLines(TextLineOfRow(0, row), TextLineOfRow(1, row)); }\n    // The same for the two text lines of a row (-1 for none), as TextLineOfRow gives them.\n    bool IsContextLines(int left, int right) const;\n    THunkRange m_pendingHunk;\n    // The two files end their lines differently (CR LF against LF, say).\n    bool m_bLineEndsDiffer = false;\n    int m_textLineCountOfFile[2] = {0, 0};\n",
     "    // nextStartRow is the first row of the hunk that follows, when one does.\n    void FlushUnifiedHunk(CTextFile& file, int nextStartRow = -1);\n    // Evens out the context lines before and after a hunk's changes, reaching no row\n    // outside lowestRow..highestRow.\n    void BalanceUnifiedContext(THunkRange& range, int lowestRow, int highestRow) const;\n    // The text lines that hold the file's text: all but the empty line the buffer keeps\n    // after a final line end. Counted once, when the report is made: the report reads\n    // the buffers and never changes them.\n    int TextLineCountOfFile(int side) const { return m_textLineCountOfFile[side]; }\n    int CountTextLinesOfFile(int side) const;\n    bool IsContextRow(int row) const { return IsContextLines(TextLineOfRow(0, row), TextLineOfRow(1, row)); }\n    // The same for the two text lines of a row (-1 for none), as TextLineOfRow gives them.\n    bool IsContextLines(int left, int right) const;\n    THunkRange m_pendingHunk;\n    // The last row of the last unified hunk written, -1 before the first.\n    int m_flushedEndRow = -1;\n    // The two files end their lines differently (CR LF against LF, say).\n    bool m_bLineEndsDiffer = false;\n    int m_textLineCountOfFile[2] = {0, 0};\n"},
    {"both inserted one function inside a namespace",
     "namespace {\nint a()\n{\n    return 0;\n}\n\n// note\nint b()\n{\n    return 2;\n}\n} // namespace\n\nint g()\n{\n    return 1;\n}\n",
     "namespace {\nint a()\n{\n    return 0;\n}\n} // namespace\n\nint g()\n{\n    return 1;\n}\n",
     "namespace {\nint a()\n{\n    return 0;\n}\n\n// note\nint b()\n{\n    return 2;\n}\n} // namespace\n\nint g()\n{\n    return 1;\n}\n",
     "namespace {\nint a()\n{\n    return 0;\n}\n\n// note\nint b()\n{\n    return 2;\n}\n} // namespace\n\nint g()\n{\n    return 1;\n}\n"},
};

class ThreeWayCodeMerges : public ThreeWayMergeDocTest, public ::testing::WithParamInterface<TCodeMergeCase> {};

TEST_P(ThreeWayCodeMerges, MergedTextKeepsEveryInsertedLine)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    const TCodeMergeCase& c = GetParam();
    paths[0] = WriteTestFile("code_case_their.c", c.their);
    paths[1] = WriteTestFile("code_case_base.c", c.base);
    paths[2] = WriteTestFile("code_case_mine.c", c.mine);
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    EXPECT_EQ(MergedText(doc), c.merged);
    ExpectRowsAligned();
}

INSTANTIATE_TEST_SUITE_P(Table, ThreeWayCodeMerges, ::testing::ValuesIn(kCodeMergeCases),
                         [](const ::testing::TestParamInfo<TCodeMergeCase>& info) { return CaseName(info.param.name); });


// The same replacement made on both sides, of b9 and b10 by c0, c1 and n more lines, is
// one change at every length (10 more lines was once a conflict), in every compare mode
// and with the ignore options on.
TEST_F(ThreeWayMergeDocTest, TheSameReplacementOnBothSidesIsCleanAtEveryLength)
{
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = LoadCppLanguage(lookup);
    ASSERT_NE(cpp, nullptr);
    CAppSettings settings(nullptr);
    SetAppSettings(&settings);
    std::string base;
    for (int k = 0; k < 19; ++k)
        base.append("b").append(std::to_string(k)).append("\n");
    for (const bool bCode : {false, true}) {
        for (const TIgnoreFlags ignore : {TIgnoreFlags{0}, TIgnoreFlags{IGNORE_CASE | IGNORE_WHITE_SPACE | IGNORE_FORMATTING}}) {
            settings.GIO = ignore;
            for (int n = 0; n <= 12; ++n) {
                SCOPED_TRACE(std::string(bCode ? "code" : "text") + (ignore ? ", ignoring" : "") + ", " +
                             std::to_string(n) + " more lines");
                std::string edited;
                for (int k = 0; k < 9; ++k)
                    edited.append("b").append(std::to_string(k)).append("\n");
                edited += "c0\nc1\n";
                for (int k = 0; k < n; ++k)
                    edited.append("i").append(std::to_string(k)).append("\n");
                for (int k = 11; k < 19; ++k)
                    edited.append("b").append(std::to_string(k)).append("\n");
                paths[0] = WriteTestFile("replaced_their.c", edited);
                paths[1] = WriteTestFile("replaced_base.c", base);
                paths[2] = WriteTestFile("replaced_mine.c", edited);
                ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], bCode ? cpp : nullptr, true));
                EXPECT_EQ(doc.IsCodeOriented(), bCode);
                EXPECT_EQ(doc.CountConflictBlocks(), 0);
                EXPECT_EQ(MergedText(doc), edited);
            }
        }
    }
    SetAppSettings(nullptr);
    // The shared options keep what the last settings gave them; later tests in this
    // process compare without ignore flags.
    SharedCompareOptions() = TCompareOptions();
}


namespace {

struct TUndoFlagsCase {
    const char* name;
    bool code;
    int kind;
    int rows = 1; // the command's rows from the conflict's first
    int at = 0;   // the first of them, after the conflict's first row
};

class ThreeWayUndoRowFlags : public ThreeWayMergeDocTest, public ::testing::WithParamInterface<TUndoFlagsCase> {};

std::vector<DWORD> RowFlags(C3WayTextBuffer* buffer)
{
    std::vector<DWORD> flags;
    for (int row = 0; row < buffer->GetScreenLineCount(); ++row)
        flags.push_back(buffer->GetLineFlags(row, false));
    return flags;
}

} // namespace

// A conflict in the middle of three lines, taken by each command and undone: every row
// of the four panes reads as before, the merged gap of the conflict again a conflict
// gap (a plain gap shows the row decided); the redo reads as the command left it. In
// the code-oriented mode the conflict is a changed section of its own, in the text mode
// a single changed row.
TEST_P(ThreeWayUndoRowFlags, UndoGivesBackTheRowFlagsExactly)
{
    const TUndoFlagsCase& c = GetParam();
    CFakeLanguageLookup lookup;
    const TLanguageRecord* cpp = c.code ? LoadCppLanguage(lookup) : nullptr;
    ASSERT_TRUE(cpp || !c.code);
    const std::string stem = std::string("undo_flags_") + c.name;
    paths[0] = WriteTestFile(stem + "_their.c", "#include <ctype.h>\n    int side_change = 1;\n#include <stdlib.h>\n");
    paths[1] = WriteTestFile(stem + "_base.c", "#include <ctype.h>\n#include <stdio.h>\n#include <stdlib.h>\n");
    paths[2] = WriteTestFile(stem + "_mine.c", "#include <ctype.h>\n    int main_change = 2;\n#include <stdlib.h>\n");
    ASSERT_TRUE(doc.OpenDocs(paths[0], paths[1], paths[2], cpp, true));
    ASSERT_EQ(doc.IsCodeOriented(), c.code);
    ASSERT_EQ(doc.CountConflictBlocks(), 1);
    const int row = FirstConflictRow();
    ASSERT_GE(row, 0);
    const std::string open = MergedText(doc);
    std::vector<DWORD> before[4];
    for (int side = 0; side < 4; ++side)
        before[side] = RowFlags(doc.GetSideBuffer(side));
    ASSERT_EQ(before[SIDE_MERGED][static_cast<std::size_t>(row)], kScreenLineConflictGap);

    ASSERT_TRUE(doc.ApplyMergeCommand(row + c.at, row + c.at + c.rows - 1, c.kind));
    ASSERT_EQ(doc.CountConflictBlocks(), 0);
    const std::string taken = MergedText(doc);
    std::vector<DWORD> after[4];
    for (int side = 0; side < 4; ++side)
        after[side] = RowFlags(doc.GetSideBuffer(side));

    CPoint point;
    ASSERT_TRUE(doc.GetMergedBuffer()->Undo(point));
    EXPECT_EQ(MergedText(doc), open);
    EXPECT_EQ(doc.CountConflictBlocks(), 1);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(RowFlags(doc.GetSideBuffer(side)), before[side]) << "undone, side " << side;

    ASSERT_TRUE(doc.GetMergedBuffer()->Redo(point));
    EXPECT_EQ(MergedText(doc), taken);
    EXPECT_EQ(doc.CountConflictBlocks(), 0);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(RowFlags(doc.GetSideBuffer(side)), after[side]) << "redone, side " << side;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThreeWayUndoRowFlags,
    ::testing::Values(TUndoFlagsCase{"code_mine_then_their", true, MERGE_BLOCK_MINE_THEN_THEIR},
                      TUndoFlagsCase{"code_their_then_mine", true, MERGE_BLOCK_THEIR_THEN_MINE},
                      TUndoFlagsCase{"code_block_from_mine", true, MERGE_BLOCK_FROM_MINE},
                      TUndoFlagsCase{"code_lines_from_their", true, MERGE_LINES_FROM_THEIR, 2},
                      TUndoFlagsCase{"text_mine_then_their", false, MERGE_BLOCK_MINE_THEN_THEIR},
                      TUndoFlagsCase{"text_their_then_mine", false, MERGE_BLOCK_THEIR_THEN_MINE},
                      TUndoFlagsCase{"text_block_from_mine", false, MERGE_BLOCK_FROM_MINE},
                      TUndoFlagsCase{"text_lines_from_mine", false, MERGE_LINES_FROM_MINE, 2},
                      TUndoFlagsCase{"code_mine_then_their_on_second_row", true, MERGE_BLOCK_MINE_THEN_THEIR, 1, 1},
                      TUndoFlagsCase{"text_block_from_their_on_second_row", false, MERGE_BLOCK_FROM_THEIR, 1, 1}),
    [](const ::testing::TestParamInfo<TUndoFlagsCase>& info) { return std::string(info.param.name); });
