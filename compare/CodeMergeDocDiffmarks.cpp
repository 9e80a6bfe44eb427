// Diffmarks: numbered bookmarks on a diff block or a section of the compare, kept in
// the document's map and, by number, on the block or pair they mark.
#include <set>

#include "compare/CodeMergeDoc.h"
#include "parse/CodeDomain.h"
#include "parse/GrammarParser.h"
#include "settings/AppServices.h"

CString FormatInt(unsigned number)
{
    CString text;
    text.Format(L"%u", number);
    return text;
}

// Walks the tree breadth first, with the vector serving as both result and queue: children are
// appended while the index moves on, so the pair itself comes first and its deeper descendants
// last. The loop goes by index because push_back may reallocate and would invalidate an iterator.
// A null pair gives an empty vector.
std::vector<CObjectPair*> CCodeMergeDoc::CollectSubtree(CObjectPair* pair)
{
    std::vector<CObjectPair*> subtree;
    if (pair)
        subtree.push_back(pair);
    for (size_t i = 0; i < subtree.size(); ++i)
        for (int c = 0; c < subtree[i]->GetChildCount(false); ++c)
            subtree.push_back(subtree[i]->GetChildPair(c, false));
    return subtree;
}

// The map keeps ownership: the returned pointer is good only until that entry is erased, and is
// null for a number not in use.
TDiffmark* CCodeMergeDoc::FindDiffmark(int number) const
{
    const auto it = m_diffmarks.find(number);
    return it == m_diffmarks.end() ? nullptr : it->second.get();
}

// Fills only the map. The caller must also set the returned number on the block or pair, as
// AddBlockDiffmark and AddSectionDiffmark do, or lookups by row will not find the diffmark.
int CCodeMergeDoc::AddDiffmark(DWORD kind, int pairIndex, int blockIndex, CObjectPair* pair, const CString& name)
{
    auto diffmark = std::make_unique<TDiffmark>();
    diffmark->number = m_nNextDiffmark++;
    diffmark->flags = kind | DIFFMARK_NEW;
    diffmark->pairIndex = pairIndex;
    diffmark->blockIndex = blockIndex;
    diffmark->pPair = pair;
    diffmark->name = name;
    const int number = diffmark->number;
    m_diffmarks[number] = std::move(diffmark);
    return number;
}

// Leaves the number standing on the block or pair, so ClearDiffmarkMarks has to run first, while
// the entry can still be read.
void CCodeMergeDoc::EraseDiffmark(int number)
{
    m_diffmarks.erase(number);
}

int CCodeMergeDoc::AddBlockDiffmark()
{
    if (m_diffPairs.empty())
        return -1;
    const IMergeView* view = GetActiveCodeView();
    const int row = view ? view->GetCursorPos().y : 0;
    int p = -1, k = -1;
    if (!FindBlockAtRow(row, p, k))
        return -1;
    // Passing true also finds a diffmark on the section around the block, which is why the failure
    // branch below asks the pair again to choose between the two messages.
    if (GetBlockDiffmarkId(p, k, true) < 0) {
        CString name;
        FormatBlockRange(p, k, name);
        const int number = AddDiffmark(DIFFMARK_BLOCK, p, k, nullptr, name);
        SetBlockDiffmarkId(p, k, number);
        return number;
    }
    if (GetPairDiffmarkId(p, true) < 0)
        dyvex::AppMessageBox(L"The block has been diffmarked.Don't need diffmark again.", MB_OK);
    else
        dyvex::AppMessageBox(
            L"The section including the block has been diffmarked.\nPlease remove it and then diffmark this block.",
            MB_OK);
    return -1;
}

// A leaf is kept by its index in m_diffPairs, with a null pointer; a section with children is kept
// by pointer, with both indexes at -1. Code that reads a diffmark has to choose the field by its
// kind.
int CCodeMergeDoc::AddSectionDiffmark(CObjectPair* pair)
{
    if (!pair)
        return -1;
    if (pair->GetDiffmarkId(-1, true) >= 0) {
        dyvex::AppMessageBox(L"The section has been diffmarked.Don't need diffmark again.", MB_OK);
        return -1;
    }
    const bool leaf = pair->IsLeaf();
    const int index = leaf ? pair->IndexInList(m_diffPairs) : -1;
    // A leaf that is not listed (an identical section) has no index to be kept by: a
    // diffmark on it would name whatever pair comes to stand at that index later.
    if (leaf && index >= GetDiffPairCount())
        return -1;
    CString name;
    SectionCaption(pair, name);
    const int number =
        leaf ? AddDiffmark(DIFFMARK_LISTED_SECTION, index, -1, nullptr, name) : AddDiffmark(DIFFMARK_SECTION, -1, -1, pair, name);
    pair->SetDiffmarkId(-1, number);
    return number;
}

int CCodeMergeDoc::AddSectionDiffmarkAtCaret()
{
    if (m_diffPairs.empty())
        return -1;
    const IMergeView* view = GetActiveCodeView();
    return AddSectionDiffmark(GetPairAtRow(view ? view->GetCursorPos().y : 0, true));
}

// Takes the number off the block or pair but keeps the map entry, so callers can clear marks while
// iterating over the map and erase afterwards.
void CCodeMergeDoc::ClearDiffmarkMarks(const TDiffmark& diffmark)
{
    switch (diffmark.GetKind()) {
    case DIFFMARK_BLOCK:
        ClearBlockDiffmark(diffmark.pairIndex, diffmark.blockIndex);
        break;
    case DIFFMARK_LISTED_SECTION:
        ClearPairDiffmark(diffmark.pairIndex);
        break;
    case DIFFMARK_SECTION:
        if (diffmark.pPair)
            diffmark.pPair->ClearDiffmark(-1);
        break;
    default:
        break;
    }
}

void CCodeMergeDoc::RemoveDiffmark(int number)
{
    const auto it = m_diffmarks.find(number);
    if (it == m_diffmarks.end())
        return;
    ClearDiffmarkMarks(*it->second);
    m_diffmarks.erase(it);
    // Only the newest number is handed out again. With 0, 1 and 2 in use and the counter at 3,
    // removing 2 sets it back to 2, while removing 1 leaves it at 3, so that the next diffmark
    // cannot replace the entry of 2.
    if (number == m_nNextDiffmark - 1)
        m_nNextDiffmark = number;
}

int CCodeMergeDoc::RemoveDiffmarkAtCaret()
{
    if (m_diffPairs.empty())
        return -1;
    const IMergeView* view = GetActiveCodeView();
    int p = -1, k = -1;
    if (!FindBlockAtRow(view ? view->GetCursorPos().y : 0, p, k))
        return -1;
    const int number = GetBlockDiffmarkId(p, k, false);
    if (number >= 0)
        RemoveDiffmark(number);
    return number;
}

void CCodeMergeDoc::RemoveAllDiffmarks()
{
    for (auto& [number, diffmark] : m_diffmarks)
        ClearDiffmarkMarks(*diffmark);
    m_diffmarks.clear();
    m_nNextDiffmark = 0;
    // Diffmarks removed by the user stay removed, whatever is undone later.
    ForgetDiffmarksTakenByEdits();
}

// Moves the section diffmarks of the pair and its descendants out of the map, so that
// CopyParentPair can hold them during the copy and hand them to the undo upkeep. Block and
// listed-section diffmarks stay, and the number counter is not turned back.
std::vector<TSectionDiffmarkOfCopy> CCodeMergeDoc::TakeSectionDiffmarks(CObjectPair* pair)
{
    std::vector<TSectionDiffmarkOfCopy> taken;
    if (!pair)
        return taken;
    const std::vector<CObjectPair*> pairs = CollectSubtree(pair);
    const std::set<const CObjectPair*> subtree(pairs.begin(), pairs.end());
    for (auto it = m_diffmarks.begin(); it != m_diffmarks.end();) {
        const TDiffmark& diffmark = *it->second;
        if (diffmark.GetKind() != DIFFMARK_SECTION || !subtree.count(diffmark.pPair)) {
            ++it;
            continue;
        }
        // The row range is noted as first row and count while the pair still has its rows: rows 10
        // to 14 become 10 and 5.
        const int first = diffmark.pPair->GetFirstRow(true);
        taken.push_back({diffmark, true, first, diffmark.pPair->GetLastRow(true) - first + 1});
        ClearDiffmarkMarks(diffmark);
        InvalidatePairRows(diffmark.pPair);
        // The diffmark reference points into this entry, so every use of it has to come before the
        // erase.
        it = m_diffmarks.erase(it);
    }
    if (!taken.empty() && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
    return taken;
}

// Unlike TakeSectionDiffmarks, this covers all kinds and keeps nothing for undo. It erases map
// entries without clearing the numbers on the pairs or blocks.
void CCodeMergeDoc::DropDiffmarksOfSubtree(const CObjectPair* pair)
{
    const std::vector<CObjectPair*> pairs = CollectSubtree(const_cast<CObjectPair*>(pair));
    const std::set<const CObjectPair*> subtree(pairs.begin(), pairs.end());
    bool changed = false;
    for (auto it = m_diffmarks.begin(); it != m_diffmarks.end();) {
        const TDiffmark& diffmark = *it->second;
        // Block and listed-section diffmarks are resolved through their index, so the list must
        // still have the pairs at those indexes when this runs.
        const CObjectPair* held =
            diffmark.GetKind() == DIFFMARK_SECTION ? diffmark.pPair : GetDiffPair(diffmark.pairIndex);
        if (held && subtree.count(held)) {
            it = m_diffmarks.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

// Returns an empty name when the rows or the section can no longer be resolved; both callers then
// keep the old name.
CString CCodeMergeDoc::CurrentDiffmarkName(const TDiffmark& diffmark) const
{
    CString name;
    switch (diffmark.GetKind()) {
    case DIFFMARK_BLOCK:
        FormatBlockRange(diffmark.pairIndex, diffmark.blockIndex, name);
        break;
    case DIFFMARK_LISTED_SECTION:
        SectionCaption(GetDiffPair(diffmark.pairIndex), name);
        break;
    case DIFFMARK_SECTION:
        SectionCaption(diffmark.pPair, name);
        break;
    default:
        break;
    }
    return name;
}

void CCodeMergeDoc::RenameDiffmark(TDiffmark& diffmark)
{
    const CString name = CurrentDiffmarkName(diffmark);
    if (!name.IsEmpty())
        diffmark.name = name;
    // The flag is set even if the name stayed the same, whereas RefreshDiffmarkNames sets it only
    // on a real change.
    diffmark.flags |= DIFFMARK_RENAMED;
}

void CCodeMergeDoc::RefreshDiffmarkNames()
{
    // A block's name gives its line numbers, which an edit above it moves; a section's
    // says which sides hold it, which an edit of the section (or its undo, step by
    // step) changes.
    bool changed = false;
    for (auto& [number, diffmark] : m_diffmarks) {
        const CString name = CurrentDiffmarkName(*diffmark);
        if (name.IsEmpty() || name == diffmark->name)
            continue;
        diffmark->name = name;
        diffmark->flags |= DIFFMARK_RENAMED;
        changed = true;
    }
    if (changed && m_pFrame)
        m_pFrame->RefreshDiffmarkPane();
}

void CCodeMergeDoc::FormatBlockRange(int pairIndex, int blockIndex, CString& name) const
{
    int firstRow = 0, lastRow = 0;
    if (!GetBlockRowRange(pairIndex, blockIndex, firstRow, lastRow))
        return;
    bool has[2] = {false, false};
    CString parts[2];
    const CCodeTextBuffer* buffers[2] = {m_pLeft, m_pRight};
    for (int side = 0; side < 2; ++side) {
        int a = -1, b = -1;
        buffers[side]->ScreenRangeToTextRange(firstRow, lastRow, a, b, false);
        if (a >= 0) {
            has[side] = true;
            parts[side] = FormatInt(static_cast<unsigned>(a + 1));
            if (b != a && b >= 0)
                parts[side] += L"," + FormatInt(static_cast<unsigned>(b + 1));
            continue;
        }
        // A side without text in the block is given the number of its last text line above it.
        // When there is none, beforeLast stays -1 and the number is 0, as in "0a1,3" for three
        // lines added at the top.
        int before = -1, beforeLast = -1;
        if (firstRow > 0)
            buffers[side]->FindTextLinesInScreenRange(0, firstRow - 1, before, beforeLast, false);
        parts[side] = FormatInt(static_cast<unsigned>(beforeLast >= 0 ? beforeLast + 1 : 0));
    }
    const wchar_t* letter = has[0] && has[1] ? L"c" : !has[1] ? L"d" : L"a";
    name = parts[0] + letter + parts[1];
}

void CCodeMergeDoc::SectionCaption(const CObjectPair* pair, CString& text)
{
    if (!pair)
        return;
    // The cast gives null both for a side without an object and for one that is not a code domain,
    // so both count as absent. If neither side qualifies, the text stays as the caller passed it.
    const CCodeDomain* domains[2] = {dynamic_cast<const CCodeDomain*>(pair->GetObject(0)),
                              dynamic_cast<const CCodeDomain*>(pair->GetObject(1))};
    CString scopes[2], names[2];
    for (int side = 0; side < 2; ++side)
        if (domains[side])
            domains[side]->GetScopeAndName(scopes[side], names[side], true, false);
    // The global scope's name is left out of the caption only; the comparison of the two sides
    // below uses the full scopes.
    auto shown = [](const CString& scope) { return scope == GLOBAL_SCOPE_NAME ? CString() : scope; };
    if (!domains[0] && !domains[1])
        return;
    if (!domains[0]) {
        text = L"[Right] " + shown(scopes[1]) + names[1];
    } else if (!domains[1]) {
        text = L"[Left] " + shown(scopes[0]) + names[0];
    } else if (scopes[0] == scopes[1] && names[0] == names[1]) {
        text = L"[Left&Right] " + shown(scopes[0]) + names[0];
    } else {
        text = L"[Left] " + shown(scopes[0]) + names[0] + L"<->" + L"[Right] " + shown(scopes[1]) + names[1];
    }
}

bool CCodeMergeDoc::IsRowDiffmarked(int row)
{
    return IsRowInDiffmarkedPair(row) || IsRowInDiffmarkedBlock(row);
}

bool CCodeMergeDoc::IsRowInDiffmarkedPair(int row) const
{
    const CObjectPair* pair = GetPairAtRow(row, true);
    return pair && pair->GetDiffmarkId(-1, true) >= 0;
}

bool CCodeMergeDoc::IsRowInDiffmarkedBlock(int row)
{
    int p = -1, k = -1;
    return FindBlockAtRow(row, p, k) && GetBlockDiffmarkId(p, k, false) >= 0;
}

// TakeSectionDiffmarks calls this after clearing the marks, so that the rows are drawn again
// without them.
void CCodeMergeDoc::InvalidatePairRows(const CObjectPair* pair)
{
    if (pair)
        InvalidateLinesInViews(pair->GetFirstRow(true), pair->GetLastRow(true));
}

// Does nothing for a row outside every block; otherwise the whole block is redrawn, not just the
// given row.
void CCodeMergeDoc::InvalidateBlockAtRow(int row)
{
    int p = -1, k = -1, first = 0, last = 0;
    if (FindBlockAtRow(row, p, k) && GetBlockRowRange(p, k, first, last))
        InvalidateLinesInViews(first, last);
}
