#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diff/SequenceDiff.h"
#include "diff/FakeMatchEngine.h"
#include "diff/ReferenceSequenceDiff.h"
#include "diff/RowsText.h"

namespace {

const TSequenceDiffOptions NO_TRIM = SEQDIFF_PREFER_CORNER_RUN;

std::string DiffChars(const std::wstring& a, const std::wstring& b, TSequenceDiffOptions options,
                      bool bCloseness = false, int window = 0, CBaseMatchEngine* pTieBreak = nullptr)
{
    TSequenceDiff<wchar_t> diff(options, bCloseness, 0, window, pTieBreak);
    TDiffItemVector rows;
    diff.DiffInWindows(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(), static_cast<int>(b.size()), 0, rows);
    return RowsText(rows);
}

std::string DiffValues(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
                       TSequenceDiffOptions options)
{
    TSequenceDiff<std::uint32_t> diff(options);
    TDiffItemVector rows;
    diff.DiffInWindows(a.data(), static_cast<int>(a.size()), 0, b.data(), static_cast<int>(b.size()), 0, rows);
    return RowsText(rows);
}

TEST(SequenceDiffTest, CharacterCases)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        TSequenceDiffOptions options;
        bool closeness;
        const char* rows;
    };
    const Case cases[] = {
        {L"", L"", SEQDIFF_DEFAULT_OPTIONS, false, ""},
        {L"", L"abc", SEQDIFF_DEFAULT_OPTIONS, false, "_,0:2 _,1:2 _,2:2"},
        {L"ab", L"", SEQDIFF_DEFAULT_OPTIONS, false, "0,_:2 1,_:2"},
        {L"abcd", L"abxd", SEQDIFF_DEFAULT_OPTIONS, false, "0,0:0 1,1:0 2,2:3 3,3:0"},
        {L"xabcy", L"zabcw", NO_TRIM, false, "0,0:3 1,1:0 2,2:0 3,3:0 4,4:3"},
        // No common element: changed rows paired in order, then the longer side's rest...
        {L"abc", L"defgh", SEQDIFF_DEFAULT_OPTIONS, false, "0,0:3 1,1:3 2,2:3 _,3:2 _,4:2"},
        // ...or all of side 1, then all of side 2.
        {L"abc", L"defgh", SEQDIFF_DEFAULT_OPTIONS | SEQDIFF_ONE_SIDED_UNMATCHED, false,
         "0,_:2 1,_:2 2,_:2 _,0:2 _,1:2 _,2:2 _,3:2 _,4:2"},
        // Two longest runs of equal length: the smaller side-1 start anchors.
        {L"abXcd", L"cdYab", NO_TRIM, false, "_,0:2 _,1:2 _,2:2 0,3:0 1,4:0 2,_:2 3,_:2 4,_:2"},
        // Equal runs in the range before the anchor: the one met first stays unless the
        // other starts no later on both sides...
        {L"pqrQQQQ", L"sqpQQQQ", 0, false, "_,0:2 _,1:2 0,2:0 1,_:2 2,_:2 3,3:0 4,4:0 5,5:0 6,6:0"},
        // ...or, with the closeness rule, lies on a diagonal nearer the range's corner.
        {L"pqrQQQQ", L"sqpQQQQ", 0, true, "0,0:3 1,1:0 2,2:3 3,3:0 4,4:0 5,5:0 6,6:0"},
        // A run at the start corner is preferred to the longest run...
        {L"abcdX", L"aabcd", NO_TRIM, false, "0,0:0 _,1:2 1,2:0 2,3:0 3,4:0 4,_:2"},
        // ...which anchors without the corner bit.
        {L"abcdX", L"aabcd", 0, false, "_,0:2 0,1:0 1,2:0 2,3:0 3,4:0 4,_:2"},
        // A run covering one side of its range exactly ends the split there.
        {L"xxabcyy", L"abc", SEQDIFF_DEFAULT_OPTIONS, false, "0,_:2 1,_:2 2,0:0 3,1:0 4,2:0 5,_:2 6,_:2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiffChars(c.a, c.b, c.options, c.closeness), c.rows) << "a=" << c.a << " b=" << c.b;
}

TEST(SequenceDiffTest, WeakRunAnchorsOnlyAtTheStart)
{
    const TSequenceDiffOptions weak = NO_TRIM | SEQDIFF_WEAK_RUN_RULE;
    // The remainder starts at (0, 0), so the single small element 7 anchors.
    EXPECT_EQ(DiffValues({500, 7, 600}, {700, 7, 800}, weak), "0,0:3 1,1:0 2,2:3");
    // After a trimmed prefix the remainder starts at (1, 1) and the weak run is refused.
    EXPECT_EQ(DiffValues({9, 500, 7, 600}, {9, 700, 7, 800}, weak | SEQDIFF_TRIM_PREFIX),
              "0,0:0 1,1:3 2,2:3 3,3:3");
    // Without the rule the same run anchors.
    EXPECT_EQ(DiffValues({9, 500, 7, 600}, {9, 700, 7, 800}, NO_TRIM | SEQDIFF_TRIM_PREFIX),
              "0,0:0 1,1:3 2,2:0 3,3:3");
    // A run of five small elements is not weak.
    EXPECT_EQ(DiffValues({9, 500, 1, 2, 3, 4, 5, 600}, {9, 700, 1, 2, 3, 4, 5, 800}, weak | SEQDIFF_TRIM_PREFIX),
              "0,0:0 1,1:3 2,2:0 3,3:0 4,4:0 5,5:0 6,6:0 7,7:3");
    // Nor is a short run holding a value above 100.
    EXPECT_EQ(DiffValues({9, 500, 7, 101, 600}, {9, 700, 7, 101, 800}, weak | SEQDIFF_TRIM_PREFIX),
              "0,0:0 1,1:3 2,2:0 3,3:0 4,4:3");
}

TEST(SequenceDiffTest, EngineBreaksTies)
{
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    std::vector<int> asked;
    engine.tieBreak = [&](int la, int ra, int lb, int rb) {
        asked = {la, ra, lb, rb};
        return 1;
    };
    // 'a' (0, 1) is met first; the engine prefers 'b' (1, 0).
    EXPECT_EQ(DiffChars(L"abQQQ", L"baQQQ", 0, false, 0, &engine), "0,_:2 1,0:0 _,1:2 2,2:0 3,3:0 4,4:0");
    EXPECT_EQ(asked, (std::vector<int>{1, 0, 0, 1}));
    // An answer of -1 or 0 leaves the tie to the fixed rule.
    engine.tieBreak = [](int, int, int, int) { return -1; };
    EXPECT_EQ(DiffChars(L"abQQQ", L"baQQQ", 0, false, 0, &engine), "_,0:2 0,1:0 1,_:2 2,2:0 3,3:0 4,4:0");
}

TEST(SequenceDiffTest, WindowEndingInAChangeIsDiffedAgain)
{
    // The first window ends in the change c/x; it is taken back and diffed with the next.
    EXPECT_EQ(DiffChars(L"abcdef", L"abxdef", SEQDIFF_DEFAULT_OPTIONS, false, 3), "0,0:0 1,1:0 2,2:3 3,3:0 4,4:0 5,5:0");
    // Offsets: the rows carry absolute indices.
    TSequenceDiff<wchar_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, 2);
    TDiffItemVector rows;
    const std::wstring a = L"..abcd", b = L"...abxd";
    diff.DiffInWindows(a.c_str(), 6, 2, b.c_str(), 7, 3, rows);
    EXPECT_EQ(RowsText(rows), "2,3:0 3,4:0 4,5:3 5,6:0");
}

TEST(SequenceDiffTest, SyncPointsFormTheLongestAscendingChain)
{
    struct TCase {
        std::vector<std::pair<int, int>> candidates, chain;
    };
    const TCase cases[] = {
        {{}, {}},
        {{{0, 5}}, {{0, 5}}},
        {{{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {1, 1}, {2, 2}}},
        // A moved line (2, 0) loses against the lines that keep their order.
        {{{0, 1}, {1, 2}, {2, 0}, {3, 3}}, {{0, 1}, {1, 2}, {3, 3}}},
        // Of two chains of equal length the one met first.
        {{{0, 1}, {1, 0}}, {{1, 0}}},
        {{{0, 3}, {1, 4}, {2, 0}, {3, 1}, {4, 2}}, {{2, 0}, {3, 1}, {4, 2}}},
    };
    for (const TCase& c : cases) {
        std::vector<TSyncPoint> candidates;
        for (const auto& [a, b] : c.candidates)
            candidates.push_back({a, b});
        std::vector<std::pair<int, int>> chain;
        for (const TSyncPoint& p : LongestAscendingChain(candidates))
            chain.emplace_back(p.index1, p.index2);
        EXPECT_EQ(chain, c.chain);
    }
}

TEST(SequenceDiffTest, DenseInputsGetShorterWindows)
{
    struct TCase {
        double density;
        int window;
    };
    // 3% of the pairs equal is the most a full window of 2000 holds.
    const TCase cases[] = {{0.0, 2000}, {0.02, 2000}, {0.03, 2000}, {0.12, 1000}, {0.22, 738}, {1.0, 346},
                           {100.0, 125}};
    for (const TCase& c : cases)
        EXPECT_EQ(WindowLengthForDensity(2000, c.density * 1e5 * 1e5, 100000, 100000), c.window) << c.density;
}

// A long diff is cut at lines that occur once on each side: a change that spans what
// would be a window's end is still found whole.
TEST(SequenceDiffTest, WindowsEndAtSyncPoints)
{
    // Three windows' worth of unique values, with 7 values deleted across the ends.
    std::vector<std::uint32_t> a, b;
    for (std::uint32_t v = 1000; v < 1030; ++v) {
        a.push_back(v);
        if (v < 1008 || v >= 1015)
            b.push_back(v);
    }
    TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, 5);
    TDiffItemVector rows;
    diff.DiffInWindows(a.data(), 30, 0, b.data(), 23, 0, rows);
    int deleted = 0, identical = 0;
    for (const TDiffItem& row : rows) {
        deleted += row.kind == DIFF_ONE_SIDE && row.left >= 0;
        identical += row.kind == DIFF_IDENTICAL;
    }
    EXPECT_EQ(deleted, 7);
    EXPECT_EQ(identical, 23);
    EXPECT_EQ(rows.size(), 30u);
}

TEST(SequenceDiffTest, LongRunsKeepTheirLength)
{
    // Longer than a 16-bit length could hold, inside an unwindowed diff.
    const int n = 70000;
    std::vector<std::uint32_t> a(n), b(n);
    for (int k = 0; k < n; ++k)
        a[k] = b[k] = static_cast<std::uint32_t>(1000 + k);
    a[0] = 1;
    b[0] = 2;
    a[n - 1] = 3;
    b[n - 1] = 4;
    TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS);
    TDiffItemVector rows;
    diff.DiffInWindows(a.data(), n, 0, b.data(), n, 0, rows);
    ASSERT_EQ(rows.size(), static_cast<size_t>(n));
    EXPECT_EQ(rows.front().kind, DIFF_CHANGED);
    EXPECT_EQ(rows.back().kind, DIFF_CHANGED);
    for (int k = 1; k + 1 < n; ++k)
        ASSERT_EQ(rows[k].kind, DIFF_IDENTICAL) << k;
}

// Elements whose values collide: two texts share every value, and the check tells them apart.
class CTextIdCheck : public IEqualElementCheck {
public:
    CTextIdCheck(const std::vector<int>& ids1, const std::vector<int>& ids2) : m_ids1(ids1), m_ids2(ids2) {}
    bool AreElementsEqual(int side1, int index1, int side2, int index2) const override
    {
        return Id(side1, index1) == Id(side2, index2);
    }

private:
    int Id(int side, int index) const { return side == 1 ? m_ids1[index] : m_ids2[index]; }
    const std::vector<int>& m_ids1;
    const std::vector<int>& m_ids2;
};

TEST(SequenceDiffTest, EqualHashesOfDifferentTextAreNotEqual)
{
    const std::vector<int> ids1 = {1, 2, 3}, ids2 = {1, 5, 3};
    const std::vector<std::uint32_t> v1 = {10, 20, 30}, v2 = {10, 20, 30}; // 2 and 5 collide
    CTextIdCheck check(ids1, ids2);
    TSequenceDiff<std::uint32_t> diff;
    diff.SetEqualElementCheck(&check);
    TDiffItemVector rows;
    diff.DiffInWindows(v1.data(), 3, 0, v2.data(), 3, 0, rows);
    EXPECT_EQ(RowsText(rows), "0,0:0 1,1:3 2,2:0");
}

// A check that shows its lines: lines of equal texts are equal without a call, and only
// where the texts do not decide alone is it asked about lines whose texts differ (here it
// finds equal the lines its keys make equal: the same text but for case).
class CLineRecordCheck : public IEqualElementCheck {
public:
    CLineRecordCheck(const std::vector<CLineInfo>& lines1, const std::vector<CLineInfo>& lines2, bool bTextDecides)
        : m_pLines{&lines1, &lines2}, m_bTextDecides(bTextDecides)
    {
    }
    bool AreElementsEqual(int side1, int index1, int side2, int index2) const override
    {
        ++calls;
        std::wstring a = Text(side1, index1), b = Text(side2, index2);
        if (m_bTextDecides)
            return a == b;
        std::transform(a.begin(), a.end(), a.begin(), ::towlower);
        std::transform(b.begin(), b.end(), b.begin(), ::towlower);
        return a == b;
    }
    bool GetElementLines(TElementLines& lines) const override
    {
        for (int side = 0; side < 2; ++side) {
            lines.lines[side] = m_pLines[side]->data();
            lines.count[side] = static_cast<int>(m_pLines[side]->size());
        }
        lines.bTextDecides = m_bTextDecides;
        return true;
    }
    mutable int calls = 0;

private:
    std::wstring Text(int side, int index) const
    {
        const CLineInfo& line = (*m_pLines[side - 1])[static_cast<size_t>(index)];
        return std::wstring(line.GetText(), static_cast<size_t>(line.GetLength()));
    }
    const std::vector<CLineInfo>* m_pLines[2];
    bool m_bTextDecides;
};

TEST(SequenceDiffTest, ChecksThatShowTheirLinesAreAskedOnlyAboutDifferingTexts)
{
    using namespace std::string_literals;
    // Values collide where texts differ: "b" and "B", and two texts that differ only
    // after a 0 character.
    const std::vector<std::wstring> texts1 = {L"a", L"b", L"x\0one"s, L"c", L"a"};
    const std::vector<std::wstring> texts2 = {L"a", L"B", L"x\0two"s, L"c", L"a"};
    const std::vector<std::uint32_t> v1 = {1, 2, 3, 4, 1}, v2 = {1, 2, 3, 4, 1};
    std::vector<CLineInfo> lines1(texts1.size()), lines2(texts2.size());
    for (size_t i = 0; i < texts1.size(); ++i) {
        lines1[i].SetText(texts1[i].c_str(), static_cast<int>(texts1[i].size()));
        lines2[i].SetText(texts2[i].c_str(), static_cast<int>(texts2[i].size()));
    }
    struct TCase {
        bool bTextDecides;
        const char* rows;
        bool bAsked;
    };
    const TCase cases[] = {
        {true, "0,0:0 1,1:3 2,2:3 3,3:0 4,4:0", false},
        {false, "0,0:0 1,1:0 2,2:3 3,3:0 4,4:0", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.bTextDecides ? "texts decide" : "texts do not decide");
        CLineRecordCheck check(lines1, lines2, c.bTextDecides);
        for (int window : {0, 2}) {
            TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, window);
            diff.SetEqualElementCheck(&check);
            TDiffItemVector rows;
            diff.DiffInWindows(v1.data(), 5, 0, v2.data(), 5, 0, rows);
            EXPECT_EQ(RowsText(rows), c.rows) << "window " << window;
        }
        EXPECT_EQ(check.calls > 0, c.bAsked);
    }
}

// A diff that went through windows hands over the classes it told the elements apart
// by: elements the check finds equal share one, a side-1 element without an equal on
// side 2 has none, colliding values of different texts are apart. Only once, and only
// after a windowed diff.
TEST(SequenceDiffTest, WindowedDiffHandsOverItsClasses)
{
    // Values 7 collide: ids tell their texts apart.
    const std::vector<std::uint32_t> v1 = {1, 7, 2, 3, 7, 9, 4, 5, 6, 1};
    const std::vector<int> ids1 = {1, 70, 2, 3, 71, 9, 4, 5, 6, 1};
    const std::vector<std::uint32_t> v2 = {1, 2, 7, 3, 4, 7, 5, 6, 1, 8};
    const std::vector<int> ids2 = {1, 2, 71, 3, 4, 71, 5, 6, 1, 8};
    CTextIdCheck check(ids1, ids2);
    TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, 4);
    diff.SetEqualElementCheck(&check);
    TDiffItemVector rows;
    diff.DiffInWindows(v1.data(), 10, 0, v2.data(), 10, 0, rows);
    std::vector<int> c1, c2;
    ASSERT_TRUE(diff.TakeWholeClasses(c1, c2));
    ASSERT_EQ(c1.size(), 10u);
    ASSERT_EQ(c2.size(), 10u);
    for (size_t j = 0; j < 10; ++j)
        for (size_t k = 0; k < 10; ++k)
            EXPECT_EQ(c2[j] == c2[k], ids2[j] == ids2[k]) << j << " " << k;
    for (size_t i = 0; i < 10; ++i) {
        const auto equal = std::find(ids2.begin(), ids2.end(), ids1[i]);
        if (equal == ids2.end())
            EXPECT_EQ(c1[i], -1) << i;
        else
            EXPECT_EQ(c1[i], c2[static_cast<size_t>(equal - ids2.begin())]) << i;
    }
    EXPECT_FALSE(diff.TakeWholeClasses(c1, c2));

    TSequenceDiff<std::uint32_t> whole;
    whole.DiffInWindows(v1.data(), 10, 0, v2.data(), 10, 0, rows);
    EXPECT_FALSE(whole.TakeWholeClasses(c1, c2));
}

// Every element of both ranges appears exactly once, in increasing order on each side.
void ExpectCoverage(const TDiffItemVector& rows, int start1, int end1, int start2, int end2)
{
    int next1 = start1, next2 = start2;
    for (const TDiffItem& row : rows) {
        ASSERT_TRUE(row.left >= 0 || row.right >= 0);
        if (row.left >= 0) {
            ASSERT_EQ(row.left, next1++);
        }
        if (row.right >= 0) {
            ASSERT_EQ(row.right, next2++);
        }
        ASSERT_EQ(row.kind == DIFF_ONE_SIDE, row.left < 0 || row.right < 0);
    }
    ASSERT_EQ(next1, end1);
    ASSERT_EQ(next2, end2);
}

template <class T>
void CompareWithReference(const std::vector<T>& a, const std::vector<T>& b, int start1, int start2,
                          TSequenceDiffOptions options, bool closeness, int window, CBaseMatchEngine* pTieBreak,
                          const IEqualElementCheck* pCheck, const std::string& what,
                          const std::vector<int>* known = nullptr)
{
    TSequenceDiff<T> fast(options, closeness, 0, window, pTieBreak);
    TReferenceSequenceDiff<T> reference(options, closeness, 0, window, pTieBreak);
    fast.SetEqualElementCheck(pCheck);
    fast.SetKnownClasses(known);
    reference.SetEqualElementCheck(pCheck);
    TDiffItemVector fastRows, referenceRows;
    fast.DiffInWindows(a.data(), static_cast<int>(a.size()), start1, b.data(), static_cast<int>(b.size()), start2,
                       fastRows);
    reference.DiffInWindows(a.data(), static_cast<int>(a.size()), start1, b.data(), static_cast<int>(b.size()),
                            start2, referenceRows);
    ASSERT_EQ(RowsText(fastRows), RowsText(referenceRows)) << what;
    ExpectCoverage(fastRows, start1, static_cast<int>(a.size()), start2, static_cast<int>(b.size()));
}

template <class T>
std::vector<T> RandomSequence(std::mt19937& rng, int length, int alphabet, bool mixedValues)
{
    std::vector<T> s(length);
    std::uniform_int_distribution<int> pick(0, alphabet - 1);
    for (T& x : s) {
        const int v = pick(rng);
        // Mixed: half the values at or below 100 and half above, for the weak-run rule.
        if (mixedValues)
            x = static_cast<T>(v % 2 ? 1000 + v : 97 + v);
        else
            x = static_cast<T>(L'a' + v);
    }
    return s;
}

// The second sequence as an edit of the first: the shape of real revisions.
template <class T>
std::vector<T> Mutate(std::mt19937& rng, const std::vector<T>& a, int alphabet)
{
    std::vector<T> b;
    std::uniform_int_distribution<int> op(0, 9), pick(0, alphabet - 1);
    for (const T& x : a) {
        switch (op(rng)) {
        case 0: break;                                                  // delete
        case 1: b.push_back(static_cast<T>(L'a' + pick(rng))); break;  // replace
        case 2: b.push_back(x); b.push_back(static_cast<T>(L'a' + pick(rng))); break; // insert
        default: b.push_back(x);
        }
    }
    return b;
}

TEST(SequenceDiffTest, MatchesReferenceOnRandomInputs)
{
    std::mt19937 rng(20240607);
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    // A tie-break that answers every way, deterministically per question.
    engine.tieBreak = [](int la, int ra, int lb, int rb) {
        return static_cast<int>((static_cast<unsigned>(la * 7 + ra * 13 + lb * 17 + rb * 31) >> 2) % 3) - 1;
    };
    const int windows[] = {0, 0, 1, 2, 3, 5, 8};
    for (int iteration = 0; iteration < 6000; ++iteration) {
        const TSequenceDiffOptions opts = static_cast<TSequenceDiffOptions>(iteration % 32);
        const bool closeness = (iteration / 32) % 2;
        const int window = windows[(iteration / 64) % 7];
        CBaseMatchEngine* pTieBreak = (iteration / 7) % 3 == 0 ? &engine : nullptr;
        std::uniform_int_distribution<int> len(0, 30), alpha(1, 6), start(0, 3);
        const int alphabet = alpha(rng);
        std::vector<wchar_t> a = RandomSequence<wchar_t>(rng, len(rng), alphabet, false);
        std::vector<wchar_t> b = iteration % 2 ? Mutate(rng, a, alphabet) : RandomSequence<wchar_t>(rng, len(rng), alphabet, false);
        const int s1 = std::min<int>(start(rng), static_cast<int>(a.size()));
        const int s2 = std::min<int>(start(rng), static_cast<int>(b.size()));
        std::ostringstream what;
        what << "iteration " << iteration;
        CompareWithReference(a, b, s1, s2, opts, closeness, window, pTieBreak, nullptr, what.str());
        if (HasFatalFailure())
            return;

        std::vector<std::uint32_t> va = RandomSequence<std::uint32_t>(rng, len(rng), alphabet * 2, true);
        std::vector<std::uint32_t> vb = iteration % 2 ? Mutate(rng, va, alphabet) : RandomSequence<std::uint32_t>(rng, len(rng), alphabet * 2, true);
        CompareWithReference(va, vb, 0, 0, opts, closeness, window, pTieBreak, nullptr, what.str() + " values");
        if (HasFatalFailure())
            return;

        // Colliding values: every value stands for two texts.
        std::vector<int> ids1(va.size()), ids2(vb.size());
        std::uniform_int_distribution<int> coin(0, 1);
        for (size_t k = 0; k < va.size(); ++k)
            ids1[k] = static_cast<int>(va[k]) * 2 + coin(rng);
        for (size_t k = 0; k < vb.size(); ++k)
            ids2[k] = static_cast<int>(vb[k]) * 2 + coin(rng);
        CTextIdCheck check(ids1, ids2);
        CompareWithReference(va, vb, 0, 0, opts, closeness, window, pTieBreak, &check, what.str() + " collisions");
        if (HasFatalFailure())
            return;

        // Classes known in advance, as the normalised line diff gets them from the exact
        // one: a split of the equal elements, some left unknown. The rows stay the same.
        std::vector<int> known[2];
        std::uniform_int_distribution<int> split(0, 3);
        for (int side = 0; side < 2; ++side) {
            for (int id : side == 0 ? ids1 : ids2) {
                const int part = split(rng);
                known[side].push_back(part == 3 ? -1 : id * 3 + part);
            }
        }
        CompareWithReference(va, vb, 0, 0, opts, closeness, window, pTieBreak, &check, what.str() + " known classes",
                             known);
        if (HasFatalFailure())
            return;
    }
}

// Values and texts (ids) of the two sides where side 1, looked up first at the element
// after the last one it met that occurs once on side 2, could take a wrong class.
struct TFollowingCase {
    const char* name;
    std::vector<std::uint32_t> v1, v2;
    std::vector<int> ids1, ids2;
};

const std::vector<TFollowingCase>& FollowingCases()
{
    static const std::vector<TFollowingCase> cases = {
        // The element after a unique match has the same value as the next, another text.
        {"collision after a match", {10, 20, 30, 40}, {10, 20, 30, 20, 40}, {1, 2, 3, 4}, {1, 5, 3, 2, 4}},
        // A side-1 element whose equal is a repeated side-2 element, then unique ones.
        {"repeated class", {1, 7, 2, 7, 3}, {7, 1, 7, 2, 7, 3}, {1, 7, 2, 7, 3}, {7, 1, 7, 2, 7, 3}},
        // Side 1 runs past the end of side 2.
        {"past the end", {1, 2, 3, 2, 3}, {1, 2, 3}, {1, 2, 3, 2, 3}, {1, 2, 3}},
        // An element missing from side 2 between followed elements.
        {"missing element", {1, 2, 99, 3, 4}, {1, 2, 3, 4}, {1, 2, 99, 3, 4}, {1, 2, 3, 4}},
        // Every value collides; only the texts tell them apart.
        {"all collide", {5, 5, 5, 5}, {5, 5, 5, 5, 5}, {1, 2, 3, 4}, {2, 1, 3, 3, 4}},
        // Texts that share values: of one length differing in their last character, and
        // of two lengths.
        {"same length", {8, 8, 8, 9}, {8, 9, 8, 8}, {100, 101, 100, 7}, {101, 7, 100, 1000}},
    };
    return cases;
}

// There a colliding value of another text, or a repeated element, must not give it the
// wrong class: the rows stay those of the reference.
TEST(SequenceDiffTest, ElementsFollowingTheOtherSideFindTheirOwnClass)
{
    for (const TFollowingCase& c : FollowingCases()) {
        CTextIdCheck check(c.ids1, c.ids2);
        for (const int window : {0, 2})
            CompareWithReference(c.v1, c.v2, 0, 0, SEQDIFF_DEFAULT_OPTIONS, false, window, nullptr, &check,
                                 std::string(c.name) + " window " + std::to_string(window));
    }
}

// The same cases with a check that shows its lines and whose texts decide (the exact
// line diff): the classes are then told from the texts without asking the check, and
// must be the ones the check would give, colliding values of other texts apart, also
// for ranges that start past the first line of each side.
TEST(SequenceDiffTest, ElementsWhoseTextsDecideFindTheClassesTheCheckWouldGive)
{
    auto linesOf = [](const std::vector<int>& ids) {
        std::vector<CLineInfo> lines(ids.size());
        for (size_t k = 0; k < ids.size(); ++k) {
            const std::wstring text = L"line " + std::to_wstring(ids[k]);
            lines[k].SetText(text.c_str(), static_cast<int>(text.size()));
        }
        return lines;
    };
    for (const TFollowingCase& c : FollowingCases()) {
        for (const int start : {0, 1}) {
            // A first element of each side the range leaves out, its text another's.
            std::vector<std::uint32_t> v1 = c.v1, v2 = c.v2;
            std::vector<int> ids1 = c.ids1, ids2 = c.ids2;
            if (start) {
                v1.insert(v1.begin(), v1.front());
                v2.insert(v2.begin(), v2.front());
                ids1.insert(ids1.begin(), ids2.front());
                ids2.insert(ids2.begin(), ids1[1]);
            }
            const std::vector<CLineInfo> lines1 = linesOf(ids1), lines2 = linesOf(ids2);
            CLineRecordCheck check(lines1, lines2, true);
            for (const int window : {0, 2})
                CompareWithReference(v1, v2, start, start, SEQDIFF_DEFAULT_OPTIONS, false, window, nullptr, &check,
                                     std::string(c.name) + " from " + std::to_string(start) + " window " +
                                         std::to_string(window));
        }
    }
}

// The plain rows, taken window by window, are the rows the diff makes, windows taken
// back and diffed again included, and the count of identical ones is theirs.
TEST(SequenceDiffTest, PlainRowsAreTheDiffsRows)
{
    std::mt19937 rng(913);
    const int windows[] = {0, 3, 8, 40};
    for (int iteration = 0; iteration < 400; ++iteration) {
        std::uniform_int_distribution<int> len(0, 300), alpha(2, 12);
        const int alphabet = alpha(rng);
        const auto a = RandomSequence<std::uint32_t>(rng, len(rng), alphabet, true);
        const auto b = Mutate(rng, a, alphabet);
        const TSequenceDiffOptions opts = static_cast<TSequenceDiffOptions>(iteration % 32);
        const int window = windows[iteration % 4];
        TSequenceDiff<std::uint32_t> diff(opts, false, 0, window);
        TDiffItemVector rows;
        diff.DiffInWindows(a.data(), static_cast<int>(a.size()), 0, b.data(), static_cast<int>(b.size()), 0, rows);
        const auto identical = static_cast<size_t>(
            std::count_if(rows.begin(), rows.end(), [](const TDiffItem& row) { return row.kind == DIFF_IDENTICAL; }));
        TSequenceDiff<std::uint32_t> plainDiff(opts, false, 0, window);
        TPlainRowVector plain;
        EXPECT_EQ(plainDiff.DiffInWindowsPlain(a.data(), static_cast<int>(a.size()), 0, b.data(),
                                               static_cast<int>(b.size()), 0, plain),
                  identical)
            << "iteration " << iteration;
        TDiffItemVector rebuilt;
        for (const TPlainRow& row : plain)
            rebuilt.emplace_back(row.left, row.right, row.kind);
        ASSERT_EQ(RowsText(rebuilt), RowsText(rows)) << "iteration " << iteration;
    }
}

// One diff object run over pair after pair, as the text compare runs its exact and its
// normalised diff: each windowed diff builds its class index again after the one before
// gave it back, so its rows are those of a fresh object, whether the pair before held
// few distinct values or more than the first room of the index.
TEST(SequenceDiffTest, ADiffRunAgainGivesTheRowsOfAFreshOne)
{
    struct TCase {
        int length;
        int alphabet;
    };
    const TCase cases[] = {{300, 3}, {6000, 5000}, {500, 2}, {200, 40}, {5000, 4500}, {800, 6}};
    const int window = 100;
    std::mt19937 rng(2814);
    TSequenceDiff<std::uint32_t> reused(SEQDIFF_DEFAULT_OPTIONS, false, 0, window);
    for (const TCase& c : cases) {
        const auto a = RandomSequence<std::uint32_t>(rng, c.length, c.alphabet, true);
        const auto b = Mutate(rng, a, c.alphabet);
        TDiffItemVector rows;
        reused.DiffInWindows(a.data(), static_cast<int>(a.size()), 0, b.data(), static_cast<int>(b.size()), 0, rows);
        TSequenceDiff<std::uint32_t> fresh(SEQDIFF_DEFAULT_OPTIONS, false, 0, window);
        TDiffItemVector expected;
        fresh.DiffInWindows(a.data(), static_cast<int>(a.size()), 0, b.data(), static_cast<int>(b.size()), 0,
                            expected);
        ASSERT_EQ(RowsText(rows), RowsText(expected)) << c.length << " " << c.alphabet;
    }
}

// Rows packed as runs come back as they were, in order, each line and kind its own;
// rows that would not pack into less room are refused and nothing is held.
TEST(SequenceDiffTest, PlainRowsPackedAsRunsComeBackAsTheyWere)
{
    auto rowsText = [](const TPlainRowVector& rows) {
        std::string text;
        for (const TPlainRow& row : rows)
            text += std::to_string(row.left) + "," + std::to_string(row.right) + ":" + std::to_string(row.kind) + " ";
        return text;
    };
    auto identical = [](int left, int right, int count) {
        TPlainRowVector rows;
        for (int k = 0; k < count; ++k)
            rows.push_back({left + k, right + k, DIFF_IDENTICAL});
        return rows;
    };
    auto join = [](std::initializer_list<TPlainRowVector> parts) {
        TPlainRowVector rows;
        for (const TPlainRowVector& part : parts)
            rows.insert(rows.end(), part.begin(), part.end());
        return rows;
    };
    struct TCase {
        const char* name;
        TPlainRowVector rows;
        bool packs;
        size_t runs;
    };
    const TCase cases[] = {
        {"no rows", {}, false, 0},
        {"one row", {{0, 0, DIFF_IDENTICAL}}, false, 0},
        {"one long identical run", identical(0, 0, 50), true, 1},
        {"deleted and inserted lines between identical runs",
         join({identical(0, 0, 20), {{20, -1, DIFF_ONE_SIDE}, {21, -1, DIFF_ONE_SIDE}, {-1, 20, DIFF_ONE_SIDE}},
               identical(22, 21, 20)}),
         true, 4},
        {"a changed pair ends a run though its lines go on",
         join({identical(0, 0, 10), {{10, 10, DIFF_CHANGED}}, identical(11, 11, 10)}), true, 3},
        {"lines that skip start a run", join({identical(0, 0, 10), identical(11, 10, 10), identical(21, 22, 10)}),
         true, 3},
        {"every row its own run", {{0, -1, DIFF_ONE_SIDE}, {-1, 0, DIFF_ONE_SIDE}, {1, -1, DIFF_ONE_SIDE},
                                   {-1, 1, DIFF_ONE_SIDE}, {2, 2, DIFF_CHANGED}, {3, 3, DIFF_IDENTICAL}},
         false, 0},
    };
    for (const TCase& c : cases) {
        CPlainRowRuns runs;
        ASSERT_EQ(runs.Pack(identical(0, 0, 30)), true) << c.name; // held before: replaced
        ASSERT_EQ(runs.Pack(c.rows), c.packs) << c.name;
        EXPECT_EQ(runs.RunCount(), c.runs) << c.name;
        EXPECT_EQ(runs.RowCount(), c.packs ? c.rows.size() : 0) << c.name;
        if (!c.packs)
            continue;
        TPlainRowVector unpacked = {{7, 7, DIFF_IDENTICAL}}; // rows already there stay first
        runs.Unpack(unpacked);
        EXPECT_EQ(rowsText(unpacked), rowsText(join({{{7, 7, DIFF_IDENTICAL}}, c.rows}))) << c.name;
    }
}

TEST(SequenceDiffTest, MatchesReferenceOnLongerRevisions)
{
    std::mt19937 rng(77);
    for (int iteration = 0; iteration < 400; ++iteration) {
        std::uniform_int_distribution<int> len(50, 300), alpha(2, 12);
        const int alphabet = alpha(rng);
        const auto a = RandomSequence<std::uint32_t>(rng, len(rng), alphabet, true);
        const auto b = Mutate(rng, a, alphabet);
        const TSequenceDiffOptions opts = static_cast<TSequenceDiffOptions>(iteration % 32);
        CompareWithReference(a, b, 0, 0, opts, iteration % 3 == 0, iteration % 4 == 0 ? 40 : 0, nullptr, nullptr,
                             "iteration " + std::to_string(iteration));
        if (HasFatalFailure())
            return;
    }
}

// Few distinct values over long sequences: most ranges of the split hold long runs, and
// the small ones between anchors hold only short runs, many of them weak, some of them
// parts of long runs cut at the range's bounds; ties go to the engine.
TEST(SequenceDiffTest, MatchesReferenceOnDenseLongInputs)
{
    std::mt19937 rng(4242);
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    engine.tieBreak = [](int la, int ra, int lb, int rb) {
        return static_cast<int>((static_cast<unsigned>(la * 5 + ra * 11 + lb * 19 + rb * 23) >> 1) % 3) - 1;
    };
    for (int iteration = 0; iteration < 300; ++iteration) {
        std::uniform_int_distribution<int> len(60, 220), alpha(1, 4);
        const int alphabet = alpha(rng);
        const auto a = RandomSequence<std::uint32_t>(rng, len(rng), alphabet, true);
        auto b = iteration % 3 ? Mutate(rng, a, alphabet) : RandomSequence<std::uint32_t>(rng, len(rng), alphabet, true);
        if (iteration % 5 == 0) // a repeated block: long runs on other diagonals too
            b.insert(b.begin() + static_cast<long>(b.size() / 2), a.begin(), a.begin() + static_cast<long>(a.size() / 3));
        const TSequenceDiffOptions opts = static_cast<TSequenceDiffOptions>(iteration % 32);
        CompareWithReference(a, b, 0, 0, opts, (iteration / 32) % 2 == 1, iteration % 7 == 0 ? 50 : 0,
                             iteration % 2 ? &engine : nullptr, nullptr, "iteration " + std::to_string(iteration));
        if (HasFatalFailure())
            return;
    }
}

// Long stretches of few distinct values with rare edits (blank lines and lone braces):
// runs long enough to be found a block of rows at a time, ranges between them that look
// again with shorter blocks, and small ranges that take all their runs.
TEST(SequenceDiffTest, MatchesReferenceOnRepetitiveLongInputs)
{
    struct TCase {
        int length;
        int alphabet;
        int editsPerThousand;
        int window;
    };
    const TCase cases[] = {
        {400, 2, 10, 0},  {700, 3, 10, 0},   {1200, 5, 10, 0},  {900, 6, 30, 0},  {1000, 4, 5, 300},
        {1500, 5, 10, 400}, {600, 1, 20, 0}, {1100, 3, 60, 0},  {800, 5, 2, 200}, {1300, 6, 15, 500},
    };
    std::mt19937 rng(777);
    TCompareOptions options;
    CFakeMatchEngine engine(options);
    engine.tieBreak = [](int la, int ra, int lb, int rb) {
        return static_cast<int>((static_cast<unsigned>(la * 7 + ra * 13 + lb * 17 + rb * 29) >> 2) % 3) - 1;
    };
    int caseIndex = 0;
    for (const TCase& c : cases) {
        for (int variant = 0; variant < 4; ++variant) {
            const auto a = RandomSequence<std::uint32_t>(rng, c.length, c.alphabet, true);
            std::vector<std::uint32_t> b;
            std::uniform_int_distribution<int> edit(0, 999), op(0, 2), pick(0, c.alphabet - 1);
            for (const std::uint32_t x : a) {
                if (edit(rng) >= c.editsPerThousand) {
                    b.push_back(x);
                    continue;
                }
                const int k = op(rng);
                if (k >= 1)
                    b.push_back(static_cast<std::uint32_t>(pick(rng) % 2 ? 1000 + pick(rng) : 97 + pick(rng)));
                if (k == 2)
                    b.push_back(x);
            }
            // Trimmed with and without the weak-run rule, untrimmed, and with closeness.
            const TSequenceDiffOptions opts = variant == 2 ? SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_WEAK_RUN_RULE
                                              : SEQDIFF_DEFAULT_OPTIONS | (variant % 2 ? SEQDIFF_WEAK_RUN_RULE : 0);
            CompareWithReference(a, b, 0, 0, opts,
                                 variant == 3, c.window, variant >= 2 ? &engine : nullptr, nullptr,
                                 "case " + std::to_string(caseIndex) + " variant " + std::to_string(variant));
            if (HasFatalFailure())
                return;
        }
        ++caseIndex;
    }
}

std::vector<std::wstring> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::wstring> lines;
    std::string line;
    while (std::getline(in, line))
        lines.emplace_back(line.begin(), line.end());
    return lines;
}

std::vector<std::uint32_t> Hashes(const std::vector<std::wstring>& lines)
{
    std::vector<std::uint32_t> h;
    for (const std::wstring& line : lines) {
        std::uint32_t x = 0;
        for (wchar_t c : line) {
            if (c != L' ' && c != L'\t')
                x = x * 131 + static_cast<std::uint32_t>(c);
        }
        h.push_back(x & 0x7fffffff);
    }
    return h;
}

// Real revisions: source files of this repository against each other, as line hashes
// under the options the line compare uses, and their lines as characters.
// More distinct values than the first value table holds: the table moves to its full
// size while classes are being built, values that collide stay apart by their texts,
// and the rows are those of the reference. The longer rounds hold more classes and
// more sync candidates than the first room made for them, which grows once on the way.
TEST(SequenceDiffTest, MatchesReferenceOnManyDistinctValues)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < 4; ++round) {
        const int length = round < 3 ? 3000 : 6000;
        std::vector<int> ids1, ids2;
        for (int k = 0; k < length; ++k)
            ids1.push_back(k);
        std::uniform_int_distribution<int> pick(0, 99);
        for (int id : ids1) {
            const int roll = pick(rng);
            if (roll < 3)
                continue; // deleted
            ids2.push_back(roll < 6 ? 10000 + id : id); // changed
            if (roll == 99)
                ids2.push_back(20000 + id); // inserted
        }
        // Every 2500 ids (5000 in the longer round) share their values: texts that collide.
        const int values = length / 6 * 5;
        std::vector<std::uint32_t> v1, v2;
        for (int id : ids1)
            v1.push_back(static_cast<std::uint32_t>(id % values));
        for (int id : ids2)
            v2.push_back(static_cast<std::uint32_t>(id % values));
        CTextIdCheck check(ids1, ids2);
        for (int window : {0, 700})
            CompareWithReference(v1, v2, 0, 0, SEQDIFF_DEFAULT_OPTIONS, false, window, nullptr, &check,
                                 "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

TEST(SequenceDiffTest, MatchesReferenceOnRealFiles)
{
    const std::string base = std::string(DYVEX_SOURCE_DIR) + "/platform/base/";
    const char* pairs[][2] = {{"String.cpp", "StringFormat.cpp"}, {"FileApi.cpp", "File.cpp"},
                              {"Registry.cpp", "RegistryStore.cpp"}, {"CodePage.cpp", "Utf16.cpp"}};
    for (auto& pair : pairs) {
        const auto lines1 = ReadLines(base + pair[0]);
        const auto lines2 = ReadLines(base + pair[1]);
        ASSERT_FALSE(lines1.empty()) << pair[0];
        const auto h1 = Hashes(lines1), h2 = Hashes(lines2);
        for (int window : {0, 50, 2000}) {
            for (TSequenceDiffOptions opts : {SEQDIFF_DEFAULT_OPTIONS | SEQDIFF_WEAK_RUN_RULE, SEQDIFF_DEFAULT_OPTIONS,
                                              SEQDIFF_WEAK_RUN_RULE | SEQDIFF_ONE_SIDED_UNMATCHED}) {
                CompareWithReference(h1, h2, 0, 0, opts, false, window, nullptr, nullptr, pair[0]);
                if (HasFatalFailure())
                    return;
            }
        }
        const size_t n = std::min<size_t>(std::min(lines1.size(), lines2.size()), 200);
        for (size_t k = 0; k < n; ++k) {
            const std::vector<wchar_t> a(lines1[k].begin(), lines1[k].end());
            const std::vector<wchar_t> b(lines2[k].begin(), lines2[k].end());
            CompareWithReference(a, b, 0, 0, SEQDIFF_DEFAULT_OPTIONS, true, 0, nullptr, nullptr, "chars");
            CompareWithReference(a, b, 0, 0, 0, true, 0, nullptr, nullptr, "chars untrimmed");
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
