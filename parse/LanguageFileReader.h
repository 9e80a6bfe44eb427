// Reads the language settings file: one record per ".Lan" block, and an index from
// upper-case file extension to record.
#pragma once

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "parse/LanguageRecord.h"
#include "parse/LineScanner.h"
#include "platform/base/String.h"

// Where the file lies, relative to the program folder.
inline constexpr const wchar_t* LANGUAGE_SETTINGS_FILE = L"language/setting.txt";

inline constexpr const wchar_t* LANGUAGE_SETTINGS_CANNOT_OPEN = L"Cannot open ";
inline constexpr const wchar_t* LANGUAGE_SETTINGS_SUCCEEDED = L"Parse language setting file succeed!";
inline constexpr const wchar_t* LANGUAGE_SETTINGS_BAD_FILE = L"Bad language setting file";
// What the application shows when a read throws.
inline constexpr const wchar_t* LANGUAGE_SETTINGS_FAILED = L"Failed to parse the language setting file!";

// Thrown by ReadFile for a misplaced or unknown directive inside a language block.
class CLanguageSettingsError : public std::exception {
public:
    CLanguageSettingsError() = default;
    LPCWSTR GetText() const { return LANGUAGE_SETTINGS_BAD_FILE; }
    const char* what() const noexcept override { return "Bad language setting file"; }
};

// The directive ids; a word in no entry is DIRECTIVE_UNKNOWN. The id of a keyword
// list is the keyword class of the words it lists.
enum : int {
    DIRECTIVE_LAN = 0,
    DIRECTIVE_END = 1,
    DIRECTIVE_FILE_EXTENSIONS = 2,
    DIRECTIVE_DOMAIN_SYMBOL = 3,
    DIRECTIVE_DOMAIN_KEYWORDS_0 = 4,
    DIRECTIVE_MAIN_KEYWORDS_1 = 5,
    DIRECTIVE_MAIN_KEYWORDS_2 = 6,
    DIRECTIVE_FUNCTION_SYNTAXS = 8,
    DIRECTIVE_DATATYPE = 9,
    DIRECTIVE_ALL = 10,
    DIRECTIVE_UNKNOWN = 12,
};

// Kinds of line of the settings file, from the first character that is not blank,
// tab or line feed.
enum TSettingsLineKind { SETTINGS_LINE_DIRECTIVE, SETTINGS_LINE_COMMENT, SETTINGS_LINE_BLANK, SETTINGS_LINE_OTHER };
TSettingsLineKind ClassifySettingsLine(const std::wstring& line);

// Removes every leading and every trailing double quote.
std::wstring TrimQuotes(const std::wstring& word);
// The directive id of a word, compared exactly and with case.
int GetDirectiveId(const std::wstring& word);
// A copy with a–z turned into A–Z (the C locale's upper-case mapping).
CString ToUpperCopy(const CString& text);

class CLanguageFileReader {
public:
    CLanguageFileReader() = default;
    ~CLanguageFileReader();
    CLanguageFileReader(const CLanguageFileReader&) = delete;
    CLanguageFileReader& operator=(const CLanguageFileReader&) = delete;

    // Reads the whole file, appends its records and fills the extension index.
    // "Cannot open " + path when the file cannot be opened, else
    // "Parse language setting file succeed!". Throws CLanguageSettingsError for a
    // misplaced or unknown directive inside a block; the records completed before stay.
    CString ReadFile(const CString& path);
    // Closes the file and forgets every record and extension.
    void Close();

    // Upper-case extension (without the dot) to record; the records own themselves.
    const std::map<CString, const TLanguageRecord*>& GetExtensionMap() const { return m_extensionMap; }
    // The records in file order.
    const std::vector<std::unique_ptr<TLanguageRecord>>& GetRecords() const { return m_records; }
    int GetLineCount() const { return m_nLineCount; }

private:
    struct TParsedBlock {
        std::unique_ptr<TLanguageRecord> record;
        std::vector<CString> extensions;
    };

    bool ReadLine(std::wstring& line);
    TParsedBlock ParseLanguage(CLineScanner& scanner);
    void ReadExtensions(CLineScanner& scanner, TParsedBlock& block);
    void ReadDomainSymbols(CLineScanner& scanner, TLanguageRecord& record);
    void ReadKeywords(CLineScanner& scanner, TLanguageRecord& record, int keywordClass);
    void ReadFunctionSyntax(CLineScanner& scanner, TLanguageRecord& record);

    std::map<CString, const TLanguageRecord*> m_extensionMap;
    std::vector<std::unique_ptr<TLanguageRecord>> m_records;
    FILE* m_pFile = nullptr;
    int m_nLineCount = 0;
    // The bytes of the line last read (the C library's line buffer, kept for the next).
    char* m_lineBytes = nullptr;
    std::size_t m_lineCapacity = 0;
};
