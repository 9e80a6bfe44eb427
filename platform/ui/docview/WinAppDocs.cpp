// The application's documents and profile: the members of CWinApp that need the
// document templates and the registry.
#include "platform/base/UiHooks.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/docview/DocTemplates.h"

// The manager is made with the first template. Until then the members below find it null and
// answer as an application without documents: no position, a count of 0, nothing opened.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (m_pDocManager == nullptr)
        m_pDocManager = new CDocManager;
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    if (m_pDocManager == nullptr) {
        // Clearing the position ends a caller's loop that runs while pos is not null.
        pos = nullptr;
        return nullptr;
    }
    return m_pDocManager->GetNextDocTemplate(pos);
}

int CWinApp::GetOpenDocumentCount() const
{
    return m_pDocManager ? m_pDocManager->GetOpenDocumentCount() : 0;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

// TRUE means the caller may go on; without a manager there is nothing to save.
BOOL CWinApp::SaveAllModified()
{
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

// Uses the first template only and offers no choice between several. The null file name asks it
// for a new document.
void CWinApp::OnFileNew()
{
    POSITION pos = GetFirstDocTemplatePosition();
    if (CDocTemplate* tmpl = GetNextDocTemplate(pos))
        tmpl->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit()
{
    // WM_CLOSE is sent rather than the window destroyed, so the main window's own close handling
    // runs, as in CMDIFrameWndEx::OnClose, which saves the state first.
    if (m_pMainWnd && IsWindow(m_pMainWnd->m_hWnd))
        m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : L"";
    // Points into m_registryKey's buffer, so it has to be fetched again whenever that string
    // changes. A null key gives an empty string here, not a null pointer.
    m_pszRegistryKey = m_registryKey.GetString();
    m_pszProfileName = m_pszAppName;
    // The profile receives the null key as it came, and GetAppName stands in when no application
    // name is set; m_pszProfileName stays null in that case.
    m_profile.SetRegistryKey(lpszRegistryKey, m_pszAppName ? m_pszAppName : dyvex::GetAppName().GetString());
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key.GetString());
}

// This and the profile members below pass straight through to m_profile, and nothing is cached
// here.
HKEY CWinApp::GetAppRegistryKey()
{
    return m_profile.GetAppRegistryKey();
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection)
{
    return m_profile.GetSectionKey(lpszSection);
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    return m_profile.GetProfileInt(lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    return m_profile.GetProfileString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes)
{
    return m_profile.GetProfileBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    return m_profile.WriteProfileInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    return m_profile.WriteProfileString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes)
{
    return m_profile.WriteProfileBinary(lpszSection, lpszEntry, pData, nBytes);
}
