// The annotations drawn on a snapshot: line (optionally with an arrow head), rectangle,
// ellipse, closed polygon, smooth curve and a multi-line text box, and the list that
// holds the committed ones. Each object draws itself with GDI+, tests itself against a
// small probe rectangle, and the text box measures and edits its own text. Objects are
// never stored: only the flattened image leaves the snapshot tool.
//
// Colours are COLORREF values (red in the low byte); every colour of an object carries
// the object's alpha.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "platform/ui/gdi/GdiPlus.h"

namespace dyvex::snapshot {

// Opacity percent to alpha, truncated as the property strip shows it: 100 is 255, 50 is 127.
int AlphaFromOpacity(int opacityPercent);
// The colour with that alpha.
Gdiplus::Color ColorWithAlpha(int alpha, COLORREF colour);

// The grey of every drop shadow, 2 pixels right and down of its object.
constexpr Gdiplus::ARGB kShadowColour = 0x7D808080;
constexpr int kShadowOffset = 2;
// The hover marker: an opaque yellow-green dashed outline 2 pixels wide.
constexpr COLORREF kMarkerColour = RGB(181, 230, 29);

// The arrow head of a line from start to end: its wing points and the base the shaft
// stops at, so that a thick shaft does not poke through the tip.
struct ArrowHead {
    POINT wing1;
    POINT wing2;
    POINT base;
};
ArrowHead ComputeArrowHead(POINT start, POINT end, float penWidth);

// The rectangle's end point after the square constraint: the longer side is cut to the
// shorter one along the drag's own direction.
POINT SquareEnd(POINT start, POINT end);

class CDrawObject {
public:
    CDrawObject();
    virtual ~CDrawObject();
    CDrawObject(const CDrawObject&) = delete;
    CDrawObject& operator=(const CDrawObject&) = delete;

    // Both passes (shadow, then the object) and the hover marker, translated by the offset.
    void Draw(Gdiplus::Graphics* graphics);
    virtual void InvalidateOwnArea(HWND window, Gdiplus::Graphics* graphics) {}
    // True when the object's hit area meets the probe rectangle.
    virtual bool HitTest(int x, int y, int width, int height, Gdiplus::Graphics* graphics);

    void SetPen(int opacityPercent, COLORREF colour, float width);
    void SetFillColor(COLORREF colour);
    void SetOutline(bool on) { m_outline = on; }
    void SetFill(bool on) { m_fill = on; }
    void Offset(int dx, int dy);
    void SetSelected(bool on) { m_selected = on; }
    bool IsSelected() const { return m_selected; }
    void SetShadow(bool on) { m_shadow = on; }

    int GetAlpha() const { return m_alpha; }
    COLORREF GetLineColor() const { return m_lineColour; }
    float GetLineWidth() const { return m_lineWidth; }
    bool HasOutline() const { return m_outline; }
    bool HasFill() const { return m_fill; }
    COLORREF GetFillColor() const { return m_fillColour; }
    POINT GetOffset() const { return {m_dx, m_dy}; }
    Gdiplus::Pen* GetPen() const { return m_pen.get(); }

protected:
    // Whether there is anything to draw at all.
    virtual bool CanDraw(Gdiplus::Graphics* graphics) const = 0;
    // One pass: the shape with this pen and fill brush (null when the flags say no) and
    // the solid brush of the outline's colour (the arrow head, the text).
    virtual void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill,
                           Gdiplus::Brush* solid, bool shadowPass) = 0;
    virtual void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) = 0;
    // Whether the hover marker (or another frame of the object's own) is drawn.
    virtual bool WantsMarker() const { return m_selected; }
    // The hit area in the object's own coordinates; null when there is none.
    virtual std::unique_ptr<Gdiplus::Region> HitRegion() const { return nullptr; }

    std::unique_ptr<Gdiplus::Pen> m_pen;
    std::unique_ptr<Gdiplus::SolidBrush> m_fillBrush;
    int m_alpha = 125;
    COLORREF m_lineColour = 0;
    float m_lineWidth = 1.0f;
    bool m_outline = true;
    bool m_fill = false;
    COLORREF m_fillColour = 0xFFFFFF;
    bool m_selected = false;
    int m_dx = 0;
    int m_dy = 0;
    bool m_shadow;
};

class CDrawLine : public CDrawObject {
public:
    // Replaces the given points; null keeps one.
    void SetEnds(const POINT* start, const POINT* end);
    void SetArrow(bool on) { m_arrow = on; }
    bool IsArrow() const { return m_arrow; }
    POINT GetStart() const { return m_start; }
    POINT GetEnd() const { return m_end; }

protected:
    bool CanDraw(Gdiplus::Graphics* graphics) const override;
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    std::unique_ptr<Gdiplus::Region> HitRegion() const override;

private:
    POINT m_start{0, 0};
    POINT m_end{0, 0};
    bool m_arrow = false;
};

class CDrawRect : public CDrawObject {
public:
    // Replaces the given corners (in the order the user gave them); square makes the
    // rectangle a square, the ellipse a circle.
    void SetCorners(const POINT* start, const POINT* end, bool square);
    POINT GetStart() const { return m_start; }
    POINT GetEnd() const { return m_end; }
    // The corners ordered per axis.
    RECT Ordered() const;

protected:
    bool CanDraw(Gdiplus::Graphics* graphics) const override;
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    std::unique_ptr<Gdiplus::Region> HitRegion() const override;

    POINT m_start{0, 0};
    POINT m_end{0, 0};
};

class CDrawEllipse : public CDrawRect {
protected:
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    std::unique_ptr<Gdiplus::Region> HitRegion() const override;
};

class CDrawPolygon : public CDrawObject {
public:
    void AddPoint(POINT pt);
    void MoveLastPoint(POINT pt);
    void RemoveLastPoint();
    int GetCount() const { return static_cast<int>(m_points.size()); }
    const std::vector<Gdiplus::Point>& Points() const { return m_points; }

protected:
    bool CanDraw(Gdiplus::Graphics* graphics) const override;
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    std::unique_ptr<Gdiplus::Region> HitRegion() const override;

    // Grows by one point per added point (a vector amortises, so long free-hand curves
    // stay linear).
    std::vector<Gdiplus::Point> m_points;
};

class CDrawCurve : public CDrawPolygon {
protected:
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    std::unique_ptr<Gdiplus::Region> HitRegion() const override;
};

// A multi-line text box. Every measure is taken on the Graphics the caller lends (the
// list's), in pixels; without one the measures fall back to the margins.
class CDrawText : public CDrawObject {
public:
    CDrawText();

    void SetOrigin(int x, int y);
    POINT GetOrigin() const { return m_origin; }
    void SetFont(LPCWSTR face, int points);
    void SetTextColor(COLORREF colour) { m_textColour = colour; }
    COLORREF GetTextColor() const { return m_textColour; }
    bool IsEmpty() const { return m_lines.empty(); }
    void EndEditing() { m_editing = false; }
    bool IsEditing() const { return m_editing; }
    const std::vector<CString>& Lines() const { return m_lines; }
    CString Text() const;
    POINT GetCaret() const { return m_caret; }       // x column, y line
    POINT GetCaretPixel() const { return m_caretPx; } // from the origin
    int GetMargin() const { return m_margin; }

    // Editing; each ends by recomputing the caret offset on the graphics.
    void InsertChar(wchar_t c, Gdiplus::Graphics* graphics);
    void Backspace(Gdiplus::Graphics* graphics);
    void DeleteChar(Gdiplus::Graphics* graphics);
    void CaretLeft(Gdiplus::Graphics* graphics);
    void CaretRight(Gdiplus::Graphics* graphics);
    void CaretUp(Gdiplus::Graphics* graphics);
    void CaretDown(Gdiplus::Graphics* graphics);
    void CaretHome(Gdiplus::Graphics* graphics);
    void CaretEnd(Gdiplus::Graphics* graphics);
    // The point is relative to the origin.
    void SetCaretFromPoint(POINT pt, Gdiplus::Graphics* graphics);
    void UpdateCaretPixel(Gdiplus::Graphics* graphics);

    // Geometry.
    RECT TextBox(Gdiplus::Graphics* graphics) const;
    int LinesHeight(int count, Gdiplus::Graphics* graphics) const;
    // The ink box of a string in this font, at (0, 0).
    Gdiplus::Rect MeasureString(const CString& text, Gdiplus::Graphics* graphics) const;
    int PrefixWidth(const CString& line, int count, Gdiplus::Graphics* graphics) const;
    POINT CaretPixelFor(int column, int line, Gdiplus::Graphics* graphics) const;
    POINT CaretFromPoint(POINT pt, Gdiplus::Graphics* graphics) const;

    void InvalidateOwnArea(HWND window, Gdiplus::Graphics* graphics) override;
    bool HitTest(int x, int y, int width, int height, Gdiplus::Graphics* graphics) override;

protected:
    bool CanDraw(Gdiplus::Graphics* graphics) const override;
    void DrawShape(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen, Gdiplus::Brush* fill, Gdiplus::Brush* solid,
                   bool shadowPass) override;
    void DrawMarker(Gdiplus::Graphics* graphics, Gdiplus::Pen* marker) override;
    bool WantsMarker() const override { return m_editing || m_selected; }

private:
    Gdiplus::Rect MeasureBlock(const CString& block, Gdiplus::Graphics* graphics) const;
    Gdiplus::Point GlyphTop(Gdiplus::Graphics* graphics) const;
    void ClampCaret();

    std::vector<CString> m_lines;
    POINT m_origin{-1, -1};
    POINT m_caret{0, 0};
    POINT m_caretPx{3, 3};
    int m_margin = 3;
    std::unique_ptr<Gdiplus::Font> m_font;
    bool m_editing = true;
    COLORREF m_textColour = 0;
    bool m_fontChanged = false;
    Gdiplus::Graphics* m_drawing = nullptr; // the graphics of the draw in progress
};

// The committed objects of one snapshot, oldest first; the list owns them.
class CDrawList {
public:
    CDrawList();
    ~CDrawList();
    CDrawList(const CDrawList&) = delete;
    CDrawList& operator=(const CDrawList&) = delete;

    // Draws every object in order on the device context; a new context replaces the
    // kept Graphics, which stays for hit tests and measuring until the next one.
    void DrawAll(HDC dc);
    // Every object on a graphics of the caller's (the output image), without markers
    // when hideMarkers is set.
    void DrawAllOn(Gdiplus::Graphics* graphics, bool hideMarkers);
    // The oldest object whose hit area meets the probe; null without a Graphics.
    CDrawObject* HitTest(const RECT* probe);
    void Add(CDrawObject* object);
    void Remove(CDrawObject* object);
    void RemoveAndDelete(CDrawObject* object);
    void DeleteAll();
    Gdiplus::Graphics* GetGraphics() const { return m_graphics.get(); }
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    CDrawObject* GetAt(int i) const { return m_objects[static_cast<size_t>(i)]; }

private:
    std::vector<CDrawObject*> m_objects;
    HDC m_dc = nullptr;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
};

} // namespace dyvex::snapshot
