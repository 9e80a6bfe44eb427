// CDiffFrame: the tab of a two-way file compare. Its client area holds a tool strip
// (Save Both, Save Left, Save Right, Refresh and the two path boxes), the two compare
// views in a splitter (side by side, or one above the other) and the slot of the
// overview bar; the controls are placed by static layout tables. The main frame opens
// two files in it through OpenFiles; an unattended run has it write its report there.
#pragma once

#include <memory>

#include "app/ui/FolderCompareLink.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "compare/CompareFrameServices.h"
#include "compare/DoubleMap.h"
#include "compare/FunctionViewEntities.h"
#include "controls/ComboBoxCustom.h"
#include "controls/ExSplitterWnd.h"
#include "compare/ui/CompareFrameLayout.h"
#include "controls/LayoutGroup.h"
#include "platform/base/CommandIds.h"
#include "platform/ui/controls/MFCButton.h"
#include "compare/ui/CompareLinesPick.h"
#include "compare/ui/OverviewBar.h"
#include "platform/ui/controls/Static.h"
#include "text/ui/FindTextFrame.h"

class CCodeMergeDoc;
class CCodeMergeView;
class CDiffmarkView;
class CFunctionView;
class CDlgAutoMerge;
class CCodeObject;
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
    // Go > Section, and sent by the frame to itself with a section and its side.
    kIdGoToSection = 32940,
    kMsgShowSection = WM_USER + 51,
    // ---- File, editing and compare-option commands; the frame's own messages ----
    kIdRightBrowser = 104,
    kIdLeftBrowser = 107,
    kIdTodo = 32970,
    // Sent with a section (CCodeObject*) and its side: show the pair that holds it.
    kMsgShowObject = WM_USER + 51,
    // Posted by the frame to itself when it gets the focus: are the files still as read?
    kMsgCheckFilesChanged = WM_USER + 56,
    // Sent by the document at the end of its blocks: close this tab when others remain.
    kMsgCloseAtEndOfBlocks = WM_USER + 61,
};

// The extension a Save As of a side offers: the text after the last "." of the file
// name, the whole name when it has none, the stored extension for a side without a name.
CString SaveAsExtension(const CString& fileName, const CString& storedExtension);
// The extension a chosen path leaves for the next Save As: the text after the last "."
// of its file name; empty (nothing to keep) when the name has no ".".
CString ChosenExtension(const CString& path);
// The next value of the word-compare threshold for the two toggles: word by word
// (100) against the middle value 62, character by character (0) against 62.
int ToggledWordCoef(int coef, bool wordByWord);
// Which side's view an undo (redo) should go to when undo is global: 0 left, 1 right,
// -1 the focused view; from the ids of each side's next undo (redo) group, 0 for none.
int GlobalUndoSide(int leftGroup, int rightGroup, bool redo);

// What names a partial compare's file after the file it comes from: the file name
// without its folder and without the part from its last "." on.
CString PartFileBaseName(const CString& path);

// The layout tables of the frame, chosen by the overview bar's placement (1 left,
// 2 right, 3 as a left scroll bar, 4 as a right one, 5 hidden; any other value as 1).
using TDiffFrameLayout = TCompareFrameLayout;
TDiffFrameLayout GetDiffFrameLayout(int overviewBarAlign);
// The first pane's size: half the splitter's width (side by side) or height (stacked)
// less 5, with the width taken from the frame when the bar stands in for the scroll bar.
int ComputeFirstPaneSize(int layoutMode, int overviewBarAlign, int barWidth, CSize splitter, int frameWidth);
// The x of the middle between the two views.
int ComputeSplitMiddle(int overviewBarAlign, int barWidth, int frameWidth);
// The whole-line window's left edge: centred on the pointer, kept on the screen.
int ComputeWholeLineX(int pointerX, int width, int screenWidth);

class CDiffFrame : public CVxMDIChildWndEx,
                   public ICompareFrameServices,
                   public IFindTextFrame {
    DECLARE_DYNCREATE(CDiffFrame)
public:
    CDiffFrame();
    ~CDiffFrame() override;

    TChildKind GetChildKind() const override { return kChildFileCompare; }
    // Whether the files differ anywhere: the main window's report command asks.
    bool HasDiffPairs() const override;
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
    bool CanEdit() const;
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
    IOverviewBar* GetOverviewBar() override;
    void ClearPairItemMaps() override;
    void NotifyPair(TPairNotice notice, CObjectPair* pair, bool refresh) override;
    void RefreshDiffmarkPane() override;
    bool SaveSideCommand(bool bLeft) override;
    bool AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                        bool& saveRight) override;
    bool IsGoingToNextFile() override { return m_bGoingToNextFile; }
    bool HasNextDiffFile() override { return HasFolderLink(); }
    void GoToNextDiffFile() override;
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

    // ---- File, editing and compare-option commands --------------------------------
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    bool SaveSideAs(bool bLeft);
    void OnSaveLeftAs() { SaveSideAs(true); }
    void OnSaveRightAs() { SaveSideAs(false); }
    void OnSaveBothAs();
    void OnSwap();
    void UpdatePathCombosFromDocument();
    // Whether either file changed (its time differs from the one read) or went missing
    // since it was read; the new times are kept, so a change is reported once.
    bool CheckFilesChanged(bool& leftChanged, bool& rightChanged, bool& leftMissing, bool& rightMissing);
    bool IsEditable() const { return m_nEditable != 0; }
    bool IsMissingFileFlagSet() const { return m_bMissingFile; }
    CDlgFindText* GetFindDialog() const { return m_pFindDialog; }
    // ---- Coordination ----------------------------------------------------------------
    // Whether a screen line differs (changed, or on one side only) in either view.
    bool IsDiffLine(int line) const;
    // The path box of the active view's side is highlighted, the other one not.
    void HighlightActivePathBox();

    // ---- IFindTextFrame -------------------------------------------------------------
    CWnd* GetFrameWnd() override { return this; }
    bool IsTwoWayFrame() override { return true; }
    CVxEditView* GetCompareView(int side) override;
    CVxEditView* GetActiveEditView() override;
    void OnFindDialogDestroyed(CDlgFindText* dialog) override;
    void OnTextFound(CVxEditView* view) override;
    // ---- Merging, diffmarks, navigation and partial compares (DiffFrameMerge.cpp) ----
    // The timer of the auto-merge steps, started and stopped by the auto-merge window.
    static constexpr UINT_PTR kAutoMergeTimer = 1002;
    CDlgAutoMerge* GetAutoMergeWindow() const { return m_pAutoMerge; }
    // The window went away: the frame forgets it.
    void ForgetAutoMergeWindow(CDlgAutoMerge* window);
    // One step of the auto-merge: the next block is copied in the window's direction;
    // the timer stops once nothing is left to copy.
    void RunAutoMergeStep();
    // The auto-merge window goes, and the folder compare forgets this frame.
    void CloseMergeWindows();
    // Whether a timer is the frame's own auto-merge timer, run then.
    bool OnMergeTimer(UINT_PTR id);
    // The folder compare that opened this compare, and the left item of its pair.
    void SetFolderLink(IFolderCompareLink* link, CEntityItem* leftItem, CEntityItem* second) override;
    bool HasFolderLink() const { return m_pFolderLink && m_pLinkItem; }
    IFolderCompareLink* GetFolderLink() const { return m_pFolderLink; }
    // Partial compares in a new compare window, from private temporary files. Lines are
    // 0-based; sides 0 left, 1 right. False when nothing was opened.
    bool CompareLineRanges(int firstSide, int firstStart, int firstEnd, int secondSide, int secondStart,
                           int secondEnd);
    int CompareSections(int firstSide, CCodeObject* first, int secondSide, CCodeObject* second);
    // The section the caret of the view lies in, null when none.
    CCodeObject* SectionAtCaret(CCodeMergeView* view) const;
    // The files of the last partial compare, as handed to the main frame.
    const CString& GetLastPartialPath(int index) const { return m_lastPartial[index ? 1 : 0]; }
    // The line ranges picked one line at a time from the panes' context menus.
    TCompareLinesPick& GetCompareLinesPick() { return m_linesPick; }
    // A line picked in a view of the side; once both ranges are complete they are
    // compared and the pick starts over. False when the side cannot pick now.
    bool PickCompareLine(int side, int line);
    // The text, in a private temporary file named from prefix and name, against the
    // clipboard's text in a new compare, the text on the side's half.
    bool CompareTextWithClipboard(int side, LPCWSTR prefix, LPCWSTR name, const CString& text);

protected:
    void OnCopyToLeft();
    void OnCopyToRight();
    void OnUpdateCopy(CCmdUI* cmdUI);
    void OnRunAutoMerge();
    void OnUpdateRunAutoMerge(CCmdUI* cmdUI);
    void OnTimer(UINT_PTR id);
    void OnDiffmarkBlock();
    void OnUpdateDiffmarkBlock(CCmdUI* cmdUI);
    void OnDiffmarkSection();
    void OnUpdateDiffmarkSection(CCmdUI* cmdUI);
    void OnRemoveAllDiffmarks();
    void OnUpdateHasDiffmarks(CCmdUI* cmdUI);
    void OnUpdateCopyDiffmarks(CCmdUI* cmdUI);
    void OnUpdateCopyAllExceptDiffmarks(CCmdUI* cmdUI);
    void OnCopyDiffmarksRight();
    void OnCopyDiffmarksLeft();
    void OnCopyAllRightExceptDiffmarks();
    void OnCopyAllLeftExceptDiffmarks();
    void OnUpdateHasDiffPairs(CCmdUI* cmdUI);
    void OnCursorPosition();
    void OnUpdateCursorPosition(CCmdUI* cmdUI);
    void OnPairedBracket();
    void OnUpdatePairedBracket(CCmdUI* cmdUI);
    void OnNextDiffFile();
    void OnUpdateNextDiffFile(CCmdUI* cmdUI);
    void OnCompareLines();
    void OnCompareSections();
    void OnCompareSectionWith();
    LRESULT OnFvCompareEntities(WPARAM wParam, LPARAM lParam);
    LRESULT OnFvCompareClipboard(WPARAM wParam, LPARAM lParam);
    void OnUpdateCodeOriented(CCmdUI* cmdUI);
    // ---- Word wrap and manual alignment (DiffFrameAlign.cpp) ----
    CCodeMergeView* ActiveOrLeftView();
    bool CanAlignRows() const;
    void OnWordWrap();
    void OnUpdateWordWrap(CCmdUI* cmdUI);
    // Both views take the document's word-wrap flag against one shared wrap table.
    void ApplyWordWrapToViews();
    void OnAlignLine();
    void OnUpdateAlignLine(CCmdUI* cmdUI);
    void OnAlignToSameName();
    void OnUpdateAlignToSameName(CCmdUI* cmdUI);
    // Whether Diffmark Block applies at the caret of the active view.
    bool CanDiffmarkBlock();
    bool CanDiffmarkSection();
    CCodeMergeView* ActiveCodeView();
    void AddDiffmarkToPane(int number);
    bool OpenPartialCompare(const CString& first, const CString& second);
    // ---- end of merging ---------------------------------------------------------------
public:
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
    bool IsWholeLineWindowVisible() const;
    int GetWholeLineHover() const { return m_nHoverLine; }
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
    // ---- File, editing and compare-option commands --------------------------------
    void OnFileSave();
    void OnUpdateFileSave(CCmdUI* cmdUI);
    void OnUpdateEnabled(CCmdUI* cmdUI) { cmdUI->Enable(TRUE); }
    void OnUpdateSaveBothAs(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc != nullptr); }
    void OnSample();
    void OnLeftBrowser() { BrowseForSide(true); }
    void OnRightBrowser() { BrowseForSide(false); }
    LRESULT OnPathsPicked(WPARAM wParam, LPARAM lParam);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnEditCopy() { RouteClipboardCommand(WM_COPY, ID_EDIT_COPY); }
    void OnEditCut() { RouteClipboardCommand(WM_CUT, ID_EDIT_CUT); }
    void OnEditPaste() { RouteClipboardCommand(WM_PASTE, ID_EDIT_PASTE); }
    void OnEditUndo();
    void OnUpdateEditUndo(CCmdUI* cmdUI);
    void OnEditRedo();
    void OnUpdateEditRedo(CCmdUI* cmdUI);
    void OnEditDelete();
    void OnEditDeleteBack();
    void OnEditable();
    void OnUpdateEditable(CCmdUI* cmdUI);
    void OnEditFind();
    void OnEditReplace();
    void OnEditFindNext();
    void OnShowWhiteSpace();
    void OnUpdateShowWhiteSpace(CCmdUI* cmdUI);
    void OnCompareModeCommand(UINT id);
    void OnUpdateCompareModeCommand(CCmdUI* cmdUI);
    void OnSelectCompareMode();
    void OnSectionFilterCommand(UINT id);
    void OnUpdateSectionFilterCommand(CCmdUI* cmdUI);
    void OnAllowDifferentNames(UINT id);
    void OnUpdateAllowDifferentNames(CCmdUI* cmdUI);
    void OnWordByWord();
    void OnCharByChar();
    void OnUpdateWordCompare(CCmdUI* cmdUI);
    void OnIgnoreOptions();
    void OnTodo();
    // ---- Coordination: files changed outside, close request, idle update ----------
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnEraseBkgnd(CDC* pDC);
    LRESULT OnCheckFilesChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseAtEndOfBlocks(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowObject(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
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
    // ---- Function view ------------------------------------------------------------------
    void LetGoOfFunctionView(CBaseMergeDoc* doc);
    CPairEntityMaps m_entityMaps;

    // ---- File, editing and compare-option commands --------------------------------
    // The focused compare view, path box, or path box's edit field; null for none.
    CCodeMergeView* FocusedCompareView() const;
    HWND FocusedPathEdit() const;
    void RouteClipboardCommand(UINT editMessage, UINT command);
    // The view an undo or redo goes to; null when there is none.
    CCodeMergeView* UndoTarget(bool redo) const;
    bool ConfirmSaveOfMissingFile(bool bLeft);
    void BrowseForSide(bool bLeft);
    // Unnamed sides with text are written to temporary files first; false when the
    // user stops. The names to open come back in left and right.
    bool PrepareRefresh(CString& left, CString& right, bool& addToHistory);
    bool ReopenFiles(const CString& left, const CString& right, int compareKind, bool addToHistory);
    void RunCompareModeSwitch(int mode);
    bool m_bSaveBothAs = false;
    CDlgFindText* m_pFindDialog = nullptr;
    // ---- Merging, diffmarks, navigation and partial compares --------------------------
    CDlgAutoMerge* m_pAutoMerge = nullptr;
    IFolderCompareLink* m_pFolderLink = nullptr;
    CEntityItem* m_pLinkItem = nullptr;
    bool m_bGoingToNextFile = false;
    CString m_lastPartial[2];
    TCompareLinesPick m_linesPick;
    // A private temporary file holding the clipboard's text; empty when the clipboard
    // holds none or no file can be made.
    CString ClipboardPartFile();
    // ---- end of merging ---------------------------------------------------------------
    // Set while the questions about changed files are open.
    bool m_bCheckingFiles = false;
    // The floating windows hidden while another tab is active, and shown again after.
    void HideFloatingWindows();
    // The status bar shows this tab's encodings, line ends and block count.
    void ShowDocumentStatus();
    // The toolbar's compare-mode box shows the mode of the active tab.
    void UpdateCompareModeCombo();
    void ShowFloatingWindows();
    // A step to the next tab leaves a marker on the main frame: the tab that comes
    // forward keeps its margin buttons still until the pointer moves.
    void SetNextTabMarker();
    void TakeNextTabMarker();
    bool m_bFindWasVisible = false;
    int m_nHighlightedSide = -1;
};
