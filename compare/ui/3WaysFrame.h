// C3WaysFrame: the tab of a three-way merge. Above, the path boxes of their, base and
// mine beside a Refresh button; below them the three input panes side by side (or one
// above the other) and the merged pane across the bottom. The main frame opens three
// files in it through OpenThreeWay; it routes the merge commands to its document and
// saves the merged result to the merge's own output path.
#pragma once

#include "app/ui/VxMDIChildWndEx.h"
#include "compare/3WayMergeDoc.h"
#include "compare/CompareFrameServices.h"
#include "compare/FunctionViewEntities.h"
#include "compare/ui/OverviewBar.h"
#include "controls/ComboBoxCustom.h"
#include "controls/LayoutGroup.h"
#include "controls/ExSplitterWnd.h"
#include "platform/ui/controls/MFCButton.h"
#include "text/ui/FindTextFrame.h"

class C3WayMergeView;
class CDlgFindText;

// Gives the program the merge tab's document, frame and view classes, its menu and keys.
void RegisterThreeWayWindows();

// The document class of a merge tab, created by its document template.
class C3WayMergeDocument : public C3WayMergeDoc {
    DECLARE_DYNCREATE(C3WayMergeDocument)
public:
    C3WayMergeDocument() = default;
};

// Control ids of the frame.
enum : UINT {
    kId3WayBasePathBox = 105,
    kId3WayTheirPathBox = 108,
    kId3WayMinePathBox = 109,
    kId3WayStackedSplitter = 112,
    kId3WaySideBySideSplitter = 113,
    kId3WayMainSplitter = 121,
    kId3WayRefresh = 132,
    kId3WaySaveThird = 474,
};

// Where the frame's layout tables put its controls in a client area of the given size
// for an overview bar placement: the strip of path boxes, the bar and the panes.
struct T3WaysFrameLayout {
    CRect refresh;
    CRect pathBoxes[3];
    CRect overviewBar;
    CRect panes;
};
T3WaysFrameLayout Compute3WaysFrameLayout(int width, int height, int overviewBarAlign, int barWidth);

class C3WaysFrame : public CVxMDIChildWndEx, public ICompareFrameServices, public IFindTextFrame {
    DECLARE_DYNCREATE(C3WaysFrame)
public:
    C3WaysFrame();
    ~C3WaysFrame() override;

    TChildKind GetChildKind() const override { return kChildThreeWayMerge; }
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    // The editing commands (copy, paste, undo and the like) go to a path box while its
    // field has the keyboard, to the panes otherwise.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- The main frame's entries ---------------------------------------------------
    BOOL OpenThreeWay(LPCWSTR their, LPCWSTR base, LPCWSTR mine, LPCWSTR mergedPath, BOOL useCodeMode) override;
    void AddSidePath(int side, LPCWSTR path) override;
    CString GetSidePath(int side) const override;
    bool SaveModifiedSides() override;

    C3WayMergeDoc* GetMergeDoc() const { return m_pDoc; }
    C3WayMergeView* GetView(int side) const { return side >= 0 && side < 4 ? m_pViews[side] : nullptr; }
    CComboBoxCustom& GetPathBox(int side) { return m_pathBoxes[side]; }
    int GetLayoutMode() const { return m_nLayoutMode; }
    CExSplitterWnd& GetMainSplitter() { return m_main; }
    // The splitter of the merged pane, in the main splitter's lower row.
    CExSplitterWnd& GetMergedSplitter() { return m_merged; }
    // The splitter that holds the three input panes in the current layout.
    CExSplitterWnd& GetInputSplitter() { return m_nLayoutMode ? m_stacked : m_sideBySide; }
    CMFCButton& GetRefreshButton() { return m_refresh; }
    // The save buttons of the first, second and third file (0 to 2).
    CMFCButton& GetSaveButton(int index) { return m_saveButtons[index]; }

    // ---- Commands -------------------------------------------------------------------
    // The merge command on the selected rows of the pane the user works in (the
    // caret's row without a selection; the merged pane when no pane is active); false
    // when nothing changed.
    bool RunMergeCommand(int kind);
    bool SaveMergedFile();
    bool SaveMergedFileAs();
    void OnRefresh();
    void OnSwitchLayout();
    // The toolbar's mode box (command 32865) switches the merge between text- and
    // code-oriented; UpdateCompareModeCombo shows this merge's mode in it.
    void OnSelectCompareMode();
    void UpdateCompareModeCombo();
    // The status bar's caret panes show the caret of the pane the user works in, when
    // this tab is the one in front.
    void ShowActiveCaretStatus();
    // The path box of the side that has the focus is highlighted, the other two are not;
    // the merged pane (side 3) changes nothing.
    void HighlightActivePathBox(int side);

    // ---- Find and replace -----------------------------------------------------------
    // Find looks in the pane the user works in; Replace only in the merged pane, the one
    // that can be edited.
    void OnEditFind();
    void OnEditReplace();
    void OnEditFindNext();
    CDlgFindText* GetFindDialog() const { return m_pFindDialog; }
    CWnd* GetFrameWnd() override { return this; }
    bool IsTwoWayFrame() override { return false; }
    CVxEditView* GetCompareView(int) override { return nullptr; }
    CVxEditView* GetActiveEditView() override;
    void OnFindDialogDestroyed(CDlgFindText* dialog) override;
    void OnTextFound(CVxEditView* view) override;

    // ---- Go to ----------------------------------------------------------------------
    // The caret of the pane the user works in brought into view; its bracket's partner.
    void OnCursorPosition();
    void OnUpdateCursorPosition(CCmdUI* cmdUI);
    void OnPairedBracket();
    void OnUpdatePairedBracket(CCmdUI* cmdUI);

    // ---- View options ---------------------------------------------------------------
    void OnShowWhiteSpace();
    void OnUpdateShowWhiteSpace(CCmdUI* cmdUI);
    void OnOverviewBarToggle();
    void OnUpdateOverviewBarToggle(CCmdUI* cmdUI);
    void OnUpdateSwitchLayout(CCmdUI* cmdUI);

    // ---- ICompareFrameServices ------------------------------------------------------
    IMergeView* GetActiveMergeView() override;
    bool IsEditAllowed() override { return true; }
    int GetStatusValue(UINT pane) override;
    void SetStatusValue(UINT pane, int value) override;
    void ResetPanes(bool repaint) override {}
    void ActivateDocument(CBaseMergeDoc* doc) override { ShowDocInFunctionView(doc); }
    void DetachFunctionView(CBaseMergeDoc* doc) override { LetGoOfFunctionView(doc); }
    void ShowDocInFunctionView(CBaseMergeDoc* doc) override;
    bool IsUnifiedDiffOutputMode() override { return false; }
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record) override;
    bool HasSeveralFileCompares() override { return false; }
    IOverviewBar* GetOverviewBar() override;
    void ClearPairItemMaps() override;
    void NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh) override {}
    void RefreshDiffmarkPane() override {}
    bool SaveSideCommand(bool bLeft) override { return SaveMergedFile(); }
    bool AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                        bool& saveRight) override
    {
        return false;
    }
    bool IsGoingToNextFile() override { return false; }
    bool HasNextDiffFile() override { return false; }
    void GoToNextDiffFile() override {}
    void PostCloseAtEndOfBlocks() override {}

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnDestroy();
    // The main frame's toolbars and function view follow the tab.
    void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    void OnMergeCommand(UINT id);
    // The browse button of a path box picked files; Enter in a path box.
    LRESULT OnPathsPicked(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnUpdateMergeCommand(CCmdUI* cmdUI);
    LRESULT OnIdleUpdate(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

public:
    // ---- Layout: the frame's tables place the strip, the bar and the main splitter;
    // the splitters' panes keep the shares the user gave them.
    // Takes the table for the current overview bar placement and lays out.
    void ApplyLayout();
    void UpdateOverviewBarSlot(bool relayout);
    void RelayoutControls();

private:
    // The edit field of the path box that has the keyboard; null when none has it.
    HWND FocusedPathEdit() const;
    // The point moved onto the pane's text: its last line at most, that line's end.
    static CPoint ClampToText(C3WayMergeView& view, CPoint point);
    void UpdateTitle();
    CString MergeTitle() const;
    C3WayMergeView* CommandView();
    bool GetCommandRows(int& first, int& last);
    void ReparentInputViews(CExSplitterWnd& to, bool stacked);

    // ---- Function view (3WaysFrameFunctionView.cpp) -----------------------------------
public:
    // The main frame's function view lists the sections of this merge, Their against
    // Mine, while this tab is active; of its requests only the activation of a section
    // does anything here (a merge's inputs are not edited section by section).
    void ShowInFunctionView();
    void LetGoOfFunctionView(CBaseMergeDoc* doc);
    IPairEntityMaps* GetPairEntityMaps() { return &m_entityMaps; }
    // x of the middle of the panes, where the pane's two trees meet.
    int GetSplitMiddle();

protected:
    LRESULT OnEntityActivate(WPARAM wParam, LPARAM lParam);

private:
    CPairEntityMaps m_entityMaps;

    // ---- The overview bar beside the panes ------------------------------------------
public:
    CLinesGraph& GetLinesGraph() { return m_overviewBar; }
    void RefreshViews() override;

private:
    LRESULT OnOverviewRange(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewCursorLine(WPARAM wParam, LPARAM lParam);
    void UpdateOverviewVisibleLines();
    CLinesGraph m_overviewBar;

    CDlgFindText* m_pFindDialog = nullptr;
    // Whether the find window was showing when the tab went to the background.
    bool m_bFindWasVisible = false;
    C3WayMergeDoc* m_pDoc = nullptr;
    CExSplitterWnd m_main;
    CExSplitterWnd m_sideBySide;
    CExSplitterWnd m_stacked;
    CExSplitterWnd m_merged;
    // Set once the panes were laid out with room: later layouts keep the shares the
    // user gave them by dragging the bars (of the layout mode they were placed in).
    bool m_bPanesPlaced = false;
    int m_nPlacedLayout = 0;
    CLayoutGroup m_layout;
    C3WayMergeView* m_pViews[4] = {nullptr, nullptr, nullptr, nullptr};
    CComboBoxCustom m_pathBoxes[3];
    CMFCButton m_refresh;
    CMFCButton m_saveButtons[3];
    int m_nLayoutMode = 0;
    // Set once a merge was opened: its close then tells the program's exit status
    // whether the merged result reached its file.
    bool m_bMergeOpened = false;
    bool m_bUseCodeMode = true;
    // Set while Refresh reads the files again.
    bool m_bRefreshing = false;
    CString m_shownTitle;
};
