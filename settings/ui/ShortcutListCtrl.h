// The list of the shortcuts page: one row per named menu command (number, name, key
// text, item data the command id). Selecting a row and pressing a key combination
// writes its text into the row; the shortcut manager changes only when the page's OK
// runs. A combination that another row holds is asked about when the key is released,
// so two commands never end up on one key without the user saying so.
#pragma once
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCListCtrl.h"

class CShortcutManager;

class CShortCutListCtrl : public CMFCListCtrl {
    DECLARE_DYNAMIC(CShortCutListCtrl)
public:
    enum Column { ColumnEmpty = 0, ColumnNo = 1, ColumnName = 2, ColumnShortcut = 3 };
    static constexpr UINT kEmptyCommand = 1091;

    CShortCutListCtrl();
    ~CShortCutListCtrl() override;

    void CreateColumns();
    // One row per command of the manager's list that has a name.
    void FillRows(const CShortcutManager& manager);
    // The first selected row, or -1.
    int GetSelectedRow() const;
    // The text a key gives with the modifiers held: "Ctrl + Shift + O".
    static CString FormatKeyCombination(bool ctrl, bool shift, bool alt, UINT key);
    // The other row whose shortcut is that text (without regard to case), or -1.
    int FindRowWithShortcut(const CString& text, int exceptRow) const;

    int OnCompareItems(LPARAM, LPARAM, int) override { return 0; }
    COLORREF OnGetCellBkColor(int nRow, int nColumn) override;
    HFONT OnGetCellFont(int nRow, int nColumn, DWORD dwData = 0) override;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    void OnEmptyShortcut();
    void OnHeaderClick(NMHDR* pNMHDR, LRESULT* pResult);

    void CaptureKey(UINT nChar);
    void AskAboutConflict();

    DECLARE_MESSAGE_MAP()

private:
    // The key given last, until its release settles a conflict.
    int m_nPendingRow = -1;
    CString m_strPendingOld;
    HFONT m_hBoldFont = nullptr;
};
