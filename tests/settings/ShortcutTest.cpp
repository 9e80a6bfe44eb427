/*
 * Turns key texts into modifier bits and key codes and back, and follows a command list from its
 * sources to the accelerator tables. Commands come from AddCommand or from the menus, default keys
 * are laid over them, and pending keys replace those defaults. The accelerators are collected from
 * the finished list, whose order decides which command a key used twice will fire. The menu test
 * registers a fake frame and a fake application first, since the manager reaches menus and table
 * handles through them, and unregisters them before they go out of scope.
 */
#include <gtest/gtest.h>

#include "settings/Shortcut.h"

#include "platform/base/Accel.h"
#include "platform/base/Messages.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"

namespace {

// The modifiers are the ACCEL flag bits: 0x01 virtual key, 0x02 no invert, 0x04 Shift, 0x08 Ctrl,
// 0x10 Alt. Ctrl + Shift + O is thus 1 + 2 + 4 + 8 = 0x0F. The last field is the text written
// back, which may differ from the one read.
struct KeyCase {
    const wchar_t* text;
    WORD modifiers;
    WORD key;
    const wchar_t* written;
};

// Writing back uses a fixed order, Shift, Ctrl, Alt, whatever order was read. Of two keys the last
// one counts, so "F2 + F3" gives 114. A text with an unknown name, or with modifiers but no key,
// gives zero for both values and an empty text.
TEST(Shortcut, KeyTextsBothWays)
{
    const KeyCase cases[] = {
        {L"Ctrl + Shift + O", 0x0F, 'O', L"Shift + Ctrl + O"},
        {L"Shift+Ctrl+O", 0x0F, 'O', L"Shift + Ctrl + O"},
        {L"ctrl + a", 0x0B, 'A', L"Ctrl + A"},
        {L"Control + ALT + Delete", 0x1B, 46, L"Ctrl + Alt + Delete"},
        {L"F2 + F3", 0x03, 114, L"F3"},
        {L"Ctrl + Shift", 0, 0, L""},
        {L"Ctrl + A + Nonsense", 0, 0, L""},
        {L"Ctrl + =", 0x0B, 187, L"Ctrl + ="},
        {L"Ctrl + ]", 0x0B, 221, L"Ctrl + ]"},
        {L"Shift + F24", 0x07, 135, L"Shift + F24"},
        {L"Alt + 7", 0x13, '7', L"Alt + 7"},
        {L"Esc", 0x03, 27, L"Esc"},
        {L"Back", 0x03, 8, L"Back"},
        {L"Win", 0x03, 91, L"Win"},
        {L"Ctrl + `", 0x0B, 192, L"Ctrl + `"},
        {L"Ctrl + ~", 0x0B, 192, L"Ctrl + `"},
        {L"Help", 0x03, 47, L"Help"},
        {L"", 0, 0, L""},
    };
    for (const KeyCase& c : cases) {
        TShortcutEntry e;
        e.ParseKeyText(c.text);
        EXPECT_EQ(e.modifiers, c.modifiers) << CStringA(c.text).GetString();
        EXPECT_EQ(e.key, c.key) << CStringA(c.text).GetString();
        EXPECT_EQ(e.FormatKeyText(), CString(c.written)) << CStringA(c.text).GetString();
    }
    // Code 92 has the same name as 91, but the name parses to 91, so 92 does not survive a round
    // trip.
    EXPECT_EQ(VirtualKeyToName(92), CString(L"Win"));
    EXPECT_EQ(VirtualKeyToName(200), CString());
    // Asked by name and not through a key text, where "+" is also the separator. A shifted
    // character stands for the key it is printed on, so "+" gives the same 187 as "=".
    EXPECT_EQ(KeyNameToVirtualKey(L"+"), 187);
    EXPECT_EQ(KeyNameToVirtualKey(L"?"), 191);
}

TEST(Shortcut, FunctionKeyNames)
{
    // The code is 111 plus the number, for 1 to 24: F1 is 112 and F24 is 135. A lone "F" is the
    // letter key, 70. A leading zero, a trailing character, a number out of range or a full-width
    // F gives 0.
    const struct {
        const wchar_t* name;
        WORD key;
    } cases[] = {
        {L"F1", 112},  {L"f1", 112}, {L"F9", 120}, {L"F10", 121}, {L"f24", 135}, {L"F24", 135},
        {L"F25", 0},   {L"F0", 0},   {L"F01", 0},  {L"F", 70},     {L"F1x", 0},   {L"Fx", 0},
        {L"F100", 0},  {L" F1", 0},  {L"G1", 0},   {L"F-1", 0},   {L"F99", 0},   {L"\uFF261", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyNameToVirtualKey(c.name), c.key) << CStringA(c.name).GetString();
}

TEST(Shortcut, CleanMenuText)
{
    EXPECT_EQ(CleanMenuText(L"&File"), CString(L"File"));
    // The doubled ampersand turns into one space, which with the spaces around it makes three. A
    // single ampersand vanishes, and the text is cut at the tab.
    EXPECT_EQ(CleanMenuText(L"Save && &Close\tCtrl+S"), CString(L"Save   Close"));
}

TEST(Shortcut, DefaultsFromLastRowToFirstAndMenuCommandsWin)
{
    int count = 0;
    GetDefaultShortcuts(count);
    EXPECT_EQ(count, 45);

    CShortcutManager m;
    // The menu commands are added before the defaults, which keeps them in front of the commands
    // that stand in no menu.
    m.AddCommand(0, L"File -> Start", 32774);
    m.AddCommand(0, L"View -> Show Margin", 32930);
    m.AddCommand(2, L"Edit -> Delete", 32793);
    // A command number already in the list adds no second entry, which is why the count below
    // starts from three and not four.
    m.AddCommand(0, L"Duplicate", 32774);
    m.ApplyDefaults();
    // Three menu commands plus the default rows of commands in no menu; the two rows of
    // 32991 and of 32793 give one entry each.
    EXPECT_EQ(m.m_CommandList.GetCount(), 3 + 40);
    EXPECT_EQ(m.m_DefaultList.GetCount(), 5); // row 9 finds the entry row 13 made
    TShortcutEntry* del = CShortcutManager::FindByCommand(m.m_CommandList, 32793);
    ASSERT_NE(del, nullptr);
    // The kind given to AddCommand stays, while the key comes from the default rows.
    EXPECT_EQ(del->frameKind, 2);
    EXPECT_EQ(del->key, 46);

    std::vector<ACCEL> main = m.CollectAccelerators(0);
    // F6 and Ctrl+O occur twice; the menu command comes first, so it fires.
    int firstF6 = -1, firstCtrlO = -1;
    // Remembers just the first hit for each key, since the first matching entry of a table is the
    // one that fires.
    for (std::size_t i = 0; i < main.size(); ++i) {
        if (main[i].key == 117 && firstF6 < 0)
            firstF6 = main[i].cmd;
        if (main[i].key == 'O' && main[i].fVirt == 0x0B && firstCtrlO < 0)
            firstCtrlO = main[i].cmd;
    }
    EXPECT_EQ(firstF6, 32930);
    EXPECT_EQ(firstCtrlO, 32774);
    EXPECT_EQ(m.CollectAccelerators(2).size(), 1u);
}

TEST(Shortcut, AWindowsOwnKeysFollowTheCommandListsInItsTable)
{
    // The window's resource: Alt+Down for one command, and Delete, which the command
    // list gives to another command of that kind.
    constexpr UINT kOwnKeys = 7731;
    const dyvex::AcceleratorRegistration own(kOwnKeys, {{FVIRTKEY | FALT, VK_DOWN, 32773}, {FVIRTKEY, VK_DELETE, 40001}});
    CShortcutManager m;
    m.AddCommand(2, L"Edit -> Delete", 32793);
    m.ApplyDefaults();
    HACCEL table = nullptr;
    m.BuildAccelTable(table, 2, kOwnKeys);
    ASSERT_NE(table, nullptr);
    // Alt comes with the message (bit 29), no other key is held.
    auto commandOf = [&](UINT message, WPARAM vk, LPARAM lParam) {
        // The table is captured by reference, so the same helper tests the rebuilt table further
        // down. The command starts at 0, which therefore means that no entry matched.
        MSG msg{};
        msg.message = message;
        msg.wParam = vk;
        msg.lParam = lParam;
        WORD cmd = 0;
        dyvex::MatchAccelerator(table, msg, &cmd, [](int) { return false; });
        return cmd;
    };
    EXPECT_EQ(commandOf(WM_SYSKEYDOWN, VK_DOWN, LPARAM(1) << 29), 32773);
    EXPECT_EQ(commandOf(WM_KEYDOWN, VK_DELETE, 0), 32793) << "the command list's key comes first";
    // Without own keys the table holds the command list's alone.
    m.BuildAccelTable(table, 2);
    EXPECT_EQ(commandOf(WM_SYSKEYDOWN, VK_DOWN, LPARAM(1) << 29), 0);
    DestroyAcceleratorTable(table);
}

TEST(Shortcut, PendingKeysOverTheDefaults)
{
    CShortcutManager m;
    m.AddCommand(0, L"File -> Start", 32774);
    // Gives the command its default key first, so that the pending key has something to replace.
    m.ApplyDefaults();
    auto* pending = new TShortcutEntry;
    pending->commandId = 32774;
    pending->ParseKeyText(L"Alt + S");
    m.m_PendingList.AddTail(pending);
    // A pending key for a command the list does not hold is dropped: it makes no new entry, yet it
    // still leaves the pending list.
    auto* unknown = new TShortcutEntry;
    unknown->commandId = 4242;
    unknown->ParseKeyText(L"Alt + Q");
    m.m_PendingList.AddTail(unknown);
    m.ApplyPending();
    EXPECT_TRUE(m.m_PendingList.IsEmpty());
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, 32774)->FormatKeyText(), CString(L"Alt + S"));
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, 4242), nullptr);
}

} // namespace

#include "platform/base/Menu.h"
#include "settings/AppServices.h"

namespace {

// Supplies a menu and a place for the main table; the other overrides do nothing and are there
// because the interface demands them. MainAccelTable returns a reference, so the handle the
// manager stores can be read from the field.
struct FakeFrame : dyvex::IMainFrameServices {
    HMENU menu = nullptr;
    HACCEL accel = nullptr;
    const TLanguageRecord* FindFileType(int) override { return nullptr; }
    bool FindFileTypeByExtension(LPCWSTR, const TLanguageRecord*&) override { return false; }
    bool LoadLanguageSettings() override { return false; }
    int AddHistory2Way(LPCWSTR, LPCWSTR, int*) override { return 0; }
    int AddHistory3Way(LPCWSTR, LPCWSTR, LPCWSTR) override { return 0; }
    void RefreshFileCompareFrames() override {}
    void RefreshActiveFrame() override {}
    void RelayoutCompareFrames() override {}
    void EnableFunctionViewToolTips(bool) override {}
    CFrameWnd* GetActiveChildFrame() override { return nullptr; }
    HMENU GetAccelOwnerMenu() override { return menu; }
    HACCEL& MainAccelTable() override { return accel; }
};

// Each template carries the address of a handle field, through which the finished table comes
// back, so this object must outlive the manager's work.
struct FakeApp : dyvex::IAppServices {
    HMENU folderMenu = nullptr;
    HACCEL folderAccel = nullptr;
    HACCEL startAccel = nullptr;
    CArray<dyvex::TemplateInfo> GetTemplates() override
    {
        CArray<dyvex::TemplateInfo> list;
        // This template has no menu, and its handle is expected to stay null.
        list.Add(dyvex::TemplateInfo{1, nullptr, &startAccel});
        list.Add(dyvex::TemplateInfo{2, folderMenu, &folderAccel});
        return list;
    }
};

TEST(Shortcut, CommandListFromTheMenusAndTheirAcceleratorTables)
{
    HMENU main = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu(), folder = CreateMenu(),
          fedit = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 32774, L"&Start\tCtrl+O");
    AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(main, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    AppendMenuW(edit, MF_STRING, 33016, L"&Editable\tF2");
    AppendMenuW(main, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
    AppendMenuW(fedit, MF_STRING, 32793, L"&Delete");
    // The same command again in the second menu: the entry from the main menu, visited first, must
    // keep its path.
    AppendMenuW(fedit, MF_STRING, 33016, L"Editable again");
    AppendMenuW(folder, MF_POPUP, reinterpret_cast<UINT_PTR>(fedit), L"&Edit");
    AppendMenuW(folder, MF_STRING, 132, L"&Refresh All");

    FakeFrame frame;
    frame.menu = main;
    FakeApp app;
    app.folderMenu = folder;
    // Both must be registered before BuildCommandList, which takes the menus from them.
    dyvex::SetMainFrame(&frame);
    dyvex::SetAppServices(&app);

    CShortcutManager m;
    // Stands for a key loaded from a file. It must win over the F2 shown in the menu text.
    auto* pending = new TShortcutEntry;
    pending->commandId = 33016;
    pending->ParseKeyText(L"Ctrl + E");
    m.m_PendingList.AddTail(pending);
    m.m_bLoadedFromFile = 1;
    m.BuildCommandList();

    TShortcutEntry* start = CShortcutManager::FindByCommand(m.m_CommandList, 32774);
    ASSERT_NE(start, nullptr);
    // The path joins the cleaned texts of the menu and the item, without the ampersands and
    // without the key after the tab.
    EXPECT_EQ(start->menuPath, CString(L"File -> Start"));
    TShortcutEntry* editable = CShortcutManager::FindByCommand(m.m_CommandList, 33016);
    EXPECT_EQ(editable->menuPath, CString(L"Edit -> Editable"));
    EXPECT_EQ(editable->FormatKeyText(), CString(L"Ctrl + E"));
    TShortcutEntry* refresh = CShortcutManager::FindByCommand(m.m_CommandList, 132);
    // An item directly on the folder menu's top level takes that template's kind, 2, and its path
    // has no parent part. Delete, one level deeper in the same menu, gets kind 0.
    EXPECT_EQ(refresh->frameKind, 2);
    EXPECT_EQ(refresh->menuPath, CString(L"Refresh All"));
    EXPECT_EQ(CShortcutManager::FindByCommand(m.m_CommandList, 32793)->frameKind, 0); // inside a submenu

    ASSERT_NE(frame.accel, nullptr);
    std::vector<ACCEL> keys = dyvex::AcceleratorEntries(frame.accel);
    EXPECT_EQ(keys.front().cmd, 32774);
    ASSERT_NE(app.folderAccel, nullptr);
    // Delete does not count here, because its kind 0 keeps it out of the table for kind 2.
    EXPECT_EQ(dyvex::AcceleratorEntries(app.folderAccel).size(), 1u); // F5 for Refresh All
    EXPECT_EQ(app.startAccel, nullptr);

    // Runs with tables already in place, unlike the first build, which started from null handles.
    m.RebuildAccelerators();
    EXPECT_NE(frame.accel, nullptr);

    // The fakes are locals, so the global pointers to them are cleared before the function ends.
    dyvex::SetMainFrame(nullptr);
    dyvex::SetAppServices(nullptr);
    DestroyAcceleratorTable(frame.accel);
    DestroyAcceleratorTable(app.folderAccel);
    // Destroying a menu also destroys the popups attached to it, so two calls cover all five
    // menus.
    DestroyMenu(main);
    DestroyMenu(folder);
}

} // namespace
