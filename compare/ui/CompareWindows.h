// The compare windows' part in the program: their document, frame and view classes
// given to the application before it starts.
#pragma once

#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/Menu.h"

void RegisterCompareWindows();
// The menu and keys of a file-compare tab (resource IDR_FILECOMPARE), kept in the
// program by this call.
void LinkCompareWindowResources();

// What the menus and keys of every compare tab share: the editing keys, saving and the
// block steps, and the Help menu.
std::vector<ACCEL> CompareTabKeys();
dyvex::MenuTemplateItem CompareTabHelpMenu();
