#include "settings/RegExEntry.h"

void DeleteRegExEntries(CRegExList& list) { list.DeleteAll(); }
