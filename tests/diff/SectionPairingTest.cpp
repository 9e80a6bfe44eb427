// The section matching run over two code-object trees: child pairs, global blocks, the
// cutting of a global block for a section the other side holds only as plain lines, and
// the joining of one-sided global blocks in three-way compares.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <tuple>

#include "CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"

namespace {

// "a-b" per side (absolute lines, "-" for a missing side), one child per entry, with
// "*" after a named section.
std::string Children(const CObjectPair& pair)
{
    std::ostringstream out;
    for (int i = 0; i < pair.GetChildCount(false); ++i) {
        const CObjectPair* child = pair.GetChildPair(i, false);
        if (i)
            out << " | ";
        for (int side = 0; side < 2; ++side) {
            const CCodeObject* object = child->GetObject(side);
            if (side)
                out << " ";
            if (!object) {
                out << "-";
                continue;
            }
            out << object->GetOuterStart(true).y << "-" << object->GetOuterEnd(true).y;
            if (object->GetKind() == COK_NAMED_SECTION)
                out << "*";
        }
    }
    return out.str();
}

// Every line of each side belongs to exactly one child, in order.
void ExpectLinesCoveredOnce(const CObjectPair& pair, const TCodeFile& left, const TCodeFile& right)
{
    const TCodeFile* files[2] = {&left, &right};
    for (int side = 0; side < 2; ++side) {
        std::vector<int> count(static_cast<size_t>(files[side]->source.GetTextLineCount(true)), 0);
        for (int i = 0; i < pair.GetChildCount(false); ++i) {
            const CCodeObject* object = pair.GetChildPair(i, false)->GetObject(side);
            if (!object)
                continue;
            for (int line = object->GetOuterStart(true).y; line <= object->GetOuterEnd(true).y; ++line)
                ++count[static_cast<size_t>(line)];
        }
        for (size_t line = 0; line < count.size(); ++line)
            EXPECT_EQ(count[line], 1) << "side " << side << " line " << line;
        // The rows are laid out in the children's order: each side's lines follow the file.
        int after = -1;
        for (int i = 0; i < pair.GetChildCount(false); ++i) {
            const CCodeObject* object = pair.GetChildPair(i, false)->GetObject(side);
            if (!object)
                continue;
            EXPECT_GT(object->GetOuterStart(true).y, after) << "side " << side << " child " << i;
            after = object->GetOuterEnd(true).y;
        }
        // The side object's children cover the lines the same way.
        int next = 0;
        for (const CCodeObject* child : files[side]->root->GetChildren()) {
            EXPECT_EQ(child->GetOuterStart(true).y, next) << "side " << side;
            next = child->GetOuterEnd(true).y + 1;
        }
        EXPECT_EQ(next, static_cast<int>(count.size())) << "side " << side;
    }
}

class SectionPairingTest : public ::testing::Test {
protected:
    // The pair is declared after the files it reads, so it goes first.
    std::unique_ptr<CObjectPair> Match(TCodeFile& left, TCodeFile& right, int language = LANG_CPP)
    {
        auto root = std::make_unique<CObjectPair>(language, false, nullptr, 0, true, true, options);
        root->SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        CObjectMatchEngine engine(language, &left.source, &right.source, root.get(), 0, true, options);
        engine.Run(false);
        return root;
    }

    // Parses both files as C++ into the given numbers of top-level sections and blocks,
    // and matches them; every line must land in one child. Null where the parse differs.
    std::unique_ptr<CObjectPair> ParseAndMatch(CFakeLanguageLookup& lookup, TCodeFile& left, TCodeFile& right,
                                               size_t leftChildren, size_t rightChildren)
    {
        left.ParseCpp(lookup);
        right.ParseCpp(lookup);
        EXPECT_EQ(left.root->GetChildren().size(), leftChildren);
        EXPECT_EQ(right.root->GetChildren().size(), rightChildren);
        if (left.root->GetChildren().size() != leftChildren || right.root->GetChildren().size() != rightChildren)
            return nullptr;
        auto root = Match(left, right);
        ExpectLinesCoveredOnce(*root, left, right);
        return root;
    }

    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

const std::vector<std::wstring> kOneFunction = {L"// head", L"void f()", L"{", L"  work();", L"}", L"// tail"};

TEST_F(SectionPairingTest, SectionFoundInsideTheOtherSidesGlobalBlock)
{
    // The right side holds the lines of f but no section for them (commented out with a
    // block comment, say): with block cutting the piece holding them pairs with f.
    struct TCase {
        bool bCut;
        bool bThreeWay; // three-way compares never cut blocks
        const char* children;
    } cases[] = {
        {true, false, "0-0 0-0 | 1-4* 1-4 | 5-5 5-5"},
        {false, false, "0-0 0-4 | 1-4* - | 5-5 5-5"},
        {true, true, "0-0 0-4 | 1-4* - | 5-5 5-5"},
    };
    for (const TCase& c : cases) {
        options.GenIsMatchDmnToBlk = c.bCut;
        TCodeFile left(kOneFunction), right(kOneFunction);
        left.source.bThreeWay = right.source.bThreeWay = c.bThreeWay;
        left.AddFunction(1, 4, 2, L"void f()");
        left.Finish();
        right.Finish();
        auto root = Match(left, right);
        EXPECT_EQ(Children(*root), c.children) << c.bCut;
        ExpectLinesCoveredOnce(*root, left, right);
        root->SetInLineCompare(false);
        root->Run(true);
        if (c.bCut && !c.bThreeWay)
            EXPECT_EQ(root->GetStatus(), PAIR_STATUS_IDENTICAL);
        else
            EXPECT_NE(root->GetStatus(), PAIR_STATUS_IDENTICAL);
    }
}

TEST_F(SectionPairingTest, SectionsInARowCutOneBlock)
{
    // Two sections of the left stand in one right global block, with a line of the
    // right between them that the left does not have.
    TCodeFile left({L"// head", L"void f()", L"{", L"  f1();", L"}", L"void g()", L"{", L"  g1();", L"}", L"// tail"});
    TCodeFile right(
        {L"// head", L"void f()", L"{", L"  f1();", L"}", L"// extra", L"void g()", L"{", L"  g1();", L"}", L"// tail"});
    left.AddFunction(1, 4, 2, L"void f()");
    left.AddFunction(5, 8, 6, L"void g()");
    left.Finish();
    right.Finish();
    auto root = Match(left, right);
    EXPECT_EQ(Children(*root), "0-0 0-0 | 1-4* 1-4 | 5-8* 5-9 | 9-9 10-10");
    ExpectLinesCoveredOnce(*root, left, right);
}

TEST_F(SectionPairingTest, BlockStartingWithTheSectionKeepsTheOtherSidesLines)
{
    // The right block starts with f's lines: the left block in front of f keeps a
    // one-sided pair of its own rather than dropping out of the compare.
    TCodeFile left({L"// only left", L"void f()", L"{", L"  work();", L"}"});
    TCodeFile right({L"void f()", L"{", L"  work();", L"}", L"// tail"});
    left.AddFunction(1, 4, 2, L"void f()");
    left.Finish();
    right.Finish();
    auto root = Match(left, right);
    ExpectLinesCoveredOnce(*root, left, right);
    const CObjectPair* f = root->FindPairByObject(left.root->GetChildren()[1], true);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->GetObject(1), nullptr);
    EXPECT_EQ(f->GetObject(1)->GetOuterStart(true).y, 0);
    EXPECT_EQ(f->GetObject(1)->GetOuterEnd(true).y, 3);
}

TEST_F(SectionPairingTest, ParsedSourcesWithMovedRenamedAndOneSidedFunctions)
{
    // alpha moves to the end, gamma is renamed in place and its body edited, gone
    // exists on the left only.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    auto function = [](const std::wstring& header, const std::wstring& body) {
        return std::vector<std::wstring>{L"", header, L"{", body, L"}"};
    };
    auto file = [&](std::initializer_list<std::vector<std::wstring>> parts) {
        std::vector<std::wstring> lines{L"#include <a.h>"};
        for (const auto& part : parts)
            lines.insert(lines.end(), part.begin(), part.end());
        return lines;
    };
    const auto alpha = function(L"int alpha(int a)", L"    return a + 1;");
    const auto beta = function(L"int beta(int b)", L"    return b * 2;");
    const auto delta = function(L"int delta(int d)", L"    return d / 4;");
    const auto eps = function(L"int eps(int e)", L"    return e % 5;");
    TCodeFile left(file({alpha, beta, delta, function(L"int gamma(int c)", L"    return c - 3;"), eps,
                         {L"void gone() { drop(); }"}}));
    TCodeFile right(file({beta, delta, function(L"int gamma2(int c)", L"    return c - 7;"), eps, alpha}));
    left.ParseCpp(lookup);
    right.ParseCpp(lookup);
    ASSERT_EQ(left.root->GetChildren().size(), 6u);
    ASSERT_EQ(right.root->GetChildren().size(), 5u);
    const TCodeObjectVector l = left.root->GetChildren();
    const TCodeObjectVector r = right.root->GetChildren();
    options.GIO = IGNORE_MOVED_SECTIONS;
    auto root = Match(left, right);
    ExpectLinesCoveredOnce(*root, left, right);

    struct TPairing {
        CCodeObject* left;
        CCodeObject* right;
    } pairings[] = {
        {l[1], r[0]},      // beta
        {l[2], r[1]},      // delta
        {l[3], r[2]},      // gamma renamed in place
        {l[4], r[3]},      // eps
        {l[0], nullptr},   // alpha moved away
        {nullptr, r[4]},   // and arrived
        {l[5], nullptr},   // gone
    };
    for (const TPairing& p : pairings) {
        CObjectPair* pair = root->FindPairByObject(p.left ? p.left : p.right, p.left != nullptr);
        ASSERT_NE(pair, nullptr);
        EXPECT_EQ(pair->GetObject(0), p.left);
        EXPECT_EQ(pair->GetObject(1), p.right);
    }

    root->SetInLineCompare(false);
    root->Run(true);
    EXPECT_EQ(root->FindPairByObject(l[0], true)->GetStatus(), PAIR_STATUS_IDENTICAL); // moved, same text
    EXPECT_EQ(root->FindPairByObject(l[1], true)->GetStatus(), PAIR_STATUS_IDENTICAL);
    EXPECT_EQ(root->FindPairByObject(l[3], true)->GetStatus(), PAIR_STATUS_CHANGED);
    EXPECT_EQ(root->FindPairByObject(l[5], true)->GetStatus(), PAIR_STATUS_ONE_SIDE);
}

// The engine with its items open to the test.
class CItemEngine : public CObjectMatchEngine {
public:
    using CObjectMatchEngine::CObjectMatchEngine;
    TDiffItemVector& Items() { return m_Rows; }
};

TEST_F(SectionPairingTest, BlocksBetweenSectionsHashTheirOwnLines)
{
    // The blocks between sections take their line hashes from the object they lie in
    // where it keeps them: each must hold what hashing its own lines gives, at the top
    // level and between the members of a class, with and without ignore options.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    const std::vector<std::wstring> leftLines = {
        L"#include <a.h>", L"", L"int g;", L"class C", L"{", L"public:", L"    int a() { return 1; }",
        L"    // between", L"    int m_n;", L"    int b() { return 2; }", L"};", L"static int h = 3;",
        L"int f()", L"{", L"    return  g;", L"}", L"// tail"};
    std::vector<std::wstring> rightLines = leftLines;
    rightLines[2] = L"int g = 0;";
    rightLines[8] = L"    long m_n;";
    rightLines.insert(rightLines.end(), {L"", L"// more"});
    for (const TIgnoreFlags flags : {TIgnoreFlags{0}, IGNORE_WHITE_SPACE, IGNORE_COMMENTS | IGNORE_FORMATTING}) {
        SCOPED_TRACE(flags);
        options.GIO = flags;
        TCodeFile left(leftLines), right(rightLines);
        left.ParseCpp(lookup);
        right.ParseCpp(lookup);
        auto root = Match(left, right);
        int blocks = 0;
        std::vector<const CObjectPair*> pending{root.get()};
        while (!pending.empty()) {
            const CObjectPair* pair = pending.back();
            pending.pop_back();
            for (int i = 0; i < pair->GetChildCount(false); ++i)
                pending.push_back(pair->GetChildPair(i, false));
            for (int side = 0; side < 2; ++side) {
                const CCodeObject* block = pair->GetObject(side);
                if (!block || block->GetName() != GLOBAL_BLOCK_NAME)
                    continue;
                const TCodeFile& file = side == 0 ? left : right;
                CCodeObject fresh(COK_LINE_RANGE, block->GetStartPosition(true), block->GetEndPosition(true),
                                  block->GetParent());
                fresh.SetName(GLOBAL_BLOCK_NAME);
                fresh.ComputeHashes(file.source);
                ++blocks;
                EXPECT_EQ(block->GetContentHash(), fresh.GetContentHash()) << block->GetOuterStart(true).y;
                EXPECT_EQ(block->GetNameKey(), fresh.GetNameKey());
                for (int line = 0; line < block->GetLineCount(); ++line)
                    for (const bool exact : {true, false})
                        EXPECT_EQ(block->GetLineHash(line, exact), fresh.GetLineHash(line, exact))
                            << block->GetOuterStart(true).y + line;
            }
        }
        // Blocks at the top and inside the class, on both sides.
        EXPECT_GE(blocks, 8);
    }
}

TEST_F(SectionPairingTest, ThreeWayJoinsOneSidedGlobalBlocksOfAStretch)
{
    // Left children: block, section; right children: section, block.
    TCodeFile left({L"// left note", L"void first();"}), right({L"int zz(int);", L"// right note"});
    left.AddFunction(1, 1, 1, L"void first()");
    right.AddFunction(0, 0, 0, L"int zz(int)");
    left.Finish();
    right.Finish();
    auto* leftBlock = new CCodeObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), left.root.get());
    auto* rightBlock = new CCodeObject(COK_LINE_RANGE, CPoint(0, 1), CPoint(0, 1), right.root.get());
    left.root->InsertChildAt(0, leftBlock);
    right.root->AddChild(rightBlock);
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);

    typedef std::vector<std::tuple<int, int, int>> TItems; // left, right, kind
    struct TCase {
        const char* name;
        TItems items;
        TItems joined;
    } cases[] = {
        {"two blocks", {{0, -1, 2}, {-1, 1, 2}}, {{0, 1, 0}}},
        {"right block first", {{-1, 1, 2}, {0, -1, 2}}, {{0, 1, 0}}},
        {"sections of both sides between", {{0, -1, 2}, {1, -1, 2}, {-1, 0, 2}, {-1, 1, 2}},
         {{0, -1, 2}, {1, -1, 2}, {-1, 0, 2}, {-1, 1, 2}}},
        // Only a right section between them: the left block joins the right one.
        {"one side's section between", {{0, -1, 2}, {-1, 0, 2}, {-1, 1, 2}}, {{-1, 0, 2}, {0, 1, 0}}},
        {"a paired item ends the stretch", {{0, -1, 2}, {1, 0, 0}, {-1, 1, 2}}, {{0, -1, 2}, {1, 0, 0}, {-1, 1, 2}}},
        // Several joins in one list: after each the walk goes on with the next item, in
        // a new stretch.
        {"two stretches joined each", {{0, -1, 2}, {-1, 1, 2}, {1, 0, 0}, {-1, 1, 2}, {0, -1, 2}},
         {{0, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"a stretch right after a join", {{0, -1, 2}, {-1, 1, 2}, {0, -1, 2}, {-1, 1, 2}}, {{0, 1, 0}, {0, 1, 0}}},
        {"the block after a join stays", {{0, -1, 2}, {-1, 1, 2}, {-1, 1, 2}}, {{0, 1, 0}, {-1, 1, 2}}},
    };
    for (const TCase& c : cases) {
        CItemEngine engine(LANG_CPP, &left.source, &right.source, &root, 0, true, options);
        for (auto [l, r, k] : c.items)
            engine.Items().emplace_back(l, r, k);
        engine.JoinOneSidedGlobalBlocks();
        TItems joined;
        for (const TDiffItem& item : engine.Items())
            joined.emplace_back(item.left, item.right, item.kind);
        EXPECT_EQ(joined, c.joined) << c.name;
    }
}

TEST_F(SectionPairingTest, LongNamesAreComparedWhole)
{
    TCodeFile left({L"x"}), right({L"x"});
    const std::wstring name(5000, L'n');
    for (TCodeFile* file : {&left, &right}) {
        auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), file->root.get());
        block->SetName(CString((name + L"   tail").c_str()));
        file->root->AddChild(block);
    }
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
    CObjectMatchEngine engine(LANG_CPP, &left.source, &right.source, &root, 0, true, options);
    std::wstring leftText, rightText;
    int score = -1;
    engine.DiffWordsOfLines(0, 0, leftText, rightText, score);
    EXPECT_EQ(leftText, name + L" tail"); // blank runs collapsed
    EXPECT_EQ(rightText, leftText);
    EXPECT_EQ(score, 0);
}

TEST_F(SectionPairingTest, OneSidedBlockAndSectionNextToEachOther)
{
    // A right-only global block followed by a left-only section (the items the matching
    // gives when the right side holds the section's lines only as plain lines): similar
    // enough, the two become one pair; otherwise the block is cut around the lines.
    struct TCase {
        const char* name;
        std::vector<std::wstring> right;
        const char* children;
    } cases[] = {
        {"similar", {L"void f()", L"{", L"  w();", L"}"}, "0-3* 0-3"},
        {"cut", {L"// a", L"// b", L"void f()", L"{", L"  w();", L"}", L"// c"}, "- 0-1 | 0-3* 2-5 | - 6-6"},
    };
    for (const TCase& c : cases) {
        TCodeFile left({L"void f()", L"{", L"  w();", L"}"}), right(c.right);
        left.AddFunction(0, 3, 1, L"void f()");
        left.Finish();
        auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(c.right.size()) - 1),
                                      right.root.get());
        block->SetName(GLOBAL_BLOCK_NAME);
        block->ComputeHashes(right.source);
        right.root->AddChild(block);
        CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        TDiffItemVector items;
        items.emplace_back(-1, 0, DIFF_ONE_SIDE);
        items.emplace_back(0, -1, DIFF_ONE_SIDE);
        root.CreateChildPairs(items);
        EXPECT_EQ(Children(root), c.children) << c.name;
        ExpectLinesCoveredOnce(root, left, right);
    }
}

TEST_F(SectionPairingTest, BlockJoinedWithTheLastRightSectionClosesTheLeftRun)
{
    // A left-only section, a right-only section, then a left block holding the right
    // section's lines: the block joins that right section, so the left section after it
    // must come after the joined pair, not back in the run of left-only pairs.
    TCodeFile left({L"void a()", L"{", L"  one();", L"}", L"int g() { return 1; }", L"", L"void c()", L"{",
                    L"  three();", L"}"});
    TCodeFile right({L"int g() { return 1; }", L""});
    left.AddFunction(0, 3, 1, L"void a()");
    left.AddFunction(6, 9, 7, L"void c()");
    right.AddFunction(0, 1, 0, L"int g()");
    left.Finish();
    right.Finish();
    auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, 4), CPoint(0, 5), left.root.get());
    block->SetName(GLOBAL_BLOCK_NAME);
    block->ComputeHashes(left.source);
    left.root->InsertChildAt(1, block);
    ASSERT_EQ(left.root->GetChildren().size(), 3u);
    ASSERT_EQ(right.root->GetChildren().size(), 1u);
    CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
    TDiffItemVector items;
    items.emplace_back(0, -1, DIFF_ONE_SIDE);
    items.emplace_back(-1, 0, DIFF_ONE_SIDE);
    items.emplace_back(1, -1, DIFF_ONE_SIDE);
    items.emplace_back(2, -1, DIFF_ONE_SIDE);
    root.CreateChildPairs(items);
    EXPECT_EQ(Children(root), "0-3* - | 4-5 0-1* | 6-9* -");
    ExpectLinesCoveredOnce(root, left, right);
}

TEST_F(SectionPairingTest, ParsedFunctionSplitInTwo)
{
    // The second half of work() became a function of its own on the right.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    TCodeFile left({L"void work()", L"{", L"    load();", L"    parse();", L"    check();", L"    store();",
                    L"    report();", L"}"});
    TCodeFile right({L"void work()", L"{", L"    load();", L"    parse();", L"    finish();", L"}", L"",
                     L"void finish()", L"{", L"    check();", L"    store();", L"    report();", L"}"});
    left.ParseCpp(lookup);
    right.ParseCpp(lookup);
    ASSERT_EQ(left.root->GetChildren().size(), 1u);
    ASSERT_EQ(right.root->GetChildren().size(), 2u);
    CCodeObject* work = left.root->GetChildren()[0];
    CCodeObject* rightWork = right.root->GetChildren()[0];
    CCodeObject* finish = right.root->GetChildren()[1];
    auto root = Match(left, right);
    ExpectLinesCoveredOnce(*root, left, right);
    EXPECT_EQ(root->FindPairByObject(work, true)->GetObject(1), rightWork);
    CObjectPair* added = root->FindPairByObject(finish, false);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetObject(0), nullptr);
    root->SetInLineCompare(false);
    root->Run(true);
    EXPECT_EQ(root->FindPairByObject(work, true)->GetStatus(), PAIR_STATUS_CHANGED);
    EXPECT_EQ(added->GetStatus(), PAIR_STATUS_ONE_SIDE);
}

} // namespace


namespace {

std::vector<std::wstring> ReadSourceLines(const std::string& relative)
{
    std::ifstream in(std::string(DYVEX_SOURCE_DIR) + "/" + relative);
    std::vector<std::wstring> lines;
    std::string line;
    while (std::getline(in, line))
        lines.emplace_back(line.begin(), line.end());
    return lines;
}

// Each pair's children show each side's lines in file order, at every depth.
void ExpectChildrenInOrder(const CObjectPair& root, const std::string& what)
{
    std::vector<const CObjectPair*> pending{&root};
    while (!pending.empty()) {
        const CObjectPair* pair = pending.back();
        pending.pop_back();
        int after[2] = {-1, -1};
        for (int i = 0; i < pair->GetChildCount(false); ++i) {
            const CObjectPair* child = pair->GetChildPair(i, false);
            pending.push_back(child);
            for (int side = 0; side < 2; ++side) {
                const CCodeObject* object = child->GetObject(side);
                if (!object)
                    continue;
                EXPECT_GT(object->GetOuterStart(true).y, after[side]) << what << " side " << side << " child " << i;
                after[side] = object->GetOuterEnd(true).y;
            }
        }
    }
}

} // namespace

TEST_F(SectionPairingTest, SeededEditsOfRealSourcesKeepFileOrder)
{
    // Real sources cut into their top-level sections and the lines between them; the
    // right side drops some pieces, moves some later, and both sides gain comment lines
    // between functions.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    const char* files[] = {"diff/ObjectPairBlockCuts.cpp", "diff/ObjectMatchEngine.cpp",
                           "compare/ui/CompareReportSource.cpp", "compare/ui/CodeMergeViewCommands.cpp"};
    for (const char* const& file : files) {
        const std::vector<std::wstring> original = ReadSourceLines(file);
        ASSERT_FALSE(original.empty()) << file;
        TCodeFile parsed(original);
        parsed.ParseCpp(lookup);
        // Pieces: each section's lines and each stretch between sections.
        std::vector<std::vector<std::wstring>> pieces;
        int next = 0;
        auto addPiece = [&](int first, int last) {
            if (first <= last)
                pieces.emplace_back(original.begin() + first, original.begin() + last + 1);
        };
        for (const CCodeObject* child : parsed.root->GetChildren()) {
            addPiece(next, child->GetOuterStart(true).y - 1);
            addPiece(child->GetOuterStart(true).y, child->GetOuterEnd(true).y);
            next = child->GetOuterEnd(true).y + 1;
        }
        addPiece(next, static_cast<int>(original.size()) - 1);
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 random(seed);
            auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
            std::vector<std::wstring> leftLines, rightLines;
            // Even seeds put a whole other source before the left side: a long run of
            // left-only sections and blocks.
            if (seed % 2 == 0) {
                const auto other = ReadSourceLines(files[(&file - files + seed / 2) % std::size(files)]);
                leftLines.insert(leftLines.end(), other.begin(), other.end());
            }
            std::vector<std::vector<std::wstring>> moved;
            int comment = 0;
            auto addComment = [&](std::vector<std::wstring>& lines) {
                lines.push_back(L"// ---- Part " + std::to_wstring(++comment) + L" ----------------------------");
                lines.push_back(L"");
            };
            for (const auto& piece : pieces) {
                if (chance(15))
                    addComment(leftLines);
                leftLines.insert(leftLines.end(), piece.begin(), piece.end());
                if (chance(15))
                    addComment(rightLines);
                if (chance(10))
                    continue; // deleted
                if (chance(10)) {
                    moved.push_back(piece);
                    continue;
                }
                rightLines.insert(rightLines.end(), piece.begin(), piece.end());
                if (!moved.empty() && chance(20)) {
                    rightLines.insert(rightLines.end(), moved.back().begin(), moved.back().end());
                    moved.pop_back();
                }
            }
            for (const auto& piece : moved)
                rightLines.insert(rightLines.end(), piece.begin(), piece.end());
            TCodeFile left(leftLines), right(rightLines);
            left.ParseCpp(lookup);
            right.ParseCpp(lookup);
            auto root = Match(left, right);
            const std::string what = std::string(file) + " seed " + std::to_string(seed);
            ExpectChildrenInOrder(*root, what);
            ExpectLinesCoveredOnce(*root, left, right);
        }
    }
}

namespace {

// Changed lines of the compare as a unified diff counts them: every leaf's rows, a row
// with one side only or two different texts giving one line per side it holds.
int CountChangedLines(const CObjectPair& pair, const TCodeFile& left, const TCodeFile& right)
{
    if (pair.GetChildCount(false) > 0) {
        int count = 0;
        for (int k = 0; k < pair.GetChildCount(false); ++k)
            count += CountChangedLines(*pair.GetChildPair(k, false), left, right);
        return count;
    }
    const CCodeObject* objects[2] = {pair.GetObject(0), pair.GetObject(1)};
    const int starts[2] = {objects[0] ? objects[0]->GetOuterStart(true).y : 0,
                           objects[1] ? objects[1]->GetOuterStart(true).y : 0};
    int count = 0;
    for (const TDiffItem& row : pair.GetRows()) {
        if (row.left >= 0 && row.right >= 0 &&
            std::wstring(left.source.GetLineText(row.left + starts[0])) ==
                std::wstring(right.source.GetLineText(row.right + starts[1])))
            continue;
        count += (row.left >= 0) + (row.right >= 0);
    }
    return count;
}

} // namespace

TEST_F(SectionPairingTest, FileAddedInFrontLeavesTheSameNamedSectionsOfTheOldFile)
{
    // Both files open an unnamed namespace: the one of the file added in front must not
    // take the old file's, or the whole old file shows as rewritten.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    const std::vector<std::wstring> added = {
        L"// frame tests", L"#include <a.h>", L"namespace {", L"int frameHelper(int a)", L"{",
        L"    return a + 1;", L"}", L"}", L"void FrameWraps()", L"{", L"    check(1);", L"}"};
    const std::vector<std::wstring> kept = {
        L"// mark tests", L"#include <b.h>", L"namespace {", L"struct Mark {", L"    int row;", L"};",
        L"int markHelper(int m)", L"{", L"    return m * 2;", L"}", L"}", L"void MarkFills()", L"{",
        L"    check(2);", L"}"};
    std::vector<std::wstring> both = added;
    both.insert(both.end(), kept.begin(), kept.end());
    TCodeFile left(kept);
    TCodeFile right(both);
    auto root = ParseAndMatch(lookup, left, right, 2, 4);
    ASSERT_TRUE(root);
    // The added file stands alone in front; the old one pairs whole with its copy.
    EXPECT_EQ(Children(*root), "- 0-1 | - 2-7* | - 8-11* | 0-1 12-13 | 2-10* 14-22* | 11-14* 23-26*");
    root->SetInLineCompare(false);
    root->Run(true);
    // As a line diff finds it: the added file's lines, nothing else.
    EXPECT_EQ(CountChangedLines(*root, left, right), static_cast<int>(added.size()));
}

TEST_F(SectionPairingTest, FileAddedInFrontOfARunOfSameNamedSections)
{
    // Every file one unnamed namespace: the added one must not shift each old namespace
    // onto the one before its copy.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    auto file = [](int n) {
        const std::wstring id = std::to_wstring(n);
        return std::vector<std::wstring>{L"namespace {", L"int count" + id + L" = " + id + L";", L"int f" + id + L"()",
                                         L"{", L"    return count" + id + L" * " + id + L";", L"}", L"}"};
    };
    std::vector<std::wstring> kept, both = file(0);
    for (int n = 1; n <= 3; ++n) {
        const auto lines = file(n);
        kept.insert(kept.end(), lines.begin(), lines.end());
        both.insert(both.end(), lines.begin(), lines.end());
    }
    TCodeFile left(kept);
    TCodeFile right(both);
    auto root = ParseAndMatch(lookup, left, right, 3, 4);
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(*root), "- 0-6* | 0-6* 7-13* | 7-13* 14-20* | 14-20* 21-27*");
    root->SetInLineCompare(false);
    root->Run(true);
    EXPECT_EQ(CountChangedLines(*root, left, right), 7);
}

TEST_F(SectionPairingTest, FilesAddedInFrontOfTwoSameNamedSectionsBehindAnotherName)
{
    // The old file holds two unnamed namespaces; in front of it come two added files of
    // one unnamed namespace each and a file of a named one. The key diff pairs the old
    // namespaces with the added ones; the second moves to its copy first, and only then
    // has the first room to reach its own.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    auto unnamed = [](const std::wstring& id) {
        return std::vector<std::wstring>{L"namespace {", L"int count" + id + L" = 1;", L"int f" + id + L"()",
                                         L"{", L"    return count" + id + L" * 3;", L"}", L"}"};
    };
    const std::vector<std::wstring> named = {L"namespace tools {", L"int width = 4;", L"}"};
    std::vector<std::wstring> kept = unnamed(L"Old"), both = unnamed(L"Menu");
    const std::vector<std::wstring> second = unnamed(L"Runs"), addedSecond = unnamed(L"Empty");
    kept.insert(kept.end(), second.begin(), second.end());
    both.insert(both.end(), addedSecond.begin(), addedSecond.end());
    both.insert(both.end(), named.begin(), named.end());
    const int added = static_cast<int>(both.size());
    both.insert(both.end(), kept.begin(), kept.end());
    TCodeFile left(kept);
    TCodeFile right(both);
    auto root = ParseAndMatch(lookup, left, right, 2, 5);
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(*root), "- 0-6* | - 7-13* | - 14-16* | 0-6* 17-23* | 7-13* 24-30*");
    root->SetInLineCompare(false);
    root->Run(true);
    EXPECT_EQ(CountChangedLines(*root, left, right), added);
}

// In a three-way run the base's compare with mine comes second and finds the blocks that
// the compare of their with the base gave the base between its sections. Those blocks
// pair with nothing of mine, yet among the keys of the base's children they cut its run
// of unnamed namespaces short: the longest run left paired the base's last two with
// mine's first two, and each file's namespace of the base took the one of the file
// before it in mine (their's line added to the second file then landed in the first).
// The files end with a line end: a block of the empty last line closes both sides.
TEST_F(SectionPairingTest, BaseAgainstMineAfterTheirCompareGaveTheBaseItsBlocks)
{
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    const std::vector<std::wstring> base = {
        L"#include \"a.h\"", L"namespace {", L"const int kSize = 32;", L"} // namespace", L"#include \"b.h\"",
        L"int Fill();", L"namespace {", L"const int kSize = 32;", L"} // namespace", L"namespace {",
        L"const int kSize = 32;", L"} // namespace", L""};
    std::vector<std::wstring> their = base;
    their.insert(their.begin() + 6, L"int Outline();");
    std::vector<std::wstring> mineChangedLast = base;
    mineChangedLast[10] = L"const int kSize = 64;";
    std::vector<std::wstring> mineIncludeInFront = base;
    mineIncludeInFront.insert(mineIncludeInFront.begin(), L"#include \"a0.h\"");
    struct TCase {
        const char* name;
        std::vector<std::wstring> mine;
        const char* children; // of base against mine
    } cases[] = {
        {"mine the same as the base", base, "0-0 0-0 | 1-3* 1-3* | 4-5 4-5 | 6-8* 6-8* | 9-11* 9-11* | 12-12 12-12"},
        {"mine changed the last namespace", mineChangedLast,
         "0-0 0-0 | 1-3* 1-3* | 4-5 4-5 | 6-8* 6-8* | 9-11* 9-11* | 12-12 12-12"},
        {"mine added an include in front", mineIncludeInFront,
         "0-0 0-1 | 1-3* 2-4* | 4-5 5-6 | 6-8* 7-9* | 9-11* 10-12* | 12-12 13-13"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCodeFile theirFile(their), baseFile(base), mineFile(c.mine);
        for (TCodeFile* file : {&theirFile, &baseFile, &mineFile}) {
            file->source.bThreeWay = true;
            file->ParseCpp(lookup);
        }
        ASSERT_EQ(baseFile.root->GetChildren().size(), 3u);
        auto theirPair = Match(theirFile, baseFile);
        auto minePair = Match(baseFile, mineFile);
        EXPECT_EQ(Children(*minePair), c.children);
        ExpectLinesCoveredOnce(*minePair, baseFile, mineFile);
    }
}

TEST_F(SectionPairingTest, SameNameSearchComparesNoMoreLinesThanItsBudget)
{
    // Ten files of one unnamed namespace each, some files of the same kind added in
    // front: the search compares whole namespaces, so the lines it compares, not the
    // pairings it tries, are what it may spend. A few files added are still found; many
    // stop the search at its budget, and the rows still cover every line once.
    CFakeLanguageLookup lookup;
    ASSERT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt")));
    auto file = [](int n) {
        const std::wstring id = std::to_wstring(n);
        std::vector<std::wstring> lines{L"namespace {", L"int f" + id + L"()", L"{"};
        for (int k = 0; k < 12; ++k)
            lines.push_back(L"    step(" + id + L", " + std::to_wstring(k) + L");");
        lines.insert(lines.end(), {L"    return " + id + L";", L"}", L"}"});
        return lines;
    };
    const struct {
        int added;
        bool bFound; // the kept files pair with their copies
    } cases[] = {{1, true}, {3, true}, {30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.added);
        std::vector<std::wstring> kept, both;
        for (int n = 0; n < c.added; ++n) {
            const auto lines = file(100 + n);
            both.insert(both.end(), lines.begin(), lines.end());
        }
        for (int n = 0; n < 10; ++n) {
            const auto lines = file(n);
            kept.insert(kept.end(), lines.begin(), lines.end());
            both.insert(both.end(), lines.begin(), lines.end());
        }
        TCodeFile left(kept);
        TCodeFile right(both);
        left.ParseCpp(lookup);
        right.ParseCpp(lookup);
        ASSERT_EQ(right.root->GetChildren().size(), static_cast<size_t>(10 + c.added));
        CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        CObjectMatchEngine engine(LANG_CPP, &left.source, &right.source, &root, 0, true, options);
        engine.MatchOneLevel();
        const long long budget = CObjectMatchEngine::SameNameSearchBudget(static_cast<int>(kept.size()),
                                                                         static_cast<int>(both.size()));
        EXPECT_GT(engine.GetSameNameSearchLines(), 0);
        EXPECT_LE(engine.GetSameNameSearchLines(), budget);
        ExpectLinesCoveredOnce(root, left, right);
        root.SetInLineCompare(false);
        root.Run(true);
        const int addedLines = static_cast<int>(both.size() - kept.size());
        if (c.bFound)
            EXPECT_EQ(CountChangedLines(root, left, right), addedLines);
        else
            EXPECT_GE(CountChangedLines(root, left, right), addedLines);
    }
}
