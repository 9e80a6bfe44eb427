/*
 * Builds and runs three small modal dialogs: which sides to save, how to unify line endings, and
 * where to get the help file. Their templates are made in code and registered by id while the
 * program starts, so a constructor needs to pass on nothing but its id. OnInitDialog then fills in
 * the texts and first values, and the closing handlers put the answers into members that the
 * caller reads after DoModal. The check boxes that stand for options write through Option straight
 * into the settings, apart from those answers.
 */
#include "app/ui/SmallDialogs.h"

#include "app/ui/AboutDlg.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/Dialog.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

namespace {

using namespace dyvex::DialogClass;

dyvex::DialogTemplate SaveFileTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Save File", 244, 92);
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kButton, -1, L"", BS_GROUPBOX, 7, 7, 230, 78),
        item(kStatic, IDC_SAVE_MESSAGE, L"", SS_LEFT, 20, 24, 196, 13),
        item(kButton, IDC_SAVE_LEFT, L"Save Left File", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 41, 76, 18),
        item(kButton, IDC_SAVE_RIGHT, L"Save Right File", BS_AUTOCHECKBOX | WS_TABSTOP, 117, 43, 91, 15),
        item(kButton, IDC_DONT_PROMPT, L"Auto-save and don't prompt", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 65, 102, 10),
        item(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 127, 65, 50, 14),
        item(kButton, IDC_SAVE_NO, L"NO", BS_PUSHBUTTON | WS_TABSTOP, 180, 65, 50, 14),
    };
    return t;
}

// The texts left empty here are set by OnInitDialog. The combo box's height of 60 includes its
// dropped list; the closed box is lower, so it doesn't cover the buttons at 72.
dyvex::DialogTemplate LineEndTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Inconsistent Line Endings", 346, 99);
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kButton, -1, L"", BS_GROUPBOX, 7, 7, 332, 85),
        // The question takes two lines in the dialog font.
        item(kStatic, IDC_CRLF_QUESTION, L"", SS_LEFT, 12, 13, 322, 19),
        item(kStatic, IDC_CRLF_FILE_NAME, L"", SS_LEFT | SS_PATHELLIPSIS, 12, 33, 322, 12),
        item(kStatic, -1, L"Line Ending", SS_LEFT, 12, 49, 42, 13),
        item(kComboBox, IDC_CRLF_LINE_ENDING, L"", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 88, 48, 246, 60),
        item(kButton, IDC_CRLF_ALWAYS_SHOW, L"Always show this dialog", BS_AUTOCHECKBOX | WS_TABSTOP, 12, 72, 175,
             17),
        item(kButton, IDOK, L"Yes", BS_DEFPUSHBUTTON | WS_TABSTOP, 230, 72, 50, 14),
        item(kButton, IDCANCEL, L"No", BS_PUSHBUTTON | WS_TABSTOP, 284, 72, 50, 14),
    };
    return t;
}

dyvex::DialogTemplate HelpFileTemplate()
{
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Help File", 273, 102);
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kStatic, IDC_HELP_FILE_TEXT, L"", SS_LEFT, 7, 7, 251, 45),
        item(kMfcLink, IDC_HELP_FILE_LINK, L"Download \"dvxp.chm\"", WS_TABSTOP, 7, 59, 184, 13),
        item(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 216, 81, 50, 14),
    };
    return t;
}

// These are objects at namespace scope, so their constructors run before any dialog is built from
// one of the three ids.
const dyvex::DialogRegistration kSaveFileDialog(IDD_SAVE_FILE, SaveFileTemplate());
const dyvex::DialogRegistration kLineEndDialog(IDD_CRLF_WARNING, LineEndTemplate());
const dyvex::DialogRegistration kHelpFileDialog(IDD_HELP_FILE, HelpFileTemplate());

// Options that nobody keeps answer into a local, so the dialogs also run without
// settings (tests, the loader's own checks).
int& Option(int CAppSettings::*member)
{
    // Static, because the function returns a reference that must outlive the call. Without
    // settings it is one value for all options: what one box writes, another reads.
    static int unkept = 0;
    CAppSettings* settings = GetAppSettings();
    return settings ? settings->*member : unkept;
}

} // namespace

// ---- Save File ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSaveFileDlg, CDialog)
    ON_BN_CLICKED(IDC_SAVE_NO, &CSaveFileDlg::OnNo)
    ON_BN_CLICKED(IDC_DONT_PROMPT, &CSaveFileDlg::OnDontPrompt)
END_MESSAGE_MAP()

CSaveFileDlg::CSaveFileDlg(BOOL leftModified, BOOL rightModified, bool goingToNext, CWnd* parent)
    : CDialog(IDD_SAVE_FILE, parent), m_LeftModified(leftModified), m_RightModified(rightModified),
      m_SaveLeft(FALSE), m_SaveRight(FALSE), m_GoingToNext(goingToNext)
{
}

// Leaving for the next file and closing keep separate options. The result is a reference, so
// OnInitDialog reads and OnDontPrompt writes the same field.
int& CSaveFileDlg::DontPromptOption() const
{
    return m_GoingToNext ? Option(&CAppSettings::SDPIG) : Option(&CAppSettings::SaveDlgDontPrompt);
}

void CSaveFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DONT_PROMPT, m_DontPrompt);
    // The locals carry the answers in both directions. On the way to the boxes the assignments
    // below just bring the members to 0 or 1; on the way back they store what was ticked.
    int left = m_SaveLeft ? 1 : 0, right = m_SaveRight ? 1 : 0;
    DDX_Check(pDX, IDC_SAVE_LEFT, left);
    DDX_Check(pDX, IDC_SAVE_RIGHT, right);
    m_SaveLeft = left != 0;
    m_SaveRight = right != 0;
}

BOOL CSaveFileDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_SAVE_LEFT)->EnableWindow(m_LeftModified);
    GetDlgItem(IDC_SAVE_RIGHT)->EnableWindow(m_RightModified);
    SetWindowText(m_GoingToNext ? L"Save file before going to next" : L"Save file on close");
    // The base call has already attached the controls and shown both boxes unticked. The answers
    // now start as the modified flags, and the UpdateData(FALSE) below is what ticks the boxes:
    // left modified and right not gives a ticked left box and an empty, disabled right one.
    m_SaveLeft = m_LeftModified;
    m_SaveRight = m_RightModified;
    CString message;
    if (m_LeftModified && m_RightModified)
        message = L"Do you want to save modified left and right files?";
    else
        message.Format(L"Do you want to save modified %s file?", m_LeftModified ? L"left" : L"right");
    SetDlgItemText(IDC_SAVE_MESSAGE, message);
    UpdateData(FALSE);
    m_DontPrompt.SetCheck(DontPromptOption() ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CSaveFileDlg::OnDontPrompt()
{
    // The box toggles itself before the click is reported, so GetCheck gives the new state.
    DontPromptOption() = m_DontPrompt.GetCheck() == BST_CHECKED ? 1 : 0;
}

void CSaveFileDlg::OnOK()
{
    UpdateData(TRUE);
    // A side that is not modified is never saved, whatever its box says.
    m_SaveLeft = m_SaveLeft && m_LeftModified;
    m_SaveRight = m_SaveRight && m_RightModified;
    // Ends the dialog directly: another transfer from the boxes would overwrite the two answers
    // just masked.
    EndDialog(IDOK);
}

// "NO" means go on without saving, so it ends with IDOK and both answers FALSE; IDCANCEL would
// tell the caller to stay. The boxes are cleared as well, to agree with the members.
void CSaveFileDlg::OnNo()
{
    m_SaveLeft = m_SaveRight = FALSE;
    UpdateData(FALSE);
    EndDialog(IDOK);
}

bool AskWhichSidesToSave(CWnd* parent, bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                         bool& saveRight)
{
    CSaveFileDlg dialog(leftModified, rightModified, goingToNext, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached after IDOK alone, so on a cancel the caller's two variables keep their values. After
    // "NO" the function returns true with both of them false.
    saveLeft = dialog.m_SaveLeft != FALSE;
    saveRight = dialog.m_SaveRight != FALSE;
    return true;
}

// ---- Inconsistent Line Endings --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgCRLFWarning, CDialog)
    ON_BN_CLICKED(IDC_CRLF_ALWAYS_SHOW, &CDlgCRLFWarning::OnAlwaysShow)
END_MESSAGE_MAP()

CDlgCRLFWarning::CDlgCRLFWarning(LPCWSTR fileName, int lineNumber, int choice, CWnd* parent)
    : CDialog(IDD_CRLF_WARNING, parent), m_LineNumber(lineNumber), m_FileName(fileName), m_Choice(choice)
{
}

BOOL CDlgCRLFWarning::OnInitDialog()
{
    CDialog::OnInitDialog();
    // This class has no data exchange of its own, so the combo box is attached here, before the
    // entries are added through it.
    m_LineEnding.SubclassDlgItem(IDC_CRLF_LINE_ENDING, this);
    CString question;
    question.Format(L"The line endings such as line %d in the loading file are not consistent. Do you want to "
                    L"nomalize them?",
                    m_LineNumber);
    SetDlgItemText(IDC_CRLF_QUESTION, question);
    // The dialog holds the caller's pointer, not a copy of the name, so the string must live until
    // this point. A null name shows as an empty line.
    SetDlgItemText(IDC_CRLF_FILE_NAME, m_FileName ? m_FileName : L"");
    // The order of the entries is the meaning of the choice: 0 is CR LF, 1 is LF, 2 is CR. The
    // combo box must stay unsorted, since OnOK stores the bare index.
    for (const wchar_t* entry : {L"Windows(CR LF)", L" UNIX(LF)", L" Mac(CR)"})
        m_LineEnding.AddString(entry);
    // A choice outside 0 to 2, such as -1 or 3, selects the first entry.
    m_LineEnding.SetCurSel(m_Choice >= 0 && m_Choice < 3 ? m_Choice : 0);
    CheckDlgButton(IDC_CRLF_ALWAYS_SHOW, Option(&CAppSettings::GeneralIsShowCRLFWarning) ? BST_CHECKED
                                                                                          : BST_UNCHECKED);
    return TRUE;
}

void CDlgCRLFWarning::OnAlwaysShow()
{
    const int shown = IsDlgButtonChecked(IDC_CRLF_ALWAYS_SHOW) == BST_CHECKED ? 1 : 0;
    int& option = Option(&CAppSettings::GeneralIsShowCRLFWarning);
    // OptionsChanged is set just for a real change. The settings are fetched again because the
    // reference may be to the local that Option uses without them.
    if (option != shown) {
        option = shown;
        if (CAppSettings* settings = GetAppSettings())
            settings->OptionsChanged = 1;
    }
}

void CDlgCRLFWarning::OnOK()
{
    const int selected = m_LineEnding.GetCurSel();
    // The combo box can be typed into, and text that was typed selects no entry. GetCurSel is then
    // -1 and the earlier choice stays.
    if (selected >= 0)
        m_Choice = selected;
    EndDialog(IDOK);
}

// ---- Help File ------------------------------------------------------------------------------

CDlgHelpFile::CDlgHelpFile(CWnd* parent) : CDialog(IDD_HELP_FILE, parent) {}

CString CDlgHelpFile::DownloadAddress()
{
    return CString(MAKER_SITE) + L"/help/dvxp.chm";
}

void CDlgHelpFile::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HELP_FILE_LINK, m_DownloadLink);
}

BOOL CDlgHelpFile::OnInitDialog()
{
    // The base call attaches m_DownloadLink through DoDataExchange, so it has to precede the link
    // calls below. The caller sets m_Folder before DoModal, as the text is put together here.
    CDialog::OnInitDialog();
    CString text;
    text.Format(L"The help file isn't included in the installer of DVXP.\n\nPlease click the following hyper-link to "
                L"download the help file, \"dvxp.chm\",\nand put it into the installed folder of DVXP, \"%s\".",
                m_Folder.GetString());
    SetDlgItemText(IDC_HELP_FILE_TEXT, text);
    m_DownloadLink.SetURL(DownloadAddress());
    m_DownloadLink.SizeToContent();
    m_DownloadLink.SetTooltip(L"Download \"dvxp.chm\"");
    return TRUE;
}
