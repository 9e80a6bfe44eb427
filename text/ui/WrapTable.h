// Word wrap as the editor view asks for it: per screen line its first wrap row, its
// extra rows and where each row starts. The compare documents keep one table for
// both sides of a compare; CWrapTable is the plain table over one view's lines.
#pragma once

#include <functional>
#include <vector>

#include "text/ui/TextLayout.h"

class IWrapRowSource {
public:
    virtual ~IWrapRowSource() = default;
    virtual int GetFirstWrapRow(int line) = 0;
    virtual int GetExtraWrapRowCount(int line) = 0;
    // The character at which row k + 1 of the line starts (k from 0 to extra rows - 1).
    virtual int GetWrapRowStart(int line, int k) = 0;
};

class CWrapTable : public IWrapRowSource {
public:
    // The characters and length of a line; null characters for a line without text.
    using LineText = std::function<const wchar_t*(int line, int& length)>;

    // Builds the table of lineCount lines at width columns.
    void Build(int lineCount, int width, int tabSize, const LineText& text,
               const dyvex::view::RunColumns& columns = dyvex::view::CountOneColumnEach);
    void Clear();
    int GetLineCount() const { return static_cast<int>(m_first.size()); }

    int GetFirstWrapRow(int line) override;
    int GetExtraWrapRowCount(int line) override;
    int GetWrapRowStart(int line, int k) override;

private:
    std::vector<int> m_first;
    std::vector<std::vector<int>> m_breaks;
    std::vector<int> m_lengths;
};
