// Resources: per-module tables of strings, menus, accelerator tables, dialog templates,
// toolbars and embedded files, filled during static initialisation by registration
// objects in the module that owns them (res/ for the program, a plug-in's own sources
// for the plug-in). A registration belongs to the image that holds it, so a plug-in's
// tables are its own even when the program uses the same ids. Files become embedded
// resources through dyvex_embed_files in cmake/Dyvex.cmake.
//
// A null module means the executable. CString::LoadString and the CMenu and accelerator
// loaders look in AfxGetResourceHandle(), the current module state's resources.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/DialogResource.h"
#include "platform/base/Menu.h"
#include "platform/base/Module.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)
#define RT_HTML MAKEINTRESOURCEW(23)
#define RT_MANIFEST MAKEINTRESOURCEW(24)
#define RT_TOOLBAR MAKEINTRESOURCEW(241)

// Embedded files only: a name or type is MAKEINTRESOURCE(id), "#id", or a text that
// compares without case ("PNG"). HRSRC stays valid while its module is loaded.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID LockResource(HGLOBAL hResData);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
// Resources are part of their module: there is nothing to free.
BOOL FreeResource(HGLOBAL hResData);

// Copies at most cchBufferMax - 1 characters and a NUL and returns the characters
// copied; 0 when there is no such string. With cchBufferMax 0, lpBuffer receives a
// read-only pointer to the string (as an LPWSTR*) and the call returns its length.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);

namespace dyvex {

struct StringResource {
    UINT id;
    LPCWSTR text;
};

// A toolbar: its button size in pixels and its buttons' command ids in order, with
// ID_SEPARATOR (0) for a separator.
struct ToolbarResource {
    int buttonWidth = 16;
    int buttonHeight = 15;
    std::vector<UINT> items;
};

// Looks up a string in a module's table.
bool FindStringResource(HMODULE module, UINT id, CString& text);
const MenuTemplate* FindMenuResource(HMODULE module, LPCWSTR name);
const std::vector<ACCEL>* FindAcceleratorResource(HMODULE module, LPCWSTR name);
const DialogTemplate* FindDialogResource(HMODULE module, LPCWSTR name);
const ToolbarResource* FindToolbarResource(HMODULE module, LPCWSTR name);

// ---- Registration -------------------------------------------------------------------
// Static objects of these types fill their module's tables for as long as they live:
//   static const dyvex::StringTableRegistration kStrings{
//       {IDS_FILE_COMPARE, L"File Compare"},
//       {IDS_FOLDER_COMPARE, L"Folder Compare"},
//   };
//   static const dyvex::MenuRegistration kMainMenu(IDR_MAINFRAME, { ... });
// A later registration of the same id in the same module replaces the earlier one
// until it goes away. One that is not a static object (a test's local) belongs to the
// current module.
class ResourceRegistration {
public:
    ResourceRegistration(const ResourceRegistration&) = delete;
    ResourceRegistration& operator=(const ResourceRegistration&) = delete;

protected:
    ResourceRegistration();
    ~ResourceRegistration();
    HMODULE Module() const { return m_module; }

private:
    HMODULE m_module;
};

class StringTableRegistration : public ResourceRegistration {
public:
    StringTableRegistration(std::initializer_list<StringResource> strings);
    ~StringTableRegistration();

private:
    std::vector<std::pair<UINT, std::wstring>> m_strings;
};

class MenuRegistration : public ResourceRegistration {
public:
    MenuRegistration(UINT id, MenuTemplate menu);
    ~MenuRegistration();

private:
    UINT m_id;
    MenuTemplate m_menu;
};

class AcceleratorRegistration : public ResourceRegistration {
public:
    AcceleratorRegistration(UINT id, std::vector<ACCEL> entries);
    ~AcceleratorRegistration();

private:
    UINT m_id;
    std::vector<ACCEL> m_entries;
};

class DialogRegistration : public ResourceRegistration {
public:
    DialogRegistration(UINT id, DialogTemplate dialog);
    ~DialogRegistration();

private:
    UINT m_id;
    DialogTemplate m_dialog;
};

class ToolbarRegistration : public ResourceRegistration {
public:
    ToolbarRegistration(UINT id, ToolbarResource toolbar);
    ~ToolbarRegistration();

private:
    UINT m_id;
    ToolbarResource m_toolbar;
};

// The bytes stay where they are (a constant array of the module).
class EmbeddedFileRegistration : public ResourceRegistration {
public:
    EmbeddedFileRegistration(LPCWSTR type, LPCWSTR name, const unsigned char* data, std::size_t size);
    ~EmbeddedFileRegistration();

    struct Entry {
        const unsigned char* data;
        std::size_t size;
    };

private:
    std::wstring m_type;
    std::wstring m_name;
    Entry m_entry;
};

} // namespace dyvex
