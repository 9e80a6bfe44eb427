// How the code-object tree hashes its lines and names. The hashes must be the
// matching engine's own, whose pairing compares them, and the engine sits above
// this library: it installs its hasher at start (tests install fakes). Without one
// every hash is 0.
#pragma once

#include "parse/CodeIntArray.h"
#include "platform/base/WinTypes.h"
#include "text/LineInfo.h"

class ILineHasher {
public:
    virtual ~ILineHasher() = default;
    // The normalised and exact hash of one line, each going on from the value passed
    // in, and the accumulator of a section's content advanced over it. With markEmpty
    // a line left empty by the normalisation still counts as one blank.
    virtual void ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                                   bool markEmpty) const = 0;
    // What a section keeps of one of its lines: the unmarked normalised and exact
    // hashes (each from 0), and the accumulator advanced over the line with markEmpty.
    // Hashers that can should do it in one pass over the characters.
    virtual void ComputeStoredLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator) const;
    // The same two for a line whose length the caller knows (text[length] is 0): every
    // one of its characters counts, 0 characters before its end among them. The forms
    // without a length take the text up to its first 0 character.
    virtual void ComputeLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash,
                                           DWORD& accumulator, bool markEmpty) const
    {
        (void)length;
        ComputeLineHashes(text, normHash, exactHash, accumulator, markEmpty);
    }
    virtual void ComputeStoredLineHashesOfLength(LPCWSTR text, int length, DWORD& normHash, DWORD& exactHash,
                                                 DWORD& accumulator) const
    {
        (void)length;
        ComputeStoredLineHashes(text, normHash, exactHash, accumulator);
    }
    // What a section keeps of count lines in a row, each as ComputeStoredLineHashesOfLength
    // gives it (a line without characters hashed as the text "\n"), into out[0..count),
    // the accumulator going on over each line and the line break after it as
    // StepOverLineBreak with markEmpty takes it. Hashers that can should do the lines
    // in one loop.
    virtual void ComputeStoredHashesOfLines(const CLineInfo* lines, int count, TLineHashPair* out,
                                            DWORD& accumulator) const;
    // What the hashes depend on besides the text (the ignore options), so that hashes
    // stored earlier are known to be this hasher's.
    virtual DWORD GetHashStamp() const { return 0; }
    // Moves a content accumulator (markEmpty) over one line and its line break from the
    // line's stored exact hash, when that hash stands for every character the
    // accumulator takes; false when the characters must be hashed again.
    virtual bool ContinueContentHash(DWORD exactHash, LPCWSTR text, DWORD& accumulator) const
    {
        (void)exactHash;
        (void)text;
        (void)accumulator;
        return false;
    }
    // The same for a line whose length the caller knows, as for the hashes above.
    virtual bool ContinueContentHashOfLength(DWORD exactHash, LPCWSTR text, int length, DWORD& accumulator) const
    {
        (void)length;
        return ContinueContentHash(exactHash, text, accumulator);
    }
    // Moves a content accumulator over the line break after a line, as hashing the text
    // "\n" with markEmpty would; hashers that can do it in a step should.
    virtual void StepOverLineBreak(DWORD& accumulator, bool markEmpty) const
    {
        DWORD norm = 0, exact = 0;
        ComputeLineHashes(L"\n", norm, exact, accumulator, markEmpty);
    }
    // The key of a section name.
    virtual DWORD HashName(LPCWSTR name) const = 0;
};

// The text a stored line is hashed as, and its length: its own, or the text "\n" for a
// line without characters.
inline LPCWSTR StoredLineText(const CLineInfo& line, int& length)
{
    length = line.GetLength();
    if (length <= 0) {
        length = 1;
        return L"\n";
    }
    return line.GetText();
}

// Installs the hasher (null removes it); it must stay alive while trees are hashed.
void SetLineHasher(const ILineHasher* hasher);
const ILineHasher* GetLineHasher();
