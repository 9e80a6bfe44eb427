// A frame's bar with a drop-list mode box and an edit box, on a real X screen: what the
// screen shows of the boxes (the choice and the arrow, the edit's text) and where a real
// click opens the box's list. The bar places its combo box with its list's height, so a
// box that took that height as its field would show a blank white top and open its
// list far below.
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xproto.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Edit.h"
#include "platform/ui/frames/FrameWnd.h"
#include "platform/ui/frames/MFCToolBar.h"
#include "platform/ui/frames/ToolBarButtons.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/platform/ui/x11/ServerWait.h"

using dyvex::test::CapturedPixels;
using dyvex::test::Eventually;
using dyvex::test::UiTestHarness;

namespace {

constexpr UINT ID_MODE_BOX = 33501;
constexpr UINT ID_FILTER_BOX = 33502;

// The pixels of a screen rectangle that stand out from its commonest colour (the
// field's background), left and right of its middle.
struct Ink {
    int left = 0;
    int right = 0;
};

Ink InkOnScreen(CRect area)
{
    const std::vector<COLORREF> shot = CapturedPixels(area);
    if (shot.empty())
        return {};
    std::map<COLORREF, int> counts;
    for (COLORREF c : shot)
        ++counts[c];
    COLORREF back = 0;
    int most = -1;
    for (const auto& [c, n] : counts)
        if (n > most) {
            back = c;
            most = n;
        }
    Ink ink;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) {
            const COLORREF c = shot[static_cast<size_t>(y) * area.Width() + x];
            const int away = std::abs(GetRValue(c) - GetRValue(back)) + std::abs(GetGValue(c) - GetGValue(back)) +
                             std::abs(GetBValue(c) - GetBValue(back));
            if (away > 90)
                ++(x < area.Width() / 2 ? ink.left : ink.right);
        }
    return ink;
}

// A real click through the server, as a user's.
class Pointer {
public:
    Pointer() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~Pointer() { xcb_disconnect(m_c); }
    bool Ok() const { return xcb_connection_has_error(m_c) == 0; }
    void Click(int x, int y)
    {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
        free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
    }

private:
    xcb_connection_t* m_c;
};

class ToolBarOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        ASSERT_TRUE(IsScreenCaptureAvailable());
        // A frame deletes itself once its window is gone.
        m_frame = new CFrameWnd;
        ASSERT_TRUE(m_frame->CreateEx(0, nullptr, L"bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(60, 60, 700, 360),
                                     nullptr, 0));
        ASSERT_TRUE(m_bar.CreateEx(m_frame));
        const UINT ids[] = {ID_MODE_BOX, ID_FILTER_BOX};
        ASSERT_TRUE(m_bar.SetButtons(ids, 2));
        CMFCToolBarComboBoxButton mode(ID_MODE_BOX, -1, CBS_DROPDOWNLIST);
        mode.AddItem(L"Text-oriented mode");
        mode.AddItem(L"Code-oriented mode");
        mode.SelectItem(1, FALSE);
        ASSERT_EQ(m_bar.ReplaceButton(ID_MODE_BOX, mode), 1);
        ASSERT_EQ(m_bar.ReplaceButton(ID_FILTER_BOX, CMFCToolBarEditBoxButton(ID_FILTER_BOX, -1, ES_AUTOHSCROLL)), 1);
        m_frame->RecalcLayout();
        auto* combo = dynamic_cast<CMFCToolBarComboBoxButton*>(m_bar.GetButton(m_bar.CommandToIndex(ID_MODE_BOX)));
        auto* edit = dynamic_cast<CMFCToolBarEditBoxButton*>(m_bar.GetButton(m_bar.CommandToIndex(ID_FILTER_BOX)));
        ASSERT_NE(combo, nullptr);
        ASSERT_NE(edit, nullptr);
        m_box = combo->GetComboBox();
        m_edit = edit->GetEditBox();
        ASSERT_NE(m_box, nullptr);
        ASSERT_NE(m_edit, nullptr);
    }
    void TearDown() override
    {
        if (m_frame && ::IsWindow(m_frame->m_hWnd))
            m_frame->DestroyWindow();
        UiTestHarness::Get().Pump();
    }
    int ItemHeight() const { return static_cast<int>(m_box->SendMessage(CB_GETITEMHEIGHT, 0)); }
    // The field inside its frame, in screen coordinates.
    static CRect Field(CWnd& control)
    {
        CRect r;
        control.GetWindowRect(&r);
        r.DeflateRect(3, 3);
        return r;
    }

    CFrameWnd* m_frame = nullptr;
    CMFCToolBar m_bar;
    CComboBox* m_box = nullptr;
    CEdit* m_edit = nullptr;
};

TEST_F(ToolBarOnScreenTest, TheModeBoxShowsItsChoiceAndArrowAndAClickOpensItsListUnderIt)
{
    CRect bar;
    m_bar.GetWindowRect(&bar);
    CRect field;
    m_box->GetWindowRect(&field);
    EXPECT_LE(field.bottom, bar.bottom);
    EXPECT_TRUE(Eventually([&] {
        const Ink ink = InkOnScreen(Field(*m_box));
        return ink.left > 20 && ink.right > 3;
    })) << "the box shows no choice or no arrow";

    Pointer pointer;
    ASSERT_TRUE(pointer.Ok());
    // Where the box shows: within the bar.
    pointer.Click(field.left + 10, (field.top + std::min(field.bottom, bar.bottom)) / 2);
    ASSERT_TRUE(Eventually([&] { return m_box->GetDroppedState() != FALSE; })) << "the click opened nothing";
    CRect list;
    m_box->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&list));
    EXPECT_EQ(list.top, field.bottom);
    EXPECT_LE(list.top, bar.bottom);
    // Both entries show in the list on the screen.
    CRect entries(list.left + 2, list.top + 2, list.right - 2, list.top + 2 * ItemHeight());
    EXPECT_TRUE(Eventually([&] { return InkOnScreen(entries).left > 40; })) << "the list shows no entries";
    pointer.Click(list.left + 10, list.top + 2 + ItemHeight() / 2);
    EXPECT_TRUE(Eventually([&] { return m_box->GetDroppedState() == FALSE; }));
    EXPECT_EQ(m_box->GetCurSel(), 0);
}

TEST_F(ToolBarOnScreenTest, TheEditBoxShowsItsText)
{
    ASSERT_TRUE(Eventually([&] { return ::IsWindowVisible(m_edit->m_hWnd) != FALSE; }));
    UiTestHarness::Get().Pump();
    const Ink empty = InkOnScreen(Field(*m_edit));
    m_edit->SetWindowText(L"*.cpp;*.h");
    EXPECT_TRUE(Eventually([&] { return InkOnScreen(Field(*m_edit)).left > empty.left + 20; }));
}

}  // namespace
