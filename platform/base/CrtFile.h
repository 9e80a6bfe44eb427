// The wide-path C runtime file functions. They take "\" or "/" as separators, set
// errno as the C runtime does, and work on the C library's own FILE streams.
#pragma once

#include <sys/stat.h> // st_mtime and friends are macros over st_mtim.tv_sec there

#include <cstdio>
#include <ctime>

#include "platform/base/WinTypes.h"

typedef int errno_t;
typedef std::int64_t __time64_t;

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

#define _S_IFMT 0xF000
#define _S_IFDIR 0x4000
#define _S_IFCHR 0x2000
#define _S_IFREG 0x8000
#define _S_IREAD 0x0100
#define _S_IWRITE 0x0080

#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#define _MAX_PATH 260

// The times are timespecs so that the C library's st_mtime macro reads the seconds,
// as it does for its own struct stat.
struct _stat64 {
    dev_t st_dev;
    ino_t st_ino;
    unsigned int st_mode; // _S_IFDIR / _S_IFREG and the permission bits
    unsigned int st_nlink;
    unsigned int st_uid;
    unsigned int st_gid;
    dev_t st_rdev;
    __int64 st_size;
    struct timespec st_atim;
    struct timespec st_mtim;
    struct timespec st_ctim;
};

// Modes "r", "w", "a" with "+" and "b"; "t" and a ",ccs=…" encoding are dropped,
// since the streams are always bytes here. Streams are close-on-exec.
FILE* _wfopen(const wchar_t* filename, const wchar_t* mode);
// The share flag is ignored: nothing on Linux keeps another opener out.
FILE* _wfsopen(const wchar_t* filename, const wchar_t* mode, int shflag);
int _wstat64(const wchar_t* path, struct _stat64* buffer);
// 00 exists, 02 writable, 04 readable, 06 both. "Writable" follows the read-only
// attribute rule of GetFileAttributesW, so root is told a read-only file is not.
int _waccess(const wchar_t* path, int mode);
int _wremove(const wchar_t* filename);
int _wunlink(const wchar_t* filename);
// Fails with EEXIST when the new name exists, as the C runtime's rename does.
int _wrename(const wchar_t* oldname, const wchar_t* newname);
int _wmkdir(const wchar_t* dirname);
int _wrmdir(const wchar_t* dirname);
// The drive is always empty. The folder keeps its trailing separator and the extension
// its dot. A part whose buffer is null with size 0 is not wanted; a buffer too small
// empties every part and gives ERANGE.
errno_t _wsplitpath_s(const wchar_t* path, wchar_t* drive, std::size_t driveNumberOfElements, wchar_t* dir,
                      std::size_t dirNumberOfElements, wchar_t* fname, std::size_t nameNumberOfElements, wchar_t* ext,
                      std::size_t extNumberOfElements);
errno_t _wmakepath_s(wchar_t* path, std::size_t sizeInWords, const wchar_t* drive, const wchar_t* dir,
                     const wchar_t* fname, const wchar_t* ext);
// With a null absPath the result is allocated with malloc and the caller frees it.
wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, std::size_t maxLength);
int _fseeki64(FILE* stream, __int64 offset, int origin);
__int64 _ftelli64(FILE* stream);
inline int _fileno(FILE* stream) { return fileno(stream); }
errno_t _chsize_s(int fd, __int64 size);
