// Manual alignment: two rows picked in the two views are joined into one row of their
// pair, or two sections of one level are paired again.
#include "compare/CodeMergeDoc.h"

void CCodeMergeDoc::ClearAlignAnchors()
{
    m_pAnchorView[0] = m_pAnchorView[1] = nullptr;
    m_nAnchorRow[0] = m_nAnchorRow[1] = -1;
}
