/*
 * Works out folder paths as native strings and turns them into wide text only on the way out.
 * KnownFolderNative is the one mapping from a CSIDL value to a path; GetKnownFolderPath converts
 * its result, while SHGetFolderPathW also copies it out, creates the folder on request and reports
 * whether it exists. Nothing is cached, so a changed environment variable or user-dirs.dirs shows
 * on the next call. The executable and current folder come from the system, read into buffers that
 * grow until the answer fits.
 */
#include "platform/base/KnownFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"
#include "platform/base/WinError.h"

namespace {

std::string HomeNative()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    // sysconf gives -1 when it knows no limit; 16384 bytes serve then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    // A missing entry also returns 0, but with found null. pw_dir points into buffer, so it is
    // copied into the result before buffer goes.
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && pw.pw_dir)
        return pw.pw_dir;
    return "/";
}

std::string Trimmed(std::string path)
{
    // Stopping at one character keeps the root: "/home/u//" becomes "/home/u", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string XdgBase(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return Trimmed(value);
    return Trimmed(HomeNative() + "/" + fallbackUnderHome);
}

// The folder a line of user-dirs.dirs gives for the key, whose lines read
// XDG_DESKTOP_DIR="$HOME/Desktop": the value is quoted, may start with $HOME, and
// escapes characters with "\". Empty when the line is not the key's or gives no
// absolute path.
std::string UserDirOfLine(const std::string& line, const std::string& prefix)
{
    std::size_t start = line.find_first_not_of(" \t");
    // The prefix ends in =", so a longer key that begins with the same letters does not match, nor
    // does a line commented out with #.
    if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
        return std::string();
    std::string value;
    bool closed = false;
    for (std::size_t i = start + prefix.size(); i < line.size(); ++i) {
        char c = line[i];
        // The character after a backslash is taken as it is, so \" does not end the value.
        if (c == '\\' && i + 1 < line.size()) {
            value += line[++i];
        } else if (c == '"') {
            closed = true;
            break;
        } else {
            value += c;
        }
    }
    if (!closed)
        return std::string();
    // $HOME counts only as a whole first component. With home /home/u, "$HOME/Desktop" gives
    // "/home/u/Desktop"; "$HOMEX/a" is left alone and then dropped as not absolute.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        value = HomeNative() + value.substr(5);
    return !value.empty() && value[0] == '/' ? Trimmed(value) : std::string();
}

// The first line of user-dirs.dirs that gives the key's folder. Read through the C
// library: the first C++ stream of a process sets up the stream library's locale,
// which costs more than the rest of a small unattended run's start.
std::string UserDir(const char* key)
{
    const std::string path = XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
    FILE* in = std::fopen(path.c_str(), "re");
    if (!in)
        return std::string();
    const std::string prefix = std::string(key) + "=\"";
    char* buffer = nullptr;
    std::size_t capacity = 0;
    std::string found;
    // getline reuses and enlarges the one buffer, which is why it is freed once, after the loop.
    for (ssize_t got; found.empty() && (got = ::getline(&buffer, &capacity, in)) >= 0;) {
        std::string line(buffer, static_cast<std::size_t>(got));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        found = UserDirOfLine(line, prefix);
    }
    std::free(buffer);
    std::fclose(in);
    return found;
}

std::string KnownFolderNative(int csidl)
{
    // The mask drops the creation flag: 0x801c becomes 0x1c, CSIDL_LOCAL_APPDATA.
    switch (csidl & 0xFF) {
    case CSIDL_LOCAL_APPDATA: return XdgBase("XDG_DATA_HOME", ".local/share");
    case CSIDL_APPDATA: return XdgBase("XDG_CONFIG_HOME", ".config");
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: {
        std::string desktop = UserDir("XDG_DESKTOP_DIR");
        return desktop.empty() ? Trimmed(HomeNative() + "/Desktop") : desktop;
    }
    case CSIDL_PERSONAL: {
        std::string documents = UserDir("XDG_DOCUMENTS_DIR");
        return documents.empty() ? Trimmed(HomeNative()) : documents;
    }
    default: return std::string();
    }
}

// Creates every missing folder of the path, the XDG way: private (0700).
bool CreateFolders(const std::string& path)
{
    // Starts at 1 to step over the root slash and treats the end as a separator: "/a/b" makes
    // "/a", then "/a/b".
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            dyvex::SetLastErrorForPath(errno, part);
            return false;
        }
    }
    // mkdir reports EEXIST for a plain file too, so only this check proves that the path is a
    // folder.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyOut(const CString& path, LPWSTR buffer)
{
    // GetLength leaves out the NUL, so a path of exactly MAX_PATH characters is already one too
    // long.
    if (!buffer || path.GetLength() >= MAX_PATH)
        return false;
    std::wmemcpy(buffer, path.GetString(), static_cast<std::size_t>(path.GetLength()) + 1);
    return true;
}

} // namespace

namespace dyvex {

CString GetHomeFolder()
{
    return PathFromNative(Trimmed(HomeNative()));
}

CString GetKnownFolderPath(int csidl)
{
    return PathFromNative(KnownFolderNative(csidl));
}

CString GetExePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return CString();
        // readlink cuts a long target without an error and adds no NUL. A completely filled buffer
        // may therefore hold a cut path, and the read is repeated with twice the room.
        if (static_cast<std::size_t>(n) < buffer.size())
            return PathFromNative(std::string(buffer.data(), static_cast<std::size_t>(n)));
        buffer.resize(buffer.size() * 2);
    }
}

CString GetExeFolder()
{
    return ParentPath(GetExePath());
}

} // namespace dyvex

BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate)
{
    int flags = fCreate ? CSIDL_FLAG_CREATE : 0;
    // S_FALSE counts as success, so a folder that does not exist still gives TRUE.
    HRESULT hr = SHGetFolderPathW(hwnd, csidl | flags, nullptr, SHGFP_TYPE_CURRENT, pszPath);
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath)
{
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = L'\0';
    std::string path = KnownFolderNative(csidl);
    if (path.empty())
        return E_INVALIDARG;
    if (!CopyOut(dyvex::PathFromNative(path), pszPath)) {
        pszPath[0] = L'\0';
        return E_FAIL;
    }
    // Creation comes after the copy, so when it fails the path is still in pszPath.
    if ((csidl & CSIDL_FLAG_CREATE) && !CreateFolders(path))
        return E_FAIL;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? S_OK : S_FALSE;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer)
{
    std::vector<char> cwd(4096);
    while (!getcwd(cwd.data(), cwd.size())) {
        if (errno != ERANGE) {
            SetLastErrorFromErrno();
            return 0;
        }
        cwd.resize(cwd.size() * 2);
    }
    CString path = dyvex::PathFromNative(cwd.data());
    DWORD length = static_cast<DWORD>(path.GetLength());
    // For "/tmp" the length is 4: a buffer of 5 is filled and 4 returned, a buffer of 4 is left
    // untouched and 5 returned.
    if (!lpBuffer || length + 1 > nBufferLength)
        return length + 1;
    std::wmemcpy(lpBuffer, path.GetString(), length + 1);
    return length;
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName)
{
    std::string path = dyvex::PathToNative(lpPathName);
    if (path.empty() || chdir(path.c_str()) != 0) {
        // With an empty path chdir was not called and errno means nothing, hence ENOENT.
        dyvex::SetLastErrorForPath(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    return TRUE;
}
