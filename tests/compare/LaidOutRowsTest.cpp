// The rows of a layout kept as runs of one owner: the owner of every row, asked in any
// order, and the places where rows cannot be added without screen lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compare/LaidOutRows.h"

namespace {

// Owners that are only compared, never followed.
char g_owners[4];
CObjectPair* Owner(int i) { return reinterpret_cast<CObjectPair*>(&g_owners[i]); }

struct TAdded {
    int firstRow, count, owner; // owner -1: none
};

CObjectPair* OwnerOf(int owner) { return owner < 0 ? nullptr : Owner(owner); }

TEST(LaidOutRows, EveryRowHasTheOwnerItWasAddedWith)
{
    const struct {
        const char* name;
        std::vector<TAdded> added;
        int runs; // after neighbours with one owner are joined
    } cases[] = {
        {"one run", {{0, 5, 0}}, 1},
        {"one row each", {{0, 1, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}}, 4},
        {"the same owner twice in a row joins", {{0, 3, 1}, {3, 2, 1}, {5, 4, 2}}, 2},
        {"an owner again after another", {{0, 2, 0}, {2, 3, 1}, {5, 1, 0}, {6, 7, 1}}, 4},
        {"rows without owner", {{0, 2, -1}, {2, 2, 0}, {4, 1, -1}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLaidOutRows rows;
        std::vector<CObjectPair*> expected;
        for (const TAdded& a : c.added) {
            ASSERT_TRUE(rows.Append(a.firstRow, a.count, OwnerOf(a.owner)));
            expected.insert(expected.end(), static_cast<std::size_t>(a.count), OwnerOf(a.owner));
        }
        const int count = static_cast<int>(expected.size());
        ASSERT_EQ(rows.GetRowCount(), count);
        int runs = 0;
        int next = 0;
        rows.ForEachRun([&](int first, int rowCount, CObjectPair* owner) {
            EXPECT_EQ(first, next);
            EXPECT_GT(rowCount, 0);
            for (int r = first; r < first + rowCount; ++r)
                EXPECT_EQ(owner, expected[static_cast<std::size_t>(r)]) << "row " << r;
            next = first + rowCount;
            ++runs;
        });
        EXPECT_EQ(next, count);
        EXPECT_EQ(runs, c.runs);
        // Forwards, backwards, and jumping about: the remembered run must never answer
        // for a row outside it.
        std::vector<int> order;
        for (int r = 0; r < count; ++r)
            order.push_back(r);
        for (int r = count - 1; r >= 0; --r)
            order.push_back(r);
        for (int r = 0; r < count; ++r)
            order.push_back((r * 7 + 3) % count);
        for (int row : order)
            EXPECT_EQ(rows.GetOwner(row), expected[static_cast<std::size_t>(row)]) << "row " << row;
        for (int outside : {-1, count, count + 1})
            EXPECT_EQ(rows.GetOwner(outside), nullptr) << "row " << outside;
    }
}

// Rows only go after the last one; anything else is refused and changes nothing, so
// that the document can give its buffers real screen lines instead.
TEST(LaidOutRows, RowsAnywhereButAtTheEndAreRefused)
{
    CLaidOutRows rows;
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_FALSE(rows.Append(1, 2, Owner(0))); // past the end of no rows
    ASSERT_TRUE(rows.Append(0, 4, Owner(0)));
    ASSERT_TRUE(rows.Append(4, 2, Owner(1)));
    const struct {
        const char* name;
        int firstRow, count;
    } refused[] = {
        {"in between", 2, 1}, {"at the start", 0, 3}, {"past the end", 7, 1}, {"no rows", 6, 0}, {"rows taken out", 4, -2},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(rows.Append(r.firstRow, r.count, Owner(2)));
        EXPECT_EQ(rows.GetRowCount(), 6);
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(rows.GetOwner(row), Owner(row < 4 ? 0 : 1));
    }
    rows.Clear();
    EXPECT_TRUE(rows.IsEmpty());
    EXPECT_EQ(rows.GetOwner(0), nullptr);
    EXPECT_TRUE(rows.Append(0, 1, Owner(3)));
    EXPECT_EQ(rows.GetOwner(0), Owner(3));
}

} // namespace
