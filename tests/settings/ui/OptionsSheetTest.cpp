// The options sheet driven offscreen as a user does: the binding tables of the pages,
// OK writing the options file once, Cancel giving every option and style back, the
// remembered page, and where the sheet is put on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/base/Styles.h"
#include "platform/ui/dialogs/PropertySheet.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

// Drives the real modal sheet and compares three places an option can end up: the settings object,
// the counting frame and the options file. A test first sets options on the settings object, since
// those are the values the pages show, then calls RunSheet, whose function runs while the sheet is
// up and presses controls by id. What OK or Cancel left behind is checked after RunSheet returns.
// A few tests skip the sheet and call its static helpers or the page factory directly.
class OptionsSheet : public OptionsFixture {};

// One check box of a page: the control, the option it shows, what the control shows
// from the option's starting value.
struct CheckCase {
    int page;
    int control;
    // A pointer to member lets one loop set, read and read back whichever int option the row
    // names.
    int CAppSettings::*option;
    // Has to be 0 or 1: it is compared with the box's checked state, and its negation is what OK
    // should store.
    int start;
};

// Control ids are unique only within a page: 1214 stands on pages 0 and 5, 1115 on 5 and 9, 1109
// on 5 and 6. A row therefore needs both page and id.
const CheckCase kCheckCases[] = {
    {0, 1074, &CAppSettings::GeneralLaunchStart, 1},
    {0, 1210, &CAppSettings::GeneralOneInstance, 0},
    {0, 1211, &CAppSettings::promptIdenticalFile, 1},
    {0, 1212, &CAppSettings::AllowUsecodeMode, 0},
    {0, 1213, &CAppSettings::BackupLeftFileCommandLine, 1},
    {0, 1214, &CAppSettings::BackupLeftFileCommandLineTFS, 0},
    {0, 1209, &CAppSettings::CheckNewVersion, 1},
    {1, 1147, &CAppSettings::GeneralIsCloseAppWhen, 0},
    {1, 1148, &CAppSettings::SnapshotDontPrompt, 1},
    {2, 1092, &CAppSettings::PopActiveTabCloseBtn, 0},
    {5, 1111, &CAppSettings::GeneralJumpToFirstDiff, 1},
    {5, 1107, &CAppSettings::GeneralMarginRightForLeftCV, 1},
    {5, 1109, &CAppSettings::GeneralIsShowSelInactive, 0},
    {5, 1214, &CAppSettings::AllowShowCpyBtnInMidWin, 0},
    {5, 1115, &CAppSettings::PromptNoUpNextDiffBlock, 1},
    {9, 1115, &CAppSettings::GeneralShowLineNumOnOB, 0},
    {9, 1112, &CAppSettings::LineDlgShow, 1},
    {9, 1105, &CAppSettings::GeneralOVBSetBackground, 1},
    {9, 1116, &CAppSettings::SFVWC, 0},
    {6, 1109, &CAppSettings::GeneralMatchingQuote, 1},
    {6, 1194, &CAppSettings::GeneralLineMatchUseLcs, 0},
    {6, 1118, &CAppSettings::MatchMultiLine, 1},
    {7, 1152, &CAppSettings::GeneralIsCompareInOneTab, 0},
    {7, 1161, &CAppSettings::GICFB, 1},
    {7, 1162, &CAppSettings::EnableIgnoreForFolder, 0},
    {8, 1273, &CAppSettings::UdListSameSection, 1},
    {8, 1272, &CAppSettings::UdPromptSameFile, 0},
    {8, 1145, &CAppSettings::ReportUseColor, 1},
};

TEST_F(OptionsSheet, EveryCheckBoxShowsCommitsAndCancelsItsOption)
{
    for (const CheckCase& c : kCheckCases) {
        SCOPED_TRACE(c.control);
        for (int button : {IDOK, IDCANCEL}) {
            // Set again for each button, because the OK pass before has flipped the option and the
            // Cancel pass must begin from the same value.
            settings.get()->*c.option = c.start;
            // A file left by the OK pass would make the Cancel pass look as if it had written one.
            RemoveFile();
            // Matches neither 0 nor 1, so the test fails if the driving function never ran.
            int shown = -1;
            const INT_PTR result = RunSheet(c.page, [&](HWND sheet) {
                HWND page = ShownPage(sheet);
                // Read before the click below, which toggles the box.
                shown = IsDlgButtonChecked(page, c.control) == BST_CHECKED ? 1 : 0;
                Press(page, c.control);
                Press(sheet, button);
            });
            EXPECT_EQ(result, button);
            EXPECT_EQ(shown, c.start);
            // For GeneralLaunchStart, starting at 1, OK must leave 0 and Cancel must leave 1.
            const int expected = button == IDOK ? !c.start : c.start;
            EXPECT_EQ(settings.get()->*c.option, expected);
            EXPECT_EQ(FileWritten(), button == IDOK);
            if (button == IDOK) {
                // A fresh settings object loads the file, so this proves that the value reached
                // the disk and not just memory.
                EXPECT_EQ(ReadBack().get()->*c.option, expected);
            }
        }
    }
}

TEST_F(OptionsSheet, OkWithoutChangesWritesNoFile)
{
    RunSheet(0, [&](HWND sheet) { Press(sheet, IDOK); });
    EXPECT_FALSE(FileWritten());
    EXPECT_EQ(settings->OptionsChanged, 0);
}

TEST_F(OptionsSheet, OkTellsTheTabAreaAboutItsCloseButtonAndCancelDoesNot)
{
    // Holds for both runs: the cancelled one leaves the option at 0, so the click in the second
    // run turns it on and the frame is told 1.
    settings->PopActiveTabCloseBtn = 0;
    RunSheet(2, [&](HWND sheet) {
        Press(ShownPage(sheet), 1092);
        Press(sheet, IDCANCEL);
    });
    // The frame's counter starts at -1 and only a call changes it, so the cancelled run has to
    // come first.
    EXPECT_EQ(frame.tabCloseButton, -1);
    RunSheet(2, [&](HWND sheet) {
        Press(ShownPage(sheet), 1092);
        Press(sheet, IDOK);
    });
    EXPECT_EQ(frame.tabCloseButton, 1);
}

TEST_F(OptionsSheet, LongLabelsBreakAtSpaces)
{
    struct Case {
        LPCWSTR text;
        int cx;
        LPCWSTR wrapped;
        int height;
    };
    // Expected heights are 9 for each line, but 10 for a single line. A word wider than the
    // control stays whole on its line, so the last text is not broken at all.
    const Case cases[] = {
        {L"Ignore case", 100, L"Ignore case", 10},
        {L"aaaa bbbb cccc", 48, L"aaaa bbbb\ncccc", 18},  // 9 characters a line
        {L"aaaa bbbb cccc dddd", 40, L"aaaa\nbbbb\ncccc\ndddd", 36},
        {L"unbreakablewordthatislong", 40, L"unbreakablewordthatislong", 10},
    };
    for (const Case& c : cases) {
        const CString wrapped = WrapCheckLabel(c.text, c.cx);
        EXPECT_EQ(wrapped, CString(c.wrapped)) << c.text;
        // Takes the wrapped text, because the inserted line breaks are what make the label taller.
        EXPECT_EQ(CheckLabelHeight(wrapped), c.height) << c.text;
    }
}

TEST_F(OptionsSheet, OkRemembersTheShownPageAndCancelDoesNot)
{
    settings->SavedOptionPageIndex = 2;
    // Page -1 leaves the choice of the first page to the remembered index; other tests pass a
    // fixed page.
    RunSheet(-1, [&](HWND sheet) {
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        EXPECT_EQ(s->GetActiveIndex(), 2) << "opens at the remembered page";
        s->SetActivePage(7);
        Press(sheet, IDOK);
    });
    EXPECT_EQ(settings->SavedOptionPageIndex, 7);
    RunSheet(-1, [&](HWND sheet) {
        dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet))->SetActivePage(3);
        Press(sheet, IDCANCEL);
    });
    // Still the 7 stored by the first run, although the sheet was cancelled while showing page 3.
    EXPECT_EQ(settings->SavedOptionPageIndex, 7);
}

TEST_F(OptionsSheet, ElevenPagesInSheetOrderWithTheirCaptions)
{
    // The position in this list is the page number used throughout these tests, so 6 is File
    // Compare.
    const LPCWSTR captions[] = {L"Startup",        L"General",        L"Popular",
                                L"Color",          L"View Font",      L"File View",
                                L"File Compare",   L"Folder Compare", L"Unified Diff Report",
                                L"Auxiliary",      L"Shortcuts"};
    auto pages = CreateOptionPages();
    // Stops the test on a wrong count, before the loop could index past the captions.
    ASSERT_EQ(pages.size(), 11u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i]->GetPageCaption(), CString(captions[i])) << i;
    EXPECT_EQ(CString(COptionsPropSheet::HeaderTitle(2)), CString(L"Change the most popular options"));
    EXPECT_EQ(CString(COptionsPropSheet::HeaderTitle(6)), CString(L"File Comparison"));
}

TEST_F(OptionsSheet, EachPageHeaderShowsItsOwnPictureBeforeTheTitle)
{
    // The picture stands 20 pixels in from the header's left edge, centred in the band
    // above the header's last 10 pixels; every page has a picture of its own.
    std::vector<std::vector<COLORREF>> pictures;
    for (int p = 0; p < 11; ++p) {
        RunSheet(p, [&](HWND sheet) {
            h->Pump();
            auto* s = dynamic_cast<CMFCPropertySheet*>(CWnd::FromHandlePermanent(sheet));
            // A failed ASSERT leaves only this lambda, not the whole test; RunSheet's own callback
            // then still answers IDCANCEL.
            ASSERT_NE(s, nullptr);
            const CRect header = s->GetHeaderRect();
            const Pixels shown = h->Composite(sheet);
            const int left = header.left + 20;
            // A header 62 pixels high gives (62 - 10 - 32) / 2 = 10 pixels above the picture.
            // Below 42 pixels the result would be negative, and the 0 keeps the picture from
            // starting above the header.
            const int top = header.top + std::max(0, (header.Height() - 10 - 32) / 2);
            ASSERT_LE(top + 32, shown.height);
            std::vector<COLORREF> picture;
            int drawn = 0;  // pixels far darker than the header's pale ground
            for (int y = top; y < top + 32; ++y)
                for (int x = left; x < left + 32; ++x) {
                    const COLORREF c = shown.At(x, y);
                    picture.push_back(c);
                    // The smallest channel decides, so a strong colour such as pure red counts as
                    // drawn while a pale grey of 240 does not.
                    drawn += std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) < 150;
                }
            EXPECT_GT(drawn, 40) << "page " << p << " shows no picture";
            // Compares with each earlier page, so after page 10 all 55 pairs have been checked.
            // One differing pixel is enough to pass.
            for (size_t q = 0; q < pictures.size(); ++q)
                EXPECT_NE(picture, pictures[q]) << "pages " << q << " and " << p << " show the same picture";
            pictures.push_back(picture);
            Press(sheet, IDCANCEL);
        });
    }
}

TEST_F(OptionsSheet, DefaultThenCancelLeavesEveryOptionAsBefore)
{
    // Starts away from the default of 1, so that Default has something to change.
    settings->GeneralLaunchStart = 0;
    settings->CheckNewVersion = 0;
    RunSheet(0, [&](HWND sheet) {
        Press(ShownPage(sheet), IDC_OPTION_PAGE_DEFAULT);
        // Read while the sheet is still open, so no OK can have stored it. Cancel therefore has to
        // undo a value already committed.
        EXPECT_EQ(settings->GeneralLaunchStart, 1) << "Default commits at once";
        EXPECT_EQ(IsDlgButtonChecked(ShownPage(sheet), 1074), static_cast<UINT>(BST_CHECKED));
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(settings->GeneralLaunchStart, 0);
    EXPECT_EQ(settings->CheckNewVersion, 0);
}

TEST_F(OptionsSheet, GeneralPageHistoryLengthIsCheckedAndClamped)
{
    // Above the upper limit of 256, which is what the edit box must show instead.
    settings->GeneralAmountHistory = 500;
    ScriptedResponder responder;
    RunSheet(1, responder, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(GetDlgItemInt(page, COpPageGeneral::kHistoryEdit, nullptr, FALSE), 256u);
        SetDlgItemTextW(page, COpPageGeneral::kHistoryEdit, L"300");
        // Queued before OK is pressed, because the message comes up, and needs its answer, inside
        // that press.
        responder.Answer(IDOK);
        Press(sheet, IDOK);
        EXPECT_TRUE(IsWindowVisible(sheet)) << "an out-of-range length keeps the sheet open";
        SetDlgItemTextW(page, COpPageGeneral::kHistoryEdit, L"20");
        Press(sheet, IDOK);
    });
    // Exactly one message: 300 was refused and 20 went through without a question. The ASSERT also
    // guards the index below.
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Enter an integer between 1 and 256."));
    EXPECT_EQ(settings->GeneralAmountHistory, 20u);
    EXPECT_EQ(ReadBack()->GeneralAmountHistory, 20u);
}

TEST_F(OptionsSheet, GeneralPageRadiosAndSnapshotGroup)
{
    settings->GeneralTypeWhenCompare = 0;
    settings->SavingFileNameExt = L".tif";
    settings->SavingFile = 1;
    RunSheet(1, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        // The replacement is already in the settings object while the sheet is open, before OK.
        EXPECT_EQ(settings->SavingFileNameExt, CString(L".png")) << "an unknown extension becomes .png";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, COpPageGeneral::kPathEdit)));
        Press(page, COpPageGeneral::kFileCheck);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, COpPageGeneral::kPathEdit)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, COpPageGeneral::kExtensionList)));
        // Browse stays enabled when the check is cleared, unlike the path and the extension list.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, COpPageGeneral::kBrowseButton)));
        Press(page, 1154);
        // Typed after the file check was cleared; the name is still saved on OK.
        SetDlgItemTextW(page, COpPageGeneral::kNameEdit, L"shot");
        Press(sheet, IDOK);
    });
    EXPECT_EQ(settings->GeneralTypeWhenCompare, 2);
    EXPECT_EQ(settings->SavingFile, 0);
    EXPECT_EQ(settings->SavingFileName, CString(L"shot"));
    EXPECT_EQ(ReadBack()->GeneralTypeWhenCompare, 2);
}

TEST_F(OptionsSheet, BannerReachesAcrossThePageButNeverOverDefault)
{
    for (int p = 0; p < 11; ++p) {
        RunSheet(p, [&](HWND sheet) {
            h->Pump();
            HWND page = ShownPage(sheet);
            RECT banner, button;
            GetWindowRect(GetDlgItem(page, IDC_OPTION_PAGE_BANNER), &banner);
            GetWindowRect(GetDlgItem(page, IDC_OPTION_PAGE_DEFAULT), &button);
            // Both rectangles are in screen coordinates and right is exclusive, so equal values
            // mean touching without overlap.
            EXPECT_LE(banner.right, button.left) << p;
            EXPECT_GT(banner.right - banner.left, 200) << p;
            Press(sheet, IDCANCEL);
        });
    }
}

// The size never changes. A right edge at 1100 on a 1000 wide screen moves the window 100 left,
// and a bottom at 900 against the limit of 760 moves it 140 up, from top 600 to 460.
TEST_F(OptionsSheet, KeepOnScreenMovesByTheOverlapOnly)
{
    struct Case {
        CRect window;
        CRect expected;
    };
    // Screen 1000 x 800, maximised height 780: the bottom limit is 2 * 780 - 800 = 760.
    const Case cases[] = {
        {CRect(-20, 10, 380, 310), CRect(0, 10, 400, 310)},
        {CRect(10, -5, 410, 295), CRect(10, 0, 410, 300)},
        {CRect(700, 100, 1100, 400), CRect(600, 100, 1000, 400)},
        {CRect(100, 600, 500, 900), CRect(100, 460, 500, 760)},
        {CRect(100, 100, 500, 400), CRect(100, 100, 500, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COptionsPropSheet::KeepOnScreen(c.window, 1000, 800, 780), c.expected);
}

TEST_F(OptionsSheet, StylesAreSortedBehindTheFirstFromThreeOn)
{
    struct Case {
        std::vector<LPCWSTR> names;
        std::vector<LPCWSTR> sorted;
    };
    // With two names only one follows the fixed first, so nothing can move. In the last row Mine
    // stays in front though it would sort last, and apple before Default shows that case is
    // ignored.
    const Case cases[] = {
        {{L"Default", L"zeta"}, {L"Default", L"zeta"}},
        {{L"Default", L"zeta", L"Alpha", L"beta"}, {L"Default", L"Alpha", L"beta", L"zeta"}},
        {{L"Mine", L"Default", L"apple"}, {L"Mine", L"apple", L"Default"}},
    };
    for (const Case& c : cases) {
        CStyleList list;
        for (LPCWSTR name : c.names) {
            auto* style = new CVxStyleItem;
            style->m_strName = name;
            list.AddTail(style);
        }
        COptionsPropSheet::SortStyles(list);
        std::vector<CString> got;
        // GetNext returns the current item and moves pos on; pos becomes null after the last one,
        // which ends the loop.
        for (POSITION pos = list.GetHeadPosition(); pos;)
            got.push_back(list.GetNext(pos)->m_strName);
        ASSERT_EQ(got.size(), c.sorted.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i], CString(c.sorted[i]));
    }
}

} // namespace
} // namespace dyvex::test
