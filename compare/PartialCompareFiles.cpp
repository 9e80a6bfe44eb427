/*
 * Turns outside names into short, legal file names and creates temporary files under them, each
 * function building on the one before, with an empty path as the sign that no file could be made.
 */
#include "compare/PartialCompareFiles.h"

#include <cstdio>

#include "platform/base/CodePage.h"
#include "platform/base/CrtFile.h"
#include "settings/FileHelpers.h"

namespace {

// Room for the random numbers and the extension within the 255 bytes a file name has.
const int PART_NAME_MAX_BYTES = 160;

} // namespace

CString MakeSafeFileNamePart(LPCWSTR name, int maxBytes, LPCWSTR fallback)
{
    CString text = name ? name : L"";
    ReplaceInvalidFileNameChars(text, L'_');
    std::wstring& chars = text.StdString();
    for (wchar_t& ch : chars)
        if (ch < 0x20 || ch == 0x7f)
            ch = L'_';
    // "." and ".." name folders, not files.
    if (chars == L"." || chars == L"..")
        chars.clear();
    size_t bytes = 0, keep = 0;
    for (; keep < chars.size(); ++keep) {
        const size_t size = dyvex::WideToUtf8(std::wstring(1, chars[keep])).size();
        // With maxBytes 4 the name "aéé" measures 1, 2 and 2 bytes: the last é would make 5, so
        // the cut falls before it and "aé" stays.
        if (bytes + size > static_cast<size_t>(maxBytes))
            break;
        bytes += size;
    }
    chars.resize(keep);
    if (chars.empty())
        chars = fallback ? fallback : L"";
    return text;
}

CString MakePartTempFile(LPCWSTR prefix, LPCWSTR part)
{
    CString name = prefix ? prefix : L"";
    name += part ? part : L"";
    const CString safe = MakeSafeFileNamePart(name, PART_NAME_MAX_BYTES, L"part");
    return MakeTempFileName(safe, L".tmp", true, 2);
}

CString MakeUtf16PartFile(LPCWSTR prefix, LPCWSTR part)
{
    const CString path = MakePartTempFile(prefix, part);
    if (path.IsEmpty())
        return path;
    FILE* stream = _wfopen(path, L"wb");
    if (!stream)
        return CString();
    static const unsigned char kBom[] = {0xFF, 0xFE};
    const bool written = std::fwrite(kBom, 1, sizeof kBom, stream) == sizeof kBom;
    // Closing comes first in the test, so the stream is closed even when the write fell short;
    // buffered bytes may also fail only here.
    if (std::fclose(stream) != 0 || !written)
        return CString();
    return path;
}
