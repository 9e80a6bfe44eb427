// Copy and merge: rows of one side replace the corresponding rows of the other. Every
// copy command ends in CopyToOtherSide, which copies pair by pair through
// CopyRowsOfPair; the buffers edit with undo records and report back to the document,
// which keeps the tree, the list of pairs and the diffmarks current.
#include <algorithm>
#include <optional>

#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"
#include "parse/LexChars.h"
#include "settings/AppServices.h"
#include "text/Undo.h"

namespace {

const int COPY_UNDO_ACTION = 13;
const int WAIT_CURSOR_ROWS = 128;

// A group that holds an edit goes onto the undo stack, even when a later step failed,
// so that what went through can be undone; one that holds nothing is dropped, so that
// Undo never meets an empty step.
void CloseUndoGroup(CBaseTextBuffer* buffer, bool edited)
{
    if (edited)
        buffer->FlushUndoGroup();
    else
        buffer->DiscardUndoGroup();
}

// The rows a view's selection covers; an end at column 0 of a later line stops before it.
void SelectedRows(const IMergeView* view, int& first, int& last)
{
    CPoint start, end;
    view->GetSelection(start, end);
    first = start.y;
    last = end.x == 0 && end.y > start.y ? end.y - 1 : end.y;
}

} // namespace

bool TChangeRecord::operator==(const TChangeRecord& other) const
{
    if (kind != other.kind)
        return false;
    if (kind == 2) {
        if (hasLeftText && other.hasLeftText)
            return leftText == other.leftText;
        if (hasRightText && other.hasRightText)
            return rightText == other.rightText;
        return !hasLeftText && !hasRightText && !other.hasLeftText && !other.hasRightText;
    }
    auto sameRuns = [](const std::vector<DWORD>& a, const std::vector<DWORD>& b, const CString& ta,
                       const CString& tb) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            const int la = static_cast<int>(a[i] & 0xFFFF), lb = static_cast<int>(b[i] & 0xFFFF);
            if (la != lb)
                return false;
            const int sa = static_cast<int>(a[i] >> 16), sb = static_cast<int>(b[i] >> 16);
            if (sa + la > ta.GetLength() || sb + lb > tb.GetLength())
                return false;
            if (ta.StdString().compare(sa, la, tb.StdString(), sb, lb) != 0)
                return false;
        }
        return true;
    };
    return sameRuns(leftRuns, other.leftRuns, leftText, other.leftText) &&
           sameRuns(rightRuns, other.rightRuns, rightText, other.rightText);
}

bool CCodeMergeDoc::FillChangeRecord(int row, TChangeRecord& record) const
{
    record = TChangeRecord();
    const CCodeTextBuffer* buffers[2] = {m_pLeft, m_pRight};
    CString* texts[2] = {&record.leftText, &record.rightText};
    bool* has[2] = {&record.hasLeftText, &record.hasRightText};
    for (int side = 0; side < 2; ++side) {
        if (row < 0 || row >= buffers[side]->GetScreenLineCount())
            return false;
        const int length = buffers[side]->GetScreenLineLength(row);
        if (length > 0) {
            *texts[side] = CString(std::wstring(buffers[side]->GetLineChars(row), static_cast<size_t>(length)).c_str());
            *has[side] = true;
        }
    }
    const DWORD flags = const_cast<CCodeTextBuffer*>(m_pLeft)->GetLineFlags(row, true);
    if (flags & (kScreenLineGap | kScreenLineOneSide)) {
        record.kind = 2;
        record.filled = true;
        return true;
    }
    const TInlineRunList* runs[2] = {m_pLeft->GetRowDetail(row), m_pRight->GetRowDetail(row)};
    if ((!runs[0] || runs[0]->empty()) && (!runs[1] || runs[1]->empty()))
        return false;
    std::vector<DWORD>* out[2] = {&record.leftRuns, &record.rightRuns};
    for (int side = 0; side < 2; ++side) {
        if (!runs[side])
            continue;
        const std::wstring& text = texts[side]->StdString();
        int coveredEnd = -1;
        for (const TInlineRun& run : *runs[side]) {
            if (run.start < coveredEnd)
                continue;
            int start = run.start, length = run.length;
            if (start + length <= static_cast<int>(text.size()))
                TrimToWord(text.c_str(), start, length, true);
            coveredEnd = start + length;
            out[side]->push_back(static_cast<DWORD>(std::min(start, 0xFFFF)) << 16 |
                                 static_cast<DWORD>(std::min(length, 0xFFFF)));
        }
    }
    record.kind = 3;
    record.filled = true;
    return true;
}

void CCodeMergeDoc::CollectLeafPairs(int firstRow, int lastRow, std::vector<CObjectPair*>& pairs) const
{
    for (CObjectPair* pair = GetPairAtRow(firstRow, false); pair && pair->GetFirstRow(true) <= lastRow;
         pair = pair->GetNextSectionPair())
        pairs.push_back(pair);
}

bool CCodeMergeDoc::CollectCopyRange(bool toRight, int rangeMode, int row, int& firstRow, int& count,
                                     std::vector<CObjectPair*>& pairs)
{
    firstRow = -1;
    count = 0;
    if (row >= 0) {
        firstRow = row;
        count = 1;
        if (CObjectPair* pair = GetPairAtRow(row, false))
            pairs.push_back(pair);
        return true;
    }
    IMergeView* source = GetSourceView(toRight);
    if (!source)
        return false;
    if (rangeMode == COPY_RANGE_CARET_BLOCK || rangeMode == COPY_RANGE_BUTTON_BLOCK) {
        int at = source->GetCursorPos().y;
        if (rangeMode == COPY_RANGE_BUTTON_BLOCK && source->GetCopyButtonRow() >= 0)
            at = source->GetCopyButtonRow();
        int p = -1, k = -1, last = -1;
        if (!FindBlockAtRow(at, p, k) || !GetBlockRowRange(p, k, firstRow, last)) {
            CString text;
            text.Format(L"Line %d is not in diff block", at);
            dyvex::AppMessageBox(text, MB_OK);
            firstRow = -1;
            return false;
        }
        count = last - firstRow + 1;
        pairs.push_back(GetDiffPair(p));
        return true;
    }
    int first = source->GetCursorPos().y, last = first;
    IMergeView* other = GetSourceView(!toRight);
    if (source->HasLineSelection()) {
        SelectedRows(source, first, last);
    } else if (rangeMode == COPY_RANGE_SELECTION) {
        if (!other || !other->HasLineSelection()) {
            dyvex::AppMessageBox(L"No line is selected.", MB_OK);
            return false;
        }
        SelectedRows(source, first, last);
    }
    const CPoint caret = source->GetCursorPos();
    source->SetSelection(caret, caret);
    firstRow = first;
    count = last - first + 1;
    CollectLeafPairs(first, last, pairs);
    return true;
}

bool CCodeMergeDoc::CanCopyInDirection(bool toRight) const
{
    const CCodeTextBuffer* source = GetSideBuffer(toRight);
    const CCodeTextBuffer* target = GetTargetBuffer(toRight);
    return source && target && !target->IsReadOnly() && !source->IsBinary();
}

int CCodeMergeDoc::CopyToOtherSide(bool toRight, int rangeMode, int row)
{
    if (!m_pFrame || !CanCopyInDirection(toRight))
        return 0;
    m_deletedPairs.clear();
    int first = -1, count = 0;
    std::vector<CObjectPair*> pairs;
    // A range that could not be gathered has been explained already.
    if (!CollectCopyRange(toRight, rangeMode, row, first, count, pairs))
        return 0;
    if (first < 0 || count < 1 || pairs.empty()) {
        dyvex::AppMessageBox(L"Please specify some lines to merge.", MB_OK);
        return 0;
    }
    struct TCopySpan {
        CObjectPair* pair;
        int first, count;
    };
    std::vector<TCopySpan> spans;
    const int last = first + count - 1;
    for (CObjectPair* pair : pairs) {
        int a = std::max(first, pair->GetFirstRow(true));
        int b = std::min(last, pair->GetLastRow(true));
        // Only the rows of the blocks inside the span are copied: identical rows around
        // them stay as they are, with their own undo history and flags.
        int blockFirst = b + 1, blockLast = a - 1;
        for (int k = 0; k < pair->GetBlockCount(); ++k) {
            int leftRow = 0, leftCount = 0, rightRow = 0, rightCount = 0;
            pair->GetBlockRows(k, leftRow, leftCount, rightRow, rightCount);
            const int end = leftRow + std::max(leftCount, rightCount) - 1;
            if (end < a || leftRow > b)
                continue;
            blockFirst = std::min(blockFirst, std::max(leftRow, a));
            blockLast = std::max(blockLast, std::min(end, b));
        }
        if (row < 0 && rangeMode != COPY_RANGE_CARET_BLOCK && rangeMode != COPY_RANGE_BUTTON_BLOCK) {
            a = blockFirst;
            b = blockLast;
        }
        if (b >= a)
            spans.push_back({pair, a, b - a + 1});
    }
    if (spans.empty() && !pairs.empty())
        spans.push_back({pairs.front(), first, count});
    int copied = 0;
    // A span's copy moves the rows of every span after it: the spans go from the last
    // to the first, each in its own undo group, so that each still names its own rows.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (IsDeleted(it->pair))
            continue;
        if (IsSameChangesMode() && !m_bSameChangeBusy) {
            // The span's own rows carry the same change and are copied with the others;
            // a span whose rows hold no change that can be looked for is copied itself.
            if (ApplySameChanges(toRight, it->first, it->count) > 0) {
                ++copied;
                continue;
            }
        }
        if (CopyRowsOfPair(toRight, it->pair, it->first, it->count, false))
            ++copied;
    }
    SetCurrentBlock(-1, -1, false, false);
    if (row == -1 && (rangeMode == COPY_RANGE_CARET_BLOCK || rangeMode == COPY_RANGE_BUTTON_BLOCK)) {
        const int autoGo = CompareOption(&CAppSettings::GeneralAutoGotoFlag, 1);
        if (IsAutoMergeStep() || (autoGo == 1 && !IsSameChangesMode()))
            GoToNextDiff();
        else if (autoGo == 2 && !IsSameChangesMode())
            GoToPrevDiff();
    }
    return copied;
}

void CCodeMergeDoc::CopyCommand(bool toRight)
{
    int mode = COPY_RANGE_CARET_BLOCK;
    const IMergeView* view = GetActiveCodeView();
    if (!IsAutoMergeStep() && view && view->HasLineSelection()) {
        if (!SelectionTouchesBlock(view))
            return;
        mode = COPY_RANGE_SELECTION;
    }
    CopyToOtherSide(toRight, mode, -1);
}

bool CCodeMergeDoc::CanCopyToOtherSide()
{
    if (!m_pFrame || !m_pFrame->IsEditAllowed())
        return false;
    const IMergeView* view = GetActiveCodeView();
    if (!view)
        return false;
    if (view->HasLineSelection() && SelectionTouchesBlock(view))
        return true;
    const int row = view->GetCursorPos().y;
    const CObjectPair* owner = OwnerOfRow(true, row);
    return owner && owner->GetRowKind(0, row) != DIFF_IDENTICAL;
}

bool CCodeMergeDoc::RangeTouchesBlock(int firstRow, int lastRow)
{
    int p1 = -1, k1 = -1, p2 = -1, k2 = -1;
    if (FindBlockAtRow(firstRow, p1, k1) || FindBlockAtRow(lastRow, p2, k2))
        return true;
    return p1 != p2 || k1 != k2;
}

bool CCodeMergeDoc::SelectionTouchesBlock(const IMergeView* view)
{
    if (!view)
        return false;
    int first = 0, last = 0;
    SelectedRows(view, first, last);
    return RangeTouchesBlock(first, last);
}

bool CCodeMergeDoc::InsertRows(bool toRight, int firstRow, int lastRow, bool insideGroup)
{
    CCodeTextBuffer* source = GetSideBuffer(toRight);
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    int a = -1, b = -1;
    source->ScreenRangeToTextRange(firstRow, lastRow, a, b, false);
    if (a < 0)
        return false;
    CStringArray lines;
    std::unique_ptr<CArray<int>> exact, normalised;
    if (!source->CopyLinesForUndo(a, b, lines, exact, normalised))
        return false;
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    int endLine = firstRow;
    const bool ok = target->InsertLineBlock(firstRow, endLine, lines, exact.get(), normalised.get(), TAddUndo::Yes,
                                            TEditFlag::Edit, TUpdateViews::Yes);
    if (!insideGroup)
        CloseUndoGroup(target, ok);
    return ok;
}

bool CCodeMergeDoc::DeleteRows(bool toRight, int firstRow, int lastRow, bool insideGroup)
{
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    const bool ok = target->DeleteLineBlock(firstRow, lastRow, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes);
    if (!insideGroup)
        CloseUndoGroup(target, ok);
    return ok;
}

bool CCodeMergeDoc::CopyRowsOfPair(bool toRight, CObjectPair* pair, int firstRow, int count, bool insideGroup)
{
    const int lastRow = firstRow + count - 1;
    if (count < 1 || !RangeTouchesBlock(firstRow, lastRow))
        return false;
    std::optional<CWaitCursor> wait;
    if (count >= WAIT_CURSOR_ROWS)
        wait.emplace();
    CCodeTextBuffer* source = GetSideBuffer(toRight);
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    int sa = -1, sb = -1, ta = -1, tb = -1;
    source->ScreenRangeToTextRange(firstRow, lastRow, sa, sb, false);
    target->ScreenRangeToTextRange(firstRow, lastRow, ta, tb, false);
    bool ok = false;
    if (sa < 0 && ta < 0) {
        return false;
    } else if (sa < 0) {
        ok = DeleteRows(toRight, firstRow, lastRow, insideGroup);
    } else if (ta < 0) {
        ok = InsertRows(toRight, firstRow, lastRow, insideGroup);
    } else {
        // Delete and insert are one undo step.
        if (!insideGroup)
            target->BeginUndoGroup(COPY_UNDO_ACTION, false);
        const bool deleted = DeleteRows(toRight, firstRow, lastRow, true);
        ok = deleted;
        if (deleted) {
            int first = -1, last = -1;
            target->FindTextLinesInScreenRange(firstRow, -1, first, last, false);
            if (first >= 0)
                target->SetLineFlag(first, kLineChanged, false);
            int rowA = -1, rowB = -1;
            source->TextRangeToScreenRange(sa, sb, rowA, rowB);
            ok = rowA >= 0 && InsertRows(toRight, rowA, rowB, true);
        }
        if (!insideGroup)
            CloseUndoGroup(target, deleted);
    }
    if (IMergeView* view = GetSourceView(toRight)) {
        int row = firstRow;
        const CObjectPair* owner = OwnerOfRow(true, row);
        if (row >= m_pLeft->GetScreenLineCount() || (owner && owner->GetRowKind(0, row) != DIFF_IDENTICAL))
            row = std::max(row - 1, 0);
        view->SetCursorPos(CPoint(0, row));
        view->TakeFocus();
    }
    return ok;
}

bool CCodeMergeDoc::CopyPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup)
{
    if (!pair || IsDeleted(pair) || !CanCopyInDirection(toRight))
        return false;
    return pair->IsLeaf() ? CopyLeafPair(toRight, pair, allBlocks, insideGroup)
                          : CopyParentPair(toRight, pair, allBlocks, insideGroup);
}

bool CCodeMergeDoc::CopyLeafPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup)
{
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    if (!target || !pair || !pair->IsLeaf() || pair->GetStatus() == PAIR_STATUS_IDENTICAL)
        return false;
    const int index = pair->IndexInList(m_diffPairs);
    auto stillListed = [&] { return !IsDeleted(pair) && GetDiffPair(index) == pair; };
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    bool copied = false;
    // Each pass copies the first block still to copy; a copy that changes nothing ends
    // the loop, as does the pair leaving its place in the list (it became identical),
    // and so does a block that still stands on the same rows after its copy.
    int lastRow = -1, lastCount = -1;
    for (;;) {
        int block = -1;
        for (int k = 0; k < pair->GetBlockCount(); ++k) {
            if (pair->IsBlockResolved(k))
                continue;
            if (!allBlocks && pair->GetDiffmarkId(k, false) >= 0)
                continue;
            block = k;
            break;
        }
        if (block < 0)
            break;
        int leftRow = 0, leftCount = 0, rightRow = 0, rightCount = 0;
        pair->GetBlockRows(block, leftRow, leftCount, rightRow, rightCount);
        const int count = std::max(leftCount, rightCount);
        if (leftRow == lastRow && count == lastCount)
            break;
        lastRow = leftRow;
        lastCount = count;
        if (!CopyRowsOfPair(toRight, pair, leftRow, count, true))
            break;
        copied = true;
        if (!stillListed())
            break;
    }
    if (!insideGroup) {
        CloseUndoGroup(target, copied);
        if (stillListed())
            InvalidatePairRows(pair);
    }
    return copied;
}

bool CCodeMergeDoc::CopyParentPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup)
{
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    if (!target || !pair || pair->IsLeaf() || pair->GetStatus() == PAIR_STATUS_IDENTICAL)
        return false;
    // The sections' own diffmarks go with the copy and come back with its undo; the
    // diffmarks of the blocks and listed sections inside are taken by the copies of
    // their pairs, which keep them for the undo the same way.
    std::vector<TSectionDiffmarkOfCopy> sectionMarks = TakeSectionDiffmarks(pair);
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    const CUndoGroup* group = target->GetOpenUndoGroup();
    const int firstRecord = group ? group->GetRecordCount() : 0;
    // The copy may take the section away whole: its diffmark lets go of the pair then.
    // Every copy under way holds its list: a section inside this one may go while a
    // copy of one of its children runs.
    m_copyingSectionDiffmarks.push_back(&sectionMarks);
    bool copied = false;
    // After a child copied something the list has changed: start over. Each child is
    // copied once, so a child whose copy leaves it as it was cannot hold the loop; a
    // pass in which no child copies anything ends it.
    std::set<const CObjectPair*> tried;
    while (!IsDeleted(pair) && pair->GetChildCount(true) > 0) {
        const std::vector<CObjectPair*> children = pair->GetShownChildPairs();
        bool any = false;
        for (CObjectPair* child : children) {
            if (!tried.insert(child).second)
                continue;
            if (CopyPair(toRight, child, allBlocks, true)) {
                any = true;
                break;
            }
        }
        if (!any)
            break;
        copied = true;
    }
    if (!IsDeleted(pair) && pair->GetChildCount(false) == 0) {
        std::vector<std::unique_ptr<CObjectPair>> owned = pair->DetachFromParent(true, true);
        DeleteDetachedPairs(owned);
    }
    m_copyingSectionDiffmarks.pop_back();
    KeepSectionDiffmarksOfCopy(group, firstRecord, std::move(sectionMarks));
    if (!insideGroup) {
        CloseUndoGroup(target, copied);
        InvalidateVisibleLinesInViews();
    }
    return copied;
}

void CCodeMergeDoc::FinishAllCopy(bool toRight, int oldTopLine)
{
    IMergeView* source = GetSourceView(toRight);
    if (!source || source->GetTopLine() == oldTopLine) {
        InvalidateVisibleLinesInViews();
        return;
    }
    const int lines = source->GetLineCount();
    const int visible = source->GetVisibleLineCount();
    const int top = lines > visible ? std::min(oldTopLine, lines - visible - 1) : 0;
    for (IMergeView* view : {m_pViews[0], m_pViews[1]})
        if (view)
            view->ScrollToLine(std::max(top, 0));
    source->SetCursorPos(CPoint(0, std::max(top, 0)));
}

void CCodeMergeDoc::CopyAllDiffmarks(bool toRight, bool insideGroup)
{
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    if (!target || !CanCopyInDirection(toRight))
        return;
    m_deletedPairs.clear();
    IMergeView* source = GetSourceView(toRight);
    const int oldTop = source ? source->GetTopLine() : 0;
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    // The copy of a diffmark's block takes the diffmark away through the edit upkeep,
    // which keeps it for the copy's undo; one the copy left in place goes after it all
    // the same: the loop ends after as many rounds as there are diffmarks.
    bool copied = false;
    while (!m_diffmarks.empty()) {
        const TDiffmark diffmark = *m_diffmarks.begin()->second;
        switch (diffmark.GetKind()) {
        case DIFFMARK_BLOCK: {
            int first = 0, last = 0;
            if (GetBlockRowRange(diffmark.pairIndex, diffmark.blockIndex, first, last))
                copied |= CopyRowsOfPair(toRight, GetDiffPair(diffmark.pairIndex), first, last - first + 1, true);
            break;
        }
        case DIFFMARK_LISTED_SECTION:
            copied |= CopyPair(toRight, GetDiffPair(diffmark.pairIndex), true, true);
            break;
        case DIFFMARK_SECTION:
            copied |= CopyPair(toRight, diffmark.pPair, true, true);
            break;
        default:
            break;
        }
        if (const TDiffmark* left = FindDiffmark(diffmark.number)) {
            ClearDiffmarkMarks(*left);
            EraseDiffmark(diffmark.number);
        }
    }
    m_nNextDiffmark = 0;
    if (!insideGroup) {
        CloseUndoGroup(target, copied);
        FinishAllCopy(toRight, oldTop);
    }
    if (m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::CopyAllExceptDiffmarks(bool toRight, bool allBlocks, bool insideGroup)
{
    CCodeTextBuffer* target = GetTargetBuffer(toRight);
    if (m_diffPairs.empty() || !target || !CanCopyInDirection(toRight))
        return;
    m_deletedPairs.clear();
    IMergeView* source = GetSourceView(toRight);
    const int oldTop = source ? source->GetTopLine() : 0;
    if (!insideGroup)
        target->BeginUndoGroup(COPY_UNDO_ACTION, false);
    // A pair whose only blocks left carry diffmarks stays listed after its copy: each
    // pair is tried once.
    std::set<const CObjectPair*> tried;
    bool copied = false;
    for (;;) {
        CObjectPair* next = nullptr;
        for (CObjectPair* pair : m_diffPairs) {
            if (!tried.count(pair) && !pair->AreAllBlocksResolved() && pair->GetDiffmarkId(-1, true) < 0) {
                next = pair;
                break;
            }
        }
        if (!next)
            break;
        tried.insert(next);
        copied |= CopyPair(toRight, next, allBlocks, true);
    }
    if (!insideGroup) {
        CloseUndoGroup(target, copied);
        FinishAllCopy(toRight, oldTop);
    }
}

std::vector<int> CCodeMergeDoc::CollectUnresolvedRows() const
{
    std::vector<int> rows;
    for (int p = GetDiffPairCount() - 1; p >= 0; --p) {
        const CObjectPair* pair = m_diffPairs[static_cast<size_t>(p)];
        for (int k = pair->GetBlockCount() - 1; k >= 0; --k) {
            if (pair->IsBlockResolved(k))
                continue;
            int first = 0, last = 0;
            if (!GetBlockRowRange(p, k, first, last))
                continue;
            for (int row = last; row >= first; --row)
                rows.push_back(row);
        }
    }
    return rows;
}

template <class Action>
int CCodeMergeDoc::ForEachRowWithSameChange(int firstRow, int count, Action action)
{
    int found = 0;
    // The changes to look for are taken before anything is done, since every copy
    // moves the rows after it.
    std::vector<TChangeRecord> wanted;
    for (int row = firstRow; row < firstRow + count; ++row) {
        int p = -1, k = -1;
        TChangeRecord record;
        if (FindBlockAtRow(row, p, k) && FillChangeRecord(row, record) && record.HoldsChange())
            wanted.push_back(record);
    }
    for (const TChangeRecord& change : wanted) {
        // Last row first: a copy changes the rows after it, never those before.
        for (int row : CollectUnresolvedRows()) {
            TChangeRecord record;
            if (FillChangeRecord(row, record) && record.HoldsChange() && record == change) {
                action(row);
                ++found;
            }
        }
    }
    return found;
}

int CCodeMergeDoc::ApplySameChanges(bool toRight, int firstRow, int count)
{
    CWaitCursor wait;
    m_bSameChangeBusy = true;
    const int copied = ForEachRowWithSameChange(
        firstRow, count, [&](int row) { CopyToOtherSide(toRight, COPY_RANGE_SELECTION_OR_CARET, row); });
    m_bSameChangeBusy = false;
    return copied;
}

void CCodeMergeDoc::IgnoreSameChanges(int firstRow, int count)
{
    CWaitCursor wait;
    ForEachRowWithSameChange(firstRow, count, [&](int row) { IgnoreRow(row); });
}

void CCodeMergeDoc::IgnoreAllSameChangesCommand()
{
    IgnoreAllSameChangesAt(m_pViews[0] ? m_pViews[0]->GetCursorPos().y : -1);
}

void CCodeMergeDoc::IgnoreAllSameChangesAt(int row)
{
    int first = -1, count = 0;
    int p = -1, k = -1, last = -1;
    if (row >= 0 && FindBlockAtRow(row, p, k) && GetBlockRowRange(p, k, first, last))
        count = last - first + 1;
    if (first < 0 || count < 1) {
        dyvex::AppMessageBox(L"Please specify some lines to do ignore.", MB_OK);
        return;
    }
    IgnoreSameChanges(first, count);
    InvalidateVisibleLinesInViews();
}

void CCodeMergeDoc::IgnoreRow(int row)
{
    m_pLeft->IgnoreScreenLine(row);
    UpdateLinesGraph(row, row, row);
}
