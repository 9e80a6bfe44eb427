// The pages of the options sheet, in sheet order.
#pragma once
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/controls/SliderCtrl.h"
#include "controls/ColorSwatch.h"
#include "controls/EditableListCtrl.h"
#include "controls/FontComboBox2.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/MFCColorButton.h"
#include "settings/ui/ShortcutListCtrl.h"
#include "settings/ui/VxPropertyPage.h"

// Dialog ids of the pages, which are also the ids the pages answer to.
enum : UINT {
    // The ids neither rise nor run on in sheet order (1055, 1059, 1045 for the first three), so a
    // page's position cannot be worked out from its id.
    IDD_OPPAGE_STARTUP = 1055,
    IDD_OPPAGE_GENERAL = 1059,
    IDD_OPPAGE_POPULAR = 1045,
    IDD_OPPAGE_COLOR = 1048,
    IDD_OPPAGE_FONT = 1050,
    IDD_OPPAGE_FILE_VIEW = 1065,
    IDD_OPPAGE_MATCHING = 416,
    IDD_OPPAGE_FOLDER_VIEW = 1067,
    IDD_OPPAGE_UNIFIED_DIFF = 1073,
    IDD_OPPAGE_AUXILIARY = 1072,
    IDD_OPPAGE_SHORTCUTS = 1070,
};

// Needs no members of its own: its controls are check boxes bound straight from a table, and the
// base class does the exchange and the button handling.
class COpPageStartup : public CVxPropertyPage {
public:
    COpPageStartup();
};

class COpPageGeneral : public CVxPropertyPage {
public:
    COpPageGeneral();
    BOOL OnInitDialog() override;
    void OnOK() override;

    static constexpr int kHistoryEdit = 1082;
    static constexpr int kShadowCheck = 1248;
    static constexpr int kClipboardCheck = 1249;
    static constexpr int kFileCheck = 1250;
    static constexpr int kPathEdit = 1251;
    static constexpr int kBrowseButton = 1121;
    static constexpr int kNameEdit = 1252;
    static constexpr int kExtensionList = 1191;
    static constexpr int kCompareRadioFirst = 1155;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    void UpdateEnabledState();
    void OnBrowse();

    CComboBox m_Extensions;
    // A DWORD, so it fits only AddUnsigned of the binding set, while the ints below go with Add.
    DWORD m_nHistory = 0;
    int m_nCloseApp = 0;
    int m_nCompareWhen = 0;
    int m_nSnapshotDontPrompt = 0;

    DECLARE_MESSAGE_MAP()
};

// Does not override OnOK or OnCancel, so the base class decides what those do here.
class COpPagePopular : public CVxPropertyPage {
public:
    COpPagePopular();
    BOOL OnInitDialog() override;
    // Called each time the page comes to the front, while OnInitDialog runs once for its window.
    // That makes it the place to pick up what another page changed meanwhile.
    BOOL OnSetActive() override;

    static constexpr int kStyleList = 1089;
    static constexpr int kNewButton = 1090;
    static constexpr int kRenameButton = 1094;
    static constexpr int kDeleteButton = 1091;
    static constexpr int kResetButton = 1099;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    void FillStyles();
    void OnStyleChosen();
    void OnNewStyle();
    void OnRenameStyle();
    // The name dialog of New and Rename, starting from name; false when cancelled.
    bool AskStyleName(CString& name);
    void OnDeleteStyle();
    void OnResetStyles();

    CComboBox m_Styles;

    DECLARE_MESSAGE_MAP()
};

class COpPageCompareViewer : public CVxPropertyPage {
public:
    COpPageCompareViewer();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Control ids are unique within one page only: 1191 is this list, the extension list of the
    // General page and an ignore box of the File Compare page.
    static constexpr int kCaretWidthList = 1191;
    static constexpr int kLineEndingList = 1088;
    static constexpr int kTabSizeEdit = 1257;
    static constexpr int kMaxLineEdit = 1259;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ApplyLive(int controlId);
    void SelectLists();

    CComboBox m_CaretWidth;
    CComboBox m_LineEnding;
    int m_nCaretWidth = 0;
    int m_nLineEnding = 0;
    int m_nTabSize = 0;
    int m_nMaxLine = 0;
};

class COpPageDockableWindow : public CVxPropertyPage {
public:
    COpPageDockableWindow();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    static constexpr int kWidthEdit = 1069;
    static constexpr int kPositionList = 1087;
    static constexpr int kDelayText = 1214;
    static constexpr int kDelaySlider = 1215;
    static constexpr int kTransparencyText = 1216;
    static constexpr int kTransparencySlider = 1201;
    static constexpr int kBackgroundCheck = 1105;
    static constexpr int kWholeLineCheck = 1112;
    static constexpr int kFunctionTipCheck = 1113;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Sliders report their movement through scroll messages and not WM_COMMAND, so OnCommand alone
    // would miss them.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateEnabledState();
    void SelectPosition();
    void SetSliders();

    CComboBox m_Position;
    CSliderCtrl m_DelaySlider;
    CSliderCtrl m_TransparencySlider;
    int m_nWidth = 0;
    int m_nPosition = 0;
    DWORD m_nDelay = 0;
    DWORD m_nTransparency = 0;
    bool m_bTransferring = false;
};

// Shows each of three ratios twice, as an edit and as a slider, and keeps the two together through
// m_nRatios. A click on an ignore box is committed at once, which is why the page has an OnCancel
// that reverts.
class COpPageMatching : public CVxPropertyPage {
public:
    COpPageMatching();
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    // Parallel to kRatioSliders and m_nRatios: index 0 is the word ratio, 1 the line ratio, 2 the
    // section ratio. The ids are not in rising order, so go by index.
    static constexpr int kRatioEdits[3] = {1166, 1164, 1165};
    static constexpr int kRatioSliders[3] = {1159, 1158, 1156};
    static constexpr int kMaxCoefEdit = 1078;
    static constexpr int kMaxLinesEdit = 1080;
    static constexpr int kKeywordCoefEdit = 1079;
    static constexpr int kExtractSectionCheck = 1111;

    // The ignore boxes of the page and their bits.
    struct TIgnoreBox {
        int controlId;
        // Clicking the box flips this bit in m_nIgnoreFlags, so no two boxes may share one.
        DWORD bit;
        LPCWSTR label;
    };
    static const TIgnoreBox kIgnoreBoxes[7];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateEnabledState();
    void SetSlidersAndBoxes();
    void PostRefreshToFileCompare();

    CSliderCtrl m_Sliders[3];
    // Percentages from 0 to 100, which is also the range of the sliders.
    int m_nRatios[3] = {};
    // Also the upper limit of m_nKeywordCoef: with 400 here, a keyword coefficient of 500 is
    // refused.
    DWORD m_nMaxCoef = 0;
    DWORD m_nMaxLines = 0;
    DWORD m_nKeywordCoef = 0;
    // Edited one bit at a time, so bits that have no box on the page keep their value.
    DWORD m_nIgnoreFlags = 0;
    // Set around an exchange, so that the change messages raised by filling the edits do not start
    // another one.
    bool m_bTransferring = false;
};

// Check boxes and the radio group go through the binding set. The filter table does not: its rows
// are filled from the settings on opening and written back in OnOK.
class COpPageFolderViewer : public CVxPropertyPage {
public:
    COpPageFolderViewer();
    BOOL OnInitDialog() override;
    void OnOK() override;

    static constexpr int kFilterTable = 1267;
    // The table gets this many rows however many filters exist, and OnOK rebuilds the settings'
    // list from these rows.
    static constexpr int kFilterRows = 10;
    CMFCEditListCtrl& Filters() { return m_Filters; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;

    CMFCEditListCtrl m_Filters;
    int m_nNoNextFile = 0;
};

// Two check boxes and two radio pairs are not flipped by Windows but drawn by the page from its
// members. The member is therefore the true state and the control a picture of it.
class COpPageUnifiedDiff : public CVxPropertyPage {
public:
    COpPageUnifiedDiff();
    BOOL OnInitDialog() override;
    void OnOK() override;

    static constexpr int kDetailedCheck = 1148;
    static constexpr int kFunctionSummaryCheck = 1146;
    static constexpr int kContextLinesEdit = 1118;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The controls the page sets itself before every transfer towards the controls.
    void ShowPageDriven();

    int m_nDetailed = 0;
    int m_nFunctionSummary = 0;
    // 0 is side by side, 1 is combined.
    int m_nLayout = 0;
    // 0 is HTML, 1 is text.
    int m_nFormat = 0;
    // No control of the page shows this one, yet it is loaded, reset and committed with the
    // others.
    int m_nAutoOpen = 0;
    // From 0 to 16; a larger stored value is cut to 16 when the page opens.
    DWORD m_nContextLines = 0;
};

class COpPageColor : public CVxPropertyPage {
public:
    COpPageColor();
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    static constexpr int kStyleList = 1089;
    static constexpr int kGroupList = 1046;
    static constexpr int kTextButton = 1051;
    static constexpr int kBackButton = 1053;
    static constexpr int kSameAsRightCheck = 1193;
    static constexpr int kSameAsLeftCheck = 1194;
    static constexpr int kPickedLabel = 1183;
    // 1178 is left out, so an index is not simply the id minus 1168: index 9 is 1177 but index 10
    // is 1179.
    static constexpr int kSwatchIds[14] = {1168, 1169, 1170, 1171, 1172, 1173, 1174,
                                           1175, 1176, 1177, 1179, 1180, 1181, 1182};

    // The colour id a swatch edits in a group of that type; -1 when it edits none.
    static int SwatchColorId(int swatch, int groupType);
    // The other side's id of a left/right pair while a same-as flag is set; 0 for none.
    static int PartnerColorId(int colorId, DWORD sameAs);
    CStaticFocus* Swatch(int id);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void FillStyles();
    void FillGroups();
    void FillPanel();
    void OnSwatchClicked(int swatch);
    void ShowPickedColors();
    void OnColorChosen(bool background);
    void ToggleSameAs(int box);
    CVxColorItem* SelectedGroup() const;
    void Show(int id, bool show);

    CComboBox m_Styles;
    CListBox m_Groups;
    // As long as kSwatchIds, so the two sizes must change together.
    CStaticFocus m_Swatch[14];
    CMFCColorButton m_TextButton;
    CMFCColorButton m_BackButton;
    DWORD m_nSameAs = 0;
    int m_nColorId = 1;
    // Starts as the first entry of kSwatchIds, a control id and not an index from 0 to 13.
    int m_nSelectedSwatch = 1168;
};

class COpPageFont : public CVxPropertyPage {
public:
    COpPageFont();
    ~COpPageFont() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    static constexpr int kItemList = 1046;
    static constexpr int kFaceList = 1054;
    static constexpr int kSizeEdit = 1069;
    static constexpr int kSample = 1072;
    static constexpr int kPreviewButton = 1196;
    // As many ids as m_nStyle has entries; a further style needs both arrays to grow.
    static constexpr int kStyleChecks[3] = {1058, 1062, 1064};

    CVxFontItem* SelectedItem() const;
    // The family the font really draws with, through a device context of the page.

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void FillLists();
    void ShowSelectedItem();
    static void TakeOwnFont(CVxFontItem* item);

    CComboBox m_Styles;
    CListBox m_Items;
    CMFCFontComboBox2 m_Faces;
    int m_nSize = 0;
    int m_nStyle[3] = {};
    // A plain pointer, so dropping or overwriting it frees no font.
    CFont* m_pSampleFont = nullptr;
    bool m_bShowing = false;
};



// The texts in the list are the working copy. No shortcut reaches the manager before OnOK, so
// there is no OnCancel to put keys back.
class COpPageShortCutMgr : public CVxPropertyPage {
public:
    COpPageShortCutMgr();
    BOOL OnInitDialog() override;
    void OnOK() override;

    static constexpr int kList = 1131;
    CShortCutListCtrl& List() { return m_List; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDefault() override;

    CShortCutListCtrl m_List;
};
