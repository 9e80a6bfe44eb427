/*
 * Builds the name dialog's template in code and registers it under the resource id that the
 * constructor passes on. The caller fills the public strings before opening; data exchange then
 * carries the name into the edit box and back.
 */
#include "settings/ui/DlgEditName.h"

#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"

namespace {

using namespace dyvex::DialogClass;

dyvex::DialogTemplate EditNameTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"New a Style", 174, 55);
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kStatic, IDC_EDIT_NAME_LABEL, L"Name:", SS_CENTER, 7, 8, 45, 12),
        item(kEdit, IDC_EDIT_NAME, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 55, 7, 112, 13),
        item(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 61, 34, 50, 14),
        item(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 117, 34, 50, 14),
    };
    return t;
}

// Registered while the program's static objects are constructed, before a dialog can ask for this
// id.
const dyvex::DialogRegistration kEditNameDialog(IDD_EDIT_NAME, EditNameTemplate());

} // namespace

CDlgEditName::CDlgEditName(CWnd* parent) : CDialog(IDD_EDIT_NAME, parent) {}

void CDlgEditName::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EDIT_NAME, m_Name);
}

BOOL CDlgEditName::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The caption and label replace the template's texts even when empty, so the caller must set
    // both.
    SetWindowText(m_Caption);
    SetDlgItemText(IDC_EDIT_NAME_LABEL, m_Label);
    UpdateData(FALSE);
    return TRUE;
}
