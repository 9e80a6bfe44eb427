/*
 * Implements a tooltip window as a message procedure with per-window state, plus a thin control
 * class whose methods pack arguments and send TTM_ messages to it. The state is created at
 * WM_NCCREATE, and tool messages then edit a list in which a tool is known by its window and id.
 * Relayed mouse moves pick the tool under the pointer and arm a timer; when it fires, the text is
 * fetched, measured and shown, and a second timer takes the tip down again. The hovered, shown and
 * tracked tools are kept as positions in that list, so code that removes a tool must also correct
 * them.
 */
#include "platform/ui/controls/ToolTipCtrl.h"

#include <QWidget>

#include "platform/base/UiHooks.h"
#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/qt/ControlHost.h"
#include "platform/ui/qt/HostWidget.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace dyvex::ui {

namespace {

// Timer ids on the tip window. The first waits before showing the hovered tool, the second limits
// how long a shown tip stays up.
constexpr UINT_PTR kInitialTimer = 1;
constexpr UINT_PTR kAutoPopTimer = 2;

// One registered tool. The pair hwnd and id is its key, and hwnd also receives its notifications.
// With TTF_IDISHWND in flags, id holds the handle of the window to watch and rect is not used for
// hit testing; otherwise rect is an area in hwnd's client coordinates.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{0, 0, 0, 0};
    HINSTANCE hinst = nullptr;
    // At most one text source is in force: callback, a nonzero textId, or text. SetToolText resets
    // the others when it picks one.
    bool callback = false;
    CString text;
    UINT textId = 0;
    LPARAM lParam = 0;
};

// State of one tip window, created in ToolTipProc at WM_NCCREATE.
struct ToolTipState : ControlState {
    std::vector<Tool> tools;
    bool active = true;
    // CLR_INVALID means no colour of its own: the system tooltip colour is looked up each time it
    // is needed.
    COLORREF bk = CLR_INVALID;
    COLORREF fg = CLR_INVALID;
    // Wrapping width in pixels. Zero or less keeps the text on a single line.
    int maxWidth = -1;
    RECT margin{0, 0, 0, 0};
    // Only the handle is held and nothing here deletes it, so whoever sends WM_SETFONT must keep
    // the font alive while the tip uses it.
    HFONT font = nullptr;
    // Delays in milliseconds: before a first tip, before an open tip is taken down, and before the
    // next tip when the pointer moves on from a tool whose tip was showing.
    int initial = 500;
    int autoPop = 5000;
    int reshow = 100;
    // The tool under the pointer (by index + 1; 0 for none) and the one shown.
    size_t hover = 0;
    size_t shown = 0;
    POINT lastCursor{0, 0};
    // Tracking.
    size_t tracked = 0;
    POINT trackPos{0, 0};
    // Text last shown, kept so that Paint can draw it without asking the tool's window again.
    CString text;
};

ToolTipState* State(HWND hwnd)
{
    return StateOf<ToolTipState>(hwnd);
}

// Returns index + 1 so that 0 can mean not found; callers subtract 1 before indexing. The third of
// three tools gives 3, stored at tools[2].
size_t FindTool(const ToolTipState& s, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < s.tools.size(); ++i) {
        if (s.tools[i].hwnd == hwnd && s.tools[i].id == id)
            return i + 1;
    }
    return 0;
}

// A null ti counts as not found, so message handlers may use ti freely once this has returned
// nonzero.
size_t FindTool(const ToolTipState& s, const TOOLINFOW* ti)
{
    return ti ? FindTool(s, ti->hwnd, ti->uId) : 0;
}

// The text is asked for when shown, a string resource, or a string of its own.
void SetToolText(Tool& tool, LPCWSTR text)
{
    // The callback marker is a special pointer value, not a string, so it is tested before
    // anything could read through it.
    tool.callback = text == LPSTR_TEXTCALLBACKW;
    tool.textId = 0;
    tool.text.Empty();
    if (tool.callback)
        return;
    // A pointer made by MAKEINTRESOURCE carries a string id in its low word and must not be read
    // as text. A null pointer matches neither branch and leaves the tool with empty text.
    if (text && IS_INTRESOURCE(text))
        tool.textId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text));
    else if (text)
        tool.text = text;
}

// Overwrites the whole entry, key included. The text is copied into the tool, so the caller's
// string need not outlive the message.
void StoreTool(Tool& tool, const TOOLINFOW& ti)
{
    tool.flags = ti.uFlags;
    tool.hwnd = ti.hwnd;
    tool.id = ti.uId;
    tool.rect = ti.rect;
    tool.hinst = ti.hinst;
    tool.lParam = ti.lParam;
    SetToolText(tool, ti.lpszText);
}

CString StringResource(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Resolves the text at the moment of showing: string resource first, then the stored text, and for
// callback tools a synchronous TTN_GETDISPINFOW to the tool's window. That handler runs arbitrary
// code and may send messages back to this tip, which is why Show checks its index again
// afterwards.
CString ToolText(HWND tip, Tool& tool)
{
    if (tool.textId)
        return StringResource(tool.textId);
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOW info{};
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = tool.id;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = tool.flags;
    info.lParam = tool.lParam;
    info.hinst = nullptr;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&info));
    // The handler may answer with a string id in lpszText, with a pointer, or by filling szText.
    // The id case comes first because such a value must not be read as a pointer.
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && IS_INTRESOURCE(info.lpszText))
        return StringResource(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)));
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW)
        return CString(info.lpszText);
    // A handler may fill szText to its last character, so the end is forced before it is read as a
    // string. If the handler set nothing, info is still zeroed and the result is empty.
    info.szText[std::size(info.szText) - 1] = L'\0';
    return CString(info.szText);
}

void Notify(HWND tip, const Tool& tool, UINT code)
{
    NMHDR hdr{};
    hdr.hwndFrom = tip;
    hdr.idFrom = tool.id;
    hdr.code = code;
    SendMessageW(tool.hwnd, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&hdr));
}

// Stops both timers even when no tip is up, which also cancels a tip still waiting for its initial
// delay. It leaves hover alone; callers that want the same tool to start over clear it themselves.
void Hide(HWND tip, ToolTipState& s)
{
    KillTimer(tip, kInitialTimer);
    KillTimer(tip, kAutoPopTimer);
    if (s.shown == 0)
        return;
    // shown is cleared before TTN_POP goes out, so a handler that hides the tip again finds
    // nothing to do and no second TTN_POP is sent.
    size_t shown = s.shown;
    s.shown = 0;
    if (shown <= s.tools.size())
        Notify(tip, s.tools[shown - 1], TTN_POP);
    ShowWindow(tip, SW_HIDE);
}

// Measures with the font and wrapping mode that Paint will use; the two must stay in step or the
// text will not fit its window.
CSize TextSize(HWND tip, ToolTipState& s, const CString& text, UINT format)
{
    HDC hdc = GetDC(tip);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ old = s.font ? SelectObject(hdc, s.font) : nullptr;
    // Without a maximum width the text gets 0x7FFF pixels to run in. The height starts at 0
    // because DT_CALCRECT works it out and draws nothing.
    CRect rc(0, 0, s.maxWidth > 0 ? s.maxWidth : 0x7FFF, 0);
    UINT flags = format | DT_CALCRECT;
    if (s.maxWidth > 0)
        flags |= DT_WORDBREAK;
    else
        flags |= DT_SINGLELINE;
    dc->DrawText(text.IsEmpty() ? CString(L" ") : text, &rc, flags);
    // The earlier font goes back before the device context is released, so the context does not
    // keep the tip's font selected.
    if (old)
        SelectObject(hdc, old);
    ReleaseDC(tip, hdc);
    return CSize(rc.Width(), rc.Height());
}

// Shows tool i at a screen point (its top-left, or below the pointer).
void Show(HWND tip, ToolTipState& s, size_t index, POINT at)
{
    Tool& tool = s.tools[index - 1];
    CString text = ToolText(tip, tool);
    // The callback may have removed or changed tools.
    if (index > s.tools.size())
        return;
    // Empty text means there is nothing to show, so a tip that is already up is taken down instead
    // of being left as a blank box.
    if (text.IsEmpty()) {
        Hide(tip, s);
        return;
    }
    s.text = text;
    SetWindowTextW(tip, text.GetString());
    WindowRecord* r = Record(tip);
    UINT format = (r && (r->style & TTS_NOPREFIX)) ? DT_NOPREFIX : 0;
    CSize size = TextSize(tip, s, text, format);
    // The extra pixels leave room for the frame and padding that Paint uses. Text of 100 by 16
    // with zero margins gives a window of 108 by 20, in which Paint draws from x 4 to 107 and y 1
    // to 19.
    int cx = size.cx + 6 + s.margin.left + s.margin.right + 2;
    int cy = size.cy + 2 + s.margin.top + s.margin.bottom + 2;
    // Set before TTN_SHOW so that a handler calling back into the tip already sees this tool as
    // the shown one.
    s.shown = index;
    Notify(tip, tool, TTN_SHOW);
    // SWP_NOACTIVATE keeps the focus where it is, so the user can go on typing while the tip
    // appears.
    SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, cx, cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
    KillTimer(tip, kInitialTimer);
    // Tracking tips stay until they are turned off, and an autoPop of 0 also means no time limit.
    // Showing again with the same timer id restarts the count.
    if (!(tool.flags & TTF_TRACK) && s.autoPop > 0)
        SetTimer(tip, kAutoPopTimer, static_cast<UINT>(s.autoPop), nullptr);
}

// Finds the tool under a client point of hwnd, as index + 1. The first match wins where rectangles
// overlap, and tracking tools are skipped since the pointer does not drive them. PtInRect leaves
// out the right and bottom edges: a rectangle from 0 to 10 contains x 9 but not 10.
size_t HitTool(const ToolTipState& s, HWND hwnd, POINT client)
{
    for (size_t i = 0; i < s.tools.size(); ++i) {
        const Tool& t = s.tools[i];
        if (t.flags & TTF_TRACK)
            continue;
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == hwnd)
                return i + 1;
        } else if (t.hwnd == hwnd && PtInRect(&t.rect, client)) {
            return i + 1;
        }
    }
    return 0;
}

// Drives the tip from mouse messages the application passes on. The position in a move message
// must still be in client coordinates of msg.hwnd, because it is used for the hit test and
// converted to screen coordinates here.
void Relay(HWND tip, ToolTipState& s, const MSG& msg)
{
    switch (msg.message) {
    case WM_MOUSEMOVE: {
        POINT client{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        size_t hit = s.active ? HitTool(s, msg.hwnd, client) : 0;
        POINT screen = client;
        ClientToScreen(msg.hwnd, &screen);
        // Recorded before the early return below, so a tip whose delay is running appears where
        // the pointer is by then, not where it entered the tool.
        s.lastCursor = screen;
        // Moves within the same tool do not restart the delay; it counts from the moment the tool
        // was entered.
        if (hit == s.hover)
            return;
        s.hover = hit;
        // Must be read before Hide, which clears shown. It selects the delay: with the defaults a
        // first tip waits 500 ms, while going straight from one showing tool to another waits 100
        // ms.
        bool wasShowing = s.shown != 0;
        Hide(tip, s);
        if (hit)
            SetTimer(tip, kInitialTimer, static_cast<UINT>(wasShowing ? s.reshow : s.initial), nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_NCMOUSEMOVE:
        Hide(tip, s);
        // Forgetting the tool lets the next move over it count as a new entry and start the delay
        // again.
        s.hover = 0;
        return;
    default:
        return;
    }
}

// Draws the text that Show stored. The whole client area is filled here, which is why
// WM_ERASEBKGND has nothing to do.
void Paint(HWND tip, ToolTipState& s)
{
    PAINTSTRUCT ps{};
    HDC hdc = BeginPaint(tip, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    CRect client;
    GetClientRect(tip, &client);
    COLORREF bk = s.bk != CLR_INVALID ? s.bk : GetSysColor(COLOR_INFOBK);
    COLORREF fg = s.fg != CLR_INVALID ? s.fg : GetSysColor(COLOR_INFOTEXT);
    dc->FillSolidRect(&client, bk);
    WindowRecord* r = Record(tip);
    // Without WS_BORDER the one-pixel frame is drawn by hand inside the client area.
    if (r && (r->style & WS_BORDER) == 0) {
        CBrush frame(GetSysColor(COLOR_WINDOWFRAME));
        dc->FrameRect(&client, &frame);
    }
    HGDIOBJ old = s.font ? SelectObject(hdc, s.font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(fg);
    CRect text(client.left + 1 + 3 + s.margin.left, client.top + 1 + s.margin.top, client.right - 1 - s.margin.right,
               client.bottom - 1 - s.margin.bottom);
    // Same prefix and wrapping choices as in Show and TextSize. With DT_NOPREFIX an ampersand is
    // drawn as itself; otherwise it marks the next letter for underlining.
    UINT format = ((r && (r->style & TTS_NOPREFIX)) ? DT_NOPREFIX : 0) | (s.maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    dc->DrawText(s.text, &text, format);
    if (old)
        SelectObject(hdc, old);
    EndPaint(tip, &ps);
}

} // namespace

// Window procedure of the tip. It handles tool list, display, appearance and timer messages on the
// window's ToolTipState and leaves the rest to DefWindowProcW.
LRESULT CALLBACK ToolTipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        if (WindowRecord* r = Record(hwnd)) {
            r->controlState = std::make_unique<ToolTipState>();
            // The pointer goes through a tip to the window under it (WM_NCHITTEST says
            // so too): a tip over its tool must not take the tool's mouse.
            r->mouseTransparent = true;
            if (r->widget) {
                r->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
                r->widget->setWindowFlag(Qt::ToolTip, true);
            }
        }
        return TRUE;
    }
    // Without state, as for messages that arrive before WM_NCCREATE, only default handling is
    // possible.
    ToolTipState* s = State(hwnd);
    if (s == nullptr)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Meaningful only for the messages that carry a TOOLINFOW; other cases read lParam in their
    // own way and must not touch ti.
    auto* ti = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (message) {
    case TTM_ADDTOOLW: {
        if (!ti)
            return FALSE;
        Tool tool;
        StoreTool(tool, *ti);
        // Adding a tool with a known window and id replaces the old entry in place, so keys stay
        // unique and the stored positions remain valid.
        if (size_t at = FindTool(*s, ti))
            s->tools[at - 1] = tool;
        else
            s->tools.push_back(tool);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        size_t at = FindTool(*s, ti);
        if (!at)
            return 0;
        // Hide must run before the erase, since it sends TTN_POP using the entry that is about to
        // go.
        if (s->shown == at)
            Hide(hwnd, *s);
        s->tools.erase(s->tools.begin() + static_cast<std::ptrdiff_t>(at - 1));
        // Moves the remembered positions along with the list. After deleting tool 2, a hover of 3
        // becomes 2, a hover of 2 becomes 0 and a hover of 1 stays.
        auto shift = [at](size_t& i) { i = i == at ? 0 : i > at ? i - 1 : i; };
        shift(s->shown);
        shift(s->hover);
        shift(s->tracked);
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        size_t at = FindTool(*s, ti);
        if (!at)
            return 0;
        SetToolText(s->tools[at - 1], ti->lpszText);
        // Showing again at the window's present corner fits the tip to the new text without moving
        // it.
        if (s->shown == at) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            Show(hwnd, *s, at, POINT{wr.left, wr.top});
        }
        return 0;
    }
    case TTM_NEWTOOLRECTW:
        if (size_t at = FindTool(*s, ti))
            s->tools[at - 1].rect = ti->rect;
        return 0;
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(s->tools.size());
    case TTM_GETTOOLINFOW:
    case TTM_GETTEXTW: {
        size_t at = FindTool(*s, ti);
        if (!at)
            return FALSE;
        Tool& tool = s->tools[at - 1];
        if (message == TTM_GETTOOLINFOW) {
            ti->uFlags = tool.flags;
            ti->rect = tool.rect;
            ti->hinst = tool.hinst;
            ti->lParam = tool.lParam;
        }
        // A callback tool reports the callback marker. Otherwise text is copied only if the caller
        // supplied a real buffer in lpszText.
        if (tool.callback && message == TTM_GETTOOLINFOW) {
            ti->lpszText = LPSTR_TEXTCALLBACKW;
        } else if (ti->lpszText && ti->lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(ti->lpszText)) {
            // TTM_GETTEXT gives the buffer size in wParam; 80 characters otherwise.
            size_t room = message == TTM_GETTEXTW && wParam ? wParam : 80;
            // Callback tools give an empty string here; their window is asked only when the tip is
            // shown.
            CString text = tool.callback ? CString() : tool.textId ? StringResource(tool.textId) : tool.text;
            size_t n = std::min<size_t>(text.GetLength(), room - 1);
            std::copy(text.GetString(), text.GetString() + n, ti->lpszText);
            ti->lpszText[n] = L'\0';
        }
        return TRUE;
    }
    case TTM_SETTOOLINFOW:
        if (size_t at = FindTool(*s, ti))
            StoreTool(s->tools[at - 1], *ti);
        return 0;
    // Turning the tip off hides it and forgets the hovered tool. Turning it on shows nothing by
    // itself; the next relayed move or tracking message does.
    case TTM_ACTIVATE:
        s->active = wParam != 0;
        if (!s->active) {
            Hide(hwnd, *s);
            s->hover = 0;
        }
        return 0;
    case TTM_RELAYEVENT:
        if (lParam)
            Relay(hwnd, *s, *reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_POP:
        Hide(hwnd, *s);
        return 0;
    case TTM_UPDATE:
        if (s->shown) {
            RECT wr;
            GetWindowRect(hwnd, &wr);
            Show(hwnd, *s, s->shown, POINT{wr.left, wr.top});
        }
        return 0;
    // Starting needs a known tool. Stopping takes effect for the tracked tool or for one that is
    // not found, and is ignored for a different registered tool.
    case TTM_TRACKACTIVATE: {
        size_t at = FindTool(*s, ti);
        if (wParam && at) {
            s->tracked = at;
            if (s->active)
                Show(hwnd, *s, at, s->trackPos);
        } else if (!wParam && (at == 0 || at == s->tracked)) {
            if (s->shown && s->shown == s->tracked)
                Hide(hwnd, *s);
            s->tracked = 0;
        }
        return 0;
    }
    case TTM_TRACKPOSITION:
        // The coordinates are signed, as screens left of or above the primary one have negative
        // positions. The point is stored even while nothing is tracked, so it can be set before
        // tracking starts.
        s->trackPos = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->tracked && s->shown == s->tracked)
            SetWindowPos(hwnd, nullptr, s->trackPos.x, s->trackPos.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case TTM_SETDELAYTIME: {
        // Only the low word counts, read as signed. A negative value restores the default, and so
        // does anything from 32768 to 65535.
        int ms = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        switch (wParam) {
        case TTDT_INITIAL: s->initial = ms < 0 ? 500 : ms; break;
        case TTDT_AUTOPOP: s->autoPop = ms < 0 ? 5000 : ms; break;
        case TTDT_RESHOW: s->reshow = ms < 0 ? 100 : ms; break;
        default:
            // The automatic setting derives the others from one value: 1000 gives 1000 ms initial,
            // 10000 ms auto-pop and 200 ms reshow.
            s->initial = ms < 0 ? 500 : ms;
            s->autoPop = ms < 0 ? 5000 : ms * 10;
            s->reshow = ms < 0 ? 100 : ms / 5;
            break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? s->autoPop : wParam == TTDT_RESHOW ? s->reshow : s->initial;
    case TTM_SETMAXTIPWIDTH: {
        int old = s->maxWidth;
        s->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH:
        return s->maxWidth;
    case TTM_SETTIPBKCOLOR:
        s->bk = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_SETTIPTEXTCOLOR:
        s->fg = static_cast<COLORREF>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TTM_GETTIPBKCOLOR:
        return s->bk != CLR_INVALID ? s->bk : GetSysColor(COLOR_INFOBK);
    case TTM_GETTIPTEXTCOLOR:
        return s->fg != CLR_INVALID ? s->fg : GetSysColor(COLOR_INFOTEXT);
    case TTM_SETMARGIN:
        if (lParam)
            s->margin = *reinterpret_cast<const RECT*>(lParam);
        return 0;
    case TTM_GETMARGIN:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = s->margin;
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_TIMER:
        if (wParam == kInitialTimer) {
            // Window timers repeat, so this one is stopped after its first tick.
            KillTimer(hwnd, kInitialTimer);
            if (s->hover && s->active)
                Show(hwnd, *s, s->hover, POINT{s->lastCursor.x, s->lastCursor.y + 20});
            return 0;
        }
        // hover is kept on purpose of the flow in Relay: the tip does not return while the pointer
        // stays on the same tool, only after it leaves and comes back or a button is used.
        if (wParam == kAutoPopTimer) {
            Hide(hwnd, *s);
            return 0;
        }
        break;
    case WM_PAINT:
        Paint(hwnd, *s);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace dyvex::ui

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(pParentWnd, dwStyle, WS_EX_TOPMOST);
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx)
{
    HWND owner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    // WS_CHILD is removed because the tip must be a popup that can extend beyond its owner.
    // Position and size do not matter yet, since Show sets both.
    return CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASSW, nullptr, WS_POPUP | (dwStyle & ~WS_CHILD), CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr);
}

// Builds the key that tools are found by, so later calls must pass the same window and id as
// AddTool did. With id 0 the window itself is the tool: its handle becomes the id and its parent
// gets the notifications, or the window itself if it has no parent. A button in a dialog thus
// gives the dialog as hwnd and the button's handle as uId.
void CToolTipCtrl::FillInToolInfo(TOOLINFOW& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    ti = TOOLINFOW{};
    ti.cbSize = sizeof(ti);
    HWND hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    if (nIDTool == 0) {
        ti.hwnd = hwnd ? ::GetParent(hwnd) : nullptr;
        if (!ti.hwnd)
            ti.hwnd = hwnd;
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    } else {
        ti.hwnd = hwnd;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (pWnd && nIDTool != 0)
        pWnd->GetClientRect(&ti.rect);
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    // The id travels as a MAKEINTRESOURCE pointer, which SetToolText recognises, and the string is
    // loaded when the tip is shown.
    return AddTool(pWnd, MAKEINTRESOURCEW(nIDText), lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPWSTR>(lpszText);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    UpdateTipText(MAKEINTRESOURCEW(nIDText), pWnd, nIDTool);
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // lpRect is read without a check and must not be null.
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TOOLINFOW ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Room for 1023 characters and the terminator. The buffer starts zeroed, so an unknown tool
    // yields an empty string.
    std::vector<wchar_t> buffer(1024, L'\0');
    ti.lpszText = buffer.data();
    SendMessage(TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&ti));
    str = buffer.data();
}

BOOL CToolTipCtrl::GetToolInfo(TOOLINFOW& toolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    // This clears toolInfo first, including any lpszText the caller had set, so ordinary text is
    // not returned here; GetText is the way to read it.
    FillInToolInfo(toolInfo, pWnd, nIDTool);
    return static_cast<BOOL>(SendMessage(TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&toolInfo)));
}

void CToolTipCtrl::SetToolInfo(LPTOOLINFOW lpToolInfo)
{
    SendMessage(TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(lpToolInfo));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    SendMessage(TTM_ACTIVATE, bActivate);
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}

void CToolTipCtrl::Pop()
{
    SendMessage(TTM_POP);
}

void CToolTipCtrl::Update()
{
    SendMessage(TTM_UPDATE);
}

void CToolTipCtrl::SetDelayTime(UINT nDelay)
{
    // Sets the three delays from one value; the procedure keeps only its low 16 bits.
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(nDelay));
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime)
{
    // Here dwDuration names which delay to set, one of the TTDT_ values, and iTime is the time in
    // milliseconds.
    SendMessage(TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0));
}

int CToolTipCtrl::GetDelayTime(DWORD dwDuration) const
{
    return static_cast<int>(SendMessage(TTM_GETDELAYTIME, dwDuration));
}

int CToolTipCtrl::SetMaxTipWidth(int iWidth)
{
    // Returns the previous width. A positive width turns on word wrapping, while 0 or -1 goes back
    // to a single line.
    return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, iWidth));
}

void CToolTipCtrl::SetTipBkColor(COLORREF clr)
{
    SendMessage(TTM_SETTIPBKCOLOR, clr);
}

void CToolTipCtrl::SetTipTextColor(COLORREF clr)
{
    SendMessage(TTM_SETTIPTEXTCOLOR, clr);
}

COLORREF CToolTipCtrl::GetTipBkColor() const
{
    // Gives the colour in effect, so the system colour comes back when none was set.
    return static_cast<COLORREF>(SendMessage(TTM_GETTIPBKCOLOR));
}

COLORREF CToolTipCtrl::GetTipTextColor() const
{
    return static_cast<COLORREF>(SendMessage(TTM_GETTIPTEXTCOLOR));
}

void CToolTipCtrl::SetMargin(LPRECT lprc)
{
    SendMessage(TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(lprc));
}

void CToolTipCtrl::GetMargin(LPRECT lprc) const
{
    SendMessage(TTM_GETMARGIN, 0, reinterpret_cast<LPARAM>(lprc));
}
