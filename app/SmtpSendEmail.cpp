/*
 * Builds one mail message and carries it through an SMTP session, on the caller's thread or on a
 * CMailWorker thread. Send checks the addresses, builds the whole message, connects, and then
 * issues the commands one at a time, each waiting for its own reply code before the next goes out.
 * Received bytes gather in m_Pending, from which ReadReply cuts complete replies. A failing step
 * stores its text through Fail and ends the send. Cancellation is a flag that the waits and
 * commands look at, so another thread can stop a send between steps as well as within a wait.
 */
#include "app/SmtpSendEmail.h"

#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <chrono>
#include <ctime>

#include "platform/base/CodePage.h"

namespace {

// Rows of the replies each step expects, with what a wrong one says.
struct TReplyRow {
    int code;
    const wchar_t* message;
};
// The enum below indexes this table, so the rows and the enum values must keep the same order.
const TReplyRow kReplies[] = {
    {250, L"SMTP server error"},
    {220, L"SMTP server not available"},
    {354, L"SMTP server not ready for data"},
    {221, L"SMTP server didn't terminate session"},
};
enum { ReplyOk = 0, ReplyGreeting = 1, ReplyData = 2, ReplyQuit = 3 };

const char* const kMailer = "Dyvex";

std::string Utf8(const CString& text)
{
    return dyvex::WideToUtf8(text.GetString(), text.GetLength());
}

bool IsAscii(const std::string& text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Turns each three bytes into four digits of six bits, most significant bits first.
std::string Base64(const std::string& bytes)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    // One or two bytes are left over: the missing ones count as zero bits and "=" fills the group
    // to four digits. "Hi" (0x48 0x69) gives v = 0x486900, digits 18, 6 and 36, and so "SGk=".
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= (unsigned char)bytes[i + 1] << 8;
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A subject on one line: line breaks become blanks, so no header can be added through
// it; anything beyond ASCII goes as an encoded word.
std::string SubjectHeader(const CString& subject)
{
    std::string text = Utf8(subject);
    for (char& c : text)
        if (c == '\r' || c == '\n' || (static_cast<unsigned char>(c) < 0x20 && c != '\t'))
            c = ' ';
    if (IsAscii(text))
        return text;
    return "=?UTF-8?B?" + Base64(text) + "?=";
}

} // namespace

SmtpSendEmail::SmtpSendEmail() = default;

SmtpSendEmail::~SmtpSendEmail()
{
    Quit();
}

void SmtpSendEmail::SetServer(const CString& host, int port)
{
    m_Host = host;
    m_Port = port;
}

bool SmtpSendEmail::AppendBody(LPCWSTR text, int length)
{
    if (!text || length <= 0)
        return false;
    m_Body.append(text, static_cast<size_t>(length));
    return true;
}

// Refuses blanks, control characters and angle brackets, because the address is pasted between "<"
// and ">" in the MAIL and RCPT commands and in the header. The "@" needs at least one character
// before it, hence > 0 and not >= 0.
bool SmtpSendEmail::IsSafeAddress(const CString& address)
{
    if (address.IsEmpty() || address.GetLength() > 254)
        return false;
    for (int i = 0; i < address.GetLength(); ++i) {
        wchar_t c = address[i];
        if (c <= L' ' || c == 0x7F || c == L'<' || c == L'>' || (c >= 0x80 && c < 0xA0))
            return false;
    }
    return address.Find(L'@') > 0;
}

std::string SmtpSendEmail::FormatDate(time_t time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&time, &tm);
    // The sign is taken before the offset is made positive, so that hours and minutes split
    // cleanly: -210 minutes becomes "-", 210 / 60 = 3 and 210 % 60 = 30, printed as "-0330".
    long offset = tm.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[64];
    snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[tm.tm_wday], tm.tm_mday,
             kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, sign, offset / 60,
             offset % 60);
    return text;
}

std::string SmtpSendEmail::BuildMessage(time_t now) const
{
    std::string message;
    message += "From: <" + Utf8(m_From) + ">\r\n";
    message += "To: <" + Utf8(m_To) + ">\r\n";
    message += "Date: " + FormatDate(now) + "\r\n";
    message += "Subject: " + SubjectHeader(m_Subject) + "\r\n";
    message += std::string("X-Mailer: ") + kMailer + "\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=\"UTF-8\"\r\n";
    message += "Content-Transfer-Encoding: 8bit\r\n";
    message += "\r\n";
    // Every line ends in CR LF, whatever the text had; a line that starts with "." gets
    // one more, so that no line of the text can end the data early.
    const std::string body = dyvex::WideToUtf8(m_Body);
    // Starts as true so that a dot at the very beginning of the text is doubled too. The text
    // "a\n.b" goes out as "a", CR LF, "..b", CR LF and then the closing dot line.
    bool lineStart = true;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r') {
            // CR LF counts as one line end; a CR or an LF alone is a line end as well.
            if (i + 1 < body.size() && body[i + 1] == '\n')
                ++i;
            message += "\r\n";
            lineStart = true;
            continue;
        }
        if (c == '\n') {
            message += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.')
            message += '.';
        message += c;
        lineStart = false;
    }
    // The closing dot only counts on a line of its own, so an unfinished last line is ended first.
    // An empty body adds nothing here.
    if (!lineStart)
        message += "\r\n";
    message += ".\r\n";
    return message;
}

bool SmtpSendEmail::Fail(const CString& text)
{
    m_ErrorText = text;
    return false;
}

// Takes one whole reply off the front of m_Pending, receiving more bytes as needed, and compares
// its code with the given row of kReplies. A wrong code fails with text such as "550:SMTP server
// error".
bool SmtpSendEmail::ReadReply(int row)
{
    // A reply may come in pieces and may have several lines ("250-..."): it ends with
    // the line whose code is followed by a blank (or by nothing).
    for (;;) {
        // Each pass scans from the front again: the earlier lines of an unfinished reply stay in
        // m_Pending until its last line has arrived.
        size_t start = 0;
        for (size_t end; (end = m_Pending.find("\r\n", start)) != std::string::npos; start = end + 2) {
            std::string line = m_Pending.substr(start, end - start);
            if (line.size() >= 4 && line[3] == '-')
                continue;
            // Removes the last line together with the continuation lines before it; bytes after it
            // stay for the next call.
            m_Pending.erase(0, end + 2);
            int code = 0;
            // At most three leading digits are read. A line without any gives code 0, which no row
            // expects.
            for (size_t i = 0; i < 3 && i < line.size() && isdigit(static_cast<unsigned char>(line[i])); ++i)
                code = code * 10 + (line[i] - '0');
            if (code == kReplies[row].code)
                return true;
            CString text;
            text.Format(L"%d:%ls", code, kReplies[row].message);
            return Fail(text);
        }
        if (m_Pending.size() > 65536)
            return Fail(L"Socket Error"); // no server sends replies this long
        if (!ReceiveSome())
            return Fail(L"Socket Error");
    }
}

bool SmtpSendEmail::ReceiveSome()
{
    // Waits in short slices up to the time-out, so that a cancel from another thread
    // is seen even when it came just before the wait began.
    using Clock = std::chrono::steady_clock;
    // The time-out covers one call, so a reply that arrives in pieces gets the full time again
    // after each piece.
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_Timeout);
    for (;;) {
        if (m_Cancelled)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // With a time-out of 500 ms the waits are about 200, 200 and 100 ms, with the cancel flag
        // looked at before each.
        m_Socket.SetTimeout(static_cast<DWORD>(std::min<long long>(left, 200)));
        char buffer[1024];
        int got = m_Socket.Receive(buffer, sizeof buffer);
        if (got > 0) {
            m_Pending.append(buffer, static_cast<size_t>(got));
            return true;
        }
        // Only an expired slice leads to another round; a closed connection or any other error
        // ends the wait at once.
        if (got == 0 || CSocket::GetLastError() != WSAETIMEDOUT)
            return false;
    }
}

bool SmtpSendEmail::Command(const std::string& line, int row)
{
    if (m_Cancelled)
        return Fail(L"Socket Error");
    if (m_Socket.Send(line.data(), static_cast<int>(line.size())) != static_cast<int>(line.size()))
        return Fail(L"Socket Error");
    return ReadReply(row);
}

bool SmtpSendEmail::Connect()
{
    if (m_Connected)
        return true;
    // Bytes left from an earlier session must not be taken for this server's greeting.
    m_Pending.clear();
    if (m_Cancelled)
        return Fail(L"Unable to connect to server");
    m_Socket.SetTimeout(m_Timeout);
    if (!m_Socket.Create())
        return Fail(L"Unable to create the socket.");
    if (!m_Socket.Connect(m_Host, static_cast<UINT>(m_Port))) {
        m_Socket.Close();
        return Fail(L"Unable to connect to server");
    }
    // The text that ReadReply stored is replaced by this more general one. m_Connected is still
    // false here, so the socket has to be closed on the spot: Quit would skip it.
    if (!ReadReply(ReplyGreeting)) {
        m_Socket.Close();
        return Fail(L"Server didn't respond.");
    }
    m_Connected = true;
    return true;
}

void SmtpSendEmail::Cancel()
{
    // The flag is set before the socket call, so a wait that ends because of it finds the flag
    // already set and does not begin another slice.
    m_Cancelled = true;
    m_Socket.CancelBlockingCall();
}

bool SmtpSendEmail::Send()
{
    if (!IsSafeAddress(m_From) || !IsSafeAddress(m_To))
        return Fail(L"Invalid mail address");
    // The message is complete before the connection is opened, so the server is not kept waiting
    // for it.
    const std::string message = BuildMessage(time(nullptr));
    if (!Connect())
        return false;
    char host[256] = {};
    // The last byte of the buffer is not offered to gethostname, so the name ends in a zero even
    // if it was cut.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        strcpy(host, "localhost");
    // A blank or control character would split the HELO line, so each becomes "-".
    for (char* p = host; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ')
            *p = '-';
    // The order is fixed by the protocol, and || stops at the first refused step. The message
    // itself is sent like a command: its closing dot line is what the server answers with 250.
    if (!Command(std::string("HELO ") + host + "\r\n", ReplyOk) ||
        !Command("MAIL FROM: <" + Utf8(m_From) + ">\r\n", ReplyOk) ||
        !Command("RCPT TO: <" + Utf8(m_To) + ">\r\n", ReplyOk) || !Command("DATA\r\n", ReplyData) ||
        !Command(message, ReplyOk))
        return false;
    return Quit();
}

// Ends the session whether or not the server answers well: the socket is closed and the state
// reset in both cases. Without a session it returns true, so the destructor may call it after Send
// already has.
bool SmtpSendEmail::Quit()
{
    if (!m_Connected)
        return true;
    bool ok = Command("QUIT\r\n", ReplyQuit);
    m_Socket.Close();
    m_Connected = false;
    m_Pending.clear();
    return ok;
}

// ---- The worker ---------------------------------------------------------------------------

CMailWorker::~CMailWorker()
{
    // Cancelling first keeps Join from waiting out the send's time-outs.
    Cancel();
    Join();
}

bool CMailWorker::Start(SmtpSendEmail& sender, Done done)
{
    if (m_Running)
        return false;
    // The thread of an earlier, finished send is still joinable, and assigning to a joinable
    // std::thread would end the program.
    Join();
    m_Running = true;
    {
        std::lock_guard lock(m_Lock);
        // Set before the thread starts, so that a Cancel right after Start already reaches the
        // sender.
        m_pSender = &sender;
    }
    m_Thread = std::thread([this, &sender, done = std::move(done)] {
        bool sent = sender.Send();
        // Runs on the worker thread while m_Running is still true, so a Start from inside the
        // callback returns false.
        if (done)
            done(sent, sender.GetErrorText());
        std::lock_guard lock(m_Lock);
        m_pSender = nullptr;
        m_Running = false;
    });
    return true;
}

void CMailWorker::Cancel()
{
    // The worker clears m_pSender under the same lock, so the pointer cannot become null between
    // the test and the call.
    std::lock_guard lock(m_Lock);
    if (m_pSender)
        m_pSender->Cancel();
}

void CMailWorker::Join()
{
    if (m_Thread.joinable())
        m_Thread.join();
}
