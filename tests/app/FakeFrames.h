// Stand-ins for the windows above the shell (start page, folder compare, file compare,
// three-way merge): they record what the main frame asks of them, so the opening
// entries can be tested before those windows exist.
#pragma once

#include <string>
#include <vector>

#include "app/ui/VxMDIChildWndEx.h"
#include "platform/ui/docview/View.h"

namespace fake {

// What the frames were asked, one line each ("open-files L|R", "compare-folders L|R",
// "three-way T|B|M|merged", "side 0 path", "paste", "refresh").
std::vector<std::string>& Events();
// When set, every event is also written to standard output (the peer program).
void EchoEvents(bool on);
// Whether a file compare opened with the unified-diff flag reports success.
void SetReportSucceeds(bool ok);
// While pending, the report is not written yet (the run goes on).
void SetReportPending(bool pending);
// What a file compare answers when asked to save its modified sides.
void SetSaveAnswer(bool save);
// Whether a file compare says it found differences.
void SetHasDiffs(bool diffs);

class View : public CView {
    DECLARE_DYNCREATE(View)
public:
    void OnDraw(CDC*) override {}
};

class FileFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(FileFrame)
public:
    TChildKind GetChildKind() const override { return kChildFileCompare; }
    BOOL OpenFiles(LPCWSTR left, LPCWSTR right, BOOL useCodeMode, BOOL unifiedDiff) override;
    CString GetDocumentName(CObject** pObj) override;
    void AddSidePath(int side, LPCWSTR path) override;
    CString GetSidePath(int side) const override { return side == 0 ? m_left : m_right; }
    int SideAtPoint(CPoint) const override { return dropSide; }
    void RefreshViews() override;
    bool WriteReportFile(LPCWSTR path, int format, BOOL newFile) override;
    bool SaveModifiedSides() override;
    bool HasDiffPairs() const override;
    const TLanguageRecord* GetDocFileType() const override { return fileType; }
    CVxTextView* GetActiveTextView() const override { return textView; }
    CVxTextView* textView = nullptr;
    int dropSide = 0;
    const TLanguageRecord* fileType = nullptr;

protected:
    void OnPaste();
    DECLARE_MESSAGE_MAP()

private:
    CString m_left;
    CString m_right;
};

class FolderFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(FolderFrame)
public:
    TChildKind GetChildKind() const override { return kChildFolderCompare; }
    bool CompareFolders(LPCWSTR left, LPCWSTR right) override;
    void CollapseBothTrees() override;
    bool WriteUnifiedDiffReport() override;
    CString GetDocumentName(CObject** pObj) override;
    void AddSidePath(int side, LPCWSTR path) override;

private:
    CString m_left;
    CString m_right;
};

class ThreeWayFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(ThreeWayFrame)
public:
    TChildKind GetChildKind() const override { return kChildThreeWayMerge; }
    BOOL OpenThreeWay(LPCWSTR their, LPCWSTR base, LPCWSTR mine, LPCWSTR mergedPath, BOOL useCodeMode) override;
};

class StartFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(StartFrame)
public:
    TChildKind GetChildKind() const override { return kChildStart; }
    CString GetDocumentName(CObject**) override { return L"Start"; }
    void AddSidePath(int side, LPCWSTR path) override;
};

// Gives the application the four kinds of stand-in (the start page optional).
void RegisterFakeFrames(bool withStartPage = true);

} // namespace fake
