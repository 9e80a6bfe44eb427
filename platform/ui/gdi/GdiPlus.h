// The GDI+ subset the program draws and saves images with (namespace Gdiplus), over
// QImage and QPainter. Graphics draws on a DC's own target (its clip and origin kept)
// or on a Bitmap, antialiased only with SmoothingModeAntiAlias/HighQuality.
//
// Rules kept: DrawRectangle covers w+1 pixels, FillRectangle w; the colour matrix works
// on row vectors [r g b a 1] (values 0…1); a colour key makes the pixels within the
// range transparent; GetDpiX/GetDpiY are 96. Encoders: "BMP", "JPEG", "PNG" (and
// "TIFF" when Qt has the plug-in), with fixed CLSIDs of ours; no GIF writer. Files are
// saved atomically (a failure leaves the old file).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/base/com/Guid.h"
#include "platform/base/com/Stream.h"

namespace Gdiplus {

typedef float REAL;
typedef DWORD ARGB;
typedef INT PixelFormat;

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};
// Any version but 1 is UnsupportedGdiplusVersion. Nothing needs starting here; the token
// only pairs the calls.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3, UnitInch = 4, UnitDocument = 5, UnitMillimeter = 6 };
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum DashStyle { DashStyleSolid, DashStyleDash, DashStyleDot, DashStyleDashDot, DashStyleDashDotDot, DashStyleCustom };
enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};
enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    StringFormatFlagsDisplayFormatControl = 0x0020,
    StringFormatFlagsNoFontFallback = 0x0400,
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
// The hatch styles the program draws with; each is an 8×8 pattern of ours.
enum HatchStyle {
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyleOutlinedDiamond = 51,
};
enum CombineMode { CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3, CombineModeExclude = 4 };
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
enum ColorAdjustType {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
};

constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

class Color {
public:
    Color() : m_argb(0xFF000000u) {}
    Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
    Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
    explicit Color(ARGB argb) : m_argb(argb) {}
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetAlpha() const { return GetA(); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }

private:
    ARGB m_argb;
};

struct Point {
    INT X = 0, Y = 0;
    Point() = default;
    Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
    REAL X = 0, Y = 0;
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Size {
    INT Width = 0, Height = 0;
};
struct Rect {
    INT X = 0, Y = 0, Width = 0, Height = 0;
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
    INT GetLeft() const { return X; }
    INT GetTop() const { return Y; }
    INT GetRight() const { return X + Width; }
    INT GetBottom() const { return Y + Height; }
};
struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
    REAL GetLeft() const { return X; }
    REAL GetTop() const { return Y; }
    REAL GetRight() const { return X + Width; }
    REAL GetBottom() const { return Y + Height; }
};

struct BitmapData {
    UINT Width = 0;
    UINT Height = 0;
    INT Stride = 0;
    INT PixelFormat = PixelFormat32bppARGB;
    void* Scan0 = nullptr;
    UINT_PTR Reserved = 0;
};

struct ColorMatrix {
    REAL m[5][5];
};

struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    void* Value;
};
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};

// The encoders: numEncoders records and the bytes they take with their strings.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
// Fills size bytes at encoders: the records, then their strings.
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);

class Brush {
public:
    virtual ~Brush() = default;
    Status GetLastStatus() const { return Ok; }

protected:
    Brush() = default;
    friend class Graphics;
    friend class Pen;
    friend struct BrushAccess;
    Color m_color;  // the solid colour, or a hatch's foreground
    int m_hatch = -1;  // a HatchStyle, or -1 for a solid brush
    Color m_back;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color) { m_color = color; }
    Status GetColor(Color* color) const
    {
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        m_color = color;
        return Ok;
    }
};

// A two-colour 8×8 pattern, aligned to the target's origin (not to the transform).
class HatchBrush : public Brush {
public:
    HatchBrush(HatchStyle style, const Color& foreColor, const Color& backColor = Color());
    HatchStyle GetHatchStyle() const { return static_cast<HatchStyle>(m_hatch); }
    Status GetForegroundColor(Color* color) const
    {
        *color = m_color;
        return Ok;
    }
    Status GetBackgroundColor(Color* color) const
    {
        *color = m_back;
        return Ok;
    }
};

class Pen {
public:
    explicit Pen(const Color& color, REAL width = 1.0f) : m_color(color), m_width(width) {}
    explicit Pen(const Brush* brush, REAL width = 1.0f) : m_color(brush ? brush->m_color : Color()), m_width(width) {}
    Status SetColor(const Color& color)
    {
        m_color = color;
        return Ok;
    }
    Status GetColor(Color* color) const
    {
        *color = m_color;
        return Ok;
    }
    Status SetWidth(REAL width)
    {
        m_width = width;
        return Ok;
    }
    REAL GetWidth() const { return m_width; }
    Status SetDashStyle(DashStyle style)
    {
        m_dash = style;
        return Ok;
    }
    DashStyle GetDashStyle() const { return m_dash; }
    Status SetLineJoin(LineJoin join)
    {
        m_join = join;
        return Ok;
    }
    LineJoin GetLineJoin() const { return m_join; }
    Status GetLastStatus() const { return Ok; }

private:
    friend class Graphics;
    friend class GraphicsPath;
    Color m_color;
    REAL m_width;
    DashStyle m_dash = DashStyleSolid;
    LineJoin m_join = LineJoinMiter;
};

class ImageAttributes {
public:
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                          ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    // Pixels whose every channel lies within [low, high] become transparent.
    Status SetColorKey(const Color& colorLow, const Color& colorHigh, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);

private:
    friend class Graphics;
    bool m_hasMatrix = false;
    ColorMatrix m_matrix{};
    bool m_hasKey = false;
    Color m_low, m_high;
};

class FontCollection;

class FontFamily {
public:
    FontFamily() = default;
    explicit FontFamily(const WCHAR* name, const FontCollection* fontCollection = nullptr);
    // The name as given (32 characters with the NUL, as the record holds).
    Status GetFamilyName(WCHAR name[32], WORD language = 0) const;
    BOOL IsAvailable() const { return !m_name.empty(); }
    Status GetLastStatus() const { return m_name.empty() ? FontFamilyNotFound : Ok; }

private:
    friend class Font;
    friend class GraphicsPath;
    friend struct FontAccess;
    std::wstring m_name;
};

// A face, an em size in a unit (points by default: 96/72 pixels each) and a style.
class Font {
public:
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
         const FontCollection* fontCollection = nullptr);
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Status GetFamily(FontFamily* family) const;
    INT GetStyle() const { return m_style; }
    REAL GetSize() const { return m_size; }
    Unit GetUnit() const { return m_unit; }
    // The line spacing in pixels.
    REAL GetHeight(const class Graphics* graphics) const;
    BOOL IsAvailable() const { return !m_family.empty(); }
    Status GetLastStatus() const { return m_family.empty() ? FontFamilyNotFound : Ok; }

private:
    friend struct FontAccess;
    std::wstring m_family;
    REAL m_size;
    INT m_style;
    Unit m_unit;
};

// Layout flags and the alignment of text; lines break only at line breaks ("\r\n" or
// "\n"): there is no word wrapping.
class StringFormat {
public:
    explicit StringFormat(INT formatFlags = 0, WORD language = 0) : m_flags(formatFlags) {}
    Status SetFormatFlags(INT flags)
    {
        m_flags = flags;
        return Ok;
    }
    INT GetFormatFlags() const { return m_flags; }
    Status SetAlignment(StringAlignment align)
    {
        m_align = align;
        return Ok;
    }
    StringAlignment GetAlignment() const { return m_align; }
    Status SetLineAlignment(StringAlignment align)
    {
        m_lineAlign = align;
        return Ok;
    }
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    Status GetLastStatus() const { return Ok; }

private:
    INT m_flags;
    StringAlignment m_align = StringAlignmentNear;
    StringAlignment m_lineAlign = StringAlignmentNear;
};

class GraphicsPath;

// An area: infinite when made without arguments, else a rectangle or a path's interior.
class Region {
public:
    Region();
    explicit Region(const Rect& rect);
    explicit Region(const RectF& rect);
    explicit Region(const GraphicsPath* path);
    ~Region();
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    Status MakeInfinite();
    Status MakeEmpty();
    Status Translate(INT dx, INT dy);
    Status Translate(REAL dx, REAL dy);
    Status Intersect(const Rect& rect);
    Status Intersect(const RectF& rect);
    Status Intersect(const Region* region);
    Status Union(const Rect& rect);
    Status Union(const Region* region);
    Status Exclude(const Rect& rect);
    Status Exclude(const RectF& rect);
    Status Exclude(const Region* region);
    // Geometric: no area left. The graphics (its transform) is not used.
    BOOL IsEmpty(const class Graphics* graphics) const;
    BOOL IsVisible(INT x, INT y, const class Graphics* graphics = nullptr) const;
    Status GetBounds(Rect* rect, const class Graphics* graphics) const;
    Status GetLastStatus() const { return Ok; }

    struct Data;

private:
    friend class Graphics;
    std::unique_ptr<Data> m_data;
};

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    ~GraphicsPath();
    GraphicsPath(const GraphicsPath&) = delete;
    GraphicsPath& operator=(const GraphicsPath&) = delete;

    // Lines join the current figure; rectangles, ellipses and polygons are figures.
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLines(const Point* points, INT count);
    Status AddRectangle(const Rect& rect);
    Status AddRectangle(const RectF& rect);
    Status AddEllipse(INT x, INT y, INT width, INT height);
    Status AddEllipse(const RectF& rect);
    Status AddPolygon(const Point* points, INT count);
    // The open cardinal spline through the points (tension 0.5 unless given), as Bézier
    // segments; it continues the current figure.
    Status AddCurve(const Point* points, INT count, REAL tension = 0.5f);
    Status AddCurve(const PointF* points, INT count, REAL tension = 0.5f);
    // The glyph outlines of the text, its first line's cell at origin; emSize in world
    // units (pixels). Lines break at "\r\n" and "\n".
    Status AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                     const PointF& origin, const StringFormat* format);
    Status AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                     const Point& origin, const StringFormat* format);
    Status AddString(const WCHAR* string, INT length, const FontFamily* family, INT style, REAL emSize,
                     const RectF& layoutRect, const StringFormat* format);
    Status StartFigure();
    Status CloseFigure();
    Status Reset();
    // The points of the path (Bézier control points included) in order.
    INT GetPointCount() const;
    Status GetPathPoints(PointF* points, INT count) const;
    // The box of the path's ink (curves by their extent, not their control points);
    // with a pen, widened by half its width.
    Status GetBounds(RectF* bounds, const void* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const void* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetLastStatus() const { return Ok; }

    struct Data;

private:
    friend class Graphics;
    friend class Region;
    std::unique_ptr<Data> m_data;
};

class Image {
public:
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Image* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);

    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const { return PixelFormat32bppARGB; }
    Status GetLastStatus() const;
    // Encoded by the encoder of that CLSID (GetImageEncoders); parameters are ignored.
    Status Save(const WCHAR* filename, const CLSID* clsidEncoder, const EncoderParameters* params = nullptr);
    Status Save(IStream* stream, const CLSID* clsidEncoder, const EncoderParameters* params = nullptr);

    struct Data;

protected:
    Image();
    friend class Graphics;
    std::unique_ptr<Data> m_data;
    mutable Status m_status = Ok;
};

class Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    explicit Bitmap(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    // A copy of the bitmap's pixels (opaque); the palette is ignored.
    Bitmap(HBITMAP hbm, void* hpal);

    static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromStream(IStream* stream, BOOL useEmbeddedColorManagement = FALSE);
    static Bitmap* FromHBITMAP(HBITMAP hbm, void* hpal);

    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    // 32-bit formats only; the pixels are the bitmap's own (Write locks change it).
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* lockedData);
    Status UnlockBits(BitmapData* lockedData);
    // A new GDI bitmap: the pixels composed over background.
    Status GetHBITMAP(const Color& background, HBITMAP* hbmReturn) const;

private:
    Bitmap();
    friend class Image;
};

class Graphics {
public:
    explicit Graphics(HDC hdc);
    explicit Graphics(Image* image);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static Graphics* FromHDC(HDC hdc);
    static Graphics* FromImage(Image* image);

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    // Text is antialiased unless a single-bit hint is chosen.
    Status SetTextRenderingHint(TextRenderingHint hint)
    {
        m_textHint = hint;
        return Ok;
    }
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status TranslateTransform(REAL dx, REAL dy);
    Status ResetTransform();
    REAL GetDpiX() const { return 96.0f; }
    REAL GetDpiY() const { return 96.0f; }
    Status GetLastStatus() const { return m_status; }

    Status Clear(const Color& color);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const Rect& rect);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    Status FillPolygon(const Brush* brush, const Point* points, INT count);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    // The open cardinal spline through the points (at least two).
    Status DrawCurve(const Pen* pen, const Point* points, INT count, REAL tension = 0.5f);
    Status DrawCurve(const Pen* pen, const PointF* points, INT count, REAL tension = 0.5f);
    Status FillRegion(const Brush* brush, const Region* region);
    // Text from its first cell's top-left corner (or within the layout rectangle, by
    // the format's alignment, clipped unless NoClip); length -1 means up to the NUL.
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                      const StringFormat* format, const Brush* brush);
    Status DrawString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                      const StringFormat* format, const Brush* brush);
    // The box the text's lines take: the widest line's advance (trailing blanks only with
    // MeasureTrailingSpaces) by the lines' spacing.
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const PointF& origin,
                         const StringFormat* format, RectF* boundingBox) const;
    Status MeasureString(const WCHAR* string, INT length, const Font* font, const RectF& layoutRect,
                         const StringFormat* format, RectF* boundingBox) const;
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
                     const ImageAttributes* attributes = nullptr);
    Status DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight,
                     Unit srcUnit, const ImageAttributes* attributes = nullptr);

    struct Target;

private:
    template <class Fn>
    Status Paint(Fn&& fn);

    HDC m_hdc = nullptr;
    Image* m_image = nullptr;
    SmoothingMode m_smoothing = SmoothingModeDefault;
    TextRenderingHint m_textHint = TextRenderingHintSystemDefault;
    REAL m_dx = 0, m_dy = 0;
    Status m_status = Ok;
};

} // namespace Gdiplus

namespace dyvex {
// Our encoders' CLSIDs.
extern const CLSID kBmpEncoderClsid;
extern const CLSID kJpegEncoderClsid;
extern const CLSID kPngEncoderClsid;
extern const CLSID kTiffEncoderClsid;
} // namespace dyvex
