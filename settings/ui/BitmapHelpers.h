// Small operations on device-dependent bitmaps for the screenshot tool: a blank copy of
// a bitmap's size, copying a part of one bitmap into another, and drawing one whole.
// User-interface thread only: they work through memory device contexts.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/WinTypes.h"
#include "platform/base/com/Guid.h"

class CBitmap;
class CDC;

// A new bitmap of the same width and height, compatible with the screen, contents
// undefined; the caller deletes it. Null for a missing bitmap or when none can be made.
CBitmap* CreateCompatibleBitmapOf(CBitmap* bitmap);
// Copies the rectangle of the source to the target's top-left corner. 0 when either
// bitmap is missing, else 1.
int CopyBitmapRect(CBitmap* target, CBitmap* source, const CRect& rect);
// The whole source to the target's top-left corner. 0 when either is missing, else 1.
int CopyBitmapToBitmap(CBitmap* target, CBitmap* source);
// Draws the whole bitmap at 0,0. 0 when the device context or the bitmap is missing.
int DrawBitmapAt0(CDC* dc, CBitmap* bitmap);

// The class id of the first image encoder whose format description is exactly the text
// ("JPEG", "PNG"…). False, with the out value left alone, when no encoder has it.
bool GetEncoderClsid(LPCWSTR format, CLSID* pClsid);
