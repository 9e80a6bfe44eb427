/*
 * Turns command ids into button images through the command manager and sets the window that
 * receives the menu's commands.
 */
#include "controls/ToolBarMenuButtonEx.h"

#include "platform/ui/frames/MFCToolBar.h"

IMPLEMENT_SERIAL(CToolBarMenuButtonEx, CMFCToolBarMenuButton, 1)

CToolBarMenuButtonEx::CToolBarMenuButtonEx(HMENU hMenu)
    : CMFCToolBarMenuButton(static_cast<UINT>(-1), hMenu, -1, nullptr, FALSE)
{
}

void CToolBarMenuButtonEx::Init(UINT commandId, CWnd* ownerPane)
{
    m_nStyle = 0;
    m_bUserButton = TRUE;
    m_bImage = TRUE;
    SetImage(GetCmdMgr()->GetCmdImage(commandId, FALSE));
    if (ownerPane != nullptr)
        SetOwnerView(ownerPane);
}

CToolBarMenuButtonEx* CToolBarMenuButtonEx::SetOwnerView(CWnd* ownerPane)
{
    SetMessageWnd(ownerPane);
    return this;
}

void CToolBarMenuButtonEx::SetCommandImage(UINT commandId)
{
    SetImage(GetCmdMgr()->GetCmdImage(commandId, FALSE));
    // A button not yet placed on a bar only stores its image; UpdateWindow paints a placed one
    // without waiting for the message queue.
    if (CWnd* bar = GetParentWnd(); bar != nullptr && bar->m_hWnd != nullptr) {
        bar->Invalidate();
        bar->UpdateWindow();
    }
}
