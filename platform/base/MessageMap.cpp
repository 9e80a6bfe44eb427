/*
 * Matches messages against message-map tables and runs the handlers found. DispatchMessageMap
 * climbs from the most derived map to its bases, packs the arguments into a MsgCall and copies the
 * handler's result back. ReflectChildNotify shifts a parent's message by WM_REFLECT_BASE, then
 * sends commands and notifications through OnCmdMsg and the rest through DispatchMessageMap. The
 * handle look-ups go through four shared atomic hooks that start null, so they must be installed
 * before handlers can receive objects.
 */
#include "platform/base/MessageMap.h"

#include <atomic>

namespace {

std::atomic<dyvex::WndFromHandleFn> g_wndFromHandle{nullptr};
std::atomic<dyvex::DCFromHandleFn> g_dcFromHandle{nullptr};
std::atomic<dyvex::MenuFromHandleFn> g_menuFromHandle{nullptr};
std::atomic<dyvex::WindowOfTargetFn> g_windowOfTarget{nullptr};

// Relies on the WM_CTLCOLORxxx ids being consecutive, from 0x0132 (MSGBOX) to 0x0138 (STATIC).
bool IsCtlColorMessage(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

// The entry for a window message: plain entries match by id, registered ones by the id
// their variable holds now.
const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT message)
{
    for (; lpEntry->pfn != nullptr; ++lpEntry) {
        if (lpEntry->pnRegisteredMessage != nullptr) {
            UINT registered = *lpEntry->pnRegisteredMessage;
            // A variable still holding 0 has no id yet; without the first test it would match
            // message 0 (WM_NULL).
            if (registered != 0 && registered == message)
                return lpEntry;
            // A registered entry has nMessage 0, so it must not reach the plain comparison below.
            continue;
        }
        // Window-message entries are built with code and id 0; anything else belongs to a command
        // or notification.
        if (lpEntry->nCode != 0 || lpEntry->nID != 0)
            continue;
        // ON_WM_CTLCOLOR entries stand for every WM_CTLCOLORxxx message.
        if (lpEntry->nMessage == message || (lpEntry->nMessage == WM_CTLCOLOR && IsCtlColorMessage(message)))
            return lpEntry;
    }
    return nullptr;
}

}  // namespace

const AFX_MSGMAP_ENTRY* dyvex::FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMessage, UINT nCode, UINT nID)
{
    for (; lpEntry->pfn != nullptr; ++lpEntry) {
        if (lpEntry->pnRegisteredMessage != nullptr)
            continue;
        // Both ends of the id range are included: an entry for 100 to 105 takes 103 and 105 but
        // not 106. The first match in table order wins.
        if (lpEntry->nMessage == nMessage && lpEntry->nCode == nCode && nID >= lpEntry->nID &&
            nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}

bool dyvex::DispatchMessageMap(CCmdTarget* pTarget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (pTarget == nullptr || message == WM_COMMAND || message == WM_NOTIFY)
        return false;
    for (const AFX_MSGMAP* pMap = pTarget->GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* pEntry = FindWindowMessageEntry(pMap->lpEntries, message);
        if (pEntry == nullptr)
            continue;
        MsgCall call;
        call.message = message;
        call.wParam = wParam;
        call.lParam = lParam;
        // The thunk's BOOL is ignored: finding an entry already counts as handled, and base maps
        // are not tried after it.
        CallMessageEntry(pEntry, pTarget, call);
        if (pResult != nullptr)
            *pResult = call.result;
        return true;
    }
    return false;
}

bool dyvex::ReflectChildNotify(CCmdTarget* pChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (pChild == nullptr)
        return false;
    LRESULT localResult = 0;
    // Gives the code below a valid place to write, including the pointer handed to notification
    // handlers.
    if (pResult == nullptr)
        pResult = &localResult;

    // The control's own map only (CCmdTarget::OnCmdMsg): a reflected notification is
    // the control's business and is not routed further.
    if (message == WM_COMMAND) {
        int nCode = HIWORD(wParam);
        // Code goes in the low word, message in the high word; id 0 matches the reflection
        // entries. The qualified call bypasses any override of OnCmdMsg.
        if (!pChild->CCmdTarget::OnCmdMsg(0, MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr))
            return false;
        *pResult = 1;
        return true;
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (pNMHDR == nullptr)
            return false;
        AFX_NOTIFY notify = {pResult, pNMHDR};
        // MAKELONG keeps the low 16 bits of the code, as the table macros do: NM_CLICK (-2)
        // becomes 0xFFFE on both sides.
        return pChild->CCmdTarget::OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify,
                                            nullptr) != FALSE;
    }
    if (IsCtlColorMessage(message)) {
        // The control type is the offset from the first colour message: WM_CTLCOLOREDIT, 0x0133 -
        // 0x0132, gives 1 (CTLCOLOR_EDIT). The struct lives only for this call.
        AFX_CTLCOLOR ctl = {reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        *pResult = 0;
        bool handled = DispatchMessageMap(pChild, WM_REFLECT_BASE + WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&ctl),
                                          pResult);
        // A null brush leaves the colours to the parent.
        return handled && *pResult != 0;
    }
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_PARENTNOTIFY:
        // Here a matching entry is enough to return true, even if its result is 0.
        return DispatchMessageMap(pChild, WM_REFLECT_BASE + message, wParam, lParam, pResult);
    default:
        return false;
    }
}

void dyvex::SetWndFromHandleHook(WndFromHandleFn fn)
{
    g_wndFromHandle.store(fn);
}

void dyvex::SetDCFromHandleHook(DCFromHandleFn fn)
{
    g_dcFromHandle.store(fn);
}

void dyvex::SetMenuFromHandleHook(MenuFromHandleFn fn)
{
    g_menuFromHandle.store(fn);
}

void dyvex::SetWindowOfTargetHook(WindowOfTargetFn fn)
{
    g_windowOfTarget.store(fn);
}

CWnd* dyvex::WndFromHandle(HWND hWnd)
{
    // Loaded once, so the null test and the call use the same pointer even if the hook is replaced
    // meanwhile.
    WndFromHandleFn fn = g_wndFromHandle.load(std::memory_order_relaxed);
    return hWnd != nullptr && fn != nullptr ? fn(hWnd) : nullptr;
}

CDC* dyvex::DCFromHandle(HDC hDC)
{
    DCFromHandleFn fn = g_dcFromHandle.load(std::memory_order_relaxed);
    return hDC != nullptr && fn != nullptr ? fn(hDC) : nullptr;
}

CMenu* dyvex::MenuFromHandle(HMENU hMenu)
{
    MenuFromHandleFn fn = g_menuFromHandle.load(std::memory_order_relaxed);
    return hMenu != nullptr && fn != nullptr ? fn(hMenu) : nullptr;
}

HWND dyvex::WindowOfTarget(const CCmdTarget* pTarget)
{
    WindowOfTargetFn fn = g_windowOfTarget.load(std::memory_order_relaxed);
    // Without a hook this is null, so CrackMDIActivate passes bActivate as FALSE.
    return pTarget != nullptr && fn != nullptr ? fn(pTarget) : nullptr;
}
