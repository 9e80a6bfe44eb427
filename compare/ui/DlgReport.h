// CFileReportDlg: "Report File Comparison Results", where the user chooses how the
// current two-way compare is reported (layout, format, colours, function changes,
// context rows and a log text) and then exports the report to a file, previews it in
// the desktop's viewer or hands it to the mail client as an attachment. The dialog
// writes nothing itself: the frame's GenerateReport does, with the choices made, which
// are stored back into the options for the next report.
#pragma once

#include <functional>

#include "platform/base/MessageMap.h"
#include "platform/base/String.h"
#include "platform/ui/dialogs/Dialog.h"

class CDiffFrame;

// Hands the file to the desktop's mail client as the attachment of a new mail with the
// subject; the result is the mail module's (0 sent or handed over, 1 the user gave up,
// 2 failure, 3 log-on failure, 11 the attachment is missing). The wide form of the mail
// call is used, so the path reaches the client whole, whatever characters it holds.
ULONG SendMailWithAttachment(HWND window, const CString& attachmentPath, const CString& subject);

class CFileReportDlg : public CDialog {
    DECLARE_DYNAMIC(CFileReportDlg)
public:
    enum : int {
        kLogEdit = 1101,
        kContextRows = 1118,
        kHtml = 1140,
        kText = 1141,
        kSideBySide = 1142,
        kCombined = 1143,
        kBrowse = 1144,
        kUseColour = 1145,
        kListFunctions = 1146,
        kEmail = 3,
    };

    explicit CFileReportDlg(CDiffFrame* frame);
    ~CFileReportDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Export is the dialog's OK button.
    void OnOK() override;

    // Loading (false) checks the radios from the members and enables the colour box for
    // HTML only, then fills the controls; saving (true) reads them back.
    bool UpdateControls(bool save);
    // Reads the controls and stores the choices in the options; false (nothing stored)
    // when the context rows are out of range or there is no frame.
    bool SaveChoices();
    bool WriteReport(const CString& path);

    // Opens a preview file with the desktop's viewer; tests put their own in.
    std::function<bool(const CString& path)> m_openPreview;

    CString m_strDefaultName = L"dvxp_report";
    CString m_strLog;
    int m_nLayout = 0;
    int m_nFormat = 0;
    int m_bUseColour = 1;
    int m_bListFunctions = 1;
    int m_nContextRows = 8;

protected:
    void OnExport();
    void OnBrowse();
    void OnEmail();
    void OnHtml();
    void OnText();
    void OnCombined();
    void OnSideBySide();
    DECLARE_MESSAGE_MAP()

private:
    void SetChoice(int& member, int value);
    // A new private temporary file for a preview or a mail, empty when none could be made.
    CString MakeReportTempFile() const;
    // The choices stored and the report written to a new temporary file: its path, or
    // empty (the user told) when that failed.
    CString WriteTempReport();

    CDiffFrame* m_pFrame;
};
