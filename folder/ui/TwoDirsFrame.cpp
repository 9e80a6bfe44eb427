#include "folder/ui/TwoDirsFrame.h"

#include <functional>

#include "app/IdenticalInputs.h"
#include "app/ui/MainFrame.h"
#include "folder/FolderUnifiedDiff.h"
#include "platform/base/Paths.h"
#include "platform/ui/shell/ShellExecute.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

IMPLEMENT_DYNCREATE(CTwoDirsView, CView)
IMPLEMENT_DYNCREATE(CTwoDirsFrame, CVxMDIChildWndEx)

namespace {

constexpr UINT kLeftTreeId = 1001;
constexpr UINT kRightTreeId = 1002;
constexpr TEntityFilter kShowAll = 1;

} // namespace

CTwoDirsFrame::CTwoDirsFrame()
{
    m_trees[0].side = 0;
    m_trees[1].side = 1;
    if (const CAppSettings* settings = GetAppSettings()) {
        m_onlyDifferences = settings->GeneralOnlyShowDiffOnFolder != 0;
        m_isolatedBits = settings->GFFO & 3;
    }
}

CTwoDirsFrame::~CTwoDirsFrame()
{
    // Before the trees and the model go: nothing may post for this frame any more.
    m_compare.Close();
}

BOOL CTwoDirsFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!CVxMDIChildWndEx::OnCreateClient(lpcs, pContext))
        return FALSE;
    if (CView* view = GetActiveView())
        view->ShowWindow(SW_HIDE);
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS;
    if (!m_trees[0].Create(style, CRect(0, 0, 0, 0), this, kLeftTreeId) ||
        !m_trees[1].Create(style, CRect(0, 0, 0, 0), this, kRightTreeId))
        return FALSE;
    m_trees[0].partner = &m_trees[1];
    m_trees[1].partner = &m_trees[0];
    m_created = true;

    // The other threads only post: the window handle is all they hold of this frame.
    const HWND self = m_hWnd;
    m_compare.onReaderNotice = [self] { ::PostMessageW(self, kMsgReaderNotice, 0, 0); };
    m_compare.onFolderChanged = [self](int side, DWORD action) {
        ::PostMessageW(self, kMsgFolderChanged, static_cast<WPARAM>(side), static_cast<LPARAM>(action));
    };
    m_compare.onPassEnded = [this] { OnPassEnded(); };
    UpdateTitles();
    return TRUE;
}

void CTwoDirsFrame::Layout()
{
    if (!m_created || !::IsWindow(m_trees[0].m_hWnd))
        return;
    CRect client;
    GetClientRect(&client);
    const int half = client.Width() / 2;
    m_trees[0].MoveWindow(0, 0, half, client.Height());
    m_trees[1].MoveWindow(half, 0, client.Width() - half, client.Height());
}

bool CTwoDirsFrame::CompareFolders(LPCWSTR left, LPCWSTR right)
{
    CAppSettings* settings = GetAppSettings();
    if (!PromptIdenticalInputs(left, right, settings)) {
        PostMessage(WM_CLOSE);
        return false;
    }
    m_left = left ? left : L"";
    m_right = right ? right : L"";
    const bool recursive = settings == nullptr || settings->GeneralRecursiveSubdirectory != 0;
    // The rows go before the items they show: removing a row still reads its item.
    ClearTrees();
    m_compare.Open(m_left, m_right, TFolderScanOptions::FromSettings(settings),
                   TFolderCompareOptions::FromSettings(settings), recursive);
    FillTrees();
    UpdateTitles();
    PostPassSlice();
    return true;
}

void CTwoDirsFrame::Refresh()
{
    CompareFolders(m_left, m_right);
}

void CTwoDirsFrame::FillTrees()
{
    TEntityFilter filter = kShowAll;
    if (m_onlyDifferences) {
        // Different only (5); with isolated rows of the left side (6), the right (7),
        // or both (3).
        static constexpr TEntityFilter kByIsolatedBits[] = {5, 6, 7, 3};
        filter = kByIsolatedBits[m_isolatedBits & 3];
    }
    ClearTrees();
    for (CEntityItem* item : m_compare.left.roots) {
        HTREEITEM shown = m_trees[0].InsertEntity(item, nullptr, filter, FALSE);
        if (shown && item->counterpart)
            m_trees[1].InsertEntity(item->counterpart, nullptr, filter, TRUE);
    }
}

void CTwoDirsFrame::ClearTrees()
{
    for (CMultiSelTree& tree : m_trees) {
        if (::IsWindow(tree.m_hWnd))
            tree.DeleteAllItems();
    }
}

void CTwoDirsFrame::SetOnlyDifferences(bool only, int isolatedBits)
{
    m_onlyDifferences = only;
    m_isolatedBits = isolatedBits & 3;
    FillTrees();
}

CEntityItem* CTwoDirsFrame::NextDifferentFile(const CEntityItem* after) const
{
    const CEntityList& roots = m_compare.left.roots;
    if (after == nullptr) {
        // The model's walk starts after an item, so the first candidate is found here,
        // in the same order: children before their folder.
        std::function<CEntityItem*(const CEntityList&)> firstOf = [&](const CEntityList& list) -> CEntityItem* {
            for (CEntityItem* item : list) {
                if (CEntityItem* below = firstOf(item->children))
                    return below;
                const TFileItemInfo* info = item->EffectivePayload();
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

void CTwoDirsFrame::UpdateTitles()
{
    CString title;
    BuildTabTitle(m_left, m_right, title, this, m_compare.IsChanged(0), m_compare.IsChanged(1));
    m_tabTitle = title;
    SetTitle(title);
    if (::IsWindow(m_hWnd))
        SetWindowText(title);
}

void CTwoDirsFrame::PostPassSlice()
{
    if (!m_slicePosted && ::IsWindow(m_hWnd) && m_compare.IsPassRunning()) {
        m_slicePosted = true;
        PostMessage(kMsgPassSlice);
    }
}

void CTwoDirsFrame::OnPassEnded()
{
    FillTrees();
    CMainFrame* main = GetMainFrameWnd();
    // A run that writes the folder's unified diff goes on once every pair is decided.
    if (main && main->IsUnifiedDiffOutputMode())
        main->PostMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
}

LRESULT CTwoDirsFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kMsgReaderNotice:
        // The pairs put in replace items that rows may show: the rows go first.
        ClearTrees();
        m_compare.OnReaderNotice();
        FillTrees();
        PostPassSlice();
        return 0;
    case kMsgPassSlice:
        m_slicePosted = false;
        if (m_compare.RunStatusPassFor(kSliceMilliseconds))
            PostPassSlice();
        return 0;
    case kMsgFolderChanged:
        if (m_compare.NoteChanged(static_cast<int>(wParam)))
            PostMessage(kMsgUpdateTitles);
        return 0;
    case kMsgUpdateTitles:
        UpdateTitles();
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        const int side = header == nullptr                     ? -1
                         : header->idFrom == kLeftTreeId  ? 0
                         : header->idFrom == kRightTreeId ? 1
                                                          : -1;
        if (side >= 0 && header->code == NM_DBLCLK) {
            ActivateRow(side, m_trees[side].GetSelectedItem());
            return 0;
        }
        if (side >= 0 && header->code == TVN_ITEMEXPANDINGW) {
            const auto* view = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            if (view->action == TVE_EXPAND)
                ReadOnExpand(side, view->itemNew.hItem);
        }
        break;
    }
    case WM_DESTROY:
        // Stopping needs no message dispatching: the reader never waits for this thread.
        m_compare.Close();
        break;
    default:
        break;
    }
    LRESULT result = CVxMDIChildWndEx::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE)
        Layout();
    return result;
}

void CTwoDirsFrame::CollapseBothTrees()
{
    for (CMultiSelTree& tree : m_trees) {
        for (HTREEITEM row = tree.GetRootItem(); row; row = tree.GetNextSiblingItem(row))
            tree.Expand(row, TVE_COLLAPSE);
    }
}

CEntityItem* CTwoDirsFrame::LeftItemOfRow(int side, HTREEITEM row)
{
    if (row == nullptr)
        return nullptr;
    auto* item = reinterpret_cast<CEntityItem*>(m_trees[side].GetItemData(row));
    return side == 0 || item == nullptr ? item : item->counterpart;
}

bool CTwoDirsFrame::ActivateRow(int side, HTREEITEM row)
{
    CEntityItem* item = LeftItemOfRow(side, row);
    if (item == nullptr)
        return false;
    const TFileItemInfo* info = item->EffectivePayload();
    if (info && info->isDirectory) {
        // A folder pair is read, never opened, from here.
        if (item->childrenLoaded || !m_compare.ExpandPair(item))
            return false;
        m_compare.RunStatusPass();
        FillTrees();
        return true;
    }
    return OpenPair(item);
}

void CTwoDirsFrame::ReadOnExpand(int side, HTREEITEM row)
{
    CEntityItem* item = LeftItemOfRow(side, row);
    if (item == nullptr || item->childrenLoaded || !m_compare.ExpandPair(item))
        return;
    // One level of one pair: decided at once, then shown below the row.
    m_compare.RunStatusPass();
    m_trees[0].RefreshItem(item->treeItem, item, TRUE);
    if (item->counterpart)
        m_trees[1].RefreshItem(item->counterpart->treeItem, item->counterpart, TRUE);
}

std::vector<CEntityItem*> CTwoDirsFrame::SelectedItems(int side)
{
    std::vector<HTREEITEM> rows;
    m_trees[side].GetSelectedItems(rows);
    if (rows.empty()) {
        if (HTREEITEM row = m_trees[side].GetSelectedItem())
            rows.push_back(row);
    }
    std::vector<CEntityItem*> items;
    for (HTREEITEM row : rows) {
        auto* item = reinterpret_cast<CEntityItem*>(m_trees[side].GetItemData(row));
        if (item && item->payload)
            items.push_back(item);
    }
    return items;
}

bool CTwoDirsFrame::RunFileOperation(UINT function, const std::vector<CString>& from, const std::vector<CString>& to,
                                     FILEOP_FLAGS flags)
{
    const std::wstring fromList = dyvex::MakeDoubleNulList(from);
    const std::wstring toList = dyvex::MakeDoubleNulList(to);
    SHFILEOPSTRUCTW request{};
    request.hwnd = m_hWnd;
    request.wFunc = function;
    request.pFrom = fromList.c_str();
    request.pTo = to.empty() ? nullptr : toList.c_str();
    request.fFlags = flags;
    m_compare.StopWatchers();
    const int result = SHFileOperationW(&request);
    // Read again whatever happened: a partial result is shown as it is on disk.
    Refresh();
    return result == 0 && !request.fAnyOperationsAborted;
}

bool CTwoDirsFrame::DeleteSelected(int side)
{
    if (m_compare.IsBusy())
        return false;
    std::vector<CString> paths;
    const CString& root = side == 0 ? m_compare.left.root : m_compare.right.root;
    for (CEntityItem* item : SelectedItems(side))
        paths.push_back(GetItemPath(root, item));
    if (paths.empty())
        return false;
    return RunFileOperation(FO_DELETE, paths, {}, FOF_ALLOWUNDO);
}

bool CTwoDirsFrame::CopySelectedToOtherSide(int side)
{
    if (m_compare.IsBusy())
        return false;
    const CString& fromRoot = side == 0 ? m_compare.left.root : m_compare.right.root;
    const CString& toRoot = side == 0 ? m_compare.right.root : m_compare.left.root;
    std::vector<CString> from, to;
    for (CEntityItem* item : SelectedItems(side)) {
        const CString relative = GetRelativeItemPath(item);
        from.push_back(dyvex::JoinPath(fromRoot, relative));
        to.push_back(dyvex::JoinPath(toRoot, relative));
    }
    if (from.empty())
        return false;
    return RunFileOperation(FO_COPY, from, to, FOF_MULTIDESTFILES | FOF_NOCONFIRMMKDIR);
}

bool CTwoDirsFrame::OpenContainingFolder(int side)
{
    const std::vector<CEntityItem*> items = SelectedItems(side);
    if (items.empty())
        return false;
    const CString& root = side == 0 ? m_compare.left.root : m_compare.right.root;
    return dyvex::ShowInFileManager(GetItemPath(root, items.front())) != FALSE;
}

bool CTwoDirsFrame::OpenPair(CEntityItem* leftItem)
{
    if (leftItem == nullptr || leftItem->counterpart == nullptr)
        return false;
    const CString left = GetItemPath(m_compare.left.root, leftItem);
    const CString right = GetItemPath(m_compare.right.root, leftItem->counterpart);
    CMainFrame* main = GetMainFrameWnd();
    if (left.IsEmpty() || right.IsEmpty() || main == nullptr)
        return false;
    return main->OpenTwoWayCompare(left, right, kCompareNone, nullptr, FALSE, 0, 0) != FALSE;
}

bool CTwoDirsFrame::WriteUnifiedDiffReport()
{
    CMainFrame* main = GetMainFrameWnd();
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

CString CTwoDirsFrame::GetDocumentName(CObject**)
{
    CString title;
    BuildFullTabTitle(m_left, m_right, title, this, FALSE, FALSE);
    return title;
}

void CTwoDirsFrame::AddSidePath(int side, LPCWSTR path)
{
    if (side == 0)
        m_left = path ? path : L"";
    else if (side == 1)
        m_right = path ? path : L"";
    UpdateTitles();
}

void CTwoDirsFrame::RefreshViews()
{
    for (CMultiSelTree& tree : m_trees) {
        if (::IsWindow(tree.m_hWnd))
            tree.Invalidate();
    }
}
