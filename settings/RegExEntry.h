// The list of ignore expressions: words matching an enabled expression count as equal
// when the ignore option IGNORE_REGEX_WORDS is on.
#pragma once
#include "platform/base/String.h"
#include "settings/OwnedList.h"

struct TRegExEntry {
    int id = 0;           // read from and written to the file; 0 for entries the dialog saves
    bool enabled = true;  // only enabled entries take part in matching
    CString expression;
};

using CRegExList = COwnedPtrList<TRegExEntry>;

void DeleteRegExEntries(CRegExList& list);
