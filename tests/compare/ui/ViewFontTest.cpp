// The program's own main frame with a two-way tab: with the text font left at its
// default, the compare views draw in a fixed-pitch face, so that every character takes
// the one column width the views lay text out by.
#include <gtest/gtest.h>

#include "app/ui/MainFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

class ViewFontTest : public HostedProgramTest {
protected:
    dyvex::StrictResponder m_strict;
};

TEST_F(ViewFontTest, TheDefaultTextFontGivesEveryCharacterOneWidthOnTheColumnGrid)
{
    CVxFontItem* item = GetAppSettings()->GetFontItem(2);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->m_bUseDefault) << "the built-in style leaves the text font at the default";
    const std::string wide(60, 'W');
    const CString left = WriteTestFile("view_font_l.c", wide + "\n");
    const CString right = WriteTestFile("view_font_r.c", "iiii\n");
    Main()->MoveWindow(0, 0, 1600, 800);
    ui().Pump();
    ASSERT_TRUE(Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0));
    ui().Pump();
    auto* tab = dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    ASSERT_NE(tab, nullptr);
    for (CCodeMergeView* view : {tab->GetLeftView(), tab->GetRightView()}) {
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetTextFont(), nullptr);
        CClientDC dc(view);
        CFont* old = dc.SelectObject(view->GetTextFont());
        const int narrow = dc.GetTextExtent(L"iiiiiiii", 8).cx;
        const int broad = dc.GetTextExtent(L"WWWWWWWW", 8).cx;
        const int spaces = dc.GetTextExtent(L"        ", 8).cx;
        dc.SelectObject(old);
        EXPECT_GT(narrow, 0);
        EXPECT_EQ(narrow, broad);
        EXPECT_EQ(narrow, spaces);
    }

    // The 60 letters end where column 60 starts, as the caret at the line's end stands.
    CCodeMergeView* view = tab->GetLeftView();
    view->ScrollToLine(0, false, true);
    view->Invalidate(FALSE);
    ui().Pump();
    const dyvex::test::Pixels p = ui().Grab(view->m_hWnd);
    const int cw = view->GetCharWidth();
    const int h = view->GetLineHeight();
    ASSERT_GT(view->CVxTextView::GetVisibleColumnCount(), 62) << "the line fits the view";
    int inkEnd = -1;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 0; x < std::min(p.width, 80 * cw); ++x) {
            const COLORREF c = p.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 400)
                inkEnd = std::max(inkEnd, x);
        }
    ASSERT_GT(inkEnd, 0) << "the letters were drawn";
    EXPECT_LE(inkEnd, 60 * cw);
    EXPECT_GT(inkEnd, 59 * cw);
    tab->SendMessage(WM_CLOSE);
    ui().Pump();
}

} // namespace

namespace {

// The ink of the first row of a view: the pixels darker than the paper.
int InkOfFirstRow(CCodeMergeView* view)
{
    view->ScrollToLine(0, false, true);
    view->Invalidate(FALSE);
    dyvex::test::UiTestHarness::Get().Pump();
    const dyvex::test::Pixels p = dyvex::test::UiTestHarness::Get().Grab(view->m_hWnd);
    int ink = 0;
    for (int y = 0; y < view->GetLineHeight(); ++y)
        for (int x = 0; x < std::min(p.width, 40 * view->GetCharWidth()); ++x) {
            const COLORREF c = p.At(x, y);
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 400)
                ++ink;
        }
    return ink;
}

// The text font's style (the options' Bold, Italic) reaches an open compare when its
// views refresh after the options changed, and a compare opened afterwards.
TEST_F(ViewFontTest, ABoldTextFontDrawsBoldInOpenAndNewCompares)
{
    CVxFontItem* item = GetAppSettings()->GetFontItem(2);
    ASSERT_NE(item, nullptr);
    const CString right = WriteTestFile("view_bold_r.c", "int main(void) { return 1; }\n");
    Main()->MoveWindow(0, 0, 1600, 800);
    ui().Pump();
    auto open = [&](const char* name) -> CDiffFrame* {
        const CString left = WriteTestFile(name, "int main(void) { return 0; }\n");
        if (!Main()->OpenTwoWayCompare(left, right, kCompareTextFiles, nullptr, FALSE, 0, 0))
            return nullptr;
        ui().Pump();
        return dynamic_cast<CDiffFrame*>(Main()->MDIGetActive());
    };
    auto weight = [](CCodeMergeView* view) {
        LOGFONT lf{};
        view->GetTextFont()->GetLogFont(&lf);
        return lf.lfWeight;
    };
    CDiffFrame* first = open("view_bold_l1.c");
    ASSERT_NE(first, nullptr);
    const int plain = InkOfFirstRow(first->GetLeftView());
    ASSERT_GT(plain, 0);
    EXPECT_LE(weight(first->GetLeftView()), 400);

    // As the font page leaves it after Bold was ticked: the item's own font, bold.
    item->m_bUseDefault = 0;
    item->m_strFaceName = L"Courier New";
    item->m_nStyle |= CVxFontItem::Bold;
    Main()->RefreshFileCompareFrames();
    ui().Pump();
    for (CCodeMergeView* view : {first->GetLeftView(), first->GetRightView()}) {
        EXPECT_EQ(weight(view), 700);
        EXPECT_GT(InkOfFirstRow(view), plain + plain / 10) << "the letters are drawn heavier";
    }
    CDiffFrame* second = open("view_bold_l2.c");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(weight(second->GetLeftView()), 700);

    // And back.
    item->m_nStyle &= static_cast<BYTE>(~CVxFontItem::Bold);
    Main()->RefreshFileCompareFrames();
    ui().Pump();
    EXPECT_LE(weight(second->GetLeftView()), 400);
    EXPECT_EQ(InkOfFirstRow(second->GetLeftView()), plain);
    second->SendMessage(WM_CLOSE);
    ui().Pump();
}

} // namespace
