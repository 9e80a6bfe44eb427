// The merged pane of a three-way merge: blocks copied in mark the conflict rows they
// fill as resolved with the side they came from, also when undone and redone; a
// deletion over two sections is refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diff/3WayObjectPair.h"
#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "diff/TextBufferLineSource.h"
#include "diff/FakeMatchEngine.h"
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
    int OnTextEdited(bool, CObjectPair*, CBaseTextBufferEx*, CPoint, CPoint, CPoint&, CPoint&, bool) override
    {
        return 0;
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
