/*
 * Holds a text as a list of lines and, beside it, a list of screen lines; the two numberings meet
 * only through an owning pair and the installed row mapper. Edits work on the text lines alone,
 * setting the tail of a line aside to cut or join it, and record changes through SetLineFlag. They
 * neither adjust the screen lines nor call UpdateViews, so a caller has to do both. The insert and
 * delete contexts carry positions held elsewhere across such an edit. Lines name their owner by an
 * index into a shared table, which is compacted as it grows.
 */
#include "text/BaseTextBuffer.h"

#include <algorithm>
#include <cwchar>

#include "text/TextBufferServices.h"
#include "text/Undo.h"

IMPLEMENT_DYNCREATE(CBaseTextBuffer, CCmdTarget)

void CInsertContext::AdjustPoint(CBaseTextBuffer* buffer, CPoint& point) const
{
    if (point.y < m_ptStart.y)
        return;
    if (point.y > m_ptStart.y) {
        point.y += m_ptEnd.y - m_ptStart.y;
        return;
    }
    // A point exactly at the insertion start stays in front of the new text.
    if (point.x <= m_ptStart.x)
        return;
    if (!m_bIntoGap) {
        point.y += m_ptEnd.y - m_ptStart.y;
        point.x += m_ptEnd.x - m_ptStart.x;
    } else {
        // In a gap the point lands one line earlier, at the end of the line before m_ptEnd.y. That
        // length is asked of the buffer in screen lines; without a buffer the column is 0.
        point.y += m_ptEnd.y - m_ptStart.y - 1;
        point.x = buffer ? buffer->GetScreenLineLength(m_ptEnd.y - 1) : 0;
    }
}

void CInsertContext::CollapsePoint(CBaseTextBuffer*, CPoint& point) const
{
    // Only the line is compared, so a point left of the start on the start line moves to the start
    // too.
    if (point.y >= m_ptStart.y)
        point = m_ptStart;
}

void CDeleteContext::AdjustPoint(CBaseTextBuffer*, CPoint& point) const
{
    if (point.y < m_ptStart.y)
        return;
    if (point.y > m_ptEnd.y) {
        point.y -= m_ptEnd.y - m_ptStart.y;
        return;
    }
    if (point.y == m_ptEnd.y && point.x >= m_ptEnd.x) {
        point.y = m_ptStart.y;
        point.x += m_ptStart.x - m_ptEnd.x;
        return;
    }
    if (point.y == m_ptStart.y && point.x <= m_ptStart.x)
        return;
    point = m_ptStart;
}

void CDeleteContext::CollapsePoint(CBaseTextBuffer*, CPoint& point) const
{
    if (point.y >= m_ptStart.y)
        point = m_ptStart;
}

CBaseTextBuffer::CBaseTextBuffer() : m_nLineEndStyle(GetTextBufferOptions().defaultLineEndStyle) {}

CBaseTextBuffer::~CBaseTextBuffer()
{
    FreeAll(true);
}

void CBaseTextBuffer::SetModified(bool modified)
{
    m_bModified = modified;
}

void CBaseTextBuffer::UpdateViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags, CPoint point,
                                  int line)
{
    if (m_pView)
        m_pView->OnBufferChanged(source, context, flags, point, line);
}

int CBaseTextBuffer::CountFileLines() const
{
    // A line stored in three pieces, the first two flagged kLineNoLineEnd, counts once.
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [](const CLineInfo& l) { return !(l.m_dwFlags & kLineNoLineEnd); }));
}

void CBaseTextBuffer::ClearLines()
{
    // The lines first: they may show the store.
    m_lines.clear();
    m_loadedText.reset();
    m_appendedText.clear();
    ForgetLineOwners();
}

void CBaseTextBuffer::ForgetLineOwners()
{
    // Place 0 holds null and means no owner. It is kept at all times, so the table is never empty
    // and back() can be read. Resetting the table is possible only when no line refers to a higher
    // place.
    m_lineOwners.assign(1, nullptr);
    m_nLineOwnersToCompact = kLineOwnersCompactedFrom;
}

std::uint32_t CBaseTextBuffer::PlaceOfLineOwner(CObjectPair* pair)
{
    if (!pair)
        return 0;
    // The pairs of a compare claim their lines a range at a time: the same pair again is
    // the place it took last; any other takes a new one (a pair may so hold several).
    if (m_lineOwners.back() == pair)
        return static_cast<std::uint32_t>(m_lineOwners.size() - 1);
    // Compares and edits bring ever new pairs: the places no line holds go once the
    // table has grown to twice what it held after the last time, and to half a place a
    // line, so that the lines are walked only that often.
    if (m_lineOwners.size() >= m_nLineOwnersToCompact) {
        CompactLineOwners();
        // The limit is set from the size after compacting. With 300 places left and 1000 lines it
        // is the greater of 600 and kLineOwnersCompactedFrom.
        m_nLineOwnersToCompact = std::max({kLineOwnersCompactedFrom, 2 * m_lineOwners.size(), m_lines.size() / 2});
    }
    m_lineOwners.push_back(pair);
    return static_cast<std::uint32_t>(m_lineOwners.size() - 1);
}

void CBaseTextBuffer::CompactLineOwners()
{
    std::vector<std::uint32_t> moved(m_lineOwners.size(), 0);
    std::vector<CObjectPair*> kept{nullptr};
    for (CLineInfo& line : m_lines) {
        std::uint32_t& place = moved[line.m_nOwnerPlace];
        // In moved, 0 stands for not yet placed. That works because kept starts with the null
        // entry, so a real new place is at least 1.
        if (line.m_nOwnerPlace != 0 && place == 0) {
            place = static_cast<std::uint32_t>(kept.size());
            kept.push_back(m_lineOwners[line.m_nOwnerPlace]);
        }
        line.m_nOwnerPlace = place;
    }
    m_lineOwners = std::move(kept);
}

int CBaseTextBuffer::TextLineToFileLine(int line) const
{
    if (!m_bHasCutLines)
        return line;
    const int end = std::clamp(line, 0, GetTextLineCount());
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.begin() + end,
                                          [](const CLineInfo& l) { return !(l.m_dwFlags & kLineNoLineEnd); }));
}

void CBaseTextBuffer::SetLineFlag(int line, DWORD bits, bool set)
{
    if (line < 0 || line >= GetTextLineCount())
        return;
    CLineInfo& info = m_lines[static_cast<std::size_t>(line)];
    DWORD flags = info.m_dwFlags;
    // kLineChanged is driven by a counter, not a plain bit, and is recognised only when passed
    // alone; combined with other bits it would skip the counting. With a saved count of 2, setting
    // it raises 2 to 3 and shows kLineChanged; clearing it returns to 2 and shows
    // kLineChangedSaved. Neither flag remains when clearing brings the count to 0.
    if (bits == kLineChanged) {
        int modifyCount = info.GetModifyCount();
        const int savedCount = info.GetSavedModifyCount();
        if (set) {
            info.SetModifyCounts(++modifyCount, savedCount);
            // Setting marks the buffer modified, but clearing a line never takes that mark away
            // here.
            if (!m_bModified)
                SetModified(true);
        } else if (modifyCount > 0) {
            info.SetModifyCounts(--modifyCount, savedCount);
        }
        flags &= ~static_cast<DWORD>(kLineChanged | kLineChangedSaved);
        if (set || modifyCount != 0)
            flags |= modifyCount > savedCount ? kLineChanged : kLineChangedSaved;
    } else if (set) {
        flags |= bits;
    } else {
        flags &= ~bits;
    }
    info.m_dwFlags = flags;
}

void CBaseTextBuffer::InsertLine(LPCWSTR text, int length, int position, bool noLineEnd)
{
    CLineInfo line;
    line.SetText(text ? text : L"", text ? length : 0);
    if (noLineEnd)
        line.m_dwFlags |= kLineNoLineEnd;
    // A position that is negative or past the end appends. The matching screen line is not made
    // here; AddScreenLine does that.
    if (position < 0 || position >= GetTextLineCount())
        m_lines.push_back(std::move(line));
    else
        m_lines.insert(m_lines.begin() + position, std::move(line));
}

// Puts all the lines into one allocation and lets each line point into it, instead of giving every
// line its own storage. Each text gets a terminating zero: "ab" and an empty line take 4
// characters.
void CBaseTextBuffer::AppendLinesAsViews(const std::vector<std::wstring_view>& lines,
                                         const std::vector<bool>& noLineEnd)
{
    std::size_t chars = 0;
    for (const std::wstring_view line : lines)
        chars += line.size() + 1;
    if (lines.empty())
        return;
    auto store = std::make_unique_for_overwrite<wchar_t[]>(chars);
    ReserveLines(GetTextLineCount() + static_cast<int>(lines.size()));
    wchar_t* at = store.get();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::wstring_view line = lines[k];
        std::copy(line.begin(), line.end(), at);
        at[line.size()] = 0;
        CLineInfo info;
        info.SetView(at, static_cast<int>(line.size()));
        // noLineEnd may be shorter than lines; a line without an entry has a line end.
        if (k < noLineEnd.size() && noLineEnd[k])
            info.m_dwFlags |= kLineNoLineEnd;
        m_lines.push_back(std::move(info));
        at += line.size() + 1;
    }
    // Moving the pointer leaves the characters where they are, so the views set above stay valid.
    // The store has to live as long as those lines, and ClearLines drops it after them.
    m_appendedText.push_back(std::move(store));
}

void CBaseTextBuffer::AppendToLine(int line, LPCWSTR text, int length)
{
    if (!text || length == 0 || line < 0 || line >= GetTextLineCount())
        return;
    m_lines[static_cast<std::size_t>(line)].AppendText(text, length);
}

void CBaseTextBuffer::DeleteTextLine(int line)
{
    if (line < 0 || line >= GetTextLineCount())
        return;
    m_lines.erase(m_lines.begin() + line);
}

bool CBaseTextBuffer::DeleteTextLines(int first, int last)
{
    // Both ends are inclusive and are cut to the existing lines. A range that is empty after that
    // deletes nothing and still returns true.
    first = std::max(first, 0);
    last = std::min(last, GetTextLineCount() - 1);
    if (first <= last)
        m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
    return true;
}

// Inserting "a", CR LF, "b" at column 2 of "xxyy" gives "xxa" and "byy", with end at column 1 of
// the second line. A carriage return that has no line feed beside it stays in the text.
bool CBaseTextBuffer::InsertTextAt(CPoint point, LPCWSTR text, CPoint& end, TEditFlag edit)
{
    const bool isEdit = edit == TEditFlag::Edit;
    std::unique_ptr<wchar_t[]> tail;
    int tailCount = 0;
    // Past the last line the text goes into a new empty line, and point.x is not used.
    if (point.y >= GetTextLineCount()) {
        point.y = GetTextLineCount();
        InsertLine(L"", 0, -1, false);
    } else {
        m_lines[static_cast<std::size_t>(point.y)].CopyTail(point.x, true, tail, tailCount);
    }
    const std::wstring_view all(text ? text : L"");
    int line = point.y;
    std::size_t pieceStart = 0;
    bool first = true;
    // Two calls, because SetLineFlag counts changes only when kLineChanged comes alone.
    auto touch = [&](int index) {
        SetLineFlag(index, kLineComment | kLineBlank, false);
        SetLineFlag(index, kLineChanged, isEdit);
    };
    for (;;) {
        std::size_t lf = all.find(L'\n', pieceStart);
        const std::size_t stop = lf == std::wstring_view::npos ? all.size() : lf;
        std::size_t pieceEnd = stop;
        std::size_t next = stop + 1;
        if (lf != std::wstring_view::npos) {
            // The test against pieceStart keeps a CR from being used twice. In LF CR LF the first
            // pair takes the CR, and the second piece starts at the last LF; looking back there
            // would make its length negative.
            if (lf > pieceStart && all[lf - 1] == L'\r')
                pieceEnd = lf - 1; // CR LF
            else if (lf + 1 < all.size() && all[lf + 1] == L'\r')
                next = lf + 2; // LF CR
        }
        const wchar_t* piece = all.data() + pieceStart;
        const int pieceLength = static_cast<int>(pieceEnd - pieceStart);
        if (first) {
            AppendToLine(line, piece, pieceLength);
            first = false;
        } else {
            InsertLine(piece, pieceLength, ++line, false);
        }
        touch(line);
        if (lf == std::wstring_view::npos)
            break;
        // This may equal the text's length. The search then finds nothing and an empty last piece
        // is added, so text ending in a line feed opens a new line.
        pieceStart = next;
    }
    // Taken before the tail is put back, so it marks the end of the inserted text and not of the
    // line.
    end = CPoint(GetLineLength(line), line);
    if (tailCount > 0)
        AppendToLine(line, tail.get(), tailCount);
    return true;
}

bool CBaseTextBuffer::InsertLinesAt(int line, const CStringArray& strings, int& lastLine, TEditFlag edit,
                                    bool skipEmptyLast)
{
    const int count = static_cast<int>(strings.GetSize());
    if (count == 0)
        return false;
    lastLine = line + count - 1;
    int inserted = count;
    // A single empty string is still inserted as a line; only the last of several can be skipped.
    if (skipEmptyLast && count > 1 && strings[count - 1].IsEmpty())
        --inserted;
    line = std::clamp(line, 0, GetTextLineCount());
    std::vector<CLineInfo> block(static_cast<std::size_t>(inserted));
    for (int i = 0; i < inserted; ++i)
        block[static_cast<std::size_t>(i)].SetText(strings[i], strings[i].GetLength());
    m_lines.insert(m_lines.begin() + line, std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
    for (int i = 0; i < inserted; ++i)
        SetLineFlag(line + i, kLineChanged, edit == TEditFlag::Edit);
    return true;
}

bool CBaseTextBuffer::DeleteTextRange(CPoint start, CPoint end, TEditFlag edit)
{
    const int count = GetTextLineCount();
    if (start.y < 0 || start.y >= count)
        return true;
    end.y = std::min(end.y, count - 1);
    CLineInfo& first = m_lines[static_cast<std::size_t>(start.y)];
    if (start.y == end.y) {
        // The lower bound of the second clamp is from, so a reversed range on one line removes
        // nothing.
        const int from = std::clamp(start.x, 0, first.GetLength());
        const int to = std::clamp(end.x, from, first.GetLength());
        std::unique_ptr<wchar_t[]> tail;
        int tailCount = 0;
        first.CopyTail(to, false, tail, tailCount);
        first.Truncate(from);
        if (tailCount > 0)
            first.AppendText(tail.get(), tailCount);
    } else if (start.x != 0 || end.x != 0) {
        std::unique_ptr<wchar_t[]> tail;
        int tailCount = 0;
        // The tail is copied first because the erase below removes its line. On "abcd", "ef",
        // "ghij", deleting from column 1 of the first to column 2 of the third leaves "aij".
        m_lines[static_cast<std::size_t>(end.y)].CopyTail(end.x, false, tail, tailCount);
        m_lines.erase(m_lines.begin() + start.y + 1, m_lines.begin() + end.y + 1);
        CLineInfo& head = m_lines[static_cast<std::size_t>(start.y)];
        head.Truncate(start.x);
        if (tailCount > 0)
            head.AppendText(tail.get(), tailCount);
    } else {
        m_lines.erase(m_lines.begin() + start.y, m_lines.begin() + end.y);
    }
    SetLineFlag(start.y, kLineComment | kLineBlank, false);
    SetLineFlag(start.y, kLineChanged, edit == TEditFlag::Edit);
    return true;
}

LPCWSTR CBaseTextBuffer::GetLineEndString(TLineEndStyle style) const
{
    // A style outside the known range stands for the buffer's own.
    return LineEndOfStyle(style < kLineEndDos || style > kLineEndMac ? m_nLineEndStyle : style);
}

LPCWSTR CBaseTextBuffer::GetLineEndOfLine(int line) const
{
    if (line >= 0 && line < GetTextLineCount()) {
        // An end recorded on the line itself wins over the buffer's style, which also serves for a
        // line number out of range.
        switch (m_lines[static_cast<std::size_t>(line)].m_dwFlags & kLineOwnEndMask) {
        case kLineOwnEndCrLf:
            return L"\r\n";
        case kLineOwnEndLf:
            return L"\n";
        case kLineOwnEndCr:
            return L"\r";
        default:
            break;
        }
    }
    return GetLineEndString();
}

LPCWSTR CBaseTextBuffer::LineEndOfStyle(TLineEndStyle style)
{
    switch (style) {
    case kLineEndUnix:
        return L"\n";
    case kLineEndMac:
        return L"\r";
    default:
        return L"\r\n";
    }
}

bool CBaseTextBuffer::CopyTextRange(CPoint start, CPoint end, CString& text) const
{
    // Emptied first, so a start outside the text gives an empty string and true.
    text.Empty();
    const int count = GetTextLineCount();
    if (start.y < 0 || start.y >= count)
        return true;
    end.y = std::min(end.y, count - 1);
    // Every line break in the copy has the buffer's style, even where a line records an end of its
    // own.
    const CString lineEnd = GetLineEndString();
    std::wstring& out = text.StdString();
    std::size_t reserve = 0;
    for (int l = start.y; l <= end.y; ++l)
        reserve += static_cast<std::size_t>(GetLineLength(l) + lineEnd.GetLength());
    out.reserve(reserve);
    auto slice = [&](int line, int from, int to) {
        const int length = GetLineLength(line);
        from = std::clamp(from, 0, length);
        to = std::clamp(to, from, length);
        out.append(GetLineText(line) + from, static_cast<std::size_t>(to - from));
    };
    if (start.y == end.y) {
        slice(start.y, start.x, end.x);
        return true;
    }
    slice(start.y, start.x, GetLineLength(start.y));
    out += lineEnd.StdString();
    for (int l = start.y + 1; l < end.y; ++l) {
        slice(l, 0, GetLineLength(l));
        out += lineEnd.StdString();
    }
    slice(end.y, 0, end.x);
    return true;
}

void CBaseTextBuffer::AddScreenLine(CObjectPair* owner, DWORD flags)
{
    m_screenLines.push_back(TScrLineInfo{flags, owner});
}

void CBaseTextBuffer::SetScreenLineOwner(int textLine, CObjectPair* pair)
{
    if (textLine < 0 || textLine >= GetTextLineCount())
        return;
    // The call may renumber the places of all lines, but it does not resize m_lines.
    m_lines[static_cast<std::size_t>(textLine)].m_nOwnerPlace = PlaceOfLineOwner(pair);
}

void CBaseTextBuffer::SetScreenLinesOwner(int firstLine, int lastLine, CObjectPair* pair)
{
    const int first = std::max(firstLine, 0);
    const int last = std::min(lastLine, GetTextLineCount() - 1);
    if (first > last)
        return;
    // One place serves the whole range. It is asked for after the check above, so an empty range
    // adds nothing to the table.
    const std::uint32_t place = PlaceOfLineOwner(pair);
    for (int line = first; line <= last; ++line)
        m_lines[static_cast<std::size_t>(line)].m_nOwnerPlace = place;
}

int CBaseTextBuffer::ScreenLineToTextLine(int screenLine) const
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return -1;
    CObjectPair* owner = m_screenLines[static_cast<std::size_t>(screenLine)].m_pOwner;
    IPairRowMapper* mapper = GetPairRowMapper();
    // A screen line without an owner has no text line, and -1 says so, as it does for a number out
    // of range or a missing mapper.
    if (!owner || !mapper)
        return -1;
    return mapper->RowToLine(owner, m_nSide, screenLine);
}

int CBaseTextBuffer::TextLineToScreenLine(int textLine) const
{
    if (textLine == GetTextLineCount())
        return textLine;
    if (textLine < 0 || textLine > GetTextLineCount())
        return -1;
    CObjectPair* owner = GetLineOwner(textLine);
    IPairRowMapper* mapper = GetPairRowMapper();
    if (!owner || !mapper)
        return -1;
    return mapper->LineToRow(owner, m_nSide, textLine);
}

void CBaseTextBuffer::FindTextLinesInScreenRange(int first, int last, int& firstText, int& lastText,
                                                 bool fallback) const
{
    // A negative last means up to the final screen line.
    if (last < 0)
        last = GetScreenLineCount() - 1;
    firstText = lastText = -1;
    // Searches inward from each end for a row that has text. For rows 2 to 6 where only 3 to 5
    // map, the results are the lines of rows 3 and 5.
    for (int s = std::max(first, 0); s <= last; ++s) {
        firstText = ScreenLineToTextLine(s);
        if (firstText >= 0)
            break;
    }
    for (int s = last; s >= std::max(first, 0); --s) {
        lastText = ScreenLineToTextLine(s);
        if (lastText >= 0)
            break;
    }
    if (firstText < 0 || lastText < 0) {
        // Without text in the range both results are the same: the line count with fallback,
        // otherwise -1.
        firstText = lastText = fallback ? GetTextLineCount() : -1;
    }
}

void CBaseTextBuffer::ScreenRangeToTextRange(int first, int last, int& firstText, int& lastText, bool fallback) const
{
    firstText = ScreenLineToTextLine(first);
    lastText = last != first ? ScreenLineToTextLine(last) : firstText;
    // The search runs only when an end has no line of its own. A negative last fails the direct
    // lookup and so reaches the search, which reads it as the end.
    if (firstText < 0 || lastText < 0)
        FindTextLinesInScreenRange(first, last, firstText, lastText, fallback);
}

void CBaseTextBuffer::FreeAll(bool clearUndo)
{
    // Read-only, modified and line end style keep their values; only InitNew sets those.
    m_bLineEndsConsistent = true;
    m_nFirstInconsistentLine = -1;
    ClearLines();
    m_screenLines.clear();
    if (clearUndo)
        ClearUndo();
}

bool CBaseTextBuffer::InitNew(TLineEndStyle style)
{
    // Adds a line to what is there, so an empty buffer is expected; the lines are not cleared
    // first.
    InsertLine(L"", 0, -1, false);
    // Without an owner this row maps to no text line until it is given one.
    AddScreenLine(nullptr);
    m_bReadOnly = false;
    m_bModified = false;
    m_bBinary = false;
    m_nLineEndStyle = style;
    ClearUndo();
    // Comes last, so that the view finds the finished state.
    UpdateViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
    return true;
}

TLineEndStyle CBaseTextBuffer::DetectLineEnds(LPCWSTR text, UINT count, TLineEndStyle requested)
{
    // The detected style also becomes the buffer's own. count is this method's copy, so a change
    // made through its address does not reach the caller.
    m_nLineEndStyle = DetectLineEndStyle(text, &count, requested, GetTextBufferOptions().defaultLineEndStyle);
    return m_nLineEndStyle;
}
