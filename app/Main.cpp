// Dyvex: the program's start. The unattended unified diff of two files is carried out
// here, without loading any window library; every other start becomes the windowed
// program that lies beside this one, in this same process.
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

// The compare of a large pair touches tens of thousands of fresh heap pages, and taking
// each 4 KiB page from the system costs more than the report writer's whole work. Where
// the system gives transparent huge pages to memory that asks for them ("madvise", the
// usual setting), the C library asks for its heap when its tunable says so; it reads
// tunables only when a program starts, so the run starts itself once more with the
// tunable added. Nothing changes but how the heap's pages are mapped: the run, its
// arguments and its process stay the same. Small inputs, a tunable already given (the
// user's choice wins) and a system without huge pages go on as they are.
constexpr long long kHugePageInputBytes = 1 << 20;
constexpr const char* kHugePageTunable = "glibc.malloc.hugetlb=1";

bool SystemGrantsHugePages()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(setting, modes);
    return modes.find("[madvise]") != std::string::npos || modes.find("[always]") != std::string::npos;
}

void StartAgainOnHugePages(char** argv)
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if ((tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) || !SystemGrantsHugePages())
        return;
    const std::string saved = tunables ? tunables : "";
    const std::string value = saved.empty() ? kHugePageTunable : saved + ":" + kHugePageTunable;
    if (::setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0)
        return;
    ::execv("/proc/self/exe", argv);
    // Could not start again: the run goes on with the environment it was given.
    if (tunables)
        ::setenv("GLIBC_TUNABLES", saved.c_str(), 1);
    else
        ::unsetenv("GLIBC_TUNABLES");
}

// The run's blocks (line records, the engine's tables) are freed and taken again while
// it goes on. Memory from the system costs a fresh page each time it is touched, while
// memory the heap already holds is reused for nothing: so blocks up to a few megabytes
// stay in the heap, and nothing is given back before the process ends. The text stores,
// larger and kept to the end, are still mapped each on its own: timed, a threshold that
// took them into the heap too (32 MiB) or left more blocks outside it (2 MiB) made the
// run slower than 8 MiB. The heap grows in steps of 32 MiB: fewer, larger steps give
// the huge pages whole ranges to fill (timed 6-8% faster than the usual pad, for about
// 2 MiB more at the peak; 16 and 64 MiB did a little less well).
void KeepFreedBlocksInTheHeap()
{
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 32 << 20);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    long long inputBytes = 0;
    if (IsUnattendedFileDiff(args, &inputBytes)) {
        if (inputBytes >= kHugePageInputBytes)
            StartAgainOnHugePages(argv);
        KeepFreedBlocksInTheHeap();
        return RunUnattendedFileDiff(args);
    }
    const std::string windowed = WindowedProgramPath();
    if (!windowed.empty())
        ::execv(windowed.c_str(), argv);
    std::fprintf(stderr, "Dyvex: cannot start %s: %s\n", windowed.empty() ? kWindowedProgram : windowed.c_str(),
                 std::strerror(errno));
    return 1;
}
