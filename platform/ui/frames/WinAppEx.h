// CWinAppEx: the application with a workspace, the part of its profile that holds the
// window layout (under <application key>\Workspace). Cleaning the workspace deletes that
// key only, so the rest of the profile survives.
#pragma once

#include <memory>

#include "platform/ui/core/WinApp.h"

class CContextMenuManager;
class CKeyboardManager;

class CWinAppEx : public CWinApp {
    DECLARE_DYNAMIC(CWinAppEx)
public:
    explicit CWinAppEx(BOOL bResourceSmartUpdate = FALSE, LPCTSTR lpszAppName = nullptr);

    // The section of the workspace, "Workspace" by default.
    void SetRegistryBase(LPCTSTR lpszSectionName = nullptr);
    CString GetRegistryBase() const { return m_strRegSection; }

    int GetInt(LPCTSTR lpszEntry, int nDefault = 0);
    CString GetString(LPCTSTR lpszEntry, LPCTSTR lpszDefault = L"");
    BOOL GetBinary(LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteInt(LPCTSTR lpszEntry, int nValue);
    BOOL WriteString(LPCTSTR lpszEntry, LPCTSTR lpszVal);
    BOOL WriteBinary(LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    // Deletes the workspace key and everything under it.
    BOOL CleanState(LPCTSTR lpszSectionName = nullptr);

    // The window layout of a main frame with docking panes (frames/WorkspaceState.cpp):
    // each pane's edge, size, visibility, auto-hide and floating state, and which of
    // the frame's bars are shown, under the workspace section.
    virtual BOOL LoadState(CWnd* pFrame, LPCTSTR lpszSectionName = nullptr);
    virtual BOOL SaveState(CWnd* pFrame, LPCTSTR lpszSectionName = nullptr);
    void SetTooltipParams(UINT, void* = nullptr) {}
    BOOL InitContextMenuManager() { return TRUE; }
    BOOL InitShellManager() { return TRUE; }
    BOOL InitTooltipManager() { return TRUE; }
    BOOL InitKeyboardManager() { return TRUE; }
    // The application's context-menu and keyboard managers, made on first use.
    CContextMenuManager* GetContextMenuManager();
    CKeyboardManager* GetKeyboardManager();

protected:
    CString m_strRegSection = L"Workspace";
    std::shared_ptr<CContextMenuManager> m_pContextMenuManager;
    std::shared_ptr<CKeyboardManager> m_pKeyboardManager;
};
