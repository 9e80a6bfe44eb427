/*
 * Turns a push button, check box or radio button into an owner-drawn one and keeps in its own
 * members the check, hover and image state that drawing needs. Create rewrites the style up front,
 * while TakeOver converts a window that already exists. WindowProc and OnChildNotify update the
 * state from messages and invalidate the window; painting then comes back through DrawItem, which
 * calls the virtual steps for background, border, content and focus. Both image sets hold icons
 * only, since bitmaps and resource ids are converted on the way in.
 */
#include "platform/ui/controls/MFCButton.h"

#include <QWidget>

#include <algorithm>

#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/controls/ToolTipCtrl.h"
#include "platform/ui/core/WindowDefs.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/gdi/ImageList.h"
#include "platform/ui/qt/ControlHost.h"

IMPLEMENT_DYNAMIC(CMFCButton, CButton)

namespace {

constexpr int kImageTextGap = 4;
constexpr int kMargin = 3;

// Expects a value already masked with BS_TYPEMASK. The button kinds are numbers rather than
// separate flag bits, so they are compared whole.
bool IsCheckKind(UINT kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

bool IsRadioKind(UINT kind)
{
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// A bitmap as an icon of ours; the light grey of 3-D images made transparent on request.
HICON IconFromBitmap(HBITMAP bitmap, bool map3d)
{
    if (bitmap == nullptr)
        return nullptr;
    CBitmap* bmp = CBitmap::FromHandle(bitmap);
    BITMAP info{};
    if (bmp == nullptr || bmp->GetBitmap(&info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    // The list is as large as the bitmap, so the whole bitmap becomes image 0. ExtractIcon makes a
    // separate icon from it, which stays valid after the list and the bitmap are gone.
    CImageList list;
    if (!list.Create(info.bmWidth, info.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 0))
        return nullptr;
    if (list.Add(bmp, map3d ? RGB(192, 192, 192) : CLR_NONE) < 0)
        return nullptr;
    return list.ExtractIcon(0);
}

// SizeToContent and OnDraw both take their font from here, so the measured size matches what is
// painted. A null answer to WM_GETFONT means no font was set on the window.
HFONT ButtonFont(HWND hwnd)
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font ? font : dyvex::GetDefaultGuiFont();
}

}  // namespace

void CMFCButton::Images::Clear()
{
    if (owned) {
        // One icon may serve twice (normal and disabled): it is destroyed once.
        if (cold)
            DestroyIcon(cold);
        if (hot && hot != cold)
            DestroyIcon(hot);
        if (disabled && disabled != cold && disabled != hot)
            DestroyIcon(disabled);
    }
    // Handles that are not owned are just forgotten here and stay with the caller. Resetting
    // everything makes a second Clear harmless.
    cold = hot = disabled = nullptr;
    owned = false;
}

CMFCButton::CMFCButton() = default;

CMFCButton::~CMFCButton()
{
    // The window goes first: its last messages still reach the tip.
    if (m_hWnd)
        DestroyWindow();
    if (m_pToolTip) {
        CToolTipCtrl* tip = m_pToolTip;
        // The member is emptied before the tip is destroyed, so WindowProc can't relay a message
        // to a tip that is half gone.
        m_pToolTip = nullptr;
        if (tip->m_hWnd)
            tip->DestroyWindow();
        delete tip;
    }
    // Icons go last, when no window is left that could still paint with them.
    m_images.Clear();
    m_checkedImages.Clear();
}

BOOL CMFCButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The kind is remembered; the window itself is owner-drawn from the start.
    const UINT kind = dwStyle & BS_TYPEMASK;
    m_bCheckButton = IsCheckKind(kind);
    m_bRadioButton = IsRadioKind(kind);
    m_bAutoCheck = kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
    // Set before the window exists, so a TakeOver reached during creation returns at once and the
    // kind read above stays.
    m_takenOver = true;
    // The old kind must be cleared before the new one is set, because the bits form one number.
    // BS_AUTO3STATE is 6, and 6 | 0xB would give 0xF instead of BS_OWNERDRAW (0xB).
    const DWORD style = (dwStyle & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
    return CButton::Create(lpszCaption, style, rect, pParentWnd, nID);
}

void CMFCButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    TakeOver();
}

// Runs its conversion once per object. It does nothing without a window, and a window that is
// already owner-drawn keeps its style and leaves the check flags as they were.
void CMFCButton::TakeOver()
{
    if (m_takenOver || m_hWnd == nullptr)
        return;
    m_takenOver = true;
    const DWORD style = GetStyle();
    const UINT kind = style & BS_TYPEMASK;
    if (kind == BS_OWNERDRAW)
        return;
    m_bCheckButton = IsCheckKind(kind);
    m_bRadioButton = IsRadioKind(kind);
    m_bAutoCheck = kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON;
    // The check is read while the window still has its original kind, because from here on
    // m_bChecked holds it. Only two states are kept: an indeterminate box becomes unchecked.
    m_bChecked = CButton::GetCheck() == BST_CHECKED;
    // The Qt button of the original kind would paint over ours.
    if (dyvex::ui::WindowRecord* r = dyvex::ui::Record(m_hWnd); r && r->control)
        r->control->hide();
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    Invalidate();
}

// Replaces a whole set at once: the old icons are released if they were owned, and a null argument
// leaves that image empty. With owned false the caller must keep the icons alive for as long as
// the button may draw them.
void CMFCButton::SetIcons(Images& images, HICON cold, HICON hot, HICON disabled, bool owned)
{
    images.Clear();
    images.cold = cold;
    images.hot = hot;
    images.disabled = disabled;
    images.owned = owned;
    if (m_hWnd)
        Invalidate();
}

void CMFCButton::SetBitmaps(Images& images, HBITMAP cold, HBITMAP hot, HBITMAP disabled, bool autoDestroy, bool map3d)
{
    HICON c = IconFromBitmap(cold, map3d);
    HICON h = IconFromBitmap(hot, map3d);
    HICON d = IconFromBitmap(disabled, map3d);
    // autoDestroy concerns the caller's bitmaps only, and they are deleted after the conversion
    // has read them. The icons made from them are new, so the set owns them whatever autoDestroy
    // says.
    if (autoDestroy)
        for (HBITMAP b : {cold, hot, disabled})
            if (b)
                DeleteObject(b);
    SetIcons(images, c, h, d, true);
}

void CMFCButton::SetResourceBitmaps(Images& images, UINT cold, UINT hot, UINT disabled)
{
    auto load = [](UINT id) -> HBITMAP {
        if (id == 0)
            return nullptr;
        return static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    };
    // The bitmaps were loaded just for this call, so they are handed over for deletion. An id of
    // 0, or a failed load, ends as a null icon, and CurrentImage then falls back to another image
    // of the set.
    SetBitmaps(images, load(cold), load(hot), load(disabled), true, true);
}

void CMFCButton::SetImage(HICON hIconCold, BOOL bAutoDestroy, HICON hIconHot, HICON hIconDisabled, BOOL)
{
    SetIcons(m_images, hIconCold, hIconHot, hIconDisabled, bAutoDestroy != FALSE);
}

void CMFCButton::SetImage(HBITMAP hBitmapCold, BOOL bAutoDestroy, HBITMAP hBitmapHot, BOOL bMap3dColors,
                          HBITMAP hBitmapDisabled)
{
    SetBitmaps(m_images, hBitmapCold, hBitmapHot, hBitmapDisabled, bAutoDestroy != FALSE, bMap3dColors != FALSE);
}

void CMFCButton::SetImage(UINT uiBmpResId, UINT uiBmpHotResId, UINT uiBmpDsblResID)
{
    SetResourceBitmaps(m_images, uiBmpResId, uiBmpHotResId, uiBmpDsblResID);
}

void CMFCButton::SetCheckedImage(HICON hIconCold, BOOL bAutoDestroy, HICON hIconHot, HICON hIconDisabled, BOOL)
{
    SetIcons(m_checkedImages, hIconCold, hIconHot, hIconDisabled, bAutoDestroy != FALSE);
}

void CMFCButton::SetCheckedImage(HBITMAP hBitmapCold, BOOL bAutoDestroy, HBITMAP hBitmapHot, BOOL bMap3dColors,
                                 HBITMAP hBitmapDisabled)
{
    SetBitmaps(m_checkedImages, hBitmapCold, hBitmapHot, hBitmapDisabled, bAutoDestroy != FALSE,
               bMap3dColors != FALSE);
}

void CMFCButton::SetCheckedImage(UINT uiBmpResId, UINT uiBmpHotResId, UINT uiBmpDsblResID)
{
    SetResourceBitmaps(m_checkedImages, uiBmpResId, uiBmpHotResId, uiBmpDsblResID);
}

void CMFCButton::SetTooltip(LPCTSTR lpszToolTipText)
{
    const CString text = lpszToolTipText ? lpszToolTipText : L"";
    // The tip needs a window to attach to, so a text given before the window exists is not kept.
    // Call this after Create or after subclassing.
    if (m_hWnd == nullptr)
        return;
    if (text.IsEmpty()) {
        // Only the tool is removed; the tip control stays for reuse. The tool count is then 0, so
        // the next text goes through AddTool again instead of UpdateTipText.
        if (m_pToolTip && m_pToolTip->m_hWnd)
            m_pToolTip->DelTool(this);
        return;
    }
    if (m_pToolTip == nullptr) {
        m_pToolTip = new CToolTipCtrl;
        if (!m_pToolTip->Create(this)) {
            delete m_pToolTip;
            m_pToolTip = nullptr;
            return;
        }
        m_pToolTip->Activate(TRUE);
    }
    if (m_pToolTip->GetToolCount() > 0)
        m_pToolTip->UpdateTipText(text, this);
    else
        m_pToolTip->AddTool(this, text);
}

void CMFCButton::SetMouseCursorHand()
{
    m_hCursor = LoadCursorW(nullptr, IDC_HAND);
}

// Used from the next WM_SETCURSOR on; null returns the choice to the base class. The handle is not
// destroyed here, so it stays with the caller.
void CMFCButton::SetMouseCursor(HCURSOR hcursor)
{
    m_hCursor = hcursor;
}

CSize CMFCButton::GetImageSize() const
{
    // Measures a cold image whatever the current state, so the size from SizeToContent does not
    // change with hover or check. The checked set counts only when the normal one has no cold
    // image.
    HICON icon = m_images.cold ? m_images.cold : m_checkedImages.cold;
    if (icon == nullptr)
        return CSize(0, 0);
    const SIZE size = dyvex::GetIconSize(icon);
    return CSize(size.cx, size.cy);
}

CSize CMFCButton::SizeToContent(BOOL bCalcOnly)
{
    CString text;
    GetWindowText(text);
    CSize textSize(0, 0);
    if (!text.IsEmpty()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(CFont::FromHandle(ButtonFont(m_hWnd)));
        textSize = dc.GetTextExtent(text);
        dc.SelectObject(old);
    }
    const CSize image = GetImageSize();
    // The gap exists only between two things, so a lone image or a lone text gets none.
    const int gap = (image.cx > 0 && textSize.cx > 0) ? kImageTextGap : 0;
    CSize size;
    if (m_bTopImage) {
        size.cx = std::max(image.cx, textSize.cx);
        size.cy = image.cy + gap + textSize.cy;
    } else {
        size.cx = image.cx + gap + textSize.cx;
        size.cy = std::max(image.cy, textSize.cy);
    }
    // Each side gets the content margin of 3 plus the 2 pixels that OnDrawBorder takes for a 3-D
    // face. A 16x16 image beside a 50x13 text gives 16 + 4 + 50 + 10 = 80 by 16 + 10 = 26; with
    // the image on top it is 60 by 43.
    size.cx += 2 * (kMargin + 2);
    size.cy += 2 * (kMargin + 2);
    if (!bCalcOnly && m_hWnd)
        SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

HICON CMFCButton::CurrentImage(bool disabled) const
{
    // The checked set is used only if it has a cold image, so a button without checked images
    // keeps its normal ones. Within the set, disabled comes before hot, and a missing image falls
    // through to the next, down to cold.
    const Images& set = (m_bChecked && m_checkedImages.cold) ? m_checkedImages : m_images;
    if (disabled && set.disabled)
        return set.disabled;
    if (m_bHighlighted && set.hot)
        return set.hot;
    return set.cold;
}

void CMFCButton::SetChecked(bool checked)
{
    // Stops here when nothing changes, which saves a repaint. No notification is sent from this
    // method, so calling it on other buttons of a group raises no clicks.
    if ((m_bChecked != FALSE) == checked)
        return;
    m_bChecked = checked ? TRUE : FALSE;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CMFCButton::OnFillBackground(CDC* pDC, const CRect& rectClient)
{
    if (m_bTransparent)
        return;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    if (m_bChecked && m_bHighlightChecked) {
        // A checked button shows a lighter face, as a pressed-in toggle.
        const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
        // Averages each channel separately with integer division: 240 and 255 give 247.
        face = RGB((GetRValue(face) + GetRValue(light)) / 2, (GetGValue(face) + GetGValue(light)) / 2,
                   (GetBValue(face) + GetBValue(light)) / 2);
    }
    pDC->FillSolidRect(&rectClient, face);
}

// Shrinks rectClient by the border it draws, and OnDraw receives what is left: 2 pixels a side for
// 3-D, 1 for flat and semi-flat. The early returns leave the rectangle whole. An override must
// keep to this, or the content will overlap the border.
void CMFCButton::OnDrawBorder(CDC* pDC, CRect& rectClient, UINT uiState)
{
    // A checked button stays sunken after the mouse is released. Sunken means the two colours swap
    // places, since Draw3dRect takes the top-left colour first.
    const bool pushed = (uiState & ODS_SELECTED) || m_bChecked;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    switch (m_nFlatStyle) {
    case BUTTONSTYLE_NOBORDERS:
        return;
    case BUTTONSTYLE_FLAT:
        // Flat buttons show a border only under the pointer, pressed or checked.
        if (!m_bHighlighted && !pushed)
            return;
        pDC->Draw3dRect(&rectClient, pushed ? shadow : light, pushed ? light : shadow);
        break;
    case BUTTONSTYLE_SEMIFLAT:
        pDC->Draw3dRect(&rectClient, pushed ? shadow : light, pushed ? light : shadow);
        break;
    default:
        pDC->Draw3dRect(&rectClient, pushed ? GetSysColor(COLOR_3DDKSHADOW) : light,
                        pushed ? light : GetSysColor(COLOR_3DDKSHADOW));
        rectClient.DeflateRect(1, 1);
        pDC->Draw3dRect(&rectClient, pushed ? shadow : GetSysColor(COLOR_BTNFACE),
                        pushed ? GetSysColor(COLOR_BTNFACE) : shadow);
        break;
    }
    rectClient.DeflateRect(1, 1);
}

void CMFCButton::OnDrawText(CDC* pDC, const CRect& rect, const CString& strText, UINT uiDTFlags, UINT uiState)
{
    pDC->SetTextColor(GetSysColor((uiState & ODS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    CRect rc = rect;
    pDC->DrawText(strText, &rc, uiDTFlags);
}

void CMFCButton::OnDrawFocusRect(CDC* pDC, const CRect& rectClient)
{
    CRect rc = rectClient;
    // The rectangle passed in is the full client area, so 2 pixels bring the focus frame just
    // inside a 3-D border.
    rc.DeflateRect(2, 2);
    pDC->DrawFocusRect(&rc);
}

void CMFCButton::OnDraw(CDC* pDC, const CRect& rect, UINT uiState)
{
    CString text;
    GetWindowText(text);
    const bool disabled = (uiState & ODS_DISABLED) != 0;
    HICON image = CurrentImage(disabled);
    CSize imageSize(0, 0);
    if (image) {
        const SIZE s = dyvex::GetIconSize(image);
        imageSize = CSize(s.cx, s.cy);
    }
    CRect content = rect;
    content.DeflateRect(kMargin, kMargin);
    // Pressed content moves a pixel down and right, as on a 3-D face.
    if ((uiState & ODS_SELECTED) && m_nFlatStyle != BUTTONSTYLE_NOBORDERS)
        content.OffsetRect(1, 1);

    CFont* old = pDC->SelectObject(CFont::FromHandle(ButtonFont(m_hWnd)));
    pDC->SetBkMode(TRANSPARENT);
    const CSize textSize = text.IsEmpty() ? CSize(0, 0) : pDC->GetTextExtent(text);
    const int gap = (image && textSize.cx > 0) ? kImageTextGap : 0;

    CRect textRect = content;
    if (image) {
        CPoint at;
        if (m_bTopImage) {
            // Image, gap and text are centred as one block. In a height of 60, a 16 high image and
            // a 13 high text make 33, so the image starts at 13 and the text at 33.
            const int total = imageSize.cy + gap + textSize.cy;
            at = CPoint(content.left + (content.Width() - imageSize.cx) / 2, content.top + (content.Height() - total) / 2);
            textRect.top = at.y + imageSize.cy + gap;
        } else {
            // Here too the pair is placed as one block. In a width of 100, an image of 16 and a
            // text of 50 make 70, so the block starts at 15: the image is at 15 and the text runs
            // from 35 to 85. With m_bRightImage the text runs from 15 to 65 and the image is at
            // 69.
            const int total = imageSize.cx + gap + textSize.cx;
            int left = content.left + (content.Width() - total) / 2;
            if (m_nAlignStyle == ALIGN_LEFT)
                left = content.left;
            else if (m_nAlignStyle == ALIGN_RIGHT)
                left = content.right - total;
            const int top = content.top + (content.Height() - imageSize.cy) / 2;
            if (m_bRightImage) {
                at = CPoint(left + textSize.cx + gap, top);
                textRect = CRect(left, content.top, left + textSize.cx, content.bottom);
            } else {
                at = CPoint(left, top);
                textRect = CRect(left + imageSize.cx + gap, content.top, left + imageSize.cx + gap + textSize.cx,
                                 content.bottom);
            }
        }
        DrawIconEx(pDC->GetSafeHdc(), at.x, at.y, image, imageSize.cx, imageSize.cy, 0, nullptr, DI_NORMAL);
    }
    if (!text.IsEmpty()) {
        UINT flags = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        // Beside an image the text rectangle is already placed and exactly as wide as the text, so
        // m_nAlignStyle has done its work there and must not be applied twice.
        if (image && !m_bTopImage)
            flags |= DT_LEFT;
        else
            flags |= m_nAlignStyle == ALIGN_LEFT ? DT_LEFT : m_nAlignStyle == ALIGN_RIGHT ? DT_RIGHT : DT_CENTER;
        // Under an image the text starts at the computed top, so vertical centring would move it
        // away from the image. m_nAlignStyle has no effect in this layout.
        if (m_bTopImage)
            flags = DT_SINGLELINE | DT_TOP | DT_CENTER | DT_END_ELLIPSIS;
        OnDrawText(pDC, textRect, text, flags, uiState);
    }
    pDC->SelectObject(old);
}

void CMFCButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    // The steps below change colours and the background mode without putting them back; RestoreDC
    // undoes that for the caller's device context.
    const int saved = dc->SaveDC();
    const UINT state = lpDrawItemStruct->itemState;
    const CRect client = lpDrawItemStruct->rcItem;
    OnFillBackground(dc, client);
    // OnDrawBorder shrinks its rectangle, so it works on a copy; the focus frame still needs the
    // full one.
    CRect inner = client;
    OnDrawBorder(dc, inner, state);
    OnDraw(dc, inner, state);
    if ((state & ODS_FOCUS) && m_bDrawFocus)
        OnDrawFocusRect(dc, client);
    dc->RestoreDC(saved);
}

BOOL CMFCButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The check changes before the parent hears of the click.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && m_bAutoCheck) {
        // Clicking a radio button that is already checked changes nothing. Otherwise the others in
        // the group are cleared first, then this one is set.
        if (m_bRadioButton) {
            if (!m_bChecked) {
                for (HWND other : dyvex::ui::GroupMembers(m_hWnd)) {
                    if (other == m_hWnd)
                        continue;
                    // Only windows with a permanent CMFCButton object can be cleared this way; for
                    // anything else the pointer is null and the window is skipped.
                    auto* button = dynamic_cast<CMFCButton*>(CWnd::FromHandlePermanent(other));
                    if (button && button->m_bRadioButton)
                        button->SetChecked(false);
                }
                SetChecked(true);
            }
        } else {
            // An automatic three-state box also just toggles between checked and unchecked here.
            SetChecked(!m_bChecked);
        }
    }
    return CButton::OnChildNotify(message, wParam, lParam, pResult);
}

LRESULT CMFCButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pToolTip && m_pToolTip->m_hWnd &&
        (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
         message == WM_RBUTTONDOWN || message == WM_MOUSELEAVE)) {
        MSG msg{};
        msg.hwnd = m_hWnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        m_pToolTip->RelayEvent(&msg);
    }
    switch (message) {
    // The check messages are answered from m_bChecked and not passed on, because an owner-drawn
    // button keeps no check of its own. BM_SETCHECK treats everything except BST_CHECKED as
    // unchecked.
    case BM_GETCHECK:
        return m_bChecked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        SetChecked(wParam == BST_CHECKED);
        return 0;
    case BM_GETSTATE:
        return CButton::WindowProc(message, wParam, lParam) | (m_bChecked ? BST_CHECKED : 0);
    case WM_SETCURSOR:
        // Only the client area gets the custom cursor. Returning TRUE ends the handling, so the
        // base class can't set its own cursor over it.
        if (m_hCursor && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(m_hCursor);
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        if (!m_bHighlighted) {
            m_bHighlighted = TRUE;
            Invalidate(FALSE);
        }
        // A TME_LEAVE request is good for one WM_MOUSELEAVE, so it is made again after each leave.
        // If the call fails the flag stays false and the next move tries again.
        if (!m_trackingLeave) {
            TRACKMOUSEEVENT tme{};
            tme.cbSize = sizeof(tme);
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hWnd;
            m_trackingLeave = TrackMouseEvent(&tme) != FALSE;
        }
        break;
    case WM_MOUSELEAVE:
        m_trackingLeave = false;
        if (m_bHighlighted) {
            m_bHighlighted = FALSE;
            Invalidate(FALSE);
        }
        break;
    case WM_LBUTTONDOWN:
    // The second press of a quick double click arrives as WM_LBUTTONDBLCLK instead of
    // WM_LBUTTONDOWN, and it counts as a press too.
    case WM_LBUTTONDBLCLK:
        m_bPushed = TRUE;
        break;
    case WM_LBUTTONUP:
    // A press can end without a button-up message, when capture or focus is lost. m_bPushed only
    // feeds IsPressed; the pressed look comes from ODS_SELECTED in DrawItem.
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
        m_bPushed = FALSE;
        break;
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
