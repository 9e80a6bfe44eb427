// What the tests under a real X server share: the server answers in its own time, so a
// check is repeated (a bounded number of rounds) while our messages are pumped.
#pragma once

#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"
#include "platform/ui/shell/ScreenCapture.h"
#include "platform/ui/test/UiTestHarness.h"

namespace dyvex::test {

// Waits until cond holds, pumping our messages; whether it did.
inline bool Eventually(const std::function<bool()>& cond)
{
    for (int i = 0; i < 400; ++i) {
        if (cond())
            return true;
        UiTestHarness::Get().Pump();
        usleep(5000);
    }
    return cond();
}

// What our screen grab gives for a rectangle of the screen, row by row; empty when it
// gives nothing.
inline std::vector<COLORREF> CapturedPixels(const RECT& area)
{
    HBITMAP shot = dyvex::ui::CaptureScreen(&area);
    if (shot == nullptr)
        return {};
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem.m_hDC, shot);
    std::vector<COLORREF> out;
    for (int y = 0; y < area.bottom - area.top; ++y)
        for (int x = 0; x < area.right - area.left; ++x)
            out.push_back(mem.GetPixel(x, y));
    ::SelectObject(mem.m_hDC, old);
    ::DeleteObject(shot);
    return out;
}

// A connection of its own to the server, as another program has.
class XClient {
public:
    XClient()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c) == 0)
            m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    ~XClient() { xcb_disconnect(m_c); }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;
    bool Ok() const { return m_screen != nullptr; }
    // Once the reply is in, the server has carried out every request sent before it.
    void Sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    template <typename T>
    static std::unique_ptr<T, decltype(&std::free)> Own(T* p)
    {
        return std::unique_ptr<T, decltype(&std::free)>(p, &std::free);
    }

protected:
    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

}  // namespace dyvex::test
