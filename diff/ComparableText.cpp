/*
 * Prepares lines for pairing in two steps. AnalyseComparableLine lexes one line and stores its
 * texts, class, keyword and flags; CombineComparableLines then picks from two such records the
 * text each side is compared by, and scores the pair without lexing the lines again. A line
 * without an analyzer is compared as it stands, and its pairs score 0.
 */
#include "diff/ComparableText.h"

#include <algorithm>
#include <cwchar>

#include "parse/LexChars.h"
#include "parse/LexerFactory.h"

namespace {

void CollapseBlankRuns(LPCWSTR text, std::wstring& out)
{
    out.clear();
    bool inBlank = false;
    for (; *text; ++text) {
        if (IsBlankChar(*text)) {
            if (!inBlank)
                out.push_back(L' ');
            inBlank = true;
        } else {
            out.push_back(*text);
            inBlank = false;
        }
    }
}

// Tokens are ranges in the line with no terminator of their own, so the lengths must agree before
// the characters are compared.
bool TokenEquals(LPCWSTR text, const TToken& token, LPCWSTR word)
{
    const size_t length = static_cast<size_t>(token.end - token.start);
    return std::wcslen(word) == length && std::wmemcmp(text + token.start, word, length) == 0;
}

} // namespace

void AnalyseComparableLine(int language, LPCWSTR text, LPCWSTR headerName, TComparableLine& line)
{
    line = TComparableLine();
    if (!text)
        text = L"";
    const int length = static_cast<int>(std::wcslen(text));
    CollapseBlankRuns(text, line.collapsed);
    // The list keeps its buffer from call to call on a thread, so the tokens of the previous line
    // have to be cleared first.
    thread_local TTokenList tokens;
    tokens.clear();
    TLexLineState state = LS_NORMAL;
    const auto analyzer = CreateLexicalAnalyzer(language, text, &tokens, &state, true, false,
                                                std::max(length + 1, 4096), false);
    if (!analyzer) {
        line.joined = text;
        return;
    }
    line.bAnalysed = true;
    analyzer->Tokenize();
    line.lineClass = analyzer->ClassifyLine(true);
    line.keyword = analyzer->GetControlKeyword();
    // Asking the analyzer about itself makes the answer depend on this line alone, so it can be
    // stored before a counterpart is known.
    line.bKeywordComparable = analyzer->HasSameControlKeyword(*analyzer);
    line.bSlashAfterCommentEnd = analyzer->HasCommentEndBeforeSlash();
    line.bAsComment = line.lineClass == LC_COMMENT || line.bSlashAfterCommentEnd;
    // The joined text stays empty here; CombineComparableLines takes the collapsed text of such a
    // line.
    if (line.bAsComment)
        return;
    analyzer->FilterTokens(TF_BLANKS | TF_COMMENTS, 1);
    bool previousIsWord = false;
    for (const TToken& token : analyzer->GetTokens()) {
        if (token.type == TT_BLANK) {
            line.joined.push_back(L' ');
            // Clearing the flag prevents a second blank: "a", blank, "+" gives "a +" with one
            // blank between.
            previousIsWord = false;
            continue;
        }
        // Touching tokens get a blank between them: "a+b" compares as "a + b".
        if (previousIsWord)
            line.joined.push_back(L' ');
        line.joined.append(text + token.start, text + token.end);
        previousIsWord = true;
        if (headerName && !line.bNameSeen && token.type == TT_WORD && TokenEquals(text, token, headerName))
            line.bNameSeen = true;
    }
}

int CombineComparableLines(const TComparableLine& left, const TComparableLine& right, std::wstring& leftText,
                           std::wstring& rightText, const TCompareOptions& options,
                           const TStatementLineScorer& scoreStatements)
{
    bool leftNameSeen = left.bAnalysed && !left.bAsComment && left.bNameSeen;
    bool rightNameSeen = false;
    leftText = left.bAsComment ? left.collapsed : left.joined;
    if (left.bAnalysed && left.bSlashAfterCommentEnd) {
        // A comment closed before a "/" on the left: the right line is not tokenized.
        rightText = right.collapsed;
    } else if (right.bAnalysed && right.bSlashAfterCommentEnd) {
        // The left text chosen above is replaced too, so that both sides are compared with their
        // comments kept.
        rightText = right.collapsed;
        leftText = left.collapsed;
    } else {
        rightText = right.bAsComment ? right.collapsed : right.joined;
        rightNameSeen = right.bAnalysed && !right.bAsComment && right.bNameSeen;
    }
    if (!options.GeneralMatchSyntax || !left.bAnalysed || !right.bAnalysed)
        return 0;
    const int strong = options.GeneralMinKeywordMatchCoef;
    // The cap keeps the unsigned option from turning negative as an int.
    const int top = static_cast<int>(std::min<UINT>(options.GeneralMaxMatchingCoef, 0x7fffffff));
    if (left.lineClass == LC_CONTROL_KEYWORD && right.lineClass == LC_CONTROL_KEYWORD && left.bKeywordComparable &&
        left.keyword == right.keyword) {
        // A statement score can only raise the result: with strong 4096 and top 8192, 3000 gives
        // 4096, 5000 stays, and 9000 gives 8192.
        int score = 0;
        if (!scoreStatements || !scoreStatements(score) || score < strong)
            score = strong;
        return std::min(score, top);
    }
    if (leftNameSeen && rightNameSeen)
        return std::min(strong, top);
    return 0;
}
