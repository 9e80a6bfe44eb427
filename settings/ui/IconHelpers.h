// Icons of the program's own resources.
#pragma once

#include "platform/base/WinTypes.h"

// The icon resource of that id from the current resource module, as a new image of the
// given size: the height is the width when 0, and a width of 0 gives the system's
// default icon size. Null when the module has no such icon. The caller destroys it.
HICON LoadIconResource(UINT nId, int nWidth, int nHeight = 0);
