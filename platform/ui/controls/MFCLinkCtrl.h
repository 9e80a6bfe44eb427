// CMFCLinkCtrl: a borderless button that shows its text as an underlined link, with the
// hand cursor, and opens its URL (the prefix, then the URL; the text when no URL is
// set) with the desktop's handler when clicked. The parent still gets BN_CLICKED.
#pragma once

#include "platform/ui/controls/MFCButton.h"

class CMFCLinkCtrl : public CMFCButton {
    DECLARE_DYNAMIC(CMFCLinkCtrl)
public:
    CMFCLinkCtrl();
    ~CMFCLinkCtrl() override;

    void SetURL(LPCTSTR lpszURL);
    const CString& GetURL() const { return m_strURL; }
    // Put before the URL when it is opened ("mailto:", for instance).
    void SetURLPrefix(LPCTSTR lpszPrefix);
    const CString& GetURLPrefix() const { return m_strPrefix; }
    // The size of the text; applied (and centred on the old rectangle as asked) unless
    // only measured.
    virtual CSize SizeToContent(BOOL bVCenter = FALSE, BOOL bHCenter = FALSE);
    // Whether the link was opened once.
    BOOL IsVisited() const { return m_bVisited; }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    void OnDraw(CDC* pDC, const CRect& rect, UINT uiState) override;
    void OnDrawFocusRect(CDC* pDC, const CRect& rectClient) override;
    // The target handed to the desktop.
    CString GetTarget() const;

private:
    void SetUp();
    HFONT UnderlinedFont();

    CString m_strURL;
    CString m_strPrefix;
    BOOL m_bVisited = FALSE;
    HFONT m_underlined = nullptr;
    HFONT m_underlinedFrom = nullptr;
    CRect m_textRect;
};
