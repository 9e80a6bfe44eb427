// The file types of the inputs, from a small settings file, and how a missing or broken
// file is read: once, and again only when it changes.
#include <cstdio>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <string>

#include "app/LanguageSettings.h"
#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"

namespace {

const char* const kSettings =
    ".Lan C/C++\n"
    ".file_extensions c h tar *\n"
    ".End\n"
    ".Lan Java\n"
    ".file_extensions java jav *\n"
    ".End\n";

const char* const kBroken =
    ".Lan C/C++\n"
    ".file_extensions c *\n"
    ".End\n"
    ".Lan Java\n"
    ".no_such_directive x\n"
    ".End\n";

void Write(const CString& path, const char* text, int secondsAgo)
{
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
    // Distinct modification times, whatever the clock's resolution.
    struct timeval times[2];
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= secondsAgo;
    times[1] = times[0];
    utimes(dyvex::PathToNative(path).c_str(), times);
}

class LanguageSettingsTest : public ::testing::Test {
protected:
    // Each test starts without the file, whatever an earlier test in this process wrote.
    void SetUp() override { std::remove(dyvex::PathToNative(m_file).c_str()); }
    void TearDown() override { std::remove(dyvex::PathToNative(m_file).c_str()); }
    CString m_file = dyvex::GetPrivateTempFolder() + L"setting.txt";
};

TEST_F(LanguageSettingsTest, ExtensionsAreLookedUpFromTheLastPartOfTheName)
{
    Write(m_file, kSettings, 100);
    CLanguageSettings settings(m_file);
    struct Case {
        const wchar_t* path;
        const char* language; // null: no known type
    } cases[] = {
        {L"/src/a.c", "C/C++"},
        {L"/src/A.JAVA", "Java"},
        {L"/src/a.jav", "Java"},
        {L"/src/a.java.c", "C/C++"},   // the last part first
        {L"/src/a.c.orig", "C/C++"},   // then the part before it
        {L"/src/a.tar.gz", "C/C++"},
        {L"/src/Makefile", nullptr},   // no dot
        {L"/src.java/Makefile", nullptr}, // a folder's dots say nothing
        {L"/src.java/a.txt", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        const TLanguageRecord* entry = nullptr;
        bool found = settings.FindFileTypeByExtension(c.path, entry);
        EXPECT_EQ(found, c.language != nullptr) << dyvex::ToUtf8(c.path);
        if (found && c.language) {
            EXPECT_EQ(dyvex::ToUtf8(entry->name.GetString()), c.language) << dyvex::ToUtf8(c.path);
        }
    }
    EXPECT_TRUE(settings.IsLanguageSettingsLoaded());
    ASSERT_NE(settings.FindFileType(LANG_JAVA), nullptr);
    EXPECT_EQ(settings.FindFileType(LANG_JAVA)->name, CString(L"Java"));
    EXPECT_EQ(settings.FindFileType(LANG_PHP), nullptr);
}

TEST_F(LanguageSettingsTest, CommonTypeOfTheInputs)
{
    Write(m_file, kSettings, 100);
    CLanguageSettings settings(m_file);
    dyvex::StrictResponder strict;
    const TLanguageRecord* entry = nullptr;
    // Two extensions of one type agree.
    EXPECT_TRUE(settings.GetCommonFileType(L"/a.c", L"/b.h", entry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, CString(L"C/C++"));
    // A side without a known type takes the other's.
    entry = nullptr;
    EXPECT_TRUE(settings.GetCommonFileType(L"/a.txt", L"/b.java", entry));
    EXPECT_EQ(entry->name, CString(L"Java"));
    // Only the last of three known.
    entry = nullptr;
    EXPECT_TRUE(settings.GetCommonFileType3(L"/a", L"/b.txt", L"/c.h", entry));
    EXPECT_EQ(entry->name, CString(L"C/C++"));
    EXPECT_FALSE(settings.GetCommonFileType(L"/a.txt", L"/b", entry));
    EXPECT_TRUE(strict.Empty());
    // Two known types that differ: said once, false, the entry left alone.
    entry = nullptr;
    EXPECT_FALSE(settings.GetCommonFileType3(L"/a.c", L"/b.txt", L"/c.java", entry));
    EXPECT_EQ(entry, nullptr);
    ASSERT_EQ(strict.Requests().size(), 1u);
    EXPECT_EQ(strict.Requests()[0].text, CString(FILE_TYPES_NOT_CONSISTENT));
}

TEST_F(LanguageSettingsTest, AMissingFileIsNotReadAgainUntilItAppears)
{
    dyvex::StrictResponder strict;
    CLanguageSettings settings(m_file);
    const TLanguageRecord* entry = nullptr;
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(settings.FindFileTypeByExtension(L"/a.c", entry));
    EXPECT_EQ(settings.ReadCount(), 1);
    EXPECT_TRUE(strict.Empty()); // a missing file says nothing
    Write(m_file, kSettings, 10);
    EXPECT_TRUE(settings.FindFileTypeByExtension(L"/a.c", entry));
    EXPECT_EQ(settings.ReadCount(), 2);
}

TEST_F(LanguageSettingsTest, ABrokenFileIsReportedOnceAndReadAgainWhenItChanges)
{
    Write(m_file, ".Lan C/C++\n.no_such_directive x\n.End\n", 100);
    dyvex::StrictResponder strict;
    CLanguageSettings settings(m_file);
    const TLanguageRecord* entry = nullptr;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(settings.FindFileTypeByExtension(L"/a.c", entry));
    EXPECT_EQ(settings.ReadCount(), 1);
    ASSERT_EQ(strict.Requests().size(), 1u);
    EXPECT_EQ(strict.Requests()[0].text, CString(LANGUAGE_SETTINGS_BAD_FILE));
    // The records read before the fault stay usable.
    Write(m_file, kBroken, 50);
    strict.Clear();
    EXPECT_TRUE(settings.FindFileTypeByExtension(L"/a.c", entry));
    EXPECT_EQ(settings.ReadCount(), 2);
    EXPECT_EQ(strict.Requests().size(), 1u);
    Write(m_file, kSettings, 10);
    // Loaded settings are kept as long as they give extensions.
    EXPECT_FALSE(settings.FindFileTypeByExtension(L"/a.java", entry));
    settings.LoadLanguageSettings();
    EXPECT_TRUE(settings.FindFileTypeByExtension(L"/a.java", entry));
}

} // namespace
