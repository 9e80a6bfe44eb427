/*
 * Checks that a line matches only when an enabled expression covers the whole of it, and that a
 * malformed expression sets an error latch instead of throwing. The latch outlasts the call, so
 * the test clears it before and after use.
 */
#include <gtest/gtest.h>

#include "platform/base/Responder.h"
#include "settings/AppSettings.h"
#include "settings/GeneralHelpers.h"

namespace {

TRegExEntry* Entry(const wchar_t* expression, bool enabled)
{
    auto* e = new TRegExEntry;
    e->expression = expression;
    e->enabled = enabled;
    return e;
}

TEST(RegExList, WholeMatchOfEnabledEntries)
{
    CRegExList list;
    list.AddTail(Entry(L"[0-9]+", true));
    list.AddTail(Entry(L"foo", false));
    EXPECT_TRUE(CAppSettings::MatchIgnoreRegEx(L"123", list));
    // The digits match but the trailing letter does not, so a partial match is not enough.
    EXPECT_FALSE(CAppSettings::MatchIgnoreRegEx(L"123a", list));
    EXPECT_FALSE(CAppSettings::MatchIgnoreRegEx(L"foo", list));
    EXPECT_FALSE(CAppSettings::MatchIgnoreRegEx(nullptr, list));
    // The list holds plain pointers from Entry; this call disposes of the entries and empties the
    // list.
    DeleteRegExEntries(list);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(RegExList, AnIllegalExpressionIsRefusedNotThrown)
{
    CRegExList list;
    list.AddTail(Entry(L"([a-z", true));
    list.AddTail(Entry(L"ok", true));
    ClearRegexErrorLatch();
    EXPECT_NO_THROW(EXPECT_FALSE(CAppSettings::MatchIgnoreRegEx(L"abc", list)));
    EXPECT_TRUE(IsRegexErrorLatched());
    // The broken entry comes first in the list, yet the one after it is still tried.
    EXPECT_TRUE(CAppSettings::MatchIgnoreRegEx(L"ok", list));
    ClearRegexErrorLatch();
}

} // namespace
