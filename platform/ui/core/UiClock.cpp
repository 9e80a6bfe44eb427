#include "platform/ui/core/UiClock.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex g_lock;
std::function<ULONGLONG()> g_source;
}  // namespace

ULONGLONG dyvex::ui::TickNow()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_source)
            return g_source();
    }
    using namespace std::chrono;
    return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void dyvex::ui::SetTickSourceForUi(std::function<ULONGLONG()> source)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_source = std::move(source);
}
