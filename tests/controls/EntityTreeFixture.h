// A pair of comparison trees in a window hierarchy like the function view's: a pane (the
// trees' third ancestor), a splitter in it and one view per side holding a tree. The
// pane keeps what the trees send it, the views the notifications.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/EntityFixture.h"
#include "controls/EntityTree.h"
#include "platform/ui/test/UiTestHarness.h"

namespace entity_test {

// Row height in pixels. The trees are made 10 * kRow high, so ten rows fit into each.
constexpr int kRow = 20;


// Serves both as the pane and as the view around a tree. It notes what arrives and then mostly
// lets the normal handling go on, so the trees behave as they would under a real parent.
class Recorder : public CWnd {
public:
    struct Note {
        UINT code;
        HTREEITEM item;
    };
    std::vector<UINT> messages;
    std::vector<Note> notes;
    // A non-zero answer to TVN_SELCHANGING vetoes the change.
    LRESULT vetoSelChanging = 0;

    int Count(UINT message) const
    {
        int n = 0;
        for (UINT m : messages)
            n += m == message;
        return n;
    }
    int Notes(UINT code) const
    {
        int n = 0;
        for (const Note& note : notes)
            n += note.code == code;
        return n;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTITY_ACTIVATE || message == WM_KEYDOWN || message == WM_LBUTTONDOWN ||
            message == WM_CONTEXTMENU)
            messages.push_back(message);
        // These two end here with 0, without the default handling. Key and mouse messages are
        // noted as well but go on to the base class.
        if (message == WM_ENTITY_ACTIVATE || message == WM_CONTEXTMENU)
            return 0;
        if (message == WM_NOTIFY) {
            // The base class reflects the notification to the control that sent it, so the tree's
            // own handler has run before the note is made.
            const LRESULT reflected = CWnd::WindowProc(message, wParam, lParam);
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            // Drawing sends these many times and at moments a test does not control, so they are
            // left out of the notes. The tree's answer still has to go back, or its drawing would
            // change.
            if (hdr->code == NM_CUSTOMDRAW)
                return reflected;
            HTREEITEM item = nullptr;
            // The cast below is valid for these codes alone, since other notifications carry other
            // structs. Their notes keep a null item.
            if (hdr->code == TVN_SELCHANGINGW || hdr->code == TVN_SELCHANGEDW) {
                auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
                // When the selection is cleared there is no new item, so the one that loses it is
                // noted.
                item = nm->itemNew.hItem ? nm->itemNew.hItem : nm->itemOld.hItem;
            }
            notes.push_back({hdr->code, item});
            // The test's answer takes the place of the tree's own here, and the default of 0 lets
            // the change happen.
            if (hdr->code == TVN_SELCHANGINGW)
                return vetoSelChanging;
            return reflected;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

template <class Tree>
class TreePairFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &dyvex::test::UiTestHarness::Get();
        ASSERT_TRUE(pane.CreateEx(0, nullptr, L"pane", WS_POPUP | WS_VISIBLE, 20, 20, 440, 300, nullptr, nullptr));
        ASSERT_TRUE(splitter.CreateEx(0, nullptr, L"splitter", WS_CHILD | WS_VISIBLE, CRect(0, 0, 440, 300), &pane, 1));
        ASSERT_TRUE(leftView.CreateEx(0, nullptr, L"left", WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 300), &splitter, 2));
        ASSERT_TRUE(rightView.CreateEx(0, nullptr, L"right", WS_CHILD | WS_VISIBLE, CRect(220, 0, 440, 300), &splitter, 3));
        const DWORD style = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
        ASSERT_TRUE(left.Create(style, CRect(0, 0, 200, 10 * kRow), &leftView, 10));
        ASSERT_TRUE(right.Create(style, CRect(0, 0, 200, 10 * kRow), &rightView, 10));
        for (Tree* t : {&left, &right}) {
            t->SetItemHeight(kRow);
            t->SetIndent(20);
        }
        // Each tree knows the other, and the right one is marked as side 1. This has to be in
        // place before rows are inserted and used.
        left.partner = &right;
        right.partner = &left;
        right.side = 1;
        h->Pump();
    }
    void TearDown() override
    {
        // The trees go first, while their partner and the views still exist. Destroying the pane
        // then takes the splitter and the views with it, as they are its children.
        left.DestroyWindow();
        right.DestroyWindow();
        pane.DestroyWindow();
        h->Pump();
    }
    // Pairs the listings and shows them in both trees.
    void Show(const std::vector<Entry>& l, const std::vector<Entry>& r, TEntityFilter filter = 1)
    {
        model[0].Build(l);
        model[1].Build(r);
        // Pairing has to come before the rows are inserted, because the placeholders it adds
        // become rows too and keep the two trees level.
        model[0].roots.PairWithList(&model[1].roots);
        for (CEntityItem* item : model[0].roots)
            left.InsertEntity(item, nullptr, filter, FALSE);
        for (CEntityItem* item : model[1].roots)
            right.InsertEntity(item, nullptr, filter, FALSE);
        h->Pump();
    }
    // Rows of a tree, pre-order, "text[image]" indented by depth, "+" for an expanded row.
    static std::wstring Rows(const CTreeCtrl& tree, bool visibleOnly = false)
    {
        std::wstring out;
        std::vector<std::pair<HTREEITEM, int>> roots;
        for (HTREEITEM r = tree.GetRootItem(); r; r = tree.GetNextSiblingItem(r))
            roots.push_back({r, 0});
        // Filled in reverse, so that the first root is at the back and is popped first; the
        // children further down are pushed the same way.
        std::vector<std::pair<HTREEITEM, int>> stack(roots.rbegin(), roots.rend());
        while (!stack.empty()) {
            auto [row, depth] = stack.back();
            stack.pop_back();
            int image = 0, selected = 0;
            tree.GetItemImage(row, image, selected);
            const bool expanded = tree.GetItemState(row, TVIS_EXPANDED) & TVIS_EXPANDED;
            out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + tree.GetItemText(row).GetString() + L"[" +
                   std::to_wstring(image) + L"]" + (expanded ? L"+" : L"") + L"\n";
            // The row itself is already in the text at this point, so a collapsed row is listed
            // and just its children are left out.
            if (visibleOnly && !expanded)
                continue;
            std::vector<HTREEITEM> kids;
            for (HTREEITEM c = tree.GetChildItem(row); c; c = tree.GetNextSiblingItem(c))
                kids.push_back(c);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                stack.push_back({*it, depth + 1});
        }
        return out;
    }
    CPoint Label(const CTreeCtrl& tree, HTREEITEM row) const
    {
        CRect rc;
        // TRUE asks for the rectangle of the text instead of the whole row. It fails for a row
        // that is not visible, so the row must be expanded to first.
        EXPECT_TRUE(tree.GetItemRect(row, &rc, TRUE));
        return CPoint(rc.left + 3, rc.top + rc.Height() / 2);
    }
    HTREEITEM RowOf(int side, const std::wstring& path) const
    {
        // A path that is not in the model gives a null row instead of failing the test.
        CEntityItem* item = ByPath(model[side].roots, path);
        return item ? item->treeItem : nullptr;
    }

    dyvex::test::UiTestHarness* h = nullptr;
    Recorder pane;
    CWnd splitter;
    Recorder leftView, rightView;
    Tree left, right;
    // Index 0 is the left side and 1 the right, the same numbers as the trees' side. The items
    // live here, so the models must outlast the tree windows, which TearDown destroys before the
    // members go.
    Side model[2];
    dyvex::test::ExpectNoModal noModal;
};

} // namespace entity_test
