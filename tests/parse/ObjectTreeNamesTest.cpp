/*
 * Checks FillObjectTree, which walks a tree of paired objects and files one side's named sections
 * under their nested names, in a map that allows repeated keys. A small fake node supplies the
 * members the walk needs; the sections are owned by each test and the nodes only point at them.
 * One test traces how names are joined with "::", and the other drives the walk through 10000
 * nested nodes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parse/CodeDomain.h"
#include "parse/ObjectTreeNames.h"
#include "platform/base/CodePage.h"

namespace {

// The compare-tree node shape the walk reads.
struct TFakePair {
    CCodeObject* left = nullptr;
    CCodeObject* right = nullptr;
    std::vector<std::unique_ptr<TFakePair>> children;

    CCodeObject* GetObject(int side) const { return side == 0 ? left : right; }
    int GetChildCount(bool) const { return static_cast<int>(children.size()); }
    const TFakePair* GetChildPair(int index, bool) const { return children[static_cast<std::size_t>(index)].get(); }
    // The node is held on the heap, so the returned pointer stays good when later siblings make
    // the vector grow; callers chain on it to nest.
    TFakePair* Add(CCodeObject* l, CCodeObject* r)
    {
        children.push_back(std::make_unique<TFakePair>());
        children.back()->left = l;
        children.back()->right = r;
        return children.back().get();
    }
};

std::unique_ptr<CCodeDomain> Section(const wchar_t* name, TSyntaxKind kind)
{
    auto section = std::make_unique<CCodeDomain>(CPoint(0, 0), CPoint(1, 2), 0, LANG_CPP);
    section->SetName(name);
    section->SetSyntaxKind(kind);
    return section;
}

std::vector<std::string> Keys(const TCodeObjectNameMap& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, object] : map)
        keys.push_back(dyvex::WideToUtf8(key.StdString()));
    return keys;
}

} // namespace

TEST(ObjectTreeNamesTest, FilesNamedSectionsUnderNestedNames)
{
    auto ns = Section(L"namespace App ", SK_NAMESPACE);
    auto cls = Section(L"class CFoo ", SK_TYPE);
    auto run = Section(L"Run( int n )  ", SK_FUNCTION);
    auto run2 = Section(L"Run( int n )  ", SK_FUNCTION);
    auto inner = Section(L"g( )  ", SK_FUNCTION);
    auto rightOnly = Section(L"h( )  ", SK_FUNCTION);
    // No name is set, so this object adds no key, and the function below it is filed as "g( )  "
    // without the namespace in front.
    CCodeObject block(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);

    TFakePair root;
    TFakePair* nsPair = root.Add(ns.get(), nullptr);
    TFakePair* clsPair = nsPair->Add(cls.get(), nullptr);
    clsPair->Add(run.get(), nullptr);
    clsPair->Add(run2.get(), nullptr);
    // An unnamed object's children are filed under their own names alone.
    nsPair->Add(&block, nullptr)->Add(inner.get(), nullptr);
    root.Add(nullptr, rightOnly.get());

    TCodeObjectNameMap left;
    FillObjectTree(&root, true, CString(), left);
    EXPECT_EQ(Keys(left), (std::vector<std::string>{"g( )  ", "namespace App ", "namespace App ::class CFoo ",
                                                    "namespace App ::class CFoo ::Run( int n )  ",
                                                    "namespace App ::class CFoo ::Run( int n )  "}));
    // Sections sharing a name keep the tree's order.
    auto [first, last] = left.equal_range(CString(L"namespace App ::class CFoo ::Run( int n )  "));
    EXPECT_EQ(first->second, run.get());
    EXPECT_EQ(std::next(first)->second, run2.get());

    TCodeObjectNameMap right;
    // The prefix "P" does not reach the key: the root holds no object, and the names under such a
    // node start anew.
    FillObjectTree(&root, false, CString(L"P"), right);
    EXPECT_EQ(Keys(right), (std::vector<std::string>{"h( )  "}));

    TCodeObjectNameMap none;
    // nullptr gives the compiler no node type to deduce, so it is named here.
    FillObjectTree<TFakePair>(nullptr, true, CString(), none);
    EXPECT_TRUE(none.empty());
}

TEST(ObjectTreeNamesTest, DeepTreesNeedNoRecursion)
{
    const int depth = 10000;
    auto leaf = Section(L"f( )  ", SK_FUNCTION);
    TFakePair root;
    TFakePair* at = &root;
    for (int i = 0; i < depth; ++i)
        at = at->Add(nullptr, nullptr);
    at->Add(leaf.get(), nullptr);
    TCodeObjectNameMap map;
    FillObjectTree(&root, true, CString(), map);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"f( )  "}));
    // The fake's own destructor recursion is the test's concern: unwind it by hand.
    std::vector<std::unique_ptr<TFakePair>> chain;
    // Moves each node's only child into the chain before going down, so every node ends up without
    // children and pop_back frees one at a time, with no nested destructor calls.
    for (auto* p = &root; !p->children.empty();) {
        chain.push_back(std::move(p->children.front()));
        p->children.clear();
        p = chain.back().get();
    }
    while (!chain.empty())
        chain.pop_back();
}
