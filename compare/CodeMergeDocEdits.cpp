// Keeping the two-way compare current while either side is edited: only the pair that
// owns the edited rows is compared again, the screen lines of both buffers follow its
// row count, and the list of pairs with differences, the diffmarks, the overview bar,
// the function view and the status bar learn what changed.
#include <algorithm>
#include <functional>
#include <set>
#include <string_view>

#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"
#include "settings/AppServices.h"
#include "text/Undo.h"

namespace {

bool Overlaps(int aStart, int aCount, int bStart, int bCount)
{
    return aStart < bStart + bCount && bStart < aStart + aCount;
}

} // namespace

int CCodeMergeDoc::OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine,
                                 int lastLine, int& firstRow, int& lastRow, bool notify)
{
    if (!pair || !pair->IsLeaf() || !buffer)
        return 0;
    TPairEditState before(*pair);
    TakeEditState(before, *buffer, *pair);
    const void* undoing = buffer->GetRecordBeingApplied();
    if (!undoing)
        RememberRowsBeforeEdit(*pair, *buffer, firstRow, lastRow);
    int first = 0, oldLast = 0, newLast = 0;
    const int side = buffer->GetSideIndex() == 0 ? 0 : 1;
    ILineSource* source = GetLineSource(side);
    int delta = pair->UpdateAfterLineEdit(inserted, source, firstLine, lastLine, firstRow, lastRow, first, oldLast,
                                          newLast);
    if (undoing && pair->GetItemCount() > 0 &&
        GiveBackRowsBeforeEdit(undoing, pair, before.items, first, oldLast, newLast)) {
        delta = pair->GetItemCount() - before.items;
        // The lines put back now stand on the rows they had.
        if (inserted) {
            const int firstAt = pair->LineToRow(side, firstLine), lastAt = pair->LineToRow(side, lastLine);
            if (firstAt >= 0 && lastAt >= firstAt) {
                firstRow = firstAt;
                lastRow = lastAt;
            }
        }
    }
    FinishPairEdit(pair, buffer, before, delta, first, oldLast, newLast, notify);
    return delta;
}

namespace {

// The longest stretch of rows an edit keeps for its undo: beyond it the undo compares
// the stretch again, as any edit does.
constexpr int kMaxRowsKeptForUndo = 20000;
// The rows kept for all edits together; the oldest edits are let go first. The budget
// is in rows, not edits: a Copy All makes one edit per block, thousands on a large
// pair, and an undo that met an edit let go would pair the lines of its stretch as an
// edit does, not as the compare did.
constexpr size_t kMaxRowsKeptForAllUndo = 1000000;

// The hash of a row's line on one side of the pair.
size_t HashOfLine(const CObjectPair& pair, bool left, int line)
{
    int length = 0;
    const LPCWSTR text = pair.GetObjectLineText(left, line, length);
    return text ? std::hash<std::wstring_view>{}(std::wstring_view(text, static_cast<size_t>(std::max(length, 0)))) : 0;
}

// The lines of one side on the rows, in row order.
std::vector<int> SideLines(const TDiffItem* begin, const TDiffItem* end, bool left)
{
    std::vector<int> lines;
    for (const TDiffItem* row = begin; row != end; ++row) {
        const int line = left ? row->left : row->right;
        if (line >= 0)
            lines.push_back(line);
    }
    return lines;
}

} // namespace

void CCodeMergeDoc::RememberRowsBeforeEdit(const CObjectPair& pair, const CBaseTextBufferEx& buffer, int firstRow,
                                           int lastRow)
{
    // Only an edit that makes an undo record can be undone.
    const CUndoGroup* group = buffer.GetOpenUndoGroup();
    const void* record = group ? group->GetLastRecord() : nullptr;
    const TDiffItemVector& rows = pair.GetRows();
    const int count = static_cast<int>(rows.size());
    const TRowsBeforeKey key(record, &pair);
    if (!record || count == 0 || m_rowsBeforeEdit.count(key))
        return;
    // The rows of the edit and the changed rows around them, which the upkeep compares
    // again, with an unchanged row on each side.
    const int pairFirst = pair.GetFirstRow(true);
    int a = std::clamp(firstRow - pairFirst, 0, count - 1);
    int b = std::clamp(std::max(firstRow, lastRow) - pairFirst, a, count - 1);
    while (a > 0 && rows[static_cast<size_t>(a - 1)].kind != DIFF_IDENTICAL)
        --a;
    while (b + 1 < count && rows[static_cast<size_t>(b + 1)].kind != DIFF_IDENTICAL)
        ++b;
    a = std::max(a - 1, 0);
    b = std::min(b + 1, count - 1);
    if (b - a + 1 > kMaxRowsKeptForUndo)
        return;
    TRowsBeforeEdit kept;
    kept.leftEdited = &buffer == m_pLeft;
    kept.firstItem = a;
    kept.itemsAfter = count - 1 - b;
    kept.rows.assign(rows.begin() + a, rows.begin() + b + 1);
    kept.otherHashes.reserve(kept.rows.size());
    for (const TDiffItem& row : kept.rows) {
        const int other = kept.leftEdited ? row.right : row.left;
        kept.otherHashes.push_back(other >= 0 ? HashOfLine(pair, !kept.leftEdited, other) : 0);
    }
    m_nRowsKeptForUndo += kept.rows.size();
    m_rowsBeforeEdit.emplace(key, std::move(kept));
    m_rowsBeforeOrder.push_back(key);
    while (m_nRowsKeptForUndo > kMaxRowsKeptForAllUndo && m_rowsBeforeOrder.size() > 1) {
        const auto oldest = m_rowsBeforeEdit.find(m_rowsBeforeOrder.front());
        if (oldest != m_rowsBeforeEdit.end()) {
            m_nRowsKeptForUndo -= oldest->second.rows.size();
            m_rowsBeforeEdit.erase(oldest);
        }
        m_rowsBeforeOrder.pop_front();
    }
}

bool CCodeMergeDoc::GiveBackRowsBeforeEdit(const void* record, CObjectPair* pair, int itemsBefore, int& first,
                                           int& oldLast, int& newLast)
{
    const auto it = m_rowsBeforeEdit.find(TRowsBeforeKey(record, pair));
    if (it == m_rowsBeforeEdit.end())
        return false;
    const TRowsBeforeEdit& kept = it->second;
    const TDiffItemVector& rows = pair->GetRows();
    const int count = static_cast<int>(rows.size());
    const int a = kept.firstItem, b = count - 1 - kept.itemsAfter;
    if (a > count || b < a - 1)
        return false;
    const TDiffItem* now = rows.data();
    const TDiffItem* before = kept.rows.data();
    const TDiffItem* beforeEnd = before + kept.rows.size();
    // The same lines on both sides, in the same order, and the side not edited still
    // shows what it showed: otherwise the rows of before no longer fit.
    for (const bool left : {true, false})
        if (SideLines(now + a, now + b + 1, left) != SideLines(before, beforeEnd, left))
            return false;
    for (size_t k = 0; k < kept.rows.size(); ++k) {
        const int other = kept.leftEdited ? kept.rows[k].right : kept.rows[k].left;
        if (other >= 0 && kept.otherHashes[k] != HashOfLine(*pair, !kept.leftEdited, other))
            return false;
    }
    TDiffItemVector restored = kept.rows;
    pair->ReplaceRows(a, b, restored);
    pair->Relayout();
    // The overview bar takes the whole pair again: from before the edit to now.
    const int pairFirst = pair->GetFirstRow(true);
    first = pairFirst;
    oldLast = pairFirst + itemsBefore - 1;
    newLast = pairFirst + pair->GetItemCount() - 1;
    return true;
}

void CCodeMergeDoc::ForgetRowsBeforeEdits()
{
    m_rowsBeforeEdit.clear();
    m_rowsBeforeOrder.clear();
    m_nRowsKeptForUndo = 0;
}

namespace {

// The diffmarks kept for undo records, all records together; the oldest go first.
constexpr size_t kMaxEditsKeepingDiffmarks = 4096;

} // namespace

void CCodeMergeDoc::TakeEditState(TPairEditState& before, const CBaseTextBufferEx& buffer,
                                  const CObjectPair& pair) const
{
    before.record = buffer.GetRecordBeingApplied();
    if (!before.record)
        before.record = buffer.GetRecordBeingRedone();
    before.applying = before.record != nullptr;
    if (!before.record)
        if (const CUndoGroup* group = buffer.GetOpenUndoGroup())
            before.record = group->GetLastRecord();
    const int index = pair.IndexInList(m_diffPairs);
    // Only an edit that can be undone keeps what it takes away.
    if (!before.record || index >= GetDiffPairCount())
        return;
    for (const auto& [number, diffmark] : m_diffmarks) {
        if (diffmark->pairIndex != index)
            continue;
        TDiffmarkTakenByEdit taken{*diffmark, {}};
        if (diffmark->GetKind() == DIFFMARK_BLOCK) {
            if (diffmark->blockIndex < 0 || diffmark->blockIndex >= static_cast<int>(before.lines.size()))
                continue;
            taken.lines = before.lines[static_cast<size_t>(diffmark->blockIndex)];
        } else if (diffmark->GetKind() != DIFFMARK_LISTED_SECTION) {
            continue;
        }
        before.diffmarks.push_back(taken);
    }
}

void CCodeMergeDoc::KeepDiffmarksTakenByEdit(const TPairEditState& before, CObjectPair* pair)
{
    if (!before.record)
        return;
    const TRowsBeforeKey key(before.record, pair);
    // What this record took away the last time it was applied: an undo gives it back,
    // a redo takes it again below.
    std::vector<TDiffmarkTakenByEdit> earlier;
    if (before.applying) {
        if (const auto it = m_diffmarksTakenByEdit.find(key); it != m_diffmarksTakenByEdit.end()) {
            earlier = std::move(it->second);
            m_diffmarksTakenByEdit.erase(it);
        }
    }
    bool taken = false;
    for (const TDiffmarkTakenByEdit& mark : before.diffmarks)
        if (!FindDiffmark(mark.diffmark.number)) {
            KeepDiffmarkTaken(key, mark);
            taken = true;
        }
    bool restored = false;
    for (const TDiffmarkTakenByEdit& mark : earlier)
        restored |= RestoreDiffmark(mark, pair);
    // A section's mark shows on all its rows, those the edit left as they were too.
    if (taken || restored)
        InvalidatePairRows(pair);
    if (restored && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

bool CCodeMergeDoc::RestoreDiffmark(const TDiffmarkTakenByEdit& taken, CObjectPair* pair)
{
    const int index = pair->IndexInList(m_diffPairs);
    if (index >= GetDiffPairCount())
        return false;
    const DWORD kind = taken.diffmark.GetKind();
    int block = -1;
    if (kind == DIFFMARK_BLOCK) {
        // The block is back when a block shows the very lines it showed on both sides.
        const std::vector<TBlockLines> lines = CollectBlockLines(*pair);
        const auto it = std::find(lines.begin(), lines.end(), taken.lines);
        if (it == lines.end())
            return false;
        block = static_cast<int>(it - lines.begin());
    }
    // Whatever got a diffmark of its own since keeps it.
    if (pair->GetDiffmarkId(block, true) >= 0)
        return false;
    auto diffmark = std::make_unique<TDiffmark>(taken.diffmark);
    if (m_diffmarks.count(diffmark->number))
        diffmark->number = m_nNextDiffmark;
    diffmark->pairIndex = index;
    diffmark->blockIndex = block;
    diffmark->flags = kind | DIFFMARK_NEW;
    RenameDiffmark(*diffmark);
    const int number = diffmark->number;
    m_nNextDiffmark = std::max(m_nNextDiffmark, number + 1);
    m_diffmarks[number] = std::move(diffmark);
    if (kind == DIFFMARK_BLOCK)
        SetBlockDiffmarkId(index, block, number);
    else
        pair->SetDiffmarkId(-1, number);
    return true;
}

void CCodeMergeDoc::KeepDiffmarksOfRemovedPair(const TPairEditState& before, int firstRow)
{
    if (!before.record)
        return;
    for (TDiffmarkTakenByEdit mark : before.diffmarks) {
        if (FindDiffmark(mark.diffmark.number))
            continue;
        mark.row = firstRow;
        KeepDiffmarkTaken(TRowsBeforeKey(before.record, nullptr), mark);
    }
}

void CCodeMergeDoc::KeepDiffmarkTaken(const TRowsBeforeKey& key, const TDiffmarkTakenByEdit& mark)
{
    auto& kept = m_diffmarksTakenByEdit[key];
    if (kept.empty())
        m_diffmarksTakenOrder.push_back(key);
    kept.push_back(mark);
    while (m_diffmarksTakenOrder.size() > kMaxEditsKeepingDiffmarks) {
        m_diffmarksTakenByEdit.erase(m_diffmarksTakenOrder.front());
        m_diffmarksTakenOrder.pop_front();
    }
}

void CCodeMergeDoc::RestoreDiffmarksOfRemovedPairs(const CBaseTextBufferEx& buffer,
                                                   const std::vector<CObjectPair*>& made)
{
    const void* record = buffer.GetRecordBeingApplied();
    if (!record)
        record = buffer.GetRecordBeingRedone();
    const auto it = record ? m_diffmarksTakenByEdit.find(TRowsBeforeKey(record, nullptr)) : m_diffmarksTakenByEdit.end();
    if (it == m_diffmarksTakenByEdit.end())
        return;
    const std::vector<TDiffmarkTakenByEdit> taken = std::move(it->second);
    m_diffmarksTakenByEdit.erase(it);
    bool restored = false;
    for (const TDiffmarkTakenByEdit& mark : taken) {
        bool done = false;
        for (CObjectPair* top : made)
            for (CObjectPair* pair : CollectSubtree(top))
                if (!done && pair->IsLeaf() && pair->GetFirstRow(true) == mark.row)
                    done = RestoreDiffmark(mark, pair);
        restored |= done;
    }
    if (restored && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::ForgetDiffmarksTakenByEdits(const std::set<const CObjectPair*>* pairs)
{
    if (!pairs) {
        m_diffmarksTakenByEdit.clear();
        m_diffmarksTakenOrder.clear();
        m_sectionDiffmarksOfCopies.clear();
        m_sectionDiffmarksOrder.clear();
        return;
    }
    for (auto it = m_diffmarksTakenByEdit.begin(); it != m_diffmarksTakenByEdit.end();)
        it = pairs->count(it->first.second) ? m_diffmarksTakenByEdit.erase(it) : std::next(it);
    std::erase_if(m_diffmarksTakenOrder, [&](const TRowsBeforeKey& key) { return pairs->count(key.second) != 0; });
    // A section the copy took away whole is made again by the undo as a new pair: its
    // diffmark lets go of the old one and finds the new one by its row.
    auto letGo = [&](std::vector<TSectionDiffmarkOfCopy>& marks) {
        for (TSectionDiffmarkOfCopy& mark : marks)
            if (pairs->count(mark.diffmark.pPair))
                mark.diffmark.pPair = nullptr;
    };
    for (auto& [record, kept] : m_sectionDiffmarksOfCopies)
        letGo(kept);
    for (std::vector<TSectionDiffmarkOfCopy>* marks : m_copyingSectionDiffmarks)
        letGo(*marks);
}

void CCodeMergeDoc::KeepSectionDiffmarksOfCopy(const CUndoGroup* group, int firstRecord,
                                               std::vector<TSectionDiffmarkOfCopy> marks)
{
    if (marks.empty())
        return;
    const void* record = group ? group->GetRecord(firstRecord) : nullptr;
    if (!record) {
        // Nothing was copied: the diffmarks stay where they were.
        for (TSectionDiffmarkOfCopy& mark : marks)
            RestoreSectionDiffmark(mark);
        if (m_pFrame)
            m_pFrame->RefreshDiffmarkPane();
        return;
    }
    std::vector<TSectionDiffmarkOfCopy>& kept = m_sectionDiffmarksOfCopies[record];
    if (kept.empty())
        m_sectionDiffmarksOrder.push_back(record);
    kept.insert(kept.end(), marks.begin(), marks.end());
    while (m_sectionDiffmarksOrder.size() > kMaxEditsKeepingDiffmarks) {
        m_sectionDiffmarksOfCopies.erase(m_sectionDiffmarksOrder.front());
        m_sectionDiffmarksOrder.pop_front();
    }
}

void CCodeMergeDoc::ApplySectionDiffmarksOfRecord(const CBaseTextBufferEx& buffer)
{
    if (m_sectionDiffmarksOfCopies.empty())
        return;
    const bool undoing = buffer.GetRecordBeingApplied() != nullptr;
    const void* record = undoing ? buffer.GetRecordBeingApplied() : buffer.GetRecordBeingRedone();
    const auto it = record ? m_sectionDiffmarksOfCopies.find(record) : m_sectionDiffmarksOfCopies.end();
    if (it == m_sectionDiffmarksOfCopies.end())
        return;
    // An undo gives back what the copy took; a redo takes it again. Each diffmark changes
    // once however many pairs the record's edit reaches.
    bool changed = false;
    std::vector<TSectionDiffmarkOfCopy>& kept = it->second;
    for (auto mark = kept.begin(); mark != kept.end();) {
        if (undoing) {
            if (mark->taken && RestoreSectionDiffmark(*mark)) {
                mark->taken = false;
                changed = true;
                // Rows the undo does not touch, such as the section's header, show the
                // mark again too.
                InvalidatePairRows(mark->diffmark.pPair);
            }
            ++mark;
            continue;
        }
        if (mark->taken) {
            ++mark;
            continue;
        }
        // A diffmark the user removed since, or whose number names another pair now,
        // stays as it is, and this copy no longer gives it back.
        const TDiffmark* present = FindDiffmark(mark->diffmark.number);
        if (!present || present->GetKind() != DIFFMARK_SECTION || present->pPair != mark->diffmark.pPair) {
            mark = kept.erase(mark);
            continue;
        }
        mark->diffmark = *present;
        mark->taken = true;
        ClearDiffmarkMarks(*present);
        EraseDiffmark(mark->diffmark.number);
        InvalidatePairRows(mark->diffmark.pPair);
        changed = true;
        ++mark;
    }
    if (changed && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::OnRecordUndone(CBaseTextBufferEx* buffer, const void* record)
{
    const auto it = buffer && record ? m_sectionDiffmarksOfCopies.find(record) : m_sectionDiffmarksOfCopies.end();
    if (it == m_sectionDiffmarksOfCopies.end())
        return;
    // The copy's whole undo has run: the section a copy took away whole is put together
    // again from the pieces it came back as, and its diffmark goes back onto it.
    bool restored = false;
    for (size_t i = 0; i < it->second.size(); ++i) {
        TSectionDiffmarkOfCopy& mark = it->second[i];
        if (!mark.taken || mark.diffmark.pPair || mark.row < 0)
            continue;
        if (!FindSectionPutBack(mark))
            RebuildSectionPutBack(*buffer, mark);
        TSectionDiffmarkOfCopy& again = m_sectionDiffmarksOfCopies[record][i];
        if (RestoreSectionDiffmark(again)) {
            again.taken = false;
            InvalidatePairRows(again.diffmark.pPair);
            restored = true;
        }
    }
    if (restored && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

bool CCodeMergeDoc::RebuildSectionPutBack(CBaseTextBufferEx& buffer, const TSectionDiffmarkOfCopy& mark)
{
    CCodeTextBuffer* side = &buffer == m_pLeft ? m_pLeft : &buffer == m_pRight ? m_pRight : nullptr;
    if (!side || !m_pRootPair || mark.rows <= 0)
        return false;
    const bool left = side == m_pLeft;
    const int s = left ? 0 : 1;
    const int first = mark.row, last = mark.row + mark.rows - 1;
    if (first < 0 || last >= side->GetScreenLineCount())
        return false;
    CObjectPair* firstPiece = side->GetScreenLineInfo(first).m_pOwner;
    CObjectPair* parent = firstPiece ? firstPiece->GetParentPair() : nullptr;
    if (!parent)
        return false;
    // The pieces: leaves of one parent, one after another over exactly the section's
    // rows, each with lines on this side only.
    std::vector<CObjectPair*> pieces;
    std::vector<CCodeObject*> objects;
    int next = first;
    bool started = false;
    for (int i = 0; i < parent->GetChildCount(false) && next <= last; ++i) {
        CObjectPair* child = parent->GetChildPair(i, false);
        if (!started && child != firstPiece)
            continue;
        started = true;
        if (!child->IsLeaf() || child->GetFirstRow(true) != next || child->GetObject(1 - s) || !child->GetObject(s))
            return false;
        pieces.push_back(child);
        objects.push_back(child->GetObject(s));
        next = child->GetLastRow(true) + 1;
    }
    // A parent left without children would go with them.
    if (next != last + 1 || pieces.empty() ||
        (parent != m_pRootPair.get() && static_cast<int>(pieces.size()) == parent->GetChildCount(false)))
        return false;
    int firstLine = -1, lastLine = -1;
    side->ScreenRangeToTextRange(first, last, firstLine, lastLine, false);
    if (firstLine < 0)
        return false;
    CCodeObject* section = side->ParseSectionOverObjects(firstLine, lastLine, objects);
    if (!section)
        return false;
    std::vector<int> path;
    firstPiece->GetIndexPath(path, false);
    side->ReplaceObjectsBySection(objects, section);
    // The pieces' pairs go under a pair of the section, as the compare of the whole file
    // lays them out; they keep their rows, blocks and diffmarks.
    std::unique_ptr<CObjectPair> rebuilt = NewPair(left ? section : nullptr, left ? nullptr : section, false);
    std::vector<std::pair<int, int>> rows;
    for (CObjectPair* piece : pieces) {
        rows.emplace_back(piece->GetFirstRow(true), piece->GetLastRow(true));
        std::vector<std::unique_ptr<CObjectPair>> owned = piece->DetachFromParent(true, true);
        for (auto& pair : owned)
            if (pair.get() == piece)
                rebuilt->AddChildPair(std::move(pair));
    }
    rebuilt->ComputeStatus();
    CObjectPair* made = rebuilt.get();
    // The tree takes the section where the pieces stood; its rows were there already,
    // so nothing after it moves.
    std::vector<std::pair<CObjectPair*, std::pair<int, int>>> kept;
    for (CObjectPair* pair : CollectSubtree(m_pRootPair.get()))
        kept.push_back({pair, {pair->GetFirstRow(true), pair->GetLastRow(true)}});
    std::vector<std::unique_ptr<CObjectPair>> pairs;
    pairs.push_back(std::move(rebuilt));
    m_pRootPair->InsertChildPairsAtPath(path, 1, pairs);
    for (const auto& [pair, at] : kept) {
        if (pair->GetFirstRow(true) != at.first)
            pair->SetFirstRow(at.first, true);
        if (pair->GetLastRow(true) != at.second)
            pair->SetLastRow(at.second, true);
    }
    // The screen lines stay as they are, named by the pieces: the rows only count from
    // the section's first row now.
    made->SetFirstRow(first, true);
    made->SetLastRow(last, true);
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieces[i]->SetFirstRow(rows[i].first, true);
        pieces[i]->SetLastRow(rows[i].second, true);
    }
    NotifyFramePairs(PAIR_ADDED, {made}, true);
    UpdateLinesGraph(first, last, last);
    return true;
}

CObjectPair* CCodeMergeDoc::FindSectionPutBack(const TSectionDiffmarkOfCopy& mark) const
{
    if (mark.row < 0)
        return nullptr;
    // The section's lines are back where they were, as a section with children again,
    // once the whole copy is undone; until then nothing there is that section.
    for (CObjectPair* pair : CollectSubtree(m_pRootPair.get())) {
        if (pair->IsLeaf() || pair->GetParentPair() == nullptr || pair->GetFirstRow(true) != mark.row)
            continue;
        CString caption;
        SectionCaption(pair, caption);
        if (caption == mark.diffmark.name)
            return pair;
    }
    return nullptr;
}

bool CCodeMergeDoc::RestoreSectionDiffmark(TSectionDiffmarkOfCopy& mark)
{
    TDiffmark& diffmark = mark.diffmark;
    CObjectPair* pair = diffmark.pPair ? diffmark.pPair : FindSectionPutBack(mark);
    // Whatever got a diffmark of its own since keeps it.
    if (!pair || pair->GetDiffmarkId(-1, true) >= 0)
        return false;
    if (m_diffmarks.count(diffmark.number))
        diffmark.number = m_nNextDiffmark;
    diffmark.flags = DIFFMARK_SECTION | DIFFMARK_NEW;
    RenameDiffmark(diffmark);
    m_nNextDiffmark = std::max(m_nNextDiffmark, diffmark.number + 1);
    diffmark.pPair = pair;
    m_diffmarks[diffmark.number] = std::make_unique<TDiffmark>(diffmark);
    pair->SetDiffmarkId(-1, diffmark.number);
    return true;
}

int CCodeMergeDoc::OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart,
                                CPoint textEnd, CPoint& start, CPoint& end, bool notify)
{
    if (!pair || !buffer)
        return 0;
    TPairEditState before(*pair);
    TakeEditState(before, *buffer, *pair);
    int first = 0, oldLast = 0, newLast = 0;
    ILineSource* source = GetLineSource(buffer->GetSideIndex() == 0 ? 0 : 1);
    const int delta =
        pair->UpdateAfterTextEdit(inserted, source, textStart, textEnd, start, end, first, oldLast, newLast);
    if (inserted && buffer->IsInsertingIntoGap() && end.x == 0 && end.y > 0) {
        if (end.y > start.y)
            --end.y;
        end.x = buffer->GetScreenLineLength(end.y);
    }
    FinishPairEdit(pair, buffer, before, delta, first, oldLast, newLast, notify);
    return delta;
}

void CCodeMergeDoc::FinishPairEdit(CObjectPair* pair, const CBaseTextBufferEx* buffer, const TPairEditState& before,
                                   int delta, int first, int oldLast, int newLast, bool notify)
{
    if (delta != 0) {
        // Screen lines carry only their owner: where inside the pair they come or go
        // makes no difference, as long as it is inside the pair's old rows.
        const int pairFirst = pair->GetFirstRow(true);
        const int at = std::clamp(first, pairFirst, pairFirst + std::min(before.items, pair->GetItemCount()));
        Relayout(at, delta, pair, true);
    }
    if (notify && pair->GetBlockCount() != before.blockCount)
        AddToDiffBlockCount(pair->GetBlockCount() - before.blockCount);
    if (pair->GetItemCount() > 0) {
        if (notify) {
            AfterPairEdit(buffer == m_pLeft, pair, before.status, before.blocks, &before.lines);
            KeepDiffmarksTakenByEdit(before, pair);
            ApplySectionDiffmarksOfRecord(*buffer);
            RefreshDiffmarkNames();
            UpdateLinesGraph(first, oldLast, newLast);
            if (m_pFrame)
                m_pFrame->NotifyPair(PAIR_CHANGED, pair, true);
        }
        return;
    }
    // Nothing of the pair is left: it goes, and whatever refers to it first lets go.
    const int pairFirst = pair->GetFirstRow(true);
    std::vector<std::unique_ptr<CObjectPair>> owned = pair->DetachFromParent(true, true);
    if (notify) {
        RemoveDiffPairOf(pair);
        SetCurrentBlock(-1, -1, true, true);
        UpdateLinesGraph(pairFirst, pairFirst + before.items - 1, -1);
        KeepDiffmarksOfRemovedPair(before, pairFirst);
    }
    DeleteDetachedPairs(owned);
    if (notify) {
        ApplySectionDiffmarksOfRecord(*buffer);
        RefreshDiffmarkNames();
    }
}

void CCodeMergeDoc::DeleteDetachedPairs(std::vector<std::unique_ptr<CObjectPair>>& owned)
{
    for (auto& pair : owned) {
        if (!pair)
            continue;
        // A pair taken out of the tree may still be listed (an emptied parent never is,
        // but its leaves may be) or be held by a diffmark or the frame's maps.
        const std::vector<CObjectPair*> subtree = CollectSubtree(pair.get());
        for (CObjectPair* p : subtree) {
            RemoveDiffPairOf(p);
            m_deletedPairs.insert(p);
        }
        DropDiffmarksOfSubtree(pair.get());
        if (!m_diffmarksTakenByEdit.empty() || !m_sectionDiffmarksOfCopies.empty() || !m_copyingSectionDiffmarks.empty()) {
            const std::set<const CObjectPair*> gone(subtree.begin(), subtree.end());
            ForgetDiffmarksTakenByEdits(&gone);
        }
        if (m_pFrame)
            for (CObjectPair* p : subtree)
                m_pFrame->NotifyPair(PAIR_REMOVED, p, p == subtree.back());
    }
    owned.clear();
}

std::vector<TBlockLines> CollectBlockLines(const CObjectPair& pair)
{
    std::vector<TBlockLines> lines;
    // The last line of each side before a block, carried on from block to block: the
    // rows are read once whatever the number of blocks.
    int scanned = 0;
    int last[2] = {-1, -1};
    for (const TDiffBlock& block : pair.GetBlocks()) {
        if (block.leftStart < scanned) {
            scanned = 0;
            last[0] = last[1] = -1;
        }
        if (block.leftStart > scanned) {
            int leftMin = -1, leftMax = -1, rightMin = -1, rightMax = -1;
            pair.GetLineBoundsOfRows(scanned, block.leftStart - 1, leftMin, leftMax, rightMin, rightMax);
            last[0] = std::max(last[0], leftMax);
            last[1] = std::max(last[1], rightMax);
            scanned = block.leftStart;
        }
        TBlockLines b;
        pair.GetLineBoundsOfRows(block.leftStart, block.leftStart + block.leftCount - 1, b.left[0], b.left[1],
                                 b.right[0], b.right[1]);
        b.before[0] = last[0];
        b.before[1] = last[1];
        lines.push_back(b);
    }
    return lines;
}

void CCodeMergeDoc::AfterPairEdit(bool leftEdited, CObjectPair* pair, TPairStatus oldStatus,
                                  const std::vector<TDiffBlock>& oldBlocks, const std::vector<TBlockLines>* oldLines)
{
    const TPairStatus status = pair->GetStatus();
    if (status == oldStatus) {
        if (status == PAIR_STATUS_IDENTICAL)
            return;
        const int index = pair->IndexInList(m_diffPairs);
        if (index == m_nCurrentPair && m_nCurrentBlock >= pair->GetBlockCount())
            m_nCurrentBlock = pair->GetBlockCount() - 1;
        RemapBlockDiffmarks(leftEdited, pair, oldBlocks, pair->GetBlocks(), oldLines);
        return;
    }
    if (status == PAIR_STATUS_IDENTICAL)
        RemoveDiffPairOf(pair);
    else if (oldStatus == PAIR_STATUS_IDENTICAL || pair->IndexInList(m_diffPairs) >= GetDiffPairCount())
        InsertDiffPair(pair);
    else
        // Still listed with other differences (one side's lines came back beside the
        // other's): its blocks were built again, and its block diffmarks look for them.
        RemapBlockDiffmarks(leftEdited, pair, oldBlocks, pair->GetBlocks(), oldLines);
    SetCurrentBlock(-1, -1, true, true);
}

void CCodeMergeDoc::RemapBlockDiffmarks(bool leftEdited, CObjectPair* pair, const std::vector<TDiffBlock>& oldBlocks,
                                        const std::vector<TDiffBlock>& newBlocks,
                                        const std::vector<TBlockLines>* oldLines)
{
    const int pairIndex = pair->IndexInList(m_diffPairs);
    if (pairIndex >= GetDiffPairCount())
        return;
    // The blocks were built again: only the diffmarks that find their block again put
    // their number back on it.
    std::vector<int> marked;
    for (auto& [number, diffmark] : m_diffmarks)
        if (diffmark->GetKind() == DIFFMARK_BLOCK && diffmark->pairIndex == pairIndex)
            marked.push_back(number);
    if (marked.empty())
        return;
    for (int block = 0; block < pair->GetBlockCount(); ++block)
        pair->ClearDiffmark(block);
    // The side that was not edited keeps its rows where nothing changed.
    auto startOf = [&](const TDiffBlock& b) { return leftEdited ? b.rightStart : b.leftStart; };
    auto countOf = [&](const TDiffBlock& b) { return leftEdited ? b.rightCount : b.leftCount; };
    const int n = static_cast<int>(newBlocks.size());
    // The lines of the side that was not edited keep their numbers: a block that still
    // shows the same lines there is the same block, however the rows above it moved.
    const std::vector<TBlockLines> newLines = CollectBlockLines(*pair);
    auto uneditedLines = [&](const TBlockLines& b) { return leftEdited ? b.right : b.left; };
    auto uneditedBefore = [&](const TBlockLines& b) { return leftEdited ? b.before[1] : b.before[0]; };
    for (int number : marked) {
        TDiffmark& diffmark = *m_diffmarks[number];
        const int oldIndex = diffmark.blockIndex;
        int match = -1;
        const TBlockLines* old = oldLines && oldIndex >= 0 && oldIndex < static_cast<int>(oldLines->size())
                                     ? &(*oldLines)[static_cast<size_t>(oldIndex)]
                                     : nullptr;
        const int* oldSpan = old ? uneditedLines(*old) : nullptr;
        if (oldSpan && oldSpan[0] >= 0) {
            for (int j = 0; j < n; ++j) {
                const int* span = uneditedLines(newLines[static_cast<size_t>(j)]);
                if (span[0] <= oldSpan[1] && span[1] >= oldSpan[0]) {
                    // Overlapping lines: the same block only with the same extent.
                    match = span[0] == oldSpan[0] && span[1] == oldSpan[1] ? j : -1;
                    break;
                }
            }
        } else if (oldSpan) {
            // No lines on that side: the block is the one that still has none there, at
            // the same place between that side's lines. A block that now has lines there
            // took the gap into a larger change.
            for (int j = 0; j < n && match < 0; ++j) {
                const TBlockLines& now = newLines[static_cast<size_t>(j)];
                if (uneditedLines(now)[0] < 0 && uneditedBefore(now) == uneditedBefore(*old))
                    match = j;
            }
        } else if (n > 0 && oldIndex >= 0 && oldIndex < static_cast<int>(oldBlocks.size())) {
            const TDiffBlock& old = oldBlocks[static_cast<size_t>(oldIndex)];
            const int os = startOf(old), oc = countOf(old);
            for (int j = std::min(oldIndex, n - 1); j < n && match < 0; ++j) {
                const TDiffBlock& b = newBlocks[static_cast<size_t>(j)];
                if (startOf(b) + countOf(b) <= os)
                    continue;
                if (Overlaps(os, oc, startOf(b), countOf(b)))
                    match = j;
                break;
            }
            for (int j = std::min(oldIndex, n) - 1; match < 0 && j >= 0; --j) {
                const TDiffBlock& b = newBlocks[static_cast<size_t>(j)];
                if (os >= startOf(b) + countOf(b))
                    break;
                if (Overlaps(os, oc, startOf(b), countOf(b)))
                    match = j;
            }
            if (match >= 0) {
                const TDiffBlock& b = newBlocks[static_cast<size_t>(match)];
                if (startOf(b) != os || countOf(b) != oc)
                    match = -1;
            }
        }
        if (match < 0) {
            EraseDiffmark(number);
            continue;
        }
        diffmark.blockIndex = match;
        RenameDiffmark(diffmark);
        SetBlockDiffmarkId(pairIndex, match, number);
    }
    if (m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::RemoveDiffPairOf(CObjectPair* pair)
{
    const int index = pair->IndexInList(m_diffPairs);
    if (index < GetDiffPairCount())
        RemoveDiffPairAt(index, pair);
}

void CCodeMergeDoc::RemoveDiffPairAt(int index, CObjectPair* pair)
{
    if (index < 0 || index >= GetDiffPairCount())
        return;
    if (m_nCurrentPair == index)
        m_nCurrentPair = m_nCurrentBlock = -1;
    else if (m_nCurrentPair > index)
        --m_nCurrentPair;
    m_diffPairs.erase(m_diffPairs.begin() + index);
    pair->ClearDiffmark(-1);
    AdjustDiffmarkIndexes(INDEX_REMOVED, index, 1);
}

void CCodeMergeDoc::InsertDiffPair(CObjectPair* pair)
{
    const size_t before = m_diffPairs.size();
    CBaseMergeDoc::InsertDiffPair(pair);
    if (m_diffPairs.size() == before)
        return;
    const int index = pair->IndexInList(m_diffPairs);
    // The diffmarks that name a later pair by its index follow it.
    if (index + 1 < GetDiffPairCount())
        AdjustDiffmarkIndexes(INDEX_INSERTED, index, 1);
}

void CCodeMergeDoc::AdjustDiffmarkIndexes(TIndexAdjust mode, int index, int delta)
{
    bool changed = false;
    for (auto it = m_diffmarks.begin(); it != m_diffmarks.end();) {
        TDiffmark& diffmark = *it->second;
        const DWORD kind = diffmark.GetKind();
        if (kind != DIFFMARK_BLOCK && kind != DIFFMARK_LISTED_SECTION) {
            ++it;
            continue;
        }
        if (mode == INDEX_REMOVED && diffmark.pairIndex == index) {
            it = m_diffmarks.erase(it);
            changed = true;
            continue;
        }
        const bool moves = mode == INDEX_REMOVED ? diffmark.pairIndex > index : diffmark.pairIndex >= index;
        if (moves) {
            diffmark.pairIndex += mode == INDEX_REMOVED ? -delta : delta;
            RenameDiffmark(diffmark);
            changed = true;
        }
        ++it;
    }
    if (changed && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::UpdateLinesGraph(int firstRow, int oldLastRow, int newLastRow)
{
    IOverviewBar* bar = m_pFrame ? m_pFrame->GetOverviewBar() : nullptr;
    if (!bar)
        return;
    if (newLastRow == -1) {
        bar->DeleteLines(firstRow, oldLastRow);
    } else {
        std::vector<TOverviewMark> marks;
        CollectEditSpans(firstRow, newLastRow, marks);
        CollectModifiedLineMarks(firstRow, newLastRow, marks);
        bar->ReplaceLines(firstRow, oldLastRow, newLastRow, marks);
    }
    bar->InvalidateMarker();
}

CObjectPair* CCodeMergeDoc::OwnerOfRow(bool bLeft, int row) const
{
    const CCodeTextBuffer* buffer = GetSideBuffer(bLeft);
    if (row < 0 || row >= buffer->GetScreenLineCount())
        return nullptr;
    return buffer->GetScreenLineInfo(row).m_pOwner;
}

void CCodeMergeDoc::CollectEditSpans(int firstRow, int lastRow, std::vector<TOverviewMark>& marks) const
{
    if (lastRow < firstRow)
        return;
    CObjectPair* pair = OwnerOfRow(true, firstRow);
    if (pair != OwnerOfRow(false, firstRow)) {
        dyvex::AppMessageBox(L"The version doesn't support edit operation in mor than one section, please wait for "
                             L"updated version.",
                             MB_OK);
        return;
    }
    if (!pair)
        return;
    const int base = pair->GetFirstRow(true);
    std::vector<TMergeBlock> spans;
    pair->CollectRowSpans(firstRow - base, lastRow - base, spans);
    for (TMergeBlock span : spans) {
        span.leftStart += base;
        span.rightStart += base;
        marks.push_back(MakeChangeMark(span, false));
    }
}

void CCodeMergeDoc::CollectModifiedLineMarks(int firstRow, int lastRow, std::vector<TOverviewMark>& marks) const
{
    auto state = [](const CCodeTextBuffer* buffer, int row) {
        const int line = buffer->ScreenLineToTextLine(row);
        if (line < 0)
            return 0;
        const DWORD flags = buffer->GetTextLineFlags(line);
        return (flags & 0x20) ? 1 : (flags & 0x40) ? 2 : 0;
    };
    static const int kinds[3] = {0, 5, 6};
    int runStart = firstRow, runLeft = -1, runRight = -1;
    auto flush = [&](int end) {
        if (runLeft > 0 || runRight > 0)
            marks.push_back({runStart, end, kinds[std::max(runLeft, 0)], kinds[std::max(runRight, 0)]});
    };
    for (int row = firstRow; row <= lastRow; ++row) {
        const int l = state(m_pLeft, row), r = state(m_pRight, row);
        if (l != runLeft || r != runRight) {
            if (row > firstRow)
                flush(row - 1);
            runStart = row;
            runLeft = l;
            runRight = r;
        }
    }
    if (lastRow >= firstRow)
        flush(lastRow);
}

void CCodeMergeDoc::AddToDiffBlockCount(int delta)
{
    if (delta == 0)
        return;
    // The count is this document's own; the status bar only shows it, so a value left
    // there by another compare never enters the sum.
    m_nDiffBlockCount += delta;
    if (m_pFrame)
        m_pFrame->SetStatusValue(STATUS_PANE_TOTAL_DIFF_BLOCKS, m_nDiffBlockCount);
}

std::unique_ptr<CObjectPair> CCodeMergeDoc::NewPair(CCodeObject* left, CCodeObject* right, bool run)
{
    TCompareOptions& options = SharedCompareOptions();
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    auto pair = std::make_unique<CObjectPair>(language, options.GeneralEnableInLineComparison, nullptr, 0, true, true,
                                              options);
    pair->SetObjectsAndSources(left, GetLineSource(0), right, GetLineSource(1));
    if (run)
        pair->Run(m_bCodeOriented);
    return pair;
}

std::unique_ptr<CObjectPair> CCodeMergeDoc::BuildSideOnlyPair(bool left, CCodeObject* object)
{
    // The same-name modes look inside a section only where both sides have it: one found
    // on one side stays a single pair over all its lines, its header and closing lines
    // with its children's, as a fresh compare shows it.
    const bool byName = m_nCompareMode == COMPARE_MODE_SAME_NAME_LEFT ||
                        m_nCompareMode == COMPARE_MODE_SAME_NAME_RIGHT || m_nCompareMode == COMPARE_MODE_SAME_NAME_ALPHA;
    if (!object->HasChildren() || byName)
        return NewPair(left ? object : nullptr, left ? nullptr : object, true);
    auto pair = NewPair(left ? object : nullptr, left ? nullptr : object, false);
    for (CCodeObject* child : object->GetChildren())
        pair->AddChildPair(NewPair(left ? child : nullptr, left ? nullptr : child, false));
    pair->Run(m_bCodeOriented);
    return pair;
}

void CCodeMergeDoc::BuildPairsForObjects(bool left, const TCodeObjectVector& objects,
                                         std::vector<std::unique_ptr<CObjectPair>>& pairs)
{
    for (CCodeObject* object : objects)
        if (object)
            pairs.push_back(BuildSideOnlyPair(left, object));
}

namespace {

// The path down to the place of new pairs whose rows start at the row: into each pair
// whose rows hold the row after its first one, beside the children before it, and no
// deeper than the path kept by the edit. The rows decide, not the kept path alone: a path
// kept from a removal may name a row inside the removed section (its first child), which
// now lies in the section after it, stop above the root's children (a removal made in
// the root pair itself), or lead beside a section the new rows lie inside.
std::vector<int> PathAtRow(const CObjectPair& root, int row, const std::vector<int>& kept)
{
    std::vector<int> at{0};
    const size_t deepest = std::max<size_t>(kept.size(), 2);
    const CObjectPair* pair = &root;
    for (;;) {
        const int count = pair->GetChildCount(true);
        int index = 0;
        while (index < count && pair->GetChildPair(index, true)->GetFirstRow(true) < row)
            ++index;
        const CObjectPair* holder = index > 0 ? pair->GetChildPair(index - 1, true) : nullptr;
        if (holder && !holder->IsLeaf() && holder->GetLastRow(true) >= row && at.size() + 1 < deepest) {
            at.push_back(index - 1);
            pair = holder;
            continue;
        }
        at.push_back(index);
        return at;
    }
}

} // namespace

void CCodeMergeDoc::ApplyToPairPath(int otherSide, int firstRow, int& lastRow, const std::vector<int>& path,
                                    const TCodeObjectVector& objects)
{
    const bool left = otherSide != 0;
    // The lines of the objects are new in the buffer: what the pairs already in the tree
    // claimed below them moved down with them, or a pair deleted later would let go of
    // the wrong lines and leave its own naming it.
    ShiftClaimsForNewLines(left ? 0 : 1, objects);
    std::vector<std::unique_ptr<CObjectPair>> pairs;
    BuildPairsForObjects(left, objects, pairs);
    if (pairs.empty())
        return;
    std::vector<CObjectPair*> made;
    int row = firstRow;
    int blocks = 0;
    for (auto& pair : pairs) {
        made.push_back(pair.get());
        row = pair->LayoutRows(*this, row, true);
        for (const CObjectPair* p : CollectSubtree(pair.get()))
            if (p->IsLeaf())
                blocks += p->GetBlockCount();
    }
    lastRow = row - 1;
    if (!m_pRootPair)
        CreateRootPair();
    // The path always names a place, so the tree takes every new pair: the screen lines
    // just laid out name them.
    m_pRootPair->InsertChildPairsAtPath(PathAtRow(*m_pRootPair, firstRow, path), 1, pairs);
    NotifyFramePairs(PAIR_ADDED, made, true);
    UpdateLinesGraph(firstRow, firstRow > 0 ? firstRow - 1 : 0, lastRow);
    AddToDiffBlockCount(blocks);
    RestoreDiffmarksOfRemovedPairs(left ? *m_pLeft : *m_pRight, made);
    ApplySectionDiffmarksOfRecord(left ? *m_pLeft : *m_pRight);
    RefreshDiffmarkNames();
}

void CCodeMergeDoc::ShiftClaimsForNewLines(int side, const TCodeObjectVector& objects)
{
    if (!m_pRootPair)
        return;
    int first = -1, last = -1;
    for (const CCodeObject* object : objects) {
        if (!object)
            continue;
        const int start = object->GetOuterStart(true).y, end = object->GetOuterEnd(true).y;
        first = first < 0 ? start : std::min(first, start);
        last = std::max(last, end);
    }
    if (first >= 0 && last >= first)
        m_pRootPair->ShiftClaimedLinesInTree(GetLineSource(side), first, last - first + 1);
}

void CCodeMergeDoc::NotifyFramePairs(TPairNotice notice, const std::vector<CObjectPair*>& pairs, bool refresh)
{
    if (!m_pFrame)
        return;
    for (size_t i = 0; i < pairs.size(); ++i)
        m_pFrame->NotifyPair(notice, pairs[i], refresh && i + 1 == pairs.size());
}
