// One entity item: its labels for the display flags, child lists, links to its
// counterpart and the one-level pairing of the function view.
#include <gtest/gtest.h>

#include "controls/EntityItem.h"
#include "controls/EntityFixture.h"

namespace {

// Builds small CEntityItem trees in memory and checks them without a window. Labels are cut out of
// an item's full text by display flags, and the cut text is cached until a rename. Children sit in
// two lists, one for display and one for added children, which differ once placeholders appear.
// LinkCounterpart joins two items and evens out their state; PairWith does so for two items and
// their direct children, filling up the shorter side.
TEST(EntityItem, NewItemsStartUnsetAndSame)
{
    CEntityItem plain;
    CEntityItem named(CString(L"main"));
    // Both constructors must leave the same defaults. The display flags start at 15, which is 1 +
    // 2 + 4 + 8, all four parts of a label.
    for (const CEntityItem* item : {&plain, &named}) {
        EXPECT_EQ(item->state, kEntityStateSame);
        EXPECT_EQ(item->kind, CEntityItem::kUnset);
        EXPECT_EQ(item->icon, CEntityItem::kUnset);
        EXPECT_EQ(item->displayFlags, 15u);
        EXPECT_EQ(item->counterpart, nullptr);
        EXPECT_EQ(item->treeItem, nullptr);
        EXPECT_TRUE(item->HasNoChildren());
    }
    EXPECT_EQ(named.GetItemText(), CString(L"main"));
    // Kind and state are moved off their defaults first, otherwise the checks after the reset
    // would pass even if it did nothing. The reset clears the text as well.
    named.kind = 3;
    named.state = kEntityStateDifferent;
    named.ResetCompareState();
    EXPECT_TRUE(named.GetItemText().IsEmpty());
    EXPECT_EQ(named.kind, CEntityItem::kUnset);
    EXPECT_EQ(named.state, kEntityStateSame);
}

TEST(EntityItem, DisplayTextCutsTheLabelByFlags)
{
    struct Case {
        const wchar_t* full;
        DWORD flags;
        const wchar_t* shown;
    };
    // Flag 1 is the text before the class, 2 the class with its "::", 4 the name and 8 everything
    // from "(" on. So 14 = 2 + 4 + 8 drops only "int " from the first label. Both 0 and 15 give
    // the whole text. With no class, the text before "(" all counts as the name, which is why
    // "void run" comes back for 4 and nothing for 1.
    const Case cases[] = {
        {L"int CFoo::Bar(int a)", 14, L"CFoo::Bar(int a)"},
        {L"int CFoo::Bar(int a)", 4, L"Bar"},
        {L"int CFoo::Bar(int a)", 12, L"Bar(int a)"},
        {L"int CFoo::Bar(int a)", 1, L"int "},
        {L"int CFoo::Bar(int a)", 2, L"CFoo::"},
        {L"int CFoo::Bar(int a)", 8, L"(int a)"},
        {L"int CFoo::Bar(int a)", 0, L"int CFoo::Bar(int a)"},
        {L"int CFoo::Bar(int a)", 15, L"int CFoo::Bar(int a)"},
        {L"ns::A::f(x)", 6, L"ns::A::f"},  // the class runs to the last ":" before "("
        {L"void run(std::string s)", 4, L"void run"},  // a ":" inside the parameters is no class
        {L"void run(std::string s)", 1, L""},
        {L"g()", 5, L"g"},
        {L"CFoo::Bar", 8, L"CFoo::Bar"},  // no "(": the whole text for the parameters
        {L"CFoo::Bar", 4, L""},
        {L"plain", 1, L"plain"},
        {L"plain", 4, L"plain"},
        {L"plain", 8, L"plain"},
        {L"", 4, L""},
    };
    for (const Case& c : cases) {
        // A fresh item for each case, so the first call really cuts the text and no cached label
        // from another row can answer.
        CEntityItem item{CString(c.full)};
        EXPECT_EQ(item.GetDisplayText(c.flags), CString(c.shown)) << CStringA(c.full).GetString() << " / " << c.flags;
        // A second call with the same flags is served from the cache.
        EXPECT_EQ(item.GetDisplayText(c.flags), CString(c.shown));
    }
}

TEST(EntityItem, ARenamedItemShowsItsNewLabel)
{
    CEntityItem item{CString(L"int A::f()")};
    EXPECT_EQ(item.GetDisplayText(4), CString(L"f"));
    // The flags stay at 4 throughout, so a cache keyed on them alone would still answer "f". Both
    // the member and the free function must drop the cached label.
    item.SetItemText(L"int A::g()");
    EXPECT_EQ(item.GetDisplayText(4), CString(L"g"));
    SetItemText(&item, L"int A::h()");
    EXPECT_EQ(item.GetDisplayText(4), CString(L"h"));
    SetItemText(nullptr, L"x");
}

TEST(EntityItem, NameEmptyAfterTrimming)
{
    EXPECT_TRUE(CEntityItem().IsNameEmpty());
    EXPECT_TRUE(CEntityItem(CString(L" \t ")).IsNameEmpty());
    EXPECT_FALSE(CEntityItem(CString(L" x ")).IsNameEmpty());
}

TEST(EntityItem, AddChildAfterASiblingKeepsBothOrders)
{
    CEntityItem parent;
    auto* a = new CEntityItem(CString(L"a"));
    auto* b = new CEntityItem(CString(L"b"));
    auto* c = new CEntityItem(CString(L"c"));
    CEntityItem stranger;
    parent.AddChild(a);
    parent.AddChild(c);
    // Goes in between a and c, although c was added earlier. The insertion order list follows the
    // position too, not the time of the call.
    parent.AddChild(b, a);
    auto* d = new CEntityItem(CString(L"d"));
    parent.AddChild(d, &stranger);  // not a child: at the end
    EXPECT_EQ(entity_test::Names(parent.children), L"a b c d");
    EXPECT_EQ(entity_test::Names(parent.insertionOrder), L"a b c d");
    EXPECT_EQ(b->parent, &parent);
    EXPECT_EQ(CEntityItem::GetFirstChild(&parent), a);
    EXPECT_EQ(CEntityItem::GetFirstChild(nullptr), nullptr);
    EXPECT_EQ(GetEntityParent(b), &parent);
    EXPECT_EQ(GetEntityParent(nullptr), nullptr);
    EXPECT_TRUE(parent.HasDescendant(d));
    EXPECT_FALSE(parent.HasDescendant(&stranger));
    EXPECT_FALSE(parent.HasDescendant(nullptr));
    // Both lists must be emptied together, or one would keep pointers to children the other has
    // given up.
    parent.DeleteChildren();
    EXPECT_TRUE(parent.children.IsEmpty());
    EXPECT_TRUE(parent.insertionOrder.IsEmpty());
}

TEST(EntityItem, LinkCounterpartCopiesStateTowardsThePlaceholder)
{
    // One empty payload serves both sides, because only having a payload or not separates a real
    // item from a placeholder here.
    TFileItemInfo info;
    struct Case {
        bool leftReal, rightReal;
        TEntityState left, right;
        TEntityState leftAfter, rightAfter;
    };
    const Case cases[] = {
        {true, false, 6, 2, 6, 6},   // the right placeholder takes the left state
        {false, true, 2, 4, 4, 4},   // the left placeholder takes the right state
        {true, true, 6, 2, 6, 6},    // both real: the right follows the left
        {false, false, 4, 2, 4, 4},  // function view items: the same
    };
    for (const Case& c : cases) {
        CEntityItem l, r;
        l.payload = c.leftReal ? &info : nullptr;
        r.payload = c.rightReal ? &info : nullptr;
        l.state = c.left;
        r.state = c.right;
        (c.leftReal ? l : r).childrenLoaded = 1;
        l.LinkCounterpart(&r);
        EXPECT_EQ(l.counterpart, &r);
        EXPECT_EQ(r.counterpart, &l);
        EXPECT_EQ(l.isLeft, 1);
        EXPECT_EQ(r.isLeft, 0);
        EXPECT_EQ(l.state, c.leftAfter);
        EXPECT_EQ(r.state, c.rightAfter);
        // With one real side, the loaded mark was set on that side alone, so finding it on the
        // other proves it was copied. For {false, true} it starts on r and must reach l.
        if (c.leftReal != c.rightReal) {
            EXPECT_EQ((c.leftReal ? r : l).childrenLoaded, 1);
        }
    }
}

TEST(EntityItem, PairWithLinksOneLevelAndFillsTheShorterSide)
{
    CEntityItem left(CString(L"L"));
    CEntityItem right(CString(L"R"));
    left.state = kEntityStateDifferent;
    for (const wchar_t* n : {L"a", L"b", L"c"})
        left.AddChild(new CEntityItem(CString(n)));
    right.AddChild(new CEntityItem(CString(L"x")));
    auto* grandchild = new CEntityItem(CString(L"deep"));
    left.GetFirstChild()->AddChild(grandchild);
    // A state unlike the default, so that x, the first child on the right, must visibly take it
    // over from a. Children are paired by position, not by name.
    left.GetFirstChild()->state = kEntityStateIsolated;
    left.PairWith(&right);
    EXPECT_EQ(left.counterpart, &right);
    EXPECT_EQ(right.state, kEntityStateDifferent);
    // Three children on the left against one on the right makes two placeholders. The equal count
    // also keeps l inside its list in the loop below, hence ASSERT.
    ASSERT_EQ(right.children.GetCount(), 3);
    auto l = left.children.begin();
    for (const CEntityItem* r : right.children) {
        EXPECT_EQ((*l)->counterpart, r);
        EXPECT_EQ(r->counterpart, *l);
        EXPECT_EQ(r->state, (*l)->state);
        EXPECT_EQ(r->parent, &right);
        EXPECT_EQ(r->isLeft, 0);
        ++l;
    }
    EXPECT_EQ(right.insertionOrder.GetCount(), 1);  // placeholders are not added children
    EXPECT_EQ(grandchild->counterpart, nullptr);     // one level only
}

TEST(EntityItem, PairWithNothingMakesAnIsolatedPair)
{
    CEntityItem left(CString(L"only"));
    left.AddChild(new CEntityItem(CString(L"kid")));
    left.PairWith(nullptr);
    ASSERT_NE(left.counterpart, nullptr);
    // The counterpart was created by PairWith and belongs to no tree, so the test takes ownership
    // and frees it. Its single child is the placeholder opposite "kid".
    std::unique_ptr<CEntityItem> made(left.counterpart);
    EXPECT_EQ(left.state, kEntityStateIsolated);
    EXPECT_EQ(made->state, kEntityStateIsolated);
    EXPECT_EQ(made->counterpart, &left);
    EXPECT_EQ(made->children.GetCount(), 1);
}

} // namespace
