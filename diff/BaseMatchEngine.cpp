/*
 * Holds the common part of a line comparison: neutral answers for the tests a derived engine can
 * supply, the search for a reason to ignore a difference, and the figures computed from the
 * result. The searches try groups of ignore flags in a fixed order and stop at the first nonzero
 * reason. Each group must pass IsIgnoreApplicable before a span test runs, so with the defaults
 * here no new reason is ever found. Rows and blocks are shared state that Clear empties together.
 */
#include "diff/BaseMatchEngine.h"

CBaseMatchEngine::CBaseMatchEngine(ILineSource* pLeft, ILineSource* pRight, int language,
                                   TCompareOptions& options)
    : m_Language(language), m_pLeftSource(pLeft), m_pRightSource(pRight), m_Options(options)
{
}

CBaseMatchEngine::~CBaseMatchEngine()
{
    // A derived Clear no longer runs here; the base part is all that is left to empty.
    CBaseMatchEngine::Clear();
}

int CBaseMatchEngine::CompareLinePairs(int, int, int, int)
{
    return 0;
}

bool CBaseMatchEngine::TestItemSpan(TIgnoreFlags, TDiffItem&, DWORD&, bool)
{
    return false;
}

bool CBaseMatchEngine::TestRowSpan(TIgnoreFlags, int, int, int, int, int, int, DWORD&)
{
    return false;
}

bool CBaseMatchEngine::IsIgnoreApplicable(TIgnoreFlags)
{
    return false;
}

bool CBaseMatchEngine::IsIgnoreBit4Applicable()
{
    return false;
}

void CBaseMatchEngine::Clear()
{
    m_Rows.clear();
    m_Blocks.clear();
}

// The reason counts only when the span test succeeds; anything it wrote before returning false is
// dropped.
DWORD CBaseMatchEngine::TestIgnoreBit(TIgnoreFlags mask, TDiffItem& row, bool flag)
{
    if (!IsIgnoreApplicable(mask))
        return 0;
    DWORD reason = 0;
    return TestItemSpan(m_Options.GIO, row, reason, flag) ? reason : 0;
}

// Flags already on the row win without a new test. Strings, numbers and regex words are tried
// last, as one combined mask.
DWORD CBaseMatchEngine::FindIgnoreReason(TDiffItem& row, bool flag)
{
    if (row.ignoreFlags != 0)
        return row.ignoreFlags;
    for (TIgnoreFlags mask : {IGNORE_FORMATTING, IGNORE_COMMENTS, IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS}) {
        if (DWORD reason = TestIgnoreBit(mask, row, flag))
            return reason;
    }
    return 0;
}

DWORD CBaseMatchEngine::TestIgnoreBitOnSpan(TIgnoreFlags mask, int leftStart, int rightStart, int leftCount,
                                            int rightCount, int blockWord1, int blockWord2)
{
    if (!IsIgnoreApplicable(mask))
        return 0;
    DWORD reason = 0;
    if (!TestRowSpan(m_Options.GIO, leftStart, rightStart, leftCount, rightCount, blockWord1, blockWord2, reason))
        return 0;
    const int rowCount = static_cast<int>(m_Rows.size());
    // Indexes outside m_Rows are skipped, so a span may overhang: with 10 rows, leftStart 8 and
    // leftCount 4, rows 8 and 9 are marked.
    for (int i = leftStart; i < leftStart + leftCount; ++i) {
        if (i >= 0 && i < rowCount)
            m_Rows[i].SetIgnoreFlags(reason);
    }
    return reason;
}

DWORD CBaseMatchEngine::FindIgnoreReasonForSpan(int leftStart, int rightStart, int leftCount, int rightCount,
                                                int diffmarkId, DWORD givenReason)
{
    // A reason supplied by the caller is returned at once, without marking any rows.
    if (givenReason != 0)
        return givenReason;
    for (TIgnoreFlags mask : {IGNORE_FORMATTING, IGNORE_COMMENTS, IGNORE_STRINGS | IGNORE_NUMBERS | IGNORE_REGEX_WORDS}) {
        if (DWORD reason = TestIgnoreBitOnSpan(mask, leftStart, rightStart, leftCount, rightCount, diffmarkId, 0))
            return reason;
    }
    return 0;
}

// Scales a share of the result by GeneralMaxMatchingCoef and truncates. Without rows it returns 0,
// which also avoids dividing by zero.
int CBaseMatchEngine::GetDifferenceRatio(bool byRows, int fromLeft, int stopLeft, int fromRight, int stopRight) const
{
    if (m_Rows.empty())
        return 0;
    double share = 0.0;
    if (!byRows) {
        long long oneSided = 0;
        for (const TDiffBlock& block : m_Blocks)
            oneSided += block.rightCount;
        share = static_cast<double>(oneSided) / static_cast<double>(m_Rows.size());
    } else {
        int counted = 0;
        int oneSided = 0;
        for (const TDiffItem& row : m_Rows) {
            // A bound of -1 leaves that side open.
            if ((fromLeft == -1 || row.left >= fromLeft) && (fromRight == -1 || row.right >= fromRight)) {
                ++counted;
                if (row.kind == DIFF_ONE_SIDE)
                    ++oneSided;
                // The stop row has been counted by now, so it belongs to the range. One one-sided
                // row among 4 counted gives 0.25, or 250 with a coefficient of 1000.
                if ((stopLeft != -1 && row.left == stopLeft) || (stopRight != -1 && row.right == stopRight))
                    break;
            }
        }
        if (counted == 0)
            return 0;
        share = static_cast<double>(oneSided) / counted;
    }
    return static_cast<int>(static_cast<double>(m_Options.GeneralMaxMatchingCoef) * share);
}

int CBaseMatchEngine::ComputeThreshold(UINT scale, int percent)
{
    // Dividing by 100.0 keeps the fraction that integer division would lose, and the cast then
    // truncates: 25 percent of 10 is 2.5 and gives 2.
    return static_cast<int>(static_cast<double>(scale) * (percent / 100.0));
}
