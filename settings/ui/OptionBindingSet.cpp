/*
 * Keeps three copies of a bound value in step: the page's, the option's and the one remembered for
 * undo. The class members hand the signed list and then the unsigned one to the same templates
 * with one shared flag, so a change among the signed bindings already counts when a commit reaches
 * the unsigned callbacks. Page and option pointers are borrowed, so what they point to must
 * outlive the set.
 */
#include "settings/ui/OptionBindingSet.h"

#include "settings/OptionTable.h"

namespace {

// Only the option rows proper count; rows past them are not options a page binds.
constexpr int kBindableRows = 160;

template <typename T>
void LoadList(std::vector<std::unique_ptr<TOptionBinding<T>>>& list)
{
    for (auto& b : list) {
        *b->pageValue = *b->optionValue;
        b->savedValue = *b->pageValue;
    }
}

template <typename T>
void CommitList(std::vector<std::unique_ptr<TOptionBinding<T>>>& list, int& flag)
{
    // Callbacks run inside the loop, so an early one still sees the old values of options bound
    // after it.
    for (auto& b : list) {
        *b->optionValue = *b->pageValue;
        if (*b->optionValue != b->savedValue)
            flag = 1;
        if (b->callback && flag == 1)
            b->callback();
    }
}

template <typename T>
void RevertList(std::vector<std::unique_ptr<TOptionBinding<T>>>& list, int& flag)
{
    for (auto& b : list) {
        // The option is compared, not the page value: an edit that was never committed leaves
        // nothing to undo here.
        if (*b->optionValue == b->savedValue)
            continue;
        *b->optionValue = b->savedValue;
        flag = 1;
        if (b->callback)
            b->callback();
    }
}

template <typename T>
void ResetList(std::vector<std::unique_ptr<TOptionBinding<T>>>& list, int& flag)
{
    for (auto& b : list) {
        std::int32_t def = 0;
        // An unknown id or a string option leaves both the page value and the flag alone.
        if (!FindOptionDefault(b->optionId, def))
            continue;
        const T value = static_cast<T>(def);
        if (*b->pageValue != value)
            flag = 1;
        *b->pageValue = value;
    }
}

template <typename T>
bool AddTo(std::vector<std::unique_ptr<TOptionBinding<T>>>& list, T* pageValue, T* optionValue, int optionId,
           COptionBindingSet::Callback callback)
{
    if (!pageValue || !optionValue)
        return false;
    auto b = std::make_unique<TOptionBinding<T>>();
    b->callback = std::move(callback);
    b->pageValue = pageValue;
    b->optionValue = optionValue;
    // Lets a Revert before the first Load find no difference; the page value itself waits for
    // Load.
    b->savedValue = *optionValue;
    b->optionId = optionId;
    list.push_back(std::move(b));
    return true;
}

} // namespace

bool FindOptionDefault(int optionId, std::int32_t& value)
{
    int count = 0;
    const TOptionRecord* rows = GetOptionTable(count);
    // With 200 rows the search ends after index 159; a sentinel row ends it sooner.
    const int limit = count < kBindableRows ? count : kBindableRows;
    for (int i = 0; i < limit && rows[i].id != OPTION_ID_SENTINEL; ++i) {
        if (rows[i].id != optionId)
            continue;
        if (rows[i].kind == OPTION_STRING)
            return false;
        value = rows[i].defaultValue;
        return true;
    }
    return false;
}

bool COptionBindingSet::Add(int* pageValue, int* optionValue, int optionId, Callback callback)
{
    return AddTo(m_Signed, pageValue, optionValue, optionId, std::move(callback));
}

bool COptionBindingSet::AddUnsigned(DWORD* pageValue, DWORD* optionValue, int optionId, Callback callback)
{
    return AddTo(m_Unsigned, pageValue, optionValue, optionId, std::move(callback));
}

void COptionBindingSet::Load()
{
    LoadList(m_Signed);
    LoadList(m_Unsigned);
}

void COptionBindingSet::Commit(int& flag)
{
    CommitList(m_Signed, flag);
    CommitList(m_Unsigned, flag);
}

void COptionBindingSet::Revert(int& flag)
{
    RevertList(m_Signed, flag);
    RevertList(m_Unsigned, flag);
}

void COptionBindingSet::ResetToDefaults(int& flag)
{
    ResetList(m_Signed, flag);
    ResetList(m_Unsigned, flag);
}

int COptionBindingSet::GetSavedValue(const int* optionValue) const
{
    // Matches by address, not by option id.
    for (const auto& b : m_Signed)
        if (b->optionValue == optionValue)
            return b->savedValue;
    return 0;
}
