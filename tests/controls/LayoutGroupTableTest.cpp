// The geometry of the layout tables, headless: tables as the frames write them, with
// the rectangle of every item written out for small, usual and large client areas.
#include <gtest/gtest.h>

#include <map>

#include "controls/LayoutGroupTable.h"
#include "controls/Printers.h"

namespace {

// A row with the fields a table sets; everything else as the row's defaults.
struct RowBuilder {
    TLayoutRow row;
    RowBuilder& Id(int item) { return row.itemId = item, *this; }
    RowBuilder& Control(int id) { return row.controlId = id, row.kind = kLayoutControl, *this; }
    RowBuilder& Box(int kind, int children) { return row.kind = kind, row.childCount = children, *this; }
    RowBuilder& Children(int n) { return row.childCount = n, *this; }
    RowBuilder& Order(int key) { return row.order = key, *this; }
    RowBuilder& Pos(int refX, int refY, int modeX, int modeY, int alignX, int alignY, int posX, int posY)
    {
        row.positionRef[0] = refX, row.positionRef[1] = refY;
        row.positionMode[0] = modeX, row.positionMode[1] = modeY;
        row.alignment[0] = alignX, row.alignment[1] = alignY;
        row.position[0] = posX, row.position[1] = posY;
        return *this;
    }
    // At the free area's top-left corner, growing right and down.
    RowBuilder& AtFreeTopLeft() { return Pos(2, 2, 2, 2, 1, 4, 1, 1); }
    RowBuilder& Size(int refX, int refY, int w, int h)
    {
        row.sizeRef[0] = refX, row.sizeRef[1] = refY;
        row.size[0] = w, row.size[1] = h;
        return *this;
    }
    RowBuilder& Min(int w, int h) { return row.minSize[0] = w, row.minSize[1] = h, *this; }
    RowBuilder& Max(int w, int h) { return row.maxSize[0] = w, row.maxSize[1] = h, *this; }
    RowBuilder& Margins(int l, int t, int r, int b)
    {
        row.margins[0] = l, row.margins[1] = t, row.margins[2] = r, row.margins[3] = b;
        return *this;
    }
    RowBuilder& Inset(int in) { return row.inset = in, *this; }
    operator TLayoutRow() const { return row; }
};

RowBuilder R() { return {}; }

TLayoutGroupHeader Header(int rowCount, int inset = 0, int l = 0, int t = 0, int r = 0, int b = 0)
{
    TLayoutGroupHeader h;
    h.rowCount = rowCount;
    h.inset = inset;
    h.margins[0] = l, h.margins[1] = t, h.margins[2] = r, h.margins[3] = b;
    return h;
}

using Rects = std::map<int, CRect>;

// One pass; the window rectangles by control id.
Rects Pass(TLayoutGroup& group, CRect client, const LayoutControlLookup& lookup = {})
{
    Rects out;
    for (const TLayoutPlacement& p : ComputeLayoutPass(group, client, lookup))
        out[p.item->row.controlId] = p.rect;
    return out;
}

void ExpectRects(const Rects& actual, const Rects& expected, const char* what)
{
    for (const auto& [id, r] : expected) {
        auto it = actual.find(id);
        ASSERT_NE(it, actual.end()) << what << ": control " << id << " not placed";
        EXPECT_EQ(it->second, r) << what << ": control " << id;
    }
    EXPECT_EQ(actual.size(), expected.size()) << what;
}

// The usual frame: a 30-pixel column at the left (the overview bar), a 21-pixel tool
// strip at the top of the rest with three 24-pixel buttons, the splitter below it.
std::vector<TLayoutRow> FrameTable()
{
    return {
        R().Box(kLayoutVerticalBox, 1).AtFreeTopLeft().Size(1, 2, 30, -1),
        R().Control(110).AtFreeTopLeft().Size(2, 2, 0, 0).Margins(0, 0, 1, 0),
        R().Box(kLayoutHorizontalBox, 3).AtFreeTopLeft().Size(2, 1, -1, 21),
        R().Control(120).AtFreeTopLeft().Size(0, 2, 24, 0),
        R().Control(121).AtFreeTopLeft().Size(0, 2, 24, 0),
        R().Control(122).AtFreeTopLeft().Size(0, 2, 24, 0).Margins(2, 2, 2, 2),
        R().Box(kLayoutHorizontalBox, 1).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(130).AtFreeTopLeft().Size(2, 2, 0, 0).Inset(1),
    };
}

}  // namespace

TEST(LayoutGroupTableTest, TheFrameTableAtEachSize)
{
    const std::vector<TLayoutRow> rows = FrameTable();
    const TLayoutGroupHeader header = Header(3);
    auto groups = BuildLayoutGroups(&header, 1, rows.data(), static_cast<int>(rows.size()));
    ASSERT_EQ(groups.size(), 1u);
    TLayoutGroup& g = *groups[0];
    ASSERT_EQ(g.items.size(), 3u);
    EXPECT_EQ(g.CountControlRows(), 5);

    struct Case {
        CRect client;
        CRect column, strip, rest;
        Rects windows;
    } cases[] = {
        {{0, 0, 400, 300},
         {0, 0, 30, 300},
         {30, 0, 400, 21},
         {30, 21, 400, 300},
         {{110, {0, 0, 29, 300}},
          {120, {30, 0, 54, 21}},
          {121, {54, 0, 78, 21}},
          {122, {80, 2, 100, 19}},
          {130, {31, 22, 399, 299}}}},
        // Too small for the column and the strip: each takes at most its share of
        // what is left (a third of the width, half the height), the buttons too.
        {{0, 0, 50, 30},
         {0, 0, 16, 30},
         {16, 0, 50, 15},
         {16, 15, 50, 30},
         {{110, {0, 0, 15, 30}},
          {120, {16, 0, 27, 15}},
          {121, {27, 0, 38, 15}},
          {122, {40, 2, 48, 13}},
          {130, {17, 16, 49, 29}}}},
        {{0, 0, 2000, 1500},
         {0, 0, 30, 1500},
         {30, 0, 2000, 21},
         {30, 21, 2000, 1500},
         {{110, {0, 0, 29, 1500}},
          {120, {30, 0, 54, 21}},
          {121, {54, 0, 78, 21}},
          {122, {80, 2, 100, 19}},
          {130, {31, 22, 1999, 1499}}}},
        // Nothing at all: every rectangle collapses, none goes negative.
        {{0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {0, 0, 0, 0},
         {{110, {0, 0, 0, 0}}, {120, {0, 0, 0, 0}}, {121, {0, 0, 0, 0}}, {122, {2, 2, 2, 2}}, {130, {1, 1, 1, 1}}}},
    };
    // The same group runs every size in turn, as a live resize does.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "client " << c.client.Width() << "x" << c.client.Height());
        const Rects windows = Pass(g, c.client);
        EXPECT_EQ(g.items[0]->rect, c.column);
        EXPECT_EQ(g.items[1]->rect, c.strip);
        EXPECT_EQ(g.items[2]->rect, c.rest);
        ExpectRects(windows, c.windows, "windows");
    }
}

TEST(LayoutGroupTableTest, HeaderMarginsAndInsetShrinkTheFreeArea)
{
    const TLayoutRow rows[] = {R().Control(5).AtFreeTopLeft().Size(2, 2, 0, 0)};
    const TLayoutGroupHeader header = Header(1, 2, 5, 6, 7, 8);
    auto groups = BuildLayoutGroups(&header, 1, rows, 1);
    ExpectRects(Pass(*groups[0], {0, 0, 100, 80}), {{5, {7, 8, 91, 70}}}, "inset group");
}

TEST(LayoutGroupTableTest, PositionsAndSizes)
{
    struct Case {
        const char* what;
        TLayoutRow row;
        CRect expected;
    } cases[] = {
        {"absolute coordinates", R().Control(1).Pos(0, 0, 1, 1, 1, 4, 10, 20).Size(0, 0, 30, 40), {10, 20, 40, 60}},
        {"percentages of the container, centred", R().Control(1).Pos(0, 0, 1, 1, 2, 5, -50, -50).Size(0, 0, -25, -10),
         {150, 90, 250, 110}},
        {"ending at the right and bottom edges", R().Control(1).Pos(2, 2, 2, 2, 3, 6, 2, 4).Size(0, 0, 30, 40),
         {370, 160, 400, 200}},
        {"edge selectors 3 and 4 are the left and bottom edges", R().Control(1).Pos(1, 1, 2, 2, 1, 6, 3, 4).Size(0, 0, 30, 40),
         {0, 160, 30, 200}},
        {"a percentage of the free area", R().Control(1).Pos(1, 1, 1, 1, 1, 4, -10, 0).Size(1, 1, -50, 10),
         {40, 0, 240, 10}},
        {"an unknown mode leaves the position unresolved", R().Control(1).Pos(0, 0, 3, 1, 1, 4, 5, 5).Size(0, 0, 10, 10),
         {kLayoutUnset, 5, kLayoutUnset + 10, 15}},
        {"an edge selector outside 1 to 4 too", R().Control(1).Pos(0, 0, 2, 1, 1, 4, 7, 5).Size(0, 0, 10, 10),
         {kLayoutUnset, 5, kLayoutUnset + 10, 15}},
        {"a maximum alone bounds the width and leaves the height", R().Control(1).AtFreeTopLeft().Size(2, 2, 0, 0).Max(30, kLayoutUnset),
         {0, 0, 30, 200}},
        {"a minimum without a larger maximum has no effect", R().Control(1).AtFreeTopLeft().Size(0, 0, 10, 10).Min(50, 50),
         {0, 0, 10, 10}},
        {"a minimum with a larger maximum lifts the size", R().Control(1).AtFreeTopLeft().Size(0, 0, 10, 10).Min(50, 50).Max(60, 60),
         {0, 0, 50, 50}},
    };
    for (const Case& c : cases) {
        const TLayoutGroupHeader header = Header(1);
        auto groups = BuildLayoutGroups(&header, 1, &c.row, 1);
        Pass(*groups[0], {0, 0, 400, 200});
        EXPECT_EQ(groups[0]->items[0]->rect, c.expected) << c.what;
    }
}

TEST(LayoutGroupTableTest, AllOrderKeysZeroShareInTableOrder)
{
    // Three fill columns side by side: each takes its share of what the earlier ones left.
    const TLayoutRow rows[] = {
        R().Box(kLayoutHorizontalBox, 3).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(1).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(2).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(3).AtFreeTopLeft().Size(2, 2, 0, 0),
    };
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, rows, 4);
    ExpectRects(Pass(*groups[0], {0, 0, 301, 50}), {{1, {0, 0, 100, 50}}, {2, {100, 0, 200, 50}}, {3, {200, 0, 301, 50}}},
                "thirds");
}

TEST(LayoutGroupTableTest, LargerOrderKeysAreLaidOutFirst)
{
    // The last row carries the larger key, so it takes the left edge before the others.
    const TLayoutRow rows[] = {
        R().Box(kLayoutHorizontalBox, 2).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(1).AtFreeTopLeft().Size(0, 2, 40, 0),
        R().Control(2).AtFreeTopLeft().Size(0, 2, 60, 0).Order(5),
    };
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, rows, 3);
    ExpectRects(Pass(*groups[0], {0, 0, 200, 30}), {{2, {0, 0, 60, 30}}, {1, {60, 0, 100, 30}}}, "keyed");
}

TEST(LayoutGroupTableTest, ControlReferences)
{
    // Control 13 starts at control 11's right edge and ends at control 12's left edge, the
    // nearest left edge of an earlier sibling to its right (control 12 stands free, so
    // the box's free area still reaches the right edge).
    const TLayoutRow rows[] = {
        R().Box(kLayoutHorizontalBox, 3).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(11).AtFreeTopLeft().Size(0, 2, 50, 0),
        R().Control(12).Pos(0, 2, 1, 2, 1, 4, 200, 1).Size(0, 2, 40, 0),
        R().Control(13).Pos(1, 2, 2, 2, 1, 4, 2, 1).Size(2, 2, 0, 0),
    };
    TLayoutRow fill = rows[3];
    fill.positionRef[0] = 11;
    const TLayoutRow table[] = {rows[0], rows[1], rows[2], fill};
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, table, 4);
    ExpectRects(Pass(*groups[0], {0, 0, 300, 20}),
                {{11, {0, 0, 50, 20}}, {12, {200, 0, 240, 20}}, {13, {50, 0, 200, 20}}}, "between neighbours");

    // Without a neighbour on its right the fill row runs to the box's free right edge.
    const TLayoutRow alone[] = {R().Box(kLayoutHorizontalBox, 2).AtFreeTopLeft().Size(2, 2, 0, 0), rows[1], fill};
    groups = BuildLayoutGroups(&header, 1, alone, 3);
    ExpectRects(Pass(*groups[0], {0, 0, 300, 20}), {{11, {0, 0, 50, 20}}, {13, {50, 0, 300, 20}}}, "to the free edge");

    // An edge selector outside 1 to 4 with a control reference leaves x at -1 and makes
    // the fill row as wide as the box's free area.
    TLayoutRow odd = fill;
    odd.position[0] = 7;
    const TLayoutRow oddTable[] = {alone[0], rows[1], odd};
    groups = BuildLayoutGroups(&header, 1, oddTable, 3);
    ExpectRects(Pass(*groups[0], {0, 0, 300, 20}), {{11, {0, 0, 50, 20}}, {13, {-1, 0, 249, 20}}}, "odd selector");

    // A control of the container that is no item: its window rectangle is used; a
    // reference to nothing at all leaves the position unresolved and the size 0.
    const TLayoutRow beside[] = {
        R().Control(4).Pos(77, 77, 0, 0, 1, 4, 2, 1).Size(77, 0, 0, 10),
        R().Control(5).Pos(88, 0, 0, 1, 1, 4, 2, 0).Size(88, 0, 0, 10),
    };
    const TLayoutGroupHeader two = Header(2);
    groups = BuildLayoutGroups(&two, 1, beside, 2);
    const LayoutControlLookup lookup = [](int id) -> std::optional<CRect> {
        if (id == 77)
            return CRect(10, 20, 60, 35);
        return std::nullopt;
    };
    ExpectRects(Pass(*groups[0], {0, 0, 300, 200}, lookup),
                {{4, {60, 20, 110, 30}}, {5, {kLayoutUnset, 0, kLayoutUnset, 10}}}, "outside the table");
}

TEST(LayoutGroupTableTest, BoxesOfOtherKindsNeitherShareNorConsume)
{
    const TLayoutRow rows[] = {
        R().Box(2, 2).AtFreeTopLeft().Size(2, 2, 0, 0),
        R().Control(1).AtFreeTopLeft().Size(0, 0, 50, 10),
        R().Control(2).AtFreeTopLeft().Size(0, 0, 60, 10),
    };
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, rows, 3);
    ExpectRects(Pass(*groups[0], {0, 0, 100, 100}), {{1, {0, 0, 50, 10}}, {2, {0, 0, 60, 10}}}, "stacked");
}

TEST(LayoutGroupTableTest, VerticalBoxStacksItsChildren)
{
    const TLayoutRow rows[] = {
        R().Box(kLayoutVerticalBox, 3).AtFreeTopLeft().Size(2, 2, 0, 0).Inset(2).Margins(1, 1, 1, 1),
        R().Control(1).AtFreeTopLeft().Size(2, 0, 0, 20),
        R().Control(2).Pos(2, 2, 2, 2, 1, 6, 1, 2).Size(2, 0, 0, 30),
        R().Control(3).AtFreeTopLeft().Size(2, 2, 0, 0),
    };
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, rows, 4);
    ExpectRects(Pass(*groups[0], {0, 0, 100, 200}),
                {{1, {3, 3, 97, 23}}, {2, {3, 167, 97, 197}}, {3, {3, 23, 97, 167}}}, "column");
}

TEST(LayoutGroupTableTest, BuildingTakesTheRowsInDepthFirstOrderAcrossGroups)
{
    const TLayoutRow rows[] = {
        R().Id(1).Box(kLayoutHorizontalBox, 2),
        R().Id(2).Box(kLayoutVerticalBox, 1),
        R().Id(3).Control(30),
        R().Id(4).Control(40),
        R().Id(5).Control(50),  // the second group
    };
    const TLayoutGroupHeader headers[] = {Header(1), Header(1)};
    auto groups = BuildLayoutGroups(headers, 2, rows, 5);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0]->items.size(), 1u);
    const TLayoutItem& box = *groups[0]->items[0];
    ASSERT_EQ(box.children.size(), 2u);
    EXPECT_EQ(box.children[0]->row.itemId, 2);
    ASSERT_EQ(box.children[0]->children.size(), 1u);
    EXPECT_EQ(box.children[0]->children[0]->row.itemId, 3);
    EXPECT_EQ(box.children[0]->children[0]->parent, box.children[0].get());
    EXPECT_EQ(box.children[1]->row.itemId, 4);
    EXPECT_EQ(box.group, groups[0].get());
    EXPECT_EQ(groups[1]->items[0]->row.itemId, 5);

    EXPECT_EQ(FindLayoutItem(groups, 3), box.children[0]->children[0].get());
    EXPECT_EQ(FindLayoutItem(groups, 5), groups[1]->items[0].get());
    EXPECT_EQ(FindLayoutItem(groups, 99), nullptr);
    EXPECT_EQ(FindLayoutItem(groups, 0), nullptr);
    EXPECT_EQ(FindLayoutItem({}, 3), nullptr);

    // A table shorter than its counts promise builds what it holds.
    const TLayoutGroupHeader greedy = Header(4);
    auto shortGroups = BuildLayoutGroups(&greedy, 1, rows, 2);
    ASSERT_EQ(shortGroups[0]->items.size(), 1u);
    EXPECT_EQ(shortGroups[0]->items[0]->children.size(), 1u);
}

TEST(LayoutGroupTableTest, ReplacingAControlIdRewritesEveryReference)
{
    TLayoutRow referring = R().Id(112).Control(200).Pos(112, 0, 0, 1, 1, 4, 2, 0).Size(112, 0, 0, 10);
    const TLayoutRow rows[] = {R().Control(112), referring};
    const TLayoutGroupHeader header = Header(2);
    auto groups = BuildLayoutGroups(&header, 1, rows, 2);
    std::vector<int> changed;
    ReplaceLayoutControlId(*groups[0], 112, 113, [&](TLayoutItem& item) { changed.push_back(item.row.controlId); });
    EXPECT_EQ(changed, std::vector<int>{113});
    const TLayoutRow& r = groups[0]->items[1]->row;
    EXPECT_EQ(r.itemId, 113);
    EXPECT_EQ(r.controlId, 200);
    EXPECT_EQ(r.positionRef[0], 113);
    EXPECT_EQ(r.positionRef[1], 0);
    EXPECT_EQ(r.sizeRef[0], 113);
}

TEST(LayoutGroupTableTest, ADeferredGroupWithoutControlsIsLeftAlone)
{
    const TLayoutRow rows[] = {R().Box(kLayoutHorizontalBox, 0).AtFreeTopLeft().Size(2, 2, 0, 0)};
    const TLayoutGroupHeader header = Header(1);
    auto groups = BuildLayoutGroups(&header, 1, rows, 1);
    EXPECT_TRUE(Pass(*groups[0], {0, 0, 100, 100}).empty());
    EXPECT_EQ(groups[0]->items[0]->rect, CRect());
    groups[0]->deferred = false;
    Pass(*groups[0], {0, 0, 100, 100});
    EXPECT_EQ(groups[0]->items[0]->rect, CRect(0, 0, 100, 100));
}
