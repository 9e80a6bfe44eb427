// Line hashing under the ignore options, and the turning of a character diff of two
// lines into the change runs the views paint.
#pragma once

#include <cwchar>
#include <string>

#include "diff/CompareOptions.h"
#include "diff/DiffItem.h"
#include "parse/CodeIntArray.h"
#include "platform/base/WinTypes.h"
#include "text/LineInfo.h"

// Applies the ignore bits to one character; 0 means the character is dropped.
void NormaliseChar(wchar_t& ch, TIgnoreFlags flags);

// h × 131 + c over the characters left by NormaliseChar, masked to 31 bits.
DWORD HashLine(LPCWSTR text, DWORD seed, TIgnoreFlags flags);

// Three hashes of one line at once, each going on from the value passed in: the line key
// (blanks dropped but one that separates two words), the exact hash and the accumulator
// of a section's content. Returns the line key. length is the text's length: all its
// characters count, 0 characters among them. -1 measures the text up to its first 0
// character.
DWORD ComputeLineHashes(LPCWSTR text, DWORD& lineKey, DWORD& exactHash, DWORD& accumulator, bool bBlankLine,
                        TIgnoreFlags flags, int length = -1);

// The same three hashes with the key and the exact hash unmarked and the accumulator
// marked (a line left empty counts as one blank in it alone), in one pass: what a
// section keeps of each of its lines.
void ComputeMarkedLineHashes(LPCWSTR text, DWORD& lineKey, DWORD& exactHash, DWORD& accumulator, TIgnoreFlags flags,
                             int length = -1);

// Without ignore options: ComputeMarkedLineHashes over count lines in a row, each
// followed by its line break (the accumulator taking both), a line without characters
// hashed as the text "\n": the hashes of each line into out[k]. One loop for a whole
// side, the way a compare hashes its files.
void ComputePlainStoredLineHashes(const CLineInfo* lines, size_t count, TLineHashPair* out, DWORD& accumulator);

// Without ignore options: moves a section's content accumulator over one line and its
// line break from the line's exact hash (started from 0) and its length in characters,
// giving what hashing the characters again gives.
void ContinuePlainContentHash(DWORD exactHash, size_t length, DWORD& accumulator);

// Equal hashes are not equal text. These say whether two lines really give the same
// characters to HashLine (and to the exact hash), or to the line key, over the lengths
// given (text[length] is 0; 0 characters before it are characters of the line). The
// forms without lengths take each text up to its first 0 character. The buffers are
// kept between calls.
class CLineTextComparer {
public:
    bool IsSameHashedText(LPCWSTR a, LPCWSTR b, TIgnoreFlags flags) const;
    // Texts of one length and the same characters are told at once.
    bool IsSameHashedText(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, TIgnoreFlags flags) const
    {
        if (lengthA == lengthB && std::wmemcmp(a, b, static_cast<size_t>(lengthA)) == 0)
            return true;
        return flags != 0 && IsSameNormalisedText(a, lengthA, b, lengthB, flags);
    }
    bool IsSameKeyText(LPCWSTR a, LPCWSTR b, TIgnoreFlags flags, bool bBlankLine);
    bool IsSameKeyText(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, TIgnoreFlags flags, bool bBlankLine);

private:
    static bool IsSameNormalisedText(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, TIgnoreFlags flags);

    std::wstring m_KeyA, m_KeyB;
};

// The characters the line key is computed from, in order (one space for the blank that
// counts; one space for a line that is left empty when bBlankLine is set); length as for
// ComputeLineHashes.
void BuildLineKeyText(LPCWSTR text, TIgnoreFlags flags, bool bBlankLine, std::wstring& out, int length = -1);

bool IsIgnorableCharDiff(const TDiffItem& charRow, LPCWSTR left, LPCWSTR right, TIgnoreFlags flags);

void CollectCommonRuns(const TDiffItemVector& charRows, TInlineRunList& leftCommon, TInlineRunList& rightCommon,
                       LPCWSTR left, LPCWSTR right, int leftLength, int rightLength, const TCompareOptions& options);
void AddChangedRuns(TDiffItem& row, bool bLeft, const TInlineRunList& commonRuns, int lineLength);
void ComputeInlineRuns(TDiffItem& row, const TDiffItemVector& charRows, LPCWSTR left, LPCWSTR right, int leftLength,
                       int rightLength, const TCompareOptions& options);
