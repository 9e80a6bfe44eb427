/*
 * Settles zero sizes before loading: 0 by 0 becomes the system icon size, 0 by 20 the system width
 * by 20, 32 by 0 becomes 32 by 32.
 */
#include "settings/ui/IconHelpers.h"

#include "platform/base/Module.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/Icons.h"

HICON LoadIconResource(UINT nId, int nWidth, int nHeight)
{
    if (nWidth == 0) {
        nWidth = GetSystemMetrics(SM_CXICON);
        if (nHeight == 0)
            nHeight = GetSystemMetrics(SM_CYICON);
    }
    if (nHeight == 0)
        nHeight = nWidth;
    return static_cast<HICON>(
        LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nId), IMAGE_ICON, nWidth, nHeight, LR_DEFAULTCOLOR));
}
