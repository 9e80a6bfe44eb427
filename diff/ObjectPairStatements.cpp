// The intra-line runs of a changed row whose two lines read as one statement each: the
// statements are compared token by token, and the runs land in the rows of every line
// the statements span, which are then not diffed again character by character.
#include <algorithm>
#include <memory>

#include "diff/LineRangeHelpers.h"
#include "diff/LineSimilarity.h"
#include "diff/ObjectPair.h"
#include "diff/StatementCompare.h"
#include "parse/CodeObject.h"

namespace {

// The first and last buffer line of the parser's lines, relative to the object.
bool GetStatementLineRange(const CStatementParser& parser, const CCodeObject& object, int& first, int& last)
{
    // The map is ordered by buffer line, so its first and last keys bound the lines the parser has
    // read.
    const std::map<int, int>& lines = parser.GetLineFirstToken();
    if (lines.empty())
        return false;
    // Rows store lines relative to the start of the object, while the parser works with buffer
    // lines.
    const int base = object.GetOuterStart(true).y;
    first = lines.begin()->first - base;
    last = lines.rbegin()->first - base;
    return true;
}

int SideLine(const TDiffItem& row, int side)
{
    return side == 0 ? row.left : row.right;
}

} // namespace

bool CObjectPair::DiffStatementsOfRow(int item)
{
    // Comparing by statement applies only while formatting is ignored, since it lets the text of
    // one row match text on other rows.
    if (!m_Options.MatchMultiLine || !IsIgnoreApplicable(IGNORE_FORMATTING) || m_Language == 0)
        return false;
    if (item < 0 || item >= GetItemCount() || !m_pLeftObject || !m_pRightObject)
        return false;
    // Both objects live until the method returns, so they must be created before the parsing and
    // comparing below.
    CIgnoreFlagsOverride blanks(m_Options, m_Options.GIO | IGNORE_WHITE_SPACE);
    CStatementCompareScope scope(m_Options);

    // Both lines must read as exactly one marked statement.
    std::unique_ptr<CStatementParser> parsers[2];
    int firsts[2], lasts[2];
    const TDiffItem& row = m_Rows[item];
    for (int side = 0; side < 2; ++side) {
        const int line = SideLine(row, side);
        const CCodeObject* object = GetObject(side);
        const ILineSource* source = GetLineSource(side == 0);
        const std::vector<CLineInfo>* store = source ? source->GetLineStore() : nullptr;
        // A gap on either side leaves nothing to compare, so the row must hold two lines.
        if (line < 0 || !store)
            return false;
        parsers[side] = CreateStatementParser(m_Language, object->GetOuterStart(true).y + line,
                                              object->GetOuterStart(true).y, object->GetOuterEnd(true).y, *store);
        if (!parsers[side] || !parsers[side]->Parse() || parsers[side]->GetStatements().size() != 1 ||
            !parsers[side]->HasMarkedStatement())
            return false;
        if (!GetStatementLineRange(*parsers[side], *object, firsts[side], lasts[side]))
            return false;
    }
    // The two statements must end on one row: the one that ends on an earlier row takes
    // the lines of the other side's rows up to the other's end.
    const int lastRows[2] = {FindRowNear(true, m_Rows, item, lasts[0]), FindRowNear(false, m_Rows, item, lasts[1])};
    // Both ends of both statements need a row near this one, or their runs could not be placed.
    if (lastRows[0] < 0 || lastRows[1] < 0 || FindRowNear(true, m_Rows, item, firsts[0]) < 0 ||
        FindRowNear(false, m_Rows, item, firsts[1]) < 0)
        return false;
    // If the left statement ends on row 7 and the right one on row 9, the left parser also takes
    // its lines on rows 8 and 9.
    if (lastRows[0] != lastRows[1]) {
        const int shorter = lastRows[0] < lastRows[1] ? 0 : 1;
        const int base = GetObject(shorter)->GetOuterStart(true).y;
        for (int r = lastRows[shorter] + 1; r <= lastRows[1 - shorter]; ++r) {
            const int line = SideLine(m_Rows[r], shorter);
            // The shorter side may have a gap on such a row, which adds no tokens.
            if (line < 0)
                continue;
            if (!parsers[shorter]->AppendLineTokens(base + line))
                return false;
            lasts[shorter] = line;
        }
    }

    TStatementChanges runs[2];
    // The statements are fetched only after the appending above, which works on the same parsers.
    const CStatement& left = *parsers[0]->GetStatements().front();
    const CStatement& right = *parsers[1]->GetStatements().front();
    if (left.kind != right.kind)
        return false;
    if (!CompareStatements(left, *parsers[0], runs[0], right, *parsers[1], runs[1], m_Options))
        return false;
    // The failure exits all lie above this point, so the runs are added for both sides or for
    // neither.
    for (int side = 0; side < 2; ++side) {
        std::set<TLineRun> lineRuns;
        // A run is keyed by its line and start column with the end column as value; the set wants
        // the three together.
        for (const auto& [position, end] : runs[side])
            lineRuns.insert({position.first, position.second, end});
        const int base = GetObject(side)->GetOuterStart(true).y;
        AddRunsAtPositions(side == 0, m_Rows, item, base, lineRuns);
    }
    for (int side = 0; side < 2; ++side) {
        std::set<int> lines;
        // All lines the parser covered are marked, including those without a run, so that an
        // unchanged line of a changed statement is covered too.
        for (const auto& [line, token] : parsers[side]->GetLineFirstToken())
            lines.insert(line);
        MarkRowsOfLines(side == 0, m_Rows, item, GetObject(side)->GetOuterStart(true).y, lines);
    }
    return true;
}

bool CObjectPair::ScoreStatementLines(int leftLine, int rightLine, int& score)
{
    // Unlike DiffStatementsOfRow, this works on two lines that need not share a row yet, so it
    // does not extend the shorter statement. When the result is false, score is left as it was.
    if (!m_Options.MatchMultiLine || m_Language == 0 || leftLine < 0 || rightLine < 0 || !m_pLeftObject ||
        !m_pRightObject)
        return false;
    CStatementCompareScope scope(m_Options);
    std::unique_ptr<CStatementParser> parsers[2];
    const int lines[2] = {leftLine, rightLine};
    for (int side = 0; side < 2; ++side) {
        const CCodeObject* object = GetObject(side);
        const ILineSource* source = GetLineSource(side == 0);
        const std::vector<CLineInfo>* store = source ? source->GetLineStore() : nullptr;
        if (!store)
            return false;
        parsers[side] = CreateStatementParser(m_Language, lines[side], object->GetOuterStart(true).y,
                                              object->GetOuterEnd(true).y, *store);
        if (!parsers[side] || !parsers[side]->Parse() || parsers[side]->GetStatements().size() != 1 ||
            !parsers[side]->HasMarkedStatement())
            return false;
    }
    const CStatement& left = *parsers[0]->GetStatements().front();
    const CStatement& right = *parsers[1]->GetStatements().front();
    TStatementChanges runs[2];
    // Statements of different kinds get no score from here at all, rather than a score of zero.
    if (left.kind != right.kind || !left.CompareWith(right, *parsers[0], *parsers[1], runs[0], runs[1]))
        return false;
    int totals[2], unchanged[2];
    for (int side = 0; side < 2; ++side) {
        const TTokenList& tokens = parsers[side]->GetTokens();
        int total = 0;
        if (tokens.empty())
            total = 0;
        else if (parsers[side]->GetLineFirstToken().size() == 1)
            total = tokens.back().end - tokens.front().start;
        else
            for (const TToken& token : tokens)
                total += token.end - token.start;
        int changed = 0;
        // A run's length is its end column minus its start column, position.second.
        for (const auto& [position, end] : runs[side])
            changed += end - position.second;
        totals[side] = total;
        unchanged[side] = total - changed;
        // Runs that cover more than the counted text would give a negative share, so no score is
        // given.
        if (total < 0 || unchanged[side] < 0)
            return false;
    }
    // Unequal sides are averaged, the unchanged part in whole numbers and the total with its half
    // kept. Unchanged parts of 7 and 8 give 7, and totals of 10 and 13 give 11.5, so the score is
    // 7 / 11.5 scaled to the highest coefficient.
    const int u = unchanged[0] == unchanged[1] ? unchanged[0] : (unchanged[0] + unchanged[1]) / 2;
    const double t = totals[0] == totals[1] ? totals[0] : (totals[0] + totals[1]) / 2.0;
    score = ScaledRatioToInt(u, t, m_Options.GeneralMaxMatchingCoef);
    return true;
}
