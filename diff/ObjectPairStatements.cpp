// The intra-line runs of a changed row whose two lines read as one statement each: the
// statements are compared token by token, and the runs land in the rows of every line
// the statements span, which are then not diffed again character by character.
#include <algorithm>
#include <memory>

#include "diff/LineRangeHelpers.h"
#include "diff/ObjectPair.h"
#include "diff/StatementCompare.h"
#include "parse/CodeObject.h"

namespace {

// The first and last buffer line of the parser's lines, relative to the object.
bool GetStatementLineRange(const CStatementParser& parser, const CCodeObject& object, int& first, int& last)
{
    const std::map<int, int>& lines = parser.GetLineFirstToken();
    if (lines.empty())
        return false;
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
    if (!m_Options.MatchMultiLine || !IsIgnoreApplicable(IGNORE_FORMATTING) || m_Language == 0)
        return false;
    if (item < 0 || item >= GetItemCount() || !m_pLeftObject || !m_pRightObject)
        return false;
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
    if (lastRows[0] < 0 || lastRows[1] < 0 || FindRowNear(true, m_Rows, item, firsts[0]) < 0 ||
        FindRowNear(false, m_Rows, item, firsts[1]) < 0)
        return false;
    if (lastRows[0] != lastRows[1]) {
        const int shorter = lastRows[0] < lastRows[1] ? 0 : 1;
        const int base = GetObject(shorter)->GetOuterStart(true).y;
        for (int r = lastRows[shorter] + 1; r <= lastRows[1 - shorter]; ++r) {
            const int line = SideLine(m_Rows[r], shorter);
            if (line < 0)
                continue;
            if (!parsers[shorter]->AppendLineTokens(base + line))
                return false;
            lasts[shorter] = line;
        }
    }

    TStatementChanges runs[2];
    const CStatement& left = *parsers[0]->GetStatements().front();
    const CStatement& right = *parsers[1]->GetStatements().front();
    if (left.kind != right.kind)
        return false;
    if (!CompareStatements(left, *parsers[0], runs[0], right, *parsers[1], runs[1], m_Options))
        return false;
    for (int side = 0; side < 2; ++side) {
        std::set<TLineRun> lineRuns;
        for (const auto& [position, end] : runs[side])
            lineRuns.insert({position.first, position.second, end});
        const int base = GetObject(side)->GetOuterStart(true).y;
        AddRunsAtPositions(side == 0, m_Rows, item, base, lineRuns);
    }
    for (int side = 0; side < 2; ++side) {
        std::set<int> lines;
        for (const auto& [line, token] : parsers[side]->GetLineFirstToken())
            lines.insert(line);
        MarkRowsOfLines(side == 0, m_Rows, item, GetObject(side)->GetOuterStart(true).y, lines);
    }
    return true;
}
