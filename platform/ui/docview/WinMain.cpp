/*
 * Starts the program in a fixed order: the Qt application, then InitializeUi, then the CWinApp
 * object, whose loop is entered only when InitInstance succeeds.
 */
#include "platform/ui/docview/WinMain.h"

#include <QApplication>

#include "platform/ui/core/MessageLoop.h"
#include "platform/ui/core/WinApp.h"

int AfxWinMain(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps argc and argv for the application's lifetime.
    static int s_argc = 0;
    s_argc = argc;
    if (QApplication::instance() == nullptr)
        new QApplication(s_argc, argv);
    dyvex::ui::InitializeUi();
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    if (!app->InitInstance()) {
        // Windows made before the failure still go.
        if (app->m_pMainWnd && IsWindow(app->m_pMainWnd->m_hWnd))
            app->m_pMainWnd->DestroyWindow();
        int code = 0;
        // The code taken here is dropped, because ExitInstance supplies the result when start-up
        // fails.
        dyvex::ui::TakeQuitOutsideLoop(&code);
        return app->ExitInstance();
    }
    return app->Run();
}
