/*
 * Holds the option table and turns ids, keys and text into reads and writes of the CAppSettings
 * members. DYVEX_OPTION_ROWS is expanded both into kOptionTable and into the switch of MemberOf,
 * so the two follow one list of rows. A write goes through SetOption or SetStringOption, which
 * look up the row, check its kind, store the value and bring derived state such as the histories
 * and folder filters up to date. GetOption goes the other way and rebuilds those texts from the
 * derived state. Init puts the defaults in before it calls Load.
 */
#include "settings/AppSettings.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/CharClass.h"
#include "platform/base/UiHooks.h"
#include "platform/base/WideCrt.h"
#include "settings/AppPaths.h"
#include "settings/FileHelpers.h"

namespace {

std::atomic<CAppSettings*> g_appSettings{nullptr};
// One hook serves all CAppSettings objects. It is null until SetExtendedTooltipHook is called, so
// it is tested before each use.
std::atomic<CAppSettings::TooltipHook> g_tooltipHook{nullptr};

// The type of the row's default picks the overload: a number leaves the default text null, a text
// leaves the default number 0.
constexpr TOptionRecord MakeRecord(int id, LPCWSTR key, int kind, int def) { return {id, key, kind, def, nullptr}; }
constexpr TOptionRecord MakeRecord(int id, LPCWSTR key, int kind, LPCWSTR def) { return {id, key, kind, 0, def}; }

#define DYVEX_OPTION_RECORD(id, key, kind, def) MakeRecord(id, L"" #key, kind, def),
// The aliased member is dropped here, so a table row does not show that it shares storage; only
// MemberOf knows.
#define DYVEX_OPTION_ALIAS_RECORD(id, key, kind, def, member) MakeRecord(id, L"" #key, kind, def),
const TOptionRecord kOptionTable[] = {
    DYVEX_OPTION_ROWS(DYVEX_OPTION_RECORD, DYVEX_OPTION_ALIAS_RECORD)
    MakeRecord(OPTION_ID_SENTINEL, L"LoopToEnd", OPTION_BOOL, 1),
};
#undef DYVEX_OPTION_RECORD
#undef DYVEX_OPTION_ALIAS_RECORD

// Counts the sentinel row too, and GetOptionTable hands out this same count. Loops over the
// options have to stop at OPTION_ID_SENTINEL.
constexpr int kOptionRowCount = static_cast<int>(sizeof(kOptionTable) / sizeof(kOptionTable[0]));
static_assert(kOptionRowCount == 160, "159 options and the sentinel");

// Options 71 and 74 keep at most this many entries in the options file.
constexpr INT_PTR kStoredTextHistory = 10;

// Options whose value needs more than a plain store or read. The numbers must agree with the ids
// in DYVEX_OPTION_ROWS.
enum : int {
    ID_DEFAULT_STYLE = 8,
    ID_EXTENDED_TIP = 9,
    ID_CARET_WIDTH = 28,
    ID_FIND_TEXT = 71,
    ID_REPLACE_TEXT = 74,
    ID_TIME_CHECK = 117,
    ID_FOLDER_FILTER = 140,
};

// The numbers a user can give these options in the option pages. Each bound is a
// signed reading of the stored 32 bits.
struct TOptionRange {
    int id;
    std::int32_t low;
    std::int32_t high;
};
constexpr TOptionRange kOptionRanges[] = {
    {4, 0, 256},      // GeneralAmountHistory: 0 keeps none
    {5, 0, 16},       // GeneralAmountSameLines
    {30, 0, 100},     // GeneralMinLineCoef
    {31, 0, 100},     // GeneralMinObjCoef
    {32, 100, 10000}, // GeneralMaxMatchingCoef
    {33, 1, 10000},   // GeneralMaxLinesForOpt
    {34, 1, 10000},   // GeneralMinKeywordMatchCoef, at most the largest coefficient
    {52, 0, 2000},    // LineDlgDelay
    {53, 20, 100},    // LineDlgTransparent
    {76, 20, 100},    // GeneralTransparentPercent, the same member
    {107, 1, 5},      // GFVFM
    {123, 1, 16},     // GenTabSize
    {128, 1, 8192},   // MaxLineLength
    {129, 0, 100},    // GeneralMinWordCoef
};

} // namespace

// Clamps to the nearer bound: for id 123, 0 becomes 1 and 40 becomes 16. An id without a range
// comes back unchanged. SetOption does not call this, so a caller that wants the bounds applies
// them itself.
std::int32_t LimitOptionValue(int id, std::int32_t number)
{
    for (const TOptionRange& range : kOptionRanges) {
        if (range.id == id)
            return number < range.low ? range.low : (number > range.high ? range.high : number);
    }
    return number;
}

const TOptionRecord* GetOptionTable(int& count)
{
    count = kOptionRowCount;
    return kOptionTable;
}

namespace {

// Keys are ASCII: their letters need no look-up in the locale's tables.
wchar_t LowerKeyChar(wchar_t ch)
{
    if (ch < 0x80)
        return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch;
    return CharClass::ToLower(ch);
}

} // namespace

std::wstring OptionKeyLowerCase(LPCWSTR key)
{
    std::wstring lower;
    lower.reserve(key ? std::wcslen(key) : 0);
    for (; key && *key; ++key)
        lower += LowerKeyChar(*key);
    return lower;
}

// lowerKey must already be in lower case, as OptionKeyLowerCase returns it; only key is folded
// here. The final length test rejects a key that is merely a prefix: "tabsize" against "Tab" stops
// with i at 3, not 7. A null key equals only an empty lowerKey.
bool IsSameOptionKey(const std::wstring& lowerKey, LPCWSTR key)
{
    std::size_t i = 0;
    for (; key && *key; ++key, ++i) {
        if (i >= lowerKey.size() || LowerKeyChar(*key) != lowerKey[i])
            return false;
    }
    return i == lowerKey.size();
}

namespace {

// Each option's row by id and by its key without regard to case, built once: the
// options file names every option, and a search of the whole table for each of its
// lines is most of the cost of reading it. The keys are the table's own texts, hashed
// and compared letter by letter in lower case, so that neither building the index nor a
// look-up copies a key. The first row wins where two would match, as the search in
// table order did.
struct TKeyHash {
    // Must fold letters exactly as TKeyEqual does: two keys that compare equal but hash
    // differently would not be found in the map.
    std::size_t operator()(std::wstring_view key) const
    {
        std::size_t hash = 14695981039346656037ull;
        for (const wchar_t ch : key)
            hash = (hash ^ static_cast<std::size_t>(LowerKeyChar(ch))) * 1099511628211ull;
        return hash;
    }
};

struct TKeyEqual {
    bool operator()(std::wstring_view a, std::wstring_view b) const
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (LowerKeyChar(a[i]) != LowerKeyChar(b[i]))
                return false;
        return true;
    }
};

struct TOptionIndex {
    // The views point at string literals of kOptionTable, which live as long as the program, so
    // the map needs no copies.
    std::unordered_map<std::wstring_view, const TOptionRecord*, TKeyHash, TKeyEqual> byKey;
    std::vector<const TOptionRecord*> byId;

    TOptionIndex()
    {
        byKey.reserve(static_cast<std::size_t>(kOptionRowCount));
        for (const TOptionRecord& row : kOptionTable) {
            // The sentinel stays out of the index, so FindOptionRecord returns null for its id and
            // SetOption and GetOption refuse it.
            if (row.id == OPTION_ID_SENTINEL)
                break;
            // emplace leaves an existing entry alone, which keeps the first row of a repeated key;
            // the null test on the slot below does the same for ids.
            byKey.emplace(std::wstring_view(row.key ? row.key : L""), &row);
            if (row.id >= 0) {
                const auto slot = static_cast<std::size_t>(row.id);
                // The vector grows to the largest id seen: a first row with id 5 makes six slots.
                // Ids without a row stay null, which FindOptionRecord returns as "not found".
                if (slot >= byId.size())
                    byId.resize(slot + 1, nullptr);
                if (!byId[slot])
                    byId[slot] = &row;
            }
        }
    }
};

const TOptionIndex& OptionIndex()
{
    // Built on the first look-up; the language makes this initialization run once even when
    // threads race to it.
    static const TOptionIndex index;
    return index;
}

} // namespace

const TOptionRecord* FindOptionRecord(int id)
{
    const std::vector<const TOptionRecord*>& byId = OptionIndex().byId;
    return id >= 0 && static_cast<std::size_t>(id) < byId.size() ? byId[static_cast<std::size_t>(id)] : nullptr;
}

const TOptionRecord* FindOptionRecordByKey(LPCWSTR key)
{
    const auto& byKey = OptionIndex().byKey;
    const auto found = byKey.find(std::wstring_view(key ? key : L""));
    return found == byKey.end() ? nullptr : found->second;
}

CAppSettings* GetAppSettings() { return g_appSettings.load(); }
void SetAppSettings(CAppSettings* settings) { g_appSettings.store(settings); }

void CAppSettings::SetExtendedTooltipHook(TooltipHook hook) { g_tooltipHook.store(hook); }

CAppSettings::CAppSettings(const CAppPaths* paths) { Init(paths); }

// The global pointer is cleared only when it refers to this object, so destroying a separate
// instance does not uninstall the application's settings.
CAppSettings::~CAppSettings()
{
    Save();
    if (g_appSettings.load() == this)
        g_appSettings.store(nullptr);
}

// Gives the address of the member behind an id, or null for an unknown one. The pointer is
// untyped: the caller has to cast by the row's kind, DWORD for OPTION_UINT, CString for
// OPTION_STRING and int for the others.
void* CAppSettings::MemberOf(int id)
{
    switch (id) {
#define DYVEX_OPTION_CASE(id, key, kind, def) \
    case id: return &key;
// An alias id yields the other option's member, so a write through either id changes both. Ids 53
// and 76 are such a pair.
#define DYVEX_OPTION_ALIAS_CASE(id, key, kind, def, member) \
    case id: return &member;
        DYVEX_OPTION_ROWS(DYVEX_OPTION_CASE, DYVEX_OPTION_ALIAS_CASE)
#undef DYVEX_OPTION_CASE
#undef DYVEX_OPTION_ALIAS_CASE
    default: return nullptr;
    }
}

void CAppSettings::Init(const CAppPaths* paths)
{
    for (const TOptionRecord& row : kOptionTable) {
        if (row.id == OPTION_ID_SENTINEL)
            break;
        // A string default is passed as the text pointer itself, a number by its address, as
        // SetOption expects.
        if (row.kind == OPTION_STRING)
            SetOption(row.kind, row.id, row.defaultText);
        else
            SetOption(row.kind, row.id, &row.defaultValue);
    }

    BuildDefaultStyle(nullptr);

    m_strSettingsFile.Empty();
    m_strStylesImportPath.Empty();
    if (paths) {
        m_strSettingsFile = paths->GetSettingsFilePath();
        if (!paths->GetExeFolder().IsEmpty())
            m_strStylesImportPath = paths->GetExeFolder() + L"Styles.ini";
    }

    // Has to follow the loop, which would put the table's default back over it, and precede Load,
    // so that a value read from the options file can replace it.
    SavingPath = GetDesktopFolder();

    Load();

    m_clrTreeSel = RGB(200, 247, 200);
    m_clrTreeLinkedSel = RGB(23, 132, 23);
    m_IndexColors = {GetSysColor(COLOR_SCROLLBAR), RGB(0, 0, 255), RGB(0, 0, 0), GetSysColor(COLOR_WINDOWTEXT),
                     GetSysColor(COLOR_WINDOWTEXT)};
}

// For OPTION_STRING value is the zero-terminated wide text itself; for the other kinds it points
// to 32 bits. Returns 0 and changes nothing when value is null, the id is unknown or kind is not
// the row's own.
int CAppSettings::SetOption(int kind, int id, const void* value)
{
    if (!value)
        return 0;
    const TOptionRecord* row = FindOptionRecord(id);
    if (!row || row->kind != kind)
        return 0;
    void* member = MemberOf(id);
    if (!member)
        return 0;

    if (kind == OPTION_STRING)
        return SetStringOption(id, CString(static_cast<LPCWSTR>(value)));

    std::int32_t number;
    std::memcpy(&number, value, sizeof number);
    // Out-of-range widths all become 1 rather than the nearer bound: 9 gives 1, not 5.
    if (id == ID_CARET_WIDTH && (number < 1 || number > 5))
        number = 1;
    if (kind == OPTION_UINT)
        *static_cast<DWORD*>(member) = static_cast<DWORD>(number);
    else
        *static_cast<int*>(member) = number;
    // The hook also runs while Init stores the defaults, so it can be called before Load has read
    // the user's choice.
    if (id == ID_EXTENDED_TIP) {
        if (TooltipHook hook = g_tooltipHook.load())
            hook(GeneralExtendedTip != 0);
    }
    return 1;
}

// The whole text is kept, characters 0 included, so that a value is written back as
// it was read.
int CAppSettings::SetStringOption(int id, const CString& text)
{
    const TOptionRecord* row = FindOptionRecord(id);
    void* member = MemberOf(id);
    if (!row || row->kind != OPTION_STRING || !member)
        return 0;
    CString& target = *static_cast<CString*>(member);
    switch (id) {
    case ID_DEFAULT_STYLE:
        target = L"Default";
        target = text;
        break;
    case ID_FIND_TEXT:
        target = text;
        SetHistoryFromText(m_FindHistory, text);
        break;
    case ID_REPLACE_TEXT:
        target = text;
        SetHistoryFromText(m_ReplaceHistory, text);
        break;
    case ID_TIME_CHECK:
        target = text;
        SetUpdateCheckTime(text);
        break;
    case ID_FOLDER_FILTER:
        target = text;
        // Reads the FolderFilter member and not the argument, so the text must be stored first.
        ParseFolderFilterList();
        break;
    default:
        target = text;
        break;
    }
    return 1;
}

// Strings go straight to SetStringOption, because the LPCWSTR overload would end the text at its
// first character 0. Numbers lose nothing that way and use that overload.
int CAppSettings::SetOptionFromText(int kind, int id, const CString& text)
{
    if (kind == OPTION_STRING)
        return SetStringOption(id, text);
    return SetOptionFromText(kind, id, text.GetString());
}

int CAppSettings::SetOptionFromText(int kind, int id, LPCWSTR text)
{
    switch (kind) {
    case OPTION_BOOL:
    case OPTION_INT:
    case OPTION_UINT: {
        // Text that does not start with a number gives 0, as _wtoi does; null counts as empty
        // text.
        int number = _wtoi(text ? text : L"");
        SetOption(kind, id, &number);
        return 1;
    }
    case OPTION_STRING:
        SetOption(kind, id, text ? text : L"");
        return 1;
    default:
        return 0;
    }
}

// For OPTION_STRING value must point to a CString, unlike in SetOption; for the other kinds it
// points to 32 bits. Reading is not free of side effects: options with derived state have their
// member rewritten first, which is why the method is not const.
int CAppSettings::GetOption(int kind, int id, void* value)
{
    if (!value)
        return 0;
    if (kind != OPTION_BOOL && kind != OPTION_STRING && kind != OPTION_INT && kind != OPTION_UINT)
        return 0;
    const TOptionRecord* row = FindOptionRecord(id);
    if (!row || row->kind != kind)
        return 0;
    void* member = MemberOf(id);
    if (!member)
        return 0;

    if (kind == OPTION_STRING) {
        CString& source = *static_cast<CString*>(member);
        switch (id) {
        case ID_FIND_TEXT: source = HistoryText(m_FindHistory); break;
        case ID_REPLACE_TEXT: source = HistoryText(m_ReplaceHistory); break;
        case ID_TIME_CHECK:
            // The fields are written in the order SetUpdateCheckTime splits them, for example
            // "2024, 03, 05, 14, 07, 09". The blanks and leading zeros do no harm, since _wtoi
            // skips the first and reads decimal.
            m_strUpdateCheckText = m_UpdateCheckTime.Format(L"%Y, %m, %d, %H, %M, %S");
            source = m_strUpdateCheckText;
            break;
        case ID_FOLDER_FILTER: FormatFolderFilterList(); break;
        default: break;
        }
        *static_cast<CString*>(value) = source;
        return 1;
    }
    std::int32_t number = kind == OPTION_UINT ? static_cast<std::int32_t>(*static_cast<DWORD*>(member))
                                              : *static_cast<int*>(member);
    std::memcpy(value, &number, sizeof number);
    return 1;
}

// A refused read gives empty text, the same as an empty string option. Numbers are written signed:
// an OPTION_UINT of 0xFFFFFFFF becomes "-1", which SetOptionFromText turns back into the same 32
// bits.
CString CAppSettings::GetOptionText(int kind, int id)
{
    CString text;
    if (kind == OPTION_STRING) {
        if (!GetOption(kind, id, &text))
            text.Empty();
        return text;
    }
    int number = 0;
    if (kind != OPTION_BOOL && kind != OPTION_INT && kind != OPTION_UINT)
        return text;
    if (GetOption(kind, id, &number))
        text.Format(L"%d", number);
    return text;
}

// Splits at tabs and drops empty parts: "a", tab, tab, "b" gives two entries. All entries are
// taken; the limit of kStoredTextHistory applies only when HistoryText writes them.
void CAppSettings::SetHistoryFromText(CStringArray& history, const CString& all)
{
    history.RemoveAll();
    int start = 0;
    while (start <= all.GetLength()) {
        int tab = all.Find(L'\t', start);
        CString part = tab < 0 ? all.Mid(start) : all.Mid(start, tab - start);
        // One past the length ends the loop, since a start equal to the length is still a valid,
        // empty last part.
        start = tab < 0 ? all.GetLength() + 1 : tab + 1;
        if (!part.IsEmpty())
            history.Add(part);
    }
}

// Joins the entries from the front, so with 12 in the list the last two, the oldest, are left out.
// The list itself is not shortened.
CString CAppSettings::HistoryText(const CStringArray& history) const
{
    CString text;
    for (INT_PTR i = 0; i < history.GetSize() && i < kStoredTextHistory; ++i) {
        if (i > 0)
            text += L'\t';
        text += history[i];
    }
    return text;
}

// Missing or unreadable fields count as 0 and each field is then corrected by itself: "2024, 13,
// 5" gives 5 January 2024, 00:00:00, and empty text gives 1 January 2000.
void CAppSettings::SetUpdateCheckTime(LPCWSTR text)
{
    int parts[6] = {0, 0, 0, 0, 0, 0};
    CString all = text ? text : L"";
    int start = 0;
    for (int i = 0; i < 6 && start <= all.GetLength(); ++i) {
        int comma = all.Find(L',', start);
        CString part = comma < 0 ? all.Mid(start) : all.Mid(start, comma - start);
        start = comma < 0 ? all.GetLength() + 1 : comma + 1;
        parts[i] = _wtoi(part);
    }
    int year = parts[0], month = parts[1], day = parts[2];
    int hour = parts[3], minute = parts[4], second = parts[5];
    // Every year the calendar functions handle is kept, so a check made after 2020
    // reads back as itself; only years no date can have fall back to 2000.
    if (year < 1970 || year > 9999)
        year = 2000;
    if (month < 1 || month > 12)
        month = 1;
    if (day < 1 || day > 31)
        day = 1;
    if (hour < 0 || hour > 23)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    if (second < 0 || second > 59)
        second = 0;
    // The -1 leaves it to the time library to work out whether daylight saving time applies.
    m_UpdateCheckTime = CTime(year, month, day, hour, minute, second, -1);
}

// Index 40 is the first entry, so 41 gives RGB(0, 0, 255). Anything outside 40 to 44 falls back to
// the last entry, the window text colour.
COLORREF CAppSettings::GetColorByIndex(UINT index) const
{
    if (index >= 40 && index <= 44)
        return m_IndexColors[index - 40];
    return m_IndexColors[4];
}

void CAppSettings::ApplyExtendedTooltips()
{
    if (TooltipHook hook = g_tooltipHook.load())
        hook(GeneralExtendedTip != 0);
    StylesChanged = 1;
}

void CAppSettings::SetOverviewBarAlign(int position)
{
    // The second test keeps a repeated hide from overwriting the saved position: going from 2 to 5
    // saves 2, and another 5 leaves it at 2 instead of saving 5.
    if (position == 5 && GeneralOverviewBarAlign != 5)
        m_nOverviewBarReturn = GeneralOverviewBarAlign;
    GeneralOverviewBarAlign = position;
}
