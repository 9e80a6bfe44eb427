/*
 * Keeps a process waiting on a hidden window until another process reports an exit status or is
 * found to have ended. Create must come before Wait, since the report is a message to that window.
 * OnCopyData decodes it and sets m_bDone and m_nStatus, which the loop in Wait watches on the same
 * thread. Whenever a second passes without messages, the loop asks HandOverPeerRuns about the
 * other process.
 */
#include "app/ui/HandOverWait.h"

#include <signal.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/base/MessageQueue.h"
#include "platform/base/Sync.h"
#include "platform/ui/core/WindowExtras.h"

namespace {

// How often a waiting start checks that the running instance is still there: only a
// process that ended without its windows closing (a crash) leaves it waiting.
constexpr DWORD kLivenessCheckMs = 1000;

} // namespace

bool HandOverPeerRuns(DWORD pid)
{
    // To kill, pid 0 means the caller's own process group, which would always seem to run.
    if (pid == 0)
        return false;
    // Signal 0 only tests for existence. Other errors, such as a lack of permission, still mean
    // that the process is there.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The command name stands in parentheses and may itself contain one, so the last is sought: in
    // "812 (a) b) S 1" the state is the S two places after it. Z is a zombie, X a dead process.
    const std::size_t close = line.rfind(')');
    const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    return state != 'Z' && state != 'X';
}

const wchar_t* const kHandOverWaiterProperty = L"DyvexHandOverWaiter";

std::vector<BYTE> EncodeHandOverStatus(int status)
{
    // Lowest byte first, whatever the machine's order: 258 becomes 2, 1, 0, 0. Unsigned shifts
    // carry negative values through too.
    const auto value = static_cast<std::uint32_t>(status);
    return {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
            static_cast<BYTE>(value >> 24)};
}

bool DecodeHandOverStatus(const COPYDATASTRUCT* block, int& status)
{
    // The size must be exactly 4 before b[3] may be read; on false, status is untouched.
    if (block == nullptr || block->dwData != kHandedWindowsClosed || block->cbData != 4 || block->lpData == nullptr)
        return false;
    const auto* b = static_cast<const BYTE*>(block->lpData);
    status = static_cast<int>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                              static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool HandOverOpensWindows(const TCommandLineRecord& record)
{
    auto given = [](const CString& path) {
        CString trimmed = path;
        trimmed.Trim();
        return !trimmed.IsEmpty();
    };
    return given(record.BaseOrLeftPath) || given(record.TheirOrRightPath) || given(record.MinePath) ||
           record.CompareToClipboard != 0;
}

BEGIN_MESSAGE_MAP(CHandOverWaiter, CWnd)
    ON_WM_COPYDATA()
END_MESSAGE_MAP()

CHandOverWaiter::~CHandOverWaiter()
{
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow();
}

bool CHandOverWaiter::Create()
{
    if (!CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
        return false;
    // The property publishes the window, so that the running instance can answer it.
    SetPropW(m_hWnd, kHandOverWaiterProperty, reinterpret_cast<HANDLE>(1));
    return true;
}

BOOL CHandOverWaiter::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyDataStruct)
{
    int status = 0;
    if (!DecodeHandOverStatus(pCopyDataStruct, status))
        return FALSE;
    m_nStatus = status;
    m_bDone = true;
    return TRUE;
}

int CHandOverWaiter::Wait(HWND runningFrame)
{
    DWORD pid = 0;
    // Asked once, while the frame still exists. If it is already gone, pid stays 0 and the first
    // quiet second ends the wait with 1.
    GetWindowThreadProcessId(runningFrame, &pid);
    while (!m_bDone) {
        DWORD woke = MsgWaitForMultipleObjects(0, nullptr, FALSE, kLivenessCheckMs, QS_ALLINPUT);
        MSG msg;
        while (!m_bDone && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return m_nStatus;
            DispatchMessageW(&msg);
        }
        // PeekMessageW delivers sent messages such as WM_COPYDATA itself, so m_bDone is tested
        // again: a report that came in just now must win over the 1.
        if (!m_bDone && woke == WAIT_TIMEOUT && !HandOverPeerRuns(pid))
            return 1;
    }
    return m_nStatus;
}
