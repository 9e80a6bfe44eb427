// The line diff on generated 100 000-line pairs, beside the plain matrix-scan form of
// the same algorithm that the tests check it against.
#include <benchmark/benchmark.h>

#include "DiffInputs.h"
#include "diff/ReferenceSequenceDiff.h"

namespace {

using namespace diffbench;

// Runs two diff implementations through the same DiffLines template over shared generated pairs,
// and times line hashing by itself. Each benchmark fetches its pair before its loop, so generation
// is not timed. DiffLines hashes both sides on every call, so the diff figures include hashing,
// and the hash benchmarks show how large that share is.
const TFilePair& Pair(TScenario scenario)
{
    // The order must follow TScenario, whose value is the index: Many is 1 and picks the second
    // pair. Repetitive, 3, has no entry and must not be passed. The first call builds all three
    // pairs.
    static const TFilePair pairs[] = {MakeFilePair(TScenario::Scattered), MakeFilePair(TScenario::Many),
                                      MakeFilePair(TScenario::Duplicates)};
    return pairs[static_cast<int>(scenario)];
}

int DifferingRows(const TDiffItemVector& rows)
{
    int n = 0;
    for (const TDiffItem& row : rows)
        n += row.kind != DIFF_IDENTICAL;
    return n;
}

void BM_LineDiff(benchmark::State& state, TScenario scenario)
{
    const TFilePair& pair = Pair(scenario);
    // Reused across iterations; DiffLines clears it first, so the counters below describe the last
    // run alone.
    TDiffItemVector rows;
    for (auto _ : state)
        benchmark::DoNotOptimize(DiffLines<TSequenceDiff<std::uint32_t>>(pair, rows));
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["differing"] = DifferingRows(rows);
}

void BM_LineDiffMatrixScan(benchmark::State& state, TScenario scenario)
{
    const TFilePair& pair = Pair(scenario);
    TDiffItemVector rows, fastRows;
    // One untimed run of the fast diff, for comparison after the loop.
    DiffLines<TSequenceDiff<std::uint32_t>>(pair, fastRows);
    for (auto _ : state)
        benchmark::DoNotOptimize(DiffLines<TReferenceSequenceDiff<std::uint32_t>>(pair, rows));
    state.counters["rows"] = static_cast<double>(rows.size());
    // Compares the row counts only: 1 means equally many rows, not that their contents match.
    state.counters["same_rows"] = rows.size() == fastRows.size() ? 1 : 0;
}

void BM_HashLines(benchmark::State& state)
{
    const TFilePair& pair = Pair(TScenario::Many);
    for (auto _ : state)
        benchmark::DoNotOptimize(HashLines(pair.left));
}

// The same lines with their lengths handed in, as the code-object trees hash them.
void BM_HashLinesOfLength(benchmark::State& state)
{
    const TFilePair& pair = Pair(TScenario::Many);
    for (auto _ : state) {
        // Summing the hashes keeps every call's result in use without filling a vector, which
        // BM_HashLines does pay for. Unsigned wraparound is harmless here.
        DWORD sum = 0;
        for (const std::wstring& line : pair.left) {
            // Reset for each line, so no hash depends on the lines before it.
            DWORD key = 0, exact = 0, accumulator = 0;
            sum += ComputeLineHashes(line.c_str(), key, exact, accumulator, true, 0, static_cast<int>(line.size()));
        }
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

// The middle argument becomes the suffix of the benchmark's name, as in BM_LineDiff/scattered,
// which a filter can select.
BENCHMARK_CAPTURE(BM_LineDiff, scattered, TScenario::Scattered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineDiff, many, TScenario::Many)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineDiff, duplicates, TScenario::Duplicates)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineDiffMatrixScan, scattered, TScenario::Scattered)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineDiffMatrixScan, many, TScenario::Many)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineDiffMatrixScan, duplicates, TScenario::Duplicates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashLinesOfLength)->Unit(benchmark::kMillisecond);
