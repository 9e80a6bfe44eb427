// Dyvex: the program's start. The unattended unified diff of two files is carried out
// here, without loading any window library; every other start becomes the windowed
// program that lies beside this one, in this same process.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/UnattendedFileDiff.h"

namespace {

constexpr const char* kWindowedProgram = "Dyvex-ui";

// The windowed program's path: the folder of this executable as the system knows it,
// never a name looked up on the search path or taken from argv[0].
std::string WindowedProgramPath()
{
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size())
        return std::string();
    self.resize(static_cast<std::size_t>(length));
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1) + kWindowedProgram;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    if (IsUnattendedFileDiff(args))
        return RunUnattendedFileDiff(args);
    const std::string windowed = WindowedProgramPath();
    if (!windowed.empty())
        ::execv(windowed.c_str(), argv);
    std::fprintf(stderr, "Dyvex: cannot start %s: %s\n", windowed.empty() ? kWindowedProgram : windowed.c_str(),
                 std::strerror(errno));
    return 1;
}
