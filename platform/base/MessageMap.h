// Message maps: BEGIN_MESSAGE_MAP … END_MESSAGE_MAP tables of ON_ entries, the cracking
// of each window message into its handler's arguments, and the dispatch that walks a
// class's map and its bases' maps.
//
// Every entry's thunk is generated from the handler's member-function pointer, and the
// handler's type is checked against the signature of its message: a handler with the
// wrong signature does not compile.
#pragma once

#include <type_traits>

#include "platform/base/CmdTarget.h"
#include "platform/base/CmdUI.h"
#include "platform/base/Geometry.h"
#include "platform/base/Messages.h"
#include "platform/base/Notify.h"
#include "platform/base/WinTypes.h"

// Window classes of the user-interface layer; handlers receive pointers to them.
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

namespace dyvex {

// One call through an entry: a window message, or a command, update or notification
// coming through OnCmdMsg.
struct MsgCall {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    UINT nID = 0;
    int nCode = 0;
    void* pExtra = nullptr;
    LRESULT result = 0;
};

// Returns whether the handler took the message (an _EX handler or an update handler
// can decline).
using MsgThunk = BOOL (*)(CCmdTarget* pTarget, MsgCall& call);

}  // namespace dyvex

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND or WM_NOTIFY for commands, the message otherwise
    UINT nCode;     // the control or notification code, CN_COMMAND or CN_UPDATE_COMMAND_UI
    UINT nID;       // first and last control or command id of the entry
    UINT nLastID;
    const UINT* pnRegisteredMessage;  // ON_REGISTERED_MESSAGE: where the id is kept
    dyvex::MsgThunk pfn;              // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

namespace dyvex {

// ---- Dispatch ------------------------------------------------------------------

// Dispatches a window message through pTarget's message map: the most derived map
// first, then each base class's map; the first matching entry is called. The
// WM_CTLCOLORxxx messages reach ON_WM_CTLCOLOR entries. Returns false when no entry
// matches. WM_COMMAND and WM_NOTIFY are not window-message entries: they go through
// OnCmdMsg (the window's OnCommand/OnNotify), and this returns false for them.
bool DispatchMessageMap(CCmdTarget* pTarget, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// Offers a control the notification its parent received (WM_COMMAND from the
// control, WM_NOTIFY, a colour request, WM_HSCROLL/WM_VSCROLL, the owner-draw
// messages), through its own map only. True when the control took it; then the parent
// does not handle it. An _EX reflection handler that returns FALSE, or a colour
// reflection that returns a null brush, leaves it to the parent.
bool ReflectChildNotify(CCmdTarget* pChild, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

// Finds the entry of a map table for a message, code and id.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMessage, UINT nCode, UINT nID);

// Calls an entry's thunk; every handler runs through here.
BOOL CallMessageEntry(const AFX_MSGMAP_ENTRY* pEntry, CCmdTarget* pTarget, MsgCall& call);

// ---- Handles to objects ----------------------------------------------------------
// Handlers receive CWnd*, CDC* and CMenu* where the message carries handles. The
// user-interface layer installs the look-ups (CWnd::FromHandle and its kin); without
// them, and for a null handle, the handler receives null.
using WndFromHandleFn = CWnd* (*)(HWND);
using DCFromHandleFn = CDC* (*)(HDC);
using MenuFromHandleFn = CMenu* (*)(HMENU);
// The window of a message-map object (its m_hWnd), for the messages whose meaning
// depends on who receives them (WM_MDIACTIVATE).
using WindowOfTargetFn = HWND (*)(const CCmdTarget*);

void SetWndFromHandleHook(WndFromHandleFn fn);
void SetDCFromHandleHook(DCFromHandleFn fn);
void SetMenuFromHandleHook(MenuFromHandleFn fn);
void SetWindowOfTargetHook(WindowOfTargetFn fn);

CWnd* WndFromHandle(HWND hWnd);
CDC* DCFromHandle(HDC hDC);
CMenu* MenuFromHandle(HMENU hMenu);
HWND WindowOfTarget(const CCmdTarget* pTarget);

// WM_HSCROLL/WM_VSCROLL come from scroll bars and from sliders alike, and handlers cast
// the pointer to the control they know it is; so the pointer is the control's window
// object under the CScrollBar type (CScrollBar and the other controls derive from CWnd
// alone, so the object starts with its CWnd).
inline CScrollBar* ScrollBarFromHandle(HWND hWnd)
{
    return reinterpret_cast<CScrollBar*>(WndFromHandle(hWnd));
}

namespace msgmap {

// ---- Signature checks ----------------------------------------------------------
template <class>
struct MemberTraits {
    static constexpr bool isMemberFunction = false;
    using Function = void;
};
template <class C, class F>
struct MemberTraits<F C::*> {
    static constexpr bool isMemberFunction = std::is_function_v<F>;
    using Class = C;
    using Function = F;
};

template <auto pmf, class Signature>
inline constexpr bool kHasSignature =
    MemberTraits<decltype(pmf)>::isMemberFunction &&
    std::is_same_v<typename MemberTraits<decltype(pmf)>::Function, Signature>;

// The handler belongs to the class of the map or to one of its bases.
template <class T, auto pmf>
inline constexpr bool kBelongsTo = std::is_base_of_v<typename MemberTraits<decltype(pmf)>::Class, T>;

template <class T, auto pmf, class... Args>
decltype(auto) Invoke(CCmdTarget* pTarget, Args... args)
{
    static_assert(kBelongsTo<T, pmf>, "the handler is a member of a class this map's class does not derive from");
    return (static_cast<T*>(pTarget)->*pmf)(args...);
}

// ---- Command thunks --------------------------------------------------------------
template <class T, auto pmf>
BOOL Command(CCmdTarget* pTarget, MsgCall&)
{
    static_assert(kHasSignature<pmf, void()>, "ON_COMMAND/ON_CONTROL handler: void ()");
    Invoke<T, pmf>(pTarget);
    return TRUE;
}

template <class T, auto pmf>
BOOL CommandRange(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, void(UINT)>, "ON_COMMAND_RANGE/ON_CONTROL_RANGE handler: void (UINT nID)");
    Invoke<T, pmf>(pTarget, call.nID);
    return TRUE;
}

template <class T, auto pmf>
BOOL CommandEx(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, BOOL(UINT)>, "ON_COMMAND_EX handler: BOOL (UINT nID)");
    return Invoke<T, pmf>(pTarget, call.nID);
}

template <class T, auto pmf>
BOOL UpdateCommandUI(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, void(CCmdUI*)>, "ON_UPDATE_COMMAND_UI handler: void (CCmdUI*)");
    auto* pCmdUI = static_cast<CCmdUI*>(call.pExtra);
    if (pCmdUI == nullptr)
        return FALSE;
    pCmdUI->m_bContinueRouting = FALSE;
    Invoke<T, pmf>(pTarget, pCmdUI);
    BOOL bHandled = !pCmdUI->m_bContinueRouting;
    pCmdUI->m_bContinueRouting = FALSE;
    return bHandled;
}

template <class T, auto pmf>
BOOL Notify(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, void(NMHDR*, LRESULT*)>,
                  "ON_NOTIFY/ON_NOTIFY_REFLECT handler: void (NMHDR*, LRESULT*)");
    auto* pNotify = static_cast<AFX_NOTIFY*>(call.pExtra);
    if (pNotify == nullptr)
        return FALSE;
    Invoke<T, pmf>(pTarget, pNotify->pNMHDR, pNotify->pResult);
    return TRUE;
}

template <class T, auto pmf>
BOOL NotifyRange(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, void(UINT, NMHDR*, LRESULT*)>,
                  "ON_NOTIFY_RANGE handler: void (UINT nID, NMHDR*, LRESULT*)");
    auto* pNotify = static_cast<AFX_NOTIFY*>(call.pExtra);
    if (pNotify == nullptr)
        return FALSE;
    Invoke<T, pmf>(pTarget, call.nID, pNotify->pNMHDR, pNotify->pResult);
    return TRUE;
}

template <class T, auto pmf>
BOOL NotifyEx(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, BOOL(UINT, NMHDR*, LRESULT*)>,
                  "ON_NOTIFY_EX/ON_NOTIFY_EX_RANGE handler: BOOL (UINT nID, NMHDR*, LRESULT*)");
    auto* pNotify = static_cast<AFX_NOTIFY*>(call.pExtra);
    if (pNotify == nullptr)
        return FALSE;
    return Invoke<T, pmf>(pTarget, call.nID, pNotify->pNMHDR, pNotify->pResult);
}

template <class T, auto pmf>
BOOL NotifyReflectEx(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, BOOL(NMHDR*, LRESULT*)>, "ON_NOTIFY_REFLECT_EX handler: BOOL (NMHDR*, LRESULT*)");
    auto* pNotify = static_cast<AFX_NOTIFY*>(call.pExtra);
    if (pNotify == nullptr)
        return FALSE;
    return Invoke<T, pmf>(pTarget, pNotify->pNMHDR, pNotify->pResult);
}

template <class T, auto pmf>
BOOL ControlReflectEx(CCmdTarget* pTarget, MsgCall&)
{
    static_assert(kHasSignature<pmf, BOOL()>, "ON_CONTROL_REFLECT_EX handler: BOOL ()");
    return Invoke<T, pmf>(pTarget);
}

// ---- Window-message crackers -----------------------------------------------------
// Each names the handler signature of its messages and turns wParam/lParam into the
// handler's arguments and its return value into the message result.

inline CPoint PointFromLParam(LPARAM lParam)
{
    return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

struct CrackVoid {  // WM_DESTROY, WM_CLOSE, WM_PAINT, WM_MOUSELEAVE, …
    using Signature = void();
    template <class F>
    static LRESULT Call(F f, const MsgCall&, CCmdTarget*)
    {
        f();
        return 0;
    }
};

struct CrackCreate {
    using Signature = int(LPCREATESTRUCT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(reinterpret_cast<LPCREATESTRUCT>(m.lParam));
    }
};

struct CrackSize {
    using Signature = void(UINT, int, int);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(m.wParam), static_cast<int>(LOWORD(m.lParam)), static_cast<int>(HIWORD(m.lParam)));
        return 0;
    }
};

struct CrackSizing {
    using Signature = void(UINT, LPRECT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(m.wParam), reinterpret_cast<LPRECT>(m.lParam));
        return TRUE;
    }
};

struct CrackMove {  // positions on a desktop left of or above the main screen are negative
    using Signature = void(int, int);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam));
        return 0;
    }
};

struct CrackShowWindow {
    using Signature = void(BOOL, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<BOOL>(m.wParam), static_cast<UINT>(m.lParam));
        return 0;
    }
};

struct CrackGetMinMaxInfo {
    using Signature = void(MINMAXINFO*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(reinterpret_cast<MINMAXINFO*>(m.lParam));
        return 0;
    }
};

struct CrackActivate {
    using Signature = void(UINT, CWnd*, BOOL);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(LOWORD(m.wParam)), WndFromHandle(reinterpret_cast<HWND>(m.lParam)),
          static_cast<BOOL>(HIWORD(m.wParam)));
        return 0;
    }
};

struct CrackMDIActivate {  // wParam: the child losing activation; lParam: the one gaining it
    using Signature = void(BOOL, CWnd*, CWnd*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget* pTarget)
    {
        HWND hActivated = reinterpret_cast<HWND>(m.lParam);
        HWND hDeactivated = reinterpret_cast<HWND>(m.wParam);
        BOOL bActivate = hActivated != nullptr && hActivated == WindowOfTarget(pTarget);
        f(bActivate, WndFromHandle(hActivated), WndFromHandle(hDeactivated));
        return 0;
    }
};

struct CrackMouseActivate {
    using Signature = int(CWnd*, UINT, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(WndFromHandle(reinterpret_cast<HWND>(m.wParam)),
                 static_cast<UINT>(static_cast<SHORT>(LOWORD(m.lParam))), static_cast<UINT>(HIWORD(m.lParam)));
    }
};

struct CrackEraseBkgnd {
    using Signature = BOOL(CDC*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(DCFromHandle(reinterpret_cast<HDC>(m.wParam)));
    }
};

// WM_CTLCOLORxxx (wParam the DC, lParam the control) or WM_CTLCOLOR with an
// AFX_CTLCOLOR.
struct CrackCtlColor {
    using Signature = HBRUSH(CDC*, CWnd*, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        if (m.message == WM_CTLCOLOR) {
            auto* pCtl = reinterpret_cast<AFX_CTLCOLOR*>(m.lParam);
            return reinterpret_cast<LRESULT>(f(DCFromHandle(pCtl->hDC), WndFromHandle(pCtl->hWnd), pCtl->nCtlType));
        }
        return reinterpret_cast<LRESULT>(f(DCFromHandle(reinterpret_cast<HDC>(m.wParam)),
                                           WndFromHandle(reinterpret_cast<HWND>(m.lParam)),
                                           m.message - WM_CTLCOLORMSGBOX));
    }
};

struct CrackCtlColorReflect {
    using Signature = HBRUSH(CDC*, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        auto* pCtl = reinterpret_cast<AFX_CTLCOLOR*>(m.lParam);
        return reinterpret_cast<LRESULT>(f(DCFromHandle(pCtl->hDC), pCtl->nCtlType));
    }
};

struct CrackDrawItem {
    using Signature = void(int, LPDRAWITEMSTRUCT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<int>(m.wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(m.lParam));
        return TRUE;
    }
};

struct CrackMeasureItem {
    using Signature = void(int, LPMEASUREITEMSTRUCT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<int>(m.wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(m.lParam));
        return TRUE;
    }
};

struct CrackFocus {  // WM_SETFOCUS: the window losing focus; WM_KILLFOCUS: the one gaining it
    using Signature = void(CWnd*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(WndFromHandle(reinterpret_cast<HWND>(m.wParam)));
        return 0;
    }
};

struct CrackCaptureChanged {  // lParam: the window gaining the capture
    using Signature = void(CWnd*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(WndFromHandle(reinterpret_cast<HWND>(m.lParam)));
        return 0;
    }
};

struct CrackSetCursor {  // the hit-test code is signed (HTERROR is -2)
    using Signature = BOOL(CWnd*, UINT, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(WndFromHandle(reinterpret_cast<HWND>(m.wParam)),
                 static_cast<UINT>(static_cast<SHORT>(LOWORD(m.lParam))), static_cast<UINT>(HIWORD(m.lParam)));
    }
};

struct CrackMouse {  // client coordinates, negative left of or above the window
    using Signature = void(UINT, CPoint);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(m.wParam), PointFromLParam(m.lParam));
        return 0;
    }
};

struct CrackMouseWheel {  // screen coordinates and a signed delta
    using Signature = BOOL(UINT, short, CPoint);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(static_cast<UINT>(LOWORD(m.wParam)), static_cast<short>(HIWORD(m.wParam)), PointFromLParam(m.lParam));
    }
};

struct CrackKey {  // nRepCnt is LOWORD(lParam), nFlags HIWORD(lParam) (KF_ bits)
    using Signature = void(UINT, UINT, UINT);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(m.wParam), static_cast<UINT>(LOWORD(m.lParam)), static_cast<UINT>(HIWORD(m.lParam)));
        return 0;
    }
};

struct CrackGetDlgCode {
    using Signature = UINT();
    template <class F>
    static LRESULT Call(F f, const MsgCall&, CCmdTarget*)
    {
        return static_cast<LRESULT>(f());
    }
};

struct CrackScroll {  // lParam: the scroll bar or slider control, null for window bars
    using Signature = void(UINT, UINT, CScrollBar*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(LOWORD(m.wParam)), static_cast<UINT>(HIWORD(m.wParam)),
          ScrollBarFromHandle(reinterpret_cast<HWND>(m.lParam)));
        return 0;
    }
};

struct CrackTimer {
    using Signature = void(UINT_PTR);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT_PTR>(m.wParam));
        return 0;
    }
};

struct CrackContextMenu {  // screen coordinates; (-1, -1) when it comes from the keyboard
    using Signature = void(CWnd*, CPoint);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(WndFromHandle(reinterpret_cast<HWND>(m.wParam)), PointFromLParam(m.lParam));
        return 0;
    }
};

struct CrackDropFiles {
    using Signature = void(HDROP);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(reinterpret_cast<HDROP>(m.wParam));
        return 0;
    }
};

struct CrackCopyData {
    using Signature = BOOL(CWnd*, COPYDATASTRUCT*);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(WndFromHandle(reinterpret_cast<HWND>(m.wParam)), reinterpret_cast<COPYDATASTRUCT*>(m.lParam));
    }
};

struct CrackInitMenuPopup {
    using Signature = void(CMenu*, UINT, BOOL);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(MenuFromHandle(reinterpret_cast<HMENU>(m.wParam)), static_cast<UINT>(LOWORD(m.lParam)),
          static_cast<BOOL>(HIWORD(m.lParam)));
        return 0;
    }
};

struct CrackSettingChange {
    using Signature = void(UINT, LPCTSTR);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        f(static_cast<UINT>(m.wParam), reinterpret_cast<LPCTSTR>(m.lParam));
        return 0;
    }
};

struct CrackThemeChanged {
    using Signature = LRESULT();
    template <class F>
    static LRESULT Call(F f, const MsgCall&, CCmdTarget*)
    {
        return f();
    }
};

struct CrackMessage {  // ON_MESSAGE, ON_REGISTERED_MESSAGE
    using Signature = LRESULT(WPARAM, LPARAM);
    template <class F>
    static LRESULT Call(F f, const MsgCall& m, CCmdTarget*)
    {
        return f(m.wParam, m.lParam);
    }
};

template <class Cracker, class T, auto pmf>
BOOL WindowMessage(CCmdTarget* pTarget, MsgCall& call)
{
    static_assert(kHasSignature<pmf, typename Cracker::Signature>,
                  "the handler's signature is not the one its message map entry requires");
    call.result = Cracker::Call([pTarget](auto... args) { return Invoke<T, pmf>(pTarget, args...); }, call, pTarget);
    return TRUE;
}

}  // namespace msgmap
}  // namespace dyvex

// ---- Declaring and defining a map --------------------------------------------------

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static_assert(std::is_base_of_v<TheBaseClass, ThisClass>, "the map's base class is not a base of its class"); \
        static constexpr AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
    {0, 0, 0, 0, nullptr, nullptr} \
    } \
    ; \
    static constexpr AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap; \
    }

#define DYVEX_MSGMAP_ENTRY(message, code, id, lastId, thunk) \
    {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId), nullptr, \
     thunk},

// Notification and control codes are kept as their low word, as OnCmdMsg matches them.
#define DYVEX_NOTIFY_CODE(code) static_cast<WORD>(static_cast<int>(code))

// ---- Commands ------------------------------------------------------------------
#define ON_COMMAND(id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (&::dyvex::msgmap::Command<ThisClass, memberFxn>))
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (&::dyvex::msgmap::CommandRange<ThisClass, memberFxn>))
// An _EX handler that returns FALSE lets the route go on to the next object.
#define ON_COMMAND_EX(id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (&::dyvex::msgmap::CommandEx<ThisClass, memberFxn>))
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, (&::dyvex::msgmap::CommandEx<ThisClass, memberFxn>))
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, \
                       (&::dyvex::msgmap::UpdateCommandUI<ThisClass, memberFxn>))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, \
                       (&::dyvex::msgmap::UpdateCommandUI<ThisClass, memberFxn>))

// ---- Window messages by id -------------------------------------------------------
#define ON_MESSAGE(message, memberFxn) \
    DYVEX_MSGMAP_ENTRY(message, 0, 0, 0, \
                       (&::dyvex::msgmap::WindowMessage<::dyvex::msgmap::CrackMessage, ThisClass, memberFxn>))
// nMessageVariable is a UINT holding a RegisterWindowMessage id; it is read when the
// message arrives, so it may be filled in after the map was built.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {0, 0, 0, 0, &(nMessageVariable), \
     (&::dyvex::msgmap::WindowMessage<::dyvex::msgmap::CrackMessage, ThisClass, memberFxn>)},

// ---- Notifications (WM_NOTIFY) ---------------------------------------------------
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY, DYVEX_NOTIFY_CODE(wNotifyCode), id, id, \
                       (&::dyvex::msgmap::Notify<ThisClass, memberFxn>))
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY, DYVEX_NOTIFY_CODE(wNotifyCode), id, idLast, \
                       (&::dyvex::msgmap::NotifyRange<ThisClass, memberFxn>))
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY, DYVEX_NOTIFY_CODE(wNotifyCode), id, id, \
                       (&::dyvex::msgmap::NotifyEx<ThisClass, memberFxn>))
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY, DYVEX_NOTIFY_CODE(wNotifyCode), id, idLast, \
                       (&::dyvex::msgmap::NotifyEx<ThisClass, memberFxn>))
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, DYVEX_NOTIFY_CODE(wNotifyCode), 0, 0, \
                       (&::dyvex::msgmap::Notify<ThisClass, memberFxn>))
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_NOTIFY + WM_REFLECT_BASE, DYVEX_NOTIFY_CODE(wNotifyCode), 0, 0, \
                       (&::dyvex::msgmap::NotifyReflectEx<ThisClass, memberFxn>))

// ---- Control notifications (WM_COMMAND from a control) ---------------------------
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, DYVEX_NOTIFY_CODE(wNotifyCode), id, id, \
                       (&::dyvex::msgmap::Command<ThisClass, memberFxn>))
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND, DYVEX_NOTIFY_CODE(wNotifyCode), id, idLast, \
                       (&::dyvex::msgmap::CommandRange<ThisClass, memberFxn>))
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND + WM_REFLECT_BASE, DYVEX_NOTIFY_CODE(wNotifyCode), 0, 0, \
                       (&::dyvex::msgmap::Command<ThisClass, memberFxn>))
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    DYVEX_MSGMAP_ENTRY(WM_COMMAND + WM_REFLECT_BASE, DYVEX_NOTIFY_CODE(wNotifyCode), 0, 0, \
                       (&::dyvex::msgmap::ControlReflectEx<ThisClass, memberFxn>))

#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)

#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)

#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)

#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)

#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_STN_ENABLE(id, memberFxn) ON_CONTROL(STN_ENABLE, id, memberFxn)
#define ON_STN_DISABLE(id, memberFxn) ON_CONTROL(STN_DISABLE, id, memberFxn)

// ---- Window messages with cracked arguments ---------------------------------------
#define DYVEX_ON_WM(message, cracker, handler) \
    DYVEX_MSGMAP_ENTRY(message, 0, 0, 0, \
                       (&::dyvex::msgmap::WindowMessage<::dyvex::msgmap::cracker, ThisClass, &ThisClass::handler>))

// Life cycle
#define ON_WM_CREATE() DYVEX_ON_WM(WM_CREATE, CrackCreate, OnCreate)                // int (LPCREATESTRUCT)
#define ON_WM_DESTROY() DYVEX_ON_WM(WM_DESTROY, CrackVoid, OnDestroy)               // void ()
#define ON_WM_NCDESTROY() DYVEX_ON_WM(WM_NCDESTROY, CrackVoid, OnNcDestroy)         // void ()
#define ON_WM_CLOSE() DYVEX_ON_WM(WM_CLOSE, CrackVoid, OnClose)                     // void ()
#define ON_WM_SIZE() DYVEX_ON_WM(WM_SIZE, CrackSize, OnSize)                        // void (UINT nType, int cx, int cy)
#define ON_WM_SIZING() DYVEX_ON_WM(WM_SIZING, CrackSizing, OnSizing)                // void (UINT fwSide, LPRECT)
#define ON_WM_MOVE() DYVEX_ON_WM(WM_MOVE, CrackMove, OnMove)                        // void (int x, int y)
#define ON_WM_SHOWWINDOW() DYVEX_ON_WM(WM_SHOWWINDOW, CrackShowWindow, OnShowWindow)  // void (BOOL, UINT nStatus)
#define ON_WM_GETMINMAXINFO() DYVEX_ON_WM(WM_GETMINMAXINFO, CrackGetMinMaxInfo, OnGetMinMaxInfo)
#define ON_WM_ACTIVATE() DYVEX_ON_WM(WM_ACTIVATE, CrackActivate, OnActivate)  // void (UINT, CWnd*, BOOL)
#define ON_WM_MDIACTIVATE() DYVEX_ON_WM(WM_MDIACTIVATE, CrackMDIActivate, OnMDIActivate)  // void (BOOL, CWnd*, CWnd*)
#define ON_WM_MOUSEACTIVATE() DYVEX_ON_WM(WM_MOUSEACTIVATE, CrackMouseActivate, OnMouseActivate)  // int (CWnd*, UINT, UINT)

// Painting
#define ON_WM_PAINT() DYVEX_ON_WM(WM_PAINT, CrackVoid, OnPaint)
#define ON_WM_ERASEBKGND() DYVEX_ON_WM(WM_ERASEBKGND, CrackEraseBkgnd, OnEraseBkgnd)  // BOOL (CDC*)
#define ON_WM_CTLCOLOR() DYVEX_ON_WM(WM_CTLCOLOR, CrackCtlColor, OnCtlColor)          // HBRUSH (CDC*, CWnd*, UINT)
#define ON_WM_CTLCOLOR_REFLECT() \
    DYVEX_ON_WM(WM_CTLCOLOR + WM_REFLECT_BASE, CrackCtlColorReflect, CtlColor)  // HBRUSH (CDC*, UINT)
#define ON_WM_DRAWITEM() DYVEX_ON_WM(WM_DRAWITEM, CrackDrawItem, OnDrawItem)           // void (int, LPDRAWITEMSTRUCT)
#define ON_WM_MEASUREITEM() DYVEX_ON_WM(WM_MEASUREITEM, CrackMeasureItem, OnMeasureItem)

// Focus and cursor
#define ON_WM_SETFOCUS() DYVEX_ON_WM(WM_SETFOCUS, CrackFocus, OnSetFocus)      // void (CWnd* pOldWnd)
#define ON_WM_KILLFOCUS() DYVEX_ON_WM(WM_KILLFOCUS, CrackFocus, OnKillFocus)   // void (CWnd* pNewWnd)
#define ON_WM_SETCURSOR() DYVEX_ON_WM(WM_SETCURSOR, CrackSetCursor, OnSetCursor)  // BOOL (CWnd*, UINT, UINT)
#define ON_WM_CAPTURECHANGED() DYVEX_ON_WM(WM_CAPTURECHANGED, CrackCaptureChanged, OnCaptureChanged)

// Mouse: void (UINT nFlags, CPoint point)
#define ON_WM_MOUSEMOVE() DYVEX_ON_WM(WM_MOUSEMOVE, CrackMouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() DYVEX_ON_WM(WM_LBUTTONDOWN, CrackMouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() DYVEX_ON_WM(WM_LBUTTONUP, CrackMouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() DYVEX_ON_WM(WM_LBUTTONDBLCLK, CrackMouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() DYVEX_ON_WM(WM_RBUTTONDOWN, CrackMouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() DYVEX_ON_WM(WM_RBUTTONUP, CrackMouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() DYVEX_ON_WM(WM_RBUTTONDBLCLK, CrackMouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() DYVEX_ON_WM(WM_MBUTTONDOWN, CrackMouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() DYVEX_ON_WM(WM_MBUTTONUP, CrackMouse, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() DYVEX_ON_WM(WM_MBUTTONDBLCLK, CrackMouse, OnMButtonDblClk)
#define ON_WM_MOUSEHOVER() DYVEX_ON_WM(WM_MOUSEHOVER, CrackMouse, OnMouseHover)
#define ON_WM_MOUSELEAVE() DYVEX_ON_WM(WM_MOUSELEAVE, CrackVoid, OnMouseLeave)  // void ()
#define ON_WM_MOUSEWHEEL() DYVEX_ON_WM(WM_MOUSEWHEEL, CrackMouseWheel, OnMouseWheel)  // BOOL (UINT, short, CPoint)

// Keyboard: void (UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYDOWN() DYVEX_ON_WM(WM_KEYDOWN, CrackKey, OnKeyDown)
#define ON_WM_KEYUP() DYVEX_ON_WM(WM_KEYUP, CrackKey, OnKeyUp)
#define ON_WM_SYSKEYDOWN() DYVEX_ON_WM(WM_SYSKEYDOWN, CrackKey, OnSysKeyDown)
#define ON_WM_SYSKEYUP() DYVEX_ON_WM(WM_SYSKEYUP, CrackKey, OnSysKeyUp)
#define ON_WM_CHAR() DYVEX_ON_WM(WM_CHAR, CrackKey, OnChar)
#define ON_WM_SYSCHAR() DYVEX_ON_WM(WM_SYSCHAR, CrackKey, OnSysChar)
#define ON_WM_GETDLGCODE() DYVEX_ON_WM(WM_GETDLGCODE, CrackGetDlgCode, OnGetDlgCode)  // UINT ()

// Scrolling and timers
#define ON_WM_HSCROLL() DYVEX_ON_WM(WM_HSCROLL, CrackScroll, OnHScroll)  // void (UINT nSBCode, UINT nPos, CScrollBar*)
#define ON_WM_VSCROLL() DYVEX_ON_WM(WM_VSCROLL, CrackScroll, OnVScroll)
#define ON_WM_TIMER() DYVEX_ON_WM(WM_TIMER, CrackTimer, OnTimer)  // void (UINT_PTR nIDEvent)

// Other
#define ON_WM_CONTEXTMENU() DYVEX_ON_WM(WM_CONTEXTMENU, CrackContextMenu, OnContextMenu)  // void (CWnd*, CPoint)
#define ON_WM_DROPFILES() DYVEX_ON_WM(WM_DROPFILES, CrackDropFiles, OnDropFiles)          // void (HDROP)
#define ON_WM_COPYDATA() DYVEX_ON_WM(WM_COPYDATA, CrackCopyData, OnCopyData)  // BOOL (CWnd*, COPYDATASTRUCT*)
#define ON_WM_INITMENUPOPUP() \
    DYVEX_ON_WM(WM_INITMENUPOPUP, CrackInitMenuPopup, OnInitMenuPopup)  // void (CMenu*, UINT nIndex, BOOL bSysMenu)
#define ON_WM_SETTINGCHANGE() \
    DYVEX_ON_WM(WM_SETTINGCHANGE, CrackSettingChange, OnSettingChange)  // void (UINT uFlags, LPCTSTR lpszSection)
#define ON_WM_SYSCOLORCHANGE() DYVEX_ON_WM(WM_SYSCOLORCHANGE, CrackVoid, OnSysColorChange)
#define ON_WM_FONTCHANGE() DYVEX_ON_WM(WM_FONTCHANGE, CrackVoid, OnFontChange)
#define ON_WM_THEMECHANGED() DYVEX_ON_WM(WM_THEMECHANGED, CrackThemeChanged, OnThemeChanged)  // LRESULT ()
