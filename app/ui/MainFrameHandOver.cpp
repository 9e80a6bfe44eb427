// The running instance's side of a waiting hand-over: which tabs show a handed request,
// and the word to the waiting start once none does.
#include "app/ui/HandOverWait.h"
#include "app/ui/MainFrame.h"

#include <algorithm>

namespace {

// Whether the path is the handed path or lies inside it (a handed folder).
bool LiesWithin(const CString& path, const CString& handed)
{
    if (path.IsEmpty() || handed.IsEmpty())
        return false;
    if (path == handed)
        return true;
    CString folder = handed;
    if (folder.Right(1) != L"/")
        folder += L"/";
    return path.GetLength() > folder.GetLength() && path.Left(folder.GetLength()) == folder;
}

} // namespace

void CMainFrame::WatchHandedWindows(HWND waiter, CVxMDIChildWndEx* shown, const TCommandLineRecord& record)
{
    if (waiter == nullptr)
        return;
    if (shown == nullptr || !IsWindow(shown->m_hWnd)) {
        // Nothing opened (refused paths, a window that could not be made): the request
        // failed and the waiting start ends with that.
        TellHandOverWaiter(waiter, 1);
        return;
    }
    THandOverWatch watch;
    watch.waiter = waiter;
    watch.frames.push_back(shown->m_hWnd);
    for (const CString* path : {&record.BaseOrLeftPath, &record.TheirOrRightPath, &record.MinePath}) {
        CString trimmed = *path;
        trimmed.Trim();
        if (!trimmed.IsEmpty())
            watch.paths.push_back(trimmed);
    }
    m_HandOverWatches.push_back(std::move(watch));
}

void CMainFrame::HandedWindowClosing(CVxMDIChildWndEx* closing)
{
    if (m_HandOverWatches.empty())
        return;
    std::vector<CVxMDIChildWndEx*> others;
    for (CVxMDIChildWndEx* child : GetChildrenOfKind(kChildOther)) {
        if (child != closing && IsWindow(child->m_hWnd))
            others.push_back(child);
    }
    auto stillShown = [&](const THandOverWatch& watch) {
        for (CVxMDIChildWndEx* child : others) {
            if (std::find(watch.frames.begin(), watch.frames.end(), child->m_hWnd) != watch.frames.end())
                return true;
            for (int side = 0; side < 3; ++side) {
                CString shownPath = child->GetSidePath(side);
                for (const CString& handed : watch.paths) {
                    if (LiesWithin(shownPath, handed))
                        return true;
                }
            }
        }
        return false;
    };
    std::vector<HWND> done;
    for (auto it = m_HandOverWatches.begin(); it != m_HandOverWatches.end();) {
        if (stillShown(*it)) {
            ++it;
            continue;
        }
        done.push_back(it->waiter);
        it = m_HandOverWatches.erase(it);
    }
    // Told after the list is settled: a send lets other requests in meanwhile.
    for (HWND waiter : done)
        TellHandOverWaiter(waiter, 0);
}

void CMainFrame::HandedWindowReused(CVxMDIChildWndEx* reused)
{
    if (m_HandOverWatches.empty() || reused == nullptr)
        return;
    // The tab counts from now on by the inputs it shows, like every other tab.
    for (THandOverWatch& watch : m_HandOverWatches)
        watch.frames.erase(std::remove(watch.frames.begin(), watch.frames.end(), reused->m_hWnd), watch.frames.end());
    HandedWindowClosing(nullptr);
}

void CMainFrame::TellHandOverWaiter(HWND waiter, int status)
{
    std::vector<BYTE> data = EncodeHandOverStatus(status);
    COPYDATASTRUCT block{kHandedWindowsClosed, static_cast<DWORD>(data.size()), data.data()};
    // A waiting start that is gone (killed by its user) simply does not answer.
    ::SendMessageW(waiter, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd), reinterpret_cast<LPARAM>(&block));
}
