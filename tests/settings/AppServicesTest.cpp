#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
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
    EXPECT_EQ(dyvex::AppMessageBox(L"third", MB_OK), IDNO);
    dyvex::SetUnifiedDiffLog(CString());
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

struct FakeCrlf : dyvex::ICrlfWarningDialog {
    int Run(const CString&, int line, int, HWND, int& choice) override
    {
        choice = 1;
        return line > 0 ? 1 : 2;
    }
};

TEST(AppServices, CrlfDialogAndMainFrameDefaults)
{
    int choice = -5;
    EXPECT_EQ(dyvex::RunCrlfWarningDialog(L"a.c", 3, 0, nullptr, choice), 2);
    EXPECT_EQ(choice, 0);
    FakeCrlf fake;
    dyvex::SetCrlfWarningDialog(&fake);
    EXPECT_EQ(dyvex::RunCrlfWarningDialog(L"a.c", 3, 0, nullptr, choice), 1);
    EXPECT_EQ(choice, 1);
    dyvex::SetCrlfWarningDialog(nullptr);
    EXPECT_EQ(dyvex::GetMainFrame(), nullptr);
    EXPECT_EQ(dyvex::GetAppServices(), nullptr);
}

} // namespace
