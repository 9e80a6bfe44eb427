#include "platform/base/Messages.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/base/CharClass.h"
#include "platform/base/WinError.h"

namespace {

// One table per process, like the system's atom table: ids run from 0xC000 to 0xFFFF.
constexpr UINT kFirstRegisteredId = MAXINTATOM;
constexpr UINT kLastRegisteredId = 0xFFFF;

struct RegisteredNames {
    std::mutex lock;
    std::unordered_map<std::wstring, UINT> ids;  // keyed by the upper-cased name
    UINT next = kFirstRegisteredId;
};

RegisteredNames& Names()
{
    static RegisteredNames* names = new RegisteredNames;  // lives until the process ends
    return *names;
}

UINT Register(LPCWSTR name)
{
    if (name == nullptr || *name == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::wstring key(name);
    for (wchar_t& ch : key)
        ch = CharClass::ToUpper(ch);

    RegisteredNames& names = Names();
    std::lock_guard guard(names.lock);
    auto it = names.ids.find(key);
    if (it != names.ids.end())
        return it->second;
    if (names.next > kLastRegisteredId) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT id = names.next++;
    names.ids.emplace(std::move(key), id);
    return id;
}

}  // namespace

UINT RegisterWindowMessageW(LPCWSTR lpString)
{
    return Register(lpString);
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    return Register(lpszFormat);
}
