#include "app/CompareServices.h"

#include "app/LanguageSettings.h"
#include "diff/EngineLineHasher.h"
#include "diff/SharedCompareOptions.h"
#include "diff/StatementCompare.h"
#include "diff/TextBufferLineSource.h"
#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"
#include "parse/LineHasher.h"
#include "settings/AppPaths.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "text/TextBufferServices.h"

TCompareServices::TCompareServices() = default;
TCompareServices::~TCompareServices() = default;

void InstallCompareServices(CAppPaths& paths, CAppSettings& settings, std::unique_ptr<ILineEndWarning> lineEndWarning,
                            TCompareServices& services)
{
    services.previous = {GetAppPaths(),   GetAppSettings(),    GetPairRowMapper(),
                         GetLineHasher(), GetLanguageLookup(), GetLineEndWarning()};
    services.paths = &paths;
    services.settings = &settings;
    SetAppPaths(&paths);
    SetAppSettings(&settings);

    LoadCompareOptions(settings, SharedCompareOptions());
    services.rowMapper = std::make_unique<CPairRowMapper>();
    SetPairRowMapper(services.rowMapper.get());
    SetLineHasher(&SharedLineHasher());
    InstallStatementRangeComparer();

    CString settingsFile = CAppPaths::WithTrailingSeparator(paths.GetExeFolder()) + LANGUAGE_SETTINGS_FILE;
    services.languageSettings = std::make_unique<CLanguageSettings>(settingsFile);
    services.languageSettings->EnsureLoaded();
    SetLanguageLookup(services.languageSettings.get());

    services.lineEndWarning = std::move(lineEndWarning);
    SetLineEndWarning(services.lineEndWarning.get());
}

void RemoveCompareServices(TCompareServices& services)
{
    // Only a service still ours goes back to what was there before: one that somebody
    // replaced since is theirs to take back.
    const TCompareServices::TPrevious& was = services.previous;
    auto putBack = [](auto get, auto set, auto mine, auto before) {
        if (get() == mine)
            set(before);
    };
    putBack(GetLineEndWarning, SetLineEndWarning, services.lineEndWarning.get(), was.lineEndWarning);
    putBack(GetLanguageLookup, SetLanguageLookup, static_cast<const ILanguageLookup*>(services.languageSettings.get()),
            was.languageLookup);
    // The shared line hasher lives as long as the process and is installed only once,
    // on the first use of the shared options: taken away, nothing would put it back and
    // every later compare in the process would hash no line.
    if (was.lineHasher)
        putBack(GetLineHasher, SetLineHasher, static_cast<const ILineHasher*>(&SharedLineHasher()), was.lineHasher);
    putBack(GetPairRowMapper, SetPairRowMapper, static_cast<IPairRowMapper*>(services.rowMapper.get()), was.rowMapper);
    putBack(GetAppSettings, SetAppSettings, services.settings, was.settings);
    putBack(GetAppPaths, SetAppPaths, services.paths, was.paths);
    services.previous = {};
    services.paths = nullptr;
    services.settings = nullptr;
    services.lineEndWarning.reset();
    services.languageSettings.reset();
    services.rowMapper.reset();
}
