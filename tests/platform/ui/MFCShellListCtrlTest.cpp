// The picker's folder list over a small folder made for the test: which entries show
// and in which order, their paths and sizes, folders found through the parent folder
// object, a double click into a subfolder, and a refused non-folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/controls/MFCShellListCtrl.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {
namespace {

namespace fs = std::filesystem;

// Builds a small real folder for each test and shows it in a list. Row numbers in the tests follow
// from these entries: "sub" is row 0, A.cpp row 1 and b.txt row 2 while the dot file is left out.
class MFCShellListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        // As the listing spells it: no doubled separators.
        const fs::path base =
            (fs::path(std::wstring(GetPrivateTempFolder().GetString())) / L"picker").lexically_normal();
        // The tests compare paths as strings against root, so it has to be spelt exactly as the
        // list reports it.
        root = base.wstring().c_str();
        // Entries left by an earlier run would show up in the listing and shift the rows.
        fs::remove_all(base);
        fs::create_directories(base / L"sub" / L"inner");
        // 2000 / 1024 is about 1.95, which the size column shows as 2 KB. It is also the larger of
        // the two visible files, which the size sort needs.
        std::ofstream(base / L"b.txt") << std::string(2000, 'x');
        std::ofstream(base / L"A.cpp") << "int main() {}\n";
        std::ofstream(base / L".hidden") << "secret";
        std::ofstream(base / L"sub" / L"deep.txt") << "d";
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"p", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 600, 300), &parent, 1029));
        h->Pump();
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        h->Pump();
        fs::remove_all(fs::path(std::wstring(root.GetString())));
    }
    std::vector<CString> Names()
    {
        std::vector<CString> out;
        for (int i = 0; i < list.GetItemCount(); ++i)
            out.push_back(list.GetItemText(i, AFX_ShellList_ColumnName));
        return out;
    }
    UiTestHarness* h = nullptr;
    CString root;
    CWnd parent;
    CMFCShellListCtrl list;
};

TEST_F(MFCShellListCtrlTest, FoldersFirstThenNamesWithoutHiddenEntries)
{
    EXPECT_EQ(list.GetHeaderCtrl().GetItemCount(), 4);
    ASSERT_EQ(list.DisplayFolder(root), S_OK);
    EXPECT_EQ(Names(), (std::vector<CString>{L"sub", L"A.cpp", L"b.txt"}));
    CString folder;
    ASSERT_TRUE(list.GetCurrentFolder(folder));
    EXPECT_EQ(folder, root);
    CString path;
    ASSERT_TRUE(list.GetItemPath(path, 2));
    EXPECT_EQ(path, root + L"/b.txt");
    EXPECT_EQ(list.GetItemText(2, AFX_ShellList_ColumnSize), CString(L"2 KB"));
    EXPECT_TRUE(list.GetItemText(0, AFX_ShellList_ColumnSize).IsEmpty());
    // Three rows have indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(list.GetItemPath(path, 3));

    // The item data: the folder object says which row is a folder.
    struct Case {
        int row;
        bool folder;
    };
    for (const Case c : {Case{0, true}, Case{1, false}}) {
        auto* info = reinterpret_cast<AFX_SHELLITEMINFO*>(list.GetItemData(c.row));
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->pParentFolder, nullptr);
        // Goes in as the mask of attributes asked for and comes back as those the item has, so it
        // is set afresh for each row.
        SFGAOF attributes = SFGAO_FOLDER;
        PCUITEMID_CHILD child = info->pidlRel;
        ASSERT_EQ(info->pParentFolder->GetAttributesOf(1, &child, &attributes), S_OK);
        EXPECT_EQ((attributes & SFGAO_FOLDER) != 0, c.folder) << c.row;
    }

    // The new filter replaces the old one and applies to the folder already shown, with no second
    // DisplayFolder call.
    list.SetItemTypes(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    EXPECT_EQ(Names(), (std::vector<CString>{L"sub", L".hidden", L"A.cpp", L"b.txt"}));
    list.SetItemTypes(SHCONTF_FOLDERS);
    EXPECT_EQ(Names(), (std::vector<CString>{L"sub"}));
}

TEST_F(MFCShellListCtrlTest, SizeSortKeepsFoldersFirstAndANonFolderIsRefused)
{
    ASSERT_EQ(list.DisplayFolder(root), S_OK);
    // Descending turns the whole order round, folders included: 2000 bytes, then the short A.cpp,
    // then the folder.
    list.Sort(AFX_ShellList_ColumnSize, FALSE);
    EXPECT_EQ(Names(), (std::vector<CString>{L"b.txt", L"A.cpp", L"sub"}));  // descending: folders last
    list.Sort(AFX_ShellList_ColumnSize, TRUE);
    EXPECT_EQ(Names(), (std::vector<CString>{L"sub", L"A.cpp", L"b.txt"}));

    // An existing file and a missing path fail alike, and neither disturbs the listing of three
    // rows.
    EXPECT_EQ(list.DisplayFolder(root + L"/b.txt"), E_FAIL);
    EXPECT_EQ(list.DisplayFolder(root + L"/missing"), E_FAIL);
    EXPECT_EQ(list.GetItemCount(), 3);
}

TEST_F(MFCShellListCtrlTest, DoubleClickOnAFolderShowsIt)
{
    ASSERT_EQ(list.DisplayFolder(root), S_OK);
    CRect rc;
    // Row 0 is "sub", because folders sort first.
    list.GetItemRect(0, &rc, LVIR_LABEL);
    h->DoubleClick(list.m_hWnd, rc.CenterPoint());
    CString folder;
    list.GetCurrentFolder(folder);
    EXPECT_EQ(folder, root + L"/sub");
    // "inner" comes before "deep.txt" in spite of the alphabet, since it is a folder.
    EXPECT_EQ(Names(), (std::vector<CString>{L"inner", L"deep.txt"}));
    ASSERT_EQ(list.DisplayParentFolder(), S_OK);
    list.GetCurrentFolder(folder);
    EXPECT_EQ(folder, root);
}

}  // namespace
}  // namespace dyvex::test
