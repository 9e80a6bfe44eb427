// VARIANT, the tagged value of automation calls, and a one-dimensional SAFEARRAY.
#pragma once

#include "platform/base/com/Bstr.h"
#include "platform/base/com/Unknown.h"

struct IDispatch;
struct tagSAFEARRAY;

typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef double DATE;
typedef LONG SCODE;
typedef double DOUBLE;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : unsigned short {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

#define DISP_E_BADVARTYPE (static_cast<HRESULT>(0x80020008L))
#define DISP_E_TYPEMISMATCH (static_cast<HRESULT>(0x80020005L))
#define DISP_E_ARRAYISLOCKED (static_cast<HRESULT>(0x8002000DL))
#define DISP_E_BADINDEX (static_cast<HRESULT>(0x8002000BL))

typedef struct tagSAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND, *LPSAFEARRAYBOUND;

// Only vectors (one dimension) are made here.
typedef struct tagSAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    LPVOID pvData;
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY, *LPSAFEARRAY;

#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800

typedef struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        LONG* plVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        struct tagVARIANT* pvarVal;
        LPVOID byref;
    };
} VARIANT, *LPVARIANT, VARIANTARG, *LPVARIANTARG;

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (a BSTR, an interface reference, an array) and leaves
// it VT_EMPTY. By-reference values own nothing.
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears the target, then copies: a BSTR is duplicated, an interface gets a reference,
// an array is copied with its elements.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// Conversions between VT_I4, VT_BOOL, VT_BSTR, VT_EMPTY and the other integer types;
// DISP_E_TYPEMISMATCH where text does not read as a number.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);

// Elements of VT_BSTR, VT_VARIANT, VT_UNKNOWN and VT_DISPATCH arrays are owned by the
// array: put copies in, get copies out, and destroying the array frees them.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

// Owns the value it holds.
class CComVariant : public tagVARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    CComVariant(const VARIANT& src)
    {
        VariantInit(this);
        VariantCopy(this, &src);
    }
    CComVariant(const CComVariant& src) : CComVariant(static_cast<const VARIANT&>(src)) {}
    CComVariant(LPCOLESTR psz)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocString(psz ? psz : L"");
    }
    CComVariant(const CString& s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = dyvex::AllocSysString(s);
    }
    CComVariant(bool b) noexcept
    {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(int n, VARTYPE type = VT_I4) noexcept
    {
        VariantInit(this);
        vt = type == VT_INT ? VT_INT : VT_I4;
        lVal = n;
    }
    CComVariant(double d) noexcept
    {
        VariantInit(this);
        vt = VT_R8;
        dblVal = d;
    }
    CComVariant(IDispatch* p) noexcept;
    CComVariant(IUnknown* p) noexcept
    {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = p;
        if (p)
            p->AddRef();
    }
    ~CComVariant() { VariantClear(this); }

    CComVariant& operator=(const CComVariant& src)
    {
        if (this != &src)
            VariantCopy(this, &src);
        return *this;
    }
    CComVariant& operator=(const VARIANT& src)
    {
        if (this != &src)
            VariantCopy(this, &src);
        return *this;
    }
    CComVariant& operator=(LPCOLESTR psz)
    {
        CComVariant v(psz);
        return *this = v;
    }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* src = nullptr)
    {
        return VariantChangeType(this, src ? src : this, 0, vtNew);
    }
    // Takes the value of src, which is left VT_EMPTY.
    HRESULT Attach(VARIANT* src);
    // Gives the value to dest (cleared first); this is left VT_EMPTY.
    HRESULT Detach(VARIANT* dest);
};
