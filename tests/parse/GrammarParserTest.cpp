// Grammar parsers: what a declaration's code tokens are taken for, the name and
// parameter texts, and the split of a finished section's name into scope and name.
// Token lists come from the languages' own lexers over the real language settings.
#include <gtest/gtest.h>

#include "parse/CodeDomain.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/GrammarParser.h"
#include "parse/LexerFactory.h"
#include "parse/LexerTestSupport.h"
#include "parse/TestFiles.h"

namespace {

// Lexes the text as a single line from the normal state, then removes blanks and comments. The
// parsers therefore see code tokens side by side, and an index into the list counts code tokens,
// not characters. Filtering has to follow Tokenize, which is what fills the list.
TTokenList CodeTokens(TLanguageId language, const wchar_t* text)
{
    TTokenList tokens;
    TLexLineState state = LS_NORMAL;
    auto lexer = CreateLexicalAnalyzer(language, text, &tokens, &state, true, false, 4096, false);
    lexer->Tokenize();
    lexer->FilterTokens(TF_BLANKS | TF_COMMENTS, 0);
    return tokens;
}

// Narrow text lets the expectations use plain literals and lets a failed comparison print
// readably.
std::string Utf8(const CString& text)
{
    return dyvex::WideToUtf8(text.StdString());
}

// The lookup member installs itself when constructed and is removed with the fixture, so every
// lexer made inside a test finds the loaded settings.
class GrammarParserTest : public ::testing::Test {
protected:
    // A constructor cannot use the ASSERT macros, which return from the function. If the settings
    // do not load, this is reported but the test body still runs, and rows that depend on keywords
    // may then fail as well.
    GrammarParserTest() { EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt"))); }
    CFakeLanguageLookup m_lookup;
};

// One declaration and what the parser should make of it. In the brace languages the expected texts
// are tokens joined by single blanks, so "Outer::Inner" becomes "Outer :: Inner"; CSS selectors
// such as "a:hover" stay closed up. An empty string means the parser gives no such text.
struct GrammarCase {
    TLanguageId language;
    const wchar_t* text;
    TSyntaxKind kind;
    const char* name;
    const char* parameters;
    const char* templ;
};

} // namespace

TEST_F(GrammarParserTest, DeclarationsAreClassifiedAndNamed)
{
    // Each text stops before the opening brace, as a section header would. Where a row ends in
    // "=", that sign is part of what decides the kind but is left out of the name: "int table[3]
    // =" is an array named "int table [ 3 ]". In CSS a lone "#header" is an id rule, while adding
    // ", #footer" turns it into a selector rule.
    const GrammarCase cases[] = {
        {LANG_CPP, L"int x;", SK_STATEMENT, "", "", ""},
        {LANG_CPP, L"class CFoo : public CBase", SK_TYPE, "class CFoo", "", ""},
        {LANG_CPP, L"class __declspec(dllexport) CFoo", SK_TYPE, "class __declspec ( dllexport ) CFoo", "", ""},
        {LANG_CPP, L"struct Outer::Inner", SK_TYPE, "struct Outer :: Inner", "", ""},
        // A one-token list is a parameter list; a declspec's argument is passed over.
        {LANG_CPP, L"void f(int)", SK_FUNCTION, "f", "( int )", ""},
        {LANG_CPP, L"int a(void)", SK_FUNCTION, "a", "( void )", ""},
        {LANG_CPP, L"__declspec(dllexport) int f(int n)", SK_FUNCTION, "f", "( int n )", ""},
        {LANG_CPP, L"__attribute__((constructor)) static void init(void)", SK_FUNCTION, "init", "( void )", ""},
        {LANG_CPP, L"A operator++(int)", SK_FUNCTION, "operator ++", "( int )", ""},
        {LANG_CPP, L"bool operator()(int n) const", SK_FUNCTION, "operator ( )", "( int n )", ""},
        // Conversion operators, and "!=" whose "!" the lexer keeps in the word.
        {LANG_CPP, L"operator bool() const", SK_FUNCTION, "operator bool", "( )", ""},
        {LANG_CPP, L"explicit A::operator const char*() const", SK_FUNCTION, "A :: operator const char *", "( )",
         ""},
        {LANG_CPP, L"bool operator!=(A a) const", SK_FUNCTION, "operator!=", "( A a )", ""},
        {LANG_CPP, L"A& operator<<(int n)", SK_FUNCTION, "operator <<", "( int n )", ""},
        // Template argument groups closed by one ">>".
        {LANG_CPP, L"template <typename T> struct X<T, enable_if_t<has<T>::value>>", SK_TYPE,
         "struct X < T , enable_if_t < has < T > :: value >>", "", ""},
        {LANG_CPP, L"template <typename T, typename = enable_if_t<is<T>>> void f(T a)", SK_FUNCTION, "f", "( T a )",
         "template < typename T , typename = enable_if_t < is < T >>>"},
        {LANG_CPP, L"enum class color : int", SK_TYPE, "enum class color", "", ""},
        {LANG_CPP, L"void f(int n)", SK_FUNCTION, "f", "( int n )", ""},
        {LANG_CPP, L"CFoo::CFoo() : m_n(0)", SK_FUNCTION, "CFoo :: CFoo", "( )", ""},
        {LANG_CPP, L"template <class T> void Swap(T a)", SK_FUNCTION, "Swap", "( T a )", "template < class T >"},
        {LANG_CPP, L"template <class T> void CBox<T>::Put(T a)", SK_FUNCTION, "CBox < T > :: Put", "( T a )",
         "template < class T >"},
        {LANG_CPP, L"bool CFoo::operator==(const CFoo& o) const", SK_FUNCTION, "CFoo :: operator ==",
         "( const CFoo & o )", ""},
        {LANG_CPP, L"void* operator new(size_t n)", SK_FUNCTION, "operator new", "( size_t n )", ""},
        // The return type stays out of the name after "*" or "&" (single characters
        // of no class) and after a keyword.
        {LANG_CPP, L"CString& CText::GetText(int n)", SK_FUNCTION, "CText :: GetText", "( int n )", ""},
        {LANG_CPP, L"char* CText::GetText(int n)", SK_FUNCTION, "CText :: GetText", "( int n )", ""},
        // K&R style: the parameter declarations between the list and the brace.
        {LANG_CPP, L"int add(a, b) int a; int b;", SK_STATEMENT, "", "", ""},
        {LANG_CPP, L"int add(a, b)", SK_FUNCTION, "add", "( a , b )", ""},
        // Attributes before the declaration.
        {LANG_CPP, L"[[nodiscard]] static int Count(int n)", SK_FUNCTION, "Count", "( int n )", ""},
        {LANG_CPP, L"namespace A::B", SK_NAMESPACE, "namespace A :: B", "", ""},
        {LANG_CPP, L"int table[3] =", SK_ARRAY, "int table [ 3 ]", "", ""},
        {LANG_CPP, L"if (x > 0)", SK_CONTROL, "", "", ""},
        {LANG_CPP, L"} else", SK_CONTROL, "", "", ""},
        {LANG_CSHARP, L"public int Count", SK_CSHARP_MEMBER, "Count", "", ""},
        {LANG_CSHARP, L"get", SK_CSHARP_MEMBER, "get", "", ""},
        {LANG_CSHARP, L"namespace Company.Product", SK_NAMESPACE, "namespace Company . Product", "", ""},
        {LANG_CSHARP, L"[Test] Run()", SK_FUNCTION, "Run", "( )", ""},
        {LANG_CSHARP, L"class Box<T>", SK_TYPE, "class Box < T >", "", ""},
        // No type in C#: the header ends in a word, so it is taken for a member.
        {LANG_CSHARP, L"class __declspec(x) C", SK_CSHARP_MEMBER, "C", "", ""},
        {LANG_JAVA, L"class A extends B implements C, D", SK_TYPE, "class A extends B implements C , D", "", ""},
        {LANG_JAVA, L"public void run(int n)", SK_FUNCTION, "run", "( int n )", ""},
        {LANG_JAVASCRIPT, L"function foo(a)", SK_FUNCTION, "foo", "( a )", ""},
        {LANG_JAVASCRIPT, L"function (a)", SK_NONE, "", "", ""},
        {LANG_JAVASCRIPT, L"obj.method = function (x)", SK_FUNCTION, "obj . method", "( x )", ""},
        {LANG_JAVASCRIPT, L"obj.m: function ()", SK_FUNCTION, "obj . m", "( )", ""},
        {LANG_JAVASCRIPT, L"Foo.prototype =", SK_TYPE, "Foo", "", ""},
        {LANG_JAVASCRIPT, L"var cfg =", SK_TYPE, "cfg", "", ""},
        // An object path given an object literal names it; "var" is not needed, and
        // "let" and "const" do what it does. A call before the "=" names nothing.
        {LANG_JAVASCRIPT, L"module.exports =", SK_TYPE, "module . exports", "", ""},
        {LANG_JAVASCRIPT, L"const cfg =", SK_TYPE, "cfg", "", ""},
        {LANG_JAVASCRIPT, L"f(x).y =", SK_NONE, "", "", ""},
        {LANG_JAVASCRIPT, L"key: function name(a)", SK_FUNCTION, "key", "( a )", ""},
        {LANG_JAVASCRIPT, L"app.all = function all(path)", SK_FUNCTION, "app . all", "( path )", ""},
        {LANG_JAVASCRIPT, L"name:", SK_TYPE, "name", "", ""},
        {LANG_JAVASCRIPT, L"items.forEach(function (x)", SK_NONE, "", "", ""},
        {LANG_CSS, L"#header", SK_CSS_ID_RULE, "#header", "", ""},
        {LANG_CSS, L"#header, #footer", SK_CSS_SELECTOR_RULE, "#header , #footer", "", ""},
        {LANG_CSS, L".btn", SK_TYPE, ".btn", "", ""},
        {LANG_CSS, L"a:hover", SK_CSS_SELECTOR_RULE, "a:hover", "", ""},
        {LANG_CSS, L"ul>li", SK_CSS_SELECTOR_RULE, "ul>li", "", ""},
        {LANG_CSS, L"body", SK_CSS_SELECTOR_RULE, "body", "", ""},
        {LANG_CSS, L"input[type]", SK_NONE, "", "", ""},
    };
    for (const GrammarCase& c : cases) {
        const TTokenList tokens = CodeTokens(c.language, c.text);
        // Both parsers of a row read this same constant list, so any difference between their
        // kinds comes from the kind-only setting and not from the input.
        auto parser = CreateGrammarParser(c.language, &tokens);
        // Fatal on purpose, since the parser is dereferenced next; a missing one ends the whole
        // test, not just this row.
        ASSERT_TRUE(parser);
        EXPECT_EQ(GetGrammarParserLanguage(parser.get()), c.language);
        parser->Parse();
        // All rows share the same checks, so the source text is attached to a failure to tell
        // which declaration it belongs to.
        const std::string label = dyvex::WideToUtf8(c.text);
        EXPECT_EQ(parser->GetSyntaxKind(), c.kind) << label;
        EXPECT_EQ(Utf8(parser->GetNameText()), c.name) << label;
        EXPECT_EQ(Utf8(parser->GetParameterText()), c.parameters) << label;
        EXPECT_EQ(Utf8(parser->GetTemplateText()), c.templ) << label;
        // Asked for the kind alone, a parser gives the same kind; the brace languages
        // then build no name or parameter text.
        auto kindOnly = CreateGrammarParser(c.language, &tokens);
        // Must be set before Parse, as it changes what the parse builds.
        kindOnly->SetKindOnly(true);
        kindOnly->Parse();
        EXPECT_EQ(kindOnly->GetSyntaxKind(), c.kind) << label;
        // CSS is exempt because the promise of empty texts covers the brace languages; for CSS
        // just the kind is compared.
        if (c.language != LANG_CSS) {
            EXPECT_EQ(Utf8(kindOnly->GetNameText()), "") << label;
            EXPECT_EQ(Utf8(kindOnly->GetParameterText()), "") << label;
        }
    }
}

TEST_F(GrammarParserTest, EmptyListAndLanguagesWithoutGrammar)
{
    // With no tokens at all there is no first or last token to look at, so each parser has to cope
    // with an empty list and end with SK_NONE and no name.
    const TTokenList none;
    for (TLanguageId language : {LANG_CPP, LANG_CSHARP, LANG_JAVA, LANG_CSS, LANG_JAVASCRIPT}) {
        auto parser = CreateGrammarParser(language, &none);
        parser->Parse();
        EXPECT_EQ(parser->GetSyntaxKind(), SK_NONE);
        EXPECT_TRUE(parser->GetNameText().IsEmpty());
    }
    // A language without a grammar yields a null parser, so callers have to test the result before
    // using it.
    EXPECT_FALSE(CreateGrammarParser(LANG_PHP, &none));
    EXPECT_FALSE(CreateGrammarParser(LANG_HTML, &none));
    // Null is accepted here and maps to LANG_NONE, so the result of CreateGrammarParser can be
    // passed on unchecked.
    EXPECT_EQ(GetGrammarParserLanguage(nullptr), LANG_NONE);
}

TEST_F(GrammarParserTest, ParenthesisGroupSearchStaysInsideTheList)
{
    // The token indices are f 0, ( 1, a 2, ( 3, b 4, ) 5, ) 6, ( 7 and c 8, nine in all.
    const TTokenList tokens = CodeTokens(LANG_CPP, L"f ( a ( b ) ) ( c");
    // Starting from 7 instead of zero shows whether a failed search left "open" alone or cleared
    // it.
    int open = 7, after = 7, depth = 7;
    // The end index is exclusive, so 0 to 0 is an empty range and nothing is found although the
    // list has groups.
    EXPECT_FALSE(FindParenGroup(tokens, 0, 0, open, after, depth));
    EXPECT_EQ(open, 7); // untouched
    ASSERT_TRUE(FindParenGroup(tokens, 0, static_cast<int>(tokens.size()), open, after, depth));
    // The group found is the outermost one: it opens at 1, the inner pair at 3 and 5 is passed
    // over, and its own close is at 6. The "after" index is one past that close, hence 7.
    EXPECT_EQ(open, 1);
    EXPECT_EQ(after, 7);
    // Resuming at 7 meets the last "(", which nothing closes. The search fails, and the depth
    // still reports the one bracket left open.
    EXPECT_FALSE(FindParenGroup(tokens, 7, static_cast<int>(tokens.size()), open, after, depth));
    EXPECT_EQ(depth, 1);
    // Deeply nested brackets are counted, not recursed into.
    std::wstring deep(10000, L'(');
    const TTokenList many = CodeTokens(LANG_CPP, (L"f" + deep).c_str());
    // The "f" at index 0 is skipped, then each "(" adds one and nothing takes any away, so the
    // depth ends equal to the number of brackets.
    EXPECT_FALSE(FindParenGroup(many, 0, static_cast<int>(many.size()), open, after, depth));
    EXPECT_EQ(depth, 10000);
}

TEST_F(GrammarParserTest, ScopeAndNameOfFinishedSections)
{
    // Builds a namespace holding a class holding a method. The parent links matter as much as the
    // child lists, because the full scope is put together from the enclosing sections.
    CCodeDomain ns(CPoint(0, 0), CPoint(1, 20), 0, LANG_CPP);
    ns.SetName(L"namespace App ");
    ns.SetSyntaxKind(SK_NAMESPACE);
    auto* cls = new CCodeDomain(CPoint(0, 1), CPoint(1, 19), 1, LANG_CPP);
    cls->SetName(L"class CFoo ");
    cls->SetSyntaxKind(SK_TYPE);
    ns.AddChild(cls);
    cls->SetParent(&ns);
    auto* method = new CCodeDomain(CPoint(0, 2), CPoint(1, 3), 2, LANG_CPP);
    // Stored names keep the parser's spacing, the parameter list and trailing blanks. The
    // expectations below depend on these blanks, so they are not slips to tidy up.
    method->SetName(L"CFoo :: Run( int n )  ");
    method->SetSyntaxKind(SK_FUNCTION);
    cls->AddChild(method);
    method->SetParent(cls);

    CString scope, name;
    // The third argument keeps the parameter list in the name, trailing blanks included; the
    // fourth puts the enclosing sections in front of the scope. With the fourth false, the scope
    // is what the name itself says before its "::".
    method->GetScopeAndName(scope, name, true, false);
    EXPECT_EQ(Utf8(scope), "CFoo");
    EXPECT_EQ(Utf8(name), "Run( int n )  ");
    method->GetScopeAndName(scope, name, false, false);
    EXPECT_EQ(Utf8(name), "Run");
    method->GetScopeAndName(scope, name, false, true);
    // Each enclosing name is followed by "::" and keeps its own trailing blank. CFoo appears
    // twice: once from the class section and once from the qualifier written in the method's name.
    EXPECT_EQ(Utf8(scope), "namespace App ::class CFoo ::CFoo");
    EXPECT_EQ(Utf8(method->GetDisplayName(false)), "Run");
    // This is the full scope from above joined to the bare name by "::", without blanks; a false
    // first argument leaves just the method's own qualifier.
    EXPECT_EQ(Utf8(method->GetQualifiedName(true, false)), "namespace App ::class CFoo ::CFoo::Run");
    EXPECT_EQ(Utf8(method->GetQualifiedName(false, false)), "CFoo::Run");

    CCodeDomain free(CPoint(0, 0), CPoint(1, 2), 0, LANG_CPP);
    free.SetName(L"f( int n )  ");
    free.SetSyntaxKind(SK_FUNCTION);
    // With no parent and no "::" in the name there is nothing to build a scope from, so the fixed
    // text "Global Scope" is given even though the full scope was asked for.
    free.GetScopeAndName(scope, name, false, true);
    EXPECT_EQ(Utf8(scope), "Global Scope");
    EXPECT_EQ(Utf8(name), "f");

    // A plain line range has no name of its own, so both results fall back to fixed texts,
    // whatever the flags.
    CCodeObject range(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 3), 0);
    range.GetScopeAndName(scope, name, true, true);
    EXPECT_EQ(Utf8(scope), "Global Scope");
    EXPECT_EQ(Utf8(name), "~Unknown~");

    CCodeDomain js(CPoint(0, 0), CPoint(1, 2), 0, LANG_JAVASCRIPT);
    // JavaScript names split at the last dot before the parameters. Unlike "::" in C++, the dot
    // stays with the scope, and "prototype" is dropped: "Foo . prototype . bar( x )" gives "Foo .
    // " and "bar( x )".
    js.SetName(L"Foo . prototype . bar( x )  ");
    js.SetSyntaxKind(SK_FUNCTION);
    js.GetScopeAndName(scope, name, true, false);
    EXPECT_EQ(Utf8(scope), "Foo . ");
    EXPECT_EQ(Utf8(name), "bar( x )  ");
    EXPECT_EQ(Utf8(js.GetDisplayName(false)), "bar");
    // For a control section neither output is written, so a caller sees whatever the strings held
    // before; the markers "x" and "y" prove it.
    js.SetSyntaxKind(SK_CONTROL);
    scope = L"x";
    name = L"y";
    js.GetScopeAndName(scope, name, true, false);
    EXPECT_EQ(Utf8(scope), "x");
    EXPECT_EQ(Utf8(name), "y");

    // Sections sharing a name are all filed.
    TCodeObjectNameMap map;
    // With an empty prefix the returned text is the stored name unchanged, its trailing blank
    // included.
    EXPECT_EQ(Utf8(AddQualifiedName(&ns, L"", map)), "namespace App ");
    AddQualifiedName(&free, L"", map);
    AddQualifiedName(&free, L"", map);
    // The key is the full stored name with parameters and blanks, so a lookup needs exactly that
    // text. Filing the same section twice gives two entries instead of replacing the first.
    EXPECT_EQ(map.count(CString(L"f( int n )  ")), 2u);
    // An object that is no named section, and a null pointer, give an empty text even when a
    // prefix is passed.
    EXPECT_TRUE(AddQualifiedName(&range, L"x", map).IsEmpty());
    EXPECT_TRUE(AddQualifiedName(nullptr, L"x", map).IsEmpty());
}
