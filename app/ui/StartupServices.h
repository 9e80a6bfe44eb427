// Everything the lower libraries wait for, installed in one place at start-up so that a
// test can run it and check that each service is there.
#pragma once

#include <memory>

class CAppPaths;
class CAppSettings;
class CLanguageSettings;
class CPairRowMapper;
class ILineEndWarning;

// The objects behind the installed services; they live as long as the application.
struct TStartupServices {
    TStartupServices();
    ~TStartupServices();
    std::unique_ptr<CPairRowMapper> rowMapper;
    std::unique_ptr<CLanguageSettings> languageSettings;
    std::unique_ptr<ILineEndWarning> lineEndWarning;
};

// Installs the paths and settings objects, the row mapper, the compare options read
// from the settings with the one line hasher over them (diff's shared options), the
// statement comparer, the language look-up over the program folder's settings file, the
// line-ending question, the path boxes' file-or-folder picker, the font maker, the XML
// document class, the mail module, the file-operation dialogs, the window layer's user
// interface and the two hooks. The main frame and the application's services install
// themselves when they are made.
void InstallStartupServices(CAppPaths& paths, CAppSettings& settings, TStartupServices& services);
// Takes back what InstallStartupServices installed (tests; the end of the program).
void RemoveStartupServices(TStartupServices& services);
