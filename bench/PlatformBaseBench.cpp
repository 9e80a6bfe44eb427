// Conversions every file load and save goes through, and the formatter behind every
// message text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/String.h"

namespace {

// Repeats whole lines until the text holds at least the asked number of bytes, so it may run over
// by less than one line; a size of 0 gives an empty text. The benchmarks therefore count
// text.size(), not their argument.
std::string MakeText(std::size_t bytes)
{
    // The é is two UTF-8 bytes, so every line makes the conversions handle a character outside
    // ASCII.
    static const char kLine[] = "    int total = compute_sum(values, count); /* caf\xc3\xa9 */\n";
    std::string text;
    while (text.size() < bytes)
        text += kLine;
    return text;
}

void BM_Utf8ToWide(benchmark::State& state)
{
    const std::string text = MakeText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dyvex::Utf8ToWide(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToWide)->Arg(1 << 16)->Arg(1 << 22);

void BM_WideToAnsi(benchmark::State& state)
{
    const std::wstring text = dyvex::Utf8ToWide(MakeText(static_cast<std::size_t>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(dyvex::WideToAnsi(text.data(), static_cast<int>(text.size())));
    // Counts wide characters: é counts once here but twice in BM_Utf8ToWide.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WideToAnsi)->Arg(1 << 16)->Arg(1 << 22);

void BM_FormatStatusText(benchmark::State& state)
{
    int blocks = 0;
    for (auto _ : state) {
        CString s;
        // The growing number gives each pass a different text to format.
        s.Format(L"Total diff blocks %d", ++blocks);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_FormatStatusText);

} // namespace
