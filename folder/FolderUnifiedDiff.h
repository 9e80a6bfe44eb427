// The unified diff of a whole folder compare: one file that the patch tools apply to a
// copy of the left folder to give the right one. Each file pair on both sides is
// written by the file compare's own report (handed in as a writer); a file on one side
// only becomes a whole-file addition or removal against /dev/null, which the tools
// read as creating or deleting it. A binary pair (a zero byte in its first block) is
// named as differing on one line, as diff names it, and left for the user to copy.
#pragma once

#include <functional>
#include <vector>

#include "controls/EntityList.h"
#include "platform/base/String.h"

struct TFolderDiffPair {
    CString leftPath;   // the left file, or where it would be when it is right-only
    CString rightPath;  // likewise
    bool leftExists = false;
    bool rightExists = false;
};

// The file pairs to report, in the model's order (children before their folders):
// every pair that is not same on both sides, and with includeSame (UdPromptSameFile)
// the same ones too. Symbolic links are left out: a text diff cannot make one.
std::vector<TFolderDiffPair> CollectUnifiedDiffPairs(const CEntityList& leftRoots, const CString& leftRoot,
                                                     const CString& rightRoot, bool includeSame);

// Appends one pair on both sides to the report; false when it could not.
using TFolderPairWriter = std::function<bool(const TFolderDiffPair& pair)>;

// Appends the diff of every pair to the existing report file (made by the caller,
// which also ends it). Every name line names the file's place in the left folder, so
// one strip count applies the whole report to a copy of that folder. False when a pair could not be written or read; the pairs after
// it are still written, so the report holds all it can.
bool WriteFolderUnifiedDiff(const std::vector<TFolderDiffPair>& pairs, const CString& reportPath,
                            const TFolderPairWriter& writePair);

// The whole-file hunk of a file on one side only, as the report holds it: "--- " and
// "+++ " lines (one of them /dev/null; the other names the file in the left folder,
// where a new file is to go), then every line with "+" or "-". An empty file gives the
// two name lines alone. False when the file cannot be read.
bool FormatOneSidedFileDiff(const TFolderDiffPair& pair, std::string& out);
