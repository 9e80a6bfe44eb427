/*
 * Drives the undo and redo stack of a text buffer through edits and checks the text, group ids,
 * depth and modified flag that result. Most tests type or erase, then step back and forth with
 * Undo and Redo; the last two open a group by hand and add records without editing text. A
 * subclass of the buffer sets the saved position and the group limit directly, so saving and
 * overflow can be tested without a file or a thousand edits.
 */
#include "text/Undo.h"

#include <gtest/gtest.h>

#include "text/TextBufferTestSupport.h"

namespace {

using dyvex::test::PlainTextBuffer;
using dyvex::test::RecordingView;
using Lines = std::vector<std::wstring>;

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        buffer.InitNew(1);
        buffer.SetView(&view);
    }
    PlainTextBuffer buffer;
    RecordingView view;
    CPoint point;
};

TEST_F(UndoTest, TypedCharactersJoinOneGroup)
{
    for (int i = 0; i < 3; ++i) {
        // The cursor is put where the next character goes, which is also where the previous one
        // ended. The three calls then count as one group, so a single undo empties the line.
        view.cursor = CPoint(i, 0);
        buffer.Type(CPoint(i, 0), std::wstring(1, static_cast<wchar_t>(L'a' + i)).c_str(), true);
    }
    EXPECT_EQ(buffer.Lines(), (Lines{L"abc"}));
    EXPECT_EQ(buffer.GetUndoCount(), 1);
    ASSERT_TRUE(buffer.Undo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L""}));
    EXPECT_FALSE(buffer.CanUndo());
    ASSERT_TRUE(buffer.Redo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L"abc"}));
    EXPECT_EQ(point, CPoint(3, 0));
}

TEST_F(UndoTest, OrderAcrossGroupsAndIds)
{
    EXPECT_EQ(buffer.GetUndoGroupId(), 0);
    EXPECT_EQ(buffer.GetRedoGroupId(), 0);
    buffer.Type(CPoint(0, 0), L"one");
    const int first = buffer.GetUndoGroupId();
    buffer.Type(CPoint(3, 0), L"\ntwo");
    const int second = buffer.GetUndoGroupId();
    EXPECT_EQ(second, first + 1);
    // Points are column, then line: this removes "ne", the line break and "tw", leaving "o" + "o"
    // = "oo".
    buffer.Erase(CPoint(1, 0), CPoint(2, 1));
    EXPECT_EQ(buffer.Lines(), (Lines{L"oo"}));

    ASSERT_TRUE(buffer.Undo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L"one", L"two"}));
    EXPECT_EQ(buffer.GetUndoGroupId(), second);
    ASSERT_TRUE(buffer.Undo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L"one"}));
    // A group keeps its id when it moves to the redo side, so the id seen before the undo is found
    // again here.
    EXPECT_EQ(buffer.GetRedoGroupId(), second);
    ASSERT_TRUE(buffer.Redo(point));
    ASSERT_TRUE(buffer.Redo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L"oo"}));

    // A one-character deletion comes back as exactly that character.
    buffer.Erase(CPoint(0, 0), CPoint(1, 0));
    ASSERT_TRUE(buffer.Undo(point));
    EXPECT_EQ(buffer.Lines(), (Lines{L"oo"}));

    // A new edit after an undo drops the undone group.
    ASSERT_TRUE(buffer.Undo(point));
    EXPECT_TRUE(buffer.CanRedo());
    buffer.Type(CPoint(0, 0), L"x");
    EXPECT_FALSE(buffer.CanRedo());
}

class SavedBuffer : public PlainTextBuffer {
public:
    void MarkSavedHere()
    {
        // Stands in for a save: the current undo depth becomes the one at which the buffer reads
        // as unmodified.
        m_nSavedUndoPosition = m_nUndoPosition;
        SetModified(false);
    }
    void SetLimit(int limit) { m_nUndoLimit = limit; }
};

TEST(UndoSavedPosition, SaveEditUndoAndSaveUndoRedo)
{
    SavedBuffer buffer;
    buffer.InitNew(1);
    CPoint point;
    buffer.Type(CPoint(0, 0), L"a");
    buffer.MarkSavedHere();
    buffer.Type(CPoint(1, 0), L"b");
    EXPECT_TRUE(buffer.IsModified());
    // The saved depth is 1. The undos go from depth 2 to 1 (unmodified) and to 0 (modified); the
    // redo returns to 1.
    buffer.Undo(point);
    EXPECT_FALSE(buffer.IsModified());
    buffer.Undo(point);
    EXPECT_TRUE(buffer.IsModified());
    buffer.Redo(point);
    EXPECT_FALSE(buffer.IsModified());
}

// Discarding the redo groups that held the saved state: no position is saved any more,
// so returning to the same depth must not read as saved.
TEST(UndoSavedPosition, DiscardedRedoGroupsTakeTheSavedStateWithThem)
{
    SavedBuffer buffer;
    buffer.InitNew(1);
    CPoint point;
    buffer.Type(CPoint(0, 0), L"a");
    buffer.Type(CPoint(1, 0), L"b");
    buffer.MarkSavedHere(); // the file holds "ab"
    buffer.Undo(point);
    buffer.Type(CPoint(1, 0), L"c"); // "ac" at the saved depth
    EXPECT_EQ(buffer.GetUndoPosition(), 2);
    EXPECT_EQ(buffer.GetSavedUndoPosition(), -1);
    EXPECT_TRUE(buffer.IsModified());
    // Undo and redo return to depth 2, the old saved depth, but the text there is now "ac".
    buffer.Undo(point);
    buffer.Redo(point);
    EXPECT_TRUE(buffer.IsModified());
}

TEST(UndoSavedPosition, DroppingTheOldestGroupMovesTheSavedPosition)
{
    SavedBuffer buffer;
    buffer.InitNew(1);
    buffer.SetLimit(4); // three groups at most after a flush
    CPoint point;
    buffer.Type(CPoint(0, 0), L"a");
    buffer.Type(CPoint(1, 0), L"b");
    buffer.MarkSavedHere(); // after two groups
    buffer.Type(CPoint(2, 0), L"c");
    // Ids rise by one per group, so with three groups the newest id minus 2 belongs to "a".
    const int oldest = buffer.GetUndoGroupId() - 2;
    buffer.Type(CPoint(3, 0), L"d"); // drops the oldest
    EXPECT_EQ(buffer.GetUndoCount(), 3);
    EXPECT_EQ(buffer.GetSavedUndoPosition(), 1);
    // With "a" dropped, depth 3 holds b, c and d. Two undos reach depth 1, the shifted saved
    // position.
    buffer.Undo(point);
    buffer.Undo(point);
    EXPECT_EQ(buffer.Lines(), (Lines{L"ab"}));
    EXPECT_FALSE(buffer.IsModified());
    buffer.Undo(point);
    EXPECT_FALSE(buffer.CanUndo());
    // The group just undone is "b"; the dropped one can't come back through redo.
    EXPECT_NE(buffer.GetRedoGroupId(), oldest);
    EXPECT_TRUE(buffer.IsModified());
}

TEST(UndoLimit, StackStaysBelowTheLimit)
{
    PlainTextBuffer buffer;
    buffer.InitNew(1);
    buffer.Type(CPoint(0, 0), L"x");
    CPoint point;
    buffer.Undo(point);
    const int firstId = buffer.GetRedoGroupId();
    buffer.Redo(point);
    // One group exists already, so 1022 more make 1023. The next edit pushes out the oldest, and
    // the count stays the same.
    for (int i = 1; i < 1023; ++i)
        buffer.Type(CPoint(0, 0), L"x");
    EXPECT_EQ(buffer.GetUndoCount(), 1023);
    buffer.Type(CPoint(0, 0), L"x");
    EXPECT_EQ(buffer.GetUndoCount(), 1023);
    while (buffer.CanUndo())
        buffer.Undo(point);
    // With everything undone, the next redo is the oldest group still kept: the second one typed.
    EXPECT_EQ(buffer.GetRedoGroupId(), firstId + 1);
}

TEST(UndoGroup, DiscardLeavesNoRecord)
{
    PlainTextBuffer buffer;
    buffer.InitNew(1);
    buffer.BeginUndoGroup(1, false);
    buffer.AddUndoEdit(1, CPoint(0, 0), CPoint(1, 0), L"x");
    buffer.DiscardUndoGroup();
    EXPECT_EQ(buffer.GetOpenUndoGroup(), nullptr);
    // No group is open after the discard, so this flush must add nothing to the stack.
    buffer.FlushUndoGroup();
    EXPECT_EQ(buffer.GetUndoCount(), 0);
}

TEST(UndoRecords, KindsTypesAndRowInfo)
{
    PlainTextBuffer buffer;
    buffer.InitNew(1);
    buffer.BeginUndoGroup(13, false);
    CStringArray lines;
    lines.Add(L"l1");
    lines.Add(L"l2");
    buffer.AddUndoMerge(2, 4, 5, lines, nullptr, nullptr);
    // The row info lands on the record added just before. The flag 1 is stored as 1 and the flag 0
    // as 2, and the queries below read these as true and false.
    buffer.AddUndoRowInfo(1, 0, {0, 2}, {0, 3});
    auto* record = dynamic_cast<CUndoMerge*>(buffer.GetOpenUndoGroup()->GetLastRecord());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), 2);
    EXPECT_EQ(record->m_nKind, CUndoObject::kDeletion);
    EXPECT_EQ(record->m_lines.GetSize(), 2);
    EXPECT_EQ(record->m_exactHashes, nullptr);
    EXPECT_EQ(record->m_nThisSideRemoved, 1);
    EXPECT_EQ(record->m_nOtherSideMissing, 2);
    EXPECT_EQ(record->m_fullPath, (std::vector<int>{0, 3}));
    buffer.SetRecordBeingApplied(record);
    EXPECT_TRUE(buffer.IsUndoingSectionRemoval());
    EXPECT_FALSE(buffer.IsUndoingWithOtherSideMissing());
    // Cleared before the discard, so that the buffer does not go on pointing at a record of a
    // discarded group.
    buffer.SetRecordBeingApplied(nullptr);
    buffer.DiscardUndoGroup();
}

} // namespace
