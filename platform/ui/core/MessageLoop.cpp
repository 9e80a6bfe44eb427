/*
 * Drives the thread's message queue from Qt's event loop. A post to the queue triggers the waker,
 * which sends one Qt event; handling it drains the queue and dispatches what is found. Timers and
 * idle work hang on two single-shot QTimers owned by the same waker object: one queues WM_TIMER
 * messages, the other calls OnIdle. Running loops are kept on a stack so that a quit reaches the
 * innermost, which posts it again for the loop around it. InitializeUi has to succeed before any
 * of this works.
 */
#include "platform/ui/core/MessageLoop.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/base/MessageMap.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/Thread.h"
#include "platform/ui/core/UiClock.h"
#include "platform/ui/core/WinApp.h"
#include "platform/ui/qt/WindowRecord.h"

namespace dyvex::ui {

void InstallUiProvider();  // UiProvider.cpp
void InstallGdiHooks();    // gdi/

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x5D1);

// True while a wake event is on its way, so that a burst of posts costs one Qt event. Atomic
// because other threads post too.
std::atomic<bool> g_wakePending{false};
bool g_initialized = false;
std::vector<QEventLoop*> g_loops;
bool g_quitOutside = false;
bool g_quitForLoop = false;
int g_quitCode = 0;
QTimer* g_timerCheck = nullptr;
QTimer* g_idleTimer = nullptr;
bool g_idleWanted = false;
LONG g_idleCount = 0;

class Waker : public QObject {
protected:
    bool event(QEvent* e) override
    {
        if (e->type() != kWakeEvent)
            return QObject::event(e);
        // Cleared before draining, not after. A message posted during the drain then sends a new
        // wake, which a modal loop started by a dispatched message depends on.
        g_wakePending = false;
        DrainQueue();
        return true;
    }
};
QPointer<Waker> g_waker;

LRESULT DispatchHook(const MSG* msg)
{
    return DispatchMessageW(msg);
}

CWnd* WndFromHandleHook(HWND hWnd)
{
    return CWnd::FromHandle(hWnd);
}

HWND WindowOfTargetHook(const CCmdTarget* pTarget)
{
    auto* pWnd = dynamic_cast<const CWnd*>(pTarget);
    return pWnd ? pWnd->m_hWnd : nullptr;
}

void ArmIdle()
{
    // Idle steps run only inside a loop of this file. A zero-delay timer fires once Qt has handled
    // its waiting events, so idle work yields to input.
    if (g_idleTimer && !g_loops.empty() && g_idleWanted && !g_idleTimer->isActive())
        g_idleTimer->start(0);
}

}  // namespace

void InitializeUi()
{
    if (g_initialized || QCoreApplication::instance() == nullptr)
        return;
    g_initialized = true;
    dyvex::SetUiThread(GetCurrentThreadId());
    g_waker = new Waker;
    QPointer<Waker> target = g_waker;
    dyvex::MessageQueue::SetWakerForCurrentThread([target] {
        // exchange returns the earlier value, so only the post that turns the flag from false to
        // true sends an event.
        if (!g_wakePending.exchange(true) && target)
            QCoreApplication::postEvent(target.data(), new QEvent(kWakeEvent));
    });
    dyvex::SetMessageDispatcher(&DispatchHook);
    dyvex::SetWndFromHandleHook(&WndFromHandleHook);
    dyvex::SetWindowOfTargetHook(&WindowOfTargetHook);
    InstallGdiHooks();
    InstallUiProvider();

    g_timerCheck = new QTimer(g_waker);
    g_timerCheck->setSingleShot(true);
    QObject::connect(g_timerCheck, &QTimer::timeout, g_waker, [] {
        // The order matters: timers just queued are marked pending and are skipped by the
        // scheduling, which would otherwise restart the check at once with a wait of 0.
        FireDueTimers();
        ScheduleTimerCheck();
    });
    g_idleTimer = new QTimer(g_waker);
    g_idleTimer->setSingleShot(true);
    QObject::connect(g_idleTimer, &QTimer::timeout, g_waker, [] {
        if (RunIdleStep())
            g_idleTimer->start(0);
    });
    // Anything queued before the loop existed.
    QCoreApplication::postEvent(g_waker.data(), new QEvent(kWakeEvent));
}

bool IsUiInitialized()
{
    return g_initialized;
}

int DrainQueue()
{
    FreeGraveyard();
    int handled = 0;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            g_quitCode = static_cast<int>(msg.wParam);
            if (g_loops.empty())
                g_quitOutside = true;
            else {
                g_quitForLoop = true;
                g_loops.back()->exit(g_quitCode);
            }
            // Messages behind the quit stay queued for whichever loop or drain comes next.
            break;
        }
        ++handled;
        // Timer messages do not restart idle processing; otherwise a steadily ticking timer would
        // keep OnIdle running from count 0.
        if (msg.message != WM_TIMER)
            NoteInputActivity();
        if (!PreTranslateInput(&msg))
            DispatchMessageW(&msg);
    }
    FreeGraveyard();
    return handled;
}

bool TakeQuitOutsideLoop(int* exitCode)
{
    if (!g_quitOutside)
        return false;
    g_quitOutside = false;
    if (exitCode)
        *exitCode = g_quitCode;
    return true;
}

int RunMessageLoop()
{
    InitializeUi();
    if (!g_initialized)
        return -1;
    QEventLoop loop;
    g_loops.push_back(&loop);
    g_quitForLoop = false;
    ResetIdle();
    DrainQueue();
    // A quit taken before exec started would be forgotten by exec.
    const int code = g_quitForLoop ? g_quitCode : loop.exec();
    g_quitForLoop = false;
    g_loops.pop_back();
    // A nested loop passes the quit on to the loop around it.
    if (!g_loops.empty())
        PostQuitMessage(code);
    return code;
}

bool ModalLoop::Run()
{
    // End may come before Run; the loop is then never entered.
    if (m_ended)
        return true;
    QEventLoop loop;
    m_loop = &loop;
    g_loops.push_back(&loop);
    g_quitForLoop = false;
    loop.exec();
    g_loops.pop_back();
    m_loop = nullptr;
    if (m_ended)
        return true;
    if (g_quitForLoop) {
        g_quitForLoop = false;
        PostQuitMessage(g_quitCode);
    }
    return false;
}

void ModalLoop::End()
{
    m_ended = true;
    // m_loop is set only while Run is executing, because the QEventLoop lives on Run's stack.
    if (m_loop)
        static_cast<QEventLoop*>(m_loop)->exit(0);
}

void NoteInputActivity()
{
    g_idleCount = 0;
    g_idleWanted = true;
    ArmIdle();
}

bool IsIdleWanted()
{
    return g_idleWanted;
}

void ResetIdle()
{
    g_idleCount = 0;
    g_idleWanted = true;
    ArmIdle();
}

bool RunIdleStep()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || !g_idleWanted) {
        g_idleWanted = false;
        return false;
    }
    // OnIdle sees 0, 1, 2 and so on until it returns FALSE; input sets the count back to 0.
    if (app->OnIdle(g_idleCount++))
        return true;
    g_idleWanted = false;
    return false;
}

// ---- Timers ---------------------------------------------------------------------------------

int FireDueTimers()
{
    struct Due {
        ULONGLONG due;
        HWND hwnd;
        UINT_PTR id;
    };
    const ULONGLONG now = TickNow();
    std::vector<Due> due;
    const DWORD self = GetCurrentThreadId();
    std::vector<HWND> pending = TopLevelWindows();
    // Walks the window tree breadth first. The vector grows inside the loop, so it is indexed
    // rather than iterated.
    for (size_t i = 0; i < pending.size(); ++i) {
        WindowRecord* r = Record(pending[i]);
        if (r == nullptr || r->threadId != self)
            continue;
        for (auto& [id, t] : r->timers) {
            if (!t.pending && t.due <= now)
                due.push_back({t.due, r->hwnd, id});
        }
        pending.insert(pending.end(), r->children.begin(), r->children.end());
    }
    // Timers go out in order of due time; equal times keep the order in which the walk found them.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.due < b.due; });
    int fired = 0;
    for (const Due& d : due) {
        // The window and timer are looked up again by handle and id, since the list holds no
        // pointers into the records.
        WindowRecord* r = Record(d.hwnd);
        if (r == nullptr)
            continue;
        auto it = r->timers.find(d.id);
        if (it == r->timers.end())
            continue;
        // Keeps at most one WM_TIMER queued per timer: until OnTimerDispatched clears the mark,
        // neither this function nor NextTimerDue considers it.
        it->second.pending = true;
        PostMessageW(d.hwnd, WM_TIMER, d.id, reinterpret_cast<LPARAM>(it->second.proc));
        ++fired;
    }
    return fired;
}

bool NextTimerDue(ULONGLONG* due)
{
    bool any = false;
    ULONGLONG best = 0;
    std::vector<HWND> pending = TopLevelWindows();
    for (size_t i = 0; i < pending.size(); ++i) {
        WindowRecord* r = Record(pending[i]);
        if (r == nullptr)
            continue;
        for (auto& [id, t] : r->timers) {
            if (!t.pending && (!any || t.due < best)) {
                best = t.due;
                any = true;
            }
        }
        pending.insert(pending.end(), r->children.begin(), r->children.end());
    }
    if (any && due)
        *due = best;
    return any;
}

void ScheduleTimerCheck()
{
    if (g_timerCheck == nullptr)
        return;
    ULONGLONG due = 0;
    if (!NextTimerDue(&due)) {
        g_timerCheck->stop();
        return;
    }
    const ULONGLONG now = TickNow();
    // The times are unsigned, so an overdue timer must give 0 here instead of wrapping to a huge
    // wait.
    const ULONGLONG wait = due > now ? due - now : 0;
    // Clamped to the largest int QTimer takes. A longer wait simply fires early, finds nothing due
    // and is scheduled again.
    g_timerCheck->start(static_cast<int>(std::min<ULONGLONG>(wait, 0x7FFFFFFF)));
}

void OnTimerDispatched(WindowRecord& r, UINT_PTR id)
{
    auto it = r.timers.find(id);
    if (it == r.timers.end())
        return;
    it->second.pending = false;
    // The next period counts from the dispatch, not from the old due time. A 100 ms timer due at
    // 1000 but dispatched at 1030 is next due at 1130, so missed ticks do not pile up.
    it->second.due = TickNow() + it->second.interval;
    ScheduleTimerCheck();
}

}  // namespace dyvex::ui
