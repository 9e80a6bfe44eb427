// The add-in's three command templates: where they are stored, their defaults from the
// main program's installed path, and how one becomes the argument vector of a launch.
//
// A template is tokenised before anything is put into it, and %1/%2 are replaced
// inside tokens by the paths themselves, so a path can never add, split or quote an
// argument.
#pragma once

#include <vector>

#include "platform/base/String.h"

inline constexpr int kTemplateLength = 779;
inline constexpr const wchar_t* kAddInKey = L"Software\\Ostrel Software\\Brantel";
inline constexpr const wchar_t* kMainProgramKey = L"Software\\Ostrel Software\\Dyvex";

struct CommandTemplates {
    CString file;
    CString folder;
    CString clipboard;
};

// "\"<App>\" /H %1 %2" (or "/C"); false when "App" is missing or empty.
bool MakeDefaultTemplates(CString& buffer);
bool MakeDefaultClipboardTemplate(CString& buffer);
bool MakeAllDefaultTemplates(CommandTemplates& templates);
// Reads the three values; one that is missing, not a string or too long gets its default.
void LoadTemplates(CommandTemplates& templates);
bool SaveTemplates(const CommandTemplates& templates);

// The program and its arguments. Outside '…' and "…" runs, "%", blanks and 1 or 2 is a
// placeholder (only the first two count), replaced by first or second. Empty when there
// is no program, a quote is left open, or the template is a bare unquoted program name
// with nothing after it.
std::vector<CString> BuildTemplateArguments(const CString& commandTemplate, const CString& first,
                                            const CString& second);
