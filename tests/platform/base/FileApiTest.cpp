/*
 * Checks the Win32-style file calls on Linux by making entries on disk, calling the function, then
 * comparing its result, the last error and what the disk holds afterwards. Each test that needs
 * files builds its own TempTree: WPath gives the wide path passed to the call, while Path, Mode,
 * Read and Exists give the native view for the check, so no files pass between tests. The last
 * error is shared state, so it is read straight after the call that sets it. Time conversion, full
 * path names and wildcard matching are checked without a tree.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include "FileTestSupport.h"
#include "platform/base/FileApi.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::TempTree;

// Fills in the arguments that seldom vary: read sharing, no security attributes and no template.
// The caller owns the handle and has to close it. Failure is INVALID_HANDLE_VALUE, not null, so a
// plain truth test of the result would take a failure for success.
HANDLE Open(const CString& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL)
{
    return CreateFileW(path, access, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
}

// Sets access and modification time to the same whole second. A failed ASSERT here returns only
// from this helper; the calling test is marked as failed but goes on.
void SetMtime(const std::string& path, time_t when)
{
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST(FileApiTest, AttributesAndErrorsOverATree)
{
    TempTree tree;
    tree.File("plain.txt", "x");
    tree.File(".hidden", "x");
    // Mode 0444 has no write bit for anyone, which is what the table below expects to be reported
    // as read-only.
    tree.File("ro.txt", "x", 0444);
    tree.Folder("dir");
    tree.Folder(".config");
    tree.File("dir/inner.txt", "x");
    // Link takes the target first and the link's name second. The target is relative to the folder
    // the link lies in, and it need not exist, as the third link shows.
    tree.Link("plain.txt", "link");
    tree.Link("dir", "dirlink");
    tree.Link("nowhere", "dangling");

    // The two failure codes differ by where the path breaks. If only the last name is missing, the
    // error is ERROR_FILE_NOT_FOUND; if a folder on the way is missing or is a plain file, it is
    // ERROR_PATH_NOT_FOUND. A link reports the reparse point, plus the directory bit if it leads
    // to a folder, and a dangling link still counts as an existing entry.
    struct Case {
        const char* path;
        DWORD attributes;
        DWORD error;
    } cases[] = {
        {"plain.txt", FILE_ATTRIBUTE_NORMAL, 0},
        {".hidden", FILE_ATTRIBUTE_HIDDEN, 0},
        {"ro.txt", FILE_ATTRIBUTE_READONLY, 0},
        {"dir", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"dir/", FILE_ATTRIBUTE_DIRECTORY, 0},
        {".config", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0},
        {"dir/inner.txt", FILE_ATTRIBUTE_NORMAL, 0},
        {"dir\\inner.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},  // one name, not a path
        {"link", FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"dirlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"dangling", FILE_ATTRIBUTE_REPARSE_POINT, 0},
        {"missing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"nofolder/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"plain.txt/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        // Clears the code left by the previous row, which could otherwise satisfy this row's check
        // without the call having set anything.
        SetLastError(0);
        // The whole value is compared, not single bits: INVALID_FILE_ATTRIBUTES has every bit set,
        // so a test for one flag would also pass on failure.
        EXPECT_EQ(GetFileAttributesW(tree.WPath(c.path)), c.attributes) << c.path;
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
    // An empty path has no last name that could be missing, and is reported as a path error
    // instead of a file error.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(L""), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    WIN32_FILE_ATTRIBUTE_DATA data;
    tree.File("sized", std::string(1234, 'z'));
    // The time is set after the contents are written, because writing would move it to the present
    // again.
    SetMtime(tree.Path("sized"), 1000000000);
    ASSERT_TRUE(GetFileAttributesExW(tree.WPath("sized"), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 1234u);
    // The size is split over two 32-bit words; 1234 fits in the low one, so the high one has to be
    // written as zero.
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(dyvex::UnixFromFileTime(data.ftLastWriteTime), 1000000000);
}

TEST(FileApiTest, ReadOnlyAttributeMapsToWriteBits)
{
    TempTree tree;
    tree.File("f", "x", 0664);
    // Read-only takes away the write bits of owner, group and others alike: 0664 becomes 0444.
    ASSERT_TRUE(SetFileAttributesW(tree.WPath("f"), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(tree.Mode("f"), 0444u);
    EXPECT_TRUE(GetFileAttributesW(tree.WPath("f")) & FILE_ATTRIBUTE_READONLY);
    // Clearing read-only gives back the owner's write bit alone. The file began as 0664, but the
    // group's write bit is not remembered, so 0444 becomes 0644.
    ASSERT_TRUE(SetFileAttributesW(tree.WPath("f"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(tree.Mode("f"), 0644u);
    EXPECT_EQ(GetFileAttributesW(tree.WPath("f")), FILE_ATTRIBUTE_NORMAL);
    // Other attributes cannot be given on Linux and change nothing.
    ASSERT_TRUE(SetFileAttributesW(tree.WPath("f"), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(tree.Mode("f"), 0644u);
    EXPECT_FALSE(SetFileAttributesW(tree.WPath("none/f"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileApiTest, CreationDispositions)
{
    TempTree tree;
    tree.File("old", "old contents");
    tree.Folder("dir");
    // The rows run in order on one tree, so their order matters: "old" has to keep its text until
    // the CREATE_ALWAYS row empties it, and rows that expect "old contents" must stand before that
    // one.
    struct Case {
        const char* path;
        DWORD access;
        DWORD disposition;
        bool opens;
        // Checked on success too. OPEN_ALWAYS and CREATE_ALWAYS report ERROR_ALREADY_EXISTS with a
        // valid handle if the file was there before, and 0 if they made it.
        DWORD error;          // the last error after the call
        // An empty string and null differ: the first demands a file with no contents, the second
        // demands no file. The "dir" rows also use null, and the loop leaves them out of the
        // existence check.
        const char* contents; // of the file afterwards (null: does not exist)
    } cases[] = {
        {"old", GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, "old contents"},
        {"new1", GENERIC_WRITE, CREATE_NEW, true, 0, ""},
        {"old", GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old contents"},
        {"new2", GENERIC_READ, OPEN_ALWAYS, true, 0, ""},
        {"old", GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"new3", GENERIC_WRITE, CREATE_ALWAYS, true, 0, ""},
        {"missing", GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"nofolder/x", GENERIC_WRITE, CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
        {"missing", GENERIC_WRITE, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"missing", GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER, nullptr},
        {"missing", GENERIC_READ, 9, false, ERROR_INVALID_PARAMETER, nullptr},
        {"dir", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, nullptr},
        {"dir", GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, nullptr},
    };
    for (const auto& c : cases) {
        // An arbitrary non-zero code. Rows that expect 0 pass only if a successful open resets the
        // last error itself.
        SetLastError(12345);
        HANDLE h = Open(tree.WPath(c.path), c.access, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
        // Has to come before CloseHandle and the tree's own file access, which may change the last
        // error.
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        if (c.contents) {
            EXPECT_EQ(tree.Read(c.path), c.contents) << c.path;
        } else if (std::string(c.path) != "dir") {
            // A refused open must not leave a newly made file behind.
            EXPECT_FALSE(tree.Exists(c.path)) << c.path;
        }
    }
    // The umask can be read only by setting it, so the lambda sets 0, keeps the old value and puts
    // it back at once. With a umask of 022 the expected mode is 0666 & ~022 = 0644.
    EXPECT_EQ(tree.Mode("new1"), 0666u & ~[] { mode_t m = umask(0); umask(m); return m; }());
}

TEST(FileApiTest, FolderHandleNeedsBackupSemantics)
{
    TempTree tree;
    tree.Folder("dir");
    // The backup flag makes the difference: the table in CreationDispositions opens a folder with
    // OPEN_EXISTING but without this flag and expects ERROR_ACCESS_DENIED.
    HANDLE h = CreateFileW(tree.WPath("dir"), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Goes from the handle to the object behind it, to check that it knows it is a folder and
    // holds the native path, which the handle calls used here do not show.
    auto object = dyvex::LookupKernelObjectAs<dyvex::FileObject>(h);
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->IsDirectory());
    EXPECT_EQ(object->NativePath(), tree.Path("dir"));
    EXPECT_TRUE(CloseHandle(h));
    // The first close must end the handle's validity, so a second close is an error and not a
    // silent success.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE w = Open(tree.WPath("dir"), GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(w, INVALID_HANDLE_VALUE); // write access to a folder handle is only for watching
    CloseHandle(w);
}

TEST(FileApiTest, ReadWriteSeekAndTruncate)
{
    TempTree tree;
    HANDLE h = Open(tree.WPath("f"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW, FILE_FLAG_SEQUENTIAL_SCAN);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(n, 11u);
    EXPECT_EQ(GetFileSize(h, nullptr), 11u);

    // Five back from the end at 11 is position 6, the "w" of "world".
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
    char buffer[32] = {};
    // Asks for 32 bytes where 5 are left. A short read is a success, and n says how much of the
    // buffer is valid.
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "world");
    ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr)); // at the end: TRUE, nothing read
    EXPECT_EQ(n, 0u);

    // A position before the start is refused. The later seeks are absolute or relative to a
    // position set by one, so they do not depend on where this one left the pointer.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    LARGE_INTEGER pos, to;
    to.QuadPart = 5;
    ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, 5);
    // Cuts the file at the current position, which the seek just before set to 5: "hello world"
    // becomes "hello".
    ASSERT_TRUE(SetEndOfFile(h));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5);
    EXPECT_TRUE(FlushFileBuffers(h));

    // Positions past 4 GiB need the high part.
    LONG high = 1;
    // The target is 1 * 2^32 + 16, or 0x100000010. The low half is returned and the high half is
    // written back through the pointer. The file itself stays five bytes long, since a seek past
    // the end does not extend it.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    // A low half of 0xFFFFFFFF looks just like INVALID_SET_FILE_POINTER, so callers using the high
    // part tell the two apart by the last error. Success therefore has to clear the
    // ERROR_NEGATIVE_SEEK left from above.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    // A move by zero from the current position changes nothing and returns the full 64-bit
    // position.
    to.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_CURRENT));
    EXPECT_EQ(pos.QuadPart, 0x100000010LL);

    // An OVERLAPPED supplies the offset.
    OVERLAPPED at {};
    // The file pointer now lies far past the end, so reading from it would give nothing. Three
    // bytes from offset 1 of "hello" are "ell", which proves that the offset given here was used.
    at.u.s.Offset = 1;
    ASSERT_TRUE(ReadFile(h, buffer, 3, &n, &at));
    EXPECT_EQ(std::string(buffer, n), "ell");
    CloseHandle(h);
    EXPECT_EQ(tree.Read("f"), "hello");

    EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// A named pipe opened for reading gives a handle at once, not once a writer comes; it
// reads as empty without a writer.
TEST(FileApiTest, ANamedPipeOpensForReadingWithoutWaiting)
{
    TempTree tree;
    ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0600), 0);
    // No writer is ever opened in this test, so an open that waited for one would hang here.
    HANDLE h = CreateFileW(tree.WPath("pipe"), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[4];
    // Starts at 1 so that the zero checked below must have been written by ReadFile.
    DWORD read = 1;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    CloseHandle(h);
}

TEST(FileApiTest, FileTimesThroughHandles)
{
    TempTree tree;
    tree.File("f", "x");
    HANDLE h = Open(tree.WPath("f"), GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The second argument is in nanoseconds. A FILETIME counts steps of 100 ns, so half a second
    // is exactly 5,000,000 steps and nothing is rounded.
    FILETIME when = dyvex::FileTimeFromUnix(1234567890, 500000000);
    // The null pointers stand for creation and access time; only the write time is given.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(h, &created, &accessed, &written));
    EXPECT_EQ(CompareFileTime(&written, &when), 0);
    CloseHandle(h);
    // Reads the time back through stat as well. A mistake made the same way in SetFileTime and
    // GetFileTime would cancel out in the comparison above, but not here.
    struct stat st;
    ASSERT_EQ(stat(tree.Path("f").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500000000);
}

TEST(FileApiTest, FileTimeConversions)
{
    FILETIME epoch = dyvex::FileTimeFromUnix(0, 0);
    // A FILETIME counts from 1601. Up to 1970 that is 11,644,473,600 seconds, times 10,000,000
    // steps a second.
    EXPECT_EQ(dyvex::FileTimeTicks(epoch), 116444736000000000ULL);
    long ns = 0;
    // The nanoseconds are a multiple of 100 and so survive the round trip; 123456789 would lose
    // its last two digits.
    EXPECT_EQ(dyvex::UnixFromFileTime(dyvex::FileTimeFromUnix(1700000000, 123456700), &ns), 1700000000);
    EXPECT_EQ(ns, 123456700);

    SYSTEMTIME st {};
    st.wYear = 2001, st.wMonth = 2, st.wDay = 3, st.wHour = 4, st.wMinute = 5, st.wSecond = 6, st.wMilliseconds = 789;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    // This is 04:05:06 UTC on that day. The 789 milliseconds do not show in the whole seconds, but
    // they do in the conversion back below.
    EXPECT_EQ(dyvex::UnixFromFileTime(ft), 981173106);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 2001);
    EXPECT_EQ(back.wMonth, 2);
    EXPECT_EQ(back.wDay, 3);
    // The weekday was left at zero in the input, so 6 can only have been worked out from the date.
    EXPECT_EQ(back.wDayOfWeek, 6); // a Saturday
    EXPECT_EQ(back.wHour, 4);
    EXPECT_EQ(back.wMinute, 5);
    EXPECT_EQ(back.wSecond, 6);
    EXPECT_EQ(back.wMilliseconds, 789);

    SYSTEMTIME bad = st;
    bad.wMonth = 2, bad.wDay = 29; // 2001 is no leap year
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
    // 2000 is divisible by 400 and so has a 29 February, though most years ending in 00 do not.
    bad.wYear = 2000;
    EXPECT_TRUE(SystemTimeToFileTime(&bad, &ft));

    FILETIME a = dyvex::FileTimeFromUnix(10), b = dyvex::FileTimeFromUnix(20);
    EXPECT_EQ(CompareFileTime(&a, &b), -1);
    EXPECT_EQ(CompareFileTime(&b, &a), 1);
    EXPECT_EQ(CompareFileTime(&a, &a), 0);

    // In a POSIX zone string the number is what must be added to local time to reach UTC, so the
    // sign is the reverse of everyday use.
    dyvex::test::ScopedEnv tz("TZ", "UTC-2"); // two hours east of UTC
    // Makes the C library read the changed TZ variable; setting the variable alone need not reach
    // its zone data.
    tzset();
    FILETIME local;
    ASSERT_TRUE(FileTimeToLocalFileTime(&a, &local));
    EXPECT_EQ(dyvex::UnixFromFileTime(local), 10 + 7200);
}

TEST(FileApiTest, FolderChangesAndDeletion)
{
    TempTree tree;
    EXPECT_TRUE(CreateDirectoryW(tree.WPath("d"), nullptr));
    EXPECT_FALSE(CreateDirectoryW(tree.WPath("d"), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Only the last folder of a path is made; a missing parent is an error and is not filled in.
    EXPECT_FALSE(CreateDirectoryW(tree.WPath("a/b"), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // This file serves the next refusals: it keeps "d" from being empty, and it is the plain file
    // given to RemoveDirectoryW.
    tree.File("d/f", "x");
    EXPECT_FALSE(RemoveDirectoryW(tree.WPath("d")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    EXPECT_FALSE(RemoveDirectoryW(tree.WPath("d/f")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_FALSE(DeleteFileW(tree.WPath("d")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // A read-only file stays until its attribute is cleared.
    tree.File("ro", "x", 0444);
    // On Linux, unlink asks for write permission on the folder, not on the file, so the mode alone
    // would not stop this. DeleteFileW has to check for it itself.
    EXPECT_FALSE(DeleteFileW(tree.WPath("ro")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(tree.Exists("ro"));
    ASSERT_TRUE(SetFileAttributesW(tree.WPath("ro"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(tree.WPath("ro")));

    EXPECT_FALSE(DeleteFileW(tree.WPath("d\\f"))) << "a name of its own, not d/f";
    EXPECT_TRUE(DeleteFileW(tree.WPath("d/f")));
    EXPECT_FALSE(DeleteFileW(tree.WPath("d/f")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryW(tree.WPath("d")));
    EXPECT_FALSE(tree.Exists("d"));
}

TEST(FileApiTest, CopyKeepsModeAndTimeAndNeverLeavesHalfAFile)
{
    TempTree tree;
    tree.File("src", "contents", 0640);
    // A time far in the past, so a copy stamped with the present moment cannot pass by chance.
    SetMtime(tree.Path("src"), 946684800);
    tree.Folder("out");

    // The last argument is "fail if exists". TRUE succeeds here because the target is new, and the
    // same call with "src2" below is refused.
    ASSERT_TRUE(CopyFileW(tree.WPath("src"), tree.WPath("out/dst"), TRUE));
    EXPECT_EQ(tree.Read("out/dst"), "contents");
    EXPECT_EQ(tree.Mode("out/dst"), 0640u);
    struct stat st;
    ASSERT_EQ(stat(tree.Path("out/dst").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 946684800);

    tree.File("src2", "newer");
    EXPECT_FALSE(CopyFileW(tree.WPath("src2"), tree.WPath("out/dst"), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(tree.Read("out/dst"), "contents");

    ASSERT_TRUE(CopyFileW(tree.WPath("src2"), tree.WPath("out/dst"), FALSE));
    EXPECT_EQ(tree.Read("out/dst"), "newer");

    EXPECT_FALSE(CopyFileW(tree.WPath("missing"), tree.WPath("out/x"), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CopyFileW(tree.WPath("src"), tree.WPath("nofolder/x"), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // Leave to overwrite does not extend to a read-only target: with FALSE the copy still fails
    // and the old text stays.
    tree.File("out/ro", "keep", 0444);
    EXPECT_FALSE(CopyFileW(tree.WPath("src"), tree.WPath("out/ro"), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(tree.Read("out/ro"), "keep");

    EXPECT_FALSE(CopyFileW(tree.WPath("out"), tree.WPath("out2"), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // Only the finished copies are left: no temporary file survives any of the calls.
    EXPECT_EQ(tree.List("out"), (std::vector<std::string>{"dst", "ro"}));
}

TEST(FileApiTest, MoveHonoursReplaceFlag)
{
    TempTree tree;
    tree.File("a", "A");
    tree.File("b", "B");
    // A plain rename on Linux would silently replace "b", so an existing target needs its own
    // check. Both files must be intact after the refusal.
    EXPECT_FALSE(MoveFileExW(tree.WPath("a"), tree.WPath("b"), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(tree.Read("a"), "A");
    EXPECT_EQ(tree.Read("b"), "B");
    // MoveFileW behaves like the extended call with no flags, so it does not replace either.
    EXPECT_FALSE(MoveFileW(tree.WPath("a"), tree.WPath("b")));

    ASSERT_TRUE(MoveFileExW(tree.WPath("a"), tree.WPath("b"), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(tree.Exists("a"));
    EXPECT_EQ(tree.Read("b"), "A");

    ASSERT_TRUE(MoveFileW(tree.WPath("b"), tree.WPath("c")));
    EXPECT_EQ(tree.Read("c"), "A");
    EXPECT_FALSE(MoveFileW(tree.WPath("missing"), tree.WPath("d")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    tree.Folder("dir");
    ASSERT_TRUE(MoveFileW(tree.WPath("dir"), tree.WPath("dir2")));
    EXPECT_TRUE(tree.Exists("dir2"));
}

TEST(FileApiTest, MoveAcrossFileSystemsCopiesWhenAllowed)
{
    TempTree tree;
    struct stat shm, here;
    // Differing device numbers show that /dev/shm is a file system of its own; if they are equal a
    // rename would simply work and the test would prove nothing.
    if (stat("/dev/shm", &shm) != 0 || stat(tree.Root().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    // The process id keeps test runs at the same time apart. The path lies outside the tree, so
    // the test removes it by hand at the end.
    std::string other = "/dev/shm/dyvex-move-" + std::to_string(getpid());
    tree.File("f", "moved", 0600);
    CString target = dyvex::PathFromNative(other);
    // A rename cannot cross file systems, and copying in its place is done only if the caller
    // allows it.
    EXPECT_FALSE(MoveFileExW(tree.WPath("f"), target, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
    ASSERT_TRUE(MoveFileExW(tree.WPath("f"), target, MOVEFILE_COPY_ALLOWED));
    EXPECT_FALSE(tree.Exists("f"));
    std::ifstream in(other);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "moved");
    unlink(other.c_str());
}

TEST(FileApiTest, FullPathNames)
{
    // The paths are worked out as text and need not exist. Only "/" separates, so in the second
    // row "a\b" is a single name and ".." removes all of it. Going up from the root stays there,
    // doubled slashes become one and a closing slash is kept.
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"/a/./b/../c", L"/a/c"},
        {L"/a\\b/../c\\d", L"/c\\d"},
        {L"/", L"/"},
        {L"/..", L"/"},
        {L"/a/b/", L"/a/b/"},
        {L"//a//b", L"/a/b"},
    };
    wchar_t buffer[MAX_PATH];
    for (const auto& c : cases) {
        DWORD n = GetFullPathNameW(c.in, MAX_PATH, buffer, nullptr);
        EXPECT_EQ(std::wstring(buffer, n), c.out);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here(cwd);
    LPWSTR part = nullptr;
    // Relative names start from the current folder. The last argument receives a pointer into the
    // buffer, at the start of the last name.
    DWORD n = GetFullPathNameW(L"sub/../x.txt", MAX_PATH, buffer, &part);
    // If the current folder is the root, joining with "/" would give "//x.txt", so that case is
    // built separately.
    EXPECT_EQ(std::wstring(buffer, n), dyvex::PathFromNative(here == "/" ? "/x.txt" : here + "/x.txt").StdString());
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, L"x.txt");
    // Too small: the size needed, with the NUL.
    EXPECT_EQ(GetFullPathNameW(L"/abc", 4, buffer, nullptr), 5u);
    // "/abc" is four characters plus the NUL. A buffer of 4 is too small and the answer is 5, the
    // size needed; a buffer of 5 will do and the answer is 4, the length without the NUL.
    EXPECT_EQ(GetFullPathNameW(L"/abc", 5, buffer, nullptr), 4u);
}

TEST(FileApiTest, WildcardMatching)
{
    // The pattern must cover the whole name and case counts. "?" takes exactly one character and
    // "*" may take none. "*.*" is a special case that matches any name, even one without a dot
    // such as "noext".
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } cases[] = {
        {L"*", L"anything", true},
        {L"*", L"", true},
        {L"*.*", L"noext", true},
        {L"*.*", L".", true},
        {L"*.c", L"main.c", true},
        {L"*.c", L"main.cpp", false},
        {L"*.c", L"main.C", false},
        {L"*.C", L"main.C", true},
        {L"?", L"a", true},
        {L"?", L"ab", false},
        {L"?", L"", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"*.tar.gz", L"x.y.tar.gz", true},
        {L"*.tar.gz", L"x.tar.gz.bak", false},
        {L"a*b*c", L"aXXbYYc", true},
        {L"a*b*c", L"aXXbYY", false},
        {L"**x", L"yyx", true},
        {L"Make*", L"makefile", false},
        {L"", L"", true},
        {L"", L"a", false},
        {L"\u00e9*", L"\u00e9t\u00e9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dyvex::MatchFileWildcard(c.pattern, c.name), c.matches)
            << dyvex::test::Narrow(c.pattern) << " vs " << dyvex::test::Narrow(c.name);
    EXPECT_FALSE(dyvex::MatchFileWildcard(nullptr, L"a"));

    // Many stars against a long name that almost matches stays cheap.
    std::wstring name(4000, L'a');
    // The name holds no "b", so the match has to fail at the very end. A matcher that retried
    // every split between the stars would take far too long, which would show as a test that does
    // not finish.
    EXPECT_FALSE(dyvex::MatchFileWildcard(L"*a*a*a*a*a*a*a*a*b", name.c_str()));
}

} // namespace
