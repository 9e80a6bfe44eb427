// Helpers of the line comparison over line ranges of a pair: joining a changed
// declaration line onto one row in front of paired braces, and comparing two ranges
// with blanks ignored.
#include <string>

#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"

namespace {
const int OPENING_BRACE_CLASS = 9;
} // namespace

void CObjectPair::RediffLineRange(int leftStart, int leftCount, int rightStart, int rightCount, TDiffItemVector& rows)
{
    if (m_Language == 0 || leftCount <= 0 || rightCount <= 0 || leftStart < 0 || rightStart < 0 || rows.empty() ||
        !m_pLeftObject || !m_pRightObject)
        return;
    const int leftLast = leftStart + leftCount - 1;
    const int rightLast = rightStart + rightCount - 1;
    if (rows.back().left == leftLast && rows.back().right == rightLast)
        return;
    // The lines after the ranges: two opening braces that the pair already shows on one row.
    const int leftNext = leftLast + 1;
    const int rightNext = rightLast + 1;
    const int count = GetItemCount();
    if (leftNext >= m_pLeftObject->GetLineCount() || rightNext >= m_pRightObject->GetLineCount() ||
        leftNext >= count || rightNext >= count)
        return;
    if (!IsBraceLine(0, leftNext, OPENING_BRACE_CLASS) || !IsBraceLine(1, rightNext, OPENING_BRACE_CLASS))
        return;
    bool bShared = false;
    for (const TDiffItem& row : m_Rows)
        if (row.left == leftNext && row.right == rightNext) {
            bShared = true;
            break;
        }
    if (!bShared)
        return;
    int leftLine = 0, rightLine = 0;
    ToBufferLines(leftLast, rightLast, leftLine, rightLine);
    std::wstring leftText, rightText;
    int score = 0;
    DiffWordsOfLines(leftLine, rightLine, leftText, rightText, score);
    if (score < m_Options.GeneralMinKeywordMatchCoef)
        return;
    int h = -1, p = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].left == leftLast)
            h = i;
        if (rows[i].right == rightLast)
            p = i;
    }
    if (h < 0 || p < 0 || h == p)
        return;
    const int last = static_cast<int>(rows.size()) - 1;
    TDiffItem& held = rows[static_cast<size_t>(h)];
    TDiffItem& partner = rows[static_cast<size_t>(p)];
    const bool bHeldOneSided = held.kind == DIFF_ONE_SIDE;
    const bool bPartnerOneSided = partner.kind == DIFF_ONE_SIDE;
    if (bHeldOneSided && bPartnerOneSided) {
        // The two one-sided rows become one at the end of the rows; with neither of them
        // last, joining would hand a line to a row that does not show it.
        if (h == last) {
            rows.erase(rows.begin() + p);
            rows.back().right = rightLast;
            rows.back().kind = DIFF_CHANGED;
        } else if (p == last) {
            rows.erase(rows.begin() + h);
            rows.back().left = leftLast;
            rows.back().kind = DIFF_CHANGED;
        }
    } else if (!bHeldOneSided && bPartnerOneSided) {
        partner.left = leftLast;
        partner.kind = DIFF_CHANGED;
        held.left = -1;
        held.kind = DIFF_ONE_SIDE;
    } else if (bHeldOneSided && !bPartnerOneSided) {
        held.right = rightLast;
        held.kind = DIFF_CHANGED;
        partner.right = -1;
        partner.kind = DIFF_ONE_SIDE;
    }
}

void CObjectPair::HashLineRanges(int leftFirst, int leftLast, int rightFirst, int rightLast, DWORD& leftHash,
                                 DWORD& rightHash)
{
    CIgnoreFlagsOverride blanks(m_Options, m_Options.GIO | IGNORE_WHITE_SPACE);
    leftHash = rightHash = 0;
    if (m_pLeftObject && m_pLeftSource && leftFirst >= 0 && leftLast >= 0)
        m_pLeftObject->HashLines(*m_pLeftSource, leftFirst, leftLast, leftHash, false, true);
    if (m_pRightObject && m_pRightSource && rightFirst >= 0 && rightLast >= 0)
        m_pRightObject->HashLines(*m_pRightSource, rightFirst, rightLast, rightHash, false, true);
}

bool CObjectPair::AreLineRangesEqual(int leftFirst, int leftLast, int rightFirst, int rightLast, bool bAllowEmpty)
{
    DWORD leftHash = 0, rightHash = 0;
    HashLineRanges(leftFirst, leftLast, rightFirst, rightLast, leftHash, rightHash);
    if (leftHash != rightHash || (!bAllowEmpty && leftHash == 0 && rightHash == 0))
        return false;
    // Equal hashes are taken only when the texts, blanks ignored, agree too.
    auto joined = [&](bool bLeft, int first, int last) {
        std::wstring text;
        if (first < 0 || last < 0)
            return text;
        for (int line = first; line <= last; ++line) {
            // As the hash reads them: an empty line as a line break, then the break.
            LPCWSTR lineText = GetObjectLineText(bLeft, line);
            text += *lineText ? lineText : L"\n";
            text += L'\n';
        }
        return text;
    };
    const std::wstring left = joined(true, leftFirst, leftLast);
    const std::wstring right = joined(false, rightFirst, rightLast);
    return TextComparer().IsSameHashedText(left.c_str(), right.c_str(), m_Options.GIO | IGNORE_WHITE_SPACE);
}
