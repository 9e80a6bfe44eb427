// CKeyboardManager: the keys of the commands are the frames' accelerator tables; this
// only answers what the toolbars and menus ask of it. Key customisation is not offered.
#pragma once

#include "platform/base/Object.h"
#include "platform/base/String.h"

class CFrameWnd;

class CKeyboardManager : public CObject {
    DECLARE_DYNAMIC(CKeyboardManager)
public:
    CKeyboardManager();
    // The label of the key that runs uiCmd in the frame's table ("Ctrl+S"); FALSE when
    // the command has none.
    static BOOL FindDefaultAccelerator(UINT uiCmd, CString& str, CFrameWnd* pWndFrame, BOOL bIsDefaultFrame);
    static BOOL IsKeyPrintable(UINT nChar);
    BOOL LoadState(LPCTSTR lpszProfileName = nullptr, CFrameWnd* pDefaultFrame = nullptr);
    BOOL SaveState(LPCTSTR lpszProfileName = nullptr, CFrameWnd* pDefaultFrame = nullptr);
    void ResetAll() {}
};
