// The one sequence diff of the program, over characters and over 32-bit line hashes and
// section keys. Not a shortest edit script: the ranges are split recursively at their
// longest common run, ties broken by fixed rules or by the engine, long inputs cut into
// windows, and a region without a usable anchor becomes changed rows paired in order.
//
// The runs are found from an index of equal elements (the positions of each value on
// side 2), so the work grows with the number of equal pairs rather than with the product
// of the lengths, and the recursion runs on an explicit stack over per-range run lists.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <vector>

#include "diff/DiffItem.h"
#include "platform/base/WinTypes.h"
#include "text/LineInfo.h"

class CBaseMatchEngine;

// A row as the sequence diff makes it: two lines and a kind, nothing more.
struct TPlainRow {
    int left;
    int right;
    TDiffItemKind kind;
};
typedef std::vector<TPlainRow> TPlainRowVector;

// Plain rows held as runs: rows of one kind whose lines go on one by one on each side
// (or stay -1) are one run. A diff that keeps most lines identical is a few runs where
// it was a row per line, so rows waiting while another diff runs take little room.
class CPlainRowRuns {
public:
    // Takes the rows in place of what was held; false, and nothing held, where the runs
    // would take no less room than the rows.
    bool Pack(const TPlainRowVector& rows);
    // Appends the rows packed, as they were.
    void Unpack(TPlainRowVector& rows) const;
    size_t RowCount() const { return m_RowCount; }
    size_t RunCount() const { return m_Runs.size(); }

private:
    struct TRun {
        TPlainRow first;
        int count;
    };
    std::vector<TRun> m_Runs;
    size_t m_RowCount = 0;
};

typedef UINT TSequenceDiffOptions;
const TSequenceDiffOptions SEQDIFF_PREFER_CORNER_RUN = 0x1;
// A run of at most 4 elements whose values are all at most 100 (empty and blank lines)
// is weak: it anchors only a range with one element on a side or a range at the start.
const TSequenceDiffOptions SEQDIFF_WEAK_RUN_RULE = 0x2;
const TSequenceDiffOptions SEQDIFF_TRIM_PREFIX = 0x4;
const TSequenceDiffOptions SEQDIFF_TRIM_SUFFIX = 0x8;
// A region without an anchor becomes all of side 1, then all of side 2, as one-sided rows.
const TSequenceDiffOptions SEQDIFF_ONE_SIDED_UNMATCHED = 0x10;
const TSequenceDiffOptions SEQDIFF_DEFAULT_OPTIONS =
    SEQDIFF_PREFER_CORNER_RUN | SEQDIFF_TRIM_PREFIX | SEQDIFF_TRIM_SUFFIX;

// Elements that are lines of text whose records the check can show: lines[side - 1] is
// the record of element 0 of that side, count[side - 1] the number of records from there.
// Two lines of one length and the same characters are then equal elements without asking
// the check; where the texts decide (bTextDecides), two lines whose texts differ are not.
struct TElementLines {
    const CLineInfo* lines[2] = {nullptr, nullptr};
    int count[2] = {0, 0};
    bool bTextDecides = false;
};

// Equal hashes are not equal text: a caller that diffs hashes tells the diff whether two
// elements with equal values really are equal. Sides are 1 and 2; indices are absolute.
class IEqualElementCheck {
public:
    virtual bool AreElementsEqual(int side1, int index1, int side2, int index2) const = 0;
    // The lines behind the elements, when they are lines the check compares by their
    // texts first; false when it has none to show.
    virtual bool GetElementLines(TElementLines& lines) const
    {
        (void)lines;
        return false;
    }

protected:
    ~IEqualElementCheck() = default;
};

// One maximal run of equal elements on one diagonal of the current remainder.
struct TCommonRun {
    int start1;
    int start2;
    int length; // 32 bits: the character and key diffs have no windows
    bool weak;
};

// A pair of equal elements, the k-th of their kind on each side of an element that
// occurs as often, and rarely (at most MaxSyncOccurrences times), on both: a place where
// the two sequences surely meet, at which a long diff can be cut into windows without
// cutting a match short.
const int MaxSyncOccurrences = 4;
struct TSyncPoint {
    int index1;
    int index2;
};

// Of candidates in ascending order of index1, the longest chain that also ascends in
// index2 (the first such chain met on a tie).
std::vector<TSyncPoint> LongestAscendingChain(const std::vector<TSyncPoint>& candidates);

// Windows are there for the cost, which grows with the equal pairs a window holds: a
// long diff of few distinct elements (blank lines and lone braces) gets windows short
// enough to hold no more equal pairs than a full window of ordinary source (about 3%
// of its pairs equal), and never shorter than a sixteenth of the window length.
int WindowLengthForDensity(int windowLength, double equalPairs, int length1, int length2);

// Diffs [start1, end1) against [start2, end2) window by window: each window ends at the
// furthest sync point within the window length of its start on both sides, or at the
// next sync point when none is that near. A stretch without sync points that is longer
// than a window on both sides goes through windows of the window length, each taking
// back the change region it ends in (resume) so that the next one diffs it again; one
// that moved on by less than half its size is doubled for the next try, up to 16 times
// the window length, where it keeps all but the last window length of differing rows.
// diffRange(end1, start1, end2, start2) appends the rows of one window;
// resume(start1, start2, limit) takes back at most limit differing rows (-1: no limit)
// of the window diffed last.
template <class TDiffRangeFn, class TResumeFn>
void DiffWindowsBetweenSyncPoints(int windowLength, const std::vector<TSyncPoint>& sync, int end1, int start1,
                                  int end2, int start2, TDiffRangeFn diffRange, TResumeFn resume)
{
    const int largest = 16 * windowLength;
    auto stretch = [&](int stop1, int stop2) {
        int size = windowLength;
        while (stop1 - start1 > size && stop2 - start2 > size) {
            const int from1 = start1, from2 = start2;
            diffRange(start1 + size, start1, start2 + size, start2);
            start1 += size;
            start2 += size;
            resume(start1, start2, size >= largest ? windowLength : -1);
            const int progress = std::max(start1 - from1, start2 - from2);
            size = 2 * progress < size ? std::min(2 * size, largest) : windowLength;
        }
        diffRange(stop1, start1, stop2, start2);
        start1 = stop1;
        start2 = stop2;
    };
    size_t k = 0;
    for (;;) {
        while (k < sync.size() && (sync[k].index1 <= start1 || sync[k].index2 <= start2))
            ++k;
        if (k == sync.size())
            break;
        size_t cut = k;
        for (size_t q = k; q < sync.size() && sync[q].index1 - start1 <= windowLength &&
                           sync[q].index2 - start2 <= windowLength;
             ++q)
            cut = q;
        stretch(sync[cut].index1, sync[cut].index2);
        k = cut + 1;
    }
    stretch(end1, end2);
}

// The element-independent half: the split, the emission of rows and the windows.
class CSequenceDiffCore {
public:
    CSequenceDiffCore(TSequenceDiffOptions options, bool bCloseness, int minRunLength, int windowLength,
                      CBaseMatchEngine* pTieBreak);

protected:
    // How much of its runs the list of a range holds.
    enum TRunListMode : unsigned char {
        RUNS_LONG,     // only those whose run over the whole remainder is long
        RUNS_COMPLETE, // all of them
        RUNS_MISSING,  // none yet: the range has no long run, its runs are found on demand
    };
    struct TSplitTask {
        int s1, e1, s2, e2;
        int bestLength; // 0: no run
        int best1, best2;
        bool bestWeak;
        TRunListMode mode;
        int listBegin, listEnd; // this range's runs in m_RunOrder
        int longRun = LongRun;  // RUNS_LONG: the length from which the list is whole
    };

    // A run this long over the whole remainder is never weak; only such runs are kept
    // from the scan of a remainder. A range of the recursion whose longest run is shorter
    // finds its runs again within its own bounds, which are small where that happens.
    static const int LongRun = 6;
    // A dense remainder is scanned in blocks of rows, 64 columns at a time: a run of
    // 2 * block - 1 or more elements fills a whole block along its diagonal. Only those
    // runs are kept; a range whose longest is shorter scans its own bounds again with
    // shorter blocks, and enumerates its runs once it is small. The first run of a
    // diagonal is then looked up when a range's corner asks for it.
    static constexpr int TopBlockRows = 32;
    static constexpr int FewestBlockRows = 3;
    static constexpr int EnumeratedArea = 256;

    void SplitAtLongestRun(int L1, int L2, int o1, int o2, const TSplitTask& top, TDiffItemVector& rows);
    // Takes back at most limit differing rows (-1: the whole region), never one before
    // firstRow, the first row of the window.
    void ResumeAfterWindow(int& start1, int& start2, TDiffItemVector& rows, int limit, size_t firstRow) const;
    void EmitUnmatchedRange(int s1, int e1, int s2, int e2, int o1, int o2, TDiffItemVector& rows) const;
    // Adds every maximal run within [s1, e1] x [s2, e2] (relative indices), each weak or
    // not as its run over the whole remainder is, as a new slice of m_RunOrder in
    // (diagonal, position) order; the longest length.
    int EnumerateRuns(int s1, int e1, int s2, int e2, int L1, int L2, int& listBegin, int& listEnd);
    // The first run of each diagonal, from the runs from firstRun on (made in row order).
    void NoteFirstRuns(int firstRun, int L1, int L2);
    int FirstLongestRun(int longest) const;
    // Fill m_Runs with the long runs of the remainder and the first run of each diagonal.
    void ScanLongRuns(int L1, int L2);
    // Appends the runs within [s1, e1] x [s2, e2] of 2 * blockRows - 1 elements or more
    // (each as far as it lies in the range), in the order of their rows; their count.
    int ScanRunsByBlocks(int s1, int e1, int s2, int e2, int L2, int blockRows, int classCount);
    // Orders the runs from firstRun on by (diagonal, position) as a new slice of m_RunOrder.
    void OrderRuns(int firstRun, int s1, int e1, int s2, int e2, int& listBegin, int& listEnd);
    // The runs of a range that has none in its list: by blocks while it is large, else all.
    // The top range of a remainder takes the first longest run in row order.
    void FindRunsOfRange(TSplitTask& task, int L1, int L2, int o1, int o2, bool bTop);
    void SetBest(TSplitTask& task, int run) const;
    bool IsEqualPair(int i, int j) const { return m_Class1[i] >= 0 && m_Class1[i] == m_Class2[j]; }

    TSequenceDiffOptions m_Options;
    bool m_bCloseness;
    int m_MinRunLength;
    int m_WindowLength;
    CBaseMatchEngine* m_pTieBreak;

    // The runs of the current remainder, and their indices in (diagonal, position) order,
    // the order in which ties are met; every range of the recursion owns a slice of it.
    std::vector<TCommonRun> m_Runs;
    std::vector<int> m_RunOrder;
    // The first run of each diagonal over the whole remainder: its side-1 start (-1: the
    // diagonal has none) and its length.
    std::vector<int> m_FirstStart; // FirstRunUnknown: not looked up yet
    std::vector<int> m_FirstLength;
    static constexpr int FirstRunUnknown = -2;
    int m_ClassCount = 0;
    double m_Density = 0; // of equal pairs in the remainder

    // The classes of the elements of the remainder (-1 for a side-1 element without a
    // side-2 equal), the side-2 positions of each class in ascending order, whether each
    // side-1 element is small for the weak-run rule, and the scan's column state.
    std::vector<int> m_Class2;
    std::vector<int> m_Class1;
    std::vector<int> m_ClassBegin;
    std::vector<int> m_Positions;
    std::vector<unsigned char> m_Small1;
    std::vector<int> m_ColumnRow;
    std::vector<int> m_ColumnRun;
    std::vector<int> m_ColumnLength;
    std::vector<std::uint64_t> m_ClassBits; // per class, its side-2 columns
    std::vector<int> m_SlotOfClass;         // a class's bit set in m_ClassBits, -1: none
    std::vector<int> m_ActiveRun; // per diagonal, its long run going on (its last row)
    std::vector<std::uint64_t> m_BlockBits;

private:
    void PartitionRuns(const TSplitTask& task, int c1, int c2, int b, int L2, int o1, int o2, TSplitTask& before,
                       TSplitTask& after);
    int PickBestRun(int begin, int end, int maxLength, int p1, int p2, int L2, int o1, int o2) const;
    bool TieWins(const TCommonRun& e, const TCommonRun& g, int p1, int p2, int L2, int o1, int o2) const;
    // Whether the run of the diagonal through (s1, s2) that is the first of its diagonal
    // holds that pair; then its length within the range and its weakness.
    bool FindCornerRun(const TSplitTask& task, int L1, int L2, int& length, bool& weak);
    // Fills the first run of diagonal d when the scan left it unknown.
    void FindFirstRunOfDiagonal(size_t d, int L1, int L2);
    bool IsWeakSegment(int first1, int length) const;

    std::vector<int> m_Scratch;
    std::vector<TSplitTask> m_Tasks;
};

template <class T>
class TSequenceDiff : public CSequenceDiffCore {
public:
    explicit TSequenceDiff(TSequenceDiffOptions options = SEQDIFF_DEFAULT_OPTIONS, bool bCloseness = false,
                           int minRunLength = 0, int windowLength = 0, CBaseMatchEngine* pTieBreak = nullptr)
        : CSequenceDiffCore(options, bCloseness, minRunLength, windowLength, pTieBreak)
    {
    }

    // Without a check, equal values are equal elements.
    void SetEqualElementCheck(const IEqualElementCheck* pCheck)
    {
        m_pCheck = pCheck;
        m_Lines = TElementLines();
        m_bLines = pCheck && pCheck->GetElementLines(m_Lines);
    }
    // Classes known in advance, by element index on each side (-1: unknown): elements
    // of one known class have equal values and the check finds them equal, so the diff
    // looks up one of them and gives the others its class. Null: none known.
    void SetKnownClasses(const std::vector<int>* classes) { m_pKnownClasses = classes; }

    // Appends the rows of [start1, end1) against [start2, end2) to the vector.
    void DiffInWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                       TDiffItemVector& rows);
    // The rows DiffInWindows would append, as plain rows (they carry nothing else), with
    // no more full rows held than one window makes; returns the number of identical rows.
    size_t DiffInWindowsPlain(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2,
                              TPlainRowVector& rows);
    // After a DiffInWindows that went through windows: the classes it told the elements
    // apart by, one per element from each start (equal values that the check found
    // equal share a class; -1 for a side-1 element without a side-2 equal). False, and
    // nothing taken, after a diff without windows.
    bool TakeWholeClasses(std::vector<int>& classes1, std::vector<int>& classes2);

private:
    // DiffInWindows, calling settled(rows) before each window: the rows there then are
    // final, and the hook may take them away.
    template <class TSettled>
    void DiffWindows(const T* seq1, int end1, int start1, const T* seq2, int end2, int start2, TDiffItemVector& rows,
                     TSettled settled);
    bool AreEqual(int index1, int index2) const;
    // The check's answer for two elements of equal values; lines of equal texts, the
    // usual case, are told without a call.
    bool CheckEqual(int side1, int index1, int side2, int index2) const
    {
        if (m_bLines && index1 < m_Lines.count[side1 - 1] && index2 < m_Lines.count[side2 - 1]) {
            const CLineInfo& a = m_Lines.lines[side1 - 1][index1];
            const CLineInfo& b = m_Lines.lines[side2 - 1][index2];
            const int length = a.GetLength();
            if (length == b.GetLength() && SameChars(a.GetText(), b.GetText(), length))
                return true;
            if (m_Lines.bTextDecides)
                return false;
        }
        return m_pCheck->AreElementsEqual(side1, index1, side2, index2);
    }
    static bool SameChars(const wchar_t* a, const wchar_t* b, int length)
    {
        // Most lines that meet here are short: a call costs more than their characters.
        if (length <= 8) {
            for (int k = 0; k < length; ++k)
                if (a[k] != b[k])
                    return false;
            return true;
        }
        return std::wmemcmp(a, b, static_cast<size_t>(length)) == 0;
    }
    void DiffRange(int end1, int start1, int end2, int start2, TDiffItemVector& rows);
    void DiffRemainder(int start1, int end1, int start2, int end2, TDiffItemVector& rows);
    // Fills the runs of the remainder; gives the top range of the split with the longest
    // run (the first in scan order on a tie).
    void FindLongestCommonRun(int start1, int L1, int start2, int L2, TSplitTask& top);
    // The elements that occur once on each side and equal each other, as a chain; the
    // number of equal pairs of the two ranges.
    double FindSyncPoints(int start1, int end1, int start2, int end2, std::vector<TSyncPoint>& sync);
    // Fills the classes of both sides of a range (m_Class1 and m_Class2, -1 for a side-1
    // element without a side-2 equal); the number of classes.
    int BuildClasses(int start1, int L1, int start2, int L2);
    // BuildClasses with equal(side, index, representative) telling whether an element
    // of a side is equal to a side-2 element of the same value.
    template <class TEqual>
    int BuildClassesWith(int start1, int L1, int start2, int L2, TEqual equal);
    // Moves the values to a table of the capacity (a power of two, room for them all).
    void GrowValueSlots(size_t capacity);
    static constexpr size_t FirstValueSlots = 4096;

    const T* m_pSeq1 = nullptr;
    const T* m_pSeq2 = nullptr;
    const IEqualElementCheck* m_pCheck = nullptr;
    TElementLines m_Lines;
    bool m_bLines = false;
    const std::vector<int>* m_pKnownClasses = nullptr;
    std::vector<int> m_ClassOfKnown;

    // The index of equal elements: classes of side-2 values (split by the check), the
    // side-2 positions of each class, and an open-addressing table from value to class.
    struct TElementClass {
        std::uint32_t value;
        int representative; // a side-2 index
        int nextSameValue;
    };
    std::vector<TElementClass> m_Classes;
    std::vector<unsigned char> m_ClassRepeated; // per class: more than one side-2 element
    // A value and its newest class (-1: an empty slot), so that a probe reads one place.
    struct TValueSlot {
        std::uint32_t value;
        int head;
    };
    std::vector<TValueSlot> m_ValueSlots;
    std::vector<int> m_DiagonalCount;
    // The classes of the whole range of a windowed diff, which its windows reuse.
    bool m_bWholeClasses = false;
    bool m_bWholeClassesKept = false; // the last diff left its whole classes
    std::vector<int> m_Whole1, m_Whole2;
    int m_WholeStart1 = 0, m_WholeStart2 = 0;
    int m_WholeClassCount = 0;
    std::vector<int> m_LocalOfWhole;
};

extern template class TSequenceDiff<wchar_t>;
extern template class TSequenceDiff<std::uint32_t>;
