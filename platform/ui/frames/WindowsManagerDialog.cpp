/*
 * Shows a modal list of the MDI frame's child windows and carries out activate, save and close on
 * the selected one. FillList puts the titles in the list box and the matching pointers in m_listed
 * at the same indexes. Selected turns the current index back into a pointer and checks it against
 * the frame's children, so the button handlers act only on a window that is still there. The
 * frame's OnCmdMsg opens the dialog when the command stored by EnableWindowsDialog arrives.
 */
#include "platform/ui/frames/WindowsManagerDialog.h"

#include <algorithm>

#include "platform/base/CommandIds.h"
#include "platform/base/DialogResource.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/frames/MDIFrameWnd.h"

IMPLEMENT_DYNAMIC(CMFCWindowsManagerDialog, CDialog)

BEGIN_MESSAGE_MAP(CMFCWindowsManagerDialog, CDialog)
    ON_LBN_SELCHANGE(CMFCWindowsManagerDialog::kWindowList, &CMFCWindowsManagerDialog::OnSelChange)
    ON_LBN_DBLCLK(CMFCWindowsManagerDialog::kWindowList, &CMFCWindowsManagerDialog::OnActivate)
    ON_BN_CLICKED(CMFCWindowsManagerDialog::kActivate, &CMFCWindowsManagerDialog::OnActivate)
    ON_BN_CLICKED(CMFCWindowsManagerDialog::kSave, &CMFCWindowsManagerDialog::OnSave)
    ON_BN_CLICKED(CMFCWindowsManagerDialog::kCloseWindow, &CMFCWindowsManagerDialog::OnCloseWindow)
END_MESSAGE_MAP()

namespace {

dyvex::DialogTemplate Template()
{
    using namespace dyvex;
    DialogTemplate t = ui::ModalDialogTemplate(L"Windows", 260, 140);
    auto add = [&t](LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back(MakeDialogItem(cls, id, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy));
    };
    add(DialogClass::kStatic, -1, L"&Select window:", 0, 7, 7, 180, 8);
    // Without LBS_SORT the titles stay in the order FillList adds them, which the lookup by index
    // in Selected depends on. LBS_NOTIFY makes the box send the selection and double-click
    // notifications.
    add(DialogClass::kListBox, CMFCWindowsManagerDialog::kWindowList, L"",
        LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 7, 18, 180, 115);
    add(DialogClass::kButton, CMFCWindowsManagerDialog::kActivate, L"&Activate", BS_DEFPUSHBUTTON | WS_TABSTOP, 195, 18,
        58, 14);
    add(DialogClass::kButton, IDOK, L"OK", BS_PUSHBUTTON | WS_TABSTOP, 195, 36, 58, 14);
    add(DialogClass::kButton, CMFCWindowsManagerDialog::kSave, L"&Save", BS_PUSHBUTTON | WS_TABSTOP, 195, 54, 58, 14);
    add(DialogClass::kButton, CMFCWindowsManagerDialog::kCloseWindow, L"&Close Window", BS_PUSHBUTTON | WS_TABSTOP,
        195, 72, 58, 14);
    return t;
}

}  // namespace

CMFCWindowsManagerDialog::CMFCWindowsManagerDialog(CMDIFrameWnd* pMDIFrame, BOOL) : m_pMDIFrame(pMDIFrame) {}

INT_PTR CMFCWindowsManagerDialog::DoModal()
{
    // The template has to be in place before CDialog::DoModal builds the window from it.
    SetTemplate(Template());
    m_pParentWnd = m_pMDIFrame;
    return CDialog::DoModal();
}

BOOL CMFCWindowsManagerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    FillList();
    return TRUE;
}

void CMFCWindowsManagerDialog::FillList()
{
    m_listed.clear();
    SendDlgItemMessage(kWindowList, LB_RESETCONTENT);
    if (m_pMDIFrame && m_pMDIFrame->GetMDIClient()) {
        for (CMDIChildWnd* child : m_pMDIFrame->GetMDIClient()->GetChildren()) {
            // A child without a live window is left out of both lists, so their indexes still
            // agree.
            if (!::IsWindow(child->m_hWnd))
                continue;
            m_listed.push_back(child);
            CString title;
            child->GetWindowText(title);
            SendDlgItemMessage(kWindowList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.GetString()));
        }
    }
    // An index of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons are
    // updated by hand below.
    SendDlgItemMessage(kWindowList, LB_SETCURSEL, m_listed.empty() ? static_cast<WPARAM>(-1) : 0);
    UpdateButtons();
}

CMDIChildWnd* CMFCWindowsManagerDialog::Selected() const
{
    // LB_GETCURSEL gives -1 when nothing is selected, and the range test turns that into null.
    int index = static_cast<int>(SendDlgItemMessage(kWindowList, LB_GETCURSEL));
    if (index < 0 || index >= static_cast<int>(m_listed.size()))
        return nullptr;
    CMDIChildWnd* child = m_listed[static_cast<std::size_t>(index)];
    // A window that closed meanwhile is not touched.
    if (m_pMDIFrame == nullptr || m_pMDIFrame->GetMDIClient() == nullptr)
        return nullptr;
    // The stored pointer is only compared, not followed, until it is found among the current
    // children.
    const auto& children = m_pMDIFrame->GetMDIClient()->GetChildren();
    return std::find(children.begin(), children.end(), child) != children.end() ? child : nullptr;
}

void CMFCWindowsManagerDialog::UpdateButtons()
{
    const bool any = Selected() != nullptr;
    for (int id : {static_cast<int>(kActivate), static_cast<int>(kSave), static_cast<int>(kCloseWindow)})
        if (CWnd* button = GetDlgItem(id))
            button->EnableWindow(any);
}

void CMFCWindowsManagerDialog::OnSelChange()
{
    UpdateButtons();
}

void CMFCWindowsManagerDialog::OnActivate()
{
    // With no valid selection the dialog stays open and nothing happens.
    if (CMDIChildWnd* child = Selected()) {
        m_pMDIFrame->MDIActivate(child);
        EndDialog(IDOK);
    }
}

void CMFCWindowsManagerDialog::OnSave()
{
    if (CMDIChildWnd* child = Selected())
        child->SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE, 0), 0);
}

void CMFCWindowsManagerDialog::OnCloseWindow()
{
    if (CMDIChildWnd* child = Selected()) {
        // SendMessage returns after the child has handled WM_CLOSE. The child may have refused, so
        // the list is read again instead of dropping the entry, and the selection goes back to the
        // first window.
        child->SendMessage(WM_CLOSE);
        FillList();
    }
}

// ---- The main frame's windows entry ----------------------------------------------------

BOOL CMDIFrameWndEx::EnableWindowsDialog(UINT uiMenuId, UINT uiMenuTextResId, BOOL bShowAlways, BOOL bShowHelpButton)
{
    // An id of 0 turns the entry off, since OnCmdMsg tests for it.
    m_uiWindowsDlgMenuId = uiMenuId;
    m_strWindowsDlgMenuText.LoadString(uiMenuTextResId);
    m_bShowWindowsDlgAlways = bShowAlways;
    m_bShowWindowsDlgHelpButton = bShowHelpButton;
    return TRUE;
}

void CMDIFrameWndEx::ShowWindowsDialog()
{
    CMFCWindowsManagerDialog dialog(this, m_bShowWindowsDlgHelpButton);
    dialog.DoModal();
}

BOOL CMDIFrameWndEx::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (OnPaneMenuCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_uiWindowsDlgMenuId != 0 && nID == m_uiWindowsDlgMenuId && nCode == CN_COMMAND) {
        // A caller that passes pHandlerInfo only asks who would handle the command: it gets the
        // frame as target, and no dialog opens.
        if (pHandlerInfo != nullptr) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = nullptr;
        } else {
            ShowWindowsDialog();
        }
        return TRUE;
    }
    return CMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
