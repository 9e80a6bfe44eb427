/*
 * Copies pixels between bitmaps and drawing surfaces, and finds image encoders by name. Each copy
 * first checks that its bitmaps exist, then selects them into temporary memory contexts held by
 * SelectedBitmap, which undoes the selection on the way out.
 */
#include "settings/ui/BitmapHelpers.h"

#include <cwchar>
#include <memory>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace {

// True also for a CBitmap object that has no system bitmap attached.
bool IsMissing(CBitmap* bitmap)
{
    return !bitmap || !bitmap->GetSafeHandle();
}

CSize BitmapSize(CBitmap* bitmap)
{
    BITMAP info{};
    if (!bitmap->GetBitmap(&info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

// A memory device context with a bitmap selected; the old selection comes back and the
// context is deleted when it goes.
class SelectedBitmap {
public:
    // If the context or the selection fails, m_old stays null and IsReady returns false; callers
    // must ask before drawing.
    explicit SelectedBitmap(CBitmap* bitmap)
    {
        if (m_dc.CreateCompatibleDC(nullptr))
            m_old = m_dc.SelectObject(bitmap);
    }
    ~SelectedBitmap()
    {
        // The old bitmap goes back before the context is deleted, so the caller's bitmap is free
        // to be selected elsewhere.
        if (m_dc.GetSafeHdc()) {
            if (m_old)
                m_dc.SelectObject(m_old);
            m_dc.DeleteDC();
        }
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    CDC* Dc() { return &m_dc; }
    bool IsReady() const { return m_dc.GetSafeHdc() != nullptr && m_old != nullptr; }

private:
    CDC m_dc;
    CBitmap* m_old = nullptr;
};

} // namespace

CBitmap* CreateCompatibleBitmapOf(CBitmap* bitmap)
{
    if (IsMissing(bitmap))
        return nullptr;
    const CSize size = BitmapSize(bitmap);
    auto copy = std::make_unique<CBitmap>();
    if (!copy->CreateCompatibleBitmap(nullptr, size.cx, size.cy))
        return nullptr;
    return copy.release();
}

int CopyBitmapRect(CBitmap* target, CBitmap* source, const CRect& rect)
{
    if (IsMissing(target) || IsMissing(source))
        return 0;
    SelectedBitmap from(source);
    SelectedBitmap to(target);
    // The two bitmaps must differ, since GDI lets a bitmap be selected into one context at a time.
    // The result 1 says that both exist, not that pixels were copied.
    if (from.IsReady() && to.IsReady())
        to.Dc()->BitBlt(0, 0, rect.Width(), rect.Height(), from.Dc(), rect.left, rect.top, SRCCOPY);
    return 1;
}

int CopyBitmapToBitmap(CBitmap* target, CBitmap* source)
{
    // Tested here as well as in CopyBitmapRect, because BitmapSize uses the pointer unchecked.
    if (IsMissing(target) || IsMissing(source))
        return 0;
    const CSize size = BitmapSize(source);
    return CopyBitmapRect(target, source, CRect(0, 0, size.cx, size.cy));
}

int DrawBitmapAt0(CDC* dc, CBitmap* bitmap)
{
    if (!dc || !dc->GetSafeHdc() || IsMissing(bitmap))
        return 0;
    const CSize size = BitmapSize(bitmap);
    SelectedBitmap from(bitmap);
    if (from.IsReady())
        dc->BitBlt(0, 0, size.cx, size.cy, from.Dc(), 0, 0, SRCCOPY);
    return 1;
}

bool GetEncoderClsid(LPCWSTR format, CLSID* pClsid)
{
    if (!format || !pClsid)
        return false;
    UINT count = 0, size = 0;
    // GDI+ must have been started. The size is in bytes and covers more than count records.
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0)
        return false;
    // The records are followed by their strings in the same block.
    std::unique_ptr<BYTE[]> block(new BYTE[size]);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.get());
    if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        // The comparison is case-sensitive. The description points into the block, so the block
        // has to live through the loop; the class id is copied out by value.
        if (encoders[i].FormatDescription && std::wcscmp(encoders[i].FormatDescription, format) == 0) {
            *pClsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}
