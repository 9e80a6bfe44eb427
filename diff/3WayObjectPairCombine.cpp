// The three-way combination: the tree joined through the base sections, the rows joined
// through the base lines, the merge decisions and the merged text.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "diff/3WayObjectPair.h"
#include "diff/CharDiff.h"
#include "diff/DiffWorker.h"
#include "parse/CodeObject.h"

namespace {
CCodeObject* SideObject(CObjectPair* pair, int side)
{
    return pair ? pair->GetObject(side) : nullptr;
}

// The first and last line of an object, or {-1, -1} without one.
std::pair<int, int> LineSpan(const CCodeObject* object)
{
    if (!object)
        return {-1, -1};
    return {object->GetOuterStart(true).y, object->GetOuterEnd(true).y};
}

// The lines of two objects, each in its own buffer, are the same texts (false where
// an object or a buffer is missing).
bool SameLineTexts(const ILineSource* bufferA, const CCodeObject* a, const ILineSource* bufferB, const CCodeObject* b)
{
    if (!a || !b || !bufferA || !bufferB)
        return false;
    const auto [firstA, lastA] = LineSpan(a);
    const auto [firstB, lastB] = LineSpan(b);
    if (lastA - firstA != lastB - firstB)
        return false;
    for (int k = 0; k <= lastA - firstA; ++k) {
        int lengthA = 0, lengthB = 0;
        const LPCWSTR textA = bufferA->GetLineTextAndLength(firstA + k, lengthA);
        const LPCWSTR textB = bufferB->GetLineTextAndLength(firstB + k, lengthB);
        if (lengthA != lengthB ||
            std::wstring_view(textA, static_cast<size_t>(std::max(lengthA, 0))) !=
                std::wstring_view(textB, static_cast<size_t>(std::max(lengthA, 0))))
            return false;
    }
    return true;
}

// How often each text stands among the lines of an object, for texts of more than three
// characters other than white space (braces and blank lines say nothing of where lines
// went).
using TLineCounts = std::unordered_map<std::wstring_view, int>;
TLineCounts CountLines(const ILineSource* buffer, const CCodeObject* object)
{
    TLineCounts counts;
    const auto [first, last] = LineSpan(object);
    if (!buffer || first < 0)
        return counts;
    counts.reserve(static_cast<size_t>(last - first + 1));
    for (int line = first; line <= last; ++line) {
        int length = 0;
        const LPCWSTR chars = buffer->GetLineTextAndLength(line, length);
        const std::wstring_view text(chars, static_cast<size_t>(std::max(length, 0)));
        if (std::count_if(text.begin(), text.end(), [](wchar_t c) { return c != L' ' && c != L'\t'; }) > 3)
            ++counts[text];
    }
    return counts;
}

// How often one text stands among the lines of an object.
int CountText(const ILineSource* buffer, const CCodeObject* object, std::wstring_view text)
{
    const auto [first, last] = LineSpan(object);
    if (!buffer || first < 0)
        return 0;
    int count = 0;
    for (int line = first; line <= last; ++line)
        count += std::wstring_view(buffer->GetLineText(line),
                                   static_cast<size_t>(std::max(buffer->GetLineLength(line), 0))) == text;
    return count;
}

// The lines counted in a beyond those in b, as counts.
TLineCounts CountsBeyond(const TLineCounts& a, const TLineCounts& b)
{
    TLineCounts beyond;
    for (const auto& [text, count] : a) {
        const auto it = b.find(text);
        const int more = count - (it == b.end() ? 0 : it->second);
        if (more > 0)
            beyond[text] = more;
    }
    return beyond;
}

int CommonCount(const TLineCounts& a, const TLineCounts& b)
{
    int common = 0;
    for (const auto& [text, count] : a) {
        const auto it = b.find(text);
        if (it != b.end())
            common += std::min(count, it->second);
    }
    return common;
}
// Rows relaid from the front: out holds the new rows up to the source row copied. The
// rows from copied up to start go over unchanged before the next relaid stretch.
template <class TRow>
void AppendRows(std::vector<TRow>& out, const std::vector<TRow>& rows, size_t copied, size_t start)
{
    if (out.empty())
        out.reserve(rows.size());
    out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(copied),
               rows.begin() + static_cast<std::ptrdiff_t>(start));
}

// Takes the relaid rows, the rest of the source rows after them, where any were relaid.
template <class TRow>
bool TakeRelaidRows(std::vector<TRow>& rows, std::vector<TRow>& out, size_t copied)
{
    if (copied == 0)
        return false;
    out.insert(out.end(), rows.begin() + static_cast<std::ptrdiff_t>(copied), rows.end());
    rows = std::move(out);
    return true;
}

} // namespace

void C3WayObjectPair::SetSourcePairs(CObjectPair* pTheirPair, CObjectPair* pMinePair)
{
    m_pTheirPair = pTheirPair;
    m_pMinePair = pMinePair;
    // The tree is built from a work list: the sections nest as deep as the files say.
    std::vector<C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        CObjectPair* p = pair->m_pTheirPair;
        CObjectPair* q = pair->m_pMinePair;
        if (pair->IsGroup())
            continue; // a leaf whose side objects its parent made
        pair->m_pSideObjects[SIDE_THEIR] = SideObject(p, 0);
        pair->m_pSideObjects[SIDE_BASE] = p ? p->GetObject(1) : SideObject(q, 0);
        pair->m_pSideObjects[SIDE_MINE] = SideObject(q, 1);
        pair->m_ChangesBase[0] = pair->m_ChangesBase[1] = -1;
        pair->BuildChildPairs();
        for (const auto& child : pair->m_AllChildren)
            pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
    }
    FindChangedBasesAhead();
    // Children before their parents, so a pair left with one group is one to its parent.
    std::vector<C3WayObjectPair*> order{this};
    for (size_t k = 0; k < order.size(); ++k)
        for (const auto& child : order[k]->m_AllChildren)
            order.push_back(static_cast<C3WayObjectPair*>(child.get()));
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->JoinNeighbouringGroups();
}

bool C3WayObjectPair::ChangesBase(int side) const
{
    const int known = side == SIDE_THEIR || side == SIDE_MINE ? m_ChangesBase[side == SIDE_MINE] : -1;
    if (known >= 0)
        return known != 0;
    return !SameLineTexts(GetSideBuffer(side), m_pSideObjects[side], GetSideBuffer(SIDE_BASE),
                          m_pSideObjects[SIDE_BASE]);
}

int C3WayObjectPair::LineByLineSources(std::vector<CObjectPair*>& their, std::vector<CObjectPair*>& mine) const
{
    if (IsGroup()) {
        their.insert(their.end(), m_TheirGroup.begin(), m_TheirGroup.end());
        mine.insert(mine.end(), m_MineGroup.begin(), m_MineGroup.end());
        return LINE_BY_LINE_JOINED;
    }
    if (!m_pSideObjects[SIDE_BASE]) {
        // Inserted sections, with sections inside them or not.
        if (m_pTheirPair)
            their.push_back(m_pTheirPair);
        if (m_pMinePair)
            mine.push_back(m_pMinePair);
        return LINE_BY_LINE_INSERTED;
    }
    if (IsLeaf() && m_pTheirPair && m_pMinePair) {
        // A leaf that changed the base section goes along with a group right beside it.
        their.push_back(m_pTheirPair);
        mine.push_back(m_pMinePair);
        return ChangesBase(SIDE_THEIR) || ChangesBase(SIDE_MINE) ? LINE_BY_LINE_BESIDE : LINE_BY_LINE_NOT;
    }
    const bool bGroupInside = std::any_of(m_AllChildren.begin(), m_AllChildren.end(), [](const auto& child) {
        return static_cast<const C3WayObjectPair*>(child.get())->IsGroup();
    });
    if (!bGroupInside || !m_pTheirPair || !m_pMinePair)
        return LINE_BY_LINE_NOT;
    their.push_back(m_pTheirPair);
    mine.push_back(m_pMinePair);
    return LINE_BY_LINE_JOINED;
}

void C3WayObjectPair::JoinNeighbouringGroups()
{
    const size_t count = m_AllChildren.size();
    if (count < 2)
        return;
    std::vector<int> kinds(count);
    std::vector<std::vector<CObjectPair*>> theirs(count), mines(count);
    for (size_t k = 0; k < count; ++k)
        kinds[k] = static_cast<C3WayObjectPair*>(m_AllChildren[k].get())->LineByLineSources(theirs[k], mines[k]);
    // A run of children that join line by line with a group in it, inserted sections
    // beside the groups taken along, up to a limit.
    auto runEnd = [&](const std::vector<int>& runKinds, size_t k, size_t limit) {
        size_t end = k;
        bool bGroup = false;
        while (end < limit && runKinds[end] != LINE_BY_LINE_NOT && runKinds[end] != LINE_BY_LINE_BESIDE)
            bGroup |= runKinds[end++] == LINE_BY_LINE_JOINED;
        return bGroup && end - k >= 2 ? end : k;
    };
    // Apart, a leaf that changed its base section stays by itself; joined, it goes along
    // with a group, or a run with one, right beside it.
    std::vector<bool> joins(count, false);
    for (size_t k = 0; k < count;) {
        const size_t end = runEnd(kinds, k, count);
        for (size_t j = k; j < end; ++j)
            joins[j] = true;
        joins[k] = joins[k] || kinds[k] == LINE_BY_LINE_JOINED;
        k = std::max(end, k + 1);
    }
    const std::vector<int> apartKinds = kinds;
    // Leaves so taken along take the changed leaves beside them along in turn.
    for (bool bMore = true; bMore;) {
        bMore = false;
        for (size_t k = 0; k < count; ++k) {
            if (kinds[k] == LINE_BY_LINE_BESIDE && ((k > 0 && joins[k - 1]) || (k + 1 < count && joins[k + 1]))) {
                kinds[k] = LINE_BY_LINE_INSERTED;
                joins[k] = bMore = true;
            }
        }
    }
    for (int& kind : kinds)
        if (kind == LINE_BY_LINE_BESIDE)
            kind = LINE_BY_LINE_NOT;
    bool bAny = false;
    for (size_t k = 0; k < count && !bAny; ++k)
        bAny = runEnd(kinds, k, count) > k;
    // The children from first to end, each run of them joined into one group.
    auto joinRuns = [&](const std::vector<int>& runKinds, size_t first, size_t end,
                        std::vector<std::unique_ptr<CObjectPair>>& children,
                        std::vector<std::unique_ptr<CObjectPair>>& out) {
        for (size_t k = first; k < end;) {
            const size_t last = runEnd(runKinds, k, end);
            if (last == k) {
                out.push_back(std::move(children[k++]));
                continue;
            }
            std::vector<CObjectPair*> their, mine;
            for (; k < last; ++k) {
                their.insert(their.end(), theirs[k].begin(), theirs[k].end());
                mine.insert(mine.end(), mines[k].begin(), mines[k].end());
            }
            out.push_back(MakeChildGroup(std::move(their), std::move(mine)));
        }
    };
    // Plain leaves beside each other where a side's compare gave lines of one base
    // section to the section beside it are joined too, apart as the other choice.
    // A leaf that changed its base section, or a leaf one side inserted, outside the
    // runs (the others stay apart); not two inserted ones.
    std::vector<bool> inRun(count, false), mayMove(count, false);
    for (size_t k = 0; k < count;) {
        const size_t end = runEnd(kinds, k, count);
        for (size_t j = k; j < end; ++j)
            inRun[j] = true;
        k = std::max(end, k + 1);
    }
    for (size_t k = 0; k < count; ++k)
        mayMove[k] = !inRun[k] && (apartKinds[k] == LINE_BY_LINE_BESIDE ||
                                   (apartKinds[k] == LINE_BY_LINE_INSERTED && m_AllChildren[k]->IsLeaf()));
    // A changed leaf is held against the leaf beside it, or against all the inserted
    // ones in a row beside it.
    std::vector<bool> movesToNext(count, false);
    auto child = [&](size_t k) { return static_cast<const C3WayObjectPair*>(m_AllChildren[k].get()); };
    auto inserted = [&](size_t k) { return mayMove[k] && apartKinds[k] == LINE_BY_LINE_INSERTED; };
    for (size_t k = 0; k < count; ++k) {
        if (!mayMove[k] || apartKinds[k] != LINE_BY_LINE_BESIDE)
            continue;
        if (k + 1 < count && mayMove[k + 1]) {
            std::vector<const C3WayObjectPair*> next{child(k + 1)};
            size_t end = k + 2;
            for (; inserted(k + 1) && end < count && inserted(end); ++end)
                next.push_back(child(end));
            if (child(k)->LinesMoveTo(next)) {
                std::fill(movesToNext.begin() + static_cast<std::ptrdiff_t>(k),
                          movesToNext.begin() + static_cast<std::ptrdiff_t>(end - 1), true);
            } else if (end == k + 2 && end < count && mayMove[end] && apartKinds[k + 1] == LINE_BY_LINE_BESIDE &&
                       child(k)->LinesMoveTo({child(k + 1), child(end)})) {
                // Past a changed leaf to the one after it: a declaration that became a
                // function parts the sections of one compare at another line, and the
                // lines it left behind stand in the section after the next.
                movesToNext[k] = movesToNext[k + 1] = true;
            }
        }
        if (k > 0 && inserted(k - 1)) {
            std::vector<const C3WayObjectPair*> before;
            size_t first = k;
            while (first > 0 && inserted(first - 1))
                before.push_back(child(--first));
            if (child(k)->LinesMoveTo(before))
                std::fill(movesToNext.begin() + static_cast<std::ptrdiff_t>(first),
                          movesToNext.begin() + static_cast<std::ptrdiff_t>(k), true);
        }
    }
    // A leaf both sides changed, where a side holds more lines of the text that the next
    // leaf with base lines starts with than its base section does: lines that side inserted
    // at the leaf's end may as well stand past that first line, apart from the other
    // side's lines inserted there, and only a line-by-line join reaches past the leaf. It
    // joins the next leaves (the inserted ones between taken along) where the leaves
    // apart meet in a conflict and joined in fewer.
    std::vector<bool> slidesToNext(count, false);
    auto plainLeaf = [&](size_t k) {
        return !inRun[k] && child(k)->IsLeaf() && !theirs[k].empty() && !mines[k].empty() &&
               child(k)->m_pSideObjects[SIDE_BASE] && !child(k)->IsGroup();
    };
    for (size_t k = 0; k + 1 < count; ++k) {
        if (!mayMove[k] || apartKinds[k] != LINE_BY_LINE_BESIDE || movesToNext[k] || (k > 0 && movesToNext[k - 1]))
            continue;
        size_t next = k + 1;
        while (next < count && inserted(next) && !movesToNext[next])
            ++next;
        if (next >= count || !plainLeaf(next) || movesToNext[next])
            continue;
        const C3WayObjectPair* a = child(k);
        if (!a->ChangesBase(SIDE_THEIR) || !a->ChangesBase(SIDE_MINE))
            continue;
        const ILineSource* base = GetSideBuffer(SIDE_BASE);
        const int firstBase = LineSpan(child(next)->m_pSideObjects[SIDE_BASE]).first;
        if (!base || firstBase < 0)
            continue;
        const std::wstring_view text(base->GetLineText(firstBase),
                                     static_cast<size_t>(std::max(base->GetLineLength(firstBase), 0)));
        const int inBase = CountText(base, a->m_pSideObjects[SIDE_BASE], text);
        if (CountText(GetSideBuffer(SIDE_THEIR), a->m_pSideObjects[SIDE_THEIR], text) <= inBase &&
            CountText(GetSideBuffer(SIDE_MINE), a->m_pSideObjects[SIDE_MINE], text) <= inBase)
            continue;
        std::fill(movesToNext.begin() + static_cast<std::ptrdiff_t>(k),
                  movesToNext.begin() + static_cast<std::ptrdiff_t>(next), true);
        slidesToNext[k] = true;
        k = next;
    }
    if (!bAny && std::none_of(movesToNext.begin(), movesToNext.end(), [](bool b) { return b; }))
        return;
    std::vector<std::unique_ptr<CObjectPair>> children = std::move(m_AllChildren);
    m_AllChildren.clear();
    m_ShownChildren.clear();
    for (size_t k = 0; k < count;) {
        const size_t end = runEnd(kinds, k, count);
        if (end == k && movesToNext[k]) {
            size_t last = k + 1;
            while (last < count && movesToNext[last - 1])
                ++last;
            std::vector<CObjectPair*> their, mine;
            for (size_t j = k; j < last; ++j) {
                their.insert(their.end(), theirs[j].begin(), theirs[j].end());
                mine.insert(mine.end(), mines[j].begin(), mines[j].end());
            }
            auto group = MakeChildGroup(std::move(their), std::move(mine));
            auto* joined = static_cast<C3WayObjectPair*>(group.get());
            joined->m_bApartFirst = slidesToNext[k];
            for (size_t j = k; j < last; ++j)
                joined->m_JoinedApart.push_back(std::move(children[j]));
            AddChildPair(std::move(group));
            k = last;
            continue;
        }
        if (end == k) {
            AddChildPair(std::move(children[k++]));
            continue;
        }
        std::vector<std::unique_ptr<CObjectPair>> joined;
        joinRuns(kinds, k, end, children, joined);
        // The same children joined without the leaves that only stood beside a group.
        auto* group = static_cast<C3WayObjectPair*>(joined.front().get());
        const auto at = [&](const std::vector<int>& v, size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
        if (!std::equal(at(kinds, k), at(kinds, end), at(apartKinds, k)) && group->IsGroup())
            joinRuns(apartKinds, k, end, children, group->m_JoinedApart);
        AddChildPair(std::move(joined.front()));
        k = end;
    }
}

bool C3WayObjectPair::LinesMoveTo(const std::vector<const C3WayObjectPair*>& others) const
{
    // One counted line is enough: most lines of a moved function are braces, blank lines
    // and lines such as "return a;" that stand in every function and count for nothing.
    constexpr int kMovedLines = 1;
    auto countAll = [&](int side) {
        TLineCounts counts;
        for (const C3WayObjectPair* pair : others)
            for (const auto& [text, count] : CountLines(GetSideBuffer(side), pair->m_pSideObjects[side]))
                counts[text] += count;
        return counts;
    };
    const TLineCounts base = CountLines(GetSideBuffer(SIDE_BASE), m_pSideObjects[SIDE_BASE]);
    const TLineCounts nextBase = countAll(SIDE_BASE);
    // Each side's counts here and in the next ones, counted once for both questions.
    TLineCounts here[3], next[3];
    for (const int side : {SIDE_THEIR, SIDE_MINE}) {
        const TLineCounts& lines = here[side] = CountLines(GetSideBuffer(side), m_pSideObjects[side]);
        const TLineCounts& nextLines = next[side] = countAll(side);
        // Base lines this section lost that the next ones gained, or the other way.
        if (CommonCount(CountsBeyond(base, lines), CountsBeyond(nextLines, nextBase)) >= kMovedLines ||
            CommonCount(CountsBeyond(nextBase, nextLines), CountsBeyond(lines, base)) >= kMovedLines)
            return true;
    }
    // Or the two compares cut lines both sides hold at different places: lines mine
    // holds here beyond their, which their holds in the next ones beyond mine, or the
    // other way (both inserted a function, and one compare gave the end of the function
    // it went into to the section after it).
    const TLineCounts& their = here[SIDE_THEIR];
    const TLineCounts& mine = here[SIDE_MINE];
    const TLineCounts& nextTheir = next[SIDE_THEIR];
    const TLineCounts& nextMine = next[SIDE_MINE];
    return CommonCount(CountsBeyond(mine, their), CountsBeyond(nextTheir, nextMine)) >= kMovedLines ||
           CommonCount(CountsBeyond(their, mine), CountsBeyond(nextMine, nextTheir)) >= kMovedLines;
}

std::vector<C3WayObjectPair*> C3WayObjectPair::TreeWithApart()
{
    std::vector<C3WayObjectPair*> tree;
    std::vector<C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        tree.push_back(pair);
        for (const auto& child : pair->m_AllChildren)
            pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
        for (const auto& child : pair->m_JoinedApart)
            pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
    }
    return tree;
}

void C3WayObjectPair::SetMergedBufferOfTree(IMergedLineSource* pMerged)
{
    for (C3WayObjectPair* pair : TreeWithApart())
        pair->m_pMerged = pMerged;
}

void C3WayObjectPair::SetTrialOfTree(bool bTrial)
{
    for (C3WayObjectPair* pair : TreeWithApart())
        pair->m_bTrial = bTrial;
}

int C3WayObjectPair::TrialConflictRows(bool bFlag)
{
    IMergedLineSource* merged = m_pMerged;
    const bool bWasTrial = m_bTrial;
    SetMergedBufferOfTree(nullptr);
    SetTrialOfTree(true);
    Run(bFlag);
    int rows = 0;
    std::vector<const C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        const C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        rows += pair->QuestionableRows();
        for (const auto& child : pair->m_AllChildren)
            pending.push_back(static_cast<const C3WayObjectPair*>(child.get()));
    }
    SetMergedBufferOfTree(merged);
    SetTrialOfTree(bWasTrial);
    return rows;
}

int C3WayObjectPair::QuestionableRows() const
{
    // A run of lines one side inserted with base lines the other side deleted right
    // before and after it merges row by row without a conflict, yet the other side may
    // hold those base lines, inserted, in a section beside: the merge would take the
    // insertion once more there.
    int rows = 0;
    const size_t count = m_Items.size();
    int lastBase = -1; // the item of the last row with a base line
    for (size_t k = 0; k < count; ++k) {
        const T3WayItem& item = *m_Items[k];
        if (item.mergeState == MERGE_STATE_CONFLICT) {
            ++rows;
        } else if (item.lines[SIDE_BASE] < 0 && lastBase >= 0) {
            const int side = item.lines[SIDE_THEIR] >= 0 ? SIDE_THEIR : SIDE_MINE;
            const int other = side == SIDE_THEIR ? SIDE_MINE : SIDE_THEIR;
            size_t next = k + 1;
            while (next < count && m_Items[next]->lines[SIDE_BASE] < 0)
                ++next;
            if (next < count && m_Items[static_cast<size_t>(lastBase)]->lines[other] < 0 &&
                m_Items[next]->lines[other] < 0 && item.lines[other] < 0)
                ++rows;
        }
        if (item.lines[SIDE_BASE] >= 0)
            lastBase = static_cast<int>(k);
    }
    return rows;
}

void C3WayObjectPair::SettleOptionalJoin(size_t index, bool bFlag)
{
    auto* group = static_cast<C3WayObjectPair*>(m_AllChildren[index].get());
    if (group->m_JoinedApart.empty())
        return;
    std::vector<std::unique_ptr<CObjectPair>> apart = std::move(group->m_JoinedApart);
    group->m_JoinedApart.clear();
    auto apartRows = [&] {
        int rows = 0;
        for (const auto& child : apart)
            rows += static_cast<C3WayObjectPair*>(child.get())->TrialConflictRows(bFlag);
        return rows;
    };
    // A group kept holds the rows its trial run made, which the run that keeps it would
    // only make again: it takes them as they are.
    auto keep = [&] {
        group->m_bItemsPrepared = true;
        group->m_pTrialGroupRows.reset();
    };
    if (group->m_bApartFirst) {
        // A join made only where it may take a conflict away: apart unless it does.
        const int apartFirst = apartRows();
        if (apartFirst > 0 && group->TrialConflictRows(bFlag) < apartFirst) {
            keep();
            return;
        }
    } else {
        const int joined = group->TrialConflictRows(bFlag);
        if (joined == 0 || apartRows() >= joined) {
            keep();
            return;
        }
    }
    m_AllChildren.erase(m_AllChildren.begin() + static_cast<std::ptrdiff_t>(index));
    m_AllChildren.insert(m_AllChildren.begin() + static_cast<std::ptrdiff_t>(index),
                         std::make_move_iterator(apart.begin()), std::make_move_iterator(apart.end()));
    m_ShownChildren.clear();
    for (const auto& child : m_AllChildren)
        m_ShownChildren.push_back(child.get());
}

void C3WayObjectPair::AddChild3Way(CObjectPair* pTheir, CObjectPair* pMine)
{
    auto child = std::make_unique<C3WayObjectPair>(this, m_Options);
    child->m_pTheirPair = pTheir;
    child->m_pMinePair = pMine;
    AddChildPair(std::move(child));
}

namespace {
// The leaf pairs below a pair, in order, the pair itself when it is one.
void CollectLeafPairs(CObjectPair* pair, std::vector<CObjectPair*>& leaves)
{
    std::vector<CObjectPair*> pending{pair};
    while (!pending.empty()) {
        CObjectPair* top = pending.back();
        pending.pop_back();
        if (top->IsLeaf()) {
            leaves.push_back(top);
            continue;
        }
        for (int k = top->GetChildCount(false) - 1; k >= 0; --k)
            pending.push_back(top->GetChildPair(k, false));
    }
}

// A section of a compare that has base lines and nothing on its other side.
bool IsDeletedSection(CObjectPair* pair, int otherSide)
{
    return pair->GetObject(1 - otherSide) && !pair->GetObject(otherSide);
}

// One object spanning the objects of a side of some pairs; null when none has one.
std::unique_ptr<CCodeObject> SpanningObject(const std::vector<CObjectPair*>& pairs, int side)
{
    int first = -1, last = -1;
    for (CObjectPair* pair : pairs) {
        const auto [start, end] = LineSpan(pair->GetObject(side));
        if (start < 0)
            continue;
        first = first < 0 ? start : std::min(first, start);
        last = std::max(last, end);
    }
    if (first < 0)
        return nullptr;
    auto object = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, first), CPoint(0, last), 0);
    object->SetName(L"%GlobalBlock");
    return object;
}

// The rows of a run of pairs as rows of objects starting at the given lines, and whether
// any of them has blocks.
bool FlattenRows(const std::vector<CObjectPair*>& pairs, int leftStart, int rightStart, TDiffItemVector& rows)
{
    bool bBlocks = false;
    std::vector<CObjectPair*> leaves;
    for (CObjectPair* pair : pairs)
        CollectLeafPairs(pair, leaves);
    for (CObjectPair* leaf : leaves) {
        bBlocks |= !leaf->GetBlocks().empty();
        const CCodeObject* left = leaf->GetObject(0);
        const CCodeObject* right = leaf->GetObject(1);
        const int leftShift = left ? left->GetOuterStart(true).y - leftStart : 0;
        const int rightShift = right ? right->GetOuterStart(true).y - rightStart : 0;
        for (const TDiffItem& row : leaf->GetRows()) {
            TDiffItem copy(row.left < 0 ? -1 : row.left + leftShift, row.right < 0 ? -1 : row.right + rightShift,
                           static_cast<TDiffItemKind>(row.kind), row.origin);
            rows.push_back(std::move(copy));
        }
    }
    return bBlocks;
}
} // namespace

void C3WayObjectPair::AddChildGroup(std::vector<CObjectPair*> their, std::vector<CObjectPair*> mine)
{
    AddChildPair(MakeChildGroup(std::move(their), std::move(mine)));
}

std::unique_ptr<CObjectPair> C3WayObjectPair::MakeChildGroup(std::vector<CObjectPair*> their,
                                                             std::vector<CObjectPair*> mine)
{
    auto child = std::make_unique<C3WayObjectPair>(this, m_Options);
    if (their.size() == 1 && mine.size() == 1 && their[0]->GetObject(1) == mine[0]->GetObject(0)) {
        child->m_pTheirPair = their[0];
        child->m_pMinePair = mine[0];
        return child;
    }
    child->m_pOwnedSides[SIDE_THEIR] = SpanningObject(their, 0);
    child->m_pOwnedSides[SIDE_BASE] = SpanningObject(their, 1);
    child->m_pOwnedSides[SIDE_MINE] = SpanningObject(mine, 1);
    for (int side = 0; side < 3; ++side)
        child->m_pSideObjects[side] = child->m_pOwnedSides[side].get();
    child->m_TheirGroup = std::move(their);
    child->m_MineGroup = std::move(mine);
    return child;
}

bool C3WayObjectPair::SameSideTexts(const CCodeObject* their, const CCodeObject* mine) const
{
    return SameLineTexts(GetSideBuffer(SIDE_THEIR), their, GetSideBuffer(SIDE_MINE), mine);
}

bool C3WayObjectPair::GroupInsertionsAround(int& x, int& y, int theirAt, int mineAt)
{
    // One side inserted sections right before a base section, the other right after its
    // own section of it, and the two compares gave that base section different lines:
    // each compare cut the same inserted text differently around the base section
    // (repeated lines such as closing braces let either cut hold). Apart, the leaves
    // would take the inserted text once from each side; joined line by line, the same
    // insertion on both sides is one change.
    CObjectPair* p = m_pTheirPair;
    CObjectPair* q = m_pMinePair;
    const int theirCount = p->GetChildCount(false);
    const int mineCount = q->GetChildCount(false);
    CObjectPair* theirSection = p->GetChildPair(theirAt, false);
    CObjectPair* mineSection = q->GetChildPair(mineAt, false);
    const CCodeObject* base = theirSection->GetObject(1);
    if (!base || base != mineSection->GetObject(0))
        return false;
    auto insertedByTheir = [&](int k) { return k < theirCount && !p->GetChildPair(k, false)->GetObject(1); };
    auto insertedByMine = [&](int k) { return k < mineCount && !q->GetChildPair(k, false)->GetObject(0); };
    // Inserted on both sides of it, or inserted in front of it by a side whose compare
    // takes it as deleted (a section whose head line both changed alike: one compare
    // pairs the sections, the other deletes the base section and inserts the new one).
    const bool bAround = (x < theirAt && (insertedByMine(mineAt + 1) || IsDeletedSection(theirSection, 0))) ||
                         (y < mineAt && (insertedByTheir(theirAt + 1) || IsDeletedSection(mineSection, 1)));
    if (!bAround || SameSideTexts(theirSection->GetObject(0), mineSection->GetObject(1)))
        return false;
    std::vector<CObjectPair*> their, mine;
    int last = theirAt;
    while (insertedByTheir(last + 1))
        ++last;
    for (; x <= last; ++x)
        their.push_back(p->GetChildPair(x, false));
    last = mineAt;
    while (insertedByMine(last + 1))
        ++last;
    for (; y <= last; ++y)
        mine.push_back(q->GetChildPair(y, false));
    --x; // the walk's own step goes past the last section taken
    AddChildGroup(std::move(their), std::move(mine));
    return true;
}

void C3WayObjectPair::BuildChildPairs()
{
    if (!m_pSideObjects[SIDE_THEIR] && !m_pSideObjects[SIDE_BASE] && !m_pSideObjects[SIDE_MINE])
        return;
    CObjectPair* p = m_pTheirPair;
    CObjectPair* q = m_pMinePair;
    if (p && q && p->IsLeaf() != q->IsLeaf()) {
        // One compare cut the section into smaller ones, the other kept it whole: no
        // section of the one pairs with the other's lines, and joined section by
        // section the lines of the whole one would count as deleted. Its lines and the
        // smaller sections' join line by line.
        std::vector<CObjectPair*> their, mine;
        CollectLeafPairs(p, their);
        CollectLeafPairs(q, mine);
        AddChildGroup(std::move(their), std::move(mine));
        return;
    }
    const int theirCount = p ? p->GetChildCount(false) : 0;
    const int mineCount = q ? q->GetChildCount(false) : 0;
    auto mineBase = [&](int y) { return q->GetChildPair(y, false)->GetObject(0); };
    auto theirBase = [&](int x) { return p->GetChildPair(x, false)->GetObject(1); };
    int y = 0;
    for (int x = 0; x < theirCount; ++x) {
        CObjectPair* childX = p->GetChildPair(x, false);
        const CCodeObject* base = childX->GetObject(1);
        if (!base && q) {
            // Sections both sides inserted before the same base line are one place: their
            // lines are joined row by row, so the same insertion on both sides is one.
            int theirEnd = x, mineEnd = y;
            while (theirEnd < theirCount && !theirBase(theirEnd))
                ++theirEnd;
            while (mineEnd < mineCount && !mineBase(mineEnd))
                ++mineEnd;
            const int theirNext = theirEnd < theirCount ? LineSpan(theirBase(theirEnd)).first : -1;
            const int mineNext = mineEnd < mineCount ? LineSpan(mineBase(mineEnd)).first : -1;
            if (mineEnd > y && theirNext == mineNext) {
                std::vector<CObjectPair*> their, mine;
                for (; x < theirEnd; ++x)
                    their.push_back(p->GetChildPair(x, false));
                for (; y < mineEnd; ++y)
                    mine.push_back(q->GetChildPair(y, false));
                --x;
                AddChildGroup(std::move(their), std::move(mine));
                continue;
            }
            if (mineEnd == y && theirEnd < theirCount && y < mineCount && GroupInsertionsAround(x, y, theirEnd, y))
                continue;
        }
        if (!base || !q) {
            AddChild3Way(childX, nullptr);
            continue;
        }
        int first = y; // the first section of mine's compare with a base section
        while (first < mineCount && !mineBase(first))
            ++first;
        if (first > y && first < mineCount && GroupInsertionsAround(x, y, x, first))
            continue;
        if (first < mineCount && LineSpan(mineBase(first)).first == LineSpan(base).first &&
            (mineBase(first) != base || IsDeletedSection(childX, 0) || IsDeletedSection(q->GetChildPair(first, false), 1))) {
            // The two compares cut the lines from here differently, or one gives base
            // lines to no section of its other side while a section next to it may hold
            // them: the sections of both up to the first base line where both cuts meet
            // again form one leaf, joined line by line, so no base line counts as deleted
            // by a side that still holds it.
            int xi = x, yi = first;
            std::vector<CObjectPair*> their{childX};
            std::vector<CObjectPair*> mine{q->GetChildPair(yi++, false)};
            int theirEnd = LineSpan(base).second;
            int mineEnd = LineSpan(mine.back()->GetObject(0)).second;
            bool bInOrder = true;
            auto takesNext = [&](bool bTheir) {
                const std::vector<CObjectPair*>& group = bTheir ? their : mine;
                const int otherSide = bTheir ? 0 : 1;
                if (bTheir ? xi + 1 >= theirCount : yi >= mineCount)
                    return false;
                if (IsDeletedSection(group.back(), otherSide))
                    return true;
                CObjectPair* next = bTheir ? p->GetChildPair(xi + 1, false) : q->GetChildPair(yi, false);
                return next->GetObject(bTheir ? 1 : 0) == nullptr;
            };
            while (bInOrder) {
                bool bTheir;
                if (theirEnd != mineEnd)
                    bTheir = theirEnd < mineEnd;
                else if (takesNext(true))
                    bTheir = true;
                else if (takesNext(false))
                    bTheir = false;
                else
                    break;
                if (bTheir ? xi + 1 >= theirCount : yi >= mineCount)
                    break;
                CObjectPair* next = bTheir ? p->GetChildPair(++xi, false) : q->GetChildPair(yi++, false);
                (bTheir ? their : mine).push_back(next);
                const auto [start, end] = LineSpan(next->GetObject(bTheir ? 1 : 0));
                if (start < 0)
                    continue;
                int& sideEnd = bTheir ? theirEnd : mineEnd;
                bInOrder = start == sideEnd + 1;
                sideEnd = end;
            }
            // Where the cuts never meet again in order (moved sections), the sections
            // pair by their objects as before.
            if (bInOrder && theirEnd == mineEnd) {
                for (; y < first; ++y)
                    AddChild3Way(nullptr, q->GetChildPair(y, false));
                AddChildGroup(std::move(their), std::move(mine));
                x = xi;
                y = yi;
                continue;
            }
        }
        int found = y;
        while (found < mineCount && mineBase(found) != base)
            ++found;
        if (found == mineCount) {
            AddChild3Way(childX, nullptr);
            continue;
        }
        for (; y < found; ++y)
            AddChild3Way(nullptr, q->GetChildPair(y, false));
        AddChild3Way(childX, q->GetChildPair(y++, false));
    }
    for (; y < mineCount; ++y)
        AddChild3Way(nullptr, q->GetChildPair(y, false));
}

void C3WayObjectPair::Run(bool bFlag)
{
    // Children first, each inner pair finished once its children ran; a work list of
    // its own since the tree nests as deep as the sections.
    struct TFrame {
        C3WayObjectPair* pPair;
        size_t next;
    };
    std::vector<TFrame> stack{{this, 0}};
    if (!m_bItemsPrepared)
        Clear();
    // The whole tree's run compares its leaves' lines ahead, on workers where it pays.
    const bool bWhole = !m_pParent && !m_bTrial;
    if (bWhole)
        PrepareLeafRows(bFlag);
    while (!stack.empty()) {
        TFrame& top = stack.back();
        C3WayObjectPair* pair = top.pPair;
        if (pair->IsLeaf()) {
            pair->RunLeaf(bFlag);
            pair->ComputeStatus();
            stack.pop_back();
            continue;
        }
        if (top.next < pair->m_AllChildren.size()) {
            pair->SettleOptionalJoin(top.next, bFlag);
            auto* child = static_cast<C3WayObjectPair*>(pair->m_AllChildren[top.next++].get());
            if (!child->m_bItemsPrepared)
                child->Clear();
            stack.push_back({child, 0});
            continue;
        }
        pair->BuildMergedObject();
        pair->ComputeStatus();
        stack.pop_back();
    }
    // The rows made ahead, and those a trial run made for the run that keeps them, were
    // this run's; a later run makes them again.
    if (!m_bTrial)
        for (C3WayObjectPair* pair : TreeWithApart()) {
            pair->m_bItemsPrepared = false;
            pair->m_pPreparedMergedLines.reset();
        }
}

void C3WayObjectPair::RunLeaf(bool bFlag)
{
    // The rows compare the lines exactly, whatever the user ignores when comparing.
    CIgnoreFlagsOverride exact(m_Options, 0);
    auto runSources = [&](const std::vector<CObjectPair*>& sources) {
        for (CObjectPair* source : sources) {
            if (!source)
                continue;
            // The panes show the character runs of the three-way rows, worked out when a
            // row is drawn; the source pairs' own runs would never be read.
            source->SetInLineCompare(false);
            if (&source->GetOptions() != &m_Options) {
                CIgnoreFlagsOverride sourceExact(source->GetOptions(), 0);
                source->Run(bFlag);
            } else {
                source->Run(bFlag);
            }
        }
    };
    if (m_bItemsPrepared) {
        // The rows were made ahead, with the merge decisions: only the merged text is
        // the walk's, in tree order.
        AppendMergedLines();
        return;
    }
    if (!IsGroup()) {
        runSources({m_pTheirPair, m_pMinePair});
        BuildPlainItems();
        FinishLeaf();
        return;
    }
    // A trial run of the group compared its lines already; the texts, the sections and
    // the options are the same ones now, and so are the rows.
    std::unique_ptr<TGroupRows> rows = std::move(m_pTrialGroupRows);
    if (!rows && ComparesGroupAsText())
        rows = CompareGroupAsText();
    if (!rows) {
        // Where the group's lines cannot be compared again as text, the rows of its
        // sections stand: only then are they run (they claim no lines; the three-way
        // leaves do, and nothing but this leaf reads their rows).
        rows = std::make_unique<TGroupRows>();
        auto startOf = [&](int side) {
            const CCodeObject* object = m_pSideObjects[side];
            return object ? object->GetOuterStart(true).y : 0;
        };
        runSources(m_TheirGroup);
        runSources(m_MineGroup);
        rows->bTheirBlocks = FlattenRows(m_TheirGroup, startOf(SIDE_THEIR), startOf(SIDE_BASE), rows->their);
        rows->bMineBlocks = FlattenRows(m_MineGroup, startOf(SIDE_BASE), startOf(SIDE_MINE), rows->mine);
        RejoinEqualLines(rows->their, SIDE_THEIR, SIDE_BASE);
        RejoinEqualLines(rows->mine, SIDE_BASE, SIDE_MINE);
    }
    BuildGroupItems(*rows);
    if (m_bTrial)
        m_pTrialGroupRows = std::move(rows);
    FinishLeaf();
}

void C3WayObjectPair::BuildPlainItems()
{
    BuildItems(m_pTheirPair ? &m_pTheirPair->GetRows() : nullptr, m_pTheirPair && !m_pTheirPair->GetBlocks().empty(),
               m_pMinePair ? &m_pMinePair->GetRows() : nullptr, m_pMinePair && !m_pMinePair->GetBlocks().empty());
}

void C3WayObjectPair::BuildGroupItems(const TGroupRows& rows)
{
    const auto changed = [](const TDiffItemVector& list) {
        return std::any_of(list.begin(), list.end(), [](const TDiffItem& row) { return row.kind != DIFF_IDENTICAL; });
    };
    BuildItems(&rows.their, rows.bTheirBlocks && changed(rows.their), &rows.mine,
               rows.bMineBlocks && changed(rows.mine));
}

bool C3WayObjectPair::ComparesGroupAsText() const
{
    // The two compares cut these lines into sections differently, and a section one of
    // them paired with the wrong one gives rows that join nothing: the group's lines are
    // compared again as text, their against base and base against mine. That needs both
    // groups to hold the same base lines.
    if (!IsGroup() || !GetSideBuffer(SIDE_THEIR) || !GetSideBuffer(SIDE_BASE) || !GetSideBuffer(SIDE_MINE))
        return false;
    const auto spanOf = [](const std::vector<CObjectPair*>& group, int side) {
        const std::unique_ptr<CCodeObject> object = SpanningObject(group, side);
        return LineSpan(object.get());
    };
    return spanOf(m_TheirGroup, 1) == spanOf(m_MineGroup, 0);
}

std::unique_ptr<C3WayObjectPair::TGroupRows> C3WayObjectPair::CompareGroupAsText()
{
    auto rows = std::make_unique<TGroupRows>();
    CompareGroupLines(SIDE_THEIR, SIDE_BASE, rows->their, rows->bTheirBlocks);
    CompareGroupLines(SIDE_BASE, SIDE_MINE, rows->mine, rows->bMineBlocks);
    RejoinEqualLines(rows->their, SIDE_THEIR, SIDE_BASE);
    RejoinEqualLines(rows->mine, SIDE_BASE, SIDE_MINE);
    return rows;
}

namespace {
// Fewer leaves than this, or fewer lines in their compares, are compared by the walk
// itself: workers would cost more to start than they spare.
std::atomic<int> g_leastLeavesForWorkers{64};
std::atomic<int> g_leastLinesForWorkers{4096};
std::atomic<int> g_mostPrepareWorkers{3};

int LinesOf(const CCodeObject* object)
{
    return object ? std::max(object->GetLineCount(), 0) : 0;
}
} // namespace

C3WayObjectPair::TPrepareLimits C3WayObjectPair::SetPrepareLimits(const TPrepareLimits& limits)
{
    return {g_leastLeavesForWorkers.exchange(limits.leastLeaves), g_leastLinesForWorkers.exchange(limits.leastLines),
            g_mostPrepareWorkers.exchange(limits.mostWorkers)};
}

std::vector<C3WayObjectPair*> C3WayObjectPair::LeavesSureToRun()
{
    // Of a group with its children held apart beside it, the way tried first always
    // runs, in a trial run and maybe in the run that keeps it; the other runs only where
    // the first leaves questionable rows.
    std::vector<C3WayObjectPair*> leaves;
    std::vector<C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        if (!pair->m_JoinedApart.empty() && pair->m_bApartFirst) {
            for (auto it = pair->m_JoinedApart.rbegin(); it != pair->m_JoinedApart.rend(); ++it)
                pending.push_back(static_cast<C3WayObjectPair*>(it->get()));
            continue;
        }
        if (pair->IsLeaf()) {
            leaves.push_back(pair);
            continue;
        }
        for (auto it = pair->m_AllChildren.rbegin(); it != pair->m_AllChildren.rend(); ++it)
            pending.push_back(static_cast<C3WayObjectPair*>(it->get()));
    }
    return leaves;
}

void C3WayObjectPair::FindChangedBasesAhead()
{
    // Joining the children reads, for every leaf with both source pairs, whether each
    // side changed the base section's lines: a walk over all their lines, which only
    // reads the texts, done here at once for all of them.
    std::vector<C3WayObjectPair*> leaves;
    long long lines = 0;
    std::vector<C3WayObjectPair*> pending{this};
    while (!pending.empty()) {
        C3WayObjectPair* pair = pending.back();
        pending.pop_back();
        for (const auto& child : pair->m_AllChildren)
            pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
        if (pair->IsLeaf() && !pair->IsGroup() && pair->m_pTheirPair && pair->m_pMinePair &&
            pair->m_pSideObjects[SIDE_BASE]) {
            leaves.push_back(pair);
            lines += LinesOf(pair->m_pSideObjects[SIDE_BASE]);
        }
    }
    const int workers = std::min(g_mostPrepareWorkers.load(std::memory_order_relaxed),
                                 static_cast<int>(std::thread::hardware_concurrency()) - 1);
    if (workers < 1 || leaves.size() < static_cast<size_t>(std::max(g_leastLeavesForWorkers.load(), 1)) ||
        lines < g_leastLinesForWorkers.load(std::memory_order_relaxed))
        return;
    // In slices of leaves, each written by the thread that took it.
    constexpr size_t kSlice = 256;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t first; (first = next.fetch_add(kSlice, std::memory_order_relaxed)) < leaves.size();) {
            for (size_t k = first; k < std::min(first + kSlice, leaves.size()); ++k) {
                C3WayObjectPair* leaf = leaves[k];
                leaf->m_ChangesBase[0] = leaf->ChangesBase(SIDE_THEIR) ? 1 : 0;
                leaf->m_ChangesBase[1] = leaf->ChangesBase(SIDE_MINE) ? 1 : 0;
            }
        }
    };
    RunOnWorkersAndHere(workers, work, [&] { next.store(leaves.size()); });
}

void C3WayObjectPair::PrepareLeafRows(bool bFlag)
{
    // One job a leaf: its two source pairs, or its group's two compares as text. What a
    // job writes is its own: the rows of its pairs, a group's rows, and the line hashes
    // of its pairs' objects, which a base section shares between its two pairs. Jobs
    // whose pairs share an object go as one chain, on one thread, in tree order.
    struct TJob {
        C3WayObjectPair* pLeaf;
        std::unique_ptr<TGroupRows> rows;
    };
    std::vector<TJob> jobs;
    long long lines = 0;
    for (C3WayObjectPair* pair : LeavesSureToRun()) {
        if (pair->IsGroup()) {
            if (pair->m_pTrialGroupRows || !pair->ComparesGroupAsText())
                continue;
            lines += LinesOf(pair->m_pSideObjects[SIDE_THEIR]) + 2LL * LinesOf(pair->m_pSideObjects[SIDE_BASE]) +
                     LinesOf(pair->m_pSideObjects[SIDE_MINE]);
            jobs.push_back({pair, nullptr});
            continue;
        }
        // Only plain leaf pairs of the same options that leave the lines to the three-way
        // leaves: nothing else of theirs is written.
        bool bPlain = pair->m_pTheirPair || pair->m_pMinePair;
        for (CObjectPair* source : {pair->m_pTheirPair, pair->m_pMinePair}) {
            if (source && (!source->IsLeaf() || source->ClaimsLines() || &source->GetOptions() != &m_Options))
                bPlain = false;
        }
        if (!bPlain)
            continue;
        for (CObjectPair* source : {pair->m_pTheirPair, pair->m_pMinePair})
            if (source)
                lines += LinesOf(source->GetObject(0)) + LinesOf(source->GetObject(1));
        jobs.push_back({pair, nullptr});
    }
    const int workers = std::min(g_mostPrepareWorkers.load(std::memory_order_relaxed),
                                 static_cast<int>(std::thread::hardware_concurrency()) - 1);
    if (workers < 1 || jobs.size() < static_cast<size_t>(std::max(g_leastLeavesForWorkers.load(), 1)) ||
        lines < g_leastLinesForWorkers.load(std::memory_order_relaxed))
        return;
    // Chains of jobs that share objects: each job joins the chain of the first job that
    // holds one of its objects before it.
    std::unordered_map<const CCodeObject*, size_t> chainOfObject;
    std::vector<size_t> chainOfJob(jobs.size());
    std::vector<std::vector<size_t>> chains;
    for (size_t k = 0; k < jobs.size(); ++k) {
        C3WayObjectPair* leaf = jobs[k].pLeaf;
        const CCodeObject* objects[4] = {nullptr, nullptr, nullptr, nullptr};
        if (!leaf->IsGroup()) {
            for (int p = 0; p < 2; ++p) {
                if (CObjectPair* source = p == 0 ? leaf->m_pTheirPair : leaf->m_pMinePair) {
                    objects[2 * p] = source->GetObject(0);
                    objects[2 * p + 1] = source->GetObject(1);
                }
            }
        }
        size_t chain = chains.size();
        for (const CCodeObject* object : objects) {
            const auto it = object ? chainOfObject.find(object) : chainOfObject.end();
            if (it != chainOfObject.end())
                chain = std::min(chain, it->second);
        }
        if (chain == chains.size())
            chains.emplace_back();
        // A job holding objects of two chains before it would join them: it is left to
        // the walk instead, which runs after all chains.
        bool bTwoChains = false;
        for (const CCodeObject* object : objects) {
            const auto it = object ? chainOfObject.find(object) : chainOfObject.end();
            bTwoChains |= it != chainOfObject.end() && it->second != chain;
        }
        if (bTwoChains) {
            chainOfJob[k] = SIZE_MAX;
            continue;
        }
        for (const CCodeObject* object : objects)
            if (object)
                chainOfObject.emplace(object, chain);
        chains[chain].push_back(k);
        chainOfJob[k] = chain;
    }
    // The rows compare the lines exactly, as the leaves' own runs do; the options are
    // set here, once, and only read on the workers.
    CIgnoreFlagsOverride exact(m_Options, 0);
    for (const TJob& job : jobs) {
        for (CObjectPair* source : {job.pLeaf->m_pTheirPair, job.pLeaf->m_pMinePair})
            if (source)
                source->SetInLineCompare(false);
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t c; (c = next.fetch_add(1, std::memory_order_relaxed)) < chains.size();) {
            for (const size_t k : chains[c]) {
                C3WayObjectPair* leaf = jobs[k].pLeaf;
                if (leaf->IsGroup()) {
                    jobs[k].rows = leaf->CompareGroupAsText();
                } else {
                    for (CObjectPair* source : {leaf->m_pTheirPair, leaf->m_pMinePair})
                        if (source)
                            source->Run(bFlag);
                }
                // What the leaf's run writes but its merged text is its own: made here. A
                // trial run of the leaf (a group, or a child held apart) takes the rows as
                // they are, and so does the run that keeps it.
                leaf->Clear();
                if (leaf->IsGroup())
                    leaf->BuildGroupItems(*jobs[k].rows);
                else
                    leaf->BuildPlainItems();
                leaf->WidenConflicts();
                if (leaf->m_pMerged && (leaf->m_pSideObjects[SIDE_THEIR] || leaf->m_pSideObjects[SIDE_MINE])) {
                    leaf->m_pPreparedMergedLines = std::make_unique<TMergedLines>();
                    leaf->CollectMergedLines(*leaf->m_pPreparedMergedLines);
                }
            }
        }
    };
    RunOnWorkersAndHere(workers, work, [&] { next.store(chains.size()); });
    for (size_t k = 0; k < jobs.size(); ++k) {
        if (chainOfJob[k] == SIZE_MAX)
            continue;
        jobs[k].pLeaf->m_bItemsPrepared = true;
    }
}

bool C3WayObjectPair::CompareGroupLines(int leftSide, int rightSide, TDiffItemVector& rows, bool& bBlocks)
{
    CCodeObject* left = m_pSideObjects[leftSide];
    CCodeObject* right = m_pSideObjects[rightSide];
    ILineSource* leftSource = GetSideBuffer(leftSide);
    ILineSource* rightSource = GetSideBuffer(rightSide);
    if (!leftSource || !rightSource)
        return false;
    rows.clear();
    if (!left || !right) {
        // One side has no line here: every line of the other is its own.
        const CCodeObject* only = left ? left : right;
        const int count = only ? only->GetOuterEnd(true).y - only->GetOuterStart(true).y + 1 : 0;
        for (int k = 0; k < count; ++k)
            rows.emplace_back(left ? k : -1, left ? -1 : k, DIFF_ONE_SIDE);
        bBlocks = count > 0;
        return true;
    }
    CObjectPair pair(0, false, nullptr, 0, true, true, m_Options);
    // A pair made only for its rows leaves the lines to the three-way leaves that show
    // them (and groups compare at once on the workers ahead of the walk).
    pair.SetClaimsLines(false);
    pair.SetObjectsAndSources(left, leftSource, right, rightSource);
    pair.SetInLineCompare(false);
    pair.Run(false);
    rows = pair.GetRows();
    bBlocks = !pair.GetBlocks().empty();
    return true;
}

void C3WayObjectPair::RejoinEqualLines(TDiffItemVector& rows, int leftSide, int rightSide) const
{
    TDiffItemVector out;
    out.reserve(rows.size());
    auto same = [&](int left, int right) {
        return std::wstring_view(GetSideLineText(leftSide, left)) == GetSideLineText(rightSide, right);
    };
    for (size_t k = 0; k < rows.size();) {
        if (rows[k].left >= 0 && rows[k].right >= 0) {
            out.push_back(std::move(rows[k++]));
            continue;
        }
        std::vector<int> lefts, rights;
        size_t end = k;
        for (; end < rows.size() && (rows[end].left < 0 || rows[end].right < 0); ++end)
            (rows[end].left >= 0 ? lefts : rights).push_back(rows[end].left >= 0 ? rows[end].left : rows[end].right);
        size_t head = 0, tail = 0;
        while (head < lefts.size() && head < rights.size() && same(lefts[head], rights[head]))
            ++head;
        while (tail + head < lefts.size() && tail + head < rights.size() &&
               same(lefts[lefts.size() - 1 - tail], rights[rights.size() - 1 - tail]))
            ++tail;
        if (head == 0 && tail == 0) {
            for (; k < end; ++k)
                out.push_back(std::move(rows[k]));
            continue;
        }
        for (size_t j = 0; j < head; ++j)
            out.emplace_back(lefts[j], rights[j], DIFF_IDENTICAL);
        for (size_t j = head; j + tail < lefts.size(); ++j)
            out.emplace_back(lefts[j], -1, DIFF_ONE_SIDE);
        for (size_t j = head; j + tail < rights.size(); ++j)
            out.emplace_back(-1, rights[j], DIFF_ONE_SIDE);
        for (size_t j = tail; j > 0; --j)
            out.emplace_back(lefts[lefts.size() - j], rights[rights.size() - j], DIFF_IDENTICAL);
        k = end;
    }
    rows = std::move(out);
}

LPCWSTR C3WayObjectPair::GetSideLineText(int side, int relativeLine) const
{
    const CCodeObject* object = GetObject(side);
    const ILineSource* buffer = GetSideBuffer(side);
    if (!object || !buffer || relativeLine < 0)
        return L"";
    return buffer->GetLineText(relativeLine + object->GetOuterStart(true).y);
}

int C3WayObjectPair::ConflictHint(int theirLine, int mineLine) const
{
    if (theirLine < 0 && mineLine < 0)
        return 0;
    if (theirLine < 0 || mineLine < 0)
        return 2;
    // Compared on the text itself: two different lines that hash alike must stay a conflict.
    const std::wstring_view their = GetSideLineText(SIDE_THEIR, theirLine);
    const std::wstring_view mine = GetSideLineText(SIDE_MINE, mineLine);
    return their == mine ? 0 : 3;
}

void C3WayObjectPair::AddItem(int their, int base, int mine, int theirKind, int mineKind, int hint)
{
    T3WayItemPtr item = NewBlockItem();
    item->Init(their, base, mine, theirKind, mineKind, hint);
    m_Items.push_back(std::move(item));
}

void C3WayObjectPair::BuildItems(const TDiffItemVector* pTheirRows, bool bTheirBlocks,
                                 const TDiffItemVector* pMineRows, bool bMineBlocks)
{
    static const TDiffItemVector noRows;
    const TDiffItemVector& t = pTheirRows ? *pTheirRows : noRows;
    const TDiffItemVector& m = pMineRows ? *pMineRows : noRows;
    int blockStart = -1;
    auto extend = [&] {
        if (blockStart < 0)
            blockStart = GetItemCount() - 1;
    };
    auto close = [&] { CloseBlock(blockStart); };
    // "extend" is called after the item it marks has been added.
    if (!pTheirRows || !pMineRows) {
        if (!pTheirRows) {
            for (const TDiffItem& row : m)
                AddItem(-1, row.left, row.right, row.left >= 0 ? DIFF_ONE_SIDE : DIFF_IDENTICAL, row.kind,
                        row.right >= 0 ? 3 : 0);
        } else {
            for (const TDiffItem& row : t)
                AddItem(row.left, row.right, -1, row.kind, row.right >= 0 ? DIFF_ONE_SIDE : DIFF_IDENTICAL,
                        row.left >= 0 ? 3 : 0);
        }
        if (!m_Items.empty()) {
            blockStart = 0;
            close();
        }
        return;
    }
    size_t ti = 0;
    size_t mi = 0;
    if (!bTheirBlocks && !bMineBlocks) {
        for (; ti < t.size() && mi < m.size(); ++ti, ++mi)
            AddItem(t[ti].left, t[ti].right, m[mi].right, t[ti].kind, m[mi].kind, 0);
        return;
    }
    if (!bMineBlocks) {
        for (; ti < t.size(); ++ti) {
            const TDiffItem& row = t[ti];
            if (row.right < 0) {
                AddItem(row.left, -1, -1, row.kind, 0, row.kind);
                extend();
                continue;
            }
            const TDiffItem* mine = mi < m.size() ? &m[mi++] : nullptr;
            if (row.kind == DIFF_IDENTICAL)
                close();
            AddItem(row.left, row.right, mine ? mine->right : -1, row.kind, mine ? mine->kind : 0, row.kind);
            if (row.kind != DIFF_IDENTICAL)
                extend();
        }
        close();
        return;
    }
    if (!bTheirBlocks) {
        for (; mi < m.size(); ++mi) {
            const TDiffItem& row = m[mi];
            if (row.left < 0) {
                AddItem(-1, -1, row.right, 0, row.kind, row.kind);
                extend();
                continue;
            }
            const TDiffItem* their = ti < t.size() ? &t[ti++] : nullptr;
            if (row.kind == DIFF_IDENTICAL)
                close();
            AddItem(their ? their->left : -1, their ? their->right : row.left, row.right, 0, row.kind, row.kind);
            if (row.kind != DIFF_IDENTICAL)
                extend();
        }
        close();
        return;
    }
    // Both changed: the walk meets deletions and insertions of one place in the same
    // order on both sides.
    std::vector<TSourceRow> tr = OrderedRows(t, false);
    std::vector<TSourceRow> mr = OrderedRows(m, true);
    AlignSameInsertions(tr, mr);
    RealignToInsertions(tr, false, mr, true);
    RealignToInsertions(mr, true, tr, false);
    RealignBeforeKeptLines(tr, false, mr, true);
    RealignBeforeKeptLines(mr, true, tr, false);
    RealignToDeletions(tr, false, mr, true);
    RealignToDeletions(mr, true, tr, false);
    WalkBothChanged(tr, mr);
    // Where that leaves a conflict, lines one side inserted into it may stand as well
    // where they part from the other side's change: the walk goes again with them there.
    std::vector<bool> conflictLines[3];
    int conflicts = 0;
    for (const auto& item : m_Items) {
        if (item->mergeState != MERGE_STATE_CONFLICT)
            continue;
        ++conflicts;
        for (const int side : {SIDE_THEIR, SIDE_MINE}) {
            const int line = item->lines[side];
            if (line < 0)
                continue;
            std::vector<bool>& lines = conflictLines[side];
            if (lines.size() <= static_cast<size_t>(line))
                lines.resize(static_cast<size_t>(line) + 1, false);
            lines[static_cast<size_t>(line)] = true;
        }
    }
    if (conflicts == 0)
        return;
    std::vector<TSourceRow> slidTheir = tr, slidMine = mr;
    const bool bTheirMoved = SlideInsertionsApart(slidTheir, false, mr, true, conflictLines[SIDE_THEIR]);
    const bool bMineMoved = SlideInsertionsApart(slidMine, true, slidTheir, false, conflictLines[SIDE_MINE]);
    if (!bTheirMoved && !bMineMoved)
        return;
    m_Items.clear();
    m_3WayBlocks.clear();
    WalkBothChanged(slidTheir, slidMine);
    // Kept only where it took conflicts away.
    const auto left = std::count_if(m_Items.begin(), m_Items.end(),
                                    [](const T3WayItemPtr& item) { return item->mergeState == MERGE_STATE_CONFLICT; });
    if (left < conflicts)
        return;
    m_Items.clear();
    m_3WayBlocks.clear();
    WalkBothChanged(tr, mr);
}

void C3WayObjectPair::WalkBothChanged(const std::vector<TSourceRow>& tr, const std::vector<TSourceRow>& mr)
{
    // The walk remembers which mine row each item took.
    size_t ti = 0;
    size_t mi = 0;
    int blockStart = -1;
    auto extend = [&] {
        if (blockStart < 0)
            blockStart = GetItemCount() - 1;
    };
    auto close = [&] { CloseBlock(blockStart); };
    std::vector<int> mineRowOfItem;
    mineRowOfItem.reserve(tr.size() + mr.size());
    m_Items.reserve(m_Items.size() + tr.size() + mr.size());
    auto add = [&](int their, int base, int mine, int theirKind, int mineKind, int hint, int mineRow) {
        AddItem(their, base, mine, theirKind, mineKind, hint);
        mineRowOfItem.push_back(mineRow);
    };
    while (ti < tr.size() && mi < mr.size()) {
        if (tr[ti].right >= 0 && mr[mi].left < 0) {
            // Lines only mine inserted, before the base line their row stands on.
            for (; mi < mr.size() && mr[mi].left < tr[ti].right; ++mi) {
                add(-1, mr[mi].left, mr[mi].right, 0, mr[mi].kind, mr[mi].kind, static_cast<int>(mi));
                extend();
            }
        } else if (tr[ti].left >= 0 && tr[ti].right < 0 && mr[mi].left >= 0) {
            // Lines only their inserted, before the base line mine's row stands on.
            for (; ti < tr.size() && tr[ti].right < mr[mi].left; ++ti) {
                add(tr[ti].left, tr[ti].right, -1, tr[ti].kind, 0, tr[ti].kind, -1);
                extend();
            }
        }
        if (ti >= tr.size() || mi >= mr.size())
            break;
        const TSourceRow& theirRow = tr[ti++];
        const TSourceRow& mineRow = mr[mi];
        const bool bSame = theirRow.kind == DIFF_IDENTICAL && mineRow.kind == DIFF_IDENTICAL;
        if (bSame)
            close();
        // Rows both sides keep as the base have one text: the rows compare exactly.
        add(theirRow.left, theirRow.right, mineRow.right, theirRow.kind, mineRow.kind,
            bSame ? 0 : ConflictHint(theirRow.left, mineRow.right), static_cast<int>(mi++));
        if (!bSame)
            extend();
    }
    for (; ti < tr.size(); ++ti) {
        add(tr[ti].left, tr[ti].right, -1, tr[ti].kind, 0, tr[ti].kind, -1);
        extend();
    }
    for (; mi < mr.size(); ++mi) {
        add(-1, mr[mi].left, mr[mi].right, 0, mr[mi].kind, mr[mi].kind, static_cast<int>(mi));
        extend();
    }
    close();
    MergeSameChanges(mr, mineRowOfItem);
}

void C3WayObjectPair::CloseBlock(int& blockStart)
{
    if (blockStart < 0)
        return;
    T3WayLineRange block;
    for (int side = 0; side < 3; ++side) {
        block.start[side] = blockStart;
        block.count[side] = GetItemCount() - blockStart;
    }
    m_3WayBlocks.push_back(block);
    blockStart = -1;
}

std::vector<C3WayObjectPair::TSourceRow> C3WayObjectPair::OrderedRows(const TDiffItemVector& rows, bool bBaseLeft)
{
    // Within a stretch of one-sided rows the deleted base lines come first and the
    // inserted lines after them: the two sides then agree on where an insertion stands
    // against the base lines both deleted, whatever order their own pairing chose.
    std::vector<TSourceRow> ordered;
    ordered.reserve(rows.size());
    for (size_t k = 0; k < rows.size();) {
        if (rows[k].left >= 0 && rows[k].right >= 0) {
            ordered.push_back({rows[k].left, rows[k].right, rows[k].kind});
            ++k;
            continue;
        }
        size_t end = k;
        while (end < rows.size() && (rows[end].left < 0 || rows[end].right < 0))
            ++end;
        for (int pass = 0; pass < 2; ++pass) {
            const bool bBaseOnly = pass == 0;
            for (size_t j = k; j < end; ++j) {
                const bool bHasBase = (bBaseLeft ? rows[j].left : rows[j].right) >= 0;
                if (bHasBase == bBaseOnly)
                    ordered.push_back({rows[j].left, rows[j].right, rows[j].kind});
            }
        }
        k = end;
    }
    return ordered;
}

std::vector<C3WayObjectPair::TInsertionRun> C3WayObjectPair::FindInsertions(const std::vector<TSourceRow>& rows,
                                                                            bool bBaseLeft) const
{
    const TBaseColumn column{bBaseLeft};
    const int side = bBaseLeft ? SIDE_MINE : SIDE_THEIR;
    auto text = [&](const TSourceRow& row) { return std::wstring_view(GetSideLineText(side, column.Side(row))); };
    std::vector<TInsertionRun> runs;
    for (size_t k = 0; k < rows.size();) {
        if (column.Base(rows[k]) >= 0) {
            ++k;
            continue;
        }
        size_t end = k;
        while (end < rows.size() && column.Base(rows[end]) < 0)
            ++end;
        // A pure insertion between unchanged rows (or an end of the leaf).
        const bool bAfterKept = end < rows.size() && rows[end].kind == DIFF_IDENTICAL;
        const bool bBeforeKept = k > 0 && rows[k - 1].kind == DIFF_IDENTICAL;
        const int place = bAfterKept ? column.Base(rows[end]) : (bBeforeKept ? column.Base(rows[k - 1]) + 1 : -1);
        if (place < 0) {
            k = end;
            continue;
        }
        // Down: its first line, again and again, the same text as the kept line after
        // it; up: its last line as the kept line before it. At most its own length.
        TInsertionRun run{k, end, place, 0, 0};
        const int limit = static_cast<int>(end - k);
        while (bAfterKept && run.down < limit) {
            const size_t row = end + static_cast<size_t>(run.down);
            if (row >= rows.size() || rows[row].kind != DIFF_IDENTICAL ||
                text(rows[k + static_cast<size_t>(run.down)]) != text(rows[row]))
                break;
            ++run.down;
        }
        while (bBeforeKept && run.up < limit && k >= static_cast<size_t>(run.up) + 1) {
            const size_t row = k - static_cast<size_t>(run.up) - 1;
            if (rows[row].kind != DIFF_IDENTICAL || text(rows[end - static_cast<size_t>(run.up) - 1]) != text(rows[row]))
                break;
            ++run.up;
        }
        runs.push_back(run);
        k = end;
    }
    return runs;
}

void C3WayObjectPair::SlideRun(std::vector<TSourceRow>& rows, bool bBaseLeft, const TInsertionRun& run, int steps)
{
    // Down by one: the first inserted line takes the kept row's base line and the kept
    // row's own line becomes the last inserted one; up is the mirror.
    const TBaseColumn column{bBaseLeft};
    auto kept = [&](int base, int line) {
        return column.Row(base, line, DIFF_IDENTICAL);
    };
    auto inserted = [&](int line) {
        return column.Row(-1, line, DIFF_ONE_SIDE);
    };
    for (int step = 0; step < steps; ++step) {
        TSourceRow& first = rows[run.first + static_cast<size_t>(step)];
        TSourceRow& next = rows[run.end + static_cast<size_t>(step)];
        const int base = column.Base(next);
        const int line = column.Side(next);
        first = kept(base, column.Side(first));
        next = inserted(line);
    }
    for (int step = 0; step < -steps; ++step) {
        TSourceRow& last = rows[run.end - 1 - static_cast<size_t>(step)];
        TSourceRow& before = rows[run.first - 1 - static_cast<size_t>(step)];
        const int base = column.Base(before);
        const int line = column.Side(before);
        last = kept(base, column.Side(last));
        before = inserted(line);
    }
}

bool C3WayObjectPair::SlideInsertionsApart(std::vector<TSourceRow>& rows, bool bBaseLeft,
                                           const std::vector<TSourceRow>& otherRows, bool bOtherBaseLeft,
                                           const std::vector<bool>& conflictLines) const
{
    auto baseOf = [](const TSourceRow& row, bool bLeft) { return bLeft ? row.left : row.right; };
    auto sideOf = [](const TSourceRow& row, bool bLeft) { return bLeft ? row.right : row.left; };
    // The base stretches the other side changed, as [first, last] of the places an
    // insertion touches them at: an insertion before base line b stands at b, a change of
    // base lines f..l touches f..l+1.
    std::vector<std::pair<int, int>> touched;
    int nextBase = 0;
    for (size_t k = 0; k < otherRows.size();) {
        if (otherRows[k].kind == DIFF_IDENTICAL) {
            nextBase = baseOf(otherRows[k], bOtherBaseLeft) + 1;
            ++k;
            continue;
        }
        int first = -1, last = -1;
        for (; k < otherRows.size() && otherRows[k].kind != DIFF_IDENTICAL; ++k) {
            const int base = baseOf(otherRows[k], bOtherBaseLeft);
            if (base >= 0) {
                first = first < 0 ? base : first;
                last = base;
            }
        }
        if (first < 0)
            touched.emplace_back(nextBase, nextBase);
        else
            touched.emplace_back(first, last + 1);
        nextBase = last >= 0 ? last + 1 : nextBase;
    }
    if (touched.empty())
        return false;
    auto touches = [&](int place) {
        auto it = std::lower_bound(touched.begin(), touched.end(), place,
                                   [](const std::pair<int, int>& range, int at) { return range.second < at; });
        return it != touched.end() && it->first <= place;
    };
    auto inConflict = [&](const TSourceRow& row) {
        const size_t line = static_cast<size_t>(sideOf(row, bBaseLeft));
        return line < conflictLines.size() && conflictLines[line];
    };
    bool bMoved = false;
    for (const TInsertionRun& run : FindInsertions(rows, bBaseLeft)) {
        if (!touches(run.place) || std::none_of(rows.begin() + static_cast<std::ptrdiff_t>(run.first),
                                                rows.begin() + static_cast<std::ptrdiff_t>(run.end), inConflict))
            continue;
        // The nearest place the run can stand at without touching: down first.
        int steps = 0;
        for (int d = 1; d <= run.down && steps == 0; ++d)
            if (!touches(run.place + d))
                steps = d;
        for (int u = 1; u <= run.up && steps == 0; ++u)
            if (!touches(run.place - u))
                steps = -u;
        if (steps != 0) {
            SlideRun(rows, bBaseLeft, run, steps);
            bMoved = true;
        }
    }
    return bMoved;
}

bool C3WayObjectPair::AlignSameInsertions(std::vector<TSourceRow>& tr, std::vector<TSourceRow>& mr) const
{
    // The same lines both sides inserted where either could stand a few base lines
    // further on or back (past lines of the same texts): each compare placed its copy on
    // its own, one here and one there, and the walk would take both. The their copy
    // moves to mine's place, or mine's to their's, where that makes them the same lines
    // at the same place.
    const std::vector<TInsertionRun> theirRuns = FindInsertions(tr, false);
    const std::vector<TInsertionRun> mineRuns = FindInsertions(mr, true);
    auto rotatedEqual = [&](const TInsertionRun& a, const std::vector<TSourceRow>& aRows, int aSide,
                            const TInsertionRun& b, const std::vector<TSourceRow>& bRows, int bSide, int steps) {
        // Run a moved by steps against run b where it stands.
        const size_t n = a.end - a.first;
        if (n != b.end - b.first)
            return false;
        auto lineOf = [](const TSourceRow& row, int side) { return side == SIDE_THEIR ? row.left : row.right; };
        for (size_t i = 0; i < n; ++i) {
            // The rotation wraps round within the run.
            const size_t from = (i + static_cast<size_t>(steps % static_cast<int>(n) + static_cast<int>(n))) % n;
            if (std::wstring_view(GetSideLineText(aSide, lineOf(aRows[a.first + from], aSide))) !=
                GetSideLineText(bSide, lineOf(bRows[b.first + i], bSide)))
                return false;
        }
        return true;
    };
    bool bMoved = false;
    size_t lowMine = 0;
    for (const TInsertionRun& their : theirRuns) {
        while (lowMine < mineRuns.size() && mineRuns[lowMine].place + mineRuns[lowMine].down < their.place - their.up)
            ++lowMine;
        for (size_t k = lowMine; k < mineRuns.size(); ++k) {
            const TInsertionRun& mine = mineRuns[k];
            if (mine.place - mine.up > their.place + their.down)
                break;
            if (mine.place == their.place)
                break; // already together
            const int toMine = mine.place - their.place;
            if (toMine >= -their.up && toMine <= their.down &&
                rotatedEqual(their, tr, SIDE_THEIR, mine, mr, SIDE_MINE, toMine)) {
                SlideRun(tr, false, their, toMine);
                bMoved = true;
                break;
            }
            const int toTheir = -toMine;
            if (toTheir >= -mine.up && toTheir <= mine.down &&
                rotatedEqual(mine, mr, SIDE_MINE, their, tr, SIDE_THEIR, toTheir)) {
                SlideRun(mr, true, mine, toTheir);
                bMoved = true;
                break;
            }
        }
    }
    return bMoved;
}

std::vector<size_t> C3WayObjectPair::RowOfEachLine(const std::vector<TSourceRow>& rows, bool bBaseLeft,
                                                   bool bBaseLines)
{
    std::vector<size_t> rowOf;
    for (size_t k = 0; k < rows.size(); ++k) {
        const int line = bBaseLines == bBaseLeft ? rows[k].left : rows[k].right;
        if (line >= 0) {
            rowOf.resize(static_cast<size_t>(line) + 1, k);
            rowOf[static_cast<size_t>(line)] = k;
        }
    }
    return rowOf;
}

bool C3WayObjectPair::RealignToInsertions(std::vector<TSourceRow>& rows, bool bBaseLeft,
                                          const std::vector<TSourceRow>& otherRows, bool bOtherBaseLeft) const
{
    // Lines the other side inserted before base line q that this side holds too, right
    // after its line of base line q-1, where this side's compare cut them into pieces
    // around base lines of the same texts (a function inserted in front of lines such as
    // "return a;" and "}"): this side's rows from there are laid out again as those lines
    // inserted, then its next lines kept as base lines q, q+1, ... while the texts are
    // the same, then the rest of its lines inserted up to where its rows went on anyway.
    const std::vector<TInsertionRun> runs = FindInsertions(otherRows, bOtherBaseLeft);
    if (runs.empty())
        return false;
    const TBaseColumn column{bBaseLeft};
    const int side = bBaseLeft ? SIDE_MINE : SIDE_THEIR;
    const int otherSide = bOtherBaseLeft ? SIDE_MINE : SIDE_THEIR;
    auto text = [&](int s, int line) { return std::wstring_view(GetSideLineText(s, line)); };
    const std::vector<size_t> rowOfBase = RowOfEachLine(rows, bBaseLeft, true);
    const std::vector<size_t> rowOfSide = RowOfEachLine(rows, bBaseLeft, false);
    const int baseCount = static_cast<int>(rowOfBase.size());
    const int sideCount = static_cast<int>(rowOfSide.size());
    std::vector<TSourceRow> out;
    size_t copied = 0;
    auto kept = [&](int line, int base) {
        return column.Row(base, line, DIFF_IDENTICAL);
    };
    auto inserted = [&](int line) {
        return column.Row(-1, line, DIFF_ONE_SIDE);
    };
    for (const TInsertionRun& run : runs) {
        const int q = run.place;
        const int n = static_cast<int>(run.end - run.first);
        if (q > baseCount)
            continue;
        size_t start = 0; // the first row of the window
        int first = 0;    // this side's first line in it
        if (q > 0) {
            const size_t a = rowOfBase[static_cast<size_t>(q - 1)];
            if (rows[a].kind != DIFF_IDENTICAL)
                continue;
            start = a + 1;
            first = column.Side(rows[a]) + 1;
        }
        if (start < copied || first + n > sideCount)
            continue;
        bool bSame = true, bThere = true;
        for (int i = 0; i < n && bSame; ++i) {
            const TSourceRow& other = otherRows[run.first + static_cast<size_t>(i)];
            bSame = text(side, first + i) == text(otherSide, TBaseColumn{bOtherBaseLeft}.Side(other));
            const size_t row = start + static_cast<size_t>(i);
            bThere &= row < rows.size() && column.Base(rows[row]) < 0;
        }
        if (!bSame || bThere)
            continue;
        int same = 0;
        while (q + same < baseCount && first + n + same < sideCount &&
               text(side, first + n + same) == text(SIDE_BASE, q + same))
            ++same;
        // The window ends past the rows of every line used so far; in it, base lines past
        // the kept ones can only have been deleted, and this side's lines past the used
        // ones are inserted after them.
        const int used = first + n + same;
        size_t end = q + same < baseCount ? rowOfBase[static_cast<size_t>(q + same)] : rows.size();
        end = std::max(end, rowOfSide[static_cast<size_t>(used - 1)] + 1);
        bool bFits = true;
        int last = used - 1;
        for (size_t k = start; k < end && bFits; ++k) {
            const int base = column.Base(rows[k]);
            bFits = base < q + same || column.Side(rows[k]) < 0;
            last = std::max(last, column.Side(rows[k]));
        }
        // Where the window holds a row that pairs a line of this side's copy with a base
        // line further down, the rows up to the next row both of whose lines lie past the
        // used ones are laid out again, where that keeps as many lines as the rows there
        // did.
        size_t resume = start;
        if (!bFits) {
            while (resume < rows.size() && !(rows[resume].kind == DIFF_IDENTICAL &&
                                             column.Base(rows[resume]) >= q + same && column.Side(rows[resume]) >= used))
                ++resume;
            const auto keptBefore =
                std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(start),
                              rows.begin() + static_cast<std::ptrdiff_t>(resume),
                              [&](const TSourceRow& row) {
                                  return row.kind == DIFF_IDENTICAL && column.Base(row) >= 0 && column.Side(row) >= 0;
                              });
            if (resume == rows.size() || keptBefore > same)
                continue;
        }
        // Either way: the copy inserted, the kept lines, then what lies past them.
        AppendRows(out, rows, copied, start);
        for (int i = 0; i < n; ++i)
            out.push_back(inserted(first + i));
        for (int j = 0; j < same; ++j)
            out.push_back(kept(first + n + j, q + j));
        if (!bFits) {
            // The base lines deleted and this side's lines inserted, up to the resuming row.
            for (int base = q + same; base < column.Base(rows[resume]); ++base)
                out.push_back(column.Row(base, -1, DIFF_ONE_SIDE));
            for (int line = used; line < column.Side(rows[resume]); ++line)
                out.push_back(inserted(line));
            copied = resume;
            continue;
        }
        for (size_t k = start; k < end; ++k)
            if (column.Base(rows[k]) >= q + same)
                out.push_back(rows[k]);
        for (int line = used; line <= last; ++line)
            out.push_back(inserted(line));
        copied = end;
    }
    return TakeRelaidRows(rows, out, copied);
}

bool C3WayObjectPair::RealignBeforeKeptLines(std::vector<TSourceRow>& rows, bool bBaseLeft,
                                             const std::vector<TSourceRow>& otherRows, bool bOtherBaseLeft) const
{
    // Lines the other side inserted before base line q that this side holds too, right
    // before its own line of base line q, where this side's compare paired some of them
    // with base lines further up (a line such as "return a;" both in the inserted text and
    // among the base lines this side deleted): this side's rows from its last unchanged
    // line above those lines are laid out again as its base lines deleted, its lines
    // inserted, then its lines right above the inserted ones kept as the base lines right
    // above q while the texts are the same, then the inserted lines.
    const std::vector<TInsertionRun> runs = FindInsertions(otherRows, bOtherBaseLeft);
    if (runs.empty())
        return false;
    const TBaseColumn column{bBaseLeft};
    const int side = bBaseLeft ? SIDE_MINE : SIDE_THEIR;
    const int otherSide = bOtherBaseLeft ? SIDE_MINE : SIDE_THEIR;
    auto text = [&](int s, int line) { return std::wstring_view(GetSideLineText(s, line)); };
    auto isKept = [&](const TSourceRow& row) {
        return row.kind == DIFF_IDENTICAL && column.Base(row) >= 0 && column.Side(row) >= 0;
    };
    const std::vector<size_t> rowOfBase = RowOfEachLine(rows, bBaseLeft, true);
    const int baseCount = static_cast<int>(rowOfBase.size());
    auto make = [&](int base, int line, int kind) {
        return column.Row(base, line, kind);
    };
    std::vector<TSourceRow> out;
    size_t copied = 0;
    for (const TInsertionRun& run : runs) {
        const int q = run.place;
        const int n = static_cast<int>(run.end - run.first);
        // An insertion that could as well stand higher, among base lines of its texts,
        // may be this side's kept lines: those stay.
        if (q >= baseCount || run.up > 0)
            continue;
        const size_t keptRow = rowOfBase[static_cast<size_t>(q)];
        if (!isKept(rows[keptRow]))
            continue;
        const int lineOfQ = column.Side(rows[keptRow]);
        const int first = lineOfQ - n;
        if (first < 0 || keptRow < copied)
            continue;
        bool bSame = true, bThere = keptRow >= static_cast<size_t>(n);
        for (int i = 0; i < n && bSame; ++i) {
            const TSourceRow& other = otherRows[run.first + static_cast<size_t>(i)];
            bSame = text(side, first + i) == text(otherSide, TBaseColumn{bOtherBaseLeft}.Side(other));
            if (bThere) {
                const TSourceRow& row = rows[keptRow - static_cast<size_t>(n - i)];
                bThere = column.Base(row) < 0 && column.Side(row) == first + i;
            }
        }
        if (!bSame || bThere)
            continue;
        // The window: the rows after the last unchanged one above this side's copy.
        size_t start = 0;
        int baseFrom = 0, sideFrom = 0;
        for (size_t r = keptRow; r > 0; --r) {
            const TSourceRow& row = rows[r - 1];
            if (isKept(row) && column.Side(row) < first) {
                start = r;
                baseFrom = column.Base(row) + 1;
                sideFrom = column.Side(row) + 1;
                break;
            }
        }
        if (start < copied)
            continue;
        int same = 0;
        while (q - same - 1 >= baseFrom && first - same - 1 >= sideFrom &&
               text(side, first - same - 1) == text(SIDE_BASE, q - same - 1))
            ++same;
        // Never at the price of lines the window kept: the copy may hold lines this
        // side kept of the base.
        const auto keptBefore = std::count_if(rows.begin() + static_cast<std::ptrdiff_t>(start),
                                              rows.begin() + static_cast<std::ptrdiff_t>(keptRow), isKept);
        if (keptBefore > same)
            continue;
        AppendRows(out, rows, copied, start);
        for (int base = baseFrom; base < q - same; ++base)
            out.push_back(make(base, -1, DIFF_ONE_SIDE));
        for (int line = sideFrom; line < first - same; ++line)
            out.push_back(make(-1, line, DIFF_ONE_SIDE));
        for (int j = 0; j < same; ++j)
            out.push_back(make(q - same + j, first - same + j, DIFF_IDENTICAL));
        for (int line = first; line < lineOfQ; ++line)
            out.push_back(make(-1, line, DIFF_ONE_SIDE));
        copied = keptRow;
    }
    return TakeRelaidRows(rows, out, copied);
}

bool C3WayObjectPair::MayKeepMore(const std::vector<TSourceRow>& rows, size_t start, size_t end, bool bBaseLeft,
                                  int baseFrom, size_t baseCount, int sideFrom, size_t sideCount,
                                  const std::vector<bool>& deleted) const
{
    // A pairing that keeps more lines than the rows pairs a line they left unkept with a
    // line of the same text: with none such, the longest pairing need not be looked for.
    const TBaseColumn column{bBaseLeft};
    const int side = bBaseLeft ? SIDE_MINE : SIDE_THEIR;
    std::vector<bool> baseKept(baseCount, false), sideKept(sideCount, false);
    for (size_t r = start; r < end; ++r) {
        if (rows[r].kind != DIFF_IDENTICAL || column.Base(rows[r]) < 0 || column.Side(rows[r]) < 0)
            continue;
        baseKept[static_cast<size_t>(column.Base(rows[r]) - baseFrom)] = true;
        sideKept[static_cast<size_t>(column.Side(rows[r]) - sideFrom)] = true;
    }
    auto standing = [&](size_t i) {
        const size_t base = static_cast<size_t>(baseFrom) + i;
        return base >= deleted.size() || !deleted[base];
    };
    std::unordered_set<std::wstring_view> loose;
    for (size_t i = 0; i < baseCount; ++i)
        if (!baseKept[i] && standing(i))
            loose.insert(GetSideLineText(SIDE_BASE, baseFrom + static_cast<int>(i)));
    for (size_t j = 0; j < sideCount; ++j)
        if (loose.count(GetSideLineText(side, sideFrom + static_cast<int>(j))))
            return true;
    loose.clear();
    for (size_t j = 0; j < sideCount; ++j)
        if (!sideKept[j])
            loose.insert(GetSideLineText(side, sideFrom + static_cast<int>(j)));
    for (size_t i = 0; i < baseCount; ++i)
        if (standing(i) && loose.count(GetSideLineText(SIDE_BASE, baseFrom + static_cast<int>(i))))
            return true;
    return false;
}

bool C3WayObjectPair::RealignToDeletions(std::vector<TSourceRow>& rows, bool bBaseLeft,
                                         const std::vector<TSourceRow>& otherRows, bool bOtherBaseLeft) const
{
    // The other side deleted base lines that this side's compare paired with lines of its
    // own, where it could as well have paired as many other lines (both deleted the same
    // function end, and this side inserted a function whose end its compare took for the
    // base's): taken as they came, the other side's deletion took this side's lines away.
    // From the change above those rows to the change below them, this side's lines and the
    // base lines are paired again without the deleted ones, kept only where that keeps as
    // many lines as the rows did.
    // The same goes for deleted base lines this side's compare paired as changed with
    // lines of its own (similar lines, say a function's head with another's, or "}" with a
    // function's head), where pairing the texts exactly keeps more lines, or as many with
    // every changed line of this side the text of a base line there: taken as a change,
    // the other side's deletion met it in a conflict. A change of a line the other side
    // deleted that pairs no better stays, and stays a conflict. Changes of other base
    // lines are paired again only where that keeps more lines (a compare that took a
    // line for a changed one of a block it shifted keeps its inserted copy of a line the
    // other side inserted as well, and the merge would take both).
    const TBaseColumn column{bBaseLeft};
    const TBaseColumn other{bOtherBaseLeft};
    const int side = bBaseLeft ? SIDE_MINE : SIDE_THEIR;
    std::vector<bool> deleted;
    for (const TSourceRow& row : otherRows) {
        const int base = other.Base(row);
        if (base < 0 || other.Side(row) >= 0)
            continue;
        if (deleted.size() <= static_cast<size_t>(base))
            deleted.resize(static_cast<size_t>(base) + 1, false);
        deleted[static_cast<size_t>(base)] = true;
    }
    auto deletedThere = [&](int base) {
        return base >= 0 && static_cast<size_t>(base) < deleted.size() && deleted[static_cast<size_t>(base)];
    };
    auto isKept = [&](const TSourceRow& row) {
        return row.kind == DIFF_IDENTICAL && column.Base(row) >= 0 && column.Side(row) >= 0;
    };
    // A base line this side changed, and one of those the other side deleted.
    auto isChanged = [&](const TSourceRow& row) {
        return row.kind != DIFF_IDENTICAL && column.Side(row) >= 0 && column.Base(row) >= 0;
    };
    auto isChangedDeleted = [&](const TSourceRow& row) { return isChanged(row) && deletedThere(column.Base(row)); };
    auto text = [&](int s, int line) { return std::wstring_view(GetSideLineText(s, line)); };
    // Windows past these sizes are left as they are: a longer stretch of kept lines
    // around the deletion leaves no room for another pairing.
    const size_t kMaxRows = 200;
    std::vector<TSourceRow> out;
    size_t copied = 0;
    size_t triedStart = 0, triedEnd = 0; // the last window looked at
    for (size_t k = 0; k < rows.size(); ++k) {
        if (k < copied)
            continue;
        const bool bChangedHere = isChanged(rows[k]);
        if (!bChangedHere && !(isKept(rows[k]) && deletedThere(column.Base(rows[k]))))
            continue;
        // From the change above the kept rows to the change below them; a change takes in
        // the kept rows on both sides of it and the changes beyond those.
        size_t start = k;
        size_t end = k + 1;
        if (bChangedHere) {
            while (start > copied && !isKept(rows[start - 1]))
                --start;
            while (end < rows.size() && !isKept(rows[end]))
                ++end;
        }
        while (start > copied && isKept(rows[start - 1]))
            --start;
        while (start > copied && !isKept(rows[start - 1]))
            --start;
        while (end < rows.size() && isKept(rows[end]))
            ++end;
        while (end < rows.size() && !isKept(rows[end]))
            ++end;
        if (end - start > kMaxRows || (start == triedStart && end == triedEnd))
            continue;
        triedStart = start;
        triedEnd = end;
        int baseFrom = -1, baseTo = -1, sideFrom = -1, sideTo = -1;
        bool bPlain = true;
        bool bChangedKept = false; // a change of a base line the other side kept
        long kept = 0;
        std::vector<int> changedLines;
        for (size_t r = start; r < end && bPlain; ++r) {
            const int base = column.Base(rows[r]), line = column.Side(rows[r]);
            bPlain = rows[r].kind == DIFF_IDENTICAL || base < 0 || line < 0 || isChanged(rows[r]);
            if (isChangedDeleted(rows[r]))
                changedLines.push_back(line);
            else if (isChanged(rows[r]))
                bChangedKept = true;
            kept += isKept(rows[r]) ? 1 : 0;
            if (base >= 0) {
                baseFrom = baseFrom < 0 ? base : baseFrom;
                baseTo = base + 1;
            }
            if (line >= 0) {
                sideFrom = sideFrom < 0 ? line : sideFrom;
                sideTo = line + 1;
            }
        }
        if (!bPlain || baseFrom < 0 || sideFrom < 0)
            continue;
        const size_t nb = static_cast<size_t>(baseTo - baseFrom), ns = static_cast<size_t>(sideTo - sideFrom);
        if (bChangedKept && !MayKeepMore(rows, start, end, bBaseLeft, baseFrom, nb, sideFrom, ns, deleted))
            continue;
        // The longest pairing of the window's lines, from the back.
        std::vector<int> longest((nb + 1) * (ns + 1), 0);
        auto at = [&](size_t i, size_t j) -> int& { return longest[i * (ns + 1) + j]; };
        auto pairs = [&](size_t i, size_t j) {
            const int base = baseFrom + static_cast<int>(i);
            return !deletedThere(base) && text(SIDE_BASE, base) == text(side, sideFrom + static_cast<int>(j));
        };
        for (size_t i = nb; i-- > 0;)
            for (size_t j = ns; j-- > 0;)
                at(i, j) = pairs(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        if (at(0, 0) < kept || (bChangedKept && at(0, 0) == kept))
            continue;
        if (!changedLines.empty() && at(0, 0) == kept) {
            // As many kept: only where every changed line of this side could as well be
            // kept, its text that of a base line of the window still standing.
            const bool bExplained = std::all_of(changedLines.begin(), changedLines.end(), [&](int line) {
                for (int base = baseFrom; base < baseTo; ++base)
                    if (!deletedThere(base) && text(SIDE_BASE, base) == text(side, line))
                        return true;
                return false;
            });
            if (!bExplained)
                continue;
        }
        AppendRows(out, rows, copied, start);
        // Between two kept lines, the deleted base lines come first, as everywhere.
        std::vector<TSourceRow> inserted;
        size_t i = 0, j = 0;
        auto flush = [&] {
            out.insert(out.end(), inserted.begin(), inserted.end());
            inserted.clear();
        };
        while (i < nb || j < ns) {
            if (i < nb && j < ns && pairs(i, j) && at(i, j) == at(i + 1, j + 1) + 1) {
                flush();
                const int base = baseFrom + static_cast<int>(i++), line = sideFrom + static_cast<int>(j++);
                out.push_back(column.Row(base, line, DIFF_IDENTICAL));
            } else if (i < nb && (j == ns || at(i + 1, j) == at(i, j))) {
                out.push_back(column.Row(baseFrom + static_cast<int>(i++), -1, DIFF_ONE_SIDE));
            } else {
                inserted.push_back(column.Row(-1, sideFrom + static_cast<int>(j++), DIFF_ONE_SIDE));
            }
        }
        flush();
        copied = end;
    }
    return TakeRelaidRows(rows, out, copied);
}

bool C3WayObjectPair::SameLines(int sideA, const std::vector<int>& linesA, int sideB,
                                const std::vector<int>& linesB) const
{
    if (linesA.size() != linesB.size())
        return false;
    for (size_t k = 0; k < linesA.size(); ++k) {
        if (std::wstring_view(GetSideLineText(sideA, linesA[k])) != GetSideLineText(sideB, linesB[k]))
            return false;
    }
    return true;
}

void C3WayObjectPair::MergeSameChanges(const std::vector<TSourceRow>& mineRows, const std::vector<int>& mineRowOfItem)
{
    // Where both sides changed the base into the same text, that is one change, made by
    // both: its items are laid out again from mine's rows alone, each their line on the
    // row of the equal mine line, and the merged result takes mine. Two pairings of the
    // same edit can differ (the similarity pairing is not symmetric, and either compare
    // may place a run among lines of the same texts on its own), so the same text may
    // stand in one block of one side and spread over neighbouring blocks, with a few base
    // lines both kept between them, of the other: a stretch of up to kJoinedBlocks blocks
    // counts as one change when their and mine hold the same lines over the whole of it.
    // Without this the walk would offer the lines twice or see a conflict of equal texts.
    constexpr size_t kJoinedBlocks = 4;
    constexpr int kJoinedGap = 16; // rows both kept between two blocks taken together
    struct TSameBlock {
        size_t block, lastBlock;
        int lowRow, highRow;
        std::vector<int> their;
        int firstMine;
    };
    std::vector<TSameBlock> same;
    std::vector<int> their, mine, baseOfItems, baseOfRows;
    for (size_t b = 0; b < m_3WayBlocks.size();) {
        their.clear();
        mine.clear();
        baseOfItems.clear();
        bool bTheirChanged = false, bMineChanged = false;
        int lowRow = -1, highRow = -1;
        bool bFound = false;
        size_t last = b;
        for (; last < m_3WayBlocks.size() && last < b + kJoinedBlocks && !bFound; ++last) {
            const T3WayLineRange& block = m_3WayBlocks[last];
            if (last > b && block.start[0] - (m_3WayBlocks[last - 1].start[0] + m_3WayBlocks[last - 1].count[0]) >
                                kJoinedGap)
                break;
            // From the first item of the first block, through the rows both kept between
            // the blocks, to the end of this one.
            const size_t first = last == b ? static_cast<size_t>(block.start[0])
                                           : static_cast<size_t>(m_3WayBlocks[last - 1].start[0] +
                                                                 m_3WayBlocks[last - 1].count[0]);
            const size_t end = static_cast<size_t>(block.start[0] + block.count[0]);
            for (size_t k = first; k < end; ++k) {
                const T3WayItem& item = *m_Items[k];
                if (item.lines[SIDE_THEIR] >= 0)
                    their.push_back(item.lines[SIDE_THEIR]);
                if (item.lines[SIDE_MINE] >= 0)
                    mine.push_back(item.lines[SIDE_MINE]);
                if (item.lines[SIDE_BASE] >= 0)
                    baseOfItems.push_back(item.lines[SIDE_BASE]);
                bTheirChanged |= item.theirKind != DIFF_IDENTICAL;
                bMineChanged |= item.mineKind != DIFF_IDENTICAL;
                if (mineRowOfItem[k] >= 0) {
                    lowRow = lowRow < 0 ? mineRowOfItem[k] : std::min(lowRow, mineRowOfItem[k]);
                    highRow = std::max(highRow, mineRowOfItem[k]);
                }
            }
            // Their lines as many as mine's, in order, come first: most blocks of a merge
            // are one side's change alone and stop here.
            if (!bTheirChanged || !bMineChanged || lowRow < 0 || their.size() != mine.size())
                continue;
            baseOfRows.clear();
            for (int r = lowRow; r <= highRow; ++r)
                if (mineRows[r].left >= 0)
                    baseOfRows.push_back(mineRows[r].left);
            std::vector<int> sortedBase = baseOfItems;
            std::sort(sortedBase.begin(), sortedBase.end());
            const bool bMineInOrder = mine.empty() || mine.back() - mine.front() + 1 == static_cast<int>(mine.size());
            if (bMineInOrder && sortedBase == baseOfRows && SameLines(SIDE_THEIR, their, SIDE_MINE, mine)) {
                same.push_back({b, last, lowRow, highRow, their, mine.empty() ? 0 : mine.front()});
                bFound = true;
            }
        }
        b = bFound ? last : b + 1;
    }
    if (same.empty())
        return;
    std::vector<T3WayItemPtr> items;
    std::vector<T3WayLineRange> blocks;
    items.reserve(m_Items.size());
    blocks.reserve(m_3WayBlocks.size());
    auto addBlock = [&](int start, int count) {
        T3WayLineRange block;
        for (int side = 0; side < 3; ++side) {
            block.start[side] = start;
            block.count[side] = count;
        }
        blocks.push_back(block);
    };
    size_t next = 0;
    size_t nextSame = 0;
    for (size_t b = 0; b < m_3WayBlocks.size(); ++b) {
        const T3WayLineRange& block = m_3WayBlocks[b];
        const size_t first = static_cast<size_t>(block.start[0]);
        const size_t end = first + static_cast<size_t>(block.count[0]);
        for (; next < first; ++next)
            items.push_back(std::move(m_Items[next]));
        if (nextSame >= same.size() || same[nextSame].block != b) {
            addBlock(static_cast<int>(items.size()), block.count[0]);
            for (; next < end; ++next)
                items.push_back(std::move(m_Items[next]));
            continue;
        }
        const TSameBlock& change = same[nextSame++];
        const T3WayLineRange& lastBlock = m_3WayBlocks[change.lastBlock];
        const size_t spanEnd = static_cast<size_t>(lastBlock.start[0] + lastBlock.count[0]);
        b = change.lastBlock;
        // Mine's rows in order; an unchanged row of mine (and so of their) parts blocks.
        int open = -1;
        for (int r = change.lowRow; r <= change.highRow; ++r) {
            const TSourceRow& row = mineRows[r];
            const int theirLine =
                row.right >= 0 ? change.their[static_cast<size_t>(row.right - change.firstMine)] : -1;
            T3WayItemPtr item = NewBlockItem();
            item->Init(theirLine, row.left, row.right, row.kind, row.kind, 0);
            items.push_back(std::move(item));
            if (row.kind == DIFF_IDENTICAL) {
                if (open >= 0)
                    addBlock(open, static_cast<int>(items.size()) - 1 - open);
                open = -1;
            } else if (open < 0) {
                open = static_cast<int>(items.size()) - 1;
            }
        }
        if (open >= 0)
            addBlock(open, static_cast<int>(items.size()) - open);
        next = spanEnd;
    }
    for (; next < m_Items.size(); ++next)
        items.push_back(std::move(m_Items[next]));
    m_Items = std::move(items);
    m_3WayBlocks = std::move(blocks);
}

void C3WayObjectPair::FinishLeaf()
{
    WidenConflicts();
    AppendMergedLines();
}

void C3WayObjectPair::WidenConflicts()
{
    // A block with any open conflict is one conflict as a whole.
    for (int b = 0; b < GetBlockCount(); ++b) {
        std::vector<TMergeBlock> spans;
        CollectBlockRowSpans(b, spans);
        if (std::none_of(spans.begin(), spans.end(), [](const TMergeBlock& s) { return s.kind == SPAN_CHANGED; }))
            continue;
        const T3WayLineRange& block = m_3WayBlocks[b];
        for (int i = block.start[0]; i < block.start[0] + block.count[0]; ++i) {
            m_Items[i]->mergeSource = MERGE_SOURCE_MERGED;
            m_Items[i]->mergeState = MERGE_STATE_CONFLICT;
        }
    }
}

void C3WayObjectPair::CollectMergedLines(TMergedLines& merged)
{
    merged.lines.clear();
    merged.cut.clear();
    merged.bAnyCut = false;
    merged.lines.reserve(m_Items.size());
    const ILineSource* sources[3] = {nullptr, nullptr, nullptr};
    int starts[3] = {0, 0, 0};
    for (const int side : {SIDE_THEIR, SIDE_MINE}) {
        const CCodeObject* object = GetObject(side);
        sources[side] = object ? GetSideBuffer(side) : nullptr;
        starts[side] = object ? object->GetOuterStart(true).y : 0;
    }
    std::vector<std::wstring_view>& lines = merged.lines;
    for (const auto& item : m_Items) {
        const int source = item->mergeSource;
        if (source == MERGE_SOURCE_MERGED || item->lines[source] < 0)
            continue;
        item->lines[SIDE_MERGED] = static_cast<int>(lines.size());
        const ILineSource* buffer = sources[source];
        const int line = item->lines[source] + starts[source];
        int length = 0;
        const LPCWSTR text = buffer ? buffer->GetLineTextAndLength(line, length) : nullptr;
        lines.push_back(buffer ? std::wstring_view(text ? text : L"", static_cast<size_t>(std::max(length, 0)))
                               : std::wstring_view());
        // A piece of a long line the loader cut has no line end of its own; the merged text
        // keeps that, so the saved line is whole again.
        const bool bCut = buffer && (buffer->GetLineFlags(line) & kLineNoLineEnd) != 0;
        if (bCut && !merged.bAnyCut) {
            merged.cut.assign(lines.size() - 1, false);
            merged.bAnyCut = true;
        }
        if (merged.bAnyCut)
            merged.cut.push_back(bCut);
    }
}

void C3WayObjectPair::AppendMergedLines()
{
    if (!m_pMerged || (!m_pSideObjects[SIDE_THEIR] && !m_pSideObjects[SIDE_MINE]))
        return;
    const int first = m_pMerged->GetTextLineCount(true);
    // The leaf's merged lines go in as one batch, each with the length its side knows;
    // the workers that made the rows ahead may have collected them already.
    std::unique_ptr<TMergedLines> merged = std::move(m_pPreparedMergedLines);
    if (!merged) {
        merged = std::make_unique<TMergedLines>();
        CollectMergedLines(*merged);
    }
    const int count = static_cast<int>(merged->lines.size());
    if (count == 0)
        return;
    if (merged->bAnyCut)
        m_pMerged->AppendLines(merged->lines, merged->cut);
    else
        m_pMerged->AppendLines(merged->lines);
    m_pOwnedMerged = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, first), CPoint(0, first + count - 1), 0);
    m_pOwnedMerged->SetName(L"%GlobalBlock");
    m_pSideObjects[SIDE_MERGED] = m_pOwnedMerged.get();
}

void C3WayObjectPair::BuildMergedObject()
{
    std::vector<C3WayObjectPair*> children;
    for (const auto& child : m_AllChildren) {
        auto* pair = static_cast<C3WayObjectPair*>(child.get());
        if (pair->m_pSideObjects[SIDE_MERGED])
            children.push_back(pair);
    }
    const bool bRoot = m_pParent == nullptr;
    if (!children.empty()) {
        const int first = children.front()->m_pSideObjects[SIDE_MERGED]->GetOuterStart(true).y;
        const int last = children.back()->m_pSideObjects[SIDE_MERGED]->GetOuterEnd(true).y;
        if (last >= first) {
            m_pOwnedMerged =
                std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, first), CPoint(0, last), 0);
            m_pOwnedMerged->SetName(L"%GlobalBlock");
            for (C3WayObjectPair* child : children) {
                CCodeObject* object = child->m_pOwnedMerged.release();
                m_pOwnedMerged->AddChild(object);
                m_pOwnedMerged->AttachChild(object, bRoot, true, false);
            }
            m_pSideObjects[SIDE_MERGED] = m_pOwnedMerged.get();
            if (bRoot)
                m_pOwnedMerged->SetDepth(0);
        }
    }
    if (bRoot)
        ClaimLines();
}

void C3WayObjectPair::DiffLinePair(bool bTheir, int firstLine, int secondLine, T3WayItem& item)
{
    const int firstSide = bTheir ? SIDE_THEIR : SIDE_BASE;
    const int secondSide = bTheir ? SIDE_BASE : SIDE_MINE;
    const ILineSource* firstBuffer = GetSideBuffer(firstSide);
    const ILineSource* secondBuffer = GetSideBuffer(secondSide);
    if (!firstBuffer || !secondBuffer)
        return;
    const int firstLength = firstBuffer->GetLineLength(firstLine);
    const int secondLength = secondBuffer->GetLineLength(secondLine);
    if (firstLength <= 0 || secondLength <= 0)
        return;
    const int kind = item.GetKind(bTheir);
    if (kind == DIFF_IDENTICAL) {
        item.runs[firstSide].reset();
        item.runs[secondSide].reset();
        return;
    }
    // The copies keep the texts steady while the runs are worked out.
    const std::wstring first = firstBuffer->GetLineText(firstLine);
    const std::wstring second = secondBuffer->GetLineText(secondLine);
    TDiffItem row(0, 0, kind);
    TCharDiffSettings settings; // language 0: no prefix or suffix trimming
    settings.wordThreshold = GetWordThreshold();
    ComputeCharDiff(first.c_str(), firstLength, second.c_str(), secondLength, row, settings, m_Options);
    item.SetRuns(firstSide, std::make_unique<TInlineRunList>(std::move(row.leftRuns)));
    item.SetRuns(secondSide, std::make_unique<TInlineRunList>(std::move(row.rightRuns)));
}

void C3WayObjectPair::ComputeInlineDiff(int index, bool bRefine)
{
    if (index < 0 || index >= GetItemCount())
        return;
    T3WayItem& item = *m_Items[index];
    for (const auto& list : item.runs)
        if (list)
            return;
    auto bufferLine = [&](int side) {
        const CCodeObject* object = GetObject(side);
        return object && item.lines[side] >= 0 ? item.lines[side] + object->GetOuterStart(true).y : -1;
    };
    // A kind 0 row marks nothing when its texts agree; otherwise it shows as changed.
    auto needsRuns = [&](bool bTheir) {
        const int kind = item.GetKind(bTheir);
        if (kind == DIFF_ONE_SIDE)
            return false;
        if (bRefine && kind == DIFF_IDENTICAL) {
            const int side = bTheir ? SIDE_THEIR : SIDE_MINE;
            if (std::wstring_view(GetSideLineText(side, item.lines[side])) ==
                GetSideLineText(SIDE_BASE, item.lines[SIDE_BASE]))
                return false;
            item.SetKind(bTheir, DIFF_CHANGED);
        }
        return true;
    };
    if (needsRuns(true))
        DiffLinePair(true, bufferLine(SIDE_THEIR), bufferLine(SIDE_BASE), item);
    // The base shows its changes against mine.
    std::unique_ptr<TInlineRunList> baseAgainstTheir = std::move(item.runs[SIDE_BASE]);
    item.FreeRunsOfPair(false);
    if (needsRuns(false))
        DiffLinePair(false, bufferLine(SIDE_BASE), bufferLine(SIDE_MINE), item);
    if (item.mergeSource != MERGE_SOURCE_MERGED && item.runs[item.mergeSource])
        item.runs[SIDE_MERGED] = std::make_unique<TInlineRunList>(*item.runs[item.mergeSource]);
}

