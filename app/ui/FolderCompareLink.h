// What a file compare opened from a folder compare may ask of it: the next differing
// file pair after its own, the watchers held still around a save, and the pair decided
// again once a side was saved. The folder compare hands the file compare its link
// (CVxMDIChildWndEx::SetFolderLink) when it opens a pair and takes it back, with a null
// link, when the folder compare goes; a file compare that goes first tells it through
// RemoveLinkedFileCompare.
#pragma once

class CEntityItem;
class CVxMDIChildWndEx;

class IFolderCompareLink {
public:
    virtual ~IFolderCompareLink() = default;
    // A file pair after the item (the left item the file compare was opened for) whose
    // state differs; the walk is the folder tree's, children before their folders.
    virtual bool HasNextDifferentFile(const CEntityItem* after) const = 0;
    // Opens that pair in the given file compare (reused), links it to the new pair and
    // shows the pair selected in the folder trees; false when none follows.
    virtual bool OpenNextDifferentFile(const CEntityItem* after, CVxMDIChildWndEx* fileCompare) = 0;
    virtual void StopWatchers() = 0;
    virtual void StartWatchers() = 0;
    // A side of the pair was written: its entries are read again and the pair decided.
    virtual void UpdatePairStatus(CEntityItem* leftItem) = 0;
    virtual void RemoveLinkedFileCompare(CVxMDIChildWndEx* fileCompare) = 0;
};
