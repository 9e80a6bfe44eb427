// The registry functions over the per-user registry store (RegistryStore.h).
//
// Sizes of string data are in bytes of our wchar_t, which is 4 bytes: a REG_SZ of n
// characters reports (n + 1) * sizeof(wchar_t), and callers pass a wchar_t buffer with
// its size in bytes computed the same way (count * sizeof(WCHAR)). Strings read back
// always end in their terminator (and a REG_MULTI_SZ in a second one); trailing NULs
// passed in are not kept beyond that, nor is a partial character at the end.
//
// Names of keys and values compare without regard to case and keep the case of their
// first creation. Subkeys enumerate in the order of their names, values in the order
// they were first written. Access masks are accepted and not enforced: the store is
// the user's own file. Keys have no last-write time or class (both read as empty).
//
// An open key refers to its path. When this process deletes the key, its open
// handles give ERROR_KEY_DELETED from then on; when another process deletes it, they
// give ERROR_KEY_DELETED while the path is missing, and follow the key again if it is
// created anew.
#pragma once

#include "platform/base/WinTypes.h"

struct _SECURITY_ATTRIBUTES;
typedef HKEY* PHKEY;
typedef LONG LSTATUS;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_EXECUTE 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x00000000
#define REG_CREATED_NEW_KEY 0x00000001
#define REG_OPENED_EXISTING_KEY 0x00000002

// Only REG_OPTION_NON_VOLATILE is offered; other options give ERROR_INVALID_PARAMETER
// rather than a key that behaves otherwise than asked.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const struct _SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// A null or empty subkey opens another handle to hKey's own key.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);

// With lpData null and lpcbData given, only the size is reported. When the buffer is
// too small: ERROR_MORE_DATA, the size needed in *lpcbData and the buffer untouched.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
// REG_DWORD takes exactly 4 bytes and REG_QWORD 8; other sizes give
// ERROR_INVALID_PARAMETER.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Refuses a key that has subkeys with ERROR_ACCESS_DENIED.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the subkey with everything below it; a null subkey deletes the subkeys and
// values of hKey's key and keeps the key.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// *lpcchName holds the buffer's size in characters, terminator included; on success
// the name's length without it. When the name does not fit: ERROR_MORE_DATA with the
// size needed (terminator included) in *lpcchName.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// The name as for RegEnumKeyExW, the data as for RegQueryValueExW.
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts, and the longest names (characters without the terminator) and data (bytes).
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime);
