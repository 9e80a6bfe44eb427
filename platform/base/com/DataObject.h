// Data transfer: IDataObject with its format and storage records, the standard
// clipboard format ids, and the file-drop block (DROPFILES) behind HDROP.
//
// DROPFILES is an external layout, byte for byte: the clipboard, WM_DROPFILES and the
// file-manager host all hand the same block around. With fWide set the names are
// UTF-16LE code units (not our 4-byte wchar_t), each ended by a NUL unit, the list
// ended by one more; without it they are bytes in the ANSI code page.
#pragma once

#include <vector>

#include "platform/base/String.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/base/com/Stream.h"
#include "platform/base/com/Unknown.h"

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17

typedef WORD CLIPFORMAT;

#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16

#define DV_E_FORMATETC (static_cast<HRESULT>(0x80040064L))
#define DV_E_TYMED (static_cast<HRESULT>(0x80040069L))
#define DV_E_LINDEX (static_cast<HRESULT>(0x80040068L))
#define DV_E_DVASPECT (static_cast<HRESULT>(0x8004006BL))
#define OLE_E_ADVISENOTSUPPORTED (static_cast<HRESULT>(0x80040003L))
#define DATA_S_SAMEFORMATETC (static_cast<HRESULT>(0x00040130L))

struct DVTARGETDEVICE;
struct IAdviseSink;
struct IEnumSTATDATA;
struct IEnumFORMATETC;
struct IStorage;

typedef struct tagFORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
} FORMATETC, *LPFORMATETC;

typedef struct tagSTGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IStream* pstm;
        IStorage* pstg;
    };
    // When set, releasing the medium releases this object instead of freeing the data.
    IUnknown* pUnkForRelease;
} STGMEDIUM, *LPSTGMEDIUM;

// Frees the data by its kind (global block, file name, stream) or, when the medium has
// pUnkForRelease, releases that object instead; then clears the record.
void ReleaseStgMedium(LPSTGMEDIUM pmedium);

struct IDataObject : public IUnknown {
    STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    STDMETHOD(QueryGetData)(FORMATETC* pformatetc) = 0;
    STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) = 0;
    STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    STDMETHOD(DUnadvise)(DWORD dwConnection) = 0;
    STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) = 0;
};
typedef IDataObject* LPDATAOBJECT;
DYVEX_DECLARE_UUID(IDataObject, "{0000010E-0000-0000-C000-000000000046}");

#pragma pack(push, 1)
typedef struct _DROPFILES {
    DWORD pFiles; // offset of the name list from the start of the block
    POINT pt;     // the drop point
    BOOL fNC;     // the point is in the non-client area
    BOOL fWide;   // the names are UTF-16LE
} DROPFILES, *LPDROPFILES;
#pragma pack(pop)
static_assert(sizeof(DROPFILES) == 20, "DROPFILES is a 20-byte external record");

// An HDROP is the global block that holds a DROPFILES.
inline HDROP HDropFromGlobal(HGLOBAL h) { return reinterpret_cast<HDROP>(h); }
inline HGLOBAL GlobalFromHDrop(HDROP h) { return reinterpret_cast<HGLOBAL>(h); }

// iFile 0xFFFFFFFF gives the number of names; a null buffer gives the length of name
// iFile in characters (no NUL). Otherwise copies at most cch - 1 characters and a NUL
// and returns the count copied. Names are read only within the block, so a list that
// is not terminated ends at the block's end. 0 for a bad handle or index.
UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
#define DragQueryFile DragQueryFileW
// TRUE when the point is in the client area.
BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt);
// Frees the block.
void DragFinish(HDROP hDrop);

namespace dyvex {

// A movable, zero-filled, shareable block with a DROPFILES (fWide set) and the paths
// as UTF-16LE. Null when memory runs out.
HDROP BuildHDrop(const std::vector<CString>& paths, POINT pt, bool nonClient = false);
// Every name of the block, in order.
std::vector<CString> ReadHDrop(HDROP hDrop);

// A data object that offers one global block in one format (copied for each
// GetData, as TYMED_HGLOBAL, any index, DVASPECT_CONTENT). It takes the block.
HRESULT CreateSingleFormatDataObject(CLIPFORMAT format, HGLOBAL block, IDataObject** ppDataObject);

} // namespace dyvex
