/*
 * Builds and owns the tree of code sections parsed from a buffer's text, and maps between text
 * lines and screen rows so that rows can be read, flagged, added and removed. ParseCodeStructure
 * drops the old tree, parses the lines through m_lineSource and hands over the new root only when
 * it is complete. Text indexes address m_lines and screen indexes address m_screenLines.
 * ScreenLineToTextLine joins the two and gives -1 for a gap, so its result has to be tested before
 * it is used as a line.
 */
#include "text/code/BaseTextBufferEx.h"

#include <algorithm>
#include <string>

#include "diff/ObjectPair.h"
#include "text/code/BackgroundParse.h"
#include "settings/AppServices.h"

CBaseTextBufferEx::CBaseTextBufferEx(IBufferDocument* document) : m_pDocument(document) {}

CBaseTextBufferEx::~CBaseTextBufferEx()
{
    DeleteCodeRoot();
}

void CBaseTextBufferEx::DeleteCodeRoot()
{
    delete m_pRoot;
    // Nulling the pointer makes a second call harmless: the parse and the destructor both come
    // through here.
    m_pRoot = nullptr;
}

void CBaseTextBufferEx::SetRootObject(CCodeObject* root)
{
    // Handing in the root already held must change nothing, or the delete below would free the
    // very object that is then stored.
    if (root == m_pRoot)
        return;
    delete m_pRoot;
    m_pRoot = root;
}

LPCWSTR CBaseTextBufferEx::CLineSource::GetLineText(int line) const
{
    const auto& lines = m_buffer.m_lines;
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return L"";
    LPCWSTR text = lines[static_cast<std::size_t>(line)].GetText();
    // A line may hold no text pointer at all; the empty string keeps the result usable without a
    // null test.
    return text ? text : L"";
}

int CBaseTextBufferEx::CLineSource::GetLineLength(int line) const
{
    const auto& lines = m_buffer.m_lines;
    if (line < 0 || line >= static_cast<int>(lines.size()))
        return 0;
    return lines[static_cast<std::size_t>(line)].GetLength();
}

void CBaseTextBufferEx::CLineSource::CollectLineTexts(int firstLine, int lastLine, std::vector<CString>& texts) const
{
    for (int line = lastLine; line >= firstLine; --line)
        texts.emplace_back(GetLineText(line), GetLineLength(line));
}

bool CBaseTextBufferEx::ParseLineRange(int firstLine, int lastLine, TCodeObjectVector& objects,
                                       const TLanguageRecord* record)
{
    // A copy of the options set beforehand keeps a worker away from the settings; without one, the
    // other overload is used.
    std::unique_ptr<CCodeParser> parser =
        m_parseOptions ? CreateCodeParser(record, m_lines, firstLine, lastLine, *m_parseOptions)
                       : CreateCodeParser(record, m_lines, firstLine, lastLine);
    parser->Parse(objects, LS_NORMAL);
    // The result never tells of a failure: whatever the parser throws passes through to the
    // caller, and ParseCodeStructure turns it into a message.
    return true;
}

bool CBaseTextBufferEx::ParseCodeStructure()
{
    // The old tree goes before anything can fail, so a failed parse leaves no root instead of one
    // that describes former text.
    DeleteCodeRoot();
    const int lastLine = static_cast<int>(m_lines.size()) - 1;
    if (lastLine < 0)
        return true;

    CString failure;
    // Owned here until the tree is complete, so a failure part way leaves no root and
    // leaks nothing.
    std::unique_ptr<CCodeObject> root;
    try {
        // The root reaches from the first character to the end of the last line: three lines, the
        // last of them 10 characters long, give an end of (10, 2).
        root = std::make_unique<CCodeObject>(COK_LINE_RANGE, CPoint(0, 0),
                                             CPoint(m_lines.back().GetLength(), lastLine), 0);
        root->SetName(CODE_ROOT_NAME);
        // The root keeps its own line hashes: the lines between sections are its. The
        // parse reads none of them, so they are made on a worker meanwhile, or first,
        // here, for a buffer too small to be worth a worker and for plain text, whose
        // parse finds no sections and would leave this thread idle while the worker
        // hashes. A root whose start is its end (one empty line) has nothing to parse.
        CCodeObject* hashed = root.get();
        // With a language set, 2047 lines are still hashed here before the parse, while 2048 go to
        // Reparse as a callback.
        if (GetTextLineCount() < kLeastLinesForAParseWorker || !m_pLanguage) {
            hashed->ComputeHashes(m_lineSource);
            root->Reparse(m_lineSource, nullptr);
        } else {
            root->Reparse(m_lineSource, [hashed, this] { hashed->ComputeHashes(m_lineSource); });
        }
        // Ownership moves only after Reparse has returned; until then m_pRoot stays null and the
        // unique_ptr would free a half-built tree.
        SetRootObject(root.release());
        return true;
    } catch (const CString& text) {
        failure = text;
    } catch (const std::wstring& text) {
        failure = text.c_str();
    } catch (const wchar_t* text) {
        // A thrown pointer may itself be null, which gets the general text.
        failure = text ? text : PARSE_UNKNOWN_ERROR_TEXT;
    } catch (...) {
        failure = PARSE_UNKNOWN_ERROR_TEXT;
    }
    // Shown outside the handler: the box may take a while, and a second failure
    // while showing it must not meet a half-unwound first one.
    dyvex::AppMessageBox(failure, MB_OK);
    return false;
}

void CBaseTextBufferEx::FindPathAtLine(int line, std::vector<int>& path)
{
    path.clear();
    if (!m_pRoot) {
        // The end line of -1 makes this root span no lines at all. ParseInsertedSection calls this
        // method just to have such a root made.
        m_pRoot = new CCodeObject(COK_LINE_RANGE, CPoint(0, 0), CPoint(0, -1), 0);
        path = {0, 0};
        return;
    }
    path.push_back(0);
    m_pRoot->FindChildPathAtLine(line, path);
    // A path of one entry means that no child holds the line. The added 0 gives callers at least
    // two entries: a line in the root's third child starts with {0, 2}, one outside the children
    // gives {0, 0}.
    if (path.size() == 1)
        path.push_back(0);
}

void CBaseTextBufferEx::CollectLineTexts(int firstLine, int lastLine, std::vector<LPCWSTR>& texts) const
{
    // These are pointers into the line store, not copies, so they must be used before the lines
    // change.
    for (int line = lastLine; line >= firstLine; --line)
        texts.push_back(m_lineSource.GetLineText(line));
}

CCodeObject* CBaseTextBufferEx::GetCodeObjectOfLine(int line) const
{
    if (line < 0 || line >= GetTextLineCount())
        return nullptr;
    CObjectPair* owner = GetLineOwner(line);
    // The pair may exist without an object on this side, so the result can be null even for a line
    // with an owner.
    return owner ? owner->GetObject(m_nSide) : nullptr;
}

bool CBaseTextBufferEx::CopyLinesForUndo(int firstLine, int lastLine, CStringArray& lines,
                                         std::unique_ptr<CArray<int>>& exact,
                                         std::unique_ptr<CArray<int>>& normalised) const
{
    // The arrays are cleared before the range test, so a false return cannot leave a caller with
    // those of an earlier call. The lines array is not cleared, only appended to.
    exact.reset();
    normalised.reset();
    // A range of gaps only maps to line -1, which is no line to copy.
    if (firstLine < 0 || lastLine < firstLine || lastLine >= GetTextLineCount())
        return false;
    const int count = lastLine - firstLine + 1;
    exact = std::make_unique<CArray<int>>();
    normalised = std::make_unique<CArray<int>>();
    exact->SetSize(count);
    normalised->SetSize(count);
    bool anyObject = false;
    for (int i = 0; i < count; ++i) {
        const int line = firstLine + i;
        lines.Add(CString(m_lineSource.GetLineText(line), m_lineSource.GetLineLength(line)));
        (*exact)[i] = 0;
        (*normalised)[i] = 0;
        const CCodeObject* object = GetCodeObjectOfLine(line);
        if (!object)
            continue;
        anyObject = true;
        const int relative = line - object->GetOuterStart(true).y;
        (*exact)[i] = static_cast<int>(object->GetLineHash(relative, true));
        (*normalised)[i] = static_cast<int>(object->GetLineHash(relative, false));
    }
    if (!anyObject) {
        exact.reset();
        normalised.reset();
    }
    return true;
}

int CBaseTextBufferEx::GetScreenLineLength(int screenLine) const
{
    const int line = ScreenLineToTextLine(screenLine);
    return line >= 0 && line < GetTextLineCount() ? GetLineLength(line) : 0;
}

LPCWSTR CBaseTextBufferEx::GetLineChars(int screenLine) const
{
    const int line = ScreenLineToTextLine(screenLine);
    return line >= 0 && line < GetTextLineCount() ? m_lineSource.GetLineText(line) : L"";
}

int CBaseTextBufferEx::ConvertLineIndex(int index, bool fromScreen, bool keepCutLines) const
{
    if (!fromScreen)
        return TextLineToScreenLine(index);
    const int line = ScreenLineToTextLine(index);
    // A gap has to stop here, since -1 is no text line to convert further.
    if (line < 0 || keepCutLines)
        return line;
    return TextLineToFileLine(line);
}

void CBaseTextBufferEx::TextRangeToScreenRange(int firstLine, int lastLine, int& firstScreen, int& lastScreen) const
{
    firstScreen = TextLineToScreenLine(firstLine);
    lastScreen = TextLineToScreenLine(lastLine);
}

void CBaseTextBufferEx::ScreenPointToTextPoint(CPoint screenPoint, CPoint& textPoint, bool nearest) const
{
    // The column is carried over as it is, even if the text line is shorter.
    textPoint = CPoint(screenPoint.x, ScreenLineToTextLine(screenPoint.y));
    if (textPoint.y >= 0 || !nearest)
        return;
    int first = -1, last = -1;
    FindTextLinesInScreenRange(screenPoint.y, -1, first, last, true);
    textPoint.y = first >= 0 ? first : GetTextLineCount();
}

void CBaseTextBufferEx::SetScreenLineFlags(int screenLine, DWORD bits, bool set)
{
    if (screenLine < 0 || screenLine >= GetScreenLineCount())
        return;
    DWORD& flags = m_screenLines[static_cast<std::size_t>(screenLine)].m_dwFlags;
    // The bits are split between two stores: 0x30004 puts 0x30000 on the screen row and 0x4 on the
    // text line. For a gap the low part has nowhere to go and is dropped.
    const DWORD high = bits & ~0xFFFFu;
    if (high) {
        const DWORD changed = set ? (flags | high) : (flags & ~high);
        if (changed != flags)
            flags = changed;
    }
    const DWORD low = bits & 0xFFFFu;
    if (low) {
        const int line = ScreenLineToTextLine(screenLine);
        if (line >= 0 && line < GetTextLineCount())
            SetLineFlag(line, low, set);
    }
}

bool CBaseTextBufferEx::GetTextRange(int firstLine, int firstChar, int lastLine, int lastChar, CString& text,
                                     LPCWSTR lineEnd) const
{
    text.Empty();
    const int count = GetTextLineCount();
    if (firstLine < 0 || firstLine >= count)
        return true;
    lastLine = std::min(lastLine, count - 1);
    const CString end = lineEnd ? CString(lineEnd) : CString(GetLineEndString());
    std::wstring& out = text.StdString();
    auto slice = [&](int line, int from, int to) {
        const int length = GetLineLength(line);
        from = std::clamp(from, 0, length);
        // The end is clamped to no less than the start, so the length below cannot be negative:
        // from 8 to 3 in a line of 5 characters becomes 5 to 5, an empty piece.
        to = std::clamp(to, from, length);
        out.append(GetLineText(line) + from, static_cast<std::size_t>(to - from));
    };
    if (firstLine >= lastLine) {
        // A last line before the first gives the same column twice and so no text.
        slice(firstLine, firstChar, firstLine == lastLine ? lastChar : firstChar);
    } else {
        slice(firstLine, firstChar, GetLineLength(firstLine));
        for (int line = firstLine + 1; line <= lastLine; ++line) {
            // The line end goes in front of each line after the first: three lines get two line
            // ends, and none follows the last.
            out += end.StdString();
            slice(line, 0, line == lastLine ? lastChar : GetLineLength(line));
        }
    }
    out.shrink_to_fit();
    return true;
}

bool CBaseTextBufferEx::GetScreenTextRange(int firstScreen, int firstChar, int lastScreen, int lastChar,
                                           CString& text, LPCWSTR lineEnd) const
{
    text.Empty();
    if (firstScreen > lastScreen || (firstScreen == lastScreen && firstChar >= lastChar))
        return false;
    int first = ScreenLineToTextLine(firstScreen);
    int last = ScreenLineToTextLine(lastScreen);
    if (first < 0 || last < 0) {
        int foundFirst = -1, foundLast = -1;
        FindTextLinesInScreenRange(firstScreen, lastScreen, foundFirst, foundLast, true);
        if (first < 0) {
            first = foundFirst;
            firstChar = 0;
        }
        if (last < 0) {
            last = foundLast;
            lastChar = last >= 0 ? GetLineLength(last) : 0;
        }
    }
    // The range is tested again because moving its ends can empty it: rows that are all gaps leave
    // -1, and an end at column 0 of the line the start moved to leaves no characters.
    if (first < 0 || last < 0 || first >= GetTextLineCount() || last < first ||
        (first == last && firstChar >= lastChar))
        return false;
    return GetTextRange(first, firstChar, last, lastChar, text, lineEnd);
}

void CBaseTextBufferEx::InsertScreenLine(CObjectPair* owner, DWORD flags, int position)
{
    InsertScreenLines(owner, flags, position, 1);
}

void CBaseTextBufferEx::InsertScreenLines(CObjectPair* owner, DWORD flags, int position, int count)
{
    if (count <= 0)
        return;
    const TScrLineInfo info{flags, owner};
    const std::size_t size = m_screenLines.size();
    const std::size_t needed = size + static_cast<std::size_t>(count);
    if (needed > m_screenLines.capacity()) {
        // The rows come as the layout makes them: a window shows at least as many rows
        // as the longer side has lines, and rarely many more, so the first growth takes
        // room for that and the rows it adds grow the store by halves, not by doubling.
        const CBaseTextBufferEx* other = GetOtherBuffer();
        const std::size_t lines = static_cast<std::size_t>(
            std::max(GetTextLineCount(), other ? other->GetTextLineCount() : 0));
        // An empty store with 6400 lines on the longer side reserves 6400 + 100 + 16 = 6516 rows;
        // a full one of 8000, past that line count, grows to 12016. A larger request wins over
        // both.
        m_screenLines.reserve(std::max(needed, size < lines ? lines + lines / 64 + 16 : size + size / 2 + 16));
    }
    // A position at or past the end appends, just as a negative one does.
    if (position < 0 || position >= GetScreenLineCount())
        m_screenLines.insert(m_screenLines.end(), static_cast<std::size_t>(count), info);
    else
        m_screenLines.insert(m_screenLines.begin() + position, static_cast<std::size_t>(count), info);
}

void CBaseTextBufferEx::RemoveScreenLine(int screenLine, bool withTextLine)
{
    if (m_screenLines.empty())
        return;
    if (screenLine < 0) {
        // Removing the last row by -1 leaves the text alone, whatever withTextLine says.
        m_screenLines.pop_back();
    } else if (screenLine < GetScreenLineCount()) {
        m_screenLines.erase(m_screenLines.begin() + screenLine);
        if (withTextLine) {
            // Looked up after the erase, so the index is read against the rows as they now stand.
            const int line = ScreenLineToTextLine(screenLine);
            if (line >= 0)
                DeleteTextLine(line);
        }
    }
    if (m_screenLines.empty())
        m_screenLines.push_back(TScrLineInfo{});
}

UINT ParseBufferThreadProc(LPVOID buffer)
{
    if (buffer) {
        try {
            // The void pointer must have been made from a CBaseTextBufferEx pointer, or the cast
            // back gives a wrong address. The call is virtual, so a derived buffer's own parse
            // runs.
            static_cast<CBaseTextBufferEx*>(buffer)->ParseCodeStructure();
        } catch (...) {
            // ParseCodeStructure reports its own failures; nothing may end the thread
            // abnormally (that would end the process).
        }
    }
    return 0;
}
