/*
 * Moves positions and ranges on raw text to the borders of words and collapses runs of blanks. The
 * character tests of the header decide what belongs to a word.
 */
#include "parse/LexChars.h"

#include <utility>

void ExtendWordForward(LPCWSTR text, int& position, bool allowUnderscore)
{
    // The caller must keep the position within the text or on its terminating null; only a null
    // text and a negative position are refused here.
    if (!text || position < 0 || !IsAlnumChar(text[position], allowUnderscore))
        return;
    while (text[position] != 0 && IsAlnumChar(text[position], allowUnderscore))
        ++position;
    --position;
}

void ExtendWordBackward(LPCWSTR text, int& position, bool allowUnderscore)
{
    if (!text || position < 0 || !IsAlnumChar(text[position], allowUnderscore))
        return;
    while (position >= 0 && IsAlnumChar(text[position], allowUnderscore))
        --position;
    ++position;
}

void TrimToWord(LPCWSTR text, int& start, int& length, bool allowUnderscore)
{
    // In "int abc;" the range start 5, length 1 has its end at 5; start moves to 4, end to 6, and
    // the length becomes 3.
    int end = start + length - 1;
    ExtendWordBackward(text, start, allowUnderscore);
    ExtendWordForward(text, end, allowUnderscore);
    length = end - start + 1;
}

bool CollapseBlanks(LPCWSTR source, CString& destination)
{
    std::wstring out;
    bool sawBlank = false;
    bool inRun = false;
    if (source) {
        for (const wchar_t* p = source; *p; ++p) {
            if (IsBlankChar(*p)) {
                if (!inRun)
                    out += L' ';
                inRun = sawBlank = true;
            } else {
                out += *p;
                inRun = false;
            }
        }
    }
    destination = CString(std::move(out));
    return sawBlank;
}

void SwapInts(int& a, int& b)
{
    std::swap(a, b);
}
