/*
 * Checks two small helpers: a map that can be searched by key or by value, and an owner that frees
 * what a pointer variable holds and then nulls that variable. The owner tests count live objects
 * to see what was freed and when.
 */
#include <gtest/gtest.h>

#include "compare/DoubleMap.h"
#include "platform/base/OwnedPtr.h"

namespace {

TEST(DoubleMapTest, FindsEitherWayAndErasesBoth)
{
    int a = 0, b = 0, x = 0, y = 0;
    CDoubleMap<int*, int*> map;
    map.Insert(&a, &x);
    map.Insert(&b, &y);
    // The value &y also stays with its first key, as the reverse lookup below finds &b.
    map.Insert(&a, &y); // the key keeps its first value
    int* found = nullptr;
    ASSERT_TRUE(map.FindValue(&a, found));
    EXPECT_EQ(found, &x);
    ASSERT_TRUE(map.FindKey(&y, found));
    EXPECT_EQ(found, &b);
    // Erasing by key must drop the reverse entry for &x as well, and leave the pair of &b and &y
    // whole.
    map.Erase(&a);
    EXPECT_FALSE(map.FindValue(&a, found));
    EXPECT_FALSE(map.FindKey(&x, found));
    EXPECT_TRUE(map.FindKey(&y, found));
    map.Erase(&a); // absent: nothing
    map.Clear();
    EXPECT_EQ(map.Size(), 0u);
}

struct TCounted {
    static int alive;
    TCounted() { ++alive; }
    ~TCounted() { --alive; }
};
int TCounted::alive = 0;

TEST(OwnedPtrTest, ReleasesByKindAndNullsTheOwner)
{
    TCounted* one = new TCounted;
    TCounted* many = new TCounted[3];
    void* raw = std::malloc(16);
    {
        TOwnedPtr holdOne, holdMany, holdRaw;
        // The owner gets the address of the variable, not the pointer in it, which is how it can
        // null it later.
        holdOne.Set(&one, TOwnedPtr::OWN_OBJECT);
        holdMany.Set(&many, TOwnedPtr::OWN_ARRAY);
        holdRaw.Set(&raw, TOwnedPtr::OWN_RAW);
        // One single object plus an array of three.
        EXPECT_EQ(TCounted::alive, 4);
    }
    EXPECT_EQ(TCounted::alive, 0);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(many, nullptr);
    EXPECT_EQ(raw, nullptr);

    // Resetting frees what was held first; an already null variable is left alone.
    TCounted* first = new TCounted;
    TCounted* second = new TCounted;
    TOwnedPtr hold;
    hold.Set(&first, TOwnedPtr::OWN_OBJECT);
    hold.Set(&second, TOwnedPtr::OWN_OBJECT);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(TCounted::alive, 1);
    // Keeps the address, since the owner will no longer free this object and the test must.
    TCounted* kept = second;
    second = nullptr;
    hold.Release(); // the variable is null: nothing is freed
    EXPECT_EQ(TCounted::alive, 1);
    delete kept;
}

} // namespace
