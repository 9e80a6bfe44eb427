/*
 * Checks how module handles behave for the executable, for a plugin loaded from a file, for names
 * that match nothing and for a module registered in memory with a table of functions. The plugin
 * test follows one life from load to unload: exports, string tables, a redirected resource handle,
 * a second load and the two frees that balance the loads, so its steps depend on their order.
 * Program and plugin share a string id with different text, which lets a look-up show which table
 * answered. Failure codes are read right after the call that fails, since a later call may replace
 * them.
 */
#include "platform/base/Module.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/base/KnownFolders.h"
#include "platform/base/Paths.h"
#include "platform/base/Resources.h"
#include "platform/base/WinError.h"

DYVEX_DEFINE_MODULE(L"platform_base_tests");

namespace {

// Id 7001 is in the plugin too, with other text, while 7002 is found only there and 7003 only
// here, so the result of each look-up below tells which table was searched.
const dyvex::StringTableRegistration kProgramStrings{
    {7001, L"from the program"},
    {7003, L"only in the program"},
};

std::wstring FileNameOf(HMODULE module)
{
    wchar_t buffer[4096];
    DWORD length = GetModuleFileNameW(module, buffer, 4096);
    return length ? std::wstring(buffer, length) : std::wstring();
}

// With a null buffer realpath allocates its result, which is why it is freed here. If it fails,
// the path is used as given and free gets a null pointer, which is harmless.
std::wstring RealPath(const char* path)
{
    char* resolved = realpath(path, nullptr);
    std::wstring out = dyvex::PathFromNative(resolved ? resolved : path).GetString();
    free(resolved);
    return out;
}

using AttachCountFn = int (*)();
using OwnHandleFn = HINSTANCE (*)();
using LoadStringFn = int (*)(UINT, wchar_t*, int);

TEST(Module, TheExecutable)
{
    HMODULE exe = GetModuleHandleW(nullptr);
    ASSERT_NE(exe, nullptr);
    EXPECT_EQ(exe, AfxGetInstanceHandle());
    EXPECT_EQ(exe, AfxGetResourceHandle());
    EXPECT_EQ(exe, AfxGetStaticModuleState()->m_hCurrentInstanceHandle);
    EXPECT_EQ(GetModuleHandleW(L"platform_base_tests"), exe);
    EXPECT_EQ(FileNameOf(nullptr), dyvex::GetExePath().GetString());
    EXPECT_EQ(FileNameOf(exe), dyvex::GetExePath().GetString());

    // A name that does not fit returns the buffer size, 4, and not the full length; three
    // characters are kept and the last slot holds the terminator.
    wchar_t small[4];
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[3], L'\0');
}

TEST(Module, LoadsAPluginWithItsOwnResources)
{
    HMODULE module = LoadLibraryW(dyvex::PathFromNative(DYVEX_TEST_MODULE));
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_NE(module, GetModuleHandleW(nullptr));
    EXPECT_EQ(FileNameOf(module), RealPath(DYVEX_TEST_MODULE));
    EXPECT_EQ(GetModuleHandleW(L"PlatformTestModule"), module);

    // An export carries no type, so these casts must match the signatures in the plugin; a
    // mismatch would still compile.
    auto attachCount = reinterpret_cast<AttachCountFn>(GetProcAddress(module, "TestModuleAttachCount"));
    auto ownHandle = reinterpret_cast<OwnHandleFn>(GetProcAddress(module, "TestModuleOwnHandle"));
    auto loadString = reinterpret_cast<LoadStringFn>(GetProcAddress(module, "TestModuleLoadString"));
    ASSERT_TRUE(attachCount && ownHandle && loadString);
    EXPECT_EQ(attachCount(), 1);
    EXPECT_EQ(ownHandle(), module);
    // The module's exports only, not those of the libraries it uses.
    EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(module, "LoadLibraryW"), nullptr);

    // One id, two tables: each module's strings are its own.
    wchar_t buffer[64];
    // The result counts characters without the terminator: "from the module" has 15 and "from the
    // program" has 16.
    EXPECT_EQ(LoadStringW(module, 7001, buffer, 64), 15);
    EXPECT_STREQ(buffer, L"from the module");
    EXPECT_EQ(LoadStringW(nullptr, 7001, buffer, 64), 16);
    EXPECT_STREQ(buffer, L"from the program");
    CString text;
    EXPECT_TRUE(text.LoadString(7001));
    EXPECT_EQ(text, L"from the program");
    EXPECT_FALSE(text.LoadString(7002));

    // An export that switches to its module's state sees the module's table only.
    EXPECT_EQ(loadString(7001, buffer, 64), 15);
    EXPECT_STREQ(buffer, L"from the module");
    EXPECT_EQ(loadString(7002, buffer, 64), 18);
    EXPECT_EQ(loadString(7003, buffer, 64), -1);
    // And the switch ends with the call.
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleW(nullptr));

    // AfxSetResourceHandle redirects the current module's look-ups.
    AfxSetResourceHandle(module);
    EXPECT_TRUE(text.LoadString(7002));
    EXPECT_EQ(text, L"only in the module");
    // Put back before the module is unloaded, or later look-ups would go through a stale handle.
    AfxSetResourceHandle(GetModuleHandleW(nullptr));

    // A second load is the same module and runs no second attach.
    EXPECT_EQ(LoadLibraryW(dyvex::PathFromNative(DYVEX_TEST_MODULE)), module);
    EXPECT_EQ(attachCount(), 1);
    // Two loads need two frees. After the first the plugin is still mapped, so attachCount, whose
    // code lives in it, can still be called; after the second it must not be.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(attachCount(), 1);
    EXPECT_TRUE(FreeLibrary(module));
    // Unloaded: the handle is stale and the module's strings are gone.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(L"PlatformTestModule"), nullptr);
    EXPECT_EQ(LoadStringW(module, 7001, buffer, 64), 0);
}

TEST(Module, MissingLibraries)
{
    EXPECT_EQ(LoadLibraryW(L"/nonexistent/folder/plugin.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(LoadLibraryW(L"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleW(L"NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(std::uintptr_t{12}), nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

using AnswerFn = INT_PTR (*)();
INT_PTR Answer()
{
    return 42;
}

TEST(Module, BuiltinModules)
{
    // Registered in upper case with an extension, yet found in other case and with or without
    // ".dll".
    dyvex::RegisterBuiltinModule(L"DYVEXTEST.DLL", {{"Answer", reinterpret_cast<FARPROC>(&Answer)}});
    HMODULE module = LoadLibraryW(L"dyvextest");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryW(L"DyvexTest.dll"), module);
    EXPECT_EQ(GetModuleHandleW(L"dyvextest.DLL"), module);
    FARPROC proc = GetProcAddress(module, "Answer");
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(reinterpret_cast<AnswerFn>(proc)(), 42);
    EXPECT_EQ(GetProcAddress(module, "Question"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(FileNameOf(module), L"DYVEXTEST.DLL");
    // One free for each of the two LoadLibraryW calls that returned this handle; GetModuleHandleW
    // adds no reference.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));

    dyvex::UnregisterBuiltinModule(L"dyvextest");
    EXPECT_EQ(LoadLibraryW(L"dyvextest"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr); // the old handle is stale
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
