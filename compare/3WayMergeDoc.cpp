#include "compare/3WayMergeDoc.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "compare/CompareSettings.h"
#include "diff/CompareTime.h"
#include "diff/ObjectMatchEngine.h"
#include "parse/LanguageRecord.h"
#include "platform/base/CodePage.h"
#include "platform/base/UiHooks.h"
#include "settings/AppServices.h"
#include "text/code/BackgroundParse.h"

namespace {

const wchar_t* const kSideNames[3] = {L"their", L"base", L"local"};

// The buffers ask their pairs which line sits on a row through the installed mapper.
void EnsureRowMapper()
{
    static CPairRowMapper mapper;
    if (!GetPairRowMapper())
        SetPairRowMapper(&mapper);
}

// The lines of the three sides belong to the three-way pairs, which claim them once the
// run is done; a source pair claiming them first would only be overwritten, and would
// walk them all again to give them back when it goes.
void LeaveLinesUnclaimed(CObjectPair* root)
{
    std::vector<CObjectPair*> pending{root};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        pair->SetClaimsLines(false);
        for (int child = 0; child < pair->GetChildCount(false); ++child)
            pending.push_back(pair->GetChildPair(child, false));
    }
}

// Whether the merged text, to be written in the ANSI code page, needs a wider encoding:
// it holds a character beyond ASCII that either came from a side read in a Unicode
// encoding (its bytes were not the code page's) or that the code page cannot hold.
// Characters of sides read in the code page itself are written back as they were read.
bool NeedsWiderThanAnsi(const CBaseTextBuffer& merged, bool unicodeSideRead)
{
    const bool ansiIsUtf8 = GetACP() == CP_UTF8;
    for (int line = 0; line < merged.GetTextLineCount(); ++line) {
        const LPCWSTR text = merged.GetLineText(line);
        const int length = merged.GetLineLength(line);
        // All the characters at once, which the compiler can do many at a time.
        std::uint32_t any = 0;
        for (int i = 0; i < length; ++i)
            any |= static_cast<std::uint32_t>(text[i]);
        if (any <= 0x7F)
            continue;
        if (unicodeSideRead)
            return true;
        BOOL usedDefault = FALSE;
        if (!ansiIsUtf8 && WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, &usedDefault) >= 0 &&
            usedDefault)
            return true;
    }
    return false;
}

} // namespace

C3WayMergeDoc::C3WayMergeDoc()
{
    EnsureRowMapper();
    SharedCompareOptions();
    for (int side = 0; side < 4; ++side) {
        auto buffer = std::make_unique<C3WayTextBuffer>(this);
        m_pSides[side] = buffer.get();
        buffer->SetSideIndex(side);
        buffer->SetSide(side);
        m_buffers.push_back(std::move(buffer));
    }
    for (int side = 0; side < 3; ++side)
        m_pSources[side] = std::make_unique<CTextBufferLineSource>(*m_pSides[side], true);
    m_pMergedSource = std::make_unique<CMergedLineSource>(*m_pSides[SIDE_MERGED]);
    m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    ResetNavigationState();
}

C3WayMergeDoc::~C3WayMergeDoc()
{
    // The buffers go with the document: their lines go first, so that the pairs have no
    // line left to hand back when they go.
    for (C3WayTextBuffer* buffer : m_pSides)
        buffer->FreeAll(true);
    ClearCompareResult();
    if (m_pFrame)
        m_pFrame->DetachFunctionView(this);
}

C3WayTextBuffer* C3WayMergeDoc::GetSideBuffer(int side) const
{
    return side >= 0 && side < 4 ? m_pSides[side] : nullptr;
}

CString& C3WayMergeDoc::GetPath(int side)
{
    return m_paths[std::clamp(side, 0, 3)];
}

const CString& C3WayMergeDoc::GetPath(int side) const
{
    return m_paths[std::clamp(side, 0, 3)];
}

CString C3WayMergeDoc::GetMergeTarget() const
{
    return m_paths[SIDE_MERGED].IsEmpty() ? m_paths[SIDE_MINE] : m_paths[SIDE_MERGED];
}

ILineSource* C3WayMergeDoc::GetLineSource(int side) const
{
    if (side == SIDE_MERGED)
        return m_pMergedSource.get();
    return side >= 0 && side < 3 ? m_pSources[side].get() : nullptr;
}

// --- Opening and comparing ------------------------------------------------------------

bool C3WayMergeDoc::OpenDocs(LPCWSTR theirPath, LPCWSTR basePath, LPCWSTR minePath,
                             const TLanguageRecord* language, bool setPaths)
{
    if (setPaths) {
        m_paths[SIDE_THEIR] = theirPath ? theirPath : L"";
        m_paths[SIDE_BASE] = basePath ? basePath : L"";
        m_paths[SIDE_MINE] = minePath ? minePath : L"";
    }
    // Kept also on a reopen: the engines of the compare take their language from it.
    m_pLanguage = language;
    for (int side = 0; side < 4; ++side)
        if (m_pViews[side])
            m_pViews[side]->DetachBuffer();
    // The tree refers to the buffers' code objects and lines: it goes first.
    ClearCompareResult();
    for (C3WayTextBuffer* buffer : m_pSides) {
        buffer->FreeAll(true);
        buffer->DeleteCodeRoot();
        buffer->SetModified(false);
    }
    m_bMergedSaved = false;
    m_nConflictsAtSave = 0;

    if (language) {
        m_bCodeOriented = true;
        m_nCompareMode = COMPARE_MODE_WHOLE_FILE_CODE;
    } else {
        m_bCodeOriented = false;
        m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    }

    if (!LoadFiles()) {
        for (C3WayTextBuffer* buffer : m_pSides)
            buffer->FreeAll(true);
        return false;
    }
    ParseThreeSides(m_bCodeOriented ? language : nullptr);
    Rescan();
    if (IMergeView* merged = GetMergedView())
        merged->Activate();
    return true;
}

bool C3WayMergeDoc::ConfirmDiscardMerged()
{
    C3WayTextBuffer* merged = GetMergedBuffer();
    if (!merged->IsModified())
        return true;
    CString text;
    text.Format(L"Do you want to save the merged result to the following file?\n%s",
                static_cast<LPCWSTR>(GetMergeTarget()));
    switch (dyvex::AppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveMerged(GetMergeTarget());
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool C3WayMergeDoc::SwitchCodeOriented()
{
    const TLanguageRecord* language = nullptr;
    if (!m_bCodeOriented) {
        SaveCompareMode();
        m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    } else {
        m_nCompareMode = GetSavedCompareMode();
        language = m_pLanguage;
        // The three files must share a language: their and base first, then mine.
        if (!language && m_pFrame) {
            const TLanguageRecord* common = nullptr;
            const TLanguageRecord* withMine = nullptr;
            if (m_pFrame->GetCommonFileType(m_paths[SIDE_THEIR], m_paths[SIDE_BASE], common) &&
                m_pFrame->GetCommonFileType(m_paths[SIDE_BASE], m_paths[SIDE_MINE], withMine) && common == withMine)
                language = common;
        }
    }
    // Every pane is read again from disk: the merged edits are not given up unasked.
    if (!ConfirmDiscardMerged())
        return false;
    const CString their = m_paths[SIDE_THEIR], base = m_paths[SIDE_BASE], mine = m_paths[SIDE_MINE];
    return OpenDocs(their, base, mine, language, false);
}

bool C3WayMergeDoc::LoadFiles()
{
    // With every path given the three files are read at once, each on a worker of its
    // own (the views are detached: nothing but the buffer hears of its load). What the
    // loaders ask reaches this thread while it waits; the sides are then taken in order.
    bool loaded[3] = {false, false, false};
    const bool allNamed = !m_paths[SIDE_THEIR].IsEmpty() && !m_paths[SIDE_BASE].IsEmpty() &&
                          !m_paths[SIDE_MINE].IsEmpty();
    if (allNamed) {
        std::vector<std::function<void()>> loads;
        for (int side = 0; side < 3; ++side)
            loads.emplace_back([this, side, &loaded] {
                loaded[side] = m_pSides[side]->LoadFromFile(m_paths[side], kLineEndAuto);
            });
        // A loader tells the document's views of its new text; the views belong to this
        // thread, so they hear of each side read once all have been.
        m_nModifiedDuringLoad = -1;
        m_bLoadingSides = true;
        RunTasksInBackground(loads);
        m_bLoadingSides = false;
        if (const int modified = m_nModifiedDuringLoad.exchange(-1); modified >= 0)
            SetModifiedFlag(modified != 0);
        for (int side = 0; side < 3; ++side)
            if (loaded[side])
                UpdateBufferViews(nullptr, nullptr, kUpdateAll, CPoint(0, 0), -1);
    }
    for (int side = 0; side < 3; ++side) {
        m_bRead[side] = false;
        C3WayTextBuffer* buffer = m_pSides[side];
        CString text;
        if (m_paths[side].IsEmpty()) {
            text.Format(L"Cannot read the %s file, please input the correct path.", kSideNames[side]);
            dyvex::AppMessageBox(text, MB_OK);
            return false;
        }
        if (allNamed ? loaded[side] : buffer->LoadFromFile(m_paths[side], kLineEndAuto)) {
            m_bRead[side] = true;
            continue;
        }
        text.Format(L"Cannot read the %s file, do you want to continue?", kSideNames[side]);
        if (dyvex::AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        // A side the loader gave up on half way must not be merged: it goes on as an
        // empty file reads, without a line.
        buffer->FreeAll(true);
        buffer->SetEncoding(kEncodingEmpty);
    }
    // The user agreed to go on without the unreadable sides; with none read at all there
    // is nothing to merge.
    return m_bRead[SIDE_THEIR] || m_bRead[SIDE_BASE] || m_bRead[SIDE_MINE];
}

void C3WayMergeDoc::ParseThreeSides(const TLanguageRecord* language)
{
    for (int side = 0; side < 3; ++side)
        m_pSides[side]->SetLanguageRecord(language);
    // Each worker touches only its own buffer; the wait answers nothing but what the
    // workers send, so no command can reach the document or close it meanwhile.
    ParseBuffersInBackground({m_pSides[SIDE_THEIR], m_pSides[SIDE_BASE], m_pSides[SIDE_MINE]});
}

void C3WayMergeDoc::TakeMergedFormat()
{
    const int source = m_bRead[SIDE_MINE] ? SIDE_MINE : m_bRead[SIDE_BASE] ? SIDE_BASE : SIDE_THEIR;
    C3WayTextBuffer* merged = GetMergedBuffer();
    merged->SetLineEndStyle(m_pSides[source]->GetLineEndStyle());
    TEncodingType encoding = m_pSides[source]->GetEncoding();
    if (encoding == kEncodingEmpty || encoding == kEncodingBinary || encoding < 0)
        encoding = kEncodingUtf8NoBom;
    merged->SetEncoding(encoding);
}

void C3WayMergeDoc::Rescan()
{
    CWaitCursor wait;
    BuildCompareTree();
    RunRootCompare();
    if (m_pFrame) {
        m_pFrame->ResetPanes(false);
        if (IOverviewBar* bar = m_pFrame->GetOverviewBar())
            bar->ClearMarks();
        m_pFrame->ClearPairItemMaps();
    }
    for (int side = 0; side < 4; ++side) {
        m_pSides[side]->ClearScreenLines();
        if (m_pViews[side])
            m_pViews[side]->DetachBuffer();
    }
    m_diffPairs.clear();
    int rows = 0;
    if (m_pRoot)
        rows = m_pRoot->LayoutRows(*this, 0, true);
    if (rows > 0) {
        for (int side = 0; side < 4; ++side)
            if (m_pViews[side])
                m_pViews[side]->AttachBuffer(m_pSides[side]);
        InvalidateVisibleLinesInViews();
        if (m_pFrame && m_bCodeOriented)
            m_pFrame->ActivateDocument(this);
        FillOverviewBar();
    }
    SetCurrentBlock(-1, -1, false, true);
}

void C3WayMergeDoc::FillOverviewBar()
{
    IOverviewBar* bar = m_pFrame ? m_pFrame->GetOverviewBar() : nullptr;
    if (!bar)
        return;
    bar->ClearMarks();
    for (const CObjectPair* pair : m_diffPairs) {
        for (int block = 0; block < pair->GetBlockCount(); ++block) {
            std::vector<TMergeBlock> spans;
            pair->CollectBlockRowSpans(block, spans);
            for (const TMergeBlock& span : spans)
                bar->AddMark(MakeChangeMark(span, true));
        }
    }
    const int visible = m_pViews[SIDE_THEIR] ? m_pViews[SIDE_THEIR]->GetVisibleLineCount() : 0;
    bar->SetVisibleLines(0, visible - 1);
    bar->SetCurrentLine(0);
    InvalidateVisibleLinesInViews();
    bar->Refresh();
}

void C3WayMergeDoc::BuildCompareTree()
{
    // Nothing may keep naming a pair of the tree that goes now.
    for (C3WayTextBuffer* buffer : m_pSides)
        buffer->ClearScreenLines();
    m_diffPairs.clear();
    m_nCurrentPair = m_nCurrentBlock = -1;
    m_pRoot.reset();
    LoadCompareOptions(SharedCompareOptions());
    TCompareOptions& options = SharedCompareOptions();
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    auto compare = [&](std::unique_ptr<CObjectPair>& pair, int left, int right) {
        pair = std::make_unique<CObjectPair>(language, options.GeneralEnableInLineComparison, nullptr, 0, true, true,
                                             options);
        pair->SetObjectsAndSources(m_pSides[left]->GetRootObject(), GetLineSource(left),
                                   m_pSides[right]->GetRootObject(), GetLineSource(right));
        pair->SetFirstRow(0, false);
        CObjectMatchEngine engine(language, GetLineSource(left), GetLineSource(right), pair.get(), 0, true, options);
        engine.Run(false);
        LeaveLinesUnclaimed(pair.get());
    };
    // The combination below reads the source pairs while it builds: they are made anew
    // only once the old root that refers to them is gone.
    compare(m_pTheirBase, SIDE_THEIR, SIDE_BASE);
    compare(m_pBaseMine, SIDE_BASE, SIDE_MINE);
    m_pRoot = std::make_unique<C3WayObjectPair>(nullptr, options);
    m_pRoot->SetSideBuffers(GetLineSource(SIDE_THEIR), GetLineSource(SIDE_BASE), GetLineSource(SIDE_MINE),
                            m_pMergedSource.get());
    m_pRoot->SetSourcePairs(m_pTheirBase.get(), m_pBaseMine.get());
}

void C3WayMergeDoc::RunRootCompare()
{
    if (!m_pRoot)
        return;
    // The run appends the merged lines to an empty merged buffer.
    C3WayTextBuffer* merged = GetMergedBuffer();
    merged->FreeAll(true);
    merged->DeleteCodeRoot();
    TakeMergedFormat();
    CCompareTimeScope time;
    m_pRoot->SetInLineCompare(CompareOption(&CAppSettings::GeneralEnableInLineComparison, 1) != 0);
    m_pRoot->Run(m_bCodeOriented);
    merged->SetModified(false);
}

void C3WayMergeDoc::ClearCompareResult()
{
    // Every screen line names a pair of the tree that goes now.
    for (C3WayTextBuffer* buffer : m_pSides)
        buffer->ClearScreenLines();
    m_pRoot.reset();
    m_pTheirBase.reset();
    m_pBaseMine.reset();
    m_diffPairs.clear();
    m_nChangeCount = -1;
    m_changeSpans.clear();
    ResetNavigationState();
    m_nCurrentPair = m_nCurrentBlock = -1;
    GetMergedBuffer()->DeleteCodeRoot();
}

CObjectPair* C3WayMergeDoc::GetPairByPath(const std::vector<int>& path, bool displayOrder) const
{
    // The path starts with the root's own index, as the buffers build it.
    CObjectPair* pair = path.empty() || path[0] != 0 ? nullptr : m_pRoot.get();
    for (size_t at = 1; pair && at < path.size(); ++at)
        pair = pair->GetChildPair(path[at], displayOrder);
    return pair;
}

bool C3WayMergeDoc::GetLineStartState(const CBaseTextBufferEx*, int, int&) const
{
    // The parse cookies belong to the views; without one the state is not known.
    return false;
}

void C3WayMergeDoc::SetModifiedFlag(bool modified)
{
    if (m_bLoadingSides) {
        m_nModifiedDuringLoad = modified ? 1 : 0;
        return;
    }
    CBaseMergeDoc::SetModifiedFlag(modified);
}

void C3WayMergeDoc::UpdateBufferViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags,
                                      CPoint point, int line)
{
    if (m_bLoadingSides)
        return;
    for (int side = 0; side < 4; ++side) {
        ITextBufferView* view = m_pViews[side] ? m_pViews[side]->GetBufferView() : nullptr;
        if (!view)
            continue;
        if (!source)
            view->OnBufferChanged(nullptr, nullptr, flags, point, line);
        else if (view == source)
            view->OnBufferChanged(source, context, flags, point, line);
        else
            view->OnBufferChanged(source, nullptr, flags, point, line);
    }
}

// --- Saving ------------------------------------------------------------------------------

bool C3WayMergeDoc::SaveMerged(LPCWSTR path)
{
    // A conflict's rows have no merged line: saved now, both sides' text of it would be
    // missing from the file, and a merge tool waiting on the save would take it as done.
    if (const int open = CountConflictBlocks(); open > 0) {
        CString text;
        text.Format(L"The merged result still has %d unresolved conflict(s). Their lines are left out of the "
                    L"saved file.\nSave it anyway?",
                    open);
        if (dyvex::AppMessageBox(text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    CWaitCursor wait;
    C3WayTextBuffer* merged = GetMergedBuffer();
    // Text the chosen code page cannot hold is never written as it.
    const TEncodingType encoding = merged->GetEncoding();
    bool unicodeSideRead = false;
    for (int side = 0; side < 3; ++side) {
        const TEncodingType read = m_pSides[side]->GetEncoding();
        unicodeSideRead |= m_bRead[side] && read >= kEncodingUtf8 && read <= kEncodingUtf16BE;
    }
    if (encoding == kEncodingAnsi && NeedsWiderThanAnsi(*merged, unicodeSideRead))
        merged->SetEncoding(kEncodingUtf8NoBom);
    if (!merged->SaveToFile(path, merged->GetLineEndStyle(), true)) {
        merged->SetEncoding(encoding);
        return false;
    }
    m_bMergedSaved = true;
    m_nConflictsAtSave = CountConflictBlocks();
    if (IMergeView* view = GetMergedView())
        view->InvalidateVisibleLines();
    return true;
}

BOOL C3WayMergeDoc::SaveModified()
{
    if (!GetMergedBuffer()->IsModified()) {
        SetModifiedFlag(false);
        return TRUE;
    }
    CString text;
    text.Format(L"Do you want to save the merged result to the following file?\n%s",
                static_cast<LPCWSTR>(GetMergeTarget()));
    switch (dyvex::AppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        // A failed save keeps the window and its merged text.
        if (!SaveMerged(GetMergeTarget()))
            return FALSE;
        SetModifiedFlag(false);
        return TRUE;
    case IDNO:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL C3WayMergeDoc::OnNewDocument()
{
    if (!CBaseMergeDoc::OnNewDocument())
        return FALSE;
    SetTitle(L"Merge View");
    return TRUE;
}

// --- Navigation ----------------------------------------------------------------------------

bool C3WayMergeDoc::IsConflictBlock(int pairIndex, int blockIndex) const
{
    const CObjectPair* pair = GetDiffPair(pairIndex);
    if (!pair || blockIndex < 0 || blockIndex >= pair->GetBlockCount())
        return false;
    return !pair->IsBlockResolved(blockIndex);
}

int C3WayMergeDoc::CountConflictBlocks() const
{
    int count = 0;
    for (int p = 0; p < GetDiffPairCount(); ++p)
        for (int k = 0; k < GetDiffPair(p)->GetBlockCount(); ++k)
            if (IsConflictBlock(p, k))
                ++count;
    return count;
}

bool C3WayMergeDoc::FindConflictForward(int pairIndex, int blockIndex, bool includeFirst, int& foundPair,
                                        int& foundBlock) const
{
    int p = pairIndex, k = blockIndex;
    if (includeFirst && IsConflictBlock(p, k)) {
        foundPair = p;
        foundBlock = k;
        return true;
    }
    while (StepForward(p, k)) {
        if (IsConflictBlock(p, k)) {
            foundPair = p;
            foundBlock = k;
            return true;
        }
    }
    return false;
}

bool C3WayMergeDoc::FindConflictBackward(int pairIndex, int blockIndex, int& foundPair, int& foundBlock) const
{
    int p = pairIndex, k = blockIndex;
    while (StepBack(p, k)) {
        if (IsConflictBlock(p, k)) {
            foundPair = p;
            foundBlock = k;
            return true;
        }
    }
    return false;
}

void C3WayMergeDoc::BlockAtCaretForBackwardScan(int& pairIndex, int& blockIndex)
{
    FindBlockAtRow(GetNavigationCaret().y, pairIndex, blockIndex);
    if (pairIndex < 0 || blockIndex < 0) {
        // Below every block: the scan starts one past the last block.
        pairIndex = GetDiffPairCount();
        blockIndex = 0;
    }
}

bool C3WayMergeDoc::FindNextConflictFromCaret(int& foundPair, int& foundBlock)
{
    int p = -1, k = -1;
    const bool inside = FindBlockAtRow(GetNavigationCaret().y, p, k);
    // Outside a block, the block after the caret is the first candidate.
    return p >= 0 && k >= 0 && FindConflictForward(p, k, !inside, foundPair, foundBlock);
}

bool C3WayMergeDoc::FindPrevConflictFromCaret(int& foundPair, int& foundBlock)
{
    int p = -1, k = -1;
    BlockAtCaretForBackwardScan(p, k);
    return FindConflictBackward(p, k, foundPair, foundBlock);
}

void C3WayMergeDoc::GoToConflict(bool previous)
{
    if (m_diffPairs.empty()) {
        ResetNavigationState(previous, !previous, true);
        return;
    }
    int foundPair = -1, foundBlock = -1;
    if (previous ? FindPrevConflictFromCaret(foundPair, foundBlock) : FindNextConflictFromCaret(foundPair, foundBlock)) {
        SetCurrentBlock(foundPair, foundBlock, true, true);
        return;
    }
    // The state speaks of diff blocks; the reminder is due whether or not a block
    // without a conflict lies that way.
    UpdateNavigationState(true, true, GetNavigationCaret(), false, false, true);
    ShowNavigationPrompt(previous, true);
}

void C3WayMergeDoc::GoToNextConflict()
{
    GoToConflict(false);
}

void C3WayMergeDoc::GoToPrevConflict()
{
    GoToConflict(true);
}

bool C3WayMergeDoc::HasNextConflict()
{
    int foundPair = -1, foundBlock = -1;
    return CanGoNext() && FindNextConflictFromCaret(foundPair, foundBlock);
}

bool C3WayMergeDoc::HasPrevConflict()
{
    int foundPair = -1, foundBlock = -1;
    return CanGoPrevious() && FindPrevConflictFromCaret(foundPair, foundBlock);
}

void C3WayMergeDoc::GoToNextDiff()
{
    if (m_diffPairs.empty()) {
        ResetNavigationState(false, true, false);
        return;
    }
    const CPoint caret = GetNavigationCaret();
    int p = -1, k = -1;
    const bool inside = FindBlockAtRow(caret.y, p, k);
    if (inside ? !StepForward(p, k) : (p < 0 || k < 0)) {
        UpdateNavigationState(true, true, caret, false, true, false);
        return;
    }
    SetCurrentBlock(p, k, true, true);
}

void C3WayMergeDoc::GoToPrevDiff()
{
    if (m_diffPairs.empty()) {
        ResetNavigationState(true, false, false);
        return;
    }
    const CPoint caret = GetNavigationCaret();
    int p = -1, k = -1;
    BlockAtCaretForBackwardScan(p, k);
    if (!StepBack(p, k)) {
        UpdateNavigationState(true, true, caret, true, false, false);
        return;
    }
    SetCurrentBlock(p, k, true, true);
}
