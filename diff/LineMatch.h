// Candidate pairings of two line ranges, scored by similarity.
#pragma once

#include <vector>

// Indices are relative to the starts of the two ranges.
struct TLineMatch {
    int left = -1;
    int right = -1;
    int score = -1;      // 0 to the top of the similarity scale
    bool strong = false; // the keyword score reached the strong-match level

    bool operator==(const TLineMatch&) const = default;
};

// The candidates of a range pair, best first: by descending score, and in the order they
// were scored among equal scores. Held by value: scoring a block never allocates per pair.
typedef std::vector<TLineMatch> TLineMatchList;

// The order of a match list: by left index.
inline bool CompareLineMatchByLeft(const TLineMatch& a, const TLineMatch& b)
{
    return a.left < b.left;
}
