// The section matching of a code-oriented compare on generated 100 000-line C++-like
// pairs: the matching run alone, and matching followed by the line comparison of every
// pair (the whole compare a document starts).
#include <benchmark/benchmark.h>

#include "SectionInputs.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/ObjectPair.h"

namespace {

using namespace diffbench;

const TSectionPair& Pair(TScenario scenario)
{
    static const TSectionPair pairs[] = {MakeSectionPair(TScenario::Scattered), MakeSectionPair(TScenario::Many),
                                         MakeSectionPair(TScenario::Duplicates)};
    return pairs[static_cast<int>(scenario)];
}

struct TCompare {
    TCompareOptions options;
    CEngineLineHasher hasher{options};
    CLineHasherScope hasherScope{&hasher};
    CStringLineSource leftSource, rightSource;
    std::unique_ptr<CCodeObject> left, right;
    std::unique_ptr<CObjectPair> root;

    explicit TCompare(const TSectionPair& pair) : leftSource(pair.left.lines), rightSource(pair.right.lines)
    {
        left = BuildTree(pair.left, leftSource);
        right = BuildTree(pair.right, rightSource);
        root = std::make_unique<CObjectPair>(LANG_CPP, false, nullptr, 0, true, true, options);
        root->SetObjectsAndSources(left.get(), &leftSource, right.get(), &rightSource);
    }
    ~TCompare() { root.reset(); }

    void Match()
    {
        CObjectMatchEngine engine(LANG_CPP, &leftSource, &rightSource, root.get(), 0, true, options);
        engine.Run(false);
    }
};

void BM_SectionMatch(benchmark::State& state, TScenario scenario, bool bCompareLines)
{
    const TSectionPair& pair = Pair(scenario);
    int children = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto compare = std::make_unique<TCompare>(pair);
        state.ResumeTiming();
        compare->Match();
        if (bCompareLines)
            compare->root->Run(true);
        children = compare->root->GetChildCount(false);
        state.PauseTiming();
        compare.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(pair.left.lines.size());
    state.counters["child_pairs"] = children;
}

} // namespace

BENCHMARK_CAPTURE(BM_SectionMatch, scattered, TScenario::Scattered, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, many, TScenario::Many, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, duplicates, TScenario::Duplicates, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_scattered, TScenario::Scattered, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_many, TScenario::Many, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_duplicates, TScenario::Duplicates, true)->Unit(benchmark::kMillisecond);
