// CCodeMergeDoc: the document of a two-way file compare. It holds the two side buffers,
// the file names, the compare tree with its layout into the screen lines of both
// buffers, the section filter, the diffmarks, the shared word-wrap table and the manual
// alignment anchors, and it keeps all of them current while either side is edited.
//
// The implementation is split by concern: opening and comparing (CodeMergeDoc.cpp),
// copy and merge (CodeMergeDocCopy.cpp), diffmarks (CodeMergeDocDiffmarks.cpp), edit
// upkeep (CodeMergeDocEdits.cpp), word wrap (CodeMergeDocWrap.cpp) and manual
// alignment (CodeMergeDocAlign.cpp).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "compare/BaseMergeDoc.h"
#include "compare/LaidOutRows.h"
#include "diff/TextBufferLineSource.h"
#include "text/code/CodeTextBuffer.h"

// Which pairs a layout shows.
typedef BYTE TSectionFilter;
const TSectionFilter SECTION_FILTER_ALL = 0;
const TSectionFilter SECTION_FILTER_DIFF = 1;
const TSectionFilter SECTION_FILTER_SAME = 2;
const TSectionFilter SECTION_FILTER_ISOLATED = 3;
const TSectionFilter SECTION_FILTER_LEFT_ISOLATED = 4;
const TSectionFilter SECTION_FILTER_RIGHT_ISOLATED = 5;
const TSectionFilter SECTION_FILTER_DIFF_NO_ISOLATED = 6;

// Flags of a diffmark beside its kind: new for the pane, and renamed by the document.
const DWORD DIFFMARK_NEW = 0x10;
const DWORD DIFFMARK_RENAMED = 0x20;

// How the copy driver gathers its rows.
const int COPY_RANGE_CARET_BLOCK = 0;
const int COPY_RANGE_BUTTON_BLOCK = 1;
const int COPY_RANGE_SELECTION_OR_CARET = 2;
const int COPY_RANGE_SELECTION = 4;

// The wrap of one screen line over both sides: its first wrap row from the top, the
// wrap rows after the first (the taller side's), and each side's break positions.
struct TWrapRecord {
    int firstWrapRow = 0;
    int extraRows = 0;
    std::vector<int> leftBreaks;
    std::vector<int> rightBreaks;
    bool sameAsLeft = false;
};

// A number as decimal text.
CString FormatInt(unsigned number);

// The positions at which the continuation rows of a line start when it is wrapped at
// the width; a tab counts as the full tab size.
int ComputeWrapBreaks(LPCWSTR chars, int length, int tabSize, int width, std::vector<int>& breaks);

// The text lines each side shows in a block (relative to the pair's objects; -1, -1
// for a side without any), by which a block is found again after the other side was
// edited.
// A side without lines in the block is found by where it stands: the last line the
// side shows before the block (-1: none).
struct TBlockLines {
    int left[2] = {-1, -1};
    int right[2] = {-1, -1};
    int before[2] = {-1, -1}; // left, right
    bool operator==(const TBlockLines&) const = default;
};
std::vector<TBlockLines> CollectBlockLines(const CObjectPair& pair);

// A diffmark of a pair as an edit found it: a block diffmark with the lines of its
// block, a section diffmark of the pair itself. Kept with the undo record of an edit
// that took it away, so that undoing the edit brings it back.
struct TDiffmarkTakenByEdit {
    TDiffmark diffmark;
    TBlockLines lines;
    int row = -1; // the first row of its pair, when the edit took the whole pair away
};

// The diffmark of a section with children that a section copy took away, kept with the
// copy's undo record. Its pair is null once the copy took the section away whole: the
// undo then builds a new pair for the section's lines, found by where the section
// started and by its caption.
struct TSectionDiffmarkOfCopy {
    TDiffmark diffmark;
    bool taken = true; // false while the copy is undone
    int row = -1;      // the section's first row before the copy
    int rows = 0;      // and the number of its rows
};

// The change of one row, to find the rows with the same change.
struct TChangeRecord {
    std::vector<DWORD> leftRuns; // start << 16 | length
    std::vector<DWORD> rightRuns;
    CString leftText;
    CString rightText;
    bool hasLeftText = false;
    bool hasRightText = false;
    int kind = 3;
    bool filled = false;

    bool HoldsChange() const { return filled && (kind == 2 || (kind == 3 && (!leftRuns.empty() || !rightRuns.empty()))); }
    bool operator==(const TChangeRecord& other) const;
};

class CCodeMergeDoc : public CBaseMergeDoc {
public:
    CCodeMergeDoc();
    ~CCodeMergeDoc() override;

    // --- Process-wide copy modes ---------------------------------------------------------
    // A copy first copies every other row with the same change.
    static bool IsSameChangesMode();
    static void SetSameChangesMode(bool on);
    // A copy is one step of the auto-merge and goes on to the next block.
    static bool IsAutoMergeStep();
    static void SetAutoMergeStep(bool on);

    // --- Opening and comparing -----------------------------------------------------------
    // False when the files could not be loaded: the document is then empty.
    bool OpenDocs(LPCWSTR leftPath, LPCWSTR rightPath, const TLanguageRecord* language, bool setNames);
    // Opens the files again after the code-oriented flag changed; unsaved edits are
    // given up only after the user agreed. False when nothing was opened.
    bool SwitchCodeOriented();
    // Asks before unsaved edits of either side are given up; true when there are none
    // or the user agreed.
    bool ConfirmDiscardEdits();
    bool LoadFiles(LPCWSTR leftPath, LPCWSTR rightPath);
    void ParseBothSides(const TLanguageRecord* language);
    void Rescan();
    void RunCompare();
    void CreateRootPair();
    void CompareWholeFile();
    void CompareSameNameSections();
    void RunRootPairCompare();
    void ResetCompareState();
    void ClearCompareResult() override;
    CObjectPair* GetRootPair() const override { return m_pRootPair.get(); }
    bool HasCompareTree() const;

    // --- Layout and views ------------------------------------------------------------------
    void Relayout(int firstRow, int delta, CObjectPair* pair, bool shift) override;
    // For a document no window will show, written out once as a report and closed (the
    // unattended run): its layouts keep the rows' owners as runs (GetLaidOutRows) and
    // leave the buffers without screen lines, which would cost a record for each row on
    // each side and tell the report nothing the owners do not. Anything else that
    // changes the rows (an edit) first gives the buffers their screen lines, and the
    // document goes on as any other. Set before the first compare.
    void SetLayoutWithoutScreenLines(bool without) { m_bRowsAsRuns = without; }
    // The rows' owners when the layout kept them as runs; null when the buffers' screen
    // lines hold them.
    const CLaidOutRows* GetLaidOutRows() const { return m_bRowsAsRuns ? &m_laidOutRows : nullptr; }

private:
    void GiveRowsToScreenLines();

public:
    void UpdateBufferViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                           int line) override;
    bool IsPairHidden(const CObjectPair* pair) const override;
    TSectionFilter GetSectionFilter() const { return m_nSectionFilter; }
    void SetSectionFilter(TSectionFilter filter) { m_nSectionFilter = filter; }
    IMergeView* GetMergeView(int side) const { return side == 0 || side == 1 ? m_pViews[side] : nullptr; }
    IMergeView* GetActiveCodeView() const;
    CObjectPair* GetPairAtRow(int row, bool sectionParent) const;
    CObjectPair* GetPairByPath(const std::vector<int>& path, bool displayOrder) const override;
    void ShowObject(const CCodeObject* object, int side);
    void UpdateMarginButtonsInViews(const IMergeView* skip, bool all);
    void RefreshPopupsInViews(const IMergeView* skip, bool all);
    CString GetFileNameOfView(const IMergeView* view) const;
    CString GetLineEndText() const;
    CString GetEncodingText() const;
    bool GetLineStartState(const CBaseTextBufferEx* buffer, int screenLine, int& state) const override;

    // --- Files -----------------------------------------------------------------------------
    CCodeTextBuffer* GetLeftBuffer() const { return m_pLeft; }
    CCodeTextBuffer* GetRightBuffer() const { return m_pRight; }
    CCodeTextBuffer* GetSideBuffer(bool bLeft) const { return bLeft ? m_pLeft : m_pRight; }
    const CString& GetLeftFileName() const { return m_strLeftFile; }
    const CString& GetRightFileName() const { return m_strRightFile; }
    bool LeftExists() const { return m_bLeftExists; }
    bool RightExists() const { return m_bRightExists; }
    const CString& GetLeftTimeText() const { return m_strLeftTime; }
    const CString& GetRightTimeText() const { return m_strRightTime; }
    void SetSideFileName(bool bLeft, LPCWSTR path);
    // The modification time last seen of a side's file, kept by the frame's check for
    // files changed outside.
    void SetSideTimeText(bool bLeft, const CString& time) { (bLeft ? m_strLeftTime : m_strRightTime) = time; }
    bool SaveSide(bool bLeft, LPCWSTR path);
    // Asked before the document closes: false keeps it open (cancelled, or a save failed).
    BOOL SaveModified() override;
    void SwapSides();

    // --- Navigation --------------------------------------------------------------------------
    void GoToNextDiff() override;
    void GoToPrevDiff() override;

    // --- Copy and merge ------------------------------------------------------------------
    int CopyToOtherSide(bool toRight, int rangeMode, int row);
    void CopyCommand(bool toRight);
    bool CanCopyToOtherSide();
    // A copy writes into the side it goes to and takes the text of the side it comes
    // from: a read-only side takes none, and a binary file's placeholder line is no text
    // to give.
    bool CanCopyInDirection(bool toRight) const;
    bool RangeTouchesBlock(int firstRow, int lastRow);
    bool SelectionTouchesBlock(const IMergeView* view);
    // True when an edit happened.
    bool CopyRowsOfPair(bool toRight, CObjectPair* pair, int firstRow, int count, bool insideGroup);
    bool DeleteRows(bool toRight, int firstRow, int lastRow, bool insideGroup);
    bool CopyPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup);
    bool CopyLeafPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup);
    bool CopyParentPair(bool toRight, CObjectPair* pair, bool allBlocks, bool insideGroup);
    void CopyAllDiffmarks(bool toRight, bool insideGroup);
    void CopyAllExceptDiffmarks(bool toRight, bool allBlocks, bool insideGroup);
    // The number of rows copied.
    int ApplySameChanges(bool toRight, int firstRow, int count);
    void IgnoreSameChanges(int firstRow, int count);
    void IgnoreAllSameChangesCommand();
    // The same for the block at a row of the views.
    void IgnoreAllSameChangesAt(int row);
    void IgnoreRow(int row);
    bool FillChangeRecord(int row, TChangeRecord& record) const;

    // --- Diffmarks ------------------------------------------------------------------------
    typedef std::map<int, std::unique_ptr<TDiffmark>> TDiffmarkMap;
    const TDiffmarkMap& GetDiffmarkMap() const { return m_diffmarks; }
    TDiffmark* FindDiffmark(int number) const;
    int GetNextDiffmarkNumber() const { return m_nNextDiffmark; }
    int AddBlockDiffmark();
    int AddSectionDiffmark(CObjectPair* pair);
    int AddSectionDiffmarkAtCaret();
    void RemoveDiffmark(int number);
    int RemoveDiffmarkAtCaret();
    void RemoveAllDiffmarks();
    void ClearDiffmarkMarks(const TDiffmark& diffmark);
    // The section diffmarks of the pair and of every section below it are taken away,
    // before the pair is copied; the copy's blocks take the others through the edit
    // upkeep.
    std::vector<TSectionDiffmarkOfCopy> TakeSectionDiffmarks(CObjectPair* pair);
    void FormatBlockRange(int pairIndex, int blockIndex, CString& name) const;
    // Every diffmark named again from what its block or section shows now.
    void RefreshDiffmarkNames();
    static void SectionCaption(const CObjectPair* pair, CString& text);
    bool IsRowDiffmarked(int row);
    bool IsRowInDiffmarkedPair(int row) const;
    bool IsRowInDiffmarkedBlock(int row);
    void InvalidatePairRows(const CObjectPair* pair);
    void InvalidateBlockAtRow(int row);

    // --- Keeping the compare current while editing -------------------------------------
    int OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine, int lastLine,
                      int& firstRow, int& lastRow, bool notify) override;
    int OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart, CPoint textEnd,
                     CPoint& start, CPoint& end, bool notify) override;
    // With the lines of the old blocks, a block diffmark follows its block by the lines
    // of the side that was not edited; without them, by its rows.
    void AfterPairEdit(bool leftEdited, CObjectPair* pair, TPairStatus oldStatus,
                       const std::vector<TDiffBlock>& oldBlocks, const std::vector<TBlockLines>* oldLines = nullptr);
    void RemapBlockDiffmarks(bool leftEdited, CObjectPair* pair, const std::vector<TDiffBlock>& oldBlocks,
                             const std::vector<TDiffBlock>& newBlocks, const std::vector<TBlockLines>* oldLines = nullptr);
    void RemoveDiffPairOf(CObjectPair* pair);
    void RemoveDiffPairAt(int index, CObjectPair* pair);
    void InsertDiffPair(CObjectPair* pair) override;
    enum TIndexAdjust { INDEX_REMOVED = 0, INDEX_INSERTED = 1 };
    void AdjustDiffmarkIndexes(TIndexAdjust mode, int index, int delta);
    void UpdateLinesGraph(int firstRow, int oldLastRow, int newLastRow);
    void CollectEditSpans(int firstRow, int lastRow, std::vector<TOverviewMark>& marks) const;
    void CollectModifiedLineMarks(int firstRow, int lastRow, std::vector<TOverviewMark>& marks) const;
    void AddToDiffBlockCount(int delta);
    void OnRecordUndone(CBaseTextBufferEx* buffer, const void* record) override;
    void ApplyToPairPath(int side, int firstRow, int& lastRow, const std::vector<int>& path,
                         const TCodeObjectVector& objects) override;
    std::unique_ptr<CObjectPair> NewPair(CCodeObject* left, CCodeObject* right, bool run);
    std::unique_ptr<CObjectPair> BuildSideOnlyPair(bool left, CCodeObject* object);
    void BuildPairsForObjects(bool left, const TCodeObjectVector& objects,
                              std::vector<std::unique_ptr<CObjectPair>>& pairs);
    void NotifyFramePairs(TPairNotice notice, const std::vector<CObjectPair*>& pairs, bool refresh);

    // --- Word wrap ----------------------------------------------------------------------
    void SetSharedWrap(bool shared) override;
    bool IsWrapTableFromOtherView(const IMergeView* view) const;
    bool GetWordWrap() const { return m_bWordWrap; }
    void SetWordWrap(bool on);
    void ResetWrapTable(const IMergeView* view, int firstLine, int lastLine);
    void FreeWrapTable();
    int GetFirstWrapRow(int line, bool wholeLine);
    int GetExtraWrapRowCount(int line, bool wholeLine);
    int GetWrapRowStart(const IMergeView* view, int line, int n, bool wholeLine);
    void BuildWholeLineBreaks(int line, const IMergeView* left, const IMergeView* right);
    int GetBuiltWrapCount() const { return m_nLastWrap + 1; }

    // The number of diff blocks of this compare, as the status bar shows it.
    int GetDiffBlockCount() const { return m_nDiffBlockCount; }

    // --- Manual alignment ------------------------------------------------------------------
    void SetFirstAlignAnchor(IMergeView* view, int row);
    void SetSecondAlignAnchor(IMergeView* view, int row);
    bool IsWaitingForSecondAnchor() const;
    void ClearAlignAnchors();
    int AlignRows(bool repeat);
    bool AlignSections(CObjectPair* leftPair, int leftLine, CObjectPair* rightPair, int rightLine);
    int AlignToSameNameSection(IMergeView* view, int row);

protected:
    ILineSource* GetLineSource(int side) const { return m_pSources[side].get(); }
    CCodeTextBuffer* GetTargetBuffer(bool toRight) const { return toRight ? m_pRight : m_pLeft; }
    IMergeView* GetSourceView(bool toRight) const { return toRight ? m_pViews[0] : m_pViews[1]; }
    // Copy helpers.
    bool CollectCopyRange(bool toRight, int rangeMode, int row, int& firstRow, int& count,
                          std::vector<CObjectPair*>& pairs);
    void CollectLeafPairs(int firstRow, int lastRow, std::vector<CObjectPair*>& pairs) const;
    bool InsertRows(bool toRight, int firstRow, int lastRow, bool insideGroup);
    void FinishAllCopy(bool toRight, int oldTopLine);
    bool IsDeleted(const CObjectPair* pair) const { return m_deletedPairs.count(pair) != 0; }
    // The rows of unresolved blocks, last first.
    std::vector<int> CollectUnresolvedRows() const;
    // Wrap helpers.
    bool IsWrapTableApplying() const;
    int WrapWidth() const;
    void EnsureWrapTable(int line);
    int BuildWrapRecord(int line, int firstRow, int width);
    // Diffmark helpers.
    int AddDiffmark(DWORD kind, int pairIndex, int blockIndex, CObjectPair* pair, const CString& name);
    void EraseDiffmark(int number);
    // Every diffmark that refers to the pair or any pair below it goes: the pairs are
    // about to be deleted.
    void DropDiffmarksOfSubtree(const CObjectPair* pair);
    void RenameDiffmark(TDiffmark& diffmark);
    // The name the diffmark's block or section gives it now.
    CString CurrentDiffmarkName(const TDiffmark& diffmark) const;
    // The pair that owns the row in the side's buffer.
    CObjectPair* OwnerOfRow(bool bLeft, int row) const;
    // What an edit changes of a pair, taken before the edit.
    struct TPairEditState {
        explicit TPairEditState(const CObjectPair& pair)
            : blockCount(pair.GetBlockCount()), blocks(pair.GetBlocks()), lines(CollectBlockLines(pair)),
              status(pair.GetStatus()), items(pair.GetItemCount())
        {
        }
        int blockCount;
        std::vector<TDiffBlock> blocks;
        std::vector<TBlockLines> lines;
        TPairStatus status;
        int items;
        // The edit's undo record, the one being applied when the edit is an undo or a
        // redo, and the pair's diffmarks with the lines of what they mark.
        const void* record = nullptr;
        bool applying = false;
        std::vector<TDiffmarkTakenByEdit> diffmarks;
    };
    // The rows around a whole-line edit as they stood before it, with a hash of the text
    // the other side showed on each, kept for the edit's undo record: the undo puts the lines back
    // and these rows with them, where comparing the stretch again could pair them
    // otherwise than the first compare did.
    struct TRowsBeforeEdit {
        bool leftEdited = true;
        int firstItem = 0;  // the stretch's first row, from the pair's first
        int itemsAfter = 0; // the pair's rows after the stretch
        TDiffItemVector rows;
        std::vector<size_t> otherHashes; // the other side's text of each row, 0 for none
    };
    typedef std::pair<const void*, const CObjectPair*> TRowsBeforeKey;
    void RememberRowsBeforeEdit(const CObjectPair& pair, const CBaseTextBufferEx& buffer, int firstRow, int lastRow);
    // After the pair took the undo of a remembered edit: its rows of before, when the
    // undo gave back the same lines on both sides. The edit's row range becomes the
    // pair's whole range, from its item count before the edit; false when nothing was
    // given back.
    bool GiveBackRowsBeforeEdit(const void* record, CObjectPair* pair, int itemsBefore, int& first, int& oldLast,
                                int& newLast);
    void ForgetRowsBeforeEdits();
    // The record an edit of the buffer makes (or applies) and the pair's diffmarks as the
    // edit finds them, taken before it.
    void TakeEditState(TPairEditState& before, const CBaseTextBufferEx& buffer, const CObjectPair& pair) const;
    // After the upkeep of an edit: the pair's diffmarks the edit took away are kept with
    // its undo record; when the edit applied a record, what that record took away before
    // comes back where its block is back.
    void KeepDiffmarksTakenByEdit(const TPairEditState& before, CObjectPair* pair);
    bool RestoreDiffmark(const TDiffmarkTakenByEdit& taken, CObjectPair* pair);
    // A pair an edit takes away whole is a new pair when the undo puts its lines back:
    // its diffmarks are kept by the row it started on, for the pairs the undo makes.
    void KeepDiffmarksOfRemovedPair(const TPairEditState& before, int firstRow);
    void RestoreDiffmarksOfRemovedPairs(const CBaseTextBufferEx& buffer, const std::vector<CObjectPair*>& made);
    void ForgetDiffmarksTakenByEdits(const std::set<const CObjectPair*>* pairs = nullptr);
    // The section diffmarks a section copy took away are kept with the first undo record
    // of the copy: undoing that record (the last of the copy's undo) gives them back,
    // redoing it (the first of its redo) takes them again. Without such a record (the
    // copy changed nothing) they are given back at once.
    void KeepSectionDiffmarksOfCopy(const CUndoGroup* group, int firstRecord, std::vector<TSectionDiffmarkOfCopy> marks);
    void ApplySectionDiffmarksOfRecord(const CBaseTextBufferEx& buffer);
    bool RestoreSectionDiffmark(TSectionDiffmarkOfCopy& mark);
    // The pair an undo made for a section that a copy took away whole, or null.
    CObjectPair* FindSectionPutBack(const TSectionDiffmarkOfCopy& mark) const;
    // The undo of such a copy gives the section's lines back piece by piece, each piece a
    // pair of its own: the pieces become the section again, as a fresh compare shows it.
    bool RebuildSectionPutBack(CBaseTextBufferEx& buffer, const TSectionDiffmarkOfCopy& mark);
    // Keeps one diffmark with the record of the edit that took it, for a bounded number
    // of records: the oldest go first.
    void KeepDiffmarkTaken(const TRowsBeforeKey& key, const TDiffmarkTakenByEdit& mark);
    // After the pair took the edit: the screen lines, the count, the list, the panes; a
    // pair left without rows goes.
    void FinishPairEdit(CObjectPair* pair, const CBaseTextBufferEx* buffer, const TPairEditState& before, int delta,
                        int first, int oldLast, int newLast, bool notify);
    // Moves the lines the tree's pairs claimed down by the lines of the objects, which
    // were just inserted on the side.
    void ShiftClaimsForNewLines(int side, const TCodeObjectVector& objects);
    // The pair and every pair below it, in the full child lists.
    static std::vector<CObjectPair*> CollectSubtree(CObjectPair* pair);
    // The overview bar's marks made again from the change spans, the visible range from
    // the top and the current line at the row.
    void RebuildOverviewMarks(int currentRow);
    // Calls the action for every row, last first, that holds one of the changes of the
    // range's rows; the number of such rows.
    template <class Action>
    int ForEachRowWithSameChange(int firstRow, int count, Action action);
    // Deletes a pair taken out of the tree; the frame and the diffmarks let go first.
    void DeleteDetachedPairs(std::vector<std::unique_ptr<CObjectPair>>& owned);

    CCodeTextBuffer* m_pLeft = nullptr;  // owned by the base's buffers
    CCodeTextBuffer* m_pRight = nullptr;
    std::unique_ptr<CTextBufferLineSource> m_pSources[2];
    CString m_strLeftFile;
    CString m_strRightFile;
    bool m_bLeftExists = false;
    bool m_bRightExists = false;
    CString m_strLeftTime;
    CString m_strRightTime;
    TSectionFilter m_nSectionFilter = SECTION_FILTER_ALL;
    bool m_bWordWrap = false;
    std::vector<TWrapRecord> m_wrapTable;
    int m_nLastWrap = -1;
    const IMergeView* m_pWrapBuiltFor = nullptr;
    bool m_bWrapShared = false;
    std::vector<int> m_wholeLineBreaks[2];
    int m_nWholeLine = -1;
    bool m_bWholeLineSameAsLeft = false;
    int m_nNextDiffmark = 0;
    TDiffmarkMap m_diffmarks;
    std::unique_ptr<CObjectPair> m_pRootPair;
    bool m_bSameChangeBusy = false;
    // Whether the layout keeps the rows in m_laidOutRows rather than in screen lines.
    bool m_bRowsAsRuns = false;
    CLaidOutRows m_laidOutRows;
    // Pairs deleted by edits during the running copy, so that its loops never follow one.
    std::set<const CObjectPair*> m_deletedPairs;
    std::map<TRowsBeforeKey, std::vector<TDiffmarkTakenByEdit>> m_diffmarksTakenByEdit;
    std::deque<TRowsBeforeKey> m_diffmarksTakenOrder; // oldest first
    std::map<const void*, std::vector<TSectionDiffmarkOfCopy>> m_sectionDiffmarksOfCopies;
    // The section diffmarks of the section copy under way, before its record is known.
    std::vector<std::vector<TSectionDiffmarkOfCopy>*> m_copyingSectionDiffmarks;
    std::deque<const void*> m_sectionDiffmarksOrder; // oldest first
    std::map<TRowsBeforeKey, TRowsBeforeEdit> m_rowsBeforeEdit;
    std::deque<TRowsBeforeKey> m_rowsBeforeOrder; // oldest first
    size_t m_nRowsKeptForUndo = 0;                 // the rows of all kept edits
    int m_nDiffBlockCount = 0;
    IMergeView* m_pAnchorView[2] = {nullptr, nullptr};
    int m_nAnchorRow[2] = {-1, -1};
};
