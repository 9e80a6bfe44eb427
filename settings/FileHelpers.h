// What a path names, cutting paths into folder and name, temporary and time-stamped
// names, appending text to a file, byte-count texts, wildcard matching, and the check
// of a pair of paths before a two-way compare. Both "\" and "/" separate; the paths
// these helpers build use "/".
#pragma once

#include <cstdint>

#include "platform/base/Array.h"
#include "platform/base/String.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

// 0 empty or names nothing (also a path that cannot be examined), 1 folder, 2 file.
int GetPathType(LPCWSTR path);

// The path's attributes go to attributes first (INVALID_FILE_ATTRIBUTES when it does
// not exist, with an invalid handle as result); otherwise the file opened for reading,
// or INVALID_HANDLE_VALUE.
HANDLE OpenFileForRead(LPCWSTR path, DWORD* attributes);

// The kind of a two-way compare.
typedef int TCompareKind;
enum : int {
    kCompareNone = -1, // nothing to compare, or: to be detected
    kCompareFolders = 0,
    kCompareTextFiles = 1,
    kCompareBinaryFiles = 3, // refused
};

// -1 when neither path names anything; 0 two folders or a folder and nothing; else 1,
// or 3 when a side that is a file samples as binary (or cannot be opened).
TCompareKind GetPairCompareKind(LPCWSTR left, LPCWSTR right);

// Checks a pair before a two-way compare and, when the user agrees, replaces a file by
// its folder. The path kinds before any replacement go to leftKind and rightKind (when
// given). Messages and questions go through the message-box hook, so an unattended run
// gets No and the check fails.
bool ValidateComparePaths(CString& left, CString& right, TCompareKind& kind, int* leftKind, int* rightKind);

// Path cutting. "The last separator" is whichever of "\" and "/" stands later.
// Just after the last separator; the path itself without one; null for an absent or
// empty path.
LPCWSTR GetFileNamePart(LPCWSTR path);
// The text before the last separator ("/" for a name right under the root); the name
// after it goes to fileName. Without a separator: an empty string, fileName untouched.
CString SplitFolderAndFileName(LPCWSTR path, CString* fileName);
// Trimmed of blanks and trailing separators, then cut before the last separator.
CString GetParentFolderPath(const CString& path);
// Trimmed of blanks and trailing separators, then the text after the last separator.
CString GetFileNameFromPath(const CString& path);
// The text after the last "."; extension is left alone when there is none or the only
// "." starts the name.
void GetFileExtension(LPCWSTR path, CString& extension);
// Every \ / : * ? " < > | becomes replacement.
void ReplaceInvalidFileNameChars(CString& text, wchar_t replacement);
// The parent folder, in place: 1 when the path changed. Cuts at the last "\" when there
// is one, else at the last "/"; a root stays.
int GoUpOneFolder(CString& path);

// A new, empty temporary file named <folder><prefix><count numbers of 0 to 999>
// <extension (".tmp" when empty)>, created exclusively (0600) so no other user can plant
// or redirect it. With registerForDelete it lies in this process's private temporary
// folder, joins the temporary-file list and is deleted at exit; without, it lies in the
// user's lasting temporary folder and outlives the process. Empty when it cannot be made.
CString MakeTempFileName(LPCWSTR prefix, LPCWSTR extension, bool registerForDelete, int count);

// The program-wide list of temporary files; each one that still exists is deleted when
// the process ends (a symbolic link itself, never what it points to).
CStringArray& GetTempFileList();
void AddTempFile(const CString& path);

// "%Y %M %D %h %m %s" as undecorated numbers of the time; "%x" gives x; a final "%"
// is dropped. The first form uses the current local time.
CString ExpandFileNameTemplate(LPCWSTR fileNameTemplate);
CString ExpandFileNameTemplate(LPCWSTR fileNameTemplate, const CTime& time);
// The folder trimmed of blanks, "/" when it does not end with a separator, the expanded
// template, then the extension.
CString BuildTimeStampedFilePath(LPCWSTR folder, LPCWSTR fileNameTemplate, LPCWSTR extension);
CString BuildTimeStampedFilePath(LPCWSTR folder, LPCWSTR fileNameTemplate, LPCWSTR extension, const CTime& time);

// The user's desktop folder, empty when unknown.
CString GetDesktopFolder();

// Appends the text as UTF-16LE: a new file starts with FF FE, an existing one gets no
// mark. 1 on success; 0 for an empty text or path, or when the file cannot be opened or
// written.
int AppendTextToFile(LPCWSTR text, LPCWSTR path);

// "%.2f T", "%.2f G", "%.2f M", "%.2f K" above each power of 1024, else the count.
void FormatByteSize(std::uint64_t count, CString& out);

// Whether the whole name matches: "*" any run, "?" one character, others exactly.
bool MatchWildcard(LPCWSTR name, LPCWSTR pattern);
