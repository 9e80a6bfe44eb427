// Pairing the lines of two differing ranges by similarity.
#include <algorithm>

#include "diff/BaseMatchEngine.h"
#include "diff/CompareTime.h"
#include "diff/LineSimilarity.h"

// Scores the line pairs, picks a non-crossing set and turns it into rows, which are appended to
// the caller's list. RefineBlockRowsAhead may run this on several threads at once, so the working
// lists here are locals; keep it from writing to members.
bool CBaseMatchEngine::DiffLineRanges(int leftStart, int leftCount, int rightStart, int rightCount,
                                      TDiffItemVector& rows, bool bTimeout)
{
    // A start of -1 marks a side on which the block has no line, so there is no position to count
    // from.
    if ((leftCount < 1 && rightCount < 1) || leftStart < 0 || rightStart < 0)
        return false;
    // With one side empty there is nothing to score, so these two branches skip the pairing and
    // also the syntax step at the end.
    if (leftCount <= 0) {
        EmitOneSidedRanges(0, 0, rightStart, rightCount, rows);
        return true;
    }
    if (rightCount <= 0) {
        EmitOneSidedRanges(leftStart, leftCount, 0, 0, rows);
        return true;
    }
    TLineMatchList candidates;
    if (!PairLinesBySimilarity(leftStart, leftCount, rightStart, rightCount, candidates, bTimeout) ||
        candidates.empty())
        return false;
    // The list is sorted best first, so one look at the front speaks for all candidates. A best
    // score of 0 does not take the shortcut; those pairs are judged one by one in ApplyMatchList.
    const TLineMatch& best = candidates.front();
    if (IsBelowLineThreshold(best.score, leftStart, leftCount, rightStart, rightCount) && best.score != 0 &&
        CompareLineHashes(leftStart, rightStart, best, false) == DIFF_ONE_SIDE) {
        // Even the best pair is too weak: the ranges are unrelated.
        EmitOneSidedRanges(leftStart, leftCount, rightStart, rightCount, rows);
    } else {
        TLineMatchList matches;
        SelectConsistentMatches(leftCount, rightCount, candidates, matches);
        ApplyMatchList(matches, leftStart, leftCount, rightStart, rightCount, rows);
    }
    if (m_Language != 0 && m_Options.GeneralMatchSyntax)
        RediffLineRange(leftStart, leftCount, rightStart, rightCount, rows);
    return true;
}

bool CBaseMatchEngine::PairLinesBySimilarity(int leftStart, int leftCount, int rightStart, int rightCount,
                                             TLineMatchList& candidates, bool bTimeout)
{
    int bufferLeft = 0, bufferRight = 0;
    // Only the first lines are mapped; the loops add i and j, so both ranges must be consecutive
    // in the buffers.
    ToBufferLines(leftStart, rightStart, bufferLeft, bufferRight);
    const int threshold = GetLineThreshold();
    const UINT scale = m_Options.GeneralMaxMatchingCoef;
    const int strongScore = m_Options.GeneralMinKeywordMatchCoef;
    // The comparable texts: reused for every pair, grown to the longest line met.
    std::wstring leftText, rightText;
    leftText.reserve(4096);
    rightText.reserve(4096);
    candidates.clear();
    int perfectColumn = -1;
    for (int i = 0; i < leftCount; ++i) {
        bool perfectSeen = false;
        for (int j = std::max(perfectColumn, 0); j < rightCount; ++j) {
            if (bTimeout && IsCompareTimedOut())
                return false;
            int keyword = 0;
            DiffWordsOfLines(bufferLeft + i, bufferRight + j, leftText, rightText, keyword);
            const bool strong = keyword >= strongScore;
            int score;
            // A keyword score other than 0 or strongScore is final and spares the text comparison.
            // One equal to strongScore is only a floor: if that were 60, a text score of 72 stays
            // 72 and one of 50 becomes 60.
            if (keyword != 0 && keyword != strongScore) {
                score = keyword;
            } else {
                const int m1 = static_cast<int>(leftText.size());
                const int m2 = static_cast<int>(rightText.size());
                // Texts of 127 and 129 characters give 16383 and stay below the switch, 128 by 128
                // gives 16384 and crosses it. The product is taken in 64 bits so that long lines
                // cannot overflow it.
                const bool useSubsequence =
                    m_Options.GeneralLineMatchUseLcs || static_cast<long long>(m1) * m2 > 0x3fff;
                score = ComputeLineSimilarity(leftText.c_str(), m1, 0, rightText.c_str(), m2, 0, scale, threshold,
                                              m_Language == 0, m_Language != 0, useSubsequence);
                if (keyword > 0 && score < keyword)
                    score = keyword;
            }
            if (static_cast<UINT>(score) == scale && !perfectSeen) {
                // Later left lines start at this column: a line after a perfect match
                // cannot pair before it without crossing.
                perfectSeen = true;
                perfectColumn = j;
            }
            candidates.push_back({i, j, score, strong});
        }
    }
    // The sort must be stable: equal scores keep scan order, lower left line first, then lower
    // right, and the greedy choice depends on it. Two identical lines on each side thus pair as
    // (0,0) and (1,1).
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TLineMatch& a, const TLineMatch& b) { return a.score > b.score; });
    return true;
}

// Taking the best remaining candidate and dropping every one that crosses it, repeatedly,
// chooses the same candidates as one walk in candidate order that keeps a candidate
// exactly when it lies strictly between its chosen neighbours on both sides: the chosen
// candidates always form a chain, so crossing none of them is crossing neither neighbour.
void CBaseMatchEngine::SelectConsistentMatches(int leftCount, int rightCount, const TLineMatchList& candidates,
                                               TLineMatchList& matches)
{
    matches.clear();
    // Each line is used at most once, so the shorter side bounds the matches and ends the walk
    // early.
    const size_t most = static_cast<size_t>(std::max(0, std::min(leftCount, rightCount)));
    for (const TLineMatch& c : candidates) {
        if (matches.size() >= most)
            break;
        // With (2,5) chosen, (3,4) fails against its left neighbour and (1,5) against its right
        // one, while (1,3) goes in before it. Inserting at this position keeps the list sorted for
        // the next search.
        const auto next = std::lower_bound(matches.begin(), matches.end(), c, CompareLineMatchByLeft);
        if (next != matches.end() && (next->left == c.left || next->right <= c.right))
            continue;
        if (next != matches.begin() && std::prev(next)->right >= c.right)
            continue;
        matches.insert(next, c);
    }
}

// Match indexes are offsets into the ranges, and both must rise strictly from match to match, as
// SelectConsistentMatches ensures; i and j are the next lines not yet emitted.
void CBaseMatchEngine::ApplyMatchList(const TLineMatchList& matches, int leftStart, int leftCount, int rightStart,
                                      int rightCount, TDiffItemVector& rows)
{
    int i = 0, j = 0;
    bool split = false;
    for (const TLineMatch& m : matches) {
        for (; i < m.left; ++i)
            rows.emplace_back(leftStart + i, -1, DIFF_ONE_SIDE);
        for (; j < m.right; ++j)
            rows.emplace_back(-1, rightStart + j, DIFF_ONE_SIDE);
        const int kind = CompareLineHashes(leftStart + i, rightStart + j, m, false);
        // A refused pair still uses up both lines, as two one-sided rows, so no line is lost.
        if (kind == DIFF_ONE_SIDE) {
            rows.emplace_back(leftStart + i, -1, DIFF_ONE_SIDE);
            rows.emplace_back(-1, rightStart + j, DIFF_ONE_SIDE);
            split = true;
        } else {
            rows.emplace_back(leftStart + i, rightStart + j, kind,
                              m.strong ? ORIGIN_STRONG_SIMILARITY : ORIGIN_SIMILARITY);
        }
        ++i;
        ++j;
    }
    for (; i < leftCount; ++i)
        rows.emplace_back(leftStart + i, -1, DIFF_ONE_SIDE);
    for (; j < rightCount; ++j)
        rows.emplace_back(-1, rightStart + j, DIFF_ONE_SIDE);
    // Without a refused pair each gap already lists its left lines before its right ones.
    if (!split)
        return;
    // Left, right, left becomes left, left, right: the lines of split pairs read as a
    // deletion followed by an insertion.
    const size_t count = rows.size();
    // Two refused pairs give L0 R0 L1 R1; the first step swaps the middle rows to L0 L1 R0 R1. The
    // bound is written as p + 2 because count - 2 would wrap for fewer than two rows.
    for (size_t p = 0; p + 2 < count;) {
        if (rows[p].kind != DIFF_ONE_SIDE) {
            p += 1;
        } else if (rows[p + 1].kind != DIFF_ONE_SIDE) {
            // A paired row rules out every triple containing it, so the walk resumes just past it.
            p += 2;
        } else if (rows[p + 2].kind != DIFF_ONE_SIDE) {
            p += 3;
        } else {
            const TDiffItem& a = rows[p];
            const TDiffItem& b = rows[p + 1];
            const TDiffItem& c = rows[p + 2];
            if ((a.left >= 0 && b.left < 0 && c.left == a.left + 1) ||
                (a.right >= 0 && b.right < 0 && c.right == a.right + 1))
                std::swap(rows[p + 1], rows[p + 2]);
            p += 1;
        }
    }
}

// A count of zero or less adds nothing for that side, so its start is then irrelevant.
void CBaseMatchEngine::EmitOneSidedRanges(int leftStart, int leftCount, int rightStart, int rightCount,
                                          TDiffItemVector& rows)
{
    for (int k = 0; k < leftCount; ++k)
        rows.emplace_back(leftStart + k, -1, DIFF_ONE_SIDE);
    for (int k = 0; k < rightCount; ++k)
        rows.emplace_back(-1, rightStart + k, DIFF_ONE_SIDE);
}

// Does nothing by default; an override receives the finished rows of the range and may change them
// before DiffLineRanges returns.
void CBaseMatchEngine::RediffLineRange(int, int, int, int, TDiffItemVector&)
{
}
