// Rectangles as (left, top, right, bottom) and strings as text in failed expectations.
#pragma once

#include <ostream>

#include "platform/base/Geometry.h"
#include "platform/base/String.h"

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline void PrintTo(const CString& s, std::ostream* os) { *os << "\"" << CStringA(s).GetString() << "\""; }
