// What the edit hooks of the code-object tree read of the buffer that was edited:
// its lines, whether the edit went into a gap row, the texts of a section's header
// lines, and a parse of a line range with the buffer's language.
#pragma once

#include <vector>

#include "parse/CodeLineSource.h"
#include "platform/base/String.h"

class CCodeObject;

class ICodeEditSource : public ICodeLineSource {
public:
    // True while an insertion goes into a screen line that has no text line of this
    // side: the inserted text is then whole lines and its end is the line after them.
    virtual bool IsInsertingIntoGap() const = 0;
    // The texts of the lines from last down to first (entry 0 is the last line).
    virtual void CollectLineTexts(int firstLine, int lastLine, std::vector<CString>& texts) const = 0;
    // Parses the lines [first, last] into objects with absolute positions; false
    // when no parse ran.
    virtual bool ParseLineRange(int firstLine, int lastLine, std::vector<CCodeObject*>& objects) = 0;
};
