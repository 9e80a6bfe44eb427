// Image buttons of the compare views (the copy arrow and the two jump buttons):
// - CGdiPlusBitmap owns a GDI+ bitmap; CGdiPlusBitmapResource loads one from an image
//   resource of the program (PNG), keeping the copied bytes locked while the bitmap
//   lives, since the bitmap reads them on demand.
// - CMemDC2 is an off-screen context over a target's rectangle that copies itself to
//   the target when it goes away.
// - CGdipButton is an owner-drawn push button painted from such an image: a normal, a
//   pressed (one pixel down and right) and a hot look (lighter, through a colour
//   matrix), each rendered once over the parent's background on the first paint. It
//   reports mouse moves over itself to its owner and fires its command the moment it
//   is pressed, without taking the focus from the view under it.
#pragma once

#include <memory>

#include "platform/base/MessageMap.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/GdiPlus.h"

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap();
    CGdiPlusBitmap(const CGdiPlusBitmap&) = delete;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = delete;

    virtual void Empty();
    Gdiplus::Bitmap* GetBitmap() const { return m_pBitmap; }
    bool IsLoaded() const { return m_pBitmap != nullptr; }

protected:
    Gdiplus::Bitmap* m_pBitmap = nullptr;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    CGdiPlusBitmapResource() = default;
    ~CGdiPlusBitmapResource() override;

    // False, with nothing held, when the resource is missing, empty or no image.
    bool Load(LPCWSTR name, LPCWSTR type = L"PNG", HMODULE module = nullptr);
    bool Load(UINT id, LPCWSTR type = L"PNG", HMODULE module = nullptr);
    void Empty() override;

private:
    HGLOBAL m_hBuffer = nullptr;
};

class CMemDC2 : public CDC {
public:
    // An empty or missing rectangle covers the target's clip box; with copyFirst the
    // target's pixels are copied in first.
    explicit CMemDC2(CDC* target, const CRect* rect = nullptr, bool copyFirst = false);
    ~CMemDC2() override;
    CMemDC2(const CMemDC2&) = delete;
    CMemDC2& operator=(const CMemDC2&) = delete;

    const CRect& GetRect() const { return m_rect; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_target = nullptr;
    CRect m_rect;
};

// Messages to the owner on a mouse move, by notification mode: the point in the
// button's client coordinates as wParam (x) and lParam (y).
inline constexpr UINT WM_GDIPBUTTON_MOVE_COPY = WM_USER + 57;  // mode 256
inline constexpr UINT WM_GDIPBUTTON_MOVE_UP = WM_USER + 58;    // mode 1
inline constexpr UINT WM_GDIPBUTTON_MOVE_DOWN = WM_USER + 59;  // mode 16

class CGdipButton : public CButton {
    DECLARE_DYNAMIC(CGdipButton)
public:
    enum : int { kModeUp = 1, kModeDown = 16, kModeCopy = 256 };

    CGdipButton(CWnd* owner = nullptr, int notifyMode = kModeCopy, bool notifyOwner = true);
    ~CGdipButton() override;

    // Owner-drawn whatever the style's kind.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    bool LoadStdImage(UINT id, LPCWSTR type = L"PNG");
    // A second image the button can show instead (the views load none and keep it off).
    bool LoadAltImage(UINT id, LPCWSTR type = L"PNG");
    void UseAlternateImage(BOOL use);
    // Shows the disabled look (the image in washed-out greys) whatever the state.
    void SetDrawDisabled(BOOL drawDisabled);
    BOOL IsDrawDisabled() const { return m_drawDisabled; }
    // The cursor over the button, set with BM_SETIMAGE(IMAGE_CURSOR); null: the class's.
    HCURSOR GetHoverCursor() const { return m_hoverCursor; }

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    enum class Look { None, Normal, Pressed, Hot, Disabled };
    // The look the last paint showed.
    Look GetShownLook() const { return m_shown; }
    bool IsHovering() const { return m_hover; }
    bool AreImagesPrepared() const { return m_prepared; }

    // The hot look's transform: ×1.05 and +0.15 (of full scale) on red, green and blue.
    static Gdiplus::ColorMatrix HotColorMatrix();
    // The disabled look's transform: grey by luminance, at half the opacity.
    static Gdiplus::ColorMatrix DisabledColorMatrix();

protected:
    void PreSubclassWindow() override;
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnEraseBkgnd(CDC* pDC);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnMouseMove(UINT nFlags, CPoint point);
    LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetImage(WPARAM wParam, LPARAM lParam);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

private:
    // One look of the button: a context with its own bitmap of the client size.
    struct Surface {
        CDC dc;
        CBitmap bitmap;
        CBitmap* old = nullptr;
        ~Surface();
    };
    void PrepareImages(CDC* pDC);
    // Drops the rendered looks (not the background), so the next paint renders them again.
    void ForgetLooks();
    CGdiPlusBitmapResource* ShownImage() const;
    std::unique_ptr<Surface> MakeSurface(CDC* like, CSize size);
    std::unique_ptr<Surface> RenderLook(CDC* like, CSize size, int offset, const Gdiplus::ImageAttributes* attributes);

    bool m_prepared = false;
    bool m_hover = false;
    bool m_tracking = false;
    bool m_notifyOwner = true;
    int m_notifyMode = kModeCopy;
    std::unique_ptr<CGdiPlusBitmapResource> m_stdImage;
    std::unique_ptr<CGdiPlusBitmapResource> m_altImage;
    bool m_useAltImage = false;
    BOOL m_drawDisabled = FALSE;
    HCURSOR m_hoverCursor = nullptr;
    std::unique_ptr<Surface> m_background;
    std::unique_ptr<Surface> m_normal;
    std::unique_ptr<Surface> m_pressed;
    std::unique_ptr<Surface> m_hot;
    std::unique_ptr<Surface> m_disabled;
    Surface* m_current = nullptr;
    CWnd* m_owner = nullptr;
    Look m_shown = Look::None;

    DECLARE_MESSAGE_MAP()
};
