/*
 * Gives controls that draw themselves their font, text measurements on that font and a way to
 * notify the parent. Both measuring functions borrow the window's DC, select what ControlFont
 * returns, and put the old font back before releasing the DC. Nothing is kept between calls, so a
 * new font counts from the next measurement.
 */
#include "platform/ui/controls/CommonCtrlSupport.h"

#include <algorithm>
#include <cwchar>

#include "platform/ui/gdi/DC.h"
#include "platform/ui/gdi/GdiObjects.h"

namespace dyvex::ui {

HFONT ControlFont(HWND hwnd)
{
    auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

CSize ControlTextExtent(HWND hwnd, const CString& text)
{
    HDC hdc = GetDC(hwnd);
    if (hdc == nullptr)
        return CSize(0, 0);
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd));
    SIZE size{0, 0};
    GetTextExtentPoint32W(hdc, text.GetString(), text.GetLength(), &size);
    // An empty text can measure zero high; the font's line height stands in, so layout still gets
    // a usable row.
    if (size.cy == 0) {
        TEXTMETRICW tm{};
        GetTextMetricsW(hdc, &tm);
        size.cy = tm.tmHeight;
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return CSize(size.cx, size.cy);
}

int ControlTextHeight(HWND hwnd)
{
    HDC hdc = GetDC(hwnd);
    if (hdc == nullptr)
        return 0;
    HGDIOBJ old = SelectObject(hdc, ControlFont(hwnd));
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    return tm.tmHeight;
}

// The send is synchronous, so hdr may live on the caller's stack and may head a larger structure
// whose fields the parent changes.
LRESULT SendNotify(HWND hwnd, UINT code, NMHDR* hdr)
{
    HWND parent = GetParent(hwnd);
    if (parent == nullptr)
        return 0;
    hdr->hwndFrom = hwnd;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    hdr->code = code;
    return SendMessageW(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

void CopyTextOut(const CString& text, LPWSTR buffer, int cchMax)
{
    // LPSTR_TEXTCALLBACKW is a marker value, not memory, and must not be written through.
    if (buffer == nullptr || cchMax <= 0 || buffer == LPSTR_TEXTCALLBACKW)
        return;
    // One place is kept for the terminator: with cchMax 4, "abcdef" is copied as "abc".
    const int n = std::min(text.GetLength(), cchMax - 1);
    std::wmemcpy(buffer, text.GetString(), static_cast<size_t>(n));
    buffer[n] = L'\0';
}

}  // namespace dyvex::ui
