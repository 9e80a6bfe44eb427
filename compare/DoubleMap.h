// A two-way map between two kinds of pointers, neither of which it owns: the compare
// frames link each pair of the compare tree to the function-view entity that shows it,
// and find either from the other.
#pragma once

#include <cstddef>
#include <map>

template <class K, class V>
class CDoubleMap {
public:
    CDoubleMap() = default;
    virtual ~CDoubleMap() { Clear(); }
    CDoubleMap(const CDoubleMap&) = delete;
    CDoubleMap& operator=(const CDoubleMap&) = delete;

    // An existing key keeps its value, in each direction.
    void Insert(K key, V value)
    {
        m_forward.emplace(key, value);
        m_reverse.emplace(value, key);
    }
    bool FindValue(K key, V& value) const
    {
        const auto it = m_forward.find(key);
        if (it == m_forward.end())
            return false;
        value = it->second;
        return true;
    }
    bool FindKey(V value, K& key) const
    {
        const auto it = m_reverse.find(value);
        if (it == m_reverse.end())
            return false;
        key = it->second;
        return true;
    }
    void Erase(K key)
    {
        const auto it = m_forward.find(key);
        if (it == m_forward.end())
            return;
        m_reverse.erase(it->second);
        m_forward.erase(it);
    }
    void Clear()
    {
        m_forward.clear();
        m_reverse.clear();
    }
    std::size_t Size() const { return m_forward.size(); }

private:
    std::map<K, V> m_forward;
    std::map<V, K> m_reverse;
};

// A pair of ints, the first copied from a variable.
struct TIntPair {
    int first = 0;
    int second = 0;

    TIntPair() = default;
    TIntPair(const int& firstValue, int secondValue) : first(firstValue), second(secondValue) {}
};
