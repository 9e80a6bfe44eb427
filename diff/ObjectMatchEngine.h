// Builds the compare tree of a code-oriented compare: the children of a pair's two code
// objects are paired by name key, then by the similarity of their display names; the
// lines between sections become "%GlobalBlock" objects paired as well; the pair makes one
// child pair per pairing, and every child pair is matched the same way, depth first.
// The engine builds the tree only: the line comparison is the pairs' own run.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "diff/BaseMatchEngine.h"

class CCodeObject;
class CObjectPair;

// The new objects of each side, left first.
struct TCodeObjectVectorPair {
    std::vector<CCodeObject*> side[2];
};

class CObjectMatchEngine : public CBaseMatchEngine {
public:
    CObjectMatchEngine(int language, ILineSource* pLeft, ILineSource* pRight, CObjectPair* pPair, int percent,
                       bool bUseGlobalThresholds, TCompareOptions& options);

    // Matches the pair and then every pair below it, with a work list rather than by
    // recursion: sections nest as deep as the file makes them.
    void Run(bool flag) override;

    void UpdateThresholds() override;
    bool IsBelowLineThreshold(int score, int, int, int, int) override { return score < m_LineThreshold; }
    void ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine) override;
    int GetSideLineCount(bool bLeft) override;
    int CompareLinePairs(int leftA, int rightA, int leftB, int rightB) override;
    int CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool flag) override;
    void DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText, std::wstring& rightText,
                          int& score) override;
    // No floor for section names.
    int GetLineThreshold() override { return -1; }

    // One level: the items of the pair's children, the global blocks, the child pairs.
    void MatchOneLevel();
    // The rows of the children by their keys, appended to the engine's rows.
    void DiffChildKeys(const std::vector<std::uint32_t>& leftKeys, const std::vector<std::uint32_t>& rightKeys);
    // Where one name stands several times between two pairings (a namespace in every
    // file, the same-named section of a file added in front), the key diff pairs the
    // first it meets: each pairing moves to the same-named sections, within its stretch,
    // whose lines differ least.
    // The search compares sections whole, a cost of about their lines: it compares at most
    // SameNameSearchBudget lines of sections, from the line counts of the pair's objects.
    void PairSameNamesByContent();
    static long long SameNameSearchBudget(int leftLines, int rightLines);
    // The lines of sections the last search compared.
    long long GetSameNameSearchLines() const { return m_SameNameSearchLines; }
    void AddGlobalBlocks();
    // Three-way compares: a left-only and a right-only global block of one stretch of
    // one-sided items become one pair unless named sections of both sides lie between.
    void JoinOneSidedGlobalBlocks();

private:
    CCodeObject* ChildOf(bool bLeft, int index) const;
    void PairGaps(std::vector<std::pair<int, int>>& leftGaps, std::vector<std::pair<int, int>>& rightGaps,
                  TDiffItemVector& newItems, TCodeObjectVectorPair& newObjects);
    void AddGlobalBlockItem(int leftFirst, int leftLast, int rightFirst, int rightLast, int kind,
                            TDiffItemVector& newItems, TCodeObjectVectorPair& newObjects);

    // The display name of a child as the similarity scoring compares it, blanks
    // collapsed; made once per child, as the scoring asks for every pairing.
    const std::wstring& ComparableName(const CCodeObject* child);

    CObjectPair* m_pPair;
    std::map<const CCodeObject*, std::wstring> m_Names;
    long long m_SameNameSearchLines = 0;
};
