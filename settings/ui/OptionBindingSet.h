// Ties integer members of an option page or dialog to the option members of the
// settings object, so that loading, committing, reverting and resetting to the option
// table's defaults are done the same way everywhere. Window-free.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

// One bound option. The page value is what the page shows and edits; the saved value is
// the option's value when the binding was last loaded, so Cancel can give it back.
template <typename T>
struct TOptionBinding {
    std::function<void()> callback; // runs when a commit or revert changed something
    T* pageValue = nullptr;
    T* optionValue = nullptr;
    T savedValue{};
    int optionId = 0;
};

class COptionBindingSet {
public:
    using Callback = std::function<void()>;

    COptionBindingSet() = default;
    COptionBindingSet(const COptionBindingSet&) = delete;
    COptionBindingSet& operator=(const COptionBindingSet&) = delete;

    // Members exchanged as signed integers: check boxes, radio indexes, combo values.
    bool Add(int* pageValue, int* optionValue, int optionId, Callback callback = {});
    // Members exchanged as unsigned integers: counts and flag words.
    bool AddUnsigned(DWORD* pageValue, DWORD* optionValue, int optionId, Callback callback = {});

    // Every page value takes its option's value, which is remembered.
    void Load();
    // Every option takes its page value; flag := 1 when one differs from what was
    // loaded. A binding's callback runs when flag is 1 by then (set by it, an earlier
    // binding or the caller). The remembered values stay, so Revert still undoes it.
    void Commit(int& flag);
    // Every option that differs from what was loaded gets it back (flag := 1 and its
    // callback runs); the others are left alone.
    void Revert(int& flag);
    // Every page value takes its option's default from the option table; flag := 1
    // when a page value changed. The options are not touched: the page commits.
    void ResetToDefaults(int& flag);
    // The remembered value of the signed binding on that option member; 0 when none.
    int GetSavedValue(const int* optionValue) const;

    int Count() const { return static_cast<int>(m_Signed.size() + m_Unsigned.size()); }

private:
    std::vector<std::unique_ptr<TOptionBinding<int>>> m_Signed;
    std::vector<std::unique_ptr<TOptionBinding<DWORD>>> m_Unsigned;
};

// The default of an option among the first 160 rows of the option table; false when
// the id is not there (the binding then keeps its page value).
bool FindOptionDefault(int optionId, std::int32_t& value);
