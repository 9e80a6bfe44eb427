#include "parse/LanguageFileReader.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "platform/base/CrtFile.h"

namespace {

bool IsLineBlank(wchar_t ch)
{
    return ch == L' ' || ch == L'\t' || ch == L'\n';
}

wchar_t FirstNonBlank(const std::wstring& line)
{
    for (wchar_t ch : line) {
        if (ch == 0)
            break;
        if (!IsLineBlank(ch))
            return ch;
    }
    return 0;
}

wchar_t LastNonBlank(const std::wstring& line)
{
    std::size_t end = line.find(L'\0');
    if (end == std::wstring::npos)
        end = line.size();
    for (std::size_t i = end; i > 0; --i)
        if (!IsLineBlank(line[i - 1]))
            return line[i - 1];
    return 0;
}

// Closes the file when a read leaves, normally or by an exception.
struct TFileCloser {
    FILE*& file;
    ~TFileCloser()
    {
        if (file) {
            std::fclose(file);
            file = nullptr;
        }
    }
};

} // namespace

TSettingsLineKind ClassifySettingsLine(const std::wstring& line)
{
    switch (FirstNonBlank(line)) {
    case L'.':
        return SETTINGS_LINE_DIRECTIVE;
    case L'*':
        return SETTINGS_LINE_COMMENT;
    case 0:
        return SETTINGS_LINE_BLANK;
    default:
        return SETTINGS_LINE_OTHER;
    }
}

std::wstring TrimQuotes(const std::wstring& word)
{
    const std::size_t first = word.find_first_not_of(L'"');
    if (first == std::wstring::npos)
        return std::wstring();
    const std::size_t last = word.find_last_not_of(L'"');
    return word.substr(first, last - first + 1);
}

int GetDirectiveId(const std::wstring& word)
{
    static const struct {
        const wchar_t* name;
        int id;
    } kDirectives[] = {
        {L".Lan", DIRECTIVE_LAN},
        {L".End", DIRECTIVE_END},
        {L".file_extensions", DIRECTIVE_FILE_EXTENSIONS},
        {L".domain_symbol", DIRECTIVE_DOMAIN_SYMBOL},
        {L".domain_keywords_0", DIRECTIVE_DOMAIN_KEYWORDS_0},
        {L".main_keywords_1", DIRECTIVE_MAIN_KEYWORDS_1},
        {L".main_keywords_2", DIRECTIVE_MAIN_KEYWORDS_2},
        {L".function_syntaxs", DIRECTIVE_FUNCTION_SYNTAXS},
        {L".datatype", DIRECTIVE_DATATYPE},
        {L".all", DIRECTIVE_ALL},
    };
    for (const auto& entry : kDirectives)
        if (word == entry.name)
            return entry.id;
    return DIRECTIVE_UNKNOWN;
}

CString ToUpperCopy(const CString& text)
{
    CString result = text;
    for (wchar_t& ch : result.StdString())
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
    return result;
}

CLanguageFileReader::~CLanguageFileReader()
{
    Close();
    std::free(m_lineBytes);
}

void CLanguageFileReader::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_nLineCount = 0;
    m_extensionMap.clear();
    m_records.clear();
}

// One line of the file, of any length, without its line end. The file is
// single-byte text: each byte is taken as the character of the same code (Latin-1).
// A carriage return before the line end is dropped, so files written with Windows
// line ends read the same.
bool CLanguageFileReader::ReadLine(std::wstring& line)
{
    line.clear();
    if (!m_pFile)
        return false;
    // The C library finds the line end; the bytes are then widened in one pass.
    const ssize_t got = ::getline(&m_lineBytes, &m_lineCapacity, m_pFile);
    if (got <= 0)
        return false;
    std::size_t length = static_cast<std::size_t>(got);
    if (m_lineBytes[length - 1] == '\n')
        --length;
    line.resize(length);
    for (std::size_t i = 0; i < length; ++i)
        line[i] = static_cast<wchar_t>(static_cast<unsigned char>(m_lineBytes[i]));
    while (!line.empty() && line.back() == L'\r')
        line.pop_back();
    return true;
}

CString CLanguageFileReader::ReadFile(const CString& path)
{
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    m_pFile = _wfsopen(path, L"rb", _SH_DENYNO);
    if (!m_pFile)
        return CString(LANGUAGE_SETTINGS_CANNOT_OPEN) + path;
    TFileCloser closer{m_pFile};
    // A folder opens for reading on Linux but holds no lines.
    struct stat info;
    if (fstat(_fileno(m_pFile), &info) == 0 && S_ISDIR(info.st_mode))
        return CString(LANGUAGE_SETTINGS_CANNOT_OPEN) + path;

    CLineScanner scanner;
    std::wstring line;
    while (ReadLine(line)) {
        ++m_nLineCount;
        if (ClassifySettingsLine(line) != SETTINGS_LINE_DIRECTIVE)
            continue;
        scanner.SetText(line);
        if (GetDirectiveId(scanner.NextToken()) != DIRECTIVE_LAN)
            continue;
        TParsedBlock block = ParseLanguage(scanner);
        const TLanguageRecord* record = block.record.get();
        m_records.push_back(std::move(block.record));
        // The extensions point at the record only once it is kept: an aborted block
        // leaves neither the record nor any extension of it behind.
        for (const CString& ext : block.extensions)
            m_extensionMap[ext] = record;
    }
    return CString(LANGUAGE_SETTINGS_SUCCEEDED);
}

CLanguageFileReader::TParsedBlock CLanguageFileReader::ParseLanguage(CLineScanner& scanner)
{
    std::wstring name = TrimQuotes(scanner.NextToken());
    if (name.empty())
        name = L"lan";
    TParsedBlock block;
    block.record = std::make_unique<TLanguageRecord>(CString(name));

    std::wstring line;
    while (ReadLine(line)) {
        ++m_nLineCount;
        if (ClassifySettingsLine(line) != SETTINGS_LINE_DIRECTIVE)
            continue;
        scanner.SetText(line);
        const int id = GetDirectiveId(scanner.NextToken());
        switch (id) {
        case DIRECTIVE_END:
            return block;
        case DIRECTIVE_FILE_EXTENSIONS:
            ReadExtensions(scanner, block);
            break;
        case DIRECTIVE_DOMAIN_SYMBOL:
            ReadDomainSymbols(scanner, *block.record);
            break;
        case DIRECTIVE_DOMAIN_KEYWORDS_0:
        case DIRECTIVE_MAIN_KEYWORDS_1:
        case DIRECTIVE_MAIN_KEYWORDS_2:
        case DIRECTIVE_DATATYPE:
        case DIRECTIVE_ALL:
            ReadKeywords(scanner, *block.record, id);
            break;
        case DIRECTIVE_FUNCTION_SYNTAXS:
            ReadFunctionSyntax(scanner, *block.record);
            break;
        default: // ".Lan" again, or a word in no entry
            throw CLanguageSettingsError();
        }
    }
    // A block the file ends in keeps what it has.
    return block;
}

void CLanguageFileReader::ReadExtensions(CLineScanner& scanner, TParsedBlock& block)
{
    for (;;) {
        const std::wstring word = TrimQuotes(scanner.NextToken());
        if (word.empty() || word[0] == L'*')
            return;
        const CString ext = ToUpperCopy(CString(word));
        block.record->extensionList += L" ";
        block.record->extensionList += ext;
        block.record->extensionList += L" ";
        block.extensions.push_back(ext);
    }
}

void CLanguageFileReader::ReadDomainSymbols(CLineScanner& scanner, TLanguageRecord& record)
{
    record.domainSymbol1 = CString(TrimQuotes(scanner.NextToken()));
    record.domainSymbol2 = CString(TrimQuotes(scanner.NextToken()));
}

namespace {

// The words of a keyword list as the settings file gives it: its tokens stripped of
// their quotes, up to a lone quote, an empty word or one that starts with "*"; words
// that start with "." (the directive itself) are no keywords.
void SplitKeywordList(std::wstring_view list, std::vector<std::wstring>& out)
{
    CLineScanner words;
    words.SetText(std::wstring(list));
    for (;;) {
        const std::wstring raw = words.NextToken();
        if (raw == L"\"")
            return;
        std::wstring word = TrimQuotes(raw);
        if (word.empty() || word[0] == L'*')
            return;
        if (word[0] == L'.')
            continue;
        out.push_back(std::move(word));
    }
}

} // namespace

void CLanguageFileReader::ReadKeywords(CLineScanner& scanner, TLanguageRecord& record, int keywordClass)
{
    // Only the lines are read here: the words are split off and hashed when a parser
    // first looks a word up in this language.
    std::wstring list;
    if (keywordClass != DIRECTIVE_ALL) {
        list = scanner.GetText();
    } else {
        // An ".all" list may span lines: from its opening double quote to the first
        // later line whose last non-blank character is a double quote.
        std::wstring text;
        bool open = false;
        if (scanner.PeekChar(true, true) == L'"') {
            text = scanner.GetText();
            open = true;
        }
        std::wstring line;
        while (ReadLine(line)) {
            ++m_nLineCount;
            if (!open) {
                if (FirstNonBlank(line) != L'"')
                    continue;
                open = true;
            }
            text += L' ';
            text += line;
            if (LastNonBlank(line) == L'"')
                break;
        }
        list = std::move(text);
    }
    // The first class a word gets stays.
    record.keywords.AddListLater(std::move(list), keywordClass, &SplitKeywordList);
}

void CLanguageFileReader::ReadFunctionSyntax(CLineScanner& scanner, TLanguageRecord& record)
{
    std::wstring text;
    scanner.ReadQuoted(text, L'"');
    record.functionSyntax = CString(text);
}
