// The code-object tree: a root over a whole buffer and, below it, the sections the
// code parsers find, nested by containment, with per-line hashes and name keys by
// which the matching engine pairs the sections of two buffers.
//
// A position is (character, line) in a CPoint (x the character, y the line). The
// character is never relative; an object's start and end lines are relative to its
// parent's absolute start line, and absolute for an object without a parent. The code
// parsers build objects with absolute positions, and AttachChild makes them relative.
//
// Every walk over the tree keeps its own stack: the nesting depth comes from the
// parsed text, so no operation recurses by it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "parse/CodeEditSource.h"
#include "parse/CodeIntArray.h"
#include "parse/CodeLineSource.h"
#include "parse/HeaderLineCollector.h"
#include "parse/LineHasher.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"

typedef int TCodeObjectKind;
enum : TCodeObjectKind {
    COK_NAMED_SECTION = 0,
    COK_LINE_RANGE = 1,
    COK_UNNAMED_SECTION = 2,
};

// The declaration kind a grammar parser reports for a section header.
typedef int TSyntaxKind;
enum : TSyntaxKind {
    SK_NONE = 0,
    SK_STATEMENT = 1,       // ended by semicolons
    SK_TYPE = 2,            // "class", "struct", "enum", "union"
    SK_FUNCTION = 3,
    SK_NAMESPACE = 4,
    SK_ARRAY = 5,           // initialised array definition
    SK_CONTROL = 6,         // control statement
    SK_CSS_ID_RULE = 21,
    SK_CSS_SELECTOR_RULE = 22,
    SK_CSHARP_MEMBER = 23,
};

// The name of the root object of a buffer.
inline constexpr const wchar_t* CODE_ROOT_NAME = L"@dvxp%root";
// The name of a section without header lines.
inline constexpr const wchar_t* GLOBAL_BLOCK_NAME = L"%GlobalBlock";

class CCodeObject;
typedef std::vector<CCodeObject*> TCodeObjectVector;

class CCodeObject {
public:
    CCodeObject(TCodeObjectKind kind, CPoint start, CPoint end, int depth);
    // Takes the parent and the depth below it, without joining the parent's children.
    CCodeObject(TCodeObjectKind kind, CPoint start, CPoint end, CCodeObject* parent);
    // Destroys the whole subtree.
    virtual ~CCodeObject();
    CCodeObject(const CCodeObject&) = delete;
    CCodeObject& operator=(const CCodeObject&) = delete;

    // The outer range; sections also have a body range (outer false), which a plain
    // object does not have: it gives the outer range and ignores a new body range.
    virtual void SetStartPosition(CPoint position, bool outer);
    virtual void SetEndPosition(CPoint position, bool outer);
    virtual CPoint GetStartPosition(bool outer) const;
    virtual CPoint GetEndPosition(bool outer) const;
    // Writes the object's lines as UTF-16LE, each ending in "\r\n": a new file starts
    // with a byte-order mark; an existing one is appended to. False for an empty path
    // or a file that cannot be opened or written.
    virtual bool WriteLinesToFile(const ICodeLineSource& source, LPCWSTR path) const;
    // The absolute start and end; a section gives its body range for outer false.
    virtual CPoint GetOuterStart(bool outer) const;
    virtual CPoint GetOuterEnd(bool outer) const;
    // Whether the absolute position lies at or before the body start; false for a
    // plain object.
    virtual bool IsAtOrBeforeBodyStart(CPoint position) const;

    // Finishing a section the code parser made: its header lines, comment header,
    // name and kind, and then its subtree. Nothing for a plain object.
    void ComputeHeader(IHeaderLineCollector* parser, CPoint previousEnd);
    virtual void RebuildHeaderAndName(const std::vector<CString>& headerLines) {}
    virtual void ExtendOverHeaderLines(IHeaderLineCollector* parser, CPoint previousEnd) {}
    // Finishes every child (and their subtrees) and keeps only the sections the
    // compare shows: named types, functions, namespaces, arrays and C# members.
    void FilterChildren(IHeaderLineCollector* parser);
    virtual bool CanHaveChildren() const { return true; }
    // 0 for a plain object.
    virtual TSyntaxKind GetSyntaxKind() const { return SK_NONE; }

    // Names for the compare windows and the matching engine. An object that is not a
    // named section has the scope "Global Scope" and the name "~Unknown~"; a named
    // section is split by the grammar of its language, with the qualified name of a
    // named parent in front of its scope when asked.
    void GetScopeAndName(CString& scope, CString& name, bool withParameters, bool withParentScope) const;
    CString GetDisplayName(bool withParameters) const;
    // The scope (unless global) and the name joined by "::", with parents the named
    // ancestors' qualified names in front.
    CString GetQualifiedName(bool withParents, bool withParameters) const;

    TCodeObjectKind GetKind() const { return m_kind; }
    void SetKind(TCodeObjectKind kind) { m_kind = kind; }
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    int GetDepth() const { return m_nDepth; }
    CCodeObject* GetParent() const { return m_pParent; }
    void SetParent(CCodeObject* parent) { m_pParent = parent; }

    int GetLineCount() const { return m_end.y - m_start.y + 1; }
    int GetAbsoluteLine(int relativeLine) const;
    int ToRelativeLine(int absoluteLine) const { return absoluteLine - GetAbsoluteLine(0); }
    CPoint ToAbsolutePosition(int character, int relativeLine) const
    {
        return CPoint(character, GetAbsoluteLine(relativeLine));
    }

    const TCodeObjectVector& GetChildren() const { return m_children; }
    bool HasChildren() const { return !m_children.empty(); }
    const CCodeIntArray& GetChildKeys() const { return m_childKeys; }

    // Neither touches the child keys.
    void AddChild(CCodeObject* child);
    void InsertChildAt(int index, CCodeObject* child);
    // Takes the child out, with its key, without destroying it; nothing for an object
    // that is not a child.
    void RemoveChild(CCodeObject* child);
    // With destroy, the children are destroyed; without, they belong to whoever took
    // them. The keys go in both cases.
    void ClearChildren(bool destroy);
    // Makes the child's absolute positions relative to this object (the parent start
    // line, -1 for this object's absolute start line) and its body relative to its own
    // outer start; then sets its depth, its parent and, with recurse, attaches its
    // children the same way (recursing callers set the parent).
    void AttachChild(CCodeObject* child, bool setDepth, bool setParent, bool recurse, int parentStartLine = -1);
    void AttachChildren(const TCodeObjectVector& objects, bool setDepth, bool setParent, bool recurse);
    // The depth of this object; every descendant one below its parent.
    void SetDepth(int depth);
    // Takes over the source's parent, children, keys, depth, hashes and edit balance,
    // and its absolute range; kind and name only when asked. The source keeps none of
    // them; the moved children still name the source as parent until attached again.
    void CopyFrom(CCodeObject& source, bool copyKind, bool copyName);
    // Merges the new objects into the children by start line (the old one first on a
    // tie) and rebuilds the keys from the name keys; gives the child index of each new
    // and each old object.
    void MergeChildren(const TCodeObjectVector& newObjects, std::vector<int>& newIndexes, std::vector<int>& oldIndexes);

    // Appends the child indexes that lead to the innermost child holding the absolute
    // line, or to where a new section at that line would go.
    void FindChildPathAtLine(int absoluteLine, std::vector<int>& path) const;
    // The path from the root (0 first) to where a new child of this very object that
    // starts at the absolute line goes: lines that fill a row of a child pair belong to
    // the object of its parent pair, even just past that object's last line.
    void GetNewChildPath(int absoluteLine, std::vector<int>& path) const;

    // Line hashes, per relative line; capacity a multiple of 64 above the line count.
    void AllocLineHashes();
    // Forgets both hash arrays, the content hash and the name key.
    void FreeLineHashes(bool free);
    void SetLineHash(int relativeLine, DWORD value, bool exact);
    DWORD GetLineHash(int relativeLine, bool exact) const;
    // GetLineHash of every relative line of [firstLine, endLine), into out[0], out[1]...
    void CopyLineHashes(int firstLine, int endLine, bool exact, std::uint32_t* out) const;
    int GetLineHashCapacity() const { return m_lineHashes.GetCapacity(); }
    bool HasLineHashes() const { return m_lineHashes.IsAllocated(); }
    // Whether the line hashes are read from storage another object holds too (a
    // section's are its owner's until either changes one).
    bool SharesLineHashes() const { return m_lineHashes.SharesStorage(); }
    // Hashes one line (an empty or null text as "\n") into the accumulator, and with
    // store keeps its hashes at the relative line; length, when known, is the text's
    // (-1: up to its first 0 character). The stored normalised hash of a
    // line left empty by the normalisation does not depend on markEmpty, so a line
    // hashed again after an edit keeps the hash it was first given.
    void HashLineText(int relativeLine, LPCWSTR text, DWORD& accumulator, bool store, bool markEmpty,
                      int length = -1);
    // Hashes the relative lines from first to last, each followed by a line break.
    void HashLines(const ICodeLineSource& source, int firstLine, int lastLine, DWORD& accumulator, bool store,
                   bool markEmpty);
    // From the stored line hashes where the hasher can go on from them, otherwise from
    // the characters.
    void ComputeContentHash(const ICodeLineSource& source);
    // Line hashes, content hash and name key.
    void ComputeHashes(const ICodeLineSource& source);
    // The same, copied from the owner's stored hashes of these lines where they are
    // still current (no second pass over the characters), else hashed.
    void ComputeHashesFromOwner(const CCodeObject& owner, const ICodeLineSource& source);
    // Inserts a key for each of the objects at the index and fills them from the
    // objects' hashes, and the keys of their subtrees likewise.
    void ComputeChildKeys(const TCodeObjectVector& objects, int firstIndex, const ICodeLineSource& source);

    // --- Keeping the tree in step with edits (CodeObjectUpdates.cpp) -----------------
    // Called on the innermost object holding the edited lines, with absolute buffer
    // positions. applied is false for an undone edit; propagate moves the following
    // siblings and the ancestors too. Each gives the number of lines (or line breaks)
    // added or removed.
    int OnTextInserted(ICodeEditSource& buffer, CPoint start, CPoint end, bool applied, bool propagate);
    int OnTextDeleted(ICodeEditSource& buffer, CPoint start, CPoint end, bool applied, bool propagate);
    // Lines inserted right after the last line are the parent's, unless takeFollowing
    // says they are this object's (lines copied into the rows the object's pair shows).
    int OnLinesInserted(ICodeEditSource& buffer, int firstLine, int lastLine, const int* exactHashes,
                        const int* normalisedHashes, bool applied, bool propagate, bool takeFollowing = false);
    int OnLinesDeleted(ICodeEditSource& buffer, int firstLine, int lastLine, bool applied, bool propagate);
    // This object's own change for delta lines added (or removed) at the absolute line.
    void ShiftLines(int absoluteLine, int delta, bool takeFollowing = false);
    // Adds the delta to the line of each chosen position; body lines stay at 0 or more.
    void ShiftPositions(int delta, bool outerStart, bool bodyStart, bool outerEnd, bool bodyEnd);
    // The end character becomes the length of the end line.
    void UpdateEndCharacter(const ICodeLineSource& buffer);
    // The named section's header and name follow the edit; the following siblings and
    // the ancestors move by the delta.
    void PropagateEdit(ICodeEditSource* buffer, int absoluteLine, int delta, bool rebuildHeaders);
    // Moves the children from the index on, and this object's end, by the delta; then
    // goes on with this object's own siblings and ancestors.
    void ShiftFollowing(int firstChild, ICodeEditSource* buffer, int absoluteLine, int delta, bool rebuildHeaders);
    // Parses the object's lines into its children with their hashes and keys. False
    // for an object whose start is its end, or a failed parse. A task given runs on a
    // worker thread while the lines are parsed, and has ended before the keys are made
    // (the root's own line hashes, which the parse does not read): what it throws is
    // thrown here.
    bool Reparse(ICodeEditSource& buffer, const std::function<void()>& meanwhile = {});
    // Inserts the new objects (absolute positions) at the index path below this object
    // (the path starts with this object's own index 0); the later children move down,
    // the ancestors grow. Gives the new objects' total line count.
    int InsertChildrenAtPath(const std::vector<int>& path, int depth, const TCodeObjectVector& newObjects,
                             ICodeEditSource& buffer);
    // This object's line hashes follow a change of its line count at the absolute line,
    // and the lines from there to delta lines below it are hashed again.
    void RefreshLineHashesAt(const ICodeLineSource& buffer, int absoluteLine, int delta);

    DWORD GetContentHash() const { return m_contentHash; }
    DWORD GetNameKey() const { return m_nameKey; }
    int GetEditBalance() const { return m_nEditBalance; }
    void AddEditBalance(int delta) { m_nEditBalance += delta; }

protected:
    CCodeObject* m_pParent = nullptr;
    TCodeObjectVector m_children; // owned
    CCodeIntArray m_childKeys;
    TCodeObjectKind m_kind;
    CString m_strName;
    int m_nDepth = 0;
    CPoint m_start;
    CPoint m_end;
    TLineHashArray m_lineHashes; // normalised and exact, per relative line
    DWORD m_contentHash = 0;
    DWORD m_nameKey = 0;
    int m_nEditBalance = 0;
    // The hasher and its stamp that gave every stored line hash, null when none did or
    // when they came from more than one: only then, and with no edit since, do the
    // stored hashes stand for the lines under the hasher of the moment. Compared, never
    // called.
    const ILineHasher* m_pHashedBy = nullptr;
    DWORD m_hashStamp = 0;
    unsigned m_hashEdits = 0; // the count of tree edits when they were computed
    int m_hashedFirstLine = 0; // the absolute line they started at

private:
    // HashLineText with the hasher given, without noting it as the storing one; the
    // length of the text when the caller knows it (-1: measured where needed).
    void HashOneLine(const ILineHasher& hasher, int relativeLine, LPCWSTR text, DWORD& accumulator, bool store,
                     bool markEmpty, int length = -1);
    // Whether the stored content hash is the hasher's for the object's current lines.
    bool StoredContentHashIsCurrent(const ILineHasher* hasher) const;
    // The content hash worked out from the stored line hashes; false (nothing changed)
    // when they may not be the current hasher's or it cannot go on from them.
    bool ContentHashFromStoredLines(const ICodeLineSource& source);
    // The line hashes, content hash and name key taken from the owner's stored hashes
    // of the same lines; false (nothing changed) where ComputeHashes must hash them.
    bool HashesFromOwner(const CCodeObject& owner, const ICodeLineSource& source);
    // The content hash of this object's lines from the stored hashes of the holder (this
    // object or its owner) at the same lines; false where they may not be the current
    // hasher's, do not cover the lines, or the hasher cannot go on from them.
    bool StoredContentHash(const CCodeObject& holder, const ICodeLineSource& source, DWORD& accumulator) const;
    // Any edit of any tree: stored hashes computed before it are no longer known to
    // stand for the text.
    static void NoteTreeEdit();
    // Every stored line hash was just computed by the hasher.
    void NoteFreshHashes(const ILineHasher* hasher);
    // Whether the stored hashes are the hasher's for the current text.
    bool StoredHashesAreCurrent(const ILineHasher* hasher) const;
    // Notes the hasher that stores a line hash now.
    void NoteStoringHasher(const ILineHasher* hasher);
    void CountEdit(bool applied) { m_nEditBalance += applied ? 1 : -1; }
    // Moves a section's body start the way the edit moved the text at it.
    void FollowBodyStart(CPoint oldBodyStart, CPoint editStart, CPoint editEnd, bool inserted);
    // The children that start at or below the absolute line move by the delta.
    void ShiftChildrenFrom(int absoluteLine, int delta);
    // Every ancestor's own line hashes follow the edit at the absolute line.
    void RefreshAncestorHashes(const ICodeLineSource& buffer, int absoluteLine, int delta);
    void RebuildHeaderFromBuffer(ICodeEditSource& buffer);
    // The section's own part of ComputeHeader: the header lines, and no children
    // where its kind has none. True when its children are to be finished too.
    virtual bool ComputeOwnHeader(IHeaderLineCollector* parser, CPoint previousEnd) { return false; }
    void AttachOne(CCodeObject* child, bool setDepth, bool setParent, int parentStartLine, bool depthOfSubtree);
    // Detaches and destroys every child's subtree without recursing.
    void DestroyChildren();
};

// The index of the object in the vector ordered by start line; the vector's size
// when it is not there.
int IndexOfChildByPosition(const CCodeObject* object, const TCodeObjectVector& objects);

// The name of an object that is not a named section.
inline constexpr const wchar_t* UNKNOWN_OBJECT_NAME = L"~Unknown~";

// Every named section of one side under its nested name. Sections that share a name
// are all kept, the later after the earlier.
typedef std::multimap<CString, CCodeObject*> TCodeObjectNameMap;

// Files a named section under the prefix, "::" and its own qualified name, and gives
// that text (empty, with nothing filed, for an absent object or one that is not a
// named section).
CString AddQualifiedName(CCodeObject* object, const CString& prefix, TCodeObjectNameMap& map);

// While the parser says the sibling at next continues the finished section, the
// section takes its end and the sibling is destroyed (its entry set to null).
void AbsorbContinuations(IHeaderLineCollector* parser, CCodeObject& section, TCodeObjectVector& siblings,
                         std::size_t& next);

inline bool IsNull(const void* pointer)
{
    return pointer == nullptr;
}
