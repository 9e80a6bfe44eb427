/*
 * Runs the dialog that asks for a line and a side, on top of a base class that owns a
 * self-clearing status line. The side member changes with each switch of the radio buttons, and
 * Refresh then rebuilds the range text around the number already typed. OK reads the number, tests
 * it against the chosen side's count, and either closes the dialog or reports through the status
 * line. The caller finds the result in the number and side members.
 */
#include "compare/ui/DlgGoToLine.h"

#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/DC.h"

namespace {

dyvex::DialogTemplate MakeGoToLineTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Go To Line", 179, 89);
    t.items = {
        dyvex::MakeDialogItem(kButton, 0xFFFF, L"", BS_GROUPBOX, 4, 2, 171, 83),
        dyvex::MakeDialogItem(kStatic, CGoToLineDlg::kRangeLabel, L"Line Number", SS_LEFT, 12, 12, 155, 10),
        dyvex::MakeDialogItem(kEdit, CGoToLineDlg::kLineEdit, L"", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP,
                              12, 25, 110, 14),
        dyvex::MakeDialogItem(kButton, IDOK, L"Go", BS_DEFPUSHBUTTON | WS_TABSTOP, 127, 25, 40, 14),
        dyvex::MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 12, 47, 25, 10),
        dyvex::MakeDialogItem(kButton, CGoToLineDlg::kLeftRadio, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 40,
                              46, 40, 10),
        dyvex::MakeDialogItem(kButton, CGoToLineDlg::kRightRadio, L"Right", BS_AUTORADIOBUTTON, 85, 46, 40, 10),
        dyvex::MakeDialogItem(kStatic, CGoToLineDlg::kStatusLine, L"", SS_LEFT, 12, 64, 155, 12),
    };
    return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CStatusLineDialog, CDialogTransparent)
    ON_WM_TIMER()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

void CStatusLineDialog::ShowStatus(LPCWSTR text)
{
    SetDlgItemText(kStatusLine, text);
    // Setting a timer that is already running under the same id restarts it, so a second refusal
    // is shown for its full time.
    SetTimer(kStatusTimer, kStatusMs, nullptr);
    UpdateData(FALSE);
}

void CStatusLineDialog::ClearStatus()
{
    SetDlgItemText(kStatusLine, L"");
    KillTimer(kStatusTimer);
}

void CStatusLineDialog::OnTimer(UINT_PTR nIDEvent)
{
    // Other timer ids are left alone, so a derived dialog needs an id other than kStatusTimer for
    // its own timer.
    if (nIDEvent != kStatusTimer)
        return;
    // A window timer repeats until it is killed; ClearStatus does that, which makes this a single
    // shot.
    ClearStatus();
    UpdateData(FALSE);
}

HBRUSH CStatusLineDialog::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT)
{
    if (pDC && pWnd && pWnd->GetDlgCtrlID() == kStatusLine)
        pDC->SetBkColor(RGB(255, 255, 0));
    return reinterpret_cast<HBRUSH>(Default());
}

BEGIN_MESSAGE_MAP(CGoToLineDlg, CStatusLineDialog)
    ON_BN_CLICKED(CGoToLineDlg::kLeftRadio, &CGoToLineDlg::OnLeft)
    ON_BN_CLICKED(CGoToLineDlg::kRightRadio, &CGoToLineDlg::OnRight)
    ON_EN_SETFOCUS(CGoToLineDlg::kLineEdit, &CGoToLineDlg::OnSetFocusLine)
END_MESSAGE_MAP()

CGoToLineDlg::CGoToLineDlg(int leftLine, int leftLineCount, int rightLine, int rightLineCount, int side,
                           CWnd* parent)
    : CStatusLineDialog(static_cast<UINT>(0), parent),
      m_nLeftLine(leftLine),
      m_nLeftLineCount(leftLineCount),
      m_nRightLine(rightLine),
      m_nRightLineCount(rightLineCount),
      m_nNumber(side == 1 ? rightLine : leftLine),
      m_nSide(side == 1 ? 1 : 0)
{
    SetTemplate(MakeGoToLineTemplate());
}

void CGoToLineDlg::DoDataExchange(CDataExchange* pDX)
{
    CStatusLineDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kRangeLabel, m_strRange);
    DDX_Text(pDX, kLineEdit, m_nNumber);
    DDX_Control(pDX, kLineEdit, m_edit);
}

BOOL CGoToLineDlg::OnInitDialog()
{
    // The base call has to come first: its initial exchange puts the starting number into the
    // edit, which Refresh then reads back.
    CStatusLineDialog::OnInitDialog();
    Refresh();
    return TRUE;
}

void CGoToLineDlg::Refresh()
{
    // A typed number is kept; only the range shown and the checked side change.
    UpdateData(TRUE);
    // The range is formatted after the read above, because that read also loads the label's old
    // text into m_strRange.
    m_strRange.Format(L"Input Line Number ( 1 - %d )", m_nSide == 1 ? m_nRightLineCount : m_nLeftLineCount);
    CheckDlgButton(kLeftRadio, m_nSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kRightRadio, m_nSide == 1 ? BST_CHECKED : BST_UNCHECKED);
    // A refusal may no longer apply once the side has changed, so it is removed along with its
    // timer.
    ClearStatus();
    UpdateData(FALSE);
    m_edit.SetFocus();
}

void CGoToLineDlg::OnLeft()
{
    if (m_nSide == 0)
        return;
    m_nSide = 0;
    Refresh();
}

void CGoToLineDlg::OnRight()
{
    if (m_nSide == 1)
        return;
    m_nSide = 1;
    Refresh();
}

void CGoToLineDlg::OnSetFocusLine()
{
    // Posted so that the selection comes after the click that gave the focus and is not undone by
    // it.
    m_edit.PostMessage(EM_SETSEL, 0, -1);
}

void CGoToLineDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int count = m_nSide == 1 ? m_nRightLineCount : m_nLeftLineCount;
    // Both ends are allowed: with 120 lines, 1 and 120 pass while 0 and 121 are refused. A side
    // with no lines refuses every number.
    if (m_nNumber < 1 || m_nNumber > count) {
        ShowStatus(L"The input number is illegal. Please check it.");
        m_edit.SetFocus();
        return;
    }
    CStatusLineDialog::OnOK();
}
