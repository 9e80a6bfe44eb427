#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "diff/EngineLineHasher.h"
#include "diff/ObjectPair.h"
#include "diff/SectionRepair.h"
#include "diff/SectionSimilarity.h"
#include "FakeMatchEngine.h"
#include "parse/CodeDomain.h"
#include "RowsText.h"

namespace {

// A file of one-line sections built by hand as the parser would: each line is a
// function "void name()", or a global block when the name is empty.
struct TSectionFile {
    CVectorLineSource source;
    CCodeObject root;

    explicit TSectionFile(const std::vector<std::wstring>& names)
        : root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(names.size()) - 1), 0)
    {
        for (const std::wstring& name : names) {
            const int line = static_cast<int>(source.lines.size());
            if (name.empty()) {
                source.lines.push_back(L"int global" + std::to_wstring(line) + L";");
                auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, line), CPoint(0, line), 0);
                block->SetName(GLOBAL_BLOCK_NAME);
                root.AddChild(block);
                continue;
            }
            source.lines.push_back(L"void " + name + L"() {}");
            auto* f = new CCodeDomain(CPoint(0, line), CPoint(0, line), 0, LANG_CPP);
            f->SetName(CString(name.c_str()));
            f->SetSyntaxKind(SK_FUNCTION);
            root.AddChild(f);
        }
        root.AttachChildren(root.GetChildren(), true, true, true);
        root.ComputeChildKeys(root.GetChildren(), 0, source);
    }
    CCodeObject* At(int index) const { return root.GetChildren()[static_cast<size_t>(index)]; }
};

// The objects of a list of pairs, "left/right" with names, "-" for none.
std::string PairsText(const std::vector<std::unique_ptr<CObjectPair>>& pairs)
{
    auto name = [](const CCodeObject* object) -> std::string {
        if (!object)
            return "-";
        std::string text;
        for (const wchar_t* c = object->GetName(); *c; ++c)
            text += static_cast<char>(*c);
        return text == "%GlobalBlock" ? "block" : text;
    };
    std::string text;
    for (const auto& pair : pairs) {
        if (!text.empty())
            text += ' ';
        text += name(pair->GetObject(0)) + "/" + name(pair->GetObject(1));
    }
    return text;
}

class SectionRepairTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(SectionRepairTest, SectionNamesSimilar)
{
    auto domain = [](const wchar_t* name, TSyntaxKind kind) {
        auto object = std::make_unique<CCodeDomain>(CPoint(0, 0), CPoint(0, 0), 0, LANG_CPP);
        object->SetName(name);
        object->SetSyntaxKind(kind);
        return object;
    };
    auto longer = domain(L"computeTotalPrice", SK_FUNCTION);
    auto suffixed = domain(L"computeTotalPrices", SK_FUNCTION);
    auto unrelated = domain(L"zq", SK_FUNCTION);
    auto type = domain(L"computeTotalPrice", SK_TYPE);
    CCodeObject plain(COK_NAMED_SECTION, CPoint(0, 0), CPoint(0, 0), 0);
    plain.SetName(L"computeTotalPrice");

    EXPECT_TRUE(IsSectionNameSimilar(longer.get(), suffixed.get(), options));
    // The same test the names alone get, on the names the sections show.
    EXPECT_EQ(IsSectionNameSimilar(longer.get(), unrelated.get(), options),
              AreSectionNamesSimilar(longer->GetDisplayName(true), unrelated->GetDisplayName(true), options));
    EXPECT_FALSE(IsSectionNameSimilar(longer.get(), unrelated.get(), options));
    // A function and a class of the same name; a plain object.
    EXPECT_FALSE(IsSectionNameSimilar(longer.get(), type.get(), options));
    EXPECT_FALSE(IsSectionNameSimilar(longer.get(), &plain, options));
    options.GenIsMatchGoodNameFunc = false;
    EXPECT_FALSE(IsSectionNameSimilar(longer.get(), longer.get(), options));
}

TEST_F(SectionRepairTest, RangeContentSimilar)
{
    CVectorLineSource left{L"int a = 1;", L"int b = 2;", L"int c = 3;", L"return a;"};
    CVectorLineSource right{L"int a = 1;", L"int b = 2;", L"int c = 3;", L"zzz();"};
    auto similar = [&](int leftFirst, int leftLast, int rightFirst, int rightLast) {
        return IsRangeContentSimilar(0, CPoint(0, leftFirst), CPoint(0, leftLast), CPoint(0, rightFirst),
                                     CPoint(0, rightLast), &left, &right, nullptr, nullptr, options);
    };
    EXPECT_TRUE(similar(0, 2, 0, 2));  // identical rows only: ratio 0
    EXPECT_FALSE(similar(3, 3, 0, 2)); // a line against three unrelated ones
    EXPECT_TRUE(similar(0, 3, 0, 3));  // one differing line in four stays within the limit
}

TEST_F(SectionRepairTest, ObjectsPairedByKeys)
{
    TSectionFile left({L"alpha", L"beta", L""});
    TSectionFile right({L"beta", L"gamma", L""});
    CObjectPair parent(LANG_CPP, false, nullptr, 0, true, true, options);
    parent.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);

    std::vector<CCodeObject*> objects[2];
    std::vector<std::uint32_t> keys[2];
    CObjectPair holder(LANG_CPP, false, nullptr, 0, true, true, options);
    for (int i = 0; i < 3; ++i) {
        holder.SetObjects(left.At(i), right.At(i));
        CollectObjectKey(0, &holder, objects[0], keys[0]);
        CollectObjectKey(1, &holder, objects[1], keys[1]);
    }
    holder.SetObjects(nullptr, nullptr);
    CollectObjectKey(0, &holder, objects[0], keys[0]);
    ASSERT_EQ(objects[0].size(), 3u);
    EXPECT_EQ(keys[0][1], left.At(1)->GetNameKey());
    EXPECT_NE(keys[0][1], 0u);
    EXPECT_EQ(keys[0][2], 0u); // a block
    EXPECT_EQ(keys[0][1], keys[1][0]);

    std::vector<std::unique_ptr<CObjectPair>> pairs;
    PairObjectsByKeys(LANG_CPP, &parent, objects[0], keys[0], objects[1], keys[1], pairs);
    // Equal keys pair, the rest stands alone; blocks at the common end pair as any
    // equal keys do.
    EXPECT_EQ(PairsText(pairs), "alpha/- beta/beta -/gamma block/block");

    // Past a common first section, a lone block between different sections is too weak
    // a run to anchor on: the rest stands alone, left ones first.
    TSectionFile left2({L"beta", L"alpha", L"", L"omega"});
    TSectionFile right2({L"beta", L"gamma", L"", L"delta"});
    std::vector<CCodeObject*> objects2[2];
    std::vector<std::uint32_t> keys2[2];
    for (int i = 0; i < 4; ++i) {
        holder.SetObjects(left2.At(i), right2.At(i));
        CollectObjectKey(0, &holder, objects2[0], keys2[0]);
        CollectObjectKey(1, &holder, objects2[1], keys2[1]);
    }
    pairs.clear();
    PairObjectsByKeys(LANG_CPP, &parent, objects2[0], keys2[0], objects2[1], keys2[1], pairs);
    EXPECT_EQ(PairsText(pairs), "beta/beta alpha/- block/- omega/- -/gamma -/block -/delta");
    for (const auto& pair : pairs) {
        EXPECT_EQ(pair->GetParentPair(), &parent);
        EXPECT_EQ(pair->GetLineSource(true), &left.source);
    }
    EXPECT_EQ(parent.GetChildCount(false), 0);

    pairs.clear();
    PairObjectsByKeys(LANG_CPP, &parent, {}, {}, {}, {}, pairs);
    EXPECT_TRUE(pairs.empty());
}

// Around a manual alignment of the left section of one child with the right section of
// a later one, the sections given up and the one-sided neighbours pair again by name.
TEST_F(SectionRepairTest, NeighboursPairedAgainAroundAnAlignment)
{
    //            0      1      2      3      4      5
    // left:   a      b      c      d             f
    // right:  a             c      d      b      f
    TSectionFile left({L"a", L"b", L"c", L"d", L"f"});
    TSectionFile right({L"a", L"c", L"d", L"b", L"f"});
    CObjectPair parent(LANG_CPP, false, nullptr, 0, true, true, options);
    parent.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);
    bool bOpen = false;
    int at = 0;
    const int pairing[][2] = {{0, 0}, {1, -1}, {2, 1}, {3, 2}, {-1, 3}, {4, 4}};
    for (const auto& p : pairing) {
        parent.AddChildForObjects(LANG_CPP, p[0] < 0 ? nullptr : left.At(p[0]), p[1] < 0 ? nullptr : right.At(p[1]),
                                  bOpen, at);
        bOpen = false;
        at = parent.GetChildCount(false);
    }
    parent.Run(false);
    std::vector<CObjectPair*> children;
    for (int i = 0; i < parent.GetChildCount(false); ++i)
        children.push_back(parent.GetChildPair(i, false));
    ASSERT_EQ(children[1]->GetStatus(), PAIR_STATUS_ONE_SIDE);
    ASSERT_EQ(children[4]->GetStatus(), PAIR_STATUS_ONE_SIDE);

    struct {
        int lo, hi, chosen;
        const char* before;
        int firstIndex;
        const char* after;
        int lastIndex;
    } const cases[] = {
        // Left c with right d: c's right partner and the lone left b look for partners
        // above; d's left and the lone right b below.
        {2, 3, 2, "b/- -/c", 1, "d/- -/b", 4},
        // The chosen left section in the later pair: the other sides give up.
        {2, 3, 3, "b/- c/-", 1, "-/d -/b", 4},
        // From the first child to the last: no runs outside.
        {0, 5, 0, "-/a -/c -/d -/b", -1, "b/- c/- d/- f/-", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        std::vector<std::unique_ptr<CObjectPair>> before, after;
        int firstIndex = -9, lastIndex = -9;
        parent.RepairBefore(c.lo, c.hi, c.chosen, 0, children, before, firstIndex);
        parent.RepairAfter(c.lo, c.hi, c.chosen, 0, children, after, lastIndex);
        EXPECT_EQ(PairsText(before), c.before);
        EXPECT_EQ(firstIndex, c.firstIndex);
        EXPECT_EQ(PairsText(after), c.after);
        EXPECT_EQ(lastIndex, c.lastIndex);
    }
}

// Lines with the classes the lexer gave them.
class CClassedLines : public CVectorLineSource {
public:
    CClassedLines(std::vector<std::wstring> text, std::map<int, int> classes)
        : CVectorLineSource(std::move(text)), m_Classes(std::move(classes))
    {
    }
    int GetLineClass(int line) const override
    {
        auto it = m_Classes.find(line);
        return it == m_Classes.end() ? 0 : it->second;
    }

private:
    std::map<int, int> m_Classes;
};

TEST_F(SectionRepairTest, DeclarationJoinedInFrontOfPairedBraces)
{
    struct TCase {
        const char* name;
        std::wstring leftDeclaration, rightDeclaration;
        TDiffItemVector rows;
        bool bBraces;
        const char* after;
    };
    const std::wstring declaration = L"static int computeTotal(int count, int price, int discount)";
    const std::wstring changed = L"static long computeTotal(int count, int price, int discount)";
    const TCase cases[] = {
        {"left-only then right-only", declaration, changed, {{0, -1, 2}, {-1, 0, 2}}, true, "0,0:3"},
        {"right-only then left-only", declaration, changed, {{-1, 0, 2}, {0, -1, 2}}, true, "0,0:3"},
        {"the braces are no brace lines", declaration, changed, {{0, -1, 2}, {-1, 0, 2}}, false,
         "0,_:2 _,0:2"},
        {"too few words in common", declaration, L"x", {{0, -1, 2}, {-1, 0, 2}}, true, "0,_:2 _,0:2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::map<int, int> classes = c.bBraces ? std::map<int, int>{{1, 9}, {3, 10}} : std::map<int, int>{};
        CClassedLines left({c.leftDeclaration, L"{", L"return count;", L"}"}, classes);
        CClassedLines right({c.rightDeclaration, L"{", L"return count;", L"}"}, classes);
        // Two functions named in their first line, the body from the brace on.
        auto function = [] {
            auto f = std::make_unique<CCodeDomain>(CPoint(0, 0), CPoint(1, 3), 0, LANG_CPP);
            f->SetStartPosition(CPoint(0, 1), false);
            f->SetName(L"computeTotal");
            f->SetSyntaxKind(SK_FUNCTION);
            return f;
        };
        auto leftFunction = function();
        auto rightFunction = function();
        CCodeObject& leftObject = *leftFunction;
        CCodeObject& rightObject = *rightFunction;
        CObjectPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
        pair.SetClaimsLines(false);
        pair.SetObjectsAndSources(&leftObject, &left, &rightObject, &right);
        pair.Run(false);
        ASSERT_GE(pair.GetItemCount(), 3);
        TDiffItemVector rows = c.rows;
        pair.RediffLineRange(0, 1, 0, 1, rows);
        EXPECT_EQ(RowsText(rows), c.after);
    }
}

TEST_F(SectionRepairTest, LineRangesEqualWithBlanksIgnored)
{
    CVectorLineSource left{L"int  a = 1;", L"", L"b();", L"c();"};
    CVectorLineSource right{L"int a = 1;", L"", L"b();", L"d();"};
    CCodeObject leftObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    CCodeObject rightObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    CObjectPair pair(0, false, nullptr, 0, true, true, options);
    pair.SetClaimsLines(false);
    pair.SetObjectsAndSources(&leftObject, &left, &rightObject, &right);
    EXPECT_TRUE(pair.AreLineRangesEqual(0, 2, 0, 2, false));
    EXPECT_FALSE(pair.AreLineRangesEqual(0, 3, 0, 3, false));
    EXPECT_FALSE(pair.AreLineRangesEqual(0, 0, 0, 1, false));
    // Two ranges left out hash alike; only allowed empties count as equal.
    EXPECT_FALSE(pair.AreLineRangesEqual(-1, -1, -1, -1, false));
    EXPECT_TRUE(pair.AreLineRangesEqual(-1, -1, -1, -1, true));
    DWORD leftHash = 1, rightHash = 1;
    pair.HashLineRanges(0, 0, -1, 3, leftHash, rightHash);
    EXPECT_NE(leftHash, 0u);
    EXPECT_EQ(rightHash, 0u);
    // The blanks are ignored only for the hashing.
    EXPECT_EQ(options.GIO, 0u);
}

} // namespace
