/*
 * Switches a layered dialog between two alpha values as the cursor enters and leaves it.
 * OnInitDialog sets the first value, and each idle update compares the cursor's position with
 * m_bCursorInside and acts only on a change. The function that applies the alpha is one pointer
 * shared by all these dialogs and is fetched anew for each use.
 */
#include "controls/DialogTransparent.h"

#include <algorithm>

#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/ui/core/LayeredWindow.h"

namespace {
dyvex::SetLayeredWindowAttributesFn g_layeredProc = &::SetLayeredWindowAttributes;
} // namespace

namespace dyvex {
SetLayeredWindowAttributesFn GetLayeredWindowAttributesProc() { return g_layeredProc; }
void SetLayeredWindowAttributesProc(SetLayeredWindowAttributesFn proc) { g_layeredProc = proc; }
} // namespace dyvex

IMPLEMENT_DYNAMIC(CDialogTransparent, CDialog)

BEGIN_MESSAGE_MAP(CDialogTransparent, CDialog)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDialogTransparent::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CDialogTransparent::CDialogTransparent(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

BYTE CDialogTransparent::AlphaOf(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // 80 per cent gives 204; 50 per cent gives 127.5 and so 127.
    return static_cast<BYTE>(static_cast<int>(percent / 100.0 * 255.0));
}

dyvex::SetLayeredWindowAttributesFn CDialogTransparent::IsTransparencyEnabled()
{
    return dyvex::GetLayeredWindowAttributesProc();
}

int CDialogTransparent::GetTransparency() { return 80; }

BOOL CDialogTransparent::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The style has to come first: the system refuses an alpha for a window that is not layered.
    ModifyStyleEx(0, WS_EX_LAYERED);
    // Translucent from the start, even with the cursor over it: the first idle update
    // that finds the cursor inside makes it opaque.
    if (auto proc = IsTransparencyEnabled())
        proc(m_hWnd, 0, AlphaOf(GetTransparency()), LWA_ALPHA);
    return TRUE;
}

LRESULT CDialogTransparent::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    if (!IsWindowVisible())
        return 0;
    POINT cursor{};
    ::GetCursorPos(&cursor);
    CRect window;
    GetWindowRect(&window);
    const bool inside = window.PtInRect(CPoint(cursor.x, cursor.y)) != FALSE;
    if (inside && !m_bCursorInside) {
        m_bCursorInside = 1;
        if (auto proc = IsTransparencyEnabled())
            proc(m_hWnd, 0, 255, LWA_ALPHA);
    } else if (!inside && m_bCursorInside) {
        m_bCursorInside = 0;
        // GetTransparency is asked again at each exit, so a changed percentage takes effect the
        // next time the cursor leaves.
        if (auto proc = IsTransparencyEnabled())
            proc(m_hWnd, 0, AlphaOf(GetTransparency()), LWA_ALPHA);
    }
    return 0;
}
