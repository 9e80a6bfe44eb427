/*
 * Checks how the Win32-style folder, module and current-directory calls resolve on a system with
 * XDG folders. The folder tests override HOME or the XDG variables, ask for a CSIDL folder and
 * compare the wide path they get with the native path expected. The other tests cover the path of
 * the running executable and a change of the current directory, which belongs to the whole process
 * and so has to be put back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FileTestSupport.h"
#include "platform/base/KnownFolders.h"
#include "platform/base/Module.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::test::ScopedEnv;
using dyvex::test::TempTree;

// A failed lookup becomes the text <failed>, so one EXPECT_EQ can check a path or a failure. With
// create left FALSE the tests still expect a path for a folder that does not exist.
CString Special(int csidl, BOOL create = FALSE)
{
    wchar_t buffer[MAX_PATH];
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, create))
        return CString(L"<failed>");
    return CString(buffer);
}

TEST(KnownFoldersTest, XdgBaseFoldersWithAndWithoutVariables)
{
    TempTree tree;
    ScopedEnv home("HOME", tree.Path("home").c_str());
    // An absolute path is taken and loses its trailing slash, so /x/config/ comes back as
    // /x/config. A null, empty or relative value falls back to the default under HOME.
    struct Case {
        const char* data;
        const char* config;
        std::string local;
        std::string roaming;
    } cases[] = {
        {"/x/data", "/x/config/", "/x/data", "/x/config"},
        {nullptr, nullptr, tree.Path("home/.local/share"), tree.Path("home/.config")},
        {"", "", tree.Path("home/.local/share"), tree.Path("home/.config")},
        {"relative/data", "rel", tree.Path("home/.local/share"), tree.Path("home/.config")},
    };
    for (const auto& c : cases) {
        ScopedEnv data("XDG_DATA_HOME", c.data);
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(Special(CSIDL_LOCAL_APPDATA), dyvex::PathFromNative(c.local));
        EXPECT_EQ(Special(CSIDL_APPDATA), dyvex::PathFromNative(c.roaming));
    }
}

TEST(KnownFoldersTest, DesktopAndDocumentsFromUserDirs)
{
    TempTree tree;
    tree.Folder("home");
    tree.Folder("config");
    ScopedEnv home("HOME", tree.Path("home").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", tree.Path("config").c_str());
    // No user-dirs.dirs exists yet, so these are the fallbacks: Desktop below the home folder, but
    // the home folder itself for documents.
    EXPECT_EQ(Special(CSIDL_DESKTOPDIRECTORY), tree.WPath("home/Desktop"));
    EXPECT_EQ(Special(CSIDL_DESKTOP), tree.WPath("home/Desktop"));
    EXPECT_EQ(Special(CSIDL_PERSONAL), tree.WPath("home"));

    // A commented line, a relative path and a missing closing quote all count as no entry and give
    // home/Desktop. A backslash before a quote is dropped, and $HOME alone is a valid value.
    struct Case {
        const char* line;
        std::string desktop;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", tree.Path("home/Bureau")},
        {"XDG_DESKTOP_DIR=\"/srv/desk/\"", "/srv/desk"},
        {"  XDG_DESKTOP_DIR=\"$HOME/with \\\"quote\\\"\"", tree.Path("home/with \"quote\"")},
        {"# XDG_DESKTOP_DIR=\"/commented\"", tree.Path("home/Desktop")},
        {"XDG_DESKTOP_DIR=\"relative\"", tree.Path("home/Desktop")},
        {"XDG_DESKTOP_DIR=\"$HOME\"", tree.Path("home")},
        {"XDG_DESKTOP_DIR=\"/unterminated", tree.Path("home/Desktop")},
    };
    for (const auto& c : cases) {
        // The stream is a temporary, so the file is written and closed before the lookups read it.
        // The documents entry follows the tested line to show that a bad line does not stop the
        // parsing.
        std::ofstream(tree.Path("config/user-dirs.dirs")) << "# written by a test\n"
                                                          << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                          << c.line << "\n"
                                                          << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
        EXPECT_EQ(Special(CSIDL_DESKTOPDIRECTORY), dyvex::PathFromNative(c.desktop)) << c.line;
        EXPECT_EQ(Special(CSIDL_PERSONAL), tree.WPath("home/Docs"));
    }
}

TEST(KnownFoldersTest, CreationAndResults)
{
    TempTree tree;
    ScopedEnv data("XDG_DATA_HOME", tree.Path("deep/data").c_str());
    wchar_t buffer[MAX_PATH];
    // S_FALSE tells that the folder is missing, yet the path is filled in and nothing is created
    // on disk.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), S_FALSE);
    EXPECT_EQ(CString(buffer), tree.WPath("deep/data"));
    EXPECT_FALSE(tree.Exists("deep"));
    // Creation has to make both levels, deep and deep/data, after which the same query answers
    // S_OK.
    EXPECT_EQ(Special(CSIDL_LOCAL_APPDATA, TRUE), tree.WPath("deep/data"));
    EXPECT_EQ(tree.Mode("deep/data"), 0700u);
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), S_OK);

    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7f, nullptr, SHGFP_TYPE_CURRENT, buffer), E_INVALIDARG);
    // 301 characters do not fit into MAX_PATH, which is 260. The call has to fail and leave an
    // empty string, not a path cut short.
    std::string longPath = "/" + std::string(300, 'x');
    ScopedEnv tooLong("XDG_DATA_HOME", longPath.c_str());
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer), E_FAIL);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(Special(CSIDL_LOCAL_APPDATA), L"<failed>");
}

TEST(KnownFoldersTest, ExecutableAndModuleFileName)
{
    CString exe = dyvex::GetExePath();
    EXPECT_EQ(dyvex::FileNamePart(exe), L"platform_base_tests");
    EXPECT_EQ(dyvex::GetExeFolder() + L"/platform_base_tests", exe);

    wchar_t buffer[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    EXPECT_EQ(CString(buffer, static_cast<int>(n)), exe);
    // Five elements hold four characters and the terminator. On truncation the return value is the
    // buffer size, 5, so only the last error tells it from a real length.
    wchar_t small[5];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(CString(small), exe.Left(4));
}

TEST(KnownFoldersTest, CurrentDirectoryRoundTrip)
{
    TempTree tree;
    wchar_t old[4096];
    DWORD n = GetCurrentDirectoryW(4096, old);
    ASSERT_GT(n, 0u);
    // A buffer that is too small yields the size needed with the terminator, hence n + 1 where the
    // successful call gave n.
    EXPECT_EQ(GetCurrentDirectoryW(1, old), n + 1);
    // The short call was handed the same buffer, so the path is fetched again before it is needed
    // for the way back.
    GetCurrentDirectoryW(4096, old);
    ASSERT_TRUE(SetCurrentDirectoryW(tree.WPath("")));
    wchar_t now[4096];
    GetCurrentDirectoryW(4096, now);
    EXPECT_EQ(CString(now), tree.WPath(""));
    EXPECT_FALSE(SetCurrentDirectoryW(tree.WPath("missing")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(SetCurrentDirectoryW(old));
}

} // namespace
