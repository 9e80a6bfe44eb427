// CListBox: a single-selection list of strings with item data.
#pragma once

#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/Wnd.h"

// Wraps a list box window in typed calls: each method sends one LB_ message and narrows the answer
// to the type wanted, while items, selection and scrolling stay with the window. Create must
// therefore have succeeded, or a window been attached, before the others are of use. Failures come
// back as LB_ERR, which is -1.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int AddString(LPCTSTR lpszItem) { return Int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
    // A negative nIndex appends; one past the end fails. The sort style is not applied.
    int InsertString(int nIndex, LPCTSTR lpszItem)
    {
        return Int(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
    }
    int DeleteString(UINT nIndex) { return Int(SendMessage(LB_DELETESTRING, nIndex)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return Int(SendMessage(LB_GETCURSEL)); }
    // Selects without notifying the parent. Passing -1 clears the selection and also returns
    // LB_ERR.
    int SetCurSel(int nSelect) { return Int(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
    int GetSel(int nIndex) const { return Int(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex))); }
    int GetTextLen(int nIndex) const { return Int(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex))); }
    void GetText(int nIndex, CString& rString) const { rString = GetTextString(nIndex); }
    DWORD_PTR GetItemData(int nIndex) const
    {
        return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
    }
    int SetItemData(int nIndex, DWORD_PTR dwItemData)
    {
        return Int(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
    }
    // The search begins after nStartAfter and wraps round; -1 starts at the first item.
    int FindString(int nStartAfter, LPCTSTR lpszItem) const
    {
        return Int(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
    }
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
    {
        return Int(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
    }
    int SelectString(int nStartAfter, LPCTSTR lpszItem)
    {
        return Int(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
    }
    int GetTopIndex() const { return Int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int nIndex) { return Int(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
    int GetItemHeight(int nIndex) const { return Int(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
    // All rows share one height, so nIndex has no effect; 0 returns to the font's height.
    int SetItemHeight(int nIndex, UINT cyItemHeight)
    {
        return Int(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELPARAM(cyItemHeight, 0)));
    }

private:
    // Sends two messages, length and then text, and gives an empty string for an invalid index.
    CString GetTextString(int nIndex) const;
    static int Int(LRESULT r) { return static_cast<int>(r); }
};
