// Text and file lists on the clipboard: the editor views copy and paste text with these,
// the clipboard compare turns the clipboard's text into a file, and the folder compare
// cuts, copies and pastes files. User-interface thread only; the clipboard is opened
// and closed within each call, and nothing here shows a message.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// Empties the clipboard and places the text as Unicode text (an absent or empty text
// leaves it empty). 0 when the clipboard cannot be opened, else 1.
int SetClipboardText(LPCWSTR text, HWND owner = nullptr);
// The clipboard's Unicode text up to its terminator. 0 when the clipboard cannot be
// opened, holds no Unicode text or its block cannot be locked.
int GetClipboardText(CString& text, HWND owner = nullptr);
// The clipboard's text appended to the file as UTF-16LE (a new file gets the byte-order
// mark). 0 when the clipboard holds no text, else what the append gives.
int WriteClipboardTextToFile(LPCWSTR path);

// Places a double-NUL list of paths (at most sizeBytes / 2 characters are read) as a
// file list, marked as copied (copy set) or cut. Nothing happens when the clipboard
// cannot be opened.
void PutFilesOnClipboard(LPCWSTR files, int sizeBytes, bool copy);
// The files on the clipboard that a paste into targetFolder would bring: the sources as
// a double-NUL list, and targetFolder replaced by the matching double-NUL list of
// target paths (folder + name). Files that already lie there, and names that are empty,
// "." or "..", are skipped. dropEffect receives the clipboard's preferred drop effect
// (1 copy when it gives none, 2 move). Empty when the folder is empty, the clipboard
// cannot be opened or holds no file list.
CString GetClipboardFileList(CString& targetFolder, DWORD& dropEffect);
// Copies the clipboard's files into the folder, or moves them when they were cut.
// 0 when the folder is absent, nothing is to be pasted, or the shell reports failure.
int PasteClipboardFiles(LPCWSTR targetFolder, HWND owner);
