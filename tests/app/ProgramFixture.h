// The program object started in the test's process with stand-in compare windows, its
// main frame shown offscreen, and taken down again after each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FakeFrames.h"
#include "KeptOptionsFile.h"
#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "platform/ui/test/UiTestHarness.h"

namespace apptest {

class ProgramFixture : public ::testing::Test {
protected:
    // registerWindows registers the child windows (the stand-ins by default).
    void Launch(const std::function<void()>& registerWindows = [] { fake::RegisterFakeFrames(); })
    {
        dyvex::test::UiTestHarness::Get();
        registerWindows();
        m_app = std::make_unique<CVxCodeApp>();
        m_app->SetWindowsAreSeen(true);
        m_app->SetArguments({CString(L"Dyvex")});
        ASSERT_TRUE(m_app->InitInstance());
        dyvex::test::UiTestHarness::Get().Pump();
    }
    void TearDown() override
    {
        if (!m_app)
            return;
        if (CMainFrame* main = m_app->GetMainFrame(); main && IsWindow(main->m_hWnd))
            main->DestroyWindow();
        dyvex::test::UiTestHarness::Get().Pump();
        dyvex::test::UiTestHarness::Get().TakeQuit();
        m_app->ExitInstance();
        m_app.reset();
        ClearChildWindowClasses();
    }
    CMainFrame* Main() const { return m_app ? m_app->GetMainFrame() : nullptr; }

    // Declared first: put back after the program is gone.
    CKeptOptionsFile m_keptOptions;
    std::unique_ptr<CVxCodeApp> m_app;
};

} // namespace apptest
