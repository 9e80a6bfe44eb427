/*
 * Runs the two-way compare tab: it builds the two text views, path boxes, buttons and overview
 * bar, arranges them, opens a pair of files into the document and answers the main frame's
 * questions. The two views are created once and moved between a side-by-side and a stacked
 * splitter, and m_nLayoutMode says which splitter is shown. Geometry changes end in
 * RelayoutControls, which places the controls first and divides the shown splitter afterwards.
 * OpenFiles serves both a first open and a refresh, told apart by m_bRefreshing. The document
 * pointer is set at the end of client creation and cleared on destruction, so code that can run
 * outside that span tests it.
 */
#include "compare/ui/DiffFrame.h"

#include <algorithm>

#include "app/IdenticalInputs.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SmallDialogs.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/CompareReportSource.h"
#include "compare/ui/CompareReports.h"
#include "compare/ui/DiffmarkView.h"
#include "controls/EditBrowseCtrlEx.h"
#include "compare/ui/CompareFrameLayout.h"
#include "compare/ui/WholeLineWnd.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/docview/View.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/IconHelpers.h"

// Dynamic creation is what lets the frame be built from the RUNTIME_CLASS given at registration,
// so the class needs a constructor without arguments.
IMPLEMENT_DYNCREATE(CDiffFrame, CVxMDIChildWndEx)

static const UINT kOverviewRangeMessage = GetOverviewRangeMessage();

// Messages without an entry here go on to CVxMDIChildWndEx. Handlers that take the command id are
// bound with the range macros, even where the range is a single id such as ID_COMPARE_ORDER_MODE,
// so one handler can serve separate id ranges. A new id placed inside one of these ranges reaches
// the shared handler too.
BEGIN_MESSAGE_MAP(CDiffFrame, CVxMDIChildWndEx)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_MESSAGE(WM_VIEW_CURSOR_LINE, &CDiffFrame::OnViewCursorLine)
ON_WM_MDIACTIVATE()
ON_MESSAGE(WM_GOTO_DIFFMARK, &CDiffFrame::OnGoToDiffmark)
ON_MESSAGE(kMsgGoToLine, &CDiffFrame::OnGoToLineMessage)
ON_COMMAND(kIdGoToLine, &CDiffFrame::OnGoToLine)
ON_UPDATE_COMMAND_UI(kIdGoToLine, &CDiffFrame::OnUpdateGoToLine)
ON_COMMAND(kIdSaveLeft, &CDiffFrame::OnSaveLeft)
ON_COMMAND(kIdSaveRight, &CDiffFrame::OnSaveRight)
ON_COMMAND(kIdSaveBoth, &CDiffFrame::OnSaveBoth)
ON_COMMAND(kIdRefresh, &CDiffFrame::OnRefresh)
ON_COMMAND(kIdSwitchLayout, &CDiffFrame::OnSwitchLayout)
ON_UPDATE_COMMAND_UI(kIdSaveLeft, &CDiffFrame::OnUpdateSaveLeft)
ON_UPDATE_COMMAND_UI(kIdSaveRight, &CDiffFrame::OnUpdateSaveRight)
ON_UPDATE_COMMAND_UI(kIdSaveBoth, &CDiffFrame::OnUpdateSaveBoth)
// ---- Function view requests and Go > Section ----
ON_MESSAGE(WM_FV_COPY_TO_LEFT, &CDiffFrame::OnFvCopyToLeft)
ON_MESSAGE(WM_FV_COPY_TO_RIGHT, &CDiffFrame::OnFvCopyToRight)
ON_MESSAGE(WM_FV_ALIGN_ENTITIES, &CDiffFrame::OnFvAlignEntities)
ON_MESSAGE(WM_FV_DELETE_ENTITY, &CDiffFrame::OnFvDeleteEntity)
ON_MESSAGE(WM_ENTITY_ACTIVATE, &CDiffFrame::OnFvEntityActivate)
ON_MESSAGE(WM_FV_ALIGN_SAME_NAME, &CDiffFrame::OnFvAlignSameName)
ON_MESSAGE(WM_FV_DIFFMARK_ENTITY, &CDiffFrame::OnFvDiffmarkEntity)
ON_MESSAGE(kMsgShowSection, &CDiffFrame::OnShowSectionMessage)
ON_COMMAND(kIdGoToSection, &CDiffFrame::OnGoToSection)
ON_UPDATE_COMMAND_UI(kIdGoToSection, &CDiffFrame::OnUpdateGoToSection)
// ---- File, editing and compare-option commands
ON_COMMAND(ID_FILE_SAVE, &CDiffFrame::OnFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CDiffFrame::OnUpdateFileSave)
ON_COMMAND(ID_FILE_SAVE_LEFT_AS, &CDiffFrame::OnSaveLeftAs)
ON_COMMAND(ID_FILE_SAVE_RIGHT_AS, &CDiffFrame::OnSaveRightAs)
ON_COMMAND(ID_FILE_SAVE_BOTH_AS, &CDiffFrame::OnSaveBothAs)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_LEFT_AS, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_RIGHT_AS, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_BOTH_AS, &CDiffFrame::OnUpdateSaveBothAs)
ON_COMMAND(ID_FILE_SAMPLE, &CDiffFrame::OnSample)
ON_COMMAND(kIdLeftBrowser, &CDiffFrame::OnLeftBrowser)
ON_COMMAND(kIdRightBrowser, &CDiffFrame::OnRightBrowser)
ON_REGISTERED_MESSAGE(ID_MSG_COMBOBOXEX_AFTER_SELECTED, &CDiffFrame::OnPathsPicked)
ON_WM_KEYDOWN()
ON_COMMAND(ID_EDIT_COPY, &CDiffFrame::OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, &CDiffFrame::OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, &CDiffFrame::OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CDiffFrame::OnUpdateEnabled)
ON_COMMAND(ID_EDIT_UNDO, &CDiffFrame::OnEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, &CDiffFrame::OnUpdateEditUndo)
ON_COMMAND(ID_EDIT_REDO, &CDiffFrame::OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, &CDiffFrame::OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_DELETE, &CDiffFrame::OnEditDelete)
ON_COMMAND(ID_EDIT_DELETE_BACK, &CDiffFrame::OnEditDeleteBack)
ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE_BACK, &CDiffFrame::OnUpdateEnabled)
ON_COMMAND(ID_EDIT_EDITABLE, &CDiffFrame::OnEditable)
ON_UPDATE_COMMAND_UI(ID_EDIT_EDITABLE, &CDiffFrame::OnUpdateEditable)
ON_COMMAND(ID_EDIT_SWAP, &CDiffFrame::OnSwap)
ON_COMMAND(ID_EDIT_FIND, &CDiffFrame::OnEditFind)
ON_COMMAND(ID_EDIT_REPLACE, &CDiffFrame::OnEditReplace)
ON_COMMAND(ID_EDIT_FIND_NEXT, &CDiffFrame::OnEditFindNext)
ON_UPDATE_COMMAND_UI(ID_EDIT_FIND, &CDiffFrame::OnUpdateEnabled)
ON_UPDATE_COMMAND_UI(ID_EDIT_REPLACE, &CDiffFrame::OnUpdateEnabled)
ON_COMMAND(ID_VIEW_SHOW_WHITE_SPACE, &CDiffFrame::OnShowWhiteSpace)
ON_UPDATE_COMMAND_UI(ID_VIEW_SHOW_WHITE_SPACE, &CDiffFrame::OnUpdateShowWhiteSpace)
ON_COMMAND_RANGE(ID_COMPARE_WHOLE_FILE_ORIGINALLY, ID_COMPARE_ORDER_RIGHT, &CDiffFrame::OnCompareModeCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COMPARE_WHOLE_FILE_ORIGINALLY, ID_COMPARE_ORDER_RIGHT,
                           &CDiffFrame::OnUpdateCompareModeCommand)
ON_COMMAND_RANGE(ID_COMPARE_ORDER_MODE, ID_COMPARE_ORDER_MODE, &CDiffFrame::OnCompareModeCommand)
ON_COMMAND(ID_COMPARE_SELECT_MODE, &CDiffFrame::OnSelectCompareMode)
ON_COMMAND_RANGE(ID_COMPARE_SHOW_ALL_SECTIONS, ID_COMPARE_SHOW_ISOLATED_RIGHT, &CDiffFrame::OnSectionFilterCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COMPARE_SHOW_ALL_SECTIONS, ID_COMPARE_SHOW_ISOLATED_RIGHT,
                           &CDiffFrame::OnUpdateSectionFilterCommand)
ON_COMMAND_RANGE(ID_COMPARE_SHOW_DIFF_NO_ISOLATED, ID_COMPARE_SHOW_DIFF_NO_ISOLATED,
                 &CDiffFrame::OnSectionFilterCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COMPARE_SHOW_DIFF_NO_ISOLATED, ID_COMPARE_SHOW_DIFF_NO_ISOLATED,
                           &CDiffFrame::OnUpdateSectionFilterCommand)
ON_COMMAND_RANGE(ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS, ID_COMPARE_ALLOW_DIFFERENT_PARENT,
                 &CDiffFrame::OnAllowDifferentNames)
ON_UPDATE_COMMAND_UI_RANGE(ID_COMPARE_ALLOW_DIFFERENT_PARAMETERS, ID_COMPARE_ALLOW_DIFFERENT_PARENT,
                           &CDiffFrame::OnUpdateAllowDifferentNames)
ON_COMMAND(ID_COMPARE_WORD_BY_WORD, &CDiffFrame::OnWordByWord)
ON_COMMAND(ID_COMPARE_CHAR_BY_CHAR, &CDiffFrame::OnCharByChar)
ON_UPDATE_COMMAND_UI_RANGE(ID_COMPARE_WORD_BY_WORD, ID_COMPARE_CHAR_BY_CHAR, &CDiffFrame::OnUpdateWordCompare)
ON_COMMAND(ID_COMPARE_IGNORE_OPTIONS, &CDiffFrame::OnIgnoreOptions)
ON_UPDATE_COMMAND_UI(ID_COMPARE_IGNORE_OPTIONS, &CDiffFrame::OnUpdateEnabled)
ON_COMMAND(kIdTodo, &CDiffFrame::OnTodo)
ON_UPDATE_COMMAND_UI(kIdTodo, &CDiffFrame::OnUpdateEnabled)
// ---- Merging, diffmarks, navigation and partial compares (DiffFrameMerge.cpp) ----
ON_COMMAND(ID_COMPARE_COPY_TO_LEFT, &CDiffFrame::OnCopyToLeft)
ON_COMMAND(ID_COMPARE_COPY_TO_RIGHT, &CDiffFrame::OnCopyToRight)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_TO_LEFT, &CDiffFrame::OnUpdateCopy)
ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_TO_RIGHT, &CDiffFrame::OnUpdateCopy)
ON_COMMAND(ID_MERGE_RUN_AUTO_MERGE, &CDiffFrame::OnRunAutoMerge)
ON_UPDATE_COMMAND_UI(ID_MERGE_RUN_AUTO_MERGE, &CDiffFrame::OnUpdateRunAutoMerge)
ON_WM_TIMER()
ON_COMMAND(ID_MERGE_DIFFMARK_BLOCK, &CDiffFrame::OnDiffmarkBlock)
ON_UPDATE_COMMAND_UI(ID_MERGE_DIFFMARK_BLOCK, &CDiffFrame::OnUpdateDiffmarkBlock)
ON_COMMAND(ID_MERGE_DIFFMARK_SECTION, &CDiffFrame::OnDiffmarkSection)
ON_UPDATE_COMMAND_UI(ID_MERGE_DIFFMARK_SECTION, &CDiffFrame::OnUpdateDiffmarkSection)
ON_COMMAND(ID_MERGE_REMOVE_ALL_DIFFMARKS, &CDiffFrame::OnRemoveAllDiffmarks)
ON_UPDATE_COMMAND_UI(ID_MERGE_REMOVE_ALL_DIFFMARKS, &CDiffFrame::OnUpdateHasDiffmarks)
ON_COMMAND(ID_MERGE_COPY_DIFFMARKS_RIGHT, &CDiffFrame::OnCopyDiffmarksRight)
ON_COMMAND(ID_MERGE_COPY_DIFFMARKS_LEFT, &CDiffFrame::OnCopyDiffmarksLeft)
ON_UPDATE_COMMAND_UI(ID_MERGE_COPY_DIFFMARKS_RIGHT, &CDiffFrame::OnUpdateCopyDiffmarks)
ON_UPDATE_COMMAND_UI(ID_MERGE_COPY_DIFFMARKS_LEFT, &CDiffFrame::OnUpdateCopyDiffmarks)
ON_COMMAND(ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS, &CDiffFrame::OnCopyAllRightExceptDiffmarks)
ON_COMMAND(ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS, &CDiffFrame::OnCopyAllLeftExceptDiffmarks)
ON_UPDATE_COMMAND_UI(ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS, &CDiffFrame::OnUpdateCopyAllExceptDiffmarks)
ON_UPDATE_COMMAND_UI(ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS, &CDiffFrame::OnUpdateCopyAllExceptDiffmarks)
ON_COMMAND(ID_GO_CURSOR_POSITION, &CDiffFrame::OnCursorPosition)
ON_UPDATE_COMMAND_UI(ID_GO_CURSOR_POSITION, &CDiffFrame::OnUpdateCursorPosition)
ON_COMMAND(ID_GO_PAIRED_BRACKET, &CDiffFrame::OnPairedBracket)
ON_UPDATE_COMMAND_UI(ID_GO_PAIRED_BRACKET, &CDiffFrame::OnUpdatePairedBracket)
ON_COMMAND(ID_GO_NEXT_DIFF_FILE, &CDiffFrame::OnNextDiffFile)
ON_UPDATE_COMMAND_UI(ID_GO_NEXT_DIFF_FILE, &CDiffFrame::OnUpdateNextDiffFile)
ON_COMMAND(ID_COMPARE_LINES, &CDiffFrame::OnCompareLines)
ON_COMMAND(ID_COMPARE_SECTIONS, &CDiffFrame::OnCompareSections)
ON_UPDATE_COMMAND_UI(ID_COMPARE_SECTIONS, &CDiffFrame::OnUpdateCodeOriented)
ON_COMMAND(ID_COMPARE_SECTION_WITH, &CDiffFrame::OnCompareSectionWith)
ON_UPDATE_COMMAND_UI(ID_COMPARE_SECTION_WITH, &CDiffFrame::OnUpdateCodeOriented)
ON_MESSAGE(WM_FV_COMPARE_ENTITIES, &CDiffFrame::OnFvCompareEntities)
ON_MESSAGE(WM_FV_COMPARE_CLIPBOARD, &CDiffFrame::OnFvCompareClipboard)
// ---- end of merging ----
ON_COMMAND(ID_VIEW_WORD_WRAP, &CDiffFrame::OnWordWrap)
ON_UPDATE_COMMAND_UI(ID_VIEW_WORD_WRAP, &CDiffFrame::OnUpdateWordWrap)
ON_COMMAND(ID_COMPARE_ALIGN_LINE, &CDiffFrame::OnAlignLine)
ON_UPDATE_COMMAND_UI(ID_COMPARE_ALIGN_LINE, &CDiffFrame::OnUpdateAlignLine)
ON_COMMAND(ID_COMPARE_ALIGN_TO_SAME_NAME, &CDiffFrame::OnAlignToSameName)
ON_UPDATE_COMMAND_UI(ID_COMPARE_ALIGN_TO_SAME_NAME, &CDiffFrame::OnUpdateAlignToSameName)
// The overview bar and the report dialog.
ON_REGISTERED_MESSAGE(kOverviewRangeMessage, &CDiffFrame::OnOverviewRange)
ON_COMMAND(ID_VIEW_OVERVIEW_BAR, &CDiffFrame::OnOverviewBarToggle)
ON_UPDATE_COMMAND_UI(ID_VIEW_OVERVIEW_BAR, &CDiffFrame::OnUpdateOverviewBarToggle)
ON_COMMAND(ID_FILE_REPORT_UNIFIED_DIFF, &CDiffFrame::OnReportDialog)
ON_UPDATE_COMMAND_UI(ID_FILE_REPORT_UNIFIED_DIFF, &CDiffFrame::OnUpdateReportDialog)
// ---- Coordination: files changed outside, close request, idle update
ON_WM_SETFOCUS()
ON_WM_ERASEBKGND()
ON_MESSAGE(kMsgCheckFilesChanged, &CDiffFrame::OnCheckFilesChanged)
ON_MESSAGE(kMsgCloseAtEndOfBlocks, &CDiffFrame::OnCloseAtEndOfBlocks)
ON_MESSAGE(kMsgShowObject, &CDiffFrame::OnShowObject)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDiffFrame::OnIdleUpdateCmdUI)
ON_COMMAND(ID_FILE_CLOSE, &CVxMDIChildWndEx::OnCloseTab)
END_MESSAGE_MAP()

namespace {

// The settings can be null, so callers test the result and fall back to a default of their own.
CAppSettings* Settings() { return GetAppSettings(); }

} // namespace

TDiffFrameLayout GetDiffFrameLayout(int align)
{
    return GetCompareFrameLayout(TCompareFrameKind::kTwoWay, align);
}

// Size of the first pane: the top one's height when stacked, otherwise the left one's width. Half
// the splitter is the rule, but for align 3 and 4 the side-by-side width is measured from the
// frame instead. With a frame of 1000, a bar of 25 and a splitter 975 wide, align 1 gives 487 - 5
// = 482, align 3 gives 500 - 25 - 5 = 470 and align 4 gives 495.
int ComputeFirstPaneSize(int layoutMode, int align, int barWidth, CSize splitter, int frameWidth)
{
    int size = layoutMode ? splitter.cy / 2 : splitter.cx / 2;
    if (!layoutMode && align == 3)
        size = frameWidth / 2 - barWidth;
    else if (!layoutMode && align == 4)
        size = frameWidth / 2;
    // A splitter or frame under 10 pixels makes this negative; RelayoutControls raises such a
    // result to 0 before using it.
    return size - 5;
}

// Finds the middle of the area beside the overview bar, less 3 pixels. For a frame of 1000 and a
// bar of 25, align 1 gives 25 + 487 - 3 = 509, align 2 gives 487 - 3 = 484, and other values give
// 497 because the bar is not counted.
int ComputeSplitMiddle(int align, int barWidth, int frameWidth)
{
    int middle = frameWidth / 2;
    if (align == 1)
        middle = barWidth + (frameWidth - barWidth) / 2;
    else if (align == 2)
        middle = (frameWidth - barWidth) / 2;
    return middle - 3;
}

// ---- Creation -----------------------------------------------------------------------------

CDiffFrame::CDiffFrame()
{
    // The layout option is reduced to 0 or 1 here, because the mode later picks the splitter and
    // OnSwitchLayout compares it with exactly 1.
    if (CAppSettings* s = Settings()) {
        m_nLayoutMode = s->GeneralFileViewLayoutMode ? 1 : 0;
        m_nEditable = s->GeneralIsEditable;
    }
}

CDiffFrame::~CDiffFrame() = default;

void CDiffFrame::OnDestroy()
{
    // The document goes with its last view, before this frame: it must not call back.
    // Nor may the main frame's panes keep pointing at it or at this frame.
    LetGoOfDiffmarkPane(m_pDoc);
    // The merge windows and the whole-line window are closed while m_pDoc is still set; the
    // pointer is cleared after them.
    CloseMergeWindows();
    if (m_pWholeLine)
        m_pWholeLine->DestroyWindow();
    // The link is cut from both ends: the document forgets the frame, then the frame forgets the
    // document. Messages that still arrive during the base class's teardown then find a null
    // m_pDoc and do nothing with it.
    if (m_pDoc)
        m_pDoc->SetFrame(nullptr);
    m_pDoc = nullptr;
    CVxMDIChildWndEx::OnDestroy();
}

BOOL CDiffFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The clip styles keep the frame's own painting off its child controls and sibling windows,
    // which would otherwise flicker when the tab is resized.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZEBOX;
    return CVxMDIChildWndEx::PreCreateWindow(cs);
}

// Without settings the answer is 1, the same value for the layout, the pane size and the split
// middle, so these agree on where the bar is.
int CDiffFrame::OverviewBarAlign() const
{
    CAppSettings* s = Settings();
    return s ? s->GeneralOverviewBarAlign : 1;
}

int CDiffFrame::OverviewBarWidth() const
{
    CAppSettings* s = Settings();
    return s ? s->GeneralOverviewBarWidth : 25;
}

// Creates an icon button with an empty rectangle; the frame layout gives it its place later. A
// disabledIcon of 0 means no separate picture for the disabled state. Failure to create the window
// is reported, but an icon that does not load only leaves the button without a picture.
bool CDiffFrame::CreateButton(CMFCButton& button, UINT id, UINT icon, UINT disabledIcon, LPCWSTR tooltip)
{
    if (!button.Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_ICON, CRect(), this, id))
        return false;
    HICON normal = LoadIconResource(icon, 16, 16);
    HICON disabled = disabledIcon ? LoadIconResource(disabledIcon, 16, 16) : nullptr;
    if (normal)
        button.SetImage(normal, TRUE, nullptr, disabled);
    button.SetTooltip(tooltip);
    return true;
}

// Builds the children in dependent steps: splitters, views, overview bar, path boxes, buttons,
// then the layout that places them, and the document last. Returning FALSE at any step makes the
// creation of the frame fail.
BOOL CDiffFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;
    if (!m_sideBySide.CreateStatic(this, 1, 2, style, kIdSideBySideSplitter))
        return FALSE;
    if (!m_stacked.CreateStatic(this, 2, 1, style, kIdStackedSplitter))
        return FALSE;
    // Both views start in the side-by-side splitter. The stacked one gets no views of its own: it
    // stays hidden and empty until ReparentViews moves these two into it.
    if (!m_sideBySide.CreateView(0, 0, RUNTIME_CLASS(CCodeMergeView), CSize(-1, 200), context) ||
        !m_sideBySide.CreateView(0, 1, RUNTIME_CLASS(CCodeMergeView), CSize(-1, 200), context))
        return FALSE;
    m_stacked.ShowWindow(SW_HIDE);

    m_pLeftView = dynamic_cast<CCodeMergeView*>(m_sideBySide.GetPane(0, 0));
    m_pRightView = dynamic_cast<CCodeMergeView*>(m_sideBySide.GetPane(0, 1));
    if (!m_pLeftView || !m_pRightView)
        return FALSE;
    // Side 0 is left and side 1 is right throughout the frame; SideAtPoint hands these same
    // numbers back.
    m_pLeftView->SetSide(0);
    m_pRightView->SetSide(1);
    m_pLeftView->SetLayoutMode(m_nLayoutMode);
    m_pRightView->SetLayoutMode(m_nLayoutMode);
    // By default both margins face the middle.
    CAppSettings* s = Settings();
    // The right view's margin lies on its left edge. The left view's goes to its right edge unless
    // GeneralMarginRightForLeftCV is 0; with the default of 1 the expression is false, which puts
    // both margins next to the splitter.
    m_pRightView->SetMarginOnLeft(true);
    m_pLeftView->SetMarginOnLeft(!(s ? s->GeneralMarginRightForLeftCV : 1));

    if (!m_overviewBar.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(), this, kIdOverviewBar))
        return FALSE;
    // Both views have one row for every row of the comparison, gap rows included.
    m_overviewBar.SetRowCountSource([this] { return m_pLeftView ? m_pLeftView->GetLineCount() : 0; });

    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    // The two boxes differ only in id and cue text, so one loop sets up both. The height of 200 in
    // the rectangle includes the drop-down list, as is usual for a combo box.
    for (auto [box, id, cue] : {std::tuple{&m_leftPath, kIdLeftPathBox, L"Left"},
                                std::tuple{&m_rightPath, kIdRightPathBox, L"Right"}}) {
        if (!box->Create(boxStyle, CRect(0, 0, 100, 200), this, id))
            return FALSE;
        box->SetCueText(cue);
        box->SetMinVisibleItems(10);
        box->SetCompareKind(CComboBoxCustom::kCompareFiles);
    }
    m_leftPath.SetPartners(&m_rightPath, nullptr, TRUE);

    if (!CreateButton(m_saveLeft, kIdSaveLeft, IDI_SAVE, 0, L"Save the left file") ||
        !CreateButton(m_saveRight, kIdSaveRight, IDI_SAVE, 0, L"Save the right file") ||
        !CreateButton(m_saveBoth, kIdSaveBoth, IDI_SAVE_BOTH, 0, L"Save the left and right file") ||
        !CreateButton(m_refresh, kIdRefresh, IDI_REFRESH, 0, L"Refresh to reload the left and right file"))
        return FALSE;

    // Building the arrangement the option asks for.
    m_nLayoutMode = m_nLayoutMode ? 0 : 1;
    OnSwitchLayout();
    // The switch only exchanges splitter ids in the layout; this call sets the layout up for the
    // current bar placement and then positions everything.
    ApplyLayout();

    // The document is attached only now, so the layout work above runs without touching it. A
    // context without a CCodeMergeDoc still yields a frame, but OpenFiles then returns FALSE.
    m_pDoc = dynamic_cast<CCodeMergeDoc*>(context ? context->m_pCurrentDoc : nullptr);
    if (m_pDoc) {
        m_pDoc->SetFrame(this);
        // The last two view arguments are null because a two-way tab has just the left and right
        // views.
        m_pDoc->SetViews(m_pLeftView, m_pRightView, nullptr, nullptr);
        // Word wrap kept in the options: the views open wrapped, as the document does.
        if (m_pDoc->GetWordWrap())
            ApplyWordWrapToViews();
    }
    // FALSE makes the left view active without sending it an activation notice while the frame is
    // still being created.
    SetActiveView(m_pLeftView, FALSE);
    SetPathComboFonts();
    FillPathCombosFromHistory();
    return TRUE;
}

// ---- Layout -------------------------------------------------------------------------------

void CDiffFrame::ReparentViews(CExSplitterWnd& to, bool stacked)
{
    m_pLeftView->SetParent(&to);
    m_pLeftView->SetDlgCtrlID(to.IdFromRowCol(0, 0));
    m_pRightView->SetParent(&to);
    m_pRightView->SetDlgCtrlID(stacked ? to.IdFromRowCol(1, 0) : to.IdFromRowCol(0, 1));
}

// Toggles between side by side (0) and stacked (1). The views are moved before the target splitter
// is shown and the old one hidden, and the new mode is stored in the options, so the next tab
// opens the same way.
void CDiffFrame::OnSwitchLayout()
{
    if (!m_pLeftView || !m_pRightView)
        return;
    // Shared wrap is on for the whole switch and is turned off again only after the relayout. The
    // early return above comes before this line, so the pair stays balanced.
    if (m_pDoc)
        m_pDoc->SetSharedWrap(true);
    CAppSettings* s = Settings();
    if (m_nLayoutMode == 1) {
        m_nLayoutMode = 0;
        ReparentViews(m_sideBySide, false);
        // The layout places controls by id. Exchanging the id gives the shown splitter the place
        // the hidden one had; without it the hidden splitter would be the one resized.
        m_layout.ReplaceControlId(kIdStackedSplitter, kIdSideBySideSplitter);
        m_sideBySide.ShowWindow(SW_SHOW);
        m_stacked.ShowWindow(SW_HIDE);
    } else {
        m_nLayoutMode = 1;
        ReparentViews(m_stacked, true);
        m_layout.ReplaceControlId(kIdSideBySideSplitter, kIdStackedSplitter);
        m_stacked.ShowWindow(SW_SHOW);
        m_sideBySide.ShowWindow(SW_HIDE);
    }
    if (s)
        s->GeneralFileViewLayoutMode = m_nLayoutMode;
    m_pLeftView->SetLayoutMode(m_nLayoutMode);
    m_pRightView->SetLayoutMode(m_nLayoutMode);
    const int align = OverviewBarAlign();
    CExSplitterWnd& shown = GetSplitter(m_nLayoutMode);
    // Placed as a scroll bar, the overview bar stands in for the views' vertical bar.
    shown.SetScrollStyle(CompareFramePaneScrollStyle(align));
    RelayoutControls();
    if (m_pDoc)
        m_pDoc->SetSharedWrap(false);
}

// Sets up the frame layout afresh from the current bar placement and width, keeping the layout
// mode. It serves creation and RefreshViews, where those options may have changed.
void CDiffFrame::ApplyLayout()
{
    const int align = OverviewBarAlign();
    CExSplitterWnd& splitter = GetSplitter(m_nLayoutMode);
    splitter.SetScrollStyle(CompareFramePaneScrollStyle(align));
    InitCompareFrameLayout(m_layout, this, TCompareFrameKind::kTwoWay, align, OverviewBarWidth());
    // The layout has to name the splitter now on screen, so the id of the other one is replaced
    // whichever way the mode stands.
    if (m_nLayoutMode)
        m_layout.ReplaceControlId(kIdSideBySideSplitter, kIdStackedSplitter);
    else
        m_layout.ReplaceControlId(kIdStackedSplitter, kIdSideBySideSplitter);
    // FALSE holds back the relayout, because the next line does it once for all the changes.
    UpdateOverviewBarSlot(false);
    RelayoutControls();
}

void CDiffFrame::UpdateOverviewBarSlot(bool relayout)
{
    SetOverviewBarSlot(m_layout, m_overviewBar, OverviewBarAlign(), OverviewBarWidth());
    if (relayout)
        RelayoutControls();
}

// The splitter is measured by its window rectangle, of which only the size is used, while the
// frame gives its client width. The result is current only after the frame layout has resized the
// splitter.
int CDiffFrame::GetFirstPaneSize()
{
    CRect splitter;
    GetSplitter(m_nLayoutMode).GetWindowRect(&splitter);
    CRect client;
    GetClientRect(&client);
    return ComputeFirstPaneSize(m_nLayoutMode, OverviewBarAlign(), OverviewBarWidth(), splitter.Size(),
                                client.Width());
}

// Measures the whole window, borders included, where GetFirstPaneSize takes the client width.
int CDiffFrame::GetSplitMiddle()
{
    CRect window;
    GetWindowRect(&window);
    return ComputeSplitMiddle(OverviewBarAlign(), OverviewBarWidth(), window.Width());
}

// Puts every control in its place and repaints. The order matters: the frame layout sizes the
// splitter, and only then can half of that size be given to the first pane. Without a window, or
// with an empty client area as when minimised, it leaves everything as it was.
void CDiffFrame::RelayoutControls()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Resizing a drop-down combo box can select its whole text, so the selections are kept and put
    // back after the layout. Each one is packed in a DWORD with the start in the low word and the
    // end in the high word: characters 3 to 7 are 0x00070003.
    const DWORD leftSel = m_leftPath.m_hWnd ? m_leftPath.GetEditSel() : 0;
    const DWORD rightSel = m_rightPath.m_hWnd ? m_rightPath.GetEditSel() : 0;
    // Drawing is off while the boxes are resized and their selections change, so the steps in
    // between are not seen.
    m_leftPath.SetRedraw(FALSE);
    m_rightPath.SetRedraw(FALSE);
    m_layout.RecalcLayout();
    m_leftPath.SetEditSel(LOWORD(leftSel), HIWORD(leftSel));
    m_rightPath.SetEditSel(LOWORD(rightSel), HIWORD(rightSel));
    CExSplitterWnd& splitter = GetSplitter(m_nLayoutMode);
    CRect inside;
    splitter.GetClientRect(&inside);
    if (!inside.IsRectEmpty()) {
        // A very narrow splitter gives a negative size, for example 8 / 2 - 5 = -1, which is
        // raised to 0 here. The pane's minimum is 0 as well, so the splitter accepts it.
        const int first = std::max(GetFirstPaneSize(), 0);
        if (m_nLayoutMode)
            splitter.SetRowInfo(0, first, 0);
        else
            splitter.SetColumnInfo(0, first, 0);
        splitter.RecalcLayout();
    }
    m_leftPath.SetRedraw(TRUE);
    m_rightPath.SetRedraw(TRUE);
    // Turning redraw back on paints nothing by itself, so the boxes and buttons are invalidated
    // explicitly.
    for (CWnd* w : std::initializer_list<CWnd*>{&m_leftPath, &m_rightPath, &m_saveLeft, &m_saveRight, &m_saveBoth,
                                                &m_refresh})
        if (w->m_hWnd)
            w->Invalidate();
    // The views drop what they cached for the old size before repainting. Passing FALSE skips
    // erasing the background, which avoids a flash.
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view && view->m_hWnd) {
            view->ResetDisplayCache();
            view->Invalidate(FALSE);
        }
    Invalidate(FALSE);
    // Paints now instead of waiting for the message queue to empty, so the frame keeps up while
    // its border is dragged.
    UpdateWindow();
}

void CDiffFrame::OnSize(UINT type, int cx, int cy)
{
    CVxMDIChildWndEx::OnSize(type, cx, cy);
    // Sizes that arrive before the splitter and the document exist are not laid out;
    // OnCreateClient does its own layout.
    if (cx != 0 && m_sideBySide.m_hWnd && m_pDoc) {
        // The same size reported twice is not laid out again.
        if (m_lastClient == CSize(cx, cy))
            return;
        m_lastClient = CSize(cx, cy);
        RelayoutControls();
        UpdateOverviewVisibleLines();
        return;
    }
    // A width of 0, as when minimised, clears the remembered size. Restoring the window to exactly
    // its former size then still counts as a change and is laid out.
    m_lastClient = CSize(0, 0);
}

void CDiffFrame::SetPathComboFonts()
{
    // The boxes keep the toolkit's default font, which is the program's default font.
}

void CDiffFrame::FillPathCombosFromHistory()
{
    // The lists are emptied first, so calling this again replaces the entries instead of adding to
    // them.
    m_leftPath.ResetContent();
    m_rightPath.ResetContent();
    CAppSettings* s = Settings();
    if (!s)
        return;
    // Each box takes the five most recent distinct paths of its side.
    for (POSITION pos = s->m_HistoryList.GetHeadPosition();
         pos && (m_leftPath.GetCount() < 5 || m_rightPath.GetCount() < 5);) {
        const THistoryItem* item = s->m_HistoryList.GetNext(pos);
        if (!item || item->kind != THistoryItem::FilePair)
            continue;
        // The limit is tested for each box because they fill at different speeds. If five pairs
        // share one right file, the left box is full after them while the right holds one entry,
        // and the loop goes on for the right box alone.
        if (m_leftPath.GetCount() < 5 && !item->firstPath.IsEmpty())
            m_leftPath.AddUniqueString(item->firstPath, FALSE);
        if (m_rightPath.GetCount() < 5 && !item->secondPath.IsEmpty())
            m_rightPath.AddUniqueString(item->secondPath, FALSE);
    }
}

// ---- Opening ------------------------------------------------------------------------------

bool CDiffFrame::CheckFilesAvailable(LPCWSTR left, LPCWSTR right)
{
    const bool hasLeft = GetPathType(left) != 0;
    const bool hasRight = GetPathType(right) != 0;
    if (hasLeft && hasRight)
        return true;
    LPCWSTR text = !hasLeft && !hasRight
                       ? L"The both file are no longer available, click \"Yes\" to close diff."
                   : !hasRight ? L"The right file is no longer available, click \"Yes\" to close diff."
                               : L"The left file is no longer available, click \"Yes\" to close diff.";
    if (dyvex::AppMessageBox(text, MB_ICONQUESTION | MB_YESNO) == IDYES)
        PostMessage(WM_CLOSE);
    return false;
}

// Makes two titles from the same names: the full one is kept in m_strFullTitle, the other goes to
// the document, and the frame's caption is then updated from it.
void CDiffFrame::UpdateTitles()
{
    if (!m_pDoc)
        return;
    CString title;
    BuildFullTabTitle(m_pDoc->GetLeftFileName(), m_pDoc->GetRightFileName(), m_strFullTitle, this, FALSE, FALSE);
    BuildTabTitle(m_pDoc->GetLeftFileName(), m_pDoc->GetRightFileName(), title, this, FALSE, FALSE);
    m_pDoc->SetTitle(title);
    OnUpdateFrameTitle(TRUE);
}

// Loads a pair of files into the document and brings the boxes, titles and status panes into line
// with it. Null paths count as empty. FALSE means nothing was opened: no document, the user
// declined, a file was missing on refresh, or the document could not load.
BOOL CDiffFrame::OpenFiles(LPCWSTR leftPath, LPCWSTR rightPath, BOOL useCodeMode, BOOL unifiedDiff)
{
    if (!m_pDoc)
        return FALSE;
    const CString left = leftPath ? leftPath : L"";
    const CString right = rightPath ? rightPath : L"";
    CMainFrame* main = GetMainFrameWnd();
    const TLanguageRecord* language = nullptr;
    // The common file type is looked up on a first open in code mode, or whenever the document is
    // already code-oriented. Otherwise language stays null.
    if ((!m_bRefreshing && useCodeMode) || m_pDoc->IsCodeOriented())
        GetCommonFileType(left, right, language);
    // With unifiedDiff set the test stops at its first half, so an unattended report run does not
    // wait for an answer. If the user declines, the tab closes by a posted message after this call
    // has returned.
    if (!unifiedDiff && !PromptIdenticalInputs(left, right, Settings())) {
        PostMessage(WM_CLOSE);
        return FALSE;
    }
    // Asked only on a refresh after a file was noted as missing. The flag is cleared just below
    // once both files are back, so later refreshes do not ask.
    if (m_bRefreshing && m_bMissingFile && !CheckFilesAvailable(left, right))
        return FALSE;
    m_bMissingFile = false;
    m_nPathChoices = 0;
    CWaitCursor wait;

    m_leftPath.SetWindowText(left);
    m_rightPath.SetWindowText(right);
    m_pLeftView->SetSide(0);
    m_pRightView->SetSide(1);
    m_pLeftView->SetLayoutMode(m_nLayoutMode);
    m_pRightView->SetLayoutMode(m_nLayoutMode);

    // An empty compare opens blank documents and gets a title made without names. It counts as
    // success and skips the difference count, the box history and the jump, which need files.
    if (left.IsEmpty() && right.IsEmpty()) {
        m_pDoc->OpenDocs(nullptr, nullptr, nullptr, true);
        CString title;
        BuildTabTitle(nullptr, nullptr, title, this, FALSE, FALSE);
        m_pDoc->SetTitle(title);
        OnUpdateFrameTitle(TRUE);
        return TRUE;
    }
    // False only when a refresh reloads the same two names, in which case the document keeps its
    // names and its language record. Refreshing after one path has changed gives true, and the
    // language found above is used.
    const bool setNames =
        !(m_bRefreshing && left == m_pDoc->GetLeftFileName() && right == m_pDoc->GetRightFileName());
    // A file that could not be read leaves nothing to show or report: the user (or the
    // run's log) has been told why, and the caller hears of the failure.
    if (!m_pDoc->OpenDocs(left, right, setNames ? language : m_pDoc->GetLanguageRecord(), setNames))
        return FALSE;
    if (main) {
        main->SetStatusText(STATUS_PANE_ENCODING, m_pDoc->GetEncodingText());
        main->SetStatusText(STATUS_PANE_LINE_ENDING, m_pDoc->GetLineEndText());
    }
    // Counted after loading, since the number describes the new pair.
    SetStatusValue(STATUS_PANE_TOTAL_DIFF, m_pDoc->CountChanges(true));
    if (!left.IsEmpty())
        m_leftPath.AddUniqueString(left, FALSE);
    if (!right.IsEmpty())
        m_rightPath.AddUniqueString(right, FALSE);
    UpdateTitles();
    CAppSettings* s = Settings();
    // Only a first open jumps to the first difference, which is also the default without settings.
    // A refresh leaves the current block alone, so the user keeps their place.
    if (!m_bRefreshing && (!s || s->GeneralJumpToFirstDiff) && m_pDoc->HasDiffPairs())
        m_pDoc->SetCurrentBlock(0, 0, true, true);
    if (unifiedDiff && main) {
        // The main frame is told whether the report was written. The return value stays TRUE even
        // if writing failed, because the files themselves did open.
        const bool written = WriteReportFile(main->GetUnifiedDiffFileName(), main->GetUnifiedDiffFormat(),
                                             main->GetUnifiedDiffWriterFlag() != 0);
        main->UnifiedDiffWritten(written);
    }
    return TRUE;
}

// ---- Reports ------------------------------------------------------------------------------

bool CDiffFrame::GenerateReport(LPCWSTR path, int format, int layout, int contextRows, bool useColour,
                                bool listFunctions, const CString& log, bool newFile)
{
    if (!m_pDoc)
        return false;
    // The source refers to the document and is built for this one call, so the report shows the
    // state of the document and views at this moment.
    CCompareReportSource source(*m_pDoc, m_pLeftView, m_pRightView);
    return GenerateCompareReport(&source, path, format, layout, contextRows, useColour, listFunctions, log, newFile);
}

// Chooses between three ways of writing. A running folder report comes first and appends this
// pair, ignoring format and newFile; otherwise the unattended flag says whether the options count.
bool CDiffFrame::WriteReportFile(LPCWSTR path, int format, BOOL newFile)
{
    if (!m_pDoc)
        return false;
    CCompareReportSource source(*m_pDoc, m_pLeftView, m_pRightView);
    CMainFrame* main = GetMainFrameWnd();
    // A pair of a folder's unified diff adds its part to the report the folder began.
    if (main && main->IsFolderReportRunning())
        return AppendCompareUnifiedDiff(&source, path);
    // The unattended run of one pair always writes a new unified diff, whatever the
    // options say; the joined reports of several tabs follow the options.
    const bool unattended = main && main->IsUnifiedDiffOutputMode() && !main->HasSeveralFileCompares();
    return WriteCompareReportFile(&source, path, format, newFile != FALSE, unattended);
}

// ---- The main frame's questions -----------------------------------------------------------

void CDiffFrame::AddSidePath(int side, LPCWSTR path)
{
    CComboBoxCustom& box = side == 0 ? m_leftPath : m_rightPath;
    if (!box.m_hWnd)
        return;
    box.AddUniqueString(path, FALSE);
    box.SetWindowText(path);
}

// The document's name wins over the text in the box, which the user may have edited without
// opening it. The text is used only while the document has no name for that side, and is empty if
// the box has no window.
CString CDiffFrame::GetSidePath(int side) const
{
    if (m_pDoc) {
        const CString& name = side == 0 ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName();
        if (!name.IsEmpty())
            return name;
    }
    const CComboBoxCustom& box = side == 0 ? m_leftPath : m_rightPath;
    CString text;
    if (box.m_hWnd)
        box.GetWindowText(text);
    return text;
}

// Takes screen coordinates, to match GetWindowRect. The right and bottom edges do not belong to a
// rectangle, so a point on them, on the splitter bar or elsewhere outside the views gives -1
// unless the other view holds it.
int CDiffFrame::SideAtPoint(CPoint screenPoint) const
{
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView}) {
        if (!view || !view->m_hWnd)
            continue;
        CRect rect;
        view->GetWindowRect(&rect);
        if (rect.PtInRect(screenPoint))
            return view->GetSide();
    }
    return -1;
}

// True means the caller may go on. A frame without a document has nothing to save, so it answers
// true as well.
bool CDiffFrame::SaveModifiedSides() { return !m_pDoc || m_pDoc->SaveModified() != FALSE; }

// The views take their new style before ApplyLayout, whose relayout then repaints them with it.
// Without a window the styles are still refreshed and the layout is skipped.
void CDiffFrame::RefreshViews()
{
    for (CCodeMergeView* view : {m_pLeftView, m_pRightView})
        if (view)
            view->RefreshStyle();
    // The bar's placement or width may have changed, and its colours.
    if (m_hWnd) {
        ApplyLayout();
        m_overviewBar.Refresh();
    }
}

IMergeView* CDiffFrame::GetActiveMergeView()
{
    // The active view may be none or of another class; the cast then gives null, which is what the
    // caller receives.
    auto* view = dynamic_cast<CCodeMergeView*>(GetActiveView());
    return view ? static_cast<IMergeView*>(view) : nullptr;
}

// Without a main frame the value reads as 0 and SetStatusValue drops what it is given, so callers
// need no test of their own.
int CDiffFrame::GetStatusValue(UINT pane)
{
    CMainFrame* main = GetMainFrameWnd();
    return main ? main->GetStatusValue(pane) : 0;
}

void CDiffFrame::SetStatusValue(UINT pane, int value)
{
    if (CMainFrame* main = GetMainFrameWnd())
        main->SetStatusValue(pane, value);
}

bool CDiffFrame::IsUnifiedDiffOutputMode()
{
    CMainFrame* main = GetMainFrameWnd();
    return main && main->IsUnifiedDiffOutputMode();
}

// If there is no main frame, record is left untouched. OpenFiles relies on this by setting its
// pointer to null before the call.
bool CDiffFrame::GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record)
{
    CMainFrame* main = GetMainFrameWnd();
    return main && main->GetCommonFileType(left, right, record);
}

bool CDiffFrame::HasSeveralFileCompares()
{
    CMainFrame* main = GetMainFrameWnd();
    return main && main->HasSeveralFileCompares();
}

bool CDiffFrame::AskWhichToSave(bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                               bool& saveRight)
{
    // Both answers are cleared first, so they hold false unless the dialog sets them.
    saveLeft = saveRight = false;
    return AskWhichSidesToSave(this, leftModified, rightModified, goingToNext, saveLeft, saveRight);
}

void CDiffFrame::PostCloseAtEndOfBlocks()
{
    // Nothing is left to merge here: a running auto-merge ends with the tab.
    KillTimer(kAutoMergeTimer);
    // Posting lets the code that found the end of the blocks return before the tab handles the
    // request and perhaps closes.
    PostMessage(kMsgCloseAtEndOfBlocks);
}

// ---- Commands -----------------------------------------------------------------------------

LRESULT CDiffFrame::OnViewCursorLine(WPARAM wParam, LPARAM lParam)
{
    // The line is stored for every kind of notice, while the overview bar follows only kinds 0 and
    // 1. The function view is brought to the line in every case.
    m_nCursorLine = static_cast<int>(wParam);
    // 0: the caret moved to the line; 1: the view scrolled and the line is its top.
    if (lParam == 0 || lParam == 1) {
        UpdateOverviewVisibleLines();
        // The second argument is true only for a caret move, so the bar can tell the caret's line
        // from the top line of a scrolled view.
        m_overviewBar.SetCurrentLine(m_nCursorLine, lParam == 0, true);
    }
    SelectInFunctionView(m_nCursorLine);
    return 0;
}

void CDiffFrame::OnSaveLeft() { SaveSideCommand(true); }

void CDiffFrame::OnSaveRight() { SaveSideCommand(false); }

// Each side is tested on its own, so an unmodified file is not written. With only the right side
// changed, just SaveSideCommand(false) runs.
void CDiffFrame::OnSaveBoth()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->GetLeftBuffer()->IsModified())
        SaveSideCommand(true);
    if (m_pDoc->GetRightBuffer()->IsModified())
        SaveSideCommand(false);
}

// The document is tested before its buffer is reached, so the command is simply disabled in a
// frame without one.
void CDiffFrame::OnUpdateSaveLeft(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc && m_pDoc->GetLeftBuffer()->IsModified()); }

void CDiffFrame::OnUpdateSaveRight(CCmdUI* cmdUI)
{
    cmdUI->Enable(m_pDoc && m_pDoc->GetRightBuffer()->IsModified());
}

void CDiffFrame::OnUpdateSaveBoth(CCmdUI* cmdUI)
{
    // One modified side is enough to enable the command, as OnSaveBoth skips the side that has no
    // changes.
    cmdUI->Enable(m_pDoc && (m_pDoc->GetLeftBuffer()->IsModified() || m_pDoc->GetRightBuffer()->IsModified()));
}
