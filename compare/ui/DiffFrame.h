// CDiffFrame: the tab of a two-way file compare. Its client area holds a tool strip
// (Save Both, Save Left, Save Right, Refresh and the two path boxes), the two compare
// views in a splitter (side by side, or one above the other) and the slot of the
// overview bar; the controls are placed by static layout tables. The main frame opens
// two files in it through OpenFiles; an unattended run has it write its report there.
#pragma once

#include <memory>

#include "app/ui/VxMDIChildWndEx.h"
#include "compare/CompareFrameServices.h"
#include "controls/ComboBoxCustom.h"
#include "controls/ExSplitterWnd.h"
#include "controls/LayoutGroup.h"
#include "platform/ui/controls/MFCButton.h"
#include "compare/ui/OverviewBar.h"
#include "platform/ui/controls/Static.h"

class CCodeMergeDoc;
class CCodeMergeView;
class CDiffmarkView;
class CDlgLine;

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
// The whole-line window's left edge: centred on the pointer, kept on the screen.
int ComputeWholeLineX(int pointerX, int width, int screenWidth);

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
    void ShowDocInFunctionView(CBaseMergeDoc* doc) override {}
    bool IsUnifiedDiffOutputMode() override;
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record) override;
    bool HasSeveralFileCompares() override;
    IOverviewBar* GetOverviewBar() override;
    void ClearPairItemMaps() override {}
    void NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh) override {}
    void RefreshDiffmarkPane() override;
    bool SaveSideCommand(bool bLeft) override;
    bool AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                        bool& saveRight) override;
    bool IsGoingToNextFile() override { return false; }
    bool HasNextDiffFile() override { return false; }
    void GoToNextDiffFile() override {}
    void PostCloseAtEndOfBlocks() override;

    // ---- Overview bar and report dialog ---------------------------------------------
    CLinesGraph& GetLinesGraph() { return m_overviewBar; }
    // The bar takes the left view's visible rows as its band.
    void UpdateOverviewVisibleLines();
    // Scrolls both views so that the row is their top row (the bar's click or drag).
    void ScrollViewsToRow(int row);
    void OnOverviewBarToggle();
    void OnUpdateOverviewBarToggle(CCmdUI* cmdUI);
    void OnReportDialog();
    void OnUpdateReportDialog(CCmdUI* cmdUI);
    LRESULT OnOverviewRange(WPARAM wParam, LPARAM lParam);

    // ---- The whole-line window --------------------------------------------------------
    static constexpr UINT kWholeLineTimer = 1001;
    // The line the pointer rests on in a view's line numbers (-1: none). A new line
    // hides the window (-1), updates a visible one at once, or starts the delay.
    bool SetWholeLineHover(int line);
    // Whether the options let the window open for the line: on at all, only for
    // differing lines, only for lines cut off by the views.
    bool ShouldShowWholeLine(int line);
    bool IsLineWiderThanView(int line);
    bool IsDiffLine(int line);
    CDlgLine* GetWholeLineWindow() const { return m_pWholeLine; }
    void ForgetWholeLineWindow(CDlgLine* window);
    void OnWholeLineTimer();
    void MoveWholeLineWindow();
    // Hides the window (and the bar's tip) with the tab and shows it again on return.
    void KeepWholeLineWindowWithTab(bool active);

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
    CLinesGraph m_overviewBar;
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

    // The whole-line window (owned through its own destruction), the line the pointer
    // rests on and whether the window was up when the tab was left.
    CDlgLine* m_pWholeLine = nullptr;
    int m_nHoverLine = -1;
    bool m_bWholeLineShownWhenLeft = false;
};
