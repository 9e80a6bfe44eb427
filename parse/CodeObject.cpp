#include "parse/CodeObject.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <string>
#include <utility>

#include "parse/LineHasher.h"
#include "platform/base/FileApi.h"
#include "text/TextFile.h"

CCodeObject::CCodeObject(TCodeObjectKind kind, CPoint start, CPoint end, int depth)
    : m_kind(kind), m_nDepth(depth), m_start(start), m_end(end)
{
}

CCodeObject::CCodeObject(TCodeObjectKind kind, CPoint start, CPoint end, CCodeObject* parent)
    : m_pParent(parent), m_kind(kind), m_nDepth(parent ? parent->m_nDepth + 1 : 0), m_start(start), m_end(end)
{
}

CCodeObject::~CCodeObject()
{
    DestroyChildren();
}

void CCodeObject::DestroyChildren()
{
    // Each object is emptied of its children before it is deleted, so no destructor
    // below here has a child to destroy.
    TCodeObjectVector pending;
    pending.swap(m_children);
    while (!pending.empty()) {
        CCodeObject* object = pending.back();
        pending.pop_back();
        if (!object)
            continue;
        pending.insert(pending.end(), object->m_children.begin(), object->m_children.end());
        object->m_children.clear();
        delete object;
    }
    m_childKeys.Free();
}

void CCodeObject::SetStartPosition(CPoint position, bool outer)
{
    if (outer)
        m_start = position;
}

void CCodeObject::SetEndPosition(CPoint position, bool outer)
{
    if (outer)
        m_end = position;
}

CPoint CCodeObject::GetStartPosition(bool) const
{
    return m_start;
}

CPoint CCodeObject::GetEndPosition(bool) const
{
    return m_end;
}

int CCodeObject::GetAbsoluteLine(int relativeLine) const
{
    int line = relativeLine;
    for (const CCodeObject* object = this; object; object = object->m_pParent)
        line += object->m_start.y;
    return line;
}

CPoint CCodeObject::GetOuterStart(bool) const
{
    return CPoint(m_start.x, GetAbsoluteLine(0));
}

CPoint CCodeObject::GetOuterEnd(bool) const
{
    return CPoint(m_end.x, GetAbsoluteLine(GetLineCount() - 1));
}

bool CCodeObject::IsAtOrBeforeBodyStart(CPoint) const
{
    return false;
}

void CCodeObject::AddChild(CCodeObject* child)
{
    m_children.push_back(child);
    child->m_pParent = this;
}

void CCodeObject::InsertChildAt(int index, CCodeObject* child)
{
    index = std::clamp(index, 0, static_cast<int>(m_children.size()));
    m_children.insert(m_children.begin() + index, child);
    child->m_pParent = this;
}

void CCodeObject::RemoveChild(CCodeObject* child)
{
    const int index = IndexOfChildByPosition(child, m_children);
    if (index >= static_cast<int>(m_children.size()))
        return;
    m_children.erase(m_children.begin() + index);
    if (index < m_childKeys.GetCount())
        m_childKeys.Change(index, -1);
}

void CCodeObject::ClearChildren(bool destroy)
{
    if (destroy)
        DestroyChildren();
    m_children.clear();
    m_childKeys.Free();
}

void CCodeObject::AttachOne(CCodeObject* child, bool setDepth, bool setParent, int parentStartLine,
                            bool depthOfSubtree)
{
    const CPoint outerStart = child->GetStartPosition(true);
    const CPoint outerEnd = child->GetEndPosition(true);
    const CPoint bodyStart = child->GetStartPosition(false);
    const CPoint bodyEnd = child->GetEndPosition(false);
    child->SetStartPosition(CPoint(bodyStart.x, bodyStart.y - outerStart.y), false);
    child->SetEndPosition(CPoint(bodyEnd.x, bodyEnd.y - outerStart.y), false);
    child->SetStartPosition(CPoint(outerStart.x, outerStart.y - parentStartLine), true);
    child->SetEndPosition(CPoint(outerEnd.x, outerEnd.y - parentStartLine), true);
    if (setDepth) {
        if (depthOfSubtree)
            child->SetDepth(m_nDepth + 1);
        else
            child->m_nDepth = m_nDepth + 1;
    }
    if (setParent)
        child->m_pParent = this;
}

void CCodeObject::AttachChild(CCodeObject* child, bool setDepth, bool setParent, bool recurse, int parentStartLine)
{
    if (!child)
        return;
    if (parentStartLine == -1)
        parentStartLine = GetAbsoluteLine(0);
    // Recursing sets the depth of every object as it is reached, so the subtree need
    // not be walked for it at each level.
    AttachOne(child, setDepth, setParent, parentStartLine, !recurse);
    if (!recurse)
        return;
    struct TPending {
        CCodeObject* parent;
        int parentStartLine;
    };
    // A child's absolute start is its parent's plus its now relative start line.
    std::vector<TPending> pending{{child, parentStartLine + child->m_start.y}};
    while (!pending.empty()) {
        const TPending at = pending.back();
        pending.pop_back();
        for (CCodeObject* grandChild : at.parent->m_children) {
            if (!grandChild)
                continue;
            at.parent->AttachOne(grandChild, setDepth, setParent, at.parentStartLine, false);
            pending.push_back({grandChild, at.parentStartLine + grandChild->m_start.y});
        }
    }
}

void CCodeObject::AttachChildren(const TCodeObjectVector& objects, bool setDepth, bool setParent, bool recurse)
{
    const int startLine = GetAbsoluteLine(0);
    // The vector may be this object's own children, which attaching does not change.
    for (CCodeObject* object : objects)
        AttachChild(object, setDepth, setParent, recurse, startLine);
}

void CCodeObject::SetDepth(int depth)
{
    m_nDepth = depth;
    // The parse sets the depth of many sections before they are nested: no list then.
    if (m_children.empty())
        return;
    std::vector<CCodeObject*> pending{this};
    while (!pending.empty()) {
        CCodeObject* object = pending.back();
        pending.pop_back();
        for (CCodeObject* child : object->m_children) {
            if (!child)
                continue;
            child->m_nDepth = object->m_nDepth + 1;
            pending.push_back(child);
        }
    }
}

void CCodeObject::CopyFrom(CCodeObject& source, bool copyKind, bool copyName)
{
    if (&source == this)
        return;
    NoteTreeEdit();
    // What this object owned before is replaced, so it goes first.
    DestroyChildren();
    m_pParent = source.m_pParent;
    m_children = std::move(source.m_children);
    source.m_children.clear();
    m_childKeys = std::move(source.m_childKeys);
    source.m_childKeys.Free();
    m_nDepth = source.m_nDepth;
    m_lineHashes = std::move(source.m_lineHashes);
    source.m_lineHashes.Free();
    m_contentHash = source.m_contentHash;
    m_nameKey = source.m_nameKey;
    m_nEditBalance = source.m_nEditBalance;
    m_pHashedBy = source.m_pHashedBy;
    m_hashEdits = source.m_hashEdits;
    m_hashedFirstLine = source.m_hashedFirstLine;
    m_hashStamp = source.m_hashStamp;
    source.m_pHashedBy = nullptr;
    m_start = source.GetOuterStart(true);
    m_end = source.GetOuterEnd(true);
    if (copyKind)
        m_kind = source.m_kind;
    if (copyName)
        m_strName = source.m_strName;
}

void CCodeObject::MergeChildren(const TCodeObjectVector& newObjects, std::vector<int>& newIndexes,
                                std::vector<int>& oldIndexes)
{
    const TCodeObjectVector oldObjects = m_children;
    const int total = static_cast<int>(newObjects.size() + oldObjects.size());
    m_childKeys.Change(0, static_cast<int>(newObjects.size()));
    // Keys that were never computed for the old children leave the array short of
    // them; it must hold one key per child.
    if (m_childKeys.GetCount() < total)
        m_childKeys.Change(m_childKeys.GetCount(), total - m_childKeys.GetCount());
    m_childKeys.ZeroAll();
    m_children.resize(static_cast<std::size_t>(total));
    std::size_t n = 0, o = 0;
    for (int k = 0; k < total; ++k) {
        const bool takeNew = o == oldObjects.size() ||
                             (n < newObjects.size() && newObjects[n]->m_start.y < oldObjects[o]->m_start.y);
        CCodeObject* taken = takeNew ? newObjects[n++] : oldObjects[o++];
        m_children[k] = taken;
        m_childKeys.Set(k, static_cast<int>(taken->m_nameKey));
        (takeNew ? newIndexes : oldIndexes).push_back(k);
    }
}

void CCodeObject::FindChildPathAtLine(int absoluteLine, std::vector<int>& path) const
{
    const CCodeObject* object = this;
    int base = GetAbsoluteLine(0);
    while (!object->m_children.empty()) {
        const TCodeObjectVector& children = object->m_children;
        const auto found = std::partition_point(children.begin(), children.end(), [&](const CCodeObject* child) {
            return base + child->m_end.y < absoluteLine;
        });
        const int index = static_cast<int>(found - children.begin());
        path.push_back(index);
        if (found == children.end())
            return;
        const CCodeObject* child = *found;
        if (base + child->m_start.y > absoluteLine || child->m_childKeys.GetCount() == 0)
            return;
        base += child->m_start.y;
        object = child;
    }
}

int IndexOfChildByPosition(const CCodeObject* object, const TCodeObjectVector& objects)
{
    const int size = static_cast<int>(objects.size());
    if (!object || size == 0)
        return size;
    const int line = object->GetStartPosition(true).y;
    int low = 0, high = size - 1;
    while (low <= high) {
        if (objects[low] == object)
            return low;
        if (objects[high] == object)
            return high;
        const int middle = low + (high - low) / 2;
        if (middle == low)
            return size;
        if (objects[middle] == object)
            return middle;
        const int middleLine = objects[middle]->GetStartPosition(true).y;
        if (middleLine > line) {
            high = middle - 1;
            ++low;
        } else if (middleLine < line) {
            low = middle + 1;
            --high;
        } else {
            for (int i = middle - 1; i >= 0 && objects[i]->GetStartPosition(true).y == line; --i)
                if (objects[i] == object)
                    return i;
            for (int i = middle + 1; i < size && objects[i]->GetStartPosition(true).y == line; ++i)
                if (objects[i] == object)
                    return i;
            return size;
        }
    }
    return size;
}

void CCodeObject::AllocLineHashes()
{
    FreeLineHashes(true);
    const int count = std::max(GetLineCount(), 0);
    m_lineHashes.Allocate(count);
}

void CCodeObject::FreeLineHashes(bool)
{
    // The arrays own their entries; after a move (CopyFrom) they are already empty,
    // so freeing and forgetting come to the same.
    m_lineHashes.Free();
    m_contentHash = 0;
    m_nameKey = 0;
    m_pHashedBy = nullptr;
}

namespace {
// Edits reach the trees' stored hashes unevenly (an owner's copy of a section's lines
// may lag behind the section's), so stored hashes stand for the text only while no
// edit has touched any tree since they were computed.
std::atomic<unsigned> g_treeEdits{0};
} // namespace

void CCodeObject::NoteTreeEdit()
{
    g_treeEdits.fetch_add(1, std::memory_order_relaxed);
}

void CCodeObject::NoteFreshHashes(const ILineHasher* hasher)
{
    m_pHashedBy = hasher;
    m_hashStamp = hasher ? hasher->GetHashStamp() : 0;
    m_hashEdits = g_treeEdits.load(std::memory_order_relaxed);
    m_hashedFirstLine = GetAbsoluteLine(0);
}

bool CCodeObject::StoredHashesAreCurrent(const ILineHasher* hasher) const
{
    return hasher && hasher == m_pHashedBy && hasher->GetHashStamp() == m_hashStamp &&
           m_hashEdits == g_treeEdits.load(std::memory_order_relaxed);
}

void CCodeObject::NoteStoringHasher(const ILineHasher* hasher)
{
    if (hasher != m_pHashedBy || (hasher && hasher->GetHashStamp() != m_hashStamp))
        m_pHashedBy = nullptr;
}

void CCodeObject::SetLineHash(int relativeLine, DWORD value, bool exact)
{
    if (TLineHashPair* hashes = m_lineHashes.At(relativeLine))
        (exact ? hashes->exact : hashes->normalised) = static_cast<int>(value);
}

DWORD CCodeObject::GetLineHash(int relativeLine, bool exact) const
{
    const TLineHashPair hashes = m_lineHashes.Get(relativeLine);
    return static_cast<DWORD>(exact ? hashes.exact : hashes.normalised);
}

void CCodeObject::CopyLineHashes(int firstLine, int endLine, bool exact, std::uint32_t* out) const
{
    // One call for a diff's whole range rather than one per line; the lines held are read
    // in one loop, any outside them hash as 0.
    const int lo = std::max(firstLine, 0);
    const int hi = std::max(std::min(endLine, m_lineHashes.GetCount()), lo);
    for (int line = firstLine; line < std::min(lo, endLine); ++line)
        out[line - firstLine] = 0;
    const TLineHashPair* hashes = m_lineHashes.Data();
    if (exact) {
        for (int line = lo; line < hi; ++line)
            out[line - firstLine] = static_cast<std::uint32_t>(hashes[line].exact);
    } else {
        for (int line = lo; line < hi; ++line)
            out[line - firstLine] = static_cast<std::uint32_t>(hashes[line].normalised);
    }
    for (int line = std::max(hi, firstLine); line < endLine; ++line)
        out[line - firstLine] = 0;
}

void CCodeObject::HashLineText(int relativeLine, LPCWSTR text, DWORD& accumulator, bool store, bool markEmpty,
                               int length)
{
    const ILineHasher* hasher = GetLineHasher();
    if (!hasher)
        return;
    if (store)
        NoteStoringHasher(hasher);
    HashOneLine(*hasher, relativeLine, text, accumulator, store, markEmpty, length);
}

void CCodeObject::HashOneLine(const ILineHasher& hasher, int relativeLine, LPCWSTR text, DWORD& accumulator,
                              bool store, bool markEmpty, int length)
{
    // An empty line hashes as a line break; a line that starts with a 0 character is
    // not empty.
    if (!text || (length >= 0 ? length == 0 : !*text)) {
        text = L"\n";
        length = 1;
    }
    DWORD norm = 0, exact = 0;
    if (store && markEmpty) {
        // The edits hash again without marking: the stored hashes are the unmarked
        // ones, and only the accumulator sees the mark.
        if (length >= 0)
            hasher.ComputeStoredLineHashesOfLength(text, length, norm, exact, accumulator);
        else
            hasher.ComputeStoredLineHashes(text, norm, exact, accumulator);
    } else if (length >= 0) {
        hasher.ComputeLineHashesOfLength(text, length, norm, exact, accumulator, markEmpty);
    } else {
        hasher.ComputeLineHashes(text, norm, exact, accumulator, markEmpty);
    }
    if (store) {
        m_lineHashes.Set(relativeLine, TLineHashPair{static_cast<int>(norm), static_cast<int>(exact)});
    }
}

void CCodeObject::HashLines(const ICodeLineSource& source, int firstLine, int lastLine, DWORD& accumulator, bool store,
                            bool markEmpty)
{
    const ILineHasher* hasher = GetLineHasher();
    if (!hasher)
        return;
    const int base = GetAbsoluteLine(0);
    // The hasher is looked up and noted once for all the lines.
    if (store && firstLine <= lastLine)
        NoteStoringHasher(hasher);
    // The hashes a compare stores, where the source shows its line records: the hasher
    // takes the lines in one call.
    const std::vector<CLineInfo>* records = store && markEmpty ? source.GetLineStore() : nullptr;
    if (records && firstLine >= 0 && firstLine <= lastLine && lastLine < m_lineHashes.GetCount() &&
        base + firstLine >= 0 && static_cast<size_t>(base + lastLine) < records->size()) {
        hasher->ComputeStoredHashesOfLines(records->data() + base + firstLine, lastLine - firstLine + 1,
                                           m_lineHashes.At(firstLine), accumulator);
        return;
    }
    for (int line = firstLine; line <= lastLine; ++line) {
        HashOneLine(*hasher, line, source.GetLineText(base + line), accumulator, store, markEmpty,
                    source.GetLineLength(base + line));
        hasher->StepOverLineBreak(accumulator, markEmpty);
    }
}

bool CCodeObject::StoredContentHash(const CCodeObject& holder, const ICodeLineSource& source,
                                    DWORD& accumulator) const
{
    const ILineHasher* hasher = GetLineHasher();
    const int count = GetLineCount();
    const int base = GetAbsoluteLine(0);
    const int offset = base - holder.GetAbsoluteLine(0);
    if (!holder.StoredHashesAreCurrent(hasher) || count <= 0 || offset < 0 ||
        offset + count > holder.m_lineHashes.GetCount())
        return false;
    accumulator = 0;
    // Where the source shows its line records, the lines are read from them: a tree
    // walks these lines once for each section that holds them.
    const std::vector<CLineInfo>* records = source.GetLineStore();
    if (records && base >= 0 && static_cast<std::size_t>(base) + static_cast<std::size_t>(count) <= records->size()) {
        const CLineInfo* lines = records->data() + base;
        const TLineHashPair* hashes = holder.m_lineHashes.Data() + offset;
        for (int line = 0; line < count; ++line) {
            int length = 0;
            const LPCWSTR text = StoredLineText(lines[line], length);
            if (!hasher->ContinueContentHashOfLength(static_cast<DWORD>(hashes[line].exact), text, length,
                                                     accumulator))
                return false;
        }
        return true;
    }
    for (int line = 0; line < count; ++line) {
        LPCWSTR text = source.GetLineText(base + line);
        int length = text ? source.GetLineLength(base + line) : 0;
        if (length <= 0) {
            text = L"\n";
            length = 1;
        }
        if (!hasher->ContinueContentHashOfLength(holder.GetLineHash(offset + line, true), text, length, accumulator))
            return false;
    }
    return true;
}

bool CCodeObject::StoredContentHashIsCurrent(const ILineHasher* hasher) const
{
    // Hashes that are still current came with their content hash, unless the object was
    // moved to other lines since.
    return m_lineHashes.GetCount() == GetLineCount() && StoredHashesAreCurrent(hasher) &&
           m_hashedFirstLine == GetAbsoluteLine(0);
}

bool CCodeObject::ContentHashFromStoredLines(const ICodeLineSource& source)
{
    if (m_lineHashes.GetCount() != GetLineCount())
        return false;
    if (StoredContentHashIsCurrent(GetLineHasher()))
        return true;
    DWORD accumulator = 0;
    if (!StoredContentHash(*this, source, accumulator))
        return false;
    m_contentHash = accumulator;
    return true;
}

bool CCodeObject::HashesFromOwner(const CCodeObject& owner, const ICodeLineSource& source)
{
    const ILineHasher* hasher = GetLineHasher();
    const int offset = GetAbsoluteLine(0) - owner.GetAbsoluteLine(0);
    DWORD accumulator = 0;
    if (offset == 0 && GetLineCount() == owner.GetLineCount() && GetLineCount() > 0 &&
        owner.StoredContentHashIsCurrent(hasher)) {
        // The same lines as the owner's (a file without sections is one range over all
        // of it): the content hash is the owner's, with no second pass over the text.
        accumulator = owner.m_contentHash;
    } else if (!StoredContentHash(owner, source, accumulator)) {
        return false;
    }
    // The owner's hashes of these lines are read where the owner keeps them: a file
    // without sections holds them once, not once for the root and once for its range.
    FreeLineHashes(true);
    m_lineHashes.ShareFrom(owner.m_lineHashes, offset, std::max(GetLineCount(), 0));
    NoteFreshHashes(hasher);
    m_contentHash = accumulator;
    m_nameKey = hasher->HashName(m_strName);
    return true;
}

void CCodeObject::ComputeContentHash(const ICodeLineSource& source)
{
    // Each line's characters were hashed when its hashes were stored; going on from
    // those spares a second pass over them.
    if (ContentHashFromStoredLines(source))
        return;
    DWORD accumulator = 0;
    HashLines(source, 0, GetLineCount() - 1, accumulator, false, true);
    m_contentHash = accumulator;
}

void CCodeObject::ComputeHashes(const ICodeLineSource& source)
{
    AllocLineHashes();
    NoteFreshHashes(GetLineHasher());
    DWORD accumulator = 0;
    HashLines(source, 0, GetLineCount() - 1, accumulator, true, true);
    m_contentHash = accumulator;
    const ILineHasher* hasher = GetLineHasher();
    m_nameKey = hasher ? hasher->HashName(m_strName) : 0;
}

void CCodeObject::ComputeHashesFromOwner(const CCodeObject& owner, const ICodeLineSource& source)
{
    if (!HashesFromOwner(owner, source))
        ComputeHashes(source);
}

void CCodeObject::ComputeChildKeys(const TCodeObjectVector& objects, int firstIndex, const ICodeLineSource& source)
{
    struct TPending {
        CCodeObject* owner;
        const TCodeObjectVector* objects;
        int firstIndex;
    };
    // The keys of one object depend only on its own objects, so the subtrees may be
    // done in any order.
    std::vector<TPending> pending{{this, &objects, firstIndex}};
    while (!pending.empty()) {
        const TPending at = pending.back();
        pending.pop_back();
        const int first = std::clamp(at.firstIndex, 0, at.owner->m_childKeys.GetCount());
        at.owner->m_childKeys.Change(first, static_cast<int>(at.objects->size()));
        if (at.owner->m_childKeys.GetCount() == 0)
            continue;
        int k = first;
        for (CCodeObject* object : *at.objects) {
            if (object) {
                // A section's lines are its owner's too, and hashed already when the
                // owner keeps their hashes.
                object->ComputeHashesFromOwner(*at.owner, source);
                at.owner->m_childKeys.Set(k, static_cast<int>(object->m_nameKey));
                pending.push_back({object, &object->m_children, 0});
            }
            ++k;
        }
    }
}

bool CCodeObject::WriteLinesToFile(const ICodeLineSource& source, LPCWSTR path) const
{
    if (!path || !*path)
        return false;
    CTextFile file;
    const bool exists = GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        file.SetFileEncoding(kEncodingUtf16LE);
        if (!file.Open(path, kTextFileAppend))
            return false;
    } else {
        if (!file.Open(path, kTextFileWrite) || !file.WriteBom(kEncodingUtf16LE))
            return false;
        file.SetEncoding(kEncodingUtf16LE);
    }
    const int first = GetAbsoluteLine(0);
    const int last = GetAbsoluteLine(GetLineCount() - 1);
    for (int line = first; line <= last; ++line) {
        const LPCWSTR chars = source.GetLineText(line);
        const int length = chars ? std::max(source.GetLineLength(line), 0) : 0;
        if (length > 0)
            file.Write(chars, length);
        file.Write(L"\r\n", 2);
    }
    if (file.HasWriteError()) {
        file.Abort();
        return false;
    }
    return file.Close();
}
