/*
 * Implements image lists as records of equally sized ARGB32 images, found through a map whose keys
 * serve as HIMAGELIST handles. Bitmaps come in through AddStrip, which applies the mask and cuts
 * the strip, and icons through Fitted, which scales them; ImageList_Draw blends and backs a copy
 * before passing it to DrawImageOnDC. CImageList holds just a handle and mostly forwards to these
 * functions, while the record points back at its wrapper object. Attach, Detach and
 * ImageList_Destroy have to keep those two links in step.
 */
#include "platform/ui/gdi/ImageList.h"

#include <QPainter>

#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/gdi/Icons.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/IconRecords.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

struct ImageListRecord {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    COLORREF bk = CLR_NONE;
    std::vector<QImage> images;
    // The CImageList now attached to this list, not owned; it is null while none is.
    CImageList* wrapper = nullptr;
    // Filled by FromHandle when no wrapper is attached, so that object lives no longer than the
    // record.
    std::unique_ptr<CImageList> ownedWrapper;
};

std::mutex g_lock;
// Never freed, so a static CImageList can still look up and destroy its list at exit.
auto& g_lists = *new std::map<std::uintptr_t, std::unique_ptr<ImageListRecord>>;
std::uintptr_t g_next = 0x1A000;

// Null for an unknown handle. The lock covers the lookup only, and the pointer is good until
// ImageList_Destroy removes the record. The mutex is not recursive, so this must not be called
// with g_lock held.
ImageListRecord* Rec(HIMAGELIST h)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_lists.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_lists.end() ? nullptr : it->second.get();
}

// A null image for a handle that is not a bitmap; AddStrip turns that into -1. The result is
// ARGB32, which lets AddStrip treat its lines as QRgb values.
QImage BitmapImage(HBITMAP hbm)
{
    dyvex::ui::GdiObjectRecord* r = dyvex::ui::GdiRecord(hbm);
    if (!r || r->kind != dyvex::ui::GdiKind::Bitmap)
        return QImage();
    return r->image.convertToFormat(QImage::Format_ARGB32);
}

// Cuts the strip into cx-wide images; pixels of the mask colour (or white in the mask)
// become transparent.
int AddStrip(ImageListRecord& list, QImage strip, const QImage* mask, COLORREF crMask)
{
    // Nothing is added unless the strip holds at least one full image width.
    if (strip.isNull() || list.cx <= 0 || strip.width() < list.cx)
        return -1;
    if (!strip.hasAlphaChannel() || mask || crMask != CLR_NONE) {
        // A bitmap without alpha is opaque whatever its fourth byte holds.
        bool opaque = !strip.hasAlphaChannel();
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                QRgb p = opaque ? (line[x] | 0xFF000000u) : line[x];
                bool clear = false;
                // A given mask overrules the mask colour, and strip pixels outside a smaller mask
                // keep their colour.
                if (mask && x < mask->width() && y < mask->height())
                    clear = (mask->pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
                else if (!mask && crMask != CLR_NONE)
                    clear = (p & 0xFFFFFF) == qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask)) - 0xFF000000u;
                line[x] = clear ? 0u : p;
            }
        }
    }
    int first = static_cast<int>(list.images.size());
    // A strip 70 wide with cx 16 gives four images, at 0, 16, 32 and 48; the last 6 columns are
    // dropped.
    for (int x = 0; x + list.cx <= strip.width(); x += list.cx) {
        QImage piece(list.cx, list.cy, QImage::Format_ARGB32);
        piece.fill(Qt::transparent);
        QPainter p(&piece);
        // Source mode copies the strip's alpha as it is instead of blending it. Rows below a strip
        // shorter than cy stay transparent, and rows beyond cy are cut off.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, strip, x, 0, list.cx, std::min(list.cy, strip.height()));
        p.end();
        list.images.push_back(piece);
    }
    // The index of the first new image; the others follow it in strip order.
    return first;
}

// Stretches to the list's size without keeping proportions, since the images of a list share one
// size.
QImage Fitted(const ImageListRecord& list, const QImage& image)
{
    QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (img.width() != list.cx || img.height() != list.cy)
        img = img.scaled(list.cx, list.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return img;
}

// Moves each colour channel towards the given colour by percent: 200 towards 100 at 25 gives (200
// * 75 + 100 * 25) / 100 = 175. Alpha is kept, so transparent pixels stay transparent.
QImage Blended(const QImage& image, COLORREF with, int percent)
{
    QImage out = image;
    for (int y = 0; y < out.height(); ++y) {
        // The non-const scanLine detaches out from the shared pixels, so the image in the list is
        // not changed.
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = line[x];
            auto mix = [percent](int a, int b) { return (a * (100 - percent) + b * percent) / 100; };
            line[x] = qRgba(mix(qRed(p), GetRValue(with)), mix(qGreen(p), GetGValue(with)), mix(qBlue(p), GetBValue(with)),
                            qAlpha(p));
        }
    }
    return out;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int)
{
    if (cx <= 0 || cy <= 0)
        return nullptr;
    auto r = std::make_unique<ImageListRecord>();
    r->cx = cx;
    r->cy = cy;
    r->flags = flags;
    // The initial count only reserves room and the list starts empty. The clamp keeps a negative
    // or huge count from becoming a huge allocation.
    r->images.reserve(static_cast<size_t>(std::clamp(cInitial, 0, 1024)));
    std::lock_guard<std::mutex> lock(g_lock);
    auto key = g_next++;
    g_lists.emplace(key, std::move(r));
    return reinterpret_cast<HIMAGELIST>(key);
}

BOOL ImageList_Destroy(HIMAGELIST himl)
{
    // Declared outside the locked block so that the record dies after g_lock is released:
    // destroying ownedWrapper runs ~CImageList, which can call Rec and lock again.
    std::unique_ptr<ImageListRecord> gone;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_lists.find(reinterpret_cast<std::uintptr_t>(himl));
        if (it == g_lists.end())
            return FALSE;
        gone = std::move(it->second);
        g_lists.erase(it);
    }
    // The wrapper must forget the handle, or its destructor would later try to destroy a list that
    // is gone.
    if (gone->wrapper && gone->wrapper->m_hImageList == himl)
        gone->wrapper->m_hImageList = nullptr;
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST himl)
{
    ImageListRecord* r = Rec(himl);
    return r ? static_cast<int>(r->images.size()) : 0;
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask)
{
    ImageListRecord* r = Rec(himl);
    return r ? AddStrip(*r, BitmapImage(hbmImage), nullptr, crMask) : -1;
}

// Index -1 appends, and an existing index is overwritten. Returns the index used, or -1 on a bad
// handle, icon or index.
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon)
{
    ImageListRecord* r = Rec(himl);
    QImage img = dyvex::ui::IconImage(hicon);
    if (!r || img.isNull() || i < -1 || i >= static_cast<int>(r->images.size()))
        return -1;
    if (i == -1) {
        r->images.push_back(Fitted(*r, img));
        return static_cast<int>(r->images.size()) - 1;
    }
    r->images[static_cast<size_t>(i)] = Fitted(*r, img);
    return i;
}

BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle)
{
    ImageListRecord* r = Rec(himl);
    if (!r || i < 0 || i >= static_cast<int>(r->images.size()))
        return FALSE;
    QImage img = r->images[static_cast<size_t>(i)];
    // Blending comes before the background is put under the image, so the highlight colour tints
    // the picture and not the background. ILD_BLEND50 wins when both flags are set.
    if (fStyle & ILD_BLEND50)
        img = Blended(img, GetSysColor(COLOR_HIGHLIGHT), 50);
    else if (fStyle & ILD_BLEND25)
        img = Blended(img, GetSysColor(COLOR_HIGHLIGHT), 25);
    // With a background colour the result is opaque, so the whole cell is painted and not just the
    // picture.
    if (!(fStyle & ILD_TRANSPARENT) && r->bk != CLR_NONE && r->bk != CLR_DEFAULT) {
        QImage under(img.size(), QImage::Format_ARGB32);
        under.fill(QColor(GetRValue(r->bk), GetGValue(r->bk), GetBValue(r->bk)));
        QPainter p(&under);
        p.drawImage(0, 0, img);
        p.end();
        img = under;
    }
    return dyvex::ui::DrawImageOnDC(hdcDst, x, y, img) ? TRUE : FALSE;
}

// Either pointer may be null, and neither is written when the handle is unknown.
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy)
{
    ImageListRecord* r = Rec(himl);
    if (!r)
        return FALSE;
    if (cx)
        *cx = r->cx;
    if (cy)
        *cy = r->cy;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT)
{
    ImageListRecord* r = Rec(himl);
    if (!r || i < 0 || i >= static_cast<int>(r->images.size()))
        return nullptr;
    return dyvex::ui::NewIcon(r->images[static_cast<size_t>(i)]);
}

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    DeleteImageList();
    // A failed creation yields a null handle, which Attach rejects, so bad sizes end as FALSE. The
    // previous list is already gone by then.
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    return Create(MAKEINTRESOURCEW(nBitmapID), cx, nGrow, crMask);
}

BOOL CImageList::Create(LPCTSTR lpszBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HBITMAP bmp = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), lpszBitmapID, IMAGE_BITMAP, 0, 0, 0));
    if (!bmp)
        return FALSE;
    QImage strip = BitmapImage(bmp);
    // The strip's height becomes the image height. If the handle gave no image, the height is 0
    // and Create fails.
    BOOL ok = Create(cx, strip.height(), ILC_COLOR32 | ILC_MASK, 0, nGrow);
    if (ok && ImageList_AddMasked(m_hImageList, bmp, crMask) < 0)
        ok = FALSE;
    // The list holds its own cut pieces, so the bitmap is released on success and failure alike.
    DeleteObject(bmp);
    if (!ok)
        DeleteImageList();
    return ok;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detaching first clears both links, so ImageList_Destroy does not reach back into this
    // object. If the record owns this wrapper, the object is deleted inside that call, so no
    // member may be used after it.
    HIMAGELIST h = Detach();
    return ImageList_Destroy(h);
}

// Links both ways: the object gets the handle and the record gets the object. A list already held
// is not destroyed here, which is why Create deletes it first.
BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    ImageListRecord* r = Rec(hImageList);
    if (!r)
        return FALSE;
    m_hImageList = hImageList;
    r->wrapper = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    // Another object may have attached to the same list since, and its link must stay.
    if (ImageListRecord* r = Rec(h); r && r->wrapper == this)
        r->wrapper = nullptr;
    m_hImageList = nullptr;
    // The list itself lives on, and destroying it is now up to the caller.
    return h;
}

// Returns the attached object, or makes one that the record owns and the caller must not delete.
CImageList* PASCAL CImageList::FromHandle(HIMAGELIST h)
{
    ImageListRecord* r = Rec(h);
    if (!r)
        return nullptr;
    if (!r->wrapper) {
        r->ownedWrapper = std::make_unique<CImageList>();
        r->ownedWrapper->m_hImageList = h;
        r->wrapper = r->ownedWrapper.get();
    }
    return r->wrapper;
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask)
{
    ImageListRecord* r = Rec(m_hImageList);
    if (!r || !pbmImage)
        return -1;
    // A mask object without a usable bitmap gives an empty mask, which clears no pixels.
    QImage mask = pbmMask ? BitmapImage(static_cast<HBITMAP>(pbmMask->GetSafeHandle())) : QImage();
    return AddStrip(*r, BitmapImage(static_cast<HBITMAP>(pbmImage->GetSafeHandle())), pbmMask ? &mask : nullptr,
                    CLR_NONE);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    return pbmImage ? ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(pbmImage->GetSafeHandle()), crMask) : -1;
}

int CImageList::Add(HICON hIcon)
{
    return ImageList_ReplaceIcon(m_hImageList, -1, hIcon);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask)
{
    ImageListRecord* r = Rec(m_hImageList);
    if (!r || nImage < 0 || nImage >= static_cast<int>(r->images.size()))
        return FALSE;
    // The new image is built in a temporary list of the same size, so a failure leaves the real
    // list unchanged. Only the first image of a wider strip is used.
    ImageListRecord one;
    one.cx = r->cx;
    one.cy = r->cy;
    QImage mask = pbmMask ? BitmapImage(static_cast<HBITMAP>(pbmMask->GetSafeHandle())) : QImage();
    if (!pbmImage || AddStrip(one, BitmapImage(static_cast<HBITMAP>(pbmImage->GetSafeHandle())),
                              pbmMask ? &mask : nullptr, CLR_NONE) < 0)
        return FALSE;
    r->images[static_cast<size_t>(nImage)] = one.images.front();
    return TRUE;
}

int CImageList::Replace(int nImage, HICON hIcon)
{
    return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon);
}

BOOL CImageList::Remove(int nImage)
{
    ImageListRecord* r = Rec(m_hImageList);
    if (!r)
        return FALSE;
    // Index -1 empties the list but keeps the handle valid.
    if (nImage == -1) {
        r->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= static_cast<int>(r->images.size()))
        return FALSE;
    // Later images move down by one, so indexes callers hold beyond nImage now mean the next
    // picture.
    r->images.erase(r->images.begin() + nImage);
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return ImageList_GetImageCount(m_hImageList);
}

BOOL CImageList::SetImageCount(UINT uNewCount)
{
    ImageListRecord* r = Rec(m_hImageList);
    if (!r || uNewCount > 65536)
        return FALSE;
    QImage blank(r->cx, r->cy, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // Growing appends transparent images and shrinking drops them from the end; the remaining ones
    // keep their index.
    r->images.resize(uNewCount, blank);
    return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const
{
    return ImageList_GetIconSize(m_hImageList, cx, cy);
}

// Stored images are not altered; the colour is applied on each draw. Returns the old colour, so
// CLR_NONE can mean either no background or no list.
COLORREF CImageList::SetBkColor(COLORREF cr)
{
    ImageListRecord* r = Rec(m_hImageList);
    if (!r)
        return CLR_NONE;
    COLORREF old = r->bk;
    r->bk = cr;
    return old;
}

COLORREF CImageList::GetBkColor() const
{
    ImageListRecord* r = Rec(m_hImageList);
    return r ? r->bk : CLR_NONE;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    return pDC ? ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle) : FALSE;
}

HICON CImageList::ExtractIcon(int nImage)
{
    return ImageList_GetIcon(m_hImageList, nImage, 0);
}
