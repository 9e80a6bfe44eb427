/*
 * Builds the range dialog from an in-memory template and carries four line numbers and two sides
 * from its controls to the caller. A side click is stored in a member at once, while the numbers
 * stay in the edits until OK reads them through the data exchange. That exchange holds each number
 * to the line count of its side, then CheckLineRanges compares the numbers with each other, and
 * the dialog ends with IDOK only when both steps pass. The line counts must be set before the
 * dialog is shown, since they start at 0 and the limits come from them.
 */
#include "compare/ui/DlgCmpLines.h"

#include "platform/base/Styles.h"
#include "settings/AppServices.h"
#include "platform/ui/dialogs/DataExchange.h"

namespace {

// The order of the items matters to the radio buttons: WS_GROUP on each Left button opens a new
// group, so choosing a side in one box does not clear the choice in the other.
dyvex::DialogTemplate MakeCmpLinesTemplate()
{
    using namespace dyvex::DialogClass;
    using dyvex::MakeDialogItem;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Compare Ranges...", 286, 150);
    // ES_NUMBER stops other characters from being typed but not from being pasted, so the checks
    // on reading are still needed.
    const DWORD edit = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    t.items = {
        MakeDialogItem(kButton, 0xFFFF, L"Input as Left", BS_GROUPBOX, 7, 7, 134, 110),
        MakeDialogItem(kStatic, 0xFFFF, L"Start Line", SS_LEFT, 15, 24, 45, 10),
        MakeDialogItem(kEdit, CDlgCmpLines::kFirstStartEdit, L"", edit, 62, 22, 70, 14),
        MakeDialogItem(kStatic, 0xFFFF, L"End Line", SS_LEFT, 15, 46, 45, 10),
        MakeDialogItem(kEdit, CDlgCmpLines::kFirstEndEdit, L"", edit, 62, 44, 70, 14),
        MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 15, 72, 25, 10),
        MakeDialogItem(kButton, CDlgCmpLines::kFirstLeft, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 42,
                       71, 40, 10),
        MakeDialogItem(kButton, CDlgCmpLines::kFirstRight, L"Right", BS_AUTORADIOBUTTON, 88, 71, 40, 10),
        MakeDialogItem(kButton, 0xFFFF, L"Input as Right", BS_GROUPBOX, 145, 7, 134, 110),
        MakeDialogItem(kStatic, 0xFFFF, L"Start Line", SS_LEFT, 153, 24, 45, 10),
        MakeDialogItem(kEdit, CDlgCmpLines::kSecondStartEdit, L"", edit, 200, 22, 70, 14),
        MakeDialogItem(kStatic, 0xFFFF, L"End Line", SS_LEFT, 153, 46, 45, 10),
        MakeDialogItem(kEdit, CDlgCmpLines::kSecondEndEdit, L"", edit, 200, 44, 70, 14),
        MakeDialogItem(kStatic, 0xFFFF, L"Side:", SS_LEFT, 153, 72, 25, 10),
        MakeDialogItem(kButton, CDlgCmpLines::kSecondLeft, L"Left", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 180,
                       71, 40, 10),
        MakeDialogItem(kButton, CDlgCmpLines::kSecondRight, L"Right", BS_AUTORADIOBUTTON, 226, 71, 40, 10),
        MakeDialogItem(kButton, IDOK, L"Compare", BS_DEFPUSHBUTTON | WS_TABSTOP, 168, 128, 52, 14),
        MakeDialogItem(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 226, 128, 52, 14),
    };
    return t;
}

// One range against its side's count: the start and end must not lie past it and the
// end not before the start.
bool CheckRange(int start, int end, int count, int startId, int endId, TLineRangeCheck& result)
{
    // The start is tested against the count first, so with 10 lines the range 12 to 3 points at
    // the start edit, while 8 to 11 and 8 to 5 point at the end edit. A range of one line passes,
    // as 10 to 10 does. Numbers below 1 are not caught here; the limits in DoDataExchange do that.
    if (count < start) {
        result.message.Format(L"The start line should be less than %d", count);
        result.focusId = startId;
    } else if (count < end) {
        result.message.Format(L"The end line should be less than %d", count);
        result.focusId = endId;
    } else if (end < start) {
        result.message = L"The end line should be greater than start line";
        result.focusId = endId;
    } else {
        return true;
    }
    result.ok = false;
    return false;
}

} // namespace

TLineRangeCheck CheckLineRanges(int firstSide, int firstStart, int firstEnd, int secondSide, int secondStart,
                                int secondEnd, int leftCount, int rightCount)
{
    TLineRangeCheck result;
    // The second range is checked only when the first holds, so it cannot overwrite the first
    // one's message and focus. Both ranges may lie on the same side and then share one count.
    if (CheckRange(firstStart, firstEnd, firstSide == 1 ? rightCount : leftCount, CDlgCmpLines::kFirstStartEdit,
                   CDlgCmpLines::kFirstEndEdit, result))
        CheckRange(secondStart, secondEnd, secondSide == 1 ? rightCount : leftCount, CDlgCmpLines::kSecondStartEdit,
                   CDlgCmpLines::kSecondEndEdit, result);
    return result;
}

// The range entry covers every id from kFirstLeft to kSecondRight, so the four radio ids must stay
// consecutive and no other button may take an id between them.
BEGIN_MESSAGE_MAP(CDlgCmpLines, CDialogTransparent)
ON_CONTROL_RANGE(BN_CLICKED, CDlgCmpLines::kFirstLeft, CDlgCmpLines::kSecondRight, &CDlgCmpLines::OnSideButton)
ON_EN_SETFOCUS(CDlgCmpLines::kFirstStartEdit, &CDlgCmpLines::OnFirstStartFocus)
ON_EN_SETFOCUS(CDlgCmpLines::kFirstEndEdit, &CDlgCmpLines::OnFirstEndFocus)
ON_EN_SETFOCUS(CDlgCmpLines::kSecondStartEdit, &CDlgCmpLines::OnSecondStartFocus)
ON_EN_SETFOCUS(CDlgCmpLines::kSecondEndEdit, &CDlgCmpLines::OnSecondEndFocus)
END_MESSAGE_MAP()

CDlgCmpLines::CDlgCmpLines(CWnd* parent) : CDialogTransparent(static_cast<UINT>(0), parent)
{
    SetTemplate(MakeCmpLinesTemplate());
}

void CDlgCmpLines::DoDataExchange(CDataExchange* pDX)
{
    CDialogTransparent::DoDataExchange(pDX);
    DDX_Control(pDX, kFirstStartEdit, m_firstStart);
    DDX_Control(pDX, kSecondStartEdit, m_secondStart);
    DDX_Control(pDX, kFirstEndEdit, m_firstEnd);
    DDX_Control(pDX, kSecondEndEdit, m_secondEnd);
    DDX_Text(pDX, kFirstStartEdit, m_nFirstStart);
    // Each limit follows the transfer of its own number and uses the side chosen at that moment:
    // 30 passes for a left file of 50 lines, but not once the side is switched to a right file of
    // 20.
    DDV_MinMaxInt(pDX, m_nFirstStart, 1, CountOf(m_nFirstSide));
    DDX_Text(pDX, kSecondStartEdit, m_nSecondStart);
    DDV_MinMaxInt(pDX, m_nSecondStart, 1, CountOf(m_nSecondSide));
    DDX_Text(pDX, kFirstEndEdit, m_nFirstEnd);
    DDV_MinMaxInt(pDX, m_nFirstEnd, 1, CountOf(m_nFirstSide));
    DDX_Text(pDX, kSecondEndEdit, m_nSecondEnd);
    DDV_MinMaxInt(pDX, m_nSecondEnd, 1, CountOf(m_nSecondSide));
}

BOOL CDlgCmpLines::OnInitDialog()
{
    CDialogTransparent::OnInitDialog();
    ShowSides();
    GetDlgItem(kFirstStartEdit)->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; with TRUE it would set the
    // focus to its own default control.
    return FALSE;
}

void CDlgCmpLines::ShowSides()
{
    // The members are the record of the choice; the buttons are only painted from them and never
    // read back.
    CheckDlgButton(kFirstLeft, m_nFirstSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kFirstRight, m_nFirstSide == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSecondLeft, m_nSecondSide == 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kSecondRight, m_nSecondSide == 1 ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCmpLines::OnSideButton(UINT id)
{
    if (id == kFirstLeft || id == kFirstRight)
        m_nFirstSide = id == kFirstRight ? 1 : 0;
    else
        m_nSecondSide = id == kSecondRight ? 1 : 0;
    ShowSides();
}

// The selection is posted, not sent, so that it runs after the mouse click that gave the focus;
// otherwise that click would place the caret and drop the selection. 0 and -1 select the whole
// text.
void CDlgCmpLines::OnFirstStartFocus() { m_firstStart.PostMessage(EM_SETSEL, 0, -1); }
void CDlgCmpLines::OnFirstEndFocus() { m_firstEnd.PostMessage(EM_SETSEL, 0, -1); }
void CDlgCmpLines::OnSecondStartFocus() { m_secondStart.PostMessage(EM_SETSEL, 0, -1); }
void CDlgCmpLines::OnSecondEndFocus() { m_secondEnd.PostMessage(EM_SETSEL, 0, -1); }

void CDlgCmpLines::OnOK()
{
    // A number that fails its limits ends the attempt here with the dialog still open, so the
    // comparison below works on numbers already read and within range.
    if (!UpdateData(TRUE))
        return;
    const TLineRangeCheck check = CheckLineRanges(m_nFirstSide, m_nFirstStart, m_nFirstEnd, m_nSecondSide,
                                                  m_nSecondStart, m_nSecondEnd, m_nLeftCount, m_nRightCount);
    if (!check.ok) {
        dyvex::AppMessageBox(check.message, MB_OK);
        if (CWnd* field = GetDlgItem(check.focusId))
            field->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
