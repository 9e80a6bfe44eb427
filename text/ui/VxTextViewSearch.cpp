// Text search of the view: the text the find dialog starts with, and the search over
// the screen lines forwards within a block or backwards, with wrap-around.
#include <algorithm>

#include "parse/LexChars.h"
#include "settings/AppServices.h"
#include "text/ui/TextSearch.h"
#include "text/ui/VxTextView.h"

namespace {

bool Before(CPoint a, CPoint b)
{
    return a.y < b.y || (a.y == b.y && a.x < b.x);
}

// A bad expression is told with every search that uses it, once for that search.
void ReportBadExpression(const CString& pattern)
{
    CString message;
    message.Format(L"Illegal regular expression: %s", pattern.GetString());
    dyvex::AppMessageBox(message, MB_OK | MB_ICONWARNING);
}

} // namespace

bool CVxTextView::GetTextForFind(CString& text)
{
    text.Empty();
    CBaseTextBuffer* b = GetBuffer();
    if (!b || b->GetTextLineCount() == 0)
        return false;
    UpdateOrderedSelection();
    const CPoint s = m_ptOrderedStart;
    const CPoint e = m_ptOrderedEnd;
    if (s != e) {
        if (e.y > s.y + 1 || (e.y == s.y + 1 && e.x == 0))
            return false;
        GetTextRange(s, e, text);
        return !text.IsEmpty();
    }
    CPoint caret = m_ptCursor;
    ClampTextPoint(caret);
    const wchar_t* chars = GetLineChars(caret.y);
    const int length = GetLineLength(caret.y);
    if (!chars || caret.x >= length || !IsAlnumChar(chars[caret.x], true))
        return false;
    // The word runs to a NUL-terminated copy's ends, never past the line.
    const CString line(chars, length);
    int first = caret.x;
    int last = caret.x;
    ExtendWordBackward(line.GetString(), first, true);
    ExtendWordForward(line.GetString(), last, true);
    if (last <= first)
        return false;
    text = line.Mid(first, last - first + 1);
    return true;
}

bool CVxTextView::FindText(const CString& pattern, CPoint start, int flags, bool wrap, CPoint& found, int& length)
{
    CBaseTextBuffer* b = GetBuffer();
    if (!b || b->GetTextLineCount() == 0)
        return false;
    const int last = GetLineCount() - 1;
    return FindTextInBlock(pattern, start, CPoint(0, 0), CPoint(GetLineLength(last), last), flags, wrap, found,
                           length);
}

bool CVxTextView::FindTextInBlock(const CString& pattern, CPoint start, CPoint blockStart, CPoint blockEnd, int flags,
                                  bool wrap, CPoint& found, int& length)
{
    if (!GetBuffer() || pattern.IsEmpty())
        return false;
    ClampTextPoint(start);
    ClampTextPoint(blockStart);
    ClampTextPoint(blockEnd);
    if (Before(blockEnd, blockStart))
        std::swap(blockStart, blockEnd);
    if (blockStart == blockEnd)
        return false;
    if (Before(start, blockStart))
        start = blockStart;
    if (Before(blockEnd, start))
        start = blockEnd;

    CLineMatcher matcher(pattern, flags);
    if (!matcher.IsValid()) {
        if (flags & kFindRegex)
            ReportBadExpression(pattern);
        return false;
    }

    // One pass from `from` to `to`; forwards the first hit, backwards the last hit of
    // each line, nearest line first. A hit never passes the end of the range.
    const bool up = (flags & kFindUp) != 0;
    auto pass = [&](CPoint from, CPoint to) -> bool {
        const int step = up ? -1 : 1;
        for (int line = up ? to.y : from.y; up ? line >= from.y : line <= to.y; line += step) {
            const int len = GetLineLength(line);
            const int first = line == from.y ? from.x : 0;
            const int limit = line == to.y ? to.x : len;
            int hitLength = 0;
            const int hit = up ? matcher.FindLast(GetLineChars(line), len, first, limit, hitLength)
                               : matcher.FindFirst(GetLineChars(line), len, first, limit, hitLength);
            if (matcher.Failed())
                return false;
            if (hit >= 0) {
                found = CPoint(hit, line);
                length = hitLength;
                return true;
            }
        }
        return false;
    };

    // Forwards: from the start to the block end, then once more over the whole block.
    // Backwards: from the start back to the block start, then from the block end.
    bool hit = up ? pass(blockStart, start) : pass(start, blockEnd);
    if (!hit && wrap && !matcher.Failed())
        hit = pass(blockStart, blockEnd);
    if (matcher.Failed()) {
        dyvex::AppMessageBox(RegexTooComplexMessage(pattern), MB_OK | MB_ICONWARNING);
        return false;
    }
    return hit;
}
