// Owner-drawn combo boxes: what the parent is asked to measure and draw (the selection
// field and each entry of the drop list), reflection to the box's own members, and the
// values an owner-drawn box without strings keeps; owner-drawn statics drawing themselves.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/Static.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

// Creates owner-drawn combo boxes and a static and checks who is asked to measure and draw them,
// and with what data. DrawingParent answers WM_MEASUREITEM and WM_DRAWITEM itself and keeps a copy
// of each request for the tests to compare. Under a plain CWnd parent the requests reach the
// control's own members instead, which SelfDrawnCombo and GraphStatic override. Distinct fill
// colours tell the selection field, an ordinary entry and the chosen entry apart when pixels are
// read back. One test uses boxes without CBS_HASSTRINGS, where an item may be a bare value.
constexpr int kFieldHeight = 22;
// Differs from kFieldHeight, so a height read back shows which of the two answers was used.
constexpr int kItemHeight = 17;
constexpr COLORREF kField = RGB(200, 0, 0);
constexpr COLORREF kEntry = RGB(0, 150, 0);
constexpr COLORREF kChosen = RGB(0, 0, 180);

// Measures and draws for its owner-drawn children, keeping what it was asked.
class DrawingParent : public CWnd {
public:
    std::vector<MEASUREITEMSTRUCT> measures;
    // Copies outlive the paint, but the device context in them is only meant for use during the
    // message; the tests read the other fields.
    std::vector<DRAWITEMSTRUCT> draws;
    HWND dropList = nullptr;  // the list that asked for its colours

protected:
    // Measure and draw requests are answered here and never reach CWnd::WindowProc, so the base
    // cannot pass them on to the child. The colour request is only noted and still goes to the
    // base for its answer.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CTLCOLORLISTBOX)
            dropList = reinterpret_cast<HWND>(lParam);
        if (message == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // An itemID of -1 stands for the selection field and gets 22; an entry's index gets
            // 17.
            mis->itemHeight = mis->itemID == static_cast<UINT>(-1) ? kFieldHeight : kItemHeight;
            measures.push_back(*mis);
            return TRUE;
        }
        if (message == WM_DRAWITEM) {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            draws.push_back(*dis);
            // The field bit is tested before the selected bit, so a field drawn with both set is
            // still filled with kField.
            const COLORREF c = (dis->itemState & ODS_COMBOBOXEDIT) ? kField
                               : (dis->itemState & ODS_SELECTED)   ? kChosen
                                                                   : kEntry;
            CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, c);
            return TRUE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SelfDrawnCombo : public CComboBox {
public:
    std::vector<UINT> measured;
    std::vector<UINT> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        measured.push_back(mis->itemID);
        // Neither kFieldHeight nor kItemHeight, so reading 30 back proves that this member gave
        // the answer.
        mis->itemHeight = 30;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override { drawn.push_back(dis->itemID); }
};

class OwnerDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 250, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        h->Pump();
    }
    // Adds the texts "1", "2" and "3" with item data 100, 101 and 102, then pumps so that pending
    // paints are done before the caller looks. The style must include CBS_HASSTRINGS: the text
    // sits in an array local to the loop, and a box without strings would keep the address as its
    // value.
    HWND MakeCombo(DWORD style, int id = 300)
    {
        HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 150, 120,
                                     parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr,
                                     nullptr);
        EXPECT_NE(combo, nullptr);
        for (int i = 0; i < 3; ++i) {
            const wchar_t text[2] = {static_cast<wchar_t>(L'1' + i), 0};
            // The returned index is used rather than i, so the data stays with its text even in a
            // sorting box.
            const auto at = static_cast<WPARAM>(SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
            SendMessageW(combo, CB_SETITEMDATA, at, 100 + i);
        }
        h->Pump();
        return combo;
    }
    UiTestHarness* h = nullptr;
    DrawingParent parent;
};

TEST_F(OwnerDrawTest, TheFieldAndThenTheEntriesAreMeasuredOnce)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    ASSERT_EQ(parent.measures.size(), 2u);
    EXPECT_EQ(parent.measures[0].itemID, static_cast<UINT>(-1));
    EXPECT_EQ(parent.measures[1].itemID, 0u);
    for (const MEASUREITEMSTRUCT& m : parent.measures) {
        EXPECT_EQ(m.CtlType, static_cast<UINT>(ODT_COMBOBOX));
        EXPECT_EQ(m.CtlID, 300u);
    }
    // A wParam of -1 asks for the height of the selection field, an index for that of an entry.
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), kFieldHeight);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), kItemHeight);
    RECT wr;
    GetWindowRect(combo, &wr);
    EXPECT_GT(wr.bottom - wr.top, kFieldHeight) << "the box is as tall as its field and frame";

    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    h->Pump();
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_EQ(parent.measures.size(), 2u) << "dropping the list measures nothing again";
}

TEST_F(OwnerDrawTest, TheParentDrawsTheFieldAndEachEntry)
{
    HWND combo = MakeCombo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS);
    // Drops the draws made while the box was created, so what follows belongs to the new
    // selection.
    parent.draws.clear();
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    h->Pump();
    ASSERT_FALSE(parent.draws.empty());
    // The newest request, since the field may be drawn more than once after a change.
    const DRAWITEMSTRUCT field = parent.draws.back();
    EXPECT_EQ(field.CtlType, static_cast<UINT>(ODT_COMBOBOX));
    EXPECT_EQ(field.itemID, 1u);
    EXPECT_NE(field.itemState & ODS_COMBOBOXEDIT, 0u);
    EXPECT_EQ(field.itemData, 101u);
    EXPECT_EQ(field.hwndItem, combo);
    EXPECT_EQ(h->Grab(combo).At(field.rcItem.left + 2, field.rcItem.top + 2), kField);

    parent.draws.clear();
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    h->Pump();
    std::vector<UINT> entries;
    std::vector<UINT> chosen;
    for (const DRAWITEMSTRUCT& d : parent.draws) {
        // Opening the list may redraw the field as well; only the list's own rows are collected.
        if (d.itemState & ODS_COMBOBOXEDIT)
            continue;
        entries.push_back(d.itemID);
        if (d.itemState & ODS_SELECTED)
            chosen.push_back(d.itemID);
        EXPECT_EQ(d.rcItem.bottom - d.rcItem.top, kItemHeight);
        EXPECT_EQ(d.itemData, 100u + d.itemID);
        EXPECT_EQ(d.hwndItem, combo) << "entries are the combo box's items";
    }
    EXPECT_EQ(entries, (std::vector<UINT>{0, 1, 2}));
    EXPECT_EQ(chosen, (std::vector<UINT>{1}));
    HWND list = parent.dropList;
    ASSERT_NE(list, nullptr);
    const Pixels p = h->Grab(list);
    // Half of 17 is 8, inside the first row; 17 + 8 = 25 falls in the second, which covers 17 to
    // 33 and is the selected one.
    EXPECT_EQ(p.At(5, kItemHeight / 2), kEntry);
    EXPECT_EQ(p.At(5, kItemHeight + kItemHeight / 2), kChosen);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(OwnerDrawTest, ABoxWithItsOwnMembersMeasuresAndDrawsItself)
{
    // A parent with no answers of its own: the requests reach the box's members.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", WS_POPUP | WS_VISIBLE, 50, 50, 300, 250, nullptr, nullptr));
    SelfDrawnCombo own;
    ASSERT_TRUE(own.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                           CRect(10, 10, 160, 130), &plain, 301));
    own.AddString(L"one");
    own.SetCurSel(0);
    h->Pump();
    // The field is asked for first, then one entry; with a fixed height that single answer serves
    // the whole list.
    EXPECT_EQ(own.measured, (std::vector<UINT>{static_cast<UINT>(-1), 0}));
    ASSERT_FALSE(own.drawn.empty());
    EXPECT_EQ(own.drawn.back(), 0u);
    EXPECT_EQ(own.SendMessage(CB_GETITEMHEIGHT, 0, 0), 30);
    // The combo box is a child window of plain and is destroyed with it.
    plain.DestroyWindow();
}

TEST_F(OwnerDrawTest, WithoutStringsTheBoxKeepsValues)
{
    HWND combo = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 10, 10, 150, 120, parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // The values are not pointers: the box must never read them as text.
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 7), 0);
    EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 3), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 3);
    // Without strings the search compares the value itself, so looking for 3 finds the item at
    // index 1.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), 3), 1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, 1, 7), 0) << "the search wraps round";
    // No item holds 9, so nothing is selected and the call reports CB_ERR.
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), 9), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), 3), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    h->Pump();
    DestroyWindow(combo);

    // A box with an edit keeps its texts whatever the style says: the edit shows them.
    HWND paths = CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_SORT,
                                 10, 10, 150, 120, parent.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_NE(paths, nullptr);
    SendMessageW(paths, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"/b"));
    SendMessageW(paths, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"/a"));
    wchar_t text[8] = {};
    // CBS_SORT puts "/a" at index 0 although it was added second, which leaves "/b" at index 1.
    SendMessageW(paths, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L"/a");
    EXPECT_EQ(SendMessageW(paths, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"/b")), 1);
    DestroyWindow(paths);
}

// An owner-drawn static paints in its own DrawItem, on every paint.
class GraphStatic : public CStatic {
public:
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, kEntry);
    }
};

TEST_F(OwnerDrawTest, AnOwnerDrawnStaticDrawsItselfOnEveryPaint)
{
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, L"plain", WS_POPUP | WS_VISIBLE, 50, 50, 300, 250, nullptr, nullptr));
    GraphStatic graph;
    ASSERT_TRUE(graph.Create(L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW | SS_NOTIFY, CRect(10, 150, 110, 170), &plain, 302));
    h->Pump();
    EXPECT_EQ(graph.draws, 1);
    // Reading the pixels must not cause a draw, or the count after the next paint would be 3.
    EXPECT_EQ(h->Grab(graph.m_hWnd).At(50, 10), kEntry);
    // FALSE asks for no background erase; the draw count must still go up.
    graph.Invalidate(FALSE);
    h->Pump();
    EXPECT_EQ(graph.draws, 2);
    plain.DestroyWindow();
}

}  // namespace
}  // namespace dyvex::test
