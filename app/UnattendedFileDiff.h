// The unattended unified diff of two files (-automation -output_unified_diff with two
// file paths), carried out without any window: the compare document and the report
// writer alone, with the messages, the log and the exit status of the windowed run.
#pragma once

#include <optional>
#include <vector>

#include "platform/base/String.h"

// Whether the arguments ask for a run this can carry out: an automation run of two
// paths, neither of them a folder, without history. Reads the arguments only; with
// inputBytes, also gives the two files' total size (0 for a file that is not there).
bool IsUnattendedFileDiff(const std::vector<CString>& args, long long* inputBytes = nullptr);

// Carries the run out and gives the process's exit status: 0 when the diff was
// written, 1 when it was not (the log says why), 2 when the arguments were refused
// (standard error says why). Made for the end of a process: the compare's memory is
// left to the system (a sanitizer build frees it).
int RunUnattendedFileDiff(const std::vector<CString>& args);
