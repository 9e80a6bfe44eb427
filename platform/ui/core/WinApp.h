// CWinApp: the application object. This is its core: the instance hooks, the loop with
// idle processing and pre-translation. Command lines, profiles and document templates
// come with the frames.
#pragma once

#include <memory>

#include "platform/base/CmdTarget.h"
#include "platform/base/RegistryProfile.h"
#include "platform/base/String.h"
#include "platform/ui/core/Wnd.h"

class CDocManager;
class CDocTemplate;
class CDocument;

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    // The message loop until WM_QUIT, then ExitInstance; its result is the exit code.
    virtual int Run();
    // Called when the queue is empty, with 0 after input or a posted message and one
    // more each time it returned TRUE. The default updates the main window's
    // commands (WM_IDLEUPDATECMDUI to it and its descendants) at 0.
    virtual BOOL OnIdle(LONG lCount);
    virtual int ExitInstance();
    // Offers the message to the target window and its parents (owners for popups), up
    // to the main window; TRUE stops it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // Documents and their templates (docview/WinAppDocs.cpp). The application owns the
    // templates it is given.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    int GetOpenDocumentCount() const;
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    // Asks every modified document; FALSE when one answered Cancel.
    virtual BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);
    // ID_FILE_NEW: a new document of the first template.
    void OnFileNew();
    void OnAppExit();
    CDocManager* m_pDocManager = nullptr;

    // The profile under HKEY_CURRENT_USER\Software\<company>\<application>.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCTSTR lpszSection);
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

private:
    CString m_appName;
    CString m_registryKey;
    dyvex::RegistryProfile m_profile;
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

namespace dyvex::ui {
// The walk of PreTranslateMessage from the target window up through its parents and
// owners; hWndStop ends it (after asking that window).
BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
}  // namespace dyvex::ui
