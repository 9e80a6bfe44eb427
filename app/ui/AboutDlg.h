// The About box: the program's name and version, when it was built, the maker's link,
// and the licence and legal notices.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCLinkCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dialogs/Dialog.h"

// The maker's link never draws a focus rectangle.
class CMyMFCLinkCtrl : public CMFCLinkCtrl {
protected:
    void OnDrawFocusRect(CDC*, const CRect&) override {}
};

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    BOOL OnInitDialog() override;
    // The texts the box shows, for tests.
    static CString BuildTimeText();
    static CString NameAndVersionText();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnLicenseAgreement();
    void OnLegalNotices();

    CStatic m_BuildTime;
    CMyMFCLinkCtrl m_Link;

    DECLARE_MESSAGE_MAP()
};

// The maker's site, where the licence agreement also lies.
extern const wchar_t* const MAKER_SITE;
