// CMFCToolBarImages: a collection of button images cut from bitmap strips (a toolbar's
// bitmap holds one image per button, side by side). One collection holds the images of
// every command loaded from a toolbar resource (CMFCToolBar::GetImages); a command's
// image index (GetCmdMgr()->GetCmdImage) points into it. Pixels of the transparent
// colour are not drawn, so the button face shows through; a disabled image is drawn
// washed out in grey.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

class CDC;

class CMFCToolBarImages : public CObject {
    DECLARE_DYNAMIC(CMFCToolBarImages)
public:
    CMFCToolBarImages();
    ~CMFCToolBarImages() override;

    // The size of the images the next Load cuts (16 x 15 unless set).
    void SetImageSize(SIZE size);
    CSize GetImageSize() const { return m_size; }
    // The colour not drawn; light grey (the classic toolbar background) unless set.
    void SetTransparentColor(COLORREF clr) { m_transparent = clr; }
    COLORREF GetTransparentColor() const { return m_transparent; }

    // Cuts the bitmap resource into images of the image size; they replace the
    // collection's, or follow them with bAdd. FALSE when the bitmap does not exist.
    BOOL Load(UINT uiResID, HINSTANCE hinstRes = nullptr, BOOL bAdd = FALSE);
    // Appends images cut from a bitmap (not taken over); the index of the first, or -1.
    int AddImages(HBITMAP hBitmap, CSize size);
    // Appends count places without an image (a toolbar whose bitmap is missing keeps
    // its buttons' indices); the index of the first.
    int AddEmpty(int count);
    int GetCount() const { return static_cast<int>(m_images.size()); }
    // There is an image at the index (not an empty place).
    BOOL HasImage(int iImage) const;
    BOOL IsValid() const { return !m_images.empty(); }
    void Clear() { m_images.clear(); }
    // The image's size; (0, 0) where there is none.
    CSize GetImageSize(int iImage) const;

    // Draws the image with its top-left corner at (x, y); FALSE where there is none.
    BOOL Draw(CDC* pDC, int x, int y, int iImage, BOOL bHilite = FALSE, BOOL bDisabled = FALSE,
              BOOL bIndeterminate = FALSE, BOOL bShadow = FALSE, BOOL bInactive = FALSE, BYTE alphaSrc = 255);

    // The grey a pixel of a disabled image is drawn in.
    static COLORREF DisabledColour(COLORREF clr);

private:
    struct Image {
        int width = 0;
        int height = 0;
        // Row by row, 0xAARRGGBB; empty for a place without an image.
        std::vector<uint32_t> argb;
    };
    CSize m_size{16, 15};
    COLORREF m_transparent;
    std::vector<Image> m_images;
};
