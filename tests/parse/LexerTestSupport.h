// Running a lexer over one line or a run of lines and writing its tokens as text,
// so that token tables read as what the line was cut into.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parse/LexerFactory.h"
#include "platform/base/CodePage.h"

struct TLexResult {
    std::string tokens; // "type'text'" per token, separated by blanks
    TLexLineState state = 0;
    TLineClass lineClass = 0;
};

// Each token as its type and the characters it covers.
inline std::string DescribeTokens(const TTokenList& tokens, const std::wstring& line)
{
    std::string out;
    for (const TToken& t : tokens) {
        if (!out.empty())
            out += ' ';
        const std::wstring chars = t.start >= 0 && t.end <= static_cast<int>(line.size()) && t.start <= t.end
                                       ? line.substr(t.start, t.end - t.start)
                                       : std::wstring(L"<out of line>");
        out += std::to_string(t.type) + "'" + dyvex::WideToUtf8(chars) + "'";
    }
    return out;
}

// The tokens of a line cover it from its start without gaps or overlaps, and a kept
// text is the characters it covers.
inline void ExpectWellFormed(const TTokenList& tokens, const std::wstring& line, bool keepText)
{
    int at = 0;
    for (const TToken& t : tokens) {
        EXPECT_EQ(t.start, at) << dyvex::WideToUtf8(line);
        EXPECT_GE(t.end, t.start);
        EXPECT_EQ(t.value, 0);
        if (keepText && t.start >= 0 && t.end <= static_cast<int>(line.size()) && t.end >= t.start) {
            EXPECT_EQ(t.text.StdString(), line.substr(t.start, t.end - t.start));
        } else if (!keepText) {
            EXPECT_TRUE(t.text.IsEmpty());
        }
        at = t.end;
    }
    if (!tokens.empty()) {
        EXPECT_EQ(at, static_cast<int>(line.size())) << dyvex::WideToUtf8(line);
    }
}

inline TLexResult Lex(TLanguageId language, const std::wstring& line, TLexLineState state = 0, bool reverse = false,
                      bool keepText = true, bool checkControlKeyword = true)
{
    TTokenList tokens;
    TLexResult result;
    result.state = state;
    auto analyzer = CreateLexicalAnalyzer(language, line.c_str(), &tokens, &result.state, keepText, reverse, 4096, true);
    analyzer->Tokenize();
    result.lineClass = analyzer->ClassifyLine(checkControlKeyword);
    result.tokens = DescribeTokens(tokens, line);
    // Lines lexed upwards in a continued state may hold no token at all.
    if (!tokens.empty())
        ExpectWellFormed(tokens, line, keepText);
    return result;
}

// One row of a multi-line table: the line, then what it gives with the state the
// previous row left.
struct TLexRow {
    const wchar_t* line;
    const char* tokens;
    TLexLineState stateAfter;
    TLineClass lineClass;
};

// Lexes the rows in order (or from the last upwards), carrying the line state.
inline void ExpectLines(TLanguageId language, const std::vector<TLexRow>& rows, bool reverse = false,
                        TLexLineState start = 0)
{
    TLexLineState state = start;
    const int n = static_cast<int>(rows.size());
    for (int k = 0; k < n; ++k) {
        const TLexRow& row = rows[reverse ? n - 1 - k : k];
        SCOPED_TRACE(dyvex::WideToUtf8(row.line));
        const TLexResult r = Lex(language, row.line, state, reverse);
        EXPECT_EQ(r.tokens, row.tokens);
        EXPECT_EQ(r.state, row.stateAfter);
        EXPECT_EQ(r.lineClass, row.lineClass);
        state = r.state;
    }
}

// Lexes each row on its own from state 0; the row's state is the one it leaves.
inline void ExpectEachLine(TLanguageId language, const std::vector<TLexRow>& rows)
{
    for (const TLexRow& row : rows) {
        SCOPED_TRACE(dyvex::WideToUtf8(row.line));
        const TLexResult r = Lex(language, row.line);
        EXPECT_EQ(r.tokens, row.tokens);
        EXPECT_EQ(r.state, row.stateAfter);
        EXPECT_EQ(r.lineClass, row.lineClass);
    }
}
