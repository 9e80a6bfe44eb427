// A later start that hands a compare to the running instance waits until the windows
// it handed over are closed, so that a tool that removes the compared files once its
// tool process ends (git difftool --dir-diff, for one) does not remove them while the
// user still looks at them. The two processes speak over the same channel as the
// hand-over itself: the request goes as WM_COPYDATA with kHandOverAndWait and the
// sender's waiting window as wParam; the running instance answers, once nothing it
// opened for that request is open any more, with a WM_COPYDATA of kHandedWindowsClosed
// to that window, the exit status in its data.
#pragma once

#include <cstdint>
#include <vector>

#include "app/CommandLine.h"
#include "platform/base/MessageMap.h"
#include "platform/ui/core/Wnd.h"

// dwData of a hand-over (0: the sender ends at once; 1 is the program's own start).
constexpr ULONG_PTR kHandOverAndWait = 2;
// dwData of the running instance's word that the handed windows are closed.
constexpr ULONG_PTR kHandedWindowsClosed = 3;
// The property of a waiting window; it is never taken for a running instance.
extern const wchar_t* const kHandOverWaiterProperty;

// The exit status the waiting process ends with, as the closing word carries it.
std::vector<BYTE> EncodeHandOverStatus(int status);
// False when the block is no closing word.
bool DecodeHandOverStatus(const COPYDATASTRUCT* block, int& status);

// Whether the running instance's process still runs. Asked of the process, not of its
// window: a window query waits for the instance's user-interface thread, which a long
// compare may keep busy for longer than the query's time-out. A process that has ended
// but was not collected by its parent yet counts as ended.
bool HandOverPeerRuns(DWORD pid);

// Whether a request opens a window to wait for (a compare, a merge, the clipboard
// compare); a start without paths only brings the running instance forward.
bool HandOverOpensWindows(const TCommandLineRecord& record);

// The hidden window of a waiting start.
class CHandOverWaiter : public CWnd {
public:
    CHandOverWaiter() = default;
    ~CHandOverWaiter() override;

    // The hidden, published window; false when it cannot be made.
    bool Create();
    // Pumps until the running instance says the windows are closed or its process has
    // ended; the exit status (1 when the instance went away without a word).
    int Wait(HWND runningFrame);
    bool IsDone() const { return m_bDone; }
    int GetStatus() const { return m_nStatus; }

protected:
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
    DECLARE_MESSAGE_MAP()

private:
    bool m_bDone = false;
    int m_nStatus = 1;
};
