/*
 * Looks up a command in an object's chain of message maps and passes it from object to object
 * until one takes it. The Route functions build on two helpers: one asks an object's own map
 * through a non-virtual OnCmdMsg call, the other asks an object's whole route through the virtual
 * one. A per-thread depth count tells nested frame routes apart and is set to zero while a handler
 * runs. The wait cursor calls go to a single process-wide hook.
 */
#include "platform/base/CmdTarget.h"

#include <atomic>

#include "platform/base/MessageMap.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

std::atomic<dyvex::WaitCursorHook> g_waitCursorHook{nullptr};

// How many frame routes the current look-up has entered. A frame reached inside
// another frame's route leaves the application to the outer frame. Handlers run with
// the count at zero, so a route a handler starts is a route of its own.
thread_local int t_frameRouteDepth = 0;

// The destructor also runs on the early returns in RouteFrameCmdMsg, so the count does not stay
// raised after a command was taken.
class FrameRouteScope {
public:
    FrameRouteScope() { ++t_frameRouteDepth; }
    ~FrameRouteScope() { --t_frameRouteDepth; }
    FrameRouteScope(const FrameRouteScope&) = delete;
    FrameRouteScope& operator=(const FrameRouteScope&) = delete;
};

// Puts the old count back instead of leaving zero, because the routes that led to the handler are
// still on the stack: a handler found at depth 2 runs at 0, and those routes then get their 2
// back.
class HandlerScope {
public:
    HandlerScope() : m_savedDepth(t_frameRouteDepth) { t_frameRouteDepth = 0; }
    ~HandlerScope() { t_frameRouteDepth = m_savedDepth; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int m_savedDepth;
};

void CallWaitCursorHook(int nCode)
{
    // Loaded once into a local, so the test and the call use the same pointer even if another
    // thread swaps the hook in between.
    dyvex::WaitCursorHook hook = g_waitCursorHook.load();
    if (hook != nullptr)
        hook(nCode);
}

BOOL OwnMapCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The qualified name bypasses virtual dispatch. An OnCmdMsg override that calls a Route
    // function with itself as first object would otherwise be entered again from here without end.
    return pTarget != nullptr && pTarget->CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL RoutedCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return pTarget != nullptr && pTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace

BOOL dyvex::CallMessageEntry(const AFX_MSGMAP_ENTRY* pEntry, CCmdTarget* pTarget, MsgCall& call)
{
    HandlerScope scope;
    return pEntry->pfn(pTarget, call);
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // With no base map getter, this map ends the walk in OnCmdMsg.
    static constexpr AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static constexpr AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The high word names the message a notification came with (WM_NOTIFY, or a
    // reflected one); plain commands and control notifications have none.
    UINT nMsg = 0;
    UINT nEntryCode = static_cast<UINT>(nCode);
    // The update code is -1, so splitting it would give 0xFFFF for both halves; it stays whole and
    // is looked up under WM_COMMAND. MAKELONG(5, WM_NOTIFY) splits into entry code 5 and message
    // WM_NOTIFY.
    if (nCode != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(static_cast<UINT>(nCode));
        nEntryCode = LOWORD(static_cast<UINT>(nCode));
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;

    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* pEntry = dyvex::FindMessageEntry(pMap->lpEntries, nMsg, nEntryCode, nID);
        if (pEntry == nullptr)
            continue;
        if (pHandlerInfo != nullptr) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = pEntry;
            return TRUE;
        }
        dyvex::MsgCall call;
        call.nID = nID;
        call.nCode = nCode;
        call.pExtra = pExtra;
        // The first match decides. If its handler returns FALSE, the base maps are not tried; the
        // FALSE tells the caller to go on to the next object.
        return dyvex::CallMessageEntry(pEntry, this, call);
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    CallWaitCursorHook(1);
}

void CCmdTarget::EndWaitCursor()
{
    CallWaitCursorHook(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    CallWaitCursorHook(0);
}

dyvex::WaitCursorHook dyvex::SetWaitCursorHook(WaitCursorHook hook)
{
    return g_waitCursorHook.exchange(hook);
}

BOOL dyvex::RouteViewCmdMsg(CCmdTarget* pView, CCmdTarget* pDocument, UINT nID, int nCode, void* pExtra,
                            AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return OwnMapCmdMsg(pView, nID, nCode, pExtra, pHandlerInfo) ||
           RoutedCmdMsg(pDocument, nID, nCode, pExtra, pHandlerInfo);
}

BOOL dyvex::RouteDocumentCmdMsg(CCmdTarget* pDocument, CCmdTarget* pDocTemplate, UINT nID, int nCode, void* pExtra,
                                AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return OwnMapCmdMsg(pDocument, nID, nCode, pExtra, pHandlerInfo) ||
           RoutedCmdMsg(pDocTemplate, nID, nCode, pExtra, pHandlerInfo);
}

BOOL dyvex::RouteFrameCmdMsg(CCmdTarget* pFrame, CCmdTarget* pActiveView, CCmdTarget* pApp, UINT nID, int nCode,
                             void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Read before the scope raises the count. With a child frame inside an MDI frame, the outer
    // call sees 0 and the inner one 1, so the application is asked once, after the outer frame's
    // own map.
    bool outermost = t_frameRouteDepth == 0;
    {
        FrameRouteScope scope;
        if (RoutedCmdMsg(pActiveView, nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        if (OwnMapCmdMsg(pFrame, nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return outermost && RoutedCmdMsg(pApp, nID, nCode, pExtra, pHandlerInfo);
}
