/*
 * Checks the wide-character C runtime calls for files and paths against a real temporary tree,
 * partly by comparing them with the native calls for the same file. The tests cover opening and
 * stream state, status and access, renaming and removing, splitting and joining paths, and
 * positions beyond 32 bits. Within a test the steps often build on each other, because they work
 * on the same files, so their order matters. Failing calls are checked for their error code and
 * for leaving files or buffers in a known state.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "FileTestSupport.h"
#include "platform/base/CrtFile.h"

namespace {

using dyvex::test::TempTree;

TEST(CrtFileTest, OpenModes)
{
    TempTree tree;
    tree.File("f", "abc");
    // The rows run in order on one file, so each "after" builds on the row before: "abc", then
    // "abcd" after appending "d", then "Xbcd" after overwriting the first byte, then "Xbcde". A
    // new row changes what all later ones must expect.
    struct Case {
        const wchar_t* mode;
        bool opens;
        const char* write; // written after opening, when not null
        const char* after; // contents afterwards
    } cases[] = {
        {L"rb", true, nullptr, "abc"},
        {L"ab", true, "d", "abcd"},
        {L"r+b", true, "X", "Xbcd"},
        {L"ab+", true, "e", "Xbcde"},
        {L"wb", true, "new", "new"},
        {L"w+", true, "w+", "w+"},
        {L"wt, ccs=UTF-8", true, "bytes", "bytes"},
        {L"x", false, nullptr, "bytes"},
        {L"rw", false, nullptr, "bytes"},
    };
    for (const auto& c : cases) {
        // Cleared so that an EINVAL seen below comes from this open and not from an earlier row.
        errno = 0;
        FILE* f = _wfopen(tree.WPath("f"), c.mode);
        EXPECT_EQ(f != nullptr, c.opens) << dyvex::test::Narrow(c.mode);
        if (!f) {
            EXPECT_EQ(errno, EINVAL);
        } else {
            // Asked before anything is written, because the first fwrite would itself make the
            // stream a byte stream and change the answer.
            EXPECT_EQ(fwide(f, 0), 0); // a byte stream, whatever encoding was asked for
            // The descriptor must not be inherited by programs that this process starts.
            EXPECT_TRUE(fcntl(_fileno(f), F_GETFD) & FD_CLOEXEC);
            if (c.write) {
                EXPECT_EQ(fwrite(c.write, 1, std::strlen(c.write), f), std::strlen(c.write));
            }
            // Closing flushes the buffered bytes, so the file has to be closed before its contents
            // are read back.
            fclose(f);
        }
        // Checked for refused modes too: a bad mode string must not have truncated or changed the
        // file.
        EXPECT_EQ(tree.Read("f"), c.after) << dyvex::test::Narrow(c.mode);
    }
    errno = 0;
    // A valid mode on a missing file gives ENOENT, distinct from the EINVAL of a bad mode.
    EXPECT_EQ(_wfsopen(tree.WPath("missing"), L"rb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

// A named pipe opened for reading: the open never waits for a writer. Without one it
// reads as empty; with one, what was written is read to the end once the writer goes.
TEST(CrtFileTest, ANamedPipeOpensWithoutWaitingForAWriter)
{
    TempTree tree;
    ASSERT_EQ(mkfifo(tree.Path("pipe").c_str(), 0600), 0);
    for (const wchar_t* mode : {L"rb", L"r", L"rt"}) {
        FILE* f = _wfopen(tree.WPath("pipe"), mode);
        ASSERT_NE(f, nullptr) << dyvex::test::Narrow(mode);
        EXPECT_EQ(std::fgetc(f), EOF);
        // The open must not wait, but the stream it returns has to be in ordinary blocking mode,
        // or later reads could fail while a writer is merely slow.
        EXPECT_FALSE(fcntl(_fileno(f), F_GETFL) & O_NONBLOCK);
        EXPECT_TRUE(fcntl(_fileno(f), F_GETFD) & FD_CLOEXEC);
        fclose(f);
    }
    // Opened for reading and writing because a write-only, non-blocking open of a pipe fails while
    // nobody reads from it.
    const int writer = open(tree.Path("pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "data", 4), 4);
    FILE* f = _wfopen(tree.WPath("pipe"), L"rb");
    ASSERT_NE(f, nullptr);
    // The read below asks for 8 bytes and only 4 were written; with the writer still open it would
    // wait for more. The stream is already open at this point, so the data stays in the pipe.
    close(writer);
    // Zero-filled, so the four bytes read end in a terminator for the string comparison.
    char buffer[8] = {};
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, f), 4u);
    EXPECT_STREQ(buffer, "data");
    fclose(f);
}

TEST(CrtFileTest, StatAccessAndChanges)
{
    TempTree tree;
    tree.File("f", "12345", 0644);
    tree.File("ro", "", 0444);
    tree.Folder("d");
    struct _stat64 st;
    ASSERT_EQ(_wstat64(tree.WPath("f"), &st), 0);
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_mode & _S_IFMT, static_cast<unsigned>(_S_IFREG));
    struct stat native;
    stat(tree.Path("f").c_str(), &native);
    EXPECT_EQ(st.st_mtime, native.st_mtime);
    ASSERT_EQ(_wstat64(tree.WPath("d"), &st), 0);
    EXPECT_EQ(st.st_mode & _S_IFMT, static_cast<unsigned>(_S_IFDIR));
    EXPECT_EQ(_wstat64(tree.WPath("none"), &st), -1);

    // Mode 0 asks for existence, 2 for writing, 4 for reading and 6 for both; 1 is refused as
    // invalid even for a file that exists.
    struct Case {
        const char* path;
        int mode;
        int result;
        int error;
    } cases[] = {
        {"f", 0, 0, 0}, {"f", 2, 0, 0}, {"f", 4, 0, 0}, {"f", 6, 0, 0},
        {"ro", 0, 0, 0}, {"ro", 4, 0, 0}, {"ro", 2, -1, EACCES}, {"ro", 6, -1, EACCES},
        {"none", 0, -1, ENOENT}, {"f", 1, -1, EINVAL},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(_waccess(tree.WPath(c.path), c.mode), c.result) << c.path << " " << c.mode;
        // Rows that succeed expect 0, so a successful call must leave errno untouched.
        EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }

    tree.File("g", "g");
    // Unlike the native rename, this one refuses to replace an existing target, and both files
    // stay as they were. Once "g" is removed the same call succeeds.
    EXPECT_EQ(_wrename(tree.WPath("f"), tree.WPath("g")), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(tree.Read("g"), "g");
    EXPECT_EQ(_wremove(tree.WPath("g")), 0);
    EXPECT_EQ(_wrename(tree.WPath("f"), tree.WPath("g")), 0);
    EXPECT_EQ(tree.Read("g"), "12345");
    EXPECT_EQ(_wunlink(tree.WPath("g")), 0);
    EXPECT_EQ(_wunlink(tree.WPath("g")), -1);
    EXPECT_EQ(_wmkdir(tree.WPath("e")), 0);
    EXPECT_EQ(_wmkdir(tree.WPath("e")), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(_wrmdir(tree.WPath("e")), 0);
    EXPECT_FALSE(tree.Exists("e"));
}

TEST(CrtFileTest, SplitAndMakePaths)
{
    // Joining dir, name and ext gives back the path in every row. The extension starts at the last
    // dot after the last "/", so "/a.b/c" has none and ".bashrc" is all extension.
    struct Case {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* name;
        const wchar_t* ext;
    } cases[] = {
        {L"/a/b/c.txt", L"/a/b/", L"c", L".txt"},
        {L"c:\\x\\y.tar.gz", L"", L"c:\\x\\y.tar", L".gz"},  // "\" belongs to the name
        {L"/d\\x/eq\\ual.txt", L"/d\\x/", L"eq\\ual", L".txt"},
        {L"noext", L"", L"noext", L""},
        {L"dir/", L"dir/", L"", L""},
        {L"/a.b/c", L"/a.b/", L"c", L""},
        {L".bashrc", L"", L"", L".bashrc"},
        {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        ASSERT_EQ(_wsplitpath_s(c.path, drive, _MAX_DRIVE, dir, _MAX_DIR, name, _MAX_FNAME, ext, _MAX_EXT), 0);
        EXPECT_STREQ(drive, L"");
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
    // Filled beforehand to show that a failure empties the buffers. "/long/folder/" does not fit
    // in 4 characters, and the name is cleared as well although "file" would have fitted.
    wchar_t dir[4] = L"zz", name[16] = L"zz";
    EXPECT_EQ(_wsplitpath_s(L"/long/folder/file", nullptr, 0, dir, 4, name, 16, nullptr, 0), ERANGE);
    EXPECT_STREQ(dir, L"");
    EXPECT_STREQ(name, L"");
    wchar_t onlyName[16];
    // A part that is not wanted is passed as null with size 0.
    EXPECT_EQ(_wsplitpath_s(L"/a/file.c", nullptr, 0, nullptr, 0, onlyName, 16, nullptr, 0), 0);
    EXPECT_STREQ(onlyName, L"file");

    wchar_t made[32];
    // The missing "/" after the folder and the missing "." before the extension are put in; the
    // next call has both already and gets no second one.
    EXPECT_EQ(_wmakepath_s(made, 32, L"", L"/a/b", L"c", L"txt"), 0);
    EXPECT_STREQ(made, L"/a/b/c.txt");
    EXPECT_EQ(_wmakepath_s(made, 32, nullptr, L"/a/", L"c", L".h"), 0);
    EXPECT_STREQ(made, L"/a/c.h");
    // "/a/c.h" needs 7 characters with its terminator, so 4 are too few and the buffer is left
    // empty.
    EXPECT_EQ(_wmakepath_s(made, 4, nullptr, L"/a/", L"c", L".h"), ERANGE);
    EXPECT_STREQ(made, L"");

    // With a null buffer the result is allocated and the caller has to free it. "." is dropped and
    // "y/.." cancels out, leaving "/x/z".
    wchar_t* full = _wfullpath(nullptr, L"/x/./y/../z", 0);
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full, L"/x/z");
    std::free(full);
    wchar_t fixed[4];
    EXPECT_EQ(_wfullpath(fixed, L"/abcdef", 4), nullptr);
    EXPECT_EQ(errno, ERANGE);
}

TEST(CrtFileTest, SixtyFourBitPositionsAndSize)
{
    TempTree tree;
    tree.File("big", "");
    FILE* f = _wfopen(tree.WPath("big"), L"r+b");
    ASSERT_NE(f, nullptr);
    // 5368709127, more than an unsigned 32-bit value can hold, so a position cut to 32 bits
    // anywhere would show.
    const __int64 far = (5LL << 30) + 7;
    ASSERT_EQ(_fseeki64(f, far, SEEK_SET), 0);
    EXPECT_EQ(_ftelli64(f), far);
    // Seeking past the end does not make the file longer; writing this one byte does, which is why
    // the end is then at far + 1.
    fputc('!', f);
    fflush(f);
    ASSERT_EQ(_fseeki64(f, 0, SEEK_END), 0);
    EXPECT_EQ(_ftelli64(f), far + 1);
    // Works on the descriptor below the stream, so the buffered byte has to be written out before
    // this.
    EXPECT_EQ(_chsize_s(_fileno(f), 3), 0);
    EXPECT_EQ(_chsize_s(_fileno(f), -1), EINVAL);
    fclose(f);
    struct _stat64 st;
    ASSERT_EQ(_wstat64(tree.WPath("big"), &st), 0);
    EXPECT_EQ(st.st_size, 3);
}

} // namespace
