// Icons and resource images: LoadImageW, LoadIconW, DestroyIcon, DrawIcon(Ex).
//
// An icon is a 32-bit image with alpha (and a hot spot for cursors). Embedded icons
// are whole .ico files registered as RT_GROUP_ICON (or RT_ICON, or the type "ICO");
// LoadImage(IMAGE_ICON, cx, cy) picks the image of the file nearest that size (the
// first at least as large, else the largest) and scales it when it differs. Embedded
// bitmaps are RT_BITMAP .bmp files or "PNG" images; IMAGE_BITMAP gives an HBITMAP.
// With a null instance the IDI_ ids give the style's standard icons.
#pragma once

#include "platform/base/WinTypes.h"

class CDC;

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000
#define LR_MONOCHROME 0x00000001
#define LR_LOADFROMFILE 0x00000010
#define LR_LOADTRANSPARENT 0x00000020
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
#define DI_NORMAL 0x0003
#define DI_COMPAT 0x0004
#define DI_DEFAULTSIZE 0x0008

#define IDI_APPLICATION MAKEINTRESOURCEW(32512)
#define IDI_HAND MAKEINTRESOURCEW(32513)
#define IDI_QUESTION MAKEINTRESOURCEW(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEW(32515)
#define IDI_ASTERISK MAKEINTRESOURCEW(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad);
#define LoadImage LoadImageW
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName);
#define LoadIcon LoadIconW
// Shared icons (LR_SHARED, LoadIcon) stay; destroying one is a no-op that succeeds.
BOOL DestroyIcon(HICON hIcon);
BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon);
// cx, cy 0: the icon's own size (with DI_DEFAULTSIZE: SM_CXICON). A brush and step are
// for flicker-free drawing and are ignored: the icon is drawn straight onto the DC.
BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT istepIfAniCur,
                HBRUSH hbrFlickerFreeDraw, UINT diFlags);
HICON CopyIcon(HICON hIcon);

namespace dyvex {
// An icon's pixel size; (0, 0) for a handle that is not an icon.
SIZE GetIconSize(HICON hIcon);
} // namespace dyvex
