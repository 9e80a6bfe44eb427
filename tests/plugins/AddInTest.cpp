// The IDE add-in through the IDE test host: registration, its commands and command
// bar, QueryStatus and Exec, the launches (caught by a fake Dyvex on PATH) and the
// options dialog driven as a user would.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Module.h"
#include "platform/base/Notify.h"
#include "platform/base/Registry.h"
#include "platform/base/Responder.h"
#include "platform/base/WinError.h"
#include "platform/base/com/GlobalMem.h"
#include "platform/hosts/IdeHost.h"
#include "platform/hosts/ShellExtHost.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/shell/Clipboard.h"
#include "platform/ui/test/UiTestHarness.h"
#include "plugins/PluginTestSupport.h"
#include "vs_addin/CommandTemplates.h"

using namespace plugtest;
using dyvex::CIdeHost;
using dyvex::FakeDte;

namespace {

// Visual Studio registry version names. SetUp creates an AddIns key under each one, and the
// registration test then expects the add-in's entry in each.
const wchar_t* const kVersions[] = {L"10.0", L"9.0", L"9.0Exp", L"8.0", L"8.0Exp"};
constexpr const wchar_t* kFile = L"Brantel.Connect.CompareFile";
constexpr const wchar_t* kFolder = L"Brantel.Connect.CompareFolder";
constexpr const wchar_t* kClipboard = L"Brantel.Connect.CompareClipboard";
constexpr const wchar_t* kOptions = L"Brantel.Connect.OstrelBrantelOption";

// Calls one of the add-in library's exports by name. DYVEX_ADDIN is the path of that library, the
// same string that registration must leave under InprocServer32.
HRESULT CallExport(const char* name)
{
    return CallLibraryExport(DYVEX_ADDIN, name);
}

// Answers the add-in's modal requests as the test says, and keeps what was asked.
class ScriptedUser : public dyvex::IModalResponder {
public:
    // One entry per request, in the order they arrive: "caption: text" for a message box, "file
    // dialog", "folder picker", or "dialog " and its caption. Tests compare the whole vector, so
    // an extra or missing prompt fails as well as a wrong one.
    std::vector<std::string> asked;
    // Taken from the front, one per message box. Once the queue is empty the answer is IDOK.
    std::deque<int> messageAnswers;
    std::deque<CString> files;   // chosen in the file dialogs; empty → cancel
    std::deque<CString> folders; // chosen in the folder pickers
    // Plays the user inside a dialog: it gets the dialog's window, may click and type, and its
    // return value becomes the dialog's result. Left unset, dialogs are cancelled.
    std::function<int(HWND)> dialog;
    // Copies made before the answer is filled in, so they show what the add-in proposed and not
    // what the test chose.
    dyvex::FileDialogRequest lastFile;
    dyvex::FolderPickerRequest lastFolder;

    int OnMessageBox(const CString& text, const CString& caption, UINT) override
    {
        asked.push_back(Utf8(caption) + ": " + Utf8(text));
        int answer = messageAnswers.empty() ? IDOK : messageAnswers.front();
        if (!messageAnswers.empty())
            messageAnswers.pop_front();
        return answer;
    }
    int OnFileDialog(dyvex::FileDialogRequest& request) override
    {
        asked.push_back("file dialog");
        lastFile = request;
        // There are two ways to cancel: an empty queue, or an empty string at the front. The empty
        // string has to be popped, otherwise it would cancel the next request too.
        if (files.empty() || files.front().IsEmpty()) {
            if (!files.empty())
                files.pop_front();
            return IDCANCEL;
        }
        request.paths = {files.front()};
        files.pop_front();
        return IDOK;
    }
    int OnFolderPicker(dyvex::FolderPickerRequest& request) override
    {
        asked.push_back("folder picker");
        lastFolder = request;
        // Here an empty queue is the one way to cancel; an empty string in the queue would be
        // returned as the chosen folder with IDOK.
        if (folders.empty())
            return IDCANCEL;
        request.folder = folders.front();
        folders.pop_front();
        return IDOK;
    }
    int OnDialog(dyvex::DialogRequest& request) override
    {
        // Recorded before the callback runs, so message boxes raised from inside the dialog come
        // after this entry in the list.
        asked.push_back("dialog " + Utf8(request.caption));
        return dialog ? dialog(request.hwnd) : IDCANCEL;
    }
};

// Reads a control's text through a fixed buffer; text beyond 2047 characters would be cut off.
CString ItemText(HWND dialog, int id)
{
    wchar_t text[2048] = {};
    GetWindowTextW(GetDlgItem(dialog, id), text, 2048);
    return text;
}

void SetItemText(HWND dialog, int id, const CString& text)
{
    SetWindowTextW(GetDlgItem(dialog, id), text);
}

// Sends the dialog the same WM_COMMAND a real button press does. SendMessageW returns after the
// handler has finished, so the results can be checked on the next line.
void Click(HWND dialog, int id)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Returns an empty string both when the clipboard cannot be opened and when it holds no Unicode
// text.
CString ClipboardText()
{
    CString text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The handle still belongs to the clipboard, so the text is copied out before
        // CloseClipboard and the memory is unlocked but not freed.
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Returns void because the ASSERT macros of GoogleTest can be used only in functions without a
// return value.
void StoreTemplates(const CString& file, const CString& folder, const CString& clipboard)
{
    ASSERT_TRUE(SaveTemplates(CommandTemplates{file, folder, clipboard}));
}

// The IDE's registry keys exist before any add-in is registered; the program's
// installer has written "App", which names the fake on PATH.
class AddInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dyvex::test::UiTestHarness::Get();
        for (const wchar_t* v : kVersions) {
            HKEY key = nullptr;
            CString path = CString(L"SOFTWARE\\Microsoft\\VisualStudio\\") + v + L"\\AddIns";
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // CLSID is created beforehand like the AddIns keys, so it is already part of the "before"
        // dump that the registration test compares with.
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        PlantFakeProgram(TestBin());
        // A bare name, so the launch has to find the fake through PATH. The default templates are
        // derived from this value.
        SetApp(L"Dyvex");

        // The names carry blanks, double quotes, an apostrophe, a dollar sign and a non-ASCII
        // letter. A launch that went through a shell or split its command line again would change
        // them, and the argument comparisons would fail.
        documentFolder = TestBin() + "/my project ü";
        MakeFolder(documentFolder);
        document = documentFolder + "/main \"v2\".cpp";
        WriteFile(document, "int main() {}\n");
        other = TestBin() + "/-other's $x.cpp";
        WriteFile(other, "int main() { return 1; }\n");
    }
    void TearDown() override
    {
        // The host lets go of the add-in before its registration is removed. Both steps run after
        // a failed test too, so the next one does not start with a registered add-in.
        host.Unload();
        CallExport("DllUnregisterServer");
    }

    // Sets the program's "App" value, or deletes it when app is empty, which is how a test makes
    // the program look not installed.
    static void SetApp(const CString& app)
    {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kMainProgramKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        // The size is in bytes and includes the terminating null: "Dyvex" is stored as (5 + 1) *
        // sizeof(WCHAR) bytes.
        if (app.IsEmpty())
            RegDeleteValueW(key, L"App");
        else
            RegSetValueExW(key, L"App", 0, REG_SZ, reinterpret_cast<const BYTE*>(app.GetString()),
                           static_cast<DWORD>((app.GetLength() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }

    // The order matters: Load finds the class through the registry, so registration comes first,
    // and Connect needs a loaded add-in. A failing step ends this helper, so the later ones are
    // not tried.
    void Connect()
    {
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        ASSERT_EQ(host.Load(), S_OK);
        ASSERT_EQ(host.Connect(ide), S_OK);
    }

    // Runs a command through the host. The handled flag is copied out on request; a caller that
    // leaves it out sees just the HRESULT.
    HRESULT Exec(const CString& command, bool* handled = nullptr)
    {
        bool h = false;
        HRESULT hr = host.Exec(command, h);
        if (handled)
            *handled = h;
        return hr;
    }

    // Something is started after a command that must start nothing, so the first
    // record seen is this one's.
    std::vector<std::string> NextLaunchAfter()
    {
        // The clipboard command is used as the barrier because it needs no file or folder choice,
        // so the queues of the scripted user do not matter.
        ide.SetActiveDocument(Wide(document), L"barrier");
        StoreTemplates(L"", L"", L"Dyvex barrier");
        // Reconnecting after the store gives the add-in a fresh start with the barrier template.
        host.Disconnect();
        host.Connect(ide);
        Exec(kClipboard);
        // Callers expect exactly {"barrier"}. Had an earlier command started the fake, its
        // arguments would come back here instead.
        return TakeRecordedArguments(TestBin());
    }

    // Kept as UTF-8, the form in which recorded arguments are compared; Wide converts them where
    // the add-in or the scripted user needs them.
    std::string documentFolder, document, other;
    FakeDte ide;
    CIdeHost host;
    ScriptedUser user;
    // Declared after user, so it is built from a finished object and destroyed before it.
    dyvex::ScopedResponder answering{user};
};

TEST_F(AddInTest, RegisterLoadUnregisterLeavesTheStoreAsBefore)
{
    // Dumps of both roots are compared as text at the end, so a key or value left behind anywhere
    // in them shows up. They are taken after SetUp and therefore include what it created.
    const std::string classesBefore = DumpRegistry(HKEY_CLASSES_ROOT);
    const std::string userBefore = DumpRegistry(HKEY_CURRENT_USER);
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);

    CString clsid;
    // The class ID is read back and not written into the test; the paths below are built from it,
    // which is why a failure here stops the test.
    ASSERT_TRUE(dyvex::ReadClassesRootDefault(L"Brantel.Connect\\CLSID", clsid));
    CString value;
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(L"Brantel.Connect.1\\CLSID", value));
    // The versioned and the version-independent ProgID must lead to the same class.
    EXPECT_EQ(value, clsid);
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(L"Brantel.Connect\\CurVer", value));
    EXPECT_EQ(Utf8(value), "Brantel.Connect.1");
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(L"CLSID\\" + clsid + L"\\InprocServer32", value));
    EXPECT_EQ(Utf8(value), DYVEX_ADDIN);
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(L"CLSID\\" + clsid + L"\\ProgID", value));
    EXPECT_EQ(Utf8(value), "Brantel.Connect.1");
    for (const wchar_t* v : kVersions) {
        SCOPED_TRACE(Utf8(v));
        HKEY key = nullptr;
        CString path = CString(L"SOFTWARE\\Microsoft\\VisualStudio\\") + v + L"\\AddIns\\Brantel.Connect";
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD behaviour = 0;
        // In and out: the buffer size goes in and the stored size comes back, so it is set anew
        // for each version.
        DWORD size = sizeof(behaviour);
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(key, L"LoadBehavior", nullptr, &type, reinterpret_cast<BYTE*>(&behaviour), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(behaviour, 1u);
        RegCloseKey(key);
    }

    {
        // A second host loads through the entry of "9.0Exp" instead of the default version. The
        // inner scope destroys it before the add-in is unregistered.
        CIdeHost loaded;
        ASSERT_EQ(loaded.Load(L"9.0Exp"), S_OK);
        EXPECT_EQ(Utf8(loaded.LibraryPath()), DYVEX_ADDIN);
        // Hides the fixture's string of the same name inside this block.
        FakeDte other;
        EXPECT_EQ(loaded.Connect(other), S_OK);
        EXPECT_EQ(loaded.Disconnect(), S_OK);
        EXPECT_EQ(loaded.Unload(), S_OK);
    }

    ASSERT_EQ(CallExport("DllUnregisterServer"), S_OK);
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), classesBefore);
    EXPECT_EQ(DumpRegistry(HKEY_CURRENT_USER), userBefore);
    // A fresh host has to look the class up again, so this error shows that the registration
    // itself is gone.
    CIdeHost gone;
    EXPECT_EQ(gone.Load(), REGDB_E_CLASSNOTREG);
}

TEST_F(AddInTest, ConnectionAddsTheCommandsAndTheBarAndDisconnectionRemovesThem)
{
    Connect();
    const std::vector<std::string> calls = ide.Calls();
    // Looks for a whole recorded line. Neither the order of the calls nor additional calls are
    // checked.
    auto has = [&](const std::string& line) { return std::find(calls.begin(), calls.end(), line) != calls.end(); };
    // The recorded fields follow the automation call: name, button text, tooltip, whether the
    // picture is the add-in's own or an Office one, then the numbers. Commands are added by short
    // name but looked up below with the "Brantel.Connect." prefix.
    EXPECT_TRUE(has("AddNamedCommand OstrelBrantelOption|Option...|Ostrel Brantel Option|own|206|3"));
    EXPECT_TRUE(has("AddNamedCommand2 CompareFile|Compare File with...|Call external application to compare the "
                    "active file with the other.|mso|59|3|2|2"));
    // The compare commands go to consecutive positions 12, 13 and 14 of the code window's menu. On
    // the add-in's own bar the options command comes fourth and begins a group.
    EXPECT_TRUE(has("AddControl Brantel.Connect.CompareFile Code Window 12"));
    EXPECT_TRUE(has("AddControl Brantel.Connect.CompareFolder Code Window 13"));
    EXPECT_TRUE(has("AddControl Brantel.Connect.CompareClipboard Code Window 14"));
    EXPECT_TRUE(has("AddCommandBar Brantel|24|MenuBar|4"));
    EXPECT_TRUE(has("Visible Brantel on"));
    EXPECT_TRUE(has("AddControl Brantel.Connect.CompareFile Brantel 1"));
    EXPECT_TRUE(has("AddControl Brantel.Connect.CompareClipboard Brantel 3"));
    EXPECT_TRUE(has("AddControl Brantel.Connect.OstrelBrantelOption Brantel 4"));
    EXPECT_TRUE(has("BeginGroup Brantel.Connect.OstrelBrantelOption on"));
    for (const wchar_t* name : {kFile, kFolder, kClipboard, kOptions})
        EXPECT_TRUE(ide.HasCommand(name)) << Utf8(name);
    EXPECT_TRUE(ide.HasCommandBar(L"Brantel"));

    // A second start-up connection first removes what the first one left.
    ide.ClearCalls();
    // The log was cleared just before, so the deletions found below can come only from this second
    // connection.
    ASSERT_EQ(host.Connect(ide), S_OK);
    const std::vector<std::string> again = ide.Calls();
    EXPECT_NE(std::find(again.begin(), again.end(), "DeleteCommand Brantel.Connect.CompareFile"), again.end());
    EXPECT_NE(std::find(again.begin(), again.end(), "DeleteBar Brantel"), again.end());

    ASSERT_EQ(host.Disconnect(), S_OK);
    // This checks what the fake IDE still holds, not the call log, so a deletion that was
    // requested but had no effect would fail.
    for (const wchar_t* name : {kFile, kFolder, kClipboard, kOptions})
        EXPECT_FALSE(ide.HasCommand(name)) << Utf8(name);
    EXPECT_FALSE(ide.HasCommandBar(L"Brantel"));
}

TEST_F(AddInTest, OnlyAStartUpConnectionSetsUpAndMissingPiecesFail)
{
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    ASSERT_EQ(host.Load(), S_OK);
    // A connection after start-up succeeds but makes no recorded call on the IDE.
    EXPECT_EQ(host.Connect(ide, ext_cm_AfterStartup), S_OK);
    EXPECT_TRUE(ide.Calls().empty());

    // Each fake lacks a single thing, so each E_FAIL has one possible cause.
    FakeDte noCommands;
    noCommands.SetCommandsMissing(true);
    EXPECT_EQ(host.Connect(noCommands), E_FAIL);
    FakeDte noBars;
    noBars.SetCommandBarsMissing(true);
    EXPECT_EQ(host.Connect(noBars), E_FAIL);
    FakeDte emptyCodeWindow;
    // Having the Code Window bar is not enough. With no controls in it, the positions from 12 on,
    // where the compare commands go, do not exist.
    emptyCodeWindow.AddCommandBar(L"Code Window", 0);
    EXPECT_EQ(host.Connect(emptyCodeWindow), E_FAIL);
}

TEST_F(AddInTest, QueryStatusFollowsTheActiveDocumentAndItsSelection)
{
    Connect();
    // All five status bits set (1 + 2 + 4 + 8 + 16). No command of the add-in answers with this
    // value, so finding it afterwards means the status was not written. The cast is needed because
    // 31 is not an enumerator.
    const vsCommandStatus kUnchanged = static_cast<vsCommandStatus>(31);
    const struct {
        const char* name;
        bool document;
        const wchar_t* selection;
        // Expected status per command: 1 is supported but disabled, 3 is supported and enabled, 31
        // is left untouched. File and folder need a document; clipboard needs selected text as
        // well.
        int file, folder, clipboard, options, other;
    } cases[] = {
        {"no document", false, L"", 1, 1, 1, 3, 31},
        {"empty selection", true, L"", 3, 3, 1, 3, 31},
        {"selected text", true, L"int x;", 3, 3, 3, 3, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.document)
            ide.SetActiveDocument(Wide(document), c.selection);
        else
            ide.ClearActiveDocument();
        auto status = [&](const CString& name) {
            // Reset for each query, so one command's answer cannot pass for the next one's.
            vsCommandStatus s = kUnchanged;
            EXPECT_EQ(host.QueryStatus(name, s), S_OK);
            return static_cast<int>(s);
        };
        EXPECT_EQ(status(kFile), c.file);
        // Written in lower case on purpose: command names are matched without regard to case.
        EXPECT_EQ(status(L"brantel.connect.comparefolder"), c.folder);
        EXPECT_EQ(status(kClipboard), c.clipboard);
        EXPECT_EQ(status(kOptions), c.options);
        EXPECT_EQ(status(L"Other.Command"), c.other);
    }
    vsCommandStatus s = kUnchanged;
    // A query for the command's text instead of its status succeeds and leaves the status alone.
    EXPECT_EQ(host.QueryStatus(kFile, s, vsCommandStatusTextWantedName), S_OK);
    EXPECT_EQ(s, kUnchanged);
}

TEST_F(AddInTest, CompareFileStartsTheTemplateWithThePathsIntact)
{
    const struct {
        const char* name;
        // Null means nothing is stored, so the default built from "App" applies; other values are
        // stored as the file template.
        const wchar_t* fileTemplate;
        std::vector<std::string> argv; // after argv[0]; "A" the document, "B" the chosen file
    } cases[] = {
        {"default", nullptr, {"/H", "A", "B"}},
        {"reversed", L"Dyvex /H %2 %1", {"/H", "B", "A"}},
        {"quoted placeholder", L"Dyvex \"%1\" %2", {"%1", "B"}},
        {"three placeholders", L"Dyvex %1 %2 %1", {"A", "B", "%1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the add-in's key removes what the fixture or an earlier case stored. An empty
        // stored string would not do, since it counts as a template the user has cleared.
        if (c.fileTemplate)
            StoreTemplates(c.fileTemplate, L"", L"");
        else
            RegDeleteTreeW(HKEY_CURRENT_USER, kAddInKey);
        // The first case registers, loads and connects; later ones only connect again, after their
        // template has been stored.
        if (!host.IsLoaded())
            Connect();
        else
            ASSERT_EQ(host.Connect(ide), S_OK);
        ide.SetActiveDocument(Wide(document), L"");
        user.files = {Wide(other)};
        bool handled = false;
        EXPECT_EQ(Exec(kFile, &handled), S_OK);
        EXPECT_TRUE(handled);
        std::vector<std::string> expected;
        for (const std::string& a : c.argv)
            expected.push_back(a == "A" ? document : a == "B" ? other : a);
        EXPECT_EQ(TakeRecordedArguments(TestBin()), expected);
        // The file dialog opens in the document's folder with the document's name filled in.
        EXPECT_EQ(Utf8(user.lastFile.initialFolder), documentFolder);
        EXPECT_EQ(Utf8(user.lastFile.fileName), "main \"v2\".cpp");
    }
}

TEST_F(AddInTest, CommandsThatCannotGoOnSayWhyAndStartNothing)
{
    Connect();
    ide.ClearActiveDocument();
    // The commands here return S_OK although they cannot go on: the failure is told to the user,
    // not to the IDE.
    EXPECT_EQ(Exec(kFile), S_OK);
    ide.SetActiveDocument(Wide(document), L"");
    ide.SetFullNameFails(true);
    EXPECT_EQ(Exec(kFolder), S_OK);
    ide.SetFullNameFails(false);
    user.files = {L""}; // the user cancels the choice
    EXPECT_EQ(Exec(kFile), S_OK);
    // Three commands, three entries: a cancelled choice is not followed by an error message.
    EXPECT_EQ(user.asked, (std::vector<std::string>{"Error: Failed to get the active file",
                                                     "Error: Failed to get the active file full name",
                                                     "file dialog"}));

    // A bare unquoted program is not a command.
    StoreTemplates(L"Dyvex", L"", L"");
    host.Disconnect();
    host.Connect(ide);
    user.files = {Wide(other)};
    EXPECT_EQ(Exec(kFile), S_OK);
    // This covers the earlier commands of the test too, since a launch by one of them would have
    // been recorded before the barrier.
    EXPECT_EQ(NextLaunchAfter(), std::vector<std::string>{"barrier"});
}

TEST_F(AddInTest, AnEmptyTemplateOffersTheOptions)
{
    StoreTemplates(L"", L"", L"");
    Connect();
    ide.SetActiveDocument(Wide(document), L"");
    // No to the file command ends it there; Yes to the folder command opens the options. With no
    // dialog callback set, that dialog is cancelled at once.
    user.messageAnswers = {IDNO, IDYES};
    EXPECT_EQ(Exec(kFile), S_OK);
    EXPECT_EQ(Exec(kFolder), S_OK);
    EXPECT_EQ(user.asked, (std::vector<std::string>{
                              "Error: Failed to get external comparison application, do you want to configure? ",
                              "Error: Failed to get external comparison application, do you want to configure? ",
                              "dialog Options"}));
}

TEST_F(AddInTest, CompareFolderPassesTheDocumentsFolder)
{
    Connect();
    const std::string chosen = TestBin() + "/-chosen folder";
    MakeFolder(chosen);
    ide.SetActiveDocument(Wide(document), L"");
    user.folders = {Wide(chosen)};
    EXPECT_EQ(Exec(kFolder), S_OK);
    // Nothing is stored here, so the default template is used. The first path is the document's
    // folder without a trailing slash.
    EXPECT_EQ(TakeRecordedArguments(TestBin()), (std::vector<std::string>{"/H", documentFolder, chosen}));
    EXPECT_EQ(Utf8(user.lastFolder.title), "Select a Folder:");

    // A document named without a folder: the browser starts at its default place and the
    // first folder is empty.
    ide.SetActiveDocument(L"untitled.cpp", L"");
    user.folders = {Wide(chosen)};
    EXPECT_EQ(Exec(kFolder), S_OK);
    // The empty folder keeps its place as an argument of its own; if it were dropped, the chosen
    // folder would arrive as the first path.
    EXPECT_EQ(TakeRecordedArguments(TestBin()), (std::vector<std::string>{"/H", "", chosen}));
}

TEST_F(AddInTest, CompareClipboardPutsTheSelectionThereAndStartsWithC)
{
    Connect();
    ide.SetActiveDocument(Wide(document), L"int x = 1;\nint y = 2;");
    EXPECT_EQ(Exec(kClipboard), S_OK);
    // The selection travels through the clipboard, line break included, and does not appear on the
    // command line.
    EXPECT_EQ(TakeRecordedArguments(TestBin()), std::vector<std::string>{"/C"});
    EXPECT_EQ(Utf8(ClipboardText()), "int x = 1;\nint y = 2;");

    // Run with an empty selection, it still empties the clipboard and starts.
    ide.SetActiveDocument(Wide(document), L"");
    // QueryStatus reports this command as disabled without a selection, but Exec does not depend
    // on that.
    EXPECT_EQ(Exec(kClipboard), S_OK);
    EXPECT_EQ(TakeRecordedArguments(TestBin()), std::vector<std::string>{"/C"});
    // The first run left its text there, so an empty clipboard shows that the second run replaced
    // it.
    EXPECT_TRUE(ClipboardText().IsEmpty());
}

TEST_F(AddInTest, ExecActsOnlyOnItsOwnCommandsWithTheDefaultOption)
{
    Connect();
    // Starts as true, so the check fails unless the call sets it to false.
    bool handled = true;
    EXPECT_EQ(host.Exec(L"Other.Command", handled), S_OK);
    EXPECT_FALSE(handled);
    handled = true;
    EXPECT_EQ(host.Exec(kFile, handled, vsCommandExecOptionPromptUser), S_OK);
    EXPECT_FALSE(handled);
    // Had CompareFile run, it would have shown an error or a file dialog, and either would be
    // listed here.
    EXPECT_TRUE(user.asked.empty());
}

TEST_F(AddInTest, OptionsDialogDefaultsStoreOnOkAndCancelRestores)
{
    StoreTemplates(L"\"/old\" /H %1 %2", L"\"/old\" /H %1 %2", L"\"/old\" /C");
    Connect();
    // Changed after connecting: the defaults button must use the program path as it is when
    // clicked.
    SetApp(L"/opt/my dyvex/Dyvex");
    user.dialog = [&](HWND dialog) {
        // Controls 206, 207 and 210 hold the file, folder and clipboard templates. Button 205
        // fills all three with the defaults, and 211 shows the help text.
        EXPECT_EQ(Utf8(ItemText(dialog, 206)), "\"/old\" /H %1 %2");
        EXPECT_NE(Utf8(ItemText(dialog, 211)).find("Brantel can compare files or folders"), std::string::npos);
        Click(dialog, 205);
        EXPECT_EQ(Utf8(ItemText(dialog, 206)), "\"/opt/my dyvex/Dyvex\" /H %1 %2");
        EXPECT_EQ(Utf8(ItemText(dialog, 207)), "\"/opt/my dyvex/Dyvex\" /H %1 %2");
        EXPECT_EQ(Utf8(ItemText(dialog, 210)), "\"/opt/my dyvex/Dyvex\" /C");
        return IDCANCEL;
    };
    EXPECT_EQ(Exec(kOptions), S_OK);
    CommandTemplates stored;
    LoadTemplates(stored);
    // The dialog had already shown the new defaults, so finding the old template means Cancel
    // stored none of them.
    EXPECT_EQ(Utf8(stored.file), "\"/old\" /H %1 %2");

    // Cleared and confirmed: stored empty, and the command then asks to configure.
    user.dialog = [&](HWND dialog) {
        Click(dialog, 205);
        // Clearing one field after loading the defaults shows that each template is stored on its
        // own: file ends up empty while folder keeps its default.
        SetItemText(dialog, 206, L"");
        return IDOK;
    };
    EXPECT_EQ(Exec(kOptions), S_OK);
    LoadTemplates(stored);
    EXPECT_TRUE(stored.file.IsEmpty());
    EXPECT_EQ(Utf8(stored.folder), "\"/opt/my dyvex/Dyvex\" /H %1 %2");
    ide.SetActiveDocument(Wide(document), L"");
    user.asked.clear();
    user.messageAnswers = {IDNO};
    EXPECT_EQ(Exec(kFile), S_OK);
    // A single entry, the question answered with No. An empty template that fell back to its
    // default would have opened the file dialog instead.
    EXPECT_EQ(user.asked.size(), 1u);
}

TEST_F(AddInTest, TheProgramButtonReplacesOnlyTheFirstToken)
{
    Connect();
    const struct {
        const char* name;
        const wchar_t* before;
        const char* after;
    } cases[] = {
        {"quoted program", L"\"/usr/bin/old tool\" /H %1 %2", "\"/opt/new/Dyvex\" /H %1 %2"},
        {"leading blanks", L"   /usr/bin/old /H %1 %2", "\"/opt/new/Dyvex\" /H %1 %2"},
        // The first blank ends an unquoted program, so the rest of its path stays.
        {"blanks without quotes", L"/opt/my tools/old /C", "\"/opt/new/Dyvex\" tools/old /C"},
        {"program alone", L"\"/usr/bin/old\"", "\"/opt/new/Dyvex\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each click on the program button takes one file from the queue, so it is filled again
        // for each case.
        user.files = {L"/opt/new/Dyvex"};
        user.dialog = [&](HWND dialog) {
            SetItemText(dialog, 210, c.before);
            // Opens the file dialog from inside the options dialog and puts the chosen program,
            // quoted, in place of the first token of the clipboard template. For "   /usr/bin/old
            // /H %1 %2" the leading blanks go too and " /H %1 %2" is kept.
            Click(dialog, 213);
            EXPECT_EQ(Utf8(ItemText(dialog, 210)), c.after);
            return IDOK;
        };
        EXPECT_EQ(Exec(kOptions), S_OK);
        CommandTemplates stored;
        LoadTemplates(stored);
        EXPECT_EQ(Utf8(stored.clipboard), c.after);
    }
}

TEST_F(AddInTest, DefaultToDyvexWithoutTheProgramOffersTheDownload)
{
    // Removed before connecting, so there is no program path from which defaults could be built.
    SetApp(L"");
    Connect();
    // The fake opener gets a folder of its own, so its record is kept apart from that of the fake
    // Dyvex.
    const std::string opener = TestBin() + "/opener";
    MakeFolder(opener);
    PlantFakeProgram(opener, "xdg-open");
    // The xdg-open found on PATH is this small script, which hands its arguments unchanged to the
    // recording fake in the other folder.
    WriteFile(TestBin() + "/xdg-open", "#!/bin/sh\nexec \"" + opener + "/xdg-open\" \"$@\"\n", 0755);
    user.messageAnswers = {IDNO, IDYES};
    user.dialog = [&](HWND dialog) {
        // The first click is answered with No and the second with Yes, so the question appears
        // twice but one page is opened.
        Click(dialog, 205);
        Click(dialog, 205);
        return IDCANCEL;
    };
    EXPECT_EQ(Exec(kOptions), S_OK);
    const std::string question = "Default to Dyvex: Failed to find Dyvex on your computer, do you want to download it?";
    EXPECT_EQ(user.asked, (std::vector<std::string>{"dialog Options", question, question}));
    EXPECT_EQ(TakeRecordedArguments(opener), std::vector<std::string>{"https://www.ostrel.example/dyvex/download"});

    user.dialog = [&](HWND dialog) {
        // Button 212 opens the web site directly, without going through the download question.
        Click(dialog, 212);
        return IDCANCEL;
    };
    EXPECT_EQ(Exec(kOptions), S_OK);
    EXPECT_EQ(TakeRecordedArguments(opener), std::vector<std::string>{"https://www.ostrel.example"});
}

} // namespace
