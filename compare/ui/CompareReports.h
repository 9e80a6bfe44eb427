// The report operations of the compare frame over a report source. They live apart
// from the document's headers: the report writer's header and the document's both name
// the status pane of the diff-block total.
#pragma once

#include "platform/base/String.h"

class IReportSource;

bool GenerateCompareReport(IReportSource* source, LPCWSTR path, int format, int layout, int contextRows,
                           bool useColour, bool listFunctions, const CString& log, bool newFile);
// With unattended, the unified diff of a one-pair run: a new file, whatever the options.
bool WriteCompareReportFile(IReportSource* source, LPCWSTR path, int format, bool newFile, bool unattended);
// One pair's part of a folder's unified diff, appended to its report.
bool AppendCompareUnifiedDiff(IReportSource* source, LPCWSTR path);
