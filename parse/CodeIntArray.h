// The growable arrays of the code-object tree (child keys, line hashes): they grow
// in steps of 64 entries and never shrink, and a change inserts zero entries or
// removes entries at one index, keeping the entries around it in order.
//
// The capacity is the step-of-64 reserve the tree reasons with; the storage behind
// it holds only the entries in use (and grows by half its size when entries are
// added), since a tree keeps arrays per section and most sections are a few lines
// long. Storage past the count is always zero.
//
// An array may also be a view of another's entries (a section's line hashes are its
// owner's, a stretch of them): the two share one storage until either changes an
// entry, which then first takes a copy of its own, so each still reads only what it
// was given or set itself. Arrays on several threads may share storage; one array is
// used by one thread at a time, as before.
#pragma once

#include <atomic>
#include <memory>
#include <type_traits>

template <typename T>
class TCodeArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

public:
    static constexpr int GROWTH = 64;

    // A capacity of (count / 64) * 64 + 64: always above the count.
    static int CapacityFor(int count) { return (count / GROWTH) * GROWTH + GROWTH; }

    TCodeArray() = default;
    TCodeArray(TCodeArray&& other) noexcept { *this = std::move(other); }
    TCodeArray& operator=(TCodeArray&& other) noexcept;
    TCodeArray(const TCodeArray&) = delete;
    TCodeArray& operator=(const TCodeArray&) = delete;

    // Inserts delta zero entries at the index (delta > 0) or removes -delta entries
    // there (delta < 0). An index outside 0..count is taken as the nearer end, and a
    // removal stops at the last entry.
    void Change(int index, int delta);
    // count zero entries in a fresh array of CapacityFor(count).
    void Allocate(int count);
    // Entries 0..count-1 take the source's entries from the index on; what lies outside
    // the source's entries stays as it was.
    void CopyFrom(const TCodeArray& source, int index);
    // count entries that are the source's from the index on, as Allocate and CopyFrom
    // would make them; where they all lie within the source's entries, without a copy:
    // the storage is shared until either array changes an entry.
    void ShareFrom(const TCodeArray& source, int index, int count);
    // Whether the entries are read from storage another array holds too.
    bool SharesStorage() const { return m_pBlock && m_pBlock.use_count() > 1; }
    // Zeroes every entry up to the capacity; the count stays.
    void ZeroAll();
    // Frees the entries: count and capacity 0.
    void Free();

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsAllocated() const { return m_pData != nullptr; }
    // Zero for an index outside the entries.
    T Get(int index) const { return index >= 0 && index < m_nCount ? m_pData[index] : T{}; }
    // The entries, GetCount() of them, for reading only (null when none are allocated).
    const T* Data() const { return m_pData; }
    // Does nothing for an index outside the entries.
    void Set(int index, const T& value)
    {
        if (index >= 0 && index < m_nCount) {
            TakeOwnStorage();
            m_pData[index] = value;
        }
    }
    // The entry, or null for an index outside the entries. The entry is this array's
    // own to change.
    T* At(int index)
    {
        if (index < 0 || index >= m_nCount)
            return nullptr;
        TakeOwnStorage();
        return &m_pData[index];
    }

private:
    // Before an entry changes: storage shared with another array is copied first.
    void TakeOwnStorage()
    {
        if (m_pBlock && !OwnsStorageAlone())
            CopyOwnStorage();
    }
    bool OwnsStorageAlone() const
    {
        if (m_pBlock.use_count() != 1)
            return false;
        // An array on another thread may just have let the storage go: what it read
        // there comes before what is written now.
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }
    void CopyOwnStorage();

    std::shared_ptr<T[]> m_pBlock; // the storage, perhaps another array's too
    T* m_pData = nullptr;          // the first entry, within the storage
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nStorage = 0; // entries the storage holds from the first on: the count or more
};

// Child keys: one int per child.
class CCodeIntArray : public TCodeArray<int> {
};

// A line's two hashes, kept side by side: a section's lines have both or neither,
// and every change inserts or removes lines in both alike.
struct TLineHashPair {
    int normalised = 0;
    int exact = 0;
};
typedef TCodeArray<TLineHashPair> TLineHashArray;

extern template class TCodeArray<int>;
extern template class TCodeArray<TLineHashPair>;
