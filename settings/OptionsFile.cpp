// The options file: reading, parsing and writing "Dyvex_2_0.ini", and the style import
// from "Styles.ini".
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/TempFiles.h"
#include "platform/base/Utf16.h"
#include "platform/base/WideCrt.h"
#include "platform/base/WinError.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "text/TextFile.h"

namespace {

constexpr std::uint64_t kMaxSettingsFileBytes = 16u << 20;
constexpr std::uint64_t kReadBlockBytes = 1u << 20;

enum TSection { SECTION_NONE, SECTION_SKIPPED, SECTION_GENERAL, SECTION_HISTORY, SECTION_STYLES, SECTION_SHORTCUT,
                SECTION_REGEX, SECTION_SERVICES };

constexpr wchar_t kServicesSection[] = L"Services";
constexpr wchar_t kUpdateAddressKey[] = L"UpdateAddress";
constexpr wchar_t kFeedbackServerKey[] = L"FeedbackServer";
constexpr wchar_t kFeedbackPortKey[] = L"FeedbackPort";

void SplitKeyValue(const CString& line, CString& key, CString& value)
{
    int eq = line.Find(L'=');
    if (eq < 0) {
        key = line;
        value.Empty();
    } else {
        key = line.Left(eq);
        value = line.Mid(eq + 1);
    }
    key.Trim();
    value.Trim();
}

// A history path is written bare, as it always was, unless it holds a comma or starts
// with a double quote: then it is quoted, with each double quote doubled. Lines written
// before read unchanged, since no stored path starts with a double quote.
CString QuoteHistoryPath(const CString& path)
{
    if (path.Find(L',') < 0 && (path.IsEmpty() || path[0] != L'"'))
        return path;
    CString quoted = path;
    quoted.Replace(L"\"", L"\"\"");
    return L"\"" + quoted + L"\"";
}

// The fields of a history line, quoted fields unquoted. quotedAny tells whether the
// line used quoting at all.
std::vector<CString> SplitHistoryFields(const CString& line, bool& quotedAny)
{
    std::vector<CString> fields;
    quotedAny = false;
    int i = 0, n = line.GetLength();
    while (true) {
        CString field;
        if (i < n && line[i] == L'"') {
            quotedAny = true;
            ++i;
            while (i < n) {
                if (line[i] == L'"') {
                    if (i + 1 < n && line[i + 1] == L'"') {
                        field += L'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the next comma belongs to the field.
            while (i < n && line[i] != L',')
                field += line[i++];
        } else {
            while (i < n && line[i] != L',')
                field += line[i++];
        }
        fields.push_back(field);
        if (i >= n)
            break;
        ++i; // the comma
    }
    return fields;
}

bool PathExists(const CString& path)
{
    return GetPathType(path) != 0;
}

CString JoinFields(const std::vector<CString>& fields, std::size_t from, std::size_t to)
{
    CString text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            text += L',';
        text += fields[i];
    }
    return text;
}

// A line of an older file whose paths held commas has too many fields. The kind comes
// first and the time, which has no comma, last; the paths are the way of joining the
// fields between them in which every path exists.
bool RejoinHistoryPaths(const std::vector<CString>& fields, std::size_t pathCount, std::vector<CString>& paths)
{
    std::size_t middle = fields.size() - 2; // without kind and time
    if (middle <= pathCount || pathCount < 2 || pathCount > 3)
        return false;
    // Each way of joining costs a look at the disk, and their number grows with the
    // square of the commas: a line with more commas than real paths hold is taken
    // field by field.
    constexpr std::size_t kMostExtraCommas = 8;
    if (middle - pathCount > kMostExtraCommas)
        return false;
    for (std::size_t a = 1; a < middle; ++a) {
        if (pathCount == 2) {
            CString p1 = JoinFields(fields, 1, 1 + a), p2 = JoinFields(fields, 1 + a, 1 + middle);
            if (PathExists(p1) && PathExists(p2)) {
                paths = {p1, p2};
                return true;
            }
            continue;
        }
        for (std::size_t b = a + 1; b < middle; ++b) {
            CString p1 = JoinFields(fields, 1, 1 + a), p2 = JoinFields(fields, 1 + a, 1 + b),
                    p3 = JoinFields(fields, 1 + b, 1 + middle);
            if (PathExists(p1) && PathExists(p2) && PathExists(p3)) {
                paths = {p1, p2, p3};
                return true;
            }
        }
    }
    return false;
}

// Kind-4 values are written on one line: a line break would end the value and start a
// line of its own.
CString OneLine(const CString& value)
{
    CString text = value;
    text.Replace(L'\r', L' ');
    text.Replace(L'\n', L' ');
    return text;
}

} // namespace

bool CAppSettings::ReadTextFile(const CString& path, CString& text) const
{
    text.Empty();
    CTextFile file;
    if (path.IsEmpty() || !file.Open(path, kTextFileRead))
        return false;
    // The reader converts whatever encoding the file has; a settings file is small, so
    // reading stops at a limit and a huge or endless file cannot exhaust memory.
    const std::uint64_t size = std::min<std::uint64_t>(file.GetFileSize(), kMaxSettingsFileBytes);
    std::wstring& out = text.StdString();
    std::uint64_t read = 0;
    while (read < size) {
        const UINT want = static_cast<UINT>(std::min<std::uint64_t>(size - read, kReadBlockBytes));
        const wchar_t* block = nullptr;
        const int count = file.ReadBlock(&block, want);
        if (count <= 0)
            break;
        out.append(block, static_cast<std::size_t>(count));
        read = file.GetPosition();
    }
    file.Close();
    return !text.IsEmpty();
}

BOOL CAppSettings::Load()
{
    if (m_strSettingsFile.IsEmpty())
        return FALSE;
    CString text;
    if (!ReadTextFile(m_strSettingsFile, text))
        return FALSE;
    ParseText(text, FALSE);
    ChooseCurrentStyle();
    return TRUE;
}

void CAppSettings::ChooseCurrentStyle()
{
    m_pCurrentStyle = nullptr;
    if (!GeneralDefaultStyle.IsEmpty()) {
        POSITION pos = m_StyleList.FindIf(
            [&](CVxStyleItem* s) { return s->m_strName.CompareNoCase(GeneralDefaultStyle) == 0; });
        if (pos)
            m_pCurrentStyle = m_StyleList.GetAt(pos);
    }
    if (!m_pCurrentStyle && !m_StyleList.IsEmpty()) {
        m_pCurrentStyle = m_StyleList.GetHead();
        GeneralDefaultStyle = m_pCurrentStyle->m_strName;
    }
}

void CAppSettings::ParseHistoryLine(const CString& line)
{
    bool quoted = false;
    std::vector<CString> fields = SplitHistoryFields(line, quoted);
    auto* item = new THistoryItem;
    item->kind = _wtoi(fields[0]);
    std::size_t pathCount = item->kind == THistoryItem::ThreeWay ? 3 : 2;
    std::vector<CString> paths;
    if (!quoted && fields.size() > pathCount + 2 && RejoinHistoryPaths(fields, pathCount, paths)) {
        item->firstPath = paths[0];
        item->secondPath = paths[1];
        if (pathCount == 3)
            item->thirdPath = paths[2];
        item->time = fields.back();
    } else {
        auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : CString(); };
        item->firstPath = field(1);
        item->secondPath = field(2);
        if (pathCount == 3)
            item->thirdPath = field(3);
        // The time runs to the end of the line.
        item->time = fields.size() > pathCount + 1 ? JoinFields(fields, pathCount + 1, fields.size()) : CString();
    }
    if (item->firstPath.IsEmpty() || item->secondPath.IsEmpty()) {
        delete item;
        return;
    }
    m_HistoryList.AddTail(item);
}

void CAppSettings::ParseText(const CString& text, BOOL importing)
{
    TSection section = SECTION_NONE;
    CVxStyleItem* style = nullptr;
    CVxColorItem* group = nullptr;
    CVxColorEntity* color = nullptr;
    CVxFontItem* font = nullptr;

    int start = 0;
    const int length = text.GetLength();
    while (start <= length) {
        int lf = text.Find(L'\n', start);
        CString line = lf < 0 ? text.Mid(start) : text.Mid(start, lf - start);
        start = lf < 0 ? length + 1 : lf + 1;
        line.Trim();
        if (line.IsEmpty())
            continue;

        if (line[0] == L'[' && line[line.GetLength() - 1] == L']' && line.GetLength() >= 2) {
            CString name = line.Mid(1, line.GetLength() - 2);
            name.Trim();
            if (name.CompareNoCase(L"General") == 0)
                section = SECTION_GENERAL;
            else if (name.CompareNoCase(L"History File") == 0)
                section = SECTION_HISTORY;
            else if (name.CompareNoCase(L"Styles") == 0)
                section = SECTION_STYLES;
            else if (name.CompareNoCase(L"Short Cut") == 0)
                section = SECTION_SHORTCUT;
            else if (name.CompareNoCase(L"RegEx") == 0)
                section = SECTION_REGEX;
            else if (name.CompareNoCase(kServicesSection) == 0)
                section = SECTION_SERVICES;
            else
                section = SECTION_SKIPPED;
            // An import brings styles and nothing else: the options, keys and
            // expressions of the file beside the program must not replace the user's.
            if (importing && section != SECTION_STYLES)
                section = SECTION_SKIPPED;
            if (section == SECTION_SHORTCUT)
                m_ShortcutManager.m_bLoadedFromFile = 1;
            continue;
        }

        CString key, value;
        std::wstring lowerKey;
        switch (section) {
        case SECTION_NONE:
        case SECTION_SKIPPED:
            break;

        case SECTION_GENERAL:
            SplitKeyValue(line, key, value);
            if (const TOptionRecord* row = FindOptionRecordByKey(key)) {
                if (row->kind == OPTION_STRING) {
                    SetOptionFromText(row->kind, row->id, value);
                } else {
                    const std::int32_t number = LimitOptionValue(row->id, _wtoi(value));
                    SetOption(row->kind, row->id, &number);
                }
            }
            break;

        case SECTION_SERVICES:
            SplitKeyValue(line, key, value);
            if (key.CompareNoCase(kUpdateAddressKey) == 0) {
                m_Services.updateAddress = value;
            } else if (key.CompareNoCase(kFeedbackServerKey) == 0) {
                m_Services.feedbackServer = value;
            } else if (key.CompareNoCase(kFeedbackPortKey) == 0) {
                const int port = _wtoi(value);
                // A port out of range keeps the mail port rather than a number no
                // connection can use.
                m_Services.feedbackPort = port > 0 && port <= 65535 ? port : 25;
            }
            break;

        case SECTION_HISTORY:
            if (static_cast<DWORD>(m_HistoryList.GetCount()) >= GeneralAmountHistory)
                break;
            ParseHistoryLine(line);
            break;

        case SECTION_STYLES:
            SplitKeyValue(line, key, value);
            lowerKey = OptionKeyLowerCase(key);
            if (lowerKey == L"stylename") {
                if (value.CompareNoCase(L"Default") == 0) {
                    style = m_StyleList.IsEmpty() ? nullptr : m_StyleList.GetHead();
                } else {
                    POSITION same = m_StyleList.FindIf(
                        [&](CVxStyleItem* s) { return s->m_strInternalName.CompareNoCase(value) == 0; });
                    if (same) {
                        // A name given twice names one style.
                        style = m_StyleList.GetAt(same);
                    } else if (!m_StyleList.IsEmpty()) {
                        style = new CVxStyleItem;
                        style->Copy(*m_StyleList.GetHead());
                        style->m_strName = value;
                        style->m_strInternalName = value;
                        m_StyleList.AddTail(style);
                    } else {
                        style = nullptr;
                    }
                }
                group = nullptr;
                color = nullptr;
                font = nullptr;
            } else if (lowerKey == L"coloritemname") {
                if (style) {
                    if (CVxColorItem* found = style->FindGroupByInternalName(value)) {
                        group = found;
                        color = nullptr;
                        font = nullptr;
                    }
                }
            } else if (lowerKey == L"name") {
                if (font)
                    font->m_strName = value;
                else if (color)
                    color->m_strName = value;
                else if (group)
                    group->m_strName = value;
                else if (style)
                    style->m_strName = value;
            } else if (lowerKey == L"fontitemname") {
                if (style && !value.IsEmpty()) {
                    if (CVxFontItem* found = style->FindFontByInternalName(value)) {
                        font = found;
                        group = nullptr;
                        color = nullptr;
                    }
                }
            } else if (lowerKey == L"fontname") {
                if (font)
                    font->m_strFaceName = value;
            } else if (lowerKey == L"fontsize") {
                if (font) {
                    int size = _wtoi(value);
                    font->m_nSize = size < 0 ? 0 : size;
                }
            } else if (lowerKey == L"fontusedefault") {
                if (font)
                    font->m_bUseDefault = _wtoi(value);
            } else if (lowerKey == L"fontstyle") {
                if (font)
                    font->m_nStyle = static_cast<BYTE>(_wtoi(value));
            } else if (group) {
                for (POSITION pos = group->m_Colors.GetHeadPosition(); pos;) {
                    CVxColorEntity* c = group->m_Colors.GetNext(pos);
                    if (IsSameOptionKey(lowerKey, c->m_strInternalName)) {
                        color = c;
                        c->m_clrColor = static_cast<COLORREF>(_wtoi(value));
                    }
                }
            }
            break;

        case SECTION_SHORTCUT: {
            SplitKeyValue(line, key, value);
            if (key.IsEmpty())
                break;
            int commandId = _wtoi(key);
            if (commandId == 0)
                break;
            auto* entry = new TShortcutEntry;
            entry->commandId = commandId;
            entry->ParseKeyText(value);
            // An empty value says the user removed the command's key; a key text that
            // names no key is dropped.
            if (entry->key == 0 && !value.IsEmpty()) {
                delete entry;
                break;
            }
            m_ShortcutManager.m_PendingList.AddTail(entry);
            break;
        }

        case SECTION_REGEX: {
            int first = line.Find(L',');
            int second = first < 0 ? -1 : line.Find(L',', first + 1);
            auto* entry = new TRegExEntry;
            entry->id = _wtoi(first < 0 ? line : line.Left(first));
            CString flag = first < 0 ? CString() : (second < 0 ? line.Mid(first + 1) : line.Mid(first + 1, second - first - 1));
            entry->enabled = _wtoi(flag) > 0;
            entry->expression = second < 0 ? CString() : line.Mid(second + 1);
            m_RegExList.AddTail(entry);
            break;
        }
        }
    }
}

BOOL CAppSettings::Save()
{
    if (m_strSettingsFile.IsEmpty())
        return FALSE;

    CString out;
    auto line = [&](const CString& text) {
        out += text;
        out += L"\r\n";
    };
    auto keyText = [&](LPCWSTR key, const CString& value) { line(CString(key) + L" = " + value); };
    auto keyNumber = [&](LPCWSTR key, int value) {
        CString number;
        number.Format(L"%d", value);
        keyText(key, number);
    };

    line(L"[General]");
    int count = 0;
    const TOptionRecord* table = GetOptionTable(count);
    for (int i = 0; i < count && table[i].id != OPTION_ID_SENTINEL; ++i) {
        CString value = GetOptionText(table[i].kind, table[i].id);
        keyText(table[i].key, table[i].kind == OPTION_STRING ? OneLine(value) : value);
    }

    if (!m_HistoryList.IsEmpty()) {
        // The header comes with the first line that can be written: items whose paths
        // cannot be stored leave no empty section behind.
        DWORD written = 0;
        for (POSITION pos = m_HistoryList.GetHeadPosition(); pos && written < GeneralAmountHistory;) {
            const THistoryItem* item = m_HistoryList.GetNext(pos);
            // A path with a line break cannot be stored on one line.
            if (item->firstPath.FindOneOf(L"\r\n") >= 0 || item->secondPath.FindOneOf(L"\r\n") >= 0 ||
                item->thirdPath.FindOneOf(L"\r\n") >= 0)
                continue;
            CString text;
            text.Format(L"%d,", item->kind);
            text += QuoteHistoryPath(item->firstPath) + L"," + QuoteHistoryPath(item->secondPath) + L",";
            if (item->kind == THistoryItem::ThreeWay)
                text += QuoteHistoryPath(item->thirdPath) + L",";
            text += OneLine(item->time);
            if (written == 0)
                line(L"[History File]");
            line(text);
            ++written;
        }
    }

    if (!m_StyleList.IsEmpty()) {
        line(L"[Styles]");
        for (POSITION pos = m_StyleList.GetHeadPosition(); pos;) {
            const CVxStyleItem* style = m_StyleList.GetNext(pos);
            keyText(L"StyleName", OneLine(style->m_strInternalName));
            // The display name names the current style in "GeneralDefaultStyle", so it
            // must come back when it differs from the key.
            if (!style->m_strName.IsEmpty() && style->m_strName != style->m_strInternalName)
                keyText(L"Name", OneLine(style->m_strName));
            for (POSITION g = style->m_ColorGroups.GetHeadPosition(); g;) {
                const CVxColorItem* group = style->m_ColorGroups.GetNext(g);
                keyText(L"ColorItemName", OneLine(group->m_strInternalName));
                for (POSITION c = group->m_Colors.GetHeadPosition(); c;) {
                    const CVxColorEntity* color = group->m_Colors.GetNext(c);
                    keyNumber(color->m_strInternalName, static_cast<int>(color->m_clrColor));
                    if (!color->m_strName.IsEmpty())
                        keyText(L"Name", OneLine(color->m_strName));
                }
            }
            for (POSITION f = style->m_FontItems.GetHeadPosition(); f;) {
                const CVxFontItem* font = style->m_FontItems.GetNext(f);
                keyText(L"FontItemName", OneLine(font->m_strInternalName));
                keyNumber(L"FontUseDefault", font->m_bUseDefault);
                if (font->m_bUseDefault == 0) {
                    if (!font->m_strFaceName.IsEmpty())
                        keyText(L"FontName", OneLine(font->m_strFaceName));
                    keyNumber(L"FontStyle", font->m_nStyle);
                    keyNumber(L"FontSize", font->m_nSize);
                }
            }
        }
    }

    line(L"[Short Cut]");
    const CShortcutManager& shortcuts = m_ShortcutManager;
    for (POSITION pos = shortcuts.m_CommandList.GetHeadPosition(); pos;) {
        const TShortcutEntry* entry = shortcuts.m_CommandList.GetNext(pos);
        if (entry->menuPath.IsEmpty())
            continue;
        CString id;
        id.Format(L"%d", entry->commandId);
        if (entry->key != 0)
            keyText(id, entry->FormatKeyText());
        else if (CShortcutManager::FindByCommand(shortcuts.m_DefaultList, entry->commandId))
            // The user removed a default key: say so, or the default would come back.
            keyText(id, CString());
    }

    if (!m_RegExList.IsEmpty()) {
        line(L"[RegEx]");
        for (POSITION pos = m_RegExList.GetHeadPosition(); pos;) {
            const TRegExEntry* entry = m_RegExList.GetNext(pos);
            CString text;
            text.Format(L"%d,%d,", entry->id, entry->enabled ? 1 : 0);
            text += OneLine(entry->expression);
            line(text);
        }
    }

    // Kept as the user wrote them; a file that names no server gets no section.
    if (!m_Services.updateAddress.IsEmpty() || !m_Services.feedbackServer.IsEmpty()) {
        line(CString(L"[") + kServicesSection + L"]");
        keyText(kUpdateAddressKey, OneLine(m_Services.updateAddress));
        keyText(kFeedbackServerKey, OneLine(m_Services.feedbackServer));
        keyNumber(kFeedbackPortKey, m_Services.feedbackPort);
    }

    std::string bytes = dyvex::ToUtf16LE(out.StdString(), true);
    if (dyvex::ReplaceFileAtomically(m_strSettingsFile, bytes.data(), bytes.size()))
        return TRUE;
    if (!m_bSaveFailureReported) {
        m_bSaveFailureReported = true;
        const CString reason = dyvex::DescribeSaveError(GetLastError());
        CString message;
        if (reason.IsEmpty())
            message.Format(L"Cannot write the options file %s.", m_strSettingsFile.GetString());
        else
            message.Format(L"Cannot write the options file %s: %s.", m_strSettingsFile.GetString(), reason.GetString());
        dyvex::AppMessageBox(message, MB_OK | MB_ICONWARNING);
    }
    return FALSE;
}

void CAppSettings::ImportStyles(CStyleList* list)
{
    if (!list)
        list = &m_StyleList;
    list->DeleteAll();
    m_pCurrentStyle = nullptr;
    BuildDefaultStyle(list);
    GeneralDefaultStyle = L"Default";

    if (m_strStylesImportPath.IsEmpty())
        return;
    if (GetPathType(m_strStylesImportPath) != 2)
        return;
    CString text;
    if (!ReadTextFile(m_strStylesImportPath, text))
        return;
    ParseText(text, TRUE);
    // The file may give the built-in style another display name; the option names the
    // current style by that name, or the next load would not find it.
    if (m_pCurrentStyle)
        GeneralDefaultStyle = m_pCurrentStyle->m_strName;
}
