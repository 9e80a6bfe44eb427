/*
 * Keeps an in-memory table of resources (strings, menus, accelerators, dialogs, toolbars and
 * embedded files) per module, and answers lookups from it, including the Win32 calls such as
 * FindResourceW and LoadStringW. Registration objects own the data: their constructors put a
 * pointer to it into the table and their destructors take it out, so a found pointer is good only
 * while its registration lives. Names and ids are first turned into one text key, which is what
 * lets an id and its "#number" spelling meet. One process-wide registry under a single mutex is
 * shared by every module.
 */
#include "platform/base/Resources.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/base/WinError.h"

namespace {

// Registrations of one key, the latest last.
template <class T>
using Slots = std::map<std::wstring, std::vector<const T*>>;

// The slots hold borrowed pointers into registration objects; nothing here frees them.
struct ModuleResources {
    Slots<std::wstring> strings;
    Slots<dyvex::MenuTemplate> menus;
    Slots<std::vector<ACCEL>> accelerators;
    Slots<dyvex::DialogTemplate> dialogs;
    Slots<dyvex::ToolbarResource> toolbars;
    Slots<dyvex::EmbeddedFileRegistration::Entry> files;
};

// The lock guards the tables only, not the objects that the stored pointers lead to.
struct Registry {
    std::mutex lock;
    std::unordered_map<HMODULE, ModuleResources> modules;
};

// Created on the first call, so registrations that run as static initialisers in other source
// files work whatever order those files are initialised in.
Registry& TheRegistry()
{
    static Registry* registry = new Registry; // never destroyed: plug-ins unregister during exit
    return *registry;
}

// "#<number>" for a numeric name, the upper-case text otherwise.
std::wstring KeyOf(LPCWSTR name)
{
    // Must come before any read through name: a numeric name is an integer stored in the pointer
    // and cannot be dereferenced.
    if (IS_INTRESOURCE(name))
        return L"#" + std::to_wstring(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(name)));
    if (!name)
        return std::wstring();
    // "#007" becomes "#7", the same key as the id 7. "#7a" leaves characters after the number, so
    // it falls through and is treated as text, "#7A".
    if (name[0] == L'#' && name[1]) {
        wchar_t* end = nullptr;
        unsigned long value = std::wcstoul(name + 1, &end, 10);
        if (end && *end == L'\0')
            return L"#" + std::to_wstring(value);
    }
    std::wstring key;
    for (const wchar_t* p = name; *p; ++p)
        key += static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*p)));
    return key;
}

std::wstring KeyOf(UINT id)
{
    return L"#" + std::to_wstring(id);
}

// The separator keeps pairs apart that would join to the same text: "AB" with "C" and "A" with
// "BC" give different keys.
std::wstring FileKey(const std::wstring& type, const std::wstring& name)
{
    return type + L'\n' + name;
}

// Applied on lookup only; Add and Remove use the module exactly as it is given to them.
HMODULE Resolve(HMODULE module)
{
    return module ? module : dyvex::ExecutableModule();
}

// Creates the module's and the key's entries on demand. A key registered twice keeps both
// pointers, and the later one hides the earlier.
template <class T>
void Add(Slots<T> ModuleResources::*table, HMODULE module, const std::wstring& key, const T* value)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    (r.modules[module].*table)[key].push_back(value);
}

// Matches by address, not by key alone, so registrations may go in any order: with A then B under
// one key, removing B brings A back, and removing A leaves B in force.
template <class T>
void Remove(Slots<T> ModuleResources::*table, HMODULE module, const std::wstring& key, const T* value)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto mod = r.modules.find(module);
    if (mod == r.modules.end())
        return;
    Slots<T>& slots = mod->second.*table;
    auto it = slots.find(key);
    if (it == slots.end())
        return;
    auto& values = it->second;
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
    if (values.empty())
        slots.erase(it);
}

// Returns the latest registration, or null when the module or key is unknown. The lock is released
// on return, so the caller relies on the registration staying alive.
template <class T>
const T* Get(Slots<T> ModuleResources::*table, HMODULE module, const std::wstring& key)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto mod = r.modules.find(Resolve(module));
    if (mod == r.modules.end())
        return nullptr;
    const Slots<T>& slots = mod->second.*table;
    auto it = slots.find(key);
    return it == slots.end() || it->second.empty() ? nullptr : it->second.back();
}

bool LookupCurrentString(UINT id, std::wstring& out)
{
    const std::wstring* text = Get(&ModuleResources::strings, AfxGetResourceHandle(), KeyOf(id));
    if (!text)
        return false;
    out = *text;
    return true;
}

// The variable exists for its initialiser, which installs the lookup as a side effect of static
// initialisation.
const bool g_stringLookupInstalled = [] {
    dyvex::SetStringTableLookup(&LookupCurrentString);
    return true;
}();

} // namespace

namespace dyvex {

bool FindStringResource(HMODULE module, UINT id, CString& text)
{
    const std::wstring* found = Get(&ModuleResources::strings, module, KeyOf(id));
    if (!found)
        return false;
    text = found->c_str();
    return true;
}

const MenuTemplate* FindMenuResource(HMODULE module, LPCWSTR name)
{
    return Get(&ModuleResources::menus, module, KeyOf(name));
}

const std::vector<ACCEL>* FindAcceleratorResource(HMODULE module, LPCWSTR name)
{
    return Get(&ModuleResources::accelerators, module, KeyOf(name));
}

const DialogTemplate* FindDialogResource(HMODULE module, LPCWSTR name)
{
    return Get(&ModuleResources::dialogs, module, KeyOf(name));
}

const ToolbarResource* FindToolbarResource(HMODULE module, LPCWSTR name)
{
    return Get(&ModuleResources::toolbars, module, KeyOf(name));
}

// A registration made at run time (on the stack or the heap, in no image) belongs to
// the current module.
ResourceRegistration::ResourceRegistration() : m_module(ModuleFromAddress(this))
{
    if (!m_module)
        m_module = AfxGetResourceHandle();
}

ResourceRegistration::~ResourceRegistration() = default;

StringTableRegistration::StringTableRegistration(std::initializer_list<StringResource> strings)
{
    m_strings.reserve(strings.size());
    for (const StringResource& s : strings)
        m_strings.emplace_back(s.id, s.text ? s.text : L"");
    // Addresses are taken only once the vector is full, since growth would move the strings and
    // leave dangling pointers in the table.
    for (const auto& [id, text] : m_strings)
        Add(&ModuleResources::strings, Module(), KeyOf(id), &text);
}

StringTableRegistration::~StringTableRegistration()
{
    for (const auto& [id, text] : m_strings)
        Remove(&ModuleResources::strings, Module(), KeyOf(id), &text);
}

MenuRegistration::MenuRegistration(UINT id, MenuTemplate menu) : m_id(id), m_menu(std::move(menu))
{
    Add(&ModuleResources::menus, Module(), KeyOf(m_id), &m_menu);
}

// The destructor body runs before the members are destroyed, so the pointer leaves the table while
// the menu still exists. The other registrations rely on the same order.
MenuRegistration::~MenuRegistration()
{
    Remove(&ModuleResources::menus, Module(), KeyOf(m_id), &m_menu);
}

AcceleratorRegistration::AcceleratorRegistration(UINT id, std::vector<ACCEL> entries)
    : m_id(id), m_entries(std::move(entries))
{
    Add(&ModuleResources::accelerators, Module(), KeyOf(m_id), &m_entries);
}

AcceleratorRegistration::~AcceleratorRegistration()
{
    Remove(&ModuleResources::accelerators, Module(), KeyOf(m_id), &m_entries);
}

DialogRegistration::DialogRegistration(UINT id, DialogTemplate dialog) : m_id(id), m_dialog(std::move(dialog))
{
    Add(&ModuleResources::dialogs, Module(), KeyOf(m_id), &m_dialog);
}

DialogRegistration::~DialogRegistration()
{
    Remove(&ModuleResources::dialogs, Module(), KeyOf(m_id), &m_dialog);
}

ToolbarRegistration::ToolbarRegistration(UINT id, ToolbarResource toolbar) : m_id(id), m_toolbar(std::move(toolbar))
{
    Add(&ModuleResources::toolbars, Module(), KeyOf(m_id), &m_toolbar);
}

ToolbarRegistration::~ToolbarRegistration()
{
    Remove(&ModuleResources::toolbars, Module(), KeyOf(m_id), &m_toolbar);
}

// Only the pointer and size are kept, so the bytes must outlive the registration.
EmbeddedFileRegistration::EmbeddedFileRegistration(LPCWSTR type, LPCWSTR name, const unsigned char* data,
                                                   std::size_t size)
    : m_type(KeyOf(type)), m_name(KeyOf(name)), m_entry{data, size}
{
    Add(&ModuleResources::files, Module(), FileKey(m_type, m_name), &m_entry);
}

EmbeddedFileRegistration::~EmbeddedFileRegistration()
{
    Remove(&ModuleResources::files, Module(), FileKey(m_type, m_name), &m_entry);
}

} // namespace dyvex

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType)
{
    const auto* entry = Get(&ModuleResources::files, hModule, FileKey(KeyOf(lpType), KeyOf(lpName)));
    if (!entry) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // The handle is simply the entry's address; LoadResource and SizeofResource cast it back.
    return reinterpret_cast<HRSRC>(const_cast<dyvex::EmbeddedFileRegistration::Entry*>(entry));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const auto* entry = reinterpret_cast<const dyvex::EmbeddedFileRegistration::Entry*>(hResInfo);
    return const_cast<unsigned char*>(entry->data);
}

// LoadResource already returned the address of the bytes, so there is nothing to lock.
LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<const dyvex::EmbeddedFileRegistration::Entry*>(hResInfo)->size);
}

// Nothing was allocated, so nothing is freed; by the Win32 convention for this call, FALSE means
// success.
BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (!lpBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring* text = Get(&ModuleResources::strings, hInstance, KeyOf(uID));
    if (!text) {
        if (cchBufferMax > 0)
            lpBuffer[0] = L'\0';
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // A size of zero asks for the text itself: the buffer receives a pointer to the registered
    // string, so it must have room for a pointer, and the full length is returned.
    if (cchBufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(lpBuffer) = text->c_str();
        return static_cast<int>(text->size());
    }
    // Has to precede the conversion to an unsigned size below, where a negative count would become
    // huge.
    if (cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One place is held back for the NUL: with a buffer of 4, "Hello" is cut to "Hel" and 3 is
    // returned.
    std::size_t copied = std::min(text->size(), static_cast<std::size_t>(cchBufferMax - 1));
    std::wmemcpy(lpBuffer, text->data(), copied);
    lpBuffer[copied] = L'\0';
    return static_cast<int>(copied);
}
