// The two-way frame's merge commands offscreen, on real compare documents: each command
// goes through the frame's command routing (its update handler first, as a menu would
// ask), and the test reads the texts, the diffmarks and the caret back; the auto-merge
// window is played to its end by its timer's messages; the partial compares write the
// parts they were asked for; Next Diff File walks a folder link of the test's own.
#include <gtest/gtest.h>

#include "compare/ui/DlgAutoMerge.h"
#include "compare/ui/DlgCmpLines.h"
#include "compare/ui/DlgGoToSection.h"
#include "controls/EntityItem.h"
#include "settings/ui/ClipboardHelpers.h"
#include "parse/CodeDomain.h"
#include "platform/base/Resources.h"
#include "platform/ui/core/LayeredWindow.h"
#include "settings/FileHelpers.h"
#include "tests/compare/ui/DiffFrameTestSupport.h"

using dyvex::test::ScriptedResponder;
using dyvex::test::UiTestHarness;

namespace {

// The same id goes to kResources and to the fixture's constructor below, so both must keep using
// this one constant.
constexpr UINT IDR_MERGE_MAIN = 7310;

const dyvex::test::TestMainResources kResources(IDR_MERGE_MAIN, L"Merge Test");

using namespace dyvex::test;

// Tests call Open first, because doc, frame and the views that PutCaret, BlockRow, Update and Run
// work on belong to the compare it opens. BlockRow takes a pair index and then a block index
// within that pair. Settings that a test depends on are changed before Open.
class DiffFrameMergeTest : public DiffFrameFixture {
protected:
    DiffFrameMergeTest() : DiffFrameFixture(IDR_MERGE_MAIN, L"DiffFrameMergeTest") {}
};

// ---- Copying ------------------------------------------------------------------------------

TEST_F(DiffFrameMergeTest, CopyCommandsCopyTheBlockAtTheCaretInTheirDirection)
{
    // The two texts are what both sides must hold after the command. In each case one of them is
    // the untouched source, so a copy that also altered its own side would fail.
    struct Case {
        const char* name;
        UINT command;
        int side;  // the view with the caret
        int block;
        const char* left;
        const char* right;
    };
    // The files differ in two blocks: "beta one" and "gamma" against "beta two", then nothing
    // against "epsilon". Copying block 0 to the right therefore gives the right side "gamma" but
    // leaves "epsilon" standing, while copying block 1 to the right removes "epsilon" and leaves
    // "beta two".
    const Case cases[] = {
        {"first block to the right", ID_COMPARE_COPY_TO_RIGHT, 0, 0, "alpha\nbeta one\ngamma\ndelta\nzeta",
         "alpha\nbeta one\ngamma\ndelta\nepsilon\nzeta"},
        {"first block to the left", ID_COMPARE_COPY_TO_LEFT, 0, 0, "alpha\nbeta two\ndelta\nzeta",
         "alpha\nbeta two\ndelta\nepsilon\nzeta"},
        {"second block to the right, caret in the right view", ID_COMPARE_COPY_TO_RIGHT, 1, 1,
         "alpha\nbeta one\ngamma\ndelta\nzeta", "alpha\nbeta two\ndelta\nzeta"},
        {"second block to the left", ID_COMPARE_COPY_TO_LEFT, 1, 1, "alpha\nbeta one\ngamma\ndelta\nepsilon\nzeta",
         "alpha\nbeta two\ndelta\nepsilon\nzeta"},
    };
    // Every round opens a fresh compare, so no case starts from texts that the previous copy has
    // changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kLeft, kRight);
        // In this text compare both blocks lie in one pair, which is why the row is looked up as
        // pair 0 with the case's block number.
        ASSERT_EQ(doc->GetDiffPairCount(), 1);
        // The direction comes from the command and not from the view with the caret: the third
        // case copies to the right while the caret stands in the right view.
        PutCaret(c.side, BlockRow(0, c.block));
        EXPECT_TRUE(Update(c.command).enabled);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(TextOf(doc->GetLeftBuffer()), c.left);
        EXPECT_EQ(TextOf(doc->GetRightBuffer()), c.right);
        // One undo of the target side brings its text back.
        CCodeTextBuffer* target = c.command == ID_COMPARE_COPY_TO_RIGHT ? doc->GetRightBuffer() : doc->GetLeftBuffer();
        // Undo needs this argument; its value is not checked.
        CPoint at;
        // Copying block 0 to the right replaces one line with two. The removal and the insertion
        // must form a single undo step, or one Undo would leave half of the copy behind.
        ASSERT_TRUE(target->Undo(at));
        EXPECT_EQ(TextOf(doc->GetLeftBuffer()), "alpha\nbeta one\ngamma\ndelta\nzeta");
        EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta two\ndelta\nepsilon\nzeta");
        // The compare is closed and the message queue drained before the next round opens its own.
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(DiffFrameMergeTest, CopyIsDisabledOnASameRowAndInAReadOnlyCompare)
{
    // Row 0 holds "alpha" on both sides, so there is no block at the caret to copy.
    Open(kLeft, kRight);
    PutCaret(0, 0);
    EXPECT_FALSE(Update(ID_COMPARE_COPY_TO_RIGHT).enabled);
    EXPECT_FALSE(Update(ID_COMPARE_COPY_TO_LEFT).enabled);
    // Run reports false for a command whose update handler has disabled it, and the text below
    // proves that nothing was copied on the way.
    EXPECT_FALSE(Run(ID_COMPARE_COPY_TO_RIGHT));
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta two\ndelta\nepsilon\nzeta");
    // Moving only the caret onto a block enables the command, which shows that the row was the
    // reason for the refusal.
    PutCaret(0, BlockRow(0, 0));
    EXPECT_TRUE(Update(ID_COMPARE_COPY_TO_RIGHT).enabled);
}

// A side that cannot be written takes no copy, and a binary file's placeholder line is
// no text to give the other side: every copy command is off toward a read-only side and
// from a binary one, from the menus and from the pane's own commands, and the document's
// copies change nothing there when called all the same.
TEST_F(DiffFrameMergeTest, NoCopyGoesIntoAReadOnlySideOrComesFromABinaryFile)
{
    // The two input flags prepare the compare; toRight and toLeft are the expected state of each
    // direction, whichever view has the caret.
    struct Case {
        const char* name;
        bool binaryLeft;    // the left file is binary (shown read-only as one line)
        bool readOnlyRight; // the right buffer is read-only text
        bool toRight;       // the one direction still allowed
        bool toLeft;
    };
    // With the binary file on the left both directions are off, for different reasons: to the
    // right the source is no text, to the left the target is read-only. With a read-only right
    // side only the copy to the right is off.
    const Case cases[] = {
        {"a binary left file", true, false, false, false},
        {"a read-only right side", false, true, false, true},
    };
    // This holds every byte value once, zero included. It has to be a std::string filled byte by
    // byte, since a C string would end at the zero.
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary += static_cast<char>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.binaryLeft ? binary : kLeft, kRight);
        // The flag is set after the compare has been built, so the commands have to look at the
        // buffer's present state and not at what was known when the files were opened.
        if (c.readOnlyRight)
            doc->GetRightBuffer()->SetReadOnly(true);
        // The texts are taken from the buffers as a snapshot because the binary side shows a
        // placeholder line instead of the file's bytes.
        const std::string left = TextOf(doc->GetLeftBuffer()), right = TextOf(doc->GetRightBuffer());
        // Without a difference the commands would be off anyway, and the checks below would prove
        // nothing.
        ASSERT_TRUE(doc->HasDiffPairs());
        const int row = BlockRow(0, 0);
        // The four directed commands must answer the same from either view; only the pane's own
        // commands depend on the side.
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            PutCaret(side, row);
            EXPECT_EQ(Update(ID_COMPARE_COPY_TO_RIGHT).enabled, c.toRight);
            EXPECT_EQ(Update(ID_COMPARE_COPY_TO_LEFT).enabled, c.toLeft);
            EXPECT_EQ(Update(ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS).enabled, c.toRight);
            EXPECT_EQ(Update(ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS).enabled, c.toLeft);
            // The pane's own commands copy from its side to the other.
            const bool fromHere = side == 0 ? c.toRight : c.toLeft;
            // These two ids carry no direction, so they are sent straight to the view under test
            // instead of through the frame. With the read-only right side they are off in the left
            // view and on in the right one.
            for (UINT id : {ID_COMPARE_COPY_BLOCK_TO_OTHER, ID_COMPARE_COPY_LINES_TO_OTHER}) {
                TestCmdUI state;
                state.m_nID = id;
                // CN_UPDATE_COMMAND_UI makes the view fill in the state object without running the
                // command.
                View(side)->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
                EXPECT_EQ(state.enabled, fromHere) << id;
            }
        }
        // Only the forbidden directions are called directly. An allowed one, such as to the left
        // with a read-only right side, would really copy and spoil the comparison with the
        // snapshot.
        for (const bool toRight : {true, false}) {
            if (toRight ? c.toRight : c.toLeft)
                continue;
            // The caret goes to the source side, on a row with a difference, so that the copy has
            // a block to take and returns 0 only because it is refused.
            PutCaret(toRight ? 0 : 1, row);
            EXPECT_EQ(doc->CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1), 0);
            doc->CopyAllExceptDiffmarks(toRight, true, false);
            EXPECT_FALSE(doc->CopyPair(toRight, doc->GetDiffPair(0), true, false));
        }
        EXPECT_EQ(TextOf(doc->GetLeftBuffer()), left);
        EXPECT_EQ(TextOf(doc->GetRightBuffer()), right);
        // The modified flags are checked besides the texts, since a copy that wrote the same text
        // again would show only here.
        EXPECT_FALSE(doc->GetLeftBuffer()->IsModified());
        EXPECT_FALSE(doc->GetRightBuffer()->IsModified());
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

// ---- The auto-merge window ---------------------------------------------------------------

// Played toward a side that takes no copy, the auto-merge stops at its first step
// instead of ticking on over the same block.
TEST_F(DiffFrameMergeTest, AutoMergeTowardAReadOnlySideStopsAtOnce)
{
    Open(kLeft, kRight);
    doc->GetRightBuffer()->SetReadOnly(true);
    // Starting on the equal first row puts both blocks after the caret.
    PutCaret(0, 0);
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    CDlgAutoMerge* window = frame->GetAutoMergeWindow();
    ASSERT_NE(window, nullptr);
    // Direction 1 is toward the right and 0 toward the left, so this confirms that the merge will
    // aim at the read-only side.
    ASSERT_EQ(window->m_nDirection, 1);
    window->SendMessage(WM_COMMAND, ID_MERGE_PLAY, 0);
    // The test sends the timer message itself, so one step runs inside this call without waiting
    // for the real interval.
    frame->SendMessage(WM_TIMER, CDiffFrame::kAutoMergeTimer, 0);
    ui().Pump();
    // One tick has to be enough to end playing. Had the merge kept going, the block would still
    // differ and every later tick would meet it again.
    EXPECT_EQ(window->m_nPlaying, 0);
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta two\ndelta\nepsilon\nzeta");
    EXPECT_TRUE(doc->HasDiffPairs());
}



TEST_F(DiffFrameMergeTest, TheFirstAutoMergeWindowOpensBesideTheRightViewAndMovesAreKept)
{
    Open(kLeft, kRight);
    // The menu item's check mark follows the window: 0 before it exists, 1 while it shows and 0
    // again once it is closed.
    EXPECT_EQ(Update(ID_MERGE_RUN_AUTO_MERGE).checked, 0);
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    CDlgAutoMerge* window = frame->GetAutoMergeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(Update(ID_MERGE_RUN_AUTO_MERGE).checked, 1);
    CRect right, placed;
    rightView->GetWindowRect(&right);
    window->GetWindowRect(&placed);
    // The first position is stored as well as applied, so the settings and the real window
    // rectangle are both compared with the right view's screen rectangle.
    EXPECT_EQ(settings.AutoMergeX, right.right - 350);
    EXPECT_EQ(settings.AutoMergeY, right.top);
    EXPECT_EQ(placed.TopLeft(), CPoint(right.right - 350, right.top));

    // SWP_NOSIZE makes the two zero sizes count for nothing, so this is a pure move, as if the
    // user had dragged the window.
    window->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ui().Pump();
    EXPECT_EQ(settings.AutoMergeX, 40);
    EXPECT_EQ(settings.AutoMergeY, 30);

    // The command hides the window and shows it again where it was left.
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    // The pointer is the same as before, so the command has only hidden the window; its state and
    // position survive until it is shown again.
    EXPECT_EQ(frame->GetAutoMergeWindow(), window);
    EXPECT_FALSE(window->IsWindowVisible());
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    window->GetWindowRect(&placed);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(placed.TopLeft(), CPoint(40, 30));
}

TEST_F(DiffFrameMergeTest, AutoMergePlaysBlockAfterBlockAndStopsByItself)
{
    // When everything has been merged both sides are equal, so one expected text serves both
    // buffers: the original left text when playing to the right, the original right text when
    // playing to the left.
    struct Case {
        const char* name;
        bool toLeft;
        const char* expected;
    };
    for (const Case& c : {Case{"to the right", false, "alpha\nbeta one\ngamma\ndelta\nzeta"},
                          Case{"to the left", true, "alpha\nbeta two\ndelta\nepsilon\nzeta"}}) {
        SCOPED_TRACE(c.name);
        Open(kLeft, kRight);
        // Playing starts from the caret, so it is put above the first block.
        PutCaret(0, 0);
        ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
        CDlgAutoMerge* window = frame->GetAutoMergeWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->m_nDirection, 1);
        if (c.toLeft) {
            // Copy to Left while the window shows turns its direction.
            PutCaret(0, BlockRow(0, 0));
            // This command also copies the first block for good, so in this case the player has
            // only the "epsilon" block left to remove.
            ASSERT_TRUE(Run(ID_COMPARE_COPY_TO_LEFT));
            EXPECT_EQ(window->m_nDirection, 0);
            // The caret returns to the top, so this case starts playing from the same row as the
            // other one.
            PutCaret(0, 0);
        }
        EXPECT_TRUE(window->IsButtonEnabled(ID_MERGE_PLAY));
        EXPECT_FALSE(window->IsButtonEnabled(ID_MERGE_STOP));
        window->SendMessage(WM_COMMAND, ID_MERGE_PLAY, 0);
        EXPECT_EQ(window->m_nPlaying, 1);
        EXPECT_FALSE(window->IsButtonEnabled(ID_MERGE_PLAY));
        EXPECT_TRUE(window->IsButtonEnabled(ID_MERGE_STOP));
        // This asks the toolbar control for the state it really displays, which can differ from
        // the window's own answer in IsButtonEnabled until the buttons have been updated.
        auto toolbarEnables = [window](UINT id) {
            return window->m_toolbar.SendMessage(TB_ISBUTTONENABLED, id, 0) != 0;
        };
        EXPECT_TRUE(toolbarEnables(ID_MERGE_STOP));
        int ticks = 0;
        // The limit of ten ticks keeps a merge that fails to stop from hanging the test; the check
        // on m_nPlaying after the loop then reports it.
        while (window->m_nPlaying && ticks < 10) {
            frame->SendMessage(WM_TIMER, CDiffFrame::kAutoMergeTimer, 0);
            ++ticks;
            // The queue is pumped only while the merge goes on. After the last tick it must stay
            // untouched, or idle handling could refresh the toolbar and hide a missing update from
            // the checks that follow.
            if (window->m_nPlaying)
                ui().Pump();
        }
        EXPECT_EQ(window->m_nPlaying, 0) << "the merge stops once nothing is left";
        // The toolbar says so before any idle time.
        EXPECT_TRUE(toolbarEnables(ID_MERGE_PLAY));
        EXPECT_FALSE(toolbarEnables(ID_MERGE_STOP));
        ui().Pump();
        // There are at most two blocks to copy, one per tick, which leaves room for one more tick
        // that finds nothing and stops.
        EXPECT_LE(ticks, 3);
        EXPECT_EQ(TextOf(doc->GetLeftBuffer()), c.expected);
        EXPECT_EQ(TextOf(doc->GetRightBuffer()), c.expected);
        EXPECT_FALSE(doc->HasDiffPairs());
        EXPECT_TRUE(window->IsButtonEnabled(ID_MERGE_PLAY));
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(DiffFrameMergeTest, AutoMergeWindowOpacitySpeedAndSize)
{
    // All three settings must be in place before the window is created, because its opacity, speed
    // and size at opening are compared with them.
    settings.AutoMergeTransparent = 0;  // a stored value the window cannot show
    settings.AutoMergeTimer = 3;
    settings.AutoMergeSimple = 1;
    Open(kLeft, kRight);
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    CDlgAutoMerge* window = frame->GetAutoMergeWindow();
    ASSERT_NE(window, nullptr);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window->m_hWnd, nullptr, &alpha, &flags));
    // The stored 0 is raised to 20, the least opacity the window shows with.
    EXPECT_EQ(alpha, CDialogTransparent::AlphaOf(20)) << "never invisible";
    // This guards the expectation itself: if AlphaOf(20) gave 0, the comparison above would pass
    // with an invisible window.
    EXPECT_GT(alpha, 0);

    // The opacity slider takes tens.
    HWND opacity = window->GetDlgItem(CDlgAutoMerge::kOpacitySlider)->m_hWnd;
    ::SendMessageW(opacity, TBM_SETPOS, TRUE, 57);
    // TBM_SETPOS moves the thumb without telling the parent, so the scroll message that ends a
    // drag is sent by hand, with the slider's handle as its source.
    window->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(opacity));
    // The value is cut down to the ten below and not rounded: 57 becomes 50, where rounding would
    // give 60.
    EXPECT_EQ(settings.AutoMergeTransparent, 50);
    // The thumb itself is moved back to 50 too, so slider, edit field and setting agree.
    EXPECT_EQ(::SendMessageW(opacity, TBM_GETPOS, 0, 0), 50);
    wchar_t text[16] = {};
    ::GetDlgItemTextW(window->m_hWnd, CDlgAutoMerge::kOpacityEdit, text, 16);
    EXPECT_EQ(CString(text), CString(L"50"));
    ASSERT_TRUE(GetLayeredWindowAttributes(window->m_hWnd, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, CDialogTransparent::AlphaOf(50));

    // The speed slider stores its value; while stopped nothing else happens.
    ::GetDlgItemTextW(window->m_hWnd, CDlgAutoMerge::kSpeedEdit, text, 16);
    EXPECT_EQ(CString(text), CString(L"3"));
    HWND speed = window->GetDlgItem(CDlgAutoMerge::kSpeedSlider)->m_hWnd;
    ::SendMessageW(speed, TBM_SETPOS, TRUE, 7);
    window->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(speed));
    // Unlike the opacity, the speed is kept to the single unit: 7 stays 7.
    EXPECT_EQ(settings.AutoMergeTimer, 7);
    ::GetDlgItemTextW(window->m_hWnd, CDlgAutoMerge::kSpeedEdit, text, 16);
    EXPECT_EQ(CString(text), CString(L"7"));

    // Collapsed shows only the toolbar row; the button expands it and back.
    CRect rect;
    // AutoMergeSimple was set to 1 above, so the window has opened collapsed.
    window->GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), CDlgAutoMerge::kCollapsedHeight);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(CDlgAutoMerge::kExpandButton, BN_CLICKED),
                        reinterpret_cast<LPARAM>(window->GetDlgItem(CDlgAutoMerge::kExpandButton)->m_hWnd));
    window->GetWindowRect(&rect);
    EXPECT_EQ(rect.Height(), CDlgAutoMerge::kExpandedHeight);
    // The click is stored at once, turning the setting from 1 to 0.
    EXPECT_EQ(settings.AutoMergeSimple, 0);
}

TEST_F(DiffFrameMergeTest, EscapeClosesTheAutoMergeWindowAndItsTimer)
{
    Open(kLeft, kRight);
    ASSERT_TRUE(Run(ID_MERGE_RUN_AUTO_MERGE));
    CDlgAutoMerge* window = frame->GetAutoMergeWindow();
    ASSERT_NE(window, nullptr);
    // Playing is started first, so the window is closed in the middle of a merge and not at rest.
    window->SendMessage(WM_COMMAND, ID_MERGE_PLAY, 0);
    // IDCANCEL is the command that Escape produces in a dialog.
    window->SendMessage(WM_COMMAND, IDCANCEL, 0);
    ui().Pump();
    // The frame must forget the window here. The local pointer is stale from now on and must not
    // be used again.
    EXPECT_EQ(frame->GetAutoMergeWindow(), nullptr);
    // A tick that was already on its way copies nothing.
    frame->SendMessage(WM_TIMER, CDiffFrame::kAutoMergeTimer, 0);
    ui().Pump();
    EXPECT_EQ(TextOf(doc->GetRightBuffer()), "alpha\nbeta two\ndelta\nepsilon\nzeta");
    EXPECT_EQ(Update(ID_MERGE_RUN_AUTO_MERGE).checked, 0);
}

// ---- Diffmarks ----------------------------------------------------------------------------

TEST_F(DiffFrameMergeTest, DiffmarkBlockAddsAndRemovesWithTheMenuTextFollowing)
{
    // The third argument opens the compare in the code mode that diffmarks need; without it these
    // commands are off, as a later test shows.
    Open(kLeftCode, kRightCode, true);
    // a() and c() differ while b() is equal, so at least two separate pairs are expected.
    ASSERT_GE(doc->GetDiffPairCount(), 2);
    PutCaret(0, BlockRow(0, 0));
    TestCmdUI state = Update(ID_MERGE_DIFFMARK_BLOCK);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.text, CString(L"New Block Diffmark"));
    // Removing all diffmarks is offered only while the map has an entry, so this state flips with
    // each run of the command below.
    EXPECT_FALSE(Update(ID_MERGE_REMOVE_ALL_DIFFMARKS).enabled);
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_BLOCK));
    EXPECT_EQ(doc->GetDiffmarkMap().size(), 1u);
    state = Update(ID_MERGE_DIFFMARK_BLOCK);
    EXPECT_EQ(state.text, CString(L"Remove Block Diffmark"));
    EXPECT_TRUE(Update(ID_MERGE_REMOVE_ALL_DIFFMARKS).enabled);
    // The same command works as a switch: run again on a marked block it takes the mark away,
    // leaving the map empty and not holding a cleared entry.
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_BLOCK));
    EXPECT_TRUE(doc->GetDiffmarkMap().empty());
    EXPECT_EQ(Update(ID_MERGE_DIFFMARK_BLOCK).text, CString(L"New Block Diffmark"));

    // Not on a row without difference.
    PutCaret(0, 0);
    state = Update(ID_MERGE_DIFFMARK_BLOCK);
    // The text is checked even though the command is off, because a menu shows disabled items too
    // and must not keep the wording of an earlier row.
    EXPECT_FALSE(state.enabled);
    EXPECT_EQ(state.text, CString(L"New Block Diffmark"));
}

TEST_F(DiffFrameMergeTest, DiffmarkCommandsNeedTheWholeFileCodeMode)
{
    Open(kLeft, kRight);
    // The caret stands on a real difference, so only the compare's mode can be what disables the
    // commands.
    PutCaret(0, BlockRow(0, 0));
    EXPECT_FALSE(Update(ID_MERGE_DIFFMARK_BLOCK).enabled) << "a text-oriented compare";
    EXPECT_FALSE(Update(ID_MERGE_DIFFMARK_SECTION).enabled);
    EXPECT_EQ(Update(ID_MERGE_DIFFMARK_SECTION).text, CString(L"New Section Diffmark"));
    EXPECT_FALSE(Update(ID_COMPARE_SECTIONS).enabled);
}

TEST_F(DiffFrameMergeTest, DiffmarkSectionOnChangedSectionsOnly)
{
    Open(kLeftCode, kRightCode, true);
    // The first function differs: its section can be marked, then unmarked.
    PutCaret(0, BlockRow(0, 0));
    TestCmdUI state = Update(ID_MERGE_DIFFMARK_SECTION);
    EXPECT_TRUE(state.enabled);
    EXPECT_EQ(state.text, CString(L"New Section Diffmark"));
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_SECTION));
    // A section's mark is kept in the same map as a block's, so the map's size can be used to
    // follow both commands.
    ASSERT_EQ(doc->GetDiffmarkMap().size(), 1u);
    EXPECT_EQ(Update(ID_MERGE_DIFFMARK_SECTION).text, CString(L"Remove Section Diffmark"));
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_SECTION));
    EXPECT_TRUE(doc->GetDiffmarkMap().empty());

    // The second function is the same on both sides.
    int row = -1;
    // The loop runs over rows of the view, which need not match the buffer's line numbers, so each
    // row is converted before its text is read. It ends at the first match because row is then no
    // longer negative.
    for (int i = 0; i < leftView->GetLineCount() && row < 0; ++i)
        if (CString(doc->GetLeftBuffer()->GetLineText(leftView->ConvertLineIndex(i, true, false))) == L"    return 2;")
            row = i;
    // If the line was not found, row is still -1 and must not reach PutCaret.
    ASSERT_GE(row, 0);
    PutCaret(0, row);
    EXPECT_FALSE(Update(ID_MERGE_DIFFMARK_SECTION).enabled);
}

TEST_F(DiffFrameMergeTest, CopyAllDiffmarksAndAllExceptDiffmarks)
{
    // Only a() is marked, and each case starts from 1, 2, 3 on the left and 10, 2, 30 on the
    // right. Copying diffmarks to the right gives 1, 2, 30 there; copying all but diffmarks gives
    // 10, 2, 3. The source side keeps its text.
    struct Case {
        const char* name;
        UINT command;
        const char* left;
        const char* right;
    };
    // The first function's block is diffmarked; the third's is not.
    const Case cases[] = {
        {"diffmarks to the right", ID_MERGE_COPY_DIFFMARKS_RIGHT, kLeftCode,
         "int a(void)\n{\n    return 1;\n}\n\nint b(void)\n{\n    return 2;\n}\n\nint c(void)\n{\n    return 30;\n}\n"},
        {"diffmarks to the left", ID_MERGE_COPY_DIFFMARKS_LEFT,
         "int a(void)\n{\n    return 10;\n}\n\nint b(void)\n{\n    return 2;\n}\n\nint c(void)\n{\n    return 3;\n}\n",
         kRightCode},
        {"all but diffmarks to the right", ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS, kLeftCode,
         "int a(void)\n{\n    return 10;\n}\n\nint b(void)\n{\n    return 2;\n}\n\nint c(void)\n{\n    return 3;\n}\n"},
        {"all but diffmarks to the left", ID_MERGE_COPY_ALL_LEFT_EXCEPT_DIFFMARKS,
         "int a(void)\n{\n    return 1;\n}\n\nint b(void)\n{\n    return 2;\n}\n\nint c(void)\n{\n    return 30;\n}\n",
         kRightCode},
    };
    // The expected texts end with a line end that TextOf's result does not have, so line ends are
    // stripped from the back. A text of nothing else becomes empty, and an empty one is left
    // alone.
    auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(kLeftCode, kRightCode, true);
        PutCaret(0, BlockRow(0, 0));
        ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_BLOCK));
        // With any other number of marks the two kinds of copy could not be told apart by the
        // expected texts.
        ASSERT_EQ(doc->GetDiffmarkMap().size(), 1u);
        EXPECT_TRUE(Update(c.command).enabled);
        ASSERT_TRUE(Run(c.command));
        EXPECT_EQ(TextOf(doc->GetLeftBuffer()), trimmed(c.left));
        EXPECT_EQ(TextOf(doc->GetRightBuffer()), trimmed(c.right));
        frame->SendMessage(WM_CLOSE);
        ui().Pump();
    }
}

TEST_F(DiffFrameMergeTest, RemoveAllDiffmarksEmptiesTheMap)
{
    Open(kLeftCode, kRightCode, true);
    PutCaret(0, BlockRow(0, 0));
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_BLOCK));
    // The last pair is the one of c(), so the second mark gets its own entry instead of switching
    // off the first.
    PutCaret(0, BlockRow(doc->GetDiffPairCount() - 1, 0));
    ASSERT_TRUE(Run(ID_MERGE_DIFFMARK_BLOCK));
    ASSERT_EQ(doc->GetDiffmarkMap().size(), 2u);
    ASSERT_TRUE(Run(ID_MERGE_REMOVE_ALL_DIFFMARKS));
    EXPECT_TRUE(doc->GetDiffmarkMap().empty());
    // The rows have to lose their mark together with the map, and copying diffmarks has nothing to
    // work on once the map is empty.
    EXPECT_FALSE(doc->IsRowInDiffmarkedBlock(BlockRow(0, 0)));
    EXPECT_FALSE(Update(ID_MERGE_COPY_DIFFMARKS_RIGHT).enabled);
}

// ---- Navigation ---------------------------------------------------------------------------

TEST_F(DiffFrameMergeTest, CursorPositionKeepsTheLineAndClampsTheColumn)
{
    Open(kLeft, kRight);
    // The command acts on the active view, so the left one is made active before the caret is
    // placed.
    frame->SetActiveView(leftView, FALSE);
    // A caret past the end of "alpha", as the editor view lets it stand.
    CPoint past(40, 0);
    // The qualified name calls the base class's version directly and bypasses any override, so the
    // caret can be placed at column 40 of a five-character line.
    leftView->CVxTextView::SetCursorPos(past, true);
    ASSERT_TRUE(Run(ID_GO_CURSOR_POSITION));
    // The column falls back from 40 to 5, just behind the last letter of "alpha", and the line
    // stays 0.
    EXPECT_EQ(leftView->GetCursorPos(), CPoint(5, 0));
}

TEST_F(DiffFrameMergeTest, PairedBracketMovesTheCaretToItsPartner)
{
    Open("int f(int a)\n{\n    return g(a);\n}\n", "int f(int a)\n{\n    return h(a);\n}\n", true);
    // In "int f(int a)" the opening bracket is at column 5 and its partner at column 11, which is
    // where the caret has to land.
    PutCaret(0, 0, 5);
    EXPECT_TRUE(Update(ID_GO_PAIRED_BRACKET).enabled);
    ASSERT_TRUE(Run(ID_GO_PAIRED_BRACKET));
    EXPECT_EQ(leftView->GetCursorPos(), CPoint(11, 0));
    // Not away from a bracket.
    PutCaret(0, 0, 2);
    EXPECT_FALSE(Update(ID_GO_PAIRED_BRACKET).enabled);
}

// ---- Partial compares ---------------------------------------------------------------------

TEST_F(DiffFrameMergeTest, LineRangesAreWrittenFromTheirOwnSides)
{
    Open(kLeft, kRight);
    // Left lines 2-3 against right lines 2-4 (0-based 1..2 and 1..3).
    frame->CompareLineRanges(0, 1, 2, 1, 1, 3);
    // Index 0 is the first part and index 1 the second, in the order of the arguments and whatever
    // side each part came from.
    const CString first = frame->GetLastPartialPath(0), second = frame->GetLastPartialPath(1);
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_NE(GetFileNameFromPath(first).Find(L"Lines_in_LineRangesAreWrittenFromTheirOwnSides_l"), -1)
        << first.GetString();
    // The parts are written as UTF-16 with CR LF between the lines, although the sources use LF,
    // and without a line end after the last line.
    EXPECT_EQ(ReadBytes(first), Utf16("beta one\r\ngamma"));
    EXPECT_EQ(ReadBytes(second), Utf16("beta two\r\ndelta\r\nepsilon"));
    // Both parts from the right side.
    frame->CompareLineRanges(1, 0, 0, 1, 4, 4);
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16("alpha"));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16("zeta"));
}

TEST_F(DiffFrameMergeTest, InvalidLineRangesAreRefused)
{
    // 8 and 3 text lines: each file's lines and the empty one after its last line end.
    Open("a\nb\nc\nd\ne\nf\ng\n", "a\nb\n");
    // The three numbers are the side, the first line and the last line, counted from 0.
    struct Case {
        int first[3], second[3];
        const wchar_t* message;
    };
    const Case cases[] = {
        {{0, 0, 8}, {1, 0, 1}, L"The first line range is invalid, please check it"},
        {{0, 3, 2}, {1, 0, 1}, L"The first line range is invalid, please check it"},
        {{0, -1, 2}, {1, 0, 1}, L"The first line range is invalid, please check it"},
        // The second range lies beyond its side, also when the first side is longer.
        {{0, 0, 4}, {1, 0, 4}, L"The second line range is invalid, please check it"},
        {{0, 0, 1}, {1, 1, 0}, L"The second line range is invalid, please check it"},
    };
    for (const Case& c : cases) {
        // A new responder for each case starts with an empty list of questions, and it has to
        // exist before the call that brings up the message.
        ScriptedResponder responder;
        responder.Answer(IDOK);
        EXPECT_FALSE(frame->CompareLineRanges(c.first[0], c.first[1], c.first[2], c.second[0], c.second[1],
                                              c.second[2]));
        // Exactly one message may appear: the first bad range ends the command.
        ASSERT_EQ(responder.asked.size(), 1u);
        EXPECT_EQ(responder.asked[0].text, CString(c.message));
    }
}

TEST_F(DiffFrameMergeTest, CompareLinesRunsTheDialogWithEachSidesCount)
{
    Open("a\nb\nc\nd\n", "x\ny\n");
    ScriptedResponder responder;
    // The callback runs while the modal dialog is open inside Run, so it has to be registered
    // before the command is sent.
    responder.OnNextDialog([](dyvex::DialogRequest& request) {
        auto* dlg = dynamic_cast<CDlgCmpLines*>(request.dialog);
        // An EXPECT is used with an if because the ASSERT macros return without a value, which a
        // callback returning a button id cannot do.
        EXPECT_NE(dlg, nullptr);
        if (dlg) {
            EXPECT_EQ(dlg->m_nLeftCount, 5);
            EXPECT_EQ(dlg->m_nRightCount, 3);
        }
        ::SetDlgItemTextW(request.hwnd, CDlgCmpLines::kFirstStartEdit, L"2");
        ::SetDlgItemTextW(request.hwnd, CDlgCmpLines::kFirstEndEdit, L"3");
        ::SetDlgItemTextW(request.hwnd, CDlgCmpLines::kSecondStartEdit, L"1");
        ::SetDlgItemTextW(request.hwnd, CDlgCmpLines::kSecondEndEdit, L"2");
        return IDOK;
    });
    ASSERT_TRUE(Run(ID_COMPARE_LINES));
    // The dialog counts lines from 1 with both ends included: 2 to 3 on the left is "b" and "c", 1
    // to 2 on the right is "x" and "y".
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16("b\r\nc"));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16("x\r\ny"));
}

TEST_F(DiffFrameMergeTest, SectionsAreWrittenFromTheirOwnSidesUnderTheirNames)
{
    Open(kLeftCode, kRightCode, true);
    CCodeObject* leftA = nullptr;
    CCodeObject* rightC = nullptr;
    // The root's children are the top-level sections. A match at position 0 means that the display
    // name begins with the letter, whatever follows it.
    for (CCodeObject* child : doc->GetLeftBuffer()->GetRootObject()->GetChildren())
        if (child->GetDisplayName(false).Find(L"a") == 0)
            leftA = child;
    for (CCodeObject* child : doc->GetRightBuffer()->GetRootObject()->GetChildren())
        if (child->GetDisplayName(false).Find(L"c") == 0)
            rightC = child;
    ASSERT_NE(leftA, nullptr);
    ASSERT_NE(rightC, nullptr);
    // The result is 0 here although both parts have been written, so the test judges the compare
    // by the files and not by this value.
    EXPECT_EQ(frame->CompareSections(0, leftA, 1, rightC), 0) << "no main frame to open it in";
    const CString first = frame->GetLastPartialPath(0), second = frame->GetLastPartialPath(1);
    // A section keeps the line end of its last line, unlike a line range, whose text stops at the
    // last character.
    EXPECT_EQ(ReadBytes(first), Utf16("int a(void)\r\n{\r\n    return 1;\r\n}\r\n"));
    // A section starts with the blank line above it.
    EXPECT_EQ(ReadBytes(second), Utf16("\r\nint c(void)\r\n{\r\n    return 30;\r\n}\r\n"));
    EXPECT_NE(GetFileNameFromPath(first).Find(L"a"), -1);
    // One section alone: the other part has no file.
    frame->CompareSections(0, nullptr, 1, rightC);
    // The first path must be emptied by this call; keeping the one from the compare before would
    // pass off an old file as the missing part.
    EXPECT_TRUE(frame->GetLastPartialPath(0).IsEmpty());
    EXPECT_FALSE(frame->GetLastPartialPath(1).IsEmpty());
    EXPECT_EQ(frame->CompareSections(0, nullptr, 1, nullptr), 0);
}

// The top-level section of a side whose name starts with the text.
CCodeObject* SectionNamed(CCodeTextBuffer* buffer, const wchar_t* start)
{
    // The first child whose name begins with the text wins, and null means there is none. The
    // buffer must have been parsed, since its root is used without a check.
    for (CCodeObject* child : buffer->GetRootObject()->GetChildren())
        if (child->GetDisplayName(false).Find(start) == 0)
            return child;
    return nullptr;
}

TEST_F(DiffFrameMergeTest, SectionWithComparesTheSectionAtTheCaretWithThePickedOne)
{
    Open(kLeftCode, kRightCode, true);
    // The section is looked up before the dialog opens, because the callback below takes the text
    // it types from it.
    CCodeObject* rightC = SectionNamed(doc->GetRightBuffer(), L"c");
    ASSERT_NE(rightC, nullptr);
    // The caret on "return 1;" of a() on the left.
    PutCaret(0, 2);
    ASSERT_TRUE(Update(ID_COMPARE_SECTION_WITH).enabled);
    ScriptedResponder responder;
    // The callback plays the user inside the modal dialog: it switches to the right side, types
    // the section's name and presses OK.
    responder.OnNextDialog([&](dyvex::DialogRequest& request) {
        auto* dlg = dynamic_cast<CGoToSymbolDlg*>(request.dialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return IDCANCEL;
        EXPECT_EQ(dlg->m_nMode, CGoToSymbolDlg::kModeCompare);
        // The click is sent as a notification so that the dialog's own handler runs and turns to
        // the right side's sections.
        SendMessageW(request.hwnd, WM_COMMAND, MAKEWPARAM(CGoToSymbolDlg::kRightRadio, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(request.hwnd, CGoToSymbolDlg::kRightRadio)));
        // Clearing the selection first leaves the typed name as the only thing that can decide
        // which section is meant.
        dlg->GetList()->SetCurSel(-1);
        dlg->GetList()->SetWindowText(dynamic_cast<CCodeDomain*>(rightC)->GetDisplayName(false));
        SendMessageW(request.hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        // If OK was accepted the window is gone. If it is still there the entry was refused, and
        // returning IDCANCEL ends the dialog so that the file checks fail instead of the test
        // hanging.
        return IsWindow(request.hwnd) ? IDCANCEL : IDOK;
    });
    ASSERT_TRUE(Run(ID_COMPARE_SECTION_WITH));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16("int a(void)\r\n{\r\n    return 1;\r\n}\r\n"));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16("\r\nint c(void)\r\n{\r\n    return 30;\r\n}\r\n"));

    // In a text compare there are no sections to pick.
    Open(kLeft, kRight);
    // The caret's row plays no part here: this compare was opened without the code mode.
    EXPECT_FALSE(Update(ID_COMPARE_SECTION_WITH).enabled);
}

TEST_F(DiffFrameMergeTest, TheFunctionViewsCompareRequestsTakeEachSectionFromItsSide)
{
    Open(kLeftCode, kRightCode, true);
    // The entities the function view would list for a() and c().
    CObjectPair* pairA = doc->GetPairAtRow(2, true);
    CObjectPair* pairC = doc->GetPairAtRow(doc->GetLeftBuffer()->TextLineToScreenLine(12), true);
    ASSERT_NE(pairA, nullptr);
    ASSERT_NE(pairC, nullptr);
    ASSERT_NE(pairA, pairC);
    CEntityItem leftA, rightA, leftC, rightC;
    // Each pair is registered with one item for its left and one for its right section, so a
    // request can name a section by its item alone.
    frame->GetPairEntityMaps()->AddPairEntities(pairA, &leftA, &rightA);
    frame->GetPairEntityMaps()->AddPairEntities(pairC, &leftC, &rightC);
    const std::string a1 = "int a(void)\r\n{\r\n    return 1;\r\n}\r\n";
    const std::string a10 = "int a(void)\r\n{\r\n    return 10;\r\n}\r\n";
    const std::string c3 = "\r\nint c(void)\r\n{\r\n    return 3;\r\n}\r\n";
    const std::string c30 = "\r\nint c(void)\r\n{\r\n    return 30;\r\n}\r\n";
    // The mode tells which sides the two items come from: 0 for left with right, 1 for two of the
    // left and 2 for two of the right.
    struct Case {
        const char* name;
        CEntityItem* first;
        CEntityItem* second;
        int mode;
        std::string firstText, secondText;
    } cases[] = {
        {"left with right", &leftA, &rightC, 0, a1, c30},
        {"two of the left", &leftA, &leftC, 1, a1, c3},
        {"two of the right", &rightA, &rightC, 2, a10, c30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request lives on the stack. That is enough because SendMessage returns only after
        // the frame has handled it; a posted message would find it gone.
        TEntityPair request{c.first, c.second, c.mode};
        frame->SendMessage(WM_FV_COMPARE_ENTITIES, reinterpret_cast<WPARAM>(&request), 0);
        EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(0)), Utf16(c.firstText));
        EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16(c.secondText));
    }

    // The selected right sections against the clipboard's text.
    ASSERT_EQ(SetClipboardText(L"from the clipboard"), 1);
    std::vector<CEntityItem*> selected{&rightA, &rightC};
    frame->SendMessage(WM_FV_COMPARE_CLIPBOARD, reinterpret_cast<WPARAM>(&selected), 0);
    const CString sections = frame->GetLastPartialPath(0);
    EXPECT_NE(GetFileNameFromPath(sections).Find(L"Sections_in_"), -1) << sections.GetString();
    // The selected sections are joined in the order of the list with nothing between them; the
    // empty line comes from the start of c() itself.
    EXPECT_EQ(ReadBytes(sections), Utf16(a10 + c30));
    EXPECT_EQ(ReadBytes(frame->GetLastPartialPath(1)), Utf16("from the clipboard"));
    // The maps were filled with the addresses of local items, so they are emptied before those
    // items go out of scope.
    frame->GetPairEntityMaps()->ClearPairItemMaps();
}

// ---- Next Diff File -----------------------------------------------------------------------

// A folder compare of the test's own: a list of items, some differing.
class FakeFolderLink : public IFolderCompareLink {
public:
    // The answer depends only on next, whatever item is passed in, so a test switches the command
    // on and off by setting that one pointer.
    bool HasNextDifferentFile(const CEntityItem*) const override { return next != nullptr; }
    bool OpenNextDifferentFile(const CEntityItem* after, CVxMDIChildWndEx* fileCompare) override
    {
        // The question is recorded before the check for null, so asked also holds requests that
        // found no further file.
        asked.push_back(after);
        if (next == nullptr)
            return false;
        opened.push_back(next);
        // The frame passed in is noted so that a test can tell whether the current window was
        // reused.
        openedIn = fileCompare;
        // As the folder compare does: the reused frame is linked to the new pair.
        if (fileCompare)
            fileCompare->SetFolderLink(this, next, nullptr);
        return true;
    }
    // The watcher calls are only counted, which lets a test check that each stop has its start.
    void StopWatchers() override { ++stops; }
    void StartWatchers() override { ++starts; }
    void UpdatePairStatus(CEntityItem* leftItem) override { updated.push_back(leftItem); }
    void RemoveLinkedFileCompare(CVxMDIChildWndEx* fileCompare) override { closed = fileCompare; }

    // Null stands for a folder without another differing pair. The pointer is handed on and
    // compared but not dereferenced here, so the tests can use made-up addresses.
    CEntityItem* next = nullptr;
    std::vector<const CEntityItem*> asked;
    std::vector<CEntityItem*> opened, updated;
    CVxMDIChildWndEx* openedIn = nullptr;
    CVxMDIChildWndEx* closed = nullptr;
    int stops = 0, starts = 0;
};

TEST_F(DiffFrameMergeTest, NextDiffFileOpensTheNextPairInThisFrame)
{
    Open(kLeft, kRight);
    // Without a folder link there is no list to go on in, so the command is off.
    EXPECT_FALSE(Update(ID_GO_NEXT_DIFF_FILE).enabled);
    FakeFolderLink link;
    // These addresses point to no object; they only have to differ from each other and from null.
    CEntityItem* current = reinterpret_cast<CEntityItem*>(0x1000);
    CEntityItem* next = reinterpret_cast<CEntityItem*>(0x2000);
    link.next = next;
    frame->SetFolderLink(&link, current, nullptr);
    EXPECT_TRUE(Update(ID_GO_NEXT_DIFF_FILE).enabled);
    ASSERT_TRUE(Run(ID_GO_NEXT_DIFF_FILE));
    ASSERT_EQ(link.asked.size(), 1u);
    // The search has to start after the item the frame was linked with.
    EXPECT_EQ(link.asked[0], current);
    ASSERT_EQ(link.opened.size(), 1u);
    EXPECT_EQ(link.opened[0], next);
    EXPECT_EQ(link.openedIn, frame);
        // The next step starts from the pair now shown.
    ASSERT_TRUE(Run(ID_GO_NEXT_DIFF_FILE));
    // Opening the pair linked the frame to next, so the second search must start there and no
    // longer from current.
    EXPECT_EQ(link.asked.back(), next);
    // The link is a local object, and a closing frame calls its link. It is therefore detached
    // before the link is destroyed.
    frame->SetFolderLink(nullptr, nullptr, nullptr);
}

TEST_F(DiffFrameMergeTest, ASaveOfALinkedPairHoldsTheWatchersAndDecidesThePairAgain)
{
    Open(kLeft, kRight);
    FakeFolderLink link;
    CEntityItem* current = reinterpret_cast<CEntityItem*>(0x1000);
    frame->SetFolderLink(&link, current, nullptr);
    PutCaret(0, BlockRow(0, 0));
    // The copy changes the right side, so there is an edit in the compare when the save is made.
    ASSERT_TRUE(Run(ID_COMPARE_COPY_TO_RIGHT));
    ASSERT_TRUE(frame->SaveSideCommand(false));
    // One stop and one start for a single save: the watchers must not stay held afterwards, nor be
    // started more often than stopped.
    EXPECT_EQ(link.stops, 1);
    EXPECT_EQ(link.starts, 1);
    // The pair is reported once and by its left item, the one given to SetFolderLink.
    EXPECT_EQ(link.updated, std::vector<CEntityItem*>{current});
    frame->SetFolderLink(nullptr, nullptr, nullptr);
}

TEST_F(DiffFrameMergeTest, NextDiffFileStopsWhenTheSaveIsCancelled)
{
    settings.SDPIG = 0;  // asked before going on, not saved at once
    Open(kLeft, kRight);
    FakeFolderLink link;
    link.next = reinterpret_cast<CEntityItem*>(0x2000);
    frame->SetFolderLink(&link, reinterpret_cast<CEntityItem*>(0x1000), nullptr);
    // Without an unsaved edit there would be no question to cancel.
    PutCaret(0, BlockRow(0, 0));
    ASSERT_TRUE(Run(ID_COMPARE_COPY_TO_RIGHT));
    ScriptedResponder responder;
    responder.AnswerDialog(IDCANCEL);
    // Run still returns true because the command was carried out; the cancelled question only ends
    // it before the link is asked to open anything.
    ASSERT_TRUE(Run(ID_GO_NEXT_DIFF_FILE));
    EXPECT_EQ(responder.dialogsAsked.size(), 1u);
    EXPECT_TRUE(link.opened.empty()) << "the edits stay";
    EXPECT_TRUE(doc->GetRightBuffer()->IsModified());
    frame->SetFolderLink(nullptr, nullptr, nullptr);
}

TEST_F(DiffFrameMergeTest, WithoutANextDiffFileTheOptionDecides)
{
    struct Case {
        int option;
        bool message;
        bool closes;
    };
    // Option 0 shows a message and keeps the frame, 1 closes the frame without a word, and 2 does
    // neither.
    for (const Case c : {Case{0, true, false}, Case{1, false, true}, Case{2, false, false}}) {
        SCOPED_TRACE(c.option);
        settings.GTWNNDF = c.option;
        Open(kLeft, kRight);
        // The link is destroyed at the end of the round, so the frame has to be closed by then,
        // either by the command itself or in the else branch below.
        FakeFolderLink link;
        frame->SetFolderLink(&link, reinterpret_cast<CEntityItem*>(0x1000), nullptr);
        ScriptedResponder responder;
        responder.Answer(IDOK);
        // The link has no next file, yet the command must still run, or the option would never get
        // to decide.
        ASSERT_TRUE(Run(ID_GO_NEXT_DIFF_FILE));
        // The list is tested for being empty first, since two of the options show no message and
        // index 0 would then be out of range.
        const bool told = !responder.asked.empty() && responder.asked[0].text == L"No next diff file.";
        EXPECT_EQ(told, c.message);
        // If the frame is no longer the active child, the command has closed it.
        EXPECT_EQ(main->MDIGetActive() != frame, c.closes);
        if (c.closes) {
            // After the close the frame pointer is only compared, not followed, because the window
            // behind it is gone.
            EXPECT_EQ(link.closed, frame) << "the folder compare is told";
        } else {
            frame->SendMessage(WM_CLOSE);
            ui().Pump();
            EXPECT_EQ(link.closed, frame);
        }
    }
}

} // namespace
