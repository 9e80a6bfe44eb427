/*
 * Takes a side's widest row from its view while that view shows the side's buffer, otherwise from
 * the base class.
 */
#include "compare/ui/CompareReportSource.h"

#include "text/code/CodeTextBuffer.h"
#include "text/ui/VxTextView.h"

int CCompareReportSource::GetMaxLineLength(int side) const
{
    if (side < 0 || side > 1)
        return 0;
    if (CVxTextView* view = m_pViews[side]; view && view->GetBuffer() == GetBuffer(side))
        return view->GetMaxLineLength(false);
    return CDocumentReportSource::GetMaxLineLength(side);
}
