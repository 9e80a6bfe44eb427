/*
 * Compares CRect, CPoint, CSize and the plain RECT functions with coordinates worked out by hand.
 * Rectangles include their left and top edges but not their right and bottom ones, and a width or
 * height of zero or less makes them empty. Table tests send the same input through member,
 * operator and sometimes free-function forms, so these must agree. The moving test carries one
 * rectangle from step to step, so changing a step changes the expected values after it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/base/Geometry.h"

// GoogleTest finds this through argument-dependent lookup, so it sits in the global namespace with
// CRect and not in the unnamed one below. Failures then print coordinates instead of raw bytes.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// One non-positive side is enough to be empty, as with the 10 by -6 row. The center is halved
// toward zero: (-20 + -5) / 2 gives -12. Normalizing swaps only the sides that are reversed.
TEST(GeometryTest, RectangleTable)
{
    struct Case {
        CRect rect;
        int width;
        int height;
        bool empty;
        CPoint center;
        CRect normalized;
    };
    const Case cases[] = {
        {CRect(10, 20, 110, 70), 100, 50, false, CPoint(60, 45), CRect(10, 20, 110, 70)},
        {CRect(0, 0, 0, 0), 0, 0, true, CPoint(0, 0), CRect(0, 0, 0, 0)},
        {CRect(5, 5, 5, 9), 0, 4, true, CPoint(5, 7), CRect(5, 5, 5, 9)},
        {CRect(-30, -20, -10, -5), 20, 15, false, CPoint(-20, -12), CRect(-30, -20, -10, -5)},
        {CRect(50, 40, 10, 0), -40, -40, true, CPoint(30, 20), CRect(10, 0, 50, 40)},
        {CRect(-5, 3, 5, -3), 10, -6, true, CPoint(0, 0), CRect(-5, -3, 5, 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.rect.Width(), c.width);
        EXPECT_EQ(c.rect.Height(), c.height);
        EXPECT_EQ(c.rect.Size(), CSize(c.width, c.height));
        EXPECT_EQ(c.rect.IsRectEmpty() != FALSE, c.empty);
        EXPECT_EQ(IsRectEmpty(c.rect) != FALSE, c.empty);
        EXPECT_EQ(c.rect.CenterPoint(), c.center);
        // NormalizeRect changes the rectangle in place, so it works on a copy of the constant row.
        CRect n = c.rect;
        n.NormalizeRect();
        EXPECT_EQ(n, c.normalized);
    }
}

TEST(GeometryTest, PointsInsideExcludeRightAndBottom)
{
    const CRect r(10, 20, 30, 40);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_TRUE(r.PtInRect(CPoint(29, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 39)));
    EXPECT_FALSE(r.PtInRect(CPoint(29, 40)));
    EXPECT_FALSE(r.PtInRect(CPoint(9, 25)));
    // The point lies between the corners, but a reversed rectangle contains no points until it is
    // normalized.
    EXPECT_FALSE(CRect(30, 40, 10, 20).PtInRect(CPoint(20, 30)));
    EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(GeometryTest, IntersectUnionSubtract)
{
    struct Case {
        CRect a;
        CRect b;
        bool intersects;
        CRect intersection;
        CRect unionRect;
    };
    const Case cases[] = {
        {CRect(0, 0, 10, 10), CRect(5, 5, 15, 15), true, CRect(5, 5, 10, 10), CRect(0, 0, 15, 15)},
        // Touching edges do not overlap: right and bottom are outside.
        {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10), false, CRect(), CRect(0, 0, 20, 10)},
        {CRect(0, 0, 10, 10), CRect(50, 50, 60, 60), false, CRect(), CRect(0, 0, 60, 60)},
        // Empty rectangles take no part in a union, wherever they are.
        {CRect(0, 0, 10, 10), CRect(100, 100, 100, 200), false, CRect(), CRect(0, 0, 10, 10)},
        {CRect(-50, -50, -50, -50), CRect(-10, -10, -5, -5), false, CRect(), CRect(-10, -10, -5, -5)},
        {CRect(5, 5, 1, 1), CRect(9, 9, 2, 2), false, CRect(), CRect()},
        {CRect(-20, -20, -10, -10), CRect(-15, -30, 0, -12), true, CRect(-15, -20, -10, -12),
         CRect(-20, -30, 0, -10)},
    };
    for (const auto& c : cases) {
        // Starts out non-empty, so a call that left its target alone when nothing overlaps would
        // fail the comparison.
        CRect i(1, 2, 3, 4);
        EXPECT_EQ(i.IntersectRect(c.a, c.b) != FALSE, c.intersects);
        EXPECT_EQ(i, c.intersection);
        EXPECT_EQ(c.a & c.b, c.intersection);
        CRect u(1, 2, 3, 4);
        // The result tells whether the union has any area, not whether both inputs had.
        EXPECT_EQ(u.UnionRect(c.a, c.b) != FALSE, !c.unionRect.IsRectEmpty());
        EXPECT_EQ(u, c.unionRect);
        EXPECT_EQ(c.a | c.b, c.unionRect);
        CRect v = c.a;
        v |= c.b;
        EXPECT_EQ(v, c.unionRect);
    }

    CRect d;
    // The second rectangle spans the full width over rows 0 to 4, so what remains is still one
    // rectangle, rows 4 to 10. The next case does the same with columns, and the parts reaching
    // outside the first rectangle have no effect.
    EXPECT_TRUE(d.SubtractRect(CRect(0, 0, 10, 10), CRect(0, 0, 10, 4)));
    EXPECT_EQ(d, CRect(0, 4, 10, 10));
    EXPECT_TRUE(d.SubtractRect(CRect(0, 0, 10, 10), CRect(7, -5, 20, 20)));
    EXPECT_EQ(d, CRect(0, 0, 7, 10));
    // A hole in the middle leaves no rectangle: the first one comes back unchanged.
    EXPECT_TRUE(d.SubtractRect(CRect(0, 0, 10, 10), CRect(3, 3, 6, 6)));
    EXPECT_EQ(d, CRect(0, 0, 10, 10));
    // Full coverage leaves nothing: the result is FALSE and the target is zeroed.
    EXPECT_FALSE(d.SubtractRect(CRect(0, 0, 10, 10), CRect(-1, -1, 11, 11)));
    EXPECT_EQ(d, CRect());
}

TEST(GeometryTest, MovingAndResizing)
{
    CRect r(10, 10, 20, 30);
    r.OffsetRect(-15, 5);
    EXPECT_EQ(r, CRect(-5, 15, 5, 35));
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(-7, 12, 7, 38));
    r.DeflateRect(2, 3);
    EXPECT_EQ(r, CRect(-5, 15, 5, 35));
    // With four values each side moves outward by its own amount: -5 - 1, 15 - 2, 5 + 3 and 35 +
    // 4.
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(-6, 13, 8, 39));
    r.DeflateRect(CRect(1, 2, 3, 4));
    EXPECT_EQ(r, CRect(-5, 15, 5, 35));
    r.InflateRect(CSize(1, 1));
    EXPECT_EQ(r, CRect(-6, 14, 6, 36));
    // Moving keeps the size of 12 by 22, so the right edge lands at 112 and the bottom at -78.
    r.MoveToXY(100, -100);
    EXPECT_EQ(r, CRect(100, -100, 112, -78));
    r.MoveToX(0);
    r.MoveToY(0);
    EXPECT_EQ(r, CRect(0, 0, 12, 22));

    // Both accessors return references into the rectangle, so assigning or offsetting them changes
    // r itself.
    r.TopLeft() = CPoint(2, 3);
    r.BottomRight().Offset(1, 1);
    EXPECT_EQ(r, CRect(2, 3, 13, 23));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    EXPECT_EQ(CRect(CPoint(1, 2), CPoint(3, 4)), CRect(1, 2, 3, 4));
    EXPECT_TRUE(CRect().IsRectNull());
    // Null means all four coordinates are zero; this one is empty but not null.
    EXPECT_FALSE(CRect(1, 1, 1, 1).IsRectNull());

    EXPECT_EQ(r + CPoint(1, 1), CRect(3, 4, 14, 24));
    EXPECT_EQ(r - CSize(2, 3), CRect(0, 0, 11, 20));
    // Adding a rectangle inflates each side by the matching field, and subtracting one deflates;
    // points and sizes only shift.
    EXPECT_EQ(r + CRect(1, 1, 1, 1), CRect(1, 2, 14, 24));
    EXPECT_EQ(r - CRect(1, 1, 1, 1), CRect(3, 4, 12, 22));
    r += CSize(10, 0);
    r -= CPoint(0, 10);
    EXPECT_EQ(r, CRect(12, -7, 23, 13));
    EXPECT_NE(r, CRect(12, -7, 23, 14));

    RECT raw;
    EXPECT_TRUE(SetRect(&raw, 1, 2, 3, 4));
    EXPECT_TRUE(OffsetRect(&raw, 1, 1));
    EXPECT_TRUE(InflateRect(&raw, 1, 1));
    EXPECT_TRUE(EqualRect(&raw, CRect(1, 2, 5, 6)));
    RECT copy;
    EXPECT_TRUE(CopyRect(&copy, &raw));
    EXPECT_TRUE(EqualRect(&copy, &raw));
    EXPECT_TRUE(SetRectEmpty(&copy));
    EXPECT_TRUE(IsRectEmpty(&copy));
    // A null target is reported as FALSE.
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
}

// The operand types decide the result: the difference of two points is a size, and a size plus a
// point is a point.
TEST(GeometryTest, PointAndSizeArithmetic)
{
    CPoint p(3, 4);
    p.Offset(1, -1);
    EXPECT_EQ(p, CPoint(4, 3));
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(5, 4));
    EXPECT_EQ(p - CPoint(1, 1), CSize(4, 3));
    EXPECT_EQ(p + CSize(-5, -4), CPoint(0, 0));
    EXPECT_EQ(-p, CPoint(-5, -4));
    EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));
    EXPECT_EQ(CSize(2, 3) + CPoint(1, 1), CPoint(3, 4));
    EXPECT_EQ(-CSize(2, 3), CSize(-2, -3));
    // Signed 16-bit coordinates packed in a message parameter.
    EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELPARAM(-5, 7))), CPoint(-5, 7));
    // Coordinates wrap like 32-bit integers instead of overflowing.
    CPoint far(0x7FFFFFFF, 0);
    far.Offset(1, 0);
    EXPECT_EQ(far.x, static_cast<LONG>(0x80000000u));
    // The sum of the two extremes is -1, which halves to 0. Subtracting them for a width first
    // would exceed 32 bits.
    EXPECT_EQ(CRect(-0x7FFFFFFF - 1, 0, 0x7FFFFFFF, 0).CenterPoint(), CPoint(0, 0));
}

} // namespace
