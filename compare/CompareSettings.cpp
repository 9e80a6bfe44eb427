#include "compare/CompareSettings.h"

#include <memory>

#include "diff/EngineLineHasher.h"
#include "parse/LineHasher.h"

TCompareOptions& SharedCompareOptions()
{
    static TCompareOptions options;
    // The code-object trees hash their lines (also on the parse workers) with the
    // engine's hasher, so that the section pairing compares like with like. It lives as
    // long as the options it reads.
    static const CEngineLineHasher hasher(options);
    static const bool installed = [] {
        if (!GetLineHasher())
            SetLineHasher(&hasher);
        return true;
    }();
    (void)installed;
    return options;
}

void LoadCompareOptions(TCompareOptions& options)
{
    const CAppSettings* s = GetAppSettings();
    if (!s)
        return;
    options.GeneralMaxMatchingCoef = s->GeneralMaxMatchingCoef;
    options.GeneralMinLineCoef = s->GeneralMinLineCoef;
    options.GeneralMinObjCoef = s->GeneralMinObjCoef;
    options.GeneralMinWordCoef = s->GeneralMinWordCoef;
    options.GeneralMaxLinesForOpt = static_cast<int>(s->GeneralMaxLinesForOpt);
    options.GeneralMinKeywordMatchCoef = static_cast<int>(s->GeneralMinKeywordMatchCoef);
    options.GeneralLineMatchUseLcs = s->GeneralLineMatchUseLcs != 0;
    options.GeneralMatchSyntax = s->GeneralMatchSyntax != 0;
    options.CanIgnoreLineInDiffBlock = s->CanIgnoreLineInDiffBlock != 0;
    options.MatchMultiLine = s->MatchMultiLine != 0;
    options.GenIsMatchGoodNameFunc = s->GenIsMatchGoodNameFunc != 0;
    options.GenIsMatchGoodBodyFunc = s->GenIsMatchGoodBodyFunc != 0;
    options.GenIsMatchDmnToBlk = s->GenIsMatchDmnToBlk != 0;
    options.SELAMC = s->SELAMC != 0;
    options.GeneralMatchingQuote = s->GeneralMatchingQuote != 0;
    options.GeneralEnableInLineComparison = s->GeneralEnableInLineComparison != 0;
    options.GIO = static_cast<TIgnoreFlags>(s->GIO);
    // The parse workers hash lines with these options: they get a copy of the list, not
    // the settings object, which belongs to the user-interface thread.
    auto list = std::make_shared<CRegExList>();
    for (POSITION at = s->m_RegExList.GetHeadPosition(); at;) {
        const TRegExEntry* entry = s->m_RegExList.GetNext(at);
        if (entry && entry->enabled)
            list->AddTail(new TRegExEntry(*entry));
    }
    options.MatchIgnoreRegEx = [list](LPCWSTR word) { return CAppSettings::MatchIgnoreRegEx(word, *list); };
}
