// Manual alignment: rows of one pair joined into one row, sections of one level paired
// again, and the same-name section found on the other side.
#include "compare/CompareDocTestSupport.h"

namespace {

// Joins rows of an open two-sided compare by hand and checks the resulting rows, redraws and
// prompts. A join takes two anchors, one per view, each given as a screen row; AlignRows then uses
// both and returns the joined row, or -1 when it refuses. The first tests work on plain text,
// while the derived fixture opens two code files with sections paired by name, so its tests join
// sections or look up a namesake.
class AlignmentTest : public CompareDocTest {};

TEST_F(AlignmentTest, JoiningTwoRowsOfOnePair)
{
    ASSERT_TRUE(Open({"one", "two", "three"}, {"zero", "one", "two", "three"}));
    ASSERT_EQ(Rows(), "> - | zero\n= one | one\n= two | two\n= three | three\n");
    // Anchors are screen rows, not text lines: "one" is the first line of the left file but stands
    // in row 1, because row 0 has no left line.
    doc.SetFirstAlignAnchor(&left, 1);
    EXPECT_TRUE(doc.IsWaitingForSecondAnchor());
    doc.SetSecondAlignAnchor(&right, 0);
    const int row = doc.AlignRows(false);
    EXPECT_GE(row, 0);
    EXPECT_FALSE(doc.IsWaitingForSecondAnchor());
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    const std::vector<std::string> rows = ScreenRows(doc);
    EXPECT_EQ(rows[static_cast<size_t>(row)], "* one | zero");
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], doc.CountChanges(true));
}

// Joining rows below a change moves the rows between the first changed row and the
// picked ones: both views must redraw from the first changed row, not from the pick.
TEST_F(AlignmentTest, ViewsRedrawFromTheFirstRowTheJoinChanged)
{
    ASSERT_TRUE(Open({"top", "head one", "body a", "body b", "body c", "body d", "tail"},
                     {"top", "head two", "body a", "body b", "body c", "body d", "tail"}));
    const std::string before = Rows();
    ASSERT_EQ(before.substr(0, before.find('\n', before.find('\n') + 1) + 1), "= top | top\n* head one | head two\n");
    // Emptied so that whatever opening the files recorded is not taken for a redraw caused by the
    // join.
    left.changedFrom.clear();
    right.changedFrom.clear();
    doc.SetFirstAlignAnchor(&left, 1);
    // Right row 4 is "body c", so "head two", "body a" and "body b" must move above the joined
    // row.
    doc.SetSecondAlignAnchor(&right, 4);
    const int row = doc.AlignRows(false);
    ASSERT_GE(row, 0);
    const std::vector<std::string> rows = ScreenRows(doc);
    EXPECT_EQ(rows[static_cast<size_t>(row)], "* head one | body c");
    // The first row whose text differs from before the join.
    const std::vector<std::string> old = [&] {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = before.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(before.substr(start, end - start));
        return lines;
    }();
    size_t firstMoved = 0;
    while (firstMoved < rows.size() && firstMoved < old.size() && rows[firstMoved] == old[firstMoved])
        ++firstMoved;
    // If the first changed row were the joined row itself, the check below could not tell a redraw
    // from the one or the other.
    ASSERT_LT(firstMoved, static_cast<size_t>(row));
    for (const CFakeMergeView* view : {&left, &right}) {
        ASSERT_FALSE(view->changedFrom.empty()) << view->side;
        // Starting higher up also covers the moved rows; starting lower would leave the rows in
        // between stale.
        EXPECT_LE(view->changedFrom.back(), static_cast<int>(firstMoved)) << view->side;
    }
}

const std::vector<std::string> kLeft = {"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}"};
const std::vector<std::string> kRight = {"int Uno()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}"};

class SectionAlignmentTest : public AlignmentTest {
protected:
    void SetUp() override
    {
        doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
        ASSERT_TRUE(Open(kLeft, kRight, cpp));
        // One and Uno share no name and stay alone: One takes rows 0 to 3, the paired Two rows 4
        // to 7, Uno rows 8 to 11. The tests below pick their anchors from these numbers.
        ASSERT_EQ(Rows(), "< int One() | -\n< { | -\n<     return 1; | -\n< } | -\n"
                          "= int Two() | int Two()\n= { | {\n=     return 2; |     return 2;\n= } | }\n"
                          "> - | int Uno()\n> - | {\n> - |     return 1;\n> - | }\n");
    }
};

TEST_F(SectionAlignmentTest, PairingTwoSectionsOfOneLevel)
{
    doc.SetFirstAlignAnchor(&left, 0);
    doc.SetSecondAlignAnchor(&right, 8);
    EXPECT_GE(doc.AlignRows(false), 0);
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    const std::string rows = Rows();
    EXPECT_NE(rows.find("* int One() | int Uno()"), std::string::npos) << rows;
    EXPECT_NE(rows.find("=     return 1; |     return 1;"), std::string::npos) << rows;
    // No row is left over from the rows the re-pairing replaced.
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRootPair()->GetLastRow(true) + 1) << rows;
}

TEST_F(SectionAlignmentTest, DiffmarksAreGivenUpOnlyWhenTheUserAgrees)
{
    left.caret = CPoint(0, 0);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    const std::string before = Rows();
    doc.SetFirstAlignAnchor(&left, 0);
    doc.SetSecondAlignAnchor(&right, 8);
    // No answer is set up for the prompts, so the responder's default applies and the join is
    // refused; the rows and the diffmark must then be as before.
    EXPECT_EQ(doc.AlignRows(false), -1);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(answers.asked, (std::vector<std::string>{
                                 "Alignment will remove all diffmarks, do you want to continue?",
                                 "In code-oriented mode, it's better to do manual alignment in the same section.\nIf you "
                                 "want to do alignment cross sections, please swith to Text-oriented mode."}));
    EXPECT_EQ(doc.GetDiffmarkMap().size(), 1u);
}

// Row 4 is "int Two()" and row 0 "int One()" in the layout of SetUp. Both calls return -1, so only
// the message tells the two refusals apart.
TEST_F(SectionAlignmentTest, SameNameSectionOnTheOtherSide)
{
    // Two is paired with its namesake already.
    EXPECT_EQ(doc.AlignToSameNameSection(&left, 4), -1);
    EXPECT_EQ(answers.asked.back(), "The sameName section has been aligned.");
    // One has no namesake.
    EXPECT_EQ(doc.AlignToSameNameSection(&left, 0), -1);
    EXPECT_EQ(answers.asked.back(), "Failed to do alignment, because the sameName section doesn't find on the other side.");
}

} // namespace
