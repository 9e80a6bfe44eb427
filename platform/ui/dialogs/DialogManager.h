// The dialog manager: keyboard navigation in a dialog (Tab and Shift+Tab over
// WS_TABSTOP controls in template order, arrows within a WS_GROUP group, Return to the
// focused or default push button, Escape to IDCANCEL, Alt+mnemonic, or the bare letter
// where the focus takes no characters), the default button, and the
// dialog-item helpers. Our own focus chain throughout; Qt's is never used.
#pragma once

#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
// Handles the navigation keys of a message for the dialog; TRUE when it took it.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg);

LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString);
UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax);
// The text read as an integer (signed or not); *lpTranslated FALSE when it is none.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned);
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned);
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck);
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton);
// Checks nIDCheckButton and unchecks the other buttons from nIDFirstButton to nIDLastButton.
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

namespace dyvex::ui {
// Focus to a control as the keyboard moves it there: an edit's text is selected.
void GotoDlgControl(HWND hCtl);
// The child of hDlg that is or contains hwnd; null when hwnd is outside.
HWND DirectChildOf(HWND hDlg, HWND hwnd);
// Parsing for GetDlgItemInt and the data exchange: blanks around a sign and digits.
bool ParseDialogInt(const CString& text, bool isSigned, long long* value);
// The mnemonic of a control text, upper-cased: the character after the first single
// "&" ("&&" is a literal ampersand); 0 when there is none.
wchar_t MnemonicOf(const CString& text);
}  // namespace dyvex::ui
