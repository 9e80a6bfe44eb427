#include "platform/ui/gdi/GdiPlus.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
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

struct Image::Data {
    QImage image; // Format_ARGB32
};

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

size_t WideBytes(const wchar_t* s)
{
    return (wcslen(s) + 1) * sizeof(wchar_t);
}

QColor ToQ(const Color& c)
{
    return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA());
}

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
        if (out->size() + static_cast<qsizetype>(got) > kLimit)
            return false;
        out->append(chunk, static_cast<qsizetype>(got));
        if (got < sizeof(chunk))
            return true;
    }
}

QPen ToQPen(const Pen* pen)
{
    Color color;
    pen->GetColor(&color);
    QPen q(ToQ(color));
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
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb p = line[x];
            int r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
            if (hasKey && r >= low.GetR() && r <= high.GetR() && g >= low.GetG() && g <= high.GetG() &&
                b >= low.GetB() && b <= high.GetB()) {
                line[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            if (m) {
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

} // namespace

// ---- start-up --------------------------------------------------------------------

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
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
    if (!encoders || numEncoders != count || size < needed)
        return InvalidParameter;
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

GraphicsPath::~GraphicsPath() = default;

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
    for (INT i = 0; i + 1 < count; ++i)
        AddLine(points[i].X, points[i].Y, points[i + 1].X, points[i + 1].Y);
    return Ok;
}

Status GraphicsPath::AddRectangle(const RectF& rect)
{
    m_data->path.addRect(rect.X, rect.Y, rect.Width, rect.Height);
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::AddRectangle(const Rect& rect)
{
    return AddRectangle(RectF(rect.X, rect.Y, rect.Width, rect.Height));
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
    if (!points || count < 3)
        return InvalidParameter;
    QPolygonF poly = ToPolygon(points, count);
    poly << poly.front();
    m_data->path.addPolygon(poly);
    m_data->path.closeSubpath();
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::StartFigure()
{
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
    m_data->path = QPainterPath();
    m_data->path.setFillRule(m_data->fill == FillModeWinding ? Qt::WindingFill : Qt::OddEvenFill);
    m_data->figureOpen = false;
    return Ok;
}

Status GraphicsPath::GetBounds(RectF* bounds, const void*, const Pen* pen) const
{
    if (!bounds)
        return InvalidParameter;
    QRectF r = m_data->path.controlPointRect();
    if (!m_data->path.isEmpty())
        r = m_data->path.boundingRect();
    if (pen) {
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
    return m_status = SUCCEEDED(hr) && written == static_cast<ULONG>(bytes.size()) ? Ok : Win32Error;
}

Bitmap::Bitmap() = default;

Bitmap::Bitmap(INT width, INT height, PixelFormat)
{
    if (width <= 0 || height <= 0) {
        m_status = InvalidParameter;
        return;
    }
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
        m_status = file.exists() ? AccessDenied : FileNotFound;
        return;
    }
    m_data->image = Decode(file.readAll());
    if (m_data->image.isNull())
        m_status = UnknownImageFormat;
}

Bitmap::Bitmap(IStream* stream, BOOL)
{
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
    dyvex::ui::GdiObjectRecord* r = dyvex::ui::GdiRecord(hbm);
    if (!r || r->kind != dyvex::ui::GdiKind::Bitmap || r->image.isNull()) {
        m_status = InvalidParameter;
        return;
    }
    // A GDI bitmap's pixels are opaque whatever its alpha bytes hold.
    m_data->image = r->image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32);
}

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
    Rect r = rect ? *rect : Rect(0, 0, img.width(), img.height());
    if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.GetRight() > img.width() ||
        r.GetBottom() > img.height())
        return InvalidParameter;
    // Format_ARGB32 is 0xAARRGGBB per pixel, the layout of both 32-bit formats.
    lockedData->Width = static_cast<UINT>(r.Width);
    lockedData->Height = static_cast<UINT>(r.Height);
    lockedData->Stride = static_cast<INT>(img.bytesPerLine());
    lockedData->PixelFormat = format;
    lockedData->Scan0 = img.scanLine(r.Y) + static_cast<size_t>(r.X) * 4;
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
        // Aliased lines run through the pixel centres and cover both end points.
        if (!smooth)
            q.setCapStyle(Qt::SquareCap);
        p.setPen(q);
        qreal c = smooth ? 0.0 : 0.5;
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
        p.setPen(ToQPen(pen));
        p.setBrush(Qt::NoBrush);
        // The outline is centred on the edges: x … x+w inclusive, w+1 pixels.
        qreal c = smooth ? 0.0 : 0.5;
        p.drawRect(QRectF(rect.X + c, rect.Y + c, rect.Width, rect.Height));
    });
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, RectF(x, y, width, height));
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect)
{
    return DrawRectangle(pen, RectF(rect.X, rect.Y, rect.Width, rect.Height));
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& rect)
{
    if (!brush)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) { p.fillRect(QRectF(rect.X, rect.Y, rect.Width, rect.Height), ToQ(brush->m_color)); });
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, RectF(x, y, width, height));
}

Status Graphics::FillRectangle(const Brush* brush, const Rect& rect)
{
    return FillRectangle(brush, RectF(rect.X, rect.Y, rect.Width, rect.Height));
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& rect)
{
    if (!pen)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        p.setPen(ToQPen(pen));
        p.setBrush(Qt::NoBrush);
        qreal c = smooth ? 0.0 : 0.5;
        p.drawEllipse(QRectF(rect.X + c, rect.Y + c, rect.Width, rect.Height));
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
        p.setPen(Qt::NoPen);
        p.setBrush(ToQ(brush->m_color));
        p.drawEllipse(QRectF(rect.X, rect.Y, rect.Width, rect.Height));
    });
}

Status Graphics::FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillEllipse(brush, RectF(x, y, width, height));
}

Status Graphics::DrawPolygon(const Pen* pen, const Point* points, INT count)
{
    if (!pen || !points || count < 2)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        p.setPen(ToQPen(pen));
        p.setBrush(Qt::NoBrush);
        if (!smooth)
            p.translate(0.5, 0.5);
        p.drawPolygon(ToPolygon(points, count));
    });
}

Status Graphics::FillPolygon(const Brush* brush, const Point* points, INT count)
{
    if (!brush || !points || count < 3)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) {
        p.setPen(Qt::NoPen);
        p.setBrush(ToQ(brush->m_color));
        p.drawPolygon(ToPolygon(points, count));
    });
}

Status Graphics::DrawPath(const Pen* pen, const GraphicsPath* path)
{
    if (!pen || !path)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool smooth) {
        p.setPen(ToQPen(pen));
        p.setBrush(Qt::NoBrush);
        if (!smooth)
            p.translate(0.5, 0.5);
        p.drawPath(path->m_data->path);
    });
}

Status Graphics::FillPath(const Brush* brush, const GraphicsPath* path)
{
    if (!brush || !path)
        return InvalidParameter;
    return Paint([&](QPainter& p, bool) { p.fillPath(path->m_data->path, ToQ(brush->m_color)); });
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
        drawn = Adjusted(source.copy(src.toAlignedRect()), attributes->m_hasKey, attributes->m_low, attributes->m_high,
                         attributes->m_hasMatrix ? &attributes->m_matrix : nullptr);
        src = QRectF(0, 0, drawn.width(), drawn.height());
    }
    // Drawing a bitmap onto itself needs a copy to read from.
    if (m_image == image)
        drawn = drawn.copy();
    return Paint([&](QPainter& p, bool) {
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

} // namespace Gdiplus
