// Accelerator tables: the keys that give commands. A table is an ordered list of ACCEL
// entries held behind an HACCEL; the options file stores the keys as the virtual-key
// codes of VirtualKeys.h and the flags with their Windows values.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

// The accelerator resource lpTableName (MAKEINTRESOURCE(id)) of hInstance, as a new table.
HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
// Copies at most cAccelEntries entries and returns how many it copied; with a null
// target it returns the table's length.
int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
BOOL DestroyAcceleratorTable(HACCEL hAccel);

namespace dyvex {

// Whether a key (VK_SHIFT, VK_CONTROL, VK_MENU) is held down now.
using KeyDownQuery = bool (*)(int virtualKey);
// The query MatchAccelerator uses when its caller passes none; platform/ui installs
// the live keyboard state. Without one no modifier is down.
void SetKeyStateProvider(KeyDownQuery query);

// The command an accelerator table gives for a message, in table order (the first
// match wins):
//  - FVIRTKEY entries match WM_KEYDOWN and WM_SYSKEYDOWN of their key when Shift, Ctrl
//    and Alt are held exactly as FSHIFT, FCONTROL and FALT say (Alt also counts as held
//    when the message's context bit, bit 29 of lParam, is set);
//  - other entries match the character codes of WM_CHAR (without FALT) and WM_SYSCHAR
//    (with FALT).
bool MatchAccelerator(HACCEL table, const MSG& msg, WORD* cmd, KeyDownQuery query = nullptr);

// The entries of a table (empty for an invalid handle).
std::vector<ACCEL> AcceleratorEntries(HACCEL table);

} // namespace dyvex
