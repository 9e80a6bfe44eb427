// A node of the compare tree of a three-way merge: one section of four texts, their
// version, the base, mine and the merged result. It joins two two-way pairs of the same
// section (their against base, base against mine) and holds, for a leaf, one row per
// screen line of the four merge views with the merge decision of every row.
//
// Sides are 0 their, 1 base, 2 mine, 3 merged. The two-way rows and blocks of the base
// class stay empty; the rows live in the three-way items.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "diff/ObjectPair.h"

// Where the merged result takes a row's line from.
const int MERGE_SOURCE_THEIR = 0;
const int MERGE_SOURCE_MINE = 2;
const int MERGE_SOURCE_MERGED = 3; // the merged buffer's own text, or nothing for a conflict

// What a row still needs.
const int MERGE_STATE_NONE = 0;     // the same everywhere
const int MERGE_STATE_CONFLICT = 4; // both sides changed it differently, undecided
const int MERGE_STATE_MERGED = 5;   // decided

const int SIDE_THEIR = 0;
const int SIDE_BASE = 1;
const int SIDE_MINE = 2;
const int SIDE_MERGED = 3;

// A row kind shown on the merged side for an open conflict.
const int ROW_KIND_CONFLICT = 4;

// The merge decision of a row from its two kinds against the base and a hint that is
// non-zero when their and mine lines differ (or only one of them exists).
void DeriveMergeSource(int theirKind, int mineKind, int hint, int& source, int& state);

// The merged text: the run appends the decided lines to it.
class IMergedLineSource : public ILineSource {
public:
    // Inserts a new line before the given line (at the line count: appends).
    virtual void InsertLine(int line, LPCWSTR text) = 0;
    // Appends the lines in order after the last one. The texts may be lines of this
    // source itself; this form copies each before it inserts it, a source that never
    // reads its own lines may take them as they are.
    virtual void AppendLines(const std::vector<std::wstring_view>& lines);
    // The same, where a true entry of cut marks a line that goes on in the next one
    // without a line end (a long line the loader cut): saved, the two are one line again.
    // This form drops the marks; a source that keeps line flags keeps them.
    virtual void AppendLines(const std::vector<std::wstring_view>& lines, const std::vector<bool>& cut);

protected:
    ~IMergedLineSource() override = default;
};

// One row of a three-way leaf.
struct T3WayItem {
    int lines[4] = {-1, -1, -1, -1}; // relative to each side's object; -1: none
    int theirKind = DIFF_IDENTICAL;
    int mineKind = DIFF_IDENTICAL;
    int mergeSource = MERGE_SOURCE_THEIR;
    int mergeState = MERGE_STATE_NONE;
    std::unique_ptr<TInlineRunList> runs[4];

    void Init(int their, int base, int mine, int nTheirKind, int nMineKind, int hint);
    int GetLine(int side) const { return lines[side]; }
    void SetLine(int side, int line) { lines[side] = line; }
    int GetKind(bool bTheir) const { return bTheir ? theirKind : mineKind; }
    void SetKind(bool bTheir, int kind) { (bTheir ? theirKind : mineKind) = kind; }
    // The merge source for the merged side, the side itself for the others.
    int GetSourceSide(int side) const { return side == SIDE_MERGED ? mergeSource : side; }
    const TInlineRunList* GetInlineRuns(int side) const { return runs[side].get(); }
    void SetRuns(int side, std::unique_ptr<TInlineRunList> list);
    void AddRun(int side, TInlineRun run);
    // True: their and base lists; false: base and mine.
    void FreeRunsOfPair(bool bTheir);
    void FreeInlineRuns();
};

// How an item goes: one made on its own is deleted; one from the blocks its pair keeps
// goes with its block, when the pair clears its rows.
struct T3WayItemRelease {
    bool bInBlock = false;
    T3WayItemRelease() = default;
    T3WayItemRelease(std::default_delete<T3WayItem>) {}
    void operator()(T3WayItem* item) const;
};
using T3WayItemPtr = std::unique_ptr<T3WayItem, T3WayItemRelease>;

// One difference block, the same rows on every side.
struct T3WayLineRange {
    int start[3] = {0, 0, 0}; // item index of their, base, mine
    int count[3] = {0, 0, 0};
    int reserved = 0;

    bool operator==(const T3WayLineRange&) const = default;
};

// The merge decision of a row without its intra-line runs, kept to put the row back.
struct T3WayRowState {
    int lines[4] = {-1, -1, -1, -1};
    int theirKind = DIFF_IDENTICAL;
    int mineKind = DIFF_IDENTICAL;
    int mergeSource = MERGE_SOURCE_THEIR;
    int mergeState = MERGE_STATE_NONE;

    bool operator==(const T3WayRowState&) const = default;
};

class C3WayObjectPair : public CObjectPair {
public:
    // A child copies the side buffers of its parent.
    C3WayObjectPair(C3WayObjectPair* pParent, TCompareOptions& options);
    ~C3WayObjectPair() override;

    void SetSideBuffers(ILineSource* pTheir, ILineSource* pBase, ILineSource* pMine, IMergedLineSource* pMerged);
    ILineSource* GetSideBuffer(int side) const;
    IMergedLineSource* GetMergedBuffer() const { return m_pMerged; }
    const std::vector<T3WayItemPtr>& GetItems() const { return m_Items; }
    const std::vector<T3WayLineRange>& Get3WayBlocks() const { return m_3WayBlocks; }
    CObjectPair* GetSourcePair(bool bTheir) const { return bTheir ? m_pTheirPair : m_pMinePair; }
    C3WayObjectPair* Get3WayChild(int index) const;

    // Stores the source pairs (either may be null), takes the side objects from them and
    // builds the child three-way pairs, the whole tree below.
    void SetSourcePairs(CObjectPair* pTheirPair, CObjectPair* pMinePair);
    // For a row in state 4 or 5: the merged result takes the side's line (0 or 2).
    void ResolveConflictRow(int absoluteRow, int side);
    // Deletes, from the last item backwards, every item without a line on any side until
    // one with a line; the number deleted.
    int RemoveEmptyRows(int firstItem, int lastItem);
    // Edits of the merged pane, the only one that can be edited; buffer lines of the
    // merged buffer and absolute rows. The change of the item count.
    // Lines copied in for rows that need a merge become those rows' merged lines; lines
    // left over get rows of their own.
    int UpdateAfterLinesInsert(int firstLine, int lastLine, int firstRow);
    // The rows lose their merged lines and take the decision their own lines give.
    int UpdateAfterLinesDelete(int firstLine, int lastLine, int firstRow, int lastRow);
    void CollectBlocks(int firstItem, int lastItem, std::vector<T3WayLineRange>& blocks) const;
    // Deletes every item of the range that shows no line on any side, wherever it stands;
    // the number deleted. Merged lines deleted or joined leave such rows anywhere in the
    // range, not only at its end.
    int RemoveLinelessRows(int firstItem, int lastItem);
    // The edits of the merged pane through the common update interface. Lines inserted:
    // the second row is the row of the last line (negative: the first row plus the line
    // count minus one). Lines deleted: the two rows are the first and last row.
    int UpdateAfterLinesInsert(ILineSource* pBuffer, int firstLine, int lastLine, int& row, int& lastRow,
                               int& firstChanged, int& oldLastChanged, int& newLastChanged) override;
    int UpdateAfterLinesDelete(ILineSource* pBuffer, int firstLine, int lastLine, int& row, int& lastRow,
                               int& firstChanged2, int& oldLastChanged, int& newLastChanged) override;
    // Typed text makes the rows it touches the merged text's own; a joined line leaves the
    // rows after the first without a merged line.
    int UpdateAfterTextInsert(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow, CPoint& endRow,
                              int& firstChanged, int& oldLastChanged, int& newLastChanged) override;
    int UpdateAfterTextDelete(ILineSource* pBuffer, CPoint start, CPoint end, CPoint& startRow, CPoint& endRow,
                              int& firstChanged, int& oldLastChanged, int& newLastChanged) override;
    static bool IsConflictState(int state) { return state == MERGE_STATE_CONFLICT; }
    // The rows as they stand, and the rows put back as they were when saved: an undone
    // edit of the merged pane gives back the decisions it took, not only its text. A row
    // whose state is unchanged keeps its runs; the others compute theirs again. Refused
    // (false) when the saved rows do not show the merged lines the pair holds now.
    std::vector<T3WayRowState> SaveRows() const;
    bool RestoreRows(const std::vector<T3WayRowState>& rows, int& delta);

    void Run(bool bFlag) override;
    // A run of the whole tree first compares the lines of its leaves' source pairs and
    // groups on worker threads, where the tree holds at least leastLines lines in at least
    // leastLeaves leaves, on at most mostWorkers workers beside the calling thread; the
    // walk then takes the rows they made. The limits before are returned.
    struct TPrepareLimits {
        int leastLeaves;
        int leastLines;
        int mostWorkers;
    };
    static TPrepareLimits SetPrepareLimits(const TPrepareLimits& limits);
    void BuildBlocks(bool bLineMode) override;
    void Clear() override;
    CCodeObject* GetObject(int side) const override;
    void SetObject(int side, CCodeObject* pObject) override;
    int GetSideCount() const override { return 4; }
    int GetItemCount() const override { return static_cast<int>(m_Items.size()); }
    int GetBlockCount() const override { return static_cast<int>(m_3WayBlocks.size()); }
    int GetRowKind(int side, int absoluteRow) const override;
    void ComputeStatus() override;
    int RowToLine(int side, int absoluteRow) const override;
    int LineToRow(int side, int bufferLine) const override;
    // Computes the row's runs first when it has none.
    const TInlineRunList* GetInlineRuns(int side, int absoluteRow) override;
    // Their and mine each against the base; the base keeps its runs against mine and the
    // merged side copies those of its source.
    void ComputeInlineDiff(int item, bool bRefine) override;
    void ClaimLines() override;
    int LayoutRows(IMergeDocument& doc, int firstRow, bool bRegister) override;
    void ResetRows() override;

    // The same questions as the two-way pair's, over the three-way items.
    int RowToItem(int absoluteRow) const;
    int FindRowOfLine(int side, int line, int firstItem, int lastItem) const;
    void GetBlockRows(int blockIndex, int& theirRow, int& theirCount, int& mineRow, int& mineCount) const override;
    bool CollectBlockRowSpans(int blockIndex, std::vector<TMergeBlock>& spans) const override;
    void CollectRowSpans(int firstItem, int lastItem, std::vector<TMergeBlock>& spans) const override;
    // -1 before the block, 0 inside, 1 after (or no such block).
    int CompareRowToBlock(int absoluteRow, int blockIndex) const override;
    // A block is resolved once none of its rows is an open conflict.
    bool IsBlockResolved(int blockIndex) const override;

private:
    void BuildChildPairs();
    // Neighbouring children that each join their lines line by line (a group, or a pair
    // with a group inside, and inserted sections beside them) become one group: two compares that cut the lines
    // differently across neighbouring sections can give one section's lines to the next,
    // and only one line-by-line join of both sees them as the same lines. A leaf that
    // changed its base section goes along with a group right beside it (a compare may
    // have given it lines of the section beside, which the other compare left there);
    // the group then keeps the children joined without such leaves, for the run to
    // settle which way holds fewer conflicts.
    void JoinNeighbouringGroups();
    // How a child joins its lines with neighbouring groups, and the sections of both
    // compares it takes there: a group or a pair with a group inside joins them line by
    // line, sections one side inserted go along with a group beside them, and so may a
    // leaf that changed its base section.
    enum { LINE_BY_LINE_NOT, LINE_BY_LINE_JOINED, LINE_BY_LINE_INSERTED, LINE_BY_LINE_BESIDE };
    // The lines of a side differ from the base lines of this pair (true where either is
    // missing, or a buffer).
    bool ChangesBase(int side) const;
    // ChangesBase of both sides of every leaf below with both source pairs, found ahead
    // on workers where the tree is large enough (see SetPrepareLimits).
    void FindChangedBasesAhead();
    int LineByLineSources(std::vector<CObjectPair*>& their, std::vector<CObjectPair*>& mine) const;
    // The child at index, where it is a group with the children it joined kept beside
    // it: both ways are run without the merged text, and the children apart take the
    // group's place when they leave fewer questionable rows. Joined line by line, two
    // compares that cut the lines alike can pair them otherwise than their sections did
    // and meet in a conflict the sections kept apart.
    void SettleOptionalJoin(size_t index, bool bFlag);
    // A side's compare gave lines of this leaf's base section to the sections of the
    // other leaves or took some of theirs: more than a few base lines one lost on a side,
    // the others gained there.
    bool LinesMoveTo(const std::vector<const C3WayObjectPair*>& others) const;
    // The questionable rows (below) a run of this pair's tree leaves, a run that appends
    // no merged text.
    int TrialConflictRows(bool bFlag);
    // The rows of this leaf in conflict, and the lines one side inserted amid base lines
    // the other side deleted, which merge row by row without a conflict though the two
    // changes overlap.
    int QuestionableRows() const;
    // This pair and every pair below it, the children held apart included.
    std::vector<C3WayObjectPair*> TreeWithApart();
    void SetMergedBufferOfTree(IMergedLineSource* pMerged);
    // Marks this pair's tree, the children held apart included, as in a trial run or not.
    void SetTrialOfTree(bool bTrial);
    void AddChild3Way(CObjectPair* pTheir, CObjectPair* pMine);
    // One leaf over runs of sections of both compares that cover the same base lines, cut
    // differently: its rows join the two compares line by line.
    void AddChildGroup(std::vector<CObjectPair*> their, std::vector<CObjectPair*> mine);
    std::unique_ptr<CObjectPair> MakeChildGroup(std::vector<CObjectPair*> their, std::vector<CObjectPair*> mine);
    // In a group's rows, lines deleted and inserted at one place with equal texts at the
    // stretch's ends are the same lines kept: the rows become unchanged ones.
    void RejoinEqualLines(TDiffItemVector& rows, int leftSide, int rightSide) const;
    // Their section theirAt and mine's mineAt share a base section; where each side's
    // inserted sections stand on either side of it (their from x, mine from y), the
    // sections from x and y to it and the inserted ones after it become one group leaf,
    // and x (the last their section taken) and y (the next mine section) move on.
    bool GroupInsertionsAround(int& x, int& y, int theirAt, int mineAt);
    // The lines of a their object and of a mine object are the same texts (false where
    // either is missing).
    bool SameSideTexts(const CCodeObject* their, const CCodeObject* mine) const;
    // A group's lines of two sides compared as text (rows relative to the group's side
    // objects); false where a side has no buffer.
    bool CompareGroupLines(int leftSide, int rightSide, TDiffItemVector& rows, bool& bBlocks);
    bool IsGroup() const { return !m_TheirGroup.empty() || !m_MineGroup.empty(); }
    // A group whose lines are compared again as text (both groups hold the same base
    // lines, and every side has a buffer) rather than joined from its sections' rows.
    bool ComparesGroupAsText() const;
    // The rows of a group compared as text, both compares.
    struct TGroupRows;
    std::unique_ptr<TGroupRows> CompareGroupAsText();
    // The line compares of every leaf of the tree, the held-apart children's included,
    // done ahead on workers where the tree is large enough; see SetPrepareLimits.
    void PrepareLeafRows(bool bFlag);
    // The leaves a run of this pair's tree runs whatever it finds, in tree order.
    std::vector<C3WayObjectPair*> LeavesSureToRun();
    void RunLeaf(bool bFlag);
    // The rows of the source pairs (null: no pair) and whether each has blocks.
    void BuildItems(const TDiffItemVector* t, bool bTheirBlocks, const TDiffItemVector* m, bool bMineBlocks);
    // The items from the source pairs' rows, or from a group's rows.
    void BuildPlainItems();
    void BuildGroupItems(const TGroupRows& rows);
    // Conflicts widened to their blocks, then the merged lines appended.
    void FinishLeaf();
    void WidenConflicts();
    void AppendMergedLines();
    // A leaf's merged lines in order, as views of its sides' lines, and which of them go
    // on in the next without a line end; each item given its merged line's index.
    struct TMergedLines {
        std::vector<std::wstring_view> lines;
        std::vector<bool> cut;
        bool bAnyCut = false;
    };
    void CollectMergedLines(TMergedLines& merged);
    void BuildMergedObject();
    // 0 both missing, 2 one missing, otherwise 0 for equal texts and 3 for different ones.
    int MergedStartLine() const;
    int ConflictHint(int theirLine, int mineLine) const;
    LPCWSTR GetSideLineText(int side, int relativeLine) const;
    void DiffLinePair(bool bTheir, int firstLine, int secondLine, T3WayItem& item);
    void AddItem(int their, int base, int mine, int theirKind, int mineKind, int hint);
    // A fresh item from the pair's blocks.
    T3WayItemPtr NewBlockItem();
    // A row of a source pair as the combination walks it.
    struct TSourceRow {
        int left, right, kind;
    };
    // A compare's rows read with the base in the left or in the right column: their and
    // mine are combined alike through it.
    struct TBaseColumn {
        bool bBaseLeft;
        int Base(const TSourceRow& row) const { return bBaseLeft ? row.left : row.right; }
        int Side(const TSourceRow& row) const { return bBaseLeft ? row.right : row.left; }
        TSourceRow Row(int base, int line, int kind) const
        {
            return bBaseLeft ? TSourceRow{base, line, kind} : TSourceRow{line, base, kind};
        }
    };
    static std::vector<TSourceRow> OrderedRows(const TDiffItemVector& rows, bool bBaseLeft);
    bool SameLines(int sideA, const std::vector<int>& linesA, int sideB, const std::vector<int>& linesB) const;
    // Lines one side inserted into a conflict (their lines marked in conflictLines) where
    // the other side changed the base too, that could as well stand one or more base
    // lines further on or back (the lines they pass are the same texts), are moved there
    // when that parts them from the other side's change: the two compares placed each
    // insertion on its own, and a merge sees no conflict where the texts allow none.
    // True when any moved.
    // Rows [first, end) of a source pair's rows that one side inserted between unchanged
    // rows, before base line place; it can move down or up that many base lines with the
    // same texts (rotated), at most its own length.
    struct TInsertionRun {
        size_t first, end;
        int place, up, down;
    };
    // The row of every base line (bBaseLines) or of every line of the other side; rows of
    // lines without one take the row after them.
    static std::vector<size_t> RowOfEachLine(const std::vector<TSourceRow>& rows, bool bBaseLeft, bool bBaseLines);
    std::vector<TInsertionRun> FindInsertions(const std::vector<TSourceRow>& rows, bool bBaseLeft) const;
    // Moves a run down (steps > 0) or up within its room.
    static void SlideRun(std::vector<TSourceRow>& rows, bool bBaseLeft, const TInsertionRun& run, int steps);
    // The same lines inserted by both sides at places apart by no more than either can
    // move are put at one place; true when any moved.
    bool AlignSameInsertions(std::vector<TSourceRow>& tr, std::vector<TSourceRow>& mr) const;
    // The rows of one side laid out again where they hold, right after the line of the
    // base line in front, the lines the other side inserted there; true when any were.
    bool RealignToInsertions(std::vector<TSourceRow>& rows, bool bBaseLeft, const std::vector<TSourceRow>& otherRows,
                             bool bOtherBaseLeft) const;
    // The same for lines this side holds right before its own line of the base line the
    // other side's insertion stands in front of.
    bool RealignBeforeKeptLines(std::vector<TSourceRow>& rows, bool bBaseLeft,
                                const std::vector<TSourceRow>& otherRows, bool bOtherBaseLeft) const;
    // Base lines the other side deleted that this side keeps, or that its compare paired
    // as changed with lines that pair better (or as well) with the base lines around
    // them, where this side's compare could as well have kept as many lines of its own
    // around them without those: its rows there are laid out again that way; true when
    // any were.
    bool RealignToDeletions(std::vector<TSourceRow>& rows, bool bBaseLeft, const std::vector<TSourceRow>& otherRows,
                            bool bOtherBaseLeft) const;
    // Whether rows start..end of a side, over base lines baseFrom.. and side lines
    // sideFrom.., could be paired to keep more lines without the deleted base lines: some
    // line they leave unkept has the text of a line of the other column.
    bool MayKeepMore(const std::vector<TSourceRow>& rows, size_t start, size_t end, bool bBaseLeft, int baseFrom,
                     size_t baseCount, int sideFrom, size_t sideCount, const std::vector<bool>& deleted) const;
    bool SlideInsertionsApart(std::vector<TSourceRow>& rows, bool bBaseLeft, const std::vector<TSourceRow>& otherRows,
                              bool bOtherBaseLeft, const std::vector<bool>& conflictLines) const;
    // The rows of a leaf where both sides changed, walked along the base lines.
    void WalkBothChanged(const std::vector<TSourceRow>& tr, const std::vector<TSourceRow>& mr);
    // Appends the open block (from blockStart to the last item), if any, and closes it.
    void CloseBlock(int& blockStart);
    void MergeSameChanges(const std::vector<TSourceRow>& mineRows, const std::vector<int>& mineRowOfItem);

    CCodeObject* m_pSideObjects[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<CCodeObject> m_pOwnedMerged; // until it joins the merged buffer's tree
    CObjectPair* m_pTheirPair = nullptr;
    CObjectPair* m_pMinePair = nullptr;
    // A group leaf: the source pairs it joins, in order, and its side objects spanning them.
    std::vector<CObjectPair*> m_TheirGroup;
    std::vector<CObjectPair*> m_MineGroup;
    // A group that took in leaves only for standing beside it: the same children joined
    // without those leaves, until the pair runs.
    std::vector<std::unique_ptr<CObjectPair>> m_JoinedApart;
    // The join is kept only where it leaves fewer questionable rows than the children
    // apart, which are tried first.
    bool m_bApartFirst = false;
    // A group's lines compared as text, as a trial run found them: the run that keeps the
    // group takes them instead of comparing the same lines again.
    struct TGroupRows {
        TDiffItemVector their, mine;
        bool bTheirBlocks = false, bMineBlocks = false;
    };
    std::unique_ptr<TGroupRows> m_pTrialGroupRows;
    bool m_bTrial = false; // the pair runs only to count its questionable rows
    // The leaf's rows and merge decisions were made ahead: its run only appends its
    // merged lines.
    bool m_bItemsPrepared = false;
    // The merged lines a worker collected with the rows it made ahead, for the walk to
    // append.
    std::unique_ptr<TMergedLines> m_pPreparedMergedLines;
    // ChangesBase of their and mine as found ahead: -1 not known, else 0 or 1.
    signed char m_ChangesBase[2] = {-1, -1};
    std::unique_ptr<CCodeObject> m_pOwnedSides[3];
    ILineSource* m_pSideBuffers[3] = {nullptr, nullptr, nullptr};
    IMergedLineSource* m_pMerged = nullptr;
    // The rows a run builds come from blocks of many at once; the blocks go after the
    // items that point into them.
    std::vector<std::unique_ptr<T3WayItem[]>> m_ItemBlocks;
    size_t m_nBlockItemsUsed = 0;
    std::vector<T3WayItemPtr> m_Items;
    std::vector<T3WayLineRange> m_3WayBlocks;
};
