/*
 * Checks how the history list takes in, matches, trims and gives up entries. Each test starts with
 * its own CAppSettings, and the tests create the files they name on disk first, because a pair
 * whose paths are missing counts as nothing to add. They then read the list directly, where the
 * head is the newest entry and the tail the oldest.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"
#include "settings/AppSettings.h"

namespace {

class History : public ::testing::Test {
protected:
    CString MakeFile(LPCWSTR name)
    {
        // Named for this suite: the process's other tests share the private folder.
        CString path = dyvex::GetPrivateTempFolder() + L"history-" + name;
        // Only the file's existence matters, so one left by an earlier run is reused as it is.
        int fd = ::open(dyvex::PathToNative(path).c_str(), O_WRONLY | O_CREAT, 0600);
        if (fd >= 0)
            ::close(fd);
        return path;
    }
    CAppSettings s{nullptr};
};

TEST_F(History, MostRecentFirstAndCaseInsensitiveMatch)
{
    CString a = MakeFile(L"a.c"), b = MakeFile(L"b.c"), c = MakeFile(L"c.c");
    EXPECT_EQ(s.AddHistory2Way(a, b, 1), 1);
    EXPECT_EQ(s.AddHistory2Way(a, c, 1), 1);
    ASSERT_EQ(s.m_HistoryList.GetCount(), 2);
    CString upperA = a, upperB = b;
    upperA.MakeUpper();
    upperB.MakeUpper();
    // The pair a, b had slipped behind a, c. Adding it again moves it to the head and changes its
    // kind from 1 to 0, without a third entry.
    EXPECT_EQ(s.AddHistory2Way(upperA, upperB, 0), 1);
    ASSERT_EQ(s.m_HistoryList.GetCount(), 2);
    THistoryItem* head = s.m_HistoryList.GetHead();
    EXPECT_EQ(head->secondPath, b); // the stored paths stay
    EXPECT_EQ(head->kind, 0);
    EXPECT_EQ(head->time.GetLength(), 19);
}

TEST_F(History, NothingToAdd)
{
    EXPECT_EQ(s.AddHistory2Way(nullptr, L"", 1), 0);
    EXPECT_EQ(s.AddHistory2Way(L"/no/such/a", L"/no/such/b", 1), 0);
    EXPECT_EQ(s.AddHistory3Way(nullptr, nullptr, L""), 0);
    EXPECT_TRUE(s.m_HistoryList.IsEmpty());
    CString a = MakeFile(L"only.c");
    // One existing path is enough; the missing one is stored as an empty string.
    EXPECT_EQ(s.AddHistory2Way(a, L"/no/such/b", 1), 1);
    EXPECT_EQ(s.m_HistoryList.GetHead()->secondPath, CString());
}

TEST_F(History, LimitDropsTheOldest)
{
    s.GeneralAmountHistory = 3;
    CString f[4] = {MakeFile(L"1"), MakeFile(L"2"), MakeFile(L"3"), MakeFile(L"4")};
    for (int i = 0; i < 4; ++i)
        s.AddHistory2Way(f[i], f[(i + 1) % 4], 1);
    ASSERT_EQ(s.m_HistoryList.GetCount(), 3);
    // The pairs start with f[0] to f[3] in turn; the fourth pushes out the first, so f[1] is now
    // the oldest.
    EXPECT_EQ(s.m_HistoryList.GetTail()->firstPath, f[1]);
    s.GeneralAmountHistory = 0;
    // A limit of 0 empties the list, older entries included, yet the call still returns 1.
    EXPECT_EQ(s.AddHistory2Way(f[0], f[2], 1), 1);
    EXPECT_TRUE(s.m_HistoryList.IsEmpty());
}

TEST_F(History, TwoWayAndThreeWayNeverMatchEachOther)
{
    CString a = MakeFile(L"x"), b = MakeFile(L"y"), c = MakeFile(L"z");
    s.AddHistory3Way(a, b, c);
    s.AddHistory2Way(a, b, 1);
    EXPECT_EQ(s.m_HistoryList.GetCount(), 2);
    s.AddHistory3Way(a, b, a);
    // This triple is already stored, so it returns to the head and the count stays at 3.
    s.AddHistory3Way(a, b, c);
    ASSERT_EQ(s.m_HistoryList.GetCount(), 3);
    EXPECT_EQ(s.m_HistoryList.GetHead()->thirdPath, c);
    EXPECT_EQ(s.m_HistoryList.GetHead()->kind, 2);
}

TEST_F(History, RemoveHistoryItem)
{
    CString a = MakeFile(L"r1"), b = MakeFile(L"r2");
    s.AddHistory2Way(a, b, 1);
    THistoryItem* item = s.m_HistoryList.GetHead();
    EXPECT_EQ(s.RemoveHistoryItem(item), 1);
    EXPECT_EQ(item, nullptr);
    THistoryItem stranger;
    THistoryItem* p = &stranger;
    // An item that is not in the list is refused and the pointer is left alone, whereas a removal
    // sets it to null.
    EXPECT_EQ(s.RemoveHistoryItem(p), 0);
    EXPECT_EQ(p, &stranger);
}

} // namespace
