// The two-way frame's commands that move differences between the sides and look at
// parts of the files: Copy to Left and Right, the auto-merge that repeats a copy on a
// timer, the diffmarks, the caret and bracket jumps, moving on to the next differing
// file of the folder compare that opened this one, and the partial compares (line
// ranges, sections) that open in a new compare window through private temporary files.
// The document does the copying and keeps the diffmarks; the frame decides when a
// command applies and keeps the panes in step.
#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/PartialCompareFiles.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "compare/ui/DiffmarkView.h"
#include "compare/ui/DlgAutoMerge.h"
#include "compare/ui/DlgCmpLines.h"
#include "compare/ui/DlgCmpSections.h"
#include "compare/ui/DlgGoToSection.h"
#include "parse/CodeDomain.h"
#include "platform/base/FileApi.h"
#include "res/Resource.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "settings/ui/ClipboardHelpers.h"

namespace {

// How far left of the right view's right edge the auto-merge window first opens.
constexpr int kAutoMergeOffset = 350;

// The text-line count a view shows.
int TextLinesOf(const CCodeMergeView* view)
{
    // A missing view or buffer counts as zero lines, so OnCompareLines can pass the result on
    // unchecked.
    const CBaseTextBuffer* buffer = view ? view->GetBuffer() : nullptr;
    return buffer ? buffer->GetTextLineCount() : 0;
}

} // namespace

// Cuts at the last dot only: "a.b.cpp" gives "a.b", and a name without a dot is kept whole. A name
// whose only dot comes first gives an empty string.
CString PartFileBaseName(const CString& path)
{
    CString name = GetFileNameFromPath(path);
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

// ---- The auto-merge window ----------------------------------------------------------------

void CDiffFrame::ForgetAutoMergeWindow(CDlgAutoMerge* window)
{
    // Compared first, so that a window on its way out cannot clear the pointer to a newer one.
    if (m_pAutoMerge == window)
        m_pAutoMerge = nullptr;
}

// Null when the active view is of another kind, so callers test the result or rely on a check that
// already did.
CCodeMergeView* CDiffFrame::ActiveCodeView() { return dynamic_cast<CCodeMergeView*>(GetActiveView()); }

void CDiffFrame::OnCopyToLeft()
{
    if (!m_pDoc)
        return;
    m_pDoc->CopyCommand(false);
    // A copy made by hand while the window is visible also sets the direction of the next
    // automatic steps. RunAutoMergeStep copies through this handler too, which leaves the
    // direction as it was.
    if (m_pAutoMerge && m_pAutoMerge->IsWindowVisible())
        m_pAutoMerge->m_nDirection = 0;
}

// The counterpart of OnCopyToLeft, with 1 as the direction that RunAutoMergeStep reads as "to the
// right".
void CDiffFrame::OnCopyToRight()
{
    if (!m_pDoc)
        return;
    m_pDoc->CopyCommand(true);
    if (m_pAutoMerge && m_pAutoMerge->IsWindowVisible())
        m_pAutoMerge->m_nDirection = 1;
}

void CDiffFrame::OnUpdateCopy(CCmdUI* cmdUI)
{
    // Both copy commands share this handler, so the command id tells which direction to test.
    const bool toRight = cmdUI->m_nID == ID_COMPARE_COPY_TO_RIGHT;
    cmdUI->Enable(m_pDoc && m_pDoc->CanCopyToOtherSide() && m_pDoc->CanCopyInDirection(toRight));
}

// Works as a switch: a visible window is hidden and its play stopped, a hidden one is shown again,
// and a missing one is created first.
void CDiffFrame::OnRunAutoMerge()
{
    CAppSettings* s = GetAppSettings();
    // A negative coordinate counts as no saved position. With the right view's right edge at 1600,
    // X becomes 1600 - 350 = 1250. The values go into the settings, where later openings find
    // them.
    if (s && (s->AutoMergeX < 0 || s->AutoMergeY < 0) && m_pRightView) {
        CRect right;
        m_pRightView->GetWindowRect(&right);
        s->AutoMergeX = right.right - kAutoMergeOffset;
        s->AutoMergeY = right.top;
    }
    if (m_pAutoMerge && m_pAutoMerge->IsWindowVisible()) {
        // Hidden rather than destroyed, so the same window and its chosen direction are there the
        // next time.
        m_pAutoMerge->ShowWindow(SW_HIDE);
        KillTimer(kAutoMergeTimer);
        // A hidden window plays nothing: shown again it offers Play.
        m_pAutoMerge->m_nPlaying = 0;
        return;
    }
    if (!m_pAutoMerge) {
        auto* window = new CDlgAutoMerge(this);
        // Stored before CreateFor runs, so that a window which fails and destroys itself can be
        // matched and cleared by ForgetAutoMergeWindow.
        m_pAutoMerge = window;
        if (!window->CreateFor(this)) {
            // A window that was made has destroyed itself and let go of this frame.
            if (m_pAutoMerge == window) {
                // The pointer still being set means the window did not dispose of itself, so it is
                // deleted here. In the other case deleting it would free it twice.
                m_pAutoMerge = nullptr;
                delete window;
            }
            return;
        }
    }
    m_pAutoMerge->MoveToSavedPosition();
    m_pAutoMerge->ShowWindow(SW_SHOW);
}

void CDiffFrame::OnUpdateRunAutoMerge(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(m_pAutoMerge && m_pAutoMerge->IsWindowVisible() ? 1 : 0);
}

// Returns true when the timer was the auto-merge one, even if there was nothing to do, so OnTimer
// passes only foreign timers to Default.
bool CDiffFrame::OnMergeTimer(UINT_PTR id)
{
    if (id != kAutoMergeTimer)
        return false;
    // A tick that arrives without a window stops the timer instead of ticking on for nothing.
    if (!m_pAutoMerge)
        KillTimer(kAutoMergeTimer);
    else
        RunAutoMergeStep();
    return true;
}

void CDiffFrame::OnTimer(UINT_PTR id)
{
    if (!OnMergeTimer(id))
        Default();
}

// One tick of the play: go to the next difference if nothing can be copied where the caret is,
// then copy if that is possible. When neither leads to a copy, the timer stops and the window
// returns to its idle state.
void CDiffFrame::RunAutoMergeStep()
{
    if (!m_pAutoMerge)
        return;
    if (!m_pDoc) {
        KillTimer(kAutoMergeTimer);
        m_pAutoMerge->m_nPlaying = 0;
        return;
    }
    // The flag is static, hence shared by all documents. There is no return between here and the
    // line that clears it, and a new early exit would have to clear it as well.
    CCodeMergeDoc::SetAutoMergeStep(true);
    // Taken before the move, because the window that holds the direction may be gone afterwards.
    const bool toRight = m_pAutoMerge->m_nDirection == 1;
    // The move and the copy can both happen in the same tick, since the copy test below looks at
    // the new position.
    if (!m_pDoc->CanCopyToOtherSide() && m_pDoc->CanGoNext())
        m_pDoc->GoToNextDiff();
    // The step may have taken the last block or moved on: the window may be gone.
    // A direction that cannot copy (a read-only side, a binary file) ends the play.
    if (m_pAutoMerge && m_pDoc->CanCopyToOtherSide() && m_pDoc->CanCopyInDirection(toRight)) {
        if (toRight)
            OnCopyToRight();
        else
            OnCopyToLeft();
    } else {
        // The timer is stopped even if the window has gone, while the play state is reset only if
        // it still exists.
        KillTimer(kAutoMergeTimer);
        if (m_pAutoMerge)
            m_pAutoMerge->m_nPlaying = 0;
    }
    CCodeMergeDoc::SetAutoMergeStep(false);
    // Timer messages bring no idle update: the buttons show the new state at once.
    if (m_pAutoMerge)
        m_pAutoMerge->UpdateToolbarButtons();
}

// ---- Diffmarks ------------------------------------------------------------------------------

void CDiffFrame::AddDiffmarkToPane(int number)
{
    CDiffmarkView* pane = HostedDiffmarkPane();
    const TDiffmark* diffmark = m_pDoc ? m_pDoc->FindDiffmark(number) : nullptr;
    // The pane may be showing another tab's document. The row is then skipped, and the diffmark
    // itself stays with the document.
    if (!pane || !diffmark || pane->GetMergeDoc() != m_pDoc || !::IsWindow(pane->m_hWnd))
        return;
    TDiffmarkRow row;
    row.isNew = (diffmark->flags & DIFFMARK_NEW) != 0;
    row.number = number;
    row.name = diffmark->name;
    row.isBlock = diffmark->GetKind() == DIFFMARK_BLOCK;
    row.note = diffmark->note;
    pane->AddRow(row);
}

// Needs an editable frame, compare mode 0 and the caret on a differing row. A true result also
// guarantees an active code view, which is why the block handlers use ActiveCodeView() without
// testing it again.
bool CDiffFrame::CanDiffmarkBlock()
{
    CCodeMergeView* view = ActiveCodeView();
    return CanEdit() && m_pDoc && m_pDoc->GetCompareMode() == 0 && view && view->IsDiffRow(view->GetCursorPos().y);
}

void CDiffFrame::OnUpdateDiffmarkBlock(CCmdUI* cmdUI)
{
    if (!CanDiffmarkBlock()) {
        cmdUI->Enable(FALSE);
        cmdUI->SetText(cmdUI->m_pMenu ? L"New Block Diffmark\tF9" : L"New Block Diffmark");
        return;
    }
    cmdUI->Enable(TRUE);
    const int row = ActiveCodeView()->GetCursorPos().y;
    // One command both adds and removes, so its label has to follow the caret's row.
    CString text = m_pDoc->IsRowInDiffmarkedBlock(row) ? L"Remove Block Diffmark" : L"New Block Diffmark";
    // A menu item keeps naming its key.
    if (cmdUI->m_pMenu)
        text += L"\tF9";
    cmdUI->SetText(text);
}

void CDiffFrame::OnDiffmarkBlock()
{
    if (!CanDiffmarkBlock())
        return;
    // Kept in a variable so that the redraw at the end covers the row the command was started on.
    const int row = ActiveCodeView()->GetCursorPos().y;
    if (m_pDoc->IsRowInDiffmarkedBlock(row)) {
        // The number that comes back is what the pane needs to find its row; a negative one means
        // nothing was removed.
        const int number = m_pDoc->RemoveDiffmarkAtCaret();
        CDiffmarkView* pane = HostedDiffmarkPane();
        if (number >= 0 && pane && pane->GetMergeDoc() == m_pDoc && ::IsWindow(pane->m_hWnd))
            pane->DeleteRowById(number);
    } else {
        const int number = m_pDoc->AddBlockDiffmark();
        if (number >= 0)
            AddDiffmarkToPane(number);
    }
    // Runs after adding and after removing alike, as both change how the block is drawn.
    m_pDoc->InvalidateBlockAtRow(row);
}

// Unlike the block test, this one does not look at the caret. The handlers look up the pair at the
// caret themselves.
bool CDiffFrame::CanDiffmarkSection()
{
    return CanEdit() && m_pDoc && m_pDoc->IsCodeOriented() && m_pDoc->GetCompareMode() == 0;
}

void CDiffFrame::OnUpdateDiffmarkSection(CCmdUI* cmdUI)
{
    CCodeMergeView* view = ActiveCodeView();
    if (!CanDiffmarkSection() || !view) {
        cmdUI->Enable(FALSE);
        cmdUI->SetText(L"New Section Diffmark");
        return;
    }
    CObjectPair* pair = m_pDoc->GetPairAtRow(view->GetCursorPos().y, true);
    // A diffmark id of 0 or more turns the command into a removal. With no pair at the caret the
    // label stays "New" and the command is disabled.
    cmdUI->SetText(pair && pair->GetDiffmarkId(-1, true) >= 0 ? L"Remove Section Diffmark" : L"New Section Diffmark");
    // Only a section pair that differs can be marked.
    cmdUI->Enable(pair && pair->IsSectionPair() && pair->GetStatus() != PAIR_STATUS_IDENTICAL);
}

void CDiffFrame::OnDiffmarkSection()
{
    CCodeMergeView* view = ActiveCodeView();
    if (!CanDiffmarkSection() || !view)
        return;
    CObjectPair* pair = m_pDoc->GetPairAtRow(view->GetCursorPos().y, true);
    if (!pair)
        return;
    // Read before anything changes, because the same number is needed twice: to remove the
    // diffmark from the document and then to delete its row in the pane.
    const int marked = pair->GetDiffmarkId(-1, true);
    if (marked < 0) {
        const int number = m_pDoc->AddSectionDiffmarkAtCaret();
        if (number >= 0)
            AddDiffmarkToPane(number);
    } else {
        m_pDoc->RemoveDiffmark(marked);
        CDiffmarkView* pane = HostedDiffmarkPane();
        if (pane && pane->GetMergeDoc() == m_pDoc && ::IsWindow(pane->m_hWnd))
            pane->DeleteRowById(marked);
    }
    m_pDoc->InvalidatePairRows(pair);
}

void CDiffFrame::OnRemoveAllDiffmarks()
{
    if (!m_pDoc)
        return;
    // The document drops its diffmarks whether or not the pane shows it; the pane is cleared only
    // if its rows belong to this document.
    m_pDoc->RemoveAllDiffmarks();
    CDiffmarkView* pane = HostedDiffmarkPane();
    if (pane && pane->GetMergeDoc() == m_pDoc && ::IsWindow(pane->m_hWnd))
        pane->ClearRows();
    m_pDoc->InvalidateVisibleLinesInViews();
}

void CDiffFrame::OnUpdateHasDiffmarks(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc && !m_pDoc->GetDiffmarkMap().empty()); }

void CDiffFrame::OnUpdateCopyDiffmarks(CCmdUI* cmdUI)
{
    const bool toRight = cmdUI->m_nID == ID_MERGE_COPY_DIFFMARKS_RIGHT;
    // Copying needs at least one diffmark and a target side that accepts changes.
    cmdUI->Enable(m_pDoc && !m_pDoc->GetDiffmarkMap().empty() && m_pDoc->CanCopyInDirection(toRight));
}

void CDiffFrame::OnCopyDiffmarksRight()
{
    if (m_pDoc)
        m_pDoc->CopyAllDiffmarks(true, false);
}

void CDiffFrame::OnCopyDiffmarksLeft()
{
    if (m_pDoc)
        m_pDoc->CopyAllDiffmarks(false, false);
}

void CDiffFrame::OnCopyAllRightExceptDiffmarks()
{
    if (m_pDoc)
        m_pDoc->CopyAllExceptDiffmarks(true, false, false);
}

void CDiffFrame::OnCopyAllLeftExceptDiffmarks()
{
    if (m_pDoc)
        m_pDoc->CopyAllExceptDiffmarks(false, false, false);
}

void CDiffFrame::OnUpdateHasDiffPairs(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc && m_pDoc->HasDiffPairs()); }

void CDiffFrame::OnUpdateCopyAllExceptDiffmarks(CCmdUI* cmdUI)
{
    const bool toRight = cmdUI->m_nID == ID_MERGE_COPY_ALL_RIGHT_EXCEPT_DIFFMARKS;
    // Asks for differing pairs rather than for diffmarks, unlike OnUpdateCopyDiffmarks.
    cmdUI->Enable(m_pDoc && m_pDoc->HasDiffPairs() && m_pDoc->CanCopyInDirection(toRight));
}

// ---- Navigation ------------------------------------------------------------------------------

void CDiffFrame::OnCursorPosition()
{
    CCodeMergeView* view = ActiveCodeView();
    // An empty view would give std::clamp an upper bound of -1, below its lower bound of 0, which
    // is undefined.
    if (!view || view->GetLineCount() < 1)
        return;
    CPoint caret = view->GetCursorPos();
    caret.y = std::clamp(static_cast<int>(caret.y), 0, view->GetLineCount() - 1);
    caret.x = std::clamp(static_cast<int>(caret.x), 0, view->GetLineLength(caret.y));
    view->SetCursorPos(caret, true);
    view->EnsurePointVisible(caret, true);
}

void CDiffFrame::OnUpdateCursorPosition(CCmdUI* cmdUI)
{
    CCodeMergeView* view = ActiveCodeView();
    cmdUI->Enable(view && view->GetLineCount() > 0);
}

void CDiffFrame::OnPairedBracket()
{
    auto* view = dynamic_cast<CBaseMergeView*>(GetActiveView());
    // A selection blocks the jump, and OnUpdatePairedBracket disables the command under the same
    // condition.
    if (!view || view->HasSelection())
        return;
    CPoint first, second;
    if (view->FindMatchingBracket(view->GetCursorPos(), first, second))
        view->MoveCursorTo(second, true, true, true, false);
}

void CDiffFrame::OnUpdatePairedBracket(CCmdUI* cmdUI)
{
    auto* view = dynamic_cast<CBaseMergeView*>(GetActiveView());
    bool enable = false;
    if (view && !view->HasSelection()) {
        const CPoint caret = view->GetCursorPos();
        if (caret.y >= 0 && caret.y < view->GetLineCount()) {
            const wchar_t* text = view->GetBuffer() ? view->CVxTextView::GetLineChars(caret.y) : nullptr;
            const int length = view->GetLineLength(caret.y);
            // The caret counts as being at a bracket if one stands right after it or right before
            // it. In "f(x)" a caret at column 4 is past the end, so the first test is skipped and
            // text[3], the closing bracket, enables the command. The length checks keep both reads
            // inside the line.
            enable = text && ((caret.x < length && IsBracketChar(text[caret.x])) ||
                              (caret.x > 0 && caret.x - 1 < length && IsBracketChar(text[caret.x - 1])));
        }
    }
    cmdUI->Enable(enable);
}

void CDiffFrame::SetFolderLink(IFolderCompareLink* link, CEntityItem* leftItem, CEntityItem*)
{
    m_pFolderLink = link;
    // The item means something only together with its link, so clearing the link clears it too.
    m_pLinkItem = link ? leftItem : nullptr;
}

void CDiffFrame::GoToNextDiffFile()
{
    // Asked from inside the document's own navigation: the next pair replaces the
    // document's buffers, so it opens once that call has returned.
    PostMessage(WM_COMMAND, ID_GO_NEXT_DIFF_FILE, 0);
}

void CDiffFrame::OnNextDiffFile()
{
    if (!HasFolderLink())
        return;
    // The next pair replaces this one's buffers: a cancelled or failed save stops here.
    m_bGoingToNextFile = true;
    // A frame without a document has nothing to save and goes on. The flag around the call is set
    // only while SaveModified runs.
    const bool proceed = !m_pDoc || m_pDoc->SaveModified() != FALSE;
    m_bGoingToNextFile = false;
    // The link is tested again because saving may have prompted the user and let other work run,
    // and the pointer is used below.
    if (!proceed || !HasFolderLink())
        return;
    const CAppSettings* s = GetAppSettings();
    SetNextTabMarker();
    // The folder compare opens the next pair in this frame and links it to that pair.
    if (m_pFolderLink->OpenNextDifferentFile(m_pLinkItem, this)) {
        // A pair shown in this tab, which stays the active one, takes the marker at once:
        // left set, it would still the buttons of whatever tab comes forward later.
        CMainFrame* main = GetMainFrameWnd();
        if (main && main->MDIGetActive() == this)
            TakeNextTabMarker();
        return;
    }
    // Reached when no next pair was opened: 0 shows a message, 1 closes this frame, and other
    // values do nothing. Without settings the frame closes. WM_CLOSE is posted, so this handler
    // returns before the frame goes away.
    const int whenNone = s ? s->GTWNNDF : 1;
    if (whenNone == 0)
        ::MessageBoxW(m_hWnd, L"No next diff file.", nullptr, MB_OK);
    else if (whenNone == 1)
        PostMessage(WM_CLOSE);
}

void CDiffFrame::OnUpdateNextDiffFile(CCmdUI* cmdUI) { cmdUI->Enable(HasFolderLink()); }

// ---- Partial compares ------------------------------------------------------------------------

bool CDiffFrame::OpenPartialCompare(const CString& first, const CString& second)
{
    // Both paths are remembered before the open is tried, so they are kept even if it fails. An
    // empty path stands for a side without a file.
    m_lastPartial[0] = first;
    m_lastPartial[1] = second;
    CMainFrame* main = GetMainFrameWnd();
    return main && main->OpenTwoWayCompare(first, second, kCompareTextFiles, nullptr, FALSE, 0, 0) != FALSE;
}

bool CDiffFrame::CompareLineRanges(int firstSide, int firstStart, int firstEnd, int secondSide, int secondStart,
                                   int secondEnd)
{
    if (!m_pDoc)
        return false;
    const CCodeTextBuffer* buffers[2] = {m_pDoc->GetLeftBuffer(), m_pDoc->GetRightBuffer()};
    const CString names[2] = {m_pDoc->GetLeftFileName(), m_pDoc->GetRightFileName()};
    struct TRange {
        int side, start, end;
        LPCWSTR invalid;
    };
    const TRange ranges[2] = {{firstSide, firstStart, firstEnd, L"The first line range is invalid, please check it"},
                              {secondSide, secondStart, secondEnd, L"The second line range is invalid, please check it"}};
    CString paths[2];
    for (int i = 0; i < 2; ++i) {
        const TRange& r = ranges[i];
        // A side other than 0 or 1 gets no buffer and therefore a count of 0. Every range then
        // fails the check below, which is why the buffer can be used after it without a test of
        // its own.
        const CCodeTextBuffer* buffer = r.side == 0 || r.side == 1 ? buffers[r.side] : nullptr;
        // Both ranges are held to 0 <= start <= end < count, whatever picked them.
        const int count = buffer ? buffer->GetTextLineCount() : 0;
        if (r.start < 0 || r.end < r.start || r.end >= count) {
            dyvex::AppMessageBox(r.invalid, MB_OK);
            return false;
        }
        CString text;
        if (!buffer->GetTextRange(r.start, 0, r.end, buffer->GetLineLength(r.end), text, L"\r\n"))
            return false;
        // The name comes from the file of the chosen side, so two ranges of the same side get the
        // same prefix and base name.
        paths[i] = MakeUtf16PartFile(L"Lines_in_", PartFileBaseName(names[r.side]));
        // An empty line range still stands as its (empty) file.
        if (!paths[i].IsEmpty() && !text.IsEmpty() && !AppendTextToFile(text, paths[i]))
            paths[i].Empty();
    }
    return OpenPartialCompare(paths[0], paths[1]);
}

void CDiffFrame::OnCompareLines()
{
    if (!m_pLeftView || !m_pRightView || !m_pDoc)
        return;
    CDlgCmpLines dlg(this);
    // The dialog is given both line counts before it is shown.
    dlg.SetLineCount(true, TextLinesOf(m_pLeftView));
    dlg.SetLineCount(false, TextLinesOf(m_pRightView));
    if (dlg.DoModal() != IDOK)
        return;
    // The dialog counts lines from 1 and CompareLineRanges from 0, so 5 to 7 is passed as 4 to 6.
    CompareLineRanges(dlg.m_nFirstSide, dlg.m_nFirstStart - 1, dlg.m_nFirstEnd - 1, dlg.m_nSecondSide,
                      dlg.m_nSecondStart - 1, dlg.m_nSecondEnd - 1);
}

CCodeObject* CDiffFrame::SectionAtCaret(CCodeMergeView* view) const
{
    if (!view || !m_pDoc)
        return nullptr;
    const CCodeTextBuffer* buffer = m_pDoc->GetSideBuffer(view->GetSide() == 0);
    if (!buffer)
        return nullptr;
    // The caret stands on a screen row, but code objects are looked up by the buffer's own line
    // number.
    const int line = view->ConvertLineIndex(view->GetCursorPos().y, true, false);
    // Climbs from the object on the line through its parents and stops at the first named section,
    // so the innermost one wins. A line outside any named section gives null.
    for (CCodeObject* object = buffer->GetCodeObjectOfLine(line); object; object = object->GetParent())
        if (dynamic_cast<CCodeDomain*>(object) && object->GetKind() == COK_NAMED_SECTION)
            return object;
    return nullptr;
}

int CDiffFrame::CompareSections(int firstSide, CCodeObject* first, int secondSide, CCodeObject* second)
{
    // One missing section is accepted and becomes an empty side; only two missing ones end the
    // call.
    if ((!first && !second) || !m_pDoc)
        return 0;
    const struct {
        int side;
        CCodeObject* object;
    } parts[2] = {{firstSide, first}, {secondSide, second}};
    CString paths[2];
    for (int i = 0; i < 2; ++i) {
        CCodeObject* object = parts[i].object;
        CCodeTextBuffer* buffer = m_pDoc->GetSideBuffer(parts[i].side == 0);
        if (!object || !buffer)
            continue;
        CString path;
        // A CCodeDomain names its own file. Other objects fall back to the name of the file they
        // came from.
        if (dynamic_cast<CCodeDomain*>(object))
            path = MakeUtf16PartFile(L"", object->GetDisplayName(true));
        else
            path = MakeUtf16PartFile(L"Section_in_",
                                     PartFileBaseName(parts[i].side == 0 ? m_pDoc->GetLeftFileName()
                                                                   : m_pDoc->GetRightFileName()));
        // The path is kept only if the lines were written, so a failed write leaves that side
        // empty.
        if (!path.IsEmpty() && object->WriteLinesToFile(buffer->GetEditSource(), path))
            paths[i] = path;
    }
    return OpenPartialCompare(paths[0], paths[1]) ? 1 : 0;
}

void CDiffFrame::OnCompareSections()
{
    if (!m_pDoc || !m_pDoc->GetLeftBuffer() || !m_pDoc->GetRightBuffer())
        return;
    CWaitCursor wait;
    CDlgCmpSections dlg(m_pDoc->GetRootPair(), this);
    if (dlg.DoModal() != IDOK)
        return;
    CompareSections(dlg.m_nFirstSide, dlg.m_pFirstSection, dlg.m_nSecondSide, dlg.m_pSecondSection);
}

// Compare > Section with...: the section at the caret against one the user picks, of
// either side, in the Go to Section dialog's compare mode.
void CDiffFrame::OnCompareSectionWith()
{
    CCodeMergeView* view = ActiveCodeView();
    if (!m_pDoc || !view)
        return;
    // Taken from the view that holds the caret, since it must describe where the first section
    // came from whatever side the dialog starts on.
    const int side = view->GetSide();
    CCodeObject* first = SectionAtCaret(view);
    if (!first)
        return;
    // The dialog starts on the other side: the likelier partner.
    const int startSide = ::GetFocus() == (m_pLeftView ? m_pLeftView->m_hWnd : nullptr) ? 1 : 0;
    CGoToSymbolDlg dlg(m_pDoc->GetRootPair(), startSide, CGoToSymbolDlg::kModeCompare, first, this);
    if (dlg.DoModal() != IDOK || !dlg.m_pChosen)
        return;
    // The second side comes from the dialog, so two sections of the same file can be compared as
    // well.
    CompareSections(side, first, dlg.m_nSide, dlg.m_pChosen);
}

// The function view's compare of two listed sections: mode 0 a left one with a right
// one, mode 1 two left ones, mode 2 two right ones.
LRESULT CDiffFrame::OnFvCompareEntities(WPARAM wParam, LPARAM)
{
    const auto* request = reinterpret_cast<const TEntityPair*>(wParam);
    if (!m_pDoc || !request)
        return 0;
    CWaitCursor wait;
    // Mode 0 gives left and right, mode 1 left and left, mode 2 right and right. In the modes with
    // two entities of one side, request->left and request->right are just the first and the
    // second.
    const bool firstLeft = request->mode != 2;
    const bool secondLeft = request->mode == 1;
    // Goes from entity to pair through the map of the given side, then to the pair's object on
    // that side. An unknown entity yields null, which CompareSections accepts for one of the two.
    auto objectOf = [this](CEntityItem* entity, bool left) -> CCodeObject* {
        CObjectPair* pair = nullptr;
        if (!entity || !(left ? m_entityMaps.left : m_entityMaps.right).FindKey(entity, pair) || !pair)
            return nullptr;
        return pair->GetObject(left ? 0 : 1);
    };
    CCodeObject* first = objectOf(request->left, firstLeft);
    CCodeObject* second = objectOf(request->right, secondLeft);
    return CompareSections(firstLeft ? 0 : 1, first, secondLeft ? 0 : 1, second);
}

// The function view's selected sections of one side against the clipboard's text.
LRESULT CDiffFrame::OnFvCompareClipboard(WPARAM wParam, LPARAM lParam)
{
    const auto* entities = reinterpret_cast<const std::vector<CEntityItem*>*>(wParam);
    if (!m_pDoc || !entities)
        return 0;
    CWaitCursor wait;
    // lParam 1 means the left side. It selects the buffer, the file name and the map alike, and
    // these must agree for the entities to be found.
    const bool left = lParam == 1;
    CCodeTextBuffer* buffer = m_pDoc->GetSideBuffer(left);
    if (!buffer)
        return 0;
    const CString sections =
        MakeUtf16PartFile(L"Sections_in_", PartFileBaseName(left ? m_pDoc->GetLeftFileName() : m_pDoc->GetRightFileName()));
    if (!sections.IsEmpty()) {
        // Every selected section is written to the same file, in the order of the vector. Entities
        // without a pair and objects that are not a CCodeDomain are passed over.
        for (CEntityItem* entity : *entities) {
            CObjectPair* pair = nullptr;
            if (!entity || !(left ? m_entityMaps.left : m_entityMaps.right).FindKey(entity, pair) || !pair)
                continue;
            if (auto* domain = dynamic_cast<CCodeDomain*>(pair->GetObject(left ? 0 : 1)))
                domain->WriteLinesToFile(buffer->GetEditSource(), sections);
        }
    }
    return OpenPartialCompare(sections, ClipboardPartFile()) ? 1 : 0;
}

CString CDiffFrame::ClipboardPartFile()
{
    CString clipboard = MakeUtf16PartFile(L"", L"Text_in_clipboard");
    // No text on the clipboard: its side of the compare stays empty.
    if (!clipboard.IsEmpty() && !WriteClipboardTextToFile(clipboard)) {
        ::DeleteFileW(clipboard);
        // Cleared only after the file has been deleted, since the deletion still needs the path.
        clipboard.Empty();
    }
    return clipboard;
}

bool CDiffFrame::CompareTextWithClipboard(int side, LPCWSTR prefix, LPCWSTR name, const CString& text)
{
    if (!m_pDoc)
        return false;
    CWaitCursor wait;
    CString path = MakeUtf16PartFile(prefix, name);
    // Empty text keeps its empty file, while a failed write drops the path and leaves the side
    // without one.
    if (!path.IsEmpty() && !text.IsEmpty() && !AppendTextToFile(text, path))
        path.Empty();
    const CString clipboard = ClipboardPartFile();
    // Text from side 1 is placed second, so it stays on the right with the clipboard on the left.
    // For any other side the order is reversed.
    return side == 1 ? OpenPartialCompare(clipboard, path) : OpenPartialCompare(path, clipboard);
}

bool CDiffFrame::PickCompareLine(int side, int line)
{
    // False reports that the line was not accepted as a pick; nothing further happens then.
    if (!m_linesPick.Pick(side, line))
        return false;
    if (m_linesPick.IsComplete()) {
        // A range may be picked from its last line up: it still means the lines between.
        const TCompareLinesPick p = m_linesPick;
        // Copied and reset before the compare starts, so the pick is ready for a new round even if
        // CompareLineRanges rejects a range and returns early.
        m_linesPick.Reset();
        CompareLineRanges(p.leftSide, std::min(p.leftStart, p.leftEnd), std::max(p.leftStart, p.leftEnd),
                          p.rightSide, std::min(p.rightStart, p.rightEnd), std::max(p.rightStart, p.rightEnd));
    }
    return true;
}

void CDiffFrame::OnUpdateCodeOriented(CCmdUI* cmdUI) { cmdUI->Enable(m_pDoc && m_pDoc->IsCodeOriented()); }

void CDiffFrame::CloseMergeWindows()
{
    // The timer goes first, so no further step is started for a window that is being taken down.
    KillTimer(kAutoMergeTimer);
    if (CDlgAutoMerge* window = m_pAutoMerge) {
        // Cleared before the window is destroyed, so that code running during the destruction no
        // longer finds it through this frame.
        m_pAutoMerge = nullptr;
        window->DetachOwner();
        // A window that still has its handle is taken down through DestroyWindow; one without a
        // handle has nothing to destroy and is deleted directly.
        if (::IsWindow(window->m_hWnd))
            window->DestroyWindow();
        else
            delete window;
    }
    if (IFolderCompareLink* link = m_pFolderLink) {
        // The link is held in a local and cleared in the frame first, so the folder compare is
        // told only once, even if the call leads back here.
        SetFolderLink(nullptr, nullptr, nullptr);
        link->RemoveLinkedFileCompare(this);
    }
}
