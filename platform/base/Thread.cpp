/*
 * Provides Win32-style thread calls and the CWinThread class on top of std::thread. CreateThread
 * registers a CThreadObject as a kernel object, and its Resume launches a detached std::thread
 * that runs Body. Body runs the thread procedure, then marks the object finished and wakes
 * waiters. CWinThread passes ThreadEntry as that procedure, with itself as the parameter, and
 * ThreadEntry runs either a plain function or the InitInstance, Run, ExitInstance sequence.
 * Suspend count, started and finished flags and exit code are shared between threads under
 * dyvex::WaitLock().
 */
#include "platform/base/Thread.h"

#include <system_error>
#include <thread>

#include "platform/base/Handle.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/ThreadRegistry.h"
#include "platform/base/WinError.h"

namespace {

const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

// Shared ownership decides the lifetime: the running thread holds its own reference, so closing
// the handle early neither stops the thread nor frees this object under it.
class CThreadObject : public CKernelObject {
public:
    // The id is reserved here, before any thread runs, so a suspended thread already has one to
    // report.
    CThreadObject(LPTHREAD_START_ROUTINE proc, LPVOID param, DWORD suspendCount)
        : m_id(dyvex::detail::ReserveThread()), m_proc(proc), m_param(param), m_suspendCount(suspendCount)
    {
    }
    ~CThreadObject() override
    {
        // A started thread gives up its registry entry in Body; one that never started must return
        // its reservation here.
        if (!m_started)
            dyvex::detail::DropReservedThread(m_id);
    }

    bool IsWaitable() const override { return true; }
    // Takes no lock itself, so the caller must hold WaitLock(). Nothing is reset, so a finished
    // thread satisfies any number of waits.
    bool TryAcquireLocked() override { return m_finished; }

    DWORD Id() const { return m_id; }

    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        return m_finished ? m_exitCode : STILL_ACTIVE;
    }

    // Returns the suspend count from before the call, or -1 if the thread cannot be started. With
    // a count of 2 it returns 2, leaves 1 and starts nothing; the next call returns 1, reaches 0
    // and starts the thread.
    DWORD Resume(const std::shared_ptr<CThreadObject>& self)
    {
        DWORD previous;
        {
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            previous = m_suspendCount;
            // The test for 0 comes first so that the unsigned count never wraps. Setting m_started
            // under the same lock lets only one caller go on to Start.
            if (m_suspendCount == 0 || --m_suspendCount > 0 || m_started)
                return previous;
            m_started = true;
        }
        if (!Start(self)) {
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            // Back to the state of a thread suspended once, so a later Resume can try again and
            // the destructor still drops the reserved id.
            m_started = false;
            m_suspendCount = 1;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return static_cast<DWORD>(-1);
        }
        return previous;
    }

    DWORD Suspend()
    {
        std::lock_guard<std::mutex> guard(dyvex::WaitLock());
        // Suspension exists only as a delay before the start; a running thread cannot be paused.
        if (m_started) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return static_cast<DWORD>(-1);
        }
        return m_suspendCount++;
    }

private:
    bool Start(const std::shared_ptr<CThreadObject>& self)
    {
        try {
            // The lambda's copy of self keeps the object alive until Body returns. Being detached,
            // the thread is waited for through its handle, not joined.
            std::thread([self] { self->Body(); }).detach();
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    void Body()
    {
        dyvex::detail::AdoptReservedThread(m_id);
        const DWORD code = m_proc(m_param);
        // The thread leaves the registry (failing sends still queued for it) before its
        // handle is signalled, so a joined thread is never seen alive afterwards.
        dyvex::detail::EndCurrentThread();
        {
            std::lock_guard<std::mutex> guard(dyvex::WaitLock());
            m_exitCode = code;
            m_finished = true;
        }
        dyvex::NotifyWaiters();
    }

    const DWORD m_id;
    const LPTHREAD_START_ROUTINE m_proc;
    const LPVOID m_param;
    // Guarded by WaitLock().
    DWORD m_suspendCount;
    bool m_started = false;
    bool m_finished = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

std::shared_ptr<CThreadObject> LookupThread(HANDLE h)
{
    auto object = dyvex::LookupKernelObject(h);
    auto thread = std::dynamic_pointer_cast<CThreadObject>(object);
    // Sets an error only for a live handle of another kind; when the lookup itself finds nothing,
    // the last error is left as it is.
    if (object && !thread)
        SetLastError(ERROR_INVALID_HANDLE);
    return thread;
}

thread_local CWinThread* t_currentThreadObject = nullptr;

} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter,
                    DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The count starts at 1 even without CREATE_SUSPENDED, so an immediate start takes the same
    // Resume path as a delayed one.
    auto thread = std::make_shared<CThreadObject>(lpStartAddress, lpParameter, 1);
    const DWORD id = thread->Id();
    HANDLE handle = dyvex::RegisterKernelObject(thread);
    if (!(dwCreationFlags & CREATE_SUSPENDED) && thread->Resume(thread) == static_cast<DWORD>(-1)) {
        CloseHandle(handle);
        // Set after CloseHandle so that closing cannot replace the reported error.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId)
        *lpThreadId = id;
    return handle;
}

DWORD ResumeThread(HANDLE hThread)
{
    auto thread = LookupThread(hThread);
    return thread ? thread->Resume(thread) : static_cast<DWORD>(-1);
}

DWORD SuspendThread(HANDLE hThread)
{
    if (hThread == kCurrentThreadPseudoHandle) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return static_cast<DWORD>(-1);
    }
    auto thread = LookupThread(hThread);
    return thread ? thread->Suspend() : static_cast<DWORD>(-1);
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hThread == kCurrentThreadPseudoHandle) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto thread = LookupThread(hThread);
    if (!thread)
        return FALSE;
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

DWORD GetThreadId(HANDLE Thread)
{
    if (Thread == kCurrentThreadPseudoHandle)
        return GetCurrentThreadId();
    auto thread = LookupThread(Thread);
    return thread ? thread->Id() : 0;
}

DWORD GetCurrentThreadId()
{
    return dyvex::detail::CurrentThreadIdentity();
}

HANDLE GetCurrentThread()
{
    return kCurrentThreadPseudoHandle;
}

BOOL SetThreadPriority(HANDLE hThread, int)
{
    // Only the handle is checked; the priority value is ignored.
    return hThread == kCurrentThreadPseudoHandle || LookupThread(hThread) ? TRUE : FALSE;
}

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (m_hThread) {
        SetLastError(ERROR_BUSY);
        return FALSE;
    }
    DWORD id = 0;
    // Always created suspended, so m_hThread and m_nThreadID are stored before ThreadEntry can use
    // or delete this object.
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::ThreadEntry, this,
                               dwCreateFlags | CREATE_SUSPENDED, &id);
    if (!m_hThread)
        return FALSE;
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    return ::ResumeThread(m_hThread);
}

DWORD CWinThread::SuspendThread()
{
    return ::SuspendThread(m_hThread);
}

BOOL CWinThread::SetThreadPriority(int nPriority)
{
    return ::SetThreadPriority(m_hThread, nPriority);
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageW(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance()
{
    return FALSE;
}

int CWinThread::Run()
{
    MSG msg{};
    // GetMessageW gives 0 for WM_QUIT and -1 on error, and both end the loop. After WM_QUIT,
    // wParam holds the exit code.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!PreTranslateMessage(&msg))
            dyvex::DispatchQueuedMessage(&msg);
    }
    m_quitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return m_quitCode;
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// May destroy the object, so the caller must not touch it afterwards.
void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    t_currentThreadObject = thread;
    DWORD code;
    if (thread->m_pfnThreadProc)
        code = thread->m_pfnThreadProc(thread->m_pThreadParams);
    else
        code = static_cast<DWORD>(thread->InitInstance() ? thread->Run() : thread->ExitInstance());
    // Cleared before Delete so that AfxGetThread is not left with a pointer to a deleted object.
    // The exit code sits in a local for the same reason.
    t_currentThreadObject = nullptr;
    thread->Delete();
    return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* thread = new CWinThread(pfnThreadProc, pParam);
    // Held suspended until the priority call is done: once resumed, an auto-deleting thread may
    // finish and free the object at any moment.
    if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        thread->ResumeThread();
    return thread;
}

CWinThread* AfxGetThread()
{
    return t_currentThreadObject;
}

namespace dyvex {
// Sets what AfxGetThread returns on the calling thread, for threads that do not come through
// ThreadEntry. Only the pointer is kept; ownership stays with the caller.
void SetCurrentThreadObject(CWinThread* thread)
{
    t_currentThreadObject = thread;
}
} // namespace dyvex
