/*
 * Answers per-line questions from a text buffer with a range check in front of each, so an index
 * below zero or past the last line yields a neutral value instead of reaching the buffer. The
 * mark, flag and brace getters share that check through Info. The row mapper passes its questions
 * to the pair, or answers -1 without one.
 */
#include "diff/TextBufferLineSource.h"

#include "diff/ObjectPair.h"

LPCWSTR CTextBufferLineSource::GetLineText(int line) const
{
    if (line < 0 || line >= m_Buffer.GetTextLineCount(true))
        return L"";
    LPCWSTR text = m_Buffer.GetLineText(line);
    return text ? text : L"";
}

// A bad index also sets length to 0, so the caller never reads a stale count.
LPCWSTR CTextBufferLineSource::GetLineTextAndLength(int line, int& length) const
{
    if (line < 0 || line >= m_Buffer.GetTextLineCount(true)) {
        length = 0;
        return L"";
    }
    const CLineInfo& info = m_Buffer.GetLineInfo(line);
    length = info.GetLength();
    return info.GetText();
}

int CTextBufferLineSource::GetLineLength(int line) const
{
    return line < 0 || line >= m_Buffer.GetTextLineCount(true) ? 0 : m_Buffer.GetLineLength(line);
}

CObjectPair* CTextBufferLineSource::GetLineOwner(int line) const
{
    return line < 0 || line >= m_Buffer.GetTextLineCount(true) ? nullptr : m_Buffer.GetLineOwner(line);
}

int CPairRowMapper::RowToLine(CObjectPair* pair, int side, int row)
{
    return pair ? pair->RowToLine(side, row) : -1;
}

int CPairRowMapper::LineToRow(CObjectPair* pair, int side, int line)
{
    return pair ? pair->LineToRow(side, line) : -1;
}

const CLineInfo* CTextBufferLineSource::Info(int line) const
{
    return line < 0 || line >= m_Buffer.GetTextLineCount(true) ? nullptr : &m_Buffer.GetLineInfo(line);
}

int CTextBufferLineSource::GetLineClass(int line) const
{
    const CLineInfo* info = Info(line);
    return info ? info->m_nLineMark : 0;
}

DWORD CTextBufferLineSource::GetLineFlags(int line) const
{
    const CLineInfo* info = Info(line);
    return info ? info->m_dwFlags : 0;
}

// No answer is -1, because 0 is a valid line index.
int CTextBufferLineSource::GetMatchingBraceLine(int line) const
{
    const CLineInfo* info = Info(line);
    return info ? info->m_nMatchingBraceLine : -1;
}
