// What a section asks of the code parser that made it when it takes in its header
// lines: the code parser walks up from the section's opening brace and gives the
// texts of the lines it takes.
#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/String.h"

class CCodeObject;

class IHeaderLineCollector {
public:
    virtual ~IHeaderLineCollector() = default;
    // range: the end of the previous sibling (or the parent's body start) on entry,
    // the section's new outer start on return. The texts come bottom-up: entry 0 is
    // the body start line, the last entry the new outer start line.
    virtual void CollectHeaderLines(CPoint& range, CPoint bodyStart, std::vector<CString>& texts) = 0;
    // Whether the block of the next sibling belongs to the finished section, with
    // nothing but more of its declaration between them: the body of a constructor
    // whose member initialiser list holds a braced initialiser.
    virtual bool ContinuesInto(const CCodeObject& section, const CCodeObject& next) { return false; }
};
