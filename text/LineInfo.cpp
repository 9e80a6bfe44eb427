/*
 * Holds the characters of a line in a heap block whose header, in front of the first character,
 * carries two counts and a capacity. A line starts empty or as a view of a shared store. Setting
 * text, a non-empty append, a real cut or a nonzero count gives it a block of its own. Most
 * operations that replace a block fill the new one before they release the old, since the counts,
 * and perhaps the source text, live there. The line record on top adds flags and parser results,
 * and keeps its edit counts in that header.
 */
#include "text/LineInfo.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

int MeasuredLength(const wchar_t* text, int length)
{
    // A null text counts as empty even when a positive length comes with it.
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
        // With step 0, growing from 60 to 64 characters gives 64 * (64 / 64 + 1) = 128; a capacity
        // of 64 would have taken them without growing.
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
        // Copied from the back because the ranges overlap: a forward copy would overwrite
        // characters not yet moved.
        std::copy_backward(data + position, data + size, data + size + count);
        std::fill(data + position, data + position + count, L'\0');
    }
    size = newSize;
}

wchar_t* CText::Allocate(int chars, int capacity)
{
    // The caller gets the address just past the header, and Free steps back by one header, so only
    // pointers made here may go there. The characters are not initialised.
    void* block = ::operator new(sizeof(THeader) + static_cast<std::size_t>(chars) * sizeof(wchar_t));
    auto* header = new (block) THeader{};
    header->capacity = capacity;
    return reinterpret_cast<wchar_t*>(header + 1);
}

void CText::Free(wchar_t* chars) { ::operator delete(static_cast<void*>(HeaderOf(chars))); }

void CText::Reallocate(int chars, bool full, int capacity)
{
    // Read before Release, which frees the block they sit in.
    const TKeptCounts counts = GetKeptCounts();
    wchar_t* grown = Allocate(chars, capacity);
    std::copy(m_text, m_text + m_length, grown);
    std::fill(grown + m_length, grown + chars, L'\0');
    HeaderOf(grown)->counts = counts;
    Release();
    m_text = grown;
    m_owned = true;
    m_full = full;
}

void CText::SetKeptCounts(TKeptCounts counts)
{
    if (!m_owned) {
        // A view already reads both counts as 0, so it can stay a view.
        if (counts.first == 0 && counts.second == 0)
            return;
        // Also an empty text without characters: the counts need a place.
        Reallocate(m_length + 1, false, CapacityOfSet(m_length));
    }
    HeaderOf(m_text)->counts = counts;
}

void CText::Clear()
{
    Release();
    Forget();
}

void CText::SetText(const wchar_t* text, int length)
{
    const int n = MeasuredLength(text, length);
    // The counts stay with the line whatever its characters become.
    const TKeptCounts counts = GetKeptCounts();
    // A text of 20 characters gets room for 21, while its recorded capacity is 21 / 16 * 16 + 16 =
    // 32.
    wchar_t* chars = Allocate(n + 1, CapacityOfSet(n));
    if (n > 0)
        std::copy(text, text + n, chars);
    chars[n] = 0;
    HeaderOf(chars)->counts = counts;
    Release(); // after the copy: the text may be this line's own
    m_text = chars;
    m_owned = true;
    m_full = false;
    m_length = n;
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
    int capacity = GetCapacity();
    // Appending 5 characters to a text of 20 set whole needs 26: that fits the capacity of 32,
    // which is allocated now. Another 10 need 36, so the capacity becomes 16 * (36 / 16 + 1) = 48.
    if (!m_full || size > capacity) {
        // Beyond the capacity it grows by steps of 16; within it, the capacity is
        // allocated now. A view always takes its own characters here.
        if (size > capacity)
            capacity = 16 * (size / 16 + 1);
        wchar_t* old = m_text;
        const bool owned = m_owned;
        // The appended text may be this line's own characters: the old ones stay until
        // it is copied.
        m_owned = false;
        Reallocate(capacity, true, capacity);
        // With m_owned off, Reallocate took the text for a view and started its counts at 0, so
        // they are fetched from the old block here.
        HeaderOf(m_text)->counts = owned ? HeaderOf(old)->counts : TKeptCounts{};
        std::copy(text, text + n, m_text + m_length);
        if (owned)
            Free(old);
    } else {
        std::copy(text, text + n, m_text + m_length);
    }
    m_length += n;
    m_text[static_cast<std::size_t>(m_length)] = 0;
}

void CText::Truncate(int index)
{
    if (index < 0 || index >= m_length)
        return;
    // A view keeps the capacity of its whole text: cut, it needs characters of its own
    // to keep it.
    OwnCharacters();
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
    if (truncate && m_text && index < m_length) {
        // Ending a view in place would write a 0 into the store it shows.
        OwnCharacters();
        m_length = index;
        m_text[static_cast<std::size_t>(index)] = 0;
    }
}

void CLineInfo::Clear()
{
    // The edit counts go with the released characters, so they need no reset here.
    CText::Clear();
    m_dwFlags = 0;
    m_nOwnerPlace = 0;
    m_nMatchingBraceLine = -1;
    m_nEndState = 0;
    m_nLineMark = 0;
}

void CLineInfo::MarkSaved()
{
    // The other bits survive: 0x120 becomes 0x140, keeping the line's own line end.
    m_dwFlags = static_cast<std::uint16_t>((m_dwFlags & ~static_cast<DWORD>(kLineChanged)) | kLineChangedSaved);
    const int modifyCount = GetModifyCount();
    if (modifyCount != GetSavedModifyCount())
        SetModifyCounts(modifyCount, modifyCount);
}
