#include "settings/AppPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "platform/base/CharClass.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/UiHooks.h"

namespace {

std::atomic<CAppPaths*> g_appPaths{nullptr};

// The name of the per-user data folder and the options file in it.
constexpr const wchar_t* kDataFolderName = L"Dyvex";
constexpr const wchar_t* kSettingsFileName = L"Dyvex_2_0.ini";
constexpr const wchar_t* kPadFileName = L"pad_file.xml";

// Creates every missing level of the folder; the levels we create are private to the
// user, as the data folder holds the user's settings and history.
bool MakeFolderTree(const std::string& path)
{
    if (path.empty())
        return false;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        std::string level = path.substr(0, pos);
        if (level.empty())
            continue;
        if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

CAppPaths* GetAppPaths() { return g_appPaths.load(); }
void SetAppPaths(CAppPaths* paths) { g_appPaths.store(paths); }

CAppPaths::CAppPaths() { Init(); }

CString CAppPaths::WithTrailingSeparator(const CString& folder)
{
    if (folder.IsEmpty())
        return folder;
    wchar_t last = folder[folder.GetLength() - 1];
    if (last == L'/')
        return folder;
    return folder + L"/";
}

CString CAppPaths::ProgramFolderOf(const CString& programPath)
{
    CString path = programPath;
    if (!path.IsEmpty())
        path.SetAt(0, CharClass::ToUpper(path[0]));
    const int cut = path.ReverseFind(L'/');
    if (cut < 0)
        return CString();
    return path.Left(cut + 1);
}

void CAppPaths::Init()
{
    m_VScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    m_VScrollArrowHeight = GetSystemMetrics(SM_CYVSCROLL);

    m_LocalAppDataFolder = dyvex::GetKnownFolderPath(CSIDL_LOCAL_APPDATA);
    m_DataFolder.Empty();
    if (!m_LocalAppDataFolder.IsEmpty()) {
        m_LocalAppDataFolder = WithTrailingSeparator(m_LocalAppDataFolder);
        m_DataFolder = m_LocalAppDataFolder + kDataFolderName;
    }

    m_ExeFolder = ProgramFolderOf(dyvex::GetExePath());
}

CString CAppPaths::GetTempFolder() const
{
    // Every temporary file of the program lands in the process's private folder.
    return WithTrailingSeparator(dyvex::GetPrivateTempFolder());
}

BOOL CAppPaths::EnsureDataFolder() const
{
    return MakeFolderTree(dyvex::PathToNative(m_DataFolder));
}

CString CAppPaths::GetSettingsFilePath() const
{
    if (m_DataFolder.IsEmpty())
        return CString();
    EnsureDataFolder();
    CString path = m_DataFolder + L"/" + kSettingsFileName;
    std::string native = dyvex::PathToNative(path);
    // An empty file on the first run; an existing one is never touched.
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    return path;
}

CString CAppPaths::GetPadFilePath() const
{
    if (m_DataFolder.IsEmpty())
        return CString();
    EnsureDataFolder();
    return m_DataFolder + L"/" + kPadFileName;
}
