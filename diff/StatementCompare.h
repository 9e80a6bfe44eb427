// The token compare behind the statement parsers: two token ranges of two statements are
// diffed token by token, and the characters of changed tokens character by character,
// into the changed-character runs of each side. The application installs the comparer
// at start; a pair comparing a row's statements gives it the options of its compare.
#pragma once

#include "diff/CompareOptions.h"
#include "parse/StatementParser.h"

class CStatementRangeComparer : public IStatementRangeComparer {
public:
    bool CompareStatementRanges(int firstA, int lastA, const CStatementParser& parserA, TStatementChanges& changesA,
                                int firstB, int lastB, const CStatementParser& parserB,
                                TStatementChanges& changesB) override;

    // The options read while a compare runs; the defaults without one.
    static const TCompareOptions& CurrentOptions();
};

// Installs the one comparer of the process for the statement parsers (null-safe to call
// more than once).
void InstallStatementRangeComparer();

// Gives the comparer the options of one statement compare, and takes them back.
class CStatementCompareScope {
public:
    explicit CStatementCompareScope(const TCompareOptions& options);
    ~CStatementCompareScope();
    CStatementCompareScope(const CStatementCompareScope&) = delete;
    CStatementCompareScope& operator=(const CStatementCompareScope&) = delete;

private:
    const TCompareOptions* m_pSaved;
};

// Both ranges non-empty: their tokens compared; one empty: every token of the other that
// the options keep is changed; both empty: nothing. A range is empty when last < first.
bool CompareStatementRanges(int leftFirst, int leftLast, const CStatementParser& left, TStatementChanges& leftRuns,
                            int rightFirst, int rightLast, const CStatementParser& right,
                            TStatementChanges& rightRuns, const TCompareOptions& options);
bool CompareTokenRanges(int leftFirst, int leftLast, const CStatementParser& left, TStatementChanges& leftRuns,
                        int rightFirst, int rightLast, const CStatementParser& right, TStatementChanges& rightRuns,
                        const TCompareOptions& options);
bool MarkTokensChanged(int first, int last, const CStatementParser& parser, TStatementChanges& runs,
                       const TCompareOptions& options);
// The compare of two whole statements: the tokens in front of them, their own compare,
// the tokens after them.
bool CompareStatements(const CStatement& left, const CStatementParser& leftParser, TStatementChanges& leftRuns,
                       const CStatement& right, const CStatementParser& rightParser, TStatementChanges& rightRuns,
                       const TCompareOptions& options);
