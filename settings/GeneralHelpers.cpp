#include "settings/GeneralHelpers.h"

#include <atomic>
#include <list>
#include <memory>
#include <utility>

#include "settings/AppServices.h"
#include "settings/RegularExpression.h"

void FormatTimeStamp(const CTime& time, CString& out)
{
    out = time.Format(L"%Y-%m-%d %H:%M:%S");
}

namespace {

std::atomic<bool> g_regexErrorShown{false};
// Moves on each time the latch is cleared: the ignore list was saved anew, so an
// expression that gave up before gets another chance.
std::atomic<unsigned> g_regexGeneration{0};

// Compiling a pattern costs far more than matching a word against it, and the ignore
// test runs per token of every compared line, so each thread keeps the patterns it
// compiled last. A pattern that failed to compile is remembered as such, and so is one
// that reached a match limit: running it again on every token could cost minutes.
struct CompiledPattern {
    std::wstring pattern;
    bool whole = false;
    CRegularExpression regex; // not valid: does not compile
    unsigned generation = 0;
    bool gaveUp = false;
};

CompiledPattern& Compile(const std::wstring& pattern, bool whole)
{
    constexpr std::size_t kCacheSize = 32;
    thread_local std::list<CompiledPattern> cache;
    const unsigned generation = g_regexGeneration.load();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->pattern == pattern && it->whole == whole) {
            cache.splice(cache.begin(), cache, it);
            if (it->generation != generation) {
                it->generation = generation;
                it->gaveUp = false;
            }
            return cache.front();
        }
    }
    CompiledPattern entry;
    entry.pattern = pattern;
    entry.whole = whole;
    entry.generation = generation;
    entry.regex.Compile(pattern, whole ? unsigned{kRegexWhole} : 0u);
    cache.push_front(std::move(entry));
    if (cache.size() > kCacheSize)
        cache.pop_back();
    return cache.front();
}

void ReportRegexOnce(const CString& message)
{
    if (g_regexErrorShown.exchange(true))
        return;
    dyvex::AppMessageBox(message, MB_OK);
}

} // namespace

bool RegexMatch(const std::wstring& text, const std::wstring& pattern, bool whole)
{
    CompiledPattern& compiled = Compile(pattern, whole);
    if (!compiled.regex.IsValid()) {
        ReportRegexOnce(IllegalRegexMessage(CString(pattern.data(), static_cast<int>(pattern.size()))));
        return false;
    }
    if (compiled.gaveUp)
        return false;
    switch (compiled.regex.Test(text.data(), text.size())) {
    case TRegexResult::Match:
        return true;
    case TRegexResult::NoMatch:
        return false;
    case TRegexResult::TooComplex:
        break;
    }
    compiled.gaveUp = true;
    ReportRegexOnce(RegexTooComplexMessage(CString(pattern.data(), static_cast<int>(pattern.size()))));
    return false;
}

bool RegexMatchWide(LPCWSTR text, LPCWSTR pattern, bool whole)
{
    return RegexMatch(text ? text : L"", pattern ? pattern : L"", whole);
}

bool IsRegexErrorLatched()
{
    return g_regexErrorShown.load();
}

void ClearRegexErrorLatch()
{
    g_regexGeneration.fetch_add(1);
    g_regexErrorShown.store(false);
}

namespace {

template <class IsDelimiter>
int NextToken(LPCWSTR text, int& position, CString& token, IsDelimiter isDelimiter)
{
    token.Empty();
    if (position < 0)
        return 0;
    if (!text || !*text) {
        position = -1;
        return 0;
    }
    const std::wstring_view all(text);
    if (static_cast<std::size_t>(position) > all.size()) {
        position = -1;
        return 0;
    }
    std::size_t end = static_cast<std::size_t>(position);
    while (end < all.size() && !isDelimiter(all[end]))
        ++end;
    token = CString(text + position, static_cast<int>(end - static_cast<std::size_t>(position)));
    position = end < all.size() ? static_cast<int>(end + 1) : -1;
    return 1;
}

} // namespace

int GetNextToken(LPCWSTR text, wchar_t delimiter, int& position, CString& token)
{
    return NextToken(text, position, token, [delimiter](wchar_t ch) { return ch == delimiter; });
}

int GetNextTokenAny(LPCWSTR text, LPCWSTR delimiters, int& position, CString& token)
{
    if (!delimiters || !*delimiters) {
        token.Empty();
        if (position >= 0)
            position = -1;
        return 0;
    }
    const std::wstring_view set(delimiters);
    return NextToken(text, position, token, [set](wchar_t ch) { return set.find(ch) != std::wstring_view::npos; });
}

HANDLE StartThread(LPTHREAD_START_ROUTINE procedure, LPVOID parameter, DWORD creationFlags)
{
    return CreateThread(nullptr, 0, procedure, parameter, creationFlags, nullptr);
}
