// The per-line block table of the editor view: lines keep exactly their blocks, chunks
// appear on first use and go when every line in them is dropped, and resizing keeps the
// lines that stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "text/ui/LineBlockStore.h"

namespace {

std::vector<TTextBlock> Blocks(int count, int firstStart)
{
    std::vector<TTextBlock> blocks(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        TLineDrawInfo::Init(blocks[static_cast<size_t>(i)], i + 1, firstStart + i, 2, true, false, false, 0);
    return blocks;
}

int StartOf(const CLineBlockStore& store, size_t line)
{
    const CLineBlockStore::Line* held = store.Find(line);
    return held ? held->blocks[0].m_nStart : -1;
}

TEST(LineBlockStore, ALineKeepsACopyOfItsOwnBlocksOnly)
{
    CLineBlockStore store;
    store.Resize(1000);
    std::vector<TTextBlock> blocks = Blocks(3, 7);
    store.Set(999, blocks.data(), 3);
    blocks[0].m_nStart = 99;  // the store holds its own copy
    const CLineBlockStore::Line* held = store.Find(999);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->count, 3);
    EXPECT_EQ(held->blocks[0].m_nStart, 7);
    EXPECT_EQ(held->blocks[2].m_nKind, 3);
    EXPECT_EQ(store.Find(998), nullptr);
    EXPECT_EQ(store.Find(0), nullptr);
    // A line with no blocks and a line out of range hold nothing.
    store.Set(5, blocks.data(), 0);
    store.Set(1000, blocks.data(), 3);
    EXPECT_EQ(store.Find(5), nullptr);
    EXPECT_EQ(store.Find(1000), nullptr);
}

TEST(LineBlockStore, DroppingARangeFreesExactlyThoseLines)
{
    struct Case {
        size_t first, last;
        std::vector<size_t> kept;  // of the lines 0, 255, 256, 511, 512, 700
    };
    const std::vector<Case> cases = {
        {0, 256, {256, 511, 512, 700}},     // one whole chunk
        {255, 257, {0, 511, 512, 700}},     // across a chunk edge
        {256, 512, {0, 255, 512, 700}},     // the second chunk exactly
        {600, 5000, {0, 255, 256, 511, 512}}, // past the end
        {3, 3, {0, 255, 256, 511, 512, 700}}, // nothing
    };
    const std::vector<size_t> lines = {0, 255, 256, 511, 512, 700};
    for (const Case& c : cases) {
        CLineBlockStore store;
        store.Resize(701);
        for (size_t line : lines) {
            std::vector<TTextBlock> b = Blocks(1, static_cast<int>(line));
            store.Set(line, b.data(), 1);
        }
        store.Drop(c.first, c.last);
        for (size_t line : lines) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), line) != c.kept.end();
            EXPECT_EQ(StartOf(store, line), kept ? static_cast<int>(line) : -1)
                << "drop " << c.first << ".." << c.last << ", line " << line;
        }
    }
}

TEST(LineBlockStore, ResizingKeepsTheLinesThatStayAndForgetsTheRest)
{
    CLineBlockStore store;
    store.Resize(300);
    std::vector<TTextBlock> a = Blocks(1, 10), b = Blocks(1, 20);
    store.Set(10, a.data(), 1);
    store.Set(290, b.data(), 1);
    store.Resize(280);
    EXPECT_EQ(store.GetLineCount(), 280u);
    EXPECT_EQ(StartOf(store, 10), 10);
    EXPECT_EQ(store.Find(290), nullptr);
    // Growing again brings no old line back.
    store.Resize(300);
    EXPECT_EQ(store.Find(290), nullptr);
    EXPECT_EQ(StartOf(store, 10), 10);
    store.Clear();
    EXPECT_EQ(store.GetLineCount(), 0u);
    EXPECT_EQ(store.Find(10), nullptr);
}

}  // namespace
