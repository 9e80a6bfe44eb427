// A node of the compare tree: a section of the left file paired with the corresponding
// section of the right file (either may be missing), the child pairs of the sections
// nested inside, and for a leaf the rows and blocks the compare views show.
//
// What a pair reads of its code objects (line counts, positions, line hashes, kinds)
// comes with the code-object tree; until then those operations stay with the concrete
// pair classes.
#pragma once

#include <memory>
#include <vector>

#include "diff/BaseMatchEngine.h"

class CCodeObject;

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

    void BuildBlocks(bool bLineMode) override;
    void UpdateThresholds() override;
    void Clear() override;
    bool RefineBlock(int blockIndex, int leftStart, int leftCount, int rightStart, int rightCount, int& firstRow,
                     int& lastRow) override;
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
    void GetBlockRows(int blockIndex, int& leftRow, int& leftCount, int& rightRow, int& rightCount) const;
    int CompareRowToBlock(int absoluteRow, int blockIndex) const;
    bool CollectBlockRowSpans(int blockIndex, std::vector<TMergeBlock>& spans) const;
    void CollectRowSpans(int firstItem, int lastItem, std::vector<TMergeBlock>& spans) const;
    bool IsBlockResolved(int blockIndex) const;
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

private:
    void ClearPair();
};
