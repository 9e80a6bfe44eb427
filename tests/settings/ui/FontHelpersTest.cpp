/*
 * Checks that the installed hook makes CVxStyleItem::RecreateFont build a GDI font from a font
 * item, first from the item's own face, size and style, then from the shared GUI font once the
 * item asks for the default.
 */
#include "settings/ui/FontHelpers.h"

#include <gtest/gtest.h>

#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/Style.h"

namespace {

TEST(RecreateFont, FollowsTheFontItem)
{
    dyvex::test::UiTestHarness::Get();
    InstallRecreateFont();
    CVxFontItem item;
    item.m_strFaceName = L"A face name that is much longer than thirty-one characters";
    item.m_nSize = 15;
    item.m_nStyle = CVxFontItem::Bold | CVxFontItem::Underline;
    CFont font;
    ASSERT_EQ(CVxStyleItem::RecreateFont(&item, &font), 1);
    LOGFONT lf{};
    ASSERT_NE(font.GetLogFont(&lf), 0);
    // LOGFONT has room for 32 characters including the closing NUL, so a longer face name is cut
    // to 31.
    EXPECT_EQ(CString(lf.lfFaceName), CString(item.m_strFaceName.Left(31)));
    EXPECT_EQ(lf.lfHeight, 15);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfItalic, 0);

    item.m_bUseDefault = 1;
    ASSERT_EQ(CVxStyleItem::RecreateFont(&item, &font), 1);
    LOGFONT def{}, shared{};
    font.GetLogFont(&def);
    GetObjectW(dyvex::GetDefaultGuiFont(), sizeof shared, &shared);
    EXPECT_EQ(CString(def.lfFaceName), CString(shared.lfFaceName));

    EXPECT_EQ(CVxStyleItem::RecreateFont(&item, nullptr), 0);
    // The hook is global and would otherwise stay installed for later tests.
    CVxStyleItem::SetRecreateFontHook(nullptr);
}

} // namespace
