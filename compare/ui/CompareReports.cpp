/*
 * Passes the compare frame's report requests on to the writer functions of compare/FileReport.h
 * and hands their results back unchanged.
 */
#include "compare/ui/CompareReports.h"

#include "compare/FileReport.h"

bool GenerateCompareReport(IReportSource* source, LPCWSTR path, int format, int layout, int contextRows,
                           bool useColour, bool listFunctions, const CString& log, bool newFile)
{
    return GenerateFileReport(source, path, format, layout, contextRows, useColour, listFunctions, log, newFile);
}

bool AppendCompareUnifiedDiff(IReportSource* source, LPCWSTR path)
{
    return AppendUnifiedDiffFile(source, path);
}

bool WriteCompareReportFile(IReportSource* source, LPCWSTR path, int format, bool newFile, bool unattended)
{
    // With unattended set, neither format nor newFile reaches the writer.
    return unattended ? WriteUnifiedDiffFile(source, path) : WriteReportFile(source, path, format, newFile);
}
