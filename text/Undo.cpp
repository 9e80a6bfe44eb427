/*
 * Plays recorded edits back against a text buffer and keeps that buffer's stack of undo groups.
 * BeginUndoGroup opens a group or reopens the top one, the AddUndo functions append records to it,
 * and FlushUndoGroup puts it on the stack. m_nUndoPosition counts the groups now applied: those
 * below it can be undone, those from it upwards redone. Replays pass TAddUndo::No so that they
 * leave no records of their own. Comparing the position with m_nSavedUndoPosition decides whether
 * the buffer counts as modified.
 */
#include "text/Undo.h"

#include <atomic>

namespace {
// Ids start at 1 because GetUndoGroupId and GetRedoGroupId return 0 for no group. One counter
// serves every group, so ids do not repeat between buffers.
std::atomic<int> g_nextGroupId{1};
} // namespace

bool CUndoObject::Undo(CBaseTextBuffer* buffer, CPoint& point)
{
    // The buffer holds the record for the length of the replay, so that code running inside the
    // edit can ask about it. It is withdrawn before OnRecordUndone.
    buffer->SetRecordBeingApplied(this);
    if (m_nKind == kInsertion)
        ApplyAsDelete(buffer, point, TEditFlag::Undo);
    else
        ApplyAsInsert(buffer, point, TEditFlag::Undo);
    buffer->SetRecordBeingApplied(nullptr);
    buffer->OnRecordUndone(this);
    return true;
}

bool CUndoObject::Redo(CBaseTextBuffer* buffer, CPoint& point)
{
    // Redo repeats the edit in its own direction and as TEditFlag::Edit, where Undo reverses the
    // direction and passes TEditFlag::Undo.
    buffer->SetRecordBeingRedone(this);
    if (m_nKind == kInsertion)
        ApplyAsInsert(buffer, point, TEditFlag::Edit);
    else
        ApplyAsDelete(buffer, point, TEditFlag::Edit);
    buffer->SetRecordBeingRedone(nullptr);
    return true;
}

bool CUndoEdit::ApplyAsDelete(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit)
{
    // The deletion runs under the gap setting that was recorded with the edit; the buffer's own
    // setting comes back afterwards.
    const bool saved = buffer->IsInsertingIntoGap();
    buffer->SetInsertingIntoGap(m_bIntoGap);
    buffer->DeleteText(m_ptStart, m_ptEnd, TAddUndo::No, edit, TUpdateViews::Yes);
    // Tested after the deletion, which may have taken screen lines away. When the start row is
    // gone the caller's point stays as it was.
    if (m_ptStart.y >= 0 && m_ptStart.y < buffer->GetScreenLineCount())
        point = m_ptStart;
    buffer->SetInsertingIntoGap(saved);
    return true;
}

bool CUndoEdit::ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit)
{
    CPoint end;
    buffer->InsertText(m_ptStart, m_text.c_str(), end, TAddUndo::No, edit, TUpdateViews::Yes);
    point = end;
    return true;
}

bool CUndoMerge::ApplyAsDelete(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit)
{
    // The record holds text points but the block call takes screen rows, so both ends are
    // converted while the lines are still there.
    const CPoint start = buffer->TextPointToScreenPoint(m_ptStart);
    const CPoint end = buffer->TextPointToScreenPoint(m_ptEnd);
    buffer->DeleteLineBlock(start.y, end.y, TAddUndo::No, edit, TUpdateViews::Yes);
    point = start;
    return true;
}

bool CUndoMerge::ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag)
{
    // A location given through SetLocation wins. At -1 there is none, and the row is looked up
    // from the text line.
    const int line = m_nFirstLocation >= 0 ? m_nFirstLocation : buffer->TextPointToScreenPoint(m_ptStart).y;
    int endLine = m_nLastLocation;
    // The lines go back where they stood in the file; the rows only tell the pair.
    buffer->SetNextBlockTextLine(m_ptStart.y);
    // Re-inserted lines count as edited whether undone or redone.
    const bool inserted = buffer->InsertLineBlock(line, endLine, m_lines, m_exactHashes.get(),
                                                  m_normalisedHashes.get(), TAddUndo::No, TEditFlag::Edit,
                                                  TUpdateViews::Yes);
    // -1 clears the forced text line, which is meant for this insertion alone.
    buffer->SetNextBlockTextLine(-1);
    point = CPoint(0, endLine);
    return inserted;
}

bool CUndo3WayMerge::ApplyAsInsert(CBaseTextBuffer* buffer, CPoint& point, TEditFlag edit)
{
    // The side must be in place before the insertion because C3WayTextBuffer::SyncLinesInserted
    // decides the new rows with it.
    if (auto* target = dynamic_cast<IResolutionSideTarget*>(buffer))
        target->SetResolutionSide(m_nResolutionSide);
    return CUndoMerge::ApplyAsInsert(buffer, point, edit);
}

CUndoGroup::CUndoGroup(CBaseTextBuffer* buffer, int action)
    : m_nId(g_nextGroupId.fetch_add(1)), m_pBuffer(buffer), m_nAction(action)
{
}

bool CUndoGroup::Undo(CPoint& point)
{
    // Backwards, because a record's points describe the text as the records before it left it:
    // edits A, B, C are undone as C, B, A. The first failure ends the loop.
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        if (!(*it)->Undo(m_pBuffer, point))
            return false;
    }
    return true;
}

bool CUndoGroup::Redo(CPoint& point)
{
    for (auto& record : m_records) {
        if (!record->Redo(m_pBuffer, point))
            return false;
    }
    return true;
}

// --- The buffer's undo stack ---------------------------------------------------------

void CBaseTextBuffer::BeginUndoGroup(int action, bool merge)
{
    // Typing joins the last group when its last edit ended at the caret. Only the top
    // of the stack qualifies: groups above the undo position are about to be dropped.
    if (merge && !m_undo.empty() && !GetOpenUndoGroup() && m_nUndoPosition == static_cast<int>(m_undo.size()) &&
        m_pView) {
        CUndoGroup* last = m_undo.back().get();
        CUndoObject* record = last->GetLastRecord();
        if (record && record->m_ptEnd == m_pView->GetCursorPos()) {
            // No new group is made: m_pOpenGroup stays empty, so FlushUndoGroup has nothing to
            // push and the stack keeps its size.
            m_pReopenedGroup = last;
            return;
        }
    }
    // A begin inside an open group keeps that group and its action.
    if (!GetOpenUndoGroup())
        m_pOpenGroup = std::make_unique<CUndoGroup>(this, action);
}

int CBaseTextBuffer::FlushUndoGroup()
{
    // Redo is no longer possible. When the saved state was among those groups no
    // position of the stack is saved any more.
    if (m_nUndoPosition < static_cast<int>(m_undo.size())) {
        // With five groups, position 3 and saved position 4, groups 3 and 4 go and the saved
        // position becomes -1; a saved position of 2 would stay.
        m_undo.erase(m_undo.begin() + m_nUndoPosition, m_undo.end());
        if (m_nSavedUndoPosition > m_nUndoPosition)
            m_nSavedUndoPosition = -1;
    }
    if (m_pOpenGroup) {
        // The oldest group makes room once the new one would bring the stack to the limit: with a
        // limit of 4 and three groups, one goes and three remain.
        if (static_cast<int>(m_undo.size()) + 1 >= m_nUndoLimit && !m_undo.empty()) {
            m_undo.erase(m_undo.begin());
            // The positions count from the oldest group, which has gone.
            if (m_nSavedUndoPosition > 0)
                --m_nSavedUndoPosition;
            else
                m_nSavedUndoPosition = -1;
        }
        m_undo.push_back(std::move(m_pOpenGroup));
    }
    m_pReopenedGroup = nullptr;
    m_nUndoPosition = static_cast<int>(m_undo.size());
    return m_nUndoPosition;
}

// Forgets the open group's records without reverting the text. A reopened group stays on the
// stack.
void CBaseTextBuffer::DiscardUndoGroup()
{
    m_pOpenGroup.reset();
    m_pReopenedGroup = nullptr;
}

bool CBaseTextBuffer::Undo(CPoint& point)
{
    if (!CanUndo())
        return false;
    // Position 3 means groups 0 to 2 are applied, so group 2 is undone and the position becomes 2.
    --m_nUndoPosition;
    if (!m_undo[static_cast<std::size_t>(m_nUndoPosition)]->Undo(point))
        return false;
    // A saved position of -1 equals no position, so the buffer then counts as modified wherever
    // undo stops.
    SetModified(m_nUndoPosition != m_nSavedUndoPosition);
    return true;
}

bool CBaseTextBuffer::Redo(CPoint& point)
{
    if (!CanRedo())
        return false;
    if (!m_undo[static_cast<std::size_t>(m_nUndoPosition)]->Redo(point))
        return false;
    ++m_nUndoPosition;
    SetModified(m_nUndoPosition != m_nSavedUndoPosition);
    return true;
}

int CBaseTextBuffer::GetUndoGroupId() const
{
    return CanUndo() ? m_undo[static_cast<std::size_t>(m_nUndoPosition - 1)]->GetId() : 0;
}

int CBaseTextBuffer::GetRedoGroupId() const
{
    return CanRedo() ? m_undo[static_cast<std::size_t>(m_nUndoPosition)]->GetId() : 0;
}

void CBaseTextBuffer::ClearUndo()
{
    m_undo.clear();
    m_pOpenGroup.reset();
    m_pReopenedGroup = nullptr;
    m_nUndoLimit = kUndoGroupLimit;
    m_nUndoPosition = 0;
    // Equal positions make the present text the saved state.
    m_nSavedUndoPosition = 0;
}

// Action 1 is an insertion, other values a deletion. Without an open group nothing is recorded.
void CBaseTextBuffer::AddUndoEdit(int action, CPoint start, CPoint end, LPCWSTR text)
{
    CUndoGroup* group = GetOpenUndoGroup();
    if (!group)
        return;
    auto record = std::make_unique<CUndoEdit>();
    record->m_nKind = action == 1 ? CUndoObject::kInsertion : CUndoObject::kDeletion;
    record->m_ptStart = start;
    record->m_ptEnd = end;
    if (text)
        record->m_text = text;
    record->m_bIntoGap = m_bInsertingIntoGap;
    group->Add(std::move(record));
}

void CBaseTextBuffer::AddUndoMerge(int action, int firstLine, int lastLine, const CStringArray& lines,
                                   const CArray<int>* exact, const CArray<int>* normalised)
{
    CUndoGroup* group = GetOpenUndoGroup();
    if (!group)
        return;
    // A three-way record still has its default resolution side here;
    // C3WayTextBuffer::InsertLineBlock fills it in afterwards.
    std::unique_ptr<CUndoMerge> record =
        MakesThreeWayUndoRecords() ? std::make_unique<CUndo3WayMerge>() : std::make_unique<CUndoMerge>();
    record->m_nKind = action == 1 ? CUndoObject::kInsertion : CUndoObject::kDeletion;
    record->m_ptStart = CPoint(0, firstLine);
    record->m_ptEnd = CPoint(0, lastLine);
    const INT_PTR count = std::max(lastLine - firstLine + 1, 0);
    // A null array stays null so that the replay passes null again; otherwise the record gets its
    // own copy, cut to the line count.
    auto copyInts = [count](const CArray<int>* from) {
        std::unique_ptr<CArray<int>> to;
        if (from) {
            to = std::make_unique<CArray<int>>();
            for (INT_PTR i = 0; i < count && i < from->GetSize(); ++i)
                to->Add(from->GetAt(i));
        }
        return to;
    };
    for (INT_PTR i = 0; i < count && i < lines.GetSize(); ++i)
        record->m_lines.Add(lines[i]);
    record->m_exactHashes = copyInts(exact);
    record->m_normalisedHashes = copyInts(normalised);
    group->Add(std::move(record));
}

// Adds to the group's last record, so it has to follow the AddUndoEdit or AddUndoMerge call of the
// same edit. Flags other than 1 are stored as 2.
void CBaseTextBuffer::AddUndoRowInfo(int thisSideRemoved, int otherSideMissing, const std::vector<int>& displayPath,
                                     const std::vector<int>& fullPath)
{
    CUndoGroup* group = GetOpenUndoGroup();
    CUndoObject* record = group ? group->GetLastRecord() : nullptr;
    if (!record)
        return;
    record->m_nThisSideRemoved = thisSideRemoved == 1 ? 1 : 2;
    record->m_displayPath = displayPath;
    record->m_fullPath = fullPath;
    record->m_nOtherSideMissing = otherSideMissing == 1 ? 1 : 2;
}

bool CBaseTextBuffer::IsUndoingSectionRemoval() const
{
    return m_pApplying && m_pApplying->m_nKind == CUndoObject::kDeletion && m_pApplying->m_nThisSideRemoved == 1;
}

bool CBaseTextBuffer::IsUndoingWithOtherSideMissing() const
{
    return m_pApplying && m_pApplying->m_nKind == CUndoObject::kDeletion && m_pApplying->m_nOtherSideMissing == 1;
}
