/*
 * Puts up a yes-or-no question with a tick box and turns the answer into a bool. The template is
 * built in code, and kPromptDialog ties it to IDD_PROMPT_MESSAGE at static initialisation, before
 * a constructor call can name that id. The texts wait in members until OnInitDialog, when there
 * are controls to take them. The tick comes back through DoDataExchange, and Confirm reads it
 * after the window has closed.
 */
#include "app/ui/DlgPromptMessage.h"

#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"

namespace {

constexpr int kMessageId = 1000; // the static text, so that it can be filled

dyvex::DialogTemplate MakeTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 294;
    t.cy = 60;
    t.caption = L"Dialog";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        dyvex::MakeDialogItem(kStatic, kMessageId, L"", SS_LEFT, 7, 15, 273, 21),
        dyvex::MakeDialogItem(kButton, IDC_DONT_PROMPT, L"Don't prompt again", BS_AUTOCHECKBOX | WS_TABSTOP, 11, 43,
                              160, 10),
        dyvex::MakeDialogItem(kButton, IDOK, L"Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 175, 39, 50, 14),
        dyvex::MakeDialogItem(kButton, IDCANCEL, L"No", BS_PUSHBUTTON | WS_TABSTOP, 237, 39, 50, 14),
    };
    return t;
}

const dyvex::DialogRegistration kPromptDialog(IDD_PROMPT_MESSAGE, MakeTemplate());

} // namespace

CDlgPromptMessage::CDlgPromptMessage(const CString& caption, const CString& message, const CString& checkText,
                                     CWnd* parent, bool okCancel)
    : CDialog(IDD_PROMPT_MESSAGE, parent), m_Caption(caption), m_Message(message), m_CheckText(checkText),
      m_OkCancel(okCancel)
{
}

BOOL CDlgPromptMessage::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_Caption);
    SetDlgItemText(kMessageId, m_Message);
    SetDlgItemText(IDC_DONT_PROMPT, m_CheckText);
    // Only the labels change: the ids stay IDOK and IDCANCEL, so Confirm tests for IDOK under
    // either wording.
    SetDlgItemText(IDOK, m_OkCancel ? L"OK" : L"&Yes");
    SetDlgItemText(IDCANCEL, m_OkCancel ? L"Cancel" : L"&No");
    UpdateData(FALSE);
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->SetFocus();
    return FALSE; // the focus was set here
}

void CDlgPromptMessage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The local serves both directions: loading carries the member to the box, saving overwrites
    // the local with the box's state.
    int state = m_DontPrompt ? 1 : 0;
    DDX_Check(pDX, IDC_DONT_PROMPT, state);
    m_DontPrompt = state != 0;
}

bool CDlgPromptMessage::Confirm(int& promptOption, const CString& caption, const CString& message,
                                const CString& checkText, CWnd* parent, bool okCancel)
{
    // Zero means the user switched the prompt off, which counts as consent: with promptOption 1, a
    // ticked and confirmed prompt sets it to 0, and the next call returns true here without a
    // window.
    if (!promptOption)
        return true;
    CDlgPromptMessage dialog(caption, message, checkText, parent, okCancel);
    if (dialog.DoModal() != IDOK)
        return false;
    if (dialog.GetDontPrompt())
        promptOption = 0;
    return true;
}
