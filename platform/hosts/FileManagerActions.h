// The files through which desktop file managers offer the extension's menu: a
// freedesktop file-manager action, a Dolphin service menu, a Nautilus script and a
// Thunar custom action, each calling the shell-menu host with the selected paths.
//
// Installing records every file and folder it creates (and the one Thunar action it
// adds to the user's existing action list) in a list of its own, so that removing
// takes away exactly that and leaves everything else of the user's alone.
#pragma once

#include <vector>

#include "platform/base/String.h"

namespace dyvex {

struct FileManagerActionPaths {
    CString freedesktopAction; // $XDG_DATA_HOME/file-manager/actions/dyvex-compare.desktop
    CString dolphinServiceMenu; // $XDG_DATA_HOME/kio/servicemenus/dyvex-compare.desktop
    CString nautilusScript;     // $XDG_DATA_HOME/nautilus/scripts/Dyvex
    CString thunarActions;      // $XDG_CONFIG_HOME/Thunar/uca.xml (shared with the user's own)
    CString record;             // $XDG_DATA_HOME/dyvex/file-manager-actions.list
};
FileManagerActionPaths GetFileManagerActionPaths();

// One argument of an Exec line of a desktop entry, quoted where the entry rules ask and
// with "%" and "\" escaped, so that the file manager hands exactly this to the program.
CString QuoteDesktopExecArgument(const CString& argument);
// One word for a POSIX shell, in single quotes.
CString QuoteShellWord(const CString& word);

// False (and nothing left half written) when a file cannot be written or the program
// path cannot be written safely (it holds a line break).
bool InstallFileManagerActions(const CString& menuProgram);
// Removes what the last install recorded. True when everything recorded is gone.
bool RemoveFileManagerActions();

} // namespace dyvex
