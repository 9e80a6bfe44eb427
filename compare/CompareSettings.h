// The options the compare documents read and write, from the application's settings
// object; without one (a test, a tool) each reads its table default.
#pragma once

#include <type_traits>

#include "diff/CompareOptions.h"
#include "diff/SharedCompareOptions.h"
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

// Reads the engine options (SharedCompareOptions) from the installed settings object
// again before each compare; without one they stay as they are.
void LoadCompareOptions(TCompareOptions& options);
