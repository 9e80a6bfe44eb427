// The three-way merge without a window, as one process to time whole beside
// "git merge-file -p" on the same inputs:
//   merge3_bench --generate <folder> [lines]   writes <folder>/base, their and mine:
//                                               code-like lines, each side with its
//                                               own scattered changes, none touching
//                                               the other's
//   merge3_bench [--phases] [--code] [--conflicts] [--check-lines] [--workers-always]
//                <their> <base> <mine> <output>
//                                               loads and merges the three text-
//                                               oriented (code-oriented as C/C++ with
//                                               --code), saves the merged result;
//                                               with --phases prints the milliseconds
//                                               of each part; with --conflicts the
//                                               lines of each conflict block; with
//                                               --check-lines the number of text lines
//                                               of the four panes that no three-way
//                                               leaf claimed or whose row leads
//                                               elsewhere (exit status 3 when any);
//                                               with --workers-always the leaves' lines
//                                               are compared ahead on workers however
//                                               small the files (to check that path)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DiffInputs.h"
#include "FakeLanguageLookup.h"
#include "compare/3WayMergeDoc.h"
#include "diff/3WayObjectPair.h"
#include "platform/base/CodePage.h"

namespace {

CString Wide(const char* text)
{
    return CString(dyvex::Utf8ToWide(text).c_str());
}

// One side's version of the base: an edit starts at about one line in a thousand, only
// in the side's own half of each stretch of 1000 lines, so that the two sides' edits
// never meet and the merge has no conflict.
std::vector<std::wstring> EditSide(const std::vector<std::wstring>& base, diffbench::CRandom& rng, bool firstHalf)
{
    std::vector<std::wstring> out;
    out.reserve(base.size() + base.size() / 500);
    for (size_t k = 0; k < base.size(); ++k) {
        const bool ownHalf = ((k % 1000) < 500) == firstHalf && k % 500 > 10 && k % 500 < 490;
        if (!ownHalf || rng.Below(1000) >= 2) {
            out.push_back(base[k]);
            continue;
        }
        switch (rng.Below(4)) {
        case 0: break; // deleted
        case 1:        // inserted before
            out.push_back(diffbench::CodeLine(rng));
            out.push_back(base[k]);
            break;
        default: // changed
            out.push_back(diffbench::CodeLine(rng));
        }
    }
    return out;
}

int Generate(const std::string& folder, int lines)
{
    diffbench::CRandom rng(20261227);
    std::vector<std::wstring> base;
    base.reserve(static_cast<size_t>(lines));
    for (int k = 0; k < lines; ++k)
        base.push_back(diffbench::BaseLine(rng, diffbench::TScenario::Scattered));
    const std::vector<std::wstring> their = EditSide(base, rng, true);
    const std::vector<std::wstring> mine = EditSide(base, rng, false);
    if (!diffbench::WriteLines(folder + "/base", base) || !diffbench::WriteLines(folder + "/their", their) ||
        !diffbench::WriteLines(folder + "/mine", mine)) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--generate")
        return Generate(argv[2], argc >= 4 ? std::atoi(argv[3]) : 100000);
    bool phases = false, code = false, conflicts = false, checkLines = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--phases")
            phases = true;
        else if (option == "--code")
            code = true;
        else if (option == "--conflicts")
            conflicts = true;
        else if (option == "--check-lines")
            checkLines = true;
        else if (option == "--workers-always")
            C3WayObjectPair::SetPrepareLimits({1, 1, 3});
        else
            break;
    }
    if (argc - first != 4) {
        std::fprintf(stderr,
                     "usage: %s [--phases] [--code] [--conflicts] [--check-lines] [--workers-always] <their> <base> <mine> <output> | --generate <folder> [lines]\n",
                     argv[0]);
        return 2;
    }
    char** files = argv + first;
    CFakeLanguageLookup lookup;
    const TLanguageRecord* language = nullptr;
    if (code) {
        if (!lookup.Load(CString(DYVEX_SOURCE_DIR L"/data/language/setting.txt")) ||
            !(language = lookup.FindFileType(LANG_CPP))) {
            std::fprintf(stderr, "cannot read the language settings\n");
            return 2;
        }
    }
    using TClock = std::chrono::steady_clock;
    auto ms = [](TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    if (phases) {
        // Each step of the opening road on its own, before the whole road is timed.
        C3WayMergeDoc steps;
        for (int side = 0; side < 3; ++side)
            steps.GetPath(side) = Wide(files[side]);
        TClock::time_point t0 = TClock::now();
        steps.LoadFiles();
        TClock::time_point t1 = TClock::now();
        steps.ParseThreeSides(language);
        TClock::time_point t2 = TClock::now();
        steps.BuildCompareTree();
        TClock::time_point t3 = TClock::now();
        steps.RunRootCompare();
        TClock::time_point t4 = TClock::now();
        // The source pairs compare their lines inside the three-way run; building the
        // tree only matches their sections.
        std::printf("load %.1f ms, parse %.1f ms, compare tree %.1f ms, three-way run with both line diffs %.1f ms\n",
                    ms(t1 - t0), ms(t2 - t1), ms(t3 - t2), ms(t4 - t3));
    }
    const TClock::time_point start = TClock::now();
    // As an unattended run does, the process leaves the merged document's millions of
    // small blocks to the system at exit instead of freeing them one by one; a sanitizer
    // build frees it, so that the leak check still sees every other allocation.
#if defined(__SANITIZE_ADDRESS__)
    auto owned = std::make_unique<C3WayMergeDoc>();
#else
    auto* owned = new C3WayMergeDoc;
#endif
    C3WayMergeDoc& doc = *owned;
    if (!doc.OpenDocs(Wide(files[0]), Wide(files[1]), Wide(files[2]), language, true)) {
        std::fprintf(stderr, "cannot read the files\n");
        return 1;
    }
    const TClock::time_point merged = TClock::now();
    if (conflicts) {
        // Each conflict block as the first and last line (from 1) of their, base and mine
        // on its rows; "-" for a side with no line there.
        for (int p = 0; p < doc.GetDiffPairCount(); ++p) {
            for (int k = 0; k < doc.GetDiffPair(p)->GetBlockCount(); ++k) {
                int first = 0, last = 0;
                if (!doc.IsConflictBlock(p, k) || !doc.GetBlockRowRange(p, k, first, last))
                    continue;
                std::printf("conflict rows %d-%d:", first, last);
                for (int side = 0; side < 3; ++side) {
                    int low = -1, high = -1;
                    for (int row = first; row <= last; ++row) {
                        const int line = doc.GetSideBuffer(side)->ScreenLineToTextLine(row);
                        if (line < 0)
                            continue;
                        low = low < 0 ? line : low;
                        high = line;
                    }
                    if (low < 0)
                        std::printf(" -");
                    else
                        std::printf(" %d-%d", low + 1, high + 1);
                }
                std::printf("\n");
            }
        }
    }
    int unclaimed = 0;
    if (checkLines) {
        // Every text line belongs to a three-way leaf, and its row leads back to it.
        for (int side = 0; side < 4; ++side) {
            const C3WayTextBuffer* buffer = doc.GetSideBuffer(side);
            for (int line = 0; line < buffer->GetTextLineCount(); ++line) {
                const auto* owner = dynamic_cast<C3WayObjectPair*>(buffer->GetLineOwner(line));
                const int row = buffer->TextLineToScreenLine(line);
                if (!owner || !owner->IsLeaf() || row < 0 || buffer->ScreenLineToTextLine(row) != line)
                    ++unclaimed;
            }
        }
        std::printf("lines without a three-way row of their own: %d\n", unclaimed);
    }
    const bool saved = doc.SaveMerged(Wide(files[3]));
    const TClock::time_point end = TClock::now();
    if (phases) {
        std::printf("load and merge %.1f ms, save %.1f ms, %d conflict blocks\n", ms(merged - start),
                    ms(end - merged), doc.CountConflictBlocks());
    }
    return !saved ? 1 : unclaimed > 0 ? 3 : 0;
}
