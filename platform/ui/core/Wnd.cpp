/*
 * Implements the Win32 window functions on top of Qt widgets, and the CWnd class on top of those
 * functions. Each local window is a WindowRecord found by handle in one table; it holds the
 * styles, geometry, pixels, timers and the link to its CWnd. Messages reach a window through
 * CallWindow, which runs CWnd::WindowProc or the class procedure, and fall back to DefWindowProcW.
 * Any message may run a handler that destroys the window, so records must be looked up again by
 * handle after sending one. Destroyed records wait in a graveyard until no dispatch is running.
 */
#include "platform/ui/core/Wnd.h"

#include <QScrollBar>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "platform/base/CmdUI.h"
#include "platform/base/MessageMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Thread.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WinError.h"
#include "platform/ui/controls/ControlDefs.h"
#include "platform/ui/core/UiClock.h"
#include "platform/ui/shell/ForeignWindows.h"
#include "platform/ui/shell/WindowDirectory.h"
#include "platform/ui/qt/GdiRecords.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

#ifndef ERROR_INVALID_WINDOW_HANDLE
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#endif
#ifndef ERROR_TLW_WITH_WSCHILD
#define ERROR_TLW_WITH_WSCHILD 1406L
#endif
#ifndef ERROR_CANNOT_FIND_WND_CLASS
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#endif

using dyvex::ui::WindowRecord;

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace dyvex::ui {
namespace {

// Guards the handle table and the handle counter. It must be released before a message is sent or
// Record is called, since both take it again and the mutex is not recursive.
std::mutex g_tableLock;
// The tables are never destroyed: windows may still exist when the process ends.
auto& g_table = *new std::unordered_map<std::uintptr_t, WindowRecord*>;
// Counts upwards and never goes back, so a stale handle finds nothing instead of a newer window.
// The start lies above the desktop handle and the small special values such as HWND_BOTTOM.
std::uintptr_t g_nextSerial = 0x10000;
auto& g_topLevels = *new std::vector<HWND>;  // stacking order, topmost first
// Records of destroyed windows stay allocated until no handler can still hold them.
auto& g_graveyard = *new std::vector<WindowRecord*>;

// The desktop has no record, so Record gives null for it; functions that accept the desktop test
// for this value first.
const HWND kDesktop = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x100));

// Focus and capture belong to a thread: one thread's calls do not see another thread's focus
// window.
thread_local HWND t_focus = nullptr;
thread_local HWND t_capture = nullptr;

// The message being handled on this thread. CWnd::Default passes these original values on.
struct CurrentMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local CurrentMessage t_current{nullptr, 0, 0, 0};
// The number of CallWindow calls now running on this thread; above zero, a caller further up the
// stack may still hold a record.
thread_local int t_dispatchDepth = 0;

std::mutex g_classLock;
// Guarded by g_classLock. A map keeps its elements in place when others are added and nothing here
// removes one, so pointers to a class and to its name stay good.
std::map<std::wstring, WindowClass>& Classes()
{
    static std::map<std::wstring, WindowClass> classes;
    return classes;
}

const wchar_t kDefaultClass[] = L"AfxWnd";

// Finds a class by name and adds the built-in default class on first use. A null, empty or integer
// name means the default class; an unknown name gives null.
const WindowClass* FindClass(LPCWSTR name)
{
    std::lock_guard<std::mutex> lock(g_classLock);
    auto& classes = Classes();
    // The default class is added only to an empty map. This is why the two registering functions
    // call FindClass(nullptr) before they add anything.
    if (classes.empty()) {
        WindowClass c;
        c.name = kDefaultClass;
        c.style = CS_DBLCLKS;
        c.cursor = LoadCursorW(nullptr, IDC_ARROW);
        // By Windows convention a background may be a system colour index plus one in place of a
        // real brush; the one keeps colour 0 apart from "no brush".
        c.background = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
        classes.emplace(c.name, c);
    }
    std::wstring key = (name == nullptr || IS_INTRESOURCE(name) || *name == 0) ? std::wstring(kDefaultClass) : name;
    auto it = classes.find(key);
    return it == classes.end() ? nullptr : &it->second;
}

// The caller must hold g_tableLock, which protects the counter.
HWND NewHandle()
{
    return reinterpret_cast<HWND>(g_nextSerial++);
}

// Returns the real list that orders the window among its siblings, so changes through the
// reference take effect. A window that is not a child, or whose parent is gone, belongs to the
// top-level list.
std::vector<HWND>& SiblingList(WindowRecord& r)
{
    if (r.IsChild() && r.parent) {
        if (WindowRecord* p = Record(r.parent))
            return p->children;
    }
    return g_topLevels;
}

// The WM_CTLCOLOR messages have consecutive numbers, so a range test covers them.
bool IsCtlColorMessage(UINT message)
{
    return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
}

}  // namespace

std::mutex& TableLock()
{
    return g_tableLock;
}

// For callers that already hold g_tableLock; calling Record there would lock the same mutex twice.
WindowRecord* FindRecordLocked(HWND hWnd)
{
    auto it = g_table.find(reinterpret_cast<std::uintptr_t>(hWnd));
    return it == g_table.end() ? nullptr : it->second;
}

// The pointer is good for use up to the next message sent. After that the window may be gone, and
// a new lookup by handle tells whether it is.
WindowRecord* Record(HWND hWnd)
{
    if (hWnd == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_tableLock);
    return FindRecordLocked(hWnd);
}

// A copy, so a caller may send messages while walking it even if windows are created or destroyed
// meanwhile.
std::vector<HWND> TopLevelWindows()
{
    return g_topLevels;
}

// Deletes the records of destroyed windows, but only when this thread is inside no window
// procedure, since a CallWindow further up the stack may still hold one.
void FreeGraveyard()
{
    if (t_dispatchDepth != 0)
        return;
    std::vector<WindowRecord*> dead;
    // Empties the shared list before deleting, so the list never holds a pointer to a deleted
    // record.
    dead.swap(g_graveyard);
    for (WindowRecord* r : dead)
        delete r;
}

// Tells whether we draw a one-pixel border ourselves. A top-level window qualifies only as a popup
// without a full caption, as the others have their frame from the window system.
bool HasThinFrame(const WindowRecord& r)
{
    if ((r.style & WS_BORDER) == 0)
        return false;
    if (r.IsChild())
        return true;
    // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the whole value must be
    // compared; a plain bit test would take a bordered popup for a captioned one.
    return (r.style & WS_POPUP) != 0 && (r.style & WS_CAPTION) != WS_CAPTION;
}

// Only a resizable popup without a caption has a sizing frame inside its rectangle. For children
// and captioned windows the width is 0.
int SizingFrameWidth(const WindowRecord& r)
{
    if (r.IsChild() || (r.style & WS_THICKFRAME) == 0 || (r.style & WS_POPUP) == 0 ||
        (r.style & WS_CAPTION) == WS_CAPTION)
        return 0;
    return GetSystemMetrics(SM_CXFRAME);
}

// The space between a window's rectangle and its client area. A child with WS_EX_CLIENTEDGE and
// WS_BORDER has 2 + 1 = 3 pixels on each side; if its vertical bar is 17 wide, the right side
// becomes 20.
Insets NonClientInsets(const WindowRecord& r)
{
    Insets in;
    int border = SizingFrameWidth(r);
    if (r.exStyle & WS_EX_CLIENTEDGE)
        border += 2;
    if (r.exStyle & WS_EX_STATICEDGE)
        border += 1;
    if (HasThinFrame(r))
        border += 1;
    in.left = in.top = in.right = in.bottom = border;
    // Such a control manages its bars inside its own area, so they take nothing from the client
    // size.
    if (r.ownScrollBars)
        return in;
    if (r.style & WS_VSCROLL)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (r.style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

CSize ClientSize(const WindowRecord& r)
{
    Insets in = NonClientInsets(r);
    // A window smaller than its frame has an empty client area, never a negative one: a width of 4
    // with 3 pixels on each side gives 0, not -2.
    return CSize(std::max(0, r.rect.Width() - in.left - in.right), std::max(0, r.rect.Height() - in.top - in.bottom));
}

// Adds up rectangles and insets from the window to its top-level ancestor. A child's rectangle is
// relative to its parent's client area, so a child at 10 with a 2-pixel border, inside a frameless
// window at 100, has its client area at 112.
CPoint ClientOriginOnScreen(const WindowRecord& start)
{
    CPoint origin(0, 0);
    const WindowRecord* r = &start;
    while (r != nullptr) {
        Insets in = NonClientInsets(*r);
        origin.x += r->rect.left + in.left;
        origin.y += r->rect.top + in.top;
        // Stops at a top-level window, whose rectangle is already in screen coordinates; its owner
        // plays no part.
        r = r->IsChild() ? Record(r->parent) : nullptr;
    }
    return origin;
}

bool ScrollBarVisible(const WindowRecord& r, int bar)
{
    if (r.ownScrollBars)
        return false;
    return (r.style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The highest position the window can scroll to. For a range of 0 to 99 and a page of 10 it is 90,
// when the last page is in view; without a page it is 99. A page larger than the range gives the
// minimum.
int ScrollMaxPos(const SCROLLINFO& si)
{
    int page = static_cast<int>(si.nPage);
    return page > 0 ? std::max(si.nMin, si.nMax - page + 1) : si.nMax;
}

// Brings the Qt side in line with the record: the widget, its scroll bars, the inner control and
// the surface. It must run after a change to the rectangle or to style bits that alter the insets,
// and it sends no window messages itself.
void LayoutWidget(WindowRecord& r)
{
    if (r.widget == nullptr)
        return;
    if (r.IsChild()) {
        Insets pin;
        // Qt places a child relative to the parent's whole widget, frame included, while the
        // record counts from the parent's client area, so the parent's insets are added.
        if (WindowRecord* p = Record(r.parent))
            pin = NonClientInsets(*p);
        r.widget->setGeometry(pin.left + r.rect.left, pin.top + r.rect.top, r.rect.Width(), r.rect.Height());
    } else {
        r.widget->setGeometry(r.rect.left, r.rect.top, r.rect.Width(), r.rect.Height());
    }
    Insets in = NonClientInsets(r);
    CSize client = ClientSize(r);
    for (int bar = 0; bar < 2; ++bar) {
        QScrollBar* sb = r.scroll[bar].bar;
        if (sb == nullptr)
            continue;
        // The bar widget is kept when hidden, so showing it again needs no new one.
        if (!ScrollBarVisible(r, bar)) {
            sb->hide();
            continue;
        }
        // The bars lie in the insets just outside the client area and are as long as it is, which
        // leaves the corner between two bars free.
        if (bar == SB_VERT)
            sb->setGeometry(in.left + client.cx, in.top, GetSystemMetrics(SM_CXVSCROLL), client.cy);
        else
            sb->setGeometry(in.left, in.top + client.cy, client.cx, GetSystemMetrics(SM_CYHSCROLL));
        sb->show();
    }
    if (r.control)
        r.control->setGeometry(in.left, in.top, client.cx, client.cy);
    // A surface follows the client size, keeping what it holds; a window without one
    // gets it when something draws.
    QSize want(std::max(1, static_cast<int>(client.cx)), std::max(1, static_cast<int>(client.cy)));
    // The old pixels are kept at the top left. A larger surface is white in its new part until
    // that is painted; a smaller one loses what lies outside.
    if (!r.surface.isNull() && r.surface.size() != want) {
        QImage next(want, QImage::Format_RGB32);
        next.fill(Qt::white);
        for (int y = 0; y < std::min(want.height(), r.surface.height()); ++y) {
            const uchar* src = r.surface.constScanLine(y);
            uchar* dst = next.scanLine(y);
            // RGB32 uses four bytes a pixel. Copying row by row is needed since the two images
            // have different widths.
            std::copy(src, src + 4 * std::min(want.width(), r.surface.width()), dst);
        }
        r.surface = std::move(next);
    }
    r.widget->update();
}

QRegion ClientRegion(const WindowRecord& r)
{
    const CSize client = ClientSize(r);
    return QRegion(0, 0, client.cx, client.cy);
}

// Creates the pixel store on first drawing. The size is at least 1 by 1, because an empty QImage
// is null and null stands for "no surface".
QImage& EnsureSurface(WindowRecord& r)
{
    if (r.surface.isNull()) {
        const CSize client = ClientSize(r);
        r.surface = QImage(std::max(1, static_cast<int>(client.cx)), std::max(1, static_cast<int>(client.cy)),
                           QImage::Format_RGB32);
        r.surface.fill(Qt::white);
    }
    return r.surface;
}

// The part of the client area where the parent's own pixels cannot be seen. Hidden children and
// those that let the parent show through are left out, as the parent must still paint under them.
QRegion AreaUnderChildren(const WindowRecord& r)
{
    QRegion under;
    for (HWND child : r.children) {
        const WindowRecord* c = Record(child);
        if (c == nullptr || !(c->style & WS_VISIBLE) || c->seeThrough || c->showsParent || c->widget == nullptr)
            continue;
        under += QRect(c->rect.left, c->rect.top, c->rect.Width(), c->rect.Height());
    }
    return under;
}

// Copies the scroll state into the Qt bar, which is created when the window first has that bar
// visible. It sets range and state but not the place; LayoutWidget does that, so a change of
// visibility needs both.
void SyncScrollBarWidget(WindowRecord& r, int bar)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    ScrollState& s = r.scroll[bar];
    if (s.bar == nullptr && r.widget != nullptr && ScrollBarVisible(r, bar)) {
        s.bar = NewScrollBar(bar == SB_VERT, r.widget);
        s.bar->setFocusPolicy(Qt::NoFocus);
        ConnectScrollBar(r.hwnd, bar, s.bar);
    }
    if (s.bar == nullptr)
        return;
    // Signals are held back so that setting values from the program does not come back as
    // scrolling by the user.
    const bool blocked = s.bar->blockSignals(true);
    // Qt's maximum is the last position that can be reached, not the end of the range, so the page
    // has to be taken off first.
    s.bar->setRange(s.info.nMin, ScrollMaxPos(s.info));
    s.bar->setPageStep(std::max(1, static_cast<int>(s.info.nPage)));
    // While the user drags the thumb, its place belongs to the drag; setting the value would pull
    // it from under the pointer.
    if (!s.tracking)
        s.bar->setValue(s.info.nPos);
    s.bar->setEnabled(!s.disabled);
    s.bar->blockSignals(blocked);
}

// The one place where a local window's message is delivered. It counts the nesting, remembers the
// message for CWnd::Default, and runs a PostNcDestroy that had to wait for the outermost call to
// finish.
LRESULT CallWindow(WindowRecord* r, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = r->wnd;
    HWND hwnd = r->hwnd;
    if (pWnd == nullptr) {
        // A window without a CWnd goes straight to its class procedure, or to the default one if
        // the class has none.
        WNDPROC proc = r->wndClass && r->wndClass->proc ? r->wndClass->proc : &DefWindowProcW;
        ++t_dispatchDepth;
        LRESULT res = proc(hwnd, message, wParam, lParam);
        --t_dispatchDepth;
        return res;
    }
    // Handlers send further messages, so the outer message is put back afterwards; otherwise a
    // Default call made after a nested send would pass on the wrong one.
    CurrentMessage saved = t_current;
    t_current = {hwnd, message, wParam, lParam};
    ++t_dispatchDepth;
    ++pWnd->m_nDispatchDepth;
    LRESULT res = pWnd->WindowProc(message, wParam, lParam);
    --pWnd->m_nDispatchDepth;
    --t_dispatchDepth;
    t_current = saved;
    // r may be dead now; only the CWnd, kept alive until PostNcDestroy, is used.
    if (pWnd->m_nDispatchDepth == 0 && pWnd->m_bPostNcDestroyPending) {
        // PostNcDestroy may delete the object, so the flag is cleared before the call and nothing
        // of pWnd is used after it.
        pWnd->m_bPostNcDestroyPending = false;
        pWnd->PostNcDestroy();
    }
    return res;
}

// Takes a destroyed window out of everything that can find it, after WM_NCDESTROY has been
// handled. The record goes to the graveyard rather than being deleted, as callers on the stack may
// still hold it.
void FinishNcDestroy(WindowRecord* r)
{
    HWND hwnd = r->hwnd;
    r->timers.clear();
    CaretWindowDestroyed(hwnd);
    if (t_focus == hwnd)
        t_focus = nullptr;
    if (t_capture == hwnd)
        t_capture = nullptr;
    // Done while the parent is still in the table, because SiblingList looks the parent up to find
    // the right list.
    auto& siblings = SiblingList(*r);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), hwnd), siblings.end());
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        g_table.erase(reinterpret_cast<std::uintptr_t>(hwnd));
    }
    if (r->widget) {
        // The widget outlives this call, since deleteLater waits for the event loop and we may be
        // inside one of the widget's own events. Detaching keeps it from using the record in the
        // meantime.
        r->widget->detachRecord();
        r->widget->hide();
        r->widget->deleteLater();
        r->widget = nullptr;
    }
    CWnd* pWnd = r->wnd;
    bool owned = r->wndOwned;
    r->wnd = nullptr;
    g_graveyard.push_back(r);
    if (pWnd == nullptr)
        return;
    pWnd->m_hWnd = nullptr;
    // A wrapper made by FromHandle belongs to the record and goes with it; nobody gets a
    // PostNcDestroy call for it.
    if (owned) {
        delete pWnd;
        return;
    }
    // If one of the object's handlers is still running, deleting the object in PostNcDestroy would
    // pull it from under that handler, so the call is left to CallWindow.
    if (pWnd->m_nDispatchDepth > 0)
        pWnd->m_bPostNcDestroyPending = true;
    else
        pWnd->PostNcDestroy();
}

namespace {

// Parents hear WM_DESTROY before their children, so a parent's handler can still reach its
// controls.
void SendDestroy(WindowRecord* r)
{
    CallWindow(r, WM_DESTROY, 0, 0);
    // A copy, since a handler may change the child list. Each child is then looked up again, as it
    // may be gone already.
    std::vector<HWND> children = r->children;
    for (HWND child : children) {
        if (WindowRecord* c = Record(child))
            SendDestroy(c);
    }
}

// The second pass runs the other way, children before parents, so a record is removed only after
// those of its children.
void SendNcDestroy(WindowRecord* r)
{
    std::vector<HWND> children = r->children;
    for (HWND child : children) {
        if (WindowRecord* c = Record(child))
            SendNcDestroy(c);
    }
    CallWindow(r, WM_NCDESTROY, 0, 0);
    FinishNcDestroy(r);
}

// Sets the flag for the subtree before any message goes out. A handler that calls DestroyWindow on
// a window of the tree then returns at once instead of starting a second destruction.
void MarkDestroying(WindowRecord* r)
{
    r->destroying = true;
    for (HWND child : r->children) {
        if (WindowRecord* c = Record(child))
            MarkDestroying(c);
    }
}

// True for the root itself as well. Owner links are not followed, so a dialog is not in the
// subtree of its owner.
bool InSubtree(HWND hwnd, HWND root)
{
    for (WindowRecord* r = Record(hwnd); r != nullptr; r = r->IsChild() ? Record(r->parent) : nullptr) {
        if (r->hwnd == root)
            return true;
    }
    return false;
}

// WM_SIZE carries the client size, not the window size. A handler may destroy the window, so r
// must not be used after this call.
void SendSize(WindowRecord& r)
{
    CSize client = ClientSize(r);
    SendMessageW(r.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.cx, client.cy));
}

// Reports the corner of the client area, hence the insets: for a child relative to the parent's
// client area, for a top-level window on the screen.
void SendMove(HWND hwnd)
{
    WindowRecord* r = Record(hwnd);
    if (r == nullptr)
        return;
    Insets in = NonClientInsets(*r);
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(r->rect.left + in.left, r->rect.top + in.top));
}

void InvalidateAll(WindowRecord& r, bool erase)
{
    CSize client = ClientSize(r);
    r.update = QRegion(0, 0, client.cx, client.cy);
    // An earlier request to erase is never taken back here, even if this call asks for none.
    r.eraseNeeded = r.eraseNeeded || erase;
    SchedulePaint(r);
}

// r and its descendants that are shown within it (their own WS_VISIBLE set).
template <typename F>
void ForEachInSubtree(WindowRecord& r, const F& f)
{
    // The parent comes before its children, and a hidden child ends the descent on its branch. The
    // child list is walked directly, so f must not send messages or change the tree.
    f(r);
    for (HWND child : r.children) {
        WindowRecord* c = Record(child);
        if (c != nullptr && (c->style & WS_VISIBLE))
            ForEachInSubtree(*c, f);
    }
}

// A parent paints nothing under its visible children, so what a child stops covering
// (it moved, shrank, was hidden or destroyed) is the parent's to paint again.
void UncoverParent(const WindowRecord& child, const CRect& was, const CRect& now)
{
    // A hidden or see-through child covered nothing, so nothing comes free. Callers must therefore
    // run this while WS_VISIBLE is still set.
    if (!child.IsChild() || !(child.style & WS_VISIBLE) || child.seeThrough || child.showsParent)
        return;
    WindowRecord* p = Record(child.parent);
    if (p == nullptr)
        return;
    // The old area less the new one, cut to the parent's client area. A child 50 wide that moves
    // from x = 0 to x = 10 frees the strip from 0 to 10. An empty new rectangle frees the whole
    // old area.
    const QRegion gone = (QRegion(was.left, was.top, was.Width(), was.Height()) -
                          QRegion(now.left, now.top, now.Width(), now.Height())) &
                         ClientRegion(*p);
    if (gone.isEmpty())
        return;
    p->update += gone;
    p->eraseNeeded = true;
    SchedulePaint(*p);
}

// And a parent that its children now cover entirely lets its pixels go.
void CoverParent(const WindowRecord& child)
{
    if (!child.IsChild() || !(child.style & WS_VISIBLE))
        return;
    WindowRecord* p = Record(child.parent);
    if (p == nullptr || p->surface.isNull())
        return;
    // The children's areas must at least add up to the client area before the exact
    // test is worth making.
    const CSize client = ClientSize(*p);
    // Summed in 64 bits so that many large children cannot overflow. Overlapping children can
    // reach the sum without covering everything, so it can rule the parent out but not confirm it.
    long long covered = 0;
    for (HWND h : p->children)
        if (const WindowRecord* c = Record(h); c && (c->style & WS_VISIBLE))
            covered += static_cast<long long>(c->rect.Width()) * c->rect.Height();
    if (covered < static_cast<long long>(client.cx) * client.cy)
        return;
    if ((ClientRegion(*p) - AreaUnderChildren(*p)).isEmpty())
        p->surface = QImage();
}

// Returns whether the window was visible before, as ShowWindow does. Without a change nothing is
// sent or painted.
BOOL ShowWindowImpl(WindowRecord* r, bool show, bool sendShowMessage)
{
    bool wasVisible = (r->style & WS_VISIBLE) != 0;
    if (wasVisible == show)
        return wasVisible ? TRUE : FALSE;
    HWND hwnd = r->hwnd;
    if (sendShowMessage)
        SendMessageW(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    r = Record(hwnd);
    if (r == nullptr)
        return wasVisible ? TRUE : FALSE;
    if (show) {
        // The bit is set before CoverParent, which ignores hidden children. When hiding, the order
        // is reversed: UncoverParent has to see the window as still visible.
        r->style |= WS_VISIBLE;
        CoverParent(*r);
    } else {
        UncoverParent(*r, r->rect, CRect());
        r->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    if (r->widget)
        r->widget->setVisible(show);
    // A hidden window keeps no pixels: it and what it holds paint again when shown.
    ForEachInSubtree(*r, [show](WindowRecord& w) {
        // The surfaces were dropped on hiding, so the shown subtree must be painted from scratch,
        // background included.
        if (show)
            InvalidateAll(w, true);
        else
            w.surface = QImage();
    });
    // A hidden window must not keep the keyboard. The focus goes to the parent, or to nobody for a
    // top-level window.
    if (!show && t_focus && InSubtree(t_focus, hwnd))
        ::SetFocus(r->IsChild() ? r->parent : nullptr);
    return wasVisible ? TRUE : FALSE;
}

// Moves the window within its sibling list, which runs from the topmost down, and stacks the
// widget to match. The window is taken out first, so the position searched for below is one in the
// remaining list.
void Restack(WindowRecord& r, HWND insertAfter)
{
    auto& list = SiblingList(r);
    auto it = std::find(list.begin(), list.end(), r.hwnd);
    if (it == list.end())
        return;
    list.erase(it);
    // The topmost and not-topmost values are treated like HWND_TOP here: the window goes to the
    // front of the list.
    if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
        list.insert(list.begin(), r.hwnd);
        if (r.widget)
            r.widget->raise();
    } else if (insertAfter == HWND_BOTTOM) {
        list.push_back(r.hwnd);
        if (r.widget)
            r.widget->lower();
    } else {
        auto pos = std::find(list.begin(), list.end(), insertAfter);
        if (pos == list.end()) {
            list.push_back(r.hwnd);
        } else {
            // "Insert after" means directly below that window, which is the next place in a list
            // that starts at the top.
            list.insert(pos + 1, r.hwnd);
            WindowRecord* above = Record(insertAfter);
            if (r.widget && above && above->widget)
                r.widget->stackUnder(above->widget);
        }
    }
}

}  // namespace

// Creates a window for CreateWindowExW and CWnd::CreateEx. The checks come first, so a refused
// call leaves no record; then the record and the widget are built, and only then are messages
// sent. The result is null if the window was refused or did not survive its own creation messages.
HWND CreateWindowImpl(CWnd* pWnd, CREATESTRUCT& cs)
{
    // Must come before the lookup, so that the names of the standard controls are known.
    EnsureControlClasses();
    const WindowClass* cls = FindClass(cs.lpszClass);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    WindowRecord* parentRec = nullptr;
    // The desktop as parent counts as none. A child window asked for with it is refused below, as
    // there is no record to hold it.
    if (cs.hwndParent != nullptr && cs.hwndParent != kDesktop) {
        parentRec = Record(cs.hwndParent);
        if (parentRec == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    const bool child = (cs.style & WS_CHILD) != 0;
    if (child && parentRec == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }

    auto* r = new WindowRecord;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        r->hwnd = NewHandle();
        g_table.emplace(reinterpret_cast<std::uintptr_t>(r->hwnd), r);
    }
    HWND hwnd = r->hwnd;
    r->threadId = GetCurrentThreadId();
    r->wndClass = cls;
    // The window starts hidden whatever the caller asked. The creation messages find it so, and
    // ShowWindowImpl at the end sees a real change; with the bit already set it would do nothing.
    r->style = static_cast<DWORD>(cs.style) & ~static_cast<DWORD>(WS_VISIBLE);
    r->exStyle = cs.dwExStyle;
    r->text = cs.lpszName ? cs.lpszName : L"";
    r->cursor = cls->cursor;
    if (child) {
        r->parent = cs.hwndParent;
        // For a child the menu argument carries the control id.
        r->id = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(cs.hMenu));
        parentRec->children.push_back(hwnd);
    } else {
        // The owner of a top-level window is a top-level window.
        WindowRecord* owner = parentRec;
        // A control may be passed as the owner, for instance a button that opens a dialog; the
        // climb finds the window that holds it.
        while (owner && owner->IsChild())
            owner = Record(owner->parent);
        r->owner = owner ? owner->hwnd : nullptr;
        // A new top-level window opens above the others, as it does on the screen.
        g_topLevels.insert(g_topLevels.begin(), hwnd);
    }
    int x = cs.x, y = cs.y, cx = cs.cx, cy = cs.cy;
    // The default in x decides for y too, so a y given beside it is ignored. The same holds for cx
    // and cy.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : 100;
        y = child ? 0 : 100;
    }
    if (cx == CW_USEDEFAULT) {
        cx = child ? 0 : 640;
        cy = child ? 0 : 480;
    }
    r->rect = CRect(x, y, x + std::max(0, cx), y + std::max(0, cy));
    // Linked before any message, so that WM_NCCREATE and WM_CREATE already reach the handlers of
    // the CWnd and m_hWnd is usable in them.
    r->wnd = pWnd;
    if (pWnd)
        pWnd->m_hWnd = hwnd;

    QWidget* qparent = nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    if (child) {
        qparent = parentRec->widget;
    } else {
        // An owner's widget becomes the Qt parent, which ties the owned window to it as a window
        // of its own.
        if (WindowRecord* owner = Record(r->owner))
            qparent = owner->widget;
        flags = Qt::Window;
        // Without a full caption the window system must add no frame; the thin or sizing border is
        // then ours, as in NonClientInsets.
        if ((cs.style & WS_POPUP) && (cs.style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        // Only the window type is replaced; hints such as the frameless one set above are kept.
        if (cs.dwExStyle & WS_EX_TOOLWINDOW)
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
        if (cs.dwExStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
    }
    r->widget = new HostWidget(r, qparent, flags);
    if (!child)
        r->widget->setWindowTitle(QString::fromWCharArray(r->text.GetString(), r->text.GetLength()));
    // A standard bar starts with the range 0 to 100.
    r->scroll[SB_HORZ].info.nMax = 100;
    r->scroll[SB_VERT].info.nMax = 100;
    if (r->style & (WS_HSCROLL | WS_VSCROLL)) {
        SyncScrollBarWidget(*r, SB_HORZ);
        SyncScrollBarWidget(*r, SB_VERT);
    }
    LayoutWidget(*r);
    // Qt puts a new widget on top, but the child was added at the end of the list, which is the
    // bottom. Lowering it makes the two orders agree.
    if (child)
        r->widget->lower();

    // A zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. Destroying it runs
    // PostNcDestroy, which may delete pWnd, so it is not touched afterwards.
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        ::DestroyWindow(hwnd);
        return nullptr;
    }
    // A handler may have destroyed the window without refusing it. The same check follows the size
    // and move messages.
    r = Record(hwnd);
    if (r == nullptr)
        return nullptr;
    r->createDone = true;
    SendSize(*r);
    SendMove(hwnd);
    r = Record(hwnd);
    // Shown last, when the window knows its size. Children get no WM_SHOWWINDOW here, top-level
    // windows do.
    if (r && (cs.style & WS_VISIBLE))
        ShowWindowImpl(r, true, !child);
    return Record(hwnd) ? hwnd : nullptr;
}

}  // namespace dyvex::ui

using namespace dyvex::ui;

// ---- Classes ------------------------------------------------------------------------------

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    FindClass(nullptr);  // the default class first
    wchar_t name[96];
    // The name is built from the arguments, so asking again with the same four values gives the
    // same class instead of a new one.
    swprintf(name, 96, L"Afx:%x:%lx:%lx:%lx", nClassStyle, static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hCursor)),
             static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hbrBackground)),
             static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hIcon)));
    std::lock_guard<std::mutex> lock(g_classLock);
    auto& classes = Classes();
    auto it = classes.find(name);
    if (it == classes.end()) {
        WindowClass c;
        c.name = name;
        c.style = nClassStyle;
        c.cursor = hCursor;
        c.background = hbrBackground;
        c.icon = hIcon;
        it = classes.emplace(c.name, c).first;
    }
    // Points into the stored class, so the caller may keep it and must not free it.
    return it->second.name.c_str();
}

ATOM RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (lpWndClass == nullptr || lpWndClass->lpszClassName == nullptr || *lpWndClass->lpszClassName == 0)
        return 0;
    FindClass(nullptr);
    std::lock_guard<std::mutex> lock(g_classLock);
    auto& classes = Classes();
    if (classes.count(lpWndClass->lpszClassName)) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    WindowClass c;
    c.name = lpWndClass->lpszClassName;
    c.style = lpWndClass->style;
    c.proc = lpWndClass->lpfnWndProc;
    c.cursor = lpWndClass->hCursor;
    c.background = lpWndClass->hbrBackground;
    c.icon = lpWndClass->hIcon;
    classes.emplace(c.name, c);
    // Serves as a non-zero sign of success. Windows must be created by class name, since FindClass
    // takes an integer name for the default class.
    return static_cast<ATOM>(0xC000 + classes.size());
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR lpClassName, LPWNDCLASSW lpWndClass)
{
    const WindowClass* c = FindClass(lpClassName);
    if (c == nullptr || lpWndClass == nullptr)
        return FALSE;
    *lpWndClass = WNDCLASSW{};
    lpWndClass->style = c->style;
    // A class without a procedure reports the default one, so the caller always has something to
    // call or to pass on to.
    lpWndClass->lpfnWndProc = c->proc ? c->proc : &DefWindowProcW;
    lpWndClass->hCursor = c->cursor;
    lpWndClass->hbrBackground = c->background;
    lpWndClass->hIcon = c->icon;
    lpWndClass->lpszClassName = c->name.c_str();
    return TRUE;
}

// The plain function creates a window without a CWnd, so its messages go to the class procedure
// until one is attached or FromHandle makes a wrapper.
HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpClassName;
    cs.lpszName = lpWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = X;
    cs.y = Y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = hMenu;
    cs.hInstance = hInstance;
    cs.lpCreateParams = lpParam;
    return CreateWindowImpl(nullptr, cs);
}

// Destroys the owned windows, then the window and its children in two passes: WM_DESTROY from the
// top down, then WM_NCDESTROY from the bottom up, which removes the records. It returns when the
// handles are no longer valid.
BOOL DestroyWindow(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Reached when a handler calls this during the destruction; the first call finishes the work.
    if (r->destroying)
        return TRUE;
    // Owned windows go first, as they cannot outlive their owner.
    for (HWND top : std::vector<HWND>(g_topLevels)) {
        WindowRecord* t = Record(top);
        if (t && t->owner == hWnd)
            ::DestroyWindow(top);
    }
    // The handlers of the owned windows may already have destroyed this one.
    r = Record(hWnd);
    if (r == nullptr)
        return TRUE;
    // Has to come while the child is still visible and in the tree, so that the parent repaints
    // the place.
    UncoverParent(*r, r->rect, CRect());
    MarkDestroying(r);
    if (r->widget && (r->style & WS_VISIBLE) && !r->IsChild())
        r->widget->hide();
    // Capture and focus are dropped without WM_CAPTURECHANGED or WM_KILLFOCUS, so a window that
    // keeps state for them must also tidy up in WM_DESTROY.
    if (t_capture && InSubtree(t_capture, hWnd))
        t_capture = nullptr;
    if (t_focus && InSubtree(t_focus, hWnd))
        t_focus = nullptr;
    SendDestroy(r);
    SendNcDestroy(r);
    return TRUE;
}

// ---- Messages -----------------------------------------------------------------------------

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (IsRemoteWindow(hWnd))
        return RemoteSendMessage(hWnd, Msg, wParam, lParam);
    // Only the thread id is taken under the lock; the delivery itself must run without it, as
    // handlers look up windows.
    DWORD tid = 0;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        WindowRecord* r = FindRecordLocked(hWnd);
        if (r == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        tid = r->threadId;
    }
    // On the window's own thread this is a plain nested call that passes by the queue. On another
    // thread the call is handed to the owner, so a window's handlers run on the thread that
    // created it.
    if (tid == GetCurrentThreadId()) {
        WindowRecord* r = Record(hWnd);
        return r ? CallWindow(r, Msg, wParam, lParam) : 0;
    }
    LRESULT result = 0;
    dyvex::MessageQueue::SendToThread(
        tid,
        [hWnd, Msg, wParam, lParam]() -> LRESULT {
            // Looked up again on the owning thread, where the window may have been destroyed
            // before the call arrived; the result is then 0.
            WindowRecord* r = Record(hWnd);
            return r ? CallWindow(r, Msg, wParam, lParam) : 0;
        },
        &result);
    return result;
}

// Queues the message for the owning thread and returns without waiting. Without a window it
// becomes a message to the calling thread itself, which DispatchMessageW then ignores.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == nullptr)
        return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    DWORD tid = 0;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        WindowRecord* r = FindRecordLocked(hWnd);
        if (r == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        tid = r->threadId;
    }
    MSG msg{};
    msg.hwnd = hWnd;
    msg.message = Msg;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = static_cast<DWORD>(TickNow());
    return dyvex::MessageQueue::PostToThread(tid, msg) ? TRUE : FALSE;
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

// Hands a queued message to its window. A window destroyed since the message was queued makes it
// vanish quietly.
LRESULT DispatchMessageW(const MSG* lpMsg)
{
    if (lpMsg == nullptr || lpMsg->hwnd == nullptr)
        return 0;
    WindowRecord* r = Record(lpMsg->hwnd);
    if (r == nullptr)
        return 0;
    if (lpMsg->message == WM_TIMER) {
        auto it = r->timers.find(static_cast<UINT_PTR>(lpMsg->wParam));
        // A timer killed or restarted after its message was queued drops the message.
        if (it == r->timers.end() || !it->second.pending)
            return 0;
        // Copied out first: the callback may kill its timer, which erases the entry.
        TIMERPROC proc = it->second.proc;
        OnTimerDispatched(*r, it->first);
        if (proc) {
            proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, static_cast<DWORD>(TickNow()));
            return 0;
        }
    }
    return CallWindow(r, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL TranslateMessage(const MSG*)
{
    // Characters come with the key event itself (see the key translation).
    return FALSE;
}

// The behaviour of a window that handles nothing itself. Several cases pass the message to the
// parent, whose own default may pass it on again, so it climbs until somebody answers.
LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        r->text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        // Only a top-level window has a title to show; for a child the text is just stored.
        if (!r->IsChild() && r->widget)
            r->widget->setWindowTitle(QString::fromWCharArray(r->text.GetString(), r->text.GetLength()));
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        int cap = static_cast<int>(wParam);
        if (buf == nullptr || cap <= 0)
            return 0;
        // The capacity includes the closing zero. "Hello" read into a buffer of 4 gives "Hel" and
        // returns 3.
        int n = std::min(cap - 1, r->text.GetLength());
        std::copy(r->text.GetString(), r->text.GetString() + n, buf);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH:
        return r->text.GetLength();
    case WM_SETICON: {
        // The window keeps the handle; its owner keeps the icon alive.
        HICON& slot = r->icons[wParam == ICON_BIG ? 1 : 0];
        HICON old = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON:
        // ICON_SMALL2 is the small icon, else the big one.
        if (wParam == ICON_BIG)
            return reinterpret_cast<LRESULT>(r->icons[1]);
        if (wParam == ICON_SMALL2 && r->icons[0] == nullptr)
            return reinterpret_cast<LRESULT>(r->icons[1]);
        return reinterpret_cast<LRESULT>(r->icons[0]);
    case WM_CLOSE:
        ::DestroyWindow(hWnd);
        return 0;
    case WM_ERASEBKGND:
        if (r->wndClass && r->wndClass->background) {
            // During a paint only the region being painted is erased, so pixels that are still
            // good are left alone. Outside of one the whole client area is filled.
            FillWithClassBrush(*r, r->inPaint ? r->paintRegion : ClientRegion(*r), reinterpret_cast<HDC>(wParam));
            return 1;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Even with nothing to draw, the pair must run: BeginPaint takes away the update region,
        // and without it the window would go on being asked to paint.
        BeginPaint(hWnd, &ps);
        EndPaint(hWnd, &ps);
        return 0;
    }
    case WM_RBUTTONUP: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(hWnd, &pt);
        // The context menu is asked for when the right button is released, with the point in
        // screen coordinates. A window that handles WM_RBUTTONUP without calling the default gets
        // no such message.
        SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(pt.x, pt.y));
        return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The menu key and Shift+F10 ask for the same menu. The position (-1, -1) tells the
        // handler that it came from the keyboard and has no pointer position.
        if (wParam == VK_APPS || (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)))
            SendMessageW(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(-1, -1));
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // The climb ends at a top-level window; owners are not asked.
        if (r->IsChild() && r->parent)
            return SendMessageW(r->parent, Msg, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
        // Parents are asked first, and a non-zero answer keeps this window from setting its class
        // cursor.
        if (r->IsChild() && r->parent && SendMessageW(r->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The parent's handler may have destroyed this window.
        r = Record(hWnd);
        if (r && static_cast<SHORT>(LOWORD(lParam)) == HTCLIENT && r->wndClass && r->wndClass->cursor)
            SetCursor(r->wndClass->cursor);
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (r->IsChild() && r->parent) {
            LRESULT res = SendMessageW(r->parent, WM_MOUSEACTIVATE, wParam, lParam);
            // The parent's answer wins, whichever value it is; zero means that it left the
            // decision to us.
            if (res != 0)
                return res;
        }
        return MA_ACTIVATE;
    case WM_SETFONT:
        r->font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the caller's wish to redraw. The font itself stays the
        // property of whoever set it, as only the handle is kept.
        if (LOWORD(lParam))
            ::InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(r->font);
    default:
        return 0;
    }
}

// ---- Tree -----------------------------------------------------------------------------------

BOOL IsWindow(HWND hWnd)
{
    // The kinds of handle are tried in turn: the desktop, windows published by other processes,
    // other programs' windows, and last our own table.
    if (hWnd == kDesktop)
        return TRUE;
    if (IsRemoteWindow(hWnd))
        return RemoteIsWindow(hWnd);
    if (IsForeignWindow(hWnd))
        return ForeignIsWindow(hWnd);
    std::lock_guard<std::mutex> lock(g_tableLock);
    return FindRecordLocked(hWnd) ? TRUE : FALSE;
}

HWND GetDesktopWindow()
{
    return kDesktop;
}

// Gives the owner for a window that is not a child. The walks over parents that use it therefore
// step from a dialog to the window that owns it.
HWND GetParent(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return nullptr;
    return r->IsChild() ? r->parent : r->owner;
}

// Climbs through parents only, so for a control in a dialog the result is the dialog and not its
// owner.
HWND GetAncestorTopLevel(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    while (r && r->IsChild() && r->parent)
        r = Record(r->parent);
    return r ? r->hwnd : nullptr;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    // The desktop's children are our top-level windows, then the other processes'
    // published ones (shell/WindowDirectory.cpp), listed afresh at each walk's start.
    if (hWnd == kDesktop) {
        if (uCmd != GW_CHILD)
            return nullptr;
        HWND firstRemote = RefreshRemoteWindows();
        return !g_topLevels.empty() ? g_topLevels.front() : firstRemote;
    }
    if (IsRemoteWindow(hWnd))
        return uCmd == GW_HWNDNEXT ? NextRemoteWindow(hWnd) : nullptr;
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return nullptr;
    if (uCmd == GW_CHILD)
        return r->children.empty() ? nullptr : r->children.front();
    // Null for a child, because only top-level windows are given an owner.
    if (uCmd == GW_OWNER)
        return r->owner;
    auto& list = SiblingList(*r);
    auto it = std::find(list.begin(), list.end(), hWnd);
    if (it == list.end())
        return nullptr;
    switch (uCmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        // The last of our top-level windows is followed by the first of another process, so that
        // one walk covers both. Among children the walk simply ends.
        if (it + 1 == list.end())
            return &list == &g_topLevels ? FirstRemoteWindow() : nullptr;
        return *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

// Searches the direct children only, and the first one in stacking order wins when an id is used
// twice.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    WindowRecord* r = Record(hDlg);
    if (r == nullptr)
        return nullptr;
    for (HWND child : r->children) {
        WindowRecord* c = Record(child);
        if (c && c->id == static_cast<UINT>(nIDDlgItem))
            return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    return r && r->IsChild() ? static_cast<int>(r->id) : 0;
}

// True at any depth, but a window is not its own child, and owned windows do not count.
BOOL IsChild(HWND hWndParent, HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    while (r && r->IsChild()) {
        if (r->parent == hWndParent)
            return TRUE;
        r = Record(r->parent);
    }
    return FALSE;
}

HWND WindowFromPoint(POINT pt)
{
    // Where the window system says another program's window is on top, it is that
    // window; elsewhere (ours on top, or no other program's windows to be had) ours
    // decide.
    if (HWND foreign = ForeignWindowFromPoint(pt))
        return foreign;
    // The same order as the desktop's child list: the topmost window first.
    const std::vector<HWND> tops = g_topLevels;
    for (HWND top : tops) {
        if (!IsWindowVisible(top))
            continue;
        // A window marked this way lets the pointer through, so the search goes on with the window
        // below it.
        if (WindowRecord* r = Record(top); r && r->mouseTransparent)
            continue;
        if (HWND h = ChildMostAt(top, QPoint(pt.x, pt.y)))
            return h;
    }
    return nullptr;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    if (IsRemoteWindow(hWnd)) {
        // The other process's thread ids mean nothing here.
        if (lpdwProcessId)
            *lpdwProcessId = RemoteProcessId(hWnd);
        return 0;
    }
    // Lookup and reading happen under one lock, so this can be asked about another thread's
    // window.
    std::lock_guard<std::mutex> lock(g_tableLock);
    WindowRecord* r = FindRecordLocked(hWnd);
    if (lpdwProcessId)
        *lpdwProcessId = r ? static_cast<DWORD>(getpid()) : 0;
    return r ? r->threadId : 0;
}

// ---- Geometry -------------------------------------------------------------------------------

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpRect == nullptr)
        return FALSE;
    // The client area has its origin at its own corner, so left and top are 0 and the other two
    // are the size.
    CSize s = ClientSize(*r);
    *lpRect = RECT{0, 0, s.cx, s.cy};
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (lpRect == nullptr)
        return FALSE;
    if (hWnd == kDesktop) {
        *lpRect = RECT{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
        return TRUE;
    }
    if (IsForeignWindow(hWnd))
        return ForeignGetWindowRect(hWnd, lpRect);
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // A top-level rectangle is already in screen coordinates. A child's is moved by the screen
    // position of its parent's client area, the base it is stored against.
    CRect rc = r->rect;
    if (r->IsChild()) {
        if (WindowRecord* p = Record(r->parent)) {
            CPoint o = ClientOriginOnScreen(*p);
            rc.OffsetRect(o.x, o.y);
        }
    }
    *lpRect = rc;
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpPoint == nullptr)
        return FALSE;
    CPoint o = ClientOriginOnScreen(*r);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpPoint == nullptr)
        return FALSE;
    CPoint o = ClientOriginOnScreen(*r);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    // A null, desktop or unknown handle keeps the origin (0, 0), which means screen coordinates.
    CPoint from(0, 0), to(0, 0);
    if (WindowRecord* r = Record(hWndFrom))
        from = ClientOriginOnScreen(*r);
    if (WindowRecord* r = Record(hWndTo))
        to = ClientOriginOnScreen(*r);
    // One offset serves all the points. From a window whose client area is at (110, 60) to one at
    // (100, 50), each point moves by (10, 10).
    int dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Position and size only: the stacking order stays as it is.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// The common path for moving, sizing, stacking and showing. The record and the widget are brought
// up to date first and the messages go out last, so handlers already see the new geometry.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The old values are kept before any change, because the decisions below compare the client
    // area before and after.
    const CRect old = r->rect;
    const CSize oldClient = ClientSize(*r);
    const Insets oldInsets = NonClientInsets(*r);
    CRect next = old;
    if (!(uFlags & SWP_NOMOVE))
        next.OffsetRect(X - old.left, Y - old.top);
    if (!(uFlags & SWP_NOSIZE)) {
        // A negative size is taken as 0. The new corner is used, so moving and sizing work in one
        // call.
        next.right = next.left + std::max(0, cx);
        next.bottom = next.top + std::max(0, cy);
    }
    r->rect = next;
    UncoverParent(*r, old, next);
    // Comes after the new rectangle is stored, since it adds up the children's present areas.
    CoverParent(*r);
    if (!(uFlags & SWP_NOZORDER))
        Restack(*r, hWndInsertAfter);
    if (next != old || (uFlags & SWP_FRAMECHANGED))
        LayoutWidget(*r);
    const CSize newClient = ClientSize(*r);
    const Insets newInsets = NonClientInsets(*r);
    // Compares the corner of the client area, not of the window: a thicker left border moves it
    // although the window stays where it was.
    const bool moved = next.left + newInsets.left != old.left + oldInsets.left ||
                       next.top + newInsets.top != old.top + oldInsets.top;
    // Compares client sizes. A window that grows by just what its new frame takes gets no WM_SIZE.
    const bool sized = newClient != oldClient;
    if (sized)
        InvalidateAll(*r, true);
    if (moved)
        SendMove(hWnd);
    if (sized) {
        // The WM_MOVE handler may have destroyed the window, and the WM_SIZE handler may do so as
        // well.
        if ((r = Record(hWnd)) != nullptr)
            SendSize(*r);
    }
    if ((r = Record(hWnd)) == nullptr)
        return TRUE;
    if (uFlags & SWP_SHOWWINDOW)
        ShowWindowImpl(r, true, true);
    else if (uFlags & SWP_HIDEWINDOW)
        ShowWindowImpl(r, false, true);
    return TRUE;
}

// ---- State ----------------------------------------------------------------------------------

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    if (IsRemoteWindow(hWnd))
        return RemoteShowWindow(hWnd, nCmdShow);
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    BOOL was = ShowWindowImpl(r, nCmdShow != SW_HIDE, true);
    // Minimising and restoring apply to top-level windows (IsIconic reads the bit).
    r = Record(hWnd);
    if (r && !r->IsChild()) {
        // The three ways to minimise differ in activation, which is not treated here; they have
        // the same effect.
        const bool minimise = nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE;
        const bool restore = nCmdShow == SW_RESTORE || nCmdShow == SW_SHOWNORMAL || nCmdShow == SW_SHOWMAXIMIZED;
        if (minimise) {
            r->style |= WS_MINIMIZE;
            if (r->widget)
                r->widget->showMinimized();
        } else if (restore && (r->style & WS_MINIMIZE || (r->widget && r->widget->isMinimized()))) {
            // Also reached when the widget reports being minimised although the style bit is not
            // set, as when the user did it through the window system.
            r->style &= ~static_cast<DWORD>(WS_MINIMIZE);
            if (r->widget)
                r->widget->showNormal();
        }
    }
    return was;
}

BOOL IsWindowVisible(HWND hWnd)
{
    if (IsRemoteWindow(hWnd))
        return RemoteIsWindowVisible(hWnd);
    if (IsForeignWindow(hWnd))
        return ForeignIsWindowVisible(hWnd);
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // Visible means that the window and its parents up to the top-level window have the bit. A
    // shown child of a hidden parent counts as hidden, while a hidden owner makes no difference.
    while (r) {
        if (!(r->style & WS_VISIBLE))
            return FALSE;
        r = r->IsChild() ? Record(r->parent) : nullptr;
    }
    return TRUE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    const BOOL wasDisabled = (r->style & WS_DISABLED) ? TRUE : FALSE;
    // The left side is "enabled now", the right side "enabled wanted". When they agree there is
    // nothing to do, and WM_ENABLE is not sent.
    if ((wasDisabled == FALSE) == (bEnable != FALSE))
        return wasDisabled;
    if (bEnable)
        r->style &= ~static_cast<DWORD>(WS_DISABLED);
    else
        r->style |= WS_DISABLED;
    // A disabled window must not receive keys, and neither may anything inside it.
    if (!bEnable && t_focus && InSubtree(t_focus, hWnd))
        ::SetFocus(nullptr);
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

// Looks at the window's own bit only; a control in a disabled dialog still reports itself as
// enabled.
BOOL IsWindowEnabled(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    return r && !(r->style & WS_DISABLED) ? TRUE : FALSE;
}

// An unknown index gives 0, just as an unknown window does.
LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return 0;
    switch (nIndex) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(r->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(r->exStyle);
    case GWLP_ID:
        return static_cast<LONG_PTR>(r->id);
    case GWLP_USERDATA:
        return r->userData;
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(r->IsChild() ? r->parent : r->owner);
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return 0;
    LONG_PTR old = GetWindowLongPtrW(hWnd, nIndex);
    switch (nIndex) {
    case GWL_STYLE: {
        // Visibility and enabling keep their own paths; the frame applies at SWP_FRAMECHANGED.
        const DWORD keep = WS_VISIBLE | WS_DISABLED;
        // Those two bits are taken from the present style whatever the caller passes, because
        // changing them must also send messages and move the focus. Use ShowWindow and
        // EnableWindow for them.
        r->style = (r->style & keep) | (static_cast<DWORD>(dwNewLong) & ~keep);
        break;
    }
    case GWL_EXSTYLE:
        r->exStyle = static_cast<DWORD>(dwNewLong);
        break;
    case GWLP_ID:
        r->id = static_cast<UINT>(dwNewLong);
        break;
    case GWLP_USERDATA:
        r->userData = dwNewLong;
        break;
    default:
        // Reached for indexes that can't be set here; the parent or owner can be read through this
        // interface but not changed.
        return 0;
    }
    return old;
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd))
        return FALSE;
    // Goes through a message so that a control which keeps its own text can handle it; the default
    // stores it in the record.
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    if (IsForeignWindow(hWnd))
        return ForeignGetWindowText(hWnd, lpString, nMaxCount);
    // Also a message, so the text comes from wherever the control keeps it. It counts characters,
    // with the closing zero left out of the result.
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                         reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd)
{
    if (IsForeignWindow(hWnd))
        return ForeignGetWindowTextLength(hWnd);
    return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Painting -------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    // Another program's window repaints itself: what we drew over it goes.
    if (IsForeignWindow(hWnd)) {
        RemoveForeignHighlight(hWnd);
        return ForeignIsWindow(hWnd);
    }
    DWORD tid = 0;
    {
        std::lock_guard<std::mutex> lock(g_tableLock);
        WindowRecord* r = FindRecordLocked(hWnd);
        if (r == nullptr)
            return FALSE;
        tid = r->threadId;
    }
    if (tid != GetCurrentThreadId()) {
        // The caller's rectangle is copied, because the call runs later on the window's own thread
        // when the pointer may no longer be good.
        RECT rc{};
        const bool whole = lpRect == nullptr;
        if (!whole)
            rc = *lpRect;
        return dyvex::MessageQueue::PostCallToThread(tid, [hWnd, rc, whole, bErase] {
                   ::InvalidateRect(hWnd, whole ? nullptr : &rc, bErase);
               })
                   ? TRUE
                   : FALSE;
    }
    WindowRecord* r = Record(hWnd);
    CSize client = ClientSize(*r);
    QRect area(0, 0, client.cx, client.cy);
    // A QRect built from two corners includes both, while a RECT excludes its right and bottom,
    // hence the -1: {0, 0, 10, 10} covers pixels 0 to 9.
    if (lpRect)
        area &= QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    if (!area.isEmpty())
        r->update += area;
    // The wish to erase is remembered until a paint or a full validation, even if later calls ask
    // for none.
    r->eraseNeeded = r->eraseNeeded || bErase;
    // Nothing is painted here. Several calls before the next paint add up to one update region and
    // one WM_PAINT.
    SchedulePaint(*r);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    if (lpRect == nullptr)
        r->update = QRegion();
    else
        r->update -= QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    // With nothing left to paint, a remembered erase would hit the next, unrelated update.
    if (r->update.isEmpty())
        r->eraseNeeded = false;
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // Paints without waiting for the scheduled paint. Handlers run inside this call, so the record
    // is not used afterwards.
    PaintNow(*r);
    return TRUE;
}

// Gives the bounding box, which may contain parts that need no painting. It neither validates nor
// erases; the last argument is not used.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    QRect b = r->update.boundingRect();
    // QRect's right and bottom are the last pixels inside, so one is added to get the RECT form.
    if (lpRect)
        *lpRect = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return b.isEmpty() ? FALSE : TRUE;
}

namespace {

// One window's part of RedrawWindow; area is in its client coordinates.
void RedrawOne(WindowRecord& r, const QRegion& area, UINT flags)
{
    // Invalidating wins when both flags are given. It only marks the area; painting at once is a
    // later step of RedrawWindow.
    if (flags & RDW_INVALIDATE) {
        if (!area.isEmpty())
            r.update += area;
        if (flags & RDW_ERASE)
            r.eraseNeeded = true;
        SchedulePaint(r);
    } else if (flags & RDW_VALIDATE) {
        r.update -= area;
        if ((flags & RDW_NOERASE) || r.update.isEmpty())
            r.eraseNeeded = false;
    }
}

}  // namespace

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    // Another program's window: what we drew over it goes.
    if (IsForeignWindow(hWnd)) {
        RemoveForeignHighlight(hWnd);
        return ForeignIsWindow(hWnd);
    }
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // The area in the window's client coordinates: the region, else the rectangle,
    // else the whole client area.
    const CSize client = ClientSize(*r);
    QRegion area(0, 0, client.cx, client.cy);
    // A region takes precedence, and the rectangle is then ignored. Either is cut to the client
    // area.
    if (hrgnUpdate != nullptr) {
        if (GdiObjectRecord* g = GdiRecord(hrgnUpdate); g && g->kind == GdiKind::Region)
            area &= g->region;
    } else if (lprcUpdate != nullptr) {
        area &= QRegion(QRect(QPoint(lprcUpdate->left, lprcUpdate->top),
                              QPoint(lprcUpdate->right - 1, lprcUpdate->bottom - 1)));
    }
    // The windows taking part, parents before their children, each with its share of
    // the area. Children take part only when asked for: our windows keep their own
    // surfaces, so a parent's repaint never draws over them.
    struct Part {
        HWND hwnd;
        QRegion area;
    };
    std::vector<Part> parts{{hWnd, area}};
    const bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
    // The list grows while it is walked, which puts each parent before its children. An index is
    // used because push_back may move the elements and would spoil an iterator.
    for (size_t i = 0; children && i < parts.size(); ++i) {
        WindowRecord* p = Record(parts[i].hwnd);
        if (p == nullptr)
            continue;
        for (HWND child : p->children) {
            WindowRecord* c = Record(child);
            if (c == nullptr || !(c->style & WS_VISIBLE))
                continue;
            const Insets in = NonClientInsets(*c);
            const CSize cs = ClientSize(*c);
            // Translates the parent's area into the child's client coordinates. For a child at x =
            // 30 with a 1-pixel border, the parent's 0 to 100 becomes -31 to 69, and the part
            // below 0 is cut off.
            QRegion share = parts[i].area.translated(-(c->rect.left + in.left), -(c->rect.top + in.top)) &
                            QRegion(0, 0, cs.cx, cs.cy);
            if (!share.isEmpty())
                parts.push_back({child, share});
        }
    }
    // The whole tree is marked before anything is painted, so a handler that runs in the next pass
    // cannot keep a later window from being marked.
    for (const Part& part : parts) {
        if (WindowRecord* w = Record(part.hwnd))
            RedrawOne(*w, part.area, flags);
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        for (const Part& part : parts) {
            // Looked up again because a paint handler may have destroyed one of the windows.
            if (WindowRecord* w = Record(part.hwnd))
                PaintNow(*w);
        }
    }
    return TRUE;
}

// ---- Scroll bars ----------------------------------------------------------------------------

int SetScrollInfo(HWND hWnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    // SB_CTL means that the window is itself a scroll bar control, which keeps its own state and
    // is asked by message.
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageW(hWnd, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(lpsi)));
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpsi == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    ScrollState& s = r->scroll[nBar];
    SCROLLINFO& si = s.info;
    if (lpsi->fMask & SIF_RANGE) {
        si.nMin = lpsi->nMin;
        // An upside-down range is reduced to the single value nMin, which keeps the clamping below
        // valid.
        si.nMax = std::max(lpsi->nMin, lpsi->nMax);
    }
    if (lpsi->fMask & SIF_PAGE)
        si.nPage = lpsi->nPage;
    // The page never exceeds the number of values: for 0 to 99 a page of 150 becomes 100. This
    // also runs when only the range changed, as a shorter range may no longer hold the old page.
    const UINT range = static_cast<UINT>(si.nMax - si.nMin + 1);
    if (si.nPage > range)
        si.nPage = range;
    if (lpsi->fMask & SIF_POS)
        si.nPos = lpsi->nPos;
    // Keeps the position where the last page is full. With 0 to 99 and a page of 10, asking for 95
    // gives 90. The limit depends on the range and page, so they are settled first.
    si.nPos = std::clamp(si.nPos, si.nMin, ScrollMaxPos(si));
    // Remembered from then on, so later calls without the flag behave the same way.
    if (lpsi->fMask & SIF_DISABLENOSCROLL)
        s.disableNoScroll = true;
    s.everSet = true;

    const bool scrollable = ScrollMaxPos(si) > si.nMin;
    const DWORD bit = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const bool wasVisible = (r->style & bit) != 0;
    bool visible = wasVisible;
    // Only a new range or page can show or hide the bar; setting the position alone leaves it as
    // it is. With 0 to 9 and a page of 10 there is nothing to scroll, so the bar goes, or stays
    // greyed if asked to by SIF_DISABLENOSCROLL.
    if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
        visible = scrollable || s.disableNoScroll;
        s.disabled = !scrollable;
    }
    if (visible != wasVisible) {
        const CSize oldClient = ClientSize(*r);
        if (visible)
            r->style |= bit;
        else
            r->style &= ~bit;
        SyncScrollBarWidget(*r, nBar);
        LayoutWidget(*r);
        // A bar that appears or goes changes the client size, so the window hears WM_SIZE from
        // inside this call. A handler that sets scroll values again enters here a second time.
        if (ClientSize(*r) != oldClient) {
            InvalidateAll(*r, true);
            SendSize(*r);
            if ((r = Record(hWnd)) == nullptr)
                return 0;
        }
    } else {
        SyncScrollBarWidget(*r, nBar);
    }
    (void)redraw;
    // Read afresh, as the WM_SIZE handler may have moved the position.
    return r->scroll[nBar].info.nPos;
}

BOOL GetScrollInfo(HWND hWnd, int nBar, LPSCROLLINFO lpsi)
{
    if (nBar == SB_CTL)
        return static_cast<BOOL>(SendMessageW(hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)));
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || lpsi == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    const ScrollState& s = r->scroll[nBar];
    // Fails for a bar that is neither shown nor was ever set up, so a caller can tell it from one
    // that stands at 0.
    if (!s.everSet && !ScrollBarVisible(*r, nBar))
        return FALSE;
    if (lpsi->fMask & SIF_RANGE) {
        lpsi->nMin = s.info.nMin;
        lpsi->nMax = s.info.nMax;
    }
    if (lpsi->fMask & SIF_PAGE)
        lpsi->nPage = s.info.nPage;
    if (lpsi->fMask & SIF_POS)
        lpsi->nPos = s.info.nPos;
    // Outside a drag the track position is the same as the normal one.
    if (lpsi->fMask & SIF_TRACKPOS)
        lpsi->nTrackPos = s.tracking ? s.info.nTrackPos : s.info.nPos;
    return TRUE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageW(hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    // The previous position is the result, so it is read before SetScrollInfo changes and clamps
    // it.
    int old = r->scroll[nBar].info.nPos;
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return old;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    if (nBar == SB_CTL)
        return static_cast<int>(SendMessageW(hWnd, SBM_GETPOS, 0, 0));
    WindowRecord* r = Record(hWnd);
    if (r == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return 0;
    return r->scroll[nBar].info.nPos;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // Any value other than SB_BOTH and SB_VERT counts as the horizontal bar.
    DWORD bits = wBar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : wBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    const CSize oldClient = ClientSize(*r);
    if (bShow)
        r->style |= bits;
    else
        r->style &= ~bits;
    // The bar widgets are made first and placed after, since LayoutWidget passes over a bar that
    // does not exist yet.
    SyncScrollBarWidget(*r, SB_HORZ);
    SyncScrollBarWidget(*r, SB_VERT);
    LayoutWidget(*r);
    if (ClientSize(*r) != oldClient) {
        InvalidateAll(*r, true);
        SendSize(*r);
    }
    return TRUE;
}

// ---- Focus, capture, keys -------------------------------------------------------------------

HWND SetFocus(HWND hWnd)
{
    // Null is allowed and takes the focus away from everybody; an unknown handle changes nothing.
    if (hWnd != nullptr && Record(hWnd) == nullptr)
        return nullptr;
    HWND old = t_focus;
    if (old == hWnd)
        return old;
    // The losing window is told first, while GetFocus still names it. If it is already gone, it is
    // reported to nobody and the result is null.
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    else
        old = nullptr;
    // The WM_KILLFOCUS handler may have destroyed the window that was to get the focus.
    if (hWnd && !IsWindow(hWnd))
        return old;
    // Stored before WM_SETFOCUS, so the handler finds itself as the focus window and may move the
    // focus on.
    t_focus = hWnd;
    if (hWnd)
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    // A handle that outlived its window is reported as none.
    return t_focus && IsWindow(t_focus) ? t_focus : nullptr;
}

HWND SetCapture(HWND hWnd)
{
    HWND old = t_capture;
    if (!IsWindow(hWnd))
        return old;
    // Stored before the old window is told, so a GetCapture call in its handler already gives the
    // new one.
    t_capture = hWnd;
    if (old && old != hWnd && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    // A capturing window that hides itself keeps the pointer (shell/ForeignWindows.h).
    FollowCapture(hWnd);
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = t_capture;
    // Cleared before the message, so a handler that releases the capture again finds nothing to
    // release and does not loop.
    t_capture = nullptr;
    if (old && IsWindow(old))
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    return t_capture && IsWindow(t_capture) ? t_capture : nullptr;
}

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Raises very short intervals to 10 ms; 0 becomes 10 as well.
    const UINT interval = std::clamp<UINT>(uElapse, 10u, 0x7FFFFFFFu);
    // Setting a timer with an id in use overwrites its interval and callback instead of adding a
    // second one.
    TimerState& t = r->timers[nIDEvent];
    t.interval = interval;
    t.due = TickNow() + interval;
    t.proc = lpTimerFunc;
    ScheduleTimerCheck();
    // Zero would mean failure, so a timer with id 0 reports 1. It is still stored under 0, which
    // is the id KillTimer needs.
    return nIDEvent == 0 ? 1 : nIDEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return FALSE;
    // A WM_TIMER already in the queue is not removed; DispatchMessageW drops it because the entry
    // is gone.
    return r->timers.erase(uIDEvent) ? TRUE : FALSE;
}

// ---- CWnd -----------------------------------------------------------------------------------

CWnd::CWnd() = default;

// These carry the special insert-after values for CWnd::SetWindowPos and stand for no real window.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Destroys a window that is still there. The derived parts of the object are already gone at this
// point, so their handlers are not called; a class that needs WM_DESTROY must call DestroyWindow
// earlier.
CWnd::~CWnd()
{
    if (m_hWnd && m_hWnd != kDesktop && IsWindow(m_hWnd)) {
        WindowRecord* r = Record(m_hWnd);
        ::DestroyWindow(m_hWnd);
        // The record is still there if the window was already being destroyed, since DestroyWindow
        // then returns at once. The link is cut so that the remaining messages do not reach a
        // deleted object.
        if ((r = Record(m_hWnd)) != nullptr && r->wnd == this)
            r->wnd = nullptr;
    }
}

// Never creates a wrapper, but it does return one that FromHandle made before.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    WindowRecord* r = Record(hWnd);
    return r ? r->wnd : nullptr;
}

// Gives the window's CWnd, making a plain one if there is none. That wrapper belongs to the record
// and lives until the window is destroyed or Attach replaces it; deleting it would destroy the
// window.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (hWnd == kDesktop) {
        static CWnd* desktop = [] {
            auto* w = new CWnd;
            w->m_hWnd = kDesktop;
            return w;
        }();
        return desktop;
    }
    if (IsForeignWindow(hWnd))
        return ForeignWnd(hWnd);
    WindowRecord* r = Record(hWnd);
    if (r == nullptr)
        return nullptr;
    // From here on the window's messages go through the wrapper's WindowProc, which finds its way
    // back to the class procedure in DefWindowProc.
    if (r->wnd == nullptr) {
        r->wnd = new CWnd;
        r->wnd->m_hWnd = hWnd;
        r->wndOwned = true;
    }
    return r->wnd;
}

// Ties an existing window to this object. It fails when the object already has a window.
BOOL CWnd::Attach(HWND hWndNew)
{
    WindowRecord* r = Record(hWndNew);
    if (r == nullptr || m_hWnd != nullptr)
        return FALSE;
    if (r->wndOwned) {
        CWnd* wrapper = r->wnd;
        r->wnd = nullptr;
        r->wndOwned = false;
        // Without clearing the handle, the wrapper's destructor would destroy the very window
        // being attached.
        wrapper->m_hWnd = nullptr;
        delete wrapper;
    }
    r->wnd = this;
    m_hWnd = hWndNew;
    return TRUE;
}

// Lets go of the window without destroying it. Its messages then go to the class procedure again.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (WindowRecord* r = Record(h); r && r->wnd == this)
        r->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is added whatever the caller passed, so a parent is required here.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns the rectangle into position and size, and passes the control id in the place of the
    // menu handle, where CreateWindowImpl reads it back for a child.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    // One object holds one window at a time; a second creation is refused and leaves the first
    // untouched.
    if (m_hWnd != nullptr)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    // The last chance to alter class, style or place, or to refuse. On refusal PostNcDestroy is
    // still called, so that an object which deletes itself there does not leak.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // On failure the window has been destroyed (and PostNcDestroy has run): no member
    // may be touched.
    return CreateWindowImpl(this, cs) ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

// The last call an object gets for its window. A class made with new may delete itself in an
// override, so callers must not use the object afterwards.
void CWnd::PostNcDestroy() {}

// The handlers are tried first and the default procedure runs only if none took the message. An
// override that wants the normal behaviour has to call this.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

// Finds who handles a message: commands and notifications have their own routes, messages about a
// control are offered to that control first, and the rest go to the message map. FALSE lets
// WindowProc run the default.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        // A handled command always reports 1, as command handlers have no result of their own.
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
        if (pNMHDR == nullptr || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }
    HWND hChild = nullptr;
    // These messages are sent to the parent but concern a control, whose handle is in lParam. For
    // a window's own bars that handle is null, and the control is not asked.
    if (IsCtlColorMessage(message) || message == WM_HSCROLL || message == WM_VSCROLL) {
        hChild = reinterpret_cast<HWND>(lParam);
    } else if (message == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        if (dis && dis->CtlType != ODT_MENU)
            hChild = dis->hwndItem;
    } else if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // WM_MEASUREITEM carries no window handle, so the control is found by its id among the
        // children.
        if (mis && mis->CtlType != ODT_MENU)
            hChild = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
    }
    // Guards against a window that is named as its own control, which would otherwise reflect the
    // message to itself.
    if (hChild != nullptr && hChild != m_hWnd) {
        CWnd* pChild = FromHandlePermanent(hChild);
        if (pChild && pChild->OnChildNotify(message, wParam, lParam, pResult ? pResult : &lResult))
            return TRUE;
    }
    return dyvex::DispatchMessageMap(this, message, wParam, lParam, pResult ? pResult : &lResult) ? TRUE : FALSE;
}

// Passes on to the procedure of the window's class, so that a control keeps its built-in behaviour
// behind a CWnd, and otherwise to the general default.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Record(m_hWnd);
    if (r == nullptr)
        return 0;
    WNDPROC proc = r->wndClass ? r->wndClass->proc : nullptr;
    if (proc != nullptr && proc != &::DefWindowProcW)
        return proc(m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Uses the message as it arrived. Changed arguments given to a base handler such as OnSize
    // have no effect, and the call is meaningful only while a message is being handled.
    return DefWindowProc(t_current.message, t_current.wParam, t_current.lParam);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

// Routes a menu item, accelerator or control notification. The low word of wParam is the id and
// the high word the notification code; lParam names the control, or is null for menus and
// accelerators.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const HWND hCtl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (hCtl == nullptr) {
        // A menu item or accelerator: a command its update pass disables is dropped.
        dyvex::RecordingCmdUI state;
        state.m_nID = nID;
        // Asks the update handlers now, because a key can trigger the command before idle
        // processing has refreshed its state.
        state.DoUpdate(this, FALSE);
        if (!state.m_bEnabled)
            return TRUE;
        // The high word only tells menus from accelerators here, so it is replaced by the one code
        // that command handlers are registered for.
        nCode = CN_COMMAND;
    } else {
        // The control may deal with its own notification, in which case the parent's handlers do
        // not see it.
        CWnd* pChild = FromHandlePermanent(hCtl);
        if (pChild && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// Works like OnCommand for WM_NOTIFY: first the control, then this window's handlers. The
// comparison with this stops a window that notifies itself from being asked twice.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    HWND hCtl = pNMHDR->hwndFrom;
    const UINT nID = static_cast<UINT>(pNMHDR->idFrom);
    if (CWnd* pChild = FromHandlePermanent(hCtl);
        pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    AFX_NOTIFY notify{pResult, pNMHDR};
    // Two numbers are packed into one code, with WM_NOTIFY in the high word. A code of -2 becomes
    // 0xFFFE in the low word. This keeps it apart from WM_COMMAND codes, which have no high word.
    return OnCmdMsg(nID, MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

// Runs in the control for a message that was sent to its parent. TRUE means the control has dealt
// with it and the parent's handlers are passed over.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return dyvex::ReflectChildNotify(this, message, wParam, lParam, pResult) ? TRUE : FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    // FALSE lets the message go on to the next parent in WalkPreTranslateTree and, if none takes
    // it, to normal dispatch.
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
// Moves a child to another parent and returns the old one. It fails for a window that is not a
// child and for a null or unknown parent.
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    WindowRecord* r = Record(m_hWnd);
    WindowRecord* p = pWndNewParent ? Record(pWndNewParent->m_hWnd) : nullptr;
    if (r == nullptr || !r->IsChild() || p == nullptr)
        return nullptr;
    HWND old = r->parent;
    // Must run before the parent is changed, because it finds the parent to repaint through the
    // record.
    UncoverParent(*r, r->rect, CRect());
    if (WindowRecord* op = Record(old))
        op->children.erase(std::remove(op->children.begin(), op->children.end(), m_hWnd), op->children.end());
    // The child joins at the end of the list, which is the bottom of the stacking order.
    p->children.push_back(m_hWnd);
    r->parent = p->hwnd;
    CoverParent(*r);
    if (r->widget && p->widget) {
        r->widget->setParent(p->widget);
        LayoutWidget(*r);
        // Qt hides a widget when its parent changes, so the visibility is set again from the style
        // bit.
        r->widget->setVisible((r->style & WS_VISIBLE) != 0);
    }
    return FromHandle(old);
}
CWnd* CWnd::GetOwner() const
{
    WindowRecord* r = Record(m_hWnd);
    return r ? FromHandle(r->IsChild() ? r->parent : r->owner) : nullptr;
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
// Returns the previous id.
int CWnd::SetDlgCtrlID(int nID) { return static_cast<int>(SetWindowLongPtrW(m_hWnd, GWLP_ID, nID)); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd ? ::IsChild(m_hWnd, pWnd->m_hWnd) : FALSE; }
CWnd* CWnd::GetTopLevelParent() const { return FromHandle(GetAncestorTopLevel(m_hWnd)); }

void CWnd::GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
void CWnd::GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
void CWnd::ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
// Treats the rectangle as two points. This relies on left and top, and right and bottom, lying
// next to each other in RECT.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&lpRect->right));
}
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}
void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                 bRepaint);
}
// A null pWndInsertAfter is the same as HWND_TOP, so pass SWP_NOZORDER to keep the present order.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
// FALSE also means that the style already was as asked. Bits in both arguments end up set, as
// adding comes after removing.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* r = Record(m_hWnd);
    if (r == nullptr)
        return FALSE;
    DWORD next = (r->style & ~dwRemove) | dwAdd;
    if (next == r->style)
        return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    // The style alone does not lay out the frame again. Passing SWP_FRAMECHANGED does that; the
    // other flags keep place, size and order.
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
// The counterpart for the extended style, with the same results and the same need for
// SWP_FRAMECHANGED when an edge changes.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    WindowRecord* r = Record(m_hWnd);
    if (r == nullptr)
        return FALSE;
    DWORD next = (r->exStyle & ~dwRemove) | dwAdd;
    if (next == r->exStyle)
        return FALSE;
    r->exStyle = next;
    if (nFlags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}
void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextW(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One more than the length, for the closing zero that WM_GETTEXT writes. ReleaseBuffer then
    // sets the length from that zero.
    LPWSTR buf = rString.GetBuffer(n + 1);
    ::GetWindowTextW(m_hWnd, buf, n + 1);
    rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
// Returns the icon set before, which the caller may then free; the window keeps only handles.
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, static_cast<HRGN>(prgnUpdate), flags);
}

// Null means that the window uses its own bars. An override that returns a control redirects the
// scroll functions that ask here to that control.
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    if (CScrollBar* bar = GetScrollBarCtrl(nBar))
        return ::SetScrollInfo(reinterpret_cast<CWnd*>(bar)->m_hWnd, SB_CTL, lpScrollInfo, bRedraw) ? TRUE : TRUE;
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
}
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    if (lpScrollInfo == nullptr)
        return FALSE;
    // The mask argument decides what is filled in and overwrites the one in the structure. Members
    // outside it keep their values.
    lpScrollInfo->fMask = nMask;
    if (CScrollBar* bar = GetScrollBarCtrl(nBar))
        return ::GetScrollInfo(reinterpret_cast<CWnd*>(bar)->m_hWnd, SB_CTL, lpScrollInfo);
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
// A bar that is a separate control (a splitter's shared bar) takes these calls too.
static HWND ScrollTarget(const CWnd* wnd, int* nBar)
{
    if (CScrollBar* bar = wnd->GetScrollBarCtrl(*nBar)) {
        *nBar = SB_CTL;
        // The caller's bar number becomes SB_CTL with this handle, which makes the global
        // functions talk to the control by message.
        return reinterpret_cast<CWnd*>(bar)->m_hWnd;
    }
    return wnd->m_hWnd;
}
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    HWND target = ScrollTarget(this, &nBar);
    return ::SetScrollPos(target, nBar, nPos, bRedraw);
}
int CWnd::GetScrollPos(int nBar) const
{
    HWND target = ScrollTarget(this, &nBar);
    return ::GetScrollPos(target, nBar);
}
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    // With the range alone in the mask the page is kept unless it is too large, and the position
    // is moved only if it falls outside the new limits.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    HWND target = ScrollTarget(this, &nBar);
    ::SetScrollInfo(target, nBar, &si, bRedraw);
}
void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    // Starts at zero, so a bar that was never set up reports 0 to 0.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    HWND target = ScrollTarget(this, &nBar);
    ::GetScrollInfo(target, nBar, &si);
    if (lpMinPos)
        *lpMinPos = si.nMin;
    if (lpMaxPos)
        *lpMaxPos = si.nMax;
}
int CWnd::GetScrollLimit(int nBar)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    HWND target = ScrollTarget(this, &nBar);
    if (!::GetScrollInfo(target, nBar, &si))
        return 0;
    // The last position that can be reached, not the end of the range: 90 for 0 to 99 with a page
    // of 10.
    return ScrollMaxPos(si);
}
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags)
{
    WindowRecord* r = Record(m_hWnd);
    if (r == nullptr)
        return FALSE;
    for (int bar = 0; bar < 2; ++bar) {
        if (nSBFlags == SB_BOTH || nSBFlags == bar) {
            // This lasts until SetScrollInfo is next given a range or page, which works the state
            // out again.
            r->scroll[bar].disabled = nArrowFlags == ESB_DISABLE_BOTH;
            SyncScrollBarWidget(*r, bar);
        }
    }
    return TRUE;
}

// Returns the window that had the focus before, or null if there was none.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

void CWnd::CreateSolidCaret(int nWidth, int nHeight) { ::CreateCaret(m_hWnd, nullptr, nWidth, nHeight); }
void CWnd::SetCaretPos(POINT point) { ::SetCaretPos(point.x, point.y); }
// The position is in client coordinates of the window that has the caret.
CPoint CWnd::GetCaretPos()
{
    POINT pt{0, 0};
    ::GetCaretPos(&pt);
    return CPoint(pt.x, pt.y);
}
void CWnd::ShowCaret() { ::ShowCaret(m_hWnd); }
void CWnd::HideCaret() { ::HideCaret(m_hWnd); }

// The standard handlers pass the message on through Default. They leave their parameters unused,
// since the original message is remembered during dispatch.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
// The default destroys the window. An override that does not call it keeps the window open, which
// is how a window asks before closing.
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
// The default validates the window without drawing. An override must do its own BeginPaint and
// EndPaint, or call this.
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
// The default is what turns a right click into WM_CONTEXTMENU, so an override that leaves it out
// gets no context menu.
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
// The default offers the wheel to the parent, so a control that cannot scroll lets the window
// around it do so.
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
// The default asks the parents first and then sets the class cursor. An override that sets its own
// cursor should return TRUE without calling this.
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return static_cast<int>(Default()); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
