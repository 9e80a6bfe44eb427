#include "text/LineInfo.h"

#include <algorithm>
#include <cwchar>

namespace {

int MeasuredLength(const wchar_t* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? static_cast<int>(std::wcslen(text)) : length;
}

} // namespace

void SpliceCharArray(std::unique_ptr<wchar_t[]>& array, int& size, int& capacity, int count, int position, int step)
{
    if (count == 0)
        return;
    const int newSize = size + count;
    if (count > 0 && newSize > capacity) {
        const int grow = step < 1 ? 64 : step;
        const int newCapacity = grow * (newSize / grow + 1);
        std::unique_ptr<wchar_t[]> grown(new wchar_t[static_cast<std::size_t>(newCapacity)]());
        if (array) {
            std::copy(array.get(), array.get() + position, grown.get());
            std::copy(array.get() + position, array.get() + size, grown.get() + position + count);
        }
        array = std::move(grown);
        capacity = newCapacity;
    } else if (count < 0) {
        const int removed = -count;
        wchar_t* data = array.get();
        std::copy(data + position + removed, data + size, data + position);
        std::fill(data + size - removed, data + size, L'\0');
    } else {
        wchar_t* data = array.get();
        std::copy_backward(data + position, data + size, data + size + count);
        std::fill(data + position, data + position + count, L'\0');
    }
    size = newSize;
}

void CText::Clear()
{
    Release();
    Forget();
}

void CText::SetText(const wchar_t* text, int length)
{
    const int n = MeasuredLength(text, length);
    wchar_t* chars = new wchar_t[static_cast<std::size_t>(n) + 1];
    if (n > 0)
        std::copy(text, text + n, chars);
    chars[n] = 0;
    Release(); // after the copy: the text may be this line's own
    m_text = chars;
    m_capacity = (n + 1) / 16 * 16 + 16;
    m_allocated = n + 1;
    m_length = n;
}

void CText::SetView(wchar_t* text, int length)
{
    Release();
    m_text = text;
    m_length = text ? length : 0;
    m_capacity = (m_length + 1) / 16 * 16 + 16;
    m_allocated = 0;
    if (!text)
        m_capacity = 0;
}

void CText::AppendText(const wchar_t* text, int length)
{
    const int n = MeasuredLength(text, length);
    if (n == 0)
        return;
    if (!m_text) {
        SetText(text, n);
        return;
    }
    const int size = m_length + 1 + n; // the terminator moves along
    if (size > m_allocated) {
        // Beyond the capacity it grows by steps of 16; within it, the capacity is
        // allocated now. A view always takes its own characters here.
        if (size > m_capacity)
            m_capacity = 16 * (size / 16 + 1);
        wchar_t* grown = new wchar_t[static_cast<std::size_t>(m_capacity)]();
        std::copy(m_text, m_text + m_length, grown);
        // The appended text may be this line's own characters: copy it before the old
        // ones go.
        std::copy(text, text + n, grown + m_length);
        Release();
        m_text = grown;
        m_allocated = m_capacity;
    } else {
        std::copy(text, text + n, m_text + m_length);
    }
    m_length += n;
    m_text[static_cast<std::size_t>(m_length)] = 0;
}

void CText::Truncate(int index)
{
    // A view may be cut in place: the characters of its run are its own.
    if (index < 0 || index >= m_length)
        return;
    m_length = index;
    m_text[static_cast<std::size_t>(index)] = 0;
}

void CText::CopyTail(int index, bool truncate, std::unique_ptr<wchar_t[]>& tail, int& count)
{
    index = std::clamp(index, 0, m_length);
    count = m_length - index;
    tail.reset();
    if (count > 0) {
        tail.reset(new wchar_t[static_cast<std::size_t>(count)]);
        std::copy(m_text + index, m_text + m_length, tail.get());
    }
    if (truncate && m_text) {
        m_length = index;
        m_text[static_cast<std::size_t>(index)] = 0;
    }
}

void CLineInfo::Clear()
{
    CText::Clear();
    m_dwFlags = 0;
    m_nModifyCount = 0;
    m_nSavedModifyCount = 0;
    m_pOwner = nullptr;
    m_nMatchingBraceLine = -1;
    m_nEndState = 0;
    m_nLineMark = 0;
}

void CLineInfo::MarkSaved()
{
    m_dwFlags = (m_dwFlags & ~static_cast<DWORD>(kLineChanged)) | kLineChangedSaved;
    m_nSavedModifyCount = m_nModifyCount;
}
