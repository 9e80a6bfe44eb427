#include "compare/ui/3WaysFrame.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/ui/3WayMergeView.h"
#include "compare/ui/CompareFrameLayout.h"
#include "compare/ui/CompareSyntax.h"
#include "compare/ui/CompareWindows.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/IconHelpers.h"
#include "text/ui/DlgFindText.h"

IMPLEMENT_DYNCREATE(C3WayMergeDocument, CDocument)
IMPLEMENT_DYNCREATE(C3WaysFrame, CVxMDIChildWndEx)

static const UINT kOverviewRangeMessage3Way = GetOverviewRangeMessage();
static const UINT kPathsPickedMessage3Way = GetComboBoxAfterSelectedMessage();

namespace {


// What an editing command does in a path box's field: the message sent to it, the
// same for its update (0: nothing there, the command is disabled).
struct TPathEditCommand {
    UINT command;
    UINT message;
};
constexpr TPathEditCommand kPathEditCommands[] = {
    {ID_EDIT_COPY, WM_COPY},   {ID_EDIT_CUT, WM_CUT},         {ID_EDIT_PASTE, WM_PASTE},
    {ID_EDIT_UNDO, EM_UNDO},   {ID_EDIT_REDO, 0},             {ID_EDIT_DELETE, WM_CLEAR},
    {ID_EDIT_DELETE_BACK, 0},  {ID_EDIT_SELECT_ALL, EM_SETSEL},
};
} // namespace

T3WaysFrameLayout Compute3WaysFrameLayout(int width, int height, int align, int barWidth)
{
    T3WaysFrameLayout out;
    const TCompareFrameLayout table = GetCompareFrameLayout(TCompareFrameKind::kThreeWay, align);
    auto groups = BuildLayoutGroups(table.header, 1, table.rows, table.rowCount);
    if (groups.empty())
        return out;
    if (TLayoutItem* slot = FindLayoutItem(groups, kOverviewBarSlot))
        slot->row.size[0] = OverviewBarSlotWidth(align, barWidth);
    const CRect client(0, 0, std::max(width, 0), std::max(height, 0));
    auto none = [](int) -> std::optional<CRect> { return std::nullopt; };
    // A pass sees the siblings placed after a row as the pass before left them, as the
    // window's layout does from resize to resize: the second pass is the settled one.
    ComputeLayoutPass(*groups[0], client, none);
    for (const TLayoutPlacement& placed : ComputeLayoutPass(*groups[0], client, none)) {
        switch (placed.item->row.controlId) {
        case kId3WayRefresh: out.refresh = placed.rect; break;
        case kId3WayTheirPathBox: out.pathBoxes[0] = placed.rect; break;
        case kId3WayBasePathBox: out.pathBoxes[1] = placed.rect; break;
        case kId3WayMinePathBox: out.pathBoxes[2] = placed.rect; break;
        case IDC_OVERVIEW_BAR: out.overviewBar = placed.rect; break;
        case kId3WayMainSplitter: out.panes = placed.rect; break;
        default: break;
        }
    }
    return out;
}

BEGIN_MESSAGE_MAP(C3WaysFrame, CVxMDIChildWndEx)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_MDIACTIVATE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &C3WaysFrame::OnIdleUpdate)
ON_COMMAND(kId3WayRefresh, &C3WaysFrame::OnRefresh)
ON_REGISTERED_MESSAGE(kPathsPickedMessage3Way, &C3WaysFrame::OnPathsPicked)
ON_WM_KEYDOWN()
ON_COMMAND(ID_VIEW_SWITCH_LAYOUT, &C3WaysFrame::OnSwitchLayout)
ON_UPDATE_COMMAND_UI(ID_VIEW_SWITCH_LAYOUT, &C3WaysFrame::OnUpdateSwitchLayout)
ON_COMMAND(ID_VIEW_SHOW_WHITE_SPACE, &C3WaysFrame::OnShowWhiteSpace)
ON_UPDATE_COMMAND_UI(ID_VIEW_SHOW_WHITE_SPACE, &C3WaysFrame::OnUpdateShowWhiteSpace)
ON_COMMAND(ID_VIEW_OVERVIEW_BAR, &C3WaysFrame::OnOverviewBarToggle)
ON_UPDATE_COMMAND_UI(ID_VIEW_OVERVIEW_BAR, &C3WaysFrame::OnUpdateOverviewBarToggle)
ON_COMMAND(ID_GO_CURSOR_POSITION, &C3WaysFrame::OnCursorPosition)
ON_UPDATE_COMMAND_UI(ID_GO_CURSOR_POSITION, &C3WaysFrame::OnUpdateCursorPosition)
ON_COMMAND(ID_GO_PAIRED_BRACKET, &C3WaysFrame::OnPairedBracket)
ON_UPDATE_COMMAND_UI(ID_GO_PAIRED_BRACKET, &C3WaysFrame::OnUpdatePairedBracket)
ON_COMMAND(ID_EDIT_FIND, &C3WaysFrame::OnEditFind)
ON_COMMAND(ID_EDIT_REPLACE, &C3WaysFrame::OnEditReplace)
ON_COMMAND(ID_EDIT_FIND_NEXT, &C3WaysFrame::OnEditFindNext)
ON_COMMAND(ID_COMPARE_SELECT_MODE_THREEWAY, &C3WaysFrame::OnSelectCompareMode)
ON_COMMAND_RANGE(ID_MERGE_LINES_FROM_THEIR, ID_MERGE_BLOCK_MINE_THEN_THEIR, &C3WaysFrame::OnMergeCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_MERGE_LINES_FROM_THEIR, ID_MERGE_BLOCK_MINE_THEN_THEIR,
                           &C3WaysFrame::OnUpdateMergeCommand)
// The overview bar.
ON_REGISTERED_MESSAGE(kOverviewRangeMessage3Way, &C3WaysFrame::OnOverviewRange)
ON_MESSAGE(WM_VIEW_CURSOR_LINE, &C3WaysFrame::OnViewCursorLine)
ON_MESSAGE(WM_ENTITY_ACTIVATE, &C3WaysFrame::OnEntityActivate)
ON_COMMAND(ID_FILE_CLOSE, &CVxMDIChildWndEx::OnCloseTab)
END_MESSAGE_MAP()

C3WaysFrame::C3WaysFrame()
{
    if (CAppSettings* s = GetAppSettings())
        m_nLayoutMode = s->GeneralFileViewLayoutMode ? 1 : 0;
}

C3WaysFrame::~C3WaysFrame() = default;

BOOL C3WaysFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZEBOX;
    return CVxMDIChildWndEx::PreCreateWindow(cs);
}

BOOL C3WaysFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL;
    if (!m_main.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, kId3WayMainSplitter))
        return FALSE;
    if (!m_sideBySide.CreateStatic(&m_main, 1, 3, style, m_main.IdFromRowCol(0, 0)))
        return FALSE;
    if (!m_stacked.CreateStatic(&m_main, 3, 1, style & ~WS_VISIBLE, kId3WayStackedSplitter))
        return FALSE;
    for (int side = 0; side < 3; ++side)
        if (!m_sideBySide.CreateView(0, side, RUNTIME_CLASS(C3WayMergeView), CSize(-1, 200), context))
            return FALSE;
    // The merged pane sits in a splitter of its own below the inputs, with its own
    // scroll bars; its rows stay as they are (no bar of it is dragged), while the bar
    // between the inputs and it moves as the user drags it.
    if (!context)
        return FALSE;
    context->m_pNewViewClass = RUNTIME_CLASS(C3WayMergeView);
    if (!m_merged.Create(&m_main, 2, 1, CSize(10, 10), context, style | SPLS_DYNAMIC_SPLIT, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_merged.SetDlgCtrlID(m_main.IdFromRowCol(1, 0));
    m_merged.EnableTracking(FALSE);
    for (int side = 0; side < 3; ++side)
        m_pViews[side] = dynamic_cast<C3WayMergeView*>(m_sideBySide.GetPane(0, side));
    m_pViews[3] = dynamic_cast<C3WayMergeView*>(m_merged.GetPane(0, 0));
    // Their pane keeps its margin on the right by default, its numbers beside Base's
    // text as the left pane's of a two-way compare; the others have it on the left.
    const CAppSettings* settings = GetAppSettings();
    const bool theirMarginRight = settings ? settings->GeneralMarginRightForLeftCV != 0 : true;
    for (int side = 0; side < 4; ++side) {
        if (!m_pViews[side])
            return FALSE;
        m_pViews[side]->SetSide(side);
        m_pViews[side]->SetLayoutMode(m_nLayoutMode);
        m_pViews[side]->SetMarginOnLeft(side != SIDE_THEIR || !theirMarginRight);
    }

    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    const UINT ids[3] = {kId3WayTheirPathBox, kId3WayBasePathBox, kId3WayMinePathBox};
    const LPCWSTR cues[3] = {L"Their", L"Base", L"Mine"};
    for (int i = 0; i < 3; ++i) {
        if (!m_pathBoxes[i].Create(boxStyle, CRect(0, 0, 100, 200), this, ids[i]))
            return FALSE;
        m_pathBoxes[i].SetCueText(cues[i]);
        m_pathBoxes[i].SetMinVisibleItems(10);
        m_pathBoxes[i].SetCompareKind(CComboBoxCustom::kCompareThreeWay);
    }
    // Several files picked in the Their box fill the Base and Mine boxes too.
    m_pathBoxes[0].SetPartners(&m_pathBoxes[1], &m_pathBoxes[2], TRUE);
    if (!m_refresh.Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_ICON, CRect(), this, kId3WayRefresh))
        return FALSE;
    if (HICON icon = LoadIconResource(IDI_REFRESH, 16, 16))
        m_refresh.SetImage(icon, TRUE, nullptr, nullptr);
    m_refresh.SetTooltip(L"Refresh to reload the left and right file");
    // The save buttons take no place in the layout and no command of their own here:
    // saving the merge goes through the merged pane's commands.
    const UINT saveIds[3] = {ID_FILE_SAVE_LEFT, ID_FILE_SAVE_RIGHT, kId3WaySaveThird};
    const LPCWSTR saveTips[3] = {L"Save the first file", L"Save the second file", L"Save the second file"};
    for (int i = 0; i < 3; ++i) {
        if (!m_saveButtons[i].Create(L"", WS_CHILD | WS_VISIBLE | BS_FLAT | BS_ICON, CRect(), this, saveIds[i]))
            return FALSE;
        if (HICON icon = LoadIconResource(IDI_SAVE, 16, 16))
            m_saveButtons[i].SetImage(icon, TRUE, nullptr, LoadIconResource(IDI_SAVE_DISABLED, 16, 16));
        m_saveButtons[i].SetTooltip(saveTips[i]);
    }

    if (!m_overviewBar.Create(L"", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(), this, IDC_OVERVIEW_BAR))
        return FALSE;
    m_overviewBar.SetRowCountSource([this] { return m_pViews[0] ? m_pViews[0]->GetLineCount() : 0; });

    ApplyLayout();
    if (m_nLayoutMode == 1) {
        m_nLayoutMode = 0;
        OnSwitchLayout();
    }

    m_pDoc = dynamic_cast<C3WayMergeDoc*>(context ? context->m_pCurrentDoc : nullptr);
    if (m_pDoc) {
        m_pDoc->SetFrame(this);
        m_pDoc->SetViews(m_pViews[0], m_pViews[1], m_pViews[2], m_pViews[3]);
    }
    SetActiveView(m_pViews[3], FALSE);
    return TRUE;
}

HWND C3WaysFrame::FocusedPathEdit() const
{
    const HWND focus = ::GetFocus();
    for (const CComboBoxCustom& box : m_pathBoxes)
        if (focus && box.m_hWnd && focus != box.m_hWnd && ::IsChild(box.m_hWnd, focus))
            return focus;
    return nullptr;
}

BOOL C3WaysFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const HWND edit = (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI) ? FocusedPathEdit() : nullptr;
    if (edit)
        for (const TPathEditCommand& c : kPathEditCommands) {
            if (c.command != nID)
                continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            if (nCode == CN_UPDATE_COMMAND_UI) {
                auto* cmdUI = static_cast<CCmdUI*>(pExtra);
                const bool canUndo = c.message != EM_UNDO || ::SendMessageW(edit, EM_CANUNDO, 0, 0) != 0;
                if (cmdUI)
                    cmdUI->Enable(c.message != 0 && canUndo);
            } else if (c.message == EM_SETSEL) {
                ::SendMessageW(edit, EM_SETSEL, 0, -1);
            } else if (c.message != 0) {
                ::SendMessageW(edit, c.message, 0, 0);
            }
            return TRUE;
        }
    return CVxMDIChildWndEx::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void C3WaysFrame::OnDestroy()
{
    // A merge run by another program (a version-control merge tool) reads the exit
    // status: it is a failure unless the merged result reached its file, resolved. A
    // result saved with conflicts still open lacks their lines: the tool must not take
    // it as a finished merge.
    if (m_bMergeOpened && m_pDoc && (!m_pDoc->WasMergedSaved() || m_pDoc->ConflictsAtLastSave() > 0))
        if (CVxCodeApp* app = GetCodeApp())
            app->SetExitStatus(1);
    if (m_pFindDialog && ::IsWindow(m_pFindDialog->m_hWnd))
        m_pFindDialog->DestroyWindow();
    m_pFindDialog = nullptr;
    LetGoOfFunctionView(m_pDoc);
    if (m_pDoc)
        m_pDoc->SetFrame(nullptr);
    m_pDoc = nullptr;
    CVxMDIChildWndEx::OnDestroy();
}

void C3WaysFrame::OnSize(UINT type, int cx, int cy)
{
    CVxMDIChildWndEx::OnSize(type, cx, cy);
    RelayoutControls();
}

namespace {

// The shares of a splitter's rows (columns) as the user left them: each pane's size over
// the sum of the sizes, and what the bars and borders take of the splitter's length;
// no shares while the splitter has not been laid out yet.
struct TPaneShares {
    std::vector<double> shares;
    int overhead = 0;
};

TPaneShares PaneShares(CSplitterWnd& splitter, bool rows)
{
    const int count = rows ? splitter.GetRowCount() : splitter.GetColumnCount();
    TPaneShares out;
    int total = 0;
    for (int i = 0; i < count; ++i) {
        int cur = 0, min = 0;
        rows ? splitter.GetRowInfo(i, cur, min) : splitter.GetColumnInfo(i, cur, min);
        out.shares.push_back(std::max(cur, 0));
        total += std::max(cur, 0);
    }
    CRect client;
    splitter.GetClientRect(&client);
    out.overhead = std::max((rows ? client.Height() : client.Width()) - total, 0);
    if (total <= 0)
        return {};
    for (double& share : out.shares)
        share /= total;
    return out;
}

// Every pane but the last gets its share of the room the panes have (equal shares when
// none is known); the last takes the rest, as the splitter lays it out.
void SetPaneShares(CSplitterWnd& splitter, bool rows, const TPaneShares& known, int length)
{
    const int count = rows ? splitter.GetRowCount() : splitter.GetColumnCount();
    const bool kept = static_cast<size_t>(count) == known.shares.size();
    const int room = kept ? std::max(length - known.overhead, 0) : length;
    for (int i = 0; i + 1 < count; ++i) {
        const double share = kept ? known.shares[i] : 1.0 / count;
        const int size = std::max(static_cast<int>(room * share + (kept ? 0.5 : 0.0)), 0);
        rows ? splitter.SetRowInfo(i, size, 10) : splitter.SetColumnInfo(i, size, 10);
    }
}

} // namespace

void C3WaysFrame::ApplyLayout()
{
    const CAppSettings* s = GetAppSettings();
    InitCompareFrameLayout(m_layout, this, TCompareFrameKind::kThreeWay, s ? s->GeneralOverviewBarAlign : 4,
                           s ? s->GeneralOverviewBarWidth : 25);
    UpdateOverviewBarSlot(false);
    RelayoutControls();
}

void C3WaysFrame::UpdateOverviewBarSlot(bool relayout)
{
    const CAppSettings* s = GetAppSettings();
    SetOverviewBarSlot(m_layout, m_overviewBar, s ? s->GeneralOverviewBarAlign : 4, s ? s->GeneralOverviewBarWidth : 25);
    if (relayout)
        RelayoutControls();
}

void C3WaysFrame::RelayoutControls()
{
    if (!m_main.m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    const CAppSettings* s = GetAppSettings();
    const DWORD scrollStyle = CompareFramePaneScrollStyle(s ? s->GeneralOverviewBarAlign : 4);
    bool barsChanged = false;
    for (CExSplitterWnd* splitter : {&m_sideBySide, &m_stacked, &m_merged})
        if (splitter->m_hWnd && splitter->GetScrollStyle() != scrollStyle) {
            splitter->SetScrollStyle(scrollStyle);
            barsChanged = true;
        }
    // The bars that came (or the panes' hidden stand-ins) know nothing of the text yet.
    if (barsChanged)
        for (C3WayMergeView* view : m_pViews)
            if (view && view->m_hWnd && view->GetBuffer()) {
                view->RecalcVertScrollBar(false);
                view->RecalcHorzScrollBar(false);
            }
    // The inputs take the upper half at first, the merged pane the rest; where the
    // user moved a bar, the panes keep their shares of the new size. The shares are
    // read before the table moves the main splitter.
    CExSplitterWnd& inputs = m_nLayoutMode ? m_stacked : m_sideBySide;
    const TPaneShares mainShares = m_bPanesPlaced ? PaneShares(m_main, true) : TPaneShares();
    const TPaneShares inputShares =
        m_bPanesPlaced && m_nPlacedLayout == m_nLayoutMode ? PaneShares(inputs, m_nLayoutMode == 1) : TPaneShares();
    // Moving a box selects its text: each keeps the selection it had.
    DWORD selections[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        selections[i] = m_pathBoxes[i].m_hWnd ? m_pathBoxes[i].GetEditSel() : 0;
    m_layout.RecalcLayout();
    for (int i = 0; i < 3; ++i)
        if (m_pathBoxes[i].m_hWnd)
            m_pathBoxes[i].SetEditSel(LOWORD(selections[i]), HIWORD(selections[i]));
    CRect main;
    m_main.GetClientRect(&main);
    SetPaneShares(m_main, true, mainShares, main.Height());
    m_main.RecalcLayout();
    CRect upper;
    inputs.GetClientRect(&upper);
    SetPaneShares(inputs, m_nLayoutMode == 1, inputShares, m_nLayoutMode ? upper.Height() : upper.Width());
    inputs.RecalcLayout();
    if (m_merged.m_hWnd)
        m_merged.RecalcLayout();
    // Shares are kept from a layout that gave the panes room.
    m_bPanesPlaced = main.Height() > 20 && upper.Width() > 30;
    m_nPlacedLayout = m_nLayoutMode;
}

void C3WaysFrame::ReparentInputViews(CExSplitterWnd& to, bool stacked)
{
    for (int side = 0; side < 3; ++side) {
        m_pViews[side]->SetParent(&to);
        m_pViews[side]->SetDlgCtrlID(stacked ? to.IdFromRowCol(side, 0) : to.IdFromRowCol(0, side));
        m_pViews[side]->SetLayoutMode(stacked ? 1 : 0);
    }
}

void C3WaysFrame::OnUpdateSwitchLayout(CCmdUI* cmdUI) { cmdUI->SetCheck(m_nLayoutMode == 1); }

void C3WaysFrame::OnShowWhiteSpace()
{
    bool all = true;
    for (C3WayMergeView* view : m_pViews)
        all = all && view && view->GetShowWhiteSpace();
    for (C3WayMergeView* view : m_pViews)
        if (view) {
            view->SetShowWhiteSpace(!all);
            view->Invalidate(FALSE);
        }
}

void C3WaysFrame::OnUpdateShowWhiteSpace(CCmdUI* cmdUI)
{
    bool all = true;
    for (C3WayMergeView* view : m_pViews)
        all = all && view && view->GetShowWhiteSpace();
    cmdUI->SetCheck(all);
}

void C3WaysFrame::OnOverviewBarToggle()
{
    CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    s->SetOverviewBarAlign(s->GeneralOverviewBarAlign == 5 ? s->m_nOverviewBarReturn : 5);
    ApplyLayout();
}

void C3WaysFrame::OnUpdateOverviewBarToggle(CCmdUI* cmdUI)
{
    CAppSettings* s = GetAppSettings();
    cmdUI->SetCheck(s && s->GeneralOverviewBarAlign != 5);
}

void C3WaysFrame::OnSwitchLayout()
{
    if (!m_pViews[0])
        return;
    const bool stacked = m_nLayoutMode == 0;
    CExSplitterWnd& to = stacked ? m_stacked : m_sideBySide;
    CExSplitterWnd& from = stacked ? m_sideBySide : m_stacked;
    ReparentInputViews(to, stacked);
    // The main splitter finds its upper pane by id: the shown arrangement takes it.
    from.SetDlgCtrlID(stacked ? kId3WaySideBySideSplitter : kId3WayStackedSplitter);
    to.SetDlgCtrlID(m_main.IdFromRowCol(0, 0));
    from.ShowWindow(SW_HIDE);
    to.ShowWindow(SW_SHOW);
    m_nLayoutMode = stacked ? 1 : 0;
    if (CAppSettings* s = GetAppSettings())
        s->GeneralFileViewLayoutMode = m_nLayoutMode;
    RelayoutControls();
}

bool C3WaysFrame::GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& record)
{
    CMainFrame* main = GetMainFrameWnd();
    return main && main->GetCommonFileType(left, right, record);
}

void C3WaysFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CVxMDIChildWndEx::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    if (CMainFrame* main = GetMainFrameWnd())
        main->FollowTabActivation(this, bActivate, pActivateWnd);
    const bool findShown = m_pFindDialog && ::IsWindow(m_pFindDialog->m_hWnd);
    if (bActivate) {
        ShowInFunctionView();
        UpdateCompareModeCombo();
        // The caret panes are the program's: they show this tab's caret, not the last one's.
        ShowActiveCaretStatus();
        if (m_bFindWasVisible && findShown)
            m_pFindDialog->ShowWindow(SW_SHOWNOACTIVATE);
        m_bFindWasVisible = false;
    } else {
        LetGoOfFunctionView(m_pDoc);
        // The find window belongs to this tab: it waits hidden while another is in front.
        m_bFindWasVisible = findShown && m_pFindDialog->IsWindowVisible();
        if (m_bFindWasVisible)
            m_pFindDialog->ShowWindow(SW_HIDE);
    }
}

void C3WaysFrame::HighlightActivePathBox(int side)
{
    if (side < 0 || side > 2)
        return;
    for (int i = 0; i < 3; ++i)
        if (m_pathBoxes[i].m_hWnd)
            m_pathBoxes[i].SetHighlight(i == side);
}

int C3WaysFrame::GetStatusValue(UINT pane)
{
    CMainFrame* main = GetMainFrameWnd();
    return main ? main->GetStatusValue(pane) : 0;
}

void C3WaysFrame::SetStatusValue(UINT pane, int value)
{
    if (CMainFrame* main = GetMainFrameWnd())
        main->SetStatusValue(pane, value);
}

IMergeView* C3WaysFrame::GetActiveMergeView()
{
    auto* view = dynamic_cast<C3WayMergeView*>(GetActiveView());
    return view ? view : m_pViews[3];
}

BOOL C3WaysFrame::OpenThreeWay(LPCWSTR their, LPCWSTR base, LPCWSTR mine, LPCWSTR mergedPath, BOOL useCodeMode)
{
    if (!m_pDoc)
        return FALSE;
    m_bUseCodeMode = useCodeMode != FALSE;
    const TLanguageRecord* language = nullptr;
    if (m_bUseCodeMode)
        GetCommonFileType(their ? their : L"", mine ? mine : L"", language);
    // The output path belongs to this merge: set before opening, kept by a refresh.
    m_pDoc->GetPath(SIDE_MERGED) = mergedPath ? mergedPath : L"";
    if (!m_pDoc->OpenDocs(their, base, mine, language, true))
        return FALSE;
    m_bMergeOpened = true;
    const LPCWSTR paths[3] = {their, base, mine};
    for (int i = 0; i < 3; ++i)
        AddSidePath(i, paths[i]);
    UpdateTitle();
    UpdateCompareModeCombo();
    // A merge opens at its first difference; a refresh puts the user back where they were.
    const CAppSettings* s = GetAppSettings();
    if (!m_bRefreshing && (!s || s->GeneralJumpToFirstDiff) && m_pDoc->HasDiffPairs())
        m_pDoc->SetCurrentBlock(0, 0, true, true);
    ShowActiveCaretStatus();
    return TRUE;
}

void C3WaysFrame::ShowActiveCaretStatus()
{
    CMainFrame* main = GetMainFrameWnd();
    C3WayMergeView* view = CommandView();
    if (main && view && main->MDIGetActive() == this)
        view->ShowCaretStatus();
}

namespace {

// The first mode box of the three-way toolbar that has its combo window.
CMFCToolBarComboBoxButton* ThreeWayModeBox()
{
    CObList buttons;
    CMFCToolBar::GetCommandButtons(ID_COMPARE_SELECT_MODE_THREEWAY, buttons);
    for (POSITION pos = buttons.GetHeadPosition(); pos;)
        if (auto* box = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(pos)); box && box->GetComboBox())
            return box;
    return nullptr;
}

}  // namespace

void C3WaysFrame::UpdateCompareModeCombo()
{
    CMainFrame* main = GetMainFrameWnd();
    if (!m_pDoc || !main || main->MDIGetActive() != this)
        return;
    ShowCompareModeInToolbar(ID_COMPARE_SELECT_MODE_THREEWAY, m_pDoc->IsCodeOriented());
}

void C3WaysFrame::OnSelectCompareMode()
{
    if (!m_pDoc)
        return;
    CMFCToolBarComboBoxButton* box = ThreeWayModeBox();
    if (!box) {
        dyvex::AppMessageBox(L"Show \"Set Active Configuration\" dialog....", MB_OK);
        return;
    }
    const bool codeOriented = box->GetComboBox()->GetCurSel() != 0;
    if (!m_pDoc->GetLanguageRecord()) {
        const TLanguageRecord* record = nullptr;
        const bool unnamed = m_pDoc->GetPath(SIDE_THEIR).IsEmpty() && m_pDoc->GetPath(SIDE_BASE).IsEmpty() &&
                             m_pDoc->GetPath(SIDE_MINE).IsEmpty();
        // Named files find their language when they are read again.
        if (unnamed && !GetCommonFileType(L"*.cpp", L"*.cpp", record))
            return;
        m_pDoc->SetLanguageRecord(record);
    }
    if (m_pDoc->IsCodeOriented() == codeOriented)
        return;
    m_pDoc->SetCodeOriented(codeOriented);
    m_bUseCodeMode = codeOriented;
    CWaitCursor wait;
    m_pDoc->SwitchCodeOriented();
}

void C3WaysFrame::OnRefresh()
{
    if (!m_pDoc)
        return;
    // The paths the boxes show now: a path typed or picked there is the one read.
    CString paths[3];
    for (int side = 0; side < 3; ++side) {
        if (m_pathBoxes[side].m_hWnd)
            m_pathBoxes[side].GetWindowText(paths[side]);
        else
            paths[side] = m_pDoc->GetPath(side);
        paths[side].Trim();
    }
    if (paths[0].IsEmpty() && paths[1].IsEmpty() && paths[2].IsEmpty())
        return;
    if (!m_pDoc->ConfirmDiscardMerged())
        return;
    // The pane the user was in gets its place back after the reload.
    C3WayMergeView* active = dynamic_cast<C3WayMergeView*>(GetActiveView());
    const int side = active ? active->GetSide() : 0;
    const CPoint caret = active ? active->GetCursorPos() : CPoint(0, 0);
    const int top = active ? active->CVxTextView::GetTopLine() : 0;
    const CString merged = m_pDoc->GetPath(SIDE_MERGED);
    // Kept in the comparison history like any merge the user opens.
    if (CMainFrame* main = GetMainFrameWnd())
        main->AddHistory3Way(paths[0], paths[1], paths[2]);
    m_bRefreshing = true;
    OpenThreeWay(paths[0], paths[1], paths[2], merged, m_bUseCodeMode);
    m_bRefreshing = false;
    C3WayMergeView* view = GetView(side);
    if (!view || !view->GetBuffer() || view->GetLineCount() < 1)
        return;
    view->SetFocus();
    CPoint at = ClampToText(*view, caret);
    view->CBaseMergeView::SetCursorPos(at, true);
    view->CBaseMergeView::SetSelection(at, at, true);
    view->ScrollToLine(std::clamp(top, 0, view->GetLineCount() - 1), false, true);
    view->SyncSplitterScroll(true);
    view->RefreshCaret();
}

// ---- Go to ----------------------------------------------------------------------------

CPoint C3WaysFrame::ClampToText(C3WayMergeView& view, CPoint point)
{
    point.y = std::clamp<int>(point.y, 0, std::max(view.GetLineCount() - 1, 0));
    point.x = std::clamp<int>(point.x, 0, view.CVxTextView::GetLineLength(point.y));
    return point;
}

void C3WaysFrame::OnCursorPosition()
{
    C3WayMergeView* view = CommandView();
    if (!view || !view->GetBuffer() || view->GetLineCount() < 1)
        return;
    CPoint at = ClampToText(*view, view->GetCursorPos());
    view->CBaseMergeView::SetCursorPos(at, true);
    view->EnsurePointVisible(at, true);
}

void C3WaysFrame::OnUpdateCursorPosition(CCmdUI* cmdUI)
{
    C3WayMergeView* view = CommandView();
    cmdUI->Enable(view && view->GetBuffer() && view->GetLineCount() > 0);
}

void C3WaysFrame::OnPairedBracket()
{
    C3WayMergeView* view = CommandView();
    CPoint first, second;
    if (view && view->GetBuffer() && !view->HasSelection() &&
        view->FindMatchingBracket(view->GetCursorPos(), first, second))
        view->MoveCursorTo(second, true, true, true, true);
}

void C3WaysFrame::OnUpdatePairedBracket(CCmdUI* cmdUI)
{
    // A bracket right after the caret or right before it has a partner to go to.
    C3WayMergeView* view = CommandView();
    bool bracket = false;
    if (view && view->GetBuffer() && !view->HasSelection() && view->GetLineCount() > 0) {
        const CPoint at = ClampToText(*view, view->GetCursorPos());
        const int length = view->CVxTextView::GetLineLength(at.y);
        const wchar_t* chars = length > 0 ? view->CVxTextView::GetLineChars(at.y) : nullptr;
        for (const int x : {at.x, at.x - 1})
            bracket = bracket || (chars && x >= 0 && x < length && IsBracketChar(chars[x]));
    }
    cmdUI->Enable(bracket);
}

LRESULT C3WaysFrame::OnPathsPicked(WPARAM, LPARAM)
{
    // A merge needs all three files: a pick that leaves a box empty waits for the rest.
    for (CComboBoxCustom& box : m_pathBoxes) {
        CString text;
        box.GetWindowText(text);
        if (text.Trim().IsEmpty())
            return 0;
    }
    OnRefresh();
    return 0;
}

void C3WaysFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Enter in a path box (the box hands it to its frame) reads the boxes again.
    const HWND focus = ::GetFocus();
    bool inPathBox = false;
    for (CComboBoxCustom& box : m_pathBoxes)
        inPathBox = inPathBox || (focus && box.m_hWnd && (focus == box.m_hWnd || ::IsChild(box.m_hWnd, focus)));
    if (nChar == VK_RETURN && inPathBox) {
        OnRefresh();
        return;
    }
    CVxMDIChildWndEx::OnKeyDown(nChar, nRepCnt, nFlags);
}

void C3WaysFrame::AddSidePath(int side, LPCWSTR path)
{
    if (side < 0 || side > 2 || !m_pathBoxes[side].m_hWnd || !path)
        return;
    CComboBoxCustom& box = m_pathBoxes[side];
    int at = box.FindStringExact(-1, path);
    if (at < 0)
        at = box.InsertString(0, path);
    box.SetCurSel(at);
    // Choosing an entry selects the box's text; only a box the user is in shows one.
    const HWND focus = ::GetFocus();
    if (focus != box.m_hWnd && (!focus || !::IsChild(box.m_hWnd, focus)))
        box.SetEditSel(0, 0);
}

CString C3WaysFrame::GetSidePath(int side) const
{
    if (!m_pDoc || side < 0 || side > 3)
        return CString();
    return side == SIDE_MERGED ? m_pDoc->GetMergeTarget() : m_pDoc->GetPath(side);
}

bool C3WaysFrame::SaveModifiedSides() { return !m_pDoc || m_pDoc->SaveModified(); }

CString C3WaysFrame::MergeTitle() const
{
    if (!m_pDoc)
        return CString();
    // The tab is named for the file the merge goes to, starred while its text is unsaved;
    // a merge of no files keeps the empty tab's name.
    const CString target = m_pDoc->GetMergeTarget();
    CString title;
    if (target.IsEmpty()) {
        BuildTabTitle(m_pDoc->GetPath(SIDE_MINE), m_pDoc->GetPath(SIDE_THEIR), title, this, FALSE, FALSE);
        return title;
    }
    title = GetFileNameFromPath(target);
    if (m_pDoc->GetMergedBuffer() && m_pDoc->GetMergedBuffer()->IsModified())
        title += L"*";
    return title;
}

void C3WaysFrame::UpdateTitle()
{
    if (!m_pDoc)
        return;
    m_shownTitle = MergeTitle();
    m_pDoc->SetTitle(m_shownTitle);
    OnUpdateFrameTitle(TRUE);
}

LRESULT C3WaysFrame::OnIdleUpdate(WPARAM wParam, LPARAM lParam)
{
    // A tab opened empty (File > New 3-ways Merge) is named as an empty merge too; the
    // framework names a new document after its template once the frame exists, so the
    // title shown is checked, not only the one this frame gave last.
    if (m_pDoc && IsWindowVisible()) {
        const CString title = MergeTitle();
        if (title != m_shownTitle || title != m_pDoc->GetTitle())
            UpdateTitle();
    }
    return CVxMDIChildWndEx::OnIdleUpdateCmdUI(wParam, lParam);
}

C3WayMergeView* C3WaysFrame::CommandView()
{
    auto* active = dynamic_cast<C3WayMergeView*>(GetActiveView());
    return active && active->GetBuffer() ? active : m_pViews[3];
}

bool C3WaysFrame::GetCommandRows(int& first, int& last)
{
    C3WayMergeView* view = CommandView();
    if (!m_pDoc || !view || !view->GetBuffer())
        return false;
    CPoint start, end;
    view->GetSelection(start, end);
    if (start == end)
        start = end = view->GetCursorPos();
    first = std::min(start.y, end.y);
    last = std::max(start.y, end.y);
    // A selection that ends at the start of a row does not take that row.
    if (last > first && (start.y < end.y ? end.x : start.x) == 0)
        --last;
    return true;
}

bool C3WaysFrame::RunMergeCommand(int kind)
{
    int first = -1, last = -1;
    return GetCommandRows(first, last) && m_pDoc->ApplyMergeCommand(first, last, kind);
}

void C3WaysFrame::OnMergeCommand(UINT id) { RunMergeCommand(static_cast<int>(id - ID_MERGE_LINES_FROM_THEIR)); }

void C3WaysFrame::OnUpdateMergeCommand(CCmdUI* cmdUI)
{
    // Only a row of a difference has a change to take: the last row the command would
    // take, of the pane the user works in, or the merged pane's conflict on that row.
    int first = -1, last = -1;
    C3WayMergeView* view = CommandView();
    const bool rows = m_bMergeOpened && GetCommandRows(first, last) && last >= 0 && last < view->GetLineCount();
    cmdUI->Enable(rows && ((m_pViews[3] && m_pViews[3]->IsMergedConflictRow(last)) || view->IsUnignoredDiffLine(last)));
}

bool C3WaysFrame::SaveMergedFile()
{
    if (!m_pDoc)
        return false;
    const CString target = m_pDoc->GetMergeTarget();
    if (target.IsEmpty())
        return SaveMergedFileAs();
    if (!m_pDoc->SaveMerged(target))
        return false;
    m_pDoc->SetModifiedFlag(false);
    return true;
}

bool C3WaysFrame::SaveMergedFileAs()
{
    if (!m_pDoc)
        return false;
    CFileDialog dialog(FALSE, nullptr, m_pDoc->GetMergeTarget(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr,
                       this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The merge's output path follows the user's choice: later saves go there too.
    m_pDoc->GetPath(SIDE_MERGED) = dialog.GetPathName();
    return SaveMergedFile();
}

// ---- Find and replace ------------------------------------------------------------------

CVxEditView* C3WaysFrame::GetActiveEditView() { return CommandView(); }

void C3WaysFrame::OnFindDialogDestroyed(CDlgFindText* dialog)
{
    if (m_pFindDialog == dialog)
        m_pFindDialog = nullptr;
}

void C3WaysFrame::OnTextFound(CVxEditView* view)
{
    // The find window may keep the keyboard: the caret panes follow the match all the
    // same, and the pane of the match is the one later commands act on.
    for (C3WayMergeView* pane : m_pViews)
        if (pane && pane == view) {
            SetActiveView(pane, FALSE);
            pane->ShowCaretStatus();
        }
}

void C3WaysFrame::OnEditFind()
{
    m_pFindDialog = CDlgFindText::OpenForFrame(this, m_pFindDialog, true, CDlgFindText::kModeFind);
}

void C3WaysFrame::OnEditReplace()
{
    C3WayMergeView* view = CommandView();
    if (!view || !view->IsMergedView()) {
        dyvex::AppMessageBox(L"Current View is not merge view, please move cursor into the below merge view.", MB_OK);
        return;
    }
    m_pFindDialog = CDlgFindText::OpenForFrame(this, m_pFindDialog, true, CDlgFindText::kModeReplace);
}

void C3WaysFrame::OnEditFindNext() { CDlgFindText::FindNextForFrame(this, m_pFindDialog, true); }

// ---- The overview bar ------------------------------------------------------------------

IOverviewBar* C3WaysFrame::GetOverviewBar() { return m_overviewBar.m_hWnd ? &m_overviewBar : nullptr; }

void C3WaysFrame::RefreshViews()
{
    CVxMDIChildWndEx::RefreshViews();
    ApplyLayout();
    if (m_overviewBar.m_hWnd)
        m_overviewBar.Refresh();
}

void C3WaysFrame::UpdateOverviewVisibleLines()
{
    C3WayMergeView* view = m_pViews[0];
    if (!view || !view->m_hWnd || !m_overviewBar.m_hWnd)
        return;
    const int top = view->CVxTextView::GetTopLine();
    const int count = std::max(view->CVxTextView::GetVisibleLineCount(), 1);
    m_overviewBar.SetVisibleLines(top, top + count - 1);
}

LRESULT C3WaysFrame::OnOverviewRange(WPARAM wParam, LPARAM)
{
    const auto* range = reinterpret_cast<const TOverviewRange*>(wParam);
    if (!range || range->firstVisible < 0)
        return 0;
    for (C3WayMergeView* view : m_pViews)
        if (view)
            view->ScrollToLine(range->firstVisible, false, true);
    return 0;
}

LRESULT C3WaysFrame::OnViewCursorLine(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0 || lParam == 1) {
        UpdateOverviewVisibleLines();
        m_overviewBar.SetCurrentLine(static_cast<int>(wParam), lParam == 0, true);
    }
    return 0;
}
