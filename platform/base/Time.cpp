/*
 * Converts between Unix seconds, FILETIME ticks, SYSTEMTIME fields and formatted text, and reads
 * the wall and monotonic clocks. Local breakdowns go through LocalTm and the way back through
 * MakeLocalTime, so the C library's time zone rules decide the offset. The FILETIME functions join
 * the two DWORDs into one 64-bit tick count, do range checks and arithmetic on that, and split it
 * again at the end. The tick count comes from the monotonic clock unless a replacement source is
 * set, which is shared process-wide behind a mutex and an atomic flag.
 */
#include "platform/base/Time.h"

#include <atomic>
#include <chrono>
#include <cwchar>
#include <limits>
#include <memory>
#include <mutex>
#include <string>

#include "platform/base/WinError.h"

static_assert(sizeof(time_t) == 8, "CTime needs a 64-bit time_t to reach past 2038");

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// The largest signed value, so a tick count that passes this limit can be cast to int64_t and used
// in signed arithmetic.
constexpr std::int64_t kMaxFileTimeTicks = std::numeric_limits<std::int64_t>::max();
constexpr int kFirstSystemYear = 1601;
constexpr int kLastSystemYear = 30827;

std::uint64_t TicksOf(const FILETIME& ft)
{
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// The halves are plain 32-bit pieces of the count: 116444736000000000 (0x019DB1DED53E8000, the
// start of 1970) gives high 0x019DB1DE and low 0xD53E8000.
FILETIME FileTimeOfTicks(std::uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return ft;
}

// Sets the error and returns FALSE in one expression, so a failed check can simply return this
// call.
BOOL InvalidParameter()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// False when the year does not fit the int in struct tm, which a 64-bit time can reach. Callers
// must not read the fields then.
bool LocalTm(std::int64_t time, struct tm* ptm)
{
    const time_t t = static_cast<time_t>(time);
    return localtime_r(&t, ptm) != nullptr;
}

// mktime on a local breakdown; tm_wday stays at its sentinel when mktime fails, which
// tells a failure apart from the valid time -1 (one second before 1970).
bool MakeLocalTime(struct tm& t, std::int64_t& time)
{
    // A successful mktime overwrites this with 0 to 6. It also normalises the other fields of t in
    // place.
    t.tm_wday = -1;
    const time_t result = mktime(&t);
    if (t.tm_wday == -1)
        return false;
    time = static_cast<std::int64_t>(result);
    return true;
}

std::int64_t LocalTimeOrInvalid(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMin;
    t.tm_sec = nSec;
    // Negative leaves daylight saving to the zone rules, 0 reads the fields as standard time and a
    // positive value reads them as daylight time.
    t.tm_isdst = nDST < 0 ? -1 : (nDST > 0 ? 1 : 0);
    std::int64_t time = -1;
    if (!MakeLocalTime(t, time))
        return -1;
    return time;
}

CString FormatTm(const struct tm& t, LPCWSTR pszFormat)
{
    if (pszFormat == nullptr || *pszFormat == L'\0')
        return CString();
    // wcsftime gives 0 both for "did not fit" and for an empty result, so the buffer
    // doubles up to a bound no conversion of this format can exceed.
    const std::size_t limit = std::wcslen(pszFormat) * 128 + 256;
    std::wstring buffer;
    // For the two-character format "%Y" the limit is 2 * 128 + 256 = 512, so sizes 128, 256 and
    // 512 are tried. A result that is still empty at the limit is taken as truly empty.
    for (std::size_t capacity = 128;; capacity *= 2) {
        buffer.resize(capacity);
        const std::size_t n = std::wcsftime(buffer.data(), capacity, pszFormat, &t);
        if (n > 0) {
            buffer.resize(n);
            return CString(std::move(buffer));
        }
        if (capacity >= limit)
            return CString();
    }
}

// Leaves st untouched when the year is out of range. The year is widened before 1900 is added,
// because tm_year can lie close to the largest int.
bool SystemTimeOfTm(const struct tm& t, WORD milliseconds, SYSTEMTIME& st)
{
    const long long year = static_cast<long long>(t.tm_year) + 1900;
    if (year < kFirstSystemYear || year > kLastSystemYear)
        return false;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    // A leap second shows as 60 in some zone files; SYSTEMTIME has no room for it.
    st.wSecond = static_cast<WORD>(t.tm_sec > 59 ? 59 : t.tm_sec);
    st.wMilliseconds = milliseconds;
    return true;
}

timespec RealTimeNow()
{
    timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

std::uint64_t MonotonicMilliseconds()
{
    timespec ts = {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds, rounded down: 5 s and 250,999,999 ns give 5250.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000u;
}

// The flag keeps the common, uninjected path free of the lock.
std::atomic<bool> g_tickSourceSet{false};
std::mutex g_tickSourceMutex;
// Held by shared_ptr so that a reader can copy the pointer under the mutex and call the function
// after letting go; a replacement meanwhile does not destroy the one being called.
std::shared_ptr<const std::function<std::uint64_t()>> g_tickSource;

} // namespace

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : m_time(LocalTimeOrInvalid(nYear, nMonth, nDay, nHour, nMin, nSec, nDST))
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : m_time(LocalTimeOrInvalid(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST))
{
}

// nDST has no effect here, because a FILETIME names one instant and needs no zone to interpret it.
CTime::CTime(const FILETIME& ft, int /*nDST*/) : m_time(dyvex::UnixFromFileTime(ft)) {}

CTime CTime::GetCurrentTime()
{
    return CTime(static_cast<std::int64_t>(RealTimeNow().tv_sec));
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    if (ptm == nullptr)
        return nullptr;
    // Broken down into a local copy first, so a failure leaves the caller's structure as it was.
    struct tm t;
    if (!LocalTm(m_time, &t))
        return nullptr;
    *ptm = t;
    return ptm;
}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    if (ptm == nullptr)
        return nullptr;
    const time_t tt = static_cast<time_t>(m_time);
    struct tm t;
    if (gmtime_r(&tt, &t) == nullptr)
        return nullptr;
    *ptm = t;
    return ptm;
}

// The getters of a time that cannot be broken down read as the zero fields.
int CTime::GetYear() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_mday : 0;
}

int CTime::GetHour() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_hour : 0;
}

int CTime::GetMinute() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_min : 0;
}

int CTime::GetSecond() const
{
    struct tm t = {};
    return LocalTm(m_time, &t) ? t.tm_sec : 0;
}

int CTime::GetDayOfWeek() const
{
    struct tm t = {};
    // tm_wday counts from 0 for Sunday; adding 1 also keeps 0 free to mean failure.
    return LocalTm(m_time, &t) ? t.tm_wday + 1 : 0;
}

bool CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (!LocalTm(m_time, &t))
        return false;
    // This can fail too, for a time that breaks down well but whose year lies outside 1601 to
    // 30827.
    return SystemTimeOfTm(t, 0, st);
}

CString CTime::Format(LPCWSTR pszFormat) const
{
    struct tm t;
    if (!LocalTm(m_time, &t))
        return CString();
    return FormatTm(t, pszFormat);
}

CString CTime::FormatGmt(LPCWSTR pszFormat) const
{
    struct tm t;
    if (GetGmtTm(&t) == nullptr)
        return CString();
    return FormatTm(t, pszFormat);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime)
{
    if (lpSystemTime == nullptr || lpFileTime == nullptr)
        return InvalidParameter();
    const SYSTEMTIME& st = *lpSystemTime;
    if (st.wYear < kFirstSystemYear || st.wYear > kLastSystemYear || st.wHour > 23 || st.wMinute > 59 ||
        st.wSecond > 59 || st.wMilliseconds > 999)
        return InvalidParameter();
    using namespace std::chrono;
    const year_month_day date{year{st.wYear}, month{st.wMonth}, day{st.wDay}};
    if (!date.ok())
        return InvalidParameter();
    // Day count from 1601-01-01; 1970-01-01 gives 134774, which times 86400 is 11644473600 seconds
    // and so 116444736000000000 ticks.
    const std::int64_t days = (sys_days(date) - sys_days(year{kFirstSystemYear} / January / 1)).count();
    // The year limit keeps the tick product below inside 64 bits, since the signed range of ticks
    // runs out in the year 30828.
    const std::int64_t seconds = days * kSecondsPerDay + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
    *lpFileTime = FileTimeOfTicks(static_cast<std::uint64_t>(seconds * kTicksPerSecond + st.wMilliseconds * 10'000));
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    if (lpFileTime == nullptr || lpSystemTime == nullptr)
        return InvalidParameter();
    const std::uint64_t ticks = TicksOf(*lpFileTime);
    if (ticks > static_cast<std::uint64_t>(kMaxFileTimeTicks))
        return InvalidParameter();
    using namespace std::chrono;
    // Splits the ticks into whole days, which the calendar types turn into a date, and the second
    // of the day. Second 45296 gives hour 12, minute 754 % 60 = 34 and second 56, so 12:34:56.
    const std::int64_t seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond);
    const std::int64_t secondOfDay = seconds % kSecondsPerDay;
    const sys_days dayStart = sys_days(year{kFirstSystemYear} / January / 1) + days(seconds / kSecondsPerDay);
    const year_month_day date{dayStart};
    SYSTEMTIME& st = *lpSystemTime;
    st.wYear = static_cast<WORD>(static_cast<int>(date.year()));
    st.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
    st.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
    // c_encoding counts from 0 for Sunday, the same numbering SYSTEMTIME uses.
    st.wDayOfWeek = static_cast<WORD>(weekday(dayStart).c_encoding());
    st.wHour = static_cast<WORD>(secondOfDay / 3600);
    st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<WORD>(secondOfDay % 60);
    st.wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10'000);
    return TRUE;
}

namespace {

// Moves a FILETIME by a whole number of seconds, failing outside the valid range.
BOOL ShiftFileTime(std::uint64_t ticks, std::int64_t seconds, LPFILETIME out)
{
    // Expects ticks no greater than kMaxFileTimeTicks, which both callers check first. The range
    // test comes before the addition so that the sum cannot overflow: one hour after 1601 is
    // 36,000,000,000 ticks, and a shift of -7200 s (-72,000,000,000) is refused.
    const std::int64_t from = static_cast<std::int64_t>(ticks);
    const std::int64_t delta = seconds * kTicksPerSecond;
    if ((delta < 0 && from < -delta) || (delta > 0 && from > kMaxFileTimeTicks - delta))
        return InvalidParameter();
    *out = FileTimeOfTicks(static_cast<std::uint64_t>(from + delta));
    return TRUE;
}

} // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime)
{
    if (lpFileTime == nullptr || lpLocalFileTime == nullptr)
        return InvalidParameter();
    const std::uint64_t ticks = TicksOf(*lpFileTime);
    if (ticks > static_cast<std::uint64_t>(kMaxFileTimeTicks))
        return InvalidParameter();
    // The breakdown is needed only for tm_gmtoff, the offset in seconds at this instant. Shifting
    // the original ticks, instead of rebuilding them from the fields, keeps the part below a
    // second.
    struct tm t;
    if (!LocalTm(dyvex::UnixFromFileTime(*lpFileTime), &t))
        return InvalidParameter();
    return ShiftFileTime(ticks, t.tm_gmtoff, lpLocalFileTime);
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime)
{
    if (lpLocalFileTime == nullptr || lpFileTime == nullptr)
        return InvalidParameter();
    const std::uint64_t ticks = TicksOf(*lpLocalFileTime);
    if (ticks > static_cast<std::uint64_t>(kMaxFileTimeTicks))
        return InvalidParameter();
    // Read the local ticks as wall-clock fields and let mktime find the instant.
    const time_t wall = static_cast<time_t>(dyvex::UnixFromFileTime(*lpLocalFileTime));
    struct tm t;
    if (gmtime_r(&wall, &t) == nullptr)
        return InvalidParameter();
    // gmtime_r leaves this at 0, which would make mktime read a summer date as standard time. With
    // -1 the zone rules decide.
    t.tm_isdst = -1;
    std::int64_t instant = 0;
    if (!MakeLocalTime(t, instant))
        return InvalidParameter();
    // The difference is the negated UTC offset. In a zone one hour ahead, wall time 12:00 is 43200
    // and mktime gives 39600 for it, so the ticks move back by 3600 s.
    return ShiftFileTime(ticks, instant - static_cast<std::int64_t>(wall), lpFileTime);
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2)
{
    // Compared as unsigned 64-bit counts and not subtracted, because a difference would not fit in
    // a LONG. Both pointers must be non-null.
    const std::uint64_t a = TicksOf(*lpFileTime1);
    const std::uint64_t b = TicksOf(*lpFileTime2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    const timespec now = RealTimeNow();
    *lpSystemTimeAsFileTime = dyvex::FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToSystemTime(&ft, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    // One clock reading supplies both the fields and the milliseconds, so they belong to the same
    // instant. If it cannot be expressed, the result is all zeros.
    const timespec now = RealTimeNow();
    struct tm t;
    if (LocalTm(now.tv_sec, &t) && SystemTimeOfTm(t, static_cast<WORD>(now.tv_nsec / 1'000'000), *lpSystemTime))
        return;
    *lpSystemTime = SYSTEMTIME{};
}

ULONGLONG GetTickCount64()
{
    if (!g_tickSourceSet.load(std::memory_order_acquire))
        return MonotonicMilliseconds();
    std::shared_ptr<const std::function<std::uint64_t()>> source;
    {
        std::lock_guard<std::mutex> lock(g_tickSourceMutex);
        source = g_tickSource;
    }
    // Null when a reset came between the flag test and the lock; the monotonic clock answers then.
    // The call is made outside the mutex, so the source may itself set or reset the tick source.
    return source ? (*source)() : MonotonicMilliseconds();
}

DWORD GetTickCount()
{
    // Keeps the low 32 bits. Unsigned subtraction still gives the elapsed time across one wrap:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    return static_cast<DWORD>(GetTickCount64());
}

namespace dyvex {

FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds)
{
    constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
    constexpr std::int64_t kFirstSecond = -kFileTimeUnixEpoch / kTicksPerSecond;
    constexpr std::int64_t kLastSecond = (kMaxFileTimeTicks - kFileTimeUnixEpoch) / kTicksPerSecond;
    // Carry whole seconds out of the nanoseconds, rounding toward minus infinity, so
    // that the rest lies in [0, 1 s).
    std::int64_t carry = nanoseconds / kNanosPerSecond;
    std::int64_t rest = nanoseconds % kNanosPerSecond;
    // Division truncates toward zero, so -1 ns first gives carry 0 and rest -1; this turns them
    // into carry -1 and rest 999,999,999.
    if (rest < 0) {
        rest += kNanosPerSecond;
        --carry;
    }
    // The carry is moved to the limit's side of the comparison, since adding it to an extreme
    // seconds value could overflow.
    if (seconds < kFirstSecond - carry)
        return FileTimeOfTicks(0);
    if (seconds > kLastSecond - carry)
        return FileTimeOfTicks(static_cast<std::uint64_t>(kMaxFileTimeTicks));
    seconds += carry;
    const std::int64_t whole = seconds * kTicksPerSecond + kFileTimeUnixEpoch;
    const std::int64_t fraction = rest / 100;
    // In the last representable second only 4,775,807 ticks are left above whole, so a larger
    // fraction has to be clamped here.
    if (whole > kMaxFileTimeTicks - fraction)
        return FileTimeOfTicks(static_cast<std::uint64_t>(kMaxFileTimeTicks));
    return FileTimeOfTicks(static_cast<std::uint64_t>(whole + fraction));
}

std::int64_t UnixFromFileTime(const FILETIME& ft, long* nanoseconds)
{
    if (nanoseconds)
        *nanoseconds = static_cast<long>(TicksOf(ft) % kTicksPerSecond) * 100;
    // Dividing before the epoch is subtracted gives rounding down for dates before 1970: one tick
    // before the epoch is 11644473599 - 11644473600 = -1, with 999,999,900 ns as the rest.
    return static_cast<std::int64_t>(TicksOf(ft) / kTicksPerSecond) - kFileTimeUnixEpoch / kTicksPerSecond;
}

void SetTickSource(std::function<std::uint64_t()> source)
{
    // An empty function means reset. This is handled before the lock is taken, because
    // ResetTickSource locks the same non-recursive mutex.
    if (!source) {
        ResetTickSource();
        return;
    }
    auto shared = std::make_shared<const std::function<std::uint64_t()>>(std::move(source));
    std::lock_guard<std::mutex> lock(g_tickSourceMutex);
    g_tickSource = std::move(shared);
    // Set after the pointer is in place, so a reader that sees the flag goes on to the mutex and
    // finds the source there.
    g_tickSourceSet.store(true, std::memory_order_release);
}

void ResetTickSource()
{
    std::lock_guard<std::mutex> lock(g_tickSourceMutex);
    g_tickSource.reset();
    g_tickSourceSet.store(false, std::memory_order_release);
}

} // namespace dyvex
