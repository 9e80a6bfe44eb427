/*
 * Shows a capture as a frozen picture, lets the user draw over it, and delivers the result to a
 * file or the clipboard. A capture arrives through SetAreaMode, SetBitmap and ShowEditor, in that
 * order. The shape being drawn is owned by m_current until Commit passes it to m_objects;
 * m_hovered merely points into that list and must be cleared before its object is deleted.
 * Painting layers everything on an off-screen frame, while ComposeOutput builds the delivered
 * image separately, without dimming, crosshair or unfinished shapes.
 */
#include "snapshot/SnapshotEditor.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/base/MessageMap.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/shell/Clipboard.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/BitmapHelpers.h"
#include "snapshot/SnapshotStrips.h"

using namespace Gdiplus;

namespace dyvex::snapshot {

namespace {

// The dimming over everything outside the kept area, and the frame, label and
// crosshair drawn over the capture.
constexpr ARGB kDimColour = 0x1E000000;   // ARGB(30, 0, 0, 0)
constexpr ARGB kGuideColour = 0x50000000; // ARGB(80, 0, 0, 0)
constexpr ARGB kLabelText = 0x64FFFFFF;   // ARGB(100, 255, 255, 255)
constexpr int kStripGap = 5;
// Side of the square around the pointer used for hit tests, so thin lines can be caught without
// hitting them exactly.
constexpr int kProbe = 10;
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

// Centres the window on the virtual screen, all monitors together. With an origin of -1920, a
// width of 3840 and a window 800 wide, x is -1920 + 1520 = -400.
void CentreOnWorkArea(CWnd* wnd)
{
    CRect r;
    wnd->GetWindowRect(&r);
    const int x = ::GetSystemMetrics(SM_XVIRTUALSCREEN) + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - r.Width()) / 2;
    const int y = ::GetSystemMetrics(SM_YVIRTUALSCREEN) + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - r.Height()) / 2;
    wnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Gives the upper-case format name used to look up the encoder: "shot.png" gives "PNG" and
// "shot.jpg" gives "JPEG". A path without a dot gives an empty string.
CString FormatOfPath(LPCWSTR path)
{
    CString p(path);
    const int dot = p.ReverseFind(L'.');
    if (dot < 0)
        return CString();
    CString format = p.Mid(dot + 1);
    format.MakeUpper();
    if (format == L"JPG")
        format = L"JPEG";
    return format;
}

} // namespace

CAppSettings& SnapshotOptions()
{
    // The defaults stand in while there are no application settings. They are static, so the
    // returned reference stays valid and changes last as long as the program runs.
    if (CAppSettings* settings = GetAppSettings())
        return *settings;
    static CAppSettings defaults(nullptr);
    return defaults;
}

BEGIN_MESSAGE_MAP(CDlgSnapshotPic, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONUP()
ON_WM_CHAR()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_SETCURSOR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CDlgSnapshotPic::CDlgSnapshotPic() : CDialog(IDD_SNAPSHOT_EDITOR, nullptr) { EnsureSnapshotResources(); }

CDlgSnapshotPic::~CDlgSnapshotPic()
{
    // Shapes, strips and capture go while the editor's window still exists. Putting the old bitmap
    // back into m_frameDC frees m_frameBitmap from the DC, since GDI does not delete a bitmap that
    // is still selected.
    m_current.reset();
    m_objects.DeleteAll();
    m_toolStrip.reset();
    m_propStrip.reset();
    ClearCapture();
    if (m_frameOld)
        m_frameDC.SelectObject(m_frameOld);
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDlgSnapshotPic::CreateEditor(CWnd* parent)
{
    m_pParentWnd = parent;
    return Create(IDD_SNAPSHOT_EDITOR, parent);
}

BOOL CDlgSnapshotPic::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_toolStrip = std::make_unique<CDlgSnapshotToolbarEdit>(this);
    m_toolStrip->CreateStrip(this);
    m_propStrip = std::make_unique<CDlgSnapshotToolbarProp>(this);
    m_propStrip->CreateStrip(this);
    return TRUE;
}

// ---- Capture in, capture out ------------------------------------------------------------

void CDlgSnapshotPic::SetAreaMode(bool area)
{
    // In area mode the tool strip stays hidden until OnLButtonUp has a finished selection. The old
    // selection is cleared so that the next press starts a new one.
    m_areaMode = area;
    if (m_toolStrip && m_toolStrip->GetSafeHwnd())
        m_toolStrip->ShowWindow(area ? SW_HIDE : SW_SHOWNOACTIVATE);
    if (m_propStrip && m_propStrip->GetSafeHwnd())
        m_propStrip->ShowWindow(SW_HIDE);
    m_selection.SetRectEmpty();
    m_selecting = false;
}

// Takes ownership of the bitmap and discards the previous capture with its annotations. The
// rectangle is in screen coordinates and one pixel larger on every side; null centres the window
// instead.
void CDlgSnapshotPic::SetBitmap(HBITMAP bitmap, const RECT* rect)
{
    DeleteCurrent();
    m_hovered = nullptr;
    m_objects.DeleteAll();
    // This must run before the new handle is stored, because it deletes whatever m_capture holds.
    ClearCapture();
    m_capture = bitmap;
    if (m_capture) {
        BITMAP info{};
        ::GetObjectW(m_capture, sizeof(info), &info);
        m_captureSize = CSize(info.bmWidth, info.bmHeight);
        m_captureDC.CreateCompatibleDC(nullptr);
        m_captureOld = ::SelectObject(m_captureDC.GetSafeHdc(), m_capture);
        // The composing surface is made once per capture and kept: its graphics serves
        // hit tests and text measuring between paints.
        if (m_frameOld)
            m_frameDC.SelectObject(m_frameOld);
        m_frameOld = nullptr;
        // The frame bitmap can be deleted now that the DC's original bitmap has been selected
        // back.
        m_frameBitmap.DeleteObject();
        if (!m_frameDC.GetSafeHdc())
            m_frameDC.CreateCompatibleDC(nullptr);
        m_frameBitmap.CreateBitmap(m_captureSize.cx, m_captureSize.cy, 1, 32, nullptr);
        m_frameOld = m_frameDC.SelectObject(&m_frameBitmap);
    }
    if (GetSafeHwnd()) {
        if (rect)
            PlaceClientOver(*rect);
        else
            CentreOnWorkArea(this);
        // The strip is shown before PlaceStrips, which hides the property strip and stops early
        // when the tool strip is not visible.
        if (!m_areaMode && m_toolStrip && m_toolStrip->GetSafeHwnd())
            m_toolStrip->ShowWindow(SW_SHOWNOACTIVATE);
        PlaceStrips();
    }
    ComposeFrame();
    Redraw();
}

void CDlgSnapshotPic::PlaceClientOver(const RECT& inflated)
{
    // The capture's rectangle comes one pixel larger on every side, for a window with a
    // 1-pixel border; the client area, where the capture is drawn, must cover exactly
    // the captured pixels whatever border this window really has, or the frozen screen
    // would move under the user.
    CRect captured(inflated);
    // Undoes the caller's one-pixel inflation: (99,99)-(501,401) becomes (100,100)-(500,400)
    // again.
    captured.DeflateRect(1, 1);
    // The border widths can only be measured on the placed window, so it is first laid exactly
    // over the capture and then enlarged by what the borders take. For a 400x300 capture at
    // (100,100) and borders of 1, the second call gives 402x302 at (99,99).
    SetWindowPos(nullptr, captured.left, captured.top, captured.Width(), captured.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    const int left = client.left - window.left, top = client.top - window.top;
    const int right = window.right - client.right, bottom = window.bottom - client.bottom;
    if (left || top || right || bottom)
        SetWindowPos(nullptr, captured.left - left, captured.top - top, captured.Width() + left + right,
                     captured.Height() + top + bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDlgSnapshotPic::ShowEditor()
{
    ShowWindow(SW_SHOW);
    PlaceStrips();
    SetFocus();
    Invalidate(FALSE);
}

// Frees the capture but leaves the annotations alone. The bitmap is deselected before it is
// deleted, and all handles are nulled, so a repeated call does nothing.
void CDlgSnapshotPic::DropCapturePixels()
{
    if (m_captureDC.GetSafeHdc()) {
        ::SelectObject(m_captureDC.GetSafeHdc(), m_captureOld);
        m_captureDC.DeleteDC();
    }
    m_captureOld = nullptr;
    if (m_capture)
        ::DeleteObject(m_capture);
    m_capture = nullptr;
}

void CDlgSnapshotPic::ClearCapture()
{
    m_hovered = nullptr;
    m_objects.DeleteAll();
    DropCapturePixels();
}

// Unlike Hide alone, this also throws away the committed annotations.
void CDlgSnapshotPic::Cancel()
{
    ClearCapture();
    Hide();
}

void CDlgSnapshotPic::Hide()
{
    if (m_toolStrip && m_toolStrip->GetSafeHwnd())
        m_toolStrip->SelectDefaultTool();
    else
        SetTool(kToolSelect);
    // Needed in addition to the tool change, since SetTool returns early, without dropping the
    // current shape, when the tool is already selected.
    DeleteCurrent();
    if (m_toolStrip && m_toolStrip->GetSafeHwnd())
        m_toolStrip->ShowWindow(SW_HIDE);
    if (m_propStrip && m_propStrip->GetSafeHwnd())
        m_propStrip->ShowWindow(SW_HIDE);
    if (GetSafeHwnd())
        ShowWindow(SW_HIDE);
    // The capture goes; the committed objects stay until the next capture arrives.
    DropCapturePixels();
}

// Draws the committed objects onto a copy of the capture and, in area mode, cuts out the
// selection. It returns null without a capture. Objects still in m_current are left out, which is
// why callers run CommitTypedText first.
std::unique_ptr<Bitmap> CDlgSnapshotPic::ComposeOutput()
{
    if (!m_capture)
        return nullptr;
    auto whole = std::make_unique<Bitmap>(m_capture, nullptr);
    {
        // The inner block ends this Graphics before the bitmap is returned or used as the source
        // of the crop.
        Graphics g(whole.get());
        g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        g.SetSmoothingMode(SmoothingModeHighQuality);
        // The hover marker belongs to the screen, never to the output.
        m_objects.DrawAllOn(&g, true);
    }
    if (!m_areaMode || m_selection.IsRectEmpty())
        return whole;
    // A selection of (200,150)-(500,350) gives a 300x200 image whose top left pixel comes from
    // (200,150). With an empty selection the whole capture was returned above.
    auto part = std::make_unique<Bitmap>(m_selection.Width(), m_selection.Height());
    Graphics g(part.get());
    g.DrawImage(whole.get(), Rect(0, 0, m_selection.Width(), m_selection.Height()), m_selection.left,
                m_selection.top, m_selection.Width(), m_selection.Height(), UnitPixel);
    return part;
}

// Tells the user about each failure itself, so callers need only the result. The format comes from
// the file name's extension and is checked before the image.
bool CDlgSnapshotPic::SaveComposed(Bitmap* image, LPCWSTR path)
{
    CLSID clsid{};
    if (!GetEncoderClsid(FormatOfPath(path), &clsid)) {
        AfxMessageBox(L"Cannot identify the format.", MB_OK);
        return false;
    }
    if (!image) {
        AfxMessageBox(L"No bitmap to save.", MB_OK);
        return false;
    }
    // The encoder writes to a private file and renames it over the target, so a
    // failure leaves any old file as it was.
    if (image->Save(path, &clsid, nullptr) != Ok) {
        AfxMessageBox(L"Fail to save file.", MB_OK);
        return false;
    }
    return true;
}

bool CDlgSnapshotPic::SaveImage(LPCWSTR path)
{
    CommitTypedText();
    std::unique_ptr<Bitmap> image = ComposeOutput();
    if (!SaveComposed(image.get(), path))
        return false; // the editor stays with its capture and annotations
    image.reset();
    Hide();
    return true;
}

void CDlgSnapshotPic::OnSave()
{
    CFileDialog dialog(FALSE, L"bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"Bitmap File(*.bmp)|*.bmp|JPEG file(*.jpg)|*.jpg|PNG file(*.png)|*.png||", this);
    // It opens where OK puts the snapshots, not in whatever folder the program was
    // started from.
    const CString folder = SnapshotOptions().SavingPath;
    if (!folder.IsEmpty())
        dialog.m_ofn.lpstrInitialDir = folder.GetString();
    // Only a raw pointer to the folder text was stored in m_ofn, so the string must stay alive
    // until DoModal returns. Cancelling the dialog leaves the editor as it is.
    if (dialog.DoModal() == IDOK)
        SaveImage(dialog.GetPathName());
}

// GetHBITMAP creates a new bitmap that belongs to this function until SetClipboardData succeeds,
// so each failure after that point deletes it. White is the background colour passed for
// transparent pixels.
bool CDlgSnapshotPic::PutOnClipboard(Bitmap* image)
{
    HBITMAP handle = nullptr;
    if (!image || image->GetHBITMAP(Color(255, 255, 255, 255), &handle) != Ok || !handle)
        return false;
    if (!::OpenClipboard(nullptr)) {
        ::DeleteObject(handle);
        return false;
    }
    ::EmptyClipboard();
    // The clipboard owns the bitmap from here.
    const bool placed = ::SetClipboardData(CF_BITMAP, handle) != nullptr;
    if (!placed)
        ::DeleteObject(handle);
    ::CloseClipboard();
    return placed;
}

static void MakeFolderAndParents(const CString& folder)
{
    // The snapshot folder is the user's choice, or the desktop folder, which a new
    // account may not have yet: it is made rather than failing every save. Where it
    // cannot be made the save says so.
    std::error_code error;
    // With an error code argument a file system failure is not thrown; a folder that already
    // exists is no failure.
    std::filesystem::create_directories(std::filesystem::path(dyvex::PathToNative(folder)), error);
}

// Delivers to each destination enabled in the settings, and one success is enough: if the file
// fails but the clipboard works, the editor hides. With both switched off nothing was tried, and
// it hides as well.
void CDlgSnapshotPic::Finish()
{
    CommitTypedText();
    CAppSettings& options = SnapshotOptions();
    std::unique_ptr<Bitmap> image = ComposeOutput();
    bool delivered = false;
    bool tried = false;
    if (options.SavingFile) {
        tried = true;
        MakeFolderAndParents(options.SavingPath);
        const CString path = BuildTimeStampedFilePath(options.SavingPath, options.SavingFileName,
                                                      options.SavingFileNameExt);
        delivered = SaveComposed(image.get(), path);
    }
    if (options.SavingClipbox && image) {
        tried = true;
        if (PutOnClipboard(image.get())) {
            delivered = true;
            // The pointer refers to an object that DeleteAll is about to destroy.
            m_hovered = nullptr;
            m_objects.DeleteAll();
        }
    }
    // Hide once the image reached a destination; a failure keeps the work on screen.
    if (delivered || !tried)
        Hide();
}

void CDlgSnapshotPic::OnOK()
{
    // Enter never closes the editor: in a text it starts a new line.
    CDrawText* text = CurrentText();
    if (!text || m_tool != kToolText)
        return;
    // The text's area is invalidated before and after the insertion, so that both its old and its
    // new extent are repainted.
    text->InvalidateOwnArea(m_hWnd, ListGraphics());
    text->InsertChar(L'\n', ListGraphics());
    MoveCaret();
    text->InvalidateOwnArea(m_hWnd, ListGraphics());
}

void CDlgSnapshotPic::OnCancel()
{
    // Escape works in two steps: the first drops the shape or text in progress, and with nothing
    // in progress it discards the capture and closes.
    if (m_current) {
        DeleteCurrent();
        Invalidate(FALSE);
        return;
    }
    Cancel();
}

// ---- Tools and options ------------------------------------------------------------------

void CDlgSnapshotPic::SetTool(int tool)
{
    if (tool == m_tool)
        return;
    // An unfinished shape belongs to the old tool and is dropped, including a text that has not
    // been committed. Mouse handlers rely on this when they cast m_current according to m_tool.
    DeleteCurrent();
    m_tool = tool;
    m_lastPressTime = 0; // a press before the change never pairs with one after it
    // Hovering serves the select and erase tools; under the others a marked object would stay
    // marked, as UpdateHover no longer runs its hit test.
    if (m_hovered && tool != kToolSelect && tool != kToolErase) {
        m_hovered->SetSelected(false);
        m_hovered = nullptr;
    }
    PlaceStrips();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CDlgSnapshotPic::ApplyOptions(CDrawObject* object)
{
    CAppSettings& options = SnapshotOptions();
    object->SetPen(options.SnapshotTransparent, static_cast<COLORREF>(options.SnapshotLineColor),
                   static_cast<float>(options.SnapshotLineWidth));
    object->SetFillColor(static_cast<COLORREF>(options.SnapshotFillColor));
    object->SetFill(options.SnapshotFilled != 0);
    object->SetOutline(options.SnapshotLine != 0);
    if (auto* text = dynamic_cast<CDrawText*>(object)) {
        text->SetFont(options.SnapshotFontName, options.SnapshotFontSize);
        text->SetTextColor(static_cast<COLORREF>(options.SnapshotTextColor));
    }
}

void CDlgSnapshotPic::ApplyOptionsToCurrent()
{
    // The range test depends on the drawing tools having consecutive values from kToolLine to
    // kToolCurve. Committed objects keep the options they were drawn with.
    if (m_tool < kToolLine || m_tool > kToolCurve || !m_current)
        return;
    ApplyOptions(m_current.get());
    if (CDrawText* text = CurrentText()) {
        // A new font or size moves the caret's place within the text, so it is recomputed before
        // the caret is moved.
        text->UpdateCaretPixel(ListGraphics());
        MoveCaret();
    }
    Invalidate(FALSE);
}

// Null both when nothing is in progress and when the object in progress is not a text.
CDrawText* CDlgSnapshotPic::CurrentText() const { return dynamic_cast<CDrawText*>(m_current.get()); }

void CDlgSnapshotPic::ReleaseMouse()
{
    if (GetCapture() == this)
        ReleaseCapture();
}

void CDlgSnapshotPic::DeleteCurrent()
{
    if (!m_current)
        return;
    // This test needs m_current, so the caret is destroyed before the object is.
    if (CurrentText() && m_caretMade) {
        ::DestroyCaret();
        m_caretMade = false;
    }
    ReleaseMouse();
    m_current.reset();
}

// Finishes the line, rectangle or ellipse in progress at the point and commits it. False means
// there was none, which OnLButtonDown takes as the sign to start a new one and OnLButtonUp
// ignores.
bool CDlgSnapshotPic::EndShapeAt(CPoint point)
{
    if (auto* line = dynamic_cast<CDrawLine*>(m_current.get()))
        line->SetEnds(nullptr, &point);
    else if (auto* rect = dynamic_cast<CDrawRect*>(m_current.get()))
        rect->SetCorners(nullptr, &point, ShiftDown());
    else
        return false;
    Commit();
    return true;
}

void CDlgSnapshotPic::Commit()
{
    if (CDrawText* text = CurrentText())
        text->EndEditing();
    // Ownership moves to the list and m_current becomes null. Callers check that there is an
    // object before they get here.
    m_objects.Add(m_current.release());
    ReleaseMouse();
}

void CDlgSnapshotPic::CommitTypedText()
{
    // A text still being typed is what the user sees on the capture: OK or Save keeps
    // it, where dropping it would lose words typed a moment before. Shapes and lines in
    // progress exist only during a drag, and a polygon's rubber band is not the user's.
    CDrawText* text = CurrentText();
    if (!text)
        return;
    // An empty text would be an invisible object in the list, so it is deleted instead.
    if (text->IsEmpty()) {
        DeleteCurrent();
        return;
    }
    if (m_caretMade) {
        ::DestroyCaret();
        m_caretMade = false;
    }
    Commit();
}

// ---- Painting -----------------------------------------------------------------------------

void CDlgSnapshotPic::ComposeFrame()
{
    if (!m_capture || !m_frameDC.GetSafeHdc())
        return;
    const int w = m_captureSize.cx;
    const int h = m_captureSize.cy;
    // The layers go from bottom to top: capture, committed objects, object in progress, dimming
    // with the selection's frame and label, crosshair. Copying the capture first also wipes
    // everything left from the last frame.
    m_frameDC.BitBlt(0, 0, w, h, &m_captureDC, 0, 0, SRCCOPY);
    m_objects.DrawAll(m_frameDC.GetSafeHdc());
    Graphics* g = ListGraphics();
    if (!g)
        return;
    if (m_current)
        m_current->Draw(g);
    if (m_areaMode) {
        SolidBrush dim{Color(kDimColour)};
        // Before an area is chosen the whole capture is dimmed; afterwards just the part outside
        // it is, so the kept pixels show in their true colours.
        if (m_selection.IsRectEmpty()) {
            g->FillRectangle(&dim, 0, 0, w, h);
        } else {
            CRect sel = m_selection;
            Region outside(Rect(0, 0, w, h));
            outside.Exclude(Rect(sel.left, sel.top, sel.Width(), sel.Height()));
            g->FillRegion(&dim, &outside);
            Pen frame(Color(kGuideColour), 1.0f);
            g->DrawRectangle(&frame, sel.left, sel.top, sel.Width(), sel.Height());
            CString label;
            label.Format(L" (%d * %d)", sel.Width(), sel.Height());
            Font font(L"Arial", 10.0f, FontStyleRegular, UnitPoint);
            RectF box;
            g->MeasureString(label, label.GetLength(), &font, PointF(0, 0), nullptr, &box);
            // The size label sits above the selection's top left corner: with a top of 200 and a
            // text 16 high, it starts at 200 - 16 - 5 = 179.
            const REAL top = static_cast<REAL>(sel.top) - box.Height - kStripGap;
            SolidBrush back{Color(kGuideColour)};
            g->FillRectangle(&back, RectF(static_cast<REAL>(sel.left), top, box.Width, box.Height));
            SolidBrush ink{Color(kLabelText)};
            g->DrawString(label, label.GetLength(), &font, PointF(static_cast<REAL>(sel.left), top), &ink);
        }
    }
    // A negative mouse coordinate leaves the crosshair out.
    if (m_mouse.x >= 0 && m_mouse.y >= 0) {
        Pen cross(Color(kGuideColour), 1.0f);
        g->DrawLine(&cross, 0, static_cast<INT>(m_mouse.y), w, static_cast<INT>(m_mouse.y));
        g->DrawLine(&cross, static_cast<INT>(m_mouse.x), 0, static_cast<INT>(m_mouse.x), h);
    }
}

void CDlgSnapshotPic::OnPaint()
{
    // The paint DC is created even when there is nothing to draw, because it validates the window;
    // otherwise WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_capture)
        return;
    ComposeFrame();
    dc.BitBlt(0, 0, m_captureSize.cx, m_captureSize.cy, &m_frameDC, 0, 0, SRCCOPY);
}

// Claims the background is erased, since OnPaint copies a complete frame over it and clearing
// first would flicker.
BOOL CDlgSnapshotPic::OnEraseBkgnd(CDC*) { return TRUE; }

void CDlgSnapshotPic::Redraw()
{
    if (!GetSafeHwnd())
        return;
    // UpdateWindow paints at once instead of waiting for the queue to empty, so the crosshair and
    // rubber bands keep up with the mouse.
    Invalidate(FALSE);
    UpdateWindow();
}

// ---- Strips -------------------------------------------------------------------------------

CPoint PlaceStripOnScreen(const CRect& reference, CSize strip, const CRect& screen, int gap)
{
    // Right-aligned with the reference and below it; above it where the screen ends
    // below, and within the screen whatever the room, so every button can be reached.
    CPoint at(reference.right - strip.cx, reference.bottom + gap);
    // Take a screen of 1920x1080, a reference of (100,100)-(500,1070), a strip of 200x30 and a gap
    // of 5. Below, the strip would end at 1105, past 1080; above it starts at 65, which fits, so y
    // becomes 65.
    if (at.y + strip.cy > screen.bottom && reference.top - gap - strip.cy >= screen.top)
        at.y = reference.top - gap - strip.cy;
    // A reference filling that screen leaves no room on either side, and y is pulled back from
    // 1085 to 1050, over the reference. The outer max lets the left and top edges win if the strip
    // is larger than the screen.
    at.x = std::max(static_cast<int>(screen.left), std::min(at.x, static_cast<int>(screen.right) - strip.cx));
    at.y = std::max(static_cast<int>(screen.top), std::min(at.y, static_cast<int>(screen.bottom) - strip.cy));
    return at;
}

// Places the tool strip against the selection or the window, and the property strip against the
// tool strip. It does nothing until both strips exist, as OnMove can arrive during creation.
void CDlgSnapshotPic::PlaceStrips()
{
    if (!GetSafeHwnd() || !m_toolStrip || !m_toolStrip->GetSafeHwnd() || !m_propStrip ||
        !m_propStrip->GetSafeHwnd())
        return;
    CRect reference;
    if (m_areaMode) {
        // The selection is in client coordinates, while the strips are placed in screen
        // coordinates.
        reference = m_selection;
        ClientToScreen(&reference);
    } else {
        GetWindowRect(&reference);
    }
    const int sx = ::GetSystemMetrics(SM_XVIRTUALSCREEN), sy = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    const CRect screen(sx, sy, sx + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), sy + ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    CRect tools;
    m_toolStrip->GetWindowRect(&tools);
    const CPoint toolsAt = PlaceStripOnScreen(reference, tools.Size(), screen, kStripGap);
    m_toolStrip->SetWindowPos(nullptr, toolsAt.x, toolsAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read again after the move, because the property strip is placed relative to the tool strip's
    // new position.
    m_toolStrip->GetWindowRect(&tools);
    if (!m_toolStrip->IsWindowVisible()) {
        m_propStrip->ShowWindow(SW_HIDE);
        return;
    }
    const int width = m_propStrip->ConfigureForTool(m_tool);
    if (width > 0) {
        CRect props;
        m_propStrip->GetWindowRect(&props);
        const CPoint propsAt = PlaceStripOnScreen(tools, props.Size(), screen, kStripGap);
        m_propStrip->SetWindowPos(nullptr, propsAt.x, propsAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CDlgSnapshotPic::OnMove(int x, int y)
{
    // Default passes the message on to the standard handling before the strips follow the window.
    CDialog::Default();
    PlaceStrips();
}

void CDlgSnapshotPic::OnSize(UINT nType, int cx, int cy)
{
    CDialog::Default();
    if (!m_toolStrip || !m_propStrip || !m_toolStrip->GetSafeHwnd() || !m_propStrip->GetSafeHwnd())
        return;
    if (nType == SIZE_MINIMIZED) {
        // The strips' visibility is remembered so that restoring brings back just those that were
        // showing. The flag keeps ordinary resizes, which also report SIZE_RESTORED, from applying
        // a stale state.
        m_minimised = true;
        m_toolStripWasVisible = m_toolStrip->IsWindowVisible() != FALSE;
        m_propStripWasVisible = m_propStrip->IsWindowVisible() != FALSE;
        m_toolStrip->ShowWindow(SW_HIDE);
        m_propStrip->ShowWindow(SW_HIDE);
    } else if (m_minimised && nType == SIZE_RESTORED) {
        m_minimised = false;
        m_toolStrip->ShowWindow(m_toolStripWasVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
        m_propStrip->ShowWindow(m_propStripWasVisible ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
}

// ---- Mouse --------------------------------------------------------------------------------

void CDlgSnapshotPic::UpdateHover(CPoint point)
{
    // During a drag the hovered object is the one being moved, so it must not change when the
    // pointer passes over another.
    if ((m_tool != kToolSelect && m_tool != kToolErase) || m_dragging)
        return;
    // For a pointer at (100,80) the probe is (95,75)-(105,85).
    RECT probe{point.x - kProbe / 2, point.y - kProbe / 2, point.x + kProbe / 2, point.y + kProbe / 2};
    CDrawObject* hit = m_objects.HitTest(&probe);
    if (hit == m_hovered)
        return;
    if (m_hovered)
        m_hovered->SetSelected(false);
    m_hovered = hit;
    if (m_hovered)
        m_hovered->SetSelected(true);
}

void CDlgSnapshotPic::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_selecting) {
        m_selection.right = point.x;
        m_selection.bottom = point.y;
    } else if (m_dragging) {
        // The drag is measured in screen coordinates because the window itself may be what moves,
        // and client coordinates would shift along with it.
        CPoint screen = point;
        ClientToScreen(&screen);
        if (screen != m_dragOrigin) {
            const int dx = screen.x - m_dragOrigin.x;
            const int dy = screen.y - m_dragOrigin.y;
            m_dragOrigin = screen;
            if (m_hovered) {
                m_hovered->Offset(dx, dy);
            } else {
                CRect window;
                GetWindowRect(&window);
                SetWindowPos(nullptr, window.left + dx, window.top + dy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                // The point under the mouse moved with the window.
                point.x -= dx;
                point.y -= dy;
            }
        }
    } else if (m_current) {
        // The casts need no type check: SetTool drops m_current at each change of tool, so its
        // type matches m_tool.
        switch (m_tool) {
        case kToolLine:
        case kToolArrow:
            static_cast<CDrawLine*>(m_current.get())->SetEnds(nullptr, &point);
            break;
        case kToolRect:
        case kToolEllipse:
            static_cast<CDrawRect*>(m_current.get())->SetCorners(nullptr, &point, ShiftDown());
            break;
        case kToolPolygon:
        case kToolCurve:
            static_cast<CDrawPolygon*>(m_current.get())->MoveLastPoint(point);
            break;
        case kToolFreehand:
            // Points are added only while the button is held; the stroke is committed when it is
            // released.
            if (nFlags & MK_LBUTTON)
                static_cast<CDrawPolygon*>(m_current.get())->AddPoint(point);
            break;
        default:
            break;
        }
    }
    // Runs after any window move, so the hit test and the crosshair use the corrected point.
    UpdateHover(point);
    m_mouse = point;
    Redraw();
}

void CDlgSnapshotPic::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Dialog windows get a second press, not a double click, from the window system:
    // two presses close in time and place are the double click here.
    const DWORD now = ::GetTickCount();
    const bool twice = m_lastPressTime != 0 && now - m_lastPressTime <= kDoubleClickMs &&
                       std::abs(point.x - m_lastPress.x) <= kDoubleClickSlop &&
                       std::abs(point.y - m_lastPress.y) <= kDoubleClickSlop;
    // Zero means there is no press to pair with, so a tick count of 0 is stored as 1. Presses at
    // 1000, 1300 and 1500 ms on one spot give one double click: the second resets the time, and
    // the third starts afresh.
    m_lastPressTime = twice ? 0 : (now ? now : 1);
    m_lastPress = point;
    if (twice) {
        OnLButtonDblClk(nFlags, point);
        return;
    }
    m_mouse = point;
    // The keyboard follows the mouse back from the strips, so a text can be typed.
    if (GetFocus() != this)
        SetFocus();
    // In area mode the first drag chooses the area; the tools receive presses once a selection
    // exists.
    if (m_areaMode && m_selection.IsRectEmpty()) {
        SetCapture();
        m_selecting = true;
        m_selection = CRect(point.x, point.y, point.x, point.y);
        return;
    }
    switch (m_tool) {
    case kToolLine:
    case kToolArrow:
        // A shape still unfinished at a press is completed here rather than replaced by a second
        // one.
        if (!EndShapeAt(point)) {
            SetCapture();
            auto fresh = std::make_unique<CDrawLine>();
            ApplyOptions(fresh.get());
            // Both ends start at the press; OnMouseMove then moves the second.
            fresh->SetEnds(&point, &point);
            fresh->SetArrow(m_tool == kToolArrow);
            m_current = std::move(fresh);
        }
        break;
    case kToolRect:
    case kToolEllipse:
        if (!EndShapeAt(point)) {
            SetCapture();
            std::unique_ptr<CDrawRect> fresh;
            if (m_tool == kToolRect)
                fresh = std::make_unique<CDrawRect>();
            else
                fresh = std::make_unique<CDrawEllipse>();
            ApplyOptions(fresh.get());
            fresh->SetCorners(&point, &point, false);
            m_current = std::move(fresh);
        }
        break;
    case kToolPolygon:
    case kToolCurve:
        if (auto* poly = dynamic_cast<CDrawPolygon*>(m_current.get())) {
            // The rubber-band point already lies under the mouse and stays as a corner, while the
            // point added here becomes the new one to follow the mouse.
            poly->AddPoint(point);
        } else {
            // No mouse capture between the clicks: the strips stay clickable while a
            // polygon is being clicked together, and a tool change there drops it.
            std::unique_ptr<CDrawPolygon> fresh;
            if (m_tool == kToolPolygon)
                fresh = std::make_unique<CDrawPolygon>();
            else
                fresh = std::make_unique<CDrawCurve>();
            ApplyOptions(fresh.get());
            fresh->AddPoint(point);
            fresh->AddPoint(point); // the rubber-band point that follows the mouse
            m_current = std::move(fresh);
        }
        break;
    case kToolFreehand:
        if (auto* poly = dynamic_cast<CDrawPolygon*>(m_current.get())) {
            poly->AddPoint(point);
        } else {
            SetCapture();
            auto fresh = std::make_unique<CDrawCurve>();
            ApplyOptions(fresh.get());
            fresh->AddPoint(point);
            m_current = std::move(fresh);
        }
        break;
    case kToolText:
        if (CDrawText* text = CurrentText()) {
            const RECT box = text->TextBox(ListGraphics());
            // A click inside the text being typed moves its caret; a click elsewhere commits that
            // text and starts another.
            if (CRect(box).PtInRect(point)) {
                const POINT origin = text->GetOrigin();
                // The text expects a position relative to its origin: a click at (130,60) in a
                // text at (100,50) becomes (30,10).
                text->SetCaretFromPoint({point.x - origin.x, point.y - origin.y}, ListGraphics());
                MoveCaret();
                return;
            }
            CommitTypedText();
        }
        StartText(point);
        break;
    case kToolSelect:
        // Drags the hovered object, or the editor window itself when nothing is hovered. In area
        // mode the window lies over the whole screen and stays put.
        if (!m_areaMode || m_hovered) {
            m_dragOrigin = point;
            ClientToScreen(&m_dragOrigin);
            m_dragging = true;
            m_previousCursor = ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
            m_handShown = true;
            SetCapture();
        }
        break;
    default:
        break;
    }
    Redraw();
}

void CDlgSnapshotPic::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_selecting) {
        m_selecting = false;
        m_selection.right = point.x;
        m_selection.bottom = point.y;
        // A drag to the left or upwards leaves right below left or bottom below top. Pressing at
        // (500,350) and releasing at (200,150) becomes (200,150)-(500,350).
        m_selection.NormalizeRect();
        ReleaseMouse();
        // A click without a drag leaves the selection empty: the strip stays hidden and the next
        // press selects again.
        if (m_toolStrip && m_toolStrip->GetSafeHwnd() && !m_selection.IsRectEmpty())
            m_toolStrip->ShowWindow(SW_SHOWNOACTIVATE);
        PlaceStrips();
        Redraw();
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        if (m_handShown)
            ::SetCursor(m_previousCursor);
        m_handShown = false;
        ReleaseMouse();
        return;
    }
    switch (m_tool) {
    case kToolLine:
    case kToolArrow:
    case kToolRect:
    case kToolEllipse:
        EndShapeAt(point);
        break;
    case kToolFreehand:
        if (m_current)
            Commit();
        break;
    case kToolErase:
        if (m_hovered) {
            // The hover pointer is cleared before the object is deleted, so it never refers to a
            // destroyed one.
            CDrawObject* gone = m_hovered;
            m_hovered = nullptr;
            m_objects.RemoveAndDelete(gone);
        }
        break;
    default:
        break;
    }
    Redraw();
}

// Ends a polygon, curve or freehand stroke in progress; otherwise it delivers the snapshot through
// Finish. OnLButtonDown also calls it for two quick presses.
void CDlgSnapshotPic::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if ((m_tool == kToolPolygon || m_tool == kToolFreehand || m_tool == kToolCurve) && m_current) {
        Commit();
        Redraw();
        return;
    }
    Finish();
}

void CDlgSnapshotPic::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_current) {
        // With nothing in progress a right click goes back to the select tool.
        if (m_tool != kToolSelect) {
            if (m_toolStrip && m_toolStrip->GetSafeHwnd())
                m_toolStrip->SelectDefaultTool();
            else
                SetTool(kToolSelect);
        }
        return;
    }
    if (m_tool == kToolPolygon || m_tool == kToolCurve) {
        // The last point merely follows the mouse and was not clicked, so it is removed before the
        // polygon is kept. Other shapes are cancelled by the right click.
        static_cast<CDrawPolygon*>(m_current.get())->RemoveLastPoint();
        Commit();
    } else {
        DeleteCurrent();
    }
    Redraw();
}

BOOL CDlgSnapshotPic::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE ends the cursor handling here; the default handling would put the normal
    // cursor back.
    if (m_handShown)
        return TRUE; // the hand stays for the whole drag
    return static_cast<BOOL>(CDialog::Default());
}

// ---- Text ---------------------------------------------------------------------------------

void CDlgSnapshotPic::StartText(CPoint point)
{
    auto text = std::make_unique<CDrawText>();
    ApplyOptions(text.get());
    text->SetOrigin(point.x, point.y);
    text->UpdateCaretPixel(ListGraphics());
    // The caret is as high as one line in the current font, and at least one pixel.
    const int height = std::max(1, text->LinesHeight(1, ListGraphics()));
    // MoveCaret finds the text through m_current and checks m_caretMade, so both are set before it
    // is called.
    m_current = std::move(text);
    ::CreateCaret(m_hWnd, nullptr, 2, height);
    m_caretMade = true;
    MoveCaret();
    ::ShowCaret(m_hWnd);
}

void CDlgSnapshotPic::MoveCaret()
{
    CDrawText* text = CurrentText();
    if (!text || !m_caretMade)
        return;
    // The caret's pixel is relative to the text, so an origin of (100,50) and an offset of (30,0)
    // put it at (130,50).
    const POINT origin = text->GetOrigin();
    const POINT offset = text->GetCaretPixel();
    ::SetCaretPos(origin.x + offset.x, origin.y + offset.y);
}

// Returns true when the key was used up by the text. False lets PreTranslateMessage go on to its
// own handling of Enter and Escape.
bool CDlgSnapshotPic::HandleTextKey(UINT key)
{
    CDrawText* text = CurrentText();
    if (!text || m_tool != kToolText)
        return false;
    Graphics* g = ListGraphics();
    switch (key) {
    case VK_BACK: text->Backspace(g); break;
    case VK_TAB: text->InsertChar(L'\t', g); break;
    case VK_END: text->CaretEnd(g); break;
    case VK_HOME: text->CaretHome(g); break;
    case VK_LEFT: text->CaretLeft(g); break;
    case VK_UP: text->CaretUp(g); break;
    case VK_RIGHT: text->CaretRight(g); break;
    case VK_DOWN: text->CaretDown(g); break;
    case VK_DELETE: text->DeleteChar(g); break;
    default: return false;
    }
    MoveCaret();
    Invalidate(FALSE);
    return true;
}

BOOL CDlgSnapshotPic::PreTranslateMessage(MSG* pMsg)
{
    // Keys are taken before the dialog's own keyboard handling, which would use Tab and the arrows
    // to move between controls. Messages for other windows go to the base class.
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_KEYDOWN) {
        const UINT key = static_cast<UINT>(pMsg->wParam);
        if (HandleTextKey(key))
            return TRUE;
        // Keys whose codes a text shares with characters (Backspace, Tab) never reach
        // the text twice: the character message is dropped below.
        if (key == VK_RETURN) {
            OnOK();
            return TRUE;
        }
        if (key == VK_ESCAPE) {
            OnCancel();
            return TRUE;
        }
    }
    if (pMsg->hwnd == m_hWnd && pMsg->message == WM_CHAR) {
        const wchar_t c = static_cast<wchar_t>(pMsg->wParam);
        // These characters belong to keys already dealt with as key presses; inserting them here
        // would apply them a second time.
        if (c == L'\b' || c == L'\t' || c == L'\r' || c == 0x1B || c == 0x7F)
            return TRUE;
        OnChar(static_cast<UINT>(c), 1, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgSnapshotPic::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CDrawText* text = CurrentText();
    // Codes below 0x20 are control characters, such as those produced by Ctrl with a letter, and
    // are not text.
    if (!text || m_tool != kToolText || nChar < 0x20)
        return;
    text->InsertChar(static_cast<wchar_t>(nChar), ListGraphics());
    MoveCaret();
    Invalidate(FALSE);
}

void CDlgSnapshotPic::OnSetFocus(CWnd* pOldWnd)
{
    CDialog::Default();
    // Pairs with the HideCaret in OnKillFocus. Hiding is cumulative, so each hide needs its own
    // show before the caret reappears.
    if (CurrentText() && m_caretMade)
        ::ShowCaret(m_hWnd);
}

void CDlgSnapshotPic::OnKillFocus(CWnd* pNewWnd)
{
    CDialog::Default();
    // A press made before the focus left must not count as the first half of a double click after
    // it returns.
    m_lastPressTime = 0;
    if (CurrentText() && m_caretMade)
        ::HideCaret(m_hWnd);
}

} // namespace dyvex::snapshot
