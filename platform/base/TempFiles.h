// Temporary files and safe saving.
//
// Temporary names come from the kernel's random source and every file is created
// exclusively (O_EXCL|O_NOFOLLOW, 0600), so a name planted in a shared folder is never
// opened or followed: creation just moves on to another name. Each process keeps its
// temporary files in one private folder (0700, owner checked) that is removed with
// its contents when the process exits.
#pragma once

#include <cstddef>
#include <string>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

// $TMPDIR when it is an absolute path, else /tmp; always with a trailing "/". Returns
// the length without the NUL, or the size needed with it when the buffer is too small.
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// lpTempFileName receives at most MAX_PATH characters. With uUnique 0 the file is
// created (exclusively, 0600) under a random name "<prefix up to 3 characters><8 hex
// digits>.tmp" and the random number is returned; with another uUnique only the name
// is made, from its low 16 bits. 0 means failure, with GetLastError.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);

namespace dyvex {

// Creates "<folder>/<prefix><16 random hex digits><extension>" exclusively with mode
// 0600 and returns its descriptor (close-on-exec), or -1 with GetLastError. The path
// goes to outPath when one is given.
int CreateUniqueFile(const CString& folder, const CString& prefix, const CString& extension, CString* outPath);
// The same on system paths; sets errno (not the last error) on failure.
int CreateUniqueFileNative(const std::string& folder, const std::string& prefix, const std::string& extension,
                           std::string* outPath);

// Creates the temporary file of a save in the target's folder (".dvx<16 hex>.tmp",
// exclusively, 0600) and locks it for as long as the descriptor stays open; that lock
// tells a later save that the file is still in use. errno on failure.
int CreateSaveTemporary(const std::string& folder, std::string* outPath);

// What a failed save was told by the system, in a few words for a message ("there is
// not enough space on the disk", "permission denied", "the folder does not exist"); empty
// for an error these words do not cover.
CString DescribeSaveError(DWORD error);

// Creates the folder (one level, 0700) when it is missing, then checks that it is a
// real folder (not a symbolic link), owned by us, with no access for group or others.
// FALSE with ERROR_ACCESS_DENIED when the check fails.
BOOL EnsurePrivateDirectory(const CString& path);

// This process's private folder under the temporary folder, with a trailing "/";
// created on first use. Empty, with GetLastError, when it cannot be made.
CString GetPrivateTempFolder();

// Replaces a file safely: the new contents go to a temporary file created in the
// target's folder, and only Commit puts them in place, by flushing the file to disk,
// giving it the target's permission bits (0666 less the umask for a new file) and
// renaming it over the target. Whatever fails, the original
// stays as it was and the temporary file is removed; the writer is also removed when
// it is destroyed without Commit. Open also removes what killed saves left in that
// folder: unlocked temporary files of the writer's own name pattern, owned by us and
// older than this save. A symbolic link as target stays a link: the file it
// points to is replaced.
//
//     dyvex::AtomicFileWriter out;
//     if (!out.Open(path) || !out.Write(bytes, size) || !out.Commit())
//         return ReportFailure(GetLastError());
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    BOOL Open(const CString& targetPath);
    // Writes everything or fails. A failed write makes Commit fail too, so callers may
    // check only Commit.
    BOOL Write(const void* data, std::size_t size);
    BOOL Commit();
    // Drops what was written; the target is left alone.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    // The file that Commit replaces (a link's target when the path named a link).
    const std::string& NativeTargetPath() const { return m_target; }
    const std::string& NativeTemporaryPath() const { return m_temp; }

private:
    BOOL Fail(DWORD error);

    int m_fd = -1;
    std::string m_target;
    std::string m_temp;
    DWORD m_writeError = 0;
};

// One-call form of the writer.
BOOL ReplaceFileAtomically(const CString& targetPath, const void* data, std::size_t size);

} // namespace dyvex
