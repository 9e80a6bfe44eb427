/*
 * Collects the report choices in members, checks and stores them, and passes them to the frame
 * that writes the file. UpdateControls moves values between members and controls, and the radio
 * handlers go through SetChoice, which reads the controls before it redraws them. Export, preview
 * and mail start with SaveChoices, so an invalid entry stops them before a file is made. Export
 * then asks for a path and closes the dialog on success; preview and mail share WriteTempReport
 * and leave the dialog open.
 */
#include "compare/ui/DlgReport.h"

#include <string>

#include "compare/ui/DiffFrame.h"
#include "platform/base/Module.h"
#include "platform/base/Process.h"
#include "platform/base/Styles.h"
#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "settings/AppServices.h"
#include "platform/net/Mail.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

namespace {

// The label in the template spells out the same range, 0 to 16, as text; change both together.
constexpr int kMaxContextRows = 16;

dyvex::DialogTemplate MakeReportTemplate()
{
    using namespace dyvex::DialogClass;
    using dyvex::MakeDialogItem;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Report File Comparison Results", 300, 214);
    t.items = {
        MakeDialogItem(kButton, -1, L"Layout", BS_GROUPBOX, 7, 5, 140, 34),
        MakeDialogItem(kButton, CFileReportDlg::kCombined, L"Combined", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                       15, 19, 60, 10),
        MakeDialogItem(kButton, CFileReportDlg::kSideBySide, L"Side-by-Side", BS_AUTORADIOBUTTON, 78, 19, 65, 10),
        MakeDialogItem(kButton, -1, L"File Format", BS_GROUPBOX, 153, 5, 140, 34),
        MakeDialogItem(kButton, CFileReportDlg::kHtml, L"HTML", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 161, 19,
                       55, 10),
        MakeDialogItem(kButton, CFileReportDlg::kText, L"Text", BS_AUTORADIOBUTTON, 224, 19, 55, 10),
        MakeDialogItem(kButton, -1, L"Options", BS_GROUPBOX, 7, 44, 286, 58),
        MakeDialogItem(kButton, CFileReportDlg::kUseColour, L"Colorize diff blocks",
                       BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 15, 57, 260, 10),
        MakeDialogItem(kButton, CFileReportDlg::kListFunctions, L"Report Func Changes for Code-oriented Mode",
                       BS_AUTOCHECKBOX | WS_TABSTOP, 15, 70, 260, 10),
        MakeDialogItem(kStatic, -1, L"Max Number of Context Lines for Difference(0~16):", SS_LEFT, 15, 86, 200, 10),
        MakeDialogItem(kEdit, CFileReportDlg::kContextRows, L"", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                       220, 84, 30, 13),
        MakeDialogItem(kButton, -1,
                       L"Add Logs (HTML, e.g. Bug <a href=\"https://bugs.example.org/42\">42</a>):",
                       BS_GROUPBOX, 7, 107, 286, 78),
        MakeDialogItem(kEdit, CFileReportDlg::kLogEdit, L"",
                       ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 15, 120,
                       270, 58),
        MakeDialogItem(kButton, CFileReportDlg::kBrowse, L"Browse", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 7, 192,
                       64, 15),
        MakeDialogItem(kButton, IDOK, L"Export", BS_PUSHBUTTON | WS_TABSTOP, 81, 192, 64, 15),
        MakeDialogItem(kButton, CFileReportDlg::kEmail, L"Email", BS_PUSHBUTTON | WS_TABSTOP, 155, 192, 64, 15),
        MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 229, 192, 64, 15),
    };
    return t;
}

// The report could not be written: the user hears of it instead of a button that
// seems to do nothing.
void TellWriteFailure() { dyvex::AppMessageBox(L"Cannot write the report file", MB_OK | MB_ICONEXCLAMATION); }

} // namespace

ULONG SendMailWithAttachment(HWND window, const CString& attachmentPath, const CString& subject)
{
    // The window is the owner of the mail client's dialog, so a dead handle is refused along with
    // an empty path.
    if (attachmentPath.IsEmpty() || !window || !::IsWindow(window))
        return MAPI_E_FAILURE;
    HMODULE mail = LoadLibraryW(L"MAPI32.DLL");
    if (!mail)
        return MAPI_E_FAILURE;
    // The wide call: a narrow code page would lose the characters of many paths.
    auto send = reinterpret_cast<LPMAPISENDMAILW>(GetProcAddress(mail, "MAPISendMailW"));
    if (!send)
        return MAPI_E_FAILURE;
    // The mail structures hold bare pointers, so these copies have to live until the send call has
    // returned.
    std::wstring path(attachmentPath.GetString()), name(attachmentPath.GetString()), title(subject.GetString());
    MapiFileDescW file{};
    // The value -1 means the attachment has no set place within the message text.
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = path.data();
    file.lpszFileName = name.data();
    MapiMessageW message{};
    message.lpszSubject = title.data();
    message.nFileCount = 1;
    message.lpFiles = &file;
    // Session 0 lets the call make its own session; the flags allow a log-on prompt and show the
    // message for editing before it is sent.
    const ULONG result = send(0, reinterpret_cast<ULONG_PTR>(window), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    return result;
}

IMPLEMENT_DYNAMIC(CFileReportDlg, CDialog)

BEGIN_MESSAGE_MAP(CFileReportDlg, CDialog)
ON_BN_CLICKED(CFileReportDlg::kBrowse, &CFileReportDlg::OnBrowse)
ON_BN_CLICKED(CFileReportDlg::kEmail, &CFileReportDlg::OnEmail)
ON_BN_CLICKED(CFileReportDlg::kHtml, &CFileReportDlg::OnHtml)
ON_BN_CLICKED(CFileReportDlg::kText, &CFileReportDlg::OnText)
ON_BN_CLICKED(CFileReportDlg::kCombined, &CFileReportDlg::OnCombined)
ON_BN_CLICKED(CFileReportDlg::kSideBySide, &CFileReportDlg::OnSideBySide)
END_MESSAGE_MAP()

CFileReportDlg::CFileReportDlg(CDiffFrame* frame) : CDialog(static_cast<UINT>(0), frame), m_pFrame(frame)
{
    SetTemplate(MakeReportTemplate());
    // Without settings the defaults in the class stay. The two choices are brought to 0 or 1, the
    // values the radio code compares with.
    if (const CAppSettings* s = GetAppSettings()) {
        m_nLayout = s->ReportLayoutType ? 1 : 0;
        m_nFormat = s->ReportFileFormat ? 1 : 0;
        m_bUseColour = s->ReportUseColor ? 1 : 0;
        m_bListFunctions = s->ReportFuncList ? 1 : 0;
        m_nContextRows = s->GeneralAmountSameLines;
    }
    m_openPreview = [this](const CString& path) {
        // ShellExecuteW reports success as a value above 32, not as a real handle. The window is
        // read at the time of the call, so the function must not outlive the dialog.
        const HINSTANCE result = ShellExecuteW(m_hWnd, L"open", path, nullptr, nullptr, SW_SHOWMAXIMIZED);
        return reinterpret_cast<INT_PTR>(result) > 32;
    };
}

CFileReportDlg::~CFileReportDlg() = default;

void CFileReportDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kUseColour, m_bUseColour);
    DDX_Check(pDX, kListFunctions, m_bListFunctions);
    // The number is transferred before its range check, so after a failed check the member may
    // hold the bad value; SaveChoices tests it again.
    DDX_Text(pDX, kContextRows, m_nContextRows);
    DDV_MinMaxInt(pDX, m_nContextRows, 0, kMaxContextRows);
    DDX_Text(pDX, kLogEdit, m_strLog);
}

bool CFileReportDlg::UpdateControls(bool save)
{
    if (!save) {
        // Layout 0 is side by side and 1 combined; format 0 is HTML and 1 text. SetChoice, the
        // settings and the report call share these numbers.
        CheckDlgButton(kSideBySide, m_nLayout == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kCombined, m_nLayout == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kHtml, m_nFormat == 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(kText, m_nFormat == 1 ? BST_CHECKED : BST_UNCHECKED);
        // The box is greyed but keeps its tick, so the colour choice survives a change to text and
        // back.
        if (CWnd* colour = GetDlgItem(kUseColour))
            colour->EnableWindow(m_nFormat == 0);
    }
    return UpdateData(save ? TRUE : FALSE) != FALSE;
}

BOOL CFileReportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateControls(false);
    return TRUE;
}

void CFileReportDlg::SetChoice(int& member, int value)
{
    // Reads first, since the reload below writes the members over the controls: a log typed before
    // a click on Text would otherwise be lost.
    UpdateControls(true);
    if (member == value)
        return;
    member = value;
    UpdateControls(false);
}

void CFileReportDlg::OnHtml() { SetChoice(m_nFormat, 0); }

void CFileReportDlg::OnText() { SetChoice(m_nFormat, 1); }

void CFileReportDlg::OnCombined() { SetChoice(m_nLayout, 1); }

void CFileReportDlg::OnSideBySide() { SetChoice(m_nLayout, 0); }

bool CFileReportDlg::SaveChoices()
{
    // Tested before the settings are touched, as there would be nobody to write the report.
    if (!m_pFrame) {
        dyvex::AppMessageBox(L"Invalid input argument", MB_OK);
        return false;
    }
    // A value out of range has been told by the range check already.
    if (!UpdateControls(true) || m_nContextRows < 0 || m_nContextRows > kMaxContextRows)
        return false;
    // Stored before a path is asked for or a file written, so the choices are kept even if the
    // export is then cancelled.
    if (CAppSettings* s = GetAppSettings()) {
        s->ReportUseColor = m_bUseColour != 0;
        s->ReportFuncList = m_bListFunctions != 0;
        s->GeneralAmountSameLines = m_nContextRows;
        s->ReportLayoutType = m_nLayout == 1;
        s->ReportFileFormat = m_nFormat == 1;
    }
    return true;
}

bool CFileReportDlg::WriteReport(const CString& path)
{
    return m_pFrame && m_pFrame->GenerateReport(path, m_nFormat, m_nLayout, m_nContextRows, m_bUseColour != 0,
                                                m_bListFunctions != 0, m_strLog, true);
}

CString CFileReportDlg::MakeReportTempFile() const
{
    // A fresh file of our own in the private temporary folder, removed at exit.
    return MakeTempFileName(m_strDefaultName, m_nFormat == 0 ? L".html" : L".txt", true, 2);
}

void CFileReportDlg::OnOK() { OnExport(); }

void CFileReportDlg::OnExport()
{
    if (!SaveChoices())
        return;
    // Taken after SaveChoices; it selects the default extension and the file filter together.
    const bool html = m_nFormat == 0;
    CFileDialog save(FALSE, html ? L"html" : L"txt", m_strDefaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     html ? L"HTML files(*.html)|*.html|All files(*.*)|*.*||"
                          : L"Text files(*.txt)|*.txt|All files(*.*)|*.*||",
                     this, 0, TRUE);
    if (save.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    // A failed write leaves the dialog open, so another path can be tried.
    if (!WriteReport(save.GetPathName())) {
        TellWriteFailure();
        return;
    }
    // The base class is named on purpose: the dialog's own OnOK leads back into this method.
    CDialog::OnOK();
}

CString CFileReportDlg::WriteTempReport()
{
    if (!SaveChoices())
        return CString();
    CWaitCursor wait;
    const CString path = MakeReportTempFile();
    // An empty path from the temporary file step and a failed write get the same message.
    if (path.IsEmpty() || !WriteReport(path)) {
        TellWriteFailure();
        return CString();
    }
    return path;
}

void CFileReportDlg::OnBrowse()
{
    const CString path = WriteTempReport();
    // Without a viewer for the file nothing would show: the user hears why.
    if (!path.IsEmpty() && m_openPreview && !m_openPreview(path))
        dyvex::AppMessageBox(L"Cannot open the report in a viewer.\nplease directly export the report file.", MB_OK);
}

void CFileReportDlg::OnEmail()
{
    const CString path = WriteTempReport();
    // WriteTempReport has told the user already, so nothing more is said here.
    if (path.IsEmpty())
        return;
    CWaitCursor wait;
    switch (SendMailWithAttachment(m_hWnd, path, L"code review")) {
    // Success, a mail the user gave up and a failed log-on end without a message from this dialog.
    case SUCCESS_SUCCESS:
    case MAPI_USER_ABORT:
    case MAPI_E_LOGON_FAILURE:
        break;
    case MAPI_E_ATTACHMENT_NOT_FOUND:
        dyvex::AppMessageBox(L"Cannot find the attached file", MB_OK);
        break;
    default:
        dyvex::AppMessageBox(
            L"Cannot send email in this way.\nplease directly export the report file and then send email.", MB_OK);
        break;
    }
}
