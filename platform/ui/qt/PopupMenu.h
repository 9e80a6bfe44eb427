// Showing a menu model as a popup, for the layer's own menus (context menus, toolbar
// drop-downs) that run their update pass themselves.
#pragma once

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CWnd;
class QMenu;

namespace dyvex::ui {

// Offers the menu to the modal responders (owner is what they are told), else shows it
// and waits for a choice. Sends nothing: returns the command chosen, 0 for none.
int RunMenuModel(HMENU menu, UINT flags, POINT point, CWnd* owner);

// Gives a toolkit menu the colours of the current look.
void ApplyMenuLook(QMenu* qmenu);

// The text of a menu item by position; empty for none.
CString MenuItemText(HMENU menu, int index);

}  // namespace dyvex::ui
