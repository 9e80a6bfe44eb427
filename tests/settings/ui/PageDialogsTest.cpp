// The two small windows the option pages share with the rest of the program: the name
// dialog (caption, label and first name set by the caller, the name read back only on
// OK) and the banner strip, painted on its own and on every page of the sheet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/ui/DlgBanner.h"
#include "settings/ui/DlgEditName.h"
#include "settings/ui/VxPropertyPage.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

CString Text(HWND dialog, int id)
{
    CString text;
    CWnd::FromHandle(dialog)->GetDlgItemText(id, text);
    return text;
}

// What a banner shows: the colour at its top left corner (the strip's background) and
// where the pixels of another colour lie.
struct BannerInk {
    COLORREF background = 0;
    int inked = 0;
    int left = -1; // first column with ink
    int top = -1, bottom = -1;
};

BannerInk ReadInk(HWND banner)
{
    const Pixels pixels = UiTestHarness::Get().Grab(banner);
    BannerInk ink;
    ink.background = pixels.At(1, 1);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.At(x, y) != ink.background) {
                ++ink.inked;
                if (ink.left < 0 || x < ink.left)
                    ink.left = x;
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

TEST(DlgEditName, ShowsCaptionAndLabelAndReturnsTheNameOnlyOnOk)
{
    UiTestHarness::Get();
    for (int answer : {IDOK, IDCANCEL}) {
        ScriptedResponder responder;
        responder.OnNextDialog([&](DialogRequest& request) {
            EXPECT_EQ(request.templateId, static_cast<UINT>(IDD_EDIT_NAME));
            CString title;
            request.dialog->GetWindowText(title);
            EXPECT_EQ(title, CString(L"Rename Style"));
            EXPECT_EQ(Text(request.hwnd, IDC_EDIT_NAME_LABEL), CString(L"Style:"));
            EXPECT_EQ(Text(request.hwnd, IDC_EDIT_NAME), CString(L"Old"));
            request.dialog->SetDlgItemText(IDC_EDIT_NAME, L"New one");
            return answer;
        });
        CDlgEditName dialog;
        dialog.m_Caption = L"Rename Style";
        dialog.m_Label = L"Style:";
        dialog.m_Name = L"Old";
        EXPECT_EQ(dialog.DoModal(), answer);
        EXPECT_EQ(dialog.m_Name, CString(answer == IDOK ? L"New one" : L"Old"));
    }
}

TEST(DlgBanner, PaintsItsTextInTheLooksBarColours)
{
    UiTestHarness::Get();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
    CDlgBanner banner;
    ASSERT_TRUE(banner.Create(L"General", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1234));
    banner.Invalidate();
    UiTestHarness::Get().Pump();
    const BannerInk ink = ReadInk(banner.m_hWnd);
    EXPECT_GT(ink.inked, 10);
    EXPECT_GE(ink.left, 5); // the text keeps 5 pixels off the left edge
    // One line, centred from top to bottom.
    EXPECT_LT(ink.bottom - ink.top, 20);
    EXPECT_LE(std::abs((ink.top + ink.bottom) - 30), 4);

    // A longer text inks more of the strip.
    banner.SetWindowText(L"General Settings for everything");
    banner.Invalidate();
    UiTestHarness::Get().Pump();
    EXPECT_GT(ReadInk(banner.m_hWnd).inked, ink.inked * 2);
    parent.DestroyWindow();
}

class OptionPageBanners : public OptionsFixture {};

TEST_F(OptionPageBanners, EveryPageShowsItsTextInTheBanner)
{
    // In the sheet's page order.
    const LPCWSTR texts[] = {
        L"Settings for Startup",
        L"General Settings",
        L"Select your popular ...",
        L"Select Color Scheme",
        L"Select your font",
        L"Settings for File Compare View",
        L"Settings for File Comparison",
        L"Settings for Folder Comparison View",
        L"Settings for Unified Diff Report",
        L"Settings for Auxiliary Views",
        L"Customize Shortcut Keys...",
    };
    // The strip as a lone banner paints it, for the background colour.
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
    CDlgBanner lone;
    ASSERT_TRUE(lone.Create(L"x", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 30), &parent, 1234));
    h->Pump();
    const COLORREF strip = ReadInk(lone.m_hWnd).background;
    parent.DestroyWindow();

    RunSheet(0, [&](HWND sheet) {
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        ASSERT_EQ(s->GetPageCount(), static_cast<int>(std::size(texts)));
        for (int i = 0; i < s->GetPageCount(); ++i) {
            SCOPED_TRACE(i);
            s->SetActivePage(i);
            h->Pump();
            CWnd* page = s->GetActivePage();
            CWnd* item = page->GetDlgItem(IDC_OPTION_PAGE_BANNER);
            ASSERT_NE(item, nullptr);
            EXPECT_NE(dynamic_cast<CDlgBanner*>(CWnd::FromHandlePermanent(item->m_hWnd)), nullptr);
            CString text;
            item->GetWindowText(text);
            EXPECT_EQ(std::wstring(text.GetString()), std::wstring(texts[i]));
            const BannerInk ink = ReadInk(item->m_hWnd);
            EXPECT_EQ(ink.background, strip);
            EXPECT_GT(ink.inked, 20);
            EXPECT_GE(ink.left, 5);
        }
        Press(sheet, IDCANCEL);
    });
}

} // namespace
} // namespace dyvex::test
