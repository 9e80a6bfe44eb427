// What the report writer reads of a two-way compare document: the document's tree,
// pairs, blocks and buffers, and the widest row of each side as its view shows it.
#pragma once

#include "compare/ReportSource.h"

class CCodeMergeDoc;
class CVxTextView;

class CCompareReportSource : public IReportSource {
public:
    // The views may be null: the widths are then measured on the buffers.
    CCompareReportSource(CCodeMergeDoc& doc, CVxTextView* left, CVxTextView* right)
        : m_doc(doc), m_pViews{left, right}
    {
    }

    CObjectPair* GetRootPair() const override;
    bool HasDiffPairs() const override;
    int GetDiffPairCount() const override;
    CObjectPair* GetDiffPair(int index) const override;
    bool GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const override;
    bool NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const override;
    CCodeTextBuffer* GetBuffer(int side) const override;
    bool IsCodeOriented() const override;
    CString GetLeftFileName() const override;
    CString GetRightFileName() const override;
    int GetMaxLineLength(int side) const override;
    int GetStatusValue(int pane) const override;

private:
    CCodeMergeDoc& m_doc;
    CVxTextView* m_pViews[2];
};

// The longest line of a buffer in columns, tabs expanded to the tab size.
int MeasureMaxLineLength(const CCodeTextBuffer* buffer, int tabSize);
