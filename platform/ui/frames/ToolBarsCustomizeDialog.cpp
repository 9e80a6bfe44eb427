/*
 * Runs the modeless customise dialog and holds the helpers that find and make a frame's user
 * toolbars. Create builds the template from the options, so those must be set before it; while the
 * window is made, OnInitDialog turns customise mode on and FillList puts the frame's bars into
 * m_listed and, row for row, into the list box. The show, label and delete handlers ask Selected
 * for the bar behind the current row, and making or deleting a bar refills the list. OnDestroy
 * turns customise mode off again, then PostNcDestroy frees the dialog.
 */
#include "platform/ui/frames/ToolBarsCustomizeDialog.h"

#include <algorithm>

#include "platform/base/DialogResource.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MDIFrameWnd.h"
#include "platform/ui/frames/MFCToolBar.h"

IMPLEMENT_DYNAMIC(CMFCToolBarsCustomizeDialog, CDialog)

BEGIN_MESSAGE_MAP(CMFCToolBarsCustomizeDialog, CDialog)
    ON_WM_DESTROY()
    ON_LBN_SELCHANGE(CMFCToolBarsCustomizeDialog::kToolbarList, &CMFCToolBarsCustomizeDialog::OnSelChange)
    ON_BN_CLICKED(CMFCToolBarsCustomizeDialog::kShowToolbar, &CMFCToolBarsCustomizeDialog::OnShowToolbar)
    ON_BN_CLICKED(CMFCToolBarsCustomizeDialog::kTextLabels, &CMFCToolBarsCustomizeDialog::OnTextLabels)
    ON_BN_CLICKED(CMFCToolBarsCustomizeDialog::kNewToolbar, &CMFCToolBarsCustomizeDialog::OnNewToolbar)
    ON_BN_CLICKED(CMFCToolBarsCustomizeDialog::kDeleteToolbar, &CMFCToolBarsCustomizeDialog::OnDeleteToolbar)
END_MESSAGE_MAP()

namespace {

// A toolbar the user made: it goes with its window.
class UserToolBar : public CMFCToolBar {
protected:
    // A bar of this class has to be made with new, and its pointer is dead once DestroyWindow
    // returns.
    void PostNcDestroy() override { delete this; }
};

bool BelongsTo(CMFCToolBar* bar, CFrameWnd* frame)
{
    return ::IsWindow(bar->m_hWnd) && (bar->GetDockingFrame() == frame || bar->GetParentFrame() == frame);
}

CString BarName(CMFCToolBar* bar)
{
    CString name;
    bar->GetWindowText(name);
    if (name.IsEmpty())
        name.Format(L"Toolbar %d", bar->GetDlgCtrlID());
    return name;
}

dyvex::DialogTemplate Template(UINT flags, BOOL userToolbars)
{
    using namespace dyvex;
    DialogTemplate t = ui::ModalDialogTemplate(L"Customize", 220, 130);
    auto add = [&t](LPCWSTR cls, int id, LPCWSTR text, DWORD style, int x, int y, int cx, int cy) {
        t.items.push_back(MakeDialogItem(cls, id, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy));
    };
    add(DialogClass::kStatic, -1, L"Tool&bars:", 0, 7, 7, 120, 8);
    // The list box has no LBS_SORT: LB_ADDSTRING then appends, so row i stays m_listed[i]. A
    // sorted list would show one bar's name and act on another.
    add(DialogClass::kListBox, CMFCToolBarsCustomizeDialog::kToolbarList, L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
        7, 18, 130, 80);
    add(DialogClass::kButton, CMFCToolBarsCustomizeDialog::kShowToolbar, L"&Show toolbar", BS_AUTOCHECKBOX | WS_TABSTOP,
        145, 18, 70, 10);
    // Controls that are not wanted are left out of the template, so the code that uses the
    // optional ones looks them up with GetDlgItem first.
    if (flags & AFX_CUSTOMIZE_TEXT_LABELS)
        add(DialogClass::kButton, CMFCToolBarsCustomizeDialog::kTextLabels, L"Show text &labels",
            BS_AUTOCHECKBOX | WS_TABSTOP, 145, 32, 70, 10);
    if (userToolbars) {
        add(DialogClass::kButton, CMFCToolBarsCustomizeDialog::kNewToolbar, L"&New...", BS_PUSHBUTTON | WS_TABSTOP, 145,
            50, 70, 14);
        add(DialogClass::kButton, CMFCToolBarsCustomizeDialog::kDeleteToolbar, L"&Delete", BS_PUSHBUTTON | WS_TABSTOP,
            145, 68, 70, 14);
    }
    add(DialogClass::kButton, IDCANCEL, L"Close", BS_PUSHBUTTON | WS_TABSTOP, 163, 109, 50, 14);
    return t;
}

}  // namespace

std::vector<CMFCToolBar*> dyvex::ui::UserToolBars(CFrameWnd* pFrame)
{
    std::vector<CMFCToolBar*> bars;
    for (CMFCToolBar* bar : CMFCToolBar::GetAllToolbars())
        if (bar->IsUserDefined() && BelongsTo(bar, pFrame))
            bars.push_back(bar);
    return bars;
}

namespace {

// Whether the frame's message maps have a handler of the registered message.
bool Handles(CCmdTarget* target, UINT message)
{
    // Maps chain to their base classes; the bound only guards a broken chain.
    int depth = 0;
    for (const AFX_MSGMAP* map = target->GetMessageMap(); map != nullptr && depth < 64; ++depth) {
        // The table ends at the entry with a null pfn. A registered message gets its number at run
        // time, so the entry holds a pointer to the variable and the number is compared through
        // it.
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry && entry->pfn; ++entry)
            if (entry->pnRegisteredMessage && *entry->pnRegisteredMessage == message)
                return true;
        const AFX_MSGMAP* base = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
        if (base == map)
            break;
        map = base;
    }
    return false;
}

}  // namespace

CMFCToolBar* dyvex::ui::CreateUserToolBar(CFrameWnd* pFrame, LPCTSTR lpszName)
{
    if (pFrame == nullptr || !::IsWindow(pFrame->m_hWnd))
        return nullptr;
    // A frame without a handler and a handler that refuses would both answer 0 to SendMessage, so
    // the maps are searched beforehand to tell the two apart.
    if (!Handles(pFrame, AFX_WM_CREATETOOLBAR))
        return MakeUserToolBar(pFrame, lpszName);
    auto* bar = reinterpret_cast<CMFCToolBar*>(
        pFrame->SendMessage(AFX_WM_CREATETOOLBAR, 0, reinterpret_cast<LPARAM>(lpszName)));
    // What the frame returns must be one of the live bars.
    const auto& all = CMFCToolBar::GetAllToolbars();
    // The search compares addresses alone, so a value that is no live bar is refused before
    // anything is read through it.
    if (bar == nullptr || std::find(all.begin(), all.end(), bar) == all.end())
        return nullptr;
    bar->SetUserDefined(TRUE);
    return bar;
}

CMFCToolBar* dyvex::ui::MakeUserToolBar(CFrameWnd* pFrame, LPCTSTR lpszName)
{
    if (pFrame == nullptr || !::IsWindow(pFrame->m_hWnd))
        return nullptr;
    UINT id = AFX_IDW_USER_TOOLBAR_FIRST;
    // Takes the lowest id no child of the frame has: with 59432 and 59434 in use the new bar gets
    // 59433. If the loop ends at 59442, all ids are taken.
    for (; id <= AFX_IDW_USER_TOOLBAR_LAST; ++id)
        if (pFrame->GetDlgItem(static_cast<int>(id)) == nullptr)
            break;
    if (id > AFX_IDW_USER_TOOLBAR_LAST)
        return nullptr;
    auto* bar = new UserToolBar;
    if (!bar->CreateEx(pFrame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1), id)) {
        delete bar;
        return nullptr;
    }
    bar->SetUserDefined(TRUE);
    bar->SetWindowText(lpszName ? lpszName : L"");
    pFrame->RecalcLayout();
    return bar;
}

BOOL CMDIFrameWndEx::InitUserToolbars(LPCTSTR, UINT uiUserToolbarFirst, UINT uiUserToolbarLast)
{
    // The range the customise dialog uses is fixed; a frame asks only for that one.
    return uiUserToolbarFirst == AFX_IDW_USER_TOOLBAR_FIRST && uiUserToolbarLast == AFX_IDW_USER_TOOLBAR_LAST;
}

CMFCToolBar* CMDIFrameWndEx::GetUserToolBarByIndex(int iIndex) const
{
    // The index is an offset into the id range, 0 to 9, not a position among the existing bars:
    // with bars 59432 and 59434, index 1 gives null and index 2 gives the second bar.
    if (iIndex < 0 || iIndex > AFX_IDW_USER_TOOLBAR_LAST - AFX_IDW_USER_TOOLBAR_FIRST)
        return nullptr;
    const UINT id = AFX_IDW_USER_TOOLBAR_FIRST + static_cast<UINT>(iIndex);
    for (CMFCToolBar* bar : dyvex::ui::UserToolBars(const_cast<CMDIFrameWndEx*>(this)))
        if (static_cast<UINT>(bar->GetDlgCtrlID()) == id)
            return bar;
    return nullptr;
}

LRESULT CMDIFrameWndEx::OnToolbarCreateNew(WPARAM, LPARAM lParam)
{
    // CreateUserToolBar would send AFX_WM_CREATETOOLBAR to a frame that handles it and could come
    // straight back here, so the bar is made directly.
    return reinterpret_cast<LRESULT>(dyvex::ui::MakeUserToolBar(this, reinterpret_cast<LPCTSTR>(lParam)));
}

CMFCToolBarsCustomizeDialog::CMFCToolBarsCustomizeDialog(CFrameWnd* pWndParentFrame, BOOL, UINT uiFlags, void*)
    : m_pFrame(pWndParentFrame), m_uiFlags(uiFlags)
{
}

CMFCToolBarsCustomizeDialog::~CMFCToolBarsCustomizeDialog() = default;

BOOL CMFCToolBarsCustomizeDialog::Create()
{
    if (!CreateIndirect(Template(m_uiFlags, m_bUserToolbars), m_pFrame))
        return FALSE;
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CMFCToolBarsCustomizeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CMFCToolBar::SetCustomizeMode(TRUE);
    FillList(nullptr);
    return TRUE;
}

void CMFCToolBarsCustomizeDialog::FillList(CMFCToolBar* select)
{
    if (GetDlgItem(kToolbarList) == nullptr)
        return;
    m_listed.clear();
    SendDlgItemMessage(kToolbarList, LB_RESETCONTENT);
    for (CMFCToolBar* bar : CMFCToolBar::GetAllToolbars()) {
        if (!BelongsTo(bar, m_pFrame) || !bar->AllowShowOnList())
            continue;
        m_listed.push_back(bar);
        CString name = BarName(bar);
        SendDlgItemMessage(kToolbarList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
    }
    // A null select, or a bar that is not listed, leaves the first row chosen; an empty list gets
    // -1, which clears the selection.
    int index = 0;
    for (std::size_t i = 0; i < m_listed.size(); ++i)
        if (m_listed[i] == select)
            index = static_cast<int>(i);
    SendDlgItemMessage(kToolbarList, LB_SETCURSEL, static_cast<WPARAM>(m_listed.empty() ? -1 : index));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the buttons have to be brought up to date by hand.
    UpdateControls();
}

CMFCToolBar* CMFCToolBarsCustomizeDialog::Selected() const
{
    if (GetDlgItem(kToolbarList) == nullptr)
        return nullptr;
    int index = static_cast<int>(SendDlgItemMessage(kToolbarList, LB_GETCURSEL));
    if (index < 0 || index >= static_cast<int>(m_listed.size()))
        return nullptr;
    CMFCToolBar* bar = m_listed[static_cast<std::size_t>(index)];
    // A bar that went meanwhile is not touched.
    const auto& all = CMFCToolBar::GetAllToolbars();
    // The address is looked up before m_hWnd is read, because a deleted bar can still stand in
    // m_listed until the next FillList.
    return std::find(all.begin(), all.end(), bar) != all.end() && ::IsWindow(bar->m_hWnd) ? bar : nullptr;
}

void CMFCToolBarsCustomizeDialog::UpdateControls()
{
    CMFCToolBar* bar = Selected();
    if (CWnd* show = GetDlgItem(kShowToolbar)) {
        show->SendMessage(BM_SETCHECK, bar && bar->IsWindowVisible() ? BST_CHECKED : BST_UNCHECKED);
        show->EnableWindow(bar != nullptr);
    }
    if (CWnd* labels = GetDlgItem(kTextLabels)) {
        labels->SendMessage(BM_SETCHECK, bar && bar->AreTextLabels() ? BST_CHECKED : BST_UNCHECKED);
        labels->EnableWindow(bar != nullptr);
    }
    if (CWnd* remove = GetDlgItem(kDeleteToolbar))
        remove->EnableWindow(bar != nullptr && bar->IsUserDefined());
    // The range 59432 to 59441 holds ten ids, so the button is greyed once ten user bars exist.
    if (CWnd* add = GetDlgItem(kNewToolbar))
        add->EnableWindow(dyvex::ui::UserToolBars(m_pFrame).size() <
                          static_cast<std::size_t>(AFX_IDW_USER_TOOLBAR_LAST - AFX_IDW_USER_TOOLBAR_FIRST + 1));
}

void CMFCToolBarsCustomizeDialog::OnSelChange()
{
    UpdateControls();
}

void CMFCToolBarsCustomizeDialog::OnShowToolbar()
{
    CMFCToolBar* bar = Selected();
    if (bar == nullptr || GetDlgItem(kShowToolbar) == nullptr)
        return;
    // BS_AUTOCHECKBOX has already flipped the mark when the click arrives, so the check state is
    // the one asked for. SW_SHOWNOACTIVATE keeps the dialog active.
    bar->ShowWindow(SendDlgItemMessage(kShowToolbar, BM_GETCHECK) == BST_CHECKED ? SW_SHOWNOACTIVATE : SW_HIDE);
    if (CFrameWnd* frame = bar->GetParentFrame())
        frame->RecalcLayout();
}

void CMFCToolBarsCustomizeDialog::OnTextLabels()
{
    CMFCToolBar* bar = Selected();
    if (bar == nullptr || GetDlgItem(kTextLabels) == nullptr)
        return;
    bar->EnableTextLabels(SendDlgItemMessage(kTextLabels, BM_GETCHECK) == BST_CHECKED);
}

void CMFCToolBarsCustomizeDialog::OnNewToolbar()
{
    const std::size_t count = dyvex::ui::UserToolBars(m_pFrame).size();
    CString name;
    name.Format(L"Custom %d", static_cast<int>(count) + 1);
    CMFCToolBar* bar = dyvex::ui::CreateUserToolBar(m_pFrame, name);
    FillList(bar);
}

void CMFCToolBarsCustomizeDialog::OnDeleteToolbar()
{
    CMFCToolBar* bar = Selected();
    if (bar == nullptr || !bar->IsUserDefined())
        return;
    // The frame is fetched first because DestroyWindow deletes a UserToolBar, after which bar must
    // not be used. FillList then drops the stale pointer from m_listed.
    CFrameWnd* frame = bar->GetParentFrame();
    bar->DestroyWindow();
    if (frame)
        frame->RecalcLayout();
    FillList(nullptr);
}

void CMFCToolBarsCustomizeDialog::OnOK()
{
    // CDialog's own OnOK calls EndDialog, which only hides a modeless dialog, so the window is
    // destroyed here instead. Enter can send IDOK though the template has no such button.
    DestroyWindow();
}

void CMFCToolBarsCustomizeDialog::OnCancel()
{
    DestroyWindow();
}

void CMFCToolBarsCustomizeDialog::OnDestroy()
{
    // Done here and not in OnCancel, so that customise mode also ends when the frame takes the
    // dialog down with it.
    CMFCToolBar::SetCustomizeMode(FALSE);
    CDialog::OnDestroy();
}

void CMFCToolBarsCustomizeDialog::PostNcDestroy()
{
    delete this;
}
