// Grammar parsers: they look at the code tokens of one declaration (the lines above
// a section's opening brace, joined) and tell what it declares, which tokens name it
// and, for a function, which are its parameter list. A second operation splits the
// stored name of a finished section into a scope and a name for display.
//
// A grammar parser is made for one token list, parsed once, read and deleted; the
// list is the caller's, must outlive the parser and is never changed by it.
#pragma once

#include <cstddef>
#include <memory>

#include "parse/CodeObject.h"
#include "parse/Token.h"

// The scope of an object without a named scope, and the scope separator.
inline constexpr const wchar_t* GLOBAL_SCOPE_NAME = L"Global Scope";
inline constexpr const wchar_t* SCOPE_SEPARATOR = L"::";

class CGrammarParser {
public:
    explicit CGrammarParser(const TTokenList* tokens);
    virtual ~CGrammarParser() = default;
    CGrammarParser(const CGrammarParser&) = delete;
    CGrammarParser& operator=(const CGrammarParser&) = delete;

    // Runs once; afterwards the syntax kind and the texts hold the result.
    virtual void Parse() = 0;
    // Splits a finished section's name (built by BuildName) into scope and name. This
    // version gives "Global Scope" and the object's name.
    virtual void GetScopeAndName(const CCodeObject& object, CString& scope, CString& name, bool withParameters,
                                 bool withParentScope) const;
    // The language of the most derived class.
    virtual TLanguageId GetLanguageId() const { return LANG_NONE; }

    // The name text, then the parameter text, then a blank and the template text,
    // then a blank and the fourth text, each only when asked for.
    CString& BuildName(CString& out, bool withTemplate, bool withParameters, bool withFourth) const;

    // Asked before Parse for the syntax kind alone: the name and parameter texts are
    // then left empty, as a caller that only classifies never reads them.
    void SetKindOnly(bool kindOnly) { m_bKindOnly = kindOnly; }

    TSyntaxKind GetSyntaxKind() const { return m_syntaxKind; }
    const CString& GetNameText() const { return m_strName; }
    const CString& GetParameterText() const { return m_strParameters; }
    const CString& GetTemplateText() const { return m_strTemplate; }
    const CString& GetFourthText() const { return m_strFourth; }
    int GetNameStart() const { return m_nameStart; }
    int GetNameEnd() const { return m_nameEnd; }
    int GetBracketStart() const { return m_bracketStart; }
    int GetBracketEnd() const { return m_bracketEnd; }

protected:
    int TokenCount() const { return static_cast<int>(m_pTokens->size()); }
    const TToken& TokenAt(int index) const { return (*m_pTokens)[static_cast<std::size_t>(index)]; }
    bool IsInList(int index) const { return index >= 0 && index < TokenCount(); }
    // Whether token index has the type and text (any type for type -1).
    bool IsToken(int index, TTokenType type, LPCWSTR text) const;
    // The name part of a stored function name: the text from start on, its leading
    // blanks left out and, unless the parameters are wanted, cut before the first (or
    // with lastParen the last) "(" and the blanks before it.
    static CString NameFrom(const std::wstring& text, std::size_t start, bool withParameters, bool lastParen);

    TSyntaxKind m_syntaxKind = SK_NONE;
    CString m_strName;
    CString m_strParameters;
    CString m_strTemplate;
    CString m_strFourth; // no grammar fills it
    const TTokenList* m_pTokens;
    int m_firstToken = 0;
    int m_endToken = 0;
    int m_nameStart = -1;
    int m_nameEnd = -1;
    int m_bracketStart = -1;
    int m_bracketEnd = -1;
    bool m_bKindOnly = false;
};

// The first complete top-level "(" ... ")" group among tokens [from, to): opening is
// the "(", afterClosing the index after its ")". False when a ")" closes nothing or
// the range ends inside a group (depth then holds the open depth); the outputs stay
// untouched when to is not above 0.
bool FindParenGroup(const TTokenList& tokens, int from, int to, int& opening, int& afterClosing, int& depth);

// The grammar parser of the language over the token list; null for a language
// without one (PHP, HTML, plain text).
std::unique_ptr<CGrammarParser> CreateGrammarParser(TLanguageId languageId, const TTokenList* tokens);

// Room for one grammar parser of any language, made in place: a caller that parses a
// declaration per section, or per line of a header walk, allocates none. Making a new
// parser destroys the one before; the slot destroys its last on its way out.
class CGrammarSlot {
public:
    CGrammarSlot() = default;
    ~CGrammarSlot() { Reset(); }
    CGrammarSlot(const CGrammarSlot&) = delete;
    CGrammarSlot& operator=(const CGrammarSlot&) = delete;

    // As CreateGrammarParser; the parser lives until the next Create or Reset.
    CGrammarParser* Create(TLanguageId languageId, const TTokenList* tokens);
    void Reset();

    // Large and aligned enough for every grammar class (checked where they are made).
    static constexpr std::size_t STORAGE_SIZE = 512;

private:
    alignas(std::max_align_t) unsigned char m_storage[STORAGE_SIZE];
    CGrammarParser* m_pParser = nullptr;
};
// The language of the parser's most derived class; 0 for null.
TLanguageId GetGrammarParserLanguage(const CGrammarParser* parser);
