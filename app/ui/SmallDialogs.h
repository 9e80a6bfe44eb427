// The small dialogs that other windows show at fixed moments: which modified sides to
// save, what to do with inconsistent line endings, where to get the local help file. The
// name dialog and the option pages' title strip live with the option pages, which use
// them too; they are included here for the application's windows.
//
// Three of them bind a check box straight to an option: the option changes the moment
// the box is clicked, whichever button then closes the dialog.
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/MFCLinkCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/dialogs/Dialog.h"
#include "settings/ui/DlgBanner.h"
#include "settings/ui/DlgEditName.h"

// Closing a modified compare, or leaving it for the next file of a folder compare. After
// IDOK the caller saves the sides whose answer is set; IDCANCEL (Escape, the close box)
// leaves the answers as they were.
class CSaveFileDlg : public CDialog {
public:
    CSaveFileDlg(BOOL leftModified, BOOL rightModified, bool goingToNext, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    BOOL m_LeftModified;
    BOOL m_RightModified;
    BOOL m_SaveLeft;
    BOOL m_SaveRight;

protected:
    void OnNo();
    void OnDontPrompt();
    DECLARE_MESSAGE_MAP()

private:
    int& DontPromptOption() const;

    CButton m_DontPrompt;
    bool m_GoingToNext;
};

// The first inconsistent line end of a file being loaded: IDOK ("Yes") means make all
// line ends the chosen style (GetChoice, a TLineEndStyle index), IDCANCEL ("No") keep them.
class CDlgCRLFWarning : public CDialog {
public:
    CDlgCRLFWarning(LPCWSTR fileName, int lineNumber, int choice, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    int GetChoice() const { return m_Choice; }

protected:
    void OnAlwaysShow();
    DECLARE_MESSAGE_MAP()

private:
    CComboBox m_LineEnding;
    int m_LineNumber;
    LPCWSTR m_FileName;
    int m_Choice;
};

// Local Help found no help file: where to download it and where to put it.
class CDlgHelpFile : public CDialog {
public:
    explicit CDlgHelpFile(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The address of the help file on the maker's site.
    static CString DownloadAddress();

    CMFCLinkCtrl m_DownloadLink;
    CString m_Folder;
};

// The save question as the compare frames ask it: false when cancelled, else which
// sides to save.
bool AskWhichSidesToSave(CWnd* parent, bool leftModified, bool rightModified, bool goingToNext, bool& saveLeft,
                         bool& saveRight);
