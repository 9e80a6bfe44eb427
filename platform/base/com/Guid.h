// GUIDs: the identifiers of classes and interfaces, their text form with braces, and
// the task allocator that hands such texts to callers.
//
// An interface or class type gets its identifier with DYVEX_DECLARE_UUID at global
// scope, after which __uuidof(Type) names it:
//
//     struct IThing : IUnknown { ... };
//     DYVEX_DECLARE_UUID(IThing, "{12345678-1234-1234-1234-123456789ABC}");
//
// __uuidof takes a type, not an expression.
#pragma once

#include <cstddef>

#include "platform/base/String.h"
#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

typedef wchar_t OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID;
static_assert(sizeof(GUID) == 16, "a GUID is 16 bytes wherever it is stored");

typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

#define CO_E_CLASSSTRING (static_cast<HRESULT>(0x800401F3L))

namespace dyvex {

constexpr int HexDigitValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Reads "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional). Used at compile
// time by DYVEX_DECLARE_UUID, where a malformed text stops the build.
constexpr GUID ParseGuidText(const char* text)
{
    GUID g{};
    std::size_t i = text[0] == '{' ? 1 : 0;
    auto hex = [&](int digits) {
        unsigned long long v = 0;
        for (int k = 0; k < digits; ++k, ++i) {
            int d = HexDigitValue(text[i]);
            if (d < 0)
                throw "malformed GUID text";
            v = v * 16 + static_cast<unsigned>(d);
        }
        return v;
    };
    auto dash = [&] {
        if (text[i] != '-')
            throw "malformed GUID text";
        ++i;
    };
    g.Data1 = static_cast<DWORD>(hex(8));
    dash();
    g.Data2 = static_cast<WORD>(hex(4));
    dash();
    g.Data3 = static_cast<WORD>(hex(4));
    dash();
    g.Data4[0] = static_cast<BYTE>(hex(2));
    g.Data4[1] = static_cast<BYTE>(hex(2));
    dash();
    for (int k = 2; k < 8; ++k)
        g.Data4[k] = static_cast<BYTE>(hex(2));
    return g;
}

// Specialised by DYVEX_DECLARE_UUID; a type without one does not compile in __uuidof.
template <class T>
struct UuidTraits;

} // namespace dyvex

#define DYVEX_DECLARE_UUID(Type, text) \
    template <> \
    struct dyvex::UuidTraits<Type> { \
        static constexpr GUID value = dyvex::ParseGuidText(text); \
    }
#define __uuidof(Type) (::dyvex::UuidTraits<Type>::value)

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case: 38 characters and the NUL.
// StringFromGUID2 returns the characters written with the NUL (39), or 0 when cchMax
// is too small.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The text in memory from CoTaskMemAlloc, which the caller frees with CoTaskMemFree.
HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
// Only the braced form is accepted: CO_E_CLASSSTRING (CLSIDFromString) or E_INVALIDARG
// (IIDFromString) for anything else, with the GUID cleared.
HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid);

// The task allocator. Memory that crosses an interface (texts, identifier lists) is
// allocated here and freed by whoever receives it. CoTaskMemFree accepts null.
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);

namespace dyvex {
// The braced text as a string, for registry keys and messages.
CString GuidToString(REFGUID guid);
} // namespace dyvex
