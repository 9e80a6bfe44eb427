#include "app/ui/StartupServices.h"

#include "app/LanguageSettings.h"
#include "app/ui/FileDlgEx.h"
#include "app/ui/MainFrame.h"
#include "app/ui/SmallDialogs.h"
#include "app/ui/VxCodeApp.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/UiHooks.h"
#include "platform/net/Mail.h"
#include "platform/net/XmlDom.h"
#include "platform/ui/core/MessageLoop.h"
#include "platform/ui/shell/FileOperationUi.h"
#include "settings/AppPaths.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/ui/FontHelpers.h"
#include "text/TextBufferServices.h"
#include "text/ui/VxTextView.h"

namespace {

// The "Inconsistent Line Endings" question of the buffer loader. Nobody is asked while
// a unified-diff run is on: the file is then compared as it is.
class CLineEndQuestion : public ILineEndWarning {
public:
    int AskToNormalize(const CString& fileName, int lineNumber, TLineEndStyle detected, TLineEndStyle& chosen) override
    {
        chosen = detected;
        if (dyvex::IsUnifiedDiffOutputModeOn() || !dyvex::GetUnifiedDiffLog().IsEmpty())
            return 2;
        // The dialog lives on the user-interface thread; a load elsewhere keeps the file
        // as it is rather than open a window there.
        if (!dyvex::IsUiThread())
            return 2;
        CDlgCRLFWarning dialog(fileName, lineNumber, detected, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return 2;
        chosen = dialog.GetChoice();
        return 1;
    }
};

void ApplyTooltips(bool extended)
{
    if (CVxCodeApp* app = GetCodeApp())
        app->ExtendedTooltips = extended;
}

CVxTextView* ActiveTextView()
{
    CMainFrame* main = GetMainFrameWnd();
    CVxMDIChildWndEx* child = main ? main->GetActiveChild() : nullptr;
    return child ? child->GetActiveTextView() : nullptr;
}

} // namespace

void InstallStartupServices(CAppPaths& paths, CAppSettings& settings, TStartupServices& services)
{
    InstallCompareServices(paths, settings, std::make_unique<CLineEndQuestion>(), services);

    InstallRecreateFont();
    dyvex::RegisterXmlDocumentClass();
    dyvex::RefreshMailModule();
    dyvex::ui::InitializeUi();
    dyvex::ui::InstallFileOperationUi();
    SetFileOrFolderPicker(&CFileDlgEx::Pick);
    CAppSettings::SetExtendedTooltipHook(&ApplyTooltips);
    settings.ApplyExtendedTooltips();
    CVxTextView::SetActiveViewHook(&ActiveTextView);
}

void RemoveStartupServices(TStartupServices& services)
{
    CVxTextView::SetActiveViewHook(nullptr);
    SetFileOrFolderPicker(nullptr);
    CAppSettings::SetExtendedTooltipHook(nullptr);
    RemoveCompareServices(services);
}
