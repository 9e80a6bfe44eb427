// Named folder filters and the filter in force.
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

namespace {

CString EscapeFilterText(const CString& text)
{
    CString escaped = text;
    escaped.Replace(L"\\", L"\\\\");
    escaped.Replace(L"\"", L"\\\"");
    return escaped;
}

CString UnescapeFilterText(const CString& text)
{
    CString plain = text;
    plain.Replace(L"\\\"", L"\"");
    plain.Replace(L"\\\\", L"\\");
    return plain;
}

} // namespace

// Rebuilds m_FolderFilters from quoted texts taken in pairs, name then patterns: "C++""*.cpp;*.h"
// gives one filter. Characters between quoted texts are ignored, and a name without patterns or an
// unclosed quote at the end adds nothing.
void CAppSettings::ParseFolderFilterList()
{
    m_FolderFilters.DeleteAll();
    const CString& text = FolderFilter;
    CString pendingName;
    bool namePending = false;
    // Index of the opening quote, or -1 while outside a quoted text.
    int open = -1;
    for (int i = 0; i < text.GetLength(); ++i) {
        wchar_t ch = text[i];
        if (ch == L'\\') {
            ++i; // the escaped character, whatever it is
            continue;
        }
        if (ch != L'"')
            continue;
        if (open < 0) {
            open = i;
            continue;
        }
        CString token = UnescapeFilterText(text.Mid(open + 1, i - open - 1));
        open = -1;
        // An empty text cannot be a name and is passed over, but as patterns it is accepted.
        if (!namePending) {
            if (!token.IsEmpty()) {
                pendingName = token;
                namePending = true;
            }
        } else {
            auto* filter = new TFolderFilter;
            filter->Set(pendingName, token);
            m_FolderFilters.AddTail(filter);
            namePending = false;
        }
    }
}

// Writes the form ParseFolderFilterList reads. AddFolderFilter changes only the list, so the
// FolderFilter text is out of date until this runs, as it does when GetOption reads that option.
void CAppSettings::FormatFolderFilterList()
{
    FolderFilter.Empty();
    for (POSITION pos = m_FolderFilters.GetHeadPosition(); pos;) {
        const TFolderFilter* filter = m_FolderFilters.GetNext(pos);
        FolderFilter += L"\"" + EscapeFilterText(filter->name) + L"\"\"" + EscapeFilterText(filter->patterns) + L"\"";
    }
}

void CAppSettings::ClearFolderFilters()
{
    FolderFilter.Empty();
    m_FolderFilters.DeleteAll();
}

void CAppSettings::AddFolderFilter(LPCWSTR name, LPCWSTR patterns)
{
    // An empty name would be written as an empty quoted text, which the parser skips, and its
    // patterns would then be taken for a name.
    if (!name || !*name)
        return;
    auto* filter = new TFolderFilter;
    filter->Set(name, patterns);
    m_FolderFilters.AddTail(filter);
}

// Must run again after CurrentFolderFilter changes, because MatchFolderFilter looks only at
// m_FilterPatterns. "+*.cpp; -*.obj" gives the pattern *.cpp and the exclude pattern *.obj.
void CAppSettings::SplitCurrentFolderFilter()
{
    m_FilterPatterns.DeleteAll();
    const CString& text = CurrentFolderFilter;
    int start = 0;
    while (start < text.GetLength()) {
        int semi = text.Find(L';', start);
        CString token = semi < 0 ? text.Mid(start) : text.Mid(start, semi - start);
        start = semi < 0 ? text.GetLength() : semi + 1;
        token.Trim();
        // Drops empty parts and a lone sign, and with them any other single character, such as
        // "*".
        if (token.GetLength() < 2)
            continue;
        auto* pattern = new TFilterPattern;
        if (token[0] == L'+') {
            token.Delete(0);
        } else if (token[0] == L'-') {
            token.Delete(0);
            pattern->include = 0;
        }
        // Names are matched lower-cased; the patterns are lower-cased once here rather
        // than for every name of a folder scan.
        token.MakeLower();
        pattern->pattern = token;
        m_FilterPatterns.AddTail(pattern);
    }
}

// Order matters: with "-test*;+*.cpp" the name Test1.cpp is refused, with the two swapped it is
// admitted. An empty pattern list admits every name.
bool CAppSettings::MatchFolderFilter(LPCWSTR name) const
{
    CString lowered(name ? name : L"");
    lowered.MakeLower();
    // The first pattern that matches decides. When none does, a list ending in an
    // include pattern admits only what it names, one ending in an exclude pattern
    // admits everything else.
    bool passes = true;
    for (POSITION pos = m_FilterPatterns.GetHeadPosition(); pos;) {
        const TFilterPattern* pattern = m_FilterPatterns.GetNext(pos);
        const bool matches = MatchWildcard(lowered, pattern->pattern);
        if (pattern->include) {
            if (matches)
                return true;
            passes = false;
        } else {
            if (matches)
                return false;
            passes = true;
        }
    }
    return passes;
}
