/*
 * Lets the user choose files and folders by tree, list or typed path, and hands back plain path
 * strings. Selecting in the tree or list runs a notification handler that writes the path through
 * ShowCurrentPath into both m_CurrentPath and the edit. GoToPath works the other way, from a path
 * to selections, and so sets off those same handlers. OnOK copies the selected rows into
 * m_PickedPaths while the list still exists, because Pick reads the result after the windows are
 * gone.
 */
#include "app/ui/FileDlgEx.h"

#include "platform/base/Notify.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"
#include "settings/FileHelpers.h"

namespace {

dyvex::DialogTemplate MakeTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 427;
    t.cy = 274;
    t.caption = L"Select  file / folder";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kStatic, -1, L"Select files or folders:", SS_LEFT, 7, 7, 200, 9),
        item(kEdit, IDC_PICKER_PATH, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 19, 362, 13),
        item(kButton, IDC_PICKER_GO, L"Go", BS_PUSHBUTTON | WS_TABSTOP, 373, 18, 47, 14),
        item(kTreeView, IDC_PICKER_TREE, L"",
             TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 37,
             142, 210),
        item(kListView, IDC_PICKER_LIST, L"", LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 153, 37, 267,
             210),
        item(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 316, 253, 50, 14),
        item(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 370, 253, 50, 14),
    };
    return t;
}

const dyvex::DialogRegistration kPickerDialog(IDD_FILE_PICKER, MakeTemplate());

// A row without item data gives an empty path, not a failure.
CString ItemPath(const AFX_SHELLITEMINFO* info)
{
    return info ? dyvex::PathFromIDList(info->pidlFQ) : CString();
}

} // namespace

// ---- The contents list ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CMFCShellListCtrl2, CMFCShellListCtrl)

BEGIN_MESSAGE_MAP(CMFCShellListCtrl2, CMFCShellListCtrl)
    ON_NOTIFY_REFLECT(NM_DBLCLK, &CMFCShellListCtrl2::OnDblClick)
END_MESSAGE_MAP()

void CMFCShellListCtrl2::OnDblClick(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    // Goes by the focused row, not by the pointer position in the notification.
    const int row = GetNextItem(-1, LVNI_FOCUSED);
    if (row < 0)
        return;
    auto* info = reinterpret_cast<AFX_SHELLITEMINFO*>(GetItemData(row));
    if (info == nullptr || info->pidlFQ == nullptr || info->pidlRel == nullptr)
        return;
    // Goes in as the question and comes back as the answer: GetAttributesOf looks at the bits set
    // here and leaves those that hold.
    SFGAOF attributes = SFGAO_FOLDER;
    PCUITEMID_CHILD child = info->pidlFQ;
    IShellFolder* parent = info->pParentFolder;
    IShellFolder* own = nullptr;
    if (parent == nullptr) {
        // An item without its folder object is asked of the folder it lies in.
        own = dyvex::ui::CreateFileSystemFolder(SplitFolderAndFileName(ItemPath(info), nullptr));
        if (own == nullptr)
            return;
        parent = own;
    }
    const HRESULT asked = parent->GetAttributesOf(1, &child, &attributes);
    // Only the folder made here is released; pParentFolder belongs to the item. Doing it before
    // the result is tested covers the failure return as well.
    if (own)
        own->Release();
    if (FAILED(asked))
        return;
    if (attributes & SFGAO_FOLDER) {
        DisplayFolder(ItemPath(info));
        return;
    }
    // Arrives at the dialog as a click on its OK button, so a double-clicked file takes the same
    // way through OnOK as a selected one.
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// ---- The dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFileDlgEx, CDialog)
    ON_NOTIFY(TVN_SELCHANGING, IDC_PICKER_TREE, &CFileDlgEx::OnTreeSelChanging)
    ON_NOTIFY(LVN_ITEMCHANGED, IDC_PICKER_LIST, &CFileDlgEx::OnListItemChanged)
    ON_BN_CLICKED(IDC_PICKER_GO, &CFileDlgEx::OnGo)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFileDlgEx::CFileDlgEx(const CString& initialPath, CWnd* parent)
    : CDialog(IDD_FILE_PICKER, parent), m_CurrentPath(initialPath)
{
}

void CFileDlgEx::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PICKER_PATH, m_PathEdit);
    DDX_Control(pDX, IDC_PICKER_TREE, m_Tree);
    DDX_Control(pDX, IDC_PICKER_LIST, m_List);
}

BOOL CFileDlgEx::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_PathEdit, m_Tree and m_List to their
    // windows; nothing below may use them earlier.
    CDialog::OnInitDialog();
    if (HFONT font = dyvex::GetDefaultGuiFont())
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            child->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);

    CRect client;
    m_List.GetClientRect(&client);
    m_List.SetColumnWidth(AFX_ShellList_ColumnModified, 100);
    m_List.SetColumnWidth(AFX_ShellList_ColumnType, 80);
    m_List.SetColumnWidth(AFX_ShellList_ColumnSize, 50);
    // The name column takes what the other three leave, 100 + 80 + 50 = 230: a client 430 wide
    // gives it 200. At 230 or less it gets 60 and the columns run past the edge.
    m_List.SetColumnWidth(AFX_ShellList_ColumnName, client.Width() > 230 ? client.Width() - 230 : 60);

    // The tree holds folders only; files are to be found in the list.
    m_Tree.SetFlags(SHCONTF_FOLDERS, FALSE);
    if (HTREEITEM root = m_Tree.GetRootItem())
        m_Tree.Expand(root, TVE_EXPAND);
    // Linked before GoToPath, so that the selection made there already drives the list.
    m_Tree.SetRelatedList(&m_List);

    if (!m_CurrentPath.IsEmpty())
        GoToPath(m_CurrentPath);
    // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop, the path
    // box. Enter pressed straight away therefore goes to the path instead of closing the dialog.
    return TRUE;
}

void CFileDlgEx::ShowCurrentPath(const CString& path)
{
    m_CurrentPath = path;
    if (m_PathEdit.GetSafeHwnd())
        m_PathEdit.SetWindowText(path);
}

// Type 2 is split into folder and name, type 1 is a folder as it stands. With other types both
// strings stay empty, so tree and list keep what they show and only the path changes.
void CFileDlgEx::GoToPath(const CString& path)
{
    CString folder, name;
    switch (GetPathType(path)) {
    case 2:
        folder = SplitFolderAndFileName(path, &name);
        break;
    case 1:
        folder = path;
        break;
    default:
        break;
    }
    if (!folder.IsEmpty()) {
        m_Tree.SelectPath(folder);
        // The tree shows the list only when its selection moves; the list is asked too
        // so that a folder already selected comes back fresh.
        m_List.DisplayFolder(folder);
    }
    if (!name.IsEmpty()) {
        // The match ignores case, so of two names differing only in case the first row wins. A
        // name that is not listed leaves the selection alone.
        for (int i = 0; i < m_List.GetItemCount(); ++i) {
            if (m_List.GetItemText(i, AFX_ShellList_ColumnName).CompareNoCase(name) == 0) {
                m_List.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                m_List.EnsureVisible(i, FALSE);
                break;
            }
        }
    }
    ShowCurrentPath(path);
}

void CFileDlgEx::OnDestroy()
{
    // The controls let go of their items after this; what they report then is no
    // choice of the user's.
    m_Closing = true;
    CDialog::OnDestroy();
}

void CFileDlgEx::OnTreeSelChanging(NMHDR* pNMHDR, LRESULT* pResult)
{
    // The notification comes before the selection moves, so the item must be taken from itemNew;
    // the tree itself would still report the old one.
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    if (m_Closing)
        return;
    CString path;
    if (!m_Tree.GetItemPath(path, nm->itemNew.hItem))
        path.Empty(); // an item without a path
    ShowCurrentPath(path);
}

void CFileDlgEx::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // Only a row that turns from unselected to selected passes. Moving from row 3 to row 5 reports
    // both, and row 3 is dropped because its new state lacks the bit. In a multiple selection the
    // edit thus shows the row selected last.
    if (m_Closing || !(nm->uNewState & LVIS_SELECTED) || (nm->uOldState & LVIS_SELECTED) || nm->iItem < 0)
        return;
    CString path;
    if (!m_List.GetItemPath(path, nm->iItem))
        path.Empty();
    ShowCurrentPath(path);
}

void CFileDlgEx::OnGo()
{
    CString typed;
    m_PathEdit.GetWindowText(typed);
    typed.Trim();
    m_CurrentPath = typed;
    GoToPath(m_CurrentPath);
}

void CFileDlgEx::OnOK()
{
    // Enter in the path box goes there and keeps the dialog open.
    if (CWnd* focus = GetFocus(); focus && focus->GetSafeHwnd() == m_PathEdit.GetSafeHwnd()) {
        OnGo();
        return;
    }
    // Filled afresh on each OK, in ascending row order. Rows that yield no path are left out, so
    // the list can end up empty despite a selection.
    m_PickedPaths.RemoveAll();
    for (POSITION pos = m_List.GetFirstSelectedItemPosition(); pos;) {
        const int row = m_List.GetNextSelectedItem(pos);
        CString path;
        if (m_List.GetItemPath(path, row) && !path.IsEmpty())
            m_PickedPaths.AddTail(path);
    }
    // The edit is not read here: text typed without Go or Enter does not reach the result.
    EndDialog(IDOK);
}

POSITION CFileDlgEx::GetFirstPathPosition() const
{
    return m_PickedPaths.GetHeadPosition();
}

// A null position gives the current path and stays null, so a loop has to test the position, not
// the returned string.
CString CFileDlgEx::GetNextPath(POSITION& pos) const
{
    if (pos == nullptr)
        return m_CurrentPath;
    return m_PickedPaths.GetNext(pos);
}

std::vector<CString> CFileDlgEx::GetPickedPaths() const
{
    std::vector<CString> paths;
    // Testing pos first keeps the current path out of this result; Pick adds it when nothing was
    // picked.
    for (POSITION pos = GetFirstPathPosition(); pos;)
        paths.push_back(GetNextPath(pos));
    return paths;
}

// On cancel paths keeps its old contents. True may still come with an empty vector, when nothing
// was selected and the current path is empty too.
bool CFileDlgEx::Pick(CWnd* parent, const CString& start, std::vector<CString>& paths)
{
    CFileDlgEx dialog(start, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    paths = dialog.GetPickedPaths();
    if (paths.empty() && !dialog.GetPath().IsEmpty())
        paths.push_back(dialog.GetPath());
    return true;
}

INT_PTR CFileDlgEx::DoModal()
{
    // OnDestroy leaves the flag set; without this reset a second run of the same object would
    // ignore every selection.
    m_Closing = false;
    return CDialog::DoModal();
}
