// What the report writer reads of a two-way compare document: the document's tree,
// pairs, blocks and buffers. Without views the widest row of a side is measured on its
// buffer; the compare window's source (compare/ui) asks its views instead.
#pragma once

#include "compare/ReportSource.h"

class CCodeMergeDoc;

class CDocumentReportSource : public IReportSource {
public:
    explicit CDocumentReportSource(CCodeMergeDoc& doc) : m_doc(doc) {}
    virtual ~CDocumentReportSource() = default;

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
    const CLaidOutRows* GetLaidOutRows() const override;

protected:
    CCodeMergeDoc& m_doc;
};

// The longest line of a buffer in columns, tabs expanded to the tab size.
int MeasureMaxLineLength(const CCodeTextBuffer* buffer, int tabSize);
