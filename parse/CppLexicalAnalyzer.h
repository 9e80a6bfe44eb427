// The lexer of C and C++, and the base of the C#, Java, JavaScript, PHP and HTML
// lexers: "//" and "/*" comments over several lines, strings continued with a
// backslash, preprocessor words, keywords from the language settings, braces as
// tokens of their own, and the classification of whole lines.
#pragma once

#include "parse/LexicalAnalyzer.h"

class CCppLexicalAnalyzer : public CLexicalAnalyzer {
public:
    using CLexicalAnalyzer::CLexicalAnalyzer;

    TLanguageId GetLanguageId() const override { return LANG_CPP; }
    void Tokenize() override;
    bool AdoptTokens() override;
    TLineClass ClassifyLine(bool checkControlKeyword) override;
    bool HasCommentEndBeforeSlash() override;
    bool HasSameControlKeyword(const CLexicalAnalyzer& other) override;

    // 3 when the statement is left open at the line end, else 0.
    virtual TLineClass ClassifyLineEnd();

    // Whether the line held "#include" (nothing after it on the line is a brace).
    bool IsAfterInclude() const { return m_bAfterInclude; }
    // Whether the line was taken as the continuation of a comment or string.
    bool IsContinuedLine() const { return m_bContinuedLine; }
    // A keyword of class 4, 5 or 6, or "return". Reads the token's text, so it is
    // false for every token when text is not kept.
    bool IsControlKeywordToken(const TToken& token);
    // Tokenizes the line from the index on and appends those tokens.
    void TokenizeRest(int index) override;

protected:
    // The first code token that is a control keyword (when asked for) or a
    // preprocessor word decides the line; else it is code.
    TLineClass ClassifyByKeywords(const TTokenList& tokens, bool checkControlKeyword);

    void ScanToken(int& pos, TToken& token) override;
    void PostProcessToken(std::wstring_view chars, TToken& token) override;
    void ScanWord(int& pos, TToken& token) override;

    void ScanSlash(int& pos, TToken& token) { ScanSlashComment(pos, token); }
    void ScanStar(int& pos, TToken& token) { ScanCommentEndStar(pos, token); }
    void ScanBackslash(int& pos, TToken& token) { ScanLineBackslash(pos, token); }
    void ScanPreprocessorWord(int& pos, TToken& token);
    // The C-family dispatch, with "." as a member-access dot (Java, C#).
    void ScanTokenWithMemberDot(int& pos, TToken& token);

    // A line whose start state is not 0.
    virtual void TokenizeContinuedLine();
    // The state for the next line, after a line that started in state 0.
    virtual void UpdateLineState();

    // The first token that is neither comment nor blank; null when none.
    const TToken* FirstCodeToken() const;
    const TToken* LastCodeToken() const;

    bool m_bContinuedLine = false;
    bool m_bAfterInclude = false;
};

// What the C/C++ lexer gives a line that starts in the normal state, for a reader of
// its braces alone: the brace tokens (type and place, no text), in order, and the
// state for the next line, as Tokenize gives them, without making a token of anything
// else. False, with the list and the state to be disregarded, for a line holding a
// "#", whose directive the lexer reads.
bool ScanCppLineBraces(LPCWSTR text, TTokenList& braces, TLexLineState& state);
