// What a fuzz target of fuzz/ is made of, so that the same code runs under libFuzzer
// and, over the seed corpus kept in fuzz/corpus/<name>/, in an ordinary test.
//
//     DYVEX_FUZZ_TARGET(registry_store)
//     {
//         ...
//         FuzzCheck(first == second, "load, save, load, save is not stable");
//         return 0;
//     }
//
// In the fuzz build (DYVEX_FUZZ_REPLAY undefined) the macro is libFuzzer's entry point
// and a broken check aborts, which leaves the input as a crash file. In the replay
// build each target registers under its name, and a broken check is a test failure.
#pragma once

#include <cstddef>
#include <cstdint>

// Reports a broken invariant of the input being run.
void FuzzCheck(bool condition, const char* what);

#ifdef DYVEX_FUZZ_REPLAY

using FuzzFunction = int (*)(const std::uint8_t* data, std::size_t size);
bool RegisterFuzzTarget(const char* name, FuzzFunction function);

#define DYVEX_FUZZ_TARGET(name)                                                          \
    static int FuzzOne_##name(const std::uint8_t* data, std::size_t size);               \
    [[maybe_unused]] static const bool g_fuzzRegistered_##name =                         \
        RegisterFuzzTarget(#name, FuzzOne_##name);                                       \
    static int FuzzOne_##name(const std::uint8_t* data, std::size_t size)

#else

#define DYVEX_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)

#endif
