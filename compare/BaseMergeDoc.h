// CBaseMergeDoc: the common base of the compare documents. It owns the side buffers,
// knows the views of the sides and the frame, keeps the compare mode, the list of pairs
// with differences (leaf pairs that are not identical, ordered by first row), the
// current diff block and the state of diff-block navigation.
//
// A diff block is addressed by (pair index, block index): the pair's index in the list
// of pairs with differences and the block's index within that pair; -1, -1 is none.
//
// User-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "compare/CompareFrameServices.h"
#include "compare/MergeView.h"
#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"
#include "platform/base/Document.h"
#include "text/code/BaseTextBufferEx.h"
#include "text/code/BufferDocument.h"

struct TLanguageRecord;

// An overview-bar mark made of a change span (two-way and three-way variants).
TOverviewMark MakeChangeMark(const TMergeBlock& span, bool bThreeWay);

class CBaseMergeDoc : public CDocument, public IMergeDocument, public IBufferDocument {
public:
    CBaseMergeDoc();
    ~CBaseMergeDoc() override;

    // --- Frame, buffers and views ----------------------------------------------------
    // The frame attaches itself once it exists and detaches (null) before it goes; the
    // document never outlives a frame it still points to.
    void SetFrame(ICompareFrameServices* frame) { m_pFrame = frame; }
    ICompareFrameServices* GetFrame() const { return m_pFrame; }
    CBaseTextBufferEx* GetBuffer(int index) const override;
    int GetBufferCount() const { return static_cast<int>(m_buffers.size()); }
    // Views by side; null entries where a side has no view. Called once by the frame.
    void SetViews(IMergeView* v0, IMergeView* v1, IMergeView* v2, IMergeView* v3);
    IMergeView* GetView(int side) const { return side >= 0 && side < 4 ? m_pViews[side] : nullptr; }
    int GetViewCount() const { return m_nViewCount; }
    // The frame's active view when it is one of this document's, else the view of side 0.
    IMergeView* GetActiveMergeView() const;

    // --- Compare mode ----------------------------------------------------------------
    TCompareMode GetCompareMode() const override { return m_nCompareMode; }
    void SetCompareMode(TCompareMode mode) { m_nCompareMode = mode; }
    void SaveCompareMode() { m_nSavedCompareMode = m_nCompareMode; }
    TCompareMode GetSavedCompareMode() const { return m_nSavedCompareMode; }
    const TLanguageRecord* GetLanguageRecord() const { return m_pLanguage; }
    void SetLanguageRecord(const TLanguageRecord* record) { m_pLanguage = record; }
    bool IsCodeOriented() const { return m_bCodeOriented; }
    void SetCodeOriented(bool codeOriented) { m_bCodeOriented = codeOriented; }

    // --- Pairs with differences and blocks ---------------------------------------------
    void GetCurrentBlock(int& pairIndex, int& blockIndex) const;
    bool HasCurrentBlock() const { return m_nCurrentPair >= 0 && m_nCurrentBlock >= 0; }
    bool HasDiffPairs() const override { return !m_diffPairs.empty(); }
    int GetDiffPairCount() const { return static_cast<int>(m_diffPairs.size()); }
    CObjectPair* GetDiffPair(int index) const;
    const std::vector<CObjectPair*>& GetDiffPairs() const { return m_diffPairs; }
    // The block's absolute first row and last row (over the taller side); false for a
    // block that is not there.
    bool GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const;
    // -1 row before the block, 0 inside, 1 after; 2 for a block that is not there.
    int CompareRowToBlockAt(int row, int pairIndex, int blockIndex) const;
    int CompareWithCurrentBlock(int row, bool checkView, const IMergeView* view) const;
    // True with the block holding the row; false with the first block after it (-1, -1
    // when none follows).
    bool FindBlockAtRow(int row, int& pairIndex, int& blockIndex);
    void SetCurrentBlock(int pairIndex, int blockIndex, bool show, bool updateState);
    // Removes every listed pair whose rows overlap the range; the list size after it.
    int RemoveDiffPairsInRangeCount(int firstRow, int lastRow);
    void RemoveDiffPairsInRange(int firstRow, int lastRow) override { RemoveDiffPairsInRangeCount(firstRow, lastRow); }
    void InsertDiffPair(CObjectPair* pair) override;
    // The number of blocks (blocksOnly) or of change spans, the spans rebuilt.
    int CountChanges(bool blocksOnly);
    int GetChangeCount() const { return m_nChangeCount; }
    const std::vector<TMergeBlock>& GetChangeSpans() const { return m_changeSpans; }
    bool GetChangeMark(int spanIndex, TOverviewMark& mark) const;
    // The next block after the given one, in list order, that is not resolved.
    bool NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const;

    // Diffmark ids on listed pairs and their blocks.
    void SetBlockDiffmarkId(int pairIndex, int blockIndex, int id);
    int GetBlockDiffmarkId(int pairIndex, int blockIndex, bool inherit) const;
    void ClearBlockDiffmark(int pairIndex, int blockIndex);
    int GetPairDiffmarkId(int pairIndex, bool inherit) const;
    void ClearPairDiffmark(int pairIndex);

    // --- Views -------------------------------------------------------------------------
    void InvalidateOtherViewsFrom(const IMergeView* view, int line);
    void InvalidateLinesInViews(int firstRow, int lastRow);
    void InvalidateVisibleLinesInViews();
    // The pair's first row (a section's first body row in the active view's side) shown
    // in the view of that index.
    virtual void ShowPair(CObjectPair* pair, int viewIndex);
    // A section picked in the function view: a differing one becomes the current block
    // when gotoDiff asks for it (and it has one), otherwise it is shown in viewIndex's pane.
    void ActivatePair(CObjectPair* pair, int viewIndex, bool gotoDiff);

    // --- Navigation --------------------------------------------------------------------
    void UpdateNavigationState(bool updatePrevious, bool updateNext, CPoint position, bool promptPrevious,
                               bool promptNext, bool conflictWording);
    void ResetNavigationState(bool promptPrevious = false, bool promptNext = false, bool conflictWording = false);
    bool CanGoPrevious();
    bool CanGoNext();
    bool HasNextBlockAtRow(int row);
    bool HasPreviousBlockAtRow(int row);
    virtual void GoToNextDiff() = 0;
    virtual void GoToPrevDiff() = 0;

    // --- Document operations -------------------------------------------------------------
    virtual void ClearCompareResult() = 0;
    virtual void SetSharedWrap(bool shared) {}
    // The screen lines of every side grow (delta > 0) or shrink at the row.
    virtual void Relayout(int firstRow, int delta, CObjectPair* pair, bool shift) = 0;
    int InsertScreenLines(int row, int count, CObjectPair* pair, bool shift) override;
    bool IsPairHidden(const CObjectPair* pair) const override { return false; }
    BOOL OnNewDocument() override;

    // IBufferDocument
    void SetModifiedFlag(bool modified) override { CDocument::SetModifiedFlag(modified ? TRUE : FALSE); }
    using CDocument::SetModifiedFlag;

protected:
    virtual bool IsThreeWay() const { return false; }
    // The blocks a listed pair contributes to the count.
    virtual int CountPairChanges(const CObjectPair* pair) const { return pair->GetBlockCount(); }
    // The caret the navigation starts from.
    virtual CPoint GetNavigationCaret() const;
    void ShowNavigationPrompt(bool previous, bool conflictWording);
    // The block before (p, k) in list order; false before the first.
    bool StepBack(int& pairIndex, int& blockIndex) const;
    bool StepForward(int& pairIndex, int& blockIndex) const;
    bool IsBlockResolvedAt(int pairIndex, int blockIndex) const;

    ICompareFrameServices* m_pFrame = nullptr;
    std::vector<std::unique_ptr<CBaseTextBufferEx>> m_buffers;
    IMergeView* m_pViews[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_nViewCount = 0;
    const TLanguageRecord* m_pLanguage = nullptr;
    bool m_bCodeOriented = false;
    TCompareMode m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    TCompareMode m_nSavedCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    int m_nCurrentPair = -1;
    int m_nCurrentBlock = -1;
    std::vector<CObjectPair*> m_diffPairs; // not owned: the root pair owns the tree
    std::vector<TMergeBlock> m_changeSpans;
    int m_nChangeCount = -1;
    bool m_bHasPrevious = false;
    bool m_bHasNext = false;
    CPoint m_navigationPosition{-1, -1};
};
