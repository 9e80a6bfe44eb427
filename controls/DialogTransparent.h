// CDialogTransparent: the base of the modeless tool dialogs (find and replace, the
// merge and go-to dialogs, the whole-line and snapshot windows). The dialog is a
// layered window: opaque while the mouse cursor is over it and translucent, at the
// percentage the dialog class chooses, while the cursor is elsewhere, so that it does
// not hide the text under it. The change follows the cursor on idle updates.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/dialogs/Dialog.h"

namespace dyvex {
// The function that sets a layered window's alpha. The main frame installs what the
// system offers at start-up; null leaves every such dialog opaque. Until then it is the
// platform's own function.
using SetLayeredWindowAttributesFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
SetLayeredWindowAttributesFn GetLayeredWindowAttributesProc();
void SetLayeredWindowAttributesProc(SetLayeredWindowAttributesFn proc);
} // namespace dyvex

class CDialogTransparent : public CDialog {
    DECLARE_DYNAMIC(CDialogTransparent)
public:
    CDialogTransparent() = default;
    explicit CDialogTransparent(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    // The function that applies the alpha, null when the system has none.
    virtual dyvex::SetLayeredWindowAttributesFn IsTransparencyEnabled();
    // The opacity in per cent while the cursor is outside the dialog.
    virtual int GetTransparency();

    bool IsCursorInside() const { return m_bCursorInside != 0; }
    // percent / 100 × 255, truncated; the percentage is held to 0..100.
    static BYTE AlphaOf(int percent);

protected:
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_bCursorInside = 0;
};
