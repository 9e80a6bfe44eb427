// The parse driver and the C-family code parsers: source lines become a tree of
// sections with their kinds, names and line ranges; the values the parse writes into
// the lines; and input that must give some tree without failing.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "parse/CodeDomain.h"
#include "parse/CodeParser.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"
#include "parse/TestFiles.h"

namespace {

// The lines of a buffer; the last has no line end unless finalLineEnd.
std::vector<CLineInfo> MakeLines(const std::vector<std::wstring>& texts, bool finalLineEnd = true)
{
    std::vector<CLineInfo> lines(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    if (!finalLineEnd && !lines.empty())
        lines.back().m_dwFlags |= kLineNoLineEnd;
    return lines;
}

std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> out;
    std::wstring line;
    for (wchar_t ch : text) {
        if (ch == L'\n') {
            out.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

// One line per object, indented by depth: "kind/syntax first-last name", with the
// comment header's lines as "+n".
std::string Describe(const TCodeObjectVector& objects)
{
    std::ostringstream out;
    std::function<void(const CCodeObject*, int)> walk = [&](const CCodeObject* object, int level) {
        out << std::string(static_cast<std::size_t>(level) * 2, ' ') << object->GetKind() << "/"
            << object->GetSyntaxKind() << " " << object->GetStartPosition(true).y << "-"
            << object->GetEndPosition(true).y;
        if (const auto* section = dynamic_cast<const CCodeDomain*>(object); section && section->GetHeader())
            out << " +" << section->GetHeaderLineCount();
        out << " " << dyvex::WideToUtf8(object->GetName().StdString()) << "\n";
        for (const CCodeObject* child : object->GetChildren())
            walk(child, level + 1);
    };
    for (const CCodeObject* object : objects)
        walk(object, 0);
    return out.str();
}

class CodeParserTest : public ::testing::Test {
protected:
    CodeParserTest() { EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt"))); }
    ~CodeParserTest() override { Clear(); }

    void Clear()
    {
        for (CCodeObject* object : m_tree)
            delete object;
        m_tree.clear();
    }

    std::string Parse(TLanguageId language, const std::wstring& text, TCodeParseOptions options = {},
                      bool finalLineEnd = true)
    {
        m_lines = MakeLines(SplitLines(text), finalLineEnd);
        return ParseLines(language, options);
    }
    std::string ParseLines(TLanguageId language, TCodeParseOptions options = {})
    {
        Clear();
        auto parser = CreateCodeParser(m_lookup.FindFileType(language), m_lines, 0,
                                       static_cast<int>(m_lines.size()) - 1, options);
        EXPECT_TRUE(parser->Parse(m_tree, LS_NORMAL));
        return Describe(m_tree);
    }

    CFakeLanguageLookup m_lookup;
    std::vector<CLineInfo> m_lines;
    TCodeObjectVector m_tree;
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
