#include "platform/base/StringFormat.h"

// Placeholder until the formatter lands: returns the format text unchanged.
namespace dyvex {

std::wstring FormatWide(const wchar_t* format, const FormatArg*, std::size_t)
{
    return format ? format : L"";
}

std::wstring FormatWideV(const wchar_t* format, va_list)
{
    return format ? format : L"";
}

std::string FormatNarrow(const char* format, const FormatArg*, std::size_t)
{
    return format ? format : "";
}

} // namespace dyvex
