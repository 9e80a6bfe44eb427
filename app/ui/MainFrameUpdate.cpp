// The main frame's part of the update check: the download on a worker at most once a
// day, and the cached file read on the user-interface thread once it arrived.
#include "app/ui/MainFrame.h"
#include "app/ui/StartView.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"

namespace {

// Built on first use and shared by the setter, the getter and StartUpdateCheck. It stays empty
// until SetUpdateAddress is called, and an empty address keeps the check from running.
CString& UpdateAddress()
{
    static CString address;
    return address;
}

CString PadFilePath()
{
    CAppPaths* paths = GetAppPaths();
    return paths ? paths->GetPadFilePath() : CString();
}

} // namespace

void CMainFrame::SetUpdateAddress(const CString& url)
{
    UpdateAddress() = url;
}

CString CMainFrame::GetUpdateAddress()
{
    return UpdateAddress();
}

void CMainFrame::StartUpdateCheck()
{
    CAppSettings* settings = GetAppSettings();
    if (!settings || UpdateAddress().IsEmpty() || m_Run.IsOutputMode())
        return;
    const std::time_t now = std::time(nullptr);
    if (!dyvex::update::IsCheckDue(settings->CheckNewVersion != 0,
                                   dyvex::update::ParseCheckTime(settings->TimeCheckPadFile), now))
        return;
    // Noted before the path test and the download, so an attempt that fails counts too and the
    // next one waits until the check is due again.
    settings->TimeCheckPadFile = dyvex::update::FormatCheckTime(now);
    const CString target = PadFilePath();
    if (target.IsEmpty())
        return;
    if (!m_pPadDownload)
        m_pPadDownload = std::make_unique<dyvex::update::CPadDownload>();
    HWND window = m_hWnd;
    // The callback takes the window handle by value and just posts, so the file is read later, in
    // OnPadDownloaded on the window's own thread.
    m_pPadDownload->Start(UpdateAddress(), target, [window](bool written) {
        ::PostMessage(window, ID_MSG_PAD_DOWNLOADED, written ? 1 : 0, 0);
    });
}

LRESULT CMainFrame::OnPadDownloaded(WPARAM written, LPARAM)
{
    // Joined after a failed download too, and before the file is read.
    if (m_pPadDownload)
        m_pPadDownload->Join();
    if (written)
        ShowUpdateInfo();
    return 0;
}

int CMainFrame::ShowUpdateInfo()
{
    dyvex::update::TUpdateInfo info;
    const std::time_t before = m_PadFileTime;
    dyvex::update::ReadUpdateInfo(PadFilePath(), m_PadFileTime, info);
    // ReadUpdateInfo moves m_PadFileTime when it reads a new file, so an equal time means there is
    // nothing new to show.
    if (m_PadFileTime == before)
        return 0; // missing, or shown already
    UpdateAvailable = info.available ? 1 : 0;
    if (info.available) {
        UpdateUrl = info.url;
        UpdateText = info.text;
    }
    for (CVxMDIChildWndEx* start : GetChildrenOfKind(kChildStart))
        if (auto* view = dynamic_cast<CStartView*>(start->GetActiveView()))
            view->ShowUpdateLink();
    return UpdateAvailable;
}
