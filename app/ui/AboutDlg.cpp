/*
 * Builds the About box from a template in code and fills in its texts when it opens. The template
 * is registered under IDD_ABOUTBOX, the id the constructor passes to CDialog; OnInitDialog then
 * sets the name, build time, notice and link. The two button handlers hand a web page or a local
 * file to the desktop to open.
 */
#include "app/ui/AboutDlg.h"

#include "platform/base/Process.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header makes this one visible elsewhere.
const wchar_t* const MAKER_SITE = L"https://www.ostrel.example";

namespace {

using dyvex::DialogClass::kButton;
using dyvex::DialogClass::kMfcLink;
using dyvex::DialogClass::kStatic;

dyvex::DialogItem Item(LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy)
{
    return dyvex::MakeDialogItem(cls, id, text, style, x, y, cx, cy);
}

dyvex::DialogTemplate MakeTemplate()
{
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 260;
    t.cy = 118;
    t.caption = L"About Dyvex";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    // The items with empty text get it in OnInitDialog.
    t.items = {
        Item(kStatic, IDC_ABOUT_NAME, L"", SS_LEFT | SS_NOPREFIX, 12, 10, 236, 8),
        Item(kStatic, IDC_ABOUT_BUILD_TIME, L"", SS_LEFT | SS_NOPREFIX, 12, 22, 236, 8),
        Item(kMfcLink, IDC_ABOUT_LINK, L"Ostrel Software", WS_TABSTOP, 12, 36, 120, 10),
        Item(kStatic, IDC_ABOUT_NOTICE, L"", SS_LEFT, 12, 52, 236, 26),
        Item(kButton, IDC_ABOUT_LICENSE, L"License Agreement", BS_PUSHBUTTON | WS_TABSTOP, 12, 94, 74, 14),
        Item(kButton, IDC_ABOUT_LEGAL_NOTICES, L"Legal Notices", BS_PUSHBUTTON | WS_TABSTOP, 92, 94, 74, 14),
        Item(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 196, 94, 52, 14),
    };
    return t;
}

const dyvex::DialogRegistration kAboutDialog(IDD_ABOUTBOX, MakeTemplate());

const wchar_t* const kNotice = L"Dyvex compares and merges text and source files and folders. "
                               L"This program is protected by copyright law and international treaties.";

} // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(IDC_ABOUT_LICENSE, &CAboutDlg::OnLicenseAgreement)
    ON_BN_CLICKED(IDC_ABOUT_LEGAL_NOTICES, &CAboutDlg::OnLegalNotices)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_BUILD_TIME, m_BuildTime);
    DDX_Control(pDX, IDC_ABOUT_LINK, m_Link);
}

CString CAboutDlg::BuildTimeText()
{
    CString text;
    // %S takes a narrow string in a wide format, which is what __DATE__ and __TIME__ are. They
    // give the moment this source file was compiled, so a build that does not recompile it keeps
    // the older time.
    text.Format(L"Build Time: %S, %S", __DATE__, __TIME__);
    return text;
}

CString CAboutDlg::NameAndVersionText()
{
    CString text;
    text.Format(L"%s %s", L"Dyvex", L"2.21.2.0");
    // The label names the word size of this very build.
    text += sizeof(void*) == 8 ? L" (64 Bit)" : L" (32 Bit)";
    return text;
}

BOOL CAboutDlg::OnInitDialog()
{
    // Has to come first: it runs DoDataExchange, which ties m_BuildTime and m_Link to their
    // controls.
    CDialog::OnInitDialog();
    m_BuildTime.SetWindowText(BuildTimeText());
    SetDlgItemText(IDC_ABOUT_NAME, NameAndVersionText());
    SetDlgItemText(IDC_ABOUT_NOTICE, kNotice);
    m_Link.SetURL(MAKER_SITE);
    m_Link.SetTooltip(L"Visit Ostrel Software site");
    m_Link.SizeToContent();
    SetFocus();
    // FALSE keeps the focus set above; TRUE would let the dialog move it to the first tab stop,
    // the link.
    return FALSE;
}

void CAboutDlg::OnLicenseAgreement()
{
    CString page = CString(MAKER_SITE) + L"/main/LicenseAgreement";
    ShellExecuteW(m_hWnd, L"open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void CAboutDlg::OnLegalNotices()
{
    CAppPaths* paths = GetAppPaths();
    // Without the application's paths the click does nothing.
    if (paths == nullptr)
        return;
    CString file = CAppPaths::WithTrailingSeparator(paths->GetExeFolder()) + L"Legal Notices.txt";
    ShellExecuteW(m_hWnd, L"open", file, nullptr, nullptr, SW_SHOWNORMAL);
}
