// Finishing the sections of a parse: header lines, comment headers, names, and the
// choice of the sections the compare shows.
#include <algorithm>

#include "parse/CodeDomain.h"
#include "parse/GrammarParser.h"
#include "parse/LexerFactory.h"

namespace {

constexpr int HEADER_LINE_LIMIT = 4096;

bool IsShownSection(const CCodeObject& object)
{
    if (object.GetKind() != COK_NAMED_SECTION)
        return false;
    switch (object.GetSyntaxKind()) {
    case SK_TYPE:
    case SK_FUNCTION:
    case SK_NAMESPACE:
    case SK_ARRAY:
    case SK_CSHARP_MEMBER:
        return true;
    default:
        return false;
    }
}

// The line classes a comment header takes in, by language.
bool IsCommentHeaderClass(TLanguageId language, TLineClass lineClass)
{
    switch (lineClass) {
    case LC_CONTINUED:
    case LC_BLANK:
    case LC_COMMENT:
        return language >= LANG_CPP && language <= LANG_JAVASCRIPT;
    case LC_PREPROCESSOR:
        return language == LANG_CPP || language == LANG_CSHARP || language == LANG_JAVA ||
               language == LANG_JAVASCRIPT;
    case LC_ANNOTATION:
        return language == LANG_CSHARP;
    default:
        return false;
    }
}

// Moves the code tokens of a line into the list, up to its first "{" when asked; their
// texts are those the header walk made of header entry index where it has them. True
// when they are the walk's code tokens of that entry.
bool AppendFilteredTokens(CLexicalAnalyzer& lexer, TTokenList& tokens, TTokenList& out, bool stopAtBrace,
                          CHeaderLineTokens* lexed, std::size_t index)
{
    lexer.FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
    std::size_t count = tokens.size();
    if (stopAtBrace)
        count = static_cast<std::size_t>(
            std::find_if(tokens.begin(), tokens.end(), [](const TToken& t) { return t.type == TT_OPEN_BRACE; }) -
            tokens.begin());
    const bool walked = lexed && lexed->MatchesCode(index, tokens, count);
    if (!lexer.IsKeepText()) {
        if (walked)
            lexed->TakeCodeTexts(index, tokens, count);
        else
            FillTokenTexts(lexer.GetText(), lexer.GetTextLength(), tokens);
    }
    // Room for the whole line at once, doubling: growing token by token moves every
    // token (and its text) already there for each line of a long declaration.
    if (out.capacity() < out.size() + tokens.size())
        out.reserve(std::max(out.capacity() * 2, out.size() + tokens.size()));
    for (TToken& token : tokens) {
        if (stopAtBrace && token.type == TT_OPEN_BRACE)
            break;
        out.push_back(std::move(token));
    }
    return walked;
}

// Header entry index read forwards from the state into the list: the header walk's
// tokens of the line where it read it from the same, normal, state, else lexed.
CLexicalAnalyzer* LexHeaderLine(CLexerSlot& slot, TLanguageId language, const CString& line, std::size_t index,
                                const CHeaderLineTokens* lexed, TTokenList& tokens, TLexLineState& state)
{
    // A line that starts inside a comment appends to the list, so it is emptied first.
    tokens.clear();
    CLexicalAnalyzer* lexer = slot.Create(language, line, &tokens, &state, ClassifiesByTokenText(language), false,
                                          HEADER_LINE_LIMIT, false);
    if (!lexer)
        return nullptr;
    if (state == LS_NORMAL && lexed && lexed->CopyTo(index, tokens)) {
        if (lexer->AdoptTokens())
            return lexer;
        tokens.clear();
    }
    lexer->Tokenize();
    return lexer;
}

// The tokens of one line, lexed with the state carried, without blanks or comments.
bool AppendCodeTokens(TLanguageId language, const CString& line, std::size_t index, CHeaderLineTokens* lexed,
                      TLexLineState& state, TTokenList& out, bool stopAtBrace)
{
    // One list for every line read here on the thread: a fresh list per line would be
    // allocated and freed at its first token.
    thread_local TTokenList tokens;
    // The texts are made for the code tokens alone, once blanks and comments are out.
    CLexerSlot slot;
    CLexicalAnalyzer* lexer = LexHeaderLine(slot, language, line, index, lexed, tokens, state);
    if (!lexer)
        return false;
    return AppendFilteredTokens(*lexer, tokens, out, stopAtBrace, lexed, index);
}

} // namespace

void AbsorbContinuations(IHeaderLineCollector* parser, CCodeObject& section, TCodeObjectVector& siblings,
                         std::size_t& next)
{
    while (parser && next < siblings.size() && siblings[next] && parser->ContinuesInto(section, *siblings[next])) {
        CCodeObject* body = siblings[next];
        const CPoint end = body->GetEndPosition(true);
        section.SetEndPosition(end, true);
        section.SetEndPosition(end, false);
        delete body;
        siblings[next++] = nullptr;
    }
}

void CCodeObject::ComputeHeader(IHeaderLineCollector* parser, CPoint previousEnd)
{
    if (ComputeOwnHeader(parser, previousEnd) && HasChildren())
        FilterChildren(parser);
}

void CCodeObject::FilterChildren(IHeaderLineCollector* parser)
{
    // Each object's children are finished and chosen before their own children are:
    // what a child keeps below it changes nothing of its own range or kind, and the
    // nesting depth must not become the depth of the call stack.
    //
    // A block the compare does not show (an extern "C" block, a script's wrapping
    // function expression, a callback, a control block) hands the sections inside it
    // to its parent in its place, so ordinary code inside it keeps its sections.
    struct TRun {
        TCodeObjectVector objects;
        std::size_t next = 0;
        CPoint previousEnd;
        CPoint endAfter; // the previous end for what follows the handing-over block
    };
    std::vector<CCodeObject*> pending{this};
    while (!pending.empty()) {
        CCodeObject* object = pending.back();
        pending.pop_back();
        TCodeObjectVector kept;
        std::vector<TRun> runs;
        runs.push_back(TRun{std::move(object->m_children), 0, object->GetStartPosition(false), CPoint()});
        object->m_children.clear();
        while (!runs.empty()) {
            if (runs.back().next == runs.back().objects.size()) {
                const CPoint endAfter = runs.back().endAfter;
                runs.pop_back();
                if (!runs.empty())
                    runs.back().previousEnd = endAfter;
                continue;
            }
            TRun& run = runs.back();
            CCodeObject* child = run.objects[run.next++];
            if (!child)
                continue;
            const bool finishChildren = child->ComputeOwnHeader(parser, run.previousEnd);
            run.previousEnd = child->GetEndPosition(true);
            if (IsShownSection(*child)) {
                AbsorbContinuations(parser, *child, run.objects, run.next);
                run.previousEnd = child->GetEndPosition(true);
                child->m_pParent = object;
                child->m_nDepth = object->m_nDepth + 1;
                kept.push_back(child);
                if (finishChildren && child->HasChildren())
                    pending.push_back(child);
                continue;
            }
            if (child->HasChildren()) {
                TRun inner{std::move(child->m_children), 0, child->GetStartPosition(false), child->GetEndPosition(true)};
                child->m_children.clear();
                child->m_childKeys.Free();
                runs.push_back(std::move(inner));
            }
            delete child;
        }
        object->m_children = std::move(kept);
        // Keys follow the children once computed; a filtered list has none yet.
        const int count = static_cast<int>(object->m_children.size());
        if (object->m_childKeys.GetCount() > count)
            object->m_childKeys.Change(count, count - object->m_childKeys.GetCount());
    }
}

bool CCodeDomain::ComputeOwnHeader(IHeaderLineCollector* parser, CPoint previousEnd)
{
    ExtendOverHeaderLines(parser, previousEnd);
    // A block that is no named section keeps its children for its parent to take;
    // not in a style sheet, where the rules of a media block would pair by name with
    // the rules outside it.
    if (!CanHaveChildren() && (m_kind == COK_NAMED_SECTION || m_language == LANG_CSS))
        ClearChildren(true);
    return true;
}

void CCodeDomain::ExtendOverHeaderLines(IHeaderLineCollector* parser, CPoint previousEnd)
{
    if (!parser)
        return;
    CPoint range = previousEnd;
    std::vector<CString> texts;
    // The walk's tokens live until the name is made, one store for every section the
    // thread finishes.
    thread_local CHeaderLineTokens lexed;
    parser->CollectHeaderLines(range, m_start, texts, lexed);
    m_start = range;
    RebuildHeaderAndName(texts, &lexed);
    lexed.Clear();
}

// The outer start line as the comment header walk lexed it, from the first state; and
// the line where a walk over a comment header stopped, the first of the declaration,
// with the state it was lexed from and the state it left. The declaration reads
// either again only when it would lex it otherwise.
// The tokens the header walk lexed of the lines, when it gives them, serve both readings
// where it read a line from the same state.
struct CCodeDomain::TFirstLine {
    CHeaderLineTokens* lexed = nullptr;
    TTokenList tokens;
    TLexLineState state = LS_NORMAL;
    CLexerSlot slot;
    CLexicalAnalyzer* lexer = nullptr; // in slot, over tokens and state; null when none is kept
    TTokenList stopTokens;
    TLexLineState stopEntryState = LS_NORMAL;
    TLexLineState stopState = LS_NORMAL;
    int stopLine = -1; // relative to the outer start
    CLexerSlot stopSlot;
    CLexicalAnalyzer* stopLexer = nullptr; // in stopSlot, over stopTokens; null when none is kept
    // The declaration's tokens are the walk's code tokens, all of them: the walk's last
    // grammar parse was of the same tokens.
    bool walkDeclaration = false;
};

void CCodeDomain::RebuildHeaderAndName(const std::vector<CString>& headerLines)
{
    RebuildHeaderAndName(headerLines, nullptr);
}

void CCodeDomain::RebuildHeaderAndName(const std::vector<CString>& headerLines, CHeaderLineTokens* lexed)
{
    TFirstLine firstLine;
    firstLine.lexed = lexed;
    BuildHeaderObject(headerLines, &firstLine);
    ComputeDisplayName(GetHeaderEnd(), headerLines, &firstLine);
}

bool CCodeDomain::CanHaveChildren() const
{
    return m_syntaxKind == SK_TYPE || m_syntaxKind == SK_NAMESPACE ||
           (m_syntaxKind == SK_FUNCTION && m_language == LANG_JAVASCRIPT);
}

bool CCodeDomain::BuildHeaderObject(const std::vector<CString>& headerLines, TFirstLine* firstLine)
{
    m_pHeader.reset();
    TLexLineState state = LS_NORMAL;
    int count = 0;
    // From the outer start line (the last entry) down. A block comment over several
    // lines is one comment only with the state carried from line to line.
    TTokenList ownTokens;
    CLexerSlot ownSlot;
    const CHeaderLineTokens* lexed = firstLine ? firstLine->lexed : nullptr;
    for (auto line = headerLines.rbegin(); line != headerLines.rend(); ++line) {
        const bool first = line == headerLines.rbegin() && firstLine;
        TTokenList& below = firstLine ? firstLine->stopTokens : ownTokens;
        TTokenList& tokens = first ? firstLine->tokens : below;
        TLexLineState& lineState = first ? firstLine->state : state;
        const TLexLineState entryState = lineState;
        // The lexer of the line the count stops at is kept in the record for the name.
        CLexerSlot& slot = !firstLine ? ownSlot : first ? firstLine->slot : firstLine->stopSlot;
        const auto entry = static_cast<std::size_t>(headerLines.rend() - line - 1);
        CLexicalAnalyzer* lexer = LexHeaderLine(slot, m_language, *line, entry, lexed, tokens, lineState);
        if (!lexer)
            return false;
        if (!IsCommentHeaderClass(m_language, lexer->ClassifyLine(false))) {
            if (first) {
                firstLine->lexer = lexer;
            } else if (firstLine) {
                firstLine->stopLexer = lexer;
                firstLine->stopEntryState = entryState;
                firstLine->stopState = lineState;
                firstLine->stopLine = count;
            }
            break;
        }
        if (first)
            state = lineState;
        ++count;
    }
    if (count == 0)
        return false;
    m_pHeader = std::make_unique<CCodeObject>(COK_LINE_RANGE, m_start, CPoint(0, m_start.y + count - 1), 0);
    return true;
}

TTokenList CCodeDomain::CollectDeclarationTokens(CPoint headerEnd, const std::vector<CString>& headerLines,
                                                  TFirstLine* firstLine) const
{
    TTokenList tokens;
    const int lineCount = static_cast<int>(headerLines.size());
    if (lineCount == 0)
        return tokens;
    CHeaderLineTokens* lexed = firstLine ? firstLine->lexed : nullptr;
    // Whether every line so far gave the walk's code tokens of its entry.
    bool walked = lexed != nullptr;
    // Once done: the declaration is the walk's when, besides, no line above it had
    // code tokens in the walk.
    const auto done = [&] {
        if (firstLine)
            firstLine->walkDeclaration = walked && lexed->GetGrammar() && tokens.size() == lexed->CodeCount();
    };
    // Relative line r from the outer start is entry lineCount - 1 - r; the body start
    // line is entry 0.
    const int first = m_pHeader ? std::max(headerEnd.y - m_start.y, 0) : 0;
    TLexLineState state = LS_NORMAL;
    int r = first;
    if (first == 0 && firstLine && firstLine->lexer) {
        // The outer start line, already lexed from the first state by the header walk.
        walked = AppendFilteredTokens(*firstLine->lexer, firstLine->tokens, tokens, lineCount == 1, lexed,
                                      static_cast<std::size_t>(lineCount - 1)) &&
                 walked;
        firstLine->lexer = nullptr;
        firstLine->slot.Reset();
        state = firstLine->state;
        if (lineCount == 1) {
            done();
            return tokens;
        }
        r = 1;
    }
    const auto append = [&](int relativeLine, bool stopAtBrace) {
        const auto entry = static_cast<std::size_t>(lineCount - 1 - relativeLine);
        // The same line lexed from the same state gives the same tokens: the comment
        // header walk's are taken rather than made again.
        if (firstLine && firstLine->stopLexer && relativeLine == firstLine->stopLine &&
            state == firstLine->stopEntryState) {
            walked = AppendFilteredTokens(*firstLine->stopLexer, firstLine->stopTokens, tokens, stopAtBrace, lexed,
                                          entry) &&
                     walked;
            firstLine->stopLexer = nullptr;
            firstLine->stopSlot.Reset();
            state = firstLine->stopState;
            return;
        }
        walked = AppendCodeTokens(m_language, headerLines[entry], entry, lexed, state, tokens, stopAtBrace) && walked;
    };
    for (; r < lineCount - 1; ++r)
        append(r, false);
    append(lineCount - 1, true);
    done();
    return tokens;
}

void CCodeDomain::ComputeDisplayName(CPoint headerEnd, const std::vector<CString>& headerLines,
                                     TFirstLine* firstLine)
{
    if (headerLines.empty()) {
        m_kind = COK_UNNAMED_SECTION;
        m_strName = GLOBAL_BLOCK_NAME;
        return;
    }
    // The grammar parsers classify and name the declaration from these tokens; a
    // language without one keeps its syntax kind and name.
    const TTokenList tokens = CollectDeclarationTokens(headerEnd, headerLines, firstLine);
    // The header walk's last parse, of these very tokens, stands for parsing them again.
    const CGrammarParser* grammar = nullptr;
    CGrammarSlot slot;
    if (firstLine && firstLine->walkDeclaration) {
        grammar = firstLine->lexed->GetGrammar();
    } else if (CGrammarParser* own = slot.Create(m_language, &tokens)) {
        own->Parse();
        grammar = own;
    } else {
        return;
    }
    m_syntaxKind = grammar->GetSyntaxKind();
    bool named = false;
    bool withParameters = false;
    if (m_language == LANG_CSS) {
        named = m_syntaxKind == SK_TYPE || m_syntaxKind == SK_CSS_ID_RULE || m_syntaxKind == SK_CSS_SELECTOR_RULE;
    } else {
        named = m_syntaxKind == SK_TYPE || m_syntaxKind == SK_NAMESPACE || m_syntaxKind == SK_ARRAY ||
                m_syntaxKind == SK_CSHARP_MEMBER || m_syntaxKind == SK_FUNCTION;
        withParameters = m_syntaxKind == SK_FUNCTION;
    }
    if (named) {
        // A section whose header was edited into a declaration is named again.
        m_kind = COK_NAMED_SECTION;
        grammar->BuildName(m_strName, true, withParameters, withParameters);
        return;
    }
    m_kind = COK_UNNAMED_SECTION;
    m_strName.Empty();
    if (m_syntaxKind == SK_NONE || m_syntaxKind == SK_CONTROL)
        return;
    for (const TToken& token : tokens) {
        m_strName += L' ';
        m_strName += token.text;
    }
}

void CCodeObject::GetScopeAndName(CString& scope, CString& name, bool withParameters, bool withParentScope) const
{
    if (m_kind != COK_NAMED_SECTION) {
        scope = GLOBAL_SCOPE_NAME;
        name = UNKNOWN_OBJECT_NAME;
        return;
    }
    const auto* section = dynamic_cast<const CCodeDomain*>(this);
    const TTokenList none;
    CGrammarSlot slot;
    CGrammarParser* grammar = slot.Create(section ? section->GetDomainData() : LANG_NONE, &none);
    if (!grammar) {
        scope = GLOBAL_SCOPE_NAME;
        name = m_strName;
        return;
    }
    grammar->GetScopeAndName(*this, scope, name, withParameters, withParentScope);
}

CString CCodeObject::GetDisplayName(bool withParameters) const
{
    CString scope;
    CString name;
    GetScopeAndName(scope, name, withParameters, false);
    return name;
}

CString CCodeObject::GetQualifiedName(bool withParents, bool withParameters) const
{
    // The named ancestors from the outermost down; walked with a list, not by
    // recursion, since the nesting depth comes from the parsed text.
    std::vector<const CCodeObject*> chain{this};
    if (withParents)
        for (const CCodeObject* parent = m_pParent; parent && parent->GetKind() == COK_NAMED_SECTION;
             parent = parent->GetParent())
            chain.push_back(parent);
    CString text;
    for (auto object = chain.rbegin(); object != chain.rend(); ++object) {
        if (object != chain.rbegin())
            text += SCOPE_SEPARATOR;
        CString scope;
        CString name;
        (*object)->GetScopeAndName(scope, name, withParameters, false);
        if (scope != GLOBAL_SCOPE_NAME) {
            text += scope;
            text += SCOPE_SEPARATOR;
        }
        text += name;
    }
    return text;
}

CString AddQualifiedName(CCodeObject* object, const CString& prefix, TCodeObjectNameMap& map)
{
    if (!object || object->GetKind() != COK_NAMED_SECTION)
        return CString();
    CString text = prefix;
    if (!text.IsEmpty())
        text += SCOPE_SEPARATOR;
    text += object->GetQualifiedName(false, true);
    map.emplace(text, object);
    return text;
}
