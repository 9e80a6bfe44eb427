/*
 * Checks how a CObjectPair turns two texts into rows, blocks and a status, and what follows from
 * them: line ownership, the status of a parent, brace alignment and the layout into screen lines.
 * Tests of the compare build a line source and a code object for each side, hand them to a pair
 * and run it. Tests of a single later step skip the run and write the rows or the status
 * themselves through a derived class. Sources and objects reach a pair as plain pointers and stay
 * owned by the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "diff/EngineLineHasher.h"
#include "diff/LineHash.h"
#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"
#include "FakeMatchEngine.h"
#include "parse/CodeDomain.h"

namespace {

// Lines with the owner pair each text line records.
class COwnedLineSource : public CVectorLineSource {
public:
    explicit COwnedLineSource(std::vector<std::wstring> text) : CVectorLineSource(std::move(text))
    {
        // Sized from the base's lines, because text has already been moved from by the time this
        // body runs.
        owners.assign(lines.size(), nullptr);
    }
    CObjectPair* GetLineOwner(int line) const override
    {
        return line >= 0 && line < static_cast<int>(owners.size()) ? owners[line] : nullptr;
    }
    void SetLineOwner(int line, CObjectPair* pPair) override
    {
        if (line >= 0 && line < static_cast<int>(owners.size()))
            owners[line] = pPair;
    }
    // Plain pointers that own nothing. A pair that claimed lines has to withdraw its claim when it
    // dies, or the entry would point at freed memory; DeadPairsLeaveNoOwners looks at exactly
    // that.
    std::vector<CObjectPair*> owners;
};

// Lines count from the start of the pair's object, and -1 stands for no line on that side. The
// kinds are written as numbers in the cases: 0 for equal lines, 1 for lines equal after
// normalisation, 2 for a line on one side and 3 for a changed pair.
struct TRowExpect {
    int left, right, kind;
};

void ExpectRows(const CObjectPair& pair, const std::vector<TRowExpect>& expected)
{
    const TDiffItemVector& rows = pair.GetRows();
    // A failed ASSERT leaves this helper but not the test that called it; it is here to keep the
    // loop from reading past the shorter list.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].left, expected[i].left) << "row " << i;
        EXPECT_EQ(rows[i].right, expected[i].right) << "row " << i;
        EXPECT_EQ(rows[i].kind, expected[i].kind) << "row " << i;
    }
}

// The end line is inclusive, hence the minus one: three lines give the range 0 to 2. An empty
// source would end at line -1. The caller must keep the result, as the pairs get its bare pointer.
std::unique_ptr<CCodeObject> WholeFile(const CVectorLineSource& source)
{
    return std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0),
                                         CPoint(0, static_cast<int>(source.lines.size()) - 1), 0);
}

class ObjectPairCompareTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(ObjectPairCompareTest, TextCompareOfTwoFiles)
{
    struct TCase {
        const char* name;
        std::vector<std::wstring> left, right;
        TIgnoreFlags gio;
        std::vector<TRowExpect> rows;
        TPairStatus status;
        size_t blocks;
    };
    const TCase cases[] = {
        {"identical", {L"a", L"b"}, {L"a", L"b"}, 0, {{0, 0, 0}, {1, 1, 0}}, PAIR_STATUS_IDENTICAL, 0},
        {"one changed line", {L"a", L"b", L"c"}, {L"a", L"x", L"c"}, 0,
         {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}}, PAIR_STATUS_CHANGED, 1},
        {"inserted line", {L"a", L"c"}, {L"a", L"b", L"c"}, 0, {{0, 0, 0}, {-1, 1, 2}, {1, 2, 0}},
         PAIR_STATUS_CHANGED, 1},
        // Blanks ignored: the line hashes see the same characters.
        {"white space only", {L"int  a;", L"b"}, {L"int a;", L"b"}, IGNORE_WHITE_SPACE, {{0, 0, 0}, {1, 1, 0}},
         PAIR_STATUS_IDENTICAL, 0},
        // A trailing blank drops out of the line key only: equal after normalisation.
        {"trailing blank", {L"a b ", L"c"}, {L"a b", L"c"}, 0, {{0, 0, 1}, {1, 1, 0}}, PAIR_STATUS_CHANGED, 1},
        // Lines that differ only after a 0 character differ, under any option.
        {"after a zero", {L"a", std::wstring(L"b\0one", 5), L"c"}, {L"a", std::wstring(L"b\0two", 5), L"c"}, 0,
         {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}}, PAIR_STATUS_CHANGED, 1},
        {"after a zero, blanks ignored", {L"a", std::wstring(L"b\0one", 5)}, {L"a", std::wstring(L"b\0two", 5)},
         IGNORE_WHITE_SPACE, {{0, 0, 0}, {1, 1, 3}}, PAIR_STATUS_CHANGED, 1},
        {"only a zero", {L"a", std::wstring(1, L'\0'), L"c"}, {L"a", L"", L"c"}, 0,
         {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}}, PAIR_STATUS_CHANGED, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.GIO = c.gio;
        COwnedLineSource left(c.left), right(c.right);
        auto leftObject = WholeFile(left);
        auto rightObject = WholeFile(right);
        CObjectPair root(0, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
        root.Run(false);
        ExpectRows(root, c.rows);
        EXPECT_EQ(root.GetBlocks().size(), c.blocks);
        EXPECT_EQ(root.GetStatus(), c.status);
    }
}

// A compare past its time-out stops refining and still leaves every line on exactly one
// row, in order on each side, with blocks over every differing row.
TEST_F(ObjectPairCompareTest, TimedOutCompareIsStillComplete)
{
    std::vector<std::wstring> a, b;
    for (int i = 0; i < 40; ++i) {
        a.push_back(L"int value" + std::to_wstring(i) + L" = " + std::to_wstring(i) + L";");
        b.push_back(L"int value" + std::to_wstring(i) + L" = " + std::to_wstring(i * 7 % 40) + L";");
    }
    COwnedLineSource left(a), right(b);
    auto leftObject = WholeFile(left);
    auto rightObject = WholeFile(right);
    CFakeCompareClock clock;
    CFakeClockScope clockScope(clock);
    for (bool timedOut : {false, true}) {
        SCOPED_TRACE(timedOut ? "timed out" : "in time");
        // The compare's time scope opens first and the fake clock moves afterwards, so the run
        // starts with its time already used up. No real waiting is involved.
        CCompareTimeScope compare;
        if (timedOut)
            clock.now += 100;
        CObjectPair root(0, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
        root.Run(false);
        // Each counter holds the line that must come next on its side. A line skipped, repeated or
        // out of order fails at its row, and the totals of 40 after the loop catch lines missing
        // at the end.
        int nextLeft = 0, nextRight = 0;
        for (const TDiffItem& row : root.GetRows()) {
            if (row.left >= 0) {
                EXPECT_EQ(row.left, nextLeft++);
            }
            if (row.right >= 0) {
                EXPECT_EQ(row.right, nextRight++);
            }
        }
        EXPECT_EQ(nextLeft, 40);
        EXPECT_EQ(nextRight, 40);
        // leftCount is taken as a number of rows, so a right-only row has to count in it as well.
        // A differing row left out of the blocks makes the first sum too small; rows with ignore
        // flags are not expected there.
        int inBlocks = 0, differing = 0;
        for (const TDiffBlock& block : root.GetBlocks())
            inBlocks += block.leftCount;
        for (const TDiffItem& row : root.GetRows())
            differing += row.kind != DIFF_IDENTICAL && row.ignoreFlags == 0;
        EXPECT_EQ(inBlocks, differing);
        EXPECT_EQ(root.GetStatus(), PAIR_STATUS_CHANGED);
    }
}

TEST_F(ObjectPairCompareTest, EqualHashesOfDifferentTextsAreNotIdentical)
{
    // Two one-line texts whose line and content hashes collide.
    ASSERT_EQ(HashLine(L"Bx", 0, 0), HashLine(L"A\u00fb", 0, 0));
    // The two texts only serve as long as their hashes collide. The assertion above stops the test
    // if a change of the hash ends that, instead of letting it pass on an ordinary difference.
    COwnedLineSource left({L"Bx"}), right({L"A\u00fb"});
    auto leftObject = WholeFile(left);
    auto rightObject = WholeFile(right);
    CObjectPair root(0, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
    root.Run(false);
    EXPECT_NE(root.GetStatus(), PAIR_STATUS_IDENTICAL);
    ASSERT_FALSE(root.GetRows().empty());
    EXPECT_NE(root.GetRows()[0].kind, DIFF_IDENTICAL);
    EXPECT_EQ(root.GetLinePairKind(0, 0), DIFF_CHANGED);
}

TEST_F(ObjectPairCompareTest, LinesMapToRowsThroughTheObjectStart)
{
    COwnedLineSource left(std::vector<std::wstring>(20, L"x")), right(std::vector<std::wstring>(20, L"y"));
    CCodeObject leftObject(COK_LINE_RANGE, CPoint(0, 10), CPoint(0, 12), 0);
    CCodeObject rightObject(COK_LINE_RANGE, CPoint(0, 5), CPoint(0, 7), 0);
    class CRowsPair : public CObjectPair {
    public:
        using CObjectPair::CObjectPair;
        TDiffItemVector& Rows() { return m_Rows; }
    } pair(0, false, nullptr, 0, true, true, options);
    pair.SetObjectsAndSources(&leftObject, &left, &rightObject, &right);
    pair.Rows() = {{0, 0, 0}, {1, -1, 2}, {2, 1, 3}, {-1, 2, 2}};
    pair.SetFirstRow(4, false);
    EXPECT_EQ(pair.LineToRow(1, 7), 4 + 3);
    EXPECT_EQ(pair.LineToRow(0, 11), 4 + 1);
    EXPECT_EQ(pair.RowToLine(0, 4 + 3), -1);
    EXPECT_EQ(pair.RowToLine(1, 4 + 2), 6);
    EXPECT_EQ(pair.RowToLine(0, 4 + 9), -1); // outside the pair
    EXPECT_EQ(pair.LineToRow(0, 30), -1);
    int l = 0, r = 0;
    pair.ToBufferLines(2, 1, l, r);
    EXPECT_EQ(l, 12);
    EXPECT_EQ(r, 6);
    // Without a left object there is no start to count from, so the left side answers -1 in both
    // directions although the rows still hold left lines.
    pair.SetObject(0, nullptr);
    EXPECT_EQ(pair.LineToRow(0, 11), -1);
    EXPECT_EQ(pair.RowToLine(0, 4), -1);
}

TEST_F(ObjectPairCompareTest, DeadPairsLeaveNoOwners)
{
    COwnedLineSource left({L"a", L"b", L"c"}), right({L"a", L"x", L"c"});
    auto leftObject = WholeFile(left);
    auto rightObject = WholeFile(right);
    auto root = std::make_unique<CObjectPair>(0, false, nullptr, 0, true, true, options);
    root->SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
    root->Run(false);
    for (CObjectPair* owner : left.owners)
        EXPECT_EQ(owner, root.get());

    // A range pair only scores: the lines stay with the pair that shows them.
    {
        TRangePair range = CreateRangePair(0, CPoint(0, 0), CPoint(0, 1), CPoint(0, 0), CPoint(0, 1), &left,
                                           &right, nullptr, nullptr, 25, options);
        ExpectRows(*range.pPair, {{0, 0, 0}, {1, 1, 3}});
    }
    for (CObjectPair* owner : right.owners)
        EXPECT_EQ(owner, root.get());

    // A pair that did claim and dies gives its lines back; the next reader finds no
    // freed pair (ASan checks the reading).
    {
        CObjectPair temporary(0, false, nullptr, 0, true, true, options);
        temporary.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
        temporary.Run(false);
        // The later run took the lines over from root. When this pair dies they go to null, not
        // back to root: the earlier claim isn't remembered.
        EXPECT_EQ(left.owners[1], &temporary);
    }
    for (CObjectPair* owner : left.owners)
        EXPECT_EQ(owner, nullptr);

    // Claims the lines again, so that the reset has something to clear; after the block above the
    // owners are null already, and the last check would pass by itself.
    root->Run(false);
    root.reset();
    for (CObjectPair* owner : right.owners)
        EXPECT_EQ(owner, nullptr);
}

// Two versions of a small file with three functions: one edited, one unchanged, and
// one that exists only on the right.
struct TSectionFile {
    // Must stay ahead of root: members are built in declaration order, and root's end line is read
    // from the stored lines after they have been moved in.
    COwnedLineSource source;
    CCodeObject root;
    std::vector<CCodeDomain*> functions;

    TSectionFile(std::vector<std::wstring> lines, const std::vector<std::pair<int, int>>& ranges)
        : source(std::move(lines)),
          root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, static_cast<int>(source.lines.size()) - 1), 0)
    {
        for (auto [first, last] : ranges) {
            auto* f = new CCodeDomain(CPoint(0, first), CPoint(1, last), 0, LANG_CPP);
            f->SetStartPosition(CPoint(0, first + 1), false);
            // The name is the text of the header line. No child keys are computed here, as most
            // users pair the sections by hand; the range test at the end, which needs hashes, asks
            // for them itself.
            f->SetName(CString(source.lines[first].c_str()));
            root.AddChild(f);
            functions.push_back(f);
        }
        root.AttachChildren(root.GetChildren(), true, true, true);
    }
};

TEST_F(ObjectPairCompareTest, RunComparesChildrenAndTakesTheirStatus)
{
    TSectionFile left({L"void f()", L"{", L"  a();", L"}", L"void g()", L"{", L"  b();", L"}"}, {{0, 3}, {4, 7}});
    TSectionFile right({L"void f()", L"{", L"  a2();", L"}", L"void g()", L"{", L"  b();", L"}", L"void h()", L"{",
                        L"}"},
                       {{0, 3}, {4, 7}, {8, 10}});
    CObjectPair root(LANG_CPP, true, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);
    bool open = false;
    int at = 0;
    CObjectPair* f = root.AddChildForObjects(LANG_CPP, left.functions[0], right.functions[0], open, at);
    CObjectPair* g = root.AddChildForObjects(LANG_CPP, left.functions[1], right.functions[1], open, at);
    CObjectPair* h = root.AddChildForObjects(LANG_CPP, nullptr, right.functions[2], open, at);
    root.SetInLineCompare(false);
    root.Run(true);

    ExpectRows(*f, {{0, 0, 0}, {1, 1, 0}, {2, 2, 3}, {3, 3, 0}});
    EXPECT_EQ(f->GetStatus(), PAIR_STATUS_CHANGED);
    EXPECT_EQ(g->GetStatus(), PAIR_STATUS_IDENTICAL);
    ExpectRows(*h, {{-1, 0, 2}, {-1, 1, 2}, {-1, 2, 2}});
    EXPECT_EQ(h->GetStatus(), PAIR_STATUS_ONE_SIDE);
    EXPECT_EQ(root.GetStatus(), PAIR_STATUS_CHANGED);
    // Each leaf owns its own lines.
    EXPECT_EQ(right.source.owners[2], f);
    EXPECT_EQ(right.source.owners[6], g);
    EXPECT_EQ(right.source.owners[9], h);
    // Runs on demand, in buffer-line terms of the row.
    const TInlineRunList* runs = f->GetInlineRuns(1, f->GetFirstRow(true) + 2);
    // The run above had the in-line compare switched off, so these runs come from the request
    // itself. The request takes a row counted from the top and not from the pair, which is why the
    // first row is added to entry 2, the changed body.
    ASSERT_NE(runs, nullptr);
    EXPECT_FALSE(runs->empty());
    EXPECT_TRUE(f->IsSectionPair());
    EXPECT_FALSE(root.IsSectionPair());
}

TEST_F(ObjectPairCompareTest, MovedSectionsBecomeIdentical)
{
    struct TCase {
        const char* name;
        std::wstring movedBody;
        TIgnoreFlags gio;
        TPairStatus moved;
        TPairStatus root;
    };
    // f and g swap places. An unchanged f turns both of its one-sided pairs identical, while an
    // edited body or a cleared option leaves them one-sided. The root then becomes one-sided and
    // not changed, since its other child is identical.
    const TCase cases[] = {
        {"moved unchanged", L"  a();", IGNORE_MOVED_SECTIONS, PAIR_STATUS_IDENTICAL, PAIR_STATUS_IDENTICAL},
        {"moved and edited", L"  a2();", IGNORE_MOVED_SECTIONS, PAIR_STATUS_ONE_SIDE, PAIR_STATUS_ONE_SIDE},
        {"option off", L"  a();", 0, PAIR_STATUS_ONE_SIDE, PAIR_STATUS_ONE_SIDE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.GIO = c.gio;
        TSectionFile left({L"void f()", L"{", L"  a();", L"}", L"void g()", L"{", L"  b();", L"}"}, {{0, 3}, {4, 7}});
        TSectionFile right({L"void g()", L"{", L"  b();", L"}", L"void f()", L"{", c.movedBody, L"}"},
                           {{0, 3}, {4, 7}});
        CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(&left.root, &left.source, &right.root, &right.source);
        bool open = false;
        int at = 0;
        CObjectPair* g = root.AddChildForObjects(LANG_CPP, left.functions[1], right.functions[0], open, at);
        CObjectPair* oldF = root.AddChildForObjects(LANG_CPP, left.functions[0], nullptr, open, at);
        CObjectPair* newF = root.AddChildForObjects(LANG_CPP, nullptr, right.functions[1], open, at);
        root.Run(true);
        EXPECT_EQ(g->GetStatus(), PAIR_STATUS_IDENTICAL);
        EXPECT_EQ(oldF->GetStatus(), c.moved);
        EXPECT_EQ(newF->GetStatus(), c.moved);
        EXPECT_EQ(root.GetStatus(), c.root);
        // Rows of an accepted move stay in the list but carry this flag, and the section then
        // yields no blocks. In the other cases the flags stay 0 and there are blocks.
        const DWORD flags = c.moved == PAIR_STATUS_IDENTICAL ? 0x200 : 0;
        for (const TDiffItem& row : newF->GetRows())
            EXPECT_EQ(row.ignoreFlags, flags);
        EXPECT_EQ(newF->GetBlocks().empty(), c.moved == PAIR_STATUS_IDENTICAL);
        // The check's own pair is gone and claimed nothing.
        for (CObjectPair* owner : right.source.owners)
            EXPECT_TRUE(owner == g || owner == newF);
    }
}

// Lines with the lexer's brace classes and matching-brace lines.
class CBraceLineSource : public COwnedLineSource {
public:
    CBraceLineSource(std::vector<std::wstring> text, std::vector<std::pair<int, int>> pairs)
        : COwnedLineSource(std::move(text))
    {
        // Sized from the stored lines, as text has been moved on. Both braces of a pair point at
        // each other, so the lookup works from either end; a line outside the given pairs keeps
        // -1.
        partner.assign(lines.size(), -1);
        for (auto [open, close] : pairs) {
            partner[open] = close;
            partner[close] = open;
        }
    }
    int GetLineClass(int line) const override
    {
        // A line counts as a brace when it consists of that one character and nothing else: an
        // indented brace gets class 0, like other text or a line outside the file.
        return line >= 0 && line < static_cast<int>(lines.size()) && lines[line] == L"{"   ? 9
               : line >= 0 && line < static_cast<int>(lines.size()) && lines[line] == L"}" ? 10
                                                                                          : 0;
    }
    int GetMatchingBraceLine(int line) const override
    {
        return line >= 0 && line < static_cast<int>(partner.size()) ? partner[line] : -1;
    }
    std::vector<int> partner;
};

TEST_F(ObjectPairCompareTest, ClosingBracesAreJoinedOntoOneRow)
{
    CBraceLineSource left({L"{", L"a();", L"}"}, {{0, 2}});
    CBraceLineSource right({L"{", L"a();", L"b();", L"}"}, {{0, 3}});
    auto leftObject = WholeFile(left);
    auto rightObject = WholeFile(right);
    // AlignBraces is called here without a run before it, so the line hashes are computed by hand
    // first.
    leftObject->ComputeHashes(left);
    rightObject->ComputeHashes(right);
    class CRowsPair : public CObjectPair {
    public:
        using CObjectPair::CObjectPair;
        TDiffItemVector& Rows() { return m_Rows; }
    } pair(LANG_CPP, false, nullptr, 0, true, true, options);
    pair.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
    // The closing brace of the left stands against a statement of the right.
    pair.Rows() = {{0, 0, 0}, {1, 1, 0}, {2, 2, 3}, {-1, 3, 2}};
    pair.AlignBraces(0);
    ExpectRows(pair, {{0, 0, 0}, {1, 1, 0}, {-1, 2, 2}, {2, 3, 0}});

    // With more than one paired row between them the braces stay where they are.
    CBraceLineSource left2({L"{", L"}", L"x", L"y"}, {{0, 1}});
    CBraceLineSource right2({L"{", L"p", L"x", L"y", L"}"}, {{0, 4}});
    auto leftObject2 = WholeFile(left2);
    auto rightObject2 = WholeFile(right2);
    leftObject2->ComputeHashes(left2);
    rightObject2->ComputeHashes(right2);
    pair.SetObjectsAndSources(leftObject2.get(), &left2, rightObject2.get(), &right2);
    pair.Rows() = {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}, {3, 3, 0}, {-1, 4, 2}};
    // Rows 2 and 3 pair x with x and y with y between the two closing braces. Joining the braces
    // would tear those pairs apart, so nothing changes.
    pair.AlignBraces(0);
    ExpectRows(pair, {{0, 0, 0}, {1, 1, 3}, {2, 2, 0}, {3, 3, 0}, {-1, 4, 2}});
}

// A leaf of nested blocks, braces on their own lines, and a second version with blocks
// deleted, inserted, rewritten and wrapped; the pairs of braces come from the nesting.
struct TBraceLeaf {
    std::vector<std::wstring> text;
    std::vector<std::pair<int, int>> pairs;
    void Add(const std::wstring& line)
    {
        text.push_back(line);
    }
    void Block(const std::vector<std::wstring>& body)
    {
        // Taken before the brace is added, so it is the brace's own index; the closing one is read
        // the same way. In an empty leaf a body of two lines gives the pair 0 and 3.
        const int open = static_cast<int>(text.size());
        Add(L"{");
        for (const std::wstring& line : body)
            Add(line);
        pairs.emplace_back(open, static_cast<int>(text.size()));
        Add(L"}");
    }
};

// Both leaves grow from the same block numbers, so unedited parts have equal text. The generator's
// sequence is fixed by the standard and reduced with %, not by a distribution, so a seed gives the
// same leaves on each platform. Remainders 5 to 7 fall to the default, an unchanged block.
void MakeBraceLeaves(unsigned seed, int blocks, TBraceLeaf& left, TBraceLeaf& right)
{
    std::mt19937 random(seed);
    for (int b = 0; b < blocks; ++b) {
        const std::wstring n = std::to_wstring(b);
        const std::vector<std::wstring> body = {L"x = " + n + L";", L"y = x + " + n + L";"};
        switch (random() % 8) {
        case 0: // deleted on the right
            left.Add(L"if (v" + n + L")");
            left.Block(body);
            break;
        case 1: // inserted on the right
            right.Add(L"if (v" + n + L")");
            right.Block(body);
            break;
        case 2: // rewritten
            left.Add(L"if (v" + n + L")");
            left.Block(body);
            right.Add(L"if (w" + n + L")");
            right.Block({L"z = " + n + L";"});
            break;
        case 3: { // a block wrapped around the old body on the right
            left.Add(L"if (v" + n + L")");
            left.Block(body);
            right.Add(L"if (v" + n + L")");
            const int open = static_cast<int>(right.text.size());
            right.Add(L"{");
            right.Block({body[0]});
            right.Add(body[1]);
            right.pairs.emplace_back(open, static_cast<int>(right.text.size()));
            right.Add(L"}");
            break;
        }
        case 4: // an empty block against a full one
            left.Block({});
            right.Block(body);
            break;
        default:
            left.Add(L"if (v" + n + L")");
            left.Block(body);
            right.Add(L"if (v" + n + L")");
            right.Block(body);
            break;
        }
    }
}

// Rows of a longest common subsequence of the lines; what lies between two equal lines
// pairs up as changed rows, the rest one-sided, so braces stand against other lines.
TDiffItemVector LcsRows(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b)
{
    const size_t n = a.size(), m = b.size();
    // length[i][j] is the length of the longest common subsequence of a from i on and b from j on.
    // The extra row and column of zeros stand for an empty rest, so the fill below can look at i +
    // 1 and j + 1 without a check.
    std::vector<std::vector<int>> length(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            length[i][j] = a[i] == b[j] ? length[i + 1][j + 1] + 1 : std::max(length[i + 1][j], length[i][j + 1]);
    TDiffItemVector rows;
    size_t i = 0, j = 0;
    std::vector<int> gapLeft, gapRight;
    auto flush = [&] {
        size_t k = 0;
        for (; k < gapLeft.size() && k < gapRight.size(); ++k)
            rows.emplace_back(gapLeft[k], gapRight[k], DIFF_CHANGED);
        for (size_t l = k; l < gapLeft.size(); ++l)
            rows.emplace_back(gapLeft[l], -1, DIFF_ONE_SIDE);
        for (size_t r = k; r < gapRight.size(); ++r)
            rows.emplace_back(-1, gapRight[r], DIFF_ONE_SIDE);
        gapLeft.clear();
        gapRight.clear();
    };
    while (i < n || j < m) {
        // Equal lines flush the gap first, which keeps the rows in order. Otherwise the step goes
        // to the side that leaves the longer common rest, left on a tie. The j >= m test comes
        // first so that the table isn't read past its last column.
        if (i < n && j < m && a[i] == b[j]) {
            flush();
            rows.emplace_back(static_cast<int>(i++), static_cast<int>(j++), DIFF_IDENTICAL);
        } else if (j >= m || (i < n && length[i + 1][j] >= length[i][j + 1])) {
            gapLeft.push_back(static_cast<int>(i++));
        } else {
            gapRight.push_back(static_cast<int>(j++));
        }
    }
    flush();
    return rows;
}

// The alignment takes the rows it walks into its list a few at a time; whatever the size
// of that window, the rows come out as they do with the whole list held at once, the way
// the alignment worked before the window.
TEST_F(ObjectPairCompareTest, BraceAlignmentIsTheSameWhateverItsWindow)
{
    class CRowsPair : public CObjectPair {
    public:
        using CObjectPair::CObjectPair;
        TDiffItemVector& Rows() { return m_Rows; }
    };
    // Counts the seeds for which the alignment alters something. If it stayed low, the windows
    // would be compared on untouched lists, which proves little.
    int joined = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        TBraceLeaf leftLeaf, rightLeaf;
        MakeBraceLeaves(seed, 60, leftLeaf, rightLeaf);
        CBraceLineSource left(leftLeaf.text, leftLeaf.pairs);
        CBraceLineSource right(rightLeaf.text, rightLeaf.pairs);
        auto leftObject = WholeFile(left);
        auto rightObject = WholeFile(right);
        leftObject->ComputeHashes(left);
        rightObject->ComputeHashes(right);
        TDiffItemVector start;
        // Some paired opening braces stand apart on two one-sided rows, for the alignment
        // to join again across the rows between.
        std::mt19937 split(seed);
        // About one paired opening brace in three is split. This draw and the one for the runs
        // share a sequence, and each is made only after the tests before it hold, so an added draw
        // or a changed condition alters the later choices of that seed.
        for (const TDiffItem& row : LcsRows(left.lines, right.lines)) {
            if (row.kind == DIFF_IDENTICAL && left.lines[static_cast<size_t>(row.left)] == L"{" && split() % 3 == 0) {
                start.emplace_back(row.left, -1, DIFF_ONE_SIDE);
                start.emplace_back(-1, row.right, DIFF_ONE_SIDE);
            } else {
                start.push_back(row);
                // A run on some rows: the rows waiting ahead keep them.
                if (row.kind == DIFF_CHANGED && split() % 2 == 0)
                    start.back().AddInlineRun(true, {0, 1 + row.left % 5});
            }
        }
        // Works on a new pair and its own copy of the start rows, so one window size can't affect
        // the next. The window has to be set before AlignBraces is called.
        auto align = [&](int window) {
            CRowsPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
            pair.SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
            pair.SetBraceWindowRows(window);
            pair.Rows() = start;
            pair.AlignBraces(0);
            std::vector<std::tuple<int, int, int, TInlineRunList>> rows;
            for (const TDiffItem& row : pair.Rows())
                rows.emplace_back(row.left, row.right, row.kind, row.leftRuns);
            return rows;
        };
        // More rows than these leaves can have, so the list is held at once. The smaller windows
        // do cut it up: 60 blocks of at least 5 lines, both sides together, make 300 lines and so
        // at least 150 rows, against 64 for the largest of them.
        const auto whole = align(1 << 30);
        std::vector<std::tuple<int, int, int, TInlineRunList>> before;
        for (const TDiffItem& row : start)
            before.emplace_back(row.left, row.right, row.kind, row.leftRuns);
        joined += whole != before;
        for (int window : {1, 2, 7, 64})
            ASSERT_EQ(align(window), whole) << "seed " << seed << " window " << window;
    }
    // The leaves do make the alignment change rows.
    EXPECT_GT(joined, 35);
}

TEST_F(ObjectPairCompareTest, IgnoreOptionsOnOneSidedSectionPairs)
{
    CCodeDomain section(CPoint(0, 0), CPoint(0, 3), 0, LANG_CPP);
    CObjectPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
    pair.SetObjects(&section, nullptr);
    // Set after the pair was built, so the pair has to look at the options when asked. A pair with
    // one section refuses both flags, with two sections they apply, and the pair created with 0 in
    // place of LANG_CPP still refuses comments.
    options.GIO = IGNORE_FORMATTING | IGNORE_COMMENTS;
    EXPECT_FALSE(pair.IsIgnoreApplicable(IGNORE_FORMATTING));
    EXPECT_FALSE(pair.IsIgnoreApplicable(IGNORE_COMMENTS));
    EXPECT_FALSE(pair.IsIgnoreApplicable(IGNORE_NUMBERS)); // not set in the options
    pair.SetObjects(&section, &section);
    EXPECT_TRUE(pair.IsIgnoreApplicable(IGNORE_FORMATTING));
    EXPECT_TRUE(pair.IsIgnoreApplicable(IGNORE_COMMENTS));
    CObjectPair text(0, false, nullptr, 0, true, true, options);
    text.SetObjects(&section, &section);
    EXPECT_FALSE(text.IsIgnoreApplicable(IGNORE_COMMENTS));
}

// A document that records the screen lines and the differing pairs.
class CFakeMergeDocument : public IMergeDocument {
public:
    TCompareMode GetCompareMode() const override { return mode; }
    // A positive count gives that many new lines to the pair and returns the row behind them. A
    // negative one removes lines from row on and returns row itself: -2 at row 3 erases rows 3 and
    // 4.
    int InsertScreenLines(int row, int count, CObjectPair* pPair, bool bShift) override
    {
        if (count > 0)
            owners.insert(owners.begin() + row, static_cast<size_t>(count), pPair);
        else if (count < 0)
            owners.erase(owners.begin() + row, owners.begin() + row - count);
        if (bShift)
            pPair->ShiftFollowingSiblings(count);
        return row + std::max(count, 0);
    }
    bool IsPairHidden(const CObjectPair* pPair) const override { return hidden.count(pPair) != 0; }
    void InsertDiffPair(CObjectPair* pPair) override
    {
        int index = static_cast<int>(diffPairs.size());
        // A true result means the pair is listed already, so a second layout adds no duplicate;
        // otherwise index is the place that keeps the list ordered by first row.
        if (!pPair->FindInsertPosition(diffPairs, index))
            diffPairs.insert(diffPairs.begin() + index, pPair);
    }
    // Nothing is removed, so diffPairs keeps its entries until a test clears it.
    void RemoveDiffPairsInRange(int, int) override {}
    bool HasDiffPairs() const override { return !diffPairs.empty(); }

    TCompareMode mode = COMPARE_MODE_WHOLE_FILE_CODE;
    std::set<const CObjectPair*> hidden;
    std::vector<CObjectPair*> owners;
    std::vector<CObjectPair*> diffPairs;
};

class CLeafPair : public CObjectPair {
public:
    CLeafPair(TCompareOptions& options, int rows, TPairStatus status)
        : CObjectPair(0, false, nullptr, 0, true, true, options)
    {
        for (int i = 0; i < rows; ++i)
            m_Rows.emplace_back(i, i, DIFF_IDENTICAL);
        m_Status = status;
    }
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i)
            m_Rows.emplace_back(-1, -1, DIFF_ONE_SIDE);
    }
    // Empty so that the status given to the constructor stays, whatever the rows would say.
    void ComputeStatus() override {}
};

struct TRows {
    int first, last;
    bool operator==(const TRows&) const = default;
};
// Passing false asks for rows relative to the parent. For children of a root laid out at row 0
// they equal the screen rows.
TRows RowsOf(const CObjectPair* p)
{
    return {p->GetFirstRow(false), p->GetLastRow(false)};
}

TEST_F(ObjectPairCompareTest, LayoutOfShownLeavesIntoScreenLines)
{
    CObjectPair root(0, false, nullptr, 0, true, true, options);
    auto addLeaf = [&](int rows, TPairStatus status) {
        auto leaf = std::make_unique<CLeafPair>(options, rows, status);
        CLeafPair* p = leaf.get();
        root.AddChildPair(std::move(leaf));
        return p;
    };
    CLeafPair* a = addLeaf(3, PAIR_STATUS_CHANGED);
    CLeafPair* b = addLeaf(5, PAIR_STATUS_IDENTICAL);
    CLeafPair* c = addLeaf(2, PAIR_STATUS_ONE_SIDE);
    CFakeMergeDocument doc;
    doc.hidden.insert(b);

    // The result is the next free row: 3 rows of a and 2 of c make 5, with the hidden b taking
    // none and c following a directly. Once b is shown below, the sum is 10, but as an identical
    // pair it still stays out of diffPairs.
    EXPECT_EQ(root.LayoutRows(doc, 0, true), 5);
    EXPECT_EQ(RowsOf(a), (TRows{0, 2}));
    EXPECT_EQ(RowsOf(c), (TRows{3, 4}));
    EXPECT_EQ(RowsOf(&root), (TRows{0, 4}));
    EXPECT_EQ(RowsOf(b), (TRows{0, 0})); // reset with the shown list it was added to
    ASSERT_EQ(root.GetChildCount(true), 2);
    EXPECT_EQ(root.GetChildPair(1, true), c);
    EXPECT_EQ(doc.owners, (std::vector<CObjectPair*>{a, a, a, c, c}));
    EXPECT_EQ(doc.diffPairs, (std::vector<CObjectPair*>{a, c}));

    doc.hidden.clear();
    doc.owners.clear();
    doc.diffPairs.clear();
    EXPECT_EQ(root.LayoutRows(doc, 0, true), 10);
    EXPECT_EQ(RowsOf(a), (TRows{0, 2}));
    EXPECT_EQ(RowsOf(b), (TRows{3, 7}));
    EXPECT_EQ(RowsOf(c), (TRows{8, 9}));
    EXPECT_EQ(doc.diffPairs, (std::vector<CObjectPair*>{a, c}));

    doc.hidden.insert(b);
    doc.owners.clear();
    root.LayoutRows(doc, 0, false);
    // a grows from 3 to 5 rows in three steps: the rows are added, Relayout brings a's own range
    // up to date, and the document gets two lines at row 3, just behind the old end of a. The
    // shift asked for there moves c from rows 3-4 to 5-6.
    a->AddRows(2);
    a->Relayout();
    doc.InsertScreenLines(3, 2, a, true);
    EXPECT_EQ(RowsOf(a), (TRows{0, 4}));
    EXPECT_EQ(RowsOf(c), (TRows{5, 6}));
    EXPECT_EQ(root.GetLastRow(false), 6);
    EXPECT_EQ(doc.owners.size(), 7u);

    // Two new leaves under the root at shown index 1 move the later ones down.
    std::vector<std::unique_ptr<CObjectPair>> fresh;
    fresh.push_back(std::make_unique<CLeafPair>(options, 4, PAIR_STATUS_CHANGED));
    fresh.push_back(std::make_unique<CLeafPair>(options, 1, PAIR_STATUS_CHANGED));
    CObjectPair* n1 = fresh[0].get();
    CObjectPair* n2 = fresh[1].get();
    // The new leaves are given their rows before they go in: 5 to 8 and 9, right after a. Together
    // they take 5 rows, so c moves from 5-6 to 10-11 and the root's last row from 6 to 11.
    n1->SetFirstRow(5, false);
    n1->SetLastRow(8, false);
    n2->SetFirstRow(9, false);
    n2->SetLastRow(9, false);
    root.InsertChildPairsAtPath({0, 1}, 1, fresh);
    // The shown list is now a, n1, n2, c, while the full list has the hidden b at index 1, so n1
    // stands at 1 in one and at 2 in the other.
    EXPECT_EQ(root.GetChildPair(1, true), n1);
    EXPECT_EQ(root.GetChildPair(2, true), n2);
    // In the all-children list they go before the shown child they precede.
    EXPECT_EQ(root.GetChildPair(2, false), n1);
    EXPECT_EQ(n1->GetParentPair(), &root);
    EXPECT_EQ(RowsOf(c), (TRows{10, 11}));
    EXPECT_EQ(root.GetLastRow(false), 11);
    EXPECT_EQ(root.GetStatus(), PAIR_STATUS_CHANGED);
}

// The place of a pair not yet in a list ordered by first row keeps the list in order,
// wherever the search's bounds end, and a listed pair with a row of its own is found.
TEST_F(ObjectPairCompareTest, InsertPositionKeepsTheListInRowOrder)
{
    const std::vector<std::vector<int>> lists = {{1, 2, 4}, {0, 2, 4, 6, 8}, {5}, {1, 3, 5, 7, 9, 11, 13}, {2, 2, 6}};
    for (const std::vector<int>& rows : lists) {
        std::vector<std::unique_ptr<CObjectPair>> owned;
        std::vector<CObjectPair*> listed;
        for (int row : rows) {
            owned.push_back(std::make_unique<CObjectPair>(0, false, nullptr, 0, true, true, options));
            owned.back()->SetFirstRow(row, false);
            listed.push_back(owned.back().get());
        }
        // Among equal first rows only the run's ends are found; the document looks
        // those up itself.
        const bool distinct = std::adjacent_find(rows.begin(), rows.end()) == rows.end();
        for (size_t i = 0; distinct && i < listed.size(); ++i) {
            int index = -1;
            EXPECT_TRUE(listed[i]->FindInsertPosition(listed, index));
            EXPECT_EQ(listed[index]->GetFirstRow(true), rows[i]);
        }
        for (int row = 0; row <= rows.back(); ++row) {
            CObjectPair pair(0, false, nullptr, 0, true, true, options);
            pair.SetFirstRow(row, false);
            int index = -1;
            // The new pair isn't in the list, so the answer is false even where a listed pair has
            // the same row. For {1, 2, 4} and row 3 the place is index 2; for row 2 both 1 and 2
            // keep the order and pass.
            ASSERT_FALSE(pair.FindInsertPosition(listed, index)) << row;
            ASSERT_GE(index, 0) << "row " << row;
            ASSERT_LE(index, static_cast<int>(listed.size())) << "row " << row;
            if (index > 0) {
                EXPECT_LE(listed[index - 1]->GetFirstRow(true), row) << "row " << row << " at " << index;
            }
            if (index < static_cast<int>(listed.size())) {
                EXPECT_GE(listed[index]->GetFirstRow(true), row) << "row " << row << " at " << index;
            }
        }
    }
}

TEST_F(ObjectPairCompareTest, NestedLayoutIsRelativeToTheParent)
{
    CObjectPair root(0, false, nullptr, 0, true, true, options);
    auto inner = std::make_unique<CObjectPair>(0, false, nullptr, 0, true, true, options);
    CObjectPair* pInner = inner.get();
    auto first = std::make_unique<CLeafPair>(options, 2, PAIR_STATUS_IDENTICAL);
    auto x = std::make_unique<CLeafPair>(options, 3, PAIR_STATUS_CHANGED);
    CObjectPair* pX = x.get();
    root.AddChildPair(std::move(first));
    pInner->AddChildPair(std::make_unique<CLeafPair>(options, 1, PAIR_STATUS_IDENTICAL));
    pInner->AddChildPair(std::move(x));
    root.AddChildPair(std::move(inner));
    CFakeMergeDocument doc;
    // The first leaf fills rows 0 and 1, so inner starts at 2. Inside it x comes after one row,
    // which makes rows 1 to 3 counted from its parent and 3 to 5 on the screen.
    EXPECT_EQ(root.LayoutRows(doc, 0, true), 6);
    EXPECT_EQ(RowsOf(pInner), (TRows{2, 5}));
    EXPECT_EQ(RowsOf(pX), (TRows{1, 3}));
    EXPECT_EQ(pX->GetFirstRow(true), 3);
    EXPECT_EQ(pX->GetLastRow(true), 5);
    EXPECT_EQ(doc.diffPairs, (std::vector<CObjectPair*>{pX}));
    // A compare mode outside the known ones lays nothing out.
    doc.mode = 9;
    doc.owners.clear();
    EXPECT_EQ(root.LayoutRows(doc, 0, false), 1);
    EXPECT_TRUE(doc.owners.empty());
}

} // namespace

TEST_F(ObjectPairCompareTest, RangePairTakesItsHashesFromTheSectionsThatHoldThem)
{
    // A range over a section's lines copies the section's line hashes: the range's hashes,
    // content hash and rows are those it makes from the text; an owner without hashes
    // leaves the range to make its own.
    TSectionFile left({L"void f()", L"{", L"  a();", L"  c();", L"}", L"void g()", L"{", L"}"}, {{0, 4}, {5, 7}});
    TSectionFile right({L"void f()", L"{", L"  a();", L"  b();", L"  c();", L"}", L"void g()", L"{", L"}"},
                       {{0, 5}, {6, 8}});
    for (TSectionFile* file : {&left, &right}) {
        file->root.ComputeHashes(file->source);
        file->root.ComputeChildKeys(file->root.GetChildren(), 0, file->source);
        // Without hashes on the sections the copied range would quietly make its own, and the test
        // would compare two ranges built the same way.
        ASSERT_TRUE(file->functions[0]->HasLineHashes());
    }
    CCodeDomain* sections[2] = {left.functions[0], right.functions[0]};
    auto range = [&](const CCodeObject* leftOwner, const CCodeObject* rightOwner) {
        return CreateRangePair(0, sections[0]->GetOuterStart(true), sections[0]->GetOuterEnd(true),
                               sections[1]->GetOuterStart(true), sections[1]->GetOuterEnd(true), &left.source,
                               &right.source, nullptr, nullptr, 0, options, leftOwner, rightOwner);
    };
    const TRangePair made = range(nullptr, nullptr);
    const TRangePair copied = range(sections[0], sections[1]);
    // Same span as the left section but without hashes, which sends the range back to the text;
    // the right side has no owner at all.
    CCodeObject bare(COK_LINE_RANGE, sections[0]->GetOuterStart(true), sections[0]->GetOuterEnd(true), 0);
    const TRangePair fallback = range(&bare, nullptr);
    for (const TRangePair* pair : {&copied, &fallback}) {
        const CCodeObject* objects[2][2] = {{made.pLeftObject.get(), made.pRightObject.get()},
                                            {pair->pLeftObject.get(), pair->pRightObject.get()}};
        for (int side = 0; side < 2; ++side) {
            ASSERT_EQ(objects[1][side]->GetLineCount(), objects[0][side]->GetLineCount());
            EXPECT_EQ(objects[1][side]->GetContentHash(), objects[0][side]->GetContentHash()) << side;
            for (int line = 0; line < objects[0][side]->GetLineCount(); ++line)
                for (const bool exact : {false, true})
                    EXPECT_EQ(objects[1][side]->GetLineHash(line, exact), objects[0][side]->GetLineHash(line, exact))
                        << side << " line " << line;
        }
        ExpectRows(*pair->pPair, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {-1, 3, 2}, {3, 4, 0}, {4, 5, 0}});
    }
    ExpectRows(*made.pPair, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {-1, 3, 2}, {3, 4, 0}, {4, 5, 0}});
    // One inserted line makes the count 1; the lines it pushes down do not count as changed.
    EXPECT_EQ(CountSectionChangedLines(sections[0], sections[1], &left.source, &right.source, options), 1);
}
