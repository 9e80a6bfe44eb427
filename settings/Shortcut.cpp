/*
 * Gathers the commands of the menus, gives them shortcut keys and turns the result into
 * accelerator tables. BuildCommandList drives the whole path: the menus fill the command list, the
 * default rows set keys, entries waiting in the pending list override them, and the tables are
 * then rebuilt from the list. A command id has one entry, found by id alone, and the entry's frame
 * kind decides which table it goes to. Key texts such as "Ctrl + O" are parsed into modifier flags
 * and a virtual key, and can be formatted back.
 */
#include "settings/Shortcut.h"

#include "platform/base/Accel.h"
#include "platform/base/Menu.h"
#include "platform/base/VirtualKeys.h"
#include "settings/AppServices.h"

namespace {

// Each row holds a frame kind, a command id and a key text in the form ParseKeyText reads. An id
// may occur twice, as 32991 and 32793 do; ApplyDefaults settles which row counts.
const TDefaultShortcut kDefaultShortcuts[] = {
    {0, 32774, L"Ctrl + O"},          {0, 32772, L"Ctrl + Shift + O"}, {0, 32778, L"Alt + Shift + O"},
    {0, 57665, L"Alt + F4"},          {0, 33016, L"F2"},               {0, 57636, L"Ctrl + F"},
    {0, 32825, L"F3"},                {0, 57641, L"Ctrl + H"},         {0, 32990, L"F12"},
    {0, 32991, L"F4"},                {0, 32866, L"Ctrl + L"},         {0, 32867, L"Ctrl + R"},
    {0, 32989, L"Pause"},             {0, 32991, L"F4"},               {0, 32773, L"Ctrl + N"},
    {0, 32775, L"Ctrl + P"},          {0, 33013, L"Alt + N"},          {0, 33014, L"Alt + P"},
    {0, 33018, L"F10"},               {0, 33017, L"F11"},              {0, 32930, L"F6"},
    {0, 32929, L"F7"},                {0, 32971, L"F8"},               {0, 57670, L"F1"},
    {0, 32793, L"Delete"},            {0, 32940, L"Ctrl + J"},         {0, 57634, L"Ctrl + C"},
    {0, 57637, L"Ctrl + V"},          {0, 57635, L"Ctrl + X"},         {0, 32939, L"Ctrl + G"},
    {0, 57642, L"Ctrl + A"},          {0, 57643, L"Ctrl + Z"},         {0, 57644, L"Ctrl + Y"},
    {0, 57601, L"Ctrl + O"},          {0, 57680, L"F6"},               {0, 57681, L"Shift + F6"},
    {0, 57603, L"Ctrl + S"},          {0, 33050, L"Ctrl + W"},         {0, 132, L"F5"},
    {0, 33070, L"F9"},                {0, 33069, L"Alt + F9"},         {0, 32794, L"Back"},
    {0, 33084, L"Esc"},               {2, 32793, L"Delete"},           {0, 33118, L"Ctrl + ]"},
};
// Adding or dropping a row means changing this count too, or the build stops.
static_assert(sizeof(kDefaultShortcuts) / sizeof(kDefaultShortcuts[0]) == 45);

// One row of a name table. Several names may share a key, as "Control" and "Ctrl" both give 17.
struct NamedKey {
    const wchar_t* name;
    WORD key;
};

// Names that compare without regard to case.
const NamedKey kKeyNames[] = {
    {L"Shift", 16},     {L"Control", 17},  {L"Ctrl", 17},    {L"ALT", 18},        {L"Insert", 45},
    {L"Delete", 46},    {L"Home", 36},     {L"End", 35},     {L"PageUp", 33},     {L"PageDown", 34},
    {L"Up", 38},        {L"Down", 40},     {L"Left", 37},    {L"Right", 39},      {L"ScrollLock", 145},
    {L"Esc", 27},       {L"Space", 32},    {L"Back", 8},     {L"Tab", 9},         {L"Return", 13},
    {L"Pause", 19},     {L"Win", 91},      {L"Help", 47},
};

// Punctuation, compared exactly: each key by its unshifted and its shifted character.
const NamedKey kPunctuation[] = {
    {L";", 186}, {L":", 186}, {L"/", 191}, {L"?", 191}, {L"~", 192}, {L"`", 192}, {L"[", 219},
    {L"{", 219}, {L"\\", 220}, {L"|", 220}, {L"]", 221}, {L"}", 221}, {L"'", 222}, {L"\"", 222},
    {L"+", 187}, {L"=", 187}, {L"-", 189}, {L"_", 189}, {L",", 188}, {L"<", 188}, {L".", 190},
    {L">", 190},
};

// "F1" to "F24" in either case, the number written without leading zeros; 0 for any
// other name. Read off the characters: every key text of the options file meets this
// test, and formatting the 24 names to compare with each would cost more than the rest
// of reading the file.
WORD FunctionKeyOf(const CString& name)
{
    const int length = name.GetLength();
    // The length is checked before name[1] is read. A first digit of 1 to 9 shuts out "F0" and
    // "F05".
    if ((length != 2 && length != 3) || (name[0] != L'F' && name[0] != L'f') || name[1] < L'1' || name[1] > L'9')
        return 0;
    int number = name[1] - L'0';
    if (length == 3) {
        if (name[2] < L'0' || name[2] > L'9')
            return 0;
        number = number * 10 + (name[2] - L'0');
    }
    // F1 is key 112, so "F5" gives 111 + 5 = 116 and "F24" gives 135; "F25" gives 0.
    return number <= 24 ? static_cast<WORD>(111 + number) : 0;
}

} // namespace

const TDefaultShortcut* GetDefaultShortcuts(int& count)
{
    count = static_cast<int>(sizeof(kDefaultShortcuts) / sizeof(kDefaultShortcuts[0]));
    return kDefaultShortcuts;
}

// Tries the named keys, then the function keys, then punctuation, then single letters and digits;
// 0 means the name is unknown. A lone "F" is too short for a function key and so ends up as the
// letter.
WORD KeyNameToVirtualKey(const CString& name)
{
    for (const NamedKey& k : kKeyNames)
        if (name.CompareNoCase(k.name) == 0)
            return k.key;
    if (const WORD function = FunctionKeyOf(name))
        return function;
    for (const NamedKey& k : kPunctuation)
        if (name == k.name)
            return k.key;
    if (name.GetLength() == 1) {
        wchar_t ch = name[0];
        // Virtual keys of letters and digits equal their upper-case character codes, so "o" and
        // "O" both give 79.
        if (ch >= L'a' && ch <= L'z')
            return static_cast<WORD>(ch - L'a' + L'A');
        if ((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9'))
            return static_cast<WORD>(ch);
    }
    return 0;
}

// The way back from KeyNameToVirtualKey, with one fixed name per key: ":" is read as 186 but
// written as ";". A key without a name gives an empty text.
CString VirtualKeyToName(WORD key)
{
    switch (key) {
    case 8: return L"Back";
    case 9: return L"Tab";
    case 13: return L"Return";
    case 16: return L"Shift";
    case 17: return L"Ctrl";
    case 18: return L"Alt";
    case 19: return L"Pause";
    case 27: return L"Esc";
    case 32: return L"Space";
    case 33: return L"PageUp";
    case 34: return L"PageDown";
    case 35: return L"End";
    case 36: return L"Home";
    case 37: return L"Left";
    case 38: return L"Up";
    case 39: return L"Right";
    case 40: return L"Down";
    case 45: return L"Insert";
    case 46: return L"Delete";
    case 47: return L"Help";
    // Both Windows keys share a name, and reading "Win" gives 91, so 92 does not survive being
    // written and read again.
    case 91:
    case 92: return L"Win";
    case 145: return L"ScrollLock";
    case 186: return L";";
    case 187: return L"=";
    case 188: return L",";
    case 189: return L"-";
    case 190: return L".";
    case 191: return L"/";
    case 192: return L"`";
    case 219: return L"[";
    case 220: return L"\\";
    case 221: return L"]";
    case 222: return L"'";
    default: break;
    }
    CString text;
    if (key >= 48 && key <= 57)
        text.Format(L"%d", key - 48);
    else if (key >= 65 && key <= 90)
        text.Format(L"%c", static_cast<wchar_t>(key));
    else if (key >= 112 && key <= 135)
        text.Format(L"F%d", key - 111);
    return text;
}

// 0 tells ParseKeyText that the word is no modifier and must be looked up as a key. "Win" has no
// flag here, so it counts as a key.
WORD ModifierNameToFlag(const CString& name)
{
    if (name.CompareNoCase(L"Shift") == 0)
        return SHORTCUT_FSHIFT;
    if (name.CompareNoCase(L"Control") == 0 || name.CompareNoCase(L"Ctrl") == 0)
        return SHORTCUT_FCONTROL;
    if (name.CompareNoCase(L"ALT") == 0)
        return SHORTCUT_FALT;
    return 0;
}

CString CleanMenuText(const CString& text)
{
    CString clean = text;
    // Doubled ampersands must go before the single ones, or "A&&B" would close up to "AB". As it
    // is, "A&&&B" becomes "A &B" and then "A B".
    clean.Replace(L"&&", L" ");
    clean.Remove(L'&');
    // What follows the tab in a menu text is the shortcut shown beside it, which is no part of the
    // command's name.
    int tab = clean.Find(L'\t');
    if (tab >= 0)
        clean.Truncate(tab);
    return clean;
}

// Replaces both fields, so null or empty text clears the shortcut. "Ctrl + Shift + O" sets the
// control and shift flags and key 79. When several parts are no modifiers the last one decides,
// and an unknown name there resets the key to 0.
void TShortcutEntry::ParseKeyText(LPCWSTR text)
{
    modifiers = 0;
    key = 0;
    if (!text || !*text)
        return;
    CString all = text;
    int start = 0;
    // After the last part start is set past the length, which ends the loop. A text ending in "+"
    // gets one more round with an empty part, which is skipped.
    while (start <= all.GetLength()) {
        int plus = all.Find(L'+', start);
        CString part = plus < 0 ? all.Mid(start) : all.Mid(start, plus - start);
        start = plus < 0 ? all.GetLength() + 1 : plus + 1;
        part.Trim();
        if (part.IsEmpty())
            continue;
        // Modifiers are tried first because KeyNameToVirtualKey knows "Shift", "Ctrl" and "Alt"
        // too and would return them as keys. Since "+" separates the parts, that key has to be
        // written as "=".
        WORD flag = ModifierNameToFlag(part);
        if (flag)
            modifiers |= flag;
        else
            key = KeyNameToVirtualKey(part);
    }
    // Modifiers alone make no shortcut: "Ctrl + Shift" leaves both fields 0.
    if (key)
        modifiers |= SHORTCUT_FVIRTKEY | SHORTCUT_FNOINVERT;
    else
        modifiers = 0;
}

// Modifiers come out in a fixed order whatever order was parsed, so "Ctrl + Shift + O" is written
// "Shift + Ctrl + O". ParseKeyText reads either form to the same values.
CString TShortcutEntry::FormatKeyText() const
{
    CString text;
    auto append = [&](const CString& word) {
        if (!text.IsEmpty())
            text += L" + ";
        text += word;
    };
    if (modifiers & SHORTCUT_FSHIFT)
        append(L"Shift");
    if (modifiers & SHORTCUT_FCONTROL)
        append(L"Ctrl");
    if (modifiers & SHORTCUT_FALT)
        append(L"Alt");
    if (key)
        append(VirtualKeyToName(key));
    return text;
}

// The frame kind is not compared. The returned entry still belongs to the list and must not be
// deleted by the caller; null when the command is not there.
TShortcutEntry* CShortcutManager::FindByCommand(const CShortcutList& list, int commandId)
{
    POSITION pos = list.FindIf([&](TShortcutEntry* e) { return e->commandId == commandId; });
    return pos ? list.GetAt(pos) : nullptr;
}

// A command already listed keeps its entry, path and frame kind. The list owns the new entry, and
// the accelerator tables are not touched.
void CShortcutManager::AddCommand(int frameKind, const CString& menuPath, int commandId)
{
    if (FindByCommand(m_CommandList, commandId))
        return;
    auto* entry = new TShortcutEntry;
    entry->frameKind = frameKind;
    entry->menuPath = menuPath;
    entry->commandId = commandId;
    m_CommandList.AddTail(entry);
}

void CShortcutManager::ApplyDefaults()
{
    int count = 0;
    const TDefaultShortcut* rows = GetDefaultShortcuts(count);
    // Going from last to first lets the row listed first set the keys last, so it wins when a
    // command has two rows.
    for (int i = count - 1; i >= 0; --i) {
        const TDefaultShortcut& row = rows[i];
        if (TShortcutEntry* entry = FindByCommand(m_CommandList, row.commandId)) {
            entry->ParseKeyText(row.keyText);
            // The copy records the default keys apart from the entry, whose own keys ApplyPending
            // may change afterwards.
            auto* copy = new TShortcutEntry;
            copy->frameKind = entry->frameKind;
            copy->commandId = entry->commandId;
            copy->modifiers = entry->modifiers;
            copy->key = entry->key;
            m_DefaultList.AddTail(copy);
        } else {
            // A command found in no menu still gets an entry, without a menu path, so that its
            // shortcut reaches the accelerator table.
            auto* entry2 = new TShortcutEntry;
            entry2->frameKind = row.frameKind;
            entry2->commandId = row.commandId;
            entry2->ParseKeyText(row.keyText);
            m_CommandList.AddTail(entry2);
        }
    }
}

// Only the keys are taken over; path and frame kind stay as the menus gave them. A pending key of
// 0 removes the default shortcut, and a pending entry whose command is not listed is dropped.
void CShortcutManager::ApplyPending()
{
    for (POSITION pos = m_PendingList.GetHeadPosition(); pos;) {
        TShortcutEntry* pending = m_PendingList.GetNext(pos);
        if (TShortcutEntry* entry = FindByCommand(m_CommandList, pending->commandId)) {
            entry->modifiers = pending->modifiers;
            entry->key = pending->key;
        }
    }
    m_PendingList.DeleteAll();
}

std::vector<ACCEL> CShortcutManager::CollectAccelerators(int frameKind) const
{
    std::vector<ACCEL> table;
    for (POSITION pos = m_CommandList.GetHeadPosition(); pos;) {
        const TShortcutEntry* e = m_CommandList.GetNext(pos);
        // An accelerator holds its flags in one byte and its command in 16 bits, hence the mask
        // and the casts. Entries without a key stay in the command list but get no accelerator.
        if (e->key && e->frameKind == frameKind)
            table.push_back({static_cast<BYTE>(e->modifiers & 0xFF), e->key, static_cast<WORD>(e->commandId)});
    }
    return table;
}

// Walks a menu and its submenus, building paths such as "File -> Open" from the prefix. The first
// entry of a command id stays; later ones are passed over.
void CShortcutManager::AddMenuCommands(HMENU menu, CShortcutList& list, const CString& prefix, int frameKind)
{
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // An item that opens a submenu has no command id and yields -1. It gets no entry itself,
        // so the check below does not stop the next submenu from being entered.
        int id = static_cast<int>(GetMenuItemID(menu, i));
        if (FindByCommand(list, id))
            continue;
        wchar_t buffer[1024] = {};
        if (GetMenuStringW(menu, static_cast<UINT>(i), buffer, 1024, MF_BYPOSITION) <= 0)
            continue; // a separator
        CString text = CleanMenuText(buffer);
        text.Trim();
        if (HMENU sub = GetSubMenu(menu, i)) {
            // Commands inside submenus always belong to the main frame.
            AddMenuCommands(sub, list, prefix + text + L" -> ", 0);
            continue;
        }
        auto* entry = new TShortcutEntry;
        entry->frameKind = frameKind;
        entry->menuPath = prefix + text;
        entry->commandId = id;
        list.AddTail(entry);
    }
}

void CShortcutManager::BuildCommandList()
{
    ClearCommands();
    // The main menu is read first: a command that also stands in a template's menu then keeps
    // frame kind 0.
    if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
        if (HMENU menu = frame->GetAccelOwnerMenu())
            AddMenuCommands(menu, m_CommandList, CString(), 0);
    if (dyvex::IAppServices* app = dyvex::GetAppServices()) {
        CArray<dyvex::TemplateInfo> templates = app->GetTemplates();
        for (INT_PTR i = 0; i < templates.GetSize(); ++i)
            if (templates[i].sharedMenu)
                AddMenuCommands(templates[i].sharedMenu, m_CommandList, CString(), templates[i].kind);
    }
    // The defaults need the menu entries in place, or they would add entries without a path that
    // the menus could no longer replace. Pending keys must follow the defaults, which would
    // otherwise overwrite them.
    ApplyDefaults();
    if (m_bLoadedFromFile)
        ApplyPending();
    RebuildAccelerators();
}

// Replaces the handle in the caller's variable and destroys the old table, so no other copy of
// that handle may stay in use. With no entries the variable is left null.
void CShortcutManager::BuildAccelTable(HACCEL& table, int frameKind, UINT baseKeys) const
{
    if (table)
        DestroyAcceleratorTable(table);
    table = nullptr;
    std::vector<ACCEL> entries = CollectAccelerators(frameKind);
    // A baseKeys of 0 means no resource table. Otherwise its entries are copied behind the ones
    // from the command list, after which the loaded table can go.
    if (baseKeys != 0) {
        if (HACCEL base = LoadAcceleratorsW(nullptr, MAKEINTRESOURCEW(baseKeys))) {
            for (const ACCEL& own : dyvex::AcceleratorEntries(base))
                entries.push_back(own);
            DestroyAcceleratorTable(base);
        }
    }
    if (!entries.empty())
        table = CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

// Changed keys in the command list take effect only once this has run. Frame kind 0 goes to the
// main frame's table, kinds 1 to 3 to those of the templates.
void CShortcutManager::RebuildAccelerators()
{
    if (dyvex::IMainFrameServices* frame = dyvex::GetMainFrame())
        BuildAccelTable(frame->MainAccelTable(), 0);
    if (dyvex::IAppServices* app = dyvex::GetAppServices()) {
        CArray<dyvex::TemplateInfo> templates = app->GetTemplates();
        for (INT_PTR i = 0; i < templates.GetSize(); ++i) {
            const dyvex::TemplateInfo& t = templates[i];
            // The array is local, but accelTable points to the place where the handle is kept, so
            // the new table is stored there.
            if (t.kind >= 1 && t.kind <= 3 && t.accelTable)
                BuildAccelTable(*t.accelTable, t.kind, t.keysResource);
        }
    }
}
