#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LineEdits.h"
#include "diff/3WayObjectPair.h"
#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "FakeMatchEngine.h"
#include "MergedLines.h"
#include "parse/CodeObject.h"

namespace {

// Lines starting with '~' all hash alike, however they differ.
class CCollidingHasher : public ILineHasher {
public:
    explicit CCollidingHasher(const TCompareOptions& options) : m_Engine(options) {}
    void ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                           bool markEmpty) const override
    {
        m_Engine.ComputeLineHashes(text, normHash, exactHash, accumulator, markEmpty);
        if (text && text[0] == L'~')
            normHash = exactHash = 0x5A5A5A5A;
    }
    DWORD HashName(LPCWSTR name) const override { return m_Engine.HashName(name); }

private:
    CEngineLineHasher m_Engine;
};

std::unique_ptr<CCodeObject> WholeFile(const CVectorLineSource& source)
{
    return std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0),
                                         CPoint(0, static_cast<int>(source.lines.size()) - 1), 0);
}

// One item as "their,base,mine,merged:theirKind,mineKind:source/state".
std::string Describe(const T3WayItem& item)
{
    std::ostringstream out;
    out << item.lines[0] << ',' << item.lines[1] << ',' << item.lines[2] << ',' << item.lines[3] << ':'
        << item.theirKind << ',' << item.mineKind << ':' << item.mergeSource << '/' << item.mergeState;
    return out.str();
}

class CFakeDocument : public IMergeDocument {
public:
    TCompareMode GetCompareMode() const override { return mode; }
    int InsertScreenLines(int row, int count, CObjectPair*, bool) override { return row + count; }
    bool IsPairHidden(const CObjectPair*) const override { return true; }
    void InsertDiffPair(CObjectPair* pPair) override { registered.push_back(pPair); }
    void RemoveDiffPairsInRange(int, int) override {}
    bool HasDiffPairs() const override { return !registered.empty(); }
    TCompareMode mode = COMPARE_MODE_WHOLE_FILE_CODE;
    std::vector<CObjectPair*> registered;
};

// Three files merged as wholes, the way the three-way document runs it.
struct TMerge {
    TCompareOptions& options;
    CVectorLineSource their, base, mine;
    CMergedLines merged;
    std::unique_ptr<CCodeObject> theirObject, baseObject, mineObject;
    std::unique_ptr<CObjectPair> theirPair, minePair;
    std::unique_ptr<C3WayObjectPair> root;

    TMerge(TCompareOptions& o, std::vector<std::wstring> t, std::vector<std::wstring> b,
           std::vector<std::wstring> m)
        : options(o), their(std::move(t)), base(std::move(b)), mine(std::move(m))
    {
        theirObject = WholeFile(their);
        baseObject = WholeFile(base);
        mineObject = WholeFile(mine);
        theirPair = std::make_unique<CObjectPair>(0, true, nullptr, 0, true, true, options);
        theirPair->SetObjectsAndSources(theirObject.get(), &their, baseObject.get(), &base);
        minePair = std::make_unique<CObjectPair>(0, true, nullptr, 0, true, true, options);
        minePair->SetObjectsAndSources(baseObject.get(), &base, mineObject.get(), &mine);
        root = std::make_unique<C3WayObjectPair>(nullptr, options);
        root->SetSideBuffers(&their, &base, &mine, &merged);
        root->SetSourcePairs(theirPair.get(), minePair.get());
        root->Run(false);
    }
    ~TMerge() { root.reset(); }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (const auto& item : root->GetItems())
            items.push_back(Describe(*item));
        return items;
    }
};

class C3WayObjectPairTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(C3WayObjectPairTest, MergeTable)
{
    struct TCase {
        const char* name;
        std::vector<std::wstring> their, base, mine;
        std::vector<std::string> items;
        std::vector<std::wstring> merged;
        int blocks;
    };
    const TCase cases[] = {
        {"all equal", {L"a", L"b"}, {L"a", L"b"}, {L"a", L"b"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:0/0"}, {L"a", L"b"}, 0},
        {"their changed", {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"b", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:3,0:0/5", "2,2,2,2:0,0:0/0"}, {L"a", L"X", L"c"}, 1},
        {"mine changed", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, {L"a", L"Y", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,3:2/5", "2,2,2,2:0,0:0/0"}, {L"a", L"Y", L"c"}, 1},
        {"same change on both", {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"X", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:3,3:2/5", "2,2,2,2:0,0:0/0"}, {L"a", L"X", L"c"}, 1},
        {"different changes", {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"Y", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,-1:3,3:3/4", "2,2,2,1:0,0:0/0"}, {L"a", L"c"}, 1},
        {"their deleted what mine changed", {L"a", L"c"}, {L"a", L"b", L"c"}, {L"a", L"Y", L"c"},
         {"0,0,0,0:0,0:0/0", "-1,1,1,-1:2,3:3/4", "1,2,2,1:0,0:0/0"}, {L"a", L"c"}, 1},
        {"both deleted", {L"a", L"c"}, {L"a", L"b", L"c"}, {L"a", L"c"},
         {"0,0,0,0:0,0:0/0", "-1,1,-1,-1:2,2:2/5", "1,2,1,1:0,0:0/0"}, {L"a", L"c"}, 1},
        {"first and last lines", {L"X", L"b", L"c"}, {L"a", L"b", L"c"}, {L"a", L"b", L"Z"},
         {"0,0,0,0:3,0:0/5", "1,1,1,1:0,0:0/0", "2,2,2,2:0,3:2/5"}, {L"X", L"b", L"Z"}, 2},
        {"mine appended", {L"a"}, {L"a"}, {L"a", L"n"},
         {"0,0,0,0:0,0:0/0", "-1,-1,1,1:0,2:2/5"}, {L"a", L"n"}, 1},
        {"both inserted the same line", {L"a", L"X", L"c"}, {L"a", L"c"}, {L"a", L"X", L"c"},
         {"0,0,0,0:0,0:0/0", "1,-1,1,1:2,2:2/5", "2,1,2,2:0,0:0/0"}, {L"a", L"X", L"c"}, 1},
        {"both inserted different lines", {L"a", L"X", L"c"}, {L"a", L"c"}, {L"a", L"Y", L"c"},
         {"0,0,0,0:0,0:0/0", "1,-1,1,-1:2,2:3/4", "2,1,2,1:0,0:0/0"}, {L"a", L"c"}, 1},
        {"all empty", {}, {}, {}, {}, {}, 0},
        {"their emptied the file", {}, {L"b"}, {L"b"}, {"-1,0,0,-1:2,0:0/5"}, {}, 1},
        {"only mine has text", {}, {}, {L"n"}, {"-1,-1,0,0:0,2:2/5"}, {L"n"}, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMerge merge(options, c.their, c.base, c.mine);
        EXPECT_EQ(merge.Items(), c.items);
        EXPECT_EQ(merge.merged.lines, c.merged);
        EXPECT_EQ(merge.root->GetBlockCount(), c.blocks);
        EXPECT_EQ(merge.root->GetStatus(), c.blocks ? PAIR_STATUS_CHANGED : PAIR_STATUS_IDENTICAL);
    }
}

TEST_F(C3WayObjectPairTest, ConflictOfLinesThatHashAlikeStays)
{
    CCollidingHasher colliding(options);
    CLineHasherScope scope(&colliding);
    TMerge merge(options, {L"a", L"~their", L"c"}, {L"a", L"b", L"c"}, {L"a", L"~mine", L"c"});
    ASSERT_EQ(merge.root->GetItemCount(), 3);
    EXPECT_EQ(merge.root->GetItems()[1]->mergeState, MERGE_STATE_CONFLICT);
    EXPECT_EQ(merge.merged.lines, (std::vector<std::wstring>{L"a", L"c"}));
}

TEST_F(C3WayObjectPairTest, ConflictWidensToItsBlockAndResolves)
{
    // Their changed two lines, mine one of them differently: the whole block is open.
    TMerge merge(options, {L"a", L"X1", L"X2", L"d"}, {L"a", L"b", L"c", L"d"}, {L"a", L"Y1", L"c", L"d"});
    ASSERT_EQ(merge.root->GetItemCount(), 4);
    EXPECT_EQ(merge.root->GetItems()[1]->mergeState, MERGE_STATE_CONFLICT);
    EXPECT_EQ(merge.root->GetItems()[2]->mergeState, MERGE_STATE_CONFLICT);
    EXPECT_EQ(merge.merged.lines, (std::vector<std::wstring>{L"a", L"d"}));
    EXPECT_EQ(merge.root->GetRowKind(SIDE_MERGED, 1), ROW_KIND_CONFLICT);

    merge.root->ResolveConflictRow(1, SIDE_THEIR);
    EXPECT_EQ(merge.root->GetItems()[1]->mergeSource, MERGE_SOURCE_THEIR);
    EXPECT_EQ(merge.root->GetItems()[1]->mergeState, MERGE_STATE_MERGED);
    merge.root->ResolveConflictRow(0, SIDE_MINE); // nothing to merge there
    EXPECT_EQ(merge.root->GetItems()[0]->mergeState, MERGE_STATE_NONE);
}

TEST_F(C3WayObjectPairTest, WhiteSpaceCountsDuringTheRunOnly)
{
    options.GIO = IGNORE_WHITE_SPACE;
    TMerge merge(options, {L"a", L"int  x;", L"c"}, {L"a", L"int x;", L"c"}, {L"a", L"int x;", L"c"});
    EXPECT_EQ(options.GIO, IGNORE_WHITE_SPACE);
    ASSERT_EQ(merge.root->GetItemCount(), 3);
    EXPECT_EQ(merge.root->GetItems()[1]->mergeState, MERGE_STATE_MERGED);
    EXPECT_EQ(merge.merged.lines[1], L"int  x;");
}

TEST_F(C3WayObjectPairTest, RowKindsSpansAndBlocks)
{
    TMerge merge(options, {L"a"}, {L"a"}, {L"a", L"n"});
    // A line only mine inserted is a gap on their side and on the base.
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(merge.root->GetRowKind(side, 1), DIFF_ONE_SIDE) << side;
    EXPECT_EQ(merge.root->RowToLine(SIDE_MINE, 1), 1);
    EXPECT_EQ(merge.root->RowToLine(SIDE_THEIR, 1), -1);
    EXPECT_EQ(merge.root->LineToRow(SIDE_MINE, 1), 1);
    EXPECT_EQ(merge.root->LineToRow(SIDE_MERGED, 1), 1);

    TMerge spans(options, {L"a", L"X", L"Y", L"d", L"e", L"f", L"g"}, {L"a", L"b", L"c", L"d", L"e", L"f", L"g"},
                 {L"a", L"P", L"Q", L"d", L"E", L"F", L"g"});
    std::vector<TMergeBlock> collected;
    spans.root->CollectRowSpans(0, 100, collected);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].kind, SPAN_CHANGED);
    EXPECT_EQ(collected[0].leftStart, 1);
    EXPECT_EQ(collected[0].leftCount, 2);
    EXPECT_EQ(collected[1].kind, SPAN_RIGHT_ONLY);
    EXPECT_EQ(collected[1].leftStart, 4);
    EXPECT_EQ(collected[1].rightCount, 2);
    // Two blocks separated by one unchanged row stay two.
    ASSERT_EQ(spans.root->GetBlockCount(), 2);
    int tr = -1, tc = -1, mr = -1, mc = -1;
    spans.root->GetBlockRows(1, tr, tc, mr, mc);
    EXPECT_EQ(tr, 4);
    EXPECT_EQ(tc, 2);
    EXPECT_EQ(mr, 4);
    EXPECT_EQ(mc, 2);
    spans.root->GetBlockRows(5, tr, tc, mr, mc);
    EXPECT_EQ(tr, 4);
    EXPECT_FALSE(spans.root->CollectBlockRowSpans(2, collected));
}

TEST_F(C3WayObjectPairTest, LayoutPlacesEveryRow)
{
    TMerge merge(options, {L"a", L"X"}, {L"a", L"b"}, {L"a", L"b"});
    CFakeDocument doc;
    EXPECT_EQ(merge.root->LayoutRows(doc, 0, true), 2);
    EXPECT_EQ(merge.root->LayoutRows(doc, 0, true), 2);
    ASSERT_EQ(doc.registered.size(), 2u);
    doc.mode = COMPARE_MODE_SAME_NAME_LEFT;
    EXPECT_EQ(merge.root->LayoutRows(doc, 0, false), 1);
}

TEST_F(C3WayObjectPairTest, InlineRunsAgainstTheBase)
{
    TMerge merge(options, {L"a", L"int x = 1;"}, {L"a", L"int x = 2;"}, {L"a", L"int x = 2;"});
    const TInlineRunList* their = merge.root->GetInlineRuns(SIDE_THEIR, 1);
    ASSERT_NE(their, nullptr);
    ASSERT_FALSE(their->empty());
    EXPECT_EQ((*their)[0].start, 8);
    const TInlineRunList* merged = merge.root->GetInlineRuns(SIDE_MERGED, 1);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(*merged, *their);
    EXPECT_EQ(merge.root->GetInlineRuns(SIDE_MINE, 1), nullptr);
    EXPECT_EQ(merge.root->GetInlineRuns(SIDE_THEIR, 0), nullptr);
}

TEST_F(C3WayObjectPairTest, SectionOnlyMineAddedTakesMine)
{
    CVectorLineSource their{L"f", L"X"}, base{L"f", L"b"}, mine{L"f", L"b", L"g", L"n"};
    CMergedLines merged;
    auto section = [](int first, int last) {
        auto object = std::make_unique<CCodeObject>(COK_NAMED_SECTION, CPoint(0, first), CPoint(0, last), 0);
        object->SetName(L"s");
        return object;
    };
    auto theirA = section(0, 1), baseA = section(0, 1), mineA = section(0, 1), mineN = section(2, 3);
    auto theirRoot = WholeFile(their), baseRoot = WholeFile(base), mineRoot = WholeFile(mine);
    CObjectPair p(0, true, nullptr, 0, true, true, options);
    p.SetObjectsAndSources(theirRoot.get(), &their, baseRoot.get(), &base);
    CObjectPair q(0, true, nullptr, 0, true, true, options);
    q.SetObjectsAndSources(baseRoot.get(), &base, mineRoot.get(), &mine);
    bool bOpen = false;
    int at = 0;
    p.AddChildForObjects(0, theirA.get(), baseA.get(), bOpen, at);
    bOpen = false;
    at = 0;
    q.AddChildForObjects(0, baseA.get(), mineA.get(), bOpen, at);
    q.AddChildForObjects(0, nullptr, mineN.get(), bOpen, at);
    {
        C3WayObjectPair root(nullptr, options);
        root.SetSideBuffers(&their, &base, &mine, &merged);
        root.SetSourcePairs(&p, &q);
        ASSERT_EQ(root.GetChildCount(false), 2);
        EXPECT_EQ(root.Get3WayChild(0)->GetSourcePair(true), p.GetChildPair(0, false));
        EXPECT_EQ(root.Get3WayChild(1)->GetSourcePair(true), nullptr);
        EXPECT_EQ(root.Get3WayChild(1)->GetObject(SIDE_MINE), mineN.get());
        root.Run(false);
        EXPECT_EQ(merged.lines, (std::vector<std::wstring>{L"f", L"X", L"g", L"n"}));
        EXPECT_EQ(root.GetStatus(), PAIR_STATUS_CHANGED);
        ASSERT_NE(root.GetObject(SIDE_MERGED), nullptr);
        EXPECT_EQ(root.GetObject(SIDE_MERGED)->GetChildren().size(), 2u);
        EXPECT_EQ(root.Get3WayChild(1)->GetObject(SIDE_MERGED)->GetOuterStart(true).y, 2);
        for (const auto& item : root.Get3WayChild(1)->GetItems())
            EXPECT_EQ(item->mergeSource, MERGE_SOURCE_MINE);
    }
}

// A merge over sections: each source compare's children given as line spans of its two
// sides, {-1, -1} for no section.
using TSpan = std::pair<int, int>;
using TSectionPairs = std::vector<std::pair<TSpan, TSpan>>;

// Lines that keep the pair each one records as its owner.
class COwnedLineSource : public CVectorLineSource {
public:
    explicit COwnedLineSource(std::vector<std::wstring> lines_) : CVectorLineSource(std::move(lines_)) {}
    CObjectPair* GetLineOwner(int line) const override
    {
        return line >= 0 && static_cast<size_t>(line) < owners.size() ? owners[static_cast<size_t>(line)] : nullptr;
    }
    void SetLineOwner(int line, CObjectPair* pPair) override
    {
        if (line < 0 || line >= GetTextLineCount(true))
            return;
        owners.resize(lines.size(), nullptr);
        owners[static_cast<size_t>(line)] = pPair;
    }
    std::vector<CObjectPair*> owners;
};

struct TSectionMerge {
    COwnedLineSource their, base, mine;
    CMergedLines merged;
    std::vector<std::unique_ptr<CCodeObject>> sections;
    std::map<TSpan, CCodeObject*> baseSections;
    std::unique_ptr<CCodeObject> theirRoot, baseRoot, mineRoot;
    CObjectPair p, q;
    C3WayObjectPair root;

    // With limits, the source pairs leave the lines to the three-way leaves, as the
    // document's do, and the run goes with those limits for its workers.
    TSectionMerge(TCompareOptions& options, std::vector<std::wstring> t, std::vector<std::wstring> b,
                  std::vector<std::wstring> m, const TSectionPairs& theirBase, const TSectionPairs& baseMine,
                  const C3WayObjectPair::TPrepareLimits* limits = nullptr)
        : their(std::move(t)), base(std::move(b)), mine(std::move(m)), theirRoot(WholeFile(their)),
          baseRoot(WholeFile(base)), mineRoot(WholeFile(mine)), p(0, true, nullptr, 0, true, true, options),
          q(0, true, nullptr, 0, true, true, options), root(nullptr, options)
    {
        p.SetObjectsAndSources(theirRoot.get(), &their, baseRoot.get(), &base);
        q.SetObjectsAndSources(baseRoot.get(), &base, mineRoot.get(), &mine);
        AddChildren(p, theirBase, false);
        AddChildren(q, baseMine, true);
        root.SetSideBuffers(&their, &base, &mine, &merged);
        if (!limits) {
            root.SetSourcePairs(&p, &q);
            root.Run(false);
            return;
        }
        for (CObjectPair* pair : {&p, &q}) {
            pair->SetClaimsLines(false);
            for (int k = 0; k < pair->GetChildCount(false); ++k)
                pair->GetChildPair(k, false)->SetClaimsLines(false);
        }
        const C3WayObjectPair::TPrepareLimits before = C3WayObjectPair::SetPrepareLimits(*limits);
        root.SetSourcePairs(&p, &q);
        root.Run(false);
        C3WayObjectPair::SetPrepareLimits(before);
    }
    // Every leaf's rows in tree order, and the merged lines.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        std::vector<const C3WayObjectPair*> pending{&root};
        while (!pending.empty()) {
            const C3WayObjectPair* pair = pending.back();
            pending.pop_back();
            for (int k = pair->GetChildCount(false) - 1; k >= 0; --k)
                pending.push_back(pair->Get3WayChild(k));
            if (pair->IsLeaf())
                rows.emplace_back("leaf");
            for (const auto& item : pair->GetItems())
                rows.push_back(Describe(*item));
        }
        for (const std::wstring& line : merged.lines)
            rows.emplace_back(line.begin(), line.end());
        return rows;
    }
    // The lines of a side that no leaf of the tree claimed with a side object over them.
    int UnclaimedLines(int side) const
    {
        const COwnedLineSource& source = side == SIDE_THEIR ? their : side == SIDE_BASE ? base : mine;
        int unclaimed = 0;
        for (int line = 0; line < source.GetTextLineCount(true); ++line) {
            const auto* owner = dynamic_cast<const C3WayObjectPair*>(source.GetLineOwner(line));
            const CCodeObject* object = owner ? owner->GetObject(side) : nullptr;
            unclaimed += !owner || !owner->IsLeaf() || !object || line < object->GetOuterStart(true).y ||
                         line > object->GetOuterEnd(true).y;
        }
        return unclaimed;
    }
    // Both compares share the base's sections, as compares of one parsed base do.
    CCodeObject* Section(TSpan span, bool bBase)
    {
        if (span.first < 0)
            return nullptr;
        if (bBase && baseSections.count(span))
            return baseSections[span];
        sections.push_back(
            std::make_unique<CCodeObject>(COK_NAMED_SECTION, CPoint(0, span.first), CPoint(0, span.second), 0));
        sections.back()->SetName(L"s");
        if (bBase)
            baseSections[span] = sections.back().get();
        return sections.back().get();
    }
    void AddChildren(CObjectPair& pair, const TSectionPairs& spans, bool bBaseLeft)
    {
        bool bOpen = false;
        int at = 0;
        for (const auto& [left, right] : spans)
            pair.AddChildForObjects(0, Section(left, bBaseLeft), Section(right, !bBaseLeft), bOpen, at);
    }
};

// Mine's compare gives the base lines "" and "/*" before g to no section of mine and
// pairs g with mine's section holding them: mine still has them, so the merge keeps them
// with the section their inserted there.
TEST_F(C3WayObjectPairTest, BaseLinesASectionOfMineStillHoldsStay)
{
    TSectionMerge merge(options, {L"f", L"", L"/*", L"h", L"", L"/*", L"g"}, {L"f", L"", L"/*", L"g"},
                        {L"f2", L"", L"/*", L"g"},
                        {{{0, 0}, {0, 0}}, {{1, 2}, {1, 2}}, {{3, 5}, {-1, -1}}, {{6, 6}, {3, 3}}},
                        {{{0, 0}, {0, 0}}, {{1, 2}, {-1, -1}}, {{3, 3}, {1, 3}}});
    EXPECT_EQ(merge.merged.lines, (std::vector<std::wstring>{L"f2", L"", L"/*", L"h", L"", L"/*", L"g"}));
    // Every line of each side stands on exactly one row, in order.
    for (const int side : {SIDE_THEIR, SIDE_BASE, SIDE_MINE}) {
        std::vector<int> lines;
        for (int c = 0; c < merge.root.GetChildCount(false); ++c) {
            const C3WayObjectPair* child = merge.root.Get3WayChild(c);
            const CCodeObject* object = child->GetObject(side);
            for (const auto& item : child->GetItems())
                if (item->lines[side] >= 0)
                    lines.push_back(item->lines[side] + object->GetOuterStart(true).y);
        }
        const int count = side == SIDE_THEIR ? 7 : 4;
        std::vector<int> expected(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            expected[static_cast<size_t>(k)] = k;
        EXPECT_EQ(lines, expected) << "side " << side;
    }
}

// Both sides inserted the same section between f and g: one insertion in the merge, not
// two. A different section inserted at the same place by each side is a conflict.
TEST_F(C3WayObjectPairTest, SectionBothSidesInsertedIsOneChange)
{
    for (const bool bSame : {true, false}) {
        SCOPED_TRACE(bSame ? "same" : "different");
        TSectionMerge merge(options, {L"f", L"h", L"g"}, {L"f", L"g"}, {L"f", bSame ? L"h" : L"k", L"g"},
                            {{{0, 0}, {0, 0}}, {{1, 1}, {-1, -1}}, {{2, 2}, {1, 1}}},
                            {{{0, 0}, {0, 0}}, {{-1, -1}, {1, 1}}, {{1, 1}, {2, 2}}});
        ASSERT_EQ(merge.root.GetChildCount(false), 3);
        const auto& rows = merge.root.Get3WayChild(1)->GetItems();
        ASSERT_EQ(rows.size(), 1u);
        if (bSame) {
            EXPECT_EQ(rows[0]->mergeState, MERGE_STATE_MERGED);
            EXPECT_EQ(merge.merged.lines, (std::vector<std::wstring>{L"f", L"h", L"g"}));
        } else {
            EXPECT_EQ(rows[0]->mergeState, MERGE_STATE_CONFLICT);
        }
    }
}

// Both sides inserted x and y before the closing line E, and the two compares cut that
// alike text differently: one pairs E with E and takes x, y as inserted before it, the
// other pairs E with the inserted x and takes y and its own E as inserted after it. The
// insertion is one change whichever side holds which cut.
TEST_F(C3WayObjectPairTest, SameInsertionCutDifferentlyAroundASection)
{
    // Both cuts as the their compare pairs them, edited lines on the left; the mine
    // compare has the base on the left.
    const TSectionPairs cutBefore{{{0, 0}, {0, 0}}, {{1, 1}, {-1, -1}}, {{2, 2}, {-1, -1}}, {{3, 3}, {1, 1}},
                                  {{4, 4}, {2, 2}}};
    const TSectionPairs cutAfter{{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{2, 2}, {-1, -1}}, {{3, 3}, {-1, -1}},
                                 {{4, 4}, {2, 2}}};
    auto swapped = [](const TSectionPairs& pairs) {
        TSectionPairs out;
        for (const auto& [left, right] : pairs)
            out.push_back({right, left});
        return out;
    };
    const std::vector<std::wstring> base{L"a", L"E", L"g"};
    const std::vector<std::wstring> edited{L"a", L"x", L"y", L"E", L"g"};
    for (const bool bTheirCutsBefore : {true, false}) {
        SCOPED_TRACE(bTheirCutsBefore ? "their cuts before E" : "mine cuts before E");
        TSectionMerge merge(options, edited, base, edited, bTheirCutsBefore ? cutBefore : cutAfter,
                            swapped(bTheirCutsBefore ? cutAfter : cutBefore));
        EXPECT_EQ(merge.merged.lines, edited);
        for (int c = 0; c < merge.root.GetChildCount(false); ++c)
            for (const auto& item : merge.root.Get3WayChild(c)->GetItems())
                EXPECT_NE(item->mergeState, MERGE_STATE_CONFLICT) << Describe(*item);
    }
}

namespace {
// Sections of three lines, count of them, their and mine each changing some and both
// changing some alike or differently; the mine compare cuts the lines of the sections at
// cutAt and the one after it at another line than their compare does, where cutAt >= 0.
TSectionMerge* MakeManySections(TCompareOptions& options, int count, int cutAt,
                                const C3WayObjectPair::TPrepareLimits* limits)
{
    std::vector<std::wstring> base, their, mine;
    TSectionPairs theirBase, baseMine;
    for (int k = 0; k < count; ++k) {
        const int first = 3 * k;
        for (int line = 0; line < 3; ++line) {
            const std::wstring text = L"s" + std::to_wstring(k) + L" line " + std::to_wstring(line);
            base.push_back(text);
            their.push_back(k % 5 == 1 && line == 1 ? text + L" their" : k % 11 == 3 ? text + L" both" : text);
            mine.push_back(k % 7 == 2 && line == 2 ? text + L" mine"
                           : k % 11 == 3         ? text + (k % 2 ? L" both" : L" other")
                                                 : text);
        }
        const TSpan span{first, first + 2};
        theirBase.push_back({span, span});
        if (k == cutAt) {
            baseMine.push_back({{first, first + 1}, {first, first + 1}});
            baseMine.push_back({{first + 2, first + 5}, {first + 2, first + 5}});
        } else if (k != cutAt + 1 || cutAt < 0) {
            baseMine.push_back({span, span});
        }
    }
    return new TSectionMerge(options, their, base, mine, theirBase, baseMine, limits);
}
} // namespace

// The leaves' lines compared ahead on workers (and which sides changed the base sections,
// found ahead for joining the children) give the tree, the rows and the merged text of
// the walk that compares them itself: plain leaves, shared base sections, a group of
// sections cut differently, and the small merges of the tests above.
TEST_F(C3WayObjectPairTest, LinesComparedAheadOnWorkersGiveTheWalksRows)
{
    const C3WayObjectPair::TPrepareLimits walkAlone{1, 1, 0};
    const C3WayObjectPair::TPrepareLimits workers{1, 1, 3};
    for (const int cutAt : {-1, 0, 17, 78}) {
        SCOPED_TRACE("cut at " + std::to_string(cutAt));
        std::unique_ptr<TSectionMerge> alone(MakeManySections(options, 80, cutAt, &walkAlone));
        std::unique_ptr<TSectionMerge> ahead(MakeManySections(options, 80, cutAt, &workers));
        EXPECT_EQ(ahead->Rows(), alone->Rows());
        EXPECT_GT(alone->merged.lines.size(), 200u);
        // A group's sections are not compared on their own, and their lines are still
        // the leaves'.
        for (const int side : {SIDE_THEIR, SIDE_BASE, SIDE_MINE})
            EXPECT_EQ(ahead->UnclaimedLines(side), 0) << "side " << side;
    }
    struct TCase {
        const char* name;
        std::vector<std::wstring> their, base, mine;
        TSectionPairs theirBase, baseMine;
    };
    const std::vector<TCase> cases{
        {"base lines a section of mine holds",
         {L"f", L"", L"/*", L"h", L"", L"/*", L"g"},
         {L"f", L"", L"/*", L"g"},
         {L"f2", L"", L"/*", L"g"},
         {{{0, 0}, {0, 0}}, {{1, 2}, {1, 2}}, {{3, 5}, {-1, -1}}, {{6, 6}, {3, 3}}},
         {{{0, 0}, {0, 0}}, {{1, 2}, {-1, -1}}, {{3, 3}, {1, 3}}}},
        {"insertion cut differently",
         {L"a", L"x", L"y", L"E", L"g"},
         {L"a", L"E", L"g"},
         {L"a", L"x", L"y", L"E", L"g"},
         {{{0, 0}, {0, 0}}, {{1, 1}, {-1, -1}}, {{2, 2}, {-1, -1}}, {{3, 3}, {1, 1}}, {{4, 4}, {2, 2}}},
         {{{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{-1, -1}, {2, 2}}, {{-1, -1}, {3, 3}}, {{2, 2}, {4, 4}}}},
        {"both inserted a section",
         {L"f", L"h", L"g"},
         {L"f", L"g"},
         {L"f", L"k", L"g"},
         {{{0, 0}, {0, 0}}, {{1, 1}, {-1, -1}}, {{2, 2}, {1, 1}}},
         {{{0, 0}, {0, 0}}, {{-1, -1}, {1, 1}}, {{1, 1}, {2, 2}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSectionMerge alone(options, c.their, c.base, c.mine, c.theirBase, c.baseMine, &walkAlone);
        TSectionMerge ahead(options, c.their, c.base, c.mine, c.theirBase, c.baseMine, &workers);
        EXPECT_EQ(ahead.Rows(), alone.Rows());
        for (const int side : {SIDE_THEIR, SIDE_BASE, SIDE_MINE})
            EXPECT_EQ(ahead.UnclaimedLines(side), 0) << "side " << side;
    }
}

TEST_F(C3WayObjectPairTest, MergedLinesFollowCopiesAndDeletes)
{
    TMerge merge(options, {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"Y", L"c"});
    C3WayObjectPair& root = *merge.root;
    ASSERT_EQ(merge.Items()[1], "1,1,1,-1:3,3:3/4");
    // Taking their line: the document copies it in and the row owns it.
    root.ResolveConflictRow(1, SIDE_THEIR);
    merge.merged.InsertLine(1, L"X");
    EXPECT_EQ(root.UpdateAfterLinesInsert(1, 1, 1), 0);
    EXPECT_EQ(merge.Items(),
              (std::vector<std::string>{"0,0,0,0:0,0:0/0", "1,1,1,1:3,3:0/5", "2,2,2,2:0,0:0/0"}));
    // Typed lines past the rows that need them get rows of their own.
    merge.merged.InsertLine(2, L"typed");
    EXPECT_EQ(root.UpdateAfterLinesInsert(2, 2, 2), 1);
    EXPECT_EQ(merge.Items()[2], "-1,-1,-1,2:2,2:3/5");
    EXPECT_EQ(merge.Items()[3], "2,2,2,3:0,0:0/0");
    // Deleting the taken line opens the conflict again; the typed row, left without
    // any line, goes.
    EXPECT_EQ(root.UpdateAfterLinesDelete(1, 2, 1, 2), -1);
    EXPECT_EQ(merge.Items(),
              (std::vector<std::string>{"0,0,0,0:0,0:0/0", "1,1,1,-1:3,3:3/4", "2,2,2,1:0,0:0/0"}));
    EXPECT_EQ(root.GetBlockCount(), 1);
    EXPECT_EQ(root.UpdateAfterLinesDelete(3, 2, 0, 0), 0);
}

// Text typed or deleted in the merged pane, told through the common update interface:
// the rows it touches become the merged text's own, joined lines leave the rows after
// the first without a merged line, and rows left with no line at all go.
TEST_F(C3WayObjectPairTest, MergedTextEdits)
{
    struct TCase {
        const char* name;
        std::vector<std::wstring> their, base, mine;
        std::vector<std::string> before;
        bool bInsert;
        CPoint start, end;
        bool bIntoGap;
        std::vector<std::wstring> mergedAfter; // the merged text after the edit
        int delta;
        std::vector<std::string> after;
        int blocks;
        int firstChanged, oldLast, newLast;
    };
    const TCase cases[] = {
        {"typed within a line that was the same everywhere", {L"a", L"b"}, {L"a", L"b"}, {L"a", L"b"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:0/0"}, true, {1, 0}, {2, 0}, false, {L"ax", L"b"}, 0,
         {"0,0,0,0:0,0:3/5", "1,1,1,1:0,0:0/0"}, 1, 0, 0, 0},
        {"a line break typed inside a line", {L"ab", L"c"}, {L"ab", L"c"}, {L"ab", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:0/0"}, true, {1, 0}, {0, 1}, false, {L"a", L"b", L"c"}, 1,
         {"0,0,0,0:0,0:3/5", "-1,-1,-1,1:2,2:3/5", "1,1,1,2:0,0:0/0"}, 1, 0, 1, 1},
        {"typed into the gap of an open conflict", {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"Y", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,-1:3,3:3/4", "2,2,2,1:0,0:0/0"}, true, {0, 1}, {0, 2}, true,
         {L"a", L"Z", L"c"}, 0, {"0,0,0,0:0,0:0/0", "1,1,1,1:3,3:3/5", "2,2,2,2:0,0:0/0"}, 1, 1, 2, 2},
        {"two merged lines joined", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, {L"a", L"b", L"c"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:0/0", "2,2,2,2:0,0:0/0"}, false, {1, 0}, {0, 1}, false,
         {L"ab", L"c"}, 0, {"0,0,0,0:0,0:3/5", "1,1,1,-1:0,0:3/5", "2,2,2,1:0,0:0/0"}, 1, 0, 1, 1},
        {"text deleted within a line", {L"a", L"bc"}, {L"a", L"bc"}, {L"a", L"bc"},
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:0/0"}, false, {0, 1}, {1, 1}, false, {L"a", L"c"}, 0,
         {"0,0,0,0:0,0:0/0", "1,1,1,1:0,0:3/5"}, 1, 1, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMerge merge(options, c.their, c.base, c.mine);
        ASSERT_EQ(merge.Items(), c.before);
        merge.merged.lines = c.mergedAfter;
        CObjectPair& pair = *merge.root;
        CPoint startRow(0, c.start.y), endRow(0, c.end.y);
        int first = -9, oldLast = -9, newLast = -9;
        CMergedLines& merged = merge.merged;
        merged.intoGap = c.bIntoGap;
        EXPECT_EQ(pair.UpdateAfterTextEdit(c.bInsert, &merged, c.start, c.end, startRow, endRow, first, oldLast,
                                           newLast),
                  c.delta);
        EXPECT_EQ(merge.Items(), c.after);
        EXPECT_EQ(pair.GetBlockCount(), c.blocks);
        EXPECT_EQ(pair.GetStatus(), c.blocks ? PAIR_STATUS_CHANGED : PAIR_STATUS_IDENTICAL);
        EXPECT_EQ(pair.GetLastRow(true), pair.GetItemCount() - 1);
        EXPECT_EQ(first, c.firstChanged);
        EXPECT_EQ(oldLast, c.oldLast);
        EXPECT_EQ(newLast, c.newLast);
        EXPECT_EQ(endRow.y, c.bInsert ? startRow.y + c.end.y - c.start.y : startRow.y);
        EXPECT_EQ(endRow.x, c.bInsert ? c.end.x : startRow.x);
    }
}

// A line typed on its own row and then joined onto the line above leaves a row with no
// line on any side: it goes.
TEST_F(C3WayObjectPairTest, JoiningATypedLineRemovesItsRow)
{
    TMerge merge(options, {L"a", L"c"}, {L"a", L"c"}, {L"a", L"c"});
    CObjectPair& pair = *merge.root;
    merge.merged.lines = {L"a", L"b", L"c"};
    CPoint startRow(0, 0), endRow(0, 0);
    int first, oldLast, newLast;
    ASSERT_EQ(pair.UpdateAfterTextEdit(true, &merge.merged, {1, 0}, {1, 1}, startRow, endRow, first, oldLast,
                                       newLast),
              1);
    ASSERT_EQ(merge.Items()[1], "-1,-1,-1,1:2,2:3/5");
    merge.merged.lines = {L"ab", L"c"};
    startRow = CPoint(1, 0);
    endRow = CPoint(0, 1);
    EXPECT_EQ(pair.UpdateAfterTextEdit(false, &merge.merged, {1, 0}, {0, 1}, startRow, endRow, first, oldLast,
                                       newLast),
              -1);
    EXPECT_EQ(merge.Items(), (std::vector<std::string>{"0,0,0,0:0,0:3/5", "1,1,1,1:0,0:0/0"}));
    EXPECT_EQ(newLast, 0);
    // Whole lines through the same interface reach the three-way rows too.
    merge.merged.lines = {L"ab", L"new", L"c"};
    int row = 1, lastRow = -1;
    EXPECT_EQ(pair.UpdateAfterLineEdit(true, &merge.merged, 1, 1, row, lastRow, first, oldLast, newLast), 1);
    EXPECT_EQ(merge.Items()[1], "-1,-1,-1,1:2,2:3/5");
    EXPECT_EQ(merge.Items()[2], "1,1,1,2:0,0:0/0");
}

// Random edits of the merged pane, each reported as the document would: afterwards every
// merged line stands on exactly one row, in order, and the blocks cover exactly the rows
// that need or took a decision.
TEST_F(C3WayObjectPairTest, RandomMergedEditsKeepMergedLinesInOrder)
{
    const wchar_t* words[] = {L"a", L"b", L"c", L"X", L"Y"};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        unsigned state = seed * 2654435761u;
        auto next = [&](int bound) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
        };
        std::vector<std::wstring> their, base, mine;
        for (int i = 0; i < 6; ++i) {
            base.push_back(words[next(3)]);
            their.push_back(next(3) ? base.back() : words[3]);
            mine.push_back(next(3) ? base.back() : words[4]);
        }
        TMerge merge(options, their, base, mine);
        CObjectPair& pair = *merge.root;
        std::vector<std::wstring>& lines = merge.merged.lines;
        auto rowOfLine = [&](int line) {
            const auto& items = merge.root->GetItems();
            for (int i = 0; i < static_cast<int>(items.size()); ++i)
                if (items[i]->lines[SIDE_MERGED] == line)
                    return i;
            return static_cast<int>(items.size());
        };
        std::string previous;
        for (int step = 0; step < 25; ++step) {
            for (const std::string& item : merge.Items())
                previous += item + " ";
            SCOPED_TRACE("before: " + previous);
            previous.clear();
            const int count = static_cast<int>(lines.size());
            int first = 0, oldLast = 0, newLast = 0;
            const int kind = count > 1 ? next(4) : next(2);
            if (kind == 0) {
                // Typing into the gap of a conflict, or a line break inside a line.
                const auto& items = merge.root->GetItems();
                int gap = -1;
                for (int i = 0; i < static_cast<int>(items.size()) && gap < 0; ++i)
                    if (items[i]->lines[SIDE_MERGED] < 0)
                        gap = i;
                CPoint start, end;
                if (gap >= 0) {
                    int line = count;
                    for (int i = gap; i < static_cast<int>(items.size()); ++i)
                        if (items[i]->lines[SIDE_MERGED] >= 0) {
                            line = items[i]->lines[SIDE_MERGED];
                            break;
                        }
                    lines.insert(lines.begin() + line, L"typed");
                    start = CPoint(0, line);
                    end = CPoint(0, line + 1);
                    merge.merged.intoGap = true;
                    CPoint startRow(0, gap), endRow(0, gap);
                    pair.UpdateAfterTextEdit(true, &merge.merged, start, end, startRow, endRow, first, oldLast,
                                             newLast);
                    merge.merged.intoGap = false;
                } else if (count > 0) {
                    const int line = next(count);
                    const int at = next(static_cast<int>(lines[line].size()) + 1);
                    const std::wstring tail = lines[line].substr(at);
                    lines[line].resize(at);
                    lines.insert(lines.begin() + line + 1, tail);
                    CPoint startRow(0, rowOfLine(line)), endRow = startRow;
                    pair.UpdateAfterTextEdit(true, &merge.merged, {at, line}, {0, line + 1}, startRow, endRow, first,
                                             oldLast, newLast);
                }
            } else if (kind == 1) {
                const int line = next(count + 1);
                lines.insert(lines.begin() + line, L"copied");
                int row = rowOfLine(line), lastRow = -1;
                pair.UpdateAfterLineEdit(true, &merge.merged, line, line, row, lastRow, first, oldLast, newLast);
            } else if (kind == 2) {
                const int firstLine = next(count - 1);
                const int lastLine = firstLine + next(2);
                int row = rowOfLine(firstLine), lastRow = rowOfLine(lastLine);
                lines.erase(lines.begin() + firstLine, lines.begin() + lastLine + 1);
                pair.UpdateAfterLineEdit(false, &merge.merged, firstLine, lastLine, row, lastRow, first, oldLast,
                                         newLast);
            } else {
                // Joining a line with the next one.
                const int line = next(count - 1);
                CPoint startRow(0, rowOfLine(line)), endRow(0, rowOfLine(line + 1));
                const int at = static_cast<int>(lines[line].size());
                lines[line] += lines[line + 1];
                lines.erase(lines.begin() + line + 1);
                pair.UpdateAfterTextEdit(false, &merge.merged, {at, line}, {0, line + 1}, startRow, endRow, first,
                                         oldLast, newLast);
            }
            std::string itemsText;
            for (const std::string& item : merge.Items())
                itemsText += item + " ";
            SCOPED_TRACE("step " + std::to_string(step) + " edit " + std::to_string(kind) + ": " + itemsText);
            int expected = 0, needing = 0;
            for (const auto& item : merge.root->GetItems()) {
                if (item->lines[SIDE_MERGED] >= 0) {
                    EXPECT_EQ(item->lines[SIDE_MERGED], expected);
                    ++expected;
                }
                EXPECT_TRUE(item->lines[0] >= 0 || item->lines[1] >= 0 || item->lines[2] >= 0 ||
                            item->lines[3] >= 0);
                needing += item->mergeState == MERGE_STATE_CONFLICT || item->mergeState == MERGE_STATE_MERGED;
            }
            EXPECT_EQ(expected, static_cast<int>(lines.size()));
            int inBlocks = 0;
            for (const T3WayLineRange& block : merge.root->Get3WayBlocks())
                inBlocks += block.count[0];
            EXPECT_EQ(inBlocks, needing);
            EXPECT_EQ(pair.GetLastRow(true), pair.GetItemCount() - 1);
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// A line inserted in front of a decided row that already shows its merged line gets a
// row of its own there; the decided row keeps its line, one further down.
TEST_F(C3WayObjectPairTest, LineInsertedAtADecidedRowGoesInFront)
{
    TMerge merge(options, {L"a", L"X", L"c"}, {L"a", L"b", L"c"}, {L"a", L"b", L"c"});
    ASSERT_EQ(merge.Items()[1], "1,1,1,1:3,0:0/5");
    merge.merged.lines.insert(merge.merged.lines.begin() + 1, L"new");
    EXPECT_EQ(merge.root->UpdateAfterLinesInsert(1, 1, 1), 1);
    EXPECT_EQ(merge.Items(), (std::vector<std::string>{"0,0,0,0:0,0:0/0", "-1,-1,-1,1:2,2:3/5", "1,1,1,2:3,0:0/5",
                                                       "2,2,2,3:0,0:0/0"}));
}

// Deleting merged lines takes away every row left without a line on any side, also one
// that stands before a row that keeps lines.
TEST_F(C3WayObjectPairTest, DeletedMergedLinesRemoveEveryLinelessRow)
{
    TMerge merge(options, {L"a", L"c"}, {L"a", L"c"}, {L"a", L"c"});
    merge.merged.lines = {L"a", L"typed", L"c"};
    ASSERT_EQ(merge.root->UpdateAfterLinesInsert(1, 1, 1), 1);
    ASSERT_EQ(merge.Items()[1], "-1,-1,-1,1:2,2:3/5");
    merge.merged.lines = {L"a"};
    EXPECT_EQ(merge.root->UpdateAfterLinesDelete(1, 2, 1, 2), -1);
    EXPECT_EQ(merge.Items(), (std::vector<std::string>{"0,0,0,0:0,0:0/0", "1,1,1,-1:0,0:0/0"}));
}

} // namespace

namespace {

std::vector<std::wstring> Numbered(const wchar_t* prefix, int first, int count)
{
    std::vector<std::wstring> lines;
    for (int k = first; k < first + count; ++k)
        lines.push_back(prefix + std::to_wstring(k));
    return lines;
}

std::vector<std::wstring> Joined(std::initializer_list<std::vector<std::wstring>> parts)
{
    std::vector<std::wstring> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

} // namespace

// The same edit made on both sides is one change: its lines reach the merged text once
// and it is no conflict, however the two-way rows of each side happen to order it.
TEST_F(C3WayObjectPairTest, TheSameEditOnBothSidesIsOneChange)
{
    const std::vector<std::wstring> base3{L"line 0 of the base text;", L"line 1 of the base text;",
                                          L"line 2 of the base text;"};
    const std::vector<std::wstring> changed3{L"line 0 of the base text;", L"changed A;", L"line 2 of the base text;"};
    struct TCase {
        std::string name;
        std::vector<std::wstring> base, edited;
    };
    std::vector<TCase> cases = {
        {"an unrelated line replaced", base3, changed3},
        {"two lines replaced by two", {L"a", L"old one", L"old two", L"z"}, {L"a", L"new 1", L"new 2", L"z"}},
        {"a line deleted", {L"a", L"b", L"c"}, {L"a", L"c"}},
        {"lines inserted at the end", {L"a"}, {L"a", L"n1", L"n2"}},
    };
    // b9 and b10 replaced by c0, c1 and n further lines.
    for (int n = 0; n <= 12; ++n)
        cases.push_back({"b9 b10 replaced by " + std::to_string(n + 2) + " lines", Numbered(L"b", 0, 19),
                         Joined({Numbered(L"b", 0, 9), {L"c0", L"c1"}, Numbered(L"i", 0, n), Numbered(L"b", 11, 8)})});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMerge merge(options, c.edited, c.base, c.edited);
        EXPECT_EQ(merge.merged.lines, c.edited);
        for (const auto& item : merge.root->GetItems())
            EXPECT_NE(item->mergeState, MERGE_STATE_CONFLICT) << Describe(*item);
    }
}

// Both sides inserted the same lines in one place, and one of them changed more around
// them: the common lines are merged once.
TEST_F(C3WayObjectPairTest, SameInsertionWithAnEditBesideIt)
{
    TMerge merge(options, {L"a", L"X", L"Y", L"b", L"c"}, {L"a", L"b", L"c"}, {L"a", L"X", L"Y", L"b", L"C"});
    EXPECT_EQ(merge.merged.lines, (std::vector<std::wstring>{L"a", L"X", L"Y", L"b", L"C"}));
}

// The rows of a replacement both sides made: the base line deleted once, the new line
// on one row for their and mine.
TEST_F(C3WayObjectPairTest, RowsOfTheSameReplacement)
{
    const std::vector<std::wstring> edited{L"line 0 of the base text;", L"changed A;", L"line 2 of the base text;"};
    TMerge merge(options, edited,
                 {L"line 0 of the base text;", L"line 1 of the base text;", L"line 2 of the base text;"}, edited);
    EXPECT_EQ(merge.Items(), (std::vector<std::string>{"0,0,0,0:0,0:0/0", "-1,1,-1,-1:2,2:2/5", "1,-1,1,1:2,2:2/5",
                                                       "2,2,2,2:0,0:0/0"}));
    EXPECT_EQ(merge.root->GetBlockCount(), 1);
}

namespace {

// Three versions merged whole, text-oriented, into the merged lines given, without a
// conflict.
struct TCleanMerge {
    const char* name;
    std::vector<std::wstring> their, base, mine, merged;
};

void ExpectCleanMerges(TCompareOptions& options, const std::vector<TCleanMerge>& cases)
{
    for (const TCleanMerge& c : cases) {
        SCOPED_TRACE(c.name);
        TMerge merge(options, c.their, c.base, c.mine);
        EXPECT_EQ(merge.merged.lines, c.merged);
        for (const auto& item : merge.root->GetItems())
            EXPECT_NE(item->mergeState, MERGE_STATE_CONFLICT) << Describe(*item);
    }
}

} // namespace

// Lines one side inserted next to the other side's insertion, that the two-way compare
// placed on the near side of a blank line they could as well stand after (or before):
// the merge moves them apart instead of seeing a conflict. Found in a real merge of a
// class declaration, made small.
TEST_F(C3WayObjectPairTest, InsertionsThatCanStandApartAreNoConflict)
{
    const std::vector<TCleanMerge> cases = {
        {"their inserted before the blank, mine another blank",
         {L"top", L"frame", L"", L"geo"},
         {L"a", L"top", L"", L"geo", L"rect"},
         {L"top", L"", L"", L"geo", L"rect"},
         {L"top", L"frame", L"", L"", L"geo"}},
        {"the same with the sides swapped",
         {L"top", L"", L"", L"geo", L"rect"},
         {L"a", L"top", L"", L"geo", L"rect"},
         {L"top", L"frame", L"", L"geo"},
         {L"top", L"frame", L"", L"", L"geo"}},
    };
    ExpectCleanMerges(options, cases);
}

// The same edit made by both sides, which the two compares cut differently: a line moved
// below the two lines after it is a deletion and an insertion of the moved line for one
// compare, an insertion of the two lines before it and a deletion of them after it for
// the other. Each side's blocks alone hold different lines, but over the blocks together,
// with the base lines both kept between them, their and mine hold the same text: one
// change, merged once. (Merged block by block, one side's copy of "return a;" came in
// twice.)
TEST_F(C3WayObjectPairTest, TheSameEditCutDifferentlyOverNeighbouringBlocksIsOneChange)
{
    const std::vector<TCleanMerge> cases = {
        {"a line moved down past two",
         {L"    return a;", L"}", L"    int v5 = 17;", L"    return a;"},
         {L"    int v5 = 17;", L"    return a;", L"}"},
         {L"    return a;", L"}", L"    int v5 = 17;", L"    return a;"},
         {L"    return a;", L"}", L"    int v5 = 17;", L"    return a;"}},
    };
    ExpectCleanMerges(options, cases);
}

// Both sides added the same lines after the last base line (the files end with a line
// end, so an empty last line follows); mine deleted the base lines above them as well. Mine's compare kept a base line on one of mine's copies of those
// lines ("}" and "" of a closing function, "return a;" of an added one) instead of on
// the base line right above them, so mine's rows had the added lines in pieces: merged
// with their rows, the added lines came in twice, or stood as a conflict of equal texts.
TEST_F(C3WayObjectPairTest, LinesBothAddedAreOneChangeWhereOneCompareKeptABaseLineAmongThem)
{
    const std::vector<std::wstring> added = {
        L"    int v0 = 75;", L"    return a;", L"}", L"{", L"    int v0 = 65;", L"    int v1 = 83;", L"    int v2 = 55;",
        L"    int v3 = 20;", L"    int v4 = 7;", L"    int v5 = 80;", L"    int t4274 = 0;", L"    return a;", L"}",
        L" // x315", L""};
    std::vector<std::wstring> base = {L"    return a;", L"int f4(int a)", L"    int v1 = 64;", L"", L""};
    std::vector<std::wstring> their(base.begin(), base.end() - 1), mine = {L""};
    their.insert(their.end(), added.begin(), added.end());
    mine.insert(mine.end(), added.begin(), added.end());
    const std::vector<TCleanMerge> cases = {
        {"a closing brace and a blank line added",
         {L"    int v3 = 76;", L"    return a;", L"}", L"", L"int f3(int a)", L"}", L"", L"    int v0 = 59;", L""},
         {L"    int v3 = 76;", L"    return a;", L"}", L"", L"int f3(int a)", L""},
         {L"", L"int f3(int a)", L"}", L"", L"    int v0 = 59;", L""},
         {L"", L"int f3(int a)", L"}", L"", L"    int v0 = 59;", L""}},
        {"a function's end and a block added", their, base, mine, mine},
    };
    ExpectCleanMerges(options, cases);
}

// Both inserted "{" in front of the first line. Their compare kept the base's own "{"
// further down for their inserted one and paired "int v1 = 55;" with a similar line (their
// also deleted the lines after it and inserted a blank line): with their rows as they
// were, the merge held "{" and "int v1 = 55;" twice.
TEST_F(C3WayObjectPairTest, ALineBothInsertedIsOneChangeWhereOneComparePairedItWithABaseLineBelow)
{
    const std::vector<TCleanMerge> cases = {
        {"an opening brace in front",
         {L"{", L"    int v1 = 55;", L"", L"int f4(int a)", L""},
         {L"    int v1 = 55;", L"int f4(int a)", L"{", L"    int v0 = 53;", L"    int v1 = 5;", L""},
         {L"{", L"    int v1 = 55;", L"int f4(int a)", L"{", L"    int v0 = 53;", L"    int v1 = 5;", L""},
         {L"{", L"    int v1 = 55;", L"", L"int f4(int a)", L""}},
    };
    ExpectCleanMerges(options, cases);
}

// Insertions at the end of a side's rows that line up with the other side's copy only
// turned round within their run (the same texts stand both before and after the place,
// so each compare placed its copy on its own): the turn reads the run's own lines, never
// a row past the last one.
TEST_F(C3WayObjectPairTest, SameInsertionsTurnedRoundAtTheEndOfTheRows)
{
    const std::vector<TCleanMerge> cases = {
        {"a line deleted above and two lines added at the end",
         {L"x", L"x", L"b", L"b", L"b", L"b"},
         {L"x", L"x", L"x", L"b"},
         {L"x", L"x", L"x", L"b", L"a", L"b"},
         {L"x", L"x", L"b", L"b", L"b", L"b", L"a", L"b"}},
        {"the first line changed and two lines added at the end",
         {L"x", L"b", L"a", L"b"},
         {L"x", L"b"},
         {L"b", L"b", L"a", L"b"},
         {L"b", L"b", L"a", L"b"}},
    };
    ExpectCleanMerges(options, cases);
}

// Changes of neighbouring base lines, one by each side: a conflict is a base line both
// sides changed differently, and here every base line has one side's change at most, so
// the merge takes both changes, one block of rows without a conflict (git's line merge
// reports these as a conflict).
TEST_F(C3WayObjectPairTest, ChangesOfNeighbouringLinesMergeWithoutAConflict)
{
    const std::vector<TCleanMerge> cases = {
        {"their changed a line, mine the next", {L"a", L"X", L"c", L"d"}, {L"a", L"b", L"c", L"d"},
         {L"a", L"b", L"Y", L"d"}, {L"a", L"X", L"Y", L"d"}},
        {"mine changed a line, their the next", {L"a", L"b", L"Y", L"d"}, {L"a", L"b", L"c", L"d"},
         {L"a", L"X", L"c", L"d"}, {L"a", L"X", L"Y", L"d"}},
        {"their deleted a line, mine changed the next", {L"a", L"c", L"d"}, {L"a", L"b", L"c", L"d"},
         {L"a", L"b", L"Y", L"d"}, {L"a", L"Y", L"d"}},
        {"their changed a line, mine deleted the next", {L"a", L"X", L"c", L"d"}, {L"a", L"b", L"c", L"d"},
         {L"a", L"b", L"d"}, {L"a", L"X", L"d"}},
        {"both changed neighbours at the first and last line", {L"X", L"b"}, {L"a", L"b"}, {L"a", L"Y"},
         {L"X", L"Y"}},
    };
    ExpectCleanMerges(options, cases);
    for (const TCleanMerge& c : cases) {
        SCOPED_TRACE(c.name);
        TMerge merge(options, c.their, c.base, c.mine);
        EXPECT_EQ(merge.root->GetBlockCount(), 1);
    }
}

// Both sides deleted the end of f1 ("return a;", "}"); mine inserted a function into f2
// whose end has those texts. Mine's compare kept the base's "return a;" and "}" for the
// inserted function's and counted f2's head as deleted instead: their deletion of those
// base lines then took the lines of mine's function away. Mine's lines there are paired
// again without the lines their deleted, and every line of mine stays.
TEST_F(C3WayObjectPairTest, LinesTheOtherSideDeletedTakeNoneOfThisSidesLines)
{
    const std::vector<std::wstring> base = {L"int f1(int a)", L"{", L"    int v0 = 5;", L"    return a;", L"}", L"",
                                            L"int f2(int a)", L"{", L"    int v0 = 28;", L"    return a;", L"}", L""};
    const std::vector<std::wstring> their = {L"int f1(int a)", L"{", L"    int v0 = 5;", L"", L"int f2(int a)",
                                             L"{", L"    int v0 = 28;", L"    return a;", L"} // x132", L""};
    const std::vector<std::wstring> mine = {L"int f1(int a)", L"{", L"    int v0 = 5;", L"", L"int f2(int a)", L"{",
                                            L"int s131(int a)", L"{", L"    int v0 = 56;", L"    return a;", L"}", L"",
                                            L"    int v0 = 28;", L"    return a;", L"}", L""};
    const std::vector<std::wstring> merged = {L"int f1(int a)", L"{", L"    int v0 = 5;", L"", L"int f2(int a)",
                                              L"{", L"int s131(int a)", L"{", L"    int v0 = 56;", L"    return a;",
                                              L"}", L"", L"    int v0 = 28;", L"    return a;", L"} // x132", L""};
    const std::vector<TCleanMerge> cases = {
        {"their changed f2's end", their, base, mine, merged},
        {"the same with the sides swapped", mine, base, their, merged},
    };
    ExpectCleanMerges(options, cases);
}

// One side deleted base lines that the other side's compare paired as changed with lines
// of its own, though pairing the texts exactly keeps as many lines or more: a function's
// head taken for "}" and "" where that side inserted a function before the end of the one
// above; a deleted line taken for a new one beside a blank line the compare left out
// (found first as a deleted function's lines taken for the next one's). Taken as changes,
// the deletion met them in a conflict; git merges both.
TEST_F(C3WayObjectPairTest, LinesTheOtherSideDeletedThatThisSideSeemedToChangeMergeAsDeleted)
{
    const std::vector<std::wstring> headBase = {L"    return a;", L"}", L"", L"int f4(int a)", L"{",
                                                L"    int v0 = 66;", L"    return a;", L"}", L""};
    const std::vector<std::wstring> headTheir = {L"    return a;", L"}", L"", L"    int v0 = 66;", L"    return a;",
                                                 L"}", L""};
    const std::vector<std::wstring> headMine = {L"    return a;", L"int s409(int a)", L"{", L"    int v0 = 5;",
                                                L"    return a;", L"}", L"", L"}", L"", L"    int v0 = 66;",
                                                L"    return a;", L"}", L""};
    const std::vector<std::wstring> lineBase = {L"{", L"    int v2 = 72;", L"", L"}", L""};
    const std::vector<std::wstring> lineTheir = {L"", L"}", L""};
    const std::vector<std::wstring> lineMine = {L"", L"    return a;", L"}", L""};
    const std::vector<TCleanMerge> cases = {
        {"a function's head deleted", headTheir, headBase, headMine, headMine},
        {"the same with the sides swapped", headMine, headBase, headTheir, headMine},
        {"a line deleted that the other side seemed to change", lineTheir, lineBase, lineMine, lineMine},
        {"the same with the sides swapped", lineMine, lineBase, lineTheir, lineMine},
    };
    ExpectCleanMerges(options, cases);
}

// Their inserted lines above and inside a small block that mine changed alike, and their
// compare paired the block's lines with the inserted ones above as changed lines, which
// keeps fewer lines than pairing the texts: their copy of mine's inserted lines then stood
// apart from mine's, in a conflict with mine's deletion (or, in a longer file, the merge
// took both copies). Paired again by their texts, their rows keep more lines, and the same
// insertion is one change.
TEST_F(C3WayObjectPairTest, ChangedLinesThatPairBetterByTheirTextsArePairedAgain)
{
    const std::vector<std::wstring> base = {L"    int v1 = 53;", L"}", L"{", L""};
    const std::vector<std::wstring> their = {L"    return a;", L"}", L"    int v1 = 53;", L"    return a;",
                                             L"    int t1215 = 0;", L"}", L""};
    const std::vector<std::wstring> mine = {L"    int v1 = 53;", L"    return a;", L"    int t1215 = 0;", L"}", L""};
    const std::vector<TCleanMerge> cases = {
        {"their lines above and inside the block", their, base, mine, their},
        {"the same with the sides swapped", mine, base, their, their},
    };
    ExpectCleanMerges(options, cases);
}

// Random merges of small functions made these: both sides inserted the same function in
// front of lines of the same texts ("return a;", "}", ""), and one side's compare cut
// it into pieces around those base lines because of its own change next to it. The
// function is merged once, as git merges it.
TEST_F(C3WayObjectPairTest, TheSameFunctionInsertedByBothIsMergedOnceHoweverTheComparesCutIt)
{
    const std::vector<TCleanMerge> cases = {
        {"their compare cuts it",
         {L"int f0(int a)", L"{", L"    int v0 = 61;", L"    int v1 = 19;", L"    int v2 = 11;", L"    int v3 = 8;", L"    return a;", L"}", L"", L"namespace {", L"int h1(int a)", L"{", L"    int v0 = 37;", L"    int v1 = 97;", L"    int v2 = 7;", L"    int v3 = 28;", L"    int v4 = 66;", L"int s324901(int a)", L"{", L"    int v0 = 11;", L"    int v1 = 77;", L"    int v2 = 43;", L"    return a;", L"}", L"", L"    return a;", L"}", L"    int t306123 = 0;", L"", L"} // namespace", L"", L"int f2(int a)", L"{", L"    int v0 = 99;", L"    int v1 = 22;", L"    int v2 = 13;", L"    return a;", L""},
         {L"", L"{", L"    int v2 = 7;", L"    int v3 = 28;", L"    int v4 = 66;", L"    return a;", L"}", L"", L"} // namespace", L"", L"int f2(int a)", L"    int v1 = 22;", L"    int v2 = 13;", L"    return a;", L"", L"int f3(int a)", L"{", L"    int v0 = 82;", L"    return a;", L"}", L""},
         {L"int f0(int a)", L"{", L"    int v0 = 61;", L"    int v1 = 19;", L"    int v2 = 11;", L"    int v3 = 8;", L"    return a;", L"}", L"", L"namespace {", L"int h1(int a)", L"{", L"    int v0 = 37;", L"    int v1 = 97;", L"    int v2 = 7;", L"    int v4 = 66;", L"int s324901(int a)", L"{", L"    int v0 = 11;", L"    int v1 = 77;", L"    int v2 = 43;", L"    return a;", L"}", L"", L"    return a;", L"}", L"", L"} // namespace", L"", L"int f2(int a)", L"{", L"    int v0 = 99;", L"    int v1 = 22;", L"", L"int f3(int a)", L"{", L"    int v0 = 82;", L"    return a;", L"}", L""},
         {L"int f0(int a)", L"{", L"    int v0 = 61;", L"    int v1 = 19;", L"    int v2 = 11;", L"    int v3 = 8;", L"    return a;", L"}", L"", L"namespace {", L"int h1(int a)", L"{", L"    int v0 = 37;", L"    int v1 = 97;", L"    int v2 = 7;", L"    int v4 = 66;", L"int s324901(int a)", L"{", L"    int v0 = 11;", L"    int v1 = 77;", L"    int v2 = 43;", L"    return a;", L"}", L"", L"    return a;", L"}", L"    int t306123 = 0;", L"", L"} // namespace", L"", L"int f2(int a)", L"{", L"    int v0 = 99;", L"    int v1 = 22;", L""}},
        {"mine compare cuts it",
         {L"int f0(int a)", L"{", L"    int v0 = 68;", L"    int v1 = 68;", L"    int v2 = 67;", L"int s404652(int a)", L"{", L"    int v0 = 95;", L"    int v1 = 62;", L"    int v2 = 87;", L"    int v3 = 30;", L"    return a;", L"}", L"", L"    return a;", L"}", L"", L"int f1(int a)", L"{", L"    int v0 = 0;", L"    int v1 = 92;", L"    int v2 = 59;", L"    int v3 = 97;", L"    int v4 = 79;", L"    return a;", L"}", L"", L"namespace {", L"{", L"    int v0 = 47;", L"    int v1 = 91;", L"    return a;", L"}", L"", L"", L"{", L"    int v0 = 23;", L"    int v1 = 3;", L"    return a;", L"}", L"", L"{", L"    int v0 = 6;", L"    int v1 = 58;", L"    return a;"},
         {L"}", L"", L"{", L"    return a;", L"}", L"", L"namespace {", L"{", L"    return a;", L"}", L"", L"", L"{", L"    return a;", L"}", L"", L"{", L"    return a;", L"}", L""},
         {L"int f0(int a)", L"{", L"    int v0 = 68;", L"    int v1 = 68;", L"    int v2 = 67;", L"int s404652(int a)", L"{", L"    int v0 = 95;", L"    int v1 = 62;", L"    int v2 = 87;", L"    int v3 = 30;", L"    return a;", L"}", L"", L"    return a;", L"}", L"", L"{", L"    int v0 = 0;", L"    int v1 = 92;", L"    int v2 = 59;", L"    int v3 = 97;", L"    int v4 = 79;", L"    return a;", L"}", L"", L"namespace {", L"{", L"    int v0 = 47;", L"    int v1 = 91;", L"    return a;", L"", L"", L"{", L"    int v0 = 23;", L"    int v1 = 3;", L"    return a;", L"{", L"    int v0 = 6;", L"    int v1 = 58;", L"    return a;", L"}", L""},
         {L"int f0(int a)", L"{", L"    int v0 = 68;", L"    int v1 = 68;", L"    int v2 = 67;", L"int s404652(int a)", L"{", L"    int v0 = 95;", L"    int v1 = 62;", L"    int v2 = 87;", L"    int v3 = 30;", L"    return a;", L"}", L"", L"    return a;", L"}", L"", L"int f1(int a)", L"{", L"    int v0 = 0;", L"    int v1 = 92;", L"    int v2 = 59;", L"    int v3 = 97;", L"    int v4 = 79;", L"    return a;", L"}", L"", L"namespace {", L"{", L"    int v0 = 47;", L"    int v1 = 91;", L"    return a;", L"", L"", L"{", L"    int v0 = 23;", L"    int v1 = 3;", L"    return a;", L"{", L"    int v0 = 6;", L"    int v1 = 58;", L"    return a;"}},
    };
    ExpectCleanMerges(options, cases);
}

namespace {

// A private folder for the files handed to git, removed with its files.
class CScratchFolder {
public:
    CScratchFolder()
    {
        std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/dvx3wayXXXXXX";
        if (mkdtemp(pattern.data()))
            m_Path = pattern;
    }
    ~CScratchFolder()
    {
        for (const std::string& file : m_Files)
            std::remove(file.c_str());
        if (!m_Path.empty())
            rmdir(m_Path.c_str());
    }
    const std::string& Path() const { return m_Path; }
    std::string Write(const std::string& name, const std::vector<std::string>& lines)
    {
        const std::string file = m_Path + "/" + name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        if (std::find(m_Files.begin(), m_Files.end(), file) == m_Files.end())
            m_Files.push_back(file);
        return file;
    }

private:
    std::string m_Path;
    std::vector<std::string> m_Files;
};

// Runs a program with an argument vector (no shell) and gives its standard output and
// exit code; -1 when it could not be run.
int RunProgram(const std::vector<std::string>& args, std::string& output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    output.clear();
    if (spawned == 0) {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Random edits of a base text: replacements, insertions, long and short deletions.
class CEditMaker {
public:
    explicit CEditMaker(unsigned seed) : m_Random(seed) {}
    int Below(int n) { return static_cast<int>(m_Random() % static_cast<unsigned>(n)); }

    using TEdit = TLineEdit;

    // Edits in ascending order that neither overlap nor touch.
    std::vector<TEdit> MakeEdits(int baseLines, const char* tag)
    {
        std::vector<TEdit> edits;
        for (int at = Below(6); at < baseLines; at += 2 + Below(14)) {
            TEdit edit{at, 0, {}};
            const int roll = Below(10);
            if (roll < 2)
                edit.deleted = 20 + Below(40); // a long deletion
            else if (roll < 8)
                edit.deleted = Below(4);
            edit.deleted = std::min(edit.deleted, baseLines - at);
            if (roll >= 2) {
                const int inserted = roll < 4 ? 0 : 1 + Below(4);
                for (int k = 0; k < inserted; ++k)
                    edit.inserted.push_back(std::string(tag) + " " + std::to_string(m_Serial++) + ";");
            }
            if (edit.deleted == 0 && edit.inserted.empty())
                continue;
            edits.push_back(edit);
            at += edit.deleted;
        }
        return edits;
    }

    static std::vector<std::string> Apply(const std::vector<std::string>& base, const std::vector<TEdit>& edits)
    {
        return ApplyLineEdits(base, edits);
    }

private:
    std::mt19937 m_Random;
    int m_Serial = 0;
};

std::vector<std::wstring> Widened(const std::vector<std::string>& lines)
{
    std::vector<std::wstring> wide;
    for (const std::string& line : lines)
        wide.emplace_back(line.begin(), line.end());
    return wide;
}

} // namespace

// Random three versions, their and mine each made of random edits of the base and some
// of the edits made on both sides alike: wherever git merges them without a conflict,
// the merged text is git's.
TEST_F(C3WayObjectPairTest, RandomMergesAgreeWithGit)
{
    CScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string probe;
    if (RunProgram({"git", "--version"}, probe) != 0)
        GTEST_SKIP() << "git is not available";
    CEditMaker maker(20261227);
    int compared = 0;
    const int rounds = 60;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> base;
        const int baseLines = 20 + maker.Below(200);
        for (int k = 0; k < baseLines; ++k)
            base.push_back("base line " + std::to_string(k) + (maker.Below(5) == 0 ? " {" : ";"));
        std::vector<CEditMaker::TEdit> theirEdits, mineEdits;
        // Each edit of either list goes to their, to mine or to both.
        for (const CEditMaker::TEdit& edit : maker.MakeEdits(baseLines, "edit")) {
            const int roll = maker.Below(3);
            if (roll != 1)
                theirEdits.push_back(edit);
            if (roll != 0)
                mineEdits.push_back(edit);
        }
        const std::vector<std::string> their = CEditMaker::Apply(base, theirEdits);
        const std::vector<std::string> mine = CEditMaker::Apply(base, mineEdits);
        const std::string theirFile = folder.Write("their", their);
        const std::string baseFile = folder.Write("base", base);
        const std::string mineFile = folder.Write("mine", mine);
        std::string gitMerged;
        const int conflicts = RunProgram({"git", "merge-file", "-p", mineFile, baseFile, theirFile}, gitMerged);
        ASSERT_GE(conflicts, 0);
        if (conflicts != 0)
            continue;
        ++compared;
        TMerge merge(options, Widened(their), Widened(base), Widened(mine));
        std::string ours;
        for (const std::wstring& line : merge.merged.lines)
            ours += std::string(line.begin(), line.end()) + "\n";
        EXPECT_EQ(ours, gitMerged);
        for (const auto& item : merge.root->GetItems())
            EXPECT_NE(item->mergeState, MERGE_STATE_CONFLICT) << Describe(*item);
    }
    // Most rounds must be clean for the comparison to mean anything.
    EXPECT_GE(compared, rounds / 2);
}
