// Aligning brace lines: a block's braces shown on the rows of their partners.
#include <algorithm>

#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"

namespace {
const int LINE_CLASS_OPENING_BRACE = 9;
const int LINE_CLASS_CLOSING_BRACE = 10;
const DWORD LINE_FLAG_NO_LINE_END = 0x80;

// Returns a reference so that a caller can also set the line; -1 stands for no line on that side.
int& SideLine(TDiffItem& row, int side)
{
    return side == 0 ? row.left : row.right;
}
int SideLine(const TDiffItem& row, int side)
{
    return side == 0 ? row.left : row.right;
}
} // namespace

int CObjectPair::GetPartnerLine(bool bLeft, int line) const
{
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    const ILineSource* source = bLeft ? m_pLeftSource : m_pRightSource;
    if (!object || !source)
        return -1;
    const int n = object->GetLineCount();
    if (line < 0 || line >= n)
        return -1;
    const int base = object->GetOuterStart(true).y;
    const int partner = source->GetMatchingBraceLine(line + base);
    if (partner < 0)
        return -1;
    const int relative = partner - base;
    return relative >= 0 && relative < n ? relative : -1;
}

// A brace line that carries the no-line-end flag does not count as one here.
bool CObjectPair::IsBraceLine(int side, int line, int lineClass) const
{
    const CCodeObject* object = GetObject(side);
    const ILineSource* source = GetLineSource(side == 0);
    if (!object || !source || line < 0)
        return false;
    const int buffer = line + object->GetOuterStart(true).y;
    return source->GetLineClass(buffer) == lineClass && (source->GetLineFlags(buffer) & LINE_FLAG_NO_LINE_END) == 0;
}

// At least one row: with none, TakeRowsAhead would report success without moving a row, and the
// loops that wait for it would not end.
void CObjectPair::SetBraceWindowRows(int rows)
{
    m_BraceWindowRows = std::max(rows, 1);
}

bool CObjectPair::TakeRowsAhead(int count)
{
    if (m_RowsAhead.empty())
        return false;
    for (int k = 0; k < count && !m_RowsAhead.empty(); ++k) {
        const TRowAhead& row = m_RowsAhead.back();
        m_LastTakenLine[0] = std::max(m_LastTakenLine[0], row.left);
        m_LastTakenLine[1] = std::max(m_LastTakenLine[1], row.right);
        if (row.withRuns >= 0) {
            m_Rows.push_back(std::move(m_RowsAheadWithRuns[static_cast<size_t>(row.withRuns)]));
        } else {
            TDiffItem& taken = m_Rows.emplace_back(row.left, row.right, row.kind, row.origin);
            taken.ignoreFlags = row.ignoreFlags;
        }
        m_RowsAhead.pop_back();
    }
    return true;
}

void CObjectPair::TakeRowsUpToLine(int side, int line)
{
    // The rows are in line order on each side, so the row of that line, if any, is in.
    while (m_LastTakenLine[side] < line && TakeRowsAhead(m_BraceWindowRows)) {
    }
}

// Brings in the first row after item that is not one-sided, or all that is left, because the join
// looks over the one-sided rows behind its second row.
void CObjectPair::TakeRowsPastOneSided(int item)
{
    for (size_t k = static_cast<size_t>(item) + 1;; ++k) {
        if (k >= m_Rows.size() && !TakeRowsAhead(m_BraceWindowRows))
            return;
        if (m_Rows[k].kind != DIFF_ONE_SIDE)
            return;
    }
}

// Walks the rows from firstRow and, at each brace line in a row that is not identical, tries to
// join it with the row of the matching brace on the other side. In a long list the rows from
// firstRow on are set aside and come back a window at a time, so an insert moves just the rows
// already taken in.
void CObjectPair::AlignBraces(int firstRow)
{
    // Only the rows up to a little past the walking position are in the list; the steps
    // take in what they look at, so every step sees the rows the whole list would show.
    const size_t start = static_cast<size_t>(std::max(firstRow, 0));
    m_RowsAhead.clear();
    m_RowsAheadWithRuns.clear();
    if (m_Rows.size() > start + static_cast<size_t>(m_BraceWindowRows)) {
        m_RowsAhead.reserve(m_Rows.size() - start);
        // Filled from the last row to the first, so that taking the next row is a cheap pop from
        // the back. A row with runs is moved whole into the second list, and its index there is
        // noted before the push.
        for (size_t k = m_Rows.size(); k-- > start;) {
            TDiffItem& row = m_Rows[k];
            const bool bRuns = row.HasRuns(true) || row.HasRuns(false);
            m_RowsAhead.push_back({row.left, row.right, row.kind, row.ignoreFlags, row.origin,
                                   bRuns ? static_cast<int>(m_RowsAheadWithRuns.size()) : -1});
            if (bRuns)
                m_RowsAheadWithRuns.push_back(std::move(row));
        }
        m_Rows.resize(start);
    }
    m_LastTakenLine[0] = m_LastTakenLine[1] = -1;
    for (const TDiffItem& row : m_Rows) {
        m_LastTakenLine[0] = std::max(m_LastTakenLine[0], row.left);
        m_LastTakenLine[1] = std::max(m_LastTakenLine[1], row.right);
    }
    for (int i = static_cast<int>(start); i < GetItemCount() || TakeRowsAhead(m_BraceWindowRows); ++i) {
        // This reference must not be used after the align calls below, which can grow or reorder
        // m_Rows.
        const TDiffItem& row = m_Rows[static_cast<size_t>(i)];
        if (row.kind == DIFF_IDENTICAL)
            continue;
        bool bAgain = false;
        int side = -1;
        if (row.left >= 0 && (IsBraceLine(0, row.left, LINE_CLASS_OPENING_BRACE) ||
                              IsBraceLine(0, row.left, LINE_CLASS_CLOSING_BRACE)))
            side = 0;
        else if (row.right >= 0 && (IsBraceLine(1, row.right, LINE_CLASS_OPENING_BRACE) ||
                                    IsBraceLine(1, row.right, LINE_CLASS_CLOSING_BRACE)))
            side = 1;
        if (side >= 0) {
            const int line = side == 0 ? row.left : row.right;
            bAgain = IsBraceLine(side, line, LINE_CLASS_OPENING_BRACE) ? AlignOpeningBrace(i, side)
                                                                       : AlignClosingBrace(i, side);
        }
        if (bAgain)
            --i; // the joined row is looked at again
    }
    // Swapping with an empty list gives the memory back, which clear would not.
    std::vector<TRowAhead>().swap(m_RowsAhead);
    TDiffItemVector().swap(m_RowsAheadWithRuns);
}

bool CObjectPair::AlignClosingBrace(int i, int s)
{
    const int o = 1 - s;
    const int x = SideLine(m_Rows[static_cast<size_t>(i)], s);
    const int partner = GetPartnerLine(s == 0, x);
    if (partner == x || partner < 0 || i == 0)
        return false;
    const int r0 = FindRowOfLine(s, partner, 0, i - 1);
    if (r0 < 0)
        return false;
    TDiffItem& opening = m_Rows[static_cast<size_t>(r0)];
    const int y = SideLine(opening, o);
    // A changed row is trusted only if it pairs two opening braces; a one-sided row has no line to
    // go across to and fails the next test.
    if (opening.kind == DIFF_CHANGED && !IsBraceLine(o, y, LINE_CLASS_OPENING_BRACE))
        return false;
    if (opening.kind != DIFF_IDENTICAL && opening.kind != DIFF_EQUAL_NORMALISED && opening.kind != DIFF_CHANGED)
        return false;
    const int c = GetPartnerLine(o == 0, y);
    if (c == y || c < 0)
        return false;
    TakeRowsUpToLine(o, c);
    const int r1 = FindRowOfLine(o, c, r0 + 1, GetItemCount() - 1);
    if (r1 < 0 || i >= r1)
        return false;
    int paired = 0;
    // Relies on the order of the kinds: those up to DIFF_EQUAL_NORMALISED count as paired. One
    // such row between the two braces is accepted, two stop the join.
    for (int k = i + 1; k < r1; ++k)
        paired += m_Rows[static_cast<size_t>(k)].kind <= DIFF_EQUAL_NORMALISED;
    if (paired > 1)
        return false;
    TakeRowsPastOneSided(r1);
    int a, b, d;
    // The chosen left line comes first in the call.
    return s == 0 ? JoinRows(i, r1, true, false, a, b, d) : JoinRows(r1, i, true, false, a, b, d);
}

bool CObjectPair::AlignOpeningBrace(int i, int s)
{
    const int o = 1 - s;
    TDiffItem& row = m_Rows[static_cast<size_t>(i)];
    if (row.origin == ORIGIN_STRONG_SIMILARITY)
        return false;
    const int x = SideLine(row, s);
    const int c = GetPartnerLine(s == 0, x);
    if (c == x || c < 0)
        return false;
    TakeRowsUpToLine(s, c);
    const int r = FindRowOfLine(s, c, i + (c - x), GetItemCount() - 1);
    if (r < 0)
        return false;
    TDiffItem& closing = m_Rows[static_cast<size_t>(r)];
    if (closing.kind == DIFF_CHANGED) {
        const int other = SideLine(closing, o);
        if (IsBraceLine(o, other, LINE_CLASS_OPENING_BRACE)) {
            // The row pairs a closing brace with an opening one: they part.
            SideLine(closing, o) = -1;
            closing.kind = DIFF_ONE_SIDE;
            TDiffItem split(-1, -1, DIFF_ONE_SIDE);
            SideLine(split, o) = other;
            // Placed right after row r, the split line keeps its order on its side, and the walk
            // still comes to it later.
            m_Rows.insert(m_Rows.begin() + r + 1, split);
            return false;
        }
        if (!IsBraceLine(o, other, LINE_CLASS_CLOSING_BRACE))
            return false;
    } else if (closing.kind != DIFF_IDENTICAL && closing.kind != DIFF_EQUAL_NORMALISED) {
        return false;
    }
    const int y = SideLine(m_Rows[static_cast<size_t>(r)], o);
    const int g = GetPartnerLine(o == 0, y);
    if (g == y || g < 0)
        return false;
    const int r2 = FindRowOfLine(o, g, 0, r);
    if (r2 < 0 || i >= r2)
        return false;
    const TDiffItem& target = m_Rows[static_cast<size_t>(r2)];
    const int probe = s == 0 ? (target.left >= 0 ? target.left : target.right) : target.right;
    const int probeSide = s == 0 ? (target.left >= 0 ? 0 : 1) : 1;
    if (probe >= 0 && IsBraceLine(probeSide, probe, LINE_CLASS_OPENING_BRACE)) {
        // Row i itself is tested too, so here it must be one-sided, and no line of the other side
        // may stand before the target.
        for (int k = i; k < r2; ++k) {
            if (SideLine(m_Rows[static_cast<size_t>(k)], o) >= 0)
                return false;
        }
    }
    // If only lines of the other side stand between the target and the closing row, the number of
    // paired rows above the target does not matter; otherwise at most one is accepted.
    bool bOthers = false;
    for (int k = r2 + 1; k < r; ++k) {
        const TDiffItem& between = m_Rows[static_cast<size_t>(k)];
        if (!(between.kind == DIFF_ONE_SIDE && SideLine(between, s) < 0))
            bOthers = true;
    }
    if (bOthers) {
        int paired = 0;
        for (int k = i + 1; k < r2; ++k)
            paired += m_Rows[static_cast<size_t>(k)].kind <= DIFF_EQUAL_NORMALISED;
        if (paired > 1)
            return false;
    }
    // The closing row r, after r2 and not one-sided, is in: the join's look past r2 ends there.
    int a, b, d;
    return s == 0 ? JoinRows(i, r2, true, false, a, b, d) : JoinRows(r2, i, true, false, a, b, d);
}
