// CDlgCmpSections: "Compare Sections...", two sections of the parsed files for a partial
// compare, each from a side of its own, picked from drop-down lists of the sections'
// names qualified by their enclosing sections. Overloads are told apart by their
// parameters; sections that still share a name are listed once each, with the line they
// start on, so every entry leads to its own section. One of the two may stay empty.
#pragma once

#include <memory>
#include <vector>

#include "controls/AutoFilterComboBox.h"
#include "controls/DialogTransparent.h"
#include "parse/CodeObject.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/gdi/GdiObjects.h"

class CObjectPair;
class CCodeDomain;

// One entry of a side's list: the text shown and the section behind it (null when the
// object is no section).
struct TSectionEntry {
    CString text;
    CCodeDomain* section = nullptr;
};
// The entries of a side's sections in ascending order of their names; names that occur
// more than once get " (line N)" with each section's 1-based first line.
std::vector<TSectionEntry> BuildSectionEntries(const TCodeObjectNameMap& map);

class CDlgCmpSections : public CDialogTransparent {
public:
    enum : int {
        IDD = 413,
        kFirstLeft = 1025,
        kFirstRight = 1026,
        kSecondLeft = 1027,
        kSecondRight = 1028,
        kFirstList = 1036,
        kSecondList = 1037,
    };

    CDlgCmpSections(const CObjectPair* root, CWnd* parent);
    ~CDlgCmpSections() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nFirstSide = 0;
    int m_nSecondSide = 1;
    CCodeDomain* m_pFirstSection = nullptr;
    CCodeDomain* m_pSecondSection = nullptr;
    std::unique_ptr<CAutoFilterComboBox> m_pFirstList;
    std::unique_ptr<CAutoFilterComboBox> m_pSecondList;
    TCodeObjectNameMap m_leftSections;
    TCodeObjectNameMap m_rightSections;

    CAutoFilterComboBox* ListOf(bool first) const { return first ? m_pFirstList.get() : m_pSecondList.get(); }

protected:
    void FillList(CAutoFilterComboBox& list, int side, bool allowNoSectionLine);
    void ShowSides();
    void OnSideButton(UINT id);
    CCodeDomain* SelectedSection(CAutoFilterComboBox* list) const;
    CFont m_listFont;
    DECLARE_MESSAGE_MAP()
};
