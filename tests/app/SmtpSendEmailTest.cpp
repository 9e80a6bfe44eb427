/*
 * Runs the mail sender against small script servers on the loopback address and checks both the
 * outcome of a send and the bytes that arrive. A test starts a peer, points the sender at its
 * port, appends a body and calls Send, then reads the error text or the file the server wrote. The
 * servers cover acceptance, a refused recipient, split replies and silence. The last two tests
 * need no server, as they check address filtering and the built message directly.
 */
#include "app/SmtpSendEmail.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "app/LoopbackPeer.h"

namespace {


// A server that answers with multi-line replies, each sent in two pieces, and 451
// to QUIT.
const char* const kScriptedServer = R"(
import socket
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(1)
print('PORT', s.getsockname()[1])
c = s.accept()[0]
f = c.makefile('rb')
c.sendall(b'220-mail.test greets\r\n220-')
c.sendall(b'second line\r\n220 ready\r\n')
while True:
    line = f.readline()
    if not line:
        break
    if line.startswith(b'DATA'):
        c.sendall(b'354 go ahead\r\n')
        while f.readline() != b'.\r\n':
            pass
        c.sendall(b'250-queued\r\n250 as 12\r\n')
    elif line.startswith(b'QUIT'):
        c.sendall(b'451 not now\r\n')
        break
    else:
        c.sendall(b'250-fine\r\n250')
        c.sendall(b' ok\r\n')
)";

// Each test gets its own directory, so a mail.txt left by one run cannot be taken for the result
// of another.
class SmtpSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/dyvex-smtp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Received() const
    {
        // Binary mode keeps the line ends exactly as they arrived. A missing file simply gives an
        // empty string.
        std::ifstream in(dir / "mail.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Sets all that a send needs apart from subject and body. A test that wants a shorter timeout
    // sets it after this call.
    void Address(SmtpSendEmail& sender, int port)
    {
        sender.SetServer(L"127.0.0.1", port);
        sender.SetTimeout(5000);
        sender.SetFrom(L"user@home.test");
        sender.SetTo(L"support@dyvex.test");
    }
    std::filesystem::path dir;
};

} // namespace

TEST_F(SmtpSend, DeliversTheMessageToARealServer)
{
    apptest::LoopbackPeer server(apptest::kSmtpServerScript, {"accept", (dir / "mail.txt").string()});
    ASSERT_GT(server.Port(), 0);
    SmtpSendEmail sender;
    Address(sender, server.Port());
    sender.SetSubject(L"Feedback: Grüße\r\nBcc: victim@else.test");
    // Mixes a bare line feed with CRLF, has a line holding a single dot, which would end the mail
    // data early if sent as it is, and lacks a final line end.
    const CString body = L"First line\n.\n..two dots\r\nÄ last";
    ASSERT_TRUE(sender.AppendBody(body, body.GetLength()));
    ASSERT_TRUE(sender.Send()) << CStringA(sender.GetErrorText()).GetString();
    EXPECT_EQ(sender.GetErrorText(), CString(L"OK"));
    // The server is stopped before its file is read, so the file is no longer being written.
    server.Stop();

    std::string mail = Received();
    // The file begins with the sender and recipient the server took from the commands, ahead of
    // the message itself.
    EXPECT_EQ(mail.find("FROM user@home.test\nTO support@dyvex.test\n"), 0u) << mail;
    EXPECT_NE(mail.find("Content-Type: text/plain; charset=\"UTF-8\"\r\n"), std::string::npos);
    EXPECT_NE(mail.find("MIME-Version: 1.0\r\n"), std::string::npos);
    // The subject cannot add a header: it arrives as one encoded word.
    EXPECT_EQ(mail.find("\r\nBcc:"), std::string::npos);
    EXPECT_NE(mail.find("Subject: =?UTF-8?B?"), std::string::npos);
    // The server removed the stuffed dots again: the text arrives as written.
    EXPECT_NE(mail.find("\r\n\r\nFirst line\r\n.\r\n..two dots\r\n\xC3\x84 last\r\n"), std::string::npos) << mail;
}

TEST_F(SmtpSend, ARefusedRecipientFailsTheSend)
{
    apptest::LoopbackPeer server(apptest::kSmtpServerScript, {"reject", (dir / "mail.txt").string()});
    ASSERT_GT(server.Port(), 0);
    {
        SmtpSendEmail sender;
        Address(sender, server.Port());
        sender.AppendBody(L"x", 1);
        EXPECT_FALSE(sender.Send());
        // The error text starts with the server's reply code, so the user can see which answer
        // ended the send.
        EXPECT_EQ(sender.GetErrorText(), CString(L"550:SMTP server error"));
    }
    server.Stop();
    // The recipient is refused before any message data, so the server had nothing to write.
    EXPECT_FALSE(std::filesystem::exists(dir / "mail.txt"));
}

TEST_F(SmtpSend, MultiLineRepliesInPiecesAndAWrongQuitAnswer)
{
    // A reply ends only at a line with a space after the code. The greeting breaks off after
    // "220-" and other replies after "250", so a sender that took each received piece as a whole
    // reply would fall out of step.
    apptest::LoopbackPeer server(kScriptedServer, {});
    ASSERT_GT(server.Port(), 0);
    SmtpSendEmail sender;
    Address(sender, server.Port());
    sender.AppendBody(L"hello", 5);
    // The message itself was accepted with 250, yet a wrong answer to QUIT still makes the whole
    // send fail.
    EXPECT_FALSE(sender.Send());
    EXPECT_EQ(sender.GetErrorText(), CString(L"451:SMTP server didn't terminate session"));
}

TEST_F(SmtpSend, ASilentServerTimesOut)
{
    apptest::LoopbackPeer server(apptest::kSilentServerScript, {});
    ASSERT_GT(server.Port(), 0);
    SmtpSendEmail sender;
    Address(sender, server.Port());
    // Replaces the five seconds set by Address, so the silent peer costs the test only a moment.
    sender.SetTimeout(200);
    EXPECT_FALSE(sender.Send());
    EXPECT_EQ(sender.GetErrorText(), CString(L"Server didn't respond."));
}

TEST_F(SmtpSend, TheWorkerIsCancelledAndJoined)
{
    apptest::LoopbackPeer server(apptest::kSilentServerScript, {});
    ASSERT_GT(server.Port(), 0);
    SmtpSendEmail sender;
    Address(sender, server.Port()); // five seconds per wait: the cancel ends it first
    // Declared before the worker, as is the sender, so both outlive the thread that uses them.
    std::promise<bool> finished;
    {
        CMailWorker worker;
        ASSERT_TRUE(worker.Start(sender, [&](bool sent, const CString&) { finished.set_value(sent); }));
        // One worker runs one send at a time: a second Start is refused while the first is still
        // waiting for the silent server.
        EXPECT_FALSE(worker.Start(sender, nullptr));
    }
    auto result = finished.get_future();
    // Waiting zero seconds succeeds only if the callback ran before the block above ended, which
    // shows that the worker's destructor joins its thread.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

TEST(SmtpAddresses, ThoseThatCouldForgeAHeaderAreRefused)
{
    // Line ends, angle brackets, spaces and control characters could close the address or begin
    // another command or header, so one of them is enough for refusal, as are an empty text and a
    // missing at sign.
    struct {
        const wchar_t* address;
        bool ok;
    } cases[] = {
        {L"user@home.test", true},           {L"", false},
        {L"user@home.test\r\nRCPT TO:<x@y>", false}, {L"a>b@c", false},
        {L"<a@b>", false},                   {L"a b@c", false},
        {L"no-at-sign", false},              {L"a@b\x7F", false},
        {L"a\tb@c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SmtpSendEmail::IsSafeAddress(c.address), c.ok) << CStringA(c.address).GetString();

    SmtpSendEmail sender;
    sender.SetServer(L"127.0.0.1", 1); // never reached: the address is refused first
    sender.SetFrom(L"user@home.test\nBcc: x@y");
    sender.SetTo(L"support@dyvex.test");
    EXPECT_FALSE(sender.Send());
    EXPECT_EQ(sender.GetErrorText(), CString(L"Invalid mail address"));
}

TEST(SmtpMessage, HeaderDateAndEmptyBody)
{
    SmtpSendEmail sender;
    sender.SetFrom(L"a@b.test");
    sender.SetTo(L"c@d.test");
    sender.SetSubject(L"Hi");
    // A null text is refused even with a length, and so is a zero length. Neither call adds
    // anything, so the message below has an empty body.
    EXPECT_FALSE(sender.AppendBody(nullptr, 3));
    EXPECT_FALSE(sender.AppendBody(L"x", 0));
    std::string message = sender.BuildMessage(0);
    EXPECT_EQ(message.find("From: <a@b.test>\r\nTo: <c@d.test>\r\nDate: "), 0u);
    EXPECT_NE(message.find("\r\nSubject: Hi\r\n"), std::string::npos);
    // The header block ends, then the end-of-data line follows at once.
    EXPECT_EQ(message.substr(message.size() - 7), "\r\n\r\n.\r\n");

    // Day name, day, month, year, time and zone, as mail readers expect.
    std::string date = SmtpSendEmail::FormatDate(86400 * 3);
    // "Sun, 04 Jan 1970 00:00:00 +0000" has 31 characters, with the zone sign at index 26. Three
    // days after the epoch the date falls in January 1970 in every zone, whereas at zero the zones
    // west of UTC would still be in 1969.
    ASSERT_EQ(date.size(), 31u) << date;
    EXPECT_EQ(date.substr(3, 2), ", ");
    EXPECT_NE(std::string("+-").find(date[26]), std::string::npos);
    EXPECT_NE(date.find(" Jan 1970 "), std::string::npos);
}
