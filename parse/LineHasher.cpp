#include "parse/LineHasher.h"

#include <atomic>

namespace {
std::atomic<const ILineHasher*> g_hasher{nullptr};
}

void SetLineHasher(const ILineHasher* hasher)
{
    g_hasher.store(hasher, std::memory_order_release);
}

const ILineHasher* GetLineHasher()
{
    return g_hasher.load(std::memory_order_acquire);
}
