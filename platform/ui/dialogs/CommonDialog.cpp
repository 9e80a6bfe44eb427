/*
 * Shared base of the common dialogs: it picks the owner window and keeps the last error in a
 * per-thread variable, so a dialog failing on one thread doesn't disturb the code another reads.
 */
#include "platform/ui/dialogs/CommonDialog.h"

#include "platform/ui/core/WinApp.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

namespace {
thread_local DWORD t_commDlgError = 0;
}

CCommonDialog::CCommonDialog(CWnd* pParentWnd)
{
    m_pParentWnd = pParentWnd;
}

void CCommonDialog::OnOK() {}

void CCommonDialog::OnCancel() {}

// A parent object whose window isn't open counts as no parent.
HWND CCommonDialog::OwnerHwnd() const
{
    CWnd* parent = m_pParentWnd;
    if (!parent || !parent->GetSafeHwnd())
        parent = AfxGetMainWnd();
    if (!parent || !parent->GetSafeHwnd())
        return nullptr;
    return GetAncestorTopLevel(parent->GetSafeHwnd());
}

DWORD CommDlgExtendedError()
{
    return t_commDlgError;
}

namespace dyvex::ui {
void SetCommDlgError(DWORD error)
{
    t_commDlgError = error;
}
} // namespace dyvex::ui
