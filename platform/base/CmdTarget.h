// CCmdTarget: an object with a message map, and the command route that carries menu,
// accelerator, toolbar and control commands (and their update passes) from the window
// that received them to the object that handles them.
#pragma once

#include "platform/base/Messages.h"
#include "platform/base/Object.h"
#include "platform/base/WinTypes.h"

class CCmdTarget;
class CCmdUI;
struct AFX_MSGMAP;
struct AFX_MSGMAP_ENTRY;

// OnCmdMsg codes. A control notification passes its code (BN_CLICKED, EN_CHANGE, …);
// a WM_NOTIFY passes MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY as pExtra.
// BN_CLICKED is CN_COMMAND, so ON_BN_CLICKED and ON_COMMAND name the same entry.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)

// Filled by OnCmdMsg instead of calling the handler: "who would handle this?"
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

// What a WM_NOTIFY carries through OnCmdMsg.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// What a reflected colour request carries (WM_REFLECT_BASE + WM_CTLCOLOR).
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Finds the entry for the command in this object's message map (derived class
    // first, then its bases) and calls it; FALSE when there is none, or when an _EX
    // handler or an update handler that called ContinueRouting lets it go on.
    // Overrides extend the route to other objects (see dyvex::Route…CmdMsg).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

    // The wait cursor, counted: shown while the count is above zero.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
};

namespace dyvex {

// Who shows the wait cursor: called with 1 (begin), -1 (end) or 0 (restore after a
// box or dialog changed the cursor). Returns the hook it replaces.
using WaitCursorHook = void (*)(int nCode);
WaitCursorHook SetWaitCursorHook(WaitCursorHook hook);

// The routes of the framework's windows, so that every kind of window routes the same
// way. "Own map" is the first object's own message map (CCmdTarget::OnCmdMsg, not its
// override); the other objects are asked through their OnCmdMsg, so their own routes
// follow. A null object is skipped. Update passes take the same routes.

// A view: its own map, then its document (whose route goes on to its template).
BOOL RouteViewCmdMsg(CCmdTarget* pView, CCmdTarget* pDocument, UINT nID, int nCode, void* pExtra,
                     AFX_CMDHANDLERINFO* pHandlerInfo);

// A document: its own map, then its template.
BOOL RouteDocumentCmdMsg(CCmdTarget* pDocument, CCmdTarget* pDocTemplate, UINT nID, int nCode, void* pExtra,
                         AFX_CMDHANDLERINFO* pHandlerInfo);

// A frame: its active view, then its own map, then the application. A frame reached
// through another frame's route (an MDI child under the main frame) leaves the
// application out, so the outer frame comes before the application.
BOOL RouteFrameCmdMsg(CCmdTarget* pFrame, CCmdTarget* pActiveView, CCmdTarget* pApp, UINT nID, int nCode,
                      void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

// The MDI frame: its active child frame (view, document, template, the child itself),
// then its own map, then the application.
inline BOOL RouteMDIFrameCmdMsg(CCmdTarget* pMDIFrame, CCmdTarget* pActiveChild, CCmdTarget* pApp, UINT nID,
                                int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return RouteFrameCmdMsg(pMDIFrame, pActiveChild, pApp, nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace dyvex
