// The options a compare reads, passed to the engine instead of being read from the
// settings object in the middle of a loop. The settings library fills one from the
// options of the same keys; the compare documents own it for the length of a compare,
// so a temporary change (the ignore flags of one operation) never reaches the options file.
#pragma once

#include <functional>

#include "settings/IgnoreFlags.h"
#include "platform/base/WinTypes.h"

struct TCompareOptions {
    UINT GeneralMaxMatchingCoef = 8192; // top of the similarity scale
    int GeneralMinLineCoef = 25;        // line threshold, percent of the scale
    int GeneralMinObjCoef = 62;         // section threshold, percent of the scale
    int GeneralMinWordCoef = 62;        // word threshold, percent of the scale
    int GeneralMaxLinesForOpt = 64;     // size limit of block refinement
    int GeneralMinKeywordMatchCoef = 4096; // keyword score of a strong line pair
    bool GeneralLineMatchUseLcs = false;
    bool GeneralMatchSyntax = true;     // re-diff line ranges by syntax after pairing
    bool CanIgnoreLineInDiffBlock = false; // test ignorable rows one by one inside a block
    bool MatchMultiLine = true;         // statement-level compare of changed rows
    bool GenIsMatchGoodNameFunc = true; // pair sections of similar names in the same place
    bool GenIsMatchGoodBodyFunc = true; // pair sections of similar bodies in the same place
    bool GenIsMatchDmnToBlk = true;     // look for a one-sided section in the other side's global block
    bool SELAMC = true;                 // a blank line between two changed rows counts as changed
    bool GeneralMatchingQuote = true;   // align brace lines first
    bool GeneralEnableInLineComparison = true; // child pairs compute their runs right away
    TIgnoreFlags GIO = 0;
    // Whether a word matches the ignore expressions of the options file; unset, no word
    // does. The settings install it with the list they read.
    std::function<bool(LPCWSTR)> MatchIgnoreRegEx;
};

// Changes the ignore flags for the length of one operation and restores them on every exit.
class CIgnoreFlagsOverride {
public:
    CIgnoreFlagsOverride(TCompareOptions& options, TIgnoreFlags flags) : m_Options(options), m_Saved(options.GIO)
    {
        options.GIO = flags;
    }
    ~CIgnoreFlagsOverride() { m_Options.GIO = m_Saved; }
    CIgnoreFlagsOverride(const CIgnoreFlagsOverride&) = delete;
    CIgnoreFlagsOverride& operator=(const CIgnoreFlagsOverride&) = delete;

private:
    TCompareOptions& m_Options;
    TIgnoreFlags m_Saved;
};
