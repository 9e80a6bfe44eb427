// The snapshot tool's way in: a small modeless dialog from which the user captures
// either one window (press on "Window", drag over any window, including other
// programs' under X11, and release; the window under the pointer is framed in green
// meanwhile) or the whole virtual screen ("Area"). The pixels go to the editor, which
// the dialog creates once and reuses.
#pragma once

#include <memory>

#include "controls/DialogTransparent.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/controls/MFCButton.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace dyvex::snapshot {

class CDlgSnapshotPic;

// An image button whose left press is not its own: it goes on to the parent, so the
// user can press on "Window" and drag away from it.
class CButtonLBtnDown : public CMFCButton {
protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CDlgSnapshot : public CDialogTransparent {
public:
    // An area capture from the shown dialog waits this long after hiding it.
    static constexpr UINT_PTR kAreaCaptureTimer = 1;
    static constexpr UINT kAreaCaptureDelayMs = 150;

    explicit CDlgSnapshot(CWnd* mainFrame);
    ~CDlgSnapshot() override;
    BOOL CreateTool();

    bool IsEditorVisible() const;
    // A Snapshot command while the editor shows: the editor comes back to the front
    // with its capture and annotations, never discarded unasked.
    void BringBackEditor();
    // Captures the whole virtual screen (every monitor, wherever it lies) and opens the
    // editor in area mode.
    void OnArea();
    CDlgSnapshotPic* GetEditor() const { return m_editor.get(); }
    int GetMode() const { return m_mode; }
    HWND GetTarget() const { return m_target; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

protected:
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    void EndPick();
    bool CaptureTarget();
    void OpenEditor();
    void CaptureScreenArea();
    void Highlight(HWND window);

    CWnd* m_mainFrame;
    int m_mode = 0; // 0 idle, 1 picking a window, 2 capturing the screen
    HCURSOR m_captureCursor = nullptr;
    HCURSOR m_previousCursor = nullptr;
    CPen m_highlightPen;
    HWND m_target = nullptr;
    HBITMAP m_captured = nullptr;
    RECT m_captureRect{0, 0, 0, 0};
    std::unique_ptr<CDlgSnapshotPic> m_editor;
    CButtonLBtnDown m_windowButton;
    CMFCButton m_areaButton;
};

// Redraws a window (its parent when it has one) with its frame and children at once,
// which wipes a highlight drawn over it.
void RefreshWindow(HWND window);

// The main frame's Snapshot command: the dialog is made on first use and kept; with
// the editor showing, the editor comes back; with "Don't prompt again." and Shift
// not held, the whole screen is captured at once; otherwise the dialog shows or hides.
void RunSnapshotTool(CWnd* mainFrame);
// Whether the command shows checked: the dialog or the editor is on the screen.
bool IsSnapshotToolShowing();
// The tool's dialog, null before the first Snapshot command.
CDlgSnapshot* GetSnapshotTool();
// Destroys the tool with the main frame.
void CloseSnapshotTool();

} // namespace dyvex::snapshot
