/*
 * Compares two statements by their tokens and records what differs as character runs keyed by line
 * and start position. Tokens are diffed by the hashes of their key texts; a pair that differs is
 * diffed again by characters, and a token without a partner is marked whole. CompareStatements
 * does this for the tokens before and after the statement and leaves the statement itself to
 * CompareWith. Callers that have no options to pass go through the installed comparer, which takes
 * those of the CStatementCompareScope in force.
 */
#include "diff/StatementCompare.h"

#include <cstdint>
#include <string>
#include <vector>

#include "diff/LineHash.h"
#include "diff/LineRangeHelpers.h"
#include "diff/SequenceDiff.h"
#include "diff/SpanTokens.h"

namespace {

// Compares run on the user-interface thread only; the scope sets this for one compare.
const TCompareOptions* g_pOptions = nullptr;

// The weak-run rule matters in the character diff: digits, blanks and capitals have codes below
// 100, so a short run of them shared by chance seldom anchors the split.
const TSequenceDiffOptions TOKEN_DIFF_OPTIONS = SEQDIFF_DEFAULT_OPTIONS | SEQDIFF_WEAK_RUN_RULE;

const TToken& TokenAt(const CStatementParser& parser, int index)
{
    return parser.GetTokens()[static_cast<size_t>(index)];
}

// Looks the token index up in the parser's table of each line's first token. A negative result
// makes AddRun drop the run.
int LineOfToken(const CStatementParser& parser, int index)
{
    return FindEntryBeforeLine(index, parser.GetLineFirstToken());
}

// The span is half-open: end is the position after the last character. An empty span adds nothing.
void AddRun(TStatementChanges& runs, int line, int start, int end)
{
    if (line >= 0 && end > start)
        UpdateLastPositionEntry(runs, std::pair<int, int>(line, start), end);
}

// Equal key hashes count only when the key texts agree.
class CTokenTextCheck : public IEqualElementCheck {
public:
    CTokenTextCheck(const std::vector<std::wstring>& left, const std::vector<std::wstring>& right)
        : m_Left(left), m_Right(right)
    {
    }
    // The diff also asks about two elements of one side when it groups equal tokens.
    bool AreElementsEqual(int side1, int index1, int side2, int index2) const override
    {
        return (side1 == 1 ? m_Left : m_Right)[static_cast<size_t>(index1)] ==
               (side2 == 1 ? m_Left : m_Right)[static_cast<size_t>(index2)];
    }

private:
    // References, not copies: both key vectors must outlive the check and stay unchanged while the
    // diff runs.
    const std::vector<std::wstring>& m_Left;
    const std::vector<std::wstring>& m_Right;
};

// The key hash of every token of the range, its key text, and the running hash of all.
void HashTokens(int first, int last, const CStatementParser& parser, TIgnoreFlags flags,
                std::vector<std::uint32_t>& hashes, std::vector<std::wstring>& keys, DWORD& running)
{
    // Entry k of hashes and of keys belongs to token first + k, so an index from the diff serves
    // for both vectors.
    for (int i = first; i <= last; ++i) {
        LPCWSTR text = TokenAt(parser, i).text;
        DWORD key = 0, exact = 0;
        ComputeLineHashes(text, key, exact, running, false, flags);
        hashes.push_back(key);
        keys.emplace_back();
        BuildLineKeyText(text, flags, false, keys.back());
    }
}

void DiffTokenCharacters(const TToken& left, int leftLine, TStatementChanges& leftRuns, const TToken& right,
                         int rightLine, TStatementChanges& rightRuns)
{
    const std::wstring a = left.text.StdString();
    const std::wstring b = right.text.StdString();
    TDiffItemVector rows;
    TSequenceDiff<wchar_t> diff(TOKEN_DIFF_OPTIONS, true, 0, 0, nullptr);
    diff.DiffInWindows(a.c_str(), static_cast<int>(a.size()), 0, b.c_str(), static_cast<int>(b.size()), 0, rows);
    for (const TDiffItem& row : rows) {
        if (row.kind == DIFF_IDENTICAL)
            continue;
        // Each row stands for one character. With a token starting at 10, a change at offset 3
        // gives the run 13 to 14; a side whose index is -1 gets none.
        if (row.left >= 0)
            AddRun(leftRuns, leftLine, left.start + row.left, left.start + row.left + 1);
        if (row.right >= 0)
            AddRun(rightRuns, rightLine, right.start + row.right, right.start + row.right + 1);
    }
}

} // namespace

const TCompareOptions& CStatementRangeComparer::CurrentOptions()
{
    static const TCompareOptions defaults;
    // Outside a scope the plain defaults apply, not the shared options of the process.
    return g_pOptions ? *g_pOptions : defaults;
}

bool CStatementRangeComparer::CompareStatementRanges(int firstA, int lastA, const CStatementParser& parserA,
                                                     TStatementChanges& changesA, int firstB, int lastB,
                                                     const CStatementParser& parserB, TStatementChanges& changesB)
{
    // The leading :: reaches the free function; the bare name would find this member, which takes
    // no options.
    return ::CompareStatementRanges(firstA, lastA, parserA, changesA, firstB, lastB, parserB, changesB,
                                    CurrentOptions());
}

void InstallStatementRangeComparer()
{
    // Static, because the address handed over must stay valid after this function returns.
    static CStatementRangeComparer comparer;
    SetStatementRangeComparer(&comparer);
}

CStatementCompareScope::CStatementCompareScope(const TCompareOptions& options) : m_pSaved(g_pOptions)
{
    // Only the address is kept, so the options must outlive the scope. The destructor puts the
    // saved pointer back, which lets scopes nest as long as they end in reverse order.
    g_pOptions = &options;
}

CStatementCompareScope::~CStatementCompareScope()
{
    g_pOptions = m_pSaved;
}

bool MarkTokensChanged(int first, int last, const CStatementParser& parser, TStatementChanges& runs,
                       const TCompareOptions& options)
{
    const int count = static_cast<int>(parser.GetTokens().size());
    // The range is clipped to the tokens there are: with 5 tokens, -1 to 9 marks 0 to 4.
    for (int i = std::max(first, 0); i <= last && i < count; ++i) {
        const TToken& token = TokenAt(parser, i);
        if (!IsTokenIgnorable(token, options.GIO, options))
            AddRun(runs, LineOfToken(parser, i), token.start, token.end);
    }
    return true;
}

bool CompareTokenRanges(int leftFirst, int leftLast, const CStatementParser& left, TStatementChanges& leftRuns,
                        int rightFirst, int rightLast, const CStatementParser& right, TStatementChanges& rightRuns,
                        const TCompareOptions& options)
{
    // False means an empty range or an index outside the tokens, and no run has been added then.
    // Differences that are found still give true.
    if (leftLast < leftFirst || rightLast < rightFirst)
        return false;
    const int leftCount = static_cast<int>(left.GetTokens().size());
    const int rightCount = static_cast<int>(right.GetTokens().size());
    if (leftFirst < 0 || rightFirst < 0 || leftLast >= leftCount || rightLast >= rightCount)
        return false;
    std::vector<std::uint32_t> hashes[2];
    std::vector<std::wstring> keys[2];
    DWORD running[2] = {0, 0};
    HashTokens(leftFirst, leftLast, left, options.GIO, hashes[0], keys[0], running[0]);
    HashTokens(rightFirst, rightLast, right, options.GIO, hashes[1], keys[1], running[1]);
    // Equal running hashes do not prove equal tokens, so the key texts are compared too. Only then
    // is the diff skipped, with no runs added.
    if (running[0] == running[1] && keys[0] == keys[1])
        return true;

    TDiffItemVector rows;
    TSequenceDiff<std::uint32_t> diff(TOKEN_DIFF_OPTIONS, false, 0, 2000, nullptr);
    CTokenTextCheck check(keys[0], keys[1]);
    diff.SetEqualElementCheck(&check);
    diff.DiffInWindows(hashes[0].data(), static_cast<int>(hashes[0].size()), 0, hashes[1].data(),
                       static_cast<int>(hashes[1].size()), 0, rows);
    for (const TDiffItem& row : rows) {
        // Rows count from the start of the range: with leftFirst 7, row index 2 is token 9. A
        // missing side must stay -1, since adding 7 to it would name token 6.
        const int l = row.left >= 0 ? leftFirst + row.left : -1;
        const int r = row.right >= 0 ? rightFirst + row.right : -1;
        if (row.kind == DIFF_IDENTICAL && l >= 0 && r >= 0 && keys[0][static_cast<size_t>(row.left)] ==
                                                                  keys[1][static_cast<size_t>(row.right)])
            continue;
        // A one-token range sends the unpaired token through the ignore test of MarkTokensChanged.
        if (l < 0 || r < 0) {
            if (l >= 0)
                MarkTokensChanged(l, l, left, leftRuns, options);
            if (r >= 0)
                MarkTokensChanged(r, r, right, rightRuns, options);
            continue;
        }
        const TToken& a = TokenAt(left, l);
        const TToken& b = TokenAt(right, r);
        // Both tokens must be ignorable; when just one is, the pair still goes to the character
        // diff.
        if (IsTokenIgnorable(a, options.GIO, options) && IsTokenIgnorable(b, options.GIO, options))
            continue;
        // Only the differing characters are marked: for value1 against value2, the last one on
        // each side.
        DiffTokenCharacters(a, LineOfToken(left, l), leftRuns, b, LineOfToken(right, r), rightRuns);
    }
    return true;
}

bool CompareStatementRanges(int leftFirst, int leftLast, const CStatementParser& left, TStatementChanges& leftRuns,
                            int rightFirst, int rightLast, const CStatementParser& right,
                            TStatementChanges& rightRuns, const TCompareOptions& options)
{
    // Ranges include their last token, so last before first means empty. One empty range marks the
    // other side whole; two empty ones differ in nothing and give true.
    const bool bLeft = leftFirst <= leftLast;
    const bool bRight = rightFirst <= rightLast;
    if (bLeft && bRight)
        return CompareTokenRanges(leftFirst, leftLast, left, leftRuns, rightFirst, rightLast, right, rightRuns,
                                  options);
    if (bLeft)
        return MarkTokensChanged(leftFirst, leftLast, left, leftRuns, options);
    if (bRight)
        return MarkTokensChanged(rightFirst, rightLast, right, rightRuns, options);
    return true;
}

bool CompareStatements(const CStatement& left, const CStatementParser& leftParser, TStatementChanges& leftRuns,
                       const CStatement& right, const CStatementParser& rightParser, TStatementChanges& rightRuns,
                       const TCompareOptions& options)
{
    // A statement that begins at token 0 gives the range 0 to -1, which counts as empty.
    if (!CompareStatementRanges(0, left.firstToken - 1, leftParser, leftRuns, 0, right.firstToken - 1, rightParser,
                                rightRuns, options))
        return false;
    // Runs added before a step fails stay in the vectors, so after false they may cover only part
    // of the statements.
    if (!left.CompareWith(right, leftParser, rightParser, leftRuns, rightRuns))
        return false;
    const int leftEnd = static_cast<int>(leftParser.GetTokens().size()) - 1;
    const int rightEnd = static_cast<int>(rightParser.GetTokens().size()) - 1;
    // When the statement ends at the last token, lastToken + 1 lies past the end index and the
    // range is empty.
    return CompareStatementRanges(left.lastToken + 1, leftEnd, leftParser, leftRuns, right.lastToken + 1, rightEnd,
                                  rightParser, rightRuns, options);
}
