#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/Paths.h"
#include "settings/AppPaths.h"

namespace {

bool IsFile(const CString& path, off_t* size = nullptr)
{
    struct stat st;
    if (::stat(dyvex::PathToNative(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = st.st_size;
    return true;
}

std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// A run that never needs a temporary file (the unattended diff) makes no temporary
// folder; the first ask makes a private one with an unpredictable name, and the end of
// the process removes it. The child must be the first in its process to ask, so this
// comes before every test that asks.
TEST(AppPaths, TemporaryFolderMadeOnFirstUseOnlyPrivateAndRemovedAtExit)
{
    const char* base = std::getenv("TMPDIR");
    ASSERT_NE(base, nullptr);
    std::string root = std::string(base) + "/apppaths-" + std::to_string(::getpid());
    ASSERT_EQ(::mkdir(root.c_str(), 0700), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::setenv("TMPDIR", root.c_str(), 1);
        // 'n' when the paths made the folder before it was asked for.
        std::string report;
        CAppPaths paths;
        (void)paths.GetDataFolder();
        report += Entries(root).empty() ? "y" : "n";
        CString first = paths.GetTempFolder();
        report += paths.GetTempFolder() == first ? "y" : "n";
        report += ' ';
        report += dyvex::PathToNative(first);
        ssize_t ignored = ::write(fds[1], report.data(), report.size());
        (void)ignored;
        ::close(fds[1]);
        std::exit(0); // the static destructors run, as at a normal program end
    }
    ::close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_GE(out.size(), 3u) << out;
    EXPECT_EQ(out.substr(0, 2), "yy") << "made before use, or not stable";
    const std::string folder = out.substr(3);
    // Under the temporary folder, named with the program's prefix and 12 random hex digits.
    EXPECT_EQ(folder.rfind(root + "/dyvex-", 0), 0u) << folder;
    EXPECT_EQ(folder.size(), root.size() + 1 + 6 + 12 + 1) << folder;
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(Entries(root).empty()) << "the folder outlived its process";
    ::rmdir(root.c_str());
}

TEST(AppPaths, TemporaryFolderIsPrivate)
{
    CAppPaths paths;
    std::string folder = dyvex::PathToNative(paths.GetTempFolder());
    ASSERT_FALSE(folder.empty());
    struct stat st;
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0) << folder;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(AppPaths, ProgramFolderUpToTheLastSlash)
{
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"/opt/dyvex/Dyvex"), CString(L"/opt/dyvex/"));
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"c:\\tools/x\\Dyvex.exe"), CString(L"C:\\tools/"));
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"Dyvex"), CString());
    EXPECT_EQ(CAppPaths::WithTrailingSeparator(L"/tmp"), CString(L"/tmp/"));
    EXPECT_EQ(CAppPaths::WithTrailingSeparator(L"/tmp\\"), CString(L"/tmp\\/"));
}

TEST(AppPaths, FoldersEndInASeparator)
{
    CAppPaths paths;
    EXPECT_FALSE(paths.GetExeFolder().IsEmpty());
    EXPECT_EQ(paths.GetExeFolder().Right(1), CString(L"/"));
    EXPECT_EQ(paths.GetTempFolder().Right(1), CString(L"/"));
    EXPECT_EQ(paths.GetDataFolder().Right(6), CString(L"/Dyvex"));
}

TEST(AppPaths, SettingsFileInEveryMissingLevelOfTheDataFolder)
{
    // A fresh account: the data home does not exist yet, several levels deep.
    const char* home = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(home, nullptr);
    std::string deep = std::string(home) + "/fresh/account/share";
    ::setenv("XDG_DATA_HOME", deep.c_str(), 1);
    CAppPaths paths;
    CString file = paths.GetSettingsFilePath();
    ::setenv("XDG_DATA_HOME", home, 1);
    EXPECT_EQ(file, dyvex::PathFromNative(deep) + L"/Dyvex/Dyvex_2_0.ini");
    off_t size = -1;
    ASSERT_TRUE(IsFile(file, &size));
    EXPECT_EQ(size, 0);
    struct stat st;
    ASSERT_EQ(::stat((deep + "/Dyvex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The second call leaves the file alone.
    FILE* f = std::fopen(dyvex::PathToNative(file).c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    paths.GetSettingsFilePath();
    ASSERT_TRUE(IsFile(file, &size));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(paths.GetPadFilePath(), dyvex::PathFromNative(deep) + L"/Dyvex/pad_file.xml");
    EXPECT_FALSE(IsFile(paths.GetPadFilePath()));
}

TEST(AppPaths, NoDataHomeMeansNoSettingsFile)
{
    const char* home = std::getenv("XDG_DATA_HOME");
    std::string saved = home ? home : "";
    const char* realHome = std::getenv("HOME");
    std::string savedHome = realHome ? realHome : "";
    ::setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ::unsetenv("HOME");
    CAppPaths paths;
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    ::setenv("HOME", savedHome.c_str(), 1);
    if (paths.GetDataFolder().IsEmpty()) {
        EXPECT_EQ(paths.GetSettingsFilePath(), CString());
    }
}

} // namespace
