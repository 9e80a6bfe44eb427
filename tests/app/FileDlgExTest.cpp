// The file-and-folder picker driven offscreen over a folder made for the test: where it
// opens for a file, a folder and nothing; Enter in the path box; the picked items in
// list order; double-clicks on a folder and on a file; the browse buttons' reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/ui/FileDlgEx.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder with four files and a "sub" folder that holds inner.txt and an
// empty "deeper". Run opens the picker and hands it to a step; the static helpers read or change
// the open dialog from inside that step.
class FileDlgExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        // Normalized because the tests compare paths as plain text: a leftover "." or doubled
        // slash in the root would make equal folders look different.
        const fs::path base =
            (fs::path(std::wstring(dyvex::GetPrivateTempFolder().GetString())) / L"picker").lexically_normal();
        // A run that was broken off may have left files behind, and these would show up as extra
        // rows.
        fs::remove_all(base);
        fs::create_directories(base / L"sub" / L"deeper");
        for (const wchar_t* name : {L"a.txt", L"b.txt", L"c.txt", L"d.txt"})
            std::ofstream(base / name) << "x\n";
        std::ofstream(base / L"sub" / L"inner.txt") << "y\n";
        root = base.wstring().c_str();
    }
    void TearDown() override { fs::remove_all(fs::path(std::wstring(root.GetString()))); }

    // Runs the picker from a path; the step drives it while it is open.
    INT_PTR Run(const CString& start, std::function<int(CFileDlgEx&)> step, std::vector<CString>* picked = nullptr,
                CString* current = nullptr)
    {
        ScriptedResponder responder;
        // Set before DoModal, which blocks until the step has answered. The step is therefore
        // called while Run is still active, and what the lambdas capture by reference is still
        // alive.
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            EXPECT_EQ(request.caption, CString(L"Select  file / folder"));
            // The cast is unchecked, so the first dialog to open must be the picker itself.
            return step(*static_cast<CFileDlgEx*>(request.dialog));
        });
        CFileDlgEx dialog(start);
        const INT_PTR result = dialog.DoModal();
        // Read after DoModal has returned, so these check what the dialog object keeps once its
        // window has closed.
        if (picked)
            *picked = dialog.GetPickedPaths();
        if (current)
            *current = dialog.GetPath();
        return result;
    }
    static CString EditText(CFileDlgEx& dialog)
    {
        CString text;
        dialog.GetDlgItemText(IDC_PICKER_PATH, text);
        return text;
    }
    static std::vector<CString> SelectedNames(CFileDlgEx& dialog)
    {
        std::vector<CString> names;
        CMFCShellListCtrl2& list = dialog.GetList();
        // GetNextSelectedItem moves the position on and makes it null after the last selected row.
        // The names come out in row order, whatever order they were selected in.
        for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
            names.push_back(list.GetItemText(list.GetNextSelectedItem(pos), AFX_ShellList_ColumnName));
        return names;
    }
    // Gives -1 when no row has that name, which the callers use as the sign of a missing item.
    static int Row(CFileDlgEx& dialog, const wchar_t* name)
    {
        CMFCShellListCtrl2& list = dialog.GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, AFX_ShellList_ColumnName) == name)
                return i;
        return -1;
    }
    // Adds the row to the selection without clearing the others, so repeated calls build a
    // multiple selection. A failed ASSERT leaves only this helper; the calling step runs on.
    static void Select(CFileDlgEx& dialog, const wchar_t* name)
    {
        const int row = Row(dialog, name);
        ASSERT_GE(row, 0) << "no row " << name;
        dialog.GetList().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    static void DoubleClickRow(CFileDlgEx& dialog, const wchar_t* name)
    {
        const int row = Row(dialog, name);
        ASSERT_GE(row, 0) << "no row " << name;
        CRect rect;
        dialog.GetList().GetItemRect(row, &rect, LVIR_BOUNDS);
        // Aims 5 pixels in from the row's left edge and at half its height, so the click falls
        // inside the row.
        UiTestHarness::Get().DoubleClick(dialog.GetList().m_hWnd, CPoint(rect.left + 5, rect.CenterPoint().y));
    }
    static CString ListFolder(CFileDlgEx& dialog)
    {
        CString folder;
        dialog.GetList().GetCurrentFolder(folder);
        return folder;
    }
    CString root;
};

} // namespace

TEST_F(FileDlgExTest, OpenedWithAFileShowsItsFolderWithTheFileSelected)
{
    const CString file = root + L"/b.txt";
    std::vector<CString> picked;
    const INT_PTR result = Run(file, [&](CFileDlgEx& dialog) {
        EXPECT_EQ(ListFolder(dialog), root);
        // Nothing in the step selects a row, so this selection comes from the start path alone.
        EXPECT_EQ(SelectedNames(dialog), (std::vector<CString>{L"b.txt"}));
        EXPECT_EQ(EditText(dialog), file);
        CString treePath;
        EXPECT_TRUE(dialog.GetTree().GetItemPath(treePath));
        EXPECT_EQ(treePath, root);
        // Folders first, then the files; the tree lists folders only.
        EXPECT_EQ(dialog.GetList().GetItemText(0, AFX_ShellList_ColumnName), CString(L"sub"));
        dialog.GetList().SetFocus(); // as a click on OK takes it from the path box
        return IDOK;
    }, &picked);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(picked, (std::vector<CString>{file}));
}

TEST_F(FileDlgExTest, OpenedEmptyShowsTheRootExpandedAndNothingSelected)
{
    std::vector<CString> picked;
    CString current = L"unset";
    const INT_PTR result = Run(CString(), [&](CFileDlgEx& dialog) {
        HTREEITEM top = dialog.GetTree().GetRootItem();
        EXPECT_NE(top, nullptr);
        // Masked again after the call, so that other state bits in the answer cannot make the
        // check pass.
        EXPECT_TRUE(dialog.GetTree().GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_TRUE(SelectedNames(dialog).empty());
        EXPECT_TRUE(EditText(dialog).IsEmpty());
        // IDOK sent while the path box has the focus goes to the typed path and does not close the
        // dialog, as the Enter test below shows. The focus is moved first so that this IDOK ends
        // it.
        dialog.GetList().SetFocus();
        return IDOK;
    }, &picked, &current);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(picked.empty());
}

TEST_F(FileDlgExTest, EnterInThePathBoxGoesThereAndKeepsTheDialogOpen)
{
    std::vector<CString> picked;
    CString current;
    const INT_PTR result = Run(root + L"/a.txt", [&](CFileDlgEx& dialog) {
        dialog.SetDlgItemText(IDC_PICKER_PATH, root + L"/sub");
        dialog.GetDlgItem(IDC_PICKER_PATH)->SetFocus();
        // Stands for Enter: the same command as a click on OK, told apart only by the focus being
        // in the path box.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        UiTestHarness::Get().Pump();
        // A dialog that is ending can be hidden while its handle still exists, so both are
        // checked.
        EXPECT_TRUE(IsWindow(dialog.m_hWnd) && dialog.IsWindowVisible()); // still open
        EXPECT_EQ(ListFolder(dialog), root + L"/sub");
        EXPECT_GE(Row(dialog, L"inner.txt"), 0);
        // A path that is no file or folder shows no folder but stays the current path.
        dialog.SetDlgItemText(IDC_PICKER_PATH, root + L"/missing");
        // This time the path is entered through the Go button, so both ways of using the box are
        // covered.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PICKER_GO, BN_CLICKED), 0);
        EXPECT_EQ(EditText(dialog), root + L"/missing");
        EXPECT_EQ(std::wstring(dialog.GetPath().GetString()), std::wstring((root + L"/missing").GetString()));
        dialog.GetList().SetFocus();
        // Checked again because moving the focus out of the box must not replace the typed path
        // with the folder or selection in the list.
        EXPECT_EQ(std::wstring(dialog.GetPath().GetString()), std::wstring((root + L"/missing").GetString()));
        return IDOK;
    }, &picked, &current);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(picked.empty()); // nothing selected in the list
    EXPECT_EQ(current, root + L"/missing");
}

TEST_F(FileDlgExTest, OkReturnsTheSelectedItemsInListOrderAndCancelNothing)
{
    struct Case {
        std::vector<const wchar_t*> select;
        int answer;
        std::vector<const wchar_t*> expected;
    } cases[] = {
        {{L"d.txt", L"a.txt", L"c.txt"}, IDOK, {L"a.txt", L"c.txt", L"d.txt"}},
        {{L"sub", L"b.txt"}, IDOK, {L"sub", L"b.txt"}}, // folders and files alike
        {{L"a.txt", L"b.txt"}, IDCANCEL, {}},
    };
    // In the first case d, a and c are selected in that order, so the path box ends on c.txt, yet
    // the picked paths are a, c, d as the rows stand. In the second, sub comes before b.txt
    // because folders are listed first. In the third, two rows are selected but cancelling must
    // still give an empty list.
    for (const Case& c : cases) {
        std::vector<CString> picked;
        const INT_PTR result = Run(root, [&](CFileDlgEx& dialog) {
            for (const wchar_t* name : c.select)
                Select(dialog, name);
            // Each selection shows its path, so the last one is the current path.
            EXPECT_EQ(EditText(dialog), root + L"/" + c.select.back());
            dialog.GetList().SetFocus();
            return c.answer;
        }, &picked);
        EXPECT_EQ(result, c.answer);
        std::vector<CString> expected;
        for (const wchar_t* name : c.expected)
            expected.push_back(root + L"/" + name);
        EXPECT_EQ(picked, expected);
    }
}

TEST_F(FileDlgExTest, DoubleClickOpensAFolderInPlaceAndChoosesAFile)
{
    std::vector<CString> picked;
    const INT_PTR result = Run(root, [&](CFileDlgEx& dialog) {
        DoubleClickRow(dialog, L"sub");
        EXPECT_TRUE(IsWindow(dialog.m_hWnd));
        EXPECT_EQ(ListFolder(dialog), root + L"/sub");
        CString treePath;
        dialog.GetTree().GetItemPath(treePath);
        EXPECT_EQ(treePath, root + L"/sub"); // the tree follows
        // Works only because the first double-click has put the list into "sub"; inner.txt has no
        // row in the root folder.
        DoubleClickRow(dialog, L"inner.txt");
        return IDCANCEL; // not pressed: the double-click has ended the dialog
    }, &picked);
    EXPECT_EQ(result, IDOK);
    // The full path shows that the file was joined to the folder reached by double-click and not
    // to the one the picker was opened with.
    EXPECT_EQ(picked, (std::vector<CString>{root + L"/sub/inner.txt"}));
}

TEST_F(FileDlgExTest, TheBrowseButtonsTakeTheCurrentPathWhenNothingWasPicked)
{
    // With no name to select, the picker opens on "sub" and OK must return that folder itself.
    // With c.txt it opens on the root and returns the selected file. The last case cancels, so
    // Pick must say false.
    struct Case {
        const wchar_t* select;
        int answer;
        bool chosen;
        CString expected;
    } cases[] = {
        {nullptr, IDOK, true, root + L"/sub"},
        {L"c.txt", IDOK, true, root + L"/c.txt"},
        {nullptr, IDCANCEL, false, CString()},
    };
    for (const Case& c : cases) {
        // Run is not used here because Pick creates and runs its own dialog; the responder catches
        // it in the same way.
        ScriptedResponder responder;
        responder.OnNextDialog([&](dyvex::DialogRequest& request) {
            auto& dialog = *static_cast<CFileDlgEx*>(request.dialog);
            if (c.select)
                Select(dialog, c.select);
            dialog.GetList().SetFocus();
            return c.answer;
        });
        std::vector<CString> paths;
        EXPECT_EQ(CFileDlgEx::Pick(nullptr, c.select ? root : root + L"/sub", paths), c.chosen);
        // After a cancel only the false result is checked, not what is left in the paths.
        if (c.chosen) {
            EXPECT_EQ(paths, (std::vector<CString>{c.expected}));
        }
    }
}
