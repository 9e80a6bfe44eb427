// What a pair reads of its code objects and line sources: line counts, buffer lines,
// hashes confirmed on the texts, line ownership and the runs of a row.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "diff/CharDiff.h"
#include "diff/ComparableText.h"
#include "diff/ObjectPair.h"
#include "parse/CodeObject.h"

namespace {
// Any side other than 0 means right. The result is negative where the row has no line on that
// side.
int SideLine(const TDiffItem& row, int side)
{
    return side == 0 ? row.left : row.right;
}

// Line pairing scores every left line of a block against every right line, and each
// score wants both lines analysed: the analysis of a line depends only on its language,
// its text and its section's name, so a few recent ones per side are kept, found again
// by those three, and reused.
const TComparableLine& AnalysedLine(int side, int line, int language, LPCWSTR text, LPCWSTR headerName)
{
    struct TEntry {
        bool bFilled = false;
        int language = 0;
        std::wstring text;
        bool bHeader = false;
        std::wstring header;
        TComparableLine analysed;
    };
    if (!text)
        text = L"";
    const size_t slots = 128;
    thread_local std::vector<TEntry> cache(2 * slots);
    TEntry& entry = cache[static_cast<size_t>(side) * slots + static_cast<size_t>(line) % slots];
    const bool bHeader = headerName != nullptr;
    // The line number only picks the slot. The contents decide a hit, so an edited line is
    // analysed again, and bHeader keeps a missing name apart from an empty one.
    if (entry.bFilled && entry.language == language && entry.bHeader == bHeader && entry.text == text &&
        (!bHeader || entry.header == headerName))
        return entry.analysed;
    AnalyseComparableLine(language, text, headerName, entry.analysed);
    entry.bFilled = true;
    entry.language = language;
    entry.text = text;
    entry.bHeader = bHeader;
    entry.header = bHeader ? headerName : L"";
    return entry.analysed;
}
} // namespace

// One comparer per thread, shared by the pairs that work on that thread.
CLineTextComparer& CObjectPair::TextComparer()
{
    thread_local CLineTextComparer comparer;
    return comparer;
}

// A section present on one side only still counts, but a pair with no object at all does not.
bool CObjectPair::IsSectionPair() const
{
    if (!m_pLeftObject && !m_pRightObject)
        return false;
    for (const CCodeObject* object : {m_pLeftObject, m_pRightObject}) {
        if (object && object->GetKind() != COK_NAMED_SECTION)
            return false;
    }
    return true;
}

// An option that is switched on may still not apply to this pair. The two special cases compare
// the whole mask, so they take effect only when the caller asks about that single bit.
bool CObjectPair::IsIgnoreApplicable(TIgnoreFlags mask)
{
    if ((m_Options.GIO & mask) == 0)
        return false;
    if (mask == 0x4)
        return IsIgnoreBit4Applicable();
    if (mask == 0x8 && m_Language == 0)
        return false;
    // A section that exists on one side only has no counterpart to compare with, so no option
    // applies to it.
    return !(IsSectionPair() && (!m_pLeftObject || !m_pRightObject));
}

bool CObjectPair::IsIgnoreBit4Applicable()
{
    return (m_Options.GIO & 0x4) != 0 && !(IsSectionPair() && (!m_pLeftObject || !m_pRightObject));
}

int CObjectPair::GetSideLineCount(bool bLeft)
{
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    return object ? object->GetLineCount() : 0;
}

void CObjectPair::ToBufferLines(int leftIndex, int rightIndex, int& leftLine, int& rightLine)
{
    leftLine = m_pLeftObject ? leftIndex + m_pLeftObject->GetOuterStart(true).y : leftIndex;
    rightLine = m_pRightObject ? rightIndex + m_pRightObject->GetOuterStart(true).y : rightIndex;
}

// Takes a line relative to the object. A missing object or source, or a negative line, gives an
// empty text rather than null, so callers can compare the result directly.
LPCWSTR CObjectPair::GetObjectLineText(bool bLeft, int relativeLine) const
{
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    const ILineSource* source = bLeft ? m_pLeftSource : m_pRightSource;
    if (!object || !source || relativeLine < 0)
        return L"";
    return source->GetLineText(relativeLine + object->GetOuterStart(true).y);
}

LPCWSTR CObjectPair::GetObjectLineText(bool bLeft, int relativeLine, int& length) const
{
    const CCodeObject* object = bLeft ? m_pLeftObject : m_pRightObject;
    const ILineSource* source = bLeft ? m_pLeftSource : m_pRightSource;
    if (!object || !source || relativeLine < 0) {
        length = 0;
        return L"";
    }
    return source->GetLineTextAndLength(relativeLine + object->GetOuterStart(true).y, length);
}

// Compares texts only. Callers test the exact hashes first, which is cheaper and settles most
// differing lines.
bool CObjectPair::IsSameObjectLineText(int leftLine, int rightLine) const
{
    int leftLength = 0, rightLength = 0;
    LPCWSTR left = GetObjectLineText(true, leftLine, leftLength);
    LPCWSTR right = GetObjectLineText(false, rightLine, rightLength);
    return TextComparer().IsSameHashedText(left, leftLength, right, rightLength, m_Options.GIO);
}

// Tries the exact hashes, then the normalised ones. In both steps the hash is a quick filter and
// the text comparison confirms it, so two lines whose hashes merely collide come out as changed.
int CObjectPair::GetLinePairKind(int leftLine, int rightLine)
{
    if (!m_pLeftObject || !m_pRightObject || leftLine < 0 || rightLine < 0)
        return DIFF_ONE_SIDE;
    int leftLength = 0, rightLength = 0;
    LPCWSTR left = GetObjectLineText(true, leftLine, leftLength);
    LPCWSTR right = GetObjectLineText(false, rightLine, rightLength);
    if (m_pLeftObject->GetLineHash(leftLine, true) == m_pRightObject->GetLineHash(rightLine, true) &&
        TextComparer().IsSameHashedText(left, leftLength, right, rightLength, m_Options.GIO))
        return DIFF_IDENTICAL;
    if (m_pLeftObject->GetLineHash(leftLine, false) == m_pRightObject->GetLineHash(rightLine, false) &&
        TextComparer().IsSameKeyText(left, leftLength, right, rightLength, m_Options.GIO, false))
        return DIFF_EQUAL_NORMALISED;
    return DIFF_CHANGED;
}

// Rests on GetLinePairKind, so the texts are compared as well as the hashes. An identical pair is
// passed on as equal in the weaker sense too, and a normalised hash of 0 marks a line as blank.
int CObjectPair::CompareLineHashes(int leftLine, int rightLine, const TLineMatch& match, bool bUseStrongFlag)
{
    if (!m_pLeftObject || !m_pRightObject || leftLine < 0 || rightLine < 0)
        return DIFF_ONE_SIDE;
    const int kind = GetLinePairKind(leftLine, rightLine);
    const bool bLeftBlank = m_pLeftObject->GetLineHash(leftLine, false) == 0;
    const bool bRightBlank = m_pRightObject->GetLineHash(rightLine, false) == 0;
    return ClassifyCandidateLines(match, bUseStrongFlag, kind == DIFF_IDENTICAL, kind != DIFF_CHANGED, bLeftBlank,
                                  bRightBlank);
}

// Takes buffer lines, not lines relative to the object, so callers convert with ToBufferLines
// first.
void CObjectPair::DiffWordsOfLines(int leftLine, int rightLine, std::wstring& leftText, std::wstring& rightText,
                                   int& score)
{
    // The name of a section counts only for the lines of its header.
    auto headerName = [](const CCodeObject* object, int line) -> LPCWSTR {
        if (!object || object->GetKind() != COK_NAMED_SECTION)
            return nullptr;
        return object->IsAtOrBeforeBodyStart(CPoint(0, line)) ? static_cast<LPCWSTR>(object->GetName()) : nullptr;
    };
    // Both references point into the cache of this thread and are held together until the score is
    // combined, which works because each side has its own slots.
    const TComparableLine& left = AnalysedLine(0, leftLine, m_Language,
                                               m_pLeftSource ? m_pLeftSource->GetLineText(leftLine) : L"",
                                               headerName(m_pLeftObject, leftLine));
    const TComparableLine& right = AnalysedLine(1, rightLine, m_Language,
                                                m_pRightSource ? m_pRightSource->GetLineText(rightLine) : L"",
                                                headerName(m_pRightObject, rightLine));
    score = CombineComparableLines(left, right, leftText, rightText, m_Options, [&](int& statementScore) {
        return ScoreStatementLines(leftLine, rightLine, statementScore);
    });
}

// Gives 1 when pair A scores higher, -1 when pair B does and 0 on a tie. It is also 0 for a
// negative line, for language 0 and when the syntax option is off, so a caller needs another rule
// to choose then.
int CObjectPair::CompareLinePairs(int leftA, int rightA, int leftB, int rightB)
{
    if (leftA < 0 || rightA < 0 || leftB < 0 || rightB < 0)
        return 0;
    int la, ra, lb, rb;
    ToBufferLines(leftA, rightA, la, ra);
    ToBufferLines(leftB, rightB, lb, rb);
    if (m_Language == 0 || !m_Options.GeneralMatchSyntax)
        return 0;
    std::wstring leftText, rightText;
    int scoreA = 0, scoreB = 0;
    DiffWordsOfLines(la, ra, leftText, rightText, scoreA);
    DiffWordsOfLines(lb, rb, leftText, rightText, scoreB);
    return scoreA > scoreB ? 1 : scoreB > scoreA ? -1 : 0;
}

// Without a left object the hash is taken as 1, which matches neither value, so the answer is
// false.
bool CObjectPair::IsBlankLeftLine(int relativeLine) const
{
    const DWORD norm = m_pLeftObject ? m_pLeftObject->GetLineHash(relativeLine, false) : 1;
    return norm == 0 || norm == 32;
}

// Demotes rows marked identical whose lines are equal only after normalising. Both bounds are
// inclusive, and a negative or too large lastIndex means the last row. The confirmed list holds,
// for each left line, the right line it was found to equal, so a repeated pass need not compare
// those texts again.
void CObjectPair::MarkNormalisedRows(TDiffItemVector& rows, int firstIndex, int lastIndex,
                                     std::vector<int>* confirmed)
{
    if (!m_pLeftObject || !m_pRightObject || rows.empty())
        return;
    const int count = static_cast<int>(rows.size());
    const int first = std::max(firstIndex, 0);
    const int last = lastIndex < 0 || lastIndex >= count ? count - 1 : lastIndex;
    // Without a list this is 0, which keeps each access to confirmed below from being reached.
    const int leftLines = confirmed ? static_cast<int>(confirmed->size()) : 0;
    for (int i = first; i <= last; ++i) {
        TDiffItem& row = rows[i];
        if (row.kind != DIFF_IDENTICAL)
            continue;
        const bool bPaired = row.left >= 0 && row.right >= 0;
        const bool bKnown = bPaired && row.left < leftLines && (*confirmed)[row.left] == row.right;
        bool bMark = bPaired && !bKnown &&
                     (m_pLeftObject->GetLineHash(row.left, true) != m_pRightObject->GetLineHash(row.right, true) ||
                      !IsSameObjectLineText(row.left, row.right));
        // Recorded before the blank line rule below, because that rule may demote a row whose
        // texts are in fact the same.
        if (bPaired && !bMark && row.left < leftLines)
            (*confirmed)[row.left] = row.right;
        // With this option a single identical row between two differing ones is demoted when its
        // left line is blank, so a blank line does not split a change. The strict bounds keep both
        // neighbours inside the range. The row before has already passed through this loop, the
        // row after has not.
        if (!bMark && m_Options.SELAMC && i > first && i < last && rows[i - 1].kind != DIFF_IDENTICAL &&
            rows[i + 1].kind != DIFF_IDENTICAL && row.left >= 0)
            bMark = IsBlankLeftLine(row.left);
        if (bMark)
            row.kind = DIFF_EQUAL_NORMALISED;
    }
}

// Equal hashes of two lines count as equal only when the texts agree.
class CObjectPairLineCheck : public IEqualElementCheck {
public:
    CObjectPairLineCheck(const CObjectPair& pair, bool bExact, TIgnoreFlags flags, const std::vector<int>* sameText)
        : m_bExact(bExact), m_Flags(flags), m_pSameText(sameText)
    {
        // The diff asks once per element: each side's source and first line are read once.
        for (int side = 0; side < 2; ++side) {
            const CCodeObject* object = pair.CObjectPair::GetObject(side);
            // A side without an object gets no source, and LineText then returns an empty text for
            // it.
            m_pSource[side] = object ? pair.GetLineSource(side == 0) : nullptr;
            m_FirstLine[side] = object ? object->GetOuterStart(true).y : 0;
        }
    }
    // The diff also asks about two elements of one side when it groups equal lines.
    bool AreElementsEqual(int side1, int index1, int side2, int index2) const override
    {
        if (m_pSameText) {
            // Sides are numbered from 1 in this interface and from 0 in the arrays. Equal class
            // numbers of 0 or more prove equal texts; a negative or different number proves
            // nothing, so the texts are read.
            const int a = m_pSameText[side1 - 1][static_cast<size_t>(index1)];
            if (a >= 0 && a == m_pSameText[side2 - 1][static_cast<size_t>(index2)])
                return true;
        }
        int lengthA = 0, lengthB = 0;
        LPCWSTR a = LineText(side1 - 1, index1, lengthA);
        LPCWSTR b = LineText(side2 - 1, index2, lengthB);
        // Equal hashes mostly come from equal texts, which are equal under any options:
        // those are told at once by their lengths and characters, and only texts that
        // differ are compared as the options say.
        if (lengthA == lengthB && std::wmemcmp(a, b, static_cast<size_t>(lengthA)) == 0)
            return true;
        // The comparison has to match the kind of hash being diffed, which is why RunHashRange
        // passes the same bExact to the check and to CopyLineHashes.
        return m_bExact ? m_Comparer.IsSameHashedText(a, lengthA, b, lengthB, m_Flags)
                        : m_Comparer.IsSameKeyText(a, lengthA, b, lengthB, m_Flags, false);
    }

    // The texts decide alone where no option makes other texts equal.
    bool GetElementLines(TElementLines& lines) const override
    {
        for (int side = 0; side < 2; ++side) {
            const std::vector<CLineInfo>* store = m_pSource[side] ? m_pSource[side]->GetLineStore() : nullptr;
            // An object that starts right at the end of the store is accepted and yields a count
            // of 0.
            if (!store || m_FirstLine[side] < 0 || static_cast<size_t>(m_FirstLine[side]) > store->size())
                return false;
            // Points into the store's own vector, so the lines stay valid only as long as the
            // store is not changed.
            lines.lines[side] = store->data() + m_FirstLine[side];
            // Counts to the end of the store, not of the object, so the diff must keep to its own
            // range.
            lines.count[side] = static_cast<int>(store->size()) - m_FirstLine[side];
        }
        lines.bTextDecides = m_bExact && m_Flags == 0;
        return true;
    }

private:
    LPCWSTR LineText(int side, int index, int& length) const
    {
        const ILineSource* source = m_pSource[side];
        if (source && index >= 0)
            return source->GetLineTextAndLength(index + m_FirstLine[side], length);
        length = 0;
        return L"";
    }

    const ILineSource* m_pSource[2];
    int m_FirstLine[2];
    bool m_bExact;
    TIgnoreFlags m_Flags;
    // Null, or an array of two lists, left first, indexed by lines relative to the object. It is
    // not owned and must outlive the check.
    const std::vector<int>* m_pSameText;
    // Mutable because the comparison methods are const.
    mutable CLineTextComparer m_Comparer;
};

// Fills full rows, where DiffHashRangePlain fills plain ones and also returns the identical count.
// Both go through RunHashRange.
void CObjectPair::DiffHashRange(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd, int rightStart,
                                int rightEnd, TDiffItemVector& rows, const std::vector<int>* sameText)
{
    RunHashRange(diff, bExact, leftStart, leftEnd, rightStart, rightEnd, &rows, nullptr, sameText);
}

size_t CObjectPair::DiffHashRangePlain(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd,
                                       int rightStart, int rightEnd, TPlainRowVector& plain,
                                       const std::vector<int>* sameText)
{
    return RunHashRange(diff, bExact, leftStart, leftEnd, rightStart, rightEnd, nullptr, &plain, sameText);
}

// Diffs two half-open ranges of lines relative to their objects. Either rows or plain must be
// given; rows wins if both are, and then the result is 0 because only the plain form reports a
// count.
size_t CObjectPair::RunHashRange(TSequenceDiffHashes& diff, bool bExact, int leftStart, int leftEnd, int rightStart,
                                 int rightEnd, TDiffItemVector* rows, TPlainRowVector* plain,
                                 const std::vector<int>* sameText)
{
    if (leftStart >= leftEnd && rightStart >= rightEnd)
        return 0;
    // Sized by the end of the range rather than its length, so an index into the hashes is also
    // the line number the check uses. A range from 100 to 120 allocates 120 entries and fills 100
    // to 119.
    std::vector<std::uint32_t> left(static_cast<size_t>(std::max(leftEnd, 0)));
    std::vector<std::uint32_t> right(static_cast<size_t>(std::max(rightEnd, 0)));
    // An empty range skips the copy, so a side without lines may also have no object.
    if (const int first = std::max(leftStart, 0); first < leftEnd)
        m_pLeftObject->CopyLineHashes(first, leftEnd, bExact, left.data() + first);
    if (const int first = std::max(rightStart, 0); first < rightEnd)
        m_pRightObject->CopyLineHashes(first, rightEnd, bExact, right.data() + first);
    CObjectPairLineCheck check(*this, bExact, m_Options.GIO, sameText);
    diff.SetEqualElementCheck(&check);
    diff.SetKnownClasses(sameText);
    size_t identical = 0;
    if (rows)
        diff.DiffInWindows(left.data(), leftEnd, leftStart, right.data(), rightEnd, rightStart, *rows);
    else
        identical =
            diff.DiffInWindowsPlain(left.data(), leftEnd, leftStart, right.data(), rightEnd, rightStart, *plain);
    // The check is a local object and the caller's diff lives on, so both pointers are taken back
    // before returning.
    diff.SetKnownClasses(nullptr);
    diff.SetEqualElementCheck(nullptr);
    return identical;
}

// Large blocks are diffed by line hashes and the rest goes to the base engine. One long side is
// enough: with a limit of 500, 500 lines against 3 take the hash path and 499 against 499 do not.
// A negative start or count makes that side empty, and false means both sides are.
bool CObjectPair::DiffLineRanges(int leftStart, int leftCount, int rightStart, int rightCount,
                                 TDiffItemVector& rows, bool)
{
    if (leftStart < 0 || leftCount < 0) {
        leftStart = 0;
        leftCount = 0;
    }
    if (rightStart < 0 || rightCount < 0) {
        rightStart = 0;
        rightCount = 0;
    }
    if (leftCount == 0 && rightCount == 0)
        return false;
    if (leftCount > 0 && rightCount > 0 && m_pLeftObject && m_pRightObject &&
        (leftCount >= m_Options.GeneralMaxLinesForOpt || rightCount >= m_Options.GeneralMaxLinesForOpt)) {
        const TSequenceDiffOptions options =
            SEQDIFF_DEFAULT_OPTIONS | (m_Language == 0 ? SEQDIFF_WEAK_RUN_RULE : 0);
        TSequenceDiffHashes diff(options, false, 0, 2000, nullptr);
        DiffHashRange(diff, false, leftStart, leftStart + leftCount, rightStart, rightStart + rightCount, rows);
        // The diff ran on normalised hashes, so rows it calls identical may differ in their exact
        // text and have to be checked again.
        if (!rows.empty())
            MarkNormalisedRows(rows, 0, -1);
        return true;
    }
    return CBaseMatchEngine::DiffLineRanges(leftStart, leftCount, rightStart, rightCount, rows, false);
}

int CObjectPair::RowToLine(int side, int absoluteRow) const
{
    const int item = RowToItem(absoluteRow);
    if (item < 0)
        return -1;
    const int line = SideLine(m_Rows[item], side);
    if (line < 0)
        return line;
    const CCodeObject* object = GetObject(side);
    return object ? line + object->GetOuterStart(true).y : -1;
}

// The reverse of RowToLine. It gives -1 when the side has no object or the line is in none of the
// rows.
int CObjectPair::LineToRow(int side, int bufferLine) const
{
    const CCodeObject* object = GetObject(side);
    if (!object)
        return -1;
    const int item = FindRowOfLine(side, bufferLine - object->GetOuterStart(true).y, 0, GetItemCount() - 1);
    return item < 0 ? -1 : GetFirstRow(true) + item;
}

// Marks the outer range of both objects as this pair's, last line included. ReleaseLines undoes
// it.
void CObjectPair::ClaimLines()
{
    if (!m_bClaimsLines)
        return;
    if (m_pLeftObject)
        SetOwnerOfLines(m_pLeftSource, m_pLeftObject->GetOuterStart(true).y, m_pLeftObject->GetOuterEnd(true).y);
    if (m_pRightObject)
        SetOwnerOfLines(m_pRightSource, m_pRightObject->GetOuterStart(true).y,
                        m_pRightObject->GetOuterEnd(true).y);
}

// Sets the owner and records the range for ReleaseLines. Both ends are inclusive, and an empty
// range is ignored.
void CObjectPair::SetOwnerOfLines(ILineSource* pSource, int firstLine, int lastLine)
{
    if (!pSource || lastLine < firstLine)
        return;
    pSource->SetLinesOwner(firstLine, lastLine, this);
    // Edits claim their new lines one range at a time: ranges that touch become one, so
    // the record stays as small as the pair's text is scattered.
    for (auto it = m_Claimed.begin(); it != m_Claimed.end();) {
        // The added 1 joins neighbours as well as overlaps: 5 to 9 and 10 to 12 become 5 to 12.
        // Ranges of one source are stored apart from each other, so one pass finds all that the
        // new range joins.
        if (it->pSource == pSource && it->first <= lastLine + 1 && firstLine <= it->last + 1) {
            firstLine = std::min(firstLine, it->first);
            lastLine = std::max(lastLine, it->last);
            it = m_Claimed.erase(it);
        } else {
            ++it;
        }
    }
    m_Claimed.push_back({pSource, firstLine, lastLine});
}

// Uses the source pointers kept in the record, so the sources must still exist when this runs.
void CObjectPair::ReleaseLines()
{
    for (const TClaimedRange& range : m_Claimed) {
        // The text may have become shorter since the claim, so the range is cut to the lines that
        // are left.
        const int last = std::min(range.last, range.pSource->GetTextLineCount(true) - 1);
        for (int line = std::max(range.first, 0); line <= last; ++line) {
            // Another pair may have claimed the line in the meantime, and its claim has to stay.
            if (range.pSource->GetLineOwner(line) == this)
                range.pSource->SetLineOwner(line, nullptr);
        }
    }
    m_Claimed.clear();
}

// Fills the runs of one row that has a line on both sides; other rows are left as they are. With
// bRecheckKind an identical row is compared again first, and its kind is changed for good if the
// lines now differ.
void CObjectPair::ComputeInlineDiff(int item, bool bRecheckKind)
{
    if (item < 0 || item >= GetItemCount() || !m_pLeftObject || !m_pRightObject)
        return;
    TDiffItem& row = m_Rows[item];
    if (row.left < 0 || row.right < 0 || row.kind == DIFF_ONE_SIDE)
        return;
    if (row.kind == DIFF_IDENTICAL) {
        // An edit may have left an identical row whose lines now differ.
        if (!bRecheckKind)
            return;
        const int kind = GetLinePairKind(row.left, row.right);
        if (kind == DIFF_IDENTICAL || kind == DIFF_ONE_SIDE)
            return;
        row.kind = kind;
    }
    // A row that a statement compare found unchanged keeps that answer.
    if (row.ignoreFlags & ROW_STATEMENT_UNCHANGED)
        return;
    if (m_Language != 0 && row.kind == DIFF_CHANGED) {
        // Old runs are dropped before the statement compare. If that settles the row, the
        // character diff is skipped, since it would work on the same run lists.
        row.leftRuns.clear();
        row.rightRuns.clear();
        if (DiffStatementsOfRow(item))
            return;
    }
    ComputeRowCharDiff(row);
}

// Writes its result into the row itself. ComputeInlineDiff has made sure that both lines exist
// before calling it.
void CObjectPair::ComputeRowCharDiff(TDiffItem& row)
{
    int leftLength = 0, rightLength = 0;
    LPCWSTR left = GetObjectLineText(true, row.left, leftLength);
    LPCWSTR right = GetObjectLineText(false, row.right, rightLength);
    TCharDiffSettings settings;
    settings.language = m_Language;
    settings.wordThreshold = m_WordThreshold;
    settings.bIgnoreNumbers = IsIgnoreApplicable(0x20);
    ComputeCharDiff(left, leftLength, right, rightLength, row, settings, m_Options);
}

// Both bounds are inclusive. A negative or too large lastItem means the last row, and bFlag is
// passed on as the request to recheck identical rows.
void CObjectPair::ComputeInlineDiffForRows(bool bFlag, int firstItem, int lastItem)
{
    if (!m_pLeftObject || !m_pRightObject)
        return;
    const int last = lastItem < 0 || lastItem >= GetItemCount() ? GetItemCount() - 1 : lastItem;
    for (int item = std::max(firstItem, 0); item <= last; ++item)
        ComputeInlineDiff(item, bFlag);
}

// Computes the runs when they are first asked for, which may also change the row's kind. Null
// means the row is outside this pair, while a row without differences gives an empty list. The
// pointer leads into m_Rows and is lost when the rows are rebuilt.
const TInlineRunList* CObjectPair::GetInlineRuns(int side, int absoluteRow)
{
    const int item = RowToItem(absoluteRow);
    if (item < 0)
        return nullptr;
    // A row with no runs on either side is checked again on each call, so an identical row that
    // was edited is noticed here.
    if (!m_Rows[item].HasRuns(true) && !m_Rows[item].HasRuns(false))
        ComputeInlineDiff(item, true);
    return side == 0 ? &m_Rows[item].leftRuns : &m_Rows[item].rightRuns;
}
