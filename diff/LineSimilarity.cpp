#include "diff/LineSimilarity.h"

#include <algorithm>
#include <vector>

#include "diff/SequenceDiff.h"

double ScaledRatio(double a, double b, double c)
{
    if (a == b)
        return c;
    return a * c / b;
}

int ScaledRatioToInt(int a, int b, UINT scale)
{
    return static_cast<int>(ScaledRatio(a, b, scale));
}

int ScaledRatioToInt(int a, double b, UINT scale)
{
    return static_cast<int>(ScaledRatio(a, b, scale));
}

int RunDiffSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                      UINT scale, bool bTrimming, int& identical)
{
    const TSequenceDiffOptions options =
        bTrimming ? SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_TRIM_PREFIX | SEQDIFF_TRIM_SUFFIX : 0;
    // Line pairing scores many pairs; the diff's buffers are kept between calls.
    thread_local TSequenceDiff<wchar_t> trimmed(SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_TRIM_PREFIX | SEQDIFF_TRIM_SUFFIX);
    thread_local TSequenceDiff<wchar_t> untrimmed(0);
    thread_local TDiffItemVector rows;
    rows.clear();
    (options ? trimmed : untrimmed).DiffInWindows(text1, end1, start1, text2, end2, start2, rows);
    identical = 0;
    for (const TDiffItem& row : rows) {
        if (row.kind == DIFF_IDENTICAL || row.kind == DIFF_EQUAL_NORMALISED)
            ++identical;
    }
    const int count = static_cast<int>(rows.size());
    rows.clear();
    if (count == 0)
        return 0;
    return ScaledRatioToInt(identical, count, scale);
}

int ComputeLcsLength(const wchar_t* text1, int length1, const wchar_t* text2, int length2)
{
    if (length1 <= 0 || length2 <= 0)
        return 0;
    if (length2 > length1) {
        std::swap(text1, text2);
        std::swap(length1, length2);
    }
    thread_local std::vector<int> previous, current;
    previous.assign(length2 + 1, 0);
    current.assign(length2 + 1, 0);
    for (int i = 0; i < length1; ++i) {
        const wchar_t c = text1[i];
        for (int j = 0; j < length2; ++j)
            current[j + 1] = c == text2[j] ? previous[j] + 1 : std::max(current[j], previous[j + 1]);
        std::swap(previous, current);
    }
    return previous[length2];
}

int ApplySimilarityFloor(int score, int identical, UINT scale, int floor)
{
    if (floor < 0)
        return score;
    const int h = static_cast<int>(static_cast<double>(scale) * 0.618);
    if (score >= floor && score < h)
        return std::min(floor + identical, h);
    return score;
}

int ComputeLineSimilarity(const wchar_t* text1, int end1, int start1, const wchar_t* text2, int end2, int start2,
                          UINT scale, int floor, bool bHalve, bool bTrimming, bool bUseSubsequence)
{
    if (end1 <= 0 || end2 <= 0)
        return 0;
    int identical = 0;
    int score;
    if (bUseSubsequence) {
        const int length1 = end1 - start1, length2 = end2 - start2;
        const int common = ComputeLcsLength(text1 + start1, length1, text2 + start2, length2);
        score = ScaledRatioToInt(common, (length1 + length2) / 2.0, scale);
    } else {
        score = RunDiffSimilarity(text1, end1, start1, text2, end2, start2, scale, bTrimming, identical);
    }
    score = ApplySimilarityFloor(score, identical, scale, floor);
    if (bHalve && score == static_cast<int>(scale) && identical == 1)
        score /= 2;
    return score;
}
