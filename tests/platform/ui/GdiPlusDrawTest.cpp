// The GDI+ pieces the annotations and the compare views draw with: cardinal splines,
// hatch brushes, regions and hit tests, fonts and strings (drawn, measured and added to
// paths), read back from bitmaps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/ui/gdi/GdiPlus.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/GdiPlusTestSupport.h"

using namespace Gdiplus;

namespace {

// Pixels are compared as whole 0xAARRGGBB values, so these carry full alpha: a pixel of the right
// colour but with partial alpha does not match.
constexpr ARGB kWhite = 0xFFFFFFFFu;
constexpr ARGB kRed = 0xFFFF0000u;
constexpr ARGB kBlue = 0xFF0000FFu;

// Most tests here follow one path: make a small bitmap, paint it white with Clear, draw on it in
// red, then read single pixels through At or take the extent of the drawing from InkBox. InkBox
// depends on that white start, since it takes whatever is not exactly white for ink, including
// blended edge pixels.
class GdiPlusDrawTest : public dyvex::test::GdiPlusFixture {
protected:
    static void Clear(Bitmap& b)
    {
        // A new bitmap starts out transparent, which is not kWhite; without this step InkBox would
        // report the whole bitmap as ink. The Graphics is local, so it is gone before the caller
        // makes its own.
        Graphics g(&b);
        g.Clear(Color(kWhite));
    }
    // The box of the pixels that are not white; empty (0 wide) when there are none.
    static Rect InkBox(Bitmap& b)
    {
        // The starting values lie outside the bitmap on the far side, so the first inked pixel
        // replaces all four. If right is still -1 after the scan, nothing was found.
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int y = 0; y < static_cast<int>(b.GetHeight()); ++y)
            for (int x = 0; x < static_cast<int>(b.GetWidth()); ++x)
                if (At(b, x, y) != kWhite) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        // The four limits are inclusive, hence the + 1: ink in columns 3 to 5 gives a width of 3.
        // GetRight() and GetBottom() of the result therefore lie one past the last inked pixel.
        return right < 0 ? Rect() : Rect(left, top, right - left + 1, bottom - top + 1);
    }
};

TEST_F(GdiPlusDrawTest, CurvesAreCardinalSplinesWithTheEndPointsDoubled)
{
    // A control point lies a third of the tangent away from its point, and the tangent is the
    // tension times the difference of the two neighbours. At (10, 10) between (0, 0) and (20, 0)
    // with tension 0.5 that is (10, 0), so the controls sit at 10 - 10/3 and 10 + 10/3. At an end
    // the point is its own neighbour: (0, 0) gets the tangent (5, 5) and the control (5/3, 5/3).
    const float t3 = 1.0f / 3.0f;
    struct Case {
        const char* what;
        std::vector<PointF> through;
        float tension;
        // The start point, then three points per segment (two controls and the end), so n points
        // give 3(n - 1) + 1 entries: 4 for two points, 7 for three.
        std::vector<PointF> beziers;
    };
    const Case cases[] = {
        {"two points: a straight segment",
         {{0, 0}, {30, 0}},
         0.5f,
         {{0, 0}, {5, 0}, {25, 0}, {30, 0}}},
        {"three points",
         {{0, 0}, {10, 10}, {20, 0}},
         0.5f,
         {{0, 0}, {5 * t3, 5 * t3}, {10 - 10 * t3, 10}, {10, 10}, {10 + 10 * t3, 10}, {20 - 5 * t3, 5 * t3}, {20, 0}}},
        {"tension 0 is a polyline",
         {{0, 0}, {10, 10}, {20, 0}},
         0.0f,
         {{0, 0}, {0, 0}, {10, 10}, {10, 10}, {10, 10}, {20, 0}, {20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicsPath path;
        ASSERT_EQ(path.AddCurve(c.through.data(), static_cast<INT>(c.through.size()), c.tension), Ok);
        // This has to stop the test on a mismatch, because the buffer below is sized from the
        // expected list and then compared index by index.
        ASSERT_EQ(path.GetPointCount(), static_cast<INT>(c.beziers.size()));
        std::vector<PointF> got(c.beziers.size());
        ASSERT_EQ(path.GetPathPoints(got.data(), static_cast<INT>(got.size())), Ok);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].X, c.beziers[i].X, 1e-4) << "point " << i;
            EXPECT_NEAR(got[i].Y, c.beziers[i].Y, 1e-4) << "point " << i;
        }
    }
    GraphicsPath one;
    const Point single[] = {{3, 3}};
    // One point makes no segment. The call is refused and must leave the path without a stray
    // start point.
    EXPECT_EQ(one.AddCurve(single, 1), InvalidParameter);
    EXPECT_EQ(one.GetPointCount(), 0);
}

TEST_F(GdiPlusDrawTest, ADrawnCurvePassesThroughItsPoints)
{
    Bitmap bmp(32, 32);
    Clear(bmp);
    Graphics g(&bmp);
    Pen pen{Color(kRed), 1};
    // An arch with its ends at y 20 and its middle at y 4. The neighbours of the middle point are
    // level, so its tangent is horizontal and both controls beside it are at y 4 too; the curve
    // cannot rise above that row.
    const Point through[] = {{2, 20}, {16, 4}, {30, 20}};
    ASSERT_EQ(g.DrawCurve(&pen, through, 3), Ok);
    for (const Point& p : through)
        EXPECT_EQ(At(bmp, p.X, p.Y), kRed) << p.X << "," << p.Y;
    EXPECT_EQ(At(bmp, 16, 20), kWhite) << "the curve bends up, away from the chord";
    const Rect ink = InkBox(bmp);
    EXPECT_EQ(ink.Y, 4) << "the apex is the middle point, the spline does not overshoot it";
}

TEST_F(GdiPlusDrawTest, HatchesAreAlignedToTheTargetNotTheTransform)
{
    HatchBrush diamond{HatchStyleOutlinedDiamond, Color(kRed), Color(kBlue)};
    EXPECT_EQ(diamond.GetHatchStyle(), HatchStyleOutlinedDiamond);
    // The expected pixels are the same for both shifts, as the pattern's origin belongs to the
    // bitmap and not to the translated coordinates.
    for (float shift : {0.0f, 3.0f}) {
        SCOPED_TRACE(shift);
        Bitmap bmp(16, 16);
        Graphics g(&bmp);
        g.TranslateTransform(shift, shift);
        // Larger than the bitmap on purpose: moved by 3 it still spans -5 to 27 and covers all 16
        // pixels both ways. The brush paints its background colour as well, so no Clear is needed
        // first.
        ASSERT_EQ(g.FillRectangle(&diamond, -8, -8, 32, 32), Ok);
        // The diamond outline of each 8×8 cell runs through its edge middles.
        for (Point p : {Point(4, 0), Point(0, 4), Point(12, 0), Point(8, 4), Point(6, 2), Point(4, 8)})
            EXPECT_EQ(At(bmp, p.X, p.Y), kRed) << p.X << "," << p.Y;
        // The middle of a cell and its corner are off the outline: (4, 4) and (12, 12) are the
        // middles of two cells, (0, 0) is a corner.
        for (Point p : {Point(4, 4), Point(0, 0), Point(12, 12)})
            EXPECT_EQ(At(bmp, p.X, p.Y), kBlue) << p.X << "," << p.Y;
    }
}

TEST_F(GdiPlusDrawTest, RegionsOfPathsHitAProbe)
{
    // The one-pixel band along a line, the annotations' hit area for a line.
    auto band = [](Point s, Point e) {
        // The quad runs along the line and back one pixel further right and down. From (0, 0) to
        // (40, 20) its corners are (0, 0), (40, 20), (41, 21) and (1, 1). With start and end
        // equal, the corners fall together in pairs and the area is zero, which is why the last
        // case below misses.
        auto path = std::make_unique<GraphicsPath>();
        const Point quad[] = {s, e, Point(e.X + 1, e.Y + 1), Point(s.X + 1, s.Y + 1)};
        path->AddPolygon(quad, 4);
        return path;
    };
    struct Case {
        const char* what;
        Point start, end;
        Point offset;  // the region's translation
        Point probeCentre;
        bool hit;
    };
    // The probe reaches 5 pixels up and left of its centre. Centred on (20, 14) it spans x 15 to
    // 25 and y 9 to 19, and the line passes (20, 10) inside it. Centred on (20, 25) it starts at y
    // 20, while the line is only near y 12 at its right edge.
    const Case cases[] = {
        {"on the line", {0, 0}, {40, 20}, {0, 0}, {20, 10}, true},
        {"4 pixels off is still within the probe", {0, 0}, {40, 20}, {0, 0}, {20, 14}, true},
        {"beyond the tolerance", {0, 0}, {40, 20}, {0, 0}, {20, 25}, false},
        {"moved with the object", {0, 0}, {40, 20}, {20, 0}, {40, 10}, true},
        {"moved away from the probe", {0, 0}, {40, 20}, {-30, 0}, {20, 10}, false},
        {"a horizontal line", {0, 10}, {40, 10}, {0, 0}, {20, 14}, true},
        {"a line of no length encloses nothing", {10, 10}, {10, 10}, {0, 0}, {10, 10}, false},
    };
    Bitmap bmp(8, 8);
    Graphics g(&bmp);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto path = band(c.start, c.end);
        Region region(path.get());
        // The band must be moved before it is cut with the probe, whose position is already final.
        // In the other order the "moved away" case would find an overlap first and merely shift
        // it, and so count as a hit.
        region.Translate(c.offset.X, c.offset.Y);
        region.Intersect(Rect(c.probeCentre.X - 5, c.probeCentre.Y - 5, 10, 10));
        // The Graphics is needed for the query but its size sets no limit: the bitmap is 8×8, yet
        // hits around (20, 10) count.
        EXPECT_EQ(region.IsEmpty(&g) == FALSE, c.hit);
    }
    // A region made without a shape covers the whole plane; it has to be emptied explicitly.
    Region infinite;
    EXPECT_FALSE(infinite.IsEmpty(&g));
    infinite.MakeEmpty();
    EXPECT_TRUE(infinite.IsEmpty(&g));
}

TEST_F(GdiPlusDrawTest, FillRegionPaintsTheAreaLeftAfterAnExclusion)
{
    Bitmap bmp(32, 32);
    Clear(bmp);
    Graphics g(&bmp);
    // Smoothing is on to show that edges on whole pixels stay sharp: the checks below expect pure
    // red and pure white right beside the border.
    g.SetSmoothingMode(SmoothingModeHighQuality);
    Region dim(Rect(0, 0, 32, 32));
    dim.Exclude(Rect(8, 8, 16, 16));
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(g.FillRegion(&red, &dim), Ok);
    // The hole covers 8 to 23 on both axes, so (7, 7) and (24, 24) are the nearest diagonal
    // neighbours outside it, and (8, 8) and (23, 23) its own corners.
    for (Point p : {Point(0, 0), Point(7, 7), Point(24, 24), Point(31, 16)})
        EXPECT_EQ(At(bmp, p.X, p.Y), kRed) << p.X << "," << p.Y;
    for (Point p : {Point(8, 8), Point(23, 23), Point(16, 16)})
        EXPECT_EQ(At(bmp, p.X, p.Y), kWhite) << p.X << "," << p.Y << " inside the exclusion";
    EXPECT_EQ(g.FillRegion(&red, nullptr), InvalidParameter);
}

// Pixel centres lie on whole coordinates, smoothed or not: a one-pixel outline along
// a whole coordinate covers exactly that row or column, in the pen's full colour (an
// annotation's thin black frame is black, not two grey lines).
TEST_F(GdiPlusDrawTest, OnePixelOutlinesOnWholeCoordinatesCoverOnePixelRow)
{
    constexpr ARGB kBlack = 0xFF000000u;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*draw)(Graphics&, const Pen&);
        std::vector<Point> ink;
        std::vector<Point> clear;
    };
    // The clear points are direct neighbours of the outline, where a line spread over two rows
    // would show. The rectangle's far sides are at 8 + 16 = 24 and 8 + 12 = 20, so the columns 23
    // and 25 and the rows 19 and 21 must stay white.
    const Case cases[] = {
        {"a horizontal line", [](Graphics& g, const Pen& pen) { g.DrawLine(&pen, 2, 10, 29, 10); },
         {{5, 10}, {16, 10}, {26, 10}},
         {{16, 9}, {16, 11}}},
        {"a vertical line", [](Graphics& g, const Pen& pen) { g.DrawLine(&pen, 10, 2, 10, 29); },
         {{10, 5}, {10, 16}, {10, 26}},
         {{9, 16}, {11, 16}}},
        {"a rectangle", [](Graphics& g, const Pen& pen) { g.DrawRectangle(&pen, 8, 8, 16, 12); },
         {{8, 14}, {24, 14}, {16, 8}, {16, 20}},
         {{7, 14}, {9, 14}, {23, 14}, {25, 14}, {16, 7}, {16, 9}, {16, 19}, {16, 21}}},
    };
    for (SmoothingMode mode : {SmoothingModeNone, SmoothingModeAntiAlias, SmoothingModeHighQuality}) {
        for (const Case& c : cases) {
            // A fresh bitmap for each shape and mode, so that ink from an earlier drawing cannot
            // satisfy or spoil a check.
            Bitmap bmp(32, 32);
            Clear(bmp);
            Graphics g(&bmp);
            g.SetSmoothingMode(mode);
            Pen pen(Color(kBlack), 1.0f);
            c.draw(g, pen);
            for (Point p : c.ink)
                EXPECT_EQ(At(bmp, p.X, p.Y), kBlack) << c.what << " mode " << mode << " at " << p.X << "," << p.Y;
            for (Point p : c.clear)
                EXPECT_EQ(At(bmp, p.X, p.Y), kWhite) << c.what << " mode " << mode << " at " << p.X << "," << p.Y;
        }
    }
}

TEST_F(GdiPlusDrawTest, StringsDrawWhereTheirPathsAreMeasured)
{
    // The annotations measure text by its path and draw it with DrawString: the drawn
    // ink must lie in the measured box, else the caret and the frame miss the text.
    const float points = 10.0f;
    Font font(L"Arial", points, FontStyleRegular, UnitPoint);
    ASSERT_EQ(font.GetLastStatus(), Ok);
    FontFamily family;
    ASSERT_EQ(font.GetFamily(&family), Ok);
    WCHAR name[32];
    family.GetFamilyName(name);
    EXPECT_STREQ(name, L"Arial");

    Bitmap bmp(80, 40);
    Clear(bmp);
    Graphics g(&bmp);
    g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    SolidBrush red{Color(kRed)};
    StringFormat drawFormat(StringFormatFlagsNoClip | StringFormatFlagsNoWrap |
                            StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoFitBlackBox);
    // Pins the combined value of the four flags: 0x4000 + 0x1000 + 0x800 + 0x4.
    ASSERT_EQ(drawFormat.GetFormatFlags(), 0x5804);
    ASSERT_EQ(g.DrawString(L"Hgh", -1, &font, PointF(6, 5), &drawFormat, &red), Ok);
    const Rect ink = InkBox(bmp);
    // An empty box would make the comparisons below meaningless, so the test ends here if nothing
    // was drawn.
    ASSERT_GT(ink.Width, 0);

    StringFormat measureFormat(StringFormatFlagsDisplayFormatControl | StringFormatFlagsMeasureTrailingSpaces);
    GraphicsPath path;
    // The path takes the em size in its own units, here pixels, while the font was made in points.
    // At 96 dpi, 10 points become 10 * 96 / 72 = 13.33; passing 10 would measure the text too
    // small.
    ASSERT_EQ(path.AddString(L"Hgh", -1, &family, FontStyleRegular, points * g.GetDpiX() / 72, PointF(6, 5),
                             &measureFormat),
              Ok);
    Rect box;
    path.GetBounds(&box);
    // One pixel of slack on each side, since the box is rounded to whole numbers and the drawn
    // glyphs are fitted to the grid with blended edges that InkBox counts.
    EXPECT_LE(std::abs(ink.X - box.X), 1);
    EXPECT_LE(std::abs(ink.Y - box.Y), 1);
    EXPECT_LE(std::abs(ink.GetRight() - box.GetRight()), 1);
    EXPECT_LE(std::abs(ink.GetBottom() - box.GetBottom()), 1);
    EXPECT_GT(box.Y, 5) << "the ink box starts below the cell top";
}

TEST_F(GdiPlusDrawTest, MeasuringCountsLinesAndTrailingBlanksOnRequest)
{
    Font font(L"Arial", 10.0f);
    // Nothing is drawn; the bitmap just gives the Graphics a resolution to measure with, so its
    // size does not matter.
    Bitmap bmp(4, 4);
    Graphics g(&bmp);
    StringFormat plain;
    StringFormat trailing(StringFormatFlagsMeasureTrailingSpaces);
    RectF bare, blanks, kept, twoLines;
    g.MeasureString(L"ab", -1, &font, PointF(0, 0), &plain, &bare);
    g.MeasureString(L"ab   ", -1, &font, PointF(0, 0), &plain, &blanks);
    g.MeasureString(L"ab   ", -1, &font, PointF(0, 0), &trailing, &kept);
    // The carriage return and line feed together make one break: the height below is two lines,
    // not three.
    g.MeasureString(L"ab\r\nab", -1, &font, PointF(0, 0), &plain, &twoLines);
    EXPECT_FLOAT_EQ(blanks.Width, bare.Width) << "trailing blanks are dropped by default";
    EXPECT_GT(kept.Width, bare.Width);
    EXPECT_FLOAT_EQ(twoLines.Height, 2 * bare.Height);
    EXPECT_FLOAT_EQ(bare.Height, font.GetHeight(&g));

    // The length limits the text; a centred layout box places it in the middle.
    RectF prefix;
    g.MeasureString(L"abcdef", 2, &font, PointF(0, 0), &plain, &prefix);
    EXPECT_FLOAT_EQ(prefix.Width, bare.Width);
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    RectF inBox;
    g.MeasureString(L"ab", -1, &font, RectF(0, 0, 100, 50), &centred, &inBox);
    // The space left over is split evenly: a text 20 wide in the box of 100 would start at 40.
    // Only the horizontal alignment was set, so the text stays at the top.
    EXPECT_NEAR(inBox.X, (100 - bare.Width) / 2, 1e-3);
    EXPECT_FLOAT_EQ(inBox.Y, 0);
}

TEST_F(GdiPlusDrawTest, SingleBitTextHasNoBlendedPixels)
{
    Font font(L"Arial", 12.0f);
    SolidBrush red{Color(kRed)};
    // The anti-aliased pass is the counter-check: it shows that the count of blended pixels does
    // rise when there are some, so the zero for the single-bit hint means something.
    for (TextRenderingHint hint : {TextRenderingHintSingleBitPerPixelGridFit, TextRenderingHintAntiAlias}) {
        SCOPED_TRACE(hint);
        Bitmap bmp(60, 30);
        Clear(bmp);
        Graphics g(&bmp);
        g.SetTextRenderingHint(hint);
        g.DrawString(L"Sog", -1, &font, PointF(2, 2), &red);
        int blended = 0, inked = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                const ARGB c = At(bmp, x, y);
                inked += c == kRed ? 1 : 0;
                // Whatever is neither the pure text colour nor the pure background must be a mix
                // of the two.
                blended += (c != kRed && c != kWhite) ? 1 : 0;
            }
        EXPECT_GT(inked, 0);
        if (hint == TextRenderingHintSingleBitPerPixelGridFit) {
            EXPECT_EQ(blended, 0);
        } else {
            EXPECT_GT(blended, 0);
        }
    }
}

}  // namespace
