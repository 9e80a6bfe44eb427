// Writes the benchmarks' file pairs into a folder, as <scenario>.1 and <scenario>.2 for
// the line diff and sections-<scenario>.1 and .2 for the section matching (not for the
// repetitive pair, which has no sections), for timing other diff programs on the same
// inputs.
#include <cstdio>
#include <string>

#include "SectionInputs.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace diffbench;
    for (TScenario scenario : {TScenario::Scattered, TScenario::Many, TScenario::Duplicates, TScenario::Repetitive}) {
        const TFilePair pair = MakeFilePair(scenario);
        const std::string base = std::string(argv[1]) + "/" + ScenarioName(scenario);
        if (!WriteLines(base + ".1", pair.left) || !WriteLines(base + ".2", pair.right)) {
            std::fprintf(stderr, "cannot write %s\n", base.c_str());
            return 1;
        }
        if (scenario == TScenario::Repetitive)
            continue; // a line pair only
        const TSectionPair sections = MakeSectionPair(scenario);
        const std::string sectionBase = std::string(argv[1]) + "/sections-" + ScenarioName(scenario);
        if (!WriteLines(sectionBase + ".1", sections.left.lines) || !WriteLines(sectionBase + ".2", sections.right.lines)) {
            std::fprintf(stderr, "cannot write %s\n", sectionBase.c_str());
            return 1;
        }
    }
    return 0;
}
