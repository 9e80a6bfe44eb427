/*
 * Hands the installed settings object to the overload that takes settings explicitly.
 */
#include "compare/CompareSettings.h"

void LoadCompareOptions(TCompareOptions& options)
{
    if (const CAppSettings* settings = GetAppSettings())
        LoadCompareOptions(*settings, options);
}
