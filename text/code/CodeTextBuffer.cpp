#include "text/code/CodeTextBuffer.h"

#include <algorithm>
#include <cwchar>

#include "diff/ObjectPair.h"
#include "settings/AppServices.h"
#include "text/Undo.h"

bool SplitTextIntoLines(LPCWSTR text, CStringArray& lines)
{
    lines.RemoveAll();
    if (!text || !*text)
        return true;
    const std::size_t length = std::wcslen(text);
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != L'\n')
            continue;
        std::size_t end = i;
        if (end > start && text[end - 1] == L'\r')
            --end;
        lines.Add(CString(text + start, static_cast<int>(end - start)));
        start = i + 1;
        // A CR after the LF belongs to this break unless an LF follows it: that CR
        // opens the next CR LF.
        if (start < length && text[start] == L'\r' && (start + 1 >= length || text[start + 1] != L'\n'))
            ++start;
        i = start - 1;
    }
    if (start < length)
        lines.Add(CString(text + start, static_cast<int>(length - start)));
    return true;
}

CCodeTextBuffer::CCodeTextBuffer(IBufferDocument* document) : CBaseTextBufferEx(document) {}

void CCodeTextBuffer::UpdateViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                  int line)
{
    if (line >= GetScreenLineCount())
        line = GetScreenLineCount() - 1;
    if (m_pDocument)
        m_pDocument->UpdateBufferViews(source, context, flags, point, line);
    else
        CBaseTextBuffer::UpdateViews(source, context, flags, point, line);
}

CBaseTextBufferEx* CCodeTextBuffer::GetOtherBuffer() const
{
    if (!m_pDocument)
        return nullptr;
    return dynamic_cast<CCodeTextBuffer*>(m_pDocument->GetBuffer(1 - m_nSide));
}

bool CCodeTextBuffer::InsertText(CPoint start, LPCWSTR text, CPoint& end, TAddUndo addUndo, TEditFlag edit,
                                 TUpdateViews update)
{
    if (start.y < 0 || start.y >= GetScreenLineCount() || !text)
        return false;
    const bool applied = edit == TEditFlag::Edit;
    CPoint textStart;
    int nextTextLine = 0;
    bool intoGap = false;
    if (!m_pDocument || m_pDocument->GetRootPair() || !EmptiesCompareWithoutPairs()) {
        ScreenPointToTextPoint(start, textStart, false);
        int unused = -1;
        FindTextLinesInScreenRange(start.y, -1, nextTextLine, unused, true);
        if (nextTextLine < 0)
            nextTextLine = GetTextLineCount();
        intoGap = textStart.y < 0;
    } else {
        // An empty compare: both sides start again from nothing.
        FreeAll(false);
        if (CBaseTextBufferEx* other = GetOtherBuffer())
            other->FreeAll(false);
        nextTextLine = 0;
        intoGap = true;
    }

    if (intoGap) {
        SetInsertingIntoGap(true);
        CStringArray pieces;
        SplitTextIntoLines(text, pieces);
        int lastLine = -1;
        // The split already left out the empty piece after a final line break; a
        // second skip would drop a blank line that was typed.
        if (pieces.GetSize() == 0 || !InsertLinesAt(nextTextLine, pieces, lastLine, edit, false)) {
            SetInsertingIntoGap(false);
            return false;
        }
        textStart = CPoint(0, nextTextLine);
        const CPoint textEnd(0, lastLine + 1);
        end = CPoint(pieces[pieces.GetSize() - 1].GetLength(), start.y + static_cast<int>(pieces.GetSize()) - 1);
        SyncTextInserted(start, end, textStart, textEnd, applied, true);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(1, start, end, text);
        const int lastScreen = TextLineToScreenLine(lastLine);
        const CString& lastPiece = pieces[pieces.GetSize() - 1];
        if (pieces.GetSize() > 1 || !lastPiece.IsEmpty())
            end = CPoint(lastPiece.GetLength(),
                         lastScreen >= 0 ? lastScreen : start.y + static_cast<int>(pieces.GetSize()) - 1);
        else
            end = CPoint(0, (lastScreen >= 0 ? lastScreen : start.y) + 1);
    } else {
        SetInsertingIntoGap(false);
        CPoint textEnd;
        if (!InsertTextAt(textStart, text, textEnd, edit))
            return false;
        // The document's hook moves the end to where the edit ends on the screen.
        end = TextPointToScreenPoint(textEnd);
        SyncTextInserted(start, end, textStart, textEnd, applied, true);
        if (addUndo == TAddUndo::Yes)
            AddUndoEdit(1, start, end, text);
    }

    if (update == TUpdateViews::Yes) {
        CInsertContext context(start, end, true);
        context.m_bIntoGap = intoGap;
        UpdateViews(m_pView, &context, start.y == end.y ? 0x101 : 3, end, start.y);
    }
    if (addUndo == TAddUndo::Yes && !m_bModified)
        SetModified(true);
    SetInsertingIntoGap(false);
    return true;
}

void CCodeTextBuffer::ParseLinesIntoTree(int firstLine, int lastLine, std::vector<int>& path,
                                         TCodeObjectVector& objects, const CObjectPair* pair)
{
    objects.clear();
    if (lastLine < firstLine)
        return;
    // The lines of a pair that lost its object (a copy replaced a section's closing
    // line) may lie just past the end of the parent pair's object: by line they would
    // go one level out, beside the pair's parent.
    const CObjectPair* parentPair = pair ? pair->GetParentPair() : nullptr;
    if (const CCodeObject* parent = parentPair ? parentPair->GetObject(m_nSide) : nullptr)
        parent->GetNewChildPath(firstLine, path);
    else
        FindPathAtLine(firstLine, path);
    TCodeObjectVector parsed;
    ParseLineRange(firstLine, lastLine, parsed, GetLanguageRecord());
    const bool none = parsed.empty();
    // Lines no object holds would have no row. A piece of a section that an undo gives back
    // alone (a copy removed the section piece by piece) may parse into less than all its
    // lines, or into several sections: then the lines stand together as plain lines, as
    // they do without a section.
    const bool restoring =
        GetRecordBeingApplied() != nullptr &&
        (parsed.size() > 1 || (parsed.size() == 1 && (parsed.front()->GetOuterStart(true).y != firstLine ||
                                                       parsed.front()->GetOuterEnd(true).y != lastLine)));
    for (CCodeObject* object : parsed)
        delete object;
    if (none || restoring) {
        // Statements without a section of their own.
        objects.push_back(new CCodeObject(COK_LINE_RANGE, CPoint(0, firstLine),
                                          CPoint(GetLineLength(lastLine), lastLine), 0));
        GetRootObject()->InsertChildrenAtPath(path, 1, objects, GetEditSource());
        return;
    }
    ParseInsertedSection(path, firstLine, lastLine, objects);
}

void CCodeTextBuffer::SyncTextInserted(CPoint start, CPoint& end, CPoint textStart, CPoint textEnd, bool applied,
                                       bool propagate)
{
    CObjectPair* pair = GetPairOfLine(start.y, false, false, true);
    // The undo of a deletion gives the text back to the pair the deletion was told to:
    // a line break deleted after a pair went to the pair below it.
    if (CUndoObject* record = GetRecordBeingApplied(); record && m_pDocument && !record->m_displayPath.empty()) {
        CObjectPair* recorded = m_pDocument->GetPairByPath(record->m_displayPath, true);
        if (recorded && recorded->GetObject(m_nSide))
            pair = recorded;
    }
    CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr;
    if (object && textStart.y < object->GetOuterStart(true).y && textEnd.y > textStart.y) {
        // Line breaks typed at the end of the line above the object: the new lines are
        // the object's first lines, and the line above lost its tail to them.
        CObjectPair* holderPair = GetPairOfLine(textStart.y, true, false, false);
        object->OnTextInserted(GetEditSource(), textStart, textEnd, applied, propagate);
        if (CCodeObject* holder = GetCodeObjectOfLine(textStart.y); holder && holder != object)
            holder->RefreshLineHashesAt(GetLineSource(), textStart.y, 0);
        if (!m_pDocument)
            return;
        if (holderPair && holderPair != pair) {
            const int tail = GetLineLength(textEnd.y) - textEnd.x;
            CPoint rowStart(textStart.x, start.y), rowEnd(textStart.x + std::max(tail, 0), start.y);
            m_pDocument->OnTextEdited(false, holderPair, this, textStart, CPoint(rowEnd.x, textStart.y), rowStart,
                                      rowEnd, true);
        }
        int firstRow = pair->GetFirstRow(true);
        int lastRow = firstRow + (textEnd.y - textStart.y) - 1;
        m_pDocument->OnLinesEdited(true, pair, this, textStart.y + 1, textEnd.y, firstRow, lastRow, true);
        end = CPoint(textEnd.x, TextLineToScreenLine(textEnd.y));
        return;
    }
    if (object) {
        object->OnTextInserted(GetEditSource(), textStart, textEnd, applied, propagate);
        ReparseObject(object, pair);
        DemoteNamelessSection(object, pair);
        if (m_pDocument)
            m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
        return;
    }
    const int lastLine = textEnd.y - (IsInsertingIntoGap() ? 1 : 0);
    std::vector<int> path;
    TCodeObjectVector objects;
    ParseLinesIntoTree(textStart.y, lastLine, path, objects, pair);
    if (pair) {
        if (!objects.empty())
            pair->SetObject(m_nSide, objects.front());
        if (m_pDocument)
            m_pDocument->OnTextEdited(true, pair, this, textStart, textEnd, start, end, true);
    } else if (m_pDocument && !objects.empty()) {
        int lastRow = end.y;
        m_pDocument->ApplyToPairPath(1 - m_nSide, start.y, lastRow, path, objects);
        end = CPoint(GetScreenLineLength(lastRow), lastRow);
    }
}

int CCodeTextBuffer::SyncLinesInserted(int& line, int& endLine, int textFirst, int textLast, const CArray<int>* exact,
                                       const CArray<int>* normalised, bool applied, bool propagate)
{
    const int* exactData = exact && exact->GetSize() > textLast - textFirst ? exact->GetData() : nullptr;
    const int* normalisedData =
        normalised && normalised->GetSize() > textLast - textFirst ? normalised->GetData() : nullptr;
    CObjectPair* pair = nullptr;
    if (CUndoObject* record = GetRecordBeingApplied(); record && m_pDocument) {
        // The undo of a deletion: the pair is the one the deletion was made in.
        if (IsUndoingSectionRemoval()) {
            std::vector<int> path;
            TCodeObjectVector objects;
            if (IsUndoingWithOtherSideMissing()) {
                ParseLinesIntoTree(textFirst, textLast, path, objects);
                if (!objects.empty())
                    m_pDocument->ApplyToPairPath(1 - m_nSide, line, endLine, record->m_displayPath, objects);
                return 0;
            }
            pair = m_pDocument->GetPairByPath(record->m_displayPath, true);
            ParseLinesIntoTree(textFirst, textLast, path, objects, pair);
            if (pair && !objects.empty())
                pair->SetObject(m_nSide, objects.front());
        } else {
            pair = m_pDocument->GetPairByPath(record->m_displayPath, true);
            if (CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr)
                object->OnLinesInserted(GetEditSource(), textFirst, textLast, exactData, normalisedData, applied,
                                        propagate);
        }
    } else {
        bool intoGap = IsInsertingIntoGap();
        if (line >= 0 && line < GetScreenLineCount()) {
            pair = m_screenLines[static_cast<std::size_t>(line)].m_pOwner;
            intoGap = intoGap || ScreenLineToTextLine(line) < 0;
        }
        if (CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr) {
            // Lines that fill the pair's gap rows are its object's, also right after its
            // last line (a copy that replaced the section's closing line).
            object->OnLinesInserted(GetEditSource(), textFirst, textLast, exactData, normalisedData, applied,
                                    propagate, intoGap);
        } else if (pair) {
            std::vector<int> path;
            TCodeObjectVector objects;
            ParseLinesIntoTree(textFirst, textLast, path, objects, pair);
            if (!objects.empty())
                pair->SetObject(m_nSide, objects.front());
        }
    }
    if (!pair || !m_pDocument)
        return 0;
    return m_pDocument->OnLinesEdited(true, pair, this, textFirst, textLast, line, endLine, true);
}

int CCodeTextBuffer::SyncLinesDeleted(int& firstLine, int& lastLine, int textFirst, int textLast, bool applied,
                                      bool propagate)
{
    CObjectPair* pair = firstLine >= 0 && firstLine < GetScreenLineCount()
                            ? m_screenLines[static_cast<std::size_t>(firstLine)].m_pOwner
                            : nullptr;
    if (!pair)
        return 0;
    if (CCodeObject* object = pair->GetObject(m_nSide)) {
        object->OnLinesDeleted(GetEditSource(), textFirst, textLast, applied, propagate);
        DropEmptySection(pair, applied);
    }
    if (!m_pDocument)
        return 0;
    return m_pDocument->OnLinesEdited(false, pair, this, textFirst, textLast, firstLine, lastLine, true);
}

void CCodeTextBuffer::SyncTextDeleted(CObjectPair* pair, CPoint& start, CPoint& end, CPoint textStart,
                                      CPoint textEnd, bool applied, bool propagate)
{
    if (IsInsertingIntoGap()) {
        SyncLinesDeleted(start.y, end.y, textStart.y, textEnd.y, applied, propagate);
        return;
    }
    CCodeObject* object = pair ? pair->GetObject(m_nSide) : nullptr;
    if (!object)
        return;
    const bool joinedAbove = textStart.y < object->GetOuterStart(true).y && textEnd.y > textStart.y;
    object->OnTextDeleted(GetEditSource(), textStart, textEnd, applied, propagate);
    DemoteNamelessSection(object, pair);
    if (joinedAbove) {
        // The object's first lines joined the line above: for its pair they are lines
        // gone, for the pair of the line above text added at the end of its line.
        CObjectPair* holderPair = GetPairOfLine(textStart.y, true, false, false);
        if (CCodeObject* holder = GetCodeObjectOfLine(textStart.y); holder && holder != object)
            holder->RefreshLineHashesAt(GetLineSource(), textStart.y, 0);
        DropEmptySection(pair, applied);
        if (!m_pDocument)
            return;
        int firstRow = pair->GetFirstRow(true);
        int lastRow = firstRow + (textEnd.y - textStart.y) - 1;
        m_pDocument->OnLinesEdited(false, pair, this, textStart.y + 1, textEnd.y, firstRow, lastRow, true);
        if (holderPair && holderPair != pair) {
            CPoint rowStart = start, rowEnd(GetLineLength(textStart.y), start.y);
            m_pDocument->OnTextEdited(true, holderPair, this, textStart, CPoint(rowEnd.x, textStart.y), rowStart,
                                      rowEnd, true);
        }
        end = start;
        return;
    }
    DropEmptySection(pair, applied);
    if (m_pDocument)
        m_pDocument->OnTextEdited(false, pair, this, textStart, textEnd, start, end, true);
}

void CCodeTextBuffer::DemoteNamelessSection(CCodeObject*& object, CObjectPair* pair)
{
    // A nameless section that holds sections is left alone: a parse would lift its
    // children into its parent, which an edit inside one line must not do here.
    if (!object || object == GetRootObject() || !object->GetParent() || object->GetKind() != COK_UNNAMED_SECTION ||
        !object->GetName().IsEmpty() || !object->GetChildren().empty())
        return;
    auto* range = new CCodeObject(COK_LINE_RANGE, object->GetOuterStart(true), object->GetOuterEnd(true),
                                  object->GetDepth());
    range->CopyFrom(*object, false, false);
    range->SetName(GLOBAL_BLOCK_NAME);
    ReplaceCodeObject(object, range, pair);
    delete object;
    object = range;
}

bool CCodeTextBuffer::IsAtPairsFirstLine(CPoint point, CObjectPair* pair) const
{
    const int firstRow = pair->GetFirstRow(true);
    if (point.x != 0 || point.y < firstRow)
        return false;
    if (point.y == firstRow)
        return true;
    // Gap rows of this side above it inside the pair do not count.
    int first = -1, last = -1;
    FindTextLinesInScreenRange(firstRow, point.y - 1, first, last, false);
    return first < 0;
}

bool CCodeTextBuffer::DeleteText(CPoint start, CPoint end, TAddUndo addUndo, TEditFlag edit, TUpdateViews update)
{
    if (start == end)
        return true;
    if (start.y < 0 || start.y >= GetScreenLineCount() || end == CPoint(0, 0) || end.y < start.y)
        return false;
    const int lastScreen = GetScreenLineCount() - 1;
    if (end.y > lastScreen)
        end = CPoint(GetScreenLineLength(lastScreen), lastScreen);
    const CPoint givenEnd = end;

    auto ownerOf = [this](int screenLine) -> CObjectPair* {
        return screenLine >= 0 && screenLine < GetScreenLineCount()
                   ? m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner
                   : nullptr;
    };
    CObjectPair* startPair = ownerOf(start.y);
    CObjectPair* endPair = ownerOf(end.y);
    if (startPair != endPair && endPair && IsAtPairsFirstLine(end, endPair)) {
        CCodeObject* object = startPair ? startPair->GetObject(m_nSide) : nullptr;
        CPoint textPoint;
        ScreenPointToTextPoint(start, textPoint, true);
        // A start at the end of the start pair's last line: only the line break after
        // that pair goes, which is the next pair's business. The whole position counts;
        // the character alone would also take a start inside an earlier line.
        const CPoint objectEnd = object ? object->GetOuterEnd(true) : CPoint();
        if (start.x > 0 && object &&
            (textPoint.y > objectEnd.y || (textPoint.y == objectEnd.y && textPoint.x >= objectEnd.x)))
            startPair = endPair; // the row below may still be a gap row of the start pair
        else if (end.x == 0)
            endPair = ownerOf(end.y - 1);
    }
    if (startPair != endPair) {
        // Each part of a cut deletion lies in one pair; one that does not would cut
        // again without end.
        if (m_bCuttingAcrossPairs)
            return false;
        if (!DeletesAcrossPairs()) {
            dyvex::AppMessageBox(L"Please don't delete text in more than one section.", MB_OK);
            return false;
        }
        return DeleteAcrossPairs(startPair, endPair, start, end, addUndo, edit, update);
    }

    CPoint textStart, textEnd;
    ScreenPointToTextPoint(start, textStart, true);
    ScreenPointToTextPoint(end, textEnd, true);
    if (textStart == textEnd)
        return true;
    CString deleted;
    if (!CopyTextRange(textStart, textEnd, deleted))
        return false;
    const bool removed = IsInsertingIntoGap() ? DeleteTextLines(textStart.y, textEnd.y)
                                              : DeleteTextRange(textStart, textEnd, edit);
    if (!removed)
        return false;
    if (addUndo == TAddUndo::Yes)
        AddUndoEdit(0, start, end, deleted);
    SyncTextDeleted(startPair, start, end, textStart, textEnd, edit == TEditFlag::Edit, true);
    if (update == TUpdateViews::Yes) {
        CDeleteContext context(start, end, true);
        // Several lines gone change the line count: the vertical scroll bar follows.
        UpdateViews(m_pView, &context, start.y == givenEnd.y ? 3 : 0x103, start, start.y);
    }
    if (addUndo == TAddUndo::Yes && !m_bModified)
        SetModified(true);
    return true;
}

bool CCodeTextBuffer::DeleteAcrossPairs(CObjectPair* startPair, CObjectPair* endPair, CPoint start, CPoint end,
                                        TAddUndo addUndo, TEditFlag edit, TUpdateViews update)
{
    if (!startPair || !endPair)
        return false;
    std::vector<CObjectPair*> between;
    CObjectPair* pair = startPair->GetNextSectionPair();
    for (; pair && pair != endPair; pair = pair->GetNextSectionPair())
        between.push_back(pair);
    // The walk must meet the end pair; one that runs off the tree deletes nothing.
    if (!pair)
        return false;
    struct TCutting {
        bool& flag;
        ~TCutting() { flag = false; }
    } cutting{m_bCuttingAcrossPairs = true};

    // Each part stays inside its pair: the tail of the start pair up to the end of its
    // last line, the pairs between as whole lines, the head of the end pair, and last
    // the line break that joins what is left of the first and the last, which the end
    // pair takes. Cut this way no part takes lines of a pair it is not told about.
    const int endFirstRow = endPair->GetFirstRow(true);
    // The pairs' rows may show gaps on this side: the tail ends on the start pair's
    // last text line of this side and the join reaches the end pair's first one.
    auto textRowsOf = [this](CObjectPair* of, int& firstRow, int& lastRow) {
        int first = -1, last = -1;
        const int from = of->GetFirstRow(true);
        FindTextLinesInScreenRange(from, std::max(from + of->GetItemCount() - 1, from), first, last, false);
        firstRow = first >= 0 ? TextLineToScreenLine(first) : -1;
        lastRow = last >= 0 ? TextLineToScreenLine(last) : -1;
    };
    int startFirstText = -1, startLastText = -1;
    textRowsOf(startPair, startFirstText, startLastText);
    if (startLastText >= 0) {
        const CPoint tailEnd(GetScreenLineLength(startLastText), startLastText);
        if (start.y < tailEnd.y || (start.y == tailEnd.y && start.x < tailEnd.x))
            if (!DeleteText(start, tailEnd, addUndo, edit, TUpdateViews::No))
                return false;
    }
    for (CObjectPair* middle : between) {
        const int first = middle->GetFirstRow(true);
        if (!DeleteText(CPoint(0, first), CPoint(0, first + middle->GetItemCount()), addUndo, edit,
                        TUpdateViews::No))
            return false;
    }
    const int headFirstRow = endPair->GetFirstRow(true);
    const CPoint headEnd(end.x, end.y - (endFirstRow - headFirstRow));
    if (headEnd != CPoint(0, headFirstRow))
        if (!DeleteText(CPoint(0, headFirstRow), headEnd, addUndo, edit, TUpdateViews::No))
            return false;
    int joinRow = -1, unused = -1, endFirstText = -1;
    textRowsOf(startPair, unused, joinRow);
    textRowsOf(endPair, endFirstText, unused);
    // With no line of this side left on either end there is no line break to join.
    if (joinRow < 0 || endFirstText < 0) {
        if (update == TUpdateViews::Yes)
            UpdateViews(m_pView, nullptr, kUpdateAll, start, start.y);
        return true;
    }
    const CPoint joinStart(std::min(start.x, GetScreenLineLength(joinRow)), joinRow);
    return DeleteText(joinStart, CPoint(0, endFirstText), addUndo, edit, update);
}
