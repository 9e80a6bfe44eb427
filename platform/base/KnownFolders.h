// The user's folders, the program's folder and the current folder, found the way a
// Linux desktop finds them: the XDG base directories, user-dirs.dirs, /proc/self/exe.
// Paths come without a trailing separator and never with a drive letter.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_FLAG_CREATE 0x8000
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// CSIDL_LOCAL_APPDATA is $XDG_DATA_HOME (default ~/.local/share); CSIDL_APPDATA is
// $XDG_CONFIG_HOME (default ~/.config); CSIDL_DESKTOP and CSIDL_DESKTOPDIRECTORY are
// XDG_DESKTOP_DIR from user-dirs.dirs, else ~/Desktop; CSIDL_PERSONAL is
// XDG_DOCUMENTS_DIR, else the home folder. A variable that is not an absolute path is
// ignored, as the XDG rules say. The folder need not exist unless creation is asked
// for. pszPath holds MAX_PATH characters; a longer path fails rather than overrun it.
BOOL SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);
// S_OK, S_FALSE when the folder does not exist (the path is still given), E_INVALIDARG
// for a folder we do not know, E_FAIL when the path does not fit MAX_PATH.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// Length without the NUL, or the size needed with it when the buffer is too small.
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);

namespace dyvex {

// $HOME, or the password database's home when it is unset.
CString GetHomeFolder();
// The folder a CSIDL value stands for (flags ignored), or empty for one we do not know.
CString GetKnownFolderPath(int csidl);
// The running executable, and the folder it lies in.
CString GetExePath();
CString GetExeFolder();

} // namespace dyvex
