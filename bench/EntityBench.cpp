// The entity model with 100 000 entries per side, as a large folder compare holds it:
// 200 folders of 500 files on each side, a tenth of the files on one side only, one in
// twenty different. Measured: pairing the two listings, the column sorts by name, size,
// time and status, a next-different walk over the whole tree, a sibling walk over every
// entry (the folder compare's status pass), states raised to the root, and one filter
// test of every entry (a tree refill), also down a deep folder chain.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

#include "EntityListing.h"
#include "controls/EntityItem.h"
#include "controls/EntityList.h"

namespace {

using entity_bench::Listing;

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 500;

// Side 0 lacks every tenth file, side 1 every tenth file shifted by five, so each side
// holds some files the other has not. Names are zero-padded so that the listing order is
// also the code-point order the merge walk needs.
std::unique_ptr<Listing> MakeSide(int side)
{
    auto listing = std::make_unique<Listing>();
    CString name;
    for (int f = 0; f < kFolders; ++f) {
        name.Format(L"folder%04d", f);
        CEntityItem* folder = listing->Add(nullptr, name, true, 0, 0);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            if ((i + side * 5) % 10 == 0)
                continue;
            name.Format(L"file%05d.txt", i);
            const std::int64_t size = (static_cast<std::int64_t>(i) * 7919 + f * 104729) % 5000000;
            const std::int64_t time = 1600000000 + (i * 31 + f * 17) % 86400;
            CEntityItem* file = listing->Add(folder, name, false, size, time);
            if ((i + f) % 20 == 0)
                file->state = kEntityStateDifferent;
        }
    }
    return listing;
}

struct Pair {
    std::unique_ptr<Listing> left = MakeSide(0);
    std::unique_ptr<Listing> right = MakeSide(1);
    Pair()
    {
        left->roots.PairWithList(&right->roots);
        for (CEntityItem* folder : left->roots)
            folder->UpdateStateFromChildren();
    }
};

void BM_PairListings(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto left = MakeSide(0);
        auto right = MakeSide(1);
        state.ResumeTiming();
        left->roots.PairWithList(&right->roots);
        benchmark::DoNotOptimize(left->roots.GetCount());
        state.PauseTiming();
        left.reset();
        right.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PairListings)->Unit(benchmark::kMillisecond);

void BM_SortByColumn(benchmark::State& state)
{
    Pair pair;
    const int column = static_cast<int>(state.range(0));
    int direction = 1;
    for (auto _ : state) {
        pair.left->roots.SortByColumn(column, direction, &pair.right->roots);
        direction = -direction;
    }
}
BENCHMARK(BM_SortByColumn)->Arg(0)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_NextDifferentWalk(benchmark::State& state)
{
    Pair pair;
    const CEntityList& roots = pair.left->roots;
    CEntityItem* first = roots.GetHead()->GetFirstChild();
    for (auto _ : state) {
        int found = 0;
        for (CEntityItem* at = first; (at = roots.FindNextDifferentFile(at));)
            ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NextDifferentWalk)->Unit(benchmark::kMillisecond);

void BM_SiblingWalk(benchmark::State& state)
{
    Pair pair;
    const CEntityList& roots = pair.left->roots;
    for (auto _ : state) {
        int visited = 0;
        for (CEntityItem* folder = roots.GetHead(); folder; folder = roots.FindNext(folder))
            for (CEntityItem* file = folder->GetFirstChild(); file; file = roots.FindNext(file))
                ++visited;
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(BM_SiblingWalk)->Unit(benchmark::kMillisecond);

void BM_RaiseStates(benchmark::State& state)
{
    Pair pair;
    for (auto _ : state)
        for (CEntityItem* folder : pair.left->roots)
            benchmark::DoNotOptimize(folder->UpdateStateFromChildren());
}
BENCHMARK(BM_RaiseStates)->Unit(benchmark::kMillisecond);

void BM_FilterEveryEntry(benchmark::State& state)
{
    Pair pair;
    const TEntityFilter filter = static_cast<TEntityFilter>(state.range(0));
    for (auto _ : state) {
        CEntityFilterTest test(filter, 0);
        int shown = 0;
        for (CEntityItem* folder : pair.left->roots) {
            if (!test.Passes(folder))
                continue;
            ++shown;
            for (CEntityItem* file : folder->children)
                shown += test.Passes(file) ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterEveryEntry)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// A chain of 20 000 nested different folders, each level tested the way a refill tests
// it: the answer of each folder depends on everything below it.
void BM_FilterDeepChain(benchmark::State& state)
{
    Listing chain;
    CEntityItem* at = nullptr;
    for (int i = 0; i < 20000; ++i) {
        at = chain.Add(at, L"d", true, 0, 0);
        at->state = kEntityStateDifferent;
    }
    for (auto _ : state) {
        CEntityFilterTest test(2, 0);
        int shown = 0;
        for (const CEntityItem* level = chain.roots.GetHead(); level; level = level->GetFirstChild())
            shown += test.Passes(level) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_FilterDeepChain)->Unit(benchmark::kMillisecond);

} // namespace
