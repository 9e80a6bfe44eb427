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
    SetLineEndWarning(nullptr);
    SetLanguageLookup(nullptr);
    SetLineHasher(nullptr);
    SetPairRowMapper(nullptr);
    SetAppSettings(nullptr);
    SetAppPaths(nullptr);
    services.lineEndWarning.reset();
    services.languageSettings.reset();
    services.rowMapper.reset();
}
