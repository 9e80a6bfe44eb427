/*
 * Cuts a held text into tokens at delimiter characters, up to the first NUL. NextToken and forward
 * PeekChar share one position, and ReadQuoted consumes tokens through NextToken. The state tells
 * whether the end was reached.
 */
#include "parse/LineScanner.h"

std::size_t CLineScanner::TextEnd() const
{
    const std::size_t nul = m_text.find(L'\0');
    return nul == std::wstring::npos ? m_text.size() : nul;
}

void CLineScanner::SetText(const std::wstring& text)
{
    m_text = text;
    Rewind();
}

void CLineScanner::Clear()
{
    m_text.clear();
    m_pos = 0;
    m_state = STATE_NO_TEXT;
}

void CLineScanner::Rewind()
{
    m_pos = 0;
    m_state = STATE_MORE;
}

void CLineScanner::AppendText(const std::wstring& text)
{
    // Whatever followed a NUL is no longer text.
    m_text.resize(TextEnd());
    // The position stays, so scanning goes on into the added text.
    m_text += text;
    m_state = STATE_MORE;
}

std::wstring CLineScanner::NextToken()
{
    if (m_state == STATE_END || m_state == STATE_NO_TEXT)
        return std::wstring();
    const std::size_t end = TextEnd();
    while (m_pos < end && IsDelimiter(m_text[m_pos]))
        ++m_pos;
    if (m_pos >= end) {
        m_state = STATE_END;
        return std::wstring();
    }
    const std::size_t start = m_pos;
    while (m_pos < end && !IsDelimiter(m_text[m_pos]))
        ++m_pos;
    // With "," as delimiter, "a,b" ends along with token "b"; "a,b," needs one more call, which
    // returns an empty string.
    m_state = m_pos >= end ? STATE_END : STATE_MORE;
    return m_text.substr(start, m_pos - start);
}

wchar_t CLineScanner::PeekChar(bool forward, bool skipBlanks)
{
    const std::size_t end = TextEnd();
    if (forward) {
        // Skipped characters are consumed; the character returned is not.
        while (m_pos < end && (IsDelimiter(m_text[m_pos]) || (skipBlanks && m_text[m_pos] == L' ')))
            ++m_pos;
        if (m_pos >= end) {
            m_state = STATE_END;
            return L' ';
        }
        return m_text[m_pos];
    }
    // Backwards, the position is neither used nor moved: this finds the whole text's last
    // non-delimiter.
    for (std::size_t i = end; i > 0; --i)
        if (!IsDelimiter(m_text[i - 1]))
            return m_text[i - 1];
    return 0;
}

void CLineScanner::ReadQuoted(std::wstring& out, wchar_t quote)
{
    bool open = false;
    for (;;) {
        std::wstring word = NextToken();
        if (word.empty())
            return;
        if (!open) {
            if (word[0] != quote)
                continue;
            open = true;
            word.erase(0, 1);
        }
        // A token that was only the opening quote is empty by now, and back() needs a character.
        if (!word.empty() && word.back() == quote) {
            word.pop_back();
            out += word;
            return;
        }
        out += word;
    }
}
