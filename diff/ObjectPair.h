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
