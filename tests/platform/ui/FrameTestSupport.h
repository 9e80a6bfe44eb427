// What the frame tests share: closing the main window at the end of a test, and a
// fixture for the tests that drive one main frame of their own (loaded from its
// resource under the test's own registry key, shown at a known size, closed again
// after each test; nothing may ask the user meanwhile).
#pragma once

#include <gtest/gtest.h>

#include "platform/base/Geometry.h"
#include "platform/base/Responder.h"
#include "platform/ui/frames/WinAppEx.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {

// The end of a test with a main window: the window is destroyed, what that posted runs,
// and the quit it asked for is taken so that the next test starts clean.
inline void CloseMainWindow(CWinApp& app)
{
    if (app.m_pMainWnd)
        app.m_pMainWnd->DestroyWindow();
    UiTestHarness::Get().Pump();
    UiTestHarness::Get().TakeQuit();
}

template <class Main>
class MainFrameTest : public ::testing::Test {
protected:
    MainFrameTest(LPCWSTR appName, LPCWSTR company, UINT frameId)
        : m_app(FALSE, appName), m_company(company), m_frameId(frameId)
    {
    }

    void SetUp() override
    {
        UiTestHarness::Get();
        m_app.SetRegistryKey(m_company);
        m_app.CleanState();
        m_main = OpenFrame();
    }
    void TearDown() override
    {
        CloseMainWindow(m_app);
    }
    Main* OpenFrame()
    {
        auto* main = new Main;
        EXPECT_TRUE(main->LoadFrame(m_frameId));
        m_app.m_pMainWnd = main;
        main->MoveWindow(0, 0, 800, 600);
        main->ShowWindow(SW_SHOW);
        Pump();
        return main;
    }
    // Closes the frame as the user does, which saves the workspace, and opens another.
    void Reopen()
    {
        ::SendMessageW(m_main->m_hWnd, WM_CLOSE, 0, 0);
        Pump();
        UiTestHarness::Get().TakeQuit();
        ASSERT_EQ(m_app.m_pMainWnd, nullptr);
        m_main = OpenFrame();
    }
    void Pump() { UiTestHarness::Get().Pump(); }
    // A window's place in the main frame's client area.
    CRect RectInMain(CWnd* wnd)
    {
        CRect rc;
        wnd->GetWindowRect(&rc);
        m_main->ScreenToClient(&rc);
        return rc;
    }

    CWinAppEx m_app;
    Main* m_main = nullptr;
    dyvex::StrictResponder m_strict;

private:
    LPCWSTR m_company;
    UINT m_frameId;
};

}  // namespace dyvex::test
