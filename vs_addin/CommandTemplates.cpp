/*
 * Stores the command templates in the registry and turns one into the arguments of a launch.
 * Loading falls back value by value to a default built around the main program's path, which is
 * read afresh each time. When that path can't be read either, the target string is left untouched,
 * so callers clear it first if they want empty to mean unavailable. BuildTemplateArguments works
 * on the text alone and needs no registry.
 */
#include "vs_addin/CommandTemplates.h"

#include "platform/base/Registry.h"
#include "platform/base/WinError.h"

namespace {

bool ReadString(HKEY key, LPCWSTR name, int maximum, CString& out)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    // The size is in bytes and need not include a terminator, so one more character is reserved:
    // 10 bytes give a buffer of 6. If the value grows between the two queries, the second one
    // fails.
    std::vector<wchar_t> buffer(size / sizeof(WCHAR) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS)
        return false;
    buffer.back() = L'\0';
    CString text = buffer.data();
    if (text.GetLength() > maximum)
        return false;
    // Set only after all checks, so a failed read leaves out alone. REG_EXPAND_SZ text is taken
    // without expanding its variables.
    out = text;
    return true;
}

bool ReadApp(CString& app)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kMainProgramKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool ok = ReadString(key, L"App", 259, app) && !app.IsEmpty();
    RegCloseKey(key);
    return ok;
}

bool MakeDefault(CString& buffer, LPCWSTR arguments)
{
    CString app;
    if (!ReadApp(app))
        return false;
    // The quotes keep a path with blanks in one token, and let BuildTemplateArguments accept it
    // even without arguments. The longest result is 259 + 3 + 8 = 270 characters, well within the
    // cut.
    buffer = (L"\"" + app + L"\" " + arguments).Left(kTemplateLength);
    return true;
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

} // namespace

bool MakeDefaultTemplates(CString& buffer)
{
    return MakeDefault(buffer, L"/H %1 %2");
}

bool MakeDefaultClipboardTemplate(CString& buffer)
{
    return MakeDefault(buffer, L"/C");
}

bool MakeAllDefaultTemplates(CommandTemplates& t)
{
    if (!MakeDefaultTemplates(t.file) || !MakeDefaultClipboardTemplate(t.clipboard))
        return false;
    t.folder = t.file;
    return true;
}

void LoadTemplates(CommandTemplates& t)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAddInKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        MakeAllDefaultTemplates(t);
        return;
    }
    // A stored empty string counts as read and stays empty; it does not bring the default back.
    if (!ReadString(key, L"FileCompare", kTemplateLength, t.file))
        MakeDefaultTemplates(t.file);
    if (!ReadString(key, L"FolderCompare", kTemplateLength, t.folder))
        MakeDefaultTemplates(t.folder);
    if (!ReadString(key, L"ClipboardCompare", kTemplateLength, t.clipboard))
        MakeDefaultClipboardTemplate(t.clipboard);
    RegCloseKey(key);
}

bool SaveTemplates(const CommandTemplates& t)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kAddInKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    const std::pair<LPCWSTR, const CString*> values[] = {
        {L"FileCompare", &t.file}, {L"FolderCompare", &t.folder}, {L"ClipboardCompare", &t.clipboard}};
    for (const auto& [name, text] : values) {
        // The write stands before && ok, so an earlier failure does not stop the remaining values
        // from being written.
        ok = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text->GetString()),
                            static_cast<DWORD>((text->GetLength() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS &&
             ok;
    }
    RegCloseKey(key);
    return ok;
}

std::vector<CString> BuildTemplateArguments(const CString& text, const CString& first, const CString& second)
{
    std::vector<CString> argv;
    CString current;
    bool inToken = false;
    bool firstTokenQuoted = false;
    int placeholders = 0;
    const int n = text.GetLength();
    int i = 0;
    while (i < n) {
        wchar_t c = text[i];
        if (c == L'"' || c == L'\'') {
            int close = text.Find(c, i + 1);
            if (close < 0)
                return {};
            if (argv.empty())
                firstTokenQuoted = true;
            // A quoted run joins the current token instead of starting one: a"b c"d gives ab cd.
            // Since inToken is set, an empty pair of quotes still yields an empty argument.
            current += text.Mid(i + 1, close - i - 1);
            inToken = true;
            i = close + 1;
            continue;
        }
        if (IsBlank(c)) {
            if (inToken)
                argv.push_back(current);
            current.Empty();
            inToken = false;
            ++i;
            continue;
        }
        if (c == L'%' && placeholders < 2) {
            int j = i + 1;
            while (j < n && text[j] == L' ')
                ++j;
            if (j < n && (text[j] == L'1' || text[j] == L'2')) {
                // The path is appended whole and i moves on in the template only, so blanks,
                // quotes or % in a path are not parsed. With first = x y, the template "/o/d v" /H
                // %1 yields /o/d v, /H and x y.
                current += text[j] == L'1' ? first : second;
                inToken = true;
                ++placeholders;
                i = j + 1;
                continue;
            }
        }
        // A % that is no placeholder, as in %3 or a third %1, lands here as an ordinary character.
        current += c;
        inToken = true;
        ++i;
    }
    if (inToken)
        argv.push_back(current);
    // A bare unquoted program name with nothing after it is not taken as a command.
    if (argv.size() == 1 && !firstTokenQuoted)
        return {};
    if (argv.empty() || argv[0].IsEmpty())
        return {};
    return argv;
}
