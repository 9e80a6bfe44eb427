/*
 * Carries out GDI+ drawing, image, path, region and text calls with Qt. Pixels live in a QImage
 * held as ARGB32, and paths and regions in a QPainterPath; text is turned into glyph outlines and
 * filled like a path. A drawing method checks its arguments, then hands a lambda to
 * Graphics::Paint, which finds the target, sets up a short-lived QPainter with clip, offset and
 * smoothing, and runs the lambda. Pens, brushes and fonts keep only their settings and are
 * converted to Qt objects at the moment of use. Failures come back as a Status, which images and
 * graphics also remember.
 */
#include "platform/ui/gdi/GdiPlus.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/base/CodePage.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/qt/GdiRecords.h"

namespace dyvex {
// Our own identifiers, one per encoder (and its format).
const CLSID kBmpEncoderClsid = {0x3F8A61D0, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x11, 0x01}};
const CLSID kJpegEncoderClsid = {0x3F8A61D0, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x11, 0x02}};
const CLSID kPngEncoderClsid = {0x3F8A61D0, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x11, 0x03}};
const CLSID kTiffEncoderClsid = {0x3F8A61D0, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x11, 0x04}};
} // namespace dyvex

namespace Gdiplus {

// The image stays null until a constructor has pixels for it. Save, LockBits, GetHBITMAP,
// DrawImage and Paint take a null image as the sign of a failed load and refuse to work with it.
struct Image::Data {
    QImage image; // Format_ARGB32
};

// figureOpen says whether the next line or curve continues the current figure or starts a new one.
// The fill mode is stored beside the path because Reset replaces the path, and its fill rule goes
// with it.
struct GraphicsPath::Data {
    QPainterPath path;
    bool figureOpen = false;
    FillMode fill = FillModeAlternate;
};

namespace {

struct Encoder {
    const CLSID* clsid;
    GUID format;
    const wchar_t* codec;
    const wchar_t* description;
    const wchar_t* extensions;
    const wchar_t* mime;
    const char* qtFormat;
};

// Built once, on first use, and then shared. A format that Qt cannot write is left out, so
// FindEncoder finds nothing for its identifier and Image::Save answers InvalidParameter. The
// entries stay at fixed addresses afterwards, which is what lets FindEncoder return a pointer into
// the list.
const std::vector<Encoder>& Encoders()
{
    static const std::vector<Encoder> list = [] {
        std::vector<Encoder> all = {
            {&dyvex::kBmpEncoderClsid, {0x3F8A61D1, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x12, 0x01}},
             L"Built-in BMP Codec", L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp", "BMP"},
            {&dyvex::kJpegEncoderClsid, {0x3F8A61D1, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x12, 0x02}},
             L"Built-in JPEG Codec", L"JPEG", L"*.JPG;*.JPEG;*.JPE;*.JFIF", L"image/jpeg", "JPEG"},
            {&dyvex::kPngEncoderClsid, {0x3F8A61D1, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x12, 0x03}},
             L"Built-in PNG Codec", L"PNG", L"*.PNG", L"image/png", "PNG"},
            {&dyvex::kTiffEncoderClsid, {0x3F8A61D1, 0x52C4, 0x4B1E, {0x9A, 0x07, 0x5D, 0x21, 0xB6, 0x40, 0x12, 0x04}},
             L"Built-in TIFF Codec", L"TIFF", L"*.TIF;*.TIFF", L"image/tiff", "TIFF"},
        };
        const QList<QByteArray> supported = QImageWriter::supportedImageFormats();
        std::vector<Encoder> out;
        for (const Encoder& e : all) {
            // Qt reports its format names in lower case, while qtFormat is in capitals.
            if (supported.contains(QByteArray(e.qtFormat).toLower()))
                out.push_back(e);
        }
        return out;
    }();
    return list;
}

const Encoder* FindEncoder(const CLSID* clsid)
{
    if (!clsid)
        return nullptr;
    for (const Encoder& e : Encoders()) {
        if (*e.clsid == *clsid)
            return &e;
    }
    return nullptr;
}

// Size in bytes with the terminating null: "PNG" counts as four characters. GetImageEncodersSize
// and GetImageEncoders both rely on it, so the size asked for matches the bytes written.
size_t WideBytes(const wchar_t* s)
{
    return (wcslen(s) + 1) * sizeof(wchar_t);
}

QColor ToQ(const Color& c)
{
    return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA());
}

// ---- Brushes, fonts and text layout ------------------------------------------------------

// Whether a hatch pattern has its foreground at (x, y) of its 8×8 cell.
bool HatchBit(int style, int x, int y)
{
    // Each case picks the foreground cells so that the pattern joins up when the cell repeats. The
    // diamond, for instance, touches x = 4 on row 0 and x = 0 on row 4; its right corner would be
    // x = 8, which is x = 0 of the next cell.
    switch (style) {
    case HatchStyleHorizontal: return y == 0;
    case HatchStyleVertical: return x == 0;
    case HatchStyleForwardDiagonal: return x == y;
    case HatchStyleBackwardDiagonal: return x + y == 7;
    case HatchStyleCross: return x == 0 || y == 0;
    case HatchStyleDiagonalCross: return x == y || x + y == 7;
    case HatchStyleOutlinedDiamond: return std::abs(x - 4) + std::abs(y - 4) == 4;
    default: return (x + y) % 2 == 0;  // an unknown style shows as a fine check
    }
}

} // namespace

struct BrushAccess {
    // The Qt brush of a GDI+ brush on a painter: hatches line up with the target's
    // origin whatever the painter's transform.
    static QBrush Make(const Brush* brush, const QTransform& transform)
    {
        // A negative hatch marks a solid brush, which needs no cell and no alignment.
        if (brush->m_hatch < 0)
            return QBrush(ToQ(brush->m_color));
        QImage cell(8, 8, QImage::Format_ARGB32);
        const QRgb fore = ToQ(brush->m_color).rgba();
        const QRgb back = ToQ(brush->m_back).rgba();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                cell.setPixel(x, y, HatchBit(brush->m_hatch, x, y) ? fore : back);
        QBrush q(cell);
        // Cancels the translation already on the painter. With a painter moved by (3, 5) the
        // pattern is moved by (-3, -5), so cell column 0 still falls on target column 0 and shapes
        // drawn under different offsets continue one another's hatch. Only dx and dy are looked
        // at, which is enough for the translations that Paint and BeginOutline apply.
        q.setTransform(QTransform::fromTranslate(-transform.dx(), -transform.dy()));
        return q;
    }
};

struct FontAccess {
    // Converts a font size to pixels at 96 per inch: 12 points give 12 * 96 / 72 = 16, 300
    // document units give 96, and 25.4 millimetres also give 96.
    static qreal Pixels(REAL size, Unit unit)
    {
        switch (unit) {
        case UnitPoint: return size * 96.0 / 72.0;
        case UnitInch: return size * 96.0;
        case UnitDocument: return size * 96.0 / 300.0;
        case UnitMillimeter: return size * 96.0 / 25.4;
        default: return size;  // world, display and pixel units are pixels here
        }
    }
    // The face through the program's font mapping, at a whole number of pixels.
    static QFont Make(const std::wstring& family, qreal pixels, INT style)
    {
        // Zeroing the structure first matters for the name: wcsncpy adds no terminator when it
        // fills its 31 characters, and the 32nd element is then already null.
        LOGFONTW lf{};
        wcsncpy(lf.lfFaceName, family.c_str(), LF_FACESIZE - 1);
        // Negative, so the pixels are taken as the em height and not the cell height. The size is
        // rounded and kept at 1 or more, because a height of 0 would ask for a default size: 12.4
        // becomes -12 and 0.2 becomes -1.
        lf.lfHeight = -std::max(1, static_cast<int>(std::lround(pixels)));
        lf.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (style & FontStyleItalic) ? 1 : 0;
        lf.lfUnderline = (style & FontStyleUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style & FontStyleStrikeout) ? 1 : 0;
        QFont f = dyvex::ui::FontFromLogFont(lf);
        f.setKerning(true);
        return f;
    }
    static QFont Of(const Font* font) { return Make(font->m_family, Pixels(font->m_size, font->m_unit), font->m_style); }
};

namespace {

// A negative length means the string ends at its null. With a length of 0 or more exactly that
// many characters are taken and no terminator is needed, so the length must not run past the
// buffer.
QString TextOf(const WCHAR* string, INT length)
{
    if (string == nullptr)
        return QString();
    const size_t n = length < 0 ? wcslen(string) : static_cast<size_t>(length);
    return QString::fromWCharArray(string, static_cast<qsizetype>(n));
}

// The text is split at line feeds after CR LF pairs are reduced to one. Empty text still yields
// one empty line, and a trailing line feed adds another, so the block height counts them: "a\n" is
// two lines high.
QStringList LinesOf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// The advance of a line; trailing blanks count only when asked.
qreal LineWidth(const QFontMetricsF& fm, QString line, bool trailing)
{
    if (!trailing) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    return fm.horizontalAdvance(line);
}

// The block is as wide as its widest line and as high as the line spacing times the number of
// lines. DrawString, MeasureString and the AddString with a rectangle all place text from this
// size, so a change here moves drawn and measured text together.
QSizeF BlockSize(const QFont& font, const QStringList& lines, INT flags)
{
    const QFontMetricsF fm(font);
    qreal width = 0;
    for (const QString& line : lines)
        width = std::max(width, LineWidth(fm, line, (flags & StringFormatFlagsMeasureTrailingSpaces) != 0));
    return QSizeF(width, fm.lineSpacing() * lines.size());
}

// Where the block's first cell starts inside a layout rectangle, by the alignment.
QPointF AlignedOrigin(const RectF& box, const QSizeF& block, const StringFormat* format)
{
    // The size may exceed the extent, and the result then lies before the start: a block 30 wide
    // centred in a box at 10 with width 20 starts at 10 + (20 - 30) / 2 = 5. Near ignores both.
    auto place = [](REAL start, REAL extent, qreal size, StringAlignment a) {
        if (a == StringAlignmentCenter)
            return start + (extent - size) / 2.0;
        if (a == StringAlignmentFar)
            return start + extent - size;
        // The cast keeps the deduced return type the same in the three branches; a lambda may not
        // return float from one and double from another.
        return static_cast<qreal>(start);
    };
    const StringAlignment h = format ? format->GetAlignment() : StringAlignmentNear;
    const StringAlignment v = format ? format->GetLineAlignment() : StringAlignmentNear;
    return QPointF(place(box.X, box.Width, block.width(), h), place(box.Y, box.Height, block.height(), v));
}

// The glyph outlines of the lines, the first cell's top-left at origin.
QPainterPath TextPath(const QFont& font, const QStringList& lines, const QPointF& origin)
{
    const QFontMetricsF fm(font);
    QPainterPath path;
    for (int i = 0; i < lines.size(); ++i)
        path.addText(QPointF(origin.x(), origin.y() + fm.ascent() + fm.lineSpacing() * i), font, lines[i]);
    return path;
}

// The Bézier points of the open cardinal spline through pts: each segment Pi → Pi+1
// has the control points Pi + t·(Pi+1 − Pi−1)/3 and Pi+1 − t·(Pi+2 − Pi)/3, the end
// points doubled.
std::vector<QPointF> CardinalBeziers(const std::vector<QPointF>& pts, qreal tension)
{
    // The result holds the start point and then three points per segment, 1 + 3(n - 1) in all, the
    // layout AddBeziers expects. For (0,0), (3,0), (6,3) and tension 0.5 the first segment gets
    // the controls (0.5, 0) and (2, -0.5). Tension 0 puts the controls on the end points, which
    // gives straight lines. Fewer than two points give an empty list.
    std::vector<QPointF> out;
    const size_t n = pts.size();
    if (n < 2)
        return out;
    out.push_back(pts[0]);
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF& prev = pts[i == 0 ? 0 : i - 1];
        const QPointF& next2 = pts[i + 2 < n ? i + 2 : n - 1];
        out.push_back(pts[i] + tension * (pts[i + 1] - prev) / 3.0);
        out.push_back(pts[i + 1] - tension * (next2 - pts[i]) / 3.0);
        out.push_back(pts[i + 1]);
    }
    return out;
}

void AddBeziers(QPainterPath& path, bool continueFigure, const std::vector<QPointF>& b)
{
    if (b.empty())
        return;
    // An open figure is joined to the curve by a straight line to its first point; otherwise that
    // point begins a new figure.
    if (continueFigure)
        path.lineTo(b[0]);
    else
        path.moveTo(b[0]);
    // b[0] is already used, so the triples start at 1; the bound keeps a full triple in reach.
    // Four points make one pass, seven make two.
    for (size_t i = 1; i + 2 < b.size(); i += 3)
        path.cubicTo(b[i], b[i + 1], b[i + 2]);
}

// A template so that integer Point and float PointF arrays share one conversion. A count of 0 or
// less gives an empty list.
template <class P>
std::vector<QPointF> ToQPoints(const P* points, INT count)
{
    std::vector<QPointF> out;
    for (INT i = 0; i < count; ++i)
        out.emplace_back(points[i].X, points[i].Y);
    return out;
}

// The format is recognised from the bytes, not from a file name. Data that cannot be decoded gives
// a null image, which the callers test. The conversion establishes the ARGB32 layout that LockBits
// and Adjusted depend on.
QImage Decode(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return QImage();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The whole stream from its current position; at most 256 MiB.
bool ReadStream(IStream* stream, QByteArray* out)
{
    constexpr qsizetype kLimit = 256 * 1024 * 1024;
    char chunk[65536];
    for (;;) {
        ULONG got = 0;
        HRESULT hr = stream->Read(chunk, sizeof(chunk), &got);
        if (FAILED(hr))
            return false;
        // Checked before appending, so the buffer does not grow past the limit and an endless
        // stream ends in failure instead of using up memory.
        if (out->size() + static_cast<qsizetype>(got) > kLimit)
            return false;
        out->append(chunk, static_cast<qsizetype>(got));
        // A read that fills less than the chunk is taken as the end. A stream of exactly 65536
        // bytes therefore needs a second read, which returns 0 bytes.
        if (got < sizeof(chunk))
            return true;
    }
}

QPen ToQPen(const Pen* pen)
{
    Color color;
    pen->GetColor(&color);
    QPen q(ToQ(color));
    // A width of 0 or less becomes 1. Qt would draw width 0 as a cosmetic pen that ignores the
    // transform. GraphicsPath::GetBounds uses the same rule, so bounds and drawing agree.
    q.setWidthF(pen->GetWidth() <= 0 ? 1.0 : pen->GetWidth());
    switch (pen->GetDashStyle()) {
    case DashStyleDash: q.setStyle(Qt::DashLine); break;
    case DashStyleDot: q.setStyle(Qt::DotLine); break;
    case DashStyleDashDot: q.setStyle(Qt::DashDotLine); break;
    case DashStyleDashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
    }
    switch (pen->GetLineJoin()) {
    case LineJoinBevel: q.setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: q.setJoinStyle(Qt::RoundJoin); break;
    default: q.setJoinStyle(Qt::MiterJoin); break;
    }
    // Flat caps end a stroke exactly at its end points; DrawLine changes this for aliased lines.
    q.setCapStyle(Qt::FlatCap);
    return q;
}

QPolygonF ToPolygon(const Point* points, INT count)
{
    QPolygonF poly;
    for (INT i = 0; i < count; ++i)
        poly << QPointF(points[i].X, points[i].Y);
    return poly;
}

// The image through the attributes: colour key first, then the colour matrix on
// row vectors [r g b a 1].
QImage Adjusted(const QImage& source, bool hasKey, const Color& low, const Color& high, const ColorMatrix* m)
{
    // Works on its own copy, so the source keeps its pixels. The conversion also guarantees 32-bit
    // pixels, without which reading a scan line as QRgb would be wrong.
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = line[x];
            int r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
            // The key matches when red, green and blue all lie within their ranges, both ends
            // included; alpha plays no part. A match becomes fully transparent and skips the
            // matrix, which could otherwise give it colour or opacity again.
            if (hasKey && r >= low.GetR() && r <= high.GetR() && g >= low.GetG() && g <= high.GetG() &&
                b >= low.GetB() && b <= high.GetB()) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            if (m) {
                // Channels are scaled to 0..1 and the fifth entry is a constant 1, so row 4 of the
                // matrix is an offset. Output j sums v[i] * m[i][j], down column j. The sum is
                // clamped before scaling back, so too bright a result stays at 255 instead of
                // wrapping: red 255 with a factor of 0.5 and an offset of 0.25 gives 0.75, stored
                // as 191.
                const float v[5] = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f, 1.0f};
                int outc[4];
                for (int j = 0; j < 4; ++j) {
                    float sum = 0;
                    for (int i = 0; i < 5; ++i)
                        sum += v[i] * m->m[i][j];
                    outc[j] = static_cast<int>(std::lround(std::clamp(sum, 0.0f, 1.0f) * 255.0f));
                }
                line[x] = qRgba(outc[0], outc[1], outc[2], outc[3]);
            }
        }
    }
    return out;
}

// Takes the finished bytes, so an encoding error in Image::Save is known before the file is
// opened. Abort is needed only once Open has succeeded, and Ok is returned only if Commit succeeds
// too.
Status WriteFileAtomically(const WCHAR* filename, const QByteArray& bytes)
{
    dyvex::AtomicFileWriter writer;
    if (!writer.Open(CString(filename)))
        return Win32Error;
    if (!writer.Write(bytes.constData(), static_cast<size_t>(bytes.size()))) {
        writer.Abort();
        return Win32Error;
    }
    return writer.Commit() ? Ok : Win32Error;
}

RectF ToRectF(const Rect& r)
{
    return RectF(static_cast<REAL>(r.X), static_cast<REAL>(r.Y), static_cast<REAL>(r.Width), static_cast<REAL>(r.Height));
}

// An outline is drawn with no fill; aliased, it runs through the pixel centres, so an
// outline at x covers the pixel column x … x+w inclusive.
// Outlines run through the pixel centres, which lie on whole coordinates here, smoothed
// or not: a one-pixel line along a whole coordinate fills that one row in the pen's
// colour instead of half of two rows. Qt puts the centres half a pixel further on.
void BeginOutline(QPainter& p, const Pen* pen, bool)
{
    // The half-pixel shift is added to the painter's transform, so callers pass their coordinates
    // unchanged. A one-pixel line at y = 5 is centred on 5.5 and covers the row from 5 to 6
    // exactly. The painter lasts for one call, so the shift need not be undone.
    p.setPen(ToQPen(pen));
    p.setBrush(Qt::NoBrush);
    p.translate(0.5, 0.5);
}

// A filled shape has no outline.
void BeginFill(QPainter& p, const Brush* brush)
{
    p.setPen(Qt::NoPen);
    // The brush is made from the transform in force now, so a later translation of the painter
    // would move a hatch off its alignment.
    p.setBrush(BrushAccess::Make(brush, p.transform()));
}

} // namespace

// ---- start-up --------------------------------------------------------------------

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    // Each successful start hands out a new non-zero number. The token stands for no resource,
    // which is why GdiplusShutdown has nothing to release.
    static ULONG_PTR next = 0x6D00;
    *token = ++next;
    if (output)
        *output = GdiplusStartupOutput{};
    return Ok;
}

void GdiplusShutdown(ULONG_PTR) {}

// ---- encoders --------------------------------------------------------------------

Status GetImageEncodersSize(UINT* numEncoders, UINT* size)
{
    if (!numEncoders || !size)
        return InvalidParameter;
    size_t bytes = 0;
    for (const Encoder& e : Encoders())
        bytes += sizeof(ImageCodecInfo) + WideBytes(e.codec) + WideBytes(e.description) + WideBytes(e.extensions) +
                 WideBytes(e.mime);
    *numEncoders = static_cast<UINT>(Encoders().size());
    *size = static_cast<UINT>(bytes);
    return Ok;
}

Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders)
{
    UINT count = 0, needed = 0;
    GetImageEncodersSize(&count, &needed);
    // The count has to match exactly, because the strings start right behind that many records. A
    // larger block than needed is accepted.
    if (!encoders || numEncoders != count || size < needed)
        return InvalidParameter;
    // The strings are packed behind the last record in the caller's block, and the records point
    // to them. place copies one, moves the position on by its size and returns where it went. One
    // allocation thus holds everything, and the pointers end with it.
    auto* strings = reinterpret_cast<BYTE*>(encoders + count);
    auto place = [&strings](const wchar_t* s) {
        size_t n = WideBytes(s);
        std::memcpy(strings, s, n);
        auto* at = reinterpret_cast<const WCHAR*>(strings);
        strings += n;
        return at;
    };
    for (UINT i = 0; i < count; ++i) {
        const Encoder& e = Encoders()[i];
        ImageCodecInfo& info = encoders[i];
        info = ImageCodecInfo{};
        info.Clsid = *e.clsid;
        info.FormatID = e.format;
        info.CodecName = place(e.codec);
        info.DllName = nullptr;
        info.FormatDescription = place(e.description);
        info.FilenameExtension = place(e.extensions);
        info.MimeType = place(e.mime);
        info.Flags = 0x00010007; // encoder, decoder, supports bitmaps, built in
        info.Version = 1;
    }
    return Ok;
}

// ---- image attributes ------------------------------------------------------------

Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags, ColorAdjustType)
{
    if (!matrix)
        return InvalidParameter;
    // The matrix is copied, so the caller's may go away. DrawImage reads the values only while the
    // flag is set, which is why clearing needs no more than resetting the flag.
    m_matrix = *matrix;
    m_hasMatrix = true;
    return Ok;
}

Status ImageAttributes::ClearColorMatrix(ColorAdjustType)
{
    m_hasMatrix = false;
    return Ok;
}

Status ImageAttributes::SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType)
{
    // Both ends of the range belong to it. Equal low and high colours therefore select one single
    // colour.
    m_low = colorLow;
    m_high = colorHigh;
    m_hasKey = true;
    return Ok;
}

Status ImageAttributes::ClearColorKey(ColorAdjustType)
{
    m_hasKey = false;
    return Ok;
}

// ---- paths -----------------------------------------------------------------------

GraphicsPath::GraphicsPath(FillMode fillMode) : m_data(std::make_unique<Data>())
{
    m_data->fill = fillMode;
    m_data->path.setFillRule(fillMode == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
}

// Defined here, where Data is complete, because the unique_ptr needs the full type to delete it.
// The image and region destructors are here for the same reason.
GraphicsPath::~GraphicsPath() = default;

// Within an open figure the start point is joined to the previous end. After a line to (10, 0), a
// line from (10, 5) first adds the side (10, 0)-(10, 5). Call StartFigure in between to keep them
// apart.
Status GraphicsPath::AddLine(REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (m_data->figureOpen)
        m_data->path.lineTo(x1, y1);
    else
        m_data->path.moveTo(x1, y1);
    m_data->path.lineTo(x2, y2);
    m_data->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddLine(INT x1, INT y1, INT x2, INT y2)
{
    return AddLine(static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status GraphicsPath::AddLines(const Point* points, INT count)
{
    if (!points || count < 2)
        return InvalidParameter;
    // Each pass starts where the one before ended, so the points form one connected run. The first
    // point still joins a figure that was open before the call, and the last leaves it open.
    for (INT i = 0; i + 1 < count; ++i)
        AddLine(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& rect)
{
    m_data->path.addRect(rect.X, rect.Y, rect.Width, rect.Height);
    // A rectangle is a complete figure, so a line added next begins a new one.
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddRectangle(const Rect& rect)
{
    return AddRectangle(ToRectF(rect));
}

Status GraphicsPath::AddEllipse(const RectF& rect)
{
    m_data->path.addEllipse(rect.X, rect.Y, rect.Width, rect.Height);
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddEllipse(INT x, INT y, INT width, INT height)
{
    return AddEllipse(RectF(x, y, width, height));
}

Status GraphicsPath::AddPolygon(const Point* points, INT count)
{
    // The check comes before front(), which needs at least one point.
    if (!points || count < 3)
        return InvalidParameter;
    QPolygonF poly = ToPolygon(points, count);
    // Repeating the first point brings the outline back to its start. Ending the subpath there
    // gives the last corner a proper join instead of two loose ends.
    poly << poly.front();
    m_data->path.addPolygon(poly);
    m_data->path.closeSubpath();
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::StartFigure()
{
    // The path itself is not touched; the next line or curve sees the cleared flag and begins with
    // a move. The figure left behind stays unclosed, so an outline of it has no closing side.
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::CloseFigure()
{
    m_data->path.closeSubpath();
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::Reset()
{
    // A fresh path has Qt's default fill rule, so the rule has to be set again from the stored
    // mode.
    m_data->path = QPainterPath();
    m_data->path.setFillRule(m_data->fill == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const void*, const Pen* pen) const
{
    if (!bounds)
        return InvalidParameter;
    // The control rectangle also covers control points that lie off the curve, so for a path with
    // content the tighter bounding rectangle replaces it.
    QRectF r = m_data->path.controlPointRect();
    if (!m_data->path.isEmpty())
        r = m_data->path.boundingRect();
    if (pen) {
        // The stroke is centred on the outline, so half its width lies outside: a pen of width 3
        // adds 1.5 on each side.
        qreal half = (pen->m_width <= 0 ? 1.0 : pen->m_width) / 2.0;
        r.adjust(-half, -half, half, half);
    }
    *bounds = RectF(static_cast<REAL>(r.x()), static_cast<REAL>(r.y()), static_cast<REAL>(r.width()),
                    static_cast<REAL>(r.height()));
    return Ok;
}

Status GraphicsPath::GetBounds(Rect* bounds, const void* matrix, const Pen* pen) const
{
    if (!bounds)
        return InvalidParameter;
    RectF f;
    GetBounds(&f, matrix, pen);
    // Rounds outwards so the whole shape stays inside. A shape from 1.5 to 4.2 gets left 1 and
    // width 5 - 1 = 4; rounding the width 2.7 by itself would give 3 and cut off the end.
    int left = static_cast<int>(std::floor(f.X)), top = static_cast<int>(std::floor(f.Y));
    *bounds = Rect(left, top, static_cast<int>(std::ceil(f.GetRight())) - left,
                   static_cast<int>(std::ceil(f.GetBottom())) - top);
    return Ok;
}

// ---- images ----------------------------------------------------------------------

Image::Image() : m_data(std::make_unique<Data>()) {}

Image::~Image() = default;

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromFile(filename, useEmbeddedColorManagement);
}

Image* Image::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return Bitmap::FromStream(stream, useEmbeddedColorManagement);
}

UINT Image::GetWidth() const
{
    return static_cast<UINT>(std::max(0, m_data->image.width()));
}

UINT Image::GetHeight() const
{
    return static_cast<UINT>(std::max(0, m_data->image.height()));
}

Status Image::GetLastStatus() const
{
    Status s = m_status;
    return s;
}

// Encodes into memory, then writes the result in one go. A missing name, an unknown encoder or an
// image without pixels ends early, and the outcome is also kept for GetLastStatus.
Status Image::Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters*)
{
    const Encoder* e = FindEncoder(clsidEncoder);
    if (!filename || !e || m_data->image.isNull())
        return m_status = InvalidParameter;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage out = m_data->image;
    // Formats without alpha get the pixels over white, as a viewer would show them.
    if (std::strcmp(e->qtFormat, "PNG") != 0 && std::strcmp(e->qtFormat, "TIFF") != 0 && out.hasAlphaChannel()) {
        QImage flat(out.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, out);
        // The painter must be finished before flat is copied, because an image with an active
        // painter should not be shared.
        p.end();
        out = flat;
    }
    if (!out.save(&buffer, e->qtFormat))
        return m_status = GenericError;
    return m_status = WriteFileAtomically(filename, bytes);
}

Status Image::Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters*)
{
    const Encoder* e = FindEncoder(clsidEncoder);
    if (!stream || !e || m_data->image.isNull())
        return m_status = InvalidParameter;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!m_data->image.save(&buffer, e->qtFormat))
        return m_status = GenericError;
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.constData(), static_cast<ULONG>(bytes.size()), &written);
    // A stream may accept fewer bytes than offered and still report success, so the written count
    // is compared as well.
    return m_status = SUCCEEDED(hr) && written == static_cast<ULONG>(bytes.size()) ? Ok : Win32Error;
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    if (width <= 0 || height <= 0) {
        m_status = InvalidParameter;
        return;
    }
    // QImage gives a null image when it cannot allocate the pixels. Its memory starts with
    // undefined content, hence the fill with transparent black at the end.
    m_data->image = QImage(width, height, QImage::Format_ARGB32);
    if (m_data->image.isNull()) {
        m_status = OutOfMemory;
        return;
    }
    m_data->image.fill(Qt::transparent);
}

Bitmap::Bitmap(const WCHAR* filename, BOOL)
{
    if (!filename) {
        m_status = InvalidParameter;
        return;
    }
    QFile file(QString::fromWCharArray(filename));
    if (!file.open(QIODevice::ReadOnly)) {
        // Opening fails for a missing file as well as for an unreadable one; the existence test
        // tells the two apart for the caller.
        m_status = file.exists() ? AccessDenied : FileNotFound;
        return;
    }
    m_data->image = Decode(file.readAll());
    if (m_data->image.isNull())
        m_status = UnknownImageFormat;
}

Bitmap::Bitmap(IStream* stream, BOOL)
{
    // A missing stream, a failed read and undecodable data all end in the same status, unlike the
    // file constructor, which tells its causes apart.
    QByteArray bytes;
    if (!stream || !ReadStream(stream, &bytes)) {
        m_status = InvalidParameter;
        return;
    }
    m_data->image = Decode(bytes);
    if (m_data->image.isNull())
        m_status = InvalidParameter;
}

Bitmap::Bitmap(HBITMAP hbm, void*)
{
    // The record is looked up from the handle, and the handle must be a bitmap with pixels; a pen
    // or brush handle is refused. The pixels are taken as they are now, and the new bitmap does
    // not own the handle.
    dyvex::ui::GdiObjectRecord* r = dyvex::ui::GdiRecord(hbm);
    if (!r || r->kind != dyvex::ui::GdiKind::Bitmap || r->image.isNull()) {
        m_status = InvalidParameter;
        return;
    }
    // A GDI bitmap's pixels are opaque whatever its alpha bytes hold.
    m_data->image = r->image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

// The caller owns the object. A failed load does not show in the pointer but in GetLastStatus,
// which has to be checked before the bitmap is used. FromStream and FromHBITMAP work the same way.
Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromStream(IStream* stream, BOOL useEmbeddedColorManagement)
{
    return new Bitmap(stream, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP hbm, void* hpal)
{
    return new Bitmap(hbm, hpal);
}

Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    const QImage& img = m_data->image;
    // Coordinates outside the image are an error and leave the output colour unchanged. An image
    // that failed to load has width 0, so every position is outside.
    if (!color || x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return InvalidParameter;
    *color = Color(static_cast<ARGB>(img.pixel(x, y)));
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    QImage& img = m_data->image;
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return InvalidParameter;
    img.setPixel(x, y, color.GetValue());
    return Ok;
}

Status Bitmap::LockBits(const Rect* rect, UINT, PixelFormat format, BitmapData* lockedData)
{
    QImage& img = m_data->image;
    if (!lockedData || img.isNull())
        return InvalidParameter;
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppRGB)
        return NotImplemented;
    // No rectangle means the whole image. A given one has to lie wholly inside; it is not trimmed
    // to fit.
    Rect r = rect ? *rect : Rect(0, 0, img.width(), img.height());
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.GetRight() > img.width() ||
        r.GetBottom() > img.height())
        return InvalidParameter;
    // Format_ARGB32 is 0xAARRGGBB per pixel, the layout of both 32-bit formats.
    lockedData->Width = static_cast<UINT>(r.Width);
    lockedData->Height = static_cast<UINT>(r.Height);
    lockedData->Stride = static_cast<INT>(img.bytesPerLine());
    lockedData->PixelFormat = format;
    // Points straight into the image, so writes take effect at once and UnlockBits copies nothing
    // back. For an image 10 pixels wide the stride is 40 bytes, and a rectangle at (2, 3) starts
    // at 3 * 40 + 2 * 4 = 128. The stride is that of the full image, not of the rectangle. The
    // pointer is good only while the image keeps this buffer.
    lockedData->Scan0 = img.scanLine(r.Y) + static_cast<size_t>(r.X) * 4;
    // Marks the structure as locked. UnlockBits clears it, so a second unlock of the same data
    // returns WrongState.
    lockedData->Reserved = 1;
    return Ok;
}

Status Bitmap::UnlockBits(BitmapData* lockedData)
{
    if (!lockedData || lockedData->Reserved != 1)
        return WrongState;
    lockedData->Reserved = 0;
    return Ok;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* hbmReturn) const
{
    if (!hbmReturn || m_data->image.isNull())
        return InvalidParameter;
    // The GDI bitmap has no alpha, so the image is painted over the background colour: a
    // half-transparent pixel comes out as the mix of the two, a clear one as the background.
    QImage out(m_data->image.size(), QImage::Format_RGB32);
    out.fill(ToQ(background).rgb());
    QPainter p(&out);
    p.drawImage(0, 0, m_data->image);
    p.end();
    auto record = std::make_unique<dyvex::ui::GdiObjectRecord>();
    record->kind = dyvex::ui::GdiKind::Bitmap;
    record->image = out;
    *hbmReturn = static_cast<HBITMAP>(dyvex::ui::NewGdiObject(std::move(record)));
    return *hbmReturn ? Ok : OutOfMemory;
}

// ---- graphics --------------------------------------------------------------------

Graphics::Graphics(HDC hdc) : m_hdc(hdc)
{
    QImage* image = nullptr;
    QRegion clip;
    bool clipped = false;
    QPoint offset;
    if (!dyvex::ui::DcTarget(hdc, &image, &clip, &clipped, &offset))
        m_status = InvalidParameter;
}

// Keeps the pointer without owning the image, so the image must outlive this object.
Graphics::Graphics(Image* image) : m_image(image)
{
    if (!image || image->m_data->image.isNull())
        m_status = InvalidParameter;
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC hdc)
{
    return new Graphics(hdc);
}

Graphics* Graphics::FromImage(Image* image)
{
    return new Graphics(image);
}

Status Graphics::SetSmoothingMode(SmoothingMode mode)
{
    if (mode == SmoothingModeInvalid)
        return InvalidParameter;
    m_smoothing = mode;
    return Ok;
}

Status Graphics::TranslateTransform(REAL dx, REAL dy)
{
    // Offsets add up: moving by 10 and then by 5 gives 15. They take effect in Paint, so shapes
    // already drawn stay where they are.
    m_dx += dx;
    m_dy += dy;
    return Ok;
}

Status Graphics::ResetTransform()
{
    m_dx = m_dy = 0;
    return Ok;
}

// One painter a call: the DC may be drawn on by GDI between two calls, and an image
// takes one painter at a time.
template <class Fn>
Status Graphics::Paint(Fn&& fn)
{
    QImage* target = nullptr;
    QRegion clip;
    bool clipped = false;
    QPoint offset;
    if (m_image) {
        target = &m_image->m_data->image;
    } else if (!dyvex::ui::DcTarget(m_hdc, &target, &clip, &clipped, &offset)) {
        return m_status = InvalidParameter;
    }
    if (!target || target->isNull())
        return m_status = InvalidParameter;
    QPainter p(target);
    // Set before the translation, so the clip is read in the target's own pixels and not moved
    // along with the drawing. Setting it afterwards would shift it by the offset.
    if (clipped)
        p.setClipRegion(clip);
    p.translate(offset.x() + m_dx, offset.y() + m_dy);
    bool smooth = m_smoothing == SmoothingModeAntiAlias || m_smoothing == SmoothingModeHighQuality;
    p.setRenderHint(QPainter::Antialiasing, smooth);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    fn(p, smooth);
    return m_status = Ok;
}

Status Graphics::Clear(const Color& color)
{
    return Paint([&](QPainter& p, bool) {
        // Source mode replaces the pixels, alpha included; the default mode would blend, and
        // clearing to a transparent colour would change nothing. Dropping the transform makes the
        // rectangle cover the target from its corner. A DC's clip still holds.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.resetTransform();
        p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), ToQ(color));
    });
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!pen)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        QPen q = ToQPen(pen);
        // Lines run through the pixel centres (see BeginOutline); aliased ones also
        // cover both end points.
        if (!smooth)
            q.setCapStyle(Qt::SquareCap);
        p.setPen(q);
        const qreal c = 0.5;
        p.drawLine(QPointF(x1 + c, y1 + c), QPointF(x2 + c, y2 + c));
    });
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return DrawLine(pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2), static_cast<REAL>(y2));
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& rect)
{
    if (!pen)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        // The outline is centred on the edges: x … x+w inclusive, w+1 pixels.
        BeginOutline(p, pen, smooth);
        p.drawRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    });
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, ToRectF(rect));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (!brush)
        return InvalidParameter;
    // The brush is made inside the lambda because the painter, with its translation, exists only
    // there. FillPath and FillRegion do the same.
    return Paint([&](QPainter& p, bool) { p.fillRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height), BrushAccess::Make(brush, p.transform())); });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, ToRectF(rect));
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    if (!pen)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        BeginOutline(p, pen, smooth);
        p.drawEllipse(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    });
}

Status Graphics::DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawEllipse(pen, RectF(x, y, width, height));
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& rect)
{
    if (!brush)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) {
        BeginFill(p, brush);
        p.drawEllipse(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    });
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(brush, RectF(x, y, width, height));
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    // Two points are enough for an outline, which is then a line there and back. FillPolygon asks
    // for three, as fewer enclose no area.
    if (!pen || !points || count < 2)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        BeginOutline(p, pen, smooth);
        p.drawPolygon(ToPolygon(points, count));
    });
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count)
{
    if (!brush || !points || count < 3)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) {
        BeginFill(p, brush);
        p.drawPolygon(ToPolygon(points, count));
    });
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!pen || !path)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        BeginOutline(p, pen, smooth);
        p.drawPath(path->m_data->path);
    });
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!brush || !path)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) { p.fillPath(path->m_data->path, BrushAccess::Make(brush, p.transform())); });
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                           Unit, const ImageAttributes* attributes)
{
    if (!image || image->m_data->image.isNull())
        return InvalidParameter;
    const QImage& source = image->m_data->image;
    QRectF src(srcx, srcy, srcwidth, srcheight);
    QImage drawn = source;
    if (attributes && (attributes->m_hasKey || attributes->m_hasMatrix)) {
        // The source part is cut out first, so only the pixels to be drawn are adjusted.
        // toAlignedRect widens fractional edges to whole pixels, and from here on the source
        // rectangle is the cut-out itself, starting at (0, 0).
        drawn = Adjusted(source.copy(src.toAlignedRect()), attributes->m_hasKey, attributes->m_low, attributes->m_high,
                         attributes->m_hasMatrix ? &attributes->m_matrix : nullptr);
        src = QRectF(0, 0, drawn.width(), drawn.height());
    }
    // Drawing a bitmap onto itself needs a copy to read from.
    if (m_image == image)
        drawn = drawn.copy();
    return Paint([&](QPainter& p, bool) {
        // Source and destination sizes are independent, so the image is scaled to fit: a 10 by 10
        // part drawn into 20 by 20 doubles in size, smoothed by the hint set in Paint.
        p.drawImage(QRectF(dest.X, dest.Y, dest.Width, dest.Height), drawn, src);
    });
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                           Unit srcUnit, const ImageAttributes* attributes)
{
    return DrawImage(image, RectF(dest.X, dest.Y, dest.Width, dest.Height), static_cast<REAL>(srcx),
                     static_cast<REAL>(srcy), static_cast<REAL>(srcwidth), static_cast<REAL>(srcheight), srcUnit,
                     attributes);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height)
{
    if (!image)
        return InvalidParameter;
    // Passes the whole image as the source, so width and height alone decide the scaling. The
    // overload without a size passes the image's own size and draws it one to one.
    return DrawImage(image, RectF(x, y, width, height), 0, 0, static_cast<REAL>(image->GetWidth()),
                     static_cast<REAL>(image->GetHeight()), UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& dest)
{
    return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    if (!image)
        return InvalidParameter;
    return DrawImage(image, x, y, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
}

// ---- Hatch brushes ----------------------------------------------------------------------

HatchBrush::HatchBrush(HatchStyle style, const Color& foreColor, const Color& backColor)
{
    // A style of 0 or more makes BrushAccess::Make build the pattern. The foreground goes into
    // m_color, the field a solid brush also uses.
    m_hatch = style;
    m_color = foreColor;
    m_back = backColor;
}

// ---- Fonts ----------------------------------------------------------------------------------

FontFamily::FontFamily(const WCHAR* name, const FontCollection*) : m_name(name ? name : L"") {}

Status FontFamily::GetFamilyName(WCHAR name[32], WORD) const
{
    if (name == nullptr)
        return InvalidParameter;
    // wcsncpy writes no terminator when the name has 31 characters or more, so the last of the 32
    // elements is set separately.
    wcsncpy(name, m_name.c_str(), 31);
    name[31] = 0;
    return Ok;
}

// Stores only the request. The QFont is built from it at each use, so drawing and measuring go
// through the same conversion.
Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit, const FontCollection*)
    : m_family(familyName ? familyName : L""), m_size(emSize), m_style(style), m_unit(unit)
{
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
    : m_family(family ? family->m_name : std::wstring()), m_size(emSize), m_style(style), m_unit(unit)
{
}

Status Font::GetFamily(FontFamily* family) const
{
    if (family == nullptr)
        return InvalidParameter;
    family->m_name = m_family;
    return Ok;
}

REAL Font::GetHeight(const Graphics*) const
{
    return static_cast<REAL>(QFontMetricsF(FontAccess::Of(this)).lineSpacing());
}

// ---- Regions ------------------------------------------------------------------------------

struct Region::Data {
    QPainterPath path;
};

namespace {
// GDI+'s infinite region is this rectangle.
QPainterPath InfinitePath()
{
    QPainterPath p;
    // Symmetric about the origin: -4194304 + 8388608 = 4194304. As an ordinary finite rectangle it
    // can take part in intersections and subtractions without special cases.
    p.addRect(-4194304.0, -4194304.0, 8388608.0, 8388608.0);
    return p;
}
QPainterPath RectPath(const RectF& r)
{
    QPainterPath p;
    // A rectangle without positive width and height adds nothing, so it stands for an empty
    // region: intersecting with it empties the region, while a union or exclusion leaves the area
    // as it was.
    if (r.Width > 0 && r.Height > 0)
        p.addRect(r.X, r.Y, r.Width, r.Height);
    return p;
}
} // namespace

Region::Region() : m_data(std::make_unique<Data>()) { m_data->path = InfinitePath(); }
Region::Region(const Rect& rect) : Region(ToRectF(rect)) {}
Region::Region(const RectF& rect) : m_data(std::make_unique<Data>()) { m_data->path = RectPath(rect); }
Region::Region(const GraphicsPath* path) : m_data(std::make_unique<Data>())
{
    if (path) {
        // A path's interior: open figures are closed, as filling closes them.
        m_data->path = path->m_data->path;
    }
}
Region::~Region() = default;

Status Region::MakeInfinite()
{
    m_data->path = InfinitePath();
    return Ok;
}
Status Region::MakeEmpty()
{
    m_data->path = QPainterPath();
    return Ok;
}
Status Region::Translate(REAL dx, REAL dy)
{
    // The infinite region moves like any other, as it is a plain rectangle.
    m_data->path.translate(dx, dy);
    return Ok;
}
Status Region::Translate(INT dx, INT dy) { return Translate(static_cast<REAL>(dx), static_cast<REAL>(dy)); }
Status Region::Intersect(const RectF& rect)
{
    // The result is a new path and replaces the old one, so the order of calls counts: a union
    // followed by an exclusion differs from the reverse when the areas overlap.
    m_data->path = m_data->path.intersected(RectPath(rect));
    return Ok;
}
Status Region::Intersect(const Rect& rect) { return Intersect(ToRectF(rect)); }
Status Region::Intersect(const Region* region)
{
    if (region == nullptr)
        return InvalidParameter;
    m_data->path = m_data->path.intersected(region->m_data->path);
    return Ok;
}
Status Region::Union(const Rect& rect)
{
    m_data->path = m_data->path.united(RectPath(ToRectF(rect)));
    return Ok;
}
Status Region::Union(const Region* region)
{
    if (region == nullptr)
        return InvalidParameter;
    m_data->path = m_data->path.united(region->m_data->path);
    return Ok;
}
Status Region::Exclude(const RectF& rect)
{
    m_data->path = m_data->path.subtracted(RectPath(rect));
    return Ok;
}
Status Region::Exclude(const Rect& rect) { return Exclude(ToRectF(rect)); }
Status Region::Exclude(const Region* region)
{
    if (region == nullptr)
        return InvalidParameter;
    m_data->path = m_data->path.subtracted(region->m_data->path);
    return Ok;
}

BOOL Region::IsEmpty(const Graphics*) const
{
    const QRectF b = m_data->path.boundingRect();
    if (m_data->path.isEmpty() || b.width() <= 0 || b.height() <= 0)
        return TRUE;
    // A figure folded onto itself encloses nothing although its box is not empty.
    qreal area = 0;
    for (const QPolygonF& poly : m_data->path.toFillPolygons()) {
        // Twice the signed area by the shoelace formula, with the index wrapping round to close
        // the polygon. A rectangle 2 by 3 at the origin sums to 0 + 6 + 6 + 0 = 12, an area of 6.
        // The absolute value is taken per polygon so that polygons running in opposite directions
        // do not cancel out.
        qreal twice = 0;
        for (int i = 0; i < poly.size(); ++i) {
            const QPointF& a = poly[i];
            const QPointF& c = poly[(i + 1) % poly.size()];
            twice += a.x() * c.y() - c.x() * a.y();
        }
        area += std::abs(twice) / 2;
    }
    // A small threshold and not zero, because rounding can leave a trace of area after paths have
    // been combined.
    return area < 1e-6 ? TRUE : FALSE;
}

BOOL Region::IsVisible(INT x, INT y, const Graphics*) const
{
    // Tests the centre of the pixel, so edges behave as for filling: a region from 0 to 10
    // contains pixel 9 (9.5) but not pixel 10 (10.5).
    return m_data->path.contains(QPointF(x + 0.5, y + 0.5)) ? TRUE : FALSE;
}

Status Region::GetBounds(Rect* rect, const Graphics*) const
{
    if (rect == nullptr)
        return InvalidParameter;
    const QRectF b = m_data->path.boundingRect();
    // Rounded outwards as in GraphicsPath::GetBounds, so partly covered pixels are inside the
    // result.
    const int left = static_cast<int>(std::floor(b.left())), top = static_cast<int>(std::floor(b.top()));
    *rect = Rect(left, top, static_cast<int>(std::ceil(b.right())) - left, static_cast<int>(std::ceil(b.bottom())) - top);
    return Ok;
}

// ---- Curves and text in paths ----------------------------------------------------------------

Status GraphicsPath::AddCurve(const PointF* points, INT count, REAL tension)
{
    if (!points || count < 2)
        return InvalidParameter;
    // An open figure is joined to the first curve point by a line, as in AddLine, and the curve
    // leaves the figure open for what follows.
    AddBeziers(m_data->path, m_data->figureOpen, CardinalBeziers(ToQPoints(points, count), tension));
    m_data->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddCurve(const Point* points, INT count, REAL tension)
{
    if (!points || count < 2)
        return InvalidParameter;
    AddBeziers(m_data->path, m_data->figureOpen, CardinalBeziers(ToQPoints(points, count), tension));
    m_data->figureOpen = true;
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const PointF& origin, const StringFormat*)
{
    if (!string || !family || emSize <= 0)
        return InvalidParameter;
    // The size is passed on as pixels with no unit conversion, unlike a Font, whose size goes
    // through FontAccess::Pixels. The glyphs are closed figures of their own, so the next line
    // starts afresh.
    const QFont font = FontAccess::Make(family->m_name, emSize, style);
    m_data->path.addPath(TextPath(font, LinesOf(TextOf(string, length)), QPointF(origin.X, origin.Y)));
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const Point& origin, const StringFormat* format)
{
    return AddString(string, length, family, style, emSize,
                     PointF(static_cast<REAL>(origin.X), static_cast<REAL>(origin.Y)), format);
}

Status GraphicsPath::AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                               const RectF& layoutRect, const StringFormat* format)
{
    if (!string || !family || emSize <= 0)
        return InvalidParameter;
    const QFont font = FontAccess::Make(family->m_name, emSize, style);
    const QStringList lines = LinesOf(TextOf(string, length));
    const INT flags = format ? format->GetFormatFlags() : 0;
    // The block is measured with the same font and lines that are then outlined; otherwise centred
    // or far-aligned text would be off.
    const QPointF at = AlignedOrigin(layoutRect, BlockSize(font, lines, flags), format);
    m_data->path.addPath(TextPath(font, lines, at));
    m_data->figureOpen = false;
    return Ok;
}

INT GraphicsPath::GetPointCount() const
{
    // An empty QPainterPath still holds its initial move.
    return m_data->path.isEmpty() ? 0 : static_cast<INT>(m_data->path.elementCount());
}

Status GraphicsPath::GetPathPoints(PointF* points, INT count) const
{
    if (!points || count < GetPointCount())
        return InvalidParameter;
    for (int i = 0; i < GetPointCount(); ++i) {
        const QPainterPath::Element e = m_data->path.elementAt(i);
        points[i] = PointF(static_cast<REAL>(e.x), static_cast<REAL>(e.y));
    }
    return Ok;
}

// ---- Curves, regions and text on a Graphics --------------------------------------------------

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension)
{
    if (!pen || !points || count < 2)
        return InvalidParameter;
    QPainterPath path;
    // Built in a path of its own, starting a new figure, so nothing joins it to earlier drawing.
    AddBeziers(path, false, CardinalBeziers(ToQPoints(points, count), tension));
    return Paint([&](QPainter& p, bool smooth) {
        BeginOutline(p, pen, smooth);
        p.drawPath(path);
    });
}

Status Graphics::DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension)
{
    // Checked here because the points are read before the float version is called; the pen is left
    // for that version to check.
    if (!points || count < 2)
        return InvalidParameter;
    const std::vector<QPointF> q = ToQPoints(points, count);
    std::vector<PointF> f;
    for (const QPointF& pt : q)
        f.emplace_back(static_cast<REAL>(pt.x()), static_cast<REAL>(pt.y()));
    return DrawCurve(pen, f.data(), count, tension);
}

Status Graphics::FillRegion(const Brush* brush, const Region* region)
{
    if (!brush || !region)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) {
        // Regions are filled by whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillPath(region->m_data->path, BrushAccess::Make(brush, p.transform()));
    });
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                            const StringFormat* format, const Brush* brush)
{
    if (!string || !font || !brush)
        return InvalidParameter;
    const QFont qfont = FontAccess::Of(font);
    const QStringList lines = LinesOf(TextOf(string, length));
    const INT flags = format ? format->GetFormatFlags() : 0;
    const QSizeF block = BlockSize(qfont, lines, flags);
    // A layout without width and height is how the overloads taking a point call this one. The
    // text then starts at that point and is neither aligned nor clipped.
    const bool unbounded = layoutRect.Width <= 0 && layoutRect.Height <= 0;
    const QPointF at = unbounded ? QPointF(layoutRect.X, layoutRect.Y) : AlignedOrigin(layoutRect, block, format);
    const QPainterPath glyphs = TextPath(qfont, lines, at);
    const bool aliased = m_textHint == TextRenderingHintSingleBitPerPixel ||
                         m_textHint == TextRenderingHintSingleBitPerPixelGridFit;
    return Paint([&](QPainter& p, bool) {
        // Text follows its own rendering hint in place of the smoothing mode that Paint applied,
        // so smooth text over aliased shapes is possible, and the reverse.
        p.setRenderHint(QPainter::Antialiasing, !aliased);
        if (!unbounded && !(flags & StringFormatFlagsNoClip))
            p.setClipRect(QRectF(layoutRect.X, layoutRect.Y, layoutRect.Width, layoutRect.Height), Qt::IntersectClip);
        p.fillPath(glyphs, BrushAccess::Make(brush, p.transform()));
    });
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                            const StringFormat* format, const Brush* brush)
{
    return DrawString(string, length, font, RectF(origin.X, origin.Y, 0, 0), format, brush);
}

Status Graphics::DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    return DrawString(string, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                               const StringFormat* format, RectF* boundingBox) const
{
    if (!string || !font || !boundingBox)
        return InvalidParameter;
    const QFont qfont = FontAccess::Of(font);
    const INT flags = format ? format->GetFormatFlags() : 0;
    // Uses the same font, lines, flags and placement as DrawString, so the box is where the text
    // would be drawn. It is the size of the text block and not of the layout rectangle, and may
    // reach beyond it.
    const QSizeF block = BlockSize(qfont, LinesOf(TextOf(string, length)), flags);
    const bool unbounded = layoutRect.Width <= 0 && layoutRect.Height <= 0;
    const QPointF at = unbounded ? QPointF(layoutRect.X, layoutRect.Y) : AlignedOrigin(layoutRect, block, format);
    *boundingBox = RectF(static_cast<REAL>(at.x()), static_cast<REAL>(at.y()), static_cast<REAL>(block.width()),
                         static_cast<REAL>(block.height()));
    return Ok;
}

Status Graphics::MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                               const StringFormat* format, RectF* boundingBox) const
{
    // The empty rectangle selects the unbounded case, so the box starts at the given point.
    return MeasureString(string, length, font, RectF(origin.X, origin.Y, 0, 0), format, boundingBox);
}

} // namespace Gdiplus
