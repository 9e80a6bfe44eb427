// The small dialog that asks for a style's name (New and Rename of the Popular page).
#pragma once
#include "platform/ui/dialogs/Dialog.h"

class CStyleNameDlg : public CDialog {
public:
    static constexpr int kNameEdit = 1095;
    static constexpr int kNameLabel = 1097;

    CStyleNameDlg(const CString& name, CWnd* parent);
    BOOL OnInitDialog() override;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
