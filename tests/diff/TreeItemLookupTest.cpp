// The look-up of a code object's entry in the function view's map.
#include <gtest/gtest.h>

#include <map>

#include "CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/TreeItemLookup.h"

namespace {

struct TEntry {
    CObjectPair* pPair;
};

// Only the right file's functions are in the map. A lookup with one of them hits its own key,
// while the left file's functions are different objects and can be found only by what they have in
// common with an entry.
TEST(TreeItemLookupTest, KeyThenNameAndScope)
{
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
    // The left file's functions are looked for among the right file's.
    TCodeFile left({L"namespace n {", L"int f(int a)", L"{", L"}", L"int g(int a)", L"{", L"}", L"int k()", L"{",
                    L"}", L"}"});
    // Against the left file, f differs only in its namespace (m, not n) and g only in its
    // parameter type (long, not int), while k has no counterpart.
    TCodeFile right({L"namespace m {", L"int f(int a)", L"{", L"}", L"}", L"namespace n {", L"int g(long a)", L"{",
                     L"}", L"}"});
    left.ParseCpp(lookup);
    right.ParseCpp(lookup);
    ASSERT_EQ(left.root->GetChildren().size(), 1u);
    ASSERT_EQ(right.root->GetChildren().size(), 2u);
    const TCodeObjectVector& leftFunctions = left.root->GetChildren()[0]->GetChildren();
    ASSERT_EQ(leftFunctions.size(), 3u);
    CCodeObject* rightF = right.root->GetChildren()[0]->GetChildren().at(0);
    CCodeObject* rightG = right.root->GetChildren()[1]->GetChildren().at(0);

    // Declared after both files, so the pairs are destroyed while the code objects they were given
    // still exist. The map holds plain pointers into this vector's pairs.
    std::vector<std::unique_ptr<CObjectPair>> pairs;
    std::map<const CCodeObject*, TEntry> map;
    for (CCodeObject* object : {rightF, rightG}) {
        pairs.push_back(std::make_unique<CObjectPair>(LANG_CPP, false, nullptr, 0, true, true, options));
        pairs.back()->SetObjects(nullptr, object);
        map[object] = {pairs.back().get()};
    }
    auto find = [&](const CCodeObject* object, int flags) -> const CCodeObject* {
        auto it = FindTreeItemForObject(map, object, true, flags);
        return it == map.end() ? nullptr : it->first;
    };
    // Flag 0x1 lets the scope differ and 0x2 the parameters. So f is found with 0x1 but not 0x2, g
    // the other way round, and k not even with both (0x3).
    struct TCase {
        const char* name;
        const CCodeObject* object;
        int flags;
        const CCodeObject* found;
    } cases[] = {
        {"a key", rightG, 0, rightG},
        {"no flags", leftFunctions[0], 0, nullptr},
        {"other scope", leftFunctions[0], 0x2, nullptr},
        {"any scope", leftFunctions[0], 0x1, rightF},
        {"other parameters", leftFunctions[1], 0x1, nullptr},
        {"without parameters", leftFunctions[1], 0x2, rightG},
        {"not there at all", leftFunctions[2], 0x3, nullptr},
        {"not a section", left.root.get(), 0x3, nullptr},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(find(c.object, c.flags), c.found) << c.name;
}

} // namespace
