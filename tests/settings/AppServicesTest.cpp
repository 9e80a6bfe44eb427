/*
 * Checks that AppMessageBox gives a refusing answer without showing a box while a unified diff log
 * is set or output mode is on. The log path and the output mode live outside the tests and outlast
 * a single call, so both tests that change them put them back before they end. Otherwise boxes
 * raised by later tests would go unshown too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "settings/AppServices.h"

namespace {

std::string ReadAll(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AppServices, UnattendedMessagesGoToTheLog)
{
    CString log = dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt";
    dyvex::SetUnifiedDiffLog(log);
    EXPECT_EQ(dyvex::AppMessageBox(L"first", MB_YESNO), IDNO);
    EXPECT_EQ(dyvex::AppMessageBox(L"second", MB_OKCANCEL), IDCANCEL);
    // A box with only an OK button also answers IDNO here, so a caller that compares with IDOK
    // takes an unattended run as a refusal.
    EXPECT_EQ(dyvex::AppMessageBox(L"third", MB_OK), IDNO);
    dyvex::SetUnifiedDiffLog(CString());
    // The log starts with one UTF-16LE mark, and each ASCII character then takes its own byte and
    // a zero byte: the 7 characters of "first\r\n" become 14 bytes.
    std::string expected("\xFF\xFE", 2);
    for (const char* s : {"first\r\n", "second\r\n", "third\r\n"})
        for (const char* p = s; *p; ++p) {
            expected += *p;
            expected += '\0';
        }
    EXPECT_EQ(ReadAll(log), expected);

    // A log that cannot be written still answers.
    dyvex::SetUnifiedDiffLog(L"/no/such/folder/log.txt");
    EXPECT_EQ(dyvex::AppMessageBox(L"x", MB_YESNO), IDNO);
    dyvex::SetUnifiedDiffLog(CString());
}

// Output mode refuses every question even before a log is open, and writes nothing.
TEST(AppServices, OutputModeWithoutALogRefusesWithoutShowing)
{
    dyvex::StrictResponder strict;
    dyvex::SetUnifiedDiffOutputMode(true);
    EXPECT_EQ(dyvex::AppMessageBox(L"a question", MB_YESNO), IDNO);
    EXPECT_EQ(dyvex::AppMessageBox(L"retry?", MB_RETRYCANCEL), IDCANCEL);
    dyvex::SetUnifiedDiffOutputMode(false);
    // The responder would have recorded a shown box, so an empty record proves that both answers
    // came from the output mode alone.
    EXPECT_TRUE(strict.Empty()) << dyvex::ToUtf8(strict.Describe().GetString());
    // Once the run is over the box is shown again.
    dyvex::AppMessageBox(L"shown", MB_OK);
    EXPECT_EQ(strict.Requests().size(), 1u);
}

TEST(AppServices, MainFrameAndAppServicesDefaults)
{
    EXPECT_EQ(dyvex::GetMainFrame(), nullptr);
    EXPECT_EQ(dyvex::GetAppServices(), nullptr);
}

} // namespace
