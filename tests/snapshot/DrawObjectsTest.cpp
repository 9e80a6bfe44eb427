// The snapshot's drawing objects on plain bitmaps: arrow geometry, the square drag,
// hit areas, the text box's editing, caret and measuring, and what a draw leaves in
// the pixels (shadow, marker, opacity).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "snapshot/DrawObjects.h"
#include "platform/ui/GdiPlusTestSupport.h"

using namespace dyvex::snapshot;
using namespace Gdiplus;

namespace {

class DrawObjectsTest : public dyvex::test::GdiPlusFixture {
protected:
    // The canvas is declared before the graphics that draws on it, because members are built in
    // the order of declaration.
    Bitmap canvas{300, 200};
    Graphics graphics{&canvas};

    // Opaque white, the 0xFFFFFFFF that the pixel checks take as untouched background.
    void Clear() { graphics.Clear(Color(255, 255, 255, 255)); }
    // The probe the editor uses: 10 by 10 around the mouse.
    bool Hit(CDrawObject& object, int x, int y) { return object.HitTest(x - 5, y - 5, 10, 10, &graphics); }
    // Red unshadowed 20-point text typed and ended, as the editor leaves it.
    void TypeRedText(CDrawText& text, const wchar_t* letters)
    {
        // With the shadow and the outline off, the letters are the only ink, so the tests can find
        // the text by looking for red pixels.
        text.SetShadow(false);
        text.SetPen(100, 0, 1);
        text.SetFont(L"Sans", 20);
        text.SetTextColor(RGB(255, 0, 0));
        text.SetOutline(false);
        for (const wchar_t* c = letters; *c; ++c)
            text.InsertChar(*c, &graphics);
        text.EndEditing();
    }
};

TEST(DrawObjectsMath, OpacityBecomesTruncatedAlpha)
{
    // 255 * 50 / 100 is 127.5 and becomes 127; 255 * 10 / 100 is 25.5 and becomes 25.
    EXPECT_EQ(AlphaFromOpacity(100), 255);
    EXPECT_EQ(AlphaFromOpacity(50), 127);
    EXPECT_EQ(AlphaFromOpacity(10), 25);
    // A COLORREF has red in its lowest byte, while the GDI+ value puts alpha first and then red,
    // green and blue. Alpha 127 is the 7F in front.
    EXPECT_EQ(ColorWithAlpha(127, RGB(1, 2, 3)).GetValue(), 0x7F010203u);
}

TEST(DrawObjectsMath, ArrowHeadWingsAndBase)
{
    struct Case {
        POINT start, end;
        float width;
        POINT wing1, wing2, base;
    };
    // Wings are 10 plus the pen width long, and coordinates lose their fraction. For width 1 the
    // wing reaches 11 * cos 30 = 9.53 back and 11 * sin 30 = 5.5 aside, so a tip at x 100 gives 90
    // and -5 or 5. Width 5 makes the length 15: 12.99 back gives 87, and 7.5 aside gives 7. In the
    // last case 55.5 and 44.5 become 55 and 44, and the base lies at their truncated middle, 49.
    const Case cases[] = {
        // Pointing right: wings 11 long at 30 degrees behind the tip.
        {{0, 0}, {100, 0}, 1.0f, {90, -5}, {90, 5}, {90, 0}},
        // Pointing down.
        {{0, 0}, {0, 100}, 1.0f, {5, 90}, {-5, 90}, {0, 90}},
        // A thicker pen lengthens the wings by its width.
        {{0, 0}, {100, 0}, 5.0f, {87, -7}, {87, 7}, {87, 0}},
        // Pointing left: the wings lie right of the tip.
        {{100, 50}, {0, 50}, 1.0f, {9, 55}, {9, 44}, {9, 49}},
    };
    for (const Case& c : cases) {
        const ArrowHead head = ComputeArrowHead(c.start, c.end, c.width);
        SCOPED_TRACE(std::to_string(c.end.x) + "," + std::to_string(c.end.y) + " w" + std::to_string(c.width));
        EXPECT_EQ(head.wing1.x, c.wing1.x);
        EXPECT_EQ(head.wing1.y, c.wing1.y);
        EXPECT_EQ(head.wing2.x, c.wing2.x);
        EXPECT_EQ(head.wing2.y, c.wing2.y);
        EXPECT_EQ(head.base.x, c.base.x);
        EXPECT_EQ(head.base.y, c.base.y);
    }
}

TEST(DrawObjectsMath, SquareKeepsTheDragDirectionAndTheShorterSide)
{
    struct Case {
        POINT start, end, expected;
    };
    // The shorter of the two distances is used on both axes, each with its own sign. From (10, 10)
    // to (60, 30) the distances are 50 and 20, so the end is (30, 30). From (0, 0) to (-20, 50)
    // they are -20 and 50, so the end is (-20, 20). A drag of no length stays where it is.
    const Case cases[] = {
        {{10, 10}, {60, 30}, {30, 30}},
        {{10, 10}, {30, 60}, {30, 30}},
        {{60, 60}, {10, 40}, {40, 40}},
        {{60, 60}, {40, 0}, {40, 40}},
        {{0, 0}, {-20, 50}, {-20, 20}},
        {{5, 5}, {5, 5}, {5, 5}},
    };
    for (const Case& c : cases) {
        const POINT p = SquareEnd(c.start, c.end);
        EXPECT_EQ(p.x, c.expected.x) << c.end.x << "," << c.end.y;
        EXPECT_EQ(p.y, c.expected.y) << c.end.x << "," << c.end.y;
    }
}

TEST_F(DrawObjectsTest, HitAreasOfEveryShape)
{
    CDrawLine line;
    line.SetPen(100, 0, 1);
    POINT a{0, 100}, b{200, 100};
    line.SetEnds(&a, &b);

    CDrawRect outlined;
    outlined.SetPen(100, 0, 1);
    POINT r1{60, 40}, r2{10, 10}; // dragged from bottom-right
    outlined.SetCorners(&r1, &r2, false);

    CDrawRect filled;
    filled.SetPen(100, 0, 1);
    filled.SetFill(true);
    // The same corners as the outlined rectangle, so the two differ only in the fill, and with it
    // in whether the middle is hit.
    filled.SetCorners(&r1, &r2, false);

    CDrawEllipse ellipse; // unfilled, yet hit inside
    ellipse.SetPen(100, 0, 1);
    // The corners come in the other order than for the rectangles. At (10, 10) the probe reaches
    // to (15, 15), where the ellipse equation gives 0.64 + 0.44 = 1.08, just outside the shape.
    ellipse.SetCorners(&r2, &r1, false);

    CDrawPolygon triangle;
    for (POINT p : {POINT{0, 0}, POINT{100, 0}, POINT{0, 100}})
        triangle.AddPoint(p);

    // The curve is hit anywhere in its bounds, here 0 to 100 across and 0 to 50 down. The probe at
    // (50, 20) is well away from the drawn line, which passes through (50, 50), and still hits.
    CDrawCurve curve;
    for (POINT p : {POINT{0, 0}, POINT{50, 50}, POINT{100, 0}})
        curve.AddPoint(p);

    struct Case {
        const char* what;
        CDrawObject* object;
        int x, y;
        bool hit;
    };
    // The probe reaches 5 pixels each way, and that decides the near cases. At y 104 it covers 99
    // to 109 and meets the line at 100; at y 108 it starts at 103 and misses. At x 14 it starts at
    // 9 and still meets the edge at 10.
    const Case cases[] = {
        {"line on it", &line, 50, 100, true},
        {"line within 5 px", &line, 50, 104, true},
        {"line beyond 5 px", &line, 50, 108, false},
        {"outline on the left edge", &outlined, 10, 25, true},
        {"outline 4 px inside", &outlined, 14, 25, true},
        {"outline middle", &outlined, 35, 25, false},
        {"filled middle", &filled, 35, 25, true},
        {"filled far outside", &filled, 100, 100, false},
        {"ellipse middle", &ellipse, 35, 25, true},
        {"ellipse outside its corner", &ellipse, 10, 10, false},
        {"triangle inside", &triangle, 20, 20, true},
        {"triangle beyond its long side", &triangle, 80, 80, false},
        {"curve within its bounds", &curve, 50, 20, true},
        {"curve below its bounds", &curve, 50, 70, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(*c.object, c.x, c.y), c.hit) << c.what;
}

TEST_F(DrawObjectsTest, TheOffsetMovesTheHitArea)
{
    CDrawRect filled;
    filled.SetPen(100, 0, 1);
    filled.SetFill(true);
    POINT a{0, 0}, b{20, 20};
    filled.SetCorners(&a, &b, false);
    // The rectangle now covers 100 to 120 across and 50 to 70 down, so its old place has to miss.
    filled.Offset(100, 50);
    EXPECT_FALSE(Hit(filled, 10, 10));
    EXPECT_TRUE(Hit(filled, 110, 60));
    // The same probe as the hit just before, so the missing graphics alone makes it fail.
    EXPECT_FALSE(filled.HitTest(105, 55, 10, 10, nullptr)) << "no graphics, no hit";
}

TEST_F(DrawObjectsTest, ListHitsTheOldestOfOverlappingObjectsAndDrawsWithoutMarkers)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(100, 100, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);

    CDrawList list;
    // Lies in the overlap of the two rectangles, which runs from 10 to 50 on both axes.
    RECT probe{20, 20, 30, 30};
    EXPECT_EQ(list.HitTest(&probe), nullptr) << "nothing drawn yet: no graphics";
    auto* older = new CDrawRect;
    auto* newer = new CDrawRect;
    POINT a{0, 0}, b{50, 50}, c{10, 10}, d{80, 80};
    older->SetFill(true);
    older->SetCorners(&a, &b, false);
    newer->SetFill(true);
    newer->SetCorners(&c, &d, false);
    for (CDrawRect* r : {older, newer}) {
        r->SetPen(100, 0, 1);
        r->SetFillColor(RGB(255, 0, 0));
        list.Add(r);
    }
    // Drawing comes before the hit tests, because the list has no graphics to test with until it
    // has drawn once.
    list.DrawAll(dc.GetSafeHdc());
    EXPECT_EQ(list.HitTest(&probe), older);
    // Beyond 50, where the older rectangle ends, but within the newer one, which reaches 80.
    RECT onlyNewer{60, 60, 70, 70};
    EXPECT_EQ(list.HitTest(&onlyNewer), newer);
    // The older object is deleted here and its pointer is no longer valid. The probe then finds
    // the one that lay over it.
    list.RemoveAndDelete(older);
    EXPECT_EQ(list.HitTest(&probe), newer);
    EXPECT_EQ(list.GetCount(), 1);
    // A bitmap cannot be deleted while it is selected into a device context. It is destroyed
    // before the context, being declared after it, so the old one goes back first.
    dc.SelectObject(old);
}

TEST_F(DrawObjectsTest, ShadowAndMarkerInThePixels)
{
    CDrawRect rect;
    rect.SetPen(100, RGB(0, 0, 255), 1);
    rect.SetFill(true);
    rect.SetFillColor(RGB(0, 0, 255));
    POINT a{20, 20}, b{60, 60};
    rect.SetCorners(&a, &b, false);

    rect.SetShadow(true);
    Clear();
    rect.Draw(&graphics);
    EXPECT_EQ(At(canvas, 40, 40), 0xFF0000FFu);
    // Right of and below the object, its grey copy shows through on white.
    const Color shadow(At(canvas, 62, 40));
    // Darker than the white background, with red equal to blue: that is grey, and not an edge of
    // the blue rectangle, which ends at 60.
    EXPECT_LT(shadow.GetR(), 255);
    EXPECT_EQ(shadow.GetR(), shadow.GetB());
    // Above the rectangle nothing is cast.
    EXPECT_EQ(At(canvas, 40, 10), 0xFFFFFFFFu);

    rect.SetShadow(false);
    Clear();
    rect.Draw(&graphics);
    EXPECT_EQ(At(canvas, 62, 40), 0xFFFFFFFFu);

    // The hover marker is drawn on screen and left out of an output.
    rect.SetSelected(true);
    Clear();
    rect.Draw(&graphics);
    int marked = 0;
    // The blue outline and fill have no green, so a pixel of the left edge with much green belongs
    // to the marker. The marker is dashed, so only some of the 41 rows count.
    for (int y = 20; y <= 60; ++y)
        marked += Color(At(canvas, 20, y)).GetG() > 150 ? 1 : 0;
    EXPECT_GT(marked, 5) << "the dashed marker along the left edge";
}

TEST_F(DrawObjectsTest, HalfOpacityBlendsOutlineAndFill)
{
    CDrawRect rect;
    rect.SetShadow(false);
    rect.SetPen(50, RGB(0, 0, 0), 1);
    rect.SetFill(true);
    rect.SetFillColor(RGB(0, 0, 0));
    POINT a{10, 10}, b{50, 50};
    rect.SetCorners(&a, &b, false);
    Clear();
    rect.Draw(&graphics);
    const Color inside(At(canvas, 30, 30));
    // Black at 50 percent has alpha 127, which leaves 255 - 127 = 128 of the white. The tolerance
    // of 2 allows for rounding in the blending.
    EXPECT_NEAR(inside.GetR(), 128, 2);
}

// ---- The text box ---------------------------------------------------------------------

struct TextCase {
    const char* what;
    // The steps pass no graphics, so the lines and the caret have to come out right without
    // measuring text.
    std::function<void(CDrawText&)> steps;
    std::vector<std::wstring> lines;
    POINT caret; // column, line
};

// A newline in the string is inserted like any other character and acts as Enter.
void Type(CDrawText& t, const wchar_t* s)
{
    for (; *s; ++s)
        t.InsertChar(*s, nullptr);
}

TEST(DrawTextEditing, KeysOnTheLinesAndTheCaret)
{
    const TextCase cases[] = {
        {"typing, Enter, typing", [](CDrawText& t) { Type(t, L"ab\nc"); }, {L"ab", L"c"}, {1, 1}},
        {"Backspace at a line start joins",
         [](CDrawText& t) {
             Type(t, L"ab\nc");
             t.CaretHome(nullptr);
             t.Backspace(nullptr);
         },
         {L"abc"},
         {2, 0}},
        {"Enter in an empty box", [](CDrawText& t) { t.InsertChar(L'\n', nullptr); }, {L"", L""}, {0, 1}},
        {"Backspace on the only empty line",
         [](CDrawText& t) {
             // The first Backspace leaves one empty line. The second removes that line too, so the
             // box has no lines at all.
             Type(t, L"x");
             t.Backspace(nullptr);
             t.Backspace(nullptr);
         },
         {},
         {0, 0}},
        {"Backspace on an empty line goes to the previous end",
         [](CDrawText& t) {
             Type(t, L"abc\n");
             t.Backspace(nullptr);
         },
         {L"abc"},
         {3, 0}},
        {"Enter splits at the caret",
         [](CDrawText& t) {
             // The caret goes from column 4 to column 2, so Enter leaves "ab" behind and takes
             // "cd" to the new line.
             Type(t, L"abcd");
             t.CaretLeft(nullptr);
             t.CaretLeft(nullptr);
             t.InsertChar(L'\n', nullptr);
         },
         {L"ab", L"cd"},
         {0, 1}},
        {"Delete at a line end pulls the next line up",
         [](CDrawText& t) {
             Type(t, L"ab\ncd");
             t.CaretUp(nullptr);
             t.CaretEnd(nullptr);
             t.DeleteChar(nullptr);
         },
         {L"abcd"},
         {2, 0}},
        {"Delete removes the character after the caret",
         [](CDrawText& t) {
             Type(t, L"abc");
             t.CaretHome(nullptr);
             t.DeleteChar(nullptr);
         },
         {L"bc"},
         {0, 0}},
        {"Delete on the last empty line",
         [](CDrawText& t) {
             // Nothing follows the caret, so Delete acts as Backspace would: the empty line goes
             // and the caret moves to the end of the line before.
             Type(t, L"ab\n");
             t.DeleteChar(nullptr);
         },
         {L"ab"},
         {2, 0}},
        {"Left at a line start wraps to the previous end",
         [](CDrawText& t) {
             Type(t, L"ab\nc");
             t.CaretHome(nullptr);
             t.CaretLeft(nullptr);
         },
         {L"ab", L"c"},
         {2, 0}},
        {"Right at a line end wraps to the next start",
         [](CDrawText& t) {
             Type(t, L"ab\nc");
             t.CaretUp(nullptr);
             t.CaretEnd(nullptr);
             t.CaretRight(nullptr);
         },
         {L"ab", L"c"},
         {0, 1}},
        {"Right at the very end stays",
         [](CDrawText& t) {
             Type(t, L"ab");
             t.CaretRight(nullptr);
         },
         {L"ab"},
         {2, 0}},
        {"Up limits the column to the shorter line",
         [](CDrawText& t) {
             // The caret is at column 3 of "bcd", and the line above has one character, so the
             // column becomes 1.
             Type(t, L"a\nbcd");
             t.CaretUp(nullptr);
         },
         {L"a", L"bcd"},
         {1, 0}},
        {"Down on the last line stays",
         [](CDrawText& t) {
             Type(t, L"ab");
             t.CaretDown(nullptr);
         },
         {L"ab"},
         {2, 0}},
        {"a tab is typed like any character", [](CDrawText& t) { Type(t, L"a\tb"); }, {L"a\tb"}, {3, 0}},
    };
    for (const TextCase& c : cases) {
        CDrawText text;
        c.steps(text);
        std::vector<std::wstring> lines;
        for (const CString& l : text.Lines())
            lines.emplace_back(l.GetString());
        EXPECT_EQ(lines, c.lines) << c.what;
        EXPECT_EQ(text.GetCaret().x, c.caret.x) << c.what;
        EXPECT_EQ(text.GetCaret().y, c.caret.y) << c.what;
        // Empty means no lines at all. Enter in an empty box leaves two lines without characters,
        // and that box does not count as empty.
        EXPECT_EQ(text.IsEmpty(), c.lines.empty()) << c.what;
    }
}

TEST_F(DrawObjectsTest, TextMeasuresAndPlacesTheCaret)
{
    CDrawText text;
    text.SetFont(L"Sans", 12);
    text.SetOrigin(10, 10);
    EXPECT_EQ(text.LinesHeight(0, &graphics), 0);
    // Without text the caret sits at the margin by the glyph top.
    text.UpdateCaretPixel(&graphics);
    const POINT empty = text.GetCaretPixel();
    EXPECT_GE(empty.x, text.GetMargin());

    // Goes through a wstring, because a loop over the literal itself would also insert its
    // terminating zero.
    for (wchar_t c : std::wstring(L"mmm"))
        text.InsertChar(c, &graphics);
    const int one = text.LinesHeight(1, &graphics);
    EXPECT_GT(one, 5);
    text.InsertChar(L'\n', &graphics);
    text.InsertChar(L'x', &graphics);
    EXPECT_GT(text.LinesHeight(2, &graphics), one);

    // The box holds the text with the margin round it, from the origin.
    const RECT box = text.TextBox(&graphics);
    const int wide = text.PrefixWidth(L"mmm", 3, &graphics);
    EXPECT_GT(wide, 10);
    EXPECT_GE(box.right - box.left, wide + 2 * text.GetMargin());
    EXPECT_LE(box.left, 10 + text.GetMargin());
    // Two lines are at least as high as twice the first, and the margins come on top of that.
    EXPECT_GT(box.bottom - box.top, 2 * one);

    // A click on the left half of the last "m" of the first line puts the caret before
    // it, on its right half after it.
    const int two = text.PrefixWidth(L"mmm", 2, &graphics);
    const int margin = text.GetMargin();
    // The last "m" is wide - two pixels across, so a quarter of that from either side falls
    // clearly into one half. The points are counted from the text's own corner, without the origin
    // (10, 10).
    text.SetCaretFromPoint({margin + two + (wide - two) / 4, margin + 1}, &graphics);
    EXPECT_EQ(text.GetCaret().x, 2);
    EXPECT_EQ(text.GetCaret().y, 0);
    text.SetCaretFromPoint({margin + wide - (wide - two) / 4, margin + 1}, &graphics);
    EXPECT_EQ(text.GetCaret().x, 3);
    // Far right of a line: its end; far below: the last line.
    text.SetCaretFromPoint({500, 500}, &graphics);
    EXPECT_EQ(text.GetCaret().x, 1);
    EXPECT_EQ(text.GetCaret().y, 1);
    // Left of the margin: the line start.
    text.SetCaretFromPoint({1, 1}, &graphics);
    EXPECT_EQ(text.GetCaret().x, 0);
    EXPECT_EQ(text.GetCaret().y, 0);

    // The caret pixel follows the columns.
    text.CaretEnd(&graphics);
    // From the click before, the caret stands on the first line, so End takes it to column 3. The
    // distance from column 0 must be exactly the measured width of "mmm".
    EXPECT_EQ(text.GetCaretPixel().x - text.CaretPixelFor(0, 0, &graphics).x, wide);

    // The text box is hit within the box, missed outside.
    EXPECT_TRUE(Hit(text, box.left + 2, box.top + 2));
    // Twenty pixels away is well out of reach of the probe's five.
    EXPECT_FALSE(Hit(text, box.right + 20, box.bottom + 20));
}

TEST_F(DrawObjectsTest, TextDrawsInkInsideItsBoxAndNothingBeforeItIsPlaced)
{
    CDrawText text;
    TypeRedText(text, L"MM");

    Clear();
    text.Draw(&graphics); // origin (-1, -1): not placed yet
    // Samples the corner where a text drawn at (-1, -1) would leave its ink.
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 100; x += 3)
            ASSERT_EQ(At(canvas, x, y), 0xFFFFFFFFu);

    text.SetOrigin(20, 20);
    Clear();
    text.Draw(&graphics);
    const RECT box = text.TextBox(&graphics);
    int red = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const Color c(At(canvas, x, y));
            // Smoothed letter edges blend into the white and gain green, so only strongly red
            // pixels count as ink.
            if (c.GetR() > 200 && c.GetG() < 80) {
                ++red;
                EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << "," << y;
            }
        }
    // Without this check a text that drew nothing would pass, since the test for the box runs only
    // on red pixels.
    EXPECT_GT(red, 20);
}

// The frame drawn round a text keeps the margin clear on every side of the ink: the
// last letter never touches the frame.
TEST_F(DrawObjectsTest, TheTextBoxKeepsItsMarginOnEverySideOfTheInk)
{
    CDrawText text;
    TypeRedText(text, L"Hello world");
    text.SetOrigin(20, 20);
    Clear();
    text.Draw(&graphics);
    // Starts inside out, so the first red pixel sets all four sides. The right and bottom are one
    // past the ink, as in any RECT: a single pixel at x 30 gives 30 and 31.
    RECT ink{300, 200, -1, -1};
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const Color c(At(canvas, x, y));
            if (c.GetR() > 200 && c.GetG() < 80) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
        }
    // Fails here if no red pixel was found, as the sides would still be at their starting values.
    ASSERT_GT(ink.right, ink.left);
    const RECT box = text.TextBox(&graphics);
    const int margin = text.GetMargin();
    const int left = ink.left - box.left, right = box.right - ink.right;
    EXPECT_GE(left, margin - 1);
    EXPECT_GE(right, margin - 1);
    // The gaps on the two sides must also match within 2 pixels, so a box that is too wide on one
    // side fails even though its margin is kept.
    EXPECT_LE(std::abs(left - right), 2) << "left " << left << ", right " << right;
    EXPECT_GE(ink.top - box.top, margin - 1);
}

} // namespace
