// The folder contents list of the picker: listing with CFileFind, icons and type names
// from the system image list, and the sort that keeps folders first.
#include "platform/ui/controls/MFCShellListCtrl.h"

#include <memory>

#include "platform/base/FileApi.h"
#include "platform/base/FileFind.h"
#include "platform/base/Process.h"
#include "platform/base/Time.h"
#include "platform/ui/controls/MFCShellTreeCtrl.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/shell/SystemImageList.h"

IMPLEMENT_DYNAMIC(CMFCShellListCtrl, CMFCListCtrl)

BEGIN_MESSAGE_MAP(CMFCShellListCtrl, CMFCListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CMFCShellListCtrl::OnDblClk)
    ON_NOTIFY_REFLECT_EX(LVN_DELETEITEM, &CMFCShellListCtrl::OnDeleteItem)
END_MESSAGE_MAP()

namespace {

// What sorting needs of a row, read from its path once.
struct RowFacts {
    // These defaults stand when the path is empty or no longer found: a file of size 0 with no
    // name.
    bool folder = false;
    ULONGLONG size = 0;
    __int64 modified = 0;
    CString name;
    CString type;
};

// A null record gives an empty path, which callers treat as having none.
CString PathOf(const AFX_SHELLITEMINFO* info)
{
    return info ? dyvex::PathFromIDList(info->pidlFQ) : CString();
}

// Reads the file system on each call. OnCompareItems calls it twice per comparison, so sorting a
// large folder costs many lookups.
RowFacts FactsOf(const AFX_SHELLITEMINFO* info)
{
    RowFacts facts;
    const CString path = PathOf(info);
    CFileFind find;
    if (!path.IsEmpty() && find.FindFile(path)) {
        // FindFile only starts the search; the entry's details are readable after FindNextFile.
        // Its result tells whether more entries follow, which does not matter here.
        find.FindNextFile();
        facts.folder = find.IsDirectory() != FALSE;
        facts.size = find.GetLength();
        find.GetLastWriteTime(facts.modified);
        facts.name = find.GetFileName();
    }
    SHFILEINFOW sfi{};
    // With SHGFI_USEFILEATTRIBUTES the type name comes from the name and the given attribute, so
    // the file need not exist.
    SHGetFileInfoW(path, facts.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &sfi, sizeof(sfi),
                   SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
    facts.type = sfi.szTypeName;
    return facts;
}

// Sizes as a file manager shows them: whole kilobytes, rounded up.
CString SizeText(ULONGLONG bytes)
{
    CString text;
    // 0 bytes give 0 KB, 1 gives 1 KB, 1024 gives 1 KB and 1025 gives 2 KB.
    text.Format(L"%llu KB", (bytes + 1023) / 1024);
    return text;
}

}  // namespace

CMFCShellListCtrl::CMFCShellListCtrl() = default;

CMFCShellListCtrl::~CMFCShellListCtrl()
{
    // The tree may have been linked to another list since, and that link must stay.
    if (m_pRelatedTree != nullptr && m_pRelatedTree->m_pRelatedList == this)
        m_pRelatedTree->m_pRelatedList = nullptr;
    // Here, while this is still a shell list, so the rows' records are freed.
    if (m_hWnd != nullptr)
        DestroyWindow();
    ReleaseCurrent();
}

// Can be called repeatedly, since both members are null afterwards and ILFree accepts null.
void CMFCShellListCtrl::ReleaseCurrent()
{
    if (m_psfCurFolder != nullptr) {
        m_psfCurFolder->Release();
        m_psfCurFolder = nullptr;
    }
    ILFree(m_pidlCurFQ);
    m_pidlCurFQ = nullptr;
}

// Sets up icons and columns once, as soon as there is a window. It is called from
// PreSubclassWindow, OnCreate and DisplayFolder, so whichever comes first with a window does the
// work.
void CMFCShellListCtrl::Initialize()
{
    if (m_bColumns || m_hWnd == nullptr)
        return;
    m_bColumns = true;
    HIMAGELIST system = dyvex::ui::GetSystemImageList(true);
    SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(system));
    OnSetColumns();
}

// The column constants serve as insert positions here and as subitem numbers in DisplayFolder and
// OnCompareItems, so an override that reorders columns must keep them in step.
void CMFCShellListCtrl::OnSetColumns()
{
    InsertColumn(AFX_ShellList_ColumnName, L"Name", LVCFMT_LEFT, 200);
    InsertColumn(AFX_ShellList_ColumnSize, L"Size", LVCFMT_RIGHT, 80);
    InsertColumn(AFX_ShellList_ColumnType, L"Type", LVCFMT_LEFT, 120);
    InsertColumn(AFX_ShellList_ColumnModified, L"Modified", LVCFMT_LEFT, 120);
}

void CMFCShellListCtrl::PreSubclassWindow()
{
    CMFCListCtrl::PreSubclassWindow();
    Initialize();
}

int CMFCShellListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMFCListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    Initialize();
    return 0;
}

void CMFCShellListCtrl::OnDestroy()
{
    // Rows are deleted while the window still handles notices, so OnDeleteItem frees each record.
    DeleteAllItems();
    CMFCListCtrl::OnDestroy();
}

// Frees the record of a row that is going away. Code that deletes rows must not free the record as
// well. Returning FALSE lets the parent see the notice too.
BOOL CMFCShellListCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    dyvex::ui::FreeShellItemInfo(reinterpret_cast<AFX_SHELLITEMINFO*>(nm->lParam));
    // The row keeps pointing at nothing until it goes.
    *pResult = 0;
    return FALSE;
}

void CMFCShellListCtrl::SetItemTypes(SHCONTF nTypes)
{
    if (nTypes == m_nTypes)
        return;
    m_nTypes = nTypes;
    // With no folder shown yet, the new types simply apply to the next DisplayFolder.
    if (!m_strFolder.IsEmpty())
        Refresh();
}

// Checks the path before touching anything, so a failure leaves the rows and current folder as
// they were. After that it replaces the rows, sorts them and brings the related tree along.
HRESULT CMFCShellListCtrl::DisplayFolder(LPCTSTR lpszPath)
{
    if (lpszPath == nullptr || *lpszPath == L'\0')
        return E_FAIL;
    CString folder(lpszPath);
    // "/home/" becomes "/home", while "/" stays because of the length test.
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == L'/')
        folder.Truncate(folder.GetLength() - 1);
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return E_FAIL;
    Initialize();

    // Painting is held back while rows are replaced and sorted, and must be turned on again below.
    SetRedraw(FALSE);
    DeleteAllItems();
    ReleaseCurrent();
    m_strFolder = folder;
    m_psfCurFolder = dyvex::ui::CreateFileSystemFolder(folder);
    m_pidlCurFQ = ILCreateFromPathW(folder);

    CFileFind find;
    const CString pattern = folder == L"/" ? CString(L"/*") : folder + L"/*";
    BOOL more = find.FindFile(pattern);
    int row = 0;
    while (more) {
        // FALSE means this entry is the last, not that there is none, so the entry is still
        // handled before the loop ends.
        more = find.FindNextFile();
        if (find.IsDots())
            continue;
        const bool isFolder = find.IsDirectory() != FALSE;
        const CString name = find.GetFileName();
        if (isFolder ? !(m_nTypes & SHCONTF_FOLDERS) : !(m_nTypes & SHCONTF_NONFOLDERS))
            continue;
        // An entry counts as hidden by its attribute or by a leading dot.
        if (!(m_nTypes & SHCONTF_INCLUDEHIDDEN) && (find.IsHidden() || (!name.IsEmpty() && name[0] == L'.')))
            continue;
        const CString path = find.GetFilePath();
        SHFILEINFOW sfi{};
        SHGetFileInfoW(path, isFolder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &sfi, sizeof(sfi),
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES);
        AFX_SHELLITEMINFO* info = dyvex::ui::NewShellItemInfo(m_psfCurFolder, path, name);
        const int at = InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, row, name, 0, 0, sfi.iIcon,
                                  reinterpret_cast<LPARAM>(info));
        // No row took the record over, so no delete notice will free it.
        if (at < 0) {
            dyvex::ui::FreeShellItemInfo(info);
            continue;
        }
        // Folders leave the size cell blank.
        if (!isFolder)
            SetItemText(at, AFX_ShellList_ColumnSize, SizeText(find.GetLength()));
        SetItemText(at, AFX_ShellList_ColumnType, sfi.szTypeName);
        __int64 seconds = 0;
        if (find.GetLastWriteTime(seconds))
            SetItemText(at, AFX_ShellList_ColumnModified, CTime(static_cast<std::int64_t>(seconds)).Format(L"%Y-%m-%d %H:%M"));
        ++row;
    }
    // Keeps the sort chosen earlier; before any sort the column is -1 and the name is used.
    const int column = GetSortColumn() >= 0 ? GetSortColumn() : AFX_ShellList_ColumnName;
    Sort(column, IsAscending());
    SetRedraw(TRUE);
    Invalidate();
    // The tree follows a folder shown from here (not one it asked for itself).
    if (m_pRelatedTree != nullptr && m_pRelatedTree->m_nSyncing == 0) {
        // Raising the counter stops the tree's OnSelChanged from calling DisplayFolder again for
        // the selection made here. The result of SelectPath is ignored: the folder is shown even
        // if the tree cannot reach it.
        ++m_pRelatedTree->m_nSyncing;
        m_pRelatedTree->SelectPath(folder);
        --m_pRelatedTree->m_nSyncing;
    }
    return S_OK;
}

HRESULT CMFCShellListCtrl::DisplayFolder(LPAFX_SHELLITEMINFO lpItemInfo)
{
    const CString path = PathOf(lpItemInfo);
    return path.IsEmpty() ? E_FAIL : DisplayFolder(path);
}

HRESULT CMFCShellListCtrl::DisplayParentFolder()
{
    if (m_strFolder.IsEmpty() || m_strFolder == L"/")
        return E_FAIL;
    // "/home/user" gives "/home". For "/home" the slash is at 0, which gives the root.
    const int slash = m_strFolder.ReverseFind(L'/');
    return DisplayFolder(slash <= 0 ? CString(L"/") : m_strFolder.Left(slash));
}

void CMFCShellListCtrl::Refresh()
{
    if (!m_strFolder.IsEmpty()) {
        // A copy, so the argument does not point into the member that DisplayFolder replaces. If
        // the folder has vanished, the old rows stay.
        const CString folder = m_strFolder;
        DisplayFolder(folder);
    }
}

BOOL CMFCShellListCtrl::GetCurrentFolder(CString& strPath) const
{
    strPath = m_strFolder;
    return !m_strFolder.IsEmpty();
}

BOOL CMFCShellListCtrl::GetItemPath(CString& strPath, int iItem) const
{
    // Cleared first, so a failed call never leaves an old path behind.
    strPath.Empty();
    if (iItem < 0 || iItem >= GetItemCount())
        return FALSE;
    strPath = PathOf(reinterpret_cast<const AFX_SHELLITEMINFO*>(GetItemData(iItem)));
    return !strPath.IsEmpty();
}

// Gives the ascending order; CompareProc reverses it when needed. Equal values are settled by
// name, so files of the same size still come in name order.
int CMFCShellListCtrl::OnCompareItems(LPARAM lParam1, LPARAM lParam2, int iColumn)
{
    const RowFacts a = FactsOf(reinterpret_cast<const AFX_SHELLITEMINFO*>(lParam1));
    const RowFacts b = FactsOf(reinterpret_cast<const AFX_SHELLITEMINFO*>(lParam2));
    // Folders come before files (after them when the order is reversed).
    if (a.folder != b.folder)
        return a.folder ? -1 : 1;
    int order = 0;
    switch (iColumn) {
    case AFX_ShellList_ColumnSize: order = a.size < b.size ? -1 : a.size > b.size ? 1 : 0; break;
    case AFX_ShellList_ColumnType: order = a.type.CompareNoCase(b.type); break;
    case AFX_ShellList_ColumnModified: order = a.modified < b.modified ? -1 : a.modified > b.modified ? 1 : 0; break;
    // The name column has no case of its own: order stays 0 and the name comparison below decides.
    default: break;
    }
    if (order == 0)
        order = a.name.CompareNoCase(b.name);
    return order;
}

void CMFCShellListCtrl::OnDblClk(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    const int row = GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0)
        return;
    auto* info = reinterpret_cast<AFX_SHELLITEMINFO*>(GetItemData(row));
    if (info == nullptr || info->pidlRel == nullptr)
        return;
    // Holds the question on the way in and the answer on the way out: the folder bit remains set
    // only if the item is a folder.
    SFGAOF attributes = SFGAO_FOLDER;
    PCUITEMID_CHILD child = info->pidlFQ;
    if (info->pParentFolder == nullptr || FAILED(info->pParentFolder->GetAttributesOf(1, &child, &attributes)))
        return;
    // The path is taken out before DisplayFolder deletes the rows and frees info with them.
    const CString path = PathOf(info);
    if (attributes & SFGAO_FOLDER) {
        DisplayFolder(path);
        return;
    }
    // The file opens with the shown folder as its working directory.
    ShellExecuteW(GetParent() ? GetParent()->m_hWnd : m_hWnd, L"open", path, nullptr, m_strFolder, SW_SHOWNORMAL);
}
