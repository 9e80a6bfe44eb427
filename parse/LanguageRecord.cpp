#include "parse/LanguageRecord.h"

namespace {

bool EqualsAsciiNoCase(const CString& a, const wchar_t* b)
{
    const int n = a.GetLength();
    int i = 0;
    for (; i < n && b[i]; ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'a' && x <= L'z')
            x = static_cast<wchar_t>(x - L'a' + L'A');
        if (y >= L'a' && y <= L'z')
            y = static_cast<wchar_t>(y - L'a' + L'A');
        if (x != y)
            return false;
    }
    return i == n && b[i] == 0;
}

} // namespace

TLanguageRecord::TLanguageRecord(const CString& name_) : name(name_)
{
    SetLanguageIdFromName();
}

void TLanguageRecord::SetLanguageIdFromName()
{
    static const struct {
        const wchar_t* name;
        TLanguageId id;
    } kNames[] = {
        {L"C/C++", LANG_CPP}, {L"C#", LANG_CSHARP},     {L"Java", LANG_JAVA}, {L"CSS", LANG_CSS},
        {L"JAVASCRIPT", LANG_JAVASCRIPT}, {L"PHP", LANG_PHP}, {L"HTML", LANG_HTML},
    };
    languageId = LANG_NONE;
    for (const auto& entry : kNames) {
        if (EqualsAsciiNoCase(name, entry.name)) {
            languageId = entry.id;
            return;
        }
    }
}

bool TLanguageRecord::IsKeyword(std::wstring_view word) const
{
    return keywords.find(word) != keywords.end();
}

int TLanguageRecord::GetKeywordClass(std::wstring_view word) const
{
    auto it = keywords.find(word);
    return it == keywords.end() ? KC_NONE : it->second;
}
