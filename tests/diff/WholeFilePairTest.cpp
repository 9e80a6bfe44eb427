// The text compare of two whole files, the path of the compare window and of the
// unattended unified diff, on inputs shaped like real sources: long deletions and
// insertions, boilerplate lines that repeat everywhere, look-alike blocks.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "diff/EngineLineHasher.h"
#include "diff/LineHash.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "FakeMatchEngine.h"
#include "RowsText.h"
#include "parse/CodeObject.h"

namespace {

struct TCounts {
    int deleted = 0;
    int inserted = 0;
    int identical = 0;
    bool operator==(const TCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TCounts& c)
{
    return out << "deleted " << c.deleted << ", inserted " << c.inserted << ", identical " << c.identical;
}

// A pair that splices the refined rows of each block into its rows at once, as a pair
// whose line pairing reads its rows must.
class CSplicingPair : public CObjectPair {
public:
    using CObjectPair::CObjectPair;
    bool IsRefinementBlind() const override { return false; }
};

class WholeFilePairTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};

    // The rows of the two files compared as wholes, as the text-oriented compare runs.
    template <class TPair = CObjectPair>
    TDiffItemVector Compare(const std::vector<std::wstring>& leftLines, const std::vector<std::wstring>& rightLines)
    {
        CVectorLineSource left(leftLines), right(rightLines);
        CCodeObject leftRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, std::max<int>(leftLines.size(), 1) - 1), 0);
        CCodeObject rightRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, std::max<int>(rightLines.size(), 1) - 1), 0);
        TPair root(0, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(&leftRoot, &left, &rightRoot, &right);
        CObjectMatchEngine engine(0, &left, &right, &root, 0, true, options);
        engine.Run(false);
        root.Run(false);
        return root.GetRows();
    }

    static TCounts Count(const TDiffItemVector& rows)
    {
        TCounts c;
        for (const TDiffItem& row : rows) {
            if (row.kind == DIFF_IDENTICAL) {
                ++c.identical;
                continue;
            }
            c.deleted += row.left >= 0;
            c.inserted += row.right >= 0;
        }
        return c;
    }
};

std::vector<std::wstring> Lines(const wchar_t* prefix, int count)
{
    std::vector<std::wstring> lines;
    for (int k = 0; k < count; ++k)
        lines.push_back(prefix + std::to_wstring(k) + L";");
    return lines;
}

void Append(std::vector<std::wstring>& to, const std::vector<std::wstring>& lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
}

// A deletion or insertion longer than the line diff's window of 2000 lines is found as
// one change, and the rest of the file still lines up.
TEST_F(WholeFilePairTest, ChangesLongerThanAWindowKeepTheirPlace)
{
    struct TCase {
        const char* name;
        int head, removed, tail;
    };
    const TCase cases[] = {
        {"2100 lines deleted after 2000", 2000, 2100, 4000},
        {"7381 lines deleted in the middle", 5000, 7381, 6000},
        {"a deletion at the start", 0, 4500, 3000},
        {"a deletion at the end", 3000, 4500, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> longer, shorter;
        Append(longer, Lines(L"head ", c.head));
        Append(longer, Lines(L"removed ", c.removed));
        Append(longer, Lines(L"tail ", c.tail));
        Append(shorter, Lines(L"head ", c.head));
        Append(shorter, Lines(L"tail ", c.tail));
        const TCounts deleted{c.removed, 0, c.head + c.tail};
        EXPECT_EQ(Count(Compare(longer, shorter)), deleted);
        const TCounts inserted{0, c.removed, c.head + c.tail};
        EXPECT_EQ(Count(Compare(shorter, longer)), inserted);
    }
}

// A file that holds the same part twice has no line that occurs once; a long deletion
// in its second copy is still found whole.
TEST_F(WholeFilePairTest, LongDeletionInAPartHeldTwice)
{
    const std::vector<std::wstring> part = Lines(L"part ", 3000);
    std::vector<std::wstring> twice = part, edited = part;
    Append(twice, part);
    edited.insert(edited.end(), part.begin(), part.begin() + 200);
    edited.insert(edited.end(), part.begin() + 2700, part.end());
    const TCounts expected{2500, 0, 3500};
    EXPECT_EQ(Count(Compare(twice, edited)), expected);
}

// Many sources one after another, full of the lines every source has; one long piece
// deleted and a few lines changed here and there: exactly those lines differ.
TEST_F(WholeFilePairTest, LongDeletionAmongRepeatedLines)
{
    std::mt19937 random(4242);
    static const wchar_t* const boilerplate[] = {L"", L"{", L"}", L"    }", L"#include <vector>", L"    return 0;",
                                                 L"namespace {", L"} // namespace", L"#pragma once"};
    std::vector<std::wstring> old;
    int serial = 0;
    while (old.size() < 24000) {
        // One source: a head, then functions of code lines and boilerplate.
        old.push_back(L"// source " + std::to_wstring(serial++));
        old.push_back(L"#pragma once");
        const int length = 300 + static_cast<int>(random() % 900);
        for (int k = 0; k < length; ++k) {
            if (random() % 3 == 0)
                old.push_back(boilerplate[random() % 9]);
            else
                old.push_back(L"    call(" + std::to_wstring(serial) + L", " + std::to_wstring(k) + L");");
        }
    }
    const int cutFrom = 9000, cutCount = 7381;
    std::vector<std::wstring> edited;
    int changed = 0;
    for (int k = 0; k < static_cast<int>(old.size()); ++k) {
        if (k >= cutFrom && k < cutFrom + cutCount)
            continue;
        // Every 1000th line outside the cut is rewritten.
        if (k % 1000 == 500) {
            edited.push_back(L"    changed(" + std::to_wstring(k) + L");");
            ++changed;
            continue;
        }
        edited.push_back(old[k]);
    }
    ASSERT_GT(changed, 5);
    const TCounts expected{cutCount + changed, changed, static_cast<int>(old.size()) - cutCount - changed};
    EXPECT_EQ(Count(Compare(old, edited)), expected);
}

// A pair longer than a window whose second side re-indents some lines (equal keys,
// different texts) and puts in others a twin whose hashes collide with the line it
// replaces: unchanged lines are identical rows, re-indented ones equal only once
// normalised, twins changed, whether or not an ignore option is on.
TEST_F(WholeFilePairTest, ReindentedAndCollidingLinesOfALongPair)
{
    struct TCase {
        const char* name;
        TIgnoreFlags flags;
    };
    const TCase cases[] = {{"no ignore option", 0}, {"case ignored", IGNORE_CASE}};
    // "C!" and "B" followed by U+00A4 hash alike after any common head: 'C' * 131 + '!'
    // equals 'B' * 131 + 0xA4.
    std::vector<std::wstring> left, right;
    int reindented = 0, twins = 0;
    for (int k = 0; k < 3000; ++k) {
        const std::wstring indent = k % 4 == 0 ? L"  " : L"";
        left.push_back(indent + L"item" + std::to_wstring(k) + L"C!");
        if (k % 50 == 7) {
            right.push_back(L"      item" + std::to_wstring(k) + L"C!");
            ++reindented;
        } else if (k % 97 == 11) {
            right.push_back(indent + L"item" + std::to_wstring(k) + L"B\u00a4");
            ++twins;
        } else {
            right.push_back(left.back());
        }
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.GIO = c.flags;
        const TDiffItemVector rows = Compare(left, right);
        int identical = 0, normalised = 0, deleted = 0, inserted = 0;
        CLineTextComparer comparer;
        for (const TDiffItem& row : rows) {
            if (row.kind == DIFF_IDENTICAL) {
                ASSERT_TRUE(row.left >= 0 && row.right >= 0);
                EXPECT_EQ(left[row.left], right[row.right]) << row.left;
                ++identical;
            } else if (row.kind == DIFF_EQUAL_NORMALISED) {
                ASSERT_TRUE(row.left >= 0 && row.right >= 0);
                EXPECT_TRUE(comparer.IsSameKeyText(left[row.left].c_str(), right[row.right].c_str(), c.flags, false))
                    << row.left;
                ++normalised;
            } else {
                deleted += row.left >= 0;
                inserted += row.right >= 0;
            }
        }
        EXPECT_EQ(identical, 3000 - reindented - twins);
        EXPECT_EQ(normalised, reindented);
        EXPECT_EQ(deleted, twins);
        EXPECT_EQ(inserted, twins);
    }
    options.GIO = 0;
}

// A long pair where one side re-indents a block in its place and also holds the block
// as it was at its end. By their texts only the copy at the end matches, which leaves
// the lines after the block unmatched; by their keys the block matches in its place and
// those lines too, so the diff by keys keeps more lines and decides the rows, although
// the lines look alike by their texts elsewhere.
TEST_F(WholeFilePairTest, KeysMatchingAReindentedBlockDecide)
{
    const std::vector<std::wstring> head = Lines(L"head ", 600), block = Lines(L"block ", 1500),
                                    tail = Lines(L"tail ", 100);
    std::vector<std::wstring> plain, both;
    Append(plain, head);
    Append(plain, block);
    Append(plain, tail);
    Append(both, head);
    for (const std::wstring& line : block)
        both.push_back(L"    " + line);
    Append(both, tail);
    Append(both, block);
    for (const bool bothOnRight : {true, false}) {
        SCOPED_TRACE(bothOnRight ? "the right side holds both" : "the left side holds both");
        const TDiffItemVector rows = bothOnRight ? Compare(plain, both) : Compare(both, plain);
        int identical = 0, normalised = 0, oneSided = 0;
        for (const TDiffItem& row : rows) {
            identical += row.kind == DIFF_IDENTICAL;
            normalised += row.kind == DIFF_EQUAL_NORMALISED && row.left == row.right;
            oneSided += (bothOnRight ? row.left : row.right) < 0;
        }
        EXPECT_EQ(identical, 700);
        EXPECT_EQ(normalised, 1500);
        EXPECT_EQ(oneSided, 1500);
    }
}

// Look-alike case blocks: the lines a block shares with the other side stay equal rows.
// The line diff groups the equal lines of each side before it pairs the sides, and the
// lines of one side must be told equal by their own texts for that.
TEST_F(WholeFilePairTest, EqualLinesOfLookAlikeBlocksStayEqual)
{
    struct TCase {
        const char* name;
        std::vector<std::wstring> left, right;
        const char* rows;
    };
    const TCase cases[] = {
        {"a case replaced after its twin",
         {L"    case 1:", L"    {", L"        one();", L"    }", L"    case 2:", L"    {", L"        two();", L"    }"},
         {L"    {", L"        two();", L"    }", L"    case 3:", L"    {", L"        three();", L"    }"},
         "0,_:2 1,_:2 2,_:2 3,_:2 4,_:2 5,0:0 6,1:0 _,2:2 _,3:2 _,4:2 _,5:2 7,6:0"},
        {"braces that repeat on one side", {L"case 2:", L"{", L"{", L"}"}, {L"{", L"}", L"{"},
         "0,_:2 1,_:2 2,0:0 3,1:0 _,2:2"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowsText(Compare(c.left, c.right)), c.rows);
    }
}

// With the character diff on, rows of two lines the compare already found equal are
// not compared again; every row ends as a full pass over all the rows would leave it:
// changed rows with their runs, identical rows without, whatever the ignore options,
// and files that are equal throughout.
TEST_F(WholeFilePairTest, CharacterPassLeavesRowsAsAFullPassWould)
{
    struct TCase {
        const char* name;
        TIgnoreFlags flags;
        bool bSameFiles;
    };
    const TCase cases[] = {
        {"changes", 0, false},
        {"changes, case ignored", IGNORE_CASE, false},
        {"changes, blanks ignored", IGNORE_WHITE_SPACE, false},
        {"equal files", 0, true},
        {"equal files, case ignored", IGNORE_CASE, true},
    };
    std::vector<std::wstring> left, right;
    for (int k = 0; k < 400; ++k) {
        left.push_back(L"    value_" + std::to_wstring(k) + L" = next(" + std::to_wstring(k % 7) + L");");
        if (k % 37 == 5)
            right.push_back(L"    value_" + std::to_wstring(k) + L" = next(" + std::to_wstring(k % 5) + L");");
        else if (k % 41 == 9)
            right.push_back(L"  VALUE_" + std::to_wstring(k) + L" = next(" + std::to_wstring(k % 7) + L");");
        else if (k % 53 != 1)
            right.push_back(left.back());
    }
    auto snapshot = [](const CObjectPair& pair) {
        std::vector<std::tuple<int, int, int, TInlineRunList, TInlineRunList>> rows;
        for (const TDiffItem& row : pair.GetRows())
            rows.emplace_back(row.left, row.right, row.kind, row.leftRuns, row.rightRuns);
        return rows;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.GIO = c.flags;
        const std::vector<std::wstring>& rightLines = c.bSameFiles ? left : right;
        CVectorLineSource leftSource(left), rightSource(rightLines);
        CCodeObject leftRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(left.size()) - 1), 0);
        CCodeObject rightRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(rightLines.size()) - 1), 0);
        CObjectPair root(0, true, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(&leftRoot, &leftSource, &rightRoot, &rightSource);
        CObjectMatchEngine engine(0, &leftSource, &rightSource, &root, 0, true, options);
        engine.Run(false);
        root.Run(false);
        const auto afterRun = snapshot(root);
        int changedWithRuns = 0;
        for (const TDiffItem& row : root.GetRows()) {
            if (row.kind == DIFF_IDENTICAL) {
                EXPECT_FALSE(row.HasRuns(true) || row.HasRuns(false)) << row.left;
            }
            changedWithRuns += row.kind == DIFF_CHANGED && (row.HasRuns(true) || row.HasRuns(false));
        }
        EXPECT_EQ(changedWithRuns > 0, !c.bSameFiles);
        root.ComputeInlineDiffForRows(true, 0, -1);
        EXPECT_EQ(snapshot(root), afterRun);
    }
    options.GIO = 0;
}

// A pair of many changed blocks of every kind, round by round: blocks that keep their
// row count, blocks whose unrelated lines split into more rows, blocks at the very start
// and end, blocks that the size limit leaves alone, and (with bLongLines) lines too long
// for the short-line similarity.
void EditedPair(std::mt19937& random, int round, bool bLongLines, std::vector<std::wstring>& left,
                std::vector<std::wstring>& right)
{
    const wchar_t* words[] = {L"alpha", L"beta", L"gamma", L"delta", L"value", L"count", L"next", L"item"};
    auto line = [&](int k) {
        std::wstring text = L"    " + std::wstring(words[random() % 8]) + L"_" + std::to_wstring(k) + L" = ";
        text += std::wstring(words[random() % 8]) + L"(" + std::to_wstring(random() % 100) + L");";
        return text;
    };
    auto detailed = [](int k) { return L"    // " + std::to_wstring(k * 7919) + L" q z x w v"; };
    left.clear();
    right.clear();
    const int count = 300 + round * 150;
    for (int k = 0; k < count; ++k) {
        left.push_back(line(k));
        if (bLongLines && k % 5 == 0)
            left.back() += std::wstring(300, static_cast<wchar_t>(L'a' + k % 26));
    }
    for (int k = 0; k < count;) {
        const unsigned op = random() % 12;
        const int span = 1 + static_cast<int>(random() % 4);
        if (op == 0 || (round % 2 == 0 && k == 0)) { // replaced by unrelated lines
            for (int j = 0; j < span + static_cast<int>(random() % 3); ++j)
                right.push_back(detailed(k + j));
            k += span;
        } else if (op == 1) { // lines edited a little, and one more
            for (int j = 0; j < span && k < count; ++j, ++k)
                right.push_back(left[static_cast<size_t>(k)] + L" // changed");
            right.push_back(line(count + k));
        } else if (op == 2 && round % 3 == 0) { // a block too big to refine
            for (int j = 0; j < 70; ++j)
                right.push_back(detailed(count * 3 + k + j));
            k += 1;
        } else if (op == 3) {
            k += span; // deleted
        } else {
            right.push_back(left[static_cast<size_t>(k++)]);
        }
    }
    if (round % 2 == 1)
        right.push_back(detailed(-1));
}

std::string RowsWithOrigins(const TDiffItemVector& rows)
{
    std::string text = RowsText(rows);
    for (const TDiffItem& row : rows)
        text += ' ' + std::to_string(row.origin);
    return text;
}

// A text compare rebuilds its rows once for all the refined blocks; the rows are those
// of splicing each block in turn.
TEST_F(WholeFilePairTest, RefinedBlocksGiveTheRowsOfSplicingEachBlock)
{
    std::mt19937 random(2718);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::wstring> left, right;
        EditedPair(random, round, false, left, right);
        const TDiffItemVector once = Compare(left, right);
        const TDiffItemVector each = Compare<CSplicingPair>(left, right);
        ASSERT_EQ(RowsWithOrigins(once), RowsWithOrigins(each)) << "round " << round;
        ASSERT_GT(once.size(), left.size());
    }
}

// The limits of refinement on worker threads for the life of the object.
class CRefineWorkersScope {
public:
    explicit CRefineWorkersScope(int mostWorkers) : m_Before(CBaseMatchEngine::SetRefineWorkerLimits({1, 1, mostWorkers}))
    {
    }
    ~CRefineWorkersScope() { CBaseMatchEngine::SetRefineWorkerLimits(m_Before); }
    CRefineWorkersScope(const CRefineWorkersScope&) = delete;
    CRefineWorkersScope& operator=(const CRefineWorkersScope&) = delete;

private:
    CBaseMatchEngine::TRefineWorkerLimits m_Before;
};

// Blocks refined on worker threads, several at once, get the rows the calling thread
// alone gives them, their origins included, whatever the number of workers.
TEST_F(WholeFilePairTest, BlocksRefinedOnWorkersGiveTheRowsOfOneThread)
{
    std::mt19937 random(1618);
    for (int round = 0; round < 6; ++round) {
        for (const bool bLongLines : {false, true}) {
            std::vector<std::wstring> left, right;
            EditedPair(random, round, bLongLines, left, right);
            TDiffItemVector alone;
            {
                CRefineWorkersScope none(0);
                alone = Compare(left, right);
            }
            for (const int workers : {1, 3}) {
                CRefineWorkersScope some(workers);
                ASSERT_EQ(RowsWithOrigins(Compare(left, right)), RowsWithOrigins(alone))
                    << "round " << round << (bLongLines ? " with long lines" : "") << ", " << workers << " workers";
            }
        }
    }
}

} // namespace
