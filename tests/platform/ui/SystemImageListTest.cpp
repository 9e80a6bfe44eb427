// The system image list: one process-wide list, indices by kind of item (folder, MIME
// type by name), never by content, and never moving once handed out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/FileApi.h"
#include "platform/base/TempFiles.h"
#include "platform/base/WinError.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/shell/SystemImageList.h"
#include "platform/ui/test/UiTestHarness.h"

using namespace dyvex::test;

namespace {

// These tests ask SHGetFileInfoW about paths and compare the icon indices, image list handles and
// record fields it returns. Most lookups go through IndexByName, where the given attributes stand
// in for a file on disk, so invented paths work; WriteFile supplies real files for the lookups
// that omit SHGFI_USEFILEATTRIBUTES. The image lists outlive a single test, so counts are compared
// with an earlier reading, not with fixed numbers.
constexpr UINT kIndexFlags = SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES;

// A failed lookup records a test failure and gives -1, but the test goes on. Two failed lookups
// would compare equal, so the expectation in here is what exposes them.
int IndexByName(const wchar_t* path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    SHFILEINFOW info{};
    DWORD_PTR list = SHGetFileInfoW(path, attributes, &info, sizeof info, kIndexFlags);
    EXPECT_NE(list, 0u) << "no index for " << CString(path).GetString();
    return list ? info.iIcon : -1;
}

// The bytes go out through fputs, which stops at the first zero byte, so the content must not
// contain one. Binary mode keeps line endings as given, and a file of the same name is
// overwritten. The path is returned even when the open fails.
CString WriteFile(const wchar_t* name, const char* bytes)
{
    CString path = dyvex::GetPrivateTempFolder() + L"/" + name;
    std::string narrow = dyvex::WideToUtf8(path.GetString(), path.GetLength());
    FILE* f = std::fopen(narrow.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        std::fputs(bytes, f);
        std::fclose(f);
    }
    return path;
}

class SystemImageListTest : public ::testing::Test {
protected:
    void SetUp() override { UiTestHarness::Get(); }
};

TEST_F(SystemImageListTest, ItemsOfOneKindShareAnIndexAndKindsDiffer)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        DWORD attributes;
        bool same;
    };
    // Each row expects a shared index; the pairwise checks after the loop cover the kinds that
    // must differ.
    const Case cases[] = {
        {L"/nowhere/one", L"/elsewhere/two", FILE_ATTRIBUTE_DIRECTORY, true},
        {L"/nowhere/notes.txt", L"/elsewhere/readme.txt", FILE_ATTRIBUTE_NORMAL, true},
        {L"/nowhere/a.png", L"/elsewhere/b.png", FILE_ATTRIBUTE_NORMAL, true},
        // A trailing separator does not change what the item is.
        {L"/nowhere/folder/", L"/nowhere/folder", FILE_ATTRIBUTE_DIRECTORY, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CString(c.a).GetString());
        EXPECT_EQ(IndexByName(c.a, c.attributes) == IndexByName(c.b, c.attributes), c.same);
    }
    const int folder = IndexByName(L"/x/dir", FILE_ATTRIBUTE_DIRECTORY);
    const int text = IndexByName(L"/x/a.txt");
    const int image = IndexByName(L"/x/a.png");
    const int unknown = IndexByName(L"/x/noextension");
    EXPECT_NE(folder, text);
    EXPECT_NE(folder, image);
    EXPECT_NE(text, image);
    EXPECT_NE(folder, unknown);
    // The same name as a folder is a folder, whatever its "extension".
    EXPECT_EQ(IndexByName(L"/x/archive.txt", FILE_ATTRIBUTE_DIRECTORY), folder);
}

TEST_F(SystemImageListTest, IndicesStayWhereTheyWereAsTheListGrows)
{
    const int text = IndexByName(L"/a/first.txt");
    const int folder = IndexByName(L"/a/dir", FILE_ATTRIBUTE_DIRECTORY);
    HIMAGELIST small = dyvex::ui::GetSystemImageList(true);
    // Taken after the text and folder lookups, so their images are already counted.
    const int before = ImageList_GetImageCount(small);
    const wchar_t* more[] = {L"x.html", L"x.cpp", L"x.pdf", L"x.zip", L"x.xml", L"x.json", L"x.sh"};
    for (const wchar_t* name : more)
        IndexByName(name);
    // Not strictly greater: an earlier test in the same process may already have brought in some
    // of these types.
    EXPECT_GE(ImageList_GetImageCount(small), before);
    EXPECT_EQ(IndexByName(L"/b/second.txt"), text);
    EXPECT_EQ(IndexByName(L"/b/other", FILE_ATTRIBUTE_DIRECTORY), folder);
    // Asking again adds nothing.
    const int count = ImageList_GetImageCount(small);
    for (const wchar_t* name : more)
        IndexByName(name);
    EXPECT_EQ(ImageList_GetImageCount(small), count);
    // Equal counts in the small and large lists let one index serve both.
    EXPECT_EQ(ImageList_GetImageCount(dyvex::ui::GetSystemImageList(false)), count);
}

TEST_F(SystemImageListTest, TheTypeComesFromTheNameNeverFromTheContent)
{
    // Text in a ".png" file and PNG bytes in a ".txt" file: the names decide.
    CString fakeImage = WriteFile(L"picture.png", "just some text\n");
    // The eight-byte PNG signature has no zero byte, so it is written whole.
    CString fakeText = WriteFile(L"notes.txt", "\x89PNG\r\n\x1a\n");
    SHFILEINFOW info{};
    // Without SHGFI_USEFILEATTRIBUTES the file itself must exist. The record is reused below, so
    // each call is asserted before its index is read.
    ASSERT_NE(SHGetFileInfoW(fakeImage, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
    EXPECT_EQ(info.iIcon, IndexByName(L"/y/real.png"));
    ASSERT_NE(SHGetFileInfoW(fakeText, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
    EXPECT_EQ(info.iIcon, IndexByName(L"/y/real.txt"));
    // A real folder, without the attributes given.
    ASSERT_NE(SHGetFileInfoW(dyvex::GetPrivateTempFolder(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON),
              0u);
    EXPECT_EQ(info.iIcon, IndexByName(L"/y/dir", FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(SystemImageListTest, AMissingPathFailsUnlessTheAttributesAreGiven)
{
    CString missing = dyvex::GetPrivateTempFolder() + L"/missing.txt";
    SHFILEINFOW info{};
    // Cleared first, so the error checked below can only come from this lookup.
    SetLastError(0);
    EXPECT_EQ(SHGetFileInfoW(missing, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_NE(SHGetFileInfoW(missing, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, kIndexFlags), 0u);
    EXPECT_EQ(SHGetFileInfoW(L"/x", 0, nullptr, 0, SHGFI_PIDL | SHGFI_SYSICONINDEX), 0u);
    // A record size even one byte short is refused, although the same name and flags otherwise
    // succeed.
    EXPECT_EQ(SHGetFileInfoW(L"/x/a.txt", 0, &info, sizeof info - 1, kIndexFlags), 0u);
}

TEST_F(SystemImageListTest, TheResultNamesTheListAndTheRecordDescribesTheItem)
{
    SHFILEINFOW small{};
    DWORD_PTR list = SHGetFileInfoW(L"/z/report.txt", FILE_ATTRIBUTE_NORMAL, &small, sizeof small,
                                    kIndexFlags | SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_TYPENAME);
    // With SHGFI_SYSICONINDEX the return value is the list handle itself, and SHGFI_SMALLICON
    // selects the small list.
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list), dyvex::ui::GetSystemImageList(true));
    ASSERT_NE(small.hIcon, nullptr);
    EXPECT_EQ(dyvex::GetIconSize(small.hIcon).cx, 16);
    // The caller owns the icon returned for SHGFI_ICON and must destroy it.
    DestroyIcon(small.hIcon);
    EXPECT_STREQ(small.szDisplayName, L"report.txt");
    EXPECT_NE(small.szTypeName[0], 0);

    SHFILEINFOW large{};
    // Leaving out SHGFI_SMALLICON selects the large list and a 32-pixel icon, while the index
    // stays the same.
    list = SHGetFileInfoW(L"/z/report.txt", FILE_ATTRIBUTE_NORMAL, &large, sizeof large,
                          SHGFI_SYSICONINDEX | SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(list), dyvex::ui::GetSystemImageList(false));
    ASSERT_NE(large.hIcon, nullptr);
    EXPECT_EQ(dyvex::GetIconSize(large.hIcon).cx, 32);
    DestroyIcon(large.hIcon);
    EXPECT_EQ(large.iIcon, small.iIcon);

    SHFILEINFOW folder{};
    // No index is requested here, so success is plain 1, not a list handle.
    EXPECT_EQ(SHGetFileInfoW(L"/z/dir", FILE_ATTRIBUTE_DIRECTORY, &folder, sizeof folder,
                             SHGFI_USEFILEATTRIBUTES | SHGFI_TYPENAME),
              1u);
    EXPECT_NE(folder.szTypeName[0], 0);
    // Wrapped in CString so that the texts are compared, not the array addresses.
    EXPECT_NE(CString(folder.szTypeName), CString(small.szTypeName));
}

} // namespace
