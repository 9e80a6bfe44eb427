// Keyboard shortcuts: every menu command with its menu path and key, the built-in
// default keys, the keys read from the options file, and the key texts stored there
// ("Shift + Ctrl + O").
#pragma once
#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"
#include "settings/OwnedList.h"

// Accelerator flags (the ACCEL record's fVirt).
constexpr WORD SHORTCUT_FVIRTKEY = 0x01;
constexpr WORD SHORTCUT_FNOINVERT = 0x02;
constexpr WORD SHORTCUT_FSHIFT = 0x04;
constexpr WORD SHORTCUT_FCONTROL = 0x08;
constexpr WORD SHORTCUT_FALT = 0x10;

struct TShortcutEntry {
    int frameKind = 0;   // 0 main frame, 1 start page, 2 folder compare, 3 file compare
    CString menuPath;    // "File -> Start"; empty for commands in no menu
    WORD modifiers = 0;  // accelerator flags; 0 without a key
    WORD key = 0;        // virtual-key code; 0 for no shortcut
    int commandId = 0;

    void ParseKeyText(LPCWSTR text);
    CString FormatKeyText() const;
};

using CShortcutList = COwnedPtrList<TShortcutEntry>;

WORD KeyNameToVirtualKey(const CString& name);
CString VirtualKeyToName(WORD key);
WORD ModifierNameToFlag(const CString& name);
// "&&" becomes a space, every other "&" goes, and the text is cut before its first tab.
CString CleanMenuText(const CString& text);

// One row of the built-in shortcut table.
struct TDefaultShortcut {
    int frameKind;
    int commandId;
    const wchar_t* keyText;
};
// The 45 built-in rows, in table order (they are applied from the last to the first).
const TDefaultShortcut* GetDefaultShortcuts(int& count);

class CShortcutManager {
public:
    CShortcutManager() = default;
    CShortcutManager(const CShortcutManager&) = delete;
    CShortcutManager& operator=(const CShortcutManager&) = delete;

    // The first entry of the list with that command id, or null.
    static TShortcutEntry* FindByCommand(const CShortcutList& list, int commandId);

    // Appends a command found in a menu unless the list holds it already; a command
    // keeps the path and frame kind of the first menu that holds it.
    void AddCommand(int frameKind, const CString& menuPath, int commandId);
    void ApplyDefaults();
    void ApplyPending();
    // The accelerators of one frame kind, in command-list order; the first of two
    // entries with the same key wins, as the system's lookup takes the first match.
    std::vector<ACCEL> CollectAccelerators(int frameKind) const;

    // Rebuilds the command list from the main frame's menu and the templates' shared
    // menus, gives the defaults and the keys of the options file, and rebuilds the
    // accelerator tables. Called once at start-up, after the main frame exists.
    void BuildCommandList();
    // The four tables from the command list: frame kind 0 into the main frame, 1 to 3
    // into the start page's, folder compare's and file compare's templates.
    void RebuildAccelerators();
    void AddMenuCommands(HMENU menu, CShortcutList& list, const CString& prefix, int frameKind);
    // Destroys the table held there and builds the one of the frame kind; the handle
    // stays null when no entry of that kind has a key. The keys of the accelerator
    // resource baseKeys (a window's own keys, which its menus show) follow the command
    // list's, so a key the command list gives to another command takes precedence.
    void BuildAccelTable(HACCEL& table, int frameKind, UINT baseKeys = 0) const;

    void ClearCommands()
    {
        m_CommandList.DeleteAll();
        m_DefaultList.DeleteAll();
    }

    CShortcutList m_CommandList;
    CShortcutList m_DefaultList;
    CShortcutList m_PendingList;
    int m_bLoadedFromFile = 0;
};
