/*
 * Puts text and file lists on the clipboard, reads them back, and pastes files into a folder.
 * OpenedClipboard holds the clipboard open for one scope, while MakeBlock and PlaceBlock prepare
 * data and pass its ownership on. A file list travels as two formats, the paths and a drop effect
 * that tells copy from move. Pasting turns them into two parallel lists, sources and targets, and
 * hands these to CopyOrMoveFiles.
 */
#include "settings/ui/ClipboardHelpers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/FileOperation.h"
#include "platform/base/Messages.h"
#include "platform/ui/shell/Clipboard.h"
#include "settings/FileHelpers.h"
#include "settings/ShellFileOperations.h"

namespace {

// Closes the clipboard on every way out.
class OpenedClipboard {
public:
    // Opening fails while another window has the clipboard open; the flag makes the destructor
    // close just what was opened here.
    explicit OpenedClipboard(HWND owner) : m_open(OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard()
    {
        if (m_open)
            CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

HGLOBAL MakeBlock(const void* data, std::size_t bytes)
{
    // SetClipboardData requires a movable block, so the memory has to be locked to be filled and
    // unlocked again before it is handed over.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, data, bytes);
    GlobalUnlock(block);
    return block;
}

// Hands the block to the clipboard, or frees it when the clipboard does not take it.
void PlaceBlock(UINT format, HGLOBAL block)
{
    // Once SetClipboardData succeeds the system owns the block, and freeing it here would destroy
    // the clipboard's data. A null block from MakeBlock is skipped.
    if (block && !SetClipboardData(format, block))
        GlobalFree(block);
}

// Names a paste can use: a name that is empty, "." or ".." would make the target the
// folder itself or its parent.
bool IsUsableName(const CString& name)
{
    return !name.IsEmpty() && name != L"." && name != L"..";
}

} // namespace

int SetClipboardText(LPCWSTR text, HWND owner)
{
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen())
        return 0;
    // Emptying comes before the text test, so null or empty text clears the clipboard and still
    // returns 1.
    EmptyClipboard();
    if (text && *text) {
        // Includes the terminator, which readers of this format rely on: "ab" takes three units.
        const std::size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
        PlaceBlock(CF_UNICODETEXT, MakeBlock(text, bytes));
    }
    return 1;
}

int GetClipboardText(CString& text, HWND owner)
{
    OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen())
        return 0;
    // The block still belongs to the clipboard: it is locked and unlocked here but must not be
    // freed, and its text is copied before the clipboard closes.
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (!block)
        return 0;
    const auto* data = static_cast<const wchar_t*>(GlobalLock(block));
    if (!data)
        return 0;
    // Up to the terminator, and never past the block's end.
    const std::size_t units = GlobalSize(block) / sizeof(wchar_t);
    if (units > 0) {
        const wchar_t* end = std::find(data, data + units, L'\0');
        text = CString(data, static_cast<int>(end - data));
    }
    GlobalUnlock(block);
    return 1;
}

int WriteClipboardTextToFile(LPCWSTR path)
{
    CString text;
    // The clipboard is closed again by the time this returns, so it is not held during the file
    // write.
    if (!GetClipboardText(text, nullptr))
        return 0;
    return AppendTextToFile(text, path);
}

void PutFilesOnClipboard(LPCWSTR files, int sizeBytes, bool copy)
{
    std::vector<CString> paths;
    if (files && sizeBytes > 0) {
        const std::size_t limit = static_cast<std::size_t>(sizeBytes) / 2;
        std::size_t i = 0;
        // The list is a run of NUL-terminated names ended by an empty one. For "A\0B\0\0" the
        // starts are 0 and 2, and the NUL at 4 ends the loop. A last name without a terminator
        // ends at the limit.
        while (i < limit && files[i] != L'\0') {
            const wchar_t* start = files + i;
            const wchar_t* end = std::find(start, files + limit, L'\0');
            paths.emplace_back(start, static_cast<int>(end - start));
            i = static_cast<std::size_t>(end - files) + 1;
        }
    }
    OpenedClipboard clipboard(nullptr);
    if (!clipboard.IsOpen())
        return;
    EmptyClipboard();
    PlaceBlock(CF_HDROP, GlobalFromHDrop(dyvex::BuildHDrop(paths, POINT{0, 0})));
    // GetClipboardFileList reads this value back to decide whether a paste copies or moves.
    const DWORD effect = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    PlaceBlock(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT), MakeBlock(&effect, sizeof effect));
}

// On entry targetFolder is the folder; on success it becomes the list of target paths, the nth
// belonging to the nth source returned. When nothing can be pasted, both are empty.
CString GetClipboardFileList(CString& targetFolder, DWORD& dropEffect)
{
    CString folder = targetFolder;
    if (folder.IsEmpty())
        return CString();
    const wchar_t last = folder[folder.GetLength() - 1];
    if (last != L'/')
        folder += L'/';
    targetFolder.Empty();

    std::wstring sources, targets;
    {
        OpenedClipboard clipboard(nullptr);
        if (!clipboard.IsOpen())
            return CString();
        HANDLE drop = GetClipboardData(CF_HDROP);
        if (!drop)
            return CString();
        // Copy is assumed when the clipboard carries no drop effect, so a plain file list never
        // removes its sources.
        dropEffect = DROPEFFECT_COPY;
        if (HANDLE effect = GetClipboardData(RegisterClipboardFormatW(CFSTR_PREFERREDDROPEFFECT))) {
            if (GlobalSize(effect) >= sizeof(DWORD)) {
                if (const void* data = GlobalLock(effect)) {
                    std::memcpy(&dropEffect, data, sizeof(DWORD));
                    GlobalUnlock(effect);
                }
            }
        }
        // Names of any length: a cut name could name another file.
        for (const CString& source : dyvex::ReadHDrop(HDropFromGlobal(static_cast<HGLOBAL>(drop)))) {
            const CString name = GetFileNameFromPath(source);
            if (!IsUsableName(name))
                continue;
            // With the folder "/b", the source "/a/x" gets the target "/b/x"; a source "/b/x"
            // would get itself and is skipped.
            const CString target = folder + name;
            if (target == source)
                continue; // already in the folder
            sources.append(source.GetString(), static_cast<std::size_t>(source.GetLength()));
            sources += L'\0';
            targets.append(target.GetString(), static_cast<std::size_t>(target.GetLength()));
            targets += L'\0';
        }
    }
    if (sources.empty())
        return CString();
    // The extra NUL closes each list. The strings are then built with an explicit length, because
    // a NUL search would stop after the first path.
    sources += L'\0';
    targets += L'\0';
    targetFolder = CString(targets.data(), static_cast<int>(targets.size()));
    return CString(sources.data(), static_cast<int>(sources.size()));
}

int PasteClipboardFiles(LPCWSTR targetFolder, HWND owner)
{
    if (!targetFolder)
        return 0;
    CString targets = targetFolder;
    DWORD dropEffect = DROPEFFECT_COPY;
    const CString sources = GetClipboardFileList(targets, dropEffect);
    if (sources.IsEmpty())
        return 0;
    // FOF_MULTIDESTFILES says that each source has its own target, which is why the two lists must
    // stay in step. The move bit is tested alone, so an effect with both copy and move set becomes
    // a move.
    return CopyOrMoveFiles(sources.GetString(), targets.GetString(), owner, FOF_MULTIDESTFILES,
                           (dropEffect & DROPEFFECT_MOVE) != 0);
}
