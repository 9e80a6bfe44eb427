// CDiffFrame: the tab of a two-way file compare. Its client area holds a tool strip
// (Save Both, Save Left, Save Right, Refresh and the two path boxes), the two compare
// views in a splitter (side by side, or one above the other) and the slot of the
// overview bar; the controls are placed by static layout tables. The main frame opens
// two files in it through OpenFiles; an unattended run has it write its report there.
#pragma once

#include <memory>

#include "app/ui/VxMDIChildWndEx.h"
#include "compare/CompareFrameServices.h"
#include "compare/DoubleMap.h"
#include "compare/FunctionViewEntities.h"
#include "controls/ComboBoxCustom.h"
#include "controls/ExSplitterWnd.h"
#include "controls/LayoutGroup.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/controls/Static.h"

class CCodeMergeDoc;
class CCodeMergeView;
class CDiffmarkView;
class CFunctionView;

// Control ids of the frame.
enum : UINT {
    kIdRightPathBox = 105,
    kIdLeftPathBox = 108,
    kIdStackedSplitter = 112,
    kIdSideBySideSplitter = 113,
    kIdRefresh = 132,
    kIdOverviewBar = 182,
    kIdSaveLeft = 32998,
    kIdSaveRight = 33001,
    kIdSaveBoth = 33005,
    kIdSwitchLayout = 33018,
    kIdGoToLine = 32939,
    // Sent by the frame to itself with the 1-based line and the side (0 left, 1 right).
    kMsgGoToLine = WM_USER + 52,
    // Go > Section, and sent by the frame to itself with a section and its side.
    kIdGoToSection = 32940,
    kMsgShowSection = WM_USER + 51,
};

// The layout tables of the frame, chosen by the overview bar's placement (1 left,
// 2 right, 3 as a left scroll bar, 4 as a right one, 5 hidden; any other value as 1).
struct TDiffFrameLayout {
    const TLayoutGroupHeader* header;
    const TLayoutRow* rows;
    int rowCount;
};
TDiffFrameLayout GetDiffFrameLayout(int overviewBarAlign);
// The first pane's size: half the splitter's width (side by side) or height (stacked)
// less 5, with the width taken from the frame when the bar stands in for the scroll bar.
int ComputeFirstPaneSize(int layoutMode, int overviewBarAlign, int barWidth, CSize splitter, int frameWidth);
// The x of the middle between the two views.
int ComputeSplitMiddle(int overviewBarAlign, int barWidth, int frameWidth);

class CDiffFrame : public CVxMDIChildWndEx, public ICompareFrameServices {
    DECLARE_DYNCREATE(CDiffFrame)
public:
    CDiffFrame();
    ~CDiffFrame() override;

    TChildKind GetChildKind() const override { return kChildFileCompare; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    CString GetDocumentName(CObject** pObj) override { return m_strFullTitle; }

    // ---- The main frame's entries ---------------------------------------------------
    BOOL OpenFiles(LPCWSTR left, LPCWSTR right, BOOL useCodeMode, BOOL unifiedDiff) override;
    bool WriteReportFile(LPCWSTR path, int format, BOOL newFile) override;
    bool GenerateReport(LPCWSTR path, int format, int layout, int contextRows, bool useColour, bool listFunctions,
                        const CString& log, bool newFile);
    void AddSidePath(int side, LPCWSTR path) override;
    CString GetSidePath(int side) const override;
    int SideAtPoint(CPoint screenPoint) const override;
    bool SaveModifiedSides() override;
    void RefreshViews() override;

    // ---- Layout ---------------------------------------------------------------------
    CCodeMergeDoc* GetMergeDoc() const { return m_pDoc; }
    CCodeMergeView* GetLeftView() const { return m_pLeftView; }
    CCodeMergeView* GetRightView() const { return m_pRightView; }
    CComboBoxCustom& GetPathBox(bool left) { return left ? m_leftPath : m_rightPath; }
    int GetLayoutMode() const { return m_nLayoutMode; }
    CExSplitterWnd& GetSplitter(int layoutMode) { return layoutMode ? m_stacked : m_sideBySide; }
    void ApplyLayout();
    void UpdateOverviewBarSlot(bool relayout);
    void RelayoutControls();
    int GetFirstPaneSize();
    int GetSplitMiddle();
    void OnSwitchLayout();
    void SetPathComboFonts();
    void FillPathCombosFromHistory();
    bool CheckFilesAvailable(LPCWSTR left, LPCWSTR right);
    bool CanEdit() const { return m_nEditable != 0; }
    // The screen line the active view last reported for its caret or top line.
    int GetLastCursorLine() const { return m_nCursorLine; }

    // ---- ICompareFrameServices ------------------------------------------------------
    IMergeView* GetActiveMergeView() override;
    bool IsEditAllowed() override { return CanEdit(); }
    int GetStatusValue(UINT pane) override;
    void SetStatusValue(UINT pane, int value) override;
    void ResetPanes(bool repaint) override;
    void ActivateDocument(CBaseMergeDoc* doc) override;
    void DetachFunctionView(CBaseMergeDoc* doc) override;
    void ShowDocInFunctionView(CBaseMergeDoc* doc) override;
    bool IsUnifiedDiffOutputMode() override;
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record) override;
    bool HasSeveralFileCompares() override;
    IOverviewBar* GetOverviewBar() override { return nullptr; }
    void ClearPairItemMaps() override;
    void NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh) override;
    void RefreshDiffmarkPane() override;
    bool SaveSideCommand(bool bLeft) override;
    bool AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                        bool& saveRight) override;
    bool IsGoingToNextFile() override { return false; }
    bool HasNextDiffFile() override { return false; }
    void GoToNextDiffFile() override {}
    void PostCloseAtEndOfBlocks() override;

    // ---- Function view: the pane shows this tab's sections and asks for its requests ---
    // Every pair the pane lists, with its entity on each side.
    IPairEntityMaps* GetPairEntityMaps() { return &m_entityMaps; }
    CEntityItem* GetLeftEntity(CObjectPair* pair) const;
    // The pair of a request's section: by its left entity, else by its right one.
    CObjectPair* GetEntityPair(const TEntityPair* request) const;
    // Hands the pane this tab's sections (none in a text compare).
    void ShowInFunctionView();
    // Keeps the pane's entities in step with a pair that came, went or changed.
    void UpdatePairEntities(TPairNotice kind, CObjectPair* pair, bool refresh);
    void RemovePairEntities(CObjectPair* pair, bool refresh);
    // Selects, in the pane, the section that owns the screen line of the active view.
    void SelectInFunctionView(int screenLine);
    // Go > Section: the Go to Section dialog, then the chosen section shown.
    void OnGoToSection();
    void OnUpdateGoToSection(CCmdUI* cmdUI);
    LRESULT OnFvCopyToLeft(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvCopyToRight(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvAlignEntities(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvDeleteEntity(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvEntityActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvAlignSameName(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvDiffmarkEntity(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowSectionMessage(WPARAM wParam, LPARAM lParam);

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    LRESULT OnViewCursorLine(WPARAM wParam, LPARAM lParam);
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    LRESULT OnGoToDiffmark(WPARAM wParam, LPARAM lParam);
    LRESULT OnGoToLineMessage(WPARAM wParam, LPARAM lParam);
    void OnGoToLine();
    void OnUpdateGoToLine(CCmdUI* cmdUI);
    void OnSaveLeft();
    void OnSaveRight();
    void OnSaveBoth();
    void OnRefresh();
    void OnUpdateSaveLeft(CCmdUI* cmdUI);
    void OnUpdateSaveRight(CCmdUI* cmdUI);
    void OnUpdateSaveBoth(CCmdUI* cmdUI);
    DECLARE_MESSAGE_MAP()

private:
    bool CreateButton(CMFCButton& button, UINT id, UINT icon, UINT disabledIcon, LPCWSTR tooltip);
    void UpdateTitles();
    int OverviewBarAlign() const;
    int OverviewBarWidth() const;
    void ReparentViews(CExSplitterWnd& to, bool stacked);
    // The main frame's diffmark pane, when the program gave it the real one.
    static CDiffmarkView* HostedDiffmarkPane();
    void LetGoOfDiffmarkPane(CBaseMergeDoc* doc);

    CCodeMergeDoc* m_pDoc = nullptr;
    int m_nLayoutMode = 0;
    CExSplitterWnd m_stacked;
    CExSplitterWnd m_sideBySide;
    CStatic m_overviewBar;
    CCodeMergeView* m_pLeftView = nullptr;
    CCodeMergeView* m_pRightView = nullptr;
    CComboBoxCustom m_leftPath;
    CComboBoxCustom m_rightPath;
    CMFCButton m_saveLeft;
    CMFCButton m_saveRight;
    CMFCButton m_saveBoth;
    CMFCButton m_refresh;
    CLayoutGroup m_layout;
    int m_nEditable = 1;
    bool m_bMissingFile = false;
    int m_nPathChoices = 0;
    bool m_bRefreshing = false;
    CString m_strFullTitle;
    CSize m_lastClient{-1, -1};
    int m_nCursorLine = -1;

    // ---- Function view ------------------------------------------------------------------
    static CFunctionView* HostedFunctionView();
    void LetGoOfFunctionView(CBaseMergeDoc* doc);
    struct TEntityMaps : IPairEntityMaps {
        void ClearPairItemMaps() override;
        void AddPairEntities(CObjectPair* pair, CEntityItem* left, CEntityItem* right) override;
        CDoubleMap<CObjectPair*, CEntityItem*> left;
        CDoubleMap<CObjectPair*, CEntityItem*> right;
    } m_entityMaps;
};
