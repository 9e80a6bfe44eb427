// What a section asks of the code parser that made it when it takes in its header
// lines: the code parser walks up from the section's opening brace and gives the
// texts of the lines it takes.
#pragma once

#include <vector>

#include "parse/Token.h"
#include "platform/base/Geometry.h"
#include "platform/base/String.h"

class CCodeObject;
class CGrammarParser;

// The tokens a header walk lexed of the lines it gave, for the comment header and the
// name to take instead of lexing those lines again. A line has them when the walk read
// it from the normal line state; they are what the lexer made of it, before any
// filtering, in the walk's entry order (0 the body start line).
class CHeaderLineTokens {
public:
    void Clear()
    {
        m_tokens.clear();
        m_lines.clear();
        m_code.clear();
        m_pGrammar = nullptr;
    }
    // The grammar parser the walk ran last, over all its code tokens: a declaration of
    // the same tokens has its kind and names. It lives until the thread's next walk.
    void SetGrammar(const CGrammarParser* grammar) { m_pGrammar = grammar; }
    const CGrammarParser* GetGrammar() const { return m_pGrammar; }
    std::size_t CodeCount() const { return m_code.size(); }
    // The next entry's tokens; none for an entry the walk did not read from the normal
    // state.
    void Add(const TTokenList* tokens)
    {
        TLine line;
        if (tokens) {
            line.first = static_cast<int>(m_tokens.size());
            line.count = static_cast<int>(tokens->size());
            m_tokens.insert(m_tokens.end(), tokens->begin(), tokens->end());
        }
        m_lines.push_back(line);
    }
    std::size_t Count() const { return m_lines.size(); }
    // Keeps the first count entries.
    void Truncate(std::size_t count)
    {
        if (count >= m_lines.size())
            return;
        std::size_t tokens = m_tokens.size();
        for (std::size_t entry = m_lines.size(); entry-- > count;)
            if (m_lines[entry].first >= 0)
                tokens = static_cast<std::size_t>(m_lines[entry].first);
        m_tokens.erase(m_tokens.begin() + static_cast<std::ptrdiff_t>(tokens), m_tokens.end());
        m_lines.resize(count);
    }
    // The code tokens the walk kept of the last entry added (blanks and comments out,
    // cut at a "{"), with their texts: count of them, at the front of the list of the
    // walk's code tokens so far, which is in text order.
    void SetCodeCount(int count)
    {
        if (!m_lines.empty())
            m_lines.back().codeCount = count;
    }
    // Swaps in the walk's code tokens of the taken entries, in text order, once the
    // walk is done: the entries' places in it follow from their counts.
    void SwapCode(TTokenList& code)
    {
        m_code.swap(code);
        int place = static_cast<int>(m_code.size());
        for (TLine& line : m_lines) {
            place -= line.codeCount;
            line.codePlace = place;
        }
    }
    // Whether the entry's code tokens are the same tokens, type and place, as the first
    // count of the list: the same characters of the same line.
    bool MatchesCode(std::size_t entry, const TTokenList& tokens, std::size_t count) const
    {
        if (entry >= m_lines.size())
            return false;
        const TLine& line = m_lines[entry];
        if (static_cast<std::size_t>(line.codeCount) != count || line.codePlace < 0 ||
            static_cast<std::size_t>(line.codePlace) + count > m_code.size() || count > tokens.size())
            return false;
        const TToken* code = m_code.data() + line.codePlace;
        for (std::size_t i = 0; i < count; ++i)
            if (code[i].type != tokens[i].type || code[i].start != tokens[i].start || code[i].end != tokens[i].end)
                return false;
        return true;
    }
    // Moves the texts of the entry's code tokens into the first count of the list,
    // which MatchesCode found the same.
    void TakeCodeTexts(std::size_t entry, TTokenList& tokens, std::size_t count)
    {
        TToken* code = m_code.data() + m_lines[entry].codePlace;
        for (std::size_t i = 0; i < count; ++i)
            tokens[i].text = std::move(code[i].text);
    }
    bool Has(std::size_t entry) const { return entry < m_lines.size() && m_lines[entry].first >= 0; }
    // Replaces the list with the entry's tokens; false, with the list untouched, when
    // the entry has none.
    bool CopyTo(std::size_t entry, TTokenList& tokens) const
    {
        if (!Has(entry))
            return false;
        const auto from = m_tokens.begin() + m_lines[entry].first;
        tokens.assign(from, from + m_lines[entry].count);
        return true;
    }

private:
    struct TLine {
        int first = -1;
        int count = 0;
        int codeCount = 0;
        int codePlace = -1;
    };
    TTokenList m_tokens;
    std::vector<TLine> m_lines;
    TTokenList m_code;
    const CGrammarParser* m_pGrammar = nullptr;
};

class IHeaderLineCollector {
public:
    virtual ~IHeaderLineCollector() = default;
    // range: the end of the previous sibling (or the parent's body start) on entry,
    // the section's new outer start on return. The texts come bottom-up: entry 0 is
    // the body start line, the last entry the new outer start line.
    virtual void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts) = 0;
    // The same, giving the tokens it lexed of each line where it has them (cleared
    // first): a collector that lexes nothing gives none.
    virtual void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts,
                                    CHeaderLineTokens& lexed)
    {
        lexed.Clear();
        CollectHeaderLines(range, bodyStart, texts);
    }
    // Whether the block of the next sibling belongs to the finished section, with
    // nothing but more of its declaration between them: the body of a constructor
    // whose member initialiser list holds a braced initialiser.
    virtual bool ContinuesInto(const CCodeObject& section, const CCodeObject& next) { return false; }
};
