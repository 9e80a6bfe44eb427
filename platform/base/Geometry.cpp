/*
 * Does integer rectangle arithmetic on the caller's RECTs and keeps no state between calls. Right
 * and bottom edges are exclusive, so a rectangle without positive width and height is empty, and
 * the combining functions use that one test to choose their result. From those functions FALSE
 * means a missing required pointer or an empty result; in the second case the destination is
 * zeroed.
 */
#include "platform/base/Geometry.h"

#include <algorithm>

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (!lprc)
        return FALSE;
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc)
{
    return SetRect(lprc, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (!lprcDst || !lprcSrc)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

// Null counts as empty, which lets UnionRect treat a missing source as one with no area.
BOOL IsRectEmpty(const RECT* lprc)
{
    return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top;
}

BOOL PtInRect(const RECT* lprc, POINT pt)
{
    return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left = dyvex::AddWrap(lprc->left, dx);
    lprc->right = dyvex::AddWrap(lprc->right, dx);
    lprc->top = dyvex::AddWrap(lprc->top, dy);
    lprc->bottom = dyvex::AddWrap(lprc->bottom, dy);
    return TRUE;
}

// Negative amounts shrink, and nothing stops the edges from crossing: 0 to 15 with dx -10 becomes
// 10 to 5, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (!lprc)
        return FALSE;
    lprc->left = dyvex::SubWrap(lprc->left, dx);
    lprc->right = dyvex::AddWrap(lprc->right, dx);
    lprc->top = dyvex::SubWrap(lprc->top, dy);
    lprc->bottom = dyvex::AddWrap(lprc->bottom, dy);
    return TRUE;
}

BOOL IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst)
        return FALSE;
    if (!lprcSrc1 || !lprcSrc2) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // Built in a local, so lprcDst may be one of the sources. Spans 0 to 10 and 10 to 20 give left
    // 10 and right 10, so rectangles that only touch do not intersect.
    const RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
                 std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    *lprcDst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst)
        return FALSE;
    const bool empty1 = IsRectEmpty(lprcSrc1);
    const bool empty2 = IsRectEmpty(lprcSrc2);
    if (empty1 && empty2) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    // Just one source is empty from here on, and its coordinates must not stretch the result.
    if (empty1) {
        *lprcDst = *lprcSrc2;
        return TRUE;
    }
    if (empty2) {
        *lprcDst = *lprcSrc1;
        return TRUE;
    }
    *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                    std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
    return TRUE;
}

BOOL SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2)
{
    if (!lprcDst || !lprcSrc1)
        return FALSE;
    RECT result = *lprcSrc1;
    RECT cut;
    if (IsRectEmpty(lprcSrc1)) {
        SetRectEmpty(lprcDst);
        return FALSE;
    }
    if (lprcSrc2 && IntersectRect(&cut, lprcSrc1, lprcSrc2)) {
        const bool fullWidth = cut.left == result.left && cut.right == result.right;
        const bool fullHeight = cut.top == result.top && cut.bottom == result.bottom;
        if (fullWidth && fullHeight) {
            SetRectEmpty(lprcDst);
            return FALSE;
        }
        // The result has to stay one rectangle, so a cut trims only when it spans one dimension
        // fully and reaches an edge in the other. At full width, cutting 0 to 4 from a height of 0
        // to 10 leaves 4 to 10, while cutting 3 to 6 leaves the source whole.
        if (fullWidth) {
            if (cut.top == result.top)
                result.top = cut.bottom;
            else if (cut.bottom == result.bottom)
                result.bottom = cut.top;
        } else if (fullHeight) {
            if (cut.left == result.left)
                result.left = cut.right;
            else if (cut.right == result.right)
                result.right = cut.left;
        }
    }
    *lprcDst = result;
    return TRUE;
}

BOOL EqualRect(const RECT* lprc1, const RECT* lprc2)
{
    return lprc1 && lprc2 && lprc1->left == lprc2->left && lprc1->top == lprc2->top && lprc1->right == lprc2->right &&
           lprc1->bottom == lprc2->bottom;
}
