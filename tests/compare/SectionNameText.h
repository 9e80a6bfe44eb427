// Section names as the tests write them: the parser joins a declaration's tokens with
// blanks, so runs of blanks are shown as one and the ends trimmed, and a name of blanks
// only (the side without the section) as "_".
#pragma once

#include <string>

#include "platform/base/CodePage.h"
#include "platform/base/String.h"

inline std::string SectionNameText(const CString& text)
{
    std::string out;
    for (char c : dyvex::WideToUtf8(text.StdString())) {
        if (c == ' ' && (out.empty() || out.back() == ' '))
            continue;
        out += c;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out.empty() && !text.IsEmpty() ? "_" : out;
}
