// The menu and the keys of a file-compare tab. While the tab is active its menu stands
// in for the main window's, so it carries the main window's own entries as well.
#include "compare/ui/CompareWindows.h"
#include "platform/base/Accel.h"
#include "platform/base/CommandIds.h"
#include "platform/base/Resources.h"
#include "platform/base/VirtualKeys.h"
#include "res/Resource.h"

std::vector<ACCEL> CompareTabKeys()
{
    return {
        {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},     {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},
        {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},    {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
        {FVIRTKEY | FCONTROL, 'Y', ID_EDIT_REDO},     {FVIRTKEY | FCONTROL, 'A', ID_EDIT_SELECT_ALL},
        {FVIRTKEY | FCONTROL, 'S', ID_FILE_SAVE},     {FVIRTKEY | FALT, VK_UP, ID_GO_PREVIOUS_DIFF},
        {FVIRTKEY | FALT, VK_DOWN, ID_GO_NEXT_DIFF},
    };
}

dyvex::MenuTemplateItem CompareTabHelpMenu()
{
    return dyvex::MenuPopup(L"&Help", {
                                          dyvex::MenuCommand(L"Local Help", ID_HELP_LOCAL),
                                          dyvex::MenuCommand(L"&About Dyvex...", ID_APP_ABOUT),
                                      });
}

namespace {

using dyvex::MenuCommand;
using dyvex::MenuPopup;
using dyvex::MenuSeparator;

const dyvex::MenuRegistration kFileCompareMenu(
    IDR_FILECOMPARE,
    {
        MenuPopup(L"&File",
                  {
                      MenuCommand(L"&Start", ID_FILE_START),
                      MenuCommand(L"Open File Comparison View", ID_FILE_OPEN_FILE_COMPARE),
                      MenuSeparator(),
                      MenuPopup(L"Save File...",
                                {
                                    MenuCommand(L"Save Left File", ID_FILE_SAVE_LEFT),
                                    MenuCommand(L"Save Right File", ID_FILE_SAVE_RIGHT),
                                    MenuCommand(L"Save Both File", ID_FILE_SAVE_BOTH),
                                }),
                      MenuCommand(L"Sample", ID_FILE_SAMPLE),
                      MenuSeparator(),
                      MenuCommand(L"Close Active Tab", ID_FILE_CLOSE_ACTIVE_TAB),
                      MenuCommand(L"E&xit", ID_APP_EXIT),
                  }),
        MenuPopup(L"&Edit",
                  {
                      MenuCommand(L"Copy\tCtrl+C", ID_EDIT_COPY),
                      MenuCommand(L"Cut\tCtrl+X", ID_EDIT_CUT),
                      MenuCommand(L"Paste\tCtrl+V", ID_EDIT_PASTE),
                      MenuCommand(L"&Undo\tCtrl+Z", ID_EDIT_UNDO),
                      MenuCommand(L"&Redo\tCtrl+Y", ID_EDIT_REDO),
                      MenuSeparator(),
                      MenuCommand(L"Refresh", ID_REFRESH),
                      MenuPopup(L"Select...",
                                {
                                    MenuCommand(L"Line", ID_EDIT_SELECT_LINE),
                                    MenuCommand(L"Diff Block", ID_EDIT_SELECT_DIFF_BLOCK),
                                }),
                      MenuCommand(L"Select &All\tCtrl+A", ID_EDIT_SELECT_ALL),
                  }),
        MenuPopup(L"&View",
                  {
                      MenuCommand(L"Switch Layout", ID_VIEW_SWITCH_LAYOUT),
                      MenuCommand(L"Show Line Numbers", ID_VIEW_SHOW_LINE_NUMBERS),
                      MenuCommand(L"Show Margin", ID_VIEW_SHOW_MARGIN),
                      MenuCommand(L"Show Syntax Highlighting", ID_VIEW_SHOW_SYNTAX),
                  }),
        MenuPopup(L"&Go",
                  {
                      MenuCommand(L"Previous Diff Block\tAlt+Up", ID_GO_PREVIOUS_DIFF),
                      MenuCommand(L"Next Diff Block\tAlt+Down", ID_GO_NEXT_DIFF),
                      MenuCommand(L"Section...", ID_GO_SECTION),
                  }),
        MenuPopup(L"&Tools",
                  {
                      MenuCommand(L"Options...", ID_TOOLS_OPTIONS),
                      MenuCommand(L"Snapshot...", ID_TOOLS_SNAPSHOT),
                  }),
        CompareTabHelpMenu(),
    });

const dyvex::AcceleratorRegistration kFileCompareKeys(IDR_FILECOMPARE, CompareTabKeys());

} // namespace

// Keeps the registrations above in the program: the registration of the compare
// windows calls it.
void LinkCompareWindowResources() {}
