/*
 * Keeps each button's data apart from the window that shows it, so a button can be filled, copied
 * and stored before it is placed on a bar. OnChangeParentWnd places a combo or edit button: it
 * drops the old control, makes a new one as a child of the given window and fills it from the
 * button's fields. SetRect then moves the control, and its notifications come back through
 * NotifyCommand, which updates those fields. Menu buttons hold a private HMENU instead, and the
 * helpers at the top copy, store and load it recursively.
 */
#include "platform/ui/frames/ToolBarButtons.h"

#include <string>

#include "platform/base/Menu.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/frames/MFCPopupMenu.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/qt/PopupMenu.h"

// The serial macros let a button be created from its run-time class alone, which needs the default
// constructors. In MFC the last argument is the schema number kept with archived objects, so it
// belongs with the field lists in the Serialize methods.
IMPLEMENT_SERIAL(CMFCToolBarButton, CObject, 1)
IMPLEMENT_SERIAL(CMFCToolBarComboBoxButton, CMFCToolBarButton, 1)
IMPLEMENT_SERIAL(CMFCToolBarEditBoxButton, CMFCToolBarButton, 1)
IMPLEMENT_SERIAL(CMFCToolBarMenuButton, CMFCToolBarButton, 1)

namespace {

// Menus are the program's own; the bound only stops a menu that holds itself.
constexpr int kMaxMenuDepth = 16;
// A combo box's window is as high as its list; the box itself is one line.
constexpr int kComboListHeight = 200;

// The control a combo or edit button holds while it is placed on a bar.
bool IsPlaced(const CWnd* control)
{
    // A control object can outlive its window, for instance when the parent window is destroyed
    // first, so the pointer alone proves nothing.
    return control != nullptr && ::IsWindow(control->m_hWnd);
}

// Takes the pointer by reference so that the button's own field becomes null and a second call
// does nothing. The window goes first, while its object still exists.
template <class Control>
void DropControl(Control*& control)
{
    if (control) {
        if (::IsWindow(control->m_hWnd))
            control->DestroyWindow();
        delete control;
        control = nullptr;
    }
}

void ShowControl(CWnd* control, BOOL bShow)
{
    // SW_SHOWNOACTIVATE shows the control without activating it, so showing a bar's buttons does
    // not pull the user away from the active window.
    if (IsPlaced(control))
        control->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void EnableControl(CWnd* control, BOOL bEnable)
{
    if (IsPlaced(control) && control->IsWindowEnabled() != bEnable)
        control->EnableWindow(bEnable);
}

// The state bits that survive copying and storing. Passing ones such as MF_HILITE are masked out,
// so a copy does not start with an item highlighted.
constexpr UINT kKeptItemFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR;

// Appends the items of one menu to another and calls itself for submenus. The top menu has depth
// 0, and at depth 16 a submenu still gets its item but stays empty, which ends the recursion for a
// menu that contains itself.
void CopyItems(HMENU from, HMENU to, int depth)
{
    for (int i = 0; i < GetMenuItemCount(from); ++i) {
        UINT state = GetMenuState(from, static_cast<UINT>(i), MF_BYPOSITION);
        HMENU sub = GetSubMenu(from, i);
        CString text = dyvex::ui::MenuItemText(from, i);
        // Submenus must be tested before separators. For a popup item GetMenuState gives the
        // number of subitems in the high byte, so a submenu of 8 items yields 8 << 8 = 0x800, the
        // value of MF_SEPARATOR. The mask below drops that count for the same reason.
        if (sub != nullptr) {
            HMENU copy = CreatePopupMenu();
            if (depth < kMaxMenuDepth)
                CopyItems(sub, copy, depth + 1);
            // Appending with MF_POPUP hands the submenu to its parent menu, so destroying the top
            // menu frees the whole tree.
            AppendMenuW(to, MF_POPUP | (state & (MF_GRAYED | MF_DISABLED)), reinterpret_cast<UINT_PTR>(copy), text);
        } else if (state & MF_SEPARATOR) {
            AppendMenuW(to, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(to, MF_STRING | (state & kKeptItemFlags), GetMenuItemID(from, i), text);
        }
    }
}

// Writes the item count, then flags, id and text for each item, with a submenu's own record
// straight after its item. LoadMenuItems reads in this order, so the two must change together.
void StoreMenu(CArchive& ar, HMENU menu, int depth)
{
    // A null menu is written as a count of 0, so a reader always finds a count here.
    int count = menu ? GetMenuItemCount(menu) : 0;
    ar << count;
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & kKeptItemFlags;
        ar << static_cast<UINT>(sub ? MF_POPUP | (state & (MF_GRAYED | MF_DISABLED)) : state);
        // A popup item has no command id of its own, so 0 fills the place and every item has the
        // same three fields.
        ar << static_cast<UINT>(sub ? 0 : GetMenuItemID(menu, i));
        ar << dyvex::ui::MenuItemText(menu, i);
        // Past the depth limit null is passed on, which writes an empty record. Skipping the call
        // would leave the popup without the count the reader expects next.
        if (sub)
            StoreMenu(ar, depth < kMaxMenuDepth ? sub : nullptr, depth + 1);
    }
}

// FALSE when the stored menu is not one we wrote (deeper than we write, or cut short).
bool LoadMenuItems(CArchive& ar, HMENU menu, int depth)
{
    int count = 0;
    ar >> count;
    for (int i = 0; i < count; ++i) {
        // The count comes from the archive and may be far larger than the data behind it. Checking
        // before each item ends the loop when the data runs out.
        if (ar.IsBufferEmpty() || ar.HasFailed())
            return false;
        UINT flags = 0;
        UINT id = 0;
        CString text;
        ar >> flags >> id >> text;
        if (ar.HasFailed())
            return false;
        if (flags & MF_POPUP) {
            if (depth >= kMaxMenuDepth)
                return false;
            HMENU sub = CreatePopupMenu();
            // The submenu is attached before it is filled. If loading fails further down, the
            // caller only has to destroy the top menu, and the partly filled submenus go with it.
            AppendMenuW(menu, flags, reinterpret_cast<UINT_PTR>(sub), text);
            if (!LoadMenuItems(ar, sub, depth + 1))
                return false;
        } else if (flags & MF_SEPARATOR) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(menu, MF_STRING | (flags & kKeptItemFlags), id, text);
        }
    }
    // Also catches a failed read of the count itself, after which the loop may not have run at
    // all.
    return !ar.HasFailed();
}

}  // namespace

// The result is a popup menu owned by the caller, who must destroy it or attach it to another
// menu. Anything that is not a menu, null included, gives null.
HMENU dyvex::ui::CopyMenuModel(HMENU hMenu)
{
    if (!IsMenu(hMenu))
        return nullptr;
    HMENU copy = CreatePopupMenu();
    CopyItems(hMenu, copy, 0);
    return copy;
}

// ---- CMFCToolBarButton -----------------------------------------------------------------

CMFCToolBarButton::CMFCToolBarButton() = default;

CMFCToolBarButton::CMFCToolBarButton(UINT uiID, int iImage, LPCTSTR lpszText, BOOL bUserButton, BOOL bLocked)
    : m_nID(uiID), m_bUserButton(bUserButton), m_bLocked(bLocked), m_iImage(iImage)
{
    if (lpszText)
        m_strText = lpszText;
}

CMFCToolBarButton::~CMFCToolBarButton() = default;

// The rectangle stays behind along with the parent window, since both belong to the placement.
// Overrides call this first and then add their own fields if the source is of their class.
void CMFCToolBarButton::CopyFrom(const CMFCToolBarButton& src)
{
    m_nID = src.m_nID;
    m_nStyle = src.m_nStyle;
    m_strText = src.m_strText;
    m_bText = src.m_bText;
    m_bImage = src.m_bImage;
    m_bUserButton = src.m_bUserButton;
    m_bLocked = src.m_bLocked;
    m_iImage = src.m_iImage;
}

// Fields must be read in the order they are written. Derived classes call this first, so their
// data follows the common part in the archive.
void CMFCToolBarButton::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nID << m_nStyle << m_iImage << m_strText << m_bText << m_bImage << m_bUserButton;
    } else {
        ar >> m_nID >> m_nStyle >> m_iImage >> m_strText >> m_bText >> m_bImage >> m_bUserButton;
    }
}

// Null while the button is not placed, and also when it sits on a window that is not a
// CMFCToolBar.
CMFCToolBar* CMFCToolBarButton::GetParentBar() const
{
    return dynamic_cast<CMFCToolBar*>(m_pWndParent);
}

void CMFCToolBarButton::OnChangeParentWnd(CWnd* pWndParent)
{
    m_pWndParent = pWndParent;
}

void CMFCToolBarButton::SetRect(const CRect& rect)
{
    // The rectangle is stored before OnMove runs because the overrides take the new position from
    // m_rect.
    m_rect = rect;
    OnMove();
}

void CMFCToolBarButton::OnMove() {}

void CMFCToolBarButton::OnShow(BOOL) {}

int CMFCToolBarButton::OnCalculateWidth(int defaultWidth) const
{
    return IsSeparator() ? 8 : defaultWidth;
}

BOOL CMFCToolBarButton::OnClick(CWnd*, BOOL)
{
    return FALSE;
}

BOOL CMFCToolBarButton::NotifyCommand(int)
{
    return FALSE;
}

void CMFCToolBarButton::EnableWindow(BOOL bEnable)
{
    // Only the disabled bit changes, so a checked button stays checked while it is disabled.
    m_nStyle = bEnable ? (m_nStyle & ~TBBS_DISABLED) : (m_nStyle | TBBS_DISABLED);
}

void CMFCToolBarButton::OnDraw(CDC* pDC, const CRect& rect, BOOL bHighlight)
{
    CMFCVisualManager* look = CMFCVisualManager::GetInstance();
    if (IsSeparator()) {
        look->OnDrawSeparator(pDC, rect);
        return;
    }
    const bool disabled = (m_nStyle & TBBS_DISABLED) != 0;
    // A disabled button keeps its checked look but does not light up under the mouse.
    look->OnDrawButton(pDC, rect, (m_nStyle & TBBS_CHECKED) != 0, bHighlight && !disabled);
    // The command's image from the toolbar bitmaps, centred. A command without one is
    // an empty button: a filled square would read as an image.
    CMFCToolBarImages& images = CMFCToolBar::GetImages();
    if (images.HasImage(m_iImage)) {
        // Half the spare room goes on each side: a 16 x 15 image in a 24 x 23 rectangle is drawn 4
        // pixels in from the left and the top.
        const CSize size = images.GetImageSize(m_iImage);
        images.Draw(pDC, rect.left + (rect.Width() - size.cx) / 2, rect.top + (rect.Height() - size.cy) / 2, m_iImage,
                    bHighlight, disabled);
    }
}

// ---- CMFCToolBarComboBoxButton -----------------------------------------------------------

CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton() = default;

// A width of zero or less means the default, so the header's default argument of 0 gives 150
// pixels.
CMFCToolBarComboBoxButton::CMFCToolBarComboBoxButton(UINT uiID, int iImage, DWORD dwStyle, int iWidth)
    : CMFCToolBarButton(uiID, iImage), m_dwStyle(dwStyle), m_iWidth(iWidth > 0 ? iWidth : kDefaultWidth)
{
}

CMFCToolBarComboBoxButton::~CMFCToolBarComboBoxButton()
{
    // During destruction this virtual call runs this class's own version, which destroys the combo
    // box and its object and creates nothing.
    OnChangeParentWnd(nullptr);
}

// Copies the list, not the control: the copy makes its own combo box when it is placed. A source
// of another class supplies the common fields only.
void CMFCToolBarComboBoxButton::CopyFrom(const CMFCToolBarButton& src)
{
    CMFCToolBarButton::CopyFrom(src);
    if (const auto* combo = dynamic_cast<const CMFCToolBarComboBoxButton*>(&src)) {
        m_items = combo->m_items;
        m_iSelIndex = combo->m_iSelIndex;
        m_dwStyle = combo->m_dwStyle;
        m_iWidth = combo->m_iWidth;
        m_bEnabled = combo->m_bEnabled;
    }
}

void CMFCToolBarComboBoxButton::Serialize(CArchive& ar)
{
    CMFCToolBarButton::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_iWidth << static_cast<UINT>(m_dwStyle) << static_cast<int>(m_items.size());
        // Item data is widened to 64 bits so that the record has the same layout whatever the size
        // of DWORD_PTR.
        for (const Item& item : m_items)
            ar << item.text << static_cast<unsigned long long>(item.data);
        ar << m_iSelIndex;
    } else {
        UINT style = 0;
        int count = 0;
        ar >> m_iWidth >> style >> count;
        m_dwStyle = style;
        m_items.clear();
        for (int i = 0; i < count; ++i) {
            Item item;
            unsigned long long data = 0;
            ar >> item.text >> data;
            item.data = static_cast<DWORD_PTR>(data);
            m_items.push_back(item);
        }
        ar >> m_iSelIndex;
        // A stored selection outside the list becomes "none". With 3 items, -1 to 2 are kept and 3
        // turns into -1.
        if (m_iSelIndex < -1 || m_iSelIndex >= count)
            m_iSelIndex = -1;
        // Brings the combo box up to date if the button is already placed, and does nothing
        // otherwise.
        Fill();
    }
}

void CMFCToolBarComboBoxButton::OnChangeParentWnd(CWnd* pWndParent)
{
    // The old control goes in every case, since it is a child of the former parent. With a null
    // parent that is all that happens besides forgetting the parent.
    DropControl(m_pWndCombo);
    CMFCToolBarButton::OnChangeParentWnd(pWndParent);
    if (pWndParent == nullptr || !::IsWindow(pWndParent->m_hWnd))
        return;
    m_pWndCombo = new CComboBox;
    CRect rect(m_rect.left, m_rect.top, m_rect.left + m_iWidth, m_rect.top + kComboListHeight);
    if (!m_pWndCombo->Create(m_dwStyle | WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, rect, pWndParent, m_nID)) {
        // After a failed Create the pointer goes back to null. The button then works from its
        // fields alone, as it does before it is placed.
        delete m_pWndCombo;
        m_pWndCombo = nullptr;
        return;
    }
    Fill();
    m_pWndCombo->EnableWindow(m_bEnabled);
}

// m_iSelIndex is used as an index into both m_items and the combo box, so the two must hold the
// items in the same order. The combo style therefore must not ask for sorting.
void CMFCToolBarComboBoxButton::Fill()
{
    if (m_pWndCombo == nullptr)
        return;
    m_pWndCombo->ResetContent();
    for (const Item& item : m_items) {
        int index = m_pWndCombo->AddString(item.text);
        if (index >= 0)
            m_pWndCombo->SetItemData(index, item.data);
    }
    m_pWndCombo->SetCurSel(m_iSelIndex);
}

void CMFCToolBarComboBoxButton::OnMove()
{
    // The height passed is that of the dropped list, not of the row on the bar. Using m_rect's
    // height would leave the list no room to open.
    if (m_pWndCombo && ::IsWindow(m_pWndCombo->m_hWnd))
        m_pWndCombo->MoveWindow(m_rect.left, m_rect.top, m_rect.Width(), kComboListHeight);
}

void CMFCToolBarComboBoxButton::OnShow(BOOL bShow)
{
    ShowControl(m_pWndCombo, bShow);
}

int CMFCToolBarComboBoxButton::OnCalculateWidth(int) const
{
    return m_iWidth;
}

BOOL CMFCToolBarComboBoxButton::OnClick(CWnd*, BOOL)
{
    // The combo box takes its own clicks.
    return TRUE;
}

// Both notifications refresh the selection, but only CBN_SELENDOK returns TRUE. A choice that
// raises both therefore sends the button's command once.
BOOL CMFCToolBarComboBoxButton::NotifyCommand(int iNotifyCode)
{
    if (m_pWndCombo == nullptr)
        return FALSE;
    switch (iNotifyCode) {
    case CBN_SELCHANGE:
        m_iSelIndex = m_pWndCombo->GetCurSel();
        return FALSE;
    case CBN_SELENDOK:
        m_iSelIndex = m_pWndCombo->GetCurSel();
        return TRUE;
    default:
        return FALSE;
    }
}

HWND CMFCToolBarComboBoxButton::GetHwnd()
{
    return m_pWndCombo ? m_pWndCombo->m_hWnd : nullptr;
}

void CMFCToolBarComboBoxButton::EnableWindow(BOOL bEnable)
{
    CMFCToolBarButton::EnableWindow(bEnable);
    // Remembered in the button because there may be no control yet; OnChangeParentWnd applies it
    // when one is created.
    m_bEnabled = bEnable;
    EnableControl(m_pWndCombo, bEnable);
}

BOOL CMFCToolBarComboBoxButton::HasFocus() const
{
    if (m_pWndCombo == nullptr || !::IsWindow(m_pWndCombo->m_hWnd))
        return FALSE;
    HWND focus = ::GetFocus();
    // In a combo box with an editable field the focus is on the inner edit window, so children
    // count as well.
    return focus != nullptr && (focus == m_pWndCombo->m_hWnd || ::IsChild(m_pWndCombo->m_hWnd, focus));
}

// Texts are unique: adding "A", "B", "A" returns 0, 1, 0, and the last call leaves the first
// item's data as it was. A null text returns -1.
INT_PTR CMFCToolBarComboBoxButton::AddItem(LPCTSTR lpszItem, DWORD_PTR dwData)
{
    if (lpszItem == nullptr)
        return -1;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == lpszItem)
            return static_cast<INT_PTR>(i);
    m_items.push_back(Item{CString(lpszItem), dwData});
    if (m_pWndCombo) {
        int index = m_pWndCombo->AddString(lpszItem);
        if (index >= 0)
            m_pWndCombo->SetItemData(index, dwData);
    }
    return static_cast<INT_PTR>(m_items.size()) - 1;
}

// -1 stands for the current selection and gives null when nothing is selected. The pointer belongs
// to the stored item, so it must not be kept across changes to the list.
LPCTSTR CMFCToolBarComboBoxButton::GetItem(int iIndex) const
{
    if (iIndex == -1)
        iIndex = m_iSelIndex;
    if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size()))
        return nullptr;
    return m_items[static_cast<std::size_t>(iIndex)].text;
}

DWORD_PTR CMFCToolBarComboBoxButton::GetItemData(int iIndex) const
{
    if (iIndex == -1)
        iIndex = m_iSelIndex;
    // 0 is also the default data of an item, so a result of 0 does not prove that the index was
    // out of range.
    if (iIndex < 0 || iIndex >= static_cast<int>(m_items.size()))
        return 0;
    return m_items[static_cast<std::size_t>(iIndex)].data;
}

BOOL CMFCToolBarComboBoxButton::SelectItem(int iIndex, BOOL bNotify)
{
    if (iIndex < -1 || iIndex >= static_cast<int>(m_items.size()))
        return FALSE;
    // The new selection is stored before the command is sent, so a handler that asks the button
    // sees the new item.
    m_iSelIndex = iIndex;
    if (m_pWndCombo)
        m_pWndCombo->SetCurSel(iIndex);
    // Setting the selection from code raises no selection notification in Win32, so the command is
    // sent here. Clearing the selection with -1 sends none.
    if (bNotify && iIndex >= 0) {
        if (CMFCToolBar* bar = GetParentBar())
            bar->SendCommand(m_nID);
    }
    return TRUE;
}

// Never sends the command. If no item has this text, the selection stays as it was.
BOOL CMFCToolBarComboBoxButton::SelectItem(LPCTSTR lpszText)
{
    if (lpszText == nullptr)
        return FALSE;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].text == lpszText)
            return SelectItem(static_cast<int>(i), FALSE);
    return FALSE;
}

void CMFCToolBarComboBoxButton::RemoveAllItems()
{
    m_items.clear();
    // The old index would point past the end of the empty list.
    m_iSelIndex = -1;
    if (m_pWndCombo)
        m_pWndCombo->ResetContent();
}

CString CMFCToolBarComboBoxButton::GetText() const
{
    // The live control comes first because an editable combo box may hold typed text that is not
    // in the list.
    if (m_pWndCombo && ::IsWindow(m_pWndCombo->m_hWnd)) {
        CString text;
        m_pWndCombo->GetWindowText(text);
        return text;
    }
    LPCTSTR item = GetItem(-1);
    return item ? CString(item) : CString();
}

// ---- CMFCToolBarEditBoxButton ------------------------------------------------------------

CMFCToolBarEditBoxButton::CMFCToolBarEditBoxButton() = default;

CMFCToolBarEditBoxButton::CMFCToolBarEditBoxButton(UINT uiID, int iImage, DWORD dwStyle, int iWidth)
    : CMFCToolBarButton(uiID, iImage), m_dwStyle(dwStyle), m_iWidth(iWidth > 0 ? iWidth : kDefaultWidth)
{
}

CMFCToolBarEditBoxButton::~CMFCToolBarEditBoxButton()
{
    OnChangeParentWnd(nullptr);
}

void CMFCToolBarEditBoxButton::CopyFrom(const CMFCToolBarButton& src)
{
    CMFCToolBarButton::CopyFrom(src);
    if (const auto* edit = dynamic_cast<const CMFCToolBarEditBoxButton*>(&src)) {
        // GetContents reads the source's control when it has one, so the copy gets the text as it
        // is on screen.
        m_strContents = edit->GetContents();
        m_dwStyle = edit->m_dwStyle;
        m_iWidth = edit->m_iWidth;
        m_bEnabled = edit->m_bEnabled;
    }
}

void CMFCToolBarEditBoxButton::Serialize(CArchive& ar)
{
    CMFCToolBarButton::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_iWidth << static_cast<UINT>(m_dwStyle) << GetContents();
    } else {
        UINT style = 0;
        CString contents;
        ar >> m_iWidth >> style >> contents;
        m_dwStyle = style;
        // SetContents updates the stored text and, if the button is placed, the control too.
        SetContents(contents);
    }
}

void CMFCToolBarEditBoxButton::OnChangeParentWnd(CWnd* pWndParent)
{
    DropControl(m_pWndEdit);
    CMFCToolBarButton::OnChangeParentWnd(pWndParent);
    if (pWndParent == nullptr || !::IsWindow(pWndParent->m_hWnd))
        return;
    m_pWndEdit = new CEdit;
    // Unlike the combo box, the edit box takes the laid-out height, as it has no list to make room
    // for.
    CRect rect(m_rect.left, m_rect.top, m_rect.left + m_iWidth, m_rect.bottom);
    if (!m_pWndEdit->Create(m_dwStyle | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, rect, pWndParent, m_nID)) {
        delete m_pWndEdit;
        m_pWndEdit = nullptr;
        return;
    }
    // The new control starts with the stored text, which is how the contents outlive a change of
    // parent.
    m_pWndEdit->SetWindowText(m_strContents);
    m_pWndEdit->EnableWindow(m_bEnabled);
}

void CMFCToolBarEditBoxButton::OnMove()
{
    if (m_pWndEdit && ::IsWindow(m_pWndEdit->m_hWnd))
        m_pWndEdit->MoveWindow(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height());
}

void CMFCToolBarEditBoxButton::OnShow(BOOL bShow)
{
    ShowControl(m_pWndEdit, bShow);
}

int CMFCToolBarEditBoxButton::OnCalculateWidth(int) const
{
    return m_iWidth;
}

BOOL CMFCToolBarEditBoxButton::OnClick(CWnd*, BOOL)
{
    return TRUE;
}

// Keeps m_strContents in step with typing, because the control and its text are lost when the
// parent changes. Returning FALSE means that typing does not send the button's command.
BOOL CMFCToolBarEditBoxButton::NotifyCommand(int iNotifyCode)
{
    if (iNotifyCode == EN_CHANGE && m_pWndEdit)
        m_pWndEdit->GetWindowText(m_strContents);
    return FALSE;
}

HWND CMFCToolBarEditBoxButton::GetHwnd()
{
    return m_pWndEdit ? m_pWndEdit->m_hWnd : nullptr;
}

void CMFCToolBarEditBoxButton::EnableWindow(BOOL bEnable)
{
    CMFCToolBarButton::EnableWindow(bEnable);
    m_bEnabled = bEnable;
    EnableControl(m_pWndEdit, bEnable);
}

BOOL CMFCToolBarEditBoxButton::HasFocus() const
{
    return m_pWndEdit && ::IsWindow(m_pWndEdit->m_hWnd) && ::GetFocus() == m_pWndEdit->m_hWnd;
}

CString CMFCToolBarEditBoxButton::GetContents() const
{
    if (m_pWndEdit && ::IsWindow(m_pWndEdit->m_hWnd)) {
        CString text;
        m_pWndEdit->GetWindowText(text);
        return text;
    }
    return m_strContents;
}

void CMFCToolBarEditBoxButton::SetContents(const CString& sContents)
{
    // Stored first, so the text is kept even when there is no control to show it.
    m_strContents = sContents;
    if (m_pWndEdit && ::IsWindow(m_pWndEdit->m_hWnd))
        m_pWndEdit->SetWindowText(sContents);
}

// ---- CMFCToolBarMenuButton ---------------------------------------------------------------

CMFCToolBarMenuButton::CMFCToolBarMenuButton() = default;

CMFCToolBarMenuButton::CMFCToolBarMenuButton(UINT uiID, HMENU hMenu, int iImage, LPCTSTR lpszText,
                                             BOOL bUserButton)
    : CMFCToolBarButton(uiID, iImage, lpszText, bUserButton)
{
    CreateFromMenu(hMenu);
}

CMFCToolBarMenuButton::~CMFCToolBarMenuButton()
{
    if (m_hMenu)
        DestroyMenu(m_hMenu);
}

void CMFCToolBarMenuButton::CreateFromMenu(HMENU hMenu)
{
    // The copy is made before the old menu is destroyed, so it is fine to pass the button's own
    // menu, as happens when a button is copied onto itself.
    HMENU copy = dyvex::ui::CopyMenuModel(hMenu);
    if (m_hMenu)
        DestroyMenu(m_hMenu);
    m_hMenu = copy;
}

HMENU CMFCToolBarMenuButton::CreateMenu() const
{
    return dyvex::ui::CopyMenuModel(m_hMenu);
}

void CMFCToolBarMenuButton::CopyFrom(const CMFCToolBarButton& src)
{
    CMFCToolBarButton::CopyFrom(src);
    if (const auto* menu = dynamic_cast<const CMFCToolBarMenuButton*>(&src)) {
        // Each button gets a menu of its own, since each destroys its menu in its destructor. The
        // message window is only pointed to, not owned.
        CreateFromMenu(menu->m_hMenu);
        m_pWndMessage = menu->m_pWndMessage;
    }
}

void CMFCToolBarMenuButton::Serialize(CArchive& ar)
{
    CMFCToolBarButton::Serialize(ar);
    if (ar.IsStoring()) {
        StoreMenu(ar, m_hMenu, 0);
    } else {
        // Loaded into a local menu first, and m_hMenu is replaced only once the outcome is known.
        // The previous menu is dropped even when loading fails.
        HMENU menu = CreatePopupMenu();
        if (!LoadMenuItems(ar, menu, 0)) {
            // A damaged record leaves the button without a menu rather than half a one.
            DestroyMenu(menu);
            menu = nullptr;
        }
        if (m_hMenu)
            DestroyMenu(m_hMenu);
        m_hMenu = menu;
    }
}

void CMFCToolBarMenuButton::OnDraw(CDC* pDC, const CRect& rect, BOOL bHighlight)
{
    CMFCToolBarButton::OnDraw(pDC, rect, bHighlight);
    if (m_hMenu == nullptr || rect.Width() < 12)
        return;
    // A small down-pointing mark at the right edge.
    const COLORREF ink = CMFCVisualManager::GetInstance()->GetBarTextColor();
    // The mark is three rows of 5, 3 and 1 pixels. With rect.right = 100, x is 93 and the rows
    // cover 91 to 95, 92 to 94 and 93 alone, centred on the rectangle's middle line.
    const int x = rect.right - 7;
    const int y = rect.CenterPoint().y - 1;
    for (int i = 0; i < 3; ++i)
        pDC->FillSolidRect(x - 2 + i, y + i, 5 - 2 * i, 1, ink);
}

// TRUE in both cases keeps the bar from sending the button's own command: a disabled button
// swallows the click, an enabled one opens its menu.
BOOL CMFCToolBarMenuButton::OnClick(CWnd*, BOOL)
{
    if (m_nStyle & TBBS_DISABLED)
        return TRUE;
    dyvex::ui::OpenButtonMenu(this);
    return TRUE;
}
