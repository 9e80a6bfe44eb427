// The program's own application object started in the test process (offscreen, its
// windows counted as seen) and stopped again: for tests that need the real main frame
// with its panes and tabs. The caller registers the window classes it needs first.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "compare/ui/CompareWindows.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/app/KeptOptionsFile.h"

class CHostedProgram {
public:
    void Start()
    {
        m_app = std::make_unique<CVxCodeApp>();
        m_app->SetWindowsAreSeen(true);
        m_app->SetArguments({CString(L"Dyvex")});
        ASSERT_TRUE(m_app->InitInstance());
        dyvex::test::UiTestHarness::Get().Pump();
    }
    void Stop()
    {
        if (!m_app)
            return;
        if (CMainFrame* main = m_app->GetMainFrame(); main && IsWindow(main->m_hWnd))
            main->DestroyWindow();
        dyvex::test::UiTestHarness::Get().Pump();
        dyvex::test::UiTestHarness::Get().TakeQuit();
        m_app->ExitInstance();
        m_app.reset();
    }
    CMainFrame* Main() const { return m_app ? m_app->GetMainFrame() : nullptr; }

private:
    // Declared first: put back after the program is gone, which writes its options.
    CKeptOptionsFile m_keptOptions;
    std::unique_ptr<CVxCodeApp> m_app;
};

// A test of the program's own main frame with the compare windows registered.
class HostedProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        ClearChildWindowClasses();
        RegisterCompareWindows();
        ASSERT_NO_FATAL_FAILURE(m_program.Start());
    }
    void TearDown() override
    {
        m_program.Stop();
        ClearChildWindowClasses();
    }
    static dyvex::test::UiTestHarness& ui() { return dyvex::test::UiTestHarness::Get(); }
    CMainFrame* Main() const { return m_program.Main(); }
    CHostedProgram m_program;
};
