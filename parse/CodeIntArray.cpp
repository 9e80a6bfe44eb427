#include "parse/CodeIntArray.h"

#include <algorithm>
#include <cstring>

template <typename T>
void TCodeArray<T>::Change(int index, int delta)
{
    index = std::clamp(index, 0, m_nCount);
    if (delta < 0) {
        const int removed = std::min(-delta, m_nCount - index);
        if (removed == 0)
            return;
        std::memmove(static_cast<void*>(m_pData.get() + index), m_pData.get() + index + removed,
                     sizeof(T) * static_cast<std::size_t>(m_nCount - index - removed));
        std::fill(m_pData.get() + m_nCount - removed, m_pData.get() + m_nCount, T{});
        m_nCount -= removed;
        return;
    }
    if (delta == 0)
        return;
    const int newCount = m_nCount + delta;
    if (newCount > m_nCapacity)
        m_nCapacity = CapacityFor(newCount);
    if (newCount > m_nStorage) {
        // Growth by half keeps a run of single insertions linear in all.
        const int storage = std::max(newCount, m_nStorage + m_nStorage / 2);
        std::unique_ptr<T[]> data(new T[static_cast<std::size_t>(storage)]());
        if (m_pData) {
            std::copy(m_pData.get(), m_pData.get() + index, data.get());
            std::copy(m_pData.get() + index, m_pData.get() + m_nCount, data.get() + index + delta);
        }
        m_pData = std::move(data);
        m_nStorage = storage;
    } else {
        std::memmove(static_cast<void*>(m_pData.get() + index + delta), m_pData.get() + index,
                     sizeof(T) * static_cast<std::size_t>(m_nCount - index));
        std::fill(m_pData.get() + index, m_pData.get() + index + delta, T{});
    }
    m_nCount = newCount;
}
template <typename T>
void TCodeArray<T>::Allocate(int count)
{
    count = std::max(count, 0);
    m_nCapacity = CapacityFor(count);
    // An array of no entries is still allocated: the tree asks whether it is.
    m_nStorage = std::max(count, 1);
    m_pData.reset(new T[static_cast<std::size_t>(m_nStorage)]());
    m_nCount = count;
}
template <typename T>
void TCodeArray<T>::CopyFrom(const TCodeArray& source, int index)
{
    const int first = std::max(index, 0);
    const int count = std::min(m_nCount - (first - index), source.m_nCount - first);
    if (count > 0)
        std::copy(source.m_pData.get() + first, source.m_pData.get() + first + count,
                  m_pData.get() + (first - index));
}
template <typename T>
void TCodeArray<T>::ZeroAll()
{
    if (m_pData)
        std::fill(m_pData.get(), m_pData.get() + m_nStorage, T{});
}
template <typename T>
void TCodeArray<T>::Free()
{
    m_pData.reset();
    m_nCount = 0;
    m_nCapacity = 0;
    m_nStorage = 0;
}

template class TCodeArray<int>;
template class TCodeArray<TLineHashPair>;
