// The character diff of a changed row: which characters of each line differ, made to
// read naturally for source text (whole words changed, insertions next to the word they
// extend, changed numbers ignorable).
#pragma once

#include "diff/CompareOptions.h"
#include "diff/DiffItem.h"
#include "platform/base/WinTypes.h"

// What a pair passes along with the row.
struct TCharDiffSettings {
    int language = 0;             // 0: no prefix and suffix trimming
    int wordThreshold = 0;        // a word sharing less than this share is changed whole
    bool bIgnoreNumbers = false;  // the numbers option applies to the pair
};

bool IsJoinableChar(wchar_t ch);
bool IsWordDigitOrTilde(wchar_t ch);

// Fills the row's run lists from the two zero-terminated lines; may turn a normalised-
// equal row into an identical one and give a row the numbers reason.
void ComputeCharDiff(LPCWSTR left, int leftLength, LPCWSTR right, int rightLength, TDiffItem& row,
                     const TCharDiffSettings& settings, const TCompareOptions& options);

// The three passes over the character rows of a changed row.
void SnapWordChanges(LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows, UINT scale, int wordThreshold);
void SlideOneSideRuns(LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows);
void IgnoreNumberChanges(TIgnoreFlags bit, LPCWSTR left, LPCWSTR right, TDiffItemVector& charRows, TDiffItem& row);
