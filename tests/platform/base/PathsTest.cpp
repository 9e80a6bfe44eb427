/*
 * Checks the conversion between native byte paths and wide paths, and the helpers that split and
 * join them. Valid UTF-8 converts normally, while each byte that cannot be decoded becomes one low
 * surrogate, so a file with such a name can still be listed, opened and deleted. Only "/"
 * separates parts; a backslash belongs to the name.
 */
#include <gtest/gtest.h>

#include "FileTestSupport.h"
#include "platform/base/FileApi.h"
#include "platform/base/Paths.h"

namespace {

using dyvex::PathFromNative;
using dyvex::PathToNative;

// "\" is a character of a name on this system and reaches it unchanged.
TEST(PathsTest, WidePathsBecomeUtf8AndKeepTheirBackslashes)
{
    struct Case {
        const wchar_t* wide;
        const char* native;
    } cases[] = {
        {L"", ""},
        {L"a\\b/c", "a\\b/c"},
        {L"\\\\server\\share", "\\\\server\\share"},
        {L"/d\\x/eq\\ual.txt", "/d\\x/eq\\ual.txt"},
        {L"/home/\u00e9t\u00e9/\u4e2d.txt", "/home/\xc3\xa9t\xc3\xa9/\xe4\xb8\xad.txt"},
        {L"/x/\U0001F600", "/x/\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathToNative(c.wide), c.native) << c.native;
}

TEST(PathsTest, BytesThatAreNotUtf8RoundTripThroughEscapes)
{
    // A bad byte b becomes 0xDC00 + b, so 0xE9 turns into 0xDCE9 and converts back to the same
    // single byte.
    struct Case {
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {"caf\xe9", L"caf\xdce9"},                       // a Latin-1 name
        {"\xc0\xaf", L"\xdcc0\xdcaf"},                   // overlong "/" must not become a separator
        {"\xed\xb2\x80", L"\xdced\xdcb2\xdc80"},         // an encoded surrogate
        {"\xe2\x82", L"\xdce2\xdc82"},                   // a sequence cut short
        {"\xf4\x90\x80\x80", L"\xdcf4\xdc90\xdc80\xdc80"}, // past U+10FFFF
        {"ok\xc3\xa9\xff", L"ok\u00e9\xdcff"},
    };
    for (const auto& c : cases) {
        CString wide = PathFromNative(c.bytes);
        EXPECT_EQ(wide.StdString(), c.wide);
        EXPECT_EQ(PathToNative(wide), c.bytes);
    }
    // No byte from 0x80 to 0xFF is valid UTF-8 alone, so each of the 128 values takes the escape
    // route.
    for (int b = 0x80; b <= 0xFF; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(PathToNative(PathFromNative(one)), one) << b;
    }
}

TEST(PathsTest, SurrogatesThatEscapeNoByteBecomeReplacementCharacters)
{
    EXPECT_EQ(PathToNative(L"a\xd800z"), "a\xef\xbf\xbdz");
    // Escapes run from 0xDC80 to 0xDCFF, and 0xDC7F lies just below. It becomes U+FFFD, the bytes
    // EF BF BD, so this conversion cannot be reversed.
    EXPECT_EQ(PathToNative(L"a\xdc7fz"), "a\xef\xbf\xbdz");
}

TEST(PathsTest, AFileWithANonUtf8NameCanBeListedOpenedAndDeleted)
{
    dyvex::test::TempTree tree;
    tree.File("caf\xe9.txt", "bytes");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(tree.WPath("caf*"), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    // The path is rebuilt from the listed name, so the open and delete below work only if the
    // escape survives the whole round trip.
    CString listed = dyvex::JoinPath(tree.WPath(""), data.cFileName);

    HANDLE h = CreateFileW(listed, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buffer[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "bytes");
    CloseHandle(h);
    EXPECT_TRUE(DeleteFileW(listed));
    EXPECT_FALSE(tree.Exists("caf\xe9.txt"));
}

TEST(PathsTest, JoinParentAndName)
{
    // A trailing slash gives an empty name, a doubled one is dropped whole from the parent, and
    // the root is its own parent.
    struct Case {
        const wchar_t* path;
        const wchar_t* parent;
        const wchar_t* name;
    } cases[] = {
        {L"/a/b.txt", L"/a", L"b.txt"},
        {L"C:\\x\\y", L"", L"C:\\x\\y"},
        {L"/d\\x/eq\\ual.txt", L"/d\\x", L"eq\\ual.txt"},
        {L"/d\\", L"/", L"d\\"},
        {L"/a", L"/", L"a"},
        {L"/", L"/", L""},
        {L"b.txt", L"", L"b.txt"},
        {L"/a/", L"/a", L""},
        {L"a//b", L"a", L"b"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dyvex::ParentPath(c.path), c.parent) << dyvex::test::Narrow(c.path);
        EXPECT_EQ(dyvex::FileNamePart(c.path), c.name) << dyvex::test::Narrow(c.path);
    }
    EXPECT_EQ(dyvex::JoinPath(L"/a", L"b"), L"/a/b");
    EXPECT_EQ(dyvex::JoinPath(L"/a/", L"b"), L"/a/b");
    // Neither backslash counts as a separator, so a slash is still inserted between the parts.
    EXPECT_EQ(dyvex::JoinPath(L"/d\\", L"\\b"), L"/d\\/\\b");
    EXPECT_EQ(dyvex::JoinPath(L"", L"b"), L"b");
    EXPECT_EQ(dyvex::JoinPath(L"/a", L""), L"/a");
}

} // namespace
