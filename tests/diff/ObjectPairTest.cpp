#include <gtest/gtest.h>

#include <memory>

#include "diff/ObjectPair.h"

namespace {

// Stand-in addresses for code objects: these tests never read an object.
CCodeObject* StandIn(int k)
{
    static char storage[16];
    return reinterpret_cast<CCodeObject*>(&storage[k]);
}

// The operations that read code objects, answered trivially.
class CTestObjectPair : public CObjectPair {
public:
    static int alive;

    CTestObjectPair(TCompareOptions& options, CObjectPair* pParent = nullptr, const char* name = "")
        : CObjectPair(1, true, pParent, 0, true, true, options), name(name)
    {
        ++alive;
    }
    ~CTestObjectPair() override { --alive; }

    void Run(bool) override {}
    int GetSideLineCount(bool) override { return 0; }
    void ToBufferLines(int l, int r, int& bl, int& br) override
    {
        bl = l;
        br = r;
    }
    void DiffWordsOfLines(int, int, std::wstring&, std::wstring&, int& score) override { score = 0; }
    int CompareLineHashes(int, int, const TLineMatch&, bool) override { return DIFF_CHANGED; }

    void SetStatus(TPairStatus status) { m_Status = status; }
    std::vector<TDiffBlock>& Blocks() { return m_Blocks; }

    const char* name;
};
int CTestObjectPair::alive = 0;

TEST(ObjectPairTest, StatusOfLeavesAndParents)
{
    TCompareOptions options;
    CTestObjectPair leaf(options);
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_IDENTICAL);
    leaf.Blocks().push_back({0, 0, 1, 1, -1, 0});
    leaf.SetObjects(nullptr, StandIn(1));
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_ONE_SIDE);
    leaf.SetObjects(StandIn(0), StandIn(1));
    leaf.ComputeStatus();
    EXPECT_EQ(leaf.GetStatus(), PAIR_STATUS_CHANGED);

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
        for (int depth = 0; depth < 100000; ++depth)
            tip = tip->InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
        for (int k = 0; k < 3; ++k)
            root.InsertChildPair(std::make_unique<CTestObjectPair>(options), open, at);
        EXPECT_EQ(CTestObjectPair::alive, 100004);
    }
    EXPECT_EQ(CTestObjectPair::alive, 0);
}

} // namespace
