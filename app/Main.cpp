// Dyvex: the program's start. The unattended unified diff of two files is carried out
// here, without loading any window library; every other start becomes the windowed
// program that lies beside this one, in this same process.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The compare of a large pair touches tens of thousands of fresh heap pages, and taking
// each 4 KiB page from the system costs more than the report writer's whole work. Where
// the system gives transparent huge pages to memory that asks for them ("madvise", the
// usual setting), the run asks for them for its heap: the heap is grown once, before
// the run, by about the most a pair of this size has been seen to take, and that range
// is advised. Growing it touches nothing: a page is only taken when the run first
// writes to it, so the memory the run uses stays what it was. Every thread allocates
// from that one heap (the few large blocks the loading and hashing threads take would
// otherwise land in heaps of their own, not advised), and blocks of every size stay in
// it, so the text stores come from the advised range too. A run that outgrows the range
// goes on in ordinary pages. Small inputs, a huge-page tunable the user gave the C
// library and a system without huge pages go on as they are.
constexpr long long kHugePageInputBytes = 64 << 10;
// Timed: the generated 130 000-line pair (8.6 MB) peaks at about 70 MB. A file of short
// lines takes far more per byte, its line records and rows outweighing its text (blank
// lines and lone braces: about 27 bytes a byte), so no range is smaller than the least;
// a range only costs addresses until it is written. Below the threshold a run writes
// too few pages for their cost to show.
constexpr long long kHeapBytesPerInputByte = 12;
constexpr long long kLeastReservedBytes = 32LL << 20;
constexpr long long kMostReservedBytes = 512LL << 20;
constexpr std::size_t kHugePageBytes = 2u << 20;
constexpr int kHeapStepBytes = 32 << 20;

// Read through the C library: the first C++ stream of a process sets up the stream
// library's locale, which nothing else in the run needs.
bool SystemGrantsHugePages()
{
    FILE* setting = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!setting)
        return false;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, setting) != nullptr;
    std::fclose(setting);
    return read && (std::strstr(line, "[madvise]") || std::strstr(line, "[always]"));
}

void GrowHeapOnHugePages(long long inputBytes)
{
    // The C library's own huge-page tunable, where the user gave it, decides instead.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if ((tunables && std::strstr(tunables, "glibc.malloc.hugetlb")) || !SystemGrantsHugePages())
        return;
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    // Below the trim threshold: a larger free top would be given back at the first free.
    const long long reserve =
        std::min(std::max(inputBytes * kHeapBytesPerInputByte, kLeastReservedBytes), kMostReservedBytes);
    const std::uintptr_t before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    // Grows the heap by the pad; the block goes straight back to it. Held in a volatile
    // so that the compiler keeps the pair.
    void* volatile block = std::malloc(1 << 20);
    std::free(block);
    mallopt(M_TOP_PAD, kHeapStepBytes);
    const std::uintptr_t after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t first = (before + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (after > first)
        ::madvise(reinterpret_cast<void*>(first), after - first, MADV_HUGEPAGE);
}

// The run's blocks (line records, the engine's tables) are freed and taken again while
// it goes on. Memory from the system costs a fresh page each time it is touched, while
// memory the heap already holds is reused for nothing: so blocks up to a few megabytes
// stay in the heap, and nothing is given back before the process ends. The text stores,
// larger and kept to the end, are still mapped each on its own where the heap has no
// huge pages. The heap grows in steps of 32 MiB: fewer, larger steps give the huge
// pages whole ranges to fill.
void KeepFreedBlocksInTheHeap()
{
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, kHeapStepBytes);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<CString> args = ArgumentsFromArgv(argc, argv);
    long long inputBytes = 0;
    if (IsUnattendedFileDiff(args, &inputBytes)) {
        KeepFreedBlocksInTheHeap();
        if (inputBytes >= kHugePageInputBytes)
            GrowHeapOnHugePages(inputBytes);
        return RunUnattendedFileDiff(args);
    }
    const std::string windowed = WindowedProgramPath();
    if (!windowed.empty())
        ::execv(windowed.c_str(), argv);
    std::fprintf(stderr, "Dyvex: cannot start %s: %s\n", windowed.empty() ? kWindowedProgram : windowed.c_str(),
                 std::strerror(errno));
    return 1;
}
