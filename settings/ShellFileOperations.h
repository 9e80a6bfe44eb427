// Deleting, copying and moving lists of files through the shell's file operations, with
// the confirmations the user asked for in the options. Lists are double-NUL terminated.
// User-interface thread only: the operations are modal for the owner window.
#pragma once

#include "platform/base/WinTypes.h"

// What is added to the caller's flags when the matching confirmation option is off: no
// progress, no confirmation, no question before making a folder, no error display.
constexpr UINT kSilentFileOperationFlags = 0x614;

// One delete request over the list with the caller's flags (FOF_ALLOWUNDO sends the
// files to the trash); silent when "GeneralConfirmDeleteFile" is off. 1 when the shell
// reports success, else 0.
int DeleteFiles(LPCWSTR files, HWND owner, UINT flags);

// One copy request, or one move request with move set; silent when
// "GeneralConfirmOverwriteFile" is off. 1 when the shell reports success, else 0.
int CopyOrMoveFiles(LPCWSTR sources, LPCWSTR targets, HWND owner, UINT flags, bool move);
