// The text-file reader and the buffer loader on arbitrary bytes.
//
// Checks: the text read, written back in the file's own encoding and read again, is the
// same text; and a file the buffer loads with consistent line ends (and does not take
// for binary) is saved by the buffer byte for byte as it was read.
#include <string>

#include "FuzzFiles.h"
#include "FuzzTarget.h"
#include "text/BaseTextBuffer.h"
#include "text/TextFile.h"

namespace {

std::wstring ReadAllText(const CString& path, TEncodingType& encoding)
{
    std::wstring text;
    CTextFile file;
    encoding = 0;
    if (!file.Open(path, kTextFileRead))
        return text;
    encoding = file.GetEncoding();
    const wchar_t* block = nullptr;
    // A small block size puts characters across block ends.
    while (int count = file.ReadBlock(&block, 61))
        text.append(block, static_cast<std::size_t>(count));
    return text;
}

} // namespace

DYVEX_FUZZ_TARGET(text_file)
{
    const CString input = FuzzPath(L"text-input");
    const CString output = FuzzPath(L"text-output");
    WriteFuzzFile(input, data, size);

    TEncodingType encoding = 0;
    const std::wstring text = ReadAllText(input, encoding);
    if (encoding >= kEncodingAnsi && encoding <= kEncodingUtf16BE) {
        CTextFile out;
        FuzzCheck(out.Open(output, kTextFileWrite), "the output cannot be opened");
        out.WriteBom(encoding);
        out.SetEncoding(kEncodingUtf16LE);
        if (!text.empty())
            out.Write(text.data(), static_cast<int>(text.size()));
        FuzzCheck(out.Close(), "the output cannot be written");
        TEncodingType again = 0;
        FuzzCheck(ReadAllText(output, again) == text, "read, write, read gives another text");
    }

    CBaseTextBuffer buffer;
    if (!buffer.LoadFromFile(input, kLineEndAuto))
        return 0;
    const TEncodingType loaded = buffer.GetEncoding();
    if (buffer.IsBinary() || !buffer.AreLineEndsConsistent() || loaded < kEncodingAnsi || loaded > kEncodingUtf16BE)
        return 0;
    FuzzCheck(buffer.SaveToFile(output, kLineEndAuto, true), "an unedited buffer cannot be saved");
    const std::string saved = ReadFuzzFile(output);
    FuzzCheck(saved == std::string(reinterpret_cast<const char*>(data), size), "an unedited file saves other bytes");
    return 0;
}
