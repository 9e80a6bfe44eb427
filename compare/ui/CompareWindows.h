// The compare windows' part in the program: their document, frame and view classes
// given to the application before it starts.
#pragma once

#include <vector>

#include "platform/base/Accel.h"
#include "platform/base/Menu.h"

void RegisterCompareWindows();

class CVxMDIChildWndEx;
class CWnd;
// The report dialog of a file-compare tab: what the main window's "Report Unified Diff
// for This Tab" opens. Nothing for another kind of tab.
void RunFileReportDialog(CVxMDIChildWndEx* fileCompare, CWnd* owner);
// The menu and keys of a file-compare tab (resource IDR_FILECOMPARE), kept in the
// program by this call.
// The compare-mode boxes of a toolbar command show entry 1 (code-oriented) or 0; a box
// the user is in is left alone.
void ShowCompareModeInToolbar(UINT command, bool codeOriented);

void LinkCompareWindowResources();

// What the menus and keys of every compare tab share: the editing keys, saving and the
// block steps, and the Help menu.
std::vector<ACCEL> CompareTabKeys();
dyvex::MenuTemplateItem CompareTabHelpMenu();
// A tab's File menu: Start and the new file compare, the tab's own save entries, then
// closing the tab and the program.
dyvex::MenuTemplateItem CompareTabFileMenu(std::vector<dyvex::MenuTemplateItem> own);
// A tab's Edit menu: the clipboard and undo entries, then the tab's own.
dyvex::MenuTemplateItem CompareTabEditMenu(std::vector<dyvex::MenuTemplateItem> own);
// A tab's View menu: layout, white space, overview bar, numbers, margin and syntax
// colours, then the tab's own.
dyvex::MenuTemplateItem CompareTabViewMenu(std::vector<dyvex::MenuTemplateItem> own = {});
