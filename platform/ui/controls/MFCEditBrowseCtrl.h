// CMFCEditBrowseCtrl: a single-line edit with a browse button at its right end. In file
// mode the button opens the open-file dialog (the default extension, filter and flags
// given), in folder mode the folder picker, each starting from the edit's text; a
// chosen path replaces the text (marked modified) and OnAfterUpdate runs. In the
// default mode the button only calls OnBrowse, for the edits built on this one.
#pragma once

#include "platform/ui/controls/Edit.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/FolderPicker.h"

namespace dyvex::ui {
class BrowseButton;
}

class CMFCEditBrowseCtrl : public CEdit {
    DECLARE_DYNAMIC(CMFCEditBrowseCtrl)
public:
    enum BrowseMode {
        BrowseMode_None,
        BrowseMode_Default,
        BrowseMode_File,
        BrowseMode_Folder,
    };

    CMFCEditBrowseCtrl();
    ~CMFCEditBrowseCtrl() override;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The button in the default mode (OnBrowse decides), or none.
    void EnableBrowseButton(BOOL bEnable = TRUE, LPCTSTR szLabel = L"...");
    void EnableFileBrowseButton(LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFilter = nullptr,
                                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    void EnableFolderBrowseButton(LPCTSTR szTitle = nullptr, UINT ulFlags = BIF_RETURNONLYFSDIRS);
    BrowseMode GetMode() const { return m_Mode; }

    // What the button does; the default runs the file or folder dialog of the mode.
    virtual void OnBrowse();
    // After a browse changed the text; nothing by default.
    virtual void OnAfterUpdate();
    // Draws the button (its label, or "..." ) in rect.
    virtual void OnDrawBrowseButton(CDC* pDC, CRect rect, BOOL bIsButtonPressed, BOOL bIsButtonHot);

    // The button's window while there is one (for the layout and for tests).
    CWnd* GetBrowseButtonWnd() const;
    // Presses the button as a click would.
    void Browse();

protected:
    // Room the text keeps free at its end, left of the button, for what a derived edit
    // draws there (a label); 0 by default. LayoutTextEnd applies a changed value.
    virtual int TextEndMargin() { return 0; }
    void LayoutTextEnd() { LayoutButton(); }

    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BrowseMode m_Mode = BrowseMode_None;
    CString m_strLabel = L"...";
    CString m_strDefFileExt;
    CString m_strFileFilter;
    DWORD m_dwFileDialogFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    CString m_strFolderTitle;
    UINT m_ulBrowseFolderFlags = BIF_RETURNONLYFSDIRS;

private:
    friend class dyvex::ui::BrowseButton;
    void UpdateButton();
    void LayoutButton();
    // Replaces the text with a chosen path, as the browse does.
    void TakeBrowseResult(const CString& path);

    dyvex::ui::BrowseButton* m_pButton = nullptr;
    bool m_inBrowse = false;
};
