#include "platform/ui/core/UiClock.h"

#include "platform/base/Time.h"

// The layer's clock is the process tick source, so GetTickCount and the timers agree.
ULONGLONG dyvex::ui::TickNow()
{
    return GetTickCount64();
}

void dyvex::ui::SetTickSourceForUi(std::function<ULONGLONG()> source)
{
    if (source)
        dyvex::SetTickSource([source = std::move(source)]() -> std::uint64_t { return source(); });
    else
        dyvex::ResetTickSource();
}
