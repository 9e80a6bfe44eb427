/*
 * Checks that registering a window message name gives one stable id per name, without regard to
 * case, also when several threads register the same names at once. The first test covers the id
 * range, the table shared with clipboard formats and bad names; the second compares the ids that
 * eight threads got.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Messages.h"

namespace {

TEST(RegisteredMessages, OneIdPerNameInAnyCase)
{
    UINT id = ::RegisterWindowMessageW(L"RM_LINESGRAPH_CURRENT_LINE");
    EXPECT_GE(id, 0xC000u);
    EXPECT_LE(id, 0xFFFFu);
    EXPECT_EQ(::RegisterWindowMessageW(L"rm_linesgraph_current_line"), id);
    EXPECT_EQ(::RegisterWindowMessageW(L"Rm_LinesGraph_Current_Line"), id);

    UINT other = ::RegisterWindowMessageW(L"ID_MSG_COMBOBOXEX_AFTER_SELECTED");
    EXPECT_GE(other, 0xC000u);
    EXPECT_NE(other, id);
    // Clipboard formats share the table.
    EXPECT_EQ(::RegisterClipboardFormatW(L"id_msg_comboboxex_after_selected"), other);

    // Zero lies outside the id range, so it can stand for failure.
    EXPECT_EQ(::RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(::RegisterWindowMessageW(nullptr), 0u);
}

TEST(RegisteredMessages, ThreadsRegisteringTogetherAgree)
{
    constexpr int kThreads = 8;
    constexpr int kNames = 50;
    std::array<std::vector<UINT>, kThreads> ids;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ids] {
            for (int n = 0; n < kNames; ++n) {
                // Each thread registers the names in another order and case.
                int name = (n + t * 7) % kNames;
                std::wstring text = (t % 2 ? L"Shared Name " : L"SHARED NAME ") + std::to_wstring(name);
                // Entries come in pairs, name number and then id. A thread touches only its own
                // vector, so no lock is needed.
                ids[t].push_back(name);
                ids[t].push_back(::RegisterWindowMessageW(text.c_str()));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Zero marks a name not met yet; the first id found becomes the one the other threads must
    // match.
    std::vector<UINT> byName(kNames, 0);
    for (const std::vector<UINT>& pairs : ids) {
        for (std::size_t i = 0; i < pairs.size(); i += 2) {
            UINT& expected = byName[pairs[i]];
            if (expected == 0)
                expected = pairs[i + 1];
            EXPECT_EQ(pairs[i + 1], expected) << "name " << pairs[i];
        }
    }
    for (int a = 0; a < kNames; ++a) {
        for (int b = a + 1; b < kNames; ++b)
            EXPECT_NE(byName[a], byName[b]);
    }
}

}  // namespace
