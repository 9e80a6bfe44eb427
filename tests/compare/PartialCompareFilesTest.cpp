/*
 * Section names are turned into file names here, and two things are pinned down: the cleaned-up
 * name with its byte budget and fallback, and the file itself, which even for a name of 2000
 * characters is created empty and open to its owner alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "compare/PartialCompareFiles.h"
#include "platform/base/CodePage.h"

namespace {

TEST(PartialCompareFilesTest, NamesFromSectionsAreMadeSafeAndShort)
{
    struct Case {
        const wchar_t* name;
        const char* expected;
    };
    const Case cases[] = {
        {L"CFoo::Run(int a, char* b)", "CFoo__Run(int a, char_ b)"},
        {L"../../etc/passwd", ".._.._etc_passwd"},
        {L"line\nbreak\ttab", "line_break_tab"},
        {L"..", "part"},
        {L"", "part"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dyvex::WideToUtf8(MakeSafeFileNamePart(c.name, 160, L"part").StdString()), c.expected);
    // Cut at whole characters: each of these takes three bytes.
    EXPECT_EQ(MakeSafeFileNamePart(L"\u4e2d\u4e2d\u4e2d", 7, L"part").GetLength(), 2);
}

TEST(PartialCompareFilesTest, AVeryLongSectionNameStillGivesAFile)
{
    const std::wstring longName(2000, L'x');
    const CString path = MakePartTempFile(L"Section_in_", longName.c_str());
    ASSERT_FALSE(path.IsEmpty());
    const std::string native = dyvex::WideToUtf8(path.StdString());
    // The 255-byte limit holds for one path component, not for the whole path, so the folder is
    // cut off before measuring.
    const std::string file = native.substr(native.find_last_of('/') + 1);
    EXPECT_LE(file.size(), 255u);
    struct stat info {};
    ASSERT_EQ(::stat(native.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
}

} // namespace
