/*
 * Implements a folder object over a plain path, and the records that tie an item to such a folder.
 * Methods that look at an item turn its id list back into a path, join it to the folder's own path
 * and ask the file system at that moment, so nothing is cached and answers follow the disk.
 * Lifetime is by reference count: the creator holds the first reference, and each record made with
 * a parent holds one more until FreeShellItemInfo gives it back.
 */
#include "platform/ui/controls/ShellItemInfo.h"

#include <atomic>
#include <cwchar>

#include "platform/base/FileApi.h"
#include "platform/base/WinError.h"
#include "platform/base/com/Guid.h"

namespace dyvex::ui {

namespace {

// An absolute name replaces the folder, so id lists with a full path work wherever a child name
// does. "/home" and "docs" give "/home/docs", "/" and "etc" give "/etc", "/home" and "/tmp" give
// "/tmp". An empty name gives the folder itself.
CString JoinPath(const CString& folder, const CString& name)
{
    if (name.IsEmpty())
        return folder;
    if (!name.IsEmpty() && name[0] == L'/')
        return name;  // already absolute
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'/')
        return folder + name;
    return folder + L"/" + name;
}

// "/home/docs" gives "docs"; the root "/" and a name without a slash come back whole, so the root
// still has a text to show.
CString LastComponent(const CString& path)
{
    const int slash = path.ReverseFind(L'/');
    return slash < 0 || (slash == 0 && path.GetLength() == 1) ? path : path.Mid(slash + 1);
}

class FileSystemFolder final : public IShellFolder {
public:
    explicit FileSystemFolder(const CString& path) : m_path(path) {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (IsEqualGUID(riid, __uuidof(IUnknown)) || IsEqualGUID(riid, __uuidof(IShellFolder))) {
            *ppv = static_cast<IShellFolder*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        // The count is kept in a local because the object, and m_refs with it, is gone after the
        // delete.
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    STDMETHOD(ParseDisplayName)(HWND, IBindCtx*, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* ppidl,
                                ULONG* attributes) override
    {
        // The list handed out holds the joined path, not just the name, and the whole name is
        // always reported as consumed. The caller owns the list.
        if (ppidl == nullptr || name == nullptr)
            return E_INVALIDARG;
        *ppidl = ILCreateFromPathW(JoinPath(m_path, name));
        if (eaten)
            *eaten = static_cast<ULONG>(std::wcslen(name));
        if (attributes && *ppidl) {
            // On entry the value is the set of flags the caller asks about, and GetAttributesOf
            // only clears bits in it, so it has to be passed in and not started at zero.
            SFGAOF a = *attributes;
            PCUITEMID_CHILD child = *ppidl;
            GetAttributesOf(1, &child, &a);
            *attributes = a;
        }
        return *ppidl ? S_OK : E_INVALIDARG;
    }
    STDMETHOD(EnumObjects)(HWND, SHCONTF, IEnumIDList** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(BindToObject)(PCUIDLIST_RELATIVE pidl, IBindCtx*, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (!IsEqualGUID(riid, __uuidof(IShellFolder)))
            return E_NOINTERFACE;
        const CString path = JoinPath(m_path, PathFromIDList(pidl));
        const DWORD attributes = GetFileAttributesW(path);
        // A file or a missing path cannot be bound to. On success the new object's first reference
        // belongs to the caller.
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return E_INVALIDARG;
        *ppv = static_cast<IShellFolder*>(new FileSystemFolder(path));
        return S_OK;
    }
    STDMETHOD(BindToStorage)(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(CompareIDs)(LPARAM, PCUIDLIST_RELATIVE a, PCUIDLIST_RELATIVE b) override
    {
        // The stored paths are compared as they are, without joining them to this folder and
        // ignoring case. The order travels in the low 16 bits of a success code, so -1 becomes
        // 0xFFFF and the caller must read it back as a short.
        const int order = PathFromIDList(a).CompareNoCase(PathFromIDList(b));
        return MAKE_HRESULT(SEVERITY_SUCCESS, 0, static_cast<USHORT>(static_cast<short>(order < 0 ? -1 : order > 0 ? 1 : 0)));
    }
    STDMETHOD(CreateViewObject)(HWND, REFIID, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetAttributesOf)(UINT count, PCUITEMID_CHILD_ARRAY* items, SFGAOF* inOut) override
    {
        if (inOut == nullptr || (count > 0 && items == nullptr))
            return E_INVALIDARG;
        // What every item has in common.
        SFGAOF common = 0xFFFFFFFFu;
        for (UINT i = 0; i < count; ++i) {
            const CString path = JoinPath(m_path, PathFromIDList(items[i]));
            const DWORD attributes = GetFileAttributesW(path);
            SFGAOF these = 0;
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                these = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE;
                // SFGAO_HASSUBFOLDER is set without looking inside, so it means that there may be
                // subfolders.
                if (attributes & FILE_ATTRIBUTE_DIRECTORY)
                    these |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER;
                if (attributes & FILE_ATTRIBUTE_HIDDEN)
                    these |= SFGAO_HIDDEN;
                if (attributes & FILE_ATTRIBUTE_READONLY)
                    these |= SFGAO_READONLY;
            }
            // Starting from all ones, each item removes the flags it lacks: a folder and a file
            // together lose SFGAO_FOLDER but keep SFGAO_FILESYSTEM. One missing path clears
            // everything, and a count of 0 leaves the caller's flags unchanged.
            common &= these;
        }
        *inOut &= common;
        return S_OK;
    }
    STDMETHOD(GetUIObjectOf)(HWND, UINT, PCUITEMID_CHILD_ARRAY*, REFIID, UINT*, void** ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetDisplayNameOf)(PCUITEMID_CHILD pidl, SHGDNF flags, STRRET* name) override
    {
        if (name == nullptr)
            return E_INVALIDARG;
        const CString path = JoinPath(m_path, PathFromIDList(pidl));
        // For "/home/docs", SHGDN_FORPARSING alone gives the full path; together with
        // SHGDN_INFOLDER, or without SHGDN_FORPARSING, the text is "docs".
        const CString text = (flags & SHGDN_FORPARSING) && !(flags & SHGDN_INFOLDER) ? path : LastComponent(path);
        const size_t bytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
        // The caller frees this copy with CoTaskMemFree, as STRRET_WSTR requires, so it must not
        // come from another allocator.
        auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        std::wmemcpy(copy, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
        name->uType = STRRET_WSTR;
        name->pOleStr = copy;
        return S_OK;
    }
    STDMETHOD(SetNameOf)(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PIDLIST_RELATIVE* out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

private:
    ~FileSystemFolder() = default;
    CString m_path;
    std::atomic<ULONG> m_refs{1};
};

}  // namespace

IShellFolder* CreateFileSystemFolder(const CString& folderPath)
{
    return new FileSystemFolder(folderPath);
}

// The record takes its own reference to the parent, so the caller may release its one straight
// away. A null parent is allowed.
AFX_SHELLITEMINFO* NewShellItemInfo(IShellFolder* parent, const CString& fullPath, const CString& name)
{
    auto* info = new AFX_SHELLITEMINFO{};
    info->pParentFolder = parent;
    if (parent)
        parent->AddRef();
    info->pidlFQ = ILCreateFromPathW(fullPath);
    info->pidlRel = ILCreateFromPathW(name);
    return info;
}

// Undoes NewShellItemInfo and accepts null. The folder object itself lives on while others hold
// references to it.
void FreeShellItemInfo(AFX_SHELLITEMINFO* info)
{
    if (info == nullptr)
        return;
    if (info->pParentFolder)
        info->pParentFolder->Release();
    ILFree(info->pidlFQ);
    ILFree(info->pidlRel);
    delete info;
}

}  // namespace dyvex::ui
