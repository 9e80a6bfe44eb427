// The link between a folder compare and the file compares it opened, so that a file
// compare can move on to the next differing file of its folder compare (Go > Next Diff
// File, and the end of the blocks). The folder compare implements IFolderCompareLink;
// a file compare implements IFolderLinkedCompare and is given the link and the item
// of the pair it shows right after it opened it. Neither library links the other:
// both know only these two interfaces.
#pragma once

class CEntityItem;
class CVxMDIChildWndEx;

class IFolderCompareLink {
public:
    // The next file pair after the left item that is not the same; null when none.
    virtual CEntityItem* FindNextDifferentFile(CEntityItem* after) = 0;
    // Opens the pair of the left item in the given file compare (which takes it over
    // and is linked to it anew); false when nothing was opened.
    virtual bool OpenFilePairIn(CEntityItem* leftItem, CVxMDIChildWndEx* fileCompare) = 0;
    // Selects the pair's row in the folder compare's active tree and brings both rows
    // into view.
    virtual void RevealPair(CEntityItem* leftItem) = 0;
    // The file compare goes away: the folder compare forgets it.
    virtual void FileCompareClosed(CVxMDIChildWndEx* fileCompare) = 0;

protected:
    ~IFolderCompareLink() = default;
};

class IFolderLinkedCompare {
public:
    // The folder compare that opened this compare and the left item of its pair; null
    // link (when the folder compare closes) unlinks.
    virtual void SetFolderLink(IFolderCompareLink* link, CEntityItem* leftItem) = 0;

protected:
    ~IFolderLinkedCompare() = default;
};
