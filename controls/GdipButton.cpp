/*
 * Draws a button from an image resource by rendering its looks once and copying the right one to
 * the screen. CtlColor triggers PrepareImages, which captures the parent's pixels behind the
 * button and renders the normal, pressed, hot and disabled looks over them; DrawItem then picks
 * one. Changing the image drops the looks through ForgetLooks, and the next CtlColor builds them
 * again. Mouse tracking switches the hot look, and the owner is told of clicks and, if asked for,
 * of moves.
 */
#include "controls/GdipButton.h"

#include <cstring>

#include "platform/base/Messages.h"
#include "platform/base/Resources.h"
#include "platform/base/Styles.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/base/com/Stream.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/gdi/Icons.h"

// ---- CGdiPlusBitmap ---------------------------------------------------------------------

CGdiPlusBitmap::~CGdiPlusBitmap() { CGdiPlusBitmap::Empty(); }

void CGdiPlusBitmap::Empty()
{
    delete m_pBitmap;
    m_pBitmap = nullptr;
}

// ---- CGdiPlusBitmapResource -------------------------------------------------------------

CGdiPlusBitmapResource::~CGdiPlusBitmapResource() { CGdiPlusBitmapResource::Empty(); }

void CGdiPlusBitmapResource::Empty()
{
    // The bitmap goes first, because it may still read from the memory block that is freed below.
    CGdiPlusBitmap::Empty();
    if (m_hBuffer != nullptr) {
        ::GlobalUnlock(m_hBuffer);
        ::GlobalFree(m_hBuffer);
        m_hBuffer = nullptr;
    }
}

bool CGdiPlusBitmapResource::Load(UINT id, LPCWSTR type, HMODULE module)
{
    return Load(MAKEINTRESOURCEW(id), type, module);
}

bool CGdiPlusBitmapResource::Load(LPCWSTR name, LPCWSTR type, HMODULE module)
{
    // Emptied up front, so a failed load leaves no image rather than the previous one.
    Empty();
    HRSRC resource = ::FindResourceW(module, name, type);
    if (resource == nullptr)
        return false;
    const DWORD size = ::SizeofResource(module, resource);
    if (size == 0)
        return false;
    const void* bytes = ::LockResource(::LoadResource(module, resource));
    if (bytes == nullptr)
        return false;
    // CreateStreamOnHGlobal needs a movable block, so the resource bytes are copied into one.
    m_hBuffer = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (m_hBuffer == nullptr)
        return false;
    void* buffer = ::GlobalLock(m_hBuffer);
    if (buffer != nullptr) {
        std::memcpy(buffer, bytes, size);
        IStream* stream = nullptr;
        // FALSE keeps the stream from freeing the block on its release; Empty does that.
        if (::CreateStreamOnHGlobal(m_hBuffer, FALSE, &stream) == S_OK && stream != nullptr) {
            m_pBitmap = Gdiplus::Bitmap::FromStream(stream);
            // The bitmap holds its own reference to the stream, so this one can be dropped.
            stream->Release();
            // FromStream can return an object even if decoding failed, so the status has to be
            // checked too.
            if (m_pBitmap != nullptr && m_pBitmap->GetLastStatus() == Gdiplus::Ok)
                return true;
        }
    }
    // The block stays locked only while a bitmap reads from it.
    Empty();
    return false;
}

// ---- CMemDC2 ----------------------------------------------------------------------------

CMemDC2::CMemDC2(CDC* target, const CRect* rect, bool copyFirst) : m_target(target)
{
    // Without a usable rectangle, the area to be repainted is buffered.
    if (rect == nullptr || rect->IsRectEmpty())
        target->GetClipBox(&m_rect);
    else
        m_rect = *rect;
    CreateCompatibleDC(target);
    m_bitmap.CreateCompatibleBitmap(target, m_rect.Width(), m_rect.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    // Lets callers draw in the target's coordinates: with a left edge of 30, a point at x = 30
    // lands in column 0 of the bitmap.
    SetWindowOrg(m_rect.left, m_rect.top);
    if (copyFirst)
        BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), target, m_rect.left, m_rect.top, SRCCOPY);
}

// Destruction is what puts the drawing on the target, so the target DC must outlive this object.
// The old bitmap is selected back before the members are destroyed.
CMemDC2::~CMemDC2()
{
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_oldBitmap);
}

// ---- CGdipButton ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGdipButton, CButton)

BEGIN_MESSAGE_MAP(CGdipButton, CButton)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEACTIVATE()
ON_WM_MOUSEMOVE()
ON_MESSAGE(WM_MOUSEHOVER, &CGdipButton::OnMouseHover)
ON_MESSAGE(WM_MOUSELEAVE, &CGdipButton::OnMouseLeave)
ON_MESSAGE(BM_SETIMAGE, &CGdipButton::OnSetImage)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CGdipButton::Surface::~Surface()
{
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back before
    // the members are destroyed.
    if (old != nullptr && dc.m_hDC != nullptr)
        dc.SelectObject(old);
}

CGdipButton::CGdipButton(CWnd* owner, int notifyMode, bool notifyOwner)
    : m_notifyOwner(notifyOwner), m_notifyMode(notifyMode), m_owner(owner)
{
}

CGdipButton::~CGdipButton() = default;

BOOL CGdipButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The caller's button type is replaced, since DrawItem is called only for an owner-drawn
    // button.
    const DWORD style = (dwStyle & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
    return CButton::Create(lpszCaption, style, rect, pParentWnd, nID);
}

void CGdipButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // A button from a dialog template does not pass through Create, so its type is changed here.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW, SWP_FRAMECHANGED);
}

bool CGdipButton::LoadStdImage(UINT id, LPCWSTR type)
{
    m_stdImage = std::make_unique<CGdiPlusBitmapResource>();
    ForgetLooks();
    // After a failed load the image object exists but is not loaded; PrepareImages checks for that
    // and builds nothing.
    return m_stdImage->Load(id, type);
}

bool CGdipButton::LoadAltImage(UINT id, LPCWSTR type)
{
    m_altImage = std::make_unique<CGdiPlusBitmapResource>();
    // The finished looks depend on the alternate image only while it is in use.
    if (m_useAltImage)
        ForgetLooks();
    return m_altImage->Load(id, type);
}

void CGdipButton::UseAlternateImage(BOOL use)
{
    if (m_useAltImage == (use != FALSE))
        return;
    m_useAltImage = use != FALSE;
    ForgetLooks();
}

void CGdipButton::SetDrawDisabled(BOOL drawDisabled)
{
    // Both sides are reduced to true or false, so 1 and 2 count as the same setting. The looks
    // stay valid; only the choice between them changes.
    if ((m_drawDisabled != FALSE) == (drawDisabled != FALSE))
        return;
    m_drawDisabled = drawDisabled ? TRUE : FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Falls back on the standard image if the alternate is missing or not loaded. The result is null
// if no standard image was set either.
CGdiPlusBitmapResource* CGdipButton::ShownImage() const
{
    if (m_useAltImage && m_altImage && m_altImage->IsLoaded())
        return m_altImage.get();
    return m_stdImage.get();
}

// m_current points into one of the looks, so it has to be cleared with them. The captured
// background is kept, as it does not depend on the image.
void CGdipButton::ForgetLooks()
{
    m_normal.reset();
    m_pressed.reset();
    m_hot.reset();
    m_disabled.reset();
    m_current = nullptr;
    m_prepared = false;
    if (m_hWnd)
        Invalidate(FALSE);
}

LRESULT CGdipButton::OnSetImage(WPARAM wParam, LPARAM lParam)
{
    // The cursor is only remembered for OnSetCursor; other image types go to the control itself.
    if (wParam == IMAGE_CURSOR) {
        m_hoverCursor = reinterpret_cast<HCURSOR>(lParam);
        return 0;
    }
    return Default();
}

BOOL CGdipButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (m_hoverCursor != nullptr) {
        ::SetCursor(m_hoverCursor);
        // TRUE ends the processing, so the class cursor does not replace this one.
        return TRUE;
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

Gdiplus::ColorMatrix CGdipButton::HotColorMatrix()
{
    Gdiplus::ColorMatrix m{};
    for (int i = 0; i < 3; ++i) {
        m.m[i][i] = 1.05f;
        m.m[4][i] = 0.15f;
    }
    m.m[3][3] = 1.0f;
    m.m[4][4] = 1.0f;
    return m;
}

Gdiplus::ColorMatrix CGdipButton::DisabledColorMatrix()
{
    Gdiplus::ColorMatrix m{};
    const float weights[3] = {0.299f, 0.587f, 0.114f};
    for (int in = 0; in < 3; ++in)
        for (int out = 0; out < 3; ++out)
            m.m[in][out] = weights[in];
    m.m[3][3] = 0.5f;
    m.m[4][4] = 1.0f;
    return m;
}

std::unique_ptr<CGdipButton::Surface> CGdipButton::MakeSurface(CDC* like, CSize size)
{
    auto s = std::make_unique<Surface>();
    s->dc.CreateCompatibleDC(like);
    // Made compatible with the given DC and not the new one, which still holds a monochrome bitmap
    // and would yield another.
    s->bitmap.CreateCompatibleBitmap(like, size.cx, size.cy);
    s->old = s->dc.SelectObject(&s->bitmap);
    return s;
}

// Needs m_background and a loaded image. The background is copied first, so it shows through
// transparent parts of the image; the offset shifts the image right and down, by 1 for the pressed
// look.
std::unique_ptr<CGdipButton::Surface> CGdipButton::RenderLook(CDC* like, CSize size, int offset,
                                                              const Gdiplus::ImageAttributes* attributes)
{
    auto s = MakeSurface(like, size);
    s->dc.BitBlt(0, 0, size.cx, size.cy, &m_background->dc, 0, 0, SRCCOPY);
    Gdiplus::Bitmap* image = ShownImage()->GetBitmap();
    Gdiplus::Graphics graphics(s->dc.m_hDC);
    if (attributes == nullptr) {
        graphics.DrawImage(image, offset, offset);
    } else {
        const INT w = static_cast<INT>(image->GetWidth());
        const INT h = static_cast<INT>(image->GetHeight());
        graphics.DrawImage(image, Gdiplus::Rect(offset, offset, w, h), 0, 0, w, h, Gdiplus::UnitPixel, attributes);
    }
    return s;
}

// Does its work once, until ForgetLooks clears m_prepared. Without a loaded image it returns
// early, and a later call tries again.
void CGdipButton::PrepareImages(CDC* pDC)
{
    if (m_prepared || ShownImage() == nullptr || !ShownImage()->IsLoaded())
        return;
    CRect client;
    GetClientRect(&client);
    const CSize size = client.Size();
    if (!m_background) {
        CWnd* parent = GetParent();
        CRect placed;
        GetWindowRect(&placed);
        m_background = MakeSurface(pDC, size);
        if (parent != nullptr) {
            // The window rectangle is in screen coordinates, while the parent's client DC needs
            // client ones.
            parent->ScreenToClient(&placed);
            CClientDC parentDC(parent);
            // Copies what the parent shows at this moment; later looks reuse the same capture.
            m_background->dc.BitBlt(0, 0, size.cx, size.cy, &parentDC, placed.left, placed.top, SRCCOPY);
        }
    }
    if (!m_normal) {
        m_normal = RenderLook(pDC, size, 0, nullptr);
        if (!m_pressed)
            m_pressed = RenderLook(pDC, size, 1, nullptr);
        if (!m_hot) {
            Gdiplus::ImageAttributes attributes;
            const Gdiplus::ColorMatrix matrix = HotColorMatrix();
            attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
            m_hot = RenderLook(pDC, size, 0, &attributes);
        }
        if (!m_disabled) {
            Gdiplus::ImageAttributes attributes;
            const Gdiplus::ColorMatrix matrix = DisabledColorMatrix();
            attributes.SetColorMatrix(&matrix, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeBitmap);
            m_disabled = RenderLook(pDC, size, 0, &attributes);
        }
    }
    if (m_current == nullptr)
        m_current = m_normal.get();
    m_prepared = true;
}

// DrawItem paints nothing until this has prepared the looks. The null brush leaves the background
// unpainted, as the looks already contain it.
HBRUSH CGdipButton::CtlColor(CDC* pDC, UINT)
{
    PrepareImages(pDC);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

void CGdipButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (!m_prepared)
        return;
    // The disabled look wins over pressed, and pressed over hot. It follows SetDrawDisabled and
    // not the window's enabled state.
    if (m_drawDisabled) {
        m_current = m_disabled.get();
        m_shown = Look::Disabled;
    } else if (lpDrawItemStruct->itemState & ODS_SELECTED) {
        m_current = m_pressed.get();
        m_shown = Look::Pressed;
    } else if (m_hover) {
        m_current = m_hot.get();
        m_shown = Look::Hot;
    } else {
        m_current = m_normal.get();
        m_shown = Look::Normal;
    }
    CRect client;
    GetClientRect(&client);
    CDC::FromHandle(lpDrawItemStruct->hDC)->BitBlt(0, 0, client.Width(), client.Height(), &m_current->dc, 0, 0,
                                                   SRCCOPY);
}

// Claims the background as erased, because the look copied by DrawItem covers the whole client
// area; erasing first would flicker.
BOOL CGdipButton::OnEraseBkgnd(CDC*) { return TRUE; }

BOOL CGdipButton::PreTranslateMessage(MSG* pMsg)
{
    // Quick repeated clicks all count as presses.
    if (pMsg->message == WM_LBUTTONDBLCLK)
        pMsg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(pMsg);
}

// The owner gets the command on the press itself, with the control's id and a zero notification
// code. The return value then discards the mouse message and leaves the window inactive.
int CGdipButton::OnMouseActivate(CWnd*, UINT, UINT)
{
    if (m_owner != nullptr && m_owner->m_hWnd != nullptr)
        m_owner->SendMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    return MA_NOACTIVATEANDEAT;
}

void CGdipButton::OnMouseMove(UINT, CPoint point)
{
    // A tracking request lasts until the pointer leaves, so it is made once per visit and not on
    // each move. If it fails, the flag stays false and the next move tries again.
    if (!m_tracking) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_HOVER | TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
    if (m_notifyOwner && m_owner != nullptr && m_owner->m_hWnd != nullptr) {
        UINT message = 0;
        if (m_notifyMode == kModeUp)
            message = WM_GDIPBUTTON_MOVE_UP;
        else if (m_notifyMode == kModeDown)
            message = WM_GDIPBUTTON_MOVE_DOWN;
        else if (m_notifyMode == kModeCopy)
            message = WM_GDIPBUTTON_MOVE_COPY;
        // A mode that is none of the three sends nothing. The position is in the button's client
        // coordinates, x in wParam and y in lParam.
        if (message != 0)
            m_owner->SendMessage(message, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
    }
    Default();
}

LRESULT CGdipButton::OnMouseHover(WPARAM, LPARAM)
{
    // Stays set until OnMouseLeave, so the hot look lasts for the whole visit.
    m_hover = true;
    Invalidate(FALSE);
    return 0;
}

LRESULT CGdipButton::OnMouseLeave(WPARAM, LPARAM)
{
    // Windows ends the tracking with this message, so the next move has to request it again.
    m_tracking = false;
    m_hover = false;
    Invalidate(FALSE);
    return 0;
}
