// CMFCWindowsManagerDialog: the modal list of the MDI frame's document windows, from
// which the user activates, saves or closes them. The main frame opens it for the
// command given to CMDIFrameWndEx::EnableWindowsDialog.
#pragma once

#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/dialogs/Dialog.h"

class CMDIFrameWnd;
class CMDIChildWnd;

class CMFCWindowsManagerDialog : public CDialog {
    DECLARE_DYNAMIC(CMFCWindowsManagerDialog)
public:
    enum : int {
        kWindowList = 1101,
        kActivate = 1102,
        kSave = 1103,
        kCloseWindow = 1104,
    };

    explicit CMFCWindowsManagerDialog(CMDIFrameWnd* pMDIFrame, BOOL bHelpButton = FALSE);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    // The windows listed, in list order (most recently active first).
    const std::vector<CMDIChildWnd*>& GetListedWindows() const { return m_listed; }

    void OnSelChange();
    void OnActivate();
    void OnSave();
    void OnCloseWindow();

protected:
    void FillList();
    CMDIChildWnd* Selected() const;
    void UpdateButtons();

    CMDIFrameWnd* m_pMDIFrame;
    std::vector<CMDIChildWnd*> m_listed;

    DECLARE_MESSAGE_MAP()
};
