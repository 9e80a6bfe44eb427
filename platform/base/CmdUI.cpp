/*
 * Runs the update pass for a command. DoUpdate sends the object itself along the route, and
 * handlers call its setters; if none touched the enabled state, a second pass that runs no handler
 * settles it. RecordingCmdUI stores the values for IsCommandEnabled to read back.
 */
#include "platform/base/CmdUI.h"

#include "platform/base/CmdTarget.h"

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int) {}

void CCmdUI::SetRadio(BOOL) {}

void CCmdUI::SetText(LPCTSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Separators and the "more" entries of menus are not commands.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    ASSERT(pTarget != nullptr);

    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = {nullptr, nullptr};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
    }
    return bResult;
}

void dyvex::RecordingCmdUI::Enable(BOOL bOn)
{
    m_bEnabled = bOn;
    // Without the base call DoUpdate would see no change and overwrite the handler's choice.
    CCmdUI::Enable(bOn);
}

void dyvex::RecordingCmdUI::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
    m_bCheckChanged = TRUE;
}

void dyvex::RecordingCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void dyvex::RecordingCmdUI::SetText(LPCTSTR lpszText)
{
    m_strText = lpszText;
    m_bTextChanged = TRUE;
}

bool dyvex::IsCommandEnabled(CCmdTarget* routeRoot, UINT nID, BOOL bDisableIfNoHndler)
{
    if (nID == 0 || routeRoot == nullptr)
        return false;
    // Starts out enabled, so without bDisableIfNoHndler a command that no handler speaks for
    // passes the test.
    RecordingCmdUI state;
    state.m_nID = nID;
    state.DoUpdate(routeRoot, bDisableIfNoHndler);
    return state.m_bEnabled != FALSE;
}
