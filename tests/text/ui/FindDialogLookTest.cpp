// The find dialog as a user sees it: the controls inside its group boxes show through,
// and the dialog, its labels and its check boxes share the dialog's own background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/base/CodePage.h"
#include "platform/base/Styles.h"
#include "platform/ui/core/LayeredWindow.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "text/ui/DlgFindText.h"
#include "text/ui/VxEditView.h"

using namespace dyvex::test;

namespace {

class LookFrame : public IFindTextFrame {
public:
    CWnd* GetFrameWnd() override { return window; }
    bool IsTwoWayFrame() override { return true; }
    CVxEditView* GetCompareView(int side) override { return (side == 0 || side == 1) ? views[side] : nullptr; }
    CVxEditView* GetActiveEditView() override { return views[0]; }
    void OnFindDialogDestroyed(CDlgFindText* d) override
    {
        if (d == dialog)
            dialog = nullptr;
    }
    CWnd* window = nullptr;
    CVxEditView* views[2] = {nullptr, nullptr};
    CDlgFindText* dialog = nullptr;
};

BOOL IgnoreAlpha(HWND, COLORREF, BYTE, DWORD) { return TRUE; }

class FindDialogLookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppSettings(&settings);
        dyvex::SetLayeredWindowAttributesProc(&IgnoreAlpha);
        ASSERT_TRUE(frameWnd.CreateEx(0, nullptr, L"frame", WS_POPUP | WS_VISIBLE, CRect(40, 30, 840, 630), nullptr, 0));
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(views[i].CreateEx(0, nullptr, L"view", WS_CHILD | WS_VISIBLE,
                                          CRect(i * 400, 0, i * 400 + 400, 300), &frameWnd, 100 + i));
            frame.views[i] = &views[i];
        }
        frame.window = &frameWnd;
        frame.dialog = new CDlgFindText(&frame, false);
        ASSERT_TRUE(frame.dialog->CreateOnFrame());
        frame.dialog->ShowWindow(SW_SHOW);
        ui->Pump();
    }
    void TearDown() override
    {
        if (frame.dialog)
            frame.dialog->DestroyWindow();
        ui->Pump();
        for (CVxEditView& v : views)
            if (v.m_hWnd)
                v.DestroyWindow();
        frameWnd.DestroyWindow();
        ui->Pump();
        dyvex::SetLayeredWindowAttributesProc(&::SetLayeredWindowAttributes);
        SetAppSettings(nullptr);
    }
    HWND D() const { return frame.dialog->m_hWnd; }
    HWND Item(int id) const { return ::GetDlgItem(D(), id); }
    // The rectangle of a control in the dialog's client coordinates.
    CRect RectOf(int id) const
    {
        CRect rc;
        ::GetWindowRect(Item(id), &rc);
        ::ScreenToClient(D(), reinterpret_cast<POINT*>(&rc.left));
        ::ScreenToClient(D(), reinterpret_cast<POINT*>(&rc.right));
        return rc;
    }

    UiTestHarness* ui = &UiTestHarness::Get();
    CAppSettings settings{nullptr};
    CWnd frameWnd;
    CVxEditView views[2];
    LookFrame frame;
};

// Pixels of the dialog's composite picture inside one control's rectangle that differ
// from the plain background: text, check marks, frames, a slider's groove and thumb.
int DrawnPixelsIn(const Pixels& p, const CRect& rc, COLORREF background)
{
    int drawn = 0;
    for (int y = std::max<int>(0, rc.top); y < std::min<int>(p.height, rc.bottom); ++y)
        for (int x = std::max<int>(0, rc.left); x < std::min<int>(p.width, rc.right); ++x) {
            const COLORREF c = p.At(x, y);
            const int d = std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
                          std::abs(GetBValue(c) - GetBValue(background));
            if (d > 24)
                ++drawn;
        }
    return drawn;
}

TEST_F(FindDialogLookTest, ControlsInsideGroupBoxesShowThrough)
{
    const Pixels p = ui->Composite(D());
    ASSERT_GT(p.width, 0);
    if (const char* out = std::getenv("DYVEX_LOOK_DUMP"))
        UiTestHarness::SavePng(p, out);
    const COLORREF dialog = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each radio button draws its circle and its label; the slider its groove and thumb.
    for (int id : {IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_LEFT, IDC_FIND_SIDE_BOTH, IDC_FIND_SIDE_RIGHT, IDC_TRANSPARENCY})
        EXPECT_GT(DrawnPixelsIn(p, RectOf(id), dialog), 20) << "control " << id << " is hidden";
    // A group box still draws its frame and caption.
    const CRect side = RectOf(IDC_FIND_SIDE_GROUP);
    EXPECT_GT(DrawnPixelsIn(p, CRect(side.left, side.top, side.right, side.top + 12), dialog), 10);
}

TEST_F(FindDialogLookTest, DialogLabelsAndCheckBoxesShareTheDialogsColour)
{
    const Pixels p = ui->Composite(D());
    ASSERT_GT(p.width, 0);
    // The dialog answers its colour request with the highlight colour (white).
    const COLORREF dialog = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const CRect label = RectOf(IDC_FIND_WHAT_LABEL);
    const CRect check = RectOf(IDC_FIND_WHOLE_WORD);
    const CRect regex = RectOf(IDC_FIND_REGEX);
    const CRect tab = RectOf(IDC_FIND_TAB);
    struct Spot {
        const char* what;
        CPoint at;
    } spots[] = {
        {"dialog margin", {1, 1}},
        {"beside the tabs", {tab.right - 4, tab.top + 3}},
        {"page body", {regex.left + 4, regex.bottom + 6}},
        {"label", {label.right - 2, label.top + 1}},
        {"check box", {check.right - 2, check.top + 1}},
    };
    for (const Spot& s : spots)
        EXPECT_EQ(p.At(s.at.x, s.at.y), dialog) << s.what;
}

// Every label, check box and radio button shows its whole text in either mode (the
// replace mode names two of the side buttons anew, "Whole File" and "Selection"): no
// text runs into the control's right edge, where it would be cut, and each side button
// stays inside its group box.
TEST_F(FindDialogLookTest, EveryCaptionFitsItsControlInBothModes)
{
    const int ids[] = {IDC_FIND_WHAT_LABEL, IDC_REPLACE_WITH_LABEL, IDC_FIND_WHOLE_WORD, IDC_FIND_MATCH_CASE,
                       IDC_FIND_SEARCH_UP,  IDC_FIND_WRAP,          IDC_FIND_AUTO_CLOSE, IDC_FIND_REGEX,
                       IDC_FIND_SIDE_CURRENT, IDC_FIND_SIDE_LEFT,   IDC_FIND_SIDE_BOTH,  IDC_FIND_SIDE_RIGHT};
    const COLORREF dialog = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    for (const int mode : {CDlgFindText::kModeFind, CDlgFindText::kModeReplace}) {
        SCOPED_TRACE(mode == CDlgFindText::kModeFind ? "find" : "replace");
        frame.dialog->SetMode(mode);
        ui->Pump();
        const Pixels p = ui->Composite(D());
        ASSERT_GT(p.width, 0);
        const CRect group = RectOf(IDC_FIND_SIDE_GROUP);
        for (const int id : ids) {
            if (!::IsWindowVisible(Item(id)))
                continue;
            wchar_t text[128] = {};
            ::GetWindowTextW(Item(id), text, 128);
            const std::string caption = dyvex::WideToUtf8(std::wstring(text));
            const CRect rc = RectOf(id);
            EXPECT_EQ(DrawnPixelsIn(p, CRect(rc.right - 2, rc.top, rc.right, rc.bottom), dialog), 0) << caption;
            if (id >= IDC_FIND_SIDE_CURRENT && id <= IDC_FIND_SIDE_RIGHT) {
                EXPECT_LT(rc.right, group.right) << caption;
            }
        }
    }
}

TEST_F(FindDialogLookTest, ComboBoxesHaveNoScrollBarBesideTheirField)
{
    // WS_VSCROLL in a combo box's style is its drop-down list's: the box's client area
    // is its whole window.
    for (int id : {IDC_FIND_WHAT, IDC_REPLACE_WITH}) {
        CRect window, client;
        ::GetWindowRect(Item(id), &window);
        ::GetClientRect(Item(id), &client);
        EXPECT_EQ(client.Width(), window.Width()) << id;
    }
}

} // namespace
