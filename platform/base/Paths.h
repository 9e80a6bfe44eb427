// Paths: stored as wide strings, handed to the system as UTF-8. "/" is the only
// separator; "\" is an ordinary character of a name ("eq\ual.txt" is one file) and
// reaches the system as it stands.
//
// File names on disk are bytes and need not be valid UTF-8. A byte that does not decode
// becomes the lone surrogate U+DC00 + byte (0x80–0xFF → U+DC80–U+DCFF) and turns back
// into that byte on the way out, so every name a folder listing returns can be opened,
// renamed or deleted again. A real UTF-8 name never decodes to those characters, since
// UTF-8 cannot encode surrogates.
#pragma once

#include <string>

#include "platform/base/String.h"

namespace dyvex {

std::string PathToNative(LPCWSTR path);
std::string PathToNative(const CString& path);
CString PathFromNative(const char* path);
CString PathFromNative(const std::string& path);

inline bool IsPathSeparator(wchar_t ch) { return ch == L'/'; }

// "a" + "b" → "a/b"; no separator is doubled, and an empty side gives the other.
CString JoinPath(const CString& folder, const CString& name);
// The folder part without its trailing separator: "/a/b.txt" → "/a", "/a" → "/",
// "b.txt" → "".
CString ParentPath(const CString& path);
// What follows the last separator: "/a/b.txt" → "b.txt", "/a/" → "".
CString FileNamePart(const CString& path);

} // namespace dyvex
