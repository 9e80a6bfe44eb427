/*
 * Captures screen pixels, either of one window the user points at or of the whole virtual screen,
 * and hands them to the editor. Picking a window runs from a button press through mouse moves to
 * the release, with m_mode at 1; an area capture sets m_mode to 2 and may first wait on a timer.
 * Both paths fill m_captured and m_captureRect and meet in OpenEditor, which still reads m_mode,
 * so the mode is reset after that call and not before. One dialog object, held in a function-local
 * static, serves the free functions at the end.
 */
#include "snapshot/SnapshotDialog.h"

#include <utility>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/ui/IconHelpers.h"
#include "snapshot/SnapshotEditor.h"

namespace dyvex::snapshot {

namespace {

constexpr COLORREF kHighlightColour = RGB(34, 177, 76);
constexpr int kHighlightWidth = 5;

std::unique_ptr<CDlgSnapshot>& Tool()
{
    static std::unique_ptr<CDlgSnapshot> tool;
    return tool;
}

} // namespace

BEGIN_MESSAGE_MAP(CButtonLBtnDown, CMFCButton)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CButtonLBtnDown::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The base handler is not called, which leaves the mouse capture for the dialog to take. The
    // point stays in the button's coordinates; the dialog's handler reads neither argument.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void RefreshWindow(HWND window)
{
    // OnMouseMove relies on this test: for the first window of a pick there is no earlier target
    // to wipe.
    if (!window)
        return;
    HWND which = ::GetParent(window) ? ::GetParent(window) : window;
    ::InvalidateRect(which, nullptr, TRUE);
    ::UpdateWindow(which);
    ::RedrawWindow(which, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE | RDW_UPDATENOW);
}

BEGIN_MESSAGE_MAP(CDlgSnapshot, CDialogTransparent)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgSnapshot::CDlgSnapshot(CWnd* mainFrame) : CDialogTransparent(IDD_SNAPSHOT, mainFrame), m_mainFrame(mainFrame)
{
    m_highlightPen.CreatePen(PS_SOLID, kHighlightWidth, kHighlightColour);
}

CDlgSnapshot::~CDlgSnapshot()
{
    m_editor.reset();
    // Non-null only between a capture and its handover in OpenEditor; after that the editor frees
    // the bitmap.
    if (m_captured)
        ::DeleteObject(m_captured);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgSnapshot::CreateTool()
{
    EnsureSnapshotResources();
    return Create(IDD_SNAPSHOT, m_mainFrame);
}

BOOL CDlgSnapshot::OnInitDialog()
{
    CDialogTransparent::OnInitDialog();
    // Subclassing routes the control's messages through the member object; without it
    // CButtonLBtnDown would not see the press it has to forward.
    m_windowButton.SubclassDlgItem(IDC_SNAPSHOT_WINDOW, this);
    m_areaButton.SubclassDlgItem(IDC_SNAPSHOT_AREA, this);
    const std::pair<CMFCButton*, UINT> icons[] = {{&m_windowButton, IDI_SNAPSHOT_WINDOW},
                                                  {&m_areaButton, IDI_SNAPSHOT_AREA}};
    for (const auto& [button, icon] : icons) {
        button->m_nFlatStyle = CMFCButton::BUTTONSTYLE_SEMIFLAT;
        // Without its picture a button keeps its caption, so it is never blank.
        if (HICON picture = LoadIconResource(icon, 24, 24)) {
            button->SetImage(picture);
            button->SetWindowText(L"");
        }
    }
    m_windowButton.SetTooltip(L"Hold it to capture an application window or bar");
    m_areaButton.SetTooltip(L"Push it to capture a part or the whole screen");
    CheckDlgButton(IDC_DONT_PROMPT, SnapshotOptions().SnapshotDontPrompt ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

BOOL CDlgSnapshot::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The "Window" button has no case here because its press is forwarded as a mouse message and
    // starts a pick in OnLButtonDown.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SNAPSHOT_AREA:
            OnArea();
            return TRUE;
        case IDC_DONT_PROMPT:
            SnapshotOptions().SnapshotDontPrompt = IsDlgButtonChecked(IDC_DONT_PROMPT) == BST_CHECKED;
            return TRUE;
        default:
            break;
        }
    }
    return CDialogTransparent::OnCommand(wParam, lParam);
}

void CDlgSnapshot::OnCancel()
{
    // Resetting the mode also calls off an area capture still waiting on its timer, since OnTimer
    // captures only in mode 2. The window is hidden rather than destroyed, so the dialog and its
    // editor can be used again.
    if (m_mode != 0)
        EndPick();
    ShowWindow(SW_HIDE);
}

bool CDlgSnapshot::IsEditorVisible() const { return m_editor && m_editor->GetSafeHwnd() && m_editor->IsWindowVisible(); }

void CDlgSnapshot::BringBackEditor()
{
    if (!IsEditorVisible())
        return;
    // A minimised window still counts as visible, so the editor may need restoring before it is
    // raised.
    m_editor->ShowWindow(SW_RESTORE);
    m_editor->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    m_editor->ShowEditor();
}

// ---- Picking a window ---------------------------------------------------------------------

void CDlgSnapshot::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_mode = 1;
    m_target = nullptr;
    // With the mouse captured, moves and the release arrive here although the pointer is over
    // other windows.
    SetCapture();
    ShowWindow(SW_HIDE);
    if (!m_captureCursor)
        m_captureCursor = ::LoadCursor(nullptr, IDC_CROSS);
    m_previousCursor = ::SetCursor(m_captureCursor);
}

void CDlgSnapshot::Highlight(HWND window)
{
    CRect rect;
    if (!::GetWindowRect(window, &rect))
        return;
    // The window DC covers the frame and title bar too, with its origin at the window's top left
    // corner, so the rectangle starts at 0, 0 whatever the screen position.
    HDC hdc = ::GetWindowDC(window);
    if (!hdc)
        return;
    HGDIOBJ oldPen = ::SelectObject(hdc, m_highlightPen.GetSafeHandle());
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(HOLLOW_BRUSH));
    CDC::FromHandle(hdc)->Rectangle(0, 0, rect.Width(), rect.Height());
    ::SelectObject(hdc, oldPen);
    ::SelectObject(hdc, oldBrush);
    ::ReleaseDC(window, hdc);
}

void CDlgSnapshot::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_mode != 1)
        return;
    CPoint screen = point;
    ClientToScreen(&screen);
    HWND under = ::WindowFromPoint(screen);
    // Staying on the same window changes nothing, which avoids flicker. Over the tool's own
    // windows the last target is kept.
    if (!under || !::IsWindow(under) || under == m_target || under == m_hWnd || ::IsChild(m_hWnd, under))
        return;
    // The old frame is wiped first. The new target is then repainted before it is framed, because
    // a repaint still pending would erase the frame again.
    RefreshWindow(m_target);
    m_target = under;
    RefreshWindow(m_target);
    Highlight(m_target);
}

void CDlgSnapshot::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_mode == 0)
        return;
    // A release before any target was found captures nothing and just ends the pick.
    if (CaptureTarget())
        OpenEditor();
    EndPick();
}

void CDlgSnapshot::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_ESCAPE && m_mode != 0) {
        // This has to come before EndPick, which clears m_target and with it the knowledge of
        // which window carries the frame.
        RefreshWindow(m_target);
        EndPick();
    }
}

void CDlgSnapshot::EndPick()
{
    m_mode = 0;
    m_target = nullptr;
    if (GetCapture() == this)
        ReleaseCapture();
    if (m_previousCursor)
        ::SetCursor(m_previousCursor);
    m_previousCursor = nullptr;
}

bool CDlgSnapshot::CaptureTarget()
{
    if (!m_target)
        return false;
    CRect rect;
    if (!::GetWindowRect(m_target, &rect))
        return false;
    // The highlight must not be part of the picture.
    RefreshWindow(m_target);
    if (m_captured)
        ::DeleteObject(m_captured);
    m_captured = dyvex::ui::CaptureScreen(&rect);
    // The editor takes this extra pixel off again when it places itself: a window at
    // (100,100)-(500,400) is passed on as (99,99)-(501,401).
    rect.InflateRect(1, 1);
    m_captureRect = rect;
    return true;
}

void CDlgSnapshot::OnArea()
{
    m_mode = 2;
    const bool wasShown = IsWindowVisible() != FALSE;
    ShowWindow(SW_HIDE);
    // With the dialog already hidden there is nothing to wait for, as when RunSnapshotTool
    // captures without prompting.
    if (!wasShown) {
        CaptureScreenArea();
        return;
    }
    // The dialog the user just clicked is still on the screen until the windows under
    // it have drawn themselves again, which the display asks of them only once it has
    // taken the dialog away: the capture waits a moment for that.
    SetTimer(kAreaCaptureTimer, kAreaCaptureDelayMs, nullptr);
}

void CDlgSnapshot::OnTimer(UINT_PTR id)
{
    if (id != kAreaCaptureTimer)
        return;
    // Timers repeat until killed; this one is wanted once per capture.
    KillTimer(kAreaCaptureTimer);
    if (m_mode == 2 && !IsWindowVisible())
        CaptureScreenArea();
    else if (m_mode == 2)
        m_mode = 0;  // shown again meanwhile: the user wants the dialog, not a capture
}

void CDlgSnapshot::CaptureScreenArea()
{
    // From the virtual screen's own origin, so monitors left of or above the primary
    // one are part of the capture and the editor lies over all of them.
    CRect screen(::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN), 0, 0);
    // With a 1920x1080 primary monitor and an equal one to its left, the origin is (-1920,0) and
    // the size 3840x1080, which gives (-1920,0)-(1920,1080).
    screen.right = screen.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    screen.bottom = screen.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (m_captured)
        ::DeleteObject(m_captured);
    m_captured = dyvex::ui::CaptureScreen(&screen);
    screen.InflateRect(1, 1);
    m_captureRect = screen;
    OpenEditor();
    m_mode = 0;
}

void CDlgSnapshot::OpenEditor()
{
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    if (!m_editor) {
        m_editor = std::make_unique<CDlgSnapshotPic>();
        m_editor->CreateEditor(m_mainFrame);
    }
    // The mode goes first: SetBitmap uses it to decide whether the tool strip shows and what the
    // strips are placed against.
    m_editor->SetAreaMode(m_mode == 2);
    m_editor->SetBitmap(m_captured, &m_captureRect);
    m_captured = nullptr; // the editor owns it now
    m_editor->ShowEditor();
    ::SetCursor(old);
}

// ---- The main frame's command -------------------------------------------------------------

CDlgSnapshot* GetSnapshotTool() { return Tool().get(); }

bool IsSnapshotToolShowing()
{
    const CDlgSnapshot* tool = Tool().get();
    return tool && ((tool->GetSafeHwnd() && tool->IsWindowVisible()) || tool->IsEditorVisible());
}

void CloseSnapshotTool() { Tool().reset(); }

void RunSnapshotTool(CWnd* mainFrame)
{
    std::unique_ptr<CDlgSnapshot>& tool = Tool();
    if (!tool) {
        tool = std::make_unique<CDlgSnapshot>(mainFrame);
        // A failed creation leaves the holder empty, so the next command tries again from the
        // start.
        if (!tool->CreateTool()) {
            tool.reset();
            return;
        }
        if (mainFrame && mainFrame->GetSafeHwnd()) {
            CRect frame, dialog;
            mainFrame->GetWindowRect(&frame);
            tool->GetWindowRect(&dialog);
            tool->SetWindowPos(nullptr, frame.CenterPoint().x - dialog.Width() / 2,
                               frame.CenterPoint().y - dialog.Height() / 2, 0, 0,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (tool->IsEditorVisible()) {
        tool->BringBackEditor();
        return;
    }
    // The high bit of GetKeyState means the key is down. Holding Shift brings the dialog up
    // despite the "don't prompt" setting, which is the way to untick it.
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (SnapshotOptions().SnapshotDontPrompt && !shift) {
        tool->OnArea();
        return;
    }
    tool->ShowWindow(tool->IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

} // namespace dyvex::snapshot
