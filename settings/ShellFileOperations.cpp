/*
 * Turns a delete, copy or move request into one SHFileOperationW call: each entry point looks up
 * its own confirmation option, adds the silent flags to the caller's when it is off, and hands
 * over to one shared helper.
 */
#include "settings/ShellFileOperations.h"

#include "platform/base/FileOperation.h"
#include "settings/AppSettings.h"

namespace {

// With no settings object installed the options are at their defaults: confirm.
bool OptionOn(int CAppSettings::*option)
{
    const CAppSettings* settings = GetAppSettings();
    return !settings || settings->*option != 0;
}

int RunFileOperation(UINT operation, LPCWSTR sources, LPCWSTR targets, HWND owner, UINT flags)
{
    // A null or empty list does not reach the shell and gives the same 0 as a failed operation.
    if (!sources || !*sources)
        return 0;
    SHFILEOPSTRUCTW request{};
    request.hwnd = owner;
    request.wFunc = operation;
    request.pFrom = sources;
    request.pTo = targets;
    request.fFlags = static_cast<FILEOP_FLAGS>(flags);
    // The shell call returns zero on success, so the test turns it into 1.
    return SHFileOperationW(&request) == 0 ? 1 : 0;
}

} // namespace

int DeleteFiles(LPCWSTR files, HWND owner, UINT flags)
{
    if (!OptionOn(&CAppSettings::GeneralConfirmDeleteFile))
        flags |= kSilentFileOperationFlags;
    return RunFileOperation(FO_DELETE, files, nullptr, owner, flags);
}

int CopyOrMoveFiles(LPCWSTR sources, LPCWSTR targets, HWND owner, UINT flags, bool move)
{
    if (!OptionOn(&CAppSettings::GeneralConfirmOverwriteFile))
        flags |= kSilentFileOperationFlags;
    return RunFileOperation(move ? FO_MOVE : FO_COPY, sources, targets, owner, flags);
}
