/*
 * Loads two files into a pair of text buffers, compares them as a tree of object pairs and serves
 * the views that show the result. OpenDocs drives the main path: it drops the old tree, reads and
 * parses both sides, then calls Rescan, which compares, lays the rows out and attaches the views
 * again. Tree, diffmarks, rows and wrap table all refer to the buffers, so they are cleared before
 * the buffers change. Relayout is where rows enter or leave the layout, and the navigation at the
 * end walks the list of changed pairs from the caret's row.
 */
#include "compare/CodeMergeDoc.h"

#include <algorithm>
#include <optional>

#include "compare/CompareSettings.h"
#include "compare/SameNameSectionMatcher.h"
#include "diff/CompareTime.h"
#include "diff/ObjectMatchEngine.h"
#include "parse/LanguageRecord.h"
#include "platform/base/File.h"
#include "platform/base/UiHooks.h"
#include "settings/AppServices.h"
#include "settings/GeneralHelpers.h"
#include "text/code/BackgroundParse.h"

namespace {

// Both flags are shared by every document of the process, not kept per compare; the static
// accessors below are the way to them from outside.
bool g_bSameChangesMode = false;
bool g_bAutoMergeStep = false;

// The buffers ask their pairs which line sits on a row through the installed mapper;
// the compare documents install the engine's once.
void EnsurePairRowMapper()
{
    // A function-local static lives until the process ends, so the raw pointer handed out below
    // outlasts every document. A mapper that is already installed is kept.
    static CPairRowMapper mapper;
    if (!GetPairRowMapper())
        SetPairRowMapper(&mapper);
}

// Diffmark ids live on the pairs and blocks of the tree; a map emptied without them
// would leave ids that name no diffmark.
void ClearTreeDiffmarkIds(CObjectPair* root)
{
    if (!root)
        return;
    // An explicit stack takes the place of recursion, so a deeply nested tree costs heap and not
    // call stack. The order of the visits does not matter, as each pair is reset on its own.
    std::vector<CObjectPair*> pending{root};
    while (!pending.empty()) {
        CObjectPair* pair = pending.back();
        pending.pop_back();
        pair->SetDiffmarkId(-1);
        // The pair's own id marks a section diffmark; its blocks carry their ids separately and
        // need their own reset.
        for (int block = 0; block < pair->GetBlockCount(); ++block)
            pair->ClearDiffmark(block);
        for (int i = 0; i < pair->GetChildCount(false); ++i)
            pending.push_back(pair->GetChildPair(i, false));
    }
}

} // namespace

bool CCodeMergeDoc::IsSameChangesMode() { return g_bSameChangesMode; }
void CCodeMergeDoc::SetSameChangesMode(bool on) { g_bSameChangesMode = on; }
bool CCodeMergeDoc::IsAutoMergeStep() { return g_bAutoMergeStep; }
void CCodeMergeDoc::SetAutoMergeStep(bool on) { g_bAutoMergeStep = on; }

// Builds both buffers and the line sources that read them. The buffers belong to m_buffers, and
// m_pLeft and m_pRight are plain pointers into it, so whatever reorders one has to reorder the
// other, as SwapSides does.
CCodeMergeDoc::CCodeMergeDoc()
{
    EnsurePairRowMapper();
    SharedCompareOptions();
    auto left = std::make_unique<CCodeTextBuffer>(this);
    auto right = std::make_unique<CCodeTextBuffer>(this);
    m_pLeft = left.get();
    m_pRight = right.get();
    m_pLeft->SetSideIndex(0);
    m_pRight->SetSideIndex(1);
    m_buffers.push_back(std::move(left));
    m_buffers.push_back(std::move(right));
    // Each source is bound to its buffer object by reference, not to a side: it follows the buffer
    // when the sides are swapped.
    m_pSources[0] = std::make_unique<CTextBufferLineSource>(*m_pLeft);
    m_pSources[1] = std::make_unique<CTextBufferLineSource>(*m_pRight);
    ResetNavigationState();
    m_bWordWrap = CompareOption(&CAppSettings::GeneralWordWrapFlag, 0) != 0;
}

// The tree and everything made from it go here, while the base class still holds the buffers they
// refer to; base members are destroyed only after this body.
CCodeMergeDoc::~CCodeMergeDoc()
{
    ClearCompareResult();
    FreeWrapTable();
    if (m_pFrame)
        m_pFrame->DetachFunctionView(this);
    m_pRootPair.reset();
}

// --- Opening and comparing ------------------------------------------------------------

bool CCodeMergeDoc::OpenDocs(LPCWSTR leftPath, LPCWSTR rightPath, const TLanguageRecord* language, bool setNames)
{
    // The names may be the document's own (a re-open), which the steps below keep.
    const CString left = leftPath ? leftPath : L"";
    const CString right = rightPath ? rightPath : L"";
    // A re-open with setNames false keeps the stored names, existence flags and time texts.
    if (setNames) {
        SetSideFileName(true, left);
        SetSideFileName(false, right);
        m_pLanguage = language;
    }
    // The views let go before the buffers are emptied. Rescan attaches them again, so after a
    // failed load they stay detached.
    for (IMergeView* view : {m_pViews[0], m_pViews[1]})
        if (view)
            view->DetachBuffer();
    // The tree refers to the buffers' code objects and lines: it goes first.
    ClearCompareResult();
    for (CCodeTextBuffer* buffer : {m_pLeft, m_pRight}) {
        buffer->FreeAll(true);
        buffer->DeleteCodeRoot();
    }
    m_pLeft->SetSideIndex(0);
    m_pRight->SetSideIndex(1);
    FreeWrapTable();
    ClearAlignAnchors();

    // The language given decides between code and text compare, whatever m_bCodeOriented said
    // before the call.
    if (language) {
        m_bCodeOriented = true;
        // Only the text mode has to be replaced here: a same-name mode already works on code and
        // is kept.
        if (m_nCompareMode == COMPARE_MODE_WHOLE_FILE_TEXT)
            m_nCompareMode = COMPARE_MODE_WHOLE_FILE_CODE;
        SaveCompareMode();
    } else {
        m_bCodeOriented = false;
        // The text mode is not saved, so the code mode saved earlier is still there when
        // SwitchCodeOriented returns to code.
        m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    }
    m_pLanguage = language;

    // The trees hash their lines as the compare will, from the options of now.
    LoadCompareOptions(SharedCompareOptions());
    // On failure both buffers are emptied again, because one side may have loaded before the user
    // declined to go on.
    if (!LoadFiles(left, right)) {
        for (CCodeTextBuffer* buffer : {m_pLeft, m_pRight})
            buffer->FreeAll(true);
        return false;
    }
    ParseBothSides(m_bCodeOriented ? language : nullptr);
    Rescan();
    if (m_pViews[0])
        m_pViews[0]->Activate();
    return true;
}

bool CCodeMergeDoc::ConfirmDiscardEdits()
{
    const bool left = m_pLeft->IsModified();
    const bool right = m_pRight->IsModified();
    // The text stays null when neither side has edits; the test at the end then answers true
    // without showing a box.
    LPCWSTR text = nullptr;
    if (left && right)
        text = L"Warning: Both unsaved contents will be lost.\nDo you want to continue?";
    else if (left)
        text = L"Warning: Left unsaved content will be lost.\nDo you want to continue?";
    else if (right)
        text = L"Warning: Right unsaved content will be lost.\nDo you want to continue?";
    return !text || dyvex::AppMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Expects the caller to have flipped m_bCodeOriented already: the flag is read as the wanted
// state, and a refusal flips it back.
bool CCodeMergeDoc::SwitchCodeOriented()
{
    // Both files are read again from disk: unsaved edits would be lost without a word.
    // Refused, the compare stays as it is, the flag the frame changed included.
    if (!ConfirmDiscardEdits()) {
        m_bCodeOriented = !m_bCodeOriented;
        return false;
    }
    const TLanguageRecord* language = nullptr;
    if (m_bCodeOriented) {
        // Brings back the code mode saved when the document last left it, for example one of the
        // same-name modes.
        m_nCompareMode = m_nSavedCompareMode;
        language = m_pLanguage;
        // After a spell as text m_pLanguage is null, since OpenDocs stores the language it is
        // given. The frame is then asked for a type that fits both files; if none is found,
        // OpenDocs falls back to text.
        if (!language && m_pFrame)
            m_pFrame->GetCommonFileType(m_strLeftFile, m_strRightFile, language);
    } else {
        SaveCompareMode();
        m_nCompareMode = COMPARE_MODE_WHOLE_FILE_TEXT;
    }
    const CString left = m_strLeftFile, right = m_strRightFile;
    return OpenDocs(left, right, language, false);
}

// Succeeds when at least one side was read and at least one buffer has a line. With an unreadable
// left file, the answer Yes and a right file of 10 lines, leftLoaded is false and rightLoaded
// true, so the compare goes on against an empty left side.
bool CCodeMergeDoc::LoadFiles(LPCWSTR leftPath, LPCWSTR rightPath)
{
    bool leftLoaded = false, rightLoaded = false;
    // The right file is read on a worker while the left one is read here; it is shown
    // only after the left one, so the questions come in the order of a load one by one.
    std::optional<CBackgroundFileLoad> rightLoad;
    // The worker is started only when there are two files to read; a single file is loaded
    // directly below.
    if (leftPath && *leftPath && rightPath && *rightPath)
        rightLoad.emplace(*m_pRight, rightPath, kLineEndAuto);
    if (leftPath && *leftPath) {
        leftLoaded = m_pLeft->LoadFromFile(leftPath, kLineEndAuto);
        if (!leftLoaded) {
            if (dyvex::AppMessageBox(L"Cannot read the left file, do you want to continue?", MB_YESNO | MB_ICONQUESTION) !=
                IDYES)
                return false;
        }
    }
    if (rightPath && *rightPath) {
        rightLoaded = rightLoad ? rightLoad->Finish() : m_pRight->LoadFromFile(rightPath, kLineEndAuto);
        if (!rightLoaded) {
            // With nothing from the left either, there would be nothing to compare, so the second
            // question is left out.
            if (!leftLoaded)
                return false;
            if (dyvex::AppMessageBox(L"Cannot read the right file, do you want to continue?",
                                     MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
    }
    if (!leftLoaded && !rightLoaded)
        return false;
    // One empty file is a valid compare, since every line of the other side then counts as
    // isolated; only two empty ones are turned down.
    if (m_pLeft->GetTextLineCount(true) > 0 || m_pRight->GetTextLineCount(true) > 0)
        return true;
    dyvex::AppMessageBox(L"Cannot load empty file!", MB_OK);
    return false;
}

// Both buffers get the language before the workers start, as the parse depends on it. Null stands
// for a plain text compare.
void CCodeMergeDoc::ParseBothSides(const TLanguageRecord* language)
{
    m_pLeft->SetLanguageRecord(language);
    m_pRight->SetLanguageRecord(language);
    // Each worker touches only its own buffer; the wait handles nothing but what is sent
    // to this thread, so no command can reach the document or close it meanwhile.
    ParseBuffersInBackground({m_pLeft, m_pRight});
}

// Rebuilds everything that is shown. The compare itself runs only when no tree exists: with a tree
// in place, as after a change of the section filter, its pairs are just laid out again. For a
// fresh compare of the same buffers, ClearCompareResult has to come first.
void CCodeMergeDoc::Rescan()
{
    CWaitCursor wait;
    ResetCompareState();
    if (m_pFrame) {
        m_pFrame->ResetPanes(false);
        if (IOverviewBar* bar = m_pFrame->GetOverviewBar())
            bar->ClearMarks();
        m_pFrame->ClearPairItemMaps();
    }
    // The layout below starts at row 0, so the rows of the last one must be gone from both places
    // that can hold them, the buffers' screen lines and m_laidOutRows.
    for (CCodeTextBuffer* buffer : {m_pLeft, m_pRight}) {
        buffer->ClearUndo();
        buffer->ClearScreenLines();
    }
    m_laidOutRows.Clear();
    for (IMergeView* view : {m_pViews[0], m_pViews[1]})
        if (view)
            view->DetachBuffer();
    FreeWrapTable();

    if (!HasCompareTree()) {
        LoadCompareOptions(SharedCompareOptions());
        // RunCompare creates the root pair and matches sections below it; RunRootPairCompare needs
        // that root and returns without a word if there is none.
        RunCompare();
        RunRootPairCompare();
    }
    int rows = 0;
    if (m_pRootPair)
        rows = m_pRootPair->LayoutRows(*this, 0, true);

    // Attached only now, when the rows are in place, so that no view works on a half-built layout.
    if (m_pViews[0])
        m_pViews[0]->AttachBuffer(m_pLeft);
    if (m_pViews[1])
        m_pViews[1]->AttachBuffer(m_pRight);

    m_nDiffBlockCount = CountChanges(true);
    const bool unified = m_pFrame && m_pFrame->IsUnifiedDiffOutputMode();
    if (m_pFrame)
        m_pFrame->SetStatusValue(STATUS_PANE_TOTAL_DIFF_BLOCKS, m_nDiffBlockCount);
    // Without rows, as when the filter hides every pair, there is nothing to mark: the panes and
    // the bar stay as they were cleared above.
    if (rows <= 0) {
        InvalidateVisibleLinesInViews();
    } else {
        if (m_pFrame && m_bCodeOriented) {
            if (unified)
                m_pFrame->ResetPanes(false);
            else
                m_pFrame->ActivateDocument(this);
        }
        // The bar is filled only for the side-by-side display; in unified output mode it stays
        // empty.
        IOverviewBar* bar = m_pFrame && !unified ? m_pFrame->GetOverviewBar() : nullptr;
        if (bar)
            RebuildOverviewMarks(0);
        InvalidateVisibleLinesInViews();
        if (bar)
            bar->Refresh();
    }
    // A new layout starts with no block selected, since old pair and block indexes mean nothing in
    // it.
    SetCurrentBlock(-1, -1, false, true);
}

void CCodeMergeDoc::RebuildOverviewMarks(int currentRow)
{
    IOverviewBar* bar = m_pFrame ? m_pFrame->GetOverviewBar() : nullptr;
    if (!bar)
        return;
    bar->ClearMarks();
    // This count bounds the indexes that GetChangeMark takes; an index for which it returns false
    // adds no mark.
    const int spans = CountChanges(false);
    TOverviewMark mark;
    for (int i = 0; i < spans; ++i)
        if (GetChangeMark(i, mark))
            bar->AddMark(mark);
    const int visible = m_pViews[0] ? m_pViews[0]->GetVisibleLineCount() : 0;
    // The range is inclusive: 40 visible lines give 0 to 39. Without a left view the count is 0
    // and the range 0 to -1 is empty.
    bar->SetVisibleLines(0, visible - 1);
    bar->SetCurrentLine(currentRow);
}

void CCodeMergeDoc::RunCompare()
{
    CreateRootPair();
    switch (m_nCompareMode) {
    case COMPARE_MODE_SAME_NAME_LEFT:
    case COMPARE_MODE_SAME_NAME_RIGHT:
    case COMPARE_MODE_SAME_NAME_ALPHA:
        CompareSameNameSections();
        break;
    case COMPARE_MODE_WHOLE_FILE_CODE:
    case COMPARE_MODE_WHOLE_FILE_TEXT:
        CompareWholeFile();
        break;
    // An unknown mode leaves the root without children. HasCompareTree then says false, and the
    // next Rescan compares again.
    default:
        break;
    }
}

void CCodeMergeDoc::CreateRootPair()
{
    // Freed before the new root is built; the assignment below alone would keep both trees in
    // memory for a moment.
    m_pRootPair.reset();
    // The id is 0 for a text compare and for a code compare without a language. The matchers below
    // derive it the same way, so root and children agree.
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    TCompareOptions& options = SharedCompareOptions();
    m_pRootPair = std::make_unique<CObjectPair>(language, options.GeneralEnableInLineComparison, nullptr, 0, true,
                                                true, options);
    // The root objects are taken from the buffers as they are now, so both sides must have been
    // parsed before.
    m_pRootPair->SetObjectsAndSources(m_pLeft->GetRootObject(), GetLineSource(0), m_pRight->GetRootObject(),
                                      GetLineSource(1));
    m_pRootPair->SetFirstRow(0, false);
}

void CCodeMergeDoc::CompareWholeFile()
{
    if (!m_pRootPair)
        return;
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    // The engine gets the root as a plain pointer: the document stays its owner, and the engine
    // itself ends with this call.
    CObjectMatchEngine engine(language, GetLineSource(0), GetLineSource(1), m_pRootPair.get(), 0, true,
                              SharedCompareOptions());
    engine.Run(false);
}

void CCodeMergeDoc::CompareSameNameSections()
{
    if (!m_pRootPair)
        return;
    const int language = m_bCodeOriented && m_pLanguage ? m_pLanguage->languageId : 0;
    // Unlike the whole-file engine, the matcher is also told the compare mode, which tells the
    // three same-name variants apart.
    CSameNameSectionMatcher matcher(language, m_nCompareMode, CompareOption(&CAppSettings::ViewAllowDiffName, 2),
                                    GetLineSource(0), GetLineSource(1), m_pRootPair.get(), SharedCompareOptions());
    matcher.Run();
}

void CCodeMergeDoc::RunRootPairCompare()
{
    if (!m_pRootPair)
        return;
    CCompareTimeScope time;
    // Read again from the settings before each run, so the value the root was created with does
    // not matter here.
    m_pRootPair->SetInLineCompare(CompareOption(&CAppSettings::GeneralEnableInLineComparison, 1) != 0);
    m_pRootPair->Run(m_bCodeOriented);
}

// Forgets what was derived from the layout and all diffmarks, but keeps the tree itself, so that
// Rescan can lay it out again.
void CCodeMergeDoc::ResetCompareState()
{
    if (m_pRootPair)
        m_pRootPair->ResetRows();
    m_diffPairs.clear();
    m_nChangeCount = -1;
    m_changeSpans.clear();
    ResetNavigationState();
    m_nCurrentPair = m_nCurrentBlock = -1;
    m_nNextDiffmark = 0;
    m_diffmarks.clear();
    // The kept pairs would otherwise hold ids of the diffmarks just erased, and numbering starts
    // again from 0, so an old id could name a new diffmark.
    ClearTreeDiffmarkIds(m_pRootPair.get());
    // Undo never crosses a compare: what the undo records would give back goes too.
    ForgetRowsBeforeEdits();
    ForgetDiffmarksTakenByEdits();
}

void CCodeMergeDoc::ClearCompareResult()
{
    // The tree goes first: ResetCompareState then finds no root to walk and simply empties the
    // lists made from it.
    m_pRootPair.reset();
    ResetCompareState();
}

bool CCodeMergeDoc::HasCompareTree() const
{
    // A root alone is not a result, because CreateRootPair makes one before anything is matched.
    return m_pRootPair && m_pRootPair->GetChildCount(false) > 0;
}

// --- Layout and views ------------------------------------------------------------------

void CCodeMergeDoc::Relayout(int firstRow, int delta, CObjectPair* pair, bool shift)
{
    // A positive delta puts in rows at firstRow, a negative one takes out as many; both buffers
    // change alike, which keeps the two sides on the same rows.
    if (delta == 0)
        return;
    // In run mode the change is first offered to the runs. If Append refuses it, the rows so far
    // move into the buffers, and this same change is then applied to them below.
    if (!m_bRowsAsRuns || !m_laidOutRows.Append(firstRow, delta, pair)) {
        if (m_bRowsAsRuns)
            GiveRowsToScreenLines();
        for (CCodeTextBuffer* buffer : {m_pLeft, m_pRight}) {
            if (delta < 0) {
                // The index stays put because the rows behind move up: a delta of -3 at row 10
                // removes what stood on rows 10, 11 and 12.
                for (int i = 0; i < -delta; ++i)
                    buffer->RemoveScreenLine(firstRow, false);
                continue;
            }
            // A buffer whose rows all went keeps one empty row without owner; rows coming
            // back take its place rather than leave it standing among them.
            const bool placeholder = buffer->GetScreenLineCount() == 1 && !buffer->GetScreenLineInfo(0).m_pOwner;
            buffer->InsertScreenLines(pair, 0, firstRow, delta);
            // Five rows put in at row 0 push the placeholder down to row 5, which is delta; put in
            // after it, they leave it at row 0. Rows without an owner do not replace it.
            if (placeholder && pair)
                buffer->RemoveScreenLine(firstRow <= 0 ? delta : 0, false);
        }
    }
    // The pairs after this one keep their own first rows, which have to move by the same amount.
    // Callers that place the siblings themselves pass false.
    if (shift && pair)
        pair->ShiftFollowingSiblings(delta);
    for (IMergeView* view : {m_pViews[0], m_pViews[1]})
        if (view)
            view->AdjustSelectionForRows(firstRow, delta);
}

void CCodeMergeDoc::GiveRowsToScreenLines()
{
    // Rows taken out or put in between the laid-out ones: from here on the buffers hold
    // them, as in any other document.
    m_bRowsAsRuns = false;
    m_laidOutRows.ForEachRun([this](int first, int count, CObjectPair* owner) {
        for (CCodeTextBuffer* buffer : {m_pLeft, m_pRight})
            buffer->InsertScreenLines(owner, 0, first, count);
    });
    m_laidOutRows.Clear();
}

void CCodeMergeDoc::UpdateBufferViews(ITextBufferView* source, const CUpdateContext* context, DWORD flags,
                                      CPoint point, int line)
{
    ITextBufferView* views[2] = {m_pViews[0] ? m_pViews[0]->GetBufferView() : nullptr,
                                 m_pViews[1] ? m_pViews[1]->GetBufferView() : nullptr};
    // The view that caused the change comes first and is the only one to get the context; the
    // other is told who caused it but gets null in its place. Without a source, both are told
    // alike.
    if (source) {
        source->OnBufferChanged(source, context, flags, point, line);
        for (ITextBufferView* view : views)
            if (view && view != source)
                view->OnBufferChanged(source, nullptr, flags, point, line);
        return;
    }
    for (ITextBufferView* view : views)
        if (view)
            view->OnBufferChanged(nullptr, nullptr, flags, point, line);
}

// Each case states what to hide, the reverse of what the filter shows. A pair present only on the
// left has its right side missing, so SECTION_FILTER_LEFT_ISOLATED hides every pair whose right
// side is not missing.
bool CCodeMergeDoc::IsPairHidden(const CObjectPair* pair) const
{
    if (!pair)
        return true;
    const bool leftMissing = pair->IsSideMissing(false);
    const bool rightMissing = pair->IsSideMissing(true);
    const TPairStatus status = pair->GetStatus();
    switch (m_nSectionFilter) {
    case SECTION_FILTER_DIFF:
        return !(status == PAIR_STATUS_CHANGED || leftMissing || rightMissing);
    case SECTION_FILTER_SAME:
        return status != PAIR_STATUS_IDENTICAL;
    case SECTION_FILTER_ISOLATED:
        return !(leftMissing || rightMissing);
    case SECTION_FILTER_LEFT_ISOLATED:
        return !rightMissing;
    case SECTION_FILTER_RIGHT_ISOLATED:
        return !leftMissing;
    case SECTION_FILTER_DIFF_NO_ISOLATED:
        return status != PAIR_STATUS_CHANGED;
    default:
        return false;
    }
}

IMergeView* CCodeMergeDoc::GetActiveCodeView() const
{
    // The frame's active view may belong to another document, so it counts only if it is one of
    // these two. Otherwise the left view is returned, which may be null.
    if (m_pFrame) {
        IMergeView* active = m_pFrame->GetActiveMergeView();
        if (active && (active == m_pViews[0] || active == m_pViews[1]))
            return active;
    }
    return m_pViews[0];
}

CObjectPair* CCodeMergeDoc::GetPairAtRow(int row, bool sectionParent) const
{
    return m_pRootPair ? m_pRootPair->FindPairAtRow(row, sectionParent) : nullptr;
}

// Follows child indexes down from the root: the path 0, 2, 1 gives the root's child 2 and then
// that one's child 1. An empty path, a first index other than 0 or a step that finds no child
// gives null.
CObjectPair* CCodeMergeDoc::GetPairByPath(const std::vector<int>& path, bool displayOrder) const
{
    // The path starts with the root's own index, as the buffers build it.
    CObjectPair* pair = path.empty() || path[0] != 0 ? nullptr : m_pRootPair.get();
    for (size_t at = 1; pair && at < path.size(); ++at)
        pair = pair->GetChildPair(path[at], displayOrder);
    return pair;
}

void CCodeMergeDoc::ShowObject(const CCodeObject* object, int side)
{
    if (!m_pRootPair || !object)
        return;
    // The pair is shown on the side opposite to the one passed in: side 0 gives 1, the right view.
    const int shownSide = 1 - side;
    if (CObjectPair* pair = m_pRootPair->FindPairByObject(object, shownSide == 0))
        ShowPair(pair, shownSide);
}

void CCodeMergeDoc::UpdateMarginButtonsInViews(const IMergeView* skip, bool all)
{
    // The skipped view is normally the one that has already updated itself; all set to true
    // overrides the skip.
    for (IMergeView* view : m_pViews)
        if (view && (all || view != skip))
            view->UpdateMarginButtons();
}

void CCodeMergeDoc::RefreshPopupsInViews(const IMergeView* skip, bool all)
{
    for (IMergeView* view : m_pViews)
        if (view && (all || view != skip))
            view->RefreshPopups();
}

CString CCodeMergeDoc::GetFileNameOfView(const IMergeView* view) const
{
    // Any view other than the left one, null included, gets the right file's name.
    return view && view == m_pViews[0] ? m_strLeftFile : m_strRightFile;
}

CString CCodeMergeDoc::GetLineEndText() const
{
    return GetLineEndStyleName(m_pLeft->GetLineEndStyle()) + L"<->" + GetLineEndStyleName(m_pRight->GetLineEndStyle());
}

CString CCodeMergeDoc::GetEncodingText() const
{
    return GetEncodingName(m_pLeft->GetEncoding()) + L"<->" + GetEncodingName(m_pRight->GetEncoding());
}

bool CCodeMergeDoc::GetLineStartState(const CBaseTextBufferEx*, int, int&) const
{
    // The parse cookies belong to the views; without one the state is not known.
    return false;
}

// --- Files -------------------------------------------------------------------------------

void CCodeMergeDoc::SetSideFileName(bool bLeft, LPCWSTR path)
{
    CString& name = bLeft ? m_strLeftFile : m_strRightFile;
    bool& exists = bLeft ? m_bLeftExists : m_bRightExists;
    CString& time = bLeft ? m_strLeftTime : m_strRightTime;
    name = path ? path : L"";
    CFileStatus status;
    // An empty name is not looked up on disk, and the status is read only after GetStatus has
    // filled it.
    exists = !name.IsEmpty() && CFile::GetStatus(name, status);
    if (exists)
        FormatTimeStamp(status.m_mtime, time);
}

bool CCodeMergeDoc::SaveSide(bool bLeft, LPCWSTR path)
{
    CWaitCursor wait;
    CCodeTextBuffer* buffer = GetSideBuffer(bLeft);
    // A failed save returns before anything else changes, so name, time text and modified flag
    // still describe the file as it was.
    if (!buffer->SaveToFile(path, kLineEndAuto, true))
        return false;
    if (IMergeView* view = m_pViews[bLeft ? 0 : 1]; view && buffer->GetView() == view->GetBufferView())
        view->InvalidateVisibleLines();
    if (m_pFrame)
        if (IOverviewBar* bar = m_pFrame->GetOverviewBar())
            bar->SetAllBlockKinds(bLeft);
    // Done after the write, so the stored time is that of the file just saved and the frame's
    // check for outside changes does not take this save for one.
    SetSideFileName(bLeft, path);
    // The document has one modified flag for two buffers: it may be cleared only when the other
    // side has no edits left either.
    if (!m_pLeft->IsModified() && !m_pRight->IsModified())
        CDocument::SetModifiedFlag(FALSE);
    return true;
}

BOOL CCodeMergeDoc::SaveModified()
{
    const bool left = m_pLeft->IsModified();
    const bool right = m_pRight->IsModified();
    if (!left && !right) {
        CDocument::SetModifiedFlag(FALSE);
        return TRUE;
    }
    if (m_pFrame) {
        // Moving on to the next file has its own option for saving without a question, apart from
        // the one for an ordinary close.
        const bool autoSave = m_pFrame->IsGoingToNextFile() ? CompareOption(&CAppSettings::SDPIG, 1) != 0
                                                            : CompareOption(&CAppSettings::SaveDlgDontPrompt, 0) != 0;
        // Preset to the modified sides, so that an automatic save writes exactly those when the
        // question is skipped.
        bool saveLeft = left, saveRight = right;
        if (!autoSave && !m_pFrame->AskWhichToSave(left, right, m_pFrame->IsGoingToNextFile(), saveLeft, saveRight))
            return FALSE;
        // A save that did not go through keeps the document open with its edits.
        if (left && saveLeft && !m_pFrame->SaveSideCommand(true))
            return FALSE;
        if (right && saveRight && !m_pFrame->SaveSideCommand(false))
            return FALSE;
    }
    // Also reached when the user chose not to save a side: its edits are given up and the close
    // may go on.
    CDocument::SetModifiedFlag(FALSE);
    return TRUE;
}

// Exchanges the roles of the two sides without touching their text. Everything stored by side has
// to change over here; a member left out would describe the wrong file afterwards.
void CCodeMergeDoc::SwapSides()
{
    std::swap(m_pLeft, m_pRight);
    // Keeps the owning list in step with the two pointers, so that index 0 still owns the left
    // buffer.
    std::swap(m_buffers[0], m_buffers[1]);
    m_pLeft->SetSideIndex(0);
    m_pRight->SetSideIndex(1);
    std::swap(m_pSources[0], m_pSources[1]);
    std::swap(m_pViews[0], m_pViews[1]);
    if (m_pViews[0])
        m_pViews[0]->SetSide(0);
    if (m_pViews[1])
        m_pViews[1]->SetSide(1);
    std::swap(m_strLeftFile, m_strRightFile);
    std::swap(m_bLeftExists, m_bRightExists);
    std::swap(m_strLeftTime, m_strRightTime);
    if (m_pRootPair)
        m_pRootPair->SwapSides();
    for (TMergeBlock& span : m_changeSpans)
        span.SwapSides();
    // Only records up to m_nLastWrap have been built; with -1 the loop does not run. Where
    // sameAsLeft is set, the left breaks serve both sides and must stay in their place.
    for (int i = 0; i <= m_nLastWrap; ++i) {
        TWrapRecord& record = m_wrapTable[static_cast<size_t>(i)];
        if (!record.sameAsLeft)
            std::swap(record.leftBreaks, record.rightBreaks);
    }
    if (!m_bWholeLineSameAsLeft)
        std::swap(m_wholeLineBreaks[0], m_wholeLineBreaks[1]);
    // The names of the diffmarks tell the sides apart ("2,3c4,5", "[Left] ..."): they
    // are made again for the swapped sides.
    for (auto& [number, diffmark] : m_diffmarks)
        RenameDiffmark(*diffmark);
}

// --- Navigation ------------------------------------------------------------------------

void CCodeMergeDoc::GoToNextDiff()
{
    // What happens past the last block, the first that applies: go to the next differing file,
    // close this compare when several are open, or show a prompt.
    auto endOfBlocks = [this] {
        if (m_pFrame && CompareOption(&CAppSettings::GeneralAutoGotoNextDiffFile, 1) && m_pFrame->HasNextDiffFile())
            m_pFrame->GoToNextDiffFile();
        else if (m_pFrame && CompareOption(&CAppSettings::GotoNextFileForMulTab, 1) && m_pFrame->HasSeveralFileCompares())
            m_pFrame->PostCloseAtEndOfBlocks();
        else if (CompareOption(&CAppSettings::PromptNoUpNextDiffBlock, 0))
            ShowNavigationPrompt(false, false);
    };
    if (m_diffPairs.empty()) {
        ResetNavigationState();
        endOfBlocks();
        return;
    }
    const IMergeView* view = GetActiveCodeView();
    const CPoint caret = view ? view->GetCursorPos() : CPoint(0, 0);
    int p = -1, k = -1;
    // Inside a block, p and k name that block and the search starts behind it. Between blocks they
    // name the next one, which is itself a candidate; p below 0 means none follows the caret.
    const bool inside = FindBlockAtRow(caret.y, p, k);
    if (!inside) {
        if (p < 0) {
            UpdateNavigationState(true, true, caret, false, false, false);
            endOfBlocks();
            return;
        }
        if (!IsBlockResolvedAt(p, k)) {
            SetCurrentBlock(p, k, true, true);
            return;
        }
    }
    // Resolved blocks are stepped over, so with the caret in block 3 and block 4 resolved, the
    // jump goes to block 5.
    while (StepForward(p, k)) {
        if (!IsBlockResolvedAt(p, k)) {
            SetCurrentBlock(p, k, true, true);
            return;
        }
    }
    UpdateNavigationState(true, true, caret, false, false, false);
    endOfBlocks();
}

void CCodeMergeDoc::GoToPrevDiff()
{
    // Going back stays within this compare: unlike GoToNextDiff, it moves to no other file and
    // shows no prompt.
    if (m_diffPairs.empty()) {
        ResetNavigationState(true);
        return;
    }
    const IMergeView* view = GetActiveCodeView();
    const CPoint caret = view ? view->GetCursorPos() : CPoint(0, 0);
    int p = -1, k = -1;
    const bool inside = FindBlockAtRow(caret.y, p, k);
    if (!inside && p < 0) {
        // The caret is behind the last block. One past the end of the list is the starting point
        // from which StepBack reaches the last block: with 3 pairs, p is 3 and the step lands in
        // pair 2.
        p = static_cast<int>(m_diffPairs.size());
        k = 0;
        if (!StepBack(p, k))
            return;
        if (!IsBlockResolvedAt(p, k)) {
            SetCurrentBlock(p, k, true, true);
            return;
        }
    }
    // Also right for a caret between blocks: p and k then name the block after it, so the first
    // step back gives the block before the caret.
    for (;;) {
        if (!StepBack(p, k)) {
            UpdateNavigationState(true, true, caret, true, false, false);
            return;
        }
        if (!IsBlockResolvedAt(p, k)) {
            SetCurrentBlock(p, k, true, true);
            return;
        }
    }
}
