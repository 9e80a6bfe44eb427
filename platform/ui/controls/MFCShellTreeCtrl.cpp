/*
 * Shows the file system from "/" as a tree that reads folders only when they are needed. Refresh
 * inserts the root item alone; Populate adds a folder's children when it is expanded or when
 * SelectPath walks through it. Each item carries a shell record as item data, freed in
 * OnDeleteItem. A related list can be linked in both directions: selecting an item shows its
 * folder there, and a folder shown there is selected here. Both sides raise m_nSyncing around such
 * a call, so that one does not answer the other's change.
 */
#include "platform/ui/controls/MFCShellTreeCtrl.h"

#include <algorithm>
#include <vector>

#include "platform/base/FileApi.h"
#include "platform/base/FileFind.h"
#include "platform/ui/controls/MFCShellListCtrl.h"
#include "platform/ui/shell/SystemImageList.h"

IMPLEMENT_DYNAMIC(CMFCShellTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CMFCShellTreeCtrl, CTreeCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CMFCShellTreeCtrl::OnItemExpanding)
    ON_NOTIFY_REFLECT_EX(TVN_SELCHANGED, &CMFCShellTreeCtrl::OnSelChanged)
    ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CMFCShellTreeCtrl::OnDeleteItem)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kRootPath[] = L"/";

struct Entry {
    CString name;
    CString path;
    bool folder;
};

// Applies the tree's flags to the entry the search stands on. ListFolder and HasListedEntries
// share it, so the expand button and the real children follow the same rule.
bool Listed(const CFileFind& find, DWORD flags)
{
    if (find.IsDots())
        return false;
    const bool folder = find.IsDirectory() != FALSE;
    if (folder ? !(flags & SHCONTF_FOLDERS) : !(flags & SHCONTF_NONFOLDERS))
        return false;
    const CString name = find.GetFileName();
    return (flags & SHCONTF_INCLUDEHIDDEN) || !(find.IsHidden() || (!name.IsEmpty() && name[0] == L'.'));
}

// A folder that cannot be read gives an empty list, the same as an empty one.
std::vector<Entry> ListFolder(const CString& folder, DWORD flags)
{
    std::vector<Entry> entries;
    CFileFind find;
    BOOL more = find.FindFile(folder == kRootPath ? CString(L"/*") : folder + L"/*");
    while (more) {
        // Tells whether another entry follows; the current one is valid even when this is FALSE.
        more = find.FindNextFile();
        if (Listed(find, flags))
            entries.push_back({find.GetFileName(), find.GetFilePath(), find.IsDirectory() != FALSE});
    }
    // Folders first, then by name without regard to case.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.folder != b.folder)
            return a.folder;
        return a.name.CompareNoCase(b.name) < 0;
    });
    return entries;
}

// Whether a folder has anything the tree would list: read up to the first such entry.
bool HasListedEntries(const CString& folder, DWORD flags)
{
    CFileFind find;
    BOOL more = find.FindFile(folder == kRootPath ? CString(L"/*") : folder + L"/*");
    while (more) {
        more = find.FindNextFile();
        if (Listed(find, flags))
            return true;
    }
    return false;
}

CString Normalized(LPCTSTR lpszPath)
{
    CString path(lpszPath ? lpszPath : L"");
    // One pass may leave doubles, so it repeats: "///" becomes "//" and then "/".
    while (path.Find(L"//") >= 0)
        path.Replace(L"//", L"/");
    // The length test keeps the root's own slash.
    while (path.GetLength() > 1 && path[path.GetLength() - 1] == L'/')
        path.Truncate(path.GetLength() - 1);
    return path;
}

}  // namespace

CMFCShellTreeCtrl::CMFCShellTreeCtrl() = default;

CMFCShellTreeCtrl::~CMFCShellTreeCtrl()
{
    // Cleared only if the list still points back here; it may have been linked to another tree.
    if (m_pRelatedList != nullptr && m_pRelatedList->m_pRelatedTree == this)
        m_pRelatedList->m_pRelatedTree = nullptr;
    // Here, while this is still a shell tree, so the items' records are freed.
    if (m_hWnd != nullptr)
        DestroyWindow();
}

// Runs once, when a window exists. The calls from PreSubclassWindow, OnCreate and SelectPath can
// therefore come in any order.
void CMFCShellTreeCtrl::Initialize()
{
    if (m_bInitialized || m_hWnd == nullptr)
        return;
    m_bInitialized = true;
    SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(dyvex::ui::GetSystemImageList(true)));
    Refresh();
}

void CMFCShellTreeCtrl::PreSubclassWindow()
{
    CTreeCtrl::PreSubclassWindow();
    Initialize();
}

int CMFCShellTreeCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CTreeCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    Initialize();
    return 0;
}

void CMFCShellTreeCtrl::OnDestroy()
{
    // Done while notices still arrive, so OnDeleteItem can free each item's record.
    DeleteAllItems();
    CTreeCtrl::OnDestroy();
}

// Drops all items, and with them the expanded state and the selection, then starts again from the
// root.
void CMFCShellTreeCtrl::Refresh()
{
    if (m_hWnd == nullptr)
        return;
    DeleteAllItems();
    IShellFolder* none = nullptr;
    InsertFolder(TVI_ROOT, none, kRootPath, kRootPath);
}

// Without a refresh, items already in the tree stay, and the new flags apply only to folders read
// later.
void CMFCShellTreeCtrl::SetFlags(DWORD dwFlags, BOOL bRefresh)
{
    m_dwFlags = dwFlags;
    if (bRefresh)
        Refresh();
}

// Adds one item, which may also be a file when the flags list files. The item takes over the
// record made here.
HTREEITEM CMFCShellTreeCtrl::InsertFolder(HTREEITEM hParent, IShellFolder* parentFolder, const CString& path,
                                           const CString& name)
{
    const DWORD attributes = GetFileAttributesW(path);
    const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    SHFILEINFOW closed{}, open{};
    const DWORD kind = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    SHGetFileInfoW(path, kind, &closed, sizeof(closed), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    SHGetFileInfoW(path, kind, &open, sizeof(open),
                   SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON | SHGFI_USEFILEATTRIBUTES);
    AFX_SHELLITEMINFO* info = dyvex::ui::NewShellItemInfo(parentFolder, path, name);
    TVINSERTSTRUCT insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    // The tree copies the text on insertion and does not write to it, so dropping const is
    // harmless here.
    insert.item.pszText = const_cast<LPWSTR>(name.GetString());
    insert.item.iImage = closed.iIcon;
    insert.item.iSelectedImage = open.iIcon;
    insert.item.lParam = reinterpret_cast<LPARAM>(info);
    // Shows an expand button before any child exists; the children are added by Populate. This
    // costs a look into each folder inserted.
    insert.item.cChildren = folder && HasListedEntries(path, m_dwFlags) ? 1 : 0;
    HTREEITEM item = InsertItem(&insert);
    // Without an item there will be no delete notice, so the record is freed here.
    if (item == nullptr)
        dyvex::ui::FreeShellItemInfo(info);
    return item;
}

// Fills a folder's children once. A folder that already has children is left alone, so later
// changes on disk appear only after Refresh.
void CMFCShellTreeCtrl::Populate(HTREEITEM hItem)
{
    if (hItem == nullptr || GetChildItem(hItem) != nullptr)
        return;
    auto* info = reinterpret_cast<AFX_SHELLITEMINFO*>(GetItemData(hItem));
    const CString folder = info ? dyvex::PathFromIDList(info->pidlFQ) : CString();
    if (folder.IsEmpty())
        return;
    IShellFolder* folderObject = dyvex::ui::CreateFileSystemFolder(folder);
    const std::vector<Entry> entries = ListFolder(folder, m_dwFlags);
    for (const Entry& e : entries)
        InsertFolder(hItem, folderObject, e.path, e.name);
    folderObject->Release();  // the items hold their own references
    if (entries.empty()) {
        // Nothing inside after all: no button.
        TVITEM item{};
        item.mask = TVIF_HANDLE | TVIF_CHILDREN;
        item.hItem = hItem;
        item.cChildren = 0;
        SetItem(&item);
    }
}

void CMFCShellTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // The notice comes before the item opens, so its children are in place in time. Collapsing
    // needs nothing.
    if (nm->action & TVE_EXPAND)
        Populate(nm->itemNew.hItem);
    *pResult = 0;
}

BOOL CMFCShellTreeCtrl::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    // A non-zero counter means the selection was made on behalf of the list, which already shows
    // the folder.
    if (m_pRelatedList != nullptr && m_nSyncing == 0) {
        CString path;
        if (GetItemPath(path, nm->itemNew.hItem)) {
            ++m_nSyncing;
            m_pRelatedList->DisplayFolder(path);
            --m_nSyncing;
        }
    }
    return FALSE;  // the parent hears of it too
}

BOOL CMFCShellTreeCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // For a deletion, the item's data arrives in itemOld.
    dyvex::ui::FreeShellItemInfo(reinterpret_cast<AFX_SHELLITEMINFO*>(nm->itemOld.lParam));
    *pResult = 0;
    return FALSE;
}

// Reads the parent's children first, so it also works below folders never expanded. Names must
// match exactly, including case.
HTREEITEM CMFCShellTreeCtrl::FindChild(HTREEITEM hParent, const CString& name)
{
    Populate(hParent);
    for (HTREEITEM child = GetChildItem(hParent); child != nullptr; child = GetNextSiblingItem(child))
        if (GetItemText(child) == name)
            return child;
    return nullptr;
}

// Walks from the root one name at a time, filling and expanding folders on the way. Returns FALSE
// for a relative or missing path, or when a part is not listed in the tree; folders opened up to
// that point stay open, but the selection is unchanged.
BOOL CMFCShellTreeCtrl::SelectPath(LPCTSTR lpszPath)
{
    CString path = Normalized(lpszPath);
    if (path.IsEmpty() || path[0] != L'/')
        return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    // A file the tree does not list is replaced by its folder: "/home/a.txt" selects "/home", and
    // "/a.txt" selects the root.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && !(m_dwFlags & SHCONTF_NONFOLDERS)) {
        const int slash = path.ReverseFind(L'/');
        path = slash <= 0 ? CString(kRootPath) : path.Left(slash);
    }
    Initialize();
    HTREEITEM item = GetRootItem();
    if (item == nullptr)
        return FALSE;
    // For "/home/user" the parts are 1 to 5, "home", and 6 to 10, "user"; start is then 11 and the
    // loop ends. For "/" it never runs and the root is selected.
    int start = 1;
    while (start < path.GetLength()) {
        int end = path.Find(L'/', start);
        if (end < 0)
            end = path.GetLength();
        const CString name = path.Mid(start, end - start);
        HTREEITEM child = FindChild(item, name);
        if (child == nullptr)
            return FALSE;  // hidden, or gone meanwhile
        Expand(item, TVE_EXPAND);
        item = child;
        start = end + 1;
    }
    // The related list follows through the selection change.
    SelectItem(item);
    EnsureVisible(item);
    return TRUE;
}

BOOL CMFCShellTreeCtrl::GetItemPath(CString& strPath, HTREEITEM hTreeItem) const
{
    strPath.Empty();
    // A null item means the selected one.
    if (hTreeItem == nullptr)
        hTreeItem = GetSelectedItem();
    if (hTreeItem == nullptr)
        return FALSE;
    auto* info = reinterpret_cast<const AFX_SHELLITEMINFO*>(GetItemData(hTreeItem));
    if (info != nullptr)
        strPath = dyvex::PathFromIDList(info->pidlFQ);
    return !strPath.IsEmpty();
}

// Links both sides, first undoing the old list's link back to this tree. Null unlinks. Neither
// control owns the other; each destructor clears the other's pointer. Nothing is shown or selected
// until the next change.
void CMFCShellTreeCtrl::SetRelatedList(CMFCShellListCtrl* pShellList)
{
    if (m_pRelatedList != nullptr && m_pRelatedList->m_pRelatedTree == this)
        m_pRelatedList->m_pRelatedTree = nullptr;
    m_pRelatedList = pShellList;
    if (pShellList != nullptr)
        pShellList->m_pRelatedTree = this;
}
