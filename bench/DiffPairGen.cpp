// Writes the line-diff benchmark's file pairs into a folder, as <scenario>.1 and
// <scenario>.2, for timing other diff programs on the same inputs.
#include <cstdio>
#include <string>

#include "DiffInputs.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    using namespace diffbench;
    for (TScenario scenario : {TScenario::Scattered, TScenario::Many, TScenario::Duplicates}) {
        const TFilePair pair = MakeFilePair(scenario);
        const std::string base = std::string(argv[1]) + "/" + ScenarioName(scenario);
        if (!WriteLines(base + ".1", pair.left) || !WriteLines(base + ".2", pair.right)) {
            std::fprintf(stderr, "cannot write %s\n", base.c_str());
            return 1;
        }
    }
    return 0;
}
