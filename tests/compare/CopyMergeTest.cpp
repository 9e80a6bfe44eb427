// Copy and merge between the sides: each kind of copy, one undo step per operation, the
// all-copies ending when nothing is left to copy, and copies of the same change.
#include "compare/CompareDocTestSupport.h"

namespace {

class CopyMergeTest : public CompareDocTest {
protected:
    std::vector<std::string> LeftLines() const { return Lines(*doc.GetLeftBuffer()); }
    std::vector<std::string> RightLines() const { return Lines(*doc.GetRightBuffer()); }
    static std::vector<std::string> Lines(const CBaseTextBuffer& buffer)
    {
        std::vector<std::string> lines;
        for (int line = 0; line < buffer.GetTextLineCount(); ++line)
            lines.push_back(Utf8(CString(buffer.GetLineText(line))));
        return lines;
    }
    // The last pair under the root that holds pairs of its own: the class of these tests.
    static CObjectPair* LastSectionPair(CObjectPair* root)
    {
        CObjectPair* section = nullptr;
        for (int i = 0; i < root->GetChildCount(true); ++i)
            if (!root->GetChildPair(i, true)->IsLeaf())
                section = root->GetChildPair(i, true);
        return section;
    }
};

TEST_F(CopyMergeTest, CopyingTheBlockAtTheCaretReplacesInsertsOrDeletes)
{
    struct Case {
        const char* name;
        std::vector<std::string> left, right;
        int row;
        std::vector<std::string> rightAfter;
    };
    const Case cases[] = {
        {"replace", {"a", "b", "c"}, {"a", "B", "c"}, 1, {"a", "b", "c"}},
        {"insert", {"a", "b", "c"}, {"a", "c"}, 1, {"a", "b", "c"}},
        {"delete", {"a", "c"}, {"a", "b", "c"}, 1, {"a", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.left, c.right));
        left.caret = CPoint(0, c.row);
        EXPECT_EQ(doc.CopyToOtherSide(true, COPY_RANGE_CARET_BLOCK, -1), 1);
        EXPECT_EQ(RightLines(), c.rightAfter);
        EXPECT_FALSE(doc.HasDiffPairs());
        EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
        // One undo brings the old text back, one redo the copy.
        CPoint at;
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_EQ(RightLines(), c.right);
        EXPECT_TRUE(doc.HasDiffPairs());
        ASSERT_TRUE(doc.GetRightBuffer()->Redo(at));
        EXPECT_EQ(RightLines(), c.rightAfter);
        EXPECT_FALSE(doc.HasDiffPairs());
        EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    }
}

TEST_F(CopyMergeTest, CopyingGoesOnToTheNextBlock)
{
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e"}, {"a", "B", "c", "D", "e"}));
    left.caret = CPoint(0, 1);
    doc.CopyCommand(true);
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "b", "c", "D", "e"}));
    EXPECT_EQ(left.caret.y, 3);
    // A single row, to the left this time.
    EXPECT_EQ(doc.CopyToOtherSide(false, COPY_RANGE_CARET_BLOCK, 3), 1);
    EXPECT_EQ(LeftLines(), (std::vector<std::string>{"a", "b", "c", "D", "e"}));
}

TEST_F(CopyMergeTest, CopyOutsideABlockSaysSo)
{
    ASSERT_TRUE(Open({"a", "b", "c"}, {"a", "B", "c"}));
    left.caret = CPoint(0, 2);
    EXPECT_EQ(doc.CopyToOtherSide(true, COPY_RANGE_CARET_BLOCK, -1), 0);
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Line 2 is not in diff block"}));
    EXPECT_EQ(doc.CopyToOtherSide(true, COPY_RANGE_SELECTION, -1), 0);
    EXPECT_EQ(answers.asked.back(), "No line is selected.");
}

TEST_F(CopyMergeTest, CopyAllExceptDiffmarksLeavesTheMarkedBlocks)
{
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e", "f", "g"}, {"a", "B", "c", "D", "e", "F", "g"}));
    left.caret = CPoint(0, 3);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    doc.CopyAllExceptDiffmarks(true, false, false);
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "b", "c", "D", "e", "f", "g"}));
    EXPECT_EQ(doc.GetDiffmarkMap().size(), 1u);
    // Again: nothing is left but the marked block, and the loop ends.
    doc.CopyAllExceptDiffmarks(true, false, false);
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "b", "c", "D", "e", "f", "g"}));
    // One undo reverts the whole first copy.
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "B", "c", "D", "e", "F", "g"}));
}

TEST_F(CopyMergeTest, CopyAllDiffmarksEmptiesTheMapEvenWhenACopyChangesNothing)
{
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e"}, {"a", "B", "c", "D", "e"}));
    left.caret = CPoint(0, 1);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    left.caret = CPoint(0, 3);
    ASSERT_GE(doc.AddBlockDiffmark(), 0);
    // The second block's difference is ignored: its copy has nothing to do.
    doc.IgnoreRow(3);
    doc.CopyAllDiffmarks(true, false);
    EXPECT_TRUE(doc.GetDiffmarkMap().empty());
    EXPECT_EQ(doc.GetNextDiffmarkNumber(), 0);
    EXPECT_EQ(RightLines()[1], "b");
}

TEST_F(CopyMergeTest, SameChangesAreCopiedTogether)
{
    ASSERT_TRUE(Open({"int x = old;", "a", "int y = old;", "b", "int z = other;"},
                     {"int x = new;", "a", "int y = new;", "b", "int z = diff;"}));
    CCodeMergeDoc::SetSameChangesMode(true);
    left.caret = CPoint(0, 0);
    doc.CopyToOtherSide(false, COPY_RANGE_CARET_BLOCK, -1);
    CCodeMergeDoc::SetSameChangesMode(false);
    EXPECT_EQ(LeftLines(), (std::vector<std::string>{"int x = new;", "a", "int y = new;", "b", "int z = other;"}));
}

TEST_F(CopyMergeTest, ChangeRecordsCompareTheChangedWords)
{
    ASSERT_TRUE(Open({"int x = old;", "  int y = old;", "int z = olds;", "only left", "a"},
                     {"int x = new;", "  int y = new;", "int z = news;", "a"}));
    TChangeRecord records[4];
    for (int row = 0; row < 4; ++row)
        ASSERT_TRUE(doc.FillChangeRecord(row, records[row])) << row;
    EXPECT_TRUE(records[0] == records[1]); // same words at other columns
    EXPECT_FALSE(records[0] == records[2]); // other word lengths
    EXPECT_EQ(records[3].kind, 2);
}

TEST_F(CopyMergeTest, SelectionOverThreeSectionsCopiesEachSectionsRows)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    ASSERT_TRUE(Open({"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}", "int Three()", "{",
                      "    return 3;", "}"},
                     {"int One()", "{", "    return 10;", "}", "int Two()", "{", "    return 20;", "}", "int Three()",
                      "{", "    return 30;", "}"},
                     cpp));
    ASSERT_EQ(doc.GetDiffPairCount(), 3);
    const int undoBefore = doc.GetRightBuffer()->GetUndoCount();
    left.SetSelection(CPoint(0, 2), CPoint(0, 11));
    doc.CopyCommand(true);
    EXPECT_FALSE(doc.HasDiffPairs());
    EXPECT_EQ(doc.GetRightBuffer()->GetUndoCount() - undoBefore, 3);
    EXPECT_EQ(RightLines()[10], "    return 3;");
}

} // namespace

namespace {

TEST_F(CopyMergeTest, CopyingASectionWithChildSections)
{
    doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
    const std::vector<std::string> leftText = {"class A", "{", "    int f() { return 1; }", "    int g() { return 2; }",
                                               "};"};
    const std::vector<std::string> rightText = {"class A", "{", "    int f() { return 10; }", "    int g() { return 20; }",
                                                "};"};
    ASSERT_TRUE(Open(leftText, rightText, cpp));
    CObjectPair* root = doc.GetRootPair();
    ASSERT_NE(root, nullptr);
    // The class pair holds the method pairs.
    CObjectPair* section = LastSectionPair(root);
    ASSERT_NE(section, nullptr);
    const int undoBefore = doc.GetRightBuffer()->GetUndoCount();
    EXPECT_TRUE(doc.CopyPair(true, section, true, false));
    EXPECT_EQ(RightLines(), leftText);
    EXPECT_FALSE(doc.HasDiffPairs());
    // One undo step for the whole section.
    EXPECT_EQ(doc.GetRightBuffer()->GetUndoCount() - undoBefore, 1);
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    EXPECT_EQ(RightLines(), rightText);
}

} // namespace

namespace {

TEST_F(CopyMergeTest, SameChangesModeCopiesAOneSidedRow)
{
    // A line only on the left is a change of its own kind, found and copied.
    ASSERT_TRUE(Open({"a", "only left", "b"}, {"a", "b"}));
    CCodeMergeDoc::SetSameChangesMode(true);
    left.caret = CPoint(0, 1);
    doc.CopyToOtherSide(true, COPY_RANGE_CARET_BLOCK, -1);
    CCodeMergeDoc::SetSameChangesMode(false);
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "only left", "b"}));
}

} // namespace

namespace {

TEST_F(CopyMergeTest, CopyingABlockThatHoldsASectionsClosingLineLeavesNoChangedRows)
{
    struct Case {
        const char* name;
        std::vector<std::string> left, right;
        bool toRight;
    };
    const Case cases[] = {
        {"the closing line changed, to the right",
         {"int f(void)", "{", "    return 1;", "}", "int g(void)", "{", "    return 2;", "}"},
         {"int f(void)", "{", "    return 10; }", "int g(void)", "{", "    return 2;", "}"}, true},
        {"the closing line changed, to the left",
         {"int f(void)", "{", "    return 1;", "}", "int g(void)", "{", "    return 2;", "}"},
         {"int f(void)", "{", "    return 10; }", "int g(void)", "{", "    return 2;", "}"}, false},
        {"the closing line with the last body line",
         {"int f(void)", "{", "    a();", "    b();", "}", "", "int g(void)", "{", "}"},
         {"int f(void)", "{", "    a();", "    c();", "    }", "", "int g(void)", "{", "}"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.left, c.right, cpp));
        ASSERT_TRUE(doc.HasDiffPairs()) << Rows();
        int first = -1, last = -1;
        ASSERT_TRUE(doc.GetBlockRowRange(0, 0, first, last));
        (c.toRight ? left : right).caret = CPoint(0, first);
        EXPECT_EQ(doc.CopyToOtherSide(c.toRight, COPY_RANGE_CARET_BLOCK, -1), 1);
        EXPECT_EQ(Lines(*doc.GetLeftBuffer()), Lines(*doc.GetRightBuffer()));
        EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
        for (const std::string& row : ScreenRows(doc))
            EXPECT_EQ(row[0], '=') << Rows();
        // One undo brings the target's text and its difference back.
        CPoint at;
        ASSERT_TRUE((c.toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer())->Undo(at));
        EXPECT_EQ(Lines(*doc.GetLeftBuffer()), c.left);
        EXPECT_EQ(Lines(*doc.GetRightBuffer()), c.right);
        EXPECT_TRUE(doc.HasDiffPairs());
    }
}

} // namespace

namespace {

TEST_F(CopyMergeTest, UndoingACopyOfAllPutsTheSectionsBackInTheirPlaces)
{
    // Sections in another order on each side, so that the rows of the same-name modes
    // do not follow one file's order.
    const std::vector<std::string> leftText = {"int b(void)", "{", "    return 2;", "}", "int a(void)", "{",
                                               "    return 1;", "}", "int c(void)", "{", "    return 3;", "}"};
    const std::vector<std::string> rightText = {"int c(void)", "{", "    return 30;", "}", "int a(void)", "{",
                                                "    return 10;", "}", "int d(void)", "{", "    return 4;", "}"};
    for (const TCompareMode mode : {COMPARE_MODE_WHOLE_FILE_CODE, COMPARE_MODE_SAME_NAME_LEFT,
                                    COMPARE_MODE_SAME_NAME_RIGHT, COMPARE_MODE_SAME_NAME_ALPHA}) {
        for (const bool toRight : {true, false}) {
            SCOPED_TRACE(static_cast<int>(mode));
            SCOPED_TRACE(toRight ? "to the right" : "to the left");
            doc.SetCompareMode(mode);
            ASSERT_TRUE(Open(leftText, rightText, cpp));
            const std::string before = Rows();
            doc.CopyAllExceptDiffmarks(toRight, false, false);
            CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
            // The target keeps its own order of sections; nothing differs any more.
            EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
            if (mode == COMPARE_MODE_WHOLE_FILE_CODE) {
                EXPECT_EQ(Lines(*target), Lines(toRight ? *doc.GetLeftBuffer() : *doc.GetRightBuffer()));
            }
            CPoint at;
            ASSERT_TRUE(target->Undo(at));
            EXPECT_EQ(Lines(*doc.GetLeftBuffer()), leftText);
            EXPECT_EQ(Lines(*doc.GetRightBuffer()), rightText);
            EXPECT_EQ(Rows(), before);
        }
    }
}

} // namespace

namespace {

// The undo of a copy that removed a section with child sections lays the section out
// again in its own place: beside the section after it, not inside it (the removal kept
// the path of the section's first row, one level deeper), and the sections after it
// move down by all the rows it lays out. Otherwise a later copy removes the screen lines
// of the wrong sections and leaves lines naming a freed pair.
TEST_F(CopyMergeTest, CopyAllAgainAfterUndoingTheRemovalOfASectionWithChildSections)
{
    const std::vector<std::string> leftText = {"int a(void)", "{", "    return 1;", "}", "int z(void)", "{",
                                               "    return 26;", "}"};
    const std::vector<std::string> rightText = {"int a(void)", "{",           "    return 10;",
                                                "}",           "class K",     "{",
                                                "    int f() { return 1; }",  "    int g() { return 2; }",
                                                "};",          "int z(void)", "{",
                                                "    return 260;", "}"};
    {
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open(leftText, rightText, cpp, ".cpp"));
        const std::string before = Rows();
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            doc.CopyAllExceptDiffmarks(true, false, false);
            EXPECT_EQ(RightLines(), leftText);
            EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
            ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
            EXPECT_EQ(RightLines(), rightText);
            EXPECT_EQ(Rows(), before);
        }
        // Every screen line is owned by a pair that lays out that row.
        for (CCodeTextBuffer* buffer : {doc.GetLeftBuffer(), doc.GetRightBuffer()})
            for (int row = 0; row < buffer->GetScreenLineCount(); ++row)
                if (CObjectPair* owner = buffer->GetScreenLineInfo(row).m_pOwner) {
                    EXPECT_LE(owner->GetFirstRow(true), row);
                    EXPECT_GE(owner->GetLastRow(true), row);
                }
        ASSERT_TRUE(doc.GetRightBuffer()->Redo(at));
        EXPECT_EQ(RightLines(), leftText);
    }
}

} // namespace

namespace {

// A class on one side only, removed by a copy and put back by its undo, shows again what
// a fresh compare shows, in every mode: its header and closing rows with its methods.
TEST_F(CopyMergeTest, UndoingTheRemovalOfAOneSidedClassShowsItAsAFreshCompare)
{
    const std::vector<std::string> leftText = {"int a(void)", "{", "    return 1;", "}", "int z(void)", "{",
                                               "    return 26;", "}"};
    const std::vector<std::string> rightText = {"int a(void)", "{",
                                                "    return 1;", "}",
                                                "class K",     "{",
                                                "    int f() { return 1; }", "    int g() { return 2; }",
                                                "};",          "int z(void)",
                                                "{",           "    return 26;",
                                                "}"};
    for (const TCompareMode mode : kEveryCompareMode) {
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open(leftText, rightText, cpp, ".cpp"));
        const std::string freshRows = Rows();
        const std::string freshBlocks = BlockRows(doc);
        ASSERT_TRUE(doc.HasDiffPairs()) << freshRows;
        doc.CopyAllExceptDiffmarks(true, false, false);
        EXPECT_EQ(RightLines(), leftText);
        CPoint at;
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_EQ(RightLines(), rightText);
        EXPECT_EQ(Rows(), freshRows);
        EXPECT_EQ(BlockRows(doc), freshBlocks);
        // And so does copying the class back after the undo.
        doc.CopyAllExceptDiffmarks(true, false, false);
        EXPECT_EQ(RightLines(), leftText);
        EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
    }
}

} // namespace

namespace {

// In the same-name modes the rows follow one side's order of sections, so a copy of
// all puts a section into the other side just before a section that starts on the line
// where it goes: the new section stands beside it, not inside it, and the undo gives
// back the text and the rows as they were.
TEST_F(CopyMergeTest, SectionsCopiedBeforeASectionStandBesideIt)
{
    using Lines = std::vector<std::string>;
    const Lines a = {"int a(void)", "{", "    return 1;", "}"};
    const Lines a2 = {"int a(void)", "{", "    return 10;", "}"};
    const Lines k = {"class K", "{", "    int f() { return 1; }", "    int g() { return 2; }", "};"};
    const Lines l = {"class L", "{", "    int f() { return 1; }", "};"};
    const Lines b = {"int b(void)", "{", "    return 2;", "}"};
    auto join = [](std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    struct Case {
        const char* name;
        Lines left, right;
    };
    const Case cases[] = {
        {"a class only on the left, two sections only on the right", join({k}), join({l, b})},
        {"a changed function before them", join({a, k}), join({a2, b})},
    };
    for (const Case& c : cases) {
        for (const TCompareMode mode : {COMPARE_MODE_SAME_NAME_LEFT, COMPARE_MODE_SAME_NAME_RIGHT,
                                        COMPARE_MODE_SAME_NAME_ALPHA}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(mode));
            doc.SetCompareMode(mode);
            ASSERT_TRUE(Open(c.left, c.right, cpp, ".cpp"));
            const std::string before = Rows();
            CPoint at;
            doc.CopyAllExceptDiffmarks(false, false, false);
            EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
            const Lines copied = LeftLines();
            ASSERT_TRUE(doc.GetLeftBuffer()->Undo(at));
            EXPECT_EQ(LeftLines(), c.left);
            EXPECT_EQ(Rows(), before);
            ASSERT_TRUE(doc.GetLeftBuffer()->Redo(at));
            EXPECT_EQ(LeftLines(), copied);
            ASSERT_TRUE(doc.GetLeftBuffer()->Undo(at));
            EXPECT_EQ(LeftLines(), c.left);
            EXPECT_EQ(Rows(), before);
        }
    }
}

} // namespace

namespace {

// Every pair of the tree, the root first.
std::vector<CObjectPair*> PairsOfTree(CObjectPair* root)
{
    std::vector<CObjectPair*> pairs;
    if (root)
        pairs.push_back(root);
    for (size_t i = 0; i < pairs.size(); ++i)
        for (int k = 0; k < pairs[i]->GetChildCount(false); ++k)
            pairs.push_back(pairs[i]->GetChildPair(k, false));
    return pairs;
}

// The undo of a copy that removed several sections puts them back one by one, the last
// first: each one put back moves the lines of those below it, and the pairs of those
// must know where their lines went, or a pair deleted later lets go of other lines and
// leaves its own naming it. Letting every pair go must leave no line with an owner.
TEST_F(CopyMergeTest, PairsPutBackByAnUndoKnowWhereTheirLinesAre)
{
    const std::vector<std::string> leftText = {"int a(void)", "{", "    return 1;", "}", "int z(void)", "{",
                                               "    return 26;", "}"};
    const std::vector<std::string> rightText = {"int a(void)", "{", "    return 1;", "}",
                                                "int b(void)", "{", "    return 2;", "}",
                                                "int c(void)", "{", "    return 3;", "}",
                                                "int z(void)", "{", "    return 26;", "}",
                                                "int y(void)", "{", "    return 25;", "}"};
    for (const TCompareMode mode : {COMPARE_MODE_WHOLE_FILE_CODE, COMPARE_MODE_SAME_NAME_LEFT,
                                    COMPARE_MODE_SAME_NAME_RIGHT, COMPARE_MODE_SAME_NAME_ALPHA}) {
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open(leftText, rightText, cpp, ".cpp"));
        const std::string before = Rows();
        doc.CopyAllExceptDiffmarks(true, false, false);
        EXPECT_EQ(RightLines(), leftText);
        CPoint at;
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_EQ(RightLines(), rightText);
        EXPECT_EQ(Rows(), before);
        for (CObjectPair* pair : PairsOfTree(doc.GetRootPair()))
            pair->ReleaseLines();
        for (const CCodeTextBuffer* buffer : {doc.GetLeftBuffer(), doc.GetRightBuffer()})
            for (int line = 0; line < buffer->GetTextLineCount(); ++line)
                EXPECT_EQ(buffer->GetLineOwner(line), nullptr)
                    << (buffer == doc.GetLeftBuffer() ? "left " : "right ") << line;
    }
}

} // namespace

namespace {

// An empty file against a file of one section: a copy of all removes the section piece
// by piece (its header, its members, its closing line), and its undo gives each piece
// back alone. Every line gets its row again, also where a piece parses into less than
// all its lines, and the pairs made for the pieces stay in the tree, also where the
// removal was made in the root pair itself.
TEST_F(CopyMergeTest, UndoingTheRemovalOfEverythingGivesEveryLineItsRowAgain)
{
    const std::vector<std::string> rightText = {"struct Fixture {", "    CWinApp app{L\"CompareWindowBench\"};",
                                                "    CAppSettings settings{nullptr};", "    Fixture()",
                                                "    {", "    }", "};"};
    for (const TCompareMode mode : kEveryCompareMode) {
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open({""}, rightText, cpp, ".cpp"));
        const std::string before = Rows();
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            doc.CopyAllExceptDiffmarks(true, false, false);
            EXPECT_EQ(doc.GetRightBuffer()->GetTextLineCount(), 0);
            ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
            EXPECT_EQ(RightLines(), rightText);
            EXPECT_EQ(Rows(), before);
        }
    }
}

} // namespace

namespace {

// A copy of all empties a namespace of its function and replaces its closing line; the
// undo gives the function back inside the namespace, after its first line, where its rows
// are, not before the namespace as the path kept by the removal would have it once the
// closing line came back on its own. Every screen line lies inside its pair's rows.
TEST_F(CopyMergeTest, UndoingTheRemovalOfANamespacesOnlyFunctionPutsItBackInside)
{
    const std::vector<std::string> leftText = {"namespace {", "}"};
    const std::vector<std::string> rightText = {"namespace {",
                                                "void BM_SortByData(benchmark::State& state)",
                                                "{",
                                                "    for (auto _ : state) {",
                                                "    }",
                                                "}",
                                                "}  // namespace"};
    for (const TCompareMode mode : kEveryCompareMode) {
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open(leftText, rightText, cpp, ".cpp"));
        const std::string before = Rows();
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            doc.CopyAllExceptDiffmarks(true, false, false);
            EXPECT_EQ(RightLines(), leftText);
            ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
            EXPECT_EQ(RightLines(), rightText);
            EXPECT_EQ(Rows(), before);
            for (CCodeTextBuffer* buffer : {doc.GetLeftBuffer(), doc.GetRightBuffer()})
                for (int row = 0; row < buffer->GetScreenLineCount(); ++row)
                    if (const CObjectPair* owner = buffer->GetScreenLineInfo(row).m_pOwner) {
                        EXPECT_LE(owner->GetFirstRow(true), row);
                        EXPECT_GE(owner->GetLastRow(true), row);
                    }
        }
    }
}

} // namespace

namespace {

// Diffmarks through copies: a diffmark whose lines a copy leaves as they were stays on
// its block, one whose lines the copy replaced goes, and undoing the copy brings it
// back on its block, as often as the copy is redone and undone.
class CopyDiffmarkTest : public CopyMergeTest {
protected:
    // The marked block's rows and the diffmark's name, "" when the number is not in use.
    std::string Marked(int number)
    {
        const TDiffmark* diffmark = doc.FindDiffmark(number);
        if (!diffmark)
            return "";
        int first = -1, last = -1;
        if (!doc.GetBlockRowRange(diffmark->pairIndex, diffmark->blockIndex, first, last))
            return "no block";
        const bool onBlock = doc.GetBlockDiffmarkId(diffmark->pairIndex, diffmark->blockIndex, false) == number;
        return std::to_string(first) + "-" + std::to_string(last) + " " + Utf8(diffmark->name) +
               (onBlock ? "" : " (not on its block)");
    }
    int MarkBlockAt(int row)
    {
        left.caret = right.caret = CPoint(0, row);
        return doc.AddBlockDiffmark();
    }
    // Copies the block at the row from the caret, as Copy to Right (Left) does.
    void CopyBlockAt(bool toRight, int row)
    {
        frame.active = toRight ? &left : &right;
        left.caret = right.caret = CPoint(0, row);
        ASSERT_EQ(doc.CopyToOtherSide(toRight, COPY_RANGE_CARET_BLOCK, -1), 1);
    }
    // Selects rows first..last (whole lines) in the source view of the copy.
    void SelectRows(bool toRight, int first, int last)
    {
        CFakeMergeView& view = toRight ? left : right;
        frame.active = &view;
        view.selStart = CPoint(0, first);
        view.selEnd = CPoint(0, last + 1);
        view.caret = view.selEnd;
    }
};

// Blocks, top to bottom: rows 1-2 a changed line against two, row 4 a line only the
// right has, row 6 a line only the left has.
const std::vector<std::string> kMarkLeft = {"a", "b", "c", "d", "e", "f", "g"};
const std::vector<std::string> kMarkRight = {"a", "B1", "B2", "c", "x", "d", "f", "g"};

TEST_F(CopyDiffmarkTest, AMarkOnLinesACopyLeavesStaysWhereverTheRowsMove)
{
    // A block with no lines on the side the copy does not edit is found by its place on
    // that side: the rows above it move by the copy, its place does not. The two-line
    // change above it is copied from its one-line side, which takes a row away.
    struct Case {
        const char* name;
        bool toRight;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"a line only the target has, the change above copied to the right", true, "4-4 3a5", "3-3 3a4"},
        {"a line only the target has, the change above copied to the left", false, "4-4 5d3", "3-3 4d3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.toRight ? Open(kMarkLeft, kMarkRight) : Open(kMarkRight, kMarkLeft));
        ASSERT_EQ(BlockRows(doc), "1-2 4-4 6-6") << Rows();
        const int mark = MarkBlockAt(4);
        ASSERT_GE(mark, 0);
        ASSERT_EQ(Marked(mark), c.before);
        ASSERT_NO_FATAL_FAILURE(CopyBlockAt(c.toRight, 1));
        EXPECT_EQ(Marked(mark), c.after) << Rows();
        CPoint at;
        ASSERT_TRUE((c.toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer())->Undo(at));
        EXPECT_EQ(Marked(mark), c.before) << Rows();
    }
}

TEST_F(CopyDiffmarkTest, AMarkWhoseLinesACopyReplacedComesBackWithEachUndo)
{
    struct Case {
        const char* name;
        int markedRow;
        bool selection; // the copy is a selection over the rows, not the block at the caret
        int first, last;
        const char* marked;
    };
    const Case cases[] = {
        {"a changed block", 1, false, 1, 1, "1-2 2c2,3"},
        {"a line only the right has", 4, false, 4, 4, "4-4 3a5"},
        {"a line only the left has", 6, false, 6, 6, "6-6 5d6"},
        {"a stretch over two blocks", 4, true, 1, 4, "4-4 3a5"},
    };
    for (const bool toRight : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (toRight ? ", to the right" : ", to the left"));
            ASSERT_TRUE(Open(kMarkLeft, kMarkRight));
            frame.active = &left;
            const int mark = MarkBlockAt(c.markedRow);
            const int untouched = MarkBlockAt(c.markedRow == 6 ? 4 : 6);
            ASSERT_EQ(Marked(mark), c.marked);
            const std::string other = Marked(untouched);
            const std::string rows = Rows();
            if (c.selection) {
                SelectRows(toRight, c.first, c.last);
                doc.CopyCommand(toRight);
            } else {
                ASSERT_NO_FATAL_FAILURE(CopyBlockAt(toRight, c.first));
            }
            CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
            EXPECT_EQ(Marked(mark), "") << "the marked lines were replaced";
            EXPECT_FALSE(Marked(untouched).empty()) << "a mark the copy did not reach stays";
            CPoint at;
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                ASSERT_TRUE(target->Undo(at));
                EXPECT_EQ(Rows(), rows);
                EXPECT_EQ(Marked(mark), c.marked);
                EXPECT_EQ(Marked(untouched), other);
                EXPECT_TRUE(doc.IsRowInDiffmarkedBlock(c.markedRow));
                ASSERT_TRUE(target->Redo(at));
                EXPECT_EQ(Marked(mark), "");
                EXPECT_FALSE(Marked(untouched).empty());
            }
            // A diffmark the user removed stays removed, whatever is undone.
            doc.RemoveAllDiffmarks();
            ASSERT_TRUE(target->Undo(at));
            EXPECT_TRUE(doc.GetDiffmarkMap().empty());
            EXPECT_FALSE(doc.IsRowInDiffmarkedBlock(c.markedRow));
        }
    }
}

// A block's name gives its line numbers: a copy in another section that changes the
// number of lines above it names it again, and so does the copy's undo.
TEST_F(CopyDiffmarkTest, ABlockNameFollowsTheLinesACopyAboveItMoves)
{
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
    ASSERT_TRUE(Open({"int One()", "{", "    return 1;", "}", "int Two()", "{", "    return 2;", "}"},
                     {"int One()", "{", "    return 10;", "    return 11;", "}", "int Two()", "{", "    return 20;", "}"},
                     cpp));
    ASSERT_GE(doc.GetDiffPairCount(), 2) << Rows();
    const int mark = MarkBlockAt(7);
    ASSERT_EQ(Marked(mark), "7-7 7c8") << Rows();
    ASSERT_NO_FATAL_FAILURE(CopyBlockAt(true, 2));
    EXPECT_EQ(Marked(mark), "6-6 7c7") << Rows();
    EXPECT_TRUE(doc.FindDiffmark(mark)->flags & DIFFMARK_RENAMED);
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    EXPECT_EQ(Marked(mark), "7-7 7c8") << Rows();
}

// A copy that takes a whole one-sided section away takes its pair with it; the undo
// makes a new pair for the lines it puts back, and the diffmark goes onto it.
TEST_F(CopyDiffmarkTest, AMarkOnASectionACopyTookAwayComesBackWithItsUndo)
{
    for (const bool onSection : {false, true}) {
        SCOPED_TRACE(onSection ? "the section's diffmark" : "its block's diffmark");
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open({"int a()", "{", "    return 1;", "}"},
                         {"int a()", "{", "    return 1;", "}", "int b()", "{", "    return 2;", "}"}, cpp));
        ASSERT_EQ(BlockRows(doc), "4-7") << Rows();
        left.caret = right.caret = CPoint(0, 4);
        const int mark = onSection ? doc.AddSectionDiffmarkAtCaret() : doc.AddBlockDiffmark();
        ASSERT_EQ(mark, 0);
        auto marked = [&] {
            if (!doc.FindDiffmark(mark))
                return std::string();
            return onSection ? std::string(doc.IsRowInDiffmarkedPair(4) ? "section" : "not on its section")
                             : Marked(mark);
        };
        const std::string before = marked();
        ASSERT_EQ(before, onSection ? "section" : "4-7 4a5,8");
        ASSERT_NO_FATAL_FAILURE(CopyBlockAt(true, 4));
        ASSERT_FALSE(doc.HasDiffPairs()) << Rows();
        EXPECT_EQ(marked(), "");
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
            EXPECT_EQ(marked(), before) << Rows();
            ASSERT_TRUE(doc.GetRightBuffer()->Redo(at));
            EXPECT_EQ(marked(), "");
        }
    }
}

TEST_F(CopyDiffmarkTest, UndoingCopyAllDiffmarksGivesEveryDiffmarkBack)
{
    ASSERT_TRUE(Open(kMarkLeft, kMarkRight));
    const int first = MarkBlockAt(1), second = MarkBlockAt(6);
    const std::string marks[2] = {Marked(first), Marked(second)};
    doc.CopyAllDiffmarks(true, false);
    EXPECT_TRUE(doc.GetDiffmarkMap().empty());
    EXPECT_EQ(RightLines(), (std::vector<std::string>{"a", "b", "c", "x", "d", "e", "f", "g"}));
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    EXPECT_EQ(RightLines(), kMarkRight);
    EXPECT_EQ(Marked(first), marks[0]);
    EXPECT_EQ(Marked(second), marks[1]);
    EXPECT_EQ(doc.GetNextDiffmarkNumber(), 2);
    // A new diffmark takes a number of its own.
    EXPECT_EQ(MarkBlockAt(4), 2);
}

} // namespace

namespace {

// A section copy over a section with children takes the diffmarks inside it away as a
// copy of a single section does: the section's own diffmark, a diffmark on one of its
// children and one on a child's block each come back with the copy's undo and go
// again with its redo, as often as the two are repeated.
TEST_F(CopyDiffmarkTest, MarksInsideACopiedSectionWithChildrenComeBackWithEachUndo)
{
    const std::vector<std::string> leftText = {"class A", "{", "    int f() { return 1; }", "    int g() { return 2; }",
                                               "};", "int h() { return 3; }"};
    const std::vector<std::string> rightText = {"class A", "{", "    int f() { return 10; }",
                                                "    int g() { return 20; }", "};", "int h() { return 30; }"};
    enum Mark { TheSection, AChild, AChildsBlock };
    struct Case {
        const char* name;
        Mark mark;
        bool toRight;
    };
    const Case cases[] = {
        {"the section's own diffmark, copied to the right", TheSection, true},
        {"the section's own diffmark, copied to the left", TheSection, false},
        {"a child section's diffmark", AChild, true},
        {"a block's diffmark in a child", AChildsBlock, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open(leftText, rightText, cpp));
        CObjectPair* root = doc.GetRootPair();
        ASSERT_NE(root, nullptr);
        CObjectPair* section = LastSectionPair(root);
        ASSERT_NE(section, nullptr) << Rows();
        const int childRow = 2; // int f()
        int mark = -1;
        switch (c.mark) {
        case TheSection:
            mark = doc.AddSectionDiffmark(section);
            break;
        case AChild:
            left.caret = right.caret = CPoint(0, childRow);
            mark = doc.AddSectionDiffmarkAtCaret();
            break;
        case AChildsBlock:
            mark = MarkBlockAt(childRow);
            break;
        }
        // A diffmark outside the section is no part of the copy.
        const int outside = MarkBlockAt(5);
        ASSERT_GE(mark, 0);
        ASSERT_GE(outside, 0);
        const std::string outsideBefore = Marked(outside);
        auto state = [&] {
            const TDiffmark* diffmark = doc.FindDiffmark(mark);
            if (!diffmark)
                return std::string("gone");
            std::string text = Utf8(diffmark->name);
            if (c.mark == TheSection)
                text += diffmark->pPair == section && section->GetDiffmarkId(-1, false) == mark ? " on the section"
                                                                                                : " not on it";
            else
                text += doc.IsRowDiffmarked(childRow) ? " on its row" : " not on its row";
            return text;
        };
        const std::string before = state();
        const std::string rows = Rows();
        CCodeTextBuffer* target = c.toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        ASSERT_TRUE(doc.CopyPair(c.toRight, section, true, false));
        EXPECT_EQ(state(), "gone");
        EXPECT_FALSE(doc.IsRowDiffmarked(childRow));
        EXPECT_EQ(Marked(outside), outsideBefore);
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // The section's rows show the mark again, the header rows the undo leaves
            // as they were too.
            const int first = section->GetFirstRow(true), last = section->GetLastRow(true);
            left.invalidated.clear();
            right.invalidated.clear();
            ASSERT_TRUE(target->Undo(at));
            EXPECT_EQ(Rows(), rows);
            EXPECT_EQ(state(), before);
            EXPECT_TRUE(doc.IsRowDiffmarked(childRow));
            EXPECT_EQ(Marked(outside), outsideBefore);
            if (c.mark == TheSection) {
                EXPECT_TRUE(left.WasInvalidated(first, last));
                EXPECT_TRUE(right.WasInvalidated(first, last));
                left.invalidated.clear();
                right.invalidated.clear();
            }
            ASSERT_TRUE(target->Redo(at));
            EXPECT_EQ(state(), "gone");
            EXPECT_FALSE(doc.IsRowDiffmarked(childRow));
            if (c.mark == TheSection) {
                EXPECT_TRUE(left.WasInvalidated(first, last));
                EXPECT_TRUE(right.WasInvalidated(first, last));
            }
        }
        // A diffmark the user removed stays removed, whatever is undone.
        doc.RemoveAllDiffmarks();
        ASSERT_TRUE(target->Undo(at));
        EXPECT_TRUE(doc.GetDiffmarkMap().empty());
    }
}

} // namespace

namespace {

// A copy that takes away a section with children that only the target has deletes its
// pair; its undo gives the lines back piece by piece, and the pieces become the section
// again, as a fresh compare shows it: the section's diffmark goes back onto it, as the
// copy of a section that stays gives it back; so does a diffmarked section inside the
// one copied. The redo takes it away again, and each later undo gives it back; neither
// reaches the deleted pairs.
TEST_F(CopyDiffmarkTest, AMarkOnASectionACopyTookAwayWholeComesBackWithItsUndo)
{
    using Lines = std::vector<std::string>;
    const Lines h = {"int h() { return 3; }"};
    const Lines classA = {"class A", "{", "    int f() { return 10; }", "    int g() { return 20; }", "};",
                          "int h() { return 3; }"};
    const Lines nested = {"namespace N", "{", "class A", "{", "    int f() { return 10; }", "    int g() { return 20; }",
                          "};", "}", "int h() { return 3; }"};
    struct Case {
        const char* name;
        Lines left, right;
        bool toRight;
        int depth; // 1: the section copied is the one marked; 2: the marked one lies inside it
        int markedRow;
    };
    const Case cases[] = {
        {"a class only on the right, copied to the right", h, classA, true, 1, 0},
        {"a class only on the left, copied to the left", classA, h, false, 1, 0},
        {"a class inside a namespace only on the right, the namespace copied", h, nested, true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open(c.left, c.right, cpp));
        CObjectPair* section = LastSectionPair(doc.GetRootPair());
        ASSERT_NE(section, nullptr) << Rows();
        CObjectPair* marked = section;
        if (c.depth == 2) {
            marked = LastSectionPair(section);
            ASSERT_NE(marked, nullptr) << Rows();
        }
        ASSERT_EQ(marked->GetFirstRow(true), c.markedRow) << Rows();
        const int mark = doc.AddSectionDiffmark(marked);
        ASSERT_GE(mark, 0);
        const std::string name = Utf8(doc.FindDiffmark(mark)->name);
        const std::string rows = Rows();
        const Lines& target = c.toRight ? c.right : c.left;
        CCodeTextBuffer* targetBuffer = c.toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        // The diffmark as the user sees it: its name, on a section with children that
        // starts at the marked row, and the mark on that row.
        auto state = [&] {
            const TDiffmark* diffmark = doc.FindDiffmark(mark);
            if (!diffmark)
                return std::string(doc.IsRowInDiffmarkedPair(c.markedRow) ? "gone, its row still marked" : "gone");
            std::string text = Utf8(diffmark->name);
            const CObjectPair* pair = diffmark->pPair;
            if (diffmark->GetKind() != DIFFMARK_SECTION || !pair || pair->IsLeaf() ||
                pair->GetFirstRow(true) != c.markedRow || pair->GetDiffmarkId(-1, false) != mark)
                text += " not on its section";
            if (!doc.IsRowInDiffmarkedPair(c.markedRow))
                text += " not on its row";
            return text;
        };
        ASSERT_EQ(state(), name);
        ASSERT_TRUE(doc.CopyPair(c.toRight, section, true, false));
        EXPECT_EQ(Lines(TextLines(*targetBuffer)), h);
        EXPECT_EQ(state(), "gone");
        EXPECT_TRUE(doc.GetDiffmarkMap().empty());
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(targetBuffer->Undo(at));
            EXPECT_EQ(Lines(TextLines(*targetBuffer)), target);
            EXPECT_EQ(Rows(), rows);
            EXPECT_EQ(state(), name);
            ASSERT_TRUE(targetBuffer->Redo(at));
            EXPECT_EQ(Lines(TextLines(*targetBuffer)), h);
            EXPECT_EQ(state(), "gone");
        }
        // A diffmark the user removed stays removed, whatever is undone.
        ASSERT_TRUE(targetBuffer->Undo(at));
        ASSERT_EQ(state(), name);
        doc.RemoveAllDiffmarks();
        ASSERT_TRUE(targetBuffer->Redo(at));
        ASSERT_TRUE(targetBuffer->Undo(at));
        EXPECT_TRUE(doc.GetDiffmarkMap().empty());
    }
}

} // namespace

namespace {

// In code-oriented mode a copy of a one-line section's block deletes the target's line
// and inserts the source's: the undo first gives the section one side back, then the
// other, and the block diffmark goes back onto the block the second step builds.
TEST_F(CopyDiffmarkTest, ABlockMarkOnAOneLineSectionComesBackOnItsBlock)
{
    for (const bool toRight : {true, false}) {
        SCOPED_TRACE(toRight ? "to the right" : "to the left");
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open({"int f() { return 1; }", "int g() { return 2; }"},
                         {"int f() { return 10; }", "int g() { return 2; }"}, cpp));
        const int mark = MarkBlockAt(0);
        const std::string before = Marked(mark);
        ASSERT_EQ(before, "0-0 1c1") << Rows();
        ASSERT_NO_FATAL_FAILURE(CopyBlockAt(toRight, 0));
        EXPECT_EQ(Marked(mark), "");
        CCodeTextBuffer* target = toRight ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        CPoint at;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(target->Undo(at));
            EXPECT_EQ(Marked(mark), before) << Rows();
            EXPECT_TRUE(doc.IsRowInDiffmarkedBlock(0));
            ASSERT_TRUE(target->Redo(at));
            EXPECT_EQ(Marked(mark), "");
        }
    }
}

} // namespace
namespace {

// A section's diffmark shows on every row of the section: when a copy of one of its
// blocks takes the mark away, and when the undo gives it back or the redo takes it
// again, all the section's rows are drawn anew, its header too, which no edit touched.
TEST_F(CopyDiffmarkTest, ASectionsRowsAreDrawnAnewWhenItsMarkGoesAndComesBack)
{
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
    ASSERT_TRUE(Open({"int f()", "{", "    return 1;", "}"}, {"int f()", "{", "    return 10;", "}"}, cpp));
    left.caret = right.caret = CPoint(0, 2);
    ASSERT_GE(doc.AddSectionDiffmarkAtCaret(), 0);
    auto redrawn = [&] {
        const bool all = left.WasInvalidated(0, 3) && right.WasInvalidated(0, 3);
        left.invalidated.clear();
        right.invalidated.clear();
        return all;
    };
    redrawn();
    ASSERT_NO_FATAL_FAILURE(CopyBlockAt(true, 2));
    EXPECT_FALSE(doc.IsRowInDiffmarkedPair(0));
    EXPECT_TRUE(redrawn()) << "the copy";
    CPoint at;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
        EXPECT_TRUE(doc.IsRowInDiffmarkedPair(0));
        EXPECT_TRUE(redrawn()) << "the undo";
        ASSERT_TRUE(doc.GetRightBuffer()->Redo(at));
        EXPECT_FALSE(doc.IsRowInDiffmarkedPair(0));
        EXPECT_TRUE(redrawn()) << "the redo";
    }
}

} // namespace
