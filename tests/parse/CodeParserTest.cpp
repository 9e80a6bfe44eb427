// The parse driver and the C-family code parsers: source lines become a tree of
// sections with their kinds, names and line ranges; the values the parse writes into
// the lines; and input that must give some tree without failing.
#include <gtest/gtest.h>

#include "parse/CodeParseTestSupport.h"

namespace {

// The parses of this file read the shipped language settings.
class CodeParserTest : public CCodeParseFixture {
};

} // namespace

TEST_F(CodeParserTest, CppFileBecomesNamespacesClassesAndFunctions)
{
    const std::wstring source = LR"(#include <vector>

namespace app {

// A counter.
class CCounter : public CBase
{
public:
    class CStep
    {
        int m_n;
    };
    int Next(int by)
    {
        if (by > 0) {
            return m_n += by;
        }
        return m_n;
    }
};

static const int kTable[3] = {
    1, 2, 3
};

} // namespace app

/* The entry point. */
int main(int argc, char** argv)
{
    return 0;
}
)";
    // Blank lines above a declaration join it, comment lines only when asked; a
    // preprocessor line above a blank line does not. A function's inner blocks go.
    EXPECT_EQ(Parse(LANG_CPP, source),
              "0/4 1-25 +1 namespace app \n"
              "  0/2 5-19 class CCounter \n"
              "    0/2 8-11 class CStep \n"
              "    0/3 12-18 Next( int by )  \n"
              "  0/5 20-23 +1 static const int kTable [ 3 ] \n"
              "0/3 28-31 main( int argc , char * * argv )  \n");
    TCodeParseOptions withComments;
    withComments.includeComments = true;
    EXPECT_EQ(Parse(LANG_CPP, source, withComments),
              "0/4 1-25 +1 namespace app \n"
              "  0/2 3-19 +2 class CCounter \n"
              "    0/2 8-11 class CStep \n"
              "    0/3 12-18 Next( int by )  \n"
              "  0/5 20-23 +1 static const int kTable [ 3 ] \n"
              "0/3 26-31 +2 main( int argc , char * * argv )  \n");
}

TEST_F(CodeParserTest, DriverEdgeCases)
{
    const struct {
        const wchar_t* name;
        std::wstring text;
        std::string tree;
    } cases[] = {
        {L"header, brace line, closing line", L"void f(int n)\n{\n}\n", "0/3 0-2 f( int n )  \n"},
        {L"no braces", L"int a;\nint b;\n", "1/0 0-1 @File_Header$0\n"},
        {L"closing brace first", L"}\nvoid f(int n)\n{\n}\n", "0/3 1-3 f( int n )  \n"},
        // The class pairs with the extra brace; the depths are corrected.
        {L"extra closing brace", L"class A\n{\nvoid f(int n)\n{\n}\n}\n}\n",
         "0/2 0-5 class A \n  0/3 2-4 f( int n )  \n"},
        // The opening brace that is never closed takes the function's start, and
        // with it the header above that brace.
        {L"unclosed brace before", L"void g(int n) {\nvoid f(int n)\n{\n}\n", "0/3 0-3 g( int n )  \n"},
        {L"unclosed brace alone", L"{\nvoid f(int n)\n{\n}\n", "1/0 0-3 @File_Header$0\n"},
        // The "#else" branch's brace is left out: one function over both branches.
        {L"function in #ifdef/#else",
         L"#ifdef WIDE\nvoid f(wchar_t c) {\n#else\nvoid f(char c) {\n#endif\n}\n",
         "0/3 1-5 f( wchar_t c )  \n"},
        // Inside a class the same: the "#if" branch's head and brace make the
        // member, the "#else" branch's are left out.
        {L"member head in #if/#else",
         L"class A {\n#if X\nvoid f(int n) {\n#else\nvoid f(long n) {\n#endif\n}\nvoid g(int n) {\n}\n};\n",
         "0/2 0-9 class A \n  0/3 2-6 f( int n )  \n  0/3 7-8 g( int n )  \n"},
        {L"#if 0 / #endif around a function",
         L"#if 0\nvoid old(int n)\n{\n}\n#endif\nvoid g(int n)\n{\n}\n",
         "0/3 1-3 old( int n )  \n0/3 5-7 g( int n )  \n"},
        // Only the if-block is nested; the else-block on its closing line is no
        // section of its own: the block before it takes its lines.
        {L"else on the closing line", L"class A {\nvoid f(int n) {\n}\n} else {\n}\n", "0/2 0-4 class A \n  0/3 1-2 f( int n )  \n"},
        // K&R style: the parameter declarations lie between the list and the brace,
        // so the statement above the brace ends the walk and the block is unnamed;
        // the function after it is found as usual.
        {L"K&R definition", L"int add(a, b)\nint a;\nint b;\n{\n}\nint g(int n)\n{\n}\n",
         "0/3 5-7 g( int n )  \n"},
        {L"attribute-laden", L"[[nodiscard]] inline int Twice(int n) noexcept\n{\n}\n",
         "0/3 0-2 Twice( int n )  \n"},
        // A conditional line between the declaration and its brace is part of the
        // header; an include line never is.
        {L"#ifdef under the declaration", L"void f(int n)\n#ifdef X\n{\n#endif\n}\n", "0/3 0-4 f( int n )  \n"},
        {L"#include above", L"#include <a>\nvoid f(int n)\n{\n}\n", "0/3 1-3 f( int n )  \n"},
        // A block after a statement on its brace line: unnamed, named by its tokens.
        {L"statement before the brace", L"foo(); {\n}\n", "2/1 0-1  foo ( ) ;\n"},
        {L"brace in a string", L"void f(int n)\n{\nputs(\"{\");\n}\n", "0/3 0-3 f( int n )  \n"},
        // The closing brace is inside the comment: nothing pairs.
        {L"unterminated comment", L"void f(int n)\n{\n/* never closed\n}\n", "1/0 0-3 @File_Header$0\n"},
        // A line that starts inside a comment and holds a directive is read again
        // from the state it started in: its braces count once.
        {L"directive after a comment's end", L"/* c\n */ void f(int n) { #if X\n}\nint g(int n)\n{\n}\n",
         "0/3 1-2 f( int n )  \n0/3 3-5 g( int n )  \n"},
        {L"closing brace and directive after a comment's end",
         L"namespace a {\nvoid f(int n) {\n/* c\n */ } #if X\n}\n", "0/4 0-4 namespace a \n  0/3 1-3 f( int n )  \n"},
        {L"conditional after a comment's end",
         L"/* c\n */ #ifdef X\nvoid f(int n) {\n#else\nvoid f(long n) {\n#endif\n}\n", "0/3 2-6 f( int n )  \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(LANG_CPP, c.text), c.tree) << dyvex::WideToUtf8(c.name);
}

TEST_F(CodeParserTest, WholeRangeObjectWithoutSections)
{
    const std::wstring source = L"void f(int n)\n{\n}\n";
    TCodeParseOptions off;
    off.extractSections = false;
    EXPECT_EQ(Parse(LANG_CPP, source, off), "1/0 0-2 @File_Header$0\n");
    EXPECT_EQ(Parse(LANG_PHP, source), "1/0 0-2 @File_Header$0\n");

    m_lines = MakeLines(std::vector<std::wstring>(30, L"int x;"));
    auto parser = CreateCodeParser(m_lookup.FindFileType(LANG_CPP), m_lines, 10, 20, TCodeParseOptions{});
    TCodeObjectVector tree;
    parser->Parse(tree, LS_NORMAL);
    EXPECT_EQ(Describe(tree), "1/0 10-20 @File_Header$10\n");
    for (CCodeObject* object : tree)
        delete object;
    tree.clear();

    std::vector<CLineInfo> none;
    auto empty = CreateCodeParser(m_lookup.FindFileType(LANG_CPP), none, 0, -1, TCodeParseOptions{});
    EXPECT_TRUE(empty->Parse(tree, LS_NORMAL));
    EXPECT_TRUE(tree.empty());
    // Without a language record no line is read.
    EXPECT_EQ(Describe([&] {
                  m_lines = MakeLines({L"void f(int n) {", L"}"});
                  auto plain = CreateCodeParser(nullptr, m_lines, 0, 1, TCodeParseOptions{});
                  plain->Parse(tree, LS_NORMAL);
                  return tree;
              }()),
              "1/0 0-1 @File_Header$0\n");
    for (CCodeObject* object : tree)
        delete object;
}

TEST_F(CodeParserTest, LastLineWithoutLineEndKeepsItsSection)
{
    // A well-formed file that ends without a final line end keeps its sections.
    EXPECT_EQ(Parse(LANG_CPP, L"namespace a {\nvoid f(int n) {\n}\n}", {}, false),
              "0/4 0-3 namespace a \n  0/3 1-2 f( int n )  \n");
    // A line cut at the length limit continues on the next: a section ending there
    // is broken.
    m_lines = MakeLines({L"void f(int n) {", L"}", L"int x;"});
    m_lines[1].m_dwFlags |= kLineNoLineEnd;
    EXPECT_EQ(ParseLines(LANG_CPP), "1/0 0-2 @File_Header$0\n");
}

TEST_F(CodeParserTest, LineValuesAreWrittenAndResetOnRescan)
{
    TCodeParseOptions options;
    options.markCommentLines = true;
    m_lines = MakeLines({L"/* a", L" * b", L" */", L"   /* open", L" still */", L"x = 1; /* not */",
                         L"void f(int n) {", L"}"});
    ParseLines(LANG_CPP, options);
    // A line that starts and ends outside a comment is never a comment line.
    const int marks[] = {LINE_MARK_COMMENT, LINE_MARK_COMMENT, LINE_MARK_COMMENT, LINE_MARK_COMMENT,
                         LINE_MARK_COMMENT, 0, LINE_MARK_MORE_OPENING, LINE_MARK_MORE_CLOSING};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_lines[i].m_nLineMark, marks[i]) << i;
    EXPECT_EQ(m_lines[1].m_nEndState, LS_BLOCK_COMMENT);
    EXPECT_EQ(m_lines[2].m_nEndState, LS_NORMAL);
    EXPECT_EQ(m_lines[6].m_nMatchingBraceLine, 7);
    EXPECT_EQ(m_lines[7].m_nMatchingBraceLine, 6);

    // The comment is edited away and the braces with it: nothing of the first parse
    // stays on those lines.
    for (int i = 0; i < 8; ++i)
        m_lines[i].SetText(L"int y;", -1);
    ParseLines(LANG_CPP, options);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(m_lines[i].m_nLineMark, 0) << i;
        EXPECT_EQ(m_lines[i].m_nMatchingBraceLine, -1) << i;
        EXPECT_EQ(m_lines[i].m_nEndState, LS_NORMAL) << i;
    }
}

TEST_F(CodeParserTest, StructureIsFoundWhereverItSitsOnTheLine)
{
    // Lines without braces, quotes, preprocessor words or comment marks are passed
    // over unread; where on the line the one that matters sits must not change that,
    // nor a "/" or "*" before it that starts no comment, nor a mark split over two
    // characters far into the line.
    for (int at = 0; at <= 20; ++at) {
        const std::wstring lead(static_cast<std::size_t>(at), L'x');
        m_lines = MakeLines({lead + L"{", L"}"});
        ParseLines(LANG_CPP);
        EXPECT_EQ(m_lines[0].m_nMatchingBraceLine, 1) << "brace at " << at;

        m_lines = MakeLines({lead + L" * y / z {", L"}"});
        ParseLines(LANG_CPP);
        EXPECT_EQ(m_lines[0].m_nMatchingBraceLine, 1) << "brace after / and * at " << at;

        for (const wchar_t* mark : {L"/*", L"/**"}) {
            m_lines = MakeLines({lead + mark, L"{", L"}*/"});
            ParseLines(LANG_CPP);
            EXPECT_EQ(m_lines[0].m_nEndState, LS_BLOCK_COMMENT) << "comment at " << at;
            EXPECT_EQ(m_lines[1].m_nMatchingBraceLine, -1) << "comment at " << at;
        }

        // The line's text ends at a 0 character: a brace after it is not read.
        m_lines = MakeLines({lead + std::wstring(1, L'\0') + L"{", L"}"});
        ParseLines(LANG_CPP);
        EXPECT_EQ(m_lines[0].m_nMatchingBraceLine, -1) << "0 at " << at;
    }
}

TEST_F(CodeParserTest, BadInputGivesSomeTree)
{
    const std::wstring longLine(1 << 20, L'x');
    std::wstring nul = L"void f(int n) {\n";
    nul += L'\0';
    nul += L"}\n";
    const std::wstring inputs[] = {
        L"{{{{\n}\n",
        L"}}}}\n{\n",
        L"\"never closed\nvoid f(int n) {\n}\n",
        L"#endif\n#else\n#elif\n#if\nvoid f(int n) {\n#endif\n}\n}\n",
        L"void f(int n) {\n" + longLine + L"\n}\n",
        L"void f(int n) { \"" + longLine + L"\n}\n",
        nul,
        std::wstring(10000, L'{') + L"\n" + std::wstring(10000, L'}') + L"\n",
        L"f" + std::wstring(10000, L'(') + L"{\n}\n",
    };
    for (TLanguageId language : {LANG_CPP, LANG_CSHARP, LANG_JAVA, LANG_JAVASCRIPT, LANG_CSS})
        for (const std::wstring& input : inputs)
            EXPECT_FALSE(Parse(language, input).empty());

    // 10 000 nested blocks, each on its own line, named or not.
    std::wstring nested;
    for (int i = 0; i < 10000; ++i)
        nested += L"namespace n {\n";
    for (int i = 0; i < 10000; ++i)
        nested += L"}\n";
    const std::string tree = Parse(LANG_CPP, nested);
    EXPECT_EQ(tree.substr(0, 25), "0/4 0-19999 namespace n \n");
    std::wstring blocks(10000, L'{');
    blocks += L'\n';
    for (int i = 0; i < 10000; ++i)
        blocks += L"}\n";
    EXPECT_FALSE(Parse(LANG_CPP, blocks).empty());
}

TEST_F(CodeParserTest, CSharpJavaAndJavaScriptFiles)
{
    const std::wstring csharp = LR"(using System;

namespace Company.Tools
{
    /// A tool.
    [Serializable]
    public class Tool
    {
        public int Count
        {
            get { return m_count; }
        }

        [Test]
        public void Run(int times)
        {
        }
    }
}
)";
    // The attribute line joins the class's header and its comment header; the doc
    // comment above it joins only when comments are asked for.
    EXPECT_EQ(Parse(LANG_CSHARP, csharp),
              "0/4 1-18 +1 namespace Company . Tools \n"
              "  0/2 5-17 +1 class Tool \n"
              "    0/23 8-11 Count \n"
              "    0/3 12-16 +2 Run( int times )  \n");

    const std::wstring java = LR"(package app;

@Entity
public class Order extends Base implements Serializable {
    public void add(int n) {
        if (n > 0) {
        }
    }

    class Line {
    }
}
)";
    EXPECT_EQ(Parse(LANG_JAVA, java),
              "0/2 1-11 +1 class Order extends Base implements Serializable \n"
              "  0/3 4-7 add( int n )  \n"
              "  0/2 8-10 +1 class Line \n");

    // Functions keep nested functions; anonymous functions and lambdas given to a
    // call are no sections of their own.
    const std::wstring js = LR"(function outer(a) {
    function inner(b) {
    }
    items.forEach(function (x) {
    });
    items.map((x) => {
    });
}

Widget.prototype.draw = function (ctx) {
};

var config = {
    size: 3
};
)";
    EXPECT_EQ(Parse(LANG_JAVASCRIPT, js),
              "0/3 0-7 outer( a )  \n"
              "  0/3 1-2 inner( b )  \n"
              "0/3 8-10 +1 Widget . prototype . draw( ctx )  \n"
              "0/2 11-14 +1 config \n");
}

TEST_F(CodeParserTest, CssRulesAndMediaBlocks)
{
    const std::wstring css = LR"(/* Layout */
#header {
    color: red;
}
h1,
h2,
h3
{
    margin: 0;
}
.btn { } .big { }
@media screen and (max-width: 600px) {
    .btn { padding: 0; }
    @media print {
        a { color: black; }
    }
}
ul>li { }
)";
    // The comment above a rule joins it only when asked; the second rule on a line
    // goes; the media blocks, unnamed, go with their nested rules.
    EXPECT_EQ(Parse(LANG_CSS, css),
              "0/21 1-3 #header \n"
              "0/22 4-9 h1 , h2 , h3 \n"
              "0/2 10-10 .btn \n"
              "0/22 17-17 ul>li \n");
    TCodeParseOptions withComments;
    withComments.includeComments = true;
    EXPECT_EQ(Parse(LANG_CSS, css, withComments).substr(0, 21), "0/21 0-3 +1 #header \n");

    // A line holding only a class selector is read by the scan.
    m_lines = MakeLines({L"/* open", L".x", L"*/"});
    ParseLines(LANG_CSS);
    EXPECT_EQ(m_lines[1].m_nEndState, LS_BLOCK_COMMENT);
}
