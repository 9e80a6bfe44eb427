// The start page: a form with the path boxes and Open, the compare and merge buttons,
// the update link, and the history tree of earlier comparisons. What each button does
// is decided by the window-free model (app/StartPageModel.h); this view shows it.
#pragma once

#include "app/StartPageModel.h"
#include "app/ui/HistoryTreeList.h"
#include "app/ui/VxMDIChildWndEx.h"
#include "controls/ComboBoxCustom.h"
#include "controls/LayoutGroup.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/controls/MFCLinkCtrl.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/controls/TreeCtrl.h"
#include "platform/ui/docview/FormView.h"

class CStartFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(CStartFrame)
public:
    CStartFrame();
    TChildKind GetChildKind() const override { return kChildStart; }
    CString GetDocumentName(CObject** ppObject) override;
    void AddSidePath(int side, LPCWSTR path) override;
    // A comparison was added to the history: the newest entry moves to the top.
    void RefreshViews() override;

protected:
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnSwap();
    DECLARE_MESSAGE_MAP()
};

class CStartView : public CFormView {
    DECLARE_DYNCREATE(CStartView)
public:
    CStartView();
    ~CStartView() override;

    void OnInitialUpdate() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void ApplyMode();
    void FillPathLists();
    void FillHistoryTree();
    void ShowNewestHistoryItem();
    void ShowUpdateLink();
    void FillFromHistoryItem(THistoryItem* item, bool open);
    bool ConfirmMissingHistoryPaths();
    void SwapPaths();

    void OpenTwoWay(const CString& first, const CString& second, bool fill, bool open, int kind);
    void OpenThreeWay(const CString& their, const CString& base, const CString& mine, bool fill, bool open);

    bool IsThreeWayMode() const { return IsThreeWay != 0; }
    // The tip of the mode switch: what a click on it switches to.
    const CString& GetModeSwitchTip() const { return ModeSwitchTip; }
    // Whether the switch shows its two pictures (else its text names the mode).
    bool ModeSwitchHasImages() const { return ModeSwitchImages; }
    CComboBoxCustom& PathBox(int index) { return index == 0 ? FirstPathBox : index == 1 ? SecondPathBox : ThirdPathBox; }
    CHistoryTreeList& GetHistoryTree() { return HistoryTree; }
    const dyvex::start::CHistoryTreeModel& GetHistoryModel() const { return m_Model; }

    void OnOpen();
    void OnFileCompare();
    void OnFolderCompare();
    void OnThreeWayMerge();
    void OnHistoryDelete();
    void OnHistoryOpen();
    void OnExpandAll();
    void OnCollapseAll();
    void OnEditCommand(UINT id);

protected:
    void OnSize(UINT nType, int cx, int cy);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnModeSwitch();
    void OnHistoryDoubleClick(NMHDR* header, LRESULT* result);
    void OnHistoryClick(NMHDR* header, LRESULT* result);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnContextMenu(CWnd* window, CPoint point);
    void OnUpdateHistoryDelete(CCmdUI* pCmdUI);
    void ExpandTopLevel(UINT code);
    DECLARE_MESSAGE_MAP()

private:
    CString BoxText(int index);
    // The focus window when it lies in a shown path box, else null.
    CWnd* FocusInPathBox();
    void SetBoxText(int index, const CString& text);
    THistoryItem* SelectedEntry() const;
    HTREEITEM NodeOf(const THistoryItem* item) const;
    void RebuildTreeControl();
    void Run(const dyvex::start::TStartAction& action);

    CMFCButton FolderCompareButton, FileCompareButton, ThreeWayButton, OpenButton;
    // A push-like check box: the three-way picture while ticked, the two-way one otherwise.
    CMFCButton ThreeWaySwitch;
    CString ModeSwitchTip;
    bool ModeSwitchImages = false;
    int IsThreeWay = 0;
    CStatic HistoryPanel, PathPanel, ComparePanel, AdvancedPanel;
    CHistoryTreeList HistoryTree;
    CImageList HistoryImages;  // group, folder pair, file pair, three-way merge
    CLayoutGroup Layout;
    int LastWidth = -1, LastHeight = -1;
    CComboBoxCustom FirstPathBox, SecondPathBox, ThirdPathBox;
    CMFCLinkCtrl DownloadLink;
    // The page's own light blue-grey, under the view and its panels.
    CBrush BackgroundBrush;
    dyvex::start::CHistoryTreeModel m_Model;
};
