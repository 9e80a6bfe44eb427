// Module file names. Only the executable itself (a null module) is known so far;
// modules that register themselves extend GetModuleFileNameW here.
#pragma once

#include "platform/base/WinTypes.h"

// Copies the path and returns its length. A buffer that is too small receives as much
// as fits with a NUL, and the call returns nSize with ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
