/*
 * Exercises the matching of two files' sections into child pairs beneath a root pair. A test
 * builds the code objects and their sources, hands both sides to the root, runs the engine on it
 * and then reads the children it left there. TFunctionFile does the building for files made of
 * functions; the gap test has a helper of its own, so that lines can lie between sections. The
 * first test also runs the root's compare afterwards, since it checks statuses and rows as well as
 * the pairing.
 */
#include <gtest/gtest.h>

#include <memory>

#include "diff/EngineLineHasher.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "FakeMatchEngine.h"
#include "parse/CodeDomain.h"

namespace {

// A file of functions, each its header line, "{", one body line and "}", after a
// leading comment line; the sections built by hand as the parser would.
struct TFunctionFile {
    CVectorLineSource source;
    CCodeObject root;
    std::vector<CCodeDomain*> functions;

    explicit TFunctionFile(const std::vector<std::pair<std::wstring, std::wstring>>& bodies)
        : root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(bodies.size()) * 4), 0)
    {
        source.lines.push_back(L"// functions");
        for (const auto& [name, body] : bodies) {
            const int first = static_cast<int>(source.lines.size());
            source.lines.insert(source.lines.end(), {L"void " + name + L"()", L"{", body, L"}"});
            auto* f = new CCodeDomain(CPoint(0, first), CPoint(1, first + 3), 0, LANG_CPP);
            // The domain is created from its header line; the start then moves to the line of the
            // opening brace. The header still belongs to the section: gamma's rows below begin
            // with it.
            f->SetStartPosition(CPoint(0, first + 1), false);
            f->SetName(CString((L"void " + name + L"()").c_str()));
            f->SetSyntaxKind(SK_FUNCTION);
            root.AddChild(f);
            functions.push_back(f);
        }
        root.AttachChildren(root.GetChildren(), true, true, true);
        root.ComputeChildKeys(root.GetChildren(), 0, source);
    }
};

class ObjectMatchEngineTest : public ::testing::Test {
protected:
    // The hasher is built from the options and the scope gets the hasher's address, so the order
    // of these members matters. They are destroyed in reverse, and the scope ends while its hasher
    // still exists.
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(ObjectMatchEngineTest, RenamedMovedAndEditedFunctions)
{
    // alpha moves down behind gamma, gamma is renamed, delta is edited.
    TFunctionFile left({{L"alpha", L"  a();"}, {L"beta", L"  b();"}, {L"chi", L"  x();"}, {L"gamma", L"  c();"},
                        {L"delta", L"  d();"}, {L"epsilon", L"  e();"}});
    TFunctionFile right({{L"beta", L"  b();"}, {L"chi", L"  x();"}, {L"gamma2", L"  c();"}, {L"alpha", L"  a();"},
                         {L"delta", L"  d(1);"}, {L"epsilon", L"  e();"}});
    options.GIO = IGNORE_MOVED_SECTIONS;
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);
    CObjectMatchEngine engine(LANG_CPP, &left.source, &right.source, &root, 0, true, options);
    engine.Run(false);

    // The leading comment line is a global block of each side, paired.
    ASSERT_GE(root.GetChildCount(false), 6);
    const CObjectPair* head = root.GetChildPair(0, false);
    ASSERT_NE(head->GetObject(0), nullptr);
    ASSERT_NE(head->GetObject(1), nullptr);
    EXPECT_EQ(head->GetObject(0)->GetName(), CString(GLOBAL_BLOCK_NAME));
    EXPECT_EQ(head->GetObject(0)->GetLineCount(), 1);

    CObjectPair* oldAlpha = root.FindPairByObject(left.functions[0], true);
    CObjectPair* beta = root.FindPairByObject(left.functions[1], true);
    CObjectPair* gamma = root.FindPairByObject(left.functions[3], true);
    CObjectPair* delta = root.FindPairByObject(left.functions[4], true);
    CObjectPair* newAlpha = root.FindPairByObject(right.functions[3], false);
    ASSERT_TRUE(oldAlpha && beta && gamma && delta && newAlpha);
    // Matching leaves the moved function as two one-sided pairs, even with moved sections ignored;
    // the option shows in the statuses after the compare further down.
    EXPECT_EQ(oldAlpha->GetObject(1), nullptr);
    EXPECT_EQ(newAlpha->GetObject(0), nullptr);
    EXPECT_EQ(beta->GetObject(1), right.functions[0]);
    EXPECT_EQ(gamma->GetObject(1), right.functions[2]); // paired by the similar names
    EXPECT_EQ(delta->GetObject(1), right.functions[4]);

    root.SetInLineCompare(false);
    root.Run(true);
    EXPECT_EQ(head->GetStatus(), PAIR_STATUS_IDENTICAL);
    EXPECT_EQ(beta->GetStatus(), PAIR_STATUS_IDENTICAL);
    EXPECT_EQ(gamma->GetStatus(), PAIR_STATUS_CHANGED);
    ASSERT_EQ(gamma->GetRows().size(), 4u);
    EXPECT_EQ(gamma->GetRows()[0].kind, DIFF_CHANGED); // the header line
    EXPECT_EQ(delta->GetStatus(), PAIR_STATUS_CHANGED);
    EXPECT_EQ(delta->GetRows()[2].kind, DIFF_CHANGED);
    // The moved function shows as identical on both sides.
    EXPECT_EQ(oldAlpha->GetStatus(), PAIR_STATUS_IDENTICAL);
    EXPECT_EQ(newAlpha->GetStatus(), PAIR_STATUS_IDENTICAL);
    EXPECT_EQ(root.GetStatus(), PAIR_STATUS_CHANGED);
}

TEST_F(ObjectMatchEngineTest, FilesWithoutSectionsOnlyHashTheRoots)
{
    CVectorLineSource left({L"a", L"b"}), right({L"a", L"c"});
    CCodeObject leftRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 1), 0);
    CCodeObject rightRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 1), 0);
    CObjectPair root(0, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&leftRoot, &left, &rightRoot, &right);
    CObjectMatchEngine engine(0, &left, &right, &root, 0, true, options);
    engine.Run(false);
    // No sections means no child pairs. The test itself asks for no hashes, so the roots get
    // theirs on the way through the pair and the engine, and they differ by the second line.
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_NE(leftRoot.GetContentHash(), rightRoot.GetContentHash());
}

TEST_F(ObjectMatchEngineTest, OneSidedSectionsAndGapsBetweenThem)
{
    // A section only on the right, and the lines between two matched sections.
    TFunctionFile left({{L"one", L"  x();"}, {L"three", L"  z();"}});
    TFunctionFile right({{L"one", L"  x();"}, {L"two", L"  y();"}, {L"three", L"  z();"}});
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);
    CObjectMatchEngine engine(LANG_CPP, &left.source, &right.source, &root, 0, true, options);
    engine.Run(false);
    std::vector<std::pair<bool, bool>> sides;
    for (int i = 0; i < root.GetChildCount(false); ++i) {
        const CObjectPair* child = root.GetChildPair(i, false);
        sides.emplace_back(child->GetObject(0) != nullptr, child->GetObject(1) != nullptr);
    }
    // The children are the comment line, one, two and three in that order. The functions follow
    // one another without a line between them, so no further gap pair appears.
    EXPECT_EQ(sides, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}, {false, true}, {true, true}}));
    EXPECT_EQ(root.GetChildPair(2, false)->GetObject(1), right.functions[1]);
}

TEST_F(ObjectMatchEngineTest, SeveralGapsAreGroupedByTheirLines)
{
    // Left: two gaps around a left-only section before the matched one; right: one gap
    // holding the lines of the second left gap only.
    CVectorLineSource left({L"// one", L"void solo()", L"{", L"}", L"// two", L"void both()", L"{", L"}"});
    CVectorLineSource right({L"// two", L"void both()", L"{", L"}"});
    CCodeObject leftRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 7), 0);
    CCodeObject rightRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    auto section = [](CCodeObject& root, int first, LPCWSTR name) {
        auto* f = new CCodeDomain(CPoint(0, first), CPoint(1, first + 2), 0, LANG_CPP);
        f->SetName(name);
        root.AddChild(f);
        return f;
    };
    section(leftRoot, 1, L"void solo()");
    CCodeDomain* leftBoth = section(leftRoot, 5, L"void both()");
    CCodeDomain* rightBoth = section(rightRoot, 1, L"void both()");
    leftRoot.AttachChildren(leftRoot.GetChildren(), true, true, true);
    rightRoot.AttachChildren(rightRoot.GetChildren(), true, true, true);
    leftRoot.ComputeChildKeys(leftRoot.GetChildren(), 0, left);
    rightRoot.ComputeChildKeys(rightRoot.GetChildren(), 0, right);

    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&leftRoot, &left, &rightRoot, &right);
    CObjectMatchEngine engine(LANG_CPP, &left, &right, &root, 0, true, options);
    engine.Run(false);
    // "// one" stands alone; "// two" pairs with the right gap; then the sections.
    struct TChild {
        int leftFirst, leftCount, rightFirst, rightCount;
        bool operator==(const TChild&) const = default;
    };
    std::vector<TChild> children;
    for (int i = 0; i < root.GetChildCount(false); ++i) {
        const CObjectPair* c = root.GetChildPair(i, false);
        const CCodeObject* l = c->GetObject(0);
        const CCodeObject* r = c->GetObject(1);
        children.push_back({l ? l->GetOuterStart(true).y : -1, l ? l->GetLineCount() : 0,
                            r ? r->GetOuterStart(true).y : -1, r ? r->GetLineCount() : 0});
    }
    EXPECT_EQ(children, (std::vector<TChild>{{0, 1, -1, 0}, {1, 3, -1, 0}, {4, 1, 0, 1}, {5, 3, 1, 3}}));
    EXPECT_EQ(root.GetChildPair(3, false)->GetObject(0), leftBoth);
    EXPECT_EQ(root.GetChildPair(3, false)->GetObject(1), rightBoth);
}

} // namespace
