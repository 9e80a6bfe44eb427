// The language settings beside the program ("language/setting.txt") and the questions
// the rest of the program asks of them: the file type of an extension, the entry of a
// language id, and the type that two or three inputs share.
//
// A file that is missing or broken is read once: later look-ups use what was read and
// read again only when the file's modification time changes, so a folder compare that
// asks for every pair neither re-reads the file nor repeats its message.
#pragma once

#include <memory>

#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"
#include "platform/base/String.h"

class CLanguageSettings : public ILanguageLookup {
public:
    // The settings file (the program folder followed by LANGUAGE_SETTINGS_FILE).
    explicit CLanguageSettings(const CString& settingsFile);
    ~CLanguageSettings() override;

    // Reads the file again. A message the reader throws is shown unchanged; any other
    // failure shows LANGUAGE_SETTINGS_FAILED. True in every case.
    bool LoadLanguageSettings();
    // Whether a read gave at least one extension.
    bool IsLanguageSettingsLoaded() const;
    // Loads the settings when they were never read, or when the file changed since a
    // read that gave nothing.
    void EnsureLoaded();

    // The entry of the path's extension: the dot-separated parts of the file name from
    // the last one towards the start, each upper-cased, the first that is known.
    bool FindFileTypeByExtension(LPCWSTR path, const TLanguageRecord*& entry);
    // The first entry with the id; null while nothing is loaded (this does not load).
    const TLanguageRecord* FindFileType(TLanguageId languageId) const override;

    // The type the inputs share. False when none has a known type, and when two known
    // types differ ("File type of input files are not consistent", through
    // AppMessageBox); the entry is left alone then.
    bool GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& entry);
    bool GetCommonFileType3(LPCWSTR first, LPCWSTR second, LPCWSTR third, const TLanguageRecord*& entry);

    // How many times the file was read, for tests.
    int ReadCount() const { return m_readCount; }

private:
    bool CommonOf(LPCWSTR const* paths, int count, const TLanguageRecord*& entry);
    long long FileTime() const;

    CString m_file;
    std::unique_ptr<CLanguageFileReader> m_reader;
    long long m_readTime = -2; // modification time at the last read; -2 never read, -1 no file
    int m_readCount = 0;
};

inline constexpr const wchar_t* FILE_TYPES_NOT_CONSISTENT = L"File type of input files are not consistent";
