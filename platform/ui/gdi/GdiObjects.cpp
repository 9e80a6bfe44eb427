/*
 * Keeps pens, brushes, fonts, bitmaps and regions as records in one table and draws their looks
 * with Qt types. A handle is just the number that keys a record, so calls look the record up first
 * and treat a missing one as a bad handle. The classes hold a handle, and the record points back
 * to its wrapper. That wrapper is either an object of the program, which deletes the handle when
 * it dies, or one made on demand by FromHandle, which the record itself owns. Stock objects and
 * shared system colour brushes carry a mark that makes deleting them a successful no-op.
 */
#include "platform/ui/gdi/GdiObjects.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/base/UiHooks.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/WindowRecord.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace dyvex::ui {
namespace {

// Guards the table and the handle counter, not the contents of the records. GdiRecord returns a
// plain pointer after letting go of the lock, so that pointer holds only until the object is
// deleted.
std::mutex g_gdiLock;
// Never destroyed: wrappers kept with handles may be destroyed at exit and look here.
auto& g_objects = *new std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObjectRecord>>;
// Handles count up from here and are not reused, so a stale handle finds no record. The start also
// keeps them clear of the values 1 to 32, which BrushFillColor reads as a system colour index plus
// one.
std::uintptr_t g_nextGdi = 0x200000;
QString g_fixedFamily;

// Indexed by stock object number. Entries that EnsureStock does not fill stay null, and
// GetStockObject hands that null on.
HGDIOBJ g_stock[20] = {};
// One slot for each system colour index, filled at its first request by GetSysColorBrush.
HBRUSH g_sysBrushes[32] = {};

HGDIOBJ MakeStock(std::unique_ptr<GdiObjectRecord> r)
{
    // The mark must be set before the record is moved into the table; it is what makes
    // DeleteObject leave the record there.
    r->stock = true;
    return NewGdiObject(std::move(r));
}

std::unique_ptr<GdiObjectRecord> PenRecord(int style, int width, COLORREF color)
{
    auto r = std::make_unique<GdiObjectRecord>();
    r->kind = GdiKind::Pen;
    r->penStyle = style & PS_STYLE_MASK;
    // A negative width becomes 0. The colour mask below drops the top byte, so only red, green and
    // blue are stored.
    r->penWidth = std::max(0, width);
    r->penColor = color & 0xFFFFFF;
    return r;
}

std::unique_ptr<GdiObjectRecord> BrushRecord(UINT style, COLORREF color, int hatch)
{
    auto r = std::make_unique<GdiObjectRecord>();
    r->kind = GdiKind::Brush;
    r->brushStyle = style;
    r->brushColor = color & 0xFFFFFF;
    r->hatch = hatch;
    return r;
}

// Stores the request and the font chosen for it. GetObjectW returns the first unchanged; the QFont
// is resolved once, here, so later changes to the application font or the fixed family do not
// reach fonts that already exist.
std::unique_ptr<GdiObjectRecord> FontRecord(const LOGFONTW& lf)
{
    auto r = std::make_unique<GdiObjectRecord>();
    r->kind = GdiKind::Font;
    r->logFont = lf;
    r->font = FontFromLogFont(lf);
    return r;
}

LOGFONTW UiLogFont()
{
    LOGFONTW lf{};
    lf.lfHeight = -11;  // "MS Shell Dlg" 8 pt at 96 pixels per inch: the UI font itself
    lf.lfWeight = FW_NORMAL;
    wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    return lf;
}

// Builds the stock objects at the first request. The white brush is filled first and doubles as
// the "already done" flag. The stock fixed fonts take their family at this moment, so
// SetFixedFontFamily has to run earlier to affect them.
void EnsureStock()
{
    if (g_stock[WHITE_BRUSH] != nullptr)
        return;
    g_stock[WHITE_BRUSH] = MakeStock(BrushRecord(BS_SOLID, RGB(255, 255, 255), 0));
    g_stock[LTGRAY_BRUSH] = MakeStock(BrushRecord(BS_SOLID, RGB(192, 192, 192), 0));
    g_stock[GRAY_BRUSH] = MakeStock(BrushRecord(BS_SOLID, RGB(128, 128, 128), 0));
    g_stock[DKGRAY_BRUSH] = MakeStock(BrushRecord(BS_SOLID, RGB(64, 64, 64), 0));
    g_stock[BLACK_BRUSH] = MakeStock(BrushRecord(BS_SOLID, RGB(0, 0, 0), 0));
    g_stock[NULL_BRUSH] = MakeStock(BrushRecord(BS_NULL, 0, 0));
    g_stock[WHITE_PEN] = MakeStock(PenRecord(PS_SOLID, 0, RGB(255, 255, 255)));
    g_stock[BLACK_PEN] = MakeStock(PenRecord(PS_SOLID, 0, RGB(0, 0, 0)));
    g_stock[NULL_PEN] = MakeStock(PenRecord(PS_NULL, 0, 0));
    LOGFONTW fixed{};
    // A negative height is the pixel size itself, so this asks for 13 pixels.
    fixed.lfHeight = -13;
    fixed.lfWeight = FW_NORMAL;
    wcscpy(fixed.lfFaceName, L"Fixedsys");
    for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, SYSTEM_FIXED_FONT})
        g_stock[i] = MakeStock(FontRecord(fixed));
    for (int i : {ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_GUI_FONT})
        g_stock[i] = MakeStock(FontRecord(UiLogFont()));
}

// Returns the wrapper registered for the handle, or makes one that the record owns. Repeated calls
// give the same pointer, which lives until the handle is deleted or attached to another object. T
// must match the kind of the record, because the final cast is unchecked; FromHandle picks it by
// kind.
template <class T>
T* WrapperFor(HGDIOBJ h)
{
    GdiObjectRecord* r = GdiRecord(h);
    if (r == nullptr)
        return nullptr;
    if (r->wrapper == nullptr) {
        auto w = std::make_unique<T>();
        w->m_hObject = h;
        // The plain pointer is taken before the move below empties w.
        r->wrapper = w.get();
        r->ownedWrapper = std::move(w);
    }
    return static_cast<T*>(r->wrapper);
}

bool FamilyExists(const QString& family)
{
    return QFontDatabase::hasFamily(family);
}

}  // namespace

// Gives null for a null, unknown or deleted handle, and also for the small system colour values
// that may stand in for a brush.
GdiObjectRecord* GdiRecord(HGDIOBJ h)
{
    if (h == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_gdiLock);
    auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_objects.end() ? nullptr : it->second.get();
}

// Takes ownership of the record and gives it the next handle.
HGDIOBJ NewGdiObject(std::unique_ptr<GdiObjectRecord> record)
{
    std::lock_guard<std::mutex> lock(g_gdiLock);
    auto key = g_nextGdi++;
    g_objects.emplace(key, std::move(record));
    return reinterpret_cast<HGDIOBJ>(key);
}

void SetFixedFontFamily(const QString& family)
{
    g_fixedFamily = family;
}

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A system colour brush is resolved at each use, so it follows a change of the system colours;
// other brushes return their stored colour.
COLORREF BrushColorOf(const GdiObjectRecord& brush)
{
    return brush.sysColorIndex >= 0 ? GetSysColor(brush.sysColorIndex) : brush.brushColor;
}

// Picks the family by face name, then the size by the sign of lfHeight: negative is the em size,
// positive the cell height, zero a default. Width, escapement, character set and quality have no
// effect on the result.
QFont FontFromLogFont(const LOGFONTW& lf)
{
    // The length is bounded because a name may fill the whole array without an end mark.
    const QString face = QString::fromWCharArray(lf.lfFaceName, static_cast<int>(wcsnlen(lf.lfFaceName, LF_FACESIZE)));
    const QString lower = face.toLower();
    const QFont ui = QApplication::font();
    QString family = face;
    bool uiFont = false;
    // These faces all mean the dialog font, so they take the family of the application font and
    // scale from its size.
    if (lower.isEmpty() || lower == "ms shell dlg" || lower == "ms shell dlg 2" || lower == "ms sans serif" ||
        lower == "tahoma" || lower == "segoe ui" || lower == "system") {
        family = ui.family();
        uiFont = true;
    } else if (lower == "courier new" && FamilyExists("Liberation Mono")) {
        family = "Liberation Mono";
    } else if (lower == "courier new" || lower == "fixedsys" || lower == "consolas" || lower == "courier" ||
               lower == "lucida console" || lower == "terminal") {
        // Courier New arrives here only when Liberation Mono is absent. Arial and Times New Roman
        // have no such second choice: without their Liberation family they keep their own name,
        // and Qt finds a match.
        family = !g_fixedFamily.isEmpty() ? g_fixedFamily : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    } else if (lower == "arial" && FamilyExists("Liberation Sans")) {
        family = "Liberation Sans";
    } else if (lower == "times new roman" && FamilyExists("Liberation Serif")) {
        family = "Liberation Serif";
    }
    QFont f(family);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setKerning(false);
    int pixels = 0;
    if (uiFont) {
        // The UI font stands for the 8-point dialog font; other sizes scale alike.
        const int uiPixels = ui.pixelSize() > 0 ? ui.pixelSize() : QFontInfo(ui).pixelSize();
        const int em = lf.lfHeight < 0 ? -lf.lfHeight : 0;
        // Scales relative to 11, the em height of the 8-point dialog font. With a UI font of 12
        // pixels, a height of -11 gives 12 and -22 gives 24; a height of 0 gives the UI size.
        pixels = em > 0 ? MulDiv(uiPixels, em, 11) : uiPixels;
        // A cell height replaces the size computed above, by the same measurement as for other
        // families below.
        if (lf.lfHeight > 0) {
            QFont probe(family);
            probe.setPixelSize(100);
            QFontMetrics m(probe);
            pixels = std::max(1, MulDiv(lf.lfHeight, 100, m.ascent() + m.descent()));
        }
    } else if (lf.lfHeight < 0) {
        pixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A positive height is the cell: ascent plus descent.
        QFont probe(family);
        // Measures at 100 pixels to get the ratio of cell to em with little rounding. If ascent
        // plus descent is 125 there, a cell height of 20 gives 20 * 100 / 125 = 16 pixels.
        probe.setPixelSize(100);
        QFontMetrics m(probe);
        pixels = std::max(1, MulDiv(lf.lfHeight, 100, m.ascent() + m.descent()));
    } else {
        // Size for a face outside the UI group when no height is asked for.
        pixels = 13;
    }
    f.setPixelSize(std::max(1, pixels));
    // A weight of 0 means "don't care" and leaves the default of QFont. Others use the same scale
    // in both systems, 400 normal and 700 bold, and are held to 1 to 1000.
    if (lf.lfWeight > 0)
        f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 1, 1000)));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    return f;
}

// Finds the one colour a brush fills with. False means there is nothing to paint: a null brush, an
// unknown handle or an object of another kind; the output is then untouched.
bool BrushFillColor(HBRUSH brush, COLORREF* color)
{
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    // A brush handle may be a system colour index plus one. The value 6, for example, reads system
    // colour 5. The offset keeps index 0 distinct from a null handle.
    if (value >= 1 && value <= 32) {
        *color = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    GdiObjectRecord* r = GdiRecord(brush);
    if (r == nullptr || r->kind != GdiKind::Brush || r->brushStyle == BS_NULL)
        return false;
    *color = BrushColorOf(*r);
    return true;
}

QBrush ToQBrush(const GdiObjectRecord& b, COLORREF bkColor, bool opaque, QBrush* background);

// Fills each rectangle of the region, in image pixels, and does nothing when BrushFillColor finds
// no colour.
void FillImageWithBrush(QImage& image, const QRegion& region, HBRUSH brush)
{
    COLORREF c = 0;
    if (!BrushFillColor(brush, &c))
        return;
    QPainter p(&image);
    // Null for a system colour value, which then takes the solid path below.
    GdiObjectRecord* r = GdiRecord(brush);
    if (r && r->brushStyle == BS_HATCHED) {
        QBrush bg;
        // There is no DC to supply a background colour, so hatches get a white ground. It is
        // painted first, because the gaps of the pattern are transparent.
        QBrush fg = ToQBrush(*r, RGB(255, 255, 255), true, &bg);
        for (const QRect& rc : region) {
            p.fillRect(rc, bg);
            p.fillRect(rc, fg);
        }
        return;
    }
    for (const QRect& rc : region)
        p.fillRect(rc, ToQColor(c));
}

// Returns the foreground brush and, through background, what to paint beneath it. Only an opaque
// hatch has a ground; others get NoBrush. BS_NULL is not told apart from a solid brush here, so a
// caller has to test for it first, as FillImageWithBrush does through BrushFillColor.
QBrush ToQBrush(const GdiObjectRecord& b, COLORREF bkColor, bool opaque, QBrush* background)
{
    const QColor color = ToQColor(BrushColorOf(b));
    if (background)
        *background = opaque ? QBrush(ToQColor(bkColor)) : QBrush(Qt::NoBrush);
    if (b.brushStyle != BS_HATCHED) {
        if (background)
            *background = QBrush(Qt::NoBrush);
        return QBrush(color);
    }
    // Our own 8×8 patterns, aligned to the origin of the image.
    QImage tile(8, 8, QImage::Format_ARGB32);
    // Pixels between the lines stay transparent, so the ground or the existing picture shows
    // through.
    tile.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            // Picks the pixels of one tile. A horizontal hatch sets row 7 only, giving one line
            // every 8 pixels. HS_FDIAGONAL runs from (0,0) down to (7,7), HS_BDIAGONAL from (0,7)
            // up to (7,0). An unknown hatch sets none, so the foreground draws nothing.
            switch (b.hatch) {
            case HS_HORIZONTAL: on = y == 7; break;
            case HS_VERTICAL: on = x == 7; break;
            case HS_FDIAGONAL: on = x == y; break;
            case HS_BDIAGONAL: on = x == 7 - y; break;
            case HS_CROSS: on = x == 7 || y == 7; break;
            case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
            default: break;
            }
            if (on)
                tile.setPixelColor(x, y, color);
        }
    }
    return QBrush(tile);
}

void InstallGdiHooks();

}  // namespace dyvex::ui

using namespace dyvex::ui;

HGDIOBJ GetStockObject(int i)
{
    // The bound matches the size of g_stock.
    if (i < 0 || i >= 20)
        return nullptr;
    EnsureStock();
    return g_stock[i];
}

// Hands out one shared brush for each index, marked as stock so that a caller's DeleteObject
// cannot remove it for the others. CreateSysColorBrush makes a private brush instead.
HBRUSH GetSysColorBrush(int nIndex)
{
    if (nIndex < 0 || nIndex >= 32)
        return nullptr;
    if (g_sysBrushes[nIndex] == nullptr) {
        auto r = BrushRecord(BS_SOLID, 0, 0);
        r->sysColorIndex = nIndex;
        r->stock = true;
        g_sysBrushes[nIndex] = static_cast<HBRUSH>(NewGdiObject(std::move(r)));
    }
    return g_sysBrushes[nIndex];
}

BOOL DeleteObject(HGDIOBJ ho)
{
    // Declared outside the locked block so that the record, and a wrapper it owns, are destroyed
    // after the lock is released. The destructor of a wrapper may look up handles, and the mutex
    // cannot be taken twice by one thread.
    std::unique_ptr<GdiObjectRecord> dead;
    {
        std::lock_guard<std::mutex> lock(g_gdiLock);
        auto it = g_objects.find(reinterpret_cast<std::uintptr_t>(ho));
        if (it == g_objects.end())
            return FALSE;
        // Reports success but keeps the record, so the handle stays usable.
        if (it->second->stock)
            return TRUE;
        dead = std::move(it->second);
        g_objects.erase(it);
    }
    // Clears the handle in the wrapper before the record goes. An owned wrapper dies with the
    // record, and its destructor then finds nothing to delete; an object of the program merely
    // becomes empty.
    if (dead->ownedWrapper)
        dead->ownedWrapper->m_hObject = nullptr;
    else if (dead->wrapper)
        dead->wrapper->m_hObject = nullptr;
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    GdiObjectRecord* r = GdiRecord(h);
    if (r == nullptr)
        return 0;
    switch (r->kind) {
    case GdiKind::Pen: return OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    }
    return 0;
}

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    return static_cast<HPEN>(NewGdiObject(PenRecord(iStyle, cWidth, color)));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return static_cast<HBRUSH>(NewGdiObject(BrushRecord(BS_SOLID, color, 0)));
}

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    return static_cast<HBRUSH>(NewGdiObject(BrushRecord(BS_HATCHED, color, iHatch)));
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    return lplf ? static_cast<HFONT>(NewGdiObject(FontRecord(*lplf))) : nullptr;
}

// Right and bottom are exclusive: (10, 10, 20, 15) covers 10 by 5 pixels. Reversed or equal edges
// are not swapped; they give a valid handle to an empty region.
HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    auto r = std::make_unique<GdiObjectRecord>();
    r->kind = GdiKind::Region;
    if (x2 > x1 && y2 > y1)
        r->region = QRegion(x1, y1, x2 - x1, y2 - y1);
    return static_cast<HRGN>(NewGdiObject(std::move(r)));
}

namespace {
int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

// Writes the result into an existing destination region and returns its kind. The destination may
// also be a source, since the result is computed before it is assigned. Only RGN_COPY accepts a
// missing second source.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    GdiObjectRecord* d = GdiRecord(hrgnDst);
    GdiObjectRecord* a = GdiRecord(hrgnSrc1);
    GdiObjectRecord* b = GdiRecord(hrgnSrc2);
    if (d == nullptr || a == nullptr || (iMode != RGN_COPY && b == nullptr))
        return ERROR_REGION;
    switch (iMode) {
    case RGN_AND: d->region = a->region & b->region; break;
    case RGN_OR: d->region = a->region | b->region; break;
    case RGN_XOR: d->region = a->region ^ b->region; break;
    case RGN_DIFF: d->region = a->region - b->region; break;
    case RGN_COPY: d->region = a->region; break;
    // An unknown mode leaves the destination as it was.
    default: return ERROR_REGION;
    }
    return RegionKind(d->region);
}

// Returns the size of the structure for the kind of object, even when the buffer is null or too
// small and nothing is copied. A caller can thus ask for the size first, but a nonzero result
// alone does not prove that data was written. Regions give 0.
int GetObjectW(HGDIOBJ h, int c, LPVOID pv)
{
    GdiObjectRecord* r = GdiRecord(h);
    if (r == nullptr)
        return 0;
    switch (r->kind) {
    case GdiKind::Font:
        if (pv && c >= static_cast<int>(sizeof(LOGFONTW)))
            *static_cast<LOGFONTW*>(pv) = r->logFont;
        return sizeof(LOGFONTW);
    case GdiKind::Pen:
        if (pv && c >= static_cast<int>(sizeof(LOGPEN)))
            *static_cast<LOGPEN*>(pv) = LOGPEN{static_cast<UINT>(r->penStyle), POINT{r->penWidth, 0}, r->penColor};
        return sizeof(LOGPEN);
    case GdiKind::Brush:
        // For a system colour brush this reports the colour in force now.
        if (pv && c >= static_cast<int>(sizeof(LOGBRUSH)))
            *static_cast<LOGBRUSH*>(pv) = LOGBRUSH{r->brushStyle, BrushColorOf(*r), static_cast<ULONG_PTR>(r->hatch)};
        return sizeof(LOGBRUSH);
    case GdiKind::Bitmap:
        if (pv && c >= static_cast<int>(sizeof(BITMAP))) {
            BITMAP bm{};
            bm.bmWidth = r->image.width();
            bm.bmHeight = r->image.height();
            bm.bmWidthBytes = r->image.bytesPerLine();
            bm.bmPlanes = 1;
            // CreateBitmap stores its pixels in a 32-bit format whatever depth was asked for.
            bm.bmBitsPixel = 32;
            *static_cast<BITMAP*>(pv) = bm;
        }
        return sizeof(BITMAP);
    default:
        return 0;
    }
}

// ---- The classes ------------------------------------------------------------------------

CGdiObject::~CGdiObject()
{
    // Releases a handle this object still holds. For a wrapper owned by a record the handle has
    // been cleared by then, so nothing happens.
    DeleteObject();
}

// Picks the class by the kind stored in the record, so the wrapper has the right dynamic type for
// the casts in the FromHandle methods of the derived classes.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    GdiObjectRecord* r = GdiRecord(hObject);
    if (r == nullptr)
        return nullptr;
    switch (r->kind) {
    case GdiKind::Pen: return WrapperFor<CPen>(hObject);
    case GdiKind::Brush: return WrapperFor<CBrush>(hObject);
    case GdiKind::Font: return WrapperFor<CFont>(hObject);
    case GdiKind::Bitmap: return WrapperFor<CBitmap>(hObject);
    case GdiKind::Region: return WrapperFor<CRgn>(hObject);
    }
    return nullptr;
}

// Takes over a handle; fails if the handle is unknown or this object already holds one. Pointers
// that FromHandle gave earlier to a wrapper owned by the record end here.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    GdiObjectRecord* r = GdiRecord(hObject);
    if (r == nullptr || m_hObject != nullptr)
        return FALSE;
    if (r->ownedWrapper) {
        // Must come before the reset. During the reset the record no longer names the wrapper as
        // owned, so its destructor would pass the ownership test in DeleteObject and delete the
        // very handle being attached.
        r->ownedWrapper->m_hObject = nullptr;
        r->ownedWrapper.reset();
    }
    r->wrapper = this;
    m_hObject = hObject;
    return TRUE;
}

// Gives the handle up without deleting it; the caller becomes responsible for it. The link in the
// record is cleared only if it points here, since another object may be the registered wrapper.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (GdiObjectRecord* r = GdiRecord(h); r && r->wrapper == this)
        r->wrapper = nullptr;
    m_hObject = nullptr;
    return h;
}

// Deletes the object if this wrapper is its owner. A stock handle is merely forgotten, with TRUE
// as the result.
BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr)
        return FALSE;
    HGDIOBJ h = m_hObject;
    GdiObjectRecord* r = GdiRecord(h);
    if (r && r->wrapper == this && r->ownedWrapper.get() == this)
        return FALSE;  // a wrapper kept with the handle is not the owner
    if (r && r->stock) {
        m_hObject = nullptr;
        return TRUE;
    }
    m_hObject = nullptr;
    // Unlinks first, so the global DeleteObject finds no wrapper to write back to.
    if (r && r->wrapper == this)
        r->wrapper = nullptr;
    return ::DeleteObject(h);
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObjectW(m_hObject, nCount, lpObject);
}

// Does not register this object in the record, so several objects can hold the same stock handle,
// and FromHandle does not return this one on its account.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (h == nullptr)
        return FALSE;
    m_hObject = h;
    return TRUE;
}

namespace {
// Final step of the Create methods: binds a newly made handle to its object. If the object already
// holds a handle, the new one is deleted rather than leaked and the old one stays, so DeleteObject
// must come before a second Create.
BOOL Own(CGdiObject* self, HGDIOBJ h)
{
    if (h == nullptr || self->m_hObject != nullptr) {
        if (h)
            ::DeleteObject(h);
        return FALSE;
    }
    self->m_hObject = h;
    GdiRecord(h)->wrapper = self;
    return TRUE;
}
}  // namespace

// A constructor cannot report failure; m_hObject stays null in that case.
CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) { return Own(this, ::CreatePen(nPenStyle, nWidth, crColor)); }
// The cast gives null when the handle belongs to another kind of object, such as a brush.
CPen* CPen::FromHandle(HPEN hPen) { return dynamic_cast<CPen*>(CGdiObject::FromHandle(hPen)); }
int CPen::GetLogPen(LOGPEN* pLogPen) { return GetObject(sizeof(LOGPEN), pLogPen); }

CBrush::CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
CBrush::CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Own(this, ::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Own(this, ::CreateHatchBrush(nIndex, crColor)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (lb == nullptr)
        return FALSE;
    return Own(this, NewGdiObject(BrushRecord(lb->lbStyle, lb->lbColor, static_cast<int>(lb->lbHatch))));
}
// Makes a separate brush that this object owns and deletes, while its colour still follows the
// system colour.
BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    auto r = BrushRecord(BS_SOLID, 0, 0);
    r->sysColorIndex = nIndex;
    return Own(this, NewGdiObject(std::move(r)));
}
CBrush* CBrush::FromHandle(HBRUSH hBrush) { return dynamic_cast<CBrush*>(CGdiObject::FromHandle(hBrush)); }
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush) { return GetObject(sizeof(LOGBRUSH), pLogBrush); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Own(this, ::CreateFontIndirectW(lpLogFont)); }
// Fields that FontFromLogFont ignores are still stored, so GetLogFont returns them as given.
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    LOGFONTW lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    // Copies at most one character less than the array holds. The structure was zeroed, so a
    // longer name is cut but still ends properly.
    if (lpszFacename)
        wcsncpy(lf.lfFaceName, lpszFacename, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
// The size is in tenths of a point at a fixed 96 pixels per inch, whatever DC is passed. 80 means
// 8 points: 80 * 96 / 720 = 10.67, rounded to 11 and stored as -11, the height UiLogFont uses.
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC*)
{
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(nPointSize, 96, 720);
    lf.lfWeight = FW_NORMAL;
    if (lpszFaceName)
        wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}
CFont* CFont::FromHandle(HFONT hFont) { return dynamic_cast<CFont*>(CGdiObject::FromHandle(hFont)); }
int CFont::GetLogFont(LOGFONT* pLogFont) { return GetObject(sizeof(LOGFONT), pLogFont); }

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    return CreateBitmap(nWidth, nHeight, 1, 32, nullptr);
}
// Makes a black image and copies lpBits into it only at 32 bits per pixel; at other depths the
// bits are ignored and the image stays black. A size of zero or less, or above 32767, fails.
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits)
{
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 32767 || nHeight > 32767)
        return FALSE;
    auto r = std::make_unique<GdiObjectRecord>();
    r->kind = GdiKind::Bitmap;
    r->image = QImage(nWidth, nHeight, QImage::Format_RGB32);
    // An image that could not be allocated is null.
    if (r->image.isNull())
        return FALSE;
    r->image.fill(Qt::black);
    if (lpBits && nBitcount == 32) {
        const auto* src = static_cast<const uchar*>(lpBits);
        // Source rows are packed without padding, top row first, so lpBits must hold nWidth *
        // nHeight * 4 bytes. For a width of 3, row 1 starts at byte 12. Each target row is located
        // by scanLine.
        for (int y = 0; y < nHeight; ++y)
            std::copy(src + y * nWidth * 4, src + (y + 1) * nWidth * 4, r->image.scanLine(y));
    }
    return Own(this, NewGdiObject(std::move(r)));
}
CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) { return dynamic_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap)); }
int CBitmap::GetBitmap(BITMAP* pBitMap) { return GetObject(sizeof(BITMAP), pBitMap); }
// Gives the real size of the image in pixels, or 0 by 0 without a bitmap.
CSize CBitmap::GetBitmapDimension() const
{
    GdiObjectRecord* r = GdiRecord(m_hObject);
    return r ? CSize(r->image.width(), r->image.height()) : CSize(0, 0);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Own(this, ::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return lpRect ? CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom) : FALSE;
}
// Changes the region in place, so the handle stays the same. Edges follow the rules of
// CreateRectRgn.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    if (GdiObjectRecord* r = GdiRecord(m_hObject))
        r->region = (x2 > x1 && y2 > y1) ? QRegion(x1, y1, x2 - x1, y2 - y1) : QRegion();
}
// This object must already hold a region to receive the result; without one the call returns
// ERROR_REGION.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn(*this, pRgn1 ? static_cast<HRGN>(*pRgn1) : nullptr, pRgn2 ? static_cast<HRGN>(*pRgn2) : nullptr,
                        nCombineMode);
}
int CRgn::OffsetRgn(int x, int y)
{
    GdiObjectRecord* r = GdiRecord(m_hObject);
    if (r == nullptr)
        return ERROR_REGION;
    r->region.translate(x, y);
    return RegionKind(r->region);
}
int CRgn::GetRgnBox(LPRECT lpRect) const
{
    GdiObjectRecord* r = GdiRecord(m_hObject);
    if (r == nullptr || lpRect == nullptr)
        return ERROR_REGION;
    // The right and bottom of a QRect are the last pixels inside, so 1 is added to return to
    // exclusive edges. A region made from (10, 10, 20, 15) has right 19 and bottom 14 here and
    // reports 20 and 15. An empty region reports all zeros.
    QRect b = r->region.boundingRect();
    *lpRect = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(r->region);
}
// The exclusive edges are outside: with a right edge of 20, x = 19 can hit and x = 20 cannot.
// Without a region the answer is FALSE.
BOOL CRgn::PtInRegion(int x, int y) const
{
    GdiObjectRecord* r = GdiRecord(m_hObject);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}
CRgn* CRgn::FromHandle(HRGN hRgn) { return dynamic_cast<CRgn*>(CGdiObject::FromHandle(hRgn)); }
