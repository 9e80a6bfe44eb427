#include "text/code/3WayTextBuffer.h"

#include "diff/3WayObjectPair.h"

C3WayTextBuffer::C3WayTextBuffer(IBufferDocument* document) : CCodeTextBuffer(document) {}

CObjectPair* C3WayTextBuffer::GetPairOfLine(int index, bool asTextLine, bool deepest, bool) const
{
    return CCodeTextBuffer::GetPairOfLine(index, asTextLine, deepest, false);
}

DWORD C3WayTextBuffer::GetLineFlags(int screenLine, bool rowKindOnly)
{
    const DWORD flags = CCodeTextBuffer::GetLineFlags(screenLine, rowKindOnly);
    if (flags != kScreenLineGap)
        return flags;
    const CObjectPair* owner = GetScreenLineInfo(screenLine).m_pOwner;
    return owner && owner->GetRowKind(m_nSide, screenLine) == 4 ? kScreenLineConflictGap : flags;
}

bool C3WayTextBuffer::InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines,
                                      const CArray<int>* exact, const CArray<int>* normalised, TAddUndo addUndo,
                                      TEditFlag edit, TUpdateViews update)
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return false;
    if (!CCodeTextBuffer::InsertLineBlock(screenLine, endLine, lines, exact, normalised, addUndo, edit, update))
        return false;
    CUndoGroup* group = GetOpenUndoGroup();
    if (auto* record = group ? dynamic_cast<CUndo3WayMerge*>(group->GetLastRecord()) : nullptr)
        record->m_nResolutionSide = m_nResolutionSide;
    return true;
}

int C3WayTextBuffer::SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                                       const CArray<int>* normalised, bool applied, bool propagate)
{
    CObjectPair* pair =
        line >= 0 && line < GetScreenLineCount() ? m_screenLines[static_cast<std::size_t>(line)].m_pOwner : nullptr;
    if (!pair)
        return 0;
    const int count = textLast - textFirst + 1;
    const int* exactData = exact && exact->GetSize() >= count ? exact->GetData() : nullptr;
    const int* normalisedData = normalised && normalised->GetSize() >= count ? normalised->GetData() : nullptr;
    if (CCodeObject* object = pair->GetObject(m_nSide)) {
        object->OnLinesInserted(GetEditSource(), textFirst, textLast, exactData, normalisedData, applied, propagate);
    } else {
        std::vector<int> path;
        TCodeObjectVector objects;
        ParseLinesIntoTree(textFirst, textLast, path, objects);
        if (!objects.empty())
            pair->SetObject(m_nSide, objects.front());
    }
    if (endLine < line || endLine - line + 1 < count)
        endLine = line + count - 1;
    if (auto* merge = dynamic_cast<C3WayObjectPair*>(pair))
        for (int row = line; row <= endLine; ++row)
            merge->ResolveConflictRow(row, m_nResolutionSide);
    if (!m_pDocument)
        return 0;
    return m_pDocument->OnLinesEdited(true, pair, this, textFirst, textLast, line, endLine, true);
}

void C3WayTextBuffer::SyncTextInserted(CPoint start, CPoint& end, CPoint textStart, CPoint textEnd, bool applied,
                                       bool propagate)
{
    CObjectPair* pair = GetPairOfLine(start.y, false, false, false);
    if (CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr) {
        object->OnTextInserted(GetEditSource(), textStart, textEnd, applied, propagate);
        ReparseObject(object, pair);
        if (m_pDocument)
            m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
        return;
    }
    const int lastLine = textEnd.y - (IsInsertingIntoGap() ? 1 : 0);
    std::vector<int> path;
    TCodeObjectVector objects;
    ParseLinesIntoTree(textStart.y, lastLine, path, objects);
    // Without a pair the lines only join the tree: no pairs are made here.
    if (!pair)
        return;
    if (!objects.empty())
        pair->SetObject(m_nSide, objects.front());
    if (m_pDocument)
        m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
}
