// Helpers for the code-parser tests: a buffer's lines from a text, and a tree of
// sections written out one line per object so a test can compare it whole.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "parse/CodeDomain.h"
#include "parse/CodeParser.h"
#include "parse/FakeLanguageLookup.h"
#include "parse/LexerTestSupport.h"
#include "parse/TestFiles.h"

// The lines of a buffer; the last has no line end unless finalLineEnd.
inline std::vector<CLineInfo> MakeLines(const std::vector<std::wstring>& texts, bool finalLineEnd = true)
{
    std::vector<CLineInfo> lines(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        lines[i].SetText(texts[i].c_str(), static_cast<int>(texts[i].size()));
    if (!finalLineEnd && !lines.empty())
        lines.back().m_dwFlags |= kLineNoLineEnd;
    return lines;
}

inline std::vector<std::wstring> SplitLines(const std::wstring& text)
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
inline std::string Describe(const TCodeObjectVector& objects)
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

// The first fault of the tree's shape, empty when there is none: a line may
// belong to one section of a level only, in order, and a child lies inside its
// parent's body.
inline std::string ShapeFault(const TCodeObjectVector& top, int lineCount)
{
    struct TLevel {
        const TCodeObjectVector* objects;
        int first;
        int last;
    };
    std::vector<TLevel> pending{{&top, 0, lineCount - 1}};
    while (!pending.empty()) {
        const TLevel level = pending.back();
        pending.pop_back();
        int previousEnd = level.first - 1;
        for (const CCodeObject* object : *level.objects) {
            const int start = object->GetStartPosition(true).y;
            const int end = object->GetEndPosition(true).y;
            const std::string where = dyvex::WideToUtf8(object->GetName().StdString());
            if (start > end)
                return "reversed range: " + where;
            if (start <= previousEnd)
                return "overlaps the section before it: " + where;
            if (start < level.first || end > level.last)
                return "outside its parent: " + where;
            previousEnd = end;
            if (object->HasChildren()) {
                const CPoint bodyStart = object->GetStartPosition(false);
                const CPoint bodyEnd = object->GetEndPosition(false);
                if (bodyStart.y < start || bodyEnd.y > end)
                    return "body outside the section: " + where;
                pending.push_back({&object->GetChildren(), bodyStart.y, bodyEnd.y});
            }
        }
    }
    return "";
}

// Parses over the language settings the program ships, one buffer at a time, each
// tree checked for its shape.
class CCodeParseFixture : public ::testing::Test {
protected:
    CCodeParseFixture() { EXPECT_TRUE(m_lookup.Load(SourceDataPath("data/language/setting.txt"))); }
    ~CCodeParseFixture() override { Clear(); }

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
        // Whatever the input, the tree keeps its shape.
        EXPECT_EQ(ShapeFault(m_tree, static_cast<int>(m_lines.size())), "");
        return Describe(m_tree);
    }

    CFakeLanguageLookup m_lookup;
    std::vector<CLineInfo> m_lines;
    TCodeObjectVector m_tree;
};
