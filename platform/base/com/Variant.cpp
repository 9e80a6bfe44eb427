/*
 * Implements tagged values and one-dimensional arrays, with the ownership rules that tie them
 * together. The type tag decides what a value owns: strings and arrays are duplicated on copy,
 * interfaces gain a reference, and anything by reference is borrowed. Variants and arrays can
 * nest, so VariantClear and VariantCopy call the SafeArray functions, which come back to them for
 * VT_VARIANT elements. Functions that replace a value build the new one first and then swap the
 * bits in, so a failed copy or conversion leaves the target as it was.
 */
#include "platform/base/com/Variant.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "platform/base/com/Dispatch.h"

namespace {

// A vector with its element type kept beside the public record.
struct SafeArrayBlock {
    VARTYPE vt;
    SAFEARRAY array;
};

// Steps back from the public record to the block around it. This holds just for arrays made by
// SafeArrayCreateVector; a SAFEARRAY built by hand has no type in front of it, and every function
// that needs the element type relies on it.
SafeArrayBlock* BlockOf(SAFEARRAY* psa)
{
    return reinterpret_cast<SafeArrayBlock*>(reinterpret_cast<char*>(psa) - offsetof(SafeArrayBlock, array));
}

// Zero marks a type that arrays cannot hold, and SafeArrayCreateVector refuses it. A type added
// here that owns memory or a reference also needs a case in ClearElement and CopyElement, or it
// would be copied as plain bytes and never freed.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// Frees what one element owns.
void ClearElement(VARTYPE vt, void* element)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR* s = static_cast<BSTR*>(element);
        // The pointer is nulled after the free, so clearing the same slot twice does no harm.
        SysFreeString(*s);
        *s = nullptr;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown** p = static_cast<IUnknown**>(element);
        if (*p)
            (*p)->Release();
        *p = nullptr;
        break;
    }
    case VT_VARIANT:
        VariantClear(static_cast<VARIANT*>(element));
        break;
    default:
        break;
    }
}

// Copies one element into uninitialised or cleared storage.
HRESULT CopyElement(VARTYPE vt, void* dest, const void* src, ULONG size)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR s = *static_cast<BSTR const*>(src);
        // The length comes from the BSTR itself, so embedded NULs survive. A null string stays
        // null and is not an error.
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dest) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* p = *static_cast<IUnknown* const*>(src);
        if (p)
            p->AddRef();
        *static_cast<IUnknown**>(dest) = p;
        return S_OK;
    }
    case VT_VARIANT:
        // VariantCopy frees what its target holds, so raw storage must first become a valid
        // VT_EMPTY.
        VariantInit(static_cast<VARIANT*>(dest));
        return VariantCopy(static_cast<VARIANT*>(dest), static_cast<const VARIANT*>(src));
    default:
        std::memcpy(dest, src, size);
        return S_OK;
    }
}

// The flags describe the contents to readers of the public record; the code here decides ownership
// by the stored VARTYPE instead.
USHORT FeaturesFor(VARTYPE vt)
{
    USHORT f = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR)
        f |= FADF_BSTR;
    else if (vt == VT_UNKNOWN)
        f |= FADF_UNKNOWN;
    else if (vt == VT_DISPATCH)
        f |= FADF_DISPATCH;
    else if (vt == VT_VARIANT)
        f |= FADF_VARIANT;
    return f;
}

// The address of the element at index, or null when the index is out of bounds.
char* ElementAt(SAFEARRAY* psa, LONG index)
{
    // Widened so that the subtraction cannot overflow. With lower bound 1 and 3 elements, index 3
    // gives offset 2, while 0 gives -1 and 4 gives 3, both refused.
    long long offset = static_cast<long long>(index) - psa->rgsabound[0].lLbound;
    if (offset < 0 || offset >= static_cast<long long>(psa->rgsabound[0].cElements))
        return nullptr;
    return static_cast<char*>(psa->pvData) + offset * psa->cbElements;
}

// Accepts a whole decimal number with blanks around it: " 42 " gives 42, while "42x", an empty
// string and a value outside long long fail. The output is written on success only.
bool ParseLong(const wchar_t* text, long long& out)
{
    if (!text)
        return false;
    while (*text == L' ' || *text == L'\t')
        ++text;
    wchar_t* end = nullptr;
    errno = 0;
    long long v = std::wcstoll(text, &end, 10);
    if (end == text || errno != 0)
        return false;
    while (*end == L' ' || *end == L'\t')
        ++end;
    if (*end != L'\0')
        return false;
    out = v;
    return true;
}

} // namespace

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg)
        return;
    std::memset(static_cast<void*>(pvarg), 0, sizeof(VARIANT));
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg)
        return E_INVALIDARG;
    // A by-reference value points at storage owned elsewhere, so it is forgotten without being
    // freed. VT_ARRAY is a flag combined with the element type, so it is tested as a bit before
    // the switch on plain types.
    if (!(pvarg->vt & VT_BYREF)) {
        if (pvarg->vt & VT_ARRAY) {
            SafeArrayDestroy(pvarg->parray);
        } else {
            switch (pvarg->vt) {
            case VT_BSTR:
                SysFreeString(pvarg->bstrVal);
                break;
            case VT_UNKNOWN:
                if (pvarg->punkVal)
                    pvarg->punkVal->Release();
                break;
            case VT_DISPATCH:
                if (pvarg->pdispVal)
                    pvarg->pdispVal->Release();
                break;
            default:
                break;
            }
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

namespace {

// Frees what dest held, then takes value's bits as they are; value's owner must not
// free them again.
void ReplaceBits(VARIANT* dest, const VARIANT* value)
{
    VariantClear(dest);
    std::memcpy(static_cast<void*>(dest), value, sizeof(VARIANT));
}

} // namespace

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc)
{
    if (!pvargDest || !pvargSrc)
        return E_INVALIDARG;
    if (pvargDest == pvargSrc)
        return S_OK;
    // Build the copy first, so a failure leaves the target cleared but consistent.
    VARIANT copy;
    // Starts from a bitwise copy, which is already complete for plain and by-reference values. The
    // branches below replace or add a reference to what the source owns, so the two variants never
    // free the same thing.
    std::memcpy(static_cast<void*>(&copy), pvargSrc, sizeof(VARIANT));
    if (!(pvargSrc->vt & VT_BYREF)) {
        if (pvargSrc->vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (pvargSrc->parray) {
                HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
        } else if (pvargSrc->vt == VT_BSTR) {
            if (pvargSrc->bstrVal) {
                copy.bstrVal = SysAllocStringLen(pvargSrc->bstrVal, SysStringLen(pvargSrc->bstrVal));
                if (!copy.bstrVal)
                    return E_OUTOFMEMORY;
            }
        } else if (pvargSrc->vt == VT_UNKNOWN || pvargSrc->vt == VT_DISPATCH) {
            // punkVal and pdispVal share the same storage, so one AddRef serves both interface
            // types.
            if (copy.punkVal)
                copy.punkVal->AddRef();
        }
    }
    // Nothing can fail from here on. The old target is freed only now, so a source that lives
    // inside it has already been copied.
    ReplaceBits(pvargDest, &copy);
    return S_OK;
}

// Converts by way of one long long: the source is read into number, then number is written as the
// target type. Floating-point, date, interface, array and by-reference sources are refused unless
// the type already matches. The source and target may be the same variant, because the result is
// built apart and swapped in at the end.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt)
{
    if (!pvargDest || !pvarSrc)
        return E_INVALIDARG;
    if (pvarSrc->vt == vt)
        return VariantCopy(pvargDest, pvarSrc);

    long long number = 0;
    bool numeric = true;
    switch (pvarSrc->vt) {
    case VT_EMPTY:
        number = 0;
        break;
    case VT_I1:
        number = pvarSrc->cVal;
        break;
    case VT_UI1:
        number = pvarSrc->bVal;
        break;
    case VT_I2:
        number = pvarSrc->iVal;
        break;
    case VT_UI2:
        number = pvarSrc->uiVal;
        break;
    case VT_I4:
    case VT_INT:
        number = pvarSrc->lVal;
        break;
    case VT_UI4:
    case VT_UINT:
        number = pvarSrc->ulVal;
        break;
    case VT_I8:
        number = pvarSrc->llVal;
        break;
    case VT_UI8:
        number = static_cast<long long>(pvarSrc->ullVal);
        break;
    case VT_BOOL:
        // True travels as -1, so it becomes -1 as VT_I4 and 255 as VT_UI1.
        number = pvarSrc->boolVal ? -1 : 0;
        break;
    case VT_BSTR:
        numeric = false;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }

    VARIANT result;
    VariantInit(&result);
    if (vt == VT_BSTR) {
        std::wstring text;
        // Booleans become words rather than -1 or 0, and an empty variant becomes an empty string.
        if (pvarSrc->vt == VT_BOOL)
            text = pvarSrc->boolVal ? L"True" : L"False";
        else if (pvarSrc->vt != VT_EMPTY)
            text = std::to_wstring(number);
        result.vt = VT_BSTR;
        result.bstrVal = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
        if (!result.bstrVal)
            return E_OUTOFMEMORY;
    } else {
        // A string is tried as a number first, so "5" converts to true and "0" to false. The words
        // True and False, in exactly that case, are accepted for a VT_BOOL target alone; "True" to
        // VT_I4 is a type mismatch.
        if (!numeric && !ParseLong(pvarSrc->bstrVal, number)) {
            if (vt == VT_BOOL && pvarSrc->bstrVal &&
                (std::wcscmp(pvarSrc->bstrVal, L"True") == 0 || std::wcscmp(pvarSrc->bstrVal, L"False") == 0))
                number = pvarSrc->bstrVal[0] == L'T' ? -1 : 0;
            else
                return DISP_E_TYPEMISMATCH;
        }
        result.vt = vt;
        switch (vt) {
        case VT_BOOL:
            result.boolVal = number ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case VT_I1:
            result.cVal = static_cast<CHAR>(number);
            break;
        case VT_UI1:
            result.bVal = static_cast<BYTE>(number);
            break;
        case VT_I2:
            result.iVal = static_cast<SHORT>(number);
            break;
        case VT_UI2:
            result.uiVal = static_cast<USHORT>(number);
            break;
        case VT_I4:
        case VT_INT:
            result.lVal = static_cast<LONG>(number);
            break;
        case VT_UI4:
        case VT_UINT:
            result.ulVal = static_cast<ULONG>(number);
            break;
        case VT_I8:
            result.llVal = number;
            break;
        case VT_UI8:
            result.ullVal = static_cast<ULONGLONG>(number);
            break;
        case VT_R8:
            result.dblVal = static_cast<double>(number);
            break;
        default:
            return DISP_E_TYPEMISMATCH;
        }
    }
    ReplaceBits(pvargDest, &result);
    return S_OK;
}

// Moves the value in without copying it. The source is emptied afterwards, so exactly one variant
// owns the string, array or reference.
HRESULT CComVariant::Attach(VARIANT* src)
{
    if (!src)
        return E_INVALIDARG;
    if (src == this)
        return S_OK;
    ReplaceBits(this, src);
    VariantInit(src);
    return S_OK;
}

// The reverse move: whatever dest held is freed first, so it must be an initialised variant and
// not raw memory.
HRESULT CComVariant::Detach(VARIANT* dest)
{
    if (!dest)
        return E_POINTER;
    if (dest == this)
        return S_OK;
    ReplaceBits(dest, this);
    VariantInit(this);
    return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    ULONG size = ElementSize(vt);
    if (size == 0)
        return nullptr;
    // Keeps the byte count within size_t before anything is allocated.
    if (cElements > SIZE_MAX / size)
        return nullptr;
    // Value-initialised, so the lock count starts at 0.
    auto* block = new (std::nothrow) SafeArrayBlock{};
    if (!block)
        return nullptr;
    block->vt = vt;
    SAFEARRAY& sa = block->array;
    sa.cDims = 1;
    sa.fFeatures = FeaturesFor(vt);
    sa.cbElements = size;
    sa.rgsabound[0].cElements = cElements;
    sa.rgsabound[0].lLbound = lLbound;
    // Zeroed, so that owned elements start out as null BSTRs, null pointers and
    // VT_EMPTY variants.
    sa.pvData = std::calloc(cElements ? cElements : 1, size);
    if (!sa.pvData) {
        delete block;
        return nullptr;
    }
    return &sa;
}

// One dimension is all that is supported, which is why the rest of the code reads rgsabound[0]
// alone.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    if (cDims != 1 || !rgsabound)
        return nullptr;
    return SafeArrayCreateVector(vt, rgsabound[0].lLbound, rgsabound[0].cElements);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa)
        return S_OK;
    // A locked array is refused untouched, since someone still holds its data pointer. It can be
    // destroyed once each SafeArrayAccessData has had its SafeArrayUnaccessData.
    if (psa->cLocks)
        return DISP_E_ARRAYISLOCKED;
    SafeArrayBlock* block = BlockOf(psa);
    char* data = static_cast<char*>(psa->pvData);
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i)
        ClearElement(block->vt, data + static_cast<std::size_t>(i) * psa->cbElements);
    std::free(psa->pvData);
    delete block;
    return S_OK;
}

// Stores a copy, so the caller keeps ownership of what it passed.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    char* element = ElementAt(psa, rgIndices[0]);
    if (!element)
        return DISP_E_BADINDEX;
    VARTYPE vt = BlockOf(psa)->vt;
    // For BSTRs and interfaces the argument is the value itself, not a pointer to it.
    const void* source = pv;
    BSTR text = nullptr;
    IUnknown* object = nullptr;
    if (vt == VT_BSTR) {
        text = static_cast<BSTR>(pv);
        source = &text;
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        object = static_cast<IUnknown*>(pv);
        source = &object;
    }
    // A VARIANT is the largest element type, so this buffer fits them all. The copy is staged
    // before the old element is cleared: a failed copy keeps the old element, and storing an
    // element's own string back does not read freed memory.
    alignas(VARIANT) char staged[sizeof(VARIANT)];
    HRESULT hr = CopyElement(vt, staged, source, psa->cbElements);
    if (FAILED(hr))
        return hr;
    ClearElement(vt, element);
    // Ownership moves with the bits, so the staged copy must not be cleared as well.
    std::memcpy(element, staged, psa->cbElements);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!psa || !rgIndices || !pv)
        return E_INVALIDARG;
    char* element = ElementAt(psa, rgIndices[0]);
    if (!element)
        return DISP_E_BADINDEX;
    // The caller receives its own copy and must free it. For strings and interfaces pv points to
    // the variable to fill, unlike in SafeArrayPutElement, and its previous content is not
    // released.
    return CopyElement(BlockOf(psa)->vt, pv, element, psa->cbElements);
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound)
        return E_INVALIDARG;
    if (nDim != 1)
        return DISP_E_BADINDEX;
    *plUbound = static_cast<LONG>(psa->rgsabound[0].lLbound + static_cast<long long>(psa->rgsabound[0].cElements) - 1);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa)
{
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa)
{
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt)
        return E_INVALIDARG;
    *pvt = BlockOf(psa)->vt;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData)
        return E_INVALIDARG;
    // Locks are counted, so nested accesses are fine. The pointer handed out is the live storage,
    // not a copy.
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa)
{
    if (!psa)
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Makes a deep copy with the same type and bounds but no locks, even when the source is locked. A
// null source gives a null copy and counts as success.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut)
        return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa)
        return S_OK;
    VARTYPE vt = BlockOf(psa)->vt;
    SAFEARRAY* copy = SafeArrayCreateVector(vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy)
        return E_OUTOFMEMORY;
    for (ULONG i = 0; i < psa->rgsabound[0].cElements; ++i) {
        std::size_t offset = static_cast<std::size_t>(i) * psa->cbElements;
        HRESULT hr = CopyElement(vt, static_cast<char*>(copy->pvData) + offset, static_cast<char*>(psa->pvData) + offset,
                                 psa->cbElements);
        if (FAILED(hr)) {
            // Elements not reached yet are still zero from the allocation, so destroying a partial
            // copy frees just what was copied.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}
