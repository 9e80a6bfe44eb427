// The function view's entities built from real compares of small C++ and Java files:
// sections of both sides paired in order, same-name sections and overloads kept apart,
// one-sided sections with their placeholder, the states, kinds and display names, and
// the frame's pair maps filled for every listed pair.
#include <map>

#include "compare/CompareDocTestSupport.h"
#include "compare/FunctionViewEntities.h"
#include "compare/SectionNameText.h"
#include "parse/CodeDomain.h"

namespace {

// Records what the builder registers.
struct FakeMaps : IPairEntityMaps {
    // Both maps are emptied together, so they hold the same pairs between builds. The counter lets
    // a test tell one clearing per build from none or several.
    void ClearPairItemMaps() override
    {
        ++clears;
        left.clear();
        right.clear();
    }
    // Assignment by key means a pair registered twice keeps only its last entities, so the size of
    // a map is the number of distinct pairs and not the number of calls.
    void AddPairEntities(CObjectPair* pair, CEntityItem* l, CEntityItem* r) override
    {
        left[pair] = l;
        right[pair] = r;
    }
    int clears = 0;
    std::map<CObjectPair*, CEntityItem*> left, right;
};

// A value outside the three known states yields "?", which matches no expected tree and so fails
// the comparison instead of passing unseen.
const char* StateMark(TEntityState state)
{
    return state == kEntityStateSame ? "=" : state == kEntityStateIsolated ? "<>" : state == kEntityStateDifferent ? "*" : "?";
}

// The sixteen blanks of a placeholder come out of SectionNameText as a single "_", which is why
// the expected trees show "[_]".
std::string Name(const CString& text) { return SectionNameText(text); }

// Each pair of counterparts as "state left | right", indented two blanks per level; a
// placeholder side (kind unset) is shown in brackets.
void Dump(const CEntityList& list, int depth, std::string& out)
{
    // Only the left list is walked; the right side is reached through each item's counterpart. A
    // section that exists only on the right still gets its row, because a placeholder stands for
    // it in the left list.
    for (CEntityItem* item : list) {
        const CEntityItem* other = item->counterpart;
        auto side = [](const CEntityItem* e) {
            // A missing counterpart is printed as "(none)", so a broken link shows up as a
            // readable difference in the tree and not as a null dereference.
            if (!e)
                return std::string("(none)");
            const std::string text = Name(e->GetItemText());
            return e->kind == CEntityItem::kUnset ? "[" + text + "]" : text;
        };
        // The mark comes from the left item's state. At depth 1 a row starts with two blanks, as
        // in "  = area( int a ) | area( int a )".
        out += std::string(2 * depth, ' ') + StateMark(item->state) + " " + side(item) + " | " + side(other) + "\n";
        Dump(item->children, depth + 1, out);
    }
}

class FunctionViewEntitiesTest : public CompareDocTest {
protected:
    void TearDown() override { Free(); }
    // Runs before every build and again at teardown. Resetting both pointers makes a second call
    // harmless and lets a test see whether the next build produced lists.
    void Free()
    {
        if (leftList)
            leftList->DeleteAllAndDestroy();
        if (rightList)
            rightList->DeleteAllAndDestroy();
        leftList = rightList = nullptr;
    }
    // The builder sets the two list pointers itself, so earlier lists have to be released first or
    // they would be lost. The result is false when there is nothing to list.
    bool Build()
    {
        Free();
        return BuildEntityLists(&doc, &maps, leftList, rightList);
    }
    // Without a left list the result is the empty string.
    std::string Tree() const
    {
        std::string out;
        if (leftList)
            Dump(*leftList, 0, out);
        return out;
    }
    // Free leaves these maps alone; their old entries go when the next build calls
    // ClearPairItemMaps.
    FakeMaps maps;
    CEntityList* leftList = nullptr;
    CEntityList* rightList = nullptr;
};

TEST_F(FunctionViewEntitiesTest, SectionsOfBothSidesArePairedWithPlaceholdersForOneSidedOnes)
{
    // Sections paired by name, so the two one-sided ones stay apart.
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"int same()", "{", "    return 1;", "}", "int changed()", "{", "    return 2;", "}",
                      "int leftOnly()", "{", "    return 3;", "}"},
                     {"int same()", "{", "    return 1;", "}", "int changed()", "{", "    return 20;", "}",
                      "int rightOnly(int a)", "{", "    return a;", "}"},
                     cpp, ".cpp"));
    ASSERT_TRUE(Build());
    EXPECT_EQ(Tree(), "= same( ) | same( )\n"
                      "* changed( ) | changed( )\n"
                      "<> leftOnly( ) | [_]\n"
                      "<> [_] | rightOnly( int a )\n");
    // The missing side's name is sixteen blanks.
    EXPECT_EQ(leftList->GetTail()->GetItemText(), CString(kBlankEntityName));
    // Every listed pair is in the maps, its entities each other's counterparts.
    EXPECT_EQ(maps.clears, 1);
    // One-sided pairs are registered too: same, changed, leftOnly and rightOnly make four.
    ASSERT_EQ(maps.left.size(), 4u);
    for (const auto& [pair, entity] : maps.left) {
        EXPECT_EQ(entity->counterpart, maps.right[pair]);
        EXPECT_EQ(entity->isLeft, 1);
        EXPECT_EQ(maps.right[pair]->isLeft, 0);
    }
    // Placeholders keep the two lists equally long: each side has three sections of its own and
    // one placeholder.
    EXPECT_EQ(leftList->GetCount(), rightList->GetCount());
}

TEST_F(FunctionViewEntitiesTest, OverloadsAndMembersOfAClassAreKeptApartUnderTheirClass)
{
    const std::vector<std::string> left = {"class Shape", "{", "public:", "    int area(int a)", "    {",
                                           "        return a;", "    }", "    int area(long a)", "    {",
                                           "        return 2;", "    }", "};"};
    std::vector<std::string> right = left;
    // Index 9 is the body of area(long a), so the overloads differ in state and a mix-up between
    // them would show in the tree.
    right[9] = "        return 3;";
    ASSERT_TRUE(Open(left, right, cpp, ".cpp"));
    ASSERT_TRUE(Build());
    // One changed member is enough to mark the whole class as different, while its unchanged
    // overload keeps "=".
    EXPECT_EQ(Tree(), "* class Shape | class Shape\n"
                      "  = area( int a ) | area( int a )\n"
                      "  * area( long a ) | area( long a )\n");
    ASSERT_EQ(leftList->GetCount(), 1);
    const CEntityItem* shape = leftList->GetHead();
    EXPECT_EQ(shape->kind, 0);  // a type
    EXPECT_EQ(shape->GetFirstChild()->kind, 1);
    EXPECT_EQ(shape->GetFirstChild()->parent, shape);
    // Parent links stay within their own side: the right child points to the right class, not to
    // the left one.
    EXPECT_EQ(shape->counterpart->GetFirstChild()->parent, shape->counterpart);
}

TEST_F(FunctionViewEntitiesTest, DefinitionsOutsideTheirClassShowTheScopeAndOverloadsStayTwoRows)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"int Shape::area(int a)", "{", "    return a;", "}", "int Shape::area(long a)", "{",
                      "    return 2;", "}", "int free(int a)", "{", "}"},
                     {"int Shape::area(int a)", "{", "    return a;", "}", "int Shape::area(long a)", "{",
                      "    return 3;", "}", "int free(int a)", "{", "}"},
                     cpp, ".cpp"));
    ASSERT_TRUE(Build());
    // No class is declared in these texts, so the rows stay at the top level and the scope appears
    // in the name instead of as a parent row.
    EXPECT_EQ(Tree(), "= Shape::area( int a ) | Shape::area( int a )\n"
                      "* Shape::area( long a ) | Shape::area( long a )\n"
                      "= free( int a ) | free( int a )\n");
}

TEST_F(FunctionViewEntitiesTest, JavaMethodsArePairedByTheirClass)
{
    const TLanguageRecord* java = lookup.FindFileType(LANG_JAVA);
    ASSERT_NE(java, nullptr);
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"class Account {", "    int balance() {", "        return 1;", "    }",
                      "    void close() {", "    }", "}"},
                     {"class Account {", "    int balance() {", "        return 2;", "    }", "}"}, java, ".java"));
    ASSERT_TRUE(Build());
    // A one-sided method gets its placeholder inside the paired class, one level down, not at the
    // top of the list.
    EXPECT_EQ(Tree(), "* class Account | class Account\n"
                      "  * balance( ) | balance( )\n"
                      "  <> close( ) | [_]\n");
}

TEST_F(FunctionViewEntitiesTest, ATextCompareHasNoSectionsToList)
{
    ASSERT_TRUE(Open({"int f()", "{", "}"}, {"int f()", "{", "    return;", "}"}, nullptr, ".txt"));
    EXPECT_FALSE(Build());
    EXPECT_EQ(leftList, nullptr);
    EXPECT_EQ(rightList, nullptr);
    // The maps are cleared even when the build fails, so no entries of an earlier compare survive.
    EXPECT_EQ(maps.clears, 1);
    EXPECT_TRUE(maps.left.empty());
}

TEST(FunctionViewEntityKinds, ASectionsKindFollowsItsDeclarationAndLanguage)
{
    // The language counts as well as the syntax kind: SK_TYPE gives 0 for C++ but 6 for CSS.
    struct Case {
        TSyntaxKind syntax;
        TLanguageId language;
        int kind;
    } cases[] = {
        {SK_TYPE, LANG_CPP, 0},           {SK_NAMESPACE, LANG_CSHARP, 0}, {SK_TYPE, LANG_CSS, 6},
        {SK_NAMESPACE, LANG_CSS, 6},      {SK_CSS_ID_RULE, LANG_CSS, 4},  {SK_CSS_SELECTOR_RULE, LANG_CSS, 5},
        {SK_FUNCTION, LANG_CPP, 1},       {SK_ARRAY, LANG_JAVA, 1},
    };
    for (const Case& c : cases) {
        CCodeDomain domain(CPoint(0, 0), CPoint(0, 1), 0, c.language);
        domain.SetSyntaxKind(c.syntax);
        EXPECT_EQ(GetEntityKindForDomain(&domain), c.kind) << c.syntax << " " << c.language;
    }
    // Without a domain the kind falls back to 1, the same as for a function.
    EXPECT_EQ(GetEntityKindForDomain(nullptr), 1);
}

TEST_F(FunctionViewEntitiesTest, StatesFollowThePairStatusAndOnlyTheirOwnValuesMatch)
{
    struct Case {
        TPairStatus status;
        TEntityState state;
    } cases[] = {{PAIR_STATUS_IDENTICAL, kEntityStateSame},
                 {PAIR_STATUS_ONE_SIDE, kEntityStateIsolated},
                 {PAIR_STATUS_CHANGED, kEntityStateDifferent},
                 {PAIR_STATUS_NONE, kEntityStateSame}};
    // PAIR_STATUS_NONE is the odd case: it is shown as same, yet it matches none of the three
    // states, not even kEntityStateSame.
    for (const Case& c : cases) {
        EXPECT_EQ(GetEntityStateForPair(c.status), c.state) << c.status;
        for (TEntityState other : {kEntityStateSame, kEntityStateIsolated, kEntityStateDifferent})
            EXPECT_EQ(MatchesEntityState(c.status, other), c.status != PAIR_STATUS_NONE && other == c.state)
                << c.status << " " << other;
    }
}

TEST_F(FunctionViewEntitiesTest, OnePairNameIsTheRightOneUnlessTheLeftIsPreferredOrTheOnlyOne)
{
    ASSERT_TRUE(Open({"int one()", "{", "    return 1;", "}", "int gone()", "{", "}"},
                     {"int one()", "{", "    return 2;", "}"}, cpp, ".cpp"));
    ASSERT_TRUE(Build());
    CObjectPair* both = nullptr;
    CObjectPair* leftOnly = nullptr;
    // The conditional picks which variable receives the pair: an unset kind on the right-hand
    // entity marks the pair that exists only on the left.
    for (const auto& [pair, entity] : maps.left)
        (entity->counterpart->kind == CEntityItem::kUnset ? leftOnly : both) = pair;
    ASSERT_NE(both, nullptr);
    ASSERT_NE(leftOnly, nullptr);
    CString name;
    // The left is not preferred here, but the right side is only a placeholder, so the left name
    // is used.
    GetPairDisplayName(leftOnly, name, false);
    EXPECT_EQ(Name(name), "gone( )");
    GetPairDisplayName(both, name, true);
    EXPECT_EQ(Name(name), "one( )");
    // A pair at the top of the tree has no parent name.
    GetParentPairDisplayName(both, &doc, name, true);
    // The string still held "one( )" from the call before, so this also shows that the old text is
    // removed.
    EXPECT_TRUE(name.IsEmpty());
}

} // namespace
