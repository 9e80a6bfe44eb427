/*
 * Checks that strings, dialog templates, toolbars and embedded files can be found again by module
 * and id. The registration objects at namespace scope are built before the tests run, so the tests
 * mostly just query them. A registration counts only while its object lives, which the shadowing
 * test shows with a scoped one. The file tests go from a found handle to its bytes and compare
 * these with a fixture read from disk.
 */
#include "platform/base/Resources.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/Styles.h"
#include "platform/base/WinError.h"

namespace {

// 9202 is registered with empty text so that a present but empty string can be told from an absent
// id such as 9299.
const dyvex::StringTableRegistration kStrings{
    {9201, L"Standard"},
    {9202, L""},
};

// The lambda is called on the spot, so the registration receives a finished template.
const dyvex::DialogRegistration kDialog(9211, [] {
    dyvex::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    t.cx = 346;
    t.cy = 99;
    t.caption = L"Inconsistent Line Endings";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    t.items = {
        {dyvex::DialogClass::kComboBox, 1088, L"", 0, 0, 88, 48, 246, 14, {L"Windows(CR LF)", L" UNIX(LF)"}, 0},
        {dyvex::DialogClass::kButton, 1, L"Yes", 0, 0, 230, 72, 50, 14, {}, 0},
    };
    return t;
}());

const dyvex::ToolbarRegistration kToolbar(9221, {16, 15, {32998, 33001, 0, 132}});

TEST(Resources, LoadStringCopiesAndTruncates)
{
    wchar_t buffer[16];
    EXPECT_EQ(LoadStringW(nullptr, 9201, buffer, 16), 8);
    EXPECT_STREQ(buffer, L"Standard");
    // The size counts the terminator but the result does not: a size of 4 leaves room for "Sta"
    // and the null, giving 3.
    EXPECT_EQ(LoadStringW(nullptr, 9201, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Sta");
    // A size of 0 gives a read-only pointer to the text.
    LPCWSTR direct = nullptr;
    EXPECT_EQ(LoadStringW(nullptr, 9201, reinterpret_cast<LPWSTR>(&direct), 0), 8);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(std::wstring(direct, 8), L"Standard");
    // The marker shows that the failed load itself empties the buffer.
    buffer[0] = L'x';
    EXPECT_EQ(LoadStringW(nullptr, 9299, buffer, 16), 0);
    EXPECT_EQ(buffer[0], L'\0');

    CString text;
    EXPECT_TRUE(text.LoadString(9201));
    EXPECT_EQ(text, L"Standard");
    EXPECT_TRUE(text.LoadString(9202)); // present, though empty
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(text.LoadString(9299));
}

TEST(Resources, TemplatesByModuleAndId)
{
    const dyvex::DialogTemplate* dialog = dyvex::FindDialogResource(nullptr, MAKEINTRESOURCEW(9211));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, L"Inconsistent Line Endings");
    EXPECT_EQ(dialog->cx, 346);
    const dyvex::DialogItem* combo = dialog->FindItem(1088);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->className, L"ComboBox");
    EXPECT_EQ(combo->initialItems.size(), 2u);
    EXPECT_EQ(dialog->FindItem(2), nullptr);
    // "#id" names the same resource.
    EXPECT_EQ(dyvex::FindDialogResource(AfxGetResourceHandle(), L"#9211"), dialog);

    const dyvex::ToolbarResource* toolbar = dyvex::FindToolbarResource(nullptr, MAKEINTRESOURCEW(9221));
    ASSERT_NE(toolbar, nullptr);
    // The 0 must come back in its place, as order and count are part of the comparison.
    EXPECT_EQ(toolbar->items, (std::vector<UINT>{32998, 33001, 0, 132}));
    EXPECT_EQ(dyvex::FindToolbarResource(nullptr, MAKEINTRESOURCEW(9222)), nullptr);
}

TEST(Resources, ALaterRegistrationShadowsUntilItGoes)
{
    {
        // Both registrations hold 9201 here and the newer one wins; its destructor at the closing
        // brace uncovers the older text.
        dyvex::StringTableRegistration shadow{{9201, L"Shadowed"}};
        CString text;
        EXPECT_TRUE(text.LoadString(9201));
        EXPECT_EQ(text, L"Shadowed");
    }
    CString text;
    EXPECT_TRUE(text.LoadString(9201));
    EXPECT_EQ(text, L"Standard");
}

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty string, so
// the caller checks for that first.
std::string ReadFixture(const char* name)
{
    std::ifstream in(std::string(DYVEX_TEST_DATA_DIR) + "/platform/base/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Resources, EmbeddedFileRoundTrip)
{
    std::string expected = ReadFixture("embedded.bin");
    ASSERT_FALSE(expected.empty());
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(501), L"TESTDATA");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(FindResourceW(nullptr, L"#501", L"testdata"), info); // types compare without case
    HGLOBAL data = LoadResource(nullptr, info);
    ASSERT_NE(data, nullptr);
    const void* bytes = LockResource(data);
    DWORD size = SizeofResource(nullptr, info);
    // Equal sizes are asserted first, or memcmp could read past the end of the shorter data.
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::memcmp(bytes, expected.data(), size), 0);

    // An empty file is still found: its handle is not null and only its size is 0.
    HRSRC empty = FindResourceW(nullptr, MAKEINTRESOURCEW(502), RT_RCDATA);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, empty), 0u);

    // The type is part of the key: 501 exists under TESTDATA but not under RT_RCDATA.
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(501), RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

// A target that embeds its files in several calls carries the files of every call:
// the program embeds its toolbars and icons in one call and its margin images in
// another, and a later call must not replace what an earlier one embedded.
TEST(Resources, EveryCallOfATargetIsEmbedded)
{
    for (int id : {501, 503}) {
        SCOPED_TRACE(id);
        HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"TESTDATA");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(SizeofResource(nullptr, info), ReadFixture("embedded.bin").size());
    }
    EXPECT_NE(FindResourceW(nullptr, MAKEINTRESOURCEW(502), RT_RCDATA), nullptr);
}

} // namespace
