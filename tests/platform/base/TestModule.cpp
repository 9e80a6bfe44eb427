// A plug-in for the module tests: its own string table (sharing an id with the test
// program's), an AfxDllMain that counts, and exports that look strings up in its own
// module state.
#include <cwchar>

#include "platform/base/Module.h"
#include "platform/base/Resources.h"
#include "platform/base/String.h"

DYVEX_DEFINE_MODULE(L"PlatformTestModule");

namespace {

int g_attached = 0;

const dyvex::StringTableRegistration kStrings{
    {7001, L"from the module"},
    {7002, L"only in the module"},
};

} // namespace

#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

TEST_EXPORT BOOL AfxDllMain(HINSTANCE, DWORD reason, LPVOID)
{
    g_attached += reason == DLL_PROCESS_ATTACH ? 1 : -1;
    return TRUE;
}

TEST_EXPORT int TestModuleAttachCount()
{
    return g_attached;
}

TEST_EXPORT HINSTANCE TestModuleOwnHandle()
{
    return AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
}

// CString::LoadString inside the module's own state; the text's length, or -1.
TEST_EXPORT int TestModuleLoadString(UINT id, wchar_t* buffer, int size)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    if (!text.LoadString(id))
        return -1;
    std::wcsncpy(buffer, text.GetString(), static_cast<std::size_t>(size));
    buffer[size - 1] = L'\0';
    return text.GetLength();
}
