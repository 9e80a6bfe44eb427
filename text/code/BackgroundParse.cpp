#include "text/code/BackgroundParse.h"

#include <memory>

#include "parse/CodeParser.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "text/code/BaseTextBufferEx.h"

void ParseBuffersInBackground(const std::vector<CBaseTextBufferEx*>& buffers)
{
    const TCodeParseOptions options = TCodeParseOptions::FromSettings();
    std::vector<std::unique_ptr<CWinThread>> threads;
    std::vector<HANDLE> handles;
    std::vector<CBaseTextBufferEx*> here;
    for (CBaseTextBufferEx* buffer : buffers) {
        if (!buffer)
            continue;
        buffer->SetParseOptions(options);
        // Kept after it ends so it can be waited for and deleted here.
        CWinThread* thread =
            AfxBeginThread(ParseBufferThreadProc, buffer, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        if (!thread) {
            here.push_back(buffer);
            continue;
        }
        thread->m_bAutoDelete = FALSE;
        threads.emplace_back(thread);
        handles.push_back(thread->m_hThread);
    }
    for (auto& thread : threads)
        thread->ResumeThread();
    // Compares have two or three buffers; the wait takes at most MAXIMUM_WAIT_OBJECTS.
    for (std::size_t at = 0; at < handles.size(); at += MAXIMUM_WAIT_OBJECTS) {
        const std::size_t count = std::min<std::size_t>(MAXIMUM_WAIT_OBJECTS, handles.size() - at);
        WaitForMultipleObjects(static_cast<DWORD>(count), handles.data() + at, TRUE, INFINITE);
    }
    threads.clear();
    for (CBaseTextBufferEx* buffer : here)
        ParseBufferThreadProc(buffer);
    for (CBaseTextBufferEx* buffer : buffers)
        if (buffer)
            buffer->ClearParseOptions();
}
