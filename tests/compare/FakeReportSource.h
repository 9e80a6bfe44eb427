// A two-way compare as the report writer reads it: two files loaded into the compare
// buffers by the real loader, compared by the engine (text-oriented, or code-oriented
// over the sections the parser finds), laid out into screen lines, and the list of
// pairs with differences that the layout registers.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "compare/LaidOutRows.h"
#include "compare/ReportSource.h"
#include "diff/EngineLineHasher.h"
#include "diff/MergeDocument.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"
#include "diff/TextBufferLineSource.h"
#include "parse/LanguageRecord.h"
#include "text/TextBufferServices.h"
#include "text/code/CodeTextBuffer.h"

// Open builds the pair tree and hands this object to LayoutRows, which reports back through the
// merge-document methods: InsertScreenLines stores the rows and InsertDiffPair fills the pair
// list. The report-source methods then answer from that list, the tree and the buffers. The layout
// flag decides whether rows go to the buffers or to the runs, so it must be set before Open.
// Another Open drops the earlier tree, and pair pointers taken from it are then dangling.
class CFakeReportSource : public IReportSource, public IBufferDocument, public IMergeDocument {
public:
    CFakeReportSource()
    {
        // Side numbers are those GetBuffer takes: 0 for left, 1 for right.
        right.SetSideIndex(1);
        SetPairRowMapper(&m_mapper);
    }
    ~CFakeReportSource()
    {
        // Members are destroyed in reverse order of declaration, so without this the line sources
        // and the mapper would go before the tree that was given the sources.
        root.reset();
        // The registered pointer is to a member, so it must not outlive this object.
        SetPairRowMapper(nullptr);
    }

    // Loads and compares; a null language compares text-oriented. False when a file
    // does not load.
    bool Open(const CString& leftPath, const CString& rightPath, const TLanguageRecord* language)
    {
        // The list holds bare pointers into the tree, so both are emptied together; a failed load
        // then leaves no root and no pairs.
        root.reset();
        m_pairs.clear();
        laidOutRows.Clear();
        leftName = leftPath;
        rightName = rightPath;
        m_bCodeOriented = language != nullptr;
        for (CCodeTextBuffer* buffer : {&left, &right}) {
            if (!buffer->LoadFromFile(buffer == &left ? leftPath : rightPath, kLineEndAuto))
                return false;
            // The language is set before the parse, which also runs for a text compare, with a
            // null record.
            buffer->SetLanguageRecord(language);
            if (!buffer->ParseCodeStructure())
                return false;
            // The layout inserts its rows from 0, so screen lines already in the buffer would be
            // left mixed with them.
            buffer->ClearScreenLines();
        }
        const int languageId = language ? language->languageId : 0;
        root = std::make_unique<CObjectPair>(languageId, true, nullptr, 0, true, true, options);
        root->SetObjectsAndSources(left.GetRootObject(), &m_sources[0], right.GetRootObject(), &m_sources[1]);
        root->SetFirstRow(0, false);
        CObjectMatchEngine engine(languageId, &m_sources[0], &m_sources[1], root.get(), 0, true, options);
        // Matching works on the root pair, so it comes before the root's own run, and the layout
        // comes last because it places the result in rows.
        engine.Run(false);
        root->Run(m_bCodeOriented);
        root->LayoutRows(*this, 0, true);
        return true;
    }

    // IReportSource
    CObjectPair* GetRootPair() const override { return root.get(); }
    bool HasDiffPairs() const override { return !m_pairs.empty(); }
    int GetDiffPairCount() const override { return static_cast<int>(m_pairs.size()); }
    CObjectPair* GetDiffPair(int index) const override
    {
        return index >= 0 && index < GetDiffPairCount() ? m_pairs[static_cast<std::size_t>(index)] : nullptr;
    }
    bool GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const override
    {
        if (pairIndex < 0 || blockIndex < 0 || m_pairs.empty())
            return false;
        int leftRow = 0, leftCount = 0, rightRow = 0, rightCount = 0;
        GetDiffPair(pairIndex)->GetBlockRows(blockIndex, leftRow, leftCount, rightRow, rightCount);
        firstRow = leftRow;
        // The block is as tall as its longer side: 2 left lines against 3 right ones from row 5
        // end at row 7.
        lastRow = firstRow + std::max(leftCount, rightCount) - 1;
        return true;
    }
    bool NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const override
    {
        int p = pairIndex, k = blockIndex;
        while (p >= 0 && p < GetDiffPairCount()) {
            // The search starts after the given block, so -1 starts at the pair's first. From
            // block 1 of a pair with 2 blocks, k becomes 2, and the search goes on at block 0 of
            // the next pair.
            if (++k >= m_pairs[static_cast<std::size_t>(p)]->GetBlockCount()) {
                ++p;
                k = -1;
                continue;
            }
            if (!m_pairs[static_cast<std::size_t>(p)]->IsBlockResolved(k)) {
                nextPair = p;
                nextBlock = k;
                return true;
            }
        }
        return false;
    }
    CCodeTextBuffer* GetBuffer(int side) const override
    {
        return side == 0 ? const_cast<CCodeTextBuffer*>(&left) : side == 1 ? const_cast<CCodeTextBuffer*>(&right) : nullptr;
    }
    bool IsCodeOriented() const override { return m_bCodeOriented; }
    CString GetLeftFileName() const override { return leftName; }
    CString GetRightFileName() const override { return rightName; }
    int GetMaxLineLength(int side) const override
    {
        const CCodeTextBuffer& buffer = side == 0 ? left : right;
        const bool runs = layOutWithoutScreenLines;
        int longest = 0;
        for (int row = 0; row < (runs ? laidOutRows.GetRowCount() : buffer.GetScreenLineCount()); ++row) {
            CObjectPair* owner = runs ? laidOutRows.GetOwner(row) : nullptr;
            // The owning pair turns a row of the runs into a line; a row without an owner gives
            // -1.
            const int line = runs ? (owner ? owner->RowToLine(side, row) : -1) : buffer.ScreenLineToTextLine(row);
            LPCWSTR chars = buffer.GetLineText(line);
            int column = 0;
            // Width is counted in columns: with a tab size of 4, a tab at column 5 adds 3 and ends
            // at 8.
            for (int i = 0; i < buffer.GetLineLength(line); ++i)
                column += chars[i] == L'\t' ? tabSize - column % tabSize : 1;
            longest = std::max(longest, column);
        }
        return longest;
    }
    int GetStatusValue(int pane) const override
    {
        if (pane != 311)
            return 0;
        int blocks = 0;
        // Resolved blocks are counted too, as resolving only sets a flag.
        for (const CObjectPair* pair : m_pairs)
            blocks += pair->GetBlockCount();
        return blocks;
    }

    // IMergeDocument
    TCompareMode GetCompareMode() const override
    {
        return m_bCodeOriented ? COMPARE_MODE_WHOLE_FILE_CODE : COMPARE_MODE_WHOLE_FILE_TEXT;
    }
    const CLaidOutRows* GetLaidOutRows() const override { return layOutWithoutScreenLines ? &laidOutRows : nullptr; }
    int InsertScreenLines(int row, int count, CObjectPair* pair, bool shift) override
    {
        // Laid out without screen lines, the rows go to the runs as the unattended run's
        // document keeps them.
        if (!layOutWithoutScreenLines || !laidOutRows.Append(row, count, pair)) {
            // Both buffers get the same change, which keeps their row counts equal.
            for (CCodeTextBuffer* buffer : {&left, &right}) {
                for (int i = 0; i < count; ++i)
                    buffer->InsertScreenLine(pair, 0, row + i);
                // A negative count removes rows, at the same index each time because later rows
                // move up: -2 at row 5 takes out rows 5 and 6.
                for (int i = 0; i < -count; ++i)
                    buffer->RemoveScreenLine(row, false);
            }
        }
        if (shift && pair)
            pair->ShiftFollowingSiblings(count);
        // The result is the row after the inserted ones, 8 for 3 rows at 5; after a removal it is
        // the given row.
        return row + std::max(count, 0);
    }
    bool IsPairHidden(const CObjectPair*) const override { return false; }
    void InsertDiffPair(CObjectPair* pair) override
    {
        // Registering a pair twice leaves a single entry.
        if (std::find(m_pairs.begin(), m_pairs.end(), pair) != m_pairs.end())
            return;
        // The list stays sorted by first row, so a pair starting at 3 goes between those at 1 and
        // 4.
        auto at = std::upper_bound(m_pairs.begin(), m_pairs.end(), pair, [](CObjectPair* a, CObjectPair* b) {
            return a->GetFirstRow(true) < b->GetFirstRow(true);
        });
        m_pairs.insert(at, pair);
    }
    void RemoveDiffPairsInRange(int firstRow, int lastRow) override
    {
        std::erase_if(m_pairs, [&](CObjectPair* pair) {
            // Any overlap counts, ends included: the range 4 to 6 drops a pair on rows 2 to 4 but
            // keeps one starting at 7. The pairs themselves stay in the tree.
            return pair->GetFirstRow(true) <= lastRow && pair->GetLastRow(true) >= firstRow;
        });
    }

    // IBufferDocument: the report reads a finished compare; nothing here is edited.
    void UpdateBufferViews(ITextBufferView*, const CUpdateContext*, DWORD, CPoint, int) override {}
    int OnLinesEdited(bool, CObjectPair*, CBaseTextBufferEx*, int, int, int&, int&, bool) override { return 0; }
    int OnTextEdited(bool, CObjectPair*, CBaseTextBufferEx*, CPoint, CPoint, CPoint&, CPoint&, bool) override
    {
        return 0;
    }
    void SetModifiedFlag(bool) override {}
    CObjectPair* GetPairByPath(const std::vector<int>&, bool) const override { return nullptr; }
    void ApplyToPairPath(int, int, int&, const std::vector<int>&, const TCodeObjectVector&) override {}
    bool GetLineStartState(const CBaseTextBufferEx*, int, int&) const override { return false; }

    // Marks a block resolved, as the user's "resolved" mark does.
    void ResolveBlock(int pairIndex, int blockIndex)
    {
        // The flag is written straight into the pair without a new layout, so the rows and the
        // list stay as they were; a later Open builds new blocks without it.
        auto& blocks = const_cast<std::vector<TDiffBlock>&>(GetDiffPair(pairIndex)->GetBlocks());
        blocks[static_cast<std::size_t>(blockIndex)].resolved = 1;
    }

    TCompareOptions options;
    // The hasher takes the options and the scope takes the hasher, so this order of declaration
    // matters.
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
    CCodeTextBuffer left{this}, right{this};
    std::unique_ptr<CObjectPair> root;
    CString leftName, rightName;
    int tabSize = 4;
    // Whether the layout keeps the rows as runs, without the buffers' screen lines.
    bool layOutWithoutScreenLines = false;
    CLaidOutRows laidOutRows;

private:
    bool m_bCodeOriented = false;
    // Not owned; root owns the tree these point into.
    std::vector<CObjectPair*> m_pairs;
    CTextBufferLineSource m_sources[2]{CTextBufferLineSource(left), CTextBufferLineSource(right)};
    CPairRowMapper m_mapper;
};
