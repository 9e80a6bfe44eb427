// CCommonDialog: the base of the file, folder, colour and font dialogs. Each is asked of
// the responders first (platform/base/Responder.h), so tests and unattended runs answer
// it; only when none answers is a real Qt dialog shown, modal over the owner's window.
#pragma once

#include "platform/ui/dialogs/Dialog.h"

// CommDlgExtendedError
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002

class CCommonDialog : public CDialog {
    DECLARE_DYNAMIC(CCommonDialog)
public:
    explicit CCommonDialog(CWnd* pParentWnd = nullptr);
    void OnOK() override;
    void OnCancel() override;

protected:
    // The owner for a real dialog and for the request: the given parent's top-level
    // window, else the application's main window.
    HWND OwnerHwnd() const;
};

// The error of the last common dialog that failed on this thread; 0 after a cancel.
DWORD CommDlgExtendedError();

namespace dyvex::ui {
void SetCommDlgError(DWORD error);
}
