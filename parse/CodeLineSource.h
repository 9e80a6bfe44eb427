// What the code-object tree reads of a text buffer: the text of a line by its
// absolute index. The buffers provide it; tests give a vector of lines.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"
#include "text/LineInfo.h"

class ICodeLineSource {
public:
    virtual ~ICodeLineSource() = default;
    // The NUL-terminated text of the line, "" past the end; valid until the buffer
    // changes.
    virtual LPCWSTR GetLineText(int line) const = 0;
    // Its length, 0 past the end.
    virtual int GetLineLength(int line) const = 0;
    // The buffer's own line records, one per line from line 0, each with the text and
    // length the two above give; null for a source without them.
    virtual const std::vector<CLineInfo>* GetLineStore() const { return nullptr; }
};
