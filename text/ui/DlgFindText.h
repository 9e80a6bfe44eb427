// CDlgFindText: the modeless Find and Replace dialog of the compare frames (dialog
// 1008). A tab switches between Find, which searches the current, the left, the right
// or both views of the frame, and Replace, which finds and replaces in the current view
// over the whole file or within the selection. Its check boxes and radio choices are
// options of the settings object, stored on every action; its two boxes list the find
// and replace histories. It is a translucent tool dialog whose opacity, one value for
// the whole run, is set on its track bar.
//
// The frame creates it with new and keeps the pointer; closing the window destroys the
// object, and the frame is told through IFindTextFrame::OnFindDialogDestroyed (also when
// a window made by a failed CreateOnFrame goes; without that notice a frame deletes the
// object itself).
#pragma once

#include "controls/DialogTransparent.h"
#include "platform/base/Array.h"
#include "platform/base/Geometry.h"
#include "platform/base/Notify.h"
#include "platform/base/String.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "text/ui/FindTextFrame.h"

class CVxEditView;
class CScrollBar;

namespace dyvex {
// The template of dialog 1008 as the resource table holds it.
const DialogTemplate& FindTextDialogTemplate();
} // namespace dyvex

class CDlgFindText : public CDialogTransparent {
    DECLARE_DYNAMIC(CDlgFindText)
public:
    enum : int { kModeNone = -1, kModeFind = 0, kModeReplace = 1 };
    enum : int { kSideCurrent = 0, kSideLeft = 1, kSideBoth = 2, kSideRight = 3 };
    enum : int { kScopeWholeFile = 0, kScopeSelection = 1 };

    // singleView: the three-way frame's dialog, which has no left, right or both side.
    CDlgFindText(IFindTextFrame* frame, bool singleView);

    // Creates the hidden window as a child of the frame, horizontally centred on it and
    // half its own height below the frame's top.
    BOOL CreateOnFrame();

    void SetMode(int mode);
    int GetMode() const { return m_nMode; }
    void SetFindText(const CString& text);
    // One search in Find mode; true when a match was selected.
    bool FindNext();

    // The compare frames' Find (mode Find) and Replace (mode Replace) commands: the
    // frame's dialog, created when it has none, takes the active view's text for find
    // when there is one, switches to the mode and is shown. Returns the dialog, null when
    // it could not be made.
    static CDlgFindText* OpenForFrame(IFindTextFrame* frame, CDlgFindText* dialog, bool singleView, int mode);
    // The frames' Find Next command: the text for find when the dialog exists (else the
    // dialog opens as for Find), then one Find Next. dialog is the frame's pointer.
    static bool FindNextForFrame(IFindTextFrame* frame, CDlgFindText*& dialog, bool singleView);

    // The opacity percentage of every find dialog of this run (not stored).
    static int GetOpacityPercent() { return s_nOpacity; }
    static void SetOpacityPercent(int percent) { s_nOpacity = percent; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Ctrl+A, C, X, V, Z and Y in one of the dialog's fields, done there; true when the
    // key was one of them.
    bool TakeEditingKey(const MSG* pMsg);
    int GetTransparency() override { return s_nOpacity; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnFindAll();
    void OnReplaceFindNext();
    void OnReplace();
    void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // Reads the controls and stores the options; false when the controls could not be read.
    bool SaveOptions();
    void LoadOptionsIntoControls();
    void FillCombo(CComboBox& box, const CStringArray& history);
    void FocusFindBox();
    void ShowItem(int id, bool show);
    int Flags(bool findMode) const;
    void ShowNotFound();

    // Replace mode.
    bool PrepareReplace();
    bool FindInScope(bool showMessage);
    bool ReplaceCurrent();
    void ReplaceAll();
    bool IsFrameView(CVxEditView* view);

    IFindTextFrame* m_pFrame;
    bool m_bSingleView;
    int m_nMode = kModeNone;

    CTabCtrl m_tab;
    CComboBox m_findBox;
    CComboBox m_replaceBox;
    CSliderCtrl m_opacity;
    CBrush m_brush;

    // The controls' values.
    CString m_strFind;
    CString m_strReplace;
    int m_bMatchCase = 0;
    int m_bWholeWord = 0;
    int m_bSearchUp = 0;
    int m_bWrap = 1;
    int m_bAutoClose = 1;
    int m_bRegex = 0;
    int m_nRadio = 0; // the side in Find mode, the scope in Replace mode

    CVxEditView* m_pTarget = nullptr;
    CPoint m_ptFoundEnd{0, 0};     // end of the last match in Find mode (side Both)
    CPoint m_ptSearchStart{0, 0};
    CPoint m_ptCurrent{0, 0};      // the replace walk
    bool m_bMatchWaiting = false;
    CPoint m_ptMatch{0, 0};        // the waiting match, as it was selected
    int m_nMatchLength = 0;
    bool m_bHasBlock = false;
    CPoint m_ptBlockStart{0, 0};
    CPoint m_ptBlockEnd{0, 0};

    bool* m_pDestroyed = nullptr; // set while OpenForFrame creates the window

    static inline int s_nOpacity = 0;
};
