// The comparison of a pair: children depth first, or the lines of a leaf.
#include <algorithm>
#include <cwctype>

#include "diff/MergeDocument.h"
#include "diff/ObjectPair.h"
#include "parse/CodeDomain.h"

namespace {
// A line holding nothing but an opening brace.
bool IsBraceOnlyLine(LPCWSTR text)
{
    bool bBrace = false;
    for (; text && *text; ++text) {
        if (*text == L'{' && !bBrace)
            bBrace = true;
        else if (!std::iswspace(static_cast<wint_t>(*text)))
            return false;
    }
    return bBrace;
}

// Whether a diff by the line keys would see exactly the lines the exact diff saw: each
// key stands for one class of exact texts (and a line of the left side without an exact
// equal on the right has a key that no right line has), and each left line is a short
// value (100 or less, which the weak-run rule looks at) in both hashes or in neither.
// The key diff then meets the same equalities in the same places, so it keeps no more
// lines identical than the exact one and its rows would be thrown away.
bool KeysRepeatExactClasses(const CCodeObject& left, const CCodeObject& right, const std::vector<int>& leftClasses,
                            const std::vector<int>& rightClasses)
{
    // Every right line has a class, numbered in the order the right side meets them, so
    // the key of each class is read off in one pass; a class under two keys would be two
    // classes of keys.
    const size_t classCount =
        static_cast<size_t>(*std::max_element(rightClasses.begin(), rightClasses.end())) + 1;
    std::vector<DWORD> keyOfClass(classCount, 0);
    std::vector<char> seen(classCount, 0);
    for (size_t j = 0; j < rightClasses.size(); ++j) {
        const auto cls = static_cast<size_t>(rightClasses[j]);
        const DWORD key = right.GetLineHash(static_cast<int>(j), false);
        if (!seen[cls]) {
            seen[cls] = 1;
            keyOfClass[cls] = key;
        } else if (keyOfClass[cls] != key) {
            return false;
        }
    }
    // Two classes under one key would be one class of keys. The keys are sorted by their
    // bits, eleven at a time, which reads the table in order instead of probing it.
    std::vector<DWORD> sorted = keyOfClass;
    std::vector<DWORD> scratch(sorted.size());
    for (int shift = 0; shift < 32; shift += 11) {
        std::vector<size_t> start((1u << 11) + 1, 0);
        for (const DWORD key : sorted)
            ++start[((key >> shift) & 0x7FF) + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const DWORD key : sorted)
            scratch[start[(key >> shift) & 0x7FF]++] = key;
        sorted.swap(scratch);
    }
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return false;
    for (size_t i = 0; i < leftClasses.size(); ++i) {
        const DWORD key = left.GetLineHash(static_cast<int>(i), false);
        if ((key <= 100) != (left.GetLineHash(static_cast<int>(i), true) <= 100))
            return false;
        const int cls = leftClasses[i];
        if (cls >= 0 ? keyOfClass[static_cast<size_t>(cls)] != key
                     : std::binary_search(sorted.begin(), sorted.end(), key))
            return false;
    }
    return true;
}
} // namespace

CObjectPair* CObjectPair::AddChildForObjects(int language, CCodeObject* pLeft, CCodeObject* pRight,
                                             bool& bLeftRunOpen, int& insertIndex)
{
    auto child = std::make_unique<CObjectPair>(language, m_Options.GeneralEnableInLineComparison, this, 0, true, true,
                                               m_Options);
    child->SetObjectsAndSources(pLeft, m_pLeftSource, pRight, m_pRightSource);
    return InsertChildPair(std::move(child), bLeftRunOpen, insertIndex);
}

void CObjectPair::Run(bool bCodeOriented)
{
    Clear();
    if (m_AllChildren.empty()) {
        CompareLines(bCodeOriented);
        return;
    }
    // The tree is as deep as the sections nest: it is walked with a stack of its own,
    // each inner pair getting its status once its children have theirs.
    struct TFrame {
        CObjectPair* pPair;
        size_t next;
    };
    std::vector<TFrame> stack{{this, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        CObjectPair* pair = top.pPair;
        if (top.next < pair->m_AllChildren.size()) {
            CObjectPair* child = pair->m_AllChildren[top.next++].get();
            child->m_bInLineCompare = pair->m_bInLineCompare;
            child->Clear();
            if (child->m_AllChildren.empty())
                child->CompareLines(bCodeOriented);
            else
                stack.push_back({child, 0});
            continue;
        }
        if (m_Options.GIO & IGNORE_FORMATTING)
            pair->IgnoreFormattingAcrossPairs();
        if (bCodeOriented && (m_Options.GIO & IGNORE_MOVED_SECTIONS))
            pair->MarkMovedSections();
        pair->ComputeStatus();
        stack.pop_back();
    }
}

void CObjectPair::CompareLines(bool bCodeOriented)
{
    ClaimLines();
    // Line pairs whose texts are known to be equal, so that no pass over the rows, the
    // character diff's included, compares them again.
    std::vector<int> confirmed;
    bool bAllConfirmed = false;
    if (m_pLeftObject && m_pRightObject) {
        for (int side = 0; side < 2; ++side) {
            CCodeObject* object = GetObject(side);
            ILineSource* source = GetLineSource(side == 0);
            if (!source)
                continue;
            if (!object->HasLineHashes())
                object->ComputeHashes(*source);
            else
                object->ComputeContentHash(*source);
        }
        // Equal content hashes are taken only when every line confirms them.
        bool bSame = m_pLeftObject->GetContentHash() == m_pRightObject->GetContentHash() &&
                     m_pLeftObject->GetLineCount() == m_pRightObject->GetLineCount();
        // Each object's first line is found once, not walked up to for every line.
        const int bases[2] = {m_pLeftObject->GetOuterStart(true).y, m_pRightObject->GetOuterStart(true).y};
        auto lineText = [&](int side, int line, int& length) -> LPCWSTR {
            const ILineSource* source = side == 0 ? m_pLeftSource : m_pRightSource;
            if (!source) {
                length = 0;
                return L"";
            }
            return source->GetLineTextAndLength(bases[side] + line, length);
        };
        for (int line = 0; bSame && line < m_pLeftObject->GetLineCount(); ++line) {
            int leftLength = 0, rightLength = 0;
            LPCWSTR left = lineText(0, line, leftLength);
            LPCWSTR right = lineText(1, line, rightLength);
            bSame = TextComparer().IsSameHashedText(left, leftLength, right, rightLength, m_Options.GIO);
        }
        if (bSame) {
            BuildIdenticalRows();
            // Every line was just found equal to its partner: no identical row needs a look.
            bAllConfirmed = true;
        } else {
            DiffLines(&confirmed);
            if (confirmed.empty())
                confirmed.assign(static_cast<size_t>(m_pLeftObject->GetLineCount()), -1);
            if (!m_Rows.empty())
                MarkNormalisedRows(m_Rows, 0, -1, &confirmed);
            if (m_bRefine)
                RebuildAndRefine();
            if (!m_Rows.empty())
                MarkNormalisedRows(m_Rows, 0, -1, &confirmed);
            auto isBlockKind = [](const CCodeObject* object) {
                return object->GetKind() == COK_NAMED_SECTION || object->GetKind() == COK_UNNAMED_SECTION;
            };
            if (m_Options.GeneralMatchingQuote && bCodeOriented && isBlockKind(m_pLeftObject) &&
                isBlockKind(m_pRightObject))
                AlignBraces(0);
        }
    } else {
        BuildOneSideRows();
    }
    BuildBlocks(false);
    ComputeStatus();
    if (!m_bInLineCompare)
        return;
    if (!bAllConfirmed && confirmed.empty()) {
        ComputeInlineDiffForRows(true, 0, -1);
        return;
    }
    // An identical row of two lines known to be equal would only be found identical
    // again; every other row gets its character diff.
    const int leftLines = static_cast<int>(confirmed.size());
    for (int item = 0; item < GetItemCount(); ++item) {
        const TDiffItem& row = m_Rows[static_cast<size_t>(item)];
        if (row.kind == DIFF_IDENTICAL && row.left >= 0 && row.right >= 0 &&
            (bAllConfirmed ? m_pLeftObject->GetLineHash(row.left, true) == m_pRightObject->GetLineHash(row.right, true)
                           : row.left < leftLines && confirmed[static_cast<size_t>(row.left)] == row.right))
            continue;
        ComputeInlineDiff(item, true);
    }
}

void CObjectPair::DiffLines(std::vector<int>* confirmed)
{
    m_Status = PAIR_STATUS_CHANGED;
    const TSequenceDiffOptions options = SEQDIFF_DEFAULT_OPTIONS | (m_Language == 0 ? SEQDIFF_WEAK_RUN_RULE : 0);
    TSequenceDiffHashes diff(options, false, 0, 2000, this);
    const int k1 = m_pLeftObject->GetLineCount();
    const int k2 = m_pRightObject->GetLineCount();
    if (m_Language == 0) {
        // Text: whichever of the exact and the normalised diff keeps more lines identical.
        // Both are kept as plain rows, a sixth of the size of full ones, and only the one
        // taken becomes the pair's rows, once the diff and its tables are gone: a large
        // pair never holds a full list of rows beside the diff. Room for a row per line
        // of the longer side and some changes spares the lists the growth by doubling.
        if (confirmed)
            confirmed->assign(static_cast<size_t>(k1), -1);
        TPlainRowVector taken;
        bool bNormalised = false;
        {
            TSequenceDiffHashes textDiff(options, false, 0, 2000, this);
            const size_t expected =
                static_cast<size_t>(std::max(k1, k2)) + static_cast<size_t>(std::min(k1, k2)) / 8;
            TPlainRowVector exact;
            exact.reserve(expected);
            const size_t exactIdentical =
                DiffHashRangePlain(textDiff, true, 0, k1, 0, k2, exact, nullptr) +
                static_cast<size_t>(std::count_if(m_Rows.begin(), m_Rows.end(),
                                                  [](const TDiffItem& row) { return row.kind == DIFF_IDENTICAL; }));
            // Without ignore options lines of one exact class have the same text, so the
            // normalised diff need not compare their texts again to find their keys equal.
            std::vector<int> sameText[2];
            const bool bSameText = m_Options.GIO == 0 && textDiff.TakeWholeClasses(sameText[0], sameText[1]) &&
                                   sameText[0].size() == static_cast<size_t>(k1) &&
                                   sameText[1].size() == static_cast<size_t>(k2);
            const std::vector<int>* known = bSameText ? sameText : nullptr;
            // Keys that tell the lines apart just as their texts do would give the same
            // rows again: the second diff is left out.
            const bool bKeysSame = known && k2 > 0 && KeysRepeatExactClasses(*m_pLeftObject, *m_pRightObject,
                                                                              sameText[0], sameText[1]);
            // The exact rows wait as runs while the normalised diff fills the room they
            // had: a large pair never holds two lists of rows a line each.
            CPlainRowRuns exactRuns;
            const bool bExactPacked = !bKeysSame && exactRuns.Pack(exact);
            if (bExactPacked)
                TPlainRowVector().swap(exact);
            TPlainRowVector normalised;
            if (!bKeysSame)
                normalised.reserve(expected);
            bNormalised = !bKeysSame &&
                          DiffHashRangePlain(textDiff, false, 0, k1, 0, k2, normalised, known) > exactIdentical;
            if (bNormalised) {
                // Lines of one exact class have the same text: such rows need no look at it.
                for (const TPlainRow& row : normalised) {
                    if (!confirmed || !known || row.kind != DIFF_IDENTICAL || row.left < 0 || row.right < 0)
                        continue;
                    const int c = sameText[0][static_cast<size_t>(row.left)];
                    if (c >= 0 && c == sameText[1][static_cast<size_t>(row.right)])
                        (*confirmed)[static_cast<size_t>(row.left)] = row.right;
                }
                taken = std::move(normalised);
            } else {
                if (bExactPacked) {
                    TPlainRowVector().swap(normalised);
                    exactRuns.Unpack(exact);
                }
                // The exact diff's identical rows come from runs of lines whose hashes are
                // equal and whose texts it compared under the same options.
                auto confirm = [&](int left, int right, int kind) {
                    if (confirmed && kind == DIFF_IDENTICAL && left >= 0 && left < k1)
                        (*confirmed)[static_cast<size_t>(left)] = right;
                };
                for (const TDiffItem& row : m_Rows)
                    confirm(row.left, row.right, row.kind);
                for (const TPlainRow& row : exact)
                    confirm(row.left, row.right, row.kind);
                taken = std::move(exact);
            }
        }
        if (bNormalised)
            m_Rows.clear();
        m_Rows.reserve(m_Rows.size() + taken.size());
        for (const TPlainRow& row : taken)
            m_Rows.emplace_back(row.left, row.right, row.kind);
        return;
    }
    auto* left = dynamic_cast<CCodeDomain*>(m_pLeftObject);
    auto* right = dynamic_cast<CCodeDomain*>(m_pRightObject);
    if (!left || !right) {
        DiffHashRange(diff, true, 0, k1, 0, k2, m_Rows);
        return;
    }
    const int h1 = std::min(left->GetHeaderLineCount(), k1);
    const int h2 = std::min(right->GetHeaderLineCount(), k2);
    if (h1 != 0 || h2 != 0)
        DiffHashRange(diff, false, 0, h1, 0, h2, m_Rows);
    const int outer1 = left->GetOuterStart(true).y;
    const int outer2 = right->GetOuterStart(true).y;
    const int b1 = left->GetOuterStart(false).y - outer1;
    const int b2 = right->GetOuterStart(false).y - outer2;
    const bool bBodies = left->GetKind() == COK_NAMED_SECTION && right->GetKind() == COK_NAMED_SECTION &&
                         left->GetOuterStart(false).y != left->GetOuterEnd(false).y &&
                         right->GetOuterStart(false).y != right->GetOuterEnd(false).y && k1 > 1 && k2 > 1 &&
                         h1 < k1 && h2 < k2;
    if (!bBodies) {
        DiffHashRange(diff, false, h1, k1, h2, k2, m_Rows);
        return;
    }
    if (b1 >= h1 && b2 >= h2 && b1 < k1 - 1 && b2 < k2 - 1 && IsBraceOnlyLine(GetObjectLineText(true, b1)) &&
        IsBraceOnlyLine(GetObjectLineText(false, b2))) {
        DiffHashRange(diff, false, h1, b1, h2, b2, m_Rows);
        DiffHashRange(diff, false, b1, b1 + 1, b2, b2 + 1, m_Rows);
        DiffHashRange(diff, false, b1 + 1, k1 - 1, b2 + 1, k2 - 1, m_Rows);
    } else {
        DiffHashRange(diff, false, h1, k1 - 1, h2, k2 - 1, m_Rows);
    }
    DiffHashRange(diff, false, k1 - 1, k1, k2 - 1, k2, m_Rows);
}

TRangePair::TRangePair() = default;
TRangePair::TRangePair(TRangePair&&) noexcept = default;
TRangePair& TRangePair::operator=(TRangePair&&) noexcept = default;
TRangePair::~TRangePair()
{
    pPair.reset();
}

TRangePair CreateRangePair(int language, CPoint leftStart, CPoint leftEnd, CPoint rightStart, CPoint rightEnd,
                           ILineSource* pLeftSource, ILineSource* pRightSource, CCodeObject* pLeftScope,
                           CCodeObject* pRightScope, int linePercent, TCompareOptions& options,
                           const CCodeObject* pLeftHashOwner, const CCodeObject* pRightHashOwner)
{
    TRangePair result;
    auto makeObject = [](CPoint start, CPoint end, CCodeObject* scope, ILineSource* source,
                         const CCodeObject* hashOwner) {
        if (scope) {
            const int base = scope->GetOuterStart(true).y;
            start.y -= base;
            end.y -= base;
        }
        auto object = std::make_unique<CCodeObject>(COK_LINE_RANGE, start, end, scope);
        object->SetName(GLOBAL_BLOCK_NAME);
        if (source && hashOwner && hashOwner->HasLineHashes())
            object->ComputeHashesFromOwner(*hashOwner, *source);
        else if (source)
            object->ComputeHashes(*source);
        return object;
    };
    result.pLeftObject = makeObject(leftStart, leftEnd, pLeftScope, pLeftSource, pLeftHashOwner);
    result.pRightObject = makeObject(rightStart, rightEnd, pRightScope, pRightSource, pRightHashOwner);
    result.pPair = std::make_unique<CObjectPair>(language, false, nullptr, linePercent, false, false, options);
    // A pair made only to score two ranges leaves the lines to the pairs that show them.
    result.pPair->SetClaimsLines(false);
    result.pPair->SetObjectsAndSources(result.pLeftObject.get(), pLeftSource, result.pRightObject.get(),
                                       pRightSource);
    result.pPair->Run(false);
    return result;
}
