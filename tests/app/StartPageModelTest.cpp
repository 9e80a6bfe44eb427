/*
 * Checks the logic behind the start page without a window. History entries are sorted into age
 * groups by calendar day, turned into node texts and tool tips, and gathered into path lists for
 * the three boxes. The tree model is built once from the history and then follows it as entries
 * are reused, dropped or removed, so the tests change the history first and let the tree catch up.
 * The last tests turn the contents of the boxes into the action to take.
 */
#include "app/StartPageModel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dyvex::start;

namespace {

// Builds a local time from ordinary calendar numbers: tm counts years from 1900 and months from 0.
std::time_t LocalTime(int year, int month, int day, int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // -1 lets mktime work out whether daylight saving applies on that day; a fixed value could
    // shift the result by an hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The defaults suit a two-way entry without a time. In these tests kind 0 is used for folders, 1
// for files and 2 for three paths.
THistoryItem Item(int kind, const wchar_t* first, const wchar_t* second, const wchar_t* third = L"",
                  const wchar_t* time = L"")
{
    THistoryItem item;
    item.kind = kind;
    item.firstPath = first;
    item.secondPath = second;
    item.thirdPath = third;
    item.time = time;
    return item;
}

} // namespace

TEST(HistoryAgeGroup, GroupsByCalendarDayOfAFixedClock)
{
    // The clock is passed in, so the expected groups do not depend on the day the test runs.
    const std::time_t now = LocalTime(2026, 3, 15, 10, 30);
    // Calendar days count, not hours: 23:59:59 on the 14th is only ten and a half hours before
    // now, yet it is yesterday. The 11th is 15 - 11 = 4 days back and still in the group, the 10th
    // is 5 and falls out. In the nonsense row month 13 becomes January 2027 and the surplus days
    // and hours lead into February, so it counts as a future date.
    struct Case {
        const wchar_t* time;
        int group;
    } cases[] = {
        {L"2026-03-15 00:00:01", GroupToday},
        {L"2026-03-15 23:59:59", GroupToday}, // later today than now is still today
        {L"2026-03-14 23:59:59", GroupYesterday},
        {L"2026-03-13 12:00:00", GroupLastFourDays},
        {L"2026-03-11 08:00:00", GroupLastFourDays}, // four days ago
        {L"2026-03-10 23:59:59", GroupOthers},       // five days ago
        {L"2026-03-16 00:00:00", GroupLastFourDays}, // a date in the future
        {L"2027-01-01 00:00:00", GroupLastFourDays},
        {L"", GroupOthers},                          // read as 1 January 1980
        {L"2026", GroupOthers},                      // 1 January of that year
        {L"garbage", GroupOthers},
        {L"2026-13-45 99:99:99", GroupLastFourDays}, // nonsense rolls forward, never fails
        {L"2026-02-28", GroupOthers},
        {L"2025-03-15 10:30:00", GroupOthers},       // the same day a year ago
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryAgeGroup(c.time, now), c.group) << CStringA(c.time).GetString();
}

TEST(HistoryAgeGroup, MonthAndYearBoundaries)
{
    // Five minutes past midnight, so an entry six minutes old already belongs to another day,
    // month and year. The 28th of December is four days back and the 27th is five.
    const std::time_t newYear = LocalTime(2026, 1, 1, 0, 5);
    EXPECT_EQ(HistoryAgeGroup(L"2025-12-31 23:59:00", newYear), GroupYesterday);
    EXPECT_EQ(HistoryAgeGroup(L"2025-12-28 10:00:00", newYear), GroupLastFourDays);
    EXPECT_EQ(HistoryAgeGroup(L"2025-12-27 10:00:00", newYear), GroupOthers);
    const std::time_t march = LocalTime(2024, 3, 1, 12, 0); // a leap year
    EXPECT_EQ(HistoryAgeGroup(L"2024-02-29 12:00:00", march), GroupYesterday);
}

TEST(HistoryGroupName, FourFixedGroups)
{
    // The names are plain wide strings, so they are compared by content; EXPECT_EQ would compare
    // the pointers.
    EXPECT_STREQ(HistoryGroupName(GroupToday), L"Today");
    EXPECT_STREQ(HistoryGroupName(GroupYesterday), L"Yesterday");
    EXPECT_STREQ(HistoryGroupName(GroupLastFourDays), L"The last 4 days");
    EXPECT_STREQ(HistoryGroupName(GroupOthers), L"Others");
}

TEST(HistoryItemText, NamesOfTheNode)
{
    // Equal names collapse into one without regard to case, keeping the spelling of the first.
    // With three paths all three must match: x.c, x.c and y.c are written out in full. A trailing
    // slash is dropped before the name is taken, a backslash belongs to the name, and an empty
    // second path still shows the arrow.
    struct Case {
        THistoryItem item;
        const wchar_t* text;
    } cases[] = {
        {Item(1, L"/a/left.txt", L"/b/right.txt"), L"left.txt <--> right.txt"},
        {Item(1, L"/a/same.txt", L"/b/same.txt"), L"same.txt"},
        {Item(1, L"/a/Case.txt", L"/b/case.TXT"), L"Case.txt"},
        {Item(0, L"/src/one/", L"/src/two"), L"one <--> two"},
        {Item(0, L"C:", L"/x/D:"), L"C: <--> D:"},
        {Item(1, L"/d\\x/eq\\ual.txt", L"/e/eq\\ual.txt"), L"eq\\ual.txt"},
        {Item(1, L"/a/only.txt", L""), L"only.txt <--> "},
        {Item(2, L"/t/m.c", L"/b/m.c", L"/m/M.C"), L"m.c"},
        {Item(2, L"/t/their.c", L"/b/base.c", L"/m/mine.c"), L"their.c <--> base.c <--> mine.c"},
        {Item(2, L"/t/x.c", L"/b/x.c", L"/m/y.c"), L"x.c <--> x.c <--> y.c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildHistoryItemText(c.item), CString(c.text)) << CStringA(c.text).GetString();
}

TEST(HistoryToolTip, FullPathsAndTheCut)
{
    EXPECT_EQ(BuildHistoryToolTip(Item(1, L"/a/l", L"/b/r")), CString(L"/a/l <--> /b/r"));
    EXPECT_EQ(BuildHistoryToolTip(Item(2, L"/t", L"/b", L"/m")), CString(L"/t <--> /b <--> /m"));
    // Longer than the limit, so it must come back with exactly the permitted length.
    CString longText(L'x', 200);
    EXPECT_EQ(CutHistoryToolTip(longText).GetLength(), kHistoryToolTipLength);
    EXPECT_EQ(CutHistoryToolTip(L"short"), CString(L"short"));
    // A text of just the permitted length is the boundary case and must pass unchanged.
    CString exact(L'y', kHistoryToolTipLength);
    EXPECT_EQ(CutHistoryToolTip(exact), exact);
}

TEST(PathLists, FirstSecondAndBothIntoTheThird)
{
    std::vector<THistoryItem> items;
    for (int i = 0; i < 8; ++i) {
        CString l, r;
        l.Format(L"/l%d", i);
        r.Format(L"/r%d", i);
        items.push_back(Item(1, l, r));
    }
    // Goes in directly after the first entry, so if the repeat or the empty path took a place, all
    // later positions would shift.
    items.insert(items.begin() + 1, Item(1, L"/L0", L"")); // a case-only repeat, an empty second
    // The addresses are taken only after the insertion, because growing or shifting the vector
    // would leave earlier pointers aimed at the wrong items.
    std::vector<const THistoryItem*> list;
    for (const auto& item : items)
        list.push_back(&item);
    // Each list stops at five although eight different pairs are offered. The third list takes the
    // first and second path of each entry in turn: /l0, /r0, /l1, /r1, /l2.
    TPathLists lists = CollectPathLists(list);
    ASSERT_EQ(lists.first.size(), 5u);
    EXPECT_EQ(lists.first[0], CString(L"/l0"));
    EXPECT_EQ(lists.first[1], CString(L"/l1")); // "/L0" was the same without regard to case
    EXPECT_EQ(lists.first[4], CString(L"/l4"));
    ASSERT_EQ(lists.second.size(), 5u);
    EXPECT_EQ(lists.second[0], CString(L"/r0"));
    ASSERT_EQ(lists.third.size(), 5u);
    EXPECT_EQ(lists.third[0], CString(L"/l0"));
    EXPECT_EQ(lists.third[1], CString(L"/r0"));
    EXPECT_EQ(lists.third[2], CString(L"/l1"));
    EXPECT_EQ(lists.third[4], CString(L"/l2"));
}

TEST(PathLists, ThirdPathOfAMergeIsNotListed)
{
    THistoryItem merge = Item(2, L"/t", L"/b", L"/m");
    TPathLists lists = CollectPathLists({&merge});
    // The list has room for five, so "/m" is absent by rule and not for lack of space.
    EXPECT_EQ(lists.third, (std::vector<CString>{L"/t", L"/b"}));
}

// The store owns the entries and the history only points to them. Each entry is allocated
// separately, so its address stays valid when the store grows, and the tree can use it as the
// entry's identity.
class HistoryTreeModelTest : public ::testing::Test {
protected:
    // Owned here the way the settings own them: the history list holds the addresses.
    std::vector<std::unique_ptr<THistoryItem>> store;
    std::vector<THistoryItem*> history; // newest first
    std::time_t now = LocalTime(2026, 3, 15, 10, 30);
    CHistoryTreeModel tree;

    // Adds to the store and the history but not to the tree, so a test has to call Rebuild or
    // ShowNewest before it looks at the groups.
    THistoryItem* Add(const wchar_t* time, bool atHead)
    {
        store.push_back(std::make_unique<THistoryItem>(Item(1, L"/a", L"/b", L"", time)));
        THistoryItem* item = store.back().get();
        history.insert(atHead ? history.begin() : history.end(), item);
        return item;
    }
    // Every node names an entry of the history, and each entry names its own node.
    void ExpectConsistent()
    {
        size_t listed = 0;
        for (int g = 0; g < GroupCount; ++g)
            for (THistoryItem* item : tree.GroupEntries(g)) {
                // This has to come before item is dereferenced: an entry that has left the history
                // may already be freed, and the assertion returns before its treeItem is read.
                ASSERT_NE(std::find(history.begin(), history.end(), item), history.end());
                EXPECT_EQ(tree.EntryOf(item->treeItem), item);
                ++listed;
            }
        // Equal counts show that no entry is held by the tree outside its groups.
        EXPECT_EQ(listed, tree.EntryCount());
    }
};

TEST_F(HistoryTreeModelTest, RebuildGroupsEveryEntry)
{
    THistoryItem* today = Add(L"2026-03-15 09:00:00", false);
    THistoryItem* old = Add(L"2020-01-01 09:00:00", false);
    tree.Rebuild(history, now);
    EXPECT_EQ(tree.GroupEntries(GroupToday), std::vector<THistoryItem*>{today});
    EXPECT_EQ(tree.GroupEntries(GroupOthers), std::vector<THistoryItem*>{old});
    // Group nodes and entry nodes share one id type, so the model must be able to tell them apart.
    EXPECT_TRUE(tree.IsGroupNode(CHistoryTreeModel::GroupNode(GroupOthers)));
    EXPECT_FALSE(tree.IsGroupNode(today->treeItem));
    ExpectConsistent();
}

TEST_F(HistoryTreeModelTest, NewestMovesToTheTopOfToday)
{
    Add(L"2026-03-15 09:00:00", false);
    THistoryItem* older = Add(L"2026-03-12 09:00:00", false);
    tree.Rebuild(history, now);
    // Reusing an older comparison moves it to the head of the history.
    std::erase(history, older);
    history.insert(history.begin(), older);
    // ShowNewest takes the head of the history and is given no clock. The entry still carries the
    // time of the 12th, yet it moves to Today because being first means it was just used.
    CHistoryTreeModel::NodeId node = tree.ShowNewest(history);
    EXPECT_EQ(tree.EntryOf(node), older);
    EXPECT_EQ(tree.GroupEntries(GroupToday).front(), older);
    EXPECT_TRUE(tree.GroupEntries(GroupLastFourDays).empty());
    // Asked again with nothing changed, it stays where it is.
    EXPECT_EQ(tree.ShowNewest(history), node);
    ExpectConsistent();
}

TEST_F(HistoryTreeModelTest, EntriesDroppedByTheHistoryLimitLeaveTheTree)
{
    Add(L"2026-03-15 09:00:00", false);
    Add(L"2026-03-01 09:00:00", false);
    tree.Rebuild(history, now);
    // A new comparison pushes the oldest entry out of a history of two.
    THistoryItem* dropped = history.back();
    history.pop_back();
    // The entry is freed before the tree hears of it, so the tree still holds its address.
    // ShowNewest has to find such leftovers by comparing addresses with the history, without
    // reading the entry.
    std::erase_if(store, [&](const auto& p) { return p.get() == dropped; });
    Add(L"2026-03-15 10:29:00", true);
    tree.ShowNewest(history);
    // The new comparison and the one from 09:00 remain; the entry of the 1st was the only one in
    // its group.
    EXPECT_EQ(tree.EntryCount(), 2u);
    EXPECT_TRUE(tree.GroupEntries(GroupOthers).empty());
    ExpectConsistent();
}

TEST_F(HistoryTreeModelTest, RemovingAGroupLeavesTheEmptyGroup)
{
    THistoryItem* a = Add(L"2026-03-15 09:00:00", false);
    THistoryItem* b = Add(L"2026-03-15 08:00:00", false);
    tree.Rebuild(history, now);
    for (THistoryItem* item : tree.GroupEntries(GroupToday)) {
        // The entry leaves the tree first and the history after it, while the object itself stays
        // alive in the store, so its treeItem can still be checked below.
        tree.RemoveEntry(item);
        std::erase(history, item);
    }
    // Zero marks an entry that has no node; the removal must reset it so that no old id is left
    // behind.
    EXPECT_EQ(a->treeItem, 0u);
    EXPECT_EQ(b->treeItem, 0u);
    EXPECT_TRUE(tree.GroupEntries(GroupToday).empty());
    EXPECT_TRUE(tree.IsGroupNode(CHistoryTreeModel::GroupNode(GroupToday)));
    ExpectConsistent();
}

TEST(StartDecisions, OpenForEachCombinationOfBoxes)
{
    // One filled box is enough to open, and only when all visible boxes are empty does the picker
    // run. In two-way mode the third text is ignored, so "/ignored" alone still leads to the
    // picker, while "/m" alone opens a three-way comparison.
    struct Case {
        bool threeWay;
        const wchar_t *first, *second, *third;
        TStartAction::Kind kind;
    } cases[] = {
        {false, L"", L"", L"", TStartAction::RunPicker},
        {false, L"", L"", L"/ignored", TStartAction::RunPicker}, // the third box is hidden
        {false, L"/l", L"", L"", TStartAction::OpenTwoWay},
        {false, L"", L"/r", L"", TStartAction::OpenTwoWay},
        {false, L"/l", L"/r", L"", TStartAction::OpenTwoWay},
        {true, L"", L"", L"", TStartAction::RunPicker},
        {true, L"", L"", L"/m", TStartAction::OpenThreeWay},
        {true, L"/t", L"/b", L"/m", TStartAction::OpenThreeWay},
    };
    for (const Case& c : cases) {
        TStartAction action = DecideOpen(c.threeWay, c.first, c.second, c.third);
        EXPECT_EQ(action.kind, c.kind) << c.threeWay << CStringA(c.first).GetString();
        if (action.kind == TStartAction::OpenTwoWay) {
            // -1 leaves the kind of comparison undecided here, whereas the compare buttons fix it:
            // 1 for files and 0 for folders.
            EXPECT_EQ(action.compareKind, -1);
        }
    }
}

TEST(StartDecisions, CompareButtons)
{
    // The file check is passed in as a function, so these made-up paths are never looked up on
    // disk.
    auto noFiles = [](const CString&) { return false; };
    auto allFiles = [](const CString&) { return true; };
    EXPECT_EQ(DecideFileCompare(false, L"", L"").kind, TStartAction::NewFileCompare);
    // In three-way mode the two-way button starts an empty comparison even though both paths are
    // filled.
    EXPECT_EQ(DecideFileCompare(true, L"/l", L"/r").kind, TStartAction::NewFileCompare);
    TStartAction one = DecideFileCompare(false, L"/l", L"");
    EXPECT_EQ(one.kind, TStartAction::OpenTwoWay);
    EXPECT_EQ(one.compareKind, 1);
    EXPECT_EQ(one.second, CString());

    EXPECT_EQ(DecideFolderCompare(false, L"", L"", noFiles).kind, TStartAction::NewFolderCompare);
    EXPECT_EQ(DecideFolderCompare(true, L"/l", L"/r", noFiles).kind, TStartAction::NewFolderCompare);
    // When the paths turn out to be files, the user is asked about their folders instead of a
    // comparison being opened at once.
    EXPECT_EQ(DecideFolderCompare(false, L"/l", L"/r", allFiles).kind, TStartAction::AskFoldersOfFiles);
    TStartAction folders = DecideFolderCompare(false, L"/l", L"/r", noFiles);
    EXPECT_EQ(folders.kind, TStartAction::OpenTwoWay);
    EXPECT_EQ(folders.compareKind, 0);

    // The hidden third path does not count as input, so this is an empty merge. In three-way mode,
    // as in the last check, the same box alone is enough to open one.
    EXPECT_EQ(DecideThreeWayMerge(false, L"", L"", L"/hidden").kind, TStartAction::NewThreeWayMerge);
    TStartAction merge = DecideThreeWayMerge(false, L"/t", L"/b", L"/hidden");
    EXPECT_EQ(merge.kind, TStartAction::OpenThreeWay);
    EXPECT_EQ(merge.third, CString()); // two-way mode merges with an empty "mine"
    EXPECT_EQ(DecideThreeWayMerge(true, L"", L"", L"/m").kind, TStartAction::OpenThreeWay);
}
