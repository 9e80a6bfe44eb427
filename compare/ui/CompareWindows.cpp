/*
 * Hands the two-way document, frame and view classes to the application, linking their resources
 * first and adding the three-way windows last, and opens the report dialog for tabs whose frame is
 * a CDiffFrame.
 */
#include "compare/ui/CompareWindows.h"

#include "app/ui/VxCodeApp.h"
#include "compare/ui/FileCompareDoc.h"
#include "compare/ui/3WaysFrame.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"

void RegisterCompareWindows()
{
    LinkCompareWindowResources();
    RegisterChildWindowClasses(kChildFileCompare, RUNTIME_CLASS(CFileCompareDoc), RUNTIME_CLASS(CDiffFrame),
                               RUNTIME_CLASS(CCodeMergeView));
    RegisterThreeWayWindows();
}

void RunFileReportDialog(CVxMDIChildWndEx* fileCompare, CWnd*)
{
    if (auto* frame = dynamic_cast<CDiffFrame*>(fileCompare))
        frame->OnReportDialog();
}
