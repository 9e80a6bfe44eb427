#include <gtest/gtest.h>

#include <random>
#include <string>

#include "diff/LineHash.h"
#include "diff/SequenceDiff.h"

namespace {

DWORD Key(LPCWSTR text, TIgnoreFlags flags = 0, bool bBlankLine = false)
{
    DWORD key = 0, exact = 0, accumulator = 0;
    return ComputeLineHashes(text, key, exact, accumulator, bBlankLine, flags);
}

TEST(LineHashTest, HashLineUnderEachIgnoreFlag)
{
    EXPECT_EQ(HashLine(L"ab", 0, 0), 12805u);
    struct Case {
        LPCWSTR a;
        LPCWSTR b;
        TIgnoreFlags flags;
        bool same;
    };
    const Case cases[] = {
        {L"Ab", L"aB", 0, false},
        {L"Ab", L"aB", IGNORE_CASE, true},
        {L"\u00e9", L"\u00c9", IGNORE_CASE, false}, // only a–z fold
        {L"a b", L"ab", 0, false},
        {L"a b", L"ab", IGNORE_WHITE_SPACE, true},
        {L"a\tb ", L"ab", IGNORE_WHITE_SPACE, true},
        {L"if (x) {", L"if (x) ", IGNORE_CURLY_BRACES, true},
        {L"if (x) {", L"if (x) ", 0, false},
        {L"}", L"", IGNORE_CURLY_BRACES, true},
        {L"A b", L"ab", IGNORE_CASE | IGNORE_WHITE_SPACE, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashLine(c.a, 0, c.flags) == HashLine(c.b, 0, c.flags), c.same) << c.a << " / " << c.b;
    // The seed is where the hash starts; the result keeps 31 bits.
    EXPECT_EQ(HashLine(L"", 5, 0), 5u);
    EXPECT_EQ(HashLine(L"", 0xffffffffu, 0), 0x7fffffffu);
}

TEST(LineHashTest, LineKeyCountsOneSeparatingBlank)
{
    const DWORD withSpace = HashLine(L"a b", 0, 0);
    const DWORD without = HashLine(L"ab", 0, 0);
    EXPECT_EQ(Key(L"a b"), withSpace);
    EXPECT_EQ(Key(L"a\tb"), withSpace);         // a tab counts as one space
    EXPECT_EQ(Key(L"a  b"), without);           // followed by another blank
    EXPECT_EQ(Key(L"a (b"), HashLine(L"a(b", 0, 0)); // followed by a parenthesis
    EXPECT_EQ(Key(L"x= y"), HashLine(L"x=y", 0, 0)); // after a non-word character
    EXPECT_EQ(Key(L"ab "), without);            // at the end of the text
    EXPECT_EQ(Key(L"a b c"), HashLine(L"a bc", 0, 0)); // only the first blank is considered
    EXPECT_EQ(Key(L"  a b"), withSpace);        // blanks before the key starts are not the one
    EXPECT_EQ(Key(L"a b", IGNORE_WHITE_SPACE), without);
    EXPECT_EQ(Key(L""), 0u);
    EXPECT_EQ(Key(L"", 0, true), 32u);
    EXPECT_EQ(Key(L"{", IGNORE_CURLY_BRACES, true), 32u); // emptied by the flags
    EXPECT_EQ(Key(L"1 2"), HashLine(L"1 2", 0, 0)); // digits are word characters here
}

TEST(LineHashTest, ExactHashAndAccumulatorGoOnFromTheirSeeds)
{
    DWORD key = 0, exact = 0, accumulator = 7;
    ComputeLineHashes(L"a b", key, exact, accumulator, true, 0);
    EXPECT_EQ(exact, HashLine(L"a b", 0, 0));
    EXPECT_EQ(accumulator, HashLine(L"a b", 7, 0));
    // An empty line adds one space to the key and the accumulator, nothing to the exact hash.
    key = 3;
    exact = 4;
    accumulator = 5;
    ComputeLineHashes(L"", key, exact, accumulator, true, 0);
    EXPECT_EQ(key, 3u * 131 + 32);
    EXPECT_EQ(exact, 4u);
    EXPECT_EQ(accumulator, 5u * 131 + 32);
}

TEST(LineHashTest, EqualHashesAreConfirmedByText)
{
    // 'B'·131 + 'x' = 'A'·131 + 'û' = 8766.
    ASSERT_EQ(HashLine(L"Bx", 0, 0), HashLine(L"A\u00fb", 0, 0));
    CLineTextComparer comparer;
    EXPECT_FALSE(comparer.IsSameHashedText(L"Bx", L"A\u00fb", 0));
    EXPECT_TRUE(comparer.IsSameHashedText(L"a b", L"ab", IGNORE_WHITE_SPACE));
    EXPECT_TRUE(comparer.IsSameHashedText(L"Ab{", L"aB", IGNORE_CASE | IGNORE_CURLY_BRACES));
    EXPECT_FALSE(comparer.IsSameHashedText(L"ab", L"abc", 0));
    EXPECT_FALSE(comparer.IsSameKeyText(L"Bx", L"A\u00fb", 0, false));
    EXPECT_TRUE(comparer.IsSameKeyText(L"a  b", L"ab", 0, false));
    EXPECT_FALSE(comparer.IsSameKeyText(L"a b", L"ab", 0, false));
    EXPECT_TRUE(comparer.IsSameKeyText(L"", L"{", IGNORE_CURLY_BRACES, true));
    EXPECT_FALSE(comparer.IsSameKeyText(L"", L"  ", 0, true)); // blanks left: not an empty line
    std::wstring keyText;
    BuildLineKeyText(L"  int x = 1; ", 0, false, keyText);
    EXPECT_EQ(keyText, L"int x=1;");
    BuildLineKeyText(L"int  x", 0, false, keyText); // the one blank considered touches a blank
    EXPECT_EQ(keyText, L"intx");
}

// The lengths only spare measuring: with them the answer is the one the texts alone
// give, for texts of one length that differ, texts of other lengths that the options
// make equal, and texts holding a 0 character.
TEST(LineHashTest, KnownLengthsGiveTheSameAnswerAsTheTexts)
{
    struct TCase {
        std::wstring a, b;
        TIgnoreFlags flags;
        bool same;
    };
    using namespace std::string_literals;
    const TCase cases[] = {
        {L"abc", L"abc", 0, true},
        {L"abc", L"abd", 0, false},
        {L"abc", L"ab", 0, false},
        {L"", L"", 0, true},
        {L"", L"x", 0, false},
        {L"a b", L"ab", IGNORE_WHITE_SPACE, true},
        {L"Ab{", L"aB", IGNORE_CASE | IGNORE_CURLY_BRACES, true},
        {L"AB", L"ab", 0, false},
        {L"a\0b"s, L"a\0b"s, 0, true},
        {L"b\0a"s, L"a\0a"s, 0, false},
    };
    CLineTextComparer comparer;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(comparer.IsSameHashedText(c.a.c_str(), c.b.c_str(), c.flags), c.same);
        EXPECT_EQ(comparer.IsSameHashedText(c.a.c_str(), static_cast<int>(c.a.size()), c.b.c_str(),
                                            static_cast<int>(c.b.size()), c.flags),
                  c.same);
    }
}

TEST(LineHashTest, IgnorableCharacterRows)
{
    struct Case {
        TDiffItem row;
        TIgnoreFlags flags;
        bool ignorable;
    };
    const LPCWSTR left = L"a b", right = L"A\tc";
    TDiffItem formatted(0, 0, DIFF_CHANGED);
    formatted.ignoreFlags = IGNORE_FORMATTING;
    const Case cases[] = {
        {TDiffItem(0, 0, DIFF_CHANGED), IGNORE_CASE, true},
        {TDiffItem(0, 0, DIFF_CHANGED), 0, false},
        {TDiffItem(2, 2, DIFF_CHANGED), IGNORE_CASE, false},
        {TDiffItem(1, -1, DIFF_ONE_SIDE), IGNORE_WHITE_SPACE, true},
        {TDiffItem(-1, 1, DIFF_ONE_SIDE), IGNORE_WHITE_SPACE, true},
        {TDiffItem(-1, 2, DIFF_ONE_SIDE), IGNORE_WHITE_SPACE, false},
        {TDiffItem(1, -1, DIFF_ONE_SIDE), 0, false},
        {TDiffItem(0, 0, DIFF_IDENTICAL), IGNORE_CASE, false},
        {formatted, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsIgnorableCharDiff(c.row, left, right, c.flags), c.ignorable) << c.row.left << "," << c.row.right;
}

TInlineRunList RunsOf(const std::wstring& a, const std::wstring& b, bool bLeft, const TCompareOptions& options = {})
{
    TSequenceDiff<wchar_t> diff;
    TDiffItemVector charRows;
    diff.DiffInWindows(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(), static_cast<int>(b.size()), 0, charRows);
    TDiffItem row(0, 0, DIFF_CHANGED);
    ComputeInlineRuns(row, charRows, a.c_str(), b.c_str(), static_cast<int>(a.size()), static_cast<int>(b.size()),
                      options);
    return bLeft ? row.leftRuns : row.rightRuns;
}

TEST(LineHashTest, InlineRunsFromTheCharacterDiff)
{
    EXPECT_EQ(RunsOf(L"abcd", L"abxd", true), (TInlineRunList{{2, 1}}));
    EXPECT_EQ(RunsOf(L"abcd", L"abxyd", false), (TInlineRunList{{2, 2}}));
    EXPECT_EQ(RunsOf(L"abcd", L"abd", false), TInlineRunList{});
    EXPECT_EQ(RunsOf(L"abcd", L"abd", true), (TInlineRunList{{2, 1}}));
    // No identical character at all: each whole line is one run.
    EXPECT_EQ(RunsOf(L"ab", L"xyz", true), (TInlineRunList{{0, 2}}));
    EXPECT_EQ(RunsOf(L"ab", L"xyz", false), (TInlineRunList{{0, 3}}));
    // One common character in the middle of words on both sides joins the change...
    EXPECT_EQ(RunsOf(L"pqAst", L"uvAwz", true), (TInlineRunList{{0, 5}}));
    // ...unless the word threshold is off.
    TCompareOptions noWords;
    noWords.GeneralMinWordCoef = 0;
    EXPECT_EQ(RunsOf(L"pqAst", L"uvAwz", true, noWords), (TInlineRunList{{0, 2}, {3, 2}}));
    // A lone common character at the right line's start has nothing before it: it stays common.
    EXPECT_EQ(RunsOf(L"xAbc", L"Ayz", false), (TInlineRunList{{1, 2}}));
    // Case differences are common text under the case option.
    TCompareOptions ignoreCase;
    ignoreCase.GIO = IGNORE_CASE;
    EXPECT_EQ(RunsOf(L"Hello world", L"hello World", true, ignoreCase), TInlineRunList{});
    EXPECT_EQ(RunsOf(L"Hello world", L"hello World", true), (TInlineRunList{{0, 1}, {6, 1}}));
}

} // namespace

namespace {

// Without ignore options the hashes take a shorter way; an option that changes nothing
// in a text (no braces under "ignore curly braces") takes the general one. Both must agree.
TEST(LineHashTest, PlainHashesAgreeWithTheGeneralWay)
{
    std::mt19937 random(31337);
    const std::wstring mixed = L"ab_Z09 \t(),;.\u00e9\u3000\u00a0";
    // Plain ASCII, with every blank the hashes know, as most source lines are.
    const std::wstring ascii = L"ab_Z09 \t\v\f\r(),;.";
    for (int round = 0; round < 3000; ++round) {
        const std::wstring& alphabet = round % 3 == 0 ? mixed : ascii;
        std::wstring text;
        // Short texts and lines as long as source lines, indented or not.
        const int length = static_cast<int>(random() % (round % 4 == 3 ? 90 : round % 4 == 2 ? 30 : 12));
        if (round % 8 == 7)
            text.assign(random() % 21, round % 16 == 7 ? L'\t' : L' ');
        for (int k = 0; k < length; ++k)
            text += alphabet[random() % alphabet.size()];
        const DWORD seedKey = round % 3 == 0 ? 0 : random() & 0x7fffffff;
        const DWORD seedExact = random() & 0x7fffffff, seedAccumulator = random() & 0x7fffffff;
        const bool blankLine = round % 2 == 0;
        DWORD k1 = seedKey, e1 = seedExact, a1 = seedAccumulator;
        DWORD k2 = seedKey, e2 = seedExact, a2 = seedAccumulator;
        ComputeLineHashes(text.c_str(), k1, e1, a1, blankLine, 0);
        ComputeLineHashes(text.c_str(), k2, e2, a2, blankLine, IGNORE_CURLY_BRACES);
        ASSERT_EQ(k1, k2) << round;
        ASSERT_EQ(e1, e2) << round;
        ASSERT_EQ(a1, a2) << round;
        // And with the length known, which takes the indentation and first word in
        // steps too.
        DWORD k3 = seedKey, e3 = seedExact, a3 = seedAccumulator;
        ComputeLineHashes(text.c_str(), k3, e3, a3, blankLine, 0, static_cast<int>(text.size()));
        ASSERT_EQ(k1, k3) << round;
        ASSERT_EQ(e1, e3) << round;
        ASSERT_EQ(a1, a3) << round;
    }
}

} // namespace

namespace {

// A caller that knows a line's length hands it in instead of having it measured. The
// hashes must be those of the measured way, on both sides of the eight-character steps.
// Where a 0 character of the file lies inside the line the measured way stops there,
// while the known length hashes every character, as the character-by-character way
// over the same length does.
TEST(LineHashTest, KnownLengthGivesTheMeasuredHashes)
{
    struct TCase {
        std::wstring text; // may hold 0 characters
        const char* what;
    };
    const std::wstring longLine = L"    int value = compute(first, second) + other_value * 17;  // note";
    const TCase cases[] = {
        {L"", "empty"},
        {L"x", "one character"},
        {L"abcdefg", "one short of a step"},
        {L"abcdefgh", "one step"},
        {longLine, "a source line"},
        {longLine + L'\0' + L"tail after a zero", "a zero in the middle"},
        {std::wstring(L"abcdefgh") + L'\0' + L"ijklmnopqrstuvwx", "a zero right after a step"},
        {std::wstring(L"abc") + L'\0' + L"defghijklmnopqrstuvwxyz", "a zero inside the first step"},
        {L"caf\u00e9 au lait, 16 characters and more", "a character beyond ASCII"},
        {L"                        return value;", "indentation of whole steps"},
        {L"\t\t\tif (x) {", "tabs"},
        {L"abcdefghijklmnop qrstuvwxyz", "a first word of two steps"},
        {L"abc defghijklmnopqrstuvwxyz", "the considered blank in the first step"},
        {L"       x        y       z", "a blank right after the first character"},
    };
    for (const TCase& c : cases) {
        const int length = static_cast<int>(c.text.size());
        const bool holdsZero = c.text.find(L'\0') != std::wstring::npos;
        for (TIgnoreFlags flags : {TIgnoreFlags(0), TIgnoreFlags(IGNORE_WHITE_SPACE)}) {
            for (bool blankLine : {false, true}) {
                DWORD k1 = 5, e1 = 7, a1 = 11;
                DWORD k2 = 5, e2 = 7, a2 = 11;
                DWORD k3 = 5, e3 = 7, a3 = 11;
                ComputeLineHashes(c.text.c_str(), k1, e1, a1, blankLine, flags);
                ComputeLineHashes(c.text.c_str(), k2, e2, a2, blankLine, flags, length);
                // Numbers are no concern of the line hashes: the option changes nothing
                // but the way, which goes character by character.
                ComputeLineHashes(c.text.c_str(), k3, e3, a3, blankLine, flags | IGNORE_NUMBERS, length);
                EXPECT_EQ(k2, k3) << c.what;
                EXPECT_EQ(e2, e3) << c.what;
                EXPECT_EQ(a2, a3) << c.what;
                if (holdsZero) {
                    EXPECT_NE(e1, e2) << c.what;
                    continue;
                }
                EXPECT_EQ(k1, k2) << c.what;
                EXPECT_EQ(e1, e2) << c.what;
                EXPECT_EQ(a1, a2) << c.what;
            }
            DWORD k1 = 0, e1 = 0, a1 = 3;
            DWORD k2 = 0, e2 = 0, a2 = 3;
            ComputeMarkedLineHashes(c.text.c_str(), k1, e1, a1, flags);
            ComputeMarkedLineHashes(c.text.c_str(), k2, e2, a2, flags, length);
            if (holdsZero) {
                EXPECT_NE(e1, e2) << c.what;
                continue;
            }
            EXPECT_EQ(k1, k2) << c.what;
            EXPECT_EQ(e1, e2) << c.what;
            EXPECT_EQ(a1, a2) << c.what;
        }
    }
}

// Lines that differ only after a 0 character are different lines: their hashes differ,
// the text check tells them apart under every option, and a 0 character is never taken
// for a character the options drop. (A line of 0 characters alone hashes as an empty
// line does, h × 131 + 0 from 0: only the text check tells those two apart.)
TEST(LineHashTest, CharactersAfterAZeroCount)
{
    using namespace std::string_literals;
    struct TCase {
        std::wstring a, b;
        TIgnoreFlags flags;
        bool same, sameKey;
    };
    const TCase cases[] = {
        {L"key\0one"s, L"key\0two"s, 0, false, false},
        {L"key\0one"s, L"key\0two"s, IGNORE_WHITE_SPACE | IGNORE_CASE, false, false},
        {L"key\0one"s, L"key"s, 0, false, false},
        {L"\0"s, L""s, IGNORE_WHITE_SPACE, false, false},
        {L"key\0one"s, L"key\0one"s, 0, true, true},
        {L"a \0 b"s, L"a\0b"s, IGNORE_WHITE_SPACE, true, true},
        {L"A\0b"s, L"a\0B"s, IGNORE_CASE, true, true},
        {L"a\0  b"s, L"a\0 b"s, 0, false, true},
    };
    CLineTextComparer comparer;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const int la = static_cast<int>(c.a.size()), lb = static_cast<int>(c.b.size());
        EXPECT_EQ(comparer.IsSameHashedText(c.a.c_str(), la, c.b.c_str(), lb, c.flags), c.same);
        EXPECT_EQ(comparer.IsSameKeyText(c.a.c_str(), la, c.b.c_str(), lb, c.flags, false), c.sameKey);
        DWORD ka = 0, ea = 0, aa = 0, kb = 0, eb = 0, ab = 0;
        ComputeLineHashes(c.a.c_str(), ka, ea, aa, false, c.flags, la);
        ComputeLineHashes(c.b.c_str(), kb, eb, ab, false, c.flags, lb);
        if (c.same) {
            EXPECT_EQ(ea, eb);
        }
        if (c.a.find_first_not_of(L'\0') != std::wstring::npos) {
            EXPECT_EQ(ka == kb, c.sameKey);
        }
    }
}

} // namespace
