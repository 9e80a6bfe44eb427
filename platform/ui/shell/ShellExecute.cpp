/*
 * Works out a path's parent folder from its text alone, without checking that the path exists, and
 * hands it to OpenWithDesktop.
 */
#include "platform/ui/shell/ShellExecute.h"

#include "platform/base/Process.h"
#include "platform/base/WinError.h"

namespace dyvex {

BOOL ShowInFileManager(const CString& path)
{
    std::wstring p(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    if (p.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // "/a/b/" becomes "/a/b", whose folder is "/a"; a lone "/" is kept and opens itself.
    while (p.size() > 1 && p.back() == L'/')
        p.pop_back();
    std::size_t slash = p.rfind(L'/');
    std::wstring folder;
    if (slash == std::wstring::npos)
        folder = L".";
    else if (slash == 0)
        folder = L"/";
    else
        folder = p.substr(0, slash);
    return OpenWithDesktop(CString(folder.c_str())) ? TRUE : FALSE;
}

} // namespace dyvex
