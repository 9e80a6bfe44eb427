// The unattended unified-diff road without a window, as one process to time whole
// beside "diff -u" on the same pair:
//   report_bench --generate <folder> [lines]   writes <folder>/report.1 and report.2,
//                                               code-like lines with scattered changes
//   report_bench [--phases] <left> <right> <output>
//                                               loads both, compares them text-oriented,
//                                               writes the unified diff; with --phases
//                                               prints the milliseconds of each part
// The compare is the one the report tests run (the engine over two compare buffers).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "DiffInputs.h"
#include "compare/FakeReportSource.h"
#include "compare/FileReport.h"
#include "platform/base/CodePage.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--generate")
        return Generate(argv[2], argc >= 4 ? std::atoi(argv[3]) : 130000);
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
