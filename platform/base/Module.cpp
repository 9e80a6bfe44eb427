#include "platform/base/Module.h"

#include <cwchar>

#include "platform/base/KnownFolders.h"
#include "platform/base/WinError.h"

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize)
{
    if (hModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    CString path = dyvex::GetExePath();
    if (path.IsEmpty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    DWORD length = static_cast<DWORD>(path.GetLength());
    if (length + 1 > nSize) {
        std::wmemcpy(lpFilename, path.GetString(), nSize - 1);
        lpFilename[nSize - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::wmemcpy(lpFilename, path.GetString(), length + 1);
    SetLastError(ERROR_SUCCESS);
    return length;
}
