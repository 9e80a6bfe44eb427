/*
 * Exercises the tree, row, block and status logic of CObjectPair without any text, through a
 * subclass that answers the operations reading code objects with fixed values. The subclass also
 * opens the status, rows, blocks and shown children, so a test can write a state by hand and then
 * query the pair. Children are made without a parent and handed to InsertChildPair, which links
 * and owns them; its two cursor arguments carry over between calls. Rows appear both relative to
 * the pair and absolute, and several tests set a first row such as 10 or 100 to tell the two
 * apart.
 */
#include <gtest/gtest.h>

#include <memory>

#include "diff/ObjectPair.h"

namespace {

// Stand-in addresses for code objects: these tests never read an object.
CCodeObject* StandIn(int k)
{
    // The index k must stay within 0 to 15. Static storage gives each index the same non-null
    // address for the whole run, and different indexes give different addresses.
    static char storage[16];
    return reinterpret_cast<CCodeObject*>(&storage[k]);
}

// The operations that read code objects, answered trivially.
class CTestObjectPair : public CObjectPair {
public:
    // Constructions less destructions. Pairs owned by a parent are destroyed through the base
    // class, whose virtual destructor leads back here, so a pair lost or deleted twice shows up as
    // a wrong count.
    static int alive;

    CTestObjectPair(TCompareOptions& options, CObjectPair* pParent = nullptr, const char* name = "")
        : CObjectPair(1, true, pParent, 0, true, true, options), name(name)
    {
        ++alive;
    }
    ~CTestObjectPair() override { --alive; }

    void Run(bool) override {}
    int GetSideLineCount(bool bLeft) override { return bLeft ? leftLines : rightLines; }
    void ToBufferLines(int l, int r, int& bl, int& br) override
    {
        bl = l;
        br = r;
    }
    void DiffWordsOfLines(int, int, std::wstring&, std::wstring&, int& score) override { score = 0; }
    int CompareLineHashes(int, int, const TLineMatch&, bool) override { return DIFF_CHANGED; }

    void SetStatus(TPairStatus status) { m_Status = status; }
    std::vector<TDiffBlock>& Blocks() { return m_Blocks; }
    TDiffItemVector& Rows() { return m_Rows; }
    std::vector<CObjectPair*>& Shown() { return m_ShownChildren; }

    const char* name;
    int leftLines = 0, rightLines = 0;
};
int CTestObjectPair::alive = 0;

TEST(ObjectPairTest, StatusOfLeavesAndParents)
{
    TCompareOptions options;
    CTestObjectPair leaf(options);
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_IDENTICAL);
    // One block is enough to make a leaf differ, and the objects then decide how: with null on the
    // left it is ONE_SIDE, with both set it is CHANGED.
    leaf.Blocks().push_back({0, 0, 1, 1, -1, 0});
    leaf.SetObjects(nullptr, StandIn(1));
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_ONE_SIDE);
    leaf.SetObjects(StandIn(0), StandIn(1));
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_CHANGED);

    // The parent takes the strongest status among its children: CHANGED outranks ONE_SIDE, which
    // outranks IDENTICAL. A lone child with status NONE leaves the parent IDENTICAL.
    struct {
        std::vector<TPairStatus> children;
        TPairStatus parent;
    } const cases[] = {
        {{PAIR_STATUS_IDENTICAL, PAIR_STATUS_ONE_SIDE, PAIR_STATUS_IDENTICAL}, PAIR_STATUS_ONE_SIDE},
        {{PAIR_STATUS_ONE_SIDE, PAIR_STATUS_CHANGED, PAIR_STATUS_IDENTICAL}, PAIR_STATUS_CHANGED},
        {{PAIR_STATUS_IDENTICAL}, PAIR_STATUS_IDENTICAL},
        {{PAIR_STATUS_NONE}, PAIR_STATUS_IDENTICAL},
    };
    for (const auto& c : cases) {
        CTestObjectPair parent(options);
        bool open = false;
        int at = 0;
        for (TPairStatus status : c.children) {
            auto child = std::make_unique<CTestObjectPair>(options);
            child->SetObjects(StandIn(0), StandIn(1));
            child->SetStatus(status);
            parent.InsertChildPair(std::move(child), open, at);
        }
        // No layout ran: every child is hidden, and they count all the same.
        EXPECT_EQ(parent.GetChildCount(true), 0);
        parent.ComputeStatus();
        EXPECT_EQ(parent.GetStatus(), c.parent);
    }
}

TEST(ObjectPairTest, RowsRelativeToTheParent)
{
    TCompareOptions options;
    CTestObjectPair root(options);
    root.SetFirstRow(0, false);
    bool open = false;
    int at = 0;
    auto* parent = root.InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
    parent->SetObjects(StandIn(0), StandIn(1));
    parent->SetFirstRow(10, false);
    // Stored rows are relative to the parent and absolute rows add the parent's start: 10 + 3 = 13
    // and 10 + 5 = 15, with the last row included. Setting 13 as an absolute row takes the 10 off
    // again and stores 3.
    auto* child = parent->InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
    child->SetFirstRow(3, false);
    child->SetLastRow(5, false);
    EXPECT_EQ(child->GetFirstRow(true), 13);
    EXPECT_EQ(child->GetLastRow(true), 15);
    EXPECT_TRUE(child->IsRowInPair(15));
    EXPECT_FALSE(child->IsRowInPair(16));
    child->SetFirstRow(13, true);
    EXPECT_EQ(child->GetFirstRow(false), 3);
    EXPECT_EQ(child->GetParentPair(), parent);
}

TEST(ObjectPairTest, LeftOnlyChildrenStayTogether)
{
    TCompareOptions options;
    CTestObjectPair parent(options);
    // L2 arrives after R2 yet lands next to L1, because a run of left-only children stays open
    // while right-only ones come in. B has both sides and ends the run, so L3 is placed after B
    // and does not join L2.
    struct {
        const char* name;
        int left, right; // stand-in index, -1 for none
    } const feed[] = {{"R1", -1, 1}, {"L1", 0, -1}, {"R2", -1, 1}, {"L2", 0, -1}, {"B", 0, 1}, {"L3", 0, -1}};
    bool open = false;
    int at = 0;
    for (const auto& f : feed) {
        auto child = std::make_unique<CTestObjectPair>(options, nullptr, f.name);
        child->SetObjects(f.left >= 0 ? StandIn(f.left) : nullptr, f.right >= 0 ? StandIn(f.right) : nullptr);
        parent.InsertChildPair(std::move(child), open, at);
    }
    std::string order;
    for (int k = 0; k < parent.GetChildCount(false); ++k)
        order += std::string(static_cast<CTestObjectPair*>(parent.GetChildPair(k, false))->name) + " ";
    EXPECT_EQ(order, "R1 L1 L2 R2 B L3 ");
    EXPECT_EQ(parent.GetChildPair(6, false), nullptr);
}

TEST(ObjectPairTest, ThresholdsFollowTheOptions)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    EXPECT_EQ(pair.GetLineThreshold(), 2048);
    EXPECT_EQ(pair.GetWordThreshold(), 5079);
    options.GeneralMinLineCoef = 50;
    pair.Clear();
    EXPECT_EQ(pair.GetLineThreshold(), 4096);
    EXPECT_EQ(pair.GetStatus(), PAIR_STATUS_NONE);
}

TEST(ObjectPairTest, OneSidedPairIsNeverRefined)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    pair.SetObjects(StandIn(0), nullptr);
    // No rows are set, so blocks built from the rows would come out empty; finding the one block
    // still there shows that nothing was rebuilt.
    pair.Blocks() = {{1, 1, 2, 2, 7, 0}};
    pair.BuildBlocks(true); // spared: the blocks stay
    EXPECT_EQ(pair.GetBlocks().size(), 1u);
    int first = -1, last = -1;
    EXPECT_FALSE(pair.RefineBlock(-1, 0, 1, 0, 1, first, last));
}

TEST(ObjectPairTest, DeepTreeIsDeletedOnceWithoutRecursion)
{
    TCompareOptions options;
    {
        CTestObjectPair root(options);
        CObjectPair* tip = &root;
        bool open = false;
        int at = 0;
        // Each new pair becomes the child of the one before. Destruction that recursed would need
        // a stack frame or more for each of the 100000 levels.
        for (int depth = 0; depth < 100000; ++depth)
            tip = tip->InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
        for (int k = 0; k < 3; ++k)
            root.InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
        // 1 root, 100000 pairs in the chain and 3 more children of the root. The inner scope ends
        // before the last check, so that the destructors have run by then.
        EXPECT_EQ(CTestObjectPair::alive, 100004);
    }
    EXPECT_EQ(CTestObjectPair::alive, 0);
}

std::string SpansText(const std::vector<TMergeBlock>& spans)
{
    std::string text;
    for (const TMergeBlock& s : spans)
        text += std::to_string(s.leftStart) + "+" + std::to_string(s.leftCount) + ":" + std::to_string(s.kind) + " ";
    return text;
}

TEST(ObjectPairTest, LinesOfRows)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    pair.SetFirstRow(20, false);
    pair.Rows() = {{0, 0, 0}, {1, -1, 2}, {2, 1, 3}, {-1, 2, 2}};
    EXPECT_EQ(pair.FindRowOfLine(1, 2, 0, 3), 3);
    EXPECT_EQ(pair.FindRowOfLine(0, 1, 0, 3), 1);
    EXPECT_EQ(pair.FindRowOfLine(0, 2, 0, 3), 2);
    EXPECT_EQ(pair.FindRowOfLine(0, 5, 0, 3), -1);
    // A range whose rows all lack the side's line.
    EXPECT_EQ(pair.FindRowOfLine(1, 0, 1, 1), -1);
    int lmin, lmax, rmin, rmax;
    pair.GetLineBoundsOfRows(1, 3, lmin, lmax, rmin, rmax);
    EXPECT_EQ(std::make_pair(lmin, lmax), std::make_pair(1, 2));
    EXPECT_EQ(std::make_pair(rmin, rmax), std::make_pair(1, 2));
    pair.GetLineBoundsOfRows(3, 3, lmin, lmax, rmin, rmax);
    EXPECT_EQ(lmin, -1);

    // A long pair with gaps on one side is searched, not walked.
    CTestObjectPair wide(options);
    for (int k = 0; k < 5000; ++k) {
        wide.Rows().emplace_back(k, -1, DIFF_ONE_SIDE);
        wide.Rows().emplace_back(-1, k, DIFF_ONE_SIDE);
    }
    for (int k = 0; k < 5000; k += 7) {
        ASSERT_EQ(wide.FindRowOfLine(0, k, 0, 9999), 2 * k);
        ASSERT_EQ(wide.FindRowOfLine(1, k, 0, 9999), 2 * k + 1);
    }
}

TEST(ObjectPairTest, KindsRunsAndStaleRows)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    pair.SetFirstRow(10, false);
    pair.Rows() = {{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 0}};
    EXPECT_EQ(pair.GetRowKind(0, 11), DIFF_CHANGED);
    // The ignore flag makes the row read as identical while its stored kind stays changed, so the
    // run found below still covers indexes 1 and 2. Row 11 is absolute, index 1 of the list.
    pair.AddRowFlags(11, ROW_IGNORED_BY_USER);
    EXPECT_EQ(pair.GetRowKind(0, 11), DIFF_IDENTICAL);
    int first = -1, last = -1;
    EXPECT_TRUE(pair.GetChangedRunAt(12, first, last));
    EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 2));
    EXPECT_FALSE(pair.GetChangedRunAt(13, first, last));
    EXPECT_EQ(first, 3);
    // Rows outside the pair answer as rows without lines.
    EXPECT_EQ(pair.GetRowKind(0, 9), DIFF_IDENTICAL);
    EXPECT_EQ(pair.GetRowKind(0, 14), DIFF_IDENTICAL);
    EXPECT_FALSE(pair.GetChangedRunAt(99, first, last));
    pair.AddRowFlags(-5, 1); // nothing happens
}

TEST(ObjectPairTest, BlocksAndSpans)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    pair.SetFirstRow(100, false);
    pair.Rows() = {{0, 0, 0}, {1, 1, 0}, {2, 2, 3}, {3, 3, 3}, {4, 4, 0}, {5, -1, 2}};
    std::vector<TMergeBlock> spans;
    pair.CollectRowSpans(0, 5, spans);
    EXPECT_EQ(SpansText(spans), "102+2:0 105+1:1 ");

    // Neighbouring one-sided rows do not split evenly: right-only rows 100 and 101 and left-only
    // row 102 form one span of kind 3, whereas left-only row 105 and right-only row 106 become two
    // spans.
    pair.Rows() = {{-1, 0, 2}, {-1, 1, 2}, {0, -1, 2}, {1, 2, 1}, {2, 3, 1}, {3, -1, 2}, {-1, 4, 2}};
    spans.clear();
    pair.CollectRowSpans(0, 6, spans);
    EXPECT_EQ(SpansText(spans), "100+3:3 103+2:2 105+1:1 106+1:3 ");
    TMergeBlock span = spans[0];
    span.SwapSides();
    EXPECT_EQ(span.kind, SPAN_LEFT_ONLY);

    pair.Rows() = {{0, 0, 0}, {1, 1, 3}, {2, 2, 3}, {3, 3, 0}};
    pair.BuildBlocks(false);
    ASSERT_EQ(pair.GetBlockCount(), 1);
    int lr = -1, lc = -1, rr = -1, rc = -1;
    pair.GetBlockRows(0, lr, lc, rr, rc);
    EXPECT_EQ(lr, 101);
    EXPECT_EQ(lc, 2);
    pair.GetBlockRows(1, lr, lc, rr, rc); // past the list: untouched
    EXPECT_EQ(lr, 101);
    EXPECT_EQ(pair.CompareRowToBlock(100, 0), -1);
    EXPECT_EQ(pair.CompareRowToBlock(102, 0), 0);
    EXPECT_EQ(pair.CompareRowToBlock(103, 0), 1);
    EXPECT_EQ(pair.CompareRowToBlock(100, 5), 1);
    spans.clear();
    EXPECT_TRUE(pair.CollectBlockRowSpans(0, spans));
    EXPECT_EQ(SpansText(spans), "101+2:0 ");
    EXPECT_FALSE(pair.CollectBlockRowSpans(1, spans));

    EXPECT_FALSE(pair.IsBlockResolved(0));
    EXPECT_FALSE(pair.AreAllBlocksResolved());
    // Every row ignored: resolved without the flag.
    pair.Rows()[1].SetIgnoreFlags(IGNORE_COMMENTS);
    pair.Rows()[2].SetIgnoreFlags(ROW_IGNORED_BY_USER);
    EXPECT_TRUE(pair.IsBlockResolved(0));
    EXPECT_FALSE(pair.IsBlockResolved(1));

    CTestObjectPair parent(options);
    bool open = false;
    int at = 0;
    auto* child = static_cast<CTestObjectPair*>(
        parent.InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at));
    child->Rows() = {{0, 0, 3}};
    child->BuildBlocks(false);
    EXPECT_TRUE(parent.AreAllBlocksResolved()); // nothing shown yet
    parent.Shown().push_back(child);
    EXPECT_FALSE(parent.AreAllBlocksResolved());
    child->Blocks()[0].resolved = 1;
    EXPECT_TRUE(parent.AreAllBlocksResolved());
}

TEST(ObjectPairTest, ProposedLinePairs)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    const TLineMatch weak{0, 0, 2047, false}, enough{0, 0, 2048, false};
    // The line threshold is 2048 with these options, so 2047 breaks the two lines apart and 2048
    // keeps them on one row as changed.
    EXPECT_EQ(pair.ClassifyCandidateLines(weak, false, false, false, false, false), DIFF_ONE_SIDE);
    EXPECT_EQ(pair.ClassifyCandidateLines(enough, false, false, false, false, false), DIFF_CHANGED);
    // A blank line against a non-blank one stays changed whatever the score.
    EXPECT_EQ(pair.ClassifyCandidateLines({0, 0, 5, false}, false, false, false, true, false), DIFF_CHANGED);
    // A strong candidate is kept when the caller asks for the strong flag to count.
    EXPECT_EQ(pair.ClassifyCandidateLines({0, 0, 100, true}, true, false, false, false, false), DIFF_CHANGED);
    EXPECT_EQ(pair.ClassifyCandidateLines({0, 0, 100, true}, false, false, false, false, false), DIFF_ONE_SIDE);
    // Equal under normalisation, or a perfect score.
    EXPECT_EQ(pair.ClassifyCandidateLines(weak, false, false, true, false, false), DIFF_EQUAL_NORMALISED);
    EXPECT_EQ(pair.ClassifyCandidateLines(weak, false, true, true, false, false), DIFF_IDENTICAL);
    EXPECT_EQ(pair.ClassifyCandidateLines({0, 0, 8192, false}, false, false, false, false, false),
              DIFF_EQUAL_NORMALISED);
    // Score 0 is not handled as a low score: 2047 gives ONE_SIDE, but 0 gives CHANGED.
    EXPECT_EQ(pair.ClassifyCandidateLines({0, 0, 0, false}, false, false, false, false, false), DIFF_CHANGED);
}

TEST(ObjectPairTest, RowsOfSimpleCases)
{
    TCompareOptions options;
    CTestObjectPair pair(options);
    pair.leftLines = 3;
    pair.rightLines = 1;
    pair.BuildIdenticalRows();
    EXPECT_EQ(pair.GetStatus(), PAIR_STATUS_IDENTICAL);
    ASSERT_EQ(pair.GetItemCount(), 3);
    EXPECT_EQ(pair.Rows()[0].kind, DIFF_IDENTICAL);
    EXPECT_EQ(pair.Rows()[2].right, -1);

    pair.Clear();
    pair.SetObjects(nullptr, StandIn(1));
    pair.rightLines = 2;
    // leftLines is still 3, but with a null left object the right count of 2 decides the number of
    // rows.
    pair.BuildOneSideRows();
    EXPECT_EQ(pair.GetStatus(), PAIR_STATUS_ONE_SIDE);
    ASSERT_EQ(pair.GetItemCount(), 2);
    EXPECT_EQ(pair.Rows()[1].left, -1);
    EXPECT_EQ(pair.Rows()[1].right, 1);
}

} // namespace
