// The servers of the update check and of the feedback mail come from the options file's
// "[Services]" section: read, written back, ignored by a style import, and taken by the
// main frame at start-up; without them both features stay off.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ProgramFixture.h"
#include "app/ui/DlgFeedback.h"
#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppSettings.h"

namespace {

// The text is narrowed through CStringA so that the checks can compare and print it as a plain
// std::string. The addresses and section texts in these tests are ASCII, so nothing is lost on the
// way.
std::string N(const CString& text) { return std::string(CStringA(text).GetString()); }

// Each call makes a folder of its own, services1, services2 and so on, so two calls with the same
// file name never share a file. Only the folder is made: the returned path names a file that does
// not exist yet.
CString TempFile(const char* name)
{
    static int n = 0;
    CString folder = dyvex::GetPrivateTempFolder() + CString(L"services") + CString(std::to_wstring(++n).c_str());
    ::mkdir(dyvex::PathToNative(folder).c_str(), 0700);
    return folder + L"/" + CString(name);
}

TEST(ServiceAddresses, TheSectionIsReadWithItsKeysInAnyCase)
{
    // A row that gives no usable FeedbackPort expects 25, and a missing address expects an empty
    // text, so each row states the whole result, defaults included.
    struct Case {
        const wchar_t* text;
        const char* update;
        const char* server;
        int port;
    } cases[] = {
        {L"[Services]\nUpdateAddress = https://updates.test/pad.xml\nFeedbackServer = mail.test\nFeedbackPort = 2525\n",
         "https://updates.test/pad.xml", "mail.test", 2525},
        {L"[services]\nupdateaddress=https://u.test/p.xml\nfeedbackserver=m.test\n", "https://u.test/p.xml", "m.test",
         25},
        // A port no connection can use keeps the mail port.
        {L"[Services]\nFeedbackServer = m.test\nFeedbackPort = 70000\n", "", "m.test", 25},
        {L"[Services]\nFeedbackServer = m.test\nFeedbackPort = -3\n", "", "m.test", 25},
        // The keys count only in their own section.
        {L"[General]\nUpdateAddress = https://u.test/p.xml\n", "", "", 25},
        {L"", "", "", 25},
    };
    for (const Case& c : cases) {
        // A new settings object for each row: a value read from one row cannot stand in for a key
        // that is missing in the next.
        CAppSettings settings(nullptr);
        settings.ParseText(c.text, FALSE);
        const CAppSettings::TServiceAddresses& services = settings.GetServiceAddresses();
        EXPECT_EQ(N(services.updateAddress), c.update) << N(c.text);
        EXPECT_EQ(N(services.feedbackServer), c.server) << N(c.text);
        EXPECT_EQ(services.feedbackPort, c.port) << N(c.text);
    }
}

TEST(ServiceAddresses, AnImportBringsNoServers)
{
    CAppSettings settings(nullptr);
    // TRUE marks the text as an import. The same section read with FALSE fills both addresses, as
    // the rows above show, so only the flag can keep them empty here.
    settings.ParseText(L"[Services]\nUpdateAddress = https://u.test/p.xml\nFeedbackServer = m.test\n", TRUE);
    EXPECT_TRUE(settings.GetServiceAddresses().updateAddress.IsEmpty());
    EXPECT_TRUE(settings.GetServiceAddresses().feedbackServer.IsEmpty());
}

TEST(ServiceAddresses, SavingKeepsThemAndWritesNoSectionWithoutThem)
{
    const CString file = TempFile("Dyvex_2_0.ini");
    // Reads the file anew at each call, in binary so that the line ends stay as written, and
    // decodes it from UTF-16LE.
    auto text = [&] {
        std::ifstream in(dyvex::PathToNative(file), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return dyvex::FromUtf16LE(bytes.data(), bytes.size());
    };
    {
        CAppSettings settings(nullptr);
        settings.SetSettingsFilePath(file);
        ASSERT_TRUE(settings.Save());
        // Saved before any address is set: the section found further down can then only come from
        // SetServiceAddresses.
        EXPECT_EQ(text().find(L"[Services]"), std::wstring::npos);
        settings.SetServiceAddresses({L"https://u.test/p.xml", L"m.test", 587});
        ASSERT_TRUE(settings.Save());
    }
    // The whole block is searched as one text, which fixes the order of the keys, the blanks
    // around the equals sign and the CRLF line ends.
    EXPECT_NE(text().find(L"[Services]\r\nUpdateAddress = https://u.test/p.xml\r\nFeedbackServer = m.test\r\n"
                          L"FeedbackPort = 587\r\n"),
              std::wstring::npos);
    // A second object that was never given the addresses: what it returns after Load must have
    // come from the file.
    CAppSettings again(nullptr);
    again.SetSettingsFilePath(file);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(N(again.GetServiceAddresses().updateAddress), "https://u.test/p.xml");
    EXPECT_EQ(N(again.GetServiceAddresses().feedbackServer), "m.test");
    EXPECT_EQ(again.GetServiceAddresses().feedbackPort, 587);
}

// The update address and the feedback settings are static and outlive the program that set them.
// They are therefore emptied before the launch and again after the program has ended, or one
// test's servers would show up in the next.
class ServiceStartUpTest : public apptest::ProgramFixture {
protected:
    void SetUp() override
    {
        fake::Events().clear();
        CMainFrame::SetUpdateAddress(CString());
        CDlgFeedback::SetSettings(TFeedbackSettings{});
        Launch();
    }
    void TearDown() override
    {
        // This has to run before the base class ends the program, while the settings can still be
        // reached. The pointer is checked because a failed launch may have left none.
        if (CAppSettings* settings = GetAppSettings())
            settings->SetServiceAddresses({});
        ProgramFixture::TearDown();
        CMainFrame::SetUpdateAddress(CString());
        CDlgFeedback::SetSettings(TFeedbackSettings{});
    }
};

TEST_F(ServiceStartUpTest, TheMainFrameTakesTheServersTheOptionsFileNames)
{
    ASSERT_NE(Main(), nullptr);
    CAppSettings* settings = GetAppSettings();
    ASSERT_NE(settings, nullptr);
    // None named: both features stay not set up.
    Main()->ApplyServiceAddresses();
    EXPECT_TRUE(CMainFrame::GetUpdateAddress().IsEmpty());
    EXPECT_TRUE(CDlgFeedback::GetSettings().server.IsEmpty());

    settings->SetServiceAddresses({L"https://u.test/p.xml", L"m.test", 2525});
    // Setting the addresses alone does not reach the features; this call hands them on. Port 2525
    // differs from the default 25, so a port that was not carried over would be noticed.
    Main()->ApplyServiceAddresses();
    EXPECT_EQ(N(CMainFrame::GetUpdateAddress()), "https://u.test/p.xml");
    EXPECT_EQ(N(CDlgFeedback::GetSettings().server), "m.test");
    EXPECT_EQ(CDlgFeedback::GetSettings().port, 2525);
    // The rest of the feedback settings stay as they were.
    EXPECT_EQ(CDlgFeedback::GetSettings().supportAddress, TFeedbackSettings{}.supportAddress);
}

} // namespace
