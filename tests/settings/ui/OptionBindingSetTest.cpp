// The option bindings without any window: load, commit, revert and reset on plain
// members standing for the page values and for the settings object's options.
#include <gtest/gtest.h>

#include "settings/AppSettings.h"
#include "settings/ui/OptionBindingSet.h"

namespace {

struct Fixture {
    // Options as the settings object holds them.
    int optA = 0, optB = 0;
    DWORD optU = 0;
    // The page's members.
    int pageA = -1, pageB = -1;
    DWORD pageU = 99;
    int callbacks = 0;
    COptionBindingSet set;

    Fixture(int a, int b, DWORD u)
    {
        optA = a;
        optB = b;
        optU = u;
        set.Add(&pageA, &optA, 1 /*GeneralLaunchStart, default 1*/);
        set.Add(&pageB, &optB, 7 /*GeneralTypeWhenCompare, default 0*/, [this] { ++callbacks; });
        set.AddUnsigned(&pageU, &optU, 4 /*GeneralAmountHistory, default 64*/);
    }
};

TEST(OptionBindingSet, AddRefusesMissingMembers)
{
    COptionBindingSet set;
    int v = 0;
    EXPECT_FALSE(set.Add(nullptr, &v, 1));
    EXPECT_FALSE(set.Add(&v, nullptr, 1));
    EXPECT_TRUE(set.Add(&v, &v, 1));
    EXPECT_EQ(set.Count(), 1);
}

TEST(OptionBindingSet, LoadShowsTheOptionsAndRemembersThem)
{
    Fixture f(0, 2, 10);
    f.set.Load();
    EXPECT_EQ(f.pageA, 0);
    EXPECT_EQ(f.pageB, 2);
    EXPECT_EQ(f.pageU, 10u);
    EXPECT_EQ(f.set.GetSavedValue(&f.optB), 2);
}

TEST(OptionBindingSet, CommitWithoutChangeSetsNoFlagAndRunsNoCallback)
{
    Fixture f(0, 2, 10);
    f.set.Load();
    int flag = 0;
    f.set.Commit(flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(f.callbacks, 0);
}

TEST(OptionBindingSet, CommitWritesOptionsAndRevertGivesTheLoadedValuesBack)
{
    // page values edited, expected option values after commit and after revert
    struct Case {
        int a, b;
        DWORD u;
        int flagAfterCommit;
        int callbacksAfterCommit;
    };
    const Case cases[] = {
        {1, 2, 10, 1, 1},  // the first binding changed: the second one's callback runs too
        {0, 1, 10, 1, 1},  // the bound one changed itself
        {0, 2, 20, 1, 0},  // only the unsigned list, walked after the callback's binding
        {0, 2, 10, 0, 0},  // nothing changed
    };
    for (const Case& c : cases) {
        Fixture f(0, 2, 10);
        f.set.Load();
        f.pageA = c.a;
        f.pageB = c.b;
        f.pageU = c.u;
        int flag = 0;
        f.set.Commit(flag);
        EXPECT_EQ(flag, c.flagAfterCommit);
        EXPECT_EQ(f.callbacks, c.callbacksAfterCommit);
        EXPECT_EQ(f.optA, c.a);
        EXPECT_EQ(f.optB, c.b);
        EXPECT_EQ(f.optU, c.u);

        // A commit keeps the remembered values, so a revert still restores the loaded ones.
        int revertFlag = 0;
        const int before = f.callbacks;
        f.set.Revert(revertFlag);
        EXPECT_EQ(revertFlag, c.flagAfterCommit);
        EXPECT_EQ(f.optA, 0);
        EXPECT_EQ(f.optB, 2);
        EXPECT_EQ(f.optU, 10u);
        EXPECT_EQ(f.callbacks - before, c.b != 2 ? 1 : 0);
    }
}

TEST(OptionBindingSet, CommitRunsCallbackWhenFlagWasAlreadySet)
{
    Fixture f(0, 2, 10);
    f.set.Load();
    int flag = 1;
    f.set.Commit(flag);
    EXPECT_EQ(f.callbacks, 1);
}

TEST(OptionBindingSet, ResetToDefaultsChangesPageValuesOnly)
{
    Fixture f(0, 2, 10);
    f.set.Load();
    int flag = 0;
    f.set.ResetToDefaults(flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(f.pageA, 1);
    EXPECT_EQ(f.pageB, 0);
    EXPECT_EQ(f.pageU, 64u);
    EXPECT_EQ(f.optA, 0);  // not touched until the page commits
    f.set.Commit(flag);
    EXPECT_EQ(f.optU, 64u);
    int revert = 0;
    f.set.Revert(revert);  // Default then Cancel: the values from before
    EXPECT_EQ(f.optA, 0);
    EXPECT_EQ(f.optB, 2);
    EXPECT_EQ(f.optU, 10u);
}

TEST(OptionBindingSet, ResetToDefaultsAtDefaultsSetsNoFlag)
{
    Fixture f(1, 0, 64);
    f.set.Load();
    int flag = 0;
    f.set.ResetToDefaults(flag);
    EXPECT_EQ(flag, 0);
}

TEST(OptionBindingSet, ResetKeepsPageValueOfAnIdOutsideTheTable)
{
    COptionBindingSet set;
    int page = 5, option = 5;
    set.Add(&page, &option, 161 /*the sentinel, no option*/);
    set.Add(&page, &option, 9999);
    int flag = 0;
    set.ResetToDefaults(flag);
    EXPECT_EQ(page, 5);
    EXPECT_EQ(flag, 0);
}

TEST(OptionBindingSet, BindsTheSettingsObjectsMembers)
{
    CAppSettings settings(nullptr);
    settings.GIO = 0x3;
    COptionBindingSet set;
    DWORD flags = 0;
    set.AddUnsigned(&flags, &settings.GIO, 35);
    set.Load();
    EXPECT_EQ(flags, 0x3u);
    flags |= 0x20;
    int changed = 0;
    set.Commit(changed);
    EXPECT_EQ(settings.GIO, 0x23u);
    set.Revert(changed);
    EXPECT_EQ(settings.GIO, 0x3u);
}

} // namespace
