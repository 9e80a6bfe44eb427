// Small helpers for tests that need a file on disk: every file lands in the test's
// private temporary folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/String.h"

inline std::string TestTempDir()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// Writes the bytes to a file of that name in the temporary folder; returns its path.
inline CString WriteTestFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TestTempDir() + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return CString(std::wstring(path.begin(), path.end()));
}

inline CString SourceDataPath(const char* relative)
{
    const std::string path = std::string(DYVEX_TEST_DATA_DIR) + "/../../" + relative;
    return CString(std::wstring(path.begin(), path.end()));
}
