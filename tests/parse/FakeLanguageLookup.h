// A language lookup for tests: records built in the test or read from a settings
// file, installed for the lifetime of the object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parse/LanguageFileReader.h"
#include "parse/LanguageLookup.h"

class CFakeLanguageLookup : public ILanguageLookup {
public:
    CFakeLanguageLookup() { SetLanguageLookup(this); }
    ~CFakeLanguageLookup() override { SetLanguageLookup(nullptr); }

    // Adds a record for the language with each word in the given class.
    TLanguageRecord& Add(TLanguageId id, std::initializer_list<std::pair<const wchar_t*, int>> words = {})
    {
        auto record = std::make_unique<TLanguageRecord>(CString(L"test"));
        record->languageId = id;
        for (const auto& [word, cls] : words)
            record->keywords.emplace(word, cls);
        m_records.push_back(std::move(record));
        return *m_records.back();
    }

    // Takes the records of a settings file; false when it did not read.
    bool Load(const CString& path)
    {
        return m_reader.ReadFile(path) == LANGUAGE_SETTINGS_SUCCEEDED;
    }

    const TLanguageRecord* FindFileType(TLanguageId id) const override
    {
        for (const auto& record : m_records)
            if (record->languageId == id)
                return record.get();
        for (const auto& record : m_reader.GetRecords())
            if (record->languageId == id)
                return record.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<TLanguageRecord>> m_records;
    CLanguageFileReader m_reader;
};
