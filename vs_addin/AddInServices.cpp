/*
 * Wraps the system dialogs, the clipboard and process start in plain calls that take and return
 * CString. PickFile cuts its starting path with SplitFolderAndName, and LaunchTemplate turns a
 * template into arguments before it spawns anything. The functions share no state and can be
 * called in any order. The pickers report a cancelled dialog and a failed one alike, as false.
 */
#include "vs_addin/AddInServices.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/base/Handle.h"
#include "platform/base/Process.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/FolderPicker.h"
#include "platform/ui/shell/Clipboard.h"
#include "vs_addin/CommandTemplates.h"

#ifndef BIF_SHAREABLE
#define BIF_SHAREABLE 0x00008000
#endif

namespace {

bool IsWhite(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// "Text|pattern" as the dialog wants it: pairs ended by NULs, the list by another.
std::vector<wchar_t> FilterBlock(const CString& filter)
{
    std::vector<wchar_t> block;
    for (int i = 0; i < filter.GetLength(); ++i)
        block.push_back(filter[i] == L'|' ? L'\0' : filter[i]);
    // The first NUL ends the last string and the second ends the list. Without the second the
    // dialog would read on past the block.
    block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

// The starting folder can be selected only once the dialog exists, hence the wait for
// BFFM_INITIALIZED. TRUE tells the dialog that data is a path string and not an item list.
int CALLBACK BrowseFolderCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED && data)
        SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

} // namespace

bool SplitCommandLine(const CString& command, CString& program, int programSize, CString& rest)
{
    const int n = command.GetLength();
    int i = 0;
    while (i < n && IsWhite(command[i]))
        ++i;
    if (i >= n)
        return false;
    int begin = i;
    int end = 0;
    int next = 0;
    if (command[i] == L'"' || command[i] == L'\'') {
        int close = command.Find(command[i], i + 1);
        if (close < 0)
            return false;
        begin = i + 1;
        end = close;
        next = close + 1;
    } else {
        while (i < n && !IsWhite(command[i]))
            ++i;
        if (i >= n)
            return false;
        end = i;
        next = i + 1;
    }
    // Length is cut here, after the token's end is known, so a long program name never shifts
    // rest. A programSize below 2 gives an empty program.
    program = command.Mid(begin, end - begin).Left(std::max(0, programSize - 2));
    // Only the ending character is dropped: app x leaves "x", while a quoted "app" x leaves " x"
    // with its blank.
    rest = next < n ? command.Mid(next) : CString();
    return true;
}

bool SplitFolderAndName(const CString& path, CString& folder, CString& name)
{
    // Only the last slash counts: /a/b.txt gives /a and b.txt, and /b.txt gives an empty folder
    // and still true. Without a slash both outputs stay as they were.
    const int cut = path.ReverseFind(L'/');
    if (cut < 0)
        return false;
    folder = path.Left(cut);
    name = path.Mid(cut + 1);
    return true;
}

CString ArgumentsAfterProgram(const CString& command)
{
    const int n = command.GetLength();
    int i = 0;
    while (i < n && IsWhite(command[i]))
        ++i;
    if (i < n && command[i] == L'"') {
        int close = command.Find(L'"', i + 1);
        // An open quote swallows the whole line, so the result is then empty.
        i = close < 0 ? n : close + 1;
    } else {
        while (i < n && !IsWhite(command[i]))
            ++i;
    }
    while (i < n && IsWhite(command[i]))
        ++i;
    return command.Mid(i);
}

bool PickFile(HWND owner, CString& path, const CString& initialPath, const CString& filter)
{
    CString folder;
    CString name;
    if (!SplitFolderAndName(initialPath, folder, name))
        name = initialPath;
    std::vector<wchar_t> file(4096, L'\0');
    std::vector<wchar_t> title(4096, L'\0');
    // The buffers start zeroed and the copy stops one short of their size, so a name of 4095
    // characters or more still ends in a NUL.
    wcsncpy(file.data(), name, file.size() - 1);
    wcsncpy(title.data(), name, title.size() - 1);
    std::vector<wchar_t> filterBlock = FilterBlock(filter);
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterBlock.data();
    ofn.nFilterIndex = 1;
    // The dialog reads the suggested name from this buffer and writes the chosen full path back
    // into it.
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrFileTitle = title.data();
    ofn.nMaxFileTitle = static_cast<DWORD>(title.size());
    ofn.lpstrInitialDir = folder.IsEmpty() ? nullptr : folder.GetString();
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&ofn))
        return false;
    path = file.data();
    return true;
}

bool PickFolder(HWND owner, CString& folder, const CString& initialFolder)
{
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = L"Select a Folder:";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_SHAREABLE;
    info.lpfn = &BrowseFolderCallback;
    // The callback receives this pointer while the dialog runs, so initialFolder must outlive the
    // SHBrowseForFolderW call.
    info.lParam = initialFolder.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.GetString());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (!chosen)
        return false;
    folder = dyvex::PathFromIDList(chosen);
    // The item list belongs to the caller and is freed once the path has been taken from it.
    ILFree(chosen);
    return !folder.IsEmpty();
}

bool CopyTextToClipboard(const CString& text, HWND window)
{
    if (!OpenClipboard(window))
        return false;
    EmptyClipboard();
    if (!text.IsEmpty()) {
        // The size counts the closing NUL, which CF_UNICODETEXT requires: two characters need room
        // for three.
        SIZE_T bytes = static_cast<SIZE_T>(text.GetLength() + 1) * sizeof(wchar_t);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (block) {
            void* data = GlobalLock(block);
            memcpy(data, text.GetString(), bytes);
            GlobalUnlock(block);
            // On success the system owns the block and it must not be freed here; on failure it is
            // still ours.
            if (!SetClipboardData(CF_UNICODETEXT, block))
                GlobalFree(block);
        }
    }
    CloseClipboard();
    return true;
}

bool LaunchTemplate(const CString& commandTemplate, const CString& first, const CString& second)
{
    std::vector<CString> argv = BuildTemplateArguments(commandTemplate, first, second);
    if (argv.empty())
        return false;
    HANDLE process = dyvex::SpawnProcess(argv);
    if (!process)
        return false;
    // Closing the handle does not end the program; nobody waits for it.
    CloseHandle(process);
    return true;
}
