/*
 * Answers the report writer's questions about a two-way compare by passing nearly all of them
 * straight to the document it was built on. Nothing is kept here, so each answer shows the
 * document as it stands at the call, and the document must outlive this object. Two answers are
 * made here: a side's widest line comes from a scan of its whole buffer, and a status value is
 * given only for the count of difference blocks, with 0 for any other pane.
 */
#include "compare/FileReportDocumentSource.h"

#include <algorithm>

#include "compare/CodeMergeDoc.h"
#include "settings/AppSettings.h"

CObjectPair* CDocumentReportSource::GetRootPair() const { return m_doc.GetRootPair(); }

bool CDocumentReportSource::HasDiffPairs() const { return m_doc.HasDiffPairs(); }

int CDocumentReportSource::GetDiffPairCount() const { return m_doc.GetDiffPairCount(); }

CObjectPair* CDocumentReportSource::GetDiffPair(int index) const { return m_doc.GetDiffPair(index); }

bool CDocumentReportSource::GetBlockRowRange(int pairIndex, int blockIndex, int& firstRow, int& lastRow) const
{
    return m_doc.GetBlockRowRange(pairIndex, blockIndex, firstRow, lastRow);
}

bool CDocumentReportSource::NextUnresolvedBlock(int pairIndex, int blockIndex, int& nextPair, int& nextBlock) const
{
    return m_doc.NextUnresolvedBlock(pairIndex, blockIndex, nextPair, nextBlock);
}

CCodeTextBuffer* CDocumentReportSource::GetBuffer(int side) const
{
    return side == 0 ? m_doc.GetLeftBuffer() : side == 1 ? m_doc.GetRightBuffer() : nullptr;
}

bool CDocumentReportSource::IsCodeOriented() const { return m_doc.IsCodeOriented(); }

CString CDocumentReportSource::GetLeftFileName() const { return m_doc.GetLeftFileName(); }

CString CDocumentReportSource::GetRightFileName() const { return m_doc.GetRightFileName(); }

int MeasureMaxLineLength(const CCodeTextBuffer* buffer, int tabSize)
{
    if (!buffer)
        return 0;
    // The tab size is a divisor below, so a setting of 0 or less counts as 1.
    tabSize = std::max(tabSize, 1);
    int widest = 0;
    const int lines = buffer->GetTextLineCount(true);
    for (int line = 0; line < lines; ++line) {
        const wchar_t* chars = buffer->GetLineText(line);
        const int length = buffer->GetLineLength(line);
        int column = 0;
        // A tab moves on to the next multiple of tabSize: with 4, a tab at column 5 goes to (5 / 4
        // + 1) * 4 = 8, and so does one at column 4.
        for (int i = 0; chars && i < length; ++i)
            column = chars[i] == L'\t' ? (column / tabSize + 1) * tabSize : column + 1;
        widest = std::max(widest, column);
    }
    return widest;
}

int CDocumentReportSource::GetMaxLineLength(int side) const
{
    if (side < 0 || side > 1)
        return 0;
    CAppSettings* s = GetAppSettings();
    return MeasureMaxLineLength(GetBuffer(side), s ? s->GenTabSize : 4);
}

int CDocumentReportSource::GetStatusValue(int pane) const
{
    return pane == static_cast<int>(STATUS_PANE_TOTAL_DIFF_BLOCKS) ? m_doc.GetDiffBlockCount() : 0;
}

const CLaidOutRows* CDocumentReportSource::GetLaidOutRows() const { return m_doc.GetLaidOutRows(); }
