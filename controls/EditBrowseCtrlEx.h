// The program's browse edits:
// - CMFCEditBrowseCtrlEx, the edit field of a path box (CComboBoxCustom): its button
//   picks files or folders by the box's compare kind, fills this box and its partner
//   boxes and tells the frame ("ID_MSG_COMBOBOXEX_AFTER_SELECTED"); it draws the grey
//   cue label at its right end, the light-green background of the active side, and
//   hands Enter to the frame.
// - CBrowserEdit, the in-place cell editor of a list: a file-browse edit that reports
//   the end of editing to the list ("Label Kill Focus", wParam 1 for Escape).
// - CChildEdit, a plain edit that hands Enter to its parent.
#pragma once

#include <functional>
#include <vector>

#include "platform/base/Array.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCEditBrowseCtrl.h"
#include "platform/ui/gdi/GdiObjects.h"

class CComboBoxCustom;

// The registered messages, registered at start-up.
UINT GetComboBoxAfterSelectedMessage();  // "ID_MSG_COMBOBOXEX_AFTER_SELECTED"
UINT GetLabelKillFocusMessage();         // "Label Kill Focus"
// The same ids as variables, for ON_REGISTERED_MESSAGE in the receivers' maps.
extern const UINT ID_MSG_COMBOBOXEX_AFTER_SELECTED;
extern const UINT ID_MSG_LABEL_KILL_FOCUS;

// The program's own file-or-folder picker that the start page's boxes (compare kind 0)
// open: it gets the start text and the parent and gives back the picked paths in
// order (the picker's current path when nothing was picked); false when cancelled.
// The shell installs it; without one, kind 0 offers the open-file dialog.
using FileOrFolderPicker = std::function<bool(CWnd* parent, const CString& start, std::vector<CString>& paths)>;
void SetFileOrFolderPicker(FileOrFolderPicker picker);

class CMFCEditBrowseCtrlEx : public CMFCEditBrowseCtrl {
    DECLARE_DYNAMIC(CMFCEditBrowseCtrlEx)
public:
    CMFCEditBrowseCtrlEx();
    ~CMFCEditBrowseCtrlEx() override;

    void SetPartners(CMFCEditBrowseCtrlEx* first, CMFCEditBrowseCtrlEx* second);
    void SetCueText(const CString& text);
    void SetHighlight(BOOL highlight);
    BOOL GetHighlight() const { return m_highlight; }
    const CString& GetCueText() const { return m_cueText; }

    void OnBrowse() override;

    static constexpr COLORREF kNormalBackground = RGB(255, 255, 255);
    static constexpr COLORREF kHighlightBackground = RGB(200, 247, 200);
    static constexpr COLORREF kCueTextColor = RGB(200, 200, 200);
    // Between the label and the browse button.
    static constexpr int kCueGap = 5;

protected:
    // The label's room: the typed path scrolls short of it instead of under it.
    int TextEndMargin() override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    void OnPaint();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

private:
    CComboBoxCustom* Box() const;
    // The paths the kind's dialog gave; empty when cancelled.
    std::vector<CString> PickPaths(int compareKind, const CString& start);
    void FillBox(CMFCEditBrowseCtrlEx* target, const CString& path);

    CMFCEditBrowseCtrlEx* m_partner1 = nullptr;
    CMFCEditBrowseCtrlEx* m_partner2 = nullptr;
    BOOL m_highlight = FALSE;
    CBrush m_normalBrush;
    CBrush m_highlightBrush;
    CString m_cueText;

    DECLARE_MESSAGE_MAP()
};

class CBrowserEdit : public CMFCEditBrowseCtrl {
    DECLARE_DYNAMIC(CBrowserEdit)
public:
    static constexpr UINT kControlId = 1111;
    // With a list, the editor is created as its child (empty rectangle, id 1111, the
    // list's font); the owner places it over the cell and sets the file mode.
    explicit CBrowserEdit(CWnd* list = nullptr);

    void OnBrowse() override;
    BOOL IsBrowsing() const { return m_browsing != 0; }

protected:
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);

private:
    int m_browsing = 0;

    DECLARE_MESSAGE_MAP()
};

class CChildEdit : public CEdit {
    DECLARE_DYNCREATE(CChildEdit)
protected:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};
