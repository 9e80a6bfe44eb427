// The base of every object that holds compare rows: the compare-tree pairs, the
// three-way pair and the section matcher. It owns the rows and blocks and keeps the
// matching thresholds.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "diff/CompareOptions.h"
#include "diff/DiffItem.h"
#include "diff/LineMatch.h"
#include "diff/LineSource.h"

class CBaseMatchEngine {
public:
    // The line sources and the options must outlive the engine; the language is 0 for a
    // text-oriented compare.
    CBaseMatchEngine(ILineSource* pLeft, ILineSource* pRight, int language, TCompareOptions& options);
    virtual ~CBaseMatchEngine();

    CBaseMatchEngine(const CBaseMatchEngine&) = delete;
    CBaseMatchEngine& operator=(const CBaseMatchEngine&) = delete;

    virtual void Run(bool flag) = 0;
    // Rebuilds the blocks from all rows: row mode for navigation and painting, line mode
    // for refinement.
    virtual void BuildBlocks(bool bLineMode);
    // Appends a block for each maximal run of differing rows of [firstRow, lastRow]; in row
    // mode a run the ignore options cover is left out and its rows get the reason.
    virtual void CollectBlocks(int firstRow, int lastRow, std::vector<TDiffBlock>& blocks, bool bLineMode);
    // 1 when pair a (left a, right a) is the better pairing, -1 when pair b is, 0 for no preference.
    virtual int CompareLinePairs(int leftA, int rightA, int leftB, int rightB);
    virtual void UpdateThresholds() = 0;
    virtual bool TestItemSpan(TIgnoreFlags flags, TDiffItem& row, DWORD& reason, bool flag);
    virtual bool TestRowSpan(TIgnoreFlags flags, int leftStart, int rightStart, int leftCount, int rightCount,
                             int blockWord1, int blockWord2, DWORD& reason);
    virtual bool IsIgnoreApplicable(TIgnoreFlags mask);
    virtual bool IsIgnoreBit4Applicable();
    virtual void Clear();
    virtual int GetSideLineCount(bool bLeft) = 0;
    // Line-mode blocks, then each one refined by similarity within the size limits and the
    // compare time-out.
    virtual void RebuildAndRefine();
    virtual void RefineBlocks();
    // Rows for two line ranges by similarity pairing; false (and no rows) when the ranges
    // are empty or the time-out struck while scoring.
    virtual bool DiffLineRanges(int leftStart, int leftCount, int rightStart, int rightCount, TDiffItemVector& rows,
                                bool bTimeout);
    // Whether refinement may splice all the new rows of the blocks in one pass at the end:
    // true only for an engine whose line pairing and row kinds never read its rows.
    virtual bool IsRefinementBlind() const { return false; }
    // Whether, refinement being blind, the line pairing of several blocks may also run at
    // once on worker threads: true only for an engine whose pairing changes nothing that
    // another block's pairing reads (its scratch being each thread's own).
    virtual bool CanRefineBlocksOnWorkers() const { return false; }
    // When the blocks of such an engine are refined on worker threads: at least
    // leastBlocks blocks holding leastLines lines, on at most mostWorkers workers beside
    // the calling thread (0: never). The rows are the same either way. Returns the limits
    // before.
    struct TRefineWorkerLimits {
        int leastBlocks;
        int leastLines;
        int mostWorkers;
    };
    static TRefineWorkerLimits SetRefineWorkerLimits(const TRefineWorkerLimits& limits);
    // Re-pairs the rows of a line-mode block; blockIndex is its first row, or -1 to search.
    virtual bool RefineBlock(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount,
                             int& firstRow, int& lastRow);
    virtual bool IsBelowLineThreshold(int score, int leftStart, int leftCount, int rightStart, int rightCount) = 0;
    virtual void RediffLineRange(int leftStart, int leftCount, int rightStart, int rightCount, TDiffItemVector& rows);
    virtual void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) = 0;
    // The comparable texts of two buffer lines, and a keyword score (0 for none). The
    // strings are the caller's and are reused from pair to pair.
    virtual void DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText, std::wstring& rightText,
                                  int& score) = 0;
    // Scores every line pair of two ranges into candidates, best first; false when the
    // time-out struck.
    virtual bool PairLinesBySimilarity(int leftStart, int leftCount, int rightStart, int rightCount,
                                       TLineMatchList& candidates, bool bTimeout);
    // The kind a chosen pairing of two lines gets; DIFF_ONE_SIDE when they must not share
    // a row.
    virtual int CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool flag) = 0;
    // Rows from matches sorted by left index; the lines between them become one-sided rows.
    virtual void ApplyMatchList(const TLineMatchList& matches, int leftStart, int leftCount, int rightStart,
                                int rightCount, TDiffItemVector& rows);
    // Splices new rows in place of the rows of a line range. The new rows are consumed.
    virtual void ReplaceBlockItems(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount,
                                   TDiffItemVector& newRows, int& firstRow, int& lastRow);
    virtual int GetLineThreshold() { return m_LineThreshold; }

    DWORD TestIgnoreBit(TIgnoreFlags mask, TDiffItem& row, bool flag);
    DWORD FindIgnoreReason(TDiffItem& row, bool flag);
    DWORD TestIgnoreBitOnSpan(TIgnoreFlags mask, int leftStart, int rightStart, int leftCount, int rightCount,
                              int blockWord1, int blockWord2);
    DWORD FindIgnoreReasonForSpan(int leftStart, int rightStart, int leftCount, int rightCount, int diffmarkId,
                                  DWORD givenReason);
    int GetDifferenceRatio(bool byRows, int fromLeft, int stopLeft, int fromRight, int stopRight) const;

    // trunc(scale × percent / 100), the percentage divided in double precision first.
    static int ComputeThreshold(UINT scale, int percent);
    // The languages whose blocks are refined only when small: none, JavaScript, HTML.
    static bool IsSizeLimitedLanguage(int language);
    // Greedy choice by score of candidates that cross no chosen one; the result is sorted
    // by left index.
    static void SelectConsistentMatches(int leftCount, int rightCount, const TLineMatchList& candidates,
                                        TLineMatchList& matches);
    static void EmitOneSidedRanges(int leftStart, int leftCount, int rightStart, int rightCount,
                                   TDiffItemVector& rows);

    const TDiffItemVector& GetRows() const { return m_Rows; }
    const std::vector<TDiffBlock>& GetBlocks() const { return m_Blocks; }
    TCompareOptions& GetOptions() const { return m_Options; }
    int GetLanguage() const { return m_Language; }

protected:
    // The new rows of the refined blocks, made before they are spliced: made[k] says
    // whether block k was refined, rows[k] holds its rows. Empty: none made ahead.
    struct TBlockRowsAhead {
        std::vector<char> made;
        std::vector<TDiffItemVector> rows;
    };
    // Fills the new rows of the eligible blocks on worker threads beside this one, where
    // there are enough of them to be worth it; leaves ahead empty otherwise.
    void RefineBlockRowsAhead(const std::vector<TDiffBlock>& blocks,
                              const std::function<bool(const TDiffBlock&)>& eligible, TBlockRowsAhead& ahead);
    int m_Language;
    bool m_bUseGlobalThresholds = true;
    int m_LinePercent = 0;
    int m_LineThreshold = 0;
    int m_WordPercent = 0;
    int m_WordThreshold = 0;
    ILineSource* m_pLeftSource;
    ILineSource* m_pRightSource;
    TDiffItemVector m_Rows;
    std::vector<TDiffBlock> m_Blocks;
    TCompareOptions& m_Options;
};
