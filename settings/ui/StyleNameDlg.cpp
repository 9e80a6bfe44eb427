/*
 * Asks for a name in a small modal dialog built in memory, with m_strName carrying the text in and
 * out.
 */
#include "settings/ui/StyleNameDlg.h"

#include "platform/base/Styles.h"

namespace {

dyvex::DialogTemplate MakeNameTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"New a style:", 220, 62);
    // The edit box and Cancel both end at 213, leaving a margin of 7 in the width of 220.
    t.items = {
        dyvex::MakeDialogItem(kStatic, CStyleNameDlg::kNameLabel, L"Name:", SS_LEFT, 7, 10, 30, 10),
        dyvex::MakeDialogItem(kEdit, CStyleNameDlg::kNameEdit, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 8, 173,
                              14),
        dyvex::MakeDialogItem(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 107, 38, 50, 14),
        dyvex::MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 163, 38, 50, 14),
    };
    return t;
}

} // namespace

CStyleNameDlg::CStyleNameDlg(const CString& name, CWnd* parent) : CDialog(static_cast<UINT>(0), parent), m_strName(name)
{
    SetTemplate(MakeNameTemplate());
}

BOOL CStyleNameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CStyleNameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Fills the box from m_strName at the start and reads it back on OK.
    DDX_Text(pDX, kNameEdit, m_strName);
}
