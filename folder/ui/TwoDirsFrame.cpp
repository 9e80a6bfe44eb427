/*
 * Runs the window that compares two folders: two column trees over one model, with path boxes,
 * buttons and a shared scroll bar around them. CompareFolders clears the rows, opens the model and
 * fills the trees; after that the reader thread posts notices that bring in more pairs, and the
 * status pass decides pairs in short slices that the window posts to itself. Rows point at model
 * items, so rows are removed before items are replaced, and what was expanded and selected is
 * saved before that. A pair is handed around as its left item, whichever tree it was picked in.
 */
#include "folder/ui/TwoDirsFrame.h"

#include <algorithm>
#include <functional>

#include "app/IdenticalInputs.h"
#include "app/ui/MainFrame.h"
#include "folder/FolderUnifiedDiff.h"
#include "platform/base/Paths.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/shell/ShellExecute.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/ClipboardHelpers.h"
#include "settings/ui/IconHelpers.h"
#include "settings/ui/IgnoreOptionDlg.h"

IMPLEMENT_DYNCREATE(CTwoDirsView, CView)
IMPLEMENT_DYNCREATE(CTwoDirsFrame, CVxMDIChildWndEx)

BEGIN_MESSAGE_MAP(CTwoDirsFrame, CVxMDIChildWndEx)
    ON_WM_MDIACTIVATE()
    ON_COMMAND(ID_REFRESH, &CTwoDirsFrame::OnRefreshAll)
    ON_COMMAND(ID_COMPARE_REFRESH_SELECTED, &CTwoDirsFrame::OnRefreshSelected)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_REFRESH_SELECTED, &CTwoDirsFrame::OnUpdateRefreshSelected)
    ON_COMMAND(ID_COMPARE_ENABLE_RECURSIVE, &CTwoDirsFrame::OnToggleRecursive)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_ENABLE_RECURSIVE, &CTwoDirsFrame::OnUpdateToggleRecursive)
    ON_COMMAND(ID_COMPARE_STOP_RECURSIVE, &CTwoDirsFrame::OnStop)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_STOP_RECURSIVE, &CTwoDirsFrame::OnUpdateStop)
    ON_COMMAND(ID_COMPARE_ONLY_SHOW_DIFF, &CTwoDirsFrame::OnOnlyShowDiff)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_ONLY_SHOW_DIFF, &CTwoDirsFrame::OnUpdateOnlyShowDiff)
    ON_COMMAND(ID_COMPARE_DIFF_LEFT_ISOLATED, &CTwoDirsFrame::OnLeftIsolated)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_DIFF_LEFT_ISOLATED, &CTwoDirsFrame::OnUpdateLeftIsolated)
    ON_COMMAND(ID_COMPARE_DIFF_RIGHT_ISOLATED, &CTwoDirsFrame::OnRightIsolated)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_DIFF_RIGHT_ISOLATED, &CTwoDirsFrame::OnUpdateRightIsolated)
    ON_COMMAND(ID_COMPARE_IGNORE_OPTIONS, &CTwoDirsFrame::OnIgnoreOptions)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_IGNORE_OPTIONS, &CTwoDirsFrame::OnUpdateIgnoreOptions)
    ON_COMMAND(ID_COMPARE_TEXT_IN_FOLDER, &CTwoDirsFrame::OnTextCompare)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_TEXT_IN_FOLDER, &CTwoDirsFrame::OnUpdateTextCompare)
    ON_COMMAND(ID_COMPARE_ENABLE_FILTER, &CTwoDirsFrame::OnToggleFilter)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_ENABLE_FILTER, &CTwoDirsFrame::OnUpdateToggleFilter)
    ON_COMMAND(ID_COMPARE_FILTER_BOX, &CTwoDirsFrame::OnFilterBox)
    ON_COMMAND(ID_VIEW_EXPAND_ALL, &CTwoDirsFrame::OnExpandAll)
    ON_UPDATE_COMMAND_UI(ID_VIEW_EXPAND_ALL, &CTwoDirsFrame::OnUpdateNotPassing)
    ON_COMMAND(ID_VIEW_COLLAPSE_ALL, &CTwoDirsFrame::OnCollapseAll)
    ON_UPDATE_COMMAND_UI(ID_VIEW_COLLAPSE_ALL, &CTwoDirsFrame::OnUpdateNotPassing)
    ON_COMMAND(ID_VIEW_SORT_BY_STATUS, &CTwoDirsFrame::OnSortByStatus)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SORT_BY_STATUS, &CTwoDirsFrame::OnUpdateNotBusy)
    ON_COMMAND(ID_EDIT_DELETE, &CTwoDirsFrame::OnDelete)
    ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE, &CTwoDirsFrame::OnUpdateDelete)
    ON_COMMAND(ID_EDIT_COPY, &CTwoDirsFrame::OnCopy)
    ON_COMMAND(ID_EDIT_CUT, &CTwoDirsFrame::OnCut)
    ON_COMMAND(ID_EDIT_PASTE, &CTwoDirsFrame::OnPaste)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, &CTwoDirsFrame::OnUpdatePaste)
    ON_COMMAND(ID_EDIT_PASTE_INTO, &CTwoDirsFrame::OnPasteInto)
    ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_INTO, &CTwoDirsFrame::OnUpdateNotBusy)
    ON_COMMAND(ID_EDIT_UNDO, &CTwoDirsFrame::OnUndo)
    ON_COMMAND(ID_EDIT_DELETE_BACK, &CTwoDirsFrame::OnDeleteBack)
    ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE_BACK, &CTwoDirsFrame::OnUpdateInTextBox)
    ON_COMMAND(ID_EDIT_SELECT_ALL, &CTwoDirsFrame::OnSelectAll)
    ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, &CTwoDirsFrame::OnUpdateInTextBox)
    ON_COMMAND(ID_COMPARE_COPY_TO_LEFT, &CTwoDirsFrame::OnCopyToLeft)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_TO_LEFT, &CTwoDirsFrame::OnUpdateCopyToLeft)
    ON_COMMAND(ID_COMPARE_COPY_TO_RIGHT, &CTwoDirsFrame::OnCopyToRight)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_COPY_TO_RIGHT, &CTwoDirsFrame::OnUpdateCopyToRight)
    ON_COMMAND(ID_COMPARE_OPEN_CONTAINING_FOLDER_ITEM, &CTwoDirsFrame::OnOpenContainingFolder)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_OPEN_CONTAINING_FOLDER_ITEM, &CTwoDirsFrame::OnUpdateOpenContainingFolder)
    ON_COMMAND(CTwoDirsFrame::kIdLeftUp, &CTwoDirsFrame::OnUpLeft)
    ON_COMMAND(CTwoDirsFrame::kIdRightUp, &CTwoDirsFrame::OnUpRight)
    ON_COMMAND(CTwoDirsFrame::kIdBothUp, &CTwoDirsFrame::OnUpBoth)
    ON_COMMAND(ID_COMPARE_OPEN_SELECTED, &CTwoDirsFrame::OnOpenSelected)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_OPEN_SELECTED, &CTwoDirsFrame::OnUpdateHasSelection)
    ON_COMMAND(ID_COMPARE_OPEN_IN_FILE_VIEW, &CTwoDirsFrame::OnOpenSelected)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_OPEN_IN_FILE_VIEW, &CTwoDirsFrame::OnUpdateHasSelection)
    ON_COMMAND(ID_COMPARE_WITH, &CTwoDirsFrame::OnCompareWith)
    ON_UPDATE_COMMAND_UI(ID_COMPARE_WITH, &CTwoDirsFrame::OnUpdateCompareWith)
    ON_COMMAND(ID_EDIT_SWAP, &CTwoDirsFrame::OnSwap)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CTwoDirsFrame::OnUpdateSaveMerged)
    ON_COMMAND(ID_FILE_CLOSE, &CVxMDIChildWndEx::OnCloseTab)
END_MESSAGE_MAP()

namespace {

// The filter both views are filled with unless only differences are asked for; FillTrees picks
// another value then.
constexpr TEntityFilter kShowAll = 1;

// The frame's controls: the top strip (both up, left up, refresh, right up and the
// two path boxes), then the tree area (the shared scroll bar at the right edge and
// the splitter with both trees).
const TLayoutRow kLayoutRows[] = {
    MakeLayoutRow(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 21}, 0, 6),
    MakeLayoutRow(0, CTwoDirsFrame::kIdBothUp, {2, 2}, {1, 2}, {1, 4}, {-50, 1}, {1, 2}, {30, 0}, -1, 0),
    MakeLayoutRow(0, CTwoDirsFrame::kIdLeftUp, {CTwoDirsFrame::kIdBothUp, 2}, {2, 2}, {3, 4}, {1, 1}, {1, 2}, {30, 0},
                  -1, 0),
    MakeLayoutRow(0, ID_REFRESH, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {1, 2}, {30, 0}, -1, 0),
    MakeLayoutRow(0, CTwoDirsFrame::kIdRightUp, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {30, 0}, -1, 0),
    MakeLayoutRow(0, CTwoDirsFrame::kIdLeftPath, {ID_REFRESH, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2}, {-1, -1}, -1, 0),
    MakeLayoutRow(0, CTwoDirsFrame::kIdRightPath, {CTwoDirsFrame::kIdBothUp, 2}, {2, 2}, {1, 4}, {2, 1}, {2, 2},
                  {-1, -1}, -1, 0),
    MakeLayoutRow(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, 0, 2),
    MakeLayoutRow(0, CTwoDirsFrame::kIdScrollBar, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {15, -1}, -1, 0),
    MakeLayoutRow(0, CTwoDirsFrame::kIdSplitter, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, -1, 0),
};
const TLayoutGroupHeader kLayoutHeader{0, 0, {0, 0, 0, 0}, 0, 2};

// False for a null item and for one without an effective payload, so a counterpart can be passed
// without testing it first.
bool IsFolderItem(const CEntityItem* item)
{
    const TFileItemInfo* info = item ? item->EffectivePayload() : nullptr;
    return info && info->isDirectory;
}

// The highest state of an item's children, recursively recomputed for it and its
// ancestors: a pair decided again may lower its folders' states too.
void RecomputeAncestors(CEntityItem* item)
{
    // Goes upward one parent at a time and reads direct children only: the folder below has just
    // got its new state, so its parent's maximum already takes that into account. The result rests
    // on the numeric order of the states, with kEntityStateSame as the floor the search starts
    // from.
    for (CEntityItem* up = item ? item->parent : nullptr; up; up = up->parent) {
        TEntityState highest = kEntityStateSame;
        for (const CEntityItem* child : up->children)
            highest = std::max(highest, child->state);
        up->state = highest;
    }
}

} // namespace

// Takes the starting filter from the stored settings; without a settings object the members keep
// their initial values.
CTwoDirsFrame::CTwoDirsFrame()
{
    LinkFolderWindowResources();
    if (const CAppSettings* settings = GetAppSettings()) {
        m_onlyDifferences = settings->GeneralOnlyShowDiffOnFolder != 0;
        // Bit 0 stands for the left side's isolated rows and bit 1 for the right side's; higher
        // bits of GFFO are left out. A stored 6 (binary 110) gives 2, the right side only.
        m_isolatedBits = settings->GFFO & 3;
    }
}

// The linked file compares are looked up by window handle, so one that was closed earlier is
// passed over and is not reached through an old pointer.
CTwoDirsFrame::~CTwoDirsFrame()
{
    // Before the trees and the model go: nothing may post for this frame any more.
    m_compare.Close();
    // The file compares opened from here keep no link to a frame that is gone.
    for (CVxMDIChildWndEx* frame : LinkedFileCompares())
        frame->SetFolderLink(nullptr, nullptr, nullptr);
    m_linked.clear();
}

BOOL CTwoDirsFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The clip styles keep the frame's own painting out of the areas its child controls and
    // sibling windows cover.
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MAXIMIZEBOX;
    return CVxMDIChildWndEx::PreCreateWindow(cs);
}

bool CTwoDirsFrame::CreateButton(CMFCButton& button, UINT id, UINT icon, LPCWSTR fallback, LPCWSTR tooltip)
{
    // Without its icon a button shows a sign of what it does, never an empty face.
    HICON image = LoadIconResource(icon, 16, 16);
    // BS_ICON goes with an empty caption; without an icon the style is left off and the fallback
    // text becomes the button's face.
    if (!button.Create(image ? L"" : fallback, WS_CHILD | WS_VISIBLE | BS_FLAT | (image ? BS_ICON : 0), CRect(), this,
                       id))
        return false;
    if (image)
        button.SetImage(image, TRUE, nullptr, nullptr);
    button.SetTooltip(tooltip);
    return true;
}

// Builds the controls in the order they depend on each other: splitter and views, path boxes,
// buttons, scroll bar, then the layout that places them by id. Any failure returns FALSE, which
// makes the creation of the frame fail, and m_created stays unset.
BOOL CTwoDirsFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!CVxMDIChildWndEx::OnCreateClient(lpcs, pContext))
        return FALSE;
    if (CView* view = GetActiveView())
        view->ShowWindow(SW_HIDE);
    if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, kIdSplitter) ||
        !m_splitter.CreateView(0, 0, RUNTIME_CLASS(CColumnTreeView), CSize(0, 0), nullptr) ||
        !m_splitter.CreateView(0, 1, RUNTIME_CLASS(CColumnTreeView), CSize(0, 0), nullptr))
        return FALSE;
    // m_views only borrows the panes: each view deletes itself when its window goes. The cast
    // gives null for a pane of another class, which is treated like a failed creation.
    m_views[0] = dynamic_cast<CColumnTreeView*>(m_splitter.GetPane(0, 0));
    m_views[1] = dynamic_cast<CColumnTreeView*>(m_splitter.GetPane(0, 1));
    if (!m_views[0] || !m_views[1])
        return FALSE;
    // The views keep pointers to the two sides held inside m_compare, so this is done once: a
    // later Open changes what the sides hold, not where they are.
    CFolderSide* models[2] = {&m_compare.left, &m_compare.right};
    for (int side = 0; side < 2; ++side) {
        m_views[side]->SetSide(side);
        m_views[side]->SetOwner(this);
        m_views[side]->SetModel(models[side]);
    }
    m_views[1]->LinkPeer(m_views[0]);

    const DWORD boxStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | CBS_DROPDOWN | CBS_AUTOHSCROLL;
    for (int side = 0; side < 2; ++side) {
        CComboBoxCustom& box = m_paths[side];
        if (!box.Create(boxStyle, CRect(0, 0, 100, 200), this, side == 0 ? kIdLeftPath : kIdRightPath))
            return FALSE;
        box.SetMinVisibleItems(10);
        box.SetCompareKind(CComboBoxCustom::kCompareFolders);
        box.SetCueText(side == 0 ? L"Left" : L"Right");
    }
    m_paths[1].SetPartners(&m_paths[0], nullptr, TRUE);

    if (!CreateButton(m_upLeft, kIdLeftUp, IDI_UP, L"\u2191", L"Upper directory") ||
        !CreateButton(m_upRight, kIdRightUp, IDI_UP, L"\u2191", L"Upper directory") ||
        !CreateButton(m_upBoth, kIdBothUp, IDI_BOTH_UP, L"\u21c8", L"Both upper directory") ||
        !CreateButton(m_refresh, ID_REFRESH, IDI_REFRESH, L"\u21bb", L"Refresh"))
        return FALSE;
    if (!m_scrollBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, kIdScrollBar))
        return FALSE;
    // The left tree starts as the active side, holding the shared bar.
    View(0).Tree().verticalBar = &m_scrollBar;
    View(0).Tree().Activate(FALSE);
    CWnd* containers[] = {this};
    m_layout.Init(containers, &kLayoutHeader, 1, kLayoutRows);
    // Set only now that each control exists. Layout, FillTrees, KeepRows, SelectedItems and others
    // return early until then, so messages and calls that come during creation do no harm.
    m_created = true;

    // The other threads only post: the window handle is all they hold of this frame.
    const HWND self = m_hWnd;
    // The handle is copied into the callback in place of the frame's pointer: a post to a window
    // that is already destroyed fails without touching the object.
    m_compare.onReaderNotice = [self] { ::PostMessageW(self, kMsgReaderNotice, 0, 0); };
    // The side travels in wParam and the action in lParam; the handler in WindowProc uses the
    // side.
    m_compare.onFolderChanged = [self](int side, DWORD action) {
        ::PostMessageW(self, kMsgFolderChanged, static_cast<WPARAM>(side), static_cast<LPARAM>(action));
    };
    // This one calls the frame directly instead of posting, so OnPassEnded has finished, refilled
    // trees included, before the code that ended the pass goes on.
    m_compare.onPassEnded = [this] { OnPassEnded(); };
    FillPathBoxesFromHistory();
    UpdateTitles();
    // The first size may have come before the controls existed.
    PostMessage(kMsgLayout);
    return TRUE;
}

// Offers up to five paths per box, starting at the head of the history and taking only its folder
// pairs. An empty path is skipped for its own box; the other path of the same entry is still
// offered.
void CTwoDirsFrame::FillPathBoxesFromHistory()
{
    m_paths[0].ResetContent();
    m_paths[1].ResetContent();
    const CAppSettings* settings = GetAppSettings();
    if (!settings)
        return;
    // The limit is tested against what each box holds, not against the entries read. With five
    // paths at the left and three at the right the loop goes on, and only the right box takes
    // more.
    for (POSITION pos = settings->m_HistoryList.GetHeadPosition();
         pos && (m_paths[0].GetCount() < 5 || m_paths[1].GetCount() < 5);) {
        const THistoryItem* item = settings->m_HistoryList.GetNext(pos);
        if (!item || item->kind != THistoryItem::FolderPair)
            continue;
        if (m_paths[0].GetCount() < 5 && !item->firstPath.IsEmpty())
            m_paths[0].AddUniqueString(item->firstPath, FALSE);
        if (m_paths[1].GetCount() < 5 && !item->secondPath.IsEmpty())
            m_paths[1].AddUniqueString(item->secondPath, FALSE);
    }
}

// Places the controls for the current client size and puts the divider in the middle. Without
// force, a call with the same size as last time does nothing; kMsgLayout forces it because the
// first size may already have been noted.
void CTwoDirsFrame::Layout(bool force)
{
    // A minimized frame has no useful client area, so the last layout is kept as it is.
    if (!m_created || (GetStyle() & WS_MINIMIZE))
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty() || (!force && client.Width() == m_lastWidth && client.Height() == m_lastHeight))
        return;
    m_lastWidth = client.Width();
    m_lastHeight = client.Height();
    // The document's view is shown again by the frame's first update: it stays hidden,
    // or it would cover the trees.
    if (CView* view = GetActiveView(); view && view->IsWindowVisible())
        view->ShowWindow(SW_HIDE);
    DWORD selections[2];
    for (int side = 0; side < 2; ++side) {
        // A drop-down combo box may select its text when it is resized. The selection is therefore
        // saved here and put back after the layout, with drawing off in between so the change does
        // not show.
        selections[side] = m_paths[side].GetEditSel();
        m_paths[side].SetRedraw(FALSE);
    }
    m_layout.RecalcLayout();
    for (int side = 0; side < 2; ++side) {
        // GetEditSel packs both ends into one value: the start in the low word, the end in the
        // high word.
        m_paths[side].SetEditSel(LOWORD(selections[side]), HIWORD(selections[side]));
        m_paths[side].SetRedraw(TRUE);
        m_paths[side].Invalidate();
    }
    CRect splitter;
    m_splitter.GetWindowRect(&splitter);
    if (!splitter.IsRectEmpty()) {
        // The left pane gets half the width plus 3: a splitter 1000 wide gives it 503.
        // SetColumnInfo only notes the wanted width; the RecalcLayout after it moves the panes.
        m_splitter.SetColumnInfo(0, splitter.Width() / 2 + 3, 0);
        m_splitter.RecalcLayout();
    }
}

// ---- Opening and refreshing -----------------------------------------------------------

bool CTwoDirsFrame::CompareFolders(LPCWSTR left, LPCWSTR right)
{
    // Starts a compare of two folders, or the same one again. False means the user turned it down
    // and the frame is about to close, so callers then add nothing to the history.
    CAppSettings* settings = GetAppSettings();
    if (!PromptIdenticalInputs(left, right, settings)) {
        // Posted, not sent: the callers are still running in this object and must return before
        // the window goes.
        PostMessage(WM_CLOSE);
        return false;
    }
    // Refresh passes m_left and m_right themselves, so the arguments may point into those members.
    // They are copied before either member is assigned.
    const CString newLeft = left ? left : L"";
    const CString newRight = right ? right : L"";
    // The same folders again (a refresh) keep which rows were expanded and selected.
    if (m_created && newLeft == m_left && newRight == m_right)
        KeepRows();
    else
        m_rowsSaved = false;
    m_left = newLeft;
    m_right = newRight;
    // From here a new round of picks, a new anchor and a new Expand All begin: what was pending
    // belonged to the pair shown before, whose items are about to go.
    m_pickedPaths = 0;
    m_compareWithAnchor = nullptr;
    m_expandAllWhenRead = false;
    SetCompareWithMode(false);
    // Without settings the subfolders are read too.
    const bool recursive = settings == nullptr || settings->GeneralRecursiveSubdirectory != 0;
    // The rows go before the items they show: removing a row still reads its item.
    ClearTrees();
    for (int side = 0; side < 2 && m_created; ++side) {
        const CString& path = side == 0 ? m_left : m_right;
        m_paths[side].SetWindowText(path);
        if (!path.IsEmpty())
            m_paths[side].AddUniqueString(path, FALSE);
    }
    // The box shows the filter in force (the stored one at the first opening), so the
    // user sees why entries are missing, and a refresh that reads the box keeps it.
    if (CMainFrame* main = GetMainFrameWnd())
        main->ShowCurrentFilterInEdit();
    // The filter text is split before the scan options are taken from the same settings object.
    if (settings)
        settings->SplitCurrentFolderFilter();
    m_compare.Open(m_left, m_right, TFolderScanOptions::FromSettings(settings),
                   TFolderCompareOptions::FromSettings(settings), recursive);
    // Shows what the model holds right after opening; pairs that the reader brings later come in
    // through kMsgReaderNotice, which fills the trees again.
    FillTrees();
    UpdateTitles();
    UpdateProgress();
    // Does nothing when no pass is running yet; the notice handler asks again after each batch of
    // pairs.
    PostPassSlice();
    return true;
}

// Reads the stored pair again, not the text in the path boxes: CompareFolders writes the stored
// paths back into them, so an edit not yet compared is replaced. OnRefreshAll is the one that
// takes the boxes' text.
void CTwoDirsFrame::Refresh()
{
    CompareFolders(m_left, m_right);
}

// Builds all rows of both trees again from the model and the present filter, then applies the
// saved rows if there are any. Callers that want the expansion and selection kept call KeepRows
// before this, since the old rows are deleted here.
void CTwoDirsFrame::FillTrees()
{
    if (!m_created)
        return;
    TEntityFilter filter = kShowAll;
    if (m_onlyDifferences) {
        // Different only (5); with isolated rows of the left side (6), the right (7),
        // or both (3).
        static constexpr TEntityFilter kByIsolatedBits[] = {5, 6, 7, 3};
        // The two bits are the index: 0 gives 5, 1 (left) gives 6, 2 (right) gives 7, and both
        // bits, 3, give the filter 3.
        filter = kByIsolatedBits[m_isolatedBits & 3];
    }
    for (CColumnTreeView* view : m_views) {
        // Drawing stays off for both trees until both are filled, so the user does not see one
        // emptied or half filled.
        view->Tree().SetRedraw(FALSE);
        view->Tree().SelectAll(FALSE);
    }
    ClearTrees();
    // The left view goes first because the right one takes its row order from it through the
    // counterparts.
    View(0).FillTree(filter);
    View(1).FillTree(filter);
    for (CColumnTreeView* view : m_views)
        view->Tree().SetRedraw(TRUE);
    if (m_rowsSaved) {
        // One call on the left view serves the pair of trees. While the model is still busy the
        // flag stays set, so rows whose entries have not been read yet get their chance at a later
        // fill.
        View(0).RestoreRows();
        // Once the model is complete the saved rows have done their work.
        if (!m_compare.IsBusy())
            m_rowsSaved = false;
    }
    // The anchor is a pointer to a model item, and items may have been replaced just before this
    // fill.
    m_compareWithAnchor = nullptr;
    RefreshViews();
}

// Saves the rows before something removes them. The old flag is what decides about merging: the
// first save after a finished fill starts a new list, while further saves during the same read add
// to it, so a folder whose row has not come back yet is not forgotten.
void CTwoDirsFrame::KeepRows()
{
    if (!m_created)
        return;
    View(0).SaveRows(m_rowsSaved);
    m_rowsSaved = true;
}

// To be called before the model drops or replaces items, since deleting a row still reads its
// item. Null views and trees without a window are passed over, so CompareFolders may call it
// before the controls exist.
void CTwoDirsFrame::ClearTrees()
{
    for (CColumnTreeView* view : m_views) {
        if (view && ::IsWindow(view->Tree().m_hWnd))
            view->Tree().DeleteAllItems();
    }
}

// Changes the filter of this frame and refills the trees, keeping the rows. It neither tests for a
// busy model nor writes the settings: the commands that call it do both.
void CTwoDirsFrame::SetOnlyDifferences(bool only, int isolatedBits)
{
    m_onlyDifferences = only;
    m_isolatedBits = isolatedBits & 3;
    KeepRows();
    FillTrees();
}

CEntityItem* CTwoDirsFrame::NextDifferentFile(const CEntityItem* after) const
{
    // The walk runs over the left side's items, so the result is a left item, as OpenPair and
    // SelectPairRow expect. Null means that no differing file follows.
    const CEntityList& roots = m_compare.left.roots;
    if (after == nullptr) {
        // The model's walk starts after an item, so the first candidate is found here,
        // in the same order: children before their folder.
        std::function<CEntityItem*(const CEntityList&)> firstOf = [&](const CEntityList& list) -> CEntityItem* {
            // For a folder with two files followed by a file beside it, the files inside are tried
            // first, then the folder item itself, which is refused as a directory, then the file
            // beside it.
            for (CEntityItem* item : list) {
                if (CEntityItem* below = firstOf(item->children))
                    return below;
                const TFileItemInfo* info = item->EffectivePayload();
                // A pair counts as the same only when both of its items say so; an item without a
                // counterpart is judged by its own state.
                const bool same = item->state == kEntityStateSame &&
                                  (item->counterpart == nullptr || item->counterpart->state == kEntityStateSame);
                if (info && !info->isDirectory && !same)
                    return item;
            }
            return nullptr;
        };
        return firstOf(roots);
    }
    return roots.FindNextDifferentFile(after);
}

// Puts one title, with the change marks of both sides, on the tab, the document and the window.
// The window checks let AddSidePath call this before the window has been created.
void CTwoDirsFrame::UpdateTitles()
{
    CString title;
    BuildTabTitle(m_left, m_right, title, this, m_compare.IsChanged(0), m_compare.IsChanged(1));
    m_tabTitle = title;
    SetTitle(title);
    // The tab shows the document's title.
    if (CDocument* document = ::IsWindow(m_hWnd) ? GetActiveDocument() : nullptr)
        document->SetTitle(title);
    if (::IsWindow(m_hWnd)) {
        SetWindowText(title);
        OnUpdateFrameTitle(TRUE);
    }
}

// Keeps at most one slice message in the queue, however many callers ask: the flag is set here and
// cleared when the message is handled. With no pass running nothing is posted.
void CTwoDirsFrame::PostPassSlice()
{
    if (!m_slicePosted && ::IsWindow(m_hWnd) && m_compare.IsPassRunning()) {
        m_slicePosted = true;
        PostMessage(kMsgPassSlice);
    }
}

void CTwoDirsFrame::UpdateProgress()
{
    CMainFrame* main = GetMainFrameWnd();
    // The status bar is shared by the tabs, so a frame in the background leaves it alone;
    // activation brings its progress back.
    if (main == nullptr || main->GetActiveChild() != this)
        return;
    const int upper = m_compare.ProgressUpper();
    const int pos = m_compare.ProgressPos();
    // An upper end of 0 means there is nothing to measure, and a position at the end means the
    // work is done; both take the bar away.
    if (!m_compare.IsBusy() || upper <= 0 || pos >= upper) {
        EndProgress();
        return;
    }
    // The bar is opened once per run; further calls only move its position.
    if (!m_progressShown) {
        main->ShowProgress(0, upper);
        m_progressShown = true;
    }
    main->SetProgressPos(pos);
}

void CTwoDirsFrame::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd)
{
    CVxMDIChildWndEx::OnMDIActivate(bActivate, pActivateWnd, pDeactivateWnd);
    CMainFrame* main = GetMainFrameWnd();
    if (main == nullptr)
        return;
    main->FollowTabActivation(this, bActivate, pActivateWnd);
    // The status bar's progress belongs to the active tab: this one's is put back while
    // its reading or pass still runs, and taken away when another tab comes forward.
    if (bActivate)
        UpdateProgress();
    else
        EndProgress();
}

// The flag makes repeated calls harmless and keeps this frame from hiding a bar that it did not
// show, such as that of another tab.
void CTwoDirsFrame::EndProgress()
{
    if (!m_progressShown)
        return;
    m_progressShown = false;
    if (CMainFrame* main = GetMainFrameWnd())
        main->HideProgress();
}

void CTwoDirsFrame::OnPassEnded()
{
    EndProgress();
    // The decided states order a status sort and colour the rows: the trees are sorted
    // again by the stored column and filled, keeping what was expanded and selected.
    if (m_created) {
        // The same rule as in KeepRows: the old value decides whether earlier rows are merged. The
        // flag is set before the call so that a refill started from inside it restores the rows.
        const bool merge = m_rowsSaved;
        m_rowsSaved = true;
        View(0).ResortAndRestore(merge);
    }
    CMainFrame* main = GetMainFrameWnd();
    // A run that writes the folder's unified diff goes on once every pair is decided.
    if (main && main->IsUnifiedDiffOutputMode())
        main->PostMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
}

// Passes a scroll of the shared bar on to both trees, which keeps them in step.
void CTwoDirsFrame::OnSharedScroll(WPARAM wParam)
{
    const int code = LOWORD(wParam);
    // The message carries only 16 bits of the position. In a long tree, position 70000 would
    // arrive as 4464 (70000 - 65536), so for the two thumb codes the full value is asked from the
    // bar itself.
    int pos = HIWORD(wParam);
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO info{sizeof(info), SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
        // While the thumb is dragged nTrackPos holds the place under the mouse and nPos still the
        // old one; once it is let go, nPos is the one to use.
        if (m_scrollBar.GetScrollInfo(&info, SIF_TRACKPOS | SIF_POS))
            pos = code == SB_THUMBTRACK ? info.nTrackPos : info.nPos;
        // MAKEWPARAM below cuts the position to 16 bits again, so the full value goes into each
        // tree's own scroll position first.
        for (CColumnTreeView* view : m_views)
            view->Tree().SetScrollPos(SB_VERT, pos);
    }
    for (CColumnTreeView* view : m_views) {
        // A zero lParam marks the message as coming from the window's own scroll bar, not from a
        // separate control.
        if (::IsWindow(view->Tree().m_hWnd))
            view->Tree().SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), 0);
    }
}

// Called when paths were chosen in a box, with the number chosen. Depending on the setting this
// starts a compare at once, after the second path, or not at all.
void CTwoDirsFrame::OnPathPicked(int count)
{
    m_pickedPaths += count;
    CString texts[2];
    m_paths[0].GetWindowText(texts[0]);
    m_paths[1].GetWindowText(texts[1]);
    if (texts[0].IsEmpty() && texts[1].IsEmpty())
        return;
    const CAppSettings* settings = GetAppSettings();
    const int when = settings ? settings->GeneralTypeWhenCompare : 0;
    // 0 compares after each pick, 1 waits for two, and other values leave it to the refresh
    // command. With 1, the first pick makes the count 1 and returns; the second makes it 2 and
    // goes on, and CompareFolders sets the count back to 0.
    if (when != 0 && !(when == 1 && m_pickedPaths >= 2))
        return;
    // A pick during a read only stops the reader. A pending Expand All is dropped with it, as the
    // folders it waited for will not all come in.
    if (m_compare.IsReading()) {
        m_compare.Stop();
        m_expandAllWhenRead = false;
        return;
    }
    if (CompareFolders(texts[0], texts[1])) {
        if (CMainFrame* main = GetMainFrameWnd())
            main->AddHistory2Way(texts[0], texts[1], nullptr);
    }
}

// Handles the frame's own posted messages and the few window messages it needs before the base
// class sees them. Cases that return 0 are finished here; those that break go on to the base
// class.
LRESULT CTwoDirsFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The number of this message is known only at run time, so it cannot be a case of the switch;
    // 0 means there is none. A null array counts as one path picked.
    if (const UINT pickMessage = GetComboBoxAfterSelectedMessage(); pickMessage != 0 && message == pickMessage) {
        const auto* picked = reinterpret_cast<const CStringArray*>(wParam);
        OnPathPicked(picked ? static_cast<int>(picked->GetSize()) : 1);
        return 0;
    }
    switch (message) {
    case kMsgReaderNotice:
        // An earlier notice may have taken this one's pairs already.
        if (!m_compare.HasReaderNews())
            return 0;
        // The pairs put in replace items that rows may show: the rows go first.
        KeepRows();
        ClearTrees();
        m_compare.OnReaderNotice();
        FillTrees();
        // A pending Expand All is done once, at the notice after which the reader has finished,
        // when the rows of the last folders are in the trees.
        if (m_expandAllWhenRead && !m_compare.IsReading()) {
            m_expandAllWhenRead = false;
            View(0).ExpandAll();
            View(1).ExpandAll();
        }
        UpdateProgress();
        PostPassSlice();
        return 0;
    case kMsgPassSlice:
        // Cleared before the slice runs; otherwise PostPassSlice would take this message for one
        // still waiting and the pass would stop after a single slice.
        m_slicePosted = false;
        // True means that pairs are left. The rest waits in a new message, so input and painting
        // get their turn between slices.
        if (m_compare.RunStatusPassFor(kSliceMilliseconds))
            PostPassSlice();
        UpdateProgress();
        RefreshViews();
        return 0;
    case kMsgFolderChanged:
        if (m_compare.NoteChanged(static_cast<int>(wParam)))
            PostMessage(kMsgUpdateTitles);
        return 0;
    case kMsgUpdateTitles:
        UpdateTitles();
        return 0;
    // Forced, because the size may equal the last one noted while the controls have not been
    // placed for it.
    case kMsgLayout:
        Layout(true);
        return 0;
    case WM_VSCROLL:
        // lParam names the scroll bar control that sent the message; a scroll from any other
        // source goes to the base class.
        if (reinterpret_cast<HWND>(lParam) == m_scrollBar.m_hWnd) {
            OnSharedScroll(wParam);
            return 0;
        }
        break;
    case WM_KEYDOWN:
        // Return compares the typed paths when a path box has the focus, and opens the selected
        // pairs when a tree is the active one.
        if (wParam == VK_RETURN) {
            if (FocusedPathBox() >= 0) {
                OnRefreshAll();
                return 0;
            }
            if (FocusedSide() >= 0) {
                OnOpenSelected();
                return 0;
            }
        }
        break;
    case WM_MDIACTIVATE:
        // lParam is the window being activated. OnMDIActivate does the same work again after the
        // base class; both calls can be repeated without effect.
        if (reinterpret_cast<HWND>(lParam) == m_hWnd)
            UpdateProgress();
        else
            EndProgress();
        break;
    case WM_CLOSE:
        // The work is stopped before the base class starts closing the window. The pair goes into
        // the history if at least one path is set.
        m_compare.Stop();
        if (!m_left.IsEmpty() || !m_right.IsEmpty()) {
            if (CMainFrame* main = GetMainFrameWnd()) {
                int kind = 0;
                main->AddHistory2Way(m_left, m_right, &kind);
            }
        }
        break;
    case WM_DESTROY:
        // Stopping needs no message dispatching: the reader never waits for this thread.
        m_compare.Close();
        EndProgress();
        break;
    default:
        break;
    }
    LRESULT result = CVxMDIChildWndEx::WindowProc(message, wParam, lParam);
    // Done after the base class has taken the new size; a repeated message with the same size is
    // skipped inside Layout.
    if (message == WM_SIZE)
        Layout(false);
    return result;
}

void CTwoDirsFrame::CollapseBothTrees()
{
    // What the main frame asks after a compare: both views' columns to their defaults,
    // the name column taking the rest.
    for (CColumnTreeView* view : m_views) {
        if (view)
            view->ResetColumnWidths();
    }
}

// Turns a row of either tree into the left item by which the model's calls know the pair. Null
// when the row has no item, or when a right item has no counterpart.
CEntityItem* CTwoDirsFrame::LeftItemOfRow(int side, HTREEITEM row)
{
    CEntityItem* item = CColumnTreeView::GetItemEntity(Tree(side), row);
    return side == 0 || item == nullptr ? item : item->counterpart;
}

// Reads the folder pair below a row, or opens a file pair. The result says whether anything was
// done; a folder pair whose children are loaded already gives false.
bool CTwoDirsFrame::ActivateRow(int side, HTREEITEM row)
{
    CEntityItem* item = LeftItemOfRow(side, row);
    if (item == nullptr)
        return false;
    if (IsFolderItem(item) || IsFolderItem(item->counterpart)) {
        // A folder pair is read, never opened, from here.
        if (item->childrenLoaded || !m_compare.ExpandPair(item))
            return false;
        // The pass runs to its end here, so the rows filled next already show decided states.
        m_compare.RunStatusPass();
        KeepRows();
        FillTrees();
        return true;
    }
    return OpenPair(item);
}

// Reads one folder pair when its row opens. Unlike ActivateRow it does not refill the trees itself
// but refreshes the two rows of the pair, so the rest of both trees stays in place.
void CTwoDirsFrame::ReadOnExpand(int side, HTREEITEM row)
{
    CEntityItem* item = LeftItemOfRow(side, row);
    if (item == nullptr || item->childrenLoaded || !m_compare.ExpandPair(item))
        return;
    // One level of one pair: decided at once, then shown below the row.
    m_compare.RunStatusPass();
    // The row handles are taken from the items after the pass, not from the row argument: had the
    // trees been refilled meanwhile, that handle would be stale.
    if (item->treeItem)
        View(0).Tree().RefreshItem(item->treeItem, item, TRUE);
    if (item->counterpart && item->counterpart->treeItem)
        View(1).Tree().RefreshItem(item->counterpart->treeItem, item->counterpart, TRUE);
    // The rows just added may be folders that are themselves unread, and without a button there
    // would be no way to open them.
    View(0).MarkUnreadFolders();
    View(1).MarkUnreadFolders();
}

// The side whose tree is the active one, or -1 for neither. Commands on files treat -1 as nothing
// to do; opening and selecting a pair fall back to the left side.
int CTwoDirsFrame::FocusedSide() const
{
    for (int side = 0; side < 2; ++side) {
        if (m_views[side] && IsActiveTree(&m_views[side]->Tree()))
            return side;
    }
    return -1;
}

int CTwoDirsFrame::FocusedPathBox() const
{
    const HWND focus = ::GetFocus();
    for (int side = 0; side < 2; ++side) {
        const HWND box = m_paths[side].m_hWnd;
        // The keyboard focus of a drop-down combo box usually sits in the edit field inside it, so
        // a child of the box counts as the box.
        if (focus && box && (focus == box || ::IsChild(box, focus)))
            return side;
    }
    return -1;
}

// Decides whether an edit command belongs to text or to the trees: a handle means the text field
// gets it, null means the selected rows do.
HWND CTwoDirsFrame::FocusedTextBox() const
{
    const HWND focus = ::GetFocus();
    if (!focus)
        return nullptr;
    if (const int box = FocusedPathBox(); box >= 0) {
        // The box's own edit field takes the edit messages.
        CWnd* field = focus == m_paths[box].m_hWnd ? m_paths[box].GetWindow(GW_CHILD) : nullptr;
        return field ? field->m_hWnd : focus;
    }
    // FromHandlePermanent finds only windows that already have an object in the program, so the
    // cast can tell a real CEdit from other controls.
    return dynamic_cast<CEdit*>(CWnd::FromHandlePermanent(focus)) ? focus : nullptr;
}

// Both the point and the window rectangles are in screen coordinates; -1 when the point is over
// neither pane.
int CTwoDirsFrame::SideAtPoint(CPoint screenPoint) const
{
    for (int side = 0; side < 2; ++side) {
        if (!m_views[side] || !::IsWindow(m_views[side]->m_hWnd))
            continue;
        CRect rect;
        m_views[side]->GetWindowRect(&rect);
        if (rect.PtInRect(screenPoint))
            return side;
    }
    return -1;
}

// The entries a command on one side works on. A side of -1 gives an empty list, so the result of
// FocusedSide can be passed in without a test.
std::vector<CEntityItem*> CTwoDirsFrame::SelectedItems(int side)
{
    std::vector<CEntityItem*> items;
    if (side < 0 || side > 1 || !m_created)
        return items;
    CColumnTreeView& view = View(side);
    std::vector<HTREEITEM> rows;
    view.Tree().GetSelectedItems(rows);
    // With nothing in the multiple selection, the tree's own current row stands in for it.
    if (rows.empty()) {
        if (HTREEITEM row = view.Tree().GetSelectedItem())
            rows.push_back(row);
    }
    for (HTREEITEM row : rows) {
        // A folder already covers what is inside it. With the folder "sub" and "sub\a.txt" both
        // selected only "sub" is returned, so no file is copied or deleted twice.
        if (view.HasSelectedAncestor(row))
            continue;
        CEntityItem* item = CColumnTreeView::GetItemEntity(view.Tree(), row);
        // A row without a payload has no entry on this side, so there is nothing a file command
        // could act on.
        if (item && item->payload)
            items.push_back(item);
    }
    return items;
}

// The full paths of the selected entries. They are copies, so they stay valid when a file
// operation ends in a refresh that replaces the items.
std::vector<CString> CTwoDirsFrame::SelectedPaths(int side)
{
    std::vector<CString> paths;
    if (side < 0 || side > 1)
        return paths;
    const CString& root = side == 0 ? m_compare.left.root : m_compare.right.root;
    for (CEntityItem* item : SelectedItems(side)) {
        const CString path = GetItemPath(root, item);
        if (!path.IsEmpty())
            paths.push_back(path);
    }
    return paths;
}

bool CTwoDirsFrame::RunFileOperation(UINT function, const std::vector<CString>& from, const std::vector<CString>& to,
                                     FILEOP_FLAGS flags)
{
    // The shell wants each path closed by a null and the whole list by one more. Both strings must
    // live until SHFileOperationW returns, since the request holds only pointers to them.
    const std::wstring fromList = dyvex::MakeDoubleNulList(from);
    const std::wstring toList = dyvex::MakeDoubleNulList(to);
    SHFILEOPSTRUCTW request{};
    request.hwnd = m_hWnd;
    request.wFunc = function;
    request.pFrom = fromList.c_str();
    // A delete has no destination, so an empty list is passed as null.
    request.pTo = to.empty() ? nullptr : toList.c_str();
    request.fFlags = flags;
    // Stopped first, or the operation's own changes would be reported as changes to the folders;
    // the refresh afterwards opens the pair again.
    m_compare.StopWatchers();
    const int result = SHFileOperationW(&request);
    // Read again whatever happened: a partial result is shown as it is on disk.
    Refresh();
    // The shell can return 0 although the user cancelled a part of the work, so the abort flag is
    // tested as well.
    return result == 0 && !request.fAnyOperationsAborted;
}

bool CTwoDirsFrame::DeleteSelected(int side)
{
    if (m_compare.IsBusy())
        return false;
    const std::vector<CString> paths = SelectedPaths(side);
    if (paths.empty())
        return false;
    const CAppSettings* settings = GetAppSettings();
    // FOF_ALLOWUNDO sends the files to the recycle bin where possible. The question before
    // deleting is left out only if the settings say so; without settings it is asked.
    FILEOP_FLAGS flags = FOF_ALLOWUNDO;
    if (settings && !settings->GeneralConfirmDeleteFile)
        flags |= FOF_NOCONFIRMATION;
    return RunFileOperation(FO_DELETE, paths, {}, flags);
}

bool CTwoDirsFrame::CopySelectedToOtherSide(int side)
{
    // The side is tested before it chooses the roots; a destination side without a root folder
    // ends the copy further down.
    if (m_compare.IsBusy() || side < 0 || side > 1)
        return false;
    const CString& fromRoot = side == 0 ? m_compare.left.root : m_compare.right.root;
    const CString& toRoot = side == 0 ? m_compare.right.root : m_compare.left.root;
    if (toRoot.IsEmpty())
        return false;
    std::vector<CString> from, to;
    for (CEntityItem* item : SelectedItems(side)) {
        const CString relative = GetRelativeItemPath(item);
        // The relative path is joined to both roots, which keeps the folder structure: with the
        // roots C:\L and D:\R, "sub\a.txt" goes from C:\L\sub\a.txt to D:\R\sub\a.txt.
        from.push_back(dyvex::JoinPath(fromRoot, relative));
        to.push_back(dyvex::JoinPath(toRoot, relative));
    }
    if (from.empty())
        return false;
    const CAppSettings* settings = GetAppSettings();
    // FOF_MULTIDESTFILES pairs the first source with the first destination and so on, so both
    // lists must keep the same length and order. Missing destination folders are made without
    // asking.
    FILEOP_FLAGS flags = FOF_MULTIDESTFILES | FOF_NOCONFIRMMKDIR;
    if (settings && !settings->GeneralConfirmOverwriteFile)
        flags |= FOF_NOCONFIRMATION;
    return RunFileOperation(FO_COPY, from, to, flags);
}

// Works for exactly one selected entry; with none or several it returns false and shows nothing.
bool CTwoDirsFrame::OpenContainingFolder(int side)
{
    const std::vector<CString> paths = SelectedPaths(side);
    if (paths.size() != 1)
        return false;
    return dyvex::ShowInFileManager(paths.front()) != FALSE;
}

// ---- Opening pairs ----------------------------------------------------------------------

bool CTwoDirsFrame::OpenPair(CEntityItem* leftItem, CVxMDIChildWndEx* reuse)
{
    // Takes the left item of a pair. Both sides must give a path; an entry that exists on one side
    // only cannot be opened this way and returns false.
    if (leftItem == nullptr || leftItem->counterpart == nullptr)
        return false;
    const CString left = GetItemPath(m_compare.left.root, leftItem);
    const CString right = GetItemPath(m_compare.right.root, leftItem->counterpart);
    CMainFrame* main = GetMainFrameWnd();
    if (left.IsEmpty() || right.IsEmpty() || main == nullptr)
        return false;
    if (!main->OpenTwoWayCompare(left, right, kCompareNone, reuse, FALSE, 0, 1))
        return false;
    // The file compare is linked back, so that it can go on to the next differing file
    // and tell of its saves; not while the model is written, whose items may go.
    CVxMDIChildWndEx* opened = reuse ? reuse : main->GetActiveChild();
    if (opened && opened != this && opened->GetChildKind() == kChildFileCompare && !m_compare.IsBusy()) {
        const HWND window = opened->m_hWnd;
        // Window handles are stored, not pointers, so that LinkedFileCompares can find out which
        // windows still exist. A window reused for several pairs stays on the list once.
        if (std::find(m_linked.begin(), m_linked.end(), window) == m_linked.end())
            m_linked.push_back(window);
        opened->SetFolderLink(this, leftItem, nullptr);
    }
    return true;
}

bool CTwoDirsFrame::HasNextDifferentFile(const CEntityItem* after) const
{
    // While the model is being written its items may be replaced, so the walk is not started and
    // the answer is no.
    return !m_compare.IsBusy() && NextDifferentFile(after) != nullptr;
}

bool CTwoDirsFrame::OpenNextDifferentFile(const CEntityItem* after, CVxMDIChildWndEx* fileCompare)
{
    if (m_compare.IsBusy())
        return false;
    // Only the next differing file is tried: if it cannot be opened the call fails and does not
    // move on to the one after it.
    CEntityItem* next = NextDifferentFile(after);
    if (next == nullptr || !OpenPair(next, fileCompare))
        return false;
    SelectPairRow(next);
    return true;
}

// Shows which pair was opened: its row is selected in the active tree, or the left one if neither
// is active, and scrolled into view in both.
void CTwoDirsFrame::SelectPairRow(CEntityItem* leftItem)
{
    if (!m_created || leftItem == nullptr)
        return;
    const int side = FocusedSide() == 1 ? 1 : 0;
    CEntityItem* own = side == 0 ? leftItem : leftItem->counterpart;
    CEntityItem* other = side == 0 ? leftItem->counterpart : leftItem;
    CMultiSelTree& tree = Tree(side);
    tree.SelectAll(FALSE);
    // The filter may have left the item without a row, so the handle is tested first.
    if (own && own->treeItem) {
        tree.SetItemState(own->treeItem, TVIS_SELECTED, TVIS_SELECTED);
        tree.EnsureVisible(own->treeItem);
    }
    if (other && other->treeItem)
        Tree(1 - side).EnsureVisible(other->treeItem);
}

// Decides one pair again after a file of it was saved. The rows are redrawn in their new colours
// but not filtered or sorted again.
void CTwoDirsFrame::UpdatePairStatus(CEntityItem* leftItem)
{
    if (leftItem == nullptr || m_compare.IsBusy())
        return;
    // The saved side's size and time are read again before the pair is decided.
    for (CEntityItem* item : {leftItem, leftItem->counterpart}) {
        if (item && item->payload) {
            const CString& root = item == leftItem ? m_compare.left.root : m_compare.right.root;
            RereadItemInfo(item->payload, GetItemPath(root, item));
        }
    }
    DecidePairState(leftItem, m_compare.left.root, m_compare.right.root, m_compare.CompareOptions());
    // Each side has its own chain of parent items, so the folders above both items are brought up
    // to date.
    RecomputeAncestors(leftItem);
    RecomputeAncestors(leftItem->counterpart);
    RefreshViews();
}

void CTwoDirsFrame::RemoveLinkedFileCompare(CVxMDIChildWndEx* fileCompare)
{
    if (fileCompare)
        m_linked.erase(std::remove(m_linked.begin(), m_linked.end(), fileCompare->m_hWnd), m_linked.end());
}

std::vector<CVxMDIChildWndEx*> CTwoDirsFrame::LinkedFileCompares() const
{
    // A file compare closed without telling this frame is simply no longer found.
    std::vector<CVxMDIChildWndEx*> frames;
    for (HWND window : m_linked) {
        // Null for a handle that no longer belongs to a window object of the program; the cast
        // also drops windows that are not child frames.
        if (auto* frame = dynamic_cast<CVxMDIChildWndEx*>(CWnd::FromHandlePermanent(window)))
            frames.push_back(frame);
    }
    return frames;
}

bool CTwoDirsFrame::WriteUnifiedDiffReport()
{
    CMainFrame* main = GetMainFrameWnd();
    // The report needs each pair decided, so it is not started while the model is being read or
    // compared.
    if (main == nullptr || m_compare.IsBusy())
        return false;
    const CAppSettings* settings = GetAppSettings();
    const std::vector<TFolderDiffPair> pairs = CollectUnifiedDiffPairs(
        m_compare.left.roots, m_compare.left.root, m_compare.right.root, settings && settings->UdPromptSameFile);
    // Each pair opens in a file compare that appends its part to the run's report; the
    // stored options are left as they are.
    return WriteFolderUnifiedDiff(pairs, main->GetUnifiedDiffFileName(), [main](const TFolderDiffPair& pair) {
        return main->OpenTwoWayCompare(pair.leftPath, pair.rightPath, kCompareNone, nullptr, FALSE, 1, 1) != FALSE;
    });
}

// The full title of the pair without change marks: both flags are passed as FALSE, unlike in
// UpdateTitles.
CString CTwoDirsFrame::GetDocumentName(CObject**)
{
    CString title;
    BuildFullTabTitle(m_left, m_right, title, this, FALSE, FALSE);
    return title;
}

// Stores and shows one side's path without starting a compare. Null is taken as an empty path, and
// a side other than 0 or 1 changes no path.
void CTwoDirsFrame::AddSidePath(int side, LPCWSTR path)
{
    if (side == 0)
        m_left = path ? path : L"";
    else if (side == 1)
        m_right = path ? path : L"";
    if (m_created && (side == 0 || side == 1)) {
        m_paths[side].SetWindowText(path ? path : L"");
        if (path && *path)
            m_paths[side].AddUniqueString(path, FALSE);
    }
    UpdateTitles();
}

// A repaint is enough after a change of state or flags, because the views draw each row from its
// item and keep no colour in the row.
void CTwoDirsFrame::RefreshViews()
{
    for (CColumnTreeView* view : m_views) {
        if (view && ::IsWindow(view->Tree().m_hWnd))
            view->Tree().Invalidate();
    }
}

void CTwoDirsFrame::OnTreeLeftButtonDown(int side)
{
    if (!CompareWithMode())
        return;
    // The pick that ends "Compare with ...": one entry in each tree, or two in one.
    SetCompareWithMode(false);
    // With one row selected in each tree the two are compared across the sides. Otherwise
    // CompareSelectedPair looks for two rows in one tree, or for one row and the anchor.
    const HTREEITEM leftRow = Tree(0).GetSingleSelectedItem();
    const HTREEITEM rightRow = Tree(1).GetSingleSelectedItem();
    if (leftRow && rightRow) {
        const CString left = View(0).GetTreeItemPath(leftRow);
        const CString right = View(1).GetTreeItemPath(rightRow);
        if (!left.IsEmpty() && !right.IsEmpty()) {
            if (CMainFrame* main = GetMainFrameWnd())
                main->OpenTwoWayCompare(left, right, kCompareNone, nullptr, TRUE, 0, 1);
        }
        m_compareWithAnchor = nullptr;
        return;
    }
    CompareSelectedPair();
}

void CTwoDirsFrame::OnTreeContextMenu(int side, CPoint screen)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_FOLDER_VIEW_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    // With two rows selected the compare item says what it compares.
    const std::vector<CEntityItem*> items = SelectedItems(side);
    if (items.size() == 2) {
        const bool folders = IsFolderItem(items[0]) || IsFolderItem(items[1]);
        popup->ModifyMenu(ID_COMPARE_WITH, MF_BYCOMMAND | MF_STRING, ID_COMPARE_WITH,
                          folders ? L"Compare Selected Folders" : L"Compare Selected Files");
    }
    // The chosen command reaches this frame as WM_COMMAND and goes through the same message map as
    // the main menu. The loaded menu lives until the call returns.
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

// ---- Commands ---------------------------------------------------------------------------

void CTwoDirsFrame::OnRefreshAll()
{
    CAppSettings* settings = GetAppSettings();
    // The text of the filter box must be in the settings before it is split, and split before
    // CompareFolders takes its options.
    if (CMainFrame* main = GetMainFrameWnd())
        main->ReadFilterEdit();
    if (settings)
        settings->SplitCurrentFolderFilter();
    UpdateTitles();
    CWaitCursor wait;
    // While the model is written nothing is read again; a running reader is stopped.
    if (m_compare.IsBusy()) {
        // During the status pass the request is simply dropped; only a running reader is stopped
        // by it.
        if (m_compare.IsReading())
            m_compare.Stop();
        return;
    }
    CString left, right;
    m_paths[0].GetWindowText(left);
    m_paths[1].GetWindowText(right);
    if (left.IsEmpty() && right.IsEmpty())
        return;
    TCompareKind kind = kCompareNone;
    // Paths that do not pass the check leave the present compare on the screen.
    if (!ValidateComparePaths(left, right, kind, nullptr, nullptr))
        return;
    if (CompareFolders(left, right)) {
        if (CMainFrame* main = GetMainFrameWnd()) {
            int historyKind = static_cast<int>(kind);
            main->AddHistory2Way(left, right, &historyKind);
        }
    }
}

void CTwoDirsFrame::OnRefreshSelected()
{
    const int side = FocusedSide();
    if (m_compare.IsBusy() || side < 0)
        return;
    // The selection lives in the rows, so the pairs are collected before ClearTrees. SelectedItems
    // leaves out entries inside a selected folder, so refreshing one pair does not take away the
    // items of another in this list.
    std::vector<CEntityItem*> pairs;
    for (CEntityItem* item : SelectedItems(side))
        pairs.push_back(side == 0 ? item : item->counterpart);
    if (pairs.empty())
        return;
    const CAppSettings* settings = GetAppSettings();
    // With recursion off a refreshed folder pair is read one level deep, as when its row is
    // opened.
    const bool oneLevel = settings && settings->GeneralRecursiveSubdirectory == 0;
    KeepRows();
    // Reading a pair again can replace the items below it, which rows still point at, so the rows
    // go first.
    ClearTrees();
    for (CEntityItem* item : pairs) {
        if (item == nullptr)
            continue;
        for (CEntityItem* sideItem : {item, item->counterpart}) {
            if (sideItem && sideItem->payload) {
                const CString& root = sideItem == item ? m_compare.left.root : m_compare.right.root;
                // Size and time are read from disk for both sides before the pair is refreshed, so
                // that the decision rests on present values.
                RereadItemInfo(sideItem->payload, GetItemPath(root, sideItem));
            }
        }
        if (m_compare.RefreshPair(item, oneLevel))
            m_compare.RunStatusPass();
        // The folders above each pair take in its new state, on both sides, before the rows are
        // built.
        RecomputeAncestors(item);
        RecomputeAncestors(item->counterpart);
    }
    FillTrees();
    // The first folder pair read again opens, so that what it holds now is in view.
    CEntityItem* first = pairs.front();
    if (first && IsFolderItem(first)) {
        for (CEntityItem* sideItem : {first, first->counterpart}) {
            // The row handles are the ones FillTrees has just given; an item hidden by the filter
            // has none.
            if (sideItem && sideItem->treeItem)
                Tree(sideItem == first ? 0 : 1).Expand(sideItem->treeItem, TVE_EXPAND);
        }
    }
}

void CTwoDirsFrame::OnUpdateRefreshSelected(CCmdUI* pCmdUI)
{
    const int side = FocusedSide();
    pCmdUI->Enable(!m_compare.IsBusy() && side >= 0 && Tree(side).HasSelection());
}

// Changes and saves the stored option but reads nothing: the rows stay as they are until the next
// compare or refresh uses it.
void CTwoDirsFrame::OnToggleRecursive()
{
    CAppSettings* settings = GetAppSettings();
    if (!settings || m_compare.IsBusy())
        return;
    settings->GeneralRecursiveSubdirectory = settings->GeneralRecursiveSubdirectory ? 0 : 1;
    settings->Save();
}

void CTwoDirsFrame::OnUpdateToggleRecursive(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(!m_compare.IsBusy());
    pCmdUI->SetCheck(settings && settings->GeneralRecursiveSubdirectory ? 1 : 0);
}

void CTwoDirsFrame::OnStop()
{
    if (!m_compare.IsBusy())
        return;
    m_compare.Stop();
    // OnExpandAll returns at once while this flag is set, so a stop must clear it or the command
    // would stay without effect.
    m_expandAllWhenRead = false;
    EndProgress();
    RefreshViews();
}

void CTwoDirsFrame::OnUpdateStop(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_compare.IsBusy());
}

void CTwoDirsFrame::OnOnlyShowDiff()
{
    if (m_compare.IsBusy())
        return;
    // SetOnlyDifferences updates the member, and the setting is then copied from it, so both hold
    // the new value.
    SetOnlyDifferences(!m_onlyDifferences, m_isolatedBits);
    if (CAppSettings* settings = GetAppSettings())
        settings->GeneralOnlyShowDiffOnFolder = m_onlyDifferences ? 1 : 0;
}

void CTwoDirsFrame::OnUpdateOnlyShowDiff(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_compare.IsBusy());
    pCmdUI->SetCheck(m_onlyDifferences ? 1 : 0);
}

void CTwoDirsFrame::OnLeftIsolated()
{
    CAppSettings* settings = GetAppSettings();
    if (m_compare.IsBusy())
        return;
    // The exclusive or flips the left bit and leaves the others: a stored 6 becomes 7. The setting
    // keeps the whole value, while the frame keeps the low two bits, here 3.
    const int bits = (settings ? settings->GFFO : m_isolatedBits) ^ 0x1;
    if (settings)
        settings->GFFO = bits;
    m_isolatedBits = bits & 3;
    // The bits matter only to the filter for differences; with all rows shown a refill would
    // change nothing.
    if (m_onlyDifferences)
        SetOnlyDifferences(true, m_isolatedBits);
}

void CTwoDirsFrame::OnRightIsolated()
{
    CAppSettings* settings = GetAppSettings();
    if (m_compare.IsBusy())
        return;
    // The same for the right bit: 3 becomes 1, which leaves only the left side's isolated rows.
    const int bits = (settings ? settings->GFFO : m_isolatedBits) ^ 0x2;
    if (settings)
        settings->GFFO = bits;
    m_isolatedBits = bits & 3;
    if (m_onlyDifferences)
        SetOnlyDifferences(true, m_isolatedBits);
}

void CTwoDirsFrame::OnUpdateLeftIsolated(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(!m_compare.IsBusy());
    pCmdUI->SetCheck(((settings ? settings->GFFO : m_isolatedBits) & 0x1) ? 1 : 0);
}

void CTwoDirsFrame::OnUpdateRightIsolated(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(!m_compare.IsBusy());
    pCmdUI->SetCheck(((settings ? settings->GFFO : m_isolatedBits) & 0x2) ? 1 : 0);
}

void CTwoDirsFrame::OnIgnoreOptions()
{
    const CAppSettings* settings = GetAppSettings();
    if (!settings || !settings->EnableIgnoreForFolder || m_compare.IsPassRunning())
        return;
    CIgnoreOptionDlg dialog(false, this);
    // The new options can change the state of each pair, so the folders are compared again; a
    // cancelled dialog leaves the result as it is.
    if (dialog.DoModal() == IDOK)
        OnRefreshAll();
}

void CTwoDirsFrame::OnUpdateIgnoreOptions(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(settings && settings->EnableIgnoreForFolder && !m_compare.IsPassRunning());
}

void CTwoDirsFrame::OnTextCompare()
{
    CAppSettings* settings = GetAppSettings();
    if (!settings || m_compare.IsPassRunning())
        return;
    // Only the setting changes here; the pairs on the screen keep their states.
    settings->EnableIgnoreForFolder = settings->EnableIgnoreForFolder ? 0 : 1;
}

void CTwoDirsFrame::OnUpdateTextCompare(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(!m_compare.IsPassRunning());
    pCmdUI->SetCheck(settings && settings->EnableIgnoreForFolder ? 1 : 0);
}

void CTwoDirsFrame::OnToggleFilter()
{
    CAppSettings* settings = GetAppSettings();
    if (!settings || m_compare.IsPassRunning())
        return;
    settings->EnableFolderFilter = settings->EnableFolderFilter ? 0 : 1;
    // The filter box can be typed in only while the filter is on. The trees are not filled again
    // here.
    if (CMainFrame* main = GetMainFrameWnd())
        main->EnableFilterEdit(settings->EnableFolderFilter != 0);
}

void CTwoDirsFrame::OnUpdateToggleFilter(CCmdUI* pCmdUI)
{
    const CAppSettings* settings = GetAppSettings();
    pCmdUI->Enable(!m_compare.IsPassRunning());
    pCmdUI->SetCheck(settings && settings->EnableFolderFilter ? 1 : 0);
}

void CTwoDirsFrame::OnFilterBox()
{
    // The box's text becomes the current filter as the refresh reads it.
    OnRefreshAll();
}

void CTwoDirsFrame::OnExpandAll()
{
    // A second Expand All is ignored while the first still waits for its folders.
    if (m_compare.IsPassRunning() || m_expandAllWhenRead)
        return;
    // The folders not read yet (recursion off) are read whole on the reader's thread
    // first; the rows expand once they are in. While the background reader of a
    // recursive compare runs, what it has put in expands now.
    if (!m_compare.IsReading() && m_compare.ReadUnreadFolders()) {
        // The notice handler does the expanding once the reader has finished, and the flag tells
        // it to.
        m_expandAllWhenRead = true;
        UpdateProgress();
        return;
    }
    View(0).ExpandAll();
    View(1).ExpandAll();
}

void CTwoDirsFrame::OnCollapseAll()
{
    if (m_compare.IsPassRunning())
        return;
    View(0).CollapseAll();
    View(1).CollapseAll();
}

void CTwoDirsFrame::OnUpdateNotPassing(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_compare.IsPassRunning());
}

void CTwoDirsFrame::OnSortByStatus()
{
    const int side = FocusedSide();
    if (m_compare.IsBusy() || side < 0 || FocusedPathBox() >= 0)
        return;
    // Status is sort key 4, past the four columns 0 to 3, so no heading can show it and the old
    // sort mark is taken away first.
    View(side).Header().RemoveAllSortColumns();
    View(side).SortByColumn(4);
    // After the sort both trees are scrolled to the top, which also puts them back in step.
    for (CColumnTreeView* view : m_views)
        view->Tree().SendMessage(WM_VSCROLL, SB_TOP, 0);
}

void CTwoDirsFrame::OnUpdateNotBusy(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_compare.IsBusy());
}

void CTwoDirsFrame::OnDelete()
{
    if (const HWND edit = FocusedTextBox()) {
        // In a text box: the character after the caret, or the selection.
        DWORD start = 0, end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // A caret at 3 selects characters 3 to 4. At the end of the text there is nothing to
        // select, so WM_CLEAR removes nothing.
        if (start == end)
            ::SendMessageW(edit, EM_SETSEL, start, start + 1);
        ::SendMessageW(edit, WM_CLEAR, 0, 0);
        return;
    }
    // Without an active tree the side is -1, the selection comes back empty and nothing is
    // deleted.
    DeleteSelected(FocusedSide());
}

void CTwoDirsFrame::OnDeleteBack()
{
    // The key is the frame's shortcut, so the box sees it only through here: the
    // character before the caret, or the selection.
    const HWND edit = FocusedTextBox();
    if (!edit)
        return;
    DWORD start = 0, end = 0;
    ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A caret at 5 selects 4 to 5. A caret at 0 has nothing before it and leaves start equal to
    // end, so nothing is cleared.
    if (start == end && start > 0) {
        ::SendMessageW(edit, EM_SETSEL, start - 1, start);
        // Follows the selection just made, since the test below looks at these variables and not
        // at the field.
        --start;
    }
    if (start != end)
        ::SendMessageW(edit, WM_CLEAR, 0, 0);
}

// Works on a focused text field only, where 0 to -1 selects the whole text; the trees are not
// touched.
void CTwoDirsFrame::OnSelectAll()
{
    if (const HWND edit = FocusedTextBox())
        ::SendMessageW(edit, EM_SETSEL, 0, -1);
}

void CTwoDirsFrame::OnUpdateInTextBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FocusedTextBox() != nullptr);
}

void CTwoDirsFrame::OnUpdatePaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FocusedTextBox() != nullptr || !m_compare.IsBusy());
}

void CTwoDirsFrame::OnUpdateDelete(CCmdUI* pCmdUI)
{
    if (FocusedTextBox()) {
        pCmdUI->Enable(TRUE);
        return;
    }
    const int side = FocusedSide();
    pCmdUI->Enable(!m_compare.IsBusy() && side >= 0 && !SelectedItems(side).empty());
}

void CTwoDirsFrame::OnCopy()
{
    if (const HWND edit = FocusedTextBox()) {
        ::SendMessageW(edit, WM_COPY, 0, 0);
        return;
    }
    const std::vector<CString> paths = SelectedPaths(FocusedSide());
    if (paths.empty())
        return;
    const std::wstring list = dyvex::MakeDoubleNulList(paths);
    // The length is in bytes and includes the nulls inside the list, so it comes from the string's
    // size and not from a search for the first null. The last argument tells a copy from a cut.
    PutFilesOnClipboard(list.c_str(), static_cast<int>(list.size() * sizeof(wchar_t)), true);
}

void CTwoDirsFrame::OnCut()
{
    if (const HWND edit = FocusedTextBox()) {
        ::SendMessageW(edit, WM_CUT, 0, 0);
        return;
    }
    const int side = FocusedSide();
    const std::vector<CString> paths = SelectedPaths(side);
    if (paths.empty())
        return;
    const std::wstring list = dyvex::MakeDoubleNulList(paths);
    PutFilesOnClipboard(list.c_str(), static_cast<int>(list.size() * sizeof(wchar_t)), false);
    // The entries cut are drawn lighter until the next cut.
    for (CFolderSide* model : {&m_compare.left, &m_compare.right}) {
        // A named function object, because the lambda has to call itself for the children. Both
        // sides are cleared in full, as the last cut may have been made in the other tree.
        std::function<void(CEntityList&)> clear = [&](CEntityList& list) {
            for (CEntityItem* item : list) {
                item->flags &= ~static_cast<UINT>(0x1);
                clear(item->children);
            }
        };
        clear(model->roots);
    }
    for (CEntityItem* item : SelectedItems(side))
        item->flags |= 0x1;
    RefreshViews();
}

// In a tree the files go into the root folder of that side, whatever row is selected; OnPasteInto
// is the one that follows the selection.
void CTwoDirsFrame::OnPaste()
{
    if (const HWND edit = FocusedTextBox()) {
        ::SendMessageW(edit, WM_PASTE, 0, 0);
        return;
    }
    const int side = FocusedSide();
    if (m_compare.IsBusy() || side < 0)
        return;
    const CString& root = side == 0 ? m_compare.left.root : m_compare.right.root;
    if (PasteClipboardFiles(root, m_hWnd))
        Refresh();
}

void CTwoDirsFrame::OnPasteInto()
{
    const int side = FocusedSide();
    if (m_compare.IsBusy() || side < 0)
        return;
    const CString& root = side == 0 ? m_compare.left.root : m_compare.right.root;
    CString target;
    // The nearest entry at or above the first selected row: a folder itself, a file's
    // folder.
    CEntityItem* item = CColumnTreeView::GetItemEntity(Tree(side), Tree(side).GetFirstSelectedItem());
    // A row without an entry on this side climbs to the nearest folder that has one. With
    // "sub\a.txt" selected the target is "sub"; with "sub" itself selected it is "sub" as well.
    while (item && !item->payload)
        item = item->parent;
    if (item) {
        const CString path = GetItemPath(root, item);
        target = item->payload->isDirectory ? path : GetParentFolderPath(path);
    }
    // With no row selected, or no entry found on the way up, the files go into the side's root.
    if (target.IsEmpty())
        target = root;
    if (PasteClipboardFiles(target, m_hWnd))
        Refresh();
}

void CTwoDirsFrame::OnUndo()
{
    if (const HWND edit = FocusedTextBox())
        ::SendMessageW(edit, EM_UNDO, 0, 0);
}

void CTwoDirsFrame::OnCopyToLeft()
{
    // Only from the tree the user works in.
    if (FocusedSide() == 1 && !m_compare.IsPassRunning())
        CopySelectedToOtherSide(1);
}

void CTwoDirsFrame::OnCopyToRight()
{
    // The source is side 0, as a copy to the right starts from the left tree;
    // CopySelectedToOtherSide makes the remaining tests.
    if (FocusedSide() == 0 && !m_compare.IsPassRunning())
        CopySelectedToOtherSide(0);
}

// The copy goes from the tree the user works in only: the other tree keeps a selection
// of its own, which alone would offer a copy that then does nothing.
void CTwoDirsFrame::OnUpdateCopyToLeft(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_compare.IsBusy() && !m_compare.left.root.IsEmpty() && FocusedSide() == 1 &&
                   !SelectedItems(1).empty());
}

void CTwoDirsFrame::OnUpdateCopyToRight(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_compare.IsBusy() && !m_compare.right.root.IsEmpty() && FocusedSide() == 0 &&
                   !SelectedItems(0).empty());
}

void CTwoDirsFrame::OnOpenContainingFolder()
{
    // Without a desktop program for folders nothing would show: the user learns why.
    const int side = FocusedSide();
    const std::vector<CString> paths = SelectedPaths(side);
    // The paths are fetched first so that the message appears only when one entry was selected and
    // could not be shown, not when nothing was selected.
    if (paths.size() == 1 && !OpenContainingFolder(side))
        AfxMessageBox(L"Cannot open the containing folder of " + paths.front(), MB_OK | MB_ICONWARNING);
}

void CTwoDirsFrame::OnUpdateOpenContainingFolder(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(SelectedPaths(FocusedSide()).size() == 1);
}

// Moves the asked sides to their parent folders and compares again. It works on the text in the
// boxes, so a path typed but not yet compared counts too.
void CTwoDirsFrame::GoUp(bool left, bool right)
{
    CString texts[2];
    bool changed = false;
    for (int side = 0; side < 2; ++side) {
        m_paths[side].GetWindowText(texts[side]);
        // GoUpOneFolder changes the text in place and reports whether it could go up. If no asked
        // side could, the boxes and the compare are left alone.
        if ((side == 0 ? left : right) && GoUpOneFolder(texts[side]))
            changed = true;
    }
    if (!changed)
        return;
    for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? left : right))
            continue;
        m_paths[side].SetWindowText(texts[side]);
        m_paths[side].AddUniqueString(texts[side], FALSE);
    }
    // OnRefreshAll reads the paths from the boxes, which is why they are written before it is
    // called.
    OnRefreshAll();
}

void CTwoDirsFrame::OnUpLeft()
{
    GoUp(true, false);
}

void CTwoDirsFrame::OnUpRight()
{
    GoUp(false, true);
}

void CTwoDirsFrame::OnUpBoth()
{
    GoUp(true, true);
}

void CTwoDirsFrame::OnOpenSelected()
{
    // The side is settled once before the loop, since opening a pair can bring another window to
    // the front. Items of the right tree are turned into their left counterparts, and OpenPair
    // refuses a null one.
    const int side = FocusedSide() == 1 ? 1 : 0;
    // Folder pairs open as folder compares of their own.
    for (CEntityItem* item : SelectedItems(side))
        OpenPair(side == 0 ? item : item->counterpart);
}

void CTwoDirsFrame::OnUpdateHasSelection(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_created && (Tree(0).HasSelection() || Tree(1).HasSelection()));
}

bool CTwoDirsFrame::CompareWithMode() const
{
    // SetCompareWithMode writes the same value to both trees, so reading the left one answers for
    // the pair.
    return m_created && m_views[0]->Tree().compareWithMode != 0;
}

void CTwoDirsFrame::SetCompareWithMode(bool on)
{
    // While a pick is awaited, a click in the other tree keeps this tree's selection.
    for (CColumnTreeView* view : m_views) {
        if (view) {
            view->Tree().compareWithMode = on ? 1 : 0;
            view->Tree().pickMode = on ? 1 : 0;
        }
    }
}

void CTwoDirsFrame::EndCompareWith()
{
    SetCompareWithMode(false);
    m_compareWithAnchor = nullptr;
}

// Compares two entries of the active tree with each other: two selected rows or, with one
// selected, that row and the entry the command was started on. In each case the waiting mode ends.
bool CTwoDirsFrame::CompareSelectedPair()
{
    const int side = FocusedSide();
    if (side < 0) {
        EndCompareWith();
        return false;
    }
    CMultiSelTree& tree = Tree(side);
    const HTREEITEM first = tree.GetFirstSelectedItem();
    const HTREEITEM second = first ? tree.GetNextSelectedItem(first) : nullptr;
    CString a = View(side).GetTreeItemPath(first);
    CString b;
    if (second) {
        b = View(side).GetTreeItemPath(second);
    } else if (m_compareWithAnchor) {
        // The anchor is kept as a left item, so for the right tree its counterpart is the entry to
        // compare.
        CEntityItem* anchor = side == 0 ? m_compareWithAnchor : m_compareWithAnchor->counterpart;
        b = anchor ? GetItemPath(side == 0 ? m_compare.left.root : m_compare.right.root, anchor) : CString();
    }
    // Comes after both paths are copied out, because it clears the anchor that the second one may
    // have come from.
    EndCompareWith();
    if (!first || a.IsEmpty() || b.IsEmpty())
        return false;
    CMainFrame* main = GetMainFrameWnd();
    return main && main->OpenTwoWayCompare(a, b, kCompareNone, nullptr, TRUE, 0, 1);
}

void CTwoDirsFrame::OnCompareWith()
{
    const int side = FocusedSide();
    // Two rows are a complete choice, so no further pick is awaited.
    if (side >= 0 && Tree(side).GetSelectedCount() == 2) {
        CompareSelectedPair();
        return;
    }
    // Choosing the command again while a pick is awaited cancels it.
    const bool on = !CompareWithMode();
    SetCompareWithMode(on);
    m_compareWithAnchor = nullptr;
    if (on && side >= 0)
        m_compareWithAnchor = LeftItemOfRow(side, Tree(side).GetSingleSelectedItem());
}

void CTwoDirsFrame::OnUpdateCompareWith(CCmdUI* pCmdUI)
{
    const int side = FocusedSide();
    if (side >= 0 && Tree(side).GetSelectedCount() == 2) {
        // This update handler also acts: once two rows are selected the waiting mode ends, since
        // the command would now compare those two directly.
        EndCompareWith();
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(0);
        return;
    }
    const CEntityItem* single =
        side >= 0 ? CColumnTreeView::GetItemEntity(Tree(side), Tree(side).GetSingleSelectedItem()) : nullptr;
    // A row without an entry of its own on this side cannot be the first half of a compare.
    pCmdUI->Enable(single && single->payload);
    pCmdUI->SetCheck(CompareWithMode() ? 1 : 0);
}

void CTwoDirsFrame::OnSwap()
{
    CString left, right;
    m_paths[0].GetWindowText(left);
    m_paths[1].GetWindowText(right);
    // The paths come from the boxes and are passed the other way round, with this frame given as
    // the window to reuse.
    if (CMainFrame* main = GetMainFrameWnd())
        main->OpenTwoWayCompare(right, left, kCompareNone, this, TRUE, 0, 1);
}

void CTwoDirsFrame::OnUpdateSaveMerged(CCmdUI* pCmdUI)
{
    // A folder compare has no text of its own to save, so the command is off for as long as this
    // frame handles it.
    pCmdUI->Enable(FALSE);
}

