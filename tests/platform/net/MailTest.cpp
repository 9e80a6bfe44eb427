/*
 * Runs the MAPI send calls against a script that takes the place of xdg-email, and compares what
 * the script received with what the caller got back. The fixture writes the script and then
 * refreshes the mail module so that MAPI32.DLL can be loaded. Script and tests talk through two
 * files beside the script: the test writes the exit code before a send, and the script leaves its
 * arguments to be read afterwards. PATH belongs to the whole process, so SetUp saves it and
 * TearDown puts it back.
 */
#include "platform/net/Mail.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Module.h"
#include "platform/base/Paths.h"

namespace {

// A stand-in xdg-email, written by the test into a folder first on PATH: it records
// its arguments, NUL-separated, and exits with the code the test left for it.
class MailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("DYVEX_TEST_BIN");
        const char* tmp = std::getenv("TMPDIR");
        m_savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        if (bin) {
            // The folder is taken as given and PATH is not changed, so it must already be on PATH
            // for the script to be found.
            m_bin = bin;
        } else {
            m_bin = std::string(tmp ? tmp : "/tmp") + "/mail-test-bin";
            ::mkdir(m_bin.c_str(), 0700);
            ::setenv("PATH", (m_bin + ":" + m_savedPath).c_str(), 1);
        }
        std::string script = m_bin + "/xdg-email";
        // The first redirection empties the argument file, so the file proves a launch even
        // without arguments, and a second send does not add to the first. printf ends each
        // argument with a NUL, which keeps blanks and line breaks inside an argument intact.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "here=$(dirname \"$0\")\n"
                                 ": > \"$here/xdg-email.args\"\n"
                                 "for a in \"$@\"; do printf '%s\\000' \"$a\" >> \"$here/xdg-email.args\"; done\n"
                                 "exit $(cat \"$here/xdg-email.exit\" 2>/dev/null || echo 0)\n";
        ::chmod(script.c_str(), 0700);
        ::unlink(ArgsFile().c_str());
        SetExitCode(0);
        // Comes after the script is written and made executable, since the refresh fails when PATH
        // holds no xdg-email.
        ASSERT_TRUE(dyvex::RefreshMailModule());

        m_folder = std::string(tmp ? tmp : "/tmp");
        m_report = m_folder + "/dvxp_report1.html";
        std::ofstream(m_report) << "<html/>";
    }
    void TearDown() override
    {
        ::setenv("PATH", m_savedPath.c_str(), 1);
        ::unlink((m_bin + "/xdg-email").c_str());
        // With the script gone, the module has to look again, so that later tests do not inherit
        // its state.
        dyvex::RefreshMailModule();
    }

    std::string ArgsFile() const { return m_bin + "/xdg-email.args"; }
    void SetExitCode(int code) { std::ofstream(m_bin + "/xdg-email.exit") << code; }
    bool Launched() const { return ::access(ArgsFile().c_str(), F_OK) == 0; }
    // Cuts at the NUL that ends each argument. For "ab", NUL, "c", NUL it stores "ab" and moves
    // start to 3, stores "c" and moves start to 5, then finds no further NUL. An empty argument
    // stays as an empty string; a missing file gives an empty vector.
    std::vector<std::string> Args() const
    {
        std::ifstream in(ArgsFile(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
            args.push_back(all.substr(start, nul - start));
        return args;
    }
    LPMAPISENDMAIL SendMailEntry()
    {
        HMODULE mapi = LoadLibraryW(L"MAPI32.DLL");
        // EXPECT and not ASSERT, because a gtest ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_NE(mapi, nullptr);
        return reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(mapi, "MAPISendMail"));
    }

    std::string m_savedPath;
    std::string m_bin;
    std::string m_folder;
    std::string m_report;
};

} // namespace

TEST_F(MailTest, TheReportHandOffReachesXdgEmailAsAnArgumentVector)
{
    // What the report dialog sends: a subject and one attachment, no recipients, no body.
    LPMAPISENDMAIL send = SendMailEntry();
    ASSERT_NE(send, nullptr);
    std::string path = m_report;
    MapiFileDesc file{};
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = path.data();
    file.lpszFileName = path.data();
    MapiMessage message{};
    char subject[] = "code review";
    message.lpszSubject = subject;
    message.nFileCount = 1;
    message.lpFiles = &file;
    EXPECT_EQ(send(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    // The path is given twice, as path name and as file name, yet reaches the client once. Without
    // a body there is no --body option.
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--subject", "code review", "--attach", m_report}));
}

// Covers the order of the arguments: after --utf8 come the copies, then subject, body and
// attachments, and last the To addresses in message order. The texts hold quotes, blanks, a dollar
// sign, a line break and a leading dash, which must arrive unchanged because each text is one
// element of the vector.
TEST_F(MailTest, MessagesBecomeArguments)
{
    std::string second = m_folder + "/$(touch pwned) 'b'.txt";
    std::ofstream(second) << "x";
    std::wstring wideReport = dyvex::Utf8ToWide(m_report);
    std::wstring wideSecond = dyvex::Utf8ToWide(second);
    std::wstring unicode = dyvex::Utf8ToWide(m_folder + "/日本語 report.txt");
    std::ofstream(dyvex::WideToUtf8(unicode)) << "x";

    wchar_t to1[] = L"SMTP:a@example.com", to2[] = L"b@example.com", cc[] = L"c@example.com",
            bcc[] = L"d@example.com", name[] = L"e@example.com";
    MapiRecipDescW recips[5] = {};
    recips[0].ulRecipClass = MAPI_TO;
    recips[0].lpszAddress = to1;
    recips[1].ulRecipClass = MAPI_CC;
    recips[1].lpszAddress = cc;
    recips[2].ulRecipClass = MAPI_TO;
    recips[2].lpszAddress = to2;
    recips[3].ulRecipClass = MAPI_BCC;
    recips[3].lpszAddress = bcc;
    recips[4].ulRecipClass = MAPI_TO;
    recips[4].lpszName = name; // no address: the name is what the client gets
    MapiFileDescW files[3] = {};
    files[0].lpszPathName = wideReport.data();
    files[1].lpszPathName = wideSecond.data();
    files[2].lpszPathName = unicode.data();
    wchar_t subject[] = L"-s \"quoted\" ü", body[] = L"line one\nline two; $HOME";
    MapiMessageW message{};
    message.lpszSubject = subject;
    message.lpszNoteText = body;
    message.nRecipCount = 5;
    message.lpRecips = recips;
    message.nFileCount = 3;
    message.lpFiles = files;
    ASSERT_EQ(MAPISendMailW(0, 0, &message, MAPI_DIALOG, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--cc", "c@example.com", "--bcc", "d@example.com",
                                                "--subject", "-s \"quoted\" ü", "--body",
                                                "line one\nline two; $HOME", "--attach", m_report, "--attach",
                                                second, "--attach", dyvex::WideToUtf8(unicode), "a@example.com",
                                                "b@example.com", "e@example.com"}));
    EXPECT_NE(::access((m_folder + "/pwned").c_str(), F_OK), 0) << "no shell saw the arguments";

    // The ANSI form reads its texts in the ANSI code page.
    char ansiSubject[] = "caf\xE9";
    MapiMessage ansi{};
    ansi.lpszSubject = ansiSubject;
    // The byte E9 is read as é and arrives as UTF-8. The script emptied the argument file first,
    // so nothing of the wide message is left in it.
    ASSERT_EQ(MAPISendMail(0, 0, &ansi, 0, 0), static_cast<ULONG>(SUCCESS_SUCCESS));
    EXPECT_EQ(Args(), (std::vector<std::string>{"--utf8", "--subject", "café"}));
}

// Exit code 0 gives success, the other codes tried give MAPI_E_FAILURE. A failed check must also
// prevent the launch, which shows as a missing argument file.
TEST_F(MailTest, ResultsFollowTheExitCodeAndTheChecksBeforeLaunch)
{
    std::string present = m_report;
    std::string missing = m_folder + "/gone.html";
    std::string folder = m_folder;
    // In both address cases the attachment exists, so the refusal must come from the address. The
    // first would read as an option on the command line, the second carries an attach field of its
    // own.
    char dash[] = "-x@example.com", uri[] = "mailto:z@example.com?attach=/etc/passwd";
    struct Case {
        const char* what;
        int exitCode;
        std::string* attachment;
        char* address;
        ULONG expected;
        bool launched;
    } cases[] = {
        {"success", 0, &present, nullptr, SUCCESS_SUCCESS, true},
        {"exit 1", 1, &present, nullptr, MAPI_E_FAILURE, true},
        {"exit 3", 3, &present, nullptr, MAPI_E_FAILURE, true},
        {"missing attachment", 0, &missing, nullptr, MAPI_E_ATTACHMENT_NOT_FOUND, false},
        {"folder as attachment", 0, &folder, nullptr, MAPI_E_ATTACHMENT_NOT_FOUND, false},
        {"address like an option", 0, &present, dash, MAPI_E_FAILURE, false},
        {"address as a mail URI", 0, &present, uri, MAPI_E_FAILURE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(ArgsFile().c_str());
        SetExitCode(c.exitCode);
        MapiFileDesc file{};
        file.lpszPathName = c.attachment->data();
        MapiRecipDesc recipient{};
        recipient.ulRecipClass = MAPI_TO;
        recipient.lpszAddress = c.address;
        MapiMessage message{};
        message.nFileCount = 1;
        message.lpFiles = &file;
        message.nRecipCount = c.address ? 1 : 0;
        message.lpRecips = &recipient;
        EXPECT_EQ(MAPISendMail(0, 0, &message, MAPI_LOGON_UI | MAPI_DIALOG, 0), c.expected);
        EXPECT_EQ(Launched(), c.launched);
    }
    EXPECT_EQ(MAPISendMail(0, 0, nullptr, 0, 0), static_cast<ULONG>(MAPI_E_FAILURE));
}

// PATH is cut down to the one folder, so that an xdg-email installed on the machine is not found
// either.
TEST_F(MailTest, WithoutXdgEmailThereIsNoLibrary)
{
    ::unlink((m_bin + "/xdg-email").c_str());
    ::setenv("PATH", m_bin.c_str(), 1);
    EXPECT_FALSE(dyvex::RefreshMailModule());
    EXPECT_EQ(LoadLibraryW(L"MAPI32.DLL"), nullptr);

    ::setenv("PATH", m_savedPath.c_str(), 1);
    // PATH is restored first, because SetUp saves the current value again and TearDown relies on
    // it.
    SetUp();
    EXPECT_NE(SendMailEntry(), nullptr);
}
