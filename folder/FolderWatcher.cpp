#include "folder/FolderWatcher.h"

#include <future>
#include <vector>

#include "platform/base/DirectoryWatch.h"
#include "platform/base/FileApi.h"
#include "platform/base/Handle.h"

bool CFolderWatcher::Start(const CString& folder, TOnChange onChange)
{
    Stop();
    if (folder.IsEmpty())
        return false;
    m_onChange = std::move(onChange);
    // The thread opens the folder itself and always answers, whether it could or not,
    // so the starter never waits for ever.
    std::promise<HANDLE> opened;
    std::future<HANDLE> answer = opened.get_future();
    const CString path = folder;
    m_thread = std::thread([this, path, &opened] {
        HANDLE handle = CreateFileW(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            handle = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_handleGuard);
            m_handle = handle;
        }
        opened.set_value(handle);
        if (handle)
            Watch(handle);
    });
    if (answer.get() == nullptr) {
        m_thread.join();
        return false;
    }
    return true;
}

void CFolderWatcher::Watch(HANDLE folder)
{
    std::vector<DWORD> buffer(16384 / sizeof(DWORD));
    const DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                         FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;
    for (;;) {
        DWORD bytes = 0;
        if (!ReadDirectoryChangesW(folder, buffer.data(), static_cast<DWORD>(buffer.size() * sizeof(DWORD)), TRUE,
                                   filter, &bytes, nullptr, nullptr))
            break;  // stopped, or the watch cannot go on: either way nothing more to say
        DWORD action = FILE_ACTION_MODIFIED;
        if (bytes >= sizeof(FILE_NOTIFY_INFORMATION) - sizeof(WCHAR))
            action = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer.data())->Action;
        if (m_onChange)
            m_onChange(action);
    }
    std::lock_guard<std::mutex> lock(m_handleGuard);
    m_handle = nullptr;
    CloseHandle(folder);
}

void CFolderWatcher::Stop()
{
    if (!m_thread.joinable())
        return;
    // A cancel that arrives before the wait begins is kept by the handle and ends that
    // wait at once, so it cannot be lost. The handle is only closed by the thread
    // after its last wait, under the same guard.
    {
        std::lock_guard<std::mutex> lock(m_handleGuard);
        if (m_handle)
            CancelIoEx(m_handle, nullptr);
    }
    m_thread.join();
    m_onChange = nullptr;
}
