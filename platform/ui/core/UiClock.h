// The clock behind timers, hover and the caret: milliseconds, injectable so that tests
// advance time instead of sleeping. It is GetTickCount64 (platform/base Time.h).
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

namespace dyvex::ui {

ULONGLONG TickNow();
// dyvex::SetTickSource for the whole process; empty returns to the monotonic clock.
void SetTickSourceForUi(std::function<ULONGLONG()> source);

}  // namespace dyvex::ui
