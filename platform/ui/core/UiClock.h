// The clock behind timers, hover and the caret: milliseconds, injectable so that tests
// advance time instead of sleeping.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"

namespace dyvex::ui {

ULONGLONG TickNow();
// Empty returns to the monotonic clock.
void SetTickSourceForUi(std::function<ULONGLONG()> source);

}  // namespace dyvex::ui
