/*
 * Packs file names and a drop point into a global memory block, reads such blocks back, and wraps
 * one global block as a COM data object. BuildHDrop writes the layout that ReadDropNames parses;
 * the two Drag queries and ReadHDrop are thin layers over that parser. A block has one owner at a
 * time, which ends it with DragFinish, ReleaseStgMedium or the data object's destructor. GetData
 * gives out copies, so a receiver can free its medium without touching the object's own block.
 */
#include "platform/base/com/DataObject.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/Utf16.h"
#include "platform/base/WinError.h"

void ReleaseStgMedium(LPSTGMEDIUM pmedium)
{
    if (!pmedium)
        return;
    // When an owner object is set it has charge of the data, so freeing the handle here as well
    // would release it twice.
    if (pmedium->pUnkForRelease) {
        pmedium->pUnkForRelease->Release();
    } else {
        switch (pmedium->tymed) {
        case TYMED_HGLOBAL:
            GlobalFree(pmedium->hGlobal);
            break;
        case TYMED_FILE:
            CoTaskMemFree(pmedium->lpszFileName);
            break;
        case TYMED_ISTREAM:
            if (pmedium->pstm)
                pmedium->pstm->Release();
            break;
        default:
            break;
        }
    }
    // Clearing sets tymed to TYMED_NULL and drops the owner, so a second call on the same record
    // frees nothing.
    std::memset(static_cast<void*>(pmedium), 0, sizeof(*pmedium));
}

namespace {

// The names of a drop block, read within its bounds.
bool ReadDropNames(HDROP hDrop, std::vector<CString>& names, POINT* pt, BOOL* nonClient)
{
    HGLOBAL block = GlobalFromHDrop(hDrop);
    SIZE_T size = GlobalSize(block);
    const char* data = static_cast<const char*>(GlobalLock(block));
    if (!data)
        return false;
    if (size < sizeof(DROPFILES)) {
        GlobalUnlock(block);
        return false;
    }
    DROPFILES header;
    std::memcpy(&header, data, sizeof(header));
    if (pt)
        *pt = header.pt;
    if (nonClient)
        *nonClient = header.fNC;
    // The offset must lie past the header and within the block; one equal to size gives an empty
    // list. With a bad offset the call still succeeds for a caller that asked for the point, which
    // has already been read from the header.
    if (header.pFiles < sizeof(DROPFILES) || header.pFiles > size) {
        GlobalUnlock(block);
        return pt != nullptr || nonClient != nullptr;
    }
    const char* p = data + header.pFiles;
    const char* end = data + size;
    if (header.fWide) {
        // Each pass takes one name. The bytes 61 00 62 00 00 00 00 00 give the 4-byte name "ab",
        // the zero unit after it is skipped, and the next pass meets a zero unit at once and
        // stops. Asking for 2 bytes before each read keeps a lone last byte from being taken as
        // half a unit.
        while (end - p >= 2) {
            const char* start = p;
            while (end - p >= 2 && (p[0] != 0 || p[1] != 0))
                p += 2;
            if (p == start)
                break; // the empty name that ends the list
            names.push_back(CString(dyvex::FromUtf16LE(start, static_cast<std::size_t>(p - start)).c_str()));
            if (end - p >= 2)
                p += 2;
        }
    } else {
        while (p < end) {
            const char* start = p;
            while (p < end && *p != 0)
                ++p;
            if (p == start)
                break;
            names.push_back(CString(dyvex::AnsiToWide(start, static_cast<int>(p - start)).c_str()));
            if (p < end)
                ++p;
        }
    }
    GlobalUnlock(block);
    return true;
}

} // namespace

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    std::vector<CString> names;
    if (!ReadDropNames(hDrop, names, nullptr, nullptr))
        return 0;
    if (iFile == 0xFFFFFFFFu)
        return static_cast<UINT>(names.size());
    if (iFile >= names.size())
        return 0;
    const CString& name = names[iFile];
    if (!lpszFile)
        return static_cast<UINT>(name.GetLength());
    if (cch == 0)
        return 0;
    UINT n = static_cast<UINT>(name.GetLength());
    // One place is kept for the NUL: with cch 4 and a 10-character name, n becomes 3 and the NUL
    // goes to index 3. The return for cch 0 above keeps cch - 1 from wrapping round.
    if (n > cch - 1)
        n = cch - 1;
    std::wmemcpy(lpszFile, name.GetString(), n);
    lpszFile[n] = L'\0';
    return n;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt)
{
    std::vector<CString> names;
    POINT pt{};
    BOOL nonClient = FALSE;
    if (!ReadDropNames(hDrop, names, &pt, &nonClient))
        return FALSE;
    if (lppt)
        *lppt = pt;
    return nonClient ? FALSE : TRUE;
}

void DragFinish(HDROP hDrop)
{
    GlobalFree(GlobalFromHDrop(hDrop));
}

namespace dyvex {

HDROP BuildHDrop(const std::vector<CString>& paths, POINT pt, bool nonClient)
{
    std::string list;
    for (const CString& path : paths) {
        list += ToUtf16LE(std::wstring(path.GetString(), static_cast<std::size_t>(path.GetLength())), false);
        list.append(2, '\0');
    }
    // This extra unit is the empty name at which ReadDropNames stops. With no paths it is the
    // whole list, and the block is 20 + 2 = 22 bytes.
    list.append(2, '\0');
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(DROPFILES) + list.size());
    if (!block)
        return nullptr;
    char* data = static_cast<char*>(GlobalLock(block));
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.pt = pt;
    header.fNC = nonClient ? TRUE : FALSE;
    header.fWide = TRUE;
    std::memcpy(data, &header, sizeof(header));
    std::memcpy(data + sizeof(header), list.data(), list.size());
    GlobalUnlock(block);
    return HDropFromGlobal(block);
}

std::vector<CString> ReadHDrop(HDROP hDrop)
{
    std::vector<CString> names;
    // The result is not checked, so a bad handle and an empty list both come back as an empty
    // vector.
    ReadDropNames(hDrop, names, nullptr, nullptr);
    return names;
}

namespace {

class SingleFormatDataObject final : public IDataObject {
public:
    SingleFormatDataObject(CLIPFORMAT format, HGLOBAL block) : m_format(format), m_block(block) {}
    ~SingleFormatDataObject() { GlobalFree(m_block); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, __uuidof(IDataObject))) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHODIMP GetData(FORMATETC* fmt, STGMEDIUM* medium) override
    {
        if (!fmt || !medium)
            return E_INVALIDARG;
        // Cleared before the format is checked, so after a refusal the medium holds TYMED_NULL and
        // ReleaseStgMedium frees nothing.
        std::memset(static_cast<void*>(medium), 0, sizeof(*medium));
        HRESULT hr = QueryGetData(fmt);
        if (hr != S_OK)
            return hr;
        SIZE_T size = GlobalSize(m_block);
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        if (!copy)
            return E_OUTOFMEMORY;
        void* to = GlobalLock(copy);
        const void* from = GlobalLock(m_block);
        if (size)
            std::memcpy(to, from, size);
        GlobalUnlock(m_block);
        GlobalUnlock(copy);
        // pUnkForRelease stays null from the clearing above, which leaves the copy to the
        // receiver: ReleaseStgMedium then frees it with GlobalFree.
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = copy;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* fmt) override
    {
        if (!fmt)
            return E_INVALIDARG;
        if (fmt->cfFormat != m_format)
            return DV_E_FORMATETC;
        // tymed is a set of bits, so a request for TYMED_HGLOBAL | TYMED_ISTREAM (5) passes and
        // TYMED_ISTREAM alone (4) is refused.
        if (!(fmt->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        if (fmt->dwAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        return S_OK;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA** out) override
    {
        if (out)
            *out = nullptr;
        return OLE_E_ADVISENOTSUPPORTED;
    }

private:
    // Starts at 1 for the creator, so CreateSingleFormatDataObject hands out the pointer without
    // another AddRef.
    std::atomic<ULONG> m_refs{1};
    CLIPFORMAT m_format;
    HGLOBAL m_block;
};

} // namespace

HRESULT CreateSingleFormatDataObject(CLIPFORMAT format, HGLOBAL block, IDataObject** ppDataObject)
{
    if (!ppDataObject)
        return E_POINTER;
    *ppDataObject = nullptr;
    if (GlobalFlags(block) == GMEM_INVALID_HANDLE)
        return E_INVALIDARG;
    auto* object = new (std::nothrow) SingleFormatDataObject(format, block);
    // No object took the block in this case, so it still belongs to the caller.
    if (!object)
        return E_OUTOFMEMORY;
    *ppDataObject = object;
    return S_OK;
}

} // namespace dyvex
