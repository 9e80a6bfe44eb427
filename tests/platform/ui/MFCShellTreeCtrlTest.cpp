// The picker's folder tree over a folder made for the test: the way to a folder
// expanded and selected, children read on first expansion, folders only, the related
// list following the tree and the tree following the list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/TempFiles.h"
#include "platform/ui/controls/MFCShellListCtrl.h"
#include "platform/ui/controls/MFCShellTreeCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

namespace fs = std::filesystem;

class MFCShellTreeCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        const fs::path base =
            (fs::path(std::wstring(GetPrivateTempFolder().GetString())) / L"tree").lexically_normal();
        root = base.wstring().c_str();
        fs::remove_all(base);
        fs::create_directories(base / L"sub" / L"inner");
        fs::create_directories(base / L"empty");
        fs::create_directories(base / L".dot");
        std::ofstream(base / L"file.txt") << "x";
        std::ofstream(base / L"sub" / L"deep.txt") << "d";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(0, 0, 250, 400),
                                &parent, 1032));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(250, 0, 700, 400), &parent, 1029));
        h->Pump();
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        h->Pump();
        fs::remove_all(fs::path(std::wstring(root.GetString())));
    }
    std::vector<CString> Children(HTREEITEM item)
    {
        std::vector<CString> out;
        for (HTREEITEM c = tree.GetChildItem(item); c != nullptr; c = tree.GetNextSiblingItem(c))
            out.push_back(tree.GetItemText(c));
        return out;
    }
    UiTestHarness* h = nullptr;
    CString root;
    CWnd parent;
    CMFCShellTreeCtrl tree;
    CMFCShellListCtrl list;
};

TEST_F(MFCShellTreeCtrlTest, SelectPathExpandsTheWayAndListsFoldersOnly)
{
    HTREEITEM top = tree.GetRootItem();
    ASSERT_NE(top, nullptr);
    CString path;
    ASSERT_TRUE(tree.GetItemPath(path, top));
    EXPECT_EQ(path, CString(L"/"));

    ASSERT_TRUE(tree.SelectPath(root + L"/sub"));
    HTREEITEM selected = tree.GetSelectedItem();
    ASSERT_TRUE(tree.GetItemPath(path));
    EXPECT_EQ(path, root + L"/sub");
    HTREEITEM base = tree.GetParentItem(selected);
    EXPECT_EQ(Children(base), (std::vector<CString>{L"empty", L"sub"}));  // no file, no dot folder
    EXPECT_TRUE(tree.ItemHasChildren(selected));
    // An empty folder has no button once it is known to be empty.
    HTREEITEM empty = tree.GetChildItem(base);
    EXPECT_FALSE(tree.ItemHasChildren(empty));

    // A file selects its folder; a missing path selects nothing.
    ASSERT_TRUE(tree.SelectPath(root + L"/file.txt"));
    tree.GetItemPath(path);
    EXPECT_EQ(path, root);
    EXPECT_FALSE(tree.SelectPath(root + L"/missing"));
    EXPECT_FALSE(tree.SelectPath(L"relative/path"));
}

TEST_F(MFCShellTreeCtrlTest, TreeAndRelatedListFollowEachOther)
{
    tree.SetRelatedList(&list);
    ASSERT_TRUE(tree.SelectPath(root));
    CString folder;
    ASSERT_TRUE(list.GetCurrentFolder(folder));
    EXPECT_EQ(folder, root);
    EXPECT_EQ(list.GetItemCount(), 3);  // empty, sub, file.txt: not the dot folder

    // Into "sub" from the list: the tree selects it.
    int sub = -1;
    for (int i = 0; i < list.GetItemCount(); ++i)
        if (list.GetItemText(i, 0) == L"sub")
            sub = i;
    ASSERT_GE(sub, 0);
    CRect rc;
    list.GetItemRect(sub, &rc, LVIR_LABEL);
    h->DoubleClick(list.m_hWnd, rc.CenterPoint());
    CString path;
    tree.GetItemPath(path);
    EXPECT_EQ(path, root + L"/sub");
    list.GetCurrentFolder(folder);
    EXPECT_EQ(folder, root + L"/sub");
}

}  // namespace
}  // namespace dyvex::test
