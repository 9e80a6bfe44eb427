/*
 * Checks the style a settings object starts with, what happens to a copy of it, and the history of
 * searched texts. Constructing CAppSettings without a source already builds the default style, and
 * every test makes its own object, so none sees another's changes. Colours are looked up by group
 * number and colour number, fonts by number alone.
 */
#include <gtest/gtest.h>

#include "settings/AppSettings.h"

namespace {

TEST(Style, BuiltInColoursAndFonts)
{
    CAppSettings s(nullptr);
    ASSERT_EQ(s.m_StyleList.GetCount(), 1);
    ASSERT_EQ(s.m_pCurrentStyle, s.m_StyleList.GetHead());
    EXPECT_EQ(s.GeneralDefaultStyle, CString(L"Default"));
    EXPECT_EQ(s.GetStyleColor(2, 8), RGB(101, 255, 161));
    EXPECT_EQ(s.GetStyleColor(5, 117), RGB(85, 107, 47));
    // An unknown group or colour number gives 0, which is also the value of black.
    EXPECT_EQ(s.GetStyleColor(9, 8), 0u);
    EXPECT_EQ(s.GetStyleColor(3, 2), 0u);
    EXPECT_EQ(s.GetFontItem(4), nullptr);
    ASSERT_NE(s.GetFontItem(3), nullptr);
    EXPECT_EQ(s.GetFontItem(3)->m_strFaceName, CString(L"Fixedsys"));
    EXPECT_EQ(s.GetFontItem(2)->m_nSize, 16);
    int colours = 0;
    // GetNext returns the current group and moves the position on; the position is null after the
    // last one.
    for (POSITION g = s.m_pCurrentStyle->m_ColorGroups.GetHeadPosition(); g;)
        colours += static_cast<int>(s.m_pCurrentStyle->m_ColorGroups.GetNext(g)->m_Colors.GetCount());
    EXPECT_EQ(colours, 40);
}

TEST(Style, CopyIsDeepAndResetsRestoreTheBuiltIns)
{
    CAppSettings s(nullptr);
    auto* copy = new CVxStyleItem;
    copy->Copy(*s.m_StyleList.GetHead());
    s.m_StyleList.AddTail(copy);
    CVxColorItem* group = copy->FindGroup(2);
    group->m_strName = L"Renamed";
    group->FindColor(8)->m_clrColor = RGB(1, 2, 3);
    group->FindColor(8)->m_strName = L"Odd";
    copy->FindFont(2)->m_nSize = 40;
    EXPECT_EQ(s.GetStyleColor(2, 8), RGB(101, 255, 161)); // the original is untouched

    EXPECT_EQ(s.ResetStyleColors(copy), 1);
    EXPECT_EQ(copy->FindGroup(2)->FindColor(8)->m_clrColor, RGB(101, 255, 161));
    EXPECT_EQ(copy->FindGroup(2)->FindColor(8)->m_strName, CString());
    // The reset restores the colour values and clears the colour names but leaves the group's name
    // alone.
    EXPECT_EQ(copy->FindGroup(2)->m_strName, CString(L"Renamed"));
    EXPECT_EQ(s.ResetStyleFonts(copy), 1);
    EXPECT_EQ(copy->FindFont(2)->m_nSize, 16);
    EXPECT_EQ(s.ResetStyleFonts(nullptr), 0);
    EXPECT_EQ(s.ResetStyleColors(nullptr), 0);
}

TEST(Style, PromoteFindText)
{
    CAppSettings s(nullptr);
    EXPECT_EQ(s.PromoteFindText(L"alpha"), 1);
    EXPECT_EQ(s.PromoteFindText(L"beta"), 1);
    // The result is 0 when the text already heads the history.
    EXPECT_EQ(s.PromoteFindText(L"beta"), 0);
    // The match ignores case: the old "alpha" goes and the new spelling moves to the front, so
    // [beta, alpha] becomes [ALPHA, beta].
    EXPECT_EQ(s.PromoteFindText(L"ALPHA"), 1);
    ASSERT_EQ(s.m_FindHistory.GetSize(), 2);
    EXPECT_EQ(s.m_FindHistory[0], CString(L"ALPHA"));
    EXPECT_EQ(s.m_FindHistory[1], CString(L"beta"));
}

} // namespace
