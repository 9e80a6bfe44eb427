/*
 * Collects a user's comments and mails them to the support address without blocking the window.
 * OnOK reads the fields, sets up an SmtpSendEmail and starts a CMailWorker on it; the worker's
 * callback posts WM_FEEDBACK_SENT, and OnSendDone then frees both and reports the result on the
 * window's thread. A non-null m_pWorker marks a send in progress. The server and address settings
 * are shared by all dialogs and must be set before one opens.
 */
#include "app/ui/DlgFeedback.h"

#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"

namespace {

// Posted by the worker when the send ended (wParam 1: sent).
constexpr UINT WM_FEEDBACK_SENT = WM_APP + 41;
constexpr int kIntroId = 1000;

// A static inside the function is built on first use, so it is ready even when called during
// static initialisation.
TFeedbackSettings& Settings()
{
    static TFeedbackSettings settings;
    return settings;
}

dyvex::DialogTemplate MakeTemplate()
{
    using namespace dyvex::DialogClass;
    auto item = dyvex::MakeDialogItem;
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 353;
    t.cy = 257;
    t.caption = L"Feedback";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    // ES_WANTRETURN lets Enter start a new line in the comments; without it Enter would press the
    // default button, Send.
    t.items = {
        item(kButton, -1, L"", BS_GROUPBOX, 7, 7, 339, 245),
        item(kStatic, kIntroId, L"", SS_LEFT, 12, 15, 327, 28),
        item(kStatic, -1, L"Name:", SS_RIGHT, 39, 50, 22, 11),
        item(kEdit, IDC_EDIT_NAME, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 49, 237, 14),
        item(kStatic, -1, L"(Optional)", SS_LEFT, 307, 52, 32, 10),
        item(kStatic, -1, L"E-mail Address:", SS_RIGHT, 11, 74, 50, 16),
        item(kEdit, IDC_FEEDBACK_EMAIL, L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 66, 73, 237, 14),
        item(kStatic, -1, L"(Optional)", SS_LEFT, 307, 75, 32, 10),
        item(kEdit, IDC_FEEDBACK_TEXT, L"", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER |
                                               WS_TABSTOP,
             11, 96, 328, 135),
        item(kButton, IDOK, L"Send", BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 236, 50, 14),
        item(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 290, 236, 50, 14),
    };
    return t;
}

const dyvex::DialogRegistration kFeedbackDialog(IDD_FEEDBACK, MakeTemplate());

} // namespace

BEGIN_MESSAGE_MAP(CDlgFeedback, CDialog)
    ON_MESSAGE(WM_FEEDBACK_SENT, &CDlgFeedback::OnSendDone)
END_MESSAGE_MAP()

CDlgFeedback::CDlgFeedback(CWnd* parent) : CDialog(IDD_FEEDBACK, parent) {}

// The worker goes first because it uses the object m_pSender owns, which must still exist until
// the thread has ended.
CDlgFeedback::~CDlgFeedback()
{
    m_pWorker.reset(); // cancels and joins a send still running
}

void CDlgFeedback::SetSettings(const TFeedbackSettings& settings)
{
    Settings() = settings;
}

const TFeedbackSettings& CDlgFeedback::GetSettings()
{
    return Settings();
}

BOOL CDlgFeedback::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kIntroId, L"No progress can be made without your help!\nWe are very interested in learning what "
                             L"you think of Dyvex. Please submit your comments and suggestions using the form below "
                             L"or directly send email to " +
                                 Settings().supportAddress + L".");
    SendDlgItemMessage(IDC_EDIT_NAME, EM_LIMITTEXT, 255);
    SendDlgItemMessage(IDC_FEEDBACK_EMAIL, EM_LIMITTEXT, 255);
    if (CWnd* comments = GetDlgItem(IDC_FEEDBACK_TEXT))
        comments->SetFocus();
    // FALSE keeps the focus on the comments instead of the first tab stop, the name field.
    return FALSE;
}

void CDlgFeedback::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FEEDBACK_EMAIL, EmailAddress);
    DDX_Text(pDX, IDC_EDIT_NAME, Name);
    DDX_Text(pDX, IDC_FEEDBACK_TEXT, Comments);
}

// The base OnOK is not called, since it would close the dialog at once; it stays open until
// OnSendDone knows the result.
void CDlgFeedback::OnOK()
{
    if (m_pWorker)
        return; // a send is running
    if (!UpdateData(TRUE))
        return;
    if (Comments.IsEmpty()) {
        AfxMessageBox(L"Please input your comments", MB_OK);
        if (CWnd* comments = GetDlgItem(IDC_FEEDBACK_TEXT))
            comments->SetFocus();
        return;
    }
    const TFeedbackSettings& settings = Settings();
    m_pSender = std::make_unique<SmtpSendEmail>();
    m_pSender->SetServer(settings.server, settings.port);
    m_pSender->SetTimeout(settings.timeoutMs);
    // The user may leave the address blank, but a mail needs a sender, so the placeholder from the
    // settings stands in.
    m_pSender->SetFrom(EmailAddress.IsEmpty() ? settings.placeholderFrom : EmailAddress);
    m_pSender->SetTo(settings.supportAddress);
    m_pSender->SetSubject(L"Customer Feedback");
    const CString body = Name + L"Feedback:\n" + Comments;
    m_pSender->AppendBody(body, body.GetLength());
    if (CWnd* send = GetDlgItem(IDOK))
        send->EnableWindow(FALSE);
    m_pWorker = std::make_unique<CMailWorker>();
    // The callback runs on the worker, so it captures the plain window handle and touches no
    // member of the dialog. PostMessage returns without waiting for the window's thread; a call
    // that waited could deadlock while that thread is joining the worker.
    HWND window = m_hWnd;
    m_pWorker->Start(*m_pSender, [window](bool sent, const CString&) {
        ::PostMessage(window, WM_FEEDBACK_SENT, sent ? 1 : 0, 0);
    });
}

LRESULT CDlgFeedback::OnSendDone(WPARAM sent, LPARAM)
{
    // The callback posts before the worker's thread has ended, so the worker is joined here before
    // its sender is freed. Clearing m_pWorker also lets OnOK start another send.
    m_pWorker.reset();
    m_pSender.reset();
    if (CWnd* send = GetDlgItem(IDOK))
        send->EnableWindow(TRUE);
    // After a failure the dialog stays open with the entered texts, ready for another try.
    if (sent) {
        AfxMessageBox(L"Thank you for taking the time to share your feedback.\nYour comments and suggestions will "
                      L"help us to serve you better. ",
                      MB_OK);
        EndDialog(IDOK);
    } else {
        AfxMessageBox(L"Cannot send you feedback, please check your network connection and inputs.\nIf the problem "
                      L"still exists, please directly contact us at email " +
                          Settings().supportAddress + L".",
                      MB_OK);
    }
    return 0;
}

void CDlgFeedback::OnCancel()
{
    // This asks the send to stop but does not wait for it, so the worker and its sender stay alive
    // after the dialog has closed, until the destructor runs.
    if (m_pWorker)
        m_pWorker->Cancel(); // the destructor joins
    CDialog::OnCancel();
}
