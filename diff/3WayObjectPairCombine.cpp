// The three-way combination: the tree joined through the base sections, the rows joined
// through the base lines, the merge decisions and the merged text.
#include <algorithm>
#include <string>

#include "diff/3WayObjectPair.h"
#include "diff/CharDiff.h"
#include "parse/CodeObject.h"

namespace {
CCodeObject* SideObject(CObjectPair* pair, int side)
{
    return pair ? pair->GetObject(side) : nullptr;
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
        pair->m_pSideObjects[SIDE_THEIR] = SideObject(p, 0);
        pair->m_pSideObjects[SIDE_BASE] = p ? p->GetObject(1) : SideObject(q, 0);
        pair->m_pSideObjects[SIDE_MINE] = SideObject(q, 1);
        pair->BuildChildPairs();
        for (const auto& child : pair->m_AllChildren)
            pending.push_back(static_cast<C3WayObjectPair*>(child.get()));
    }
}

void C3WayObjectPair::AddChild3Way(CObjectPair* pTheir, CObjectPair* pMine)
{
    auto child = std::make_unique<C3WayObjectPair>(this, m_Options);
    child->m_pTheirPair = pTheir;
    child->m_pMinePair = pMine;
    AddChildPair(std::move(child));
}

void C3WayObjectPair::BuildChildPairs()
{
    if (!m_pSideObjects[SIDE_THEIR] && !m_pSideObjects[SIDE_BASE] && !m_pSideObjects[SIDE_MINE])
        return;
    CObjectPair* p = m_pTheirPair;
    CObjectPair* q = m_pMinePair;
    const int theirCount = p ? p->GetChildCount(false) : 0;
    const int mineCount = q ? q->GetChildCount(false) : 0;
    int y = 0;
    for (int x = 0; x < theirCount; ++x) {
        CObjectPair* childX = p->GetChildPair(x, false);
        const CCodeObject* base = childX->GetObject(1);
        if (!base || !q) {
            AddChild3Way(childX, nullptr);
            continue;
        }
        int found = y;
        while (found < mineCount && q->GetChildPair(found, false)->GetObject(0) != base)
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
    Clear();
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
            auto* child = static_cast<C3WayObjectPair*>(pair->m_AllChildren[top.next++].get());
            child->Clear();
            stack.push_back({child, 0});
            continue;
        }
        pair->BuildMergedObject();
        pair->ComputeStatus();
        stack.pop_back();
    }
}

void C3WayObjectPair::RunLeaf(bool bFlag)
{
    // The rows compare the lines exactly, whatever the user ignores when comparing.
    CIgnoreFlagsOverride exact(m_Options, 0);
    for (CObjectPair* source : {m_pTheirPair, m_pMinePair}) {
        if (!source)
            continue;
        // The panes show the character runs of the three-way rows, worked out when a row
        // is drawn; the source pairs' own runs would never be read.
        source->SetInLineCompare(false);
        if (&source->GetOptions() != &m_Options) {
            CIgnoreFlagsOverride sourceExact(source->GetOptions(), 0);
            source->Run(bFlag);
        } else {
            source->Run(bFlag);
        }
    }
    BuildItems();
    FinishLeaf();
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

void C3WayObjectPair::BuildItems()
{
    static const TDiffItemVector noRows;
    const TDiffItemVector& t = m_pTheirPair ? m_pTheirPair->GetRows() : noRows;
    const TDiffItemVector& m = m_pMinePair ? m_pMinePair->GetRows() : noRows;
    int blockStart = -1;
    auto extend = [&] {
        if (blockStart < 0)
            blockStart = GetItemCount() - 1;
    };
    auto close = [&] {
        if (blockStart < 0)
            return;
        T3WayLineRange block;
        for (int side = 0; side < 3; ++side) {
            block.start[side] = blockStart;
            block.count[side] = GetItemCount() - blockStart;
        }
        m_3WayBlocks.push_back(block);
        blockStart = -1;
    };
    // "extend" is called after the item it marks has been added.
    if (!m_pTheirPair || !m_pMinePair) {
        if (!m_pTheirPair) {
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
    const bool bTheirBlocks = !m_pTheirPair->GetBlocks().empty();
    const bool bMineBlocks = !m_pMinePair->GetBlocks().empty();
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
    // order on both sides, and remembers which mine row each item took.
    const std::vector<TSourceRow> tr = OrderedRows(t, false);
    const std::vector<TSourceRow> mr = OrderedRows(m, true);
    std::vector<int> mineRowOfItem;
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
    // A block where both sides changed the base into the same text is one change, made
    // by both: its items are laid out again from mine's rows alone, each their line on
    // the row of the equal mine line, and the merged result takes mine. Two pairings of
    // the same edit can differ (the similarity pairing is not symmetric), and without
    // this the walk would offer the lines twice or see a conflict of equal texts.
    std::vector<T3WayItemPtr> items;
    std::vector<T3WayLineRange> blocks;
    auto addBlock = [&](int start, int count) {
        T3WayLineRange block;
        for (int side = 0; side < 3; ++side) {
            block.start[side] = start;
            block.count[side] = count;
        }
        blocks.push_back(block);
    };
    size_t next = 0;
    for (const T3WayLineRange& block : m_3WayBlocks) {
        const size_t first = static_cast<size_t>(block.start[0]);
        const size_t end = first + static_cast<size_t>(block.count[0]);
        for (; next < first; ++next)
            items.push_back(std::move(m_Items[next]));
        std::vector<int> their, mine, baseOfItems, baseOfRows;
        bool bTheirChanged = false, bMineChanged = false;
        int lowRow = -1, highRow = -1;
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
        for (int r = lowRow; r >= 0 && r <= highRow; ++r)
            if (mineRows[r].left >= 0)
                baseOfRows.push_back(mineRows[r].left);
        std::sort(baseOfItems.begin(), baseOfItems.end());
        const bool bMineInOrder = mine.empty() || mine.back() - mine.front() + 1 == static_cast<int>(mine.size());
        const bool bSame = bTheirChanged && bMineChanged && lowRow >= 0 && bMineInOrder &&
                           baseOfItems == baseOfRows && SameLines(SIDE_THEIR, their, SIDE_MINE, mine);
        if (!bSame) {
            addBlock(static_cast<int>(items.size()), block.count[0]);
            for (; next < end; ++next)
                items.push_back(std::move(m_Items[next]));
            continue;
        }
        // Mine's rows in order; an unchanged row of mine (and so of their) parts blocks.
        int open = -1;
        for (int r = lowRow; r <= highRow; ++r) {
            const TSourceRow& row = mineRows[r];
            const int theirLine = row.right >= 0 ? their[static_cast<size_t>(row.right - mine.front())] : -1;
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
        next = end;
    }
    for (; next < m_Items.size(); ++next)
        items.push_back(std::move(m_Items[next]));
    m_Items = std::move(items);
    m_3WayBlocks = std::move(blocks);
}

void C3WayObjectPair::FinishLeaf()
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
    if (!m_pMerged || (!m_pSideObjects[SIDE_THEIR] && !m_pSideObjects[SIDE_MINE]))
        return;
    const int first = m_pMerged->GetTextLineCount(true);
    // The leaf's merged lines go in as one batch, each with the length its side knows.
    std::vector<std::wstring_view> lines;
    lines.reserve(m_Items.size());
    const ILineSource* sources[3] = {nullptr, nullptr, nullptr};
    int starts[3] = {0, 0, 0};
    for (const int side : {SIDE_THEIR, SIDE_MINE}) {
        const CCodeObject* object = GetObject(side);
        sources[side] = object ? GetSideBuffer(side) : nullptr;
        starts[side] = object ? object->GetOuterStart(true).y : 0;
    }
    for (const auto& item : m_Items) {
        const int source = item->mergeSource;
        if (source == MERGE_SOURCE_MERGED || item->lines[source] < 0)
            continue;
        item->lines[SIDE_MERGED] = static_cast<int>(lines.size());
        const ILineSource* buffer = sources[source];
        const int line = item->lines[source] + starts[source];
        lines.push_back(buffer ? std::wstring_view(buffer->GetLineText(line),
                                                   static_cast<size_t>(std::max(buffer->GetLineLength(line), 0)))
                               : std::wstring_view());
    }
    const int count = static_cast<int>(lines.size());
    if (count == 0)
        return;
    m_pMerged->AppendLines(lines);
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
