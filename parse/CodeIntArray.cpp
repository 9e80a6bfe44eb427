/*
 * Implements arrays whose storage may be shared until one of them writes. Writers call
 * TakeOwnStorage before touching an entry, which may replace m_pData, so pointers into the storage
 * must be taken after it. Count, reserve capacity and real storage are tracked separately, and
 * slots past the count are kept zero in storage an array owns alone.
 */
#include "parse/CodeIntArray.h"

#include <algorithm>
#include <cstring>
#include <utility>

template <typename T>
TCodeArray<T>& TCodeArray<T>::operator=(TCodeArray&& other) noexcept
{
    if (this == &other)
        return *this;
    m_pBlock = std::move(other.m_pBlock);
    m_pData = std::exchange(other.m_pData, nullptr);
    m_nCount = std::exchange(other.m_nCount, 0);
    m_nCapacity = std::exchange(other.m_nCapacity, 0);
    m_nStorage = std::exchange(other.m_nStorage, 0);
    return *this;
}

template <typename T>
void TCodeArray<T>::CopyOwnStorage()
{
    // The entries in use, and zeroes after them as in any fresh storage.
    const int storage = std::max(m_nCount, 1);
    // make_shared value-initialises the array, so no separate zeroing is needed. A view's m_pData
    // may point into the middle of the old block; the copy starts at entry 0.
    std::shared_ptr<T[]> block = std::make_shared<T[]>(static_cast<std::size_t>(storage));
    std::copy(m_pData, m_pData + m_nCount, block.get());
    m_pBlock = std::move(block);
    m_pData = m_pBlock.get();
    m_nStorage = storage;
}

template <typename T>
void TCodeArray<T>::Change(int index, int delta)
{
    index = std::clamp(index, 0, m_nCount);
    if (delta < 0) {
        // Removing 5 at index 8 of 10 entries removes only 2. When nothing is left to remove, the
        // return comes before any shared storage is copied.
        const int removed = std::min(-delta, m_nCount - index);
        if (removed == 0)
            return;
        TakeOwnStorage();
        std::memmove(static_cast<void*>(m_pData + index), m_pData + index + removed,
                     sizeof(T) * static_cast<std::size_t>(m_nCount - index - removed));
        // The slots freed at the end still hold old values after the move.
        std::fill(m_pData + m_nCount - removed, m_pData + m_nCount, T{});
        m_nCount -= removed;
        return;
    }
    if (delta == 0)
        return;
    const int newCount = m_nCount + delta;
    // Going from 63 to 64 entries keeps a capacity of 64; the 65th raises it to 128.
    if (newCount > m_nCapacity)
        m_nCapacity = CapacityFor(newCount);
    // Storage shared with another array holds the other's entries past this one's count.
    TakeOwnStorage();
    if (newCount > m_nStorage) {
        // Growth by half keeps a run of single insertions linear in all.
        const int storage = std::max(newCount, m_nStorage + m_nStorage / 2);
        // The gap of delta entries needs no fill, as the new block starts zeroed. The old block
        // must stay held until both copies are done, so m_pBlock is replaced afterwards.
        std::shared_ptr<T[]> block = std::make_shared<T[]>(static_cast<std::size_t>(storage));
        if (m_pData) {
            std::copy(m_pData, m_pData + index, block.get());
            std::copy(m_pData + index, m_pData + m_nCount, block.get() + index + delta);
        }
        m_pBlock = std::move(block);
        m_pData = m_pBlock.get();
        m_nStorage = storage;
    } else {
        std::memmove(static_cast<void*>(m_pData + index + delta), m_pData + index,
                     sizeof(T) * static_cast<std::size_t>(m_nCount - index));
        std::fill(m_pData + index, m_pData + index + delta, T{});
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
    m_pBlock = std::make_shared<T[]>(static_cast<std::size_t>(m_nStorage));
    m_pData = m_pBlock.get();
    m_nCount = count;
}
template <typename T>
void TCodeArray<T>::CopyFrom(const TCodeArray& source, int index)
{
    const int first = std::max(index, 0);
    // Index -2 leaves entries 0 and 1 alone and copies source entry 0 to entry 2. Index 5 with 8
    // source entries copies at most 3.
    const int count = std::min(m_nCount - (first - index), source.m_nCount - first);
    if (count > 0) {
        TakeOwnStorage();
        std::copy(source.m_pData + first, source.m_pData + first + count, m_pData + (first - index));
    }
}
template <typename T>
void TCodeArray<T>::ShareFrom(const TCodeArray& source, int index, int count)
{
    count = std::max(count, 0);
    // The source is another array: a stretch of this one's own entries is not asked for.
    if (!source.m_pBlock || count == 0 || index < 0 || index + count > source.m_nCount) {
        Allocate(count);
        CopyFrom(source, index);
        return;
    }
    m_pBlock = source.m_pBlock;
    m_pData = source.m_pData + index;
    m_nCount = count;
    m_nCapacity = CapacityFor(count);
    // Storage ends at the view's count, so an insertion always moves to a new block instead of
    // running into the source's later entries.
    m_nStorage = count;
}
template <typename T>
void TCodeArray<T>::ZeroAll()
{
    if (m_pData) {
        TakeOwnStorage();
        std::fill(m_pData, m_pData + m_nStorage, T{});
    }
}
template <typename T>
void TCodeArray<T>::Free()
{
    m_pBlock.reset();
    m_pData = nullptr;
    m_nCount = 0;
    m_nCapacity = 0;
    m_nStorage = 0;
}

// The member templates are defined only here, so another entry type needs its own instantiation
// beside these.
template class TCodeArray<int>;
template class TCodeArray<TLineHashPair>;
