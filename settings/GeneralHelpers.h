// Small helpers every subsystem shares: the program's one time-stamp format, the
// regular-expression test behind the ignore list and the name filters, two tokenizers
// for delimited text, and thread start.
#pragma once

#include <string>

#include "platform/base/String.h"
#include "platform/base/Thread.h"
#include "platform/base/Time.h"
#include "platform/base/WinTypes.h"

// "%Y-%m-%d %H:%M:%S" in local time, e.g. 2009-03-05 07:08:09.
void FormatTimeStamp(const CTime& time, CString& out);

// ECMAScript, case-sensitive. With whole set the entire text must match, otherwise a
// match anywhere is enough. A pattern that does not compile is false; the first such
// failure shows "Illegal regular expression: %s" and sets the error latch, so a bad
// expression in the ignore list is reported once and not once per compared line. An
// expression that reaches a match limit (it would backtrack without end) is false too,
// is reported the same way as too complex, and stays false until the latch is cleared.
bool RegexMatch(const std::wstring& text, const std::wstring& pattern, bool whole);
bool RegexMatchWide(LPCWSTR text, LPCWSTR pattern, bool whole);

// The program-wide latch: set once the message was shown, cleared when the ignore
// list is saved anew.
bool IsRegexErrorLatched();
void ClearRegexErrorLatch();

// Tokens of delimited text. position is an index into text, -1 once the text is used
// up. Returns 1 with the token (possibly empty), 0 when there is nothing left.
int GetNextToken(LPCWSTR text, wchar_t delimiter, int& position, CString& token);
// The same, a token ending at the first character of the NUL-terminated set.
int GetNextTokenAny(LPCWSTR text, LPCWSTR delimiters, int& position, CString& token);

// Starts a thread with default security and stack; the handle belongs to the caller.
HANDLE StartThread(LPTHREAD_START_ROUTINE procedure, LPVOID parameter, DWORD creationFlags);
