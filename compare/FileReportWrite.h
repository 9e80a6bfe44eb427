// Small writing helpers shared by the report writer's files.
#pragma once

#include <cwchar>
#include <string>

#include "platform/base/String.h"
#include "text/TextFile.h"

inline void WriteText(CTextFile& file, LPCWSTR text)
{
    if (text && *text)
        file.Write(text, static_cast<int>(std::wcslen(text)));
}

inline void WriteText(CTextFile& file, const CString& text)
{
    if (!text.IsEmpty())
        file.Write(text.GetString(), text.GetLength());
}

inline void WriteText(CTextFile& file, const std::wstring& text)
{
    if (!text.empty())
        file.Write(text.data(), static_cast<int>(text.size()));
}

// The lines of a side in a block, -1 when it has none.
inline int BlockLineCount(int firstLine, int lastLine)
{
    return firstLine < 0 ? -1 : lastLine - firstLine + 1;
}
