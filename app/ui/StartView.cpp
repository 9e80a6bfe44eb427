/*
 * Runs the start page: path boxes, a history tree and buttons that open compares and merges. A
 * button handler passes the trimmed box texts to a Decide function, and Run carries out the
 * TStartAction it returns by calling the main frame or sending it a command. The history entries
 * are held by the settings; the model and the tree's item data carry the same pointers, so
 * removing an entry has to reach all three. ApplyMode takes the mode from the 2-way/3-way switch
 * and redoes texts and layout, which is why code that changes the mode sets the switch first.
 * CStartFrame passes its commands on to the active view.
 */
#include "app/ui/StartView.h"

#include <array>

#include "app/ui/FileDlgEx.h"
#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/IconHelpers.h"

using namespace dyvex::start;

namespace {

using dyvex::DialogClass::kButton;
using dyvex::DialogClass::kTreeView;
using dyvex::DialogClass::kMfcLink;

constexpr int U = kLayoutUnset;

// The positions are starting values, since ApplyMode hands the controls to the layout. The path
// boxes are absent because OnInitialUpdate creates them. The form is a child window, so it has no
// caption or buttons of its own.
dyvex::DialogTemplate MakeTemplate()
{
    dyvex::DialogTemplate t;
    t.style = WS_CHILD | DS_CONTROL;
    t.cx = 494;
    t.cy = 338;
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    auto item = dyvex::MakeDialogItem;
    t.items = {
        item(kButton, IDC_START_GROUP_FIRST, L"Left and Right File / Folder", BS_GROUPBOX, 7, 7, 300, 80),
        item(kButton, IDC_START_OPTION, L"", BS_AUTOCHECKBOX | BS_PUSHLIKE | WS_TABSTOP, 260, 60, 40, 20),
        item(kButton, IDC_START_OPEN, L"Open", BS_DEFPUSHBUTTON | WS_TABSTOP, 260, 20, 40, 30),
        item(kButton, IDC_START_GROUP_SECOND, L"History", BS_GROUPBOX, 7, 90, 300, 240),
        item(kTreeView, IDC_START_HISTORY, L"",
             TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS |
                 WS_BORDER | WS_TABSTOP,
             14, 100, 286, 220),
        item(kButton, IDC_START_GROUP_THIRD, L"Compare", BS_GROUPBOX, 315, 7, 170, 80),
        item(kButton, IDC_START_FOLDER_COMPARE, L"Folder Compare", BS_PUSHBUTTON | WS_TABSTOP, 325, 20, 150, 25),
        item(kButton, IDC_START_FILE_COMPARE, L"File Compare", BS_PUSHBUTTON | WS_TABSTOP, 325, 50, 150, 25),
        item(kButton, IDC_START_GROUP_FOURTH, L"Advanced", BS_GROUPBOX, 315, 90, 170, 240),
        item(kButton, IDC_START_THREEWAY, L"3-way Merge", BS_PUSHBUTTON | WS_TABSTOP, 325, 100, 150, 25),
        item(kMfcLink, IDC_START_DOWNLOAD, L"Download New Version", WS_TABSTOP, 340, 300, 100, 12),
    };
    return t;
}

const dyvex::DialogRegistration kStartForm(IDD_START_VIEW, MakeTemplate());

// Copies the arguments into one table row. minSize and reserved have no argument and are unset in
// each row.
TLayoutRow Row(int itemId, int controlId, std::array<int, 2> positionRef, std::array<int, 2> positionMode,
               std::array<int, 2> alignment, std::array<int, 2> position, std::array<int, 2> sizeRef,
               std::array<int, 2> size, std::array<int, 2> maxSize, std::array<int, 4> margins, int inset, int kind,
               int childCount)
{
    TLayoutRow r;
    r.itemId = itemId;
    r.controlId = controlId;
    for (int i = 0; i < 2; ++i) {
        r.positionRef[i] = positionRef[i];
        r.positionMode[i] = positionMode[i];
        r.alignment[i] = alignment[i];
        r.position[i] = position[i];
        r.sizeRef[i] = sizeRef[i];
        r.size[i] = size[i];
        r.maxSize[i] = maxSize[i];
        r.minSize[i] = U;
    }
    for (int i = 0; i < 4; ++i) {
        r.margins[i] = margins[i];
        r.reserved[i] = U;
    }
    r.inset = inset;
    r.kind = kind;
    r.childCount = childCount;
    return r;
}

// The panels split the view; the second group lays the contents over the panels.
std::vector<TLayoutRow> LayoutRows(bool threeWay)
{
    // The rows are a tree written depth first: a row with childCount n is followed by its n
    // children, each with its own descendants. The first row has 2 children; each of these has 2
    // leaves, so the first group ends after 1 + 3 + 3 = 7 rows. The second group has four top
    // rows, those placed on 1128, 1130, 1123 and 1126. Adding, removing or moving a row means
    // correcting its parent's childCount, or the root count in ApplyMode.
    std::vector<TLayoutRow> rows = {
        Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {2000, U}, {0, 0, 0, 0}, 10, 0, 2),
        Row(0, 0, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {250, -1}, {250, U}, {8, 0, 0, 0}, 0, 1, 2),
        Row(1128, 1128, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 200}, {U, 120}, {0, 0, 0, 0}, 0, -1, 0),
        Row(1130, 1130, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {1500, U}, {0, 5, 0, 0}, 0, -1, 0),
        Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {0, 0, 0, 0}, 0, 1, 2),
        Row(1123, 1123, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 200}, {2000, 120}, {0, 0, 0, 0}, 0, -1, 0),
        Row(1126, 1126, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {2000, U}, {0, 5, 0, 0}, 0, -1, 0),
        Row(0, 0, {1128, 1128}, {2, 2}, {1, 4}, {1, 1}, {1128, 1128}, {-1, -1}, {U, U}, {0, 10, 0, 0}, 10, 1, 2),
        Row(0, 1001, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {25, 0, 25, 5}, 0, -1, 0),
        Row(0, 1002, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {25, 5, 25, 0}, 0, -1, 0),
        Row(0, 0, {1130, 1130}, {2, 2}, {1, 4}, {1, 1}, {1130, 1130}, {-1, -1}, {U, U}, {0, 10, 0, 0}, 15, 1, 2),
        Row(0, 1010, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, 45}, {20, 0, 20, 5}, 0, -1, 0),
        // Wide enough for "Download New Version" in this font.
        Row(0, 1208, {2, 2}, {1, 2}, {2, 6}, {-50, 2}, {2, 2}, {-1, -1}, {170, 25}, {0, 0, 0, 0}, 0, -1, 0),
        Row(0, 0, {1123, 1123}, {2, 2}, {1, 4}, {1, 1}, {1123, 1123}, {-1, -1}, {U, U}, {0, 10, 0, 0}, 15, 1, 1),
        Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {0, 0, 0, 0}, 0, 0, 2),
        Row(0, 0, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {1, 2}, {75, -1}, {U, U}, {0, 0, 0, 0}, 0, 1, 2),
        Row(0, 1004, {2, 2}, {2, 2}, {3, 6}, {2, 2}, {2, 2}, {-1, -1}, {75, 30}, {5, 1, 0, 0}, 0, -1, 0),
        Row(0, 1129, {2, 2}, {2, 2}, {3, 4}, {2, 1}, {2, 2}, {-1, -1}, {75, U}, {5, 0, 0, 0}, 0, -1, 0),
        Row(0, 0, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {0, 0, 0, 0}, 0, 1, threeWay ? 3 : 2),
        Row(0, 1005, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 50}, {U, 50}, {0, threeWay ? 3 : 10, 0, 0}, 0, -1, 0),
        Row(0, 1007, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 50}, {U, 50}, {0, threeWay ? 3 : 10, 0, 0}, 0, -1, 0),
    };
    // The 1009 row must come right after the 1007 row, as the third child of the row whose
    // childCount is 3 in this mode. That is why the 1126 part is appended afterwards and not
    // written in the list above.
    if (threeWay)
        rows.push_back(
            Row(0, 1009, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 1}, {-1, 50}, {U, 50}, {0, 3, 0, 0}, 0, -1, 0));
    rows.push_back(
        Row(0, 0, {1126, 1126}, {2, 2}, {1, 4}, {1, 1}, {1126, 1126}, {-1, -1}, {U, U}, {0, 10, 0, 0}, 15, 1, 1));
    rows.push_back(Row(0, 1116, {2, 2}, {2, 2}, {1, 4}, {1, 1}, {2, 2}, {-1, -1}, {U, U}, {0, 0, 0, 0}, 0, -1, 0));
    return rows;
}

// Returns the pointers held by the settings, not copies, from the head of the list on. Without
// settings the result is empty and the page shows an empty history.
std::vector<THistoryItem*> HistoryNewestFirst()
{
    std::vector<THistoryItem*> items;
    if (CAppSettings* settings = GetAppSettings())
        for (POSITION pos = settings->m_HistoryList.GetHeadPosition(); pos;)
            items.push_back(settings->m_HistoryList.GetNext(pos));
    return items;
}

// The files and folders picked for a start page whose boxes are empty, in list order;
// none when cancelled or when nothing was selected in the list.
std::vector<CString> RunStartPicker(CWnd* parent)
{
    CFileDlgEx dialog(CString(), parent);
    if (dialog.DoModal() != IDOK)
        return {};
    return dialog.GetPickedPaths();
}

bool AskYesNo(const CString& text, UINT icon)
{
    return AfxMessageBox(text, MB_YESNO | icon) == IDYES;
}

} // namespace

// ---- The frame ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CStartFrame, CVxMDIChildWndEx)

BEGIN_MESSAGE_MAP(CStartFrame, CVxMDIChildWndEx)
    ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &CStartFrame::OnUpdateFileSave)
    ON_COMMAND(ID_EDIT_SWAP, &CStartFrame::OnSwap)
END_MESSAGE_MAP()

CStartFrame::CStartFrame() = default;

CString CStartFrame::GetDocumentName(CObject**)
{
    return START_PAGE_TITLE;
}

void CStartFrame::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(FALSE); // there is nothing to save
}

void CStartFrame::OnSwap()
{
    // The cast gives null when there is no active view or it is of another class, and the command
    // then does nothing. RefreshViews and AddSidePath rely on the same test.
    if (auto* view = dynamic_cast<CStartView*>(GetActiveView()))
        view->SwapPaths();
}

void CStartFrame::RefreshViews()
{
    if (auto* view = dynamic_cast<CStartView*>(GetActiveView()))
        view->ShowNewestHistoryItem();
}

void CStartFrame::AddSidePath(int side, LPCWSTR path)
{
    if (auto* view = dynamic_cast<CStartView*>(GetActiveView())) {
        // Clamped to the three boxes: -1 goes to box 0, and 5 goes to box 2. The path is written
        // even if the third box is hidden at the moment.
        int box = side < 0 ? 0 : side > 2 ? 2 : side;
        view->PathBox(box).SetWindowText(path);
    }
}

// ---- The view -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CStartView, CFormView)

BEGIN_MESSAGE_MAP(CStartView, CFormView)
    ON_BN_CLICKED(IDC_START_FOLDER_COMPARE, &CStartView::OnFolderCompare)
    ON_BN_CLICKED(IDC_START_FILE_COMPARE, &CStartView::OnFileCompare)
    ON_BN_CLICKED(IDC_START_THREEWAY, &CStartView::OnThreeWayMerge)
    ON_BN_CLICKED(IDC_START_OPEN, &CStartView::OnOpen)
    ON_BN_CLICKED(IDC_START_OPTION, &CStartView::OnModeSwitch)
    ON_NOTIFY(NM_DBLCLK, IDC_START_HISTORY, &CStartView::OnHistoryDoubleClick)
    ON_NOTIFY(NM_CLICK, IDC_START_HISTORY, &CStartView::OnHistoryClick)
    ON_NOTIFY(NM_RCLICK, IDC_START_HISTORY, &CStartView::OnHistoryClick)
    ON_WM_SIZE()
    ON_WM_CTLCOLOR()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_HISTORY_OPEN, &CStartView::OnHistoryOpen)
    ON_COMMAND(ID_HISTORY_DELETE, &CStartView::OnHistoryDelete)
    ON_UPDATE_COMMAND_UI(ID_HISTORY_DELETE, &CStartView::OnUpdateHistoryDelete)
    ON_COMMAND(ID_HISTORY_EXPAND_ALL, &CStartView::OnExpandAll)
    ON_COMMAND(ID_HISTORY_COLLAPSE_ALL, &CStartView::OnCollapseAll)
    ON_COMMAND_RANGE(ID_EDIT_COPY, ID_EDIT_COPY, &CStartView::OnEditCommand)
    ON_COMMAND_RANGE(ID_EDIT_CUT, ID_EDIT_CUT, &CStartView::OnEditCommand)
    ON_COMMAND_RANGE(ID_EDIT_PASTE, ID_EDIT_PASTE, &CStartView::OnEditCommand)
    ON_COMMAND_RANGE(ID_EDIT_UNDO, ID_EDIT_UNDO, &CStartView::OnEditCommand)
    ON_COMMAND_RANGE(ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_ALL, &CStartView::OnEditCommand)
END_MESSAGE_MAP()

CStartView::CStartView() : CFormView(IDD_START_VIEW)
{
    // This is the mode the page starts in. DoDataExchange carries it to the switch, and from then
    // on ApplyMode reads it back from there.
    if (CAppSettings* settings = GetAppSettings())
        IsThreeWay = settings->IsUse3Way ? 1 : 0;
}

CStartView::~CStartView()
{
    // The main frame keeps a plain pointer to the start document, which must not outlast this
    // view. It is cleared just when it names this view's document, so that another start page
    // stays registered.
    if (CMainFrame* main = GetMainFrameWnd())
        if (main->StartDocument == GetDocument())
            main->StartDocument = nullptr;
}

void CStartView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_START_FOLDER_COMPARE, FolderCompareButton);
    DDX_Control(pDX, IDC_START_FILE_COMPARE, FileCompareButton);
    DDX_Control(pDX, IDC_START_THREEWAY, ThreeWayButton);
    DDX_Control(pDX, IDC_START_OPEN, OpenButton);
    DDX_Control(pDX, IDC_START_OPTION, ThreeWaySwitch);
    // Comes after the DDX_Control for the same id, so the switch is already attached when its
    // check state is first set.
    DDX_Check(pDX, IDC_START_OPTION, IsThreeWay);
    DDX_Control(pDX, IDC_START_GROUP_SECOND, HistoryPanel);
    DDX_Control(pDX, IDC_START_HISTORY, HistoryTree);
    DDX_Control(pDX, IDC_START_GROUP_FIRST, PathPanel);
    DDX_Control(pDX, IDC_START_GROUP_THIRD, ComparePanel);
    DDX_Control(pDX, IDC_START_GROUP_FOURTH, AdvancedPanel);
    DDX_Control(pDX, IDC_START_DOWNLOAD, DownloadLink);
}

void CStartView::OnInitialUpdate()
{
    // The path boxes carry a browse button of their own, so they are made here rather
    // than by the form.
    const int ids[3] = {IDC_START_LEFT_PATH, IDC_START_RIGHT_PATH, IDC_START_THIRD_PATH};
    // The rectangles are provisional, as the layout moves the boxes later: box 2 starts at top 20
    // + 60 = 80 and ends at 280. The 200 units of height leave room for the dropped list. The
    // boxes must exist before FillPathLists and ApplyMode use them further down.
    for (int i = 0; i < 3; ++i) {
        PathBox(i).Create(CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
                          CRect(20, 20 + 30 * i, 400, 220 + 30 * i), this, ids[i]);
        PathBox(i).SetParentFrameWnd(this);
    }
    CFormView::OnInitialUpdate();
    // The buttons show their icons beside their texts; a missing icon leaves the text.
    const std::pair<CMFCButton*, UINT> icons[] = {{&FileCompareButton, IDI_FILE_COMPARE},
                                                  {&FolderCompareButton, IDI_FOLDER_COMPARE},
                                                  {&ThreeWayButton, IDI_THREEWAY_MERGE},
                                                  {&OpenButton, IDI_OPEN}};
    for (const auto& [button, icon] : icons) {
        HICON image = LoadIconResource(icon, 32, 32);
        if (!image)
            continue;
        button->SetImage(image, TRUE);
        // Open is its icon alone (its tip says what it does): the narrow column has
        // no room for the word beside it.
        if (button == &OpenButton)
            button->SetWindowText(L"");
    }
    // The mode switch shows a picture of each mode; without them it keeps naming the
    // mode in words.
    if (HBITMAP two = static_cast<HBITMAP>(
            LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_CHECKBOX_UNTICKED), IMAGE_BITMAP, 0, 0, 0))) {
        HBITMAP three = static_cast<HBITMAP>(
            LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_CHECKBOX_TICKED), IMAGE_BITMAP, 0, 0, 0));
        // The two pictures are used together or not at all. When the second is missing, the first
        // has not been given to the button, so it is deleted here. ModeSwitchImages then keeps its
        // value and ApplyMode goes on writing the mode as text.
        if (three) {
            ThreeWaySwitch.SetImage(two, TRUE);
            ThreeWaySwitch.SetCheckedImage(three, TRUE);
            ThreeWaySwitch.m_nFlatStyle = CMFCButton::BUTTONSTYLE_SEMIFLAT;
            ModeSwitchImages = true;
        } else {
            DeleteObject(two);
        }
    }
    // The history's images; without them the page still works, its tree plain.
    if (!HistoryImages.GetSafeHandle() && HistoryImages.Create(IDB_START_TREE, 16, 0, RGB(255, 0, 255)))
        HistoryTree.SetImageList(&HistoryImages, TVSIL_NORMAL);
    FolderCompareButton.SetTooltip(L"Open a new empty folder compare view");
    FileCompareButton.SetTooltip(L"Open a new empty file compare view");
    ThreeWayButton.SetTooltip(L"Open a new empty 3-way merge view");
    OpenButton.SetTooltip(L"Open");
    // A total size of zero leaves nothing to scroll: the layout fits the controls to the view
    // instead.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    if (CDocument* doc = GetDocument())
        doc->SetTitle(START_PAGE_TITLE);
    FillHistoryTree();
    // The brush is created once and kept as a member, because OnCtlColor returns its handle and
    // the system paints with it after that call.
    if (!BackgroundBrush.GetSafeHandle())
        BackgroundBrush.CreateSolidBrush(RGB(227, 230, 240));
    DownloadLink.ShowWindow(SW_HIDE);
    FillPathLists();
    ShowUpdateLink();
    // Comes last because it needs the boxes, the switch and its images. It hides the third box in
    // 2-way mode and lays out the page for the first time.
    ApplyMode();
}

HBRUSH CStartView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    // The base class goes first, so that the transparent mode set below is the one that remains.
    // Its brush is still the answer for controls such as edit fields and lists.
    HBRUSH brush = CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
    // Every control draws its text without a background of its own; the view and its
    // statics (the panels' frames and captions among them) show the page's colour.
    if (pDC)
        pDC->SetBkMode(TRANSPARENT);
    if ((nCtlColor == CTLCOLOR_DLG || nCtlColor == CTLCOLOR_STATIC) && BackgroundBrush.GetSafeHandle())
        return static_cast<HBRUSH>(BackgroundBrush.GetSafeHandle());
    return brush;
}

// Takes the mode from the switch, not from IsThreeWay: setting the member alone would be undone
// here as soon as the switch has a window. FillFromHistoryItem therefore sets the check and then
// calls this.
void CStartView::ApplyMode()
{
    if (ThreeWaySwitch.GetSafeHwnd())
        IsThreeWay = ThreeWaySwitch.GetCheck() == BST_CHECKED ? 1 : 0;
    const bool threeWay = IsThreeWay != 0;
    // The old groups are dropped before the rows they were built from are replaced. The headers
    // and rows are static, so the addresses given to Init remain valid after this function
    // returns.
    Layout.DeleteGroups();
    static TLayoutGroupHeader headers[2];
    // The last number of a header is its count of top rows in LayoutRows: 1 for the panels, 4 for
    // the contents laid over them. A wrong count would assign rows to the wrong group.
    headers[0] = {1, 0, {0, 0, 0, 0}, 5, 1};
    headers[1] = {2, 0, {0, 0, 0, 0}, 5, 4};
    static std::vector<TLayoutRow> rows;
    rows = LayoutRows(threeWay);
    CWnd* containers[2] = {this, this};
    Layout.Init(containers, headers, 2, rows.data(), static_cast<int>(rows.size()));
    Layout.SetDeferredPositioning(0);
    FirstPathBox.SetCueText(threeWay ? L"Their" : L"Left");
    SecondPathBox.SetCueText(threeWay ? L"Base" : L"Right");
    ThirdPathBox.SetCueText(L"Mine");
    // Hiding the third box doesn't empty it, so its text is back when the user returns to 3-way
    // mode.
    ThirdPathBox.ShowWindow(threeWay ? SW_SHOW : SW_HIDE);
    PathPanel.SetWindowText(threeWay ? L"Their, Base and My file" : L"Left and Right File / Folder");
    // With pictures the button has no text. Without them it names the current mode, while the tip
    // names the mode a click leads to.
    ThreeWaySwitch.SetWindowText(ModeSwitchImages ? L"" : threeWay ? L"3-way" : L"2-way");
    ModeSwitchTip = threeWay ? L"Switch to use 2-ways" : L"Switch to use 3-ways";
    if (ThreeWaySwitch.GetSafeHwnd())
        ThreeWaySwitch.SetTooltip(ModeSwitchTip);
    FirstPathBox.SetPartners(&SecondPathBox, threeWay ? &ThirdPathBox : nullptr, TRUE);
    Layout.RecalcLayout();
}

void CStartView::OnModeSwitch()
{
    ApplyMode();
}

void CStartView::OnSize(UINT nType, int cx, int cy)
{
    CFormView::OnSize(nType, cx, cy);
    // Sizes can arrive before OnInitialUpdate has made the boxes, and a minimised window reports 0
    // by 0. Forgetting the last size makes the next real one count as new: 800x600, then 0x0, then
    // 800x600 lays out twice.
    if (!FirstPathBox.GetSafeHwnd() || cx == 0 || cy == 0) {
        LastWidth = LastHeight = 0;
        return;
    }
    if (cx == LastWidth && cy == LastHeight)
        return;
    LastWidth = cx;
    LastHeight = cy;
    Layout.RecalcLayout();
}

// Gives the text without surrounding blanks, so a box holding just spaces counts as empty in the
// Decide functions. A box without a window also gives an empty string.
CString CStartView::BoxText(int index)
{
    CString text;
    if (PathBox(index).GetSafeHwnd())
        PathBox(index).GetWindowText(text);
    text.Trim();
    return text;
}

void CStartView::SetBoxText(int index, const CString& text)
{
    CComboBoxCustom& box = PathBox(index);
    // A path set by code also joins the drop-down list, so it can be picked again. An empty text
    // clears the box and adds no blank entry.
    if (!text.IsEmpty())
        box.AddUniqueString(text, FALSE);
    box.SetWindowText(text);
}

void CStartView::FillPathLists()
{
    std::vector<const THistoryItem*> items;
    for (THistoryItem* item : HistoryNewestFirst())
        items.push_back(item);
    // Sorts the paths of the history into one list per box, so each box offers the paths for its
    // own side.
    TPathLists lists = CollectPathLists(items);
    const std::vector<CString>* perBox[3] = {&lists.first, &lists.second, &lists.third};
    for (int i = 0; i < 3; ++i) {
        // Emptying a list also empties its box: what the user typed or picked stays.
        CString typed;
        if (PathBox(i).GetSafeHwnd())
            PathBox(i).GetWindowText(typed);
        PathBox(i).ResetContent();
        for (const CString& path : *perBox[i])
            PathBox(i).AddString(path);
        // An empty text needs no restoring, as ResetContent has left the box empty.
        if (!typed.IsEmpty())
            PathBox(i).SetWindowText(typed);
    }
}

// Rebuilds the whole tree from the model. The group nodes are inserted first and get no item data;
// this zero is how the other methods tell a group from an entry, whose data is its THistoryItem
// pointer.
void CStartView::RebuildTreeControl()
{
    HistoryTree.DeleteAllItems();
    HTREEITEM groups[GroupCount];
    for (int g = 0; g < GroupCount; ++g)
        groups[g] = HistoryTree.InsertItem(HistoryGroupName(g), 0, 0);
    for (int g = 0; g < GroupCount; ++g) {
        for (THistoryItem* item : m_Model.GroupEntries(g)) {
            // Image 0 belongs to the groups, so an entry uses its kind plus one: kind 1 shows
            // image 2. The same image serves for the selected state.
            HTREEITEM node = HistoryTree.InsertItem(BuildHistoryItemText(*item), item->kind + 1, item->kind + 1,
                                                    groups[g]);
            HistoryTree.SetItemData(node, reinterpret_cast<DWORD_PTR>(item));
        }
        // Expanded after its entries are in, because a node without children cannot be expanded.
        HistoryTree.Expand(groups[g], TVE_EXPAND);
    }
    // Expanding the later groups can scroll the tree, so the first group is brought back into
    // view.
    HistoryTree.EnsureVisible(groups[0]);
}

void CStartView::FillHistoryTree()
{
    m_Model.Rebuild(HistoryNewestFirst(), std::time(nullptr));
    RebuildTreeControl();
}

void CStartView::ShowNewestHistoryItem()
{
    // The model keeps the invariant (no node of a dropped entry); the control follows it.
    m_Model.ShowNewest(HistoryNewestFirst());
    RebuildTreeControl();
    // The newest entry is the first child of the first group. If that group is empty, nothing is
    // selected. Selecting by code leaves the path boxes alone, since they are filled from the
    // click and key handlers; FillPathLists renews their lists and keeps their texts.
    HTREEITEM today = HistoryTree.GetRootItem();
    if (HTREEITEM first = HistoryTree.GetChildItem(today))
        HistoryTree.SelectItem(first);
    FillPathLists();
}

// Searches both levels, groups and entries, and compares pointers, not paths. Two entries with
// equal paths therefore stay distinct. The result is null when the tree has no node for the entry.
HTREEITEM CStartView::NodeOf(const THistoryItem* item) const
{
    for (HTREEITEM group = HistoryTree.GetRootItem(); group; group = HistoryTree.GetNextSiblingItem(group))
        for (HTREEITEM node = HistoryTree.GetChildItem(group); node; node = HistoryTree.GetNextSiblingItem(node))
            if (reinterpret_cast<const THistoryItem*>(HistoryTree.GetItemData(node)) == item)
                return node;
    return nullptr;
}

// Null means either that nothing is selected or that a group is, because a group's item data is
// zero. Callers needn't tell the two apart.
THistoryItem* CStartView::SelectedEntry() const
{
    HTREEITEM node = HistoryTree.GetSelectedItem();
    return node ? reinterpret_cast<THistoryItem*>(HistoryTree.GetItemData(node)) : nullptr;
}

// Called when the page is set up and again by CMainFrame::ShowUpdateInfo, so the link appears
// whether the page or the update news came first. An unavailable update or a refused address hides
// it again.
void CStartView::ShowUpdateLink()
{
    CMainFrame* main = GetMainFrameWnd();
    // The address came from a downloaded file: only a web address becomes a link.
    if (main && main->UpdateAvailable && dyvex::update::IsOpenableUpdateUrl(main->UpdateUrl)) {
        DownloadLink.SetURL(main->UpdateUrl);
        DownloadLink.SetTooltip(main->UpdateText);
        DownloadLink.ShowWindow(SW_SHOW);
    } else {
        DownloadLink.ShowWindow(SW_HIDE);
    }
}

void CStartView::FillFromHistoryItem(THistoryItem* item, bool open)
{
    // A click on a group or on empty space arrives here as null and clears all three boxes.
    if (!item) {
        for (int i = 0; i < 3; ++i)
            PathBox(i).SetWindowText(L"");
        return;
    }
    const bool wantThreeWay = item->kind == THistoryItem::ThreeWay;
    // The mode has to be right before the boxes are filled. A three-way entry clicked in 2-way
    // mode first ticks the switch, and ApplyMode then shows the third box for its path.
    if (wantThreeWay != IsThreeWayMode()) {
        ThreeWaySwitch.SetCheck(wantThreeWay ? BST_CHECKED : BST_UNCHECKED);
        ApplyMode();
    }
    if (wantThreeWay)
        OpenThreeWay(item->firstPath, item->secondPath, item->thirdPath, true, open);
    else
        OpenTwoWay(item->firstPath, item->secondPath, true, open, -1);
}

// Returns true when a path was missing and the user has been asked, whether the answer was Yes or
// No; callers then stop. False means go on, and also covers a selected group or no selection. Just
// one question is asked: if both paths are missing, it names the left one. The third path is not
// looked at.
bool CStartView::ConfirmMissingHistoryPaths()
{
    THistoryItem* item = SelectedEntry();
    if (!item)
        return false;
    const bool folders = item->kind == THistoryItem::FolderPair;
    CString text;
    if (GetPathType(item->firstPath) == 0)
        text.Format(folders ? L"The left folder \"%ls\" doesn't exist. Do you want to delete the history item?"
                            : L"The left file \"%ls\" doesn't exist. Do you want to delete the history item?",
                    item->firstPath.GetString());
    else if (GetPathType(item->secondPath) == 0)
        text.Format(folders ? L"The right folder \"%ls\" doesn't exist. Do you want to delete the history item?"
                            : L"The right file \"%ls\" doesn't exist. Do you want to delete the history item?",
                    item->secondPath.GetString());
    else
        return false;
    if (AskYesNo(text, 0)) {
        // The model and the tree let go of the pointer first, and the settings, which hold the
        // entry, come last. NodeOf still needs the pointer to find the node.
        m_Model.RemoveEntry(item);
        if (HTREEITEM node = NodeOf(item))
            HistoryTree.DeleteItem(node);
        if (CAppSettings* settings = GetAppSettings())
            settings->RemoveHistoryItem(item);
    }
    return true;
}

void CStartView::OnHistoryDelete()
{
    HTREEITEM node = HistoryTree.GetSelectedItem();
    if (!node)
        return;
    CAppSettings* settings = GetAppSettings();
    // A node with item data is a single entry. A group has none and falls through to the code
    // below, which removes all its entries after one question.
    if (auto* item = reinterpret_cast<THistoryItem*>(HistoryTree.GetItemData(node))) {
        CString text;
        text.Format(L"Do you want to remove \"%ls\" from the history list?", HistoryTree.GetItemText(node).GetString());
        if (!AskYesNo(text, MB_ICONWARNING))
            return;
        m_Model.RemoveEntry(item);
        HistoryTree.DeleteItem(node);
        if (settings)
            settings->RemoveHistoryItem(item);
        return;
    }
    CString text;
    text.Format(L"Do you want to remove all items in \"%ls\" from the history list?",
                HistoryTree.GetItemText(node).GetString());
    if (!AskYesNo(text, MB_ICONWARNING))
        return;
    // Takes the first child again each time, because deleting it makes the next one the first. The
    // pointer is read before DeleteItem, as the item data goes with the node. The group's own node
    // stays, now empty.
    while (HTREEITEM child = HistoryTree.GetChildItem(node)) {
        auto* item = reinterpret_cast<THistoryItem*>(HistoryTree.GetItemData(child));
        HistoryTree.DeleteItem(child);
        if (item) {
            m_Model.RemoveEntry(item);
            if (settings)
                settings->RemoveHistoryItem(item);
        }
    }
}

void CStartView::OnHistoryClick(NMHDR*, LRESULT* result)
{
    // A right click too: the context menu that follows acts on the node clicked.
    CPoint point;
    // The notification doesn't name the node, so the pointer position is looked up in the tree's
    // coordinates. Selecting it here matters for the right button, which by itself doesn't move
    // the selection.
    GetCursorPos(&point);
    HistoryTree.ScreenToClient(&point);
    HTREEITEM node = HistoryTree.HitTest(point);
    if (node)
        HistoryTree.SelectItem(node);
    FillFromHistoryItem(node ? reinterpret_cast<THistoryItem*>(HistoryTree.GetItemData(node)) : nullptr, false);
    *result = 0;
}

void CStartView::OnHistoryDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    if (ConfirmMissingHistoryPaths())
        return;
    // The clicks before the double click have filled the boxes, so pressing Open is enough. It is
    // posted, not called, so that the tree finishes this notification before a compare opens.
    if (SelectedEntry())
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_START_OPEN, BN_CLICKED), 0);
}

// Takes Enter and Delete while the tree has the focus, before the form's own key handling sees
// them. Enter on a group has no entry to open and goes on to the base class; Delete is used up
// here even if the user declines.
BOOL CStartView::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == HistoryTree.GetSafeHwnd()) {
        if (pMsg->wParam == VK_RETURN) {
            if (ConfirmMissingHistoryPaths())
                return TRUE;
            if (THistoryItem* item = SelectedEntry()) {
                // Moving through the tree with the arrow keys doesn't fill the boxes as a click
                // does, so they are filled here. The posted press then reads them in OnOpen.
                FillFromHistoryItem(item, false);
                PostMessage(WM_COMMAND, MAKEWPARAM(IDC_START_OPEN, BN_CLICKED), 0);
                return TRUE;
            }
        } else if (pMsg->wParam == VK_DELETE) {
            OnHistoryDelete();
            return TRUE;
        }
    }
    return CFormView::PreTranslateMessage(pMsg);
}

void CStartView::SwapPaths()
{
    // Both texts are read before either is written, otherwise one would be lost. The third box
    // takes no part.
    CString first = BoxText(0), second = BoxText(1);
    SetBoxText(0, second);
    SetBoxText(1, first);
}

void CStartView::OpenTwoWay(const CString& first, const CString& second, bool fill, bool open, int kind)
{
    // Filling and opening are independent. A history click fills without opening, Run opens what
    // the boxes already hold, and the picker's result does both. Filling also empties the third
    // box, so no path of an earlier merge is left in it.
    if (fill) {
        SetBoxText(0, first);
        SetBoxText(1, second);
        ThirdPathBox.SetWindowText(L"");
    }
    if (open)
        if (CMainFrame* main = GetMainFrameWnd())
            main->OpenTwoWayCompare(first, second, static_cast<TCompareKind>(kind), nullptr, TRUE, 0, 0);
}

void CStartView::OpenThreeWay(const CString& their, const CString& base, const CString& mine, bool fill, bool open)
{
    if (fill) {
        SetBoxText(0, their);
        SetBoxText(1, base);
        SetBoxText(2, mine);
    }
    if (open)
        if (CMainFrame* main = GetMainFrameWnd())
            main->OpenThreeWayMerge(their, base, mine, nullptr, TRUE);
}

// Carries out what a Decide function chose. The cases that open given paths pass fill as false,
// since those paths came from the boxes; the commands for empty views go to the main frame just as
// if picked from its menu.
void CStartView::Run(const TStartAction& action)
{
    CMainFrame* main = GetMainFrameWnd();
    switch (action.kind) {
    case TStartAction::None:
        break;
    case TStartAction::RunPicker: {
        std::vector<CString> picked = RunStartPicker(this);
        // Makes the three indexes below valid for any number of picks: one path becomes that path
        // and two empty strings, a cancel becomes three empty ones, and a fourth pick is dropped.
        // In 2-way mode the third is ignored. If all that count are empty, nothing opens.
        picked.resize(3);
        if (IsThreeWayMode()) {
            if (!picked[0].IsEmpty() || !picked[1].IsEmpty() || !picked[2].IsEmpty())
                OpenThreeWay(picked[0], picked[1], picked[2], true, true);
        } else if (!picked[0].IsEmpty() || !picked[1].IsEmpty()) {
            OpenTwoWay(picked[0], picked[1], true, true, -1);
        }
        break;
    }
    case TStartAction::OpenTwoWay:
        OpenTwoWay(action.first, action.second, false, true, action.compareKind);
        break;
    case TStartAction::OpenThreeWay:
        OpenThreeWay(action.first, action.second, action.third, false, true);
        break;
    case TStartAction::NewFileCompare:
        if (main)
            main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FILE_COMPARE, 0);
        break;
    case TStartAction::NewFolderCompare:
        if (main)
            main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FOLDER_COMPARE, 0);
        break;
    case TStartAction::NewThreeWayMerge:
        if (main)
            main->SendMessage(WM_COMMAND, ID_FILE_NEW_THREEWAY_MERGE, 0);
        break;
    case TStartAction::AskFoldersOfFiles:
        if (!AskYesNo(L"The both are file name, click \"Yes\" to compare the containing folder, or click \"NO\" to "
                      L"open an empty folder view.",
                      MB_ICONQUESTION)) {
            if (main)
                main->SendMessage(WM_COMMAND, ID_FILE_OPEN_FOLDER_COMPARE, 0);
            break;
        }
        // After "Yes" the folder part of each path is compared, while the boxes keep the file
        // names because fill is false.
        OpenTwoWay(SplitFolderAndFileName(action.first, nullptr), SplitFolderAndFileName(action.second, nullptr),
                   false, true, 0);
        break;
    }
}

void CStartView::OnOpen()
{
    // The mode goes along with the three texts, because the hidden third box may still hold a path
    // from 3-way mode.
    Run(DecideOpen(IsThreeWayMode(), BoxText(0), BoxText(1), BoxText(2)));
}

void CStartView::OnFileCompare()
{
    Run(DecideFileCompare(IsThreeWayMode(), BoxText(0), BoxText(1)));
}

void CStartView::OnFolderCompare()
{
    // The test passes a path when GetPathType gives 2. A missing path gives 0, as
    // ConfirmMissingHistoryPaths uses it, and so fails.
    Run(DecideFolderCompare(IsThreeWayMode(), BoxText(0), BoxText(1),
                            [](const CString& path) { return GetPathType(path) == 2; }));
}

void CStartView::OnThreeWayMerge()
{
    Run(DecideThreeWayMerge(IsThreeWayMode(), BoxText(0), BoxText(1), BoxText(2)));
}

void CStartView::OnContextMenu(CWnd* window, CPoint point)
{
    if (window != &HistoryTree)
        return;
    // The tip of the node under the pointer would cover the menu's items.
    if (HistoryTree.GetToolTip().GetSafeHwnd())
        HistoryTree.GetToolTip().Pop();
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, ID_HISTORY_OPEN, L"&Open");
    HTREEITEM node = HistoryTree.GetSelectedItem();
    // An entry can be deleted, and so can a group that has entries. An empty group, or no
    // selection, greys the item.
    const bool deletable = node && (HistoryTree.GetItemData(node) != 0 || HistoryTree.GetChildItem(node) != nullptr);
    AppendMenuW(menu, MF_STRING | (deletable ? 0 : MF_GRAYED), ID_HISTORY_DELETE, L"&Delete");
    AppendMenuW(menu, MF_STRING, ID_HISTORY_EXPAND_ALL, L"Expand All");
    AppendMenuW(menu, MF_STRING, ID_HISTORY_COLLAPSE_ALL, L"Collapse All");
    // No command is returned here: the choice reaches this view as WM_COMMAND and goes through the
    // message map. The message carries just the id, so the menu can be destroyed at once.
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

CWnd* CStartView::FocusInPathBox()
{
    CWnd* focus = GetFocus();
    if (focus == nullptr)
        return nullptr;
    for (int i = 0; i < 3; ++i) {
        CComboBoxCustom& box = PathBox(i);
        // The focus is normally in the edit field inside the combo box, hence the child test
        // beside the direct comparison. A hidden third box is passed over.
        if (box.GetSafeHwnd() && box.IsWindowVisible() &&
            (focus->m_hWnd == box.m_hWnd || ::IsChild(box.m_hWnd, focus->m_hWnd)))
            return focus;
    }
    return nullptr;
}

void CStartView::OnEditCommand(UINT id)
{
    // The edit keys act on the path box being typed in; elsewhere on the page there is
    // nothing to edit.
    CWnd* focus = FocusInPathBox();
    if (focus == nullptr)
        return;
    switch (id) {
    case ID_EDIT_COPY:
        focus->SendMessage(WM_COPY);
        break;
    case ID_EDIT_CUT:
        focus->SendMessage(WM_CUT);
        break;
    case ID_EDIT_PASTE:
        focus->SendMessage(WM_PASTE);
        break;
    case ID_EDIT_UNDO:
        focus->SendMessage(EM_UNDO);
        break;
    case ID_EDIT_SELECT_ALL:
        // The range 0 to -1 is the edit control's way of saying the whole text.
        focus->SendMessage(EM_SETSEL, 0, -1);
        break;
    default:
        break;
    }
}

void CStartView::OnHistoryOpen()
{
    if (ConfirmMissingHistoryPaths())
        return;
    // With a group selected there is nothing to fill in, and OnOpen works with what the boxes
    // hold.
    if (THistoryItem* item = SelectedEntry())
        FillFromHistoryItem(item, false);
    OnOpen();
}

void CStartView::OnUpdateHistoryDelete(CCmdUI* pCmdUI)
{
    HTREEITEM node = HistoryTree.GetSelectedItem();
    // The same condition as in OnContextMenu; change both together, or the menu and the command's
    // state will disagree.
    pCmdUI->Enable(node && (HistoryTree.GetItemData(node) != 0 || HistoryTree.GetChildItem(node) != nullptr));
}

void CStartView::ExpandTopLevel(UINT code)
{
    for (HTREEITEM node = HistoryTree.GetFirstVisibleItem(); node; node = HistoryTree.GetNextSiblingItem(node))
        HistoryTree.Expand(node, code);
}

void CStartView::OnExpandAll()
{
    ExpandTopLevel(TVE_EXPAND);
}

void CStartView::OnCollapseAll()
{
    // Collapsing hides the entries but leaves them in the tree, so NodeOf still finds them.
    ExpandTopLevel(TVE_COLLAPSE);
}
