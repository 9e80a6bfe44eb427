#include "parse/CppParser.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "parse/CppLexicalAnalyzer.h"
#include "parse/CssLexicalAnalyzer.h"
#include "parse/GrammarParser.h"
#include "parse/LexChars.h"
#include "parse/LexerFactory.h"
#include "platform/base/CpuFeatures.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DYVEX_STRUCTURE_BLOCKS
#endif

namespace {

constexpr int MIN_LEX_BUFFER = 4096;

bool IsDeclarationKind(TSyntaxKind kind)
{
    switch (kind) {
    case SK_TYPE:
    case SK_FUNCTION:
    case SK_NAMESPACE:
    case SK_ARRAY:
    case SK_CSS_ID_RULE:
    case SK_CSS_SELECTOR_RULE:
    case SK_CSHARP_MEMBER:
        return true;
    default:
        return false;
    }
}

bool ContinuesHeadAbove(const TTokenList& declaration)
{
    return !declaration.empty() && (declaration.front().type == TT_COMMA || declaration.front().type == TT_COLON);
}

// Whether the line leaves a statement open at its end (a selector list goes on).
bool IsConditionalWithOperand(LPCWSTR text, const TToken& token)
{
    const std::wstring_view word(text + token.start, static_cast<std::size_t>(token.end - token.start));
    return word == L"#if" || word == L"#ifdef" || word == L"#ifndef" || word == L"#elif";
}

bool LeavesStatementOpen(CLexicalAnalyzer* lexer)
{
    if (auto* cpp = dynamic_cast<CCppLexicalAnalyzer*>(lexer))
        return cpp->ClassifyLineEnd() == LC_OPEN_STATEMENT;
    if (auto* css = dynamic_cast<CCssLexicalAnalyzer*>(lexer))
        return css->ClassifyLineEnd() == LC_OPEN_STATEMENT;
    return false;
}

// The characters the structure test stops at, the terminator among them.
constexpr auto kStructureStops = [] {
    std::array<bool, 128> table{};
    for (const char ch : {'\0', '"', '#', '\'', '{', '}', '/', '*'})
        table[static_cast<unsigned char>(ch)] = true;
    return table;
}();

// At a character the test stops at: 1 when the line may hold structure, 0 at the end of
// the line, -1 where the test goes on (a "/" or "*" that starts no comment mark).
inline int StructureStopVerdict(const wchar_t* p)
{
    switch (*p) {
    case L'\0':
        return 0;
    case L'/':
        return p[1] == L'*' || p[1] == L'/' ? 1 : -1;
    case L'*':
        return p[1] == L'/' ? 1 : -1;
    default:
        return 1;
    }
}

// Most characters of a line are none of the few that matter: one table look-up passes
// over them. The terminator is in the table too, so the loop asks one question per
// character.
inline bool MayHoldStructureFrom(const wchar_t* p)
{
    for (;; ++p) {
        const auto ch = static_cast<std::uint32_t>(*p);
        if (ch < kStructureStops.size() && kStructureStops[ch]) {
            const int verdict = StructureStopVerdict(p);
            if (verdict >= 0)
                return verdict == 1;
        }
    }
}

#ifdef DYVEX_STRUCTURE_BLOCKS
// The same over a line of count characters, 8 at a time where the line has them: each
// block is compared with every character the test stops at, and the stops found are
// taken in order.
__attribute__((target("avx2"))) bool MayHoldStructureByBlocks(const wchar_t* text, std::size_t count)
{
    static_assert(sizeof(wchar_t) == 4, "the blocks hold 32-bit characters");
    const __m256i quote = _mm256_set1_epi32('"'), hash = _mm256_set1_epi32('#'), apostrophe = _mm256_set1_epi32('\''),
                  open = _mm256_set1_epi32('{'), close = _mm256_set1_epi32('}'), slash = _mm256_set1_epi32('/'),
                  star = _mm256_set1_epi32('*'), zero = _mm256_setzero_si256();
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + at));
        const __m256i hit = _mm256_or_si256(
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(c, quote), _mm256_cmpeq_epi32(c, hash)),
                            _mm256_or_si256(_mm256_cmpeq_epi32(c, apostrophe), _mm256_cmpeq_epi32(c, open))),
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(c, close), _mm256_cmpeq_epi32(c, slash)),
                            _mm256_or_si256(_mm256_cmpeq_epi32(c, star), _mm256_cmpeq_epi32(c, zero))));
        for (unsigned mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(hit))); mask != 0;
             mask &= mask - 1) {
            const int verdict = StructureStopVerdict(text + at + __builtin_ctz(mask));
            if (verdict >= 0)
                return verdict == 1;
        }
    }
    return MayHoldStructureFrom(text + at);
}

bool HasStructureBlockInstructions()
{
    static const bool bHas = dyvex::CpuHasAvx2();
    return bHas;
}
#endif

} // namespace

bool CCppParser::MayHoldStructure(TLexLineState state, LPCWSTR text, int length)
{
    if (state != LS_NORMAL)
        return true;
#ifdef DYVEX_STRUCTURE_BLOCKS
    if (length >= 8 && HasStructureBlockInstructions())
        return MayHoldStructureByBlocks(text, static_cast<std::size_t>(length));
#endif
    return MayHoldStructureFrom(text);
}

void CCppParser::TokenizeLine(TLexLineState& state, LPCWSTR text, int, TTokenList& tokens, TTokenList* rawTokens,
                              int bufferLength)
{
    if (!text || !*text) {
        if (state == LS_LINE_COMMENT || state == LS_STRING)
            state = LS_NORMAL;
        return;
    }
    const auto inComment = [](TLexLineState s) { return s == LS_LINE_COMMENT || s == LS_BLOCK_COMMENT; };
    // A C or C++ line without a directive gives the scan nothing but its braces and
    // the state after it: they are read without making the line's other tokens. The
    // comment mark of a line that ends inside a comment reads them all.
    if (GetLanguageId() == LANG_CPP && state == LS_NORMAL) {
        TLexLineState after = state;
        if (ScanCppLineBraces(text, tokens, after) && !(rawTokens && inComment(after))) {
            state = after;
            return;
        }
        tokens.clear();
    }
    // The scan reads token types and places; only a conditional directive reads
    // words, so the texts are made for the few lines that hold a directive.
    const bool keepText = ClassifiesByTokenText(GetLanguageId());
    const TLexLineState before = state;
    // Braces, comments and strings need no keyword look-up; a conditional directive
    // ("#if", "#ifdef", "#ifndef", "#elif") reads the type of its operand, so a line
    // holding one is read again with it.
    const bool wordsOnly = GetLanguageId() == LANG_CPP || GetLanguageId() == LANG_JAVASCRIPT;
    // The line's analyzer is made in place: one per scanned line, none allocated.
    CLexerSlot slot;
    CLexicalAnalyzer* lexer =
        slot.Create(GetLanguageId(), text, &tokens, &state, keepText, false, bufferLength, false);
    if (!lexer)
        return;
    lexer->SetKeywordLookup(!wordsOnly);
    lexer->Tokenize();
    if (wordsOnly && std::any_of(tokens.begin(), tokens.end(), [text](const TToken& token) {
            return token.type == TT_PREPROCESSOR && IsConditionalWithOperand(text, token);
        })) {
        state = before;
        tokens.clear();
        lexer = slot.Create(GetLanguageId(), text, &tokens, &state, keepText, false, bufferLength, false);
        lexer->Tokenize();
    }
    // The raw tokens serve the comment mark of a line that starts or ends inside a
    // comment; for any other line the mark reads none of them.
    if (rawTokens && (inComment(before) || inComment(state)))
        *rawTokens = tokens;
    const bool directive = std::any_of(tokens.begin(), tokens.end(),
                                       [](const TToken& token) { return token.type == TT_PREPROCESSOR; });
    // Without a directive the scan reads nothing but the braces, which blanks and
    // comments around them do not move: the list stays as the lexer gave it. A C#
    // attribute line is dropped by the filter, braces and all.
    if (!directive && GetLanguageId() != LANG_CSHARP)
        return;
    lexer->FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
    if (keepText || !directive)
        return;
    FillTokenTexts(text, lexer->GetTextLength(), tokens);
}

void CCppParser::RecordBraces(TLexLineState, int line, const TTokenList& tokens, TBraceList& braces,
                              const TConditionalRecord* conditional)
{
    int balance = 0;
    for (const TToken& token : tokens) {
        if (token.type != TT_OPEN_BRACE && token.type != TT_CLOSE_BRACE)
            continue;
        balance += token.type == TT_OPEN_BRACE ? 1 : -1;
        // The pairing reads the brace's place alone: its text is not carried along.
        TBraceRecord& record = braces.emplace_back();
        record.line = line;
        record.brace.type = token.type;
        record.brace.start = token.start;
        record.brace.end = token.end;
        record.brace.value = token.value;
        record.conditional = conditional;
    }
    if (m_options.matchingBraces && balance != 0)
        SetLineMark(line, balance > 0 ? LINE_MARK_MORE_OPENING : LINE_MARK_MORE_CLOSING);
}

bool CCppParser::ReadConditional(TLexLineState state, int line, const TTokenList& tokens,
                                 std::unique_ptr<TConditionalRecord>& record)
{
    if (state != LS_NORMAL)
        return false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const TToken& token = tokens[i];
        if (IsCommentTokenType(token.type))
            continue;
        if (token.type != TT_PREPROCESSOR)
            return false;
        TConditionalKind kind = 0;
        if (token.text == L"#else" || token.text == L"#endif") {
            record = std::make_unique<TConditionalRecord>(
                TConditionalRecord{token.text == L"#else" ? CK_ELSE : CK_ENDIF, line, token.text});
            return true;
        }
        if (token.text == L"#ifdef")
            kind = CK_IFDEF;
        else if (token.text == L"#ifndef")
            kind = CK_IFNDEF;
        else if (token.text == L"#if")
            kind = CK_IF;
        else if (token.text == L"#elif")
            kind = CK_ELIF;
        else
            continue; // another directive: only a directive after it can still count
        for (std::size_t j = i; j < tokens.size(); ++j)
            if (tokens[j].type == TT_WORD || tokens[j].type == TT_NUMBER) {
                record = std::make_unique<TConditionalRecord>(TConditionalRecord{kind, line, tokens[j].text});
                return true;
            }
        return false;
    }
    return false;
}

bool CCppParser::FinishSections()
{
    if (m_sections.empty())
        return false;
    CPoint previousEnd(0, m_firstLine - 1);
    TCodeObjectVector sections(m_sections.begin(), m_sections.end());
    std::size_t next = 0;
    while (next < sections.size()) {
        CCodeObject* section = sections[next++];
        if (!section)
            continue;
        section->ComputeHeader(this, previousEnd);
        AbsorbContinuations(this, *section, sections, next);
        previousEnd = section->GetEndPosition(true);
    }
    m_sections.clear();
    for (CCodeObject* section : sections)
        if (section)
            m_sections.push_back(section);
    return true;
}

bool CCppParser::ContinuesInto(const CCodeObject& section, const CCodeObject& next)
{
    if (GetLanguageId() != LANG_CPP || section.GetSyntaxKind() != SK_FUNCTION)
        return false;
    // The section's brace must follow a member's name ("x_{a}", "base<T>{a}")...
    const CPoint brace = section.GetStartPosition(false);
    if (!IsLineInBuffer(brace.y))
        return false;
    LPCWSTR braceLine = LineText(brace.y);
    int before = std::min(brace.x, LineLength(brace.y)) - 1;
    while (before >= 0 && IsBlankChar(braceLine[before]))
        --before;
    if (before < 0 || !(IsWordChar(braceLine[before]) || IsDigitChar(braceLine[before]) || braceLine[before] == L'>'))
        return false;
    // ...after the colon that follows the parameter list...
    if (!HasColonAfterParameters(section.GetStartPosition(true), brace))
        return false;
    // ...and only more initialisers, starting with a comma, may come before the
    // body's brace.
    const CPoint from = section.GetEndPosition(true);
    const CPoint to = next.GetStartPosition(false);
    bool first = true;
    for (int line = from.y; line <= to.y && IsLineInBuffer(line); ++line) {
        LPCWSTR text = LineText(line);
        const int begin = line == from.y ? from.x : 0;
        const int end = line == to.y ? std::min(to.x, LineLength(line)) : LineLength(line);
        for (int i = begin; i < end; ++i) {
            const wchar_t ch = text[i];
            if (IsBlankChar(ch))
                continue;
            if ((first && ch != L',') || ch == L';')
                return false;
            first = false;
        }
    }
    return true;
}

bool CCppParser::HasColonAfterParameters(CPoint from, CPoint to) const
{
    int depth = 0;
    bool afterParameters = false;
    for (int line = std::max(from.y, 0); line <= to.y && IsLineInBuffer(line); ++line) {
        LPCWSTR text = LineText(line);
        const int end = line == to.y ? std::min(to.x, LineLength(line)) : LineLength(line);
        for (int i = line == from.y ? from.x : 0; i < end; ++i) {
            const wchar_t ch = text[i];
            if (ch == L'(') {
                ++depth;
            } else if (ch == L')') {
                depth = std::max(depth - 1, 0);
                afterParameters = afterParameters || depth == 0;
            } else if (ch == L':' && depth == 0 && afterParameters) {
                const bool doubled = (i + 1 < end && text[i + 1] == L':') || (i > 0 && text[i - 1] == L':');
                if (!doubled)
                    return true;
            }
        }
    }
    return false;
}

void CCppParser::CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts)
{
    WalkHeaderLines(range, bodyStart, texts, nullptr);
}

void CCppParser::CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts,
                                    CHeaderLineTokens& lexed)
{
    lexed.Clear();
    WalkHeaderLines(range, bodyStart, texts, &lexed);
}

void CCppParser::WalkHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts,
                                 CHeaderLineTokens* lexed)
{
    const THeaderWalkRules rules = GetHeaderWalkRules();
    const int stopLine = range.y;
    const int startLine = bodyStart.y;
    bool afterBlank = false;
    bool declarationFound = false;
    TLexLineState state = LS_NORMAL;
    // The walk runs once per section: its lists are the thread's, kept from one walk to
    // the next so that their room is not allocated and freed again for every section.
    thread_local TTokenList declaration;
    declaration.clear();
    int added = 0;
    // The start line counts only from where the section before it ended (or its
    // parent's brace) to the section's own brace: several sections on one line each
    // read their own part of it, and the line is not read once per section.
    const CString startText = StartLineSegment(range, bodyStart);
    const int lastLine = startLine == stopLine ? stopLine : stopLine + 1;
    thread_local TTokenList tokens;
    CLexerSlot slot;
    // The last grammar parser of a walk outlives it: a name made from the same tokens
    // takes its result (see CHeaderLineTokens).
    thread_local CGrammarSlot grammarSlot;
    grammarSlot.Reset();
    for (int line = startLine; line >= lastLine && IsLineInBuffer(line); --line) {
        const bool onStartLine = line == startLine;
        LPCWSTR text = onStartLine ? startText.GetString() : LineText(line);
        const int length = onStartLine ? startText.GetLength() : LineLength(line);
        tokens.clear();
        // Only a code line's words go on to the declaration: the texts are made for
        // those lines alone.
        const bool keepText = ClassifiesByTokenText(GetLanguageId());
        const TLexLineState entryState = state;
        CLexicalAnalyzer* lexer = slot.Create(GetLanguageId(), text, &tokens, &state, keepText, true,
                                              std::max(length + 1, MIN_LEX_BUFFER), false);
        if (!lexer)
            break;
        lexer->Tokenize();
        // Read from the normal state, the line gives what the forward reading from that
        // state gives: kept for the comment header and the name, should the line be
        // taken (an entry for a line that is not is dropped below).
        if (lexed)
            lexed->Add(entryState == LS_NORMAL ? &tokens : nullptr);
        lexer->FilterTokens(TF_BLANKS, 0);
        lexer->RemoveTokensOfType(TT_OPEN_BRACE, true);
        const TLineClass lineClass = lexer->ClassifyLine(false);
        bool add = false;
        switch (lineClass) {
        case LC_CODE:
            afterBlank = false;
            if (declarationFound && !LeavesStatementOpen(lexer))
                break;
            lexer->FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
            if (!keepText)
                FillTokenTexts(text, lexer->GetTextLength(), tokens);
            if (lexed)
                lexed->SetCodeCount(static_cast<int>(tokens.size()));
            declaration.insert(declaration.begin(), std::make_move_iterator(tokens.begin()),
                               std::make_move_iterator(tokens.end()));
            {
                CGrammarParser* grammar = grammarSlot.Create(GetLanguageId(), &declaration);
                if (grammar) {
                    // Only the kind decides whether the walk goes on; the names are
                    // made when the walk's last parse may name the section.
                    grammar->SetKindOnly(!lexed);
                    grammar->Parse();
                }
                if (lexed)
                    lexed->SetGrammar(grammar);
                // A line that starts with "," or ":" goes on with the head above it
                // ("    , C" of a base list split by "#if"), so it completes none.
                declarationFound = grammar && IsDeclarationKind(grammar->GetSyntaxKind()) &&
                                   !ContinuesHeadAbove(declaration);
            }
            add = true;
            break;
        case LC_CONTINUED:
            add = !(declarationFound && !m_options.includeComments);
            break;
        case LC_PREPROCESSOR: {
            const auto* cppLexer = dynamic_cast<const CCppLexicalAnalyzer*>(lexer);
            add = rules.addPreprocessor && !afterBlank && !declarationFound &&
                  !(cppLexer && cppLexer->IsAfterInclude());
            break;
        }
        case LC_ANNOTATION:
            add = rules.addAnnotation;
            break;
        case LC_BLANK:
            add = !(declarationFound && !m_options.includeBlankLines);
            if (add && (line != startLine || rules.blankOnStartLine))
                afterBlank = true;
            break;
        case LC_COMMENT:
            add = !(declarationFound && !m_options.includeComments) && !(afterBlank && state == LS_NORMAL);
            break;
        default:
            break;
        }
        if (!add)
            break;
        texts.push_back(CString(text));
        ++added;
    }
    if (added == 0 && rules.addStartLineAlone && IsLineInBuffer(startLine)) {
        texts.push_back(startText);
        added = 1;
        // The start line, when read, was read first.
        if (lexed && lexed->Count() == 0)
            lexed->Add(nullptr);
    }
    if (lexed) {
        lexed->Truncate(static_cast<std::size_t>(added));
        // The code tokens with their texts go to the name, which would make the same
        // texts again; the list comes back with room for the next walk.
        lexed->SwapCode(declaration);
    }
    range = CPoint(0, startLine - std::max(added, 1) + 1);
}

CString CCppParser::StartLineSegment(CPoint previousEnd, CPoint bodyStart) const
{
    if (!IsLineInBuffer(bodyStart.y))
        return CString();
    const std::wstring_view line(LineText(bodyStart.y), static_cast<std::size_t>(LineLength(bodyStart.y)));
    std::size_t from = 0;
    if (previousEnd.y == bodyStart.y && previousEnd.x > 0) {
        from = static_cast<std::size_t>(previousEnd.x);
        // From the parent's body start, its own brace is not part of the child.
        if (from < line.size() && line[from] == L'{' && static_cast<int>(from) < bodyStart.x)
            ++from;
    }
    // Up to and with the section's own brace: what follows it is the body.
    const std::size_t to = std::min(line.size(), static_cast<std::size_t>(std::max(bodyStart.x, 0)) + 1);
    if (from >= to)
        return CString();
    return CString(line.data() + from, static_cast<int>(to - from));
}

bool CCssParser::MayHoldStructure(TLexLineState state, LPCWSTR text, int length)
{
    if (state != LS_NORMAL)
        return true;
    for (LPCWSTR p = text; *p; ++p)
        if (*p == L'.')
            return true;
    return CCppParser::MayHoldStructure(state, text, length);
}

bool CCssParser::FinishSections()
{
    if (m_sections.empty())
        return false;
    // The walk of the first rule may reach above the parse range, up to the top.
    CPoint previousEnd(0, -1);
    for (CCodeObject* section : m_sections) {
        section->ComputeHeader(this, previousEnd);
        previousEnd = section->GetEndPosition(true);
    }
    int lastEnd = -1;
    std::deque<CCodeObject*> kept;
    for (CCodeObject* section : m_sections) {
        if (section->GetStartPosition(true).y > lastEnd) {
            lastEnd = section->GetEndPosition(true).y;
            kept.push_back(section);
        } else {
            delete section;
        }
    }
    m_sections.swap(kept);
    return true;
}
