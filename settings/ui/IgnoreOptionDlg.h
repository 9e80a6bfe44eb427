// The two dialogs of the ignore options: the eight boxes of "GIO", which follow every
// click and go back on Cancel, and the list of ignore expressions with in-place
// editing, enabling, disabling and deleting.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/dialogs/Dialog.h"
#include "settings/ui/OptionBindingSet.h"

class CBrowserEdit;

enum : UINT {
    IDD_IGNORE_OPTION_DLG = 479,
    IDD_IGNORE_REGEX_DLG = 478,
};

class CIgnoreOptionDlg : public CDialog {
public:
    // The boxes and the bits they toggle.
    struct TBox {
        int controlId;
        DWORD bit;
        LPCWSTR label;
    };
    static const std::vector<TBox>& Boxes();
    static constexpr int kRegexSettingButton = 33112;
    static constexpr int kMovedSectionsBox = 1198;

    // codeMode: the code-oriented compare mode applies, so "moved sections" can be set.
    CIgnoreOptionDlg(bool codeMode, CWnd* parent);
    ~CIgnoreOptionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    DWORD GetFlags() const { return m_dwFlags; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnRegexSetting();

    std::unique_ptr<COptionBindingSet> m_pBindings;
    DWORD m_dwFlags = 0;
    bool m_bCodeMode;
};

// The list of dialog 478: column 1 the expression, item data 1 when it is enabled.
class CRegExListCtrl : public CMFCListCtrl {
    DECLARE_DYNAMIC(CRegExListCtrl)
public:
    static constexpr UINT kEnableCommand = 1264;
    static constexpr UINT kDisableCommand = 1265;
    static constexpr UINT kDeleteCommand = 1091;

    CRegExListCtrl();
    ~CRegExListCtrl() override;

    // Appends an empty enabled row, selects it and opens the editor on it.
    void AddRowAndEdit();
    void OpenEditor(int row);
    // Takes the editor's text into the cell unless another row holds it or it is no
    // valid expression (each refused with its message).
    void EndEdit();
    CBrowserEdit* GetEditor() const { return m_pEditor.get(); }
    int GetEditedRow() const { return m_nEditRow; }

    // The context menu's commands for a selection holding enabled and/or disabled rows.
    static std::vector<std::pair<UINT, CString>> MenuCommands(bool anyEnabled, bool anyDisabled);

    COLORREF OnGetCellBkColor(int nRow, int nColumn) override;
    HFONT OnGetCellFont(int nRow, int nColumn, DWORD dwData = 0) override;

protected:
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnContextMenu(CWnd* pWnd, CPoint point);
    LRESULT OnLabelKillFocus(WPARAM wParam, LPARAM lParam);
    void OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    void OnEnable();
    void OnDisable();
    void OnDelete();
    void SetSelectedData(DWORD_PTR data, bool emptyText);

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CBrowserEdit> m_pEditor;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    HFONT m_hBoldFont = nullptr;
};

class CDlgIgnoreRegEx : public CDialog {
public:
    static constexpr int kList = 1262;
    static constexpr int kSaveButton = 1263;
    static constexpr int kApplyButton = 3;
    static constexpr int kHelpButton = 1247;

    explicit CDlgIgnoreRegEx(CWnd* parent = nullptr);
    ~CDlgIgnoreRegEx() override;

    BOOL OnInitDialog() override;
    CRegExListCtrl& List() { return m_List; }
    // Replaces the settings' list by the rows that hold an expression.
    void Save();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CRegExListCtrl m_List;
};

// The page about regular expressions that "Help" opens.
extern const wchar_t* const REGEX_HELP_URL;
