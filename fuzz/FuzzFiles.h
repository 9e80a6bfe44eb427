// Files for the targets whose readers take a path: each target writes its input to a
// file of its own in this process's private temporary folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/base/Paths.h"
#include "platform/base/TempFiles.h"

inline CString FuzzPath(const wchar_t* name)
{
    static const CString folder = dyvex::GetPrivateTempFolder();
    return folder + name;
}

inline void WriteFuzzFile(const CString& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(dyvex::PathToNative(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFuzzFile(const CString& path)
{
    std::ifstream in(dyvex::PathToNative(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
