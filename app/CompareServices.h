// The services the window-free libraries wait for before anything is compared, installed
// in one place for the windowed start and the unattended run alike.
#pragma once

#include <memory>

class CAppPaths;
class CAppSettings;
class CLanguageSettings;
class CPairRowMapper;
class ILanguageLookup;
class ILineEndWarning;
class ILineHasher;
class IPairRowMapper;

// The objects behind the installed services; they live as long as the services.
struct TCompareServices {
    TCompareServices();
    ~TCompareServices();
    std::unique_ptr<CPairRowMapper> rowMapper;
    std::unique_ptr<CLanguageSettings> languageSettings;
    std::unique_ptr<ILineEndWarning> lineEndWarning;

    // What was installed before, put back by RemoveCompareServices: a program started
    // and stopped inside a longer-lived process (a test run) leaves its services as it
    // found them, not empty.
    struct TPrevious {
        CAppPaths* paths = nullptr;
        CAppSettings* settings = nullptr;
        IPairRowMapper* rowMapper = nullptr;
        const ILineHasher* lineHasher = nullptr;
        const ILanguageLookup* languageLookup = nullptr;
        ILineEndWarning* lineEndWarning = nullptr;
    } previous;
    CAppPaths* paths = nullptr;
    CAppSettings* settings = nullptr;
};

// Installs the paths and settings objects, the row mapper, the compare options read
// from the settings with the one line hasher over them (diff's shared options), the
// statement comparer, the language look-up over the program folder's settings file (read
// now, on this thread: the lexers of the parse workers only look records up) and the
// given line-ending question.
void InstallCompareServices(CAppPaths& paths, CAppSettings& settings, std::unique_ptr<ILineEndWarning> lineEndWarning,
                            TCompareServices& services);
// Takes back what InstallCompareServices installed, putting back what it found.
void RemoveCompareServices(TCompareServices& services);
