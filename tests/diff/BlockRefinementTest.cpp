#include <gtest/gtest.h>

#include <cstdint>

#include "FakeMatchEngine.h"
#include "RowsText.h"
#include "diff/LineHash.h"
#include "diff/MergeDocument.h"
#include "diff/SequenceDiff.h"

namespace {

std::string BlocksText(const std::vector<TDiffBlock>& blocks)
{
    std::string text;
    for (const TDiffBlock& b : blocks) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(b.leftStart) + ',' + std::to_string(b.rightStart) + ':' + std::to_string(b.leftCount) +
                ',' + std::to_string(b.rightCount);
    }
    return text;
}

struct TBlockCase {
    const char* name;
    TDiffItemVector rows;
    int leftLines, rightLines;
    const char* rowBlocks;
    const char* lineBlocks;
};

TEST(BlockRefinementTest, BlocksOfEachShape)
{
    const TBlockCase cases[] = {
        {"changed pair", {{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 0}}, 4, 4, "1,1:2,2", "1,1:2,2"},
        {"normalised only", {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {3, 3, 0}}, 4, 4, "1,1:2,2", ""},
        {"normalised closes the run", {{0, 0, 3}, {1, 1, 1}, {2, 2, 1}, {3, 3, 0}}, 4, 4, "0,0:3,3", "0,0:1,1"},
        {"one side only", {{0, 0, 0}, {1, -1, 2}, {2, -1, 2}, {3, 1, 0}}, 4, 2, "1,1:2,2", ""},
        {"both one-sided", {{0, 0, 0}, {1, -1, 2}, {-1, 1, 2}, {2, 2, 0}}, 3, 3, "1,1:2,2", "1,1:1,1"},
        {"run at the end", {{0, 0, 0}, {1, 1, 3}, {-1, 2, 2}}, 2, 3, "1,1:2,2", "1,1:1,2"},
        {"two runs", {{0, 0, 3}, {1, 1, 0}, {2, -1, 2}, {-1, 2, 2}, {3, 3, 0}}, 4, 4, "0,0:1,1 2,2:2,2",
         "0,0:1,1 2,2:1,1"},
        {"identical", {{0, 0, 0}, {1, 1, 0}}, 2, 2, "", ""},
    };
    for (const TBlockCase& c : cases) {
        TCompareOptions options;
        CVectorLineSource left(std::vector<std::wstring>(c.leftLines)), right(std::vector<std::wstring>(c.rightLines));
        CFakeMatchEngine engine(options, &left, &right);
        engine.Rows() = c.rows;
        engine.BuildBlocks(false);
        EXPECT_EQ(BlocksText(engine.GetBlocks()), c.rowBlocks) << c.name;
        engine.BuildBlocks(true);
        EXPECT_EQ(BlocksText(engine.GetBlocks()), c.lineBlocks) << c.name;
    }
}

TEST(BlockRefinementTest, IgnoredRunGivesNoRowBlock)
{
    TCompareOptions options;
    options.GIO = IGNORE_COMMENTS;
    CFakeMatchEngine engine(options);
    engine.applicableMask = IGNORE_COMMENTS;
    // The pair's span test confirms that rows 1 and 2 differ only in comments.
    engine.rowSpan = [](TIgnoreFlags flags, int start, int, int count, int, DWORD& reason) {
        reason = flags & IGNORE_COMMENTS;
        return start == 1 && count == 2;
    };
    engine.Rows() = {{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 0}, {4, 4, 3}};
    engine.BuildBlocks(false);
    EXPECT_EQ(BlocksText(engine.GetBlocks()), "4,4:1,1");
    EXPECT_EQ(engine.GetRows()[1].ignoreFlags, IGNORE_COMMENTS);
    EXPECT_EQ(engine.GetRows()[2].ignoreFlags, IGNORE_COMMENTS);
    EXPECT_EQ(engine.GetRows()[4].ignoreFlags, 0u);

    // A row the item test finds ignorable counts as identical and splits the run.
    engine.Clear();
    engine.rowSpan = nullptr;
    engine.itemSpan = [](TIgnoreFlags, TDiffItem& row, DWORD& reason, bool) {
        reason = IGNORE_COMMENTS;
        return row.left == 2;
    };
    engine.Rows() = {{1, 1, 3}, {2, 2, 3}, {3, 3, 3}};
    engine.BuildBlocks(false);
    EXPECT_EQ(BlocksText(engine.GetBlocks()), "0,0:1,1 2,2:1,1");
    EXPECT_EQ(engine.GetRows()[1].ignoreFlags, IGNORE_COMMENTS);
}

// Records which blocks are refined instead of refining them.
class CRecordingEngine : public CFakeMatchEngine {
public:
    using CFakeMatchEngine::CFakeMatchEngine;
    bool RefineBlock(int, int leftStart, int leftCount, int rightStart, int rightCount, int&, int&) override
    {
        refined.push_back({leftStart, rightStart, leftCount, rightCount, -1, 0});
        return true;
    }
    std::vector<TDiffBlock> refined;
};

TEST(BlockRefinementTest, SizeLimitsOfTheLanguages)
{
    struct TSize {
        int left, right;
        bool refinedWhenLimited;
    };
    const TSize sizes[] = {{10, 400, true}, {64, 64, true}, {10, 500, false}, {65, 65, false}, {0, 900, true}};
    for (int language : {0, 5, 7, 2, 1}) {
        TCompareOptions options;
        CRecordingEngine engine(options, nullptr, nullptr, language);
        int line = 0;
        for (const TSize& s : sizes) {
            engine.Blocks().push_back({line, line, s.left, s.right, -1, 0});
            line += 1000;
        }
        engine.RefineBlocks();
        std::vector<TDiffBlock> expected;
        for (const TDiffBlock& b : engine.GetBlocks()) {
            const size_t k = static_cast<size_t>(b.leftStart / 1000);
            if (!CBaseMatchEngine::IsSizeLimitedLanguage(language) || sizes[k].refinedWhenLimited)
                expected.push_back(b);
        }
        EXPECT_EQ(engine.refined, expected) << "language " << language;
    }
}

TEST(BlockRefinementTest, ReplaceBlockItemsSplicesByLines)
{
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    const TDiffItemVector before = {{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 0}};

    // More new rows than old: the surplus goes after the last overwritten row.
    engine.Rows() = before;
    TDiffItemVector rows = {{1, -1, 2}, {2, 1, 3}, {-1, 2, 2}};
    int first = -1, last = -1;
    engine.ReplaceBlockItems(-1, 1, 2, 1, 2, rows, first, last);
    EXPECT_EQ(RowsText(engine.GetRows()), "0,0:0 1,_:2 2,1:3 _,2:2 3,3:0");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 3);

    // Fewer: the surplus old rows go.
    rows = {{1, 1, 3}, {2, 2, 3}};
    engine.ReplaceBlockItems(-1, 1, 2, 1, 2, rows, first, last);
    EXPECT_EQ(RowsText(engine.GetRows()), RowsText(before));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);

    // A block whose first row is left-only and second right-only is found from either.
    engine.Rows() = {{0, 0, 0}, {1, -1, 2}, {-1, 1, 2}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}};
    rows = {{1, 1, 3}};
    engine.ReplaceBlockItems(-1, 1, 1, 1, 1, rows, first, last);
    EXPECT_EQ(RowsText(engine.GetRows()), "0,0:0 1,1:3 2,2:0 3,3:0 4,4:0");

    // Lines that no row shows: nothing changes.
    rows = {{7, 7, 3}};
    engine.ReplaceBlockItems(-1, 7, 1, 7, 1, rows, first, last);
    EXPECT_EQ(RowsText(engine.GetRows()), "0,0:0 1,1:3 2,2:0 3,3:0 4,4:0");
    EXPECT_TRUE(rows.empty());

    // An index at the end appends.
    rows = {{5, 5, 0}};
    engine.ReplaceBlockItems(5, 5, 1, 5, 1, rows, first, last);
    EXPECT_EQ(RowsText(engine.GetRows()), "0,0:0 1,1:3 2,2:0 3,3:0 4,4:0 5,5:0");
}

TEST(BlockRefinementTest, RefinementRepairsCrudePairs)
{
    // The sequence diff paired the changed lines in order; similarity pairs them by content.
    TCompareOptions options;
    CVectorLineSource left{L"same", L"int value = compute(a);", L"return value;", L"end"};
    CVectorLineSource right{L"same", L"// a new comment line here", L"int value = compute(b);", L"return value;",
                            L"end"};
    CFakeMatchEngine engine(options, &left, &right, 1);
    engine.Rows() = {{0, 0, 0}, {1, 1, 3}, {-1, 2, 2}, {2, 3, 0}, {3, 4, 0}};
    engine.RebuildAndRefine();
    EXPECT_EQ(RowsText(engine.GetRows()), "0,0:0 _,1:2 1,2:3 2,3:0 3,4:0");
}

// A document that marks the line comparison running around its refinement, as the
// compare documents do.
class CFakeMergeDocument : public IMergeDocument {
public:
    TCompareMode GetCompareMode() const override { return COMPARE_MODE_WHOLE_FILE_TEXT; }
    int InsertScreenLines(int row, int count, CObjectPair*, bool) override { return row + count; }
    bool IsPairHidden(const CObjectPair*) const override { return false; }
    void InsertDiffPair(CObjectPair*) override {}
    void RemoveDiffPairsInRange(int, int) override {}
    bool HasDiffPairs() const override { return false; }

    void RunLineComparison(CBaseMatchEngine& engine)
    {
        CCompareTimeScope running;
        engine.RebuildAndRefine();
    }
};

// Hashes of generated lines, for the sequence diff that produces the crude rows.
std::vector<std::uint32_t> Hashes(const CVectorLineSource& source)
{
    std::vector<std::uint32_t> hashes;
    for (const std::wstring& line : source.lines)
        hashes.push_back(HashLine(line.c_str(), 0, 0));
    return hashes;
}

TEST(BlockRefinementTest, TimeOutStopsRefiningAndKeepsAConsistentResult)
{
    CFakeCompareClock clock;
    CFakeClockScope clockScope(clock);
    // Many changed blocks in a language refined without size limits, each with a line
    // inserted on the right that the sequence diff pairs wrongly. Every pair scored costs
    // a clock reading, so the compare runs out of time in the second block.
    CVectorLineSource left, right;
    for (int block = 0; block < 40; ++block) {
        left.lines.push_back(L"anchor " + std::to_wstring(block));
        right.lines.push_back(L"anchor " + std::to_wstring(block));
        right.lines.push_back(L"@@@@@@@@@@@@@@@@");
        for (int k = 0; k < 3; ++k) {
            left.lines.push_back(L"line number " + std::to_wstring(block * 10 + k) + L";");
            right.lines.push_back(L"line number " + std::to_wstring(block * 10 + k) + L";;");
        }
    }
    TCompareOptions options;
    CFakeMatchEngine engine(options, &left, &right, 1);
    const std::vector<std::uint32_t> h1 = Hashes(left), h2 = Hashes(right);
    TSequenceDiff<std::uint32_t> diff;
    diff.DiffInWindows(h1.data(), static_cast<int>(h1.size()), 0, h2.data(), static_cast<int>(h2.size()), 0,
                       engine.Rows());
    const TDiffItemVector crude = engine.GetRows();
    ASSERT_EQ(RowsText(TDiffItemVector(crude.begin(), crude.begin() + 5)), "0,0:0 1,1:3 2,2:3 3,3:3 _,4:2");

    clock.stepPerReading = 1;
    CFakeMergeDocument document;
    document.RunLineComparison(engine);
    EXPECT_EQ(GetCompareStartTime(), 0); // the document cleared the mark

    // The start, sixteen seconds of readings, the one that notices, and the check before
    // the third block.
    EXPECT_EQ(clock.readings, 19);
    const TDiffItemVector& rows = engine.GetRows();
    ASSERT_EQ(rows.size(), crude.size());
    EXPECT_EQ(RowsText(TDiffItemVector(rows.begin(), rows.begin() + 5)), "0,0:0 _,1:2 1,2:3 2,3:3 3,4:3");
    // The blocks not reached keep the rows of the sequence diff.
    EXPECT_EQ(RowsText(TDiffItemVector(rows.begin() + 5, rows.end())),
              RowsText(TDiffItemVector(crude.begin() + 5, crude.end())));
    // Every line appears once, in order, on each side.
    int nextLeft = 0, nextRight = 0;
    for (const TDiffItem& row : rows) {
        ASSERT_TRUE(row.left >= 0 || row.right >= 0);
        if (row.left >= 0) {
            ASSERT_EQ(row.left, nextLeft++);
        }
        if (row.right >= 0) {
            ASSERT_EQ(row.right, nextRight++);
        }
    }
    EXPECT_EQ(nextLeft, static_cast<int>(left.lines.size()));
    EXPECT_EQ(nextRight, static_cast<int>(right.lines.size()));
}

TEST(BlockRefinementTest, NoCompareRunningNeverTimesOut)
{
    CFakeCompareClock clock;
    CFakeClockScope clockScope(clock);
    clock.stepPerReading = 1000;
    CVectorLineSource left{L"a1", L"a2"}, right{L"b1", L"b2"};
    TCompareOptions options;
    CFakeMatchEngine engine(options, &left, &right, 1);
    engine.Rows() = {{0, 0, 3}, {1, 1, 3}};
    engine.RebuildAndRefine();
    EXPECT_EQ(engine.scoredPairs, 4);
}

} // namespace
