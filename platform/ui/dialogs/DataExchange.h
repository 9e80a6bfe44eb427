// Dialog data exchange: DoDataExchange moves values between members and controls in
// both directions (UpdateData(FALSE) fills the controls, UpdateData(TRUE) reads and
// checks them). A failed read or check shows its message (through the message-box
// hook, so a responder answers it in tests), returns the focus to the control (an
// edit's text selected) and makes UpdateData return FALSE.
#pragma once

#include "platform/base/String.h"
#include "platform/ui/core/Wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control the last exchange used: a failed check goes back to it.
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;

    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focus back to the last control, then ends the exchange (UpdateData returns FALSE).
    [[noreturn]] void Fail();
};

namespace dyvex {
// What Fail throws; UpdateData catches it.
struct DataExchangeFailure {};
}  // namespace dyvex

void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button in the group that starts at nIDC, or -1.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Attaches the control object to the control the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Also limits the edit to nChars when the controls are filled.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
