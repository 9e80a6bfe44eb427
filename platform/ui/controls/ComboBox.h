// CComboBox: drop-down combo boxes (an edit with a list) and drop-list combo boxes.
// FindString and SelectString search by case-insensitive prefix after an index,
// wrapping round; CB_SETCURSEL notifies nobody, a user's choice sends CBN_SELCHANGE.
#pragma once

#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

// Holds no state of its own: the inline calls each turn into one synchronous message to the
// window, so the window has to exist before they are used. Nothing is cached, and a count or index
// read earlier is stale once items are added or deleted.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(LPCTSTR lpszString) { return Int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
    int InsertString(int nIndex, LPCTSTR lpszString)
    {
        // A negative index is sign-extended into the WPARAM, so -1 arrives with every bit set and
        // the receiver gets it back by narrowing to int.
        return Int(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
    }
    int DeleteString(UINT nIndex) { return Int(SendMessage(CB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return Int(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int nSelect) { return Int(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    void GetLBText(int nIndex, CString& rString) const;
    int GetLBTextLen(int nIndex) const { return Int(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
    DWORD_PTR GetItemData(int nIndex) const
    {
        // Not passed through Int, so a stored pointer keeps its upper half on 64-bit builds. An
        // error result of -1 looks the same as a stored value of -1.
        return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return Int(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    int FindString(int nStartAfter, LPCTSTR lpszString) const
    {
        return Int(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return Int(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
    }
    int SelectString(int nStartAfter, LPCTSTR lpszString)
    {
        return Int(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
    }
    BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt)); }
    BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
    // Packed as CB_GETEDITSEL defines it, start in the low word and end in the high word:
    // 0x00050002 is a selection from 2 to 5.
    DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
    BOOL SetEditSel(int nStartChar, int nEndChar)
    {
        // MAKELPARAM keeps 16 bits of each position: -1 travels as 0xFFFF, and 70000 would arrive
        // as 4464.
        return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
    }
    BOOL SetMinVisibleItems(int iMinVisible)
    {
        return static_cast<BOOL>(SendMessage(CB_SETMINVISIBLE, static_cast<WPARAM>(iMinVisible)));
    }
    BOOL SetCueBanner(LPCWSTR lpszText)
    {
        return static_cast<BOOL>(SendMessage(CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(lpszText)));
    }

    // Owner-drawn boxes draw and measure their items here (WM_DRAWITEM and WM_MEASUREITEM
    // reflected from the parent): item -1 with ODS_COMBOBOXEDIT is the selection field.
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // LRESULT is pointer-sized; narrowing keeps small negative results, so CB_ERR is still -1 for
    // the caller.
    static int Int(LRESULT r) { return static_cast<int>(r); }
};
