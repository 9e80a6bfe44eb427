// The base of every tab of the main window: the start page, the folder compare, the
// file compare and the three-way merge. It gives them one behaviour when a tab closes
// and the small set of operations through which the main frame opens, finds and
// refreshes them without knowing their classes (the compare and folder windows live in
// libraries above this one and override what they offer).
#pragma once

#include "platform/base/String.h"
#include "platform/ui/frames/MDIFrameWnd.h"

class CVxTextView;
class CEntityItem;
class IFolderCompareLink;
struct TLanguageRecord;

// Which kind of tab a child is.
enum TChildKind : int {
    kChildOther = 0,
    kChildStart = 1,
    kChildFolderCompare = 2,
    kChildFileCompare = 3,
    kChildThreeWayMerge = 4,
};

class CVxMDIChildWndEx : public CMDIChildWndEx {
    DECLARE_DYNAMIC(CVxMDIChildWndEx)
public:
    CVxMDIChildWndEx() = default;
    ~CVxMDIChildWndEx() override = default;

    virtual TChildKind GetChildKind() const { return kChildOther; }
    // Repaints the views and panes so that changed options take effect.
    virtual void RefreshViews() {}

    // ---- What the opening entries ask of a file compare ------------------------------
    // Opens the two files; with unifiedDiff the frame writes the run's report once it
    // has compared them and tells the main frame (CMainFrame::UnifiedDiffWritten).
    virtual BOOL OpenFiles(LPCWSTR left, LPCWSTR right, BOOL useCodeMode, BOOL unifiedDiff) { return FALSE; }
    // The mark of a tab that a later reusing request may take over.
    virtual void SetReuseFlag(bool reuse) { m_bReuse = reuse; }
    virtual bool GetReuseFlag() const { return m_bReuse; }
    // Appends the report of this compare to a report file.
    virtual bool WriteReportFile(LPCWSTR path, int format, BOOL newFile) { return false; }
    // Whether the compare found any difference (a report of it says something).
    virtual bool HasDiffPairs() const { return false; }

    // ---- A three-way merge -------------------------------------------------------------
    // The merged result goes to mergedPath (the Mine file when empty): each merge keeps
    // the path of its own request.
    virtual BOOL OpenThreeWay(LPCWSTR their, LPCWSTR base, LPCWSTR mine, LPCWSTR mergedPath, BOOL useCodeMode)
    {
        return FALSE;
    }

    // ---- A file compare opened from a folder compare ----------------------------------
    // The folder compare it belongs to and the left items of the pair it shows (the
    // second one when two entries of one side were compared); all null to drop the link.
    virtual void SetFolderLink(IFolderCompareLink* folder, CEntityItem* first, CEntityItem* second) {}

    // ---- A folder compare --------------------------------------------------------------
    virtual bool CompareFolders(LPCWSTR left, LPCWSTR right) { return false; }
    virtual void CollapseBothTrees() {}
    // Opens the pairs that differ as file compares that write into the main frame's
    // unified-diff report; false when there is nothing to report from.
    virtual bool WriteUnifiedDiffReport() { return false; }

    // ---- Any compare -------------------------------------------------------------------
    // Puts a path into a side's path box (0 left, 1 right, 2 third) and selects it.
    virtual void AddSidePath(int side, LPCWSTR path) {}
    // The path a side shows (the document's file or the path box's text).
    virtual CString GetSidePath(int side) const { return CString(); }
    // The side whose view or tree lies under the screen point, -1 for none.
    virtual int SideAtPoint(CPoint screenPoint) const { return -1; }
    // Pastes the clipboard into the new empty compare.
    virtual void PasteClipboard() {}
    // The editor view of the compare that has the user's attention (whose current line
    // every view of the program draws); null for a tab without one.
    virtual CVxTextView* GetActiveTextView() const { return nullptr; }
    // The file type the compare was opened with; null in text-oriented mode.
    virtual const TLanguageRecord* GetDocFileType() const { return nullptr; }
    // Asks to save what is modified; false when the user cancelled.
    virtual bool SaveModifiedSides() { return true; }

    void OnClose();
    void OnDestroy();
    // The tab menu's "Close": closes the tab as its close box does, asking to save first.
    void OnCloseTab();
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

protected:
    bool m_bReuse = false;
    DECLARE_MESSAGE_MAP()
};
