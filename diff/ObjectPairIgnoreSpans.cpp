// Whether the difference of a row, of a block, or of the blocks at the border of two
// sections may be ignored under the ignore options: the line ranges are compared as
// token texts with what the options discard left out.
#include <algorithm>

#include "diff/LineRangeHelpers.h"
#include "diff/ObjectPair.h"
#include "diff/SpanTokens.h"
#include "parse/CodeObject.h"
#include "parse/LexerFactory.h"

namespace {

// Decides whether a difference may be ignored by reducing the lines of both sides to texts without
// the discarded parts and comparing those. TestItemSpan and TestRowSpan turn a row or a block into
// line ranges for TestLineSpan, which tries plain character equality first and then
// TestSpanTokens. There each side is lexed, filtered and joined into a text, while a lone brace is
// judged through the block it opens. IgnoreFormattingAcrossPairs uses the same steps on
// neighbouring children, taking their border blocks as one text, and clears those blocks when the
// sides agree. Lines are counted from the outer start of their object throughout.
const DWORD SPAN_TOKEN_FLAGS = IGNORE_COMMENTS | IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS | 0x100;

bool IsBraceText(const CString& text)
{
    return text == L"{" || text == L"}";
}

// The characters the hash of a line range sees, line breaks included.
void AppendNormalisedRange(const ILineSource* source, const CCodeObject* object, int first, int last,
                           TIgnoreFlags flags, std::wstring& out)
{
    // A range without lines adds nothing, so a one-sided block leaves the text of its missing side
    // as it was.
    if (!source || !object || first < 0 || last < first)
        return;
    const int base = object->GetOuterStart(true).y;
    for (int line = first; line <= last; ++line) {
        for (LPCWSTR p = source->GetLineText(base + line); p && *p; ++p) {
            wchar_t ch = *p;
            NormaliseChar(ch, flags);
            if (ch)
                out += ch;
        }
        // The line break goes through the same normalising as the characters. When the flags turn
        // blanks and breaks into zero, "a b" followed by "c" and "a" followed by "b c" both give
        // "abc", so a moved line break makes no difference.
        wchar_t end = L'\n';
        NormaliseChar(end, flags);
        if (end)
            out += end;
    }
}

bool IsOpeningBraceLine(const ILineSource* source, int bufferLine)
{
    return source->GetLineClass(bufferLine) == 9 && (source->GetLineFlags(bufferLine) & 0x80) == 0;
}

} // namespace

// Tells whether one token is discarded under the flags; the first rule that applies decides. The
// caller's regular expression is asked last, after the cheap checks of the token type.
bool IsTokenIgnorable(const TToken& token, TIgnoreFlags flags, const TCompareOptions& options)
{
    if ((flags & IGNORE_COMMENTS) && token.type >= 5 && token.type <= 9)
        return true;
    if ((flags & IGNORE_STRINGS) && (token.type == TT_STRING || token.type == TT_STRING_CONTINUED))
        return true;
    if ((flags & IGNORE_NUMBERS) && token.type == TT_NUMBER)
        return true;
    if ((flags & IGNORE_WHITE_SPACE) && token.type == TT_BLANK)
        return true;
    // Both the bracket type and the text must fit, so a string token that holds just a brace is
    // not dropped by this rule.
    if ((flags & IGNORE_CURLY_BRACES) && (token.type == TT_OPEN_BRACKET || token.type == TT_CLOSE_BRACKET) &&
        IsBraceText(token.text))
        return true;
    return (flags & IGNORE_REGEX_WORDS) && options.MatchIgnoreRegEx && options.MatchIgnoreRegEx(token.text);
}

// Builds two texts from one token list: normalised loses ignored braces, raw keeps them for the
// later check of how they wrap the code. For the tokens if, { and x with braces ignored,
// normalised becomes " if x" and raw "if{x". Both texts are appended to, and reason collects a bit
// for each sort of token left out here.
void AppendSpanTokenTexts(TIgnoreFlags flags, const TTokenList& tokens, std::wstring& normalised, std::wstring& raw,
                          DWORD& reason, bool& bBracesDropped, const TCompareOptions& options)
{
    for (const TToken& token : tokens) {
        if ((flags & IGNORE_REGEX_WORDS) && options.MatchIgnoreRegEx && options.MatchIgnoreRegEx(token.text)) {
            reason |= IGNORE_REGEX_WORDS;
            continue;
        }
        raw += token.text.StdString();
        if (!(flags & IGNORE_CURLY_BRACES) || !IsBraceText(token.text)) {
            // The blank before each token keeps the tokens "ab" and "c" apart from "a" and "bc",
            // also where a later range is appended to the same text.
            normalised += L' ';
            normalised += token.text.StdString();
        } else {
            bBracesDropped = true;
            reason |= IGNORE_CURLY_BRACES;
        }
    }
}

// Lexes the range line by line and gathers the filtered tokens. False means either that no lexer
// could be made or, with bStopAfterFirst, that a line yielded tokens; in the second case tokens
// holds that line's tokens for the caller to look at.
bool CollectLineTokens(TIgnoreFlags flags, int language, const ILineSource& source, const CCodeObject& object,
                       int first, int last, bool bSkip, bool bStopAfterFirst, TTokenList& tokens,
                       TLexLineState& state, TIgnoreFlags& outFlags, bool& bInsideComment)
{
    if (bSkip)
        return true;
    const bool bSkipComments = (flags & IGNORE_COMMENTS) && language != 0;
    const UINT filter = IgnoreFlagsToFilterFlags(flags);
    const int base = object.GetOuterStart(true).y;
    UINT kept = 0;
    for (int line = first; line <= last; ++line) {
        const int bufferLine = base + line;
        // Once set, this stays set for the remaining lines of the range. It also serves as input,
        // as the caller may know that the range begins inside a comment.
        if (!bInsideComment)
            bInsideComment = (state & 0x3) != 0;
        if (bSkipComments && source.GetLineClass(bufferLine) == 8)
            continue;
        TTokenList lineTokens;
        LPCWSTR text = source.GetLineText(bufferLine);
        std::unique_ptr<CLexicalAnalyzer> lexer =
            CreateLexicalAnalyzer(language, text ? text : L"", &lineTokens, &state, true, false,
                                  std::max(source.GetLineLength(bufferLine) + 1, 4096), true);
        if (!lexer)
            return false;
        lexer->Tokenize();
        // The lexer has already run on this line with the shared state, so dropping the line
        // discards its tokens but not what the next line has to start from.
        if (bSkipComments) {
            const TLineClass lineClass = lexer->ClassifyLine(false);
            if (lineClass == 8 || (lineClass == 2 && bInsideComment))
                continue;
        }
        // Blank runs go entirely: the texts put one blank between tokens themselves.
        kept = static_cast<UINT>(lexer->FilterTokens(static_cast<TTokenFilter>(filter & 0xF), 0));
        const bool bAny = !lineTokens.empty();
        tokens.insert(tokens.end(), lineTokens.begin(), lineTokens.end());
        if (bStopAfterFirst && bAny)
            return false;
    }
    outFlags = FilterFlagsToIgnoreFlags(kept);
    return true;
}

// A one-sided row has a negative line on its missing side, which the span tests read as an empty
// range. Block mode is off, so ignoring formatting does not by itself let braces go here.
bool CObjectPair::TestItemSpan(TIgnoreFlags flags, TDiffItem& row, DWORD& reason, bool flag)
{
    return TestLineSpan(flags, row.left, row.left, row.right, row.right, reason, false, flag);
}

bool CObjectPair::TestRowSpan(TIgnoreFlags flags, int leftStart, int, int leftCount, int, int, int blockWord2,
                              DWORD& reason)
{
    // This answer comes before any line is read and leaves reason as the caller set it.
    if (blockWord2 != 0)
        return true;
    int leftMin, leftMax, rightMin, rightMax;
    GetLineBoundsOfRows(leftStart, leftStart + leftCount - 1, leftMin, leftMax, rightMin, rightMax);
    return TestLineSpan(flags, leftMin, leftMax, rightMin, rightMax, reason, true, true);
}

bool CObjectPair::TestLineSpan(TIgnoreFlags flags, int leftFirst, int leftLast, int rightFirst, int rightLast,
                               DWORD& reason, bool bBlockMode, bool flag)
{
    reason = 0;
    if (flags & IGNORE_FORMATTING) {
        if (AreLineRangesEqual(leftFirst, leftLast, rightFirst, rightLast, flag)) {
            reason = IGNORE_FORMATTING;
            return true;
        }
        // The characters differ, so the tokens get a chance with blanks ignored and, for a whole
        // block, braces too. The widened flags are local, but TestSpanTokens may hand them back as
        // the reason.
        flags |= IGNORE_WHITE_SPACE;
        if (bBlockMode)
            flags |= IGNORE_CURLY_BRACES;
    }
    if (flags & SPAN_TOKEN_FLAGS)
        return TestSpanTokens(flags, leftFirst, leftLast, rightFirst, rightLast, reason, flag);
    return false;
}

// Reads one side of a span. The result is 0 when the span cannot be ignored, 1 when the texts are
// ready to be compared, and 2 when a brace block has already settled the answer for both sides. An
// empty range needs neither source nor object and yields 1 with nothing appended.
int CObjectPair::CollectSpanTokens(int side, TIgnoreFlags flags, int first, int last, bool bOtherEmpty,
                                   std::wstring& normalised, std::wstring& raw, DWORD& reason, bool& bBracesDropped,
                                   int& tokenCount)
{
    tokenCount = 0;
    const ILineSource* source = GetLineSource(side == 0);
    const CCodeObject* object = GetObject(side);
    const bool bEmpty = first < 0 || last < 0;
    if (!bEmpty && (!source || !object))
        return 0;
    bool bInsideComment = false;
    // The lexer starts in its normal state, so the class of the line before tells whether the
    // range may begin inside a comment. The first line of the object has no such line to ask.
    if (!bEmpty && first > 0) {
        const int lineClass = source->GetLineClass(object->GetOuterStart(true).y + first - 1);
        bInsideComment = lineClass == 1 || lineClass == 2;
    }
    TTokenList tokens;
    TLexLineState state = LS_NORMAL;
    TIgnoreFlags kept = 0;
    // Facing an empty side, a single remaining token already makes the sides differ, so collecting
    // stops there. The range still passes if the filter leaves no token on any line.
    if (bEmpty || CollectLineTokens(flags, m_Language, *source, *object, first, last, false, bOtherEmpty, tokens,
                                    state, kept, bInsideComment)) {
        tokenCount = static_cast<int>(tokens.size());
        AppendSpanTokenTexts(flags, tokens, normalised, raw, reason, bBracesDropped, m_Options);
        return 1;
    }
    if ((flags & IGNORE_CURLY_BRACES) && TestBraceBlockSpan(side == 0, first, last, tokens, flags)) {
        reason = IGNORE_CURLY_BRACES;
        return 2;
    }
    // Bits gathered from the other side must not survive a failed test.
    reason = 0;
    return 0;
}

bool CObjectPair::TestSpanTokens(TIgnoreFlags flags, int leftFirst, int leftLast, int rightFirst, int rightLast,
                                 DWORD& reason, bool bAllowEmpty)
{
    reason = 0;
    std::wstring normalised[2], raw[2];
    bool bBraces[2] = {false, false};
    int counts[2] = {0, 0};
    const int firsts[2] = {leftFirst, rightFirst};
    const int lasts[2] = {leftLast, rightLast};
    for (int side = 0; side < 2; ++side) {
        const bool bOtherEmpty = firsts[1 - side] < 0 || lasts[1 - side] < 0;
        const int result = CollectSpanTokens(side, flags, firsts[side], lasts[side], bOtherEmpty, normalised[side],
                                             raw[side], reason, bBraces[side], counts[side]);
        if (result == 0)
            return false;
        // A brace block was compared with its counterpart as a whole, so the texts of this span,
        // perhaps only half collected, are not looked at.
        if (result == 2) {
            if (reason == 0)
                reason = flags;
            return true;
        }
    }
    if (normalised[0].empty() != normalised[1].empty())
        return false;
    // Equal hashes alone would let two different texts pass.
    if (normalised[0] != normalised[1])
        return false;
    if (!bAllowEmpty && HashLine(normalised[0].c_str(), 0, 0) == 0 && HashLine(normalised[1].c_str(), 0, 0) == 0)
        return false;
    if ((flags & IGNORE_CURLY_BRACES) && (bBraces[0] || bBraces[1])) {
        // A lone brace against a range whose tokens were all filtered out, such as one of ignored
        // comments, leaves two equal empty texts. That is not enough: the brace must also open a
        // block that matches the other side without it.
        for (int side = 0; side < 2; ++side) {
            if (counts[side] == 1 && counts[1 - side] == 0) {
                TTokenList single;
                CollectSideTokens(side, flags, firsts[side], lasts[side], single);
                if (!TestBraceBlockSpan(side == 0, firsts[side], lasts[side], single, flags))
                    return false;
            }
        }
        // Outside plain text, dropping braces could equate code that is grouped differently, so
        // the raw texts with their braces must pass as well.
        if (m_Language != 0 && !IsBraceWrappedEqual(raw[0].c_str(), raw[1].c_str(), true))
            return false;
    }
    // Nothing was dropped token by token, so the whole set of flags that was in force is given as
    // the reason.
    if (reason == 0)
        reason = flags;
    return true;
}

void CObjectPair::CollectSideTokens(int side, TIgnoreFlags flags, int first, int last, TTokenList& tokens)
{
    const ILineSource* source = GetLineSource(side == 0);
    const CCodeObject* object = GetObject(side);
    if (!source || !object || first < 0 || last < 0)
        return;
    TLexLineState state = LS_NORMAL;
    TIgnoreFlags kept = 0;
    bool bInsideComment = false;
    CollectLineTokens(flags, m_Language, *source, *object, first, last, false, false, tokens, state, kept,
                      bInsideComment);
}

bool CObjectPair::TestBraceBlockSpan(bool bLeft, int first, int last, const TTokenList& tokens, TIgnoreFlags flags)
{
    if (tokens.size() != 1)
        return false;
    const CString& text = tokens.front().text;
    if (m_Language == 0 ? !IsBraceText(text) : text != L"{")
        return false;
    const int side = bLeft ? 0 : 1;
    const ILineSource* source = GetLineSource(bLeft);
    const CCodeObject* object = GetObject(side);
    if (!source || !object || first < 0)
        return false;
    const int base = object->GetOuterStart(true).y;
    int b = -1, e = -1;
    for (int line = first; line <= last; ++line) {
        if (IsOpeningBraceLine(source, base + line)) {
            b = line;
            e = GetPartnerLine(bLeft, line);
            break;
        }
    }
    if (b < 0 || e < 0)
        return false;
    const int braceRow = FindRowOfLine(side, b, 0, GetItemCount() - 1);
    if (braceRow < 0)
        return false;
    int otherFirst = -1, otherLast = -1, counted = 0, partnerRow = -1;
    for (int item = braceRow; item < GetItemCount(); ++item) {
        const TDiffItem& row = m_Rows[item];
        const int own = bLeft ? row.left : row.right;
        // A row without a line on this side has a negative number here and never ends the walk, so
        // lines found only on the other side still widen its range.
        if (own > e)
            break;
        const int other = bLeft ? row.right : row.left;
        if (other >= 0) {
            if (otherFirst < 0)
                otherFirst = other;
            otherLast = other;
        }
        if (item > braceRow && row.ignoreFlags == 0 && row.kind != DIFF_ONE_SIDE)
            ++counted;
        if (own == e)
            partnerRow = item;
    }
    // Exactly one row after the opening brace may be two-sided and not yet ignored, and the
    // closing brace must have a row of its own to mark.
    if (counted != 1 || partnerRow < 0)
        return false;
    DWORD reason = 0;
    const bool bSame = bLeft ? TestSpanTokens(flags, b, e, otherFirst, otherLast, reason, true)
                             : TestSpanTokens(flags, otherFirst, otherLast, b, e, reason, true);
    if (!bSame)
        return false;
    m_Rows[braceRow].ignoreFlags |= IGNORE_CURLY_BRACES;
    m_Rows[partnerRow].ignoreFlags |= IGNORE_CURLY_BRACES;
    return true;
}

// Takes the last block of the first pair and the first block of the other two out of the
// differences. The rows get the given flags in place of their old ones, and a null pair is passed
// over.
void CObjectPair::IgnoreEdgeBlocks(CObjectPair* pLast, CObjectPair* pFirst, CObjectPair* pNext, DWORD flags)
{
    auto mark = [flags](CObjectPair* pair, bool bLastBlock) {
        if (!pair || pair->m_Blocks.empty())
            return;
        const auto at = bLastBlock ? pair->m_Blocks.end() - 1 : pair->m_Blocks.begin();
        const int first = at->leftStart;
        const int last = std::min(first + at->leftCount, pair->GetItemCount()) - 1;
        for (int item = std::max(first, 0); item <= last; ++item)
            pair->m_Rows[item].ignoreFlags = flags;
        // The row bounds are read before the block is erased, and the status is computed after it,
        // so that it no longer counts the block.
        pair->m_Blocks.erase(at);
        pair->ComputeStatus();
    };
    mark(pLast, true);
    mark(pFirst, false);
    mark(pNext, false);
}

// Finds changes that touch the border of two neighbouring children and ignores them when both
// sides agree across it. If a line is one-sided left at the end of one child and one-sided right
// at the start of the next, the joined texts are equal. The children need their rows, blocks and
// status before this runs, and the parent takes its own status afterwards.
void CObjectPair::IgnoreFormattingAcrossPairs()
{
    auto differs = [](const CObjectPair* pair) {
        return pair && !pair->m_Rows.empty() && pair->m_Status != PAIR_STATUS_IDENTICAL && !pair->m_Blocks.empty();
    };
    auto isChange = [](const TDiffItem& row) { return row.kind == DIFF_ONE_SIDE || row.kind == DIFF_CHANGED; };
    const size_t count = m_AllChildren.size();
    size_t i = 0;
    // Adding to i rather than subtracting from count keeps an empty list from wrapping around in
    // the unsigned arithmetic.
    while (i + 1 < count) {
        CObjectPair* p = m_AllChildren[i].get();
        CObjectPair* q = m_AllChildren[i + 1].get();
        if (!differs(p) || !isChange(p->m_Rows.back()) || !differs(q) || !isChange(q->m_Rows.front())) {
            ++i;
            continue;
        }
        CObjectPair* r = nullptr;
        // A third child joins in only when the middle one is changed from its first row to its
        // last in one block, so that a change may run right through it.
        if (q->m_Blocks.size() == 1 && isChange(q->m_Rows.back()) && i + 2 < count) {
            CObjectPair* candidate = m_AllChildren[i + 2].get();
            if (differs(candidate) && isChange(candidate->m_Rows.front()))
                r = candidate;
        }
        struct TRange {
            CObjectPair* pair;
            int bounds[2][2]; // side, first/last
        };
        std::vector<TRange> ranges;
        auto add = [&](CObjectPair* pair, bool bLastBlock) {
            if (!pair)
                return;
            const TDiffBlock& block = bLastBlock ? pair->m_Blocks.back() : pair->m_Blocks.front();
            TRange range{pair, {{-1, -1}, {-1, -1}}};
            pair->GetLineBoundsOfRows(block.leftStart, block.leftStart + block.leftCount - 1, range.bounds[0][0],
                                      range.bounds[0][1], range.bounds[1][0], range.bounds[1][1]);
            ranges.push_back(range);
        };
        add(p, true);
        add(q, false);
        add(r, false);

        DWORD reason = m_Options.GIO;
        bool bMarked = false;
        if (reason & IGNORE_FORMATTING) {
            std::wstring texts[2];
            const TIgnoreFlags blankFlags = m_Options.GIO | IGNORE_WHITE_SPACE;
            for (const TRange& range : ranges)
                for (int side = 0; side < 2; ++side)
                    AppendNormalisedRange(range.pair->GetLineSource(side == 0), range.pair->GetObject(side),
                                          range.bounds[side][0], range.bounds[side][1], blankFlags, texts[side]);
            // Two empty texts are equal too, so blocks holding only characters that the flags
            // remove are ignored.
            if (texts[0] == texts[1]) {
                IgnoreEdgeBlocks(p, q, r, IGNORE_FORMATTING);
                bMarked = true;
            } else {
                reason |= 0x102;
            }
        }
        if (!bMarked && (reason & 0x1B8)) {
            // The flags are copied because reason goes on changing while the ranges are read, and
            // all of them must be filtered alike.
            const TIgnoreFlags flags = reason;
            std::wstring normalised[2], raw[2];
            bool bTested = true;
            for (const TRange& range : ranges) {
                for (int side = 0; side < 2 && bTested; ++side) {
                    bool bBraces = false;
                    int tokens = 0;
                    // The texts of the three pairs are compared as one, so a range facing
                    // an empty one is read whole.
                    bTested = range.pair->CollectSpanTokens(side, flags, range.bounds[side][0],
                                                            range.bounds[side][1], false, normalised[side],
                                                            raw[side], reason, bBraces, tokens) != 0;
                }
            }
            if (bTested && normalised[0] == normalised[1]) {
                IgnoreEdgeBlocks(p, q, r, reason);
                bMarked = true;
            }
        }
        // After three children were handled the next round starts at the third, whose last block
        // may touch the child after it. In the other cases the second child becomes the first of
        // the next couple.
        i += bMarked && r ? 2 : 1;
    }
}
