// The temporary files of partial compares (line ranges, sections, sections against the
// clipboard), whose names come from the file and section names they hold. Those names
// are outside input: what goes into a file name is made safe and kept short.
#pragma once

#include "platform/base/String.h"

// The name made fit for a file name: the characters a file name cannot hold, control
// characters included, become "_", and the result is cut to whole characters of at most
// maxBytes bytes in UTF-8; an empty result becomes fallback.
CString MakeSafeFileNamePart(LPCWSTR name, int maxBytes, LPCWSTR fallback);

// A new, empty, private temporary file (deleted at exit) named after the part: the
// prefix and the part, made safe, then random numbers. Empty when none can be made.
CString MakePartTempFile(LPCWSTR prefix, LPCWSTR part);

// The same file started as UTF-16LE text: it holds the byte-order mark, so that what the
// writers append to the (now existing) file reads back as UTF-16LE. Empty when none
// can be made or the mark cannot be written.
CString MakeUtf16PartFile(LPCWSTR prefix, LPCWSTR part);
