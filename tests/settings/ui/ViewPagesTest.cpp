// The File View and Auxiliary pages: the controls that act at once on the compare
// windows and what Cancel gives back, the lists and numbers, and the sliders rounded to
// tens.
#include <gtest/gtest.h>

#include "platform/base/Notify.h"
#include "platform/base/Styles.h"
#include "settings/ui/OptionPages.h"
#include "tests/settings/ui/OptionsTestSupport.h"

namespace dyvex::test {
namespace {

constexpr int kFileViewPage = 5;
constexpr int kAuxiliaryPage = 9;

// Drives the combo boxes through window messages, so that the tests go through the pages' own
// command handlers just as a user's choice does.
class ViewPages : public OptionsFixture {
protected:
    // With nothing selected the result is CB_ERR, which is -1, and not a list index.
    static int Selected(HWND page, int id) { return static_cast<int>(SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0)); }
    static CString SelectedText(HWND page, int id)
    {
        // When nothing is selected, CB_GETLBTEXT fails and the zeroed buffer yields an empty
        // string. The message takes no buffer size, so an item has to fit in 63 characters and the
        // terminating zero.
        const int sel = Selected(page, id);
        wchar_t text[64] = {};
        SendDlgItemMessageW(page, id, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
        return text;
    }
    static void Choose(HWND page, int id, int index)
    {
        SendDlgItemMessageW(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        // CB_SETCURSEL does not notify the parent, so the selection change is sent by hand.
        // Without it the page would never learn of the new choice.
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
};

TEST_F(ViewPages, LiveFileViewBoxesRepaintAtOnceAndCancelPutsThemBack)
{
    for (int box : {1107, 1108, 1109, 1110}) {
        SCOPED_TRACE(box);
        // All four flags start at 0, so a sum of 1 after the press means that a single one was
        // switched on, whichever flag the box stands for.
        settings->GeneralMarginRightForLeftCV = 0;
        settings->GeneralSetBkClrForCurrDiff = 0;
        settings->GeneralIsShowSelInactive = 0;
        settings->GHDBG = 0;
        // The counters and the file outlast one turn of the loop. Both are reset so that the
        // checks below speak only of the box being tried.
        frame = CountingFrame{};
        RemoveFile();
        RunSheet(kFileViewPage, [&](HWND sheet) {
            Press(ShownPage(sheet), box);
            EXPECT_EQ(frame.refreshFileCompares, 1) << "repainted while the sheet is open";
            EXPECT_EQ(settings->GeneralMarginRightForLeftCV + settings->GeneralSetBkClrForCurrDiff +
                          settings->GeneralIsShowSelInactive + settings->GHDBG,
                      1);
            // The mark is set while the change is live and has to be back at 0 after Cancel,
            // together with the flag itself.
            EXPECT_EQ(settings->StylesChanged, 1);
            Press(sheet, IDCANCEL);
        });
        EXPECT_EQ(settings->GeneralMarginRightForLeftCV + settings->GeneralSetBkClrForCurrDiff +
                      settings->GeneralIsShowSelInactive + settings->GHDBG,
                  0);
        EXPECT_EQ(frame.relayouts, 1) << "Cancel lays the windows out again";
        EXPECT_FALSE(FileWritten());
        EXPECT_EQ(settings->StylesChanged, 0);
    }
}

TEST_F(ViewPages, FileViewListsAndNumbers)
{
    settings->CompareViewCaretWidth = 2;
    settings->CompareViewDefaultCRLF = 1;
    settings->GenTabSize = 8;
    ScriptedResponder responder;
    RunSheet(kFileViewPage, responder, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(SelectedText(page, COpPageCompareViewer::kCaretWidthList), CString(L"2"));
        EXPECT_EQ(SelectedText(page, COpPageCompareViewer::kLineEndingList), CString(L" UNIX(LF)"));
        EXPECT_EQ(GetDlgItemInt(page, COpPageCompareViewer::kTabSizeEdit, nullptr, TRUE), 8u);
        // The caret list counts from width 1, so index 0 is stored as 1. The line ending list
        // stores its index as it is: 1 was shown as UNIX above, and index 2 comes back as 2.
        Choose(page, COpPageCompareViewer::kCaretWidthList, 0);
        Choose(page, COpPageCompareViewer::kLineEndingList, 2);
        // One above the upper limit of 16, so OK has to ask for another number and leave the sheet
        // open.
        SetDlgItemTextW(page, COpPageCompareViewer::kTabSizeEdit, L"17");
        // The answer is scripted before the press, because the message comes up while OK is being
        // handled.
        responder.Answer(IDOK);
        Press(sheet, IDOK);
        EXPECT_TRUE(IsWindowVisible(sheet));
        SetDlgItemTextW(page, COpPageCompareViewer::kTabSizeEdit, L"3");
        Press(sheet, IDOK);
    });
    // One message in all: 17 was refused, and the second OK with 3 went through without asking.
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].text, CString(L"Enter an integer between 1 and 16."));
    auto back = ReadBack();
    EXPECT_EQ(back->CompareViewCaretWidth, 1);
    EXPECT_EQ(back->CompareViewDefaultCRLF, 2);
    EXPECT_EQ(back->GenTabSize, 3);
    EXPECT_GE(frame.refreshFileCompares, 1);
}

TEST_F(ViewPages, AuxiliaryShowsRepairedValues)
{
    // Three values out of range and one within it: the width 5000 is shown as 40, position 9 as
    // the first one, and transparency 10 as 20, while the delay of 700 stays.
    settings->GeneralOverviewBarWidth = 5000;
    settings->GeneralOverviewBarAlign = 9;
    settings->GeneralTransparentPercent = 10;
    settings->LineDlgDelay = 700;
    RunSheet(kAuxiliaryPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_EQ(GetDlgItemInt(page, COpPageDockableWindow::kWidthEdit, nullptr, TRUE), 40u);
        EXPECT_EQ(SelectedText(page, COpPageDockableWindow::kPositionList), CString(L"Left"));
        // Checked while the sheet is still open, as the repaired position goes into the settings
        // without waiting for OK.
        EXPECT_EQ(settings->GeneralOverviewBarAlign, 1) << "stored at once";
        EXPECT_EQ(GetDlgItemInt(page, COpPageDockableWindow::kTransparencyText, nullptr, FALSE), 20u);
        EXPECT_EQ(GetDlgItemInt(page, COpPageDockableWindow::kDelayText, nullptr, FALSE), 700u);
        Press(sheet, IDCANCEL);
    });
}

TEST_F(ViewPages, AuxiliarySlidersRoundDownToTens)
{
    settings->LineDlgDelay = 500;
    RunSheet(kAuxiliaryPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        HWND slider = GetDlgItem(page, COpPageDockableWindow::kDelaySlider);
        // TBM_SETPOS moves the thumb without telling the parent, so the scroll message a drag
        // would cause follows by hand.
        SendMessageW(slider, TBM_SETPOS, TRUE, 1234);
        SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 1234), reinterpret_cast<LPARAM>(slider));
        // The thumb itself is moved back, not only the number beside it: 1234 loses its last digit
        // and becomes 1230.
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 1230);
        EXPECT_EQ(GetDlgItemInt(page, COpPageDockableWindow::kDelayText, nullptr, FALSE), 1230u);
        Press(sheet, IDOK);
    });
    EXPECT_EQ(settings->LineDlgDelay, 1230u);
    EXPECT_EQ(ReadBack()->LineDlgDelay, 1230u);
}

TEST_F(ViewPages, AuxiliaryWidthAndPositionLayOutAtOnce)
{
    settings->GeneralOverviewBarWidth = 25;
    settings->GeneralOverviewBarAlign = 4;
    RunSheet(kAuxiliaryPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        // The values set above equal the defaults, so the button changes nothing and must not
        // cause a layout.
        Press(page, IDC_OPTION_PAGE_DEFAULT);
        EXPECT_EQ(frame.relayouts, 0) << "already at the defaults";
        // Setting the text of an edit control makes it send its own change notification, so no
        // command is sent by hand as it is for the combo box.
        SetDlgItemTextW(page, COpPageDockableWindow::kWidthEdit, L"60");
        EXPECT_EQ(settings->GeneralOverviewBarWidth, 60);
        EXPECT_EQ(frame.relayouts, 1);
        Choose(page, COpPageDockableWindow::kPositionList, 4);  // "Hide"
        // Positions are stored one above their list index, so index 4 becomes 5. The earlier
        // position 4 is kept apart in m_nOverviewBarReturn.
        EXPECT_EQ(settings->GeneralOverviewBarAlign, 5);
        EXPECT_EQ(settings->m_nOverviewBarReturn, 4) << "hiding keeps the position to return to";
        EXPECT_EQ(frame.relayouts, 2);
        Press(sheet, IDCANCEL);
    });
    EXPECT_EQ(settings->GeneralOverviewBarWidth, 25);
    EXPECT_EQ(settings->GeneralOverviewBarAlign, 4);
    // Cancel adds a single layout to the two before it, although it gives back both the width and
    // the position.
    EXPECT_EQ(frame.relayouts, 3);
    EXPECT_FALSE(FileWritten());
}

TEST_F(ViewPages, AuxiliaryWholeLineBoxEnablesItsControls)
{
    settings->LineDlgShow = 1;
    RunSheet(kAuxiliaryPage, [&](HWND sheet) {
        HWND page = ShownPage(sheet);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, COpPageDockableWindow::kDelaySlider)));
        // The box starts checked because LineDlgShow is 1, so this press clears it and the
        // controls that depend on it go grey.
        Press(page, COpPageDockableWindow::kWholeLineCheck);
        for (int id : {1214, 1215, 1110, 1213, 1216, 1201})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << id;
        Press(sheet, IDOK);
    });
    EXPECT_EQ(frame.functionTips, 1) << "a change tells the function view";
}

} // namespace
} // namespace dyvex::test
