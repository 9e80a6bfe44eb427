// The per-thread message queue behind window messaging.
//
// Every thread has one queue: a FIFO of posted messages (and posted calls), the sends
// addressed to it by other threads, and a quit flag. A cross-thread send blocks its
// sender until the receiving thread has run it, or has answered early with
// ReplyMessage; while it blocks, the sender runs the sends addressed to itself, so two
// threads that send to each other at once cannot deadlock. The receiving thread runs
// sends in GetMessageW/PeekMessageW, while it sends itself, and — on the UI thread —
// in every blocking wait (Sync.h), never posted messages or input there.
//
// The window layer maps a window to its owning thread and window procedure; here it
// finds the seams it needs: SendToThread for marshalled sends, PostToThread for posted
// messages, a waker so the Qt loop learns that something arrived, and the queue-signal
// handle for waits that include the queue.
//
// All queue state changes under dyvex::WaitLock() followed by NotifyWaiters(), so a
// wait can watch kernel objects and the queue together.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/base/WinTypes.h"

// PeekMessageW options. PM_QS_* limit what one peek looks at.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// Queue status bits for MsgWaitForMultipleObjects. Only sends and posted messages pass
// through this queue; the window layer reports the others itself.
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_ALLPOSTMESSAGE 0x0100
#define QS_RAWINPUT 0x0400
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY | QS_RAWINPUT)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)
#define PM_QS_INPUT (QS_INPUT << 16)
#define PM_QS_POSTMESSAGE ((QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16)
#define PM_QS_PAINT (QS_PAINT << 16)
#define PM_QS_SENDMESSAGE (QS_SENDMESSAGE << 16)

// Messages of the calling thread's own queue. hWnd null takes every message,
// (HWND)-1 only thread messages (no window), anything else that window's; a range of
// 0..0 takes every message id. GetMessageW returns 0 for WM_QUIT, which comes only
// once the posted messages before it are gone.
BOOL GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// FALSE with ERROR_INVALID_THREAD_ID when the thread has ended or never existed.
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
// TRUE while the calling thread runs a send that came from another thread.
BOOL InSendMessage();
// Answers the cross-thread send being handled now, so its sender goes on while the
// handler continues; the handler's own return value is then dropped. FALSE when the
// current message was not sent from another thread or was already answered.
BOOL ReplyMessage(LRESULT lResult);
// Waits like WaitForMultipleObjects, and also returns WAIT_OBJECT_0 + nCount as soon as
// the calling thread's queue holds input of the mask (QS_SENDMESSAGE, QS_POSTMESSAGE,
// QS_ALLINPUT…): input already waiting counts, so a pump loop never sleeps on it. With
// bWaitAll the objects end the wait when all are signalled and input ends it on its
// own, which is what a loop that pumps until its workers are done needs.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

namespace dyvex {

class MessageQueue {
public:
    // Runs call on the thread and returns what it returned, or what the handler passed
    // to ReplyMessage. On the calling thread itself the call is direct. False (result
    // 0, ERROR_INVALID_THREAD_ID) when the thread has ended or ends before it runs it.
    static bool SendToThread(DWORD threadId, std::function<LRESULT()> call, LRESULT* result = nullptr);
    // Queues a message (hwnd as given) at the end of the thread's FIFO.
    static bool PostToThread(DWORD threadId, const MSG& msg);
    // Queues a call among the posted messages: it runs, in order with them, when the
    // thread takes its next message without a filter.
    static bool PostCallToThread(DWORD threadId, std::function<void()> call);
    // Called, on the queueing thread, each time something is queued for the calling
    // thread: the Qt loop uses it to wake and pump. Empty to remove.
    static void SetWakerForCurrentThread(std::function<void()> waker);
    // A waitable handle of the thread's queue: signalled while the queue holds a send,
    // a posted message or the quit flag; waiting takes nothing out. It belongs to the
    // queue and closes when the thread ends: do not close it. Null for an unknown thread.
    static HANDLE GetQueueSignal(DWORD threadId);
};

// The UI thread (Qt's main thread), whose waits run the sends addressed to it. Until
// SetUiThread is called it is the thread that loaded this library.
void SetUiThread(DWORD threadId);
DWORD GetUiThreadId();
bool IsUiThread();
// Runs fn on the UI thread. wait: the caller blocks until it has run (directly when the
// caller is the UI thread); otherwise it is posted. False when the UI thread has ended.
bool RunOnUiThread(std::function<void()> fn, bool wait);

// What a message loop with no window layer does with a message it takes
// (CWinThread::Run). The window layer installs its DispatchMessageW; until then
// messages are dropped and 0 is returned.
using MessageDispatcher = LRESULT (*)(const MSG* msg);
void SetMessageDispatcher(MessageDispatcher dispatcher);
LRESULT DispatchQueuedMessage(const MSG* msg);

namespace detail {
// For the wait loop in Sync.cpp; called with WaitLock() held by lock.
// True when the calling thread has a cross-thread send waiting.
bool HasPendingSendLocked();
// Runs one waiting send of the calling thread, releasing the lock meanwhile.
void ServiceOneSend(std::unique_lock<std::mutex>& lock);
// The QS_ bits of the calling thread's queue.
DWORD QueueStatusLocked();
} // namespace detail

} // namespace dyvex
