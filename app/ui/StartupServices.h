// Everything the lower libraries wait for, installed in one place at start-up so that a
// test can run it and check that each service is there.
#pragma once

#include "app/CompareServices.h"

// The objects behind the installed services; they live as long as the application.
struct TStartupServices : TCompareServices {
};

// Installs the compare services (app/CompareServices.h) with the line-ending question,
// then the path boxes' file-or-folder picker, the font maker, the XML
// document class, the mail module, the file-operation dialogs, the window layer's user
// interface and the two hooks. The main frame and the application's services install
// themselves when they are made.
void InstallStartupServices(CAppPaths& paths, CAppSettings& settings, TStartupServices& services);
// Takes back what InstallStartupServices installed (tests; the end of the program).
void RemoveStartupServices(TStartupServices& services);
