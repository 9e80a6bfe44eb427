/*
 * Converts paths between the program's wide strings and the bytes of the system, and splits and
 * joins them as text. Decoding tests each byte sequence strictly and turns a byte it cannot place
 * into a lone surrogate; encoding maps that range back to the same bytes, so the two directions
 * must agree on kEscapeBase. Joining and splitting work on the wide text alone, and nothing here
 * asks the file system whether a path exists.
 */
#include "platform/base/Paths.h"

namespace {

constexpr wchar_t kEscapeBase = 0xDC00; // U+DC80–U+DCFF carry undecodable bytes 0x80–0xFF

// Expects a code point up to U+10FFFF that is not a surrogate; PathToNative filters the rest
// first. U+00E9 takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there starts
// none (overlong forms, surrogates and values past U+10FFFF are not well formed).
std::size_t SequenceLength(const unsigned char* s, std::size_t n, std::size_t i, char32_t& cp)
{
    unsigned char b = s[i];
    std::size_t len;
    char32_t min;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of values below
    // 0x80.
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > n)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char c = s[i + k];
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    // E0 80 AF collects to 0x2F, below the minimum of 0x800, and is refused. Surrogates must fail
    // here too, or a decoded name could be mistaken for escaped bytes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

namespace dyvex {

std::string PathToNative(LPCWSTR path)
{
    std::string out;
    if (!path)
        return out;
    for (const wchar_t* p = path; *p; ++p) {
        char32_t ch = static_cast<char32_t>(*p);
        // U+DCE9 goes out as the single byte 0xE9.
        if (ch >= 0xDC80 && ch <= 0xDCFF) {
            out += static_cast<char>(ch - kEscapeBase);
        } else if ((ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
            AppendUtf8(out, 0xFFFD); // no byte of a file name stands for these
        } else {
            AppendUtf8(out, ch);
        }
    }
    return out;
}

std::string PathToNative(const CString& path)
{
    return PathToNative(path.GetString());
}

CString PathFromNative(const char* path)
{
    return path ? PathFromNative(std::string(path)) : CString();
}

CString PathFromNative(const std::string& path)
{
    std::wstring out;
    out.reserve(path.size());
    const auto* s = reinterpret_cast<const unsigned char*>(path.data());
    std::size_t n = path.size();
    for (std::size_t i = 0; i < n;) {
        if (s[i] < 0x80) {
            out += static_cast<wchar_t>(s[i++]);
            continue;
        }
        char32_t cp = 0;
        std::size_t len = SequenceLength(s, n, i, cp);
        // Only this byte is escaped, and decoding resumes at the next one: a lone 0xE9 becomes
        // U+DCE9 and the text after it is read normally.
        if (len == 0) {
            out += static_cast<wchar_t>(kEscapeBase + s[i++]);
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += len;
    }
    return CString(std::move(out));
}

CString JoinPath(const CString& folder, const CString& name)
{
    if (folder.IsEmpty())
        return name;
    if (name.IsEmpty())
        return folder;
    const std::wstring& f = folder.StdString();
    const std::wstring& n = name.StdString();
    std::size_t skip = 0;
    // Joining "/a/" and "//b" skips two separators of the name and adds none, giving "/a/b".
    while (skip < n.size() && IsPathSeparator(n[skip]))
        ++skip;
    std::wstring out = f;
    if (!IsPathSeparator(out.back()))
        out += L'/';
    out.append(n, skip, std::wstring::npos);
    return CString(std::move(out));
}

CString ParentPath(const CString& path)
{
    const std::wstring& p = path.StdString();
    std::size_t end = p.size();
    // For "/a/b.txt" end stops at 3, just past the last separator; the second loop then moves cut
    // from 3 to 2, leaving "/a".
    while (end > 0 && !IsPathSeparator(p[end - 1]))
        --end;
    if (end == 0)
        return CString();
    // Drop the separator run before the name, but keep a root on its own.
    std::size_t cut = end;
    while (cut > 1 && IsPathSeparator(p[cut - 1]))
        --cut;
    if (cut == 1 && IsPathSeparator(p[0]))
        return CString(p.substr(0, 1));
    return CString(p.substr(0, cut));
}

CString FileNamePart(const CString& path)
{
    const std::wstring& p = path.StdString();
    std::size_t end = p.size();
    while (end > 0 && !IsPathSeparator(p[end - 1]))
        --end;
    return CString(p.substr(end));
}

} // namespace dyvex
