// Compare > Containing Folder in a two-way tab of the program's main frame: the folders
// of the two files open in a folder compare (a stand-in that records what it was asked);
// a side without a name, or a name without a folder, opens nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "app/ui/VxCodeDoc.h"
#include "compare/CodeMergeDoc.h"
#include "compare/ui/DiffFrame.h"
#include "parse/TestFiles.h"
#include "platform/base/Responder.h"
#include "platform/base/Utf16.h"
#include "platform/ui/docview/View.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppSettings.h"
#include "tests/compare/ui/HostedProgram.h"

namespace {

std::vector<std::string>& FolderRequests()
{
    static std::vector<std::string> requests;
    return requests;
}

class FolderStandInView : public CView {
    DECLARE_DYNCREATE(FolderStandInView)
public:
    void OnDraw(CDC*) override {}
};

// Registered in SetUp for the folder compare kind, so a request for such a tab creates this frame
// and reaches CompareFolders, which logs the two paths and reports success without reading any
// folder.
class FolderStandInFrame : public CVxMDIChildWndEx {
    DECLARE_DYNCREATE(FolderStandInFrame)
public:
    TChildKind GetChildKind() const override { return kChildFolderCompare; }
    bool CompareFolders(LPCWSTR left, LPCWSTR right) override
    {
        // One entry per call, both sides joined by a bar: folders /t/a and /t/b give "/t/a|/t/b".
        FolderRequests().push_back(dyvex::ToUtf8(left) + "|" + dyvex::ToUtf8(right));
        return true;
    }
    void CollapseBothTrees() override {}
};

IMPLEMENT_DYNCREATE(FolderStandInView, CView)
IMPLEMENT_DYNCREATE(FolderStandInFrame, CVxMDIChildWndEx)

class ContainingFolderTest : public HostedProgramTest {
protected:
    void SetUp() override
    {
        FolderRequests().clear();
        ASSERT_TRUE(StartProgram([] {
            RegisterCompareWindows();
            RegisterChildWindowClasses(kChildFolderCompare, RUNTIME_CLASS(CVxCodeDoc),
                                       RUNTIME_CLASS(FolderStandInFrame), RUNTIME_CLASS(FolderStandInView));
        }));
    }

    static std::string Folder(const std::string& name)
    {
        // A folder left by an earlier run is accepted, since create_directories doesn't fail on an
        // existing one.
        const std::string path = TestTempDir() + "/containing_" + name;
        std::filesystem::create_directories(path);
        return path;
    }
    static CString Write(const std::string& path, const char* bytes)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fputs(bytes, f);
            std::fclose(f);
        }
        // Widens byte by byte, so the result matches the path only while it is plain ASCII.
        return CString(std::wstring(path.begin(), path.end()));
    }
    // Returns null both when the frame created isn't a CDiffFrame and when the files don't open,
    // so callers check the result before using the tab.
    CDiffFrame* OpenTab(const CString& left, const CString& right)
    {
        CVxMDIChildWndEx* frame = Main()->CreateChildFrame(kChildFileCompare);
        auto* tab = dynamic_cast<CDiffFrame*>(frame);
        if (!tab || !tab->OpenFiles(left, right, FALSE, FALSE))
            return nullptr;
        ui().Pump();
        return tab;
    }
    // Compare > Containing Folder, as the menu sends it to the tab.
    static void CompareContainingFolder(CDiffFrame* tab)
    {
        tab->SendMessage(WM_COMMAND, ID_COMPARE_CONTAINING_FOLDER, 0);
        ui().Pump();
    }

    dyvex::StrictResponder m_strict;
};

TEST_F(ContainingFolderTest, TheFoldersOfTheTwoFilesOpenInAFolderCompare)
{
    const std::string left = Folder("left");
    const std::string right = Folder("right");
    CDiffFrame* tab = OpenTab(Write(left + "/x.c", "int a;\n"), Write(right + "/x.c", "int b;\n"));
    ASSERT_NE(tab, nullptr);
    CompareContainingFolder(tab);
    // Comparing the whole list also rules out a second request or swapped sides.
    ASSERT_EQ(FolderRequests(), std::vector<std::string>{left + "|" + right});
    auto* opened = dynamic_cast<CVxMDIChildWndEx*>(Main()->MDIGetActive());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetChildKind(), kChildFolderCompare);
}

TEST_F(ContainingFolderTest, ASideWithoutANameOrWithoutAFolderOpensNothing)
{
    const std::string folder = Folder("one");
    const CString named = Write(folder + "/y.c", "int y;\n");
    Write(folder + "/z.c", "int z;\n");

    // Names as given on a command line run from the files' own folder: no folder part.
    char previous[4096] = {};
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    CDiffFrame* relative = OpenTab(L"y.c", L"z.c");
    // The working folder belongs to the whole process, so it is restored before the tab is
    // checked: a failed assertion returns at once and would leave later tests in the wrong folder.
    ASSERT_EQ(::chdir(previous), 0);
    ASSERT_NE(relative, nullptr);
    ASSERT_NE(relative->GetMergeDoc(), nullptr);
    // Proves the document kept the bare name; with a full path stored, the third case would have a
    // folder to open.
    ASSERT_EQ(relative->GetMergeDoc()->GetLeftFileName(), CString(L"y.c"));

    struct Case {
        const char* what;
        CDiffFrame* tab;
    };
    // All three tabs are open before the loop begins, so each case has to activate its own.
    const Case cases[] = {
        {"right side empty", OpenTab(named, L"")},
        {"left side empty", OpenTab(L"", named)},
        {"names without a folder", relative},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.tab, nullptr);
        Main()->MDIActivate(c.tab);
        ui().Pump();
        CompareContainingFolder(c.tab);
        EXPECT_TRUE(FolderRequests().empty());
        // A newly opened folder tab would have taken the activation from this one.
        EXPECT_EQ(Main()->MDIGetActive(), c.tab);
    }
}

} // namespace
