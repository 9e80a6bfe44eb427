// The time-out of a line comparison. The compare documents mark the start of the line
// comparison of a root pair and clear it afterwards; block refinement and line pairing
// stop once more than 16 seconds have passed. The mark is process-wide because every
// compare runs on the user-interface thread; the clock can be replaced for tests.
#pragma once

#include <cstdint>

typedef std::int64_t TCompareTime; // seconds since 1970-01-01 UTC

const TCompareTime COMPARE_TIMEOUT_SECONDS = 16;

class ICompareClock {
public:
    virtual TCompareTime NowSeconds() const = 0;

protected:
    ~ICompareClock() = default;
};

// Null returns to the system clock.
void SetCompareClock(const ICompareClock* pClock);
TCompareTime GetCompareNow();

// 0 when no line comparison is running.
TCompareTime GetCompareStartTime();
void SetCompareStartTime(TCompareTime start);

// True once a running comparison started more than 16 seconds ago; never while none runs.
bool IsCompareTimedOut();

// Marks a line comparison from construction to destruction, whatever way it ends.
class CCompareTimeScope {
public:
    CCompareTimeScope() { SetCompareStartTime(GetCompareNow()); }
    ~CCompareTimeScope() { SetCompareStartTime(0); }
    CCompareTimeScope(const CCompareTimeScope&) = delete;
    CCompareTimeScope& operator=(const CCompareTimeScope&) = delete;
};
