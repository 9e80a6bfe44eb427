/*
 * Turns GUIDs into braced text and back, and supplies the allocator for text handed to callers.
 * StringFromIID and StringFromCLSID share one helper that allocates and formats; CLSIDFromString
 * and IIDFromString share one strict parser and differ in the error they return for bad text.
 */
#include "platform/base/com/Guid.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    // 39 is the 38 characters plus the NUL; a smaller buffer is left untouched.
    if (!lpsz || cchMax < 39)
        return 0;
    std::swprintf(lpsz, 39, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(rguid.Data1),
                  static_cast<unsigned>(rguid.Data2), static_cast<unsigned>(rguid.Data3), rguid.Data4[0],
                  rguid.Data4[1], rguid.Data4[2], rguid.Data4[3], rguid.Data4[4], rguid.Data4[5], rguid.Data4[6],
                  rguid.Data4[7]);
    return 39;
}

static HRESULT StringFromGuidAllocated(REFGUID guid, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    StringFromGUID2(guid, *out, 39);
    return S_OK;
}

HRESULT StringFromIID(REFIID rclsid, LPOLESTR* lplpsz)
{
    return StringFromGuidAllocated(rclsid, lplpsz);
}

HRESULT StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
{
    return StringFromGuidAllocated(rclsid, lplpsz);
}

// The braced form only, with exactly the digits and dashes where they belong.
static bool ParseBracedGuid(LPCOLESTR text, GUID& out)
{
    if (!text || std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}')
        return false;
    char narrow[39];
    for (int i = 0; i < 38; ++i) {
        // Refused before the cast, which would drop the high bits and turn U+0130 into the digit
        // 0.
        if (text[i] > 0x7F)
            return false;
        narrow[i] = static_cast<char>(text[i]);
    }
    narrow[38] = '\0';
    // Index 0 is the brace, so 8 digits fill 1 to 8 and the first dash is at 9; groups of 4 put
    // the others at 14, 19 and 24.
    static const int dashes[] = {9, 14, 19, 24};
    for (int i = 1; i < 37; ++i) {
        bool isDash = i == dashes[0] || i == dashes[1] || i == dashes[2] || i == dashes[3];
        if (isDash ? narrow[i] != '-' : dyvex::HexDigitValue(narrow[i]) < 0)
            return false;
    }
    // ParseGuidText throws on malformed text and also takes text without braces, so the checks
    // above have to come first.
    out = dyvex::ParseGuidText(narrow);
    return true;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
{
    if (!pclsid)
        return E_INVALIDARG;
    if (!ParseBracedGuid(lpsz, *pclsid)) {
        *pclsid = GUID_NULL;
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
{
    if (!lpiid)
        return E_INVALIDARG;
    if (!ParseBracedGuid(lpsz, *lpiid)) {
        *lpiid = GUID_NULL;
        return E_INVALIDARG;
    }
    return S_OK;
}

LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    return std::malloc(cb ? cb : 1);
}

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    // Size 0 becomes 1, so the block is resized and not freed. When realloc fails, the old block
    // is still valid.
    return std::realloc(pv, cb ? cb : 1);
}

void CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}

namespace dyvex {

CString GuidToString(REFGUID guid)
{
    OLECHAR text[39];
    StringFromGUID2(guid, text, 39);
    return CString(text);
}

} // namespace dyvex
