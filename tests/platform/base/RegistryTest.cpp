/*
 * Tests the registry calls, which keep their keys and values in one text file, and the profile
 * class built on them. Tests work from both sides: they change the registry through the API and
 * then parse the file, or put a file in place and look at it through the API. Key, Query,
 * SubkeyNames, ValueNames and KeyExists wrap the API calls, while ReadFile and ReplaceStore handle
 * the file. The RegistryTest fixture deletes the store before a test, so tests do not depend on
 * their order.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"
#include "platform/base/RegistryProfile.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/WinError.h"

namespace {

using dyvex::RegistryStore;

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the store the way another process does: a new file renamed over it.
void ReplaceStore(const std::string& text)
{
    std::string path = RegistryStore::FilePath();
    // The folder may be missing when nothing has been written yet. That it may also exist is why
    // the result is not checked.
    mkdir((path.substr(0, path.rfind('/'))).c_str(), 0700);
    std::string temp = path + ".test";
    {
        // The block closes the stream, and so flushes it, before the rename; otherwise a cut-off
        // file could be put in place.
        std::ofstream out(temp, std::ios::binary);
        out << text;
    }
    ASSERT_EQ(rename(temp.c_str(), path.c_str()), 0);
}

// Creates or opens a key and closes it at the end of the scope. As the key is created when
// missing, this class cannot be used to test whether one exists; KeyExists does that. It converts
// to HKEY, so it can be passed to the API and can be the root of another Key.
class Key {
public:
    explicit Key(LPCWSTR path, HKEY root = HKEY_CURRENT_USER)
    {
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key,
                                  &disposition),
                  ERROR_SUCCESS);
    }
    // A copy would close the same handle a second time.
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    operator HKEY() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

// Gives the bytes of a text as RegSetValueExW takes them, by default with the terminator: "abc"
// becomes four wide characters. Pass false for text that brings its own ends, such as a
// REG_MULTI_SZ list, or to test data without one.
std::vector<BYTE> Bytes(const std::wstring& text, bool terminator = true)
{
    std::vector<BYTE> bytes((text.size() + (terminator ? 1 : 0)) * sizeof(wchar_t));
    // Reading one character past size() is allowed here, since c_str() ends in a terminator.
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

// Asks for the size first and then for the data with a buffer of just that size. Failures are
// recorded in the running test, and the caller still gets a vector.
std::vector<BYTE> Query(HKEY key, LPCWSTR name, DWORD* type = nullptr)
{
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
    data.resize(size);
    return data;
}

std::vector<std::wstring> SubkeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // The length goes in as the buffer's room, terminator included, and comes out as the
        // name's length without it. It must be set anew on each pass, or a short name would shrink
        // the room for the next one.
        DWORD length = 256;
        LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        // An unexpected error has to end the loop as well, as it could come back for every index.
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

// Same scheme as SubkeyNames, with the same in and out meaning of the length. Names come in the
// order the store keeps them, which tests rely on.
std::vector<std::wstring> ValueNames(HKEY key)
{
    std::vector<std::wstring> names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD length = 256;
        LONG rc = RegEnumValueW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, ERROR_SUCCESS);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

// Opens without creating, so the check leaves the store as it was.
bool KeyExists(LPCWSTR path, HKEY root = HKEY_CURRENT_USER)
{
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path, 0, KEY_READ, &key);
    if (key)
        RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// Each test starts from an empty store, also when the tests share one process.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string path = RegistryStore::FilePath();
        unlink(path.c_str());
        // The copy set aside from a corrupt store goes too, so that no test finds one made by
        // another.
        unlink((path + ".corrupt").c_str());
    }
};

// One value to store and read back. The two byte vectors differ where the store tidies up the
// terminators of a string.
struct RoundTripCase {
    const char* label;
    DWORD type;
    std::vector<BYTE> data;     // as passed to RegSetValueExW
    std::vector<BYTE> expected; // as read back
};

// Gives the number's bytes in the machine's own order, the form in which the API takes and returns
// it.
std::vector<BYTE> Dword(DWORD v)
{
    std::vector<BYTE> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

std::vector<BYTE> Qword(ULONGLONG v)
{
    std::vector<BYTE> b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheStoreFile)
{
    // Half of a surrogate pair is not a valid character and has no UTF-8 form, so the store must
    // escape it. It is built from a number because a string literal may not name it.
    std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    // Each string in the list has its own terminator and one more ends the list. It is joined from
    // pieces because a single literal would be cut at its first NUL.
    std::wstring multi = std::wstring(L"one") + L'\0' + L"two \"2\"" + L'\0' + L'\0';
    // A REG_SZ value reads back with exactly one terminator: no bytes at all become one NUL, "abc"
    // without a NUL gains one, and "abc" with three NULs keeps one. Lists, numbers and binary data
    // come back byte for byte.
    const std::vector<RoundTripCase> cases = {
        {"plain", REG_SZ, Bytes(L"C:\\Program Files\\Dyvex"), Bytes(L"C:\\Program Files\\Dyvex")},
        {"quotes and escapes", REG_SZ, Bytes(L"say \"hi\" \\n \\"), Bytes(L"say \"hi\" \\n \\")},
        {"line breaks and tabs", REG_SZ, Bytes(L"a\nb\r\nc\td"), Bytes(L"a\nb\r\nc\td")},
        {"non-ASCII", REG_SZ, Bytes(L"caf\u00e9 \u4e2d \U0001F600"), Bytes(L"caf\u00e9 \u4e2d \U0001F600")},
        {"control and non-scalar", REG_SZ, Bytes(L"\x01\x7f" + surrogate), Bytes(L"\x01\x7f" + surrogate)},
        {"section-like text", REG_SZ, Bytes(L"[HKEY_CURRENT_USER\\x]\n\"a\"=dword:1"),
         Bytes(L"[HKEY_CURRENT_USER\\x]\n\"a\"=dword:1")},
        {"empty", REG_SZ, Bytes(L""), Bytes(L"")},
        {"empty without terminator", REG_SZ, {}, Bytes(L"")},
        {"no terminator passed", REG_SZ, Bytes(L"abc", false), Bytes(L"abc")},
        {"whole buffer passed", REG_SZ, Bytes(std::wstring(L"abc") + L'\0' + L'\0'), Bytes(L"abc")},
        {"expand", REG_EXPAND_SZ, Bytes(L"%HOME%/x"), Bytes(L"%HOME%/x")},
        {"multi", REG_MULTI_SZ, Bytes(multi, false), Bytes(multi, false)},
        {"dword", REG_DWORD, Dword(0x0000000c), Dword(0x0000000c)},
        {"dword high bit", REG_DWORD, Dword(0xFFFFFFFE), Dword(0xFFFFFFFE)},
        {"qword", REG_QWORD, Qword(0x0123456789ABCDEFull), Qword(0x0123456789ABCDEFull)},
        {"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x22}, {0x00, 0xFF, 0x10, 0x22}},
        {"empty binary", REG_BINARY, {}, {}},
        {"none", REG_NONE, {0x01}, {0x01}},
        {"other type", 5, {0x00, 0x00, 0x00, 0x01}, {0x00, 0x00, 0x00, 0x01}},
    };
    {
        Key key(L"Software\\Ostrel Software\\Round Trip");
        for (const RoundTripCase& c : cases) {
            std::wstring name = dyvex::Utf8ToWide(std::string(c.label));
            ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                      ERROR_SUCCESS)
                << c.label;
        }
    }
    // The file alone must carry everything: parse it independently of this process's copy.
    const std::string text = ReadFile(RegistryStore::FilePath());
    dyvex::RegistryTree tree;
    ASSERT_TRUE(dyvex::ParseRegistryText(text, tree)) << text;
    // Writing the parsed tree again must give the same text, which shows that the parser drops
    // nothing the writer puts out.
    EXPECT_EQ(dyvex::FormatRegistryText(tree), text);
    const dyvex::RegistryKey* stored =
        tree.Find(dyvex::FoldRegistryName(L"HKEY_CURRENT_USER\\Software\\Ostrel Software\\Round Trip"));
    ASSERT_NE(stored, nullptr);

    Key key(L"Software\\Ostrel Software\\Round Trip");
    for (const RoundTripCase& c : cases) {
        std::wstring name = dyvex::Utf8ToWide(std::string(c.label));
        DWORD type = 0;
        EXPECT_EQ(Query(key, name.c_str(), &type), c.expected) << c.label;
        EXPECT_EQ(type, c.type) << c.label;
        // Points into the parsed tree, so this checks the file's content, whereas Query above
        // checks what the API returns.
        const dyvex::RegistryValue* value = stored->FindValue(name);
        ASSERT_NE(value, nullptr) << c.label;
        EXPECT_EQ(value->type, c.type) << c.label;
        EXPECT_EQ(value->data, c.expected) << c.label;
    }
}

// A REG_DWORD needs 4 bytes and a REG_QWORD 8, so three bytes are refused for both. A null pointer
// with a size above zero is refused for any data.
TEST_F(RegistryTest, NumbersMustHaveTheirSize)
{
    Key key(L"Software\\Sizes");
    BYTE three[3] = {1, 2, 3};
    EXPECT_EQ(RegSetValueExW(key, L"d", 0, REG_DWORD, three, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, L"q", 0, REG_QWORD, three, 3), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, L"b", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
    // The refused write must not leave a value behind.
    EXPECT_EQ(RegQueryValueExW(key, L"d", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SmallBufferGetsMoreDataWithTheSizeNeeded)
{
    Key key(L"Software\\Sizes");
    ASSERT_EQ(RegSetValueExW(key, L"Text", 0, REG_SZ, Bytes(L"abc").data(), 4 * sizeof(wchar_t)), ERROR_SUCCESS);
    // Three letters and the terminator; sizes are in bytes, not characters.
    const DWORD needed = 4 * sizeof(wchar_t);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    wchar_t buffer[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    // Room for two of the four characters. The call must report the full size and write nothing,
    // rather than fill in a cut-off text.
    size = 2 * sizeof(wchar_t);
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    EXPECT_EQ(buffer[0], L'x'); // untouched

    // The size is both input and output, so it is set again before the next call.
    size = needed;
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, needed);
    EXPECT_STREQ(buffer, L"abc");

    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, as the call could not know how much room there is.
    EXPECT_EQ(RegQueryValueExW(key, L"Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
}

// Both handles name one key although the paths differ in case. Names are matched without case, and
// the spelling used at creation is the one that enumeration returns.
TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstCase)
{
    DWORD disposition = 0;
    HKEY first = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\MixedCase\\Inner", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &first, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    HKEY second = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\mixedcase\\INNER", 0, nullptr, 0, KEY_WRITE, nullptr,
                              &second, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

    DWORD one = 1, two = 2;
    ASSERT_EQ(RegSetValueExW(first, L"Name", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    // Replaces the data of the existing value: one value remains, still spelled "Name", now
    // holding 2.
    ASSERT_EQ(RegSetValueExW(second, L"NAME", 0, REG_DWORD, reinterpret_cast<BYTE*>(&two), 4), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(first), std::vector<std::wstring>{L"Name"});
    EXPECT_EQ(Query(first, L"name"), Dword(2));

    Key parent(L"software\\MIXEDCASE");
    EXPECT_EQ(SubkeyNames(parent), std::vector<std::wstring>{L"Inner"});
    EXPECT_TRUE(KeyExists(L"sOfTwArE\\mixedCASE\\inner"));
    RegCloseKey(first);
    RegCloseKey(second);
}

TEST_F(RegistryTest, EnumerationOrderAndEnd)
{
    Key key(L"Software\\Enum");
    // An open key serves as the root here, so the names are relative to it. The handle closes at
    // the end of each pass; the subkey stays.
    for (LPCWSTR name : {L"beta", L"Alpha", L"gamma", L"alpha two"})
        Key sub(name, key);
    for (LPCWSTR name : {L"z", L"A", L"m"})
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, Bytes(name).data(), 2 * sizeof(wchar_t)), ERROR_SUCCESS);

    // Subkeys come sorted by name without regard to case; values in the order written.
    EXPECT_EQ(SubkeyNames(key), (std::vector<std::wstring>{L"Alpha", L"alpha two", L"beta", L"gamma"}));
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"z", L"A", L"m"}));

    // Room for three letters and a terminator: enough for the value names, too little for the
    // subkey at index 1.
    wchar_t name[4];
    DWORD length = 4;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(length, 10u); // "alpha two" and its terminator
    length = 4;
    // Four subkeys have the indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(RegEnumKeyExW(key, 4, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    length = 4;
    EXPECT_EQ(RegEnumValueW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // Enumerating a value's data uses the query's size rules.
    DWORD type = 0, size = 1;
    BYTE small[1];
    length = 4;
    // The name fits but the data does not, so the call fails and gives the size needed, one letter
    // and a terminator.
    EXPECT_EQ(RegEnumValueW(key, 0, name, &length, nullptr, &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 2 * sizeof(wchar_t));

    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    // The longest name, "alpha two", counts 9 characters without its terminator, unlike the 10
    // that the failed enumeration above asks for. The longest data is in bytes and includes the
    // terminator.
    EXPECT_EQ(maxSubkey, 9u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 2 * sizeof(wchar_t));
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys)
{
    // The unregistration order of the file-manager extension: the inner key first.
    const wchar_t* clsid = L"CLSID\\{11111111-2222-3333-4444-555555555555}";
    // Creating the inner key makes its parents as well, so this one call gives three levels:
    // CLSID, the class and InProcServer32.
    const std::wstring inproc = std::wstring(clsid) + L"\\InProcServer32";
    { Key k(inproc.c_str(), HKEY_CLASSES_ROOT); }

    // The outer key still has a child, so it is refused and nothing below it may be lost.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, clsid), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(KeyExists(inproc.c_str(), HKEY_CLASSES_ROOT));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, inproc.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, clsid), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(clsid, HKEY_CLASSES_ROOT));
    // Deleting a key leaves its parent alone, even when that parent is now empty.
    EXPECT_TRUE(KeyExists(L"CLSID", HKEY_CLASSES_ROOT));
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, clsid), ERROR_FILE_NOT_FOUND);
    // An empty path names the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L""), ERROR_ACCESS_DENIED);
    // The two roots are separate.
    EXPECT_FALSE(KeyExists(L"CLSID"));
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow)
{
    { Key k(L"Software\\Tree\\a\\b\\c"); }
    { Key k(L"Software\\Tree\\a-sibling"); }
    Key tree(L"Software\\Tree");
    DWORD v = 7;
    ASSERT_EQ(RegSetValueExW(tree, L"kept?", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);

    // The sibling's name begins with the deleted name. A delete that compared plain path prefixes
    // would remove "a-sibling" along with "a".
    EXPECT_EQ(RegDeleteTreeW(tree, L"a"), ERROR_SUCCESS);
    EXPECT_FALSE(KeyExists(L"Software\\Tree\\a"));
    EXPECT_FALSE(KeyExists(L"Software\\Tree\\a\\b\\c"));
    EXPECT_TRUE(KeyExists(L"Software\\Tree\\a-sibling"));
    EXPECT_EQ(RegDeleteTreeW(tree, L"a"), ERROR_FILE_NOT_FOUND);

    // Without a subkey the key stays, emptied of subkeys and values.
    EXPECT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(KeyExists(L"Software\\Tree"));
    EXPECT_TRUE(SubkeyNames(tree).empty());
    EXPECT_TRUE(ValueNames(tree).empty());

    EXPECT_EQ(RegDeleteValueW(tree, L"kept?"), ERROR_FILE_NOT_FOUND);
}

// Follows handles that outlive their key. While open, they answer ERROR_KEY_DELETED; once closed,
// ERROR_INVALID_HANDLE.
TEST_F(RegistryTest, HandlesOfDeletedAndClosedKeys)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, L"Software\\Gone\\Child", &key), ERROR_SUCCESS);
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Gone", 0, KEY_READ, &parent), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Gone"), ERROR_SUCCESS);

    DWORD v = 1, size = 4;
    EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExW(parent, L"x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyW(parent, L"New", &sub), ERROR_KEY_DELETED);
    // A failed creation leaves the output handle null, so there is nothing to close.
    EXPECT_EQ(sub, nullptr);

    // A new key at the same path is a different key.
    { Key again(L"Software\\Gone\\Child"); }
    // The handle belongs to the key it was opened on and not to the path. Otherwise an old handle
    // would quietly write into the new key.
    EXPECT_EQ(RegSetValueExW(key, L"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_KEY_DELETED);

    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(key, L"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExW(nullptr, L"x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // Closing a predefined root succeeds and has no effect: the next call still gets as far as a
    // missing subkey.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Gone\\Nothing", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ChangesByAnotherWriterAreSeen)
{
    Key key(L"Software\\Shared");
    Key sub(L"Software\\Shared\\Sub");
    DWORD v = 1, size = 4;
    ASSERT_EQ(RegSetValueExW(key, L"Mine", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_SUCCESS);
    // The new file replaces the whole store. It has neither "Mine" nor the Sub key, so finding
    // "Theirs" shows that the open handle reads the new file and not a copy in memory.
    ReplaceStore("[HKEY_CURRENT_USER\\Software\\Shared]\n\"Theirs\"=dword:00000002\n");
    EXPECT_EQ(ValueNames(key), std::vector<std::wstring>{L"Theirs"});
    EXPECT_EQ(Query(key, L"theirs"), Dword(2));
    // A key the other writer removed reads as deleted.
    EXPECT_EQ(RegQueryValueExW(sub, L"x", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, StoreFileIsPrivateAndKeepsItsMode)
{
    { Key k(L"Software\\Mode"); }
    const std::string path = RegistryStore::FilePath();
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(path.substr(0, path.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Sets a mode other than the default before another write. If a write puts a new file in
    // place, it has to carry the mode over, or 0640 would fall back to 0600.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    { Key k(L"Software\\Mode\\Again"); }
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The text is a std::string because it may hold bytes that are not text, NUL among them.
struct CorruptCase {
    const char* label;
    std::string text;
};

TEST_F(RegistryTest, CorruptStoreReadsAsEmptyAndIsKeptAsideOnTheNextWrite)
{
    // Builds one section 600 keys below the root. Its syntax is fine, so only the depth can make
    // the parser refuse it.
    std::string deep = "[HKEY_CURRENT_USER";
    for (int i = 0; i < 600; ++i)
        deep += "\\k";
    deep += "]\n";
    // A single bad line spoils the whole store: some cases also hold a proper section for
    // Software\X, which must still not show up. The last case gives its length, 15, because the
    // text starts with a NUL.
    const std::vector<CorruptCase> cases = {
        {"invalid UTF-8", "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=sz:\"\xff\xfe\"\n"},
        {"value before any section", "\"a\"=dword:00000001\n[HKEY_CURRENT_USER\\Software\\X]\n"},
        {"unknown escape", "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=sz:\"\\q\"\n"},
        {"unterminated string", "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=sz:\"abc\n"},
        {"short dword", "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=dword:1\n"},
        {"unknown type", "[HKEY_CURRENT_USER\\Software\\X]\n\"a\"=float:1.0\n"},
        {"unknown root", "[HKEY_SOMEWHERE\\Software\\X]\n"},
        {"empty key name", "[HKEY_CURRENT_USER\\Software\\\\X]\n"},
        {"unclosed section", "[HKEY_CURRENT_USER\\Software\\X\n"},
        {"too deep", deep},
        {"binary garbage", std::string("\x00\x01\x02 not a store", 15)},
    };
    const std::string path = RegistryStore::FilePath();
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.label);
        ReplaceStore(c.text);
        EXPECT_FALSE(KeyExists(L"Software\\X"));
        EXPECT_TRUE(SubkeyNames(HKEY_CURRENT_USER).empty());
        // Reading must not repair or move the file, so the content is still there for someone to
        // rescue.
        EXPECT_EQ(ReadFile(path), c.text); // reading leaves it alone

        { Key k(L"Software\\Fresh"); }
        // The first write sets the bad file aside unchanged and starts a new store. Each case
        // replaces the copy left by the one before.
        EXPECT_EQ(ReadFile(path + ".corrupt"), c.text);
        dyvex::RegistryTree tree;
        ASSERT_TRUE(dyvex::ParseRegistryText(ReadFile(path), tree));
        EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{L"Software"});
        EXPECT_TRUE(KeyExists(L"Software\\Fresh"));
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, L"Software"), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, HandWrittenStoreIsRead)
{
    // Covers what a person may type and the writer need not produce: comments, blank lines, spaces
    // around a section, a root in lower case, CRLF line ends and mixed-case hex. In the key name
    // %{25} stands for the character with hex code 25, the percent sign.
    ReplaceStore("; comment\n"
                 "# another\n"
                 "\n"
                 "  [hkey_current_user\\Software\\Hand %{25} Made]  \r\n"
                 "@=sz:\"default\"\r\n"
                 "\"List\"=multi:\"a\",\"b\"\n"
                 "\"Blob\"=hex:0A,ff\n");
    // Parents of a section exist even without sections of their own.
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{L"Software"});
    Key key(L"Software\\Hand % Made");
    // The line starting with @ is the key's unnamed value, reached by a null name as well as by an
    // empty one.
    EXPECT_EQ(Query(key, nullptr), Bytes(L"default"));
    EXPECT_EQ(Query(key, L""), Bytes(L"default"));
    EXPECT_EQ(Query(key, L"Blob"), (std::vector<BYTE>{0x0A, 0xFF}));
    std::wstring multi = std::wstring(L"a") + L'\0' + L"b" + L'\0' + L'\0';
    EXPECT_EQ(Query(key, L"List"), Bytes(multi, false));
}

TEST_F(RegistryTest, ProfileValuesLiveUnderTheApplicationKey)
{
    dyvex::RegistryProfile profile;
    // Before SetRegistryKey there is no place to store anything, so reads give the default and
    // writes fail.
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"Configuration Ver", 5), 5u);
    EXPECT_FALSE(profile.WriteProfileInt(L"Settings", L"Configuration Ver", 12));

    profile.SetRegistryKey(L"Ostrel Software", L"Dyvex");
    EXPECT_EQ(profile.AppKeyPath(), L"Software\\Ostrel Software\\Dyvex");
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"Configuration Ver", 0), 0u);
    EXPECT_FALSE(KeyExists(L"Software\\Ostrel Software")); // reading creates nothing

    EXPECT_TRUE(profile.WriteProfileInt(L"Settings", L"Configuration Ver", 12));
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"Configuration Ver", 0), 12u);
    // The key exists by now, so this opens it. Reading through the plain API shows where the
    // profile put the value and that an int is stored as a REG_DWORD.
    Key settings(L"Software\\Ostrel Software\\Dyvex\\Settings");
    EXPECT_EQ(Query(settings, L"Configuration Ver"), Dword(12));

    EXPECT_EQ(profile.GetProfileString(L"Settings", L"Name", L"none"), L"none");
    EXPECT_TRUE(profile.WriteProfileString(L"Settings", L"Name", L"caf\u00e9 \"x\""));
    EXPECT_EQ(profile.GetProfileString(L"Settings", L"Name"), L"caf\u00e9 \"x\"");
    // Another type than asked for gives the default.
    EXPECT_EQ(profile.GetProfileInt(L"Settings", L"Name", 3), 3u);

    // The zero in the middle shows that binary data is kept by size and does not end at a NUL.
    BYTE blob[] = {1, 2, 3, 0, 255};
    EXPECT_TRUE(profile.WriteProfileBinary(L"Workspace", L"State", blob, sizeof blob));
    LPBYTE data = nullptr;
    UINT size = 0;
    ASSERT_TRUE(profile.GetProfileBinary(L"Workspace", L"State", &data, &size));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), std::vector<BYTE>(blob, blob + sizeof blob));
    // GetProfileBinary allocates the buffer and the caller owns it; it must be freed with
    // delete[].
    delete[] data;
    EXPECT_FALSE(profile.GetProfileBinary(L"Workspace", L"Missing", &data, &size));
    // A failed read sets the pointer to null, so it no longer points at the buffer just freed.
    EXPECT_EQ(data, nullptr);

    // A null text deletes the value, after which reads give the default again. A null name, as in
    // the call on "Workspace", deletes that whole section and leaves the others.
    EXPECT_TRUE(profile.WriteProfileString(L"Settings", L"Name", nullptr));
    EXPECT_EQ(profile.GetProfileString(L"Settings", L"Name", L"gone"), L"gone");
    EXPECT_TRUE(profile.WriteProfileString(L"Workspace", nullptr, nullptr));
    EXPECT_FALSE(KeyExists(L"Software\\Ostrel Software\\Dyvex\\Workspace"));
    EXPECT_TRUE(KeyExists(L"Software\\Ostrel Software\\Dyvex\\Settings"));
}

} // namespace
