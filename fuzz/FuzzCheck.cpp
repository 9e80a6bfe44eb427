// The fuzz build's FuzzCheck: a broken invariant is a crash, so libFuzzer keeps the
// input.
#include <cstdio>
#include <cstdlib>

#include "FuzzTarget.h"

void FuzzCheck(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}
