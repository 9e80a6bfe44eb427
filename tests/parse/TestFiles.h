// Small helpers for tests that need a file on disk: every file lands in the test's
// private temporary folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>
#include <unistd.h>

#include "platform/base/String.h"

// A folder of this test process's own, made on first use under TMPDIR (or /tmp) and
// removed when the process ends: two runs at once never write each other's files.
inline std::string TestTempDir()
{
    // A plain buffer, not a string: the removal at exit runs after the strings of static
    // storage are gone.
    static char made[4096] = {};
    static const bool ready = [] {
        const char* base = std::getenv("TMPDIR");
        const std::string pattern = std::string(base && *base ? base : "/tmp") + "/dyvex-test-XXXXXX";
        if (pattern.size() >= sizeof(made))
            return false;
        pattern.copy(made, pattern.size());
        if (::mkdtemp(made) == nullptr) {
            made[0] = 0;
            return false;
        }
        // Only the process that made it removes it, not a child forked from it.
        static const pid_t owner = ::getpid();
        std::atexit([] {
            std::error_code ignored;
            if (::getpid() == owner)
                std::filesystem::remove_all(made, ignored);
        });
        return true;
    }();
    if (!ready) {
        const char* base = std::getenv("TMPDIR");
        return base && *base ? base : "/tmp";
    }
    return made;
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
