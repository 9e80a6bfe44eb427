// What the plug-in tests share: a fake main program that records the arguments it was
// started with, files with awkward names, and a dump of the registry store.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

namespace plugtest {

// $DYVEX_TEST_BIN, the test's own folder first on PATH.
std::string TestBin();
std::string Utf8(const CString& text);
CString Wide(const std::string& text);

void WriteFile(const std::string& path, const std::string& content, unsigned mode = 0644);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeFolder(const std::string& path);

// Writes an executable "Dyvex" into the folder that records its arguments (without
// argv[0]) in <folder>/argv.rec, NUL-separated, written whole before it appears.
void PlantFakeProgram(const std::string& folder, const std::string& name = "Dyvex");
// Waits (boundedly) for the record and takes it; empty when the program never ran.
std::vector<std::string> TakeRecordedArguments(const std::string& folder);

// Every key below the root with its values, one line each, in a stable order.
std::string DumpRegistry(HKEY root);

// Loads the library, calls its export (DllRegisterServer, say) and frees it again.
HRESULT CallLibraryExport(const std::string& library, const char* name);

// Runs a program with these arguments and returns its exit status (-1 when it could
// not be started or did not end normally); output and errors get what it wrote to its
// standard output and standard error.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr, std::string* errors = nullptr);

} // namespace plugtest

// Readable failures for the wide strings.
inline void PrintTo(const CString& text, std::ostream* os)
{
    *os << '"' << plugtest::Utf8(text) << '"';
}
