// The two-way compare pane's own commands and its context menus: copying a block, the
// selected lines, a section or every same change to the other side, picking rows
// (line, block, section), the line-compare picks, comparing a section or the selection
// with the clipboard, the auto-go options, the modified-line jumps and the folders of
// the files. Whatever the frame does already (alignment, Compare Section with, the edit
// commands) is reached through its routing, so the menus and the frame's menus run the
// same code.
#include <algorithm>

#include "app/ui/MainFrame.h"
#include "compare/CodeMergeDoc.h"
#include "compare/FunctionViewEntities.h"
#include "compare/ui/CodeMergeView.h"
#include "compare/ui/DiffFrame.h"
#include "parse/CodeDomain.h"
#include "platform/base/CmdUI.h"
#include "platform/base/Menu.h"
#include "platform/ui/shell/ShellExecute.h"
#include "res/Resource.h"
#include "settings/AppServices.h"
#include "settings/AppSettings.h"
#include "settings/FileHelpers.h"
#include "text/LineInfo.h"

namespace {

// Sets the process-wide same-changes copy mode for as long as the object lives.
class TSameChangesScope {
public:
    // The old mode is read in the initialiser list, before the body overwrites it. Scopes can
    // therefore nest, each putting back what it found.
    explicit TSameChangesScope(bool on) : m_old(CCodeMergeDoc::IsSameChangesMode())
    {
        CCodeMergeDoc::SetSameChangesMode(on);
    }
    // Runs on every way out of the enclosing block, so an early return cannot leave the
    // process-wide mode changed for later copies.
    ~TSameChangesScope() { CCodeMergeDoc::SetSameChangesMode(m_old); }
    // A copy would restore the old mode a second time, possibly after someone else had set a new
    // one.
    TSameChangesScope(const TSameChangesScope&) = delete;
    TSameChangesScope& operator=(const TSameChangesScope&) = delete;

private:
    bool m_old;
};

// Changes the caption of a command if the menu has it. GetMenuState answers -1 for an id that is
// not there, which lets PrepareContextMenu serve both the margin popup and the text popup without
// knowing which entries each holds. The id is passed again as the new item id, so the entry keeps
// its command.
void SetItemText(HMENU menu, UINT id, const CString& text)
{
    if (GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1))
        ModifyMenuW(menu, id, MF_BYCOMMAND | MF_STRING, id, text);
}

} // namespace

// ---- Context menus ----------------------------------------------------------------------

bool CCodeMergeView::InMarginArea(CPoint client)
{
    CRect rect;
    GetClientRect(&rect);
    const int margin = GetMarginWidth();
    // With a margin of 40 on the left, x from 0 to 39 is inside, and so is a negative x. On the
    // right, in a client area 500 wide, x from 461 to 499 is inside. The height is not tested in
    // either case.
    if (IsMarginLeft())
        return client.x < rect.left + margin;
    return client.x > rect.right - margin && client.x < rect.right;
}

void CCodeMergeView::PrepareContextMenu(HMENU popup)
{
    // Side 0 is the left pane, so its copies go right; the same test gives the direction
    // throughout these commands.
    const bool toRight = m_nSide == 0;
    // Without a line selection the count stays 0 and the singular captions are used, as they are
    // for a selection of one line.
    int first = 0, count = 0;
    if (IsLineSelection())
        GetSelectedLineRange(first, count);
    const bool several = count > 1;
    // The text after the tab is only the shortcut shown in the menu. The keys run their own
    // commands, OnCopyLinesToRightKey and OnCopyLinesToLeftKey, so a changed key has to be changed
    // here too.
    SetItemText(popup, ID_COMPARE_COPY_LINES_TO_OTHER,
                toRight ? (several ? L"Copy Lines to Right\tCtrl+Shift+R" : L"Copy Line to Right\tCtrl+Shift+R")
                        : (several ? L"Copy Lines to Left\tCtrl+Shift+L" : L"Copy Line to Left\tCtrl+Shift+L"));
    SetItemText(popup, ID_COMPARE_COPY_BLOCK_TO_OTHER, toRight ? L"Copy Block to Right" : L"Copy Block to Left");
    SetItemText(popup, ID_COMPARE_COPY_ALL_SAME_CHANGES,
                toRight ? L"Copy All Same Changes to Right" : L"Copy All Same Changes to Left");
    SetItemText(popup, ID_COMPARE_COPY_SECTION_TO_OTHER, toRight ? L"Copy Section to Right" : L"Copy Section to Left");
    CCodeMergeDoc* doc = GetCodeDoc();
    SetItemText(popup, ID_COMPARE_ALIGN_LINE,
                !doc || doc->IsWaitingForSecondAnchor() ? L"Cancel manual alignment" : L"Align Line to...");
    if (CDiffFrame* frame = GetDiffFrame()) {
        const TCompareLinesPick& pick = frame->GetCompareLinesPick();
        SetItemText(popup, ID_COMPARE_LINES_SELECT_LEFT, pick.PickText(m_nSide));
        SetItemText(popup, ID_COMPARE_LINES_CANCEL, pick.CancelText());
    }
}

void CCodeMergeView::OnContextMenu(CWnd* wnd, CPoint point)
{
    CDiffFrame* frame = GetDiffFrame();
    // Linked views, messages that come from another window and views without a frame get the
    // default handling instead of this menu.
    if (IsLinked() || wnd != this || !frame) {
        Default();
        return;
    }
    // Windows sends -1, -1 when the menu is asked for with the keyboard, so there is no pointer
    // position to use.
    if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the caret.
        point = TextPointToClient(m_ptCursor);
        // From here on the point is in screen coordinates in both cases, as a mouse message
        // delivers it.
        ClientToScreen(&point);
    }
    // The copy in client coordinates serves the margin test alone; the menu is shown at the screen
    // point.
    CPoint client = point;
    ScreenToClient(&client);
    CMenu menu;
    if (!menu.LoadMenu(InMarginArea(client) ? IDR_FILE_VIEW_MARGIN_POPUP : IDR_FILE_VIEW_POPUP))
        return;
    // A menu bar resource cannot pop up itself, so its first submenu is shown. That submenu
    // belongs to the loaded menu, which must stay alive until the popup has closed.
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    PrepareContextMenu(popup->GetSafeHmenu());
    ShowPaneContextMenu(popup, point, frame);
}

// ---- Copying to the other side ------------------------------------------------------------

bool CCodeMergeView::CanCopyFromHere() const
{
    CDiffFrame* frame = GetDiffFrame();
    const CCodeMergeDoc* doc = GetCodeDoc();
    // The direction is asked for separately from CanEdit, since the document may allow copying one
    // way and not the other.
    return doc && frame && frame->CanEdit() && doc->CanCopyInDirection(m_nSide == 0);
}

bool CCodeMergeView::CanCopyCaretBlock() { return CanCopyFromHere() && IsUnignoredDiffLine(m_ptCursor.y); }

void CCodeMergeView::CopyCaretBlock(bool sameChanges)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    // The scope has to be a named local that lives past the copy. It matters for a plain block
    // copy as well: passing false switches the mode off, so a mode left on elsewhere cannot widen
    // the copy to the other same changes.
    TSameChangesScope mode(sameChanges);
    doc->CopyToOtherSide(m_nSide == 0, COPY_RANGE_CARET_BLOCK, -1);
}

void CCodeMergeView::OnCopyBlockToOther() { CopyCaretBlock(false); }

void CCodeMergeView::OnCopyAllSameChanges() { CopyCaretBlock(true); }

void CCodeMergeView::OnUpdateCaretBlockCopy(CCmdUI* cmdUI) { cmdUI->Enable(CanCopyCaretBlock()); }

void CCodeMergeView::OnCopyLinesToOther() { CopyLinesTo(m_nSide == 0); }

// Shared by the menu entry, which copies away from this view, and by the two keys, which name a
// fixed direction whichever view has the focus. The view may thus be the receiving one.
void CCodeMergeView::CopyLinesTo(bool toRight)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    doc->SetCurrentBlock(-1, -1, false, true);
    // From the view that copies, its selection or caret; from the receiving view, the
    // caret's row.
    const bool source = (m_nSide == 0) == toRight;
    doc->CopyToOtherSide(toRight, COPY_RANGE_SELECTION_OR_CARET, source ? -1 : m_ptCursor.y);
}

void CCodeMergeView::OnUpdateCopyLinesKey(CCmdUI* cmdUI)
{
    CDiffFrame* frame = GetDiffFrame();
    const CCodeMergeDoc* doc = GetCodeDoc();
    // One handler updates both keys; an id other than the right key counts as the left one.
    const bool toRight = cmdUI->m_nID == kIdCopyLinesToRightKey;
    // The caret must stand on an existing row, but that row need not be a difference, which makes
    // this test looser than the one for the menu entry.
    cmdUI->Enable(frame && frame->CanEdit() && doc && doc->CanCopyInDirection(toRight) && m_ptCursor.y >= 0 &&
                  m_ptCursor.y < GetLineCount());
}

void CCodeMergeView::OnUpdateCopyLinesToOther(CCmdUI* cmdUI)
{
    // With selected lines the selection decides, even if the caret row is no difference; otherwise
    // the caret row must be an unignored difference.
    if (IsLineSelection()) {
        cmdUI->Enable(CanCopyFromHere() && IsSelectionCopyable());
        return;
    }
    cmdUI->Enable(CanCopyCaretBlock());
}

CObjectPair* CCodeMergeView::CaretSectionPair() const
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // Null stands for "no section here": no document, a compare that is not code oriented, or a
    // caret outside the rows. The range test comes before the row lookup, and callers need to
    // check only the result.
    if (!doc || !doc->IsCodeOriented() || m_ptCursor.y < 0 || m_ptCursor.y >= GetLineCount())
        return nullptr;
    return doc->GetPairAtRow(m_ptCursor.y, true);
}

void CCodeMergeView::OnCopySectionToOther()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    CObjectPair* pair = CaretSectionPair();
    if (doc && pair)
        doc->CopyPair(m_nSide == 0, pair, true, false);
}

void CCodeMergeView::OnUpdateCopySectionToOther(CCmdUI* cmdUI)
{
    const CObjectPair* pair = CaretSectionPair();
    // A section is worth copying only while it differs and has a block that is not yet resolved.
    // The cheap null test comes first because the others use the pair.
    cmdUI->Enable(pair && pair->GetStatus() != PAIR_STATUS_IDENTICAL && !pair->AreAllBlocksResolved() &&
                  CanCopyFromHere());
}

void CCodeMergeView::OnIgnoreAllSameChanges()
{
    if (CCodeMergeDoc* doc = GetCodeDoc())
        doc->IgnoreAllSameChangesAt(m_ptCursor.y);
}

void CCodeMergeView::OnUpdateIgnoreAllSameChanges(CCmdUI* cmdUI)
{
    // Ignoring changes asks for no edit permission, unlike the copy commands.
    cmdUI->Enable(GetCodeDoc() && IsUnignoredDiffLine(m_ptCursor.y));
}

// ---- Auto go after a copy -----------------------------------------------------------------

namespace {

// Option "GeneralAutoGotoFlag": 1 next block after a copy, 2 previous, 0 stay.
void ToggleAutoGo(unsigned value)
{
    // Choosing the option that is already on turns it off, and choosing the other one replaces it.
    // With the flag at 1, value 1 gives 0 and value 2 gives 2, so next and previous are never both
    // on.
    if (CAppSettings* s = GetAppSettings())
        s->GeneralAutoGotoFlag = s->GeneralAutoGotoFlag == value ? 0u : value;
}

void CheckAutoGo(CCmdUI* cmdUI, unsigned value)
{
    const CAppSettings* s = GetAppSettings();
    cmdUI->Enable(TRUE);
    // Without settings the entry stays enabled but unchecked.
    cmdUI->SetCheck(s && s->GeneralAutoGotoFlag == value ? 1 : 0);
}

} // namespace

void CCodeMergeView::OnAutoGoNext() { ToggleAutoGo(1u); }

void CCodeMergeView::OnAutoGoPrevious() { ToggleAutoGo(2u); }

void CCodeMergeView::OnUpdateAutoGoNext(CCmdUI* cmdUI) { CheckAutoGo(cmdUI, 1u); }

void CCodeMergeView::OnUpdateAutoGoPrevious(CCmdUI* cmdUI) { CheckAutoGo(cmdUI, 2u); }

// ---- Selecting rows -------------------------------------------------------------------------

void CCodeMergeView::OnUpdateSelectLine(CCmdUI* cmdUI) { cmdUI->Enable(CaretRowHasTextLine()); }

void CCodeMergeView::OnUpdateSelectDiffBlock(CCmdUI* cmdUI)
{
    cmdUI->Enable(GetCodeDoc() && IsUnignoredDiffLine(m_ptCursor.y));
}

void CCodeMergeView::OnSelectSection()
{
    const CObjectPair* pair = CaretSectionPair();
    if (!pair)
        return;
    const int first = pair->GetFirstRow(true);
    // The section's last row is clamped to the rows the view has: a last row of 120 among 100 rows
    // becomes 99. In a view without rows it becomes -1, which the next test turns away.
    const int last = std::min(pair->GetLastRow(true), GetLineCount() - 1);
    if (first < 0 || last < first)
        return;
    // The selection ends at the length of the last row, so that row is taken whole.
    CBaseMergeView::SetSelection(CPoint(0, first), CPoint(CVxTextView::GetLineLength(last), last), true);
}

void CCodeMergeView::OnUpdateSelectSection(CCmdUI* cmdUI)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // Only the kind of compare is tested, not the caret. The entry can be enabled where the caret
    // is in no section, and the command then does nothing.
    cmdUI->Enable(doc && doc->IsCodeOriented());
}

// ---- Line-compare picks -----------------------------------------------------------------------

void CCodeMergeView::OnPickCompareLine()
{
    CDiffFrame* frame = GetDiffFrame();
    if (!frame || !CaretRowHasTextLine())
        return;
    // The frame is given a text line, not a display row, because rows without a line on this side
    // shift the two apart. CaretRowHasTextLine has already made sure that the row has one.
    frame->PickCompareLine(m_nSide, ConvertLineIndex(m_ptCursor.y, true, false));
}

void CCodeMergeView::OnUpdatePickCompareLine(CCmdUI* cmdUI)
{
    CDiffFrame* frame = GetDiffFrame();
    cmdUI->Enable(frame && CaretRowHasTextLine() && frame->GetCompareLinesPick().CanPick(m_nSide));
}

void CCodeMergeView::OnCancelCompareLines()
{
    if (CDiffFrame* frame = GetDiffFrame())
        frame->GetCompareLinesPick().Reset();
}

void CCodeMergeView::OnUpdateCancelCompareLines(CCmdUI* cmdUI)
{
    CDiffFrame* frame = GetDiffFrame();
    // A pick state of 0 means that nothing is picked and so nothing can be cancelled.
    cmdUI->Enable(frame && CaretRowHasTextLine() && frame->GetCompareLinesPick().state != 0);
}

// ---- Comparing with the clipboard ----------------------------------------------------------

CString CCodeMergeView::SideFileName() const
{
    CCodeMergeDoc* doc = GetCodeDoc();
    // An empty name stands for a missing document; OpenContainingFolder relies on that.
    return doc ? doc->GetFileNameOfView(this) : CString();
}

void CCodeMergeView::OnSectionWithClipboard()
{
    CDiffFrame* frame = GetDiffFrame();
    const CObjectPair* pair = CaretSectionPair();
    if (!frame || !pair)
        return;
    const int first = pair->GetFirstRow(true);
    const int last = std::min(pair->GetLastRow(true), GetLineCount() - 1);
    if (first < 0 || last < first)
        return;
    CString text;
    GetTextRange(CPoint(0, first), CPoint(CVxTextView::GetLineLength(last), last), text);
    // The file is named after the section; a side without one is named after its file.
    if (auto* domain = dynamic_cast<CCodeDomain*>(GetPairSideObject(pair, m_nSide == 0)))
        frame->CompareTextWithClipboard(m_nSide, L"", domain->GetDisplayName(true), text);
    else
        frame->CompareTextWithClipboard(m_nSide, L"Section_in_", PartFileBaseName(SideFileName()), text);
}

void CCodeMergeView::OnUpdateSectionWithClipboard(CCmdUI* cmdUI)
{
    CCodeMergeDoc* doc = GetCodeDoc();
    cmdUI->Enable(doc && doc->IsCodeOriented());
}

void CCodeMergeView::OnSelectionWithClipboard()
{
    CDiffFrame* frame = GetDiffFrame();
    if (!frame || !HasSelection())
        return;
    CPoint start, end;
    GetSelection(start, end);
    // A selection made upwards has its end before its start. Rows are compared first and columns
    // only within one row: a start at row 10 and an end at row 7 are swapped whatever their
    // columns.
    if (end.y < start.y || (end.y == start.y && end.x < start.x))
        std::swap(start, end);
    CString text;
    GetTextRange(start, end, text);
    frame->CompareTextWithClipboard(m_nSide, L"Text_in_", PartFileBaseName(SideFileName()), text);
}

void CCodeMergeView::OnUpdateSelectionWithClipboard(CCmdUI* cmdUI) { cmdUI->Enable(GetCodeDoc() && HasSelection()); }

// ---- Modified lines ------------------------------------------------------------------------

bool CCodeMergeView::IsModifiedTextLine(int textLine) const
{
    CBaseTextBuffer* buffer = GetBuffer();
    // Lines out of range, -1 included, count as unmodified, so a converted row without a text line
    // may be passed straight in.
    return buffer && textLine >= 0 && textLine < buffer->GetTextLineCount() &&
           (buffer->GetTextLineFlags(textLine) & kLineChanged) != 0;
}

int CCodeMergeView::FindModifiedLine(bool next) const
{
    // The search works in two units: it starts from a display row and walks over text lines. It
    // first leaves the modified run around the caret, then goes on to the nearest modified line in
    // the given direction, without wrapping round at the ends.
    CBaseTextBuffer* buffer = GetBuffer();
    if (!buffer || GetLineCount() <= 0)
        return -1;
    int row = m_ptCursor.y;
    // A caret outside the rows is replaced by the edge of the visible part: with top row 20 and 30
    // visible rows, next starts at row 49 and previous at row 20.
    if (row < 0 || row >= GetLineCount())
        row = next ? std::min(m_nTopLine + const_cast<CCodeMergeView*>(this)->GetVisibleLineCount() - 1,
                              GetLineCount() - 1)
                   : std::max(m_nTopLine, 0);
    const int count = buffer->GetTextLineCount();
    const int step = next ? 1 : -1;
    int line = ConvertLineIndex(row, true, false);
    if (line >= 0 && IsModifiedTextLine(line)) {
        // Out of the run the start stands in.
        while (line >= 0 && line < count && IsModifiedTextLine(line))
            line += step;
    } else {
        // From the nearest row past the start that shows a line of this side.
        line = -1;
        // Rows without a text line convert to a negative index and are stepped over. Setting the
        // line to -1 beforehand is what keeps this loop running.
        for (int r = row + step; r >= 0 && r < GetLineCount() && line < 0; r += step)
            line = ConvertLineIndex(r, true, false);
        if (line < 0)
            return -1;
    }
    for (; line >= 0 && line < count; line += step)
        if (IsModifiedTextLine(line))
            return line;
    return -1;
}

void CCodeMergeView::OnModifiedBlock(bool next)
{
    const int line = FindModifiedLine(next);
    // The line found is a text line of this side, not a display row.
    if (line >= 0)
        CBaseMergeView::GoToLine(line, false, true, false, true, true);
}

void CCodeMergeView::OnUpdateModifiedBlock(CCmdUI* cmdUI)
{
    CBaseTextBuffer* buffer = GetBuffer();
    // The whole buffer decides here, not the caret. When no modified line lies in the chosen
    // direction, the command leaves the caret where it is.
    cmdUI->Enable(buffer && buffer->IsModified());
}

// ---- The files' folders ----------------------------------------------------------------------

bool CCodeMergeView::OpenContainingFolder()
{
    const CString name = SideFileName();
    return !name.IsEmpty() && dyvex::ShowInFileManager(name) != FALSE;
}

void CCodeMergeView::OnCompareContainingFolders()
{
    CCodeMergeDoc* doc = GetCodeDoc();
    if (!doc)
        return;
    // Left and right come from the document, so the folder compare has the same order from
    // whichever view it is started.
    const CString left = SplitFolderAndFileName(doc->GetLeftFileName(), nullptr);
    const CString right = SplitFolderAndFileName(doc->GetRightFileName(), nullptr);
    CMainFrame* main = GetMainFrameWnd();
    // Both folders are needed; a side without a file name leaves the command without effect.
    if (left.IsEmpty() || right.IsEmpty() || !main)
        return;
    main->OpenTwoWayCompare(left, right, kCompareFolders, nullptr, TRUE, 0, 0);
}
