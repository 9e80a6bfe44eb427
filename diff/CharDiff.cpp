#include "diff/CharDiff.h"

#include <algorithm>
#include <vector>

#include "diff/LineHash.h"
#include "diff/LineSimilarity.h"
#include "diff/SequenceDiff.h"
#include "parse/LexChars.h"

bool IsJoinableChar(wchar_t ch)
{
    return IsWordChar(ch) || IsDigitChar(ch) || IsComma(ch) || IsBracketChar(ch) || IsOperatorChar(ch) ||
           ch == L'.' || ch == L'!';
}

bool IsWordDigitOrTilde(wchar_t ch)
{
    return IsWordChar(ch) || IsDigitChar(ch) || ch == L'~';
}

namespace {

bool IsSameKind(const TDiffItem& row)
{
    return row.kind == DIFF_IDENTICAL || row.kind == DIFF_EQUAL_NORMALISED;
}

// The first and last character of the word around each position, as ExtendWordBackward
// and ExtendWordForward give them (a position off a word is its own word), in one pass.
struct TWordBounds {
    std::vector<int> start, end;

    void Build(LPCWSTR text, int length)
    {
        start.resize(length);
        end.resize(length);
        for (int i = 0; i < length; ++i)
            start[i] = i > 0 && IsAlnumChar(text[i], true) && IsAlnumChar(text[i - 1], true) ? start[i - 1] : i;
        for (int i = length; i-- > 0;)
            end[i] = i + 1 < length && IsAlnumChar(text[i], true) && IsAlnumChar(text[i + 1], true) ? end[i + 1] : i;
    }
};

} // namespace

// For each matching character of a word: the word's rows from its start to its end on
// both sides (total), and the rows among them that still match (same). Walking back to
// the word's start stops at the row that shows the start on one side; when the other
// side's start is not reached there, the characters still missing on that side count as
// rows of the word; the walk forward to the word's end likewise. A character changed by
// the pass no longer matches for the characters after it, so a word that shares too
// little with its counterpart ends up changed whole, while a word that is the same on
// both sides is never touched. Every character of both lines has exactly one row, so
// the rows where the walks stop are looked up instead of walked to: the pass is linear
// in the row count, however long the words.
void SnapWordChanges(LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows, UINT scale, int wordThreshold)
{
    const int count = static_cast<int>(charRows.size());
    if (count == 0)
        return;
    int leftLength = 0, rightLength = 0;
    for (const TDiffItem& r : charRows) {
        leftLength = std::max(leftLength, r.left + 1);
        rightLength = std::max(rightLength, r.right + 1);
    }
    thread_local std::vector<int> rowOfLeft, rowOfRight, firstLeftFrom, firstRightFrom, lastLeftTo, lastRightTo,
        sameBefore, liveBefore;
    thread_local TWordBounds leftWords, rightWords;
    leftWords.Build(left, leftLength);
    rightWords.Build(right, rightLength);
    rowOfLeft.assign(leftLength, -1);
    rowOfRight.assign(rightLength, -1);
    firstLeftFrom.resize(count + 1);
    firstRightFrom.resize(count + 1);
    lastLeftTo.resize(count);
    lastRightTo.resize(count);
    sameBefore.resize(count + 1);
    liveBefore.resize(count + 1);
    sameBefore[0] = liveBefore[0] = 0;
    for (int p = 0; p < count; ++p) {
        const TDiffItem& r = charRows[p];
        if (r.left >= 0)
            rowOfLeft[r.left] = p;
        if (r.right >= 0)
            rowOfRight[r.right] = p;
        lastLeftTo[p] = r.left >= 0 ? r.left : (p > 0 ? lastLeftTo[p - 1] : -1);
        lastRightTo[p] = r.right >= 0 ? r.right : (p > 0 ? lastRightTo[p - 1] : -1);
        // Kinds change only at the character being visited, so the rows after it still
        // hold the kinds counted here; the rows before it are counted as the pass goes.
        sameBefore[p + 1] = sameBefore[p] + (IsSameKind(r) ? 1 : 0);
    }
    firstLeftFrom[count] = firstRightFrom[count] = -1;
    for (int p = count - 1; p >= 0; --p) {
        firstLeftFrom[p] = charRows[p].left >= 0 ? charRows[p].left : firstLeftFrom[p + 1];
        firstRightFrom[p] = charRows[p].right >= 0 ? charRows[p].right : firstRightFrom[p + 1];
    }
    for (int p = 0; p < leftLength; ++p) {
        if (rowOfLeft[p] < 0)
            return; // not the rows of a whole diff
    }
    for (int p = 0; p < rightLength; ++p) {
        if (rowOfRight[p] < 0)
            return;
    }

    for (int q = 0; q < count; ++q) {
        // The matching rows before this one, with the kinds this pass gave them.
        if (q > 0)
            liveBefore[q] = liveBefore[q - 1] + (IsSameKind(charRows[q - 1]) ? 1 : 0);
        const TDiffItem& row = charRows[q];
        if (!IsSameKind(row) || row.left < 0 || row.right < 0 || !IsWordDigitOrTilde(left[row.left]))
            continue;
        const int leftStart = leftWords.start[row.left], leftEnd = leftWords.end[row.left];
        const int rightStart = rightWords.start[row.right], rightEnd = rightWords.end[row.right];
        int total = 1, same = 1;
        if (q > 0 && (leftStart < row.left || rightStart < row.right)) {
            const int reachLeft = std::min(rowOfLeft[leftStart], q - 1);
            const int reachRight = std::min(rowOfRight[rightStart], q - 1);
            const int stop = std::max(reachLeft, reachRight);
            same += liveBefore[q] - liveBefore[stop];
            total += q - 1 - stop;
            if (reachLeft == reachRight)
                total += 1;
            else if (reachLeft == stop)
                total += firstRightFrom[stop] - rightStart + 1;
            else
                total += firstLeftFrom[stop] - leftStart + 1;
        }
        if (q + 1 < count && (leftEnd > row.left || rightEnd > row.right)) {
            const int reachLeft = std::max(rowOfLeft[leftEnd], q + 1);
            const int reachRight = std::max(rowOfRight[rightEnd], q + 1);
            const int stop = std::min(reachLeft, reachRight);
            same += sameBefore[stop + 1] - sameBefore[q + 1];
            total += stop - (q + 1);
            if (reachLeft == reachRight)
                total += 1;
            else if (reachLeft == stop)
                total += rightEnd - lastRightTo[stop] + 1;
            else
                total += leftEnd - lastLeftTo[stop] + 1;
        }
        if (same != total && ScaledRatioToInt(same, total, scale) < wordThreshold)
            charRows[q].kind = DIFF_CHANGED;
    }
}

void SlideOneSideRuns(LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows)
{
    const size_t count = charRows.size();
    bool afterWord = false; // the row before is a matching word character
    size_t p = 0;
    while (p < count) {
        TDiffItem& row = charRows[p];
        if (IsSameKind(row)) {
            afterWord = row.left >= 0 && IsWordDigitOrTilde(left[row.left]);
            ++p;
            continue;
        }
        if (row.kind != DIFF_ONE_SIDE || !afterWord) {
            afterWord = false;
            ++p;
            continue;
        }
        afterWord = false;
        const bool lacksLeft = row.left < 0;
        size_t runEnd = p;
        while (runEnd < count && charRows[runEnd].kind == DIFF_ONE_SIDE && (charRows[runEnd].left < 0) == lacksLeft)
            ++runEnd;
        if (runEnd >= count || !IsSameKind(charRows[runEnd])) {
            p = runEnd;
            continue;
        }
        // Pair the inserted characters with the matching characters after them.
        size_t a = p, b = runEnd;
        while (a < runEnd && b < count && IsSameKind(charRows[b])) {
            TDiffItem& inserted = charRows[a];
            TDiffItem& matching = charRows[b];
            const wchar_t ch = lacksLeft ? right[inserted.right] : left[inserted.left];
            const wchar_t other = lacksLeft ? left[matching.left] : right[matching.right];
            if (!IsJoinableChar(ch) || ch != other)
                break;
            if (lacksLeft) {
                inserted.left = matching.left;
                matching.left = -1;
            } else {
                inserted.right = matching.right;
                matching.right = -1;
            }
            inserted.kind = DIFF_IDENTICAL;
            matching.kind = DIFF_ONE_SIDE;
            ++a;
            ++b;
        }
        p = b;
    }
}

void IgnoreNumberChanges(TIgnoreFlags bit, LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows, TDiffItem& row)
{
    if (bit != IGNORE_NUMBERS)
        return;
    bool differed = false, allDigits = true;
    for (TDiffItem& r : charRows) {
        if (r.kind == DIFF_IDENTICAL)
            continue;
        differed = true;
        const bool digits = (r.left < 0 || IsDigitChar(left[r.left])) && (r.right < 0 || IsDigitChar(right[r.right]));
        if (digits)
            r.kind = DIFF_IDENTICAL;
        else
            allDigits = false;
    }
    if (differed && allDigits)
        row.SetIgnoreFlags(IGNORE_NUMBERS);
}

void ComputeCharDiff(LPCWSTR left, int leftLength, LPCWSTR right, int rightLength, TDiffItem& row,
                     const TCharDiffSettings& settings, const TCompareOptions& options)
{
    row.leftRuns.clear();
    row.rightRuns.clear();
    if (leftLength <= 0 || rightLength <= 0) {
        if (row.kind == DIFF_CHANGED) {
            if (leftLength > 0)
                row.AddInlineRun(true, {0, leftLength});
            else if (rightLength > 0)
                row.AddInlineRun(false, {0, rightLength});
        } else if (row.kind == DIFF_EQUAL_NORMALISED && leftLength <= 0 && rightLength <= 0) {
            row.SetKind(DIFF_IDENTICAL);
        }
        return;
    }
    if (row.kind == DIFF_IDENTICAL) {
        row.Reset();
        return;
    }
    // Rows are diffed one at a time on the user-interface thread; the diffs and the
    // character rows keep their buffers from row to row.
    thread_local TSequenceDiff<wchar_t> trimmed(SEQDIFF_DEFAULT_OPTIONS, true);
    thread_local TSequenceDiff<wchar_t> untrimmed(0, true);
    thread_local TDiffItemVector charRows;
    charRows.clear();
    (settings.language != 0 ? trimmed : untrimmed).DiffInWindows(left, leftLength, 0, right, rightLength, 0, charRows);
    if (row.kind == DIFF_CHANGED) {
        SnapWordChanges(left, right, charRows, options.GeneralMaxMatchingCoef, settings.wordThreshold);
        SlideOneSideRuns(left, right, charRows);
        if (settings.bIgnoreNumbers)
            IgnoreNumberChanges(IGNORE_NUMBERS, left, right, charRows, row);
    }
    ComputeInlineRuns(row, charRows, left, right, leftLength, rightLength, options);
    if (row.kind == DIFF_EQUAL_NORMALISED && row.leftRuns.empty() && row.rightRuns.empty())
        row.SetKind(DIFF_IDENTICAL);
}
