// The File Compare, Folder Compare and Unified Diff Report pages: ignore bits committed
// at once and reverted by Cancel, the "Refresh" sent to the active compare window, the
// ratio sliders, the filter table, and the controls that depend on others.
#include <gtest/gtest.h>

#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "platform/ui/frames/FrameWnd.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

// Stand-ins for the compare frames, known to the pages by class name.
class CDiffFrame : public CFrameWnd {
    // The runtime class made by this macro holds the class name the pages look for. Renaming the
    // class would make them miss the frame, and no refresh would be counted.
    DECLARE_DYNAMIC(CDiffFrame)
public:
    int refreshes = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Command 132 is the refresh. It is counted and reported as handled, so it does not go on
        // to CFrameWnd.
        if (LOWORD(wParam) == 132) {
            ++refreshes;
            return TRUE;
        }
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};
IMPLEMENT_DYNAMIC(CDiffFrame, CFrameWnd)

class CTwoDirsFrame : public CDiffFrame {
    // Inherits the refresh counter and adds nothing but a class name of its own.
    DECLARE_DYNAMIC(CTwoDirsFrame)
};
IMPLEMENT_DYNAMIC(CTwoDirsFrame, CDiffFrame)

namespace dyvex::test {
namespace {

// Page positions passed to RunSheet. They must match the order of pages in the sheet, or the tests
// would look for their controls on the wrong page.
constexpr int kMatchingPage = 6;
constexpr int kFolderPage = 7;
constexpr int kUnifiedPage = 8;

// Lets a test choose which compare window counts as active; null means that none is open.
struct FrameWithChild : CountingFrame {
    CFrameWnd* child = nullptr;
    CFrameWnd* GetActiveChildFrame() override { return child; }
};

class ComparePages : public OptionsFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so that nothing it does can replace the main frame
        // installed here.
        OptionsFixture::SetUp();
        SetMainFrame(&withChild);
    }
    // A frame deletes itself when its window is destroyed.
    template <class Frame>
    Frame* MakeFrame()
    {
        // The pointer is good only until DestroyWindow. Tests therefore read the refresh count
        // first, then destroy the window and clear withChild.child, so that no page can reach a
        // deleted frame.
        auto* f = new Frame;
        f->CreateEx(0, nullptr, L"compare", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0);
        withChild.child = f;
        return f;
    }
    FrameWithChild withChild;
};

// Goes through the ignore boxes one at a time, with a new frame for each so that the count starts
// at 0. Pressing a box changes the option before the sheet is closed, so Cancel has to put the old
// value back and tell the compare window to refresh.
TEST_F(ComparePages, IgnoreBoxesReachTheOptionAtOnceAndCancelRefreshesTheFileCompare)
{
    for (const auto& box : COpPageMatching::kIgnoreBoxes) {
        SCOPED_TRACE(box.controlId);
        auto diff = MakeFrame<CDiffFrame>();
        // This bit is set beforehand to show that a click adds its own bit without clearing
        // others, and that Cancel returns to the earlier value and not to 0.
        settings->GIO = IGNORE_REGEX_WORDS;
        RunSheet(kMatchingPage, [&](HWND sheet) {
            HWND page = ShownPage(sheet);
            EXPECT_EQ(IsDlgButtonChecked(page, box.controlId), static_cast<UINT>(BST_UNCHECKED));
            Press(page, box.controlId);
            EXPECT_EQ(settings->GIO, IGNORE_REGEX_WORDS | box.bit);
            Press(sheet, IDCANCEL);
        });
        // Handles pending messages before the count is read; a refresh that was posted would
        // otherwise be missed.
        h->Pump();
        EXPECT_EQ(settings->GIO, static_cast<DWORD>(IGNORE_REGEX_WORDS));
        EXPECT_EQ(diff->refreshes, 1);
        diff->DestroyWindow();
        withChild.child = nullptr;
    }
}

TEST_F(ComparePages, RatiosAreClampedAndFollowTheirSliders)
{
    // 150 is above the range, so it shows as 100 and is stored as 100 on OK, while 62 is within
    // the range and shows unchanged.
    settings->GeneralMinWordCoef = 150;
    settings->GeneralMinLineCoef = 62;
    RunSheet(kMatchingPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(GetDlgItemInt(page, 1166, nullptr, TRUE), 100u);
        EXPECT_EQ(GetDlgItemInt(page, 1164, nullptr, TRUE), 62u);
        EXPECT_EQ(SendDlgItemMessageW(page, 1158, TBM_GETPOS, 0, 0), 62);
        // Dragging a slider shows its value; typing a number moves its slider.
        HWND slider = GetDlgItem(page, 1156);
        SendMessageW(slider, TBM_SETPOS, TRUE, 33);
        // TBM_SETPOS moves the slider without telling its parent, so the test sends the scroll
        // message that a real drag would cause.
        SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 33), reinterpret_cast<LPARAM>(slider));
        EXPECT_EQ(GetDlgItemInt(page, 1165, nullptr, TRUE), 33u);
        // Setting the text makes the edit control send EN_CHANGE, just as typing does, and the
        // slider follows from that.
        SetDlgItemTextW(page, 1164, L"70");
        EXPECT_EQ(SendDlgItemMessageW(page, 1158, TBM_GETPOS, 0, 0), 70);
        Press(sheet, IDOK);
    });
    auto back = ReadBack();
    // The three results come by different ways: 100 was clamped, 70 was typed and 33 was dragged.
    EXPECT_EQ(back->GeneralMinWordCoef, 100);
    EXPECT_EQ(back->GeneralMinLineCoef, 70);
    EXPECT_EQ(back->GeneralMinObjCoef, 33);
}

// With the maximum at 4096, OK refuses 5000 with a message and keeps the sheet open. The corrected
// 4000 is then accepted, and the single recorded question shows that the second OK raised none.
TEST_F(ComparePages, KeywordCoefficientCannotExceedTheMaximum)
{
    settings->GeneralMaxMatchingCoef = 4096;
    settings->GeneralMinKeywordMatchCoef = 100;
    ScriptedResponder responder;
    RunSheet(kMatchingPage, responder, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        SetDlgItemTextW(page, COpPageMatching::kKeywordCoefEdit, L"5000");
        // The answer has to be queued before the press, because the message box opens while the
        // press is being handled.
        responder.Answer(IDOK);
        Press(sheet, IDOK);
        EXPECT_TRUE(IsWindowVisible(sheet));
        SetDlgItemTextW(page, COpPageMatching::kKeywordCoefEdit, L"4000");
        Press(sheet, IDOK);
    });
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Enter an integer between 1 and 4096."));
    EXPECT_EQ(settings->GeneralMinKeywordMatchCoef, 4000u);
}

TEST_F(ComparePages, ExtractSectionEnablesItsTwoBoxes)
{
    // The option starts on, so the press on 1111 turns it off and both dependent boxes go grey.
    settings->GeneralExtractSection = 1;
    RunSheet(kMatchingPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1110)));
        Press(page, 1111);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1110)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1112)));
        Press(sheet, IDCANCEL);
    });
}

TEST_F(ComparePages, FolderContentOptionsRefreshTheFolderCompareOnOk)
{
    // Pairs a box with the number of refreshes expected after OK: changing 1161 or 1153 refreshes
    // the folder compare, changing 1151 or 1152 does not.
    struct Case {
        int box;
        int refreshes;
    };
    const Case cases[] = {{1161, 1}, {1153, 1}, {1151, 0}, {1152, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto dirs = MakeFrame<CTwoDirsFrame>();
        RunSheet(kFolderPage, [&](HWND sheet) {
            Press(ShownPage(sheet), c.box);
            Press(sheet, IDOK);
        });
        h->Pump();
        EXPECT_EQ(dirs->refreshes, c.refreshes);
        dirs->DestroyWindow();
        withChild.child = nullptr;
    }
}

// Twelve filters go in but the table takes ten, so f11 and f12 are gone after OK. Row 1, which is
// f2, loses its name and is dropped as well. That leaves nine: f1, then f3 to f10.
TEST_F(ComparePages, FilterTableKeepsTenRowsAndDropsNamelessOnes)
{
    settings->ClearFolderFilters();
    for (int i = 1; i <= 12; ++i) {
        CString name;
        name.Format(L"f%d", i);
        settings->AddFolderFilter(name, L"-*.o");
    }
    settings->GTWNNDF = 7;
    RunSheet(kFolderPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(IsDlgButtonChecked(page, 1257), static_cast<UINT>(BST_CHECKED)) << "above 2 shows as 2";
        // FromHandlePermanent returns the C++ object already attached to the window and never a
        // temporary wrapper, so the casts can reach the real sheet and its page.
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        auto* folder = dynamic_cast<COpPageFolderViewer*>(s->GetActivePage());
        CMFCEditListCtrl& table = folder->Filters();
        EXPECT_EQ(table.GetItemCount(), 10);
        // Column 1 holds a running number that starts at 1 and column 2 the name, so row index 9
        // shows 10 and f10.
        EXPECT_EQ(table.GetItemText(9, 1), CString(L"10"));
        EXPECT_EQ(table.GetItemText(9, 2), CString(L"f10"));
        table.SetItemText(1, 2, L"");  // a pattern list without a name
        Press(sheet, IDOK);
    });
    std::vector<CString> names;
    for (POSITION pos = settings->m_FolderFilters.GetHeadPosition(); pos;)
        names.push_back(settings->m_FolderFilters.GetNext(pos)->name);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[1], CString(L"f3"));
    EXPECT_EQ(names.back(), CString(L"f10"));
}

TEST_F(ComparePages, FolderDefaultFillsTheBuiltInFilters)
{
    settings->AddFolderFilter(L"mine", L"-x");
    RunSheet(kFolderPage, [&](HWND sheet) {
        Press(ShownPage(sheet), IDC_OPTION_PAGE_DEFAULT);
        Press(sheet, IDOK);
    });
    std::vector<CString> names;
    for (POSITION pos = settings->m_FolderFilters.GetHeadPosition(); pos;)
        names.push_back(settings->m_FolderFilters.GetNext(pos)->name);
    // "mine" is missing, so Default replaces the user's filters and does not add to them.
    EXPECT_EQ(names, (std::vector<CString>{L"-Visual Studio file", L"-Subversion file", L"-SourceSafe file"}));
}

TEST_F(ComparePages, UnifiedDiffDependentControls)
{
    settings->UdOutDetailedDiff = 1;
    settings->ReportFuncList = 1;
    settings->ReportFileFormat = 0;
    settings->ReportLayoutType = 0;
    settings->UdAutoOpenDiffFile = 0;
    // 30 is above the limit of this field. It shows as 16, and OK stores 16 although nobody edited
    // the field.
    settings->GeneralAmountSameLines = 30;
    RunSheet(kUnifiedPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(GetDlgItemInt(page, COpPageUnifiedDiff::kContextLinesEdit, nullptr, FALSE), 16u);
        EXPECT_EQ(IsDlgButtonChecked(page, 1140), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(page, 1142), static_cast<UINT>(BST_CHECKED));
        // The option starts on, so this press switches it off and disables the controls that
        // depend on it. 1273 stays enabled because it depends on the function summary box, which
        // is pressed next.
        Press(page, COpPageUnifiedDiff::kDetailedCheck);
        for (int id : {1118, 1145, 1270, 1142, 1143})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 1273)));
        Press(page, COpPageUnifiedDiff::kFunctionSummaryCheck);
        for (int id : {1273, 1268, 1269})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
        // 1140 and 1141 exclude each other, and choosing the second changes the stored file format
        // from 0 to 1.
        Press(page, 1141);
        EXPECT_EQ(IsDlgButtonChecked(page, 1140), static_cast<UINT>(BST_UNCHECKED));
        Press(sheet, IDOK);
    });
    auto back = ReadBack();
    EXPECT_EQ(back->UdOutDetailedDiff, 0);
    EXPECT_EQ(back->ReportFuncList, 0);
    EXPECT_EQ(back->ReportFileFormat, 1);
    EXPECT_EQ(back->GeneralAmountSameLines, 16u);
    EXPECT_EQ(back->UdAutoOpenDiffFile, 0) << "no control: OK leaves it";

    // The first run left both options at 0, so the values of 1 checked below can only come from
    // Default.
    RunSheet(kUnifiedPage, [&](HWND sheet) {
        Press(ShownPage(sheet), IDC_OPTION_PAGE_DEFAULT);
        Press(sheet, IDOK);
    });
    EXPECT_EQ(settings->UdAutoOpenDiffFile, 1) << "Default resets the option without a control too";
    EXPECT_EQ(settings->UdOutDetailedDiff, 1);
}

} // namespace
} // namespace dyvex::test
