// The program's options file as a test found it, put back when the test ends. A program
// started in the test's process writes its options there when it closes (the pane
// layout, the last choices), and the next program started in the same process would
// otherwise begin from them instead of from a fresh start.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Paths.h"
#include "settings/AppPaths.h"

class CKeptOptionsFile {
public:
    CKeptOptionsFile()
    {
        CAppPaths paths;
        m_path = dyvex::PathToNative(paths.GetSettingsFilePath());
        std::ifstream in(m_path, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~CKeptOptionsFile()
    {
        if (m_path.empty())
            return;
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    }
    CKeptOptionsFile(const CKeptOptionsFile&) = delete;
    CKeptOptionsFile& operator=(const CKeptOptionsFile&) = delete;

private:
    std::string m_path;
    std::string m_bytes;
};
