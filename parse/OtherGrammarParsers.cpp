// The C#, Java, JavaScript and CSS grammars.
#include <algorithm>

#include "parse/CSharpGrammarParser.h"
#include "parse/CssGrammarParser.h"
#include "parse/JavaGrammarParser.h"
#include "parse/JsGrammarParser.h"
#include "parse/LexChars.h"

namespace {

bool IsTypeOf(const TToken& token, TTokenType type, LPCWSTR text)
{
    return token.type == type && token.text == text;
}

// The scope prefix from a named parent, joined with the separator.
CString ParentPrefix(const CCodeObject& object, bool withParameters, bool withParentScope, LPCWSTR separator)
{
    // The separator ends the prefix, so a name can be put straight behind it. Without a wanted,
    // named parent the prefix stays empty, which is what ScopeOrGlobal tests for.
    CString prefix;
    const CCodeObject* parent = object.GetParent();
    if (withParentScope && parent && parent->GetKind() == COK_NAMED_SECTION) {
        prefix = parent->GetQualifiedName(true, withParameters);
        prefix += separator;
    }
    return prefix;
}

CString ScopeOrGlobal(const CString& prefix)
{
    return prefix.IsEmpty() ? CString(GLOBAL_SCOPE_NAME) : prefix;
}

} // namespace

// Tests the kinds of the tokens after the keyword, so "namespace A.B" passes, and so does an empty
// rest. A blank or comment in that range would make it fail.
bool IsDottedNamespace(const TTokenList& tokens, int keyword, int end)
{
    for (int i = keyword + 1; i < end; ++i) {
        const TTokenType type = tokens[static_cast<std::size_t>(i)].type;
        if (type != TT_WORD && type != TT_DOUBLE_COLON && type != TT_MEMBER_DOT)
            return false;
    }
    return true;
}

bool CCppGrammarParser::IsDottedNamespaceDeclaration()
{
    const int keyword = FindKeyword({L"namespace"}, true);
    if (keyword >= m_endToken || !IsDottedNamespace(*m_pTokens, keyword, m_endToken))
        return false;
    m_nameStart = keyword;
    m_nameEnd = m_endToken;
    return true;
}

// C#

void CCSharpGrammarParser::MakeOtherKind(TSyntaxKind kind)
{
    if (kind == SK_CSHARP_MEMBER)
        MakeMember();
}

TSyntaxKind CCSharpGrammarParser::Classify()
{
    const TSyntaxKind kind = CCppGrammarParser::Classify();
    if (kind == SK_NONE && m_endToken != 0 && IsMember())
        return SK_CSHARP_MEMBER;
    return kind;
}

bool CCSharpGrammarParser::IsMember()
{
    // For "int Count" with tokens 0 and 1, last is 1 and the name range becomes [1, 2): just the
    // last word names the member. The comparison with m_firstToken comes first so that TokenAt
    // gets no index before the range.
    const int last = m_endToken - 1;
    if (last < m_firstToken || !IsInList(last) || TokenAt(last).type != TT_WORD)
        return false;
    m_nameStart = last;
    m_nameEnd = m_endToken;
    return true;
}

void CCSharpGrammarParser::MakeMember()
{
    m_syntaxKind = SK_CSHARP_MEMBER;
    m_strName.Empty();
    m_strTemplate.Empty();
    BuildNameText();
}

bool CCSharpGrammarParser::IsTypeDefinition()
{
    const int keyword = FindKeyword({L"class", L"struct", L"enum", L"union", L"interface"}, true);
    if (keyword >= m_endToken)
        return false;
    return IsTypeHead(keyword, false);
}

bool CCSharpGrammarParser::IsNamespace()
{
    return IsDottedNamespaceDeclaration();
}

// Walks back from the name at index to where the scoped name starts; bracketStart is the exclusive
// end. Two words in a row mark the border between return type and name. In "void
// IEnumerable.GetEnumerator(" the dot at 2 clears afterNamePart, the word at 1 sets it again and
// the keyword at 0 ends the walk, giving [1, 4).
bool CCSharpGrammarParser::FindScopedName(int index, int bracketStart)
{
    bool afterNamePart = true;
    int i = index - 1;
    const auto found = [&](int start) {
        m_nameStart = start;
        m_nameEnd = bracketStart;
        return true;
    };
    for (;;) {
        if (i < m_firstToken)
            return found(i + 1);
        const TToken& token = TokenAt(i);
        if (afterNamePart && token.type == TT_WORD)
            return found(i + 1);
        switch (token.type) {
        case TT_OTHER:
        case TT_KEYWORD:
            return found(i + 1);
        case TT_WORD:
            afterNamePart = true;
            --i;
            break;
        case TT_DOUBLE_COLON:
        case TT_MEMBER_DOT:
            // An explicit interface member: "IEnumerable.GetEnumerator".
            afterNamePart = false;
            --i;
            break;
        case TT_OPERATOR:
            // In "IEnumerator<T> IEnumerable<T>.GetEnumerator(" the ">" at 7 stands before a dot,
            // so the walk jumps over its "<" at 5 to the word at 4. The ">" at 3 has no dot behind
            // it: it closes the return type, and the name starts at 4.
            if (AngleBracketStep(token) < 0) {
                // The type arguments of an interface before the dot belong to it.
                const int open = !afterNamePart ? MatchingAngleOpen(i) : -1;
                if (open > m_firstToken && TokenAt(open - 1).type == TT_WORD) {
                    i = open - 1;
                    break;
                }
                for (int j = i - 1; j >= m_firstToken; --j)
                    if (AngleBracketStep(TokenAt(j)) > 0)
                        return found(i + 1);
            }
            return false;
        case TT_OPEN_BRACKET:
        case TT_CLOSE_BRACKET:
            // An attribute written directly before the name stays out of it.
            if (token.text == L"[" || token.text == L"]")
                return found(i + 1);
            return false;
        default:
            return false;
        }
    }
}

// Depth rises with closing tokens and falls with opening ones. In "F < A < T > >" with close 6 it
// goes 1, 2, 1, 0 and gives index 1. The result is -1 when close is not a closing bracket, nothing
// matches, or a token opens more levels than are left.
int CCSharpGrammarParser::MatchingAngleOpen(int close) const
{
    int depth = 0;
    for (int j = close; j >= m_firstToken; --j) {
        depth -= AngleBracketStep(TokenAt(j));
        if (depth <= 0)
            return depth == 0 && AngleBracketStep(TokenAt(j)) > 0 ? j : -1;
    }
    return -1;
}

bool CCSharpGrammarParser::IsFunctionName()
{
    // A generic method: "T F<T>(int a)"; its name runs to the ">".
    const int p = m_bracketStart - 1;
    // In "T F<T>(int a)" the bracket is at 5 and p at 4, so open is 2. The walk then starts at F,
    // index 1, and stops at the return type, giving [1, 5).
    if (p > m_firstToken && AngleBracketStep(TokenAt(p)) < 0) {
        const int open = MatchingAngleOpen(p);
        if (open > m_firstToken && TokenAt(open - 1).type == TT_WORD)
            return FindScopedName(open - 1, m_bracketStart);
    }
    return CCppGrammarParser::IsFunctionName();
}

// Java

bool CJavaGrammarParser::IsTypeDefinition()
{
    const int keyword = FindKeyword({L"class", L"struct", L"enum", L"union", L"interface"}, true);
    if (keyword >= m_endToken)
        return false;
    // Inside angle brackets any token is accepted, as in "class A<T extends B> implements C";
    // outside them a token of another kind ends the scan early and rejects the head. The clamp
    // keeps the depth from going negative when a token closes more levels than are open.
    int angleDepth = 0;
    int i = keyword + 1;
    for (; i < m_endToken; ++i) {
        const TToken& token = TokenAt(i);
        if (angleDepth > 0) {
            angleDepth = std::max(angleDepth + AngleBracketStep(token), 0);
        } else if (token.type == TT_WORD || token.type == TT_COMMA || token.type == TT_MEMBER_DOT ||
                   IsTypeOf(token, TT_KEYWORD, L"extends") || IsTypeOf(token, TT_KEYWORD, L"implements") ||
                   AngleBracketStep(token) < 0) {
            // A supertype may be qualified: "implements B.C", "extends b.C".
        } else if (AngleBracketStep(token) > 0) {
            angleDepth = AngleBracketStep(token);
        } else {
            break;
        }
    }
    if (i < m_endToken)
        return false;
    m_nameStart = keyword;
    m_nameEnd = m_endToken;
    return true;
}

bool CJavaGrammarParser::IsNamespace()
{
    return IsDottedNamespaceDeclaration();
}

bool CJavaGrammarParser::FindParameterList()
{
    // The arguments of an annotation ("@SuppressWarnings("x")", "@Ann(value = 1)")
    // are no parameter list: the list is the next group.
    int depth = 0;
    int from = m_firstToken;
    while (FindParenGroup(*m_pTokens, from, m_endToken, m_bracketStart, m_bracketEnd, depth)) {
        if (!FollowsAnnotationName(m_bracketStart))
            return true;
        // m_bracketEnd lies behind the closing parenthesis. For "@Ann(value = 1) void f(int a)"
        // the first group is [2, 7), so the search goes on at 7 and finds the list at 9.
        from = m_bracketEnd;
    }
    // A failed search can leave the indexes of an annotation's group here, so they are reset.
    m_bracketStart = -1;
    m_bracketEnd = -1;
    return false;
}

// Steps back over a qualified name two tokens at a time: for "@a.b.C(" with index 6, i goes 5, 3,
// 1 and the "@" is found at 0. The lower bound is tested before each token is read.
bool CJavaGrammarParser::FollowsAnnotationName(int index) const
{
    int i = index - 1;
    if (i < m_firstToken || TokenAt(i).type != TT_WORD)
        return false;
    while (i - 2 >= m_firstToken && TokenAt(i - 1).type == TT_MEMBER_DOT && TokenAt(i - 2).type == TT_WORD)
        i -= 2;
    return i - 1 >= m_firstToken && IsTypeOf(TokenAt(i - 1), TT_OTHER, L"@");
}

bool CJavaGrammarParser::FindScopedName(int index, int bracketStart)
{
    // An array return type: "Type[] f(int a)".
    if (index - 1 >= m_firstToken && IsTypeOf(TokenAt(index - 1), TT_CLOSE_BRACKET, L"]")) {
        m_nameStart = index;
        m_nameEnd = bracketStart;
        return true;
    }
    return CCppGrammarParser::FindScopedName(index, bracketStart);
}

// JavaScript

TSyntaxKind CJsGrammarParser::Classify()
{
    if (EndsWithSemicolon())
        return SK_STATEMENT;
    if (IsControlStatement(false, true, true))
        return SK_CONTROL;
    PrepareTokens(true, true);
    if (IsFunction())
        return SK_FUNCTION;
    if (IsTypeDefinition())
        return SK_TYPE;
    if (IsArrayDefinition())
        return SK_ARRAY;
    return SK_NONE;
}

bool CJsGrammarParser::IsFunctionName()
{
    const int keyword = FindToken(L"function", false);
    if (keyword >= m_endToken)
        return false;
    if (keyword == 0) {
        if (m_bracketStart == 1) // an anonymous function
            return false;
        m_nameStart = 1;
        m_nameEnd = m_bracketStart;
        return true;
    }
    // A function expression given to a member or a variable, anonymous or named
    // ("key: function name(a)", "app.all = function all(path)"): the member or the
    // variable names it, as for the anonymous one.
    const bool anonymous = m_bracketStart == keyword + 1;
    const bool named = m_bracketStart == keyword + 2 && TokenAt(keyword + 1).type == TT_WORD;
    if (anonymous || named) {
        // In "app.all = function all(path)" the keyword is at 4 and the bracket at 6, so the name
        // is [0, 3). The keyword is not at 0 here, which makes keyword - 1 a valid index.
        const TTokenType before = TokenAt(keyword - 1).type;
        if (before == TT_COLON || before == TT_EQUALS) {
            m_nameStart = 0;
            m_nameEnd = keyword - 1;
            return true;
        }
    }
    return false;
}

bool CJsGrammarParser::IsTypeDefinition()
{
    // The prototype test goes first because "A.prototype = {" can also pass as an object path in
    // IsVarObject, and the name would then keep ".prototype".
    return IsPrototypeDefinition() || IsVarObject() || IsObjectMember();
}

bool CJsGrammarParser::IsPrototypeDefinition()
{
    // Only an assignment to the prototype itself counts: "A.B.prototype = {" gives [0, 3), while
    // "A.prototype.f = " has a dot after the word and fails.
    const int p = FindToken(L"prototype", false);
    if (p >= m_endToken || p < 1 || p + 1 >= m_endToken)
        return false;
    if (TokenAt(p - 1).type != TT_DOT || TokenAt(p + 1).type != TT_EQUALS)
        return false;
    m_nameStart = 0;
    m_nameEnd = p - 1;
    return true;
}

bool CJsGrammarParser::IsVarObject()
{
    const int e = FindToken(L"=", false);
    if (e >= m_endToken || e < 1)
        return false;
    if (e + 1 < m_endToken && TokenAt(e + 1).type != TT_OPEN_BRACE)
        return false;
    // The variable after "var" (or "let" or "const") names the object. Without one,
    // an object path given the literal ("module.exports = {") names it; anything
    // else before the "=" names nothing.
    const int v = FindKeyword({L"var", L"let", L"const"}, false);
    // For "var a = {", v is 0 and e is 2, giving [1, 2). A search without a hit gives an index
    // past e. "var = {" leaves an empty range and fails.
    if (v < e) {
        m_nameStart = v + 1;
        m_nameEnd = e;
        return m_nameStart < m_nameEnd;
    }
    for (int i = m_firstToken; i < e; ++i) {
        const TTokenType type = TokenAt(i).type;
        if (type != TT_WORD && type != TT_DOT && type != TT_KEYWORD)
            return false;
    }
    m_nameStart = m_firstToken;
    m_nameEnd = e;
    return true;
}

bool CJsGrammarParser::IsObjectMember()
{
    const int c = FindToken(L":", false);
    if (c >= m_endToken || c <= 0)
        return false;
    // A member holding a function is left to IsFunctionName, which names it by the part before the
    // colon.
    if (FindToken(L"function", false) < m_endToken)
        return false;
    for (int i = m_firstToken; i < c; ++i) {
        const TTokenType type = TokenAt(i).type;
        if (type != TT_WORD && type != TT_KEYWORD && type != TT_DOT)
            return false;
    }
    m_nameStart = 0;
    m_nameEnd = c;
    return true;
}

void CJsGrammarParser::GetScopeAndName(const CCodeObject& object, CString& scope, CString& name,
                                       bool withParameters, bool withParentScope) const
{
    const CString prefix = ParentPrefix(object, withParameters, withParentScope, L".");
    const std::wstring& text = object.GetName().StdString();
    switch (object.GetSyntaxKind()) {
    case SK_TYPE:
    case SK_ARRAY:
        scope = ScopeOrGlobal(prefix);
        name = object.GetName();
        return;
    case SK_FUNCTION:
        break;
    // For any other kind, scope and name keep what the caller passed in.
    default:
        return;
    }
    const std::size_t paren = text.rfind(L'(');
    if (paren == std::wstring::npos || paren <= 1) {
        scope = ScopeOrGlobal(prefix);
        name = object.GetName();
        return;
    }
    const std::size_t prototype = text.rfind(L"prototype");
    const std::size_t dot = text.rfind(L'.');
    // This has to come before the dot test, as "A.prototype.f(a)" has dots too and would get the
    // scope "A.prototype". Here the scope is the text in front of the word, "A.", and start
    // becomes 12, the position of the f.
    if (prototype != std::wstring::npos) {
        scope = prefix;
        scope += CString(text.substr(0, prototype));
    } else if (dot != std::wstring::npos) {
        scope = prefix;
        scope += CString(text.substr(0, dot));
    } else {
        scope = ScopeOrGlobal(prefix);
    }
    std::size_t start = dot == std::wstring::npos ? 0 : dot + 1;
    name = NameFrom(text, start, withParameters, true);
}

// CSS

void CCssGrammarParser::Parse()
{
    // An empty token list leaves the earlier kind and name in place; otherwise the kind falls back
    // to SK_NONE when no test matches.
    if (m_pTokens->empty())
        return;
    m_syntaxKind = SK_NONE;
    const TSyntaxKind kind = Classify();
    if (kind != SK_NONE)
        MakeRule(kind);
}

// The order goes from narrow to wide: "#menu {" would also pass IsSelectorRule, so the single
// selectors are tried first.
TSyntaxKind CCssGrammarParser::Classify()
{
    if (IsIdSelector())
        return SK_CSS_ID_RULE;
    if (IsClassSelector())
        return SK_TYPE;
    if (IsSelectorRule())
        return SK_CSS_SELECTOR_RULE;
    return SK_NONE;
}

bool CCssGrammarParser::IsSingleSelector(TTokenType leadType)
{
    if (m_pTokens->empty() || TokenAt(0).type != leadType)
        return false;
    int brace = m_endToken;
    for (int i = 1; i < m_endToken; ++i)
        if (TokenAt(i).type == TT_OPEN_BRACE) {
            brace = i;
            break;
        }
    // At most two tokens may stand before the brace. "#menu {" has it at 2 and gives [0, 2); ".a
    // .b {" has it at 4 and is left to IsSelectorRule. Without a brace the end of the tokens takes
    // its place.
    if (brace >= 3)
        return false;
    m_nameStart = 0;
    m_nameEnd = TokenCount() == 1 ? 1 : 2;
    return true;
}

bool CCssGrammarParser::IsIdSelector()
{
    return IsSingleSelector(TT_HASH);
}

bool CCssGrammarParser::IsClassSelector()
{
    return IsSingleSelector(TT_DOT);
}

bool CCssGrammarParser::IsSelectorRule()
{
    m_nameStart = -1;
    m_nameEnd = -1;
    // count goes up for comments and braces too, so it stays the index of the current token and
    // m_nameStart can be used with TokenAt. One token of a type not listed below rejects the whole
    // rule.
    int count = 0;
    for (const TToken& token : *m_pTokens) {
        switch (token.type) {
        case TT_WORD:
        case TT_KEYWORD:
        case TT_OPERATOR:
        case TT_COLON:
        case TT_COMMA:
        case TT_HASH:
        case TT_DOT:
            if (m_nameStart < 0)
                m_nameStart = count;
            break;
        case TT_OPEN_BRACE:
            break;
        default:
            if (!IsCommentTokenType(token.type))
                return false;
            break;
        }
        ++count;
    }
    m_nameEnd = count;
    return m_nameStart >= 0;
}

void CCssGrammarParser::MakeRule(TSyntaxKind kind)
{
    m_syntaxKind = kind;
    m_strName.Empty();
    m_strTemplate.Empty();
    BuildNameText();
}

void CCssGrammarParser::BuildNameText()
{
    m_strName.Empty();
    if (m_nameStart < 0)
        return;
    const int end = std::min(m_nameEnd, TokenCount());
    for (int i = m_nameStart; i < end; ++i) {
        const TToken& token = TokenAt(i);
        if (i > m_nameStart) {
            const TTokenType before = TokenAt(i - 1).type;
            // Spacing depends on the token types alone. "ul li:hover" keeps its form, while "div.a
            // > p" becomes "div .a>p", since a dot is joined to what follows it but not to a word
            // before it.
            const bool glued = before == TT_OPERATOR || before == TT_COLON || before == TT_HASH || before == TT_DOT ||
                               token.type == TT_OPERATOR || token.type == TT_COLON;
            if (!glued)
                m_strName += L' ';
        }
        m_strName += token.text;
    }
}

void CCssGrammarParser::GetScopeAndName(const CCodeObject& object, CString& scope, CString& name,
                                        bool withParameters, bool withParentScope) const
{
    scope = ScopeOrGlobal(ParentPrefix(object, withParameters, withParentScope, L"."));
    name = object.GetName();
}
