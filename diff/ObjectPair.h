// A node of the compare tree: a section of the left file paired with the corresponding
// section of the right file (either may be missing), the child pairs of the sections
// nested inside, and for a leaf the rows and blocks the compare views show.
//
// A leaf claims the text lines of its objects in the side buffers so that a text line
// leads to its pair; a pair that dies gives back every line still recorded as its own,
// so no line is left naming a freed pair. Temporary pairs made only to score two ranges
// never claim.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "diff/BaseMatchEngine.h"
#include "diff/LineHash.h"
#include "diff/SequenceDiff.h"
#include "parse/Token.h"
#include "platform/base/Geometry.h"

class CCodeObject;
class IMergeDocument;

typedef TSequenceDiff<DWORD> TSequenceDiffHashes;

// A span of rows for the compare documents' copy and merge operations.
const int SPAN_CHANGED = 0;
const int SPAN_LEFT_ONLY = 1;
const int SPAN_NORMALISED = 2;
const int SPAN_RIGHT_ONLY = 3;

struct TMergeBlock {
    int leftStart = 0;  // absolute row
    int rightStart = 0; // the same row
    int leftCount = 0;
    int rightCount = 0;
    int diffmarkId = -1;
    int resolved = 0;
    int kind = SPAN_CHANGED;

    // The span as seen copying the other way.
    void SwapSides();
    bool operator==(const TMergeBlock&) const = default;
};

typedef UINT TPairStatus;
const TPairStatus PAIR_STATUS_NONE = 0;          // not computed
const TPairStatus PAIR_STATUS_IDENTICAL = 0x200000;
const TPairStatus PAIR_STATUS_ONE_SIDE = 0x400000;
const TPairStatus PAIR_STATUS_CHANGED = 0x4000000;

class CObjectPair : public CBaseMatchEngine {
public:
    CObjectPair(int language, bool bInLineCompare, CObjectPair* pParent, int linePercent, bool bUseGlobalThresholds,
                bool bRefine, TCompareOptions& options);
    // Deletes the whole subtree, however deep, without recursing.
    ~CObjectPair() override;

    void SetObjects(CCodeObject* pLeft, CCodeObject* pRight);
    void SetLineSources(ILineSource* pLeft, ILineSource* pRight);
    void SetObjectsAndSources(CCodeObject* pLeft, ILineSource* pLeftSource, CCodeObject* pRight,
                              ILineSource* pRightSource);
    void SetLineSource(bool bLeft, ILineSource* pSource);
    ILineSource* GetLineSource(bool bLeft) const { return bLeft ? m_pLeftSource : m_pRightSource; }
    bool IsSideMissing(bool bRight) const { return (bRight ? m_pRightObject : m_pLeftObject) == nullptr; }

    TPairStatus GetStatus() const { return m_Status; }
    CObjectPair* GetParentPair() const { return m_pParent; }
    int GetChildCount(bool bShown) const;
    CObjectPair* GetChildPair(int index, bool bShown) const;
    const std::vector<CObjectPair*>& GetShownChildPairs() const { return m_ShownChildren; }
    bool IsLeaf() const { return m_AllChildren.empty(); }
    void SetInLineCompare(bool bInLineCompare) { m_bInLineCompare = bInLineCompare; }
    bool IsInLineCompare() const { return m_bInLineCompare; }
    bool IsRefine() const { return m_bRefine; }
    int GetDiffmarkId() const { return m_DiffmarkId; }
    void SetDiffmarkId(int id) { m_DiffmarkId = id; }
    // A block's id (-1: the pair's own); with bInherit an ancestor's diffmark, then the
    // pair's own, cover the blocks below.
    int GetDiffmarkId(int blockIndex, bool bInherit) const;
    bool SetDiffmarkId(int blockIndex, int id);
    bool ClearDiffmark(int blockIndex) { return SetDiffmarkId(blockIndex, -1); }

    // Rows are stored relative to the parent's absolute first row (absolute for the root).
    int GetFirstRow(bool bAbsolute) const;
    int GetLastRow(bool bAbsolute) const;
    void SetFirstRow(int row, bool bMakeRelative);
    void SetLastRow(int row, bool bMakeRelative);
    bool IsRowInPair(int absoluteRow) const;

    // Takes the child into the all-children list under the rule that keeps the left-only
    // children of a stretch together: a child with a right object goes to the end (both
    // sides close the stretch); the first left-only child of a stretch goes to the end and
    // the following ones right after it. The caller starts a pass with the flag clear.
    CObjectPair* InsertChildPair(std::unique_ptr<CObjectPair> child, bool& bLeftRunOpen, int& insertIndex);

    // A child over the two objects with this pair's line sources, under the rule above.
    CObjectPair* AddChildForObjects(int language, CCodeObject* pLeft, CCodeObject* pRight, bool& bLeftRunOpen,
                                    int& insertIndex);
    // One child pair per item of the section matching, the items consumed; a pairing the
    // sections do not bear out becomes two one-sided pairs.
    void CreateChildPairs(TDiffItemVector& items);
    // True when at least one object is present and every present one is a named section.
    bool IsSectionPair() const;

    // Children depth first, or the lines of a leaf; the status last.
    void Run(bool bCodeOriented) override;
    void CompareLines(bool bCodeOriented);
    // The rows of a changed leaf. In a text compare, when the rows are the exact diff's,
    // confirmed gets the right line of every identical row by its left line: the diff
    // compared those texts already.
    void DiffLines(std::vector<int>* confirmed = nullptr);
    // Brace lines first: an opening or closing brace that stands apart from its partner
    // on the other side is joined onto one row with it.
    void AlignBraces(int firstRow);
    bool AlignOpeningBrace(int row, int side);
    bool AlignClosingBrace(int row, int side);
    // How many rows at least the brace alignment takes into its working list at a time;
    // a value at or above the row count takes them all at once.
    void SetBraceWindowRows(int rows);
    // The matching-brace line of a relative line, relative again; -1 outside the object.
    int GetPartnerLine(bool bLeft, int line) const;
    // Class 9 or 10 with a line end after it.
    bool IsBraceLine(int side, int line, int lineClass) const;

    void BuildBlocks(bool bLineMode) override;
    int GetSideLineCount(bool bLeft) override;
    void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) override;
    void DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText, std::wstring& rightText,
                          int& score) override;
    // Equal hashes count only when the texts confirm them.
    int CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool bUseStrongFlag) override;
    int CompareLinePairs(int leftA, int rightA, int leftB, int rightB) override;
    bool IsIgnoreApplicable(TIgnoreFlags mask) override;
    bool IsIgnoreBit4Applicable() override;
    // Long ranges by the plain sequence diff over normalised hashes, short ones by
    // similarity pairing.
    bool DiffLineRanges(int leftStart, int leftCount, int rightStart, int rightCount, TDiffItemVector& rows,
                        bool bTimeout) override;
    void UpdateThresholds() override;
    void Clear() override;
    bool RefineBlock(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount, int& firstRow,
                     int& lastRow) override;
    // A text compare pairs lines by their texts and hashes alone.
    bool IsRefinementBlind() const override { return m_Language == 0 && m_pLeftObject && m_pRightObject; }
    bool CanRefineBlocksOnWorkers() const override { return IsRefinementBlind(); }
    bool IsBelowLineThreshold(int score, int leftStart, int leftCount, int rightStart, int rightCount) override;

    virtual CCodeObject* GetObject(int side) const { return side == 0 ? m_pLeftObject : m_pRightObject; }
    virtual void SetObject(int side, CCodeObject* pObject);
    virtual int GetSideCount() const { return 2; }
    virtual int GetItemCount() const { return static_cast<int>(m_Rows.size()); }
    virtual int GetBlockCount() const { return static_cast<int>(m_Blocks.size()); }
    // From the children's stored statuses (hidden ones too), or for a leaf from its blocks.
    virtual void ComputeStatus();

    // Rows, lines and blocks. Absolute rows outside the pair (a stale screen line) answer
    // as a row without lines: -1, kind 0, nothing found.
    int RowToItem(int absoluteRow) const;
    int FindRowOfLine(int side, int line, int firstItem, int lastItem) const;
    void GetLineBoundsOfRows(int firstItem, int lastItem, int& leftMin, int& leftMax, int& rightMin,
                             int& rightMax) const;
    virtual int GetRowKind(int side, int absoluteRow) const;
    void AddRowFlags(int absoluteRow, DWORD bits);
    bool GetChangedRunAt(int absoluteRow, int& firstItem, int& lastItem) const;
    // The block queries the documents ask of any pair: a three-way pair answers them
    // from its own blocks and rows.
    virtual void GetBlockRows(int blockIndex, int& leftRow, int& leftCount, int& rightRow, int& rightCount) const;
    virtual int CompareRowToBlock(int absoluteRow, int blockIndex) const;
    virtual bool CollectBlockRowSpans(int blockIndex, std::vector<TMergeBlock>& spans) const;
    virtual void CollectRowSpans(int firstItem, int lastItem, std::vector<TMergeBlock>& spans) const;
    virtual bool IsBlockResolved(int blockIndex) const;
    // A leaf: every block resolved; an inner pair: every shown child, all the way down.
    bool AreAllBlocksResolved() const;
    // The kind a proposed line pair gets from what its lines' hashes say, the equal hashes
    // confirmed by the caller on the texts; DIFF_ONE_SIDE when the lines are too different
    // to share a row. A blank line is one whose normalised hash is 0.
    int ClassifyCandidateLines(const TLineMatch& match, bool bUseStrongFlag, bool bExactEqual,
                               bool bNormalisedEqual, bool bLeftBlank, bool bRightBlank);
    // Rows of two objects with the same content, and of a pair with one object.
    void BuildIdenticalRows();
    void BuildOneSideRows();

    // DIFF_ONE_SIDE with a side missing or a negative line; otherwise by the hashes,
    // confirmed on the texts.
    int GetLinePairKind(int leftLine, int rightLine);
    // Kind 0 rows whose lines are not exactly equal become kind 1; with "SELAMC" a blank
    // line between two differing rows too. confirmed (right line by left line, -1 for
    // none) names line pairs known to be exactly equal, whose texts are not compared
    // again; the pairs found equal here are added to it.
    void MarkNormalisedRows(TDiffItemVector& rows, int firstIndex, int lastIndex,
                            std::vector<int>* confirmed = nullptr);
    // A left line that normalises to nothing: the blank line "SELAMC" joins to the
    // differing rows around it.
    bool IsBlankLeftLine(int relativeLine) const;
    // Blocks built from rows again (after an edit) join across such a blank row between
    // two blocks, as the first compare did while the row still counted as changed.
    void JoinBlocksAcrossBlankRows();

    // Buffer line of the row on the side, the stored negative value for a row without
    // one, -1 with the object missing or a row outside the pair.
    virtual int RowToLine(int side, int absoluteRow) const;
    virtual int LineToRow(int side, int bufferLine) const;
    // The text of a relative line of a side's object; "" when there is none.
    LPCWSTR GetObjectLineText(bool bLeft, int relativeLine) const;
    LPCWSTR GetObjectLineText(bool bLeft, int relativeLine, int& length) const;
    // Whether two lines of the objects give the same hashed text under the options.
    bool IsSameObjectLineText(int leftLine, int rightLine) const;

    // Line ownership.
    virtual void ClaimLines();
    void SetOwnerOfLines(ILineSource* pSource, int firstLine, int lastLine);
    // Gives back every line still owned by this pair.
    void ReleaseLines();
    void SetClaimsLines(bool bClaims) { m_bClaimsLines = bClaims; }
    bool ClaimsLines() const { return m_bClaimsLines; }

    // The run list of the row on the side, computed first when the row has none; null
    // for a row outside the pair.
    virtual const TInlineRunList* GetInlineRuns(int side, int absoluteRow);
    virtual void ComputeInlineDiff(int item, bool bFlag);
    void ComputeInlineDiffForRows(bool bFlag, int firstItem, int lastItem);
    // The character diff of the row's two lines, with the pair's language and thresholds.
    void ComputeRowCharDiff(TDiffItem& row);

    // Layout into screen lines.
    virtual int LayoutRows(IMergeDocument& doc, int firstRow, bool bRegister);
    virtual void ResetRows();
    void Relayout();
    void ShiftChildRows(int index, int delta);
    void ShiftFollowingSiblings(int delta);
    void InsertChildPairsAtPath(const std::vector<int>& path, int depth, std::vector<std::unique_ptr<CObjectPair>>& pairs);
    // Appends to both child lists and becomes the pair's parent.
    void AddChildPair(std::unique_ptr<CObjectPair> pair);
    bool FindInsertPosition(const std::vector<CObjectPair*>& pairs, int& index) const;

    // A left-only and a right-only child of the same name and content (formatting and
    // comments aside) are shown as identical, every row flagged moved.
    void MarkMovedSections();
    bool CheckMovedPair(CObjectPair* pLeftOnly, CObjectPair* pRightOnly, bool& bNamesMatched);

    // Navigation and tree edits.
    int IndexInList(const std::vector<CObjectPair*>& pairs) const;
    void GetIndexPath(std::vector<int>& path, bool bShown) const;
    CObjectPair* FindPairAtRow(int absoluteRow, bool bSectionParent);
    CObjectPair* FindPairByObject(const CCodeObject* pObject, bool bLeft);
    CObjectPair* GetNextPair(bool bDomainsOnly, bool bClimb);
    CObjectPair* GetNextSectionPair();
    CObjectPair* GetFirstLeaf();
    // Mirrors the pair and its whole subtree.
    void SwapSides();
    // Takes the pair out of the chosen list without deleting it.
    void RemoveChild(CObjectPair* pPair, bool bShown);
    // Out of the parent's chosen lists; a parent left with an empty list follows. Taken
    // out of the all-children list, the pair (and an emptied parent taken out with it)
    // belongs to the caller: the returned owners, innermost first.
    std::vector<std::unique_ptr<CObjectPair>> DetachFromParent(bool bFromShown, bool bFromAll);
    // Rebuilds the rows so that the left line of one row and the right line of another
    // share a row; false (nothing changed) when a chosen line is missing.
    bool JoinRows(int firstRow, int secondRow, bool bOrder, bool bAbsolute, int& firstChanged, int& oldLast,
                  int& newLast);
    void ScanRowLines(int& leftMin, int& leftMax, int& rightMin, int& rightMax, int& startRow, int& endRow, int mode,
                      bool bInclusive) const;
    void ReplaceRows(int firstItem, int lastItem, TDiffItemVector& newRows);
    void EraseRows(int firstItem, int count);

    // --- Updates after edits of one side ------------------------------------------------
    // The document tells the leaf that owns the edited lines what changed; the buffer and
    // its code objects already hold the edit, the rows still the old numbering. Rows are
    // absolute; row positions are (character, absolute row). The buffer is the line
    // source the pair reads the edited side through: the left one, or else the right.
    // Each returns the change in the item count, with blocks, status and last row current.
    // Inserted: row of the insertion, row of the last new line, first changed row, old and
    // new last changed row. Deleted: row of the deletion, first changed row (twice), old
    // and new last changed row (-1 when the rows hold no line any more).
    int UpdateAfterLineEdit(bool bInserted, ILineSource* pBuffer, int firstLine, int lastLine, int& row, int& row2,
                            int& out1, int& out2, int& out3);
    int UpdateAfterTextEdit(bool bInserted, ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                            CPoint& endRow, int& firstChanged, int& oldLastChanged, int& newLastChanged);
    virtual int UpdateAfterTextInsert(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                      CPoint& endRow, int& firstChanged, int& oldLastChanged, int& newLastChanged);
    virtual int UpdateAfterTextDelete(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow,
                                      CPoint& endRow, int& firstChanged, int& oldLastChanged, int& newLastChanged);
    virtual int UpdateAfterLinesInsert(ILineSource* pBuffer, int firstLine, int lastLine, int& row, int& lastNewRow,
                                       int& firstChanged, int& oldLastChanged, int& newLastChanged);
    virtual int UpdateAfterLinesDelete(ILineSource* pBuffer, int firstLine, int lastLine, int& row,
                                       int& firstChanged, int& firstChanged2, int& oldLastChanged,
                                       int& newLastChanged);
    // The items an insertion at the row position re-aligns: the row alone inside identical
    // text, else the runs of differing rows around it.
    void GetEditRowRange(CPoint rowPosition, int& firstItem, int& lastItem) const;
    // The items of a deletion of whole lines: from the deletion's row to the row of the
    // last deleted line (the last row when none holds it).
    void FindDeletedRows(bool bLeft, CPoint rowPosition, CPoint firstDeleted, CPoint afterDeleted, int& firstItem,
                         int& lastItem) const;
    // Adds the delta to the side's line of every row from the item on that has one.
    void ShiftSideLines(bool bLeft, int firstItem, int delta);
    // Replaces the rows first..last by the alignment of the two line ranges (last < first
    // for an empty one); last becomes the last new row.
    void ReDiffRows(int firstItem, int& lastItem, int leftFirst, int leftLast, int rightFirst, int rightLast);
    // After the text of a row's lines changed: kind, ignore flags and runs again.
    void RecomputeRowKind(int item);
    void RecomputeRowKinds(int firstItem, int lastItem);
    // Keeps what every pair of the tree claimed in the buffer on the same text after lines
    // were inserted before a line (delta > 0) or the lines first..last removed.
    void ShiftClaimedLinesInTree(ILineSource* pSource, int atLine, int delta);
    void DropClaimedLinesInTree(ILineSource* pSource, int firstLine, int lastLine);
    // --- Section pairing with block cutting -----------------------------------------
    // A section found on one side only is looked for inside the other side's global
    // block: the block is cut so that the piece holding the section's lines pairs with
    // it. Each returns true when it made or changed the pairs of the current item; the
    // pieces that replace a block are recorded and applied once the pass is over.
    struct TBlockReplacement {
        CCodeObject* pBlock = nullptr;
        std::vector<CCodeObject*> pieces; // in line order
    };
    typedef std::vector<TBlockReplacement> TBlockReplacementList;
    bool JoinBlockPairWithSection(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                  TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex);
    bool JoinOneSidedNeighbours(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex);
    bool MatchSectionsInBlock(int language, CCodeObject* pLeft, CCodeObject* pRight,
                              TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex);
    // Section S on one side against block B on the other, over the two line ranges
    // (absolute; the one on B's side starts at B's first line).
    bool CutBlockForSection(int language, CCodeObject* pSection, CCodeObject* pBlock, bool bSectionLeft,
                            CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                            TBlockReplacementList& replacements, bool& bLeftRunOpen, int& insertIndex);
    void ApplyBlockReplacements(int side, TBlockReplacementList& replacements);
    std::unique_ptr<CObjectPair> MakeChildPair(int language, CCodeObject* pLeft, CCodeObject* pRight);

    // --- Ignorable differences ---------------------------------------------------------
    // A formatting change that moves lines across the border of two sections (a "}"
    // from the end of one function to the start of the next) makes the blocks at the
    // border ignorable.
    void IgnoreFormattingAcrossPairs();
    bool TestItemSpan(TIgnoreFlags flags, TDiffItem& row, DWORD& reason, bool flag) override;
    bool TestRowSpan(TIgnoreFlags flags, int leftStart, int rightStart, int leftCount, int rightCount,
                     int blockWord1, int blockWord2, DWORD& reason) override;
    // Relative lines of each side; a negative bound makes a side empty.
    bool TestLineSpan(TIgnoreFlags flags, int leftFirst, int leftLast, int rightFirst, int rightLast, DWORD& reason,
                      bool bBlockMode, bool flag);
    bool TestSpanTokens(TIgnoreFlags flags, int leftFirst, int leftLast, int rightFirst, int rightLast,
                        DWORD& reason, bool bAllowEmpty);
    // 1 when the range was tokenized (its texts appended), 2 when a brace change that
    // may be ignored stands in for it, 0 when it cannot be tested. Against an empty
    // range on the other side only a brace block can stand.
    int CollectSpanTokens(int side, TIgnoreFlags flags, int first, int last, bool bOtherEmpty,
                          std::wstring& normalised, std::wstring& raw, DWORD& reason, bool& bBracesDropped,
                          int& tokenCount);
    // A range of one "{" stands for its whole brace block when the block differs in
    // nothing else; its brace rows are flagged.
    bool TestBraceBlockSpan(bool bLeft, int first, int last, const TTokenList& tokens, TIgnoreFlags flags);
    void CollectSideTokens(int side, TIgnoreFlags flags, int first, int last, TTokenList& tokens);
    // The rows of the last block of the first pair and of the first block of the two
    // others (either may be null) take the flags; the blocks go.
    static void IgnoreEdgeBlocks(CObjectPair* pLast, CObjectPair* pFirst, CObjectPair* pNext, DWORD flags);

    // --- Statement-level runs of a changed row ------------------------------------------
    // Both lines read as one statement each: the runs come from a token compare of the
    // statements and land in the rows of every line they span; those without runs are
    // flagged as compared.
    bool DiffStatementsOfRow(int item);
    // The share of unchanged statement characters of two buffer lines on the similarity
    // scale; false unless both read as one statement of one kind that compares.
    bool ScoreStatementLines(int leftLine, int rightLine, int& score);

    // --- Manual alignment -----------------------------------------------------------------
    // Pairs the left section of child A with the right section of child B; the stretch
    // between them and the one-sided runs next to it are paired again around the new
    // pair, matched, compared and laid out in place of the old pairs. The rows give the
    // replaced stretch (absolute first and old last) and its new last row. False,
    // changing nothing, when a child is hidden, A and B are one pair or a section is
    // missing.
    bool AlignChildPairs(IMergeDocument& doc, CObjectPair* pLeftPair, CObjectPair* pRightPair, int& firstRow,
                         int& oldLastRow, int& newLastRow, bool bCodeOriented = true);

    // --- Pairing again around a manual alignment --------------------------------------
    // lo < hi are the positions in the child list of the two pairs holding the chosen
    // sections, chosenIndex the one holding the chosen left section. Before: the sections
    // of the one-sided run directly before lo and the objects lo..hi-1 give up; the new
    // pairs, and where that run starts (-1 when lo is 0). After: the objects lo+1..hi
    // give up and the one-sided run directly after hi; where it ends (-1 when hi is last).
    void RepairBefore(int lo, int hi, int chosenIndex, int unused, const std::vector<CObjectPair*>& children,
                      std::vector<std::unique_ptr<CObjectPair>>& pairs, int& firstIndex);
    void RepairAfter(int lo, int hi, int chosenIndex, int unused, const std::vector<CObjectPair*>& children,
                     std::vector<std::unique_ptr<CObjectPair>>& pairs, int& lastIndex);

    // --- Line-range helpers of the line comparison ------------------------------------
    // After the line pairing aligned two ranges: a declaration line changed on both sides
    // in front of two paired opening braces, left one-sided by the pairing, is joined
    // onto one changed row when the two lines share enough words.
    void RediffLineRange(int leftStart, int leftCount, int rightStart, int rightCount, TDiffItemVector& rows) override;
    // The hashes of each range of relative lines (first and last not negative), blanks
    // ignored; 0 for a range left out.
    void HashLineRanges(int leftFirst, int leftLast, int rightFirst, int rightLast, DWORD& leftHash,
                        DWORD& rightHash);
    // Equal hashes, confirmed on the texts, and unless bAllowEmpty not both empty.
    bool AreLineRangesEqual(int leftFirst, int leftLast, int rightFirst, int rightLast, bool bAllowEmpty);

    int GetWordThreshold() const { return m_WordThreshold; }
    bool IsBelowWordThreshold(int score) const { return score < m_WordThreshold; }

protected:
    CCodeObject* m_pLeftObject = nullptr;
    CCodeObject* m_pRightObject = nullptr;
    bool m_bInLineCompare = true;
    bool m_bRefine = true;
    TPairStatus m_Status = PAIR_STATUS_NONE;
    int m_DiffmarkId = -1;
    CObjectPair* m_pParent;
    std::vector<std::unique_ptr<CObjectPair>> m_AllChildren;
    std::vector<CObjectPair*> m_ShownChildren;
    int m_FirstRow = -1;
    int m_LastRow = -1;
    bool m_bClaimsLines = true;

private:
    void ClearPair();
    // The leaf case of the moved check, or -1 when both are inner pairs.
    int CheckMovedLeaves(CObjectPair* pLeftOnly, CObjectPair* pRightOnly, bool& bNamesMatched);
    void MarkMoved();
    // sameText, when given, holds classes of exactly equal lines by relative line (left,
    // then right; -1 unknown): two lines of one class need no text comparison.
    void DiffHashRange(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd, int rightStart,
                       int rightEnd, TDiffItemVector& rows, const std::vector<int>* sameText = nullptr);
    // The rows DiffHashRange would give, as plain rows; the number of identical ones.
    size_t DiffHashRangePlain(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd, int rightStart,
                              int rightEnd, TPlainRowVector& plain, const std::vector<int>* sameText);
    // Either of the two: with rows null, the plain rows.
    size_t RunHashRange(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd, int rightStart,
                        int rightEnd, TDiffItemVector* rows, TPlainRowVector* plain,
                        const std::vector<int>* sameText);

    struct TClaimedRange {
        ILineSource* pSource;
        int first;
        int last;
    };
    std::vector<TClaimedRange> m_Claimed;
    // The text comparer's scratch, one per thread: the lines of several blocks may be
    // paired at once, each on a thread of its own.
    static CLineTextComparer& TextComparer();

    // The brace alignment joins rows near its walking position. It keeps the rows it has
    // not reached out of the list, last row first, so that a join moves only the few
    // rows after it, and takes them in before any step could look at them.
    bool TakeRowsAhead(int count);
    // Takes rows in until one holds a line at or after the given one on the side.
    void TakeRowsUpToLine(int side, int line);
    // Takes rows in until a row after the given one is not one-sided.
    void TakeRowsPastOneSided(int item);
    // A row waiting ahead, kept small: a row with inline runs waits whole in the side list.
    struct TRowAhead {
        int left, right;
        TDiffItemKind kind;
        DWORD ignoreFlags;
        int origin;
        int withRuns; // index in m_RowsAheadWithRuns, or -1
    };
    std::vector<TRowAhead> m_RowsAhead;
    TDiffItemVector m_RowsAheadWithRuns;
    int m_LastTakenLine[2] = {-1, -1};
    int m_BraceWindowRows = 1024;
};

// A stand-alone pair over one line range of each side, already compared, with the two
// range objects it reads. The pair goes first when the record dies.
struct TRangePair {
    std::unique_ptr<CCodeObject> pLeftObject;
    std::unique_ptr<CCodeObject> pRightObject;
    std::unique_ptr<CObjectPair> pPair;

    TRangePair();
    TRangePair(TRangePair&&) noexcept;
    TRangePair& operator=(TRangePair&&) noexcept;
    ~TRangePair();
};

// Whether two children proposed as one pair stay one.
bool IsSectionPairKept(int kind, CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                       ILineSource* pRightSource, TCompareOptions& options);
bool IsSectionBodySimilar(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                          ILineSource* pRightSource, TCompareOptions& options);
// The lines a compare of two sections' whole line ranges shows as changed: one for a
// one-sided row, two for a changed one.
int CountSectionChangedLines(CCodeObject* pLeft, CCodeObject* pRight, ILineSource* pLeftSource,
                             ILineSource* pRightSource, TCompareOptions& options);

// Owners given for the hashes hold the lines of their side's range (the range lies
// within them) and their line hashes: the range's hashes are copied from them where
// they are current rather than made again from the text.
TRangePair CreateRangePair(int language, CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                           ILineSource* pLeftSource, ILineSource* pRightSource, CCodeObject* pLeftScope,
                           CCodeObject* pRightScope, int linePercent, TCompareOptions& options,
                           const CCodeObject* pLeftHashOwner = nullptr, const CCodeObject* pRightHashOwner = nullptr);
