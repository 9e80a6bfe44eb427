// Manual alignment: two rows picked in the two views are joined into one row of their
// pair, or two sections of one level are paired again (and their rows joined after).
#include "compare/CodeMergeDoc.h"
#include "compare/CompareSettings.h"
#include "compare/SameNameSectionMatcher.h"
#include "settings/AppServices.h"

// A null view and row -1 mean "not picked", the state that IsWaitingForSecondAnchor and AlignRows
// test for. AlignRows leaves the anchors this way on success and on failure, so a pick serves one
// alignment only.
void CCodeMergeDoc::ClearAlignAnchors()
{
    m_pAnchorView[0] = m_pAnchorView[1] = nullptr;
    m_nAnchorRow[0] = m_nAnchorRow[1] = -1;
}

// Setting the first anchor wipes the second, so a row left from an earlier pick cannot be joined
// with the new one. The first anchor must therefore be set before the second.
void CCodeMergeDoc::SetFirstAlignAnchor(IMergeView* view, int row)
{
    m_pAnchorView[0] = view;
    m_nAnchorRow[0] = row;
    m_pAnchorView[1] = nullptr;
    m_nAnchorRow[1] = -1;
}

void CCodeMergeDoc::SetSecondAlignAnchor(IMergeView* view, int row)
{
    m_pAnchorView[1] = view;
    m_nAnchorRow[1] = row;
}

bool CCodeMergeDoc::IsWaitingForSecondAnchor() const
{
    return m_pAnchorView[0] && m_nAnchorRow[0] >= 0 && !m_pAnchorView[1] && m_nAnchorRow[1] == -1;
}

// Returns the row where the picked left line ends up, or -1 when nothing was aligned. Rows of one
// pair are joined directly; rows of two pairs go through AlignSections first, and only with repeat
// set are the rows themselves joined afterwards.
int CCodeMergeDoc::AlignRows(bool repeat)
{
    CWaitCursor wait;
    if (!m_pAnchorView[0] || !m_pAnchorView[1] || m_nAnchorRow[0] < 0 || m_nAnchorRow[1] < 0 ||
        m_pAnchorView[0] == m_pAnchorView[1] || !m_pViews[0]) {
        ClearAlignAnchors();
        return -1;
    }
    // The user may pick the views in either order. If the right view was picked first, leftAnchor
    // is 1, so the left row comes from m_nAnchorRow[1] and the right row from m_nAnchorRow[0].
    const int leftAnchor = m_pAnchorView[0] == m_pViews[0] ? 0 : 1;
    const int leftRow = m_nAnchorRow[leftAnchor];
    const int rightRow = m_nAnchorRow[1 - leftAnchor];
    IMergeView* secondView = m_pAnchorView[1];
    CObjectPair* leftPair = OwnerOfRow(true, leftRow);
    CObjectPair* rightPair = OwnerOfRow(false, rightRow);
    // Text lines are kept because alignment moves rows but edits no text; the lines let both
    // branches below find the picked places again.
    const int leftLine = leftPair ? leftPair->RowToLine(0, leftRow) : -1;
    const int rightLine = rightPair ? rightPair->RowToLine(1, rightRow) : -1;
    if (leftLine < 0 || rightLine < 0) {
        dyvex::AppMessageBox(L"Unknown error", MB_OK);
        ClearAlignAnchors();
        return -1;
    }

    if (leftPair == rightPair) {
        CObjectPair* pair = leftPair;
        // JoinRows and Relayout change the pair in place, so its old counts, blocks, status and
        // lines have to be copied before the join.
        const int oldBlocks = pair->GetBlockCount();
        const std::vector<TDiffBlock> oldBlockList = pair->GetBlocks();
        const TPairStatus oldStatus = pair->GetStatus();
        const int oldItems = pair->GetItemCount();
        const std::vector<TBlockLines> oldLines = CollectBlockLines(*pair);
        int firstChanged = 0, oldLast = 0, newLast = 0;
        if (!pair->JoinRows(leftRow, rightRow, true, true, firstChanged, oldLast, newLast)) {
            ClearAlignAnchors();
            return -1;
        }
        pair->Relayout();
        // Later rows of the document shift only when the pair gained or lost items. The start row
        // is clamped to the part of the pair that exists both before and after: with first row 100
        // and items going from 40 to 43, delta is 3 and a firstChanged of 150 becomes 140.
        const int delta = pair->GetItemCount() - oldItems;
        if (delta != 0) {
            const int pairFirst = pair->GetFirstRow(true);
            Relayout(std::clamp(firstChanged, pairFirst, pairFirst + std::min(oldItems, pair->GetItemCount())), delta,
                     pair, true);
        }
        // Only this pair changed, so the total is moved by the difference: 5 blocks becoming 3
        // adds -2.
        AddToDiffBlockCount(pair->GetBlockCount() - oldBlocks);
        // Nothing was edited: a block diffmark keeps its block where the block still
        // shows the same right lines.
        AfterPairEdit(true, pair, oldStatus, oldBlockList, &oldLines);
        UpdateLinesGraph(firstChanged, oldLast, newLast);
        if (m_pFrame)
            m_pFrame->NotifyPair(PAIR_CHANGED, pair, true);
        const int row = pair->LineToRow(0, leftLine);
        // The join moves every row from the first one it changed, which lies above the
        // picked row where gap rows were put in before it: redraw from there.
        const int redrawFrom = std::max(0, std::min(firstChanged, row));
        UpdateBufferViews(secondView ? secondView->GetBufferView() : nullptr, nullptr, 3, CPoint(0, row), redrawFrom);
        ClearAlignAnchors();
        return row;
    }

    if (!AlignSections(leftPair, leftLine, rightPair, rightLine))
        dyvex::AppMessageBox(L"In code-oriented mode, it's better to do manual alignment in the same section.\nIf you "
                             L"want to do alignment cross sections, please swith to Text-oriented mode.",
                             MB_OK);
    // Re-pairing can move both sections, so the rows taken before it no longer apply and are
    // looked up again from the lines.
    const int newLeftRow = m_pLeft->TextLineToScreenLine(leftLine);
    const int newRightRow = m_pRight->TextLineToScreenLine(rightLine);
    CObjectPair* newLeft = OwnerOfRow(true, newLeftRow);
    CObjectPair* newRight = OwnerOfRow(false, newRightRow);
    if (newLeft && newLeft == newRight) {
        // Both rows now have the same owner, so the nested call takes the same-pair branch and
        // does not recurse again. Equal rows already face each other and need no join.
        if (newLeftRow != newRightRow && repeat) {
            SetFirstAlignAnchor(m_pViews[0], newLeftRow);
            SetSecondAlignAnchor(m_pViews[1], newRightRow);
            return AlignRows(repeat);
        }
        ClearAlignAnchors();
        return newLeftRow;
    }
    ClearAlignAnchors();
    return -1;
}

// Pairs two sections again only if both pairs hang under the same parent pair; a pair without a
// parent is refused. Also returns false if the user declines to lose the diffmarks or
// AlignChildPairs fails.
bool CCodeMergeDoc::AlignSections(CObjectPair* leftPair, int leftLine, CObjectPair* rightPair, int rightLine)
{
    CObjectPair* parent = leftPair ? leftPair->GetParentPair() : nullptr;
    if (!parent || !rightPair || rightPair->GetParentPair() != parent) {
        dyvex::AppMessageBox(L"To do manual alignment in code-oriented mode, the left and right sections should be on "
                             L"the same hierarchy.\nIf you still want to align them, please try item \"Compare\" > "
                             L"\"Section with ...\" in context menu.",
                             MB_OK);
        ClearAlignAnchors();
        return false;
    }
    // The question comes before any pair is touched, so answering No leaves pairs and diffmarks as
    // they were.
    if (!m_diffmarks.empty()) {
        if (dyvex::AppMessageBox(L"Alignment will remove all diffmarks, do you want to continue?",
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        RemoveAllDiffmarks();
    }
    // The pairs being replaced are deleted by the re-pairing: the frame lets go first.
    if (m_pFrame)
        m_pFrame->ClearPairItemMaps();
    int firstRow = 0, oldLast = 0, newLast = 0;
    if (!parent->AlignChildPairs(*this, leftPair, rightPair, firstRow, oldLast, newLast, m_bCodeOriented))
        return false;
    // Several pairs may have been replaced, so the total is counted afresh instead of adjusted by
    // a difference as in AlignRows.
    m_nDiffBlockCount = CountChanges(true);
    if (m_pFrame) {
        m_pFrame->SetStatusValue(STATUS_PANE_TOTAL_DIFF_BLOCKS, m_nDiffBlockCount);
        RebuildOverviewMarks(firstRow);
        m_pFrame->DetachFunctionView(this);
        m_pFrame->ShowDocInFunctionView(this);
    }
    // The second anchor is still needed here for the redraw; on success it is the caller,
    // AlignRows, that clears it.
    IMergeView* secondView = m_pAnchorView[1];
    UpdateBufferViews(secondView ? secondView->GetBufferView() : nullptr, nullptr, 3, CPoint(0, firstRow), firstRow);
    if (m_pFrame)
        if (IOverviewBar* bar = m_pFrame->GetOverviewBar())
            bar->Refresh();
    (void)leftLine;
    (void)rightLine;
    return true;
}

// Looks up the named section at this row on the other side and feeds both sections to AlignRows as
// if the user had picked them. Returns -1 for any other kind of object, when no match exists, or
// when the two are already paired.
int CCodeMergeDoc::AlignToSameNameSection(IMergeView* view, int row)
{
    if (!view || !m_pRootPair)
        return -1;
    const int side = view == m_pViews[0] ? 0 : 1;
    CObjectPair* pair = OwnerOfRow(side == 0, row);
    CCodeObject* object = pair ? pair->GetObject(side) : nullptr;
    if (!object || object->GetKind() != COK_NAMED_SECTION)
        return -1;
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    const int setting = CompareOption(&CAppSettings::ViewAllowDiffName, 2);
    CSameNameSectionMatcher matcher(language, m_nCompareMode, setting, GetLineSource(0), GetLineSource(1),
                                    m_pRootPair.get(), SharedCompareOptions());
    // The other side's sections at every depth, by name.
    matcher.RegisterSideRecursive(side != 0);
    // The search goes from strict to loose, so a closer match wins: first the configured setting,
    // then ignoring parameters, then any scope as well. A pass whose flag is already in the
    // setting is skipped; with both flags set there is a single lookup.
    auto found = matcher.Find(object, side == 0, setting);
    if (found == matcher.GetNameMap().end() && !(setting & SAME_NAME_NO_PARAMETERS))
        found = matcher.Find(object, side == 0, setting | SAME_NAME_NO_PARAMETERS);
    if (found == matcher.GetNameMap().end() && !(setting & SAME_NAME_ANY_SCOPE))
        found = matcher.Find(object, side == 0, setting | SAME_NAME_NO_PARAMETERS | SAME_NAME_ANY_SCOPE);
    const CCodeObject* other = found != matcher.GetNameMap().end() ? found->second->GetObject(1 - side) : nullptr;
    if (!other) {
        matcher.Clear();
        dyvex::AppMessageBox(L"Failed to do alignment, because the sameName section doesn't find on the other side.",
                             MB_OK);
        return -1;
    }
    const CCodeTextBuffer* otherBuffer = GetSideBuffer(side != 0);
    CObjectPair* otherPair = OwnerOfRow(side != 0, otherBuffer->TextLineToScreenLine(other->GetOuterStart(true).y));
    // The iterator found points into the matcher's map and must not be used after this; other was
    // read out of it beforehand.
    matcher.Clear();
    if (otherPair == pair) {
        dyvex::AppMessageBox(L"The sameName section has been aligned.", MB_OK);
        return -1;
    }
    if (!otherPair)
        return -1;
    // The two pairs differ here, so AlignRows takes the section branch. The first row of each pair
    // is enough to identify it, and repeat is false because no particular rows were picked to be
    // joined.
    SetFirstAlignAnchor(view, pair->GetFirstRow(true));
    SetSecondAlignAnchor(m_pViews[1 - side], otherPair->GetFirstRow(true));
    return AlignRows(false);
}
