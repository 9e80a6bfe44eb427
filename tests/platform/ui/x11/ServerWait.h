// What the tests under a real X server share: the server answers in its own time, so a
// check is repeated (a bounded number of rounds) while our messages are pumped.
#pragma once

#include <unistd.h>

#include <functional>

#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {

// Waits until cond holds, pumping our messages; whether it did.
inline bool Eventually(const std::function<bool()>& cond)
{
    for (int i = 0; i < 400; ++i) {
        if (cond())
            return true;
        UiTestHarness::Get().Pump();
        usleep(5000);
    }
    return cond();
}

}  // namespace dyvex::test
