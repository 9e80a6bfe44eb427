// Finishing the sections of a parse: comment headers over the leading comment lines,
// the declaration tokens a name is built from, and the choice of the sections kept,
// on trees of any depth.
#include <gtest/gtest.h>

#include <memory>

#include "parse/CodeDomain.h"
#include "parse/CodeParser.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"
#include "parse/TestFiles.h"

namespace {

// Header lines are every line above the opening brace up to the previous end, as a
// code parser gives them.
class CFakeCollector : public IHeaderLineCollector {
public:
    explicit CFakeCollector(std::vector<std::wstring> lines) : m_lines(std::move(lines)) {}
    void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts) override
    {
        int top = bodyStart.y;
        for (int line = bodyStart.y; line >= 0 && line > range.y; --line) {
            texts.push_back(CString(m_lines[line].c_str()));
            top = line;
        }
        if (texts.empty())
            top = bodyStart.y;
        range = CPoint(0, top);
    }

private:
    std::vector<std::wstring> m_lines;
};

std::vector<CString> BottomUp(std::initializer_list<const wchar_t*> topDown)
{
    std::vector<CString> out;
    for (const wchar_t* line : topDown)
        out.insert(out.begin(), CString(line));
    return out;
}

std::string TokenTexts(const TTokenList& tokens)
{
    std::string out;
    for (const TToken& token : tokens) {
        if (!out.empty())
            out += ' ';
        out += dyvex::WideToUtf8(token.text.StdString());
    }
    return out;
}

class CodeSectionTest : public ::testing::Test {
protected:
    CodeSectionTest() { EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt"))); }
    CFakeLanguageLookup m_lookup;
};

} // namespace

TEST_F(CodeSectionTest, CommentHeaderTakesTheLeadingCommentBlankAndPreprocessorLines)
{
    const struct {
        TLanguageId language;
        std::vector<CString> lines;
        int headerLines;
    } cases[] = {
        {LANG_CPP, BottomUp({L"// one", L"// two", L"", L"#ifdef X", L"void f() {"}), 4},
        {LANG_CPP, BottomUp({L"/*", L" * over three lines", L" */", L"int g()", L"{"}), 3},
        {LANG_CPP, BottomUp({L"void f() {"}), 0},
        {LANG_CPP, BottomUp({L"int a; // ends it", L"// not this", L"void f() {"}), 0},
        {LANG_CSHARP, BottomUp({L"/// doc", L"[Serializable]", L"class C {"}), 2},
        {LANG_JAVA, BottomUp({L"// doc", L"@Override", L"void f() {"}), 1},
        {LANG_CSS, BottomUp({L"/* rule */", L"", L"a.b {"}), 2},
    };
    for (const auto& c : cases) {
        CCodeDomain section(CPoint(0, 10), CPoint(1, 20), 0, c.language);
        const bool built = section.BuildHeaderObject(c.lines);
        EXPECT_EQ(built, c.headerLines > 0) << dyvex::WideToUtf8(c.lines.back().StdString());
        EXPECT_EQ(section.GetHeaderLineCount(), c.headerLines);
        if (built) {
            EXPECT_EQ(section.GetHeader()->GetKind(), COK_LINE_RANGE);
            EXPECT_EQ(section.GetHeader()->GetStartPosition(true), CPoint(0, 10));
            EXPECT_EQ(section.GetHeaderEnd(), CPoint(0, 10 + c.headerLines - 1));
        } else {
            EXPECT_EQ(section.GetHeaderEnd(), CPoint(0, 10));
        }
    }
}

TEST_F(CodeSectionTest, DeclarationTokensSkipCommentsAndStopAtTheBrace)
{
    // The comment header ends on line 1 (relative); the declaration runs over lines
    // with a block comment between its parts.
    const std::vector<CString> lines =
        BottomUp({L"// doc", L"// more", L"static int", L"/* why */ Compute(int a,", L"  int b) { return a; }"});
    CCodeDomain section(CPoint(0, 0), CPoint(0, 9), 0, LANG_CPP);
    ASSERT_TRUE(section.BuildHeaderObject(lines));
    EXPECT_EQ(TokenTexts(section.CollectDeclarationTokens(section.GetHeaderEnd(), lines)),
              "static int Compute ( int a , int b )");

    // Without a comment header every line counts; a block comment left open on one
    // line hides the next.
    const std::vector<CString> open = BottomUp({L"class /* a", L"b */ C", L"{"});
    CCodeDomain other(CPoint(0, 0), CPoint(0, 9), 0, LANG_CPP);
    EXPECT_EQ(TokenTexts(other.CollectDeclarationTokens(other.GetHeaderEnd(), open)), "class C");
}

TEST_F(CodeSectionTest, SectionWithoutHeaderLinesIsTheGlobalBlock)
{
    CCodeDomain section(CPoint(0, 0), CPoint(0, 9), 0, LANG_CPP);
    section.ComputeDisplayName(section.GetHeaderEnd(), {});
    EXPECT_EQ(section.GetKind(), COK_UNNAMED_SECTION);
    EXPECT_EQ(section.GetName(), CString(GLOBAL_BLOCK_NAME));
    section.ComputeDisplayName(section.GetHeaderEnd(), {});
    EXPECT_EQ(section.GetName(), CString(GLOBAL_BLOCK_NAME));
}

TEST_F(CodeSectionTest, FilterChildrenKeepsShownSectionsAndTheChildrenTheirKindMayHave)
{
    // Line 0 ends the previous section; each section's brace is where it starts.
    CFakeCollector collector({L"}", L"namespace n", L"{", L"class C {", L"void f() {", L"struct Local {", L"}",
                              L"int x;", L"}", L"}"});
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 9), 0);
    auto* ns = new CCodeDomain(CPoint(0, 2), CPoint(1, 9), 0, LANG_CPP);
    ns->SetSyntaxKind(SK_NAMESPACE);
    auto* cls = new CCodeDomain(CPoint(8, 3), CPoint(1, 8), 0, LANG_CPP);
    cls->SetSyntaxKind(SK_TYPE);
    auto* function = new CCodeDomain(CPoint(9, 4), CPoint(1, 6), 0, LANG_CPP);
    function->SetSyntaxKind(SK_FUNCTION);
    auto* local = new CCodeDomain(CPoint(13, 5), CPoint(1, 6), 0, LANG_CPP);
    local->SetSyntaxKind(SK_TYPE);
    function->AddChild(local);
    cls->AddChild(function);
    auto* statement = new CCodeDomain(CPoint(0, 7), CPoint(6, 7), 0, LANG_CPP);
    statement->SetSyntaxKind(SK_STATEMENT);
    cls->AddChild(statement);
    cls->AddChild(new CCodeObject(COK_LINE_RANGE, CPoint(0, 7), CPoint(0, 7), 0));
    ns->AddChild(cls);
    root.AddChild(ns);

    root.FilterChildren(&collector);
    ASSERT_EQ(root.GetChildren(), TCodeObjectVector{ns});
    EXPECT_EQ(ns->GetStartPosition(true), CPoint(0, 1)); // took in "namespace n"
    EXPECT_EQ(ns->GetStartPosition(false), CPoint(0, 2));
    ASSERT_EQ(ns->GetChildren(), TCodeObjectVector{cls});
    ASSERT_EQ(cls->GetChildren(), TCodeObjectVector{function});
    EXPECT_FALSE(function->HasChildren()); // a C++ function keeps none

    // A JavaScript function keeps its nested functions.
    CFakeCollector jsCollector({L"", L"function outer() {", L"function inner() {", L"}", L"}"});
    CCodeObject jsRoot(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 4), 0);
    auto* outer = new CCodeDomain(CPoint(17, 1), CPoint(1, 4), 0, LANG_JAVASCRIPT);
    outer->SetSyntaxKind(SK_FUNCTION);
    auto* inner = new CCodeDomain(CPoint(17, 2), CPoint(1, 3), 0, LANG_JAVASCRIPT);
    inner->SetSyntaxKind(SK_FUNCTION);
    outer->AddChild(inner);
    jsRoot.AddChild(outer);
    jsRoot.FilterChildren(&jsCollector);
    ASSERT_EQ(jsRoot.GetChildren(), TCodeObjectVector{outer});
    EXPECT_EQ(outer->GetChildren(), TCodeObjectVector{inner});
}

TEST_F(CodeSectionTest, FilterChildrenOnDeepNesting)
{
    // 20 000 namespaces, each opened on its own line inside the one before.
    const int depth = 20000;
    std::vector<std::wstring> lines(2 * depth + 2, L"}");
    lines[0] = L"";
    for (int i = 1; i <= depth; ++i)
        lines[i] = L"namespace n {";
    CFakeCollector collector(lines);
    CCodeObject root(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, 2 * depth + 1), 0);
    CCodeObject* parent = &root;
    for (int i = 1; i <= depth; ++i) {
        auto* section = new CCodeDomain(CPoint(12, i), CPoint(1, 2 * depth + 1 - i), 0, LANG_CPP);
        section->SetSyntaxKind(SK_NAMESPACE);
        parent->AddChild(section);
        parent = section;
    }
    root.FilterChildren(&collector);
    int kept = 0;
    for (const CCodeObject* object = &root; object->HasChildren(); object = object->GetChildren()[0])
        ++kept;
    EXPECT_EQ(kept, depth);
}

// The name and kind a section gets when its header is read once for the comment
// header and the declaration together are those of reading each on its own, whatever
// state the comment header leaves the line below it in.
TEST_F(CodeSectionTest, SharedHeaderLexingNamesAsSeparateReading)
{
    const struct {
        TLanguageId language;
        std::vector<CString> lines;
        const char* name;
    } cases[] = {
        {LANG_CPP, BottomUp({L"int f(int a) {"}), "f( int a )  "},
        {LANG_CPP, BottomUp({L"// doc", L"// more", L"static int", L"Compute(int a,", L"  int b) {"}),
         "Compute( int a , int b )  "},
        {LANG_CPP, BottomUp({L"/* a", L" b */", L"int x(void)", L"{"}), nullptr},
        {LANG_CPP, BottomUp({L"// doc", L"/* open", L"still */ int f(int a)", L"{"}), nullptr},
        {LANG_CPP, BottomUp({L"/* a", L" * b", L"int f() /* c */", L"{"}), nullptr},
        {LANG_CPP, BottomUp({L"// doc \\", L"continued", L"struct S : B", L"{"}), nullptr},
        {LANG_CPP, BottomUp({L"#ifdef X", L"class C", L"#endif", L"{"}), nullptr},
        {LANG_CSHARP, BottomUp({L"/// doc", L"[Serializable]", L"class C {"}), nullptr},
        {LANG_JAVA, BottomUp({L"// doc", L"@Override", L"void f() {"}), nullptr},
        {LANG_CSS, BottomUp({L"/* rule */", L"", L"a.b {"}), nullptr},
        {LANG_JAVASCRIPT, BottomUp({L"// doc", L"function f(a)", L"{"}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.lines.front().StdString()));
        CCodeDomain shared(CPoint(0, 10), CPoint(1, 20), 0, c.language);
        shared.RebuildHeaderAndName(c.lines);
        CCodeDomain separate(CPoint(0, 10), CPoint(1, 20), 0, c.language);
        separate.BuildHeaderObject(c.lines);
        separate.ComputeDisplayName(separate.GetHeaderEnd(), c.lines);
        EXPECT_EQ(shared.GetHeaderLineCount(), separate.GetHeaderLineCount());
        EXPECT_EQ(shared.GetKind(), separate.GetKind());
        EXPECT_EQ(shared.GetSyntaxKind(), separate.GetSyntaxKind());
        EXPECT_EQ(shared.GetName(), separate.GetName());
        if (c.name) {
            EXPECT_EQ(dyvex::WideToUtf8(shared.GetDisplayName(true).StdString()), c.name);
        }
    }
}

// A section named from the tokens the C-family header walk lexed gets the comment
// header, kind and name it gets when its header lines are read afresh, whatever the
// lines leave the state in: the walk reads upwards, the naming downwards.
TEST_F(CodeSectionTest, WalkTokensNameAsReadingTheLinesAgain)
{
    const struct {
        TLanguageId language;
        std::vector<std::wstring> lines; // the last holds the section's brace
    } cases[] = {
        {LANG_CPP, {L"int f(int a) {"}},
        {LANG_CPP, {L"", L"static int", L"Compute(int a,", L"  int b) {"}},
        {LANG_CPP, {L"/* a", L" b */", L"int x(void)", L"{"}},
        {LANG_CPP, {L"/* open", L"still */ int f(int a)", L"{"}},
        {LANG_CPP, {L"/* a", L" * b", L"int f() /* c */", L"{"}},
        {LANG_CPP, {L"// doc \\", L"continued", L"struct S : B", L"{"}},
        {LANG_CPP, {L"void f()", L"#ifdef X", L"{"}},
        {LANG_CPP, {L"class C : public B", L"#if A", L"    , public D", L"#endif", L"{"}},
        {LANG_CPP, {L"x */ int f()", L"{"}},
        {LANG_CPP, {L"int a; */", L"", L"void g() { /* c */ {"}},
        {LANG_CPP, {L"#define X(a) \\", L"void h(a)", L"{"}},
        {LANG_CPP, {L"template <class T>", L"T max(T a, T b) {"}},
        {LANG_CPP, {L"A::A(int a)", L"    : m_a(a) // init {", L"{"}},
        // No code line in the walk: the declaration is the directive alone.
        {LANG_CPP, {L"#ifdef X", L"{"}},
        {LANG_CPP, {L"/* x", L"int f(int a) */ int g(int b)", L"{"}},
        {LANG_CPP, {L"#if A", L"void f()", L"#else", L"void f(int)", L"#endif", L"{"}},
        // The directive's tokens are part of the declaration, not of the walk's.
        {LANG_CPP, {L"void f(int a)", L"#define LOOP while (1)", L"{"}},
        {LANG_CSHARP, {L"/// doc", L"[Serializable]", L"class C {"}},
        {LANG_JAVA, {L"", L"@Override", L"void f() {"}},
        {LANG_CSS, {L"/* rule */", L"", L"a.b {"}},
        {LANG_JAVASCRIPT, {L"", L"function f(a)", L"{"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dyvex::WideToUtf8(c.lines.back()));
        std::vector<CLineInfo> buffer(c.lines.size());
        for (std::size_t i = 0; i < buffer.size(); ++i)
            buffer[i].SetText(c.lines[i].c_str(), static_cast<int>(c.lines[i].size()));
        auto parser = CreateCodeParser(FindLanguageRecord(c.language), buffer, 0, static_cast<int>(buffer.size()) - 1,
                                       TCodeParseOptions{});
        const int braceLine = static_cast<int>(c.lines.size()) - 1;
        const CPoint brace(static_cast<int>(c.lines.back().rfind(L'{')), braceLine);
        CPoint range(0, -1);
        std::vector<CString> texts;
        CHeaderLineTokens lexed;
        parser->CollectHeaderLines(range, brace, texts, lexed);

        CCodeDomain fromWalk(range, CPoint(1, braceLine + 5), 0, c.language);
        fromWalk.SetStartPosition(brace, false);
        fromWalk.RebuildHeaderAndName(texts, &lexed);
        CCodeDomain afresh(range, CPoint(1, braceLine + 5), 0, c.language);
        afresh.SetStartPosition(brace, false);
        afresh.RebuildHeaderAndName(texts);
        EXPECT_EQ(fromWalk.GetHeaderLineCount(), afresh.GetHeaderLineCount());
        EXPECT_EQ(fromWalk.GetKind(), afresh.GetKind());
        EXPECT_EQ(fromWalk.GetSyntaxKind(), afresh.GetSyntaxKind());
        EXPECT_EQ(dyvex::WideToUtf8(fromWalk.GetName().StdString()), dyvex::WideToUtf8(afresh.GetName().StdString()));
    }
}
