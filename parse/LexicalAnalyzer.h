// The lexical analyzer base: turns one line of text into tokens. It is also the
// lexer for plain text, and the base of every language lexer.
//
// An analyzer is made for one line: the caller creates it over the line, calls
// Tokenize once, may then filter, classify or cut the token list, reads the list and
// the line state, and deletes the analyzer. It keeps no state of its own beyond
// that line, and analyzers share nothing with each other, so any number of them may
// run on any threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "parse/LanguageRecord.h"
#include "parse/Token.h"

// Flags of FilterTokens, and the bits of its result.
typedef int TTokenFilter;
enum : TTokenFilter {
    TF_BLANKS = 1,    // limit runs of blank tokens / blank tokens were seen
    TF_COMMENTS = 2,  // remove comment tokens / comments were removed
    TF_STRINGS = 4,   // remove string tokens / strings were removed
    TF_NUMBERS = 8,   // remove number tokens / numbers were removed
    TF_ATTRIBUTE = 16, // result only: the line was a C# attribute and was removed
};

// Gives each token of a list lexed without its text the characters it stands for in
// the line (of the given length) it was lexed from. A lexer that keeps no text makes
// no string per token; a caller that needs the words of only a few lines fills those.
void FillTokenTexts(LPCWSTR text, int length, TTokenList& tokens);
// Whether the language's line classes and filters read token text (the annotation
// and attribute lines of Java and C#): its lexers must keep text wherever a line is
// classified or filtered, or those lines read as code.
bool ClassifiesByTokenText(TLanguageId languageId);

class CLexicalAnalyzer {
public:
    // The text is the caller's NUL-terminated line, not copied: it must outlive the
    // analyzer. Tokens are appended to the caller's list; the line state is read at
    // the start and written for the next line. The minimum buffer length is taken for
    // compatibility with callers that size buffers: every line is tokenized whole,
    // whatever its length.
    CLexicalAnalyzer(LPCWSTR text, TTokenList* tokens, TLexLineState* lineState, bool keepText, bool reverse,
                     int minBufferLength);
    virtual ~CLexicalAnalyzer();
    CLexicalAnalyzer(const CLexicalAnalyzer&) = delete;
    CLexicalAnalyzer& operator=(const CLexicalAnalyzer&) = delete;

    virtual void Tokenize();
    // Takes the tokens already in the list for what Tokenize makes of the line from
    // the normal state, as an analyzer of the same language and settings over the
    // same text made them (read forwards or backwards: from the normal state both
    // give the same tokens); the line state and what the line's classification reads
    // become what Tokenize leaves. False, with the tokens untouched, where that cannot
    // be had without lexing: the line starts in another state, or the lexer keeps
    // more of a line than its tokens.
    virtual bool AdoptTokens() { return false; }
    // How many tokens the analyzers of the calling thread have produced so far: the
    // work a parse did, for telling a parse that reads its input once from one that
    // reads it again for every section.
    static std::uint64_t TokensLexedOnThisThread();
    virtual TTokenFilter FilterTokens(TTokenFilter flags, int blankRunLimit);
    virtual TLineClass ClassifyLine(bool checkControlKeyword);
    virtual bool HasCommentEndBeforeSlash();
    virtual bool HasSameControlKeyword(const CLexicalAnalyzer& other);
    // The language of the most derived class; 0 for the plain lexer.
    virtual TLanguageId GetLanguageId() const { return LANG_NONE; }

    CString GetControlKeyword() const { return m_strControlKeyword; }
    // Off, words are not looked up in the keyword map: they stay words. For a reader
    // of braces, comments and strings alone, which has no use for the keyword type.
    // The analyzer that goes on after a comment closing on the line looks them up.
    void SetKeywordLookup(bool lookUp) { m_bKeywordLookup = lookUp; }
    bool IsKeywordLookup() const { return m_bKeywordLookup; }
    // Drops the tokens of a type; with cut, that token and every one after it.
    void RemoveTokensOfType(TTokenType type, bool cut);

    LPCWSTR GetText() const { return m_pszText; }
    int GetTextLength() const { return m_nLength; }
    const TTokenList& GetTokens() const { return *m_pTokens; }
    bool IsKeepText() const { return m_bKeepText; }
    bool IsReverse() const { return m_bReverse; }

protected:
    // Scanners: each starts at the position, fills the token's type, start and
    // (exclusive) end, and leaves the position just past the token. None reads past
    // the end of the text.
    virtual void ScanToken(int& pos, TToken& token);
    // Sees the characters of every token, whether or not their text is kept.
    virtual void PostProcessToken(std::wstring_view chars, TToken& token);
    virtual void ScanWord(int& pos, TToken& token);

    void ScanSingleChar(int& pos, TToken& token, TTokenType type);
    void ScanSemicolons(int& pos, TToken& token);
    void ScanColons(int& pos, TToken& token);
    void ScanString(int& pos, TToken& token);
    void ScanOperators(int& pos, TToken& token, bool stopBeforeCommentMarks);
    void ScanNumber(int& pos, TToken& token);
    void ScanBlanks(int& pos, TToken& token);
    // The plain word shape: word characters, digits, "_", "~" and "!".
    void ScanPlainWord(int& pos, TToken& token);
    // The single-character fall-back: comma 22, opening bracket 17, closing 18, else 0.
    void ScanOtherChar(int& pos, TToken& token);
    // The scanner chosen by the character's class, once the language's own marks are
    // handled: blanks, a word, a number, operators, or the single-character fall-back.
    void ScanByCharClass(int& pos, TToken& token, bool stopBeforeCommentMarks);
    // A "{" or "}" bracket token becomes an opening or closing brace.
    static void MarkCurlyBrace(std::wstring_view chars, TToken& token)
    {
        if (chars.size() != 1)
            return;
        if (token.type == TT_OPEN_BRACKET && chars[0] == L'{')
            token.type = TT_OPEN_BRACE;
        else if (token.type == TT_CLOSE_BRACKET && chars[0] == L'}')
            token.type = TT_CLOSE_BRACE;
    }

    // The token loop: clears the list and the control keyword, then scans the line.
    void RunTokenLoop();

    // The comment and continuation rules that the C family and CSS share.
    // "//" to the line end (a final backslash left out), "/*" to its "*/" or the line
    // end, or a "/" alone.
    void ScanSlashComment(int& pos, TToken& token);
    // "*/" ends a comment begun on an earlier line: the tokens before it give way to
    // one comment-end token from the line start. Any other "*" stands alone.
    void ScanCommentEndStar(int& pos, TToken& token);
    // A backslash; a line continuation when it is the line's last character.
    void ScanLineBackslash(int& pos, TToken& token);
    // The state for the next line after a line that started in state 0.
    void UpdateCommentLineState();
    // A line that starts inside a comment or string of the line before; sets
    // continuedLine when the line is taken as such.
    void TokenizeContinuedComment(bool& continuedLine);
    // Tokenizes the line from the index on with a fresh analyzer of the same language
    // (reading forwards, sharing the line state) and appends its tokens at their
    // places in the whole line. Gives that analyzer back, or null.
    std::unique_ptr<CLexicalAnalyzer> TokenizeRestOfLine(int index);
    // What a continued line calls for the part after the comment or string it closes.
    virtual void TokenizeRest(int index) { TokenizeRestOfLine(index); }
    // 3 when the line's last token that is neither comment nor blank leaves a
    // statement open (word, keyword, operator, colon, "::", opening bracket, comma).
    TLineClass ClassifyOpenLineEnd() const;
    // Reads the tokens back from the line's end over comments and blanks: a semicolon
    // there ends a statement, and a line of nothing else is a comment or a blank line.
    // LC_CODE when the line needs a closer look.
    static TLineClass ClassifyByLineEnd(const TTokenList& tokens);

    wchar_t CharAt(int i) const { return i >= 0 && i < m_nLength ? m_pszText[i] : L'\0'; }
    std::wstring_view Chars(int start, int end) const
    {
        return std::wstring_view(m_pszText + start, static_cast<std::size_t>(end - start));
    }
    // A token over [start, end) of the line, with its text when text is kept.
    TToken MakeToken(TTokenType type, int start, int end) const;
    void AppendToken(TToken token);
    TTokenList& Tokens() { return *m_pTokens; }

    TLexLineState GetLineState() const { return *m_pLineState; }
    void SetLineState(TLexLineState state) { *m_pLineState = state; }
    TLexLineState* GetLineStateVariable() const { return m_pLineState; }

    // The language record of this analyzer's language, looked up once.
    const TLanguageRecord* GetRecord();
    bool IsKeyword(std::wstring_view word);
    int GetKeywordClass(std::wstring_view word);

    CString m_strControlKeyword;

private:
    LPCWSTR m_pszText;
    int m_nLength = 0;
    TTokenList* m_pTokens;
    TLexLineState* m_pLineState;
    bool m_bKeepText;
    bool m_bReverse;
    TTokenList m_ownTokens;       // when the caller gives no list
    TLexLineState m_ownLineState = LS_NORMAL;
    const TLanguageRecord* m_pRecord = nullptr;
    bool m_bRecordLooked = false;
    bool m_bKeywordLookup = true;
};
