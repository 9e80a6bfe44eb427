// The report writer: turns the result of one two-way compare into a file, in one pass
// from the compare tree and the two buffers straight into the file. Four kinds exist,
// chosen by a format and a layout: the unified diff (text, combined), a two-column text
// report (text, side by side), and HTML pages in either layout.
//
// The unified diff is written for the patch tools: UTF-8 without a byte-order mark, LF
// after the writer's own lines, and each compared line with its own file's line end, so
// that applying it to the left file gives the right file byte for byte. The other three
// kinds are UTF-16LE with CR LF line ends.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "compare/ReportSource.h"
#include "compare/StatusPanes.h"
#include "platform/base/String.h"
#include "settings/TextEncoding.h"

class CCodeTextBuffer;
class CLaidOutRows;
class CObjectPair;
class CTextFile;

typedef int TReportFormat;
const TReportFormat REPORT_FORMAT_HTML = 0;
const TReportFormat REPORT_FORMAT_TEXT = 1;

typedef int TReportLayout;
const TReportLayout REPORT_LAYOUT_SIDE_BY_SIDE = 0;
const TReportLayout REPORT_LAYOUT_COMBINED = 1;


// Rows and lines of one hunk; -1 means none in every field. Rows are absolute display
// rows of the compare, lines 0-based text lines of a side's buffer.
struct THunkRange {
    int firstRow = -1;
    int lastRow = -1;
    int contextStartRow = -1;
    int contextEndRow = -1;
    int leftFirstLine = -1;
    int leftLastLine = -1;
    int rightFirstLine = -1;
    int rightLastLine = -1;
};

// The two line ranges a hunk header names: 0-based first line and line count per side.
// An empty range starts at the number of that side's lines before the hunk.
struct TUnifiedRange {
    int leftStart = 0;
    int leftCount = 0;
    int rightStart = 0;
    int rightCount = 0;
};

// The options the writer reads; FromSettings takes them from the settings object (the
// defaults when none is installed).
struct TReportOptions {
    TReportLayout layout = REPORT_LAYOUT_SIDE_BY_SIDE; // ReportLayoutType
    int contextRows = 8;                               // GeneralAmountSameLines
    bool useColour = true;                             // ReportUseColor
    bool listFunctions = true;                         // ReportFuncList
    bool outDiffSummary = true;                        // UdOutDiffSummary
    bool outDetailedDiff = true;                       // UdOutDetailedDiff
    bool listChangedSections = true;                   // UdListChangedSection
    bool listLoneSections = true;                      // UdListLoneSection
    bool listSameSections = false;                     // UdListSameSection
    bool listSectionBody = true;                       // UdListSectionBody
    int tabSize = 4;                                   // GenTabSize

    static TReportOptions FromSettings();
};

// The encoding a report of this kind is written in: UTF-8 without a mark for the
// unified diff, which the patch tools read, UTF-16LE for the others.
TEncodingType GetReportFileEncoding(TReportFormat format, TReportLayout layout);
// Creates the file for reports joined by the caller: the kind's byte-order mark, and the
// HTML head for HTML. The file is put in place atomically when it is closed.
bool BeginReportFile(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout, bool useColour);
// Opens an existing report file to append a report of this kind to it.
bool OpenReportFileForAppend(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout);

bool WriteHtmlHead(CTextFile& file, bool useColour);
bool WriteHtmlTail(CTextFile& file);
// "@@ -a,b +c,d @@" with the format's short forms: a count of 1 leaves out ",1".
CString FormatUnifiedHunkHeader(const TUnifiedRange& range);
// A path as the "--- " and "+++ " lines of a unified diff name it: unchanged, or in
// double quotes with C escapes when it holds a tab or a line end (or starts with a quote).
CString QuotePathForPatch(const CString& path);
// Plain text made safe inside HTML: "&", "<", ">" and the double quote become entities.
// With asLine, a line of a compared file: every blank and every tab (tabSize times)
// becomes "&nbsp;" as well, so its indentation shows.
void AppendHtmlEscaped(CString& out, LPCWSTR text, int length, bool asLine, int tabSize);

class CFileReport {
public:
    explicit CFileReport(IReportSource& document);
    ~CFileReport() = default;

    void SetOptions(const TReportOptions& options) { m_options = options; }
    const TReportOptions& GetOptions() const { return m_options; }

    CString GetLeftFileName() const { return m_document.GetLeftFileName(); }
    CString GetRightFileName() const { return m_document.GetRightFileName(); }

    // Whole files. With newFile the file is created (or replaced, atomically, when it is
    // complete) with its byte-order mark and, for HTML, the head and the closing tag;
    // otherwise the report is appended to the existing file without either. False when
    // the file cannot be opened or any write fails.
    bool WriteHtmlSideBySideReport(LPCWSTR path, int contextRows, bool useColour, bool listFunctions,
                                   const CString& log, bool newFile);
    bool WriteHtmlCombinedReport(LPCWSTR path, int contextRows, bool useColour, bool listFunctions,
                                 const CString& log, bool newFile);
    bool WriteUnifiedTextReport(LPCWSTR path, int contextRows, bool listFunctions, const CString& log,
                                bool newFile);
    bool WriteSideBySideTextReport(LPCWSTR path, int contextRows, bool listFunctions, const CString& log,
                                   bool newFile);

    void WriteHtmlSideBySideBody(CTextFile& file, int contextRows, bool useColour, bool listFunctions,
                                 const CString& log);
    void WriteHtmlCombinedBody(CTextFile& file, int contextRows, bool useColour, bool listFunctions,
                               const CString& log);
    void WriteTextHeader(CTextFile& file, bool listFunctions, const CString& log);
    void WriteTextSummary(CTextFile& file, bool listFunctions);
    void WriteHtmlSummary(CTextFile& file, bool listFunctions, const CString& log);

    // The section pairs below the pair sorted by status, depth first in display order.
    static void CollectSectionLists(const CObjectPair* pair, std::vector<const CObjectPair*>& changed,
                                    std::vector<const CObjectPair*>& leftOnly,
                                    std::vector<const CObjectPair*>& rightOnly,
                                    std::vector<const CObjectPair*>& identical);

    // The hunks of every unresolved block, or "The two files are identical.".
    void WriteDiffBlocks(CTextFile& file, TReportFormat format, TReportLayout layout, int contextRows);
    // Rows and lines of one hunk; lastWrittenRow comes in as the last row an earlier
    // hunk wrote and leaves as this hunk's last row.
    bool ComputeHunkRanges(int contextRows, int pairIndex, int blockIndex, int& lastWrittenRow,
                           THunkRange& range) const;
    // The lines of each side that the hunk's rows hold.
    TUnifiedRange ComputeUnifiedRange(const THunkRange& range) const;

    // In the unified diff a hunk whose rows touch the last one's joins it; the joined
    // hunk is written once the next one does not touch it, or by FlushUnifiedHunk.
    void WriteUnifiedHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex, int& lastWrittenRow);
    // nextStartRow is the first row of the hunk that follows, when one does.
    void FlushUnifiedHunk(CTextFile& file, int nextStartRow = -1);
    // Evens out the context lines before and after a hunk's changes, reaching no row
    // outside lowestRow..highestRow.
    void BalanceUnifiedContext(THunkRange& range, int lowestRow, int highestRow) const;
    void WriteTextSideBySideHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                 int& lastWrittenRow);
    void WriteHtmlCombinedHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                               int& lastWrittenRow);
    void WriteHtmlSideBySideHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                 int& lastWrittenRow);

    static void WriteSeparator(CTextFile& file);
    // A line end, the separator and a line end, in the writer's own line end.
    void WriteSeparatorLine(CTextFile& file) const;

private:
    CCodeTextBuffer* Buffer(int side) const { return side == 0 ? m_pLeft : m_pRight; }
    // The compare's rows are the buffers' screen lines, or, for a compare laid out
    // without them, the laid-out rows: the count, a side's owner of a row (null for
    // none), the text line on it as the screen line would map it (-1 for a gap), and
    // the characters of that line ("" and 0 for a gap).
    int RowCount() const;
    const CObjectPair* RowOwner(int side, int row) const;
    int RowTextLine(int side, int row) const;
    LPCWSTR RowChars(int side, int row) const;
    int RowLength(int side, int row) const;
    // Long lines are cut into pieces in the buffer: a piece that the next text line
    // continues, and a piece of such a line.
    bool ContinuesOnNextLine(int side, int line) const;
    bool IsPartOfCutLine(int side, int line) const;
    // The 0-based line of the file that the text line starts (the file's line count for
    // the text line count).
    int FileLineOfTextLine(int side, int line) const;
    // The text lines that hold the file's text: all but the empty line the buffer keeps
    // after a final line end. Counted once, when the report is made: the report reads
    // the buffers and never changes them.
    int TextLineCountOfFile(int side) const { return m_textLineCountOfFile[side]; }
    int CountTextLinesOfFile(int side) const;
    // The text line of a side on a row, -1 for a gap or that empty last line.
    int TextLineOfRow(int side, int row) const { return RowLines(row).line[side]; }
    int LookUpTextLineOfRow(int side, int row) const;
    // The last text line of a file that does not end with a line end.
    bool IsLastLineWithoutEnd(int side, int line) const;
    // A row whose two lines have the same text but only one of them ends with a line
    // end: the files differ there although the compare shows no difference.
    bool DiffersOnlyInFinalLineEnd(int row) const;
    void WriteFileHeaderLine(CTextFile& file, bool left, LPCWSTR lineEnd) const;
    // The path, and after a tab its file's time stamp when its status can be read.
    CString PathWithTime(bool left, bool quoteForPatch = false) const;
    // The start of every hunk but the unified one: its rows, then the "@@" line between
    // the layout's opening and closing text. False when the block has no rows.
    bool BeginHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex, int& lastWrittenRow,
                   THunkRange& range, LPCWSTR open, LPCWSTR close);
    // Cuts the context rows back to those whose lines follow on from the block's on both
    // sides: where sections are paired out of file order the rows beyond hold lines of
    // another place in the file, which no one range of lines could name.
    void KeepContextInFileOrder(THunkRange& range) const;
    // A line of a file into the unified diff, from the text line on to the end of a cut
    // line, in its side's own encoding and line end; the text line after it.
    int WriteUnifiedLine(CTextFile& file, wchar_t marker, int side, int line) const;
    // The file starts with the UTF-8 byte-order mark.
    bool HasUtf8Mark(int side) const;
    // A row the unified diff writes as context: the same whole line of the file on both
    // sides, with or without a line end on both.
    bool IsContextRow(int row) const;
    // The same for the two text lines of a row (-1 for none), as TextLineOfRow gives them.
    bool IsContextLines(int left, int right) const;
    // Whether the two lines hold the same characters (their ends aside).
    bool HaveSameText(int left, int right) const;
    // Whether two lines of a row that read the same end otherwise in their files: the
    // compare does not see it, yet the patched file must take the right line's end.
    bool HasHiddenLineEndDifference() const;
    // Widens the rows until each side's first and last line in them start and end lines
    // of the file.
    void WidenToWholeLines(THunkRange& range) const;
    bool ListsFunctions(bool listFunctions) const;
    // The qualified name of the side's section, parents and parameters included.
    static CString SectionName(const CObjectPair* pair, int side);
    // Opens the output for the kind and chooses the line end of the writer's own lines.
    bool WriteOpenedReport(CTextFile& file, LPCWSTR path, TReportFormat format, TReportLayout layout,
                           bool useColour, bool newFile);
    // The HTML tail of a new file, then the close, whose result is the report's.
    bool FinishReport(CTextFile& file, TReportFormat format, bool newFile);

    IReportSource& m_document;
    CCodeTextBuffer* m_pLeft;
    CCodeTextBuffer* m_pRight;
    const CLaidOutRows* m_pLaidOutRows;
    TReportOptions m_options;
    LPCWSTR m_lineEnd = L"\r\n";
    THunkRange m_pendingHunk;
    // The last row of the last unified hunk written, -1 before the first.
    int m_flushedEndRow = -1;
    // The two files end their lines differently (CR LF against LF, say).
    bool m_bLineEndsDiffer = false;
    int m_textLineCountOfFile[2] = {0, 0};
    struct TLineCursor {
        int textLine = 0;
        int fileLine = 0;
    };
    mutable TLineCursor m_fileLineCursor[2];
    // A hunk asks about the same few rows many times over while it finds its context
    // and writes it: each row's two lines, and whether it is context, are looked up
    // once and kept in a small table, indexed by the row's low bits.
    struct TRowLines {
        int row = std::numeric_limits<int>::min();
        int line[2] = {-1, -1};
        signed char context = -1;
    };
    static constexpr std::size_t kRowMemoSize = 1024;
    const TRowLines& RowLines(int row) const;
    // A hunk's rows lie anywhere in a large compare, and the look-up of each goes
    // through the screen line (where the buffers hold them), the pair's row, the line record and the text in turn,
    // each a miss of the caches for a hunk met first: the four are fetched ahead, each
    // for all the rows at once, so that a hunk waits for memory four times, not four
    // times a row. Nothing is read that changes what the report writes.
    void FetchRowsAhead(int firstRow, int lastRow) const;
    mutable std::vector<TRowLines> m_rowMemo;
};

// What the compare frame's report operations do with its document: the dispatch by
// format and layout, and the report of the unattended run and the joined reports, with
// the layout, context, colour and function-list choices from the options. An empty path
// shows "Error: The report file path is invalid."; no document gives false.
bool GenerateFileReport(IReportSource* document, LPCWSTR path, TReportFormat format, TReportLayout layout,
                        int contextRows, bool useColour, bool listFunctions, const CString& log, bool newFile);
bool WriteReportFile(IReportSource* document, LPCWSTR path, TReportFormat format, bool newFile);
// The report of an unattended two-file run: always a new file, always the unified diff,
// whatever format the options hold.
bool WriteUnifiedDiffFile(IReportSource* document, LPCWSTR path);
// One pair's part of a folder's unified diff: the unified diff appended to the report
// the folder compare began, whatever format the options hold.
bool AppendUnifiedDiffFile(IReportSource* document, LPCWSTR path);

// While one lives, the unified diff's "+++ " line of a pair whose right file is
// rightPath names leftPath in its place (with the right file's time stamp): a folder's
// report names every file by its place in the left folder, where the patch tools
// apply it, so one strip count serves the whole report whatever depth the right
// folder lies at. A two-file report keeps the names of its two files.
class CUnifiedDiffRightName {
public:
    CUnifiedDiffRightName(const CString& rightPath, const CString& leftPath);
    ~CUnifiedDiffRightName();
    CUnifiedDiffRightName(const CUnifiedDiffRightName&) = delete;
    CUnifiedDiffRightName& operator=(const CUnifiedDiffRightName&) = delete;
    // The name the "+++ " line gives a right file.
    static CString NameOf(const CString& rightPath);

private:
    CString m_previousRight;
    CString m_previousLeft;
};
