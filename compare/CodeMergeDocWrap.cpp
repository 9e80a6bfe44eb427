// The word-wrap table both views of a two-way compare share, so that a screen line
// takes as many wrap rows on both sides: the larger of the two sides' counts.
#include <algorithm>

#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"

void CCodeMergeDoc::SetSharedWrap(bool shared)
{
    m_bWrapShared = shared;
    m_pWrapBuiltFor = nullptr;
}

void CCodeMergeDoc::FreeWrapTable()
{
    m_wrapTable.clear();
    m_wrapTable.shrink_to_fit();
    m_nLastWrap = -1;
    m_pWrapBuiltFor = nullptr;
}
