// The options the compare documents read and write, from the application's settings
// object; without one (a test, a tool) each reads its table default.
#pragma once

#include <type_traits>

#include "diff/CompareOptions.h"
#include "settings/AppSettings.h"

// The option's value, or the fallback when no settings object is installed.
template <class T>
T CompareOption(T CAppSettings::*member, std::type_identity_t<T> fallback)
{
    const CAppSettings* settings = GetAppSettings();
    return settings ? settings->*member : fallback;
}

template <class T>
void SetCompareOption(T CAppSettings::*member, std::type_identity_t<T> value)
{
    if (CAppSettings* settings = GetAppSettings())
        settings->*member = value;
}

// The engine options of every compare of the process, read from the settings again
// before each compare. The engine's line hasher over them is installed the first time.
TCompareOptions& SharedCompareOptions();
void LoadCompareOptions(TCompareOptions& options);
