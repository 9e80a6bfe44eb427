// The snapshot editor: a borderless popup lying exactly over the captured pixels, so the
// screen looks frozen under it. In an area capture the user first drags the part to
// keep; then the tools of the tool strip draw annotations, the property strip sets
// their pen, fill, font and opacity, and the result (the capture with the annotations
// burnt in, cropped to the selection) goes to the clipboard and/or an image file whose
// format follows its extension.
#pragma once

#include <memory>

#include "platform/base/Geometry.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "snapshot/DrawObjects.h"

class CAppSettings;

namespace dyvex::snapshot {

class CDlgSnapshotToolbarEdit;
class CDlgSnapshotToolbarProp;

enum SnapshotTool {
    kToolSelect = 1,
    kToolLine = 2,
    kToolArrow = 3,
    kToolRect = 4,
    kToolPolygon = 5,
    kToolEllipse = 6,
    kToolText = 7,
    kToolFreehand = 8,
    kToolCurve = 9,
    kToolErase = 10,
};

// The settings object the tool reads and writes its options in: the application's, or
// one of defaults when none is installed.
CAppSettings& SnapshotOptions();
// Keeps the tool's dialog templates linked in.
void EnsureSnapshotResources();

// Where a strip of the given size goes for a reference rectangle (screen coordinates):
// 'gap' pixels below it and right-aligned with it, above it when the screen ends below,
// and moved inside the screen where it would leave it.
CPoint PlaceStripOnScreen(const CRect& reference, CSize strip, const CRect& screen, int gap);

class CDlgSnapshotPic : public CDialog {
public:
    CDlgSnapshotPic();
    ~CDlgSnapshotPic() override;

    // Creates the hidden editor window and its two strips.
    BOOL CreateEditor(CWnd* parent);

    // Called by the capture dialog for every capture.
    void SetAreaMode(bool area);
    // Takes the bitmap (the editor owns it from now on) and lies over the rectangle
    // (screen coordinates, the 1-pixel frame included), or centres itself without one.
    void SetBitmap(HBITMAP bitmap, const RECT* rect);
    // Shows the editor with the capture and gives it the keyboard.
    void ShowEditor();
    void Cancel();
    void Hide();
    void ClearCapture();

    // Called by the strips.
    void SetTool(int tool);
    int GetTool() const { return m_tool; }
    void ApplyOptionsToCurrent();
    void OnSave();
    // Saves the output image; false (after saying why) when it was not written. The
    // editor hides only after a successful save, so a failure keeps the annotations.
    bool SaveImage(LPCWSTR path);
    // The output to the configured destinations; hides once it reached one of them.
    void Finish();
    void OnOK() override;
    void OnCancel() override;

    // The capture with every committed annotation (without hover markers), cropped to
    // the selection in area mode; null without a capture.
    std::unique_ptr<Gdiplus::Bitmap> ComposeOutput();

    // Read-back of the state, for the capture dialog and the tests.
    bool HasCapture() const { return m_capture != nullptr; }
    bool IsAreaMode() const { return m_areaMode; }
    CRect GetSelection() const { return m_selection; }
    CDrawObject* GetCurrentObject() const { return m_current.get(); }
    CDrawObject* GetHoveredObject() const { return m_hovered; }
    CDrawList& Objects() { return m_objects; }
    CDlgSnapshotToolbarEdit* GetToolStrip() const { return m_toolStrip.get(); }
    CDlgSnapshotToolbarProp* GetPropStrip() const { return m_propStrip.get(); }
    // The last composed screen image (capture, annotations, dimming and crosshair).
    HDC GetFrameDC() const { return m_frameDC.GetSafeHdc(); }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    DECLARE_MESSAGE_MAP()

private:
    void PlaceClientOver(const RECT& inflated);
    Gdiplus::Graphics* ListGraphics() { return m_objects.GetGraphics(); }
    CDrawText* CurrentText() const;
    void ComposeFrame();
    void Redraw();
    void PlaceStrips();
    void DeleteCurrent();
    void Commit();
    void CommitTypedText();
    // A line or shape in progress takes the point as its end and is committed; false
    // when there is none.
    bool EndShapeAt(CPoint point);
    void StartText(CPoint point);
    void MoveCaret();
    void UpdateHover(CPoint point);
    // The text keys the editor takes from the dialog's own keyboard handling.
    bool HandleTextKey(UINT key);
    void ApplyOptions(CDrawObject* object);
    // Saves the composed image; false (after saying why) when it was not written.
    bool SaveComposed(Gdiplus::Bitmap* image, LPCWSTR path);
    bool PutOnClipboard(Gdiplus::Bitmap* image);
    void ReleaseMouse();
    void DropCapturePixels();

    std::unique_ptr<CDlgSnapshotToolbarEdit> m_toolStrip;
    std::unique_ptr<CDlgSnapshotToolbarProp> m_propStrip;
    HBITMAP m_capture = nullptr;
    CSize m_captureSize{0, 0};
    // The composing surface of the screen image, kept between paints so the list's
    // graphics stays valid for hit tests and measuring.
    CDC m_frameDC;
    CBitmap m_frameBitmap;
    CBitmap* m_frameOld = nullptr;
    CDC m_captureDC;
    HGDIOBJ m_captureOld = nullptr;

    CPoint m_mouse{-1, -1};
    CPoint m_dragOrigin{0, 0};
    CPoint m_lastPress{0, 0};
    DWORD m_lastPressTime = 0;
    bool m_dragging = false;
    bool m_handShown = false;
    HCURSOR m_previousCursor = nullptr;
    int m_tool = kToolSelect;
    bool m_areaMode = false;
    CRect m_selection{0, 0, 0, 0};
    bool m_selecting = false;
    std::unique_ptr<CDrawObject> m_current;
    CDrawObject* m_hovered = nullptr;
    CDrawList m_objects;
    bool m_caretMade = false;
    bool m_minimised = false;
    bool m_toolStripWasVisible = false;
    bool m_propStripWasVisible = false;
};

} // namespace dyvex::snapshot
