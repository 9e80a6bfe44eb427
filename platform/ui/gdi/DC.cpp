/*
 * Implements GDI device contexts on top of Qt images. An HDC is a number that looks up a DCRecord,
 * which holds the drawing state and says whether the pixels belong to a window's surface or to a
 * selected bitmap. A drawing call finds that record, then its image (Target), its shift (Offset)
 * and its clip (EffectiveClip), and paints through QPainter or pixel by pixel when a raster
 * operation needs the old pixels. CDC objects are thin wrappers tied to the record. A DC lives
 * from its creation until DeleteDC or ReleaseDC.
 */
#include "platform/ui/gdi/DC.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/base/MessageMap.h"
#include "platform/base/UiHooks.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/qt/ForeignCanvas.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/ScreenGrab.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"
#include "platform/ui/shell/ForeignWindows.h"

IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace dyvex::ui {

QBrush ToQBrush(const GdiObjectRecord& b, COLORREF bkColor, bool opaque, QBrush* background);

namespace {

// What SaveDC copies and RestoreDC brings back as a whole; a new attribute that must survive that
// pair belongs here. The object handles are only referenced, not owned.
struct DCState {
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ bitmap = nullptr;
    CPoint pos{0, 0};
    // Kept apart from the region because an empty clip with this flag set means that nothing may
    // be drawn, while a clear flag means no limit.
    bool hasClip = false;
    QRegion clip;  // device coordinates
    CPoint viewportOrg{0, 0};
    CPoint windowOrg{0, 0};
};

// One DC. What lies outside DCState, such as the paint clip and the surface offset, is fixed by
// the way the DC was made and is not touched by RestoreDC.
struct DCRecord {
    HWND hwnd = nullptr;     // a window's surface
    bool memory = false;     // a memory DC: draws into the selected bitmap
    bool hasPaintClip = false;
    QRegion paintClip;       // BeginPaint's region
    CPoint surfaceOffset{0, 0};  // a window DC starts at the window's corner
    HGDIOBJ ownedBitmap = nullptr;  // the screen DC's snapshot, freed with the DC
    DCState s;
    std::vector<DCState> saved;
    // The CDC that FromHandle returns: either an object attached by its owner or the one in
    // ownedWrapper.
    CDC* wrapper = nullptr;
    std::unique_ptr<CDC> ownedWrapper;
};

// Covers lookups and changes of the table, not the records. DCRec's pointer is used after the lock
// is released, so a DC must not be deleted while another thread draws on it.
std::mutex g_dcLock;
// Never destroyed, so DCs released while static objects are torn down still find the table.
auto& g_dcs = *new std::unordered_map<std::uintptr_t, std::unique_ptr<DCRecord>>;
// Handles only count up, so the handle of a deleted DC finds no record instead of a newer DC.
std::uintptr_t g_nextDC = 0x400000;
HGDIOBJ g_defaultBitmap = nullptr;

DCRecord* DCRec(HDC h)
{
    if (h == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_dcLock);
    auto it = g_dcs.find(reinterpret_cast<std::uintptr_t>(h));
    return it == g_dcs.end() ? nullptr : it->second.get();
}

// Sets the default pen, brush and font; the bitmap, if any, is the caller's to fill in beforehand.
// The record then belongs to the table.
HDC NewDC(std::unique_ptr<DCRecord> r)
{
    r->s.pen = GetStockObject(BLACK_PEN);
    r->s.brush = GetStockObject(WHITE_BRUSH);
    r->s.font = GetStockObject(SYSTEM_FONT);
    std::lock_guard<std::mutex> lock(g_dcLock);
    auto key = g_nextDC++;
    g_dcs.emplace(key, std::move(r));
    return reinterpret_cast<HDC>(key);
}

// The image to draw on, or null when the window or the selected bitmap has no record. It is looked
// up for each operation, since selecting another bitmap changes it.
QImage* Target(DCRecord& dc)
{
    if (dc.memory) {
        GdiObjectRecord* b = GdiRecord(dc.s.bitmap);
        return b ? &b->image : nullptr;
    }
    WindowRecord* w = Record(dc.hwnd);
    if (w == nullptr)
        return nullptr;
    // A paint whose whole area belongs to the children draws nowhere: a window needs
    // pixels of its own only once something can land on them.
    if (w->surface.isNull() && dc.hasPaintClip && dc.paintClip.isEmpty()) {
        static thread_local QImage nowhere = [] {
            QImage one(1, 1, QImage::Format_RGB32);
            one.fill(Qt::white);
            return one;
        }();
        return &nowhere;
    }
    return &EnsureSurface(*w);
}

// What to add to a logical point to get an image pixel. With viewport x 10, window x 3 and surface
// offset -4 the shift is 3, so logical x 5 lands on pixel 8.
CPoint Offset(const DCRecord& dc)
{
    return CPoint(dc.s.viewportOrg.x - dc.s.windowOrg.x + dc.surfaceOffset.x,
                  dc.s.viewportOrg.y - dc.s.windowOrg.y + dc.surfaceOffset.y);
}

// The region drawing may touch, in device coordinates; empty optional = everywhere.
bool EffectiveClip(const DCRecord& dc, QRegion* out)
{
    // The result tells whether a limit exists. Callers must test it, because the region is empty
    // both without a limit and when nothing may be drawn.
    bool any = false;
    QRegion r;
    if (dc.hasPaintClip) {
        r = dc.paintClip;
        any = true;
    }
    if (dc.s.hasClip) {
        // The program's clip can only narrow the paint region, never widen it.
        r = any ? (r & dc.s.clip) : dc.s.clip;
        any = true;
    }
    *out = r;
    return any;
}

QColor Q(COLORREF c)
{
    return ToQColor(c);
}

QFont FontOf(const DCRecord& dc)
{
    GdiObjectRecord* f = GdiRecord(dc.s.font);
    return f ? f->font : QApplication::font();
}

// A painter on the DC's target with its clip and origin, aliased as GDI draws.
struct Painter {
    QImage* image = nullptr;
    std::unique_ptr<QPainter> p;
    explicit Painter(DCRecord& dc)
    {
        image = Target(dc);
        // Without an image p stays null, and callers test the object before drawing.
        if (image == nullptr || image->isNull())
            return;
        p = std::make_unique<QPainter>(image);
        QRegion clip;
        // The clip is set before the shift because it is in device coordinates; set afterwards, it
        // would be moved along with the origin.
        if (EffectiveClip(dc, &clip))
            p->setClipRegion(clip);
        CPoint o = Offset(dc);
        p->translate(o.x, o.y);
    }
    explicit operator bool() const { return p != nullptr; }
    QPainter* operator->() { return p.get(); }
};

// Works on the 24 colour bits and forces the alpha to opaque at the end, which also drops the high
// bits set by the complements. R2_XORPEN with 0x00FF00 on the surface and a white pen gives
// 0xFF00FF. An unknown mode leaves the pixel as it was.
QRgb Combine2(int rop2, QRgb dst, QRgb pen)
{
    const QRgb d = dst & 0xFFFFFF, s = pen & 0xFFFFFF;
    QRgb out = d;
    switch (rop2) {
    case R2_BLACK: out = 0; break;
    case R2_WHITE: out = 0xFFFFFF; break;
    case R2_NOP: out = d; break;
    case R2_NOT: out = ~d; break;
    case R2_COPYPEN: out = s; break;
    case R2_NOTCOPYPEN: out = ~s; break;
    case R2_XORPEN: out = d ^ s; break;
    case R2_NOTXORPEN: out = ~(d ^ s); break;
    case R2_MASKPEN: out = d & s; break;
    case R2_NOTMASKPEN: out = ~(d & s); break;
    case R2_MERGEPEN: out = d | s; break;
    case R2_NOTMERGEPEN: out = ~(d | s); break;
    case R2_MASKNOTPEN: out = d & ~s; break;
    case R2_MASKPENNOT: out = s & ~d; break;
    case R2_MERGENOTPEN: out = d | ~s; break;
    case R2_MERGEPENNOT: out = s | ~d; break;
    default: break;
    }
    return 0xFF000000u | (out & 0xFFFFFF);
}

// COLORREF keeps red in the lowest byte, QRgb keeps blue there: RGB(255, 0, 0) is 0x0000FF and
// becomes 0xFFFF0000.
QRgb ToRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromRgb(QRgb c)
{
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Sets device pixels one by one (lines, raster operations): the clip is honoured here.
struct PixelWriter {
    QImage* image;
    QRegion clip;
    bool clipped;
    CPoint offset;
    // Image, clip and offset are read once, so a writer must not outlive a change of bitmap, clip
    // or origin.
    explicit PixelWriter(DCRecord& dc) : image(Target(dc)), offset(Offset(dc)) { clipped = EffectiveClip(dc, &clip); }
    bool Visible(int dx, int dy) const
    {
        // The bounds test comes first, since the row access in Put does no checking of its own.
        if (image == nullptr || dx < 0 || dy < 0 || dx >= image->width() || dy >= image->height())
            return false;
        return !clipped || clip.contains(QPoint(dx, dy));
    }
    void Put(int x, int y, int rop2, COLORREF color)
    {
        const int dx = x + offset.x, dy = y + offset.y;
        if (!Visible(dx, dy))
            return;
        // Pixels are addressed as 32-bit words, so the target has to be an image with 32 bits per
        // pixel.
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(dy));
        line[dx] = Combine2(rop2, line[dx], ToRgb(color));
    }
};

// Fixed pixel patterns of the styled cosmetic pens: on, off, on, off…
const std::vector<int>& PenPattern(int style)
{
    // An empty pattern means an unbroken line. The others alternate drawn and skipped lengths:
    // dashDot draws 9, skips 6, draws 3, skips 6 and repeats after 24 pixels.
    static const std::vector<int> solid{};
    static const std::vector<int> dash{18, 6};
    static const std::vector<int> dot{3, 3};
    static const std::vector<int> dashDot{9, 6, 3, 6};
    static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
    }
}

// A line from a to b without its end point, as GDI draws it.
void DrawLine(DCRecord& dc, CPoint a, CPoint b)
{
    GdiObjectRecord* pen = GdiRecord(dc.s.pen);
    if (pen == nullptr || pen->penStyle == PS_NULL)
        return;
    if (pen->penWidth > 1) {
        Painter p(dc);
        if (!p)
            return;
        QPen qp(Q(pen->penColor), pen->penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setPen(qp);
        p->setRenderHint(QPainter::Antialiasing, false);
        if (dc.s.rop2 == R2_XORPEN || dc.s.rop2 == R2_NOT)
            p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
        return;
    }
    // Thin pens step pixel by pixel with Bresenham's algorithm, so raster modes and dash patterns
    // apply to single pixels.
    PixelWriter w(dc);
    const std::vector<int>& pattern = PenPattern(pen->penStyle);
    int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
    int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
    // From (0, 0) to (3, 1), dx is 3, dy is -1 and the error starts at 2. The loop sets (0, 0),
    // (1, 0) and (2, 1), then stops on reaching (3, 1).
    int err = dx + dy;
    int x = a.x, y = a.y;
    size_t seg = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    // Stopping before the end point lets joined segments share a corner without setting it twice,
    // which would undo an XOR. Equal points draw nothing.
    while (x != b.x || y != b.y) {
        const bool on = pattern.empty() || seg % 2 == 0;
        if (on)
            w.Put(x, y, dc.s.rop2, pen->penColor);
        else if (dc.s.bkMode == OPAQUE)
            w.Put(x, y, R2_COPYPEN, dc.s.bkColor);
        if (!pattern.empty() && --left == 0) {
            seg = (seg + 1) % pattern.size();
            left = pattern[seg];
        }
        // Both tests use the same doubled error, so one pass may step in x, in y or diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The area is in logical coordinates, because the painter adds the DC's shift.
void FillWithBrush(DCRecord& dc, const QRegion& area, HGDIOBJ brush)
{
    GdiObjectRecord* b = GdiRecord(brush);
    COLORREF sys = 0;
    Painter p(dc);
    if (!p)
        return;
    if (b == nullptr) {
        // A handle without a record may still stand for a plain colour that BrushFillColor knows;
        // if not, nothing is drawn.
        if (!BrushFillColor(static_cast<HBRUSH>(brush), &sys))
            return;
        for (const QRect& r : area)
            p->fillRect(r, Q(sys));
        return;
    }
    if (b->brushStyle == BS_NULL)
        return;
    QBrush bg;
    QBrush fg = ToQBrush(*b, dc.s.bkColor, dc.s.bkMode == OPAQUE, &bg);
    // Patterns line up with the DC's origin.
    CPoint o = Offset(dc);
    // Cancels the painter's own shift, so a pattern starts at pixel (0, 0) of the image and
    // neighbouring fills join without a seam.
    p->setBrushOrigin(QPointF(-o.x, -o.y));
    for (const QRect& r : area) {
        // The hatch lines leave gaps, so the background goes underneath them first.
        if (b->brushStyle == BS_HATCHED)
            p->fillRect(r, bg.style() == Qt::NoBrush ? QBrush(Qt::NoBrush) : bg);
        p->fillRect(r, fg);
    }
}

// RECT excludes its right and bottom edges while QRect's corner points are inclusive: {0, 0, 10,
// 5} becomes (0, 0) to (9, 4), still 10 by 5.
QRect ToQRect(const RECT& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Accepts the corners in any order, then drops the right and bottom edges as ToQRect does. Equal
// coordinates give a width or height of 0.
QRect Normalized(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1));
}

// A shape's fill and outline with the current brush and pen; other raster modes than
// copying go through a mask so each pixel combines once.
void DrawShape(DCRecord& dc, const std::function<void(QPainter&)>& shape)
{
    GdiObjectRecord* pen = GdiRecord(dc.s.pen);
    GdiObjectRecord* brush = GdiRecord(dc.s.brush);
    const bool hasPen = pen && pen->penStyle != PS_NULL;
    const bool hasBrush = brush && brush->brushStyle != BS_NULL;
    QImage* target = Target(dc);
    if (target == nullptr)
        return;
    // Shared by the direct and the masked path. The shape callback gets the painter with pen and
    // brush already set, and may ask it which of them is active.
    auto setup = [&](QPainter& p, bool fill, bool outline) {
        p.setRenderHint(QPainter::Antialiasing, false);
        if (outline && hasPen) {
            QPen qp(Q(pen->penColor), std::max(1, pen->penWidth));
            qp.setJoinStyle(Qt::MiterJoin);
            p.setPen(qp);
        } else {
            p.setPen(Qt::NoPen);
        }
        if (fill && hasBrush) {
            QBrush bg;
            p.setBrush(ToQBrush(*brush, dc.s.bkColor, dc.s.bkMode == OPAQUE, &bg));
        } else {
            p.setBrush(Qt::NoBrush);
        }
    };
    if (dc.s.rop2 == R2_COPYPEN) {
        Painter p(dc);
        if (!p)
            return;
        setup(*p.p, true, true);
        shape(*p.p);
        return;
    }
    // The fill is combined first, the outline second. Each pass draws on a transparent mask as
    // large as the target, so alpha 0 marks pixels the shape did not touch.
    for (int pass = 0; pass < 2; ++pass) {
        if ((pass == 0 && !hasBrush) || (pass == 1 && !hasPen))
            continue;
        QImage mask(target->size(), QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        {
            QPainter m(&mask);
            CPoint o = Offset(dc);
            m.translate(o.x, o.y);
            setup(m, pass == 0, pass == 1);
            shape(m);
        }
        PixelWriter w(dc);
        for (int y = 0; y < mask.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x) {
                if (qAlpha(line[x]) == 0 || !w.Visible(x, y))
                    continue;
                // The mask already includes the DC's shift, so the pixel is written directly;
                // PixelWriter::Put would add the shift a second time.
                auto* dst = reinterpret_cast<QRgb*>(target->scanLine(y));
                dst[x] = Combine2(dc.s.rop2, dst[x], line[x]);
            }
        }
    }
}

// Windows' ternary raster operations on source, pattern and destination bits. The
// code's eight bits are the truth table; the result is the union of the minterms
// whose bit is set, computed on whole words rather than bit by bit.
QRgb Rop3(DWORD rop, QRgb src, QRgb pat, QRgb dst)
{
    // The truth table sits in bits 16 to 23 of the operation code. Common tables are answered
    // directly below; the rest go through the loop.
    const DWORD code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0x00: return 0xFF000000u;
    case 0xFF: return 0xFFFFFFFFu;
    case 0xCC: return 0xFF000000u | src;
    case 0xF0: return 0xFF000000u | pat;
    case 0x55: return 0xFF000000u | ~dst;
    case 0x66: return 0xFF000000u | (src ^ dst);
    case 0x88: return 0xFF000000u | (src & dst);
    case 0xEE: return 0xFF000000u | (src | dst);
    case 0x5A: return 0xFF000000u | (pat ^ dst);
    default: break;
    }
    QRgb out = 0;
    for (int index = 0; index < 8; ++index) {
        if (((code >> index) & 1) == 0)
            continue;
        // The index spells out one input combination: 4 for pattern, 2 for source, 1 for
        // destination. Table 0x22 has bits 1 and 5 set; both need source 0 and destination 1, so
        // the result is dst & ~src.
        const QRgb p = (index & 4) ? pat : ~pat;
        const QRgb s = (index & 2) ? src : ~src;
        const QRgb d = (index & 1) ? dst : ~dst;
        out |= p & s & d;
    }
    return 0xFF000000u | (out & 0x00FFFFFFu);
}

// Compares the table entries with source bit 1 to those with source bit 0; if they match, the
// source has no effect. 0xCC gives 0x33 against 0x00, so it counts; 0xF0 gives 0x30 on both sides,
// so it does not.
bool UsesSource(DWORD rop)
{
    const DWORD c = (rop >> 16) & 0xFF;
    return ((c >> 2) & 0x33) != (c & 0x33);
}

// The same test for the pattern, which selects the upper half of the table: 0xF0 gives 0x0F
// against 0x00, 0xCC gives 0x0C on both sides.
bool UsesPattern(DWORD rop)
{
    const DWORD c = (rop >> 16) & 0xFF;
    return ((c >> 4) & 0x0F) != (c & 0x0F);
}

QString ToQString(LPCTSTR s, int n)
{
    if (s == nullptr)
        return QString();
    // A negative count means the text ends at its terminator; otherwise exactly n characters are
    // taken.
    if (n < 0)
        n = static_cast<int>(wcslen(s));
    return QString::fromWCharArray(s, n);
}

int AdvanceOf(const QFontMetrics& m, const QString& s)
{
    return m.horizontalAdvance(s);
}

// Draws a run of text with its top-left cell corner at (x, y), in device space.
void DrawRun(DCRecord& dc, int x, int y, const QString& text, const int* dx, const QRect* clip, bool opaqueCells)
{
    Painter p(dc);
    if (!p)
        return;
    const QFont font = FontOf(dc);
    QFontMetrics m(font);
    const int height = m.ascent() + m.descent();
    int width = 0;
    // Given advances replace the font's own, and the array needs an entry for each character of
    // the text.
    if (dx) {
        for (int i = 0; i < text.size(); ++i)
            width += dx[i];
    } else {
        width = AdvanceOf(m, text);
    }
    // TA_CENTER is 6 and includes TA_RIGHT's bit 2, so only bit 4 tells centring apart. A run 30
    // wide at x 100 starts at 85 centred and at 70 right-aligned.
    if (dc.s.textAlign & TA_CENTER & ~TA_RIGHT)
        x -= width / 2;
    else if ((dc.s.textAlign & TA_CENTER) == TA_RIGHT)
        x -= width;
    // TA_BASELINE contains TA_BOTTOM's bit, so it is compared as a whole and tested first.
    if ((dc.s.textAlign & TA_BASELINE) == TA_BASELINE)
        y -= m.ascent();
    else if (dc.s.textAlign & TA_BOTTOM)
        y -= height;
    // Intersecting keeps the DC's own clip in force; replacing it would let text spill outside the
    // paint region.
    if (clip)
        p->setClipRect(*clip, Qt::IntersectClip);
    if (opaqueCells)
        p->fillRect(QRect(x, y, width, height), Q(dc.s.bkColor));
    p->setFont(font);
    p->setPen(Q(dc.s.textColor));
    p->setRenderHint(QPainter::TextAntialiasing, true);
    if (dx) {
        int cx = x;
        for (int i = 0; i < text.size(); ++i) {
            // Qt places text by its baseline, hence the ascent added to the top of the cell.
            p->drawText(QPoint(cx, y + m.ascent()), QString(text[i]));
            cx += dx[i];
        }
    } else {
        p->drawText(QPoint(x, y + m.ascent()), text);
    }
}

int TabWidth(const QFontMetrics& m)
{
    return 8 * std::max(1, m.averageCharWidth());
}

// Expands tabs into positions; returns the width.
int LayoutTabs(const QFontMetrics& m, const QString& text, int nTabs, const int* tabs, int origin,
               std::vector<std::pair<int, QString>>* runs)
{
    int x = 0;
    QString run;
    int runStart = 0;
    // Finds the next stop strictly beyond pos, so a tab always advances. With default stops 48
    // apart and origin 0, position 50 goes to 96, and so does 48.
    auto nextStop = [&](int pos) {
        if (nTabs <= 0 || tabs == nullptr)
            return ((pos + origin) / TabWidth(m) + 1) * TabWidth(m) - origin;
        // A single tab value is a distance that repeats, at least 1 to avoid dividing by zero.
        if (nTabs == 1) {
            const int w = std::max(1, tabs[0]);
            return ((pos + origin) / w + 1) * w - origin;
        }
        for (int i = 0; i < nTabs; ++i) {
            if (tabs[i] - origin > pos)
                return tabs[i] - origin;
        }
        // Beyond the last listed stop a tab is as wide as a space.
        return pos + m.horizontalAdvance(QChar(' '));
    };
    for (QChar c : text) {
        if (c == '\t') {
            // A null runs pointer means the caller only wants the width. Empty pieces between two
            // tabs are not stored.
            if (runs && !run.isEmpty())
                runs->push_back({runStart, run});
            x += AdvanceOf(m, run);
            run.clear();
            x = nextStop(x);
            runStart = x;
        } else {
            run += c;
        }
    }
    if (runs && !run.isEmpty())
        runs->push_back({runStart, run});
    x += AdvanceOf(m, run);
    return x;
}

}  // namespace

// A given region limits the DC for its whole life, even when empty; null means no limit. The
// window's own font, if it has one, replaces the default.
HDC CreateSurfaceDC(WindowRecord& r, const QRegion* clip)
{
    auto rec = std::make_unique<DCRecord>();
    rec->hwnd = r.hwnd;
    if (clip) {
        rec->hasPaintClip = true;
        rec->paintClip = *clip;
    }
    HDC h = NewDC(std::move(rec));
    if (r.font)
        ::SelectObject(h, r.font);
    return h;
}

// Gives other drawing code what it needs to paint on the DC itself. The image stays the property
// of the window or bitmap, the clip counts only when *clipped is true, and the offset has to be
// added to logical points.
bool DcTarget(HDC hdc, QImage** image, QRegion* clip, bool* clipped, QPoint* offset)
{
    DCRecord* dc = DCRec(hdc);
    if (dc == nullptr)
        return false;
    *image = Target(*dc);
    *clipped = EffectiveClip(*dc, clip);
    CPoint o = Offset(*dc);
    *offset = QPoint(o.x, o.y);
    return *image != nullptr && !(*image)->isNull();
}

void ReleaseSurfaceDC(HDC hdc)
{
    ::DeleteDC(hdc);
}

CDC* DCFromHandleHook(HDC h)
{
    return CDC::FromHandle(h);
}

void InstallGdiHooks()
{
    SetDCFromHandleHook(&DCFromHandleHook);
}

}  // namespace dyvex::ui

using namespace dyvex::ui;

// ---- Handles -------------------------------------------------------------------------

HDC GetDC(HWND hWnd)
{
    // The screen: a snapshot of the virtual screen, its origin at screen (0, 0).
    if (hWnd == nullptr || hWnd == GetDesktopWindow()) {
        QPoint origin;
        // The pixels are a copy, so drawing on this DC does not change the screen.
        QImage screen = GrabVirtualScreen(&origin);
        if (screen.isNull())
            return nullptr;
        auto bitmap = std::make_unique<GdiObjectRecord>();
        bitmap->kind = GdiKind::Bitmap;
        bitmap->image = screen;
        auto rec = std::make_unique<DCRecord>();
        rec->memory = true;
        rec->ownedBitmap = NewGdiObject(std::move(bitmap));
        rec->s.bitmap = rec->ownedBitmap;
        // Image pixel (0, 0) is the corner of the virtual screen. With a monitor to the left and
        // an origin of (-1920, 0) the shift is 1920, so screen x -1920 reads pixel 0.
        rec->surfaceOffset = CPoint(-origin.x(), -origin.y());
        return NewDC(std::move(rec));
    }
    WindowRecord* r = Record(hWnd);
    return r ? CreateSurfaceDC(*r, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hWnd)
{
    // Another program's window: a canvas of its size, shown over it at ReleaseDC.
    if (IsForeignWindow(hWnd)) {
        QImage canvas = ForeignCanvas(hWnd);
        if (canvas.isNull())
            return nullptr;
        auto bitmap = std::make_unique<GdiObjectRecord>();
        bitmap->kind = GdiKind::Bitmap;
        bitmap->image = canvas;
        auto rec = std::make_unique<DCRecord>();
        rec->memory = true;
        // The DC owns this bitmap; ReleaseDC hands its image over before DeleteDC frees it.
        rec->ownedBitmap = NewGdiObject(std::move(bitmap));
        rec->s.bitmap = rec->ownedBitmap;
        return NewDC(std::move(rec));
    }
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return nullptr;
    HDC h = CreateSurfaceDC(*r, nullptr);
    Insets in = NonClientInsets(*r);
    // The surface begins at the client corner. With insets of 4 and 23, window point (4, 23) is
    // pixel (0, 0), and points in the frame fall outside the image and are dropped.
    DCRec(h)->surfaceOffset = CPoint(-in.left, -in.top);
    return h;
}

int ReleaseDC(HWND hWnd, HDC hDC)
{
    DCRecord* dc = DCRec(hDC);
    if (dc == nullptr)
        return 0;
    if (IsForeignWindow(hWnd) && dc->ownedBitmap) {
        // Must come before DeleteDC, which frees the bitmap.
        if (GdiObjectRecord* b = GdiRecord(dc->ownedBitmap))
            ShowForeignHighlight(hWnd, b->image);
    }
    ::DeleteDC(hDC);
    // Asks Qt for a repaint, so that what was drawn on the surface reaches the screen.
    if (WindowRecord* r = Record(hWnd); r && r->widget)
        r->widget->update();
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    // New memory DCs share this one-pixel bitmap until the program selects its own, so there is
    // always an old bitmap to put back. It belongs to no DC and outlives them.
    if (g_defaultBitmap == nullptr) {
        auto r = std::make_unique<GdiObjectRecord>();
        r->kind = GdiKind::Bitmap;
        r->stock = true;
        r->image = QImage(1, 1, QImage::Format_RGB32);
        r->image.fill(Qt::black);
        g_defaultBitmap = NewGdiObject(std::move(r));
    }
    auto rec = std::make_unique<DCRecord>();
    rec->memory = true;
    rec->s.bitmap = g_defaultBitmap;
    return NewDC(std::move(rec));
}

BOOL DeleteDC(HDC hdc)
{
    std::unique_ptr<DCRecord> dead;
    {
        std::lock_guard<std::mutex> lock(g_dcLock);
        auto it = g_dcs.find(reinterpret_cast<std::uintptr_t>(hdc));
        if (it == g_dcs.end())
            return FALSE;
        // The record leaves the table under the lock but is destroyed after it is released, when
        // the function ends. Cleaning up may call back into DCRec, which takes the same lock.
        dead = std::move(it->second);
        g_dcs.erase(it);
    }
    // Clearing the handles keeps a wrapper that its owner still holds from using a dead DC, and
    // its destructor from looking one up.
    if (dead->ownedWrapper)
        dead->ownedWrapper->m_hDC = dead->ownedWrapper->m_hAttribDC = nullptr;
    else if (dead->wrapper)
        dead->wrapper->m_hDC = dead->wrapper->m_hAttribDC = nullptr;
    if (dead->ownedBitmap)
        DeleteObject(dead->ownedBitmap);
    return TRUE;
}

// The kind of the object decides which slot it takes. The previous handle of that kind is returned
// so that the caller can select it back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DCRecord* dc = DCRec(hdc);
    GdiObjectRecord* obj = GdiRecord(h);
    if (dc == nullptr || obj == nullptr)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (obj->kind) {
    case GdiKind::Pen: old = dc->s.pen; dc->s.pen = h; break;
    case GdiKind::Brush: old = dc->s.brush; dc->s.brush = h; break;
    case GdiKind::Font: old = dc->s.font; dc->s.font = h; break;
    case GdiKind::Bitmap:
        // Only a memory DC draws into a bitmap; a window's DC refuses it.
        if (!dc->memory)
            return nullptr;
        old = dc->s.bitmap;
        dc->s.bitmap = h;
        break;
    case GdiKind::Region:
        // A region is copied into the clip, not held, and the result is its complexity instead of
        // an old handle.
        dc->s.hasClip = true;
        dc->s.clip = obj->region;
        return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(obj->region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION));
    }
    return old;
}

// The same answers for any DC, with 1024 by 768 when Qt reports no screen. NUMCOLORS is -1, the
// value for devices deeper than 8 bits per pixel.
int GetDeviceCaps(HDC, int index)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;  // GDI units are Qt's device-independent pixels
    case HORZRES: return screen ? screen->geometry().width() : 1024;
    case VERTRES: return screen ? screen->geometry().height() : 768;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    CDC* dc = CDC::FromHandle(hdc);
    if (dc == nullptr || psizl == nullptr)
        return FALSE;
    *psizl = dc->GetTextExtent(lpString, c);
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetTextMetrics(lptm) : FALSE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetTextFace(c, lpName) : 0;
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DCRecord* dc = DCRec(hDC);
    if (dc == nullptr || lprc == nullptr)
        return 0;
    // An empty or inverted rectangle draws nothing but still counts as success.
    if (lprc->right > lprc->left && lprc->bottom > lprc->top)
        FillWithBrush(*dc, QRegion(ToQRect(*lprc)), hbr);
    return 1;
}

// ---- CDC ----------------------------------------------------------------------------------

CDC::~CDC()
{
    // Only breaks the link between object and record; the DC stays in the table until DeleteDC or
    // ReleaseDC. Left in place, the link would make FromHandle return a dead object.
    if (m_hDC) {
        DCRecord* dc = DCRec(m_hDC);
        if (dc && dc->ownedWrapper.get() == this)
            return;
        if (dc && dc->wrapper == this)
            dc->wrapper = nullptr;
    }
}

// Returns the same object on each call while the link lasts: the attached one, or a wrapper made
// here. The latter belongs to the DC and goes with it, so callers must not delete or keep it.
CDC* CDC::FromHandle(HDC hDC)
{
    DCRecord* dc = DCRec(hDC);
    if (dc == nullptr)
        return nullptr;
    if (dc->wrapper == nullptr) {
        dc->ownedWrapper = std::make_unique<CDC>();
        dc->ownedWrapper->m_hDC = dc->ownedWrapper->m_hAttribDC = hDC;
        dc->wrapper = dc->ownedWrapper.get();
    }
    return dc->wrapper;
}

BOOL CDC::Attach(HDC hDC)
{
    DCRecord* dc = DCRec(hDC);
    // An object that already holds a DC has to give it up first.
    if (dc == nullptr || m_hDC)
        return FALSE;
    // Ends the wrapper FromHandle may have made, so pointers obtained earlier become invalid. Its
    // handle is cleared first so that its destructor leaves the record alone.
    if (dc->ownedWrapper) {
        dc->ownedWrapper->m_hDC = dc->ownedWrapper->m_hAttribDC = nullptr;
        dc->ownedWrapper.reset();
    }
    dc->wrapper = this;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

// The DC lives on, and the caller now has to release the returned handle.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (DCRecord* dc = DCRec(h); dc && dc->wrapper == this)
        dc->wrapper = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (m_hDC == nullptr)
        return FALSE;
    HDC h = Detach();
    return ::DeleteDC(h);
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    HDC h = ::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr);
    return h ? Attach(h) : FALSE;
}

// The number returned is the depth of the stack, counted from 1, and RestoreDC takes it as a
// level.
int CDC::SaveDC()
{
    DCRecord* dc = DCRec(m_hDC);
    if (dc == nullptr)
        return 0;
    dc->saved.push_back(dc->s);
    return static_cast<int>(dc->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    DCRecord* dc = DCRec(m_hDC);
    if (dc == nullptr || dc->saved.empty())
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest state, a positive one names a level. With
    // three saved, -1 gives index 2 and 1 gives index 0; 0 gives -1 and fails.
    const int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= count)
        return FALSE;
    dc->s = dc->saved[static_cast<size_t>(index)];
    // The restored state and those saved after it are dropped, so a level can be restored only
    // once.
    dc->saved.resize(static_cast<size_t>(index));
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

// The four overloads leave the DC unchanged and return null for a null object; otherwise they
// return the object selected before.
CPen* CDC::SelectObject(CPen* pPen)
{
    return pPen ? CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pPen->m_hObject))) : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush ? CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, pBrush->m_hObject))) : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont ? CFont::FromHandle(static_cast<HFONT>(::SelectObject(m_hDC, pFont->m_hObject))) : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return pBitmap ? CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, pBitmap->m_hObject))) : nullptr;
}
// Selecting a region sets the clip, so the result is the kind of region, not an old object.
int CDC::SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
CGdiObject* CDC::SelectStockObject(int nIndex)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, GetStockObject(nIndex)));
}
CFont* CDC::GetCurrentFont() const
{
    DCRecord* dc = DCRec(m_hDC);
    return dc ? CFont::FromHandle(static_cast<HFONT>(dc->s.font)) : nullptr;
}
CPen* CDC::GetCurrentPen() const
{
    DCRecord* dc = DCRec(m_hDC);
    return dc ? CPen::FromHandle(static_cast<HPEN>(dc->s.pen)) : nullptr;
}
CBrush* CDC::GetCurrentBrush() const
{
    DCRecord* dc = DCRec(m_hDC);
    return dc ? CBrush::FromHandle(static_cast<HBRUSH>(dc->s.brush)) : nullptr;
}
CBitmap* CDC::GetCurrentBitmap() const
{
    DCRecord* dc = DCRec(m_hDC);
    return dc ? CBitmap::FromHandle(static_cast<HBITMAP>(dc->s.bitmap)) : nullptr;
}

// Opens a method with the DC's record in dc, or returns the given value if the handle is dead. It
// declares a variable, so it can stand only once in a scope.
#define DC_OR(ret)                  \
    DCRecord* dc = DCRec(m_hDC);    \
    if (dc == nullptr)              \
        return ret;

// The setters below swap the new value with the stored one and return the argument, which then
// holds the previous setting.
COLORREF CDC::SetTextColor(COLORREF c) { DC_OR(CLR_INVALID) std::swap(dc->s.textColor, c); return c; }
COLORREF CDC::GetTextColor() const { DC_OR(CLR_INVALID) return dc->s.textColor; }
COLORREF CDC::SetBkColor(COLORREF c) { DC_OR(CLR_INVALID) std::swap(dc->s.bkColor, c); return c; }
COLORREF CDC::GetBkColor() const { DC_OR(CLR_INVALID) return dc->s.bkColor; }
int CDC::SetBkMode(int m) { DC_OR(0) std::swap(dc->s.bkMode, m); return m; }
int CDC::GetBkMode() const { DC_OR(0) return dc->s.bkMode; }
int CDC::SetROP2(int m) { DC_OR(0) std::swap(dc->s.rop2, m); return m; }
int CDC::GetROP2() const { DC_OR(0) return dc->s.rop2; }
UINT CDC::SetTextAlign(UINT f) { DC_OR(0) std::swap(dc->s.textAlign, f); return f; }
UINT CDC::GetTextAlign() const { DC_OR(0) return dc->s.textAlign; }
CPoint CDC::SetViewportOrg(int x, int y) { DC_OR(CPoint()) CPoint old = dc->s.viewportOrg; dc->s.viewportOrg = CPoint(x, y); return old; }
CPoint CDC::GetViewportOrg() const { DC_OR(CPoint()) return dc->s.viewportOrg; }
CPoint CDC::SetWindowOrg(int x, int y) { DC_OR(CPoint()) CPoint old = dc->s.windowOrg; dc->s.windowOrg = CPoint(x, y); return old; }
CPoint CDC::GetWindowOrg() const { DC_OR(CPoint()) return dc->s.windowOrg; }
CPoint CDC::OffsetViewportOrg(int w, int h)
{
    DC_OR(CPoint())
    CPoint old = dc->s.viewportOrg;
    dc->s.viewportOrg.Offset(w, h);
    return old;
}
// Units are always pixels: the requested mode is ignored and MM_TEXT reported, so conversions are
// plain shifts.
int CDC::SetMapMode(int) { return MM_TEXT; }
// The shift includes the surface offset, so the results are pixels of the DC's own image.
void CDC::LPtoDP(LPPOINT pts, int n) const
{
    DC_OR()
    CPoint o = Offset(*dc);
    for (int i = 0; i < n; ++i) {
        pts[i].x += o.x;
        pts[i].y += o.y;
    }
}
void CDC::DPtoLP(LPPOINT pts, int n) const
{
    DC_OR()
    CPoint o = Offset(*dc);
    for (int i = 0; i < n; ++i) {
        pts[i].x -= o.x;
        pts[i].y -= o.y;
    }
}

namespace {
// The kind of region that clipping calls report, with the paint region counted in. No limit at all
// counts as a simple region.
int ClipKind(const DCRecord& dc)
{
    QRegion r;
    if (!EffectiveClip(dc, &r))
        return SIMPLEREGION;
    return r.isEmpty() ? NULLREGION : (r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}
// Turns logical corners into a device region. A side of length zero gives an empty region, so such
// a rectangle clips everything away.
QRegion DeviceRect(const DCRecord& dc, int x1, int y1, int x2, int y2)
{
    QRect r = Normalized(x1, y1, x2, y2);
    CPoint o = Offset(dc);
    return x1 == x2 || y1 == y2 ? QRegion() : QRegion(r.translated(o.x, o.y));
}
// The starting region when the program has set no clip. Asking for the target may create the
// window's surface.
QRegion Whole(const DCRecord& dc)
{
    QImage* t = Target(const_cast<DCRecord&>(dc));
    return t ? QRegion(t->rect()) : QRegion();
}
}  // namespace

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    DC_OR(ERROR_REGION)
    QRegion base = dc->s.hasClip ? dc->s.clip : Whole(*dc);
    // The clip is stored in device coordinates, so moving the origin later does not move it.
    dc->s.clip = base & DeviceRect(*dc, x1, y1, x2, y2);
    dc->s.hasClip = true;
    return ClipKind(*dc);
}
int CDC::IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    DC_OR(ERROR_REGION)
    QRegion base = dc->s.hasClip ? dc->s.clip : Whole(*dc);
    // Taking a rectangle out needs something to take it from, hence the whole target as base on an
    // unclipped DC.
    dc->s.clip = base - DeviceRect(*dc, x1, y1, x2, y2);
    dc->s.hasClip = true;
    return ClipKind(*dc);
}
int CDC::ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
int CDC::SelectClipRgn(CRgn* pRgn)
{
    DC_OR(ERROR_REGION)
    GdiObjectRecord* r = pRgn ? GdiRecord(pRgn->m_hObject) : nullptr;
    // Only the program's clip is removed; the paint region stays in force.
    if (r == nullptr) {
        dc->s.hasClip = false;
        dc->s.clip = QRegion();
    } else {
        // A region is in device coordinates.
        dc->s.hasClip = true;
        dc->s.clip = r->region;
    }
    return ClipKind(*dc);
}
int CDC::GetClipBox(LPRECT lpRect) const
{
    DC_OR(ERROR_REGION)
    QRegion r;
    if (!EffectiveClip(*dc, &r))
        r = Whole(*dc);
    QRect b = r.boundingRect();
    // The box goes back to logical coordinates, and 1 is added on the right and bottom because
    // QRect's edges are inclusive.
    CPoint o = Offset(*dc);
    *lpRect = b.isEmpty() ? RECT{0, 0, 0, 0}
                          : RECT{b.left() - o.x, b.top() - o.y, b.right() + 1 - o.x, b.bottom() + 1 - o.y};
    return r.isEmpty() ? NULLREGION : (r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION);
}
BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    DC_OR(FALSE)
    QRegion r;
    if (!EffectiveClip(*dc, &r))
        r = Whole(*dc);
    return r.intersects(DeviceRect(*dc, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom)) ? TRUE : FALSE;
}
BOOL CDC::PtVisible(int x, int y) const
{
    // Tested as a rectangle of one pixel, so the point follows the same clip rules.
    RECT r{x, y, x + 1, y + 1};
    return RectVisible(&r);
}

CPoint CDC::MoveTo(int x, int y)
{
    DC_OR(CPoint())
    CPoint old = dc->s.pos;
    dc->s.pos = CPoint(x, y);
    return old;
}
BOOL CDC::LineTo(int x, int y)
{
    DC_OR(FALSE)
    DrawLine(*dc, dc->s.pos, CPoint(x, y));
    // The position moves to the end point even if nothing was visible, so the next LineTo
    // continues there.
    dc->s.pos = CPoint(x, y);
    return TRUE;
}
CPoint CDC::GetCurrentPosition() const { DC_OR(CPoint()) return dc->s.pos; }
BOOL CDC::Polyline(const POINT* pts, int n)
{
    // The current position is neither used nor changed.
    DC_OR(FALSE)
    for (int i = 1; i < n; ++i)
        DrawLine(*dc, CPoint(pts[i - 1].x, pts[i - 1].y), CPoint(pts[i].x, pts[i].y));
    return n >= 2;
}
BOOL CDC::Polygon(const POINT* pts, int n)
{
    DC_OR(FALSE)
    if (n < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < n; ++i)
        poly << QPoint(pts[i].x, pts[i].y);
    DrawShape(*dc, [&](QPainter& p) { p.drawPolygon(poly, Qt::OddEvenFill); });
    return TRUE;
}
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    DC_OR(FALSE)
    // The right and bottom edges are outside: the outline covers x1..x2-1.
    QRect r = Normalized(x1, y1, x2, y2);
    // An empty rectangle is a success with nothing drawn.
    if (r.width() < 1 || r.height() < 1)
        return TRUE;
    DrawShape(*dc, [&](QPainter& p) {
        const int w = p.pen().style() == Qt::NoPen ? 0 : p.pen().width();
        // Qt's one-pixel outline reaches one pixel beyond the given size. For Rectangle(0, 0, 10,
        // 5) it is told 9 by 4 and covers 10 by 5. A wider pen is moved in by half its width so
        // that it stays inside.
        if (w <= 1)
            p.drawRect(r.adjusted(0, 0, -1, -1));
        else
            p.drawRect(QRectF(r).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
        // Without an outline the shortened rectangle would leave the last column and row unfilled,
        // so the full area is filled here.
        if (p.pen().style() == Qt::NoPen && p.brush().style() != Qt::NoBrush)
            p.fillRect(r, p.brush());
    });
    return TRUE;
}
BOOL CDC::Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    DC_OR(FALSE)
    QRect r = Normalized(x1, y1, x2, y2);
    // Shortened by one pixel for the same reason as in Rectangle.
    DrawShape(*dc, [&](QPainter& p) { p.drawEllipse(r.adjusted(0, 0, -1, -1)); });
    return TRUE;
}
BOOL CDC::Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect && pBrush)
        ::FillRect(m_hDC, lpRect, *pBrush);
}
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // The fill colour remains the DC's background colour afterwards, even when the rectangle is
    // empty.
    DC_OR()
    dc->s.bkColor = clr;
    if (lpRect->right <= lpRect->left || lpRect->bottom <= lpRect->top)
        return;
    Painter p(*dc);
    if (p)
        p->fillRect(ToQRect(*lpRect), Q(clr));
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}
void CDC::FrameRect(LPCRECT r, CBrush* pBrush)
{
    if (r == nullptr || pBrush == nullptr || r->right <= r->left || r->bottom <= r->top)
        return;
    // Four strips one pixel thick, all inside the rectangle; the brush replaces the frame's pixels
    // whatever the raster mode.
    RECT top{r->left, r->top, r->right, r->top + 1}, bottom{r->left, r->bottom - 1, r->right, r->bottom};
    RECT left{r->left, r->top, r->left + 1, r->bottom}, right{r->right - 1, r->top, r->right, r->bottom};
    for (const RECT* e : {&top, &bottom, &left, &right})
        FillRect(e, pBrush);
}
void CDC::InvertRect(LPCRECT r)
{
    DC_OR()
    PixelWriter w(*dc);
    for (int y = r->top; y < r->bottom; ++y)
        for (int x = r->left; x < r->right; ++x)
            w.Put(x, y, R2_NOT, 0);
}
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    DC_OR(FALSE)
    GdiObjectRecord* r = pRgn ? GdiRecord(pRgn->m_hObject) : nullptr;
    if (r == nullptr || pBrush == nullptr)
        return FALSE;
    CPoint o = Offset(*dc);
    // The region is in device coordinates. The shift is taken off here because the painter in
    // FillWithBrush adds it again.
    FillWithBrush(*dc, r->region.translated(-o.x, -o.y), pBrush->m_hObject);
    return TRUE;
}
void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br)
{
    DC_OR()
    const COLORREF keep = dc->s.bkColor;
    // For a 10 by 5 rectangle at (0, 0) the light top line ends at x 8 and the light left line at
    // y 3, leaving both far corners to the dark colour.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx, y, -1, cy, br);
    FillSolidRect(x, y + cy, cx, -1, br);
    FillSolidRect(x + cx - 1, y, 1, cy, br);
    FillSolidRect(x, y + cy - 1, cx, 1, br);
    // FillSolidRect changes the background colour with each strip, so the caller's is put back.
    dc->s.bkColor = keep;
}
void CDC::DrawFocusRect(LPCRECT r)
{
    DC_OR()
    PixelWriter w(*dc);
    // Every other pixel of the frame, inverted.
    for (int x = r->left; x < r->right; ++x) {
        if ((x - r->left) % 2 == 0) {
            w.Put(x, r->top, R2_NOT, 0);
            // A frame one pixel high has a single row; inverting it twice would erase it. The test
            // on the right edge below does the same for a width of one.
            if (r->bottom - 1 > r->top)
                w.Put(x, r->bottom - 1, R2_NOT, 0);
        }
    }
    // The first and last rows are left out because the loop above has done the corners.
    for (int y = r->top + 1; y < r->bottom - 1; ++y) {
        if ((y - r->top) % 2 == 0) {
            w.Put(r->left, y, R2_NOT, 0);
            if (r->right - 1 > r->left)
                w.Put(r->right - 1, y, R2_NOT, 0);
        }
    }
}
COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    DC_OR(CLR_INVALID)
    PixelWriter w(*dc);
    w.Put(x, y, R2_COPYPEN, c);
    return c & 0xFFFFFF;
}
COLORREF CDC::GetPixel(int x, int y) const
{
    DC_OR(CLR_INVALID)
    QImage* t = Target(*dc);
    CPoint o = Offset(*dc);
    const int dx = x + o.x, dy = y + o.y;
    // Only the image bounds count here, not the clip.
    if (t == nullptr || dx < 0 || dy < 0 || dx >= t->width() || dy >= t->height())
        return CLR_INVALID;
    return FromRgb(reinterpret_cast<const QRgb*>(t->constScanLine(dy))[dx]);
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* pSrcDC, int xs, int ys, DWORD rop)
{
    return StretchBlt(x, y, w, h, pSrcDC, xs, ys, w, h, rop);
}

// Cuts the source to the wanted part and scales it, renders the pattern for the visible
// destination, then combines the two with the old pixels row by row. An operation that needs no
// source accepts a null pSrcDC.
BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* pSrcDC, int xs, int ys, int ws, int hs, DWORD rop)
{
    DC_OR(FALSE)
    if (w <= 0 || h <= 0)
        return TRUE;
    QImage* target = Target(*dc);
    if (target == nullptr)
        return FALSE;
    QImage src;
    if (UsesSource(rop)) {
        DCRecord* sdc = pSrcDC ? DCRec(pSrcDC->m_hDC) : nullptr;
        QImage* simg = sdc ? Target(*sdc) : nullptr;
        if (simg == nullptr)
            return FALSE;
        CPoint so = Offset(*sdc);
        QImage part(ws, hs, QImage::Format_RGB32);
        // Parts of the rectangle outside the source image stay black. The copy also lets source
        // and destination overlap on one surface, since it is finished before anything is written.
        part.fill(Qt::black);
        {
            QPainter p(&part);
            p.drawImage(QPoint(0, 0), *simg, QRect(xs + so.x, ys + so.y, ws, hs));
        }
        // Fast scaling repeats or drops pixels without blending, so no colours appear that the
        // source did not have.
        src = (ws == w && hs == h) ? part : part.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    const CPoint o = Offset(*dc);
    const QRect dest = QRect(x + o.x, y + o.y, w, h) & target->rect();
    if (dest.isEmpty())
        return TRUE;
    // The pattern is rendered only over the destination, in device coordinates so
    // that brush patterns stay aligned to the device origin.
    QImage pat;
    if (UsesPattern(rop)) {
        pat = QImage(dest.size(), QImage::Format_RGB32);
        pat.fill(Qt::black);
        GdiObjectRecord* b = GdiRecord(dc->s.brush);
        if (b && b->brushStyle != BS_NULL) {
            QPainter p(&pat);
            // Pixel (0, 0) of the pattern image stands for the destination's top-left corner.
            // Without a usable brush the pattern stays black.
            p.translate(-dest.topLeft());
            QBrush bg;
            QBrush fg = ToQBrush(*b, dc->s.bkColor, true, &bg);
            if (b->brushStyle == BS_HATCHED)
                p.fillRect(dest, bg);
            p.fillRect(dest, fg);
        }
    }
    QRegion clip;
    const QRegion area = EffectiveClip(*dc, &clip) ? (clip & dest) : QRegion(dest);
    const DWORD code = (rop >> 16) & 0xFF;
    for (const QRect& r : area) {
        for (int dy = r.top(); dy <= r.bottom(); ++dy) {
            auto* dline = reinterpret_cast<QRgb*>(target->scanLine(dy));
            // Source and pattern rows, indexed from the destination's left edge.
            const int sx0 = x + o.x, px0 = dest.left();
            // The source is indexed from the unclipped corner, the pattern from the clipped one.
            // With a blit at device x -5, pixel 0 reads source column 5 but pattern column 0.
            const QRgb* sline = src.isNull() ? nullptr : reinterpret_cast<const QRgb*>(src.constScanLine(dy - (y + o.y)));
            const QRgb* pline = pat.isNull() ? nullptr : reinterpret_cast<const QRgb*>(pat.constScanLine(dy - dest.top()));
            // A plain copy needs no look at the old pixels, so whole row pieces are moved at once.
            if (code == 0xCC && sline != nullptr && src.format() == QImage::Format_RGB32) {
                std::memcpy(dline + r.left(), sline + (r.left() - sx0), sizeof(QRgb) * static_cast<size_t>(r.width()));
                continue;
            }
            for (int dx = r.left(); dx <= r.right(); ++dx) {
                const QRgb sv = sline ? sline[dx - sx0] : 0;
                const QRgb pv = pline ? pline[dx - px0] : 0;
                dline[dx] = Rop3(rop, sv, pv, dline[dx]);
            }
        }
    }
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop)
{
    // There is no source, so an operation that needs one fails in StretchBlt.
    return StretchBlt(x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n)
{
    return ExtTextOut(x, y, 0, nullptr, s, static_cast<UINT>(n < 0 ? wcslen(s) : n), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR s, UINT n, const int* dx)
{
    DC_OR(FALSE)
    if ((nOptions & ETO_OPAQUE) && lpRect && lpRect->right > lpRect->left && lpRect->bottom > lpRect->top) {
        // ETO_OPAQUE fills the rectangle before the text and independently of the background mode,
        // even when there is no text.
        Painter p(*dc);
        if (p)
            p->fillRect(ToQRect(*lpRect), Q(dc->s.bkColor));
    }
    if (s == nullptr || n == 0)
        return TRUE;
    QRect clip;
    if ((nOptions & ETO_CLIPPED) && lpRect)
        clip = ToQRect(*lpRect);
    // The background behind the characters follows the background mode, separately from the
    // rectangle above.
    DrawRun(*dc, x, y, ToQString(s, static_cast<int>(n)), dx, (nOptions & ETO_CLIPPED) && lpRect ? &clip : nullptr,
            dc->s.bkMode == OPAQUE);
    return TRUE;
}

CSize CDC::TabbedTextOut(int x, int y, LPCTSTR s, int n, int nTabs, const int* tabs, int origin)
{
    DC_OR(CSize())
    const QString text = ToQString(s, n);
    QFontMetrics m(FontOf(*dc));
    std::vector<std::pair<int, QString>> runs;
    const int width = LayoutTabs(m, text, nTabs, tabs, origin - x, &runs);
    const int height = m.ascent() + m.descent();
    // The background is filled once for the full width, so the tab gaps are covered too. The runs
    // are then drawn without their own cells.
    if (dc->s.bkMode == OPAQUE) {
        Painter p(*dc);
        if (p)
            p->fillRect(QRect(x, y, width, height), Q(dc->s.bkColor));
    }
    for (const auto& [offset, run] : runs)
        DrawRun(*dc, x + offset, y, run, nullptr, nullptr, false);
    return CSize(width, height);
}

CSize CDC::GetTextExtent(LPCTSTR s, int n) const
{
    DC_OR(CSize())
    QFontMetrics m(FontOf(*dc));
    // The height is one line without external leading, the same sum DrawText uses for its lines.
    // Empty text has width 0 but still this height.
    return CSize(AdvanceOf(m, ToQString(s, n)), m.ascent() + m.descent());
}

CSize CDC::GetTabbedTextExtent(LPCTSTR s, int n, int nTabs, const int* tabs) const
{
    DC_OR(CSize())
    QFontMetrics m(FontOf(*dc));
    return CSize(LayoutTabs(m, ToQString(s, n), nTabs, tabs, 0, nullptr), m.ascent() + m.descent());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    DC_OR(FALSE)
    if (tm == nullptr)
        return FALSE;
    const QFont f = FontOf(*dc);
    QFontMetrics m(f);
    *tm = TEXTMETRICW{};
    tm->tmAscent = m.ascent();
    tm->tmDescent = m.descent();
    tm->tmHeight = m.ascent() + m.descent();
    // A font without a pixel size is taken to be as tall as its line, which makes the internal
    // leading 0. With ascent 13, descent 3 and pixel size 13 the leading is 3.
    const int em = f.pixelSize() > 0 ? f.pixelSize() : tm->tmHeight;
    tm->tmInternalLeading = std::max(0, static_cast<int>(tm->tmHeight) - em);
    tm->tmExternalLeading = std::max(0, m.leading());
    tm->tmAveCharWidth = m.averageCharWidth();
    tm->tmMaxCharWidth = m.maxWidth();
    tm->tmWeight = f.weight();
    tm->tmItalic = f.italic() ? 1 : 0;
    tm->tmUnderlined = f.underline() ? 1 : 0;
    tm->tmStruckOut = f.strikeOut() ? 1 : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFFFC;
    tm->tmDefaultChar = L'?';
    tm->tmBreakChar = L' ';
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    // A narrow and a wide letter with equal advances mean a fixed-pitch font.
    const bool fixed = m.horizontalAdvance(QChar('i')) == m.horizontalAdvance(QChar('W'));
    // TMPF_FIXED_PITCH is set for fonts with variable pitch, contrary to its name.
    tm->tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_TRUETYPE | TMPF_VECTOR);
    return TRUE;
}

int CDC::GetTextFace(int nCount, LPTSTR lpszFacename) const
{
    DC_OR(0)
    const std::wstring family = QFontInfo(FontOf(*dc)).family().toStdWString();
    const int needed = static_cast<int>(family.size()) + 1;
    // A null buffer asks for the size needed, terminator included.
    if (lpszFacename == nullptr)
        return needed;
    if (nCount <= 0)
        return 0;
    // Room is kept for the terminator. A five-letter name in a buffer of 4 is cut to three
    // letters, and 4 is returned.
    const int copied = std::min(needed - 1, nCount - 1);
    std::wmemcpy(lpszFacename, family.data(), static_cast<std::size_t>(copied));
    lpszFacename[copied] = L'\0';
    return copied + 1;
}

int CDC::GetTextFace(CString& rString) const
{
    const int needed = GetTextFace(0, nullptr);
    if (needed <= 0) {
        rString.Empty();
        return 0;
    }
    std::wstring buffer(static_cast<std::size_t>(needed), L'\0');
    const int copied = GetTextFace(needed, buffer.data());
    // The buffer has room for the terminator; assigning through c_str leaves it out of the string.
    rString = buffer.c_str();
    return copied;
}

BOOL CDC::GetCharWidth(UINT first, UINT last, LPINT buf) const
{
    DC_OR(FALSE)
    QFontMetrics m(FontOf(*dc));
    // Both ends are included, so buf needs last - first + 1 entries.
    for (UINT c = first; c <= last; ++c)
        buf[c - first] = m.horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    return TRUE;
}

// ---- DrawText ----------------------------------------------------------------------------

namespace {

// One output line of DrawText. prefixAt is the index of the underlined character in the text once
// its prefixes are removed, or -1.
struct TextLine {
    QString text;
    int prefixAt = -1;
};

// Removes the "&" prefixes: "&&" is one "&", "&x" underlines x.
QString StripPrefix(const QString& s, int* underline)
{
    QString out;
    *underline = -1;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            // Only the first marked character is underlined: "&Save && &Close" becomes "Save &
            // Close" with index 0. A single "&" at the very end has nothing to mark and stays in
            // the text.
            if (s[i] != '&' && *underline < 0)
                *underline = static_cast<int>(out.size());
        }
        out += s[i];
    }
    return out;
}

int LineWidth(const QFontMetrics& m, const QString& s, bool tabs)
{
    return tabs ? LayoutTabs(m, s, 0, nullptr, 0, nullptr) : AdvanceOf(m, s);
}

std::vector<TextLine> BreakLines(const QFontMetrics& m, const QString& text, UINT fmt, int width)
{
    std::vector<TextLine> out;
    const bool tabs = fmt & DT_EXPANDTABS;
    QStringList paragraphs;
    if (fmt & DT_SINGLELINE) {
        QString one = text;
        // With DT_SINGLELINE a line break becomes a space, so exactly one line results.
        one.replace(QLatin1String("\r\n"), QLatin1String(" "));
        paragraphs << one;
    } else {
        QString t = text;
        // The pairs are replaced first; otherwise the next step would turn each one into two
        // breaks. Empty text still gives one empty line.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace('\r', '\n');
        paragraphs = t.split('\n');
    }
    for (const QString& para : paragraphs) {
        if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
            out.push_back({para});
            continue;
        }
        // Greedy breaking at spaces; a word wider than the line is broken by characters.
        QString line;
        int i = 0;
        while (i < para.size()) {
            int j = i;
            while (j < para.size() && para[j] != ' ')
                ++j;
            QString word = para.mid(i, j - i);
            QString trial = line.isEmpty() ? word : line + ' ' + word;
            if (LineWidth(m, trial, tabs) <= width || line.isEmpty()) {
                if (line.isEmpty() && LineWidth(m, word, tabs) > width && width > 0) {
                    QString piece;
                    for (QChar c : word) {
                        // A piece keeps at least one character, even one wider than the line, so
                        // the loop always advances. The last piece stays in line, and the next
                        // word may follow it.
                        if (!piece.isEmpty() && LineWidth(m, piece + c, tabs) > width) {
                            out.push_back({piece});
                            piece.clear();
                        }
                        piece += c;
                    }
                    line = piece;
                } else {
                    line = trial;
                }
            } else {
                out.push_back({line});
                line = word;
            }
            // Steps over the space at which the word ended, so the space at a break is not carried
            // to the next line.
            i = j + 1;
        }
        out.push_back({line});
    }
    return out;
}

}  // namespace

int CDC::DrawText(LPCTSTR s, int n, LPRECT lpRect, UINT fmt)
{
    DC_OR(0)
    if (lpRect == nullptr)
        return 0;
    QFontMetrics m(FontOf(*dc));
    const int lineHeight = m.ascent() + m.descent();
    const int width = lpRect->right - lpRect->left;
    std::vector<TextLine> lines = BreakLines(m, ToQString(s, n), fmt, width);
    const bool tabs = fmt & DT_EXPANDTABS;
    for (TextLine& l : lines) {
        // Runs before measuring for alignment, so that the "&" signs take up no width there.
        if (!(fmt & DT_NOPREFIX))
            l.text = StripPrefix(l.text, &l.prefixAt);
    }
    if (fmt & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& l : lines)
            widest = std::max(widest, LineWidth(m, l.text, tabs));
        // With word breaking the width stays as given unless a line is wider: in a width of 100, a
        // widest line of 80 changes nothing and 120 widens the rectangle. Nothing is drawn in this
        // mode.
        if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE) || widest > width)
            lpRect->right = lpRect->left + widest;
        lpRect->bottom = lpRect->top + lineHeight * static_cast<int>(lines.size());
        return lineHeight * static_cast<int>(lines.size());
    }
    const int total = lineHeight * static_cast<int>(lines.size());
    int y = lpRect->top;
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
        else if (fmt & DT_BOTTOM)
            y = lpRect->bottom - lineHeight;
    }
    const QRect clip = ToQRect(*lpRect);
    const UINT keepAlign = dc->s.textAlign;
    // DrawRun would shift each run by the DC's alignment, but x and y are already final here. The
    // caller's setting is put back after the loop.
    dc->s.textAlign = TA_LEFT | TA_TOP;
    for (TextLine& l : lines) {
        QString text = l.text;
        if ((fmt & DT_END_ELLIPSIS) && LineWidth(m, text, tabs) > width)
            text = m.elidedText(text, Qt::ElideRight, width);
        const int w = LineWidth(m, text, tabs);
        int x = lpRect->left;
        if (fmt & DT_CENTER)
            x = lpRect->left + (width - w) / 2;
        else if (fmt & DT_RIGHT)
            x = lpRect->right - w;
        const QRect* c = (fmt & DT_NOCLIP) ? nullptr : &clip;
        if (tabs && text.contains('\t')) {
            std::vector<std::pair<int, QString>> runs;
            LayoutTabs(m, text, 0, nullptr, 0, &runs);
            // As in TabbedTextOut, one fill covers runs and gaps, here cut to the clip rectangle.
            if (dc->s.bkMode == OPAQUE) {
                Painter p(*dc);
                if (p)
                    p->fillRect(QRect(x, y, w, lineHeight) & (c ? *c : QRect(x, y, w, lineHeight)), Q(dc->s.bkColor));
            }
            for (const auto& [off, run] : runs)
                DrawRun(*dc, x + off, y, run, nullptr, c, false);
        } else {
            DrawRun(*dc, x, y, text, nullptr, c, dc->s.bkMode == OPAQUE);
        }
        // The ellipsis may have cut off the marked character; then no line is drawn.
        if (l.prefixAt >= 0 && l.prefixAt < text.size() && !(fmt & DT_HIDEPREFIX)) {
            const int ux = x + AdvanceOf(m, text.left(l.prefixAt));
            const int uw = m.horizontalAdvance(text[l.prefixAt]);
            Painter p(*dc);
            if (p) {
                if (c)
                    p->setClipRect(*c, Qt::IntersectClip);
                // The underline is a strip one pixel high, filled in the text colour just below
                // the baseline.
                p->fillRect(QRect(ux, y + m.ascent() + 1, uw, 1), Q(dc->s.textColor));
            }
        }
        y += lineHeight;
    }
    dc->s.textAlign = keepAlign;
    // For a vertically centred line the result is the distance from the rectangle's top to the
    // text's bottom: 7 + 16 = 23 in the example above.
    return (fmt & DT_VCENTER) && (fmt & DT_SINGLELINE) ? lineHeight + (y - lineHeight - lpRect->top) : total;
}

// ---- The window DCs --------------------------------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // The painting lasts as long as this object: BeginPaint here is matched by EndPaint in the
    // destructor.
    HDC h = ::BeginPaint(m_hWnd, &m_ps);
    if (h)
        Attach(h);
}

CPaintDC::~CPaintDC()
{
    // The object lets go of the DC before EndPaint finishes the painting described by m_ps.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// A null window means the screen, through GetDC.
CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    HDC h = ::GetDC(m_hWnd);
    if (h)
        Attach(h);
}

CClientDC::~CClientDC()
{
    // Detach clears the link and gives back the handle to release. If no DC was obtained it is
    // null, and ReleaseDC returns 0.
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    HDC h = ::GetWindowDC(m_hWnd);
    if (h)
        Attach(h);
}

CWindowDC::~CWindowDC()
{
    // For another program's window this release is the moment at which the drawing is shown.
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}
