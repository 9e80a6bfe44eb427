// Layered top-level windows: a window with WS_EX_LAYERED can be given a constant alpha
// for the whole window (LWA_ALPHA). Colour keys are not offered: nothing here needs
// them. UI thread only.
#pragma once

#include "platform/base/WinTypes.h"

#ifndef LWA_COLORKEY
#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002
#endif

// FALSE for an unknown window, a child window, a window without WS_EX_LAYERED, or a
// colour key request.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// The alpha last set (255 until one was set); FALSE as above.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
