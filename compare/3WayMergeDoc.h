// C3WayMergeDoc: the document of a three-way merge. It holds four buffers, their
// version, the common base, mine (called "local" in its messages) and the merged
// result; compares their with base and base with mine, lets the three-way pair combine
// the two into rows that are the same on all four panes, fills the merged pane with
// what only one side changed, and offers the commands that resolve the conflicts from
// either side, the conflict and diff navigation and the saving of the merged result.
//
// Sides are fixed: 0 their, 1 base, 2 mine, 3 merged. All four buffers always hold the
// same number of screen lines.
//
// The implementation is split by concern: opening, comparing, saving and navigation
// (3WayMergeDoc.cpp), the merge commands and the upkeep after edits
// (3WayMergeDocMerge.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "compare/BaseMergeDoc.h"
#include "diff/3WayObjectPair.h"
#include "diff/TextBufferLineSource.h"
#include "text/code/3WayTextBuffer.h"

// The merge commands of the merged pane and the frame, in command order.
enum TMergeCommandKind {
    MERGE_LINES_FROM_THEIR = 0,
    MERGE_LINES_FROM_MINE = 1,
    MERGE_BLOCK_FROM_THEIR = 2,
    MERGE_BLOCK_FROM_MINE = 3,
    MERGE_BLOCK_THEIR_THEN_MINE = 4,
    MERGE_BLOCK_MINE_THEN_THEIR = 5,
};

// The undo action of one merge command.
const int UNDO_ACTION_MERGE = 13;

class C3WayMergeDoc : public CBaseMergeDoc {
public:
    C3WayMergeDoc();
    ~C3WayMergeDoc() override;

    // --- Buffers and paths -------------------------------------------------------------
    C3WayTextBuffer* GetSideBuffer(int side) const;
    C3WayTextBuffer* GetMergedBuffer() const { return m_pSides[SIDE_MERGED]; }
    // The path of a side: their, base, mine or the merged output (side 3).
    CString& GetPath(int side);
    const CString& GetPath(int side) const;
    // Where the merged result goes: the merge's own output path, Mine's when none.
    CString GetMergeTarget() const;
    // True once the merged result reached its file (the exit status of a merge run).
    bool WasMergedSaved() const { return m_bMergedSaved; }
    // The conflicts still open when the merged result was last saved (their lines left
    // out of the file at the user's word).
    int ConflictsAtLastSave() const { return m_nConflictsAtSave; }

    // --- Opening and comparing -----------------------------------------------------------
    // Opens (or reopens) the three files and merges them. False when loading failed:
    // the views stay detached and nothing is compared.
    bool OpenDocs(LPCWSTR theirPath, LPCWSTR basePath, LPCWSTR minePath, const TLanguageRecord* language,
                  bool setPaths);
    // Reruns the merge with the stored paths after the code-oriented flag changed.
    // False when nothing was reopened (the user kept the merged edits, or loading failed).
    bool SwitchCodeOriented();
    // Asked before a reopen throws the merged pane away: true when it is unmodified, was
    // saved, or the user agreed to discard it.
    bool ConfirmDiscardMerged();
    bool LoadFiles();
    void ParseThreeSides(const TLanguageRecord* language);
    void Rescan();
    void BuildCompareTree();
    void RunRootCompare();
    void ClearCompareResult() override;
    CObjectPair* GetRootPair() const override { return m_pRoot.get(); }
    C3WayObjectPair* GetThreeWayRoot() const { return m_pRoot.get(); }

    // --- Merging ---------------------------------------------------------------------------
    // Each command edits only the merged buffer, as one undo step; false when nothing
    // changed.
    bool ApplyMergeCommand(int firstRow, int lastRow, int kind);
    bool UseLinesFromSide(int firstRow, int lastRow, int side);
    bool UseBlockFromSide(int firstRow, int lastRow, int side);
    bool UseBlockFromBoth(int firstRow, int lastRow, bool mineFirst);
    // The blocks that still hold an open conflict.
    int CountConflictBlocks() const;
    bool IsConflictBlock(int pairIndex, int blockIndex) const;

    // --- Navigation ----------------------------------------------------------------------
    bool HasNextConflict();
    bool HasPrevConflict();
    void GoToNextConflict();
    void GoToPrevConflict();
    void GoToNextDiff() override;
    void GoToPrevDiff() override;

    // --- Saving ------------------------------------------------------------------------
    // Writes the merged buffer to the path, atomically, in the encoding and line ends it
    // took from its sources. While conflicts are open their rows hold no merged line, so
    // the user is asked first: No writes nothing and returns false.
    bool SaveMerged(LPCWSTR path);
    // Asked before the document closes: false keeps it open (cancelled, or the save
    // failed).
    BOOL SaveModified() override;
    BOOL OnNewDocument() override;

    // --- Layout and edits ----------------------------------------------------------------
    void Relayout(int firstRow, int delta, CObjectPair* pair, bool shift) override;
    void UpdateBufferViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                           int line) override;
    int OnLinesEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, int firstLine, int lastLine,
                      int& firstRow, int& lastRow, bool notify) override;
    int OnTextEdited(bool inserted, CObjectPair* pair, CBaseTextBufferEx* buffer, CPoint textStart, CPoint textEnd,
                     CPoint& start, CPoint& end, bool notify) override;
    CObjectPair* GetPairByPath(const std::vector<int>& path, bool displayOrder) const override;
    void ApplyToPairPath(int otherSide, int firstRow, int& lastRow, const std::vector<int>& path,
                         const TCodeObjectVector& objects) override
    {
    }
    bool GetLineStartState(const CBaseTextBufferEx* buffer, int screenLine, int& state) const override;
    // A buffer's word that it changed; while workers read the files it is kept for this
    // thread to take once they are done.
    void SetModifiedFlag(bool modified) override;
    using CBaseMergeDoc::SetModifiedFlag;
    // The overview bar follows a change of the merged rows; a new last row of -1 means
    // the rows went away.
    void UpdateOverviewRows(int firstRow, int oldLastRow, int newLastRow);

protected:
    bool IsThreeWay() const override { return true; }

private:
    // The merged buffer as the three-way pair reads and fills it.
    class CMergedLineSource : public IMergedLineSource {
    public:
        explicit CMergedLineSource(CBaseTextBuffer& buffer) : m_buffer(buffer), m_lines(buffer, true) {}
        int GetTextLineCount(bool all) const override { return m_lines.GetTextLineCount(all); }
        LPCWSTR GetLineText(int line) const override { return m_lines.GetLineText(line); }
        int GetLineLength(int line) const override { return m_lines.GetLineLength(line); }
        CObjectPair* GetLineOwner(int line) const override { return m_lines.GetLineOwner(line); }
        void SetLineOwner(int line, CObjectPair* pair) override { m_lines.SetLineOwner(line, pair); }
        int GetLineClass(int line) const override { return m_lines.GetLineClass(line); }
        DWORD GetLineFlags(int line) const override { return m_lines.GetLineFlags(line); }
        int GetMatchingBraceLine(int line) const override { return m_lines.GetMatchingBraceLine(line); }
        const std::vector<CLineInfo>* GetLineStore() const override { return m_lines.GetLineStore(); }
        bool IsInsertingIntoGap() const override { return m_buffer.IsInsertingIntoGap(); }
        bool IsThreeWaySource() const override { return true; }
        void InsertLine(int line, LPCWSTR text) override { m_buffer.InsertLine(text, -1, line, false); }
        // The merged buffer is no side's: the side lines are taken without a copy.
        void AppendLines(const std::vector<std::wstring_view>& lines) override { AppendLines(lines, {}); }
        void AppendLines(const std::vector<std::wstring_view>& lines, const std::vector<bool>& cut) override
        {
            m_buffer.AppendLinesAsViews(lines, cut);
        }

    private:
        CBaseTextBuffer& m_buffer;
        CTextBufferLineSource m_lines;
    };

    ILineSource* GetLineSource(int side) const;
    IMergeView* GetMergedView() const { return m_pViews[SIDE_MERGED]; }
    // The merged buffer takes the encoding and line ends of Mine, of Base when Mine was
    // not read.
    void TakeMergedFormat();
    // The leaf pair that owns the row.
    C3WayObjectPair* PairAtRow(int row) const;
    // Both rows inside one diff block: its pair and index. Rows in two blocks are told
    // to the user; rows outside any block are refused silently.
    bool FindBlockOfRows(int firstRow, int lastRow, int& pairIndex, int& blockIndex);
    void GetBlockRange(int pairIndex, int blockIndex, int& firstRow, int& count) const;
    bool ReplaceMergedRows(int firstRow, int lastRow, int side);
    bool CopySideRowsToMerged(int firstRow, int lastRow, int side);
    // The side's lines on the rows, as the merged buffer takes them.
    bool CollectSideLines(int side, int firstRow, int lastRow, CStringArray& lines,
                          std::unique_ptr<CArray<int>>& exact, std::unique_ptr<CArray<int>>& normalised) const;
    void PlaceMergedCaret(int row);
    // The first conflict block scanning forward from (p, k) (included when the flag says
    // so) or backward from before it; false when there is none.
    bool FindConflictForward(int pairIndex, int blockIndex, bool includeFirst, int& foundPair,
                             int& foundBlock) const;
    bool FindConflictBackward(int pairIndex, int blockIndex, int& foundPair, int& foundBlock) const;
    void BlockAtCaretForBackwardScan(int& pairIndex, int& blockIndex);
    bool FindNextConflictFromCaret(int& foundPair, int& foundBlock);
    bool FindPrevConflictFromCaret(int& foundPair, int& foundBlock);
    void GoToConflict(bool previous);
    // After a leaf pair took an edit: the screen lines follow its new row count and the
    // overview bar its rows.
    void FollowPairEdit(CObjectPair* pair, int oldItems, int delta, int first, int oldLast, int newLast, bool notify);
    void FillOverviewBar();

    C3WayTextBuffer* m_pSides[4] = {nullptr, nullptr, nullptr, nullptr}; // owned by the base's buffers
    std::unique_ptr<CTextBufferLineSource> m_pSources[3];
    std::unique_ptr<CMergedLineSource> m_pMergedSource;
    CString m_paths[4];
    bool m_bRead[3] = {false, false, false};
    bool m_bMergedSaved = false;
    int m_nConflictsAtSave = 0;
    // Set while workers read the three files: what they would tell the views and the
    // document waits.
    bool m_bLoadingSides = false;
    std::atomic<int> m_nModifiedDuringLoad{-1}; // -1: nothing said, else the last flag
    std::unique_ptr<CObjectPair> m_pTheirBase;
    std::unique_ptr<CObjectPair> m_pBaseMine;
    std::unique_ptr<C3WayObjectPair> m_pRoot;
};
