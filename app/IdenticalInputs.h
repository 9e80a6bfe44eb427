// The question before comparing two inputs that are the same: equal paths, or two files
// with the same bytes. Asked through the application's prompt, whose "Don't prompt"
// box switches the option "promptIdenticalFile" off.
#pragma once

#include "platform/base/WinTypes.h"

class CAppSettings;

// TRUE when the compare may go on: at once when the option is off (or there are no
// settings); otherwise FALSE when the user does not confirm an identical pair.
BOOL PromptIdenticalInputs(LPCWSTR path1, LPCWSTR path2, CAppSettings* settings);

// Whether two files hold the same bytes (false when either cannot be read).
bool AreFilesBinaryEqual(LPCWSTR path1, LPCWSTR path2);
