// The character classes every scanner is built on, and small helpers on raw text:
// word extension and trimming, blank collapsing. Letters, digits and spaces give the
// same answers for non-ASCII text whatever the process locale.
#pragma once

#include "platform/base/CharClass.h"
#include "platform/base/String.h"

// ASCII answers without a trip through the classification tables: these run for
// every character lexed. They are the same answers as CharClass gives.
inline bool IsAboveAscii(wchar_t ch)
{
    return static_cast<unsigned long>(ch) > 127;
}
inline bool IsAsciiAlpha(wchar_t ch)
{
    return (ch >= L'a' && ch <= L'z') || (ch >= L'A' && ch <= L'Z');
}
inline bool IsAsciiDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}
inline bool IsAlphaChar(wchar_t ch)
{
    return IsAboveAscii(ch) ? dyvex::iswalpha(static_cast<wint_t>(ch)) != 0 : IsAsciiAlpha(ch);
}
inline bool IsDecimalDigit(wchar_t ch)
{
    return IsAboveAscii(ch) ? dyvex::iswdigit(static_cast<wint_t>(ch)) != 0 : IsAsciiDigit(ch);
}
inline bool IsSpaceChar(wchar_t ch)
{
    return IsAboveAscii(ch) ? dyvex::iswspace(static_cast<wint_t>(ch)) != 0 : ch == L' ' || (ch >= L'\t' && ch <= L'\r');
}
inline bool IsBlankChar(wchar_t ch)
{
    return ch == L'\t' || IsSpaceChar(ch);
}
// Letters, the underscore and every non-ASCII character, letter or not.
inline bool IsWordChar(wchar_t ch)
{
    return ch == L'_' || IsAboveAscii(ch) || IsAsciiAlpha(ch);
}
inline bool IsNonAsciiOrUnderscore(wchar_t ch)
{
    return ch == L'_' || IsAboveAscii(ch);
}
// Alphanumeric but not alphabetic: the digits.
inline bool IsDigitChar(wchar_t ch)
{
    return IsAboveAscii(ch) ? dyvex::iswalnum(static_cast<wint_t>(ch)) != 0 && dyvex::iswalpha(static_cast<wint_t>(ch)) == 0
                            : IsAsciiDigit(ch);
}
inline bool IsAlnumChar(wchar_t ch, bool allowUnderscore)
{
    return IsAlphaChar(ch) || IsDecimalDigit(ch) || (allowUnderscore && ch == L'_');
}
inline bool IsOperatorChar(wchar_t ch)
{
    return ch == L'*' || ch == L'+' || ch == L'-' || ch == L'/' || ch == L'<' || ch == L'=' || ch == L'>';
}
inline bool IsOpeningBracket(wchar_t ch)
{
    return ch == L'(' || ch == L'[' || ch == L'{';
}
inline bool IsClosingBracket(wchar_t ch)
{
    return ch == L')' || ch == L']' || ch == L'}';
}
inline bool IsBracketChar(wchar_t ch)
{
    return IsOpeningBracket(ch) || IsClosingBracket(ch);
}
inline bool IsCurlyBrace(wchar_t ch)
{
    return ch == L'{' || ch == L'}';
}
inline bool IsComma(wchar_t ch)
{
    return ch == L',';
}

// From a position on a word character, moves to the word's last character; any
// other position stays.
void ExtendWordForward(LPCWSTR text, int& position, bool allowUnderscore);
// From a position on a word character, moves to the word's first character.
void ExtendWordBackward(LPCWSTR text, int& position, bool allowUnderscore);
// Grows the range [start, start + length) outward to whole words at both ends.
void TrimToWord(LPCWSTR text, int& start, int& length, bool allowUnderscore);
// Copies the text with every run of blank characters turned into one space; true
// when the text held a blank.
bool CollapseBlanks(LPCWSTR source, CString& destination);
void SwapInts(int& a, int& b);
