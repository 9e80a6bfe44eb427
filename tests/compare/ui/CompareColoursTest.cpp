// The colours of a two-way compare's rows: which side's style items each pane takes,
// the current block's background in the active pane only, and lines that differ only
// in what the ignore options leave out drawn as unchanged.
#include <gtest/gtest.h>

#include "settings/IgnoreFlags.h"
#include "settings/Style.h"
#include "tests/compare/ui/CompareTabFixture.h"

using compare_tab_test::CompareTabTest;

namespace {

class CompareColoursTest : public CompareTabTest {
protected:
    // Gives an item of the file-compare style group a colour of its own.
    void SetStyleItem(int item, COLORREF colour)
    {
        ASSERT_NE(settings.m_pCurrentStyle, nullptr);
        for (POSITION pos = settings.m_pCurrentStyle->m_ColorGroups.GetHeadPosition(); pos;) {
            CVxColorItem* group = settings.m_pCurrentStyle->m_ColorGroups.GetNext(pos);
            if (group->m_nId != 2)
                continue;
            CVxColorEntity* entity = group->FindColor(item);
            ASSERT_NE(entity, nullptr) << item;
            entity->m_clrColor = colour;
            return;
        }
        FAIL() << "no file-compare colour group";
    }
    COLORREF Background(CCodeMergeView* view, int row)
    {
        COLORREF back = 0, text = 0;
        bool fill = false;
        view->QueryLineColors(row, back, text, fill);
        return back;
    }
};

const COLORREF kSameLeft = RGB(250, 240, 230), kSameRight = RGB(230, 240, 250);
const COLORREF kDiffLeft = RGB(200, 10, 10), kDiffRight = RGB(10, 10, 200);

TEST_F(CompareColoursTest, EachPaneTakesTheStyleItemsTheSameAsOptionNames)
{
    ASSERT_NO_FATAL_FAILURE(SetStyleItem(3, kSameLeft));
    ASSERT_NO_FATAL_FAILURE(SetStyleItem(4, kSameRight));
    ASSERT_NO_FATAL_FAILURE(SetStyleItem(7, kDiffLeft));
    ASSERT_NO_FATAL_FAILURE(SetStyleItem(8, kDiffRight));
    Open(Lines(4, {1}), Lines(4));
    struct Case {
        int same;
        bool leftPaneLeftItems, rightPaneLeftItems;
    } cases[] = {
        {0, true, false}, // each pane its own side
        {1, true, true},  // both panes the left items
        {2, false, false}, // both panes the right items
        {5, true, false}, // any other value: by side
    };
    for (const Case& c : cases) {
        settings.GeneralColorSameAsFlag = c.same;
        for (const auto& [view, leftItems] : {std::pair{leftView, c.leftPaneLeftItems},
                                              std::pair{rightView, c.rightPaneLeftItems}}) {
            const char* pane = view == leftView ? "left pane" : "right pane";
            EXPECT_EQ(view->GetColorByIndex(kColorBackground), leftItems ? kSameLeft : kSameRight)
                << c.same << " " << pane;
            EXPECT_EQ(view->GetColorByIndex(kColorRunBack), leftItems ? kDiffLeft : kDiffRight)
                << c.same << " " << pane;
        }
        // The lightened background of a changed row follows the run background's side.
        EXPECT_EQ(leftView->GetColorByIndex(kColorChangedBack) == rightView->GetColorByIndex(kColorChangedBack),
                  c.leftPaneLeftItems == c.rightPaneLeftItems)
            << c.same;
    }
    settings.GeneralColorSameAsFlag = 0;
}

TEST_F(CompareColoursTest, TheCurrentBlockIsShownInTheActivePaneOnly)
{
    Open(Lines(5, {1, 2}), Lines(5));
    doc->SetCurrentBlock(0, 0, false, false);
    ASSERT_TRUE(doc->HasCurrentBlock());
    const COLORREF current = leftView->GetColorByIndex(kColorCurrentBlockBack);
    struct Case {
        bool option;
        bool leftActive;
        bool leftShows, rightShows;
    } cases[] = {
        {true, true, true, false},
        {true, false, false, true},
        {false, true, false, false},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        settings.GeneralSetBkClrForCurrDiff = c.option;
        frame->SetActiveView(c.leftActive ? leftView : rightView, FALSE);
        const char* name = c.leftActive ? "left active" : "right active";
        for (int row : {1, 2}) {
            EXPECT_EQ(Background(leftView, row) == current, c.leftShows)
                << name << " option " << c.option << " row " << row;
            EXPECT_EQ(Background(rightView, row) == current, c.rightShows)
                << name << " option " << c.option << " row " << row;
        }
        // Rows outside the block keep their own colours in both panes.
        EXPECT_NE(Background(leftView, 0), current) << name;
        EXPECT_NE(Background(rightView, 3), current) << name;
    }
}

TEST_F(CompareColoursTest, APaneAsksThePairOfALineWhichIgnoreOptionsHold)
{
    const std::string left = "int a;\nconst char* s =\n    \"first\";\n// one\nint b;\n";
    const std::string right = "int a;\nconst char* s =\n    \"other\";\n// two\nint b;\n";
    struct Case {
        TIgnoreFlags options;
        TIgnoreFlags held;
    } cases[] = {
        {0, 0},
        {IGNORE_STRINGS, IGNORE_STRINGS},
        {IGNORE_COMMENTS | IGNORE_STRINGS | IGNORE_CASE, IGNORE_COMMENTS | IGNORE_STRINGS},
    };
    int round = 0;
    for (const Case& c : cases) {
        settings.GIO = c.options;
        const std::string name = "IgnoreHeld" + std::to_string(round++);
        leftPath = WriteTestFile(name + "_l.c", left);
        rightPath = WriteTestFile(name + "_r.c", right);
        ASSERT_NO_FATAL_FAILURE(NewTab());
        ASSERT_TRUE(frame->OpenFiles(leftPath, rightPath, TRUE, FALSE));
        TakeTab();
        // Code-oriented, as C: comment changes can be ignored only where a language is.
        ASSERT_TRUE(doc->OpenDocs(leftPath, rightPath, lookup.FindFileType(LANG_CPP), true));
        ui().Pump();
        ASSERT_TRUE(doc->IsCodeOriented());
        for (int row = 0; row < 5; ++row) {
            EXPECT_EQ(leftView->GetLineIgnoreOptions(row), c.held) << c.options << " row " << row;
            EXPECT_EQ(rightView->GetLineIgnoreOptions(row), c.held) << c.options << " row " << row;
        }
        EXPECT_EQ(leftView->GetLineIgnoreOptions(-1), 0u);
        EXPECT_EQ(leftView->GetLineIgnoreOptions(1000), 0u);
    }
    settings.GIO = 0;
}

} // namespace
