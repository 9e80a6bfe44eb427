#include "diff/ObjectMatchEngine.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "diff/LineHash.h"
#include "diff/ObjectPair.h"
#include "diff/RowListMerge.h"
#include "diff/SectionSimilarity.h"
#include "diff/SequenceDiff.h"
#include "parse/CodeObject.h"
#include "parse/LexChars.h"

CObjectMatchEngine::CObjectMatchEngine(int language, ILineSource* pLeft, ILineSource* pRight, CObjectPair* pPair,
                                       int percent, bool bUseGlobalThresholds, TCompareOptions& options)
    : CBaseMatchEngine(pLeft, pRight, language, options), m_pPair(pPair)
{
    m_LinePercent = percent;
    m_bUseGlobalThresholds = bUseGlobalThresholds;
    CObjectMatchEngine::UpdateThresholds();
}

void CObjectMatchEngine::UpdateThresholds()
{
    if (m_bUseGlobalThresholds && m_LinePercent != m_Options.GeneralMinObjCoef)
        m_LinePercent = m_Options.GeneralMinObjCoef;
    m_LineThreshold = ComputeThreshold(m_Options.GeneralMaxMatchingCoef, m_LinePercent);
}

CCodeObject* CObjectMatchEngine::ChildOf(bool bLeft, int index) const
{
    CCodeObject* object = m_pPair ? m_pPair->GetObject(bLeft ? 0 : 1) : nullptr;
    if (!object || index < 0 || index >= static_cast<int>(object->GetChildren().size()))
        return nullptr;
    return object->GetChildren()[static_cast<size_t>(index)];
}

void CObjectMatchEngine::ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine)
{
    leftLine = leftIndex;
    rightLine = rightIndex;
}

int CObjectMatchEngine::GetSideLineCount(bool bLeft)
{
    const CCodeObject* object = m_pPair ? m_pPair->GetObject(bLeft ? 0 : 1) : nullptr;
    return object ? object->GetChildKeys().GetCount() : 0;
}

int CObjectMatchEngine::CompareLinePairs(int leftA, int rightA, int leftB, int rightB)
{
    auto key = [&](bool bLeft, int index) {
        const CCodeObject* child = ChildOf(bLeft, index);
        return child ? child->GetNameKey() : 0u;
    };
    const bool bA = key(true, leftA) == key(false, rightA);
    const bool bB = key(true, leftB) == key(false, rightB);
    int result = bA && !bB ? 1 : bB && !bA ? -1 : 0;
    const CCodeObject* a = ChildOf(true, leftA);
    const CCodeObject* b = ChildOf(true, leftB);
    const bool bSectionA = a && a->GetKind() == COK_NAMED_SECTION;
    const bool bSectionB = b && b->GetKind() == COK_NAMED_SECTION;
    if (bSectionA && !bSectionB)
        result = 1;
    else if (bSectionB && !bSectionA)
        result = -1;
    return result;
}

int CObjectMatchEngine::CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool)
{
    if (IsSectionPairKept(DIFF_CHANGED, ChildOf(true, leftLine), ChildOf(false, rightLine), m_pLeftSource,
                          m_pRightSource, m_Options))
        return DIFF_CHANGED;
    if (IsBelowLineThreshold(match.score, 0, 0, 0, 0))
        return DIFF_ONE_SIDE;
    return static_cast<UINT>(match.score) == m_Options.GeneralMaxMatchingCoef ? DIFF_IDENTICAL : DIFF_CHANGED;
}

void CObjectMatchEngine::DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText,
                                          std::wstring& rightText, int& score)
{
    const CCodeObject* left = ChildOf(true, leftLine);
    const CCodeObject* right = ChildOf(false, rightLine);
    // Whole names however long: the strings grow with them.
    leftText = left ? ComparableName(left) : std::wstring();
    rightText = right ? ComparableName(right) : std::wstring();
    score = 0;
}

const std::wstring& CObjectMatchEngine::ComparableName(const CCodeObject* child)
{
    auto it = m_Names.find(child);
    if (it != m_Names.end())
        return it->second;
    const CString name = child->GetKind() == COK_NAMED_SECTION ? child->GetDisplayName(true) : child->GetName();
    CString collapsed;
    CollapseBlanks(name, collapsed);
    return m_Names.emplace(child, collapsed.StdString()).first->second;
}

void CObjectMatchEngine::Run(bool flag)
{
    std::vector<CObjectPair*> pending{m_pPair};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        CObjectMatchEngine engine(m_Language, m_pLeftSource, m_pRightSource, pair, 0, true, m_Options);
        engine.MatchOneLevel();
        // Children in order: the last pushed is matched first.
        for (int i = pair->GetChildCount(false) - 1; i >= 0; --i)
            pending.push_back(pair->GetChildPair(i, false));
    }
    (void)flag;
}

void CObjectMatchEngine::MatchOneLevel()
{
    CCodeObject* left = m_pPair->GetObject(0);
    CCodeObject* right = m_pPair->GetObject(1);
    UpdateThresholds();
    std::vector<std::uint32_t> leftKeys, rightKeys;
    for (int i = 0; left && i < left->GetChildKeys().GetCount(); ++i)
        leftKeys.push_back(static_cast<std::uint32_t>(left->GetChildKeys().Get(i)));
    for (int i = 0; right && i < right->GetChildKeys().GetCount(); ++i)
        rightKeys.push_back(static_cast<std::uint32_t>(right->GetChildKeys().Get(i)));
    if (!leftKeys.empty() || !rightKeys.empty()) {
        DiffChildKeys(leftKeys, rightKeys);
        PairSameNamesByContent();
    }
    if (m_Rows.empty()) {
        // Objects without sections are compared line by line next, which hashes their
        // lines if they keep none: doing it here gives the content hash on the way.
        auto contentHash = [](CCodeObject* object, const ILineSource* source) {
            if (!object || !source)
                return;
            if (object->HasLineHashes())
                object->ComputeContentHash(*source);
            else
                object->ComputeHashes(*source);
        };
        contentHash(left, m_pLeftSource);
        contentHash(right, m_pRightSource);
        return;
    }
    RebuildAndRefine();
    AddGlobalBlocks();
    m_pPair->CreateChildPairs(m_Rows);
}

void CObjectMatchEngine::DiffChildKeys(const std::vector<std::uint32_t>& leftKeys,
                                       const std::vector<std::uint32_t>& rightKeys)
{
    // The two compares of a three-way merge share the base's sections, and the first
    // one gave them its blocks of the lines between sections. Those blocks pair with
    // nothing on this compare's other side, which gets blocks of its own afterwards,
    // yet among the keys they cut the runs of same-named sections short: the longest
    // run left may pair the base's sections a few places off, and a file's sections
    // pair with a neighbour's further on. The sections are diffed among themselves,
    // and each of those blocks stands as a one-sided row where its lines are.
    const std::vector<std::uint32_t>* keys[2] = {&leftKeys, &rightKeys};
    std::vector<std::uint32_t> sectionKeys[2];
    std::vector<int> sectionIndexes[2], blockIndexes[2];
    const bool bThreeWay = m_pLeftSource && m_pLeftSource->IsThreeWaySource();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < static_cast<int>(keys[side]->size()); ++i) {
            const CCodeObject* child = ChildOf(side == 0, i);
            if (bThreeWay && child && child->GetKind() == COK_LINE_RANGE && child->GetName() == GLOBAL_BLOCK_NAME) {
                blockIndexes[side].push_back(i);
                continue;
            }
            sectionKeys[side].push_back((*keys[side])[static_cast<size_t>(i)]);
            sectionIndexes[side].push_back(i);
        }
    }
    TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, 0, nullptr);
    if (blockIndexes[0].empty() && blockIndexes[1].empty()) {
        diff.DiffInWindows(leftKeys.data(), static_cast<int>(leftKeys.size()), 0, rightKeys.data(),
                           static_cast<int>(rightKeys.size()), 0, m_Rows);
        return;
    }
    TDiffItemVector rows;
    diff.DiffInWindows(sectionKeys[0].data(), static_cast<int>(sectionKeys[0].size()), 0, sectionKeys[1].data(),
                       static_cast<int>(sectionKeys[1].size()), 0, rows);
    for (TDiffItem& row : rows) {
        if (row.left >= 0)
            row.left = sectionIndexes[0][static_cast<size_t>(row.left)];
        if (row.right >= 0)
            row.right = sectionIndexes[1][static_cast<size_t>(row.right)];
    }
    // A block goes after the last row of a child before it on its side, ahead of the
    // other side's one-sided rows there, as the diff puts one side's rows first. Both
    // run in child order: one walk places them all.
    for (int side = 0; side < 2; ++side) {
        if (blockIndexes[side].empty())
            continue;
        TDiffItemVector placed;
        placed.reserve(rows.size() + blockIndexes[side].size());
        size_t taken = 0, block = 0;
        auto indexOf = [&](const TDiffItem& row) { return side == 0 ? row.left : row.right; };
        auto placeBlock = [&] {
            const int index = blockIndexes[side][block++];
            placed.push_back(side == 0 ? TDiffItem(index, -1, DIFF_ONE_SIDE) : TDiffItem(-1, index, DIFF_ONE_SIDE));
        };
        while (block < blockIndexes[side].size()) {
            // The rows up to the last one of a child before the block go first.
            size_t end = taken;
            for (size_t r = taken; r < rows.size(); ++r) {
                const int index = indexOf(rows[r]);
                if (index > blockIndexes[side][block])
                    break;
                if (index >= 0)
                    end = r + 1;
            }
            for (; taken < end; ++taken)
                placed.push_back(std::move(rows[taken]));
            placeBlock();
        }
        for (; taken < rows.size(); ++taken)
            placed.push_back(std::move(rows[taken]));
        rows = std::move(placed);
    }
    m_Rows.insert(m_Rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

long long CObjectMatchEngine::SameNameSearchBudget(int leftLines, int rightLines)
{
    // Eight times the pair's lines: a file made only of same-named sections may still
    // try four shifts of its run, a file where they are a small part many more.
    return 8LL * (std::max(leftLines, 0) + std::max(rightLines, 0));
}

void CObjectMatchEngine::PairSameNamesByContent()
{
    CCodeObject* objects[2] = {m_pPair->GetObject(0), m_pPair->GetObject(1)};
    if (!objects[0] || !objects[1] || !m_pLeftSource || !m_pRightSource || m_Rows.empty())
        return;
    const CCodeIntArray* keys[2] = {&objects[0]->GetChildKeys(), &objects[1]->GetChildKeys()};
    const int counts[2] = {keys[0]->GetCount(), keys[1]->GetCount()};
    // What pairing two sections changes in the lines shown: the changed lines of their
    // compare less the lines each would show alone. The least value is the best pairing.
    std::map<std::pair<int, int>, int> gains;
    // Two sections of the same lines, character for character, compare with no line
    // changed: told by their texts, without the compare (most same-named sections of
    // two versions are those of an unchanged file).
    auto isSameText = [&](const CCodeObject* left, const CCodeObject* right) {
        if (left->GetLineCount() != right->GetLineCount())
            return false;
        const int bases[2] = {left->GetOuterStart(true).y, right->GetOuterStart(true).y};
        for (int line = 0; line < left->GetLineCount(); ++line) {
            int leftLength = 0, rightLength = 0;
            LPCWSTR leftText = m_pLeftSource->GetLineTextAndLength(bases[0] + line, leftLength);
            LPCWSTR rightText = m_pRightSource->GetLineTextAndLength(bases[1] + line, rightLength);
            if (leftLength != rightLength || std::wmemcmp(leftText, rightText, static_cast<size_t>(leftLength)) != 0)
                return false;
        }
        return true;
    };
    auto gain = [&](int l, int r) {
        auto [it, bNew] = gains.try_emplace({l, r}, 0);
        if (bNew) {
            CCodeObject* left = ChildOf(true, l);
            CCodeObject* right = ChildOf(false, r);
            const int changed = isSameText(left, right)
                                    ? 0
                                    : CountSectionChangedLines(left, right, m_pLeftSource, m_pRightSource, m_Options);
            it->second = changed - left->GetLineCount() - right->GetLineCount();
        }
        return it->second;
    };
    // A compare of two sections costs about the lines of both: the search compares no
    // more lines than its budget, a few times the pair's own, whatever the names repeat.
    long long budget = SameNameSearchBudget(objects[0]->GetLineCount(), objects[1]->GetLineCount());
    m_SameNameSearchLines = 0;
    auto linesOf = [&](int l, int r) {
        return static_cast<long long>(ChildOf(true, l)->GetLineCount()) + ChildOf(false, r)->GetLineCount();
    };
    auto afford = [&](long long lines) {
        if (lines > budget)
            return false;
        budget -= lines;
        m_SameNameSearchLines += lines;
        return true;
    };
    // The lines the search over one run compares: every item of the short side with each
    // of the w items of the long side it may shift onto, so that a long-side item j is
    // compared as often as there are items i of the short side with 0 <= j - i < w.
    auto runSearchLines = [&](const std::vector<int> (&run)[2], int shortSide) {
        const std::vector<int>& shorter = run[shortSide];
        const std::vector<int>& longer = run[1 - shortSide];
        const long long n = static_cast<long long>(shorter.size());
        const long long w = static_cast<long long>(longer.size()) - n + 1;
        long long lines = 0;
        for (const int index : shorter)
            lines += w * ChildOf(shortSide == 0, index)->GetLineCount();
        for (long long j = 0; j < static_cast<long long>(longer.size()); ++j)
            lines += (std::min(j, n - 1) - std::max(0LL, j - w + 1) + 1) *
                     ChildOf(shortSide != 0, longer[static_cast<size_t>(j)])->GetLineCount();
        return lines;
    };
    struct TPairing {
        int side[2];
        TDiffItemKind kind;
        int origin;
    };
    std::vector<TPairing> pairings;
    bool bMoved = false;

    // A run of rows that all hold one name (a namespace in file after file): its sections
    // pair as many as the key diff paired, in order, but those that leave the fewest
    // changed lines, where they leave strictly fewer.
    auto keyOf = [&](const TDiffItem& row, int& key) {
        if (row.left >= 0 && row.right >= 0 && keys[0]->Get(row.left) != keys[1]->Get(row.right))
            return false;
        key = row.left >= 0 ? keys[0]->Get(row.left) : keys[1]->Get(row.right);
        return true;
    };
    // The lists of each run are made anew in the same vectors: most runs are one row.
    std::vector<int> run[2];
    std::vector<TPairing> found;
    for (size_t r = 0; r < m_Rows.size();) {
        int key = 0, next = 0;
        size_t end = r + 1;
        if (keyOf(m_Rows[r], key))
            while (end < m_Rows.size() && keyOf(m_Rows[end], next) && next == key)
                ++end;
        run[0].clear();
        run[1].clear();
        found.clear();
        for (size_t k = r; k < end; ++k) {
            const TDiffItem& row = m_Rows[k];
            if (row.left >= 0)
                run[0].push_back(row.left);
            if (row.right >= 0)
                run[1].push_back(row.right);
            if (row.left >= 0 && row.right >= 0)
                found.push_back({{row.left, row.right}, static_cast<TDiffItemKind>(row.kind), row.origin});
        }
        r = end;
        const int shortSide = run[0].size() <= run[1].size() ? 0 : 1;
        const size_t n = run[shortSide].size(), w = run[1 - shortSide].size() - n + 1;
        if (found.size() != n || n == 0 || w == 1 || !afford(runSearchLines(run, shortSide))) {
            pairings.insert(pairings.end(), found.begin(), found.end());
            continue;
        }
        auto cost = [&](size_t i, size_t d) {
            const int at[2] = {run[shortSide][i], run[1 - shortSide][i + d]};
            return gain(at[shortSide == 0 ? 0 : 1], at[shortSide == 0 ? 1 : 0]);
        };
        long long before = 0;
        bool bSame = true;
        for (const TPairing& pairing : found) {
            const CCodeObject* left = ChildOf(true, pairing.side[0]);
            const int value = gain(pairing.side[0], pairing.side[1]);
            bSame = bSame && value == -2 * left->GetLineCount();
            before += value;
        }
        if (bSame) {
            pairings.insert(pairings.end(), found.begin(), found.end());
            continue;
        }
        // total[i][d]: the least sum of gains with the short side's item i paired with the long
        // side's item i + d; shifts only grow along the run.
        std::vector<long long> total(n * w);
        std::vector<size_t> from(n * w, 0);
        for (size_t i = 0; i < n; ++i) {
            long long least = 0;
            size_t leastAt = 0;
            for (size_t d = 0; d < w; ++d) {
                if (i > 0 && (d == 0 || total[(i - 1) * w + d] < least)) {
                    least = total[(i - 1) * w + d];
                    leastAt = d;
                }
                total[i * w + d] = least + cost(i, d);
                from[i * w + d] = leastAt;
            }
        }
        size_t d = 0;
        for (size_t k = 1; k < w; ++k)
            if (total[(n - 1) * w + k] < total[(n - 1) * w + d])
                d = k;
        if (total[(n - 1) * w + d] >= before) {
            pairings.insert(pairings.end(), found.begin(), found.end());
            continue;
        }
        std::vector<TPairing> better(n, found.front());
        for (size_t i = n; i-- > 0;) {
            better[i].side[shortSide] = run[shortSide][i];
            better[i].side[1 - shortSide] = run[1 - shortSide][i + d];
            d = from[i * w + d];
        }
        pairings.insert(pairings.end(), better.begin(), better.end());
        bMoved = true;
    }

    // A pairing whose name stands again between its neighbours (the section of a file
    // added in front): it moves to the same-named sections there that leave the fewest
    // changed lines, where they leave strictly fewer. A few candidates per side are
    // enough for the repeats that arise.
    // A move widens the room of its neighbours (a file added in front of two same-named
    // sections pairs the first with the added one until the second has moved on), so the
    // pass repeats while it moves one; each move leaves strictly fewer changed lines.
    const size_t maxCandidates = 8;
    const int maxPasses = 4;
    bool bPassMoved = true;
    std::vector<int> candidates[2];
    for (int pass = 0; pass < maxPasses && bPassMoved; ++pass) {
        bPassMoved = false;
        for (size_t m = 0; m < pairings.size(); ++m) {
            int* at = pairings[m].side;
            const int key = keys[0]->Get(at[0]);
            if (keys[1]->Get(at[1]) != key)
                continue;
            for (int side = 0; side < 2; ++side)
                candidates[side].assign(1, at[side]);
            for (int side = 0; side < 2; ++side) {
                const int low = m > 0 ? pairings[m - 1].side[side] : -1;
                const int high = m + 1 < pairings.size() ? pairings[m + 1].side[side] : counts[side];
                for (int k = low + 1; k < high && candidates[side].size() < maxCandidates; ++k)
                    if (k != at[side] && keys[side]->Get(k) == key)
                        candidates[side].push_back(k);
            }
            if (candidates[0].size() == 1 && candidates[1].size() == 1)
                continue;
            if (!gains.count({at[0], at[1]}) && !afford(linesOf(at[0], at[1])))
                continue;
            int best = gain(at[0], at[1]);
            const int same = -ChildOf(true, at[0])->GetLineCount() - ChildOf(false, at[1])->GetLineCount();
            int chosen[2] = {at[0], at[1]};
            for (const int l : candidates[0])
                for (const int r : candidates[1]) {
                    if (best == same || (l == at[0] && r == at[1]))
                        continue;
                    if (!gains.count({l, r}) && !afford(linesOf(l, r)))
                        continue;
                    const int value = gain(l, r);
                    if (value < best) {
                        best = value;
                        chosen[0] = l;
                        chosen[1] = r;
                    }
                }
            if (chosen[0] != at[0] || chosen[1] != at[1]) {
                at[0] = chosen[0];
                at[1] = chosen[1];
                bMoved = true;
                bPassMoved = true;
            }
        }
    }
    if (!bMoved)
        return;
    // The rows again from the pairings: between two pairings the left-only rows, then the
    // right-only ones.
    const int origin = m_Rows.front().origin;
    TDiffItemVector rows;
    int next[2] = {0, 0};
    auto oneSided = [&](int leftStop, int rightStop) {
        for (; next[0] < leftStop; ++next[0])
            rows.emplace_back(next[0], -1, DIFF_ONE_SIDE, origin);
        for (; next[1] < rightStop; ++next[1])
            rows.emplace_back(-1, next[1], DIFF_ONE_SIDE, origin);
    };
    for (const TPairing& pairing : pairings) {
        oneSided(pairing.side[0], pairing.side[1]);
        rows.emplace_back(pairing.side[0], pairing.side[1], pairing.kind, pairing.origin);
        next[0] = pairing.side[0] + 1;
        next[1] = pairing.side[1] + 1;
    }
    oneSided(counts[0], counts[1]);
    FreeDiffItems(m_Rows);
    m_Rows = std::move(rows);
}

void CObjectMatchEngine::AddGlobalBlocks()
{
    CCodeObject* objects[2] = {m_pPair->GetObject(0), m_pPair->GetObject(1)};
    std::vector<std::pair<int, int>> gaps[2];
    int next[2] = {0, 0};
    TDiffItemVector newItems;
    TCodeObjectVectorPair newObjects;
    // Gaps are relative to the side object: its first line is 0.
    for (const TDiffItem& item : m_Rows) {
        const int index[2] = {item.left, item.right};
        for (int side = 0; side < 2; ++side) {
            const CCodeObject* child = ChildOf(side == 0, index[side]);
            if (!child)
                continue;
            const int base = objects[side]->GetOuterStart(true).y;
            const int s = child->GetOuterStart(true).y - base;
            const int e = child->GetOuterEnd(true).y - base;
            if (next[side] < s)
                gaps[side].emplace_back(next[side], s - 1);
            next[side] = std::max(next[side], e + 1);
        }
        if (item.left >= 0 && item.right >= 0 && (!gaps[0].empty() || !gaps[1].empty()))
            PairGaps(gaps[0], gaps[1], newItems, newObjects);
    }
    for (int side = 0; side < 2; ++side) {
        if (objects[side] && next[side] < objects[side]->GetLineCount())
            gaps[side].emplace_back(next[side], objects[side]->GetLineCount() - 1);
    }
    if (!gaps[0].empty() || !gaps[1].empty())
        PairGaps(gaps[0], gaps[1], newItems, newObjects);
    if (newItems.empty())
        return;

    for (int side = 0; side < 2; ++side) {
        if (newObjects.side[side].empty())
            continue;
        std::vector<int> newIndexes, oldIndexes;
        objects[side]->MergeChildren(newObjects.side[side], newIndexes, oldIndexes);
        auto remap = [&](TDiffItemVector& items, const std::vector<int>& map) {
            for (TDiffItem& item : items) {
                int& index = side == 0 ? item.left : item.right;
                if (index >= 0 && index < static_cast<int>(map.size()))
                    index = map[static_cast<size_t>(index)];
            }
        };
        remap(newItems, newIndexes);
        remap(m_Rows, oldIndexes);
    }
    if (MergeRowLists(m_Rows, newItems) && m_pLeftSource && m_pLeftSource->IsThreeWaySource())
        JoinOneSidedGlobalBlocks();
}

void CObjectMatchEngine::JoinOneSidedGlobalBlocks()
{
    auto isBlock = [&](bool bLeft, int index) {
        const CCodeObject* child = ChildOf(bLeft, index);
        return child && child->GetKind() == COK_LINE_RANGE;
    };
    // A joined row takes the other's place, which is dropped at the end: the rows are
    // walked once however many are joined, and the walk reads them in the same order.
    std::vector<bool> dropped;
    int gl = -1, nl = -1, gr = -1, nr = -1;
    auto reset = [&] { gl = nl = gr = nr = -1; };
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        const TDiffItem& item = m_Rows[i];
        const int at = static_cast<int>(i);
        if (item.kind != DIFF_ONE_SIDE) {
            reset();
            continue;
        }
        if (item.left >= 0)
            (isBlock(true, item.left) ? gl : nl) = at;
        else if (item.right >= 0)
            (isBlock(false, item.right) ? gr : nr) = at;
        const int lo = std::min(gl, gr), hi = std::max(gl, gr);
        const bool a = lo < nl && nl < hi;
        const bool b = lo < nr && nr < hi;
        if (a && b) {
            reset();
            continue;
        }
        if (gl < 0 || gr < 0)
            continue;
        if (dropped.empty())
            dropped.assign(m_Rows.size(), false);
        if (a || (!b && gl < gr)) {
            m_Rows[static_cast<size_t>(gl)].right = m_Rows[static_cast<size_t>(gr)].right;
            m_Rows[static_cast<size_t>(gl)].kind = DIFF_IDENTICAL;
            dropped[static_cast<size_t>(gr)] = true;
        } else {
            m_Rows[static_cast<size_t>(gr)].left = m_Rows[static_cast<size_t>(gl)].left;
            m_Rows[static_cast<size_t>(gr)].kind = DIFF_IDENTICAL;
            dropped[static_cast<size_t>(gl)] = true;
        }
        // The walk goes on with the row after this one.
        reset();
    }
    if (dropped.empty())
        return;
    size_t kept = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        if (dropped[i])
            continue;
        if (kept != i)
            m_Rows[kept] = std::move(m_Rows[i]);
        ++kept;
    }
    m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(kept), m_Rows.end());
}

void CObjectMatchEngine::PairGaps(std::vector<std::pair<int, int>>& leftGaps,
                                  std::vector<std::pair<int, int>>& rightGaps, TDiffItemVector& newItems,
                                  TCodeObjectVectorPair& newObjects)
{
    if (leftGaps.empty()) {
        for (auto [first, last] : rightGaps)
            AddGlobalBlockItem(-1, -1, first, last, DIFF_ONE_SIDE, newItems, newObjects);
    } else if (rightGaps.empty()) {
        for (auto [first, last] : leftGaps)
            AddGlobalBlockItem(first, last, -1, -1, DIFF_ONE_SIDE, newItems, newObjects);
    } else if (leftGaps.size() == 1 && rightGaps.size() == 1) {
        AddGlobalBlockItem(leftGaps[0].first, leftGaps[0].second, rightGaps[0].first, rightGaps[0].second,
                           DIFF_IDENTICAL, newItems, newObjects);
    } else {
        // Several gaps: their lines are diffed as one text per side, and every stretch of
        // the result stays within one gap of each side.
        std::vector<std::uint32_t> hashes[2];
        std::vector<int> offsets[2];
        const std::vector<std::pair<int, int>>* gaps[2] = {&leftGaps, &rightGaps};
        for (int side = 0; side < 2; ++side) {
            const ILineSource* source = side == 0 ? m_pLeftSource : m_pRightSource;
            const int base = m_pPair->GetObject(side)->GetOuterStart(true).y;
            for (auto [first, last] : *gaps[side]) {
                offsets[side].push_back(static_cast<int>(hashes[side].size()));
                for (int line = first; line <= last; ++line) {
                    LPCWSTR text = source ? source->GetLineText(base + line) : L"";
                    hashes[side].push_back(HashLine(text && *text ? text : L"\n", 0, 0));
                }
            }
        }
        TDiffItemVector rows;
        TSequenceDiff<std::uint32_t> diff(SEQDIFF_DEFAULT_OPTIONS, false, 0, 0, nullptr);
        diff.DiffInWindows(hashes[0].data(), static_cast<int>(hashes[0].size()), 0, hashes[1].data(),
                           static_cast<int>(hashes[1].size()), 0, rows);
        size_t cursor[2] = {1, 1};
        int group[2][2] = {{-1, -1}, {-1, -1}};
        auto close = [&] {
            int range[2][2] = {{-1, -1}, {-1, -1}};
            bool bAny = false;
            for (int side = 0; side < 2; ++side) {
                if (group[side][0] < 0)
                    continue;
                const size_t gap = cursor[side] - 1;
                const int shift = (*gaps[side])[gap].first - offsets[side][gap];
                range[side][0] = group[side][0] + shift;
                range[side][1] = group[side][1] + shift;
                bAny = true;
            }
            if (bAny) {
                const int kind = range[0][0] >= 0 && range[1][0] >= 0 ? DIFF_IDENTICAL : DIFF_ONE_SIDE;
                AddGlobalBlockItem(range[0][0], range[0][1], range[1][0], range[1][1], kind, newItems, newObjects);
            }
            group[0][0] = group[0][1] = group[1][0] = group[1][1] = -1;
        };
        auto atCursor = [&](int side, int position) {
            return position >= 0 && cursor[side] < offsets[side].size() && position == offsets[side][cursor[side]];
        };
        for (const TDiffItem& row : rows) {
            if (atCursor(0, row.left)) {
                close();
                ++cursor[0];
                if (atCursor(1, row.right))
                    ++cursor[1];
            } else if (atCursor(1, row.right)) {
                close();
                ++cursor[1];
            }
            const int positions[2] = {row.left, row.right};
            for (int side = 0; side < 2; ++side) {
                if (positions[side] < 0)
                    continue;
                if (group[side][0] < 0)
                    group[side][0] = positions[side];
                group[side][1] = positions[side];
            }
        }
        close();
    }
    leftGaps.clear();
    rightGaps.clear();
}

void CObjectMatchEngine::AddGlobalBlockItem(int leftFirst, int leftLast, int rightFirst, int rightLast, int kind,
                                            TDiffItemVector& newItems, TCodeObjectVectorPair& newObjects)
{
    const int firsts[2] = {leftFirst, rightFirst};
    const int lasts[2] = {leftLast, rightLast};
    int indexes[2] = {-1, -1};
    for (int side = 0; side < 2; ++side) {
        CCodeObject* parent = m_pPair->GetObject(side);
        if (firsts[side] < 0 || !parent)
            continue;
        auto* block = new CCodeObject(COK_LINE_RANGE, CPoint(0, firsts[side]), CPoint(0, lasts[side]), parent);
        block->SetName(GLOBAL_BLOCK_NAME);
        // The side object's lines are hashed already where it keeps their hashes.
        if (const ILineSource* source = side == 0 ? m_pLeftSource : m_pRightSource)
            block->ComputeHashesFromOwner(*parent, *source);
        indexes[side] = static_cast<int>(newObjects.side[side].size());
        newObjects.side[side].push_back(block);
    }
    if (indexes[0] < 0 || indexes[1] < 0)
        kind = DIFF_ONE_SIDE;
    newItems.emplace_back(indexes[0], indexes[1], kind, ORIGIN_SEQUENCE);
}
