// How the code-object tree hashes its lines and names. The hashes must be the
// matching engine's own, whose pairing compares them, and the engine sits above
// this library: it installs its hasher at start (tests install fakes). Without one
// every hash is 0.
#pragma once

#include "platform/base/WinTypes.h"

class ILineHasher {
public:
    virtual ~ILineHasher() = default;
    // The normalised and exact hash of one line, each going on from the value passed
    // in, and the accumulator of a section's content advanced over it. With markEmpty
    // a line left empty by the normalisation still counts as one blank.
    virtual void ComputeLineHashes(LPCWSTR text, DWORD& normHash, DWORD& exactHash, DWORD& accumulator,
                                   bool markEmpty) const = 0;
    // The key of a section name.
    virtual DWORD HashName(LPCWSTR name) const = 0;
};

// Installs the hasher (null removes it); it must stay alive while trees are hashed.
void SetLineHasher(const ILineHasher* hasher);
const ILineHasher* GetLineHasher();
