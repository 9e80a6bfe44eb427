// What the report writer reads of a two-way compare window: its document, and the
// widest row of each side as its view shows it.
#pragma once

#include "compare/FileReportDocumentSource.h"

class CVxTextView;

class CCompareReportSource : public CDocumentReportSource {
public:
    // The views may be null: the widths are then measured on the buffers.
    CCompareReportSource(CCodeMergeDoc& doc, CVxTextView* left, CVxTextView* right)
        : CDocumentReportSource(doc), m_pViews{left, right}
    {
    }

    int GetMaxLineLength(int side) const override;

private:
    CVxTextView* m_pViews[2];
};
