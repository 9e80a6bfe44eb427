#include <gtest/gtest.h>

#include "settings/Shortcut.h"

namespace {

struct KeyCase {
    const wchar_t* text;
    WORD modifiers;
    WORD key;
    const wchar_t* written;
};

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
    EXPECT_EQ(VirtualKeyToName(92), CString(L"Win"));
    EXPECT_EQ(VirtualKeyToName(200), CString());
    EXPECT_EQ(KeyNameToVirtualKey(L"+"), 187);
    EXPECT_EQ(KeyNameToVirtualKey(L"?"), 191);
}

TEST(Shortcut, CleanMenuText)
{
    EXPECT_EQ(CleanMenuText(L"&File"), CString(L"File"));
    EXPECT_EQ(CleanMenuText(L"Save && &Close\tCtrl+S"), CString(L"Save   Close"));
}

TEST(Shortcut, DefaultsFromLastRowToFirstAndMenuCommandsWin)
{
    int count = 0;
    GetDefaultShortcuts(count);
    EXPECT_EQ(count, 45);

    CShortcutManager m;
    m.AddCommand(0, L"File -> Start", 32774);
    m.AddCommand(0, L"View -> Show Margin", 32930);
    m.AddCommand(2, L"Edit -> Delete", 32793);
    m.AddCommand(0, L"Duplicate", 32774);
    m.ApplyDefaults();
    // Three menu commands plus the default rows of commands in no menu; the two rows of
    // 32991 and of 32793 give one entry each.
    EXPECT_EQ(m.m_CommandList.GetCount(), 3 + 40);
    EXPECT_EQ(m.m_DefaultList.GetCount(), 5); // row 9 finds the entry row 13 made
    TShortcutEntry* del = CShortcutManager::FindByCommand(m.m_CommandList, 32793);
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->frameKind, 2);
    EXPECT_EQ(del->key, 46);

    std::vector<TAccelRecord> main = m.CollectAccelerators(0);
    // F6 and Ctrl+O occur twice; the menu command comes first, so it fires.
    int firstF6 = -1, firstCtrlO = -1;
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

TEST(Shortcut, PendingKeysOverTheDefaults)
{
    CShortcutManager m;
    m.AddCommand(0, L"File -> Start", 32774);
    m.ApplyDefaults();
    auto* pending = new TShortcutEntry;
    pending->commandId = 32774;
    pending->ParseKeyText(L"Alt + S");
    m.m_PendingList.AddTail(pending);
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
