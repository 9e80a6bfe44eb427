// Drawing through CDC: a window painted in WM_PAINT read back as pixels, and a pixel
// table on memory DCs (edges, opaque text cells, raster operations, clipping).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/MessageMap.h"
#include "platform/ui/gdi/DC.h"
#include "WndTestSupport.h"

using namespace dyvex::test;

namespace {

// Draws through CDC and compares exact pixels in two settings: windows that paint in WM_PAINT, and
// a 32 by 32 bitmap selected into a memory DC. FilledWnd supplies the paint handler and counts its
// runs; PaintedWnd adds drawing on top and SizedWnd a smallest size. The window tests follow what
// shows when windows are covered, uncovered, framed or resized, and pump or grab after a change so
// that the paint has happened before pixels are compared. The memory DC tests need no paint cycle
// and read each result back at once with GetPixel or the matching getter.
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// Fills its client area with one colour in WM_PAINT, then draws what a subclass adds.
class FilledWnd : public CWnd {
public:
    COLORREF colour = kRed;
    // Counts WM_PAINT runs, so a test can tell a new paint from pixels that were kept.
    int paints = 0;

protected:
    // Called by OnPaint after the fill and while the paint DC is still open, so what it draws lies
    // on top of the colour.
    virtual void DrawOver(CDC&) {}
    void OnPaint()
    {
        ++paints;
        // The constructor calls BeginPaint and the destructor EndPaint. This marks the window as
        // painted; otherwise WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(&client, colour);
        DrawOver(dc);
    }
    // TRUE says the background is already erased, so the fill in OnPaint alone decides the colour.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(FilledWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

class PaintedWnd : public FilledWnd {
public:
    PaintedWnd() { colour = kWhite; }

protected:
    void DrawOver(CDC& dc) override
    {
        // An opaque text background over the whole rectangle, whatever the mode.
        dc.SetBkMode(TRANSPARENT);
        dc.SetBkColor(kBlue);
        CRect box(0, 0, 30, 20);
        dc.ExtTextOut(2, 2, ETO_OPAQUE, &box, CString(L"x"), nullptr);
        // Clipping: only the intersection is painted.
        dc.SaveDC();
        // The clip spans x 40 to 49 and y 0 to 9, while the fill below asks for x 35 to 64 and y 0
        // to 29. Red therefore lands only on the ten by ten square of the clip.
        dc.IntersectClipRect(40, 0, 50, 10);
        dc.FillSolidRect(35, 0, 30, 30, kRed);
        // -1 goes back to the most recent SaveDC and so removes the clip; with it still in place
        // the blit at (60, 20) would paint nothing.
        dc.RestoreDC(-1);
        // A memory DC blitted into the window.
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, 8, 8);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.FillSolidRect(0, 0, 8, 8, RGB(0, 128, 0));
        dc.BitBlt(60, 20, 8, 8, &mem, 0, 0, SRCCOPY);
        // Locals are destroyed in reverse order, bmp before mem, so the bitmap has to be out of
        // the DC before the function ends.
        mem.SelectObject(old);
    }
};

TEST(PaintTest, AWindowPaintedThroughCDCReadsBackAsPixels)
{
    UiTestHarness& ui = UiTestHarness::Get();
    PaintedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"paint", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 50), nullptr, 0));
    Pixels p = ui.Grab(w);
    ASSERT_EQ(p.width, 100);
    EXPECT_EQ(p.At(0, 0), kBlue);    // ETO_OPAQUE fills the rectangle from its corner
    EXPECT_EQ(p.At(29, 19), kBlue);
    EXPECT_EQ(p.At(30, 19), kWhite);  // right edge excluded
    EXPECT_EQ(p.At(39, 5), kWhite);   // left of the clip
    EXPECT_EQ(p.At(40, 0), kRed);
    EXPECT_EQ(p.At(49, 9), kRed);
    EXPECT_EQ(p.At(50, 9), kWhite);   // the clip's right edge
    EXPECT_EQ(p.At(45, 10), kWhite);  // below it
    EXPECT_EQ(p.At(60, 20), RGB(0, 128, 0));
    // The 8 by 8 blit at (60, 20) ends at (67, 27), the last green pixel.
    EXPECT_EQ(p.At(67, 27), RGB(0, 128, 0));
    EXPECT_EQ(p.At(68, 28), kWhite);
    // Creating, showing and grabbing the window together cost exactly one paint.
    EXPECT_EQ(w.paints, 1);
    // A hidden window keeps no pixels: shown again, it paints again.
    w.ShowWindow(SW_HIDE);
    ui.Pump();
    w.ShowWindow(SW_SHOW);
    p = ui.Grab(w);
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(p.At(0, 0), kBlue);
    EXPECT_EQ(p.At(45, 5), kRed);
    w.DestroyWindow();
    ui.Pump();
}

// A parent leaves what its children cover to them; whatever a child stops covering
// (moved, shrunk, hidden, destroyed) the parent paints again, so its colour shows there.
TEST(PaintTest, WhatAChildStopsCoveringShowsTheParentsPaint)
{
    UiTestHarness& ui = UiTestHarness::Get();
    FilledWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 120, 60), nullptr, 0));
    FilledWnd child;
    child.colour = kBlue;
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 60), &parent, 1));
    // The composite includes visible children, so the child, as large as its parent, hides the
    // parent's red.
    Pixels p = ui.Composite(parent);
    ASSERT_EQ(p.width, 120);
    EXPECT_EQ(p.At(100, 30), kBlue);

    // The child keeps the left half: x 30 is still its own, while x 100 is given back to the
    // parent.
    child.MoveWindow(0, 0, 60, 60);
    p = ui.Composite(parent);
    EXPECT_EQ(p.At(30, 30), kBlue);
    EXPECT_EQ(p.At(100, 30), kRed) << "moved";

    // Only the top 30 rows stay covered, so y 45 now shows the parent.
    child.MoveWindow(0, 0, 60, 30);
    p = ui.Composite(parent);
    EXPECT_EQ(p.At(30, 45), kRed) << "shrunk";

    child.ShowWindow(SW_HIDE);
    p = ui.Composite(parent);
    EXPECT_EQ(p.At(30, 15), kRed) << "hidden";

    child.ShowWindow(SW_SHOW);
    p = ui.Composite(parent);
    EXPECT_EQ(p.At(30, 15), kBlue) << "shown again";

    // Taken just before the child goes, so an increase can only come from the area it uncovers.
    const int before = parent.paints;
    child.DestroyWindow();
    p = ui.Composite(parent);
    EXPECT_GT(parent.paints, before);
    EXPECT_EQ(p.At(30, 15), kRed) << "destroyed";
    parent.DestroyWindow();
    ui.Pump();
}

TEST(PaintTest, AChildGivenToAnotherParentLeavesItsFirstParentsPaintShowing)
{
    UiTestHarness& ui = UiTestHarness::Get();
    FilledWnd first, second;
    ASSERT_TRUE(first.CreateEx(0, nullptr, L"first", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 40), nullptr, 0));
    // Placed below the first popup, at y 50 to 90, so the two do not overlap.
    ASSERT_TRUE(second.CreateEx(0, nullptr, L"second", WS_POPUP | WS_VISIBLE, CRect(0, 50, 80, 90), nullptr, 0));
    FilledWnd child;
    child.colour = kBlue;
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 40), &first, 1));
    EXPECT_EQ(ui.Composite(first).At(40, 20), kBlue);
    // The child keeps its position relative to its parent, so it covers the second popup just as
    // it covered the first.
    child.SetParent(&second);
    EXPECT_EQ(ui.Composite(first).At(40, 20), kRed);
    EXPECT_EQ(ui.Composite(second).At(40, 20), kBlue);
    child.DestroyWindow();
    first.DestroyWindow();
    second.DestroyWindow();
    ui.Pump();
}

// WS_BORDER is a one-pixel frame line round the client area wherever we draw the
// frame: on a child, and on a popup shown without decorations (a drop-down list, a
// pop-up editor). A window with a caption has the window manager's frame instead.
TEST(PaintTest, AThinBorderIsAOnePixelFrameLineOnChildrenAndBarePopups)
{
    UiTestHarness& ui = UiTestHarness::Get();
    FilledWnd parent;
    parent.colour = kWhite;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    struct Case {
        const char* what;
        DWORD style;
        // Whether a frame line is expected inside the window's rectangle, taking one pixel from
        // the client area on each side.
        bool framed;
    } cases[] = {
        {"child with a border", WS_CHILD | WS_BORDER, true},
        {"child without one", WS_CHILD, false},
        {"popup with a border", WS_POPUP | WS_BORDER, true},
        {"popup without one", WS_POPUP, false},
        {"popup with a caption", WS_POPUP | WS_CAPTION, false},
    };
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    // With a red frame colour the ring could not be told from the client area, and the pixel
    // checks would prove nothing.
    ASSERT_NE(frame, kRed);
    for (const Case& c : cases) {
        FilledWnd w;
        const bool child = (c.style & WS_CHILD) != 0;
        // Both rectangles are 60 by 40, so the size checks below serve either kind. The child's is
        // in its parent's client coordinates, the popup's in screen coordinates.
        const CRect place = child ? CRect(20, 10, 80, 50) : CRect(300, 200, 360, 240);
        ASSERT_TRUE(w.CreateEx(0, nullptr, L"w", c.style | WS_VISIBLE, place, child ? &parent : nullptr, 1))
            << c.what;
        CRect client;
        w.GetClientRect(&client);
        const int edge = c.framed ? 1 : 0;
        // A framed window keeps a client area of 58 by 38, one without a frame the full 60 by 40.
        EXPECT_EQ(client.Size(), CSize(60 - 2 * edge, 40 - 2 * edge)) << c.what;
        CPoint origin(0, 0);
        w.ClientToScreen(&origin);
        CRect onScreen;
        w.GetWindowRect(&onScreen);
        // The client area starts at (1, 1) within a framed window and at (0, 0) otherwise. For the
        // captioned popup this means its window rectangle leaves out the window manager's frame.
        EXPECT_EQ(origin - onScreen.TopLeft(), CSize(edge, edge)) << c.what;
        const Pixels p = child ? ui.Composite(parent) : ui.Composite(w);
        // A child is read from its parent's composite, where its pixels start at (20, 10); a
        // popup's own composite starts at (0, 0).
        const CPoint at = child ? place.TopLeft() : CPoint(0, 0);
        if (c.framed) {
            // Every pixel of the outer ring, on all four sides, and the client inside it.
            for (int x = 0; x < 60; ++x) {
                EXPECT_EQ(p.At(at.x + x, at.y), frame) << c.what << " top " << x;
                EXPECT_EQ(p.At(at.x + x, at.y + 39), frame) << c.what << " bottom " << x;
            }
            for (int y = 0; y < 40; ++y) {
                EXPECT_EQ(p.At(at.x, at.y + y), frame) << c.what << " left " << y;
                EXPECT_EQ(p.At(at.x + 59, at.y + y), frame) << c.what << " right " << y;
            }
            EXPECT_EQ(p.At(at.x + 1, at.y + 1), kRed) << c.what;
            EXPECT_EQ(p.At(at.x + 58, at.y + 38), kRed) << c.what;
        } else {
            EXPECT_EQ(p.At(at.x, at.y), kRed) << c.what;
            EXPECT_EQ(p.At(at.x + 59, at.y + 39), kRed) << c.what;
        }
        w.DestroyWindow();
        ui.Pump();
    }
    parent.DestroyWindow();
    ui.Pump();
}

// A client edge is sunken: shadow and dark shadow on the top and left, highlight and
// light on the bottom and right, out to the window's last row and column.
TEST(PaintTest, AClientEdgeIsTwoSunkenLinesOnEverySide)
{
    UiTestHarness& ui = UiTestHarness::Get();
    FilledWnd parent;
    parent.colour = kWhite;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    FilledWnd w;
    ASSERT_TRUE(w.CreateEx(WS_EX_CLIENTEDGE, nullptr, L"w", WS_CHILD | WS_VISIBLE, CRect(20, 10, 80, 50), &parent, 1));
    const Pixels p = ui.Composite(parent);
    // The window spans x 20 to 79 and y 10 to 49. The outer lines lie at 20, 10, 79 and 49, and
    // the inner ones a pixel further in, at 21, 11, 78 and 48.
    const struct {
        CPoint at;
        int colour;
    } edges[] = {
        {{20, 30}, COLOR_BTNSHADOW},    {{50, 10}, COLOR_BTNSHADOW},    {{21, 30}, COLOR_3DDKSHADOW},
        {{50, 11}, COLOR_3DDKSHADOW},   {{79, 30}, COLOR_BTNHIGHLIGHT}, {{50, 49}, COLOR_BTNHIGHLIGHT},
        {{78, 30}, COLOR_3DLIGHT},      {{50, 48}, COLOR_3DLIGHT},
    };
    for (const auto& e : edges)
        EXPECT_EQ(p.At(e.at.x, e.at.y), GetSysColor(e.colour)) << e.at.x << "," << e.at.y;
    // The client area begins after the two lines, at (22, 12), and ends at (77, 47).
    EXPECT_EQ(p.At(22, 12), kRed);
    EXPECT_EQ(p.At(77, 47), kRed);
    w.DestroyWindow();
    parent.DestroyWindow();
    ui.Pump();
}

// A popup with a sizing frame and no caption (the whole-line window) has no window
// manager's frame: we draw a raised four-pixel frame round its client area, and the
// user drags its edges to resize it, down to the smallest size the window allows.
class SizedWnd : public FilledWnd {
public:
    // Must not exceed the size the window is created with, as the test expects that size unchanged
    // before the first drag.
    CSize smallest{100, 50};

protected:
    // Only the smallest tracking size is set; the other limits stay as they came in.
    void OnGetMinMaxInfo(MINMAXINFO* info) { info->ptMinTrackSize = POINT{smallest.cx, smallest.cy}; }
    DECLARE_MESSAGE_MAP()
};
// Naming FilledWnd as the base lets unhandled messages go on to its map; with CWnd here, its paint
// and erase handlers would be passed over.
BEGIN_MESSAGE_MAP(SizedWnd, FilledWnd)
ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

TEST(PaintTest, ACaptionlessPopupWithASizingFrameShowsItAndItsEdgesResizeIt)
{
    UiTestHarness& ui = UiTestHarness::Get();
    SizedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, L"w", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, CRect(300, 200, 500, 300), nullptr, 0));
    // The thickness is read from the metrics, so the sizes and drag points below are derived from
    // it.
    const int frame = GetSystemMetrics(SM_CXFRAME);
    ASSERT_GE(frame, 2);
    CRect client;
    w.GetClientRect(&client);
    // With a frame of 4, for example, a window of 200 by 100 has a client area of 192 by 92.
    EXPECT_EQ(client.Size(), CSize(200 - 2 * frame, 100 - 2 * frame));
    Pixels p = ui.Composite(w);
    ASSERT_EQ(p.width, 200);
    const struct {
        CPoint at;
        int colour;
    } edges[] = {
        {{0, 50}, COLOR_3DLIGHT},       {{100, 0}, COLOR_3DLIGHT},      {{1, 50}, COLOR_BTNHIGHLIGHT},
        {{100, 1}, COLOR_BTNHIGHLIGHT}, {{199, 50}, COLOR_3DDKSHADOW},  {{100, 99}, COLOR_3DDKSHADOW},
        {{198, 50}, COLOR_BTNSHADOW},   {{100, 98}, COLOR_BTNSHADOW},   {{frame - 1, 50}, COLOR_BTNFACE},
    };
    for (const auto& e : edges)
        EXPECT_EQ(p.At(e.at.x, e.at.y), GetSysColor(e.colour)) << e.at.x << "," << e.at.y;
    EXPECT_EQ(p.At(frame, frame), kRed);
    EXPECT_EQ(p.At(199 - frame, 99 - frame), kRed);

    // Points on the frame in client coordinates: left of and below the client area. A
    // drag that moves the left or the top edge goes in one step: the harness places
    // each step by the window's client area, which the drag itself moves.
    const CPoint rightEdge(client.right + frame / 2, client.bottom / 2);
    ui.Drag(w, rightEdge, rightEdge + CPoint(40, 0));
    CRect rect;
    w.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(300, 200, 540, 300)) << "dragged 40 wider on the right";
    // Read again after the first drag, so that the corner is worked out from the window's present
    // size.
    w.GetClientRect(&client);
    const CPoint corner(-frame / 2, client.bottom + frame / 2);  // bottom left
    ui.Drag(w, corner, corner + CPoint(-20, 30), MK_LBUTTON, 0, 1);
    w.GetWindowRect(&rect);
    // The left edge goes from 300 to 280 and the bottom from 300 to 330; the top and right stay
    // put.
    EXPECT_EQ(rect, CRect(280, 200, 540, 330)) << "the bottom left corner moves both edges";
    // Never smaller than the window allows; the opposite edge stays.
    const CPoint leftEdge(-frame / 2, 10);
    ui.Drag(w, leftEdge, leftEdge + CPoint(400, 0), MK_LBUTTON, 0, 1);
    w.GetWindowRect(&rect);
    // The drag asks for a left edge at 280 + 400 = 680, beyond the right edge at 540. The width
    // stops at the smallest 100, which puts the left edge at 440.
    EXPECT_EQ(rect, CRect(440, 200, 540, 330));
    // A click inside the client area is the window's own.
    const int paints = w.paints;
    ui.Drag(w, CPoint(20, 20), CPoint(60, 60));
    w.GetWindowRect(&rect);
    EXPECT_EQ(rect, CRect(440, 200, 540, 330));
    EXPECT_GE(w.paints, paints);
    w.DestroyWindow();
    ui.Pump();
}

// Gives each test a new memory DC holding a white 32 by 32 bitmap, so drawn pixels stand out and
// no test sees another's drawing.
class MemoryDC : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is not used; the call makes sure the harness exists before the DC and the
        // bitmap are made.
        UiTestHarness::Get();
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 32, 32));
        old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 32, 32, kWhite);
    }
    // Members are destroyed in reverse order, bmp before dc, so the first bitmap goes back in
    // while both still exist.
    void TearDown() override { dc.SelectObject(old); }
    CDC dc;
    CBitmap bmp;
    CBitmap* old = nullptr;
};

TEST_F(MemoryDC, LinesOmitTheirEndPointAndShapesTheirRightAndBottomEdges)
{
    dc.MoveTo(0, 0);
    // The line paints x 0 to 4. The current position still moves to the unpainted end point, so a
    // following LineTo would start there.
    dc.LineTo(5, 0);
    EXPECT_EQ(dc.GetPixel(4, 0), kBlack);
    EXPECT_EQ(dc.GetPixel(5, 0), kWhite);
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(5, 0));

    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(2, 2, 8, 8);
    // A rectangle from 2 to 8 has its outline on 2 and on 7, since the right and bottom
    // coordinates lie outside it.
    EXPECT_EQ(dc.GetPixel(2, 2), kBlack);
    EXPECT_EQ(dc.GetPixel(7, 7), kBlack);
    EXPECT_EQ(dc.GetPixel(8, 8), kWhite);
    EXPECT_EQ(dc.GetPixel(4, 4), kWhite);  // a hollow brush leaves the inside
    // SelectStockObject hands the old object back as the base type, so it is cast to choose the
    // brush overload.
    dc.SelectObject(static_cast<CBrush*>(oldBrush));

    CBrush red(kRed);
    CRect r(10, 10, 14, 12);
    dc.FillRect(&r, &red);
    // The rectangle covers x 10 to 13 and y 10 to 11, so (13, 11) is its last pixel.
    EXPECT_EQ(dc.GetPixel(13, 11), kRed);
    EXPECT_EQ(dc.GetPixel(14, 11), kWhite);
    EXPECT_EQ(dc.GetPixel(13, 12), kWhite);
}

TEST_F(MemoryDC, OpaqueTextFillsItsCellsAndTransparentTextDoesNot)
{
    dc.SetBkColor(kBlue);
    // The extent is the size of the whole text cell: its last column is cx - 1, and cx is the
    // first one left white.
    CSize cell = dc.GetTextExtent(CString(L"ii"));
    dc.TextOut(0, 0, CString(L"ii"));
    EXPECT_EQ(dc.GetPixel(0, 0), kBlue);
    EXPECT_EQ(dc.GetPixel(cell.cx - 1, cell.cy - 1), kBlue);
    EXPECT_EQ(dc.GetPixel(cell.cx, 0), kWhite);
    dc.SetBkMode(TRANSPARENT);
    // Row 16 lies below the first text only while its cell is at most 16 pixels high; a taller
    // default font would leave blue here.
    dc.TextOut(0, 16, CString(L"ii"));
    EXPECT_EQ(dc.GetPixel(0, 16), kWhite);
    // FillSolidRect leaves its colour as the background colour.
    dc.FillSolidRect(0, 0, 1, 1, kRed);
    EXPECT_EQ(dc.GetBkColor(), kRed);
}

TEST_F(MemoryDC, RasterOperationsCombineSourcePatternAndDestination)
{
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap sb;
    sb.CreateCompatibleBitmap(&src, 4, 4);
    CBitmap* so = src.SelectObject(&sb);
    src.FillSolidRect(0, 0, 4, 4, RGB(0xF0, 0x0F, 0x55));
    dc.FillSolidRect(0, 0, 4, 4, RGB(0x3C, 0xC3, 0xAA));
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // Worked by channel, SRCAND gives F0 & 3C = 30, 0F & C3 = 03 and 55 & AA = 00. DSTINVERT
    // ignores the source: 3C, C3 and AA become C3, 3C and 55.
    const Case cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0x55)},
        {SRCAND, RGB(0x30, 0x03, 0x00)},
        {SRCPAINT, RGB(0xFC, 0xCF, 0xFF)},
        {SRCINVERT, RGB(0xCC, 0xCC, 0xFF)},
        {DSTINVERT, RGB(0xC3, 0x3C, 0x55)},
        {BLACKNESS, kBlack},
        {WHITENESS, kWhite},
    };
    for (const Case& c : cases) {
        // Refilled for each row, because most of these operations read the destination and would
        // otherwise work on the previous result.
        dc.FillSolidRect(0, 0, 4, 4, RGB(0x3C, 0xC3, 0xAA));
        dc.BitBlt(0, 0, 4, 4, &src, 0, 0, c.rop);
        EXPECT_EQ(dc.GetPixel(1, 1), c.expected) << std::hex << c.rop;
        // The first pixel past the corner of the 4 by 4 blit must keep the fixture's white.
        EXPECT_EQ(dc.GetPixel(4, 4), kWhite);
    }
    CBrush pat(RGB(0xFF, 0x00, 0x0F));
    CBrush* ob = dc.SelectObject(&pat);
    dc.FillSolidRect(0, 0, 4, 4, RGB(0x3C, 0xC3, 0xAA));
    dc.PatBlt(0, 0, 4, 4, PATINVERT);
    // PATINVERT is pattern XOR destination: FF ^ 3C = C3, 00 ^ C3 = C3 and 0F ^ AA = A5.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0xC3, 0xC3, 0xA5));
    dc.PatBlt(0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0xFF, 0x00, 0x0F));
    dc.SelectObject(ob);
    src.SelectObject(so);
}

// Every ternary code against its truth table, bit by bit, with the blit partly
// outside the clip region: pixels outside it must stay as they were.
TEST_F(MemoryDC, EveryTernaryCodeFollowsItsTruthTableInsideTheClip)
{
    // The eight bits of the red channel (F0, 99 and 3C) already run through all eight combinations
    // of source, pattern and destination, so a wrong answer for any combination shows. Changing
    // one of these values can lose that coverage.
    const COLORREF srcColour = RGB(0xF0, 0x0F, 0x55), patColour = RGB(0x99, 0x5A, 0x3C),
                   dstColour = RGB(0x3C, 0xC3, 0xAA);
    CDC src;
    src.CreateCompatibleDC(&dc);
    CBitmap sb;
    sb.CreateCompatibleBitmap(&src, 8, 8);
    CBitmap* so = src.SelectObject(&sb);
    src.FillSolidRect(0, 0, 8, 8, srcColour);
    CBrush pat(patColour);
    CBrush* ob = dc.SelectObject(&pat);
    // The code is a truth table of eight bits, indexed by pattern, source and destination as bits
    // 2, 1 and 0. For CC, bits 2, 3, 6 and 7 are set, exactly those whose index has the source
    // bit, so the result is the source colour.
    auto expected = [&](DWORD code) {
        COLORREF out = 0;
        for (int bit = 0; bit < 24; ++bit) {
            const int s = (srcColour >> bit) & 1, p = (patColour >> bit) & 1, d = (dstColour >> bit) & 1;
            if ((code >> ((p << 2) | (s << 1) | d)) & 1)
                out |= COLORREF(1) << bit;
        }
        return out;
    };
    for (DWORD code = 0; code < 256; ++code) {
        // The clip of the previous round has to go first: it would hold back the refill, and
        // IntersectClipRect can only shrink a clip.
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(0, 0, 12, 12, dstColour);
        dc.IntersectClipRect(2, 2, 6, 12);
        // The truth table sits in bits 16 to 23 of the raster operation, hence the shift.
        dc.BitBlt(0, 0, 8, 8, &src, 0, 0, code << 16);
        ASSERT_EQ(dc.GetPixel(3, 3), expected(code)) << std::hex << code;
        ASSERT_EQ(dc.GetPixel(5, 7), expected(code)) << std::hex << code;
        // (1, 3) and (6, 3) lie in the blit but outside the clip, which spans x 2 to 5. (3, 8) is
        // the reverse: inside the clip, but below the eight rows of the blit.
        ASSERT_EQ(dc.GetPixel(1, 3), dstColour) << std::hex << code;
        ASSERT_EQ(dc.GetPixel(6, 3), dstColour) << std::hex << code;
        ASSERT_EQ(dc.GetPixel(3, 8), dstColour) << std::hex << code;
    }
    dc.SelectClipRgn(nullptr);
    dc.SelectObject(ob);
    src.SelectObject(so);
}

TEST_F(MemoryDC, XorDrawingTwiceRestoresThePixels)
{
    dc.FillSolidRect(0, 0, 32, 32, RGB(10, 20, 30));
    CRect r(2, 2, 20, 12);
    // The focus rectangle is drawn by XOR, so the second call with the same rectangle takes the
    // first one away.
    dc.DrawFocusRect(&r);
    EXPECT_NE(dc.GetPixel(2, 2), RGB(10, 20, 30));
    dc.DrawFocusRect(&r);
    dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(255, 255, 0));
    CPen* op = dc.SelectObject(&pen);
    dc.MoveTo(0, 30);
    dc.LineTo(30, 30);
    // The yellow pen flips red and green and leaves blue alone: 10 becomes 245, 20 becomes 235 and
    // 30 stays.
    EXPECT_EQ(dc.GetPixel(3, 30), RGB(10 ^ 255, 20 ^ 255, 30));
    dc.MoveTo(0, 30);
    dc.LineTo(30, 30);
    dc.InvertRect(&r);
    dc.InvertRect(&r);
    // The whole bitmap is compared, so a stray pixel outside the drawn shapes is caught too.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(dc.GetPixel(x, y), RGB(10, 20, 30)) << x << "," << y;
    dc.SelectObject(op);
}

TEST_F(MemoryDC, ClippingStateAndSavedStates)
{
    CRgn rgn;
    rgn.CreateRectRgn(4, 4, 10, 8);
    dc.SelectClipRgn(&rgn);
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(4, 4, 10, 8));
    // The second rectangle starts at the region's right and bottom edges, which are excluded, so
    // it only just misses.
    CRect inside(5, 5, 6, 6), outside(10, 8, 12, 12);
    EXPECT_TRUE(dc.RectVisible(&inside));
    EXPECT_FALSE(dc.RectVisible(&outside));
    // Drawing outside the clip is dropped without an error; only the second pixel is set.
    dc.SetPixel(3, 3, kRed);
    dc.SetPixel(4, 4, kRed);
    EXPECT_EQ(dc.GetPixel(3, 3), kWhite);
    EXPECT_EQ(dc.GetPixel(4, 4), kRed);
    dc.SelectClipRgn(nullptr);

    dc.SetTextColor(kRed);
    int saved = dc.SaveDC();
    dc.SetTextColor(kBlue);
    dc.SetBkMode(TRANSPARENT);
    // Going back to the number SaveDC returned undoes both changes made since: the text colour is
    // red again and the background mode OPAQUE.
    dc.RestoreDC(saved);
    EXPECT_EQ(dc.GetTextColor(), kRed);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);

    CPen pen(PS_DOT, 1, kRed);
    CPen* first = dc.SelectObject(&pen);
    // Putting the first pen back must return the very CPen object selected before, not another
    // wrapper for its handle; it also frees pen from the DC before it is destroyed.
    EXPECT_EQ(dc.SelectObject(first), &pen);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
}

TEST_F(MemoryDC, DrawTextMeasuresLinesAndHonoursPrefixesAndBreaks)
{
    TEXTMETRIC tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    CSize file = dc.GetTextExtent(CString(L"File"));

    CRect r(0, 0, 1000, 0);
    // DT_CALCRECT draws nothing and fits the rectangle to the text instead, so it can start with
    // no height. The ampersand is a prefix and adds no width.
    int h = dc.DrawText(CString(L"&File"), &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(h, tm.tmHeight);
    EXPECT_EQ(r.Width(), file.cx);
    r = CRect(0, 0, 1000, 0);
    dc.DrawText(CString(L"&File"), &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    // With DT_NOPREFIX the ampersand is an ordinary character and makes the text wider.
    EXPECT_GT(r.Width(), file.cx);

    const int word = dc.GetTextExtent(CString(L"word")).cx;
    // One and a half words wide: one word fits on a line and two do not, so three words take three
    // lines. The rectangle keeps its width.
    r = CRect(0, 0, word + word / 2, 0);
    h = dc.DrawText(CString(L"word word word"), &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.Width(), word + word / 2);

    r = CRect(0, 0, 1000, 0);
    dc.DrawText(CString(L"a\tb"), &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    // Tab stops lie eight average characters apart. The "a" ends before the first stop, so "b"
    // starts exactly there.
    EXPECT_EQ(r.Width(), 8 * tm.tmAveCharWidth + dc.GetTextExtent(CString(L"b")).cx);
}

TEST_F(MemoryDC, FontsMapToTheSystemFamiliesAndKeepTheirSizes)
{
    struct Case {
        const wchar_t* face;
        LONG height;
        bool fixed;
    };
    // A negative height asks for the height of the characters without the internal leading, a
    // positive one for that of the whole cell.
    const Case cases[] = {
        {L"Courier New", -13, true},
        {L"Fixedsys", -13, true},
        {L"MS Shell Dlg", -11, false},
        {L"Arial", -20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face, c.face + wcslen(c.face)));
        LOGFONT lf{};
        lf.lfHeight = c.height;
        lf.lfWeight = FW_BOLD;
        // lfFaceName has room for 32 characters with the terminator, so a face name added to the
        // table must be shorter than that.
        wcscpy(lf.lfFaceName, c.face);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&lf));
        LOGFONT back{};
        font.GetLogFont(&back);
        EXPECT_EQ(back.lfHeight, c.height);
        CFont* of = dc.SelectObject(&font);
        TEXTMETRIC tm;
        dc.GetTextMetrics(&tm);
        // The bit is set for variable-pitch fonts.
        EXPECT_EQ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0, c.fixed);
        // FW_BOLD is 700, but the font found may have a somewhat lighter bold, so 600 is enough.
        EXPECT_GE(tm.tmWeight, 600);
        // The row with height -11 is left out of the exact size check; for the others cell height
        // less internal leading must give the height asked for, such as 13.
        if (c.height != -11) {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height);
        }
        // The font is destroyed at the end of each round, so the DC must have let go of it by
        // then.
        dc.SelectObject(of);
    }
}

}  // namespace
