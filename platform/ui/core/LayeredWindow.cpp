/*
 * Gives top-level windows a constant alpha by mapping it to Qt's window opacity. Both calls find
 * their window through the same check, and the widget itself holds the value, so nothing is stored
 * here.
 */
#include "platform/ui/core/LayeredWindow.h"

#include <QWidget>

#include <cmath>

#include "platform/base/Styles.h"
#include "platform/ui/qt/HostWidget.h"
#include "platform/ui/qt/WindowRecord.h"

namespace {

dyvex::ui::WindowRecord* LayeredRecord(HWND hwnd)
{
    dyvex::ui::WindowRecord* r = dyvex::ui::Record(hwnd);
    if (r == nullptr || !r->IsTopLevel() || !(r->exStyle & WS_EX_LAYERED) || r->widget == nullptr)
        return nullptr;
    return r;
}

} // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF, BYTE bAlpha, DWORD dwFlags)
{
    dyvex::ui::WindowRecord* r = LayeredRecord(hwnd);
    // Tested before the alpha is applied, so a call asking for both changes nothing.
    if (r == nullptr || (dwFlags & LWA_COLORKEY))
        return FALSE;
    if (dwFlags & LWA_ALPHA)
        r->widget->setWindowOpacity(bAlpha / 255.0);
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags)
{
    dyvex::ui::WindowRecord* r = LayeredRecord(hwnd);
    if (r == nullptr)
        return FALSE;
    if (pcrKey)
        *pcrKey = 0;
    // Rounding undoes the division by 255.0, where truncating could return one less.
    if (pbAlpha)
        *pbAlpha = static_cast<BYTE>(std::lround(r->widget->windowOpacity() * 255.0));
    if (pdwFlags)
        *pdwFlags = LWA_ALPHA;
    return TRUE;
}
