// CPoint, CSize and CRect over POINT, SIZE and RECT, and the RECT functions of the
// window manager. A rectangle's right and bottom edges are outside it; it is empty when
// right <= left or bottom <= top. Coordinates wrap on overflow as 32-bit integers do on
// Windows, never as undefined arithmetic.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

namespace dyvex {
inline LONG AddWrap(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline LONG SubWrap(LONG a, LONG b)
{
    return static_cast<LONG>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline LONG NegWrap(LONG a)
{
    return SubWrap(0, a);
}
} // namespace dyvex

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL SetRectEmpty(LPRECT lprc);
BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
BOOL IsRectEmpty(const RECT* lprc);
BOOL PtInRect(const RECT* lprc, POINT pt);
BOOL OffsetRect(LPRECT lprc, int dx, int dy);
BOOL InflateRect(LPRECT lprc, int dx, int dy);
// Disjoint or empty sources give an empty (0,0,0,0) result and FALSE.
BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The smallest rectangle holding both; an empty source is ignored. FALSE when the
// result is empty.
BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
// The first rectangle less the second, when what remains is a rectangle (the second
// covers a whole side); otherwise the first unchanged. FALSE when the result is empty.
BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
BOOL EqualRect(const RECT* lprc1, const RECT* lprc2);

class CPoint;
class CRect;

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int initCX, int initCY) : SIZE{initCX, initCY} {}
    CSize(SIZE initSize) : SIZE(initSize) {}
    explicit CSize(POINT initPt) : SIZE{initPt.x, initPt.y} {}
    // Width in the low word, height in the high word, as packed in a message.
    explicit CSize(DWORD dwSize) : SIZE{static_cast<SHORT>(LOWORD(dwSize)), static_cast<SHORT>(HIWORD(dwSize))} {}

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size)
    {
        cx = dyvex::AddWrap(cx, size.cx);
        cy = dyvex::AddWrap(cy, size.cy);
    }
    void operator-=(SIZE size)
    {
        cx = dyvex::SubWrap(cx, size.cx);
        cy = dyvex::SubWrap(cy, size.cy);
    }
    void SetSize(int CX, int CY)
    {
        cx = CX;
        cy = CY;
    }
    CSize operator+(SIZE size) const { return CSize(dyvex::AddWrap(cx, size.cx), dyvex::AddWrap(cy, size.cy)); }
    CSize operator-(SIZE size) const { return CSize(dyvex::SubWrap(cx, size.cx), dyvex::SubWrap(cy, size.cy)); }
    CSize operator-() const { return CSize(dyvex::NegWrap(cx), dyvex::NegWrap(cy)); }
    CPoint operator+(POINT point) const;
    CPoint operator-(POINT point) const;
    CRect operator+(const RECT* lpRect) const;
    CRect operator-(const RECT* lpRect) const;
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int initX, int initY) : POINT{initX, initY} {}
    CPoint(POINT initPt) : POINT(initPt) {}
    explicit CPoint(SIZE initSize) : POINT{initSize.cx, initSize.cy} {}
    // Signed x in the low word, y in the high word, as packed in a mouse message.
    explicit CPoint(LPARAM dwPoint) : POINT{GET_X_LPARAM(dwPoint), GET_Y_LPARAM(dwPoint)} {}

    void Offset(int xOffset, int yOffset)
    {
        x = dyvex::AddWrap(x, xOffset);
        y = dyvex::AddWrap(y, yOffset);
    }
    void Offset(POINT point) { Offset(point.x, point.y); }
    void Offset(SIZE size) { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y)
    {
        x = X;
        y = Y;
    }

    bool operator==(POINT point) const { return x == point.x && y == point.y; }
    bool operator!=(POINT point) const { return !(*this == point); }
    void operator+=(SIZE size) { Offset(size); }
    void operator-=(SIZE size) { Offset(dyvex::NegWrap(size.cx), dyvex::NegWrap(size.cy)); }
    void operator+=(POINT point) { Offset(point); }
    void operator-=(POINT point) { Offset(dyvex::NegWrap(point.x), dyvex::NegWrap(point.y)); }
    CPoint operator+(SIZE size) const { return CPoint(dyvex::AddWrap(x, size.cx), dyvex::AddWrap(y, size.cy)); }
    CPoint operator-(SIZE size) const { return CPoint(dyvex::SubWrap(x, size.cx), dyvex::SubWrap(y, size.cy)); }
    CPoint operator-() const { return CPoint(dyvex::NegWrap(x), dyvex::NegWrap(y)); }
    CPoint operator+(POINT point) const { return CPoint(dyvex::AddWrap(x, point.x), dyvex::AddWrap(y, point.y)); }
    // The distance between two points.
    CSize operator-(POINT point) const { return CSize(dyvex::SubWrap(x, point.x), dyvex::SubWrap(y, point.y)); }
    CRect operator+(const RECT* lpRect) const;
    CRect operator-(const RECT* lpRect) const;
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& srcRect) : RECT(srcRect) {}
    CRect(const RECT* lpSrcRect) : RECT(lpSrcRect ? *lpSrcRect : RECT{0, 0, 0, 0}) {}
    CRect(POINT point, SIZE size)
        : RECT{point.x, point.y, dyvex::AddWrap(point.x, size.cx), dyvex::AddWrap(point.y, size.cy)}
    {
    }
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    int Width() const { return dyvex::SubWrap(right, left); }
    int Height() const { return dyvex::SubWrap(bottom, top); }
    CSize Size() const { return CSize(Width(), Height()); }
    // The corners as points stored in the rectangle itself, so they can be assigned.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(&left); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    CPoint CenterPoint() const
    {
        return CPoint(static_cast<int>((static_cast<long long>(left) + right) / 2),
                      static_cast<int>((static_cast<long long>(top) + bottom) / 2));
    }
    void SwapLeftRight()
    {
        const LONG l = left;
        left = right;
        right = l;
    }

    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // All four coordinates zero (an empty rectangle elsewhere is not null).
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT point) const { return ::PtInRect(this, point); }
    void SetRect(int x1, int y1, int x2, int y2) { ::SetRect(this, x1, y1, x2, y2); }
    void SetRect(POINT topLeft, POINT bottomRight) { ::SetRect(this, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT lpSrcRect) { ::CopyRect(this, lpSrcRect); }
    BOOL EqualRect(LPCRECT lpRect) const { return ::EqualRect(this, lpRect); }

    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE size) { ::InflateRect(this, size.cx, size.cy); }
    void InflateRect(LPCRECT lpRect) { InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    void InflateRect(int l, int t, int r, int b)
    {
        left = dyvex::SubWrap(left, l);
        top = dyvex::SubWrap(top, t);
        right = dyvex::AddWrap(right, r);
        bottom = dyvex::AddWrap(bottom, b);
    }
    void DeflateRect(int x, int y) { InflateRect(dyvex::NegWrap(x), dyvex::NegWrap(y)); }
    void DeflateRect(SIZE size) { DeflateRect(size.cx, size.cy); }
    void DeflateRect(LPCRECT lpRect) { DeflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    void DeflateRect(int l, int t, int r, int b)
    {
        InflateRect(dyvex::NegWrap(l), dyvex::NegWrap(t), dyvex::NegWrap(r), dyvex::NegWrap(b));
    }

    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT point) { ::OffsetRect(this, point.x, point.y); }
    void OffsetRect(SIZE size) { ::OffsetRect(this, size.cx, size.cy); }
    // Moves the rectangle, keeping its size.
    void MoveToX(int x)
    {
        right = dyvex::AddWrap(x, Width());
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = dyvex::AddWrap(y, Height());
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT point) { MoveToXY(point.x, point.y); }
    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect()
    {
        if (left > right)
            SwapLeftRight();
        if (top > bottom) {
            const LONG t = top;
            top = bottom;
            bottom = t;
        }
    }

    BOOL IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::IntersectRect(this, lpRect1, lpRect2); }
    BOOL UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) { return ::UnionRect(this, lpRect1, lpRect2); }
    BOOL SubtractRect(LPCRECT lpRectSrc1, LPCRECT lpRectSrc2) { return ::SubtractRect(this, lpRectSrc1, lpRectSrc2); }

    bool operator==(const RECT& rect) const { return ::EqualRect(this, &rect) != FALSE; }
    bool operator!=(const RECT& rect) const { return !(*this == rect); }
    void operator+=(POINT point) { OffsetRect(point); }
    void operator+=(SIZE size) { OffsetRect(size); }
    void operator+=(LPCRECT lpRect) { InflateRect(lpRect); }
    void operator-=(POINT point) { OffsetRect(dyvex::NegWrap(point.x), dyvex::NegWrap(point.y)); }
    void operator-=(SIZE size) { OffsetRect(dyvex::NegWrap(size.cx), dyvex::NegWrap(size.cy)); }
    void operator-=(LPCRECT lpRect) { DeflateRect(lpRect); }
    void operator&=(const RECT& rect)
    {
        const RECT self = *this;
        ::IntersectRect(this, &self, &rect);
    }
    void operator|=(const RECT& rect)
    {
        const RECT self = *this;
        ::UnionRect(this, &self, &rect);
    }
    CRect operator+(POINT point) const
    {
        CRect r(*this);
        r.OffsetRect(point);
        return r;
    }
    CRect operator+(SIZE size) const
    {
        CRect r(*this);
        r.OffsetRect(size);
        return r;
    }
    CRect operator+(LPCRECT lpRect) const
    {
        CRect r(*this);
        r.InflateRect(lpRect);
        return r;
    }
    CRect operator-(POINT point) const
    {
        CRect r(*this);
        r -= point;
        return r;
    }
    CRect operator-(SIZE size) const
    {
        CRect r(*this);
        r -= size;
        return r;
    }
    CRect operator-(LPCRECT lpRect) const
    {
        CRect r(*this);
        r.DeflateRect(lpRect);
        return r;
    }
    // By reference too: with only the pointer form, "rect - otherRect" could also be
    // read as the difference of two pointers.
    CRect operator+(const RECT& rect) const { return *this + &rect; }
    CRect operator-(const RECT& rect) const { return *this - &rect; }
    CRect operator&(const RECT& rect) const
    {
        CRect r;
        ::IntersectRect(&r, this, &rect);
        return r;
    }
    CRect operator|(const RECT& rect) const
    {
        CRect r;
        ::UnionRect(&r, this, &rect);
        return r;
    }
};

static_assert(sizeof(CPoint) == sizeof(POINT) && sizeof(CSize) == sizeof(SIZE) && sizeof(CRect) == sizeof(RECT),
              "the classes add no data to the structures they wrap");
static_assert(offsetof(RECT, right) == 2 * sizeof(LONG), "BottomRight is a POINT inside the RECT");

inline CPoint CSize::operator+(POINT point) const
{
    return CPoint(dyvex::AddWrap(cx, point.x), dyvex::AddWrap(cy, point.y));
}
inline CPoint CSize::operator-(POINT point) const
{
    return CPoint(dyvex::SubWrap(cx, point.x), dyvex::SubWrap(cy, point.y));
}
inline CRect CSize::operator+(const RECT* lpRect) const
{
    return CRect(lpRect) + *this;
}
inline CRect CSize::operator-(const RECT* lpRect) const
{
    return CRect(lpRect) - *this;
}
inline CRect CPoint::operator+(const RECT* lpRect) const
{
    return CRect(lpRect) + *this;
}
inline CRect CPoint::operator-(const RECT* lpRect) const
{
    return CRect(lpRect) - *this;
}
