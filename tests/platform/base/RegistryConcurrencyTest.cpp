/*
 * Proves that two processes writing to one registry key at the same time lose no update and never
 * leave a broken store file. The peer process and the test each write their own series of numbered
 * values, while a reader thread parses the file over and over. Lines exchanged with the peer set
 * the order: "ready", then "go" once the key is open, then "done". At the end the key must hold
 * both series in full.
 */
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/CodePage.h"
#include "platform/base/Registry.h"
#include "platform/base/RegistryStore.h"
#include "platform/base/TestPeer.h"
#include "platform/base/WinError.h"

namespace {

constexpr int kValuesEach = 300;
const wchar_t kSharedKey[] = L"Software\\Ostrel Software\\Dyvex\\Concurrent";

// How many values of the form <prefix><n> the key holds, or -1 when they are not
// exactly <prefix>0 ... <prefix><count-1>. Each writer writes in order, so any state of
// the store that lost no update shows a whole prefix of each writer's values.
int PrefixCount(const dyvex::RegistryKey& key, const std::wstring& prefix)
{
    std::set<int> seen;
    for (const dyvex::RegistryValue& v : key.Values())
        if (v.name.compare(0, prefix.size(), prefix) == 0)
            seen.insert(std::stoi(v.name.substr(prefix.size())));
    int count = static_cast<int>(seen.size());
    // Numbers in a set are distinct and sorted, so checking both ends is enough: {0, 1, 2} has
    // count 3 and last 2, while {0, 2} has count 2 and last 2, not 1, and gives -1.
    if (count > 0 && (*seen.begin() != 0 || *seen.rbegin() != count - 1))
        return -1;
    return count;
}

TEST(RegistryConcurrencyTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Values left from an earlier run would spoil the counts.
    unlink(dyvex::RegistryStore::FilePath().c_str());
    dyvex::test::TestPeer peer({"registry-write", dyvex::WideToUtf8(std::wstring(kSharedKey)), "peer",
                                std::to_string(kValuesEach)});
    ASSERT_EQ(peer.ReadLine(), "ready");

    // A reader that looks at the file itself all through the writes: each file it sees
    // must be whole, and never fewer of a writer's values than it saw before.
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0}, badReads{0}, lostValues{0};
    std::thread reader([&] {
        const std::string path = dyvex::RegistryStore::FilePath();
        // The parsed tree is searched by full path, root name included, in folded case.
        const std::wstring folded = dyvex::FoldRegistryName(std::wstring(L"HKEY_CURRENT_USER\\") + kSharedKey);
        int lastPeer = 0, lastSelf = 0;
        // In a do loop, continue jumps to the condition, so a missing file or key cannot keep the
        // thread from ending.
        do {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                continue;
            std::ostringstream text;
            text << in.rdbuf();
            dyvex::RegistryTree tree;
            ++reads;
            if (!dyvex::ParseRegistryText(text.str(), tree)) {
                ++badReads;
                continue;
            }
            const dyvex::RegistryKey* key = tree.Find(folded);
            if (!key)
                continue;
            int peerCount = PrefixCount(*key, L"peer");
            int selfCount = PrefixCount(*key, L"self");
            // A gap counts as a loss too: PrefixCount then gives -1, which is below the starting
            // value 0.
            if (peerCount < lastPeer || selfCount < lastSelf)
                ++lostValues;
            lastPeer = std::max(lastPeer, peerCount);
            lastSelf = std::max(lastSelf, selfCount);
        } while (writing.load());
    });

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kSharedKey, &key), ERROR_SUCCESS);
    peer.Send("go");
    for (int i = 0; i < kValuesEach; ++i) {
        std::wstring name = L"self" + std::to_wstring(i);
        DWORD value = static_cast<DWORD>(i);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
    }
    EXPECT_EQ(peer.ReadLine(), "done");
    EXPECT_EQ(peer.ExitCode(), 0);
    // Cleared only after the peer is done, so the reader covers the writes of both sides.
    writing = false;
    reader.join();

    // Without at least one read, the zero counts below would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_EQ(lostValues.load(), 0);

    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, static_cast<DWORD>(2 * kValuesEach));
    for (int i = 0; i < kValuesEach; ++i) {
        for (const wchar_t* prefix : {L"peer", L"self"}) {
            std::wstring name = prefix + std::to_wstring(i);
            DWORD value = 0, size = sizeof value, type = 0;
            ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
                      ERROR_SUCCESS)
                << dyvex::WideToUtf8(name);
            EXPECT_EQ(value, static_cast<DWORD>(i));
        }
    }
    RegCloseKey(key);
}

} // namespace
