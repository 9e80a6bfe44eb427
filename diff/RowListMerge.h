// Interleaving the rows of lines between sections with the rows of the sections, both
// covering the same left and right lines, into one list that walks both sides in order.
#pragma once

#include "diff/DiffItem.h"

extern const wchar_t* const ROW_LIST_MERGE_FAILED_MESSAGE;

// Merges list A into the rows (list B). On success the rows hold every row of both lists
// and A is empty. When the two cannot be reconciled, both are emptied, the user is told to
// use the text-oriented mode, and the result is false.
bool MergeRowLists(TDiffItemVector& rows, TDiffItemVector& listA);
