/*
 * Keeps a registry of keys and typed values in one UTF-8 text file, with a copy in memory that the
 * threads of the process share. The tree maps case-folded full paths to keys in sorted order, so
 * everything below a key is one contiguous range, and FormatRegistryText and ParseRegistryText
 * turn the tree into text and back. Callers pass a function to Read, which reloads the copy when
 * the file has changed, or to Modify, which reloads it regardless, runs the function and replaces
 * the file if a change is reported. Both take the mutex first, for threads, and then the lock file
 * beside the store, for processes.
 */
#include "platform/base/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/CharClass.h"
#include "platform/base/CodePage.h"
#include "platform/base/WinError.h"

namespace dyvex {

namespace {

const std::wstring kCurrentUser = L"HKEY_CURRENT_USER";
const std::wstring kClassesRoot = L"HKEY_CLASSES_ROOT";

// A store larger than this is not a registry the program wrote; it reads as corrupt
// rather than being pulled into memory whole.
constexpr std::size_t kMaxStoreBytes = 64u * 1024 * 1024;

bool StartsWith(std::wstring_view s, std::wstring_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The closing backslash keeps siblings out: with the prefix "a\b" alone, the key "a\bc" would
// count as lying below "a\b". The key itself does not match the prefix either.
std::wstring SubtreePrefix(const std::wstring& foldedPath)
{
    return foldedPath + L'\\';
}

// A Unicode scalar value, the only characters UTF-8 can carry.
bool IsScalar(wchar_t ch)
{
    auto u = static_cast<std::uint32_t>(ch);
    return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

// These characters are written as escapes, since a raw newline would end the line of the store in
// the middle of a name or string.
bool IsControl(wchar_t ch)
{
    auto u = static_cast<std::uint32_t>(ch);
    return u < 0x20 || u == 0x7F;
}

// Digits are collected lowest first and then written in reverse. The value 0x1a with minDigits 4
// fills the buffer with a, 1, 0, 0 and gives "001a". A zero still yields one digit, and minDigits
// must not exceed the buffer's 16.
void AppendHex(std::wstring& out, std::uint64_t value, int minDigits)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    wchar_t buffer[16];
    int n = 0;
    do {
        buffer[n++] = kDigits[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    while (n < minDigits)
        buffer[n++] = L'0';
    while (n > 0)
        out += buffer[--n];
}

// Accepts capitals too, although AppendHex writes small letters, so a store edited by hand still
// reads. Gives -1 for anything that is not a hex digit.
int HexDigit(wchar_t ch)
{
    if (ch >= L'0' && ch <= L'9')
        return ch - L'0';
    if (ch >= L'a' && ch <= L'f')
        return ch - L'a' + 10;
    if (ch >= L'A' && ch <= L'F')
        return ch - L'A' + 10;
    return -1;
}

// Reads hex digits up to the closing brace of "{hex}"; pos is just past the '{'.
bool ReadBracedHex(std::wstring_view s, std::size_t& pos, wchar_t& out)
{
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; pos < s.size() && s[pos] != L'}'; ++pos, ++digits) {
        // A ninth digit is refused, so the value fits the 32 bits it is cast to below; "{}" fails
        // further down for having no digit.
        int d = HexDigit(s[pos]);
        if (d < 0 || digits >= 8)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    if (pos >= s.size() || digits == 0)
        return false;
    ++pos; // the '}'
    out = static_cast<wchar_t>(static_cast<std::uint32_t>(value));
    return true;
}

void AppendQuoted(std::wstring& out, std::wstring_view text)
{
    out += L'"';
    for (wchar_t ch : text) {
        switch (ch) {
        case L'\\': out += L"\\\\"; break;
        case L'"': out += L"\\\""; break;
        case L'\n': out += L"\\n"; break;
        case L'\r': out += L"\\r"; break;
        case L'\t': out += L"\\t"; break;
        case L'\0': out += L"\\0"; break;
        default:
            // Lone surrogates and values past 0x10FFFF have no UTF-8 form, so they are spelled out
            // in hex and survive the conversion in FormatRegistryText.
            if (IsControl(ch) || !IsScalar(ch)) {
                out += L"\\u{";
                AppendHex(out, static_cast<std::uint32_t>(ch), 1);
                out += L'}';
            } else {
                out += ch;
            }
        }
    }
    out += L'"';
}

// Reads a quoted string starting at s[pos] == '"'; leaves pos past the closing quote.
bool ReadQuoted(std::wstring_view s, std::size_t& pos, std::wstring& out)
{
    // Fails on an unknown escape, on a backslash at the end and on a missing closing quote. What
    // follows the closing quote is for the caller to check through pos.
    if (pos >= s.size() || s[pos] != L'"')
        return false;
    ++pos;
    out.clear();
    while (pos < s.size()) {
        wchar_t ch = s[pos++];
        if (ch == L'"')
            return true;
        if (ch != L'\\') {
            out += ch;
            continue;
        }
        if (pos >= s.size())
            return false;
        wchar_t esc = s[pos++];
        switch (esc) {
        case L'\\': out += L'\\'; break;
        case L'"': out += L'"'; break;
        case L'n': out += L'\n'; break;
        case L'r': out += L'\r'; break;
        case L't': out += L'\t'; break;
        case L'0': out += L'\0'; break;
        case L'u': {
            if (pos >= s.size() || s[pos] != L'{')
                return false;
            ++pos;
            wchar_t decoded;
            if (!ReadBracedHex(s, pos, decoded))
                return false;
            out += decoded;
            break;
        }
        default: return false;
        }
    }
    return false;
}

// Backslashes stay as they are, being the separators of the path. A percent sign is itself
// escaped, so that "%{" can only start an escape: "100%" is written "100%{25}". A closing bracket
// needs no escape, because the parser takes just the last one of the line as the end.
void AppendKeyPath(std::wstring& out, std::wstring_view path)
{
    for (wchar_t ch : path) {
        if (ch == L'%' || IsControl(ch) || !IsScalar(ch)) {
            out += L"%{";
            AppendHex(out, static_cast<std::uint32_t>(ch), 1);
            out += L'}';
        } else {
            out += ch;
        }
    }
}

bool ReadKeyPath(std::wstring_view s, std::wstring& out)
{
    out.clear();
    for (std::size_t pos = 0; pos < s.size();) {
        wchar_t ch = s[pos++];
        if (ch != L'%') {
            out += ch;
            continue;
        }
        // The writer escapes a bare percent sign, so one without a brace after it is an error.
        if (pos >= s.size() || s[pos] != L'{')
            return false;
        ++pos;
        wchar_t decoded;
        if (!ReadBracedHex(s, pos, decoded))
            return false;
        out += decoded;
    }
    return true;
}

// The components of a path; false when one is empty.
bool SplitPath(std::wstring_view path, std::vector<std::wstring_view>& parts)
{
    // The parts are views into the caller's string and must not outlive it. "a\b" gives two parts;
    // an empty path, a doubled backslash or one at either end gives false.
    parts.clear();
    std::size_t start = 0;
    for (;;) {
        std::size_t end = path.find(L'\\', start);
        std::wstring_view part = path.substr(start, end == std::wstring_view::npos ? path.size() - start : end - start);
        if (part.empty())
            return false;
        parts.push_back(part);
        if (end == std::wstring_view::npos)
            return true;
        start = end + 1;
    }
}

// The root's display name for a folded root, or null when it is none of ours.
const std::wstring* RootDisplayName(std::wstring_view foldedRoot)
{
    if (foldedRoot == FoldRegistryName(kCurrentUser))
        return &kCurrentUser;
    if (foldedRoot == FoldRegistryName(kClassesRoot))
        return &kClassesRoot;
    return nullptr;
}

// An empty item ends the list: the characters a, NUL, b, NUL, NUL, c give "a" and "b", and the c
// is dropped. A last item without a terminator is kept, while bytes that do not fill a character
// are ignored.
std::vector<std::wstring> SplitMulti(const std::vector<BYTE>& data)
{
    std::vector<std::wstring> items;
    std::size_t n = data.size() / sizeof(wchar_t);
    std::wstring current;
    for (std::size_t i = 0; i < n; ++i) {
        wchar_t ch;
        std::memcpy(&ch, data.data() + i * sizeof(wchar_t), sizeof ch);
        if (ch != L'\0') {
            current += ch;
            continue;
        }
        if (current.empty())
            break;
        items.push_back(std::move(current));
        // A moved-from string has no specified content, so it is emptied before the next item.
        current.clear();
    }
    if (!current.empty())
        items.push_back(std::move(current));
    return items;
}

std::wstring TextOf(const std::vector<BYTE>& data)
{
    std::size_t n = data.size() / sizeof(wchar_t);
    std::wstring text(n, L'\0');
    if (n != 0)
        std::memcpy(text.data(), data.data(), n * sizeof(wchar_t));
    // Takes off a single terminator, which is what MakeRegistryData leaves at the end of a string.
    if (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// Appends the characters without a terminator; callers add one by growing the vector with zero
// bytes.
void AppendChars(std::vector<BYTE>& out, std::wstring_view text)
{
    std::size_t at = out.size();
    out.resize(at + text.size() * sizeof(wchar_t));
    if (!text.empty())
        std::memcpy(out.data() + at, text.data(), text.size() * sizeof(wchar_t));
}

std::uint64_t LittleEndian(const std::vector<BYTE>& data)
{
    std::uint64_t value = 0;
    // Starts at the last byte, the most significant one: 01 02 00 00 gives 0x201.
    for (std::size_t i = data.size(); i > 0; --i)
        value = (value << 8) | data[i - 1];
    return value;
}

// Writes the form that ReadData parses, so a tag added or changed here must be matched there. A
// REG_DWORD of 16 becomes "dword:00000010", the binary bytes 1 and 255 become "hex:01,ff", and a
// type without a tag of its own carries its number, as in "hex(0):".
void AppendData(std::wstring& out, const RegistryValue& value)
{
    switch (value.type) {
    case 1: // REG_SZ
        out += L"sz:";
        AppendQuoted(out, TextOf(value.data));
        return;
    case 2: // REG_EXPAND_SZ
        out += L"expand:";
        AppendQuoted(out, TextOf(value.data));
        return;
    case 7: { // REG_MULTI_SZ
        // An empty list is written as the bare tag, which ReadStringList reads back as no items.
        out += L"multi:";
        bool first = true;
        for (const std::wstring& item : SplitMulti(value.data)) {
            if (!first)
                out += L',';
            first = false;
            AppendQuoted(out, item);
        }
        return;
    }
    case 4: // REG_DWORD
        out += L"dword:";
        AppendHex(out, LittleEndian(value.data), 8);
        return;
    case 11: // REG_QWORD
        out += L"qword:";
        AppendHex(out, LittleEndian(value.data), 16);
        return;
    default:
        break;
    }
    if (value.type == 3) { // REG_BINARY
        out += L"hex:";
    } else {
        out += L"hex(";
        out += std::to_wstring(value.type);
        out += L"):";
    }
    for (std::size_t i = 0; i < value.data.size(); ++i) {
        if (i != 0)
            out += L',';
        AppendHex(out, value.data[i], 2);
    }
}

// The reverse of LittleEndian: the eight digits "00000201" give the bytes 01 02 00 00. The digits
// must be even in number and at most 16, the capacity of the 64-bit value.
bool ReadFixedHex(std::wstring_view s, std::size_t digits, std::vector<BYTE>& out)
{
    if (s.size() != digits)
        return false;
    std::uint64_t value = 0;
    for (wchar_t ch : s) {
        int d = HexDigit(ch);
        if (d < 0)
            return false;
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    out.clear();
    for (std::size_t i = 0; i < digits / 2; ++i, value >>= 8)
        out.push_back(static_cast<BYTE>(value & 0xFF));
    return true;
}

bool ReadHexBytes(std::wstring_view s, std::vector<BYTE>& out)
{
    out.clear();
    // Empty text stands for a value without data, not for an error.
    if (s.empty())
        return true;
    for (std::size_t pos = 0;;) {
        // Also catches a comma at the end, as in "01,": no pair follows it.
        if (pos + 2 > s.size())
            return false;
        int hi = HexDigit(s[pos]);
        int lo = HexDigit(s[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<BYTE>(hi * 16 + lo));
        pos += 2;
        if (pos == s.size())
            return true;
        if (s[pos] != L',')
            return false;
        ++pos;
    }
}

bool ReadStringList(std::wstring_view s, std::vector<std::wstring>& items)
{
    items.clear();
    std::size_t pos = 0;
    while (pos < s.size()) {
        std::wstring item;
        if (!ReadQuoted(s, pos, item))
            return false;
        items.push_back(std::move(item));
        if (pos == s.size())
            break;
        if (s[pos] != L',')
            return false;
        ++pos;
        // A comma promises another item, so one at the end is an error.
        if (pos == s.size())
            return false;
    }
    return true;
}

// "tag:data" → the value's type and bytes.
bool ReadData(std::wstring_view s, RegistryValue& value)
{
    // Splits at the first colon. No tag contains one, whereas the quoted text after it may.
    std::size_t colon = s.find(L':');
    if (colon == std::wstring_view::npos)
        return false;
    std::wstring_view tag = s.substr(0, colon);
    std::wstring_view rest = s.substr(colon + 1);
    std::vector<BYTE> raw;
    if (tag == L"sz" || tag == L"expand") {
        std::size_t pos = 0;
        std::wstring text;
        // Anything left after the closing quote makes the line invalid.
        if (!ReadQuoted(rest, pos, text) || pos != rest.size())
            return false;
        value.type = tag == L"sz" ? 1 : 2;
        AppendChars(raw, text);
    } else if (tag == L"multi") {
        std::vector<std::wstring> items;
        if (!ReadStringList(rest, items))
            return false;
        for (const std::wstring& item : items) {
            // Inside a list, an empty item or a NUL would end the list or split the item when
            // MakeRegistryData takes the bytes apart.
            if (item.empty() || item.find(L'\0') != std::wstring::npos)
                return false;
            AppendChars(raw, item);
            // Terminates the item; MakeRegistryData adds the one that closes the list.
            raw.resize(raw.size() + sizeof(wchar_t), 0);
        }
        value.type = 7;
    } else if (tag == L"dword") {
        if (!ReadFixedHex(rest, 8, raw))
            return false;
        value.type = 4;
    } else if (tag == L"qword") {
        if (!ReadFixedHex(rest, 16, raw))
            return false;
        value.type = 11;
    } else if (tag == L"hex") {
        if (!ReadHexBytes(rest, raw))
            return false;
        value.type = 3;
    } else if (tag.size() > 5 && StartsWith(tag, L"hex(") && tag.back() == L')') {
        // Cuts the number out between "hex(" and ")": "hex(12)" has 7 characters, so 2 are taken
        // from index 4. The size test above makes sure there is at least one.
        std::wstring_view number = tag.substr(4, tag.size() - 5);
        std::uint64_t type = 0;
        // Ten digits are enough for a 32-bit type and cannot overflow the 64-bit sum, so the range
        // can be checked afterwards.
        if (number.size() > 10)
            return false;
        for (wchar_t ch : number) {
            if (ch < L'0' || ch > L'9')
                return false;
            type = type * 10 + static_cast<std::uint64_t>(ch - L'0');
        }
        // The string and number types have forms of their own; a hex form of them
        // was not written by us.
        if (type > 0xFFFFFFFFu || type == 1 || type == 2 || type == 4 || type == 7 || type == 11)
            return false;
        if (!ReadHexBytes(rest, raw))
            return false;
        value.type = static_cast<DWORD>(type);
    } else {
        return false;
    }
    // Runs the bytes through the same normalization as data from callers, which also puts back the
    // terminator that the text form of a string leaves out.
    return MakeRegistryData(value.type, raw.data(), raw.size(), value.data);
}

// Carriage returns count as blank, so a store saved with CRLF line ends reads the same.
std::wstring_view TrimLine(std::wstring_view line)
{
    auto isBlank = [](wchar_t ch) { return ch == L' ' || ch == L'\t' || ch == L'\r'; };
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace

// Works character by character, so folding a whole path gives the same key as folding its
// components and joining them, which is how Create builds it.
std::wstring FoldRegistryName(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& ch : folded)
        ch = CharClass::ToLower(ch);
    return folded;
}

// The index maps a folded name to a position in m_values, which holds the order of first writing.
// The pointer refers into m_values and is not to be kept across a change of the key's values.
const RegistryValue* RegistryKey::FindValue(std::wstring_view name) const
{
    auto it = m_index.find(FoldRegistryName(name));
    return it == m_index.end() ? nullptr : &m_values[it->second];
}

bool RegistryKey::SetValue(RegistryValue value)
{
    // Tries the name with the position a new value would get. If the name is already indexed, the
    // entry stays as it was and leads to the existing value.
    auto [it, added] = m_index.emplace(FoldRegistryName(value.name), m_values.size());
    if (added) {
        m_values.push_back(std::move(value));
        return true;
    }
    RegistryValue& existing = m_values[it->second];
    // False tells the caller that nothing changed, so there is no need to write the file.
    if (existing.type == value.type && existing.data == value.data)
        return false;
    // The name is left alone, which keeps its first spelling, and the value keeps its place in the
    // order.
    existing.type = value.type;
    existing.data = std::move(value.data);
    return true;
}

bool RegistryKey::EraseValue(std::wstring_view name)
{
    auto it = m_index.find(FoldRegistryName(name));
    if (it == m_index.end())
        return false;
    std::size_t position = it->second;
    m_index.erase(it);
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(position));
    // Later values moved up by one and the index has to follow: after position 1 of 0, 1, 2 is
    // erased, the entry holding 2 must hold 1.
    for (auto& [folded, at] : m_index)
        if (at > position)
            --at;
    return true;
}

void RegistryKey::ClearValues()
{
    m_values.clear();
    m_index.clear();
}

bool RegistryTree::IsRootPath(std::wstring_view foldedPath)
{
    return RootDisplayName(foldedPath) != nullptr;
}

// The roots exist even while the map has no entry for them.
bool RegistryTree::Contains(const std::wstring& foldedPath) const
{
    return IsRootPath(foldedPath) || m_keys.count(foldedPath) != 0;
}

RegistryKey* RegistryTree::Find(const std::wstring& foldedPath)
{
    auto it = m_keys.find(foldedPath);
    if (it != m_keys.end())
        return &it->second;
    if (const std::wstring* root = RootDisplayName(foldedPath)) {
        // A root gets an entry of its own only once something is stored in it.
        RegistryKey& key = m_keys[foldedPath];
        key.path = *root;
        return &key;
    }
    return nullptr;
}

// Cannot add an entry as the other form does, so a root in which nothing has been stored gives
// null here although Contains reports it.
const RegistryKey* RegistryTree::Find(const std::wstring& foldedPath) const
{
    auto it = m_keys.find(foldedPath);
    return it == m_keys.end() ? nullptr : &it->second;
}

// Creates the missing keys along the path, so a key's parents have entries of their own, save
// perhaps the root; Subkey relies on this. True means that something was created. False means
// either that the key existed, with *key set, or that the path is invalid, with *key null, so a
// caller has to look at *key to tell them apart.
bool RegistryTree::Create(const std::wstring& displayPath, RegistryKey** key)
{
    std::vector<std::wstring_view> parts;
    if (key)
        *key = nullptr;
    // The depth limit does not count the root, hence the one more.
    if (!SplitPath(displayPath, parts) || parts.size() > kMaxRegistryKeyDepth + 1)
        return false;
    std::wstring folded = FoldRegistryName(parts[0]);
    const std::wstring* root = RootDisplayName(folded);
    if (!root)
        return false;
    std::wstring display = *root;
    bool created = false;
    // A path that is just a root has no component for the loop, so its entry comes from Find.
    RegistryKey* current = parts.size() == 1 ? Find(folded) : nullptr;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        folded += L'\\';
        folded += FoldRegistryName(parts[i]);
        auto it = m_keys.find(folded);
        if (it == m_keys.end()) {
            display += L'\\';
            display += parts[i];
            it = m_keys.emplace(folded, RegistryKey(display)).first;
            created = true;
        } else {
            // Continues with the stored spelling, so new keys below show their parents as first
            // created: with "software" present, asking for "SOFTWARE\New" creates "software\New".
            display = it->second.path;
        }
        current = &it->second;
    }
    if (key)
        *key = current;
    return created;
}

bool RegistryTree::HasSubkeys(const std::wstring& foldedPath) const
{
    std::wstring prefix = SubtreePrefix(foldedPath);
    // The first entry not less than the prefix is a subkey if there are any, since paths sharing
    // the prefix sort together.
    auto it = m_keys.lower_bound(prefix);
    return it != m_keys.end() && StartsWith(it->first, prefix);
}

const RegistryKey* RegistryTree::Subkey(const std::wstring& foldedPath, std::size_t index) const
{
    std::wstring prefix = SubtreePrefix(foldedPath);
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && StartsWith(it->first, prefix); ++it) {
        // A further backslash marks a deeper descendant, which does not count towards the index.
        // Below "a", the path "a\b" is a subkey and "a\b\c" is skipped.
        if (it->first.find(L'\\', prefix.size()) != std::wstring::npos)
            continue;
        if (index == 0)
            return &it->second;
        --index;
    }
    return nullptr;
}

// Collects in one pass what Subkey would give for rising indexes. The pointers refer to the map's
// entries and end with the keys they point to.
std::vector<const RegistryKey*> RegistryTree::Subkeys(const std::wstring& foldedPath) const
{
    std::wstring prefix = SubtreePrefix(foldedPath);
    std::vector<const RegistryKey*> subkeys;
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && StartsWith(it->first, prefix); ++it)
        if (it->first.find(L'\\', prefix.size()) == std::wstring::npos)
            subkeys.push_back(&it->second);
    return subkeys;
}

void RegistryTree::EraseSubkeys(const std::wstring& foldedPath)
{
    std::wstring prefix = SubtreePrefix(foldedPath);
    auto first = m_keys.lower_bound(prefix);
    auto last = first;
    while (last != m_keys.end() && StartsWith(last->first, prefix))
        ++last;
    m_keys.erase(first, last);
}

// For a root this drops its stored values and subkeys, yet Contains still reports the root.
void RegistryTree::EraseTree(const std::wstring& foldedPath)
{
    EraseSubkeys(foldedPath);
    m_keys.erase(foldedPath);
}

// Brings data into the one form the store keeps, so that equal values compare equal byte by byte
// in SetValue. The output is cleared first and therefore must not be the buffer that data points
// into. False means null data with a size, or a number of the wrong size.
bool MakeRegistryData(DWORD type, const BYTE* data, std::size_t size, std::vector<BYTE>& out)
{
    out.clear();
    if (size != 0 && !data)
        return false;
    switch (type) {
    case 1:   // REG_SZ
    case 2: { // REG_EXPAND_SZ
        // The division drops a partial character at the end.
        std::size_t n = size / sizeof(wchar_t);
        std::wstring text(n, L'\0');
        if (n != 0)
            std::memcpy(text.data(), data, n * sizeof(wchar_t));
        // Callers pass the terminator, or a whole buffer after it; the stored string
        // ends at its last character and gets exactly one terminator back.
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        AppendChars(out, text);
        out.resize(out.size() + sizeof(wchar_t), 0);
        return true;
    }
    case 7: { // REG_MULTI_SZ
        // Rebuilt from its items, so the list ends in exactly one extra terminator whatever was
        // passed: "a" and "b" become a, NUL, b, NUL, NUL, and an empty list becomes a single NUL.
        std::vector<BYTE> copy(data, data + size);
        for (const std::wstring& item : SplitMulti(copy)) {
            AppendChars(out, item);
            out.resize(out.size() + sizeof(wchar_t), 0);
        }
        out.resize(out.size() + sizeof(wchar_t), 0);
        return true;
    }
    case 4: // REG_DWORD
        if (size != 4)
            return false;
        break;
    case 11: // REG_QWORD
        if (size != 8)
            return false;
        break;
    default: break;
    }
    out.assign(data, data + size);
    return true;
}

std::string FormatRegistryText(const RegistryTree& tree)
{
    std::wstring text = L"; Dyvex registry store. Written by the program: edit it only while no Dyvex program runs.\n";
    // The map's order puts a parent before its subkeys, so on reading it is created first and with
    // its own spelling. Keys without values are written too, or they would be lost.
    for (const auto& [folded, key] : tree.Keys()) {
        text += L"\n[";
        AppendKeyPath(text, key.path);
        text += L"]\n";
        for (const RegistryValue& value : key.Values()) {
            // The unnamed value is written as @; the parser refuses an empty quoted name.
            if (value.name.empty()) {
                text += L'@';
            } else {
                AppendQuoted(text, value.name);
            }
            text += L'=';
            AppendData(text, value);
            text += L'\n';
        }
    }
    return WideToUtf8(text);
}

// Rebuilds the tree line by line, with value lines going to the section last opened. On false the
// tree may hold the part read so far, so the caller has to clear it.
bool ParseRegistryText(std::string_view utf8, RegistryTree& tree)
{
    tree.Clear();
    std::wstring text;
    if (!utf8.empty()) {
        // MultiByteToWideChar takes its lengths as int.
        if (utf8.size() > static_cast<std::size_t>(INT32_MAX))
            return false;
        // Invalid UTF-8 fails the whole parse instead of being replaced by other characters, which
        // a later write would make permanent. This first call just counts the characters.
        int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
        if (n <= 0)
            return false;
        text.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                            n);
    }
    RegistryKey* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring_view line = TrimLine(std::wstring_view(text).substr(start, end - start));
        start = end + 1;
        // Comment lines do not enter the tree, so the next write drops them.
        if (line.empty() || line.front() == L';' || line.front() == L'#')
            continue;
        if (line.front() == L'[') {
            if (line.size() < 2 || line.back() != L']')
                return false;
            std::wstring path;
            if (!ReadKeyPath(line.substr(1, line.size() - 2), path))
                return false;
            std::vector<std::wstring_view> parts;
            if (!SplitPath(path, parts) || !RootDisplayName(FoldRegistryName(parts[0])))
                return false;
            // The return value cannot tell an existing key from a path that is too deep, so the
            // pointer is checked instead. A section that appears twice continues the same key.
            tree.Create(path, &current);
            if (!current)
                return false;
            continue;
        }
        if (!current)
            return false;
        RegistryValue value;
        std::size_t pos = 0;
        if (line.front() == L'@') {
            pos = 1;
        } else if (!ReadQuoted(line, pos, value.name) || value.name.empty()) {
            return false;
        }
        if (pos >= line.size() || line[pos] != L'=')
            return false;
        if (!ReadData(line.substr(pos + 1), value))
            return false;
        // When a name repeats within a key, the later line wins.
        current->SetValue(std::move(value));
    }
    return true;
}

// ---- The file ---------------------------------------------------------------------

namespace {

// Accepts absolute paths from the environment and passes over an empty or relative one, so that
// the store's place does not depend on the current directory.
std::string ConfigHome()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.config";
    struct passwd entry;
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The entry's strings live in the local buffer; the returned string is a copy made before that
    // goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return std::string(found->pw_dir) + "/.config";
    return "/tmp";
}

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // For a file directly below the root, as "/x", the part before the slash would be empty.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and any missing parent, new ones private. Returns 0 or an errno.
int MakeFolders(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    // Starts at 1 to pass the leading slash, and treats the end of the path like a separator:
    // "/a/b" makes "/a" at position 2 and "/a/b" at position 4.
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string part = path.substr(0, pos);
        // EEXIST is no failure: the parent was there before, or another process has just made it.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    // EEXIST is also what a plain file in the way gives, so what stands at the path is checked
    // once more.
    if (stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// write may take fewer bytes than offered, so it continues from where the last call stopped. On
// false, errno still holds the reason for the caller.
bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes to a new file beside the target and renames it over the target, so
// the target is always either the old or the new file. Keeps the target's mode.
// Returns 0 or an errno value.
int ReplaceFileAtomically(const std::string& target, const std::string& bytes)
{
    std::string folder = FolderOf(target);
    std::string name = target.substr(target.rfind('/') + 1);
    // In the target's own folder, because rename cannot move a file to another file system.
    std::string temp = folder + "/." + name + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC); // O_EXCL, 0600, a random name
    if (fd < 0)
        return errno;
    int err = 0;
    struct stat old;
    // Without an old file the new one keeps the 0600 it was created with.
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0)
        err = errno;
    if (err == 0 && !WriteAll(fd, bytes))
        err = errno;
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing content.
    if (err == 0 && fsync(fd) != 0)
        err = errno;
    // Closes after a failure as well, but then keeps the earlier error.
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return err;
    }
    // The rename itself is made durable with the folder.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        // The new file is already in place at this point, so a failure here is not reported.
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

// The flock on the lock file beside the store, released when this goes away.
class StoreLock {
public:
    ~StoreLock()
    {
        if (m_fd >= 0)
            close(m_fd); // drops the flock
    }
    // Returns 0 or an errno value.
    int Acquire(const std::string& path, bool exclusive)
    {
        // Someone may replace the lock file while we wait for it; a lock on a file
        // that is no longer at the path excludes nobody, so check and try again.
        for (int attempt = 0; attempt < 100; ++attempt) {
            // A shared lock does not create the lock file, so reading leaves no trace in the
            // folder. O_NOFOLLOW makes the open fail when the last part of the path is a symbolic
            // link.
            int flags = (exclusive ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOFOLLOW;
            int fd = open(path.c_str(), flags, 0600);
            if (fd < 0)
                return errno;
            int rc;
            do
                rc = flock(fd, exclusive ? LOCK_EX : LOCK_SH);
            while (rc != 0 && errno == EINTR);
            struct stat held, current;
            if (rc != 0) {
                int err = errno;
                close(fd);
                return err;
            }
            // Device and inode together identify a file: if they agree, the locked file is the one
            // other processes will open.
            if (fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_dev == current.st_dev &&
                held.st_ino == current.st_ino) {
                m_fd = fd;
                return 0;
            }
            close(fd);
        }
        return EAGAIN;
    }

private:
    int m_fd = -1;
};

// Reads a whole file; returns 0 or an errno value (EFBIG past the limit).
int ReadWholeFile(const std::string& path, std::string& bytes, struct stat& st)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = 0;
    // Taken from the open descriptor, so st describes the very file that is read below, even if
    // the path is replaced meanwhile.
    if (fstat(fd, &st) != 0)
        err = errno;
    else if (!S_ISREG(st.st_mode))
        err = EISDIR;
    else if (static_cast<unsigned long long>(st.st_size) > kMaxStoreBytes)
        err = EFBIG;
    bytes.clear();
    char buffer[65536];
    while (err == 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(n) > kMaxStoreBytes) {
            err = EFBIG;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    return err;
}

} // namespace

RegistryStore& RegistryStore::Instance()
{
    static RegistryStore* store = new RegistryStore; // never destroyed: keys may close during exit
    return *store;
}

std::string RegistryStore::FilePath()
{
    return ConfigHome() + "/dyvex/registry.ini";
}

// The fields by which RefreshLocked notices a change. Replacing the file by a rename brings a new
// inode, and ctime also moves when a file is altered in place and its mtime set back.
RegistryStore::FileIdentity RegistryStore::IdentityOf(const struct stat& st)
{
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<unsigned long long>(st.st_size);
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    id.ctimeSec = st.st_ctim.tv_sec;
    id.ctimeNsec = st.st_ctim.tv_nsec;
    return id;
}

// The caller holds m_lock. Afterwards the tree matches the file, or it is empty and m_corrupt or
// m_unreadable says why, unless the file is simply missing.
void RegistryStore::RefreshLocked(const std::string& path, bool force)
{
    struct stat st;
    FileIdentity now;
    if (stat(path.c_str(), &st) == 0)
        now = IdentityOf(st);
    // This covers a missing file too: the identity then stays at its default and equals the one
    // remembered.
    if (!force && m_loaded && now == m_identity)
        return;
    // Reset before reading, so the early returns below leave an empty tree instead of the content
    // of an earlier file.
    m_tree.Clear();
    m_corrupt = false;
    m_corruptBytes.clear();
    m_unreadable = 0;
    m_identity = now;
    m_loaded = true;
    if (!now.exists)
        return;
    std::string bytes;
    int err = ReadWholeFile(path, bytes, st);
    // The file went away between stat and open, which counts as having no store.
    if (err == ENOENT) {
        m_identity = FileIdentity{};
        return;
    }
    if (err == EFBIG) {
        // Too large to keep a copy of in memory: changes must not replace it.
        m_unreadable = ERROR_FILE_CORRUPT;
        return;
    }
    if (err != 0) {
        // Read goes on with the empty tree, while Modify refuses with this code, so a file that
        // could not be read is not overwritten.
        m_unreadable = ErrorFromErrno(err);
        return;
    }
    // What was read is what the open file held, whatever the path shows by now.
    m_identity = IdentityOf(st);
    if (!ParseRegistryText(bytes, m_tree)) {
        // Drops what was parsed before the bad line. The original bytes are kept so that
        // WriteLocked can set them aside.
        m_tree.Clear();
        m_corrupt = true;
        m_corruptBytes = std::move(bytes);
    }
}

LONG RegistryStore::WriteLocked(const std::string& path)
{
    // The unparsable content is saved under its own name before the store is replaced; if that
    // fails, the store stays untouched.
    if (m_corrupt) {
        int err = ReplaceFileAtomically(path + ".corrupt", m_corruptBytes);
        if (err != 0)
            return static_cast<LONG>(ErrorFromErrno(err));
    }
    int err = ReplaceFileAtomically(path, FormatRegistryText(m_tree));
    if (err != 0)
        return static_cast<LONG>(ErrorFromErrno(err));
    m_corrupt = false;
    m_corruptBytes.clear();
    // The lock keeps other writers out until we are done, so the path shows our file
    // (the rename changed its ctime, hence the stat after it).
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        m_identity = IdentityOf(st);
    else
        m_loaded = false;
    return ERROR_SUCCESS;
}

LONG RegistryStore::Read(const std::function<LONG(const RegistryTree&)>& fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string path = FilePath();
    // Without a lock file nobody has written the store yet (or its folder is not
    // writable); the rename makes every file a reader can see whole anyway.
    StoreLock lock;
    lock.Acquire(path + ".lock", false);
    RefreshLocked(path, false);
    // The function runs while the mutex is held. It must not call Read or Modify itself, as
    // std::mutex cannot be locked twice by one thread.
    return fn(m_tree);
}

LONG RegistryStore::Modify(const std::function<LONG(RegistryTree&, bool* changed)>& fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string path = FilePath();
    // The folder comes first because the lock file is created in it.
    if (int err = MakeFolders(FolderOf(path)))
        return static_cast<LONG>(ErrorFromErrno(err, true));
    StoreLock lock;
    if (int err = lock.Acquire(path + ".lock", true))
        return static_cast<LONG>(ErrorFromErrno(err));
    // Forced, so the change builds on what the file holds under the exclusive lock and not on a
    // copy judged current by its identity.
    RefreshLocked(path, true);
    if (m_unreadable != 0)
        return static_cast<LONG>(m_unreadable);
    bool changed = false;
    // The function has to set changed whenever it alters the tree; otherwise the alteration stays
    // in memory, visible to Read, until the next reload discards it.
    LONG result = fn(m_tree, &changed);
    if (!changed)
        return result;
    LONG written = WriteLocked(path);
    if (written != ERROR_SUCCESS) {
        m_loaded = false; // the change is not in the file: drop it from the copy too
        return written;
    }
    // The function's own result is passed on even after a successful write, so it can report an
    // error and still have its changes saved.
    return result;
}

} // namespace dyvex
