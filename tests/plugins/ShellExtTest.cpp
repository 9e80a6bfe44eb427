// The file-manager extension through the shell host: registration, the menu by
// selection and remembered left path, and launches caught by a fake main program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer_ext/ShellExt.h"
#include "platform/base/Module.h"
#include "platform/base/Registry.h"
#include "platform/hosts/ShellExtHost.h"
#include "plugins/PluginTestSupport.h"

using namespace plugtest;
using dyvex::CShellExtHost;
using dyvex::ShellMenuItem;

namespace {

std::vector<std::string> Texts(const std::vector<ShellMenuItem>& items)
{
    std::vector<std::string> texts;
    for (const ShellMenuItem& item : items)
        texts.push_back(Utf8(item.text));
    return texts;
}

// Reads the store directly instead of asking the extension, so the tests check what was really
// written.
CString RememberedLeft()
{
    CString left;
    GetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, left);
    return left;
}

// The extension is installed in a folder whose name has blanks and a non-ASCII letter,
// beside a fake main program; the files to pick have the names that break command
// strings.
class ShellExtTest : public ::testing::Test {
protected:
    // The order matters: the library must be in place before its own export can register it, and
    // registered before the host can load it. Repeating this for each test also puts back a fake
    // program that an earlier test deleted.
    void SetUp() override
    {
        installed = TestBin() + "/plug ins ü";
        MakeFolder(installed);
        library = installed + "/DVXPExtShell.so";
        // The library is copied next to the fake program, because the extension is expected to
        // start the program that lies beside it.
        WriteFile(library, ReadFile(DYVEX_SHELL_EXT), 0755);
        PlantFakeProgram(installed);
        ASSERT_EQ(CallLibraryExport(library, "DllRegisterServer"), S_OK);
        ASSERT_EQ(host.Load(), S_OK);

        files = TestBin() + "/picks";
        MakeFolder(files);
        fileA = files + "/a file \"quoted\".txt";
        fileB = files + "/-leading dash ß.txt";
        // In a shell command $HOME would expand, `x` would run as a command and the apostrophe
        // would open or close a quoted string. The name arrives unchanged only if no shell parses
        // it.
        fileC = files + "/it's $HOME `x`.c";
        folderA = files + "/folder one";
        folderB = files + "/-folder ü";
        WriteFile(fileA, "a\n");
        WriteFile(fileB, "b\n");
        WriteFile(fileC, "c\n");
        MakeFolder(folderA);
        MakeFolder(folderB);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp or in the test, so neither
        // result is checked here. The host lets go of the library before its registration is
        // removed.
        host.Unload();
        CallLibraryExport(library, "DllUnregisterServer");
    }

    std::vector<std::string> Menu(const std::vector<std::string>& paths, UINT flags = CMF_NORMAL)
    {
        std::vector<CString> wide;
        for (const std::string& p : paths)
            wide.push_back(Wide(p));
        std::vector<ShellMenuItem> items;
        // EXPECT and not ASSERT, since the ASSERT macros return without a value and so do not
        // compile in a function that returns one.
        EXPECT_TRUE(SUCCEEDED(host.Menu(wide, flags, items)));
        return Texts(items);
    }

    std::string installed, library, files, fileA, fileB, fileC, folderA, folderB;
    CShellExtHost host;
};

TEST_F(ShellExtTest, MenuItemsFollowTheSelectionAndTheRememberedLeftPath)
{
    // Never created on disk, so it stands for a left path that was deleted after it had been
    // remembered.
    const std::string missing = files + "/gone.txt";
    struct Case {
        const char* name;
        std::string left;
        std::vector<std::string> selection;
        std::vector<std::string> items;
    };
    // The menu shortens a long path to "..." and its last 27 characters, 30 in all. Cutting by
    // bytes gives the same text as long as the tail is plain ASCII, and the path must be at least
    // 27 bytes long.
    const std::string abbreviatedA = "..." + fileA.substr(fileA.size() - 27);
    const std::string abbreviatedFolder = "..." + folderA.substr(folderA.size() - 27);
    const std::string abbreviatedMissing = "..." + missing.substr(missing.size() - 27);
    // One selected path pairs with the remembered one only when both are files or both are
    // folders; then the left path is shown first and the right choice second. Otherwise the single
    // item offers to select a new left path. Two selected paths of one kind need no remembered
    // path, and a mixed pair or three paths give no items.
    const Case cases[] = {
        {"three paths", "", {fileA, fileB, fileC}, {}},
        {"file and folder", "", {fileA, folderA}, {}},
        {"two files", "", {fileA, fileB}, {"Compare Selected Files"}},
        {"two folders", "", {folderA, folderB}, {"Compare Selected Folders"}},
        {"one file", "", {fileA}, {"Select as Left File"}},
        {"one folder", "", {folderA}, {"Select as Left Folder"}},
        {"file after file", fileA, {fileB}, {"Left File: " + abbreviatedA, "Select as Right File"}},
        {"folder after folder", folderA, {folderB}, {"Left Folder: " + abbreviatedFolder, "Select as Right Folder"}},
        {"folder after file", fileA, {folderA}, {"Select as Left Folder"}},
        {"file after folder", folderA, {fileA}, {"Select as Left File"}},
        {"deleted left file counts as folder", missing, {fileA}, {"Select as Left File"}},
        {"deleted left file with a folder", missing, {folderA}, {"Left Folder: " + abbreviatedMissing,
                                                               "Select as Right Folder"}},
        {"no path", "", {}, {"Dyvex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for every case, also when empty, so that the left path of the previous case does
        // not carry over.
        ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, Wide(c.left)));
        EXPECT_EQ(Menu(c.selection), c.items);
    }
}

TEST_F(ShellExtTest, FlagsThatAskForNoMenuGetNoItems)
{
    // A single file with no left path remembered gives one item, so a count of 0 can come only
    // from the flags.
    const struct {
        UINT flags;
        size_t count;
    } cases[] = {
        {CMF_NORMAL, 1}, {CMF_EXPLORE, 1}, {CMF_EXPLORE | CMF_CANRENAME, 1},
        {CMF_OPTIMIZEFORINVOKE, 0}, {CMF_DEFAULTONLY, 0}, {CMF_VERBSONLY, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Menu({fileA}, c.flags).size(), c.count);
    }
}

TEST_F(ShellExtTest, WithoutADataObjectInitializeFails)
{
    std::vector<ShellMenuItem> items;
    EXPECT_EQ(host.MenuWithoutData(CMF_NORMAL, items), E_FAIL);
    EXPECT_TRUE(items.empty());
}

TEST_F(ShellExtTest, PickingLeftThenRightStartsTheProgramBesideTheExtension)
{
    ASSERT_EQ(Menu({fileA}), std::vector<std::string>{"Select as Left File"});
    // Item 0 stores the left path. The folder menu below is only looked at and never invoked, so
    // fileA is still remembered when fileB is picked.
    EXPECT_EQ(host.Invoke(0), S_OK);
    EXPECT_EQ(Utf8(RememberedLeft()), fileA);

    // A folder does not pair with a left file.
    EXPECT_EQ(Menu({folderA}), std::vector<std::string>{"Select as Left Folder"});

    ASSERT_EQ(Menu({fileB}).size(), 2u);
    // Item 0 shows the remembered path, so the right choice is item 1. The arguments come in the
    // order left, then right, and a successful start clears the remembered path.
    EXPECT_EQ(host.Invoke(1), S_OK);
    EXPECT_EQ(TakeRecordedArguments(installed), (std::vector<std::string>{"/H", fileA, fileB}));
    EXPECT_TRUE(RememberedLeft().IsEmpty());
}

TEST_F(ShellExtTest, ChoosingTheShownLeftPathReplacesIt)
{
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, Wide(fileA)));
    ASSERT_EQ(Menu({fileC}).size(), 2u);
    // Item 0 is the line that shows fileA; choosing it makes the current selection, fileC, the new
    // left path.
    EXPECT_EQ(host.Invoke(0), S_OK);
    EXPECT_EQ(Utf8(RememberedLeft()), fileC);
}

TEST_F(ShellExtTest, TwoSelectedPathsArriveAsTwoIntactArguments)
{
    const std::vector<std::vector<std::string>> pairs = {
        {fileA, fileB}, {fileC, fileB}, {folderA, folderB}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair[0]);
        ASSERT_EQ(Menu(pair).size(), 1u);
        EXPECT_EQ(host.Invoke(0), S_OK);
        // Exactly three arguments must arrive: a name split at a blank would add more, and a lost
        // quote would change the text. Taking the record also clears it for the next pair.
        EXPECT_EQ(TakeRecordedArguments(installed), (std::vector<std::string>{"/H", pair[0], pair[1]}));
    }
}

TEST_F(ShellExtTest, AFailedStartKeepsTheRememberedLeftPath)
{
    ::unlink((installed + "/Dyvex").c_str());
    ASSERT_TRUE(SetRegistryString(HKEY_CURRENT_USER, kDyvexKey, kLeftPathValue, Wide(fileA)));
    ASSERT_EQ(Menu({fileB}).size(), 2u);
    // S_FALSE is a success code, so a check with SUCCEEDED would not tell this result from a real
    // start. The left path stays, unlike after a successful start, so the choice can be tried
    // again.
    EXPECT_EQ(host.Invoke(1), S_FALSE);
    EXPECT_EQ(Utf8(RememberedLeft()), fileA);
}

TEST_F(ShellExtTest, VerbsOnlyActWhenGivenAsOffsets)
{
    ASSERT_EQ(Menu({fileA, fileB}).size(), 1u);
    // Texts exist for offsets 0 and 1 even though this menu has a single item. An offset beyond
    // them, such as 7 here or 2 for the help text, falls back to the plain "Dyvex".
    EXPECT_EQ(Utf8(host.Verb(0)), "Dyvex: Operation1");
    EXPECT_EQ(Utf8(host.Verb(1)), "Dyvex: Operation2");
    EXPECT_EQ(Utf8(host.Verb(7)), "Dyvex");
    EXPECT_EQ(Utf8(host.HelpText(0)), "Dyvex: Do something to the selected file(s)");
    EXPECT_EQ(Utf8(host.HelpText(1)), "Dyvex: Do something else to the selected file(s)");
    EXPECT_EQ(Utf8(host.HelpText(2)), "Dyvex");
}

TEST_F(ShellExtTest, UnloadingWaitsForTheLastObject)
{
    ASSERT_EQ(Menu({fileA}).size(), 1u);
    // Checks both the result and the host's state after a menu was built. TearDown then calls
    // Unload once more on a host that is already unloaded.
    EXPECT_EQ(host.Unload(), S_OK);
    EXPECT_FALSE(host.IsLoaded());
}

// Does without the fixture, whose SetUp would register the extension before the first snapshot
// could be taken.
TEST(ShellExtRegistration, RegisterLoadUnregisterLeavesTheStoreAsBefore)
{
    const std::string folder = TestBin() + "/ext";
    MakeFolder(folder);
    const std::string library = folder + "/DVXPExtShell.so";
    WriteFile(library, ReadFile(DYVEX_SHELL_EXT), 0755);
    // Another handler shares the parent keys and must survive.
    ASSERT_TRUE(SetRegistryString(HKEY_CLASSES_ROOT, L"*\\shellex\\ContextMenuHandlers\\Other", nullptr, L"{x}"));
    // Taken after the other handler was added, so the final comparison fails both when a key of
    // the extension stays behind and when the other handler is lost.
    const std::string before = DumpRegistry(HKEY_CLASSES_ROOT);

    ASSERT_EQ(CallLibraryExport(library, "DllRegisterServer"), S_OK);
    const CString clsid = L"CLSID\\" + dyvex::GuidToString(CLSID_DyvexShellExt);
    CString value;
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(clsid, value));
    EXPECT_EQ(Utf8(value), "Dyvex");
    EXPECT_TRUE(dyvex::ReadClassesRootDefault(clsid + L"\\InProcServer32", value));
    EXPECT_EQ(Utf8(value), library);
    EXPECT_TRUE(GetRegistryString(HKEY_CLASSES_ROOT, clsid + L"\\InProcServer32", L"ThreadingModel", value));
    EXPECT_EQ(Utf8(value), "Apartment");
    // The handler is registered three times, for files of any type, for folders and for drives,
    // each entry naming the same class.
    for (const wchar_t* kind : {L"*", L"Directory", L"Drive"}) {
        EXPECT_TRUE(dyvex::ReadClassesRootDefault(CString(kind) + L"\\shellex\\ContextMenuHandlers\\Dyvex", value));
        EXPECT_EQ(value, dyvex::GuidToString(CLSID_DyvexShellExt));
    }

    {
        // The inner scope ends this host before the library is unregistered, so the host created
        // at the end starts fresh.
        CShellExtHost host;
        ASSERT_EQ(host.Load(), S_OK);
        EXPECT_EQ(Utf8(host.LibraryPath()), library);
        std::vector<ShellMenuItem> items;
        EXPECT_TRUE(SUCCEEDED(host.Menu({L"/"}, CMF_NORMAL, items)));
        EXPECT_EQ(items.size(), 1u);
        EXPECT_EQ(host.Unload(), S_OK);
    }

    ASSERT_EQ(CallLibraryExport(library, "DllUnregisterServer"), S_OK);
    EXPECT_EQ(DumpRegistry(HKEY_CLASSES_ROOT), before);
    // A second unregistration finds nothing to delete.
    EXPECT_EQ(CallLibraryExport(library, "DllUnregisterServer"), SELFREG_E_CLASS);
    CShellExtHost host;
    // The library file is still in its folder, so this result shows that the host finds the
    // extension through the registry alone.
    EXPECT_EQ(host.Load(), REGDB_E_CLASSNOTREG);
}

// Calls the exports directly, with no registration and no host, so the reference counts are
// entirely in the hands of this test.
TEST(ShellExtRegistration, TheClassFactoryAnswersOnlyForItsClass)
{
    HMODULE module = LoadLibraryW(Wide(DYVEX_SHELL_EXT));
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(GetProcAddress(module, "DllCanUnloadNow"));
    ASSERT_TRUE(get && canUnload);
    // Starts as a non-null value, so the null check below proves that the failing call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(get(IID_IUnknown, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(p, nullptr);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(get(CLSID_DyvexShellExt, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    // The factory is a live object, so the library must refuse to be unloaded while it is held.
    EXPECT_EQ(canUnload(), S_FALSE);
    IUnknown* outer = factory;
    void* object = nullptr;
    // Asks for IUnknown, the one interface COM allows with an outer object, so the refusal can
    // only be about aggregation. The next call has no outer object and fails because the object is
    // not a class factory.
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    IContextMenu* menu = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, __uuidof(IContextMenu), reinterpret_cast<void**>(&menu)), S_OK);
    IUnknown* identity1 = nullptr;
    IUnknown* identity2 = nullptr;
    IShellExtInit* init = nullptr;
    ASSERT_EQ(menu->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity1)), S_OK);
    ASSERT_EQ(menu->QueryInterface(__uuidof(IShellExtInit), reinterpret_cast<void**>(&init)), S_OK);
    ASSERT_EQ(init->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity2)), S_OK);
    // COM requires that asking for IUnknown gives the same pointer from every interface of an
    // object; callers compare these pointers to tell whether two interfaces belong to one object.
    EXPECT_EQ(identity1, identity2);
    // Four references are held on the object: one from CreateInstance and three from
    // QueryInterface. If one of them or the factory's were kept, the last canUnload would still
    // answer S_FALSE.
    identity1->Release();
    identity2->Release();
    init->Release();
    menu->Release();
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory->Release();
    EXPECT_EQ(canUnload(), S_OK);
    // Comes last because get and canUnload point into the library and must not be called after
    // this.
    FreeLibrary(module);
}

} // namespace
