// The clipboard functions over the desktop clipboard.
//
// Formats map to MIME data when the clipboard is closed (publishing) and when data is
// asked for (reading): CF_UNICODETEXT and CF_TEXT ↔ text/plain;charset=utf-8 (CF_TEXT
// through the ANSI code page); CF_HDROP ↔ text/uri-list, with the cut/copy marker that
// file managers read (x-special/gnome-copied-files, application/x-kde-cutselection)
// carried by the registered "Preferred DropEffect" (1 copy, 2 move). Foreign file lists
// without a marker read as a copy. Other formats stay inside the clipboard's open session.
//
// SetClipboardData takes the block; GetClipboardData lends one the clipboard owns until
// it is closed. One OpenClipboard at a time in the process, on the UI thread.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/com/DataObject.h"

#ifndef DROPEFFECT_NONE
#define DROPEFFECT_NONE 0
#define DROPEFFECT_COPY 1
#define DROPEFFECT_MOVE 2
#define DROPEFFECT_LINK 4
#endif
#define CFSTR_PREFERREDDROPEFFECT L"Preferred DropEffect"

BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetOpenClipboardWindow();
