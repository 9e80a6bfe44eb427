// A test of the program's own main frame with the compare windows registered, started
// in the test process and stopped after each test.
#pragma once

#include "compare/ui/CompareWindows.h"
#include "compare/ui/FunctionView.h"
#include "tests/support/RunningProgram.h"

class HostedProgramTest : public RunningProgramTest {
protected:
    void SetUp() override { ASSERT_TRUE(StartProgram(RegisterCompareWindows)); }
};

// The same with the function view as the main frame's function pane.
class FunctionPaneProgramTest : public RunningProgramTest {
protected:
    void SetUp() override
    {
        CMainFrame::SetFunctionPaneFactory([]() -> CDockablePane* { return new CFunctionView; });
        ASSERT_TRUE(StartProgram(RegisterCompareWindows));
        ASSERT_NE(FunctionPane(), nullptr);
    }
    void TearDown() override
    {
        RunningProgramTest::TearDown();
        CMainFrame::SetFunctionPaneFactory(nullptr);
    }
    CFunctionView* FunctionPane() const { return dynamic_cast<CFunctionView*>(Main()->GetFunctionView()); }
};
