// A leaf kept in step with edits of real text buffers: each edit goes into the buffer
// first, the side's object is hashed again (as the code-aware buffers do), then the pair
// is told; the rows must then describe the edited texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diff/EngineLineHasher.h"
#include "diff/ObjectPair.h"
#include "diff/TextBufferLineSource.h"
#include "parse/CodeObject.h"
#include "RowsText.h"

namespace {

void Fill(CBaseTextBuffer& buffer, const std::vector<std::wstring>& lines)
{
    buffer.FreeAll(true);
    for (const std::wstring& line : lines)
        buffer.InsertLine(line.c_str(), -1, -1, false);
}

std::wstring LineOf(const CBaseTextBuffer& buffer, int line)
{
    return std::wstring(buffer.GetLineText(line), static_cast<size_t>(buffer.GetLineLength(line)));
}

enum class TEditKind { InsertLines, DeleteLines, InsertText, DeleteText };

struct TEdit {
    TEditKind kind;
    bool left;
    CPoint from;                     // text: start position; lines: (0, first line)
    CPoint to;                       // delete text: end position; delete lines: (0, last line)
    std::wstring text;               // insert text
    std::vector<std::wstring> lines; // insert lines
    int row = -1;                    // the row the edit starts on; -1: the row showing the line
    // Marks typing on a row that has no line on this side. The text then goes in as whole lines
    // before line from.y, and row must be given, because no line leads to a gap row.
    bool intoGap = false;
};

TEdit InsertLines(bool bLeft, int line, std::vector<std::wstring> lines, int row = -1)
{
    TEdit edit{TEditKind::InsertLines, bLeft, CPoint(0, line), CPoint(), L"", std::move(lines), row, false};
    return edit;
}
TEdit DeleteLines(bool bLeft, int first, int last)
{
    return TEdit{TEditKind::DeleteLines, bLeft, CPoint(0, first), CPoint(0, last), L"", {}, -1, false};
}
TEdit InsertText(bool bLeft, CPoint at, const wchar_t* text, int row = -1, bool bIntoGap = false)
{
    return TEdit{TEditKind::InsertText, bLeft, at, CPoint(), text, {}, row, bIntoGap};
}
// The end is excluded: (1, 1) to (2, 1) turns the line bx into b, and an end on a later line joins
// the two lines.
TEdit DeleteText(bool bLeft, CPoint from, CPoint to)
{
    return TEdit{TEditKind::DeleteText, bLeft, from, to, L"", {}, -1, false};
}

// Two text buffers and the pair that compares them. Init compares, Apply makes one edit in a
// buffer and passes it on to the pair, and ExpectConsistent checks the rows against the buffers,
// which serve as the truth.
class CEditedCompare {
public:
    explicit CEditedCompare(TCompareOptions& options) : m_Options(options) {}

    void Init(const std::vector<std::wstring>& leftLines, const std::vector<std::wstring>& rightLines)
    {
        // The old pair goes first, while the buffers and objects it points to are still the ones
        // it was built on; on its way out it gives its claimed lines back to the buffers.
        pair.reset();
        Fill(leftBuffer, leftLines);
        Fill(rightBuffer, rightLines);
        rightBuffer.SetSideIndex(1);
        leftObject = MakeObject(leftBuffer);
        rightObject = MakeObject(rightBuffer);
        pair = std::make_unique<CObjectPair>(0, inLineCompare, nullptr, 0, true, true, m_Options);
        pair->SetObjectsAndSources(leftObject.get(), &left, rightObject.get(), &right);
        // Apply looks up absolute rows, so the pair is compared and laid out before the first
        // edit. Neither ResetRows nor Relayout empties the rows, which the tests read straight
        // after Init.
        pair->Run(false);
        pair->ResetRows();
        pair->Relayout();
    }

    // The edit applied to the buffer and to the pair; the pair's delta.
    int Apply(const TEdit& edit)
    {
        CBaseTextBuffer& buffer = edit.left ? leftBuffer : rightBuffer;
        CTextBufferLineSource& source = edit.left ? left : right;
        const int side = edit.left ? 0 : 1;
        auto rowOfLine = [&](int line) {
            const int row = pair->LineToRow(side, line);
            return row >= 0 ? row : pair->GetLastRow(true) + 1;
        };
        int delta = 0;
        switch (edit.kind) {
        case TEditKind::InsertLines: {
            CStringArray strings;
            for (const std::wstring& line : edit.lines)
                strings.Add(CString(line.c_str()));
            int lastLine = 0;
            const int row0 = edit.row >= 0 ? edit.row : rowOfLine(edit.from.y);
            buffer.InsertLinesAt(edit.from.y, strings, lastLine, TEditFlag::Edit, false);
            Rehash(edit.left);
            row = row0;
            delta = pair->UpdateAfterLineEdit(true, &source, edit.from.y, lastLine, row, row2, firstChanged,
                                              oldLast, newLast);
            break;
        }
        case TEditKind::DeleteLines: {
            const int row0 = edit.row >= 0 ? edit.row : rowOfLine(edit.from.y);
            buffer.DeleteTextLines(edit.from.y, edit.to.y);
            Rehash(edit.left);
            row = row0;
            delta = pair->UpdateAfterLineEdit(false, &source, edit.from.y, edit.to.y, row, row2, firstChanged,
                                              oldLast, newLast);
            break;
        }
        case TEditKind::InsertText: {
            startRow = CPoint(0, edit.row >= 0 ? edit.row : rowOfLine(edit.from.y));
            endRow = startRow;
            CPoint end;
            if (edit.intoGap) {
                // Text typed into a gap row comes in as lines of their own before the
                // next text line, which keeps its record.
                CStringArray strings;
                size_t from = 0;
                // Each piece before a line break becomes a line, and text after the last break is
                // dropped, so gap text has to end in a break: b, c and x, each followed by a
                // break, give three lines.
                for (size_t at; (at = edit.text.find(L'\n', from)) != std::wstring::npos; from = at + 1)
                    strings.Add(CString(edit.text.substr(from, at - from).c_str()));
                int lastLine = 0;
                buffer.InsertLinesAt(edit.from.y, strings, lastLine, TEditFlag::Edit, false);
                // The same end an ordinary insertion of text closed by a line break would have:
                // column 0 of the line after the last new one.
                end = CPoint(0, lastLine + 1);
            } else {
                buffer.InsertTextAt(edit.from, edit.text.c_str(), end, TEditFlag::Edit);
            }
            // The flag is on the buffer only while the pair takes in this edit; left set, it would
            // mark the next edit as typing into a gap too.
            buffer.SetInsertingIntoGap(edit.intoGap);
            Rehash(edit.left);
            delta = pair->UpdateAfterTextEdit(true, &source, edit.from, end, startRow, endRow, firstChanged,
                                              oldLast, newLast);
            buffer.SetInsertingIntoGap(false);
            break;
        }
        case TEditKind::DeleteText: {
            startRow = CPoint(0, rowOfLine(edit.from.y));
            // The end row has to be found before the deletion, because afterwards the line
            // edit.to.y may have been joined to the first one or may name other text.
            endRow = CPoint(0, rowOfLine(edit.to.y));
            buffer.DeleteTextRange(edit.from, edit.to, TEditFlag::Edit);
            Rehash(edit.left);
            delta = pair->UpdateAfterTextEdit(false, &source, edit.from, edit.to, startRow, endRow, firstChanged,
                                              oldLast, newLast);
            break;
        }
        }
        return delta;
    }

    // What must hold after any edit: every line of each side on exactly one row, in
    // order; kinds that agree with the texts; blocks over every differing row and the blank rows between two of them; every
    // line of both buffers owned by the pair.
    void ExpectConsistent() const
    {
        const TDiffItemVector& rows = pair->GetRows();
        // The running counts are the next line each side must show. Comparing each row with them
        // catches a line that is missing, doubled or out of order, and the totals further down
        // catch lines missing at the end.
        int nextLeft = 0, nextRight = 0, differing = 0, blockRows = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            const TDiffItem& row = rows[i];
            ASSERT_TRUE(row.left >= 0 || row.right >= 0);
            if (row.left >= 0) {
                EXPECT_EQ(row.left, nextLeft++);
            }
            if (row.right >= 0) {
                EXPECT_EQ(row.right, nextRight++);
            }
            if (row.left < 0 || row.right < 0) {
                EXPECT_EQ(row.kind, DIFF_ONE_SIDE);
            } else if (LineOf(leftBuffer, row.left) == LineOf(rightBuffer, row.right)) {
                EXPECT_EQ(row.kind, DIFF_IDENTICAL);
            } else {
                EXPECT_TRUE(row.kind == DIFF_CHANGED || row.kind == DIFF_EQUAL_NORMALISED) << row.kind;
            }
            differing += row.kind != DIFF_IDENTICAL;
            // A blank line between two differing rows belongs to their block.
            const bool joinsBlocks = row.kind == DIFF_IDENTICAL && i > 0 && i + 1 < rows.size() &&
                                     rows[i - 1].kind != DIFF_IDENTICAL && rows[i + 1].kind != DIFF_IDENTICAL &&
                                     LineOf(leftBuffer, row.left).find_first_not_of(L" \t") == std::wstring::npos;
            // Both neighbours have to differ, so a single blank row joins two blocks, but each of
            // two blank rows in succession has an identical neighbour and stays out.
            blockRows += row.kind != DIFF_IDENTICAL || joinsBlocks;
        }
        EXPECT_EQ(nextLeft, leftBuffer.GetTextLineCount());
        EXPECT_EQ(nextRight, rightBuffer.GetTextLineCount());
        int inBlocks = 0;
        for (const TDiffBlock& block : pair->GetBlocks())
            inBlocks += block.leftCount;
        EXPECT_EQ(inBlocks, blockRows);
        EXPECT_EQ(pair->GetStatus(), differing ? PAIR_STATUS_CHANGED : PAIR_STATUS_IDENTICAL);
        EXPECT_EQ(pair->GetLastRow(true), pair->GetFirstRow(true) + pair->GetItemCount() - 1);
        for (const CBaseTextBuffer* buffer : {&leftBuffer, &rightBuffer}) {
            for (int line = 0; line < buffer->GetTextLineCount(); ++line)
                EXPECT_EQ(buffer->GetLineOwner(line), pair.get()) << "line " << line;
        }
    }

    // The rows a new compare of the present texts gives.
    std::string RecomparedRows()
    {
        CCodeObject freshLeft(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, leftBuffer.GetTextLineCount() - 1), 0);
        CCodeObject freshRight(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, rightBuffer.GetTextLineCount() - 1), 0);
        CObjectPair fresh(0, false, nullptr, 0, true, true, m_Options);
        // The buffers still belong to the edited pair. If this short-lived pair claimed the lines
        // as well, they could lose their owner and the owner check of ExpectConsistent would fail.
        fresh.SetClaimsLines(false);
        fresh.SetObjectsAndSources(&freshLeft, &left, &freshRight, &right);
        fresh.Run(false);
        return RowsText(fresh.GetRows());
    }

    // The blocks as "first-last" rows.
    std::string BlocksText() const
    {
        std::string text;
        for (const TDiffBlock& block : pair->GetBlocks())
            text.append(text.empty() ? "" : " ")
                .append(std::to_string(block.leftStart))
                .append("-")
                .append(std::to_string(block.leftStart + block.leftCount - 1));
        return text;
    }

    bool inLineCompare = false; // set before Init
    CBaseTextBuffer leftBuffer, rightBuffer;
    CTextBufferLineSource left{leftBuffer}, right{rightBuffer};
    std::unique_ptr<CCodeObject> leftObject, rightObject;
    // Declared after the buffers, sources and objects, so it is destroyed before them: the dying
    // pair gives lines back to buffers that must still exist.
    std::unique_ptr<CObjectPair> pair;
    int row = 0, row2 = 0, firstChanged = 0, oldLast = 0, newLast = 0;
    CPoint startRow, endRow;

private:
    static std::unique_ptr<CCodeObject> MakeObject(const CBaseTextBuffer& buffer)
    {
        return std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0),
                                             CPoint(0, buffer.GetTextLineCount() - 1), 0);
    }
    void Rehash(bool bLeft)
    {
        CCodeObject& object = bLeft ? *leftObject : *rightObject;
        const CBaseTextBuffer& buffer = bLeft ? leftBuffer : rightBuffer;
        // The end has to move before the hashing, or lines just added at the bottom would be left
        // out and lines just deleted would still be counted in.
        object.SetEndPosition(CPoint(0, buffer.GetTextLineCount() - 1), true);
        object.ComputeHashes(bLeft ? left : right);
    }

    TCompareOptions& m_Options;
};

// hasher is built on the options and the scope on the hasher, so the order of the three members
// counts. The scope keeps the hasher in place for the whole test, as ComputeHashes and Run are not
// given one.
class ObjectPairUpdateTest : public ::testing::Test {
protected:
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
};

TEST_F(ObjectPairUpdateTest, EditsOfOneSide)
{
    struct TCase {
        const char* name;
        std::vector<std::wstring> left, right;
        const char* before; // the rows of the compare, as the case assumes them
        TEdit edit;
        const char* after;
        int delta;
        // Two lines inserted at row 1 give 1, 0 and 2: oldLast lies before firstChanged because no
        // old row is replaced. The vanished row of a deleted left-only line gives newLast -1. The
        // difference between newLast and oldLast is not always delta: joining three changed lines
        // gives 1, 3 and 1 with delta 0, since the freed rows stay as right-only rows.
        int firstChanged, oldLast, newLast; // absolute rows the views redraw
    };
    // Gaps are what keeps delta small. Three lines typed into a gap of two rows fill both and need
    // one row more, so delta is 1. Breaking pq after p puts q on the right-only row below, where
    // it matches, so delta is 0. Deleting the left line of a changed row leaves its right line as
    // a right-only row, also delta 0, whereas the row of a left-only line goes with its line and
    // gives -1.
    const TCase cases[] = {
        {"two lines inserted at an identical row in the middle", {L"a", L"b", L"c"}, {L"a", L"b", L"c"},
         "0,0:0 1,1:0 2,2:0", InsertLines(true, 1, {L"x", L"y"}),
         "0,0:0 1,_:2 2,_:2 3,1:0 4,2:0", 2, 1, 0, 2},
        {"the same on the right side", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, "0,0:0 1,1:0 2,2:0",
         InsertLines(false, 1, {L"x", L"y"}), "0,0:0 _,1:2 _,2:2 1,3:0 2,4:0", 2, 1, 0, 2},
        {"two lines appended after the last row", {L"a", L"b"}, {L"a", L"b"}, "0,0:0 1,1:0",
         InsertLines(true, 2, {L"x", L"y"}), "0,0:0 1,1:0 2,_:2 3,_:2", 2, 2, 1, 3},
        {"a line inserted into a run of right-only rows fills the first", {L"a", L"c"},
         {L"a", L"b1", L"b2", L"c"}, "0,0:0 _,1:2 _,2:2 1,3:0",
         InsertLines(true, 1, {L"b1"}, 1), "0,0:0 1,1:0 _,2:2 2,3:0", 0, 1, 1, 1},
        {"a different line filling a gap makes a changed row", {L"a", L"c"}, {L"a", L"b1", L"b2", L"c"},
         "0,0:0 _,1:2 _,2:2 1,3:0", InsertLines(true, 1, {L"zz"}, 1),
         "0,0:0 1,1:3 _,2:2 2,3:0", 0, 1, 1, 1},
        {"the only left line of a changed row deleted", {L"a", L"int x = 1;", L"c"}, {L"a", L"int x = 2;", L"c"},
         "0,0:0 1,1:3 2,2:0", DeleteLines(true, 1, 1), "0,0:0 _,1:2 1,2:0", 0, 1, 1, 1},
        {"the line of a left-only row deleted", {L"a", L"x", L"b"}, {L"a", L"b"}, "0,0:0 1,_:2 2,1:0",
         DeleteLines(true, 1, 1), "0,0:0 1,1:0", -1, 1, 1, -1},
        {"a line break typed inside a changed line", {L"a", L"int value = 1;", L"c"},
         {L"a", L"int value = 2;", L"c"}, "0,0:0 1,1:3 2,2:0", InsertText(true, {9, 1}, L"\n"),
         "0,0:0 1,1:3 2,_:2 3,2:0", 1, 1, 2, 2},
        {"a line break that fills the gap row after the line", {L"a", L"pq", L"c"}, {L"a", L"p", L"q", L"c"},
         "0,0:0 1,1:3 _,2:2 2,3:0", InsertText(true, {1, 1}, L"\n"), "0,0:0 1,1:0 2,2:0 3,3:0", 0, 1, 2,
         2},
        {"a line break at a line start", {L"a", L"b", L"c"}, {L"a", L"b", L"c"}, "0,0:0 1,1:0 2,2:0",
         InsertText(true, {0, 1}, L"x\n"), "0,0:0 1,_:2 2,1:0 3,2:0", 1, 1, 2, 2},
        {"typed into a gap row", {L"a", L"c"}, {L"a", L"b", L"c"}, "0,0:0 _,1:2 1,2:0",
         InsertText(true, {0, 1}, L"b\n", 1, true), "0,0:0 1,1:0 2,2:0", 0, 1, 1, 1},
        {"three lines typed into a gap of two rows", {L"a", L"d"}, {L"a", L"b", L"c", L"d"},
         "0,0:0 _,1:2 _,2:2 1,3:0", InsertText(true, {0, 1}, L"b\nc\nx\n", 1, true),
         "0,0:0 1,1:0 2,2:0 3,_:2 4,3:0", 1, 1, 3, 3},
        {"lines typed into an empty side", {}, {L"a", L"b"}, "_,0:2 _,1:2", InsertLines(true, 0, {L"a"}, 0),
         "0,0:0 _,1:2", 0, 0, 0, 0},
        {"three changed left lines joined into one", {L"a", L"int x1 = 1;", L"int x2 = 1;", L"int x3 = 1;", L"c"},
         {L"a", L"int x1 = 2;", L"int x2 = 2;", L"int x3 = 2;", L"c"}, "0,0:0 1,1:3 2,2:3 3,3:3 4,4:0",
         DeleteText(true, {3, 1}, {6, 3}), "0,0:0 1,1:3 _,2:2 _,3:2 2,4:0", 0, 1, 3, 1},
        {"three left-only lines joined into one", {L"a", L"b1", L"b2", L"b3", L"c"}, {L"a", L"c"},
         "0,0:0 1,_:2 2,_:2 3,_:2 4,1:0", DeleteText(true, {1, 1}, {1, 3}), "0,0:0 1,_:2 2,1:0", -2, 1, 3,
         1},
        {"text typed within an identical line", {L"a", L"b"}, {L"a", L"b"}, "0,0:0 1,1:0",
         InsertText(true, {1, 1}, L"x"), "0,0:0 1,1:3", 0, 1, 1, 1},
        {"a trailing blank typed", {L"a b", L"c"}, {L"a b", L"c"}, "0,0:0 1,1:0",
         InsertText(false, {3, 0}, L" "), "0,0:1 1,1:0", 0, 0, 0, 0},
        {"text deleted within a changed line until it matches", {L"a", L"bx", L"c"}, {L"a", L"b", L"c"},
         "0,0:0 1,1:3 2,2:0", DeleteText(true, {1, 1}, {2, 1}), "0,0:0 1,1:0 2,2:0", 0, 1, 1, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        CEditedCompare compare(options);
        compare.Init(c.left, c.right);
        // Fatal when it fails: the edit and the results after it assume this starting layout.
        ASSERT_EQ(RowsText(compare.pair->GetRows()), c.before);
        EXPECT_EQ(compare.Apply(c.edit), c.delta);
        EXPECT_EQ(RowsText(compare.pair->GetRows()), c.after);
        EXPECT_EQ(compare.firstChanged, c.firstChanged);
        EXPECT_EQ(compare.oldLast, c.oldLast);
        EXPECT_EQ(compare.newLast, c.newLast);
        compare.ExpectConsistent();
    }
}

// A row whose text changed gets the runs a new compare of the same lines gives.
TEST_F(ObjectPairUpdateTest, ChangedRowGetsFreshRuns)
{
    CEditedCompare compare(options);
    compare.Init({L"int value = 1;"}, {L"int value = 2;"});
    // Asks for the runs of the old text first, so that stale ones exist that the edit has to
    // replace.
    compare.pair->GetInlineRuns(0, 0);
    compare.Apply(InsertText(true, {13, 0}, L"0"));
    const TDiffItem& row = compare.pair->GetRows()[0];
    ASSERT_EQ(row.kind, DIFF_CHANGED);

    CCodeObject left(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), 0), right(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 0), 0);
    CObjectPair fresh(0, false, nullptr, 0, true, true, options);
    fresh.SetClaimsLines(false);
    fresh.SetObjectsAndSources(&left, &compare.left, &right, &compare.right);
    fresh.Run(false);
    fresh.ResetRows();
    ASSERT_NE(fresh.GetInlineRuns(0, 0), nullptr);
    // The member is read directly, without GetInlineRuns, so the update itself must have stored
    // the new runs in the row.
    EXPECT_EQ(row.leftRuns, *fresh.GetInlineRuns(0, 0));
    EXPECT_EQ(row.rightRuns, *fresh.GetInlineRuns(1, 0));
    // Two empty lists would be equal as well, so the runs must also hold something.
    EXPECT_FALSE(row.leftRuns.empty());
}

// A sequence of edits on both sides: after each the rows still describe the texts, and
// where an edit only adds or removes lines they agree with a new compare.
TEST_F(ObjectPairUpdateTest, EditSequenceStaysConsistent)
{
    CEditedCompare compare(options);
    compare.Init({L"one", L"two", L"three", L"four", L"five"}, {L"one", L"two", L"three", L"four", L"five"});
    const TEdit edits[] = {
        InsertLines(true, 2, {L"new a", L"new b"}),
        InsertText(false, {3, 1}, L" and more"),
        DeleteLines(true, 2, 3),
        InsertText(true, {0, 0}, L"zero\n"),
        DeleteText(false, {1, 0}, {2, 2}),
        InsertLines(false, 0, {L"zero"}),
        DeleteLines(true, 5, 5),
    };
    for (const TEdit& edit : edits) {
        compare.Apply(edit);
        SCOPED_TRACE(RowsText(compare.pair->GetRows()));
        compare.ExpectConsistent();
    }

    // Whole lines only: each step agrees with a new compare.
    const TEdit lineEdits[] = {
        InsertLines(true, 1, {L"inserted"}),
        InsertLines(false, 1, {L"inserted"}),
        DeleteLines(false, 3, 3),
        DeleteLines(true, 0, 1),
    };
    compare.Init({L"one", L"two", L"three", L"four", L"five"}, {L"one", L"two", L"three", L"four", L"five"});
    for (const TEdit& edit : lineEdits) {
        compare.Apply(edit);
        SCOPED_TRACE(RowsText(compare.pair->GetRows()));
        compare.ExpectConsistent();
        EXPECT_EQ(RowsText(compare.pair->GetRows()), compare.RecomparedRows());
    }
}

// Every pair of the tree keeps its claimed lines on its own text through an edit of
// another pair, so that a pair that dies gives back exactly its lines.
TEST_F(ObjectPairUpdateTest, ClaimedLinesFollowEdits)
{
    CBaseTextBuffer leftBuffer, rightBuffer;
    Fill(leftBuffer, {L"a1", L"a2", L"b1", L"b2"});
    Fill(rightBuffer, {L"a1", L"a2", L"b1", L"b2"});
    CTextBufferLineSource left(leftBuffer), right(rightBuffer);
    CCodeObject leftRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    CCodeObject rightRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    CCodeObject leftA(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 1), 0), rightA(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 1), 0);
    CCodeObject leftB(COK_LINE_RANGE, CPoint(0, 2), CPoint(0, 3), 0), rightB(COK_LINE_RANGE, CPoint(0, 2), CPoint(0, 3), 0);

    CObjectPair root(0, false, nullptr, 0, true, true, options);
    root.SetObjectsAndSources(&leftRoot, &left, &rightRoot, &right);
    auto makeChild = [&](CCodeObject& l, CCodeObject& r) {
        auto child = std::make_unique<CObjectPair>(0, false, &root, 0, true, true, options);
        child->SetObjectsAndSources(&l, &left, &r, &right);
        CObjectPair* raw = child.get();
        root.AddChildPair(std::move(child));
        return raw;
    };
    CObjectPair* pairA = makeChild(leftA, rightA);
    CObjectPair* pairB = makeChild(leftB, rightB);
    root.Run(false);
    root.ResetRows();
    pairA->ResetRows();
    pairA->Relayout();
    ASSERT_EQ(leftBuffer.GetLineOwner(3), pairB);

    // Two lines typed in at the end of A push B's text down.
    CStringArray strings;
    strings.Add(L"a3");
    strings.Add(L"a4");
    int lastLine = 0;
    leftBuffer.InsertLinesAt(2, strings, lastLine, TEditFlag::Edit, false);
    leftA.SetEndPosition(CPoint(0, 3), true);
    leftA.ComputeHashes(left);
    leftB.SetStartPosition(CPoint(0, 4), true);
    leftB.SetEndPosition(CPoint(0, 5), true);
    // A has rows 0 and 1, so row 2 is the one past its end, where lines are appended.
    int row = 2, row2 = 0, first = 0, oldLast = 0, newLast = 0;
    EXPECT_EQ(pairA->UpdateAfterLineEdit(true, &left, 2, 3, row, row2, first, oldLast, newLast), 2);
    EXPECT_EQ(RowsText(pairA->GetRows()), "0,0:0 1,1:0 2,_:2 3,_:2");
    EXPECT_EQ(row2, 3);

    const CObjectPair* owners[] = {pairA, pairA, pairA, pairA, pairB, pairB};
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(leftBuffer.GetLineOwner(line), owners[line]) << line;

    // B dies alone: its two lines, and only they, lose their owner.
    auto detached = pairB->DetachFromParent(true, true);
    ASSERT_FALSE(detached.empty());
    // DetachFromParent hands over ownership; B lives until the list is cleared here and gives its
    // lines back as it dies.
    detached.clear();
    for (int line = 0; line < 6; ++line)
        EXPECT_EQ(leftBuffer.GetLineOwner(line), line < 4 ? pairA : nullptr) << line;

    // A loses two of its lines and then dies: no line names it any more.
    leftBuffer.DeleteTextLines(0, 1);
    leftA.SetEndPosition(CPoint(0, 1), true);
    leftA.ComputeHashes(left);
    row = 0;
    pairA->UpdateAfterLineEdit(false, &left, 0, 1, row, row2, first, oldLast, newLast);
    EXPECT_EQ(RowsText(pairA->GetRows()), "_,0:2 _,1:2 0,_:2 1,_:2");
    auto detachedA = pairA->DetachFromParent(true, true);
    detachedA.clear();
    for (int line = 0; line < leftBuffer.GetTextLineCount(); ++line)
        EXPECT_EQ(leftBuffer.GetLineOwner(line), nullptr) << line;
}

TEST_F(ObjectPairUpdateTest, EditRowRangeAndDeletedRows)
{
    CEditedCompare compare(options);
    // Rows: identical, changed, left-only, identical, right-only.
    compare.Init({L"a", L"int x = 1;", L"extra", L"d"}, {L"a", L"int x = 2;", L"d", L"tail"});
    ASSERT_EQ(RowsText(compare.pair->GetRows()), "0,0:0 1,1:3 2,_:2 3,2:0 _,3:2");
    // y is a row here. At column 0 of identical row 3 the range joins the changed rows 1 to 2
    // above with row 4 below, giving 1 to 4; at column 2 of the same row it is row 3 alone.
    struct {
        CPoint at;
        int first, last;
    } const ranges[] = {
        {{0, 0}, 0, 0},  // identical first row
        {{2, 3}, 3, 3},  // inside an identical line
        {{0, 3}, 1, 4},  // at the start of an identical line after a change: both runs around it
        {{0, 1}, 1, 2},  // inside the changed run
        {{0, 9}, 4, 4},  // past the rows: the last row
    };
    for (const auto& r : ranges) {
        int first = -1, last = -1;
        compare.pair->GetEditRowRange(r.at, first, last);
        EXPECT_EQ(first, r.first) << r.at.x << "," << r.at.y;
        EXPECT_EQ(last, r.last) << r.at.x << "," << r.at.y;
    }
    int first = -1, last = -1;
    // Lines 1 and 2 of the left deleted: rows 1 to 2.
    compare.pair->FindDeletedRows(true, {0, 1}, {0, 1}, {0, 3}, first, last);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
    // A line no row holds: to the last row.
    compare.pair->FindDeletedRows(true, {0, 1}, {0, 1}, {0, 9}, first, last);
    EXPECT_EQ(last, 4);

    // Moves the right lines from row 3 on by 5, so 2 and 3 become 7 and 8; rows above keep theirs
    // and gaps stay gaps. The second call moves them back, so that the rows describe the texts
    // again.
    compare.pair->ShiftSideLines(false, 3, 5);
    EXPECT_EQ(RowsText(compare.pair->GetRows()), "0,0:0 1,1:3 2,_:2 3,7:0 _,8:2");
    compare.pair->ShiftSideLines(false, 3, -5);
    int lastItem = 2;
    compare.pair->ReDiffRows(1, lastItem, 0, -1, 0, -1);
    EXPECT_EQ(lastItem, 1);
    EXPECT_EQ(RowsText(compare.pair->GetRows()), "0,0:0 3,2:0 _,3:2");
}

// Random edits of both sides, each as the document would report it (rows looked up from
// the lines, gap rows for typing into a gap): after every edit the rows must still
// describe both texts.
TEST_F(ObjectPairUpdateTest, RandomEditsKeepRowsConsistent)
{
    const wchar_t* words[] = {L"alpha", L"beta", L"gamma", L"{", L"}", L"", L"int x = 1;", L"int x = 2;"};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        unsigned state = seed * 2654435761u;
        auto next = [&](int bound) {
            state = state * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after short
            // cycles. bound must be above 0, as it is the divisor.
            return static_cast<int>((state >> 16) % static_cast<unsigned>(bound));
        };
        std::vector<std::wstring> left, right;
        for (int i = 0; i < 8; ++i) {
            left.push_back(words[next(8)]);
            right.push_back(next(3) ? left.back() : words[next(8)]);
        }
        CEditedCompare compare(options);
        compare.Init(left, right);
        for (int step = 0; step < 30; ++step) {
            const bool bLeft = next(2) == 0;
            CBaseTextBuffer& buffer = bLeft ? compare.leftBuffer : compare.rightBuffer;
            const int lines = buffer.GetTextLineCount();
            TEdit edit;
            // With one line or none, the cases that need more are not drawn: case 3 and the
            // default take a remainder by lines - 1, which would be 0 for one line.
            switch (lines > 1 ? next(5) : next(2)) {
            case 0:
                edit = InsertLines(bLeft, next(lines + 1), {words[next(8)], words[next(8)]});
                break;
            case 1: {
                // Typing into a gap row when there is one, else a line break inside a line.
                const TDiffItemVector& rows = compare.pair->GetRows();
                int gap = -1;
                for (int i = 0; i < static_cast<int>(rows.size()) && gap < 0; ++i)
                    if ((bLeft ? rows[i].left : rows[i].right) < 0)
                        gap = i;
                if (gap >= 0) {
                    // With no line of this side below the gap, the text goes to the end of the
                    // buffer; otherwise it goes in front of the next line found.
                    int line = lines;
                    for (int i = gap; i < static_cast<int>(rows.size()); ++i)
                        if ((bLeft ? rows[i].left : rows[i].right) >= 0) {
                            line = bLeft ? rows[i].left : rows[i].right;
                            break;
                        }
                    edit = InsertText(bLeft, {0, line}, L"typed\n", gap, true);
                } else {
                    const int line = next(lines);
                    edit = InsertText(bLeft, {next(buffer.GetLineLength(line) + 1), line}, L"x\ny");
                }
                break;
            }
            case 2: {
                const int line = next(lines);
                edit = InsertText(bLeft, {next(buffer.GetLineLength(line) + 1), line}, L"z");
                break;
            }
            case 3: {
                const int first = next(lines - 1);
                edit = DeleteLines(bLeft, first, first + next(2));
                break;
            }
            default: {
                const int first = next(lines - 1);
                // Cut off at the last line: with 5 lines, first 3 and a draw of 2, 5 becomes 4.
                const int last = std::min(first + next(3), lines - 1);
                edit = DeleteText(bLeft, {next(buffer.GetLineLength(first) + 1), first},
                                  {next(buffer.GetLineLength(last) + 1), last});
                // On a single line the two columns are drawn separately and may come out reversed;
                // the range has to run forward.
                if (first == last && edit.to.x < edit.from.x)
                    std::swap(edit.from.x, edit.to.x);
                break;
            }
            }
            compare.Apply(edit);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + RowsText(compare.pair->GetRows()));
            compare.ExpectConsistent();
            // Later steps would build on rows already wrong, so the whole test ends at the first
            // failure.
            if (::testing::Test::HasFailure())
                return;
        }
        // The pair gives back every line it claimed, wherever the edits moved them.
        compare.pair.reset();
        for (const CBaseTextBuffer* buffer : {&compare.leftBuffer, &compare.rightBuffer})
            for (int line = 0; line < buffer->GetTextLineCount(); ++line)
                EXPECT_EQ(buffer->GetLineOwner(line), nullptr) << line;
    }
}

} // namespace

namespace {

// With the character diff on, a blank row between two changed rows is identical again
// after the compare, yet stays inside their block; an edit elsewhere builds the blocks
// from the rows again and must keep them as the compare built them.
TEST_F(ObjectPairUpdateTest, BlankRowsBetweenChangesKeepTheirBlocksThroughEdits)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> left, right;
        // Goes into the option SELAMC, which decides whether a single blank row joins the changes
        // on either side into one block.
        bool joinBlank;
        const char* blocks; // before the edit
        int editRow;        // an identical row apart from the blocks, typed on
    };
    // A blank or white-space row 1 joins changed rows 0 and 2 into block 0-2. Two blank rows, a
    // row with text, or the option turned off leave the blocks apart. None of these texts gives a
    // gap row, so row numbers are line numbers as well.
    const Case cases[] = {
        {"blank line", {L"int a = 1;", L"", L"int b = 2;", L"same", L"tail"},
         {L"int a = 10;", L"", L"int b = 20;", L"same", L"tail"}, true, "0-2", 4},
        {"white space only", {L"int a = 1;", L"   ", L"int b = 2;", L"same", L"tail"},
         {L"int a = 10;", L"   ", L"int b = 20;", L"same", L"tail"}, true, "0-2", 4},
        {"option off", {L"int a = 1;", L"", L"int b = 2;", L"same", L"tail"},
         {L"int a = 10;", L"", L"int b = 20;", L"same", L"tail"}, false, "0-0 2-2", 4},
        {"a line with text", {L"int a = 1;", L"mid", L"int b = 2;", L"same", L"tail"},
         {L"int a = 10;", L"mid", L"int b = 20;", L"same", L"tail"}, true, "0-0 2-2", 4},
        {"two blank lines", {L"int a = 1;", L"", L"", L"int b = 2;", L"same", L"tail"},
         {L"int a = 10;", L"", L"", L"int b = 20;", L"same", L"tail"}, true, "0-0 3-3", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.SELAMC = c.joinBlank;
        CEditedCompare compare(options);
        compare.inLineCompare = true;
        compare.Init(c.left, c.right);
        EXPECT_EQ(compare.BlocksText(), c.blocks);
        const std::string edited = std::to_string(c.editRow);
        // Typing x makes the edited row a block of its own, since the identical row above keeps it
        // apart: 0-2 becomes 0-2 4-4. Taking the x out again has to bring back the first list
        // exactly.
        compare.Apply(InsertText(true, {0, c.editRow}, L"x"));
        EXPECT_EQ(compare.BlocksText(), std::string(c.blocks) + " " + edited + "-" + edited);
        compare.Apply(DeleteText(true, {0, c.editRow}, {1, c.editRow}));
        EXPECT_EQ(compare.BlocksText(), c.blocks);
    }
}

} // namespace
