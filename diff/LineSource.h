// The lines an engine compares: what it reads of a side's text buffer. The text buffers
// implement it; the tests give plain line vectors.
#pragma once

#include "platform/base/WinTypes.h"

class ILineSource {
public:
    // With bAll false, lines cut at the length limit are not counted.
    virtual int GetTextLineCount(bool bAll) const = 0;
    // The characters of the line, zero-terminated; "" past the end. The pointer stays
    // valid until the line changes.
    virtual LPCWSTR GetLineText(int line) const = 0;
    // 0 past the end.
    virtual int GetLineLength(int line) const = 0;

protected:
    ~ILineSource() = default;
};
