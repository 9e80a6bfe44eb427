#include "settings/GeneralHelpers.h"

#include <atomic>
#include <list>
#include <memory>
#include <regex>
#include <utility>

#include "settings/AppServices.h"

void FormatTimeStamp(const CTime& time, CString& out)
{
    out = time.Format(L"%Y-%m-%d %H:%M:%S");
}

namespace {

std::atomic<bool> g_regexErrorShown{false};

// Compiling a pattern costs far more than matching a word against it, and the ignore
// test runs per token of every compared line, so each thread keeps the patterns it
// compiled last. A pattern that failed to compile is remembered as such.
struct CompiledPattern {
    std::wstring pattern;
    std::unique_ptr<std::wregex> regex; // null: does not compile
};

const CompiledPattern& Compile(const std::wstring& pattern)
{
    constexpr std::size_t kCacheSize = 32;
    thread_local std::list<CompiledPattern> cache;
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->pattern == pattern) {
            cache.splice(cache.begin(), cache, it);
            return cache.front();
        }
    }
    CompiledPattern entry{pattern, nullptr};
    try {
        entry.regex = std::make_unique<std::wregex>(pattern, std::regex_constants::ECMAScript);
    } catch (const std::regex_error&) {
        entry.regex.reset();
    }
    cache.push_front(std::move(entry));
    if (cache.size() > kCacheSize)
        cache.pop_back();
    return cache.front();
}

void ReportIllegalRegex(const std::wstring& pattern)
{
    if (g_regexErrorShown.exchange(true))
        return;
    CString message;
    message.Format(L"Illegal regular expression: %s", pattern.c_str());
    dyvex::AppMessageBox(message, MB_OK);
}

} // namespace

bool RegexMatch(const std::wstring& text, const std::wstring& pattern, bool whole)
{
    const CompiledPattern& compiled = Compile(pattern);
    if (!compiled.regex) {
        ReportIllegalRegex(pattern);
        return false;
    }
    try {
        return whole ? std::regex_match(text, *compiled.regex) : std::regex_search(text, *compiled.regex);
    } catch (const std::regex_error&) {
        // The library gives up on matches that grow too complex (error_complexity,
        // error_stack); that is a failure of the expression, reported the same way.
        ReportIllegalRegex(pattern);
        return false;
    }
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
