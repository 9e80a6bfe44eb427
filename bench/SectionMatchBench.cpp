// The section matching of a code-oriented compare on generated 100 000-line C++-like
// pairs: the matching run alone, and matching followed by the line comparison of every
// pair (the whole compare a document starts); and the character similarity that pairs
// the changed lines of a block, from the runs of equal characters or from the rows of
// the sequence diff.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "SectionInputs.h"
#include "diff/EngineLineHasher.h"
#include "diff/ObjectMatchEngine.h"
#include "diff/LineSimilarity.h"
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

// Every line of a generated pair's first thousand against its ten neighbours on the
// other side, as the pairing of a changed block scores them.
void BM_LineSimilarity(benchmark::State& state, bool bByRows)
{
    const TSectionPair& pair = Pair(TScenario::Scattered);
    const size_t count = std::min<size_t>({1000, pair.left.lines.size(), pair.right.lines.size()});
    long long scores = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i) {
            const std::wstring& a = pair.left.lines[i];
            for (size_t j = i; j < std::min(count, i + 10); ++j) {
                const std::wstring& b = pair.right.lines[j];
                int identical = 0;
                const int n1 = static_cast<int>(a.size()), n2 = static_cast<int>(b.size());
                scores += bByRows ? RunDiffSimilarityByRows(a.c_str(), n1, 0, b.c_str(), n2, 0, 8192, true, identical)
                                  : RunDiffSimilarity(a.c_str(), n1, 0, b.c_str(), n2, 0, 8192, true, identical);
            }
        }
    }
    benchmark::DoNotOptimize(scores);
    state.counters["pairs"] = static_cast<double>(count * 10);
}

} // namespace

BENCHMARK_CAPTURE(BM_LineSimilarity, runs, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineSimilarity, rows, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, scattered, TScenario::Scattered, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, many, TScenario::Many, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, duplicates, TScenario::Duplicates, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_scattered, TScenario::Scattered, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_many, TScenario::Many, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SectionMatch, compare_duplicates, TScenario::Duplicates, true)->Unit(benchmark::kMillisecond);
