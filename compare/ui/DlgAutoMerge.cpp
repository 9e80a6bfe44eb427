/*
 * Runs a small modeless window that plays merges on a timer and offers the jump and copy commands
 * of the compare frame that owns it. The timer is set on the frame's window, so its ticks arrive
 * there; this class only starts, restarts and stops it. Speed, opacity, position and the collapsed
 * state are written to the application settings as they change and read back from there. The
 * window deletes itself in PostNcDestroy, so it must be created with new, and it tells the frame
 * to forget it before it goes.
 */
#include "compare/ui/DlgAutoMerge.h"

#include <algorithm>

#include "compare/CodeMergeDoc.h"
#include "compare/ui/DiffFrame.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/ui/controls/ScrollBar.h"
#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/ImageList.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"

namespace {

dyvex::DialogTemplate MakeAutoMergeTemplate()
{
    using namespace dyvex::DialogClass;
    dyvex::DialogTemplate t = dyvex::ui::ModalDialogTemplate(L"Run Merge", 219, 88);
    // Both edits are read-only: they show the slider values that ShowNumber writes.
    t.items = {
        dyvex::MakeDialogItem(kButton, CDlgAutoMerge::kGroupBox, L"", BS_GROUPBOX, 4, 31, 211, 50),
        dyvex::MakeDialogItem(kStatic, CDlgAutoMerge::kSpeedLabel, L"Timer:", SS_LEFT, 10, 43, 44, 10),
        dyvex::MakeDialogItem(kEdit, CDlgAutoMerge::kSpeedEdit, L"", ES_READONLY | ES_NUMBER | WS_BORDER, 56, 41,
                              22, 12),
        dyvex::MakeDialogItem(kStatic, CDlgAutoMerge::kSecondsLabel, L"(s)", SS_LEFT, 80, 43, 14, 10),
        dyvex::MakeDialogItem(kTrackBar, CDlgAutoMerge::kSpeedSlider, L"", WS_TABSTOP, 96, 41, 114, 14),
        dyvex::MakeDialogItem(kStatic, CDlgAutoMerge::kOpacityLabel, L"Transparent:", SS_LEFT, 10, 63, 44, 10),
        dyvex::MakeDialogItem(kEdit, CDlgAutoMerge::kOpacityEdit, L"", ES_READONLY | ES_NUMBER | WS_BORDER, 56,
                              61, 22, 12),
        dyvex::MakeDialogItem(kStatic, CDlgAutoMerge::kPercentLabel, L"(%)", SS_LEFT, 80, 63, 14, 10),
        dyvex::MakeDialogItem(kTrackBar, CDlgAutoMerge::kOpacitySlider, L"", WS_TABSTOP, 96, 61, 114, 14),
        dyvex::MakeDialogItem(kMfcButton, CDlgAutoMerge::kExpandButton, L"", BS_PUSHBUTTON, 186, 17, 30, 10),
    };
    return t;
}

// The toolbar: play and stop, the two jumps and the two copies.
const dyvex::ToolbarRegistration kAutoMergeToolbar(
    CDlgAutoMerge::IDR_TOOLBAR,
    dyvex::ToolbarResource{32, 32,
                           {ID_MERGE_PLAY, ID_MERGE_STOP, ID_GO_NEXT_DIFF, ID_GO_PREVIOUS_DIFF,
                            ID_COMPARE_COPY_TO_LEFT, ID_COMPARE_COPY_TO_RIGHT}});

// Text before the line break is the status bar prompt, text after it the tooltip.
const dyvex::StringTableRegistration kAutoMergeStrings{
    {ID_MERGE_PLAY, L"Play the merge of one block after another\nPlay"},
    {ID_MERGE_STOP, L"Stop the merge\nStop"},
    {ID_GO_NEXT_DIFF, L"Goes to the next difference block\nNext Diff Block"},
    {ID_GO_PREVIOUS_DIFF, L"Goes to the previous difference block\nPrevious Diff Block"},
    {ID_COMPARE_COPY_TO_LEFT, L"Copies the current block to the left side\nCopy to Left"},
    {ID_COMPARE_COPY_TO_RIGHT, L"Copies the current block to the right side\nCopy to Right"},
};

// The commands this window passes to the frame instead of handling them. Play and stop are left
// out because they have handlers here.
bool IsFrameCommand(UINT id)
{
    return id == ID_GO_NEXT_DIFF || id == ID_GO_PREVIOUS_DIFF || id == ID_COMPARE_COPY_TO_LEFT ||
           id == ID_COMPARE_COPY_TO_RIGHT;
}

bool IsToolbarCommand(UINT id) { return IsFrameCommand(id) || id == ID_MERGE_PLAY || id == ID_MERGE_STOP; }

// Does nothing while the edit is not attached to a window.
void ShowNumber(CEdit& edit, int value)
{
    if (!edit.m_hWnd)
        return;
    CString text;
    text.Format(L"%d", value);
    edit.SetWindowText(text);
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgAutoMerge, CDialogTransparent)
ON_WM_HSCROLL()
ON_BN_CLICKED(CDlgAutoMerge::kExpandButton, &CDlgAutoMerge::OnExpand)
ON_COMMAND(ID_MERGE_PLAY, &CDlgAutoMerge::OnPlay)
ON_COMMAND(ID_MERGE_STOP, &CDlgAutoMerge::OnStop)
ON_WM_CLOSE()
ON_WM_MOVE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDlgAutoMerge::OnIdleUpdate)
END_MESSAGE_MAP()

CDlgAutoMerge::CDlgAutoMerge(CDiffFrame* owner) : CDialogTransparent(static_cast<UINT>(0), owner)
{
    SetTemplate(MakeAutoMergeTemplate());
}

CDlgAutoMerge::~CDlgAutoMerge()
{
    // These are the originals taken in OnInitDialog. The button only ever receives copies, so they
    // are still this object's to destroy.
    if (m_hCollapsed)
        ::DestroyIcon(m_hCollapsed);
    if (m_hExpanded)
        ::DestroyIcon(m_hExpanded);
}

bool CDlgAutoMerge::CreateFor(CDiffFrame* owner)
{
    // Stored before creation, since a creation that fails midway can already run PostNcDestroy,
    // which has to reach the frame.
    m_pOwner = owner;
    if (CreateIndirect(MakeAutoMergeTemplate(), owner) && m_toolbar.m_hWnd)
        return true;
    // Without its toolbar the window has nothing to offer: it goes (and, being made,
    // deletes itself and lets go of the frame).
    if (m_hWnd)
        DestroyWindow();
    return false;
}

// The opacity in percent, pulled to the nearest limit when the setting lies outside the range.
// Without settings the window gets the highest value.
int CDlgAutoMerge::StoredOpacity()
{
    const CAppSettings* s = GetAppSettings();
    const int value = s ? s->AutoMergeTransparent : static_cast<int>(kMaxOpacity);
    return std::clamp(value, static_cast<int>(kMinOpacity), static_cast<int>(kMaxOpacity));
}

// The seconds between two timer ticks, limited in the same way; without settings it is the
// shortest interval.
int CDlgAutoMerge::StoredSpeed()
{
    const CAppSettings* s = GetAppSettings();
    const int value = s ? s->AutoMergeTimer : static_cast<int>(kMinSpeed);
    return std::clamp(value, static_cast<int>(kMinSpeed), static_cast<int>(kMaxSpeed));
}

void CDlgAutoMerge::DoDataExchange(CDataExchange* pDX)
{
    CDialogTransparent::DoDataExchange(pDX);
    DDX_Control(pDX, kExpandButton, m_expand);
    DDX_Control(pDX, kSpeedEdit, m_speedEdit);
    DDX_Control(pDX, kOpacityEdit, m_opacityEdit);
    DDX_Control(pDX, kSpeedSlider, m_speedSlider);
    DDX_Control(pDX, kOpacitySlider, m_opacitySlider);
}

BOOL CDlgAutoMerge::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the sliders, edits and button used further
    // down.
    CDialogTransparent::OnInitDialog();
    if (!m_toolbar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(1, 1, 1, 1), kToolbarId) ||
        !m_toolbar.LoadToolBar(IDR_TOOLBAR)) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // The buttons ask this window, which answers for the frame.
    m_toolbar.SetRouteCommandsViaFrame(FALSE);
    m_toolbar.SetOwner(this);
    // If the strip cannot be loaded, the toolbar keeps the images it has.
    if (HBITMAP strip = static_cast<HBITMAP>(
            ::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_AUTO_MERGE_TOOLBAR), IMAGE_BITMAP, 0, 0, 0)))
        m_toolbar.SetBitmap(strip);
    CImageList icons;
    if (icons.Create(IDB_MARKER_IMAGES, 10, 2, RGB(0, 0, 0))) {
        // Extracted icons are independent of the image list, so the list can be deleted at once
        // while the icons stay until the destructor.
        m_hCollapsed = icons.ExtractIcon(0);
        m_hExpanded = icons.ExtractIcon(1);
        icons.DeleteImageList();
    }
    m_expand.SetTooltip(L"Expand / Contract");
    CRect client;
    GetClientRect(&client);
    m_toolbar.MoveWindow(0, 0, client.Width(), m_toolbar.CalcFixedLayout(FALSE, TRUE).cy);

    // Ranges come before positions, because a trackbar limits a position to the range it has at
    // that moment.
    m_speedSlider.SetRange(kMinSpeed, kMaxSpeed, FALSE);
    m_opacitySlider.SetRange(kMinOpacity, kMaxOpacity, FALSE);
    m_speedSlider.SetPos(StoredSpeed());
    ShowNumber(m_speedEdit, StoredSpeed());
    m_opacitySlider.SetPos(StoredOpacity());
    ShowNumber(m_opacityEdit, StoredOpacity());

    // The layered style has to be on the window before an opacity can be applied to it.
    ModifyStyleEx(0, WS_EX_LAYERED);
    if (IsTransparencyEnabled())
        ApplyOpacity(StoredOpacity());
    ApplyExpandState();
    // Set last: until then OnMove ignores moves, so those made during creation do not overwrite
    // the saved position.
    m_bInitialised = 1;
    return TRUE;
}

// IsTransparencyEnabled yields the function to call, or null, in which case the window stays as it
// is.
void CDlgAutoMerge::ApplyOpacity(int percent)
{
    if (auto proc = IsTransparencyEnabled())
        proc(m_hWnd, 0, AlphaOf(percent), LWA_ALPHA);
}

// Sets the height and the button's icon from the setting; width and position stay. Without
// settings the window is collapsed.
void CDlgAutoMerge::ApplyExpandState()
{
    const CAppSettings* s = GetAppSettings();
    const bool collapsed = !s || s->AutoMergeSimple;
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), collapsed ? kCollapsedHeight : kExpandedHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_expand.m_hWnd) {
        // The button takes over the icon it is given and destroys it when it is replaced, so it
        // gets a copy and the original survives the next toggle.
        if (HICON icon = collapsed ? m_hCollapsed : m_hExpanded)
            m_expand.SetImage(::CopyIcon(icon), TRUE);
        m_expand.Invalidate();
    }
}

void CDlgAutoMerge::MoveToSavedPosition()
{
    const CAppSettings* s = GetAppSettings();
    if (!s || !m_hWnd)
        return;
    // SetWindowPos sends WM_MOVE before it returns, and with the flag cleared OnMove does not
    // store that move. The old value is put back instead of 1, so a call before the end of
    // OnInitDialog does not switch storing on early.
    const BYTE initialised = m_bInitialised;
    m_bInitialised = 0;
    SetWindowPos(nullptr, s->AutoMergeX, s->AutoMergeY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bInitialised = initialised;
}

// The single answer for both update paths, the idle pass and OnCmdMsg. Play and stop depend only
// on the playing state, so exactly one of them is enabled; the other four need a document.
bool CDlgAutoMerge::IsButtonEnabled(UINT id)
{
    switch (id) {
    case ID_MERGE_PLAY: return m_nPlaying == 0;
    case ID_MERGE_STOP: return m_nPlaying != 0;
    default: break;
    }
    CCodeMergeDoc* doc = m_pOwner ? m_pOwner->GetMergeDoc() : nullptr;
    if (!doc)
        return false;
    switch (id) {
    case ID_GO_NEXT_DIFF: return doc->CanGoNext();
    case ID_GO_PREVIOUS_DIFF: return doc->CanGoPrevious();
    case ID_COMPARE_COPY_TO_LEFT:
    case ID_COMPARE_COPY_TO_RIGHT:
        // The comparison gives the direction: true for a copy to the right, false for one to the
        // left.
        return doc->CanCopyToOtherSide() && doc->CanCopyInDirection(id == ID_COMPARE_COPY_TO_RIGHT);
    default: return false;
    }
}

void CDlgAutoMerge::UpdateToolbarButtons()
{
    // The base pass runs first, so the states set below are the ones that stand.
    CDialogTransparent::OnIdleUpdateCmdUI(0, 0);
    if (!m_toolbar.m_hWnd)
        return;
    for (UINT id : {static_cast<UINT>(ID_MERGE_PLAY), static_cast<UINT>(ID_MERGE_STOP),
                    static_cast<UINT>(ID_GO_NEXT_DIFF), static_cast<UINT>(ID_GO_PREVIOUS_DIFF),
                    static_cast<UINT>(ID_COMPARE_COPY_TO_LEFT), static_cast<UINT>(ID_COMPARE_COPY_TO_RIGHT)})
        m_toolbar.SendMessage(TB_ENABLEBUTTON, id, MAKELPARAM(IsButtonEnabled(id) ? TRUE : FALSE, 0));
}

LRESULT CDlgAutoMerge::OnIdleUpdate(WPARAM, LPARAM)
{
    UpdateToolbarButtons();
    return 0;
}

BOOL CDlgAutoMerge::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The toolbar's own update pass hears the same answers as the idle update above.
    if (nCode == CN_UPDATE_COMMAND_UI && IsToolbarCommand(nID)) {
        // With pHandlerInfo set, the framework only asks whether a handler exists; the answer is
        // yes and nothing is done. The same holds for the commands below.
        if (!pHandlerInfo)
            static_cast<CCmdUI*>(pExtra)->Enable(IsButtonEnabled(nID));
        return TRUE;
    }
    // The jumps and the copies are the frame's commands.
    if (nCode == CN_COMMAND && IsFrameCommand(nID)) {
        // Sent as a plain WM_COMMAND, so the frame handles it like its own menu or toolbar
        // command.
        if (!pHandlerInfo && m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
            m_pOwner->SendMessage(WM_COMMAND, nID, 0);
        return TRUE;
    }
    return CDialogTransparent::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Setting a timer under an ID already in use replaces it, so this both starts and restarts: a
// stored speed of 3 gives 3000 milliseconds, counted from now.
void CDlgAutoMerge::RestartTimer()
{
    if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
        m_pOwner->SetTimer(kTimerId, static_cast<UINT>(StoredSpeed()) * 1000u, nullptr);
}

void CDlgAutoMerge::OnPlay()
{
    // Set before the buttons are updated, as IsButtonEnabled reads it.
    m_nPlaying = 1;
    RestartTimer();
    UpdateToolbarButtons();
}

void CDlgAutoMerge::OnStop()
{
    m_nPlaying = 0;
    if (m_pOwner && ::IsWindow(m_pOwner->m_hWnd))
        m_pOwner->KillTimer(kTimerId);
    UpdateToolbarButtons();
}

// Flips the setting first, because ApplyExpandState reads the state from there.
void CDlgAutoMerge::OnExpand()
{
    if (CAppSettings* s = GetAppSettings())
        s->AutoMergeSimple = s->AutoMergeSimple ? 0 : 1;
    ApplyExpandState();
    SetFocus();
}

// Both sliders report here, and the window handle tells them apart. A message without a scroll bar
// control matches neither.
void CDlgAutoMerge::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    const HWND from = bar ? bar->m_hWnd : nullptr;
    CAppSettings* s = GetAppSettings();
    if (from && from == m_speedSlider.m_hWnd) {
        const int speed = std::clamp(m_speedSlider.GetPos(), static_cast<int>(kMinSpeed), static_cast<int>(kMaxSpeed));
        // Stored before RestartTimer, which takes the interval from the settings. During play a
        // new speed therefore counts from this moment.
        if (s)
            s->AutoMergeTimer = speed;
        ShowNumber(m_speedEdit, speed);
        if (m_nPlaying)
            RestartTimer();
    } else if (from && from == m_opacitySlider.m_hWnd) {
        // Whole division rounds down to steps of ten, so 57 becomes 50, and the limits apply
        // afterwards. SetPos then moves the thumb onto that step.
        int value = m_opacitySlider.GetPos() / 10 * 10;
        value = std::clamp(value, static_cast<int>(kMinOpacity), static_cast<int>(kMaxOpacity));
        if (s)
            s->AutoMergeTransparent = value;
        m_opacitySlider.SetPos(value);
        ShowNumber(m_opacityEdit, value);
        ApplyOpacity(value);
    }
    Default();
}

// A modeless dialog has to be destroyed, not just ended; this leads on to PostNcDestroy.
void CDlgAutoMerge::OnClose() { DestroyWindow(); }

void CDlgAutoMerge::OnMove(int, int)
{
    Default();
    // Skips moves made during creation and by MoveToSavedPosition, so only later ones are stored.
    if (!m_bInitialised)
        return;
    // The message's point is the client area's; the window's own corner is kept.
    CRect rect;
    GetWindowRect(&rect);
    if (CAppSettings* s = GetAppSettings()) {
        s->AutoMergeX = rect.left;
        s->AutoMergeY = rect.top;
    }
}

// Runs once the window is gone. The frame drops its pointer first, then the timer stops so that
// play does not outlive this window. The frame's own window may be gone already, hence the check.
void CDlgAutoMerge::PostNcDestroy()
{
    if (m_pOwner) {
        m_pOwner->ForgetAutoMergeWindow(this);
        if (::IsWindow(m_pOwner->m_hWnd))
            m_pOwner->KillTimer(kTimerId);
    }
    CDialogTransparent::PostNcDestroy();
    // Has to stay last, as no member may be touched after it.
    delete this;
}
