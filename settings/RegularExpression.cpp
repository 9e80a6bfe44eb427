#include "settings/RegularExpression.h"

#include <cstdint>
#include <string>

#define PCRE2_CODE_UNIT_WIDTH 32
#include <pcre2.h>

static_assert(sizeof(wchar_t) == sizeof(PCRE2_UCHAR), "a wide character is one 32-bit code unit");

namespace {

// Bounds of one match. The step limit keeps the worst case to a fraction of a second
// even without the JIT; the depth and heap limits bound the backtracking memory of
// the interpreter, the JIT stack that of compiled code.
constexpr std::uint32_t kMatchLimit = 2'000'000;
constexpr std::uint32_t kDepthLimit = 200'000;
constexpr std::uint32_t kHeapLimitKiB = 64 * 1024;
constexpr std::size_t kJitStackStart = 32 * 1024;
constexpr std::size_t kJitStackMax = 1024 * 1024;

// Options that make the engine read the ECMAScript grammar: \u hhhh and \x hh escapes,
// [] and [^] as in ECMAScript, a reference to a group that took no part matching the
// empty string, and $ at the very end only.
constexpr std::uint32_t kEcmaScriptOptions =
    PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY;

// Text of a compared file may hold characters that are no valid code points (the bytes
// of invalid UTF-8 are kept as U+DC80 to U+DCFF): they simply never match.
constexpr std::uint32_t kTextOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;

// What one thread needs to run matches: the limits, a JIT stack and room for the
// place of a match. Compiled expressions are shared; these are not.
struct MatchScratch {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jitStack = nullptr;
    pcre2_match_data* data = nullptr;

    MatchScratch()
    {
        context = pcre2_match_context_create(nullptr);
        if (context) {
            pcre2_set_match_limit(context, kMatchLimit);
            pcre2_set_depth_limit(context, kDepthLimit);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
            jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
            if (jitStack)
                pcre2_jit_stack_assign(context, nullptr, jitStack);
        }
        data = pcre2_match_data_create(1, nullptr);
    }
    ~MatchScratch()
    {
        pcre2_match_data_free(data);
        pcre2_jit_stack_free(jitStack);
        pcre2_match_context_free(context);
    }
    MatchScratch(const MatchScratch&) = delete;
    MatchScratch& operator=(const MatchScratch&) = delete;
};

MatchScratch& Scratch()
{
    thread_local MatchScratch scratch;
    return scratch;
}

CString ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    if (n <= 0)
        return CString(L"invalid expression");
    return CString(reinterpret_cast<const wchar_t*>(buffer), n);
}

bool IsLimitError(int rc)
{
    switch (rc) {
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
    case PCRE2_ERROR_JIT_STACKLIMIT:
    case PCRE2_ERROR_NOMEMORY:
        return true;
    default:
        return false;
    }
}

} // namespace

struct CRegularExpression::Code {
    pcre2_code* code = nullptr;
    explicit Code(pcre2_code* c) : code(c) {}
    ~Code() { pcre2_code_free(code); }
    Code(const Code&) = delete;
    Code& operator=(const Code&) = delete;
};

CRegularExpression::CRegularExpression() = default;
CRegularExpression::~CRegularExpression() = default;
CRegularExpression::CRegularExpression(CRegularExpression&&) noexcept = default;
CRegularExpression& CRegularExpression::operator=(CRegularExpression&&) noexcept = default;

bool CRegularExpression::Compile(std::wstring_view pattern, unsigned flags)
{
    m_code.reset();
    m_error.Empty();
    std::uint32_t options = kEcmaScriptOptions | kTextOptions;
    if (flags & kRegexIgnoreCase)
        options |= PCRE2_CASELESS;
    if (flags & kRegexWhole)
        options |= PCRE2_ANCHORED | PCRE2_ENDANCHORED;

    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context) {
        // "." stops at a line end of any style, as it does in ECMAScript.
        pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
        // A pattern nested without end is refused rather than compiled at any cost.
        pcre2_set_parens_nest_limit(context, 250);
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                                     &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!code) {
        m_error = ErrorText(errorCode);
        return false;
    }
    // Where the JIT is not available the interpreter runs the same expression under
    // the same limits.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_code = std::make_unique<Code>(code);
    return true;
}

TRegexResult CRegularExpression::Search(const wchar_t* subject, std::size_t length, std::size_t start,
                                        std::size_t& matchStart, std::size_t& matchLength, bool notEmpty) const
{
    if (!m_code || start > length)
        return TRegexResult::NoMatch;
    MatchScratch& scratch = Scratch();
    if (!scratch.data)
        return TRegexResult::TooComplex;
    static const wchar_t kEmpty[1] = {0};
    const int rc = pcre2_match(m_code->code, reinterpret_cast<PCRE2_SPTR>(subject ? subject : kEmpty), length, start,
                               notEmpty ? PCRE2_NOTEMPTY : 0, scratch.data, scratch.context);
    if (rc == PCRE2_ERROR_NOMATCH)
        return TRegexResult::NoMatch;
    if (rc < 0)
        return IsLimitError(rc) ? TRegexResult::TooComplex : TRegexResult::NoMatch;
    // rc 0: more groups than the one pair kept; the whole match is still there.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scratch.data);
    matchStart = ovector[0];
    matchLength = ovector[1] >= ovector[0] ? ovector[1] - ovector[0] : 0;
    return TRegexResult::Match;
}

TRegexResult CRegularExpression::Test(const wchar_t* subject, std::size_t length) const
{
    std::size_t at = 0;
    std::size_t count = 0;
    return Search(subject, length, 0, at, count);
}

CString IllegalRegexMessage(const CString& pattern)
{
    CString message;
    message.Format(L"Illegal regular expression: %s", pattern.GetString());
    return message;
}

CString RegexTooComplexMessage(const CString& pattern)
{
    CString message;
    message.Format(L"The regular expression is too complex to match: %s", pattern.GetString());
    return message;
}
