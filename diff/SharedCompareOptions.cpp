/*
 * Keeps the compare options of the process and the line hasher built over them as function-local
 * statics, each made at its first use. Asking for the options also installs the hasher when none
 * is set; asking for the hasher alone installs nothing. Settings are copied field by field into
 * whichever options object the caller passes.
 */
#include "diff/SharedCompareOptions.h"

#include <memory>

#include "diff/EngineLineHasher.h"
#include "parse/LineHasher.h"
#include "settings/AppSettings.h"

namespace {

TCompareOptions& Options()
{
    static TCompareOptions options;
    return options;
}

} // namespace

const CEngineLineHasher& SharedLineHasher()
{
    // It lives as long as the options it reads.
    static const CEngineLineHasher hasher(Options());
    return hasher;
}

TCompareOptions& SharedCompareOptions()
{
    // The initialiser of a static local runs once, so the test for a hasher is made at the first
    // call only: one set before that call stays.
    static const bool installed = [] {
        if (!GetLineHasher())
            SetLineHasher(&SharedLineHasher());
        return true;
    }();
    (void)installed;
    return Options();
}

void LoadCompareOptions(const CAppSettings& s, TCompareOptions& options)
{
    options.GeneralMaxMatchingCoef = s.GeneralMaxMatchingCoef;
    options.GeneralMinLineCoef = s.GeneralMinLineCoef;
    options.GeneralMinObjCoef = s.GeneralMinObjCoef;
    options.GeneralMinWordCoef = s.GeneralMinWordCoef;
    options.GeneralMaxLinesForOpt = static_cast<int>(s.GeneralMaxLinesForOpt);
    options.GeneralMinKeywordMatchCoef = static_cast<int>(s.GeneralMinKeywordMatchCoef);
    options.GeneralLineMatchUseLcs = s.GeneralLineMatchUseLcs != 0;
    options.GeneralMatchSyntax = s.GeneralMatchSyntax != 0;
    options.CanIgnoreLineInDiffBlock = s.CanIgnoreLineInDiffBlock != 0;
    options.MatchMultiLine = s.MatchMultiLine != 0;
    options.GenIsMatchGoodNameFunc = s.GenIsMatchGoodNameFunc != 0;
    options.GenIsMatchGoodBodyFunc = s.GenIsMatchGoodBodyFunc != 0;
    options.GenIsMatchDmnToBlk = s.GenIsMatchDmnToBlk != 0;
    options.SELAMC = s.SELAMC != 0;
    options.GeneralMatchingQuote = s.GeneralMatchingQuote != 0;
    options.GeneralEnableInLineComparison = s.GeneralEnableInLineComparison != 0;
    options.GIO = static_cast<TIgnoreFlags>(s.GIO);
    // The lambda below holds this list by its captured shared pointer. Loading again builds a new
    // list instead of changing one that a worker may be reading.
    auto list = std::make_shared<CRegExList>();
    for (POSITION at = s.m_RegExList.GetHeadPosition(); at;) {
        const TRegExEntry* entry = s.m_RegExList.GetNext(at);
        if (entry && entry->enabled)
            list->AddTail(new TRegExEntry(*entry));
    }
    options.MatchIgnoreRegEx = [list](LPCWSTR word) { return CAppSettings::MatchIgnoreRegEx(word, *list); };
}
