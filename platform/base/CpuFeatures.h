// What the processor offers the program.
#pragma once

#if defined(__x86_64__) && defined(__GLIBC__)
#include <sys/platform/x86.h>
#endif

namespace dyvex {

// Whether AVX2 instructions may run: the processor has them and the system keeps their
// registers. Read from what the C library's loader found when the process started, so
// the program asks the processor nothing itself: each question is slow under a
// hypervisor, and a program that asked at start would pay for it in every run.
inline bool CpuHasAvx2()
{
#if defined(__x86_64__) && defined(__GLIBC__) && defined(CPU_FEATURE_ACTIVE)
    return CPU_FEATURE_ACTIVE(AVX2);
#elif defined(__x86_64__) && defined(__GNUC__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace dyvex
