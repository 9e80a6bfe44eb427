// Downloading a URL to a file, with progress reports and cancellation through a bind
// status callback.
//
// The download runs synchronously on the calling thread. Only http and https are
// fetched (redirects too), certificates are verified, at most 5 redirects are followed,
// and a connection that cannot be made within 30 seconds or that delivers nothing for
// 60 seconds fails. The callback hears, in order:
//
//     OnStartBinding(0, binding)
//     OnProgress(0, 0, BINDSTATUS_FINDINGRESOURCE, host)
//     OnProgress(0, 0, BINDSTATUS_CONNECTING, numeric address)
//     OnProgress(0, 0, BINDSTATUS_REDIRECTING, new URL)      for each redirect, then
//                                                           finding again when the host
//                                                           changes, and connecting
//                                                           when a new connection opens
//     OnProgress(0, total, BINDSTATUS_BEGINDOWNLOADDATA, URL)
//     OnProgress(got, total, BINDSTATUS_DOWNLOADINGDATA, URL) as data arrives
//     OnProgress(got, total, BINDSTATUS_ENDDOWNLOADDATA, URL)
//     OnProgress(got, total, BINDSTATUS_CACHEFILENAMEAVAILABLE, file)
//     OnStopBinding(result, error text or null)
//
// where total is the announced length (0 when the server gives none). E_ABORT from
// OnProgress, or IBinding::Abort from any thread, stops the download with E_ABORT; a
// failed OnStartBinding does too. Whatever ends a download early, no file is left:
// data is written to a temporary name in the target folder and renamed into place only
// when everything arrived.
#pragma once

#include "platform/base/com/DataObject.h"
#include "platform/base/com/Unknown.h"

struct IBindCtx;
typedef IBindCtx* LPBC;

enum BINDSTATUS : ULONG {
    BINDSTATUS_FINDINGRESOURCE = 1,
    BINDSTATUS_CONNECTING = 2,
    BINDSTATUS_REDIRECTING = 3,
    BINDSTATUS_BEGINDOWNLOADDATA = 4,
    BINDSTATUS_DOWNLOADINGDATA = 5,
    BINDSTATUS_ENDDOWNLOADDATA = 6,
    BINDSTATUS_BEGINDOWNLOADCOMPONENTS = 7,
    BINDSTATUS_INSTALLINGCOMPONENTS = 8,
    BINDSTATUS_ENDDOWNLOADCOMPONENTS = 9,
    BINDSTATUS_USINGCACHEDCOPY = 10,
    BINDSTATUS_SENDINGREQUEST = 11,
    BINDSTATUS_CLASSIDAVAILABLE = 12,
    BINDSTATUS_MIMETYPEAVAILABLE = 13,
    BINDSTATUS_CACHEFILENAMEAVAILABLE = 14,
    BINDSTATUS_BEGINSYNCOPERATION = 15,
    BINDSTATUS_ENDSYNCOPERATION = 16,
    BINDSTATUS_BEGINUPLOADDATA = 17,
    BINDSTATUS_UPLOADINGDATA = 18,
    BINDSTATUS_ENDUPLOADDATA = 19,
    BINDSTATUS_PROTOCOLCLASSID = 20,
    BINDSTATUS_ENCODING = 21,
    BINDSTATUS_VERIFIEDMIMETYPEAVAILABLE = 22,
    BINDSTATUS_CLASSINSTALLLOCATION = 23,
    BINDSTATUS_DECODING = 24,
    BINDSTATUS_LOADINGMIMEHANDLER = 25,
    BINDSTATUS_CONTENTDISPOSITIONATTACH = 26,
    BINDSTATUS_FILTERREPORTMIMETYPE = 27,
    BINDSTATUS_CLSIDCANINSTANTIATE = 28,
    BINDSTATUS_IUNKNOWNAVAILABLE = 29,
    BINDSTATUS_DIRECTBIND = 30,
    BINDSTATUS_RAWMIMETYPE = 31,
    BINDSTATUS_PROXYDETECTING = 32,
    BINDSTATUS_ACCEPTRANGES = 33,
};

#define INET_E_INVALID_URL (static_cast<HRESULT>(0x800C0002L))
#define INET_E_NO_SESSION (static_cast<HRESULT>(0x800C0003L))
#define INET_E_CANNOT_CONNECT (static_cast<HRESULT>(0x800C0004L))
#define INET_E_RESOURCE_NOT_FOUND (static_cast<HRESULT>(0x800C0005L))
#define INET_E_OBJECT_NOT_FOUND (static_cast<HRESULT>(0x800C0006L))
#define INET_E_DATA_NOT_AVAILABLE (static_cast<HRESULT>(0x800C0007L))
#define INET_E_DOWNLOAD_FAILURE (static_cast<HRESULT>(0x800C0008L))
#define INET_E_AUTHENTICATION_REQUIRED (static_cast<HRESULT>(0x800C0009L))
#define INET_E_NO_VALID_MEDIA (static_cast<HRESULT>(0x800C000AL))
#define INET_E_CONNECTION_TIMEOUT (static_cast<HRESULT>(0x800C000BL))
#define INET_E_INVALID_REQUEST (static_cast<HRESULT>(0x800C000CL))
#define INET_E_UNKNOWN_PROTOCOL (static_cast<HRESULT>(0x800C000DL))
#define INET_E_SECURITY_PROBLEM (static_cast<HRESULT>(0x800C000EL))
#define INET_E_CANNOT_LOAD_DATA (static_cast<HRESULT>(0x800C000FL))
#define INET_E_CANNOT_INSTANTIATE_OBJECT (static_cast<HRESULT>(0x800C0010L))
#define INET_E_REDIRECT_FAILED (static_cast<HRESULT>(0x800C0014L))
#define INET_E_REDIRECT_TO_DIR (static_cast<HRESULT>(0x800C0015L))

// What a download asks of its callback; nothing here reads it, so it stays as the
// callback leaves it.
typedef struct _tagBINDINFO {
    ULONG cbSize;
    LPWSTR szExtraInfo;
    DWORD grfBindInfoF;
    DWORD dwBindVerb;
    LPWSTR szCustomVerb;
    DWORD cbstgmedData;
    DWORD dwOptions;
    DWORD dwOptionsFlags;
    DWORD dwCodePage;
} BINDINFO;

// The running download, handed to OnStartBinding. Abort may be called from any thread
// and ends the download at its next step (within about a second when the server is
// silent). The other operations are not offered (E_NOTIMPL).
struct IBinding : public IUnknown {
    STDMETHOD(Abort)() = 0;
    STDMETHOD(Suspend)() = 0;
    STDMETHOD(Resume)() = 0;
    STDMETHOD(SetPriority)(LONG nPriority) = 0;
    STDMETHOD(GetPriority)(LONG* pnPriority) = 0;
    STDMETHOD(GetBindResult)(CLSID* pclsidProtocol, DWORD* pdwResult, LPOLESTR* pszResult, DWORD* pdwReserved) = 0;
};
DYVEX_DECLARE_UUID(IBinding, "{79EAC9C0-BAF9-11CE-8C82-00AA004BA90B}");

struct IBindStatusCallback : public IUnknown {
    STDMETHOD(OnStartBinding)(DWORD dwReserved, IBinding* pib) = 0;
    STDMETHOD(GetPriority)(LONG* pnPriority) = 0;
    STDMETHOD(OnLowResource)(DWORD reserved) = 0;
    STDMETHOD(OnProgress)(ULONG ulProgress, ULONG ulProgressMax, ULONG ulStatusCode, LPCWSTR szStatusText) = 0;
    STDMETHOD(OnStopBinding)(HRESULT hresult, LPCWSTR szError) = 0;
    STDMETHOD(GetBindInfo)(DWORD* grfBINDF, BINDINFO* pbindinfo) = 0;
    STDMETHOD(OnDataAvailable)(DWORD grfBSCF, DWORD dwSize, FORMATETC* pformatetc, STGMEDIUM* pstgmed) = 0;
    STDMETHOD(OnObjectAvailable)(REFIID riid, IUnknown* punk) = 0;
};
typedef IBindStatusCallback* LPBINDSTATUSCALLBACK;
DYVEX_DECLARE_UUID(IBindStatusCallback, "{79EAC9C1-BAF9-11CE-8C82-00AA004BA90B}");
#define IID_IBindStatusCallback __uuidof(IBindStatusCallback)
#define IID_IBinding __uuidof(IBinding)

// Downloads into the download cache, $XDG_CACHE_HOME/dyvex/download/, always fetching
// afresh, and copies the cache file's path into szFileName. A later download of the
// same URL replaces its cache file. E_OUTOFMEMORY (and no file) when the path does not
// fit cchFileName characters with its NUL.
//
// Results: S_OK; E_INVALIDARG; INET_E_INVALID_URL (not an http or https URL);
// INET_E_RESOURCE_NOT_FOUND (HTTP 404 or 410, or an unknown host);
// INET_E_DOWNLOAD_FAILURE (any other HTTP status from 400 on, or a broken transfer);
// INET_E_CANNOT_CONNECT; INET_E_CONNECTION_TIMEOUT; INET_E_SECURITY_PROBLEM (a
// certificate that does not verify); INET_E_REDIRECT_FAILED (too many redirects, or
// one to another scheme); E_ABORT; or the failure to write the file.
HRESULT URLDownloadToCacheFileW(LPUNKNOWN lpUnkcaller, LPCWSTR szURL, LPWSTR szFileName, DWORD cchFileName,
                                DWORD dwReserved, IBindStatusCallback* pBSC);
// The same into a file of the caller's choice, which is replaced only by a complete
// download.
HRESULT URLDownloadToFileW(LPUNKNOWN pCaller, LPCWSTR szURL, LPCWSTR szFileName, DWORD dwReserved,
                           IBindStatusCallback* lpfnCB);
// S_OK for an absolute http or https URL with a host, S_FALSE for anything else,
// E_INVALIDARG for null.
HRESULT IsValidURL(LPBC pBC, LPCWSTR szURL, DWORD dwReserved);

namespace dyvex {
// The folder of downloaded files, with a trailing "/" (not created here).
CString GetDownloadCacheFolder();
} // namespace dyvex
