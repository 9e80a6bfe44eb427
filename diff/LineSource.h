// The lines an engine compares: what it reads of a side's text buffer, and the owner
// pair each text line records. The text buffers implement it through an adapter; the
// tests give plain line vectors.
#pragma once

#include <vector>

#include "parse/CodeLineSource.h"
#include "text/LineInfo.h"
#include "platform/base/WinTypes.h"

class CObjectPair;

class ILineSource : public ICodeLineSource {
public:
    // With bAll false, lines cut at the length limit are not counted.
    virtual int GetTextLineCount(bool bAll) const = 0;
    // The characters of the line, zero-terminated; "" past the end. The pointer stays
    // valid until the line changes.
    LPCWSTR GetLineText(int line) const override = 0;
    // 0 past the end.
    int GetLineLength(int line) const override = 0;
    // The text and its length at once (the text may hold 0 characters before its end).
    virtual LPCWSTR GetLineTextAndLength(int line, int& length) const
    {
        length = GetLineLength(line);
        return GetLineText(line);
    }
    // The leaf pair that shows the text line; a source without owners keeps none.
    virtual CObjectPair* GetLineOwner(int line) const { return nullptr; }
    virtual void SetLineOwner(int line, CObjectPair* pPair) {}
    // The same for every line of [firstLine, lastLine]: a pair claims all its lines at
    // once, and a large file is hundreds of thousands of them.
    virtual void SetLinesOwner(int firstLine, int lastLine, CObjectPair* pPair)
    {
        for (int line = firstLine; line <= lastLine; ++line)
            SetLineOwner(line, pPair);
    }
    // What the lexer recorded of a line: its class (9 opens a brace block, 10 closes one),
    // its flags (0x80: no line end after it) and the line of its matching brace (-1).
    virtual int GetLineClass(int line) const { return 0; }
    virtual DWORD GetLineFlags(int line) const { return 0; }
    virtual int GetMatchingBraceLine(int line) const { return -1; }
    // True while the insertion under way goes into a row that shows no text line of this
    // side: the inserted range then ends one line earlier.
    virtual bool IsInsertingIntoGap() const { return false; }
    // True for the buffers of a three-way compare, whose section matching neither cuts
    // global blocks nor leaves two one-sided global blocks of one stretch apart.
    virtual bool IsThreeWaySource() const { return false; }

protected:
    ~ILineSource() override = default;
};
