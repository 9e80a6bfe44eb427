// The Color and View Font pages edit the live style; Cancel gives back the styles from
// before the sheet opened, OK keeps and writes them.
#include <gtest/gtest.h>

#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "settings/ui/FontHelpers.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

// Changes colours and fonts through the pages' own controls and compares the live settings with
// values read before the sheet opened. A colour is addressed by a group and an id within it, while
// the page works with swatch controls whose colour id depends on the group's type. The pick
// buttons act on the swatch being edited, so a colour test calls SelectGroup, ClickSwatch and
// ChooseColor in that order. Font tests use the text item, which is selected when the page opens,
// or pick another with SelectFontItem. After the sheet closes, values are looked up again by id.
constexpr int kColorPage = 3;
constexpr int kFontPage = 4;

class StylePages : public OptionsFixture {
protected:
    COLORREF Color(int group, int id) const { return settings->GetStyleColor(group, id); }
    // Gives null when the active page is of another class. Callers use the result at once, so Page
    // must match the page they opened.
    template <class Page>
    static Page* ShownPageObject(HWND sheet)
    {
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        return dynamic_cast<Page*>(s->GetActivePage());
    }
    static void SelectGroup(HWND page, int index)
    {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification follows by hand, after the
        // selection it reports.
        SendDlgItemMessageW(page, COpPageColor::kGroupList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(COpPageColor::kGroupList, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, COpPageColor::kGroupList)));
    }
    // Finds the row by the font item's id in the item data, so tests do not depend on the order of
    // the list.
    static void SelectFontItem(HWND page, int id)
    {
        const auto count = SendDlgItemMessageW(page, COpPageFont::kItemList, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            auto* item = reinterpret_cast<CVxFontItem*>(
                SendDlgItemMessageW(page, COpPageFont::kItemList, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            // Rows without item data are passed over instead of being dereferenced.
            if (item && item->m_nId == id) {
                SendDlgItemMessageW(page, COpPageFont::kItemList, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(COpPageFont::kItemList, LBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(GetDlgItem(page, COpPageFont::kItemList)));
                return;
            }
        }
        // This failure does not stop the test, and the old selection stays; the caller checks
        // SelectedItem before going on.
        ADD_FAILURE() << "no font item " << id;
    }
    static void ClickSwatch(HWND page, int id)
    {
        // The message carries what a real click on the static control would send: the id and
        // STN_CLICKED in wParam, the control's window in lParam.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    // Chooses a colour as the user does: a click on the button opens its palette, a
    // click on the palette's "Other" row the colour dialog, which answers the colour.
    void ChooseColor(HWND page, int button, COLORREF color)
    {
        auto* b = dynamic_cast<CMFCColorButton*>(CWnd::FromHandlePermanent(GetDlgItem(page, button)));
        ASSERT_NE(b, nullptr);
        // Answers the colour dialog with a fixed colour and counts the requests, so the caller can
        // tell one dialog from none or several.
        struct Answer : IModalResponder {
            COLORREF color = 0;
            int asked = 0;
            int OnColorDialog(ColorDialogRequest& request) override
            {
                ++asked;
                request.color = color;
                return IDOK;
            }
        } answer;
        answer.color = color;
        // answer is declared before scope and is therefore destroyed after it, so it exists for as
        // long as the responder is installed.
        ScopedResponder scope(answer);
        CRect rect;
        b->GetClientRect(&rect);
        h->Click(b->m_hWnd, rect.CenterPoint());
        CWnd* palette = b->GetPaletteWnd();
        ASSERT_NE(palette, nullptr) << "a click opens the palette";
        CRect area;
        palette->GetClientRect(&area);
        // A client rectangle starts at 0, so bottom is the palette's height. Six pixels above it
        // lies in the lowest row: at a height of 100 the click lands at y = 94, in the middle of
        // the width.
        h->Click(palette->m_hWnd, {area.Width() / 2, area.bottom - 6});
        // Queued messages are handled before the checks, which expect the dialog to have been
        // asked and the palette to be gone.
        h->Pump();
        EXPECT_EQ(answer.asked, 1) << "the Other row asks the colour dialog";
        EXPECT_EQ(b->GetPaletteWnd(), nullptr);
    }
};

TEST_F(StylePages, SwatchIdsByGroupType)
{
    struct Case {
        int swatch, type, id;
    };
    // One control stands for different colours: 1168 is colour 1 in type 2 but 110 in type 5. A
    // result of -1 means that the swatch has no colour in that type, as with 1182 in type 5.
    const Case cases[] = {
        {1168, 2, 1},    {1177, 2, 18},  {1182, 2, 103}, {1170, 3, 5},  {1169, 4, -1},
        {1179, 3, -1},   {1168, 5, 110}, {1181, 5, 117}, {1182, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COpPageColor::SwatchColorId(c.swatch, c.type), c.id) << c.swatch << " " << c.type;
    // The second argument is the same-as flag. With 1 the left colour leads, so 1 gives 2; with 2
    // the right one leads, so 14 gives 13. The result 0 means no partner, either because the flag
    // is 0 or because the id, such as 100, is not one of a pair.
    EXPECT_EQ(COpPageColor::PartnerColorId(1, 1), 2);
    EXPECT_EQ(COpPageColor::PartnerColorId(14, 2), 13);
    EXPECT_EQ(COpPageColor::PartnerColorId(1, 0), 0);
    EXPECT_EQ(COpPageColor::PartnerColorId(100, 1), 0);
}

TEST_F(StylePages, ThePickButtonsShowTheEditedSwatchFromTheStart)
{
    // The first swatch ("Same Text" of the left view) is the one edited when the page
    // opens, and again when the user comes back to the page.
    const COLORREF text = Color(2, 1);
    const COLORREF back = Color(2, 3);
    // If the two were equal, a button showing the other's colour would pass unnoticed.
    ASSERT_NE(text, back);
    RunSheet(kColorPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        auto button = [&](int id) {
            return dynamic_cast<CMFCColorButton*>(CWnd::FromHandlePermanent(GetDlgItem(page, id)));
        };
        ASSERT_TRUE(button(COpPageColor::kTextButton) && button(COpPageColor::kBackButton));
        EXPECT_EQ(button(COpPageColor::kTextButton)->GetColor(), text) << "at first";
        EXPECT_EQ(button(COpPageColor::kBackButton)->GetColor(), back) << "at first";
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        s->SetActivePage(kFontPage);
        // The Color page's window still exists while the Font page is shown. Spoiling the button's
        // colour now means that the last check passes only if coming back sets it again.
        button(COpPageColor::kTextButton)->SetColor(RGB(1, 1, 1));
        s->SetActivePage(kColorPage);
        EXPECT_EQ(button(COpPageColor::kTextButton)->GetColor(), text) << "back on the page";
        Press(sheet, IDCANCEL);
    });
}

TEST_F(StylePages, TextColourWithSameAsLeftChangesBothSidesAndCancelGivesItBack)
{
    struct Case {
        DWORD sameAs;
        bool rightChanges;
    };
    // Flag 1 makes the right side follow the left; flag 0 leaves the two sides independent.
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        settings->GeneralColorSameAsFlag = c.sameAs;
        // Ids 1 and 2 are the left and right text colours. Both are read before the sheet opens,
        // as the values Cancel has to give back.
        const COLORREF left = Color(COLOR_GROUP_FILE_VIEW, 1);
        const COLORREF right = Color(COLOR_GROUP_FILE_VIEW, 2);
        RunSheet(kColorPage, [&](HWND sheet) {
            HWND page = ShownPage(sheet);
            SelectGroup(page, 0);
            ClickSwatch(page, 1168);
            ChooseColor(page, COpPageColor::kTextButton, RGB(1, 2, 3));
            EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 1), RGB(1, 2, 3));
            EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 2), c.rightChanges ? RGB(1, 2, 3) : right);
            // Swatch 1169 is the right-hand partner of 1168. It keeps its own copy of the colour,
            // which has to follow the style or the page would show an old one.
            EXPECT_EQ(ShownPageObject<COpPageColor>(sheet)->Swatch(1169)->m_textColor,
                      c.rightChanges ? RGB(1, 2, 3) : right);
            // Stays at 1 even when the edit changes the partner colour as well.
            EXPECT_EQ(settings->StylesChanged, 1);
            EXPECT_GE(frame.refreshActive, 1);
            Press(sheet, IDCANCEL);
        });
        EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 1), left);
        EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 2), right);
        EXPECT_FALSE(FileWritten());
    }
}

TEST_F(StylePages, BackgroundColourIsKeptAndWrittenOnOk)
{
    RunSheet(kColorPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        SelectGroup(page, 0);
        ClickSwatch(page, 1171);  // "Different Text", right view
        ChooseColor(page, COpPageColor::kBackButton, RGB(9, 8, 7));
        Press(sheet, IDOK);
    });
    EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 8), RGB(9, 8, 7));
    EXPECT_TRUE(FileWritten());
    // Checked again on the settings that ReadBack gives, so the live object alone cannot satisfy
    // the test.
    EXPECT_EQ(ReadBack()->GetStyleColor(COLOR_GROUP_FILE_VIEW, 8), RGB(9, 8, 7));
}

TEST_F(StylePages, OverviewBarGroupShowsItsOwnPanel)
{
    RunSheet(kColorPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        SelectGroup(page, 3);
        // IsWindowVisible also needs the parent windows to be visible, so this has to run while
        // the sheet is open on this page.
        for (int id : {1168, 1170, 1172, 1174, 1176, 1179, 1180, 1181})
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
        // These results mean something because the loop above has shown that the page itself is
        // visible; on a hidden page they would be false anyway.
        for (int id : {1169, 1177, 1182, COpPageColor::kBackButton, COpPageColor::kSameAsLeftCheck,
                       COpPageColor::kSameAsRightCheck})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << id;
        wchar_t text[32] = {};
        // Being visible does not prove that the swatch got this group's label, so its text is read
        // too.
        GetDlgItemTextW(page, 1180, text, 32);
        EXPECT_EQ(CString(text), CString(L"Thumbtack"));
        Press(sheet, IDCANCEL);
    });
}

TEST_F(StylePages, SameAsBoxesCycleTheFlag)
{
    settings->GeneralColorSameAsFlag = 0;
    RunSheet(kColorPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        // The flag is 1 for the left box, 2 for the right and 0 for neither. Pressing the box that
        // is set clears it: 2, then 0.
        Press(page, COpPageColor::kSameAsRightCheck);
        EXPECT_EQ(settings->GeneralColorSameAsFlag, 2u);
        Press(page, COpPageColor::kSameAsRightCheck);
        EXPECT_EQ(settings->GeneralColorSameAsFlag, 0u);
        Press(page, COpPageColor::kSameAsRightCheck);
        // Going from the right box to the left gives 1 and not 3, since the two exclude each
        // other. The boxes are read as well, because the right one has to lose its tick without
        // being pressed.
        Press(page, COpPageColor::kSameAsLeftCheck);
        EXPECT_EQ(settings->GeneralColorSameAsFlag, 1u);
        EXPECT_EQ(IsDlgButtonChecked(page, COpPageColor::kSameAsLeftCheck), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(page, COpPageColor::kSameAsRightCheck), static_cast<UINT>(BST_UNCHECKED));
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(settings->GeneralColorSameAsFlag, 0u) << "Cancel reverts the flag";
}

TEST_F(StylePages, ColorDefaultGivesTheBuiltInColours)
{
    // Starts at 2 so the test can also see Default set the flag back to 0.
    settings->GeneralColorSameAsFlag = 2;
    // Read before the next line overwrites it, while the style still has its built-in colour.
    const COLORREF builtIn = Color(COLOR_GROUP_FILE_VIEW, 5);
    settings->m_pCurrentStyle->FindGroup(COLOR_GROUP_FILE_VIEW)->FindColor(5)->m_clrColor = RGB(4, 4, 4);
    RunSheet(kColorPage, [&](HWND sheet) {
        Press(ShownPage(sheet), IDC_OPTION_PAGE_DEFAULT);
        // OK and not Cancel, which would bring back the RGB(4, 4, 4) from before the sheet.
        Press(sheet, IDOK);
    });
    EXPECT_EQ(Color(COLOR_GROUP_FILE_VIEW, 5), builtIn);
    EXPECT_EQ(settings->GeneralColorSameAsFlag, 0u);
}

TEST_F(StylePages, FontEditsAreLiveAndCancelGivesTheFontsBack)
{
    CVxFontItem* text = settings->GetFontItem(FONT_ITEM_TEXT);
    ASSERT_NE(text, nullptr);
    // Off the default font, the item's own size and style are in use from the start.
    text->m_bUseDefault = 0;
    // Size and style are kept as plain values, and the item is fetched again after Cancel, so the
    // checks do not rely on the old pointer or on what it holds by then.
    const int size = text->m_nSize;
    const BYTE style = text->m_nStyle;
    RunSheet(kFontPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        auto* font = ShownPageObject<COpPageFont>(sheet);
        ASSERT_EQ(font->SelectedItem()->m_nId, FONT_ITEM_TEXT);
        // No notification is sent by hand here, unlike for the list selections: setting the text
        // is enough for the page to take the size.
        SetDlgItemTextW(page, COpPageFont::kSizeEdit, L"2000");
        EXPECT_EQ(settings->GetFontItem(FONT_ITEM_TEXT)->m_nSize, 1500) << "held to 1500";
        Press(page, COpPageFont::kStyleChecks[0]);
        EXPECT_NE(settings->GetFontItem(FONT_ITEM_TEXT)->m_nStyle & CVxFontItem::Bold, 0);
        // Two edits were made, size and bold, and the value is still 1: it marks that fonts have
        // changed and does not count how often.
        EXPECT_EQ(settings->FontsChanged, 1);
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(settings->GetFontItem(FONT_ITEM_TEXT)->m_nSize, size);
    EXPECT_EQ(settings->GetFontItem(FONT_ITEM_TEXT)->m_nStyle, style);
    EXPECT_EQ(settings->FontsChanged, 0);
    EXPECT_FALSE(FileWritten());
}

TEST_F(StylePages, AnEditOfAnItemOnTheDefaultFontTakesEffectAndStays)
{
    // On the default font an item's own values are not used: an edit makes them the ones
    // in use, or the change would do nothing and the box would clear itself at once.
    InstallRecreateFont();  // as the program does at start
    struct Case {
        const char* edit;
        int control;
    };
    for (const Case& c : {Case{"bold", COpPageFont::kStyleChecks[0]}, Case{"italic", COpPageFont::kStyleChecks[1]},
                          Case{"size", COpPageFont::kSizeEdit}}) {
        SCOPED_TRACE(c.edit);
        // Fetched again each round, because the Cancel of the round before gave the styles back
        // and an older pointer might not belong to them.
        CVxFontItem* text = settings->GetFontItem(FONT_ITEM_TEXT);
        ASSERT_NE(text, nullptr);
        text->m_bUseDefault = 1;
        // With no style bits set, one press turns a box on, and a value other than 0 can come only
        // from that press.
        text->m_nStyle = 0;
        RunSheet(kFontPage, [&](HWND sheet) {
            HWND page = ShownPage(sheet);
            if (c.control == COpPageFont::kSizeEdit)
                SetDlgItemTextW(page, c.control, L"21");
            else
                Press(page, c.control);
            const CVxFontItem* item = settings->GetFontItem(FONT_ITEM_TEXT);
            // The edit itself has to take the item off the default font; nothing else in the
            // callback does so.
            EXPECT_EQ(item->m_bUseDefault, 0);
            if (c.control == COpPageFont::kSizeEdit) {
                EXPECT_EQ(item->m_nSize, 21);
                EXPECT_EQ(GetDlgItemInt(page, c.control, nullptr, FALSE), 21u) << "the page shows the size in use";
            } else {
                EXPECT_NE(item->m_nStyle, 0);
                EXPECT_EQ(IsDlgButtonChecked(page, c.control), static_cast<UINT>(BST_CHECKED)) << "the box stays set";
            }
            Press(sheet, IDCANCEL);
        });
        EXPECT_EQ(settings->GetFontItem(FONT_ITEM_TEXT)->m_bUseDefault, 1) << "Cancel gives the default back";
    }
}

// An item on the default font shows the face the GUI font really draws with: its own
// face is a logical name no family in the list carries. (The line numbers draw with
// the GUI font; the views' text never does, below.)
TEST_F(StylePages, AnItemOnTheDefaultFontShowsTheFaceItDrawsWith)
{
    CVxFontItem* numbers = settings->GetFontItem(FONT_ITEM_LINE_NUMBER);
    ASSERT_NE(numbers, nullptr);
    numbers->m_bUseDefault = 1;
    RunSheet(kFontPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        auto* font = ShownPageObject<COpPageFont>(sheet);
        // The text item is selected when the page opens, so the line number item has to be picked
        // first.
        SelectFontItem(page, FONT_ITEM_LINE_NUMBER);
        ASSERT_EQ(font->SelectedItem()->m_nId, FONT_ITEM_LINE_NUMBER);
        CString shown;
        ::GetDlgItemTextW(page, COpPageFont::kFaceList, shown.GetBuffer(LF_FACESIZE), LF_FACESIZE);
        // GetBuffer lends out the string's memory, and ReleaseBuffer sets the length from the
        // terminating null. Until then shown must not be used as a string.
        shown.ReleaseBuffer();
        CClientDC dc(CWnd::FromHandle(page));
        CFont* old = dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        CString real;
        // GetTextFace reports the face the font mapper really chose for the selected font, which
        // can differ from the name that was asked for.
        EXPECT_GT(dc.GetTextFace(real), 1);
        dc.SelectObject(old);
        EXPECT_NE(real, L"MS Shell Dlg") << "the family, not the logical name";
        EXPECT_FALSE(shown.IsEmpty());
        EXPECT_EQ(shown, real);
        Press(sheet, IDCANCEL);
    });
}

// The views' text on the default font is drawn in the item's own fixed-pitch face and
// size, never in the proportional GUI font: the page shows that font, the one in use.
TEST_F(StylePages, TheViewTextOnTheDefaultFontShowsTheFontTheViewsDrawWith)
{
    InstallRecreateFont(); // as the program does at start
    CVxFontItem* text = settings->GetFontItem(FONT_ITEM_TEXT);
    ASSERT_NE(text, nullptr);
    text->m_bUseDefault = 1;
    RunSheet(kFontPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        auto* font = ShownPageObject<COpPageFont>(sheet);
        ASSERT_EQ(font->SelectedItem()->m_nId, FONT_ITEM_TEXT);
        CFont drawn;
        // This font is the reference: the face and size on the page are compared with it, not with
        // the item's stored values.
        ASSERT_TRUE(MakeTextViewFont(text, &drawn));
        LOGFONT lf{};
        ASSERT_TRUE(drawn.GetLogFont(&lf));
        CClientDC dc(CWnd::FromHandle(page));
        CFont* old = dc.SelectObject(&drawn);
        CString real;
        dc.GetTextFace(real);
        TEXTMETRICW metrics{};
        dc.GetTextMetrics(&metrics);
        // The old font goes back in before drawn is destroyed, since GDI does not delete a font
        // that is still selected into a device context.
        dc.SelectObject(old);
        // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, so a clear bit is
        // what shows a fixed pitch.
        EXPECT_FALSE(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) << "a fixed-pitch face";

        CString shown;
        ::GetDlgItemTextW(page, COpPageFont::kFaceList, shown.GetBuffer(LF_FACESIZE), LF_FACESIZE);
        shown.ReleaseBuffer();
        EXPECT_EQ(shown, real);
        // lfHeight is negative when it gives the character height and positive when it gives the
        // cell height. The page shows the size without its sign, so -14 would appear as 14.
        EXPECT_EQ(GetDlgItemInt(page, COpPageFont::kSizeEdit, nullptr, FALSE),
                  static_cast<UINT>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight));
        EXPECT_EQ(text->m_bUseDefault, 1) << "showing it changes nothing";
        Press(sheet, IDCANCEL);
    });
}

} // namespace
} // namespace dyvex::test
