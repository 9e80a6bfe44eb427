/*
 * Turns a command's accelerator into display text such as "Ctrl+S" by searching the frame's
 * accelerator table. FindDefaultAccelerator adds the modifiers and KeyName supplies the key
 * itself. The application creates the manager on first use and keeps it.
 */
#include "platform/ui/frames/KeyboardManager.h"

#include <memory>

#include "platform/base/Accel.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/WinAppEx.h"

IMPLEMENT_DYNAMIC(CKeyboardManager, CObject)

namespace {

CString KeyName(WORD key, bool virtualKey)
{
    if (!virtualKey)
        return CString(static_cast<wchar_t>(key), 1);
    // Virtual-key codes of digits and letters equal their character codes, so they convert
    // directly.
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return CString(static_cast<wchar_t>(key), 1);
    if (key >= VK_F1 && key <= VK_F24) {
        CString name;
        // VK_F5 is four above VK_F1, which gives "F5".
        name.Format(L"F%d", key - VK_F1 + 1);
        return name;
    }
    switch (key) {
    case VK_DELETE: return L"Del";
    case VK_INSERT: return L"Ins";
    case VK_BACK: return L"Backspace";
    case VK_RETURN: return L"Enter";
    case VK_ESCAPE: return L"Esc";
    case VK_TAB: return L"Tab";
    case VK_SPACE: return L"Space";
    case VK_HOME: return L"Home";
    case VK_END: return L"End";
    case VK_PRIOR: return L"PgUp";
    case VK_NEXT: return L"PgDn";
    case VK_LEFT: return L"Left";
    case VK_RIGHT: return L"Right";
    case VK_UP: return L"Up";
    case VK_DOWN: return L"Down";
    default: {
        CString name;
        // A key without a name here still gets a visible text, its code in decimal.
        name.Format(L"#%d", static_cast<int>(key));
        return name;
    }
    }
}

}  // namespace

CKeyboardManager::CKeyboardManager() = default;

BOOL CKeyboardManager::FindDefaultAccelerator(UINT uiCmd, CString& str, CFrameWnd* pWndFrame, BOOL)
{
    // Emptied first, so a failed search never leaves old text with the caller.
    str.Empty();
    if (pWndFrame == nullptr || pWndFrame->m_hAccelTable == nullptr)
        return FALSE;
    for (const ACCEL& accel : dyvex::AcceleratorEntries(pWndFrame->m_hAccelTable)) {
        // The first entry in table order wins when a command has several keys. Control, Shift and
        // S give "Ctrl+Shift+S".
        if (accel.cmd != uiCmd)
            continue;
        if (accel.fVirt & FCONTROL)
            str += L"Ctrl+";
        if (accel.fVirt & FSHIFT)
            str += L"Shift+";
        if (accel.fVirt & FALT)
            str += L"Alt+";
        str += KeyName(accel.key, (accel.fVirt & FVIRTKEY) != 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CKeyboardManager::IsKeyPrintable(UINT nChar)
{
    // Excludes the control characters below the space, and the delete character.
    return nChar >= 0x20 && nChar != 0x7F;
}

BOOL CKeyboardManager::LoadState(LPCTSTR, CFrameWnd*)
{
    return TRUE;
}

BOOL CKeyboardManager::SaveState(LPCTSTR, CFrameWnd*)
{
    return TRUE;
}

CKeyboardManager* CWinAppEx::GetKeyboardManager()
{
    // The caller borrows the pointer; the application's shared pointer keeps the object alive.
    if (!m_pKeyboardManager)
        m_pKeyboardManager = std::make_shared<CKeyboardManager>();
    return m_pKeyboardManager.get();
}
