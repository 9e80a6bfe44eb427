// The two text kinds: the unified diff and the two-column text report.
#include <algorithm>
#include <cwchar>
#include <string>

#include "compare/FileReport.h"
#include "compare/FileReportWrite.h"
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"
#include "text/TextFile.h"
#include "text/code/CodeTextBuffer.h"

namespace {

const wchar_t kNoNewline[] = L"\\ No newline at end of file\n";

// The encoding a compared line goes into the unified diff in: a file of bytes in the
// code page keeps its bytes; every other file's text is UTF-8, like the diff around it.
TEncodingType UnifiedLineEncoding(const CCodeTextBuffer* buffer)
{
    return buffer && buffer->GetEncoding() == kEncodingAnsi ? kEncodingAnsi : kEncodingUtf8NoBom;
}

// Tabs to blanks at the tab stops, as the views measure a line's display length.
void AppendExpanded(std::wstring& out, LPCWSTR text, int length, int tabSize)
{
    const int stop = std::max(tabSize, 1);
    int column = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] == L'\t') {
            const int blanks = stop - column % stop;
            out.append(static_cast<std::size_t>(blanks), L' ');
            column += blanks;
        } else {
            out += text[i];
            ++column;
        }
    }
}

} // namespace

CString CFileReport::SectionName(const CObjectPair* pair, int side)
{
    const CCodeObject* object = pair ? pair->GetObject(side) : nullptr;
    return object ? object->GetQualifiedName(true, true) : CString();
}

bool CFileReport::WriteUnifiedTextReport(LPCWSTR path, int contextRows, bool listFunctions, const CString& log,
                                         bool newFile)
{
    CTextFile file;
    if (!WriteOpenedReport(file, path, REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, false, newFile))
        return false;
    WriteSeparatorLine(file);
    // The patch tools look for "--- ", "+++ " and "@@" on three lines in a row, so the
    // log and the summary come before the two file lines.
    WriteTextHeader(file, listFunctions, log);
    WriteFileHeaderLine(file, true, m_lineEnd);
    WriteFileHeaderLine(file, false, m_lineEnd);
    WriteDiffBlocks(file, REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, contextRows);
    return FinishReport(file, REPORT_FORMAT_TEXT, newFile);
}

bool CFileReport::WriteSideBySideTextReport(LPCWSTR path, int contextRows, bool listFunctions,
                                            const CString& log, bool newFile)
{
    CTextFile file;
    if (!WriteOpenedReport(file, path, REPORT_FORMAT_TEXT, REPORT_LAYOUT_SIDE_BY_SIDE, false, newFile))
        return false;
    WriteSeparatorLine(file);
    CString line(L"--- ");
    line += PathWithTime(true);
    line += L" <-> +++ ";
    line += PathWithTime(false);
    line += m_lineEnd;
    WriteText(file, line);
    WriteTextHeader(file, listFunctions, log);
    WriteDiffBlocks(file, REPORT_FORMAT_TEXT, REPORT_LAYOUT_SIDE_BY_SIDE, contextRows);
    return FinishReport(file, REPORT_FORMAT_TEXT, newFile);
}

int CFileReport::WriteUnifiedLine(CTextFile& file, wchar_t marker, int side, int line) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    file.SetFileEncoding(kEncodingUtf8NoBom);
    file.Write(&marker, 1);
    file.SetFileEncoding(UnifiedLineEncoding(buffer));
    // The byte-order mark of a UTF-8 file is the first bytes of its first line to the
    // patch tools.
    if (line == 0 && HasUtf8Mark(side))
        file.Write(L"\uFEFF", 1);
    int last = line;
    while (ContinuesOnNextLine(side, last) && last + 1 < buffer->GetTextLineCount())
        ++last;
    for (int piece = line; piece <= last; ++piece)
        file.Write(buffer->GetLineText(piece), buffer->GetLineLength(piece));
    if (IsLastLineWithoutEnd(side, last)) {
        file.SetFileEncoding(kEncodingUtf8NoBom);
        WriteText(file, L"\n");
        WriteText(file, kNoNewline);
    } else {
        // Each line with the line end its file holds after it, so that files of mixed
        // line ends are rebuilt byte for byte.
        WriteText(file, buffer->GetLineEndOfLine(last));
    }
    file.SetFileEncoding(kEncodingUtf8NoBom);
    return last + 1;
}

bool CFileReport::HasUtf8Mark(int side) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    return buffer && buffer->GetEncoding() == kEncodingUtf8;
}

bool CFileReport::IsContextLines(int left, int right) const
{
    if (left < 0 || right < 0 || IsPartOfCutLine(0, left) || IsPartOfCutLine(1, right))
        return false;
    if ((left == 0 && HasUtf8Mark(0)) != (right == 0 && HasUtf8Mark(1)))
        return false;
    const bool leftEnds = !IsLastLineWithoutEnd(0, left);
    const bool rightEnds = !IsLastLineWithoutEnd(1, right);
    if (leftEnds != rightEnds ||
        (leftEnds && (m_bLineEndsDiffer ||
                      std::wcscmp(m_pLeft->GetLineEndOfLine(left), m_pRight->GetLineEndOfLine(right)) != 0)))
        return false;
    return HaveSameText(left, right);
}

bool CFileReport::HaveSameText(int left, int right) const
{
    return m_pLeft->GetLineLength(left) == m_pRight->GetLineLength(right) &&
           std::wmemcmp(m_pLeft->GetLineText(left), m_pRight->GetLineText(right),
                        static_cast<std::size_t>(m_pLeft->GetLineLength(left))) == 0;
}

bool CFileReport::HasHiddenLineEndDifference() const
{
    if (m_pLeft->AreLineEndsConsistent() && m_pRight->AreLineEndsConsistent())
        return false;
    for (int row = 0; row < RowCount(); ++row) {
        const int left = TextLineOfRow(0, row);
        const int right = TextLineOfRow(1, row);
        if (left < 0 || right < 0 || IsLastLineWithoutEnd(0, left) || IsLastLineWithoutEnd(1, right))
            continue;
        if (std::wcscmp(m_pLeft->GetLineEndOfLine(left), m_pRight->GetLineEndOfLine(right)) != 0 &&
            HaveSameText(left, right))
            return true;
    }
    return false;
}

void CFileReport::WidenToWholeLines(THunkRange& range) const
{
    const int rowCount = RowCount();
    for (bool widened = true; widened;) {
        widened = false;
        for (int side = 0; side < 2; ++side) {
            const CCodeTextBuffer* buffer = Buffer(side);
            // The first line from the top and the last from the bottom: the rows between
            // them need no look.
            int first = -1, last = -1;
            int row = range.contextStartRow;
            for (; row <= range.contextEndRow && first < 0; ++row)
                first = TextLineOfRow(side, row);
            for (int bottom = range.contextEndRow; first >= 0 && bottom >= row - 1 && last < 0; --bottom)
                last = TextLineOfRow(side, bottom);
            if (first > 0 && ContinuesOnNextLine(side, first - 1)) {
                const int row = buffer->TextLineToScreenLine(first - 1);
                if (row >= 0 && row < range.contextStartRow) {
                    range.contextStartRow = row;
                    widened = true;
                }
            }
            if (last >= 0 && ContinuesOnNextLine(side, last)) {
                const int row = buffer->TextLineToScreenLine(last + 1);
                if (row > range.contextEndRow && row < rowCount) {
                    range.contextEndRow = row;
                    widened = true;
                }
            }
        }
    }
}

void CFileReport::WriteUnifiedHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                   int& lastWrittenRow)
{
    const int previousRow = lastWrittenRow;
    THunkRange range;
    if (!ComputeHunkRanges(contextRows, pairIndex, blockIndex, lastWrittenRow, range))
        return;
    FetchRowsAhead(range.contextStartRow - contextRows, range.contextEndRow + contextRows);
    // A last line that ends with a line end on one side only is a difference the compare
    // does not show; it must lie inside a hunk, or the patched file would keep the left
    // file's ending.
    if (range.contextStartRow - 1 > previousRow && DiffersOnlyInFinalLineEnd(range.contextStartRow - 1))
        --range.contextStartRow;
    int nextPair, nextBlock, nextFirst = -1, nextLast = -1;
    const bool hasNext = m_document.NextUnresolvedBlock(pairIndex, blockIndex, nextPair, nextBlock) &&
                         m_document.GetBlockRowRange(nextPair, nextBlock, nextFirst, nextLast);
    if (!hasNext && DiffersOnlyInFinalLineEnd(range.contextEndRow + 1))
        ++range.contextEndRow;
    // Pieces of cut lines and hidden differences are no context, yet the tools place a
    // hunk by the context lines around its changes: the rows grow until they hold as
    // many as asked for, or meet the previous hunk, the next block or an end.
    const int lastRow = hasNext ? nextFirst - 1 : RowCount() - 1;
    for (bool grown = true; grown;) {
        WidenToWholeLines(range);
        grown = false;
        int leading = 0, trailing = 0;
        while (range.contextStartRow + leading <= range.contextEndRow && IsContextRow(range.contextStartRow + leading))
            ++leading;
        while (range.contextEndRow - trailing >= range.contextStartRow && IsContextRow(range.contextEndRow - trailing))
            ++trailing;
        if (leading < contextRows && range.contextStartRow - 1 > previousRow) {
            --range.contextStartRow;
            grown = true;
        }
        if (trailing < contextRows && range.contextEndRow + 1 <= lastRow) {
            ++range.contextEndRow;
            grown = true;
        }
    }
    lastWrittenRow = range.contextEndRow;
    // Hunks whose rows touch are one hunk in this format: the tools place a hunk by its
    // context, and the first of two touching hunks has none after it.
    if (m_pendingHunk.contextStartRow >= 0 && range.contextStartRow <= m_pendingHunk.contextEndRow + 1) {
        m_pendingHunk.contextEndRow = std::max(m_pendingHunk.contextEndRow, range.contextEndRow);
        m_pendingHunk.lastRow = range.lastRow;
        lastWrittenRow = m_pendingHunk.contextEndRow;
        return;
    }
    FlushUnifiedHunk(file, range.contextStartRow);
    m_pendingHunk = range;
}

void CFileReport::BalanceUnifiedContext(THunkRange& range, int lowestRow, int highestRow) const
{
    // The patch tools place a hunk inside a file only where it has as many context lines
    // before its changes as after them: with fewer before they hold it to the file's
    // start, with fewer after to its end. A hunk that reaches up to a function's head or
    // down to its tail has more on that side; the other side takes more context where
    // the file has it, and the longer side is cut back to what remains.
    int leading = 0, trailing = 0;
    while (range.contextStartRow + leading <= range.contextEndRow && IsContextRow(range.contextStartRow + leading))
        ++leading;
    if (range.contextStartRow + leading > range.contextEndRow)
        return;
    while (IsContextRow(range.contextEndRow - trailing))
        ++trailing;
    const bool atStart = range.contextStartRow == 0;
    const bool atEnd = range.contextEndRow >= RowCount() - 1;
    if (leading < trailing && !atStart) {
        while (leading < trailing && range.contextStartRow - 1 >= lowestRow && IsContextRow(range.contextStartRow - 1)) {
            --range.contextStartRow;
            ++leading;
        }
        for (; trailing > leading; --trailing)
            --range.contextEndRow;
    } else if (trailing < leading && !atEnd) {
        while (trailing < leading && range.contextEndRow + 1 <= highestRow && IsContextRow(range.contextEndRow + 1)) {
            ++range.contextEndRow;
            ++trailing;
        }
        for (; leading > trailing; --leading)
            ++range.contextStartRow;
    }
}

void CFileReport::FlushUnifiedHunk(CTextFile& file, int nextStartRow)
{
    THunkRange range = m_pendingHunk;
    m_pendingHunk = THunkRange();
    if (range.contextStartRow < 0)
        return;
    // A row is kept free on either side, so that balanced hunks never touch.
    const int lastRow = RowCount() - 1;
    BalanceUnifiedContext(range, m_flushedEndRow < 0 ? 0 : m_flushedEndRow + 2,
                          nextStartRow < 0 ? lastRow : std::min(nextStartRow - 2, lastRow));
    m_flushedEndRow = range.contextEndRow;
    const TUnifiedRange lines = ComputeUnifiedRange(range);
    if (lines.leftCount == 0 && lines.rightCount == 0)
        return;
    CString header = FormatUnifiedHunkHeader(lines);
    header += L'\n';
    WriteText(file, header);

    // Rows are written as what they hold, so that applying the hunk gives the right
    // side's lines: a row whose two lines are the same is context; any other row's left
    // line is removed and its right line added, the removed lines of a run first. A gap
    // row adds nothing to the side it has no line on. The pieces of a cut line are never
    // context: they go out joined, as the one line of the file they are.
    std::vector<int> removed, added;
    auto flush = [&]() {
        for (std::size_t i = 0; i < removed.size();) {
            const int next = WriteUnifiedLine(file, L'-', 0, removed[i]);
            while (i < removed.size() && removed[i] < next)
                ++i;
        }
        for (std::size_t i = 0; i < added.size();) {
            const int next = WriteUnifiedLine(file, L'+', 1, added[i]);
            while (i < added.size() && added[i] < next)
                ++i;
        }
        removed.clear();
        added.clear();
    };
    for (int row = range.contextStartRow; row <= range.contextEndRow; ++row) {
        const int left = TextLineOfRow(0, row);
        const int right = TextLineOfRow(1, row);
        if (IsContextRow(row)) {
            flush();
            WriteUnifiedLine(file, L' ', 0, left);
            continue;
        }
        if (left >= 0)
            removed.push_back(left);
        if (right >= 0)
            added.push_back(right);
    }
    flush();
}

void CFileReport::WriteTextSideBySideHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                          int& lastWrittenRow)
{
    THunkRange range;
    if (!BeginHunk(file, contextRows, pairIndex, blockIndex, lastWrittenRow, range, L"", m_lineEnd))
        return;

    const int leftWidth = std::max(m_document.GetMaxLineLength(0), 0);
    const int rightWidth = std::max(m_document.GetMaxLineLength(1), 0);
    const std::size_t rightColumn = static_cast<std::size_t>(leftWidth) + 2;
    std::wstring row;
    std::wstring text;
    auto place = [&](std::size_t column, LPCWSTR chars, int length, std::size_t width) {
        text.clear();
        AppendExpanded(text, chars, length, m_options.tabSize);
        row.replace(column, std::min(text.size(), width), text, 0, std::min(text.size(), width));
    };
    auto writeRow = [&]() {
        WriteText(file, row);
        WriteText(file, m_lineEnd);
    };
    const std::wstring blank(static_cast<std::size_t>(leftWidth + rightWidth) + 3, L' ');
    auto contextRow = [&](int screenLine) {
        row = blank;
        place(1, RowChars(0, screenLine), RowLength(0, screenLine),
              static_cast<std::size_t>(leftWidth));
        place(rightColumn + 1, RowChars(1, screenLine), RowLength(1, screenLine),
              static_cast<std::size_t>(rightWidth));
        writeRow();
    };

    for (int r = range.contextStartRow; r < range.firstRow; ++r)
        contextRow(r);
    const int leftCount = BlockLineCount(range.leftFirstLine, range.leftLastLine);
    const int rightCount = BlockLineCount(range.rightFirstLine, range.rightLastLine);
    for (int k = 0; k < std::max(leftCount, rightCount); ++k) {
        row = blank;
        if (k < leftCount) {
            row[0] = L'-';
            const int line = range.leftFirstLine + k;
            place(1, m_pLeft->GetLineText(line), m_pLeft->GetLineLength(line), static_cast<std::size_t>(leftWidth));
        }
        if (k < rightCount) {
            row[rightColumn] = L'+';
            const int line = range.rightFirstLine + k;
            place(rightColumn + 1, m_pRight->GetLineText(line), m_pRight->GetLineLength(line),
                  static_cast<std::size_t>(rightWidth));
        }
        writeRow();
    }
    for (int r = range.lastRow + 1; r <= range.contextEndRow; ++r)
        contextRow(r);
}
