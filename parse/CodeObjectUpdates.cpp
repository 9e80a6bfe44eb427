// Keeping the code-object tree in step with the edits of its buffer: the edited
// object, its following siblings and its ancestors move; per-line hashes follow the
// lines; the header and name of the sections whose header lines changed are built
// again. Also the two parses into an existing tree.
//
// The walks up the tree are loops: the nesting depth comes from the parsed text.
#include <algorithm>
#include <exception>
#include <thread>

#include "parse/CodeObject.h"

namespace {

bool IsBefore(CPoint a, CPoint b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// Every object from the given one up to the root keeps one hash per line: the lines
// of an edit change in the ancestors as much as in the edited object. The entries
// follow the change of the line count at the edit line, and the lines the edit
// touched are hashed again.
void RefreshHashesUpwards(CCodeObject* from, const ICodeLineSource& buffer, int absoluteLine, int delta)
{
    for (CCodeObject* object = from; object; object = object->GetParent())
        object->RefreshLineHashesAt(buffer, absoluteLine, delta);
}

} // namespace

void CCodeObject::RefreshLineHashesAt(const ICodeLineSource& buffer, int absoluteLine, int delta)
{
    NoteTreeEdit();
    if (!HasLineHashes() || absoluteLine < 0)
        return;
    const int count = std::max(GetLineCount(), 0);
    const int relative = absoluteLine - GetAbsoluteLine(0);
    const int change = count - m_lineHashes.GetCount();
    if (change != 0)
        m_lineHashes.Change(relative, change);
    const int first = std::max(relative, 0);
    const int last = std::min(relative + std::max(delta, 0), count - 1);
    DWORD accumulator = 0;
    if (first <= last)
        HashLines(buffer, first, last, accumulator, true, false);
}

void CCodeObject::ShiftPositions(int delta, bool outerStart, bool bodyStart, bool outerEnd, bool bodyEnd)
{
    NoteTreeEdit();
    if (outerStart)
        m_start.y += delta;
    if (outerEnd)
        m_end.y += delta;
    // A plain object has no body range: it reads as the outer one and ignores a new
    // value.
    if (bodyStart) {
        const CPoint body = GetStartPosition(false);
        SetStartPosition(CPoint(body.x, std::max(body.y + delta, 0)), false);
    }
    if (bodyEnd) {
        const CPoint body = GetEndPosition(false);
        SetEndPosition(CPoint(body.x, std::max(body.y + delta, 0)), false);
    }
}

void CCodeObject::ShiftChildrenFrom(int absoluteLine, int delta)
{
    if (m_children.empty() || delta == 0)
        return;
    const int base = GetAbsoluteLine(0);
    // Lines removed take the children after them up; the children inside a removed
    // range are the caller's to drop.
    const int from = delta > 0 ? absoluteLine : absoluteLine - delta;
    for (CCodeObject* child : m_children) {
        if (!child || base + child->m_start.y < from)
            continue;
        child->m_start.y += delta;
        child->m_end.y += delta;
    }
}

void CCodeObject::ShiftLines(int absoluteLine, int delta, bool takeFollowing)
{
    NoteTreeEdit();
    if (delta == 0)
        return;
    const int count = std::max(GetLineCount(), 0);
    const int absoluteEnd = GetAbsoluteLine(count - 1);
    int relative = absoluteLine - GetAbsoluteLine(0);
    // Line breaks typed at the end of the line above the object: the lines they make
    // are the object's first lines (the undo of a deletion that joined its first line
    // onto the line above).
    if (relative == -1 && delta > 0) {
        relative = 0;
        absoluteLine += 1;
    }
    // A line outside the object: nothing of it moves but, for lines added right after
    // its last line, its end character (those lines are the parent's).
    if (relative < 0 || relative > count || (delta < 0 && relative >= count))
        return;
    if (absoluteLine > absoluteEnd && !(takeFollowing && delta > 0 && relative == count)) {
        m_end.x = 0;
        return;
    }
    // An object never loses more lines than it has.
    const int change = delta < 0 ? -std::min(-delta, count - relative) : delta;
    if (HasLineHashes())
        m_lineHashes.Change(relative, change);
    ShiftChildrenFrom(absoluteLine, delta);
    const bool body = IsAtOrBeforeBodyStart(CPoint(0, absoluteLine));
    ShiftPositions(change, false, body, true, true);
}

void CCodeObject::UpdateEndCharacter(const ICodeLineSource& buffer)
{
    if (m_end.y >= 0)
        m_end.x = buffer.GetLineLength(GetAbsoluteLine(GetLineCount() - 1));
}

void CCodeObject::FollowBodyStart(CPoint oldBody, CPoint editStart, CPoint editEnd, bool inserted)
{
    // Where the edit took the text that stood at the old body start (the section's
    // opening brace): the body start stays on that brace, never above the outer start.
    CPoint moved = oldBody;
    if (inserted) {
        if (IsBefore(oldBody, editStart))
            moved = oldBody;
        else if (oldBody.y == editStart.y)
            moved = CPoint(editEnd.x + oldBody.x - editStart.x, editEnd.y);
        else
            moved = CPoint(oldBody.x, oldBody.y + editEnd.y - editStart.y);
    } else {
        if (!IsBefore(editStart, oldBody))
            moved = oldBody;
        else if (IsBefore(oldBody, editEnd))
            moved = editStart;
        else if (oldBody.y == editEnd.y)
            moved = CPoint(editStart.x + oldBody.x - editEnd.x, editStart.y);
        else
            moved = CPoint(oldBody.x, oldBody.y - (editEnd.y - editStart.y));
    }
    const int outerStart = GetAbsoluteLine(0);
    if (moved.y < outerStart)
        moved = CPoint(0, outerStart);
    SetStartPosition(CPoint(moved.x, moved.y - outerStart), false);
}

int CCodeObject::OnTextInserted(ICodeEditSource& buffer, CPoint start, CPoint end, bool applied, bool propagate)
{
    NoteTreeEdit();
    CountEdit(applied);
    const int delta = end.y - start.y;
    const CPoint oldBody = GetOuterStart(false);
    const bool hasBody = oldBody != GetOuterStart(true);
    const bool bodyEndOnEndLine = GetOuterEnd(false).y == GetOuterEnd(true).y;
    if (delta > 0)
        ShiftLines(start.y, delta);
    const int endLength = buffer.GetLineLength(GetAbsoluteLine(GetLineCount() - 1));
    m_end.x = endLength;
    if (bodyEndOnEndLine) {
        const CPoint bodyEnd = GetEndPosition(false);
        SetEndPosition(CPoint(endLength, bodyEnd.y), false);
    }
    if (hasBody)
        FollowBodyStart(oldBody, start, end, true);
    const int base = GetAbsoluteLine(0);
    const int first = std::max(start.y - base, 0);
    const int last = std::min(end.y - base - (buffer.IsInsertingIntoGap() ? 1 : 0), GetLineCount() - 1);
    DWORD accumulator = 0;
    if (first <= last)
        HashLines(buffer, first, last, accumulator, true, false);
    if (propagate) {
        PropagateEdit(&buffer, start.y, delta, true);
        RefreshHashesUpwards(m_pParent, buffer, start.y, delta);
    }
    return delta;
}

int CCodeObject::OnTextDeleted(ICodeEditSource& buffer, CPoint start, CPoint end, bool applied, bool propagate)
{
    NoteTreeEdit();
    CountEdit(applied);
    int delta = 0;
    const CPoint oldBody = GetOuterStart(false);
    const bool hasBody = oldBody != GetOuterStart(true);
    if (start.x == 0 && end.x == 0) {
        // Whole lines went; what is left needs no new hash.
        delta = end.y - start.y;
        ShiftLines(start.y, -delta);
    } else {
        if (start.y != end.y) {
            // The lines after the first are gone; the rest of the last joined the first.
            delta = end.y - start.y;
            ShiftLines(start.y + 1, -delta);
        }
        if (!IsBefore(start, GetOuterStart(true))) {
            DWORD accumulator = 0;
            HashLineText(start.y - GetAbsoluteLine(0), buffer.GetLineText(start.y), accumulator, true, false,
                         buffer.GetLineLength(start.y));
        }
    }
    if (hasBody)
        FollowBodyStart(oldBody, start, end, false);
    if (propagate) {
        PropagateEdit(&buffer, start.y, -delta, true);
        RefreshHashesUpwards(m_pParent, buffer, start.y, -delta);
    }
    return delta;
}

int CCodeObject::OnLinesInserted(ICodeEditSource& buffer, int firstLine, int lastLine, const int* exactHashes,
                                 const int* normalisedHashes, bool applied, bool propagate, bool takeFollowing)
{
    NoteTreeEdit();
    const int count = lastLine - firstLine + 1;
    if (count <= 0)
        return 0;
    CountEdit(applied);
    const CPoint oldBody = GetOuterStart(false);
    const bool hasBody = oldBody != GetOuterStart(true);
    const bool appended = takeFollowing && firstLine == GetAbsoluteLine(GetLineCount() - 1) + 1;
    ShiftLines(firstLine, count, takeFollowing);
    if (appended)
        UpdateEndCharacter(buffer);
    if (hasBody)
        FollowBodyStart(oldBody, CPoint(0, firstLine), CPoint(0, lastLine + 1), true);
    const int relative = firstLine - GetAbsoluteLine(0);
    if (exactHashes && normalisedHashes) {
        // A redo or a copy from the other side already knows the lines' hashes; which
        // hasher gave them is not known here.
        m_pHashedBy = nullptr;
        for (int i = 0; i < count; ++i) {
            SetLineHash(relative + i, static_cast<DWORD>(normalisedHashes[i]), false);
            SetLineHash(relative + i, static_cast<DWORD>(exactHashes[i]), true);
        }
    } else {
        DWORD accumulator = 0;
        HashLines(buffer, std::max(relative, 0), std::min(relative + count - 1, GetLineCount() - 1), accumulator,
                  true, false);
    }
    if (propagate) {
        PropagateEdit(&buffer, firstLine, count, true);
        RefreshHashesUpwards(m_pParent, buffer, firstLine, count);
    }
    return count;
}

int CCodeObject::OnLinesDeleted(ICodeEditSource& buffer, int firstLine, int lastLine, bool applied, bool propagate)
{
    NoteTreeEdit();
    const int count = lastLine - firstLine + 1;
    if (count <= 0)
        return 0;
    CountEdit(applied);
    const CPoint oldBody = GetOuterStart(false);
    const bool hasBody = oldBody != GetOuterStart(true);
    ShiftLines(firstLine, -count);
    UpdateEndCharacter(buffer);
    if (hasBody)
        FollowBodyStart(oldBody, CPoint(0, firstLine), CPoint(0, lastLine + 1), false);
    if (propagate) {
        // Whole lines: the ancestors move, but no header is built again.
        PropagateEdit(&buffer, firstLine, -count, false);
        RefreshHashesUpwards(m_pParent, buffer, firstLine, -count);
    }
    return count;
}

void CCodeObject::RebuildHeaderFromBuffer(ICodeEditSource& buffer)
{
    std::vector<CString> texts;
    buffer.CollectLineTexts(GetOuterStart(true).y, GetOuterStart(false).y, texts);
    RebuildHeaderAndName(texts);
}

void CCodeObject::PropagateEdit(ICodeEditSource* buffer, int absoluteLine, int delta, bool rebuildHeaders)
{
    NoteTreeEdit();
    const bool rebuild = rebuildHeaders && buffer && absoluteLine >= 0;
    for (CCodeObject* object = this;;) {
        if (rebuild && object->m_kind == COK_NAMED_SECTION)
            object->RebuildHeaderFromBuffer(*buffer);
        CCodeObject* parent = object->m_pParent;
        if (delta == 0 || !parent)
            return;
        const int index = IndexOfChildByPosition(object, parent->m_children);
        if (rebuild && index == 0) {
            // An edit in the first child may lie in the parent's header lines.
            if (parent->IsAtOrBeforeBodyStart(CPoint(0, absoluteLine)))
                parent->ShiftPositions(delta, false, true, false, false);
            parent->RebuildHeaderFromBuffer(*buffer);
        }
        const int size = static_cast<int>(parent->m_children.size());
        for (int i = index + 1; i < size; ++i) {
            CCodeObject* sibling = parent->m_children[static_cast<std::size_t>(i)];
            if (sibling)
                sibling->ShiftPositions(delta, true, false, true, false);
        }
        parent->ShiftPositions(delta, false, false, true, true);
        object = parent;
    }
}

void CCodeObject::ShiftFollowing(int firstChild, ICodeEditSource* buffer, int absoluteLine, int delta,
                                 bool rebuildHeaders)
{
    NoteTreeEdit();
    const int size = static_cast<int>(m_children.size());
    for (int i = std::max(firstChild, 0); i < size; ++i) {
        CCodeObject* child = m_children[static_cast<std::size_t>(i)];
        // Body positions are relative to the child's own outer start and stay.
        if (child)
            child->ShiftPositions(delta, true, false, true, false);
    }
    ShiftPositions(delta, false, false, true, true);
    PropagateEdit(buffer, absoluteLine, delta, rebuildHeaders);
}

bool CCodeObject::Reparse(ICodeEditSource& buffer, const std::function<void()>& meanwhile)
{
    if (m_start == m_end) {
        if (meanwhile)
            meanwhile();
        return false;
    }
    TCodeObjectVector objects;
    auto dropObjects = [&objects] {
        for (CCodeObject* object : objects)
            delete object;
        objects.clear();
    };
    std::exception_ptr taskFailure;
    std::thread task;
    if (meanwhile)
        task = std::thread([&meanwhile, &taskFailure] {
            try {
                meanwhile();
            } catch (...) {
                taskFailure = std::current_exception();
            }
        });
    bool parsed = false;
    try {
        parsed = buffer.ParseLineRange(GetAbsoluteLine(0), GetAbsoluteLine(GetLineCount() - 1), objects);
    } catch (...) {
        // The caller reports the failure; what the parse made so far is not kept.
        if (task.joinable())
            task.join();
        dropObjects();
        throw;
    }
    if (task.joinable())
        task.join();
    if (taskFailure) {
        dropObjects();
        std::rethrow_exception(taskFailure);
    }
    if (!parsed) {
        dropObjects();
        return false;
    }
    // What the object held before is replaced by the new parse.
    DestroyChildren();
    m_children = std::move(objects);
    AttachChildren(m_children, true, true, true);
    ComputeChildKeys(m_children, 0, buffer);
    return true;
}

void CCodeObject::GetNewChildPath(int absoluteLine, std::vector<int>& path) const
{
    path.clear();
    for (const CCodeObject* object = this; object->m_pParent; object = object->m_pParent)
        path.push_back(IndexOfChildByPosition(object, object->m_pParent->m_children));
    path.push_back(0);
    std::reverse(path.begin(), path.end());
    const int base = GetAbsoluteLine(0);
    const auto found = std::partition_point(m_children.begin(), m_children.end(), [&](const CCodeObject* child) {
        return base + child->m_start.y < absoluteLine;
    });
    path.push_back(static_cast<int>(found - m_children.begin()));
}

int CCodeObject::InsertChildrenAtPath(const std::vector<int>& path, int depth, const TCodeObjectVector& newObjects,
                                      ICodeEditSource& buffer)
{
    NoteTreeEdit();
    depth = std::max(depth, 1);
    CCodeObject* at = this;
    const int last = static_cast<int>(path.size()) - 1;
    // The new lines stand before the line where the first new object starts: a child
    // that started on that line now follows them, so they are its sibling before it,
    // never its children, though the path found at that line leads into it.
    int insertedAt = -1;
    for (const CCodeObject* object : newObjects)
        if (object && insertedAt < 0)
            insertedAt = object->GetOuterStart(true).y;
    // A path that names no child any more ends at the deepest object it reaches.
    while (depth < last) {
        const int index = path[static_cast<std::size_t>(depth)];
        if (index < 0 || index >= static_cast<int>(at->m_children.size()) || !at->m_children[index])
            break;
        const CCodeObject* child = at->m_children[static_cast<std::size_t>(index)];
        if (insertedAt >= 0 && child->GetOuterStart(true).y >= insertedAt)
            break;
        at = at->m_children[static_cast<std::size_t>(index)];
        ++depth;
    }
    const int size = static_cast<int>(at->m_children.size());
    const int index = depth <= last ? std::clamp(path[static_cast<std::size_t>(depth)], 0, size) : size;
    at->AttachChildren(newObjects, true, true, true);
    at->ComputeChildKeys(newObjects, index, buffer);
    int total = 0;
    int k = index;
    int firstLine = -1;
    for (CCodeObject* object : newObjects) {
        if (!object)
            continue;
        if (firstLine < 0)
            firstLine = object->GetOuterStart(true).y;
        total += object->GetLineCount();
        at->InsertChildAt(k, object);
        if (k < at->m_childKeys.GetCount())
            at->m_childKeys.Set(k, static_cast<int>(object->m_nameKey));
        ++k;
    }
    at->ShiftFollowing(k, nullptr, -1, total, false);
    RefreshHashesUpwards(at, buffer, firstLine, total);
    return total;
}
