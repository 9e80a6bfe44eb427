/*
 * Sorts the tokens of a declaration head into a statement, control statement, array, function,
 * type or namespace, and joins the tokens of its name and parameter list into text. The tests
 * after the first two look at a window, from m_firstToken up to but not including m_endToken,
 * which PrepareTokens narrows. A test that succeeds leaves token indexes in m_nameStart and
 * m_nameEnd, and for arrays and functions in m_bracketStart and m_bracketEnd; the Make methods
 * turn these into text, so Classify has to run before them. GetScopeAndName stands apart: it
 * splits the finished name of a section back into scope and name.
 */
#include "parse/CppGrammarParser.h"

#include <algorithm>

#include "parse/LanguageLookup.h"
#include "parse/LexChars.h"

namespace {

bool IsOperatorText(const TToken& token, LPCWSTR text)
{
    return token.type == TT_OPERATOR && token.text == text;
}

bool IsKeywordText(const TToken& token, LPCWSTR text)
{
    return token.type == TT_KEYWORD && token.text == text;
}

// A word the lexer ran on into an operator's first character: "operator!" of
// "operator!=", since "!" continues a word.
bool IsOperatorWord(const TToken& token)
{
    // "operator" has eight characters, so text[8] is the first one after it. If that is a word
    // character or a digit, as in "operators" or "operator2", the token is an ordinary identifier.
    const std::wstring& text = token.text.StdString();
    return token.type == TT_WORD && text.size() > 8 && text.compare(0, 8, L"operator") == 0 &&
           !IsWordChar(text[8]) && !IsDigitChar(text[8]);
}

} // namespace

// Gives the change in angle nesting that a token makes: "<" gives 1, ">" gives -1 and ">>" gives
// -2. A run that mixes characters, such as "<=" or "->", gives 0. The text alone decides, so a
// shift "<<" counts as 2 like two opening brackets.
int AngleBracketStep(const TToken& token)
{
    // Nested template arguments close with one operator run: ">>" ends two groups.
    if (token.type != TT_OPERATOR || token.text.IsEmpty())
        return 0;
    const std::wstring& text = token.text.StdString();
    const wchar_t ch = text[0];
    if (ch != L'<' && ch != L'>')
        return 0;
    for (wchar_t c : text)
        if (c != ch)
            return 0;
    const int count = static_cast<int>(text.size());
    return ch == L'<' ? count : -count;
}

namespace {

bool ClosesAngle(const TToken& token)
{
    return AngleBracketStep(token) < 0;
}

} // namespace

// With no tokens it returns before it writes anything, so the kind and texts keep what they held.
// A kind without a case of its own, SK_NONE included, goes to MakeOtherKind.
void CCppGrammarParser::Parse()
{
    if (m_pTokens->empty())
        return;
    m_syntaxKind = SK_NONE;
    const TSyntaxKind kind = Classify();
    switch (kind) {
    case SK_STATEMENT:
        MakeStatement();
        break;
    case SK_TYPE:
        MakeTypeDefinition();
        break;
    case SK_FUNCTION:
        MakeFunction();
        break;
    case SK_NAMESPACE:
        MakeNamespace();
        break;
    case SK_ARRAY:
        MakeArrayDefinition();
        break;
    case SK_CONTROL:
        m_syntaxKind = SK_CONTROL;
        break;
    default:
        MakeOtherKind(kind);
        break;
    }
}

// The order matters. The semicolon and control tests read the whole token list and come before the
// window is narrowed. The array test comes before the function test because a size such as
// "a[F(3)]" holds a bracket group after a word, which would pass for a parameter list. Functions
// come before types and namespaces, so a head with a parameter list is settled before its class
// keywords are looked at.
TSyntaxKind CCppGrammarParser::Classify()
{
    if (EndsWithSemicolon())
        return SK_STATEMENT;
    if (IsControlStatement(false, true, true))
        return SK_CONTROL;
    PrepareTokens(true, true);
    // A head that begins with a colon is cut down to nothing by PrepareTokens, and the tests below
    // would have no token to look at.
    if (m_endToken == 0)
        return SK_NONE;
    if (IsArrayDefinition())
        return SK_ARRAY;
    if (IsFunction())
        return SK_FUNCTION;
    if (IsTypeDefinition())
        return SK_TYPE;
    if (IsNamespace())
        return SK_NAMESPACE;
    return SK_NONE;
}

int CCppGrammarParser::FindToken(LPCWSTR text, bool keywordsOnly) const
{
    return FindKeyword({text}, keywordsOnly);
}

// Not found is reported as m_endToken, not -1, so callers compare with ">= m_endToken" and can use
// the result as a loop limit.
int CCppGrammarParser::FindKeyword(std::initializer_list<LPCWSTR> texts, bool keywordsOnly) const
{
    for (int i = m_firstToken; i < m_endToken; ++i) {
        const TToken& token = TokenAt(i);
        if (keywordsOnly && token.type != TT_KEYWORD)
            continue;
        for (LPCWSTR text : texts)
            if (token.text == text)
                return i;
    }
    return m_endToken;
}

// Narrows the window at both ends. The template prefix is moved into m_strTemplate, so that the
// "class" of "template<class T>" is not taken for a type definition.
void CCppGrammarParser::PrepareTokens(bool withTemplate, bool withColonCut)
{
    if (withTemplate) {
        bool started = false;
        int level = 0;
        int i = 0;
        for (; i < TokenCount(); ++i) {
            const TToken& token = TokenAt(i);
            if (!started) {
                if (token.type != TT_KEYWORD || token.text != L"template")
                    break;
                started = true;
                m_strTemplate = token.text;
                continue;
            }
            // For "template<class T> void f()" the level is 1 from token 1 to token 3 and returns
            // to 0 at the ">", token 4, so m_firstToken becomes 5. If the brackets never balance,
            // the loop runs off the end and m_firstToken stays where it was.
            const int step = AngleBracketStep(token);
            if (step > 0)
                level += step;
            m_strTemplate += L' ';
            m_strTemplate += token.text;
            if (step < 0)
                level = std::max(level + step, 0);
            if (level == 0)
                break;
        }
        if (started && i < TokenCount())
            m_firstToken = i + 1;
    }
    if (withColonCut) {
        // The search for the colon starts at the first ")" if there is one. "A::A(int n) : m_n(n)"
        // is cut after its parameter list, which keeps the initialiser's brackets out of the
        // tests, and "class A : public B" becomes "class A". A "::" has its own token type and
        // does not cut.
        int from = m_firstToken;
        for (int i = m_firstToken; i < m_endToken; ++i)
            if (TokenAt(i).type == TT_CLOSE_BRACKET && TokenAt(i).text == L")") {
                from = i;
                break;
            }
        for (int i = from; i < m_endToken; ++i)
            if (TokenAt(i).type == TT_COLON) {
                m_endToken = i;
                break;
            }
    }
}

bool CCppGrammarParser::EndsWithSemicolon()
{
    return !m_pTokens->empty() && m_pTokens->back().type == TT_SEMICOLONS;
}

// The first keyword outside round brackets that belongs to one of the three classes decides, and
// the caller says what each class means. Classify passes false for KC_DOMAIN, so such a keyword
// ends the search as "no control statement" even if a control keyword follows it. Keywords of
// other classes are passed over.
bool CCppGrammarParser::IsControlStatement(bool resultDomain, bool resultMain1, bool resultMain2)
{
    const TLanguageId language = GetLanguageId();
    // A keyword inside brackets is part of an argument, not a statement: the
    // "default" of "F(CancellationToken t = default)".
    int depth = 0;
    for (const TToken& token : *m_pTokens) {
        if (token.type == TT_OPEN_BRACKET && token.text == L"(")
            ++depth;
        else if (token.type == TT_CLOSE_BRACKET && token.text == L")" && depth > 0)
            --depth;
        if (token.type != TT_KEYWORD || depth > 0)
            continue;
        switch (GetKeywordClassOfLanguage(language, token.text.StdString())) {
        case KC_DOMAIN:
            return resultDomain;
        case KC_MAIN_1:
            return resultMain1;
        case KC_MAIN_2:
            return resultMain2;
        default:
            break;
        }
    }
    return false;
}

bool CCppGrammarParser::IsArrayDefinition()
{
    // The first "=" limits the search, so square brackets inside the initialiser do not count.
    const int equals = FindKeyword({L"="}, false);
    if (equals >= m_endToken)
        return false;
    int depth = 0;
    int start = -1;
    for (int i = m_firstToken; i < equals; ++i) {
        const TToken& token = TokenAt(i);
        if (token.type == TT_OPEN_BRACKET && token.text == L"[") {
            if (depth == 0)
                start = i;
            ++depth;
        } else if (token.type == TT_CLOSE_BRACKET && token.text == L"]") {
            if (depth == 0)
                return false;
            if (depth == 1) {
                m_bracketStart = start;
                m_bracketEnd = i + 1;
            }
            --depth;
        }
    }
    // For "int a[3] =" the group is tokens 2 to 4 and token 1 is a word, so this is an array. The
    // name starts at token 0 and therefore includes the type: "int a [ 3 ]".
    if (m_bracketStart > m_firstToken && TokenAt(m_bracketStart - 1).type == TT_WORD) {
        m_nameStart = 0;
        m_nameEnd = m_bracketEnd;
        return true;
    }
    return false;
}

bool CCppGrammarParser::IsFunction()
{
    return FindParameterList() && IsFunctionName();
}

// Leaves the parameter list in m_bracketStart and m_bracketEnd, the end being one past the ")". In
// "operator()(int a)" the first group has a length of 2 and follows the keyword, so the search
// goes on from token 3 and finds "(int a)".
bool CCppGrammarParser::FindParameterList()
{
    int depth = 0;
    int from = m_firstToken;
    while (FindParenGroup(*m_pTokens, from, m_endToken, m_bracketStart, m_bracketEnd, depth)) {
        // The argument of a "__declspec" or "__attribute__" and the "()" that names
        // the call operator are no parameter list: the list is the next group.
        const int before = m_bracketStart - 1;
        const bool attribute = before >= m_firstToken && (TokenAt(before).text == L"__declspec" ||
                                                          TokenAt(before).text == L"__attribute__");
        const bool callOperator = before >= m_firstToken && IsKeywordText(TokenAt(before), L"operator") &&
                                  m_bracketEnd - m_bracketStart == 2;
        if (!attribute && !callOperator)
            return true;
        from = m_bracketEnd;
    }
    // Clears indexes that the array test or a skipped group may have left; JoinTokens gives an
    // empty text for a negative start.
    m_bracketStart = -1;
    m_bracketEnd = -1;
    return false;
}

bool CCppGrammarParser::IsFunctionName()
{
    const int open = m_bracketStart;
    const int p = open - 1;
    // A single token in brackets is a parameter list like any other ("(void)",
    // "(int)" of a postfix operator): the argument of a declspec, which the rule
    // once kept out, is passed over when the list is looked for.
    if (p < m_firstToken || !IsInList(p))
        return false;
    // This has to come before the switch. The last token of a conversion type can be a word, and
    // for "operator T()" FindScopedName would stop at the keyword and give "T" as the name.
    if (FindConversionOperator(p, open))
        return true;
    switch (TokenAt(p).type) {
    case TT_WORD:
        return FindScopedName(p, open);
    case TT_OPERATOR:
    case TT_OPEN_BRACKET:
    case TT_CLOSE_BRACKET:
    case TT_OTHER:
        return FindOperatorName(p, open);
    case TT_KEYWORD:
        return FindNewDeleteOperator(p, open);
    default:
        return false;
    }
}

// Walks back from the word before the "(" to where the qualified name begins. afterNamePart is
// true while the token to the right is a name part, so another word there must be a return type,
// whereas after "::" a word is a scope. In "int CFoo::Bar(" the walk passes "::" and "CFoo", stops
// at "int" and gives tokens 1 to 3.
bool CCppGrammarParser::FindScopedName(int index, int bracketStart)
{
    bool afterNamePart = true;
    int i = index - 1;
    for (;;) {
        if (i < m_firstToken) {
            m_nameStart = i + 1;
            m_nameEnd = bracketStart;
            return true;
        }
        const TToken& token = TokenAt(i);
        if (afterNamePart && token.type == TT_WORD) {
            // Two words in a row: the first is the return type.
            m_nameStart = i + 1;
            m_nameEnd = bracketStart;
            return true;
        }
        switch (token.type) {
        case TT_OTHER:
        case TT_KEYWORD:
            m_nameStart = i + 1;
            m_nameEnd = bracketStart;
            return true;
        case TT_WORD:
            afterNamePart = true;
            --i;
            break;
        case TT_DOUBLE_COLON:
            afterNamePart = false;
            --i;
            break;
        case TT_OPERATOR:
            // With a template prefix, the ">" of "CFoo<T>::Bar" belongs to the scope, so the walk
            // continues through the arguments to "CFoo". Otherwise a closing bracket ends a return
            // type such as "vector<int>", and the name starts right after it, provided an opening
            // bracket exists further left.
            if (!afterNamePart && IsInList(i + 1) && TokenAt(i + 1).type == TT_DOUBLE_COLON &&
                !m_strTemplate.IsEmpty()) {
                --i;
            } else if (ClosesAngle(token)) {
                for (int j = i - 1; j >= m_firstToken; --j)
                    if (AngleBracketStep(TokenAt(j)) > 0) {
                        m_nameStart = i + 1;
                        m_nameEnd = bracketStart;
                        return true;
                    }
                return false;
            } else {
                afterNamePart = false;
                --i;
            }
            break;
        default:
            return false;
        }
    }
}

// Works back in two stages: through the symbol to the "operator" keyword, then over the class name
// that qualifies it. For "bool A::operator==(" the first stage ends at token 3, the second passes
// "::" and "A", and the name is tokens 1 to 4. Starting from a bracket also covers "operator()"
// and "operator new[]".
bool CCppGrammarParser::FindOperatorName(int index, int bracketStart)
{
    bool afterOperator = false;
    int i = index - 1;
    while (i >= m_firstToken) {
        const TToken& token = TokenAt(i);
        if (!afterOperator) {
            if (token.type == TT_OPERATOR || token.type == TT_OPEN_BRACKET || token.type == TT_CLOSE_BRACKET ||
                token.type == TT_OTHER) {
                --i;
            } else if (token.type == TT_KEYWORD && (token.text == L"new" || token.text == L"delete")) {
                --i;
            } else if ((token.type == TT_KEYWORD && token.text == L"operator") || IsOperatorWord(token)) {
                afterOperator = true;
                --i;
            } else {
                return false;
            }
            continue;
        }
        if (token.type == TT_DOUBLE_COLON || (token.type == TT_WORD && IsScopeWord(i))) {
            --i;
        } else if (IsOperatorText(token, L">")) {
            // Steps over template arguments as one group. Each further ">" on the way left has to
            // be matched by its own "<" before the one that opens this group is accepted.
            int open = 0;
            int j = i - 1;
            for (; j >= m_firstToken; --j) {
                if (IsOperatorText(TokenAt(j), L">"))
                    ++open;
                else if (IsOperatorText(TokenAt(j), L"<")) {
                    if (open == 0)
                        break;
                    --open;
                }
            }
            if (j < m_firstToken)
                break;
            i = j - 1;
        } else {
            break;
        }
    }
    if (!afterOperator)
        return false;
    m_nameStart = i + 1;
    m_nameEnd = bracketStart;
    return true;
}

bool CCppGrammarParser::FindConversionOperator(int index, int bracketStart)
{
    // "operator bool", "operator const char*", "A::operator T&": the type between the
    // keyword and the "(" is the operator's name.
    int i = index;
    // An ordinary function name can pass this loop too, since its words look like type words; it
    // then fails below because no "operator" was met. "new" and "delete" are refused here so that
    // FindNewDeleteOperator gets them.
    for (; i >= m_firstToken; --i) {
        const TToken& token = TokenAt(i);
        if (IsKeywordText(token, L"operator"))
            break;
        const bool typeWord = token.type == TT_WORD || (token.type == TT_KEYWORD && token.text != L"new" &&
                                                         token.text != L"delete");
        const bool typeMark = token.type == TT_DOUBLE_COLON || AngleBracketStep(token) != 0 ||
                              token.text == L"*" || token.text == L"&" || token.text == L"&&" ||
                              token.type == TT_COMMA;
        if (!typeWord && !typeMark)
            return false;
    }
    // Nothing between the keyword and the "(" is an operator symbol, not a type.
    if (i < m_firstToken || i == index || TokenAt(i + 1).type == TT_OPERATOR || TokenAt(i + 1).type == TT_OTHER)
        return false;
    // Extends the name to the left over the class scope, so "A::operator bool" starts at "A",
    // while a word that is not followed by "::" or "<" stays outside.
    for (--i; i >= m_firstToken; --i)
        if (TokenAt(i).type != TT_DOUBLE_COLON && !(TokenAt(i).type == TT_WORD && IsScopeWord(i)))
            break;
    m_nameStart = i + 1;
    m_nameEnd = bracketStart;
    return true;
}

bool CCppGrammarParser::IsScopeWord(int index) const
{
    // A word before an operator's keyword belongs to its name only as a class name
    // ("CFoo ::", "CFoo < T > ::"); otherwise it is the return type.
    return IsInList(index + 1) &&
           (TokenAt(index + 1).type == TT_DOUBLE_COLON || AngleBracketStep(TokenAt(index + 1)) > 0);
}

// Handles "operator new" and "operator delete", where the keyword must stand directly before. The
// array forms end in "]" and reach FindOperatorName instead.
bool CCppGrammarParser::FindNewDeleteOperator(int index, int bracketStart)
{
    const TToken& token = TokenAt(index);
    if (token.text != L"new" && token.text != L"delete")
        return false;
    int i = index - 1;
    if (i < m_firstToken || TokenAt(i).type != TT_KEYWORD || TokenAt(i).text != L"operator")
        return false;
    for (--i; i >= m_firstToken; --i)
        if (TokenAt(i).type != TT_DOUBLE_COLON && !(TokenAt(i).type == TT_WORD && IsScopeWord(i)))
            break;
    m_nameStart = i + 1;
    m_nameEnd = bracketStart;
    return true;
}

bool CCppGrammarParser::IsTypeDefinition()
{
    const int keyword = FindKeyword({L"class", L"struct", L"enum", L"union"}, true);
    if (keyword >= m_endToken)
        return false;
    return IsTypeHead(keyword, true);
}

// Accepts the head if nothing but names, "::", commas, template arguments and, where allowed, a
// declspec follows the keyword up to the end of the window. Other tokens, such as the "*" of
// "struct A* p", stop the loop early and the head is refused.
bool CCppGrammarParser::IsTypeHead(int keywordIndex, bool allowDeclspec)
{
    int angleDepth = 0;
    bool inDeclspec = false;
    int i = keywordIndex + 1;
    // "enum class" and "enum struct" name a scoped enumeration.
    if (IsKeywordText(TokenAt(keywordIndex), L"enum") && i < m_endToken &&
        (IsKeywordText(TokenAt(i), L"class") || IsKeywordText(TokenAt(i), L"struct")))
        ++i;
    for (; i < m_endToken; ++i) {
        const TToken& token = TokenAt(i);
        // Inside angle brackets the tokens are not checked, only counted, so the arguments of a
        // specialisation like "A<int*>" may hold what would be refused outside.
        if (angleDepth > 0) {
            angleDepth = std::max(angleDepth + AngleBracketStep(token), 0);
        } else if (inDeclspec) {
            if (token.text == L")")
                inDeclspec = false;
        } else if (token.type == TT_WORD || token.type == TT_DOUBLE_COLON || token.type == TT_COMMA) {
        } else if (AngleBracketStep(token) > 0) {
            angleDepth = AngleBracketStep(token);
        } else if (allowDeclspec && token.type == TT_KEYWORD && token.text == L"__declspec") {
            inDeclspec = true;
        } else {
            break;
        }
    }
    if (i < m_endToken)
        return false;
    // The name starts at the keyword, which leaves out what stands before it, and an unnamed
    // "struct" still gets the keyword as its name.
    m_nameStart = keywordIndex;
    m_nameEnd = m_endToken;
    return true;
}

bool CCppGrammarParser::IsNamespace()
{
    const int keyword = FindKeyword({L"namespace"}, true);
    if (keyword >= m_endToken)
        return false;
    // An unnamed namespace has no tokens here and passes, with the keyword as its name; "a::b"
    // passes as well.
    for (int i = keyword + 1; i < m_endToken; ++i)
        if (TokenAt(i).type != TT_WORD && TokenAt(i).type != TT_DOUBLE_COLON)
            return false;
    m_nameStart = keyword;
    m_nameEnd = m_endToken;
    return true;
}

void CCppGrammarParser::MakeStatement()
{
    m_strName.Empty();
    m_strParameters.Empty();
    m_strTemplate.Empty();
    m_strFourth.Empty();
    m_syntaxKind = SK_STATEMENT;
}

void CCppGrammarParser::MakeTypeDefinition()
{
    m_syntaxKind = SK_TYPE;
    m_strName.Empty();
    m_strTemplate.Empty();
    BuildNameText();
}

// Unlike the type, namespace and array variants, this keeps the m_strTemplate that PrepareTokens
// filled.
void CCppGrammarParser::MakeFunction()
{
    m_syntaxKind = SK_FUNCTION;
    BuildNameText();
    BuildParameterText();
}

void CCppGrammarParser::MakeNamespace()
{
    m_syntaxKind = SK_NAMESPACE;
    m_strName.Empty();
    m_strTemplate.Empty();
    BuildNameText();
}

void CCppGrammarParser::MakeArrayDefinition()
{
    m_syntaxKind = SK_ARRAY;
    m_strName.Empty();
    m_strTemplate.Empty();
    BuildNameText();
}

// Joins the tokens from start up to but not including end with single blanks, so "A::f" becomes "A
// :: f". GetScopeAndName allows for these blanks when it splits a name.
CString CCppGrammarParser::JoinTokens(int start, int end) const
{
    CString text;
    if (start < 0)
        return text;
    end = std::min(end, TokenCount());
    // Room for the texts and a blank between each two at once, not grown token by token.
    int length = 0;
    for (int i = start; i < end; ++i)
        length += TokenAt(i).text.GetLength() + 1;
    text.Preallocate(length);
    for (int i = start; i < end; ++i) {
        // "operator!" and "=" of "operator!=" are one name.
        if (i > start && !IsOperatorWord(TokenAt(i - 1)))
            text += L' ';
        text += TokenAt(i).text;
    }
    return text;
}

void CCppGrammarParser::BuildNameText()
{
    // With m_bKindOnly set no text is joined, which leaves m_strName as the caller had it: emptied
    // for a type, namespace or array, untouched for a function.
    if (!m_bKindOnly)
        m_strName = JoinTokens(m_nameStart, m_nameEnd);
}

void CCppGrammarParser::BuildParameterText()
{
    if (!m_bKindOnly)
        m_strParameters = JoinTokens(m_bracketStart, m_bracketEnd);
}

void CCppGrammarParser::GetScopeAndName(const CCodeObject& object, CString& scope, CString& name,
                                        bool withParameters, bool withParentScope) const
{
    CString prefix;
    const CCodeObject* parent = object.GetParent();
    // A parent that is not a named section adds no prefix, and the object then counts as global
    // unless its own name carries a scope.
    if (withParentScope && parent && parent->GetKind() == COK_NAMED_SECTION) {
        prefix = parent->GetQualifiedName(true, withParameters);
        prefix += SCOPE_SEPARATOR;
    }
    const std::wstring& text = object.GetName().StdString();
    if (object.GetSyntaxKind() != SK_FUNCTION) {
        scope = prefix.IsEmpty() ? CString(GLOBAL_SCOPE_NAME) : prefix;
        name = object.GetName();
        return;
    }
    // Looking left from the last "(" keeps a "::" in the parameter types behind it from being
    // taken for the scope. In "A :: f ( std :: string s )" the bracket is at 7 and the "::" found
    // is at 2. Without a bracket the whole text is searched.
    const std::size_t paren = text.rfind(L'(');
    std::size_t colons = std::wstring::npos;
    if (paren == std::wstring::npos)
        colons = text.rfind(L"::");
    else if (paren >= 1)
        colons = text.rfind(L"::", paren - 1);
    std::size_t start = 0;
    // A "::" at the very start has no scope before it, so the name is handled like an unqualified
    // one.
    if (colons != std::wstring::npos && colons != 0) {
        // Drops the blanks between the scope and the "::": for "A :: f" k goes from 1 to 0, the
        // scope is "A", and the name is read from position 4.
        std::size_t k = colons - 1;
        while (k > 0 && IsBlankChar(text[k]))
            --k;
        scope = prefix;
        scope += CString(text.substr(0, k + 1));
        start = colons + 2;
    } else {
        scope = prefix.IsEmpty() ? CString(GLOBAL_SCOPE_NAME) : prefix;
    }
    name = NameFrom(text, start, withParameters, false);
}
