// Whole-line blocks of a copy or merge and their undo, and the changes of the
// code-object tree that go with them: sections parsed in, re-parsed, replaced and
// dropped.
#include <memory>
#include <utility>

#include "diff/ObjectPair.h"
#include "settings/AppServices.h"
#include "text/Undo.h"
#include "text/code/BaseTextBufferEx.h"

namespace {

constexpr const wchar_t* ONE_SECTION_ONLY_TEXT =
    L"Only can insert one independent section such as one function or class at a time.";

CUndoMerge* LastMergeRecord(const CBaseTextBuffer& buffer)
{
    // Null both without an open undo group and when the group's last record is of another kind;
    // callers then have no location to set.
    CUndoGroup* group = buffer.GetOpenUndoGroup();
    return group ? dynamic_cast<CUndoMerge*>(group->GetLastRecord()) : nullptr;
}

void DestroyObjects(TCodeObjectVector& objects)
{
    for (CCodeObject* object : objects)
        delete object;
    // Emptying the vector matters as much as the deletes, since callers pass it on or hand it back
    // and it would hold dead pointers.
    objects.clear();
}

} // namespace

bool CBaseTextBufferEx::InsertLineBlock(int screenLine, int& endLine, const CStringArray& lines,
                                        const CArray<int>* exact, const CArray<int>* normalised, TAddUndo addUndo,
                                        TEditFlag edit, TUpdateViews update)
{
    // The given line serves one call only. It is taken and reset before any test, so a refused
    // block cannot leave it behind for the next one.
    const int givenLine = std::exchange(m_nNextBlockTextLine, -1);
    // The line count itself is allowed and means after the last line.
    const bool given = givenLine >= 0 && givenLine <= GetTextLineCount();
    // With the text line given, a block may also follow the last screen line.
    if (screenLine < 0 || screenLine > GetScreenLineCount() || (screenLine == GetScreenLineCount() && !given) ||
        lines.GetSize() == 0)
        return false;
    int textLine = givenLine, unused = -1;
    if (!given) {
        FindTextLinesInScreenRange(screenLine, -1, textLine, unused, true);
        if (textLine < 0)
            textLine = GetTextLineCount();
    }
    int lastLine = -1;
    // A refusal here comes before the undo record and the pair synchronisation, so neither has to
    // be taken back.
    if (!InsertLinesAt(textLine, lines, lastLine, edit, false))
        return false;
    if (addUndo == TAddUndo::Yes)
        AddUndoMerge(1, textLine, lastLine, lines, exact, normalised);
    // Both screen lines go in by reference and may come back changed. The base version leaves them
    // as they are, so outside a compare endLine keeps the caller's value.
    SyncLinesInserted(screenLine, endLine, textLine, lastLine, exact, normalised, edit == TEditFlag::Edit, true);
    // Set after the synchronisation, because only then are the rows of the block final.
    if (CUndoMerge* record = LastMergeRecord(*this))
        record->SetLocation(screenLine, endLine);
    if (update == TUpdateViews::Yes) {
        CInsertContext context(CPoint(0, screenLine), CPoint(GetScreenLineLength(endLine), endLine), false);
        UpdateViews(m_pView, &context, screenLine == endLine ? 0x101 : 3, CPoint(0, 0), screenLine);
    }
    // Without addUndo the flag is left alone, and the caller has to see to it.
    if (addUndo == TAddUndo::Yes && !m_bModified)
        SetModified(true);
    return true;
}

bool CBaseTextBufferEx::DeleteLineBlock(int firstScreenLine, int lastScreenLine, TAddUndo addUndo, TEditFlag edit,
                                        TUpdateViews update)
{
    int first = -1, last = -1;
    ScreenRangeToTextRange(firstScreenLine, lastScreenLine, first, last, false);
    CStringArray lines;
    std::unique_ptr<CArray<int>> exact, normalised;
    // The copy must come before the deletion, as the texts and the hashes of the code objects
    // cannot be read afterwards. It also refuses a range of gaps, whose lines are -1, while
    // nothing has changed yet.
    if (!CopyLinesForUndo(first, last, lines, exact, normalised))
        return false;
    if (!DeleteTextLines(first, last))
        return false;
    // The record is made before the synchronisation, so that row information added by
    // DropEmptySection finds it as the group's last record.
    if (addUndo == TAddUndo::Yes)
        AddUndoMerge(0, first, last, lines, exact.get(), normalised.get());
    SyncLinesDeleted(firstScreenLine, lastScreenLine, first, last, edit == TEditFlag::Edit, true);
    if (CUndoMerge* record = LastMergeRecord(*this))
        record->SetLocation(firstScreenLine, lastScreenLine);
    // Deleting the bottom rows can leave the index past the end: with 10 rows left, row 10 becomes
    // 9 for the views. The undo record above keeps the unclamped row.
    if (firstScreenLine >= GetScreenLineCount())
        firstScreenLine = GetScreenLineCount() - 1;
    if (update == TUpdateViews::Yes) {
        CDeleteContext context(CPoint(0, firstScreenLine), CPoint(0, lastScreenLine), false);
        // Several lines gone change the line count: the vertical scroll bar follows.
        UpdateViews(m_pView, &context, firstScreenLine == lastScreenLine ? 3 : 0x103, CPoint(0, firstScreenLine),
                    firstScreenLine);
    }
    if (addUndo == TAddUndo::Yes && !m_bModified)
        SetModified(true);
    return true;
}

void CBaseTextBufferEx::SetModified(bool modified)
{
    CBaseTextBuffer::SetModified(modified);
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(modified);
}

void CBaseTextBufferEx::ParseInsertedSection(const std::vector<int>& path, int firstLine, int lastLine,
                                             TCodeObjectVector& objects)
{
    objects.clear();
    if (!m_pRoot) {
        std::vector<int> unused;
        // Called only to have an empty root made, which the insertion below needs; the path it
        // returns is not used.
        FindPathAtLine(firstLine, unused);
    }
    ParseLineRange(firstLine, lastLine, objects, m_pLanguage);
    if (objects.size() >= 2) {
        // The objects are destroyed before the message appears, so none of them outlives the
        // refusal.
        DestroyObjects(objects);
        dyvex::AppMessageBox(ONE_SECTION_ONLY_TEXT, MB_OK);
        return;
    }
    // The first entry of the path is the root's own 0, so the child indexes begin at 1.
    m_pRoot->InsertChildrenAtPath(path, 1, objects, m_lineSource);
}

// A trial parse that leaves the tree untouched. The caller owns the section returned and can pass
// it to ReplaceObjectsBySection to put it in place.
CCodeObject* CBaseTextBufferEx::ParseSectionOverObjects(int firstLine, int lastLine,
                                                        const std::vector<CCodeObject*>& objects)
{
    if (objects.empty() || !m_pRoot)
        return nullptr;
    // Only pieces that stand alone in the file, without children of their own, are put
    // together again.
    for (const CCodeObject* object : objects)
        if (!object || object->GetParent() != m_pRoot || object->HasChildren())
            return nullptr;
    TCodeObjectVector parsed;
    ParseLineRange(firstLine, lastLine, parsed, m_pLanguage);
    CCodeObject* section = parsed.size() == 1 ? parsed.front() : nullptr;
    bool fits = section && section->GetKind() == COK_NAMED_SECTION && section->GetOuterStart(true).y == firstLine &&
                section->GetOuterEnd(true).y == lastLine;
    // Each section the parse finds inside is one of the pieces. The parse gives the
    // children their lines in the file, before they are made relative to the section.
    for (size_t i = 0; fits && i < section->GetChildren().size(); ++i) {
        const CCodeObject* child = section->GetChildren()[i];
        // The match is asked of the children only. Pieces at 10, 11 to 20 and 21 fit a section
        // whose sole child is 11 to 20; the other two need no counterpart.
        fits = child && std::any_of(objects.begin(), objects.end(), [&](const CCodeObject* object) {
                   return object->GetOuterStart(true).y == child->GetStartPosition(true).y &&
                          object->GetOuterEnd(true).y == child->GetEndPosition(true).y;
               });
    }
    if (!fits) {
        // The section is still in the vector, so this frees it too; on success the vector lets go
        // of the pointer without deleting it.
        DestroyObjects(parsed);
        return nullptr;
    }
    return section;
}

void CBaseTextBufferEx::ReplaceObjectsBySection(const std::vector<CCodeObject*>& objects, CCodeObject* section)
{
    if (objects.empty() || !section || !m_pRoot)
        return;
    // The pieces become the section's children, as the parse of the whole file makes
    // them, its header and closing lines too; they keep their objects, which the pairs
    // of the pieces name. Nothing else moves: the lines are where they were.
    const TCodeObjectVector& children = m_pRoot->GetChildren();
    const auto at = std::find(children.begin(), children.end(), objects.front());
    // Kept as a number because removing the pieces changes the vector and makes the iterator
    // useless. The first piece must therefore be the topmost one.
    const int index = static_cast<int>(at - children.begin());
    const int rootStart = m_pRoot->GetAbsoluteLine(0);
    // Read before AttachChild changes the section's position to one relative to the root.
    const int sectionStart = section->GetStartPosition(true).y;
    std::vector<std::pair<CPoint, CPoint>> places;
    for (CCodeObject* object : objects) {
        // Saved while the piece still hangs under the root, which its position is counted against.
        places.emplace_back(object->GetStartPosition(true), object->GetEndPosition(true));
        m_pRoot->RemoveChild(object);
    }
    // The children the trial parse made give way to the pieces, which would otherwise appear
    // twice.
    section->ClearChildren(true);
    m_pRoot->InsertChildAt(index, section);
    // Attached while it has no children, so the pieces added below get their positions and depth
    // set separately.
    m_pRoot->AttachChild(section, true, true, false, rootStart);
    for (size_t i = 0; i < objects.size(); ++i) {
        CCodeObject* object = objects[i];
        section->AddChild(object);
        const int shift = rootStart - sectionStart;
        object->SetStartPosition(CPoint(places[i].first.x, places[i].first.y + shift), true);
        object->SetEndPosition(CPoint(places[i].second.x, places[i].second.y + shift), true);
        object->SetDepth(section->GetDepth() + 1);
    }
}

void CBaseTextBufferEx::ReparseObject(CCodeObject*& object, CObjectPair* pair)
{
    // The root stands for the whole file: a section typed into lines it holds directly
    // must not take its place, or the tree would become that one section.
    if (!object || object == m_pRoot || !object->GetParent())
        return;
    TCodeObjectVector objects;
    ParseLineRange(object->GetOuterStart(true).y, object->GetOuterEnd(true).y, objects, m_pLanguage);
    CCodeObject* first = objects.empty() ? nullptr : objects.front();
    // Only the first object parsed is considered, and one of the same kind changes nothing, so an
    // object that is already a named section stays.
    if (first && first->GetKind() != object->GetKind() && first->GetKind() == COK_NAMED_SECTION) {
        // Taken out of the vector so that the clean-up at the end does not delete the object now
        // in the tree.
        objects.erase(objects.begin());
        first->CopyFrom(*object, false, false);
        // The old object must still be alive here: its parent and first line tell where the new
        // one belongs.
        ReplaceCodeObject(object, first, pair);
        delete object;
        // The caller's pointer is changed through the reference, as it would otherwise point at
        // the deleted object.
        object = first;
    }
    // Frees the leftovers, or all parsed objects when no replacement took place.
    DestroyObjects(objects);
}

// The old object is only unhooked, not deleted; that stays with the caller, as in ReparseObject.
void CBaseTextBufferEx::ReplaceCodeObject(CCodeObject* oldObject, CCodeObject* newObject, CObjectPair* pair)
{
    if (!oldObject || !newObject)
        return;
    if (!pair)
        pair = GetPairOfLine(oldObject->GetOuterStart(true).y, true, false, false);
    CCodeObject* parent = oldObject->GetParent();
    if (parent) {
        auto& children = const_cast<TCodeObjectVector&>(parent->GetChildren());
        const std::size_t index = static_cast<std::size_t>(IndexOfChildByPosition(oldObject, children));
        // The slot is overwritten in place, so the siblings keep their indexes. A negative index
        // becomes a huge number in the cast, and this one test rejects it as well.
        if (index < children.size())
            children[index] = newObject;
        // The moved children are already relative to the object they came with, so
        // only the new object itself is made relative; its subtree follows in depth
        // and learns its new parent.
        parent->AttachChild(newObject, true, true, false);
        for (CCodeObject* child : newObject->GetChildren())
            if (child)
                child->SetParent(newObject);
    } else if (oldObject == m_pRoot) {
        // Assigned directly, because SetRootObject would delete the old object, which the caller
        // still holds.
        m_pRoot = newObject;
    }
    if (pair) {
        for (int side = 0; side < pair->GetSideCount(); ++side) {
            if (pair->GetObject(side) == oldObject) {
                pair->SetObject(side, newObject);
                break;
            }
        }
    }
}

CObjectPair* CBaseTextBufferEx::GetPairOfLine(int index, bool asTextLine, bool deepest, bool askOther) const
{
    if (index < 0)
        return nullptr;
    CObjectPair* pair = nullptr;
    if (asTextLine) {
        if (index >= GetTextLineCount())
            return nullptr;
        pair = GetLineOwner(index);
    } else {
        if (index >= GetScreenLineCount())
            return nullptr;
        pair = m_screenLines[static_cast<std::size_t>(index)].m_pOwner;
    }
    if (pair) {
        if (!deepest)
            return pair;
        // FindPairAtRow searches by screen row, so a text line is converted first.
        const int row = asTextLine ? pair->LineToRow(m_nSide, index) : index;
        if (CObjectPair* found = pair->FindPairAtRow(row, deepest))
            return found;
    }
    // Reached too when the deepest search finds no pair at the row. The index is passed on
    // unchanged, so a text line then counts in the other buffer's text. The final false keeps the
    // two buffers from asking each other without end. An index past this side's end has already
    // returned null.
    if (askOther)
        if (const CBaseTextBufferEx* other = GetOtherBuffer())
            return other->GetPairOfLine(index, asTextLine, deepest, false);
    return nullptr;
}

void CBaseTextBufferEx::DropEmptySection(CObjectPair* pair, bool applied)
{
    if (!pair)
        return;
    // Both paths are read before the pair loses its object, while they still tell where it stood.
    std::vector<int> displayPath, fullPath;
    pair->GetIndexPath(displayPath, true);
    pair->GetIndexPath(fullPath, false);
    CCodeObject* object = pair->GetObject(m_nSide);
    if (object && object->GetLineCount() <= 0) {
        // Unhooked from its parent before the delete, or the tree would keep a dead child.
        if (CCodeObject* parent = object->GetParent())
            parent->RemoveChild(object);
        // Cleared so that DeleteCodeRoot does not free the same object a second time.
        if (object == m_pRoot)
            m_pRoot = nullptr;
        delete object;
        pair->SetObject(m_nSide, nullptr);
        // The second value is 1 when the other side has no object either, so the emptied pair goes
        // altogether, and 0 when the other side still holds one.
        if (applied)
            AddUndoRowInfo(1, pair->GetObject(GetOtherSideIndex()) == nullptr ? 1 : 0, displayPath, fullPath);
    } else if (applied) {
        // The section still has lines, or this side had no object: nothing was dropped, and both
        // values are 0.
        AddUndoRowInfo(0, 0, displayPath, fullPath);
    }
}
