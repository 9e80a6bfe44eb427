// Time: CTime and CTimeSpan, SYSTEMTIME/FILETIME conversions, the clocks and the tick count.
//
// CTime holds 64-bit seconds since 1970-01-01 UTC, so dates past 2038 work. Its field
// getters and Format read local time through localtime_r. FILETIME counts 100 ns
// intervals since 1601-01-01 UTC. The tick count is monotonic and can be replaced by a
// test or by anything that must run on a simulated clock; ui's timers read the same one.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(std::int64_t time) : m_span(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
        : m_span(((static_cast<std::int64_t>(lDays) * 24 + nHours) * 60 + nMins) * 60 + nSecs)
    {
    }

    // The parts round toward zero, so a negative span has negative parts.
    LONGLONG GetDays() const { return m_span / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_span / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return m_span; }
    LONG GetSeconds() const { return static_cast<LONG>(GetTotalSeconds() - GetTotalMinutes() * 60); }
    std::int64_t GetTimeSpan() const { return m_span; }

    CTimeSpan operator+(CTimeSpan span) const { return CTimeSpan(m_span + span.m_span); }
    CTimeSpan operator-(CTimeSpan span) const { return CTimeSpan(m_span - span.m_span); }
    CTimeSpan operator-() const { return CTimeSpan(-m_span); }
    CTimeSpan& operator+=(CTimeSpan span)
    {
        m_span += span.m_span;
        return *this;
    }
    CTimeSpan& operator-=(CTimeSpan span)
    {
        m_span -= span.m_span;
        return *this;
    }
    friend auto operator<=>(const CTimeSpan&, const CTimeSpan&) = default;

private:
    std::int64_t m_span = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(std::int64_t time) : m_time(time) {}
    // A local date and time, normalised as mktime does: month 13 is January of the next
    // year, day 32 of January is 1 February, second 60 is the next minute. nDST < 0 lets
    // the time zone decide daylight saving. A time mktime cannot represent gives -1.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    // The local time in st (wDayOfWeek and wMilliseconds are ignored).
    explicit CTime(const SYSTEMTIME& st, int nDST = -1);
    // A FILETIME is UTC already; sub-second parts are dropped.
    explicit CTime(const FILETIME& ft, int nDST = -1);

    static CTime GetCurrentTime();

    std::int64_t GetTime() const { return m_time; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday ... 7 = Saturday.
    int GetDayOfWeek() const;

    // Fill *ptm and return ptm, or return nullptr (ptm untouched) when the time cannot be
    // broken down or ptm is null.
    struct tm* GetLocalTm(struct tm* ptm) const;
    struct tm* GetGmtTm(struct tm* ptm) const;

    // The local fields, with wMilliseconds 0. FALSE when the time has no such date.
    bool GetAsSystemTime(SYSTEMTIME& st) const;

    // wcsftime of the local (Format) or UTC (FormatGmt) breakdown; empty when the time
    // cannot be broken down.
    CString Format(LPCWSTR pszFormat) const;
    CString FormatGmt(LPCWSTR pszFormat) const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span)
    {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span)
    {
        m_time -= span.GetTimeSpan();
        return *this;
    }
    friend auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::int64_t m_time = 0;
};

// The Windows conversions. Each returns FALSE with ERROR_INVALID_PARAMETER for a null
// pointer or a value outside its range: SYSTEMTIME covers the years 1601 to 30827, and a
// FILETIME above 0x7FFFFFFFFFFFFFFF has no date. SystemTimeToFileTime checks the fields
// (a 30 February fails) and ignores wDayOfWeek; FileTimeToSystemTime fills it in.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
// These shift by the UTC offset in force at that instant, so a summer date converted in
// winter still gets its summer offset.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);

void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);

// Milliseconds of the tick source: by default CLOCK_MONOTONIC, which never steps back
// when the wall clock is set. GetTickCount wraps after 49.7 days as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

namespace dyvex {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
inline constexpr std::int64_t kFileTimeUnixEpoch = 116444736000000000LL;

// A Unix time (seconds and nanoseconds) as FILETIME. Times before 1601 give 0 and
// times past the last representable one give the largest valid FILETIME, so a file time
// never wraps into a wrong date.
FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds = 0);
// Whole seconds since 1970 (rounded down) of a FILETIME; nanoseconds, when asked for,
// get the rest.
std::int64_t UnixFromFileTime(const FILETIME& ft, long* nanoseconds = nullptr);
inline ULONGLONG FileTimeTicks(const FILETIME& ft)
{
    return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// Replaces the source behind GetTickCount/GetTickCount64 for the whole process; it is
// called from any thread. ResetTickSource returns to the monotonic clock.
void SetTickSource(std::function<std::uint64_t()> source);
void ResetTickSource();

} // namespace dyvex
