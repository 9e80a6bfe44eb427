#include "app/UpdateCheck.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "app/LoopbackPeer.h"

using namespace dyvex::update;

TEST(CompareVersions, Table)
{
    struct {
        const wchar_t *a, *b;
        int result;
    } cases[] = {
        {L"2.21.2.1", L"2.21.2.0", 1},  {L"2.21.2.0", L"2.21.2.0", 0}, {L"2.21.1.9", L"2.21.2.0", -1},
        {L"2.22", L"2.21.2.0", 1},      {L"2.21", L"2.21.2.0", 0},     {L"2..3", L"2.21.2.0", 0},
        {L"3", L"2.21.2.0", 1},         {L"1.99", L"2.21.2.0", -1},    {L" 2 . 22 ", L"2.21", 1},
        {L"2.21b.3", L"2.21.2", 1},     {L"x.1", L"0.0", 1}, // no digits read as 0           {L"", L"2.21.2.0", 0},
        {L"2.21.2.0.1", L"2.21.2.0", 0}, {L"10.0", L"9.9", 1},
        {L"99999999999999999999.0", L"1.0", 1}, // no overflow into a negative number
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result) << CStringA(c.a).GetString();
}

TEST(UpdateGate, AtMostOnceInADay)
{
    const std::time_t last = ParseCheckTime(L"2026,3,14,10,30");
    ASSERT_NE(last, 0);
    // One second short of a day: 23 * 3600 + 3599 is 86399, and the check falls due at 86400.
    EXPECT_FALSE(IsCheckDue(true, last, last + 23 * 3600 + 3599));
    EXPECT_TRUE(IsCheckDue(true, last, last + 24 * 3600));
    // The first argument switches the check off whatever the age, here two days.
    EXPECT_FALSE(IsCheckDue(false, last, last + 48 * 3600));
    EXPECT_FALSE(IsCheckDue(true, last, last - 60)); // stored in the future
    EXPECT_TRUE(IsCheckDue(true, ParseCheckTime(L"2000,1,1,1,1"), last));
    // A stored time that cannot be read lets the check run; otherwise a damaged setting would
    // block it for good.
    EXPECT_TRUE(IsCheckDue(true, ParseCheckTime(L"damaged"), last));
    EXPECT_EQ(ParseCheckTime(FormatCheckTime(last)), last);
    // Blanks, leading zeros and a sixth field of zero seconds make no difference to the time read.
    EXPECT_EQ(ParseCheckTime(L"2000, 01, 01, 01, 01, 00"), ParseCheckTime(L"2000,1,1,1,1"));
}

TEST(UpdateText, ReleaseNotesAndLayout)
{
    // Items are split at semicolons, trimmed, freed of their full stop and dropped when blank,
    // then joined by ";" and a line break with "..." at the end. Input of nothing but separators
    // gives no dots either.
    EXPECT_EQ(BuildReleaseNotes(L"Faster diff.; New look;   ;"), CString(L"Faster diff;\nNew look..."));
    EXPECT_EQ(BuildReleaseNotes(L" ; "), CString());
    // The values go in by position and are all text, so a change in the order of the struct's
    // fields would still compile and only show in the layout below.
    TPadFields f{L"2.30", L"2026", L"3", L"15", L"https://h.test/d", L"12", L"One."};
    EXPECT_EQ(BuildUpdateText(f), CString(L"Dyvex 2.30\nReleased Date: 2026-3-15\nURL : https://h.test/d\n"
                                          L"Size: 12 MB\nReleased Note:\nOne..."));
}

// A link needs http or https in any letter case, something after the slashes, and no blank or line
// break anywhere. OpenUpdateUrl makes the same refusal itself, so callers cannot skip it.
TEST(UpdateLink, OnlyWebAddressesAreOpened)
{
    struct {
        const wchar_t* url;
        bool ok;
    } cases[] = {
        {L"https://h.test/get", true}, {L"HTTP://h.test/", true},  {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false}, {L"-h", false},           {L"https://h.test/a b", false},
        {L"http://", false},           {L"ftp://h.test/x", false}, {L"", false},
        {L"https://h.test/\n--x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsOpenableUpdateUrl(c.url), c.ok) << CStringA(c.url).GetString();
    EXPECT_FALSE(OpenUpdateUrl(L"file:///etc/passwd"));
}

namespace {

const char* const kPad = "<?xml version=\"1.0\"?><XML_DIZ_INFO><Program_Info>"
                         "<Program_Version>2.21.3.0</Program_Version>"
                         "<Program_Release_Year>2026</Program_Release_Year>"
                         "<Program_Change_Info>Better.</Program_Change_Info></Program_Info>"
                         "<Web_Info><Download_URLs><Primary_Download_URL>https://h.test/d"
                         "</Primary_Download_URL></Download_URLs></Web_Info></XML_DIZ_INFO>";



class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/dyvex-update-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        std::ofstream(dir / "pad_file.xml") << kPad;
        std::filesystem::create_directory(dir / "cache");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // The target has the same file name as the served file; the separate cache folder keeps a
    // download from overwriting its own source.
    CString Target() const { return CString((dir / "cache" / "pad_file.xml").c_str()); }
    std::filesystem::path dir;
};

} // namespace

TEST_F(UpdateDownload, FetchesFromARealServerAndShowsTheUpdateOnce)
{
    apptest::LoopbackPeer server(apptest::kFileServerScript, {dir.string()});
    ASSERT_GT(server.Port(), 0);
    CString url;
    url.Format(L"http://127.0.0.1:%d/pad_file.xml", server.Port());
    // Declared before the download because the callback refers to it: locals are destroyed in
    // reverse order, so the download ends first.
    std::promise<bool> finished;
    CPadDownload download;
    ASSERT_TRUE(download.Start(url, Target(), [&](bool written) { finished.set_value(written); }));
    EXPECT_TRUE(finished.get_future().get());
    download.Join();

    // Zero stands for nothing shown yet. ReadUpdateInfo updates it, and the second call with the
    // same file and the updated value returns false.
    std::time_t shown = 0;
    TUpdateInfo info;
    ASSERT_TRUE(ReadUpdateInfo(Target(), shown, info));
    EXPECT_TRUE(info.available);
    EXPECT_EQ(info.url, CString(L"https://h.test/d"));
    EXPECT_EQ(info.text.Find(L"Dyvex 2.21.3.0\n"), 0);
    // The same file again is not read again.
    TUpdateInfo again;
    EXPECT_FALSE(ReadUpdateInfo(Target(), shown, again));
}

// Start succeeds because the address is well formed; the missing file shows only in the callback's
// false and in the absent target.
TEST_F(UpdateDownload, AMissingFileWritesNothing)
{
    apptest::LoopbackPeer server(apptest::kFileServerScript, {dir.string()});
    ASSERT_GT(server.Port(), 0);
    CString url;
    url.Format(L"http://127.0.0.1:%d/none.xml", server.Port());
    std::promise<bool> finished;
    CPadDownload download;
    ASSERT_TRUE(download.Start(url, Target(), [&](bool written) { finished.set_value(written); }));
    EXPECT_FALSE(finished.get_future().get());
    download.Join();
    EXPECT_FALSE(std::filesystem::exists(Target().GetString()));
}

TEST_F(UpdateDownload, ASilentServerIsCancelledAndJoinedOnClose)
{
    apptest::LoopbackPeer server(apptest::kSilentServerScript, {});
    ASSERT_GT(server.Port(), 0);
    CString url;
    url.Format(L"http://127.0.0.1:%d/pad_file.xml", server.Port());
    // Lives outside the inner scope, since the callback may come as late as the download's
    // destructor and the result is read after that.
    std::promise<bool> finished;
    {
        CPadDownload download;
        ASSERT_TRUE(download.Start(url, Target(), [&](bool written) { finished.set_value(written); }));
        EXPECT_FALSE(download.Start(url, Target(), nullptr)); // one at a time
        // Leaving the scope is the program closing: cancel and join.
    }
    auto result = finished.get_future();
    // A wait of zero seconds: the destructor has joined, so the callback must already have run. A
    // longer wait would hide one that comes late.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    EXPECT_FALSE(std::filesystem::exists(Target().GetString()));
}

TEST_F(UpdateDownload, ARefusedConnectionEndsAtOnceWritingNothing)
{
    const int port = apptest::RefusingPort();
    ASSERT_GT(port, 0);
    CString url;
    url.Format(L"http://127.0.0.1:%d/pad_file.xml", port);
    std::promise<bool> finished;
    CPadDownload download;
    // A refused connection is not a failure of Start, which returns true; it arrives through the
    // callback like any other failed download.
    ASSERT_TRUE(download.Start(url, Target(), [&](bool written) { finished.set_value(written); }));
    auto result = finished.get_future();
    // Bounded only against a hang; a refusal ends well before.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(result.get());
    download.Join();
    EXPECT_FALSE(download.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(Target().GetString()));
}

TEST(UpdateDownloadRefusals, OnlyWebAddresses)
{
    CPadDownload download;
    EXPECT_FALSE(download.Start(L"file:///etc/passwd", L"/tmp/x", nullptr));
    EXPECT_FALSE(download.IsRunning());
}

TEST(UpdateInfo, OlderOrMissingFilesShowNothing)
{
    char pattern[] = "/tmp/dyvex-pad-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::filesystem::path dir = pattern;
    std::time_t shown = 0;
    TUpdateInfo info;
    EXPECT_FALSE(ReadUpdateInfo(CString((dir / "none.xml").c_str()), shown, info));
    std::ofstream(dir / "old.xml") << "<r><Program_Version>2.21.2.0</Program_Version></r>";
    EXPECT_FALSE(ReadUpdateInfo(CString((dir / "old.xml").c_str()), shown, info));
    EXPECT_FALSE(info.available);
    // A file that offers nothing newer is still recorded as seen, so that it need not be read
    // again.
    EXPECT_NE(shown, 0);
    std::filesystem::remove_all(dir);
}
