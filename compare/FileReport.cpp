// The report writer's common part: opening the output, the text summary and function
// lists, the hunk ranges, and the walk over the blocks.
#include "compare/FileReport.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "compare/FileReportWrite.h"
#include "compare/LaidOutRows.h"
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"
#include "platform/base/File.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"
#include "text/TextBufferServices.h"
#include "text/TextFile.h"
#include "text/code/CodeTextBuffer.h"

namespace {

const wchar_t kIdenticalText[] = L"The two files are identical.";

} // namespace

// Both callers that build a report and the CFileReport constructor read the options here. With no
// settings object the defaults of TReportOptions stand, so a caller gets usable options either
// way. The settings keep flags as numbers, and any nonzero value counts as on.
TReportOptions TReportOptions::FromSettings()
{
    TReportOptions options;
    const CAppSettings* settings = GetAppSettings();
    if (!settings)
        return options;
    options.layout = settings->ReportLayoutType ? REPORT_LAYOUT_COMBINED : REPORT_LAYOUT_SIDE_BY_SIDE;
    options.contextRows = static_cast<int>(settings->GeneralAmountSameLines);
    options.useColour = settings->ReportUseColor != 0;
    options.listFunctions = settings->ReportFuncList != 0;
    options.outDiffSummary = settings->UdOutDiffSummary != 0;
    options.outDetailedDiff = settings->UdOutDetailedDiff != 0;
    options.listChangedSections = settings->UdListChangedSection != 0;
    options.listLoneSections = settings->UdListLoneSection != 0;
    options.listSameSections = settings->UdListSameSection != 0;
    options.listSectionBody = settings->UdListSectionBody != 0;
    options.tabSize = static_cast<int>(settings->GenTabSize);
    return options;
}

// BeginReportFile and OpenReportFileForAppend both ask here, so text appended later has the
// encoding the file was started with. The unified diff is the one case in UTF-8 without a mark;
// the other three format and layout pairs get UTF-16LE.
TEncodingType GetReportFileEncoding(TReportFormat format, TReportLayout layout)
{
    return format == REPORT_FORMAT_TEXT && layout == REPORT_LAYOUT_COMBINED ? kEncodingUtf8NoBom : kEncodingUtf16LE;
}

// The order matters: the mark has to be the first thing in the file, so it goes out right after
// the open and before the HTML head. A failed open returns false with nothing written.
bool BeginReportFile(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout, bool useColour)
{
    if (!file.Open(path, kTextFileWrite))
        return false;
    file.WriteBom(GetReportFileEncoding(format, layout));
    file.SetEncoding(kEncodingUtf16LE);
    if (format == REPORT_FORMAT_HTML)
        WriteHtmlHead(file, useColour);
    return true;
}

// Appending goes on with a file that already has its start, so this writes no byte-order mark and
// no HTML head. The file encoding is set before the open.
bool OpenReportFileForAppend(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout)
{
    file.SetFileEncoding(GetReportFileEncoding(format, layout));
    return file.Open(path, kTextFileAppend);
}

// Turns 0-based starts into the 1-based numbers of a unified diff header. A left start of 4 with
// count 3 and a right start of 4 with count 1 give "@@ -5,3 +5 @@".
CString FormatUnifiedHunkHeader(const TUnifiedRange& range)
{
    // A range of one line is its line number alone; an empty range names the line
    // after which the other side's lines go.
    auto number = [](std::wstring& out, int value) {
        // The digits by hand: the library's wide conversion goes through a formatted print.
        wchar_t digits[16];
        int n = 0;
        // Held in a wider type so that negating the smallest int does not overflow.
        long long rest = value;
        const bool negative = rest < 0;
        if (negative)
            rest = -rest;
        // Runs at least once, so that zero still gives one digit. The digits come out lowest
        // first: 120 fills the array with 0, 2, 1.
        do {
            digits[n++] = static_cast<wchar_t>(L'0' + rest % 10);
            rest /= 10;
        } while (rest > 0);
        if (negative)
            out += L'-';
        // Reads the array backwards to put the highest digit first.
        while (n > 0)
            out += digits[--n];
    };
    auto side = [&](std::wstring& out, wchar_t sign, int start, int count) {
        out += sign;
        if (count == 1) {
            number(out, start + 1);
        } else {
            number(out, count == 0 ? start : start + 1);
            out += L',';
            number(out, count);
        }
    };
    std::wstring header(L"@@ ");
    side(header, L'-', range.leftStart, range.leftCount);
    header += L' ';
    side(header, L'+', range.rightStart, range.rightCount);
    header += L" @@";
    return CString(header.c_str(), static_cast<int>(header.size()));
}

// The options kept here steer the summary, the function lists and section mode. Layout, context
// rows and colour come to the write methods as arguments instead, so a caller can choose them
// apart from the settings. A side without a buffer counts as having no lines.
CFileReport::CFileReport(IReportSource& document)
    : m_document(document), m_pLeft(document.GetBuffer(0)), m_pRight(document.GetBuffer(1)),
      m_pLaidOutRows(document.GetLaidOutRows()), m_options(TReportOptions::FromSettings())
{
    m_textLineCountOfFile[0] = CountTextLinesOfFile(0);
    m_textLineCountOfFile[1] = CountTextLinesOfFile(1);
    // A side of one line holds no line end to differ in.
    m_bLineEndsDiffer = m_pLeft && m_pRight && m_pLeft->GetTextLineCount() > 1 && m_pRight->GetTextLineCount() > 1 &&
                        std::wcscmp(m_pLeft->GetLineEndString(), m_pRight->GetLineEndString()) != 0;
}

// Leaves the line open: the caller writes the line end after it.
void CFileReport::WriteSeparator(CTextFile& file)
{
    const std::wstring separator(128, L'=');
    file.Write(separator.data(), static_cast<int>(separator.size()));
}

// The leading line end closes whatever line came before, or leaves a blank line if that one was
// already closed.
void CFileReport::WriteSeparatorLine(CTextFile& file) const
{
    WriteText(file, m_lineEnd);
    WriteSeparator(file);
    WriteText(file, m_lineEnd);
}

bool CFileReport::ContinuesOnNextLine(int side, int line) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    return buffer && line >= 0 && line < buffer->GetTextLineCount() &&
           (buffer->GetTextLineFlags(line) & kLineNoLineEnd) != 0;
}

bool CFileReport::IsPartOfCutLine(int side, int line) const
{
    return ContinuesOnNextLine(side, line) || ContinuesOnNextLine(side, line - 1);
}

int CFileReport::FileLineOfTextLine(int side, int line) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!buffer->HasCutLines())
        return line;
    // Hunks come in file order: counting on from the last answer keeps the whole report
    // one pass over the lines, however many hunks it has.
    TLineCursor& cursor = m_fileLineCursor[side];
    // The cursor can only count forward, so a question about an earlier line starts again from the
    // top.
    if (line < cursor.textLine)
        cursor = TLineCursor();
    const int end = std::min(line, buffer->GetTextLineCount());
    // Text lines before cursor.textLine are already counted in cursor.fileLine, and both move
    // together here to keep that true.
    for (; cursor.textLine < end; ++cursor.textLine) {
        if (!ContinuesOnNextLine(side, cursor.textLine))
            ++cursor.fileLine;
    }
    return cursor.fileLine;
}

// A file holding "a" and "b", both with a line end, has three lines in the buffer and two here. An
// empty file, with one empty line in the buffer, has none.
int CFileReport::CountTextLinesOfFile(int side) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!buffer)
        return 0;
    const int count = buffer->GetTextLineCount();
    // The buffer keeps an empty line after a final line end; the file has no such line.
    // An empty line after a cut one is the cut line's end, which has no line end.
    if (count > 0 && buffer->GetLineLength(count - 1) == 0 && !ContinuesOnNextLine(side, count - 2))
        return count - 1;
    return count;
}

// Rows are shared by both sides. Without a laid-out table the left buffer's screen lines stand for
// them, so the left buffer must exist.
int CFileReport::RowCount() const
{
    return m_pLaidOutRows ? m_pLaidOutRows->GetRowCount() : m_pLeft->GetScreenLineCount();
}

// The table holds one owner for a row, whichever side is asked; without it the side's own screen
// line names the owner.
const CObjectPair* CFileReport::RowOwner(int side, int row) const
{
    return m_pLaidOutRows ? m_pLaidOutRows->GetOwner(row) : Buffer(side)->GetScreenLineInfo(row).m_pOwner;
}

int CFileReport::RowTextLine(int side, int row) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!m_pLaidOutRows)
        return buffer->ScreenLineToTextLine(row);
    // As the screen line maps it, through the owner's rows.
    CObjectPair* owner = m_pLaidOutRows->GetOwner(row);
    IPairRowMapper* mapper = GetPairRowMapper();
    // No owner, or no mapper, means the row holds no line on this side.
    return owner && mapper ? mapper->RowToLine(owner, side, row) : -1;
}

// A row that holds no line gives an empty string rather than null when the table is used.
// RowLength makes the same checks and gives 0 for it, so the two can be used together.
LPCWSTR CFileReport::RowChars(int side, int row) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!m_pLaidOutRows)
        return buffer->GetLineChars(row);
    const int line = RowTextLine(side, row);
    return line >= 0 && line < buffer->GetTextLineCount() ? buffer->GetLineText(line) : L"";
}

int CFileReport::RowLength(int side, int row) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!m_pLaidOutRows)
        return buffer->GetScreenLineLength(row);
    const int line = RowTextLine(side, row);
    return line >= 0 && line < buffer->GetTextLineCount() ? buffer->GetLineLength(line) : 0;
}

// A small cache with one slot for a row number modulo kRowMemoSize; a row that falls on a taken
// slot replaces what was there. The reference returned is good only until such a row is looked up.
// What it keeps is not refreshed while the row stays in its slot, so the rows must not change
// during the report.
const CFileReport::TRowLines& CFileReport::RowLines(int row) const
{
    if (m_rowMemo.empty())
        m_rowMemo.resize(kRowMemoSize);
    // Going through unsigned keeps the index in range even for a negative row.
    TRowLines& entry = m_rowMemo[static_cast<std::size_t>(static_cast<unsigned>(row)) % kRowMemoSize];
    if (entry.row != row) {
        entry.row = row;
        entry.line[0] = LookUpTextLineOfRow(0, row);
        entry.line[1] = LookUpTextLineOfRow(1, row);
        // The context answer belongs to the row that was here before; -1 makes IsContextRow work
        // it out again.
        entry.context = -1;
    }
    return entry;
}

// Has no effect on the report's content: it only asks the processor to load the memory that the
// coming rows will need. The data forms a chain, from screen line to pair row to line record to
// text, and each step needs the address found in the one before. So each step is a pass of its own
// over the rows, which gives the loads of one pass time to arrive before the next reads them.
void CFileReport::FetchRowsAhead(int firstRow, int lastRow) const
{
    constexpr int kMostRows = 256;
    // A missing buffer gives 0 rows, which ends the method at the check below before either buffer
    // is used. Without the table, the shorter side sets the limit, as both are indexed by the same
    // row.
    const int rows = !m_pLeft || !m_pRight ? 0
                     : m_pLaidOutRows
                         ? m_pLaidOutRows->GetRowCount()
                         : std::min(m_pLeft->GetScreenLineCount(), m_pRight->GetScreenLineCount());
    const int first = std::max(firstRow, 0);
    // Keeps the span within the lines array below. Rows 10 to 1000 of a report with 500 rows
    // become 10 to 265, which is 256 rows.
    const int last = std::min({lastRow, rows - 1, first + kMostRows - 1});
    if (first > last)
        return;
    // Skipped when there is a laid-out table, as the owners then come from it and not from the
    // screen lines.
    for (int side = 0; side < 2 && !m_pLaidOutRows; ++side)
        for (int row = first; row <= last; row += 4)
            __builtin_prefetch(&Buffer(side)->GetScreenLineInfo(row));
    // The pair's row of a screen row. The rows of one pair come together: its first row
    // and the first lines of its two objects are looked up once for all of them.
    const CObjectPair* pair = nullptr;
    int pairFirst = 0;
    const CCodeObject* objects[2] = {nullptr, nullptr};
    int objectStart[2] = {0, 0};
    auto pairRow = [&](int side, int row) -> const TDiffItem* {
        const CObjectPair* owner = RowOwner(side, row);
        if (!owner)
            return nullptr;
        // Also refreshes objects and objectStart, which the pass over the lines reads after
        // calling this.
        if (owner != pair) {
            pair = owner;
            pairFirst = owner->GetFirstRow(true);
            for (int s = 0; s < 2; ++s) {
                objects[s] = owner->GetObject(s);
                objectStart[s] = objects[s] ? objects[s]->GetOuterStart(true).y : 0;
            }
        }
        const TDiffItemVector& items = owner->GetRows();
        const int item = row - pairFirst;
        // A row above the pair's first row, or past the rows it holds, gives null.
        return item >= 0 && item < static_cast<int>(items.size()) ? &items[static_cast<std::size_t>(item)] : nullptr;
    };
    for (int side = 0; side < 2; ++side)
        for (int row = first; row <= last; ++row)
            if (const TDiffItem* item = pairRow(side, row))
                __builtin_prefetch(item);
    // The line each row holds on a side (-1: none), found once for both of the passes
    // that fetch its record and then its text.
    int lines[2][kMostRows];
    for (int side = 0; side < 2; ++side) {
        const int count = Buffer(side)->GetTextLineCount();
        const auto& records = Buffer(side)->GetLineInfos();
        for (int row = first; row <= last; ++row) {
            const TDiffItem* item = pairRow(side, row);
            const int line = item ? (side == 0 ? item->left : item->right) : -1;
            const int at = line >= 0 && objects[side] ? line + objectStart[side] : -1;
            // A line past the end of the buffer becomes -1, so that the index into records stays
            // in range.
            lines[side][row - first] = at < count ? at : -1;
            if (lines[side][row - first] >= 0)
                __builtin_prefetch(&records[static_cast<std::size_t>(lines[side][row - first])]);
        }
    }
    // Reading the text pointer touches the record itself, so this waits until the records of both
    // sides have been asked for.
    for (int side = 0; side < 2; ++side) {
        const auto& records = Buffer(side)->GetLineInfos();
        for (int row = first; row <= last; ++row)
            if (const int line = lines[side][row - first]; line >= 0)
                __builtin_prefetch(records[static_cast<std::size_t>(line)].GetText());
    }
}

// The memo keeps three states: -1 for not yet asked, 0 for no and 1 for yes. The two lines are
// thus compared once, as long as the row keeps its slot.
bool CFileReport::IsContextRow(int row) const
{
    // The answer reads the lines only, never the table.
    TRowLines& entry = const_cast<TRowLines&>(RowLines(row));
    if (entry.context < 0)
        entry.context = IsContextLines(entry.line[0], entry.line[1]) ? 1 : 0;
    return entry.context != 0;
}

// The uncached lookup behind RowLines. Lines the file does not have, such as the empty one the
// buffer keeps after a final line end, become -1 just like gap rows.
int CFileReport::LookUpTextLineOfRow(int side, int row) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    if (!buffer)
        return -1;
    const int line = RowTextLine(side, row);
    return line >= 0 && line < TextLineCountOfFile(side) ? line : -1;
}

bool CFileReport::IsLastLineWithoutEnd(int side, int line) const
{
    const CCodeTextBuffer* buffer = Buffer(side);
    return buffer && line >= 0 && line == buffer->GetTextLineCount() - 1 && line < TextLineCountOfFile(side);
}

// Finds rows where exactly one side is a last line without a line end while the text is the same.
// The lengths are compared first, so that wmemcmp does not read past the shorter text.
bool CFileReport::DiffersOnlyInFinalLineEnd(int row) const
{
    const int left = TextLineOfRow(0, row);
    const int right = TextLineOfRow(1, row);
    if (left < 0 || right < 0 || IsLastLineWithoutEnd(0, left) == IsLastLineWithoutEnd(1, right))
        return false;
    return m_pLeft->GetLineLength(left) == m_pRight->GetLineLength(right) &&
           std::wmemcmp(m_pLeft->GetLineText(left), m_pRight->GetLineText(right),
                        static_cast<std::size_t>(m_pLeft->GetLineLength(left))) == 0;
}

// Plain names come back unchanged, and so do their backslashes. A name that starts with a quote
// has to be quoted too, or a reader would take it for the quoted form. Once a name is quoted, its
// own quotes and backslashes get a backslash in front, so that they cannot end the name or start
// an escape.
CString QuotePathForPatch(const CString& path)
{
    if (path.FindOneOf(L"\t\n\r") < 0 && (path.IsEmpty() || path[0] != L'"'))
        return path;
    // The C-style quoted form both patch tools read, for names a tab or a line end
    // would otherwise cut short.
    CString quoted(L'"');
    for (int i = 0; i < path.GetLength(); ++i) {
        switch (const wchar_t c = path[i]) {
        case L'\t':
            quoted += L"\\t";
            break;
        case L'\n':
            quoted += L"\\n";
            break;
        case L'\r':
            quoted += L"\\r";
            break;
        case L'"':
        case L'\\':
            quoted += L'\\';
            quoted += c;
            break;
        default:
            quoted += c;
        }
    }
    quoted += L'"';
    return quoted;
}

namespace {

// The one right file the folder report now writes, and the name it gets instead.
CString& RenamedRight()
{
    // Empty means that no right file is renamed.
    static CString path;
    return path;
}
CString& RightNameInLeftFolder()
{
    static CString path;
    return path;
}

} // namespace

// Sets the renaming for as long as this object lives. The previous pair is copied in the
// initialisers, before the body overwrites it, so these objects can nest as long as they end in
// the reverse order of their making.
CUnifiedDiffRightName::CUnifiedDiffRightName(const CString& rightPath, const CString& leftPath)
    : m_previousRight(RenamedRight()), m_previousLeft(RightNameInLeftFolder())
{
    RenamedRight() = rightPath;
    RightNameInLeftFolder() = leftPath;
}

CUnifiedDiffRightName::~CUnifiedDiffRightName()
{
    RenamedRight() = m_previousRight;
    RightNameInLeftFolder() = m_previousLeft;
}

// The path must be spelled exactly as it was given to the constructor; any other path comes back
// as it is. The empty check keeps an empty path from matching when no renaming is set.
CString CUnifiedDiffRightName::NameOf(const CString& rightPath)
{
    if (!RenamedRight().IsEmpty() && rightPath == RenamedRight())
        return RightNameInLeftFolder();
    return rightPath;
}

CString CFileReport::PathWithTime(bool left, bool quoteForPatch) const
{
    const CString path = left ? GetLeftFileName() : GetRightFileName();
    // Only the unified diff's name lines (the ones quoted for the patch tools) follow
    // the folder report's naming; the other layouts show the files compared.
    const CString name = quoteForPatch && !left ? CUnifiedDiffRightName::NameOf(path) : path;
    // The name alone is quoted. The tab and the time are added afterwards, outside the quotes, so
    // the tab still marks where the name ends.
    CString text = quoteForPatch ? QuotePathForPatch(name) : name;
    CFileStatus status;
    // The time is read from the file that was compared, even when the name shown is a replacement.
    // If the file has no status to read, the line carries the name alone.
    if (!path.IsEmpty() && CFile::GetStatus(path, status)) {
        CString time;
        FormatTimeStamp(status.m_mtime, time);
        text += L'\t';
        text += time;
    }
    return text;
}

void CFileReport::WriteFileHeaderLine(CTextFile& file, bool left, LPCWSTR lineEnd) const
{
    CString line(left ? L"--- " : L"+++ ");
    line += PathWithTime(left, true);
    line += lineEnd;
    WriteText(file, line);
}

// The caller's wish is not enough: the document must be code and at least one of the three lists
// must be switched on.
bool CFileReport::ListsFunctions(bool listFunctions) const
{
    return listFunctions && m_document.IsCodeOriented() &&
           (m_options.listChangedSections || m_options.listLoneSections || m_options.listSameSections);
}

void CFileReport::WriteTextHeader(CTextFile& file, bool listFunctions, const CString& log)
{
    if (!log.IsEmpty()) {
        WriteSeparatorLine(file);
        CString line(L"Log: ");
        line += log;
        line += m_lineEnd;
        WriteText(file, line);
    }
    WriteTextSummary(file, listFunctions);
}

// The counts depend on outDiffSummary but the names do not, so the name lists can appear without
// any totals above them.
void CFileReport::WriteTextSummary(CTextFile& file, bool listFunctions)
{
    WriteSeparatorLine(file);
    CString line;
    if (m_options.outDiffSummary) {
        line.Format(L"Total Differences: %d", m_document.GetStatusValue(STATUS_PANE_TOTAL_DIFF_BLOCKS));
        line += m_lineEnd;
        WriteText(file, line);
    }
    if (!ListsFunctions(listFunctions))
        return;

    std::vector<const CObjectPair*> changed, leftOnly, rightOnly, identical;
    CollectSectionLists(m_document.GetRootPair(), changed, leftOnly, rightOnly, identical);
    auto count = [&](LPCWSTR name, const std::vector<const CObjectPair*>& list) {
        line.Format(L"%s: %d", name, static_cast<int>(list.size()));
        line += m_lineEnd;
        WriteText(file, line);
    };
    if (m_options.outDiffSummary) {
        if (m_options.listChangedSections)
            count(L"Changed Functions", changed);
        if (m_options.listLoneSections) {
            count(L"Left Isolated Functions", leftOnly);
            count(L"Right Isolated Functions", rightOnly);
        }
        if (m_options.listSameSections)
            count(L"Identical Functions", identical);
    }
    if (changed.empty() && leftOnly.empty() && rightOnly.empty() && identical.empty())
        return;

    if (m_options.outDiffSummary)
        WriteSeparatorLine(file);
    // A blank line closes a list that has entries; an empty list leaves nothing behind. The side
    // says whose name is shown, so pairs found only on the right have to ask for side 1.
    auto names = [&](LPCWSTR prefix, const std::vector<const CObjectPair*>& list, int side) {
        if (list.empty())
            return;
        for (const CObjectPair* pair : list) {
            line = prefix;
            line += SectionName(pair, side);
            line += m_lineEnd;
            WriteText(file, line);
        }
        WriteText(file, m_lineEnd);
    };
    if (m_options.listChangedSections)
        names(L"!= ", changed, 0);
    if (m_options.listLoneSections) {
        names(L"-- ", leftOnly, 0);
        names(L"++ ", rightOnly, 1);
    }
    if (m_options.listSameSections)
        names(L"== ", identical, 0);
    WriteSeparator(file);
    WriteText(file, m_lineEnd);
}

// The given pair itself is not listed, only what lies below it. Pairs that are not sections are
// left out of the lists, but their children are still visited, so a section inside one is found.
void CFileReport::CollectSectionLists(const CObjectPair* pair, std::vector<const CObjectPair*>& changed,
                                      std::vector<const CObjectPair*>& leftOnly,
                                      std::vector<const CObjectPair*>& rightOnly,
                                      std::vector<const CObjectPair*>& identical)
{
    if (!pair)
        return;
    // Depth first in display order, however deep the sections nest: a work list of the
    // children still to visit, the next one on top.
    std::vector<const CObjectPair*> pending;
    // Children go on in reverse so that the first one is taken off next. For A with children A1
    // and A2, followed by B, the list gives A, A1, A2, B.
    auto pushChildren = [&](const CObjectPair* parent) {
        const std::vector<CObjectPair*>& children = parent->GetShownChildPairs();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    };
    pushChildren(pair);
    while (!pending.empty()) {
        const CObjectPair* child = pending.back();
        pending.pop_back();
        if (child->IsSectionPair()) {
            switch (child->GetStatus()) {
            case PAIR_STATUS_CHANGED:
                changed.push_back(child);
                break;
            case PAIR_STATUS_ONE_SIDE:
                (child->IsSideMissing(true) ? leftOnly : rightOnly).push_back(child);
                break;
            case PAIR_STATUS_IDENTICAL:
                identical.push_back(child);
                break;
            default:
                break;
            }
        }
        pushChildren(child);
    }
}

// Finds the rows and lines of one block and the context around it. lastWrittenRow is the last row
// already used by earlier hunks, and -1 at the start; it moves on only when this succeeds. Take a
// block on rows 10 to 12 with 3 rows of context, lastWrittenRow 8 and a next block at 14. The
// start goes from 7 to 9 and the end from 15 to 13.
bool CFileReport::ComputeHunkRanges(int contextRows, int pairIndex, int blockIndex, int& lastWrittenRow,
                                    THunkRange& range) const
{
    range = THunkRange();
    contextRows = std::max(contextRows, 0);
    const CObjectPair* pair = m_document.GetDiffPair(pairIndex);
    if (!pair || !m_document.GetBlockRowRange(pairIndex, blockIndex, range.firstRow, range.lastRow))
        return false;

    const int pairFirst = pair->GetFirstRow(true);
    const int pairLast = pair->GetLastRow(true);
    int leftMin, leftMax, rightMin, rightMax;
    pair->GetLineBoundsOfRows(range.firstRow - pairFirst, range.lastRow - pairFirst, leftMin, leftMax, rightMin,
                              rightMax);
    if (leftMin >= 0 && pair->GetObject(0)) {
        range.leftFirstLine = pair->GetObject(0)->GetAbsoluteLine(leftMin);
        range.leftLastLine = range.leftFirstLine + (leftMax - leftMin);
    }
    if (rightMin >= 0 && pair->GetObject(1)) {
        range.rightFirstLine = pair->GetObject(1)->GetAbsoluteLine(rightMin);
        range.rightLastLine = range.rightFirstLine + (rightMax - rightMin);
    }

    // In section mode a function's hunks reach from its first to its last row. They
    // still get the context asked for beyond it: a function added or removed whole is
    // its own block, and a hunk without context is one the patch tools cannot place.
    const bool sectionMode = m_options.listSectionBody && m_document.IsCodeOriented() && pair->IsSectionPair();
    range.contextStartRow = range.firstRow - contextRows;
    // Only the first block of a function reaches up to its first row. Later blocks start from
    // their own context, as the rows above belong to earlier hunks.
    if (sectionMode && blockIndex == 0)
        range.contextStartRow = std::min(range.contextStartRow, pairFirst);
    range.contextStartRow = std::max(range.contextStartRow, 0);
    if (range.contextStartRow <= lastWrittenRow)
        range.contextStartRow = lastWrittenRow + 1;

    int nextPair, nextBlock;
    int nextFirst, nextLast;
    // The next block's rows are set only if both calls succeed, so nextPair and nextFirst may be
    // read only behind hasNext.
    const bool hasNext = m_document.NextUnresolvedBlock(pairIndex, blockIndex, nextPair, nextBlock) &&
                         m_document.GetBlockRowRange(nextPair, nextBlock, nextFirst, nextLast);
    range.contextEndRow = range.lastRow + contextRows;
    // This is the function's last open block, so the rest of the function goes with it.
    if (sectionMode && !(hasNext && nextPair == pairIndex))
        range.contextEndRow = std::max(range.contextEndRow, pairLast);
    // Rows between two near blocks go to the upper one as context, up to the row before the next
    // block. The next call then starts below them because of lastWrittenRow.
    if (hasNext)
        range.contextEndRow = std::min(range.contextEndRow, nextFirst - 1);
    if (const CObjectPair* root = m_document.GetRootPair())
        range.contextEndRow = std::min(range.contextEndRow, root->GetLastRow(true));
    // Comes after the limits above, so that none of them can cut into the block itself.
    range.contextEndRow = std::max(range.contextEndRow, range.lastRow);
    lastWrittenRow = range.contextEndRow;
    return true;
}

// Writes the header line between open and close, which lets the callers wrap it in their own
// markup. The ranges have to be final before the header is made from them. On false nothing has
// been written.
bool CFileReport::BeginHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex, int& lastWrittenRow,
                            THunkRange& range, LPCWSTR open, LPCWSTR close)
{
    if (!ComputeHunkRanges(contextRows, pairIndex, blockIndex, lastWrittenRow, range))
        return false;
    KeepContextInFileOrder(range);
    // The trimming may have shortened the context, so the value set by ComputeHunkRanges is
    // replaced. Rows cut off here are then still free to be context above the next block.
    lastWrittenRow = range.contextEndRow;
    CString line(open);
    line += FormatUnifiedHunkHeader(ComputeUnifiedRange(range));
    line += close;
    WriteText(file, line);
    return true;
}

void CFileReport::KeepContextInFileOrder(THunkRange& range) const
{
    // Each side's line next to the block, above and below it; -1 until a row of that
    // side holds a line.
    int above[2] = {range.leftFirstLine, range.rightFirstLine};
    int below[2] = {range.leftLastLine, range.rightLastLine};
    // A side with no line in the row does not stop the growth. The expected lines are updated only
    // after both sides have passed, so a refused row leaves them as they were.
    auto followsOn = [&](int row, int* next, int step) {
        int lines[2];
        for (int side = 0; side < 2; ++side) {
            lines[side] = TextLineOfRow(side, row);
            if (lines[side] >= 0 && next[side] >= 0 && lines[side] != next[side] + step)
                return false;
        }
        for (int side = 0; side < 2; ++side)
            if (lines[side] >= 0)
                next[side] = lines[side];
        return true;
    };
    int start = range.firstRow;
    while (start - 1 >= range.contextStartRow && followsOn(start - 1, above, -1))
        --start;
    range.contextStartRow = start;
    int end = range.lastRow;
    while (end + 1 <= range.contextEndRow && followsOn(end + 1, below, 1))
        ++end;
    range.contextEndRow = end;
}

TUnifiedRange CFileReport::ComputeUnifiedRange(const THunkRange& range) const
{
    // Counted in lines of the files: a long line the buffer cut into pieces is one line,
    // its last piece the one that is not continued.
    TUnifiedRange out;
    int* start[2] = {&out.leftStart, &out.rightStart};
    int* count[2] = {&out.leftCount, &out.rightCount};
    for (int side = 0; side < 2; ++side) {
        int first = -1;
        for (int row = range.contextStartRow; row <= range.contextEndRow; ++row) {
            const int line = TextLineOfRow(side, row);
            if (line < 0)
                continue;
            if (first < 0)
                first = line;
            if (!ContinuesOnNextLine(side, line))
                ++*count[side];
        }
        if (first >= 0) {
            *start[side] = FileLineOfTextLine(side, first);
            continue;
        }
        // No line of this side in the hunk: it goes after the last line above it. Gap
        // rows of a side run only as long as the other side's lines beside them.
        for (int row = range.contextStartRow - 1; row >= 0; --row) {
            const int line = TextLineOfRow(side, row);
            if (line >= 0) {
                *start[side] = FileLineOfTextLine(side, line + 1);
                break;
            }
        }
    }
    return out;
}

// Goes through the pairs and their blocks in order and hands each open block to the writer for the
// chosen format and layout. lastWrittenRow is passed from block to block so that no row is used as
// context twice.
void CFileReport::WriteDiffBlocks(CTextFile& file, TReportFormat format, TReportLayout layout, int contextRows)
{
    const bool unified = format == REPORT_FORMAT_TEXT && layout == REPORT_LAYOUT_COMBINED;
    m_flushedEndRow = -1;
    if (unified && (m_bLineEndsDiffer || HasHiddenLineEndDifference())) {
        // The compare does not see line ends, but lines of the two files differ in them
        // where it shows none: only a hunk over all rows turns the left file into the
        // right one.
        if (m_options.outDetailedDiff && RowCount() > 0) {
            m_pendingHunk.contextStartRow = 0;
            m_pendingHunk.contextEndRow = RowCount() - 1;
            FlushUnifiedHunk(file);
        }
        return;
    }
    // A byte-order mark in just one file is a difference that a unified diff has to carry, so the
    // files do not count as identical there even when the compare found no pairs.
    if (!m_document.HasDiffPairs() && !(unified && HasUtf8Mark(0) != HasUtf8Mark(1))) {
        if (!GetLeftFileName().IsEmpty() && !GetRightFileName().IsEmpty()) {
            CString line(kIdenticalText);
            line += m_lineEnd;
            WriteText(file, line);
        }
        return;
    }
    if (!m_options.outDetailedDiff)
        return;
    const bool html = format == REPORT_FORMAT_HTML;
    // Opened after the early returns above, so that none of them leaves the element without its
    // closing tag.
    if (html)
        WriteText(file, L"<div style=\"height:auto!important; min-height:10px;\">");
    int lastWrittenRow = -1;
    if (unified && HasUtf8Mark(0) != HasUtf8Mark(1) && RowCount() > 0) {
        // Only one file starts with a byte-order mark, which the compare does not see:
        // the first row goes into a hunk of its own, which a block nearby joins.
        const int rows = RowCount();
        m_pendingHunk.contextStartRow = 0;
        m_pendingHunk.contextEndRow = std::min(std::max(contextRows, 0), rows - 1);
        // The first rows may be gaps on one side. If the right file has five lines added at the
        // top, the left file's first line is on row 5, and the hunk has to reach it for both first
        // lines to be inside.
        for (const CCodeTextBuffer* buffer : {m_pLeft, m_pRight}) {
            if (buffer->GetTextLineCount() > 0)
                m_pendingHunk.contextEndRow =
                    std::max(m_pendingHunk.contextEndRow, std::min(buffer->TextLineToScreenLine(0), rows - 1));
        }
        // Has to come before lastWrittenRow is taken, so that the rows added here also count as
        // used.
        WidenToWholeLines(m_pendingHunk);
        lastWrittenRow = m_pendingHunk.contextEndRow;
    }
    const int pairCount = m_document.GetDiffPairCount();
    for (int p = 0; p < pairCount; ++p) {
        const CObjectPair* pair = m_document.GetDiffPair(p);
        for (int k = 0; pair && k < pair->GetBlockCount(); ++k) {
            // Resolved blocks get no hunk.
            if (pair->IsBlockResolved(k))
                continue;
            if (unified)
                WriteUnifiedHunk(file, contextRows, p, k, lastWrittenRow);
            else if (!html)
                WriteTextSideBySideHunk(file, contextRows, p, k, lastWrittenRow);
            else if (layout == REPORT_LAYOUT_COMBINED)
                WriteHtmlCombinedHunk(file, contextRows, p, k, lastWrittenRow);
            else
                WriteHtmlSideBySideHunk(file, contextRows, p, k, lastWrittenRow);
        }
    }
    // A unified hunk is held back so that a block close by can join it. The last one has no
    // successor to push it out, so it is written here.
    FlushUnifiedHunk(file);
    if (html)
        WriteText(file, L"</div>");
}

// Opens the file, new or for appending, and fixes the line end first, because the text written
// afterwards uses it. The unified diff uses a bare newline, as a carriage return would count as
// part of the line for a patch tool.
bool CFileReport::WriteOpenedReport(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout,
                                    bool useColour, bool newFile)
{
    m_lineEnd = format == REPORT_FORMAT_TEXT && layout == REPORT_LAYOUT_COMBINED ? L"\n" : L"\r\n";
    if (newFile)
        return BeginReportFile(file, path, format, layout, useColour);
    return OpenReportFileForAppend(file, path, format, layout);
}

// The result is that of closing the file, so a failure at that point reaches the caller. The HTML
// tail goes with the head: both are written for a new file only.
bool CFileReport::FinishReport(CTextFile& file, TReportFormat format, bool newFile)
{
    if (format == REPORT_FORMAT_HTML && newFile)
        WriteHtmlTail(file);
    return file.Close();
}

// The single way into the four report writers. A missing path is reported in a message box, while
// a missing document or buffer just gives false.
bool GenerateFileReport(IReportSource* document, LPCWSTR path, TReportFormat format, TReportLayout layout,
                        int contextRows, bool useColour, bool listFunctions, const CString& log, bool newFile)
{
    if (!path || !*path) {
        dyvex::AppMessageBox(L"Error: The report file path is invalid.", MB_OK);
        return false;
    }
    // Must come before the report object is made: several of its methods, such as RowCount, use
    // the buffers without checking them.
    if (!document || !document->GetBuffer(0) || !document->GetBuffer(1))
        return false;
    CFileReport report(*document);
    if (format == REPORT_FORMAT_HTML && layout == REPORT_LAYOUT_SIDE_BY_SIDE)
        return report.WriteHtmlSideBySideReport(path, contextRows, useColour, listFunctions, log, newFile);
    if (format == REPORT_FORMAT_HTML && layout == REPORT_LAYOUT_COMBINED)
        return report.WriteHtmlCombinedReport(path, contextRows, useColour, listFunctions, log, newFile);
    if (format == REPORT_FORMAT_TEXT && layout == REPORT_LAYOUT_COMBINED)
        return report.WriteUnifiedTextReport(path, contextRows, listFunctions, log, newFile);
    if (format == REPORT_FORMAT_TEXT && layout == REPORT_LAYOUT_SIDE_BY_SIDE)
        return report.WriteSideBySideTextReport(path, contextRows, listFunctions, log, newFile);
    return false;
}

// Layout, context, colour and function list all come from the settings; the caller picks only the
// format and whether the file is new. The log is empty, so no log line is asked for.
bool WriteReportFile(IReportSource* document, LPCWSTR path, TReportFormat format, bool newFile)
{
    const TReportOptions options = TReportOptions::FromSettings();
    return GenerateFileReport(document, path, format, options.layout, options.contextRows, options.useColour,
                              options.listFunctions, CString(), newFile);
}

// Writes the unified text form whatever layout the settings name, and starts a new file.
bool WriteUnifiedDiffFile(IReportSource* document, LPCWSTR path)
{
    const TReportOptions options = TReportOptions::FromSettings();
    return GenerateFileReport(document, path, REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, options.contextRows,
                              options.useColour, options.listFunctions, CString(), true);
}

// The same diff as WriteUnifiedDiffFile, but added at the end of the file, so several documents
// can share one diff file. The first one should be written with WriteUnifiedDiffFile, which starts
// the file afresh.
bool AppendUnifiedDiffFile(IReportSource* document, LPCWSTR path)
{
    const TReportOptions options = TReportOptions::FromSettings();
    return GenerateFileReport(document, path, REPORT_FORMAT_TEXT, REPORT_LAYOUT_COMBINED, options.contextRows,
                              options.useColour, options.listFunctions, CString(), false);
}
