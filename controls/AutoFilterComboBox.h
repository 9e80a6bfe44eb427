// CAutoFilterComboBox: a drop-down combo box that opens its list when the typed text
// becomes empty, treats Backspace over a fully selected text as Delete, adds entries
// only when they are not there yet, and gives its drop-down list tooltips for entries
// too long to be read (CToolTipListBox, which subclasses the list the first time it
// asks for its colours, that is when it first drops down).
#pragma once

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ToolTipCtrl.h"

class CToolTipListBox : public CListBox {
    DECLARE_DYNAMIC(CToolTipListBox)
public:
    static constexpr UINT_PTR kHideTimer = 1;
    static constexpr UINT kHideTimerMs = 80;

    CToolTipListBox();
    ~CToolTipListBox() override;

    HWND GetTipWindow() const { return m_tip; }
    // The tool's text: the entry under the mouse.
    const CString& GetTipText() const { return m_tipText; }
    bool IsTipActive() const { return m_tipActive; }

protected:
    void PreSubclassWindow() override;
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();

private:
    void CreateTip();
    void ActivateTip(bool active);

    HWND m_tip = nullptr;
    TOOLINFOW m_toolInfo{};
    CString m_tipText;
    bool m_tipActive = false;

    DECLARE_MESSAGE_MAP()
};

class CAutoFilterComboBox : public CComboBox {
    DECLARE_DYNAMIC(CAutoFilterComboBox)
public:
    CAutoFilterComboBox();
    CAutoFilterComboBox(bool dropOnEmpty, bool tooltipList);

    // 1 when the text was added, 0 when an equal entry exists (exactly with
    // caseSensitive, without regard to case otherwise; an empty text equals an empty entry).
    int AddUniqueString(const CString& text, BOOL caseSensitive);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    CToolTipListBox& GetToolTipList() { return m_list; }

protected:
    void OnEditUpdate();
    void OnDropDown();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDestroy();

    bool m_dropOnEmpty = false;
    bool m_tooltipList = false;
    CToolTipListBox m_list;

    DECLARE_MESSAGE_MAP()
};
