// Regular expressions as the program runs them: the ignore test, a whole match per
// token of a compared file, and Find over the lines of a large file, on the engine
// behind CRegularExpression; the standard library's wide expressions beside them for
// reference, on the same work.
#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

#include "settings/GeneralHelpers.h"
#include "settings/RegularExpression.h"

namespace {

// Two tokens in three are names and the third a plain number: i = 0 gives "0", 1 "value_1", 3
// "23757". The largest product, 9999 * 7919 = 79182081, still fits an int.
std::vector<std::wstring> Tokens()
{
    std::vector<std::wstring> tokens;
    for (int i = 0; i < 10000; ++i)
        tokens.push_back(i % 3 ? L"value_" + std::to_wstring(i) : std::to_wstring(i * 7919));
    return tokens;
}

std::vector<std::wstring> Lines()
{
    std::vector<std::wstring> lines;
    for (int i = 0; i < 20000; ++i)
        lines.push_back(L"    value_" + std::to_wstring(i) + L" = compute(x, y) + offset; // line " + std::to_wstring(i));
    return lines;
}

// Tested against whole tokens, so the 3334 numbers hit, while "value_1" does not, although digits
// stand in it.
const wchar_t kIgnorePattern[] = L"[0-9]+|tmp[A-Za-z_]*";
// Found once in each line from Lines(), behind the indent, the name and the equals sign, so a
// search has to pass over those first.
const wchar_t kFindPattern[] = L"compute\\(\\w+, y\\)";

// RegexMatch is handed the pattern text again for every token, so whatever it does to get from
// that text to an expression is part of the measured time. The std::wregex version builds its
// expression once, before the loop.
void BM_IgnoreTestPerToken(benchmark::State& state)
{
    const auto tokens = Tokens();
    for (auto _ : state) {
        int hits = 0;
        for (const std::wstring& token : tokens)
            hits += RegexMatch(token, kIgnorePattern, true) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.size()));
}

void BM_IgnoreTestPerTokenStdRegex(benchmark::State& state)
{
    const auto tokens = Tokens();
    const std::wregex regex(kIgnorePattern, std::regex_constants::ECMAScript);
    for (auto _ : state) {
        int hits = 0;
        for (const std::wstring& token : tokens)
            hits += std::regex_match(token, regex) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tokens.size()));
}

void BM_FindInLines(benchmark::State& state)
{
    const auto lines = Lines();
    CRegularExpression regex;
    // Compiled once outside the timed loop, so only the searches are measured.
    regex.Compile(kFindPattern);
    for (auto _ : state) {
        int hits = 0;
        for (const std::wstring& line : lines) {
            std::size_t at = 0, length = 0;
            // Only TRegexResult::Match counts as a hit; any other result adds 0.
            hits += regex.Search(line.data(), line.size(), 0, at, length, true) == TRegexResult::Match ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

void BM_FindInLinesStdRegex(benchmark::State& state)
{
    const auto lines = Lines();
    const std::wregex regex(kFindPattern, std::regex_constants::ECMAScript);
    for (auto _ : state) {
        int hits = 0;
        for (const std::wstring& line : lines) {
            // A new match object for each line keeps its setup and release inside the measured
            // time.
            std::wsmatch match;
            // match_not_null refuses empty matches; this pattern needs at least the text
            // "compute(", so the flag does not change the hits.
            hits += std::regex_search(line, match, regex, std::regex_constants::match_not_null) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

} // namespace

BENCHMARK(BM_IgnoreTestPerToken)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IgnoreTestPerTokenStdRegex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindInLinesStdRegex)->Unit(benchmark::kMillisecond);
