// Rectangles printed as (left, top, right, bottom) in failed expectations.
#pragma once

#include <ostream>

#include "platform/base/Geometry.h"

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
