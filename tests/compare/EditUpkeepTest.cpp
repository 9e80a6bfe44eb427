// Keeping the two-way compare current while a side is edited: the pair of the edited
// rows is compared again, both sides keep the same screen lines, the list of pairs with
// differences follows the pair's state, and diffmarks follow their blocks and pairs.
#include "compare/CompareDocTestSupport.h"

namespace {

const std::vector<std::string> kLeft = {"int One()",  "{", "    return 1;", "}",
                                        "int Two()",  "{", "    return 2;", "}",
                                        "int Three()", "{", "    return 3;", "}"};
const std::vector<std::string> kRight = {"int One()", "{", "    return 1;",  "}",
                                         "int Two()", "{", "    return 22;", "}",
                                         "int Four()", "{", "    return 4;",  "}"};

class EditUpkeepTest : public CompareDocTest {
protected:
    void SetUp() override
    {
        doc.SetCompareMode(COMPARE_MODE_SAME_NAME_LEFT);
        ASSERT_TRUE(Open(kLeft, kRight, cpp));
    }

    // The first screen row whose left (else right) text is the line.
    int RowOf(const char* text) const
    {
        const std::vector<std::string> rows = ScreenRows(doc);
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    void Insert(CCodeTextBuffer* buffer, CPoint at, const wchar_t* text)
    {
        // As a view types: one undo group per edit.
        CPoint end;
        buffer->BeginUndoGroup(1, false);
        ASSERT_TRUE(buffer->InsertText(at, text, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        buffer->FlushUndoGroup();
    }

    void Delete(CCodeTextBuffer* buffer, CPoint from, CPoint to)
    {
        buffer->BeginUndoGroup(1, false);
        ASSERT_TRUE(buffer->DeleteText(from, to, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        buffer->FlushUndoGroup();
    }

    void ExpectSameScreenLines()
    {
        EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), doc.GetRightBuffer()->GetScreenLineCount());
    }

    // The pair index each listed pair's first left (else right) line names.
    std::vector<std::string> ListedPairs() const
    {
        std::vector<std::string> names;
        for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
            const int row = doc.GetDiffPair(p)->GetFirstRow(true);
            std::string text = ScreenRows(doc)[static_cast<size_t>(row)];
            names.push_back(text);
        }
        return names;
    }
};

TEST_F(EditUpkeepTest, TypingInAnIdenticalSectionListsItAndMovesLaterDiffmarks)
{
    ASSERT_EQ(doc.GetDiffPairCount(), 3); // Two changed, Three left only, Four right only
    const int twoRow = RowOf("return 2;");
    left.caret = CPoint(0, twoRow);
    const int mark = doc.AddBlockDiffmark();
    ASSERT_GE(mark, 0);
    EXPECT_EQ(doc.FindDiffmark(mark)->pairIndex, 0);
    const std::string name = Utf8(doc.FindDiffmark(mark)->name);
    EXPECT_EQ(name, "7c7");

    const int oneRow = RowOf("return 1;");
    Insert(doc.GetLeftBuffer(), CPoint(11, oneRow), L"0");
    ExpectSameScreenLines();
    EXPECT_EQ(doc.GetDiffPairCount(), 4);
    // The block diffmark still names the block of Two.
    const TDiffmark* diffmark = doc.FindDiffmark(mark);
    ASSERT_NE(diffmark, nullptr);
    EXPECT_EQ(diffmark->pairIndex, 1);
    int first = 0, last = 0;
    ASSERT_TRUE(doc.GetBlockRowRange(diffmark->pairIndex, diffmark->blockIndex, first, last));
    EXPECT_EQ(first, twoRow);
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], doc.CountChanges(true));
    EXPECT_GT(frame.notices[PAIR_CHANGED], 0);
}

TEST_F(EditUpkeepTest, EditingAChangeAwayUnlistsThePair)
{
    const int twoRow = RowOf("return 2;");
    doc.SetCurrentBlock(0, 0, false, false);
    const int blocks = doc.GetDiffBlockCount();
    // The status bar shows another compare's count meanwhile: this one's is its own.
    frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS] = 100;
    Delete(doc.GetRightBuffer(), CPoint(12, twoRow), CPoint(13, twoRow));
    ExpectSameScreenLines();
    EXPECT_EQ(doc.GetDiffPairCount(), 2);
    EXPECT_FALSE(doc.HasCurrentBlock());
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], blocks - 1);
    EXPECT_EQ(ScreenRows(doc)[static_cast<size_t>(twoRow)], "=     return 2; |     return 2;");

    // Undo brings the change and the listing back.
    CPoint at;
    ASSERT_TRUE(doc.GetRightBuffer()->Undo(at));
    EXPECT_EQ(doc.GetDiffPairCount(), 3);
    EXPECT_EQ(ScreenRows(doc)[static_cast<size_t>(twoRow)], "*     return 2; |     return 22;");
    ExpectSameScreenLines();
}

TEST_F(EditUpkeepTest, DeletingAWholeSectionRemovesItsPair)
{
    const int fourRow = RowOf("int Four()");
    ASSERT_GE(fourRow, 0);
    left.caret = CPoint(0, RowOf("return 3;"));
    const int marked = doc.AddSectionDiffmarkAtCaret();
    ASSERT_GE(marked, 0);
    const int rows = doc.GetLeftBuffer()->GetScreenLineCount();
    // Four's lines are the last four of the right side: deleted as whole lines.
    CCodeTextBuffer* buffer = doc.GetRightBuffer();
    buffer->BeginUndoGroup(1, false);
    ASSERT_TRUE(buffer->DeleteLineBlock(fourRow, fourRow + 3, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    buffer->FlushUndoGroup();
    ExpectSameScreenLines();
    EXPECT_LT(doc.GetLeftBuffer()->GetScreenLineCount(), rows);
    EXPECT_EQ(RowOf("int Four()"), -1);
    EXPECT_EQ(doc.GetDiffPairCount(), 2);
    EXPECT_GT(frame.notices[PAIR_REMOVED], 0);
    // The diffmark of the section before it stays, by its index.
    const TDiffmark* diffmark = doc.FindDiffmark(marked);
    ASSERT_NE(diffmark, nullptr);
    EXPECT_EQ(Utf8(diffmark->name), "[Left] Three( )  ");

}

TEST_F(EditUpkeepTest, ModifiedLineMarksTellUnsavedFromSaved)
{
    const int oneRow = RowOf("return 1;");
    Insert(doc.GetLeftBuffer(), CPoint(4, oneRow), L" ");
    std::vector<TOverviewMark> marks;
    doc.CollectModifiedLineMarks(oneRow, oneRow, marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (TOverviewMark{oneRow, oneRow, 5, 0}));
    ASSERT_TRUE(doc.SaveSide(true, leftPath));
    marks.clear();
    doc.CollectModifiedLineMarks(oneRow, oneRow, marks);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], (TOverviewMark{oneRow, oneRow, 6, 0}));
}

} // namespace

namespace {

class BlockDiffmarkTest : public CompareDocTest {
protected:
    void Edit(CCodeTextBuffer* buffer, CPoint at, const wchar_t* text)
    {
        CPoint end;
        buffer->BeginUndoGroup(1, false);
        ASSERT_TRUE(buffer->InsertText(at, text, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        buffer->FlushUndoGroup();
    }
};

TEST_F(BlockDiffmarkTest, FollowsItsBlockWhenRowsAboveMove)
{
    ASSERT_TRUE(Open({"a", "b", "c", "d", "e", "f", "g", "h", "i"}, {"a", "B", "c", "d", "E", "f", "g", "H", "i"}));
    left.caret = CPoint(0, 7);
    const int mark = doc.AddBlockDiffmark();
    ASSERT_GE(mark, 0);
    EXPECT_EQ(Utf8(doc.FindDiffmark(mark)->name), "8c8");
    // A new line on the left above the block: its rows move, its right lines do not.
    Edit(doc.GetLeftBuffer(), CPoint(1, 2), L"\nnew");
    const TDiffmark* diffmark = doc.FindDiffmark(mark);
    ASSERT_NE(diffmark, nullptr);
    int first = 0, last = 0;
    ASSERT_TRUE(doc.GetBlockRowRange(diffmark->pairIndex, diffmark->blockIndex, first, last));
    EXPECT_EQ(ScreenRows(doc)[static_cast<size_t>(first)], "* h | H");
    EXPECT_EQ(Utf8(diffmark->name), "9c8");
    EXPECT_NE(diffmark->flags & DIFFMARK_RENAMED, 0u);
    EXPECT_EQ(doc.GetBlockDiffmarkId(diffmark->pairIndex, diffmark->blockIndex, false), mark);
}

TEST_F(BlockDiffmarkTest, GoesWithItsBlock)
{
    ASSERT_TRUE(Open({"a", "b", "c"}, {"a", "B", "c"}));
    left.caret = CPoint(0, 1);
    const int mark = doc.AddBlockDiffmark();
    ASSERT_GE(mark, 0);
    // The right line becomes the left one: the block, and its diffmark, go.
    CCodeTextBuffer* right = doc.GetRightBuffer();
    right->BeginUndoGroup(1, false);
    ASSERT_TRUE(right->DeleteText(CPoint(0, 1), CPoint(1, 1), TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    right->FlushUndoGroup();
    Edit(right, CPoint(0, 1), L"b");
    EXPECT_FALSE(doc.HasDiffPairs());
    EXPECT_EQ(doc.FindDiffmark(mark), nullptr);
}

} // namespace

namespace {

TEST_F(CompareDocTest, TypingASectionIntoAnEmptyCompareMakesItsPair)
{
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(Utf8(doc.GetTitle()), "New Compare View");
    doc.SetCodeOriented(true);
    doc.SetLanguageRecord(cpp);
    doc.GetLeftBuffer()->SetLanguageRecord(cpp);
    doc.GetRightBuffer()->SetLanguageRecord(cpp);
    CCodeTextBuffer* buffer = doc.GetRightBuffer();
    CPoint end;
    buffer->BeginUndoGroup(1, false);
    ASSERT_TRUE(buffer->InsertText(CPoint(0, 0), L"int One()\n{\n    return 1;\n}", end, TAddUndo::Yes, TEditFlag::Edit,
                                   TUpdateViews::Yes));
    buffer->FlushUndoGroup();
    ASSERT_NE(doc.GetRootPair(), nullptr);
    EXPECT_EQ(doc.GetLeftBuffer()->GetScreenLineCount(), buffer->GetScreenLineCount());
    EXPECT_EQ(buffer->GetTextLineCount(), 4);
    EXPECT_GT(frame.notices[PAIR_ADDED], 0);
    EXPECT_TRUE(doc.HasDiffPairs());
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], doc.CountChanges(true));
    EXPECT_EQ(Rows(), "> - | int One()\n> - | {\n> - |     return 1;\n> - | }\n");
}

} // namespace

namespace {

class SectionRemovalUndoTest : public EditUpkeepTest {
protected:
    void SetUp() override {}
};

TEST_F(SectionRemovalUndoTest, UndoingAWholeLineDeletionOfASectionBringsItBack)
{
    // As the section's own lines are deleted with a line selection, in each mode.
    struct Case {
        const char* section;
        bool right;
    };
    for (const TCompareMode mode : {COMPARE_MODE_WHOLE_FILE_CODE, COMPARE_MODE_SAME_NAME_LEFT, COMPARE_MODE_SAME_NAME_ALPHA})
    for (const Case c : {Case{"int Four()", true}, Case{"int Three()", false}, Case{"int Two()", false}}) {
        SCOPED_TRACE(c.section);
        SCOPED_TRACE(static_cast<int>(mode));
        doc.SetCompareMode(mode);
        ASSERT_TRUE(Open(kLeft, kRight, cpp));
        const std::string before = Rows();
        const int pairs = doc.GetDiffPairCount();
        const int row = RowOf(c.section);
        ASSERT_GE(row, 0);
        CCodeTextBuffer* buffer = c.right ? doc.GetRightBuffer() : doc.GetLeftBuffer();
        buffer->BeginUndoGroup(1, false);
        ASSERT_TRUE(buffer->DeleteLineBlock(row, row + 3, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        buffer->FlushUndoGroup();
        for (const std::string& line : TextLines(*buffer))
            EXPECT_NE(line, c.section);
        CPoint at;
        ASSERT_TRUE(buffer->Undo(at));
        EXPECT_EQ(TextLines(*doc.GetLeftBuffer()), kLeft);
        EXPECT_EQ(TextLines(*doc.GetRightBuffer()), kRight);
        EXPECT_GE(RowOf(c.section), 0) << Rows();
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(doc.GetDiffPairCount(), pairs);
        ExpectSameScreenLines();
    }
}

} // namespace

namespace {

// A blank line between two changed lines stands inside their block; typing on a line
// elsewhere builds the blocks again from the rows and must not cut that block in two.
TEST_F(CompareDocTest, ABlankRowBetweenChangesStaysInItsBlockThroughEdits)
{
    const std::vector<std::string> l = {"int alpha = 1;", "", "int beta = 2;", "same", "tail"};
    const std::vector<std::string> r = {"int alpha = 10;", "", "int beta = 20;", "same", "tail"};
    doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_TEXT);
    ASSERT_TRUE(Open(l, r));
    ASSERT_EQ(BlockRows(doc), "0-2") << Rows();
    CCodeTextBuffer* side = doc.GetLeftBuffer();
    CPoint end;
    side->BeginUndoGroup(1, false);
    ASSERT_TRUE(side->InsertText(CPoint(0, 4), L"x", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    side->FlushUndoGroup();
    EXPECT_EQ(BlockRows(doc), "0-2 4-4");
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], 2);
    CPoint at;
    ASSERT_TRUE(side->Undo(at));
    EXPECT_EQ(BlockRows(doc), "0-2");
    EXPECT_EQ(frame.status[STATUS_PANE_TOTAL_DIFF_BLOCKS], 1);
}

} // namespace

namespace {

// A section that an edit makes differ joins the list of pairs with differences in its
// row order, wherever it stands among the listed ones: the list is what navigation, the
// block indexes of diffmarks and the copies of all walk, and a pair out of its place is
// not found again, so that a copy of all left its blocks behind.
TEST_F(EditUpkeepTest, APairAnEditMakesDifferJoinsTheListInRowOrder)
{
    // Rows 1, 2 and 4 differ; 0, 3 and 5 are the same on both sides.
    const std::vector<std::string> leftText = {"int z() { return 0; }", "int a() { return 1; }", "int b() { return 2; }",
                                               "int c() { return 3; }", "int d() { return 4; }", "int e() { return 5; }"};
    const std::vector<std::string> rightText = {"int z() { return 0; }",  "int a() { return 10; }",
                                                "int b() { return 20; }", "int c() { return 3; }",
                                                "int d() { return 40; }", "int e() { return 5; }"};
    struct Case {
        const char* name;
        int row; // the identical section typed into
        std::vector<int> listed;
    };
    const Case cases[] = {
        {"before every listed pair", 0, {0, 1, 2, 4}},
        {"between two listed pairs, past the middle one", 3, {1, 2, 3, 4}},
        {"after every listed pair", 5, {1, 2, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.SetCompareMode(COMPARE_MODE_WHOLE_FILE_CODE);
        ASSERT_TRUE(Open(leftText, rightText, cpp));
        auto listed = [&] {
            std::vector<int> rows;
            for (int p = 0; p < doc.GetDiffPairCount(); ++p)
                rows.push_back(doc.GetDiffPair(p)->GetFirstRow(true));
            return rows;
        };
        ASSERT_EQ(listed(), (std::vector<int>{1, 2, 4})) << Rows();
        Insert(doc.GetLeftBuffer(), CPoint(18, c.row), L"0");
        EXPECT_EQ(listed(), c.listed) << Rows();
        // Every listed pair is found at its place, and a copy of all leaves nothing.
        for (int p = 0; p < doc.GetDiffPairCount(); ++p)
            EXPECT_EQ(doc.GetDiffPair(p)->IndexInList(doc.GetDiffPairs()), p);
        doc.CopyAllExceptDiffmarks(true, false, false);
        EXPECT_EQ(TextLines(*doc.GetRightBuffer()), TextLines(*doc.GetLeftBuffer()));
        EXPECT_FALSE(doc.HasDiffPairs()) << Rows();
    }
}

} // namespace
