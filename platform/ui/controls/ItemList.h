// The items of a list box or combo box: text and item data, sorted insertion, and the
// searches (case-insensitive; FindString/SelectString by prefix, starting after an
// index and wrapping round). Private to platform/ui.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace dyvex::ui {

class ItemList {
public:
    struct Item {
        CString text;
        DWORD_PTR data = 0;
    };

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(int index) const { return index >= 0 && index < Count(); }
    const Item& At(int index) const { return m_items[static_cast<size_t>(index)]; }
    Item& At(int index) { return m_items[static_cast<size_t>(index)]; }

    // Sorted: after the items that compare equal, so equal texts keep their order.
    int Add(const CString& text, bool sorted)
    {
        size_t pos = m_items.size();
        if (sorted) {
            pos = 0;
            while (pos < m_items.size() && m_items[pos].text.CompareNoCase(text) <= 0)
                ++pos;
        }
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(pos), Item{text, 0});
        return static_cast<int>(pos);
    }
    // -1 appends; an index past the end fails.
    int Insert(int index, const CString& text)
    {
        if (index < 0)
            index = Count();
        if (index > Count())
            return -1;
        m_items.insert(m_items.begin() + index, Item{text, 0});
        return index;
    }
    bool Delete(int index)
    {
        if (!Valid(index))
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    void Clear() { m_items.clear(); }

    // The first item after start (-1: from the top) whose text begins with (exact: is)
    // text, ignoring case, wrapping round to start itself; -1 when none.
    int Find(int start, const CString& text, bool exact) const
    {
        const int n = Count();
        if (n == 0)
            return -1;
        if (start < -1 || start >= n)
            start = -1;
        for (int k = 1; k <= n; ++k) {
            const int i = (start + k) % n;
            const CString& t = m_items[static_cast<size_t>(i)].text;
            if (exact ? t.CompareNoCase(text) == 0
                      : (t.GetLength() >= text.GetLength() && t.Left(text.GetLength()).CompareNoCase(text) == 0))
                return i;
        }
        return -1;
    }

private:
    std::vector<Item> m_items;
};

}  // namespace dyvex::ui
