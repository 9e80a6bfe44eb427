#include "diff/LineHash.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DYVEX_HASH_BLOCKS 1
#endif

#include "parse/LineHasher.h"
#include "platform/base/CharClass.h"
#include "platform/base/CpuFeatures.h"

namespace {

// The word classes the lexers use too: a word character is a letter, an underscore or
// any character from 128 up; a digit is alphanumeric but not a letter.
inline bool IsBlankChar(wchar_t ch)
{
    // Hashing runs over every character of both files: ASCII answers on the spot (tab to
    // carriage return, and the space), the rest through the classification tables.
    const auto c = static_cast<std::uint32_t>(ch);
    if (c < 128)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return CharClass::IsSpace(ch);
}

inline void Normalise(wchar_t& ch, TIgnoreFlags flags)
{
    if (flags == 0)
        return;
    if ((flags & IGNORE_CASE) && ch >= L'a' && ch <= L'z')
        ch = static_cast<wchar_t>(ch - L'a' + L'A');
    if ((flags & IGNORE_WHITE_SPACE) && IsBlankChar(ch))
        ch = 0;
    if ((flags & IGNORE_CURLY_BRACES) && (ch == L'{' || ch == L'}'))
        ch = 0;
}

bool IsWordOrDigitChar(wchar_t ch)
{
    if (ch == L'_' || static_cast<std::uint32_t>(ch) >= 128)
        return true;
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9');
}

// The blank considered for the line key counts as a space unless it ends the text (the
// 0 character at or after length) or touches a character that is neither a word
// character nor a digit.
bool BlankCountsInKey(LPCWSTR text, size_t idx, size_t length)
{
    const size_t n = idx + 1; // the character after the blank
    const bool last = text[n] == 0 && n >= length;
    const bool touchesNonWord = n > 1 && (!IsWordOrDigitChar(text[idx - 1]) || !IsWordOrDigitChar(text[n]));
    return !last && !touchesNonWord;
}

inline DWORD Step(DWORD h, wchar_t c)
{
    return h * 131u + static_cast<DWORD>(c);
}

// The length of a text whose caller may not know it (-1): up to its first 0 character.
size_t KnownOrMeasured(LPCWSTR text, int length)
{
    return length >= 0 ? static_cast<size_t>(length) : std::wcslen(text);
}

// Normalises one character of a line. A 0 character inside a line is a character like
// any other, kept under every option; only a character the options drop becomes 0.
inline bool KeepNormalised(wchar_t& ch, TIgnoreFlags flags)
{
    if (ch == 0)
        return true;
    Normalise(ch, flags);
    return ch != 0;
}

// Walks the length characters of a line as the hashes see them: every character that
// survives normalisation goes to the exact hash (visit(c, false)); the non-blank ones and
// at most one blank, as a space, go to the line key too (visit(c, true)). The first blank
// met while the key is not 0 is the one blank considered: it counts unless it ends the
// text or touches a character that is neither a word character nor a digit. Returns
// whether any character survived.
template <class KeyIsNonZero, class Visit>
bool WalkHashedChars(LPCWSTR text, size_t length, TIgnoreFlags flags, KeyIsNonZero keyIsNonZero, Visit visit)
{
    bool survived = false;
    bool blankConsidered = false;
    for (size_t idx = 0; idx < length; ++idx) {
        wchar_t c = text[idx];
        if (!KeepNormalised(c, flags))
            continue;
        survived = true;
        if (!IsBlankChar(c)) {
            visit(c, true);
            continue;
        }
        bool counts = false;
        if (!blankConsidered && keyIsNonZero()) {
            blankConsidered = true;
            counts = BlankCountsInKey(text, idx, length);
        }
        visit(c, counts);
    }
    return survived;
}

} // namespace

void NormaliseChar(wchar_t& ch, TIgnoreFlags flags)
{
    Normalise(ch, flags);
}

DWORD HashLine(LPCWSTR text, DWORD seed, TIgnoreFlags flags)
{
    DWORD h = seed;
    for (; *text; ++text) {
        wchar_t c = *text;
        Normalise(c, flags);
        if (c != 0)
            h = Step(h, c);
    }
    return h & 0x7fffffff;
}

namespace {

// 131 to the powers below 256, the lengths of nearly every line.
struct TPowersOf131 {
    DWORD value[256];
    constexpr TPowersOf131() : value()
    {
        DWORD p = 1;
        for (DWORD& v : value) {
            v = p;
            p *= 131u;
        }
    }
};
constexpr TPowersOf131 SmallPowersOf131;

DWORD PowerOf131(size_t n)
{
    if (n < 256)
        return SmallPowersOf131.value[n];
    DWORD result = 1, base = 131;
    for (; n != 0; n >>= 1) {
        if (n & 1)
            result *= base;
        base *= base;
    }
    return result;
}

// A line left empty counts as one space in the key and the accumulator when asked.
DWORD StoreLineHashes(DWORD K, DWORD E, DWORD A, bool bEmptyAsBlank, DWORD& lineKey, DWORD& exactHash,
                      DWORD& accumulator)
{
    if (bEmptyAsBlank) {
        K = Step(K, L' ');
        A = Step(A, L' ');
    }
    lineKey = K & 0x7fffffff;
    exactHash = E & 0x7fffffff;
    accumulator = A & 0x7fffffff;
    return lineKey;
}

#ifdef DYVEX_HASH_BLOCKS
// Eight characters a step, on processors that have the vector instructions for it: the
// exact hash goes on by ×131^8 plus the characters times 131^7 … 131^0, and the key by
// ×131^m plus its m non-blank characters each times 131 to the number of non-blank
// characters after it, the powers for each pattern of blanks from a table. A block with
// a character beyond ASCII stops the steps, as its blanks need the character tables.
struct TBlockPowers {
    DWORD exact[8];
    DWORD key[256][8];
    constexpr TBlockPowers() : exact(), key()
    {
        for (int lane = 0; lane < 8; ++lane)
            exact[lane] = SmallPowersOf131.value[7 - lane];
        for (int mask = 0; mask < 256; ++mask) {
            for (int lane = 0; lane < 8; ++lane) {
                int after = 0;
                for (int later = lane + 1; later < 8; ++later)
                    after += (mask >> later) & 1;
                key[mask][lane] = (mask >> lane) & 1 ? SmallPowersOf131.value[after] : 0;
            }
        }
    }
};
constexpr TBlockPowers BlockPowers;

__attribute__((target("avx2"))) inline DWORD SumLanes(__m256i v)
{
    __m128i x = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0x4E));
    x = _mm_add_epi32(x, _mm_shuffle_epi32(x, 0xB1));
    return static_cast<DWORD>(_mm_cvtsi128_si32(x));
}

// Takes whole blocks of the count characters of the text, up to a block that holds a 0
// character (left to the character steps, like a character beyond ASCII); how many it
// took. Every blank of the blocks is
// one the key skips. At the start of a line (Head) that holds only up to the blank the
// key considers (the first one met while the key is not 0), so a block that may hold
// it stops the steps there: a blank while the key is 0, or a blank after a character
// the key took in the same block, as the key is then no longer 0.
template <bool Head>
__attribute__((target("avx2"))) size_t HashBlocksOf(const wchar_t* text, size_t count, DWORD& E, DWORD& K)
{
    static_assert(sizeof(wchar_t) == 4, "the blocks hold 32-bit characters");
    const __m256i exactPowers = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(BlockPowers.exact));
    const __m256i ascii = _mm256_set1_epi32(127);
    const __m256i space = _mm256_set1_epi32(0x20);
    const __m256i tab = _mm256_set1_epi32(0x09);
    const __m256i four = _mm256_set1_epi32(4);
    const __m256i zero = _mm256_setzero_si256();
    const DWORD power8 = SmallPowersOf131.value[8];
    size_t done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + done));
        const __m256i plain = _mm256_andnot_si256(_mm256_cmpeq_epi32(c, zero),
                                                  _mm256_cmpeq_epi32(_mm256_max_epu32(c, ascii), ascii));
        if (!_mm256_testc_si256(plain, _mm256_set1_epi32(-1)))
            break;
        // Tab to carriage return (c − 9 at most 4, unsigned) and the space.
        const __m256i t = _mm256_sub_epi32(c, tab);
        const __m256i blank = _mm256_or_si256(_mm256_cmpeq_epi32(c, space),
                                              _mm256_cmpeq_epi32(_mm256_max_epu32(t, four), four));
        const unsigned blanks = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(blank))) & 0xFFu;
        const unsigned nonBlank = ~blanks & 0xFFu;
        if constexpr (Head) {
            // The lanes after the first character the key takes.
            const unsigned first = nonBlank & (0u - nonBlank);
            const unsigned after = first == 0 ? 0u : ~(first | (first - 1)) & 0xFFu;
            if (blanks != 0 && (K != 0 || (blanks & after) != 0))
                break;
        }
        E = E * power8 + SumLanes(_mm256_mullo_epi32(c, exactPowers));
        const __m256i keyPowers = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(BlockPowers.key[nonBlank]));
        K = K * SmallPowersOf131.value[__builtin_popcount(nonBlank)] + SumLanes(_mm256_mullo_epi32(c, keyPowers));
    }
    return done;
}

size_t HashBlocks(const wchar_t* text, size_t count, DWORD& E, DWORD& K)
{
    return HashBlocksOf<false>(text, count, E, K);
}

bool HasBlockInstructions()
{
    static const bool bHas = dyvex::CpuHasAvx2();
    return bHas;
}
#endif

// The hashes without any ignore option, the case of nearly every compare: every
// character counts, so the accumulator takes the same characters as the exact hash and
// is worked out from it at the end (A·131^n + the characters' part of E), which leaves
// two chains of multiplications in the loop instead of three. The text runs to its first
// 0 character at or after length: 0 characters before its length are characters of the
// line, and a length of 0 (not known) takes the text up to its first 0 character.
//
// Once the one blank of the key has been considered, the key takes the non-blank
// characters only: a blank steps it by ×1 + 0, any other character by ×131 + c. Two
// characters then make one step of each chain (×131² + c0·131 + c1 for the exact hash),
// which halves the chains and leaves no branch on the blanks; arithmetic modulo 2^32
// gives the very values of one step at a time.
// Inlined into the loop over a whole side, where most lines are a few characters long
// and a call for each would cost more than hashing them.
inline __attribute__((always_inline)) DWORD ComputePlainLineHashes(LPCWSTR text, DWORD& lineKey, DWORD& exactHash,
                                                                   DWORD& accumulator, bool bBlankLine, size_t length)
{
    DWORD K = lineKey;
    const DWORD startE = exactHash;
    DWORD E = startE;
    size_t idx = 0;
#ifdef DYVEX_HASH_BLOCKS
    // The indentation and first word of a line many characters a step, when its length
    // is known and holds a step.
    if (length >= 8 && HasBlockInstructions())
        idx = HashBlocksOf<true>(text, length, E, K);
#endif
    // The steps go to the next 0 character; one before the length is a character of
    // the line, which is not blank, and the steps go on after it.
    bool bConsidered = false;
    for (;;) {
        // Up to and with the first blank considered: blanks before anything counted in
        // the key leave it alone.
        for (; text[idx] != 0; ++idx) {
            const wchar_t c = text[idx];
            E = Step(E, c);
            if (!IsBlankChar(c)) {
                K = Step(K, c);
                continue;
            }
            if (K == 0)
                continue;
            if (BlankCountsInKey(text, idx, length))
                K = Step(K, L' ');
            ++idx;
            bConsidered = true;
            break;
        }
        if (bConsidered || idx >= length)
            break;
        E = Step(E, 0);
        K = Step(K, 0);
        ++idx;
    }
    while (bConsidered) {
#ifdef DYVEX_HASH_BLOCKS
        if (text[idx] != 0 && HasBlockInstructions())
            idx += HashBlocks(text + idx, length > idx ? length - idx : std::wcslen(text + idx), E, K);
#endif
        for (;;) {
            const wchar_t c0 = text[idx];
            if (c0 == 0)
                break;
            const wchar_t c1 = text[idx + 1];
            const auto d0 = static_cast<DWORD>(c0);
            const DWORD m0 = IsBlankChar(c0) ? 1u : 131u;
            const DWORD k0 = m0 == 1u ? 0u : d0;
            if (c1 == 0) {
                E = Step(E, c0);
                K = K * m0 + k0;
                ++idx;
                break;
            }
            const auto d1 = static_cast<DWORD>(c1);
            const DWORD m1 = IsBlankChar(c1) ? 1u : 131u;
            const DWORD k1 = m1 == 1u ? 0u : d1;
            E = E * (131u * 131u) + (d0 * 131u + d1);
            K = K * (m0 * m1) + (k0 * m1 + k1);
            idx += 2;
        }
        if (idx >= length)
            break;
        E = Step(E, 0);
        K = Step(K, 0);
        ++idx;
    }
    const DWORD power = PowerOf131(idx);
    return StoreLineHashes(K, E, accumulator * power + (E - startE * power), idx == 0 && bBlankLine, lineKey,
                           exactHash, accumulator);
}

} // namespace

namespace {

// The three hashes under ignore options, unstored; returns whether any character survived.
bool WalkLineHashes(LPCWSTR text, size_t length, DWORD& K, DWORD& E, DWORD& A, TIgnoreFlags flags)
{
    return WalkHashedChars(
        text, length, flags, [&] { return K != 0; },
        [&](wchar_t c, bool toKey) {
            E = Step(E, c);
            if (toKey)
                K = Step(K, IsBlankChar(c) ? L' ' : c);
            A = Step(A, c);
        });
}

} // namespace

DWORD ComputeLineHashes(LPCWSTR text, DWORD& lineKey, DWORD& exactHash, DWORD& accumulator, bool bBlankLine,
                        TIgnoreFlags flags, int length)
{
    if (flags == 0)
        return ComputePlainLineHashes(text, lineKey, exactHash, accumulator, bBlankLine,
                                      static_cast<size_t>(std::max(length, 0)));
    DWORD K = lineKey, E = exactHash, A = accumulator;
    const bool survived = WalkLineHashes(text, KnownOrMeasured(text, length), K, E, A, flags);
    return StoreLineHashes(K, E, A, !survived && bBlankLine, lineKey, exactHash, accumulator);
}

void ComputeMarkedLineHashes(LPCWSTR text, DWORD& lineKey, DWORD& exactHash, DWORD& accumulator, TIgnoreFlags flags,
                             int length)
{
    // Marking changes nothing but the key and the accumulator of a line left empty, each
    // by one blank, so one pass gives both: the unmarked key and the marked accumulator.
    bool bEmpty = false;
    if (flags == 0) {
        bEmpty = text[0] == 0 && length <= 0;
        ComputePlainLineHashes(text, lineKey, exactHash, accumulator, false, static_cast<size_t>(std::max(length, 0)));
    } else {
        DWORD K = lineKey, E = exactHash, A = accumulator;
        bEmpty = !WalkLineHashes(text, KnownOrMeasured(text, length), K, E, A, flags);
        StoreLineHashes(K, E, A, false, lineKey, exactHash, accumulator);
    }
    if (bEmpty)
        accumulator = Step(accumulator, L' ') & 0x7fffffff;
}

void ComputePlainStoredLineHashes(const CLineInfo* lines, size_t count, TLineHashPair* out, DWORD& accumulator)
{
    const DWORD lineEnd = static_cast<DWORD>(L'\n');
    DWORD A = accumulator;
    for (size_t k = 0; k < count; ++k) {
        int length = 0;
        const LPCWSTR text = StoredLineText(lines[k], length);
        // A line of one character or more is never left empty: the accumulator takes no
        // mark, and the line break is one more step.
        DWORD norm = 0, exact = 0;
        ComputePlainLineHashes(text, norm, exact, A, false, static_cast<size_t>(length));
        out[k] = TLineHashPair{static_cast<int>(norm), static_cast<int>(exact)};
        A = Step(A, lineEnd) & 0x7fffffff;
    }
    accumulator = A;
}

void ContinuePlainContentHash(DWORD exactHash, size_t length, DWORD& accumulator)
{
    // Without ignore options the accumulator takes a line's characters exactly as its
    // exact hash (started from 0) did, so it moves on by 131 to the power of the length
    // plus that hash, then over the line break. Arithmetic modulo 2^31 keeps the masked
    // values exact.
    const DWORD lineEnd = static_cast<DWORD>(L'\n');
    accumulator = Step(accumulator * PowerOf131(length) + exactHash, lineEnd) & 0x7fffffff;
}

void BuildLineKeyText(LPCWSTR text, TIgnoreFlags flags, bool bBlankLine, std::wstring& out, int length)
{
    out.clear();
    const bool survived = WalkHashedChars(
        text, KnownOrMeasured(text, length), flags, [&] { return !out.empty(); },
        [&](wchar_t c, bool toKey) {
            if (toKey)
                out.push_back(IsBlankChar(c) ? L' ' : c);
        });
    if (!survived && bBlankLine)
        out.push_back(L' ');
}

bool CLineTextComparer::IsSameHashedText(LPCWSTR a, LPCWSTR b, TIgnoreFlags flags) const
{
    return IsSameHashedText(a, static_cast<int>(std::wcslen(a)), b, static_cast<int>(std::wcslen(b)), flags);
}

bool CLineTextComparer::IsSameNormalisedText(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, TIgnoreFlags flags)
{
    // Every character of both lines, as HashLine takes them: the ones the options drop
    // are passed over.
    int i = 0, j = 0;
    for (;;) {
        wchar_t ca = 0, cb = 0;
        bool hasA = false, hasB = false;
        while (i < lengthA && !hasA) {
            ca = a[i++];
            hasA = KeepNormalised(ca, flags);
        }
        while (j < lengthB && !hasB) {
            cb = b[j++];
            hasB = KeepNormalised(cb, flags);
        }
        if (hasA != hasB || ca != cb)
            return false;
        if (!hasA)
            return true;
    }
}

bool CLineTextComparer::IsSameKeyText(LPCWSTR a, LPCWSTR b, TIgnoreFlags flags, bool bBlankLine)
{
    return IsSameKeyText(a, static_cast<int>(std::wcslen(a)), b, static_cast<int>(std::wcslen(b)), flags,
                         bBlankLine);
}

bool CLineTextComparer::IsSameKeyText(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, TIgnoreFlags flags,
                                      bool bBlankLine)
{
    // The same text gives the same key: the common case costs one plain comparison.
    if (lengthA == lengthB && std::wmemcmp(a, b, static_cast<size_t>(lengthA)) == 0)
        return true;
    BuildLineKeyText(a, flags, bBlankLine, m_KeyA, lengthA);
    BuildLineKeyText(b, flags, bBlankLine, m_KeyB, lengthB);
    return m_KeyA == m_KeyB;
}

bool IsIgnorableCharDiff(const TDiffItem& charRow, LPCWSTR left, LPCWSTR right, TIgnoreFlags flags)
{
    if (charRow.ignoreFlags & IGNORE_FORMATTING)
        return true;
    switch (charRow.kind) {
    case DIFF_EQUAL_NORMALISED:
    case DIFF_CHANGED: {
        if (!(flags & IGNORE_CASE) || charRow.left < 0 || charRow.right < 0)
            return false;
        wchar_t a = left[charRow.left], b = right[charRow.right];
        NormaliseChar(a, IGNORE_CASE);
        NormaliseChar(b, IGNORE_CASE);
        return a == b;
    }
    case DIFF_ONE_SIDE: {
        if (!(flags & IGNORE_WHITE_SPACE))
            return false;
        const wchar_t c = charRow.left >= 0 ? left[charRow.left] : right[charRow.right];
        return IsBlankChar(c);
    }
    default:
        return false;
    }
}

namespace {

// A single common character in the middle of a word on both sides is not worth showing
// as common: it joins the change around it.
bool IsLoneCharInsideWords(LPCWSTR left, LPCWSTR right, int leftStart, int rightStart, int leftLength,
                           int rightLength)
{
    // A character before it is needed on both sides; the right one may be the first.
    if (leftStart <= 0 || rightStart <= 0)
        return false;
    if (leftStart + 1 >= leftLength || rightStart + 1 >= rightLength)
        return false;
    for (int k = -1; k <= 1; ++k) {
        if (!IsWordOrDigitChar(left[leftStart + k]) || !IsWordOrDigitChar(right[rightStart + k]))
            return false;
    }
    return true;
}

} // namespace

void CollectCommonRuns(const TDiffItemVector& charRows, TInlineRunList& leftCommon, TInlineRunList& rightCommon,
                       LPCWSTR left, LPCWSTR right, int leftLength, int rightLength, const TCompareOptions& options)
{
    bool common = true;
    int lastLeft = -1, lastRight = -1;
    int startLeft = 0, startRight = 0;
    for (const TDiffItem& row : charRows) {
        if (row.left >= 0)
            lastLeft = row.left;
        if (row.right >= 0)
            lastRight = row.right;
        if (row.kind == DIFF_IDENTICAL || (common && IsIgnorableCharDiff(row, left, right, options.GIO))) {
            if (!common) {
                startLeft = row.left >= 0 ? row.left : lastLeft + 1;
                startRight = row.right >= 0 ? row.right : lastRight + 1;
                common = true;
            }
            continue;
        }
        if (!common)
            continue;
        const int endLeft = row.left >= 0 ? row.left - 1 : lastLeft;
        const int endRight = row.right >= 0 ? row.right - 1 : lastRight;
        const int lenLeft = endLeft - startLeft + 1;
        const int lenRight = endRight - startRight + 1;
        common = false;
        if (lenLeft == 1 && lenRight == 1 && options.GeneralMinWordCoef != 0 &&
            IsLoneCharInsideWords(left, right, startLeft, startRight, leftLength, rightLength))
            continue;
        if (lenLeft > 0)
            leftCommon.push_back({startLeft, lenLeft});
        if (lenRight > 0)
            rightCommon.push_back({startRight, lenRight});
    }
    if (common) {
        if (leftLength - startLeft > 0)
            leftCommon.push_back({startLeft, leftLength - startLeft});
        if (rightLength - startRight > 0)
            rightCommon.push_back({startRight, rightLength - startRight});
    }
}

void AddChangedRuns(TDiffItem& row, bool bLeft, const TInlineRunList& commonRuns, int lineLength)
{
    int p = 0;
    for (const TInlineRun& run : commonRuns) {
        if (run.start > p)
            row.AddInlineRun(bLeft, {p, run.start - p});
        p = run.start + run.length;
    }
    if (lineLength > p)
        row.AddInlineRun(bLeft, {p, lineLength - p});
}

void ComputeInlineRuns(TDiffItem& row, const TDiffItemVector& charRows, LPCWSTR left, LPCWSTR right, int leftLength,
                       int rightLength, const TCompareOptions& options)
{
    TInlineRunList leftCommon, rightCommon;
    CollectCommonRuns(charRows, leftCommon, rightCommon, left, right, leftLength, rightLength, options);
    if (leftLength > 0)
        AddChangedRuns(row, true, leftCommon, leftLength);
    if (rightLength > 0)
        AddChangedRuns(row, false, rightCommon, rightLength);
}
