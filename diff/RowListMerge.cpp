/*
 * Builds one row list from two by placing, step by step, a row that supplies the next expected
 * left or right line. MergeRowLists moves the old rows into a local list B and refills the emptied
 * vector through Walk, which runs a cursor over each list and keeps the next lines in l and r.
 * Rows go out in list order unless a current row must wait, when a later one is pulled forward. If
 * the walk gets stuck, the partial output is discarded.
 */
#include "diff/RowListMerge.h"

#include <vector>

#include "platform/base/UiHooks.h"

const wchar_t* const ROW_LIST_MERGE_FAILED_MESSAGE =
    L"Code-oriented mode failed to generate section pair, please use Text-oriented mode!";

namespace {

// One input list with a walking position; rows taken out of turn are marked and skipped.
class CRowCursor {
public:
    explicit CRowCursor(TDiffItemVector& rows) : m_Rows(rows), m_Taken(rows.size(), false) {}

    bool Done() const { return m_Pos >= m_Rows.size(); }
    TDiffItem& Current() { return m_Rows[m_Pos]; }
    void Advance(TDiffItemVector& out)
    {
        out.push_back(std::move(m_Rows[m_Pos]));
        // Marking the current row is what makes Skip step past it, along with rows after it that
        // were already pulled forward.
        m_Taken[m_Pos] = true;
        Skip();
    }
    // The first row after the current one that passes the test, while the rows go on
    // passing the limit; it is placed and marked taken.
    template <class Match, class Limit>
    bool TakeOutOfTurn(TDiffItemVector& out, Match match, Limit limit)
    {
        for (size_t k = m_Pos + 1; k < m_Rows.size(); ++k) {
            if (m_Taken[k])
                continue;
            // The limit is tested before the match, so a row beyond it ends the search even if it
            // would match.
            if (!limit(m_Rows[k]))
                return false;
            if (match(m_Rows[k])) {
                out.push_back(std::move(m_Rows[k]));
                m_Taken[k] = true;
                return true;
            }
        }
        return false;
    }

private:
    void Skip()
    {
        while (m_Pos < m_Rows.size() && m_Taken[m_Pos])
            ++m_Pos;
    }

    TDiffItemVector& m_Rows;
    std::vector<bool> m_Taken;
    size_t m_Pos = 0;
};

bool Walk(TDiffItemVector& listA, TDiffItemVector& listB, TDiffItemVector& out)
{
    CRowCursor a(listA), b(listB);
    int l = 0, r = 0;
    const auto always = [](const TDiffItem&) { return true; };
    while (!a.Done() || !b.Done()) {
        // Once one list is used up, the rest of the other follows in its own order, without being
        // checked against l and r.
        if (b.Done()) {
            a.Advance(out);
            continue;
        }
        if (a.Done()) {
            b.Advance(out);
            continue;
        }
        const TDiffItem& ra = a.Current();
        const TDiffItem& rb = b.Current();
        // One bit per current row and side that sits at the expected line. With l = 5 and r = 7,
        // row (5, 7) in A and (9, 10) in B give 8 + 4 = 12, so A's row goes out. A missing side is
        // -1 and never matches, as l and r start at 0 and only grow.
        const int code = 8 * (ra.left == l) + 4 * (ra.right == r) + 2 * (rb.left == l) + (rb.right == r);
        const int aLeft = ra.left, aRight = ra.right, bLeft = rb.left, bRight = rb.right;
        switch (code) {
        case 12:
            a.Advance(out);
            ++l;
            ++r;
            break;
        case 3:
            b.Advance(out);
            ++l;
            ++r;
            break;
        case 1:
            if (l < bLeft) {
                if (!a.TakeOutOfTurn(out, [&](const TDiffItem& x) { return x.left == l; }, always))
                    return false;
                ++l;
            } else {
                b.Advance(out);
                ++r;
            }
            break;
        case 2:
            if (r < bRight) {
                if (!a.TakeOutOfTurn(out, [&](const TDiffItem& x) { return x.right == r; }, always))
                    return false;
                ++r;
            } else {
                b.Advance(out);
                ++l;
            }
            break;
        case 4:
            if (l < aLeft) {
                if (!b.TakeOutOfTurn(out, [&](const TDiffItem& x) { return x.left == l; }, always))
                    return false;
                ++l;
            } else {
                a.Advance(out);
                ++r;
            }
            break;
        case 8:
            if (r < aRight) {
                if (!b.TakeOutOfTurn(out, [&](const TDiffItem& x) { return x.right == r; }, always))
                    return false;
                ++r;
            } else {
                a.Advance(out);
                ++l;
            }
            break;
        case 6:
            // B's row also needs a later right line, so A's row, which supplies r, goes first.
            if (r < bRight) {
                a.Advance(out);
                ++r;
            } else {
                b.Advance(out);
                ++l;
            }
            break;
        case 9:
            if (r < aRight) {
                b.Advance(out);
                ++r;
            } else {
                a.Advance(out);
                ++l;
            }
            break;
        case 0: {
            const auto leftOnlyAt = [&](const TDiffItem& x) { return x.right == -1 && x.left == l; };
            const auto rightOnlyAt = [&](const TDiffItem& x) { return x.left == -1 && x.right == r; };
            // Each current row waits for a line that neither supplies. With l = 3, r = 4, A at
            // (-1, 6) and B at (5, -1), A is searched for (3, -1), then B for (-1, 4). One-sided
            // rows with -1 on the limited side pass the limit.
            if (r < aRight && l < bLeft) {
                if (a.TakeOutOfTurn(out, leftOnlyAt, [&](const TDiffItem& x) { return x.left <= bLeft; }))
                    ++l;
                else if (b.TakeOutOfTurn(out, rightOnlyAt, [&](const TDiffItem& x) { return x.right <= aRight; }))
                    ++r;
                else
                    return false;
            } else if (l < aLeft && r < bRight) {
                if (a.TakeOutOfTurn(out, rightOnlyAt, [&](const TDiffItem& x) { return x.right <= bRight; }))
                    ++r;
                else if (b.TakeOutOfTurn(out, leftOnlyAt, [&](const TDiffItem& x) { return x.left <= aLeft; }))
                    ++l;
                else
                    return false;
            } else {
                return false;
            }
            break;
        }
        // In the remaining codes both current rows claim the same next line, so no order can place
        // both.
        default:
            return false;
        }
    }
    return true;
}

} // namespace

bool MergeRowLists(TDiffItemVector& rows, TDiffItemVector& listA)
{
    TDiffItemVector listB;
    listB.swap(rows);
    rows.reserve(listA.size() + listB.size());
    const bool merged = Walk(listA, listB, rows);
    listA.clear();
    if (merged)
        return true;
    // Every row is held by value in exactly one of the vectors: emptying them frees each once.
    rows.clear();
    AfxMessageBox(ROW_LIST_MERGE_FAILED_MESSAGE, MB_OK);
    return false;
}
