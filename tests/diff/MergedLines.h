// The merged side of a three-way merge for tests and benchmarks: lines in memory that
// the combination appends to.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "diff/3WayObjectPair.h"

class CMergedLines : public IMergedLineSource {
public:
    int GetTextLineCount(bool) const override { return static_cast<int>(lines.size()); }
    LPCWSTR GetLineText(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? lines[line].c_str() : L"";
    }
    int GetLineLength(int line) const override
    {
        return line >= 0 && line < static_cast<int>(lines.size()) ? static_cast<int>(lines[line].size()) : 0;
    }
    void InsertLine(int line, LPCWSTR text) override
    {
        lines.insert(lines.begin() + std::clamp(line, 0, static_cast<int>(lines.size())), text);
    }
    bool IsInsertingIntoGap() const override { return intoGap; }
    std::vector<std::wstring> lines;
    bool intoGap = false;
};
