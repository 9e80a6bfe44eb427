// CComboBoxCustom: the path box of the start page and of the compare frames. Its edit
// field is taken over by a CMFCEditBrowseCtrlEx (browse button "...", grey cue label,
// the light-green highlight of the active side); it holds the compare kind that says
// what the button picks, the frame that hears of the picks, and up to two partner
// boxes that a pick of several paths fills.
#pragma once

#include <memory>

#include "controls/AutoFilterComboBox.h"
#include "controls/EditBrowseCtrlEx.h"

class CComboBoxCustom : public CAutoFilterComboBox {
    DECLARE_DYNAMIC(CComboBoxCustom)
public:
    // What the browse button offers.
    enum : int {
        kCompareStartPage = 0,  // the program's file-or-folder picker
        kCompareFiles = 1,      // the open-file dialog, several files
        kCompareFolders = 2,    // the folder browser
        kCompareThreeWay = 3,   // the open-file dialog, several files
    };

    CComboBoxCustom();
    ~CComboBoxCustom() override;

    // With linkBack the partners are linked to this box and to each other as well.
    void SetPartners(CComboBoxCustom* first, CComboBoxCustom* second, BOOL linkBack);
    void SetCueText(const CString& text);
    void SetHighlight(BOOL highlight);
    void SetCompareKind(int kind) { m_compareKind = kind; }
    int GetCompareKind() const { return m_compareKind; }

    // The window that hears "ID_MSG_COMBOBOXEX_AFTER_SELECTED" and Enter: the parent
    // frame found when the box was made; an owner that is no frame (the start view)
    // names itself.
    CWnd* GetParentFrameWnd() const;
    void SetParentFrameWnd(CWnd* frame);

    CMFCEditBrowseCtrlEx* GetBrowseControl() const { return m_browse.get(); }
    CComboBoxCustom* GetFirstPartner() const { return m_partner1; }
    CComboBoxCustom* GetSecondPartner() const { return m_partner2; }

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);

private:
    void AttachBrowseControl();

    std::unique_ptr<CMFCEditBrowseCtrlEx> m_browse;
    int m_compareKind = kCompareStartPage;
    HWND m_parentFrame = nullptr;
    CComboBoxCustom* m_partner1 = nullptr;
    CComboBoxCustom* m_partner2 = nullptr;

    DECLARE_MESSAGE_MAP()
};
