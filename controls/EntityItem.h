// The comparison-tree model shared by the function view and the folder trees: one
// CEntityItem per entry and side. Both sides of a comparison have trees of the same
// shape: an entry present on one side only gets a placeholder (an item without payload)
// on the other, and every item is linked to the item beside it, its counterpart, so the
// two trees can be shown row by row side by side.
#pragma once

#include <climits>
#include <cstdint>

#include "controls/EntityList.h"
#include "platform/base/Notify.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// What a folder entry shows in the folder trees. The texts are what the columns show;
// size and modifiedTime are the values behind them, which the column sort orders by (a
// size text such as "1.50 K" has lost the bytes that tell two sizes apart). A value not
// known (kUnknown) is read back from its text instead.
struct TFileItemInfo {
    static constexpr std::int64_t kUnknown = INT64_MIN;

    CString name;
    CString extension;  // after the last "." of a file's name; empty for a folder
    CString sizeText;   // FormatByteSize; empty for a folder
    CString timeText;   // FormatTimeStamp; empty when no time was read
    bool isDirectory = false;
    // The entry itself is a symbolic link: shown as a file and never followed, so a
    // link cannot lead a scan round a loop or out of the compared tree.
    bool isSymbolicLink = false;
    UINT nameHash = 0;
    std::int64_t size = kUnknown;          // bytes
    std::int64_t modifiedTime = kUnknown;  // seconds since 1970
};

// Fills name, folder flag and, for a file, the size and time texts (and their values)
// from the file's status; extension and nameHash are left alone. 0 for a null info or
// path, or when the status cannot be read (the texts are empty then); else 1.
int FillFileItemInfo(TFileItemInfo* info, LPCWSTR path);

class CEntityItem {
public:
    static constexpr int kUnset = INT_MIN;  // kind and icon not chosen

    CEntityItem();
    explicit CEntityItem(const CString& text);  // with a first full text
    // Deletes the subtree; neither payload nor counterpart is touched.
    ~CEntityItem();
    CEntityItem(const CEntityItem&) = delete;
    CEntityItem& operator=(const CEntityItem&) = delete;

    // Deletes every child with its subtree and empties both child lists.
    void DeleteChildren();
    // flags 0, state same, no links or row, kind and icon unset, not loaded, no text.
    void Reset();
    // No text, kind and icon unset, state same; the links stay.
    void ResetCompareState();

    const CString& GetItemText() const { return fullText; }
    void SetItemText(LPCWSTR text);
    // The label for the display flags (1 return type, 2 class, 4 name, 8 parameters;
    // 0 and 15 the full text), cut at the first ":", the first "(" and the last ")" of a
    // label of the form return type, blank, class, "::", name, parameter list. Cached
    // with the flags that produced it.
    CString GetDisplayText(DWORD flags);
    bool IsNameEmpty() const;
    bool HasNoChildren() const { return children.IsEmpty(); }
    CEntityItem* GetFirstChild() const { return children.GetHead(); }
    static CEntityItem* GetFirstChild(const CEntityItem* item) { return item ? item->GetFirstChild() : nullptr; }
    // Whether the item is anywhere below this one; false for null.
    bool HasDescendant(const CEntityItem* item) const;
    // Makes this item the child's parent and puts the child into both child lists,
    // directly after the given sibling where the list holds it, else at the end.
    void AddChild(CEntityItem* child, CEntityItem* after = nullptr);
    // Links this (left) item and the right one as counterparts. When only one of them
    // has a payload, the other (the placeholder) takes its state and loaded flag; else
    // the right one takes this one's state.
    void LinkCounterpart(CEntityItem* right);
    // Pairs one level of the function view: this item with the other (a new placeholder
    // when null, which the caller then owns through counterpart, and this item becomes
    // isolated), then the children position by position, with placeholders appended for
    // the children without a partner.
    void PairWith(CEntityItem* other);
    // Sets the state on the subtree, isolated wherever the counterpart is a placeholder
    // (and below it); true when any state changed.
    bool SetStateRecursive(TEntityState newState);
    // A parent takes the largest state of its children, worked out from the leaves up;
    // an item without children keeps its own. Returns the item's state.
    TEntityState UpdateStateFromChildren();

    // The payload, or for a placeholder its counterpart's: the data of the entry.
    const TFileItemInfo* EffectivePayload() const { return payload ? payload : counterpart ? counterpart->payload : nullptr; }

    UINT flags = 0;  // bit 0: a folder entry the user cut to the clipboard
    TEntityState state = kEntityStateSame;
    int kind = kUnset;  // folder scan: 0 folder, 2 file; pairing orders by it
    CEntityItem* counterpart = nullptr;  // not owned
    TFileItemInfo* payload = nullptr;    // not owned; null for a placeholder
    CEntityList children;                // display order; owns the items
    CEntityList insertionOrder;          // the order of AddChild; not owning
    CEntityItem* parent = nullptr;
    HTREEITEM treeItem = nullptr;  // the row showing the item
    BYTE isLeft = 0;
    int icon = kUnset;
    BYTE childrenLoaded = 0;  // a folder's content has been scanned and paired
    CString fullText;
    CString displayText;
    DWORD displayFlags = 15;
};

inline CEntityItem* GetEntityParent(const CEntityItem* item)
{
    return item ? item->parent : nullptr;
}

inline void SetItemText(CEntityItem* item, LPCWSTR text)
{
    if (item)
        item->SetItemText(text);
}
