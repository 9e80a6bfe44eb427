// The two HTML kinds. The pages are written so that an XML parser reads them as well as
// a browser does: every attribute value quoted, every element closed. Every text the
// writer takes from the files or the compare (paths, section names, lines) is escaped;
// only the user's own log goes in unchanged, since it may hold a link on purpose.
#include <algorithm>

#include "compare/FileReport.h"
#include "compare/FileReportWrite.h"
#include "diff/ObjectPair.h"
#include "text/TextFile.h"
#include "text/code/CodeTextBuffer.h"

namespace {

// The order of the rules matters, because the two constants below pick the colour classes by
// index: adding, removing or moving a rule up to .p4 means adjusting them. Neighbouring literals
// without a comma between them are one rule, as in the second "#cv, #cv1" entry.
const wchar_t* const kStyleRules[] = {
    L"body{ font-family:Arial, Verdana,Sans-Serif; font-size:12px; }",
    L"div{ height:auto!important; min-height:50px; display:block; }",
    L"p.fp{ margin:0; }",
    L".p0{ background:#FFF68F;color:rgb(128,42,42); }",
    L".p1{ background:white;color:red; }",
    L".p2{ background:rgb(254, 211, 208);color:black; min-width:450px;}",
    L".p3{ background:rgb(176,255,176);color:black;  min-width:450px;}",
    L".p4{ background:rgb(230,230,230);color:black; min-width:450px; }",
    L"table,#head_table{ border-collapse:collapse; margin-top:10px; margin-bottom:10px; text-align:center; }",
    L"#head_table tr{ width:auto!important; min-width:50px; }",
    L".first_col{ text-align:left; }",
    L"table, #head_table,#cv, #cv1{ cellspacing: 0; cellpadding: 0; border:0.1em solid #95b7cb;}",
    L"#cv, #cv1{ margin-top:10px; margin-bottom:10px; cellspacing: 0; cellpadding: 0; "
    L"text-align:left;width:auto!important; min-width:50px; }",
    L"#cv tr, #cv1 tr{ margin:0; width:auto!important; min-width:50px; }",
    L"#cv td, #cv1 td{ margin:0; height:auto!important; min-height:14px; }",
    L".side_mgn{ width:auto!important; min-width:50px; background:RGB(230,230,230); }",
    L".line_num{ width:auto!important; min-width:50px; background:RGB(240,240,240); color:RGB(170,170,170); }",
    L".file_view{ width:auto!important; min-width:400px; background:white; color:black; }",
};
// Rules 4 to 8 (the colour classes) are written only with colour on.
const int kFirstColourRule = 3;
// Both bounds are 0-based and inclusive: index 3 is .p0 and index 7 is .p4.
const int kLastColourRule = 7;

// For paths and section names, which keep their blanks and tabs as they are. The tab size of 0 has
// no effect, since it is read only for lines of a compared file.
CString Escaped(const CString& text)
{
    CString out;
    AppendHtmlEscaped(out, text.GetString(), text.GetLength(), false, 0);
    return out;
}

} // namespace

// Appends to what out already holds and never clears it, so callers can put markup and a marker in
// first. Exactly length characters are read, without looking for a terminator, and none for a
// length of 0. As a line, "a <b" becomes "a&nbsp;&lt;b"; otherwise it becomes "a &lt;b".
void AppendHtmlEscaped(CString& out, LPCWSTR text, int length, bool asLine, int tabSize)
{
    std::wstring& s = out.StdString();
    for (int i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        // Each source character is looked at once and the entities go only to the output, so the
        // "&" of an entity just written is not escaped again.
        switch (c) {
        case L'&':
            s += L"&amp;";
            break;
        case L'<':
            s += L"&lt;";
            break;
        case L'>':
            s += L"&gt;";
            break;
        case L'"':
            s += L"&quot;";
            break;
        case L' ':
            s += asLine ? L"&nbsp;" : L" ";
            break;
        case L'\t':
            if (!asLine) {
                s += c;
                break;
            }
            // A tab has the same width wherever it stands, with no regard to tab stops: with a
            // tabSize of 4 it gives four "&nbsp;" after one character as well as after three.
            for (int n = 0; n < tabSize; ++n)
                s += L"&nbsp;";
            break;
        default:
            s += c;
        }
    }
}

// Leaves the html element open for the report bodies that follow, and WriteHtmlTail closes it. The
// result is true whatever became of the writes; whether they succeeded is known from the close in
// FinishReport.
bool WriteHtmlHead(CTextFile& file, bool useColour)
{
    WriteText(file, L"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                    L"\"http://www.w3.org/TR/html4/loose.dtd\">\r\n");
    WriteText(file, L"<html>\r\n<head>\r\n");
    // The page is UTF-16 with its byte-order mark; the meta element says so.
    WriteText(file, L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-16\" />\r\n");
    WriteText(file, L"<title>File Comparison Results Report</title>\r\n");
    WriteText(file, L"<style type=\"text/css\">\r\n");
    for (int i = 0; i < static_cast<int>(std::size(kStyleRules)); ++i) {
        // The pages name the classes p0 to p4 whether colour is on or not, so leaving their rules
        // out here is what takes the colours from the hunks and the file names. The summary's
        // inline colours do not depend on these rules and stay.
        if (!useColour && i >= kFirstColourRule && i <= kLastColourRule)
            continue;
        WriteText(file, kStyleRules[i]);
    }
    WriteText(file, L"</style>\r\n</head>\r\n");
    return true;
}

// Closes only the html element. Each report body writes its own body element, so the tail must
// come after the last body in the file.
bool WriteHtmlTail(CTextFile& file)
{
    WriteText(file, L"</html>\r\n");
    return true;
}

// Opens, writes the body and closes in that order. The opening and the closing step must get the
// same newFile, since the first decides on the head and the last on the tail: a mismatch would
// leave the html element unopened or unclosed.
bool CFileReport::WriteHtmlSideBySideReport(LPCWSTR path, int contextRows, bool useColour, bool listFunctions,
                                            const CString& log, bool newFile)
{
    CTextFile file;
    if (!WriteOpenedReport(file, path, REPORT_FORMAT_HTML, REPORT_LAYOUT_SIDE_BY_SIDE, useColour, newFile))
        return false;
    WriteHtmlSideBySideBody(file, contextRows, useColour, listFunctions, log);
    return FinishReport(file, REPORT_FORMAT_HTML, newFile);
}

// Takes the same steps as the side-by-side report. The layout given to the opening step has to
// match the body written after it.
bool CFileReport::WriteHtmlCombinedReport(LPCWSTR path, int contextRows, bool useColour, bool listFunctions,
                                          const CString& log, bool newFile)
{
    CTextFile file;
    if (!WriteOpenedReport(file, path, REPORT_FORMAT_HTML, REPORT_LAYOUT_COMBINED, useColour, newFile))
        return false;
    WriteHtmlCombinedBody(file, contextRows, useColour, listFunctions, log);
    return FinishReport(file, REPORT_FORMAT_HTML, newFile);
}

void CFileReport::WriteHtmlCombinedBody(CTextFile& file, int contextRows, bool useColour, bool listFunctions,
                                        const CString& log)
{
    WriteText(file, L"<body>\r\n");
    WriteText(file, L"<div style=\"width:auto!important; min-width:50px;\"><p class=\"fp\">");
    WriteSeparator(file);
    WriteText(file, L"</p>\r\n");
    CString line(L"<p class=\"fp\"><span class=\"p0\">--- ");
    // The paths are taken without the quoting for patch tools, since this page is meant for
    // reading; only the HTML escaping is applied. It must come before the surrounding markup is
    // joined on, or the tags would be escaped too.
    line += Escaped(PathWithTime(true));
    line += L"</span></p><p class=\"fp\"><span class=\"p0\">+++ ";
    line += Escaped(PathWithTime(false));
    line += L"</span></p></div>";
    WriteText(file, line);
    WriteHtmlSummary(file, listFunctions, log);
    WriteDiffBlocks(file, REPORT_FORMAT_HTML, REPORT_LAYOUT_COMBINED, contextRows);
    WriteText(file, L"</body>\r\n");
}

void CFileReport::WriteHtmlSideBySideBody(CTextFile& file, int contextRows, bool useColour, bool listFunctions,
                                          const CString& log)
{
    WriteText(file, L"<body>\r\n");
    CString line(L"<table id=\"cv\" rules=\"cols\"><tr><th><span class=\"p0\">--- ");
    line += Escaped(PathWithTime(true));
    line += L"</span></th><th><span class=\"p0\">+++ ";
    line += Escaped(PathWithTime(false));
    line += L"</span></th></tr></table>";
    WriteText(file, line);
    WriteHtmlSummary(file, listFunctions, log);
    // This table stays open while the blocks are written, because each side-by-side hunk writes
    // bare table rows and relies on its caller for the table around them.
    WriteText(file, L"<table id=\"cv1\" rules=\"cols\">");
    WriteDiffBlocks(file, REPORT_FORMAT_HTML, REPORT_LAYOUT_SIDE_BY_SIDE, contextRows);
    WriteText(file, L"</table></body>\r\n");
}

// Writes up to three parts in order: the log, the table of counts and the table of section names.
// The last two are chosen independently, so the names can appear without the counts. The section
// tree is walked at most once, and both tables use the same four lists.
void CFileReport::WriteHtmlSummary(CTextFile& file, bool listFunctions, const CString& log)
{
    if (!log.IsEmpty()) {
        WriteText(file, L"<p class=\"fp\">");
        WriteSeparator(file);
        WriteText(file, L"</p>\r\n<p class=\"fp\"><b>Log:</b>");
        WriteText(file, log);
        WriteText(file, L"</p>\r\n<p class=\"fp\">");
        WriteSeparator(file);
        WriteText(file, L"</p>\r\n");
    }
    // With the lists off, the four vectors stay empty and the function returns before the name
    // table. The vectors hold pointers to pairs of the compare tree and do not own them, so the
    // tree must not change until the summary is written.
    const bool lists = ListsFunctions(listFunctions);
    std::vector<const CObjectPair*> changed, leftOnly, rightOnly, identical;
    if (lists)
        CollectSectionLists(m_document.GetRootPair(), changed, leftOnly, rightOnly, identical);

    CString line;
    if (m_options.outDiffSummary) {
        WriteText(file, L"<div><table id=\"head_table\" border=\"1\">\r\n<tbody>\r\n");
        WriteText(file, L"<tr><th colspan=\"2\" style=\"background-color:#ddd; text-align:left; \">"
                        L"Comparison Summary</th></tr>\r\n");
        // The name and the style go into the markup unescaped, so only fixed text may be passed. A
        // style brings its own leading blank, which lets an empty one give a plain "<td>". The
        // line buffer is shared with the code further down, and each Format replaces its content.
        auto row = [&](LPCWSTR name, LPCWSTR style, int value) {
            line.Format(L"<tr><td class=\"first_col\">%s</td><td%s>%d</td></tr>\r\n", name, style, value);
            WriteText(file, line);
        };
        const wchar_t red[] = L" style=\"color:rgb(255,0,0);\"";
        const wchar_t blue[] = L" style=\"color:rgb(0,0,255);\"";
        // This row does not depend on the function lists; the rows after it do.
        row(L"Total Differences", red, m_document.GetStatusValue(STATUS_PANE_TOTAL_DIFF_BLOCKS));
        if (lists) {
            if (m_options.listChangedSections)
                row(L"Changed Functions", red, static_cast<int>(changed.size()));
            if (m_options.listLoneSections) {
                row(L"Left Isolated Functions", blue, static_cast<int>(leftOnly.size()));
                row(L"Right Isolated Functions", blue, static_cast<int>(rightOnly.size()));
            }
            if (m_options.listSameSections)
                row(L"Identical Functions", L"", static_cast<int>(identical.size()));
        }
        WriteText(file, L"</tbody>\r\n</table></div>\r\n");
    }
    // Returns before the name table is opened, so two files without any listed sections get no
    // empty table.
    if (!lists || (changed.empty() && leftOnly.empty() && rightOnly.empty() && identical.empty()))
        return;

    WriteText(file, L"<div><table border=\"1\">\r\n<tbody>\r\n");
    // The side says whose section name is shown. Changed and identical pairs go by their left
    // name, while the right isolated ones must use side 1, as they have no section on the left.
    auto list = [&](bool enabled, LPCWSTR title, LPCWSTR colour, const std::vector<const CObjectPair*>& pairs,
                    int side) {
        if (!enabled || pairs.empty())
            return;
        line.Format(L"<tr><th colspan=\"2\" style=\"background-color:#ddd; text-align:left; \">%s</th></tr>\r\n",
                    title);
        WriteText(file, line);
        for (const CObjectPair* pair : pairs) {
            line.Format(L"<tr><td style=\"color:%s; text-align:left; \">", colour);
            line += Escaped(SectionName(pair, side));
            line += L"</td></tr>\r\n";
            WriteText(file, line);
        }
    };
    list(m_options.listChangedSections, L"Changed Functions", L"rgb(255,0,0)", changed, 0);
    list(m_options.listLoneSections, L"Left Isolated Functions", L"rgb(0,0,255)", leftOnly, 0);
    list(m_options.listLoneSections, L"Right Isolated Functions", L"rgb(0,0,255)", rightOnly, 1);
    list(m_options.listSameSections, L"Identical Functions", L"rgb(0,0,0)", identical, 0);
    WriteText(file, L"</tbody>\r\n</table></div>\r\n");
}

// Writes the context before the block, all its left lines, all its right lines, then the context
// after it. The block is walked by text lines and not by rows, so gaps leave no trace: 2 left
// lines against 3 right ones give two "-" lines followed by three "+" lines.
void CFileReport::WriteHtmlCombinedHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                        int& lastWrittenRow)
{
    THunkRange range;
    // Besides filling in the range and writing the "@@" line, BeginHunk moves lastWrittenRow on,
    // so the caller must hand the same variable to every hunk in turn. When it returns false there
    // are no rows to write.
    if (!BeginHunk(file, contextRows, pairIndex, blockIndex, lastWrittenRow, range,
                   L"<p class=\"fp\"><span class=\"p1\">", L"\r\n</span></p>"))
        return;
    CString line;

    // The marker follows from the two lengths alone. Equal lengths give a blank and the left text
    // for both sides; 0 on the left and 5 on the right give "+" and the right text; 5 and 3 give
    // "-" and the left text.
    auto contextRow = [&](int row) {
        const int leftLength = RowLength(0, row);
        const int rightLength = RowLength(1, row);
        const bool fromRight = leftLength != rightLength && leftLength == 0;
        const int length = fromRight ? rightLength : leftLength;
        line = L"<p class=\"fp\">";
        line += leftLength == rightLength ? L' ' : fromRight ? L'+' : L'-';
        // The length is 0 only when both sides are empty, and the marker is then a plain blank,
        // which a browser collapses. As p.fp has no margin, the row would take up no height
        // without the break.
        if (length == 0)
            line += L"<br />";
        else
            AppendHtmlEscaped(line, RowChars(fromRight ? 1 : 0, row), length, true, m_options.tabSize);
        line += L"\r\n</p>";
        WriteText(file, line);
    };
    auto blockLines = [&](const CCodeTextBuffer* buffer, int first, int last, LPCWSTR open, wchar_t marker) {
        // A side without lines in the block has -1 for both first and last. The test on first is
        // needed because the loop would otherwise run once, for line -1.
        for (int l = first; first >= 0 && l <= last; ++l) {
            line = open;
            line += marker;
            if (buffer->GetLineLength(l) == 0)
                line += L"<br />";
            else
                AppendHtmlEscaped(line, buffer->GetLineText(l), buffer->GetLineLength(l), true, m_options.tabSize);
            line += L"\r\n</span></p>";
            WriteText(file, line);
        }
    };
    // The rows of the block itself are left out of both context loops. With contextStartRow 7,
    // firstRow 10, lastRow 12 and contextEndRow 15, this loop writes rows 7 to 9 and the one at
    // the end rows 13 to 15.
    for (int r = range.contextStartRow; r < range.firstRow; ++r)
        contextRow(r);
    blockLines(m_pLeft, range.leftFirstLine, range.leftLastLine, L"<p class=\"fp\"><span class=\"p2\">", L'-');
    blockLines(m_pRight, range.rightFirstLine, range.rightLastLine, L"<p class=\"fp\"><span class=\"p3\">", L'+');
    for (int r = range.lastRow + 1; r <= range.contextEndRow; ++r)
        contextRow(r);
}

// Sets the block's lines side by side by their position in the block, not by their display row:
// the first left line stands opposite the first right one, and so on. The output is table rows
// only, for the table that WriteHtmlSideBySideBody keeps open.
void CFileReport::WriteHtmlSideBySideHunk(CTextFile& file, int contextRows, int pairIndex, int blockIndex,
                                          int& lastWrittenRow)
{
    THunkRange range;
    if (!BeginHunk(file, contextRows, pairIndex, blockIndex, lastWrittenRow, range,
                   L"<tr><th colspan=\"2\" style=\"background-color:#ddd;text-align:left; font-weight:normal; \">",
                   L"\r\n</th></tr>"))
        return;
    CString line;

    // Shows each side's own text without a marker, so context lines that differ in ignored ways
    // both stay visible. A gap has length 0 and leaves its cell with only the blank.
    auto contextRow = [&](int row) {
        line = L"<tr><td> ";
        AppendHtmlEscaped(line, RowChars(0, row), RowLength(0, row), true,
                          m_options.tabSize);
        line += L"\r\n</td><td> ";
        AppendHtmlEscaped(line, RowChars(1, row), RowLength(1, row), true,
                          m_options.tabSize);
        line += L"\r\n</td></tr>";
        WriteText(file, line);
    };
    for (int r = range.contextStartRow; r < range.firstRow; ++r)
        contextRow(r);
    // The counts guard the buffer reads: a side with no lines has -1 as its first line, and only a
    // count of 0 keeps the cell code from using it.
    const int leftCount = BlockLineCount(range.leftFirstLine, range.leftLastLine);
    const int rightCount = BlockLineCount(range.rightFirstLine, range.rightLastLine);
    // A side past its lines shows the empty cell opposite the other side's line.
    auto cell = [&](const CCodeTextBuffer* buffer, int firstLine, int count, int k, LPCWSTR open) {
        if (k >= count) {
            line += L"<td class=\"p4\">&nbsp;</td>";
            return;
        }
        line += open;
        AppendHtmlEscaped(line, buffer->GetLineText(firstLine + k), buffer->GetLineLength(firstLine + k), true,
                          m_options.tabSize);
        line += L"\r\n</span></td>";
    };
    // The longer side sets the number of table rows. With 2 left and 3 right lines, k runs from 0
    // to 2, and at k = 2 the left gets the grey filler cell beside the third right line.
    for (int k = 0; k < std::max(leftCount, rightCount); ++k) {
        // The cell code only appends to the shared line, so it has to be reset for each row, and
        // the left cell must be added before the right one.
        line = L"<tr>";
        cell(m_pLeft, range.leftFirstLine, leftCount, k, L"<td class=\"p2\"><span>-");
        cell(m_pRight, range.rightFirstLine, rightCount, k, L"<td class=\"p3\"><span >+");
        line += L"</tr>";
        WriteText(file, line);
    }
    // Writes nothing when contextEndRow equals lastRow, that is, when no context follows the
    // block.
    for (int r = range.lastRow + 1; r <= range.contextEndRow; ++r)
        contextRow(r);
}
