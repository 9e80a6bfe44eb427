// The options a compare reads, passed to the engine instead of being read from the
// settings object in the middle of a loop. The settings library fills one from the
// options of the same keys; the compare documents own it for the length of a compare,
// so a temporary change (the ignore flags of one operation) never reaches the options file.
#pragma once

#include "settings/IgnoreFlags.h"
#include "platform/base/WinTypes.h"

struct TCompareOptions {
    UINT GeneralMaxMatchingCoef = 8192; // top of the similarity scale
    int GeneralMinLineCoef = 25;        // line threshold, percent of the scale
    int GeneralMinObjCoef = 62;         // section threshold, percent of the scale
    int GeneralMinWordCoef = 62;        // word threshold, percent of the scale
    bool GeneralLineMatchUseLcs = false;
    TIgnoreFlags GIO = 0;
};
