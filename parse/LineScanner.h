// The word scanner of the language settings reader: words are runs of characters
// other than blank, tab and line feed; a NUL ends the text.
#pragma once

#include <string>

class CLineScanner {
public:
    enum TState {
        STATE_MORE = 0,    // more text may follow
        STATE_NO_TEXT = 1, // nothing set yet
        STATE_END = 3,     // the end of the text was reached
    };

    CLineScanner() = default;

    // Takes a new text and starts scanning it from the start.
    void SetText(const std::wstring& text);
    // No text, position 0, state STATE_NO_TEXT.
    void Clear();
    // Back to the start of the text, state STATE_MORE.
    void Rewind();
    // Appends to the text; the position stays.
    void AppendText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }

    // The next word, empty at the end of the text.
    std::wstring NextToken();
    bool HasMore() const { return m_state == STATE_MORE; }
    int GetState() const { return m_state; }

    // Forward: moves over delimiters and blanks and gives the character there, or a
    // blank (state STATE_END) at the end. Backward: the last character of the text
    // that is not a delimiter, 0 for a text without one.
    wchar_t PeekChar(bool forward, bool skipBlanks);

    // The words from the first one starting with the quote character up to the one
    // that ends with it, joined without separators and without the two quotes,
    // appended to out. Without a closing quote the text runs to the end.
    void ReadQuoted(std::wstring& out, wchar_t quote);

private:
    static bool IsDelimiter(wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\n'; }
    std::size_t TextEnd() const;

    std::wstring m_text;
    std::size_t m_pos = 0;
    int m_state = STATE_NO_TEXT;
};
