/*
 * Compares two small text buffers through line sources laid over them and checks the links this
 * leaves behind. Running the pair and resetting its rows makes each left line name the pair as its
 * owner, and a row mapper then turns a buffer's text line into a row on screen. Deleting the pair
 * must undo the ownership.
 */
#include <gtest/gtest.h>

#include <memory>

#include "diff/EngineLineHasher.h"
#include "diff/ObjectPair.h"
#include "diff/TextBufferLineSource.h"
#include "parse/CodeObject.h"

namespace {

void Fill(CBaseTextBuffer& buffer, const std::vector<std::wstring>& lines)
{
    buffer.FreeAll(true);
    for (const std::wstring& l : lines)
        buffer.InsertLine(l.c_str(), -1, -1, false);
}

TEST(TextBufferLineSourceTest, PairsOwnBufferLinesAndAnswerTheirRowQuestions)
{
    TCompareOptions options;
    CEngineLineHasher hasher(options);
    CLineHasherScope hasherScope(&hasher);
    CBaseTextBuffer leftBuffer, rightBuffer;
    Fill(leftBuffer, {L"a", L"b", L"c"});
    Fill(rightBuffer, {L"a", L"c"});
    rightBuffer.SetSideIndex(1);
    CTextBufferLineSource left(leftBuffer), right(rightBuffer);
    ASSERT_EQ(left.GetTextLineCount(true), 3);
    EXPECT_STREQ(left.GetLineText(1), L"b");
    // A line number past the end reads as an empty string.
    EXPECT_STREQ(left.GetLineText(7), L"");

    CCodeObject leftObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 2), 0);
    CCodeObject rightObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 1), 0);
    auto root = std::make_unique<CObjectPair>(0, false, nullptr, 0, true, true, options);
    root->SetObjectsAndSources(&leftObject, &left, &rightObject, &right);
    root->Run(false);
    root->ResetRows();
    ASSERT_EQ(root->GetItemCount(), 3);
    for (int line = 0; line < 3; ++line)
        EXPECT_EQ(leftBuffer.GetLineOwner(line), root.get());

    CPairRowMapper mapper;
    SetPairRowMapper(&mapper);
    EXPECT_EQ(leftBuffer.TextLineToScreenLine(2), 2);
    EXPECT_EQ(rightBuffer.TextLineToScreenLine(1), 2);
    EXPECT_EQ(rightBuffer.TextLineToScreenLine(0), 0);

    root.reset();
    // No line names the deleted pair: the buffer's own mapping finds no owner.
    EXPECT_EQ(leftBuffer.GetLineOwner(1), nullptr);
    EXPECT_EQ(rightBuffer.TextLineToScreenLine(1), -1);
    // The mapper is a local variable, so it is uninstalled before it goes out of scope.
    SetPairRowMapper(nullptr);
}

} // namespace
