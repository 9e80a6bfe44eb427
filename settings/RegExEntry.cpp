#include "settings/RegExEntry.h"

void DeleteRegExEntries(CRegExList& list) { list.DeleteAll(); }

#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"

bool CAppSettings::MatchIgnoreRegEx(LPCWSTR text, const CRegExList& list)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const TRegExEntry* entry = list.GetNext(pos);
        // A bad expression never matches; the helper reports it once and never throws.
        if (entry->enabled && RegexMatchWide(text ? text : L"", entry->expression, true))
            return true;
    }
    return false;
}
