// A window that records the messages it receives, for the window tests.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/core/Wnd.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {

// Records window messages in the order they arrive, so a test can compare the sequence afterwards.
// A LogWnd adds an entry to the MessageLog it was given before it handles the message; windows
// sharing one log therefore interleave in a single sequence. Tests then read the log by message
// number, either as "who:message" strings or as full entries. The log is held by reference and
// must outlive its windows, since destroying a window also adds entries.
struct Logged {
    std::string who;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class MessageLog {
public:
    void Add(const std::string& who, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // wParam and lParam are kept as raw values. Where lParam is a pointer, as with WM_CREATE,
        // it must not be followed once the message has been handled.
        m_entries.push_back({who, message, wParam, lParam});
    }
    // "who:message" for the messages in the filter, in order.
    std::vector<std::string> Names(const std::vector<UINT>& filter) const
    {
        std::vector<std::string> out;
        for (const Logged& e : m_entries) {
            // The order of the result is that of the log, not of the filter. A number listed twice
            // in the filter gives its entry twice.
            for (UINT m : filter) {
                if (m == e.message)
                    out.push_back(e.who + ":" + Name(e.message));
            }
        }
        return out;
    }
    // Returns copies, so the result stays usable after Clear().
    std::vector<Logged> Of(UINT message) const
    {
        std::vector<Logged> out;
        for (const Logged& e : m_entries) {
            if (e.message == message)
                out.push_back(e);
        }
        return out;
    }
    void Clear() { m_entries.clear(); }
    static std::string Name(UINT m)
    {
        switch (m) {
        case WM_CREATE: return "CREATE";
        case WM_SIZE: return "SIZE";
        case WM_MOVE: return "MOVE";
        case WM_SHOWWINDOW: return "SHOWWINDOW";
        case WM_DESTROY: return "DESTROY";
        case WM_NCDESTROY: return "NCDESTROY";
        case WM_KEYDOWN: return "KEYDOWN";
        case WM_KEYUP: return "KEYUP";
        case WM_CHAR: return "CHAR";
        case WM_SYSKEYDOWN: return "SYSKEYDOWN";
        case WM_SYSKEYUP: return "SYSKEYUP";
        case WM_SYSCHAR: return "SYSCHAR";
        case WM_LBUTTONDOWN: return "LBUTTONDOWN";
        case WM_LBUTTONUP: return "LBUTTONUP";
        case WM_LBUTTONDBLCLK: return "LBUTTONDBLCLK";
        case WM_RBUTTONDOWN: return "RBUTTONDOWN";
        case WM_RBUTTONUP: return "RBUTTONUP";
        case WM_MOUSEMOVE: return "MOUSEMOVE";
        case WM_MOUSEWHEEL: return "MOUSEWHEEL";
        case WM_SETFOCUS: return "SETFOCUS";
        case WM_KILLFOCUS: return "KILLFOCUS";
        case WM_CAPTURECHANGED: return "CAPTURECHANGED";
        case WM_CONTEXTMENU: return "CONTEXTMENU";
        case WM_TIMER: return "TIMER";
        case WM_PAINT: return "PAINT";
        case WM_ERASEBKGND: return "ERASEBKGND";
        case WM_MOUSEACTIVATE: return "MOUSEACTIVATE";
        case WM_SETCURSOR: return "SETCURSOR";
        default: return "0x" + std::to_string(m);
        }
    }

private:
    std::vector<Logged> m_entries;
};

class LogWnd : public CWnd {
public:
    LogWnd(MessageLog& log, std::string name) : m_name(std::move(name)), m_log(log) {}
    std::string m_name;
    // Set to make WM_CREATE fail.
    bool m_failCreate = false;
    bool m_postNcDestroyRan = false;
    bool m_preTranslateEats = false;
    UINT m_eatMessage = 0;

    BOOL CreateChild(CWnd* parent, const RECT& rc, UINT id, DWORD style = WS_VISIBLE, DWORD exStyle = 0,
                     LPCTSTR cls = nullptr)
    {
        // WS_CHILD is always added, but a style passed in replaces the default WS_VISIBLE: passing
        // WS_BORDER alone creates a hidden child.
        return CreateEx(exStyle, cls, L"", style | WS_CHILD, rc, parent, id);
    }
    BOOL CreateTop(const RECT& rc, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, LPCTSTR cls = nullptr)
    {
        return CreateEx(0, cls, L"top", style, rc, nullptr, 0);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Logged before the base class runs, so messages sent while this one is handled come after
        // it in the log.
        m_log.Add(m_name, message, wParam, lParam);
        if (message == WM_CREATE && m_failCreate)
            return -1;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        m_log.Add(m_name + ".pre", pMsg->message, pMsg->wParam, pMsg->lParam);
        // Zero means eat nothing, so WM_NULL can't be eaten. The ".pre" entry is added either way;
        // an eaten message gets no dispatch and so no plain entry.
        return m_eatMessage != 0 && pMsg->message == m_eatMessage;
    }
    void PostNcDestroy() override
    {
        m_postNcDestroyRan = true;
        // 0xFFFF is a marker, not a received message; it shows where this call falls among the
        // logged messages.
        m_log.Add(m_name, 0xFFFF, 0, 0);
    }

private:
    MessageLog& m_log;
};

}  // namespace dyvex::test
