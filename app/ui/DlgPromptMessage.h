// The program's own confirmation that the user may switch off: a caption, a message,
// two buttons (OK and Cancel, or Yes and No) and a "don't prompt" box. The box's state
// is taken only when the user confirms, so a No never switches a prompt off; each
// caller owns the option it turns off.
#pragma once

#include "platform/ui/dialogs/Dialog.h"

class CDlgPromptMessage : public CDialog {
public:
    CDlgPromptMessage(const CString& caption, const CString& message, const CString& checkText,
                      CWnd* parent = nullptr, bool okCancel = false);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    BOOL GetDontPrompt() const { return m_DontPrompt; }

    // The callers' pattern: shows the prompt while promptOption is set; true when the
    // action may go ahead, and promptOption cleared when confirmed with the box ticked.
    static bool Confirm(int& promptOption, const CString& caption, const CString& message,
                        const CString& checkText, CWnd* parent = nullptr, bool okCancel = false);

private:
    CString m_Caption, m_Message, m_CheckText;
    BOOL m_DontPrompt = FALSE;
    bool m_OkCancel = false;
};
