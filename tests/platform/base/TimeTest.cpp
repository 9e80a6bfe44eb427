/*
 * Checks conversions between calendar fields, FILETIME ticks and Unix seconds, then the CTime and
 * CTimeSpan classes and the replaceable tick counter. The small helpers at the top turn tick
 * counts and plain integers into the Windows structures, and a table of known dates drives each
 * conversion in both directions. Tests outside the daylight-saving fixture expect local time to
 * equal UTC. The fixture changes the process-wide TZ variable and puts it back afterwards, and the
 * tick counter test likewise returns to the real clock, so later tests are not affected.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/base/Time.h"
#include "platform/base/WinError.h"

namespace {

ULONGLONG TicksOf(const FILETIME& ft)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeOf(ULONGLONG ticks)
{
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

SYSTEMTIME SystemTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    // Fields are stored unchecked, so the tests can build impossible dates. wDayOfWeek stays 0,
    // which means the conversions have to work out the weekday from the date.
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

struct DateCase {
    int year, month, day, hour, minute, second, millisecond;
    int dayOfWeek; // 0 = Sunday
    // Whole seconds since 1970, without the millisecond part. It is negative for earlier dates.
    long long unixSeconds;
    // Units of 100 ns since 1601, with the milliseconds included.
    ULONGLONG fileTicks;
};

// Ticks are (unixSeconds + 11644473600) * 10000000 + millisecond * 10000. For 2024-02-29 that is
// 13353683696 seconds, or 133536836960000000 ticks, plus 7890000 for the 789 ms. The 2038 row is
// one second past the largest signed 32-bit value.
const DateCase kDates[] = {
    {1601, 1, 1, 0, 0, 0, 0, 1, -11644473600LL, 0ULL},
    {1970, 1, 1, 0, 0, 0, 0, 4, 0LL, 116444736000000000ULL},
    {2000, 1, 1, 1, 1, 0, 0, 6, 946688460LL, 125911620600000000ULL},
    {2009, 3, 5, 7, 8, 9, 0, 4, 1236236889LL, 128807104890000000ULL},
    {2023, 12, 31, 23, 59, 59, 0, 0, 1704067199LL, 133485407990000000ULL},
    {2024, 2, 29, 12, 34, 56, 789, 4, 1709210096LL, 133536836967890000ULL},
    {2038, 1, 19, 3, 14, 8, 0, 2, 2147483648LL, 137919572480000000ULL},
    {2040, 1, 1, 0, 0, 0, 0, 0, 2208988800LL, 138534624000000000ULL},
    {9999, 12, 31, 23, 59, 59, 999, 5, 253402300799LL, 2650467743999990000ULL},
};

TEST(TimeConversionTest, SystemTimeFileTimeAndUnixAgree)
{
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const SYSTEMTIME st = SystemTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond);
        FILETIME ft = {};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(TicksOf(ft), c.fileTicks);

        SYSTEMTIME back = {};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.year);
        EXPECT_EQ(back.wMonth, c.month);
        EXPECT_EQ(back.wDay, c.day);
        EXPECT_EQ(back.wHour, c.hour);
        EXPECT_EQ(back.wMinute, c.minute);
        EXPECT_EQ(back.wSecond, c.second);
        EXPECT_EQ(back.wMilliseconds, c.millisecond);
        // The input left this field 0, so a match shows that it was computed from the date.
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);

        EXPECT_EQ(dyvex::UnixFromFileTime(ft), c.unixSeconds);
        // Milliseconds become nanoseconds: 789 is passed as 789000000. The seconds alone would
        // lose them.
        EXPECT_EQ(TicksOf(dyvex::FileTimeFromUnix(c.unixSeconds, c.millisecond * 1000000L)), c.fileTicks);

        const CTime fromFileTime(ft);
        EXPECT_EQ(fromFileTime.GetTime(), c.unixSeconds);
        // The 1601 row skips the construction from local fields and is checked through its
        // FILETIME alone.
        if (c.year >= 1970) {
            // Under TZ=UTC the local fields are the UTC ones.
            const CTime local(c.year, c.month, c.day, c.hour, c.minute, c.second);
            EXPECT_EQ(local.GetTime(), c.unixSeconds);
            EXPECT_EQ(CTime(st).GetTime(), c.unixSeconds);
            // CTime counts weekdays from 1 for Sunday, while SYSTEMTIME counts from 0, so Thursday
            // is 5 here and 4 in the table.
            EXPECT_EQ(local.GetDayOfWeek(), c.dayOfWeek + 1);
            SYSTEMTIME fields = {};
            ASSERT_TRUE(local.GetAsSystemTime(fields));
            EXPECT_EQ(fields.wYear, c.year);
            EXPECT_EQ(fields.wDay, c.day);
            EXPECT_EQ(fields.wSecond, c.second);
            EXPECT_EQ(fields.wDayOfWeek, c.dayOfWeek);
        }
    }
}

TEST(TimeConversionTest, InvalidSystemTimesAreRejected)
{
    // Each entry puts one thing out of range. 2100 is divisible by 100 but not by 400, so it has
    // no 29 February; 1600 lies before the first FILETIME, and 30828 is past the last year
    // accepted as input.
    const SYSTEMTIME invalid[] = {
        SystemTime(2023, 2, 29, 0, 0, 0), SystemTime(2100, 2, 29, 0, 0, 0), SystemTime(2024, 13, 1, 0, 0, 0),
        SystemTime(2024, 0, 1, 0, 0, 0),  SystemTime(2024, 4, 31, 0, 0, 0), SystemTime(2024, 1, 0, 0, 0, 0),
        SystemTime(2024, 1, 1, 24, 0, 0), SystemTime(2024, 1, 1, 0, 60, 0), SystemTime(2024, 1, 1, 0, 0, 60),
        SystemTime(2024, 1, 1, 0, 0, 0, 1000), SystemTime(1600, 12, 31, 23, 59, 59),
        SystemTime(30828, 1, 1, 0, 0, 0),
    };
    for (const SYSTEMTIME& st : invalid) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour << ":"
                                        << st.wMinute << ":" << st.wSecond << "." << st.wMilliseconds);
        FILETIME ft = {123, 456};
        // Clearing the error first keeps a code left by the previous entry from satisfying the
        // check.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The counterpart of the 2100 entry: 2000 is divisible by 400, so it is a leap year.
    const SYSTEMTIME leap = SystemTime(2000, 2, 29, 0, 0, 0);
    FILETIME ft = {};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    const SYSTEMTIME last = SystemTime(30827, 12, 31, 23, 59, 59, 999);
    EXPECT_TRUE(SystemTimeToFileTime(&last, &ft));
    SYSTEMTIME back = {};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, 30827);
}

TEST(TimeConversionTest, FileTimeRangeEnds)
{
    SYSTEMTIME st = {};
    // The largest tick count that converts. It falls in 30828, a year that SystemTimeToFileTime
    // refuses, so the two directions have different upper limits. One tick more sets the top bit
    // and fails.
    const FILETIME largest = FileTimeOf(0x7FFFFFFFFFFFFFFFULL);
    ASSERT_TRUE(FileTimeToSystemTime(&largest, &st));
    EXPECT_EQ(st.wYear, 30828);
    EXPECT_EQ(st.wMonth, 9);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wMilliseconds, 477);
    const FILETIME beyond = FileTimeOf(0x8000000000000000ULL);
    EXPECT_FALSE(FileTimeToSystemTime(&beyond, &st));

    // With 116444736000000000 ticks at 1970, -100 ns takes away one tick, and 1999999999 ns adds
    // 10000000 for the whole second and 9999999 for the rest. 150 ns adds a single tick.
    struct {
        long long seconds;
        long nanoseconds;
        ULONGLONG ticks;
    } const unixCases[] = {
        {-11644473600LL, 0, 0ULL},
        {-11644473601LL, 0, 0ULL},                  // before 1601: clamped
        {-11644473600LL, -1, 0ULL},                 // a nanosecond before 1601: clamped
        {0, -100, 116444735999999999ULL},           // negative nanoseconds borrow a second
        {0, 1999999999, 116444736019999999ULL},     // whole seconds carried out
        {0, 150, 116444736000000001ULL},            // below 100 ns is dropped
        {1000000000000LL, 0, 0x7FFFFFFFFFFFFFFFULL} // past 30828: clamped
    };
    for (const auto& c : unixCases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.nanoseconds << " ns");
        EXPECT_EQ(TicksOf(dyvex::FileTimeFromUnix(c.seconds, c.nanoseconds)), c.ticks);
    }
    // One tick before 1970 belongs to second -1. The division rounds down, as truncation toward
    // zero would give 0.
    EXPECT_EQ(dyvex::UnixFromFileTime(FileTimeOf(116444735999999999ULL)), -1);
}

TEST(TimeConversionTest, CompareFileTimeOrdersByBothHalves)
{
    // The earlier time has the larger low half, so a comparison that looked at the low halves
    // first would give the wrong order.
    const FILETIME low = FileTimeOf(0x00000001FFFFFFFFULL);
    const FILETIME high = FileTimeOf(0x0000000200000000ULL);
    EXPECT_EQ(CompareFileTime(&low, &high), -1);
    EXPECT_EQ(CompareFileTime(&high, &low), 1);
    EXPECT_EQ(CompareFileTime(&low, &low), 0);
}

// CTime takes its fields as mktime does: out-of-range fields roll into the next unit.
TEST(CTimeTest, FieldsOutOfRangeRollOver)
{
    struct {
        int year, month, day, hour, minute, second;
        const wchar_t* expected;
    } const cases[] = {
        {2023, 12, 31, 23, 59, 60, L"2024-01-01 00:00:00"},
        {2023, 13, 1, 0, 0, 0, L"2024-01-01 00:00:00"},
        {2024, 1, 32, 0, 0, 0, L"2024-02-01 00:00:00"},
        {2023, 2, 29, 12, 0, 0, L"2023-03-01 12:00:00"},
        {2024, 2, 30, 0, 0, 0, L"2024-03-01 00:00:00"},
        {2024, 2, 29, 24, 0, 0, L"2024-03-01 00:00:00"},
        {2024, 3, 0, 0, 0, 0, L"2024-02-29 00:00:00"},
        {2040, 1, 1, 0, 0, 0, L"2040-01-01 00:00:00"},
    };
    // Day 0 means the last day of the month before, so 2024-03-00 becomes 29 February. Day 29 of
    // February 2023 is one past the end and becomes 1 March.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(CTime(c.year, c.month, c.day, c.hour, c.minute, c.second).Format(L"%Y-%m-%d %H:%M:%S"),
                  c.expected);
    }
}

TEST(CTimeTest, GettersFormatAndArithmetic)
{
    const CTime stamp(2009, 3, 5, 7, 8, 9);
    EXPECT_EQ(stamp.Format(L"%Y-%m-%d %H:%M:%S"), L"2009-03-05 07:08:09");
    EXPECT_EQ(stamp.FormatGmt(L"%Y, %m, %d, %H, %M, %S"), L"2009, 03, 05, 07, 08, 09");
    EXPECT_EQ(stamp.Format(L""), L"");
    EXPECT_EQ(stamp.GetYear(), 2009);
    EXPECT_EQ(stamp.GetMonth(), 3);
    EXPECT_EQ(stamp.GetDay(), 5);
    EXPECT_EQ(stamp.GetHour(), 7);
    EXPECT_EQ(stamp.GetMinute(), 8);
    EXPECT_EQ(stamp.GetSecond(), 9);
    EXPECT_EQ(stamp.GetDayOfWeek(), 5); // Thursday
    struct tm t = {};
    ASSERT_EQ(stamp.GetLocalTm(&t), &t);
    // The day of the year counts from 0: 31 days of January, 28 of February and 5 of March make
    // 64, less one.
    EXPECT_EQ(t.tm_yday, 63);
    ASSERT_EQ(stamp.GetGmtTm(&t), &t);
    EXPECT_EQ(t.tm_hour, 7);
    // Without a buffer to fill, the getter hands back null.
    EXPECT_EQ(stamp.GetLocalTm(nullptr), nullptr);

    // A long format result is not cut off.
    const std::wstring longFormat(500, L'x');
    EXPECT_EQ(std::wstring(stamp.Format((longFormat + L"%Y").c_str()).GetString()), longFormat + L"2009");

    const CTime newYear = CTime(2023, 12, 31, 23, 59, 59) + CTimeSpan(0, 0, 0, 1);
    EXPECT_EQ(newYear.Format(L"%Y-%m-%d %H:%M:%S"), L"2024-01-01 00:00:00");
    CTime moving = newYear;
    // A single argument is a number of seconds, while four are days, hours, minutes and seconds.
    // This line steps back to 23:59:59 on 31 December, and the next addition moves on one full
    // day.
    moving -= CTimeSpan(1);
    EXPECT_EQ(moving.GetYear(), 2023);
    moving += CTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(moving.Format(L"%d %H:%M:%S"), L"01 23:59:59");

    // The span crosses 29 February, so it is two days in 2024 and one day in 2025.
    const CTimeSpan leap = CTime(2024, 3, 1, 0, 0, 0) - CTime(2024, 2, 28, 0, 0, 0);
    EXPECT_EQ(leap.GetDays(), 2);
    EXPECT_EQ(leap.GetTotalHours(), 48);
    EXPECT_EQ((CTime(2025, 3, 1, 0, 0, 0) - CTime(2025, 2, 28, 0, 0, 0)).GetDays(), 1);

    EXPECT_LT(stamp, newYear);
    EXPECT_GT(newYear, stamp);
    // A single integer is taken as Unix seconds. This is the same moment as the 2009 row of
    // kDates.
    EXPECT_EQ(stamp, CTime(1236236889));
    EXPECT_NE(stamp, newYear);
    EXPECT_LE(stamp, stamp);
    EXPECT_EQ(newYear - CTimeSpan(newYear - stamp), stamp);
}

TEST(CTimeTest, CurrentTimeLiesBetweenTwoClockReadings)
{
    // time() reads the coarse clock, which may lag the real-time clock by a tick and
    // so lie a second behind across a second boundary: read the real-time clock itself.
    auto seconds = [] {
        return static_cast<std::time_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    // Reading the clock on both sides brackets the call, so the test holds even when a second
    // boundary falls in between.
    const std::time_t before = seconds();
    const CTime now = CTime::GetCurrentTime();
    const std::time_t after = seconds();
    EXPECT_GE(now.GetTime(), before);
    EXPECT_LE(now.GetTime(), after);

    FILETIME ft = {};
    GetSystemTimeAsFileTime(&ft);
    // Only a lower bound is possible, because this reading was taken later than the upper one
    // above.
    EXPECT_GE(dyvex::UnixFromFileTime(ft), before);
    SYSTEMTIME st = {};
    GetSystemTime(&st);
    EXPECT_GE(st.wYear, 2024);
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_LE(st.wMilliseconds, 999);
}

TEST(CTimeSpanTest, PartsAndTotals)
{
    // A total counts the whole span in one unit, while a part is what remains below the next
    // larger unit. 93784 seconds are 1563 minutes and 4 seconds, 1563 minutes are 26 hours and 3
    // minutes, and 26 hours are 1 day and 2 hours. Negative spans truncate toward zero, so all
    // parts carry the minus sign.
    struct {
        CTimeSpan span;
        long long days, totalHours, hours, totalMinutes, minutes, totalSeconds, seconds;
    } const cases[] = {
        {CTimeSpan(1, 2, 3, 4), 1, 26, 2, 1563, 3, 93784, 4},
        {CTimeSpan(-93784), -1, -26, -2, -1563, -3, -93784, -4},
        {CTimeSpan(0, 47, 59, 60), 2, 48, 0, 2880, 0, 172800, 0},
        {CTimeSpan(20000, 0, 0, 0), 20000, 480000, 0, 28800000, 0, 1728000000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.totalSeconds);
        EXPECT_EQ(c.span.GetDays(), c.days);
        EXPECT_EQ(c.span.GetTotalHours(), c.totalHours);
        EXPECT_EQ(c.span.GetHours(), c.hours);
        EXPECT_EQ(c.span.GetTotalMinutes(), c.totalMinutes);
        EXPECT_EQ(c.span.GetMinutes(), c.minutes);
        EXPECT_EQ(c.span.GetTotalSeconds(), c.totalSeconds);
        EXPECT_EQ(c.span.GetSeconds(), c.seconds);
    }
    // The sum is 86401 seconds. Taking off one leaves exactly a day, and the added minute makes
    // 86460.
    CTimeSpan sum = CTimeSpan(0, 23, 0, 0) + CTimeSpan(0, 1, 0, 1);
    EXPECT_EQ(sum.GetDays(), 1);
    EXPECT_EQ(sum.GetSeconds(), 1);
    sum -= CTimeSpan(1);
    EXPECT_EQ(sum, CTimeSpan(1, 0, 0, 0));
    sum += CTimeSpan(0, 0, 1, 0);
    EXPECT_EQ((sum - CTimeSpan(0, 0, 0, 30)).GetTotalSeconds(), 86430);
    // -86460 seconds are -1441 minutes, which leaves -1 after whole hours are removed.
    EXPECT_EQ((-sum).GetMinutes(), -1);
    EXPECT_LT(CTimeSpan(-1), CTimeSpan(0));
}

// A zone with daylight saving, given as a POSIX rule so no zone database is needed.
class DaylightSavingZone : public testing::Test {
protected:
    void SetUp() override
    {
        // The text is copied into m_oldZone, because the pointer from getenv may stop being valid
        // once setenv changes the variable.
        const char* old = std::getenv("TZ");
        m_hadZone = old != nullptr;
        if (m_hadZone)
            m_oldZone = old;
        // POSIX offsets count westward, so -1 means one hour ahead of UTC. Summer time runs from
        // the last Sunday in March to the last Sunday in October. The C library picks up the
        // change through tzset.
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone)
            setenv("TZ", m_oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Separates a TZ that was unset from one set to an empty string, so that TearDown restores the
    // right state.
    bool m_hadZone = false;
    std::string m_oldZone;
};

TEST_F(DaylightSavingZone, LocalFileTimeUsesTheOffsetOfThatDate)
{
    struct {
        ULONGLONG utc;   // 2024-01-15 12:00 and 2024-07-01 12:00 UTC
        long long hours; // local offset on that date
    } const cases[] = {{133497936000000000ULL, 1}, {133643088000000000ULL, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        // The extra 1234567 ticks are a fraction of a second, which must survive the shift to
        // local time and back.
        const FILETIME utc = FileTimeOf(c.utc + 1234567);
        FILETIME local = {};
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        // One hour is 3600 * 10000000 ticks. The offset has to be the one in force on the
        // converted date, not today's.
        EXPECT_EQ(TicksOf(local), c.utc + 1234567 + static_cast<ULONGLONG>(c.hours) * 36000000000ULL);
        FILETIME back = {};
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(TicksOf(back), TicksOf(utc));
    }
}

TEST_F(DaylightSavingZone, CTimeReadsLocalFields)
{
    const CTime summer(2024, 7, 1, 12, 0, 0);
    // 1719835200 is noon UTC on that day. Noon local summer time comes two hours earlier, at 10:00
    // UTC; in winter the difference is one hour.
    EXPECT_EQ(summer.GetTime(), 1719835200LL - 2 * 3600);
    EXPECT_EQ(summer.GetHour(), 12);
    EXPECT_EQ(summer.FormatGmt(L"%H:%M"), L"10:00");
    const CTime winter(2024, 1, 15, 12, 0, 0);
    EXPECT_EQ(winter.GetTime(), 1705320000LL - 3600);
    EXPECT_EQ(winter.Format(L"%H:%M"), L"12:00");
    // A FILETIME is UTC, whatever the zone.
    EXPECT_EQ(CTime(FileTimeOf(133643088000000000ULL)).GetTime(), 1719835200LL);
}

TEST(TickCountTest, InjectedSourceReplacesTheClock)
{
    ULONGLONG fake = 0x100000005ULL;
    // The lambda captures fake by reference, so the addition below moves the clock without
    // installing a new source. The source must be replaced before fake goes out of scope.
    dyvex::SetTickSource([&fake] { return fake; });
    EXPECT_EQ(GetTickCount64(), 0x100000005ULL);
    // The low 32 bits of 0x100000005 are 5.
    EXPECT_EQ(GetTickCount(), 5u); // the 32-bit count wraps
    fake += 250;
    EXPECT_EQ(GetTickCount64(), 0x1000000FFULL);

    dyvex::ResetTickSource();
    const ULONGLONG first = GetTickCount64();
    const ULONGLONG second = GetTickCount64();
    EXPECT_LE(first, second);
    EXPECT_NE(first, 0x1000000FFULL);

    // A recognisable fixed value goes in first, so the check can tell that the empty source
    // displaced it.
    dyvex::SetTickSource([] { return std::uint64_t{42}; });
    dyvex::SetTickSource(nullptr); // an empty source means the real clock again
    EXPECT_NE(GetTickCount64(), 42u);
}

} // namespace
