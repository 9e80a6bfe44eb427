// The Go to Section dialog of the two-way compare: a section of the left or the right
// file picked by its qualified name from a list in name order, or typed: a name's
// beginning, its exact short name, or with "Use regular expression" a pattern found
// anywhere in the short name. In its second mode it is titled "Compare Section with..."
// and picks the section to compare with. A refusal is told in the dialog's own status
// line, which clears itself after two seconds; the dialog stays open.
#pragma once

#include <memory>

#include "controls/AutoFilterComboBox.h"
#include "compare/ui/DlgGoToLine.h"
#include "parse/CodeObject.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/gdi/GdiObjects.h"

class CCodeDomain;
class CObjectPair;

class CGoToSymbolDlg : public CStatusLineDialog {
public:
    enum : int {
        IDD = 376,
        kLeftRadio = 1025,
        kRightRadio = 1026,
        kListLabel = 1035,
        kSectionList = 1036,
        kAutoGoCheck = 1230,
        kRegexCheck = 1260,
    };
    enum : int { kModeCompare = 0, kModeGoTo = 1 };

    CGoToSymbolDlg(CObjectPair* root, int side, int mode, const CCodeObject* current, CWnd* parent);
    ~CGoToSymbolDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Files each side's sections under their qualified names, once per side.
    void FillMaps();
    // The list from the chosen side's sections in name order; with reportEmpty a side
    // without sections shows one line saying so.
    void FillList(bool reportEmpty);
    // The list index of a typed text, -1 when it names no section. A side without a
    // match hands over to the other side when that side holds the exact short name.
    int FindTypedSection(const CString& text);
    CAutoFilterComboBox* GetList() const { return m_pList.get(); }
    const TCodeObjectNameMap& GetMap(bool left) const { return left ? m_leftMap : m_rightMap; }

    int m_nMode;
    CObjectPair* m_pRoot;
    int m_nSide;  // the result: 0 left, 1 right
    CString m_strLabel;
    CCodeDomain* m_pChosen = nullptr;  // the result
    const CCodeObject* m_pCurrent;
    bool m_bRegex = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void Refresh();
    // The refusal in the status line, the focus back in the list.
    void Refuse(LPCWSTR text);
    void OnLeft();
    void OnRight();
    void OnSelChange();
    void OnAutoGo();
    void OnUseRegex();
    DECLARE_MESSAGE_MAP()

private:
    // The position in the side's map of the first section whose short name matches.
    int FindInMap(const TCodeObjectNameMap& map, const CString& text, bool regex) const;

    std::unique_ptr<CAutoFilterComboBox> m_pList;
    CFont m_listFont;
    TCodeObjectNameMap m_leftMap;
    TCodeObjectNameMap m_rightMap;
};
