#include "settings/ui/IconHelpers.h"

#include "platform/base/Module.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/shell/SystemImageList.h"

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

int GetSystemSmallIconIndex(LPCWSTR pszPath, HIMAGELIST* pImageList)
{
    SHFILEINFOW info{};
    const DWORD_PTR list =
        SHGetFileInfoW(pszPath, 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_SMALLICON);
    if (pImageList)
        *pImageList = reinterpret_cast<HIMAGELIST>(list);
    if (info.hIcon)
        DestroyIcon(info.hIcon);
    return list ? info.iIcon : 0;
}
