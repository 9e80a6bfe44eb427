#include "parse/CodeParser.h"

#include <algorithm>

#include "parse/CodeDomain.h"
#include "parse/CppParser.h"
#include "settings/AppSettings.h"
#include "settings/IgnoreFlags.h"

namespace {

constexpr int MIN_LEX_BUFFER = 4096;

bool OpensBlock(const TConditionalRecord* record)
{
    return record && (record->kind == CK_IFDEF || record->kind == CK_IF || record->kind == CK_IFNDEF);
}

bool IsBefore(CPoint position, CPoint limit)
{
    return position.y < limit.y || (position.y == limit.y && position.x < limit.x);
}

} // namespace

TCodeParseOptions TCodeParseOptions::FromSettings()
{
    TCodeParseOptions options;
    if (const CAppSettings* settings = GetAppSettings()) {
        options.extractSections = settings->GeneralExtractSection != 0;
        options.matchingBraces = settings->GeneralMatchingQuote != 0;
        options.includeComments = settings->GeneralIsIncFuncComment != 0;
        options.includeBlankLines = settings->GeneralIsIncFuncEmptyLine != 0;
        options.markCommentLines = (static_cast<TIgnoreFlags>(settings->GIO) & IGNORE_COMMENTS) != 0;
    }
    return options;
}

CCodeParser::CCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines, int firstLine, int lastLine,
                         const TCodeParseOptions& options)
    : m_pRecord(record), m_lines(lines), m_firstLine(std::max(firstLine, 0)),
      m_lastLine(std::min(lastLine, static_cast<int>(lines.size()) - 1)), m_options(options)
{
}

CCodeParser::~CCodeParser()
{
    for (CCodeObject* section : m_sections)
        delete section;
}

bool CCodeParser::Parse(TCodeObjectVector& children, TLexLineState initialState)
{
    for (CCodeObject* object : children)
        delete object;
    children.clear();
    if (m_pRecord) {
        TBraceList braces;
        if (ScanLines(braces, initialState) && BuildSections(braces) && DropBrokenSections() &&
            !m_sections.empty()) {
            children.assign(m_sections.begin(), m_sections.end());
            m_sections.clear();
            return true;
        }
    }
    for (CCodeObject* section : m_sections)
        delete section;
    m_sections.clear();
    AddWholeRangeObject(children);
    return true;
}

bool CCodeParser::ScanLines(TBraceList& braces, TLexLineState initialState)
{
    if (GetLineCount() <= 0)
        return false;
    TLexLineState state = initialState;
    std::vector<TConditionalRecord*> stack;
    TTokenList tokens;
    TTokenList rawTokens;
    for (int i = m_firstLine; i <= m_lastLine; ++i) {
        CLineInfo& info = Line(i);
        // What an earlier parse wrote must not outlive a change of the line: a line
        // that was a comment or held a brace is read afresh.
        info.m_nLineMark = LINE_MARK_NONE;
        info.m_nMatchingBraceLine = -1;
        LPCWSTR text = info.GetText();
        if (!MayHoldStructure(state, text, info.GetLength())) {
            info.m_nEndState = state;
            continue;
        }
        const TLexLineState before = state;
        tokens.clear();
        rawTokens.clear();
        const int bufferLength = std::max(info.GetLength() + 1, MIN_LEX_BUFFER);
        TokenizeLine(state, text, i, tokens, m_options.markCommentLines ? &rawTokens : nullptr, bufferLength);
        info.m_nEndState = state;
        if (m_options.markCommentLines)
            MarkCommentLine(i, before, state, rawTokens);
        std::unique_ptr<TConditionalRecord> record;
        if (ReadConditional(state, i, tokens, record) && record) {
            switch (record->kind) {
            case CK_ELSE:
                if (!stack.empty())
                    record->text += stack.back()->text;
                stack.push_back(record.get());
                m_conditionals.push_back(std::move(record));
                break;
            case CK_ENDIF:
                record.reset();
                while (!stack.empty()) {
                    const bool opener = OpensBlock(stack.back());
                    stack.pop_back();
                    if (opener)
                        break;
                }
                break;
            default:
                stack.push_back(record.get());
                m_conditionals.push_back(std::move(record));
                break;
            }
        } else if (!tokens.empty()) {
            RecordBraces(state, i, tokens, braces, stack.empty() ? nullptr : stack.back());
        }
    }
    return true;
}

void CCodeParser::MarkCommentLine(int line, TLexLineState before, TLexLineState after, const TTokenList& tokens)
{
    const bool startsInComment = before == LS_LINE_COMMENT || before == LS_BLOCK_COMMENT;
    bool comment = false;
    if (startsInComment) {
        if (after != LS_NORMAL)
            comment = true;
        else if (tokens.size() == 1 && before == LS_LINE_COMMENT && tokens[0].type == TT_LINE_COMMENT)
            comment = true;
        else if (tokens.size() == 1 && before == LS_BLOCK_COMMENT && tokens[0].type == TT_COMMENT_CLOSE)
            comment = true;
    } else if (after == LS_LINE_COMMENT || after == LS_BLOCK_COMMENT) {
        // Read from the end: the comment opener (for a line comment, the continuation
        // and the comment before it), and before that only blanks.
        const TTokenType opener = after == LS_LINE_COMMENT ? TT_CONTINUATION : TT_COMMENT_OPEN;
        int i = static_cast<int>(tokens.size()) - 1;
        while (i >= 0 && tokens[static_cast<std::size_t>(i)].type != opener)
            --i;
        if (i >= 0) {
            if (after == LS_LINE_COMMENT) {
                --i;
                if (i < 0 || tokens[static_cast<std::size_t>(i)].type != TT_LINE_COMMENT)
                    i = -2;
            }
            if (i >= 0) {
                comment = true;
                for (int j = i - 1; j >= 0; --j)
                    if (tokens[static_cast<std::size_t>(j)].type != TT_BLANK) {
                        comment = false;
                        break;
                    }
            }
        }
    }
    if (comment)
        SetLineMark(line, LINE_MARK_COMMENT);
}

bool CCodeParser::BuildSections(TBraceList& braces)
{
    PairBraces(braces);
    return NestSections() && FinishSections();
}

void CCodeParser::PairBraces(TBraceList& braces)
{
    std::vector<TBraceRecord> closings;
    while (!braces.empty()) {
        const TBraceRecord brace = braces.back();
        if (!brace.IsOpening()) {
            closings.push_back(brace);
            braces.pop_back();
            continue;
        }
        if (closings.empty()) {
            // An opening brace that nothing closes: the section after it starts there.
            if (!m_sections.empty())
                ExtendSectionToBrace(m_sections.front(), brace);
            braces.pop_back();
            continue;
        }
        const TBraceRecord& closing = closings.back();
        if (brace.conditional != closing.conditional) {
            // Braces of an "#else" or "#elif" branch would pair across the block's
            // boundary: they are left out.
            bool dropped = false;
            while (!braces.empty() && braces.back().conditional && !OpensBlock(braces.back().conditional)) {
                braces.pop_back();
                dropped = true;
            }
            if (dropped)
                continue;
        }
        AddSection(brace, closing, static_cast<int>(closings.size()) - 1);
        closings.pop_back();
        braces.pop_back();
    }
    // Closing braces that nothing opened: the sections before each are one level
    // less deep than counted.
    std::size_t index = 0;
    while (index < m_sections.size() && !closings.empty()) {
        CCodeObject* section = m_sections[index];
        const TBraceRecord& unmatched = closings.back();
        const CPoint end = section->GetEndPosition(true);
        if (end.y < unmatched.line || (end.y == unmatched.line && end.x <= unmatched.brace.start)) {
            section->SetDepth(section->GetDepth() - static_cast<int>(closings.size()));
            ++index;
        } else {
            closings.pop_back();
        }
    }
}

void CCodeParser::AddSection(const TBraceRecord& opening, const TBraceRecord& closing, int depth)
{
    if (opening.SameAs(closing))
        return;
    if (m_options.matchingBraces) {
        if (IsLineInBuffer(opening.line))
            Line(opening.line).m_nMatchingBraceLine = closing.line;
        if (IsLineInBuffer(closing.line))
            Line(closing.line).m_nMatchingBraceLine = opening.line;
    }
    m_sections.push_front(new CCodeDomain(CPoint(opening.brace.start, opening.line),
                                          CPoint(closing.brace.end, closing.line), depth, GetLanguageId()));
}

void CCodeParser::ExtendSectionToBrace(CCodeObject* section, const TBraceRecord& brace)
{
    const CPoint position(brace.brace.start, brace.line);
    section->SetStartPosition(position, false);
    section->SetStartPosition(position, true);
}

bool CCodeParser::NestSections()
{
    if (m_sections.empty())
        return false;
    const int count = static_cast<int>(m_sections.size());
    std::vector<CCodeObject*> lastAtDepth(static_cast<std::size_t>(count), nullptr);
    std::deque<CCodeObject*> topLevel;
    // Blocks inside a block that was taken into the one before it, which go with it.
    CPoint droppedUntil(-1, -1);
    for (CCodeObject* section : m_sections) {
        const int depth = section->GetDepth();
        if (depth < 0 || depth >= count || IsBefore(section->GetStartPosition(true), droppedUntil)) {
            delete section;
            continue;
        }
        CCodeObject* last = lastAtDepth[static_cast<std::size_t>(depth)];
        if (last && last->GetEndPosition(true).y == section->GetStartPosition(true).y) {
            // A block opened on the line that closes the block before it: an else or
            // catch block, the table of "} items[] = {", a constructor body after a
            // braced member initialiser. One line cannot start a second section, so
            // the first takes the second's lines: a line belongs to one section only.
            const CPoint end = section->GetEndPosition(true);
            last->SetEndPosition(end, true);
            last->SetEndPosition(end, false);
            // What the second block holds would come after the first block's own
            // children, inside it: the rows of a table, the statements of an else
            // branch, nothing a compare pairs, so they go; script functions stay, as
            // a callback's nested functions do.
            if (GetLanguageId() != LANG_JAVASCRIPT)
                droppedUntil = end;
            delete section;
            continue;
        }
        if (depth == 0) {
            lastAtDepth[0] = section;
            topLevel.push_back(section);
            continue;
        }
        CCodeObject* parent = lastAtDepth[static_cast<std::size_t>(depth - 1)];
        if (!parent) {
            delete section;
            continue;
        }
        parent->AddChild(section);
        lastAtDepth[static_cast<std::size_t>(depth)] = section;
    }
    m_sections.swap(topLevel);
    return true;
}

bool CCodeParser::DropBrokenSections()
{
    if (m_sections.empty())
        return false;
    const int lineCount = static_cast<int>(m_lines.size());
    // A line cut at the length limit continues on the next line, so a section ending
    // there is broken; the last line of a file that has no final line end is not.
    const auto isCut = [&](int line) {
        return line >= 0 && line < lineCount - 1 && (m_lines[static_cast<std::size_t>(line)].m_dwFlags & kLineNoLineEnd);
    };
    std::deque<CCodeObject*> kept;
    // An unnamed block goes, and the sections it holds take its place (the functions
    // of an extern "C" block or of a script's wrapping function).
    std::deque<CCodeObject*> pending;
    pending.swap(m_sections);
    while (!pending.empty()) {
        CCodeObject* section = pending.front();
        pending.pop_front();
        const int startLine = section->GetStartPosition(true).y;
        const bool broken = startLine >= 0 && startLine < lineCount &&
                            (isCut(startLine) || isCut(section->GetEndPosition(true).y));
        if (broken) {
            delete section;
            continue;
        }
        if (section->GetKind() == COK_UNNAMED_SECTION && section->GetName().IsEmpty()) {
            const TCodeObjectVector inner = section->GetChildren();
            section->ClearChildren(false);
            for (auto child = inner.rbegin(); child != inner.rend(); ++child) {
                (*child)->SetParent(nullptr);
                (*child)->SetDepth(0);
                pending.push_front(*child);
            }
            delete section;
            continue;
        }
        kept.push_back(section);
    }
    m_sections.swap(kept);
    return true;
}

CString CCodeParser::MakeWholeRangeName() const
{
    CString name = WHOLE_RANGE_NAME_PREFIX;
    name += CString(std::to_wstring(m_firstLine));
    return name;
}

bool CCodeParser::AddWholeRangeObject(TCodeObjectVector& children)
{
    if (GetLineCount() <= 0)
        return false;
    auto* object = new CCodeObject(COK_LINE_RANGE, CPoint(0, m_firstLine), CPoint(0, m_lastLine), 0);
    object->SetName(MakeWholeRangeName());
    children.push_back(object);
    return true;
}

std::unique_ptr<CCodeParser> CreateCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines,
                                              int firstLine, int lastLine, const TCodeParseOptions& options)
{
    if (record && options.extractSections) {
        switch (record->languageId) {
        case LANG_CPP:
            return std::make_unique<CCppParser>(record, lines, firstLine, lastLine, options);
        case LANG_CSHARP:
            return std::make_unique<CCSharpParser>(record, lines, firstLine, lastLine, options);
        case LANG_JAVA:
            return std::make_unique<CJavaParser>(record, lines, firstLine, lastLine, options);
        case LANG_JAVASCRIPT:
            return std::make_unique<CJsParser>(record, lines, firstLine, lastLine, options);
        case LANG_CSS:
            return std::make_unique<CCssParser>(record, lines, firstLine, lastLine, options);
        default:
            break;
        }
    }
    return std::make_unique<CCodeParser>(record, lines, firstLine, lastLine, options);
}

std::unique_ptr<CCodeParser> CreateCodeParser(const TLanguageRecord* record, std::vector<CLineInfo>& lines,
                                              int firstLine, int lastLine)
{
    return CreateCodeParser(record, lines, firstLine, lastLine, TCodeParseOptions::FromSettings());
}
