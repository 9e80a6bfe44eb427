// The tab control driven by clicks, keys and its messages, with the notifications its
// parent receives and the answers the parent gives.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>

#include <vector>

#include "platform/base/DialogResource.h"
#include "platform/ui/controls/MFCListCtrl.h"
#include "platform/ui/controls/TabCtrl.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// A parent that records WM_NOTIFY codes with the tab shown at the time, and may refuse
// the change.
class TabParent : public CWnd {
public:
    // The selection is read back while the notification is being handled, so the pair shows on
    // which side of the change each code arrived.
    struct Seen {
        UINT code;
        int curSel;
    };
    std::vector<Seen> seen;
    bool refuse = false;
    // Null until SetUp has created the control; until then WM_NOTIFY passes to CWnd unrecorded.
    CTabCtrl* tab = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            if (tab != nullptr && hdr->hwndFrom == tab->m_hWnd) {
                seen.push_back({hdr->code, tab->GetCurSel()});
                // A nonzero answer to TCN_SELCHANGING stops the change, so it is returned directly
                // and CWnd does not see this code. TCN_SELCHANGE is recorded and then falls
                // through to the base class.
                if (hdr->code == TCN_SELCHANGING)
                    return refuse ? TRUE : FALSE;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TabCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 40, 40, 400, 300, nullptr, nullptr));
        ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 210), &parent, 1203));
        // From here on notifications are recorded, including any sent by the inserts below. The
        // tests count entries without clearing the list first, so they also rely on inserting
        // being silent.
        parent.tab = &tab;
        EXPECT_EQ(tab.InsertItem(0, L"Find"), 0);
        EXPECT_EQ(tab.InsertItem(1, L"Replace"), 1);
        h->Pump();
    }
    void TearDown() override
    {
        // Destroying the parent window takes the tab control's window with it. This happens while
        // both C++ objects are still alive, so a late notification cannot reach a dead tab
        // pointer.
        parent.DestroyWindow();
        h->Pump();
    }
    // The centre is in the tab control's client coordinates, which is what clicks on tab.m_hWnd
    // and HitTest expect. The check is EXPECT because ASSERT needs a function that returns void.
    CPoint CenterOf(int item)
    {
        CRect rc;
        EXPECT_TRUE(tab.GetItemRect(item, &rc));
        return rc.CenterPoint();
    }
    std::vector<UINT> Codes() const
    {
        std::vector<UINT> out;
        for (const auto& s : parent.seen)
            out.push_back(s.code);
        return out;
    }
    UiTestHarness* h = nullptr;
    TabParent parent;
    CTabCtrl tab;
};

TEST_F(TabCtrlTest, FirstInsertedTabIsChosenAndTextsReadBack)
{
    EXPECT_EQ(tab.GetItemCount(), 2);
    EXPECT_EQ(tab.GetCurSel(), 0);
    wchar_t buf[4] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = buf;
    // The size counts the terminating null: of "Replace", three characters and the null fit in 4.
    item.cchTextMax = 4;
    ASSERT_TRUE(tab.GetItem(1, &item));
    EXPECT_STREQ(buf, L"Rep");  // cut to the caller's buffer
    CRect first, second;
    tab.GetItemRect(0, &first);
    tab.GetItemRect(1, &second);
    // Neighbouring tabs share an edge without gap or overlap, and a tab's width follows its text.
    EXPECT_EQ(first.right, second.left);
    EXPECT_GT(second.Width(), first.Width());
}

TEST_F(TabCtrlTest, ClickAsksThenChangesThenAnnounces)
{
    h->Click(tab.m_hWnd, CenterOf(1));
    ASSERT_EQ(parent.seen.size(), 2u);
    EXPECT_EQ(parent.seen[0].code, TCN_SELCHANGING);
    EXPECT_EQ(parent.seen[0].curSel, 0);  // still the old tab while asked
    EXPECT_EQ(parent.seen[1].code, TCN_SELCHANGE);
    EXPECT_EQ(parent.seen[1].curSel, 1);
    EXPECT_EQ(tab.GetCurSel(), 1);
    // A click on the tab already chosen, or beside the tabs, says nothing.
    parent.seen.clear();
    h->Click(tab.m_hWnd, CenterOf(1));
    // The control is 300 x 200, so this point is inside its window but below the row of tabs.
    h->Click(tab.m_hWnd, CPoint(290, 150));
    EXPECT_TRUE(parent.seen.empty());
}

TEST_F(TabCtrlTest, RefusedChangeKeepsTheTab)
{
    parent.refuse = true;
    h->Click(tab.m_hWnd, CenterOf(1));
    // TCN_SELCHANGE must be missing: a refused change is asked about but not announced.
    EXPECT_EQ(Codes(), std::vector<UINT>{TCN_SELCHANGING});
    EXPECT_EQ(tab.GetCurSel(), 0);
}

TEST_F(TabCtrlTest, ArrowKeysChooseWithNotificationsSetCurSelIsSilent)
{
    // Key names no target window, so the control needs the focus first.
    tab.SetFocus();
    h->Key(Qt::Key_Right);
    EXPECT_EQ(tab.GetCurSel(), 1);
    EXPECT_EQ(Codes(), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    parent.seen.clear();
    h->Key(Qt::Key_Right);  // already the last tab
    EXPECT_TRUE(parent.seen.empty());
    // SetCurSel returns the previous selection, here 1. An index out of range, such as 5, gives -1
    // and leaves tab 0 chosen.
    EXPECT_EQ(tab.SetCurSel(0), 1);
    EXPECT_EQ(tab.SetCurSel(5), -1);
    EXPECT_EQ(tab.GetCurSel(), 0);
    EXPECT_TRUE(parent.seen.empty());
}

TEST_F(TabCtrlTest, DeletingAndInsertingKeepTheChosenTab)
{
    struct Case {
        int chosen;
        bool insert;  // insert at 0, or delete item 0
        int expected;
    };
    // The selection follows the tab, not the index. With "b" chosen at 1, an insert at 0 moves it
    // to 2 and deleting item 0 moves it to 0. Deleting the chosen tab itself leaves -1; no
    // neighbour takes over.
    const Case cases[] = {
        {1, true, 2},
        {0, true, 1},
        {1, false, 0},
        {0, false, -1},  // the chosen tab went
    };
    for (const Case& c : cases) {
        // Each case starts from an empty control, since the previous one left one or three tabs
        // behind.
        tab.DeleteAllItems();
        tab.InsertItem(0, L"a");
        tab.InsertItem(1, L"b");
        tab.SetCurSel(c.chosen);
        if (c.insert)
            tab.InsertItem(0, L"new");
        else
            tab.DeleteItem(0);
        EXPECT_EQ(tab.GetCurSel(), c.expected) << c.chosen << " " << c.insert;
    }
    EXPECT_FALSE(tab.DeleteItem(9));
}

TEST_F(TabCtrlTest, DisplayAreaLiesBelowTheTabsAndRoundTrips)
{
    CRect client;
    tab.GetClientRect(&client);
    CRect display = client;
    // FALSE turns the control's rectangle into the display area left for pages; TRUE goes the
    // other way. The two must use the same margins, or the round trip below would not give back
    // the client rectangle exactly.
    tab.AdjustRect(FALSE, &display);
    CRect tabRect;
    tab.GetItemRect(0, &tabRect);
    EXPECT_GE(display.top, tabRect.bottom);
    EXPECT_TRUE(client.PtInRect(display.TopLeft()));
    tab.AdjustRect(TRUE, &display);
    EXPECT_EQ(display, client);

    TCHITTESTINFO info{};
    info.pt = CenterOf(1);
    EXPECT_EQ(tab.HitTest(&info), 1);
    // TCHT_ONITEM combines the icon and label bits, so equality with the label bit alone means the
    // text was hit and not an icon.
    EXPECT_EQ(info.flags & TCHT_ONITEM, UINT(TCHT_ONITEMLABEL));
    // By now display has been widened back to the whole client area, so its centre is about (150,
    // 100), still below the tabs.
    info.pt = CPoint(display.CenterPoint());
    EXPECT_EQ(tab.HitTest(&info), -1);
    EXPECT_EQ(info.flags, UINT(TCHT_NOWHERE));
}

TEST_F(TabCtrlTest, MadeByClassNameAsATemplateDoes)
{
    // No CTabCtrl is involved: the class name alone must create a working control that answers raw
    // messages. With no tabs its selection is -1. The window goes with its parent in TearDown.
    HWND hwnd = CreateWindowExW(0, L"SysTabControl32", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 60, parent.m_hWnd,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0), 0);
}

// A dialog from a template with a tab control and a list, bound to their classes by
// data exchange, as the find dialog and the option pages have them.
DialogTemplate FindLikeTemplate()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 200;
    t.cy = 150;
    t.caption = L"Find";
    t.fontName = L"MS Shell Dlg";
    t.fontSize = 8;
    DialogItem tab;
    tab.className = DialogClass::kTabControl;
    // The ids 1203 and 1131 must match those in TemplateDialog::DoDataExchange, which finds the
    // controls by them.
    tab.id = 1203;
    tab.x = 4, tab.y = 4, tab.cx = 190, tab.cy = 60;
    DialogItem rows;
    rows.className = DialogClass::kListView;
    rows.id = 1131;
    rows.style = LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP;
    rows.x = 4, rows.y = 70, rows.cx = 190, rows.cy = 70;
    t.items = {tab, rows};
    return t;
}

class TemplateDialog : public CDialog {
public:
    CTabCtrl tabs;
    CMFCListCtrl list;
    std::vector<UINT> tabNotes;

protected:
    // Ties each member to the child window with that id. The test does not call UpdateData, so it
    // relies on this running while the dialog is created.
    void DoDataExchange(CDataExchange* pDX) override
    {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, 1203, tabs);
        DDX_Control(pDX, 1131, list);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Matches on the control id rather than the window handle, so it does not depend on tabs
        // being bound yet. The message is then passed on, which leaves the change allowed.
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == 1203)
            tabNotes.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

TEST(TabCtrlTemplateTest, TemplateControlsAreBoundAndNotifyTheDialog)
{
    UiTestHarness& h = UiTestHarness::Get();
    ExpectNoModal noModal;
    TemplateDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(FindLikeTemplate()));
    dlg.ShowWindow(SW_SHOW);
    h.Pump();
    ASSERT_NE(dlg.tabs.m_hWnd, nullptr);
    ASSERT_NE(dlg.list.m_hWnd, nullptr);
    // The list has a header control because the template gives it LVS_REPORT.
    EXPECT_NE(dlg.list.GetHeaderCtrl().m_hWnd, nullptr);
    dlg.tabs.InsertItem(0, L"Find");
    dlg.tabs.InsertItem(1, L"Replace");
    CRect rc;
    dlg.tabs.GetItemRect(1, &rc);
    h.Click(dlg.tabs.m_hWnd, rc.CenterPoint());
    EXPECT_EQ(dlg.tabNotes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(dlg.tabs.GetCurSel(), 1);
    // The dialog is a local object, so its window is destroyed and the queue emptied before dlg
    // goes out of scope.
    dlg.DestroyWindow();
    h.Pump();
}

}  // namespace
}  // namespace dyvex::test
