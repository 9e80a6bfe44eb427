// The function view pane: its trees, layout, commands and the requests it sends to the
// active compare tab.
#include "compare/ui/FunctionView.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "app/ui/MainFrame.h"
#include "compare/BaseMergeDoc.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/DiffFrame.h"
#include "controls/ToolBarMenuButtonEx.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Menu.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/frames/ContextMenuManager.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/frames/WinAppEx.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"
#include "settings/ui/ClipboardHelpers.h"
#include "settings/AppServices.h"

namespace {

const wchar_t* const kTwoItemsMessage = L"Should select two items from different side to do alignment.";
const wchar_t* const kOneItemMessage = L"Should select only one item to do alignment.";
const wchar_t* const kEmptyFindMessage = L"Please input valid string or regular expression to find function name.";

// ID_FUNCTION_REGEX stands here twice because it marks two slots that OnCreate replaces one after
// the other. Taking one out would leave the filter button or the find box without a place.
const dyvex::ToolbarRegistration kFunctionViewToolbar(
    IDR_FUNCTION_VIEW_TOOLBAR,
    dyvex::ToolbarResource{16, 15,
                           {ID_FUNCTION_COPY_TO_LEFT, ID_FUNCTION_COPY_TO_RIGHT, ID_SEPARATOR, ID_FUNCTION_REGEX,
                            ID_FUNCTION_ONLY_SHOW_NAME, ID_FUNCTION_SORT_ALPHABETIC, ID_SEPARATOR, ID_FUNCTION_REGEX,
                            ID_SEPARATOR, ID_FUNCTION_HORIZONTAL_LAYOUT}});
// The tooltips (after the line break) and status prompts of the pane's buttons and of
// its menu commands.
const dyvex::StringTableRegistration kFunctionViewStrings{
    {ID_FUNCTION_COPY_TO_LEFT, L"Copy the selected sections to the left\nCopy to Left"},
    {ID_FUNCTION_COPY_TO_RIGHT, L"Copy the selected sections to the right\nCopy to Right"},
    {ID_FUNCTION_REGEX, L"Find a function name by regular expression\nRegular express"},
    {ID_FUNCTION_ONLY_SHOW_NAME, L"Show only the names of the sections\nOnly show name"},
    {ID_FUNCTION_SORT_ALPHABETIC, L"Sort the sections by their names\nSorted by Alphabetic"},
    {ID_FUNCTION_HORIZONTAL_LAYOUT, L"Put the two trees side by side or one above the other\nEnable Horizontal Layout"},
    {ID_FUNCTION_LIST_ALL, L"List all functions\nList All Functions"},
    {ID_FUNCTION_LIST_SAME, L"List only the same functions\nOnly List Same"},
    {ID_FUNCTION_LIST_DIFFERENT, L"List only the different functions\nOnly List Different"},
    {ID_FUNCTION_LIST_ISOLATED, L"List only the isolated functions\nOnly List Isolated"},
    {ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED,
     L"List only the different functions, without the isolated ones\nOnly List Different, no Isolated"},
    {ID_FUNCTION_RETURN_TYPE, L"Show the return type when only the name is shown\nReturn type"},
    {ID_FUNCTION_SHOW_CLASS_NAME, L"Show the class name when only the name is shown\nShow class name when only show name"},
    {ID_FUNCTION_ENTITY_NAME, L"Show the entity name when only the name is shown\nEntity name"},
    {ID_FUNCTION_SHOW_PARAMETERS, L"Show the parameters when only the name is shown\nShow parameters when only show name"},
};
// Images only: the filter commands, which the filter button shows in its place.
const dyvex::ToolbarRegistration kFunctionFilterImages(
    IDR_FILTER_POPUP, dyvex::ToolbarResource{16, 15,
                                             {ID_FUNCTION_LIST_ALL, ID_FUNCTION_LIST_SAME, ID_FUNCTION_LIST_DIFFERENT,
                                              ID_FUNCTION_LIST_ISOLATED, ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED}});

CAppSettings* Settings() { return GetAppSettings(); }

int FilterOption()
{
    // Without settings the filter is 1, the same number FilterOfCommand gives for listing
    // everything.
    CAppSettings* s = Settings();
    return s ? static_cast<int>(s->GFVFM) : 1;
}

// The filter button shows the image of the filter's command; the one without isolated
// sections borrows the image of "Only List Different".
UINT FilterImageCommand(UINT id)
{
    return id == ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED ? ID_FUNCTION_LIST_DIFFERENT : id;
}

// The display bit a command toggles, 0 for another command.
DWORD DisplayBitOfCommand(UINT id)
{
    // The values are separate bits, so m_displayBits can hold several at once: return type and
    // parameters together make 1 + 8 = 9. OnDisplayBit toggles them and GetDisplayText receives
    // the sum.
    switch (id) {
    case ID_FUNCTION_RETURN_TYPE:
        return 1;
    case ID_FUNCTION_SHOW_CLASS_NAME:
        return 2;
    case ID_FUNCTION_ENTITY_NAME:
        return 4;
    case ID_FUNCTION_SHOW_PARAMETERS:
        return 8;
    default:
        return 0;
    }
}

// The filter a filter command chooses.
int FilterOfCommand(UINT id)
{
    // This command is tested on its own and has the fixed number 5; the others are numbered by
    // their distance from the first.
    if (id == ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED)
        return 5;
    // The number is the distance from the first id plus one, so the order of the ids matters:
    // ID_FUNCTION_LIST_ALL gives 1 and an id two higher gives 3. The numbers are stored in the
    // settings, so a new order would change what a stored filter means.
    if (id >= ID_FUNCTION_LIST_ALL && id <= ID_FUNCTION_LIST_ISOLATED)
        return static_cast<int>(id - ID_FUNCTION_LIST_ALL) + 1;
    return 1;
}

} // namespace

// ---- The find box's keys -----------------------------------------------------------------

void EditFindBoxText(CString& text, int& start, int end, bool deleteKey)
{
    // Backspace in "abc" with the caret at 2 gives "ac" and caret 1; Delete at the same place
    // gives "ab" and leaves the caret at 2. With 1 to 3 selected, either key gives "a" and caret
    // 1.
    std::wstring s = text.StdString();
    const int length = static_cast<int>(s.size());
    // Both ends are pulled into the text first, because erasing from a start beyond the end would
    // throw. The end is also kept from lying before the start.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    if (end > start) {
        s.erase(start, end - start);
    } else if (deleteKey) {
        // Delete at the end of the text has nothing to remove, just as Backspace has nothing at
        // the start.
        if (start < length)
            s.erase(start, 1);
    } else if (start > 0) {
        s.erase(start - 1, 1);
        --start;
    }
    text = CString(s.c_str());
}

BOOL CFunctionViewToolBar::PreTranslateMessage(MSG* pMsg)
{
    // Delete and Backspace are applied here by hand when the find box has the focus, and TRUE then
    // keeps the key from being handled a second time. In other cases the message goes on to the
    // base class.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_DELETE || pMsg->wParam == VK_BACK)) {
        CObList buttons;
        CMFCToolBar::GetCommandButtons(ID_FUNCTION_REGEX, buttons);
        for (POSITION pos = buttons.GetHeadPosition(); pos;) {
            // GetNext moves the position on before the tests below, so skipping a button with
            // continue still advances the loop.
            auto* box = dynamic_cast<CMFCToolBarComboBoxButton*>(buttons.GetNext(pos));
            CComboBox* combo = box ? box->GetComboBox() : nullptr;
            if (!combo || !combo->GetSafeHwnd())
                continue;
            // In a drop-down combo box the focus usually sits in its inner edit control, so a
            // child of the box counts as well.
            const HWND focus = ::GetFocus();
            if (focus != combo->m_hWnd && !::IsChild(combo->m_hWnd, focus))
                continue;
            CString text;
            combo->GetWindowText(text);
            // The selection comes packed in one value, its start in the low word and its end in
            // the high word.
            const DWORD sel = combo->GetEditSel();
            int start = LOWORD(sel);
            EditFindBoxText(text, start, HIWORD(sel), pMsg->wParam == VK_DELETE);
            // Replacing the whole text loses the caret, so it is put back at the place
            // EditFindBoxText worked out.
            combo->SetWindowText(text);
            combo->SetEditSel(start, start);
            return TRUE;
        }
    }
    return CMFCToolBar::PreTranslateMessage(pMsg);
}

// ---- The pane ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFunctionView, CDockablePane)

BEGIN_MESSAGE_MAP(CFunctionView, CDockablePane)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CONTEXTMENU()
    ON_WM_LBUTTONDOWN()
    ON_WM_VSCROLL()
    ON_WM_HSCROLL()
    ON_MESSAGE(WM_ENTITY_ACTIVATE, &CFunctionView::OnEntityActivate)
    ON_MESSAGE(WM_FV_SELECT_ENTITY, &CFunctionView::OnSelectEntity)
    ON_MESSAGE(WM_FV_REMOVE_ENTITY, &CFunctionView::OnRemoveEntity)
    ON_COMMAND(ID_FUNCTION_COPY_TO_LEFT, &CFunctionView::OnCopyToLeft)
    ON_COMMAND(ID_FUNCTION_COPY_TO_RIGHT, &CFunctionView::OnCopyToRight)
    ON_COMMAND(ID_FUNCTION_DELETE, &CFunctionView::OnDeleteEntity)
    ON_COMMAND(ID_MERGE_DIFFMARK, &CFunctionView::OnDiffmarkEntity)
    ON_COMMAND(ID_FUNCTION_COMPARE_WITH_CLIPBOARD, &CFunctionView::OnCompareWithClipboard)
    ON_COMMAND(ID_FUNCTION_COPY_HEADER, &CFunctionView::OnCopyHeader)
    ON_COMMAND(ID_FUNCTION_ALIGN_TO, &CFunctionView::OnAlignTo)
    ON_COMMAND(ID_FUNCTION_ALIGN_TO_SAME_NAME, &CFunctionView::OnAlignToSameName)
    ON_COMMAND(ID_FUNCTION_COMPARE_WITH, &CFunctionView::OnCompareWith)
    ON_COMMAND(ID_FUNCTION_ONLY_SHOW_NAME, &CFunctionView::OnOnlyShowName)
    ON_COMMAND_RANGE(ID_FUNCTION_ENTITY_NAME, ID_FUNCTION_ENTITY_NAME, &CFunctionView::OnDisplayBit)
    ON_COMMAND_RANGE(ID_FUNCTION_RETURN_TYPE, ID_FUNCTION_SHOW_PARAMETERS, &CFunctionView::OnDisplayBit)
    ON_COMMAND(ID_FUNCTION_SORT_ALPHABETIC, &CFunctionView::OnSortAlphabetic)
    ON_COMMAND(ID_FUNCTION_HORIZONTAL_LAYOUT, &CFunctionView::OnHorizontalLayout)
    ON_COMMAND_RANGE(ID_FUNCTION_LIST_ALL, ID_FUNCTION_LIST_ISOLATED, &CFunctionView::OnFilter)
    ON_COMMAND_RANGE(ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED, ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED,
                     &CFunctionView::OnFilter)
    ON_COMMAND(ID_FUNCTION_EXPAND_ALL, &CFunctionView::OnExpandAll)
    ON_COMMAND(ID_FUNCTION_COLLAPSE_ALL, &CFunctionView::OnCollapseAll)
    ON_COMMAND(ID_FUNCTION_AUTO_GOTO_FIRST_DIFF, &CFunctionView::OnAutoGoToFirstDiff)
    ON_COMMAND(ID_FUNCTION_REGEX, &CFunctionView::OnFind)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COPY_TO_LEFT, &CFunctionView::OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COPY_TO_RIGHT, &CFunctionView::OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_DELETE, &CFunctionView::OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COMPARE_WITH_CLIPBOARD, &CFunctionView::OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COPY_HEADER, &CFunctionView::OnUpdateNeedsSelection)
    ON_UPDATE_COMMAND_UI(ID_MERGE_DIFFMARK, &CFunctionView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_ALIGN_TO, &CFunctionView::OnUpdateNeedsOneSelected)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_ALIGN_TO_SAME_NAME, &CFunctionView::OnUpdateNeedsOneSelected)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COMPARE_WITH, &CFunctionView::OnUpdateCompareWith)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_ONLY_SHOW_NAME, &CFunctionView::OnUpdateOnlyShowName)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_ENTITY_NAME, &CFunctionView::OnUpdateDisplayBit)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FUNCTION_RETURN_TYPE, ID_FUNCTION_SHOW_PARAMETERS, &CFunctionView::OnUpdateDisplayBit)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_SORT_ALPHABETIC, &CFunctionView::OnUpdateSortAlphabetic)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_HORIZONTAL_LAYOUT, &CFunctionView::OnUpdateHorizontalLayout)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FUNCTION_LIST_ALL, ID_FUNCTION_LIST_ISOLATED, &CFunctionView::OnUpdateFilter)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED, &CFunctionView::OnUpdateFilter)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_EXPAND_ALL, &CFunctionView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_COLLAPSE_ALL, &CFunctionView::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(ID_FUNCTION_AUTO_GOTO_FIRST_DIFF, &CFunctionView::OnUpdateAutoGoToFirstDiff)
END_MESSAGE_MAP()

CFunctionView::CFunctionView() = default;

// The pane owns the lists handed to SetEntityLists, so they go with it.
CFunctionView::~CFunctionView() { FreeEntityLists(); }

int CFunctionView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Set before the children exist, so that painting the pane leaves out the areas they cover.
    ModifyStyle(0, WS_CLIPCHILDREN);
    if (CDockablePane::OnCreate(lpCreateStruct) == -1)
        return -1;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    // Both splitters are made at once, one of two rows and one of two columns. The two views are
    // created once, in the second, and ApplyLayoutMode moves them between the splitters, so a
    // change of layout keeps the trees and their rows.
    if (!m_stacked.CreateStatic(this, 2, 1, style, kIdFunctionStackedSplitter) ||
        !m_sideBySide.CreateStatic(this, 1, 2, style, kIdFunctionSideBySideSplitter))
        return -1;
    // The pane has a single pair of scroll bars for both trees. They start disabled, and the trees
    // get pointers to them further down.
    if (!m_horzBar.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_HORZ, CRect(), this, kIdFunctionHorzBar) ||
        !m_vertBar.Create(WS_CHILD | WS_VISIBLE | WS_DISABLED | SBS_VERT, CRect(), this, kIdFunctionVertBar) ||
        !m_corner.Create(L"", WS_CHILD | WS_VISIBLE, CRect(), this))
        return -1;
    if (!m_sideBySide.CreateView(0, 0, RUNTIME_CLASS(CMultiTreeExView), CSize(100, 100), nullptr) ||
        !m_sideBySide.CreateView(0, 1, RUNTIME_CLASS(CMultiTreeExView), CSize(100, 100), nullptr))
        return -1;
    m_pLeftView = dynamic_cast<CMultiTreeExView*>(m_sideBySide.GetPane(0, 0));
    m_pRightView = dynamic_cast<CMultiTreeExView*>(m_sideBySide.GetPane(0, 1));
    if (!m_pLeftView || !m_pRightView)
        return -1;
    // The views are created by hand in a pane without a document, so their first update is called
    // by hand too. It comes before the trees are set up below.
    m_pLeftView->OnInitialUpdate();
    m_pRightView->OnInitialUpdate();
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    // The side numbers are 0 for left and 1 for right, and the trees point at each other. Both
    // need to exist before the links are made.
    left->side = 0;
    right->side = 1;
    left->partner = right;
    right->partner = left;
    // Magenta is the mask colour, which shows as transparent. The trees only borrow the image
    // list, so it is a member of the pane.
    m_images.Create(IDB_FOLDER_TREE, 16, 0, RGB(255, 0, 255));
    for (CMultiTreeEx* tree : {left, right}) {
        tree->verticalBar = &m_vertBar;
        tree->horizontalBar = &m_horzBar;
        tree->expandAll = 1;
        if (m_images.GetSafeHandle())
            tree->SetImageList(&m_images, TVSIL_NORMAL);
    }

    if (!m_toolbar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, kIdFunctionToolBar) ||
        !m_toolbar.LoadToolBar(IDR_FUNCTION_VIEW_TOOLBAR, 0, 0, TRUE))
        return -1;
    // Makes the filter images known to the toolbar code, so the filter button can show the image
    // of a command that has no button of its own here.
    CMFCToolBar::AddToolBarForImageCollection(IDR_FILTER_POPUP);
    // With the pane as owner and routing through the frame switched off, the buttons' commands
    // arrive in this class's message map.
    m_toolbar.SetOwner(this);
    m_toolbar.SetRouteCommandsViaFrame(FALSE);
    // The first find-command slot becomes the filter menu, the second the find box.
    CMenu filter;
    filter.CreatePopupMenu();
    filter.AppendMenu(MF_STRING, ID_FUNCTION_LIST_ALL, L"List All Functions");
    filter.AppendMenu(MF_STRING, ID_FUNCTION_LIST_SAME, L"Only List Same");
    filter.AppendMenu(MF_STRING, ID_FUNCTION_LIST_DIFFERENT, L"Only List Different");
    filter.AppendMenu(MF_STRING, ID_FUNCTION_LIST_ISOLATED, L"Only List Isolated");
    filter.AppendMenu(MF_STRING, ID_FUNCTION_LIST_DIFFERENT_NO_ISOLATED, L"Only List Different, no Isolated");
    CToolBarMenuButtonEx menuButton(filter.GetSafeHmenu());
    menuButton.Init(m_filterCommand, this);
    // The new button carries m_filterCommand as its id. That leaves one slot with the find
    // command, which the second replacement below then takes; the two calls cannot change places.
    m_toolbar.ReplaceButton(ID_FUNCTION_REGEX, menuButton);
    CMFCToolBarComboBoxButton findBox(ID_FUNCTION_REGEX, GetCmdMgr()->GetCmdImage(ID_FUNCTION_REGEX), CBS_DROPDOWN,
                                      120);
    m_toolbar.ReplaceButton(ID_FUNCTION_REGEX, findBox);
    // The button is looked up on the bar because menuButton is a local that ends with this method,
    // while m_pFilterButton is used for as long as the pane lives.
    for (int i = 0; i < m_toolbar.GetCount(); ++i)
        if (auto* button = dynamic_cast<CToolBarMenuButtonEx*>(m_toolbar.GetButton(i)))
            m_pFilterButton = button;
    if (m_pFilterButton)
        m_pFilterButton->SetCommandImage(m_filterCommand);

    // Moves the views into the splitter of the stored mode and hides the other one.
    ApplyLayoutMode();
    // ApplyLayoutMode returns early in mode 2 without placing the toolbar and the bars, so the
    // placing is asked for here as well.
    AdjustLayout();
    CAppSettings* s = Settings();
    // Tooltips are on when there are no settings to ask.
    EnableTreeToolTips(!s || s->GeneralShowTipOnFuncView);
    return 0;
}

int CFunctionView::LayoutMode() const
{
    // Mode 0 puts the trees side by side, 1 puts one above the other, and 2 uses neither splitter.
    // Without settings the trees stand side by side.
    CAppSettings* s = Settings();
    return s ? static_cast<int>(s->GeneralFuncViewLayoutMode) : 0;
}

CRect CFunctionView::TreeArea() const
{
    CRect client;
    GetClientRect(&client);
    if (m_toolbar.GetSafeHwnd()) {
        // The cast is there because the size calculation is not a const method of the toolbar.
        const int height = const_cast<CFunctionViewToolBar&>(m_toolbar).CalcFixedLayout(FALSE, TRUE).cy;
        // In a pane lower than its toolbar the top stops at the bottom edge: with a bottom of 20
        // and a toolbar of 26 the area has height 0 and not -6.
        client.top = std::min(client.bottom, client.top + height);
    }
    return client;
}

void CFunctionView::OnSize(UINT nType, int cx, int cy)
{
    CDockablePane::OnSize(nType, cx, cy);
    // A size message can arrive while the pane is still being created; AdjustLayout returns at
    // once as long as there is no toolbar window.
    AdjustLayout();
}

void CFunctionView::ApplyLayoutMode()
{
    if (!m_pLeftView || !m_pRightView)
        return;
    const int mode = LayoutMode();
    // In this mode the views become direct children of the pane and both splitters are hidden.
    if (mode == 2) {
        m_pLeftView->SetParent(this);
        m_pRightView->SetParent(this);
        m_stacked.ShowWindow(SW_HIDE);
        m_sideBySide.ShowWindow(SW_HIDE);
        return;
    }
    CSplitterWnd& to = GetSplitter(mode);
    CSplitterWnd& other = GetSplitter(mode == 1 ? 0 : 1);
    // A splitter finds its panes by control id, so a new parent alone is not enough: the view also
    // needs the id of its row and column. The left view is at 0, 0 in both layouts.
    m_pLeftView->SetParent(&to);
    m_pLeftView->SetDlgCtrlID(to.IdFromRowCol(0, 0));
    m_pRightView->SetParent(&to);
    // The right view sits in the second row when the trees are stacked and in the second column
    // when they are side by side.
    m_pRightView->SetDlgCtrlID(mode == 1 ? to.IdFromRowCol(1, 0) : to.IdFromRowCol(0, 1));
    // The splitter left without panes is hidden before the other is shown and laid out.
    other.ShowWindow(SW_HIDE);
    to.ShowWindow(SW_SHOW);
    AdjustLayout();
}

void CFunctionView::AdjustLayout()
{
    // Also called before the children exist, when there is nothing to place.
    if (!m_toolbar.GetSafeHwnd() || !m_pLeftView)
        return;
    CRect client;
    GetClientRect(&client);
    const int toolbarHeight = m_toolbar.CalcFixedLayout(FALSE, TRUE).cy;
    // The toolbar takes the top of the pane over its full width; TreeArea is what remains below
    // it.
    m_toolbar.SetWindowPos(nullptr, client.left, client.top, client.Width(), toolbarHeight,
                           SWP_NOACTIVATE | SWP_NOZORDER);
    const CRect area = TreeArea();
    const int cx = ::GetSystemMetrics(SM_CXVSCROLL);
    const int cy = ::GetSystemMetrics(SM_CYVSCROLL);
    // The corner fills the square where the two bars would meet. With bars of 17 pixels and an
    // area of 300 by 200, the vertical bar is 183 high, the horizontal one 283 wide, and the
    // splitter gets 283 by 183.
    m_corner.SetWindowPos(nullptr, area.right - cx, area.bottom - cy, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
    m_vertBar.SetWindowPos(nullptr, area.right - cx, area.top, cx, std::max(0, area.Height() - cy),
                           SWP_NOACTIVATE | SWP_NOZORDER);
    m_horzBar.SetWindowPos(nullptr, area.left, area.bottom - cy, std::max(0, area.Width() - cx), cy,
                           SWP_NOACTIVATE | SWP_NOZORDER);
    // A pane smaller than the bars gives 0 and not a negative size.
    const int width = std::max(0, area.Width() - cx);
    const int height = std::max(0, area.Height() - cy);
    const int mode = LayoutMode();
    if (mode == 2)
        return;
    CSplitterWnd& splitter = GetSplitter(mode);
    splitter.SetWindowPos(nullptr, area.left, area.top, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
    if (mode == 1) {
        // Stacked trees share the height equally: 183 pixels give the upper row 91.
        splitter.SetRowInfo(0, height / 2, 0);
    } else {
        // The trees line up under the two compare views of the active tab.
        int middle = width / 2;
        if (auto* diff = dynamic_cast<CDiffFrame*>(GetRequestTarget()))
            middle = diff->GetSplitMiddle();
        else if (auto* merge = dynamic_cast<C3WaysFrame*>(GetRequestTarget()))
            middle = merge->GetSplitMiddle();
        // The frame's middle can lie outside the pane's own width, so it is clamped: 900 in a
        // width of 283 becomes 283. When no compare tab is active, the middle of the pane is used.
        splitter.SetColumnInfo(0, std::clamp(middle, 0, width), 0);
    }
    // The row and column calls above just record sizes; this call moves the views to them.
    splitter.RecalcLayout();
}

CWnd* CFunctionView::GetRequestTarget() const
{
    CMainFrame* main = GetMainFrameWnd();
    CWnd* active = main ? main->MDIGetActive() : nullptr;
    // An active tab of another kind gives null, just like having no tab. Send then does nothing
    // and RefreshTrees leaves the trees empty.
    if (dynamic_cast<CDiffFrame*>(active) || dynamic_cast<C3WaysFrame*>(active))
        return active;
    return nullptr;
}

// ---- Lists and trees --------------------------------------------------------------------

void CFunctionView::ShowDocument(CBaseMergeDoc* doc, IPairEntityMaps* maps)
{
    // The document already shown with its lists is left alone. If its lists are missing, they are
    // built again.
    if (!doc || (m_pDoc == doc && m_pLeftList))
        return;
    // The rows hold bare pointers to the sections, so the trees are emptied before SetEntityLists
    // frees the old lists.
    if (::IsWindow(m_hWnd))
        ClearTrees();
    CEntityList* left = nullptr;
    CEntityList* right = nullptr;
    // When the lists cannot be built the pane keeps no document, and SetEntityLists disposes of a
    // list that came without its partner.
    SetDocument(BuildEntityLists(doc, maps, left, right) ? doc : nullptr);
    SetEntityLists(left, right);
    // The lists are kept even without a window; just the drawing is left out.
    if (::IsWindow(m_hWnd)) {
        RefreshTrees();
        AdjustLayout();
    }
}

bool CFunctionView::LetGoOfDocument(CBaseMergeDoc* doc)
{
    // The answer tells whether this pane was showing the document. A request for another document
    // changes nothing.
    if (!doc || m_pDoc != doc)
        return false;
    // The order is trees, document, lists: the rows have to be gone before the sections they point
    // to.
    if (::IsWindow(m_hWnd))
        ClearTrees();
    SetDocument(nullptr);
    SetEntityLists(nullptr, nullptr);
    return true;
}

CFunctionView* CFunctionView::Hosted()
{
    CMainFrame* main = GetMainFrameWnd();
    // Null when there is no main window or when its function view is not of this class; both
    // callers below test for it.
    return main ? dynamic_cast<CFunctionView*>(main->GetFunctionView()) : nullptr;
}

void CFunctionView::ShowForTab(CWnd* tab, CBaseMergeDoc* doc, CPairEntityMaps& maps)
{
    CFunctionView* pane = Hosted();
    CMainFrame* main = GetMainFrameWnd();
    // Only the active tab may fill the pane, so a tab that finishes its work in the background
    // does not replace what the user is looking at.
    if (pane && doc && main && main->MDIGetActive() == tab)
        pane->ShowDocument(doc, &maps);
}

void CFunctionView::LetGoForTab(CBaseMergeDoc* doc, CPairEntityMaps& maps)
{
    CFunctionView* pane = Hosted();
    // The maps are cleared after the pane has dropped its rows and lists, and just when it was
    // showing this document.
    if (pane && doc && pane->LetGoOfDocument(doc))
        maps.ClearPairItemMaps();
}

void CFunctionView::SetEntityLists(CEntityList* left, CEntityList* right)
{
    // The old lists go first, so the new ones must not be those the pane already holds. From here
    // on the pane owns what it is given.
    FreeEntityLists();
    if (!left || !right) {
        // The pane holds nothing; whatever was handed over alone is not kept either.
        if (left)
            left->DeleteAllAndDestroy();
        if (right)
            right->DeleteAllAndDestroy();
        return;
    }
    m_pLeftList = left;
    m_pRightList = right;
    // The order lists hold the same sections in the order they came in. Sorting rearranges the
    // main lists, and RestoreOrder goes back to these.
    m_pLeftOrder = new CEntityList;
    m_pRightOrder = new CEntityList;
    m_pLeftOrder->CopyFrom(left);
    m_pRightOrder->CopyFrom(right);
    // New lists arrive unsorted. If sorting is switched on, the next RefreshTrees sees the
    // difference and sorts them.
    m_bSortApplied = false;
}

void CFunctionView::FreeEntityLists()
{
    // The sections are destroyed through the main lists. The order lists point to the same ones,
    // so they are deleted as mere lists, or the sections would be freed twice.
    if (m_pLeftList)
        m_pLeftList->DeleteAllAndDestroy();
    if (m_pRightList)
        m_pRightList->DeleteAllAndDestroy();
    delete m_pLeftOrder;
    delete m_pRightOrder;
    m_pLeftList = m_pRightList = m_pLeftOrder = m_pRightOrder = nullptr;
    // The section remembered for a comparison belonged to the lists just freed.
    m_pPending = nullptr;
}

void CFunctionView::ClearTrees()
{
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()}) {
        if (!tree || !tree->GetSafeHwnd())
            continue;
        // The update calls enclose the removal in each tree, and a tree without a window is passed
        // over.
        tree->BeginUpdate();
        tree->DeleteAllItems();
        tree->EndUpdateUnlocked();
    }
    // A pick refers to rows and sections that are no longer shown, so both pick modes end here,
    // along with the remembered section.
    SetPickMode(false);
    m_bAligning = false;
    m_bComparePicking = false;
    m_pPending = nullptr;
}

bool CFunctionView::CompareEntityNames(CEntityItem* a, CEntityItem* b) const
{
    // A placeholder stands in its counterpart's place, so it sorts by that name.
    auto name = [this](CEntityItem* e) -> CString {
        // The counterpart's name is borrowed when the section is marked unset and its own text is
        // a placeholder's, so the two rows of a pair sort to the same place.
        if (e->kind == CEntityItem::kUnset && e->counterpart &&
            IsPlaceholderEntityName(e->GetDisplayText(m_displayBits)))
            e = e->counterpart;
        // The sort goes by the text on display, the short form when just the names are shown. The
        // comparison is by character code, so "Z" comes before "a".
        return m_bOnlyShowName ? e->GetDisplayText(m_displayBits) : e->GetItemText();
    };
    // A missing section is not before anything, and nothing is before it, which keeps the sort
    // from touching null.
    if (!a || !b)
        return false;
    return name(a).StdString() < name(b).StdString();
}

void CFunctionView::SortList(CEntityList& list)
{
    std::vector<CEntityItem*> items(list.begin(), list.end());
    // The stable sort leaves equal names in their old order. For b, a, a the result is the first
    // a, the second a, then b, so overloaded names do not change places between two sorts.
    std::stable_sort(items.begin(), items.end(),
                     [this](CEntityItem* a, CEntityItem* b) { return CompareEntityNames(a, b); });
    // The list is emptied without destroying its sections, as the vector still holds them, and is
    // filled again in the new order.
    list.RemoveAll();
    for (CEntityItem* item : items) {
        list.AddTail(item);
        // The children are sorted within their own parent; a section does not leave its parent.
        SortList(item->children);
    }
}

void CFunctionView::RestoreOrder(CEntityList& list, CEntityList& order)
{
    std::function<void(CEntityItem*)> restore = [&](CEntityItem* item) {
        // An empty insertionOrder leaves the children as they are, so a section without a recorded
        // order does not lose them.
        if (!item->insertionOrder.IsEmpty()) {
            item->children.RemoveAll();
            for (CEntityItem* child : item->insertionOrder)
                item->children.AddTail(child);
        }
        // Goes down after this level is restored, so nested children get their first order back
        // too.
        for (CEntityItem* child : item->children)
            restore(child);
    };
    for (CEntityItem* item : order)
        restore(item);
    // The top level has no parent to record its order, so it is rebuilt from the separate order
    // list.
    list.RemoveAll();
    for (CEntityItem* item : order)
        list.AddTail(item);
}

void CFunctionView::RefreshTrees()
{
    CWaitCursor wait;
    // Comes before the tests below, so the trees end up empty when there is no compare tab or no
    // lists.
    ClearTrees();
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    if (!m_pLeftList || !m_pRightList || !left || !right || !GetRequestTarget())
        return;
    // The active tree decides which list leads; the left one does when neither or both count as
    // active.
    const bool rightActive = IsActiveTree(right) && !IsActiveTree(left);
    CEntityList& list = rightActive ? *m_pRightList : *m_pLeftList;
    CEntityList& order = rightActive ? *m_pRightOrder : *m_pLeftOrder;
    // m_bSortRequested is what the user wants and m_bSortApplied what was last done. Work is
    // needed just when the two differ, so a plain refresh does not sort again.
    if (m_bSortRequested && !m_bSortApplied) {
        SortList(list);
        m_bSortApplied = true;
    } else if (!m_bSortRequested && m_bSortApplied) {
        RestoreOrder(list, order);
        m_bSortApplied = false;
    }
    CMultiTreeEx* own = rightActive ? right : left;
    CMultiTreeEx* other = rightActive ? left : right;
    const int filter = FilterOption();
    // Drawing is off while the rows go in, and RedrawTrees paints the finished result once.
    left->SetRedraw(FALSE);
    right->SetRedraw(FALSE);
    for (CEntityItem* item : list) {
        own->InsertEntity(item, nullptr, filter, FALSE);
        // The other tree gets the counterpart of the same section, not the next entry of its own
        // list. That is what keeps the two rows of a pair at the same height.
        other->InsertEntity(item->counterpart, nullptr, filter, TRUE);
    }
    // Done while drawing is still off, so the jump to the top left is not seen.
    ScrollTreesHome();
    left->SetRedraw(TRUE);
    right->SetRedraw(TRUE);
    RedrawTrees();
}

void CFunctionView::ScrollTreesHome()
{
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()}) {
        if (!tree || !tree->GetSafeHwnd())
            continue;
        tree->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        tree->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
    }
}

void CFunctionView::RedrawTrees()
{
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
        if (tree && tree->GetSafeHwnd()) {
            tree->Invalidate();
            // Paints at once and does not wait for the message queue to become empty.
            tree->UpdateWindow();
        }
}

void CFunctionView::RefreshTreeItem(bool leftTree, HTREEITEM item, CEntityItem* entity)
{
    CMultiTreeEx* tree = leftTree ? GetLeftTree() : GetRightTree();
    if (tree && item)
        tree->RefreshItem(item, entity, TRUE);
}

void CFunctionView::SwapSides()
{
    if (!m_pLeftView || !m_pRightView)
        return;
    const int mode = LayoutMode();
    CSplitterWnd& splitter = GetSplitter(mode);
    // Exchanging the control ids exchanges the places, because the splitter looks its panes up by
    // id. This uses the old meaning of the two pointers, so it has to come before they are
    // swapped.
    if (mode == 0) {
        m_pLeftView->SetDlgCtrlID(splitter.IdFromRowCol(0, 1));
        m_pRightView->SetDlgCtrlID(splitter.IdFromRowCol(0, 0));
    } else if (mode == 1) {
        m_pLeftView->SetDlgCtrlID(splitter.IdFromRowCol(1, 0));
        m_pRightView->SetDlgCtrlID(splitter.IdFromRowCol(0, 0));
    }
    if (mode != 2)
        splitter.RecalcLayout();
    // After this m_pLeftView again names the view that stands at the left or top.
    std::swap(m_pLeftView, m_pRightView);
}

void CFunctionView::EnableTreeToolTips(bool enable)
{
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
        if (tree && tree->GetSafeHwnd())
            tree->ModifyStyle(enable ? TVS_NOTOOLTIPS : 0, enable ? 0 : TVS_NOTOOLTIPS);
}

CEntityItem* CFunctionView::AddEntity(const CString& name, const CString& placeholderText, const CString& parentName,
                                      const CString& followingName, bool left)
{
    // Without lists there is no place for a new section, and the result is null.
    if (!m_pLeftList || !m_pRightList)
        return nullptr;
    CEntityList& sideList = left ? *m_pLeftList : *m_pRightList;
    CEntityList& sideOrder = left ? *m_pLeftOrder : *m_pRightOrder;
    CEntityList& partnerList = left ? *m_pRightList : *m_pLeftList;
    CEntityList& partnerOrder = left ? *m_pRightOrder : *m_pLeftOrder;
    // A parent name that is not found puts the section at the top level, and a following name that
    // is not found puts it at the end.
    CEntityItem* parent = sideList.FindByName(parentName);
    CEntityItem* following = sideList.FindByName(followingName);
    CEntityItem* followingPartner = following ? following->counterpart : nullptr;

    auto* entity = new CEntityItem(name);
    // The new section pairs with a placeholder; the left list's item is the one that
    // carries the left-side flag.
    if (left) {
        entity->PairWith(nullptr);
    } else {
        auto* partner = new CEntityItem;
        // For the right side the pair is made from the left partner, and both states are set here
        // by hand.
        partner->PairWith(entity);
        partner->state = kEntityStateIsolated;
        entity->state = kEntityStateIsolated;
    }
    // Either branch leaves the new section with a counterpart, which from here on is treated the
    // same for both sides.
    CEntityItem* placeholder = entity->counterpart;
    placeholder->SetItemText(placeholderText);
    placeholder->kind = CEntityItem::kUnset;
    // The order lists hold top-level sections only, so a nested one has no entry in them.
    if (!parent) {
        sideOrder.InsertItem(entity, nullptr, following);
        partnerOrder.InsertItem(placeholder, nullptr, followingPartner);
    }
    if (parent) {
        // AddChild appends, and the section is then moved before its follower: x, z becomes x, z,
        // new and then x, new, z.
        parent->AddChild(entity);
        if (following) {
            parent->children.Remove(entity);
            parent->children.InsertBefore(parent->children.Find(following), entity);
        }
        CEntityItem* partnerParent = parent->counterpart;
        if (partnerParent) {
            partnerParent->AddChild(placeholder);
            // The follower's counterpart may have another parent than the placeholder. The
            // placeholder then stays at the end.
            if (followingPartner && partnerParent->children.Contains(followingPartner)) {
                partnerParent->children.Remove(placeholder);
                partnerParent->children.InsertBefore(partnerParent->children.Find(followingPartner), placeholder);
            }
        }
    } else {
        if (following)
            sideList.InsertBefore(sideList.Find(following), entity);
        else
            sideList.AddTail(entity);
        // The same test at the top level; without the counterpart in this list the placeholder is
        // appended.
        if (followingPartner && partnerList.Contains(followingPartner))
            partnerList.InsertBefore(partnerList.Find(followingPartner), placeholder);
        else
            partnerList.AddTail(placeholder);
    }
    // With sorting on, the place found above gives way to the one the name asks for.
    if (m_bSortRequested)
        SortList(sideList);

    CMultiTreeEx* tree = left ? GetLeftTree() : GetRightTree();
    CMultiTreeEx* partnerTree = left ? GetRightTree() : GetLeftTree();
    // The lists are complete by now, so without tree windows the new section can be returned as it
    // is.
    if (!tree || !partnerTree || !tree->GetSafeHwnd())
        return entity;
    // Asked after the sort, as the row has to go behind the neighbour the section has now.
    CEntityItem* previous = sideList.FindPrevious(entity);
    tree->BeginUpdate();
    partnerTree->BeginUpdate();
    auto insert = [](CMultiTreeEx* into, CEntityItem* item, CEntityItem* parentItem, CEntityItem* after) {
        // A parent without a row falls back to the root, and a missing neighbour puts the row
        // first among its siblings.
        HTREEITEM parentRow = parentItem && parentItem->treeItem ? parentItem->treeItem : TVI_ROOT;
        HTREEITEM afterRow = after && after->treeItem ? after->treeItem : TVI_FIRST;
        HTREEITEM row = into->InsertItem(L"", parentRow, afterRow);
        // Section and row are tied in both directions before RefreshItem, which fills in the row
        // inserted with an empty text.
        item->treeItem = row;
        into->SetItemData(row, reinterpret_cast<DWORD_PTR>(item));
        into->RefreshItem(row, item, TRUE);
    };
    insert(tree, entity, entity->parent, previous);
    // The placeholder's row goes behind the counterpart of the same neighbour, so both trees get
    // their new row at matching places.
    insert(partnerTree, placeholder, entity->parent ? entity->parent->counterpart : nullptr,
           previous ? previous->counterpart : nullptr);
    tree->EndUpdateUnlocked();
    partnerTree->EndUpdateUnlocked();
    return entity;
}

// ---- Selection helpers ------------------------------------------------------------------

CMultiTreeEx* CFunctionView::GetActiveTree() const
{
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    // The left tree is asked first and wins if both answer. Null means neither is active, and
    // callers have to allow for it.
    if (IsActiveTree(left))
        return left;
    if (IsActiveTree(right))
        return right;
    return nullptr;
}

CEntityItem* CFunctionView::EntityOf(const CTreeCtrl* tree, HTREEITEM item)
{
    // Takes a null tree or row, so the result of a selection query can be passed in without a
    // test.
    return tree && item ? reinterpret_cast<CEntityItem*>(tree->GetItemData(item)) : nullptr;
}

CEntityItem* CFunctionView::LeftEntityOf(CEntityItem* entity)
{
    if (!entity)
        return nullptr;
    // Most requests name a pair by its left section. A right section without a counterpart gives
    // null, which the callers filter out.
    return entity->isLeft ? entity : entity->counterpart;
}

std::vector<CEntityItem*> CFunctionView::SelectedEntities(CMultiTreeEx* tree) const
{
    std::vector<CEntityItem*> out;
    if (!tree)
        return out;
    for (HTREEITEM item = tree->GetFirstSelectedItem(); item; item = tree->GetNextSelectedItem(item))
        if (CEntityItem* entity = EntityOf(tree, item))
            out.push_back(entity);
    return out;
}

LRESULT CFunctionView::Send(UINT message, TEntityPair& pair, LPARAM lParam) const
{
    CWnd* target = GetRequestTarget();
    if (!target || !target->GetSafeHwnd())
        return 0;
    // SendMessage returns after the tab has dealt with the request, so the pair can live on the
    // caller's stack. The receiver must not keep the pointer.
    return target->SendMessage(message, reinterpret_cast<WPARAM>(&pair), lParam);
}

bool CFunctionView::FocusInView(const CMultiTreeExView* view) const
{
    if (!view || !view->GetSafeHwnd())
        return false;
    const HWND focus = ::GetFocus();
    // The focus normally lies in the tree inside the view, so a child window counts too.
    return focus && (focus == view->m_hWnd || ::IsChild(view->m_hWnd, focus));
}

void CFunctionView::SetPickMode(bool on)
{
    // Both trees change together, because the second section of a pick can be clicked in either
    // one.
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
        if (tree)
            tree->pickMode = on ? 1 : 0;
}

// ---- Requests to the compare tab ----------------------------------------------------------

void CFunctionView::SendActivation(CEntityItem* entity)
{
    // A placeholder stands for the section on the other side: that one is shown.
    CEntityItem* real = entity->kind == CEntityItem::kUnset && entity->counterpart ? entity->counterpart : entity;
    TEntityPair pair;
    (real->isLeft ? pair.left : pair.right) = real;
    Send(WM_ENTITY_ACTIVATE, pair, 0);
}

void CFunctionView::SendForEachSelected(UINT message)
{
    // The sections are collected first: a request may change the trees.
    std::vector<CEntityItem*> sections;
    // The selection may be in the right tree; each section is turned into the left one of its pair
    // before it is sent.
    for (CEntityItem* entity : SelectedEntities(GetActiveTree()))
        if (CEntityItem* left = LeftEntityOf(entity))
            sections.push_back(left);
    for (CEntityItem* left : sections) {
        TEntityPair pair{left, nullptr, 0};
        Send(message, pair, 0);
    }
}

// Each command copies the way its name says, whichever tree is active.
void CFunctionView::OnCopyToLeft() { SendForEachSelected(WM_FV_COPY_TO_LEFT); }
void CFunctionView::OnCopyToRight() { SendForEachSelected(WM_FV_COPY_TO_RIGHT); }
void CFunctionView::OnDiffmarkEntity() { SendForEachSelected(WM_FV_DIFFMARK_ENTITY); }

void CFunctionView::OnDeleteEntity()
{
    CMultiTreeEx* tree = GetActiveTree();
    if (!tree)
        return;
    // The sections are sent as left ones whichever tree is active, so this flag tells the tab
    // whose text to delete: 1 for left, 0 for right.
    const LPARAM leftSide = tree == GetLeftTree() ? 1 : 0;
    std::vector<CEntityItem*> sections;
    for (CEntityItem* entity : SelectedEntities(tree))
        if (CEntityItem* left = LeftEntityOf(entity))
            sections.push_back(left);
    // One request per section still listed: a section whose text is gone (or that a
    // parent's removal took along) is never deleted twice.
    for (CEntityItem* left : sections) {
        std::vector<CEntityList::Step> path;
        // Asked again before each request, since the one before may have removed this section or
        // the whole list.
        if (!m_pLeftList || !m_pLeftList->FindPath(left, path))
            continue;
        TEntityPair pair{left, nullptr, 0};
        Send(WM_FV_DELETE_ENTITY, pair, leftSide);
    }
}

void CFunctionView::OnCompareWithClipboard()
{
    // The right tree serves when the left one is not active, so with no active tree its selection
    // is used.
    CMultiTreeEx* tree = IsActiveTree(GetLeftTree()) ? GetLeftTree() : GetRightTree();
    std::vector<CEntityItem*> entities = SelectedEntities(tree);
    if (entities.empty())
        return;
    CWnd* target = GetRequestTarget();
    if (target)
        target->SendMessage(WM_FV_COMPARE_CLIPBOARD, reinterpret_cast<WPARAM>(&entities),
                            tree == GetLeftTree() ? 1 : 0);
}

void CFunctionView::AppendHeaderText(const CMultiTreeEx* tree, HTREEITEM item, CString& text) const
{
    if (!item)
        return;
    CEntityItem* entity = EntityOf(tree, item);
    if (!entity || entity->IsNameEmpty())
        return;
    const HTREEITEM parent = tree->GetParentItem(item);
    if (parent && tree->IsSelected(parent))
        return;
    if (!text.IsEmpty())
        text += L"\r\n";
    text += entity->GetItemText();
    if (const HTREEITEM child = tree->GetChildItem(item)) {
        text += L"\r\n{";
        AppendHeaderText(tree, child, text);
        text += L"\r\n}";
    }
    AppendHeaderText(tree, tree->GetNextSelectedItem(item), text);
}

CString CFunctionView::BuildHeaderText(CMultiTreeEx* tree) const
{
    CString text;
    if (tree)
        AppendHeaderText(tree, tree->GetFirstSelectedItem(), text);
    return text;
}

void CFunctionView::OnCopyHeader()
{
    const CString text = BuildHeaderText(GetActiveTree());
    // An empty text leaves the clipboard's content untouched.
    if (!text.IsEmpty())
        SetClipboardText(text, m_hWnd);
}

void CFunctionView::OnAlignTo()
{
    // The command switches alignment on and, given again, off. While it is on, the next press that
    // reaches OnLButtonDown completes the pick.
    m_bAligning = !m_bAligning;
    SetPickMode(m_bAligning);
    // The two pick modes exclude each other, so starting or cancelling one drops the other and its
    // remembered section.
    m_bComparePicking = false;
    m_pPending = nullptr;
}

void CFunctionView::OnAlignToSameName()
{
    // This command acts at once, so a pick that was under way is given up first.
    m_bAligning = false;
    m_bComparePicking = false;
    m_pPending = nullptr;
    CMultiTreeExView* view = FocusInView(m_pLeftView) ? m_pLeftView : FocusInView(m_pRightView) ? m_pRightView : nullptr;
    // Without the focus in a tree, the active one answers (a command from the toolbar).
    if (!view) {
        CMultiTreeEx* active = GetActiveTree();
        view = active == GetLeftTree() ? m_pLeftView : active == GetRightTree() ? m_pRightView : nullptr;
    }
    if (!view)
        return;
    CMultiTreeEx& tree = view->GetTreeCtrl();
    if (tree.pickMode)
        SetPickMode(false);
    // Null when the tree has no single selected row, which brings the message instead of a
    // request.
    CEntityItem* entity = EntityOf(&tree, tree.GetSingleSelectedItem());
    if (!entity) {
        dyvex::AppMessageBox(kOneItemMessage, MB_OK);
        return;
    }
    TEntityPair pair;
    (view == m_pLeftView ? pair.left : pair.right) = entity;
    // Just the chosen side of the pair is set; finding the section of the same name is left to the
    // tab.
    Send(WM_FV_ALIGN_SAME_NAME, pair, 0);
}

void CFunctionView::CompareTwoEntities()
{
    CMultiTreeEx* tree = GetActiveTree();
    if (!tree)
        return;
    const HTREEITEM a = tree->GetFirstSelectedItem();
    if (!a)
        return;
    // A second selected row means both sections come from this tree. Otherwise the one remembered
    // when picking began is the first and the row selected now the second.
    const HTREEITEM b = tree->GetNextSelectedItem(a);
    TEntityPair pair;
    if (b) {
        pair.left = EntityOf(tree, a);
        pair.right = EntityOf(tree, b);
    } else {
        pair.left = m_pPending;
        pair.right = EntityOf(tree, a);
    }
    // Here left and right of the pair mean first and second. The mode says which side both come
    // from, 1 for left and 2 for right; 0, sent by CompletePick, is a comparison across the sides.
    pair.mode = tree == GetLeftTree() ? 1 : 2;
    Send(WM_FV_COMPARE_ENTITIES, pair, 0);
}

void CFunctionView::OnCompareWith()
{
    m_bAligning = false;
    CMultiTreeEx* active = GetActiveTree();
    // Two rows already selected in one tree need no pick: they are compared at once and a pick
    // under way ends.
    if (active && active->GetSelectedCount() == 2) {
        CompareTwoEntities();
        m_bComparePicking = false;
        SetPickMode(false);
        return;
    }
    // Otherwise the command toggles the pick, and giving it a second time cancels.
    m_bComparePicking = !m_bComparePicking;
    SetPickMode(m_bComparePicking);
    m_pPending = nullptr;
    if (m_bComparePicking) {
        // The section selected now becomes the first of the two. The tree with the focus is
        // preferred, and the active one is the fallback for a command given from elsewhere.
        CMultiTreeExView* view = FocusInView(m_pLeftView) ? m_pLeftView : FocusInView(m_pRightView) ? m_pRightView : nullptr;
        if (!view && active)
            view = active == GetLeftTree() ? m_pLeftView : m_pRightView;
        if (view)
            m_pPending = EntityOf(&view->GetTreeCtrl(), view->GetTreeCtrl().GetSingleSelectedItem());
    }
}

void CFunctionView::CompletePick()
{
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    if (!left || !right)
        return;
    if (m_bAligning) {
        // With the focus outside both trees the pick ends without a request or a message.
        if (FocusInView(m_pLeftView) || FocusInView(m_pRightView)) {
            CEntityItem* l = EntityOf(left, left->GetSingleSelectedItem());
            CEntityItem* r = EntityOf(right, right->GetSingleSelectedItem());
            // An alignment needs one selected section in each tree.
            if (l && r) {
                TEntityPair pair{l, r, 0};
                Send(WM_FV_ALIGN_ENTITIES, pair, 0);
            } else {
                dyvex::AppMessageBox(kTwoItemsMessage, MB_OK);
            }
        }
        // The mode ends whether or not the alignment was sent, so a failed pick has to be started
        // again.
        m_bAligning = false;
        SetPickMode(false);
        return;
    }
    if (!m_bComparePicking)
        return;
    const bool inLeft = FocusInView(m_pLeftView);
    const bool inRight = !inLeft && FocusInView(m_pRightView);
    if (inLeft || inRight) {
        CEntityItem* l = EntityOf(left, left->GetSingleSelectedItem());
        CEntityItem* r = EntityOf(right, right->GetSingleSelectedItem());
        // A selection in the tree opposite the focus makes this a comparison across the sides,
        // sent when both trees have one. With the focus left and a selection at the left alone,
        // both sections come from that tree and CompareTwoEntities takes over.
        if ((inLeft && r) || (inRight && l)) {
            if (l && r) {
                TEntityPair pair{l, r, 0};
                Send(WM_FV_COMPARE_ENTITIES, pair, 0);
            }
        } else {
            CompareTwoEntities();
        }
    }
    // Cleared last, because CompareTwoEntities reads m_pPending.
    m_bComparePicking = false;
    m_pPending = nullptr;
    SetPickMode(false);
}

void CFunctionView::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Noted before CompletePick, which resets both flags.
    const bool picking = m_bAligning || m_bComparePicking;
    CompletePick();
    // A press that came from a tree is in that tree's coordinates; one on the pane itself
    // gets the default handling.
    if (!picking)
        CDockablePane::OnLButtonDown(nFlags, point);
}

// ---- Display, sort, filter, layout -------------------------------------------------------

void CFunctionView::OnOnlyShowName()
{
    m_bOnlyShowName = !m_bOnlyShowName;
    // Flags of 0 bring the full text back. m_displayBits itself is kept, so the chosen parts
    // return with the next switch.
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
        if (tree)
            tree->displayFlags = m_bOnlyShowName ? m_displayBits : 0;
    // The trees are rebuilt because the texts in the existing rows were made with the old flags.
    RefreshTrees();
}

void CFunctionView::OnDisplayBit(UINT id)
{
    const DWORD bit = DisplayBitOfCommand(id);
    if (!bit)
        return;
    // Toggles one bit and leaves the others: 5 with the entity name bit 4 becomes 1, and doing it
    // again gives 5.
    m_displayBits ^= bit;
    // While full texts are shown the bit is just remembered; it takes effect when OnOnlyShowName
    // hands the bits to the trees.
    if (m_bOnlyShowName) {
        for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
            if (tree)
                tree->displayFlags = m_displayBits;
        RefreshTrees();
    }
}

void CFunctionView::OnSortAlphabetic()
{
    // Changes the wish alone. RefreshTrees compares it with the state of the list and then sorts
    // or restores the order.
    m_bSortRequested = !m_bSortRequested;
    RefreshTrees();
}

void CFunctionView::OnHorizontalLayout()
{
    if (CAppSettings* s = Settings())
        s->GeneralFuncViewLayoutMode = s->GeneralFuncViewLayoutMode == 0 ? 1 : 0;
    // Reads the mode just stored, so the setting has to be changed first.
    ApplyLayoutMode();
    AdjustLayout();
}

void CFunctionView::OnFilter(UINT id)
{
    const int filter = FilterOfCommand(id);
    if (CAppSettings* s = Settings())
        s->GFVFM = filter;
    RefreshTrees();
    // The button shows the filter in force; m_filterCommand keeps the image command chosen for it.
    m_filterCommand = FilterImageCommand(id);
    if (m_pFilterButton)
        m_pFilterButton->SetCommandImage(m_filterCommand);
}

void CFunctionView::OnExpandAll()
{
    if (CMultiTreeEx* tree = GetLeftTree())
        for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
            tree->Expand(item, TVE_EXPAND);
}

void CFunctionView::OnCollapseAll()
{
    if (CMultiTreeEx* tree = GetLeftTree())
        for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
            tree->Expand(item, TVE_COLLAPSE);
}

void CFunctionView::OnAutoGoToFirstDiff()
{
    if (CAppSettings* s = Settings())
        s->GeneralDclkFvNameGotoDiff = !s->GeneralDclkFvNameGotoDiff;
}

// ---- Find ------------------------------------------------------------------------------------

CComboBox* CFunctionView::FindBox() const
{
    // The box is searched for on the bar at each use, and one whose window does not exist yet is
    // passed over. Callers have to accept null.
    for (int i = 0; i < m_toolbar.GetCount(); ++i)
        if (auto* box = dynamic_cast<CMFCToolBarComboBoxButton*>(m_toolbar.GetButton(i)))
            if (box->GetComboBox() && box->GetComboBox()->GetSafeHwnd())
                return box->GetComboBox();
    return nullptr;
}

HTREEITEM CFunctionView::FindMatchingItem(CMultiTreeEx* tree, const CString& pattern) const
{
    if (!tree)
        return nullptr;
    HTREEITEM start = nullptr;
    // The search starts behind the selected row, so repeating it moves on to the next match.
    if (const HTREEITEM selected = tree->GetFirstSelectedItem())
        start = tree->GetNextVisibleItem(selected);
    // Used without a selection and when the selected row is the last one. An empty tree gives null
    // here and the loop below does not run.
    if (!start)
        start = tree->GetRootItem();
    // Depth first, collapsed children included, wrapping round from the last item.
    auto next = [tree](HTREEITEM item) -> HTREEITEM {
        if (const HTREEITEM child = tree->GetChildItem(item))
            return child;
        // Climbs until an ancestor has a next sibling. For A with the children A1 and A2, followed
        // by B, the walk goes A, A1, A2, B and back to A.
        for (HTREEITEM at = item; at; at = tree->GetParentItem(at))
            if (const HTREEITEM sibling = tree->GetNextSiblingItem(at))
                return sibling;
        return tree->GetRootItem();
    };
    for (HTREEITEM item = start; item;) {
        if (CEntityItem* entity = EntityOf(tree, item))
            if (RegexMatchWide(entity->GetDisplayText(4), pattern, false))
                return item;
        item = next(item);
        // Coming back to the start means the whole tree was tried. The selected row is also
        // reached on the way, so it is found again when it is the sole match.
        if (item == start)
            break;
    }
    return nullptr;
}

void CFunctionView::ActivateFoundItem(CMultiTreeEx* tree, HTREEITEM item, const CString& pattern)
{
    if (CComboBox* box = FindBox())
        if (box->FindStringExact(-1, pattern) < 0)
            box->AddString(pattern);
    CEntityItem* entity = EntityOf(tree, item);
    if (!entity)
        return;
    SendActivation(entity);
    // Called directly with the parameters of the message: the pair by its left section, then 0 or
    // 1 for the tree in which the row was found.
    OnSelectEntity(reinterpret_cast<WPARAM>(LeftEntityOf(entity)), tree == GetLeftTree() ? 0 : 1);
    if (CComboBox* box = FindBox())
        box->SetFocus();
}

bool CFunctionView::FindByPattern(const CString& pattern)
{
    if (pattern.IsEmpty()) {
        dyvex::AppMessageBox(kEmptyFindMessage, MB_OK);
        return false;
    }
    CMultiTreeEx* first = GetActiveTree() ? GetActiveTree() : GetLeftTree();
    // The other tree is searched just when the active one has no match.
    CMultiTreeEx* second = first == GetLeftTree() ? GetRightTree() : GetLeftTree();
    for (CMultiTreeEx* tree : {first, second})
        if (const HTREEITEM item = FindMatchingItem(tree, pattern)) {
            ActivateFoundItem(tree, item, pattern);
            return true;
        }
    return false;
}

void CFunctionView::OnFind()
{
    CString pattern;
    // Without a find box the pattern stays empty, and FindByPattern answers with its message.
    if (CComboBox* box = FindBox())
        box->GetWindowText(pattern);
    FindByPattern(pattern);
}

// ---- Messages from the trees and the frame ----------------------------------------------

LRESULT CFunctionView::OnEntityActivate(WPARAM, LPARAM)
{
    CMultiTreeEx* tree = GetActiveTree();
    if (!tree)
        return 0;
    // The message's parameters are not used; the first selected row of the active tree says which
    // section is meant.
    if (CEntityItem* entity = EntityOf(tree, tree->GetFirstSelectedItem()))
        SendActivation(entity);
    return 0;
}

LRESULT CFunctionView::OnSelectEntity(WPARAM wParam, LPARAM lParam)
{
    auto* left = reinterpret_cast<CEntityItem*>(wParam);
    CMultiTreeEx* leftTree = GetLeftTree();
    CMultiTreeEx* rightTree = GetRightTree();
    // The section has to have a counterpart, since rows in both trees are brought into view. A
    // side filtered out of its tree has no row and is skipped below.
    if (!left || !leftTree || !rightTree || !left->counterpart)
        return 0;
    CEntityItem* right = left->counterpart;
    for (auto [tree, item] : {std::pair{leftTree, left->treeItem}, std::pair{rightTree, right->treeItem}})
        if (item)
            tree->EnsureVisible(item);
    // A row already selected is left alone, which keeps a selection of several rows. Otherwise the
    // other tree's selection is cleared first, so that just one side stays selected.
    if (lParam == 0 && left->treeItem && !leftTree->IsSelected(left->treeItem)) {
        rightTree->SelectAll(FALSE);
        leftTree->SelectItem(left->treeItem);
    } else if (lParam == 1 && right->treeItem && !rightTree->IsSelected(right->treeItem)) {
        leftTree->SelectAll(FALSE);
        rightTree->SelectItem(right->treeItem);
    }
    return 0;
}

LRESULT CFunctionView::OnRemoveEntity(WPARAM wParam, LPARAM)
{
    auto* left = reinterpret_cast<CEntityItem*>(wParam);
    if (!left)
        return 0;
    CEntityItem* right = left->counterpart;
    CMultiTreeEx* leftTree = GetLeftTree();
    CMultiTreeEx* rightTree = GetRightTree();
    auto holds = [this](const CEntityItem* item, const CEntityItem* entity) {
        return item == entity || (item && item->HasDescendant(entity));
    };
    // The remembered section may be the removed one or lie anywhere below it, on either side. The
    // pick is then cancelled, as its pointer is about to dangle.
    if (m_pPending && (holds(left, m_pPending) || holds(right, m_pPending))) {
        m_bComparePicking = false;
        m_pPending = nullptr;
        SetPickMode(false);
    }
    // The rows go before the sections, because they hold pointers to them.
    if (leftTree && left->treeItem)
        leftTree->DeleteItem(left->treeItem);
    if (rightTree && right && right->treeItem)
        rightTree->DeleteItem(right->treeItem);
    for (auto [item, list, order] : {std::tuple{left, m_pLeftList, m_pLeftOrder}, std::tuple{right, m_pRightList, m_pRightOrder}}) {
        if (!item)
            continue;
        // Each side is taken out of its own list, from its parent when it has one.
        if (list)
            list->RemoveItem(item, item->parent);
        // A nested section is not in the order list, so there is nothing to remove for it.
        if (order && !item->parent)
            order->Remove(item);
    }
    // Last step: rows, lists and the remembered pick no longer refer to the two by now. The sender
    // must not use its pointer afterwards.
    delete left;
    delete right;
    return 0;
}

// ---- Context menu and command updates ---------------------------------------------------

std::vector<std::pair<UINT, CString>> CFunctionView::BuildContextMenuItems() const
{
    const bool threeWay = dynamic_cast<C3WaysFrame*>(GetRequestTarget()) != nullptr;
    CMultiTreeEx* active = GetActiveTree();
    std::vector<std::pair<UINT, CString>> items;
    // A three-way tab gets neither the copy, compare, delete nor Diffmark entries; alignment and
    // display entries are common to both kinds of tab.
    if (!threeWay) {
        // The copy offered goes away from the active tree. With no active tree, "Copy to Left" is
        // shown.
        if (active == GetLeftTree())
            items.push_back({ID_FUNCTION_COPY_TO_RIGHT, L"Copy to Right"});
        else
            items.push_back({ID_FUNCTION_COPY_TO_LEFT, L"Copy to Left"});
        items.push_back({ID_FUNCTION_COMPARE_WITH,
                         active && active->GetSelectedCount() == 2 ? L"Compare Selected Sections" : L"Compare with ..."});
        items.push_back({ID_FUNCTION_COMPARE_WITH_CLIPBOARD, L"Compare with ClipBoard "});
        items.push_back({ID_FUNCTION_DELETE, L"Delete"});
        items.push_back({ID_MERGE_DIFFMARK, L"Diffmark"});
        // An id of 0 stands for a separator, which OnContextMenu relies on.
        items.push_back({0, L""});
    }
    items.push_back({ID_FUNCTION_ALIGN_TO, m_bAligning ? L"Cancel manual alignment" : L"Align to..."});
    items.push_back({ID_FUNCTION_ALIGN_TO_SAME_NAME, L"Align to SameName Section"});
    items.push_back({ID_FUNCTION_COPY_HEADER, L"Copy Header"});
    items.push_back({0, L""});
    items.push_back({ID_FUNCTION_EXPAND_ALL, L"Expand All"});
    items.push_back({ID_FUNCTION_COLLAPSE_ALL, L"Collapse All"});
    items.push_back({ID_FUNCTION_SORT_ALPHABETIC, L"Sorted by Alphabetic"});
    items.push_back({ID_FUNCTION_AUTO_GOTO_FIRST_DIFF, L"Auto go to first diff after double-click"});
    // What a name shows while only the names are shown.
    items.push_back({0, L""});
    items.push_back({ID_FUNCTION_RETURN_TYPE, L"Return type"});
    items.push_back({ID_FUNCTION_SHOW_CLASS_NAME, L"Show class name when only show name"});
    items.push_back({ID_FUNCTION_ENTITY_NAME, L"Entity name"});
    items.push_back({ID_FUNCTION_SHOW_PARAMETERS, L"Show parameters when only show name"});
    return items;
}

void CFunctionView::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The menu is built anew each time, so its texts follow the current pick mode and selection.
    for (const auto& [id, text] : BuildContextMenuItems())
        menu.AppendMenu(id ? MF_STRING : MF_SEPARATOR, id, id ? text.GetString() : nullptr);
    // Through the menu manager, so the pane's update handlers grey and tick the items.
    auto* app = dynamic_cast<CWinAppEx*>(AfxGetApp());
    if (CContextMenuManager* manager = app ? app->GetContextMenuManager() : nullptr)
        manager->ShowPopupMenu(menu.GetSafeHmenu(), point.x, point.y, this, TRUE);
    else
        menu.TrackPopupMenu(TPM_LEFTALIGN, point.x, point.y, this);
}

void CFunctionView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()}) {
        if (!tree || !tree->GetSafeHwnd())
            continue;
        // The message below packs the position into 16 bits, while this call passes it whole. It
        // therefore comes first.
        if (nSBCode == SB_THUMBTRACK)
            tree->SetScrollPos(SB_VERT, static_cast<int>(nPos));
        tree->SendMessage(WM_VSCROLL, MAKEWPARAM(nSBCode, nPos), 0);
    }
    CDockablePane::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CFunctionView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // Both trees get the same message, which keeps them level with each other; the handle is
    // passed on when a scroll bar sent it.
    for (CMultiTreeEx* tree : {GetLeftTree(), GetRightTree()})
        if (tree && tree->GetSafeHwnd())
            tree->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos),
                              reinterpret_cast<LPARAM>(pScrollBar ? pScrollBar->GetSafeHwnd() : nullptr));
    CDockablePane::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CFunctionView::OnUpdateNeedsSelection(CCmdUI* pCmdUI)
{
    CMultiTreeEx* active = GetActiveTree();
    // With no active tree the command is greyed, even if a tree still has a selection.
    pCmdUI->Enable(active && active->HasSelection());
}

void CFunctionView::OnUpdateNeedsOneSelected(CCmdUI* pCmdUI)
{
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    // A single selected row in either tree is enough, whichever tree is active.
    pCmdUI->Enable((left && left->GetSingleSelectedItem()) || (right && right->GetSingleSelectedItem()));
}

void CFunctionView::OnUpdateCompareWith(CCmdUI* pCmdUI)
{
    CMultiTreeEx* left = GetLeftTree();
    CMultiTreeEx* right = GetRightTree();
    CMultiTreeEx* active = GetActiveTree();
    const bool single = (left && left->GetSingleSelectedItem()) || (right && right->GetSingleSelectedItem());
    const bool two = active && active->GetSelectedCount() == 2;
    // This update also tidies up: once neither tree has a single selected row the pick cannot go
    // on, so it is cancelled and the tick below disappears.
    if (!single && m_bComparePicking) {
        m_bComparePicking = false;
        m_pPending = nullptr;
        SetPickMode(false);
    }
    // Two selected rows count in the active tree alone, as OnCompareWith compares them there.
    pCmdUI->Enable(single || two);
    pCmdUI->SetCheck(m_bComparePicking);
}

void CFunctionView::OnUpdateOnlyShowName(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bOnlyShowName); }

void CFunctionView::OnUpdateDisplayBit(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck((m_displayBits & DisplayBitOfCommand(pCmdUI->m_nID)) != 0);
}

void CFunctionView::OnUpdateSortAlphabetic(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_bSortRequested); }

// Ticked for mode 1, the splitter with two rows.
void CFunctionView::OnUpdateHorizontalLayout(CCmdUI* pCmdUI) { pCmdUI->SetCheck(LayoutMode() == 1); }

// Ticks the command whose number equals the stored filter. Without settings both sides of the
// comparison are 1 for "List All Functions".
void CFunctionView::OnUpdateFilter(CCmdUI* pCmdUI) { pCmdUI->SetCheck(FilterOption() == FilterOfCommand(pCmdUI->m_nID)); }

void CFunctionView::OnUpdateAutoGoToFirstDiff(CCmdUI* pCmdUI)
{
    CAppSettings* s = Settings();
    pCmdUI->Enable(TRUE);
    // Without settings the option counts as on.
    pCmdUI->SetCheck(!s || s->GeneralDclkFvNameGotoDiff);
}
