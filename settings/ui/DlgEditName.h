// Asks for one name (a new style, a renamed one): the caller sets the caption, the label
// and the first name, and reads the name after IDOK. Both the option pages and the
// application's windows use it, so it sits with the pages.
#pragma once

#include "platform/ui/dialogs/Dialog.h"

class CDlgEditName : public CDialog {
public:
    explicit CDlgEditName(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_Caption;
    CString m_Label;
    CString m_Name;
};
