// The editable list (cells edited in place, the second column never, banded rows, a
// fixed first column, no sorting) and the font combo drawn in its owner's colour.
#include <gtest/gtest.h>


#include "controls/EditableListCtrl.h"
#include "controls/FontComboBox2.h"
#include "controls/Printers.h"
#include "platform/base/Messages.h"
#include "platform/base/Styles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"

using dyvex::test::UiTestHarness;

namespace {

// Checks an in-place editing list and a font combo by sending them input and reading back their
// state and pixels. EditListTest builds a new parent and a filled three-column list for each test,
// and its gestures aim at points from CellPoint or at fixed positions in the header. The combo
// test stands alone: it calls DrawItem on a bitmap of its own and counts pixels by colour, first
// with the default text colour and then after SetTextColor, so its steps depend on their order.
class EditListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"page", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 260), nullptr, 0));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 360, 220), &parent, 50));
        // The header test aims at these widths: the dividers lie at x = 100 and at 100 + 80 = 180.
        // Changing a width means moving its drag points too.
        list.InsertColumn(0, L"Filter", LVCFMT_LEFT, 100);
        list.InsertColumn(1, L"Kind", LVCFMT_LEFT, 80);
        list.InsertColumn(2, L"Note", LVCFMT_LEFT, 120);
        const wchar_t* rows[][3] = {{L"*.obj", L"file", L"build"}, {L"*.tmp", L"file", L""}, {L".git", L"folder", L"vcs"}};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, rows[i][0]);
            list.SetItemText(i, 1, rows[i][1]);
            list.SetItemText(i, 2, rows[i][2]);
        }
        ui->Pump();
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        ui->Pump();
    }
    // Gives a point in the list's client coordinates, 5 pixels in from the cell's left edge and
    // halfway down the row.
    CPoint CellPoint(int row, int column)
    {
        CRect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        if (column == 0)
            r.right = r.left + list.GetColumnWidth(0);
        return CPoint(r.left + 5, (r.top + r.bottom) / 2);
    }

    UiTestHarness* ui = &UiTestHarness::Get();
    CWnd parent;
    CMFCEditListCtrl list;
};

}  // namespace

TEST_F(EditListTest, DoubleClickEditsACellInPlace)
{
    ui->DoubleClick(list.m_hWnd, CellPoint(1, 1));
    EXPECT_FALSE(list.IsEditing()) << "the second column is never edited";

    ui->DoubleClick(list.m_hWnd, CellPoint(1, 0));
    ASSERT_TRUE(list.IsEditing());
    CEdit& editor = *list.GetEditor();
    EXPECT_EQ(editor.GetDlgCtrlID(), 1111);
    EXPECT_EQ(CWnd::GetFocus(), &editor);
    CString text;
    editor.GetWindowText(text);
    EXPECT_EQ(text, L"*.tmp");
    int start = 0, end = 0;
    editor.GetSel(start, end);
    // "*.tmp" has five characters, so 5 and 5 mean nothing is selected. Typing therefore appends,
    // which the later "*.tmpx" relies on; a selected text would be replaced.
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 5) << "the caret at the end";
    CRect placed, cell, second;
    editor.GetWindowRect(&placed);
    list.ScreenToClient(&placed);
    ASSERT_TRUE(list.GetCellRect(1, 0, cell));
    // For column 0, LVIR_BOUNDS describes the whole row, so the editor's right edge is checked
    // against the left edge of column 1 instead.
    list.GetSubItemRect(1, 1, LVIR_BOUNDS, second);
    EXPECT_EQ(placed, cell);
    EXPECT_EQ(cell.right, second.left) << "the first column's editor ends where the second begins";

    // A click anywhere in the list writes the text into the cell.
    ui->Type(L"x");
    // The click lands on an editable cell, yet a single click just ends the edit in progress and
    // opens no new one.
    ui->Click(list.m_hWnd, CellPoint(2, 2));
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(1, 0), L"*.tmpx");
    EXPECT_EQ(list.GetEditColumn(), -1);

    // The third column: Enter commits, Escape leaves the cell as it was.
    ui->DoubleClick(list.m_hWnd, CellPoint(0, 2));
    ASSERT_TRUE(list.IsEditing());
    ui->Type(L"!");
    ui->Key(dyvex::test::Key::Return, 0, L"\r");
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(0, 2), L"build!");
    ui->DoubleClick(list.m_hWnd, CellPoint(2, 2));
    ui->Type(L"?");
    ui->Key(dyvex::test::Key::Escape);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetItemText(2, 2), L"vcs");

    // The list's own label editing never starts.
    EXPECT_EQ(list.EditLabel(0), nullptr);
}

TEST_F(EditListTest, TheFirstColumnKeepsItsWidthAndHeadingsDoNotSort)
{
    CHeaderCtrl* header = list.CListCtrl::GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Grabs the divider at the end of column 0 and pulls it 40 pixels; the same pull on the next
    // divider does work, taking column 1 from 80 to 120.
    ui->Drag(header->m_hWnd, {100, 5}, {140, 5});
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    // A double click on a divider normally fits the column to its contents, a second way to change
    // the width that has to be blocked as well.
    ui->DoubleClick(header->m_hWnd, {100, 5});
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    ui->Drag(header->m_hWnd, {180, 5}, {220, 5});
    EXPECT_EQ(list.GetColumnWidth(1), 120) << "other columns resize";

    // Two clicks, because the rows already stand in ascending order by character code ('*' before
    // '.'). A first ascending sort would change nothing; a second, reversed one would show.
    ui->Click(header->m_hWnd, {30, 5});
    ui->Click(header->m_hWnd, {30, 5});
    EXPECT_EQ(list.GetItemText(0, 0), L"*.obj");
    EXPECT_EQ(list.GetItemText(2, 0), L".git");
}

TEST_F(EditListTest, RowsAreBanded)
{
    EXPECT_EQ(list.OnGetCellBkColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(list.OnGetCellBkColor(1, 2), RGB(227, 241, 253));
    const dyvex::test::Pixels px = ui->Grab(list.m_hWnd);
    for (int row = 0; row < 3; ++row) {
        CRect r;
        list.GetSubItemRect(row, 2, LVIR_BOUNDS, r);
        // Samples near the right end of the third column, clear of the short left-aligned text, so
        // the pixel shows the band and not a glyph.
        EXPECT_EQ(px.At(r.right - 3, (r.top + r.bottom) / 2), row % 2 ? CMFCEditListCtrl::kOddRowColor
                                                                       : CMFCEditListCtrl::kEvenRowColor)
            << "row " << row;
    }
}

TEST(FontComboBox2Test, EntriesAreDrawnInTheOwnersColour)
{
    UiTestHarness& ui = UiTestHarness::Get();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"props", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CMFCFontComboBox2 fonts;
    ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                             CRect(10, 10, 260, 200), &parent, 60));
    // Fatal if empty, since everything below draws entry 0.
    ASSERT_GT(fonts.GetCount(), 0) << "listed once the window exists";
    fonts.SetCurSel(0);
    EXPECT_EQ(fonts.GetTextColor(), RGB(0, 0, 0));

    // One entry drawn into a bitmap, selected and focused, as the list draws it.
    const auto draw = [&](UINT state) {
        CClientDC screen(&parent);
        CDC mem;
        mem.CreateCompatibleDC(&screen);
        CBitmap bmp;
        // Made from the screen context: a new memory context holds a monochrome bitmap, and one
        // compatible with it would lose the colours being tested.
        bmp.CreateCompatibleBitmap(&screen, 240, 24);
        CBitmap* old = mem.SelectObject(&bmp);
        mem.SetBkColor(RGB(255, 255, 255));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.itemID = 0;
        dis.itemState = state;
        dis.hDC = mem.m_hDC;
        dis.rcItem = CRect(0, 0, 240, 24);
        // The item data carries the entry's CMFCFontInfo pointer, as the cast at the end of the
        // test shows, so a hand-made draw request must pass it along.
        dis.itemData = fonts.GetItemData(0);
        fonts.DrawItem(&dis);
        std::vector<COLORREF> px;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 240; ++x)
                px.push_back(mem.GetPixel(x, y));
        // The bitmap is destroyed before the memory context, as it was declared later, and GDI
        // cannot delete a bitmap that is still selected.
        mem.SelectObject(old);
        return px;
    };
    const auto reddish = [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90; };
    // Pixels are stored row by row, 240 to a row, so i % 240 is the x coordinate. fromX leaves out
    // the strip before the text, where other drawing could disturb the count.
    const auto count = [](const std::vector<COLORREF>& px, auto pred, int fromX = 0) {
        int n = 0;
        for (size_t i = 0; i < px.size(); ++i)
            n += static_cast<int>(i % 240) >= fromX && pred(px[i]) ? 1 : 0;
        return n;
    };

    std::vector<COLORREF> plain = draw(0);
    EXPECT_EQ(count(plain, reddish), 0);
    // Index 12 * 240 + 236 is x = 236, y = 12: mid-height near the right edge, away from the name.
    EXPECT_EQ(plain[12 * 240 + 236], RGB(255, 255, 255)) << "the context's background";
    const auto dark = [](COLORREF c) { return GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60; };
    EXPECT_GT(count(plain, dark, CMFCFontComboBox2::kTextIndent), 10) << "the name in black, from 22 pixels in";

    fonts.SetTextColor(RGB(220, 0, 0));
    // The owner's colour has to hold in the selected state too, where the background turns to the
    // highlight colour but the text stays red with no dark pixels left.
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED | ODS_FOCUS)}) {
        const std::vector<COLORREF> px = draw(state);
        EXPECT_GT(count(px, reddish, CMFCFontComboBox2::kTextIndent), 10) << "state " << state;
        EXPECT_EQ(count(px, dark, CMFCFontComboBox2::kTextIndent), 0) << "state " << state;
        if (state & ODS_SELECTED) {
            EXPECT_EQ(px[12 * 240 + 236], GetSysColor(COLOR_HIGHLIGHT));
        }
    }

    // The field shows the selected entry in the colour too.
    fonts.Invalidate();
    // A CBS_DROPDOWNLIST combo has no edit control, so its closed field is owner-drawn as well and
    // shows entry 0, chosen by SetCurSel above.
    const dyvex::test::Pixels field = ui.Grab(fonts.m_hWnd);
    int red = 0;
    for (COLORREF c : field.data)
        red += reddish(c) ? 1 : 0;
    EXPECT_GT(red, 10);

    // Only the types asked for.
    CMFCFontComboBox2 raster(RASTER_FONTTYPE);
    ASSERT_TRUE(raster.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 100, 100),
                              &parent, 61));
    // With no raster fonts installed this loop checks nothing, and the count comparison below
    // still holds because the first combo is known to have entries.
    for (int i = 0; i < raster.GetCount(); ++i)
        EXPECT_EQ(reinterpret_cast<CMFCFontInfo*>(raster.GetItemData(i))->m_nType, RASTER_FONTTYPE);
    EXPECT_LT(raster.GetCount(), fonts.GetCount());
    parent.DestroyWindow();
    ui.Pump();
}
