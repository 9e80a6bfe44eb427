// The unattended unified-diff road without a window, as one process to time whole
// beside "diff -u" on the same pair:
//   report_bench --generate <folder> [lines]   writes <folder>/report.1 and report.2,
//                                               code-like lines with scattered changes
//   report_bench [--phases] <left> <right> <output>
//                                               loads both, compares them text-oriented,
//                                               writes the unified diff; with --phases
//                                               prints the milliseconds of each part
//   report_bench --write-options <file>        writes the options file a fresh store
//                                               saves (every option, the styles, the
//                                               keys), as a user's program leaves it
//   report_bench --read-options <file> [n]     reads that file n times (default 200)
//                                               and prints the microseconds of one read
// The compare is the one the report tests run (the engine over two compare buffers).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DiffInputs.h"
#include "compare/FakeReportSource.h"
#include "compare/FileReport.h"
#include "platform/base/CodePage.h"
#include "settings/AppSettings.h"

namespace {

CString Wide(const char* text)
{
    return CString(dyvex::Utf8ToWide(text).c_str());
}

int Generate(const std::string& folder, int lines)
{
    const diffbench::TFilePair pair = diffbench::MakeFilePair(diffbench::TScenario::Scattered, lines);
    if (!diffbench::WriteLines(folder + "/report.1", pair.left) ||
        !diffbench::WriteLines(folder + "/report.2", pair.right)) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

int WriteOptions(const char* path)
{
    CAppSettings settings(nullptr);
    settings.SetSettingsFilePath(Wide(path));
    if (!settings.Save()) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

int ReadOptions(const char* path, int times)
{
    using TClock = std::chrono::steady_clock;
    const CString file = Wide(path);
    times = times > 0 ? times : 1;
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < times; ++i) {
        CAppSettings settings(nullptr);
        settings.SetSettingsFilePath(file);
        if (!settings.Load()) {
            std::fprintf(stderr, "cannot read %s\n", path);
            return 1;
        }
        // As in the unattended run: nothing is written back when the store goes.
        settings.SetSettingsFilePath(CString());
    }
    const std::chrono::duration<double, std::micro> spent = TClock::now() - start;
    std::printf("options file read in %.0f us\n", spent.count() / times);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--generate")
        return Generate(argv[2], argc >= 4 ? std::atoi(argv[3]) : 130000);
    if (argc == 3 && std::string(argv[1]) == "--write-options")
        return WriteOptions(argv[2]);
    if (argc >= 3 && std::string(argv[1]) == "--read-options")
        return ReadOptions(argv[2], argc >= 4 ? std::atoi(argv[3]) : 200);
    const bool phases = argc == 5 && std::string(argv[1]) == "--phases";
    if (argc != 4 && !phases) {
        std::fprintf(stderr, "usage: %s [--phases] <left> <right> <output> | --generate <folder> [lines]\n", argv[0]);
        return 2;
    }
    char** files = argv + (phases ? 2 : 1);
    using TClock = std::chrono::steady_clock;
    const TClock::time_point start = TClock::now();
    CFakeReportSource source;
    if (!source.Open(Wide(files[0]), Wide(files[1]), nullptr)) {
        std::fprintf(stderr, "cannot read the files\n");
        return 1;
    }
    const TClock::time_point compared = TClock::now();
    const bool written = WriteUnifiedDiffFile(&source, Wide(files[2]));
    const TClock::time_point end = TClock::now();
    if (phases) {
        auto ms = [](TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        std::printf("load and compare %.1f ms, unified diff %.1f ms\n", ms(compared - start), ms(end - compared));
    }
    return written ? 0 : 1;
}
