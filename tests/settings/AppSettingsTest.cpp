// Access by kind and id and the immediate effects of setting an option.
#include <gtest/gtest.h>

#include "platform/base/UiHooks.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"

namespace {

// RecordTooltips gets no context argument, so what it sees has to be kept in these two globals. A
// test must zero the counter itself before it counts calls.
int g_tooltipCalls = 0;
bool g_tooltipState = false;
void RecordTooltips(bool extended)
{
    ++g_tooltipCalls;
    g_tooltipState = extended;
}

TEST(AppSettings, SetOptionRefusesWhatNamesNoOption)
{
    CAppSettings s(nullptr);
    // The value offered is 0 while options 1 and 9 start as 1, so a refused call that wrote anyway
    // would show up in GeneralLaunchStart or GeneralExtendedTip.
    int value = 0;
    EXPECT_EQ(s.SetOption(OPTION_STRING, 9, L"x"), 0); // id 9 is a boolean
    EXPECT_EQ(s.GeneralExtendedTip, 1);
    EXPECT_EQ(s.SetOption(OPTION_BOOL, 161, &value), 0);
    EXPECT_EQ(s.SetOption(OPTION_BOOL, 200, &value), 0);
    EXPECT_EQ(s.SetOption(OPTION_BOOL, 116, &value), 0);
    EXPECT_EQ(s.SetOption(OPTION_BOOL, 1, nullptr), 0);
    EXPECT_EQ(s.SetOption(3, 1, &value), 0);
    EXPECT_EQ(s.GeneralLaunchStart, 1);
    EXPECT_EQ(s.GetOption(OPTION_BOOL, 1, nullptr), 0);
    // Reading with an unknown kind gives an empty text, not an error, so a caller can't tell it
    // from an option whose text is empty.
    EXPECT_EQ(s.GetOptionText(2, 1), CString());
    EXPECT_EQ(s.SetOptionFromText(2, 1, L"0"), 0);
}

TEST(AppSettings, CaretWidthOutsideOneToFiveIsOne)
{
    CAppSettings s(nullptr);
    // A bad width is replaced by 1 and not moved to the nearest limit: 6 becomes 1, not 5.
    for (int bad : {0, 6, -3}) {
        s.SetOption(OPTION_INT, 28, &bad);
        EXPECT_EQ(s.CompareViewCaretWidth, 1);
    }
    s.SetOptionFromText(OPTION_INT, 28, L"5");
    EXPECT_EQ(s.CompareViewCaretWidth, 5);
}

TEST(AppSettings, TextToNumber)
{
    CAppSettings s(nullptr);
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -12abc" gives -12. Text without digits gives 0, and a number too large for an int stays at
    // 2147483647 instead of wrapping.
    s.SetOptionFromText(OPTION_INT, 46, L"  -12abc");
    EXPECT_EQ(s.GeneralOverviewBarWidth, -12);
    s.SetOptionFromText(OPTION_INT, 46, L"abc");
    EXPECT_EQ(s.GeneralOverviewBarWidth, 0);
    s.SetOptionFromText(OPTION_INT, 46, L"99999999999999");
    EXPECT_EQ(s.GeneralOverviewBarWidth, 2147483647);
    // Kind 6 is written as its signed reading and reads back to the same bits.
    s.SetOptionFromText(OPTION_UINT, 130, L"-1");
    EXPECT_EQ(s.GFFO, 0xFFFFFFFFu);
    EXPECT_EQ(s.GetOptionText(OPTION_UINT, 130), CString(L"-1"));
    // 0x80000000 is 2147483648 unsigned. With the top bit read as a sign it becomes -2147483648,
    // the lowest int, which makes it the edge case for the signed text form.
    s.GFFO = 0x80000000u;
    EXPECT_EQ(s.GetOptionText(OPTION_UINT, 130), CString(L"-2147483648"));
}

TEST(AppSettings, TransparencyHasTwoKeys)
{
    CAppSettings s(nullptr);
    // Ids 53 and 76 both write LineDlgTransparent, so the later assignment wins: 50 is replaced by
    // 80, and both ids then read back 80. The order in which the two keys are loaded therefore
    // matters.
    s.SetOptionFromText(OPTION_UINT, 53, L"50");
    s.SetOptionFromText(OPTION_UINT, 76, L"80");
    EXPECT_EQ(s.LineDlgTransparent, 80u);
    EXPECT_EQ(s.GetOptionText(OPTION_UINT, 53), CString(L"80"));
    EXPECT_EQ(s.GetOptionText(OPTION_UINT, 76), CString(L"80"));
}

TEST(AppSettings, ScreenshotsGoToTheDesktopByDefault)
{
    CAppSettings s(nullptr);
    EXPECT_FALSE(s.SavingPath.IsEmpty());
    EXPECT_EQ(s.SavingPath, GetDesktopFolder());
}

TEST(AppSettings, DefaultStyleNameIsNeverNull)
{
    CAppSettings s(nullptr);
    s.SetOption(OPTION_STRING, 8, L"Dark");
    EXPECT_EQ(s.GeneralDefaultStyle, CString(L"Dark"));
}

TEST(AppSettings, FindHistoryKeepsTenEntriesInTheFile)
{
    CAppSettings s(nullptr);
    // Two tabs in a row enclose an empty piece, which is dropped, so "two" is entry 1 and not
    // entry 2.
    s.SetOptionFromText(OPTION_STRING, 71, L"one\t\ttwo");
    ASSERT_EQ(s.m_FindHistory.GetSize(), 2);
    EXPECT_EQ(s.m_FindHistory[1], CString(L"two"));
    s.m_FindHistory.RemoveAll();
    // Twelve entries are added straight to the list, and the text form stops after the first ten:
    // t10 and t11 are left out.
    for (int i = 0; i < 12; ++i) {
        CString t;
        t.Format(L"t%d", i);
        s.m_FindHistory.Add(t);
    }
    EXPECT_EQ(s.GetOptionText(OPTION_STRING, 71), CString(L"t0\tt1\tt2\tt3\tt4\tt5\tt6\tt7\tt8\tt9"));
    // The equals sign must survive in the value, since it is part of what the user typed and not a
    // separator.
    s.SetOptionFromText(OPTION_STRING, 74, L"a=b");
    EXPECT_EQ(s.GetOptionText(OPTION_STRING, 74), CString(L"a=b"));
}

TEST(AppSettings, UpdateCheckTime)
{
    CAppSettings s(nullptr);
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    // A month or day out of range becomes 1, and an hour, minute or second out of range becomes 0,
    // as do fields that are absent. The day is checked against its month only afterwards: 30
    // February 2012 passes the first check, and as that month has 29 days it turns into 1 March.
    const Case cases[] = {
        // A year after 2020 reads back as itself.
        {L"2030, 13, 0, 25, 61, 99", L"2030, 01, 01, 00, 00, 00"},
        {L"2024, 05, 17, 09, 03, 00", L"2024, 05, 17, 09, 03, 00"},
        // No date has these years: they fall back to 2000.
        {L"0, 13, 0, 25, 61, 99", L"2000, 01, 01, 00, 00, 00"},
        {L"10000, 2, 3", L"2000, 02, 03, 00, 00, 00"},
        // A day past the end of its month rolls over.
        {L"2012, 2, 30", L"2012, 03, 01, 00, 00, 00"},
        {L"2000,1,1,1,1", L"2000, 01, 01, 01, 01, 00"},
        {L"", L"2000, 01, 01, 00, 00, 00"},
    };
    // One settings object serves all the rows, so the empty text must set the whole time back to
    // its default and not keep the time left by the row before.
    for (const Case& c : cases) {
        s.SetOptionFromText(OPTION_STRING, 117, c.in);
        EXPECT_EQ(s.GetOptionText(OPTION_STRING, 117), CString(c.out)) << CStringA(c.in).GetString();
    }
}

TEST(AppSettings, ExtendedTooltipsGoThroughTheHook)
{
    // The hook belongs to the class and not to the object, so it stays set after s is gone and has
    // to be cleared at the end of the test.
    CAppSettings::SetExtendedTooltipHook(RecordTooltips);
    CAppSettings s(nullptr);
    // Zeroed after the constructor has run, so that a hook call made while the object is set up
    // does not count towards the one expected below.
    g_tooltipCalls = 0;
    s.StylesChanged = 0;
    s.SetOptionFromText(OPTION_BOOL, 9, L"0");
    EXPECT_EQ(g_tooltipCalls, 1);
    EXPECT_FALSE(g_tooltipState);
    EXPECT_EQ(s.GeneralExtendedTip, 0);
    s.ApplyExtendedTooltips();
    EXPECT_EQ(s.StylesChanged, 1);
    CAppSettings::SetExtendedTooltipHook(nullptr);
}

TEST(AppSettings, IndexedColoursAndTreeColours)
{
    CAppSettings s(nullptr);
    EXPECT_EQ(s.GetColorByIndex(41), RGB(0, 0, 255));
    EXPECT_EQ(s.GetColorByIndex(42), RGB(0, 0, 0));
    // These three expectations ask GetSysColor instead of naming a colour, because the result
    // follows the system's colours. Indexes 41 and 42 are fixed values.
    EXPECT_EQ(s.GetColorByIndex(39), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(s.GetColorByIndex(45), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(s.GetColorByIndex(40), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(s.GetTreeSelColor(), RGB(200, 247, 200));
    EXPECT_EQ(s.GetTreeLinkedSelColor(), RGB(23, 132, 23));
}

TEST(AppSettings, HidingTheOverviewBarRemembersItsPlace)
{
    CAppSettings s(nullptr);
    // Moving from 1 to 5 stores 1 as the place to return to. The repeated 5 must not store 5 over
    // it, or the bar could no longer be put back where it was.
    s.SetOverviewBarAlign(1);
    s.SetOverviewBarAlign(5);
    s.SetOverviewBarAlign(5);
    EXPECT_EQ(s.GeneralOverviewBarAlign, 5);
    EXPECT_EQ(s.m_nOverviewBarReturn, 1);
}

} // namespace
