#include <gtest/gtest.h>

#include "explorer_ext/ShellExt.h"
#include "plugins/PluginTestSupport.h"

namespace {

TEST(AbbreviatePath, ShortensToExactlyTheMaximum)
{
    const struct {
        const wchar_t* path;
        int maximum;
        const wchar_t* expected;
    } cases[] = {
        {L"anything", 3, L"..."},
        {L"", 0, L"..."},
        {L"short", 30, L"short"},
        {L"exactly-ten", 11, L"exactly-ten"},
        // A drive, a colon and a backslash are kept, then the last 24 characters.
        {L"C:\\Projects\\source\\module\\file_name.cpp", 30, L"C:\\...rce\\module\\file_name.cpp"},
        // A "/" before the first "\" is the separator that is kept.
        {L"ab/cd\\efghijklmnopqrstuvwxyz", 12, L"ab/...uvwxyz"},
        // Without a backslash only the tail is kept.
        {L"/home/user/projects/dyvex/some/deep/file.txt", 20, L"...ome/deep/file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plugtest::Utf8(c.path));
        CString got = AbbreviatePath(c.path, c.maximum);
        EXPECT_EQ(plugtest::Utf8(got), plugtest::Utf8(c.expected));
        if (c.maximum > 3 && wcslen(c.path) > static_cast<size_t>(c.maximum)) {
            EXPECT_EQ(got.GetLength(), c.maximum);
        }
    }
}

TEST(LaunchArguments, AreTheProgramBesideTheExtensionAndTheTwoPaths)
{
    using V = std::vector<CString>;
    EXPECT_EQ(BuildLaunchArguments(L"", L"a", L"b"), V{});
    EXPECT_EQ(BuildLaunchArguments(L"/opt/my dyvex/", L"", L""), V{L"/opt/my dyvex/Dyvex"});
    EXPECT_EQ(BuildLaunchArguments(L"/opt/d/", L"/x \"y\"", L"-z"), (V{L"/opt/d/Dyvex", L"/H", L"/x \"y\"", L"-z"}));
}

} // namespace
