/*
 * Parses several buffers, on worker threads when one of them is large, and returns once all are
 * done. ParseBuffersInBackground gives each buffer the same options and builds one task per
 * buffer; RunTasksInBackground starts a thread for each and waits. The tasks are borrowed by
 * pointer, so the caller's vector must outlive that wait.
 */
#include "text/code/BackgroundParse.h"

#include <algorithm>
#include <memory>

#include "parse/CodeParser.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "text/code/BaseTextBufferEx.h"

namespace {

UINT RunTaskThreadProc(LPVOID task)
{
    (*static_cast<const std::function<void()>*>(task))();
    return 0;
}

} // namespace

void RunTasksInBackground(const std::vector<std::function<void()>>& tasks)
{
    std::vector<std::unique_ptr<CWinThread>> threads;
    std::vector<HANDLE> handles;
    std::vector<const std::function<void()>*> here;
    for (const std::function<void()>& task : tasks) {
        // Kept after it ends so it can be waited for and deleted here.
        CWinThread* thread = AfxBeginThread(RunTaskThreadProc, const_cast<std::function<void()>*>(&task),
                                            THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        // A task whose thread could not be made is kept for the calling thread, which runs it
        // after the others end.
        if (!thread) {
            here.push_back(&task);
            continue;
        }
        // Set while the thread is still suspended; a running one could end and delete itself
        // first.
        thread->m_bAutoDelete = FALSE;
        threads.emplace_back(thread);
        handles.push_back(thread->m_hThread);
    }
    for (auto& thread : threads)
        thread->ResumeThread();
    // Compares have two or three buffers; the wait takes at most MAXIMUM_WAIT_OBJECTS.
    for (std::size_t at = 0; at < handles.size(); at += MAXIMUM_WAIT_OBJECTS) {
        // Waits in batches: with a maximum of 64, 70 handles are waited for as 64 and then 6.
        const std::size_t count = std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - at);
        WaitForMultipleObjects(static_cast<DWORD>(count), handles.data() + at, TRUE, INFINITE);
    }
    threads.clear();
    for (const std::function<void()>* task : here)
        (*task)();
}

void ParseBuffersInBackground(const std::vector<CBaseTextBufferEx*>& buffers)
{
    const TCodeParseOptions options = TCodeParseOptions::FromSettings();
    std::vector<std::function<void()>> tasks;
    bool small = true;
    for (CBaseTextBufferEx* buffer : buffers) {
        if (!buffer)
            continue;
        buffer->SetParseOptions(options);
        // One buffer at or above the threshold sends them all to threads.
        small = small && buffer->GetTextLineCount() < kLeastLinesForAParseWorker;
        tasks.emplace_back([buffer] { ParseBufferThreadProc(buffer); });
    }
    if (small) {
        for (const std::function<void()>& task : tasks)
            task();
    } else {
        RunTasksInBackground(tasks);
    }
    // Both branches have finished their tasks by now, so no parse still needs the options.
    for (CBaseTextBufferEx* buffer : buffers)
        if (buffer)
            buffer->ClearParseOptions();
}
