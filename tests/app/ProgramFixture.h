// The program object started in the test's process with stand-in compare windows, its
// main frame shown offscreen, and taken down again after each test.
#pragma once

#include <functional>

#include "FakeFrames.h"
#include "tests/support/RunningProgram.h"

namespace apptest {

class ProgramFixture : public RunningProgramTest {
protected:
    // registerWindows registers the child windows (the stand-ins by default).
    void Launch(const std::function<void()>& registerWindows = [] { fake::RegisterFakeFrames(); })
    {
        ASSERT_TRUE(StartProgram(registerWindows));
    }
};

} // namespace apptest
