/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate. UpdateData builds a CDataExchange and calls DoDataExchange, whose DDX_ calls
 * fetch a control through PrepareCtrl or PrepareEditCtrl and copy its value. The DDV_ checks and
 * Fail work on the control remembered by the last such call, so a check belongs directly after the
 * DDX_ call for its value. A failure shows its message, returns the focus and throws, which ends
 * the pass and makes UpdateData return FALSE.
 */
#include "platform/ui/dialogs/DataExchange.h"

#include <cwchar>
#include <cwctype>

#include "platform/base/DdxTexts.h"
#include "platform/base/StringUtil.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/dialogs/DialogManager.h"
#include "platform/ui/qt/ControlHost.h"

using dyvex::ui::ParseDialogInt;

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
{
}

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND hwnd = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    m_hWndLastControl = hwnd;
    m_bEditLastControl = FALSE;
    return hwnd;
}

// The flag is set after PrepareCtrl because that call clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hwnd = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hwnd;
}

void CDataExchange::Fail()
{
    // The control is tested again because FailWith shows a message box before this runs, and the
    // window may have gone meanwhile.
    if (m_bSaveAndValidate && m_hWndLastControl && IsWindow(m_hWndLastControl)) {
        dyvex::ui::GotoDlgControl(m_hWndLastControl);
        // Selects the whole text, so that typing replaces the rejected entry.
        if (m_bEditLastControl)
            SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Thrown in both directions; FailWith is declared noreturn and relies on this.
    throw dyvex::DataExchangeFailure{};
}

namespace {

CString TextOf(HWND hwnd)
{
    CString text;
    if (hwnd)
        CWnd::FromHandle(hwnd)->GetWindowText(text);
    return text;
}

[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// One routine serves int, long and UINT through long long, which holds the full range of a 32-bit
// UINT: 4294967295 is written as such and not as -1. When parsing fails, FailWith throws before
// value is assigned, so the caller's variable keeps its old content.
void ExchangeInteger(CDataExchange* pDX, int nIDC, long long& value, bool isSigned)
{
    HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        wchar_t buf[32];
        if (isSigned)
            swprintf(buf, 32, L"%lld", value);
        else
            swprintf(buf, 32, L"%llu", static_cast<unsigned long long>(value));
        SetWindowTextW(hwnd, buf);
        return;
    }
    long long parsed = 0;
    if (!ParseDialogInt(TextOf(hwnd), isSigned, &parsed))
        FailWith(pDX, isSigned ? dyvex::kDdxParseInt : dyvex::kDdxParseUInt);
    value = parsed;
}

CString Number(long long v)
{
    // The longest result, -9223372036854775808, takes 20 characters and a terminator, so 32 are
    // enough.
    wchar_t buf[32];
    swprintf(buf, 32, L"%lld", v);
    return buf;
}

void FailRange(CDataExchange* pDX, long long minVal, long long maxVal)
{
    FailWith(pDX, dyvex::FormatMessagePlaceholders(dyvex::kDdxIntRange,
                                                   {Number(minVal).GetString(), Number(maxVal).GetString()}));
}

bool IsRadio(HWND hwnd)
{
    dyvex::ui::WindowRecord* r = dyvex::ui::Record(hwnd);
    // The style's low bits mean a button kind only for the button class, so the window procedure
    // is compared before they are read.
    if (r == nullptr || r->wndClass == nullptr || r->wndClass->proc != &dyvex::ui::ButtonProc)
        return false;
    const UINT kind = r->style & BS_TYPEMASK;
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    long long v = value;
    ExchangeInteger(pDX, nIDC, v, true);
    value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    long long v = value;
    ExchangeInteger(pDX, nIDC, v, true);
    value = static_cast<long>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    long long v = value;
    ExchangeInteger(pDX, nIDC, v, false);
    value = static_cast<UINT>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (!pDX->m_bSaveAndValidate) {
        wchar_t buf[64];
        // Fifteen significant digits keep 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        swprintf(buf, 64, L"%.15g", value);
        SetWindowTextW(hwnd, buf);
        return;
    }
    const CString text = TextOf(hwnd);
    const wchar_t* p = text.GetString();
    while (iswspace(static_cast<wint_t>(*p)))
        ++p;
    wchar_t* end = nullptr;
    const double parsed = wcstod(p, &end);
    // No number was read: the text is empty, blank or starts with something else.
    if (end == p)
        FailWith(pDX, dyvex::kDdxParseReal);
    while (iswspace(static_cast<wint_t>(*end)))
        ++end;
    // Only blanks may follow the number: "12 " gives 12, while "12abc" stops at the a and fails.
    if (*end != 0)
        FailWith(pDX, dyvex::kDdxParseReal);
    value = parsed;
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hwnd = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(hwnd);
    else
        SetWindowTextW(hwnd, value);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(hwnd, BM_GETCHECK, 0, 0));
    else
        SendMessageW(hwnd, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The value is the position among the radio buttons of the group that GroupMembers returns for
// nIDC. With three buttons and the second checked, saving gives 1; loading 1 checks the second and
// clears the others, and loading -1 clears them all.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND first = pDX->PrepareCtrl(nIDC);
    // Stays -1 when no button is checked; the value < 0 test below then lets the first checked
    // button win.
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND hwnd : dyvex::ui::GroupMembers(first)) {
        // Other controls in the group are passed over without advancing index, so they don't shift
        // the numbering.
        if (!IsRadio(hwnd))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                value = index;
        } else {
            SendMessageW(hwnd, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
    else
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(hwnd);
        return;
    }
    // The first item the value begins, or the value itself in the edit.
    if (SendMessageW(hwnd, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
        CB_ERR)
        SetWindowTextW(hwnd, value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
    else
        SendMessageW(hwnd, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(hwnd, TBM_GETPOS, 0, 0));
    else
        SendMessageW(hwnd, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control is attached once, in whichever direction comes first; later passes return here and
    // leave the remembered last control unchanged.
    if (rControl.m_hWnd != nullptr)
        return;
    HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (hwnd)
        rControl.SubclassWindow(hwnd);
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (!pDX->m_bSaveAndValidate) {
        // When loading, the limit is set in the edit itself, so this must follow the DDX_Text of
        // the same control.
        if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
            SendMessageW(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
        return;
    }
    // A length equal to nChars passes: with 10, ten characters are accepted and eleven fail.
    if (value.GetLength() > nChars)
        FailWith(pDX, dyvex::FormatMessagePlaceholders(dyvex::kDdxStringSize, {Number(nChars).GetString()}));
}

// Both bounds are allowed: for 1 to 100, 0 and 101 fail. Values being loaded aren't checked.
// DDX_Text has already stored the number by then, so after a failure the variable holds the
// rejected value.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailRange(pDX, minVal, maxVal);
}

void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailRange(pDX, minVal, maxVal);
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailRange(pDX, minVal, maxVal);
}

// ---- The exchange members of CWnd ------------------------------------------------------------

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    // Only the exchange failure is turned into FALSE; other exceptions pass through to the caller.
    // Variables saved before the failing control keep their new values, since nothing is rolled
    // back.
    try {
        DoDataExchange(&dx);
    } catch (const dyvex::DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}
