// Section trees of ordinary code in each language: every function, class, namespace
// and type with a body is a section, whatever wraps it or however its head is
// written. Each table holds small files and the tree written out; every tree is also
// checked for its shape: siblings in order on lines of their own, children inside
// their parent's body.
#include <gtest/gtest.h>

#include <algorithm>

#include "parse/CodeParseTestSupport.h"
#include "parse/LexicalAnalyzer.h"

namespace {

struct TTreeCase {
    const char* name;
    std::wstring text;
    std::string tree;
};

class SectionTreeTest : public CCodeParseFixture {
protected:
    // Parses every case and compares its tree; the fixture checks its shape.
    void Check(TLanguageId language, const std::vector<TTreeCase>& cases)
    {
        for (const TTreeCase& c : cases)
            EXPECT_EQ(Parse(language, c.text), c.tree) << c.name;
    }
};

} // namespace

TEST_F(SectionTreeTest, CAndCpp)
{
    Check(LANG_CPP, {
        // A one-token parameter list is a function; a declspec's argument is not a
        // parameter list, and the class after it stays a class.
        {"one-token parameter lists",
         L"int a(void) { return 0; }\n"
         L"int f(int) { return 0; }\n"
         L"A operator++(int) { return *this; }\n"
         L"class __declspec(dllexport) CFoo {\n"
         L"};\n"
         L"__declspec(noinline) int g(int n) {\n"
         L"}\n",
         "0/3 0-0 a( void )  \n"
         "0/3 1-1 f( int )  \n"
         "0/3 2-2 operator ++( int )  \n"
         "0/2 3-4 class __declspec ( dllexport ) CFoo \n"
         "0/3 5-6 g( int n )  \n"},
        // The functions inside an unnamed block take its place.
        {"extern \"C\" block",
         L"#ifdef __cplusplus\n"
         L"extern \"C\" {\n"
         L"#endif\n"
         L"int g(int a) {\n"
         L"    return a;\n"
         L"}\n"
         L"struct s {\n"
         L"    int x;\n"
         L"};\n"
         L"#ifdef __cplusplus\n"
         L"}\n"
         L"#endif\n",
         "0/3 3-5 g( int a )  \n"
         "0/2 6-8 struct s \n"},
        {"operators",
         L"struct A {\n"
         L"    operator bool() const { return true; }\n"
         L"    bool operator!=(A a) const { return false; }\n"
         L"    bool operator==(A a) const { return false; }\n"
         L"    explicit operator const char*() const { return 0; }\n"
         L"    int operator()(int a) const { return a; }\n"
         L"};\n",
         "0/2 0-6 struct A \n"
         "  0/3 1-1 operator bool( )  \n"
         "  0/3 2-2 operator!=( A a )  \n"
         "  0/3 3-3 operator ==( A a )  \n"
         "  0/3 4-4 operator const char *( )  \n"
         "  0/3 5-5 operator ( )( int a )  \n"},
        {"specialisation ending in >>",
         L"template <typename T> struct X<T, enable_if_t<has<T>::value>> { int f(int a) { return a; } };\n"
         L"template <typename T>\n"
         L"struct Y<T, enable_if_t<has<T>::value>>\n"
         L"{\n"
         L"    int f(int a) { return a; }\n"
         L"};\n",
         "0/2 0-0 struct X < T , enable_if_t < has < T > :: value >> \n"
         "  0/3 0-0 f( int a )  \n"
         "0/2 1-5 struct Y < T , enable_if_t < has < T > :: value >> \n"
         "  0/3 4-4 f( int a )  \n"},
        // The braces of a member initialiser are not the body.
        {"braced member initialisers",
         L"class A {\n"
         L"    A(int a) : x_{a}, y_(a, 0) { run(); }\n"
         L"    A(int a, int b)\n"
         L"        : x_{a},\n"
         L"          y_{b}\n"
         L"    {\n"
         L"        run();\n"
         L"    }\n"
         L"    A() : A(0) {\n"
         L"    }\n"
         L"    void run() override {\n"
         L"    }\n"
         L"};\n",
         "0/2 0-12 class A \n"
         "  0/3 1-1 A( int a )  \n"
         "  0/3 2-7 A( int a , int b )  \n"
         "  0/3 8-9 A( )  \n"
         "  0/3 10-11 run( )  \n"},
        {"scoped enumerations",
         L"enum class color { red, green };\n"
         L"enum struct size : int {\n"
         L"    small,\n"
         L"};\n"
         L"enum plain { one };\n",
         "0/2 0-0 enum class color \n"
         "0/2 1-3 enum struct size \n"
         "0/2 4-4 enum plain \n"},
        // A table declared with its type: one section for the whole declaration,
        // rows and all, and the function after it.
        {"} items[] = {",
         L"int before;\n"
         L"\n"
         L"struct item {\n"
         L"    const char *name;\n"
         L"    int flag;\n"
         L"} items[] = {\n"
         L"    {\"a\", 1},\n"
         L"    {\"b\", 2},\n"
         L"    {NULL, 0}\n"
         L"};\n"
         L"\n"
         L"int after(void) {\n"
         L"    return 0;\n"
         L"}\n",
         "0/2 1-9 +1 struct item \n"
         "0/3 10-13 +1 after( void )  \n"},
        {"namespaces on one line",
         L"namespace a { namespace b { class C { void f(int n) { } }; } }\n",
         "0/4 0-0 namespace a \n"
         "  0/4 0-0 namespace b \n"
         "    0/2 0-0 class C \n"
         "      0/3 0-0 f( int n )  \n"},
    });
}

TEST_F(SectionTreeTest, Java)
{
    Check(LANG_JAVA, {
        // An annotation's arguments are no parameter list, with one argument or
        // several; the annotation joins the header of what it annotates.
        {"annotations with arguments",
         L"class A {\n"
         L"    @Override\n"
         L"    public String toString() {\n"
         L"        return \"\";\n"
         L"    }\n"
         L"    @SuppressWarnings(\"x\")\n"
         L"    void m(int a) {\n"
         L"    }\n"
         L"    @Ann(value = 1, b = 2)\n"
         L"    static class B {\n"
         L"        void n(int a) {\n"
         L"        }\n"
         L"    }\n"
         L"    @javax.annotation.Generated(\"tool\") int g(int a) {\n"
         L"        return a;\n"
         L"    }\n"
         L"}\n",
         "0/2 0-16 class A \n"
         "  0/3 1-4 toString( )  \n"
         "  0/3 5-7 m( int a )  \n"
         "  0/2 8-12 class B \n"
         "    0/3 10-11 n( int a )  \n"
         "  0/3 13-15 g( int a )  \n"},
        {"array and generic return types",
         L"class A {\n"
         L"    Type[] f(int a) {\n"
         L"        return null;\n"
         L"    }\n"
         L"    int[][] grid(int n) {\n"
         L"        return null;\n"
         L"    }\n"
         L"    Map<String, List<T>> g(int a) {\n"
         L"        return null;\n"
         L"    }\n"
         L"    public <T> List<List<T>> h(T a) {\n"
         L"        return null;\n"
         L"    }\n"
         L"}\n",
         "0/2 0-13 class A \n"
         "  0/3 1-3 f( int a )  \n"
         "  0/3 4-6 grid( int n )  \n"
         "  0/3 7-9 g( int a )  \n"
         "  0/3 10-12 h( T a )  \n"},
        {"qualified supertypes",
         L"class A implements B.C {\n"
         L"    void m(int a) {\n"
         L"    }\n"
         L"}\n"
         L"class D extends b.C implements java.io.Serializable {\n"
         L"}\n"
         L"class E<T extends Comparable<T>> {\n"
         L"}\n",
         "0/2 0-3 class A implements B . C \n"
         "  0/3 1-2 m( int a )  \n"
         "0/2 4-5 class D extends b . C implements java . io . Serializable \n"
         "0/2 6-7 class E < T extends Comparable < T >> \n"},
        // An else block opened on the closing line stays inside the method.
        {"blocks of a method",
         L"class A {\n"
         L"    void m(int a) {\n"
         L"        if (a > 0) {\n"
         L"        } else {\n"
         L"        }\n"
         L"        try {\n"
         L"        } catch (Exception e) {\n"
         L"        }\n"
         L"    }\n"
         L"}\n",
         "0/2 0-9 class A \n"
         "  0/3 1-8 m( int a )  \n"},
    });
}

TEST_F(SectionTreeTest, CSharp)
{
    Check(LANG_CSHARP, {
        {"generic methods and return types",
         L"class A {\n"
         L"    T F<T>(int a) {\n"
         L"        return default;\n"
         L"    }\n"
         L"    List<List<T>> G<T>(T a) where T : class {\n"
         L"        return null;\n"
         L"    }\n"
         L"    Dictionary<string, List<int>> H(int a) {\n"
         L"        return null;\n"
         L"    }\n"
         L"}\n",
         "0/2 0-10 class A \n"
         "  0/3 1-3 F < T >( int a )  \n"
         "  0/3 4-6 G < T >( T a )  \n"
         "  0/3 7-9 H( int a )  \n"},
        // A keyword inside the parameter list is an argument; a control statement
        // is still one.
        {"statement keyword in a default argument",
         L"class A {\n"
         L"    Task F(CancellationToken t = default) {\n"
         L"        switch (t) {\n"
         L"        default:\n"
         L"            break;\n"
         L"        }\n"
         L"    }\n"
         L"}\n",
         "0/2 0-7 class A \n"
         "  0/3 1-6 F( CancellationToken t = default )  \n"},
        {"explicit interface members",
         L"class A : IEnumerable<int> {\n"
         L"    IEnumerator IEnumerable.GetEnumerator() {\n"
         L"        return null;\n"
         L"    }\n"
         L"    IEnumerator<int> IEnumerable<int>.GetEnumerator() {\n"
         L"        return null;\n"
         L"    }\n"
         L"}\n",
         "0/2 0-7 class A \n"
         "  0/3 1-3 IEnumerable . GetEnumerator( )  \n"
         "  0/3 4-6 IEnumerable < int > . GetEnumerator( )  \n"},
        // Conditional and pragma lines between a head and its brace belong to the
        // head; a class head split by #if keeps its class and all in it.
        {"preprocessor lines in heads",
         L"namespace N {\n"
         L"    class A : B\n"
         L"#if X\n"
         L"        , C\n"
         L"#endif\n"
         L"    {\n"
         L"        void m(int a)\n"
         L"#pragma warning disable 1\n"
         L"        {\n"
         L"        }\n"
         L"#if Y\n"
         L"        public class Inner : D\n"
         L"#else\n"
         L"        public class Inner : E\n"
         L"#endif\n"
         L"        {\n"
         L"        }\n"
         L"    }\n"
         L"}\n",
         "0/4 0-18 namespace N \n"
         "  0/2 1-17 class A \n"
         "    0/3 6-9 m( int a )  \n"
         "    0/2 13-16 class Inner \n"},
        {"attributes stay in the header",
         L"class A {\n"
         L"    [Test]\n"
         L"    [TestCase(1)]\n"
         L"    public void Run(int times) {\n"
         L"    }\n"
         L"}\n",
         "0/2 0-5 class A \n"
         "  0/3 1-4 +2 Run( int times )  \n"},
    });
}

TEST_F(SectionTreeTest, JavaScript)
{
    Check(LANG_JAVASCRIPT, {
        // Named function expressions are named by what they are given to, as the
        // anonymous ones are; an object literal given to a path is named by it.
        {"named function expressions",
         L"module.exports = {\n"
         L"    key: function name(a) {\n"
         L"        return a;\n"
         L"    },\n"
         L"    other: function (b) {\n"
         L"    }\n"
         L"};\n"
         L"app.all = function all(path) {\n"
         L"};\n"
         L"const config = {\n"
         L"    size: 3\n"
         L"};\n",
         "0/2 0-6 module . exports \n"
         "  0/3 1-3 key( a )  \n"
         "  0/3 4-5 other( b )  \n"
         "0/3 7-8 app . all( path )  \n"
         "0/2 9-11 config \n"},
        // Functions inside a wrapping function expression, a callback or a control
        // block take the place of the block that is no section.
        {"wrapped and callback functions",
         L"(function (root) {\n"
         L"    function helper(a) {\n"
         L"        return a;\n"
         L"    }\n"
         L"    root.Lib = function (b) {\n"
         L"    };\n"
         L"})(this);\n"
         L"describe(\"x\", function () {\n"
         L"    function helper(a) { return a; }\n"
         L"    it(\"works\", function () {\n"
         L"    });\n"
         L"});\n"
         L"if (typeof window !== \"undefined\") {\n"
         L"    function browser(a) {\n"
         L"    }\n"
         L"}\n",
         "0/3 1-3 helper( a )  \n"
         "0/3 4-5 root . Lib( b )  \n"
         "0/3 8-8 helper( a )  \n"
         "0/3 13-14 browser( a )  \n"},
        // A block opened on the closing line of the one before: its functions stay.
        {"chained callbacks",
         L"fetch(url).then(function (r) {\n"
         L"    function parse(a) {\n"
         L"    }\n"
         L"}).then(function (d) {\n"
         L"    function show(b) {\n"
         L"    }\n"
         L"});\n",
         "0/3 1-2 parse( a )  \n"
         "0/3 4-5 show( b )  \n"},
        // Classes are newer than what the grammar knows (its functions need the
        // keyword "function"): no section, nothing lost but their own.
        {"classes",
         L"class A {\n"
         L"    m(a) {\n"
         L"        return a;\n"
         L"    }\n"
         L"}\n"
         L"function after(a) {\n"
         L"}\n",
         "0/3 5-6 after( a )  \n"},
    });
}

// Heads on one line: each section reads its own part of the line, so the work grows
// with the input, not with the input times the sections on the line.
TEST_F(SectionTreeTest, HeadsOnOneLineAreReadOnce)
{
    const auto tokensFor = [this](const std::wstring& head, int count) {
        std::wstring line;
        for (int i = 0; i < count; ++i)
            line += head;
        std::wstring text = line + L"\n";
        for (int i = 0; i < count; ++i)
            text += L"}\n";
        const std::uint64_t before = CLexicalAnalyzer::TokensLexedOnThisThread();
        const std::string tree = Parse(LANG_CPP, text);
        EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), count) << dyvex::WideToUtf8(head);
        return static_cast<double>(CLexicalAnalyzer::TokensLexedOnThisThread() - before);
    };
    for (const wchar_t* head : {L"namespace a { ", L"class A { ", L"struct S : B<T> { "}) {
        const double small = tokensFor(head, 500);
        const double large = tokensFor(head, 4000);
        // Eight times the heads: about eight times the tokens when each is read
        // once, sixty-four times when the line is read again for every head.
        EXPECT_GT(small, 0);
        EXPECT_LT(large / small, 12.0) << dyvex::WideToUtf8(head);
    }
}
