/*
 * Finds the language record for a path by its extensions, reading the settings file on demand.
 * Searches by path load it first, while the search by language id uses only what is already there.
 * Once the extension map has entries, EnsureLoaded leaves the file alone, even if it changes.
 * Results are raw pointers that keep no record alive, and LoadLanguageSettings replaces the reader
 * they came from.
 */
#include "app/LanguageSettings.h"

#include <sys/stat.h>

#include "platform/base/Paths.h"
#include "settings/AppServices.h"
#include "settings/FileHelpers.h"

CLanguageSettings::CLanguageSettings(const CString& settingsFile) : m_file(settingsFile) {}

CLanguageSettings::~CLanguageSettings() = default;

long long CLanguageSettings::FileTime() const
{
    struct stat st {};
    if (::stat(dyvex::PathToNative(m_file).c_str(), &st) != 0)
        return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool CLanguageSettings::LoadLanguageSettings()
{
    m_reader = std::make_unique<CLanguageFileReader>();
    // Taken before the read and kept even if the read fails, so EnsureLoaded does not repeat the
    // attempt, and its message box, until the file's time changes.
    m_readTime = FileTime();
    ++m_readCount;
    try {
        // The status text (also "Cannot open " for a missing file) is not shown.
        m_reader->ReadFile(m_file);
    } catch (const CLanguageSettingsError& error) {
        dyvex::AppMessageBox(error.GetText(), MB_OK);
    } catch (...) {
        dyvex::AppMessageBox(LANGUAGE_SETTINGS_FAILED, MB_OK);
    }
    return true;
}

bool CLanguageSettings::IsLanguageSettingsLoaded() const
{
    return m_reader && !m_reader->GetExtensionMap().empty();
}

void CLanguageSettings::EnsureLoaded()
{
    if (IsLanguageSettingsLoaded())
        return;
    // FileTime gives -1 for a missing file, so -2 stays distinct and lets the load run. After a
    // failed try on a missing file, both sides are -1 until the file appears.
    if (m_readTime != -2 && FileTime() == m_readTime)
        return;
    LoadLanguageSettings();
}

bool CLanguageSettings::FindFileTypeByExtension(LPCWSTR path, const TLanguageRecord*& entry)
{
    if (path == nullptr || *path == 0)
        return false;
    EnsureLoaded();
    if (!m_reader)
        return false;
    // Only the file name: a dot in a folder's name says nothing about the file's type.
    LPCWSTR namePart = GetFileNamePart(path);
    CString name = namePart ? namePart : path;
    const auto& map = m_reader->GetExtensionMap();
    int end = name.GetLength();
    // Tries the extensions from right to left, in upper case: "a.tar.gz" looks up GZ, then TAR,
    // and stops because "a" holds no dot. A dot at position 0 ends the search after its own part.
    for (int dot = name.ReverseFind(L'.'); dot >= 0;) {
        CString part = ToUpperCopy(name.Mid(dot + 1, end - dot - 1));
        auto found = map.find(part);
        if (found != map.end()) {
            entry = found->second;
            return true;
        }
        end = dot;
        dot = dot == 0 ? -1 : name.Left(dot).ReverseFind(L'.');
    }
    return false;
}

const TLanguageRecord* CLanguageSettings::FindFileType(TLanguageId languageId) const
{
    if (!IsLanguageSettingsLoaded())
        return nullptr;
    for (const auto& record : m_reader->GetRecords()) {
        if (record->languageId == languageId)
            return record.get();
    }
    return nullptr;
}

bool CLanguageSettings::CommonOf(LPCWSTR const* paths, int count, const TLanguageRecord*& entry)
{
    const TLanguageRecord* common = nullptr;
    for (int i = 0; i < count; ++i) {
        const TLanguageRecord* type = nullptr;
        // A path without a known type has no say, so one recognised path is enough to decide the
        // common type. Two paths agree only when they lead to the same record object.
        if (!FindFileTypeByExtension(paths[i], type) || type == nullptr)
            continue;
        if (common == nullptr) {
            common = type;
        } else if (common != type) {
            dyvex::AppMessageBox(FILE_TYPES_NOT_CONSISTENT, MB_OK);
            return false;
        }
    }
    if (common == nullptr)
        return false;
    entry = common;
    return true;
}

bool CLanguageSettings::GetCommonFileType(LPCWSTR left, LPCWSTR right, const TLanguageRecord*& entry)
{
    LPCWSTR paths[] = {left, right};
    return CommonOf(paths, 2, entry);
}

bool CLanguageSettings::GetCommonFileType3(LPCWSTR first, LPCWSTR second, LPCWSTR third,
                                           const TLanguageRecord*& entry)
{
    LPCWSTR paths[] = {first, second, third};
    return CommonOf(paths, 3, entry);
}
