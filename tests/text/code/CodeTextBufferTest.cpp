// The two-way compare buffer over a real compare: two parsed buffers, the compare tree
// over their sections laid out into the screen lines, and a document that tells the
// edited pair and lays the screen lines out again, as the compare document does. After
// every edit the trees must describe the text, both sides keep the same screen lines,
// and undo and redo bring back the same trees.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "diff/TextBufferLineSource.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "text/TextBufferServices.h"
#include "text/code/3WayTextBuffer.h"
#include "text/code/CodeTextBuffer.h"

namespace {

// Runs edits, undo and redo through two buffers that are tied together by a real compare of small
// C++ sources. A fake document parses both sides, matches their sections into a tree of pairs and
// lays the pairs out as screen rows. On an edit the buffer calls back into the document, which
// updates the pair concerned and then adds or removes the same rows on both sides. After the steps
// the fixture recomputes hashes and row mappings from the text and compares them with what the
// edit left behind. Trees printed as text show whether undo and redo restore the earlier state.
std::vector<std::wstring> LeftSource()
{
    return {L"int One(int a)", L"{", L"    return a;", L"}", L"", L"int Two(int b)", L"{", L"    int c = b;",
            L"    return c;", L"}", L"", L"int Three()", L"{", L"    return 3;", L"}"};
}

// Differs from the left source in two ways that the edits rely on: the return of the first
// function is changed, and Two is absent together with a blank line. That makes 9 lines against
// 15, so the layout has to put gaps on this side.
std::vector<std::wstring> RightSource()
{
    return {L"int One(int a)", L"{", L"    return a + 1;", L"}", L"", L"int Three()", L"{", L"    return 3;",
            L"}"};
}

// The compare document of the buffers, as far as they use it.
class CFakeCompareDocument : public IBufferDocument, public IMergeDocument {
public:
    // Gives the right buffer its side number, which later picks the line source for its edits, and
    // registers the row mapper through which the buffers turn rows into text lines.
    CFakeCompareDocument(TCompareOptions& options) : m_options(options)
    {
        m_buffers[0] = &left;
        m_buffers[1] = &right;
        right.SetSideIndex(1);
        SetPairRowMapper(&m_mapper);
    }
    ~CFakeCompareDocument()
    {
        // The pairs go first. The mapper and the line sources are declared after the root and
        // would otherwise be destroyed before it, while the pair tree still existed.
        root.reset();
        SetPairRowMapper(nullptr);
    }

    // Can be called repeatedly: it empties both buffers, fills and parses them, and then builds
    // the pair tree and the rows anew. The order matters, because the pairs are made over the
    // parsed sections and the rows over the matched pairs. A failing ASSERT leaves only this
    // function, and the calling test goes on.
    void Open(const std::vector<std::wstring>& leftLines, const std::vector<std::wstring>& rightLines,
              const TLanguageRecord* language)
    {
        for (int side = 0; side < 2; ++side) {
            CCodeTextBuffer& buffer = *m_buffers[side];
            buffer.FreeAll(true);
            // Inserting at -1 appends, so the lines keep the order of the source.
            for (const std::wstring& line : side == 0 ? leftLines : rightLines)
                buffer.InsertLine(line.c_str(), -1, -1, false);
            buffer.SetLanguageRecord(language);
            ASSERT_TRUE(buffer.ParseCodeStructure());
            // Rows left from filling the buffer are dropped here, so that the rows present
            // afterwards are those the layout below asks for.
            buffer.ClearScreenLines();
        }
        root = std::make_unique<CObjectPair>(LANG_CPP, false, nullptr, 0, true, true, m_options);
        // The pair tree refers to the section objects owned by the buffers and does not copy them:
        // the tests find a pair by the address of its section.
        root->SetObjectsAndSources(left.GetRootObject(), &m_sources[0], right.GetRootObject(), &m_sources[1]);
        CObjectMatchEngine engine(LANG_CPP, &m_sources[0], &m_sources[1], root.get(), 0, true, m_options);
        engine.Run(false);
        root->Run(true);
        // The layout receives this document as the receiver of its rows, which arrive through
        // InsertScreenLines. Matching has to be finished by then, since it decides which sections
        // share rows and which stand against gaps.
        root->LayoutRows(*this, 0, true);
    }

    // IMergeDocument
    TCompareMode GetCompareMode() const override { return COMPARE_MODE_WHOLE_FILE_CODE; }
    // Applies one change of rows to both buffers, which is what keeps their row counts equal. A
    // positive count inserts and a negative one removes. The result is the row after the inserted
    // block: 3 rows at row 5 give 8, while removing 2 at row 5 gives 5.
    int InsertScreenLines(int row, int count, CObjectPair* pair, bool shift) override
    {
        for (CCodeTextBuffer* buffer : m_buffers) {
            for (int i = 0; i < count; ++i)
                buffer->InsertScreenLine(pair, 0, row + i);
            // The removals repeat the same row, because the rows below move up after each one. The
            // false argument leaves the text lines alone, as the edit has already dealt with them.
            for (int i = 0; i < -count; ++i)
                buffer->RemoveScreenLine(row, false);
        }
        // The pairs after this one keep their own row positions and have to move by the same
        // count, or they would point at the wrong rows.
        if (shift && pair)
            pair->ShiftFollowingSiblings(count);
        return row + std::max(count, 0);
    }
    bool IsPairHidden(const CObjectPair*) const override { return false; }
    void InsertDiffPair(CObjectPair*) override {}
    void RemoveDiffPairsInRange(int, int) override {}
    bool HasDiffPairs() const override { return false; }

    // IBufferDocument
    CObjectPair* GetRootPair() const override { return root.get(); }
    // Only sides 0 and 1 exist here. Any other side gives null, so a request for a third buffer
    // does not read past the array.
    CBaseTextBufferEx* GetBuffer(int side) const override { return side == 0 || side == 1 ? m_buffers[side] : nullptr; }
    void UpdateBufferViews(ITextBufferView*, const CUpdateContext*, DWORD, CPoint, int) override { ++viewUpdates; }
    // Has the pair work out how many rows the edit added or took away and then changes the rows on
    // both sides by that number. The pair writes the affected rows into the two reference
    // arguments, and the three local counters only receive outputs that nothing here needs.
    int OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine, int lastLine,
                      int& firstRow, int& lastRow, bool) override
    {
        // A pair with children has its rows laid out by those children, so it changes nothing of
        // its own and reports no difference.
        if (!pair->IsLeaf())
            return 0;
        int a = 0, b = 0, c = 0;
        const int delta = pair->UpdateAfterLineEdit(inserted, &m_sources[buffer->GetSideIndex()], firstLine,
                                                    lastLine, firstRow, lastRow, a, b, c);
        Relayout(pair, delta);
        return delta;
    }
    // Follows the same path as a line edit, but with points: the pair turns the text range into a
    // screen range and the rows are adjusted afterwards.
    int OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart, CPoint textEnd,
                     CPoint& start, CPoint& end, bool) override
    {
        int a = 0, b = 0, c = 0;
        const int delta = pair->UpdateAfterTextEdit(inserted, &m_sources[buffer->GetSideIndex()], textStart, textEnd,
                                                    start, end, a, b, c);
        // Text typed into a gap and ending in a line break would leave the end at column 0 of the
        // row below. It is pulled back to the end of the last inserted row: with a start on row 6,
        // an end at column 0 of row 9 becomes the end of row 8. If start and end share a row, only
        // the column changes.
        if (inserted && buffer->IsInsertingIntoGap() && end.x == 0 && end.y > 0) {
            if (end.y > start.y)
                --end.y;
            end.x = buffer->GetScreenLineLength(end.y);
        }
        Relayout(pair, delta);
        return delta;
    }
    void SetModifiedFlag(bool modified) override { this->modified = modified; }
    // Follows child indexes down from the root, so the path 0, 1 means the root's second child and
    // 0 alone the root. An empty path, another first index or an index out of range gives null.
    CObjectPair* GetPairByPath(const std::vector<int>& path, bool displayOrder) const override
    {
        // The path starts with the root's own index.
        CObjectPair* pair = path.empty() || path[0] != 0 ? nullptr : root.get();
        for (std::size_t at = 1; at < path.size(); ++at) {
            const int index = path[at];
            // Checked before each step down, so a path recorded for an earlier shape of the tree
            // ends in null and not in an access out of range.
            if (!pair || index < 0 || index >= pair->GetChildCount(displayOrder))
                return nullptr;
            pair = pair->GetChildPair(index, displayOrder);
        }
        return pair;
    }
    // Only counts the objects and builds no pair for them. A test can tell from the count that the
    // buffer asked for a pair, but the pair tree stays without one.
    void ApplyToPairPath(int, int, int&, const std::vector<int>&, const TCodeObjectVector& objects) override
    {
        appliedObjects += static_cast<int>(objects.size());
    }
    bool GetLineStartState(const CBaseTextBufferEx*, int, int&) const override { return false; }

    // Both buffers are declared before the root, the sources and the mapper, since the sources are
    // built over them and the pairs refer to their sections. They receive the document's address
    // while it is still being constructed.
    CCodeTextBuffer left{this}, right{this};
    std::unique_ptr<CObjectPair> root;
    int viewUpdates = 0;
    bool modified = false;
    int appliedObjects = 0;

private:
    // The pair's screen lines grow or shrink by the change of its rows; a screen line
    // carries only its owner, so which of the pair's lines go makes no difference.
    void Relayout(CObjectPair* pair, int delta)
    {
        if (delta != 0)
            InsertScreenLines(pair->GetFirstRow(true), delta, pair, true);
    }

    TCompareOptions& m_options;
    CCodeTextBuffer* m_buffers[2];
    // Indexed by side like the buffer array, so the side number of an edited buffer leads straight
    // to the source of its lines.
    CTextBufferLineSource m_sources[2]{CTextBufferLineSource(left), CTextBufferLineSource(right)};
    CPairRowMapper m_mapper;
};

// Each object on a line: depth, kind, absolute lines, body start line, name, and its
// per-line hashes.
std::string Tree(const CCodeObject* root)
{
    if (!root)
        return "(none)";
    std::ostringstream out;
    std::vector<const CCodeObject*> pending{root};
    while (!pending.empty()) {
        const CCodeObject* object = pending.back();
        pending.pop_back();
        out << object->GetDepth() << " " << object->GetKind() << " " << object->GetOuterStart(true).y << "-"
            << object->GetOuterEnd(true).y << " " << object->GetOuterStart(false).y << " "
            << dyvex::WideToUtf8(object->GetName().StdString()) << ":";
        for (int line = 0; line < object->GetLineCount(); ++line)
            out << " " << object->GetLineHash(line, true);
        out << "\n";
        const auto& children = object->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out.str();
}

std::vector<std::wstring> Lines(const CBaseTextBuffer& buffer)
{
    std::vector<std::wstring> out;
    // The length comes from the buffer and not from a terminator, so the copy holds exactly the
    // characters that the buffer counts for the line.
    for (int line = 0; line < buffer.GetTextLineCount(); ++line)
        out.emplace_back(buffer.GetLineText(line), static_cast<std::size_t>(buffer.GetLineLength(line)));
    return out;
}

class CodeTextBufferTest : public ::testing::Test {
protected:
    CodeTextBufferTest()
    {
        EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt")));
        m_cpp = m_lookup.FindFileType(LANG_CPP);
    }

    // The trees and the screen lines agree with the texts of both buffers.
    void ExpectConsistent(const std::string& where)
    {
        for (const CCodeTextBuffer* buffer : {&m_doc.left, &m_doc.right}) {
            SCOPED_TRACE(where + (buffer == &m_doc.left ? " left" : " right"));
            const CCodeObject* root = buffer->GetRootObject();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->GetOuterEnd(true).y, buffer->GetTextLineCount() - 1);
            std::vector<const CCodeObject*> pending{root};
            while (!pending.empty()) {
                const CCodeObject* object = pending.back();
                pending.pop_back();
                // The object's absolute range is hashed again from the text of the buffer, which
                // gives the expected hash for each of its lines.
                CCodeObject fresh(COK_LINE_RANGE, object->GetOuterStart(true), object->GetOuterEnd(true), 0);
                fresh.ComputeHashes(buffer->GetLineSource());
                for (int line = 0; line < object->GetLineCount(); ++line) {
                    EXPECT_EQ(object->GetLineHash(line, true), fresh.GetLineHash(line, true))
                        << dyvex::WideToUtf8(object->GetName().StdString()) << " line " << line;
                }
                for (const CCodeObject* child : object->GetChildren())
                    pending.push_back(child);
            }
            // Every text line on exactly one screen line, in order.
            int next = 0;
            for (int row = 0; row < buffer->GetScreenLineCount(); ++row) {
                const int line = buffer->ScreenLineToTextLine(row);
                if (line >= 0) {
                    // The counter moves on only at rows with text, so gaps may stand anywhere
                    // between them. A repeated or skipped line breaks the sequence at that row,
                    // and lines missing at the end show in the total below.
                    EXPECT_EQ(line, next++) << "row " << row;
                }
            }
            EXPECT_EQ(next, buffer->GetTextLineCount());
        }
        // Both sides have to scroll together, so a row added on one side needs a counterpart on
        // the other, even if it is a gap there.
        EXPECT_EQ(m_doc.left.GetScreenLineCount(), m_doc.right.GetScreenLineCount()) << where;
    }

    // The first screen line of the side that shows no text line.
    int FirstGapRow(const CCodeTextBuffer& buffer) const
    {
        for (int row = 0; row < buffer.GetScreenLineCount(); ++row)
            if (buffer.ScreenLineToTextLine(row) < 0)
                return row;
        return -1;
    }

    // The members depend on each other in this order. The hasher and the document hold the options
    // by reference, and the document comes last so that it is destroyed first, while the hasher
    // and the language records are still there.
    TCompareOptions m_options;
    CEngineLineHasher m_hasher{m_options};
    CLineHasherScope m_hasherScope{&m_hasher};
    dyvex::StrictResponder m_responder;
    CFakeLanguageLookup m_lookup;
    const TLanguageRecord* m_cpp = nullptr;
    CFakeCompareDocument m_doc{m_options};
};

} // namespace

TEST(SplitTextIntoLinesTest, PiecesAndLineBreaks)
{
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"", {}},
        {L"a\nb", {L"a", L"b"}},
        {L"a\n", {L"a"}},
        {L"\n", {L""}},
        {L"a\r\nb\r\n", {L"a", L"b"}},
        {L"a\n\rb", {L"a", L"b"}},        // LF CR is one break
        {L"a\n\r\nb", {L"a", L"", L"b"}}, // but not when the CR starts a CR LF
        {L"a\rb\n\n", {L"a\rb", L""}},    // a lone CR stays; a blank line is kept
    };
    for (const auto& c : cases) {
        CStringArray lines;
        // Empty text is a success with no pieces, unlike a lone line break, which gives one empty
        // piece. A break at the very end closes the last piece and does not open another.
        EXPECT_TRUE(SplitTextIntoLines(c.text, lines));
        std::vector<std::wstring> got;
        for (INT_PTR i = 0; i < lines.GetSize(); ++i)
            got.push_back(lines[i].StdString());
        EXPECT_EQ(got, c.pieces) << dyvex::WideToUtf8(c.text);
    }
    CStringArray lines;
    // Null is treated like empty text: the call succeeds and adds nothing.
    EXPECT_TRUE(SplitTextIntoLines(nullptr, lines));
    EXPECT_EQ(lines.GetSize(), 0);
}

TEST_F(CodeTextBufferTest, EditsKeepBothTreesInStepAndUndoRedoRestoresThem)
{
    // One edit with its positions as column and row. An insertion uses the start and the text, a
    // deletion the start and the end.
    struct Edit {
        const char* name;
        bool insert;
        int side;
        CPoint start;
        CPoint end; // deletions
        const wchar_t* text;
        // Switched off where the edit removes a whole section. Text, hashes and rows are still
        // checked then, and only the comparison of the printed trees is left out.
        bool sameTreeAfterUndo = true;
    };
    // Screen rows, as the layout puts them: the left-only Two takes rows on the right
    // as gaps.
    const Edit edits[] = {
        {"typing in a changed row", true, 0, {12, 2}, {}, L" + 0"},
        {"a line break in a body", true, 1, {8, 2}, {}, L"\n    x;"},
        {"text deleted inside one line", false, 0, {4, 2}, {10, 2}, nullptr},
        {"two lines joined", false, 0, {14, 7}, {4, 8}, nullptr},
        {"a whole line deleted", false, 0, {0, 7}, {0, 8}, nullptr},
        // Three parts: the tail of One, the blank line between, the head of Two.
        {"from the middle of one section into the next", false, 0, {4, 2}, {4, 7}, nullptr},
        {"only the line break after a section", false, 0, {1, 3}, {0, 4}, nullptr},
        // A section deleted whole comes back parsed again, and the sections around it
        // may not come back cut where they were: text and trees agree, the shape may
        // differ.
        {"over a whole section between", false, 0, {4, 2}, {6, 13}, nullptr, false},
        {"over a section between, on the side with gaps", false, 1, {4, 2}, {6, 7}, nullptr},
        {"lines typed into gap rows", true, 1, {0, 6}, {}, L"int Two(int b)\n{\n}\n"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        // Opened again for each edit, so a change left behind by one case cannot hide or cause a
        // failure in the next.
        m_doc.Open(LeftSource(), RightSource(), m_cpp);
        ExpectConsistent("opened");
        CCodeTextBuffer& buffer = e.side == 0 ? m_doc.left : m_doc.right;
        const std::string before = Tree(buffer.GetRootObject());
        const auto beforeLines = Lines(buffer);

        // The group is flushed after the edit so that a single undo takes it back whole, even when
        // the deletion was split into parts for several sections.
        buffer.BeginUndoGroup(e.insert ? 4 : 9, false);
        CPoint end;
        ASSERT_TRUE(e.insert ? buffer.InsertText(e.start, e.text, end, TAddUndo::Yes, TEditFlag::Edit,
                                                 TUpdateViews::Yes)
                             : buffer.DeleteText(e.start, e.end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        buffer.FlushUndoGroup();
        ExpectConsistent("edited");
        // Makes sure that the edit did something. Otherwise an edit without effect would pass the
        // undo checks below.
        EXPECT_NE(Lines(buffer), beforeLines);
        EXPECT_TRUE(buffer.IsModified());
        const std::string after = Tree(buffer.GetRootObject());

        CPoint point;
        ASSERT_TRUE(buffer.Undo(point));
        ExpectConsistent("undone");
        EXPECT_EQ(Lines(buffer), beforeLines);
        if (e.sameTreeAfterUndo) {
            EXPECT_EQ(Tree(buffer.GetRootObject()), before);
        }

        // Redo has to reach the same tree as the first edit did, although it starts from the tree
        // that undo rebuilt and not from the one the parse made.
        ASSERT_TRUE(buffer.Redo(point));
        ExpectConsistent("redone");
        if (e.sameTreeAfterUndo) {
            EXPECT_EQ(Tree(buffer.GetRootObject()), after);
        }
    }
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}

TEST_F(CodeTextBufferTest, TypingOnAGapRowAddsALineThatUndoTakesAway)
{
    m_doc.Open(LeftSource(), RightSource(), m_cpp);
    const int gap = FirstGapRow(m_doc.right);
    ASSERT_GE(gap, 0);
    const int linesBefore = m_doc.right.GetTextLineCount();
    const std::string before = Tree(m_doc.right.GetRootObject());
    m_doc.right.BeginUndoGroup(4, false);
    CPoint end;
    // A gap has no text line to take the character, so the insertion has to create one. The line
    // count therefore grows by one for a single letter without a line break.
    ASSERT_TRUE(m_doc.right.InsertText(CPoint(0, gap), L"x", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    m_doc.right.FlushUndoGroup();
    EXPECT_EQ(m_doc.right.GetTextLineCount(), linesBefore + 1);
    // The end point is a row. It has to show text by now, which proves that the gap was replaced
    // by the new line and did not stay beside it.
    const int line = m_doc.right.ScreenLineToTextLine(end.y);
    ASSERT_GE(line, 0);
    EXPECT_EQ(std::wstring(m_doc.right.GetLineText(line)), L"x");
    ExpectConsistent("typed into a gap");

    CPoint point;
    ASSERT_TRUE(m_doc.right.Undo(point));
    EXPECT_EQ(m_doc.right.GetTextLineCount(), linesBefore);
    // Undo has to remove the line itself. Emptying it would leave a blank line where the gap had
    // been and a text one line too long.
    EXPECT_EQ(Lines(m_doc.right), RightSource());
    ExpectConsistent("undone");
    EXPECT_EQ(Tree(m_doc.right.GetRootObject()), before);
}

TEST_F(CodeTextBufferTest, LineBlocksCarryTheirHashesThroughUndo)
{
    m_doc.Open(LeftSource(), RightSource(), m_cpp);
    const std::string before = Tree(m_doc.left.GetRootObject());
    // The body lines of Two, on the rows that show them.
    const int first = m_doc.left.TextLineToScreenLine(7), last = m_doc.left.TextLineToScreenLine(8);
    m_doc.left.BeginUndoGroup(9, false);
    ASSERT_TRUE(m_doc.left.DeleteLineBlock(first, last, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    m_doc.left.FlushUndoGroup();
    EXPECT_EQ(m_doc.left.GetTextLineCount(), static_cast<int>(LeftSource().size()) - 2);
    ExpectConsistent("block deleted");

    CPoint point;
    ASSERT_TRUE(m_doc.left.Undo(point));
    EXPECT_EQ(Lines(m_doc.left), LeftSource());
    ExpectConsistent("block back");
    // The printed tree contains the line hashes, so the lines that came back must have brought the
    // right hashes with them and not only their text.
    EXPECT_EQ(Tree(m_doc.left.GetRootObject()), before);

    // A range of gap rows holds no text line to delete.
    const int gap = FirstGapRow(m_doc.right);
    ASSERT_GE(gap, 0);
    EXPECT_FALSE(m_doc.right.DeleteLineBlock(gap, gap, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    int endLine = 0;
    // There are no lines to insert and no hash arrays, so the call reports failure and does not
    // record an empty step.
    EXPECT_FALSE(m_doc.right.InsertLineBlock(-1, endLine, CStringArray(), nullptr, nullptr, TAddUndo::Yes,
                                             TEditFlag::Edit, TUpdateViews::Yes));
}

TEST_F(CodeTextBufferTest, RowFlagsOfGapsBlankAndChangedLines)
{
    m_doc.Open(LeftSource(), RightSource(), m_cpp);
    const int gap = FirstGapRow(m_doc.right);
    ASSERT_GE(gap, 0);
    // A gap has no line that could add a class of its own, so the result is the same with and
    // without the line's bits.
    EXPECT_EQ(m_doc.right.GetLineFlags(gap, false), kScreenLineGap);
    EXPECT_EQ(m_doc.right.GetLineFlags(gap, true), kScreenLineGap);
    EXPECT_STREQ(m_doc.right.GetLineChars(gap), L"");
    // "return a;" against "return a + 1;": a changed row.
    EXPECT_EQ(m_doc.left.GetLineFlags(2, true), kScreenLineChanged);
    EXPECT_FALSE(m_doc.left.IsScreenLineSame(2));
    EXPECT_TRUE(m_doc.left.IsScreenLineSame(0));
    EXPECT_EQ(m_doc.left.GetLineFlags(0, false), 0u);
    // The left-only Two is one-sided; the blank line above it keeps its blank class.
    const int two = m_doc.left.TextLineToScreenLine(5);
    EXPECT_EQ(m_doc.left.GetLineFlags(two, true), kScreenLineOneSide);
    // A blank line of a one-sided row: the row's bit with the line's blank class.
    const int blank = m_doc.left.TextLineToScreenLine(4);
    EXPECT_EQ(m_doc.left.GetLineFlags(blank, false), static_cast<DWORD>(kScreenLineOneSide) | static_cast<DWORD>(kLineBlank));
    // The right's "    return a + 1;" is a changed row of code: no class bit.
    EXPECT_EQ(m_doc.right.GetLineFlags(2, false), kScreenLineChanged);
    // Row numbers just outside both ends give no flags, so a caller may ask about the row before
    // the first or after the last.
    EXPECT_EQ(m_doc.left.GetLineFlags(-1, false), 0u);
    EXPECT_EQ(m_doc.left.GetLineFlags(m_doc.left.GetScreenLineCount(), false), 0u);
    EXPECT_NE(m_doc.left.GetRowDetail(2), nullptr);
}

TEST_F(CodeTextBufferTest, ASectionDeletedWholeLeavesTheTreeAndUndoParsesItAgain)
{
    m_doc.Open(LeftSource(), RightSource(), m_cpp);
    CCodeObject* root = m_doc.left.GetRootObject();
    ASSERT_EQ(root->GetChildren().size(), 3u);
    const CCodeObject* two = root->GetChildren()[1];
    // Copied into numbers now, because the section object leaves the tree with the deletion and
    // must not be read afterwards.
    const int twoStart = two->GetOuterStart(true).y, twoEnd = two->GetOuterEnd(true).y;
    CObjectPair* pair = m_doc.root->FindPairByObject(two, true);
    ASSERT_NE(pair, nullptr);
    ASSERT_EQ(pair->GetObject(1), nullptr); // Two is the left's only
    const int first = m_doc.left.TextLineToScreenLine(two->GetOuterStart(true).y);
    const int last = m_doc.left.TextLineToScreenLine(two->GetOuterEnd(true).y);

    m_doc.left.BeginUndoGroup(9, false);
    ASSERT_TRUE(m_doc.left.DeleteLineBlock(first, last, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    m_doc.left.FlushUndoGroup();
    EXPECT_EQ(root->GetChildren().size(), 2u);
    // The keys are a list of their own beside the children, and an edit that removes a section has
    // to keep the two in step.
    EXPECT_EQ(root->GetChildKeys().GetCount(), 2);
    // The pair itself stays but now has no section on either side, so it offers nothing to which
    // the undo could attach the section again.
    EXPECT_EQ(pair->GetObject(0), nullptr);
    ExpectConsistent("section deleted");

    // The pair had no section on the other side either: undoing asks the document for
    // a pair over the section parsed again.
    CPoint point;
    ASSERT_TRUE(m_doc.left.Undo(point));
    EXPECT_EQ(Lines(m_doc.left), LeftSource());
    ASSERT_EQ(root->GetChildren().size(), 3u);
    EXPECT_EQ(root->GetChildren()[1]->GetOuterStart(true).y, twoStart);
    EXPECT_EQ(root->GetChildren()[1]->GetOuterEnd(true).y, twoEnd);
    EXPECT_EQ(root->GetOuterEnd(true).y, m_doc.left.GetTextLineCount() - 1);
    // One object was handed to the document, which shows that undo parsed the lines as a single
    // section and asked for its pair once.
    EXPECT_EQ(m_doc.appliedObjects, 1);
}

TEST_F(CodeTextBufferTest, PastingIntoAnEmptyCompareFillsThisSideOnly)
{
    // Nothing is opened here, so the document has no root pair and the only row on each side has
    // no owner. This is the state of a compare before any content was matched.
    for (CCodeTextBuffer* buffer : {&m_doc.left, &m_doc.right}) {
        buffer->InsertLine(L"old", -1, -1, false);
        buffer->SetLanguageRecord(m_cpp);
        buffer->InsertScreenLine(nullptr, 0, -1);
    }
    CPoint end;
    ASSERT_TRUE(m_doc.left.InsertText(CPoint(0, 0), L"int f()\n{\n}\n", end, TAddUndo::No, TEditFlag::Edit,
                                      TUpdateViews::No));
    // The old line is gone and the final line break adds no empty fourth line, so the pasted text
    // alone makes up the buffer.
    EXPECT_EQ(Lines(m_doc.left), (std::vector<std::wstring>{L"int f()", L"{", L"}"}));
    // The other side may end with no line at all or with a single empty one, and both count as
    // empty.
    EXPECT_TRUE(m_doc.right.GetTextLineCount() <= 1 && m_doc.right.GetLineLength(0) == 0);
    // The section went into this side's tree and the document was asked for its pair.
    ASSERT_NE(m_doc.left.GetRootObject(), nullptr);
    EXPECT_EQ(m_doc.left.GetRootObject()->GetChildren().size(), 1u);
    EXPECT_EQ(m_doc.left.GetRootObject()->GetOuterEnd(true).y, 2);
    EXPECT_EQ(m_doc.appliedObjects, 1);
}

TEST_F(CodeTextBufferTest, TwoSectionsPastedIntoAGapAreRefusedForTheTree)
{
    m_doc.Open(LeftSource(), RightSource(), m_cpp);
    const int gap = FirstGapRow(m_doc.right);
    ASSERT_GE(gap, 0);
    const std::string before = Tree(m_doc.right.GetRootObject());
    CPoint end;
    // The insertion reports success even though its two functions are refused as sections. The
    // refusal shows only in the message and in the tree, which stays as it was.
    ASSERT_TRUE(m_doc.right.InsertText(CPoint(0, gap), L"int g() {\n}\nint h() {\n}\n", end, TAddUndo::No,
                                       TEditFlag::Edit, TUpdateViews::No));
    const auto requests = m_responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text,
              CString(L"Only can insert one independent section such as one function or class at a time."));
    EXPECT_EQ(Tree(m_doc.right.GetRootObject()), before);
}

TEST_F(CodeTextBufferTest, TypingTheHeadOfAFunctionTurnsALineRangeIntoItsSection)
{
    // The left's bare block between One and Three is one line range (blank line
    // included) in a pair of its own.
    const std::vector<std::wstring> left{L"int One()", L"{", L"}", L"", L"{", L"    y = 2;", L"}",
                                         L"", L"int Three()", L"{", L"}"};
    const std::vector<std::wstring> right{L"int One()", L"{", L"}", L"", L"int Three()", L"{", L"}"};
    const struct {
        const char* name;
        CPoint at;
        const wchar_t* text;
        const char* section; // null: the range stays a range
    } cases[] = {
        {"the head typed on the blank line above the brace", {0, 3}, L"void Two()", "Two( )  "},
        {"the head typed before the brace", {0, 4}, L"void Two() ", "Two( )  "},
        {"the head typed with a line break", {0, 4}, L"void Two()\n", "Two( )  "},
        {"a comment typed into the body", {4, 5}, L"// y", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_doc.Open(left, right, m_cpp);
        CCodeObject* root = m_doc.left.GetRootObject();
        ASSERT_EQ(root->GetChildren().size(), 3u);
        CCodeObject* range = root->GetChildren()[1];
        ASSERT_EQ(range->GetKind(), COK_LINE_RANGE);
        CObjectPair* pair = m_doc.root->FindPairByObject(range, true);
        ASSERT_NE(pair, nullptr);
        const std::string before = Tree(root);

        m_doc.left.BeginUndoGroup(4, false);
        CPoint end;
        ASSERT_TRUE(m_doc.left.InsertText(c.at, c.text, end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        m_doc.left.FlushUndoGroup();
        ExpectConsistent("typed");
        // The root has to be the same object, so the edit must have exchanged one child and not
        // parsed the buffer again.
        ASSERT_EQ(m_doc.left.GetRootObject(), root);
        ASSERT_EQ(root->GetChildren().size(), 3u);
        CCodeObject* now = root->GetChildren()[1];
        EXPECT_EQ(now->GetParent(), root);
        EXPECT_EQ(now->GetDepth(), 1);
        // The section keeps the range's lines and stands for it in the pair.
        EXPECT_EQ(now->GetOuterStart(true).y, 3);
        EXPECT_EQ(now->GetOuterEnd(true).y, root->GetChildren()[2]->GetOuterStart(true).y - 1);
        // The pair has to point at the object now in the tree. If it kept the replaced range, the
        // next edit through this pair would work on an object that no longer belongs to the tree.
        EXPECT_EQ(pair->GetObject(0), now);
        if (c.section) {
            EXPECT_EQ(now->GetKind(), COK_NAMED_SECTION);
            EXPECT_EQ(dyvex::WideToUtf8(now->GetName().StdString()), c.section);
        } else {
            // When the text forms no section the object itself survives, so pointers to it stay
            // valid. When a section takes its place, they must be fetched again.
            EXPECT_EQ(now, range);
            EXPECT_EQ(now->GetKind(), COK_LINE_RANGE);
        }
        const std::string after = Tree(root);

        CPoint point;
        ASSERT_TRUE(m_doc.left.Undo(point));
        EXPECT_EQ(Lines(m_doc.left), left);
        ExpectConsistent("undone");
        ASSERT_EQ(root->GetChildren().size(), 3u);
        // The head gone, the lines are the plain range again and it stands in the pair.
        EXPECT_EQ(root->GetChildren()[1]->GetKind(), COK_LINE_RANGE);
        // Compared with the current child and not with the range remembered at the start, because
        // undo may have made a new object for the same lines.
        EXPECT_EQ(pair->GetObject(0), root->GetChildren()[1]);
        EXPECT_EQ(Tree(m_doc.left.GetRootObject()), before);
        ASSERT_TRUE(m_doc.left.Redo(point));
        ExpectConsistent("redone");
        EXPECT_EQ(Tree(m_doc.left.GetRootObject()), after);
        // The pair is checked once more after redo, since each of the three steps may exchange the
        // object it refers to.
        EXPECT_EQ(pair->GetObject(0), root->GetChildren()[1]);
    }
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}

// The undo of a typed head must not leave an unnamed section without a name (an
// object no parse makes) where the line range was.
TEST_F(CodeTextBufferTest, UndoingATypedHeadBringsBackTheLineRange)
{
    // The smallest form of the case: a bare block of two braces on the left, with its blank line,
    // and nothing for it on the right. The tree printed before the edit shows that range, so undo
    // has to bring back its kind and name as well as its lines.
    m_doc.Open({L"int One()", L"{", L"}", L"", L"{", L"}", L"", L"int Three()", L"{", L"}"},
               {L"int One()", L"{", L"}", L"", L"int Three()", L"{", L"}"}, m_cpp);
    const std::string before = Tree(m_doc.left.GetRootObject());
    m_doc.left.BeginUndoGroup(4, false);
    CPoint end, point;
    ASSERT_TRUE(m_doc.left.InsertText(CPoint(0, 4), L"void Two() ", end, TAddUndo::Yes, TEditFlag::Edit,
                                      TUpdateViews::Yes));
    m_doc.left.FlushUndoGroup();
    ASSERT_TRUE(m_doc.left.Undo(point));
    EXPECT_EQ(Tree(m_doc.left.GetRootObject()), before);
}

TEST_F(CodeTextBufferTest, DeletingTheHeadOfAFunctionLeavesAPlainLineRange)
{
    m_doc.Open({L"int One()", L"{", L"}", L"", L"int Two()", L"{", L"}"},
               {L"int One()", L"{", L"}", L"", L"int Two()", L"{", L"}"}, m_cpp);
    CCodeObject* root = m_doc.left.GetRootObject();
    ASSERT_EQ(root->GetChildren().size(), 2u);
    CCodeObject* two = root->GetChildren()[1];
    const int twoStart = two->GetOuterStart(true).y;
    ASSERT_EQ(two->GetKind(), COK_NAMED_SECTION);
    CObjectPair* pair = m_doc.root->FindPairByObject(two, true);
    ASSERT_NE(pair, nullptr);

    ASSERT_TRUE(m_doc.left.DeleteText(CPoint(0, 4), CPoint(9, 4), TAddUndo::Yes, TEditFlag::Edit,
                                      TUpdateViews::Yes));
    ExpectConsistent("deleted");
    ASSERT_EQ(root->GetChildren().size(), 2u);
    const CCodeObject* now = root->GetChildren()[1];
    EXPECT_EQ(now->GetKind(), COK_LINE_RANGE);
    EXPECT_EQ(dyvex::WideToUtf8(now->GetName().StdString()), "%GlobalBlock");
    EXPECT_EQ(now->GetOuterStart(true).y, twoStart);
    EXPECT_EQ(now->GetOuterEnd(true).y, 6);
    EXPECT_EQ(now->GetParent(), root);
    // The pair keeps its place in the compare, but its left side now has to refer to the range
    // that stands where the named section was.
    EXPECT_EQ(pair->GetObject(0), now);
}
