// The feedback form: a comment, an optional name and address, mailed to the support
// mailbox. The send runs on a worker so that a slow or silent server never freezes
// the window; the form stays open with its text when the send fails.
#pragma once

#include <memory>

#include "app/SmtpSendEmail.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/dialogs/Dialog.h"

// Where feedback goes: settings, never secrets (the server takes mail unauthenticated).
struct TFeedbackSettings {
    CString server;                 // empty: feedback is not set up
    int port = 25;
    CString supportAddress = L"support@ostrel.example";
    CString placeholderFrom = L"feedback@ostrel.example";
    DWORD timeoutMs = 30000;
};

class CDlgFeedback : public CDialog {
public:
    explicit CDlgFeedback(CWnd* parent = nullptr);
    ~CDlgFeedback() override;

    static void SetSettings(const TFeedbackSettings& settings);
    static const TFeedbackSettings& GetSettings();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    CString EmailAddress, Name, Comments;

protected:
    LRESULT OnSendDone(WPARAM sent, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<SmtpSendEmail> m_pSender;
    std::unique_ptr<CMailWorker> m_pWorker;
};
