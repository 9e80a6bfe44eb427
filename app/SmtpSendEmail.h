// One plain-text mail over a direct SMTP connection, without authentication. Texts are
// sent as UTF-8 and labelled so; addresses that could add a header or a command are
// refused; every wait has a time-out, so the sender belongs on a worker thread, never
// on the user-interface thread (CMailWorker runs it there).
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/String.h"
#include "platform/net/Socket.h"

class SmtpSendEmail {
public:
    SmtpSendEmail();
    virtual ~SmtpSendEmail();
    SmtpSendEmail(const SmtpSendEmail&) = delete;
    SmtpSendEmail& operator=(const SmtpSendEmail&) = delete;

    void SetServer(const CString& host, int port);
    // Milliseconds that connecting and each reply may take.
    void SetTimeout(DWORD milliseconds) { m_Timeout = milliseconds; }
    void SetFrom(const CString& address) { m_From = address; }
    void SetTo(const CString& address) { m_To = address; }
    void SetSubject(const CString& subject) { m_Subject = subject; }
    // False, nothing appended, for null or an empty text.
    bool AppendBody(LPCWSTR text, int length);

    // The whole dialogue; false with GetErrorText telling why.
    bool Send();
    // From another thread: ends the wait in progress, and the send with it; a cancelled
    // sender stays cancelled.
    void Cancel();
    const CString& GetErrorText() const { return m_ErrorText; }

    // An address that can stand between "<" and ">" in a command and a header.
    static bool IsSafeAddress(const CString& address);
    // "Sun, 27 Dec 2026 11:20:00 +0100" for a local time.
    static std::string FormatDate(time_t time);
    // The message as it goes after DATA: header, dot-stuffed body with CR LF line
    // ends, and the end-of-data line.
    std::string BuildMessage(time_t now) const;

private:
    bool Connect();
    bool Command(const std::string& line, int row);
    bool ReadReply(int row);
    bool ReceiveSome();
    bool Quit();
    bool Fail(const CString& text);

    CString m_From, m_To, m_Subject, m_Host;
    std::wstring m_Body;
    int m_Port = 25;
    DWORD m_Timeout = CSocket::kDefaultTimeout;
    CString m_ErrorText = L"OK";
    bool m_Connected = false;
    std::atomic<bool> m_Cancelled{false};
    std::string m_Pending; // bytes received past the last reply read
    CSocket m_Socket;
};

// Runs one send on a worker thread and reports on it when done; the destructor
// cancels a send still running and joins.
class CMailWorker {
public:
    using Done = std::function<void(bool sent, const CString& error)>;
    CMailWorker() = default;
    ~CMailWorker();
    CMailWorker(const CMailWorker&) = delete;
    CMailWorker& operator=(const CMailWorker&) = delete;

    // The sender must live until Join; false when a send is running already.
    bool Start(SmtpSendEmail& sender, Done done);
    void Cancel();
    void Join();

private:
    std::thread m_Thread;
    std::mutex m_Lock;
    SmtpSendEmail* m_pSender = nullptr;
    std::atomic<bool> m_Running{false};
};
