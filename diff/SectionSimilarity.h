// The similarity tests of section pairing, on what they compare: two display names, the
// difference ratio of two line ranges, and the name keys of two runs of sections.
#pragma once

#include <cstdint>
#include <vector>

#include "diff/CompareOptions.h"
#include "diff/DiffItem.h"
#include "platform/base/WinTypes.h"

// True when the names reach the section threshold ("GeneralMinObjCoef" of the scale), with
// no floor; always false while the option to match similar names is off. The caller has
// checked that both are sections of the same declaration type.
bool AreSectionNamesSimilar(LPCWSTR leftName, LPCWSTR rightName, const TCompareOptions& options);

// The highest difference ratio at which two line ranges still count as similar:
// trunc((1 - "GeneralMinObjCoef" / 100) × scale), 3112 with the defaults.
int GetContentSimilarityLimit(const TCompareOptions& options);

// The rows pairing two runs of sections by name key: equal keys become two-sided rows,
// everything else one-sided rows. Key 0 (blocks) falls under the weak-run rule.
void DiffObjectKeys(const std::vector<std::uint32_t>& leftKeys, const std::vector<std::uint32_t>& rightKeys,
                    TDiffItemVector& rows);
