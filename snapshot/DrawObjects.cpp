/*
 * Draws annotation shapes with GDI+ and edits a text box made of lines and a caret.
 * CDrawObject::Draw runs the shared sequence: move to the object's offset, draw a grey shadow
 * pass, the object itself, then the marker; subclasses supply the geometry. Hit testing moves the
 * object's area by the same offset and intersects it with a probe rectangle. The text box takes
 * its frame, caret and hit area from one set of glyph measurements. CDrawList owns the committed
 * objects and keeps the Graphics made in DrawAll, so drawing has to come before hit testing.
 */
#include "snapshot/DrawObjects.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/core/Wnd.h"
#include "settings/AppSettings.h"

using namespace Gdiplus;

namespace dyvex::snapshot {

namespace {

// Display-format control and trailing spaces: the measure of "a " is wider than "a".
constexpr INT kMeasureFlags = StringFormatFlagsDisplayFormatControl | StringFormatFlagsMeasureTrailingSpaces;
// The text is drawn unclipped and unwrapped, trailing spaces and overhangs kept.
constexpr INT kDrawFlags = StringFormatFlagsNoClip | StringFormatFlagsNoWrap |
                           StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoFitBlackBox;
const wchar_t kLineBreak[] = L"\r\n";
// The sample that has both an ascender and a descender, so every line measures as tall.
const wchar_t kSample[] = L"gh";

// Shadows are on when there is no settings object. The value is read once, in the constructor, so
// a later change of the setting leaves existing objects as they are.
bool ShadowByDefault()
{
    CAppSettings* settings = GetAppSettings();
    return settings ? settings->DrawObjectShadow != 0 : true;
}

std::unique_ptr<Pen> MarkerPen()
{
    auto pen = std::make_unique<Pen>(Color(255, GetRValue(kMarkerColour), GetGValue(kMarkerColour),
                                           GetBValue(kMarkerColour)),
                                     2.0f);
    pen->SetDashStyle(DashStyleDash);
    return pen;
}

} // namespace

// The cast drops the fraction: 99 percent is 252.45 and becomes 252. The percentage must lie in 0
// to 100, as nothing is clamped here and ColorWithAlpha keeps only the low byte.
int AlphaFromOpacity(int opacityPercent)
{
    return static_cast<int>(static_cast<double>(opacityPercent) * 255.0 / 100.0);
}

Color ColorWithAlpha(int alpha, COLORREF colour)
{
    return Color(static_cast<BYTE>(alpha), GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// For a line from (0, 0) to (100, 0) with width 2 the wings are 12 long and end, after truncation,
// at (89, -6) and (89, 6); the base is (89, 0).
ArrowHead ComputeArrowHead(POINT start, POINT end, float penWidth)
{
    // The angle points from the tip back along the shaft, so turning it 30 degrees either way puts
    // both wings behind the tip.
    const double theta = std::atan2(static_cast<double>(start.y - end.y), static_cast<double>(start.x - end.x));
    // With 30 degrees on each side the wings are as far apart as they are long, which keeps the
    // head 10 pixels wider than the shaft at any pen width.
    const double length = penWidth + 10.0;
    const double half = 3.14159265359 / 6;
    const double w1x = end.x + length * std::cos(theta + half);
    const double w1y = end.y + length * std::sin(theta + half);
    const double w2x = end.x + length * std::cos(theta - half);
    const double w2y = end.y + length * std::sin(theta - half);
    ArrowHead head;
    head.wing1 = {static_cast<LONG>(w1x), static_cast<LONG>(w1y)};
    head.wing2 = {static_cast<LONG>(w2x), static_cast<LONG>(w2y)};
    // The base from the truncated wing points, halved unrounded.
    head.base = {static_cast<LONG>((head.wing1.x + head.wing2.x) / 2.0),
                 static_cast<LONG>((head.wing1.y + head.wing2.y) / 2.0)};
    return head;
}

// A drag from (0, 0) to (-50, 20) has side 20 and ends at (-20, 20). With no extent on one axis
// the side is 0 and the end falls back onto the start.
POINT SquareEnd(POINT start, POINT end)
{
    const LONG dx = end.x - start.x;
    const LONG dy = end.y - start.y;
    const LONG side = std::min(std::labs(dx), std::labs(dy));
    POINT out = end;
    if (std::labs(dx) > side)
        out.x = start.x + (dx < 0 ? -side : side);
    if (std::labs(dy) > side)
        out.y = start.y + (dy < 0 ? -side : side);
    return out;
}

// ---- CDrawObject ------------------------------------------------------------------------

CDrawObject::CDrawObject() : m_shadow(ShadowByDefault()) {}

CDrawObject::~CDrawObject() = default;

// Lines, rectangles and ellipses have no pen until this is called and are not drawn before it.
void CDrawObject::SetPen(int opacityPercent, COLORREF colour, float width)
{
    m_alpha = AlphaFromOpacity(opacityPercent);
    m_lineColour = colour;
    m_lineWidth = width;
    m_pen = std::make_unique<Pen>(ColorWithAlpha(m_alpha, colour), width);
    m_pen->SetLineJoin(LineJoinRound);
}

// The brush takes the alpha as it is now. SetPen does not touch the brush, so after a change of
// opacity this has to be called again for the fill to follow.
void CDrawObject::SetFillColor(COLORREF colour)
{
    m_fillColour = colour;
    if (!m_fillBrush)
        m_fillBrush = std::make_unique<SolidBrush>(ColorWithAlpha(m_alpha, colour));
    m_fillBrush->SetColor(ColorWithAlpha(m_alpha, colour));
}

// Moves add up here and the stored points stay as they are; Draw and HitTest apply the sum.
void CDrawObject::Offset(int dx, int dy)
{
    m_dx += dx;
    m_dy += dy;
}

void CDrawObject::Draw(Graphics* graphics)
{
    if (!CanDraw(graphics))
        return;
    const bool moved = m_dx != 0 || m_dy != 0;
    if (moved)
        graphics->TranslateTransform(static_cast<REAL>(m_dx), static_cast<REAL>(m_dy));
    // The shadow goes first so that the object is painted over it.
    if (m_shadow) {
        Pen shadowPen(Color(kShadowColour), m_lineWidth);
        shadowPen.SetLineJoin(LineJoinRound);
        SolidBrush shadowBrush{Color(kShadowColour)};
        graphics->TranslateTransform(kShadowOffset, kShadowOffset);
        // The outline and fill switches reach the shape as null pointers. One grey brush serves
        // both as fill and as solid brush.
        DrawShape(graphics, m_outline ? &shadowPen : nullptr, m_fill ? &shadowBrush : nullptr, &shadowBrush, true);
        // Undone by the opposite translation, because a reset would also drop the object's own
        // offset before the next pass.
        graphics->TranslateTransform(-kShadowOffset, -kShadowOffset);
    }
    {
        // Made from the line colour, so that an arrow head matches its shaft.
        SolidBrush solid{ColorWithAlpha(m_alpha, m_lineColour)};
        DrawShape(graphics, m_outline ? m_pen.get() : nullptr, m_fill ? m_fillBrush.get() : nullptr, &solid, false);
    }
    if (WantsMarker()) {
        std::unique_ptr<Pen> marker = MarkerPen();
        DrawMarker(graphics, marker.get());
    }
    // This goes back to the identity, not to the transform found on entry, so the graphics is
    // expected to arrive untransformed.
    if (moved)
        graphics->ResetTransform();
}

// Whatever is left of the region after cutting it with the probe is a hit. A probe of zero width
// or height leaves nothing and so does not hit.
bool CDrawObject::HitTest(int x, int y, int width, int height, Graphics* graphics)
{
    if (!graphics)
        return false;
    std::unique_ptr<Region> region = HitRegion();
    if (!region)
        return false;
    region->Translate(m_dx, m_dy);
    region->Intersect(Rect(x, y, width, height));
    return !region->IsEmpty(graphics);
}

// ---- CDrawLine --------------------------------------------------------------------------

void CDrawLine::SetEnds(const POINT* start, const POINT* end)
{
    if (start)
        m_start = *start;
    if (end)
        m_end = *end;
}

bool CDrawLine::CanDraw(Graphics* graphics) const { return graphics && m_pen; }

void CDrawLine::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    // A line has no outline switch of its own: the pen always draws it.
    Pen shadowPen(Color(kShadowColour), m_lineWidth);
    Pen* linePen = shadowPass ? &shadowPen : m_pen.get();
    if (!m_arrow) {
        graphics->DrawLine(linePen, static_cast<INT>(m_start.x), static_cast<INT>(m_start.y),
                           static_cast<INT>(m_end.x), static_cast<INT>(m_end.y));
        return;
    }
    const ArrowHead head = ComputeArrowHead(m_start, m_end, m_lineWidth);
    graphics->DrawLine(linePen, static_cast<INT>(m_start.x), static_cast<INT>(m_start.y),
                       static_cast<INT>(head.base.x), static_cast<INT>(head.base.y));
    const Point triangle[3] = {Point(head.wing1.x, head.wing1.y), Point(m_end.x, m_end.y),
                               Point(head.wing2.x, head.wing2.y)};
    // The solid brush is grey in the shadow pass and has the line colour otherwise, so the head
    // follows the shaft in both passes.
    graphics->FillPolygon(solid, triangle, 3);
}

// The marker runs all the way to the tip, with or without a head.
void CDrawLine::DrawMarker(Graphics* graphics, Pen* marker)
{
    graphics->DrawLine(marker, static_cast<INT>(m_start.x), static_cast<INT>(m_start.y), static_cast<INT>(m_end.x),
                       static_cast<INT>(m_end.y));
}

std::unique_ptr<Region> CDrawLine::HitRegion() const
{
    // A one-pixel band along the line; the head is not part of it.
    const Point band[4] = {Point(m_start.x, m_start.y), Point(m_end.x, m_end.y), Point(m_end.x + 1, m_end.y + 1),
                           Point(m_start.x + 1, m_start.y + 1)};
    GraphicsPath path;
    path.AddPolygon(band, 4);
    return std::make_unique<Region>(&path);
}

// ---- CDrawRect / CDrawEllipse -----------------------------------------------------------

void CDrawRect::SetCorners(const POINT* start, const POINT* end, bool square)
{
    if (start)
        m_start = *start;
    if (end)
        m_end = *end;
    // Applied after both points are stored, so a call with a null end squares the end kept from
    // before. The constrained point replaces m_end, and GetEnd returns it.
    if (square)
        m_end = SquareEnd(m_start, m_end);
}

// GDI+ draws no rectangle of negative size, so a drag up or to the left is put in order first.
// Start (30, 10) and end (10, 40) give left 10, top 10, right 30, bottom 40.
RECT CDrawRect::Ordered() const
{
    return {std::min(m_start.x, m_end.x), std::min(m_start.y, m_end.y), std::max(m_start.x, m_end.x),
            std::max(m_start.y, m_end.y)};
}

bool CDrawRect::CanDraw(Graphics* graphics) const { return graphics && m_pen; }

void CDrawRect::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    const RECT r = Ordered();
    const INT w = r.right - r.left;
    const INT h = r.bottom - r.top;
    // The fill comes first, or it would cover the inner half of the outline.
    if (fill)
        graphics->FillRectangle(fill, r.left, r.top, w, h);
    if (pen)
        graphics->DrawRectangle(pen, r.left, r.top, w, h);
}

void CDrawRect::DrawMarker(Graphics* graphics, Pen* marker)
{
    const RECT r = Ordered();
    graphics->DrawRectangle(marker, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The edge strips are one pixel thick whatever the pen width. They are one pixel longer than the
// side so that the far corner is included: a side from 10 to 30 covers 21 pixels.
std::unique_ptr<Region> CDrawRect::HitRegion() const
{
    const RECT r = Ordered();
    const INT w = r.right - r.left;
    const INT h = r.bottom - r.top;
    if (m_fill)
        return std::make_unique<Region>(Rect(r.left, r.top, w, h));
    // An outline is only hit along its four edges.
    auto region = std::make_unique<Region>(Rect(r.left, r.top, w + 1, 1));
    region->Union(Rect(r.left, r.top, 1, h + 1));
    region->Union(Rect(r.left, r.bottom, w + 1, 1));
    region->Union(Rect(r.right, r.top, 1, h + 1));
    return region;
}

// The corners, their ordering and the need for a pen come from CDrawRect; only the figure inside
// the ordered box differs.
void CDrawEllipse::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    const RECT r = Ordered();
    if (fill)
        graphics->FillEllipse(fill, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (pen)
        graphics->DrawEllipse(pen, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void CDrawEllipse::DrawMarker(Graphics* graphics, Pen* marker)
{
    const RECT r = Ordered();
    graphics->DrawEllipse(marker, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::unique_ptr<Region> CDrawEllipse::HitRegion() const
{
    // The interior, filled or not.
    const RECT r = Ordered();
    GraphicsPath path;
    path.AddEllipse(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return std::make_unique<Region>(&path);
}

// ---- CDrawPolygon / CDrawCurve ----------------------------------------------------------

void CDrawPolygon::AddPoint(POINT pt) { m_points.emplace_back(pt.x, pt.y); }

void CDrawPolygon::MoveLastPoint(POINT pt)
{
    // Calling back or pop_back on an empty vector is undefined, so both methods leave an empty
    // polygon alone.
    if (!m_points.empty())
        m_points.back() = Point(pt.x, pt.y);
}

void CDrawPolygon::RemoveLastPoint()
{
    if (!m_points.empty())
        m_points.pop_back();
}

// One point is enough here, and a missing pen only drops the stroke. DrawShape sets its own
// minimums: two points for the outline, three for the fill.
bool CDrawPolygon::CanDraw(Graphics* graphics) const { return graphics && !m_points.empty(); }

void CDrawPolygon::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    const INT n = GetCount();
    if (fill && n >= 3)
        graphics->FillPolygon(fill, m_points.data(), n);
    if (pen && n >= 2)
        graphics->DrawPolygon(pen, m_points.data(), n);
}

void CDrawPolygon::DrawMarker(Graphics* graphics, Pen* marker)
{
    if (GetCount() >= 2)
        graphics->DrawPolygon(marker, m_points.data(), GetCount());
}

// Fewer than three points enclose no area, so there is nothing to hit; otherwise the interior
// counts, filled or not. Alternate mode is also the default of FillPolygon, so the holes a
// self-crossing outline leaves in the fill are not hit either.
std::unique_ptr<Region> CDrawPolygon::HitRegion() const
{
    if (GetCount() < 3)
        return nullptr;
    GraphicsPath path(FillModeAlternate);
    path.AddPolygon(m_points.data(), GetCount());
    return std::make_unique<Region>(&path);
}

void CDrawCurve::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    // A curve is always stroked: the outline and fill switches do not apply.
    Pen shadowPen(Color(kShadowColour), m_lineWidth);
    shadowPen.SetLineJoin(LineJoinRound);
    // The pen passed in is null when the outline is off, so the curve picks its own for both
    // passes.
    Pen* curvePen = shadowPass ? &shadowPen : m_pen.get();
    if (curvePen && GetCount() >= 2)
        graphics->DrawCurve(curvePen, m_points.data(), GetCount(), 0.5f);
}

void CDrawCurve::DrawMarker(Graphics* graphics, Pen* marker)
{
    if (GetCount() >= 2)
        graphics->DrawCurve(marker, m_points.data(), GetCount(), 0.5f);
}

// The hit area is the curve's bounding rectangle, so a probe inside the box counts even when it is
// off the stroke. The tension repeats the one used for drawing; with another value the box would
// not fit the visible curve.
std::unique_ptr<Region> CDrawCurve::HitRegion() const
{
    if (m_points.empty())
        return nullptr;
    // A single point has no curve to measure and keeps this one-pixel box.
    Rect bounds(m_points[0].X, m_points[0].Y, 1, 1);
    if (GetCount() >= 2) {
        GraphicsPath curve;
        curve.AddCurve(m_points.data(), GetCount(), 0.5f);
        curve.GetBounds(&bounds);
        // A straight horizontal or vertical stroke still has a band to hit.
        bounds.Width = std::max(bounds.Width, 1);
        bounds.Height = std::max(bounds.Height, 1);
    }
    return std::make_unique<Region>(bounds);
}

// ---- CDrawText --------------------------------------------------------------------------

CDrawText::CDrawText() = default;

void CDrawText::SetOrigin(int x, int y) { m_origin = {x, y}; }

void CDrawText::SetFont(LPCWSTR face, int points)
{
    m_font = std::make_unique<Font>(face, static_cast<REAL>(points), FontStyleRegular, UnitPoint);
    // There is no Graphics here to measure on, so the flag leaves the new caret position to
    // InvalidateOwnArea.
    m_fontChanged = true;
}

// Breaks go between lines only: a single line has none, while an empty last line shows as a
// trailing break.
CString CDrawText::Text() const
{
    CString text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i)
            text += kLineBreak;
        text += m_lines[i];
    }
    return text;
}

// The string is turned into outlines at (0, 0) and the bounds of those are returned, so X and Y
// tell how far the ink lies from the drawing position. An empty string, or no font or graphics,
// gives an all-zero rectangle.
Rect CDrawText::MeasureString(const CString& text, Graphics* graphics) const
{
    Rect bounds;
    if (!graphics || !m_font || text.IsEmpty())
        return bounds;
    FontFamily family;
    m_font->GetFamily(&family);
    StringFormat format(kMeasureFlags);
    format.SetAlignment(StringAlignmentNear);
    GraphicsPath path;
    // The path wants the size in its own units, here pixels, while the font was made in points: 12
    // points at 96 dpi are 16 pixels.
    const REAL em = m_font->GetSize() * graphics->GetDpiX() / 72.0f;
    path.AddString(text.GetString(), text.GetLength(), &family, m_font->GetStyle(), em, PointF(0, 0), &format);
    path.GetBounds(&bounds);
    return bounds;
}

int CDrawText::PrefixWidth(const CString& line, int count, Graphics* graphics) const
{
    if (count <= 0 || !graphics)
        return 0;
    // The prefix is measured as a whole rather than as a sum of single characters, so the spacing
    // between them is included.
    return MeasureString(line.Left(count), graphics).Width;
}

// The ink offset of the sample is the common reference for the top of a block and for the caret.
Point CDrawText::GlyphTop(Graphics* graphics) const
{
    const Rect r = MeasureString(kSample, graphics);
    return Point(r.X, r.Y);
}

// Left edge and width come from the block, the top from the sample, and the height from the block
// with the sample appended. A block that is empty or ends in a break therefore still has a last
// line of full height.
Rect CDrawText::MeasureBlock(const CString& block, Graphics* graphics) const
{
    Rect bounds = MeasureString(block, graphics);
    const Point top = GlyphTop(graphics);
    if (bounds.Y != top.Y) {
        bounds.Height += bounds.Y - top.Y;
        bounds.Y = top.Y;
    }
    // As tall as if the last line had an ascender and a descender.
    bounds.Height = MeasureString(block + kSample, graphics).Height;
    return bounds;
}

int CDrawText::LinesHeight(int count, Graphics* graphics) const
{
    if (count <= 0)
        return 0;
    CString block;
    for (int i = 0; i < count - 1 && i < static_cast<int>(m_lines.size()); ++i)
        block += m_lines[static_cast<size_t>(i)] + kLineBreak;
    // Lines beyond the stored ones are counted as empty ones.
    for (int i = static_cast<int>(m_lines.size()); i < count - 1; ++i)
        block += kLineBreak;
    return MeasureBlock(block, graphics).Height;
}

RECT CDrawText::TextBox(Graphics* graphics) const
{
    // The text is drawn the margin in from the origin: the box is its ink there with
    // the margin round it, so the frame never touches the last letter or a descender.
    const Rect r = MeasureBlock(Text(), graphics);
    // With origin (10, 10), margin 3 and ink at (1, 4) sized 50 by 20, the box is 11, 14, 67, 40.
    // The text drawn from (13, 13) has its ink from (14, 17) to (64, 37), 3 pixels inside on each
    // side.
    return {m_origin.x + r.X, m_origin.y + r.Y, m_origin.x + r.X + r.Width + 2 * m_margin,
            m_origin.y + r.Y + r.Height + 2 * m_margin};
}

// The result is relative to the origin and includes the margin; column and line may be out of
// range and are pulled in.
POINT CDrawText::CaretPixelFor(int column, int line, Graphics* graphics) const
{
    const Point top = GlyphTop(graphics);
    // This must precede the clamp, whose upper bound would be -1 without lines.
    if (m_lines.empty() || !graphics)
        return {m_margin + top.X, m_margin + top.Y};
    line = std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1);
    const CString& text = m_lines[static_cast<size_t>(line)];
    column = std::clamp(column, 0, text.GetLength());
    return {PrefixWidth(text, column, graphics) + m_margin + top.X, m_margin + LinesHeight(line, graphics) + top.Y};
}

// The reverse of CaretPixelFor: it takes a point relative to the origin and returns the column in
// x and the line in y.
POINT CDrawText::CaretFromPoint(POINT pt, Graphics* graphics) const
{
    if (m_lines.empty() || !graphics)
        return {0, 0};
    const int lineHeight = MeasureBlock(kSample, graphics).Height;
    // Without a font the height is 0, which would divide by zero below.
    if (lineHeight <= 0)
        return {0, 0};
    int line = pt.y > m_margin ? (pt.y - m_margin) / lineHeight : 0;
    line = std::min(line, static_cast<int>(m_lines.size()) - 1);
    const CString& text = m_lines[static_cast<size_t>(line)];
    if (pt.x <= m_margin)
        return {0, line};
    const int x = pt.x - m_margin;
    for (int i = 1; i <= text.GetLength(); ++i) {
        const int wide = PrefixWidth(text, i, graphics);
        // The first prefix wider than x ends with the character under the point. With prefixes of
        // 10 and 20 pixels the midpoint is 15, so x 14 gives column 1 and x 16 gives column 2.
        if (wide > x) {
            const int before = PrefixWidth(text, i - 1, graphics);
            // The nearer side of the character under the point.
            return {(before + wide) / 2.0 < x ? i : i - 1, line};
        }
    }
    return {text.GetLength(), line};
}

void CDrawText::UpdateCaretPixel(Graphics* graphics) { m_caretPx = CaretPixelFor(m_caret.x, m_caret.y, graphics); }

void CDrawText::ClampCaret()
{
    if (m_lines.empty()) {
        m_caret = {0, 0};
        return;
    }
    // The line is settled first, because the column's limit is the length of that line. A column
    // equal to the length is valid: the caret then stands after the last character.
    m_caret.y = std::clamp<LONG>(m_caret.y, 0, static_cast<LONG>(m_lines.size()) - 1);
    m_caret.x = std::clamp<LONG>(m_caret.x, 0, m_lines[static_cast<size_t>(m_caret.y)].GetLength());
}

void CDrawText::InsertChar(wchar_t c, Graphics* graphics)
{
    // An empty box holds no line at all, so the first character has to create one. A break creates
    // two and puts the caret on the second.
    if (m_lines.empty()) {
        if (c == L'\n') {
            m_lines = {CString(), CString()};
            m_caret = {0, 1};
        } else {
            CString first;
            first += c;
            m_lines.push_back(first);
            m_caret = {1, 0};
        }
        UpdateCaretPixel(graphics);
        return;
    }
    ClampCaret();
    CString& line = m_lines[static_cast<size_t>(m_caret.y)];
    if (c == L'\n') {
        // Both halves are taken before the insert, which may move the vector's storage and leave
        // the line reference dangling. "abcd" split at column 2 becomes "ab" and "cd", with the
        // caret at the start of "cd".
        CString after = line.Mid(m_caret.x);
        line = line.Left(m_caret.x);
        m_lines.insert(m_lines.begin() + m_caret.y + 1, after);
        m_caret = {0, m_caret.y + 1};
    } else {
        line.Insert(m_caret.x, c);
        ++m_caret.x;
    }
    UpdateCaretPixel(graphics);
}

void CDrawText::Backspace(Graphics* graphics)
{
    if (m_lines.empty())
        return;
    ClampCaret();
    const size_t row = static_cast<size_t>(m_caret.y);
    // An empty line is removed whole and the caret goes to the end of the line above. Removing the
    // only line brings the box back to its state without lines.
    if (m_lines[row].IsEmpty()) {
        m_lines.erase(m_lines.begin() + static_cast<long>(row));
        if (row == 0)
            m_caret = {0, 0};
        else
            m_caret = {m_lines[row - 1].GetLength(), static_cast<LONG>(row - 1)};
    } else if (m_caret.x > 0) {
        m_lines[row].Delete(m_caret.x - 1);
        --m_caret.x;
    } else if (row > 0) {
        // Read before the append, as it marks the seam: joining "cd" onto "ab" leaves the caret at
        // column 2.
        const int join = m_lines[row - 1].GetLength();
        m_lines[row - 1] += m_lines[row];
        m_lines.erase(m_lines.begin() + static_cast<long>(row));
        m_caret = {join, static_cast<LONG>(row - 1)};
    }
    ClampCaret();
    UpdateCaretPixel(graphics);
}

void CDrawText::DeleteChar(Graphics* graphics)
{
    if (m_lines.empty())
        return;
    ClampCaret();
    const size_t row = static_cast<size_t>(m_caret.y);
    if (m_lines[row].IsEmpty()) {
        m_lines.erase(m_lines.begin() + static_cast<long>(row));
        // When the last line was the one removed, the caret goes to the end of the new last line.
        // Otherwise the next line slides up under it.
        if (!m_lines.empty() && m_caret.y >= static_cast<LONG>(m_lines.size())) {
            m_caret.y = static_cast<LONG>(m_lines.size()) - 1;
            m_caret.x = m_lines.back().GetLength();
        }
    } else if (m_caret.x >= m_lines[row].GetLength()) {
        // At the end of a line the break is what gets deleted, so the next line is joined on; at
        // the end of the last line nothing happens.
        if (row + 1 < m_lines.size()) {
            m_lines[row] += m_lines[row + 1];
            m_lines.erase(m_lines.begin() + static_cast<long>(row + 1));
        }
    } else {
        m_lines[row].Delete(m_caret.x);
    }
    ClampCaret();
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretLeft(Graphics* graphics)
{
    // Without lines this sets the caret to (0, 0), so neither branch below reads m_lines.
    ClampCaret();
    if (m_caret.x > 0)
        --m_caret.x;
    else if (m_caret.y > 0) {
        --m_caret.y;
        m_caret.x = m_lines[static_cast<size_t>(m_caret.y)].GetLength();
    }
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretRight(Graphics* graphics)
{
    ClampCaret();
    if (!m_lines.empty()) {
        const int length = m_lines[static_cast<size_t>(m_caret.y)].GetLength();
        if (m_caret.x < length)
            ++m_caret.x;
        else if (m_caret.y + 1 < static_cast<LONG>(m_lines.size()))
            m_caret = {0, m_caret.y + 1};
    }
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretUp(Graphics* graphics)
{
    ClampCaret();
    if (m_caret.y > 0) {
        --m_caret.y;
        // The line above may be shorter: column 8 becomes 5 on a line of 5 characters. The former
        // column is not remembered for the way back.
        ClampCaret();
    }
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretDown(Graphics* graphics)
{
    ClampCaret();
    if (m_caret.y + 1 < static_cast<LONG>(m_lines.size())) {
        ++m_caret.y;
        ClampCaret();
    }
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretHome(Graphics* graphics)
{
    // No clamp is needed first, since column 0 exists on every line and CaretPixelFor limits the
    // line itself.
    if (!m_lines.empty())
        m_caret.x = 0;
    UpdateCaretPixel(graphics);
}

void CDrawText::CaretEnd(Graphics* graphics)
{
    ClampCaret();
    if (!m_lines.empty())
        m_caret.x = m_lines[static_cast<size_t>(m_caret.y)].GetLength();
    UpdateCaretPixel(graphics);
}

void CDrawText::SetCaretFromPoint(POINT pt, Graphics* graphics)
{
    m_caret = CaretFromPoint(pt, graphics);
    UpdateCaretPixel(graphics);
}

void CDrawText::InvalidateOwnArea(HWND window, Graphics* graphics)
{
    // Catches up on the caret position that SetFont could not measure.
    if (m_fontChanged) {
        UpdateCaretPixel(graphics);
        m_fontChanged = false;
    }
    RECT box = TextBox(graphics);
    // The frame's pen is centred on the box edge and so paints partly outside it. Width 1 and
    // margin 3 widen the area by 4 pixels on each side.
    const int grow = static_cast<int>(m_lineWidth) + m_margin;
    box.left -= grow;
    box.top -= grow;
    box.right += grow;
    box.bottom += grow;
    if (window)
        ::InvalidateRect(window, &box, TRUE);
}

// Replaces the base test because the box has to be measured on a Graphics, which HitRegion does
// not receive. The whole box counts, filled or not.
bool CDrawText::HitTest(int x, int y, int width, int height, Graphics* graphics)
{
    if (!graphics)
        return false;
    const RECT box = TextBox(graphics);
    Region region(Rect(box.left, box.top, box.right - box.left, box.bottom - box.top));
    region.Translate(m_dx, m_dy);
    region.Intersect(Rect(x, y, width, height));
    return !region.IsEmpty(graphics);
}

// The origin starts at (-1, -1), so a box is not drawn until SetOrigin has placed it. A pen is not
// required, as DrawShape makes its own.
bool CDrawText::CanDraw(Graphics* graphics) const { return graphics && m_origin.x >= 0 && m_origin.y >= 0; }

void CDrawText::DrawShape(Graphics* graphics, Pen* pen, Brush* fill, Brush* solid, bool shadowPass)
{
    const RECT box = TextBox(graphics);
    const Rect r(box.left, box.top, box.right - box.left, box.bottom - box.top);
    // Outside the shadow pass the tools handed over by Draw are ignored. These are made from the
    // current alpha and colours, so the box works without SetPen and the text gets m_textColour
    // instead of the line colour.
    Pen ownPen(ColorWithAlpha(m_alpha, m_lineColour), m_lineWidth);
    SolidBrush ownText{ColorWithAlpha(m_alpha, m_textColour)};
    SolidBrush ownFill{ColorWithAlpha(m_alpha, m_fillColour)};
    Pen* outline = shadowPass ? pen : (m_outline ? &ownPen : nullptr);
    Brush* back = shadowPass ? fill : (m_fill ? &ownFill : nullptr);
    Brush* ink = shadowPass ? solid : &ownText;
    if (back)
        graphics->FillRectangle(back, r);
    if (outline)
        graphics->DrawRectangle(outline, r.X, r.Y, r.Width, r.Height);
    if (m_font && !m_lines.empty()) {
        const CString text = Text();
        StringFormat format(kDrawFlags);
        format.SetAlignment(StringAlignmentNear);
        format.SetLineAlignment(StringAlignmentNear);
        graphics->DrawString(text.GetString(), text.GetLength(), m_font.get(),
                             PointF(static_cast<REAL>(m_origin.x + m_margin), static_cast<REAL>(m_origin.y + m_margin)),
                             &format, ink);
    }
}

void CDrawText::DrawMarker(Graphics* graphics, Pen* marker)
{
    const RECT box = TextBox(graphics);
    // Editing takes precedence, so a selected box that is being typed into shows only this frame.
    if (m_editing) {
        // The box being typed into: a thin dashed black frame.
        Pen frame(Color(255, 0, 0, 0), 1.0f);
        frame.SetDashStyle(DashStyleDash);
        graphics->DrawRectangle(&frame, box.left, box.top, box.right - box.left, box.bottom - box.top);
        return;
    }
    graphics->DrawRectangle(marker, box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// ---- CDrawList --------------------------------------------------------------------------

CDrawList::CDrawList() = default;

CDrawList::~CDrawList() { DeleteAll(); }

void CDrawList::DrawAll(HDC dc)
{
    if (!dc)
        return;
    // The Graphics is rebuilt only when the context differs from the last one, so its rendering
    // settings are applied once for each.
    if (dc != m_dc || !m_graphics) {
        m_dc = dc;
        m_graphics = std::make_unique<Graphics>(dc);
        m_graphics->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
        m_graphics->SetSmoothingMode(SmoothingModeHighQuality);
    }
    for (CDrawObject* object : m_objects)
        object->Draw(m_graphics.get());
}

// The caller's Graphics is used with its own settings and is not kept; hit tests go on using the
// one from DrawAll.
void CDrawList::DrawAllOn(Graphics* graphics, bool hideMarkers)
{
    if (!graphics)
        return;
    for (CDrawObject* object : m_objects) {
        const bool selected = object->IsSelected();
        // The flag is put back after each object, so the selection survives. It does not cover a
        // text box in editing, which keeps its frame until EndEditing is called.
        if (hideMarkers)
            object->SetSelected(false);
        object->Draw(graphics);
        object->SetSelected(selected);
    }
}

CDrawObject* CDrawList::HitTest(const RECT* probe)
{
    if (!probe || !m_graphics)
        return nullptr;
    for (CDrawObject* object : m_objects) {
        if (object->HitTest(probe->left, probe->top, probe->right - probe->left, probe->bottom - probe->top,
                            m_graphics.get()))
            return object;
    }
    return nullptr;
}

// From here on the list owns the object. The same pointer must be added only once, or DeleteAll
// would delete it twice.
void CDrawList::Add(CDrawObject* object)
{
    if (object)
        m_objects.push_back(object);
}

// Nothing is deleted here: ownership goes back to the caller.
void CDrawList::Remove(CDrawObject* object) { std::erase(m_objects, object); }

void CDrawList::RemoveAndDelete(CDrawObject* object)
{
    if (!object)
        return;
    // Taken out before the delete, so the list does not hold a dangling pointer.
    Remove(object);
    delete object;
}

void CDrawList::DeleteAll()
{
    for (CDrawObject* object : m_objects)
        delete object;
    // The list can be filled again afterwards; the kept Graphics is not touched.
    m_objects.clear();
}

} // namespace dyvex::snapshot
