// The merged pane of a three-way merge: blocks copied in mark the conflict rows they
// fill as resolved with the side they came from, also when undone and redone; text
// typed or deleted decides the rows it touches, with the merged tree kept in step; a
// gap reads as a conflict only on an open conflict row; a deletion over two sections
// is refused.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "diff/3WayObjectPair.h"
#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "diff/TextBufferLineSource.h"
#include "diff/FakeMatchEngine.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/TestFiles.h"
#include "platform/base/CodePage.h"
#include "platform/base/Responder.h"
#include "text/TextBufferServices.h"
#include "text/code/3WayTextBuffer.h"

namespace {

// The merged buffer as the three-way pair reads and fills it.
class CMergedBufferSource : public IMergedLineSource {
public:
    explicit CMergedBufferSource(CBaseTextBuffer& buffer) : m_buffer(buffer), m_lines(buffer) {}
    int GetTextLineCount(bool all) const override { return m_lines.GetTextLineCount(all); }
    LPCWSTR GetLineText(int line) const override { return m_lines.GetLineText(line); }
    int GetLineLength(int line) const override { return m_lines.GetLineLength(line); }
    CObjectPair* GetLineOwner(int line) const override { return m_lines.GetLineOwner(line); }
    void SetLineOwner(int line, CObjectPair* pair) override { m_lines.SetLineOwner(line, pair); }
    int GetLineClass(int line) const override { return m_lines.GetLineClass(line); }
    DWORD GetLineFlags(int line) const override { return m_lines.GetLineFlags(line); }
    int GetMatchingBraceLine(int line) const override { return m_lines.GetMatchingBraceLine(line); }
    void InsertLine(int line, LPCWSTR text) override { m_buffer.InsertLine(text, -1, line, false); }
    bool IsInsertingIntoGap() const override { return m_buffer.IsInsertingIntoGap(); }

private:
    CBaseTextBuffer& m_buffer;
    CTextBufferLineSource m_lines;
};

class CFakeMergeDocument : public IBufferDocument, public IMergeDocument {
public:
    explicit CFakeMergeDocument(TCompareOptions& options) : m_options(options) { merged.SetSideIndex(SIDE_MERGED); }

    void Open(std::vector<std::wstring> their, std::vector<std::wstring> base, std::vector<std::wstring> mine)
    {
        m_their.lines = std::move(their);
        m_base.lines = std::move(base);
        m_mine.lines = std::move(mine);
        auto whole = [](const CVectorLineSource& source) {
            return std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0),
                                                 CPoint(0, static_cast<int>(source.lines.size()) - 1), 0);
        };
        m_theirObject = whole(m_their);
        m_baseObject = whole(m_base);
        m_mineObject = whole(m_mine);
        for (CCodeObject* object : {m_theirObject.get(), m_baseObject.get(), m_mineObject.get()})
            object->ComputeHashes(object == m_theirObject.get() ? m_their
                                  : object == m_baseObject.get() ? m_base
                                                                 : m_mine);
        m_theirPair = std::make_unique<CObjectPair>(0, true, nullptr, 0, true, true, m_options);
        m_theirPair->SetObjectsAndSources(m_theirObject.get(), &m_their, m_baseObject.get(), &m_base);
        m_minePair = std::make_unique<CObjectPair>(0, true, nullptr, 0, true, true, m_options);
        m_minePair->SetObjectsAndSources(m_baseObject.get(), &m_base, m_mineObject.get(), &m_mine);
        root = std::make_unique<C3WayObjectPair>(nullptr, m_options);
        root->SetSideBuffers(&m_their, &m_base, &m_mine, &m_merged);
        root->SetSourcePairs(m_theirPair.get(), m_minePair.get());
        root->Run(false);
        merged.ClearScreenLines();
        root->LayoutRows(*this, 0, true);
    }

    // The merged pane with a tree of its own, as after its parse: one line range over
    // the merged lines, the root pair's object of the merged side.
    void OpenWithMergedTree(std::vector<std::wstring> their, std::vector<std::wstring> base,
                            std::vector<std::wstring> mine, const TLanguageRecord* language)
    {
        Open(std::move(their), std::move(base), std::move(mine));
        merged.SetLanguageRecord(language);
        auto* object = new CCodeObject(COK_LINE_RANGE, CPoint(0, 0),
                                       CPoint(merged.GetLineLength(merged.GetTextLineCount() - 1),
                                              merged.GetTextLineCount() - 1),
                                       0);
        merged.SetRootObject(object);
        object->ComputeHashes(merged.GetLineSource());
        root->SetObject(SIDE_MERGED, object);
    }
    ~CFakeMergeDocument() { root.reset(); }

    TCompareMode GetCompareMode() const override { return COMPARE_MODE_WHOLE_FILE_CODE; }
    int InsertScreenLines(int row, int count, CObjectPair* pair, bool) override
    {
        for (int i = 0; i < count; ++i)
            merged.InsertScreenLine(pair, 0, row + i);
        for (int i = 0; i < -count; ++i)
            merged.RemoveScreenLine(row, false);
        return row + std::max(count, 0);
    }
    bool IsPairHidden(const CObjectPair*) const override { return false; }
    void InsertDiffPair(CObjectPair*) override {}
    void RemoveDiffPairsInRange(int, int) override {}
    bool HasDiffPairs() const override { return false; }

    CObjectPair* GetRootPair() const override { return root.get(); }
    CBaseTextBufferEx* GetBuffer(int side) const override
    {
        return side == SIDE_MERGED ? const_cast<C3WayTextBuffer*>(&merged) : nullptr;
    }
    void UpdateBufferViews(ITextBufferView*, const CUpdateContext*, DWORD, CPoint, int) override {}
    int OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx*, int firstLine, int lastLine,
                      int& firstRow, int& lastRow, bool) override
    {
        int a = 0, b = 0, c = 0;
        const int delta = pair->UpdateAfterLineEdit(inserted, &m_merged, firstLine, lastLine, firstRow, lastRow, a, b, c);
        if (delta != 0)
            InsertScreenLines(pair->GetFirstRow(true), delta, pair, false);
        return delta;
    }
    int OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart, CPoint textEnd,
                     CPoint& start, CPoint& end, bool) override
    {
        int a = 0, b = 0, c = 0;
        const int delta =
            pair->UpdateAfterTextEdit(inserted, &m_merged, textStart, textEnd, start, end, a, b, c);
        if (inserted && buffer->IsInsertingIntoGap() && end.x == 0 && end.y > 0) {
            if (end.y > start.y)
                --end.y;
            end.x = buffer->GetScreenLineLength(end.y);
        }
        if (delta != 0)
            InsertScreenLines(pair->GetFirstRow(true), delta, pair, false);
        return delta;
    }
    void SetModifiedFlag(bool) override {}
    CObjectPair* GetPairByPath(const std::vector<int>&, bool) const override { return root.get(); }
    void ApplyToPairPath(int, int, int&, const std::vector<int>&, const TCodeObjectVector&) override {}
    bool GetLineStartState(const CBaseTextBufferEx*, int, int&) const override { return false; }

    C3WayTextBuffer merged{this};
    std::unique_ptr<C3WayObjectPair> root;

private:
    TCompareOptions& m_options;
    CVectorLineSource m_their, m_base, m_mine;
    CMergedBufferSource m_merged{merged};
    std::unique_ptr<CCodeObject> m_theirObject, m_baseObject, m_mineObject;
    std::unique_ptr<CObjectPair> m_theirPair, m_minePair;
};

std::vector<std::wstring> Lines(const CBaseTextBuffer& buffer)
{
    std::vector<std::wstring> out;
    for (int line = 0; line < buffer.GetTextLineCount(); ++line)
        out.emplace_back(buffer.GetLineText(line), static_cast<std::size_t>(buffer.GetLineLength(line)));
    return out;
}

// Each object on a line: depth, kind, absolute lines, name and its per-line hashes.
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
            << object->GetOuterEnd(true).y << " " << dyvex::WideToUtf8(object->GetName().StdString()) << ":";
        for (int line = 0; line < object->GetLineCount(); ++line)
            out << " " << object->GetLineHash(line, true);
        out << "\n";
        const auto& children = object->GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return out.str();
}

// The merge rows: each side's line, the merge state and the side the merged line
// comes from.
std::string Rows(const C3WayObjectPair& pair)
{
    std::ostringstream out;
    for (const auto& item : pair.GetItems())
        out << item->lines[0] << "," << item->lines[1] << "," << item->lines[2] << "," << item->lines[3] << " s"
            << item->mergeState << " from" << item->mergeSource << "\n";
    return out.str();
}

class ThreeWayTextBufferTest : public ::testing::Test {
protected:
    TCompareOptions m_options;
    CEngineLineHasher m_hasher{m_options};
    CLineHasherScope m_hasherScope{&m_hasher};
    dyvex::StrictResponder m_responder;
    CPairRowMapper m_mapper;
    ThreeWayTextBufferTest() { SetPairRowMapper(&m_mapper); }
    ~ThreeWayTextBufferTest() override { SetPairRowMapper(nullptr); }
};

// With a tree on the merged pane.
class ThreeWayEditTest : public ThreeWayTextBufferTest {
protected:
    ThreeWayEditTest()
    {
        EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt")));
        m_cpp = m_lookup.FindFileType(LANG_CPP);
    }

    // Their and mine changed rows 1-2 differently (a conflict the merged pane shows as
    // gaps), mine alone changed "e" (taken), their alone deleted "f" (a gap taken).
    void Open(CFakeMergeDocument& doc)
    {
        doc.OpenWithMergedTree({L"a", L"X1", L"X2", L"d", L"e", L"g"}, {L"a", L"b", L"c", L"d", L"e", L"f", L"g"},
                               {L"a", L"Y1", L"c", L"d", L"e2", L"f", L"g"}, m_cpp);
    }

    // The merged tree describes the merged text, every merged line shows on one row in
    // order, and the rows of the pair are the screen lines.
    void ExpectConsistent(CFakeMergeDocument& doc, const std::string& where)
    {
        SCOPED_TRACE(where);
        C3WayTextBuffer& merged = doc.merged;
        const CCodeObject* root = merged.GetRootObject();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetOuterStart(true).y, 0);
        EXPECT_EQ(root->GetOuterEnd(true).y, merged.GetTextLineCount() - 1);
        std::vector<const CCodeObject*> pending{root};
        while (!pending.empty()) {
            const CCodeObject* object = pending.back();
            pending.pop_back();
            CCodeObject fresh(COK_LINE_RANGE, object->GetOuterStart(true), object->GetOuterEnd(true), 0);
            fresh.ComputeHashes(merged.GetLineSource());
            ASSERT_EQ(object->GetLineCount(), fresh.GetLineCount());
            for (int line = 0; line < object->GetLineCount(); ++line) {
                EXPECT_EQ(object->GetLineHash(line, true), fresh.GetLineHash(line, true)) << "line " << line;
                EXPECT_EQ(object->GetLineHash(line, false), fresh.GetLineHash(line, false)) << "line " << line;
            }
            for (const CCodeObject* child : object->GetChildren())
                pending.push_back(child);
        }
        EXPECT_EQ(merged.GetScreenLineCount(), doc.root->GetItemCount());
        int next = 0;
        for (int row = 0; row < merged.GetScreenLineCount(); ++row) {
            const int line = merged.ScreenLineToTextLine(row);
            EXPECT_EQ(line, doc.root->GetItems()[static_cast<std::size_t>(row)]->lines[SIDE_MERGED])
                << "row " << row;
            if (line >= 0) {
                EXPECT_EQ(line, next++) << "row " << row;
            }
        }
        EXPECT_EQ(next, merged.GetTextLineCount());
    }

    CFakeLanguageLookup m_lookup;
    const TLanguageRecord* m_cpp = nullptr;
};

// An edit of the merged pane, on the rows of ThreeWayEditTest::Open.
struct TMergedEdit {
        const char* name;
        CPoint start;
        CPoint end; // deletions
        const wchar_t* text; // null: a deletion
        std::vector<std::wstring> lines;
        // Merge rows still open after the edit; the row that must be decided.
        int openConflicts;
        int decidedRow;
};
    // The merged pane opens as a / conflict gap / conflict gap / d / e2 (mine's) / gap
    // (their deletion of f) / g.
std::vector<TMergedEdit> MergedEdits()
{
    return {
        {"typing into a line taken from mine", {1, 4}, {}, L"!", {L"a", L"d", L"e!2", L"g"}, 2, 4},
        {"typing into a conflict gap row", {0, 1}, {}, L"Z", {L"a", L"Z", L"d", L"e2", L"g"}, 1, 1},
        // The new line takes the first conflict row below it.
        // The root of the tree stands for the whole file; it never becomes the
        // function typed into it.
        {"a function typed into plain lines of the root", {0, 0}, {}, L"void f() {} ",
         {L"void f() {} a", L"d", L"e2", L"g"}, 2, 0},
        {"a line break typed in a plain row", {1, 0}, {}, L"\n", {L"a", L"", L"d", L"e2", L"g"}, 1, 1},
        {"lines typed into the second conflict row", {0, 2}, {}, L"P\nQ\n", {L"a", L"P", L"Q", L"d", L"e2", L"g"}, 1,
         2},
        {"a line typed into the gap of a taken deletion", {0, 5}, {}, L"f\n", {L"a", L"d", L"e2", L"f", L"g"}, 2, 5},
        {"text deleted inside a taken line", {0, 4}, {1, 4}, nullptr, {L"a", L"d", L"2", L"g"}, 2, 4},
        {"a whole plain line deleted", {0, 3}, {0, 4}, nullptr, {L"a", L"e2", L"g"}, 2, -1},
        {"from a taken line over a gap into the next", {1, 4}, {1, 6}, nullptr, {L"a", L"d", L"e"}, 2, 4},
    };
}

} // namespace

TEST_F(ThreeWayTextBufferTest, ABlockCopiedIntoConflictRowsResolvesThemWithItsSide)
{
    CFakeMergeDocument doc(m_options);
    // Their and mine changed the same lines differently: rows 1 and 2 conflict and the
    // merged pane shows gaps there.
    doc.Open({L"a", L"X1", L"X2", L"d"}, {L"a", L"b", L"c", L"d"}, {L"a", L"Y1", L"c", L"d"});
    C3WayTextBuffer& merged = doc.merged;
    ASSERT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"d"}));
    ASSERT_EQ(merged.GetScreenLineCount(), 4);
    EXPECT_EQ(merged.GetLineFlags(1, false), kScreenLineConflictGap);
    EXPECT_EQ(merged.GetLineFlags(2, false), kScreenLineConflictGap);

    auto sources = [&] {
        std::vector<int> out;
        for (const auto& item : doc.root->GetItems())
            out.push_back(item->mergeState == MERGE_STATE_MERGED ? item->mergeSource : -1);
        return out;
    };
    merged.SetSide(SIDE_MINE);
    CStringArray lines;
    lines.Add(L"Y1");
    lines.Add(L"c");
    int endLine = 1;
    merged.BeginUndoGroup(1, false);
    ASSERT_TRUE(merged.InsertLineBlock(1, endLine, lines, nullptr, nullptr, TAddUndo::Yes, TEditFlag::Edit,
                                       TUpdateViews::Yes));
    merged.FlushUndoGroup();
    EXPECT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"Y1", L"c", L"d"}));
    const auto resolved = sources();
    ASSERT_EQ(resolved.size(), 4u);
    EXPECT_EQ(resolved[1], MERGE_SOURCE_MINE);
    EXPECT_EQ(resolved[2], MERGE_SOURCE_MINE);

    CPoint point;
    ASSERT_TRUE(merged.Undo(point));
    EXPECT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"d"}));
    // Another side chosen in between: the redo brings back the side the copy had.
    merged.SetSide(SIDE_THEIR);
    ASSERT_TRUE(merged.Redo(point));
    EXPECT_EQ(merged.GetResolutionSide(), SIDE_MINE);
    EXPECT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"Y1", L"c", L"d"}));
    EXPECT_EQ(sources(), resolved);
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}

TEST_F(ThreeWayTextBufferTest, ADeletionOverTwoSectionsIsRefused)
{
    CFakeMergeDocument doc(m_options);
    C3WayTextBuffer& merged = doc.merged;
    merged.InsertLine(L"void a() {}", -1, -1, false);
    merged.InsertLine(L"void b() {}", -1, -1, false);
    CObjectPair first(0, false, nullptr, 0, true, true, m_options), second(0, false, nullptr, 0, true, true, m_options);
    first.SetClaimsLines(false);
    second.SetClaimsLines(false);
    merged.ClearScreenLines();
    merged.InsertScreenLine(&first, 0, -1);
    merged.InsertScreenLine(&second, 0, -1);

    EXPECT_FALSE(merged.DeleteText(CPoint(5, 0), CPoint(5, 1), TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    EXPECT_EQ(Lines(merged), (std::vector<std::wstring>{L"void a() {}", L"void b() {}"}));
    const auto requests = m_responder.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, CString(L"Please don't delete text in more than one section."));
    merged.ClearScreenLines();
}

TEST_F(ThreeWayEditTest, AGapReadsAsAConflictOnlyOnAnOpenConflictRow)
{
    CFakeMergeDocument doc(m_options);
    Open(doc);
    C3WayTextBuffer& merged = doc.merged;
    ASSERT_EQ(merged.GetScreenLineCount(), 7);
    const struct {
        int row;
        DWORD flags;
    } cases[] = {
        {0, 0},                      // the same everywhere
        {1, kScreenLineConflictGap}, // an open conflict shows a gap on the merged pane
        {2, kScreenLineConflictGap},
        {3, 0},
        {4, kScreenLineChanged},     // mine's change taken: a line, not a gap
        {5, kScreenLineGap},         // their deletion taken: a gap, but no conflict
        {6, 0},
    };
    for (const auto& c : cases) {
        for (const bool kindOnly : {false, true}) {
            EXPECT_EQ(merged.GetLineFlags(c.row, kindOnly), c.flags) << "row " << c.row << " kind only " << kindOnly;
        }
    }
    // Decided without a line of its own, the row is a plain gap.
    doc.root->ResolveConflictRow(1, SIDE_THEIR);
    EXPECT_EQ(merged.GetLineFlags(1, false), kScreenLineGap);
    EXPECT_EQ(merged.GetLineFlags(2, false), kScreenLineConflictGap);
    EXPECT_EQ(merged.GetLineFlags(-1, false), 0u);
    EXPECT_EQ(merged.GetLineFlags(7, false), 0u);
}

TEST_F(ThreeWayEditTest, TypingAndDeletingInTheMergedPaneResolvesRowsAndUndoRedoRestoreTextAndTree)
{
    for (const TMergedEdit& e : MergedEdits()) {
        SCOPED_TRACE(e.name);
        CFakeMergeDocument doc(m_options);
        Open(doc);
        C3WayTextBuffer& merged = doc.merged;
        ExpectConsistent(doc, "opened");
        const auto linesBefore = Lines(merged);
        const std::string treeBefore = Tree(merged.GetRootObject());
        const CCodeObject* root = merged.GetRootObject();

        merged.BeginUndoGroup(e.text ? 4 : 9, false);
        CPoint end;
        ASSERT_TRUE(e.text ? merged.InsertText(e.start, e.text, end, TAddUndo::Yes, TEditFlag::Edit,
                                               TUpdateViews::Yes)
                           : merged.DeleteText(e.start, e.end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        merged.FlushUndoGroup();
        EXPECT_EQ(Lines(merged), e.lines);
        ExpectConsistent(doc, "edited");
        EXPECT_EQ(merged.GetRootObject(), root);
        EXPECT_EQ(doc.root->GetObject(SIDE_MERGED), root);
        EXPECT_EQ(root->GetKind(), COK_LINE_RANGE);
        int open = 0;
        for (const auto& item : doc.root->GetItems())
            open += item->mergeState == MERGE_STATE_CONFLICT ? 1 : 0;
        EXPECT_EQ(open, e.openConflicts);
        if (e.decidedRow >= 0) {
            const T3WayItem& item = *doc.root->GetItems()[static_cast<std::size_t>(e.decidedRow)];
            EXPECT_EQ(item.mergeState, MERGE_STATE_MERGED);
            EXPECT_EQ(item.mergeSource, MERGE_SOURCE_MERGED);
            EXPECT_NE(merged.GetLineFlags(e.decidedRow, true), kScreenLineConflictGap);
        }
        const std::string treeAfter = Tree(merged.GetRootObject());

        CPoint point;
        ASSERT_TRUE(merged.Undo(point));
        EXPECT_EQ(Lines(merged), linesBefore);
        ExpectConsistent(doc, "undone");
        EXPECT_EQ(Tree(merged.GetRootObject()), treeBefore);

        ASSERT_TRUE(merged.Redo(point));
        EXPECT_EQ(Lines(merged), e.lines);
        ExpectConsistent(doc, "redone");
        EXPECT_EQ(Tree(merged.GetRootObject()), treeAfter);
    }
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}

// The undo of a text edit in the merged pane gives back the rows' merge decisions with
// the text: an open conflict among them shows as one again, and lines given back go to
// the rows they came from, so that the redo of a join over conflict rows deletes the
// same range again.
TEST_F(ThreeWayEditTest, UndoAndRedoBringBackTheRowsOfAnEdit)
{
    std::vector<TMergedEdit> edits = MergedEdits();
    edits.push_back({"two lines joined over the conflict rows", {1, 0}, {0, 3}, nullptr, {L"ad", L"e2", L"g"}, 0, 1});
    for (const TMergedEdit& e : edits) {
        SCOPED_TRACE(e.name);
        CFakeMergeDocument doc(m_options);
        Open(doc);
        C3WayTextBuffer& merged = doc.merged;
        const std::string rowsBefore = Rows(*doc.root);
        merged.BeginUndoGroup(e.text ? 4 : 9, false);
        CPoint end;
        ASSERT_TRUE(e.text ? merged.InsertText(e.start, e.text, end, TAddUndo::Yes, TEditFlag::Edit,
                                               TUpdateViews::Yes)
                           : merged.DeleteText(e.start, e.end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
        merged.FlushUndoGroup();
        const std::string rowsAfter = Rows(*doc.root);
        CPoint point;
        ASSERT_TRUE(merged.Undo(point));
        EXPECT_EQ(Rows(*doc.root), rowsBefore);
        ExpectConsistent(doc, "undone");
        ASSERT_TRUE(merged.Redo(point));
        EXPECT_EQ(Lines(merged), e.lines);
        EXPECT_EQ(Rows(*doc.root), rowsAfter);
        ExpectConsistent(doc, "redone");
        // A second round starts from the rows the first one gave back.
        ASSERT_TRUE(merged.Undo(point));
        EXPECT_EQ(Rows(*doc.root), rowsBefore);
    }
}

TEST_F(ThreeWayEditTest, OneUndoGivesBackTheRowsOfSeveralEditsOfAGroup)
{
    CFakeMergeDocument doc(m_options);
    Open(doc);
    C3WayTextBuffer& merged = doc.merged;
    const std::string rowsBefore = Rows(*doc.root);
    const auto linesBefore = Lines(merged);
    // Both conflict gap rows typed into within one command.
    merged.BeginUndoGroup(4, false);
    CPoint end;
    ASSERT_TRUE(merged.InsertText({0, 1}, L"Z", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    ASSERT_TRUE(merged.InsertText({0, 2}, L"W", end, TAddUndo::Yes, TEditFlag::Edit, TUpdateViews::Yes));
    merged.FlushUndoGroup();
    ASSERT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"Z", L"W", L"d", L"e2", L"g"}));
    const std::string rowsAfter = Rows(*doc.root);
    ASSERT_NE(rowsAfter, rowsBefore);

    CPoint point;
    ASSERT_TRUE(merged.Undo(point));
    EXPECT_EQ(Lines(merged), linesBefore);
    EXPECT_EQ(Rows(*doc.root), rowsBefore);
    ExpectConsistent(doc, "undone");
    EXPECT_EQ(merged.GetLineFlags(1, false), kScreenLineConflictGap);
    EXPECT_EQ(merged.GetLineFlags(2, false), kScreenLineConflictGap);
    ASSERT_TRUE(merged.Redo(point));
    EXPECT_EQ(Lines(merged), (std::vector<std::wstring>{L"a", L"Z", L"W", L"d", L"e2", L"g"}));
    EXPECT_EQ(Rows(*doc.root), rowsAfter);
    ExpectConsistent(doc, "redone");
    EXPECT_TRUE(m_responder.Empty()) << dyvex::WideToUtf8(m_responder.Describe().StdString());
}
