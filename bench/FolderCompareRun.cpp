// The folder compare on two generated trees, timed beside `diff -rq` on the same trees:
// reading both trees in the background, handing the pairs over, and the status pass to
// its end, with the peak memory of the process.
//   folder_compare_run [files, default 50000] [folder to generate in, default $TMPDIR]
//   folder_compare_run --folders LEFT RIGHT [--list]
// The second form times two existing folders; --list prints every row that is not the
// same ("L", "R" for one side only, "D" for differing, with its path), to hold against
// what `diff -rq` says of the same folders.
#include <spawn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "folder/FolderCompare.h"
#include "folder/FolderScan.h"
#include "platform/base/Paths.h"
#include "platform/base/Utf16.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// files spread over folders of 100 in two levels; every hundredth file differs.
void Generate(const std::string& root, int files)
{
    for (const char* side : {"/a", "/b"}) {
        mkdir((root + side).c_str(), 0755);
    }
    const int perFolder = 100;
    for (int i = 0; i < files; ++i) {
        const int folder = i / perFolder;
        const std::string rel = "/g" + std::to_string(folder / 20) + "/f" + std::to_string(folder);
        if (i % perFolder == 0) {
            for (const char* side : {"/a", "/b"}) {
                mkdir((root + side + "/g" + std::to_string(folder / 20)).c_str(), 0755);
                mkdir((root + side + rel).c_str(), 0755);
            }
        }
        std::string text(200, 'x');
        text += std::to_string(i) + "\n";
        Write(root + "/a" + rel + "/file" + std::to_string(i) + ".txt", text);
        if (i % 100 == 42)
            text[10] = 'y';
        Write(root + "/b" + rel + "/file" + std::to_string(i) + ".txt", text);
    }
}

double TimeDiffRq(const std::string& a, const std::string& b)
{
    const char* argv[] = {"diff", "-rq", a.c_str(), b.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "diff", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return Ms(Clock::now() - start);
}

void PrintRow(const CEntityItem* item, const char* side)
{
    std::printf("%s %s%s\n", side, dyvex::ToUtf8(GetRelativeItemPath(item).GetString()).c_str(),
                item->payload->isDirectory ? "/" : "");
}

} // namespace

int main(int argc, char** argv)
{
    const bool given = argc > 3 && std::string(argv[1]) == "--folders";
    const bool printRows = given && argc > 4 && std::string(argv[4]) == "--list";
    const int files = !given && argc > 1 ? std::atoi(argv[1]) : 50000;
    const char* tmp = std::getenv("TMPDIR");
    std::string root = std::string(argc > 2 ? argv[2] : (tmp && *tmp ? tmp : "/tmp")) + "/folder-bench-XXXXXX";
    if (!given) {
        if (mkdtemp(root.data()) == nullptr)
            return 1;
        Generate(root, files);
    }
    const std::string a = given ? argv[2] : root + "/a", b = given ? argv[3] : root + "/b";

    // Warm both the page cache and the directory cache the same way for both tools.
    TimeDiffRq(a, b);
    double best = 1e30, ours = 1e30, firstLevel = 1e30, reading = 1e30;
    int differing = 0;
    for (int run = 0; run < 3; ++run) {
        best = std::min(best, TimeDiffRq(a, b));
        CFolderCompare compare;
        compare.onReaderNotice = [] {};
        TFolderCompareOptions options;
        options.textUnderIgnoreOptions = false;
        const auto start = Clock::now();
        compare.Open(dyvex::PathFromNative(a), dyvex::PathFromNative(b), TFolderScanOptions(), options, true, false);
        firstLevel = std::min(firstLevel, Ms(Clock::now() - start));
        while (compare.IsReading()) {
            compare.OnReaderNotice();
            usleep(200);
        }
        reading = std::min(reading, Ms(Clock::now() - start));
        compare.RunStatusPass();
        ours = std::min(ours, Ms(Clock::now() - start));
        differing = 0;
        std::vector<const CEntityList*> lists{&compare.left.roots};
        while (!lists.empty()) {
            const CEntityList* list = lists.back();
            lists.pop_back();
            for (const CEntityItem* item : *list) {
                if (item->payload && !item->payload->isDirectory && item->state != kEntityStateSame)
                    ++differing;
                if (printRows && run == 2 && item->payload && item->state != kEntityStateSame)
                    PrintRow(item, item->counterpart && item->counterpart->payload ? "D" : "L");
                lists.push_back(&item->children);
            }
        }
        // What the right side holds alone has a blank row on the left.
        lists.push_back(&compare.right.roots);
        while (printRows && run == 2 && !lists.empty()) {
            const CEntityList* list = lists.back();
            lists.pop_back();
            for (const CEntityItem* item : *list) {
                if (item->payload && !(item->counterpart && item->counterpart->payload))
                    PrintRow(item, "R");
                lists.push_back(&item->children);
            }
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!given)
        std::printf("files per side: %d, ", files);
    std::printf("differing files found: %d\n", differing);
    std::printf("diff -rq: %.1f ms\n", best);
    std::printf("folder compare to the end of the content pass: %.1f ms (%.2fx diff -rq)\n", ours, ours / best);
    std::printf("of which the background reading of every level: %.1f ms\n", reading);
    std::printf("first level read and paired (what the trees first show): %.1f ms\n", firstLevel);
    std::printf("peak memory of this process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
    if (given)
        return 0;
    const char* rmArgv[] = {"rm", "-rf", root.c_str(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char**>(rmArgv), environ) == 0)
        waitpid(pid, nullptr, 0);
    return 0;
}
