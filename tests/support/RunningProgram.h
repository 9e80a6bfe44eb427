// The program's own application object started in the test's process (offscreen, its
// windows counted as seen) and taken down again, for tests that need the real main
// frame: with the compare windows, stand-ins for them, or none, and with the panes a
// test puts in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/ui/MainFrame.h"
#include "app/ui/VxCodeApp.h"
#include "platform/ui/test/UiTestHarness.h"
#include "tests/app/KeptOptionsFile.h"

class CRunningProgram {
public:
    // Starts the program with its name and the arguments after it; what its start-up
    // returned (a start-up that fails still leaves the object to be stopped).
    BOOL Start(std::vector<CString> args = {})
    {
        m_app = std::make_unique<CVxCodeApp>();
        m_app->SetWindowsAreSeen(true);
        args.insert(args.begin(), CString(L"Dyvex"));
        m_app->SetArguments(args);
        const BOOL ok = m_app->InitInstance();
        dyvex::test::UiTestHarness::Get().Pump();
        return ok;
    }
    // Closes the main frame when it is still open and ends the program; nothing when
    // none was started.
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
    // Lets go of a program the test has ended itself.
    void Discard() { m_app.reset(); }
    CVxCodeApp* App() const { return m_app.get(); }
    CMainFrame* Main() const { return m_app ? m_app->GetMainFrame() : nullptr; }

private:
    // Declared first: put back after the program is gone, which writes its options.
    CKeptOptionsFile m_keptOptions;
    std::unique_ptr<CVxCodeApp> m_app;
};

// A test of the running program: the child windows the test registers, the program
// started with them, and both taken away when the test ends.
class RunningProgramTest : public ::testing::Test {
protected:
    BOOL StartProgram(const std::function<void()>& registerWindows, std::vector<CString> args = {})
    {
        dyvex::test::UiTestHarness::Get();
        ClearChildWindowClasses();
        if (registerWindows)
            registerWindows();
        return m_program.Start(std::move(args));
    }
    void TearDown() override
    {
        m_program.Stop();
        ClearChildWindowClasses();
    }
    static dyvex::test::UiTestHarness& ui() { return dyvex::test::UiTestHarness::Get(); }
    // Pumps the messages (the other threads' posts among them) until the condition
    // holds; false when it does not within a bounded number of rounds.
    template <class Condition>
    bool PumpUntil(Condition done)
    {
        for (int round = 0; round < 1000; ++round) {
            ui().Pump();
            if (done())
                return true;
            usleep(5000);
        }
        return false;
    }

    CVxCodeApp* App() const { return m_program.App(); }
    CMainFrame* Main() const { return m_program.Main(); }

    CRunningProgram m_program;
};
