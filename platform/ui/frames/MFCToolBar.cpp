/*
 * Builds, lays out, draws and runs toolbars whose buttons are objects owned by the bar. Loading a
 * toolbar resource fills the button vector, joins the resource's pictures to one image collection
 * shared by all bars, and records which image belongs to which command. Positions come from
 * walking the button widths from the left, and painting, hit testing, tooltips and the bar's size
 * all rely on that walk. A click is first offered to the button; if the button does not take it,
 * the command goes as WM_COMMAND to the frame or owner. Idle updates run the other way: the
 * command target is asked for each button's state, which is written back into its style bits.
 * CToolBar adds the standard TB_ state messages and drawing from a bitmap strip supplied by the
 * caller.
 */
#include "platform/ui/frames/MFCToolBar.h"

#include <algorithm>

#include "platform/base/Archive.h"
#include "platform/base/CmdUI.h"
#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/base/VirtualKeys.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"

IMPLEMENT_DYNAMIC(CMFCToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CToolBar, CMFCToolBar)

const UINT AFX_WM_RESETTOOLBAR = RegisterWindowMessageW(L"AFX_WM_RESETTOOLBAR");
// RegisterWindowMessageW gives the same number to each caller that passes the same string, but the
// number is only known at run time, so it cannot serve as a case label.
const UINT AFX_WM_CREATETOOLBAR = RegisterWindowMessageW(L"AFX_WM_CREATETOOLBAR");

// Shared by all bars. While it is set, button clicks do nothing and idle updates leave the button
// states alone; the customise button still sends its command.
BOOL CMFCToolBar::s_bCustomizeMode = FALSE;
BOOL CMFCToolBar::s_bQuickCustomization = FALSE;

BEGIN_MESSAGE_MAP(CMFCToolBar, CControlBar)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, &CMFCToolBar::OnIdleUpdateToolBar)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CToolBar, CMFCToolBar)
    ON_MESSAGE(TB_ENABLEBUTTON, &CToolBar::OnEnableButton)
    ON_MESSAGE(TB_CHECKBUTTON, &CToolBar::OnCheckButton)
    ON_MESSAGE(TB_ISBUTTONENABLED, &CToolBar::OnIsButtonEnabled)
    ON_MESSAGE(TB_ISBUTTONCHECKED, &CToolBar::OnIsButtonChecked)
END_MESSAGE_MAP()

namespace {

// Left inset of the first button and the gap above the row. CalcFixedLayout counts it again on the
// right and below.
constexpr int kBarMargin = 2;
constexpr int kCustomizeWidth = 12;

// Bars that currently have a window, in creation order. The pointers are not owned: OnCreate adds
// a bar when m_bListed is set, and OnDestroy and the destructor take it out. A function-local
// static exists from its first use, whatever order other statics are built in.
std::vector<CMFCToolBar*>& AllBars()
{
    static std::vector<CMFCToolBar*> bars;
    return bars;
}

// Where each loaded resource's images start in the one list of command images.
struct ImageRegistry {
    // Resource id to the index of its first image. An entry here also means the resource was
    // already registered and must not add its images again.
    std::map<UINT, int> firstImage;
};
ImageRegistry& Images()
{
    static ImageRegistry registry;
    return registry;
}

// Carries a command handler's answer into one button of the bar. m_nIndex names the button, so it
// has to be set before each DoUpdate.
class ButtonCmdUI : public CCmdUI {
public:
    explicit ButtonCmdUI(CMFCToolBar* bar) : m_bar(bar) {}
    // Repaints only when the enabled state really changes; this runs on each idle pass, and an
    // unconditional Invalidate would redraw the bar constantly.
    void Enable(BOOL bOn) override
    {
        if (CMFCToolBarButton* button = m_bar->GetButton(static_cast<int>(m_nIndex))) {
            BOOL was = !(button->m_nStyle & TBBS_DISABLED);
            button->EnableWindow(bOn);
            if (was != bOn && ::IsWindow(m_bar->m_hWnd))
                m_bar->Invalidate();
        }
        CCmdUI::Enable(bOn);
    }
    // Any non-zero check value sets the checked bit, so an indeterminate state shows as checked.
    // SetButtonStyle skips the repaint when the style stays the same.
    void SetCheck(int nCheck) override
    {
        UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        m_bar->SetButtonStyle(static_cast<int>(m_nIndex), nCheck ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
        CCmdUI::SetCheck(nCheck);
    }
    // Handlers often set menu text for their command; ignoring it here keeps the button's own
    // label.
    void SetText(LPCTSTR) override {}

private:
    CMFCToolBar* m_bar;
};

// The part of a command's string before the newline, meant for the status bar: "Save the
// file\nSave" gives "Save the file". The result is empty for id 0 or when no string is found.
CString PromptOf(UINT id)
{
    CString text;
    if (id == 0 || !text.LoadString(id))
        return CString();
    int nl = text.Find(L'\n');
    return nl < 0 ? text : text.Left(nl);
}

}  // namespace

// ---- CCommandManager --------------------------------------------------------------------

void CCommandManager::SetCmdImage(UINT uiCmd, int iImage, BOOL bUserImage)
{
    (bUserImage ? m_userImages : m_images)[uiCmd] = iImage;
}

// Returns -1 when the command has no image in the chosen table; RegisterImages relies on that to
// tell a free command from one that already has a picture.
int CCommandManager::GetCmdImage(UINT uiCmd, BOOL bUserImage) const
{
    const auto& table = bUserImage ? m_userImages : m_images;
    auto it = table.find(uiCmd);
    return it == table.end() ? -1 : it->second;
}

// Drops the command's entry from both the standard and the user table; the images themselves stay
// in the collection, so other indexes remain valid.
void CCommandManager::ClearCmdImage(UINT uiCmd)
{
    m_images.erase(uiCmd);
    m_userImages.erase(uiCmd);
}

void CCommandManager::ClearAllCmdImages()
{
    m_images.clear();
    m_userImages.clear();
}

// The one command-to-image table shared by all bars, created on first use.
CCommandManager* GetCmdMgr()
{
    static CCommandManager manager;
    return &manager;
}

// ---- CMFCToolBar --------------------------------------------------------------------------

CMFCToolBar::CMFCToolBar()
{
    m_dwStyle = CBRS_TOP;
}

CMFCToolBar::~CMFCToolBar()
{
    // A bar deleted with its window still there lets its OnDestroy free the tips.
    if (m_hWnd)
        DestroyWindow();
    // With the window gone by now, the AdjustLayout inside RemoveAllButtons touches neither tips
    // nor screen. The erase below finds nothing if OnDestroy already took the bar off the list.
    RemoveAllButtons();
    auto& bars = AllBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

const std::vector<CMFCToolBar*>& CMFCToolBar::GetAllToolbars()
{
    return AllBars();
}

BOOL CMFCToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    return Create(pParentWnd, dwStyle, nID);
}

// Only the alignment, border, tooltip, flyby and gripper bits are kept as bar style, and a bar
// without an alignment goes to the top. Style and owner frame are set before CreateBarWindow
// because OnCreate runs while the window is being created. The owner frame is null when the parent
// is not a frame, as in a dialog.
BOOL CMFCToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    m_dwStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_GRIPPER);
    if (!(m_dwStyle & CBRS_ALIGN_ANY))
        m_dwStyle |= CBRS_ALIGN_TOP;
    m_pOwnerFrame = dynamic_cast<CFrameWnd*>(pParentWnd);
    return CreateBarWindow(pParentWnd, dwStyle, nID);
}

int CMFCToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CControlBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Bars with m_bListed off stay out of GetAllToolbars, GetCommandButtons and the repaint in
    // SetCustomizeMode.
    if (m_bListed)
        AllBars().push_back(this);
    m_pToolTip = new CToolTipCtrl;
    // A failed tip window does not fail the bar. The pointer goes back to null, and the methods
    // that use the tips check for that.
    if (!m_pToolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
        delete m_pToolTip;
        m_pToolTip = nullptr;
    }
    OnChangeVisualManager();
    // Buttons inserted before the window existed were not told of a parent by InsertButton, so
    // they learn of it here.
    for (CMFCToolBarButton* button : m_Buttons)
        button->OnChangeParentWnd(this);
    AdjustLayout();
    return 0;
}

// Buttons are detached while the bar's window still exists, so those with a control can let go of
// it first. They stay in m_Buttons, and a later OnCreate attaches them again.
void CMFCToolBar::OnDestroy()
{
    for (CMFCToolBarButton* button : m_Buttons)
        button->OnChangeParentWnd(nullptr);
    auto& bars = AllBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    if (m_pToolTip) {
        if (::IsWindow(m_pToolTip->m_hWnd))
            m_pToolTip->DestroyWindow();
        delete m_pToolTip;
        m_pToolTip = nullptr;
    }
    CControlBar::OnDestroy();
}

void CMFCToolBar::OnSize(UINT nType, int cx, int cy)
{
    CControlBar::OnSize(nType, cx, cy);
    AdjustLayout();
}

// Replaces the buttons with those of the resource; only the resource id is used, the other
// arguments are ignored. An unknown resource returns FALSE before anything on the bar changes.
BOOL CMFCToolBar::LoadToolBar(UINT nIDResource, UINT, UINT, BOOL, UINT, UINT, UINT)
{
    const dyvex::ToolbarResource* resource =
        dyvex::FindToolbarResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    if (resource == nullptr)
        return FALSE;
    // A button is its image plus 7 pixels each way: a 16x15 image makes a 23x22 button.
    // CToolBar::DrawButton subtracts the same 7 to get the image size back, so the two must change
    // together.
    m_sizeButton = CSize(resource->buttonWidth + 7, resource->buttonHeight + 7);
    if (!SetButtons(resource->items.data(), static_cast<int>(resource->items.size())))
        return FALSE;
    m_uiOriginalResID = nIDResource;
    m_iFirstImage = RegisterImages(nIDResource);
    // Images are numbered over the non-separator buttons, the same way RegisterImages counts them.
    // With first image 10, the items A, separator, B get 10 for A and 11 for B.
    int image = m_iFirstImage;
    for (CMFCToolBarButton* button : m_Buttons)
        if (!button->IsSeparator())
            button->SetImage(image++);
    // Sent only once ids and images are in place, so the frame can replace plain buttons with
    // richer ones in its handler. SendMessage returns after that handler is done.
    if (CFrameWnd* frame = GetDockingFrame())
        frame->SendMessage(AFX_WM_RESETTOOLBAR, nIDResource, 0);
    return TRUE;
}

CMFCToolBarImages& CMFCToolBar::GetImages()
{
    static CMFCToolBarImages images;
    return images;
}

// Adds a resource's images to the shared collection and returns the index of its first one, or -1
// for an unknown resource. A resource registered earlier returns its old index at once, and
// nBitmapID is then not looked at.
int CMFCToolBar::RegisterImages(UINT nIDResource, UINT nBitmapID)
{
    const dyvex::ToolbarResource* resource =
        dyvex::FindToolbarResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDResource));
    if (resource == nullptr)
        return -1;
    // The resource's images join the one list once; its commands keep the first image
    // they were given.
    ImageRegistry& registry = Images();
    auto first = registry.firstImage.find(nIDResource);
    if (first != registry.firstImage.end())
        return first->second;
    CMFCToolBarImages& images = GetImages();
    // The index where this resource's images will begin. With 10 images present and items A,
    // separator, B, base is 10, A maps to 10 and B to 11.
    const int base = images.GetCount();
    int count = 0;
    for (UINT id : resource->items) {
        if (id == ID_SEPARATOR)
            continue;
        if (GetCmdMgr()->GetCmdImage(id) < 0)
            GetCmdMgr()->SetCmdImage(id, base + count, FALSE);
        // Counted even when the command keeps an earlier image, because its picture still takes up
        // a place in this resource's bitmap.
        ++count;
    }
    // The bitmap of the same id (or the one given) holds one image per button; a
    // missing bitmap, or one with too few images, leaves those buttons their stand-in.
    auto* bitmap = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(),
                                                   MAKEINTRESOURCEW(nBitmapID ? nBitmapID : nIDResource),
                                                   IMAGE_BITMAP, 0, 0, 0));
    if (bitmap) {
        images.AddImages(bitmap, CSize(resource->buttonWidth, resource->buttonHeight));
        DeleteObject(bitmap);
    }
    // Fills the collection up to base + count, so the next resource's base starts after this one's
    // range. If two images were expected from 10 and the bitmap gave one, the count is 11 and one
    // empty image is added.
    if (images.GetCount() < base + count)
        images.AddEmpty(base + count - images.GetCount());
    registry.firstImage[nIDResource] = base;
    return base;
}

BOOL CMFCToolBar::LoadBitmap(UINT uiResID, UINT, UINT, BOOL, UINT, UINT)
{
    // The images of a resource are taken into the collection once; a bar that loaded
    // it keeps pointing at them.
    if (RegisterImages(uiResID) < 0)
        return FALSE;
    if (::IsWindow(m_hWnd))
        Invalidate();
    return TRUE;
}

// Gives the resource's commands their images without building a bar. uiBmpResID can name a bitmap
// with another id than the resource; 0 uses the same id.
BOOL CMFCToolBar::AddToolBarForImageCollection(UINT uiResID, UINT uiBmpResID, UINT, UINT, UINT, UINT)
{
    return RegisterImages(uiResID, uiBmpResID) >= 0;
}

// Starts from an empty bar, so a null array or a zero count simply clears it. Buttons start with
// image -1; LoadToolBar assigns the real ones afterwards.
BOOL CMFCToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    RemoveAllButtons();
    for (int i = 0; i < nIDCount && lpIDArray; ++i) {
        if (lpIDArray[i] == ID_SEPARATOR) {
            InsertSeparator();
        } else {
            CMFCToolBarButton button(lpIDArray[i], -1);
            InsertButton(button);
        }
    }
    return TRUE;
}

CMFCToolBarButton* CMFCToolBar::GetButton(int iIndex) const
{
    return iIndex >= 0 && iIndex < GetCount() ? m_Buttons[static_cast<std::size_t>(iIndex)] : nullptr;
}

// Inserts a copy and returns its index. The copy is made through the runtime class, so a derived
// button such as a combo box keeps its type, while the caller keeps the object it passed in. A
// class that cannot be created dynamically gives -1. A negative position, or one past the end,
// appends.
int CMFCToolBar::InsertButton(const CMFCToolBarButton& button, INT_PTR iInsertAt)
{
    CObject* object = button.GetRuntimeClass()->CreateObject();
    auto* copy = dynamic_cast<CMFCToolBarButton*>(object);
    if (copy == nullptr) {
        delete object;
        return -1;
    }
    copy->CopyFrom(button);
    if (iInsertAt < 0 || iInsertAt > GetCount())
        iInsertAt = GetCount();
    m_Buttons.insert(m_Buttons.begin() + iInsertAt, copy);
    // Without a window there is no parent to give the button and nothing to lay out; OnCreate does
    // both later.
    if (::IsWindow(m_hWnd)) {
        copy->OnChangeParentWnd(this);
        AdjustLayout();
        if (CFrameWnd* frame = GetParentFrame())
            frame->RecalcLayout();
    }
    return static_cast<int>(iInsertAt);
}

// Stores the count followed by the button objects, separators included. Loading builds a separate
// list first and swaps it in only when it is complete.
void CMFCToolBar::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << GetCount();
        for (CMFCToolBarButton* button : m_Buttons)
            ar.WriteObject(button);
        return;
    }
    int count = 0;
    ar >> count;
    std::vector<CMFCToolBarButton*> loaded;
    // Stops at the first failure or when the data runs out, so a huge stored count cannot keep the
    // loop going. A negative count reads nothing and then fails the size check below.
    for (int i = 0; i < count && !ar.HasFailed() && !ar.IsBufferEmpty(); ++i) {
        CObject* object = ar.ReadObject(RUNTIME_CLASS(CMFCToolBarButton));
        auto* button = dynamic_cast<CMFCToolBarButton*>(object);
        if (button == nullptr) {
            delete object;
            break;
        }
        loaded.push_back(button);
    }
    // A damaged record changes nothing.
    if (ar.HasFailed() || static_cast<int>(loaded.size()) != count) {
        for (CMFCToolBarButton* button : loaded)
            delete button;
        return;
    }
    // The old buttons are deleted only here, after the full record was read; the bar then owns the
    // loaded ones.
    RemoveAllButtons();
    m_Buttons = std::move(loaded);
    if (::IsWindow(m_hWnd)) {
        for (CMFCToolBarButton* button : m_Buttons)
            button->OnChangeParentWnd(this);
        AdjustLayout();
        if (CFrameWnd* frame = GetParentFrame())
            frame->RecalcLayout();
    }
}

int CMFCToolBar::InsertSeparator(INT_PTR iInsertAt)
{
    CMFCToolBarButton separator;
    separator.m_nStyle = TBBS_SEPARATOR;
    return InsertButton(separator, iInsertAt);
}

BOOL CMFCToolBar::RemoveButton(int iIndex)
{
    CMFCToolBarButton* button = GetButton(iIndex);
    if (button == nullptr)
        return FALSE;
    // Taken out of the vector before it is detached and deleted, so a layout started by the
    // button's own clean-up does not meet it.
    m_Buttons.erase(m_Buttons.begin() + iIndex);
    button->OnChangeParentWnd(nullptr);
    delete button;
    // A hot index now past the end would refer to no button.
    if (m_iHot >= GetCount())
        m_iHot = -1;
    AdjustLayout();
    return TRUE;
}

void CMFCToolBar::RemoveAllButtons()
{
    // Swapping first leaves the bar empty while its buttons are torn down, so code called back
    // from a button sees no half-deleted entries.
    std::vector<CMFCToolBarButton*> buttons;
    buttons.swap(m_Buttons);
    for (CMFCToolBarButton* button : buttons) {
        button->OnChangeParentWnd(nullptr);
        delete button;
    }
    m_iHot = -1;
    AdjustLayout();
}

// Swaps the buttons of a command for copies of the given one, in the same positions, and returns
// how many were changed. Without bAll it stops after the first. The caller keeps its own button.
int CMFCToolBar::ReplaceButton(UINT uiCmd, const CMFCToolBarButton& button, BOOL bAll)
{
    int replaced = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* old = m_Buttons[static_cast<std::size_t>(i)];
        if (old->IsSeparator() || old->m_nID != uiCmd)
            continue;
        CObject* object = button.GetRuntimeClass()->CreateObject();
        auto* copy = dynamic_cast<CMFCToolBarButton*>(object);
        if (copy == nullptr) {
            delete object;
            break;
        }
        copy->CopyFrom(button);
        m_Buttons[static_cast<std::size_t>(i)] = copy;
        // The slot already holds the new button when the old one is detached, so the vector does
        // not point at a deleted object.
        old->OnChangeParentWnd(nullptr);
        delete old;
        if (::IsWindow(m_hWnd))
            copy->OnChangeParentWnd(this);
        ++replaced;
        if (!bAll)
            break;
    }
    if (replaced) {
        AdjustLayout();
        if (CFrameWnd* frame = GetParentFrame())
            frame->RecalcLayout();
    }
    return replaced;
}

// Collects the command's buttons from the listed bars that have a window. The list holds plain
// pointers still owned by their bars, so it is valid only until one of those bars changes its
// buttons.
int CMFCToolBar::GetCommandButtons(UINT uiCmd, CObList& listButtons)
{
    listButtons.RemoveAll();
    for (CMFCToolBar* bar : AllBars()) {
        if (!::IsWindow(bar->m_hWnd))
            continue;
        for (CMFCToolBarButton* button : bar->m_Buttons)
            if (!button->IsSeparator() && button->m_nID == uiCmd)
                listButtons.AddTail(button);
    }
    return static_cast<int>(listButtons.GetCount());
}

UINT CMFCToolBar::GetItemID(int nIndex) const
{
    CMFCToolBarButton* button = GetButton(nIndex);
    return button == nullptr ? 0 : button->IsSeparator() ? ID_SEPARATOR : button->m_nID;
}

// Index of the first button with this command from iIndexFirst on, or -1; a negative start counts
// as 0. To visit repeats, pass the last result plus 1.
int CMFCToolBar::CommandToIndex(UINT nIDFind, int iIndexFirst) const
{
    for (int i = std::max(iIndexFirst, 0); i < GetCount(); ++i) {
        const CMFCToolBarButton* button = m_Buttons[static_cast<std::size_t>(i)];
        if (!button->IsSeparator() && button->m_nID == nIDFind)
            return i;
    }
    return -1;
}

int CMFCToolBar::ButtonWidth(const CMFCToolBarButton& button) const
{
    return button.OnCalculateWidth(m_sizeButton.cx);
}

// Adds up the widths before nIndex, since buttons may differ in width. With 23-pixel buttons,
// index 2 starts at 2 + 23 + 23 = 48. An index outside the bar gives an empty rectangle, which
// HitTest and the drawing code can take as it is.
void CMFCToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (lpRect == nullptr)
        return;
    *lpRect = CRect(0, 0, 0, 0);
    int x = kBarMargin;
    for (int i = 0; i < GetCount(); ++i) {
        int width = ButtonWidth(*m_Buttons[static_cast<std::size_t>(i)]);
        if (i == nIndex) {
            *lpRect = CRect(x, kBarMargin, x + width, kBarMargin + m_sizeButton.cy);
            return;
        }
        x += width;
    }
}

// Sits directly right of the last button, or at the left margin on an empty bar. It is empty when
// no customise command is set, so no point falls inside it. It is not one of m_Buttons, and
// callers test for it separately.
CRect CMFCToolBar::CustomizeButtonRect() const
{
    if (m_iCustomizeCmd <= 0)
        return CRect(0, 0, 0, 0);
    CRect last(kBarMargin, kBarMargin, kBarMargin, kBarMargin + m_sizeButton.cy);
    if (GetCount() > 0)
        GetItemRect(GetCount() - 1, &last);
    return CRect(last.right, kBarMargin, last.right + kCustomizeWidth, kBarMargin + m_sizeButton.cy);
}

// Needed after each change to the buttons or their sizes: it hands the buttons their new
// rectangles, then moves the tooltip areas to match.
void CMFCToolBar::AdjustLayout()
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        m_Buttons[static_cast<std::size_t>(i)]->SetRect(rect);
    }
    if (::IsWindow(m_hWnd)) {
        UpdateTools();
        Invalidate();
    }
}

void CMFCToolBar::UpdateTools()
{
    if (m_pToolTip == nullptr || !::IsWindow(m_pToolTip->m_hWnd))
        return;
    // The tools were numbered by button index plus 1, with gaps for separators and untipped
    // buttons. Deleting the whole range of the previous count clears them without tracking the
    // gaps, so this has to come before m_nToolIds takes the new count.
    for (int id = 1; id <= m_nToolIds; ++id)
        m_pToolTip->DelTool(this, static_cast<UINT_PTR>(id));
    m_nToolIds = GetCount();
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* button = m_Buttons[static_cast<std::size_t>(i)];
        // A button with its own control window covers its area, so mouse moves there do not reach
        // the bar.
        if (button->IsSeparator() || button->GetHwnd())
            continue;
        CString tip = GetButtonTooltip(i);
        if (tip.IsEmpty())
            continue;
        CRect rect;
        GetItemRect(i, &rect);
        m_pToolTip->AddTool(this, tip, &rect, static_cast<UINT_PTR>(i) + 1);
    }
}

void CMFCToolBar::OnChangeVisualManager()
{
    if (m_pToolTip && ::IsWindow(m_pToolTip->m_hWnd)) {
        COLORREF back = 0;
        COLORREF text = 0;
        CMFCVisualManager::GetInstance()->GetToolTipColors(back, text);
        m_pToolTip->SetTipBkColor(back);
        m_pToolTip->SetTipTextColor(text);
    }
    if (::IsWindow(m_hWnd))
        Invalidate();
}

// The tip control watches the mouse only through messages passed to it, so the mouse handlers
// repackage theirs as an MSG in the bar's client coordinates.
void CMFCToolBar::Relay(UINT message, UINT nFlags, CPoint point)
{
    if (m_pToolTip == nullptr || !::IsWindow(m_pToolTip->m_hWnd))
        return;
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.wParam = nFlags;
    msg.lParam = MAKELPARAM(point.x, point.y);
    m_pToolTip->RelayEvent(&msg);
}

UINT CMFCToolBar::GetButtonStyle(int nIndex) const
{
    CMFCToolBarButton* button = GetButton(nIndex);
    return button ? button->m_nStyle : 0;
}

void CMFCToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    CMFCToolBarButton* button = GetButton(nIndex);
    if (button == nullptr || button->m_nStyle == nStyle)
        return;
    // EnableWindow lets a button with a control enable or grey that control too. The full style is
    // assigned afterwards, so the final bits are exactly those the caller asked for.
    if ((button->m_nStyle ^ nStyle) & TBBS_DISABLED)
        button->EnableWindow(!(nStyle & TBBS_DISABLED));
    button->m_nStyle = nStyle;
    if (::IsWindow(m_hWnd))
        Invalidate();
}

// The part of the command's string after the newline: "Save the file\nSave" gives "Save". A string
// without a newline gives no tip, and UpdateTools then adds none.
CString CMFCToolBar::GetButtonTooltip(int nIndex) const
{
    CString text;
    UINT id = GetItemID(nIndex);
    if (id == 0 || id == ID_SEPARATOR || !text.LoadString(id))
        return CString();
    int nl = text.Find(L'\n');
    return nl < 0 ? CString() : text.Mid(nl + 1);
}

int CMFCToolBar::HitTest(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        CRect rect;
        GetItemRect(i, &rect);
        if (rect.PtInRect(point))
            return i;
    }
    return -1;
}

CWnd* CMFCToolBar::GetOwner() const
{
    return m_pOwner ? m_pOwner : GetParent();
}

// Picks the receiver of the bar's commands: the docking frame when routing through it is on,
// otherwise the owner, which falls back to the parent window.
CWnd* CMFCToolBar::CommandTarget() const
{
    if (m_bRouteViaFrame) {
        if (CFrameWnd* frame = GetDockingFrame())
            return frame;
    }
    // A bar outside any frame (in a dialog) talks to its owner.
    return GetOwner();
}

void CMFCToolBar::SendCommand(UINT nID)
{
    if (!::IsWindow(m_hWnd))
        return;
    // A zero notification code and a null control handle make this look like a menu choice. The
    // send is synchronous, so the handler may have changed or destroyed the bar by the time it
    // returns.
    if (CWnd* target = CommandTarget())
        target->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), 0);
}

void CMFCToolBar::EnableCustomizeButton(BOOL bEnable, int iCustomizeCmd, const CString& strCustomizeText,
                                        BOOL bQuickCustomize)
{
    // A command of 0 is what turns the customise button off; drawing, hit testing and sizing all
    // check for a positive value.
    m_iCustomizeCmd = bEnable ? iCustomizeCmd : 0;
    m_strCustomizeText = strCustomizeText;
    m_bQuickCustomize = bQuickCustomize;
    if (::IsWindow(m_hWnd))
        Invalidate();
}

void CMFCToolBar::SetCustomizeMode(BOOL bSet)
{
    s_bCustomizeMode = bSet;
    for (CMFCToolBar* bar : AllBars())
        if (::IsWindow(bar->m_hWnd))
            bar->Invalidate();
}

void CMFCToolBar::EnableTextLabels(BOOL bEnable)
{
    if (m_bTextLabels == bEnable)
        return;
    // Labels make the bar taller in CalcFixedLayout, so the frame has to lay out its bars again,
    // not just repaint this one.
    m_bTextLabels = bEnable;
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
    if (::IsWindow(m_hWnd))
        Invalidate();
}

// A stretched bar reports width 0. Otherwise, three 23-pixel buttons end at 71, the customise
// button at 83, and the right margin makes 85. The height is the button height plus both margins,
// plus a label row when text labels are on.
CSize CMFCToolBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    // Sharing a row, the bar is as wide as its buttons and its customise button.
    int width = 0;
    if (!bStretch) {
        CRect last(kBarMargin, kBarMargin, kBarMargin, kBarMargin);
        if (GetCount() > 0)
            GetItemRect(GetCount() - 1, &last);
        if (m_iCustomizeCmd > 0)
            last = CustomizeButtonRect();
        width = last.right + kBarMargin;
    }
    int height = m_sizeButton.cy + 2 * kBarMargin;
    if (m_bTextLabels)
        height += CMFCVisualManager::GetInstance()->GetTextLabelHeight();
    return CSize(width, height);
}

LRESULT CMFCToolBar::OnIdleUpdateToolBar(WPARAM wParam, LPARAM lParam)
{
    // A bar with a frame takes the base class path. One without, as in a dialog, updates itself
    // against its owner, and only while visible.
    if (m_bRouteViaFrame || GetDockingFrame() != nullptr)
        return CControlBar::OnIdleUpdateCmdUI(wParam, lParam);
    if (IsWindowVisible())
        OnUpdateCmdUI(nullptr, static_cast<BOOL>(wParam));
    return 0;
}

void CMFCToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // While the bars are customised every button stays as it is.
    if (s_bCustomizeMode)
        return;
    CCmdTarget* target = m_bRouteViaFrame ? static_cast<CCmdTarget*>(pTarget) : GetOwner();
    if (target == nullptr)
        return;
    ButtonCmdUI state(this);
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    state.m_pOther = this;
    for (int i = 0; i < GetCount(); ++i) {
        const CMFCToolBarButton* button = m_Buttons[static_cast<std::size_t>(i)];
        if (button->IsSeparator())
            continue;
        state.m_nID = button->m_nID;
        // ButtonCmdUI uses this index to find the button to change, so two buttons with the same
        // command are updated separately.
        state.m_nIndex = static_cast<UINT>(i);
        // A button that drops a menu works without a handler of its own command.
        const auto* menuButton = dynamic_cast<const CMFCToolBarMenuButton*>(button);
        state.DoUpdate(target, bDisableIfNoHndler && !(menuButton && menuButton->GetMenuModel()));
    }
}

// Finds the button whose control is, or contains, the given window. The child test matters for a
// combo box, whose edit field is a window of its own.
CMFCToolBarButton* CMFCToolBar::ButtonOfControl(HWND hwnd) const
{
    if (hwnd == nullptr)
        return nullptr;
    for (CMFCToolBarButton* button : m_Buttons) {
        HWND control = button->GetHwnd();
        if (control && (control == hwnd || ::IsChild(control, hwnd)))
            return button;
    }
    return nullptr;
}

BOOL CMFCToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND from = reinterpret_cast<HWND>(lParam);
    if (CMFCToolBarButton* button = ButtonOfControl(from)) {
        // Read before NotifyCommand runs, so sending the command afterwards does not depend on the
        // button object. NotifyCommand decides whether this notification counts as a choice.
        UINT id = button->m_nID;
        if (button->NotifyCommand(HIWORD(wParam)))
            SendCommand(id);
        return TRUE;
    }
    return CControlBar::OnCommand(wParam, lParam);
}

BOOL CMFCToolBar::PreTranslateMessage(MSG* pMsg)
{
    // Return in a button's edit box is its choice, as a selection is for a combo box.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
        // The target window decides the case. Return in a combo's edit sends the command, unless
        // the list is open, when the base class gets the key; Return on the combo's own window
        // also goes to the base class.
        CMFCToolBarButton* button = ButtonOfControl(pMsg->hwnd);
        // A combo box's own window closes its list with Return; only its edit (or an
        // edit box button) turns Return into the command.
        if (button && button->GetHwnd() != pMsg->hwnd) {
            auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(button);
            if (combo && combo->GetComboBox() && combo->GetComboBox()->GetDroppedState())
                return CControlBar::PreTranslateMessage(pMsg);
        }
        if (button && (button->GetHwnd() != pMsg->hwnd || dynamic_cast<CMFCToolBarEditBoxButton*>(button))) {
            // Return on a disabled button is still swallowed, so it does not go on to trigger
            // something else such as a default button.
            if (!(button->m_nStyle & TBBS_DISABLED))
                SendCommand(button->m_nID);
            return TRUE;
        }
    }
    return CControlBar::PreTranslateMessage(pMsg);
}

void CMFCToolBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    Relay(WM_LBUTTONUP, nFlags, point);
}

void CMFCToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    Relay(WM_LBUTTONDOWN, nFlags, point);
    // Tested before the buttons and without regard to customise mode. The quick menu needs a
    // resource to list, so a bar not loaded from one sends the customise command directly.
    if (m_iCustomizeCmd > 0 && CustomizeButtonRect().PtInRect(point)) {
        if (m_bQuickCustomize && m_uiOriginalResID != 0 && !s_bCustomizeMode)
            ShowQuickCustomizeMenu();
        else
            SendCommand(static_cast<UINT>(m_iCustomizeCmd));
        return;
    }
    int index = HitTest(point);
    CMFCToolBarButton* button = GetButton(index);
    if (button == nullptr || button->IsSeparator() || (button->m_nStyle & TBBS_DISABLED) || s_bCustomizeMode)
        return;
    // TRUE means the button dealt with the click itself, for example by dropping a menu, so no
    // command is sent.
    if (button->OnClick(this, FALSE))
        return;
    // As a menu command: the receiver's update pass is asked again before it runs.
    SendCommand(button->m_nID);
}

namespace {
// The entries of the quick-customise menu: one per button of the bar's resource, then
// the reset.
constexpr UINT kQuickButtonFirst = 0xEE40;
// Caps the menu at 64 buttons. The reset entry takes the id just after that range, so it cannot
// clash with a button entry.
constexpr UINT kQuickButtonCount = 0x40;
constexpr UINT kQuickReset = kQuickButtonFirst + kQuickButtonCount;
}  // namespace

// For "Open a file\nOpen" the label is "Open"; "Open\n" has nothing after the newline and also
// gives "Open". A command without a string shows its number.
CString CMFCToolBar::CommandLabel(UINT nID)
{
    // The tooltip names a button best; the prompt, or the number, where it has none.
    CString text;
    if (text.LoadString(nID)) {
        const int nl = text.Find(L'\n');
        if (nl >= 0 && nl + 1 < text.GetLength())
            return text.Mid(nl + 1);
        if (nl != 0)
            return nl < 0 ? text : text.Left(nl);
    }
    text.Format(L"%u", nID);
    return text;
}

// Lists the buttons of the original resource with a check on those now on the bar, and carries out
// the choice: toggle a button, reset the bar or send the customise command.
void CMFCToolBar::ShowQuickCustomizeMenu()
{
    const dyvex::ToolbarResource* resource =
        dyvex::FindToolbarResource(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_uiOriginalResID));
    if (resource == nullptr)
        return;
    std::vector<UINT> commands;
    // Separators are left out, so a menu position is an index into commands, not into the
    // resource's items.
    for (UINT id : resource->items)
        if (id != ID_SEPARATOR && commands.size() < kQuickButtonCount)
            commands.push_back(id);
    HMENU buttons = CreatePopupMenu();
    HMENU menu = CreatePopupMenu();
    if (buttons == nullptr || menu == nullptr) {
        DestroyMenu(buttons);
        DestroyMenu(menu);
        return;
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const UINT flags = MF_STRING | (CommandToIndex(commands[i]) >= 0 ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(buttons, flags, kQuickButtonFirst + i, CommandLabel(commands[i]));
    }
    AppendMenuW(buttons, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(buttons, MF_STRING, kQuickReset, L"Reset Toolbar");
    // From here the submenu belongs to menu, which is why a single DestroyMenu frees both.
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(buttons), L"Add or Remove Buttons");
    AppendMenuW(menu, MF_STRING, static_cast<UINT>(m_iCustomizeCmd), m_strCustomizeText);
    CPoint at = CustomizeButtonRect().BottomRight();
    ClientToScreen(&at);
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);  // with its submenu
    // 0 means the menu was dismissed. The window is checked too because messages are dispatched
    // while the menu is open and may have destroyed the bar.
    if (chosen == 0 || !::IsWindow(m_hWnd))
        return;
    if (chosen == static_cast<UINT>(m_iCustomizeCmd)) {
        SendCommand(chosen);
    } else if (chosen == kQuickReset) {
        LoadToolBar(m_uiOriginalResID);
    } else if (chosen >= kQuickButtonFirst && chosen < kQuickButtonFirst + commands.size()) {
        const size_t which = chosen - kQuickButtonFirst;
        const int index = CommandToIndex(commands[which]);
        if (index >= 0) {
            RemoveButton(index);
        } else {
            // Back after the nearest button that comes before it in the resource.
            int at = 0;
            // Walks back from the chosen command. With resource A, B, C, D and a bar showing A and
            // D, choosing C finds B missing and A at 0, so C goes in at 1, between A and D. With
            // no earlier button present it goes to the front.
            for (size_t i = which; i-- > 0;) {
                const int before = CommandToIndex(commands[i]);
                if (before >= 0) {
                    at = before + 1;
                    break;
                }
            }
            InsertButton(CMFCToolBarButton(commands[which], GetCmdMgr()->GetCmdImage(commands[which])), at);
        }
    }
    if (CFrameWnd* frame = GetParentFrame())
        frame->RecalcLayout();
}

// An index of -1, a separator or a command without a prompt puts the idle message back. Bars
// outside a docking frame have no status line to write to.
void CMFCToolBar::ShowPrompt(int index)
{
    CFrameWnd* frame = GetDockingFrame();
    if (frame == nullptr)
        return;
    CMFCToolBarButton* button = GetButton(index);
    if (button && !button->IsSeparator() && !PromptOf(button->m_nID).IsEmpty())
        frame->SendMessage(WM_SETMESSAGESTRING, button->m_nID, 0);
    else
        frame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

void CMFCToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    // Relayed before the early return, because the tip control times its display from each move,
    // including moves within one button.
    Relay(WM_MOUSEMOVE, nFlags, point);
    int index = HitTest(point);
    if (index == m_iHot)
        return;
    if (m_iHot < 0) {
        // A leave request ends once WM_MOUSELEAVE is delivered, so it is made again when the mouse
        // comes onto a button from none. Moving between adjacent buttons keeps the request already
        // pending.
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
    }
    m_iHot = index;
    ShowPrompt(index);
    Invalidate();
}

// Between buttons m_iHot is already -1 and the prompt already reset, so there is nothing to undo.
void CMFCToolBar::OnMouseLeave()
{
    if (m_iHot < 0)
        return;
    m_iHot = -1;
    ShowPrompt(-1);
    Invalidate();
}

void CMFCToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CMFCVisualManager* look = CMFCVisualManager::GetInstance();
    look->OnFillBarBackground(&dc, this, client);
    for (int i = 0; i < GetCount(); ++i) {
        CMFCToolBarButton* button = m_Buttons[static_cast<std::size_t>(i)];
        // Buttons with a control are drawn by their control.
        if (button->GetHwnd())
            continue;
        CRect rect;
        GetItemRect(i, &rect);
        DrawButton(&dc, button, rect, i == m_iHot);
        if (m_bTextLabels && !button->IsSeparator()) {
            // The button's own text wins, and its tooltip is the fallback. The label goes into the
            // extra row that CalcFixedLayout reserved, cut with an ellipsis to the button's width.
            CString label = button->m_strText.IsEmpty() ? GetButtonTooltip(i) : button->m_strText;
            CRect below(rect.left, rect.bottom, rect.right, rect.bottom + look->GetTextLabelHeight());
            CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(look->GetBarTextColor());
            dc.DrawText(label, &below, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            // The previous font goes back into the DC before the next button draws with it.
            dc.SelectObject(old);
        }
    }
    if (m_iCustomizeCmd > 0)
        look->OnDrawCustomizeButton(&dc, CustomizeButtonRect());
}

void CMFCToolBar::DrawButton(CDC* pDC, CMFCToolBarButton* pButton, const CRect& rect, BOOL bHighlight)
{
    pButton->OnDraw(pDC, rect, bHighlight);
}

// ---- CToolBar -----------------------------------------------------------------------------

CToolBar::CToolBar() = default;

// Keeps the handle without copying the bitmap. Later paints read from it, so the caller must keep
// it alive while it is set; null returns to the shared images.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    m_hbmImageWell = hbmImageWell;
    if (::IsWindow(m_hWnd))
        Invalidate();
    return TRUE;
}

// Draws from the caller's strip when there is one. Separators, buttons without an image and bars
// without a strip use the base drawing.
void CToolBar::DrawButton(CDC* pDC, CMFCToolBarButton* pButton, const CRect& rect, BOOL bHighlight)
{
    if (m_hbmImageWell == nullptr || pButton->IsSeparator() || pButton->GetImage() < 0) {
        CMFCToolBar::DrawButton(pDC, pButton, rect, bHighlight);
        return;
    }
    CMFCVisualManager* look = CMFCVisualManager::GetInstance();
    const bool disabled = (pButton->m_nStyle & TBBS_DISABLED) != 0;
    look->OnDrawButton(pDC, rect, (pButton->m_nStyle & TBBS_CHECKED) != 0, bHighlight && !disabled);
    // The images lie side by side in the strip, in the order of the plain buttons; the
    // strip may hold images of other bars before this one's.
    const CSize image(m_sizeButton.cx - 7, m_sizeButton.cy - 7);
    // Turns the shared image number into a place in the strip. With first image 10, a button with
    // image 12 has index 2 and is copied from x = 32 when images are 16 wide.
    int index = pButton->GetImage() - m_iFirstImage;
    if (index < 0)
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    CBitmap* old = memory.SelectObject(CBitmap::FromHandle(m_hbmImageWell));
    // Centres the image: 16 pixels in a 23-pixel button leave 7, so it starts 3 pixels in.
    const int x = rect.left + (rect.Width() - image.cx) / 2;
    const int y = rect.top + (rect.Height() - image.cy) / 2;
    pDC->BitBlt(x, y, image.cx, image.cy, &memory, index * image.cx, 0, SRCCOPY);
    // A bitmap can be selected into only one memory DC at a time, so it is released before this DC
    // goes away.
    memory.SelectObject(old);
    if (disabled) {
        // Half the pixels in the bar's face: the image reads as unavailable.
        const COLORREF face = look->GetPalette().barFace;
        for (int row = 0; row < image.cy; ++row)
            for (int col = row % 2; col < image.cx; col += 2)
                pDC->SetPixel(x + col, y + row, face);
    }
}

// wParam is a command id, not an index, and the low word of lParam is the new state. Returns FALSE
// when the bar has no such button. If the command appears twice, only the first button changes.
LRESULT CToolBar::OnEnableButton(WPARAM wParam, LPARAM lParam)
{
    int index = CommandToIndex(static_cast<UINT>(wParam));
    if (index < 0)
        return FALSE;
    UINT style = GetButtonStyle(index);
    SetButtonStyle(index, LOWORD(lParam) ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
    return TRUE;
}

LRESULT CToolBar::OnCheckButton(WPARAM wParam, LPARAM lParam)
{
    int index = CommandToIndex(static_cast<UINT>(wParam));
    if (index < 0)
        return FALSE;
    UINT style = GetButtonStyle(index);
    SetButtonStyle(index, LOWORD(lParam) ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
    return TRUE;
}

// An id not on the bar answers the same as a disabled button, so this cannot be used to ask
// whether a button exists.
LRESULT CToolBar::OnIsButtonEnabled(WPARAM wParam, LPARAM)
{
    int index = CommandToIndex(static_cast<UINT>(wParam));
    return index >= 0 && !(GetButtonStyle(index) & TBBS_DISABLED);
}

LRESULT CToolBar::OnIsButtonChecked(WPARAM wParam, LPARAM)
{
    int index = CommandToIndex(static_cast<UINT>(wParam));
    return index >= 0 && (GetButtonStyle(index) & TBBS_CHECKED) != 0;
}
