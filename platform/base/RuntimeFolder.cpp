/*
 * Picks the per-user runtime folder from the environment and returns it only once
 * EnsurePrivateDirectory has accepted it.
 */
#include "platform/base/RuntimeFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"

namespace dyvex {

CString GetRuntimeFolder()
{
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') {
        folder = std::string(runtime) + "/dyvex";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        // The effective user id keeps users apart in a shared temp folder: uid 1000 without TMPDIR
        // gets /tmp/dyvex-1000.
        folder = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/dyvex-" + std::to_string(geteuid());
    }
    CString path = PathFromNative(folder);
    if (!EnsurePrivateDirectory(path))
        return CString();
    return path;
}

} // namespace dyvex
