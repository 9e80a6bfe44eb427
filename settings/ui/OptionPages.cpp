/*
 * Creates the pages of the options sheet and implements the simplest of them. The Startup page has
 * nothing but check boxes, so its constructor lays them out from a table, binds the same table to
 * the settings and loads the values. The pages are handed to the caller, who owns them.
 */
#include "settings/ui/OptionPages.h"

#include "settings/ui/OptionsSheet.h"

namespace {

// One table drives both layout and binding, so a row added here gets its control and its option
// together.
const TCheckBinding kStartupChecks[] = {
    {1074, L"Auto open \"Start View\"", &CAppSettings::GeneralLaunchStart, 1},
    {1210, L"Run only one instance of the application", &CAppSettings::GeneralOneInstance, 3},
    {1211, L"Display a message box if the two comparing files/folders are identical",
     &CAppSettings::promptIdenticalFile, 134},
    {1212, L"Use code-oriented compare mode for each programming language supported", &CAppSettings::AllowUsecodeMode,
     137},
    {1213,
     L"Auto backup left file when comparing two files through command line, which is equal to command line option "
     L"/backup_left_file",
     &CAppSettings::BackupLeftFileCommandLine, 144},
    {1214, L"Auto backup left file when using Dyvex as diff tool in Microsoft TFS",
     &CAppSettings::BackupLeftFileCommandLineTFS, 154},
    {1209, L"Check new version in startup", &CAppSettings::CheckNewVersion, 2},
};

// Taking the array by reference lets the compiler deduce its length; a plain pointer would not
// compile.
template <size_t N>
constexpr int CountOf(const TCheckBinding (&)[N])
{
    return static_cast<int>(N);
}

} // namespace

COpPageStartup::COpPageStartup() : CVxPropertyPage(IDD_OPPAGE_STARTUP)
{
    dyvex::DialogTemplate t = MakePageTemplate(L"Startup", L"Settings for Startup");
    AddCheckItems(t, kStartupChecks, CountOf(kStartupChecks), 14, 26, kOptionPageWidth - 28);
    SetTemplate(t);
    BindChecks(kStartupChecks, CountOf(kStartupChecks));
    // Comes last because Load fills only the bindings added so far.
    m_Bindings.Load();
}



std::vector<std::unique_ptr<CVxPropertyPage>> CreateOptionPages()
{
    // Page constructors already read option values, so the settings must be filled before this
    // runs.
    std::vector<std::unique_ptr<CVxPropertyPage>> pages;
    pages.push_back(std::make_unique<COpPageStartup>());
    pages.push_back(std::make_unique<COpPageGeneral>());
    pages.push_back(std::make_unique<COpPagePopular>());
    pages.push_back(std::make_unique<COpPageColor>());
    pages.push_back(std::make_unique<COpPageFont>());
    pages.push_back(std::make_unique<COpPageCompareViewer>());
    pages.push_back(std::make_unique<COpPageMatching>());
    pages.push_back(std::make_unique<COpPageFolderViewer>());
    pages.push_back(std::make_unique<COpPageUnifiedDiff>());
    pages.push_back(std::make_unique<COpPageDockableWindow>());
    pages.push_back(std::make_unique<COpPageShortCutMgr>());
    return pages;
}
