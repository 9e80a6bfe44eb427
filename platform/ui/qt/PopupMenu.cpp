// TrackPopupMenu for the menu model: the owner gets WM_INITMENUPOPUP (its update pass)
// before a popup opens, the modal responders answer first (tests, unattended runs), and
// otherwise a QMenu is built from the model and run. The choice goes to the owner as
// WM_COMMAND, unless TPM_RETURNCMD asks for it as the result.
#include <algorithm>
#include <string>
#include <vector>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

#include "platform/base/Menu.h"
#include "platform/base/Messages.h"
#include "platform/base/Responder.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/core/Wnd.h"
#include "platform/ui/frames/VisualManager.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/PopupMenu.h"

namespace {

// The deepest submenu shown; menus are the program's own, this only bounds a cycle.
constexpr int kMaxDepth = 16;

QString MenuText(HMENU menu, int index)
{
    const CString text = dyvex::ui::MenuItemText(menu, index);
    return QString::fromWCharArray(text.GetString(), static_cast<qsizetype>(text.GetLength()));
}

// The frame that shows the prompts of the menu's items in its status bar: the top-level
// window of the menu's owner, else the main window.
HWND PromptFrame(HWND owner)
{
    HWND top = owner && IsWindow(owner) ? GetAncestorTopLevel(owner) : nullptr;
    if (top == nullptr) {
        CWnd* main = AfxGetMainWnd();
        top = main ? main->m_hWnd : nullptr;
    }
    return top && IsWindow(top) ? top : nullptr;
}

// The highlighted item's prompt (the text of its command's string before a line break)
// goes to the frame's status bar, as a hovered toolbar button's does; a submenu has no
// prompt of its own.
void ShowPrompt(HWND frame, UINT id)
{
    if (frame == nullptr || !IsWindow(frame))
        return;
    static const wchar_t kNone[] = L"";
    if (id == 0)
        SendMessageW(frame, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(kNone));
    else
        SendMessageW(frame, WM_SETMESSAGESTRING, id, 0);
}

// The toolkit highlights only enabled items; a disabled one still tells what it would
// do while the pointer is over it.
class PromptUnderPointer : public QObject {
public:
    PromptUnderPointer(QMenu* menu, HWND prompts) : QObject(menu), m_menu(menu), m_prompts(prompts) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_menu && event->type() == QEvent::MouseMove) {
            QAction* action = m_menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (action && action != m_last && !action->isSeparator())
                ShowPrompt(m_prompts, action->menu() ? 0 : action->data().toUInt());
            m_last = action;
        }
        return false;
    }

private:
    QMenu* m_menu;
    HWND m_prompts;
    QAction* m_last = nullptr;
};

void WatchPointer(QMenu* menu, HWND prompts)
{
    if (prompts)
        menu->installEventFilter(new PromptUnderPointer(menu, prompts));
}

void Fill(QMenu* qmenu, HMENU menu, HWND owner, HWND prompts, int depth)
{
    qmenu->clear();
    dyvex::ui::ApplyMenuLook(qmenu);
    if (owner)
        SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            qmenu->addSeparator();
            continue;
        }
        HMENU sub = GetSubMenu(menu, i);
        if (sub && depth < kMaxDepth) {
            QMenu* child = qmenu->addMenu(MenuText(menu, i));
            WatchPointer(child, prompts);
            child->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
            QObject::connect(child, &QMenu::aboutToShow, child,
                             [child, sub, owner, prompts, depth] { Fill(child, sub, owner, prompts, depth + 1); });
            QObject::connect(child->menuAction(), &QAction::hovered, child, [prompts] { ShowPrompt(prompts, 0); });
            continue;
        }
        // The text after a tab is only a label: keys are the frame's accelerators.
        QAction* action = qmenu->addAction(MenuText(menu, i));
        const UINT id = GetMenuItemID(menu, i);
        action->setData(static_cast<uint>(id));
        QObject::connect(action, &QAction::hovered, action, [prompts, id] { ShowPrompt(prompts, id); });
        action->setEnabled(!(state & (MF_GRAYED | MF_DISABLED)));
        if (state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

BOOL TrackPopup(HMENU menu, UINT flags, int x, int y, CWnd* owner, const RECT*)
{
    if (!IsMenu(menu))
        return FALSE;
    HWND hOwner = owner ? owner->m_hWnd : nullptr;
    if (hOwner)
        SendMessageW(hOwner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    int chosen = dyvex::ui::RunMenuModel(menu, flags, POINT{x, y}, owner);
    if (chosen <= 0)
        return 0;
    if (flags & TPM_RETURNCMD)
        return chosen;
    if (hOwner && !(flags & TPM_NONOTIFY))
        PostMessageW(hOwner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

const bool g_installed = [] {
    dyvex::SetTrackPopupMenuHook(&TrackPopup);
    return true;
}();

}  // namespace

namespace {

// Submenus get their update pass (WM_INITMENUPOPUP with their position) as a user
// would open them, before a responder answers for the user or the menu is shown; the
// root's pass has run already.
void UpdateSubmenus(HMENU menu, CWnd* owner)
{
    if (owner == nullptr || !IsWindow(owner->m_hWnd))
        return;
    struct Pending {
        HMENU menu;
        int depth;
    };
    std::vector<Pending> pending{{menu, 0}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        if (current.depth >= kMaxDepth || !IsMenu(current.menu))
            continue;
        for (int i = 0; i < GetMenuItemCount(current.menu); ++i) {
            HMENU sub = GetSubMenu(current.menu, i);
            if (sub == nullptr || !IsWindow(owner->m_hWnd))
                continue;
            SendMessageW(owner->m_hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(i, FALSE));
            pending.push_back({sub, current.depth + 1});
        }
    }
}

}  // namespace

int dyvex::ui::RunMenuModel(HMENU menu, UINT flags, POINT point, CWnd* owner)
{
    if (!IsMenu(menu))
        return 0;
    UpdateSubmenus(menu, owner);
    dyvex::PopupMenuRequest request;
    request.menu = menu;
    request.flags = flags;
    request.point = point;
    request.owner = owner;
    int answer = dyvex::AskRespondersPopupMenu(request);
    if (answer != dyvex::IModalResponder::kNotHandled) {
        NoteMouseButtons(QGuiApplication::mouseButtons());
        return answer == dyvex::IModalResponder::kMenuDismissed ? 0 : std::max(answer, 0);
    }
    QMenu qmenu;
    // The owner's update pass already ran for the root.
    const HWND prompts = PromptFrame(owner ? owner->m_hWnd : nullptr);
    WatchPointer(&qmenu, prompts);
    Fill(&qmenu, menu, nullptr, prompts, 0);
    QAction* action = qmenu.exec(QPoint(point.x, point.y));
    // Closed, the status bar shows its idle message again.
    if (prompts && IsWindow(prompts))
        SendMessageW(prompts, WM_SETMESSAGESTRING, 0, 0);
    // The click that chose the item ended inside the menu: without this the left button
    // stays down for every window, and a view takes typed keys for a drag.
    NoteMouseButtons(QGuiApplication::mouseButtons());
    return action ? static_cast<int>(action->data().toUInt()) : 0;
}

void dyvex::ui::ApplyMenuLook(QMenu* qmenu)
{
    // Menus are bars of the frame: they take the current look's colours, the item under
    // the pointer its hot-button colour.
    const CMFCVisualManager::Palette& look = CMFCVisualManager::GetInstance()->GetPalette();
    QPalette pal = qmenu->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Window, ToQColor(look.barFace));
        pal.setColor(g, QPalette::Base, ToQColor(look.barFace));
        pal.setColor(g, QPalette::Button, ToQColor(look.barFace));
        pal.setColor(g, QPalette::WindowText, ToQColor(look.barText));
        pal.setColor(g, QPalette::Text, ToQColor(look.barText));
        pal.setColor(g, QPalette::ButtonText, ToQColor(look.barText));
        pal.setColor(g, QPalette::Highlight, ToQColor(look.buttonHot));
        pal.setColor(g, QPalette::HighlightedText, ToQColor(look.barText));
    }
    pal.setColor(QPalette::Disabled, QPalette::Window, ToQColor(look.barFace));
    pal.setColor(QPalette::Disabled, QPalette::Base, ToQColor(look.barFace));
    qmenu->setPalette(pal);
}

CString dyvex::ui::MenuItemText(HMENU menu, int index)
{
    int length = GetMenuStringW(menu, static_cast<UINT>(index), nullptr, 0, MF_BYPOSITION);
    if (length <= 0)
        return CString();
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    GetMenuStringW(menu, static_cast<UINT>(index), buffer.data(), length + 1, MF_BYPOSITION);
    buffer.resize(static_cast<std::size_t>(length));
    return CString(buffer.c_str());
}
