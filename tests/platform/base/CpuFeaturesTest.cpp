#include <gtest/gtest.h>

#include "platform/base/CpuFeatures.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The loader's answer is the compiler's own test of the processor, which asks it directly.
TEST(CpuFeaturesTest, Avx2AsTheProcessorSaysIt)
{
    EXPECT_EQ(dyvex::CpuHasAvx2(), __builtin_cpu_supports("avx2") != 0);
}
#endif

} // namespace
