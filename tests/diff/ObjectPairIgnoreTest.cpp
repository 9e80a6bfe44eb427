// The ignore tests of the line comparison: whether the difference of two line ranges
// is one the ignore options discard, and the formatting change that crosses the border
// of two sections.
#include <gtest/gtest.h>

#include <regex>

#include "CodeFileFixture.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectPair.h"

namespace {

class ObjectPairIgnoreTest : public ::testing::Test {
protected:
    // EXPECT_TRUE only records a failed load, so the test body still runs and its own failures may
    // follow from the missing language settings.
    ObjectPairIgnoreTest() { EXPECT_TRUE(lookup.Load(SourceDataPath("data/language/setting.txt"))); }

    CFakeLanguageLookup lookup;
    TCompareOptions options;
    // Declared after the options it is built from and before the scope that takes its address:
    // members are constructed in this order and destroyed in reverse, so the scope ends while the
    // hasher still exists.
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(ObjectPairIgnoreTest, LineSpansUnderEachIgnoreOption)
{
    // regex_match has to cover the whole text, so tmpA and tmpB match while a word that merely
    // contains tmp does not. The callback is set on the shared options and so is present in every
    // case, yet only the IGNORE_REGEX_WORDS case expects it to decide the result.
    options.MatchIgnoreRegEx = [](LPCWSTR text) { return std::regex_match(std::wstring(text), std::wregex(L"tmp\\w*")); };
    struct TCase {
        const char* name;
        std::vector<std::wstring> left, right;
        TIgnoreFlags flags;
        // Decides between the two brace cases with the same text and flags: "if (x) y();" against
        // "if (x) { y(); }" is ignorable in block mode and a real difference in row mode. Block
        // mode alone is not enough, as braces that take in a second statement stay a difference.
        bool bBlockMode;
        bool ignorable;
        // Bits that must be present in the reported reason. It is compared only for ignorable
        // cases, so the others carry 0.
        DWORD reason;
    } cases[] = {
        {"blanks", {L"a = b + c;"}, {L"a=b+c;"}, IGNORE_FORMATTING, false, true, IGNORE_FORMATTING},
        {"line break", {L"a = b +", L"c;"}, {L"a =", L"b + c;"}, IGNORE_FORMATTING, true, true, IGNORE_FORMATTING},
        {"brace moved to the next line", {L"if (x) {", L"y();"}, {L"if (x)", L"{ y();"}, IGNORE_FORMATTING, true, true,
         IGNORE_CURLY_BRACES},
        {"comment", {L"x = 1; // one"}, {L"x = 1; // two"}, IGNORE_COMMENTS, false, true, IGNORE_COMMENTS},
        {"comment not ignored", {L"x = 1; // one"}, {L"x = 1; // two"}, IGNORE_STRINGS, false, false, 0},
        {"string", {L"s = \"a\";"}, {L"s = \"b\";"}, IGNORE_STRINGS, false, true, IGNORE_STRINGS},
        {"number", {L"n = 1;"}, {L"n = 22;"}, IGNORE_NUMBERS, false, true, IGNORE_NUMBERS},
        {"expression word", {L"int tmpA = f();"}, {L"int tmpB = f();"}, IGNORE_REGEX_WORDS, false, true,
         IGNORE_REGEX_WORDS},
        {"real change", {L"a = 1; // c"}, {L"b = 1; // c"}, 0x1B8 | IGNORE_FORMATTING, false, false, 0},
        // Braces around one statement: a formatting change of a block, not of a row.
        {"braces in a block", {L"if (x) y();"}, {L"if (x) { y(); }"}, IGNORE_FORMATTING, true, true,
         IGNORE_CURLY_BRACES},
        {"braces in a row", {L"if (x) y();"}, {L"if (x) { y(); }"}, IGNORE_FORMATTING, false, false, 0},
        {"braces around two statements", {L"if (x) y(); z();"}, {L"if (x) { y(); z(); }"}, IGNORE_FORMATTING,
         true, false, 0},
        {"one side empty", {L"x = 1;"}, {}, 0x1B8 | IGNORE_FORMATTING, true, false, 0},
    };
    for (const TCase& c : cases) {
        TCodeFile left(c.left), right(c.right);
        CObjectPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
        pair.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        DWORD reason = 0xDEAD;
        // The size is cast to int before the subtraction, so an empty side gives -1 rather than a
        // wrapped unsigned value. Two lines give the inclusive range 0 to 1; no lines give -1 to
        // -1, which is how an empty side is passed.
        const int rightLast = static_cast<int>(c.right.size()) - 1;
        const bool result = pair.TestLineSpan(c.flags, 0, static_cast<int>(c.left.size()) - 1, c.right.empty() ? -1 : 0,
                                              rightLast, reason, c.bBlockMode, false);
        EXPECT_EQ(result, c.ignorable) << c.name;
        if (c.ignorable) {
            // Compared under a mask: the reason may hold further bits, but none of the expected
            // ones may be absent.
            EXPECT_EQ(reason & c.reason, c.reason) << c.name << " reason " << reason;
        }
    }
}

// Neither section matches when looked at alone: "  2);" ends the first section on the left but
// starts the line of the second on the right. Only the text of both sections taken together is
// equal, so the two children and the root must agree on one status, identical with
// IGNORE_FORMATTING and changed without it.
TEST_F(ObjectPairIgnoreTest, FormattingChangeAcrossTwoSections)
{
    // The end of a call moved from the first section onto the line of the second.
    struct TCase {
        TIgnoreFlags gio;
        TPairStatus status;
        DWORD rowFlags;
    } cases[] = {
        {IGNORE_FORMATTING, PAIR_STATUS_IDENTICAL, IGNORE_FORMATTING},
        {0, PAIR_STATUS_CHANGED, 0},
    };
    for (const TCase& c : cases) {
        options.GIO = c.gio;
        TCodeFile left({L"call(1,", L"  2);", L"next();"}), right({L"call(1,", L"  2); next();"});
        // Adds a section covering the lines first to last, both inclusive and counted from 0; the
        // line is the second coordinate of the point. The returned pointer is used to pair the
        // section with its counterpart.
        auto block = [](TCodeFile& file, int first, int last) {
            auto* b = new CCodeObject(COK_LINE_RANGE, CPoint(0, first), CPoint(0, last), file.root.get());
            b->SetName(GLOBAL_BLOCK_NAME);
            file.root->AddChild(b);
            return b;
        };
        CCodeObject* leftP = block(left, 0, 1);
        CCodeObject* leftQ = block(left, 2, 2);
        CCodeObject* rightP = block(right, 0, 0);
        CCodeObject* rightQ = block(right, 1, 1);
        CObjectPair root(LANG_CPP, false, nullptr, 0, true, true, options);
        root.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        bool bRun = false;
        int at = 0;
        // Both children are in place before the root runs, because the result of each depends on
        // its neighbour.
        CObjectPair* p = root.AddChildForObjects(LANG_CPP, leftP, rightP, bRun, at);
        CObjectPair* q = root.AddChildForObjects(LANG_CPP, leftQ, rightQ, bRun, at);
        root.Run(true);
        EXPECT_EQ(root.GetStatus(), c.status) << c.gio;
        EXPECT_EQ(p->GetStatus(), c.status) << c.gio;
        EXPECT_EQ(q->GetStatus(), c.status) << c.gio;
        // The flag belongs on the rows that touch the border, the last of the first section and
        // the first of the second.
        EXPECT_EQ(p->GetRows().back().ignoreFlags, c.rowFlags) << c.gio;
        EXPECT_EQ(q->GetRows().front().ignoreFlags, c.rowFlags) << c.gio;
        EXPECT_EQ(p->GetRows().front().ignoreFlags, 0u) << c.gio; // the identical first row keeps none
    }
}

TEST_F(ObjectPairIgnoreTest, BracesAddedAroundOneStatement)
{
    // The right side wraps the statement in a brace block of its own lines: with
    // "Ignore formatting changes" the two brace rows are ignorable, with nothing else.
    struct TCase {
        const char* name;
        std::wstring body;
        TIgnoreFlags gio;
        bool bIgnorable;
    } cases[] = {
        {"formatting", L"  y();", IGNORE_FORMATTING, true},
        {"not ignored", L"  y();", 0, false},
        {"a changed statement inside", L"  z();", IGNORE_FORMATTING, false},
    };
    for (const TCase& c : cases) {
        options.GIO = c.gio;
        TCodeFile left({L"if (x)", L"  y();"}), right({L"if (x)", L"{", c.body, L"}"});
        right.source.lines[1].m_nLineMark = 9;
        right.source.lines[1].m_nMatchingBraceLine = 3;
        right.source.lines[3].m_nLineMark = 10;
        right.source.lines[3].m_nMatchingBraceLine = 1;
        CObjectPair pair(LANG_CPP, false, nullptr, 0, true, true, options);
        pair.SetObjectsAndSources(left.root.get(), &left.source, right.root.get(), &right.source);
        pair.Run(true);
        // An ignorable difference leaves no block at all, while the other two cases must leave at
        // least one.
        EXPECT_EQ(pair.GetBlocks().empty(), c.bIgnorable) << c.name;
        if (c.bIgnorable) {
            for (const TDiffItem& row : pair.GetRows()) {
                // A negative left line marks a row with a right line only. In the ignorable case
                // these are the added braces, as "if (x)" and the body have partners on the left.
                if (row.left < 0) {
                    EXPECT_NE(row.ignoreFlags & IGNORE_CURLY_BRACES, 0u) << c.name << " right line " << row.right;
                }
            }
        }
    }
}

} // namespace

