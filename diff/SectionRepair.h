// The similarity tests between two candidate sections, and the pairing again by name
// key of the sections a manual alignment takes out of their old pairs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "diff/CompareOptions.h"
#include "diff/LineSource.h"
#include "platform/base/Geometry.h"

class CCodeObject;
class CObjectPair;

// Two sections of the same declaration type whose shown names reach the section
// threshold; always false while the option to match similar names is off.
bool IsSectionNameSimilar(const CCodeObject* pLeft, const CCodeObject* pRight, const TCompareOptions& options);

// Whether the text of two line ranges is alike enough: the share of one-sided rows of
// their comparison stays within the section limit.
bool IsRangeContentSimilar(int language, CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                           ILineSource* pLeftSource, ILineSource* pRightSource, CCodeObject* pLeftScope,
                           CCodeObject* pRightScope, TCompareOptions& options);

// Appends the pair's object of the side (0 left, 1 right) with its key: the name key for
// a named section, 0 for any block, so that blocks can pair with each other. Nothing
// when the pair has no object there.
void CollectObjectKey(int side, const CObjectPair* pPair, std::vector<CCodeObject*>& objects,
                      std::vector<std::uint32_t>& keys);

// One new child pair of the parent per row of the key diff, in key order: equal keys
// pair, everything else stands alone. The pairs name the parent but are not in its lists.
void PairObjectsByKeys(int language, CObjectPair* pParent, const std::vector<CCodeObject*>& leftObjects,
                       const std::vector<std::uint32_t>& leftKeys, const std::vector<CCodeObject*>& rightObjects,
                       const std::vector<std::uint32_t>& rightKeys, std::vector<std::unique_ptr<CObjectPair>>& pairs);
