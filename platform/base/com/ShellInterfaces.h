// The interfaces a file-manager extension implements (IShellExtInit, IContextMenu),
// the invocation record, a minimal IShellFolder, and item identifier lists.
//
// An item identifier list (PIDL) is here a record of one path: one item whose bytes
// are a tag and the NUL-terminated wide path, followed by the empty item that ends
// every list. It is allocated with CoTaskMemAlloc and freed with ILFree.
#pragma once

#include "platform/base/String.h"
#include "platform/base/com/DataObject.h"
#include "platform/base/com/Unknown.h"

#pragma pack(push, 1)
typedef struct _SHITEMID {
    USHORT cb; // the item's size in bytes, cb included
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST;
#pragma pack(pop)
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCUIDLIST_RELATIVE;
typedef ITEMIDLIST* PIDLIST_RELATIVE;
typedef const ITEMIDLIST* PCUITEMID_CHILD;
typedef const ITEMIDLIST* PCUITEMID_CHILD_ARRAY;

// Null when the path is empty or too long for one item.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR pszPath);
#define ILCreateFromPath ILCreateFromPathW
PIDLIST_ABSOLUTE ILClone(PCIDLIST_ABSOLUTE pidl);
void ILFree(PIDLIST_RELATIVE pidl);
// pszPath holds MAX_PATH characters. FALSE (with an empty pszPath) when the list is
// not a path record or the path does not fit.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE pidl, LPWSTR pszPath);
#define SHGetPathFromIDList SHGetPathFromIDListW

namespace dyvex {
// The path of a list, without the MAX_PATH limit; empty when it holds none.
CString PathFromIDList(PCIDLIST_ABSOLUTE pidl);
} // namespace dyvex

// QueryContextMenu flags.
#define CMF_NORMAL 0x00000000
#define CMF_DEFAULTONLY 0x00000001
#define CMF_VERBSONLY 0x00000002
#define CMF_EXPLORE 0x00000004
#define CMF_NOVERBS 0x00000008
#define CMF_CANRENAME 0x00000010
#define CMF_NODEFAULT 0x00000020
#define CMF_INCLUDESTATIC 0x00000040
#define CMF_ITEMMENU 0x00000080
#define CMF_EXTENDEDVERBS 0x00000100
#define CMF_DISABLEDVERBS 0x00000200
#define CMF_ASYNCVERBSTATE 0x00000400
#define CMF_OPTIMIZEFORINVOKE 0x00000800
#define CMF_SYNCCASCADEMENU 0x00001000
#define CMF_DONOTPICKDEFAULT 0x00002000
#define CMF_RESERVED 0xFFFF0000

// GetCommandString kinds. The wide kinds receive a wide buffer passed as CHAR*.
#define GCS_VERBA 0x00000000
#define GCS_HELPTEXTA 0x00000001
#define GCS_VALIDATEA 0x00000002
#define GCS_VERBW 0x00000004
#define GCS_HELPTEXTW 0x00000005
#define GCS_VALIDATEW 0x00000006
#define GCS_UNICODE 0x00000004

#define CMIC_MASK_HOTKEY 0x00000020
#define CMIC_MASK_ICON 0x00000010
#define CMIC_MASK_FLAG_NO_UI 0x00000400
#define CMIC_MASK_UNICODE 0x00004000
#define CMIC_MASK_NO_CONSOLE 0x00008000
#define CMIC_MASK_ASYNCOK 0x00100000
#define CMIC_MASK_PTINVOKE 0x20000000

#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0

typedef struct _CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    // A command offset in its low word (the high word 0, see IS_INTRESOURCE), or a verb.
    LPCSTR lpVerb;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
} CMINVOKECOMMANDINFO, *LPCMINVOKECOMMANDINFO;
typedef const CMINVOKECOMMANDINFO* PCCMINVOKECOMMANDINFO;

struct IShellExtInit : public IUnknown {
    STDMETHOD(Initialize)(PCIDLIST_ABSOLUTE pidlFolder, IDataObject* pdtobj, HKEY hkeyProgID) = 0;
};
typedef IShellExtInit* LPSHELLEXTINIT;
DYVEX_DECLARE_UUID(IShellExtInit, "{000214E8-0000-0000-C000-000000000046}");

struct IContextMenu : public IUnknown {
    // Success codes carry the number of items added: MAKE_HRESULT(SEVERITY_SUCCESS, 0, n).
    STDMETHOD(QueryContextMenu)(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT uFlags) = 0;
    STDMETHOD(InvokeCommand)(CMINVOKECOMMANDINFO* pici) = 0;
    STDMETHOD(GetCommandString)(UINT_PTR idCmd, UINT uType, UINT* pReserved, CHAR* pszName, UINT cchMax) = 0;
};
typedef IContextMenu* LPCONTEXTMENU;
DYVEX_DECLARE_UUID(IContextMenu, "{000214E4-0000-0000-C000-000000000046}");

// Attributes asked of GetAttributesOf.
#define SFGAO_CANCOPY 0x00000001L
#define SFGAO_CANMOVE 0x00000002L
#define SFGAO_LINK 0x00010000L
#define SFGAO_READONLY 0x00040000L
#define SFGAO_HIDDEN 0x00080000L
#define SFGAO_FILESYSANCESTOR 0x10000000L
#define SFGAO_FOLDER 0x20000000L
#define SFGAO_FILESYSTEM 0x40000000L
#define SFGAO_HASSUBFOLDER 0x80000000L
typedef ULONG SFGAOF;

#define SHCONTF_FOLDERS 0x0020
#define SHCONTF_NONFOLDERS 0x0040
#define SHCONTF_INCLUDEHIDDEN 0x0080

#define SHGDN_NORMAL 0x0000
#define SHGDN_INFOLDER 0x0001
#define SHGDN_FORPARSING 0x8000

#define STRRET_WSTR 0x0000
#define STRRET_OFFSET 0x0001
#define STRRET_CSTR 0x0002
typedef struct _STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr; // from CoTaskMemAlloc
        UINT uOffset;
        char cStr[MAX_PATH];
    };
} STRRET, *LPSTRRET;

struct IBindCtx;
struct IEnumIDList;
typedef DWORD SHCONTF;
typedef DWORD SHGDNF;

// Declared with its Windows shape for the folder controls; platform/ui serves it.
struct IShellFolder : public IUnknown {
    STDMETHOD(ParseDisplayName)(HWND hwnd, IBindCtx* pbc, LPWSTR pszDisplayName, ULONG* pchEaten,
                                PIDLIST_RELATIVE* ppidl, ULONG* pdwAttributes) = 0;
    STDMETHOD(EnumObjects)(HWND hwnd, SHCONTF grfFlags, IEnumIDList** ppenumIDList) = 0;
    STDMETHOD(BindToObject)(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    STDMETHOD(BindToStorage)(PCUIDLIST_RELATIVE pidl, IBindCtx* pbc, REFIID riid, void** ppv) = 0;
    STDMETHOD(CompareIDs)(LPARAM lParam, PCUIDLIST_RELATIVE pidl1, PCUIDLIST_RELATIVE pidl2) = 0;
    STDMETHOD(CreateViewObject)(HWND hwndOwner, REFIID riid, void** ppv) = 0;
    STDMETHOD(GetAttributesOf)(UINT cidl, PCUITEMID_CHILD_ARRAY* apidl, SFGAOF* rgfInOut) = 0;
    STDMETHOD(GetUIObjectOf)(HWND hwndOwner, UINT cidl, PCUITEMID_CHILD_ARRAY* apidl, REFIID riid, UINT* rgfReserved,
                             void** ppv) = 0;
    STDMETHOD(GetDisplayNameOf)(PCUITEMID_CHILD pidl, SHGDNF uFlags, STRRET* pName) = 0;
    STDMETHOD(SetNameOf)(HWND hwnd, PCUITEMID_CHILD pidl, LPCWSTR pszName, SHGDNF uFlags,
                         PIDLIST_RELATIVE* ppidlOut) = 0;
};
typedef IShellFolder* LPSHELLFOLDER;
DYVEX_DECLARE_UUID(IShellFolder, "{000214E6-0000-0000-C000-000000000046}");
