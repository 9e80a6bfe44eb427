/*
 * Keeps the start mark and the replaceable clock behind the line comparison time-out.
 */
#include "diff/CompareTime.h"

#include <ctime>

namespace {
const ICompareClock* g_pClock = nullptr;
TCompareTime g_StartTime = 0;
} // namespace

void SetCompareClock(const ICompareClock* pClock)
{
    g_pClock = pClock;
}

TCompareTime GetCompareNow()
{
    return g_pClock ? g_pClock->NowSeconds() : static_cast<TCompareTime>(std::time(nullptr));
}

TCompareTime GetCompareStartTime()
{
    return g_StartTime;
}

void SetCompareStartTime(TCompareTime start)
{
    g_StartTime = start;
}

// The limit itself still passes: a start at 100 times out at 117, not 116.
bool IsCompareTimedOut()
{
    return g_StartTime > 0 && GetCompareNow() - g_StartTime > COMPARE_TIMEOUT_SECONDS;
}
