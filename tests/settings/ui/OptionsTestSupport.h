// What the option-sheet tests share: a settings object writing its options file into a
// private folder, a main frame that counts the calls the pages make, and running the
// sheet with a function that drives it.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "platform/ui/test/UiTestHarness.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/ui/OptionsSheet.h"

namespace dyvex::test {

struct CountingFrame : IMainFrameServices {
    int refreshFileCompares = 0;
    int refreshActive = 0;
    int relayouts = 0;
    int functionTips = -1;
    int tabCloseButton = -1;
    HACCEL accel = nullptr;
    const TLanguageRecord* FindFileType(int) override { return nullptr; }
    bool FindFileTypeByExtension(LPCWSTR, const TLanguageRecord*&) override { return false; }
    bool LoadLanguageSettings() override { return false; }
    int AddHistory2Way(LPCWSTR, LPCWSTR, int*) override { return 0; }
    int AddHistory3Way(LPCWSTR, LPCWSTR, LPCWSTR) override { return 0; }
    void RefreshFileCompareFrames() override { ++refreshFileCompares; }
    void RefreshActiveFrame() override { ++refreshActive; }
    void RelayoutCompareFrames() override { ++relayouts; }
    void EnableFunctionViewToolTips(bool enable) override { functionTips = enable ? 1 : 0; }
    void SetActiveTabCloseButton(bool show) override { tabCloseButton = show ? 1 : 0; }
    CFrameWnd* GetActiveChildFrame() override { return nullptr; }
    HMENU GetAccelOwnerMenu() override { return nullptr; }
    HACCEL& MainAccelTable() override { return accel; }
};

class OptionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        h = &UiTestHarness::Get();
        static int n = 0;
        folder = GetPrivateTempFolder() + CString((L"options" + std::to_wstring(++n)).c_str());
        ::mkdir(PathToNative(folder).c_str(), 0700);
        file = folder + L"/Dyvex_2_0.ini";
        settings = std::make_unique<CAppSettings>(nullptr);
        settings->SetSettingsFilePath(file);
        settings->SetStylesImportPath(folder + L"/Styles.ini");
        SetAppSettings(settings.get());
        SetMainFrame(&frame);
    }
    void TearDown() override
    {
        h->Pump();
        SetMainFrame(nullptr);
        SetAppSettings(nullptr);
        settings.reset();
    }
    bool FileWritten() const
    {
        struct stat st{};
        return ::stat(PathToNative(file).c_str(), &st) == 0;
    }
    void RemoveFile() const { ::unlink(PathToNative(file).c_str()); }
    // The options as a new settings object reads them back from the file.
    std::unique_ptr<CAppSettings> ReadBack() const
    {
        auto back = std::make_unique<CAppSettings>(nullptr);
        back->SetSettingsFilePath(file);
        back->Load();
        return back;
    }
    // Runs the sheet at a page; drive gets the sheet's window and presses its buttons.
    INT_PTR RunSheet(int page, const std::function<void(HWND sheet)>& drive)
    {
        ScriptedResponder responder;
        return RunSheet(page, responder, drive);
    }
    INT_PTR RunSheet(int page, ScriptedResponder& responder, const std::function<void(HWND sheet)>& drive)
    {
        responder.OnNextDialog([&](DialogRequest& request) {
            drive(request.hwnd);
            return IDCANCEL;
        });
        return RunOptionsSheet(nullptr, page);
    }
    // The shown page's window.
    static HWND ShownPage(HWND sheet)
    {
        auto* s = dynamic_cast<CPropertySheet*>(CWnd::FromHandlePermanent(sheet));
        return s->GetActivePage()->m_hWnd;
    }
    static void Press(HWND window, int id) { SendDlgItemMessageW(window, id, BM_CLICK, 0, 0); }

    UiTestHarness* h = nullptr;
    CString folder;
    CString file;
    std::unique_ptr<CAppSettings> settings;
    CountingFrame frame;
};

} // namespace dyvex::test
