// The small services of the add-in's commands: choosing a file or a folder, the
// clipboard, splitting paths and command lines, and starting the configured program.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// The program token of a command line (quoted with " or ', or up to the first white
// space) and what follows the character that ended it. False for no token, an open
// quote, or an unquoted program with nothing after it. The program holds at most
// programSize - 2 characters.
bool SplitCommandLine(const CString& command, CString& program, int programSize, CString& rest);
// The folder (without its last separator) and the name; false without a separator.
bool SplitFolderAndName(const CString& path, CString& folder, CString& name);
// What follows the first token and its white space, the token being quoted with " or
// running to white space; leading white space is skipped first.
CString ArgumentsAfterProgram(const CString& command);

// The system's open-file dialog, starting at initialPath's folder with its name filled
// in. filter is "Text|pattern". True with path set when a file was chosen.
bool PickFile(HWND owner, CString& path, const CString& initialPath, const CString& filter);
// The folder browser "Select a Folder:", starting at initialFolder.
bool PickFolder(HWND owner, CString& folder, const CString& initialFolder);
// Empties the clipboard and puts the text on it unless it is empty; false only when
// the clipboard cannot be opened.
bool CopyTextToClipboard(const CString& text, HWND window);

// Expands the template with the two paths into an argument vector and starts it; a
// template that gives no program starts nothing. False when nothing was started.
bool LaunchTemplate(const CString& commandTemplate, const CString& first, const CString& second);
