#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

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

TEST(AppPaths, ProgramFolderWithEitherSeparator)
{
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"/opt/dyvex/Dyvex"), CString(L"/opt/dyvex/"));
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"c:\\tools/x\\Dyvex.exe"), CString(L"C:\\tools/x\\"));
    EXPECT_EQ(CAppPaths::ProgramFolderOf(L"Dyvex"), CString());
    EXPECT_EQ(CAppPaths::WithTrailingSeparator(L"/tmp"), CString(L"/tmp/"));
    EXPECT_EQ(CAppPaths::WithTrailingSeparator(L"/tmp\\"), CString(L"/tmp\\"));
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
