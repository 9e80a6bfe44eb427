// Threads: CreateThread with waitable thread handles, and MFC's CWinThread with
// AfxBeginThread.
//
// A thread handle is signalled when the thread ends. Thread ids are small, stable for
// the thread's life and never reused during the process. There is no TerminateThread:
// a thread is asked to stop (a flag or an event) and joined, never killed. Priorities
// and stack sizes are accepted and ignored; threads run at the normal priority with the
// default stack.
#pragma once

#include "platform/base/CmdTarget.h"
#include "platform/base/WinTypes.h"

// Security attributes are accepted and ignored; the structure is defined with the file
// functions, and a repeated identical typedef is harmless.
struct _SECURITY_ATTRIBUTES;
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15

HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                    LPDWORD lpThreadId);
// Returns the previous suspend count; the thread starts when it drops to 0.
// (DWORD)-1 with ERROR_INVALID_HANDLE for a handle that is not a thread.
DWORD ResumeThread(HANDLE hThread);
// Only a thread that has not started yet can be suspended (one more ResumeThread is
// then needed). A running thread is never stopped from outside: (DWORD)-1 with
// ERROR_NOT_SUPPORTED.
DWORD SuspendThread(HANDLE hThread);
// STILL_ACTIVE until the thread has ended (also while it waits to be resumed).
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetThreadId(HANDLE Thread);
DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread", understood by GetThreadId and
// GetExitCodeThread; it is not in the handle table and needs no closing.
HANDLE GetCurrentThread();
// The priority is accepted and ignored (threads run at the normal priority).
BOOL SetThreadPriority(HANDLE hThread, int nPriority);

// MFC threads.
typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    virtual ~CWinThread(); // closes m_hThread
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    BOOL SetThreadPriority(int nPriority);
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
    operator HANDLE() const { return m_hThread; }

    // A thread without a thread procedure runs InitInstance, then Run (a message loop
    // until WM_QUIT) and ExitInstance; the exit code is what Run or ExitInstance gives.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called when the thread ends: deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    // An auto-delete thread deletes itself and closes its handle when it ends, so the
    // pointer and m_hThread are only safe to use while the thread is known to run (or
    // from before it was resumed); a wait on the old handle afterwards gives
    // WAIT_FAILED. Threads the caller waits for and deletes set m_bAutoDelete = FALSE.
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

private:
    static DWORD WINAPI ThreadEntry(LPVOID self);
    int m_quitCode = 0;
};

// The thread is always created suspended, its members are filled in, and it is resumed
// unless CREATE_SUSPENDED was asked for. Null when it cannot be created.
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The CWinThread running the calling thread, or null for a thread started otherwise
// (the application object registers the main thread's).
CWinThread* AfxGetThread();

namespace dyvex {
void SetCurrentThreadObject(CWinThread* thread);
}
