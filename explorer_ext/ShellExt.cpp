/*
 * Adds compare commands to a file manager's context menu and starts the main program on the two
 * chosen paths. The host calls Initialize first, which loads the remembered left path and the
 * selection; QueryContextMenu turns these into menu items, and InvokeCommand acts on the offset of
 * the item picked. A left path chosen in one menu reaches the next through the per-user registry
 * value, as each menu may have its own object. Registration writes the class and handler keys, and
 * unregistration removes them along with parents left empty.
 */
#include "explorer_ext/ShellExt.h"

#include <algorithm>
#include <cwchar>
#include <new>

#include "platform/base/FileApi.h"
#include "platform/base/Handle.h"
#include "platform/base/Menu.h"
#include "platform/base/Process.h"
#include "platform/base/com/ComModule.h"

// Besides counting objects, its address identifies this library to ModulePathOf, so it must stay
// defined inside the library itself.
LONG g_cDllRef = 0;

namespace {

// Command offsets follow the order in which QueryContextMenu inserts its items; InvokeCommand
// relies on that order.
constexpr UINT kOffsetFirst = 0;
constexpr UINT kOffsetSecond = 1;

// False for a missing path as well as for a folder.
bool IsFile(const CString& path)
{
    return GetShellPathKind(path) == kPathFile;
}

// The host passes a CHAR pointer even for the wide requests, hence the cast; cchMax counts
// characters, not bytes. With cchMax 10, at most 9 characters are copied and the terminator takes
// the tenth place. Zero is refused first because cchMax - 1 would wrap around to a huge count.
void CopyWide(CHAR* buffer, UINT cchMax, const wchar_t* text)
{
    if (!buffer || cchMax == 0)
        return;
    auto* out = reinterpret_cast<wchar_t*>(buffer);
    std::size_t n = std::min<std::size_t>(std::wcslen(text), cchMax - 1);
    std::wmemcpy(out, text, n);
    out[n] = L'\0';
}

// A key that cannot be opened or queried counts as not empty, which keeps PruneEmptyParents from
// deleting on a guess.
bool KeyIsEmpty(HKEY root, const CString& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    LSTATUS status =
        RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                         nullptr);
    RegCloseKey(h);
    return status == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// Registration leaves the keys on the way to its own behind; those that nothing else
// uses go too, so that registering and unregistering leaves the store as it was.
void PruneEmptyParents(HKEY root, CString key)
{
    // Climbs one level per pass and stops at the first parent that still holds a subkey or value.
    // For the first handler key it tries "*\shellex\ContextMenuHandlers", then "*\shellex", then
    // "*".
    for (;;) {
        int cut = key.ReverseFind(L'\\');
        if (cut <= 0)
            break;
        key = key.Left(cut);
        if (!KeyIsEmpty(root, key) || RegDeleteKeyW(root, key) != ERROR_SUCCESS)
            break;
    }
    if (KeyIsEmpty(root, key))
        RegDeleteKeyW(root, key);
}

const wchar_t* const kHandlerKeys[] = {
    L"*\\shellex\\ContextMenuHandlers\\Dyvex",
    L"Directory\\shellex\\ContextMenuHandlers\\Dyvex",
    L"Drive\\shellex\\ContextMenuHandlers\\Dyvex",
};

} // namespace

TShellPathKind GetShellPathKind(const CString& path)
{
    if (path.IsEmpty())
        return kPathMissing;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return kPathMissing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? kPathFolder : kPathFile;
}

// Keeps the start up to the first separator and as much of the end as fits. For "C:\..." with
// maximum 30, the separator is at index 2, so 3 characters, the dots and the last 24 characters
// make 30. When the first part is itself long, std::max stops the tail at zero and the result may
// exceed maximum.
CString AbbreviatePath(const CString& path, int maximum)
{
    if (maximum <= 3)
        return L"...";
    if (path.GetLength() <= maximum)
        return path;
    int backslash = path.Find(L'\\');
    if (backslash < 0)
        return CString(L"...") + path.Right(maximum - 3);
    int slash = path.Find(L'/');
    int separator = slash >= 0 && slash < backslash ? slash : backslash;
    return path.Left(separator + 1) + L"..." + path.Right(std::max(0, maximum - separator - 4));
}

std::vector<CString> BuildLaunchArguments(const CString& folder, const CString& left, const CString& right)
{
    if (folder.IsEmpty())
        return {};
    std::vector<CString> argv{folder + kMainProgramName};
    // One path is enough to add all three arguments; the other then goes in as an empty string, so
    // left and right keep their positions.
    if (!left.IsEmpty() || !right.IsEmpty()) {
        argv.push_back(L"/H");
        argv.push_back(left);
        argv.push_back(right);
    }
    return argv;
}

// The cut keeps the slash, so a file name can be appended directly: "/opt/dyvex/x.so" has its last
// slash at index 10 and gives the 11 characters "/opt/dyvex/".
CString ExtensionFolder()
{
    CString path = dyvex::ModulePathOf(&g_cDllRef);
    const int cut = path.ReverseFind(L'/');
    return cut < 0 ? CString() : path.Left(cut + 1);
}

// Creates the key if it is absent. A null valueName writes the key's default value.
bool SetRegistryString(HKEY root, LPCWSTR key, LPCWSTR valueName, const CString& text)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size is in bytes and includes the terminator, hence the + 1.
    LSTATUS status = RegSetValueExW(h, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                    static_cast<DWORD>((text.GetLength() + 1) * sizeof(WCHAR)));
    RegCloseKey(h);
    return status == ERROR_SUCCESS;
}

// Text changes only on success, so a caller's earlier content survives a missing value or one that
// is not REG_SZ. The key is opened with the create call, so reading also creates an absent key.
bool GetRegistryString(HKEY root, LPCWSTR key, LPCWSTR valueName, CString& text)
{
    HKEY h = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    bool ok = false;
    if (RegQueryValueExW(h, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The first query gave only the size. One extra character is reserved because a stored
        // string need not end in a terminator; the last element is set to zero after the read for
        // the same reason.
        std::vector<wchar_t> buffer(size / sizeof(WCHAR) + 1, L'\0');
        DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
        if (RegQueryValueExW(h, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
            ERROR_SUCCESS) {
            buffer.back() = L'\0';
            text = buffer.data();
            ok = true;
        }
    }
    RegCloseKey(h);
    return ok;
}

HRESULT RegisterExtension()
{
    const CString clsid = dyvex::GuidToString(CLSID_DyvexShellExt);
    const CString modulePath = dyvex::ModulePathOf(&g_cDllRef);
    const CString classKey = L"CLSID\\" + clsid;
    const CString serverKey = classKey + L"\\InProcServer32";
    struct Row {
        CString key;
        LPCWSTR valueName;
        CString data;
    };
    // The class key names the extension, its server key tells COM which library to load and that
    // its objects live in a single-threaded apartment, and the three handler keys point files,
    // folders and drives to the class id.
    const Row rows[] = {
        {classKey, nullptr, L"Dyvex"},
        {serverKey, nullptr, modulePath},
        {serverKey, L"ThreadingModel", L"Apartment"},
        {kHandlerKeys[0], nullptr, clsid},
        {kHandlerKeys[1], nullptr, clsid},
        {kHandlerKeys[2], nullptr, clsid},
    };
    for (const Row& row : rows) {
        if (!SetRegistryString(HKEY_CLASSES_ROOT, row.key, row.valueName, row.data))
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

HRESULT UnregisterExtension()
{
    const CString classKey = L"CLSID\\" + dyvex::GuidToString(CLSID_DyvexShellExt);
    // The server key comes before the class key because RegDeleteKeyW refuses a key that still has
    // subkeys.
    const CString keys[] = {classKey + L"\\InProcServer32", classKey, kHandlerKeys[0], kHandlerKeys[1],
                            kHandlerKeys[2]};
    for (const CString& key : keys) {
        if (RegDeleteKeyW(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    }
    // Pruning waits until all five keys are gone, since the handler keys' own parents count as
    // empty only then.
    PruneEmptyParents(HKEY_CLASSES_ROOT, classKey);
    for (const wchar_t* key : kHandlerKeys)
        PruneEmptyParents(HKEY_CLASSES_ROOT, key);
    return S_OK;
}

// ---- Class factory ------------------------------------------------------------------

CShellExtClassFactory::CShellExtClassFactory()
{
    ++g_cDllRef;
}

CShellExtClassFactory::~CShellExtClassFactory()
{
    --g_cDllRef;
}

STDMETHODIMP CShellExtClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
        return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CShellExtClassFactory::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CShellExtClassFactory::Release()
{
    // The new count is kept in a local because the member no longer exists after delete this.
    LONG left = --m_cRef;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CShellExtClassFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) CShellExt();
    if (!object)
        return E_OUTOFMEMORY;
    // The same temporary reference as in DllGetClassObject: a refused interface takes the count
    // from 1 to 0 and deletes the object, a granted one leaves it at 1.
    object->AddRef();
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

STDMETHODIMP CShellExtClassFactory::LockServer(BOOL)
{
    return S_OK;
}

// ---- The extension object ------------------------------------------------------------

CShellExt::CShellExt()
{
    ++g_cDllRef;
}

CShellExt::~CShellExt()
{
    --g_cDllRef;
}

STDMETHODIMP CShellExt::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // IUnknown is reached through both base interfaces, so a direct cast would be ambiguous. COM
    // also requires the same IUnknown pointer on every request, so it must keep coming from the
    // IShellExtInit side.
    if (IsEqualIID(riid, __uuidof(IShellExtInit)) || IsEqualIID(riid, IID_IUnknown))
        *ppv = static_cast<IShellExtInit*>(this);
    else if (IsEqualIID(riid, __uuidof(IContextMenu)))
        *ppv = static_cast<IContextMenu*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) CShellExt::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

STDMETHODIMP_(ULONG) CShellExt::Release()
{
    LONG left = --m_cRef;
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP CShellExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* pdtobj, HKEY)
{
    // The result is ignored: with no remembered path m_left keeps its value, which is empty in a
    // new object. Only the selection decides whether Initialize succeeds.
    GetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, m_left);
    return ReadSelection(pdtobj, m_paths);
}

HRESULT CShellExt::ReadSelection(IDataObject* pdtobj, std::vector<CString>& paths)
{
    paths.clear();
    if (!pdtobj)
        return E_FAIL;
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    if (FAILED(pdtobj->GetData(&format, &medium)))
        return E_FAIL;
    HDROP drop = HDropFromGlobal(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of names instead of a name.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Each name is read whole: a path cut at some fixed length would name a
        // different file.
        UINT length = DragQueryFileW(drop, i, nullptr, 0);
        if (length == 0)
            continue;
        // The reported length leaves out the terminator, so both the buffer and the size passed
        // need one more.
        std::vector<wchar_t> name(length + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), length + 1);
        if (name[0] != L'\0')
            paths.emplace_back(name.data());
    }
    // The names are copied by now; the drop handle refers to this medium and must not be used
    // after the release.
    ReleaseStgMedium(&medium);
    return S_OK;
}

STDMETHODIMP CShellExt::QueryContextMenu(HMENU hmenu, UINT indexMenu, UINT idCmdFirst, UINT, UINT uFlags)
{
    if (uFlags == CMF_OPTIMIZEFORINVOKE)
        return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 0);
    // The low four bits hold the menu kind. Kinds other than normal and explore, such as a request
    // for the default item only, get no items.
    if ((uFlags & 0xF) != CMF_NORMAL && (uFlags & 0xF) != CMF_EXPLORE)
        return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, 0);

    // The position of a text in this list becomes its command offset. Two paths of different
    // kinds, or more than two paths, leave the list empty and add nothing.
    std::vector<CString> texts;
    if (m_paths.empty()) {
        texts.push_back(L"Dyvex");
    } else if (m_paths.size() == 2) {
        bool firstIsFile = IsFile(m_paths[0]);
        if (firstIsFile == IsFile(m_paths[1]))
            texts.push_back(firstIsFile ? L"Compare Selected Files" : L"Compare Selected Folders");
    } else if (m_paths.size() == 1) {
        bool selectedIsFile = IsFile(m_paths[0]);
        // A remembered left path that is gone counts as a folder.
        if (!m_left.IsEmpty() && IsFile(m_left) == selectedIsFile) {
            // This item shows the remembered path at offset 0, and picking it replaces that path
            // with the current selection; the item after it, at offset 1, takes the selection as
            // the right side.
            texts.push_back(CString(selectedIsFile ? L"Left File: " : L"Left Folder: ") + AbbreviatePath(m_left, 30));
            texts.push_back(selectedIsFile ? L"Select as Right File" : L"Select as Right Folder");
        } else {
            texts.push_back(selectedIsFile ? L"Select as Left File" : L"Select as Left Folder");
        }
    }
    UINT added = 0;
    for (const CString& text : texts) {
        InsertMenuW(hmenu, indexMenu + added, MF_BYPOSITION | MF_STRING, idCmdFirst + added, text);
        ++added;
    }
    // The host reads the code part as the highest offset used plus one, which equals the count
    // because offsets run from 0 without gaps.
    return MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_NULL, added);
}

STDMETHODIMP CShellExt::InvokeCommand(CMINVOKECOMMANDINFO* pici)
{
    // lpVerb holds either a command offset or a pointer to a verb name; a named verb is accepted
    // without any action.
    if (!pici || !IS_INTRESOURCE(pici->lpVerb))
        return S_OK;
    UINT offset = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(pici->lpVerb) & 0xFFFF);
    // One path at offset 0 becomes the left side and is stored for a later menu. Two paths fill
    // both sides at once, and offset 1 adds the right side to the remembered left. The launch
    // below runs only when both are set.
    if (offset == kOffsetFirst && m_paths.size() == 1) {
        m_left = m_paths[0];
        SetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, m_left);
    } else if (offset == kOffsetFirst && m_paths.size() == 2) {
        m_left = m_paths[0];
        m_right = m_paths[1];
    } else if (offset == kOffsetSecond && !m_paths.empty()) {
        m_right = m_paths[0];
    }
    if (!m_left.IsEmpty() && !m_right.IsEmpty()) {
        std::vector<CString> argv = BuildLaunchArguments(ExtensionFolder(), m_left, m_right);
        if (argv.empty())
            return S_FALSE;
        // Failure returns before the clearing below, so the remembered left path stays for another
        // try.
        HANDLE process = dyvex::SpawnProcess(argv);
        if (!process)
            return S_FALSE;
        // Closes only this side's handle; the started program runs on.
        CloseHandle(process);
        m_left.Empty();
        m_right.Empty();
        // Storing the emptied path makes the next menu offer a left choice again.
        SetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, m_left);
    }
    return S_OK;
}

// Here idCmd is the offset from the first command, as in InvokeCommand. Only the wide request
// types fill the buffer; others leave it untouched and still return S_OK.
STDMETHODIMP CShellExt::GetCommandString(UINT_PTR idCmd, UINT uType, UINT*, CHAR* pszName, UINT cchMax)
{
    if (uType == GCS_VERBW) {
        CopyWide(pszName, cchMax,
                 idCmd == 0 ? L"Dyvex: Operation1" : idCmd == 1 ? L"Dyvex: Operation2" : L"Dyvex");
    } else if (uType == GCS_HELPTEXTW) {
        CopyWide(pszName, cchMax,
                 idCmd == 0   ? L"Dyvex: Do something to the selected file(s)"
                 : idCmd == 1 ? L"Dyvex: Do something else to the selected file(s)"
                              : L"Dyvex");
    }
    return S_OK;
}
