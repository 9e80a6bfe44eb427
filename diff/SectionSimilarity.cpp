/*
 * Turns the section options into decisions on names, content and keys. Name scores and their
 * threshold share one scale, so they compare directly, while the content limit runs the other way:
 * a higher coefficient permits less difference.
 */
#include "diff/SectionSimilarity.h"

#include <cwchar>

#include "diff/BaseMatchEngine.h"
#include "diff/LineSimilarity.h"
#include "diff/SequenceDiff.h"

bool AreSectionNamesSimilar(LPCWSTR leftName, LPCWSTR rightName, const TCompareOptions& options)
{
    if (!options.GenIsMatchGoodNameFunc)
        return false;
    if (!leftName)
        leftName = L"";
    if (!rightName)
        rightName = L"";
    const UINT scale = options.GeneralMaxMatchingCoef;
    const int threshold = CBaseMatchEngine::ComputeThreshold(scale, options.GeneralMinObjCoef);
    const int score = ComputeLineSimilarity(leftName, static_cast<int>(std::wcslen(leftName)), 0, rightName,
                                            static_cast<int>(std::wcslen(rightName)), 0, scale, -1, false, true,
                                            options.GeneralLineMatchUseLcs);
    return score >= threshold;
}

int GetContentSimilarityLimit(const TCompareOptions& options)
{
    // The cast rounds down: a coefficient of 30 on a scale of 101 gives 70.7, so 70.
    return static_cast<int>((1.0 - options.GeneralMinObjCoef / 100.0) *
                            static_cast<double>(options.GeneralMaxMatchingCoef));
}

void DiffObjectKeys(const std::vector<std::uint32_t>& leftKeys, const std::vector<std::uint32_t>& rightKeys,
                    TDiffItemVector& rows)
{
    if (leftKeys.empty() && rightKeys.empty())
        return;
    // One-sided output keeps unequal keys from being zipped into changed pairs: left {5} against
    // right {9} gives (0, -1) and (-1, 0), which are indexes, not keys.
    TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS | SEQDIFF_WEAK_RUN_RULE | SEQDIFF_ONE_SIDED_UNMATCHED);
    diff.DiffInWindows(leftKeys.data(), static_cast<int>(leftKeys.size()), 0, rightKeys.data(),
                       static_cast<int>(rightKeys.size()), 0, rows);
}
