// The application object and the main frame, offscreen: the services start-up installs,
// the frame's bars, panes and status panes, and every opening request routed through
// WM_COPYDATA to stand-in compare windows.
#include <gtest/gtest.h>

#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "FakeFrames.h"
#include "app/LanguageSettings.h"
#include "app/ui/AboutDlg.h"
#include "app/ui/HandOverWait.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StartupServices.h"
#include "app/ui/VxCodeApp.h"
#include "diff/EngineLineHasher.h"
#include "diff/SharedCompareOptions.h"
#include "diff/TextBufferLineSource.h"
#include "parse/LanguageLookup.h"
#include "parse/LineHasher.h"
#include "parse/StatementParser.h"
#include "platform/base/CommandIds.h"
#include "platform/base/FileApi.h"
#include "platform/base/FileOperation.h"
#include "platform/base/com/DataObject.h"
#include "platform/ui/shell/DragDrop.h"
#include "platform/base/Paths.h"
#include "platform/ui/gdi/DC.h"
#include "platform/base/Registry.h"
#include "platform/base/Sync.h"
#include "platform/base/Responder.h"
#include "platform/base/TempFiles.h"
#include "platform/base/UiHooks.h"
#include "platform/base/Utf16.h"
#include "platform/ui/core/WindowExtras.h"
#include "platform/ui/shell/FileOperationUi.h"
#include "platform/ui/frames/MFCTabCtrl.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/test/UiTestHarness.h"
#include "res/Resource.h"
#include "settings/AppPaths.h"
#include "settings/AppSettings.h"
#include "settings/Style.h"
#include "text/TextBufferServices.h"
#include "tests/support/RunningProgram.h"
#include "text/ui/VxTextView.h"

using dyvex::test::UiTestHarness;

namespace {

// The length is passed along, so the text is converted whole and not only up to its first zero.
// UTF-8 lets paths and titles be compared with narrow literals and joined into event texts.
std::string N(const CString& s)
{
    return dyvex::ToUtf8(std::wstring(s.GetString(), s.GetLength()));
}

// Returns the raw bytes without decoding, so byte-order marks and UTF-16 texts can be checked as
// they lie on disk. A missing file gives an empty string, which makes the caller's comparison fail
// rather than stop the run.
std::string ReadAll(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes exactly as given, replacing a file of the same name. The stream is a temporary
// that closes at the end of its statement, so the content is complete on disk before the path is
// handed out.
CString MakeFile(const wchar_t* name, const char* text = "int main() {}\n")
{
    CString path = dyvex::GetPrivateTempFolder() + name;
    std::ofstream(dyvex::PathToNative(path), std::ios::binary) << text;
    return path;
}

class ShellTest : public RunningProgramTest {
protected:
    void SetUp() override
    {
        UiTestHarness::Get();
        fake::Events().clear();
        // These switches and the event list are shared by the whole process. Without the reset, a
        // test that made reports fail or cancelled the save question would change the outcome of
        // the next one.
        fake::SetReportSucceeds(true);
        fake::SetSaveAnswer(true);
        fake::SetReportPending(false);
    }

    // Starts the program in this process with the arguments (after the program's name),
    // with the stand-in child windows or without any.
    BOOL Start(std::vector<CString> args = {}, bool withFrames = true)
    {
        return StartProgram(withFrames ? std::function<void()>([] { fake::RegisterFakeFrames(); }) : nullptr,
                            std::move(args));
    }

    // Hands a record to the main frame as another instance (dwData 0) or this one does.
    LRESULT Send(const TCommandLineRecord& record, ULONG_PTR dwData = 0)
    {
        // The record is turned into bytes even though sender and receiver share a process, so the
        // same decoding and checking runs as for a request from another instance.
        std::vector<BYTE> bytes = record.ToBytes();
        return SendBytes(bytes, dwData);
    }
    LRESULT SendBytes(std::vector<BYTE> bytes, ULONG_PTR dwData = 0)
    {
        // SendMessage returns only when the frame has handled the block, so the local vector lives
        // long enough. Pumping afterwards lets work the frame has posted run before the caller
        // looks at tabs or events.
        COPYDATASTRUCT block{dwData, static_cast<DWORD>(bytes.size()), bytes.data()};
        LRESULT result = Main()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block));
        UiTestHarness::Get().Pump();
        return result;
    }

    // kChildOther counts the tabs of every kind, so Tabs() without an argument is the total number
    // of open tabs.
    size_t Tabs(TChildKind kind = kChildOther) const { return Main()->GetChildrenOfKind(kind).size(); }
};

// Checks the global access points one by one after a normal start. Identity is compared where the
// object is known, such as the application's own settings; elsewhere the dynamic type, or merely
// that something is installed.
TEST_F(ShellTest, StartUpInstallsEveryServiceTheLowerLibrariesWaitFor)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(Main(), nullptr);
    EXPECT_EQ(GetAppSettings(), App()->GetSettings());
    EXPECT_EQ(GetAppPaths(), App()->GetPaths());
    // Both sides are compared as the interface type, because a base class part of an object can
    // lie at another address than the object itself.
    EXPECT_EQ(dyvex::GetMainFrame(), static_cast<dyvex::IMainFrameServices*>(Main()));
    EXPECT_EQ(dyvex::GetAppServices(), static_cast<dyvex::IAppServices*>(App()));
    EXPECT_NE(dynamic_cast<CPairRowMapper*>(GetPairRowMapper()), nullptr);
    EXPECT_EQ(GetLineHasher(), &SharedLineHasher());
    EXPECT_NE(GetStatementRangeComparer(), nullptr);
    EXPECT_NE(GetLineEndWarning(), nullptr);
    EXPECT_NE(dyvex::GetUiProvider(), nullptr);
    EXPECT_NE(dynamic_cast<dyvex::ui::CFileOperationUi*>(&dyvex::GetFileOperationUi()), nullptr);
    // The language settings beside the program, read through the installed look-up.
    ASSERT_NE(GetLanguageLookup(), nullptr);
    const TLanguageRecord* cpp = FindLanguageRecord(LANG_CPP);
    ASSERT_NE(cpp, nullptr);
    const TLanguageRecord* entry = nullptr;
    // The main frame must return the very record that the free look-up found, which shows that
    // both read the same installed table and not two copies of it.
    EXPECT_TRUE(Main()->FindFileTypeByExtension(L"/src/a.cpp", entry));
    EXPECT_EQ(entry, cpp);
    // The font maker answers for a font item once it is installed.
    CVxFontItem item;
    CFont font;
    EXPECT_EQ(CVxStyleItem::RecreateFont(&item, &font), 1);
    // The tooltip hook follows the option.
    CAppSettings* settings = App()->GetSettings();
    // Both values of the option are tried in turn: a hook that was stuck on or off would pass one
    // of the two checks but not both.
    settings->GeneralExtendedTip = 0;
    settings->ApplyExtendedTooltips();
    EXPECT_FALSE(App()->ExtendedTooltips);
    settings->GeneralExtendedTip = 1;
    settings->ApplyExtendedTooltips();
    EXPECT_TRUE(App()->ExtendedTooltips);
    // The compare options come from the settings.
    const TCompareOptions& options = SharedCompareOptions();
    EXPECT_EQ(options.GenIsMatchDmnToBlk, settings->GenIsMatchDmnToBlk != 0);
    EXPECT_EQ(options.GeneralMinLineCoef, settings->GeneralMinLineCoef);
    // The matcher is asserted to be set before it is called. With no ignore pattern configured it
    // must answer false for any line, or compares would drop lines nobody asked to ignore.
    ASSERT_TRUE(static_cast<bool>(options.MatchIgnoreRegEx));
    EXPECT_FALSE(options.MatchIgnoreRegEx(L"anything"));
    // The four templates, in the framework's order, with their kinds.
    CArray<dyvex::TemplateInfo> templates = App()->GetTemplates();
    // An assertion and not an expectation, since the next lines index the array up to 3.
    ASSERT_EQ(templates.GetSize(), 4);
    EXPECT_EQ(templates[0].kind, 1);
    EXPECT_EQ(templates[1].kind, 2);
    EXPECT_EQ(templates[2].kind, 3);
    EXPECT_EQ(templates[3].kind, 0);
    // The three-way template's kind is 0, which is also the answer for a null template, so a
    // caller cannot tell the two apart by the kind alone.
    EXPECT_EQ(App()->GetTemplateKind(App()->ThreeWayTemplate), 0);
    EXPECT_EQ(App()->GetTemplateKind(nullptr), 0);
    // RegisterWindowMessageW returns the same number for the same string throughout a session,
    // from 0xC000 upwards. Equality therefore shows that the global was registered under exactly
    // this name.
    EXPECT_EQ(RM_LINESGRAPH_CURRENT_LINE, RegisterWindowMessageW(L"RM_LINESGRAPH_CURRENT_LINE"));
    EXPECT_GE(RM_LINESGRAPH_CURRENT_LINE, 0xC000u);
    // The shortcut manager read the main frame's menu once the frame existed.
    const CShortcutManager& shortcuts = settings->m_ShortcutManager;
    // The list can hold this command only if the menu was read after the frame had been created,
    // so the check guards the order of the start-up steps.
    EXPECT_NE(CShortcutManager::FindByCommand(shortcuts.m_CommandList, ID_FILE_START), nullptr);
}

// Calls the install and remove functions directly, without a program around them. Nothing was
// installed beforehand, so removing must bring the access points back to null, with the line
// hasher as the one exception.
TEST(StartupServices, InstalledAndTakenBackByTheOneStartUpFunction)
{
    UiTestHarness::Get();
    CAppPaths paths;
    CAppSettings settings(&paths);
    TStartupServices services;
    InstallStartupServices(paths, settings, services);
    EXPECT_EQ(GetAppPaths(), &paths);
    EXPECT_EQ(GetAppSettings(), &settings);
    // The services structure holds the row mapper, the language settings and the line-end warning;
    // the global access points keep plain pointers to them. It must therefore outlive the
    // installed state, and the removal must come before it goes out of scope.
    EXPECT_EQ(GetPairRowMapper(), services.rowMapper.get());
    EXPECT_EQ(GetLineHasher(), &SharedLineHasher());
    EXPECT_EQ(GetLanguageLookup(), services.languageSettings.get());
    EXPECT_EQ(GetLineEndWarning(), services.lineEndWarning.get());
    EXPECT_NE(GetStatementRangeComparer(), nullptr);
    // Installing also loads the language settings, so a look-up works at once without a further
    // call.
    EXPECT_TRUE(services.languageSettings->IsLanguageSettingsLoaded());
    RemoveStartupServices(services);
    EXPECT_EQ(GetAppPaths(), nullptr);
    EXPECT_EQ(GetAppSettings(), nullptr);
    EXPECT_EQ(GetPairRowMapper(), nullptr);
    // The shared hasher is installed once per process, on the options' first use:
    // taking it away would leave every later compare of the process without one.
    EXPECT_EQ(GetLineHasher(), &SharedLineHasher());
    EXPECT_EQ(GetLanguageLookup(), nullptr);
    EXPECT_EQ(GetLineEndWarning(), nullptr);
}

namespace {

// Maps every row to the line of the same number. The test compares only the object's address, so
// the simplest mapping will do.
class CStandInRowMapper : public IPairRowMapper {
public:
    int RowToLine(CObjectPair*, int, int row) override { return row; }
    int LineToRow(CObjectPair*, int, int line) override { return line; }
};

// Changes no file and leaves the style argument untouched; like the row mapper it is here to be
// recognised by its address.
class CStandInLineEnds : public ILineEndWarning {
public:
    int AskToNormalize(const CString&, int, TLineEndStyle, TLineEndStyle&) override { return 0; }
};

} // namespace

// A program started and stopped inside a longer-lived process (a test run hosting it
// after other tests) leaves the services as it found them: the ones set before come
// back, and one replaced while it ran stays with whoever replaced it.
TEST(StartupServices, TakingThemBackPutsBackWhatWasThereBefore)
{
    UiTestHarness::Get();
    CAppPaths outerPaths;
    CAppSettings outerSettings(&outerPaths);
    CStandInRowMapper outerMapper;
    CStandInLineEnds outerLineEnds;
    CLanguageSettings outerLanguages(L"");
    // Sets a value at every access point before the inner services arrive. With these left at
    // null, a removal that merely cleared the pointers would pass as well.
    SetAppPaths(&outerPaths);
    SetAppSettings(&outerSettings);
    SetPairRowMapper(&outerMapper);
    SetLineEndWarning(&outerLineEnds);
    SetLanguageLookup(&outerLanguages);
    SetLineHasher(&SharedLineHasher());
    {
        CAppPaths paths;
        CAppSettings settings(&paths);
        TStartupServices services;
        InstallStartupServices(paths, settings, services);
        EXPECT_EQ(GetAppSettings(), &settings);
        // The removal runs while the inner objects still exist. After the closing brace they are
        // gone, and any access point still aimed at one of them would dangle.
        RemoveStartupServices(services);
    }
    EXPECT_EQ(GetAppPaths(), &outerPaths);
    EXPECT_EQ(GetAppSettings(), &outerSettings);
    EXPECT_EQ(GetPairRowMapper(), &outerMapper);
    EXPECT_EQ(GetLineHasher(), &SharedLineHasher());
    EXPECT_EQ(GetLanguageLookup(), &outerLanguages);
    EXPECT_EQ(GetLineEndWarning(), &outerLineEnds);

    // Settings replaced while the services were in are not overwritten at their end.
    {
        CAppPaths paths;
        CAppSettings settings(&paths);
        TStartupServices services;
        InstallStartupServices(paths, settings, services);
        CAppSettings replaced(&paths);
        // Replaces the settings behind the services' back, as a second owner would. The removal
        // has to notice that the installed pointer is no longer its own and leave it alone.
        SetAppSettings(&replaced);
        RemoveStartupServices(services);
        EXPECT_EQ(GetAppSettings(), &replaced);
        // The replacement is a local of this block, so the access point is cleared before the
        // object is destroyed.
        SetAppSettings(nullptr);
        // The row mapper was not replaced, so it still goes back to the outer one: whether to
        // restore is decided for each service by itself.
        EXPECT_EQ(GetPairRowMapper(), &outerMapper);
    }
    // The outer objects are locals too and must not stay installed after the test. The settings
    // were already cleared above, and the shared hasher remains for the rest of the process.
    SetAppPaths(nullptr);
    SetPairRowMapper(nullptr);
    SetLineEndWarning(nullptr);
    SetLanguageLookup(nullptr);
}

// The options reloaded before a compare are the ones the installed hasher reads, so an
// ignore option changed after start-up reaches the code trees' line hashes as well as
// the engine.
TEST(StartupServices, OptionsChangedAfterStartUpReachTheInstalledLineHasher)
{
    UiTestHarness::Get();
    CAppPaths paths;
    CAppSettings settings(&paths);
    const auto savedFlags = settings.GIO;
    // Starts with no ignore flag set, so that the first stamp and hashes form a known baseline.
    settings.GIO = 0;
    TStartupServices services;
    InstallStartupServices(paths, settings, services);
    // The pointer is fetched once and used to the end. The later checks thus show that the
    // installed hasher itself follows the changed options, without a new one being installed.
    const ILineHasher* hasher = GetLineHasher();
    ASSERT_NE(hasher, nullptr);
    // The stamp mirrors the ignore flags in force: 0 without any, and IGNORE_WHITE_SPACE once that
    // flag is loaded. Hashes made under different options can be told apart by it.
    EXPECT_EQ(hasher->GetHashStamp(), 0u);
    // The exact hash keeps blanks unless the white-space option drops them.
    auto exactHash = [hasher](LPCWSTR text) {
        DWORD norm = 0, exact = 0, accumulator = 0;
        hasher->ComputeLineHashes(text, norm, exact, accumulator, false);
        return exact;
    };
    // The two texts differ in one blank only. This establishes that the hash sees it, without
    // which the equality further down would prove nothing.
    EXPECT_NE(exactHash(L"a b"), exactHash(L"ab"));

    settings.GIO = IGNORE_WHITE_SPACE;
    // Changing the settings object is not enough: this call copies the flags into the shared
    // options, which the hasher and the engine read.
    LoadCompareOptions(settings, SharedCompareOptions());
    EXPECT_EQ(SharedCompareOptions().GIO, IGNORE_WHITE_SPACE);
    EXPECT_EQ(hasher->GetHashStamp(), IGNORE_WHITE_SPACE);
    EXPECT_EQ(exactHash(L"a b"), exactHash(L"ab"));

    // The shared options last as long as the process. Loading them again with the saved flags
    // keeps the white-space option from leaking into later tests, and it happens while the
    // settings object still exists.
    settings.GIO = savedFlags;
    LoadCompareOptions(settings, SharedCompareOptions());
    RemoveStartupServices(services);
}

// Covers the frame as it stands after a start without arguments: the mark on its window, the
// toolbars, the status bar's layout and the two side panes with the number that stores their
// state.
TEST_F(ShellTest, TheMainFrameHasItsBarsPanesAndProperty)
{
    ASSERT_TRUE(Start());
    CMainFrame* main = Main();
    // Later starts look for this property to find a window they can hand their request to. An
    // automation run goes without it, as a test further down checks.
    EXPECT_EQ(GetPropW(main->m_hWnd, L"Dyvex"), reinterpret_cast<HANDLE>(1));
    const struct {
        CMFCToolBar* bar;
        UINT id;
        const wchar_t* title;
        bool shown;
    } bars[] = {
        {&main->GetStandardToolBar(), AFX_IDW_TOOLBAR, L"Standard", true},
        {&main->GetFileCompareToolBar(), 120, L"File Compare", false},
        {&main->GetThreeWayToolBar(), 121, L"3-ways Compare", false},
        {&main->GetFolderCompareToolBar(), 143, L"Folder Compare", false},
    };
    for (const auto& b : bars) {
        ASSERT_TRUE(IsWindow(b.bar->m_hWnd));
        EXPECT_EQ(static_cast<UINT>(b.bar->GetDlgCtrlID()), b.id);
        CString title;
        b.bar->GetWindowText(title);
        // The title is read from the window itself and compared as UTF-8, so a failure prints
        // legible text.
        EXPECT_EQ(N(title), dyvex::ToUtf8(b.title));
        // The compare bars show only with a compare window of their kind.
        EXPECT_EQ(b.bar->IsWindowVisible() != FALSE, b.shown) << dyvex::ToUtf8(b.title);
    }
    // The mode box and the filter box took their buttons' places.
    EXPECT_NE(dynamic_cast<CMFCToolBarComboBoxButton*>(main->GetFileCompareToolBar().GetButton(
                  main->GetFileCompareToolBar().CommandToIndex(ID_COMPARE_SELECT_MODE))),
              nullptr);
    // The dynamic cast fails for a plain button as well as for a missing one, so either mistake
    // shows up here.
    EXPECT_NE(dynamic_cast<CMFCToolBarEditBoxButton*>(main->GetFolderCompareToolBar().GetButton(
                  main->GetFolderCompareToolBar().CommandToIndex(ID_COMPARE_FILTER_BOX))),
              nullptr);

    CMFCStatusBar& status = main->GetStatusBar();
    ASSERT_EQ(status.GetCount(), 9);
    // The ids follow the order of the panes from the left. The first pane has id 0 and no entry in
    // the width table, so that table is one shorter: pane i is checked against widths[i - 1].
    const UINT ids[] = {0, 312, 314, 349, 311, 313, 315, 318, ID_INDICATOR_CAPS};
    const int widths[] = {125, 215, 135, 125, 50, 50, 50, 20};
    for (int i = 0; i < 9; ++i) {
        UINT id = 0, style = 0;
        int width = 0;
        status.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, ids[i]) << i;
        // For example pane 1, with id 312, must be 125 wide, and pane 8, the caps lock indicator,
        // 20. The width of the first pane is left open.
        if (i > 0) {
            EXPECT_EQ(width, widths[i - 1]) << i;
        }
    }
    EXPECT_FALSE(main->IsProgressVisible());
    // The default pane state: the function view slid away, the diffmark pane hidden.
    EXPECT_TRUE(main->GetFunctionView()->IsAutoHideMode());
    EXPECT_FALSE(main->GetDiffmarkView()->IsVisible());
    // The state is a sum of bits. Value 2 stands for the function view slid away, and a hidden
    // diffmark pane adds nothing. In 1 | 8, the 1 is the function view shown in place and the 8 is
    // the diffmark pane slid away.
    EXPECT_EQ(main->CollectPaneState(), 2);
    main->ApplyPaneState(1 | 8);
    EXPECT_FALSE(main->GetFunctionView()->IsAutoHideMode());
    EXPECT_TRUE(main->GetFunctionView()->IsVisible());
    EXPECT_TRUE(main->GetDiffmarkView()->IsAutoHideMode());
    // Reading the state back must give the number that was applied, otherwise saving and restoring
    // would shift the panes a little at each start.
    EXPECT_EQ(main->CollectPaneState(), 1 | 8);
    // Closing keeps the pane state in the option.
    main->SendMessage(WM_CLOSE);
    UiTestHarness::Get().Pump();
    // The application object and its settings are still there after the frame has closed, so the
    // stored value can be read here.
    EXPECT_EQ(App()->GetSettings()->GDVSM, 1 | 8);
}

// Checks how a pane's label and value are joined, and how a pane's width follows its text.
TEST_F(ShellTest, StatusPanesShowTheirValues)
{
    ASSERT_TRUE(Start());
    CMainFrame* main = Main();
    // A negative value means there is no number: the label stands alone, as in "Ch" for -3. Zero
    // is a real value and is shown, as in "Scr 0". GetStatusValue returns even the negative number
    // unchanged.
    struct Case {
        UINT pane;
        int value;
        const char* text;
    } numbers[] = {
        {311, 7, "Total diff blocks 7"}, {311, -1, "Total diff blocks"}, {313, 0, "Scr 0"},
        {315, 12, "Org 12"},             {318, -3, "Ch"},
    };
    for (const Case& c : numbers) {
        main->SetStatusValue(c.pane, c.value);
        EXPECT_EQ(main->GetStatusValue(c.pane), c.value);
        EXPECT_EQ(N(main->FormatStatusPane(c.pane)), c.text);
    }
    // No pane has the id 999. The value is dropped without an error, and asking for it gives 0.
    main->SetStatusValue(999, 5);
    EXPECT_EQ(main->GetStatusValue(999), 0);
    EXPECT_EQ(N(main->FormatStatusPane(314)), "Encoding");
    // Text panes put their text after the label with one blank between, and show the bare label
    // while no text is set, as the line above checks.
    main->SetStatusText(314, L"UTF-8");
    main->SetStatusText(349, L"UNIX");
    EXPECT_EQ(N(main->FormatStatusPane(314)), "Encoding UTF-8");
    EXPECT_EQ(N(main->FormatStatusPane(349)), "Line Ending UNIX");

    // A pane grows to its whole text and goes back to its usual width.
    CMFCStatusBar& status = main->GetStatusBar();
    // GetPaneInfo works with positions and not with ids, hence the conversion first.
    auto widthOf = [&](UINT pane) {
        UINT id = 0, style = 0;
        int width = 0;
        status.GetPaneInfo(status.CommandToIndex(pane), id, style, width);
        return width;
    };
    // Measures the text with the default interface font. The previous font is selected back before
    // the device context goes out of scope, so the context never ends with a foreign font
    // selected.
    auto extentOf = [&](const CString& text) {
        CClientDC dc(&status);
        CFont* old = dc.SelectObject(CFont::FromHandle(dyvex::GetDefaultGuiFont()));
        const int cx = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        return cx;
    };
    // The last number is the pane's width from the layout: 125, 135 and 215 are the values the
    // status bar test expects for the same ids.
    struct Fit {
        UINT pane;
        const wchar_t* text;
        int usual;
    } fits[] = {
        {311, L"Total diff blocks 3737", 125},
        {349, L"Line Ending UNIX<-WINDOWS", 135},
        {314, L"Encoding UTF-16 Little Endian with BOM", 215},
    };
    for (const Fit& f : fits) {
        main->FitStatusPane(f.pane, f.text);
        // Two lower limits apply: the pane must hold its whole text, and it must not become
        // narrower than usual if the text happens to be short in the font at hand.
        EXPECT_GE(widthOf(f.pane), extentOf(f.text)) << N(f.text);
        EXPECT_GE(widthOf(f.pane), f.usual) << N(f.text);
        // An empty text brings back the usual width. Without this a pane would stay wide after a
        // single long value.
        main->FitStatusPane(f.pane, L"");
        EXPECT_EQ(widthOf(f.pane), f.usual) << N(f.text);
    }
}

// The numbers are chosen above 65535. Cut to 16 bits, the upper limit 100000 would come back as
// 34464 and the position 70000 as 4464, so the checks would fail.
TEST_F(ShellTest, TheProgressTakesA32BitRange)
{
    ASSERT_TRUE(Start());
    CMainFrame* main = Main();
    // A range whose ends are equal has nothing to count, so the bar stays hidden instead of
    // waiting for an end that no step would reach.
    main->ShowProgress(5, 5);
    EXPECT_FALSE(main->IsProgressVisible());
    main->ShowProgress(0, 100000);
    EXPECT_TRUE(main->IsProgressVisible());
    int lower = -1, upper = -1;
    main->GetProgressCtrl().GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100000);
    main->SetProgressPos(70000);
    EXPECT_EQ(main->GetProgressCtrl().GetPos(), 70000);
    // Reaching the upper limit hides the bar without a separate call. A caller that stops short of
    // the limit leaves it visible.
    main->SetProgressPos(100000);
    EXPECT_FALSE(main->IsProgressVisible());
    main->ShowProgress(0, 2);
    // In a range from 0 to 2 the first step leaves the bar up at 1, and the second reaches 2 and
    // hides it, just as setting the position would.
    main->StepProgress();
    EXPECT_TRUE(main->IsProgressVisible());
    main->StepProgress();
    EXPECT_FALSE(main->IsProgressVisible());
}

TEST(TabTitles, ShortAndFullTitles)
{
    struct Case {
        const wchar_t* left;
        const wchar_t* right;
        TChildKind kind;
        bool haveFrame;
        BOOL leftModified, rightModified;
        const char* shortTitle;
        const char* fullTitle;
        int result;
    } cases[] = {
        {L"/a/x.c", L"/b/y.c", kChildFileCompare, true, FALSE, TRUE, "x.c<-->y.c*", "/a/x.c<-->/b/y.c*", 1},
        {L"/a/x.c", L"/b/x.c", kChildFileCompare, true, TRUE, FALSE, "x.c*", "/a/x.c*<-->/b/x.c", 1},
        {L"/a/x.c", L"/b/x.c", kChildFileCompare, true, FALSE, FALSE, "x.c", "/a/x.c<-->/b/x.c", 1},
        {L"/a/dir/", L"", kChildFolderCompare, true, FALSE, FALSE, "dir<-->", "/a/dir/<-->", 1},
        {nullptr, L"", kChildFileCompare, true, FALSE, FALSE, "New File Compare", "New File Compare", 1},
        {nullptr, nullptr, kChildFolderCompare, true, FALSE, FALSE, "New Folder Compare", "New Folder Compare", 1},
        {L"", L"", kChildStart, true, FALSE, FALSE, "Start", "Start", 1},
        {L"", L"", kChildThreeWayMerge, true, FALSE, FALSE, "New 3Way Merge", "New 3Way Merge", 1},
        {L"", L"", kChildOther, true, FALSE, FALSE, "Unknown", "Unknown", 0},
        {nullptr, nullptr, kChildOther, false, FALSE, FALSE, "Unknown", "Unknown", 0},
    };
    // One string serves both calls, so each function must replace its content. If the second
    // appended, the full title would begin with the short one.
    for (const Case& c : cases) {
        CString title;
        EXPECT_EQ(BuildTabTitle(c.left, c.right, title, c.kind, c.leftModified, c.rightModified, c.haveFrame),
                  c.result);
        EXPECT_EQ(N(title), c.shortTitle);
        EXPECT_EQ(BuildFullTabTitle(c.left, c.right, title, c.kind, c.leftModified, c.rightModified, c.haveFrame),
                  c.result);
        EXPECT_EQ(N(title), c.fullTitle);
    }
}

// Opens one pair, repeats it directly and through a link spelled in other letters, and then opens
// a pair that differs only in the case of a file name. Only the last may add a tab.
TEST_F(ShellTest, TwoFilesOpenATabAndTheSamePairAgainActivatesIt)
{
    // "Dir" and the link "DIR" lead to the same files: the pair in other case is the
    // same pair. "b.c" and "B.c" are two files: their pairs are two tabs.
    CString folder = dyvex::GetPrivateTempFolder() + L"Dir";
    CreateDirectoryW(folder, nullptr);
    CString link = dyvex::GetPrivateTempFolder() + L"DIR";
    // This needs a file system that keeps Dir and DIR apart; elsewhere the link could not be
    // created and the test would stop here.
    ASSERT_EQ(symlink(dyvex::PathToNative(folder).c_str(), dyvex::PathToNative(link).c_str()), 0);
    CString left = folder + L"/a.c";
    CString right = folder + L"/b.c";
    CString otherFile = folder + L"/B.c";
    std::ofstream(dyvex::PathToNative(left)) << "a\n";
    std::ofstream(dyvex::PathToNative(right)) << "b\n";
    std::ofstream(dyvex::PathToNative(otherFile)) << "B\n";
    ASSERT_TRUE(Start());
    TCommandLineRecord record;
    record.BaseOrLeftPath = left;
    record.TheirOrRightPath = right;
    // The answer 1 tells the sender that the record was well formed and taken over.
    EXPECT_EQ(Send(record), 1);
    ASSERT_EQ(Tabs(kChildFileCompare), 1u);
    ASSERT_GE(fake::Events().size(), 2u);
    // The events are counted from the end, because the start itself may have written some before.
    // The size was asserted first, since subtracting 2 from a smaller unsigned size would wrap
    // around.
    EXPECT_EQ(fake::Events()[fake::Events().size() - 2], "refresh");
    EXPECT_EQ(fake::Events().back(), "open-files " + N(left) + "|" + N(right));

    fake::Events().clear();
    Send(record);
    record.BaseOrLeftPath = link + L"/a.c";
    record.TheirOrRightPath = link + L"/b.c";
    Send(record);
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
    // No event at all means that the open tab was only brought forward and its files were not
    // loaded again, which would discard unsaved edits.
    EXPECT_TRUE(fake::Events().empty());

    record.BaseOrLeftPath = left;
    record.TheirOrRightPath = otherFile;
    Send(record);
    EXPECT_EQ(Tabs(kChildFileCompare), 2u);
}

// Sends one record after another to the same running program and compares the complete list of
// events each one causes, so a surplus action fails the test as well as a missing one.
TEST_F(ShellTest, RequestsOfEveryKindReachTheirWindows)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    CString c = MakeFile(L"c.c", "y\n");
    CString folderA = dyvex::GetPrivateTempFolder() + L"fa";
    CString folderB = dyvex::GetPrivateTempFolder() + L"fb";
    CreateDirectoryW(folderA, nullptr);
    CreateDirectoryW(folderB, nullptr);
    ASSERT_TRUE(Start());
    // Joins the events into one text and empties the list, so every call returns just what
    // happened since the call before.
    auto events = [] {
        std::string all;
        for (const std::string& e : fake::Events())
            all += e + ";";
        fake::Events().clear();
        return all;
    };
    // Throws away what the start itself wrote.
    events();
    TCommandLineRecord record;

    // A mine path makes a three-way merge, whatever the clipboard flag says; it takes
    // the merged path of its own request.
    record.BaseOrLeftPath = a;
    // The three paths are three different files, so the expected event can show which path goes to
    // which side.
    record.TheirOrRightPath = b;
    record.MinePath = c;
    record.MergedPath = L"/out/merged.c";
    record.CompareToClipboard = 1;
    Send(record);
    EXPECT_EQ(events(), "three-way " + N(b) + "|" + N(a) + "|" + N(c) + " merged /out/merged.c;");
    EXPECT_EQ(N(Main()->GetMergedOutputPath()), "/out/merged.c");

    // The clipboard: a new file compare that pastes.
    record.Clear();
    // The same record object is used throughout, so it is cleared before each case. A mine path
    // left in it would turn every later request into a merge.
    record.CompareToClipboard = 1;
    Send(record);
    EXPECT_EQ(events(), "refresh;paste;");

    // Two folders.
    record.Clear();
    record.BaseOrLeftPath = folderA;
    record.TheirOrRightPath = folderB;
    Send(record);
    // The folders are handed over first and the tree is collapsed afterwards.
    EXPECT_EQ(events(), "compare-folders " + N(folderA) + "|" + N(folderB) + ";collapse;");

    // One existing path: an empty compare of its kind with that side filled.
    record.Clear();
    record.BaseOrLeftPath = a;
    Send(record);
    // Side 0 is the left and 1 the right. Only the left path was set in the record, so only side 0
    // is filled.
    EXPECT_EQ(events(), "side 0 " + N(a) + ";");
    record.Clear();
    record.TheirOrRightPath = folderB;
    Send(record);
    EXPECT_EQ(events(), "folder-side 1 " + N(folderB) + ";");

    // One missing path: the start page.
    size_t starts = Tabs(kChildStart);
    record.Clear();
    record.BaseOrLeftPath = L"/no/such/path";
    Send(record);
    // The start page may have been open already, and then it is used again. The expected count is
    // the old one, or 1 if there was none.
    EXPECT_EQ(Tabs(kChildStart), std::max<size_t>(starts, 1));
}

// The same empty record is sent twice, and only the origin differs: 0 for another instance, 1 for
// the program's own start.
TEST_F(ShellTest, NoPathsOpenTheStartPageOnlyOnTheProgramsOwnStart)
{
    ASSERT_TRUE(Start());
    // The own start (dwData 1) opened it already, with "GeneralLaunchStart" on.
    EXPECT_EQ(Tabs(kChildStart), 1u);
    Main()->GetChildrenOfKind(kChildStart)[0]->DestroyWindow();
    UiTestHarness::Get().Pump();
    // With all tabs gone, any start page seen below must come from the request just sent.
    ASSERT_EQ(Tabs(), 0u);
    TCommandLineRecord empty;
    Send(empty, 0);
    // Another instance started without paths opens nothing here.
    EXPECT_EQ(Tabs(), 0u);
    Send(empty, 1);
    EXPECT_EQ(Tabs(kChildStart), 1u);
}

// Changes a good record in one way at a time and expects the answer 0 and no new tab. At the end
// the unchanged bytes go through, which shows that the changes caused the refusals.
TEST_F(ShellTest, AMalformedOrForeignRecordOpensNothing)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    ASSERT_TRUE(Start());
    size_t before = Tabs();
    TCommandLineRecord record;
    record.BaseOrLeftPath = a;
    record.TheirOrRightPath = b;
    std::vector<BYTE> good = record.ToBytes();

    // A single byte missing at the end is enough: a block of the wrong size is refused and not
    // read as far as it goes.
    std::vector<BYTE> shorter(good.begin(), good.end() - 1);
    EXPECT_EQ(SendBytes(shorter), 0);
    std::vector<BYTE> unterminated = good;
    // Overwrites the first 260 UTF-16 units, 520 bytes, with the letter a. No terminating zero is
    // left in that field, so reading it as a string would run on into the next one.
    for (int u = 0; u < 260; ++u)
        unterminated[2 * u] = 'a', unterminated[2 * u + 1] = 0;
    EXPECT_EQ(SendBytes(unterminated), 0);
    // Another instance never hands over an automation run.
    TCommandLineRecord automation = record;
    automation.Automation = 1;
    automation.OutputUnifiedDiff = 1;
    // The size and strings are fine here; it is the automation flag together with dwData 0 that
    // gets the record refused. The program's own start may carry the flag.
    EXPECT_EQ(Send(automation, 0), 0);
    // A block without data.
    COPYDATASTRUCT emptyBlock{0, 0, nullptr};
    // The size has to be checked before the pointer is used, because there is nothing behind it.
    EXPECT_EQ(Main()->SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&emptyBlock)), 0);
    UiTestHarness::Get().Pump();
    // Compared only after pumping, so a tab opened by posted work would be counted too.
    EXPECT_EQ(Tabs(), before);
    EXPECT_TRUE(fake::Events().empty() || fake::Events().back() != "open-files");
    // The well-formed one opens.
    EXPECT_EQ(SendBytes(good), 1);
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
}

// A later start that hands a compare over waits for its tabs; here its waiting window
// lives in this process and the main frame answers it as it answers another process.
class HandOverWaitTest : public ShellTest {
protected:
    // The marker kHandOverAndWait goes into dwData and the waiter's window handle into wParam. The
    // frame needs both: the first to know that somebody waits, the second to know whom to answer.
    LRESULT SendWaiting(CHandOverWaiter& waiter, const CString& left, const CString& right)
    {
        TCommandLineRecord record;
        record.BaseOrLeftPath = left;
        record.TheirOrRightPath = right;
        std::vector<BYTE> bytes = record.ToBytes();
        COPYDATASTRUCT block{kHandOverAndWait, static_cast<DWORD>(bytes.size()), bytes.data()};
        LRESULT result = Main()->SendMessage(WM_COPYDATA, reinterpret_cast<WPARAM>(waiter.m_hWnd),
                                             reinterpret_cast<LPARAM>(&block));
        UiTestHarness::Get().Pump();
        return result;
    }
    // Finds a tab by its left path, compared letter for letter, and returns the first match or
    // null. The tests give their tabs different left paths where they rely on it.
    CVxMDIChildWndEx* TabShowing(const CString& left) const
    {
        for (CVxMDIChildWndEx* tab : Main()->GetChildrenOfKind(kChildOther)) {
            if (tab->GetSidePath(0) == left)
                return tab;
        }
        return nullptr;
    }
    // Accepts the result of TabShowing directly. A null tab is recorded as a failure and ends only
    // this helper, so the calling test continues with its own checks.
    void Close(CWnd* tab)
    {
        ASSERT_NE(tab, nullptr);
        tab->SendMessage(WM_CLOSE);
        UiTestHarness::Get().Pump();
    }
    // The program started, kept open after its last tab, and a start waiting for the
    // pair it handed over; false when any step failed.
    bool StartAndHandOver(CHandOverWaiter& waiter, const CString& left, const CString& right)
    {
        if (!Start())
            return false;
        // This must be off before tabs are closed. If the last tab ended the program, the waiting
        // start would be released by that, and the tests could not tell it from a release by its
        // own tab.
        App()->GetSettings()->GeneralIsCloseAppWhen = 0;
        return waiter.Create() && SendWaiting(waiter, left, right) == 1;
    }
};

// A second tab shares the file b with the handed pair. Closing it must not release the waiter;
// closing the handed tab must, with status 0.
TEST_F(HandOverWaitTest, TheWaitingStartIsToldOnlyOnceItsOwnTabCloses)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    CString c = MakeFile(L"c.c", "y\n");
    CHandOverWaiter waiter;
    ASSERT_TRUE(StartAndHandOver(waiter, a, b));
    ASSERT_EQ(Tabs(kChildFileCompare), 1u);
    EXPECT_FALSE(waiter.IsDone());
    EXPECT_EQ(Main()->GetHandOverWaiterCount(), 1u);

    // Another tab opening and closing is none of its business.
    ASSERT_TRUE(Main()->OpenTwoWayCompare(c, b, kCompareNone, nullptr, FALSE, 0, 0));
    Close(TabShowing(c));
    EXPECT_FALSE(waiter.IsDone());

    // The waiter is told, and the frame also drops it from its list, so the count returns to 0.
    Close(TabShowing(a));
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(waiter.GetStatus(), 0);
    EXPECT_EQ(Main()->GetHandOverWaiterCount(), 0u);
}

// A tab that shows a handed pair and is then given another pair (files dropped on it, a
// compare reused for the next pair) no longer shows what the waiting start handed over:
// the start is let go then, not only once that tab closes. While one of its files still
// shows, it waits on.
TEST_F(HandOverWaitTest, ATabReusedForOtherFilesLetsTheWaitingStartGo)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    CString c = MakeFile(L"c.c", "y\n");
    CString d = MakeFile(L"d.c", "z\n");
    CHandOverWaiter waiter;
    ASSERT_TRUE(StartAndHandOver(waiter, a, b));
    CVxMDIChildWndEx* tab = TabShowing(a);
    ASSERT_NE(tab, nullptr);

    // Giving the existing tab as the fourth argument loads the new pair into it instead of opening
    // another. The pair is now c and b, so one of the two handed files is still on screen.
    ASSERT_TRUE(Main()->OpenTwoWayCompare(c, b, kCompareNone, tab, FALSE, 0, 0));
    UiTestHarness::Get().Pump();
    // Makes sure the tab really took the new left file; otherwise the waiter would still be
    // waiting for a reason that has nothing to do with the rule tested.
    ASSERT_EQ(tab->GetSidePath(0), c);
    EXPECT_FALSE(waiter.IsDone()) << "b still shows";

    // With c and d neither handed file shows any more, and the waiter is released although no tab
    // has closed.
    ASSERT_TRUE(Main()->OpenTwoWayCompare(c, d, kCompareNone, tab, FALSE, 0, 0));
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(waiter.GetStatus(), 0);
    EXPECT_EQ(Main()->GetHandOverWaiterCount(), 0u);
    EXPECT_EQ(Tabs(kChildFileCompare), 1u) << "the tab itself stays";
}

TEST_F(HandOverWaitTest, AFilePairOpenedFromAHandedFolderPairKeepsItWaiting)
{
    // As git difftool --dir-diff hands over two temporary folders: the file compares
    // opened from them show files git removes once the start ends.
    CString folderA = dyvex::GetPrivateTempFolder() + L"wa";
    CString folderB = dyvex::GetPrivateTempFolder() + L"wb";
    CreateDirectoryW(folderA, nullptr);
    CreateDirectoryW(folderB, nullptr);
    CString inA = folderA + L"/x.c";
    CString inB = folderB + L"/x.c";
    std::ofstream(dyvex::PathToNative(inA)) << "a\n";
    std::ofstream(dyvex::PathToNative(inB)) << "b\n";
    ASSERT_TRUE(Start());
    App()->GetSettings()->GeneralIsCloseAppWhen = 0;
    CHandOverWaiter waiter;
    ASSERT_TRUE(waiter.Create());
    EXPECT_EQ(SendWaiting(waiter, folderA, folderB), 1);
    ASSERT_EQ(Tabs(kChildFolderCompare), 1u);
    // The pair lies inside the two handed folders but was not named in the request itself. The
    // frame has to recognise it as belonging to the waiting start.
    ASSERT_TRUE(Main()->OpenTwoWayCompare(inA, inB, kCompareNone, nullptr, FALSE, 0, 0));

    // The tab that was handed over goes first. The waiter must hold on, because a file compare
    // from those folders is still open, and is released when that closes too.
    Close(Main()->GetChildrenOfKind(kChildFolderCompare)[0]);
    EXPECT_FALSE(waiter.IsDone());
    Close(TabShowing(inA));
    EXPECT_TRUE(waiter.IsDone());
    EXPECT_EQ(waiter.GetStatus(), 0);
}

// Covers the two other ways a wait can end: the request never led to a compare, or the whole
// program goes away under the waiters.
TEST_F(HandOverWaitTest, ARequestThatOpensNothingOrTheProgramEndingLetsItGo)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    ASSERT_TRUE(Start());
    App()->GetSettings()->GeneralIsCloseAppWhen = 0;
    // One missing path opens only the start page: no compare, and the start ends as
    // failed.
    CHandOverWaiter refused;
    ASSERT_TRUE(refused.Create());
    // The answer is still 1, since the record itself was well formed. The failure reaches the
    // start through the waiter's status, which becomes 1.
    EXPECT_EQ(SendWaiting(refused, dyvex::GetPrivateTempFolder() + L"missing.c", CString()), 1);
    EXPECT_EQ(Tabs(kChildFileCompare), 0u);
    EXPECT_TRUE(refused.IsDone());
    EXPECT_EQ(refused.GetStatus(), 1);

    // Two starts wait for one pair (the second only brought its tab forward).
    CHandOverWaiter first;
    CHandOverWaiter second;
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    SendWaiting(first, a, b);
    SendWaiting(second, a, b);
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
    // One tab, but two waiters: each start is entered for itself, even if its request only
    // activated a tab that was already there.
    EXPECT_EQ(Main()->GetHandOverWaiterCount(), 2u);
    // The frame is destroyed with the tab still open. Both waiters must hear of it, or the two
    // later starts would hang for good after the program had ended.
    Main()->DestroyWindow();
    UiTestHarness::Get().Pump();
    EXPECT_TRUE(first.IsDone());
    EXPECT_TRUE(second.IsDone());
    EXPECT_EQ(first.GetStatus(), 0);
}

// Takes one child process through its states, running then stopped, killed but not collected, and
// collected, and asks after the changes whether it still counts as an instance.
TEST(HandOverPeer, ABusyOrStoppedInstanceRunsAndAnEndedOneDoesNotEvenBeforeItIsCollected)
{
    EXPECT_TRUE(HandOverPeerRuns(static_cast<DWORD>(getpid())));
    // Process number 0 stands for no process here. System calls such as kill read it as the
    // caller's own process group, so it needs an answer of its own.
    EXPECT_FALSE(HandOverPeerRuns(0));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child does nothing but wait for a signal. Were it ever woken, _exit would end it without
    // running the test program's exit handlers or writing its buffered output a second time.
    if (child == 0) {
        pause();
        _exit(0);
    }
    // Stopped, it answers no window query, yet it is there.
    ASSERT_EQ(kill(child, SIGSTOP), 0);
    siginfo_t info{};
    // Waits until the child has really stopped, so the check does not race with the signal.
    // WNOWAIT leaves the state in place for later waits.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOWAIT), 0);
    EXPECT_TRUE(HandOverPeerRuns(static_cast<DWORD>(child)));
    // Ended but not collected: a zombie is no instance.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    // Again WNOWAIT: the child has ended but stays a zombie, whose number still exists. Collecting
    // it here would make this case the same as the last one.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(HandOverPeerRuns(static_cast<DWORD>(child)));
    int status = 0;
    // Now the child is collected and its number freed, which also leaves no zombie behind for the
    // rest of the test run.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(HandOverPeerRuns(static_cast<DWORD>(child)));
}

// Runs a file compare from the command line to its end, once with a report that succeeds and once
// with one that fails. It checks the exit status, the log and what is left of the report file.
TEST_F(ShellTest, AnAutomationRunEndsWithTheReportAndItsStatus)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        fake::SetReportSucceeds(succeeds);
        CString report = dyvex::GetPrivateTempFolder() + L"report.diff";
        ASSERT_TRUE(Start({L"-automation", L"-output_unified_diff", L"-unified_diff_file", report, a, b}));
        // The run is over and the frame was asked to close.
        EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
        // The frame may already be gone as an object, so the pointer is tested first; IsWindow
        // answers false for a null handle.
        EXPECT_FALSE(IsWindow(Main() ? Main()->m_hWnd : nullptr));
        EXPECT_EQ(App()->ExitInstance(), succeeds ? 0 : 1);
        std::string log = ReadAll(dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt");
        std::wstring first = L"Log for generating unified diff in file " + std::wstring(report.GetString()) + L":\r\n";
        // The log is UTF-16 with two bytes for each character, whatever the size of wchar_t, hence
        // the factor 2. It begins with this line directly.
        EXPECT_EQ(log.substr(0, first.size() * 2), dyvex::ToUtf16LE(first, false));
        // The failure line must be there in the failing run and absent in the other; one
        // comparison covers both.
        EXPECT_EQ(log.find(dyvex::ToUtf16LE(L"Failed to write the unified diff.", false)) != std::string::npos,
                  !succeeds);
        // The report was made new, with its byte-order mark, before the diff went in; a
        // failed run removes it, so that no script takes it for the diff.
        if (succeeds)
            EXPECT_EQ(ReadAll(report).substr(0, 2), "\xFF\xFE");
        else
            EXPECT_FALSE(std::filesystem::exists(dyvex::PathToNative(report)));
        // Ends this program so that the next round can start another. The framework calls TearDown
        // once more after the test, so it has to cope with having nothing left to end.
        TearDown();
    }
}

TEST_F(ShellTest, WithoutACompareWindowAnAutomationRunFailsAndSaysSo)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    CString report = dyvex::GetPrivateTempFolder() + L"out.diff";
    ASSERT_TRUE(Start({L"-automation", L"-output_unified_diff", L"-unified_diff_file", report, a, b}, false));
    EXPECT_EQ(App()->ExitInstance(), 1);
    // Both calls return temporaries that live until the end of this statement, so the pointer from
    // data() stays valid while the text is decoded.
    std::wstring log = dyvex::FromUtf16LE(ReadAll(dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt").data(),
                                          ReadAll(dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt").size());
    EXPECT_NE(log.find(L"Dyvex cannot open a file compare"), std::wstring::npos);
    EXPECT_NE(log.find(L"Failed to write the unified diff: the inputs could not be compared."), std::wstring::npos);
}

// The output mode silences questions, so it must not outlast the request that switched it on. A
// message box shown afterwards has to reach the responder again.
TEST_F(ShellTest, OutputModeEndsWithItsRequestInAnInteractiveSession)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    ASSERT_TRUE(Start());
    TCommandLineRecord record;
    record.BaseOrLeftPath = a;
    record.TheirOrRightPath = b;
    record.OutputUnifiedDiff = 1;
    record.UnifiedDiffPath = dyvex::GetPrivateTempFolder() + L"out.diff";
    // Sent as the program's own request, but without the automation flag, which is why the program
    // stays open afterwards.
    Send(record, 1);
    EXPECT_EQ(fake::Events().back(), "open-files " + N(a) + "|" + N(b) + " unified-diff");
    // The report is written: later questions are shown again and the program stays.
    EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
    EXPECT_TRUE(dyvex::GetUnifiedDiffLog().IsEmpty());
    EXPECT_TRUE(IsWindow(Main()->m_hWnd));
    dyvex::StrictResponder strict;
    dyvex::AppMessageBox(L"Save the left file?", MB_YESNO);
    // The recorded request proves that the question was really put. With the mode still on it
    // would have been answered silently and the list would be empty.
    EXPECT_EQ(strict.Requests().size(), 1u);
}

// Asking again for an open pair normally just activates its tab and writes no event. A request for
// a report must not stop there, or the report would never be made.
TEST_F(ShellTest, AUnifiedDiffRequestForAnOpenPairStillWritesItsReport)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    ASSERT_TRUE(Start({a, b}));
    ASSERT_EQ(Tabs(kChildFileCompare), 1u);
    TCommandLineRecord record;
    record.BaseOrLeftPath = a;
    record.TheirOrRightPath = b;
    record.OutputUnifiedDiff = 1;
    fake::Events().clear();
    Send(record);
    // The files are opened again with the report mark, even though the pair was already showing.
    EXPECT_EQ(fake::Events().back(), "open-files " + N(a) + "|" + N(b) + " unified-diff");
    EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
}

// Unlike a file compare, the folder run does not end during the start: the report follows only
// when the folders have been compared. The test sends that command itself, in place of the folder
// compare.
TEST_F(ShellTest, AFolderReportOfAnAutomationRunEndsWithSucceed)
{
    CString left = dyvex::GetPrivateTempFolder() + L"left";
    CString right = dyvex::GetPrivateTempFolder() + L"right";
    CreateDirectoryW(left, nullptr);
    CreateDirectoryW(right, nullptr);
    CString report = dyvex::GetPrivateTempFolder() + L"folders.diff";
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds);
        fake::SetReportSucceeds(succeeds);
        ASSERT_TRUE(Start({L"-automation", L"-output_unified_diff", L"-unified_diff_file", report, left, right}));
        ASSERT_TRUE(IsWindow(Main()->m_hWnd));
        // The start ends with the collapsed tree and a living frame; the report has not been asked
        // for yet.
        EXPECT_EQ(fake::Events().back(), "collapse");
        // The folder compare asks for the report once it has compared the folders.
        fake::Events().clear();
        Main()->SendMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
        UiTestHarness::Get().Pump();
        ASSERT_FALSE(fake::Events().empty());
        EXPECT_EQ(fake::Events()[0], "folder-report " + N(report) + " output-mode");
        EXPECT_FALSE(IsWindow(Main() ? Main()->m_hWnd : nullptr));
        EXPECT_EQ(App()->ExitInstance(), succeeds ? 0 : 1);
        std::wstring log = dyvex::FromUtf16LE(ReadAll(dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt").data(),
                                              ReadAll(dyvex::GetPrivateTempFolder() + L"dvxp_unified_diff_log.txt").size());
        const std::wstring last = succeeds ? L"Succeed!\r\n" : L"Failed to write the unified diff.\r\n";
        // Asserted because the next line subtracts the two sizes, which would wrap around if the
        // log were shorter than the expected line.
        ASSERT_GE(log.size(), last.size());
        EXPECT_EQ(log.substr(log.size() - last.size()), last);
        // A folder's report is plain UTF-8 that the patch tools read: no byte-order mark.
        EXPECT_NE(ReadAll(report).substr(0, 2), "\xFF\xFE");
        TearDown();
    }
}

// Chosen from the menu, the folder report closes the open file compares, so their changes have to
// be saved or the command cancelled first. Both answers are tried.
TEST_F(ShellTest, AFolderReportFromTheMenuAsksToSaveTheFileComparesFirst)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "b\n");
    CString folder = dyvex::GetPrivateTempFolder() + L"f";
    CreateDirectoryW(folder, nullptr);
    ASSERT_TRUE(Start({a, b}));
    App()->GetSettings()->UdAutoOpenDiffFile = 0;
    ASSERT_TRUE(Main()->OpenTwoWayCompare(folder, folder, kCompareNone, nullptr, FALSE, 0, 0));
    // False stands for a cancelled save question.
    fake::SetSaveAnswer(false);
    fake::Events().clear();
    Main()->SendMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
    UiTestHarness::Get().Pump();
    // Cancelled: nothing closed, no report.
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
    ASSERT_EQ(fake::Events().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with these words.
    EXPECT_EQ(fake::Events()[0].rfind("save-question", 0), 0u);
    fake::SetSaveAnswer(true);
    fake::Events().clear();
    Main()->SendMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_FOLDER);
    UiTestHarness::Get().Pump();
    // After the save question is accepted the file compare is closed, and the report is the last
    // thing that happens.
    EXPECT_EQ(Tabs(kChildFileCompare), 0u);
    EXPECT_EQ(fake::Events().back().rfind("folder-report ", 0), 0u);
    EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
    EXPECT_TRUE(IsWindow(Main()->m_hWnd));
}

// Closes the only tab with the option off and on. Off, the empty frame stays and its compare bar
// goes; on, the frame closes as well.
TEST_F(ShellTest, ClosingTheLastTabClosesTheProgramOnlyWhenTheOptionSaysSo)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(Start({a, b}));
        App()->GetSettings()->GeneralIsCloseAppWhen = option;
        ASSERT_EQ(Tabs(), 1u);
        // The bar is shown by hand, so that its disappearance below is a real change.
        Main()->GetFileCompareToolBar().ShowWindow(SW_SHOW);
        Main()->GetChildrenOfKind(kChildFileCompare)[0]->SendMessage(WM_CLOSE);
        UiTestHarness::Get().Pump();
        if (option) {
            // The frame object may be gone by now, so a null pointer counts as closed too.
            EXPECT_FALSE(IsWindow(Main() ? Main()->m_hWnd : nullptr));
        } else {
            ASSERT_TRUE(IsWindow(Main()->m_hWnd));
            EXPECT_EQ(Tabs(), 0u);
            EXPECT_FALSE(Main()->GetFileCompareToolBar().IsWindowVisible());
        }
        TearDown();
    }
}

// The last argument asks for a tab to be reused, and the option decides whether that wish is
// granted. Three such pairs give one tab with the option on and three with it off.
TEST_F(ShellTest, PairsOpenedForReuseShareOneTabOnlyWhenTheOptionSaysSo)
{
    CString files[4] = {MakeFile(L"1.c"), MakeFile(L"2.c", "2\n"), MakeFile(L"3.c", "3\n"), MakeFile(L"4.c", "4\n")};
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(Start());
        App()->GetSettings()->GeneralIsCompareInOneTab = option;
        // As a folder compare opens its file pairs one after another.
        ASSERT_TRUE(Main()->OpenTwoWayCompare(files[0], files[1], kCompareNone, nullptr, FALSE, 0, 1));
        // Each of the three pairs is different, so no call is answered by merely activating a pair
        // that is already open.
        ASSERT_TRUE(Main()->OpenTwoWayCompare(files[2], files[3], kCompareNone, nullptr, FALSE, 0, 1));
        ASSERT_TRUE(Main()->OpenTwoWayCompare(files[0], files[3], kCompareNone, nullptr, FALSE, 0, 1));
        EXPECT_EQ(Tabs(kChildFileCompare), option ? 1u : 3u);
        // A request that does not ask for reuse always gets a tab of its own.
        ASSERT_TRUE(Main()->OpenTwoWayCompare(files[1], files[2], kCompareNone, nullptr, FALSE, 0, 0));
        // The request without the reuse mark adds one tab in either case: 1 becomes 2, and 3
        // becomes 4.
        EXPECT_EQ(Tabs(kChildFileCompare), option ? 2u : 4u);
        TearDown();
    }
}

// The counterpart to closing the last tab: as long as another file compare remains, the frame
// stays open and its bar visible.
TEST_F(ShellTest, ClosingOneOfTwoTabsLeavesTheRestAlone)
{
    CString files[3] = {MakeFile(L"1.c"), MakeFile(L"2.c", "2\n"), MakeFile(L"3.c", "3\n")};
    ASSERT_TRUE(Start({files[0], files[1]}));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(files[0], files[2], kCompareNone, nullptr, FALSE, 0, 0));
    Main()->GetFileCompareToolBar().ShowWindow(SW_SHOW);
    Main()->GetChildrenOfKind(kChildFileCompare)[0]->SendMessage(WM_CLOSE);
    UiTestHarness::Get().Pump();
    ASSERT_TRUE(IsWindow(Main()->m_hWnd));
    EXPECT_EQ(Tabs(), 1u);
    EXPECT_TRUE(Main()->GetFileCompareToolBar().IsWindowVisible());
}

// Opens three file compares and a merge. The file compare opened last is the active one, so it is
// the tab that the command must keep, along with the merge.
TEST_F(ShellTest, CloseAllButThisAsksToSaveFirstAndKeepsMerges)
{
    CString files[4] = {MakeFile(L"1.c"), MakeFile(L"2.c", "2\n"), MakeFile(L"3.c", "3\n"), MakeFile(L"4.c", "4\n")};
    ASSERT_TRUE(Start({files[0], files[1]}));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(files[2], files[3], kCompareNone, nullptr, FALSE, 0, 0));
    ASSERT_TRUE(Main()->OpenThreeWayMerge(files[0], files[1], files[2], nullptr, FALSE));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(files[1], files[3], kCompareNone, nullptr, FALSE, 0, 0));
    ASSERT_EQ(Tabs(kChildFileCompare), 3u);
    // A cancelled save question stops the command: nothing is closed.
    fake::SetSaveAnswer(false);
    // The save question comes before the first tab is closed. If it were asked tab by tab, a
    // cancel halfway would leave some of them already gone.
    App()->OnCloseAllButThis();
    UiTestHarness::Get().Pump();
    EXPECT_EQ(Tabs(kChildFileCompare), 3u);
    fake::SetSaveAnswer(true);
    App()->OnCloseAllButThis();
    UiTestHarness::Get().Pump();
    // Two of the three file compares are closed. The merge does not count among the tabs to close.
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
    EXPECT_EQ(Tabs(kChildThreeWayMerge), 1u);
    EXPECT_EQ(Tabs(kChildStart), 0u);
}

// Drops paths on the frame one after another, each drop building on the pair the one before left
// in the tab: a and b, then c and a, c and b, and last the long path and b.
TEST_F(ShellTest, DroppedFilesOpenOrReplaceAComparison)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "b\n");
    CString c = MakeFile(L"c.c", "c\n");
    ASSERT_TRUE(Start({a, b}));
    dyvex::StrictResponder strict;
    // Builds the same kind of drop handle the system delivers and calls the handler directly; the
    // pumping lets posted work finish before the events are read.
    auto drop = [&](std::vector<CString> paths) {
        Main()->OnDropFiles(dyvex::BuildHDrop(paths, CPoint(10, 10)));
        UiTestHarness::Get().Pump();
    };
    fake::Events().clear();
    // Four paths are one too many. Exactly one message appears, and none of the paths is opened,
    // not even the first three.
    drop({a, b, c, a});
    ASSERT_EQ(strict.Requests().size(), 1u);
    EXPECT_EQ(N(strict.Requests()[0].text), "Please select up to three files or folders");
    EXPECT_TRUE(fake::Events().empty());
    // Two paths dropped on a file compare replace its comparison in that tab.
    drop({c, a});
    EXPECT_EQ(Tabs(kChildFileCompare), 1u);
    EXPECT_EQ(fake::Events().back(), "open-files " + N(c) + "|" + N(a));
    // One file dropped on the right side replaces the right file only.
    auto* frame = dynamic_cast<fake::FileFrame*>(Main()->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    frame->dropSide = 1;
    drop({b});
    // The left file c from the drop before is kept.
    EXPECT_EQ(fake::Events().back(), "open-files " + N(c) + "|" + N(b));
    // A path longer than any fixed buffer comes through whole.
    CString longName = dyvex::GetPrivateTempFolder() + CString(L'n', 200) + L".c";
    CString folder = dyvex::GetPrivateTempFolder() + CString(L'd', 200);
    CreateDirectoryW(folder, nullptr);
    // Folder and file name together exceed 400 characters, well past the classic limit of 260.
    // Each part alone stays under the usual 255 bytes for one name, so the file can really be
    // created.
    CString deep = folder + L"/" + CString(L'e', 200) + L".c";
    std::ofstream(dyvex::PathToNative(deep)) << "x";
    frame->dropSide = 0;
    drop({deep});
    EXPECT_EQ(fake::Events().back(), "open-files " + N(deep) + "|" + N(b));
}

// Holds the run in the middle by a report that does not finish, so that the hidden window and the
// silent questions can be looked at. The test then reports the end itself.
TEST_F(ShellTest, AnAutomationRunShowsNoWindowWhileItRuns)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    fake::SetReportPending(true);
    ASSERT_TRUE(Start({L"-automation", L"-output_unified_diff", a, b}));
    ASSERT_TRUE(IsWindow(Main()->m_hWnd));
    EXPECT_FALSE(Main()->IsWindowVisible());
    // A tool window gets no button in the taskbar, whereas the other style would force one. Both
    // are checked, so the run stays out of sight there too.
    EXPECT_TRUE(Main()->GetExStyle() & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(Main()->GetExStyle() & WS_EX_APPWINDOW);
    // No later start hands its request to this run, or waits for it.
    EXPECT_EQ(GetPropW(Main()->m_hWnd, L"Dyvex"), nullptr);
    // Without the mutex a later start does not see this run as the running instance and goes its
    // own way.
    EXPECT_EQ(App()->AppMutex, nullptr);
    // Nobody is asked anything while it runs, also outside AppMessageBox.
    EXPECT_TRUE(dyvex::IsUnifiedDiffOutputModeOn());
    // No box appears: the question is answered No at once, and its text goes to the log so that it
    // can be looked up after the run.
    EXPECT_EQ(AfxMessageBox(L"A question nobody sees", MB_YESNO), IDNO);
    EXPECT_NE(ReadAll(Main()->GetUnifiedDiffLogPath()).find(dyvex::ToUtf16LE(L"A question nobody sees\r\n", false)),
              std::string::npos);
    // Does what the compare window would do when its report is written. The frame then closes
    // itself and the exit status becomes 0.
    Main()->UnifiedDiffWritten(true);
    UiTestHarness::Get().Pump();
    EXPECT_FALSE(IsWindow(Main() ? Main()->m_hWnd : nullptr));
    EXPECT_EQ(App()->ExitInstance(), 0);
}

// Reads a text value directly from the program's key, past the application's own profile
// functions. A missing key and a missing value both give an empty string.
CString ReadAppKeyValue(LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ostrel Software\\Dyvex", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    wchar_t buffer[260] = {};
    // The size is in bytes and not in characters. The call overwrites it with the length it found,
    // so it has to be set before each query.
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? CString(buffer) : CString();
}

// Prepares a workspace of version 11 and two values that lie directly under the program's key,
// then starts. The stored bar state must vanish and the version become 12, while the two values
// survive.
TEST_F(ShellTest, TheFirstStartDropsAnOldWorkspaceAndKeepsThePlugInValues)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Ostrel Software\\Dyvex", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (auto [name, value] : {std::pair{L"App", L"/opt/dyvex/Dyvex"}, std::pair{L"Left Path of Compare", L"/l.c"}}) {
        // The data size is in bytes and includes the terminating zero, as a REG_SZ value requires.
        std::wstring v(value);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(key);
    {
        // A second application object serves only to write the old profile. The block ends it
        // before the real program starts.
        CWinAppEx profile(FALSE, L"Dyvex");
        profile.SetRegistryKey(L"Ostrel Software");
        profile.WriteInt(L"SomeBarState", 5);
        profile.WriteProfileInt(L"Settings", L"Configuration Ver", 11);
    }
    ASSERT_TRUE(Start());
    EXPECT_EQ(App()->GetProfileInt(L"Settings", L"Configuration Ver", 0), 12u);
    // The value 5 was written above, so getting the default of -1 back means the entry is gone.
    EXPECT_EQ(App()->GetInt(L"SomeBarState", -1), -1);
    EXPECT_EQ(N(ReadAppKeyValue(L"App")), "/opt/dyvex/Dyvex");
    EXPECT_EQ(N(ReadAppKeyValue(L"Left Path of Compare")), "/l.c");
}

// One command must change the look in the frame, the application object, the stored profile and
// the active visual manager, so each is checked separately.
TEST_F(ShellTest, TheLookCommandsChangeAndKeepTheLook)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Main()->GetLook(), static_cast<UINT>(ID_VIEW_APPLOOK_SILVER));
    Main()->SendMessage(WM_COMMAND, ID_VIEW_APPLOOK_OFF_2003);
    EXPECT_EQ(Main()->GetLook(), static_cast<UINT>(ID_VIEW_APPLOOK_OFF_2003));
    EXPECT_EQ(App()->AppLook, static_cast<UINT>(ID_VIEW_APPLOOK_OFF_2003));
    EXPECT_EQ(App()->GetInt(L"ApplicationLook", 0), ID_VIEW_APPLOOK_OFF_2003);
    EXPECT_TRUE(CMFCVisualManager::GetInstance()->IsKindOf(RUNTIME_CLASS(CMFCVisualManagerOffice2003)));
    // The visual manager is shared by the whole process, so the look is set back to the one a
    // start is expected to show.
    Main()->SendMessage(WM_COMMAND, ID_VIEW_APPLOOK_SILVER);
}

// The pair is opened through the command line with the flag, and the new entry is expected at the
// head of the list.
TEST_F(ShellTest, AnOpeningWithTheHistoryFlagAddsTheEntry)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "x\n");
    ASSERT_TRUE(Start({L"/H", a, b}));
    CAppSettings* settings = App()->GetSettings();
    // Asserted first, as the head is read on the next line.
    ASSERT_FALSE(settings->m_HistoryList.IsEmpty());
    const THistoryItem* newest = settings->m_HistoryList.GetHead();
    EXPECT_EQ(N(newest->firstPath), N(a));
    EXPECT_EQ(N(newest->secondPath), N(b));
}

// The dialog is modal, so its texts are read inside the responder while the window exists;
// afterwards only the copies kept there remain.
TEST_F(ShellTest, TheAboutBoxNamesTheProgramAndItsBuild)
{
    ASSERT_TRUE(Start());
    struct Reader : dyvex::IModalResponder {
        CString name;
        CString caption;
        int OnDialog(dyvex::DialogRequest& request) override
        {
            caption = request.caption;
            wchar_t text[128] = {};
            // Takes the text from the control itself, which shows what a user would see and not
            // just what the program meant to put there.
            GetDlgItemTextW(request.hwnd, IDC_ABOUT_NAME, text, 128);
            name = text;
            return IDOK;
        }
    } reader;
    dyvex::ScopedResponder scope(reader);
    Main()->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    EXPECT_EQ(N(reader.caption), "About Dyvex");
    // Only the beginning is compared, because the part in parentheses depends on the build.
    EXPECT_EQ(N(reader.name).rfind("Dyvex 2.21.2.0 (", 0), 0u);
    EXPECT_EQ(N(CAboutDlg::BuildTimeText()).rfind("Build Time: ", 0), 0u);
}

// With two file tabs open, the command must write one event for each tab, both into a single file
// that is created once with its byte-order mark.
TEST_F(ShellTest, TheReportOfAllFileTabsGoesIntoOneNewFile)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "b\n");
    CString c = MakeFile(L"c.c", "c\n");
    ASSERT_TRUE(Start({a, b}));
    App()->GetSettings()->UdAutoOpenDiffFile = 0;
    // This format is the one that yields a file ending in .txt, as the check below expects.
    App()->GetSettings()->ReportFileFormat = 1;
    ASSERT_TRUE(Main()->OpenTwoWayCompare(a, c, kCompareNone, nullptr, FALSE, 0, 0));
    fake::Events().clear();
    Main()->SendMessage(WM_COMMAND, ID_FILE_UNIFIED_DIFF_ALL_TABS);
    UiTestHarness::Get().Pump();
    ASSERT_EQ(fake::Events().size(), 2u);
    // Both tabs append to one report in the lasting temporary folder (it is opened for
    // viewing and outlives the program), started with its mark.
    std::string first = fake::Events()[0];
    EXPECT_EQ(first.rfind("report " + N(dyvex::GetLastingTempFolder()) + "unified_diff", 0), 0u) << first;
    // The last 11 characters are the ending with 4 and " append" with 7, so the check covers the
    // file type and the append mark together.
    EXPECT_EQ(first.substr(first.size() - 11), ".txt append");
    // Cuts off "report " in front and " append" behind, 7 characters each, which leaves the bare
    // path.
    std::string path = first.substr(7, first.size() - 7 - 7);
    EXPECT_EQ(ReadAll(dyvex::FromUtf8(path).c_str()), "\xFF\xFE");
    // The log beside it was opened, and the run is over.
    EXPECT_FALSE(dyvex::IsUnifiedDiffOutputModeOn());
    EXPECT_TRUE(Main()->GetUnifiedDiffFileName().IsEmpty());
    EXPECT_TRUE(IsWindow(Main()->m_hWnd));
}

TEST_F(ShellTest, AMiddleClickOrADoubleClickOnATabClosesIt)
{
    CString files[3] = {MakeFile(L"1.c"), MakeFile(L"2.c", "2\n"), MakeFile(L"3.c", "3\n")};
    ASSERT_TRUE(Start({files[0], files[1]}));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(files[0], files[2], kCompareNone, nullptr, FALSE, 0, 0));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(files[1], files[2], kCompareNone, nullptr, FALSE, 0, 0));
    // Gives the frame a fixed size, so that the tabs have real rectangles and there is empty space
    // to the right of the last one.
    Main()->MoveWindow(0, 0, 900, 600);
    UiTestHarness::Get().Pump();
    ASSERT_EQ(Tabs(), 3u);
    ASSERT_FALSE(Main()->GetMDITabGroups().empty());
    CMFCTabCtrl* tabs = Main()->GetMDITabGroups()[0];
    CVxMDIChildWndEx* active = Main()->GetActiveChild();
    // The tip is the document's full name followed by a line that explains both ways of closing.
    EXPECT_EQ(N(Main()->TabToolTip(active)),
              N(active->GetDocumentName(nullptr)) + "\nYou can close tab by double click or middle click.");
    CRect rect;
    ASSERT_TRUE(tabs->GetTabRect(0, rect));
    UiTestHarness::Get().Click(tabs->m_hWnd, rect.CenterPoint(), MK_MBUTTON);
    EXPECT_EQ(Tabs(), 2u);
    // The rectangle is fetched again, because the remaining tabs have moved up after the first one
    // closed.
    ASSERT_TRUE(tabs->GetTabRect(0, rect));
    UiTestHarness::Get().DoubleClick(tabs->m_hWnd, rect.CenterPoint());
    EXPECT_EQ(Tabs(), 1u);
    // Beside the tabs nothing is closed.
    CRect client;
    tabs->GetClientRect(client);
    // Five pixels from the right border at the height of the tabs: the click lands on the tab
    // control but on no tab.
    UiTestHarness::Get().Click(tabs->m_hWnd, CPoint(client.right - 5, rect.CenterPoint().y), MK_MBUTTON);
    EXPECT_EQ(Tabs(), 1u);
}

// The type belongs to the active tab and not to the program: it is null until the file compare has
// one, and null again as soon as a folder compare is active, though the file compare stays open.
TEST_F(ShellTest, TheActiveDocumentsFileTypeComesFromAFileCompare)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "b\n");
    CString folder = dyvex::GetPrivateTempFolder() + L"f";
    CreateDirectoryW(folder, nullptr);
    ASSERT_TRUE(Start({a, b}));
    auto* frame = dynamic_cast<fake::FileFrame*>(Main()->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Main()->GetActiveDocFileType(), nullptr);
    frame->fileType = FindLanguageRecord(LANG_CPP);
    EXPECT_EQ(Main()->GetActiveDocFileType(), FindLanguageRecord(LANG_CPP));
    ASSERT_TRUE(Main()->OpenTwoWayCompare(folder, folder, kCompareNone, nullptr, FALSE, 0, 0));
    EXPECT_EQ(Main()->GetActiveChild()->GetChildKind(), kChildFolderCompare);
    EXPECT_EQ(Main()->GetActiveDocFileType(), nullptr);
}

// Asks the installed warning directly, once with a responder that confirms and once in output
// mode. It returns 1 for a confirmed change and 2 when nobody could be asked.
TEST_F(ShellTest, TheLineEndingQuestionIsAskedOnlyWhenSomebodyCanAnswer)
{
    ASSERT_TRUE(Start());
    ILineEndWarning* warning = GetLineEndWarning();
    ASSERT_NE(warning, nullptr);
    // The line-ending dialog, answered Yes with the style it offers.
    struct Yes : dyvex::IModalResponder {
        CString caption, fileName;
        int OnDialog(dyvex::DialogRequest& request) override
        {
            caption = request.caption;
            request.dialog->GetDlgItemText(IDC_CRLF_FILE_NAME, fileName);
            return IDOK;
        }
    } yes;
    {
        dyvex::ScopedResponder scope(yes);
        // Starts with the other style, so that finding DOS afterwards proves the call wrote the
        // offered style into the variable.
        TLineEndStyle chosen = kLineEndUnix;
        EXPECT_EQ(warning->AskToNormalize(L"/src/mixed.c", 7, kLineEndDos, chosen), 1);
        EXPECT_EQ(chosen, kLineEndDos);
        EXPECT_EQ(N(yes.caption), "Inconsistent Line Endings");
        EXPECT_EQ(N(yes.fileName), "/src/mixed.c");
        // In a unified-diff run nobody is asked and the file stays as it is.
        yes.caption.Empty();
        dyvex::SetUnifiedDiffOutputMode(true);
        // The caption was emptied just before, so it can only stay empty if no dialog opened.
        EXPECT_EQ(warning->AskToNormalize(L"/src/mixed.c", 7, kLineEndDos, chosen), 2);
        // The mode is a switch for the whole process and goes off again at once, before anything
        // else in the test asks a question.
        dyvex::SetUnifiedDiffOutputMode(false);
        EXPECT_TRUE(yes.caption.IsEmpty());
    }
}

// The mutex says that an instance runs, yet no window can be found. The start is tried twice: No
// ends it with status 1, and Yes lets it run as an independent instance.
TEST_F(ShellTest, WhenTheRunningInstanceCannotBeFoundTheUserIsAsked)
{
    // Another instance holds the program's mutex but shows no window to hand over to.
    HANDLE other = CreateMutexW(nullptr, FALSE, L"MutexDVXP_APP");
    ASSERT_NE(other, nullptr);
    const CString question = L"Time-out occurred while waiting to run in only one Dyvex instance.\n"
                             L"Do you want to continue and run in another instance?";
    {
        dyvex::StrictResponder strict; // answers No
        EXPECT_FALSE(Start());
        ASSERT_EQ(strict.Requests().size(), 1u);
        EXPECT_EQ(strict.Requests()[0].text, question);
        EXPECT_EQ(Main(), nullptr);
        EXPECT_EQ(App()->ExitInstance(), 1);
        // The refused start has left an application object behind; it is discarded so that the
        // second Start can create its own.
        m_program.Discard();
    }
    struct Yes : dyvex::IModalResponder {
        int OnMessageBox(const CString&, const CString&, UINT) override { return IDYES; }
    } yes;
    dyvex::ScopedResponder scope(yes);
    // Yes: this start goes on as an instance of its own, without the mutex.
    EXPECT_TRUE(Start());
    EXPECT_NE(Main(), nullptr);
    EXPECT_EQ(App()->AppMutex, nullptr);
    // Held until here on purpose of the second start, which must meet the same taken mutex as the
    // first.
    CloseHandle(other);
}

// The active view is asked of the active tab each time and not remembered, so it changes with
// every activation and is null as long as the tab has no view.
TEST_F(ShellTest, TheActiveTextViewIsTheActiveTabsView)
{
    CString a = MakeFile(L"a.c");
    CString b = MakeFile(L"b.c", "b\n");
    CString c = MakeFile(L"c.c", "c\n");
    ASSERT_TRUE(Start({a, b}));
    EXPECT_EQ(CVxTextView::GetActiveView(), nullptr);
    // These views never get a window; the test uses only their addresses.
    CVxTextView first;
    CVxTextView second;
    auto* frameA = dynamic_cast<fake::FileFrame*>(Main()->GetActiveChild());
    ASSERT_NE(frameA, nullptr);
    frameA->textView = &first;
    EXPECT_EQ(CVxTextView::GetActiveView(), &first);
    ASSERT_TRUE(Main()->OpenTwoWayCompare(a, c, kCompareNone, nullptr, FALSE, 0, 0));
    auto* frameB = dynamic_cast<fake::FileFrame*>(Main()->GetActiveChild());
    ASSERT_NE(frameB, frameA);
    frameB->textView = &second;
    EXPECT_EQ(CVxTextView::GetActiveView(), &second);
    // Going back to the first tab must bring back its view, without anything being set anew.
    Main()->MDIActivate(frameA);
    EXPECT_EQ(CVxTextView::GetActiveView(), &first);
    // The views are locals and end with this function, while the frames live on until the program
    // is torn down. Clearing the pointers keeps the frames from holding on to destroyed views.
    frameA->textView = nullptr;
    frameB->textView = nullptr;
}

TEST_F(ShellTest, IdleWorkWithoutFolderComparesClearsItsFlag)
{
    ASSERT_TRUE(Start());
    // The flag is set by hand, with no folder compare open that could have work left. One idle
    // call must then clear it.
    App()->IdleWorkPending = 1;
    App()->OnIdle(1);
    EXPECT_EQ(App()->IdleWorkPending, 0);
}

} // namespace
