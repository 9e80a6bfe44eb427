// The growable arrays of the code-object tree (child keys, line hashes): they grow
// in steps of 64 entries and never shrink, and a change inserts zero entries or
// removes entries at one index, keeping the entries around it in order.
//
// The capacity is the step-of-64 reserve the tree reasons with; the storage behind
// it holds only the entries in use (and grows by half its size when entries are
// added), since a tree keeps arrays per section and most sections are a few lines
// long. Storage past the count is always zero.
#pragma once

#include <memory>
#include <type_traits>

template <typename T>
class TCodeArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

public:
    static constexpr int GROWTH = 64;

    // A capacity of (count / 64) * 64 + 64: always above the count.
    static int CapacityFor(int count) { return (count / GROWTH) * GROWTH + GROWTH; }

    // Inserts delta zero entries at the index (delta > 0) or removes -delta entries
    // there (delta < 0). An index outside 0..count is taken as the nearer end, and a
    // removal stops at the last entry.
    void Change(int index, int delta);
    // count zero entries in a fresh array of CapacityFor(count).
    void Allocate(int count);
    // Entries 0..count-1 take the source's entries from the index on; what lies outside
    // the source's entries stays as it was.
    void CopyFrom(const TCodeArray& source, int index);
    // Zeroes every entry up to the capacity; the count stays.
    void ZeroAll();
    // Frees the entries: count and capacity 0.
    void Free();

    int GetCount() const { return m_nCount; }
    int GetCapacity() const { return m_nCapacity; }
    bool IsAllocated() const { return m_pData != nullptr; }
    // Zero for an index outside the entries.
    T Get(int index) const { return index >= 0 && index < m_nCount ? m_pData[index] : T{}; }
    // Does nothing for an index outside the entries.
    void Set(int index, const T& value)
    {
        if (index >= 0 && index < m_nCount)
            m_pData[index] = value;
    }
    // The entry, or null for an index outside the entries.
    T* At(int index) { return index >= 0 && index < m_nCount ? &m_pData[index] : nullptr; }

private:
    std::unique_ptr<T[]> m_pData;
    int m_nCount = 0;
    int m_nCapacity = 0;
    int m_nStorage = 0; // entries the storage holds: the count or more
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
